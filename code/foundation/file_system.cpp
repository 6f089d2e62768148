// POSIX file system under FOLDER. Paths are held as internal 8-bit text and
// turned into UTF-8 only for the system calls.
#include "foundation/file_system.h"
#include "foundation/stored_name.h"

#include "host/host_paths.h"

#include "foundation/text_utils.h"
#include "foundation/whole_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- paths ------------------------------------------------------------------

// path + "/" + name, the '/' not doubled; "" when the result would not fit.
std::string join_internal(const char* path, const char* name) {
    std::string s = path;
    if (name) {
        if (s.empty() || s.back() != '/') s += '/';
        s += name;
    }
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) return std::string();
    return s;
}

std::string native_join(const FOLDER* f, const char* name) {
    std::string s = join_internal(f->path, name);
    return s.empty() ? s : internal_to_native(s.c_str());
}

bool native_is_directory(const std::string& native) {
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool copy_path(FOLDER* f, const std::string& internal) {
    if (internal.empty() || internal.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) return false;
    memcpy(f->path, internal.c_str(), internal.size() + 1);
    return true;
}

// made, when given, gets the folders this call created, outermost first.
bool make_dirs(const std::string& native, mode_t mode, std::vector<std::string>* made = nullptr) {
    if (native.empty()) return false;
    std::string part;
    size_t i = 0;
    while (i <= native.size()) {
        size_t next = native.find('/', i);
        if (next == std::string::npos) next = native.size();
        part = native.substr(0, next);
        if (!part.empty()) {
            if (mkdir(part.c_str(), mode) == 0) {
                if (made) made->push_back(part);
            } else if (errno != EEXIST) {
                return false;
            }
        }
        i = next + 1;
    }
    return native_is_directory(native);
}

// The folders above "$TEMP" that this run had to make (the cache folder and
// its parents, the application's folder), outermost first; removed at the
// end of the run when they are empty again.
std::vector<std::string> temp_made_parents;
// Every per-user application folder and every "temp" beside a program that
// "$TEMP" resolved to in this run: the application's name and the program's
// folder can change during a run, so one "$TEMP" is not all there is.
std::vector<std::string> temp_roots;
std::vector<std::string> temp_locals;
bool temp_removal_registered = false;

void note_once(std::vector<std::string>* list, const char* path) {
    for (const std::string& p : *list)
        if (p == path) return;
    list->push_back(path);
}

} // namespace

void note_local_temp_made(const char* path) {
    snprintf(temp_local_path, sizeof temp_local_path, "%s", path);
    note_once(&temp_locals, path);
    note_temp_in_use();
}

void note_temp_in_use() {
    if (temp_removal_registered) return;
    temp_removal_registered = true;
    // Programs that never reach the platform's shutdown (tools, tests) still
    // leave no temporary folder behind.
    atexit(remove_temp_folders);
}

