// Path variables, FOLDER::set, portable text and the stored form of folders.
#include "foundation/folder.h"

#include "foundation/error_report.h"
#include "foundation/file_system.h"
#include "foundation/ptrarray.h"
#include "foundation/stored_name.h"
#include "foundation/vexo_string.h"
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

char temp_root_path[FOLDER_PATH_SIZE];
char temp_local_path[FOLDER_PATH_SIZE];

namespace {

// Longer variable names are cut to this length by set_folder and folder_text_known; folder_plan
// refuses them outright.
const INT_S32 VARIABLE_NAME_MAX = 255;
// walk and folder_set_lexical fail on any single path component longer than this many bytes.
const INT_S32 COMPONENT_MAX = 255;
// get_from_data_device reads the first stored byte as a tag: STORED_PORTABLE means the text after
// it is variable text, STORED_WINDOWS a native path with '\\' separators, and any other byte
// leaves the folder at "$APP".
const INT_U8 STORED_PORTABLE = 255;
const INT_U8 STORED_WINDOWS = '!';

// A variable added with define_path_variable. Its name is compared byte for byte, with case,
// unlike the built-in names.
struct PATH_VARIABLE {
    VEXO_STRING name;
    FOLDER folder;
    PATH_VARIABLE(const char* n, const FOLDER& f) : name(n), folder(f) {}
};

// The table's item free callback, so each item the table frees is deleted as the PATH_VARIABLE it
// is.
void free_path_variable(void* item) { delete static_cast<PATH_VARIABLE*>(item); }

// Built on first use so that folders made during static initialisation in
// other files find it ready.
struct PATH_VARIABLE_TABLE {
    PTRARRAY array;
    PATH_VARIABLE_TABLE() { array.item_free_callback = free_path_variable; }
    ~PATH_VARIABLE_TABLE() { array.clear(); }
};

// The function-local static is built on the first call, whatever order the static objects of other
// files are built in.
PTRARRAY& path_variables() {
    static PATH_VARIABLE_TABLE table;
    return table.array;
}

// Plain text so that nothing here needs constructing before use.
bool base_set = false;
// Filled by set_base_path. While base_set holds, resolve_app copies it in place of the real
// program folder.
char base_path[FOLDER_PATH_SIZE];
// Internal text of a name of at most STORED_NAME_MAX_BYTES in UTF-8; its
// escapes may take several bytes per character.
char base_app_name[FOLDER_PATH_SIZE];
// set_icon_path fills these. While icon_set holds, "$ICONDATA" is icon_path without any search.
bool icon_set = false;
char icon_path[FOLDER_PATH_SIZE];
// Lets set_folder print the default paths once, on its first call after
// path_trace_start_up_finished.
bool default_paths_traced = false;
// Set while folder_plan works out where a text leads: a folder that would
// be made is only named.
bool planning = false;
bool start_up_finished = false;
PATH_TRACE_SINK trace_sink = nullptr;

// snprintf always terminates and cuts the text to size-1 bytes; null is copied as empty text.
void copy_text(char* to, const char* from, size_t size) {
    snprintf(to, size, "%s", from ? from : "");
}

// A linear, case-sensitive search; a null name finds a variable stored under "".
PATH_VARIABLE* find_custom(const char* name) {
    PTRARRAY& table = path_variables();
    for (INT_S32 i = 0; i < table.count; ++i) {
        PATH_VARIABLE* v = static_cast<PATH_VARIABLE*>(table.items[i]);
        if (strcmp(v->name.c_str(), name ? name : "") == 0) return v;
    }
    return nullptr;
}

// VAR_ROOT has no entry in builtin_of's table; only the "$ROOT" prefix reaches it.
enum BUILTIN {
    VAR_UNKNOWN, VAR_APP, VAR_APPDATA, VAR_USERAPP, VAR_USERDATA, VAR_USERPREFS, VAR_USERSAVES, VAR_SYSAPP,
    VAR_SYSDATA, VAR_SYSPREFS, VAR_DATA, VAR_TEMP, VAR_ROOT, VAR_FONTDATA, VAR_ICONDATA, VAR_HERE,
};

// The table is checked first, ignoring case, so "$base" gives VAR_APP. After "$ROOT" only decimal
// digits may follow: "$ROOT2" gives drive 2, "$ROOT" gives drive 0, and "$ROOTa" is unknown. The
// value wraps at 16 bits and is then read as signed, so "$ROOT65535" gives -1 and "$ROOT65536"
// gives 0.
BUILTIN builtin_of(const char* name, INT_S32* drive) {
    static const struct {
        const char* name;
        BUILTIN id;
    } names[] = {
        {"$APP", VAR_APP},           {"$BASE", VAR_APP},         {"$APPDATA", VAR_APPDATA},
        {"$INSTDATA", VAR_APPDATA},  {"$USERAPP", VAR_USERAPP},  {"$USERDATA", VAR_USERDATA},
        {"$USERPREFS", VAR_USERPREFS}, {"$USERSAVES", VAR_USERSAVES}, {"$SYSAPP", VAR_SYSAPP},
        {"$SYSDATA", VAR_SYSDATA},   {"$SYSPREFS", VAR_SYSPREFS}, {"$DATA", VAR_DATA},
        {"$TEMP", VAR_TEMP},         {"$FONTDATA", VAR_FONTDATA}, {"$ICONDATA", VAR_ICONDATA},
        {"$HERE", VAR_HERE},
    };
    for (const auto& n : names)
        if (strcasecmp(name, n.name) == 0) return n.id;
    if (strncasecmp(name, "$ROOT", 5) == 0) {
        // The drive number is read as a 16-bit decimal; none is drive 0.
        INT_S32 value = 0;
        for (const char* p = name + 5; *p; ++p) {
            if (*p < '0' || *p > '9') return VAR_UNKNOWN;
            value = (value * 10 + (*p - '0')) & 0xFFFF;
        }
        if (drive) *drive = static_cast<INT_S16>(value);
        return VAR_ROOT;
    }
    return VAR_UNKNOWN;
}

// Only a lookup: unlike resolve_path_variable, an unknown name never reaches fatal_error here.
bool variable_known(const char* name) { return find_custom(name) || builtin_of(name, nullptr) != VAR_UNKNOWN; }

// The whole buffer is copied, terminator included. With no base path and no program folder, the
// program ends.
void resolve_app(FOLDER* folder) {
    if (base_set) {
        memcpy(folder->path, base_path, sizeof base_path);
        return;
    }
    if (!get_system_folder(folder, SYSTEM_FOLDER_APP, nullptr, false)) fatal_exit("No application folder found!");
}

// The per-user or system folder of the type with the application's
// sub-folder; with a base path its name is the base's application name.
bool system_first(FOLDER* folder, SYSTEM_FOLDER_TYPE type, bool create) {
    // A base path with an empty application name gives no per-user or system folder at all, so
    // callers move on to their fallbacks.
    if (base_set && !base_app_name[0]) return false;
    const char* app = base_set ? base_app_name : nullptr;
    // "$TEMP" is always made.
    if (planning && (create || type == SYSTEM_FOLDER_TEMP)) return get_system_folder_planned(folder, type, app);
    return get_system_folder(folder, type, app, create);
}

// One level down; planned, a folder that would be made is only named.
bool enter_or_plan(FOLDER* folder, const char* name, bool create) {
    // Outside planning, or without create, this is an ordinary enter. A planned path is joined as
    // text, with no extra slash after "/": "/opt/p" plus "data" gives "/opt/p/data". A path that
    // leaves no room for the terminator fails.
    if (!planning || !create) return folder->enter(name, create);
    std::string path = folder->path;
    if (path != "/") path += "/";
    path += name;
    if (path.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) return false;
    memcpy(folder->path, path.c_str(), path.size() + 1);
    return true;
}

// "$APP/data". folder is written only on success, so a failure leaves it unchanged.
bool appdata_first(FOLDER* folder, bool create) {
    FOLDER f("");
    resolve_app(&f);
    if (!enter_or_plan(&f, "data", create)) return false;
    *folder = f;
    return true;
}

// "data" below "$APP", else an existing "data" beside one of its ancestors.
bool data_search(FOLDER* folder, bool create) {
    FOLDER f("");
    resolve_app(&f);
    FOLDER d(f);
    // Only this first try may create anything. With $APP at /a/b, the ancestors are then checked
    // as /a/data and /data, each only if it already exists, until parent() fails.
    if (enter_or_plan(&d, "data", create)) {
        *folder = d;
        return true;
    }
    while (f.parent()) {
        d = f;
        if (d.enter("data", false)) {
            *folder = d;
            return true;
        }
    }
    return false;
}

// name inside "data", "vexo_libs" or "vexo_libs/data", from "$APP" upward.
bool resource_search(FOLDER* folder, const char* name) {
    FOLDER f("");
    resolve_app(&f);
    do {
        const char* tries[][2] = {{"data", nullptr}, {"vexo_libs", nullptr}, {"vexo_libs", "data"}};
        for (auto& t : tries) {
            FOLDER d(f);
            if (d.enter(t[0], false) && (!t[1] || d.enter(t[1], false)) && d.enter(name, false)) {
                *folder = d;
                return true;
            }
        }
    } while (f.parent());
    return false;
}

// "fonts" or "icons" below the first choice of "$USERDATA", else "$SYSDATA".
bool resource_first(FOLDER* folder, const char* name) {
    const SYSTEM_FOLDER_TYPE types[] = {SYSTEM_FOLDER_USER_DATA, SYSTEM_FOLDER_SYS_DATA};
    for (SYSTEM_FOLDER_TYPE type : types) {
        FOLDER f("");
        if (system_first(&f, type, false) && f.enter(name, false)) {
            *folder = f;
            return true;
        }
    }
    return false;
}

// Without a sink, nothing is formatted or resolved for tracing.
void emit(const char* text) {
    if (trace_sink) trace_sink(text);
}

void announce(const char* heading) {
    if (!trace_sink) return;
    emit(heading);
    // Prints every variable's current resolution under the heading, so any change to the base or
    // icon path shows at once.
    path_trace();
}

bool set_folder(FOLDER* self, const char* text, bool create, const FOLDER* base, bool create_root, bool no_fallback,
                bool local_only, bool unknown_is_fatal);

// Separators, '/' or '\\', at the start or repeated are skipped, so "a//b" counts as two steps
// down from self. ".." goes up only when more text follows; a final ".." is handed to enter as a
// name. On failure self stays wherever the walk had reached.
bool walk(FOLDER* self, const char* p, bool create) {
    while (*p == '/' || *p == '\\') ++p;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        size_t len = static_cast<size_t>(end - p);
        if (len > static_cast<size_t>(COMPONENT_MAX)) return false;
        char component[COMPONENT_MAX + 1];
        memcpy(component, p, len);
        component[len] = 0;
        bool more = *end != 0;
        bool ok = (more && strcmp(component, "..") == 0) ? self->parent() : self->enter(component, create);
        if (!ok) return false;
        p = end;
        while (*p == '/' || *p == '\\') ++p;
    }
    return true;
}

