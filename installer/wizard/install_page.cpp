/*
 * Runs the wizard as a page of the root window manager and keeps the state that must outlast each
 * rebuild: the dialog's position, the panning background and the start tick of its movement.
 * add_install_page registers the hooks and sets up either the pulse image or the static
 * background. Each build adds the optional title and a new INSTALL_DIALOG at the stored position.
 * Each tick advances the install by one step and takes the position from the dialog while it is
 * still on the screen.
 */
#include "wizard/install_page.h"

#include "controls/script.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "graphics/image_cache.h"
#include "graphics/pulse_image.h"
#include "window/main_window.h"
#include "wizard/install_dialog.h"
#include "wm/wm_system.h"

INSTALL_DIALOG* current_install_dialog = nullptr;
INT_S16 install_dialog_x = 0;
INT_S16 install_dialog_y = 0;
PULSE_IMAGE* background_pulse = nullptr;
INT_U32 background_start_tick = 0;

namespace {

// The window manager deletes the dialog with the screen's children on every
// rebuild; the pointer counts only while the dialog is still on the screen.
INSTALL_DIALOG* live_install_dialog() {
    if (!current_install_dialog || !wm_system || !wm_system->current_screen) return nullptr;
    WM_SCREEN_OBJECT* wanted = current_install_dialog;
    bool found = false;
    for (LLIST_NODE* node = wm_system->current_screen->children.first; node && !found; node = node->next)
        found = stored_pointer(node) == wanted;
    // Once cleared, later calls return null straight away until the next build sets the pointer
    // again.
    if (!found) current_install_dialog = nullptr;
    return current_install_dialog;
}

} // namespace

void add_install_page(WM_SYSTEM* root) {
    DATABASE* db = &installer_database;
    root->request_page(root->current_index, install_page_build, install_page_leave, nullptr, install_page_tick, 0, 0,
                       nullptr);
    // A nonzero speed gives an animated background and replaces any earlier pulse image. Otherwise
    // the static picture is copied into the first window image, which is sized to it.
    if (db->background.speed != 0) {
        delete background_pulse;
        background_pulse = new PULSE_IMAGE();
        background_pulse->init_cached(0, 0, &global_image_cache, db->background.path, db->background.filename,
                                      db->window.width, db->window.height, db->background.speed,
                                      db->background.width, db->background.height);
    } else {
        root->screens[0]->invalidate_screen();
        IMAGE& under = root->window_images[0];
        under.set_size(db->background_image.width, db->background_image.height);
        if (db->background_image.width > 0)
            under.blit(&db->background_image, 0, 0, 0, 0, db->background_image.width, db->background_image.height,
                       1);
    }
    install_dialog_x = db->dialog.x;
    install_dialog_y = db->dialog.y;
}

void install_page_build(WM_SYSTEM* system) {
    DATABASE* db = &installer_database;
    if (background_pulse) background_pulse->draw();
    if (db->window.show_bg_title && db->languages && db->settings.language >= 0 &&
        db->settings.language < db->language_count) {
        WM_SCRIPT* title =
            new WM_SCRIPT(0, 0, -1, -1, &db->title_style, db->languages[db->settings.language].text[INSTALLER_TITLE]);
        system->current_screen->add_child(title, true);
    }
    current_install_dialog = new INSTALL_DIALOG(install_dialog_x, install_dialog_y);
    system->current_screen->add_child(current_install_dialog, true);
}

int install_page_tick() {
    DATABASE* db = &installer_database;
    INSTALL_DIALOG* dialog = live_install_dialog();
    // install_step receives null when the dialog is no longer on the screen.
    install_step(db, dialog);
    // The worker may have asked a question that took the dialog away.
    dialog = live_install_dialog();
    if (dialog) {
        install_dialog_x = dialog->get_x();
        install_dialog_y = dialog->get_y();
    }
    if (!background_pulse) return WM_RESULT_NONE;
    // The background moves only while the screen is larger than the dialog in both directions.
    if (get_screen_width(0) <= db->dialog.width || get_screen_height(0) <= db->dialog.height) return WM_RESULT_NONE;
    // The first animated tick fixes the start at start_offset_ms after now; e.g. at tick 1000 with
    // offset 500 it moves from 1500, and until then restart holds the picture at its start.
    if (background_start_tick == 0) background_start_tick = frame_tick + static_cast<INT_U32>(db->background.start_offset_ms);
    if (frame_tick < background_start_tick) background_pulse->restart();
    // Only a frame in which the picture changed is drawn and shown.
    if (background_pulse->animate()) {
        background_pulse->draw();
        if (wm_system && wm_system->current_screen) wm_system->current_screen->show(false);
    }
    return WM_RESULT_NONE;
}

void install_page_leave(void**) {
    if (!background_pulse) return;
    // The cached picture is released before the object is deleted, and the pointer is cleared so
    // the next add or tick sees no background.
    background_pulse->release();
    delete background_pulse;
    background_pulse = nullptr;
}
