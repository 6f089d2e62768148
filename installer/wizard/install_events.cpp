/*
 * Turns the wizard's widget reports into changes of the installer database and into window-manager
 * results. A page change stores the page and asks for a rebuild, or quits when the page is
 * PAGE_COMPLETE. Check boxes write their state into the database, and the destination events go to
 * the folder chooser. install_dialog_event ignores a button until its click completes and reads
 * the reporting widget's user data as an index. install_dialog_finished and
 * install_dialog_progress serve the worker: the first opens the buttons of the initialising or
 * installing page, and the second puts the bar and the text line on the screen straight away.
 */
#include "wizard/install_events.h"

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/grid.h"
#include "controls/progress_bar.h"
#include "controls/script.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "engine/page_flow.h"
#include "platform/startup.h"
#include "window/main_window.h"
#include "wizard/install_dialog.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

#include <cstring>
#include <string>

namespace {

// An empty text stands in when there are no languages or the stored index is out of range, so a
// bad language index never reaches the array.
const char* language_text(DATABASE* db, INT_S32 slot) {
    INT_S16 i = db->settings.language;
    if (!db->languages || i < 0 || i >= db->language_count) return "";
    return db->languages[i].text[slot];
}

// The check box in the choice grid's row; null for a row the grid does not
// have (a stored index the database no longer backs).
WM_CHECK_BOX* choice_box(INT_S32 row) {
    if (!install_option_grid || row < 0) return nullptr;
    WM_SCREEN_OBJECT* cell = install_option_grid->get_cell(0, static_cast<INT_S16>(row));
    // Only a check-box cell is handed back; any other widget in column 0 counts as no row.
    if (!cell || !(cell->kind_mask & WM_KIND_CHECK_BOX)) return nullptr;
    return static_cast<WM_CHECK_BOX*>(cell);
}

// Any widget that is not a check box reads as unchecked (0).
INT_U8 box_state(WM_SCREEN_OBJECT* widget) {
    if (!widget || !(widget->kind_mask & WM_KIND_CHECK_BOX)) return 0;
    return static_cast<WM_CHECK_BOX*>(widget)->checked ? 1 : 0;
}

// An index past installation_count changes nothing, so the old box stays ticked. Otherwise the old
// row is unticked, the new installation's default path replaces install_path (truncated to its
// buffer), and the new row is ticked, so the grid keeps a single choice.
void choose_installation(DATABASE* db, PTR_INT_CAST index) {
    if (index >= static_cast<PTR_INT_CAST>(db->installation_count)) return;
    if (WM_CHECK_BOX* old_box = choice_box(db->settings.installation)) old_box->set_checked(false);
    db->settings.installation = static_cast<INT_S16>(index);
    snprintf(db->install_path, sizeof db->install_path, "%s",
             db->installations[db->settings.installation].default_path.c_str());
    // The package's proposal again, not a folder the user chose.
    db->install_path_chosen = 0;
    if (WM_CHECK_BOX* new_box = choice_box(db->settings.installation)) new_box->set_checked(true);
}

int go_to_page(DATABASE* db, INT_S32 page) {
    db->settings.page = page;
    // Returning WM_RESULT_REBUILD makes the window manager build the dialog anew for the stored
    // page.
    return page == PAGE_COMPLETE ? WM_RESULT_QUIT : WM_RESULT_REBUILD;
}

void show_system_path_choice(DATABASE* db, WM_SCREEN_OBJECT* box) {
    // While system paths are used, the destination and browse buttons are disabled and the caption
    // is recomputed from the new setting.
    db->use_system_paths = box_state(box);
    bool free_choice = !db->use_system_paths;
    if (install_location_button) {
        install_location_button->set_enabled(free_choice);
        install_location_button->set_caption(install_location_caption(db).c_str(), false);
    }
    if (install_browse_button) install_browse_button->set_enabled(free_choice);
    INSTALL_DIALOG* dialog = static_cast<INSTALL_DIALOG*>(box->user_data);
    // With a patch check on, forward stays enabled only while read_previous_install_settings
    // succeeds for the changed settings; the box's user_data is read as its dialog, and a null one
    // skips this.
    if (db->patch.do_check && dialog && dialog->forward_button)
        dialog->forward_button->set_enabled(read_previous_install_settings(db));
}

} // namespace

