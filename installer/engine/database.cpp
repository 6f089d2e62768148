/*
 * Builds, resets and destroys the installation database and its records. DATABASE_TEXT keeps a
 * heap copy of a record text with its length, and INSTALLATION and INSTALL_LANGUAGE release their
 * own new[] arrays. The DATABASE constructor nulls every owned pointer, prepares the icons, the
 * XML name and the data folder, then calls reset_database. reset_database puts each field back to
 * its starting value, releases installations, languages and installer clients, fills sys_info, and
 * loads the installer logo while that logo is still empty. The destructor resets again, deletes
 * the package and only then frees sys_info.
 */
#include "engine/database.h"

#include "graphics/about_text.h"

#include "foundation/owned_text.h"
#include "foundation/package.h"

#include <cstring>
#include <ctime>
#include <new>

// Indexed by DATABASE_ICON, so the order must follow that enum: entry 0 is ICON_FORW's "forw_icon"
// and entry 23 is ICON_FOLDER's "folder".
const char* const database_icon_names[DATABASE_ICON_COUNT] = {
    "forw_icon",    "prev_icon",    "yes_icon",     "no_icon",         "quit_icon",  "about_icon",
    "finish_icon",  "agree_icon",   "disagree_icon", "install_icon",   "new_folder_icon", "disk",
    "disk-cdrom",   "disk-floppy",  "disk-network", "disk-linux",      "disk-unix",  "disk-mac",
    "disk-os2",     "disk-dos",     "disk-windows", "parent_folder",   "file",       "folder",
};

// A null value becomes size 0, which the two-argument set turns into the empty text.
bool DATABASE_TEXT::set(const char* value) { return set(value, value ? strlen(value) : 0); }

bool DATABASE_TEXT::set(const char* value, size_t size) {
    // The copy is made before the old text is freed, so a value that points into the current text
    // is still readable while it is copied.
    char* copy = value && size ? text_copy_n(value, size) : nullptr;
    text_free(text);
    text = copy;
    length = copy ? static_cast<INT_U32>(size) : 0;
    // Returns false only when a non-empty value got no copy; the text is then empty with length 0.
    // A size of 0 always succeeds.
    return copy || !size;
}

INSTALL_FILE::INSTALL_FILE()
    : src_name(), src_path_from_xml(), dest_path_from_inst_loc(), platform(), dest_name(),
      system_dest_path_from_inst_loc(), stamp(0), switch_user(0), overwrite(0), packed_name() {}

INSTALL_SHORTCUT::INSTALL_SHORTCUT()
    : type(0), target_name(), link_name(), menu_folder(), platform(), arguments(), path(), system_path(),
      extra_text(), target_folder(), system_target_folder() {}

INSTALLATION::INSTALLATION()
    : name(), default_path(), allow_system_paths(0), files(nullptr), file_count(0), shortcuts(nullptr),
      shortcut_count(0), uninstaller_name(), uninstaller_filename(), uninstaller_path(), uninstaller_syspath(),
      has_desktop_shortcut(0), has_menu_shortcut(0) {}

INSTALLATION::~INSTALLATION() {
    delete[] files;
    delete[] shortcuts;
}

INSTALL_LANGUAGE::INSTALL_LANGUAGE() : text(), installation_names(nullptr), licence(), readme(), release_notes() {}

INSTALL_LANGUAGE::~INSTALL_LANGUAGE() { delete[] installation_names; }

INSTALLER_CLIENT::INSTALLER_CLIENT() : compress_data(0) { path.set("$APPDATA"); }

namespace {

// Copies at most size - 1 characters and always ends the field with a 0, so size must be at least
// 1; "$ROOT0" into the 2048-byte install_path keeps all 6 characters.
void set_text(char* field, const char* text, size_t size) {
    strncpy(field, text, size - 1);
    field[size - 1] = 0;
}

void set_box(DATABASE_BOX& box, INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height) {
    box.x = x;
    box.y = y;
    box.width = width;
    box.height = height;
    // Every box set here can be dragged; callers that want otherwise change can_drag afterwards.
    box.can_drag = 1;
}

} // namespace

IMAGE installer_logo;
// Null leaves installer_logo empty, because reset_database calls the loader only when it is set.
bool (*installer_logo_loader)(IMAGE& image) = load_wide_logo;

WM_STYLE_SET* DATABASE::style_set(INT_S32 index) {
    WM_STYLE_SET* sets[DATABASE_STYLE_SET_COUNT] = {
        &title_style,          &dialog_text_style,   &options_style,         &list_row_style,
        &text_win_title_style, &text_win_text_style, &scrollbar_style,       &check_box_style,
        &progress_bar_style,   &progress_bar_script_style, &menu_dropdown_style, &menu_button_style,
        &menu_item_style,      &menu_alt_item_style,
    };
    // Out-of-range indexes give null. Index 8 gives progress_bar_style, and reset_database asks
    // only for 0 to 13.
    return index >= 0 && index < DATABASE_STYLE_SET_COUNT ? sets[index] : nullptr;
}

