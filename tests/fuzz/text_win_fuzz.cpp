// Reads arbitrary bytes as a text file into text windows of a few widths and
// ring sizes (wrapping, the ring of lines, the scroll bar), selects across
// the rows and copies the selection. Without a screen each character counts
// one pixel wide.
#include "controls/text_win.h"
#include "foundation/folder.h"
#include "fuzz_app_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string work_dir;

void remove_work_dir() {
    if (work_dir.empty()) return;
    unlink((work_dir + "/text.txt").c_str());
    rmdir(work_dir.c_str());
}

bool prepare() {
    if (!work_dir.empty()) return true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/text_win_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    work_dir = pattern;
    atexit(remove_work_dir);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_folder();
    if (!prepare()) return 0;
    std::string path = work_dir + "/text.txt";
    // A new file, not the last one cut short: the file system writes a file
    // out to disk at once when it was truncated and rewritten.
    unlink(path.c_str());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    FOLDER folder;
    if (!folder.set_native(work_dir.c_str())) return 0;
    const COLOUR black = 0xFF000000;
    const struct {
        INT_S16 width, capacity;
    } shapes[] = {{200, 50}, {30, 7}, {12, 3}};
    for (const auto& shape : shapes) {
        WM_STYLE_SET text_style, bar_style;
        text_style.border_left_gap = text_style.border_right_gap = 2;
        text_style.border_top_gap = text_style.border_bottom_gap = 2;
        WM_TEXT_WIN window(0, 0, static_cast<INT_S16>(shape.width - 1), 60, &text_style, &bar_style, shape.capacity,
                           true, nullptr, 0, nullptr);
        window.load_file(&folder, "text.txt", &black);
        window.resize(static_cast<INT_S16>(shape.width / 2 + 1), 40, true);
        window.selection_start_row = 0;
        window.selection_start_column = 0;
        window.selection_end_row = static_cast<INT_S16>(window.capacity - 1);
        window.selection_end_column = 3;
        char copied[64];
        window.copy_selection(copied, sizeof copied);
    }
    return 0;
}
