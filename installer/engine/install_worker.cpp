#include "engine/install_worker.h"

#include "engine/database.h"
#include "engine/platform_filter.h"
#include "foundation/file_system.h"
#include "foundation/package.h"
#include "foundation/stored_name.h"
#include "foundation/text_file.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"
#include "host/host.h"
#include "host/host_paths.h"
#include "platform/os_services.h"
#include "platform/registry_store.h"
#include "platform/shortcuts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

INT_S32 install_step_counter = 0;
INT_S32 install_step_limit = 0;
INT_S32 install_error_count = 0;
INT_U8 install_stopped = 0;
INT_U8 install_log_failed = 0;
INT_U8 install_destination_busy = 0;
FOLDER* install_log_folder = nullptr;
std::string install_stop_reason;
INSTALL_DIALOG_HOOKS install_dialog_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

const char* const LOG_NAME = "install_log.txt";
const char* const UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const size_t TEXT_BUFFER_SIZE = 1024;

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

// --- the destination, held by descriptors ---

// "$APP", "$BASE" and "$HERE" stand for the destination root while
// installing, "$APPDATA" and "$INSTDATA" for its "data" folder; the per-user
// and system variables name this application's own folders. Anything else
// ("$ROOT0", "$TEMP", custom variables) points elsewhere.
enum ROOT_KIND { ROOT_REFUSED, ROOT_INSTALL, ROOT_INSTALL_DATA, ROOT_OWN };

ROOT_KIND root_kind(const char* name) {
    static const char* const install[] = {"$APP", "$BASE", "$HERE"};
    static const char* const install_data[] = {"$APPDATA", "$INSTDATA"};
    static const char* const own[] = {"$USERAPP", "$USERDATA", "$USERPREFS", "$USERSAVES",
                                      "$SYSAPP",  "$SYSDATA",  "$SYSPREFS",  "$DATA"};
    for (const char* n : install)
        if (strcasecmp(name, n) == 0) return ROOT_INSTALL;
    for (const char* n : install_data)
        if (strcasecmp(name, n) == 0) return ROOT_INSTALL_DATA;
    for (const char* n : own)
        if (strcasecmp(name, n) == 0) return ROOT_OWN;
    return ROOT_REFUSED;
}

// Control characters of the text as it will be used: decoded, so a run
// that stands for one counts and the marker byte itself does not.
bool has_control_character(const char* text) { return native_has_control_character(stored_text_decoded(text)); }

// --- what went wrong, for the console ---

enum FAILURE_KIND { FAILED_WRITE, FAILED_REFUSED, FAILED_MISSING };
enum SHORTCUT_FAILURE_KIND { SHORTCUT_NO_TARGET_FOLDER, SHORTCUT_REFUSED, SHORTCUT_UNWRITTEN };
struct FILE_FAILURES {
    FAILURE_KIND kind;
    std::string reason;
    INT_S32 count;
};
struct RUN_FAILURES {
    // Files by kind and reason, in the order first met.
    std::vector<FILE_FAILURES> files;
    bool log_created = false;
    // Where the log is (native), and why it is missing or incomplete.
    std::string log_path;
    std::string log_error;
    std::string uninstall_name;
    std::string uninstall_error;
    // Shortcuts asked for and not made, in the order met.
    struct SHORTCUT_FAILURE {
        SHORTCUT_FAILURE_KIND kind;
        std::string link_name;
        std::string reason;
    };
    std::vector<SHORTCUT_FAILURE> shortcuts;
};
RUN_FAILURES failures;

void count_file_failure(FAILURE_KIND kind, const std::string& reason) {
    for (FILE_FAILURES& f : failures.files) {
        if (f.kind == kind && f.reason == reason) {
            ++f.count;
            return;
        }
    }
    failures.files.push_back({kind, reason, 1});
}

// The system's words for an error; otherwise when there was none.
std::string system_reason(int error, const char* otherwise) { return error ? strerror(error) : otherwise; }

// Portable folder text split into its variable and its components as they
// will be used (decoded, UTF-8); false for text without a variable, or with
// a ".." component, a control character or a name too long once decoded.
bool split_folder_text(const char* text, std::string* variable, std::vector<std::string>* parts) {
    if (!text || text[0] != '$') return false;
    const char* end = text;
    while (*end && *end != '/' && *end != '\\') ++end;
    variable->assign(text, static_cast<size_t>(end - text));
    return stored_path_parts(end, parts);
}

// The destination of one install: its root opened once, every folder below
// it entered by descriptor and kept, the log open for appending, and the
// lock that keeps a second installer out.
struct DESTINATION {
    FOLDER root;
    int root_fd = -1;
    int log_fd = -1;
    // This application's own folders, resolved once each, by variable.
    struct ANCHOR {
        std::string path;
        int fd;
    };
    std::unordered_map<std::string, ANCHOR> anchors;
    // Every folder entered, by internal path.
    std::unordered_map<std::string, int> folders;
    // The same folders by the text that named them, so that a text is taken
    // apart once per run.
    struct OPENED {
        std::string path;
        int fd;
    };
    std::unordered_map<std::string, OPENED> by_text;
    // Reused from file to file: its buffers stay allocated.
    WHOLE_FILE file;

