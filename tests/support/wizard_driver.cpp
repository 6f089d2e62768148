/*
 * Drives the installer wizard inside the test process. The constructor resets the global installer
 * database, loads the package and opens the wizard over a WM_HARNESS. The other methods click the
 * dialog's buttons with synthesised mouse events and run frames, keeping any non-zero frame result
 * so quit() can stop further work. The destructor puts the shared globals back, so the next driver
 * starts clean.
 */
#include "wizard_driver.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "engine/package_loading.h"
#include "foundation/file_system.h"
#include "foundation/package.h"
#include "graphics/font.h"
#include "wizard/install_dialog.h"
#include "wizard/install_page.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

namespace {

bool button_live(WM_BUTTON* button) { return button && button->visible && button->enabled; }

} // namespace

WIZARD_DRIVER::WIZARD_DRIVER(const std::string& data_folder, const std::function<void(DATABASE*)>& adjust) {
    if (!font_system_started()) {
        // Fonts started here are stopped by the destructor. Fonts already running are left alone.
        load_builtin_fonts = 1;
        font_system_start();
        started_fonts = true;
    }
    DATABASE* db = &installer_database;
    reset_database(db);
    db->data_folder = FOLDER(native_to_internal(data_folder.c_str()).c_str());
    install_wizard_hooks();
    install_step_counter = 0;
    // Without a package no harness is made, which is what loaded() reports, and adjust and the
    // window are skipped.
    if (!load_installation_package(db, "installer.pkg")) return;
    if (adjust) adjust(db);
    harness.reset(new WM_HARNESS(db->window.width, db->window.height, 1, 5));
    open_wizard_window(db, false);
    settle();
}

WIZARD_DRIVER::~WIZARD_DRIVER() {
    // The page leaves as the platform's exit callback makes it leave.
    if (harness) harness->wm().close_all_screens();
    harness.reset();
    current_install_dialog = nullptr;
    installer_wm_system = nullptr;
    reset_database(&installer_database);
    delete installer_database.package;
    installer_database.package = nullptr;
    install_step_counter = 0;
    if (started_fonts) font_system_stop();
}

INSTALL_DIALOG* WIZARD_DRIVER::dialog() {
    if (!harness || !current_install_dialog) return nullptr;
    WM_SCREEN_OBJECT* wanted = current_install_dialog;
    for (LLIST_NODE* node = harness->wm().current_screen->children.first; node; node = node->next)
        if (stored_pointer(node) == wanted) return current_install_dialog;
    return nullptr;
}

INT_S32 WIZARD_DRIVER::page() const { return installer_database.settings.page; }

int WIZARD_DRIVER::run_frame() {
    int r = harness->frame();
    // A frame returning 0 leaves the previous result in place.
    if (r != 0) result = r;
    return r;
}

bool WIZARD_DRIVER::settle(int max) {
    if (!harness) return false;
    // Enough frames for a rebuild, the page's opening and a fade-in.
    for (int i = 0; i < max && !quit(); ++i) run_frame();
    return !quit();
}

bool WIZARD_DRIVER::click(WM_SCREEN_OBJECT* widget) {
    if (!harness || !widget || quit()) return false;
    // The centre of the widget: x 10 with width 40 gives 30. The move, the press and the release
    // each get their own frame.
    INT_S16 cx = static_cast<INT_S16>(widget->x + widget->width / 2);
    INT_S16 cy = static_cast<INT_S16>(widget->y + widget->height / 2);
    harness->mouse_move(cx, cy);
    run_frame();
    harness->mouse_down(1);
    run_frame();
    harness->mouse_up(1);
    run_frame();
    // Away from the buttons, so no hint opens over the next page.
    harness->mouse_move(0, 0);
    settle(20);
    return true;
}

bool WIZARD_DRIVER::forward() {
    INSTALL_DIALOG* d = dialog();
    return d && button_live(d->forward_button) && click(d->forward_button);
}

bool WIZARD_DRIVER::previous() {
    INSTALL_DIALOG* d = dialog();
    return d && button_live(d->previous_button) && click(d->previous_button);
}

bool WIZARD_DRIVER::quit_button() {
    INSTALL_DIALOG* d = dialog();
    return d && button_live(d->quit_button) && click(d->quit_button);
}

bool WIZARD_DRIVER::install(int max) {
    for (int i = 0; i < max && !quit(); ++i) {
        INSTALL_DIALOG* d = dialog();
        // Checked before each frame, so an install that has already finished returns true without
        // running a frame.
        if (d && d->forward_button && d->forward_button->enabled && install_step_done()) return true;
        run_frame();
    }
    return false;
}

bool WIZARD_DRIVER::save_png(const std::string& path) const { return harness && harness->save_png(path); }
