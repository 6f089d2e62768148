// The skinned background of a widget: cached pictures found by one style
// name that together fill a rectangle of any size, and a private composite
// of the last size drawn.
//
// Picture names for the style name s, looked up at their own size:
//   nine pieces   s_top_left s_top_mid s_top_right s_mid_left s_mid_mid
//                 s_mid_right s_bottom_left s_bottom_mid s_bottom_right
//   three across  s_left s_mid s_right (into mid_left, mid_mid, mid_right)
//   three down    s_top s_mid s_bottom (into top_mid, mid_mid, bottom_mid)
//   one picture   s (into mid_mid)
//   overlays      s_colay (centred), s_solay (scaled), s_tolay (tiled)
#ifndef VEXO_SKIN_FRAME_H
#define VEXO_SKIN_FRAME_H

#include "common/vexo_types.h"
#include "foundation/colour.h"
#include "graphics/image.h"

class FOLDER;
class IMAGE_CACHE;
struct PICTURE_FOLDER;

// The piece slots, in the order recolouring visits them.
enum SKIN_PIECE : INT_U8 {
    SKIN_MID_LEFT,
    SKIN_MID_MID,
    SKIN_MID_RIGHT,
    SKIN_TOP_MID,
    SKIN_BOTTOM_MID,
    SKIN_TOP_LEFT,
    SKIN_TOP_RIGHT,
    SKIN_BOTTOM_LEFT,
    SKIN_BOTTOM_RIGHT,
    SKIN_COLAY,
    SKIN_SOLAY,
    SKIN_TOLAY,
    SKIN_PIECE_COUNT
};

// Names are built in a buffer of this size; a longer one finds nothing.
const INT_S32 SKIN_FRAME_NAME_SIZE = 256;

class SKIN_FRAME {
public:
    // Null: every operation does nothing.
    IMAGE_CACHE* cache;
    // References held in the cache; null when absent.
    IMAGE* pieces[SKIN_PIECE_COUNT];
    // Owned; the frame as last drawn, null until the first draw.
    IMAGE* composite = nullptr;
    // Shift of the three overlays.
    INT_S16 overlay_x_offset = 0;
    INT_S16 overlay_y_offset = 0;
    // Set: the next draw rebuilds the composite even at the same size.
    INT_U8 stale = 0;
    // The force-copy flag with which fitted pieces are resized.
    INT_U8 private_pieces = 0;

    // Takes its pictures from the global image cache.
    SKIN_FRAME();
    explicit SKIN_FRAME(IMAGE_CACHE* cache);
    // Gives the pieces back.
    ~SKIN_FRAME();
    SKIN_FRAME(const SKIN_FRAME&) = delete;
    SKIN_FRAME& operator=(const SKIN_FRAME&) = delete;

    IMAGE* piece(SKIN_PIECE slot) const { return pieces[slot]; }

    // Loads the pieces named after style_name from the folder (portable
    // text); true when the set it found is complete.
    bool load(const char* folder_text, const char* style_name, INT_U8 cache_flags);
    // The same, the folder the text names kept in resolved for the next
    // loads from that folder text.
    bool load(const char* folder_text, PICTURE_FOLDER* resolved, const char* style_name, INT_U8 cache_flags);
    bool load_in_folder(const FOLDER* folder, const char* style_name, INT_U8 cache_flags);
    // Every piece back to the cache; the composite deleted.
    void release();
    // Shares the other frame's pieces (not its composite, offsets or flags).
    void copy(const SKIN_FRAME& other);
    bool has_image() const { return pieces[SKIN_MID_MID] != nullptr; }

    // Draws the frame over the inclusive rectangle; a null target is the
    // screen image. Without stretch a single picture keeps its own size.
    void draw(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, bool stretch, IMAGE* target, INT_U8 mode,
              bool no_composite);
    // The piece layout in alpha-multiply mode: cuts what the target holds to
    // the frame's shape.
    void draw_mask(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, bool stretch, IMAGE* target);
    // Whether the frame drawn at width x height from (0, 0) shows a pixel of
    // non-zero alpha at (x, y).
    bool pixel_at(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height) const;

    // Recolour private copies of the pieces; shared pictures never change.
    void tint(const COLOUR* colour);
    void recolour_channels(const COLOUR* red, const COLOUR* green, const COLOUR* blue);
    void replace_colour(const COLOUR* from, const COLOUR* to);
    void greyscale();

private:
    enum LAYOUT { LAYOUT_NONE, LAYOUT_NINE, LAYOUT_ACROSS, LAYOUT_DOWN, LAYOUT_SINGLE };
    LAYOUT layout_kind() const;
    IMAGE* get_piece(const char* folder_text, PICTURE_FOLDER* resolved, const char* format,
                     const char* style_name, INT_U8 flags);
    INT_S32 own_width(IMAGE* piece) const;
    INT_S32 own_height(IMAGE* piece) const;
    // Replaces the piece by the cached picture of that size.
    void fit(SKIN_PIECE slot, INT_S32 width, INT_S32 height);
    void lay_out(IMAGE* target, INT_S32 X, INT_S32 Y, INT_S32 w, INT_S32 h, bool stretch, INT_U8 mode);
    void draw_overlays(IMAGE* target, INT_S32 X, INT_S32 Y, INT_S32 w, INT_S32 h, bool stretch);
};

// While set, frames keep their composites.
extern INT_U8 skin_composite_cache;

#endif
