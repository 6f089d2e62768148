// The one raster type: a 32-bit ARGB pixel buffer with an origin, a clip
// rectangle and a dirty rectangle, and the software drawing done into it
// (primitives, blits, pixel operations, flips, rotation, scaling).
#ifndef VEXO_IMAGE_H
#define VEXO_IMAGE_H

#include "common/vexo_types.h"
#include "foundation/colour.h"
#include "foundation/data_device.h"

class IMAGE_CACHE_ENTRY;
class IMAGE;

// Receives each part image of a skin split; the part lives only during the
// call, file_name is the name the part belongs under.
typedef void (*IMAGE_SLICE_CALLBACK)(IMAGE* part, int user, const char* file_name);

class FOLDER;

#if defined(__GNUC__)
#define VEXO_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define VEXO_PRINTF_FORMAT(f, a)
#endif

// Corner flags of rounded outlines and shaded boxes.
enum CORNER_FLAG : INT_U8 {
    CORNER_TOP_LEFT = 1,
    CORNER_TOP_RIGHT = 2,
    CORNER_BOTTOM_LEFT = 4,
    CORNER_BOTTOM_RIGHT = 8,
    CORNER_ALL = 15,
};

// Edge flags of draw_rect.
enum EDGE_FLAG : INT_U8 {
    EDGE_LEFT = 1,
    EDGE_RIGHT = 2,
    EDGE_TOP = 4,
    EDGE_BOTTOM = 8,
    EDGE_ALL = 15,
};

// What draw_circle draws.
enum CIRCLE_KIND : INT_U8 {
    CIRCLE_RING = 0,
    CIRCLE_DISC = 1,
    CIRCLE_SHADED_DISC = 2,
};

// How draw_shaded_box fills; other values draw nothing.
enum SHADING_TYPE : INT_U8 {
    SHADING_FLAT = 0,
    SHADING_HORIZONTAL_GRADIENT = 1,
    SHADING_VERTICAL_GRADIENT = 2,
    SHADING_DARKEN = 3,
};

// How a blit combines each source pixel with its target pixel.
enum BLIT_MODE : INT_U8 {
    BLIT_BLEND = 0,          // the blend rule of colour_blend
    BLIT_COPY = 1,           // all four channels copied
    BLIT_ALPHA_MASK = 2,     // target alpha 255 where the source is visible, else 0
    BLIT_ALPHA_MULTIPLY = 3, // target alpha scaled by the source alpha
};

// Fatal error numbers of the drawing code.
const INT_S32 FATAL_NO_GRAPHICS = 0x02;
const INT_S32 FATAL_INVISIBLE_COLOUR = 0x03;
const INT_S32 FATAL_IMAGE_NO_MEMORY = 0x20;

class IMAGE : public DATA_DEVICE_CLIENT {
public:
    // Origin: the drawing coordinate of the first pixel column and row.
    INT_S16 x = 0;
    INT_S16 y = 0;
    INT_S16 height = 0;
    INT_S16 width = 0;
    // Pixels per stored row: width rounded up to row_alignment when above 1.
    INT_S16 stride = 0;
    INT_S16 extra_rows = 0;
    INT_S16 row_alignment = 0;
    // First pixel; the allocation holds a u32 count word just before it.
    INT_U32* pixels = nullptr;
    // Non-zero: set_size and scale change nothing.
    INT_U8 fixed_buffer = 0;
    // Inclusive, in drawing coordinates; any edge -1 = empty.
    INT_S16 clip_x0 = -1;
    INT_S16 clip_x1 = -1;
    INT_S16 clip_y0 = -1;
    INT_S16 clip_y1 = -1;
    // While 0 the primitives and blits draw nothing (the whole-image clear
    // and the in-place pixel operations excepted).
    INT_U8 clip_enabled = 1;
    INT_U8 keep_aspect = 0;
    // The image's own font slot and glyph size for text drawing.
    INT_U8 font_index = 10;
    INT_S16 font_width = 22;
    INT_S16 font_height = 22;
    // Inclusive; all -1 = clean. Its consumer reads and resets it.
    INT_S16 dirty_x0 = -1;
    INT_S16 dirty_x1 = -1;
    INT_S16 dirty_y0 = -1;
    INT_S16 dirty_y1 = -1;
    // Limits of scale when positive.
    INT_S16 max_width = 0;
    INT_S16 max_height = 0;
    // The image cache entry that owns this image; null = not cached.
    IMAGE_CACHE_ENTRY* cache_entry = nullptr;

    IMAGE();
    IMAGE(const IMAGE& source);
    ~IMAGE() override;
    IMAGE& operator=(const IMAGE& source);

