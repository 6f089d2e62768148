// Folders named by portable text that begins with a path variable ("$APP",
// "$USERPREFS/debug", "$TEMP"), the custom variable table, the base path that
// redirects "$APP", the portable and relative text a folder is written back
// as, and the folder's stored form. The file operations on a folder live in
// file_system.h.
#ifndef VEXO_FOLDER_H
#define VEXO_FOLDER_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"
#include "foundation/stored_name.h"

#include <cstdio>
#include <string>
#include <vector>

struct FILE_INFO;
struct FOLDER_ENTRY;

const INT_S32 FOLDER_PATH_SIZE = 2048;

class FOLDER : public DATA_DEVICE_CLIENT {
public:
    // The native path, '/' as separator, without a trailing separator except
    // for the root "/". Internal 8-bit text; converted to UTF-8 only where it
    // meets the file system.
    char path[FOLDER_PATH_SIZE];

    // Starts at "$APP".
    FOLDER();
    // Holds the given native path as it stands, unchecked and unresolved.
    explicit FOLDER(const char* native_path);
    FOLDER(const FOLDER& other);
    FOLDER& operator=(const FOLDER& other);
    ~FOLDER() override;

    // Stored form: u8 platform id (255 = portable text), then 2048 bytes of
    // NUL-terminated, zero-filled text.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // Portable text: a variable, then components separated by '/' (a '\\'
    // counts as one too); text that begins with ".." walks from the current
    // path. base is what "$HERE" stands for.
    bool set(const char* text, bool create = false, const FOLDER* base = nullptr, bool create_root = false,
             bool no_fallback = false, bool local_only = false);

    // buffer holds FOLDER_PATH_SIZE characters.
    void get_portable_path(char* buffer, const FOLDER* relative_to = nullptr) const;
    // This folder is the base: "$HERE/../c/d/".
    void get_relative_path(const FOLDER* target, char* buffer) const;

    // Makes "%08X<suffix>" from the tick count, counting up until the name is
    // free. The name is reserved by creating an empty file exclusively, so no
    // one else can take it between this call and the caller's open.
    bool make_unique_name(char* buffer, INT_S16 size, const char* suffix) const;

    // --- file-system operations (file_system.cpp) ---

    // The path with "/" + file_name appended when given; a static buffer that
    // the next call overwrites.
    const char* get_path(const char* file_name = nullptr) const;
    const char* get_file_path(const char* file_name = nullptr) const;
    // The last component; static buffer.
    const char* get_name() const;

    // Changes the folder only on success.
    bool parent();
    // One level; with create the directory is made when missing.
    bool enter(const char* name, bool create);
    // A full path without variables, as internal text like every path a
    // FOLDER holds (converted to UTF-8 where it meets the file system).
    bool set_native(const char* native_path);
    bool equals(const FOLDER* other) const;
    // A full path as internal text, as set_native takes it.
    static bool is_directory(const char* native_path);

    bool set_drive(INT_S32 n);
    INT_S32 get_drive_index() const;

    // "r+b" / "r+" of a missing file create it ("wb" / "w").
    FILE* open_file(const char* name, const char* mode) const;
    bool file_exists(const char* name) const;
    bool get_file_info(const char* name, FILE_INFO* info) const;
    bool set_file_mode(const char* name, INT_U16 mode) const;
    bool delete_file(const char* name) const;
    bool remove_folder(const char* name, bool recursive) const;
    // Fails when the target exists.
    bool rename_file(const char* name, const FOLDER* to_folder, const char* to_name) const;

    void list(bool want_folders, bool include_hidden, bool append, FOLDER_ENTRY** entries, INT_S32* count,
              const char* pattern, INT_S32 match_mode, INT_S32 initial_capacity, INT_S32 growth_step) const;
    // Deletes everything inside the folder (or its sub-folder sub_name).
    // Symbolic links inside are removed, never followed.
    bool empty(const char* sub_name) const;
};

// Resolves one variable into folder; a null name resolves "$APP" and reports
// false. A failed resolution leaves the folder at "$APP".
bool resolve_path_variable(FOLDER* folder, const char* name, bool create, const FOLDER* base, bool no_fallback,
                           bool local_only);

// FOLDER::set for text from stored data: an unknown variable gives "$APP"
// and false, never a fatal error.
bool folder_set_checked(FOLDER* folder, const char* text, const FOLDER* base);
// The folder the text names, worked out on the text alone: the variable is
// resolved as by folder_set_checked, then ".." and "." are taken as written,
// whether or not the folders exist. False for text without a variable, an
// unknown variable, or a path too long; the folder is unchanged then.
bool folder_set_lexical(FOLDER* folder, const char* text, const FOLDER* base);
// Where FOLDER::set(text, create, base, create_root, no_fallback) on a
// folder now at current leads, worked out without making anything: the
// variable resolved as set resolves it, a folder that create_root would make
// taken as made, then the components below it as they will be used
// (decoded: stored_path_parts). False for an unknown variable, one that does
// not resolve, or a path too long (path_too_long); malformed tells text
// without a variable or with "..", U+0000, a control character (unless
// control_allowed: a folder the user chose may hold one) or a name too long
// after decoding, and name_problem which of these a name has.
struct FOLDER_PLAN {
    bool malformed = false;
    STORED_NAME_PROBLEM name_problem = STORED_NAME_OK;
    bool path_too_long = false;
    std::string variable_text;
    // The folder the variable resolves to, and the decoded (UTF-8) names below it.
    FOLDER variable{""};
    std::vector<std::string> parts;
    FOLDER folder{""};
};
bool folder_plan(const char* text, const FOLDER& current, const FOLDER* base, bool create_root, bool no_fallback,
                 FOLDER_PLAN* plan, bool control_allowed = false);
// False when the text begins with a path variable this program does not
// know, which set would take as fatal: texts from stored data are checked
// with it first.
bool folder_text_known(const char* text);

// Custom variables, searched before the built-in ones (exact name).
void define_path_variable(const char* name, const FOLDER* folder);
void remove_path_variable(const char* name);

// While a base path is set, "$APP" and "$BASE" mean that folder and the
// per-user and system folders use app_name as the application's sub-folder,
// cut at its last whole character that fits in a folder name.
void set_base_path(const FOLDER* folder, const char* app_name);
void clear_base_path();
void get_base_path(FOLDER* out, char* app_name_out, INT_S16 size);
bool base_path_is_set();

void set_icon_path(const FOLDER* folder);
void clear_icon_path();
void get_icon_path(FOLDER* out);

// The per-user application folder recorded when "$TEMP" last resolved to
// its per-user location; remove_temp_folders (file_system.h) removes its
// "temp", and that of every earlier one, at the end of the run.
extern char temp_root_path[FOLDER_PATH_SIZE];
// The "temp" folder beside the program when "$TEMP" last fell back to one
// that this run made; removed at exit too, with every earlier one.
extern char temp_local_path[FOLDER_PATH_SIZE];

// Portable text turned into a native path for display; static buffer.
const char* expand_path(const char* text, const char* file_name);

// The default-paths trace. Lines go to the sink; without a sink (the trace
// stream switched off) nothing is resolved or written.
typedef void (*PATH_TRACE_SINK)(const char* text);
void set_path_trace_sink(PATH_TRACE_SINK sink);
PATH_TRACE_SINK get_path_trace_sink();
void path_trace();
// Start-up calls this once it has finished; the next FOLDER::set writes
// "Starting Default Paths" and the trace, once per run.
void path_trace_start_up_finished();

#endif