int install_dialog_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* index_data) {
    DATABASE* db = &installer_database;
    if (!widget) return WM_RESULT_NONE;
    // A button acts when its click completes. Acting on the press would let
    // a press still held reach the button that the new page puts in the same
    // place, and one click would go two pages on.
    if ((widget->kind_mask & WM_KIND_BUTTON) && !static_cast<WM_BUTTON*>(widget)->releasing) return WM_RESULT_NONE;
    PTR_INT_CAST index = reinterpret_cast<PTR_INT_CAST>(index_data);

    switch (id) {
    case INSTALL_EVENT_QUIT:
        show_quit_confirm();
        return WM_RESULT_NONE;
    case INSTALL_EVENT_INSTALL_TYPE:
        choose_installation(db, index);
        return WM_RESULT_NONE;
    case INSTALL_EVENT_LANGUAGE: {
        // The language grid passes its row in click_arg1, not in the index; a row past
        // language_count is ignored.
        PTR_INT_CAST language = reinterpret_cast<PTR_INT_CAST>(widget->click_arg1);
        if (language >= static_cast<PTR_INT_CAST>(db->language_count)) return WM_RESULT_NONE;
        db->settings.language = static_cast<INT_S16>(language);
        // The window title switches at once; the dialog's own texts follow with the rebuild.
        set_window_title(language_text(db, INSTALLER_TITLE), 0);
        // The pages that follow depend on the texts the new language has.
        return go_to_page(db, next_page(db));
    }
    case INSTALL_EVENT_GO_TO_PAGE:
        return go_to_page(db, static_cast<INT_S32>(index));
    case INSTALL_EVENT_CLOSE_QUESTION:
        return WM_RESULT_CLOSE_DIALOG;
    case INSTALL_EVENT_DESKTOP_SIZE:
        // A nonzero index is the accepted answer and quits; a refusal closes the dialogs and stays
        // on the page.
        if (index) return WM_RESULT_QUIT;
        close_dialogs(false);
        return WM_RESULT_NONE;
    case INSTALL_EVENT_ABOUT:
        open_install_about_box(db);
        return WM_RESULT_NONE;
    case INSTALL_EVENT_MENU_SHORTCUT:
        db->menu_shortcut = box_state(widget);
        return WM_RESULT_NONE;
    case INSTALL_EVENT_DESKTOP_SHORTCUT:
        db->desktop_shortcut = box_state(widget);
        return WM_RESULT_NONE;
    case INSTALL_EVENT_DESTINATION:
        // The same id comes from the browse button and from the chooser it opens. A file-select
        // widget is the chooser reporting its answer (index nonzero when accepted); any other
        // widget opens a new chooser.
        if (widget->kind_mask & WM_KIND_FILE_SELECT)
            take_folder_choice(db, widget, index != 0);
        else
            open_folder_chooser(db, widget);
        return WM_RESULT_NONE;
    case INSTALL_EVENT_SYSTEM_PATHS:
        show_system_path_choice(db, widget);
        return WM_RESULT_NONE;
    default:
        return WM_RESULT_NONE;
    }
}

void install_dialog_finished(INSTALL_DIALOG* dialog) {
    if (!dialog) return;
    DATABASE* db = &installer_database;
    switch (db->settings.page) {
    case PAGE_INITIALIZING:
        // Initialising is done: quitting is switched off and forward becomes the way on.
        if (dialog->quit_button) dialog->quit_button->set_enabled(false);
        if (dialog->forward_button) dialog->forward_button->set_enabled(true);
        break;
    case PAGE_INSTALLING:
        // When the install leads straight to PAGE_COMPLETE, the quit button becomes an about
        // button (event 8); otherwise it is only disabled.
        if (dialog->quit_button && next_page(db) == PAGE_COMPLETE) {
            dialog->relabel(dialog->quit_button, ABOUT, ABOUT_HINT, ICON_ABOUT);
            dialog->quit_button->event_id = INSTALL_EVENT_ABOUT;
        } else if (dialog->quit_button) {
            dialog->quit_button->set_enabled(false);
        }
        if (dialog->forward_button) dialog->forward_button->set_enabled(true);
        break;
    default:
        break;
    }
}

void install_dialog_progress(INSTALL_DIALOG* dialog, INT_S32 percent, const char* text) {
    if (!dialog || !dialog->progress_bar) return;
    DATABASE* db = &installer_database;
    WM_PROGRESS_BAR* bar = dialog->progress_bar;
    if (!text) text = "";
    // The caller's text is never written into: the shown text is a copy.
    std::string shown = text;
    // A path is shown in one of three ways. With neither flag, the fixed initialising text
    // appears, skipped while the percentage is unchanged. With only show_filepaths, the folder
    // part up to the last '/' appears, e.g. "/data/maps/a.bin" as "/data/maps/", skipped while
    // percentage and text are both unchanged. With show_filenames, the whole path appears. rfind
    // cannot fail here because the text starts with '/'.
    if (text[0] == '/') {
        if (!db->show_filenames && !db->show_filepaths) {
            if (bar->value == percent) return;
            shown = language_text(db, INITIALIZING_STRING);
        } else if (!db->show_filenames) {
            shown.erase(shown.rfind('/') + 1);
            bool same_text = dialog->text_line && strcmp(dialog->text_line->shown_text(), shown.c_str()) == 0;
            if (bar->value == percent && same_text) return;
        }
    }
    // A percentage outside 0..range leaves the bar's value as it was, but the bar is still
    // redrawn.
    if (percent >= 0 && percent <= bar->range) bar->value = percent;
    bar->redraw();
    // The window under the bar, and then the one under the dialog, are swapped to the display
    // before the worker's next step.
    swap_screens(window_of_position(static_cast<INT_U16>(bar->x), static_cast<INT_U16>(bar->y)));
    bar->tick();
    if (dialog->text_line) {
        dialog->text_line->set_text(shown.c_str(), false);
        dialog->text_line->redraw();
        swap_screens(window_of_position(static_cast<INT_U16>(dialog->x), static_cast<INT_U16>(dialog->y)));
        // Pending messages are handled here, between worker steps.
        message_pump();
    }
}