DATABASE::DATABASE()
    : database_number(0), show_frame_rate(0), show_filenames(0), show_filepaths(0), file_cache_sz(0),
      default_language_name(), window(), dialog(), exit(), error(), file_select(), about(), background(), log(),
      patch(), progress_bar_animation_x_rate(0), progress_bar_animation_y_rate(0),
      progress_bar_animation_update_rate(0), application(), build_stamp(0), check_desktop_size(),
      installations(nullptr), installation_count(0), languages(nullptr), language_count(0), skin_file_name(nullptr),
      package(nullptr), settings(), sys_info(), skip_to_initialising(0), install_path(), install_path_chosen(0), total_files(0),
      use_system_paths(0), desktop_shortcut(0), menu_shortcut(0), desktop_size_warned(0),
      installer_clients(nullptr), installer_client_count(0), temp_package(0), desktop_check_message(), skin(),
      platform_code(0) {
    for (IMAGE& icon : icons) icon.init(-1, -1);
    background_image.init(-1, -1);
    xml_name.set("installer.xml");
    data_folder.set("$APPDATA");
    // The member initialisers have already set every owned pointer to null, so this first reset
    // has nothing to release.
    reset_database(this);
}

DATABASE::~DATABASE() {
    // reset_database calls get_sys_info again, so free_sys_info must come after it.
    reset_database(this);
    delete package;
    package = nullptr;
    free_sys_info(&sys_info);
}

void reset_database(DATABASE* db) {
    db->database_number = 0;
    db->show_frame_rate = 0;
    db->show_filenames = 1;
    db->show_filepaths = 1;
    // The data-file cache starts at 1 MiB (1048576 bytes) until a database sets its own.
    db->file_cache_sz = 1048576;
    db->default_language_name[0] = 0;

    db->window.width = 300;
    db->window.height = 200;
    db->window.fullscreen = 0;
    db->window.show_bg_title = 0;
    db->dialog.width = 200;
    db->dialog.height = 150;
    db->dialog.button_gap = 10;
    db->dialog.can_drag = 1;
    set_box(db->exit, -1, -1, 200, 150);
    set_box(db->error, -1, -1, 400, 300);
    // -1 in each of the four gives the file selector its default place and size.
    db->file_select.x = db->file_select.y = db->file_select.width = db->file_select.height = -1;
    db->file_select.new_folder_too = 0;
    db->file_select.can_drag = 1;
    set_box(db->about, -1, -1, -1, -1);
    db->background.path[0] = 0;
    db->background.filename[0] = 0;
    db->background.speed = 600;
    db->background.width = -1;
    db->background.height = -1;
    db->background.start_offset_ms = 0;
    db->log.dest_path_from_inst_loc[0] = 0;
    db->log.system_dest_path_from_inst_loc[0] = 0;
    db->patch.dest_path_from_inst_loc[0] = 0;
    db->patch.system_dest_path_from_inst_loc[0] = 0;
    db->patch.do_check = 0;

    // The defaults must come first: the list-row colours and flags set further down would
    // otherwise be overwritten.
    for (INT_S32 i = 0; i < DATABASE_STYLE_SET_COUNT; ++i) db->style_set(i)->set_defaults();

    db->application.version[0] = 0;
    db->application.build_number = 0;
    db->application.app_string[0] = 0;
    // The build stamp defaults to the time of the reset, in seconds since 1970; databases older
    // than version 8 keep this value.
    db->build_stamp = static_cast<INT_S32>(time(nullptr));
    db->check_desktop_size.width = -1;
    db->check_desktop_size.height = -1;

    // The records release what they own (file and shortcut arrays with their
    // platform strings, the display names).
    delete[] db->installations;
    db->installations = nullptr;
    db->installation_count = 0;
    delete[] db->languages;
    db->languages = nullptr;
    db->language_count = 0;

    db->settings.installation = 0;
    db->settings.language = 0;
    db->settings.page = PAGE_FIRST;
    db->skip_to_initialising = 0;
    set_text(db->install_path, "$ROOT0", sizeof db->install_path);
    db->install_path_chosen = 0;
    db->total_files = 0;
    db->use_system_paths = 1;
    db->desktop_shortcut = 1;
    db->menu_shortcut = 1;
    db->desktop_size_warned = 0;
    db->desktop_check_message[0] = 0;
    db->skin.path[0] = 0;

    // Each client is deleted before the array that holds the pointers; installer_client_count
    // bounds the loop, so slots past it are not touched.
    if (db->installer_clients) {
        for (INT_S32 i = 0; i < db->installer_client_count; ++i) delete db->installer_clients[i];
        delete[] db->installer_clients;
    }
    db->installer_clients = nullptr;
    db->installer_client_count = 0;

    get_sys_info(&db->sys_info);

    db->list_row_style.fg_colour = COLOUR_INVISIBLE;
    db->list_row_style.bg_colour = COLOUR_INVISIBLE;
    db->list_row_style.drawing_flags = 0;
    db->list_row_style.shading_flags = 0;

    // Runs only while the logo has width 0, so later resets keep the first logo. A missing loader,
    // a failed load or a zero-width result leaves it empty, and the next reset tries again.
    if (installer_logo.width == 0 && installer_logo_loader && installer_logo_loader(installer_logo) &&
        installer_logo.width > 0) {
        installer_logo.keep_aspect = 1;
        // Scales to a height of 60 pixels, with keep_aspect set just before.
        installer_logo.scale(-1, 60, true);
    }
}

// Built after the logo in this file, so destroyed before it.
DATABASE installer_database;
