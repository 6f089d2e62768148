// Reads arbitrary bytes as a text file into a multi-line edit on a headless
// screen, builds and draws its lines, walks them with the line keys, maps
// points to characters, and saves the text again.
#include "controls/text_edit_box.h"
#include "foundation/folder.h"
#include "fuzz_app_folder.h"
#include "graphics/font.h"
#include "platform/input.h"
#include "window/main_window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string work_dir;

void remove_work_dir() {
    if (work_dir.empty()) return;
    unlink((work_dir + "/in.txt").c_str());
    unlink((work_dir + "/out.txt").c_str());
    rmdir(work_dir.c_str());
}

bool prepare() {
    if (!work_dir.empty()) return true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/text_edit_box_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    work_dir = pattern;
    atexit(remove_work_dir);
    load_builtin_fonts = 1;
    font_system_start();
    // The fonts (and the system's font list they may come from) go before
    // the leak check looks.
    atexit(font_system_stop);
    SCREEN_MODE mode = {"fuzz", 120, 80, 0, -1, -1, -1, -1, 1, -1, -1};
    return OpenGraphics(&mode, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_folder();
    if (!prepare()) return 0;
    // New files, not the last ones cut short or replaced: the file system
    // writes a file out to disk at once when it was truncated and rewritten,
    // or renamed over another.
    unlink((work_dir + "/in.txt").c_str());
    unlink((work_dir + "/out.txt").c_str());
    FILE* in = fopen((work_dir + "/in.txt").c_str(), "wb");
    if (!in) return 0;
    if (size > 0) fwrite(data, 1, size, in);
    fclose(in);

    FOLDER folder(work_dir.c_str());
    const COLOUR ink = 0xFFFFFFFF;
    const COLOUR paper = 0xFF000000;
    // The glyph size and the width come from the data, so narrow boxes and
    // tiny fonts are reached too.
    const INT_S16 glyph = static_cast<INT_S16>(size > 0 ? 4 + data[0] % 20 : 10);
    const INT_S16 width = static_cast<INT_S16>(size > 1 ? 1 + data[1] % 110 : 100);
    WM_TEXT_EDIT_BOX box(2, 2, width, 70, 2000, "", &ink, &paper, -1, glyph, glyph, 1, 1, 1, 1, 2, nullptr, 0,
                         nullptr);
    if (!box.load_text(&folder, "in.txt", false)) return 0;
    box.draw_content();
    for (INT_S32 key : {VK_NEXT, VK_DOWN, VK_END, VK_UP, VK_PRIOR, VK_HOME}) {
        last_key = key;
        focus_object = &box;
        box.process_input();
        box.draw_content();
    }
    focus_object = nullptr;
    for (INT_S16 py = 0; py < 80; py += 7)
        for (INT_S16 px = 0; px < 120; px += 13) (void)box.index_at(px, py);
    box.save_text(&folder, "out.txt");
    return 0;
}
