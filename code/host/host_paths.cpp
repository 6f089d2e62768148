/*
 * Finds the user's home folder, the XDG folders and the running program's file. Each finder writes
 * out only when it succeeds, and the XDG finder falls back on the home folder.
 */
#include "host/host_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

void host_trim_trailing(std::string& s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
}

bool host_home_folder(std::string* out) {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') {
        *out = home;
    } else {
        struct passwd pw;
        struct passwd* result = nullptr;
        char buf[4096];
        // The password entry must fit the 4096-byte buffer; an entry that does not counts as an
        // error, so the call returns false.
        if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) != 0 || !result || !pw.pw_dir ||
            pw.pw_dir[0] != '/')
            return false;
        *out = pw.pw_dir;
    }
    host_trim_trailing(*out);
    return true;
}

bool host_program_path(std::string* out) {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return false;
    // readlink writes no terminating null, so the copy takes exactly n bytes.
    out->assign(buffer, static_cast<size_t>(n));
    return true;
}

bool host_xdg_folder(const char* variable, const char* below_home, std::string* out) {
    const char* v = getenv(variable);
    if (v && v[0] == '/') {
        *out = v;
        host_trim_trailing(*out);
        return true;
    }
    if (!host_home_folder(out)) return false;
    *out += '/';
    *out += below_home;
    return true;
}
