// Desktop and start-menu shortcuts written as desktop entries.
#include "platform/shortcuts.h"

#include "foundation/file_system.h"
#include "foundation/stored_name.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"
#include "platform/command_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const ENTRY_SUFFIX = ".desktop";

const size_t ENTRY_NAME_MAX = STORED_NAME_MAX_BYTES - 8;  // room for ".desktop"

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

// A value of the string type: backslashes doubled, a leading space kept,
// a tab, a newline and a carriage return in the format's own escapes.
std::string escaped_value(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') out += "\\\\";
        else if (s[i] == ' ' && out.empty()) out += "\\s";
        else if (s[i] == '\t') out += "\\t";
        else if (s[i] == '\n') out += "\\n";
        else if (s[i] == '\r') out += "\\r";
        else out += s[i];
    }
    return out;
}

// A control character the format has no escape for.
bool entry_cannot_hold(const std::string& native) {
    for (unsigned char c : native)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return true;
    return false;
}

// An argument holding any control character is refused, as it always was.
bool arguments_have_control_character(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (native_has_control_character(a)) return true;
    return false;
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

// A web address starts with its scheme: a letter, then letters, digits,
// '+', '-' or '.', then ':'. One letter is a drive, not a scheme.
bool is_web_address(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
                               text[i] == '.'))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':' && isalpha(static_cast<unsigned char>(text[0]));
}

// A relative target would be looked for wherever the desktop happens to
// start the entry: only an absolute path, or a web address for a link
// entry, names what was installed.
bool target_is_absolute(INT_U8 type, const std::string& native) {
    return (!native.empty() && native[0] == '/') || (type == SHORTCUT_TYPE_WEB_LINK && is_web_address(native));
}

