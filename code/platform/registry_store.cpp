// The registry store: one folder per key, values in a text file.
#include "platform/registry_store.h"

#include "host/host_paths.h"

#include "foundation/stored_name.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct REGISTRY_KEY {
    std::string folder; // native path of the key's folder, to name it
    int fd = -1;        // the key's folder held open; -1 for a root not made yet
    REGISTRY_ROOT root = REGISTRY_LOCAL_MACHINE;
    bool is_root = false;

    REGISTRY_KEY() = default;
    ~REGISTRY_KEY() { close_descriptor(fd); }
    REGISTRY_KEY(const REGISTRY_KEY&) = delete;
    REGISTRY_KEY& operator=(const REGISTRY_KEY&) = delete;
};

namespace {

const char VALUES_FILE[] = "values.txt";
const size_t VALUES_FILE_MAX = 16u << 20;

struct REGISTRY_VALUE {
    std::string name;
    bool is_dword;
    std::string text;
    INT_U32 number;
};

// ---- where the store lives ------------------------------------------------------

// $XDG_CONFIG_HOME when it holds an absolute path, else ~/.config.
bool config_folder(std::string* out) { return host_xdg_folder("XDG_CONFIG_HOME", ".config", out); }

const char* root_name(REGISTRY_ROOT root) {
    switch (root) {
    case REGISTRY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case REGISTRY_CURRENT_USER: return "HKEY_CURRENT_USER";
    }
    return nullptr;
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Why the last call refused what it found in the way; see registry_refusal.
std::string refusal;

// A link or another kind of entry at name in the open folder dirfd, where
// the store wants a folder (or a file) of its own, is refused by its path;
// any other failure is left to errno. Always false.
bool refuse_in_the_way(int dirfd, const std::string& name, const std::string& path, bool folder) {
    int saved = errno;
    struct stat st;
    if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            refusal = "\"" + path + "\" is a link, which the registry store does not follow";
            return false;
        }
        if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
            refusal = "\"" + path + "\" is not a " + (folder ? "folder" : "file");
            return false;
        }
    }
    errno = saved;
    return false;
}

// A folder of the store, opened from its parent's open folder and never
// through a link; with create a missing one is made, private to the user.
int enter_folder(int dirfd, const std::string& dir_path, const std::string& name, bool create) {
    int fd = folder_descriptor_open_beneath(dirfd, name.c_str(), create, 0700);
    if (fd < 0 && (create || errno != ENOENT)) refuse_in_the_way(dirfd, name, join(dir_path, name), true);
    return fd;
}