bool set_folder(FOLDER* self, const char* text, bool create, const FOLDER* base, bool create_root, bool no_fallback,
                bool local_only, bool unknown_is_fatal) {
    // Runs once: the first folder set after start-up prints the default paths.
    if (start_up_finished && !default_paths_traced) {
        default_paths_traced = true;
        announce("\nStarting Default Paths:\n\n");
    }
    if (!text) return false;
    const char* rest = text;
    // The variable name ends at the first separator: "$DATA/fonts" gives the name "$DATA" and
    // walks "/fonts" from there.
    if (text[0] == '$') {
        const char* end = text;
        while (*end && *end != '/' && *end != '\\') ++end;
        size_t len = static_cast<size_t>(end - text);
        if (len > static_cast<size_t>(VARIABLE_NAME_MAX)) len = VARIABLE_NAME_MAX;
        char name[VARIABLE_NAME_MAX + 1];
        memcpy(name, text, len);
        name[len] = 0;
        rest = end;
        // folder_set_checked and stored data pass false here, which turns an unknown name into
        // "$APP" and false rather than a fatal error in resolve_path_variable.
        if (!unknown_is_fatal && !variable_known(name)) {
            resolve_app(self);
            return false;
        }
        // The first pass neither creates nor falls back, so an existing folder of the first choice
        // wins. Only when that fails does the caller's create_root and no_fallback pass run.
        if (!resolve_path_variable(self, name, false, base, true, local_only) &&
            !resolve_path_variable(self, name, create_root, base, no_fallback, local_only)) {
            resolve_app(self);
            return false;
        }
    } else if (!(text[0] == '.' && text[1] == '.')) {
        resolve_app(self);
        return false;
    }
    return walk(self, rest, create);
}

