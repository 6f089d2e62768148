// The wizard as one page of the root window manager: the build hook puts the
// optional title and a fresh install dialog on the screen, the tick hook runs
// one install step per frame, keeps where the user dragged the dialog and
// pans the background picture, and the leave hook releases that picture.
#ifndef VEXO_INSTALL_PAGE_H
#define VEXO_INSTALL_PAGE_H

#include "common/vexo_types.h"

class INSTALL_DIALOG;
class PULSE_IMAGE;
class WM_SYSTEM;

// The dialog the last build made.
extern INSTALL_DIALOG* current_install_dialog;
// Where the next dialog is built: DIALOG x and y at first, then wherever the
// user left the dialog.
extern INT_S16 install_dialog_x, install_dialog_y;
// The panning background; null when the background is the database's
// static picture.
extern PULSE_IMAGE* background_pulse;
// Frame tick from which the background moves; 0 until the first animated
// frame fixes it.
extern INT_U32 background_start_tick;

// Once, after the window is open.
void add_install_page(WM_SYSTEM* root);
void install_page_build(WM_SYSTEM* system);
void install_page_leave(void** data);
int install_page_tick();

#endif
