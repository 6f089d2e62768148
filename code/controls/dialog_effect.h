// How dialogs open and close: the effect flags, the delays and the alpha while
// a dialog is dragged. The defaults travel with the installation database and
// with skins; a skin folder's "dialog_effects.cfg" sets them.
//
// "dialog_effects.cfg" (a config file, every value a decimal integer):
//   flags          low 16 bits of DIALOG_EFFECT::flags     missing: kept
//   open_delay     DIALOG_EFFECT::open_delay (ms)          missing: kept
//   display_delay  DIALOG_EFFECT::display_delay (ms)       missing: kept
//   dragging_alpha low 8 bits of DIALOG_EFFECT::dragging_alpha  missing: kept
//   progress_bar_animation_x_rate, progress_bar_animation_y_rate,
//   progress_bar_animation_update_rate
//                  low 16 bits each, the progress bar's fill animation
//                                                          missing: 0
#ifndef VEXO_DIALOG_EFFECT_H
#define VEXO_DIALOG_EFFECT_H

#include "common/vexo_types.h"

class FOLDER;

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
    // Every slide and every fade from or to alpha 0.
    INT_S32 open_delay;    // ms
    // A fade between two non-zero alphas.
    INT_S32 display_delay; // ms
    INT_U8 dragging_alpha;
};

// 0x047C, 300, 1000, 0xC0: opaque at once, slides down from above the
// screen and back up, fades to 0xC0 while dragged.
extern DIALOG_EFFECT dialog_effect_defaults;

// The progress bar's fill animation as a skin sets it.
struct PROGRESS_BAR_ANIMATION {
    INT_S16 x_rate;
    INT_S16 y_rate;
    INT_S16 update_rate;
};

const char* const DIALOG_EFFECTS_FILE_NAME = "dialog_effects.cfg";

// Reads "dialog_effects.cfg" in the folder: the four effect values start from
// *effect and keep what the file does not name; the animation rates (when
// asked for) are 0 unless named. False, with nothing changed, when the file
// cannot be opened.
bool read_dialog_effects(const FOLDER* folder, DIALOG_EFFECT* effect, PROGRESS_BAR_ANIMATION* animation);

// "Flags: 0x%04X, Open Delay: %d, Displaying Delay %d, Alpha 0x%02X", in one
// static buffer that the next call overwrites; for debug output.
const char* dialog_effect_text(const DIALOG_EFFECT* effect);

#endif
