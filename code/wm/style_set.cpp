/*
 * Implements WM_STYLE_SET: its defaults, a field-by-field copy, loading and freeing of its skin
 * frames, rescaling to a new screen size, and the binary record. The set owns image_filename, name
 * and every non-null slot of frames. free_images deletes and nulls each filled slot, and
 * set_defaults, copy, load_images and the destructor all call it. get_from_data_device reads a
 * record of any version from 1 up and fills in the fields older versions lack. It then calls
 * load_images when auto-loading is on, which tries one file name after another for each frame slot
 * inside image_path. put_to_data_device always writes STYLE_SET_VERSION.
 */
#include "wm/style_set.h"

#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "graphics/geometry.h"
#include "graphics/image_cache.h"
#include "graphics/raw_image.h"
#include "graphics/skin_frame.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

// Passed as the flags of each frame->load in load_images.
INT_U8 style_set_image_flags = 1;
// Checked at the end of get_from_data_device; 0 leaves loading to the caller.
INT_U8 style_set_auto_load_images = 1;

namespace {

// Frame names are built in a buffer of this size.
const int STYLE_SET_FRAME_NAME_SIZE = 268;

// The name of each frame slot, from image_filename; slot 11 falls back to
// "%s_alt".
const char* const FRAME_NAME_FORMATS[STYLE_SET_FRAME_COUNT] = {
    "%s",
    "%s_up",
    "%s_down",
    "%s_disabled",
    "%s_over",
    "%s_active_up",
    "%s_active_down",
    "%s_active_disabled",
    "%s_active_over",
    "%s_highlighted",
    "%s_over_highlighted",
    "%s_alternate",
    "%s_flashing",
    "%s_dragging",
    "%s_bg",
    "%s_empty",
    "%s_full",
    "%s_bar",
    "%s_bar_disabled",
    "%s_bar_over",
    "%s_slider_up",
    "%s_slider_down",
    "%s_slider_disabled",
    "%s_slider_over",
    "%s_less_up",
    "%s_less_down",
    "%s_less_disabled",
    "%s_less_over",
    "%s_more_up",
    "%s_more_down",
    "%s_more_disabled",
    "%s_more_over",
};

// Once ok is false, every later call does nothing, so a run of writes needs a single check at the
// end. A null text is written like an empty one: length 0 and no bytes.
void write_text(DATA_DEVICE& device, const char* text, bool& ok) {
    if (!ok) return;
    INT_U32 n = text ? static_cast<INT_U32>(strlen(text)) : 0;
    ok = device.write_uint32(n);
    if (ok && n) {
        ok = device.write(text, static_cast<INT_S32>(n)) == static_cast<INT_S32>(n);
        // A short write also sets the device's error flag.
        device.error = !ok;
    }
}

// Reads a length and that many characters into a new text (none for 0).
// The length must fit in what the device still holds.
bool read_text(DATA_DEVICE& device, char** text) {
    INT_U32 n = 0;
    if (!device.read_uint32(n)) return false;
    // A length of 0 leaves *text untouched; get_from_data_device sets it to null beforehand.
    if (n == 0) return true;
    INT_S64 left = data_device_bytes_left(device);
    // Lengths of 2^31 and up are refused because read takes an INT_S32 count. A negative left
    // means the device cannot tell, and then only that first check applies. A length of 10 with 4
    // bytes left fails.
    if (n >= 0x80000000u || (left >= 0 && n > static_cast<INT_U64>(left))) {
        device.error = 1;
        return false;
    }
    // The scratch buffer is freed by unique_ptr on every return.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[n]);
    if (!buffer || device.read(buffer.get(), static_cast<INT_S32>(n)) != static_cast<INT_S32>(n)) {
        device.error = 1;
        return false;
    }
    *text = text_copy_n(buffer.get(), n);
    if (!*text) {
        device.error = 1;
        return false;
    }
    return true;
}

// One axis of rescale: the gaps a (left or top) and b (right or bottom) of a
// screen extent that changes from old_size to new_size.
void rescale_axis(INT_S16& a, INT_S16& b, INT_S32 old_size, INT_S32 new_size, bool keep_inner, bool keep_a,
                  bool keep_b) {
    // inner is the extent between the two gaps: 640 with gaps 40 and 60 gives 540.
    const INT_S32 A = a, B = b;
    const INT_S32 inner = old_size - A - B;
    const double ratio = static_cast<double>(new_size) / old_size;
    // Inner extent not kept: with neither gap kept, both scale by the ratio, so 640 to 320 takes
    // 40 and 60 to 20 and 30. With one gap kept, the other scales over the room that gap leaves:
    // keeping b = 60 gives a = 40 * 260 / 580 = 17. With both kept, nothing changes.
    if (!keep_inner) {
        if (!keep_a && !keep_b) {
            a = narrow16(static_cast<INT_S32>(A * ratio));
            b = narrow16(static_cast<INT_S32>(B * ratio));
        } else if (!keep_a) {
            // Skipped when the kept gap fills the whole old extent, which would divide by zero.
            if (old_size != B) a = narrow16(A * (new_size - B) / (old_size - B));
        } else if (!keep_b) {
            if (old_size != A) b = narrow16(B * (new_size - A) / (old_size - A));
        }
        return;
    }
    // Inner extent kept: the gaps share what the new size leaves beside it. Going from 640 to 840
    // with gaps 40 and 60 leaves 300, so a = 120 and b = 180.
    if (!keep_a && !keep_b) {
        // Two zero gaps have nothing to share out; they stay as they are.
        if (A + B != 0) {
            a = narrow16(A * (new_size - inner) / (A + B));
            b = narrow16(B * (new_size - inner) / (A + B));
        }
    } else if (!keep_a) {
        // Only a moves, taking all the change: 840 - 60 - 540 = 240. A zero gap stays zero.
        if (A != 0) a = narrow16(new_size - B - inner);
    } else if (!keep_b) {
        if (B != 0) b = narrow16(new_size - A - inner);
    }
}

} // namespace

