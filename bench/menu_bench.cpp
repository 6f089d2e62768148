// Filling a list box: the time per entry for 64 and for 1000 entries in a
// 640 x 480 screen, and the ratio of the long fill's time per entry to the
// short one's measured in the same run (1 means the fill is linear). Then
// one frame of an open menu scrolled by a wheel notch (alternating up and
// down, from the middle of the list), for 64 and 1000 entries, as a ratio
// to the short menu's frame: a frame should cost what the rows in view cost.
#include "controls/list_box.h"
#include "graphics/font.h"
#include "platform/input.h"
#include "window/main_window.h"
#include "wm/frame_update.h"
#include "wm/wm_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

typedef std::chrono::steady_clock CLOCK;
const INT_S16 SCREEN_W = 640, SCREEN_H = 480;

WM_SYSTEM* system_ = nullptr;
WM_STYLE_SET* button_style = nullptr;
WM_STYLE_SET* menu_style = nullptr;

void setup_once() {
    if (system_) return;
    SCREEN_MODE mode = {"bench", SCREEN_W, SCREEN_H, 0, -1, -1, -1, -1, 1, -1, -1};
    OpenGraphics(&mode, 0);
    font_system_start();
    system_ = new WM_SYSTEM(1, -1);
    cursor_shapes_enabled = 0;
    button_style = new WM_STYLE_SET();
    button_style->bg_colour = 0xFFE0E0E0;
    button_style->fg_colour = 0xFF000000;
    button_style->font_x_sz = button_style->font_y_sz = 14;
    menu_style = new WM_STYLE_SET();
    menu_style->bg_colour = 0xFF204060;
    menu_style->font_x_sz = menu_style->font_y_sz = 14;
}

std::vector<std::string>& entry_texts() {
    static std::vector<std::string> texts;
    if (texts.empty())
        for (int i = 0; i < 1000; ++i) texts.push_back("Entry number " + std::to_string(i));
    return texts;
}

WM_LIST_BOX* fill(INT_S16 count) {
    std::vector<const char*> texts;
    for (INT_S16 i = 0; i < count; ++i) texts.push_back(entry_texts()[static_cast<size_t>(i)].c_str());
    return new WM_LIST_BOX(20, 20, 219, 43, count, texts.data(), 0, button_style, menu_style, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
}

double seconds_per_entry(INT_S16 count, int reps) {
    const CLOCK::time_point start = CLOCK::now();
    for (int i = 0; i < reps; ++i) delete fill(count);
    return std::chrono::duration<double>(CLOCK::now() - start).count() / reps / count;
}

void BM_ListBoxFill(benchmark::State& state) {
    setup_once();
    const INT_S16 count = static_cast<INT_S16>(state.range(0));
    for (auto _ : state) delete fill(count);
    const double own = seconds_per_entry(count, 2);
    const double base = seconds_per_entry(64, 2);
    state.counters["us_per_entry"] = own * 1e6;
    state.counters["ratio_to_64_entries"] = base > 0 ? own / base : 0;
}
BENCHMARK(BM_ListBoxFill)->ArgName("entries")->Arg(64)->Arg(1000)->Unit(benchmark::kMillisecond);

// An open list box scrolled to its middle, the pointer over its menu.
void wheel_frame(int i) {
    mouse_wheel_count = (i & 1) ? 1 : -1;
    system_->update_frame(false);
}

WM_LIST_BOX* open_box(INT_S16 count) {
    WM_LIST_BOX* box = fill(count);
    system_->screens[0]->add_child(box, false);
    MOUSE::set_position(30, 30);
    MOUSE::button_event(1, 1);
    system_->update_frame(false);
    MOUSE::button_event(1, 0);
    for (int i = 0; i < 3; ++i) system_->update_frame(false);
    WM_FLOATING_MENU* menu = box->floating_menu;
    if (!menu->visible) fprintf(stderr, "the menu did not open\n");
    MOUSE::set_position(static_cast<INT_S16>(menu->x + menu->width / 2), static_cast<INT_S16>(menu->y + menu->height / 2));
    system_->update_frame(false);
    // Notches towards the user take the view down into the list.
    for (INT_S16 i = 0; i < count / 20; ++i) wheel_frame(0);
    return box;
}

double seconds_per_frame(INT_S16 count, int frames) {
    WM_LIST_BOX* box = open_box(count);
    const CLOCK::time_point start = CLOCK::now();
    for (int i = 0; i < frames; ++i) wheel_frame(i);
    const double seconds = std::chrono::duration<double>(CLOCK::now() - start).count() / frames;
    system_->screens[0]->remove_child(box, true, false);
    system_->update_frame(false);
    return seconds;
}

void BM_ScrollingMenuFrame(benchmark::State& state) {
    setup_once();
    const INT_S16 count = static_cast<INT_S16>(state.range(0));
    WM_LIST_BOX* box = open_box(count);
    int i = 0;
    for (auto _ : state) wheel_frame(i++);
    system_->screens[0]->remove_child(box, true, false);
    system_->update_frame(false);
    const double own = seconds_per_frame(count, 100);
    const double base = seconds_per_frame(64, 100);
    state.counters["ms_per_frame"] = own * 1000.0;
    state.counters["ratio_to_64_entries"] = base > 0 ? own / base : 0;
}
BENCHMARK(BM_ScrollingMenuFrame)->ArgName("entries")->Arg(64)->Arg(1000);

} // namespace
