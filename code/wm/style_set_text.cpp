// The ".ss" text form of a style set, read and written through the config
// file, key by key in the order of the header's table.
#include "wm/style_set.h"

#include "foundation/colour.h"
#include "foundation/config_file.h"
#include "foundation/folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Pairs a text key with the single bit it stands for in a flag word, so one loop can read or write
// a whole table of flags.
struct FLAG_KEY {
    const char* key;
    INT_U32 bit;
};

// Bits of drawing_flags. write_ss writes every key here as 0 or 1, and read_ss changes a bit only
// when its key is present.
const FLAG_KEY DRAWING_KEYS[] = {
    {"ssf_draw_border", ssf_draw_border},
    {"ssf_indent_border", ssf_indent_border},
    {"ssf_outstanding_border", ssf_outstanding_border},
    {"ssf_hfading", ssf_hfading},
    {"ssf_vfading", ssf_vfading},
    {"ssf_darkened_background", ssf_darkened_background},
    {"ssf_left_justify_text", ssf_left_justify_text},
    {"ssf_right_justify_text", ssf_right_justify_text},
    {"ssf_top_align_text", ssf_top_align_text},
    {"ssf_bottom_align_text", ssf_bottom_align_text},
    {"ssf_use_text_colour_for_outline", ssf_use_text_colour_for_outline},
    {"ssf_shadow_text", ssf_shadow_text},
    {"ssf_inset_text", ssf_inset_text},
    {"ssf_chiseled_text", ssf_chiseled_text},
    {"ssf_disabled", ssf_disabled},
    {"ssf_icon_left", ssf_icon_left},
    {"ssf_icon_right", ssf_icon_right},
    {"ssf_icon_top", ssf_icon_top},
    {"ssf_icon_bottom", ssf_icon_bottom},
    {"ssf_icon_attach_to_text", ssf_icon_attach_to_text},
    {"ssf_wrap_text", ssf_wrap_text},
    {"ssf_dont_resize_image", ssf_dont_resize_image},
    {"ssf_reflect_text", ssf_reflect_text},
};

// Older names of extended bits; read before the ssef_ keys, never written.
const FLAG_KEY OLD_EXTENDED_KEYS[] = {
    {"ssf_invert_vfading_on_press", ssef_invert_vfading_on_press},
    {"ssf_indent_when_active", ssef_indent_when_active},
    {"ssf_left_arrow", ssef_left_arrow},
    {"ssf_right_arrow", ssef_right_arrow},
    {"ssf_up_arrow", ssef_up_arrow},
    {"ssf_down_arrow", ssef_down_arrow},
    {"ssf_auto_depress", ssef_auto_depress},
    {"ssf_auto_actiavte", ssef_auto_actiavte},
    {"ssf_sb_horizontal", ssef_sb_horizontal},
    {"ssf_sb_with_buttons", ssef_sb_with_buttons},
    {"ssf_te_password", ssef_te_password},
    {"ssf_grid_fix_top_row", ssef_grid_fix_top_row},
    {"ssf_grid_two_tone", ssef_grid_two_tone},
    {"ssf_grid_type_lines", ssef_grid_type_lines},
    {"ssf_grid_type_cells", ssef_grid_type_cells},
};

// Bits of extended_flags under their current names. They are read after OLD_EXTENDED_KEYS, so when
// a file holds both spellings of a bit, the ssef_ key decides it.
const FLAG_KEY EXTENDED_KEYS[] = {
    {"ssef_invert_vfading_on_press", ssef_invert_vfading_on_press},
    {"ssef_indent_when_active", ssef_indent_when_active},
    {"ssef_left_arrow", ssef_left_arrow},
    {"ssef_right_arrow", ssef_right_arrow},
    {"ssef_up_arrow", ssef_up_arrow},
    {"ssef_down_arrow", ssef_down_arrow},
    {"ssef_auto_depress", ssef_auto_depress},
    {"ssef_auto_actiavte", ssef_auto_actiavte},
    {"ssef_dont_mask_click", ssef_dont_mask_click},
    {"ssef_sb_horizontal", ssef_sb_horizontal},
    {"ssef_sb_with_buttons", ssef_sb_with_buttons},
    {"ssef_te_password", ssef_te_password},
    {"ssef_grid_fix_top_row", ssef_grid_fix_top_row},
    {"ssef_grid_two_tone", ssef_grid_two_tone},
    {"ssef_grid_type_lines", ssef_grid_type_lines},
    {"ssef_grid_type_cells", ssef_grid_type_cells},
    {"ssef_grid_scroll_by_line", ssef_grid_scroll_by_line},
    {"ssef_grid_no_scrollbar", ssef_grid_no_scrollbar},
    {"ssef_grid_only_draw_used_lines", ssef_grid_only_draw_used_lines},
    {"ssef_grid_dont_shorten_scrollbar", ssef_grid_dont_shorten_scrollbar},
    {"ssef_grid_dont_pad_odd_space", ssef_grid_dont_pad_odd_space},
    {"ssef_grid_underline_y_spacing", ssef_grid_underline_y_spacing},
    {"ssef_pb_only_draw_bar", ssef_pb_only_draw_bar},
    {"ssef_pb_vertical", ssef_pb_vertical},
    {"ssef_pb_no_shading", ssef_pb_no_shading},
    {"ssef_pb_position_text_on_bar", ssef_pb_position_text_on_bar},
    {"ssef_pb_draw_alt_percentage", ssef_pb_draw_alt_percentage},
    {"ssef_fm_hide_scrolling_arrows", ssef_fm_hide_scrolling_arrows},
};