WM_STYLE_SET::WM_STYLE_SET() {
    // Texts and frames are nulled before set_defaults, because its free_images deletes every
    // non-null frame.
    image_filename = nullptr;
    name = nullptr;
    for (SKIN_FRAME*& f : frames) f = nullptr;
    images_loaded = 0;
    set_defaults();
}

WM_STYLE_SET::~WM_STYLE_SET() {
    // The texts are freed here because set_defaults and free_images never touch them.
    text_free(image_filename);
    text_free(name);
    image_filename = nullptr;
    name = nullptr;
    free_images();
}

void WM_STYLE_SET::set_defaults() {
    memset(image_path, 0, sizeof image_path);
    shading_type = 1;
    fg_colour = 0xFFFFFFFF;
    bg_colour = 0xFF000000;
    fading_colour = highlight_colour = highlight_text_colour = active_colour = active_text_colour =
        shading_base_colour = mouse_over_colour = mouse_over_text_colour = flashing_colour = flashing_text_colour =
            disabled_colour = disabled_text_colour = underline_colour = COLOUR_INVISIBLE;
    visible = 1;
    drawing_flags = ssf_draw_border | ssf_outstanding_border;
    extended_flags = 0;
    // 0xEE sets every sssf_ bit except sssf_retain_width and sssf_retain_height. By default, then,
    // rescale keeps the borders and font sizes and changes nothing.
    scale_flags = 0xEE;
    shading_flags = 255;
    font_id = 255;
    font_x_sz = font_y_sz = -1;
    border_left_gap = border_right_gap = border_top_gap = border_bottom_gap = -1;
    cell_left_gap = cell_right_gap = cell_top_gap = cell_bottom_gap = -1;
    x_spacing = y_spacing = 1;
    scrollbar_button_width = 15;
    scrollbar_slider_width = 10;
    grid_scrollbar_width = 15;
    grid_two_tone_value = 20;
    // Frames are dropped too, so images_loaded ends at 0 and has_images answers false.
    free_images();
}

// An empty text is kept as none.
void WM_STYLE_SET::set_name(const char* text) { text_replace(&name, text && text[0] ? text : nullptr); }

void WM_STYLE_SET::set_image_filename(const char* text) {
    text_replace(&image_filename, text && text[0] ? text : nullptr);
}

