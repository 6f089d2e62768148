// What the wizard benchmarks share: a HOME of their own, the installer's
// fonts, a package of many small files and the way to a page.
#ifndef VEXO_BENCH_WIZARD_BENCH_HOME_H
#define VEXO_BENCH_WIZARD_BENCH_HOME_H

#include "engine/database.h"
#include "engine/package_loading.h"
#include "fixture_builder.h"
#include "graphics/font.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The benchmark's HOME, with the package and what it installs; removed at exit.
struct BENCH_HOME {
    std::string path;
    ~BENCH_HOME() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }

    // A fresh folder from the template, made HOME; false when it cannot be made.
    bool make(const char* name_template) {
        std::string name = name_template;
        if (!mkdtemp(name.data())) return false;
        path = name;
        setenv("HOME", path.c_str(), 1);
        return true;
    }
};

// The installer's fonts: the built-in ones, and those its package carries.
inline void start_fonts_once() {
    if (font_system_started()) return;
    load_builtin_fonts = 1;
    font_system_start();
    package_load_hooks.load_fonts = load_package_fonts;
}

// A package of many small files, so the installing page has work for long.
inline FIXTURE_PACKAGE many_files_package(const char* app_string) {
    FIXTURE_PACKAGE p;
    p.app_string = app_string;
    for (int i = 0; i < 30000; ++i) {
        FIXTURE_FILE f;
        f.src_name = "f" + std::to_string(i) + ".txt";
        f.contents = fixture_bytes("x");
        p.files.push_back(f);
    }
    return p;
}

// Writes the package into HOME's data folder and loads it into the
// installer's database.
inline DATABASE* load_bench_package(const BENCH_HOME& home, const FIXTURE_PACKAGE& p) {
    std::string data = home.path + "/data", error;
    if (!fixture_write_package(p, data, &error)) return nullptr;
    DATABASE* db = &installer_database;
    db->data_folder = FOLDER(data.c_str());
    install_wizard_hooks();
    return load_installation_package(db, "installer.pkg") ? db : nullptr;
}

inline void go_to(INT_S32 page) {
    installer_database.settings.page = page;
    wm_system->current_screen->rebuild_request = 1;
    wm_system->switch_screen_page(0);
    for (int i = 0; i < 10; ++i) wm_system->update_frame(true);
}

#endif