namespace {

// The desktop folder named in the user's "user-dirs.dirs" file, as the
// desktop's own session writes it: XDG_DESKTOP_DIR="$HOME/..." or an
// absolute path.
bool desktop_from_user_dirs(const std::string& home, std::string* out) {
    std::string config;
    if (!host_xdg_folder("XDG_CONFIG_HOME", ".config", &config)) return false;
    FILE* f = fopen((config + "/user-dirs.dirs").c_str(), "r");
    if (!f) return false;
    char line[4096];
    bool found = false;
    while (!found && fgets(line, sizeof line, f)) {
        const char* key = "XDG_DESKTOP_DIR=\"";
        if (strncmp(line, key, strlen(key)) != 0) continue;
        std::string value = line + strlen(key);
        size_t quote = value.find('"');
        if (quote == std::string::npos) continue;
        value.resize(quote);
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = home + value.substr(5);
        if (value.empty() || value[0] != '/' || value.find('\\') != std::string::npos) continue;
        host_trim_trailing(value);
        *out = value;
        found = true;
    }
    fclose(f);
    return found;
}

bool desktop_path(std::string* out) {
    const char* v = getenv("XDG_DESKTOP_DIR");
    if (v && v[0] == '/') {
        *out = v;
        host_trim_trailing(*out);
        return true;
    }
    std::string home;
    if (!host_home_folder(&home)) return false;
    if (desktop_from_user_dirs(home, out)) return true;
    *out = home + "/Desktop";
    return true;
}

// ---- program file and special folders --------------------------------------

enum PROGRAM_SOURCE { PROGRAM_REAL, PROGRAM_SET, PROGRAM_UNREADABLE };
PROGRAM_SOURCE program_source = PROGRAM_REAL;
char program_override[FOLDER_PATH_SIZE];
char program_buffer[FOLDER_PATH_SIZE];
// The running program's own path does not change while it runs: it is read
// once. Setting a path (or going back to the real one) reads it again.
bool program_buffer_read = false;
char system_root[FOLDER_PATH_SIZE];

// ---- scanning ---------------------------------------------------------------

bool name_matches(const char* name, const char* pattern, INT_S32 mode) {
    size_t n = strlen(name), p = strlen(pattern);
    auto eq = [](const char* a, const char* b, size_t len, bool nocase) {
        for (size_t i = 0; i < len; ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (nocase ? tolower(x) != tolower(y) : x != y) return false;
        }
        return true;
    };
    switch (mode) {
    case MATCH_ENDS_WITH_NOCASE: return n >= p && eq(name + n - p, pattern, p, true);
    case MATCH_STARTS_WITH: return n >= p && eq(name, pattern, p, false);
    case MATCH_STARTS_WITH_NOCASE: return n >= p && eq(name, pattern, p, true);
    case MATCH_CONTAINS: return strstr(name, pattern) != nullptr;
    case MATCH_CONTAINS_NOCASE: return find_nocase(name, pattern) != nullptr;
    case MATCH_EQUALS: return n == p && eq(name, pattern, p, false);
    case MATCH_EQUALS_NOCASE: return n == p && eq(name, pattern, p, true);
    default: return n >= p && eq(name + n - p, pattern, p, false);
    }
}

void fill_info(const struct stat& st, const char* name, FILE_INFO* info) {
    info->is_folder = S_ISDIR(st.st_mode) ? 1 : 0;
    info->hidden = name[0] == '.' ? 1 : 0;
    // No archive attribute here: every plain file reads as archived, as a
    // freshly written one does.
    INT_U16 mode = FILE_MODE_READABLE;
    if (st.st_mode & S_IWUSR) mode |= FILE_MODE_WRITABLE;
    if (S_ISREG(st.st_mode)) mode |= FILE_MODE_ARCHIVE;
    info->mode = mode;
    info->size = static_cast<INT_U32>(static_cast<INT_U64>(st.st_size));
    info->modified = static_cast<INT_U32>(st.st_mtime);
}

// Deletes everything below the open directory fd (which it closes) without
// following a symbolic link: links are unlinked like files.
bool empty_directory_fd(int fd) {
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    std::vector<std::string> folders, files;
    while (struct dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            folders.push_back(e->d_name);
        else
            files.push_back(e->d_name);
    }
    bool ok = true;
    for (const std::string& name : folders) {
        int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0 || !empty_directory_fd(sub)) ok = false;
        if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    }
    for (const std::string& name : files)
        if (unlinkat(dirfd(dir), name.c_str(), 0) != 0) ok = false;
    closedir(dir);
    return ok;
}

} // namespace

// ---- text conversion --------------------------------------------------------

void internal_to_native(const char* text, std::string* out) {
    out->clear();
    if (!text) return;
    // Plain ASCII is its own UTF-8: no conversion needed.
    const char* p = text;
    while (*p && static_cast<unsigned char>(*p) < 0x80 && *p != WIDE_CHAR_MARKER) ++p;
    if (*p) {
        *out = internal_to_utf8(text);
    } else {
        out->assign(text, static_cast<size_t>(p - text));
    }
    // A '\\' never occurs inside a UTF-8 sequence: each one is a separator.
    for (char& c : *out)
        if (c == '\\') c = '/';
}

