// The operating-system services that work on folders: opening a document in
// a folder, starting a program in place of this one, the program's own
// location.
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "platform/os_services.h"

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
    // The folder and the name are internal text; the system takes UTF-8.
    std::string path = internal_to_native(joined_path(folder->path, file_name).c_str());
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    fflush(nullptr);
    execv(path.c_str(), argv);
    return -1;
}

void get_program_location(FOLDER* folder, char* name, INT_S32 name_size) {
    // The same program path that "$APP" resolves from, so a moved location
    // (tests, start-up) applies here too.
    const char* exe_path = program_file_path();
    const char* file = "VEXO Application";
    std::string dir = "/";
    std::string exe = exe_path ? exe_path : "";
    if (!exe.empty()) {
        size_t slash = exe.rfind('/');
        if (slash != std::string::npos) {
            file = exe_path + slash + 1;
            dir = slash == 0 ? "/" : exe.substr(0, slash);
        } else {
            file = exe_path;
            dir = "";
        }
    }
    // The system's path is UTF-8; a folder and a name are internal text.
    if (folder) snprintf(folder->path, sizeof folder->path, "%s", native_to_internal(dir.c_str()).c_str());
    if (name && name_size > 0) snprintf(name, static_cast<size_t>(name_size), "%s", native_to_internal(file).c_str());
}
