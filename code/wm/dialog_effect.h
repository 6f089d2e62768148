// How dialogs open and close: the effect flags, the delays and the alpha while
// a dialog is dragged. The defaults travel with the installation database and
// with skins.
#ifndef VEXO_DIALOG_EFFECT_H
#define VEXO_DIALOG_EFFECT_H

#include "common/vexo_types.h"

const INT_U16 DIALOG_EFFECT_FADE_IN = 0x0001;
const INT_U16 DIALOG_EFFECT_FADE_OUT = 0x0002;
const INT_U16 DIALOG_EFFECT_FADE_DOWN = 0x0004;
const INT_U16 DIALOG_EFFECT_FADE_UP = 0x0008;
const INT_U16 DIALOG_EFFECT_SLIDE_OPEN = 0x0010;
const INT_U16 DIALOG_EFFECT_SLIDE_CLOSE = 0x0020;
const INT_U16 DIALOG_EFFECT_TOP = 0x0040;
const INT_U16 DIALOG_EFFECT_LEFT = 0x0080;
const INT_U16 DIALOG_EFFECT_BOTTOM = 0x0100;
const INT_U16 DIALOG_EFFECT_RIGHT = 0x0200;
const INT_U16 DIALOG_EFFECT_SCREEN_EDGES = 0x0400;
const INT_U16 DIALOG_EFFECT_AREA_EDGES = 0x0800;

struct DIALOG_EFFECT {
    INT_U16 flags;
    INT_S32 open_delay;    // ms
    INT_S32 display_delay; // ms
    INT_U8 dragging_alpha;
};

// 0x047C, 300, 1000, 0xC0.
extern DIALOG_EFFECT dialog_effect_defaults;

#endif
