/*
 * Runs the window manager's screens. WM_SYSTEM owns an array of WM_MANAGER screens, each holding a
 * page history and one pending page. request_page stores a page in a screen's pending entry, and
 * switch_pages later applies it to every screen, releasing or keeping history entries and building
 * the new page. A PAGE_ENTRY owns its data until it is released through its leave callback, or
 * until it is copied elsewhere and emptied with clear_moved. Only one WM_SYSTEM may exist at a
 * time, reachable through wm_system.
 */
#include "wm/wm_system.h"

#include "foundation/error_report.h"
#include "graphics/clip_scope.h"
#include "platform/startup.h"
#include "wm/dirty_rects.h"
#include "wm/focus.h"
#include "wm/frame_update.h"
#include "wm/object_list.h"
#include "wm/page_history.h"
#include "wm/splash.h"
#include "wm/transitions.h"
#include "wm/wm_platform.h"

#include <new>

WM_SYSTEM* wm_system = nullptr;
INT_S16 popup_area[4] = {-1, -1, -1, -1};
WM_DIALOG_CLOSE_HOOK dialog_close_hook = nullptr;

namespace {

// Codes the constructor passes to fatal_error.
const INT_S32 FATAL_AREA_COUNT = 105;
const INT_S32 FATAL_TWO_PAGE_MANAGERS = 106;
const INT_S32 FATAL_AREA_MEMORY = 107;

void run_refresh(PAGE_ENTRY& entry) {
    if (entry.refresh) entry.refresh();
}

} // namespace

// ---- page entries

void PAGE_ENTRY::clear_moved() {
    // Empties the entry without calling leave, for an entry whose contents were copied to a place
    // that now owns them; the entry also gets a fresh page_id.
    build = nullptr;
    leave = nullptr;
    tick = nullptr;
    compare = nullptr;
    refresh = nullptr;
    data = nullptr;
    keep = 0;
    page_id = wm_unique_time_value();
}

void PAGE_ENTRY::release() {
    // leave receives the address of data before the entry is emptied.
    if (leave) leave(&data);
    clear_moved();
}

bool PAGE_ENTRY::equals(const PAGE_ENTRY& other) const {
    if (build != other.build || leave != other.leave || tick != other.tick || compare != other.compare ||
        refresh != other.refresh || page_id != other.page_id)
        return false;
    // With a compare function, the data is judged by it; otherwise only the same pointer counts as
    // equal.
    return compare ? compare(data, other.data) : data == other.data;
}

// ---- screens

WM_MANAGER::WM_MANAGER(bool is_visible) : WM_SCREEN_OBJECT(is_visible, nullptr, 0, nullptr) {
    set_kind(WM_KIND_MANAGER);
    // Entries are emptied before reset, which releases every one of them, so those releases find
    // no callbacks to run.
    for (PAGE_ENTRY& entry : history) entry.clear_moved();
    pending.clear_moved();
    reset();
}

void WM_MANAGER::reset() {
    // The screen keeps the visible state it had before clear and invalidate.
    const INT_U8 was_visible = visible;
    run_refresh(current_entry());
    clear(false, true);
    invalidate();
    visible = needs_draw = was_visible;
    // Every entry is released, including those beyond count, and the history starts again with one
    // empty entry at 0.
    for (PAGE_ENTRY& entry : history) entry.release();
    pending.release();
    reset_request = rebuild_request = refresh_request = 0;
    current = 0;
    count = 1;
    requested = -1;
}

void WM_MANAGER::resize(INT_S16 new_width, INT_S16 new_height, bool /*children*/) {
    if (new_width == width && new_height == height) return;
    width = new_width;
    height = new_height;
    // A visible screen is shown again at its new size.
    if (visible) show(false);
}

bool WM_MANAGER::can_take_focus() { return false; }

bool WM_MANAGER::point_in_rect(INT_S16 px, INT_S16 py) {
    // Called for their side effect: a zero width or height takes the screen image's size before
    // the hit test.
    get_width();
    get_height();
    return WM_SCREEN_OBJECT::point_in_rect(px, py);
}

INT_S16 WM_MANAGER::get_width() {
    // A width of 0 means not set yet; on first use it takes window 0's screen width and keeps it.
    if (width == 0) width = wm_get_screen_width(0);
    return width;
}

