// The list of dirty rectangles: every change of a screen object adds the
// area it touched; once per frame the window manager redraws each
// rectangle in turn (clipped to it) and empties the list. While a redraw
// runs, clip_index names the rectangle being drawn and every invalidation
// is ignored.
#ifndef VEXO_DIRTY_RECTS_H
#define VEXO_DIRTY_RECTS_H

#include "common/vexo_types.h"

class WM_SCREEN_OBJECT;

// Edges inclusive; -1 in a field = unset.
struct DIRTY_RECT {
    INT_S16 top;
    INT_S16 left;
    INT_S16 right;
    INT_S16 bottom;
};

const INT_S32 DIRTY_RECT_COUNT = 128;

// How a new rectangle joins the list.
enum DIRTY_MERGE_MODE : INT_S32 {
    DIRTY_MERGE_BOUNDING_BOX = 0,
    DIRTY_MERGE_CONTAIN = 1,
    DIRTY_MERGE_ANY_EDGE = 2,
    DIRTY_MERGE_NEARBY = 3, // the default
    DIRTY_MERGE_WHOLE_SCREEN = 4,
};

extern DIRTY_RECT dirty_rects[DIRTY_RECT_COUNT];
extern INT_S16 dirty_count;
// The rectangle being redrawn; -1 = idle.
extern INT_S16 clip_index;
extern INT_S32 dirty_merge_mode;
extern INT_S16 dirty_merge_margin;

// Adds a rectangle (inclusive corners, not clipped) by the merge mode. The
// object is only passed on.
void add_dirty_rect(WM_SCREEN_OBJECT* object, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
// A redraw is running and its rectangle has no unset field.
bool clip_rect_active();
// Redraws one whole window at once (not presented).
void redraw_screen(INT_S16 window);
// Empty list, idle, default merge.
void reset_dirty_rects();

#endif
