#include "engine/install_worker.h"

#include "engine/database.h"
#include "engine/platform_filter.h"
#include "foundation/file_system.h"
#include "foundation/package.h"
#include "foundation/text_file.h"
#include "platform/os_services.h"
#include "platform/registry_store.h"
#include "platform/shortcuts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

INT_S32 install_step_counter = 0;
INT_S32 install_step_limit = 0;
INT_S32 install_error_count = 0;
INT_U8 install_stopped = 0;
INT_U8 install_log_failed = 0;
FOLDER* install_log_folder = nullptr;
INSTALL_DIALOG_HOOKS install_dialog_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

const char* const LOG_NAME = "install_log.txt";
const char* const UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const size_t TEXT_BUFFER_SIZE = 1024;

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

std::string native_path_of(const FOLDER& folder, const char* name) {
    return internal_to_native(folder.get_path(name));
}

bool is_link(const FOLDER& folder, const char* name) {
    struct stat st;
    return lstat(native_path_of(folder, name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

INSTALLATION* chosen_installation(DATABASE* db) {
    INT_S16 i = db->settings.installation;
    return db->installations && i >= 0 && i < db->installation_count ? &db->installations[i] : nullptr;
}

const char* language_text(DATABASE* db, INT_S32 slot) {
    INT_S16 i = db->settings.language;
    if (!db->languages || i < 0 || i >= db->language_count) return "";
    return db->languages[i].text[slot];
}

void progress(INSTALL_DIALOG* dialog, INT_S32 percent, const char* text) {
    if (dialog && install_dialog_hooks.progress) install_dialog_hooks.progress(dialog, percent, text);
}

void copy_error_question(INSTALL_DIALOG* dialog, DATABASE* db, const char* path) {
    if (!dialog || !install_dialog_hooks.copy_error) return;
    char text[TEXT_BUFFER_SIZE];
    format_copy_error(text, sizeof text, language_text(db, COPY_ERROR_MSG), path);
    install_dialog_hooks.copy_error(dialog, db, text);
}

// --- the log ---

// The log is a file of this install: a link planted under its name is
// neither written through nor replaced.
bool create_log() {
    if (is_link(*install_log_folder, LOG_NAME)) return false;
    TEXT_FILE log;
    if (!log.open(install_log_folder, LOG_NAME, TEXT_FILE_WRITE, false)) return false;
    return log.close();
}

void append_log(const std::string& line) {
    if (is_link(*install_log_folder, LOG_NAME)) return;
    TEXT_FILE log;
    if (!log.open(install_log_folder, LOG_NAME, TEXT_FILE_APPEND, false)) return;
    log.write_string(line.c_str());
    log.close();
}

// --- folders ---

enum ROOT_KIND { ROOT_REFUSED, ROOT_INSTALL, ROOT_OWN };

// "$APP", "$BASE" and "$HERE" stand for the destination root while
// installing; the per-user and system variables name this application's own
// folders. Anything else ("$ROOT0", "$TEMP", custom variables) points
// elsewhere.
ROOT_KIND root_kind(const char* name) {
    static const char* const install[] = {"$APP", "$BASE", "$HERE", "$APPDATA", "$INSTDATA"};
    static const char* const own[] = {"$USERAPP", "$USERDATA", "$USERPREFS", "$USERSAVES",
                                      "$SYSAPP",  "$SYSDATA",  "$SYSPREFS",  "$DATA"};
    for (const char* n : install)
        if (strcasecmp(name, n) == 0) return ROOT_INSTALL;
    for (const char* n : own)
        if (strcasecmp(name, n) == 0) return ROOT_OWN;
    return ROOT_REFUSED;
}

// Whether a text's leading variable is one that resolves without ending the
// program; texts read from a package or an old log must never name an
// unknown one. Text without a variable is left to FOLDER::set to refuse.
bool variable_is_known(const char* text) {
    if (!text || text[0] != '$') return true;
    const char* end = text;
    while (*end && *end != '/' && *end != '\\') ++end;
    std::string name(text, static_cast<size_t>(end - text));
    if (root_kind(name.c_str()) != ROOT_REFUSED) return true;
    static const char* const others[] = {"$TEMP", "$FONTDATA", "$ICONDATA"};
    for (const char* n : others)
        if (strcasecmp(name.c_str(), n) == 0) return true;
    if (name.size() < 5 || strncasecmp(name.c_str(), "$ROOT", 5) != 0) return false;
    for (size_t i = 5; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Text that only the destination root gives a meaning to.
bool depends_on_root(const char* text) {
    if (!text || text[0] != '$') return true;
    const char* end = text;
    while (*end && *end != '/' && *end != '\\') ++end;
    return root_kind(std::string(text, static_cast<size_t>(end - text)).c_str()) == ROOT_INSTALL;
}

bool real_path(const FOLDER& folder, std::string* out) {
    char* resolved = realpath(internal_to_native(folder.path).c_str(), nullptr);
    if (!resolved) return false;
    *out = resolved;
    free(resolved);
    return true;
}

bool lies_inside(const std::string& path, const std::vector<std::string>& roots) {
    for (const std::string& root : roots) {
        if (root == "/" || path == root) return true;
        if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
            return true;
    }
    return false;
}

bool folder_inside(const FOLDER& folder, const std::vector<std::string>& roots) {
    std::string real;
    return real_path(folder, &real) && lies_inside(real, roots);
}

mode_t current_umask() {
    static mode_t mask = [] {
        mode_t m = umask(022);
        umask(m);
        return m;
    }();
    return mask;
}

// Writes the entry into folder/name without following anything planted
// there: the bytes go into a fresh name reserved exclusively in the
// destination folder, and the finished file is renamed over the name.
bool unpack_file(PACKAGE* package, const FOLDER& folder, const char* name, const char* packed_name) {
    if (!package) return false;
    std::string target = native_path_of(folder, name);
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;

    char temp_name[64];
    if (!folder.make_unique_name(temp_name, static_cast<INT_S16>(sizeof temp_name), ".install")) return false;
    std::string temp_file = native_path_of(folder, temp_name);
    bool ok = package->extract(&folder, temp_name, packed_name, nullptr, 0);
    // The reservation is private (0600); the installed file gets the usual
    // mode for new files.
    if (ok) ok = chmod(temp_file.c_str(), 0666 & ~current_umask()) == 0;
    if (ok) ok = rename(temp_file.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp_file.c_str());
    return ok;
}

// --- the steps ---

void step_start(DATABASE* db, INSTALL_DIALOG* dialog) {
    set_idle_wait(0);
    install_error_count = 0;
    install_log_failed = 0;
    INSTALLATION* in = chosen_installation(db);
    if (!db->sys_info.system_folders || (in && !in->allow_system_paths)) db->use_system_paths = 0;
    install_step_limit = (in ? in->file_count : 0) + 1;

    if (!db->package) {
        // Only read: an install never creates or rewrites the package.
        PACKAGE* package = new PACKAGE(&db->data_folder, "installer.pkg", false, -1, false, true);
        if (!package->file) {
            delete package;
            return;
        }
        db->package = package;
    }
    install_step_counter = 1;
    progress(dialog, 0, language_text(db, INSTALLING_STRING));

    FOLDER install_root;
    install_root.set("$app");
    set_base_path(&install_root, db->application.app_string);
    bool root_ok = db->use_system_paths ? install_root.set("$SYSAPP", false, nullptr, true, true)
                                        : variable_is_known(db->install_path) &&
                                              install_root.set(db->install_path, true, nullptr, true);
    set_base_path(&install_root, db->application.app_string);

    bool log_ok = false;
    if (root_ok && in) {
        if (db->use_system_paths && db->log.system_dest_path_from_inst_loc[0])
            log_ok = set_install_folder(install_log_folder, db->log.system_dest_path_from_inst_loc, true, nullptr,
                                        true, true, &install_root);
        else
            log_ok = set_install_folder(install_log_folder, db->log.dest_path_from_inst_loc, true, &install_root,
                                        false, false, &install_root);
    }
    if (!root_ok || !log_ok) {
        // Nothing may be written anywhere now: "$APP" is the program's folder
        // again and no later step runs until the page changes.
        clear_base_path();
        install_stopped = 1;
        if (dialog && install_dialog_hooks.path_error) install_dialog_hooks.path_error(dialog, db);
        return;
    }

    if (!create_log()) {
        install_log_failed = 1;
        copy_error_question(dialog, db, install_log_folder->get_path(LOG_NAME));
        return;
    }
    append_log(format("Installed Files\n---------------\n\nLanguage: %s\n", language_text(db, LANGUAGE_NAME)));
    append_log(format("Settings: %d %d %s\n", static_cast<int>(db->database_number), db->use_system_paths ? 1 : 0,
                      db->install_path));
    append_log(format("%s\n", db->desktop_check_message));
}

void step_file(DATABASE* db, INSTALL_DIALOG* dialog) {
    INSTALLATION* in = chosen_installation(db);
    INT_S32 index = install_step_counter - 1;
    if (!in || index >= in->file_count) {
        ++install_step_counter;
        return;
    }
    INSTALL_FILE& file = in->files[index];
    if (!file.packed_name[0] || !platform_matches(db, &file.platform)) {
        ++install_step_counter;
        return;
    }

    FOLDER install_root; // "$APP" is the destination root while installing
    FOLDER destination(install_root);
    bool system = db->use_system_paths && file.system_dest_path_from_inst_loc[0];
    const char* path_text = system ? file.system_dest_path_from_inst_loc : file.dest_path_from_inst_loc;
    bool folder_ok = system ? set_install_folder(&destination, path_text, true, &install_root, true, false, &install_root)
                            : set_install_folder(&destination, path_text, true, &install_root, false, false, &install_root);
    const char* name = file.dest_name[0] ? file.dest_name : file.src_name;

    char display[TEXT_BUFFER_SIZE];
    install_display_text(display, sizeof display, path_text, name);
    progress(dialog, install_step_limit > 0 ? install_step_counter * 100 / install_step_limit : 0, display);

    enum { UNPACK, SKIP, FAIL } decision = UNPACK;
    if (!folder_ok || !is_plain_name(name)) {
        decision = FAIL;
    } else if (file.overwrite == 2) {
        if (destination.file_exists(name)) decision = SKIP;
    } else if (file.overwrite == 1) {
        FILE_INFO info;
        if (destination.file_exists(name) && destination.get_file_info(name, &info) &&
            !(static_cast<INT_U32>(db->build_stamp) > info.modified))
            decision = SKIP;
    }
    if (decision == UNPACK && !unpack_file(db->package, destination, name, file.packed_name)) decision = FAIL;

    std::string path = destination.get_path(name);
    if (decision == UNPACK)
        append_log(format("Installed \"%s\"\n", path.c_str()));
    else if (decision == SKIP)
        append_log(format("Skipped \"%s\"\n", path.c_str()));
    else
        append_log(format("\"%s\" failed to unpack (%s)\n", path.c_str(), file.packed_name));

    if (decision == FAIL) {
        ++install_error_count;
        copy_error_question(dialog, db, path.c_str());
    }
    ++install_step_counter;
}

// A shortcut's target or working folder: the system text with system paths
// when it is not empty, else the plain one; none when both are empty or the
// folder is refused.
bool shortcut_folder(DATABASE* db, FOLDER* folder, const char* system_text, const char* text,
                     const FOLDER* install_root) {
    if (db->use_system_paths && system_text[0])
        return set_install_folder(folder, system_text, true, install_root, true, false, install_root);
    if (text[0]) return set_install_folder(folder, text, true, install_root, false, false, install_root);
    return false;
}

void step_shortcuts(DATABASE* db, INSTALL_DIALOG* dialog) {
    INSTALLATION* in = chosen_installation(db);
    FOLDER install_root;
    for (INT_S32 i = 0; in && i < in->shortcut_count; ++i) {
        INSTALL_SHORTCUT& s = in->shortcuts[i];
        if (!platform_matches(db, &s.platform)) continue;
        FOLDER target(install_root), working(install_root);
        bool has_target = shortcut_folder(db, &target, s.system_target_folder, s.target_folder, &install_root);
        bool has_working = shortcut_folder(db, &working, s.system_path, s.path, &install_root);
        std::string target_text = has_target ? target.get_path() : "null";
        std::string working_text = has_working ? working.get_path() : "null";
        // A link whose name would leave its folder is never made, so it is
        // not logged as made either.
        if (!is_plain_name(s.link_name)) continue;
        if (!s.menu_folder[0]) {
            if (!db->desktop_shortcut || !db->sys_info.desktop_icons) continue;
            progress(dialog, 100, language_text(db, INSTALLING_DESKTOP_SHORTCUT));
            create_desktop_shortcut(s.type, s.target_name, s.arguments, s.link_name, has_working ? &working : nullptr,
                                    s.extra_text, has_target ? &target : nullptr);
            append_log(format("create_desktop_shortcut( %d, \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\" );\n",
                              s.type, s.target_name, s.arguments, s.link_name, working_text.c_str(), s.extra_text,
                              target_text.c_str()));
        } else {
            if (!db->menu_shortcut || !db->sys_info.desktop_menu || !is_menu_folder_name(s.menu_folder)) continue;
            progress(dialog, 100, language_text(db, INSTALLING_MENU_SHORTCUT));
            create_os_menu_shortcut(s.type, s.target_name, s.arguments, s.link_name, s.menu_folder,
                                    has_working ? &working : nullptr, s.extra_text, has_target ? &target : nullptr);
            append_log(format(
                "create_os_menu_shortcut( %d, \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\" );\n", s.type,
                s.target_name, s.arguments, s.link_name, s.menu_folder, working_text.c_str(), s.extra_text,
                target_text.c_str()));
        }
    }
    ++install_step_counter;
}

void register_uninstaller(DATABASE* db, INSTALLATION* in) {
    // The name becomes a registry key and the file name a path: each must be
    // one plain name.
    if (!in || !is_plain_name(in->uninstaller_name) || !is_plain_name(in->uninstaller_filename)) return;
    FOLDER install_root;
    FOLDER folder(install_root);
    bool ok = db->use_system_paths && in->uninstaller_syspath[0]
                  ? set_install_folder(&folder, in->uninstaller_syspath, true, &install_root, true, false, &install_root)
                  : set_install_folder(&folder, in->uninstaller_path, true, &install_root, false, false, &install_root);
    if (!ok || !folder.file_exists(in->uninstaller_filename)) return;

    std::string command = folder.get_path(in->uninstaller_filename);
    REGISTRY_KEY* uninstall = registry_create_key(REGISTRY_LOCAL_MACHINE, UNINSTALL_KEY);
    if (!uninstall) return;
    REGISTRY_KEY* key = registry_create_sub_key(uninstall, in->uninstaller_name);
    if (key) {
        bool written = registry_set_string(key, "DisplayName", in->uninstaller_name) &&
                       registry_set_string(key, "UninstallString", command.c_str());
        registry_close_key(key);
        if (written) append_log(format("RegKey \"%s\"\n", in->uninstaller_name));
    }
    registry_close_key(uninstall);
}

void step_finish(DATABASE* db, INSTALL_DIALOG* dialog) {
    INSTALLATION* in = chosen_installation(db);
    if (in && in->uninstaller_name[0] && in->uninstaller_filename[0]) register_uninstaller(db, in);
    clear_base_path();
    if (dialog) {
        if (install_dialog_hooks.finished) install_dialog_hooks.finished(dialog);
        progress(dialog, 100, language_text(db, COMPLETE));
    }
    ++install_step_counter;
    if (install_error_count)
        append_log(format("Installation completed with %d errors.\n", static_cast<int>(install_error_count)));
    else
        append_log("Installation completed without any errors.\n");
    set_idle_wait(50);
}

} // namespace

// --- pieces ---

bool is_plain_name(const char* name) {
    if (!name || !name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    return !strchr(name, '/') && !strchr(name, '\\');
}

bool set_install_folder(FOLDER* folder, const char* text, bool create, const FOLDER* base, bool create_root,
                        bool no_fallback, const FOLDER* install_root) {
    if (!folder || !install_root) return false;
    FOLDER start(*folder);
    *folder = *install_root;
    if (!text || text[0] != '$') return false;

    const char* end = text;
    while (*end && *end != '/' && *end != '\\') ++end;
    std::string variable(text, static_cast<size_t>(end - text));
    ROOT_KIND kind = root_kind(variable.c_str());
    if (kind == ROOT_REFUSED) return false;

    std::vector<std::string> parts;
    for (const char* p = end; *p;) {
        while (*p == '/' || *p == '\\') ++p;
        const char* e = p;
        while (*e && *e != '/' && *e != '\\') ++e;
        if (e > p) {
            std::string part(p, static_cast<size_t>(e - p));
            if (part == "..") return false;
            if (part != ".") parts.push_back(part);
        }
        p = e;
    }

    std::vector<std::string> roots;
    std::string real;
    if (real_path(*install_root, &real)) roots.push_back(real);
    FOLDER resolved(start);
    if (!resolved.set(variable.c_str(), false, base, create_root, no_fallback)) return false;
    if (kind == ROOT_OWN) {
        // The variable's own first choice: this application's folder there.
        FOLDER own(start);
        if (resolve_path_variable(&own, variable.c_str(), false, base, true, false) && real_path(own, &real))
            roots.push_back(real);
    }
    if (!folder_inside(resolved, roots)) return false;
    for (const std::string& part : parts) {
        if (!resolved.enter(part.c_str(), create) || !folder_inside(resolved, roots)) return false;
    }
    *folder = resolved;
    return true;
}

void install_display_text(char* out, size_t size, const char* path_text, const char* name) {
    if (!out || size == 0) return;
    if (!path_text) path_text = "";
    if (!name) name = "";
    size_t length = strlen(path_text);
    const char* separator = length && path_text[length - 1] == '/' ? "" : "/";
    std::string text = format("%s%s%s", path_text, separator, name);
    if (!text.empty() && text[0] == '$') {
        size_t slash = text.find('/', 1);
        text = slash == std::string::npos ? std::string() : text.substr(slash);
    }
    snprintf(out, size, "%s", text.c_str());
}

void format_copy_error(char* out, size_t size, const char* message, const char* path) {
    if (!out || size == 0) return;
    std::string text = message ? message : "";
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path ? path : "");
    snprintf(out, size, "%s", text.c_str());
}

// --- the worker ---

void destroy_install_log_folder() {
    delete install_log_folder;
    install_log_folder = nullptr;
}

void install_step(DATABASE* database, INSTALL_DIALOG* dialog) {
    if (!database) return;
    if (!install_log_folder) {
        install_log_folder = new FOLDER();
        atexit(destroy_install_log_folder);
    }
    if (dialog && install_dialog_hooks.question_open && install_dialog_hooks.question_open(dialog)) return;
    if (database->settings.page != PAGE_INSTALLING) {
        // Left half way: "$APP" must not go on naming the destination.
        if (install_step_counter > 0 && !install_step_done() && !install_stopped) clear_base_path();
        install_step_counter = 0;
        install_stopped = 0;
        return;
    }
    if (install_stopped) return;

    INT_S32 n = install_step_limit - 1;
    if (install_step_counter == 0)
        step_start(database, dialog);
    else if (install_step_counter <= n)
        step_file(database, dialog);
    else if (install_step_counter == n + 1)
        step_shortcuts(database, dialog);
    else if (install_step_counter == n + 2)
        step_finish(database, dialog);
}

bool install_step_done() { return install_step_counter > 0 && install_step_counter > install_step_limit + 1; }

bool read_previous_install_settings(DATABASE* database) {
    if (!database) return false;
    DATABASE* db = database;
    const char* app = db->application.app_string;

    // The destination root, found as the install finds it but never created.
    FOLDER root;
    root.set("$app");
    set_base_path(&root, app);
    bool root_ok = db->use_system_paths ? root.set("$SYSAPP", false, nullptr, false, true)
                                        : variable_is_known(db->install_path) &&
                                              root.set(db->install_path, false, nullptr, false);
    set_base_path(&root, app);

    bool system_check = db->use_system_paths && db->patch.system_dest_path_from_inst_loc[0];
    const char* place_text =
        system_check ? db->patch.system_dest_path_from_inst_loc : db->patch.dest_path_from_inst_loc;
    // Without the destination root only a system place that does not hang
    // from it can hold an earlier log.
    bool place_ok = root_ok || (system_check && !depends_on_root(place_text));
    FOLDER place(root);
    if (place_ok && (!variable_is_known(place_text) || !place.set(place_text, false, &root))) {
        if (root_ok)
            place = root;
        else
            place_ok = false;
    }
    clear_base_path();
    if (!place_ok) return false;

    TEXT_FILE log;
    if (!place.file_exists(LOG_NAME) || !log.open(&place, LOG_NAME, TEXT_FILE_READ, false)) return false;
    char line[FOLDER_PATH_SIZE + 64];
    bool found = false;
    while (log.read_line(line, true, static_cast<INT_S16>(sizeof line))) {
        if (strncmp(line, "Settings: ", 10) == 0) {
            found = true;
            break;
        }
    }
    log.close();
    if (!found) return false;

    // "%d %hd %1024c": the number (not used), the flag, then the rest of the
    // line as the earlier install path.
    const char* p = line + 10;
    char* next = nullptr;
    strtol(p, &next, 10);
    if (next == p) return false;
    p = next;
    long flag = strtol(p, &next, 10);
    if (next == p) return false;
    p = next;
    while (*p == ' ' || *p == '\t') ++p;
    char earlier_path[DATABASE_TEXT_SIZE];
    snprintf(earlier_path, sizeof earlier_path, "%s", p);
    INT_S16 earlier_flag = static_cast<INT_S16>(flag);

    if (system_check) return earlier_flag != 0;
    if (earlier_flag != 0) return false;

    set_base_path(&root, app);
    FOLDER earlier(root), current(root);
    bool both = variable_is_known(earlier_path) && variable_is_known(db->install_path) &&
                earlier.set(earlier_path, false, &root) && current.set(db->install_path, false, &root);
    clear_base_path();
    return both && earlier.equals(&current);
}

INT_U8 shortcut_type_from_name(DATABASE*, const char* name) {
    if (!name) return 0;
    if (strcasecmp(name, "application") == 0) return 1;
    if (strcasecmp(name, "weblink") == 0) return 2;
    if (strcasecmp(name, "textfile") == 0) return 3;
    return 0;
}
