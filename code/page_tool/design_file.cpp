// The design file: its header, the application record in every version
// read, and loading and saving a design.
#include "page_tool/app_info.h"
#include "page_tool/design_io.h"

#include "foundation/data_file.h"
#include "foundation/memory_device.h"
#include "foundation/whole_file.h"
#include "graphics/image_cache.h"

#include <cstdlib>

namespace {

// Calls the progress hook with its data when one is set; the readers call this between stages and
// per list entry.
void progress() {
    if (ptm_progress_hook) ptm_progress_hook(ptm_progress_hook_data);
}

// Reads the 11-byte effect used from version 25: u16 flags, two u32 delays and a u8 alpha.
bool read_effect(DATA_DEVICE& device, DIALOG_EFFECT& effect) {
    INT_U32 open = 0, display = 0;
    if (!device.read_uint16(effect.flags) || !device.read_uint32(open) || !device.read_uint32(display) ||
        !device.read_uint8(effect.dragging_alpha))
        return false;
    // The delays are stored unsigned and cast back to signed, so a stored 0xFFFFFFFF reads as -1.
    effect.open_delay = static_cast<INT_S32>(open);
    effect.display_delay = static_cast<INT_S32>(display);
    return true;
}

bool write_effect(DATA_DEVICE& device, const DIALOG_EFFECT& effect) {
    return device.write_uint16(effect.flags) && device.write_uint32(static_cast<INT_U32>(effect.open_delay)) &&
           device.write_uint32(static_cast<INT_U32>(effect.display_delay)) &&
           device.write_uint8(effect.dragging_alpha);
}

// Files before version 25 keep four switches per effect: slide open, slide
// closed, fade in, fade out.
bool read_effect_switches(DATA_DEVICE& device, DIALOG_EFFECT& effect) {
    // This form stores no delays or alpha. They keep the defaults that set_defaults gave them,
    // because read_record calls clear first.
    INT_U8 b[4] = {};
    for (INT_U8& s : b)
        if (!device.read_uint8(s)) return false;
    // Each nonzero byte sets its flag. For example, bytes 1, 0, 0, 1 give SLIDE_OPEN | FADE_OUT.
    effect.flags = static_cast<INT_U16>((b[0] ? DIALOG_EFFECT_SLIDE_OPEN : 0) | (b[1] ? DIALOG_EFFECT_SLIDE_CLOSE : 0) |
                                        (b[2] ? DIALOG_EFFECT_FADE_IN : 0) | (b[3] ? DIALOG_EFFECT_FADE_OUT : 0));
    return true;
}

// The fewest bytes one stored style set is taken to need when its list count is checked.
const INT_U32 STYLE_SET_MIN_BYTES = 2048;

} // namespace

// Reads one pointer list. The count is checked against min_bytes per entry, the list is resized
// through set_count, and each entry then reads itself in place. set_count must be the setter that
// matches list and count.
template <typename T>
bool WM_PTM_APP_INFO::read_list(DATA_DEVICE& device, T*** list, INT_S32* count,
                                void (WM_PTM_APP_INFO::*set_count)(INT_S32), INT_U32 min_bytes, bool hook) {
    INT_S32 n = 0;
    if (!device.read_int32(n) || !ptm_count_fits(device, n, min_bytes)) return false;
    (this->*set_count)(n);
    // A setter that could not reach n is turned into a device error, so the caller sees a single
    // failure.
    if (*count != n) {
        device.error = 1;
        return false;
    }
    PTM_PENDING_RECORDS pending(device, n, min_bytes);
    for (INT_S32 i = 0; i < n; ++i) {
        // When asked, the hook runs once before each entry is read.
        if (hook) progress();
        pending.begin_next();
        if (!(*list)[i]->get_from_data_device(device)) return false;
    }
    return true;
}