std::string internal_to_native(const char* text) {
    std::string out;
    internal_to_native(text, &out);
    return out;
}

std::string native_to_internal(const char* text) { return utf8_to_internal(text); }

bool native_leads_back(const char* native) {
    return native && internal_to_native(native_to_internal(native).c_str()) == native;
}

// ---- program file and special folders --------------------------------------

const char* program_file_path() {
    if (program_source == PROGRAM_UNREADABLE) return nullptr;
    if (program_source == PROGRAM_SET) return program_override;
    if (program_buffer_read) return program_buffer;
    std::string path;
    if (!host_program_path(&path) || path.size() >= sizeof program_buffer) return nullptr;
    memcpy(program_buffer, path.c_str(), path.size() + 1);
    program_buffer_read = true;
    return program_buffer;
}

void set_program_file_path(const char* path) {
    program_buffer_read = false;
    if (!path) {
        program_source = PROGRAM_REAL;
    } else if (!path[0] || strlen(path) >= sizeof program_override) {
        program_source = PROGRAM_UNREADABLE;
    } else {
        strcpy(program_override, path);
        program_source = PROGRAM_SET;
    }
}

void set_system_folder_root(const char* root) {
    if (!root || strlen(root) >= sizeof system_root) {
        system_root[0] = 0;
        return;
    }
    strcpy(system_root, root);
}

bool host_folder_path(HOST_FOLDER_KIND kind, bool create, std::string* out) {
    std::string s, root;
    bool ok = false;
    if (kind == HOST_FOLDER_PROGRAM_FILES || kind == HOST_FOLDER_COMMON_APP_DATA ||
        kind == HOST_FOLDER_COMMON_DOCUMENTS) {
        if (system_root[0]) {
            root = system_root;
            host_trim_trailing(root);
            ok = true;
        } else if (host_home_folder(&root)) {
            root += "/.local";
            ok = true;
        }
        if (root == "/") root.clear();
    }
    switch (kind) {
    case HOST_FOLDER_APP_DATA: ok = host_xdg_folder("XDG_DATA_HOME", ".local/share", &s); break;
    case HOST_FOLDER_LOCAL_APP_DATA: ok = host_xdg_folder("XDG_STATE_HOME", ".local/state", &s); break;
    case HOST_FOLDER_CONFIG: ok = host_xdg_folder("XDG_CONFIG_HOME", ".config", &s); break;
    case HOST_FOLDER_DOCUMENTS:
        ok = host_home_folder(&s);
        s += "/Documents";
        break;
    case HOST_FOLDER_DESKTOP: ok = desktop_path(&s); break;
    case HOST_FOLDER_START_MENU:
        ok = host_xdg_folder("XDG_DATA_HOME", ".local/share", &s);
        s += "/applications";
        break;
    case HOST_FOLDER_CACHE: ok = host_xdg_folder("XDG_CACHE_HOME", ".cache", &s); break;
    case HOST_FOLDER_PROGRAM_FILES: s = root + "/opt"; break;
    case HOST_FOLDER_COMMON_APP_DATA: s = root + "/share"; break;
    case HOST_FOLDER_COMMON_DOCUMENTS: s = root + "/share/Documents"; break;
    default: ok = false; break;
    }
    if (!ok) return false;
    if (create && !make_dirs(s, 0700)) return false;
    *out = s;
    return true;
}

namespace {

// "<what> "<path>" <why>" when the path cannot be used as internal text, ""
// when it can; the path's control characters as '?', as on every console
// line. A folder the program holds (held) must fit a FOLDER whole: cut, it
// would name another folder.
std::string path_refusal(const char* what, const std::string& native, bool held) {
    std::string slashed = native;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    const char* why = nullptr;
    if (!native_leads_back(native.c_str()))
        why = native_leads_back(slashed.c_str()) ? "holds a backslash, which is read as a folder separator"
                                                 : "is not valid UTF-8, so it would be read as another path";
    else if (held && native_to_internal(native.c_str()).size() >= static_cast<size_t>(FOLDER_PATH_SIZE))
        why = "is longer than a path may be";
    if (!why) return std::string();
    return std::string(what) + " \"" + line_safe(native) + "\" " + why;
}

} // namespace

