// Dialogs: framed, movable windows over a page. Their three default style
// sets travel with the installation database and with skins.
#ifndef VEXO_DIALOG_H
#define VEXO_DIALOG_H

#include "wm/style_set.h"

extern WM_STYLE_SET dialog_background_style;
extern WM_STYLE_SET dialog_title_style;
extern WM_STYLE_SET dialog_button_style;
extern INT_U8 dialog_style_sets_ready;
// First call only: gives the three dialog style sets their built-in look.
void init_dialog_style_sets();

#endif