// Splits a native path into its components.
std::vector<std::string> components(const char* path) {
    // Only '/' splits, and empty parts are dropped: "/a//b/" gives {"a","b"}.
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = path;; ++p) {
        if (*p == '/' || *p == 0) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
            if (!*p) break;
        } else {
            cur += *p;
        }
    }
    return parts;
}

// Cut to FOLDER_PATH_SIZE-1 bytes. Callers that must not truncate check the length first.
void write_out(char* buffer, const std::string& text) { copy_text(buffer, text.c_str(), FOLDER_PATH_SIZE); }

} // namespace

// ---- FOLDER -----------------------------------------------------------------

FOLDER::FOLDER() {
    // A default folder is "$APP", found through the same lookup as set, so a custom "$APP"
    // variable or a base path applies.
    path[0] = 0;
    set("$APP");
}

// The text is taken as is, cut to fit, with nothing checked on disk.
FOLDER::FOLDER(const char* native_path) { copy_text(path, native_path, sizeof path); }

// Only the path is copied; the DATA_DEVICE_CLIENT base starts fresh.
FOLDER::FOLDER(const FOLDER& other) : DATA_DEVICE_CLIENT() { memcpy(path, other.path, sizeof path); }

FOLDER& FOLDER::operator=(const FOLDER& other) {
    if (this != &other) memcpy(path, other.path, sizeof path);
    return *this;
}