// The configuration folder, "vexo" in it and the folders above are the
// user's: taken as they resolve, links included (a HOME, a ~/.config or a
// ~/.config/vexo reached through one), and made where missing.
bool make_user_folder(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

int open_user_folder(const std::string& path) {
    std::string resolved;
    if (!resolved_native_path(path.c_str(), &resolved)) return -1;
    return folder_descriptor_open(resolved.c_str(), false);
}

// The root's key. From "registry" down the folders are the store's own and
// are entered like its keys. Without create a root whose folder is missing
// is an empty one (fd -1).
REGISTRY_KEY* open_root(REGISTRY_ROOT root, bool create) {
    const char* name = root_name(root);
    std::string path;
    if (!name || !config_folder(&path)) return nullptr;
    path = join(path, "vexo");
    if (create && !make_user_folder(path)) return nullptr;
    int fd = open_user_folder(path);
    if (fd < 0 && (create || errno != ENOENT)) return nullptr;
    for (const char* part : {"registry", name}) {
        if (fd >= 0) {
            int next = enter_folder(fd, path, part, create);
            int error = errno;
            close_descriptor(fd);
            errno = error;
            if (next < 0 && (create || error != ENOENT)) return nullptr;
            fd = next;
        }
        path = join(path, part);
    }
    REGISTRY_KEY* key = new REGISTRY_KEY;
    key->folder = path;
    key->fd = fd;
    key->root = root;
    key->is_root = true;
    return key;
}

// ---- key paths ----------------------------------------------------------------------

// '\\' separates components; each must stay one folder inside its parent.
bool split_key_path(const char* path, std::vector<std::string>* parts) {
    parts->clear();
    if (!path) return false;
    if (!path[0]) return true;
    const char* p = path;
    for (;;) {
        const char* end = strchr(p, '\\');
        std::string part = end ? std::string(p, static_cast<size_t>(end - p)) : std::string(p);
        // Judged as the file system will see it: a wide-character run may
        // spell ".." or a separator.
        if (!stored_name_is_one_name(part.c_str())) return false;
        // Key names meet the file system as UTF-8, as every other name does.
        parts->push_back(internal_to_utf8(part.c_str()));
        if (!end) return true;
        p = end + 1;
    }
}

// The folder of a sub-key in the open folder dirfd, matched without regard
// to case; the exact spelling wins when both exist. -1 when there is none.
int find_sub_folder(int dirfd, const std::string& name, std::string* found) {
    int fd = folder_descriptor_open_beneath(dirfd, name.c_str(), false);
    if (fd >= 0) {
        *found = name;
        return fd;
    }
    int list = folder_descriptor_open_beneath(dirfd, "", false);
    DIR* dir = list >= 0 ? fdopendir(list) : nullptr;
    if (!dir) {
        close_descriptor(list);
        return -1;
    }
    while (struct dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0 || name == e->d_name) continue;
        fd = folder_descriptor_open_beneath(dirfd, e->d_name, false);
        if (fd >= 0) {
            *found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return fd;
}

// The key at path below from; with parent, the folder holding it stays
// open there (-1 when the key is from itself) and name is its own.
REGISTRY_KEY* walk(const REGISTRY_KEY* from, const char* path, bool create, int* parent = nullptr,
                   std::string* name = nullptr) {
    std::vector<std::string> parts;
    if (!split_key_path(path, &parts)) return nullptr;
    if (parent) *parent = -1;
    std::string folder = from->folder;
    int fd = from->fd >= 0 ? folder_descriptor_open_beneath(from->fd, "", false) : -1;
    if (fd < 0 && (from->fd >= 0 || !parts.empty())) return nullptr;
    for (const std::string& part : parts) {
        std::string found;
        int next = find_sub_folder(fd, part, &found);
        if (next < 0 && create) {
            found = part;
            next = enter_folder(fd, folder, part, true);
        }
        if (parent && next >= 0 && &part == &parts.back()) {
            *parent = fd;
            *name = found;
        } else {
            close_descriptor(fd);
        }
        if (next < 0) return nullptr;
        fd = next;
        folder = join(folder, found);
    }
    REGISTRY_KEY* key = new REGISTRY_KEY;
    key->folder = folder;
    key->fd = fd;
    key->root = from->root;
    key->is_root = from->is_root && parts.empty();
    return key;
}

REGISTRY_KEY* open_from_root(REGISTRY_ROOT root, const char* path, bool create) {
    REGISTRY_KEY* top = open_root(root, create);
    if (!top) return nullptr;
    // The roots always exist; only the keys below them are looked for.
    REGISTRY_KEY* key = walk(top, path, create);
    delete top;
    return key;
}

// ---- values file ----------------------------------------------------------------------

void escape_into(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=': out += "\\="; break;
        default: out += c; break;
        }
    }
}

// Reads escaped text from p up to an unescaped stop character (or the end);
// returns where it stopped.
const char* unescape(const char* p, char stop, std::string* out) {
    while (*p && *p != stop) {
        if (*p == '\\' && p[1]) {
            ++p;
            out->push_back(*p == 'n' ? '\n' : *p == 'r' ? '\r' : *p);
        } else {
            out->push_back(*p);
        }
        ++p;
    }
    return p;
}

