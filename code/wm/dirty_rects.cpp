#include "wm/dirty_rects.h"

#include "graphics/image.h"
#include "wm/object_list.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

DIRTY_RECT dirty_rects[DIRTY_RECT_COUNT];
INT_S16 dirty_count = 0;
INT_S16 clip_index = -1;
INT_S32 dirty_merge_mode = DIRTY_MERGE_NEARBY;
INT_S16 dirty_merge_margin = 32;

namespace {

// Nesting of draw walks: the outermost one narrows and restores the clip.
INT_S32 draw_depth = 0;

struct SAVED_CLIP {
    INT_S16 x0, y0, x1, y1;
    explicit SAVED_CLIP(const IMAGE* image)
        : x0(image->clip_x0), y0(image->clip_y0), x1(image->clip_x1), y1(image->clip_y1) {}
    // The fields go back as they were (set_clip would sort and clamp them).
    void restore(IMAGE* image) const {
        image->clip_x0 = x0;
        image->clip_y0 = y0;
        image->clip_x1 = x1;
        image->clip_y1 = y1;
    }
};

INT_S16 min16(INT_S32 a, INT_S32 b) { return static_cast<INT_S16>(a < b ? a : b); }
INT_S16 max16(INT_S32 a, INT_S32 b) { return static_cast<INT_S16>(a > b ? a : b); }

void grow(DIRTY_RECT& r, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    r.left = r.left == -1 ? x1 : min16(r.left, x1);
    r.top = r.top == -1 ? y1 : min16(r.top, y1);
    r.right = r.right == -1 ? x2 : max16(r.right, x2);
    r.bottom = r.bottom == -1 ? y2 : max16(r.bottom, y2);
}

bool contains(const DIRTY_RECT& r, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    return r.left <= x1 && r.top <= y1 && x2 <= r.right && y2 <= r.bottom;
}

void remove_entry(INT_S32 index) {
    dirty_rects[index] = dirty_rects[dirty_count - 1];
    --dirty_count;
}

void add_merging(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    const INT_S32 m = dirty_merge_margin;
    for (;;) {
        for (INT_S32 i = 0; i < dirty_count; ++i) {
            if (contains(dirty_rects[i], x1, y1, x2, y2)) return;
        }
        INT_S32 merge = -1;
        if (dirty_merge_mode != DIRTY_MERGE_CONTAIN) {
            for (INT_S32 i = 0; i < dirty_count && merge < 0; ++i) {
                const DIRTY_RECT& r = dirty_rects[i];
                bool c1 = r.right + m > x1, c2 = x2 > r.left - m, c3 = y1 < r.bottom + m, c4 = y2 > r.top - m;
                bool joins = dirty_merge_mode == DIRTY_MERGE_NEARBY ? (c1 && c2 && c3 && c4) : (c1 || c2 || c3 || c4);
                if (joins) merge = i;
            }
        }
        if (merge < 0) break;
        DIRTY_RECT r = dirty_rects[merge];
        remove_entry(merge);
        if (clip_index != -1) return;
        x1 = min16(r.left, x1);
        y1 = min16(r.top, y1);
        x2 = max16(r.right, x2);
        y2 = max16(r.bottom, y2);
    }
    if (dirty_count < DIRTY_RECT_COUNT) {
        dirty_rects[dirty_count++] = DIRTY_RECT{y1, x1, x2, y2};
    } else {
        grow(dirty_rects[0], x1, y1, x2, y2);
    }
}

// Screen size of the window a position belongs to.
void screen_size_at(INT_S16 px, INT_S16 py, INT_S32& w, INT_S32& h) {
    INT_S16 window = wm_window_of_position(px, py);
    w = wm_get_screen_width(window);
    h = wm_get_screen_height(window);
}

// The immediate redraws: entry 0 becomes the rectangle while screens and
// popups draw into it; the list, the index and the clip are restored.
void redraw_now(INT_S16 window, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_SCREEN_OBJECT* object) {
    IMAGE* screen = wm_screen();
    if (!wm_system || !screen) return;
    DIRTY_RECT saved_entry = dirty_rects[0];
    INT_S16 saved_index = clip_index;
    SAVED_CLIP saved_clip(screen);

    dirty_rects[0] = DIRTY_RECT{y1, x1, x2, y2};
    clip_index = 0;
    screen->set_clip(x1, y1, x2, y2);
    IMAGE& background = wm_system->window_images[window & 63];
    if (background.pixels) background.draw(0, 0, screen, BLIT_BLEND);
    for (INT_S16 i = 0; i < wm_system->screen_count; ++i) wm_system->screens[i]->draw();
    if (wm_system->screen_count > 0 && clip_rect_active()) {
        INT_S16 popup_layer = static_cast<INT_S16>(-2 - wm_system->screens[0]->layer);
        WM_LIST_WALK walk(popup_list);
        while (WM_SCREEN_OBJECT* popup = walk.next()) {
            if (popup->layer >= 0) popup->set_layer(popup_layer);
            popup->draw();
        }
    }
    if (object && object->layer == -1) object->draw();

    saved_clip.restore(screen);
    clip_index = saved_index;
    dirty_rects[0] = saved_entry;
}

} // namespace