FOLDER::~FOLDER() = default;

bool FOLDER::set(const char* text, bool create, const FOLDER* base, bool create_root, bool no_fallback,
                 bool local_only) {
    // An unknown variable name is passed on to resolve_path_variable and its fatal_error.
    return set_folder(this, text, create, base, create_root, no_fallback, local_only, true);
}

bool folder_set_checked(FOLDER* folder, const char* text, const FOLDER* base) {
    // Creates nothing but allows fallbacks. An unknown variable or a null folder gives false, with
    // the folder, if any, left at "$APP".
    return folder && set_folder(folder, text, false, base, false, false, false, false);
}

bool folder_set_lexical(FOLDER* folder, const char* text, const FOLDER* base) {
    // Only the variable part is resolved on disk, through a default "$APP" folder. The rest is
    // pure text: "." is dropped, ".." drops the last part, or nothing at "/". With $APP at /opt/p,
    // "$APP/x/../y" gives "/opt/p/y". folder is written only on success.
    if (!folder || !text || text[0] != '$') return false;
    const char* rest = text;
    while (*rest && *rest != '/' && *rest != '\\') ++rest;
    FOLDER start;
    if (!folder_set_checked(&start, std::string(text, static_cast<size_t>(rest - text)).c_str(), base)) return false;
    std::string tail = rest;
    for (char& c : tail)
        if (c == '\\') c = '/'; // a separator too in stored text
    std::vector<std::string> parts;
    for (const std::string& part : components((std::string(start.path) + "/" + tail).c_str())) {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != ".") {
            if (part.size() > static_cast<size_t>(COMPONENT_MAX)) return false;
            parts.push_back(part);
        }
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    if (out.empty()) out = "/";
    if (out.size() >= FOLDER_PATH_SIZE) return false;
    write_out(folder->path, out);
    return true;
}

