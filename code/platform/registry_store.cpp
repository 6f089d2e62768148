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
#include <vector>

struct REGISTRY_KEY {
    std::string folder; // native path of the key's folder
    REGISTRY_ROOT root;
    bool is_root;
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

bool is_real_folder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why the last call refused what it found in the way; see registry_refusal.
std::string refusal;

// A link or another kind of entry where the store wants a folder (or a
// file) of its own is refused by name; any other failure is left to errno.
// Always false.
bool refuse_in_the_way(const std::string& path, bool folder) {
    int saved = errno;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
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

// A folder of the store: never one reached through a link.
bool make_folder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return is_real_folder(path) || refuse_in_the_way(path, true);
}

// Only read: a folder that is missing is an empty one.
bool real_or_missing_folder(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISDIR(st.st_mode) || refuse_in_the_way(path, true);
}

// The configuration folder and the folders above it are the user's: taken
// as they resolve, links included (a HOME or a ~/.config reached through
// one), and made where missing.
bool make_user_folder(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

// The store's own folders below the configuration folder ("vexo",
// "registry", the root's) are checked like its keys.
bool root_folder(REGISTRY_ROOT root, bool create, std::string* out) {
    const char* name = root_name(root);
    std::string s;
    if (!name || !config_folder(&s)) return false;
    if (create && !make_user_folder(s)) return false;
    for (const char* part : {"vexo", "registry", name}) {
        s = join(s, part);
        if (create ? !make_folder(s) : !real_or_missing_folder(s)) return false;
    }
    *out = s;
    return true;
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

// The folder of a sub-key, matched without regard to case; the exact
// spelling wins when both exist.
bool find_sub_folder(const std::string& folder, const std::string& name, std::string* found) {
    std::string exact = join(folder, name);
    if (is_real_folder(exact)) {
        *found = exact;
        return true;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool ok = false;
    while (struct dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        std::string candidate = join(folder, e->d_name);
        if (is_real_folder(candidate)) {
            *found = candidate;
            ok = true;
            break;
        }
    }
    closedir(dir);
    return ok;
}

REGISTRY_KEY* walk(REGISTRY_ROOT root, std::string folder, const char* path, bool create, bool is_root) {
    std::vector<std::string> parts;
    if (!split_key_path(path, &parts)) return nullptr;
    for (const std::string& part : parts) {
        std::string next;
        if (!find_sub_folder(folder, part, &next)) {
            if (!create) return nullptr;
            next = join(folder, part);
            if (!make_folder(next)) return nullptr;
        }
        folder = next;
        is_root = false;
    }
    REGISTRY_KEY* key = new REGISTRY_KEY;
    key->folder = folder;
    key->root = root;
    key->is_root = is_root;
    return key;
}

REGISTRY_KEY* open_from_root(REGISTRY_ROOT root, const char* path, bool create) {
    std::string folder;
    if (!root_folder(root, create, &folder)) return nullptr;
    // The roots always exist; only the keys below them are looked for.
    if (!create && path && path[0] && !is_real_folder(folder)) return nullptr;
    return walk(root, folder, path, create, true);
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
    std::string path = join(key->folder, VALUES_FILE);
    int fd = open_regular_file_at(AT_FDCWD, path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return is_real_folder(key->folder) || refuse_in_the_way(key->folder, true);
        return refuse_in_the_way(path, false);
    }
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

bool write_values(const REGISTRY_KEY* key, const std::vector<REGISTRY_VALUE>& values) {
    if (key->is_root) {
        std::string folder;
        if (!root_folder(key->root, true, &folder)) return false;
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
    // Private to the user, and written whole or not at all.
    return write_native_file_whole(key->folder.c_str(), VALUES_FILE, text.data(), text.size(), 0600);
}

REGISTRY_VALUE* find_value(std::vector<REGISTRY_VALUE>& values, const char* name) {
    for (REGISTRY_VALUE& v : values)
        if (strcasecmp(v.name.c_str(), name) == 0) return &v;
    return nullptr;
}

bool set_value(REGISTRY_KEY* key, const char* name, const REGISTRY_VALUE& value) {
    if (!key || !name) return false;
    std::vector<REGISTRY_VALUE> values;
    // A root that was never written to has no folder yet.
    if (!read_values(key, &values) && !(key->is_root && !is_real_folder(key->folder))) return false;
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

bool delete_key_folder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool has_sub_key = false;
    while (struct dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        if (is_real_folder(join(folder, e->d_name))) has_sub_key = true;
    }
    closedir(dir);
    if (has_sub_key) return false;
    std::string values = join(folder, VALUES_FILE);
    if (unlink(values.c_str()) != 0 && errno != ENOENT) return false;
    return rmdir(folder.c_str()) == 0;
}

bool delete_below(REGISTRY_KEY* start, const char* path) {
    if (!start) return false;
    bool ok = false;
    if (path && path[0]) {
        REGISTRY_KEY* key = walk(start->root, start->folder, path, false, start->is_root);
        if (key) {
            ok = delete_key_folder(key->folder);
            delete key;
        }
    }
    delete start;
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
    return key ? walk(key->root, key->folder, path, false, key->is_root) : nullptr;
}

REGISTRY_KEY* registry_create_sub_key(const REGISTRY_KEY* key, const char* path) {
    refusal.clear();
    if (!key) return nullptr;
    if (key->is_root) return open_from_root(key->root, path, true);
    return walk(key->root, key->folder, path, true, false);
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
    return delete_below(registry_open_key(root, ""), path);
}

bool registry_delete_sub_key(const REGISTRY_KEY* key, const char* path) {
    refusal.clear();
    if (!key) return false;
    REGISTRY_KEY* copy = new REGISTRY_KEY(*key);
    return delete_below(copy, path);
}