// Bits of scale_flags. They are read through a 32-bit copy and narrowed back to 8 bits afterwards.
const FLAG_KEY SCALE_KEYS[] = {
    {"sssf_retain_width", sssf_retain_width},
    {"sssf_retain_left_border", sssf_retain_left_border},
    {"sssf_retain_right_border", sssf_retain_right_border},
    {"sssf_retain_x_font_size", sssf_retain_x_font_size},
    {"sssf_retain_height", sssf_retain_height},
    {"sssf_retain_top_border", sssf_retain_top_border},
    {"sssf_retain_bottom_border", sssf_retain_bottom_border},
    {"sssf_retain_y_font_size", sssf_retain_y_font_size},
};

// Ties a colour key to the member it fills through a pointer to member, so one loop serves every
// colour. A missing required key makes read_ss fail; a missing optional key leaves that colour
// COLOUR_INVISIBLE.
struct COLOUR_KEY {
    const char* key;
    COLOUR WM_STYLE_SET::*field;
    bool required;
};

const COLOUR_KEY COLOUR_KEYS[] = {
    {"fg_colour", &WM_STYLE_SET::fg_colour, true},
    {"bg_colour", &WM_STYLE_SET::bg_colour, true},
    {"fading_colour", &WM_STYLE_SET::fading_colour, true},
    {"highlight_colour", &WM_STYLE_SET::highlight_colour, true},
    {"highlight_text_colour", &WM_STYLE_SET::highlight_text_colour, true},
    {"active_colour", &WM_STYLE_SET::active_colour, true},
    {"active_text_colour", &WM_STYLE_SET::active_text_colour, false},
    {"shading_base_colour", &WM_STYLE_SET::shading_base_colour, false},
    {"mouse_over_colour", &WM_STYLE_SET::mouse_over_colour, false},
    {"mouse_over_text_colour", &WM_STYLE_SET::mouse_over_text_colour, false},
    {"flashing_colour", &WM_STYLE_SET::flashing_colour, false},
    {"flashing_text_colour", &WM_STYLE_SET::flashing_text_colour, false},
    {"disabled_colour", &WM_STYLE_SET::disabled_colour, false},
    {"disabled_text_colour", &WM_STYLE_SET::disabled_text_colour, false},
    {"underline_colour", &WM_STYLE_SET::underline_colour, false},
};

// Ties a key to a 16-bit member in the same way; read_ss fails unless every key in GAP_KEYS is
// present.
struct S16_KEY {
    const char* key;
    INT_S16 WM_STYLE_SET::*field;
};

// The 16-bit values after font_name.
const S16_KEY GAP_KEYS[] = {
    {"border_left_gap", &WM_STYLE_SET::border_left_gap},
    {"border_right_gap", &WM_STYLE_SET::border_right_gap},
    {"border_top_gap", &WM_STYLE_SET::border_top_gap},
    {"border_bottom_gap", &WM_STYLE_SET::border_bottom_gap},
    {"cell_left_gap", &WM_STYLE_SET::cell_left_gap},
    {"cell_right_gap", &WM_STYLE_SET::cell_right_gap},
    {"cell_top_gap", &WM_STYLE_SET::cell_top_gap},
    {"cell_bottom_gap", &WM_STYLE_SET::cell_bottom_gap},
    {"x_spacing", &WM_STYLE_SET::x_spacing},
    {"y_spacing", &WM_STYLE_SET::y_spacing},
    {"scrollbar_button_width", &WM_STYLE_SET::scrollbar_button_width},
    {"scrollbar_slider_width", &WM_STYLE_SET::scrollbar_slider_width},
    {"grid_scrollbar_width", &WM_STYLE_SET::grid_scrollbar_width},
    {"grid_two_tone_value", &WM_STYLE_SET::grid_two_tone_value},
};