bool folder_plan(const char* text, const FOLDER& current, const FOLDER* base, bool create_root, bool no_fallback,
                 FOLDER_PLAN* plan, bool control_allowed) {
    // Nothing is made. malformed marks text that is not a variable or whose parts
    // stored_path_parts refuses. An unknown or over-long variable, a failed resolution, or
    // path_too_long also returns false, but without malformed.
    if (!plan) return false;
    plan->malformed = false;
    plan->name_problem = STORED_NAME_OK;
    plan->path_too_long = false;
    plan->parts.clear();
    const char* rest = text;
    while (rest && *rest && *rest != '/' && *rest != '\\') ++rest;
    if (!text || text[0] != '$' || !stored_path_parts(rest, &plan->parts, control_allowed, &plan->name_problem)) {
        plan->malformed = true;
        return false;
    }
    plan->variable_text.assign(text, static_cast<size_t>(rest - text));
    const char* name = plan->variable_text.c_str();
    if (plan->variable_text.size() > static_cast<size_t>(VARIABLE_NAME_MAX) || !variable_known(name)) return false;
    // Resolved as set resolves it, nothing made.
    FOLDER f(current);
    // The flag is global and set only around these two calls, so later set calls create folders
    // again. variable_known was checked above, so neither call meets an unknown name.
    planning = true;
    bool ok = resolve_path_variable(&f, name, false, base, true, false) ||
              resolve_path_variable(&f, name, create_root, base, no_fallback, false);
    planning = false;
    if (!ok) return false;
    plan->variable = f;
    std::string path = f.path;
    for (const std::string& part : plan->parts) {
        if (path != "/") path += "/";
        // Each stored part is turned into internal text before joining, as the planned folder
        // would hold it.
        path += native_to_internal(part.c_str());
    }
    if (path.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) {
        plan->path_too_long = true;
        return false;
    }
    write_out(plan->folder.path, path);
    return true;
}

bool resolve_path_variable(FOLDER* folder, const char* name, bool create, const FOLDER* base, bool no_fallback,
                           bool local_only) {
    // Every failure leaves folder at "$APP". A custom variable shadows a built-in of exactly the
    // same name.
    if (!folder) return false;
    if (!name) {
        resolve_app(folder);
        return false;
    }
    if (PATH_VARIABLE* custom = find_custom(name)) {
        *folder = custom->folder;
        return true;
    }
    INT_S32 drive = 0;
    BUILTIN id = builtin_of(name, &drive);
    bool system = !local_only;
    bool ok = false;
    switch (id) {
    // Unknown names end here. set_folder and folder_plan check variable_known first when they must
    // not.
    case VAR_UNKNOWN: fatal_error(0x0C, name);
    case VAR_APP: resolve_app(folder); return true;
    // With no base, folder keeps whatever it already held.
    case VAR_HERE:
        if (base) *folder = *base;
        return true;
    case VAR_ROOT: ok = folder->set_drive(drive); break;
    case VAR_APPDATA:
        // The fallback search only looks for existing folders, even with create set.
        ok = appdata_first(folder, create) || (!no_fallback && data_search(folder, false));
        break;
    case VAR_USERAPP:
    case VAR_SYSAPP: {
        SYSTEM_FOLDER_TYPE type = id == VAR_USERAPP ? SYSTEM_FOLDER_USER_APP : SYSTEM_FOLDER_SYS_APP;
        // local_only skips the per-user and system folders. The fallback is "$APP" itself, which
        // counts as success.
        if (system && system_first(folder, type, create)) return true;
        if (no_fallback) break;
        resolve_app(folder);
        return true;
    }
    case VAR_USERDATA:
    case VAR_USERPREFS:
    case VAR_USERSAVES:
    case VAR_SYSDATA:
    case VAR_SYSPREFS: {
        SYSTEM_FOLDER_TYPE type = id == VAR_USERDATA    ? SYSTEM_FOLDER_USER_DATA
                                  : id == VAR_USERPREFS ? SYSTEM_FOLDER_USER_PREFS
                                  : id == VAR_USERSAVES ? SYSTEM_FOLDER_USER_SAVES
                                  : id == VAR_SYSDATA   ? SYSTEM_FOLDER_SYS_DATA
                                                        : SYSTEM_FOLDER_SYS_PREFS;
        // Unlike "$APPDATA", the fallback search here may create "$APP/data".
        ok = (system && system_first(folder, type, create)) || (!no_fallback && data_search(folder, create));
        break;
    }
    case VAR_DATA:
        // Order: user data, system data, then "$APP/data", then any "data" found upward. Without
        // no_fallback, "$DATA" ends at "$APP" and still returns true.
        if ((system && (system_first(folder, SYSTEM_FOLDER_USER_DATA, create) ||
                        system_first(folder, SYSTEM_FOLDER_SYS_DATA, create))) ||
            appdata_first(folder, create))
            return true;
        if (no_fallback) break;
        if (!data_search(folder, create)) resolve_app(folder);
        return true;
    case VAR_TEMP: {
        // Always created, and only ever a folder of this user's own.
        if (system && system_first(folder, SYSTEM_FOLDER_TEMP, true)) return true;
        if (no_fallback) break;
        FOLDER f("");
        resolve_app(&f);
        if (planning) {
            if (!enter_or_plan(&f, "temp", true)) break;
            *folder = f;
            return true;
        }
        // Checked before enter_private_folder, so only a "temp" that this run made is noted for
        // removal at exit.
        FOLDER before(f);
        bool existed = before.enter("temp", false);
        if (enter_private_folder(&f, "temp", true)) {
            // Made by this run: removed again at its end.
            if (!existed) note_local_temp_made(f.path);
            *folder = f;
            return true;
        }
        break;
    }
    case VAR_FONTDATA:
        ok = (system && resource_first(folder, "fonts")) || (!no_fallback && resource_search(folder, "fonts"));
        break;
    case VAR_ICONDATA:
        // An icon path set with set_icon_path wins over every search, local_only included.
        if (icon_set) {
            memcpy(folder->path, icon_path, sizeof icon_path);
            return true;
        }
        ok = (system && resource_first(folder, "icons")) || (!no_fallback && resource_search(folder, "icons"));
        break;
    }
    if (!ok) resolve_app(folder);
    return ok;
}

