// Desktop and start-menu shortcuts written as desktop entries.
#include "platform/shortcuts.h"

#include "foundation/file_system.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"
#include "platform/command_line.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const ENTRY_SUFFIX = ".desktop";

// Names come from a package: one plain component only, so nothing lands
// outside the desktop or applications folder.
bool plain_name(const char* name) {
    return name && name[0] && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strchr(name, '/') &&
           !strchr(name, '\\');
}

bool has_control_character(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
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

// A value of the string type: backslashes doubled, a leading space kept.
std::string escaped_value(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') out += "\\\\";
        else if (s[i] == ' ' && out.empty()) out += "\\s";
        else out += s[i];
    }
    return out;
}

// One argument of Exec, always quoted: inside the quotes '"', '`', '$' and
// '\\' take a backslash, and '%' is doubled so that it is no field code.
std::string quoted_argument(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

// The arguments text split as a command line; empty for none.
std::vector<std::string> split_arguments(const char* arguments) {
    std::vector<std::string> out;
    if (!arguments || !arguments[0]) return out;
    std::string copy = arguments;
    char none[1] = {0};
    INT_S32 count = 0;
    char** vector = split_command_line(&copy[0], none, &count);
    if (!vector) return out;
    for (INT_S32 i = 1; i < count; ++i) out.push_back(vector[i]);
    free(vector);
    return out;
}

bool is_executable_file(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// A program's own picture beside it: the program's name less its extension,
// then ".png", ".svg" or ".xpm".
bool own_icon(const std::string& native, std::string* icon) {
    size_t slash = native.rfind('/');
    size_t dot = native.rfind('.');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)
                           ? native.substr(0, dot)
                           : native;
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        struct stat st;
        std::string candidate = stem + extension;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            *icon = candidate;
            return true;
        }
    }
    return false;
}

// A local path as a file:// address, every byte outside the unreserved set
// and '/' percent-encoded.
std::string file_address(const std::string& native) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : native) {
        bool unreserved = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '/' ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The entry's file in the folder, written whole; a link at the name is
// replaced, never written through.
bool write_entry(const FOLDER& place, INT_U8 type, const char* target_name, const char* arguments,
                 const char* link_name, const FOLDER* target_folder, bool executable) {
    std::string text;
    if (!shortcut_entry_text(type, joined_target(target_name, target_folder).c_str(), arguments, link_name, &text))
        return false;
    std::string file = std::string(link_name) + ENTRY_SUFFIX;
    // A path that does not fit is never cut to one that does.
    if (strlen(place.path) + 1 + file.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) return false;
    int mode = static_cast<int>((executable ? 0777 : 0666) & ~current_umask());
    return write_file_whole(&place, file.c_str(), text.data(), text.size(), mode);
}

bool desktop_folder(FOLDER* out, bool create) {
    std::string native;
    if (!host_folder_path(HOST_FOLDER_DESKTOP, create, &native)) return false;
    *out = FOLDER(native_to_internal(native.c_str()).c_str());
    return true;
}

// The menu folder inside the applications folder, created when missing.
bool menu_folder_path(const char* menu_name, FOLDER* applications, FOLDER* menu) {
    std::string native;
    if (!host_folder_path(HOST_FOLDER_START_MENU, true, &native)) return false;
    *applications = FOLDER(native_to_internal(native.c_str()).c_str());
    std::string text = std::string("$HERE/") + menu_name;
    for (char& c : text)
        if (c == '\\') c = '/';
    return menu->set(text.c_str(), true, applications);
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

} // namespace

bool shortcut_entry_text(INT_U8 type, const char* target, const char* arguments, const char* link_name,
                         std::string* out) {
    if (!target || !link_name || !out) return false;
    std::string name = internal_to_utf8(link_name);
    std::string path = internal_to_native(target);
    std::vector<std::string> args = split_arguments(arguments ? internal_to_utf8(arguments).c_str() : nullptr);
    if (path.empty() || has_control_character(name) || has_control_character(path)) return false;
    for (const std::string& a : args)
        if (has_control_character(a)) return false;

    std::string text = "[Desktop Entry]\n";
    if (type == SHORTCUT_TYPE_WEB_LINK) {
        std::string address = path[0] == '/' ? file_address(path) : internal_to_utf8(target);
        text += "Type=Link\n";
        text += "Name=" + escaped_value(name) + "\n";
        text += "URL=" + escaped_value(address) + "\n";
        text += "Icon=text-html\n";
        *out = text;
        return true;
    }
    bool program = type != SHORTCUT_TYPE_TEXT_FILE && is_executable_file(path);
    std::string exec;
    std::string icon = type == SHORTCUT_TYPE_TEXT_FILE ? "text-x-generic" : "application-x-executable";
    if (program) {
        exec = quoted_argument(path);
        for (const std::string& a : args) exec += " " + quoted_argument(a);
        own_icon(path, &icon);
    } else {
        exec = "xdg-open " + quoted_argument(path);
    }
    text += "Type=Application\n";
    text += "Name=" + escaped_value(name) + "\n";
    text += "Exec=" + escaped_value(exec) + "\n";
    text += "Icon=" + escaped_value(icon) + "\n";
    *out = text;
    return true;
}

// Menu folders may nest, one plain name per part: the folder stays inside
// the applications folder.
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

bool create_desktop_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const FOLDER* /*working_folder*/, const char* /*extra_text*/,
                             const FOLDER* target_folder) {
    if (!plain_name(link_name)) return false;
    FOLDER desktop("");
    if (!desktop_folder(&desktop, true)) return false;
    return write_entry(desktop, type, target_name, arguments, link_name, target_folder, true);
}

bool create_os_menu_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const char* menu_folder, const FOLDER* /*working_folder*/, const char* /*extra_text*/,
                             const FOLDER* target_folder) {
    if (!plain_name(link_name) || !is_menu_folder_name(menu_folder)) return false;
    FOLDER applications(""), menu("");
    if (!menu_folder_path(menu_folder, &applications, &menu)) return false;
    return write_entry(menu, type, target_name, arguments, link_name, target_folder, false);
}

INT_S32 remove_desktop_shortcut(const char* link_name) {
    if (!plain_name(link_name)) return -1;
    FOLDER desktop("");
    if (!desktop_folder(&desktop, false)) return -1;
    std::string file = std::string(link_name) + ENTRY_SUFFIX;
    return unlink(internal_to_native(desktop.get_path(file.c_str())).c_str()) == 0 ? 0 : -1;
}

INT_S32 remove_os_menu_shortcut(const char* link_name, const char* menu_folder) {
    if (!plain_name(link_name) || !is_menu_folder_name(menu_folder)) return -1;
    FOLDER applications(""), folder("");
    if (!menu_folder_path(menu_folder, &applications, &folder)) return -1;
    std::string file = std::string(link_name) + ENTRY_SUFFIX;
    unlink(internal_to_native(folder.get_path(file.c_str())).c_str());

    // Emptied folders go, up to but never including the applications
    // folder: what lies above it is not ours to remove.
    INT_S32 count = entry_count(folder);
    while (count == 0 && !folder.equals(&applications)) {
        FOLDER parent = folder;
        if (!parent.parent()) break;
        std::string name = folder.get_name();
        parent.remove_folder(name.c_str(), false);
        folder = parent;
        count = entry_count(folder);
    }
    return count;
}
