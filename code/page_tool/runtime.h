// What puts a loaded design to work: the logo splash and the screens placed
// after it, and the setting the toolkit keeps for designs.
#ifndef VEXO_PTM_RUNTIME_H
#define VEXO_PTM_RUNTIME_H

#include "common/vexo_types.h"

class WM_PTM_APP_INFO;

typedef int (*PTM_LOGO_DONE_HOOK)();

// Set once the logo splash was asked for; it shows at most once per run.
extern INT_U8 ptm_logo_shown;
// What show_logo stored for the screens' placing: the hook and the design.
extern PTM_LOGO_DONE_HOOK ptm_logo_done_hook;
extern WM_PTM_APP_INFO* ptm_logo_design;
// Written by apply from the design; read by nothing here.
extern INT_S16 toolkit_short_setting;

// Moves and sizes the window manager's screens to the design's areas,
// centred in the open window, calls the stored hook and answers a
// cross-fade.
int ptm_place_screens();
// The splash's done callback: ptm_place_screens for a loaded design, else 0.
int ptm_logo_finished();

#endif
