// Presenting a whole dirty 1024x768 screen image through each path of the
// back end in use (headless here; the SDL window when run on a display, e.g.
// under xvfb-run with VEXO_HEADLESS=0), timed against a memcpy of the same
// bytes measured in the same run.
#include "host/host.h"
#include "window/main_window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

typedef std::chrono::steady_clock CLOCK;
const INT_S16 SCREEN_W = 1024, SCREEN_H = 768;
// 1024 * 768 * 4 = 3,145,728 bytes, one 32-bit value per pixel as written in open_screen.
const size_t SCREEN_BYTES = static_cast<size_t>(SCREEN_W) * SCREEN_H * 4;

// One untimed copy first touches both buffers. The next 20 copies are timed and averaged, with
// ClobberMemory keeping each copy from being dropped as redundant.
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

// Opens graphics only when they are not already open, then creates an OpenGL context if gl is set.
// It returns false when either step fails.
bool open_screen(bool gl) {
    if (!graphics_open(0)) {
        SCREEN_MODE mode = {"bench", SCREEN_W, SCREEN_H, 0, -1, -1, -1, -1, 1, -1, -1};
        if (!OpenGraphics(&mode, 0)) return false;
    }
    if (gl && !gl_context_create()) return false;
    for (INT_S32 r = 0; r < SCREEN_H; r++)
        for (INT_S32 c = 0; c < SCREEN_W; c++)
            screen_image.pixels[r * screen_image.stride + c] = 0xFF000000u | (static_cast<INT_U32>(c * 7 ^ r * 3) & 0xFFFFFF);
    return true;
}

// Times only swap_screens per iteration, then reports the mean present time divided by one memcpy
// of the same bytes. The main window is closed at the end, so the next present benchmark reopens
// it through open_screen.
void present_whole(benchmark::State& state, bool gl) {
    if (!open_screen(gl)) {
        state.SkipWithError(gl ? "no OpenGL context on this host" : "no window");
        return;
    }
    host_backend()->pump_events();
    double total = 0;
    for (auto _ : state) {
        // The whole screen is marked dirty outside the timed span, so each swap presents every
        // pixel and marking is not counted.
        screen_image.add_dirty(0, 0, SCREEN_W - 1, SCREEN_H - 1);
        CLOCK::time_point start = CLOCK::now();
        swap_screens(0);
        total += std::chrono::duration<double>(CLOCK::now() - start).count();
    }
    state.SetLabel(host_backend()->name);
    state.counters["x_memcpy"] = total / static_cast<double>(state.iterations()) / memcpy_seconds();
    close_main_window();
}

void BM_PresentSoftware(benchmark::State& state) { present_whole(state, false); }
void BM_PresentOpenGL(benchmark::State& state) { present_whole(state, true); }

// A bare memcpy timed by the library itself, reported as bytes per second for comparison with the
// x_memcpy counters.
void BM_MemcpyBaseline(benchmark::State& state) {
    std::vector<unsigned char> from(SCREEN_BYTES, 1), to(SCREEN_BYTES, 0);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), SCREEN_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SCREEN_BYTES));
}

BENCHMARK(BM_PresentSoftware)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentOpenGL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
