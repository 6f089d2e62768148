// Whole redraws of every wizard page at 1920 x 1080, in the demo skin with
// its font: every object of the page invalidated and drawn again over the
// background, then presented to the headless window. This is what a page
// costs after an expose or a page change.
#include "engine/install_worker.h"
#include "foundation/data_file.h"
#include "graphics/raw_image.h"
#include "host/host_window.h"
#include "wizard/install_page.h"
#include "wizard_bench_home.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

BENCH_HOME bench_home;

const INT_S16 WIDE_W = 1920, WIDE_H = 1080;
// What a whole page may cost: x_budget below 1 meets it.
const double REDRAW_BUDGET_SECONDS = 0.0003;

bool open_wizard_once() {
    static bool opened = false;
    if (opened) return true;
    if (!bench_home.make("/tmp/vexo-wizard-bench-wide-XXXXXX")) return false;
    start_fonts_once();
    FIXTURE_PACKAGE p = many_files_package("VexoBenchWide");
    FIXTURE_LANGUAGE english;
    english.licence = "Licence\r\n\r\nYou may install, run and remove this as often as you like.\r\n";
    english.readme = "Installed.\r\n";
    p.languages = {english};
    p.window_width = WIDE_W;
    p.window_height = WIDE_H;
    p.dialog_width = 560;
    p.dialog_height = 400;
    p.skin_folder = VEXO_DEMO_SKIN;
    // The skin's font, as the demo package carries it.
    FOLDER fonts("");
    const char* skin_font = builtin_font_file_name(FONT_DEFAULT_SLOT);
    if (fonts.set("$FONTDATA") && fonts.file_exists(skin_font)) p.font_files.push_back(fonts.get_path(skin_font));
    // A display that holds the whole window.
    headless_set_display(2560, 1440, 2560, 1400);
    DATABASE* db = load_bench_package(bench_home, p);
    if (!db) return false;
    open_wizard_window(db, false);
    for (int i = 0; i < 60; ++i) wm_system->update_frame(true);
    opened = true;
    return true;
}

// Invalidates every object on the current screen (with whole_screen, the
// background too), then draws one frame.
void redraw_whole_page(bool whole_screen) {
    WM_MANAGER* screen = wm_system->current_screen;
    for (INT_S16 i = 0;; ++i) {
        WM_SCREEN_OBJECT* child = screen->nth_child(i);
        if (!child) break;
        child->invalidate();
    }
    if (whole_screen) screen->invalidate_screen();
    wm_system->update_frame(true);
}

// With $VEXO_BENCH_SCREENS set, the page's first redraw goes there as a
// picture, to see what was timed.
void save_screen_picture(INT_S32 page) {
    const char* folder = getenv("VEXO_BENCH_SCREENS");
    IMAGE* screen = wm_screen();
    if (!folder || !folder[0] || !screen) return;
    FOLDER out(folder);
    std::string name = "redraw-page-" + std::to_string(page) + ".png";
    DATA_FILE* file = data_file_open(&out, name.c_str(), DATA_FILE_WRITE, 0, false);
    if (file) image_write_png(*screen, file);
    data_file_close(&file);
}

void run_redraws(benchmark::State& state, bool whole_screen) {
    if (!open_wizard_once()) {
        state.SkipWithError("the wizard could not be opened");
        return;
    }
    go_to(static_cast<INT_S32>(state.range(0)));
    redraw_whole_page(whole_screen);
    save_screen_picture(static_cast<INT_S32>(state.range(0)));
    // Each redraw is also timed on its own, to print it against the budget.
    double seconds = 0;
    auto timed_redraw = [&seconds, whole_screen] {
        auto start = std::chrono::steady_clock::now();
        redraw_whole_page(whole_screen);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const bool installing = state.range(0) == PAGE_INSTALLING;
    for (auto _ : state) {
        // On the installing page the worker keeps running; its own small
        // redraws come on top.
        if (installing && install_step_done()) {
            state.PauseTiming();
            go_to(PAGE_SELECT_OPTIONS);
            go_to(PAGE_INSTALLING);
            state.ResumeTiming();
        }
        timed_redraw();
    }
    if (state.iterations() > 0)
        state.counters["x_budget"] = seconds / static_cast<double>(state.iterations()) / REDRAW_BUDGET_SECONDS;
}

void BM_FullPageRedraw1920(benchmark::State& state) { run_redraws(state, false); }
// The same with the whole screen drawn and presented again: the background
// picture copied and every pixel of the window handed to it.
void BM_WholeScreenRedraw1920(benchmark::State& state) { run_redraws(state, true); }

// Every page the wizard shows with one language.
void every_page(benchmark::internal::Benchmark* b) {
    b->ArgName("page")->Unit(benchmark::kMicrosecond);
    for (INT_S32 page : {PAGE_FIRST, PAGE_LICENCE, PAGE_INSTALL_TYPE, PAGE_SELECT_OPTIONS, PAGE_INSTALLING,
                         PAGE_README, PAGE_COMPLETE})
        b->Arg(page);
}

BENCHMARK(BM_FullPageRedraw1920)->Apply(every_page);

BENCHMARK(BM_WholeScreenRedraw1920)->Apply(every_page);

} // namespace
