// The destination chooser of the options page (event 5).
#include "controls/button.h"
#include "controls/script.h"
#include "dialogs/file_select.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "wizard/install_dialog.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

#include <cstdio>

namespace {

// The mode chooser->start is given to pick a folder.
const INT_U8 CHOOSE_FOLDER = 3;

// The same fallback as the event handler: an empty text for a missing or out-of-range language.
const char* language_text(DATABASE* db, INT_S32 slot) {
    INT_S16 i = db->settings.language;
    if (!db->languages || i < 0 || i >= db->language_count) return "";
    return db->languages[i].text[slot];
}

// The chooser sized its buttons to their captions; with their icons beside
// the captions they are widened, and the row is placed again by the
// chooser's own rule: g, new folder ... cancel, g, accept, g.
void fit_buttons_to_icons(WM_FILE_SELECT* chooser) {
    WM_BUTTON* ok = chooser->ok_button;
    WM_BUTTON* cancel = chooser->cancel_button;
    if (!ok || !cancel || !chooser->new_folder_button) return;
    // The accept button's right edge is measured before widening, so the accept button grows
    // leftward. g is half the new-folder button's height. E.g. right 300, accept widened to 100
    // gives x 200; with cancel 90 wide and g 10, cancel goes to 100.
    const INT_S32 right = ok->x + ok->width;
    const INT_S32 g = chooser->new_folder_button->height / 2;
    for (WM_BUTTON* b : {ok, cancel, chooser->new_folder_button}) install_widen_for_icon(b);
    ok->move_to(static_cast<INT_S16>(right - ok->width), ok->y);
    cancel->move_to(static_cast<INT_S16>(ok->x - g - cancel->width), cancel->y);
    chooser->invalidate();
}

} // namespace

void open_folder_chooser(DATABASE* db, WM_SCREEN_OBJECT* reporter) {
    WM_SCREEN_OBJECT* owner = wm_system ? wm_system->current_screen : nullptr;
    // Without a current screen nothing can own the popup, and no chooser opens.
    if (!owner) return;
    WM_FILE_SELECT* chooser = new WM_FILE_SELECT(
        db->file_select.x, db->file_select.y, db->file_select.width, db->file_select.height, &db->menu_button_style,
        &db->menu_dropdown_style, &db->text_win_text_style, &db->text_win_text_style, &db->scrollbar_style, true,
        install_dialog_event, INSTALL_EVENT_DESTINATION, language_text(db, OK_BUTTON),
        language_text(db, CANCEL_BUTTON), language_text(db, NEW_FOLDER_BUTTON), &db->menu_item_style,
        &db->menu_alt_item_style);
    chooser->new_folder_allowed = db->file_select.new_folder_too;
    FOLDER start;
    // The chooser opens at the current install path.
    start.set(db->install_path);
    chooser->start(CHOOSE_FOLDER, &start, nullptr, nullptr);
    // take_folder_choice reads this back as the dialog whose forward button it updates.
    chooser->click_arg1 = reporter ? reporter->user_data : nullptr;
    chooser->draggable = db->file_select.can_drag;
    owner->add_popup(chooser, false);
    chooser->set_title(language_text(db, SELECT_FOLDER_TITLE));
    // The icons go in after the chooser has laid out its buttons, so fit_buttons_to_icons must
    // come after them.
    install_copy_icon(chooser->ok_button, db->icons[ICON_YES]);
    install_copy_icon(chooser->cancel_button, db->icons[ICON_NO]);
    install_copy_icon(chooser->new_folder_button, db->icons[ICON_NEW_FOLDER]);
    fit_buttons_to_icons(chooser);
    if (chooser->message_label) chooser->message_label->set_text(language_text(db, SELECT_FOLDER_MSG), false);
    if (chooser->location_label)
        chooser->location_label->set_text(language_text(db, SELECT_FOLDER_MENU_TITLE), false);
    chooser->my_computer_text.set(language_text(db, MY_COMPUTER));
    chooser->new_folder_title.set(language_text(db, NEW_FOLDER_TITLE));
    chooser->new_folder_prompt.set(language_text(db, NEW_FOLDER_MSG));
}

void take_folder_choice(DATABASE* db, WM_SCREEN_OBJECT* widget, bool accepted) {
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(widget);
    FOLDER chosen;
    char name[256];
    // Only an accepted choice with a selection changes anything; the chooser is closed either way.
    if (accepted && chooser->get_selection(&chosen, name, sizeof name)) {
        char portable[FOLDER_PATH_SIZE];
        chosen.get_portable_path(portable);
        // The chosen folder's portable form replaces install_path, truncated to its buffer if it
        // is longer.
        snprintf(db->install_path, sizeof db->install_path, "%s", portable);
        // The user's own choice: taken as given by the install.
        db->install_path_chosen = 1;
        if (install_location_button) install_location_button->set_caption(install_location_caption(db).c_str(), false);
        INSTALL_DIALOG* dialog = static_cast<INSTALL_DIALOG*>(chooser->click_arg1);
        // The same patch check as for the system-paths box: forward follows
        // read_previous_install_settings for the new folder.
        if (db->patch.do_check && dialog && dialog->forward_button)
            dialog->forward_button->set_enabled(read_previous_install_settings(db));
    }
    chooser->close(true);
}
