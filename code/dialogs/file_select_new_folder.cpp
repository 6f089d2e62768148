// "New Folder": the folder-name dialog over or in front of the chooser.
#include "dialogs/file_select.h"

#include "controls/button.h"
#include "controls/script.h"
#include "controls/text_edit.h"

#include "dialogs/text_edit_dialog.h"

#include <cstdint>

// Does nothing without a system and current screen. With entry_over_chooser set, the dialog takes
// the chooser's rectangle; otherwise it gets -1 for each. click_arg1 and new_folder_dialog link
// the two so file_select_new_folder_answer can find the chooser.
void WM_FILE_SELECT::open_new_folder_dialog() {
    if (!wm_system || !wm_system->current_screen) return;
    const bool over = entry_over_chooser != 0;
    WM_TEXT_EDIT_DIALOG* dialog = new WM_TEXT_EDIT_DIALOG(
        over ? x : -1, over ? y : -1, over ? width : -1, over ? height : -1, &entry_style, true, file_select_event,
        FILE_SELECT_NEW_FOLDER, ok_button->caption, cancel_button->caption, new_folder_title.c_str(),
        FILE_SELECT_NAME_LENGTH);
    dialog->click_arg1 = this;
    new_folder_dialog = dialog;
    wm_system->current_screen->add_popup(dialog, false);
    // The icons are copied after add_popup, and only visible buttons are refreshed to show them.
    dialog->ok_button->icon = ok_button->icon;
    dialog->cancel_button->icon = cancel_button->icon;
    if (dialog->ok_button->visible) dialog->ok_button->refresh();
    if (dialog->cancel_button->visible) dialog->cancel_button->refresh();
    dialog->message_label->set_text(new_folder_prompt.c_str(), false);
    dialog->set_title(new_folder_title.c_str());
    // Typed characters are limited by is_file_name_char.
    dialog->edit_field->char_filter = is_file_name_char;
}

// A user value of 1 means accepted. The chooser's link is cleared before finish_new_folder runs,
// and the dialog closes even when no chooser is attached.
void file_select_new_folder_answer(WM_SCREEN_OBJECT* widget, void* user) {
    WM_TEXT_EDIT_DIALOG* dialog = static_cast<WM_TEXT_EDIT_DIALOG*>(widget);
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(dialog->click_arg1);
    const bool accepted = reinterpret_cast<intptr_t>(user) == 1;
    if (chooser) {
        chooser->new_folder_dialog = nullptr;
        chooser->finish_new_folder(dialog->edit_field->text.c_str(), accepted);
    }
    dialog->close(true);
}