// Works like read_list, but for the areas array, whose entries are held by value rather than by
// pointer.
bool WM_PTM_APP_INFO::read_areas(DATA_DEVICE& device, bool hook) {
    INT_S32 n = 0;
    if (!device.read_int32(n) || !ptm_count_fits(device, n, PTM_AREA_MIN_BYTES)) return false;
    set_area_count(n);
    if (area_count != n) {
        device.error = 1;
        return false;
    }
    PTM_PENDING_RECORDS pending(device, n, PTM_AREA_MIN_BYTES);
    for (INT_S32 i = 0; i < n; ++i) {
        if (hook) progress();
        pending.begin_next();
        if (!areas[i].get_from_data_device(device)) return false;
    }
    return true;
}

bool WM_PTM_APP_INFO::get_from_data_device(DATA_DEVICE& device) {
    PTM_READ_SCOPE scope(device);
    return read_record(device);
}

bool WM_PTM_APP_INFO::read_record(DATA_DEVICE& device) {
    // The version is read before clear, and every branch below depends on it.
    const INT_S32 v = ptm_version();
    // Because of this clear, any field that a version does not store keeps its default.
    clear();
    progress();
    if (!ptm_read_string(device, &title) || !device.read_int16(width) || !device.read_int16(height) ||
        !device.read_uint8(full_screen) || !device.read_uint8(first_page_fade) ||
        !device.read_uint32(transition_duration))
        return false;
    // Version 17 added default_page_setting.
    if (v >= 17 && !device.read_uint32(default_page_setting)) return false;
    if (!device.read_uint32(background_colour) || !device.read_uint32(frame_shadow_colour) ||
        !device.read_uint32(frame_highlight_colour))
        return false;
    progress();

    // Versions 0 to 7 end the record here. They hold eight colours in the order listed, the grey
    // flag, the areas and, from version 1, the frame style; every later setting keeps its default.
    if (v <= 7) {
        button_style_set.drawing_flags = ssf_draw_border;
        COLOUR* colours_in_order[8] = {
            &dialog_background_style_set.bg_colour, &dialog_background_style_set.fg_colour,
            &dialog_title_style_set.bg_colour,      &dialog_title_style_set.fg_colour,
            &button_style_set.bg_colour,            &button_style_set.fg_colour,
            &button_style_set.highlight_colour,     &button_style_set.highlight_text_colour};
        for (COLOUR* c : colours_in_order)
            if (!device.read_uint32(*c)) return false;
        if (!device.read_uint8(dialog_grey_background) || !read_areas(device, false)) return false;
        if (v >= 1 && !device.read_int32(default_frame_style)) return false;
        progress();
        progress();
        progress();
        progress();
        return true;
    }

    if (!device.read_uint8(logo_enabled)) return false;
    // The two switches are stored from version 23; older files keep them at 1.
    if (v >= 23 && (!device.read_uint8(app_switch_1) || !device.read_uint8(app_switch_2))) return false;
    if (!device.read_int16(toolkit_short_setting) || !device.read_int32(default_frame_style) ||
        !device.read_uint32(frame_line_colour) || !device.read_uint32(frame_border_colour))
        return false;
    // Versions 8 to 17 have two bytes here that are read and dropped.
    if (v <= 17) {
        INT_U8 ignored = 0;
        if (!device.read_uint8(ignored) || !device.read_uint8(ignored)) return false;
    }
    if (!device.read_int32(menu_auto_mode)) return false;
    // Version 25 replaced the four effect switches with the full effect and added dialog_effect
    // and dialog_draggable.
    if (v >= 25) {
        if (!read_effect(device, menu_effect) || !read_effect(device, list_box_effect)) return false;
    } else if (!read_effect_switches(device, menu_effect) || !read_effect_switches(device, list_box_effect)) {
        return false;
    }
    if (!button_hint_style_set.get_from_data_device(device)) return false;
    if (v >= 25 && !read_effect(device, dialog_effect)) return false;
    if (!dialog_background_style_set.get_from_data_device(device) ||
        !dialog_title_style_set.get_from_data_device(device) || !button_style_set.get_from_data_device(device) ||
        !device.read_uint8(dialog_solid_drag))
        return false;
    if (v >= 25 && !device.read_uint8(dialog_draggable)) return false;
    if (!device.read_uint8(dialog_grey_background)) return false;
    // Version 18 added dialog_darken_background.
    if (v >= 18 && !device.read_uint8(dialog_darken_background)) return false;
    progress();

    // Version 8 holds the areas first. Their pages name their backgrounds by
    // file, which adds picture entries that the picture list read after
    // them would delete; they are kept aside and added back after it.
    WM_PTM_IMAGE_INFO** kept = nullptr;
    INT_S32 kept_count = 0;
    if (v == 8) {
        if (!read_areas(device, false)) return false;
        kept = images;
        kept_count = image_count;
        images = nullptr;
        image_count = 0;
    }
    progress();
    // The lists are read in file order, and reading stops at the first failure. The dialog list
    // exists only from version 24.
    bool ok = read_list(device, &style_sets, &style_set_count, &WM_PTM_APP_INFO::set_style_set_count,
                        STYLE_SET_MIN_BYTES, true) &&
              read_list(device, &fonts, &font_count, &WM_PTM_APP_INFO::set_font_count, ptm_min_entry_bytes_font(),
                        true) &&
              read_list(device, &colours, &colour_count, &WM_PTM_APP_INFO::set_colour_count,
                        ptm_min_entry_bytes_colour(), true) &&
              read_list(device, &images, &image_count, &WM_PTM_APP_INFO::set_image_count,
                        ptm_min_entry_bytes_image(), true) &&
              read_list(device, &constants, &constant_count, &WM_PTM_APP_INFO::set_constant_count,
                        ptm_min_entry_bytes_constant(), true) &&
              (v < 24 || read_list(device, &dialogs, &dialog_count, &WM_PTM_APP_INFO::set_dialog_count,
                                   ptm_min_entry_bytes_dialog(), true));
    // The kept entries go after the list read from the file. For example, 3 read plus 2 kept gives
    // 5, with the kept entries at positions 3 and 4. The pages still point at them by address.
    if (kept_count > 0) {
        WM_PTM_IMAGE_INFO** joined = static_cast<WM_PTM_IMAGE_INFO**>(
            realloc(images, sizeof(WM_PTM_IMAGE_INFO*) * static_cast<size_t>(image_count + kept_count)));
        if (joined) {
            images = joined;
            for (INT_S32 i = 0; i < kept_count; ++i) images[image_count++] = kept[i];
        } else {
            // If the list cannot grow, references to each kept entry are cleared from pages and
            // records before it is deleted, and the read fails.
            for (INT_S32 i = 0; i < kept_count; ++i) {
                forget_image(kept[i], false);
                delete kept[i];
            }
            ok = false;
        }
    }
    // The old pointer array is freed either way, since its entries now belong to images or have
    // been deleted. When the version is not 8, kept is null and free does nothing.
    free(kept);
    if (!ok) return false;
    progress();
    // From version 9 the areas follow the lists, so their pages resolve background positions
    // against the image list just read.
    if (v >= 9 && !read_areas(device, true)) return false;
    progress();
    return true;
}

