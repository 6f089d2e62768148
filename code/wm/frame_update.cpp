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

} // namespace

// Refresh, clear (with every popup when asked), build, and the focus to the
// first object when nothing has it.
void rebuild_screen_page(WM_SYSTEM* system, WM_MANAGER* screen, bool close_popups) {
    PAGE_ENTRY& entry = screen->current_entry();
    if (entry.refresh) entry.refresh();
    screen->clear(close_popups, true);
    if (entry.build) entry.build(system);
    if (!focus_object) system->focus_next();
}

int WM_SYSTEM::update_frame(bool present) {
    if (last_screen_width == 0 || last_screen_height == 0) {
        last_screen_width = wm_get_screen_width(0);
        last_screen_height = wm_get_screen_height(0);
    }
    focus_reached = 0;
    cursor_shape = cursor_shapes_enabled ? 0 : -1;

    wm_latch_mouse_buttons();

    // A forced pointer: the whole frame sees it; the real one comes back at
    // the end.
    const bool forced = forced_pointer_x != -1 && forced_pointer_y != -1;
    INT_S16 real_x = 0, real_y = 0;
    if (forced) {
        real_x = wm_mouse_x();
        real_y = wm_mouse_y();
        wm_set_mouse_position(forced_pointer_x, forced_pointer_y);
        wm_set_mouse_event_time_now();
        wm_force_left_button(forced_button != 0);
    }

    if (wm_peek_key() == VK_TAB) {
        wm_get_key();
        if (shift_down()) {
            if (control_down())
                focus_previous_screen();
            else
                focus_previous();
        } else if (control_down()) {
            focus_next_screen();
        } else {
            focus_next();
        }
    }

    bool tick_due = page_tick_period == 0;
    if (!tick_due) {
        INT_U32 now = wm_get_tick_count();
        if (now >= last_page_tick + static_cast<INT_U32>(page_tick_period)) {
            tick_due = true;
            last_page_tick = now;
        }
    }

    // Screen pass: first pages, refresh requests, update walks and redraws.
    int result = WM_RESULT_NONE;
    bool changed = false;
    for (INT_S16 i = static_cast<INT_S16>(screen_count - 1); i >= 0; --i) {
        select_screen(i);
        WM_MANAGER* screen = screens[i];
        if (!screen->current_entry().build && screen->pending.build) {
            result = fade_in_first_page ? WM_RESULT_FADE_IN : WM_RESULT_SWITCH;
            screen->show(false);
            changed = true;
        }
        if (screen->refresh_request && screen->visible) {
            screen->refresh_request = 0;
            rebuild_screen_page(this, screen, false);
            changed = true;
        }
        if (result == WM_RESULT_NONE) {
            int answer = screen->update(false);
            redraw_screens();
            if (answer != WM_RESULT_NONE && answer != WM_RESULT_HANDLED) {
                result = answer;
                changed = true;
            }
        }
    }
    if (result == WM_RESULT_NONE && screen_count > 0) result = screens[0]->update(true);

    // Tick and input.
    INT_S16 result_screen = 0;
    if (!changed) {
        if (count_visible_popups() > 0) {
            INT_S16 popup_layer = first_popup_layer();
            INT_S16 index = popup_layer <= -2 ? static_cast<INT_S16>(-2 - popup_layer) : popup_layer;
            // A popup on no existing screen gets neither tick nor input.
            if (popup_layer != -1 && index < screen_count) {
                select_screen(index);
                result_screen = index;
                PAGE_ENTRY& entry = screens[index]->current_entry();
                if (tick_due && entry.tick) {
                    int answer = entry.tick();
                    if (answer != WM_RESULT_NONE) result = answer;
                }
                if (result == WM_RESULT_NONE) result = screens[index]->process_input();
            }
        } else {
            for (INT_S16 i = static_cast<INT_S16>(screen_count - 1); i >= 0 && result == WM_RESULT_NONE; --i) {
                select_screen(i);
                result_screen = i;
                WM_MANAGER* screen = screens[i];
                if (tick_due && screen->visible && screen->current_entry().tick)
                    result = screen->current_entry().tick();
                if (result == WM_RESULT_NONE) result = screen->process_input();
            }
        }
    }

    if (screen_count > 0) select_screen(result_screen);
    if (is_rebuild(result) || is_page_change(result)) show_wait_cursor();
    if (is_page_change(result)) focus_reached = 1;
    switch (result) {
    case WM_RESULT_CLOSE_DIALOGS:
        close_all_dialogs();
        break;
    case WM_RESULT_REBUILD_KEEP_POPUPS:
    case WM_RESULT_REBUILD:
    case WM_RESULT_CLOSE_DIALOG_REBUILD:
    case WM_RESULT_REBUILD_CLOSE_DIALOGS: {
        WM_MANAGER* screen = screens[result_screen];
        PAGE_ENTRY& entry = screen->current_entry();
        if (entry.refresh) entry.refresh();
        screen->clear(result != WM_RESULT_REBUILD_KEEP_POPUPS, true);
        if (result == WM_RESULT_REBUILD_CLOSE_DIALOGS) close_all_dialogs();
        if (entry.build) entry.build(this);
        if (!focus_object) focus_next();
        break;
    }
    case WM_RESULT_REBUILD_ALL:
    case WM_RESULT_REBUILD_ALL_CLOSE_POPUPS:
    case WM_RESULT_CLOSE_DIALOG_REBUILD_ALL:
    case WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS: {
        // The first screen rebuilt takes the popups with it, also when the
        // result screen is hidden and another one comes first.
        bool close_popups = result != WM_RESULT_REBUILD_ALL;
        for (INT_S16 n = 0; n < screen_count; ++n) {
            INT_S16 i = static_cast<INT_S16>((result_screen + n) % screen_count);
            WM_MANAGER* screen = screens[i];
            if (!screen->visible) continue;
            select_screen(i);
            rebuild_screen_page(this, screen, close_popups);
            close_popups = false;
        }
        if (result == WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS) close_all_dialogs();
        break;
    }
    case WM_RESULT_CLOSE_POPUPS:
        screens[result_screen]->clear(true, false);
        break;
    case WM_RESULT_SWITCH:
        switch_pages(result_screen);
        break;
    case WM_RESULT_CROSS_FADE:
        cross_fade(result_screen);
        break;
    case WM_RESULT_FADE_IN:
        fade_in(result_screen);
        break;
    case WM_RESULT_GREY_IN:
        grey_in(result_screen);
        break;
    case WM_RESULT_FADE_THROUGH:
        fade_through(result_screen);
        break;
    case WM_RESULT_GREY_THROUGH:
        grey_through(result_screen);
        break;
    case WM_RESULT_FADE_TO_COLOUR:
        fade_to_colour();
        switch_pages(result_screen);
        break;
    case WM_RESULT_FADE_TO_GREY:
        fade_to_grey();
        switch_pages(result_screen);
        break;
    default:
        if (result >= WM_RESULT_SLIDE && result <= WM_RESULT_SLIDE_LAST)
            slide(result_screen, (result - WM_RESULT_SLIDE) % 5, (result - WM_RESULT_SLIDE) / 5);
        break;
    }

    // Window resize: every page is built again for the new size.
    INT_S16 width_now = wm_get_screen_width(0);
    INT_S16 height_now = wm_get_screen_height(0);
    if (resize_rebuild && (width_now != last_screen_width || height_now != last_screen_height)) {
        // Screens that took the whole old screen (their size was 0 when built)
        // take the new one, or the rebuilt pages would stay clipped to the old.
        for (INT_S16 i = 0; i < screen_count; ++i) {
            WM_MANAGER* screen = screens[i];
            if (screen->x == 0 && screen->y == 0 && screen->width == last_screen_width &&
                screen->height == last_screen_height) {
                screen->width = width_now;
                screen->height = height_now;
            }
        }
        last_screen_width = width_now;
        last_screen_height = height_now;
        if (screen_count > 0) {
            screens[0]->invalidate_screen();
            for (INT_S16 i = static_cast<INT_S16>(screen_count - 1); i >= 0; --i) {
                select_screen(i);
                screens[i]->refresh_request = 0;
                rebuild_screen_page(this, screens[i], false);
            }
        }
    }

    // The focus object took no part in this frame's input: move on, or drop
    // the focus when nothing can take it.
    if (result != WM_RESULT_HANDLED && !focus_reached && !focus_next() && focus_object) {
        WM_SCREEN_OBJECT* lost = focus_object;
        if (lost->visible) lost->show(false);
        focus_object = nullptr;
        if (lost->focus_callback) lost->focus_callback(lost, lost->focus_user);
    }

    redraw_screens();
    if (present) wm_swap_screens(-1);

    if (forced) {
        wm_set_mouse_position(real_x, real_y);
        wm_set_mouse_event_time_now();
        wm_end_forced_left_button();
    }

    if (cursor_shapes_enabled && cursor_shape >= 0 && cursor_shape <= 6 &&
        static_cast<INT_U8>(cursor_shape) != wm_current_cursor_shape())
        wm_set_cursor_shape(static_cast<INT_U8>(cursor_shape), false);

    if (is_rebuild(result) || result == WM_RESULT_CLOSE_POPUPS) return WM_RESULT_NONE;
    return result;
}

void reset_frame_update_globals() {
    page_tick_period = 0;
    last_page_tick = 0;
    cursor_shapes_enabled = 1;
    wait_cursor_on_rebuild = 1;
    resize_rebuild = 1;
}
