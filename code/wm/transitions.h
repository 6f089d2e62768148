// Page transitions: pictures of the old and the new page blended or moved on
// the screen image for transition_duration milliseconds, every step
// presented at once. They block the frame while they run.
#ifndef VEXO_TRANSITIONS_H
#define VEXO_TRANSITIONS_H

#include "common/vexo_types.h"

// x1, y1, x2, y2 inclusive; any -1 = the whole screen image.
extern INT_S16 transition_rect[4];

// Slide directions and modes.
enum SLIDE_DIRECTION : INT_S32 { SLIDE_RANDOM = 0, SLIDE_LEFT = 1, SLIDE_RIGHT = 2, SLIDE_UP = 3, SLIDE_DOWN = 4 };
enum SLIDE_MODE : INT_S32 { SLIDE_COVER = 0, SLIDE_UNCOVER = 1, SLIDE_PUSH = 2 };

void reset_transition_globals();

#endif
