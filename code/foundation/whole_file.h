// Folders held open by descriptor, and files written whole or not at all.
//
// A folder opened here is entered one component at a time relative to its
// parent, never through a symbolic link, so a link planted or swapped in
// below it cannot lead a write elsewhere. A file is written into an unnamed
// temporary file in its folder (O_TMPFILE) and linked in once complete;
// where the file system lacks unnamed files, into an exclusive temporary
// with a short name that the next run recognises and removes
// (whole_file_sweep). Either way the finished file replaces the target in
// one rename, so a reader sees the old file or the new one, never a part.
#ifndef VEXO_WHOLE_FILE_H
#define VEXO_WHOLE_FILE_H

#include "common/vexo_types.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

class FOLDER;

// False makes every write take the named temporary, as on a file system
// without unnamed files (tests use it to cover that form).
extern bool whole_file_try_unnamed;

// Temporary names made here: ".vexo-" + 12 hex digits + ".part".
bool is_whole_file_temp_name(const char* name);

// Opens a folder by its native path: the last component must be a real
// folder, not a link. With create the missing folders on the way are made
// (mode 0777 less the umask). -1 on failure.
int folder_descriptor_open(const char* native_path, bool create);

// Opens relative (components separated by '/', UTF-8, no "..", no empty or
// absolute path) below the folder dirfd, refusing every symbolic link on
// the way; with create, missing folders are made (mode less the umask). ""
// reopens dirfd itself. -1 on failure (errno says why: ELOOP or ENOTDIR for
// a link, EINVAL for a path that would leave the folder).
int folder_descriptor_open_beneath(int dirfd, const char* relative, bool create, mode_t mode = 0777);

// Opens name in the folder dirfd (AT_FDCWD: a path) without blocking on a
// FIFO or device and only when it is a regular file; a link in its last
// component is followed unless flags hold O_NOFOLLOW. flags are open(2) flags; O_CREAT makes a missing
// file with mode. -1 on failure (EINVAL: not a regular file).
int open_regular_file_at(int dirfd, const char* name, int flags, mode_t mode = 0666);

// What stands at a name in a folder, without following a link.
struct FILE_STATUS {
    bool exists = false;
    bool regular = false;
    INT_U32 modified = 0;  // seconds since 1970
};
FILE_STATUS file_status_at(int dirfd, const char* name);
// Creates name in the folder exclusively (never through a link) and opens it
// for appending: a log. -1 on failure.
int create_append_file_at(int dirfd, const char* name);
// Removes a regular file; false for anything else or a failure.
bool remove_regular_file_at(int dirfd, const char* name);
// An exclusive lock on the open folder for as long as the descriptor stays
// open; false at once when another process holds it.
bool lock_folder_descriptor(int dirfd);
// Writes all the bytes, retrying short writes.
bool write_descriptor(int fd, const void* bytes, size_t length);
void close_descriptor(int fd);
// The path with every link resolved; false when it does not exist.
bool resolved_native_path(const char* native_path, std::string* out);
// Whether the native path lies below outer (or is outer itself, unless
// strictly), component by component; both are resolved paths.
bool native_path_within(const std::string& outer, const std::string& path, bool strictly);

// The process's umask, read once.
mode_t current_umask();

// 0777 less the umask when the content begins with "#!" or the ELF magic,
// else 0666 less the umask.
mode_t new_file_mode(const void* first_bytes, size_t length);

// What a whole file may replace at its name.
enum WHOLE_FILE_TARGET {
    // A regular file or a link (the link itself, never what it names); a
    // folder, FIFO or device there makes whole_file_begin fail.
    WHOLE_FILE_FILE_OR_LINK,
    // Only a regular file: anything else at the name (a link too) makes the
    // commit fail. The name is looked at only when it is taken, which spares
    // a call per new file.
    WHOLE_FILE_REGULAR_ONLY,
    // Whatever stands at the name but a folder (a link, FIFO or device is
    // replaced, never opened); a folder makes the commit fail.
    WHOLE_FILE_ANY_BUT_FOLDER,
};

// One file being written whole.
struct WHOLE_FILE {
    int dirfd = -1;
    int fd = -1;
    std::string name;
    // Empty with an unnamed temporary file.
    std::string temp_name;
    bool failed = false;
    // What may stand at the name to be replaced.
    WHOLE_FILE_TARGET target = WHOLE_FILE_FILE_OR_LINK;
    // The mode the temporary file was made with.
    mode_t created_mode = 0600;
    // Small writes gather here and go out together.
    std::string pending;
    // Bytes seen first, for new_file_mode.
    unsigned char head[4] = {0, 0, 0, 0};
    size_t head_length = 0;

    WHOLE_FILE() = default;
    ~WHOLE_FILE();
    WHOLE_FILE(const WHOLE_FILE&) = delete;
    WHOLE_FILE& operator=(const WHOLE_FILE&) = delete;
};

// Starts writing name (one plain name) in the folder dirfd. A link at the
// name is replaced, never followed; what else may be replaced is target's
// to say, and anything it refuses is left alone.
bool whole_file_begin(WHOLE_FILE* file, int dirfd, const char* name,
                      WHOLE_FILE_TARGET target = WHOLE_FILE_FILE_OR_LINK);
bool whole_file_write(WHOLE_FILE* file, const void* bytes, size_t length);
// Appends length bytes of the open file from_fd at offset, copied inside the
// kernel where it can (copy_file_range).
bool whole_file_copy_range(WHOLE_FILE* file, int from_fd, INT_U64 offset, size_t length);
// Gives the file its mode (-1: new_file_mode of its first bytes) and puts it
// in place of the target. False, with nothing changed at the target, when
// any write failed or the file cannot be put in place.
bool whole_file_commit(WHOLE_FILE* file, int mode = -1);
// Drops the file; the target is untouched. The destructor does this too.
void whole_file_abort(WHOLE_FILE* file);

// Removes temporary files of this service left in the folder dirfd by a run
// that was killed. The number removed.
INT_S32 whole_file_sweep(int dirfd);

// The path forms, for files named by a folder and a name: the whole bytes
// written at once. mode -1 as for whole_file_commit.
bool write_file_whole(const FOLDER* folder, const char* name, const void* bytes, size_t length, int mode = -1);
bool write_native_file_whole(const char* native_folder, const char* name, const void* bytes, size_t length,
                             int mode = -1);

#endif
