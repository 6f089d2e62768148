// The wizard's frames at 1024 x 768 over a static background picture: on the
// installing page while the worker unpacks one small file per frame (the
// progress bar moving and animating), and idle on the options page. Frames
// are presented to the headless window, as the installer presents them.
#include "engine/install_worker.h"
#include "wizard/install_page.h"
#include "wizard_bench_home.h"

#include <benchmark/benchmark.h>

namespace {

const INT_S16 SCREEN_W = 1024, SCREEN_H = 768;

BENCH_HOME bench_home;

// A package of many small files, loaded once, the wizard open at 1024 x 768.
bool open_wizard_once() {
    static bool opened = false;
    if (opened) return true;
    if (!bench_home.make("/tmp/vexo-wizard-bench-XXXXXX")) return false;
    start_fonts_once();
    FIXTURE_PACKAGE p = many_files_package("VexoBench");
    p.languages = {FIXTURE_LANGUAGE()};
    p.window_width = SCREEN_W;
    p.window_height = SCREEN_H;
    DATABASE* db = load_bench_package(bench_home, p);
    if (!db) return false;
    // A background picture under the dialog.
    db->background_image.set_size(SCREEN_W, SCREEN_H);
    for (INT_S16 row = 0; row < SCREEN_H; ++row) {
        COLOUR c = 0xFF000000u | static_cast<COLOUR>(row * 255 / SCREEN_H) << 8 | 0x60;
        db->background_image.fill_rect(0, row, SCREEN_W - 1, row, &c, false);
    }
    open_wizard_window(db, false);
    for (int i = 0; i < 60; ++i) wm_system->update_frame(true);
    opened = true;
    return true;
}

void BM_InstallingFrame(benchmark::State& state) {
    if (!open_wizard_once()) {
        state.SkipWithError("the wizard could not be opened");
        return;
    }
    go_to(PAGE_INSTALLING);
    for (auto _ : state) {
        if (install_step_done()) {
            state.PauseTiming();
            go_to(PAGE_SELECT_OPTIONS);
            go_to(PAGE_INSTALLING);
            state.ResumeTiming();
        }
        wm_system->update_frame(true);
    }
}
BENCHMARK(BM_InstallingFrame)->Unit(benchmark::kMillisecond);

void BM_IdleOptionsFrame(benchmark::State& state) {
    if (!open_wizard_once()) {
        state.SkipWithError("the wizard could not be opened");
        return;
    }
    go_to(PAGE_SELECT_OPTIONS);
    for (auto _ : state) wm_system->update_frame(true);
}
BENCHMARK(BM_IdleOptionsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
