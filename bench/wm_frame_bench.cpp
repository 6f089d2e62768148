// One frame of the window manager over a page of 200 screen objects, each a
// filled, framed rectangle, on a 1024x768 screen image: a frame where nothing
// changed, one where a single object changed, and a full redraw, the last
// also as a ratio to one memcpy of the screen image measured in the same run.
// Frames are not presented, so the window manager's own work is timed.
#include "window/main_window.h"
#include "wm/dirty_rects.h"
#include "wm/frame_update.h"
#include "wm/wm_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

typedef std::chrono::steady_clock CLOCK;
const INT_S16 SCREEN_W = 1024, SCREEN_H = 768;
const size_t SCREEN_BYTES = static_cast<size_t>(SCREEN_W) * SCREEN_H * 4;

class FRAMED_BOX : public WM_SCREEN_OBJECT {
public:
    FRAMED_BOX(INT_S16 bx, INT_S16 by, INT_S16 bw, INT_S16 bh) : WM_SCREEN_OBJECT(true, nullptr, 0, nullptr) {
        x = bx;
        y = by;
        width = bw;
        height = bh;
    }
    void draw_content() override {
        IMAGE* screen = wm_screen();
        const COLOUR fill = active ? 0xFF3060C0 : 0xFF808080;
        const INT_S16 x1 = static_cast<INT_S16>(x + width - 1), y1 = static_cast<INT_S16>(y + height - 1);
        screen->fill_rect(x, y, x1, y1, &fill, false);
        screen->fill_rect(x, y, x1, y, &outline_colour, false);
        screen->fill_rect(x, y1, x1, y1, &outline_colour, false);
        screen->fill_rect(x, y, x, y1, &outline_colour, false);
        screen->fill_rect(x1, y, x1, y1, &outline_colour, false);
    }
};

FRAMED_BOX* boxes[200];

// A 20 x 10 grid of boxes over the whole screen, drawn once.
WM_SYSTEM* page() {
    static WM_SYSTEM* system = nullptr;
    if (system) return system;
    SCREEN_MODE mode = {"bench", SCREEN_W, SCREEN_H, 0, -1, -1, -1, -1, 1, -1, -1};
    OpenGraphics(&mode, 0);
    system = new WM_SYSTEM(1, -1);
    cursor_shapes_enabled = 0;
    IMAGE& background = system->window_images[0];
    background.set_size(SCREEN_W, SCREEN_H);
    const COLOUR grey = 0xFF404040;
    background.clear(&grey, true);
    WM_MANAGER* screen = system->screens[0];
    for (int i = 0; i < 200; ++i) {
        INT_S16 bw = SCREEN_W / 20, bh = SCREEN_H / 10;
        boxes[i] = new FRAMED_BOX(static_cast<INT_S16>((i % 20) * bw + 2), static_cast<INT_S16>((i / 20) * bh + 2),
                                  static_cast<INT_S16>(bw - 4), static_cast<INT_S16>(bh - 4));
        screen->add_child(boxes[i], false);
    }
    screen->invalidate_screen();
    system->update_frame(false);
    return system;
}

void BM_IdleFrame(benchmark::State& state) {
    WM_SYSTEM* system = page();
    for (auto _ : state) benchmark::DoNotOptimize(system->update_frame(false));
}
BENCHMARK(BM_IdleFrame);

void BM_OneObjectChanges(benchmark::State& state) {
    WM_SYSTEM* system = page();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        boxes[77]->set_active(on);
        benchmark::DoNotOptimize(system->update_frame(false));
    }
}
BENCHMARK(BM_OneObjectChanges);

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

void BM_FullRedraw(benchmark::State& state) {
    WM_SYSTEM* system = page();
    WM_MANAGER* screen = system->screens[0];
    double seconds = 0;
    INT_S64 frames = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        screen->invalidate_screen();
        benchmark::DoNotOptimize(system->update_frame(false));
        seconds += std::chrono::duration<double>(CLOCK::now() - start).count();
        ++frames;
    }
    if (frames > 0) state.counters["x_memcpy"] = (seconds / static_cast<double>(frames)) / memcpy_seconds();
}
BENCHMARK(BM_FullRedraw);

} // namespace
