#include "engine/package_loading.h"

#include "engine/database.h"
#include "engine/platform_filter.h"
#include "foundation/data_file.h"
#include "foundation/debug_stream.h"
#include "foundation/memory_device.h"
#include "foundation/package.h"
#include "foundation/package_data_file.h"
#include "foundation/file_system.h"
#include "foundation/text_utils.h"
#include "graphics/font.h"

#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

PACKAGE_LOAD_HOOKS package_load_hooks = {nullptr, nullptr};
INSTALLER_WINDOW_HOOKS installer_window_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr};
INT_U8 about_requested = 0;

namespace {

// The package for reading only: nothing is ever written back into it, and a
// missing file is never created.
bool open_package(DATABASE* db, const char* name) {
    delete db->package;
    db->package = nullptr;
    PACKAGE* package = new PACKAGE(&db->data_folder, name, false, 1024, true, true);
    if (!package->file) {
        delete package;
        return false;
    }
    db->package = package;
    return true;
}

bool append_bytes(void* context, const INT_U8* bytes, INT_U32 length) {
    std::vector<unsigned char>* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), bytes, bytes + length);
    return true;
}

// "database.bin" read straight from the package into memory: no copy of it
// is made in "$TEMP" for a killed run to leave behind. The entry begins
// with its byte-order byte.
bool read_database_entry(PACKAGE* package, MEMORY_DATA_DEVICE* device) {
    // Room for the whole entry at once, and no second copy: the entry's
    // bytes stay where they arrived.
    std::vector<unsigned char>& bytes = device->bytes;
    bytes.clear();
    PACKAGE_ENTRY entry;
    // A size the package cannot hold is damage that the extraction reports.
    if (package->find_entry("database.bin", &entry) && static_cast<INT_S64>(entry.size) <= package->file->length())
        bytes.reserve(entry.size);
    if (!package->extract_to("database.bin", append_bytes, &bytes, nullptr, 0)) {
        bytes.clear();
        return false;
    }
    if (bytes.empty()) return true;
    device->swap_bytes = bytes[0];
    bytes.erase(bytes.begin());
    device->position = 0;
    return true;
}

} // namespace

void load_package_fonts(PACKAGE* package) {
    if (!package) return;
    FOLDER temp("");
    bool temp_ready = false;
    for (INT_S32 slot = 0; slot < BUILTIN_FONT_COUNT; ++slot) {
        const char* name = builtin_font_file_name(static_cast<INT_U8>(slot));
        // A font the package does not carry is not loaded, and "$TEMP" is
        // made only for one that it does.
        PACKAGE_ENTRY entry;
        if (!package->find_entry(name, &entry)) continue;
        if (!temp_ready && !temp.set("$TEMP")) return;
        temp_ready = true;
        if (!package->extract(&temp, name, name, nullptr, 0)) continue;
        font_load(name, builtin_font_display_name(static_cast<INT_U8>(slot)), static_cast<INT_S8>(slot), &temp);
        temp.delete_file(name);
    }
}

bool load_installation_package(DATABASE* database, const char* package_name) {
    if (!database || !package_name) return false;
    DATABASE* db = database;
    debug_stream_printf(&debug_installer, "Loading DB...");
    db->load_refusal.clear();
    const std::string path = internal_to_native(db->data_folder.get_path(package_name));

    errno = 0;
    DATA_FILE* probe = data_file_open(&db->data_folder, package_name, DATA_FILE_READ, DATA_FILE_ORDER_BYTE, false);
    if (!probe) {
        db->load_refusal = format_text("%s could not be opened: %s", path.c_str(),
                                       errno == EINVAL ? "not a regular file"
                                       : errno      ? strerror(errno)
                                                    : "no such file");
        return false;
    }
    data_file_close(&probe);
    if (!open_package(db, package_name)) {
        db->load_refusal = path + " is not an installation package";
        return false;
    }

    bool opened = false;
    bool read = false;
    MEMORY_DATA_DEVICE file;
    std::string refusal;
    PACKAGE_ENTRY entry;
    if (read_database_entry(db->package, &file)) {
        opened = true;
        read = db->get_from_data_device(file);
        // A half-read database is never used.
        if (!read) {
            refusal = "\"database.bin\" is refused: " + db->load_refusal;
            reset_database(db);
        } else if (package_load_hooks.load_fonts) {
            package_load_hooks.load_fonts(db->package);
        }
    } else {
        refusal = db->package->find_entry("database.bin", &entry)
                      ? "the package's \"database.bin\" entry could not be read"
                      : path + " holds no \"database.bin\"";
    }

    // From now on the package works with the database's buffer size; the
    // directory read on opening stays.
    data_file_default_buffer_size = db->file_cache_sz;
    if (!db->package->file->resize_buffer(-1) && !open_package(db, package_name)) {
        db->load_refusal = path + " could not be opened again";
        return false;
    }
    if (!opened || !read) {
        db->load_refusal = refusal;
        return false;
    }
    // Nothing can be shown or installed without a language and an installation.
    if (db->installation_count < 1 || db->language_count < 1) {
        db->load_refusal = db->installation_count < 1 ? "the database holds no installation"
                                                       : "the database holds no language";
        return false;
    }

    db->total_files = 0;
    for (INT_S32 i = 0; i < db->installation_count; ++i) db->total_files += db->installations[i].file_count;

    for (INT_S32 i = 0; i < db->installation_count; ++i) {
        INSTALLATION& in = db->installations[i];
        in.has_desktop_shortcut = 0;
        in.has_menu_shortcut = 0;
        for (INT_S32 j = 0; j < in.shortcut_count; ++j) {
            INSTALL_SHORTCUT& s = in.shortcuts[j];
            if (!platform_matches(db, &s.platform)) continue;
            if (s.menu_folder[0])
                in.has_menu_shortcut = 1;
            else
                in.has_desktop_shortcut = 1;
        }
    }

    snprintf(db->install_path, sizeof db->install_path, "%s", db->installations[0].default_path.c_str());
    // The package's proposal, not a folder the user chose.
    db->install_path_chosen = 0;
    if (package_load_hooks.copy_file_select_icons) package_load_hooks.copy_file_select_icons(db);
    return true;
}

bool app_frame() {
    INSTALLER_WINDOW_HOOKS& h = installer_window_hooks;
    // Without a window manager there is no frame to run.
    if (!h.update_frame) return false;
    bool running = h.update_frame();
    if (installer_database.show_frame_rate && h.draw_frame_rate) h.draw_frame_rate();
    if (about_requested) {
        about_requested = 0;
        if (h.open_about_box) h.open_about_box(&installer_database);
    }
    if (h.present) h.present();
    return running;
}

void app_shutdown() {
    INSTALLER_WINDOW_HOOKS& h = installer_window_hooks;
    FOLDER data_folder(installer_database.data_folder);
    bool temp_package = installer_database.temp_package != 0;
    if (h.close_graphics) h.close_graphics();
    if (h.show_closing_picture) h.show_closing_picture();
    reset_database(&installer_database);
    delete installer_database.package;
    installer_database.package = nullptr;
    if (temp_package) data_folder.delete_file("installer.pkg");
    if (h.close_graphics) h.close_graphics();
}

INT_S32 installer_reserved_hook() { return 0; }