void add_dirty_rect(WM_SCREEN_OBJECT* /*object*/, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    switch (dirty_merge_mode) {
    case DIRTY_MERGE_BOUNDING_BOX:
        if (dirty_count == 0) {
            dirty_rects[0] = DIRTY_RECT{-1, -1, -1, -1};
            dirty_count = 1;
        }
        grow(dirty_rects[0], x1, y1, x2, y2);
        return;
    case DIRTY_MERGE_CONTAIN:
    case DIRTY_MERGE_ANY_EDGE:
    case DIRTY_MERGE_NEARBY:
        add_merging(x1, y1, x2, y2);
        return;
    case DIRTY_MERGE_WHOLE_SCREEN: {
        INT_S32 w, h;
        screen_size_at(x1, y1, w, h);
        dirty_rects[0] = DIRTY_RECT{0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1)};
        if (dirty_count == 0) dirty_count = 1;
        return;
    }
    default:
        return;
    }
}

bool clip_rect_active() {
    if (clip_index < 0 || clip_index >= DIRTY_RECT_COUNT) return false;
    const DIRTY_RECT& r = dirty_rects[clip_index];
    return r.top != -1 && r.left != -1 && r.right != -1 && r.bottom != -1;
}

void WM_SCREEN_OBJECT::invalidate() {
    if (clip_index != -1) return;
    INT_S32 sw, sh;
    screen_size_at(x, y, sw, sh);
    INT_S16 x1 = max16(x, 0);
    INT_S16 y1 = max16(y, 0);
    INT_S16 x2 = static_cast<INT_S16>(min16(x + width, sw) - 1);
    INT_S16 y2 = static_cast<INT_S16>(min16(y + height, sh) - 1);
    if (x2 < x1 || y2 < y1) return;
    add_dirty_rect(this, x1, y1, x2, y2);
}

void WM_SCREEN_OBJECT::invalidate_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    if (x2 < x1 || y2 < y1) return;
    INT_S32 sw, sh;
    screen_size_at(x, y, sw, sh);
    if (x2 >= sw) x2 = static_cast<INT_S16>(sw - 1);
    if (y2 >= sh) y2 = static_cast<INT_S16>(sh - 1);
    if (clip_index != -1) return;
    x1 = max16(x1, 0);
    y1 = max16(y1, 0);
    // A rectangle wholly past the screen clamps to nothing, not to an
    // inverted entry.
    if (x2 < x1 || y2 < y1) return;
    add_dirty_rect(this, x1, y1, x2, y2);
}

void WM_SCREEN_OBJECT::invalidate_screen() {
    if (clip_index != -1) return;
    INT_S32 sw, sh;
    screen_size_at(x, y, sw, sh);
    if (sw <= 0 || sh <= 0) return;
    add_dirty_rect(this, 0, 0, static_cast<INT_S16>(sw - 1), static_cast<INT_S16>(sh - 1));
}

void WM_SCREEN_OBJECT::invalidate_if_idle(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2) {
    if (clip_index == -1) add_dirty_rect(this, x1, y1, x2, y2);
}

bool WM_SCREEN_OBJECT::in_clip_rect() const {
    if (!clip_rect_active()) return false;
    const DIRTY_RECT& r = dirty_rects[clip_index];
    return x <= r.right && x + width > r.left && y <= r.bottom && y + height > r.top;
}

void WM_SCREEN_OBJECT::draw() {
    if (!clip_rect_active() || !visible) return;
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const bool outermost = draw_depth == 0;
    SAVED_CLIP saved(screen);
    if (outermost) {
        const DIRTY_RECT& r = dirty_rects[clip_index];
        screen->intersect_clip(r.left, r.top, r.right, r.bottom);
    }
    ++draw_depth;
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
            if (!is_open_popup(child)) child->draw();
        }
    }
    --draw_depth;
    if (outermost) saved.restore(screen);
}

void WM_SCREEN_OBJECT::redraw() {
    redraw_now(wm_window_of_position(x, y), x, y, static_cast<INT_S16>(x + width - 1),
               static_cast<INT_S16>(y + height - 1), this);
}

void redraw_screen(INT_S16 window) {
    INT_S16 w = wm_get_screen_width(window);
    INT_S16 h = wm_get_screen_height(window);
    redraw_now(window, 0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1), nullptr);
}

void WM_SYSTEM::redraw_screens() {
    IMAGE* screen = wm_screen();
    if (!screen) {
        dirty_count = 0;
        return;
    }
    clip_index = 0;
    for (; clip_index < dirty_count; ++clip_index) {
        if (!clip_rect_active()) continue;
        const DIRTY_RECT& r = dirty_rects[clip_index];
        screen->set_clip(r.left, r.top, r.right, r.bottom);
        for (INT_S16 window = 0; window < 64; ++window) {
            if (wm_get_screen_width(window) == 0) continue;
            IMAGE& background = window_images[window];
            if (background.pixels) background.draw(0, 0, screen, BLIT_COPY);
        }
        for (INT_S16 i = 0; i < screen_count; ++i) screens[i]->draw();
        if (screen_count > 0) screens[0]->draw_popups();
        screen->set_clip(0, 0, static_cast<INT_S16>(screen->width - 1), static_cast<INT_S16>(screen->height - 1));
    }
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
