// "$APP" for a fuzzer: a private folder made once per process, with a "data"
// folder and a fixed program path, so that every folder a reader makes costs
// a few look-ups, not a read of the program's path and a walk up its
// ancestors. The folder is removed at exit; what a fuzzer writes into it is
// its own to remove.
#ifndef VEXO_FUZZ_APP_FOLDER_H
#define VEXO_FUZZ_APP_FOLDER_H

#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "platform/system_info.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline std::string& fuzz_app_folder_path() {
    static std::string path;
    return path;
}

inline void fuzz_remove_app_folder() {
    const std::string& dir = fuzz_app_folder_path();
    if (dir.empty()) return;
    rmdir((dir + "/data").c_str());
    rmdir(dir.c_str());
}

// Every database made reads the machine's details afresh (names, processors,
// memory, disks); they are the same for every input, so they are read once
// and handed out from then on.
inline void fuzz_fix_sys_info() {
    SYS_INFO info;
    memset(&info, 0, sizeof info);
    get_sys_info(&info);
    set_sys_info(&info);
    free_sys_info(&info);
}

// The folder's native path; empty when it could not be made.
inline const std::string& fuzz_app_folder() {
    std::string& dir = fuzz_app_folder_path();
    if (!dir.empty()) return dir;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_app_XXXXXX";
    if (!mkdtemp(&pattern[0])) return dir;
    dir = pattern;
    atexit(fuzz_remove_app_folder);
    fuzz_fix_sys_info();
    mkdir((dir + "/data").c_str(), 0700);
    set_program_file_path((dir + "/fuzz").c_str());
    FOLDER app;
    if (app.set_native(dir.c_str())) set_base_path(&app, "fuzz");
    return dir;
}

#endif
