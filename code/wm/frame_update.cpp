#include "wm/frame_update.h"

#include "wm/wm_platform.h"
#include "wm/wm_system.h"

INT_S16 page_tick_period = 0;
INT_U32 last_page_tick = 0;
INT_U8 cursor_shapes_enabled = 1;
INT_U8 wait_cursor_on_rebuild = 1;
INT_U8 resize_rebuild = 1;

namespace {

bool is_rebuild(int code) {
    return (code >= WM_RESULT_REBUILD_KEEP_POPUPS && code <= WM_RESULT_REBUILD_ALL_CLOSE_POPUPS) ||
           (code >= WM_RESULT_CLOSE_DIALOG_REBUILD && code <= WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS);
}

bool is_page_change(int code) { return code >= WM_RESULT_SWITCH && code <= WM_RESULT_SLIDE_LAST; }

bool shift_down() { return wm_is_key_down(VK_LSHIFT) || wm_is_key_down(VK_RSHIFT); }
bool control_down() { return wm_is_key_down(VK_LCONTROL) || wm_is_key_down(VK_RCONTROL); }

void show_wait_cursor() {
    if (cursor_shapes_enabled && wait_cursor_on_rebuild && wm_current_cursor_shape() != 6)
        wm_set_cursor_shape(6, false);
}

// Refresh, clear (with every popup when asked), build, and the focus to the
// first object when nothing has it.
void rebuild_screen_page(WM_SYSTEM& system, WM_MANAGER* screen, bool close_popups) {
    PAGE_ENTRY& entry = screen->current_entry();
    if (entry.refresh) entry.refresh();
    screen->clear(close_popups, true);
    if (entry.build) entry.build(&system);
    if (!focus_object) system.focus_next();
}

// The remembered screen size starts as the current one; the focus is not yet
// reached and the cursor goes back to the arrow.
void start_frame(WM_SYSTEM& system) {
    if (system.last_screen_width == 0 || system.last_screen_height == 0) {
        system.last_screen_width = wm_get_screen_width(0);
        system.last_screen_height = wm_get_screen_height(0);
    }
    focus_reached = 0;
    system.cursor_shape = cursor_shapes_enabled ? 0 : -1;
    wm_latch_mouse_buttons();
}

// The real pointer of a frame that runs with a forced one.
struct REAL_POINTER {
    bool forced = false;
    INT_S16 x = 0, y = 0;
};

// A forced pointer: the whole frame sees it; the real one comes back at the
// end (give_back_pointer).
REAL_POINTER force_pointer(const WM_SYSTEM& system) {
    REAL_POINTER real;
    real.forced = system.forced_pointer_x != -1 && system.forced_pointer_y != -1;
    if (!real.forced) return real;
    real.x = wm_mouse_x();
    real.y = wm_mouse_y();
    wm_set_mouse_position(system.forced_pointer_x, system.forced_pointer_y);
    wm_set_mouse_event_time_now();
    wm_force_left_button(system.forced_button != 0);
    return real;
}

void give_back_pointer(const REAL_POINTER& real) {
    if (!real.forced) return;
    wm_set_mouse_position(real.x, real.y);
    wm_set_mouse_event_time_now();
    wm_end_forced_left_button();
}

void take_tab_key(WM_SYSTEM& system) {
    if (wm_peek_key() != VK_TAB) return;
    wm_get_key();
    if (shift_down()) {
        if (control_down())
            system.focus_previous_screen();
        else
            system.focus_previous();
    } else if (control_down()) {
        system.focus_next_screen();
    } else {
        system.focus_next();
    }
}

bool page_tick_due() {
    if (page_tick_period == 0) return true;
    INT_U32 now = wm_get_tick_count();
    if (now < last_page_tick + static_cast<INT_U32>(page_tick_period)) return false;
    last_page_tick = now;
    return true;
}

// What the frame acts on: the result code, the screen that gave it, and
// whether the screen pass changed anything (then no tick and no input run).
struct FRAME_RESULT {
    int code = WM_RESULT_NONE;
    INT_S16 screen = 0;
    bool changed = false;
};

// First pages, refresh requests, update walks and redraws, from the highest
// screen down; then the popups' update walk.
void run_screen_pass(WM_SYSTEM& system, FRAME_RESULT& frame) {
    for (INT_S16 i = static_cast<INT_S16>(system.screen_count - 1); i >= 0; --i) {
        system.select_screen(i);
        WM_MANAGER* screen = system.screens[i];
        if (!screen->current_entry().build && screen->pending.build) {
            frame.code = system.fade_in_first_page ? WM_RESULT_FADE_IN : WM_RESULT_SWITCH;
            screen->show(false);
            frame.changed = true;
        }
        if (screen->refresh_request && screen->visible) {
            screen->refresh_request = 0;
            rebuild_screen_page(system, screen, false);
            frame.changed = true;
        }
        if (frame.code == WM_RESULT_NONE) {
            int answer = screen->update(false);
            system.redraw_screens();
            if (answer != WM_RESULT_NONE && answer != WM_RESULT_HANDLED) {
                frame.code = answer;
                frame.changed = true;
            }
        }
    }
    if (frame.code == WM_RESULT_NONE && system.screen_count > 0) frame.code = system.screens[0]->update(true);
}

// While popups show, only the topmost popup's screen gets its tick and the
// input; else each screen from the highest down until one answers.
void run_tick_and_input(WM_SYSTEM& system, bool tick_due, FRAME_RESULT& frame) {
    if (frame.changed) return;
    if (count_visible_popups() > 0) {
        INT_S16 popup_layer = first_popup_layer();
        INT_S16 index = popup_layer <= -2 ? static_cast<INT_S16>(-2 - popup_layer) : popup_layer;
        // A popup on no existing screen gets neither tick nor input.
        if (popup_layer == -1 || index >= system.screen_count) return;
        system.select_screen(index);
        frame.screen = index;
        PAGE_ENTRY& entry = system.screens[index]->current_entry();
        if (tick_due && entry.tick) {
            int answer = entry.tick();
            if (answer != WM_RESULT_NONE) frame.code = answer;
        }
        if (frame.code == WM_RESULT_NONE) frame.code = system.screens[index]->process_input();
        return;
    }
    for (INT_S16 i = static_cast<INT_S16>(system.screen_count - 1); i >= 0 && frame.code == WM_RESULT_NONE; --i) {
        system.select_screen(i);
        frame.screen = i;
        WM_MANAGER* screen = system.screens[i];
        if (tick_due && screen->visible && screen->current_entry().tick) frame.code = screen->current_entry().tick();
        if (frame.code == WM_RESULT_NONE) frame.code = screen->process_input();
    }
}

// The result screen's page again; code 5 keeps the popups.
void rebuild_result_screen(WM_SYSTEM& system, int code, INT_S16 result_screen) {
    WM_MANAGER* screen = system.screens[result_screen];
    PAGE_ENTRY& entry = screen->current_entry();
    if (entry.refresh) entry.refresh();
    screen->clear(code != WM_RESULT_REBUILD_KEEP_POPUPS, true);
    if (code == WM_RESULT_REBUILD_CLOSE_DIALOGS) close_all_dialogs();
    if (entry.build) entry.build(&system);
    if (!focus_object) system.focus_next();
}

// Every visible screen's page again, from the result screen on.
void rebuild_all_screens(WM_SYSTEM& system, int code, INT_S16 result_screen) {
    // The first screen rebuilt takes the popups with it, also when the
    // result screen is hidden and another one comes first.
    bool close_popups = code != WM_RESULT_REBUILD_ALL;
    for (INT_S16 n = 0; n < system.screen_count; ++n) {
        INT_S16 i = static_cast<INT_S16>((result_screen + n) % system.screen_count);
        WM_MANAGER* screen = system.screens[i];
        if (!screen->visible) continue;
        system.select_screen(i);
        rebuild_screen_page(system, screen, close_popups);
        close_popups = false;
    }
    if (code == WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS) close_all_dialogs();
}

void act_on_result(WM_SYSTEM& system, const FRAME_RESULT& frame) {
    const int code = frame.code;
    const INT_S16 result_screen = frame.screen;
    if (system.screen_count > 0) system.select_screen(result_screen);
    if (is_rebuild(code) || is_page_change(code)) show_wait_cursor();
    if (is_page_change(code)) focus_reached = 1;
    switch (code) {
    case WM_RESULT_CLOSE_DIALOGS:
        close_all_dialogs();
        break;
    case WM_RESULT_REBUILD_KEEP_POPUPS:
    case WM_RESULT_REBUILD:
    case WM_RESULT_CLOSE_DIALOG_REBUILD:
    case WM_RESULT_REBUILD_CLOSE_DIALOGS:
        rebuild_result_screen(system, code, result_screen);
        break;
    case WM_RESULT_REBUILD_ALL:
    case WM_RESULT_REBUILD_ALL_CLOSE_POPUPS:
    case WM_RESULT_CLOSE_DIALOG_REBUILD_ALL:
    case WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS:
        rebuild_all_screens(system, code, result_screen);
        break;
    case WM_RESULT_CLOSE_POPUPS:
        system.screens[result_screen]->clear(true, false);
        break;
    case WM_RESULT_SWITCH:
        system.switch_pages(result_screen);
        break;
    case WM_RESULT_CROSS_FADE:
        system.cross_fade(result_screen);
        break;
    case WM_RESULT_FADE_IN:
        system.fade_in(result_screen);
        break;
    case WM_RESULT_GREY_IN:
        system.grey_in(result_screen);
        break;
    case WM_RESULT_FADE_THROUGH:
        system.fade_through(result_screen);
        break;
    case WM_RESULT_GREY_THROUGH:
        system.grey_through(result_screen);
        break;
    case WM_RESULT_FADE_TO_COLOUR:
        system.fade_to_colour();
        system.switch_pages(result_screen);
        break;
    case WM_RESULT_FADE_TO_GREY:
        system.fade_to_grey();
        system.switch_pages(result_screen);
        break;
    default:
        if (code >= WM_RESULT_SLIDE && code <= WM_RESULT_SLIDE_LAST)
            system.slide(result_screen, (code - WM_RESULT_SLIDE) % 5, (code - WM_RESULT_SLIDE) / 5);
        break;
    }
}

// Window resize: every page is built again for the new size.
void rebuild_after_resize(WM_SYSTEM& system) {
    INT_S16 width_now = wm_get_screen_width(0);
    INT_S16 height_now = wm_get_screen_height(0);
    if (!resize_rebuild || (width_now == system.last_screen_width && height_now == system.last_screen_height))
        return;
    // Screens that took the whole old screen (their size was 0 when built)
    // take the new one, or the rebuilt pages would stay clipped to the old.
    for (INT_S16 i = 0; i < system.screen_count; ++i) {
        WM_MANAGER* screen = system.screens[i];
        if (screen->x == 0 && screen->y == 0 && screen->width == system.last_screen_width &&
            screen->height == system.last_screen_height) {
            screen->width = width_now;
            screen->height = height_now;
        }
    }
    system.last_screen_width = width_now;
    system.last_screen_height = height_now;
    if (system.screen_count == 0) return;
    system.screens[0]->invalidate_screen();
    for (INT_S16 i = static_cast<INT_S16>(system.screen_count - 1); i >= 0; --i) {
        system.select_screen(i);
        system.screens[i]->refresh_request = 0;
        rebuild_screen_page(system, system.screens[i], false);
    }
}

// The focus object took no part in this frame's input: move on, or drop
// the focus when nothing can take it.
void check_focus(WM_SYSTEM& system, int code) {
    if (code == WM_RESULT_HANDLED || focus_reached || system.focus_next() || !focus_object) return;
    WM_SCREEN_OBJECT* lost = focus_object;
    if (lost->visible) lost->show(false);
    focus_object = nullptr;
    if (lost->focus_callback) lost->focus_callback(lost, lost->focus_user);
}

void update_cursor_shape(const WM_SYSTEM& system) {
    if (cursor_shapes_enabled && system.cursor_shape >= 0 && system.cursor_shape <= 6 &&
        static_cast<INT_U8>(system.cursor_shape) != wm_current_cursor_shape())
        wm_set_cursor_shape(static_cast<INT_U8>(system.cursor_shape), false);
}

} // namespace

int WM_SYSTEM::update_frame(bool present) {
    start_frame(*this);
    const REAL_POINTER real_pointer = force_pointer(*this);
    take_tab_key(*this);
    const bool tick_due = page_tick_due();

    FRAME_RESULT frame;
    run_screen_pass(*this, frame);
    run_tick_and_input(*this, tick_due, frame);
    act_on_result(*this, frame);

    rebuild_after_resize(*this);
    check_focus(*this, frame.code);
    redraw_screens();
    if (present) wm_swap_screens(-1);
    give_back_pointer(real_pointer);
    update_cursor_shape(*this);

    if (is_rebuild(frame.code) || frame.code == WM_RESULT_CLOSE_POPUPS) return WM_RESULT_NONE;
    return frame.code;
}

void reset_frame_update_globals() {
    page_tick_period = 0;
    last_page_tick = 0;
    cursor_shapes_enabled = 1;
    wait_cursor_on_rebuild = 1;
    resize_rebuild = 1;
}
