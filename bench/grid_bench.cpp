// Scrolling a grid of labels: one frame of the window manager after a wheel
// notch and after a page step, for grids of 100 and of 10,000 rows in the
// same 320 x 240 view. Frames are not presented. The ratio counters compare
// the long grid with the short one measured in the same run: the cost of a
// frame should depend on the rows shown, not on the rows the grid holds.
#include "controls/grid.h"
#include "controls/script.h"
#include "graphics/font.h"
#include "platform/input.h"
#include "window/main_window.h"
#include "wm/frame_update.h"
#include "wm/wm_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

typedef std::chrono::steady_clock CLOCK;
const INT_S16 SCREEN_W = 320, SCREEN_H = 240;

WM_SYSTEM* system_ = nullptr;
WM_GRID* short_grid = nullptr;
WM_GRID* long_grid = nullptr;

WM_GRID* make_grid(INT_S16 rows) {
    WM_STYLE_SET cell, bar;
    cell.extended_flags = ssef_grid_type_lines | ssef_grid_two_tone;
    cell.bg_colour = 0xFFF0F0E8;
    bar.extended_flags = ssef_sb_with_buttons;
    WM_GRID* grid = new WM_GRID(false);
    const INT_S16 widths[] = {3, -40, 2};
    grid->setup(0, 0, SCREEN_W - 1, SCREEN_H - 1, 3, widths, &cell, &bar);
    grid->row_height = 18;
    grid->max_rows = -1;
    const COLOUR ink = 0xFF000000, none = COLOUR_INVISIBLE;
    char text[32];
    for (INT_S16 r = 0; r < rows; ++r) {
        snprintf(text, sizeof text, "Row %d", r);
        grid->add_coloured_label(0, r, text, &ink, &none, 0);
        grid->add_coloured_label(1, r, "x", &ink, &none, 0);
        grid->add_coloured_label(2, r, "value", &ink, &none, 0);
    }
    return grid;
}

void setup_once() {
    if (system_) return;
    SCREEN_MODE mode = {"bench", SCREEN_W, SCREEN_H, 0, -1, -1, -1, -1, 1, -1, -1};
    OpenGraphics(&mode, 0);
    font_system_start();
    system_ = new WM_SYSTEM(1, -1);
    cursor_shapes_enabled = 0;
    short_grid = make_grid(100);
    long_grid = make_grid(10000);
    system_->screens[0]->add_child(short_grid, false);
    system_->screens[0]->add_child(long_grid, false);
    MOUSE::set_position(100, 100);
}

// Shows one grid, scrolled to its middle, with its scroll bar made.
WM_GRID* select(bool long_one) {
    setup_once();
    WM_GRID* on = long_one ? long_grid : short_grid;
    WM_GRID* off = long_one ? short_grid : long_grid;
    off->hide(false, false);
    on->show(false);
    on->scroll.set_value(on->scroll.get_maximum() / 2);
    for (int i = 0; i < 3; ++i) system_->update_frame(false);
    return on;
}

// One notch, alternating in direction so the view never reaches an end.
void wheel_frame(WM_GRID*, int i) {
    mouse_wheel_count = (i & 1) ? 1 : -1;
    system_->update_frame(false);
}

void page_frame(WM_GRID* grid, int i) {
    if (!grid->scrollbar) return;
    const INT_S32 part = (i & 1) ? WM_SCROLLBAR_PAGE_MORE : WM_SCROLLBAR_PAGE_LESS;
    const INT_S32 step = grid_scroll_step(grid->scrollbar, part);
    grid->scroll.set_value(grid->scroll.get_value() + (part == WM_SCROLLBAR_PAGE_MORE ? step : -step));
    system_->update_frame(false);
}

template <void (*FRAME)(WM_GRID*, int)> double seconds_per_frame(WM_GRID* grid, int frames) {
    const CLOCK::time_point start = CLOCK::now();
    for (int i = 0; i < frames; ++i) FRAME(grid, i);
    return std::chrono::duration<double>(CLOCK::now() - start).count() / frames;
}

template <void (*FRAME)(WM_GRID*, int)> void run(benchmark::State& state) {
    WM_GRID* grid = select(state.range(0) != 0);
    int i = 0;
    for (auto _ : state) FRAME(grid, i++);
    // The same frames on the short grid, for the ratio.
    const double own = seconds_per_frame<FRAME>(grid, 200);
    const double base = seconds_per_frame<FRAME>(select(false), 200);
    state.counters["ratio_to_100_rows"] = base > 0 ? own / base : 0;
    state.counters["ms_per_frame"] = own * 1000.0;
}

void BM_GridWheelFrame(benchmark::State& state) { run<wheel_frame>(state); }
BENCHMARK(BM_GridWheelFrame)->ArgName("long")->Arg(0)->Arg(1);

void BM_GridPageFrame(benchmark::State& state) { run<page_frame>(state); }
BENCHMARK(BM_GridPageFrame)->ArgName("long")->Arg(0)->Arg(1);

} // namespace