    // The log's folder, and what the log has been given.
    int log_folder_fd = -1;
    size_t log_bytes = 0;

    DESTINATION() : root("") {}
    ~DESTINATION() {
        close_folders();
        for (auto& a : anchors) close_descriptor(a.second.fd);
        close_descriptor(log_fd);
        close_descriptor(log_folder_fd);
        close_descriptor(root_fd);
    }
    void close_folders() {
        for (auto& f : folders) close_descriptor(f.second);
        folders.clear();
        by_text.clear();
    }
    DESTINATION(const DESTINATION&) = delete;
    DESTINATION& operator=(const DESTINATION&) = delete;
};

DESTINATION* destination = nullptr;
// Folders kept open at once; beyond that the kept ones are closed and
// entered again when needed.
const size_t FOLDERS_KEPT = 512;

void release_destination() {
    delete destination;
    destination = nullptr;
}

// Opens the folder that text names below the destination root or below one
// of this application's own folders, creating it with create; folder gets
// its path. Nothing is resolved by text below the root or the own folder,
// and no link is followed there. planned, when given, gets the folder's
// path as soon as it is known, so that a folder that cannot be made can
// still be named.
bool open_install_folder(const char* text, bool create, FOLDER* folder, int* fd, std::string* planned = nullptr) {
    if (!destination || !text) return false;
    auto known = destination->by_text.find(text);
    if (known != destination->by_text.end()) {
        *fd = known->second.fd;
        memcpy(folder->path, known->second.path.c_str(), known->second.path.size() + 1);
        return true;
    }
    std::string variable;
    std::vector<std::string> parts;
    // A folder refused by rule has no system error.
    errno = 0;
    if (!split_folder_text(text, &variable, &parts)) return false;
    ROOT_KIND kind = root_kind(variable.c_str());
    if (kind == ROOT_REFUSED) return false;

    std::string anchor = destination->root.path;
    int anchor_fd = destination->root_fd;
    if (kind == ROOT_INSTALL_DATA) {
        parts.insert(parts.begin(), "data");
    } else if (kind == ROOT_OWN) {
        std::string key = variable;
        for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        auto found = destination->anchors.find(key);
        if (found == destination->anchors.end()) {
            FOLDER own(destination->root);
            if (!resolve_path_variable(&own, variable.c_str(), create, &destination->root, true, false)) return false;
            int opened = folder_descriptor_open(internal_to_native(own.path).c_str(), false);
            if (opened < 0) return false;
            found = destination->anchors.emplace(key, DESTINATION::ANCHOR{own.path, opened}).first;
        }
        anchor = found->second.path;
        anchor_fd = found->second.fd;
    }

    // relative is native, path internal as folder paths are.
    std::string relative, path = anchor;
    for (const std::string& part : parts) {
        relative += (relative.empty() ? "" : "/") + part;
        path += (path == "/" ? "" : "/") + native_to_internal(part.c_str());
    }
    if (planned) *planned = path;
    // A path that does not fit is refused, never cut to one that does.
    if (path.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) {
        errno = ENAMETOOLONG;
        return false;
    }

    auto found = destination->folders.find(path);
    if (found != destination->folders.end()) {
        *fd = found->second;
    } else {
        int opened = folder_descriptor_open_beneath(anchor_fd, relative.c_str(), create);
        if (opened < 0) return false;
        if (destination->folders.size() >= FOLDERS_KEPT) destination->close_folders();
        // Copies that a killed run left here are ours to remove.
        whole_file_sweep(opened);
        destination->folders.emplace(path, opened);
        *fd = opened;
    }
    *folder = FOLDER(path.c_str());
    destination->by_text.emplace(text, DESTINATION::OPENED{path, *fd});
    return true;
}

// The real path of a native path that may not exist yet: its deepest
// existing folder with links resolved, then the rest as named.
bool planned_real_path(std::string native, std::string* real) {
    std::string tail;
    while (!resolved_native_path(native.c_str(), real)) {
        size_t slash = native.rfind('/');
        if (slash == std::string::npos || native == "/") return false;
        tail = native.substr(slash) + tail;
        native.resize(slash == 0 ? 1 : slash);
    }
    if (*real == "/" && !tail.empty()) real->clear();
    *real += tail;
    return true;
}

bool planned_real_path(const FOLDER& folder, std::string* real) {
    return planned_real_path(internal_to_native(folder.path), real);
}

