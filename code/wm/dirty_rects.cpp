/*
 * Keeps the per-frame list of dirty rectangles and draws through it. Screen objects clip their
 * invalidations to their window's screen and pass them to add_dirty_rect, which joins them to the
 * list by the merge mode. WM_SYSTEM::redraw_screens then sets clip_index to each entry in turn,
 * clips the screen image to it, draws window backgrounds, screens and popups, and empties the
 * list. While clip_index is not -1 the invalidation methods add nothing, so drawing cannot grow
 * the list it walks. redraw_now draws one area at once by borrowing entry 0 and clip_index and
 * restoring both.
 */
#include "wm/dirty_rects.h"

#include "graphics/clip_scope.h"
#include "graphics/image.h"
#include "wm/object_list.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

#include <algorithm>

DIRTY_RECT dirty_rects[DIRTY_RECT_COUNT];
INT_S16 dirty_count = 0;
INT_S16 clip_index = -1;
INT_S32 dirty_merge_mode = DIRTY_MERGE_NEARBY;
// Distance in pixels within which two rectangles still join under the nearby and any-edge modes.
INT_S16 dirty_merge_margin = 32;

namespace {

// Nesting of draw walks: the outermost one narrows and restores the clip.
INT_S32 draw_depth = 0;

// A list entry as a rectangle; stored entries are narrowed once, here.
RECT rect_of(const DIRTY_RECT& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
// DIRTY_RECT's fields run top, left, right, bottom, so the aggregate takes y0 first.
DIRTY_RECT entry_of(const RECT& r) { return DIRTY_RECT{narrow16(r.y0), narrow16(r.x0), narrow16(r.x1), narrow16(r.y1)}; }

// The span of both, also for inverted rectangles (RECT::united would drop
// an empty one).
RECT spanning(const RECT& a, const RECT& b) {
    return RECT{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Each unset (-1) edge takes the new rectangle's edge.
void grow(DIRTY_RECT& r, const RECT& area) {
    // Example: a fresh entry of all -1 and area (10,20)-(30,40): the span's left would be -1, but
    // the unset left takes 10, so the entry becomes exactly the area; a later area (5,25)-(15,50)
    // then widens it to (5,20)-(30,50).
    const RECT span = spanning(rect_of(r), area);
    r = entry_of(RECT{r.left == -1 ? area.x0 : span.x0, r.top == -1 ? area.y0 : span.y0,
                      r.right == -1 ? area.x1 : span.x1, r.bottom == -1 ? area.y1 : span.y1});
}

// Edges are inclusive, so a rectangle equal to the outer one counts as covered.
bool covers(const RECT& outer, const RECT& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// The last entry moves into the freed slot, so list order is not kept; index must be below
// dirty_count.
void remove_entry(INT_S32 index) {
    dirty_rects[index] = dirty_rects[dirty_count - 1];
    --dirty_count;
}

// An area already covered by an entry adds nothing. Otherwise the first entry that joins it is
// removed and the area widened to span both, and the loop starts again, since the larger area may
// now be covered by or join other entries.
void add_merging(RECT area) {
    const INT_S32 m = dirty_merge_margin;
    for (;;) {
        for (INT_S32 i = 0; i < dirty_count; ++i) {
            if (covers(rect_of(dirty_rects[i]), area)) return;
        }
        INT_S32 merge = -1;
        // In contain mode no entry is merged; only the covering test above applies.
        if (dirty_merge_mode != DIRTY_MERGE_CONTAIN) {
            for (INT_S32 i = 0; i < dirty_count && merge < 0; ++i) {
                const RECT r = rect_of(dirty_rects[i]);
                // Example with m = 32, entry (0,0)-(10,10) and area (40,0)-(50,10): c1 is 42 > 40,
                // and c2, c3, c4 hold too, so under nearby they merge into (0,0)-(50,10); with
                // area x0 = 50, c1 fails and nearby keeps them apart, while any-edge still joins
                // them on c2.
                bool c1 = r.x1 + m > area.x0, c2 = area.x1 > r.x0 - m, c3 = area.y0 < r.y1 + m, c4 = area.y1 > r.y0 - m;
                bool joins = dirty_merge_mode == DIRTY_MERGE_NEARBY ? (c1 && c2 && c3 && c4) : (c1 || c2 || c3 || c4);
                if (joins) merge = i;
            }
        }
        if (merge < 0) break;
        const RECT r = rect_of(dirty_rects[merge]);
        remove_entry(merge);
        if (clip_index != -1) return;
        area = spanning(r, area);
    }
    // With all 128 slots in use the area is folded into entry 0, which widens it instead of
    // dropping the area.
    if (dirty_count < DIRTY_RECT_COUNT) {
        dirty_rects[dirty_count++] = entry_of(area);
    } else {
        grow(dirty_rects[0], area);
    }
}

// Screen size of the window a position belongs to.
void screen_size_at(INT_S16 px, INT_S16 py, INT_S32& w, INT_S32& h) {
    // The window number comes from the high bits of the position, so each window answers with its
    // own screen size.
    INT_S16 window = wm_window_of_position(px, py);
    w = wm_get_screen_width(window);
    h = wm_get_screen_height(window);
}

// The immediate redraws: entry 0 becomes the rectangle while screens and
// popups draw into it; the list, the index and the clip are restored.
void redraw_now(INT_S16 window, const RECT& area, WM_SCREEN_OBJECT* object) {
    IMAGE* screen = wm_screen();
    if (!wm_system || !screen) return;
    // Entry 0 and clip_index are saved so a call made while redraw_screens is walking the list
    // leaves its walk unchanged.
    DIRTY_RECT saved_entry = dirty_rects[0];
    INT_S16 saved_index = clip_index;
    CLIP_SCOPE clip(screen);

    dirty_rects[0] = entry_of(area);
    // A clip_index of 0 makes clip_rect_active true for the draws below and makes the invalidation
    // methods ignore changes made while drawing.
    clip_index = 0;
    clip.set(area);
    // The mask keeps the index within the 64 window images whatever the window number is.
    IMAGE& background = wm_system->window_images[window & 63];
    if (background.pixels) background.draw(0, 0, screen, BLIT_BLEND);
    for (INT_S16 i = 0; i < wm_system->screen_count; ++i) wm_system->screens[i]->draw();
    if (wm_system->screen_count > 0 && clip_rect_active()) {
        // Example: with screens[0] at layer 3, each popup at layer 0 or above is moved to layer -5
        // before it draws.
        INT_S16 popup_layer = narrow16(-2 - wm_system->screens[0]->layer);
        WM_LIST_WALK walk(popup_list);
        while (WM_SCREEN_OBJECT* popup = walk.next()) {
            if (popup->layer >= 0) popup->set_layer(popup_layer);
            popup->draw();
        }
    }
    if (object && object->layer == -1) object->draw();

    clip.restore();
    clip_index = saved_index;
    dirty_rects[0] = saved_entry;
}

} // namespace

// Bounding-box mode keeps one entry, started with all edges unset so the first grow takes the new
// area as it is.
void add_dirty_rect(WM_SCREEN_OBJECT* /*object*/, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    const RECT area{x1, y1, x2, y2};
    switch (dirty_merge_mode) {
    case DIRTY_MERGE_BOUNDING_BOX:
        if (dirty_count == 0) {
            dirty_rects[0] = DIRTY_RECT{-1, -1, -1, -1};
            dirty_count = 1;
        }
        grow(dirty_rects[0], area);
        return;
    case DIRTY_MERGE_CONTAIN:
    case DIRTY_MERGE_ANY_EDGE:
    case DIRTY_MERGE_NEARBY:
        add_merging(area);
        return;
    // The screen size comes from the window that (x1,y1) belongs to; entry 0 is replaced by that
    // whole screen and any other entries stay.
    case DIRTY_MERGE_WHOLE_SCREEN: {
        INT_S32 w, h;
        screen_size_at(x1, y1, w, h);
        dirty_rects[0] = entry_of(RECT::from_size(0, 0, w, h));
        if (dirty_count == 0) dirty_count = 1;
        return;
    }
    // An unknown merge mode adds nothing.
    default:
        return;
    }
}

bool clip_rect_active() {
    // The range check also covers clip_index = -1 when idle.
    if (clip_index < 0 || clip_index >= DIRTY_RECT_COUNT) return false;
    const DIRTY_RECT& r = dirty_rects[clip_index];
    return r.top != -1 && r.left != -1 && r.right != -1 && r.bottom != -1;
}

// The object's area is clipped to (0,0)-(sw-1,sh-1) of its window's screen; an object wholly off
// screen adds nothing.
void WM_SCREEN_OBJECT::invalidate() {
    if (clip_index != -1) return;
    INT_S32 sw, sh;
    screen_size_at(x, y, sw, sh);
    const RECT area = RECT::from_size(x, y, width, height).intersected(RECT{0, 0, sw - 1, sh - 1});
    if (area.empty()) return;
    add_dirty_rect(this, narrow16(area.x0), narrow16(area.y0), narrow16(area.x1), narrow16(area.y1));
}

void WM_SCREEN_OBJECT::invalidate_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    // Inverted input is dropped before the screen size is even looked up.
    if (x2 < x1 || y2 < y1) return;
    INT_S32 sw, sh;
    screen_size_at(x, y, sw, sh);
    if (clip_index != -1) return;
    // A rectangle wholly past the screen clamps to nothing, not to an
    // inverted entry.
    const RECT area = RECT{x1, y1, x2, y2}.intersected(RECT{0, 0, sw - 1, sh - 1});
    if (area.empty()) return;
    add_dirty_rect(this, narrow16(area.x0), narrow16(area.y0), narrow16(area.x1), narrow16(area.y1));
}

void WM_SCREEN_OBJECT::invalidate_screen() {
    if (clip_index != -1) return;
    INT_S32 sw, sh;
    screen_size_at(x, y, sw, sh);
    if (sw <= 0 || sh <= 0) return;
    add_dirty_rect(this, 0, 0, narrow16(sw - 1), narrow16(sh - 1));
}

// Unlike invalidate_rect, the rectangle is neither checked nor clipped to the screen.
void WM_SCREEN_OBJECT::invalidate_if_idle(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    if (clip_index == -1) add_dirty_rect(this, x1, y1, x2, y2);
}

bool WM_SCREEN_OBJECT::in_clip_rect() const {
    if (!clip_rect_active()) return false;
    const DIRTY_RECT& r = dirty_rects[clip_index];
    // Object spans x..x+width-1. Example: entry left 100, object x 90 and width 10 covers 90..99,
    // so 100 > 100 fails and it is outside.
    return x <= r.right && x + width > r.left && y <= r.bottom && y + height > r.top;
}

void WM_SCREEN_OBJECT::draw() {
    if (!clip_rect_active() || !visible) return;
    IMAGE* screen = wm_screen();
    if (!screen) return;
    // Only the outermost walk narrows the clip to the rectangle and puts it
    // back at its end.
    const bool outermost = draw_depth == 0;
    CLIP_SCOPE clip(outermost ? screen : nullptr);
    clip.intersect(rect_of(dirty_rects[clip_index]));
    ++draw_depth;
    // Zero-sized objects skip draw_content; a pending draw is still marked done so it is not kept
    // waiting.
    if (in_clip_rect() && width > 0 && height > 0) {
        draw_content();
        drawn = 1;
        needs_draw = 0;
    } else if (needs_draw) {
        drawn = 1;
        needs_draw = 0;
    }
    {
        WM_LIST_WALK walk(children);
        while (WM_SCREEN_OBJECT* child = walk.next()) {
            // Open popups are skipped here; they are drawn after all screens, on top.
            if (!is_open_popup(child)) child->draw();
        }
    }
    --draw_depth;
}

void WM_SCREEN_OBJECT::redraw() {
    // Draws the object's area in its window at once, then restores the list; the result is not
    // presented.
    redraw_now(wm_window_of_position(x, y), RECT::from_size(x, y, width, height), this);
}

void redraw_screen(INT_S16 window) {
    redraw_now(window, RECT::from_size(0, 0, wm_get_screen_width(window), wm_get_screen_height(window)), nullptr);
}

void WM_SYSTEM::redraw_screens() {
    IMAGE* screen = wm_screen();
    // Without a screen image the list is dropped unredrawn.
    if (!screen) {
        dirty_count = 0;
        return;
    }
    clip_index = 0;
    for (; clip_index < dirty_count; ++clip_index) {
        // Entries with an unset edge are skipped rather than drawn.
        if (!clip_rect_active()) continue;
        const DIRTY_RECT& r = dirty_rects[clip_index];
        screen->set_clip(r.left, r.top, r.right, r.bottom);
        for (INT_S16 window = 0; window < 64; ++window) {
            // Windows whose screen width is 0 are skipped; backgrounds are copied here, while
            // redraw_now blends them.
            if (wm_get_screen_width(window) == 0) continue;
            IMAGE& background = window_images[window];
            if (background.pixels) background.draw(0, 0, screen, BLIT_COPY);
        }
        for (INT_S16 i = 0; i < screen_count; ++i) screens[i]->draw();
        if (screen_count > 0) screens[0]->draw_popups();
        // The clip returns to the whole image between rectangles and after the last one.
        screen->set_clip(0, 0, narrow16(screen->width - 1), narrow16(screen->height - 1));
    }
    // Back to idle with an empty list, so invalidations are accepted again.
    clip_index = -1;
    dirty_count = 0;
}

void reset_dirty_rects() {
    for (DIRTY_RECT& r : dirty_rects) r = DIRTY_RECT{0, 0, 0, 0};
    dirty_count = 0;
    clip_index = -1;
    dirty_merge_mode = DIRTY_MERGE_NEARBY;
    dirty_merge_margin = 32;
    draw_depth = 0;
}
