// The skin file: a whole skin in one binary block, and option "-s".
#include "wizard/skin.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/dialog_effect.h"
#include "engine/database.h"
#include "engine/package_loading.h"
#include "foundation/data_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"
#include "graphics/image_cache.h"
#include "platform/os_services.h"
#include "wm/style_set.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The database's style sets in stored order.
const INT_S32 stored_order[SKIN_STYLE_COUNT] = {
    SKIN_STYLE_CHECK_BOX,     SKIN_STYLE_PROGRESS_BAR, SKIN_STYLE_PROGRESS_TEXT, SKIN_STYLE_MENU_DROPDOWN,
    SKIN_STYLE_MENU_BUTTON,   SKIN_STYLE_MENU_ITEM,    SKIN_STYLE_MENU_ALT_ITEM, SKIN_STYLE_DIALOG_TEXT,
    SKIN_STYLE_SCROLLBAR,     SKIN_STYLE_TEXT_TITLE,   SKIN_STYLE_TEXT,          SKIN_STYLE_TITLE,
    SKIN_STYLE_OPTIONS,       SKIN_STYLE_GRID_SCROLLBAR,
};

const INT_S32 GLOBAL_STYLE_COUNT = 4;
WM_STYLE_SET* global_style(INT_S32 i) {
    WM_STYLE_SET* sets[GLOBAL_STYLE_COUNT] = {&dialog_background_style, &dialog_title_style, &dialog_button_style,
                                              &button_hint_style};
    return sets[i];
}

// A style set as stored in a skin: its folder text zero-filled after the
// terminator, so nothing a buffer held before goes into the file.
bool put_style_set(DATA_DEVICE* device, const WM_STYLE_SET& style) {
    WM_STYLE_SET scratch;
    scratch.copy(style);
    size_t used = strnlen(scratch.image_path, sizeof scratch.image_path - 1);
    memset(scratch.image_path + used, 0, sizeof scratch.image_path - used);
    return scratch.put_to_data_device(*device);
}

// Each part leaves the device's error flag as the negation of its success.
bool part(DATA_DEVICE* device, bool ok) {
    device->error = ok ? 0 : 1;
    return ok;
}

} // namespace

bool write_skin(DATABASE* db, DATA_DEVICE* device) {
    if (!db || !device) return false;
    if (!part(device, global_image_cache.put_to_data_device(*device))) return false;
    for (INT_S32 index : stored_order)
        if (!part(device, put_style_set(device, *db->style_set(index)))) return false;
    for (IMAGE& icon : db->icons)
        if (!part(device, icon.put_to_data_device(*device))) return false;
    for (INT_S32 i = 0; i < GLOBAL_STYLE_COUNT; ++i) {
        // The one-time defaults must have run before a global is written.
        if (i < 3) init_dialog_style_sets();
        if (!part(device, put_style_set(device, *global_style(i)))) return false;
    }
    const DIALOG_EFFECT& e = dialog_effect_defaults;
    if (!part(device, device->write_uint16(e.flags))) return false;
    if (!part(device, device->write_uint32(static_cast<INT_U32>(e.open_delay)))) return false;
    if (!part(device, device->write_uint32(static_cast<INT_U32>(e.display_delay)))) return false;
    if (!part(device, device->write_uint8(e.dragging_alpha))) return false;
    return part(device, device->write_int16(db->progress_bar_animation_x_rate)) &&
           part(device, device->write_int16(db->progress_bar_animation_y_rate)) &&
           part(device, device->write_int16(db->progress_bar_animation_update_rate));
}

bool read_skin(DATABASE* db, DATA_DEVICE* device) {
    if (!db || !device) return false;
    if (!part(device, global_image_cache.get_from_data_device(*device))) return false;
    for (INT_S32 index : stored_order)
        if (!part(device, db->style_set(index)->get_from_data_device(*device))) return false;
    for (IMAGE& icon : db->icons)
        if (!part(device, icon.get_from_data_device(*device))) return false;

    // The defaults every dialog and button takes change together or not at all.
    WM_STYLE_SET globals[GLOBAL_STYLE_COUNT];
    for (WM_STYLE_SET& s : globals)
        if (!part(device, s.get_from_data_device(*device))) return false;
    // The file chooser's drive, parent, file and folder pictures.
    if (package_load_hooks.copy_file_select_icons) package_load_hooks.copy_file_select_icons(db);

    DIALOG_EFFECT e = dialog_effect_defaults;
    INT_U32 open_delay = 0, display_delay = 0;
    INT_S16 rates[3] = {0, 0, 0};
    if (!part(device, device->read_uint16(e.flags))) return false;
    if (!part(device, device->read_uint32(open_delay))) return false;
    if (!part(device, device->read_uint32(display_delay))) return false;
    if (!part(device, device->read_uint8(e.dragging_alpha))) return false;
    for (INT_S16& rate : rates)
        if (!part(device, device->read_int16(rate))) return false;

    for (INT_S32 i = 0; i < GLOBAL_STYLE_COUNT; ++i) {
        if (i < 3) init_dialog_style_sets();
        global_style(i)->copy(globals[i]);
    }
    button_hint_style_ready = 1;
    e.open_delay = static_cast<INT_S32>(open_delay);
    e.display_delay = static_cast<INT_S32>(display_delay);
    dialog_effect_defaults = e;
    db->progress_bar_animation_x_rate = rates[0];
    db->progress_bar_animation_y_rate = rates[1];
    db->progress_bar_animation_update_rate = rates[2];
    return true;
}