// The folders a proposed destination may lie in: the program-files root,
// the all-users folders, the user's application and document folders and
// the home folder's own application folders (~/.local).
std::vector<std::string> destination_containers() {
    static const HOST_FOLDER_KIND kinds[] = {HOST_FOLDER_PROGRAM_FILES, HOST_FOLDER_COMMON_APP_DATA,
                                             HOST_FOLDER_COMMON_DOCUMENTS, HOST_FOLDER_APP_DATA,
                                             HOST_FOLDER_LOCAL_APP_DATA,  HOST_FOLDER_DOCUMENTS};
    std::vector<std::string> out;
    // Judged before anything is made: they need not exist yet.
    auto add = [&out](const std::string& native) {
        std::string real;
        if (planned_real_path(native, &real)) out.push_back(real);
    };
    for (HOST_FOLDER_KIND kind : kinds) {
        std::string native;
        if (host_folder_path(kind, false, &native)) add(native);
    }
    std::string home;
    if (host_home_folder(&home)) add(home + "/.local");
    return out;
}

bool strictly_inside(const std::string& path, const std::vector<std::string>& containers) {
    for (const std::string& c : containers)
        if (native_path_within(c, path, true)) return true;
    return false;
}

enum ROOT_VERDICT { ROOT_FINE, ROOT_MALFORMED, ROOT_OUTSIDE };

// Where the root lies is judged before any folder is made, as it will be
// used: decoded, links resolved. A destination the package proposes must lie
// strictly below the program's own folder (a package unpacked beside its
// installer installs beside it, whatever variable names the place), or in a
// per-user or system folder of the installation's own. One the user chose is
// taken as given, control characters in its names too: the chooser names a
// real folder. The base path is already the program's folder and the
// application's name.
ROOT_VERDICT plan_install_root(DATABASE* db, bool system_paths, const FOLDER& program_root, FOLDER_PLAN* plan) {
    if (system_paths)
        return folder_plan("$SYSAPP", program_root, nullptr, true, true, plan) ? ROOT_FINE : ROOT_OUTSIDE;
    if (!folder_plan(db->install_path, program_root, nullptr, true, false, plan, db->install_path_chosen != 0))
        return plan->malformed ? ROOT_MALFORMED : ROOT_OUTSIDE;
    if (db->install_path_chosen) return ROOT_FINE;
    std::string program_real, root_real, own_real;
    if (!resolved_native_path(internal_to_native(program_root.path).c_str(), &program_real) ||
        !planned_real_path(plan->folder, &root_real))
        return ROOT_OUTSIDE;
    if (strictly_inside(root_real, {program_real})) return ROOT_FINE;
    bool own = root_kind(plan->variable_text.c_str()) == ROOT_OWN && planned_real_path(plan->variable, &own_real) &&
               strictly_inside(own_real, destination_containers()) &&
               (root_real == own_real || strictly_inside(root_real, {own_real}));
    return own ? ROOT_FINE : ROOT_OUTSIDE;
}

// The planned root made: the variable's own folder as the install start
// makes it, then each judged name below it. A root that came out anywhere
// but where it was judged to go is not used.
bool make_install_root(const FOLDER_PLAN& plan, FOLDER* root) {
    if (!root->set(plan.variable_text.c_str(), false, nullptr, true)) return false;
    for (const std::string& part : plan.parts)
        if (!root->enter(native_to_internal(part.c_str()).c_str(), true)) return false;
    return strcmp(root->path, plan.folder.path) == 0;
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
    ROOT_KIND kind = root_kind(std::string(text, static_cast<size_t>(end - text)).c_str());
    return kind == ROOT_INSTALL || kind == ROOT_INSTALL_DATA;
}

// --- the log ---

// Package texts on the console (keep_tab false) or in a log line, in UTF-8
// as the names on disk are. The log keeps a tab, so a line names a file
// whose name holds one as it is; the console shows it as '?' with the other
// control characters, where it would be unseen.
std::string clean(const char* text, bool keep_tab = false) {
    return line_safe(internal_to_utf8(text ? text : ""), keep_tab);
}
std::string log_text(const char* text) { return clean(text, true); }

// A fresh log: whatever stood at its name is replaced, never written
// through (a link or a hard link to another file), and anything but a
// regular file is left alone and the log fails.
bool create_log(int folder_fd) {
    if (file_status_at(folder_fd, LOG_NAME).exists && !remove_regular_file_at(folder_fd, LOG_NAME)) {
        failures.log_error = system_reason(errno, "something other than a file stands at its name");
        return false;
    }
    destination->log_fd = create_append_file_at(folder_fd, LOG_NAME);
    if (destination->log_fd < 0) {
        failures.log_error = system_reason(errno, "it could not be created");
        return false;
    }
    // Kept to remove a log that never got a line.
    destination->log_folder_fd = dup(folder_fd);
    failures.log_created = true;
    failures.log_path = internal_to_native(install_log_folder->get_path(LOG_NAME));
    return true;
}

