/*
 * Records an accept (1) or cancel (0) result in the dialog's user data, then forwards it, with a
 * click sound, to its callback.
 */
#include "dialogs/dialog_result.h"

#include "controls/button.h"

int report_dialog_result(WM_SCREEN_OBJECT* dialog, int result) {
    dialog->user_data = reinterpret_cast<void*>(static_cast<PTR_INT_CAST>(result));
    if (dialog->event_callback == nullptr) return WM_RESULT_NONE;
    play_click_sound();
    return dialog->event_callback(dialog, dialog->event_id, reinterpret_cast<void*>(static_cast<PTR_INT_CAST>(result)));
}
