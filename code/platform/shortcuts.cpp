// Desktop and start-menu shortcuts written as shell links.
#include "platform/shortcuts.h"

#include "foundation/file_system.h"
#include "platform/shell_link.h"

#include <cstring>
#include <memory>
#include <strings.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names come from a package: one plain component only, so nothing lands
// outside the desktop or start-menu folder.
bool plain_name(const char* name) {
    return name && name[0] && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strchr(name, '/') &&
           !strchr(name, '\\');
}

// The target's folder path, a '/' unless it already ends in one, the file.
std::string joined_target(const char* target_name, const FOLDER* target_folder) {
    std::string s;
    if (target_folder) {
        s = target_folder->path;
        if (s.empty() || s.back() != '/') s += '/';
    }
    if (target_name) s += target_name;
    return s;
}

std::string with_backslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

bool desktop_folder(FOLDER* out, bool create) {
    std::string native;
    if (!host_folder_path(HOST_FOLDER_DESKTOP, create, &native)) return false;
    *out = FOLDER(native_to_internal(native.c_str()).c_str());
    return true;
}

// The start-menu folder itself (the parent of its programs folder, which is
// made along the way as the system always has it).
bool start_menu_folder(FOLDER* out) {
    std::string programs;
    if (!host_folder_path(HOST_FOLDER_START_MENU, true, &programs)) return false;
    FOLDER f(native_to_internal(programs.c_str()).c_str());
    if (!f.parent()) return false;
    *out = f;
    return true;
}

// The menu folder inside the start menu's "Programs" folder, created when
// missing. Whatever else the start menu holds ("Accessories" beside
// "Programs") is never chosen in its place.
bool menu_folder_path(const char* menu_name, FOLDER* start, FOLDER* menu) {
    if (!start_menu_folder(start)) return false;
    FOLDER programs = *start;
    if (!programs.enter("Programs", true)) return false;
    std::string text = std::string("$HERE/") + menu_name;
    for (char& c : text)
        if (c == '\\') c = '/';
    return menu->set(text.c_str(), true, &programs);
}

// Files and sub-folders, hidden ones included.
INT_S32 entry_count(const FOLDER& folder) {
    FOLDER_ENTRY* entries = nullptr;
    INT_S32 count = 0;
    folder.list(false, true, false, &entries, &count, nullptr, MATCH_ENDS_WITH, 8, 8);
    folder.list(true, true, true, &entries, &count, nullptr, MATCH_ENDS_WITH, 8, 8);
    free_folder_entries(&entries);
    return count;
}

bool copy_text(char* out, const std::string& text) {
    if (text.size() >= static_cast<size_t>(SHELL_LINK_TEXT_SIZE)) return false;
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// What the shell records about an existing target: attributes, times, size.
void describe_target(SHELL_LINK* link, const std::string& target) {
    struct stat st;
    if (stat(internal_to_native(target.c_str()).c_str(), &st) != 0) return;
    link->file_attributes = S_ISDIR(st.st_mode) ? SHELL_LINK_ATTRIBUTE_DIRECTORY : SHELL_LINK_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) link->file_attributes |= SHELL_LINK_ATTRIBUTE_READONLY;
    link->creation_time = shell_link_filetime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    link->access_time = shell_link_filetime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    link->write_time = shell_link_filetime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    link->file_size = S_ISDIR(st.st_mode) ? 0 : static_cast<INT_U32>(st.st_size);
}

bool create_shortcut_in(const FOLDER& place, INT_U8 type, const char* target_name, const char* arguments,
                        const char* link_name, const FOLDER* target_folder) {
    std::string target = joined_target(target_name, target_folder);
    std::unique_ptr<SHELL_LINK> link(new SHELL_LINK);
    shell_link_clear(link.get());
    if (!copy_text(link->target_path, with_backslashes(target))) return false;
    if (arguments && arguments[0]) {
        if (!copy_text(link->arguments, arguments)) return false;
        link->has_arguments = 1;
    }
    describe_target(link.get(), target);

    std::string file = std::string(link_name) + ".lnk";
    // A path that does not fit is never cut to one that does.
    if (strlen(place.path) + 1 + file.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) return false;
    std::string native = internal_to_native(place.get_path(file.c_str()));
    if (!shell_link_save(link.get(), native.c_str())) return false;
    // The link stands; the icon is a second save that may fail alone.

    char location[FOLDER_PATH_SIZE];
    INT_S32 index = 0;
    if (!shortcut_icon_for(type, link->target_path, location, &index)) return true;
    if (!copy_text(link->icon_location, location)) return true;
    link->has_icon_location = 1;
    link->icon_index = index;
    shell_link_save(link.get(), native.c_str());
    return true;
}

} // namespace

