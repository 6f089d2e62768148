// The file system under FOLDER: special folders, the one drive, listing with
// patterns, file information, and the program file's location.
#ifndef VEXO_FILE_SYSTEM_H
#define VEXO_FILE_SYSTEM_H

#include "common/vexo_types.h"
#include "foundation/folder.h"

#include <cstdio>
#include <string>

enum SYSTEM_FOLDER_TYPE : INT_S32 {
    SYSTEM_FOLDER_APP = 0,         // the folder that holds the program file
    SYSTEM_FOLDER_USER_APP = 1,    // user application data
    SYSTEM_FOLDER_USER_DATA = 2,   // user application data
    SYSTEM_FOLDER_USER_PREFS = 3,  // user documents
    SYSTEM_FOLDER_USER_SAVES = 4,  // user local application data
    SYSTEM_FOLDER_SYS_APP = 5,     // program files
    SYSTEM_FOLDER_SYS_DATA = 6,    // all-users application data
    SYSTEM_FOLDER_SYS_PREFS = 7,   // all-users documents
    SYSTEM_FOLDER_TEMP = 8,        // user cache, then <app>/temp
};

struct FILE_INFO {
    INT_U8 is_folder;
    INT_U8 hidden;    // the name begins with '.'
    INT_U16 mode;     // FILE_MODE_* bits
    INT_U32 size;     // low 32 bits
    INT_U32 modified; // seconds since 1970-01-01 UTC
};

const INT_U16 FILE_MODE_READABLE = 0x100;
const INT_U16 FILE_MODE_WRITABLE = 0x080;
const INT_U16 FILE_MODE_ARCHIVE = 0x020;

enum FOLDER_MATCH_MODE : INT_S32 {
    MATCH_ENDS_WITH = 0,
    MATCH_ENDS_WITH_NOCASE = 1,
    MATCH_STARTS_WITH = 2,
    MATCH_STARTS_WITH_NOCASE = 3,
    MATCH_CONTAINS = 4,
    MATCH_CONTAINS_NOCASE = 5,
    MATCH_EQUALS = 6,
    MATCH_EQUALS_NOCASE = 7,
};

// One enumeration in progress; owned by the caller between open and close.
struct FOLDER_SCAN {
    void* handle;            // the open directory
    char current_name[1024]; // the entry in the system's 8-bit form
    INT_U8 first;
    INT_U8 include_hidden;
    const FOLDER* folder;
    char pattern[256];       // empty: every name
    INT_S32 match_mode;
    INT_U8 pattern_applies_to_folders;
};

// One result, valid until the next call.
struct FOLDER_SCAN_ITEM {
    const FOLDER* folder;
    const char* name;
    INT_U8 is_folder;
    INT_U8 hidden;
    INT_U16 mode;
    INT_U32 size;
    INT_U32 modified;
};

struct FOLDER_ENTRY {
    FOLDER_ENTRY() : folder(""), name(), is_folder(0), hidden(0), read_only(0), size(0), modified(0) {}
    FOLDER folder;
    char name[256];
    INT_U8 is_folder;
    INT_U8 hidden;
    INT_U8 read_only;
    INT_U32 size;
    INT_U32 modified;
};

// The drives: "/" is the one drive, "$ROOT0".
INT_S32 drive_count();
const char* drive_root_text(INT_S32 n);
INT_S32 drive_type(INT_S32 n);

// The special folder of the type, then its sub-folder app_name (null: the
// program's name), created only with create ("$TEMP" callers pass true).
bool get_system_folder(FOLDER* folder, SYSTEM_FOLDER_TYPE type, const char* app_name, bool create);
// The folder get_system_folder with create would give (a per-user or system
// type), named without making, noting or looking at anything on disk.
bool get_system_folder_planned(FOLDER* folder, SYSTEM_FOLDER_TYPE type, const char* app_name);

// Removes the temporary folders of the run: the "temp" of each per-user
// application folder "$TEMP" resolved to (emptied first) and that folder
// when it is empty, each "temp" beside a program that this run made, then the folders this run had to make above
// "$TEMP" that are empty again. The platform calls it at the end of a run;
// it also runs at exit once "$TEMP" was resolved, for programs that never
// reach the platform's shutdown. Safe to call again.
void remove_temp_folders();
// Registers remove_temp_folders to run at exit (once).
void note_temp_in_use();
// A "temp" folder beside a program (internal path) that this run made, for
// remove_temp_folders; also registers it to run at exit.
void note_local_temp_made(const char* path);