// Always writes the version-27 layout with every optional field, in the order read_record reads it
// for that version.
bool WM_PTM_APP_INFO::put_to_data_device(DATA_DEVICE& device) {
    bool ok = ptm_write_string(device, title) && device.write_int16(width) && device.write_int16(height) &&
              device.write_uint8(full_screen) && device.write_uint8(first_page_fade) &&
              device.write_uint32(transition_duration) && device.write_uint32(default_page_setting) &&
              device.write_uint32(background_colour) && device.write_uint32(frame_shadow_colour) &&
              device.write_uint32(frame_highlight_colour) && device.write_uint8(logo_enabled) &&
              device.write_uint8(app_switch_1) && device.write_uint8(app_switch_2) &&
              device.write_int16(toolkit_short_setting) && device.write_int32(default_frame_style) &&
              device.write_uint32(frame_line_colour) && device.write_uint32(frame_border_colour) &&
              device.write_int32(menu_auto_mode) && write_effect(device, menu_effect) &&
              write_effect(device, list_box_effect) && button_hint_style_set.put_to_data_device(device) &&
              write_effect(device, dialog_effect) && dialog_background_style_set.put_to_data_device(device) &&
              dialog_title_style_set.put_to_data_device(device) && button_style_set.put_to_data_device(device) &&
              device.write_uint8(dialog_solid_drag) && device.write_uint8(dialog_draggable) &&
              device.write_uint8(dialog_grey_background) && device.write_uint8(dialog_darken_background);
    ok = ok && device.write_int32(style_set_count);
    for (INT_S32 i = 0; ok && i < style_set_count; ++i) ok = style_sets[i]->put_to_data_device(device);
    ok = ok && device.write_int32(font_count);
    for (INT_S32 i = 0; ok && i < font_count; ++i) ok = fonts[i]->put_to_data_device(device);
    ok = ok && device.write_int32(colour_count);
    for (INT_S32 i = 0; ok && i < colour_count; ++i) ok = colours[i]->put_to_data_device(device);
    ok = ok && device.write_int32(image_count);
    for (INT_S32 i = 0; ok && i < image_count; ++i) ok = images[i]->put_to_data_device(device);
    ok = ok && device.write_int32(constant_count);
    for (INT_S32 i = 0; ok && i < constant_count; ++i) ok = constants[i]->put_to_data_device(device);
    ok = ok && device.write_int32(dialog_count);
    for (INT_S32 i = 0; ok && i < dialog_count; ++i) ok = dialogs[i]->put_to_data_device(device);
    ok = ok && device.write_int32(area_count);
    for (INT_S32 i = 0; ok && i < area_count; ++i) ok = areas[i].put_to_data_device(device);
    return ok;
}