// ---- custom variables, base and icon paths -----------------------------------

void define_path_variable(const char* name, const FOLDER* folder) {
    // An existing name is overwritten in place, so names stay unique. If allocation or append
    // fails, the variable is silently not defined.
    if (!folder) return;
    if (PATH_VARIABLE* v = find_custom(name)) {
        v->folder = *folder;
        return;
    }
    PATH_VARIABLE* v = new (std::nothrow) PATH_VARIABLE(name ? name : "", *folder);
    if (v && !path_variables().append(v)) delete v;
}

void remove_path_variable(const char* name) {
    // Only the first match is removed; define_path_variable keeps names unique, so there is at
    // most one.
    PTRARRAY& table = path_variables();
    for (INT_S32 i = 0; i < table.count; ++i) {
        if (strcmp(static_cast<PATH_VARIABLE*>(table.items[i])->name.c_str(), name ? name : "") == 0) {
            table.remove_unordered(i);
            return;
        }
    }
}

void set_base_path(const FOLDER* folder, const char* app_name) {
    // A null folder keeps the earlier base text but still turns the base on.
    if (folder) memcpy(base_path, folder->path, sizeof base_path);
    base_set = true;
    // A folder name holds no more: a longer name is cut at its last whole
    // character that fits.
    copy_text(base_app_name, stored_text_cut(app_name).c_str(), sizeof base_app_name);
    // Reprints every variable, since nearly all of them depend on the base.
    announce("\nBase Path Changed:\n\n");
}

void clear_base_path() {
    base_set = false;
    announce("\nBase Path Changed:\n\n");
}

bool base_path_is_set() { return base_set; }

// An empty stored base gives the program's own folder. The name is cut to size bytes.
void get_base_path(FOLDER* out, char* app_name_out, INT_S16 size) {
    if (out) {
        if (base_path[0])
            memcpy(out->path, base_path, sizeof base_path);
        else
            get_system_folder(out, SYSTEM_FOLDER_APP, nullptr, false);
    }
    if (app_name_out && size > 0) copy_text(app_name_out, base_app_name, static_cast<size_t>(size));
}

void set_icon_path(const FOLDER* folder) {
    if (folder) memcpy(icon_path, folder->path, sizeof icon_path);
    icon_set = true;
    announce("\nIcon Path Changed:\n\n");
}

void clear_icon_path() {
    icon_set = false;
    announce("\nIcon Path Changed:\n\n");
}

// An empty stored icon path gives the program's own folder.
void get_icon_path(FOLDER* out) {
    if (!out) return;
    if (icon_path[0])
        memcpy(out->path, icon_path, sizeof icon_path);
    else
        get_system_folder(out, SYSTEM_FOLDER_APP, nullptr, false);
}

// ---- trace --------------------------------------------------------------------

void set_path_trace_sink(PATH_TRACE_SINK sink) { trace_sink = sink; }

PATH_TRACE_SINK get_path_trace_sink() { return trace_sink; }

