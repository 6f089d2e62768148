// What a text edit needs of the on-screen keyboard dialog. The dialog lives
// with the standard dialogs, above the controls, so it is reached through a
// maker that its module installs: the edit fills a request with the
// dialog's constructor arguments and gets the built dialog back.
//
// The dialog holds its own text edit, built with the initial text, the
// maximum length and the request's callback, id and user data; it calls that
// callback whenever its edit reports, hides itself when its own "Close"
// button is pressed, and calls text_edit_keyboard_dialog_destroyed from its
// destructor. With password set its edit shows stars and wipes its text.
#ifndef VEXO_KEYBOARD_DIALOG_H
#define VEXO_KEYBOARD_DIALOG_H

#include "common/vexo_types.h"
#include "wm/screen_object.h"

class WM_DIALOG;
class WM_STYLE_SET;
// The static record of an on-screen keyboard layout (the keyboard's module).
struct KEYBOARD_LAYOUT;

struct KEYBOARD_DIALOG_REQUEST {
    // -1 centres.
    INT_S16 x = -1;
    INT_S16 y = -1;
    INT_S16 width = 0;
    INT_S16 height = 0;
    const char* title = nullptr;
    const char* initial_text = nullptr;
    INT_S16 max_length = 0;
    // Given to the dialog's edit unchanged.
    WM_EVENT_CALLBACK edit_callback = nullptr;
    PTR_INT_CAST edit_id = 0;
    void* edit_user = nullptr;
    WM_STYLE_SET* key_style = nullptr;
    WM_STYLE_SET* edit_style = nullptr;
    // Null = the dialog defaults.
    WM_STYLE_SET* background_style = nullptr;
    WM_STYLE_SET* title_style = nullptr;
    WM_STYLE_SET* button_style = nullptr;
    const KEYBOARD_LAYOUT* layout = nullptr;
    // The keyboard's notify byte (1 press, 2 release, 4 repeat).
    INT_U8 notify = 5;
    // Close takes the dialog out of the popup list at once instead of hiding it.
    INT_U8 close_removes = 0;
    INT_U8 slide_press = 0;
    INT_U8 key_preview = 0;
    // The opening edit is a password edit.
    INT_U8 password = 0;
};

// Builds the dialog (WM_KIND_KEYBOARD_DIALOG), not yet in the popup list;
// null when it cannot.
typedef WM_DIALOG* (*KEYBOARD_DIALOG_MAKER)(const KEYBOARD_DIALOG_REQUEST& request);
// Null until the standard dialogs install theirs; without one no edit opens
// a keyboard dialog.
extern KEYBOARD_DIALOG_MAKER keyboard_dialog_maker;

#endif
