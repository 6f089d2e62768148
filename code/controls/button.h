// Buttons. The style of every button hint travels with the installation
// database and with skins.
#ifndef VEXO_BUTTON_H
#define VEXO_BUTTON_H

#include "wm/style_set.h"

// Styles every button hint; button_hint_style_ready keeps the built-in look
// from overwriting a loaded one.
extern WM_STYLE_SET button_hint_style;
extern INT_U8 button_hint_style_ready;

#endif