INT_S16 WM_MANAGER::get_height() {
    if (height == 0) height = wm_get_screen_height(0);
    return height;
}

void WM_MANAGER::draw() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    if (width == 0) width = wm_get_screen_width(0);
    if (height == 0) height = wm_get_screen_height(0);
    // Children are drawn clipped to the screen's own rectangle.
    CLIP_SCOPE clip(screen, RECT::from_size(x, y, width, height));
    WM_SCREEN_OBJECT::draw();
}

void WM_MANAGER::draw_content() {}

// ---- the system

WM_SYSTEM::WM_SYSTEM(INT_S16 count, INT_S32 keyboard_buffer_size) {
    // The keyboard buffer is set before any check is made.
    wm_set_key_buffer_size(keyboard_buffer_size);
    // A count of zero or less, or a second system, stops the program through fatal_error.
    if (count <= 0) fatal_error(FATAL_AREA_COUNT, nullptr);
    if (wm_system) fatal_error(FATAL_TWO_PAGE_MANAGERS, nullptr);
    screens = new (std::nothrow) WM_MANAGER*[static_cast<size_t>(count)];
    if (!screens) fatal_error(FATAL_AREA_MEMORY, nullptr);
    for (INT_S16 i = 0; i < count; ++i) {
        screens[i] = new (std::nothrow) WM_MANAGER(true);
        if (!screens[i]) fatal_error(FATAL_AREA_MEMORY, nullptr);
    }
    screen_count = count;
    wm_system = this;
    current_screen = screens[0];
    current_index = 0;
    fade_in_first_page = 0;
    // Transitions last 700 milliseconds unless changed.
    transition_duration = 700;
    exit_callback = wm_shutdown;
    forced_pointer_x = forced_pointer_y = -1;
    forced_button = 0;
    last_screen_width = last_screen_height = 0;
    // Each screen's layer is its index.
    for (INT_S16 i = 0; i < count; ++i) screens[i]->set_layer(i);
}

WM_SYSTEM::~WM_SYSTEM() {
    // Every screen is reset before any is deleted, so the refresh and leave callbacks run while
    // all screens still exist.
    for (INT_S16 i = 0; i < screen_count; ++i) screens[i]->reset();
    // Screens are deleted from the last to the first.
    for (INT_S16 i = static_cast<INT_S16>(screen_count - 1); i >= 0; --i) {
        WM_MANAGER* screen = screens[i];
        screen->reset();
        screen->clear(true, true);
        screen->pending.release();
        for (PAGE_ENTRY& entry : screen->history) entry.release();
        delete screen;
    }
    delete[] screens;
    screens = nullptr;
    screen_count = 0;
    transition_duration = 0;
    current_screen = nullptr;
    // Nothing keeps pointing at a system that is gone: a later shutdown hook
    // or a new system would otherwise reach freed memory.
    if (wm_system == this) wm_system = nullptr;
    if (exit_callback == wm_shutdown) exit_callback = nullptr;
}

void WM_SYSTEM::select_screen(INT_S32 screen) {
    // There is no range check here; callers pass 0 <= screen < screen_count.
    current_index = static_cast<INT_S16>(screen);
    current_screen = screens[screen];
    // A screen without a size takes the screen image's before it is worked
    // on, so that its invalidations cover it.
    current_screen->get_width();
    current_screen->get_height();
}

bool WM_SYSTEM::request_page(INT_S32 screen, void (*build)(WM_SYSTEM*), void (*leave)(void**), void* data,
                             int (*tick)(), INT_U8 keep, INT_U32 page_id, void (*refresh)()) {
    // A request with no build function, or for a screen out of range, is refused.
    if (!build || screen < 0 || screen >= screen_count) return false;
    select_screen(screen);
    WM_MANAGER* s = screens[screen];
    // A pending request that holds data is released first, so its leave runs before it is
    // replaced.
    if (s->pending.data) s->pending.release();
    s->pending.build = build;
    s->pending.leave = leave;
    s->pending.tick = tick;
    s->pending.compare = nullptr;
    s->pending.refresh = refresh;
    s->pending.data = data;
    s->pending.keep = keep;
    s->pending.page_id = page_id;
    // A new page replaces any history jump already asked for on this screen.
    s->requested = -1;
    return true;
}