// N comes from the array's own size, so each table is walked whole with no separate count to keep
// in step.
template <size_t N>
void read_flags(CONFIG_FILE* config, const FOLDER* in, const FLAG_KEY (&keys)[N], INT_U32* word) {
    for (const FLAG_KEY& k : keys) {
        // Kept in 8 bits: 256 clears the bit.
        INT_U8 v = (*word & k.bit) ? 1 : 0;
        // v starts as the bit's current value, so a key the file lacks leaves the bit as it was;
        // only a key that is read sets or clears it.
        if (!config->get(in, k.key, &v)) continue;
        if (v)
            *word |= k.bit;
        else
            *word &= ~k.bit;
    }
}

// Writes every key of the table in order and returns false at the first set_int that fails; the
// keys after it are not written.
template <size_t N>
bool write_flags(CONFIG_FILE* config, const FOLDER* in, const FLAG_KEY (&keys)[N], INT_U32 word) {
    for (const FLAG_KEY& k : keys)
        if (!config->set_int(in, k.key, (word & k.bit) ? 1 : 0, false)) return false;
    return true;
}

} // namespace

// Fills the style set from the keys in `in`, which is the given folder or else the config's own.
// It returns false at the first required key that is missing, and members read before that point
// keep their new values. The flag words are built up from fixed starting values, then the legacy
// drawing_flags word, then the per-bit keys, each later source overriding the earlier ones.
bool WM_STYLE_SET::read_ss(CONFIG_FILE* config, STYLE_SET_FONT_ID_FUNCTION font_id_of, void* user,
                           const FOLDER* folder) {
    // A null config fails before any member is touched.
    if (!config) return false;
    const FOLDER* in = folder ? folder : &config->folder;
    char value[CONFIG_VALUE_SIZE];

    // Starting values: drawing and extended flags are cleared, and scale flags start at 0xEE,
    // which any sssf_ key that is present can change bit by bit.
    drawing_flags = 0;
    extended_flags = 0;
    scale_flags = 0xEE;
    // The name is optional; image_filename and image_path are required.
    if (config->get_string(in, "name", value)) set_name(value);
    if (!config->get_string(in, "image_filename", value)) return false;
    set_image_filename(value);

    if (!config->get_string(in, "image_path", value)) return false;
    // "$HERE" alone or followed by a separator; "$HEREX" is some other text.
    const bool here = strncmp(value, "$HERE", 5) == 0 && (value[5] == 0 || value[5] == '/' || value[5] == '\\');
    std::string path;
    // With a folder, $HERE and whatever follows it are resolved against that folder and stored as
    // a portable path. Without a folder, the fixed "$APPDATA/config" is stored and any text after
    // $HERE is not kept. Any other value is stored exactly as read.
    if (here && folder) {
        // Worked out on the text, so a folder not made yet resolves too; what
        // may be loaded from where is the caller's to decide.
        FOLDER resolved(*folder);
        folder_set_lexical(&resolved, value, folder);
        char text[FOLDER_PATH_SIZE];
        resolved.get_portable_path(text);
        path = text;
    } else if (here) {
        path = "$APPDATA/config";
    } else {
        path = value;
    }
    // The member is zero-filled first and at most sizeof image_path - 1 bytes are copied, so a
    // longer path is cut short and still ends in a terminator. For example, a 64-byte member keeps
    // the first 63 characters of a 70-character path.
    memset(image_path, 0, sizeof image_path);
    memcpy(image_path, path.c_str(), path.size() < sizeof image_path ? path.size() : sizeof image_path - 1);

    // Runs only after image_path is stored, so load_images sees the new filename and path. It runs
    // only when a filename is set and automatic loading is on.
    if (image_filename && style_set_auto_load_images) load_images();

    if (!config->get_int(in, "shading_type", &shading_type, false)) return false;
    for (const COLOUR_KEY& c : COLOUR_KEYS) {
        if (config->get_string(in, c.key, value))
            colour_from_string(&(this->*c.field), value);
        else if (c.required)
            return false;
        else
            this->*c.field = COLOUR_INVISIBLE;
    }
    // visible and shading_flags are required.
    if (!config->get(in, "visible", &visible)) return false;
    if (!config->get(in, "shading_flags", &shading_flags)) return false;
    // When present, the older single drawing_flags word holds the drawing bits in its low 16 bits
    // and the extended bits in its high 16. For example, 0x00030005 gives drawing_flags 0x0005 and
    // extended_flags 0x0003; the per-bit keys read below override it.
    INT_S32 legacy = 0;
    if (config->get_int(in, "drawing_flags", &legacy, false)) {
        drawing_flags = static_cast<INT_U32>(legacy) & 0xFFFF;
        extended_flags = static_cast<INT_U32>(legacy) >> 16;
    }
    // font_id is required even though a font_name may replace it.
    if (!config->get(in, "font_id", &font_id)) return false;
    if (!config->get(in, "font_x_sz", &font_x_sz)) return false;
    if (!config->get(in, "font_y_sz", &font_y_sz)) return false;
    // A non-empty font_name is turned into an id by the caller's function, and that id replaces
    // the font_id read above. Without a function or a name, font_id stays as read.
    if (font_id_of && config->get_string(in, "font_name", value) && value[0])
        font_id = static_cast<INT_U8>(font_id_of(value, user));
    // Every gap and spacing value is required.
    for (const S16_KEY& k : GAP_KEYS)
        if (!config->get(in, k.key, &(this->*k.field))) return false;

    // The legacy word is applied first, then the old extended names, then the new ones, so each
    // key that is present wins over what came before.
    read_flags(config, in, DRAWING_KEYS, &drawing_flags);
    read_flags(config, in, OLD_EXTENDED_KEYS, &extended_flags);
    read_flags(config, in, EXTENDED_KEYS, &extended_flags);
    // read_flags works on 32-bit words, so the 8-bit scale_flags goes through a copy; any bits
    // above the low 8 are dropped on the way back.
    INT_U32 scale = scale_flags;
    read_flags(config, in, SCALE_KEYS, &scale);
    scale_flags = static_cast<INT_U8>(scale);
    return true;
}