// Each line goes out as its step ends, with the CR LF ends of text files.
void append_log(const std::string& line) {
    if (!destination || destination->log_fd < 0) return;
    // Reused from line to line; the text goes across in runs between ends
    // of line.
    static std::string out;
    out.clear();
    size_t from = 0;
    for (size_t at; (at = line.find('\n', from)) != std::string::npos; from = at + 1) {
        out.append(line, from, at - from);
        out += "\r\n";
    }
    out.append(line, from, std::string::npos);
    if (write_descriptor(destination->log_fd, out.data(), out.size())) {
        destination->log_bytes += out.size();
        return;
    }
    if (!install_log_failed) failures.log_error = system_reason(errno, "a line could not be written");
    install_log_failed = 1;
}

// A log that never got a line says nothing: it is not left behind.
void remove_empty_log() {
    if (!destination || destination->log_fd < 0 || destination->log_bytes > 0) return;
    close_descriptor(destination->log_fd);
    destination->log_fd = -1;
    if (destination->log_folder_fd >= 0 && remove_regular_file_at(destination->log_folder_fd, LOG_NAME))
        failures.log_created = false;
}

// A line of the file steps put together in one reused buffer: plain text,
// and package texts cleaned as clean() does.
class LOG_LINE {
public:
    LOG_LINE() { line().clear(); }
    LOG_LINE& text(const char* t) {
        line() += t;
        return *this;
    }
    LOG_LINE& cleaned(const char* t) {
        std::string& l = line();
        size_t start = l.size();
        if (!t) t = "";
        // Plain ASCII is its own UTF-8; anything else is decoded as the
        // name on disk is, so the log names files as they are called.
        const char* p = t;
        while (*p && static_cast<unsigned char>(*p) < 0x80 && *p != WIDE_CHAR_MARKER) ++p;
        if (*p) {
            l += line_safe(internal_to_utf8(t), true);
            return *this;
        }
        l.append(t, static_cast<size_t>(p - t));
        for (size_t i = start; i < l.size(); ++i)
            if (breaks_a_line(l[i], true)) l[i] = '?';
        return *this;
    }
    void write() { append_log(line()); }

private:
    static std::string& line() {
        static std::string buffer;
        return buffer;
    }
};

struct WHOLE_FILE_SINK {
    WHOLE_FILE* file;
};

// A file is given up between two blocks when the run is asked to end.
bool interrupted_between_blocks() {
    if (!host_interrupt_signal()) return false;
    errno = EINTR;
    return true;
}

bool write_to_whole_file(void* context, const INT_U8* bytes, INT_U32 length) {
    return !interrupted_between_blocks() &&
           whole_file_write(static_cast<WHOLE_FILE_SINK*>(context)->file, bytes, length);
}

bool copy_to_whole_file(void* context, int fd, INT_U64 offset, INT_U32 length) {
    return !interrupted_between_blocks() &&
           whole_file_copy_range(static_cast<WHOLE_FILE_SINK*>(context)->file, fd, offset, length);
}

// The entry written whole into native_name in the folder, or nothing
// changed there; a link or anything but a regular file at the name is not
// ours to replace. *error gets the system's error of a failure (0: none),
// taken before the unfinished file is cleaned away.
bool unpack_file(PACKAGE* package, int folder_fd, const char* native_name, const char* packed_name, int* error) {
    *error = 0;
    if (!package || !destination) return false;
    WHOLE_FILE& file = destination->file;
    WHOLE_FILE_SINK sink = {&file};
    errno = 0;
    bool ok = whole_file_begin(&file, folder_fd, native_name, WHOLE_FILE_REGULAR_ONLY) &&
              package->extract_to(packed_name, write_to_whole_file, &sink, nullptr, 0, copy_to_whole_file) &&
              whole_file_commit(&file);
    if (!ok) *error = errno;
    // A file that failed leaves nothing behind.
    whole_file_abort(&file);
    return ok;
}

// --- the steps ---

// Ends the run's hold on the destination: the log and every folder closed,
// the lock released.
void end_install_run() {
    remove_empty_log();
    release_destination();
    clear_base_path();
}

// Why a name (UTF-8, decoded from internal text first) cannot be one
// folder or key name; empty when it can. A name that does not fit is
// refused, never cut.
std::string one_name_problem(const std::string& utf8, size_t internal_length) {
    if (utf8.find('\0') != std::string::npos) return stored_name_problem_text(STORED_NAME_NUL);
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F) return "holds a control character";
    if (utf8 == "." || utf8 == "..") return "is \".\" or \"..\"";
    if (utf8.find('/') != std::string::npos || utf8.find('\\') != std::string::npos)
        return "holds a path separator";
    if (utf8.size() > 255 || internal_length > 255)
        return format_text("is %zu bytes long, more than the 255 a name may hold", utf8.size());
    return "";
}