void WM_STYLE_SET::copy(const WM_STYLE_SET& source) {
    // Copying onto itself returns at once; otherwise free_images would delete the frames about to
    // be read.
    if (&source == this) return;
    memcpy(image_path, source.image_path, sizeof image_path);
    shading_type = source.shading_type;
    fg_colour = source.fg_colour;
    bg_colour = source.bg_colour;
    fading_colour = source.fading_colour;
    highlight_colour = source.highlight_colour;
    highlight_text_colour = source.highlight_text_colour;
    active_colour = source.active_colour;
    active_text_colour = source.active_text_colour;
    shading_base_colour = source.shading_base_colour;
    mouse_over_colour = source.mouse_over_colour;
    mouse_over_text_colour = source.mouse_over_text_colour;
    flashing_colour = source.flashing_colour;
    flashing_text_colour = source.flashing_text_colour;
    disabled_colour = source.disabled_colour;
    disabled_text_colour = source.disabled_text_colour;
    underline_colour = source.underline_colour;
    visible = source.visible;
    drawing_flags = source.drawing_flags;
    extended_flags = source.extended_flags;
    scale_flags = source.scale_flags;
    shading_flags = source.shading_flags;
    font_id = source.font_id;
    font_x_sz = source.font_x_sz;
    font_y_sz = source.font_y_sz;
    border_left_gap = source.border_left_gap;
    border_right_gap = source.border_right_gap;
    border_top_gap = source.border_top_gap;
    border_bottom_gap = source.border_bottom_gap;
    cell_left_gap = source.cell_left_gap;
    cell_right_gap = source.cell_right_gap;
    cell_top_gap = source.cell_top_gap;
    cell_bottom_gap = source.cell_bottom_gap;
    x_spacing = source.x_spacing;
    y_spacing = source.y_spacing;
    scrollbar_button_width = source.scrollbar_button_width;
    scrollbar_slider_width = source.scrollbar_slider_width;
    grid_scrollbar_width = source.grid_scrollbar_width;
    grid_two_tone_value = source.grid_two_tone_value;
    // The texts go through the setters, so an empty source text also ends as null here.
    set_image_filename(source.image_filename);
    set_name(source.name);
    // Old frames are freed before new ones are made, so no slot is overwritten while still owned.
    free_images();
    // Each filled slot gets a frame of its own that shares the pictures.
    for (int i = 0; i < STYLE_SET_FRAME_COUNT; i++) {
        if (!source.frames[i]) continue;
        frames[i] = new SKIN_FRAME;
        frames[i]->copy(*source.frames[i]);
    }
    // images_loaded follows the source, so a copy of a set whose loading found nothing still
    // reports has_images.
    images_loaded = source.images_loaded;
}

void WM_STYLE_SET::load_images() {
    // Freeing first makes repeated calls replace the frames instead of piling them up.
    free_images();
    if (image_filename && *image_filename) {
        // One frame is loaded name after name until it finds a picture; then
        // it goes into its slot and a fresh one carries on.
        SKIN_FRAME* frame = new SKIN_FRAME;
        // Every frame comes from the one folder: it is worked out once.
        PICTURE_FOLDER resolved;
        for (int slot = 0; slot < STYLE_SET_FRAME_COUNT; slot++) {
            // Each slot tries its own format first, and slot 11 tries "%s_alt" second. With
            // image_filename "button" that is "button_alternate", then "button_alt". The first
            // name that yields a picture ends the slot's search.
            for (const char* format : {FRAME_NAME_FORMATS[slot], slot == 11 ? "%s_alt" : nullptr}) {
                if (!format) break;
                char frame_name[STYLE_SET_FRAME_NAME_SIZE];
                int n = snprintf(frame_name, sizeof frame_name, format, image_filename);
                // A name cut short could find another picture; it finds none.
                if (n < 0 || n >= static_cast<int>(sizeof frame_name)) {
                    frame->release();
                    continue;
                }
                frame->load(image_path, &resolved, frame_name, style_set_image_flags);
                if (frame->has_image()) break;
            }
            // A frame with no picture stays in hand for the next slot, and the slot stays null.
            if (frame->has_image()) {
                frames[slot] = frame;
                frame = new SKIN_FRAME;
            }
        }
        // The last frame never enters a slot, so it is released and deleted here.
        frame->release();
        delete frame;
    }
    // Set even with no image_filename or no picture found: it records that loading ran, not that
    // any frame exists.
    images_loaded = 1;
}

