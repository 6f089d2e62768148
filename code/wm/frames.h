// Bevelled frames and arrows, drawn by WM_SCREEN_OBJECT::draw_frame and
// WM_SCREEN_OBJECT::draw_arrow into the screen image.
//
// Frame styles, layers from the outside in (L light, D dark, O outline_colour,
// F frame_line_colour); top and left edges | bottom and right edges:
//   2 (3 px)  D O L | L O D    FRAME_INDENTED exchanges the inner layer only;
//                              rounded: the outer layer is D on every edge
//   3 (1 px)  F     | F
//   4 (1 px)  L     | D
//   5 (2 px)  F L   | F D
//   6 (2 px)  L L   | D D
//   7 (3 px)  F L L | F D D
//   8 (3 px)  L L L | D D D
//   9 (4 px)  F L L L | F D D D
// Style 1 is the object's own style, then default_frame_style.
#ifndef VEXO_FRAMES_H
#define VEXO_FRAMES_H

#include "common/vexo_types.h"
#include "graphics/image.h"
#include "wm/screen_object.h"

// The frame word.
const INT_U16 FRAME_TOP = 0x0001;
const INT_U16 FRAME_BOTTOM = 0x0002;
const INT_U16 FRAME_LEFT = 0x0004;
const INT_U16 FRAME_RIGHT = 0x0008;
const INT_U16 FRAME_EDGES = 0x000F;
const INT_U16 FRAME_CORNER_TOP_LEFT = 0x0010;
const INT_U16 FRAME_CORNER_TOP_RIGHT = 0x0020;
const INT_U16 FRAME_CORNER_BOTTOM_LEFT = 0x0040;
const INT_U16 FRAME_CORNER_BOTTOM_RIGHT = 0x0080;
const INT_U16 FRAME_CORNERS = 0x00F0;
const INT_U16 FRAME_INDENTED = 0x8000;

// Arrow directions; other values draw nothing.
const INT_S32 ARROW_UP = 0;
const INT_S32 ARROW_DOWN = 1;
const INT_S32 ARROW_LEFT = 2;
const INT_S32 ARROW_RIGHT = 3;

// One picture per direction; one with a non-zero width replaces the drawn
// triangle of its direction. Empty unless an application fills them.
extern IMAGE arrow_images[4];

#endif