// The application's name becomes a folder under the per-user and system
// folders, cut as set_base_path cuts it. An empty name is never one: those
// folders fall back.
bool application_name_usable(const char* name) {
    if (!name[0]) return true;
    STORED_NAME_PROBLEM problem = stored_name_problem(stored_text_cut(name).c_str());
    if (problem == STORED_NAME_OK) return true;
    install_stop_reason = format_text("the application name \"%s\" cannot name a folder: it %s", clean(name).c_str(),
                                      stored_name_problem_text(problem));
    return false;
}

// Why the proposed destination was refused, for the console.
void destination_refused(DATABASE* db, ROOT_VERDICT verdict, const FOLDER_PLAN& plan) {
    const char* why = "must lie below the program's folder, in program files, in the per-user application "
                      "folders or in ~/.local";
    if (plan.name_problem == STORED_NAME_TOO_LONG)
        why = "holds a folder name longer than the 255 bytes a name may hold";
    else if (plan.name_problem == STORED_NAME_NUL)
        why = "holds the character U+0000";
    else if (verdict == ROOT_MALFORMED)
        why = "must begin with a path variable and hold no \"..\" or control character";
    else if (plan.path_too_long)
        why = "is longer than a path may be";
    install_stop_reason = format_text("the destination \"%s\" %s", clean(db->install_path).c_str(), why);
}