void WM_SYSTEM::switch_screen_page(INT_S32 index) {
    if (index < 0 || index >= screen_count) return;
    select_screen(index);
    WM_MANAGER* s = screens[index];
    const INT_U8 was_visible = s->visible;

    // A reset request takes priority over everything else and ends the switch.
    if (s->reset_request) {
        s->reset();
        return;
    }

    // With no new page and no jump, work is done only for a rebuild request on a visible screen,
    // which rebuilds the current page in place without touching the history.
    if (!s->pending.build && s->requested == -1) {
        if (s->rebuild_request && s->visible) {
            s->rebuild_request = 0;
            run_refresh(s->current_entry());
            s->clear(false, true);
            s->invalidate();
            s->visible = s->needs_draw = was_visible;
            if (s->current_entry().build) s->current_entry().build(this);
            if (!focus_object) focus_next();
            redraw_screens();
        }
        return;
    }

    s->hide(false, true);
    run_refresh(s->current_entry());
    s->clear(false, true);

    if (s->requested != -1) {
        INT_S32 target = s->requested;
        // Example: with current 1, target 3 and count 4, entry 1 is released and entries 2 and 3
        // move to 1 and 2. count becomes 3 and the target becomes 2, so it still names the same
        // page.
        if (!s->current_entry().keep) {
            // The page being left is forgotten; later entries close the gap
            // so none is lost beyond the count.
            s->current_entry().release();
            for (INT_S32 i = s->current; i + 1 < PAGE_HISTORY_SIZE; ++i) {
                s->history[i] = s->history[i + 1];
            }
            s->history[PAGE_HISTORY_SIZE - 1].clear_moved();
            --s->count;
            if (target > s->current) --target;
        }
        s->current = target;
        s->pending.release();
        s->requested = -1;
    } else {
        PAGE_ENTRY& current = s->current_entry();
        // Asking again for the page already shown replaces it instead of keeping a copy in the
        // history.
        if (current.equals(s->pending)) current.keep = 0;
        INT_S32 place;
        if (!current.keep) {
            current.release();
            place = s->current;
        } else {
            // A kept page stays and the new one goes after it; a full history drops its oldest
            // entry to make room.
            place = s->current + 1;
            if (place == PAGE_HISTORY_SIZE) {
                s->history[0].release();
                for (INT_S32 i = 1; i < PAGE_HISTORY_SIZE; ++i) s->history[i - 1] = s->history[i];
                s->history[PAGE_HISTORY_SIZE - 1].clear_moved();
                place = PAGE_HISTORY_SIZE - 1;
            } else if (place < s->count) {
                // The screen went back before this request: the entry in the
                // way is released, so whatever it holds is freed.
                s->history[place].release();
            }
        }
        // Entries after the new place are released. Example: with current 2 kept and count 5,
        // place is 3; entry 3 was released above, entry 4 is released here, and count becomes 4.
        for (INT_S32 i = place + 1; i < s->count; ++i) s->history[i].release();
        s->count = place + 1;
        // The pending entry is moved, not released: its data now belongs to the history entry.
        s->history[place] = s->pending;
        s->pending.clear_moved();
        s->current = place;
    }

    if (s->current_entry().build) s->current_entry().build(this);
    s->invalidate();
    // The screen is shown again before the focus search, which passes over
    // hidden objects, so the new page's first object gets the focus now.
    s->visible = s->needs_draw = was_visible;
    if (!focus_object) focus_next();
    s->rebuild_request = 0;
    s->refresh_request = 0;
}

void WM_SYSTEM::switch_pages(INT_S32 first) {
    for (INT_S32 i = 0; i < screen_count; ++i) {
        // Visits every screen once, starting at first and wrapping in either direction; with 3
        // screens and first -1, the order is 2, 0, 1. One redraw follows the loop.
        INT_S32 index = ((first + i) % screen_count + screen_count) % screen_count;
        switch_screen_page(index);
    }
    redraw_screens();
}

