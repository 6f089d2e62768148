// Reads arbitrary bytes as a ".ss" style-set file (cached with a skin folder
// and a font function, uncached without), writes what it read and
// checks that the written file reads again.
#include "foundation/config_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "graphics/image_cache.h"
#include "wm/style_set.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string work_dir;

void remove_work_dir() {
    if (work_dir.empty()) return;
    for (const char* name : {"in.ss", "in.ss.tmp", "out.ss", "out.ss.tmp"}) unlink((work_dir + "/" + name).c_str());
    rmdir((work_dir + "/data").c_str());
    rmdir(work_dir.c_str());
}

bool prepare() {
    if (!work_dir.empty()) return true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ss_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    work_dir = pattern;
    atexit(remove_work_dir);
    // "$APP" is the work folder, with its "data" folder: resolving a
    // picture's folder then looks at a few folders, not every ancestor of
    // the fuzzer's own.
    mkdir((work_dir + "/data").c_str(), 0700);
    // The program's own path is then not looked up for every folder made.
    set_program_file_path((work_dir + "/fuzz").c_str());
    FOLDER app;
    if (app.set_native(work_dir.c_str())) set_base_path(&app, "fuzz");
    return true;
}

// No picture is read from disk; the folder text is still resolved.
bool no_pictures(IMAGE*, FOLDER*, const char*, INT_S16, INT_S16) { return false; }

INT_S32 font_of(const char* name, void*) { return name[0] * 7; }
const char* name_of(INT_S32 id, void*) { return id == -1 ? nullptr : "sans"; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!prepare()) return 0;
    // A new file, not the last one cut short: the file system writes a file
    // out to disk at once when it was truncated and rewritten.
    unlink((work_dir + "/in.ss").c_str());
    FILE* f = fopen((work_dir + "/in.ss").c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    FOLDER folder;
    if (!folder.set_native(work_dir.c_str())) return 0;
    image_cache_loader = no_pictures;

    // Cached with a skin folder and a font function, then uncached without.
    for (int pass = 0; pass < 2; ++pass) {
        WM_STYLE_SET style;
        CONFIG_FILE config("in.ss", pass == 0);
        config.folder = folder;
        bool read = style.read_ss(&config, pass == 0 ? font_of : nullptr, nullptr, pass == 0 ? &folder : nullptr);
        if (!read) continue;
        unlink((work_dir + "/out.ss").c_str());
        CONFIG_FILE out("out.ss", true);
        if (!style.write_ss(&out, name_of, nullptr, &folder)) abort();
        // Read back cached: the uncached reader has had the input itself,
        // and a written file has every entry, which it would scan the whole
        // file for, one entry at a time.
        WM_STYLE_SET again;
        CONFIG_FILE back("out.ss", true);
        if (!again.read_ss(&back, nullptr, nullptr, &folder)) abort();
    }
    global_image_cache.clear();
    image_cache_loader = nullptr;
    return 0;
}