// Writes every member as its own key under `in`, inside one held save so the file is written only
// once at the end. Extended flags are written only under their ssef_ names, and no legacy
// drawing_flags word is written.
bool WM_STYLE_SET::write_ss(CONFIG_FILE* config, STYLE_SET_FONT_NAME_FUNCTION font_name_of, void* user,
                            const FOLDER* folder) {
    if (!config) return false;
    const FOLDER* in = folder ? folder : &config->folder;
    // Stops at the first entry that fails and reports false; the entries before it are already in
    // the table.
    auto write_entries = [&]() -> bool {
        // A null text is written as an empty string, so a missing name or filename still leaves
        // its key in the file.
        auto put_text = [&](const char* key, const char* text) { return config->set_string(in, key, text ? text : ""); };
        auto put_int = [&](const char* key, INT_S32 v) { return config->set_int(in, key, v, false); };

        if (!put_text("name", name) || !put_text("image_filename", image_filename)) return false;
        char path[FOLDER_PATH_SIZE];
        // The stored path is the default. When a folder is given and image_path resolves through
        // folder_set_checked, the text is replaced by the path relative to that folder.
        snprintf(path, sizeof path, "%s", image_path);
        FOLDER target;
        if (folder && folder_set_checked(&target, image_path, folder)) folder->get_relative_path(&target, path);
        if (!put_text("image_path", path)) return false;
        if (!put_int("shading_type", shading_type)) return false;
        for (const COLOUR_KEY& c : COLOUR_KEYS) {
            // Buffer for colour_to_text; put_text receives whatever pointer it returns and writes
            // "" for null.
            char text[16];
            if (!put_text(c.key, colour_to_text(&(this->*c.field), text))) return false;
        }
        // font_id is written as a signed 8-bit value, so an id of 255 is written as -1.
        if (!put_int("visible", visible) || !put_int("shading_flags", shading_flags) ||
            !put_int("font_id", static_cast<INT_S8>(font_id)) || !put_int("font_x_sz", font_x_sz) ||
            !put_int("font_y_sz", font_y_sz))
            return false;
        // The name function receives the id in the same signed form; with no function, the
        // font_name key is written empty.
        const char* font_name = font_name_of ? font_name_of(static_cast<INT_S8>(font_id), user) : nullptr;
        if (!put_text("font_name", font_name)) return false;
        for (const S16_KEY& k : GAP_KEYS)
            if (!put_int(k.key, this->*k.field)) return false;
        return write_flags(config, in, DRAWING_KEYS, drawing_flags) && write_flags(config, in, EXTENDED_KEYS, extended_flags) &&
               write_flags(config, in, SCALE_KEYS, scale_flags);
    };
    // Every entry goes into the table first; the file is written once.
    config->hold_saving();
    // release_saving runs whether or not every entry went in, so the held save is always released.
    // The result is true only if both the writing and the release succeeded.
    bool stored = write_entries();
    return config->release_saving(in) && stored;
}