bool parse_number(const std::string& text, INT_U32* value) {
    if (text.empty() || text.size() > 10) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *value = static_cast<INT_U32>(v);
    return true;
}

// A line that does not parse is left out.
bool parse_line(const std::string& line, REGISTRY_VALUE* value) {
    const char* p = unescape(line.c_str(), '=', &value->name);
    if (*p != '=') return false;
    ++p;
    const char* colon = strchr(p, ':');
    if (!colon) return false;
    std::string type(p, static_cast<size_t>(colon - p));
    std::string data;
    unescape(colon + 1, 0, &data);
    if (type == "sz") {
        value->is_dword = false;
        value->text = data;
        value->number = 0;
        return true;
    }
    if (type == "dword") {
        value->is_dword = true;
        return parse_number(data, &value->number);
    }
    return false;
}

// A missing file is an empty key.
bool read_values(const REGISTRY_KEY* key, std::vector<REGISTRY_VALUE>* values) {
    values->clear();
    // A root that was never written to has no folder yet.
    if (key->fd < 0) return key->is_root;
    int fd = open_regular_file_at(key->fd, VALUES_FILE, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT || refuse_in_the_way(key->fd, VALUES_FILE, join(key->folder, VALUES_FILE), false);
    std::string text;
    char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > VALUES_FILE_MAX) {
            ok = false;
            break;
        }
    }
    close(fd);
    if (!ok) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        REGISTRY_VALUE value;
        if (!line.empty() && parse_line(line, &value)) {
            // Names and texts are stored as UTF-8 and held as internal text.
            value.name = utf8_to_internal(value.name.c_str());
            if (!value.is_dword) value.text = utf8_to_internal(value.text.c_str());
            values->push_back(value);
        }
        start = end + 1;
    }
    return true;
}

bool write_values(REGISTRY_KEY* key, const std::vector<REGISTRY_VALUE>& values) {
    if (key->fd < 0) {
        REGISTRY_KEY* made = key->is_root ? open_root(key->root, true) : nullptr;
        if (!made) return false;
        std::swap(key->fd, made->fd);
        delete made;
    }
    std::string text;
    for (const REGISTRY_VALUE& v : values) {
        escape_into(text, internal_to_utf8(v.name.c_str()));
        text += v.is_dword ? "=dword:" : "=sz:";
        if (v.is_dword)
            text += std::to_string(v.number);
        else
            escape_into(text, internal_to_utf8(v.text.c_str()));
        text += '\n';
    }
    // Private to the user, and written whole or not at all into the folder
    // the key holds, whatever has been put at its path since.
    WHOLE_FILE out;
    bool ok = whole_file_begin(&out, key->fd, VALUES_FILE) && whole_file_write(&out, text.data(), text.size()) &&
              whole_file_commit(&out, 0600);
    whole_file_abort(&out);
    return ok;
}

REGISTRY_VALUE* find_value(std::vector<REGISTRY_VALUE>& values, const char* name) {
    for (REGISTRY_VALUE& v : values)
        if (strcasecmp(v.name.c_str(), name) == 0) return &v;
    return nullptr;
}

bool set_value(REGISTRY_KEY* key, const char* name, const REGISTRY_VALUE& value) {
    if (!key || !name) return false;
    std::vector<REGISTRY_VALUE> values;
    if (!read_values(key, &values)) return false;
    if (REGISTRY_VALUE* old = find_value(values, name)) {
        std::string kept = old->name;
        *old = value;
        old->name = kept;
    } else {
        values.push_back(value);
        values.back().name = name;
    }
    return write_values(key, values);
}

// Removes the key held open as fd, name in the open folder parent, with its
// values; not while it has sub-keys.
bool delete_key_folder(int parent, const std::string& name, int fd) {
    int list = folder_descriptor_open_beneath(fd, "", false);
    DIR* dir = list >= 0 ? fdopendir(list) : nullptr;
    if (!dir) {
        close_descriptor(list);
        return false;
    }
    bool has_sub_key = false;
    while (struct dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        struct stat st;
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) has_sub_key = true;
    }
    closedir(dir);
    if (has_sub_key) return false;
    if (unlinkat(fd, VALUES_FILE, 0) != 0 && errno != ENOENT) return false;
    return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

