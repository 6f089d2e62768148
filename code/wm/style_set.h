// The look of one kind of widget: where its skin images lie and what they are
// called, its frame style, fifteen colours, drawing and behaviour flags, font,
// gaps and scrollbar widths. Saved as a binary record inside data files.
//
// Binary record (version 9 written, 1 to 9 read), multi-byte values in the
// device's byte order:
//   i32 version; u32 F, F bytes image_filename; u32 N, N bytes name;
//   2048 bytes image_path (versions 5 and lower: a FOLDER record instead);
//   i32 shading_type; 15 x u32 colours (older versions lack some, see the
//   reader); u8 visible; u32 drawing_flags; u32 extended_flags;
//   u8 scale_flags (from version 7); u16 shading_flags; u8 font_id;
//   16 x i16 (font sizes, gaps, spacings, widths).
// A version 9 record is 2169 + F + N bytes.
//
// Text form (".ss", a config file: each key on a line, its value on the
// next after a tab), written in this order: name, image_filename,
// image_path, shading_type, the fifteen colours ("#AARRGGBB"), visible,
// shading_flags, font_id, font_x_sz, font_y_sz, font_name, the eight gaps,
// x_spacing, y_spacing, the four widths, then one "0"/"1" key per flag bit
// (ssf_, ssef_, sssf_). The reader also takes a decimal drawing_flags (low
// half drawing, high half extended flags) and the older ssf_ names of
// fifteen extended bits.
#ifndef VEXO_STYLE_SET_H
#define VEXO_STYLE_SET_H

#include "common/vexo_types.h"
#include "foundation/colour.h"
#include "foundation/data_device.h"

class CONFIG_FILE;
class FOLDER;
class SKIN_FRAME;

// The caller's font table for the ".ss" key font_name: a name to a font id,
// and a font id (255 as -1) to a name or null.
typedef INT_S32 (*STYLE_SET_FONT_ID_FUNCTION)(const char* font_name, void* user);
typedef const char* (*STYLE_SET_FONT_NAME_FUNCTION)(INT_S32 font_id, void* user);

const INT_S32 STYLE_SET_PATH_SIZE = 2048;
const INT_S32 STYLE_SET_VERSION = 9;
const INT_S32 STYLE_SET_FRAME_COUNT = 32;
// Record size without the two texts.
const INT_S32 STYLE_SET_RECORD_FIXED_SIZE = 2169;

// drawing_flags
const INT_U32 ssf_draw_border = 0x1;
const INT_U32 ssf_indent_border = 0x2;
const INT_U32 ssf_outstanding_border = 0x4;
const INT_U32 ssf_hfading = 0x8;
const INT_U32 ssf_vfading = 0x10;
const INT_U32 ssf_darkened_background = 0x20;
const INT_U32 ssf_left_justify_text = 0x40;
const INT_U32 ssf_right_justify_text = 0x80;
const INT_U32 ssf_use_text_colour_for_outline = 0x100;
const INT_U32 ssf_shadow_text = 0x200;
const INT_U32 ssf_inset_text = 0x400;
const INT_U32 ssf_chiseled_text = 0x800;
const INT_U32 ssf_disabled = 0x1000;
const INT_U32 ssf_icon_left = 0x2000;
const INT_U32 ssf_icon_right = 0x4000;
const INT_U32 ssf_icon_top = 0x8000;
const INT_U32 ssf_icon_bottom = 0x10000;
const INT_U32 ssf_icon_attach_to_text = 0x20000;
const INT_U32 ssf_wrap_text = 0x40000;
const INT_U32 ssf_dont_resize_image = 0x80000;
const INT_U32 ssf_top_align_text = 0x100000;
const INT_U32 ssf_bottom_align_text = 0x200000;
const INT_U32 ssf_reflect_text = 0x400000;

// extended_flags
const INT_U32 ssef_invert_vfading_on_press = 0x1;
const INT_U32 ssef_indent_when_active = 0x2;
const INT_U32 ssef_left_arrow = 0x4;
const INT_U32 ssef_right_arrow = 0x8;
const INT_U32 ssef_up_arrow = 0x10;
const INT_U32 ssef_down_arrow = 0x20;
const INT_U32 ssef_auto_depress = 0x40;
const INT_U32 ssef_auto_actiavte = 0x80;
const INT_U32 ssef_dont_mask_click = 0x100;
const INT_U32 ssef_sb_horizontal = 0x200;
const INT_U32 ssef_sb_with_buttons = 0x400;
const INT_U32 ssef_te_password = 0x800;
const INT_U32 ssef_grid_fix_top_row = 0x1000;
const INT_U32 ssef_grid_two_tone = 0x2000;
const INT_U32 ssef_grid_type_lines = 0x4000;
const INT_U32 ssef_grid_type_cells = 0x8000;
const INT_U32 ssef_grid_scroll_by_line = 0x10000;
const INT_U32 ssef_grid_no_scrollbar = 0x20000;
const INT_U32 ssef_grid_only_draw_used_lines = 0x40000;
const INT_U32 ssef_pb_only_draw_bar = 0x80000;
const INT_U32 ssef_pb_vertical = 0x100000;
const INT_U32 ssef_pb_no_shading = 0x200000;
const INT_U32 ssef_pb_position_text_on_bar = 0x400000;
const INT_U32 ssef_pb_draw_alt_percentage = 0x800000;
const INT_U32 ssef_fm_hide_scrolling_arrows = 0x1000000;
const INT_U32 ssef_grid_dont_shorten_scrollbar = 0x2000000;
const INT_U32 ssef_grid_dont_pad_odd_space = 0x4000000;
const INT_U32 ssef_grid_underline_y_spacing = 0x8000000;

