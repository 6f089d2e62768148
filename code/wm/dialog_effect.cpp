/*
 * Holds the dialog effect defaults: flags, open and display delays in ms, dragging alpha.
 */
#include "wm/dialog_effect.h"

DIALOG_EFFECT dialog_effect_defaults = {0x047C, 300, 1000, 0xC0};