bool delete_below(const REGISTRY_KEY* start, const char* path) {
    if (!start) return false;
    bool ok = false;
    if (path && path[0]) {
        int parent = -1;
        std::string name;
        REGISTRY_KEY* key = walk(start, path, false, &parent, &name);
        if (key) {
            ok = delete_key_folder(parent, name, key->fd);
            delete key;
        }
        close_descriptor(parent);
    }
    return ok;
}

} // namespace

REGISTRY_KEY* registry_open_key(REGISTRY_ROOT root, const char* path) {
    refusal.clear();
    return open_from_root(root, path, false);
}

REGISTRY_KEY* registry_create_key(REGISTRY_ROOT root, const char* path) {
    refusal.clear();
    return open_from_root(root, path, true);
}

REGISTRY_KEY* registry_open_sub_key(const REGISTRY_KEY* key, const char* path) {
    refusal.clear();
    return key ? walk(key, path, false) : nullptr;
}

REGISTRY_KEY* registry_create_sub_key(const REGISTRY_KEY* key, const char* path) {
    refusal.clear();
    if (!key) return nullptr;
    // A root not made yet is made first.
    if (key->fd < 0) return open_from_root(key->root, path, true);
    return walk(key, path, true);
}

void registry_close_key(REGISTRY_KEY* key) { delete key; }

const char* registry_refusal() { return refusal.c_str(); }

bool registry_set_string(REGISTRY_KEY* key, const char* name, const char* value) {
    refusal.clear();
    if (!value) return false;
    REGISTRY_VALUE v{std::string(), false, value, 0};
    return set_value(key, name, v);
}

bool registry_set_dword(REGISTRY_KEY* key, const char* name, INT_U32 value) {
    refusal.clear();
    REGISTRY_VALUE v{std::string(), true, std::string(), value};
    return set_value(key, name, v);
}

bool registry_query_string(const REGISTRY_KEY* key, const char* name, char* buffer, size_t size, size_t* length) {
    refusal.clear();
    if (!key || !name) return false;
    std::vector<REGISTRY_VALUE> values;
    if (!read_values(key, &values)) return false;
    REGISTRY_VALUE* v = find_value(values, name);
    if (!v || v->is_dword) return false;
    if (length) *length = v->text.size();
    if (buffer && size) {
        size_t n = v->text.size() < size - 1 ? v->text.size() : size - 1;
        memcpy(buffer, v->text.data(), n);
        buffer[n] = 0;
    }
    return true;
}

bool registry_query_dword(const REGISTRY_KEY* key, const char* name, INT_U32* value) {
    refusal.clear();
    if (!key || !name || !value) return false;
    std::vector<REGISTRY_VALUE> values;
    if (!read_values(key, &values)) return false;
    REGISTRY_VALUE* v = find_value(values, name);
    if (!v || !v->is_dword) return false;
    *value = v->number;
    return true;
}

bool registry_delete_value(REGISTRY_KEY* key, const char* name) {
    refusal.clear();
    if (!key || !name) return false;
    std::vector<REGISTRY_VALUE> values;
    if (!read_values(key, &values)) return false;
    for (size_t i = 0; i < values.size(); ++i) {
        if (strcasecmp(values[i].name.c_str(), name) == 0) {
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
            return write_values(key, values);
        }
    }
    return false;
}

bool registry_delete_key(REGISTRY_ROOT root, const char* path) {
    REGISTRY_KEY* top = registry_open_key(root, "");
    bool ok = delete_below(top, path);
    delete top;
    return ok;
}

bool registry_delete_sub_key(const REGISTRY_KEY* key, const char* path) {
    refusal.clear();
    return delete_below(key, path);
}
