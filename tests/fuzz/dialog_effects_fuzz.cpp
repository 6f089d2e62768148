// Reads arbitrary bytes as a skin's "dialog_effects.cfg" into an effect
// record and the progress bar's animation rates, and formats the record.
#include "controls/dialog_effect.h"
#include "foundation/folder.h"
#include "fuzz_app_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Made once and shared by every run in the process.
std::string work_dir;

// The file must be unlinked first, or rmdir fails on a folder that is not empty.
void remove_work_dir() {
    if (work_dir.empty()) return;
    unlink((work_dir + "/" + DIALOG_EFFECTS_FILE_NAME).c_str());
    rmdir(work_dir.c_str());
}

// Makes the folder on the first call only and arranges its removal at exit.
bool prepare() {
    if (!work_dir.empty()) return true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dialog_effects_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    work_dir = pattern;
    atexit(remove_work_dir);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Sets up the process-wide app folder before the private folder is made.
    fuzz_app_folder();
    if (!prepare()) return 0;
    std::string path = work_dir + "/" + DIALOG_EFFECTS_FILE_NAME;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    // An empty input leaves an empty effects file.
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    FOLDER folder;
    if (!folder.set_native(work_dir.c_str())) return 0;
    // Starts from the defaults, so any field the file leaves unset keeps its default value.
    DIALOG_EFFECT effect = dialog_effect_defaults;
    PROGRESS_BAR_ANIMATION rates = {0, 0, 0};
    read_dialog_effects(&folder, &effect, &rates);
    // A second read into the same record, with no rates to fill.
    read_dialog_effects(&folder, &effect, nullptr);
    dialog_effect_text(&effect);
    return 0;
}