    // The raw image record.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // Sizing, clip and dirty rectangle.
    void init(INT_S16 width, INT_S16 height);
    void set_size(INT_S16 width, INT_S16 height);
    void set_clip(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1);
    void intersect_clip(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1);
    void add_dirty(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1);
    // Copies every pixel into buffer: pitch in output pixels (-1 = one output
    // row), direction +1 top row first or -1 bottom row first, format 0 as
    // is / 1 red and blue exchanged / 2 RGB565 / 3 0xRRGGBBAA, rotate turns
    // the picture 90 degrees clockwise.
    void export_pixels(void* buffer, INT_S16 pitch, INT_S8 direction, INT_U8 format, INT_U8 rotate) const;
    static int default_corner_radius(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1);

    // Primitives. Colours are read, never changed.
    void fill_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, bool blend);
    void clear(const COLOUR* colour, bool whole);
    void clear_clip_area(const COLOUR* colour);
    void fill_vertical_gradient(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* top,
                                const COLOUR* bottom, bool blend);
    void fill_horizontal_gradient(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* left,
                                  const COLOUR* right, bool blend);
    void darken(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, INT_S16 percent);
    void draw_xor_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour);
    void draw_line(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, INT_S16 thickness,
                   bool blend);
    // The one-pixel quarter-circle arc of a rounded corner whose square
    // corner point is (x, y); the first of flags 1, 2, 4, 8 picks the corner.
    // Nothing inside the arc is filled.
    void draw_corner_arc(INT_S16 x, INT_S16 y, INT_S16 radius, INT_U8 flag, const COLOUR* colour);
    void draw_rounded_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, INT_S16 radius,
                           INT_U8 flags);

    // Blits. Source coordinates are the source's pixel indices, target
    // coordinates drawing coordinates of the target. A null target or
    // source in draw_part, draw and grab is the screen image.
    void blit(const IMAGE* source, INT_S16 src_x, INT_S16 src_y, INT_S16 dst_x, INT_S16 dst_y, INT_S16 width,
              INT_S16 height, INT_U8 mode);
    void draw_part(INT_S16 dst_x, INT_S16 dst_y, INT_S16 src_x, INT_S16 src_y, INT_S16 width, INT_S16 height,
                   IMAGE* target, INT_U8 mode);
    void draw(INT_S16 x, INT_S16 y, IMAGE* target, INT_U8 mode);
    void grab(INT_S16 src_x, INT_S16 src_y, IMAGE* source, INT_U8 mode);

    // Whole-picture rewrites.
    void flip_vertical();
    void flip_horizontal();
    void rotate(float degrees);
    void rotate_radians(float angle);

    // In-place pixel operations over the clip area (clip_enabled is not
    // consulted).
    void fill_low_alpha(const COLOUR* colour, INT_U8 limit);
    void replace_colour(const COLOUR* from, const COLOUR* to, bool rgb_only);
    void set_alpha(INT_U8 alpha, bool scale, bool visible_only);
    void recolour_channels(const COLOUR* red, const COLOUR* green, const COLOUR* blue, bool keep_alpha);
    void tint(const COLOUR* colour);
    void greyscale();

    // Resizes the picture in place; -1 keeps or (with keep_aspect) derives a
    // dimension. filter: the two-pass bilinear scaler, else nearest neighbour.
    void scale(INT_S16 width, INT_S16 height, bool filter);
    // What copying source into this image and then scale(width, height,
    // filter) leaves, pixels and fields alike, without the full-size copy.
    void scale_from(const IMAGE& source, INT_S16 width, INT_S16 height, bool filter);

    // Shapes. An outline of thickness nested one-pixel outlines centred on
    // the rectangle, only the flagged edges.
    void draw_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, INT_S16 thickness,
                   INT_U8 edges);
    // A ring, disc or shaded disc rasterised on a 3 x 3 supersampling grid;
    // the outer edge lies radius + ring_width / 2 pixels from the centre.
    // flag: anti-aliasing for rings and discs, shading (darkened by percent)
    // for the shaded disc.
    void draw_circle(INT_S16 x, INT_S16 y, INT_S16 radius, const COLOUR* colour, INT_S16 percent, INT_U8 kind,
                     INT_S16 ring_width, bool flag);
    // A box with the flagged corners rounded (radius -1 = the default),
    // filled by the shading type; a radius below 1 draws nothing.
    void draw_shaded_box(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, INT_S16 radius, INT_U8 corners,
                         const COLOUR* colour, const COLOUR* colour2, INT_S16 percent, INT_U8 type);
    // Cut this picture into the parts of a three- or nine-piece skin frame
    // around its middle row and column, handing each to the callback.
    void split_three_across(int user, const char* base_name, IMAGE_SLICE_CALLBACK callback);
    void split_three_down(int user, const char* base_name, IMAGE_SLICE_CALLBACK callback);
    void split_nine(int user, const char* base_name, IMAGE_SLICE_CALLBACK callback);

    // Picture files (image_load.cpp). load picks the decoder from the name's
    // suffix, then tries the suffixes ".png", ".jpg", ".pcx", ".raw", then
    // every decoder on the bare name, and scales to the requested size (-1
    // keeps a dimension). The readers start at the device's position.
    bool load(FOLDER* folder, const char* name, INT_S16 width, INT_S16 height);
    bool load_png(FOLDER* folder, const char* name);
    bool load_pcx(FOLDER* folder, const char* name);
    bool load_jpeg(FOLDER* folder, const char* name, INT_S16 width, INT_S16 height);
    bool load_raw(FOLDER* folder, const char* name);
    bool load_jpeg_memory(const INT_U8* buffer, INT_S32 length, INT_S16 width, INT_S16 height);
    bool read_png(DATA_DEVICE* device);
    // Resampled while decoding to width x height (0 or less: the file's).
    bool read_jpeg(DATA_DEVICE* device, INT_S16 width, INT_S16 height);
    bool read_pcx(DATA_DEVICE* device);

    // Text (text.cpp). slot -1 (or 255, a byte's -1), glyph width or height
    // -1 take the image's font_index, font_width, font_height. Colours are read through their
    // pointers and never changed; the text may carry TEXT_CODE bytes.
    void draw_text(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background, const COLOUR* underline,
                   INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height, const char* text, INT_U8 effects,
                   INT_S32 count, bool hex_mode);
    void draw_text_effects(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background,
                           const COLOUR* underline, INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height,
                           const char* text, INT_U8 effects, INT_S32 count, bool hex_mode);
    void draw_char(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background, const COLOUR* underline,
                   INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height, char character, INT_U8 effects);
    void draw_text_printf(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background,
                          const COLOUR* underline, INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height,
                          const char* format, ...) VEXO_PRINTF_FORMAT(10, 11);
    void draw_text_format(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background, INT_S16 slot,
                          INT_S16 glyph_width, INT_S16 glyph_height, const char* format, ...)
        VEXO_PRINTF_FORMAT(9, 10);
    void draw_text_format_own_font(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background,
                                   const char* format, ...) VEXO_PRINTF_FORMAT(6, 7);
    // Summed advances of the first count characters (-1 = all); the byte
    // length of the text when the font or size is not usable.
    INT_S16 text_width(INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height, const char* text, INT_S32 count,
                       bool hex_mode);
    // Word-wrapped, aligned text in the inclusive box.
    void draw_text_box(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour,
                       const COLOUR* background, const COLOUR* underline, INT_S16 slot, INT_S16 glyph_width,
                       INT_S16 glyph_height, const char* text, INT_U8 effects);
    // The single drawing pass; lightness 0 paints, otherwise every glyph
    // pixel's lightness is shifted by up to lightness. reflection +1 draws
    // the mirror below.
    void draw_glyphs(INT_S16 x, INT_S16 y, COLOUR colour, COLOUR background, COLOUR underline, double lightness,
                     INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height, const char* text, INT_S32 count,
                     bool hex_mode, INT_S8 reflection);

    // The pixel at drawing coordinate (px, py); no checks.
    INT_U32* pixel_at(INT_S32 px, INT_S32 py) const { return pixels + (py - y) * stride + (px - x); }

