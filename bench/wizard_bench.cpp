// The wizard's frames at 1024 x 768 over a static background picture: on the
// installing page while the worker unpacks one small file per frame (the
// progress bar moving and animating), and idle on the options page. Frames
// are presented to the headless window, as the installer presents them.
#include "engine/database.h"
#include "engine/install_worker.h"
#include "engine/package_loading.h"
#include "fixture_builder.h"
#include "foundation/package.h"
#include "graphics/font.h"
#include "window/main_window.h"
#include "wizard/install_page.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const INT_S16 SCREEN_W = 1024, SCREEN_H = 768;

// The benchmark's HOME, with the package and what it installs; removed at exit.
struct BENCH_HOME {
    std::string path;
    ~BENCH_HOME() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};
BENCH_HOME bench_home;

// The installer's fonts: the built-in ones, and those its package carries.
void start_fonts_once() {
    if (font_system_started()) return;
    load_builtin_fonts = 1;
    font_system_start();
    package_load_hooks.load_fonts = load_package_fonts;
}

// A package of many small files, loaded once, the wizard open at 1024 x 768.
bool open_wizard_once() {
    static bool opened = false;
    if (opened) return true;
    char home_template[] = "/tmp/vexo-wizard-bench-XXXXXX";
    if (!mkdtemp(home_template)) return false;
    bench_home.path = home_template;
    setenv("HOME", home_template, 1);
    start_fonts_once();
    FIXTURE_PACKAGE p;
    p.app_string = "VexoBench";
    for (int i = 0; i < 30000; ++i) {
        FIXTURE_FILE f;
        f.src_name = "f" + std::to_string(i) + ".txt";
        f.contents = fixture_bytes("x");
        p.files.push_back(f);
    }
    p.languages = {FIXTURE_LANGUAGE()};
    p.window_width = SCREEN_W;
    p.window_height = SCREEN_H;
    std::string data = std::string(home_template) + "/data", error;
    if (!fixture_write_package(p, data, &error)) return false;
    DATABASE* db = &installer_database;
    db->data_folder = FOLDER(data.c_str());
    install_wizard_hooks();
    if (!load_installation_package(db, "installer.pkg")) return false;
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

void go_to(INT_S32 page) {
    installer_database.settings.page = page;
    wm_system->current_screen->rebuild_request = 1;
    wm_system->switch_screen_page(0);
    for (int i = 0; i < 10; ++i) wm_system->update_frame(true);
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