// scale_flags: what rescale keeps when the screen size changes.
const INT_U8 sssf_retain_width = 0x1;
const INT_U8 sssf_retain_left_border = 0x2;
const INT_U8 sssf_retain_right_border = 0x4;
const INT_U8 sssf_retain_x_font_size = 0x8;
const INT_U8 sssf_retain_height = 0x10;
const INT_U8 sssf_retain_top_border = 0x20;
const INT_U8 sssf_retain_bottom_border = 0x40;
const INT_U8 sssf_retain_y_font_size = 0x80;

class WM_STYLE_SET : public DATA_DEVICE_CLIENT {
public:
    // Portable folder text of the skin images.
    char image_path[STYLE_SET_PATH_SIZE];
    INT_S32 shading_type;
    // The fifteen colours, in stored order.
    COLOUR fg_colour;
    COLOUR bg_colour;
    COLOUR fading_colour;
    COLOUR highlight_colour;
    COLOUR highlight_text_colour;
    COLOUR active_colour;
    COLOUR active_text_colour;
    COLOUR shading_base_colour;
    COLOUR mouse_over_colour;
    COLOUR mouse_over_text_colour;
    COLOUR flashing_colour;
    COLOUR flashing_text_colour;
    COLOUR disabled_colour;
    COLOUR disabled_text_colour;
    COLOUR underline_colour;
    INT_U8 visible;
    INT_U32 drawing_flags;
    INT_U32 extended_flags;
    INT_U8 scale_flags;
    INT_U16 shading_flags;
    // 255 = the screen image's current font.
    INT_U8 font_id;
    // -1 in any of the sixteen below = the widget's default.
    INT_S16 font_x_sz;
    INT_S16 font_y_sz;
    INT_S16 border_left_gap;
    INT_S16 border_right_gap;
    INT_S16 border_top_gap;
    INT_S16 border_bottom_gap;
    INT_S16 cell_left_gap;
    INT_S16 cell_right_gap;
    INT_S16 cell_top_gap;
    INT_S16 cell_bottom_gap;
    INT_S16 x_spacing;
    INT_S16 y_spacing;
    INT_S16 scrollbar_button_width;
    INT_S16 scrollbar_slider_width;
    INT_S16 grid_scrollbar_width;
    INT_S16 grid_two_tone_value;
    // Owned skin frames by slot (slot 0 named image_filename, then "%s_up",
    // "%s_down", ...); null where no picture was found.
    SKIN_FRAME* frames[STYLE_SET_FRAME_COUNT];
    // Owned (text_copy); null = none.
    char* image_filename;
    char* name;
    INT_U8 images_loaded;

    WM_STYLE_SET();
    ~WM_STYLE_SET() override;
    WM_STYLE_SET(const WM_STYLE_SET&) = delete;
    WM_STYLE_SET& operator=(const WM_STYLE_SET&) = delete;

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // Every field to its default except image_filename and name.
    void set_defaults();
    void copy(const WM_STYLE_SET& source);
    // A null or empty text leaves none.
    void set_name(const char* text);
    void set_image_filename(const char* text);
    bool has_images() const { return images_loaded != 0; }
    void load_images();
    void free_images();
    // The TEXT_EFFECT byte with the layout bits.
    INT_U8 text_flags() const;
    void rescale(INT_S16 old_width, INT_S16 old_height, INT_S16 new_width, INT_S16 new_height);

    // The ".ss" text form (style_set_text.cpp), in the named file inside
    // folder, or inside the config file's own folder when folder is null.
    // read_ss: false at the first required key that is missing. write_ss:
    // false at the first key that cannot be written.
    bool read_ss(CONFIG_FILE* config, STYLE_SET_FONT_ID_FUNCTION font_id_of, void* user, const FOLDER* folder);
    bool write_ss(CONFIG_FILE* config, STYLE_SET_FONT_NAME_FUNCTION font_name_of, void* user,
                  const FOLDER* folder);
};

// IMAGE_CACHE_GET_FLAGS with which style sets load their frames (1; 8 once
// the images come from an embedded cache).
extern INT_U8 style_set_image_flags;
// Readers load the images as soon as a style set with an image name is read.
extern INT_U8 style_set_auto_load_images;

#endif
