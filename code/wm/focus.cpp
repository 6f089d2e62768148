/*
 * Moves keyboard focus through the tree of screen objects. focus_walk visits objects depth first
 * in child order and records the first and last focusable objects, the last focusable one before
 * the focus object and the first one after it; it stops once both neighbours are found. Tab and
 * Shift+Tab walk only the topmost visible popup when there is one, else every screen, and wrap to
 * the first or last object. Grid objects hand the search on to focus_grid_cells when it is set.
 */
#include "wm/focus.h"

#include "wm/object_list.h"
#include "wm/wm_system.h"

FOCUS_GRID_CELLS focus_grid_cells = nullptr;

namespace {

// Done only once both neighbours are known; with the focus object first, previous never gets set
// and the walk runs to the end.
bool search_done(const FOCUS_SEARCH& s) { return s.previous && s.next; }

WM_SCREEN_OBJECT* topmost_visible_popup() {
    // Walks from the list's end, so the last visible popup in the list wins.
    for (LLIST_NODE* node = popup_list.last; node; node = node->prev) {
        WM_SCREEN_OBJECT* popup = object_of(node);
        if (popup->visible) return popup;
    }
    return nullptr;
}

FOCUS_SEARCH search_all(WM_SYSTEM* system) {
    FOCUS_SEARCH search;
    if (WM_SCREEN_OBJECT* popup = topmost_visible_popup()) {
        focus_walk(popup, search);
        return search;
    }
    for (INT_S16 i = 0; i < system->screen_count; ++i) focus_walk(system->screens[i], search);
    return search;
}

bool give_focus(WM_SCREEN_OBJECT* target) {
    if (!target) return false;
    target->take_focus();
    return true;
}

// Ctrl+Tab and Ctrl+Shift+Tab: the first focusable object of the first
// visible screen from the start screen on, in the given direction. With a
// focus object the search starts beside its own screen, which is visible and
// would otherwise always be chosen again; it comes back to it last.
bool focus_screen(WM_SYSTEM* system, INT_S32 step, INT_S32 start_without_focus) {
    if (count_visible_popups() > 0 || system->screen_count <= 0) return false;
    INT_S32 start = start_without_focus;
    // A negative layer counts as 0. Example: three screens, focus layer 2 and step 1 give start 3,
    // so screens 0, 1, 2 are tried in that order.
    if (focus_object) start = (focus_object->layer < 0 ? 0 : focus_object->layer) + step;
    const INT_S32 n = system->screen_count;
    for (INT_S32 i = 0; i < n; ++i) {
        // The second modulo keeps negative values in range: start 0, step -1 and i = 1 give -1 % 3
        // = -1, then 2.
        INT_S32 index = (((start + step * i) % n) + n) % n;
        WM_MANAGER* screen = system->screens[index];
        if (!screen->visible) continue;
        FOCUS_SEARCH search;
        focus_walk(screen, search);
        // The first visible screen ends the search even with no focusable object on it, which
        // returns false.
        return give_focus(search.first);
    }
    return false;
}

} // namespace

void focus_walk(WM_SCREEN_OBJECT* object, FOCUS_SEARCH& s) {
    if (!object || search_done(s)) return;
    if (!object->visible) {
        // A hidden focus object still marks the focus as passed, so later focusable objects count
        // as next.
        if (object == focus_object) s.focus_passed = true;
        return;
    }
    const bool focusable = object->can_take_focus();
    if (focusable) {
        if (!s.first) s.first = object;
        s.last = object;
    }
    if (object == focus_object) {
        s.focus_passed = true;
    } else if (focusable && !s.next) {
        // Without a focus object the first focusable object found becomes next.
        if (!s.focus_passed && focus_object)
            s.previous = object;
        else
            s.next = object;
    }
    WM_LIST_WALK walk(object->children);
    while (WM_SCREEN_OBJECT* child = walk.next()) {
        if (search_done(s)) return;
        focus_walk(child, s);
    }
    if ((object->kind_mask & WM_KIND_GRID) && focus_grid_cells && !search_done(s)) focus_grid_cells(object, s);
}

bool WM_SYSTEM::focus_next() {
    FOCUS_SEARCH search = search_all(this);
    return give_focus(search.next ? search.next : search.first);
}

bool WM_SYSTEM::focus_previous() {
    FOCUS_SEARCH search = search_all(this);
    return give_focus(search.previous ? search.previous : search.last);
}

bool WM_SYSTEM::focus_next_screen() { return focus_screen(this, 1, 0); }

bool WM_SYSTEM::focus_previous_screen() { return focus_screen(this, -1, 1); }