std::string system_path_refusal() {
    std::string refusal;
    const char* program = program_file_path();
    if (program && !(refusal = path_refusal("the program's path", program, false)).empty()) return refusal;
    std::string path;
    if (host_home_folder(&path) && !(refusal = path_refusal("the home folder", path, true)).empty()) return refusal;
    // Each of these derives from HOME unless its variable (or, for the
    // desktop, the user's "user-dirs.dirs") names a folder of its own. The
    // configuration folder is not among them: the registry store uses it
    // as the system gives it, never as internal text. Nor is the desktop
    // held whole: a shortcut measures its own path.
    const struct {
        HOST_FOLDER_KIND kind;
        const char* what;
        bool held;
    } folders[] = {{HOST_FOLDER_APP_DATA, "XDG_DATA_HOME", true},
                   {HOST_FOLDER_LOCAL_APP_DATA, "XDG_STATE_HOME", true},
                   {HOST_FOLDER_CACHE, "XDG_CACHE_HOME", true},
                   {HOST_FOLDER_DESKTOP, "the desktop folder", false}};
    for (const auto& f : folders)
        if (host_folder_path(f.kind, false, &path) && !(refusal = path_refusal(f.what, path, f.held)).empty())
            return refusal;
    return std::string();
}

namespace {

// The application's sub-folder of the special folders: app_name, else the
// program file's name.
std::string system_app_name(const char* app_name, const char* program) {
    if (app_name) return app_name;
    if (!program) return "VEXO Application";
    const char* slash = strrchr(program, '/');
    std::string app = native_to_internal(slash ? slash + 1 : program);
    if (app.size() > 4 && strcasecmp(app.c_str() + app.size() - 4, ".exe") == 0) app.resize(app.size() - 4);
    return app;
}

// The application's sub-folder is one level: a name that would walk out of
// the special folder, as it will be used (decoded), is refused.
bool system_app_name_usable(const std::string& app) {
    return stored_name_is_one_name(app.c_str());
}

const HOST_FOLDER_KIND system_folder_kinds[] = {
    HOST_FOLDER_APP_DATA,        HOST_FOLDER_APP_DATA,        HOST_FOLDER_APP_DATA,
    HOST_FOLDER_DOCUMENTS,       HOST_FOLDER_LOCAL_APP_DATA,  HOST_FOLDER_PROGRAM_FILES,
    HOST_FOLDER_COMMON_APP_DATA, HOST_FOLDER_COMMON_DOCUMENTS, HOST_FOLDER_CACHE,
};

} // namespace

bool get_system_folder_planned(FOLDER* folder, SYSTEM_FOLDER_TYPE type, const char* app_name) {
    if (type < SYSTEM_FOLDER_USER_APP || type > SYSTEM_FOLDER_TEMP) return false;
    std::string app = system_app_name(app_name, program_file_path());
    std::string native;
    if (!system_app_name_usable(app) || !host_folder_path(system_folder_kinds[type], false, &native)) return false;
    std::string internal = join_internal(native_to_internal(native.c_str()).c_str(), app.c_str());
    if (type == SYSTEM_FOLDER_TEMP && !internal.empty()) internal = join_internal(internal.c_str(), "temp");
    return copy_path(folder, internal);
}