bool read_skin_from_named_file(DATABASE* db, INT_U8 appended_flags, INT_S32 appended_offset) {
    if (!db || !(appended_flags & APPENDED_SKIN_FILE) || !db->skin_file_name || appended_offset < 0) return false;
    std::string text = db->skin_file_name;
    FOLDER folder;
    std::string name = text;
    size_t slash = text.rfind('/');
    if (slash != std::string::npos) {
        std::string path = slash == 0 ? "/" : text.substr(0, slash);
        if (!folder.set_native(path.c_str())) return false;
        name = text.substr(slash + 1);
    }
    DATA_FILE* file = data_file_open(&folder, name.c_str(), DATA_FILE_READ, 0, false);
    if (!file) return false;
    // The byte-order byte lies at the offset itself and the block follows it.
    file->seek(static_cast<INT_U32>(appended_offset), false);
    INT_U8 order = 0;
    bool ok = !file->error && file->read_uint8(order);
    if (ok) {
        file->swap_bytes = order != 0;
        ok = read_skin(db, file);
    }
    data_file_close(&file);
    return ok;
}

namespace {

// The folder "-s" reads: the skin folder in the data folder it finds, or,
// with none found, in the one beside the program that would be made.
// A folder's path on a console line: as the file system names it, with
// nothing in it that acts on the terminal.
std::string console_path(const char* path) { return line_safe(internal_to_native(path)); }

std::string skin_source_path(const DATABASE* db) {
    FOLDER_PLAN plan;
    if (folder_plan(SKIN_SOURCE_FOLDER, db->data_folder, &db->data_folder, false, false, &plan) ||
        folder_plan(SKIN_SOURCE_FOLDER, db->data_folder, &db->data_folder, true, true, &plan))
        return plan.folder.path;
    return expand_path(SKIN_SOURCE_FOLDER, nullptr);
}

} // namespace

INT_S32 compile_skin(DATABASE* db, const char* argument) {
    if (!db || !argument) return 1;
    char text[FOLDER_PATH_SIZE];
    int n = argument[0] == '$' ? snprintf(text, sizeof text, "%s", argument)
                               : snprintf(text, sizeof text, "$HERE/%s", argument);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) {
        console_print("ERROR: the -s file name is too long\n");
        return 1;
    }
    const char* slash = strrchr(text, '/');
    const char* name = slash ? slash + 1 : text;
    if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strchr(name, '\\')) {
        console_print("ERROR: the -s option needs a file name\n");
        return 1;
    }
    // The file goes into the folder named, or nowhere: a walk that stops
    // short of it would put the file in another folder.
    FOLDER folder;
    std::string folder_text(text, static_cast<size_t>(name - text));
    if (folder_text.empty() || !folder_set_checked(&folder, folder_text.c_str(), nullptr)) {
        console_print("ERROR: the folder of the skin file does not exist\n");
        return 1;
    }

    FOLDER source;
    const bool source_found = folder_set_checked(&source, SKIN_SOURCE_FOLDER, &db->data_folder);
    load_skin_folder(db, SKIN_SOURCE_FOLDER);
    MEMORY_DATA_DEVICE block;
    bool ok = block.write_uint8(0) && write_skin(db, &block);
    if (ok) ok = write_file_whole(&folder, name, block.bytes.data(), block.bytes.size());
    if (!ok) {
        std::string line = "ERROR: cannot write the skin file " + console_path(folder.get_path(name)) + "\n";
        console_print(line.c_str());
        return 1;
    }
    if (!source_found) {
        // Not an error, but a skin without a single style set is seldom
        // what was meant.
        std::string line = "WARNING: no skin folder at " + console_path(skin_source_path(db).c_str()) +
                           "; wrote an empty skin to " + console_path(folder.get_path(name)) + "\n";
        console_print(line.c_str());
    }
    return 0;
}