void WM_STYLE_SET::free_images() {
    // Each owned frame is released before deletion and its slot nulled, so free_images can run any
    // number of times.
    for (SKIN_FRAME*& f : frames) {
        if (f) {
            f->release();
            delete f;
        }
        f = nullptr;
    }
    images_loaded = 0;
}

INT_U8 WM_STYLE_SET::text_flags() const {
    // Packs eight layout bits into one byte. Shadow plus right justify (0x200 | 0x80) gives 0x01 |
    // 0x40 = 0x41.
    INT_U8 flags = 0;
    if (drawing_flags & ssf_shadow_text) flags |= 0x01;
    if (drawing_flags & ssf_inset_text) flags |= 0x02;
    if (drawing_flags & ssf_chiseled_text) flags |= 0x04;
    if (drawing_flags & ssf_top_align_text) flags |= 0x08;
    if (drawing_flags & ssf_bottom_align_text) flags |= 0x10;
    if (drawing_flags & ssf_left_justify_text) flags |= 0x20;
    if (drawing_flags & ssf_right_justify_text) flags |= 0x40;
    if (drawing_flags & ssf_reflect_text) flags |= 0x80;
    return flags;
}

void WM_STYLE_SET::rescale(INT_S16 old_width, INT_S16 old_height, INT_S16 new_width, INT_S16 new_height) {
    // A zero old size would divide by zero in every ratio, so nothing changes.
    if (old_width == 0 || old_height == 0) return;
    // Only the border gaps and font sizes follow the screen; cell gaps, spacings and widths stay
    // as they are.
    rescale_axis(border_left_gap, border_right_gap, old_width, new_width, scale_flags & sssf_retain_width,
                 scale_flags & sssf_retain_left_border, scale_flags & sssf_retain_right_border);
    rescale_axis(border_top_gap, border_bottom_gap, old_height, new_height, scale_flags & sssf_retain_height,
                 scale_flags & sssf_retain_top_border, scale_flags & sssf_retain_bottom_border);
    // Font sizes scale by the plain ratio, truncated: 12 going from 640 to 320 becomes 6.
    if (!(scale_flags & sssf_retain_x_font_size))
        font_x_sz = narrow16(static_cast<INT_S32>(font_x_sz * (static_cast<double>(new_width) / old_width)));
    if (!(scale_flags & sssf_retain_y_font_size))
        font_y_sz = narrow16(static_cast<INT_S32>(font_y_sz * (static_cast<double>(new_height) / old_height)));
}

bool WM_STYLE_SET::put_to_data_device(DATA_DEVICE& device) {
    // ok chains every write: after the first failure the rest are skipped and false is returned.
    bool ok = device.write_int32(STYLE_SET_VERSION);
    write_text(device, image_filename, ok);
    write_text(device, name, ok);
    if (ok) {
        // All 2048 bytes of image_path are written, bytes after the terminator included.
        ok = device.write(image_path, STYLE_SET_PATH_SIZE) == STYLE_SET_PATH_SIZE;
        device.error = !ok;
    }
    if (ok) ok = device.write_int32(shading_type);
    // This order must match the table in get_from_data_device.
    const COLOUR colours[15] = {fg_colour,          bg_colour,           fading_colour,
                                highlight_colour,   highlight_text_colour, active_colour,
                                active_text_colour, shading_base_colour, mouse_over_colour,
                                mouse_over_text_colour, flashing_colour, flashing_text_colour,
                                disabled_colour,    disabled_text_colour, underline_colour};
    for (COLOUR c : colours)
        if (ok) ok = device.write_uint32(c);
    if (ok) ok = device.write_uint8(visible);
    if (ok) ok = device.write_uint32(drawing_flags);
    if (ok) ok = device.write_uint32(extended_flags);
    if (ok) ok = device.write_uint8(scale_flags);
    if (ok) ok = device.write_uint16(shading_flags);
    if (ok) ok = device.write_uint8(font_id);
    // The order of these sixteen must match the reader's values table too.
    const INT_S16 values[16] = {font_x_sz,        font_y_sz,          border_left_gap,        border_right_gap,
                                border_top_gap,   border_bottom_gap,  cell_left_gap,          cell_right_gap,
                                cell_top_gap,     cell_bottom_gap,    x_spacing,              y_spacing,
                                scrollbar_button_width, scrollbar_slider_width, grid_scrollbar_width,
                                grid_two_tone_value};
    for (INT_S16 v : values)
        if (ok) ok = device.write_int16(v);
    return ok;
}

