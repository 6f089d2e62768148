// Scrolling a text window one row a frame: the time per frame for windows
// given 1,000 and 100,000 lines (the ring holds the newest 32,767), and the
// ratio of the two, which stays near 1 because a frame draws only the rows in
// view. Frames are not presented.
#include "controls/text_win.h"
#include "host/host.h"
#include "window/main_window.h"
#include "wm/frame_update.h"
#include "wm/wm_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

typedef std::chrono::steady_clock CLOCK;
const INT_S16 SCREEN_W = 640, SCREEN_H = 480;

// Opens graphics and builds the WM_SYSTEM on the first call only; later calls return the same
// pointer. The environment variable is set before OpenGraphics, so it is already in place when
// graphics open.
WM_SYSTEM* system_once() {
    static WM_SYSTEM* system = nullptr;
    if (system) return system;
    setenv("VEXO_HEADLESS", "1", 1);
    SCREEN_MODE mode = {"bench", SCREEN_W, SCREEN_H, 0, -1, -1, -1, -1, 1, -1, -1};
    OpenGraphics(&mode, 0);
    system = new WM_SYSTEM(1, -1);
    cursor_shapes_enabled = 0;
    return system;
}

// Clears screen 0 and builds a text window from (20, 20) to (619, 459), leaving a 20-pixel margin
// on the 640 x 480 screen. It adds lines numbered 0 to lines - 1, attaches the window, then draws
// one unpresented frame so timing starts from a drawn screen.
WM_TEXT_WIN* filled_window(INT_S32 lines) {
    WM_SYSTEM* system = system_once();
    system->screens[0]->clear(true, true);
    WM_STYLE_SET text_style, bar_style;
    text_style.bg_colour = 0xFFFFFFF0;
    text_style.drawing_flags = ssf_draw_border | ssf_indent_border | ssf_left_justify_text | ssf_top_align_text;
    WM_TEXT_WIN* window =
        new WM_TEXT_WIN(20, 20, 619, 459, &text_style, &bar_style, 32767, false, nullptr, 0, nullptr);
    const COLOUR black = 0xFF000000;
    char line[96];
    for (INT_S32 i = 0; i < lines; ++i) {
        // Even with a six-digit number, the line stays well under the 96-byte buffer, so snprintf
        // never cuts it.
        snprintf(line, sizeof line, "Line %d of the log, long enough to be a typical line of an install log", i);
        window->add_text(line, nullptr, &black, false, true);
    }
    system->screens[0]->add_child(window, false);
    system->screens[0]->invalidate_screen();
    system->update_frame(false);
    return window;
}

// Returns the mean seconds per frame. Frame i sets the scroll value to i modulo the maximum, so
// the view moves one row per frame and wraps to the top. When the maximum is 0 the view stays at
// 0. frames must be above zero.
double scroll_frame_seconds(WM_TEXT_WIN* window, INT_S32 frames) {
    WM_SYSTEM* system = system_once();
    const INT_S32 maximum = window->scroll_position.get_maximum();
    CLOCK::time_point start = CLOCK::now();
    for (INT_S32 i = 0; i < frames; ++i) {
        window->scroll_position.set_value(maximum > 0 ? i % maximum : 0);
        window->show(false);
        system->update_frame(false);
    }
    return std::chrono::duration<double>(CLOCK::now() - start).count() / frames;
}

void BM_TextWinScroll(benchmark::State& state) {
    WM_TEXT_WIN* window = filled_window(static_cast<INT_S32>(state.range(0)));
    WM_SYSTEM* system = system_once();
    INT_S32 i = 0;
    // i is kept across iterations, so the scroll keeps moving down rather than restarting each
    // time.
    const INT_S32 maximum = window->scroll_position.get_maximum();
    for (auto _ : state) {
        window->scroll_position.set_value(maximum > 0 ? i++ % maximum : 0);
        window->show(false);
        benchmark::DoNotOptimize(system->update_frame(false));
    }
    state.counters["rows"] = window->row_count;
    // Only the 100,000-line run computes the ratio. It times 200 frames on this window and 200 on
    // a freshly filled 1,000-line window, so both figures come from the same process and machine
    // state.
    if (state.range(0) == 100000) {
        // The same frames over a short text, measured in this run.
        const double long_text = scroll_frame_seconds(window, 200);
        const double short_text = scroll_frame_seconds(filled_window(1000), 200);
        state.counters["x_1000_lines"] = long_text / short_text;
    }
}
BENCHMARK(BM_TextWinScroll)->Arg(1000)->Arg(100000);

} // namespace