// Arms the one-time default path trace in set_folder.
void path_trace_start_up_finished() { start_up_finished = true; }

void path_trace() {
    if (!trace_sink) return;
    static const char* const names[] = {"$APP",    "$APPDATA", "$USERAPP", "$USERDATA", "$USERPREFS",
                                        "$SYSAPP", "$SYSDATA", "$SYSPREFS", "$DATA",    "$TEMP",
                                        "$ROOT0",  "$ROOT1",   "$ROOT2",    "$FONTDATA", "$ICONDATA"};
    // Each variable appears twice: as resolved normally, and in parentheses as resolved with
    // local_only. Resolving "$TEMP" makes its folder here, as every resolution of it does.
    for (const char* name : names) {
        FOLDER normal(""), local("");
        resolve_path_variable(&normal, name, false, nullptr, false, false);
        resolve_path_variable(&local, name, false, nullptr, false, true);
        std::string line = std::string(name) + " => " + normal.path + " (" + local.path + ")\n";
        emit(line.c_str());
    }
}

// ---- portable and relative text -------------------------------------------------

void FOLDER::get_portable_path(char* buffer, const FOLDER* relative_to) const {
    if (!buffer) return;
    // With relative_to, the text is "$HERE"-based as seen from that folder.
    if (relative_to) {
        relative_to->get_relative_path(this, buffer);
        return;
    }
    static const char* const names[] = {"$APP", "$SYSAPP", "$APPDATA", "$USERDATA", "$TEMP", "$FONTDATA",
                                        "$ICONDATA"};
    std::vector<std::string> known;
    // Each variable is resolved fresh. The list order decides which name wins when several share
    // one folder, "$APP" first.
    for (const char* name : names) {
        FOLDER f(*this);
        f.set(name);
        known.push_back(f.path);
    }
    // Walk up until a variable's folder or the root is met.
    std::string p = path, suffix;
    // Each level up moves its last part into suffix. With $USERDATA at /h/share/p, the folder
    // /h/share/p/fonts/x gives "$USERDATA/fonts/x". If no variable matches on the way, the text
    // starts from "$ROOTn" of this folder's drive.
    for (;;) {
        for (size_t i = 0; i < known.size(); ++i) {
            if (p == known[i]) {
                write_out(buffer, names[i] + suffix);
                return;
            }
        }
        size_t slash = p.rfind('/');
        if (p == "/" || slash == std::string::npos) {
            char root[16];
            snprintf(root, sizeof root, "$ROOT%d", static_cast<int>(get_drive_index()));
            write_out(buffer, root + suffix);
            return;
        }
        suffix = "/" + p.substr(slash + 1) + suffix;
        // "/a" shortens to "/", not to the empty text.
        p.resize(slash == 0 ? 1 : slash);
    }
}

void FOLDER::get_relative_path(const FOLDER* target, char* buffer) const {
    if (!target || !buffer) return;
    // Across drives no relative text exists, so the target's portable text is used.
    if (get_drive_index() != target->get_drive_index()) {
        target->get_portable_path(buffer);
        return;
    }
    std::vector<std::string> from = components(path), to = components(target->path);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
    // From /a/b/c to /a/d/e the common part is "a", giving "$HERE/../../d/e/"; walk ignores the
    // trailing slash. The same folder gives "$HERE".
    std::string text = "$HERE";
    for (size_t i = common; i < from.size(); ++i) text += "/..";
    if (common < to.size()) {
        text += "/";
        for (size_t i = common; i < to.size(); ++i) text += to[i] + "/";
    }
    write_out(buffer, text);
}

const char* expand_path(const char* text, const char* file_name) {
    // One static buffer: each call overwrites the text the last call returned.
    static char buffer[FOLDER_PATH_SIZE];
    FOLDER app("");
    resolve_app(&app);
    std::string s = app.path;
    std::string part;
    const char* p = text ? text : "";
    for (;;) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        part.assign(p, static_cast<size_t>(end - p));
        if (!part.empty()) {
            // A variable replaces everything built so far; ".." cuts text without looking at disk.
            // With $APP at /opt/p, "sub/../y" gives "/opt/p/y".
            if (part[0] == '$') {
                FOLDER f(app);
                f.set(part.c_str());
                s = f.path;
            } else if (part == "..") {
                size_t cut = s.find_last_of("/\\");
                if (cut == std::string::npos)
                    s.clear();
                else
                    s.resize(cut == 0 ? 1 : cut);
            } else {
                if (s.empty() || s.back() != '/') s += '/';
                s += part;
            }
        }
        if (!*end) break;
        p = end + 1;
    }
    if (file_name) {
        if (s.empty() || s.back() != '/') s += '/';
        s += file_name;
    }
    copy_text(buffer, s.c_str(), sizeof buffer);
    return buffer;
}