// Enters (creating it with mode 0700 when create is set) a folder that only
// the current user may use: a real directory, not a link, owned by the user.
bool enter_private_folder(FOLDER* folder, const char* name, bool create);

// The permission bits (07777) of the regular file at name, a link followed;
// -1 when there is no regular file.
int regular_file_permissions(const FOLDER* folder, const char* name);

void close_file(FILE* file);
bool copy_folder_file(const FOLDER* from, const char* from_name, const FOLDER* to, const char* to_name);
const char* file_size_text(const FILE_INFO* info);
const char* file_time_text(const FILE_INFO* info);

FOLDER_SCAN* folder_scan_open(const FOLDER* folder, const char* pattern, bool include_hidden, INT_S32 match_mode,
                              bool pattern_applies_to_folders);
// A name that would not lead back to its own entry (no valid UTF-8, or a
// '\\' in it) is passed over.
bool folder_scan_next(FOLDER_SCAN* scan, FOLDER_SCAN_ITEM* item);
void folder_scan_close(FOLDER_SCAN* scan);
void free_folder_entries(FOLDER_ENTRY** entries);

// The folder a path reaches, links followed: two paths have one identity
// exactly when they lead to the same folder.
struct FOLDER_IDENTITY {
    INT_U64 device;
    INT_U64 inode;
};
// False when the folder is not there.
bool folder_identity(const FOLDER* folder, FOLDER_IDENTITY* out);

// --- host side ---

// The running program's file (from /proc/self/exe); null when it cannot be
// read. set_program_file_path moves it (tests, start-up); null goes back to
// the real file, "" makes it unreadable.
const char* program_file_path();
void set_program_file_path(const char* path);

// Where the special folders sit on this machine. Per-user folders follow
// HOME and XDG: application data $XDG_DATA_HOME (~/.local/share), local
// application data $XDG_STATE_HOME (~/.local/state), documents ~/Documents,
// desktop $XDG_DESKTOP_DIR (from the environment or the user's
// "user-dirs.dirs", else ~/Desktop), configuration $XDG_CONFIG_HOME
// (~/.config), the start menu $XDG_DATA_HOME/applications, temporary files
// under $XDG_CACHE_HOME (~/.cache). The
// program-files and all-users folders sit under one root (default ~/.local):
// <root>/opt, <root>/share, <root>/share/Documents.
enum HOST_FOLDER_KIND : INT_S32 {
    HOST_FOLDER_APP_DATA = 1,
    HOST_FOLDER_DOCUMENTS = 3,
    HOST_FOLDER_LOCAL_APP_DATA = 4,
    HOST_FOLDER_PROGRAM_FILES = 5,
    HOST_FOLDER_COMMON_APP_DATA = 6,
    HOST_FOLDER_COMMON_DOCUMENTS = 7,
    HOST_FOLDER_DESKTOP = 20,
    HOST_FOLDER_START_MENU = 21,  // <application data>/applications
    HOST_FOLDER_CONFIG = 22,
    HOST_FOLDER_CACHE = 23,
};
// The folder's native path (UTF-8 as the file system has it); false when
// HOME cannot be found or, with create, the folder cannot be made.
bool host_folder_path(HOST_FOLDER_KIND kind, bool create, std::string* out);
// null or "" restores the default root.
void set_system_folder_root(const char* root);

// Internal 8-bit text (with wide-character escapes) to and from the UTF-8
// names of the file system; '\\' becomes '/' on the way out.
std::string internal_to_native(const char* text);
// The same into out, whose buffer is reused.
void internal_to_native(const char* text, std::string* out);
std::string native_to_internal(const char* text);
// True when the native name or path, turned into internal text, turns back
// into the same bytes; false for one that is no valid UTF-8 or holds a '\\'.
bool native_leads_back(const char* native);
// The first path the system hands the program that is used as internal
// text (its own file, the home folder, the data, state and cache folders and
// the desktop folder) and does not lead back to itself, or that the program
// holds as a folder and is too long to hold whole, as a console text naming
// it and why; "" when every one can be used.
std::string system_path_refusal();

#endif