void step_start(DATABASE* db, INSTALL_DIALOG* dialog) {
    set_idle_wait(0);
    install_error_count = 0;
    install_log_failed = 0;
    install_destination_busy = 0;
    install_stop_reason.clear();
    failures = RUN_FAILURES();
    INSTALLATION* in = chosen_installation(db);
    db->use_system_paths = install_uses_system_paths(db) ? 1 : 0;
    install_step_limit = (in ? in->file_count : 0) + 1;

    if (!db->package) {
        // Only read: an install never creates or rewrites the package.
        PACKAGE* package = new PACKAGE(&db->data_folder, "installer.pkg", false, -1, true, true);
        if (!package->file) {
            delete package;
            return;
        }
        db->package = package;
    }
    install_step_counter = 1;
    progress(dialog, 0, language_text(db, INSTALLING_STRING));

    release_destination();
    FOLDER install_root;
    install_root.set("$app");
    FOLDER program_root(install_root);
    bool root_ok = application_name_usable(db->application.app_string);
    set_base_path(&install_root, db->application.app_string);
    FOLDER_PLAN plan;
    ROOT_VERDICT verdict = root_ok ? plan_install_root(db, db->use_system_paths, program_root, &plan) : ROOT_FINE;
    if (root_ok && !db->use_system_paths && verdict != ROOT_FINE) {
        destination_refused(db, verdict, plan);
        root_ok = false;
    }
    if (root_ok) {
        errno = 0;
        root_ok = db->use_system_paths ? install_root.set("$SYSAPP", false, nullptr, true, true)
                                       : make_install_root(plan, &install_root);
        if (!root_ok)
            install_stop_reason = format_text("the destination folder could not be made: %s",
                                              system_reason(errno, "the folder text does not resolve").c_str());
    }
    set_base_path(&install_root, db->application.app_string);

    bool log_ok = false;
    int log_folder_fd = -1;
    if (root_ok && in) {
        destination = new DESTINATION();
        destination->root = install_root;
        destination->root_fd = folder_descriptor_open(internal_to_native(install_root.path).c_str(), false);
        root_ok = destination->root_fd >= 0;
        if (!root_ok)
            install_stop_reason = format_text("the destination folder %s could not be opened: %s",
                                              clean(install_root.path).c_str(), strerror(errno));
        // One installer per destination at a time.
        if (root_ok && !lock_folder_descriptor(destination->root_fd)) {
            root_ok = false;
            install_destination_busy = 1;
        }
        if (root_ok) {
            const char* text = db->use_system_paths && db->log.system_dest_path_from_inst_loc[0]
                                   ? db->log.system_dest_path_from_inst_loc
                                   : db->log.dest_path_from_inst_loc;
            log_ok = open_install_folder(text, true, install_log_folder, &log_folder_fd);
            if (!log_ok)
                install_stop_reason = format_text("the log folder \"%s\" could not be made: %s", clean(text).c_str(),
                                                  system_reason(errno, "it lies outside the destination").c_str());
        }
    }
    if (!root_ok || !log_ok) {
        // Nothing may be written anywhere now: "$APP" is the program's folder
        // again and no later step runs until the page changes.
        end_install_run();
        install_stopped = 1;
        if (dialog && install_dialog_hooks.path_error) install_dialog_hooks.path_error(dialog, db);
        return;
    }

    if (!create_log(log_folder_fd)) {
        install_log_failed = 1;
        copy_error_question(dialog, db, install_log_folder->get_path(LOG_NAME));
        return;
    }
    append_log(format_text("Installed Files\n---------------\n\nLanguage: %s\n",
                      log_text(language_text(db, LANGUAGE_NAME)).c_str()));
    append_log(format_text("Settings: %d %d %s\n", static_cast<int>(db->database_number), db->use_system_paths ? 1 : 0,
                      log_text(db->install_path).c_str()));
    append_log(format_text("%s\n", log_text(db->desktop_check_message).c_str()));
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

    bool system = db->use_system_paths && file.system_dest_path_from_inst_loc[0];
    const char* path_text = system ? file.system_dest_path_from_inst_loc : file.dest_path_from_inst_loc;
    FOLDER folder(destination ? destination->root : FOLDER(""));
    int folder_fd = -1;
    // Reused from file to file.
    static std::string path, native_name, planned;
    planned.clear();
    bool folder_ok = open_install_folder(path_text, true, &folder, &folder_fd, &planned);
    int folder_error = errno;
    const char* name = file.dest_name[0] ? file.dest_name.c_str() : file.src_name.c_str();

    if (dialog && install_dialog_hooks.progress) {
        char display[TEXT_BUFFER_SIZE];
        install_display_text(display, sizeof display, path_text, name);
        progress(dialog, install_step_limit > 0 ? install_step_counter * 100 / install_step_limit : 0, display);
    }

    // A folder that could not be made is named all the same: the file is
    // reported where it was to go, not at the root.
    path = folder_ok || planned.empty() ? folder.path : planned;
    if (path != "/") path += '/';
    path += name;
    enum { UNPACK, SKIP, FAIL } decision = UNPACK;
    internal_to_native(name, &native_name);
    // Files that are always replaced need no look first: the write refuses
    // anything but a regular file at the name.
    FILE_STATUS status;
    if (folder_ok && (file.overwrite == 1 || file.overwrite == 2)) status = file_status_at(folder_fd, native_name.c_str());
    bool exists = status.exists;
    FAILURE_KIND kind = FAILED_REFUSED;
    const char* reason = "";
    int error = 0;
    if (!folder_ok) {
        decision = FAIL;
        if (folder_error) {
            kind = FAILED_WRITE;
            error = folder_error;
        }
        reason = "its folder is refused";
    } else if (!is_plain_name(name) || has_control_character(name)) {
        decision = FAIL;
        reason = "its name is not one plain name";
    } else if (path.size() >= static_cast<size_t>(FOLDER_PATH_SIZE)) {
        decision = FAIL;
        reason = "its path is too long";
    } else if (file.overwrite == 2) {
        if (exists) decision = SKIP;
    } else if (file.overwrite == 1) {
        if (exists && !(static_cast<INT_U32>(db->build_stamp) > status.modified)) decision = SKIP;
    }
    if (decision == UNPACK && exists && !status.regular) {
        decision = FAIL;
        reason = "something other than a file stands at its name";
    }
    if (decision == UNPACK && !unpack_file(db->package, folder_fd, native_name.c_str(), file.packed_name, &error)) {
        // Given up for the end of the run: nothing of it was written, and
        // nothing failed.
        if (host_interrupt_signal()) return;
        decision = FAIL;
        PACKAGE_ENTRY entry;
        kind = db->package && db->package->find_entry(file.packed_name, &entry) ? FAILED_WRITE : FAILED_MISSING;
        reason = "the package entry could not be read";
        // A link or anything but a file that stands at the name is never
        // replaced: that is a refusal, not an error of the system.
        FILE_STATUS there = kind == FAILED_WRITE && error == EEXIST ? file_status_at(folder_fd, native_name.c_str())
                                                                    : FILE_STATUS();
        if (there.exists && !there.regular) {
            kind = FAILED_REFUSED;
            reason = "something other than a file stands at its name";
        }
    }

    if (decision == UNPACK)
        LOG_LINE().text("Installed \"").cleaned(path.c_str()).text("\"\n").write();
    else if (decision == SKIP)
        LOG_LINE().text("Skipped \"").cleaned(path.c_str()).text("\"\n").write();
    else
        LOG_LINE().text("\"").cleaned(path.c_str()).text("\" failed to unpack (").cleaned(file.packed_name).text(")\n").write();

    if (decision == FAIL) {
        ++install_error_count;
        count_file_failure(kind, kind == FAILED_WRITE ? system_reason(error, reason) : reason);
        copy_error_question(dialog, db, path.c_str());
    }
    ++install_step_counter;
}

// The text of a shortcut's target or working folder: the system text with
// system paths when it is not empty, else the plain one.
const char* shortcut_folder_text(DATABASE* db, const char* system_text, const char* text) {
    return db->use_system_paths && system_text[0] ? system_text : text;
}

// A shortcut the user asked for that was not made is an error of the
// install: a line in the log, counted, and reported on the console.
void shortcut_failed(SHORTCUT_FAILURE_KIND kind, const char* link_name, const std::string& reason) {
    append_log(format_text("Shortcut \"%s\" not made (%s)\n", log_text(link_name).c_str(), reason.c_str()));
    ++install_error_count;
    failures.shortcuts.push_back({kind, clean(link_name), reason});
}