// ---- unique names -----------------------------------------------------------

bool FOLDER::make_unique_name(char* buffer, INT_S16 size, const char* suffix) const {
    // Names are eight hex digits and the suffix, so size must fit the suffix plus nine bytes. For
    // a tick count of 0x1A2B and ".tmp", the first try is "00001A2B.tmp". Up to 65536 numbers are
    // tried in a row. On success an empty file with mode 0600 is left under that name.
    if (!buffer || !suffix || size < static_cast<INT_S32>(strlen(suffix)) + 9) return false;
    INT_U32 number = static_cast<INT_U32>(host_ticks_ms());
    // Creating the file exclusively both tests and reserves the name, so a
    // name that someone else takes meanwhile is never handed out.
    for (INT_U32 tries = 0; tries < 0x10000; ++tries, ++number) {
        snprintf(buffer, static_cast<size_t>(size), "%08X%s", number, suffix);
        std::string native = internal_to_native(get_path(buffer));
        int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        // Any error other than the name being taken ends the search at once.
        if (errno != EEXIST) return false;
    }
    return false;
}

// ---- stored form --------------------------------------------------------------

bool FOLDER::put_to_data_device(DATA_DEVICE& device) {
    char text[FOLDER_PATH_SIZE];
    // Zeroing the unused bytes makes the stored record depend only on the portable text. Each
    // record is one tag byte and FOLDER_PATH_SIZE text bytes.
    memset(text, 0, sizeof text);
    get_portable_path(text);
    text[FOLDER_PATH_SIZE - 1] = 0;
    if (!device.write_uint8(STORED_PORTABLE)) return false;
    return device.write(text, FOLDER_PATH_SIZE) == FOLDER_PATH_SIZE && !device.error;
}

bool FOLDER::get_from_data_device(DATA_DEVICE& device) {
    INT_U8 id = 0;
    char text[FOLDER_PATH_SIZE];
    // Reads the record written by put_to_data_device. Once the bytes are read, the result is true
    // even if the folder had to fall back to "$APP".
    if (!device.read_uint8(id)) return false;
    if (device.read(text, FOLDER_PATH_SIZE) != FOLDER_PATH_SIZE || device.error) return false;
    text[FOLDER_PATH_SIZE - 1] = 0;
    // Built on a copy, so *this changes only once, at the end.
    FOLDER result(*this);
    if (id == STORED_PORTABLE) {
        // A variable this program does not know leaves "$APP", as a missing
        // folder does; stored data never ends the program.
        set_folder(&result, text, false, nullptr, false, false, false, false);
    } else if (id == STORED_WINDOWS) {
        std::string native = text;
        for (char& c : native)
            if (c == '\\') c = '/';
        // Backslashes become slashes, and only an absolute path is accepted; any other text gives
        // "$APP".
        if (native.empty() || native[0] != '/' || !result.set_native(native.c_str())) resolve_app(&result);
    } else {
        resolve_app(&result);
    }
    // A folder that is not there on this machine also falls back to "$APP".
    if (!is_directory(result.path)) resolve_app(&result);
    *this = result;
    return true;
}

bool folder_text_known(const char* text) {
    // Text that is not a variable counts as known. A variable name is cut to VARIABLE_NAME_MAX, as
    // set_folder cuts it.
    if (!text || text[0] != '$') return true;
    const char* end = text;
    while (*end && *end != '/' && *end != '\\') ++end;
    size_t len = static_cast<size_t>(end - text);
    if (len > static_cast<size_t>(VARIABLE_NAME_MAX)) len = VARIABLE_NAME_MAX;
    char name[VARIABLE_NAME_MAX + 1];
    memcpy(name, text, len);
    name[len] = 0;
    return variable_known(name);
}