bool get_system_folder(FOLDER* folder, SYSTEM_FOLDER_TYPE type, const char* app_name, bool create) {
    const char* program = program_file_path();
    std::string app = system_app_name(app_name, program);

    if (type == SYSTEM_FOLDER_APP) {
        if (!program) return false;
        std::string dir = program;
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos) return false;
        dir.resize(slash == 0 ? 1 : slash);
        return copy_path(folder, native_to_internal(dir.c_str()));
    }
    if (type < SYSTEM_FOLDER_USER_APP || type > SYSTEM_FOLDER_TEMP) return false;
    if (!system_app_name_usable(app)) return false;
    const HOST_FOLDER_KIND* kinds = system_folder_kinds;
    std::string native;
    // A folder too long to hold whole is refused before any of it is made.
    if (!host_folder_path(kinds[type], false, &native)) return false;
    std::string whole = join_internal(native_to_internal(native.c_str()).c_str(), app.c_str());
    if (!whole.empty() && type == SYSTEM_FOLDER_TEMP) whole = join_internal(whole.c_str(), "temp");
    if (whole.empty()) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (type == SYSTEM_FOLDER_TEMP) {
        // Every folder made on the way is noted, so that the end of the run
        // takes away what only the temporary files needed.
        note_temp_in_use();
        if (create && !make_dirs(native, 0700, &temp_made_parents)) return false;
    } else if (!host_folder_path(kinds[type], create, &native)) {
        return false;
    }
    FOLDER result(native_to_internal(native.c_str()).c_str());
    FOLDER probe(result);
    bool app_existed = type == SYSTEM_FOLDER_TEMP && probe.enter(app.c_str(), false);
    if (!result.enter(app.c_str(), create)) return false;
    if (type == SYSTEM_FOLDER_TEMP) {
        if (!app_existed) temp_made_parents.push_back(internal_to_native(result.path));
        strcpy(temp_root_path, result.path);
        note_once(&temp_roots, result.path);
        if (!enter_private_folder(&result, "temp", create)) return false;
    }
    *folder = result;
    return true;
}