// Makes one shortcut whose box is ticked, and logs it; a target folder that
// could not be set, a name or menu folder that is refused, or an entry that
// could not be written makes none.
void make_shortcut(DATABASE* db, INSTALL_DIALOG* dialog, const INSTALL_SHORTCUT& s, const FOLDER* target,
                   const FOLDER* working) {
    bool menu = s.menu_folder[0] != 0;
    std::string refusal = shortcut_refusal(s.type, s.target_name, s.link_name, menu ? s.menu_folder.c_str() : nullptr,
                                           target, s.arguments);
    if (!refusal.empty()) {
        shortcut_failed(SHORTCUT_REFUSED, s.link_name, refusal);
        return;
    }
    progress(dialog, 100, language_text(db, menu ? INSTALLING_MENU_SHORTCUT : INSTALLING_DESKTOP_SHORTCUT));
    errno = 0;
    bool made = menu ? create_os_menu_shortcut(s.type, s.target_name, s.arguments, s.link_name, s.menu_folder,
                                               working, s.extra_text, target)
                     : create_desktop_shortcut(s.type, s.target_name, s.arguments, s.link_name, working,
                                               s.extra_text, target);
    if (!made) {
        shortcut_failed(SHORTCUT_UNWRITTEN, s.link_name, system_reason(errno, "the entry could not be written"));
        return;
    }
    std::string target_text = target ? log_text(target->get_path()) : "null";
    std::string working_text = working ? log_text(working->get_path()) : "null";
    if (menu)
        append_log(format_text(
            "create_os_menu_shortcut( %d, \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\" );\n", s.type,
            log_text(s.target_name).c_str(), log_text(s.arguments).c_str(), log_text(s.link_name).c_str(),
            log_text(s.menu_folder).c_str(), working_text.c_str(), log_text(s.extra_text).c_str(),
            target_text.c_str()));
    else
        append_log(format_text("create_desktop_shortcut( %d, \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\" );\n",
                               s.type, log_text(s.target_name).c_str(), log_text(s.arguments).c_str(),
                               log_text(s.link_name).c_str(), working_text.c_str(), log_text(s.extra_text).c_str(),
                               target_text.c_str()));
}

void step_shortcuts(DATABASE* db, INSTALL_DIALOG* dialog) {
    INSTALLATION* in = chosen_installation(db);
    for (INT_S32 i = 0; in && i < in->shortcut_count; ++i) {
        INSTALL_SHORTCUT& s = in->shortcuts[i];
        if (!platform_matches(db, &s.platform)) continue;
        FOLDER target(""), working("");
        int fd = -1;
        const char* target_text = shortcut_folder_text(db, s.system_target_folder, s.target_folder);
        errno = 0;
        bool has_target = target_text[0] && open_install_folder(target_text, true, &target, &fd);
        int target_error = errno;
        const char* working_text = shortcut_folder_text(db, s.system_path, s.path);
        bool has_working = working_text[0] && open_install_folder(working_text, true, &working, &fd);

        bool asked = s.menu_folder[0] ? db->menu_shortcut && db->sys_info.desktop_menu
                                      : db->desktop_shortcut && db->sys_info.desktop_icons;
        if (!asked) continue;
        // Without its folder the target would be a bare name, found nowhere.
        if (target_text[0] && !has_target) {
            shortcut_failed(SHORTCUT_NO_TARGET_FOLDER, s.link_name,
                            format_text("its target folder \"%s\" could not be set: %s", clean(target_text).c_str(),
                                        system_reason(target_error, "the folder text is refused").c_str()));
            continue;
        }
        make_shortcut(db, dialog, s, has_target ? &target : nullptr, has_working ? &working : nullptr);
    }
    ++install_step_counter;
}

// A registration that was refused or failed is an error of the install: a
// line in the registration's own style, counted.
void registration_failed(const std::string& name, const std::string& reason) {
    append_log(format_text("RegKey \"%s\" failed (%s)\n", name.c_str(), reason.c_str()));
    ++install_error_count;
    failures.uninstall_name = name;
    failures.uninstall_error = reason;
}

