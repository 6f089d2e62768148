#include "engine/xml_chooser_settings.h"

#include "foundation/config_file.h"

#include <cstring>

const char* const XML_CHOOSER_SETTINGS_NAME = "settings.cfg";

namespace {

bool open_settings(CONFIG_FILE* config) {
    config->init(XML_CHOOSER_SETTINGS_NAME, true);
    return config->folder.set("$USERPREFS", true, nullptr, true);
}

} // namespace

bool xml_chooser_read_settings(FOLDER* start, char* name, size_t name_size) {
    if (name && name_size) name[0] = 0;
    if (start) start->set("$APPDATA", true);
    CONFIG_FILE config;
    if (!open_settings(&config)) return false;
    char value[CONFIG_VALUE_SIZE];
    if (start && config.get("last_path", value)) {
        // The file is the user's to edit: an unknown variable or a folder
        // that has gone leaves the default.
        FOLDER stored;
        if (folder_set_checked(&stored, value, nullptr) && FOLDER::is_directory(stored.path)) *start = stored;
    }
    if (!name || !name_size || !config.get("last_filename", value)) return false;
    size_t n = strlen(value);
    // Only a plain name preselects a file; a path would reach elsewhere.
    if (!n || n >= name_size || strpbrk(value, "/\\") || !strcmp(value, ".") || !strcmp(value, "..")) return false;
    memcpy(name, value, n + 1);
    return true;
}

bool xml_chooser_write_settings(const FOLDER& folder, const char* name) {
    CONFIG_FILE config;
    if (!open_settings(&config)) return false;
    char portable[FOLDER_PATH_SIZE];
    folder.get_portable_path(portable);
    bool ok = config.set("last_path", portable);
    if (!config.set("last_filename", name ? name : "")) ok = false;
    return ok;
}
