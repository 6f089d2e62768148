// Reads arbitrary bytes as a config file, cached and uncached, looks names
// up, walks every entry and rewrites the file once.
#include "foundation/config_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Made once and shared by every run in the process.
std::string work_dir;

// Removes both the settings file and its ".tmp" file, since the folder can only be removed once it
// is empty.
void remove_work_dir() {
    if (work_dir.empty()) return;
    unlink((work_dir + "/settings").c_str());
    unlink((work_dir + "/settings.tmp").c_str());
    rmdir(work_dir.c_str());
}

// Makes the folder on the first call only; later calls return true at once.
bool prepare() {
    if (!work_dir.empty()) return true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/config_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    work_dir = pattern;
    // The folder is removed once, when the process exits, not after each input.
    atexit(remove_work_dir);
    // The program's own path is then not looked up for every folder made.
    set_program_file_path((work_dir + "/fuzz").c_str());
    return true;
}

// user holds the address of a size_t, and each entry adds 1 for a non-empty name and 1 for a
// non-empty value.
void note_entry(const char* name, const char* value, PTR_INT_CAST user) {
    *reinterpret_cast<size_t*>(user) += (name[0] != 0) + (value[0] != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!prepare()) return 0;
    std::string path = work_dir + "/settings";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    // An empty input leaves an empty settings file.
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    FOLDER folder;
    if (!folder.set_native(work_dir.c_str())) return 0;
    const char* names[] = {"a", "write_to_console", "file_rolling_limit", "#", " "};
    char value[CONFIG_VALUE_SIZE];
    // Each input is read through both a cached and an uncached reader.
    for (bool cached : {true, false}) {
        CONFIG_FILE config(nullptr, cached);
        size_t seen = 0;
        config.for_each(&folder, note_entry, reinterpret_cast<PTR_INT_CAST>(&seen));
        // Every name is read as a string, an integer and a double, whatever its value holds.
        for (const char* name : names) {
            config.get_string(&folder, name, value);
            INT_S32 number = 0;
            config.get_int(&folder, name, &number, cached);
            double d = 0;
            config.get_double(&folder, name, &d);
        }
    }
    // An uncached writer changes the file, and a cached reader then reads the file that was
    // written.
    CONFIG_FILE writer(nullptr, false);
    writer.set_string(&folder, "a", "fuzz");
    CONFIG_FILE reader(nullptr, true);
    reader.get_string(&folder, "a", value);
    return 0;
}
