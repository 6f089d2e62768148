// What the wizard's widgets, its question boxes and the install worker report
// to: install_dialog_event answers every widget of the install dialog and of
// the dialogs it opens; the worker shows its progress and its completion
// through install_dialog_progress and install_dialog_finished.
#ifndef VEXO_INSTALL_EVENTS_H
#define VEXO_INSTALL_EVENTS_H

#include "common/vexo_types.h"

#include "wizard/install_dialog.h"

// The index is the reporting widget's user data: a target page, an
// installation, 1 accepted / 0 refused for the question boxes.
int install_dialog_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* index);
// Once, after the worker's last step: opens the way out of the page.
void install_dialog_finished(INSTALL_DIALOG* dialog);
// Shows the percentage and the text on the progress page at once (the worker
// runs inside one frame). A text that begins with '/' is a file path, shown
// as the database's show_filenames and show_filepaths say.
void install_dialog_progress(INSTALL_DIALOG* dialog, INT_S32 percent, const char* text);

#endif
