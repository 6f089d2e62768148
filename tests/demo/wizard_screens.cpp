// wizard_screens <data folder> <screens folder>: runs the installer's wizard
// headless on <data folder>/installer.pkg, goes through its pages as a user
// who accepts every proposal would (first language, AGREE, the proposed
// installation type and options, INSTALL, FINISH), installs, and writes what
// the window shows on each page as <screens folder>/NN-<page>.png.
//
// Standard output says what it did, one line each: "screen <png path>" and
// "click <page> <x> <y>" for every click, in window coordinates, so that
// the same walk can be replayed on the real window.
#include "controls/button.h"
#include "controls/grid.h"
#include "engine/database.h"
#include "wizard/install_dialog.h"
#include "wizard_driver.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char* page_name(INT_S32 page) {
    static const char* const names[] = {"initializing", "error-log", "first",      "language", "licence", "release-notes",
                                        "install-type", "options",   "installing", "readme",   "complete"};
    return page >= 0 && page <= PAGE_COMPLETE ? names[page] : "unknown";
}

int shots = 0;
std::string out_folder;

bool shoot(WIZARD_DRIVER& wizard, const char* name) {
    char file[64];
    snprintf(file, sizeof file, "%02d-%s.png", ++shots, name);
    std::string path = out_folder + "/" + file;
    if (!wizard.save_png(path)) {
        fprintf(stderr, "wizard_screens: cannot write %s\n", path.c_str());
        return false;
    }
    printf("screen %s\n", path.c_str());
    return true;
}

// The first language's button on the language page.
WM_SCREEN_OBJECT* first_choice() {
    return install_option_grid ? install_option_grid->get_cell(0, 0) : nullptr;
}

// Clicks the widget's middle, and says so.
bool click(WIZARD_DRIVER& wizard, WM_SCREEN_OBJECT* widget) {
    if (!widget) return false;
    printf("click %d %d %d\n", static_cast<int>(wizard.page()), widget->x + widget->width / 2,
           widget->y + widget->height / 2);
    fflush(stdout);
    return wizard.click(widget);
}

WM_SCREEN_OBJECT* forward_button(WIZARD_DRIVER& wizard) {
    INSTALL_DIALOG* dialog = wizard.dialog();
    return dialog ? dialog->forward_button : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <data folder> <screens folder>\n", argv[0]);
        return 2;
    }
    out_folder = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out_folder, ec);
    WIZARD_DRIVER wizard(argv[1]);
    if (!wizard.loaded()) {
        fprintf(stderr, "wizard_screens: no installation data in %s\n", argv[1]);
        return 1;
    }
    for (int step = 0; step < 16 && !wizard.quit(); ++step) {
        INT_S32 page = wizard.page();
        if (page == PAGE_INSTALLING) {
            // Half way, then done.
            for (int i = 0; i < 4; ++i) wizard.wm().frame();
            shoot(wizard, "installing");
            if (!wizard.install()) {
                fprintf(stderr, "wizard_screens: the install did not finish\n");
                shoot(wizard, "stuck");
                return 1;
            }
            wizard.settle(5);
            shoot(wizard, "installed");
            click(wizard, forward_button(wizard));
            continue;
        }
        shoot(wizard, page_name(page));
        bool moved = click(wizard, page == PAGE_SELECT_LANGUAGE ? first_choice() : forward_button(wizard));
        if (!moved && !wizard.quit()) {
            fprintf(stderr, "wizard_screens: cannot leave the %s page\n", page_name(page));
            return 1;
        }
    }
    if (!wizard.quit()) {
        fprintf(stderr, "wizard_screens: the wizard did not finish\n");
        return 1;
    }
    return 0;
}