void register_uninstaller(DATABASE* db, INSTALLATION* in) {
    // The package's text is decoded before it is checked: the name becomes
    // a key and the file name a path, each one plain name.
    std::string name = internal_to_utf8(in->uninstaller_name);
    std::string problem = one_name_problem(name, 0);
    if (!problem.empty()) {
        registration_failed(clean(in->uninstaller_name), "the name " + problem);
        return;
    }
    problem = one_name_problem(internal_to_utf8(in->uninstaller_filename), 0);
    if (!problem.empty()) {
        registration_failed(name, "the uninstaller's file name " + problem);
        return;
    }
    FOLDER folder("");
    int fd = -1;
    const char* text =
        db->use_system_paths && in->uninstaller_syspath[0] ? in->uninstaller_syspath : in->uninstaller_path;
    if (!open_install_folder(text, true, &folder, &fd) ||
        !file_status_at(fd, internal_to_native(in->uninstaller_filename).c_str()).exists)
        return;

    // The store takes internal text and converts it to UTF-8 itself: the
    // decoded name above is for the checks and the log only.
    std::string command = folder.get_path(in->uninstaller_filename);
    errno = 0;
    REGISTRY_KEY* uninstall = registry_create_key(REGISTRY_LOCAL_MACHINE, UNINSTALL_KEY);
    REGISTRY_KEY* key = uninstall ? registry_create_sub_key(uninstall, in->uninstaller_name) : nullptr;
    bool written = key && registry_set_string(key, "DisplayName", in->uninstaller_name) &&
                   registry_set_string(key, "UninstallString", command.c_str());
    int error = errno;
    // What the store refused in its own folders (a link where a key
    // belongs) is the reason; else the system's error.
    std::string refused = clean(native_to_internal(registry_refusal()).c_str());
    registry_close_key(key);
    registry_close_key(uninstall);
    if (written)
        append_log(format_text("RegKey \"%s\"\n", name.c_str()));
    else
        registration_failed(name, !refused.empty() ? refused
                                                   : system_reason(error, "the registry store could not be written"));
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
        append_log(format_text("Installation completed with %d errors.\n", static_cast<int>(install_error_count)));
    else
        append_log("Installation completed without any errors.\n");
    end_install_run();
    set_idle_wait(50);
}

} // namespace

// --- pieces ---

bool is_plain_name(const char* name) {
    return stored_name_is_one_name(name);
}

void install_display_text(char* out, size_t size, const char* path_text, const char* name) {
    if (!out || size == 0) return;
    if (!path_text) path_text = "";
    if (!name) name = "";
    size_t length = strlen(path_text);
    const char* separator = length && path_text[length - 1] == '/' ? "" : "/";
    std::string text = format_text("%s%s%s", path_text, separator, name);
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
    // The run is ending: no step begins.
    if (host_interrupt_signal()) return;
    if (database->settings.page != PAGE_INSTALLING) {
        // Left half way: "$APP" must not go on naming the destination.
        if (install_step_counter > 0 && !install_step_done() && !install_stopped) end_install_run();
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

std::vector<std::string> install_failure_report() {
    std::vector<std::string> lines;
    for (const FILE_FAILURES& f : failures.files) {
        bool one = f.count == 1;
        const char* what = f.kind == FAILED_WRITE    ? "could not be written"
                           : f.kind == FAILED_MISSING ? (one ? "is missing from the package" : "are missing from the package")
                                                      : (one ? "was refused" : "were refused");
        std::string line = format_text("ERROR: %d file%s %s", static_cast<int>(f.count), one ? "" : "s", what);
        if (f.kind != FAILED_MISSING) line += ": " + f.reason;
        lines.push_back(line + "\n");
    }
    for (const RUN_FAILURES::SHORTCUT_FAILURE& s : failures.shortcuts) {
        const char* what = s.kind == SHORTCUT_REFUSED    ? "was refused"
                           : s.kind == SHORTCUT_UNWRITTEN ? "could not be written"
                                                          : "was not written";
        lines.push_back(format_text("ERROR: the shortcut \"%s\" %s: %s\n", s.link_name.c_str(), what, s.reason.c_str()));
    }
    if (!failures.uninstall_error.empty())
        lines.push_back(format_text("ERROR: the uninstall entry \"%s\" was not written: %s\n",
                                    failures.uninstall_name.c_str(), failures.uninstall_error.c_str()));
    if (!failures.log_created && !failures.log_error.empty())
        lines.push_back("ERROR: no install log was written: " + failures.log_error + "\n");
    else if (install_log_failed && !failures.log_error.empty())
        lines.push_back("ERROR: the install log is incomplete: " + failures.log_error + "\n");
    if (!lines.empty() && failures.log_created)
        lines.push_back("The install log is " + line_safe(failures.log_path) + "\n");
    return lines;
}

bool install_step_done() { return install_step_counter > 0 && install_step_counter > install_step_limit + 1; }

bool install_uses_system_paths(DATABASE* db) {
    INSTALLATION* in = chosen_installation(db);
    return db->use_system_paths && db->sys_info.system_folders && !(in && !in->allow_system_paths);
}

bool install_root_planned(DATABASE* database, FOLDER* out) {
    if (!database || !out) return false;
    DATABASE* db = database;
    FOLDER program_root;
    program_root.set("$app");
    FOLDER_PLAN plan;
    std::string stop_reason = install_stop_reason;
    set_base_path(&program_root, db->application.app_string);
    bool ok = application_name_usable(db->application.app_string) &&
              plan_install_root(db, install_uses_system_paths(db), program_root, &plan) == ROOT_FINE;
    clear_base_path();
    install_stop_reason = stop_reason;
    if (ok) *out = plan.folder;
    return ok;
}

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