void WM_SYSTEM::close_all_screens() {
    IMAGE* screen = wm_screen();
    if (screen) {
        screen->set_clip(0, 0, static_cast<INT_S16>(screen->width - 1), static_cast<INT_S16>(screen->height - 1));
        // Each open window of the 64 gets a copy of the whole screen image, resized to match when
        // the sizes differ.
        for (INT_S16 window = 0; window < 64; ++window) {
            if (!wm_graphics_open(window)) continue;
            // The last picture stays as the background.
            IMAGE& background = window_images[window];
            if (background.width != screen->width || background.height != screen->height)
                background.set_size(screen->width, screen->height);
            background.grab(0, 0, screen, BLIT_COPY);
        }
    }
    for (INT_S16 i = 0; i < screen_count; ++i) {
        select_screen(i);
        WM_MANAGER* s = screens[i];
        s->hide(false, true);
        run_refresh(s->current_entry());
        s->clear(false, true);
        // Only the current entry is released; the other history entries are left for reset or the
        // destructor.
        s->current_entry().release();
    }
    if (screen_count > 0) screens[0]->clear(true, false);
}

WM_SCREEN_OBJECT* WM_SYSTEM::object_at(INT_S16 px, INT_S16 py) {
    WM_SCREEN_OBJECT* screen_hit = nullptr;
    // Screens are searched from the last down. A hit on a child object is returned at once; a
    // screen itself counts only when no screen has a child there, and then the last screen hit is
    // returned.
    for (INT_S16 i = static_cast<INT_S16>(screen_count - 1); i >= 0; --i) {
        WM_SCREEN_OBJECT* hit = screens[i]->object_at(px, py);
        if (!hit) continue;
        if (hit != screens[i]) return hit;
        if (!screen_hit) screen_hit = hit;
    }
    return screen_hit;
}

bool WM_SYSTEM::find_page_data(void* data) {
    // Null data is never found. Each screen's pending entry and its history entries below count
    // are searched.
    if (!data) return false;
    for (INT_S16 i = 0; i < screen_count; ++i) {
        WM_MANAGER* s = screens[i];
        if (s->pending.data == data) return true;
        for (INT_S32 e = 0; e < s->count && e < PAGE_HISTORY_SIZE; ++e) {
            if (s->history[e].data == data) return true;
        }
    }
    return false;
}

// Negative edges mean unset. The left and top become 0, and the right and bottom become the last
// column and row of the screen of the window found from the area's position. With all -1 on an
// 800-wide screen, x2 is 799.
void popup_area_rect(INT_S16* x1, INT_S16* y1, INT_S16* x2, INT_S16* y2) {
    *x1 = popup_area[0] < 0 ? 0 : popup_area[0];
    *y1 = popup_area[1] < 0 ? 0 : popup_area[1];
    INT_S16 window = wm_window_of_position(popup_area[0], popup_area[1]);
    *x2 = popup_area[2] < 0 ? static_cast<INT_S16>(wm_get_screen_width(window) - 1) : popup_area[2];
    *y2 = popup_area[3] < 0 ? static_cast<INT_S16>(wm_get_screen_height(window) - 1) : popup_area[3];
}

void close_dialogs(bool skip_effect) {
    WM_LIST_WALK walk(popup_list, true);
    while (WM_SCREEN_OBJECT* popup = walk.next()) {
        // Only dialogs are closed; other popups stay.
        if (!(popup->kind_mask & WM_KIND_DIALOG)) continue;
        // A hook, when set, does all of the closing. Otherwise a dialog that leaves the list is
        // hidden if persistent and deleted if not.
        if (dialog_close_hook) {
            dialog_close_hook(popup, skip_effect);
        } else if (popup_list_remove(popup)) {
            if (popup->persistent)
                popup->hide(false, false);
            else
                delete popup;
        }
    }
}

void close_all_dialogs() { close_dialogs(false); }

void wm_shutdown() {
    if (click_sound) {
        // The sound is freed only through the callback when there is one; the pointer is cleared
        // either way.
        if (click_sound_free) click_sound_free(click_sound);
        click_sound = nullptr;
    }
    // close_all_screens keeps the last picture of each open window as its background.
    if (wm_system) wm_system->close_all_screens();
}

void wm_reset_globals() {
    // A system that a test left behind goes first, with its screens.
    delete wm_system;
    reset_screen_object_globals();
    reset_dirty_rects();
    reset_frame_update_globals();
    reset_transition_globals();
    for (INT_S16& v : popup_area) v = -1;
    dialog_close_hook = nullptr;
    focus_grid_cells = nullptr;
    page_name_lookup = nullptr;
    splash_reset();
}
