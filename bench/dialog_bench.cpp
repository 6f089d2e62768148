// A 300 x 200 dialog with the default effects opened and closed over an
// 800 x 600 screen, frame by frame on a driven clock (8 ms a reading): the
// time of one whole open-and-close cycle, the frames it takes, and the time
// per frame as a ratio to one memcpy of the screen image measured in the
// same run. Frames are not presented, so the window manager's work is timed.
#include "controls/dialog.h"
#include "host/host.h"
#include "window/main_window.h"
#include "wm/frame_update.h"
#include "wm/wm_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

typedef std::chrono::steady_clock CLOCK;
const INT_S16 SCREEN_W = 800, SCREEN_H = 600;
const size_t SCREEN_BYTES = static_cast<size_t>(SCREEN_W) * SCREEN_H * 4;

WM_SYSTEM* screen_with_page() {
    static WM_SYSTEM* system = nullptr;
    if (system) return system;
    setenv("VEXO_HEADLESS", "1", 1);
    SCREEN_MODE mode = {"bench", SCREEN_W, SCREEN_H, 0, -1, -1, -1, -1, 1, -1, -1};
    OpenGraphics(&mode, 0);
    headless_set_ticks(1000);
    headless_set_tick_step(8);
    system = new WM_SYSTEM(1, -1);
    cursor_shapes_enabled = 0;
    IMAGE& background = system->window_images[0];
    background.set_size(SCREEN_W, SCREEN_H);
    const COLOUR grey = 0xFF404040;
    background.clear(&grey, true);
    system->screens[0]->invalidate_screen();
    system->update_frame(false);
    return system;
}

double memcpy_seconds() {
    std::vector<unsigned char> from(SCREEN_BYTES, 1), to(SCREEN_BYTES, 0);
    memcpy(to.data(), from.data(), SCREEN_BYTES);
    const int reps = 20;
    CLOCK::time_point start = CLOCK::now();
    for (int i = 0; i < reps; i++) {
        memcpy(to.data(), from.data(), SCREEN_BYTES);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(to.data());
    return std::chrono::duration<double>(CLOCK::now() - start).count() / reps;
}

void BM_DialogOpenAndClose(benchmark::State& state) {
    WM_SYSTEM* system = screen_with_page();
    INT_S64 frames = 0, cycles = 0;
    double seconds = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        WM_DIALOG* dialog = new WM_DIALOG(250, 200, 300, 200, "Bench", nullptr, nullptr, nullptr, nullptr);
        system->screens[0]->add_popup(dialog, false);
        // Open: until drawn and at rest.
        for (int i = 0; i < 1000 && (!dialog->drawn || dialog->effect_running()); ++i, ++frames)
            system->update_frame(false);
        dialog->close(true);
        // Close: until the popup walk has deleted it.
        for (int i = 0; i < 1000 && popup_list.count > 0; ++i, ++frames) system->update_frame(false);
        seconds += std::chrono::duration<double>(CLOCK::now() - start).count();
        ++cycles;
    }
    if (frames > 0 && cycles > 0) {
        state.counters["frames_per_cycle"] = static_cast<double>(frames) / static_cast<double>(cycles);
        state.counters["x_memcpy_per_frame"] = (seconds / static_cast<double>(frames)) / memcpy_seconds();
    }
}
BENCHMARK(BM_DialogOpenAndClose);

} // namespace
