// Moving the keyboard focus in a fixed order: an object before its children,
// children in list order, a grid's visible cells after its ordinary
// children. While popups are visible only the topmost one is searched.
#ifndef VEXO_FOCUS_H
#define VEXO_FOCUS_H

#include "wm/screen_object.h"

// What one search finds. An object counts when it is visible and can take
// the focus.
struct FOCUS_SEARCH {
    // Set once the search has met focus_object.
    bool focus_passed = false;
    WM_SCREEN_OBJECT* first = nullptr;
    WM_SCREEN_OBJECT* last = nullptr;
    // The last one before focus_object and the first one after it.
    WM_SCREEN_OBJECT* previous = nullptr;
    WM_SCREEN_OBJECT* next = nullptr;
};

// One step of the search over an object and its subtree.
void focus_walk(WM_SCREEN_OBJECT* object, FOCUS_SEARCH& search);

// Walks a grid's visible cells in their order (each through focus_walk);
// set by the grid module, null until then.
typedef void (*FOCUS_GRID_CELLS)(WM_SCREEN_OBJECT* grid, FOCUS_SEARCH& search);
extern FOCUS_GRID_CELLS focus_grid_cells;

#endif
