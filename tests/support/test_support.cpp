/*
 * Implements the shared test helpers: a memory device that stops moving bytes past a set limit,
 * temporary folders and a temporary HOME undone by their destructors, whole-file reads and writes,
 * and process launching. run_process ties the launch helpers together by spawning into two files
 * in a private TEMP_DIR, waiting, and reading the files back before that folder is removed.
 */
#include "test_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Caps a request to what is left under limit. With limit 10 and 8 bytes moved, a 5-byte request
// becomes 2 and any later one 0. A non-positive length gives 0, and a negative limit lets the
// length through.
INT_S32 MEMORY_DEVICE::allowed(INT_S32 length) {
    if (length <= 0) return 0;
    if (limit < 0) return length;
    long left = limit - moved;
    if (left <= 0) return 0;
    return length < left ? length : static_cast<INT_S32>(left);
}

INT_S32 MEMORY_DEVICE::read(void* buffer, INT_S32 length) {
    // Taken before the cap, so largest_read shows what the caller asked for, not what it got.
    if (length > largest_read) largest_read = length;
    INT_S32 n = MEMORY_DATA_DEVICE::read(buffer, allowed(length));
    // Reads and writes share this one counter, which grows by the bytes the base device actually
    // moved.
    moved += n;
    return n;
}

INT_S32 MEMORY_DEVICE::write(const void* buffer, INT_S32 length) {
    INT_S32 n = MEMORY_DATA_DEVICE::write(buffer, allowed(length));
    moved += n;
    return n;
}

TEMP_DIR::TEMP_DIR() {
    const char* base = getenv("TMPDIR");
    // Uses /tmp when TMPDIR is unset or empty. mkdtemp rewrites the six X characters in place, so
    // it needs this writable, NUL-terminated copy.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexo-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    // A constructor cannot report the failure, so the process stops.
    if (!mkdtemp(buf.data())) abort();
    dir = buf.data();
}

namespace {
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
} // namespace

// Depth-first (FTW_DEPTH) removes the entries before their folder. FTW_PHYS removes a symbolic
// link itself instead of following it. 16 is the most descriptors nftw may hold open.
TEMP_DIR::~TEMP_DIR() { nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

TEMP_HOME::TEMP_HOME() {
    const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME",
                           "XDG_DESKTOP_DIR"};
    for (const char* n : names) {
        const char* v = getenv(n);
        // "\x01" marks a variable that was unset, so the destructor unsets it again instead of
        // setting it empty.
        saved.emplace_back(n, v ? std::string(v) : std::string("\x01"));
    }
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_DESKTOP_DIR");
}

TEMP_HOME::~TEMP_HOME() {
    for (auto& p : saved) {
        if (p.second == "\x01") unsetenv(p.first.c_str());
        else setenv(p.first.c_str(), p.second.c_str(), 1);
    }
}

std::vector<unsigned char> read_file_bytes(const std::string& path) {
    std::vector<unsigned char> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

bool write_file_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector writes nothing and counts as success. fclose must also succeed, since
    // buffered bytes are only written out then.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string read_file_text(const std::string& path) {
    std::vector<unsigned char> b = read_file_bytes(path);
    return std::string(b.begin(), b.end());
}

std::string escaped(const std::string& text) {
    // Wraps the text in "\x01" markers with each byte as a comma and four hex digits. For example,
    // "a/" gives "\x01,0061,002F\x01", and byte 0xFF gives ",00FF" because the bytes are read
    // unsigned.
    std::string out = "\x01";
    for (unsigned char c : text) {
        char group[8];
        snprintf(group, sizeof group, ",%04X", c);
        out += group;
    }
    return out + "\x01";
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    // A folder that cannot be opened yields an empty list, because d is tested before each
    // readdir.
    while (struct dirent* e = d ? readdir(d) : nullptr)
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    if (d) closedir(d);
    return names;
}

namespace {

// Starts argv, its standard output into the file out_path or, without
// one, onto out_fd.
pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const char* out_path,
                    int out_fd, const std::string& err_path) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard input comes from /dev/null, so the child never waits on the test's terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out_path) posix_spawn_file_actions_addopen(&fa, 1, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    // Each given variable replaces every inherited entry of the same name. "HOME=/x" drops all
    // inherited "HOME=..." entries, then appends itself.
    for (const std::string& e : env) {
        std::string key = e.substr(0, e.find('='));
        for (auto it = envs.begin(); it != envs.end();) {
            if (it->compare(0, key.size() + 1, key + "=") == 0) it = envs.erase(it);
            else ++it;
        }
        envs.push_back(e);
    }
    std::vector<char*> envp;
    for (std::string& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Ctrl-C, a closed terminal and a closed pipe reach the program as they
    // would from a terminal, however the test itself was started (a
    // background job ignores SIGINT, some runners SIGPIPE).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t signals;
    sigemptyset(&signals);
    // The mask is set while still empty, so the child starts with no signal blocked. The three
    // signals are added only afterwards, for the default-handling set.
    posix_spawnattr_setsigmask(&attr, &signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &signals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    // args[0] is taken as a path, not searched for on PATH. A failed spawn gives -1.
    int rc = posix_spawn(&pid, args[0], &fa, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

} // namespace

pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& out_path, const std::string& err_path) {
    return spawn_process(argv, env, out_path.c_str(), -1, err_path);
}

pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd,
                    const std::string& err_path) {
    return spawn_process(argv, env, nullptr, out_fd, err_path);
}

int wait_process(pid_t pid) {
    int status = 0;
    // Retries while waitpid fails, as when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

int run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out,
                std::string* err) {
    // The output files live in a folder removed on return, after they have been read into out and
    // err.
    TEMP_DIR io;
    std::string out_path = io.file("out"), err_path = io.file("err");
    pid_t pid = start_process(argv, env, out_path, err_path);
    if (pid < 0) return -1;
    int status = wait_process(pid);
    if (out) *out = read_file_text(out_path);
    if (err) *err = read_file_text(err_path);
    // A child ended by signal 9 gives 137.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