// Opens the data file, checks the version, reads the optional image cache and then the record. The
// lists are sorted afterwards even when the read failed.
bool WM_PTM_APP_INFO::load(FOLDER* folder, const char* file_name, INT_U8* image_cache_flag) {
    INT_U8 local_flag = 0;
    // Without a caller flag a local one is used, so *flag can always be written.
    INT_U8* flag = image_cache_flag ? image_cache_flag : &local_flag;
    *flag = 0;
    DATA_FILE* file = data_file_open(folder, file_name, DATA_FILE_READ, DATA_FILE_ORDER_BYTE, false);
    if (!file) return false;
    INT_U16 version = 0;
    // Versions this reader does not know are refused before anything
    // changes.
    if (!file->read_uint16(version) || version > PTM_DESIGN_VERSION) {
        data_file_close(&file);
        return false;
    }
    // The version is stored globally before the record is read, so every nested reader sees the
    // file's version.
    ptm_design_version = version;
    progress();
    // Files before version 15 have no cache flag, and it stays 0.
    if (static_cast<INT_S16>(version) >= 15) {
        if (!file->read_uint8(*flag) || (*flag && !global_image_cache.get_from_data_device(*file))) {
            data_file_close(&file);
            return false;
        }
    }
    progress();
    // With a cache loaded, style sets only look images up in it; otherwise the setting is 1.
    style_set_image_flags = *flag ? IMAGE_CACHE_LOOK_UP_ONLY : 1;
    bool ok = get_from_data_device(*file);
    progress();
    data_file_close(&file);
    // loaded reports only this read. After a failure the design may still hold part of a record.
    loaded = ok ? 1 : 0;
    progress();
    // Sorting comes after the areas are read, so the page backgrounds, resolved by stored
    // position, are found before the list order changes. Dialogs and areas are not sorted.
    sort_style_sets();
    sort_fonts();
    sort_colours();
    sort_images();
    sort_constants();
    progress();
    return ok;
}

bool WM_PTM_APP_INFO::save(FOLDER* folder, const char* file_name, INT_U8 image_cache_flag) {
    // The design is put together in memory and written whole, so a save
    // that fails half way leaves the earlier design as it was. The file
    // starts with its byte-order byte, 0 as every data file writes it.
    MEMORY_DATA_DEVICE device;
    bool ok = device.write_uint8(0) && device.write_uint16(PTM_DESIGN_VERSION) &&
              device.write_uint8(image_cache_flag) &&
              (!image_cache_flag || global_image_cache.put_to_data_device(device)) && put_to_data_device(device);
    // Nothing reaches the file unless every write into memory succeeded.
    return ok && write_file_whole(folder, file_name, device.bytes.data(), device.bytes.size());
}
