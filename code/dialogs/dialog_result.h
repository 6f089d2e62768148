// The result report that every accept/cancel dialog gives its owner: the
// dialog's own event callback called with (dialog, its event id, 1 accept /
// 0 cancel). The dialog stays open; the owner closes it.
#ifndef VEXO_DIALOG_RESULT_H
#define VEXO_DIALOG_RESULT_H

#include "wm/screen_object.h"

// The child event ids of accept and cancel.
const PTR_INT_CAST DIALOG_ACCEPT_ID = 1;
const PTR_INT_CAST DIALOG_CANCEL_ID = 2;

// Stores result (1 or 0) in the dialog's user data, plays the click sound
// and calls the dialog's callback; WM_RESULT_NONE without a callback.
int report_dialog_result(WM_SCREEN_OBJECT* dialog, int result);

#endif
