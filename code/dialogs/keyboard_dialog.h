// The keyboard dialog: fills a text field without a real keyboard. Its
// content holds a one-line text edit across the top, an on-screen keyboard
// below it and a "Close" button at the bottom right. The keys type into the
// keyboard input, which the dialog's edit reads like any edit; every change
// of that edit goes to the callback the caller gave (a text edit copies it
// into the field that opened the dialog).
//
// Text edits reach it through the maker of controls/keyboard_dialog.h,
// which keyboard_dialog_install puts in place.
#ifndef VEXO_DIALOGS_KEYBOARD_DIALOG_H
#define VEXO_DIALOGS_KEYBOARD_DIALOG_H

#include "controls/dialog.h"
#include "controls/keyboard_dialog.h"
#include "dialogs/keyboard.h"

class WM_BUTTON;
class WM_TEXT_EDIT;

// The constructor's values are the request a text edit fills; the
// constructor reads every field but password, which make_keyboard_dialog
// applies.
using WM_KEYBOARD_DIALOG_SETTINGS = KEYBOARD_DIALOG_REQUEST;

class WM_KEYBOARD_DIALOG : public WM_DIALOG {
public:
    // Children of the content area.
    WM_TEXT_EDIT* edit = nullptr;
    WM_KEYBOARD* keyboard = nullptr;
    WM_BUTTON* close_button = nullptr;

    // x or y -1 centres. The edit gets the callback, id and user data
    // unchanged and reports every change. Close hides the dialog (event id
    // WM_RESULT_CLOSE_DIALOG), or with close_removes takes it out of the
    // popup list and deletes it (WM_RESULT_CLOSE).
    WM_KEYBOARD_DIALOG(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, const char* title,
                       const char* initial_text, INT_S16 max_length, WM_EVENT_CALLBACK edit_callback,
                       PTR_INT_CAST edit_id, void* edit_user, WM_STYLE_SET* key_style, WM_STYLE_SET* edit_style,
                       WM_STYLE_SET* background_style, WM_STYLE_SET* title_style, WM_STYLE_SET* button_style,
                       const KEYBOARD_LAYOUT* layout, INT_U8 notify, INT_U8 close_removes, INT_U8 slide_press,
                       INT_U8 key_preview);
    explicit WM_KEYBOARD_DIALOG(const WM_KEYBOARD_DIALOG_SETTINGS& settings);
    // Tells the text edits, so none keeps a pointer to a deleted dialog.
    ~WM_KEYBOARD_DIALOG() override;

    // The Close button's callback: its event id is the result.
    static int close_pressed(WM_SCREEN_OBJECT* button, PTR_INT_CAST id, void* user);
};

// The maker text edits call: a dialog from the request; a password field's
// dialog shows its text as stars.
WM_DIALOG* make_keyboard_dialog(const KEYBOARD_DIALOG_REQUEST& request);
// Lets text edits open keyboard dialogs with the PC layout.
void keyboard_dialog_install();

#endif