private:
    // The clip rectangle narrowed to the image; false when nothing is
    // drawable (clip disabled or empty, or no overlap with the image).
    bool drawable_area(INT_S32& x0, INT_S32& y0, INT_S32& x1, INT_S32& y1) const;
    // Sorts the rectangle and clamps it to the drawable area; false when it
    // lies wholly outside.
    bool clip_rect(INT_S32& x0, INT_S32& y0, INT_S32& x1, INT_S32& y1) const;
    // The clip narrowed to the image, without regard to clip_enabled.
    bool operation_area(INT_S32& x0, INT_S32& y0, INT_S32& x1, INT_S32& y1) const;
    void require_pixels() const;
    void mark_dirty(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1);
    void store_rect(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, COLOUR colour);
    void outline_rect(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, COLOUR colour, INT_U8 edges);
    void plot_line(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, COLOUR colour, INT_S32 thickness, bool blend);
    // Hands the pixel block to the caller and leaves the image without one.
    INT_U32* take_pixels();
    // set_size; unless zeroed, a new block's picture is left for the caller
    // to write whole (row padding and extra rows are still zeroed).
    void resize_block(INT_S16 width, INT_S16 height, bool zeroed);
};

// Pixel blocks with the count word in front; every pixel 0. A failed
// allocation is fatal error 32.
INT_U32* image_alloc_pixels(INT_U32 count);
// The same with the pixels as they come, for a caller that writes every one.
INT_U32* image_alloc_pixels_unfilled(INT_U32 count);
void image_free_pixels(INT_U32* pixels);