// The menu folder's parts as the file system will see them: none for an
// empty text (the applications folder itself), else each one plain name.
// False, with *problem set, when a part is not.
bool menu_parts(const char* menu_folder, std::vector<std::string>* parts, STORED_NAME_PROBLEM* problem) {
    parts->clear();
    std::string native = stored_text_decoded(menu_folder);
    for (size_t p = 0; !native.empty();) {
        size_t e = native.find('/', p);
        std::string part = native.substr(p, e == std::string::npos ? std::string::npos : e - p);
        *problem = native_name_problem(part);
        if (*problem != STORED_NAME_OK) {
            parts->clear();
            return false;
        }
        parts->push_back(part);
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return true;
}

// The entry's file name as the file system will see it.
std::string entry_file_name(const char* link_name) { return stored_text_decoded(link_name) + ENTRY_SUFFIX; }

// A path that does not fit is never cut to one that does.
bool entry_path_fits(const std::string& folder_path, const char* link_name) {
    return folder_path.size() + 1 + entry_file_name(link_name).size() < static_cast<size_t>(FOLDER_PATH_SIZE);
}

// The menu folder's path below the applications folder's path.
std::string menu_path(const std::string& applications, const std::vector<std::string>& parts) {
    std::string path = applications;
    for (const std::string& part : parts) path += (path == "/" ? "" : "/") + part;
    return path;
}

// The path a folder will have once made: the real path of the part of it
// that exists, then the rest as written.
std::string path_once_made(const std::string& native) {
    std::string head = native, tail, real;
    while (!resolved_native_path(head.empty() ? "/" : head.c_str(), &real)) {
        size_t slash = head.rfind('/');
        if (slash == std::string::npos) return native;
        tail.insert(0, head, slash, std::string::npos);
        head.erase(slash);
    }
    return (real == "/" ? std::string() : real) + tail;
}

// The folder the entry will be written in, judged before anything is made:
// the desktop folder, or the menu folder below the applications folder's
// real path. False when the folder cannot be found.
bool entry_folder_path(const std::vector<std::string>* menu_parts, std::string* out) {
    std::string native;
    if (!menu_parts) return host_folder_path(HOST_FOLDER_DESKTOP, false, out);
    if (!host_folder_path(HOST_FOLDER_START_MENU, false, &native)) return false;
    *out = menu_path(path_once_made(native), *menu_parts);
    return true;
}

// The entry written whole into the open folder dirfd (at folder_path); a
// link at the name is replaced, never written through.
bool write_entry(int dirfd, const std::string& folder_path, INT_U8 type, const char* target_name,
                 const char* arguments, const char* link_name, const FOLDER* target_folder, bool executable) {
    std::string text;
    if (!shortcut_entry_text(type, joined_target(target_name, target_folder).c_str(), arguments, link_name, &text))
        return false;
    if (!entry_path_fits(folder_path, link_name)) return false;
    std::string file = entry_file_name(link_name);
    int mode = static_cast<int>((executable ? 0777 : 0666) & ~current_umask());
    WHOLE_FILE out;
    bool ok = whole_file_begin(&out, dirfd, file.c_str()) && whole_file_write(&out, text.data(), text.size()) &&
              whole_file_commit(&out, mode);
    whole_file_abort(&out);
    return ok;
}

// A menu folder held open below the applications folder.
struct MENU_FOLDER {
    std::string applications;  // the applications folder's real path
    std::string path;          // the menu folder's path below it
    int fd = -1;
    MENU_FOLDER() = default;
    ~MENU_FOLDER() { close_descriptor(fd); }
    MENU_FOLDER(const MENU_FOLDER&) = delete;
    MENU_FOLDER& operator=(const MENU_FOLDER&) = delete;
};

// Opens the menu folder below the applications folder's real path, making
// what is missing, and never through a link: a link planted in the menu
// cannot lead the entry to another folder (autostart, say).
bool open_menu_folder(const std::vector<std::string>& parts, MENU_FOLDER* menu) {
    std::string native;
    if (!host_folder_path(HOST_FOLDER_START_MENU, true, &native) ||
        !resolved_native_path(native.c_str(), &menu->applications))
        return false;
    int top = folder_descriptor_open(menu->applications.c_str(), false);
    if (top < 0) return false;
    std::string relative;
    for (const std::string& part : parts) relative += (relative.empty() ? "" : "/") + part;
    menu->fd = folder_descriptor_open_beneath(top, relative.c_str(), true);
    close_descriptor(top);
    menu->path = menu_path(menu->applications, parts);
    return menu->fd >= 0;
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
    if (!target_is_absolute(type, path) || native_has_control_character(name) || entry_cannot_hold(path) ||
        arguments_have_control_character(args))
        return false;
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

std::string shortcut_refusal(INT_U8 type, const char* target_name, const char* link_name, const char* menu_folder,
                             const FOLDER* target_folder, const char* arguments) {
    STORED_NAME_PROBLEM problem = stored_name_problem(link_name, ENTRY_NAME_MAX);
    if (problem != STORED_NAME_OK) return std::string("its link name ") + stored_name_problem_text(problem);
    std::vector<std::string> parts;
    if (menu_folder && !menu_parts(menu_folder, &parts, &problem))
        return std::string("a part of its menu folder ") + stored_name_problem_text(problem);
    std::string folder;
    if (entry_folder_path(menu_folder ? &parts : nullptr, &folder) && !entry_path_fits(folder, link_name))
        return "its entry's path would be longer than a path may be";
    const std::string target = stored_text_decoded(joined_target(target_name, target_folder).c_str());
    if (!target_is_absolute(type, target))
        return type == SHORTCUT_TYPE_WEB_LINK ? "its target is neither an absolute path nor a web address"
                                               : "its target is not an absolute path";
    if (entry_cannot_hold(target))
        return "its target's name holds a character a desktop entry cannot hold";
    if (arguments_have_control_character(split_arguments(arguments ? internal_to_utf8(arguments).c_str() : nullptr)))
        return "its arguments hold a character a desktop entry cannot hold";
    return "";
}

bool is_menu_folder_name(const char* name) {
    std::vector<std::string> parts;
    STORED_NAME_PROBLEM problem;
    return menu_parts(name, &parts, &problem);
}

bool create_desktop_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const FOLDER* /*working_folder*/, const char* /*extra_text*/,
                             const FOLDER* target_folder) {
    if (!shortcut_refusal(type, target_name, link_name, nullptr, target_folder, arguments).empty()) return false;
    std::string desktop;
    if (!host_folder_path(HOST_FOLDER_DESKTOP, true, &desktop)) return false;
    int dirfd = open(desktop.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return false;
    bool ok = write_entry(dirfd, desktop, type, target_name, arguments, link_name, target_folder, true);
    close_descriptor(dirfd);
    return ok;
}

bool create_os_menu_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const char* menu_folder, const FOLDER* /*working_folder*/, const char* /*extra_text*/,
                             const FOLDER* target_folder) {
    if (!menu_folder) menu_folder = "";
    if (!shortcut_refusal(type, target_name, link_name, menu_folder, target_folder, arguments).empty()) return false;
    std::vector<std::string> parts;
    STORED_NAME_PROBLEM problem;
    MENU_FOLDER menu;
    if (!menu_parts(menu_folder, &parts, &problem) || !open_menu_folder(parts, &menu)) return false;
    return write_entry(menu.fd, menu.path, type, target_name, arguments, link_name, target_folder, false);
}

INT_S32 remove_desktop_shortcut(const char* link_name) {
    if (stored_name_problem(link_name, ENTRY_NAME_MAX) != STORED_NAME_OK) return -1;
    std::string desktop;
    if (!host_folder_path(HOST_FOLDER_DESKTOP, false, &desktop)) return -1;
    return unlink((desktop + "/" + entry_file_name(link_name)).c_str()) == 0 ? 0 : -1;
}

INT_S32 remove_os_menu_shortcut(const char* link_name, const char* menu_folder) {
    std::vector<std::string> parts;
    STORED_NAME_PROBLEM problem;
    MENU_FOLDER menu;
    if (stored_name_problem(link_name, ENTRY_NAME_MAX) != STORED_NAME_OK ||
        !menu_parts(menu_folder ? menu_folder : "", &parts, &problem) || !open_menu_folder(parts, &menu))
        return -1;
    unlinkat(menu.fd, entry_file_name(link_name).c_str(), 0);

    // Emptied folders go, up to but never including the applications
    // folder: what lies above it is not ours to remove.
    FOLDER applications(native_to_internal(menu.applications.c_str()).c_str());
    FOLDER folder(native_to_internal(menu.path.c_str()).c_str());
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