// Menu folders may nest, one plain name per part: the folder stays inside
// the start menu.
bool is_menu_folder_name(const char* name) {
    if (!name || !name[0]) return false;
    for (const char* p = name;;) {
        const char* e = p;
        while (*e && *e != '/' && *e != '\\') ++e;
        std::string part(p, static_cast<size_t>(e - p));
        if (!plain_name(part.c_str())) return false;
        if (!*e) return true;
        p = e + 1;
    }
}

bool shortcut_icon_for(INT_U8 type, const char* target_path, char* location, INT_S32* index) {
    if (!target_path || !location || !index) return false;
    size_t n = strlen(target_path);
    if (n >= 4 && strcasecmp(target_path + n - 4, ".exe") == 0) {
        if (n >= static_cast<size_t>(FOLDER_PATH_SIZE)) return false;
        memcpy(location, target_path, n + 1);
        *index = 0;
        return true;
    }
    // The system root is the parent of its program-files folder.
    std::string program_files;
    if (!host_folder_path(HOST_FOLDER_PROGRAM_FILES, false, &program_files)) return false;
    size_t slash = program_files.rfind('/');
    std::string root = slash == std::string::npos ? std::string() : program_files.substr(0, slash);
    std::string text = with_backslashes(native_to_internal(root.c_str()));
    if (text.empty() || text.back() != '\\') text += '\\';
    text += "shell32.dll";
    if (text.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) return false;
    memcpy(location, text.c_str(), text.size() + 1);
    *index = type == SHORTCUT_TYPE_WEB_LINK ? 13 : type == SHORTCUT_TYPE_TEXT_FILE ? 1 : 2;
    return true;
}

bool create_desktop_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const FOLDER* /*working_folder*/, const char* /*extra_text*/,
                             const FOLDER* target_folder) {
    if (!plain_name(link_name)) return false;
    FOLDER desktop("");
    if (!desktop_folder(&desktop, true)) return false;
    return create_shortcut_in(desktop, type, target_name, arguments, link_name, target_folder);
}

bool create_os_menu_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const char* menu_folder, const FOLDER* /*working_folder*/, const char* /*extra_text*/,
                             const FOLDER* target_folder) {
    if (!plain_name(link_name) || !is_menu_folder_name(menu_folder)) return false;
    FOLDER start(""), menu("");
    if (!menu_folder_path(menu_folder, &start, &menu)) return false;
    return create_shortcut_in(menu, type, target_name, arguments, link_name, target_folder);
}

INT_S32 remove_desktop_shortcut(const char* link_name) {
    if (!plain_name(link_name)) return -1;
    FOLDER desktop("");
    if (!desktop_folder(&desktop, false)) return -1;
    std::string file = std::string(link_name) + ".lnk";
    return unlink(internal_to_native(desktop.get_path(file.c_str())).c_str()) == 0 ? 0 : -1;
}

INT_S32 remove_os_menu_shortcut(const char* link_name, const char* menu_folder) {
    if (!plain_name(link_name) || !is_menu_folder_name(menu_folder)) return -1;
    FOLDER start(""), folder("");
    if (!menu_folder_path(menu_folder, &start, &folder)) return -1;
    std::string file = std::string(link_name) + ".lnk";
    unlink(internal_to_native(folder.get_path(file.c_str())).c_str());

    // Emptied folders go, up to but never including the start-menu folder:
    // the user's own folders above it are not ours to remove.
    INT_S32 count = entry_count(folder);
    while (count == 0 && !folder.equals(&start)) {
        FOLDER parent = folder;
        if (!parent.parent()) break;
        std::string name = folder.get_name();
        parent.remove_folder(name.c_str(), false);
        folder = parent;
        count = entry_count(folder);
    }
    return count;
}