// Row workers of fills, gradients, text and blits: n pixels from p.
// Every pixel becomes the colour.
void pixel_row_fill(INT_U32* p, INT_S32 n, COLOUR colour);
// The colour blended into every pixel (the rule of colour_blend).
void pixel_row_blend_colour(INT_U32* p, INT_S32 n, COLOUR colour);
// Each source pixel blended into its target pixel (blit mode 0).
void pixel_row_blend(INT_U32* target, const INT_U32* source, INT_S32 n);
// Target alpha 255 where the source is visible, else 0 (blit mode 2).
void pixel_row_alpha_mask(INT_U32* target, const INT_U32* source, INT_S32 n);
// Target alpha times source alpha / 255, colour kept (blit mode 3).
void pixel_row_alpha_multiply(INT_U32* target, const INT_U32* source, INT_S32 n);

// Nearest neighbour unless this is 0; callers pass filter = (no_filter == 0).
extern INT_U8 no_filter;
// Non-zero: greyscale uses the plain average of R, G and B.
extern INT_U8 greyscale_by_average;

// The screen image that a null target or source stands for. The main
// window's presentation installs the lookup; without one there is no screen
// image and such calls draw nothing.
typedef IMAGE* (*SCREEN_IMAGE_LOOKUP)(INT_S16 screen);
void set_screen_image_lookup(SCREEN_IMAGE_LOOKUP lookup);
// The screen image of window 0; null when there is none.
IMAGE* image_screen_target();

// Called with a percentage 0..99 before each row of the first pass and each
// column of the second; false cancels the scale.
typedef bool (*SCALE_PROGRESS_CALLBACK)(INT_U8 percent);

// One pass's weights: for each target index the inclusive range of source
// indices that contribute, and their weights.
struct SCALE_CONTRIBUTION {
    double* weights;
    INT_S32 left;
    INT_S32 right;
};

struct SCALE_CONTRIBUTIONS {
    SCALE_CONTRIBUTION* rows;
    INT_S32 window_size;
    INT_S32 line_length;
};

// Two-pass separable resampler with the bilinear (triangle) filter: rows
// first into an intermediate image, then columns.
class TWO_PASS_SCALER {
public:
    SCALE_PROGRESS_CALLBACK progress_callback = nullptr;
    INT_U8 cancelled = 0;

    TWO_PASS_SCALER() = default;
    explicit TWO_PASS_SCALER(SCALE_PROGRESS_CALLBACK callback) : progress_callback(callback) {}
    virtual ~TWO_PASS_SCALER() = default;

    // Strides in pixels. Returns target, or null when cancelled.
    INT_U32* scale(const INT_U32* source, INT_S32 source_width, INT_S32 source_stride, INT_S32 source_height,
                   INT_U32* target, INT_S32 target_width, INT_S32 target_stride, INT_S32 target_height);

    // The table for a line of n target pixels from m source pixels at scale f.
    static SCALE_CONTRIBUTIONS contributions(INT_S32 n, INT_S32 m, double f);
    static SCALE_CONTRIBUTIONS alloc_contributions(INT_S32 line_length, INT_S32 window_size);
    static void free_contributions(SCALE_CONTRIBUTIONS& table);

    static void scale_row(const INT_U32* source, INT_U32* target, INT_S32 target_width,
                          const SCALE_CONTRIBUTIONS& table);
    static void scale_column(const INT_U32* source, INT_S32 source_stride, INT_U32* target, INT_S32 target_stride,
                             INT_S32 target_height, const SCALE_CONTRIBUTIONS& table);

private:
    void horizontal_pass(const INT_U32* source, INT_S32 source_width, INT_S32 source_stride, INT_S32 source_height,
                         INT_U32* target, INT_S32 target_width, INT_S32 target_stride);
    void vertical_pass(const INT_U32* source, INT_S32 source_stride, INT_S32 source_height, INT_U32* target,
                       INT_S32 target_width, INT_S32 target_stride, INT_S32 target_height);
};

#endif
