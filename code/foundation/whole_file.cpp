// Folder descriptors and whole-file writes on POSIX *at calls.
#include "foundation/whole_file.h"

#include "foundation/file_system.h"
#include "foundation/folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <cstdlib>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
// Defined only when the kernel header exists; it compiles in the one-call openat2 walk.
#define VEXO_HAVE_OPENAT2 1
#endif

namespace {

// Together these must match the format in temp_name_for and the checks in is_whole_file_temp_name.
const char TEMP_PREFIX[] = ".vexo-";
const char TEMP_SUFFIX[] = ".part";
const size_t TEMP_DIGITS = 12;

// O_CLOEXEC is always added, so a descriptor opened here is not inherited by a program started
// with exec.
int retry_open(int dirfd, const char* name, int flags, mode_t mode) {
    int fd;
    do {
        fd = openat(dirfd, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One component below dirfd, made (with mode) when missing with create.
int enter_component(int dirfd, const std::string& name, bool create, mode_t mode = 0777) {
    // O_NOFOLLOW with O_DIRECTORY makes a link at name fail instead of being entered.
    int fd = retry_open(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (fd >= 0 || !create || errno != ENOENT) return fd;
    // EEXIST is accepted because the folder may appear between the open and mkdirat; the reopen
    // with O_NOFOLLOW still refuses a link made there.
    if (mkdirat(dirfd, name.c_str(), mode) != 0 && errno != EEXIST) return -1;
    return retry_open(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
}

// Empty and "." parts are dropped, while ".." and a leading '/' are refused: "a//./b/" gives
// {"a","b"}, and "" gives no parts with true.
bool split_relative(const char* relative, std::vector<std::string>* parts) {
    if (!relative || relative[0] == '/') return false;
    for (const char* p = relative; *p;) {
        const char* e = p;
        while (*e && *e != '/') ++e;
        std::string part(p, static_cast<size_t>(e - p));
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts->push_back(part);
        p = *e ? e + 1 : e;
    }
    return true;
}

#ifdef VEXO_HAVE_OPENAT2
// The kernel walks the whole path at once, refusing links and anything that
// resolves outside dirfd. -1 with ENOSYS where the kernel lacks it.
int open_beneath_at_once(int dirfd, const char* relative) {
    // Static, so once the call is known to be missing it is never attempted again in this process.
    static bool missing = false;
    if (missing) {
        errno = ENOSYS;
        return -1;
    }
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    long fd;
    do {
        fd = syscall(SYS_openat2, dirfd, relative, &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    // Both are reported as ENOSYS so the caller falls back to the walk one component at a time.
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        // EPERM: a seccomp filter that does not know the call.
        missing = true;
        errno = ENOSYS;
    }
    return static_cast<int>(fd);
}
#endif

// Keeps the low 48 bits as 12 lowercase hex digits; 0x1234 gives ".vexo-000000001234.part", 23
// characters, which fits the 32-byte buffer.
std::string temp_name_for(unsigned long long value) {
    char text[32];
    snprintf(text, sizeof text, "%s%012llx%s", TEMP_PREFIX, value & 0xFFFFFFFFFFFFull, TEMP_SUFFIX);
    return text;
}

// Mixes monotonic nanoseconds with the process id shifted by 20 bits, and adds a counter times a
// constant so two calls in the same nanosecond still differ.
unsigned long long temp_seed() {
    static unsigned long long counter = 0;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (static_cast<unsigned long long>(ts.tv_nsec) ^ (static_cast<unsigned long long>(getpid()) << 20)) +
           (++counter * 0x9E3779B97Full);
}

bool write_all(int fd, const void* bytes, size_t length) {
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t n = write(fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure, which keeps the loop from spinning.
        if (n <= 0) return false;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Links the unnamed file fd in as name; false when the name is taken.
bool link_unnamed(int fd, int dirfd, const char* name) {
    // Straight from the descriptor where the process may (it needs
    // CAP_DAC_READ_SEARCH); else through its /proc name, which any process
    // may link.
    static bool empty_path = true;
    // After the first EPERM or ENOENT, later calls go straight to the /proc form.
    if (empty_path) {
        if (linkat(fd, "", dirfd, name, AT_EMPTY_PATH) == 0) return true;
        if (errno != EPERM && errno != ENOENT) return false;
        empty_path = false;
    }
    char proc[64];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    // AT_SYMLINK_FOLLOW makes linkat link the file the /proc entry names, not the entry itself.
    return linkat(AT_FDCWD, proc, dirfd, name, AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

bool whole_file_try_unnamed = true;

// Requires the exact length of 23 and lowercase hex digits, as produced by the %llx in
// temp_name_for.
bool is_whole_file_temp_name(const char* name) {
    if (!name) return false;
    size_t prefix = sizeof TEMP_PREFIX - 1, suffix = sizeof TEMP_SUFFIX - 1;
    if (strlen(name) != prefix + TEMP_DIGITS + suffix) return false;
    if (strncmp(name, TEMP_PREFIX, prefix) != 0 || strcmp(name + prefix + TEMP_DIGITS, TEMP_SUFFIX) != 0)
        return false;
    for (size_t i = 0; i < TEMP_DIGITS; ++i) {
        char c = name[prefix + i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The path must be absolute. split_relative is used only to refuse ".."; without create the whole
// path is opened in one call.
int folder_descriptor_open(const char* native_path, bool create) {
    if (!native_path || native_path[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> parts;
    if (!split_relative(native_path + 1, &parts)) {
        errno = EINVAL;
        return -1;
    }
    if (!create) {
        // The folders above the last one are the user's own; only the last
        // component must not be a link.
        return retry_open(AT_FDCWD, native_path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    }
    // With create, the walk starts at "/". Each folder's descriptor is closed once the next one is
    // open, so only one descriptor is held at a time.
    int fd = retry_open(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY, 0);
    for (size_t i = 0; fd >= 0 && i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        int next;
        if (last) {
            next = enter_component(fd, parts[i], true);
        } else {
            // Above the last component links are allowed (a home folder may
            // be one); missing folders are made.
            next = retry_open(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY, 0);
            if (next < 0 && errno == ENOENT) next = enter_component(fd, parts[i], true);
        }
        // errno is saved across close so the caller sees why the open failed, not a result from
        // close.
        int saved = errno;
        close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

int folder_descriptor_open_beneath(int dirfd, const char* relative, bool create, mode_t mode) {
    std::vector<std::string> parts;
    if (dirfd < 0 || !split_relative(relative, &parts)) {
        errno = EINVAL;
        return -1;
    }
    // With no parts, "." is reopened, so the caller gets a descriptor of its own that it may close
    // without touching dirfd.
    if (parts.empty()) return retry_open(dirfd, ".", O_RDONLY | O_DIRECTORY, 0);
#ifdef VEXO_HAVE_OPENAT2
    std::string joined;
    for (const std::string& p : parts) joined += (joined.empty() ? "" : "/") + p;
    int whole = open_beneath_at_once(dirfd, joined.c_str());
    if (whole >= 0) return whole;
    // Any failure other than a missing folder or a missing call, such as a link on the way, is
    // final; a missing folder goes on to the walk only with create, which makes it.
    if (errno != ENOENT && errno != ENOSYS) return -1;
    if (errno == ENOENT && !create) return -1;
#endif
    int fd = dirfd;
    for (const std::string& part : parts) {
        int next = enter_component(fd, part, create, mode);
        int saved = errno;
        // dirfd belongs to the caller and is never closed here.
        if (fd != dirfd) close(fd);
        errno = saved;
        if (next < 0) return -1;
        fd = next;
    }
    return fd;
}

int open_regular_file_at(int dirfd, const char* name, int flags, mode_t mode) {
    if (!name || !name[0]) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then refuses anything
    // that is not a regular file.
    int fd = retry_open(dirfd, name, flags | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // F_SETFL takes only the status flags of its argument: those asked for,
    // without the O_NONBLOCK added above.
    if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
    return fd;
}

FILE_STATUS file_status_at(int dirfd, const char* name) {
    FILE_STATUS status;
    struct stat st;
    // A missing name or a failed fstatat gives the default, all false and 0. Because links are not
    // followed, a link shows as existing but not regular.
    if (!name || fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return status;
    status.exists = true;
    status.regular = S_ISREG(st.st_mode);
    status.modified = static_cast<INT_U32>(st.st_mtime);
    return status;
}

int create_append_file_at(int dirfd, const char* name) {
    return open_regular_file_at(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW, 0666);
}

bool remove_regular_file_at(int dirfd, const char* name) {
    // The name is examined first, so a link, folder or anything else that is not a regular file is
    // never unlinked.
    return file_status_at(dirfd, name).regular && unlinkat(dirfd, name, 0) == 0;
}

bool lock_folder_descriptor(int dirfd) {
    int rc;
    do {
        // LOCK_NB makes the call fail at once instead of waiting when another process holds the
        // lock.
        rc = flock(dirfd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool write_descriptor(int fd, const void* bytes, size_t length) { return write_all(fd, bytes, length); }

void close_descriptor(int fd) {
    if (fd >= 0) close(fd);
}

bool resolved_native_path(const char* native_path, std::string* out) {
    // realpath with a null buffer allocates the result, which is freed once copied.
    char* real = native_path ? realpath(native_path, nullptr) : nullptr;
    if (!real) return false;
    *out = real;
    free(real);
    return true;
}

bool native_path_within(const std::string& outer, const std::string& path, bool strictly) {
    if (outer.empty()) return false;
    if (path == outer) return !strictly;
    // The trailing '/' makes the test work by component: with outer "/a/b", "/a/b/c" is within but
    // "/a/bc" is not. For outer "/" the prefix is "/" alone.
    std::string prefix = outer == "/" ? outer : outer + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

mode_t current_umask() {
    static mode_t mask = [] {
        // The umask can only be read by setting it, so it is set to 022 and restored at once; the
        // static runs this only on the first call.
        mode_t m = umask(022);
        umask(m);
        return m;
    }();
    return mask;
}

mode_t new_file_mode(const void* first_bytes, size_t length) {
    const unsigned char* b = static_cast<const unsigned char*>(first_bytes);
    // A "#!" script or an ELF header gets the execute bits; with umask 022 that is 0755 against
    // 0644.
    bool program = b && ((length >= 2 && b[0] == '#' && b[1] == '!') ||
                         (length >= 4 && b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F'));
    return (program ? 0777 : 0666) & ~current_umask();
}

// A WHOLE_FILE dropped without a commit closes its file and removes its named temporary.
WHOLE_FILE::~WHOLE_FILE() { whole_file_abort(this); }

bool whole_file_begin(WHOLE_FILE* file, int dirfd, const char* name, WHOLE_FILE_TARGET target) {
    if (!file || dirfd < 0 || !name || !name[0] || strchr(name, '/') || !strcmp(name, ".") || !strcmp(name, ".."))
        return false;
    // Any file this struct still holds is dropped first, so a WHOLE_FILE can be reused for the
    // next file.
    whole_file_abort(file);
    file->failed = false;
    file->head_length = 0;
    struct stat st;
    // Only WHOLE_FILE_FILE_OR_LINK looks at the name here; the other targets are checked at
    // commit.
    if (target == WHOLE_FILE_FILE_OR_LINK && fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISLNK(st.st_mode)) {
        errno = EEXIST;
        return false;
    }
    file->dirfd = dirfd;
    file->name = name;
    file->target = target;
    file->temp_name.clear();
#ifdef O_TMPFILE
    if (whole_file_try_unnamed) {
        // Unnamed, it can be made with the usual mode at once; only a
        // program needs its mode changed.
        file->fd = retry_open(dirfd, ".", O_TMPFILE | O_WRONLY, 0666);
        if (file->fd >= 0) {
            file->created_mode = 0666 & ~current_umask();
            return true;
        }
    }
#endif
    // Up to 16 names are tried when a name is already taken; any other error ends the attempts at
    // once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = temp_name_for(temp_seed());
        // Mode 0600 keeps a partly written file private until the commit gives it its final mode.
        file->fd = retry_open(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (file->fd >= 0) {
            file->created_mode = 0600;
            file->temp_name = temp;
            return true;
        }
        if (errno != EEXIST) break;
    }
    // With dirfd at -1, a later abort tries no unlink for this failed begin.
    file->dirfd = -1;
    return false;
}

namespace {

const size_t PENDING_LIMIT = 65536;

bool flush_pending(WHOLE_FILE* file) {
    if (file->pending.empty()) return !file->failed;
    if (!write_all(file->fd, file->pending.data(), file->pending.size())) file->failed = true;
    file->pending.clear();
    return !file->failed;
}

} // namespace

bool whole_file_write(WHOLE_FILE* file, const void* bytes, size_t length) {
    if (!file || file->fd < 0 || file->failed) return false;
    if (length == 0) return true;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    // Keeps the first 4 bytes, even across calls, for new_file_mode.
    for (size_t i = 0; i < length && file->head_length < sizeof file->head; ++i) file->head[file->head_length++] = b[i];
    // A file of small pieces goes out in one write.
    if (file->pending.size() + length <= PENDING_LIMIT) {
        file->pending.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    if (!flush_pending(file)) return false;
    if (!write_all(file->fd, bytes, length)) file->failed = true;
    return !file->failed;
}

bool whole_file_copy_range(WHOLE_FILE* file, int from_fd, INT_U64 offset, size_t length) {
    // Pending bytes are flushed first so the copied range lands after everything written before
    // it.
    if (!file || file->fd < 0 || file->failed || !flush_pending(file)) return false;
    // The first bytes decide the mode.
    if (file->head_length < sizeof file->head && length > 0) {
        size_t want = sizeof file->head - file->head_length;
        if (want > length) want = length;
        // pread leaves from_fd's own offset unchanged, as does copy_file_range given &from.
        ssize_t got = pread(from_fd, file->head + file->head_length, want, static_cast<off_t>(offset));
        if (got > 0) file->head_length += static_cast<size_t>(got);
    }
    off_t from = static_cast<off_t>(offset);
    size_t left = length;
    // Static: once copy_file_range is found missing (ENOSYS) it is not tried again in this
    // process, while EXDEV, EINVAL and EOPNOTSUPP fall back for this call only.
    static bool kernel_copy = true;
    while (left > 0 && kernel_copy) {
        // copy_file_range advances from, so the buffered loop below goes on at the right offset.
        ssize_t n = copy_file_range(from_fd, &from, file->fd, nullptr, left, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) {
            if (errno == ENOSYS) kernel_copy = false;
            break;
        }
        // A result of 0 means the source ended before length bytes were copied; this counts as a
        // failure, and so does a 0 from pread below.
        if (n <= 0) {
            file->failed = true;
            return false;
        }
        left -= static_cast<size_t>(n);
    }
    // Where the kernel cannot copy: through a buffer.
    char buffer[65536];
    while (left > 0) {
        size_t want = left < sizeof buffer ? left : sizeof buffer;
        ssize_t n = pread(from_fd, buffer, want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !write_all(file->fd, buffer, static_cast<size_t>(n))) {
            file->failed = true;
            return false;
        }
        from += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// With WHOLE_FILE_REGULAR_ONLY, what stands at a taken name must be a
// regular file.
bool target_replaceable(const WHOLE_FILE* file) {
    if (file->target != WHOLE_FILE_REGULAR_ONLY) return true;
    struct stat st;
    // A name that cannot be examined, such as one that does not exist, counts as replaceable.
    return fstatat(file->dirfd, file->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode);
}

} // namespace

// Flushes, sets the mode if needed, then puts the file in place: an unnamed file by linking, a
// named one by rename. The descriptor is always closed and dirfd reset, whether it succeeds or
// not.
bool whole_file_commit(WHOLE_FILE* file, int mode) {
    if (!file || file->fd < 0) return false;
    bool ok = flush_pending(file);
    mode_t m = mode < 0 ? new_file_mode(file->head, file->head_length) : static_cast<mode_t>(mode);
    // fchmod acts on the descriptor, so it works whether the file has a name yet or not.
    if (ok && m != file->created_mode) ok = fchmod(file->fd, m) == 0;
    if (ok && file->temp_name.empty()) {
        // A missing target takes the file at once; an existing one is
        // replaced through a short temporary name and a rename.
        if (!link_unnamed(file->fd, file->dirfd, file->name.c_str())) {
            ok = false;
            if (errno == EEXIST && target_replaceable(file)) {
                for (int attempt = 0; attempt < 16 && !ok; ++attempt) {
                    std::string temp = temp_name_for(temp_seed());
                    if (link_unnamed(file->fd, file->dirfd, temp.c_str())) {
                        file->temp_name = temp;
                        ok = true;
                    } else if (errno != EEXIST) {
                        break;
                    }
                }
                if (ok) ok = renameat(file->dirfd, file->temp_name.c_str(), file->dirfd, file->name.c_str()) == 0;
            }
        } else {
            file->temp_name.clear();
            file->name.clear();
        }
    } else if (ok) {
        ok = target_replaceable(file) &&
             renameat(file->dirfd, file->temp_name.c_str(), file->dirfd, file->name.c_str()) == 0;
    }
    // A failed close also fails the commit, since the last written data may not have been stored.
    if (close(file->fd) != 0) ok = false;
    file->fd = -1;
    if (ok) {
        file->temp_name.clear();
    } else if (!file->temp_name.empty()) {
        // On failure a temporary name, from either form, is removed so the folder keeps only the
        // old target.
        unlinkat(file->dirfd, file->temp_name.c_str(), 0);
        file->temp_name.clear();
    }
    file->dirfd = -1;
    return ok;
}

void whole_file_abort(WHOLE_FILE* file) {
    if (!file) return;
    // An unnamed temporary disappears when its descriptor is closed, while a named one is unlinked
    // below.
    if (file->fd >= 0) close(file->fd);
    if (!file->temp_name.empty() && file->dirfd >= 0) unlinkat(file->dirfd, file->temp_name.c_str(), 0);
    file->fd = -1;
    file->dirfd = -1;
    file->temp_name.clear();
    file->pending.clear();
}

INT_S32 whole_file_sweep(int dirfd) {
    // A new descriptor is opened because closedir closes the one fdopendir takes, and the caller's
    // dirfd must stay open.
    int fd = retry_open(dirfd, ".", O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    // Names are gathered first and removed after the listing, so the folder is not changed while
    // readdir is walking it.
    std::vector<std::string> found;
    while (struct dirent* e = readdir(dir))
        if (is_whole_file_temp_name(e->d_name)) found.push_back(e->d_name);
    INT_S32 removed = 0;
    for (const std::string& name : found) {
        struct stat st;
        // Only a regular file under a temporary name is removed; anything else with such a name
        // stays.
        if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            unlinkat(dirfd, name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

bool write_native_file_whole(const char* native_folder, const char* name, const void* bytes, size_t length,
                             int mode) {
    if (!native_folder) return false;
    // An empty folder name is taken as "/".
    int dirfd = retry_open(AT_FDCWD, native_folder[0] ? native_folder : "/", O_RDONLY | O_DIRECTORY, 0);
    if (dirfd < 0) return false;
    WHOLE_FILE file;
    bool ok = whole_file_begin(&file, dirfd, name) && whole_file_write(&file, bytes, length) &&
              whole_file_commit(&file, mode);
    // The abort must come before dirfd is closed, because after a failed step it may still unlink
    // a temporary through dirfd. After a successful commit it changes nothing.
    whole_file_abort(&file);
    close(dirfd);
    return ok;
}

bool write_file_whole(const FOLDER* folder, const char* name, const void* bytes, size_t length, int mode) {
    if (!folder || !name) return false;
    // Both the folder path and the name are converted to native form before the write.
    return write_native_file_whole(internal_to_native(folder->path).c_str(), internal_to_native(name).c_str(), bytes,
                                   length, mode);
}