bool WM_STYLE_SET::get_from_data_device(DATA_DEVICE& device) {
    INT_S32 version = 0;
    if (!device.read_int32(version)) return false;
    // The version is clamped to 1 through 9: a newer record is read with the version 9 layout, and
    // zero or negative as version 1.
    if (version > STYLE_SET_VERSION) version = STYLE_SET_VERSION;
    if (version < 1) version = 1;

    // Both texts go to null first, so a failing or zero-length read leaves none instead of a stale
    // text. If any read below fails, the fields read so far keep their new values and the rest
    // keep their old ones.
    text_free(image_filename);
    text_free(name);
    image_filename = nullptr;
    name = nullptr;
    if (!read_text(device, &image_filename)) return false;
    if (!read_text(device, &name)) return false;

    // Versions 5 and lower store a FOLDER record. Its portable path is kept, cut to 2047
    // characters, so the zeroed image_path still ends in a terminator.
    if (version <= 5) {
        FOLDER folder;
        if (!folder.get_from_data_device(device)) return false;
        char text[FOLDER_PATH_SIZE];
        folder.get_portable_path(text);
        memset(image_path, 0, sizeof image_path);
        size_t n = strnlen(text, sizeof image_path - 1);
        memcpy(image_path, text, n);
    } else {
        char buffer[STYLE_SET_PATH_SIZE];
        if (device.read(buffer, STYLE_SET_PATH_SIZE) != STYLE_SET_PATH_SIZE) {
            device.error = 1;
            return false;
        }
        memcpy(image_path, buffer, sizeof image_path);
        // The whole buffer is kept as stored (bytes after the text included);
        // only a text with no terminator at all is cut.
        if (!memchr(image_path, 0, sizeof image_path)) image_path[STYLE_SET_PATH_SIZE - 1] = 0;
    }
    if (!device.read_int32(shading_type)) return false;

    // Each colour with the first version that stores it.
    struct COLOUR_FIELD {
        COLOUR* field;
        INT_S32 from_version;
    };
    const COLOUR_FIELD colours[15] = {
        {&fg_colour, 1},          {&bg_colour, 1},           {&fading_colour, 1},
        {&highlight_colour, 1},   {&highlight_text_colour, 1}, {&active_colour, 1},
        {&active_text_colour, 5}, {&shading_base_colour, 1}, {&mouse_over_colour, 2},
        {&mouse_over_text_colour, 2}, {&flashing_colour, 4}, {&flashing_text_colour, 3},
        {&disabled_colour, 9},    {&disabled_text_colour, 9}, {&underline_colour, 8},
    };
    // A field newer than the record is set invisible instead of read. Version 4, for example,
    // reads 11 colours and skips active_text_colour, disabled_colour, disabled_text_colour and
    // underline_colour.
    for (const COLOUR_FIELD& c : colours) {
        if (version < c.from_version) {
            *c.field = COLOUR_INVISIBLE;
        } else if (!device.read_uint32(*c.field)) {
            return false;
        }
    }
    if (!device.read_uint8(visible)) return false;
    if (!device.read_uint32(drawing_flags)) return false;
    if (!device.read_uint32(extended_flags)) return false;
    if (version >= 7) {
        if (!device.read_uint8(scale_flags)) return false;
    } else {
        // Records before version 7 get the same scale_flags as set_defaults.
        scale_flags = 0xEE;
    }
    if (!device.read_uint16(shading_flags)) return false;
    if (!device.read_uint8(font_id)) return false;
    INT_S16* values[16] = {&font_x_sz,        &font_y_sz,          &border_left_gap,        &border_right_gap,
                           &border_top_gap,   &border_bottom_gap,  &cell_left_gap,          &cell_right_gap,
                           &cell_top_gap,     &cell_bottom_gap,    &x_spacing,              &y_spacing,
                           &scrollbar_button_width, &scrollbar_slider_width, &grid_scrollbar_width,
                           &grid_two_tone_value};
    for (INT_S16* v : values)
        if (!device.read_int16(*v)) return false;

    // Loading is skipped for a set with no image name, or when auto-loading is off.
    if (image_filename && style_set_auto_load_images) load_images();
    return true;
}
