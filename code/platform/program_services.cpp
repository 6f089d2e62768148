// The operating-system services that work on folders: opening a document in
// a folder, starting a program in place of this one, the program's own
// location.
#include "folder.h"
#include "os_services.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string joined_path(const char* folder_path, const char* name) {
    std::string path(folder_path);
    if (path.empty() || path.back() != '/') path += '/';
    return path + name;
}

} // namespace

INT_S32 shell_open_in_folder(const FOLDER* folder, const char* name) {
    if (!main_window_exists()) return 0;
    if (!folder) return shell_open(name);
    std::string path(folder->path, strnlen(folder->path, FOLDER_PATH_SIZE));
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (name) path += std::string("/") + name;
    return shell_open(path.c_str());
}

INT_S32 spawn_program(const FOLDER* folder, const char* file_name) {
    if (!folder || !file_name) return -1;
    std::string path = joined_path(folder->path, file_name);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    fflush(nullptr);
    execv(path.c_str(), argv);
    return -1;
}

void get_program_location(FOLDER* folder, char* name, INT_S32 name_size) {
    char exe[FOLDER_PATH_SIZE];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const char* file = "VEXO Application";
    std::string dir = "/";
    if (n > 0) {
        exe[n] = 0;
        char* slash = strrchr(exe, '/');
        if (slash) {
            *slash = 0;
            file = slash + 1;
            dir = exe[0] ? exe : "/";
        } else {
            file = exe;
            dir = "";
        }
    }
    if (folder) snprintf(folder->path, sizeof folder->path, "%s", dir.c_str());
    if (name && name_size > 0) snprintf(name, static_cast<size_t>(name_size), "%s", file);
}
