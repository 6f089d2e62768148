/*
 * Thin wrappers that give the window manager the screen, input, pointer shape, clock and random
 * services of the lower layers. It also keeps two pieces of state of its own: the present
 * observer, and the saved mouse state that wm_force_left_button and wm_end_forced_left_button
 * bracket between them.
 */
#include "wm/wm_platform.h"

#include "foundation/random.h"
#include "foundation/utilities.h"
#include "graphics/image.h"
#include "platform/input.h"
#include "platform/os_services.h"
#include "window/main_window.h"

#include <ctime>

namespace {

WM_PRESENT_OBSERVER present_observer = nullptr;

} // namespace

IMAGE* wm_get_screen_image(INT_S16 screen) { return get_screen_image(screen); }
INT_S16 wm_get_screen_width(INT_S16 window) { return get_screen_width(window); }
INT_S16 wm_get_screen_height(INT_S16 window) { return get_screen_height(window); }

INT_S16 wm_window_of_position(INT_S16 x, INT_S16 y) {
    // The casts to unsigned keep the bits of negative coordinates for the window lookup.
    return window_of_position(static_cast<INT_U16>(x), static_cast<INT_U16>(y));
}

bool wm_graphics_open(INT_S16 window) { return graphics_open(window); }

void wm_swap_screens(INT_S16 screen) {
    // This is always the image of screen 0, whichever screen is presented.
    IMAGE* image = get_screen_image(0);
    // The observer sees the rectangle before the present marks it clean.
    if (present_observer && image && image->dirty_x0 != -1) present_observer(image);
    swap_screens(screen);
}

INT_S32 wm_peek_key() { return last_key; }

INT_S32 wm_get_key() {
    KEYBOARD keyboard;
    return keyboard.get_key();
}

bool wm_is_key_down(INT_S32 virtual_key) {
    KEYBOARD keyboard;
    return keyboard.is_key_down(virtual_key);
}

void wm_set_key_buffer_size(INT_S32 n) {
    KEYBOARD keyboard;
    keyboard.set_buffer_size(n);
}

INT_S16 wm_mouse_x() { return mouse_x; }
INT_S16 wm_mouse_y() { return mouse_y; }
INT_U32 wm_mouse_buttons() { return mouse_frame_buttons(); }
void wm_latch_mouse_buttons() { mouse_latch_frame(); }

void wm_set_mouse_position(INT_S16 x, INT_S16 y) {
    mouse_x = x;
    mouse_y = y;
}

namespace {
MOUSE_FRAME_VIEW view_before_force = {};
bool left_before_force = false;
bool left_forced = false;
} // namespace

void wm_force_left_button(bool down) {
    // Only the first force in a run records the real state, so forcing several times still
    // restores the state from before the first force.
    if (!left_forced) {
        view_before_force = mouse_frame_view;
        left_before_force = (mouse_buttons_down & 1u) != 0;
        left_forced = true;
    }
    MOUSE::button_event(1, down ? 1 : 0);
    mouse_frame_force(1u, down ? 1u : 0u);
}

void wm_end_forced_left_button() {
    if (!left_forced) return;
    left_forced = false;
    // Replays the real left button state as a button event.
    MOUSE::button_event(1, left_before_force ? 1 : 0);
    // The forced press and its undoing are no changes the widgets should see.
    mouse_frame_view = view_before_force;
}

// Calendar seconds as time() returns them.
void wm_set_mouse_event_time_now() { last_mouse_event_time = static_cast<INT_S64>(time(nullptr)); }

INT_U8 wm_current_cursor_shape() { return current_cursor_shape; }
bool wm_set_cursor_shape(INT_U8 shape, bool only_load) {
    // The platform leaves the record of the shape to its callers.
    if (!set_cursor_shape(shape, only_load ? 1 : 0)) return false;
    // With only_load set, the shape is loaded but not recorded as the current one.
    if (!only_load) current_cursor_shape = shape;
    return true;
}

INT_U32 wm_get_tick_count() { return get_tick_count(); }

INT_U32 wm_unique_time_value() { return unique_time_value(); }
INT_S32 wm_random_range(INT_S32 low, INT_S32 high) { return global_random_range(low, high); }
void wm_seed_random(INT_U32 seed) { global_random_seed(seed); }

void wm_set_present_observer(WM_PRESENT_OBSERVER observer) { present_observer = observer; }