void remove_temp_folders() {
    if (temp_root_path[0]) note_once(&temp_roots, temp_root_path);
    if (temp_local_path[0]) note_once(&temp_locals, temp_local_path);
    for (const std::string& root : temp_roots) {
        struct stat st;
        if (lstat(internal_to_native(root.c_str()).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        // Its "temp" is emptied (links inside are removed, never followed)
        // and removed, then the folder itself, which stays when anything
        // else is inside.
        FOLDER folder(root.c_str());
        char name[FOLDER_PATH_SIZE];
        snprintf(name, sizeof name, "%s", folder.get_name());
        if (folder.empty("temp")) folder.remove_folder("temp", false);
        if (folder.parent() && name[0]) folder.remove_folder(name, false);
    }
    temp_roots.clear();
    temp_root_path[0] = 0;
    // The "temp" folders beside the program that this run made.
    for (const std::string& local : temp_locals) {
        FOLDER folder(local.c_str());
        if (folder.parent() && folder.empty("temp")) folder.remove_folder("temp", false);
    }
    temp_locals.clear();
    temp_local_path[0] = 0;
    for (size_t i = temp_made_parents.size(); i-- > 0;) rmdir(temp_made_parents[i].c_str());
    temp_made_parents.clear();
}

bool enter_private_folder(FOLDER* folder, const char* name, bool create) {
    if (!name) return false;
    std::string internal = join_internal(folder->path, name);
    if (internal.empty()) return false;
    std::string native = internal_to_native(internal.c_str());
    if (create && mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    return copy_path(folder, internal);
}

// ---- path text and navigation -------------------------------------------------

const char* FOLDER::get_path(const char* file_name) const {
    static char buffer[FOLDER_PATH_SIZE];
    // The root keeps its '/' so that the text still names it.
    std::string s = path;
    if (file_name) {
        if (s == "/") s.clear();
        s += '/';
        s += file_name;
    }
    size_t n = s.size() < sizeof buffer ? s.size() : sizeof buffer - 1;
    memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return buffer;
}

const char* FOLDER::get_file_path(const char* file_name) const { return get_path(file_name); }

const char* FOLDER::get_name() const {
    static char buffer[FOLDER_PATH_SIZE];
    std::string s = path;
    while (!s.empty() && s.back() == '/') s.pop_back();
    size_t slash = s.rfind('/');
    snprintf(buffer, sizeof buffer, "%s", slash == std::string::npos ? s.c_str() : s.c_str() + slash + 1);
    return buffer;
}

bool FOLDER::parent() {
    std::string s = path;
    host_trim_trailing(s);
    size_t slash = s.rfind('/');
    if (slash == std::string::npos || s == "/") return false;
    s.resize(slash == 0 ? 1 : slash);
    if (!native_is_directory(internal_to_native(s.c_str()))) return false;
    return copy_path(this, s);
}

bool FOLDER::enter(const char* name, bool create) {
    if (!name) return false;
    std::string internal = join_internal(path, name);
    if (internal.empty()) return false;
    std::string native = internal_to_native(internal.c_str());
    if (!native_is_directory(native)) {
        if (!create) return false;
        mkdir(native.c_str(), 0777);
        if (!native_is_directory(native)) return false;
    }
    return copy_path(this, internal);
}

bool FOLDER::set_native(const char* native_path) {
    if (!native_path || !native_path[0]) return false;
    std::string s = native_path;
    for (char& c : s)
        if (c == '\\') c = '/';
    host_trim_trailing(s);
    if (!is_directory(s.c_str())) return false;
    return copy_path(this, s);
}

bool FOLDER::equals(const FOLDER* other) const { return other && strcmp(path, other->path) == 0; }

bool FOLDER::is_directory(const char* native_path) {
    return native_path && native_is_directory(internal_to_native(native_path));
}

bool folder_identity(const FOLDER* folder, FOLDER_IDENTITY* out) {
    if (!folder || !out) return false;
    std::string native = internal_to_native(folder->path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    out->device = static_cast<INT_U64>(st.st_dev);
    out->inode = static_cast<INT_U64>(st.st_ino);
    return true;
}

// ---- drives -----------------------------------------------------------------

INT_S32 drive_count() { return 1; }

const char* drive_root_text(INT_S32 n) { return n == 0 ? "/" : nullptr; }

INT_S32 drive_type(INT_S32) { return 0; }

bool FOLDER::set_drive(INT_S32 n) {
    const char* root = drive_root_text(n);
    if (!root) return false;
    strcpy(path, root);
    return true;
}

INT_S32 FOLDER::get_drive_index() const { return 0; }

// ---- files ------------------------------------------------------------------

namespace {

// The open(2) flags of an fopen mode; -1 for a mode it does not know.
int open_flags_of(const char* mode) {
    int flags;
    switch (mode[0]) {
    case 'r': flags = 0; break;
    case 'w': flags = O_CREAT | O_TRUNC; break;
    case 'a': flags = O_CREAT | O_APPEND; break;
    default: return -1;
    }
    bool update = strchr(mode, '+') != nullptr;
    flags |= update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (strchr(mode, 'x')) flags |= O_EXCL;
    return flags;
}

} // namespace

FILE* FOLDER::open_file(const char* name, const char* mode) const {
    if (!name || !mode) return nullptr;
    std::string native = native_join(this, name);
    int flags = open_flags_of(mode);
    if (native.empty() || flags < 0) return nullptr;
    // Only regular files: a FIFO or device at the name would block the
    // program or feed it endless bytes, so it is opened without waiting and
    // refused.
    int fd = open_regular_file_at(AT_FDCWD, native.c_str(), flags);
    // Update mode creates a missing file, and only a missing one: a file that
    // exists but cannot be opened for update is never truncated. The
    // creation is exclusive, so a name planted meanwhile is not followed.
    if (fd < 0 && errno == ENOENT && mode[0] == 'r' && strchr(mode, '+'))
        fd = open_regular_file_at(AT_FDCWD, native.c_str(), O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) return nullptr;
    char stream_mode[8];
    size_t n = 0;
    for (const char* m = mode; *m && n + 1 < sizeof stream_mode; ++m)
        if (*m != 'x') stream_mode[n++] = *m;
    stream_mode[n] = 0;
    FILE* f = fdopen(fd, stream_mode);
    if (!f) close(fd);
    // A name that begins with '.' is hidden here already.
    return f;
}

void close_file(FILE* file) {
    if (file) fclose(file);
}

bool FOLDER::file_exists(const char* name) const {
    if (!name) return false;
    std::string native = native_join(this, name);
    struct stat st;
    return !native.empty() && lstat(native.c_str(), &st) == 0;
}

bool FOLDER::get_file_info(const char* name, FILE_INFO* info) const {
    if (!name || !info) return false;
    std::string native = native_join(this, name);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0) return false;
    const char* slash = strrchr(native.c_str(), '/');
    fill_info(st, slash ? slash + 1 : native.c_str(), info);
    return true;
}

bool FOLDER::set_file_mode(const char* name, INT_U16 mode) const {
    if (!name) return false;
    std::string native = native_join(this, name);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0) return false;
    // A read-only attribute does not stop a folder from taking new files, so
    // a folder keeps its write bits whatever the mode says.
    if (S_ISDIR(st.st_mode)) return true;
    mode_t m = st.st_mode & 07777;
    if (mode & FILE_MODE_WRITABLE)
        m |= S_IWUSR;
    else
        m &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    return chmod(native.c_str(), m) == 0;
}

int regular_file_permissions(const FOLDER* folder, const char* name) {
    if (!folder || !name) return -1;
    std::string native = native_join(folder, name);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool FOLDER::delete_file(const char* name) const {
    if (!name) return false;
    std::string native = native_join(this, name);
    if (native.empty()) return false;
    if (unlink(native.c_str()) == 0) return true;
    const char* program = program_file_path();
    return program && native == program;
}

bool FOLDER::remove_folder(const char* name, bool recursive) const {
    if (!name) return false;
    if (recursive && !empty(name)) return false;
    std::string native = native_join(this, name);
    return !native.empty() && rmdir(native.c_str()) == 0;
}

bool FOLDER::rename_file(const char* name, const FOLDER* to_folder, const char* to_name) const {
    if (!name || !to_folder || !to_name) return false;
    std::string from = native_join(this, name), to = native_join(to_folder, to_name);
    if (from.empty() || to.empty()) return false;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag: check, then move.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) return false;
    return rename(from.c_str(), to.c_str()) == 0;
}

bool copy_folder_file(const FOLDER* from, const char* from_name, const FOLDER* to, const char* to_name) {
    if (!from || !from_name || !to || !to_name) return false;
    std::string src = native_join(from, from_name), dst = native_join(to, to_name);
    if (src.empty() || dst.empty() || src == dst) return false;
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return false;
    }
    int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    if (close(out) != 0) ok = false;
    return ok;
}

const char* file_size_text(const FILE_INFO* info) {
    static char buffer[64];
    double size = info ? info->size : 0;
    if (size > 1073741824.0)
        snprintf(buffer, sizeof buffer, "%.1lf %s", size / 1073741824.0, "G");
    else if (size > 1048576.0)
        snprintf(buffer, sizeof buffer, "%.1lf %s", size / 1048576.0, "M");
    else if (size > 1024.0)
        snprintf(buffer, sizeof buffer, "%.1lf %s", size / 1024.0, "k");
    else
        snprintf(buffer, sizeof buffer, "%.1lf %s", size, "b");
    return buffer;
}

const char* file_time_text(const FILE_INFO* info) {
    static char buffer[64];
    buffer[0] = 0;
    if (!info) return buffer;
    time_t t = static_cast<time_t>(info->modified);
    if (!ctime_r(&t, buffer)) {
        buffer[0] = 0;
        return buffer;
    }
    size_t n = strlen(buffer);
    if (n && buffer[n - 1] == '\n') buffer[n - 1] = 0;
    return buffer;
}

// ---- enumeration ------------------------------------------------------------

FOLDER_SCAN* folder_scan_open(const FOLDER* folder, const char* pattern, bool include_hidden, INT_S32 match_mode,
                              bool pattern_applies_to_folders) {
    if (!folder) return nullptr;
    DIR* dir = opendir(internal_to_native(folder->path).c_str());
    if (!dir) return nullptr;
    FOLDER_SCAN* scan = new (std::nothrow) FOLDER_SCAN();
    if (!scan) {
        closedir(dir);
        return nullptr;
    }
    scan->handle = dir;
    scan->first = 1;
    scan->include_hidden = include_hidden ? 1 : 0;
    scan->folder = folder;
    snprintf(scan->pattern, sizeof scan->pattern, "%s", pattern ? pattern : "");
    scan->match_mode = match_mode;
    scan->pattern_applies_to_folders = pattern_applies_to_folders ? 1 : 0;
    return scan;
}

bool folder_scan_next(FOLDER_SCAN* scan, FOLDER_SCAN_ITEM* item) {
    if (!scan || !item) return false;
    DIR* dir = static_cast<DIR*>(scan->handle);
    scan->first = 0;
    while (struct dirent* e = readdir(dir)) {
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0 && fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        std::string name = native_to_internal(e->d_name);
        if (name.size() >= sizeof scan->current_name) continue;
        // A name that is no valid UTF-8, or holds a '\\', would lead to
        // another entry, or none, on its way back to the disk: not offered.
        if (!native_leads_back(e->d_name)) continue;
        bool folder = S_ISDIR(st.st_mode);
        if (name[0] == '.' && !scan->include_hidden) continue;
        if (scan->pattern[0] && (!folder || scan->pattern_applies_to_folders) &&
            !name_matches(name.c_str(), scan->pattern, scan->match_mode))
            continue;
        if (folder && (name == "." || name == "..")) continue;
        strcpy(scan->current_name, name.c_str());
        FILE_INFO info;
        fill_info(st, scan->current_name, &info);
        item->folder = scan->folder;
        item->name = scan->current_name;
        item->is_folder = info.is_folder;
        item->hidden = info.hidden;
        item->mode = info.mode;
        item->size = info.size;
        item->modified = info.modified;
        return true;
    }
    return false;
}

void folder_scan_close(FOLDER_SCAN* scan) {
    if (!scan) return;
    if (scan->handle) closedir(static_cast<DIR*>(scan->handle));
    delete scan;
}

void FOLDER::list(bool want_folders, bool include_hidden, bool append, FOLDER_ENTRY** entries, INT_S32* count,
                  const char* pattern, INT_S32 match_mode, INT_S32 initial_capacity, INT_S32 growth_step) const {
    if (!entries || !count) return;
    if (!append) {
        free_folder_entries(entries);
        *count = 0;
    }
    if (!*entries) *count = 0;
    // The array's capacity is not stored beside it: a full array is one
    // whose every slot is used, and it grows before each further entry.
    INT_S32 capacity = *count;
    FOLDER_SCAN* scan = folder_scan_open(this, pattern, include_hidden, match_mode, false);
    if (!scan) return;
    FOLDER_SCAN_ITEM item;
    while (folder_scan_next(scan, &item)) {
        if ((item.is_folder != 0) != want_folders) continue;
        if (*count >= capacity) {
            INT_S32 grown = *count == 0 ? (initial_capacity < 1 ? 1 : initial_capacity)
                                        : *count + (growth_step < 1 ? 1 : growth_step);
            FOLDER_ENTRY* bigger = new (std::nothrow) FOLDER_ENTRY[grown];
            if (!bigger) break;
            for (INT_S32 i = 0; i < *count; ++i) bigger[i] = (*entries)[i];
            delete[] * entries;
            *entries = bigger;
            capacity = grown;
        }
        FOLDER_ENTRY& e = (*entries)[*count];
        snprintf(e.name, sizeof e.name, "%s", item.name);
        e.folder = *this;
        e.is_folder = want_folders ? 1 : 0;
        e.hidden = item.hidden;
        e.read_only = (item.mode & FILE_MODE_WRITABLE) ? 0 : 1;
        e.size = item.size;
        e.modified = item.modified;
        ++*count;
    }
    folder_scan_close(scan);
}

void free_folder_entries(FOLDER_ENTRY** entries) {
    if (!entries) return;
    delete[] * entries;
    *entries = nullptr;
}

bool FOLDER::empty(const char* sub_name) const {
    std::string native = internal_to_native(path);
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    if (sub_name) {
        std::string sub = internal_to_native(sub_name);
        int inner = sub.empty() ? -1 : openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        if (inner < 0) return false;
        fd = inner;
    }
    return empty_directory_fd(fd);
}
