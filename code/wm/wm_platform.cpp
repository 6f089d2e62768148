#include "wm/wm_platform.h"

#include "graphics/image.h"
#include "platform/os_services.h"

#include <cstring>
#include <ctime>
#include <random>

namespace {

// The state the window procedure would keep.
struct ADAPTER_STATE {
    IMAGE* screen = nullptr;
    INT_S32 last_key = -1;
    bool keys_down[256] = {};
    INT_U8* chars = nullptr;
    INT_S32 char_capacity = 0;
    INT_S32 char_count = 0;
    INT_S16 mouse_x = -1;
    INT_S16 mouse_y = -1;
    INT_U32 buttons = 0;
    INT_S32 wheel = 0;
    INT_S32 wheel_remainder = 0;
    INT_U8 cursor_shape = 255;
    INT_U32 last_unique = 0;
    std::minstd_rand random{1};
    WM_PRESENT_OBSERVER observer = nullptr;
};

ADAPTER_STATE& adapter() {
    static ADAPTER_STATE* s = [] {
        ADAPTER_STATE* state = new ADAPTER_STATE; // lives for the process
        // The shared keyboard exists from the start, with its buffer.
        state->chars = new INT_U8[10];
        state->char_capacity = 10;
        return state;
    }();
    return *s;
}

IMAGE* screen_lookup(INT_S16 screen) {
    IMAGE* image = adapter().screen;
    return screen == 0 && image && image->width > 0 ? image : nullptr;
}

} // namespace

IMAGE* wm_get_screen_image(INT_S16 screen) { return screen_lookup(screen); }

INT_S16 wm_get_screen_width(INT_S16 window) {
    IMAGE* image = screen_lookup(window);
    return image ? image->width : 0;
}

INT_S16 wm_get_screen_height(INT_S16 window) {
    IMAGE* image = screen_lookup(window);
    return image ? image->height : 0;
}

INT_S16 wm_window_of_position(INT_S16 x, INT_S16 y) {
    INT_U16 ux = static_cast<INT_U16>(x);
    INT_U16 uy = static_cast<INT_U16>(y);
    if ((ux | uy) & 0x8000) return 0;
    return static_cast<INT_S16>((((ux >> 12) & 7) << 3) | ((uy >> 12) & 7));
}

bool wm_graphics_open(INT_S16 window) { return screen_lookup(window) != nullptr; }

void wm_swap_screens(INT_S16 screen) {
    if (screen != 0 && screen != -1) return;
    IMAGE* image = screen_lookup(0);
    if (!image) return;
    if (image->dirty_x0 == -1 || image->dirty_y0 == -1 || image->dirty_x1 == -1 || image->dirty_y1 == -1) return;
    if (adapter().observer) adapter().observer(image);
    image->dirty_x0 = image->dirty_y0 = image->dirty_x1 = image->dirty_y1 = -1;
}

INT_S32 wm_peek_key() { return adapter().last_key; }

INT_S32 wm_get_key() {
    INT_S32 key = adapter().last_key;
    adapter().last_key = -1;
    return key;
}

INT_U8 wm_get_char() {
    ADAPTER_STATE& s = adapter();
    if (s.char_count == 0) return 0;
    INT_U8 c = s.chars[0];
    memmove(s.chars, s.chars + 1, static_cast<size_t>(s.char_count - 1));
    --s.char_count;
    return c;
}

bool wm_is_key_down(INT_S32 virtual_key) {
    if (virtual_key < 0 || virtual_key > 255) return false;
    const bool* down = adapter().keys_down;
    // The generic Shift and Control keys answer for either side.
    if (virtual_key == WM_VK_SHIFT) return down[WM_VK_LSHIFT] || down[WM_VK_RSHIFT] || down[WM_VK_SHIFT];
    if (virtual_key == WM_VK_CONTROL) return down[WM_VK_LCONTROL] || down[WM_VK_RCONTROL] || down[WM_VK_CONTROL];
    return down[virtual_key];
}

void wm_set_key_buffer_size(INT_S32 n) {
    ADAPTER_STATE& s = adapter();
    if (n < 0) return;
    delete[] s.chars;
    s.chars = n > 0 ? new INT_U8[static_cast<size_t>(n)] : nullptr;
    s.char_capacity = n;
    s.char_count = 0;
}

INT_S16 wm_mouse_x() { return adapter().mouse_x; }
INT_S16 wm_mouse_y() { return adapter().mouse_y; }
INT_U32 wm_mouse_buttons() { return adapter().buttons; }

void wm_set_mouse_position(INT_S16 x, INT_S16 y) {
    adapter().mouse_x = x;
    adapter().mouse_y = y;
}

void wm_mouse_button_event(INT_S16 button, bool down) {
    if (button < 1 || button > 32) return;
    INT_U32 bit = 1u << (button - 1);
    if (down)
        adapter().buttons |= bit;
    else
        adapter().buttons &= ~bit;
}

void wm_set_mouse_event_time_now() {}

INT_S32& wm_pending_wheel() { return adapter().wheel; }

INT_U8 wm_current_cursor_shape() { return adapter().cursor_shape; }

bool wm_set_cursor_shape(INT_U8 shape, bool only_load) {
    if (shape == 255) {
        adapter().cursor_shape = 255;
        return true;
    }
    if (shape > 6 || !screen_lookup(0)) return false;
    if (!only_load) adapter().cursor_shape = shape;
    return true;
}

INT_U32 wm_get_tick_count() { return get_tick_count(); }

INT_U32 wm_unique_time_value() {
    ADAPTER_STATE& s = adapter();
    INT_U32 now = static_cast<INT_U32>(time(nullptr));
    s.last_unique = now > s.last_unique ? now : s.last_unique + 1;
    if (s.last_unique == 0) s.last_unique = 1;
    return s.last_unique;
}

INT_S32 wm_random_range(INT_S32 low, INT_S32 high) {
    if (high <= low) return low;
    std::uniform_int_distribution<INT_S32> pick(low, high - 1);
    return pick(adapter().random);
}

void wm_set_present_observer(WM_PRESENT_OBSERVER observer) { adapter().observer = observer; }

void wm_input_key_down(INT_S32 virtual_key) {
    adapter().last_key = virtual_key;
    if (virtual_key >= 0 && virtual_key <= 255) adapter().keys_down[virtual_key] = true;
}

void wm_input_key_up(INT_S32 virtual_key) {
    if (virtual_key >= 0 && virtual_key <= 255) adapter().keys_down[virtual_key] = false;
}

void wm_input_char(INT_U8 character) {
    ADAPTER_STATE& s = adapter();
    if (character == 0 || s.char_count >= s.char_capacity) return;
    s.chars[s.char_count++] = character;
}

void wm_input_mouse_move(INT_S16 x, INT_S16 y) { wm_set_mouse_position(x, y); }

void wm_input_mouse_leave() {
    adapter().mouse_x = adapter().mouse_y = -1;
    adapter().buttons = 0;
}

void wm_input_wheel(INT_S32 delta) {
    ADAPTER_STATE& s = adapter();
    s.wheel_remainder += delta;
    if (s.wheel_remainder >= 120 || s.wheel_remainder <= -120) {
        s.wheel += s.wheel_remainder / 120;
        s.wheel_remainder %= 120;
    }
}

void wm_open_screen(INT_S16 width, INT_S16 height) {
    ADAPTER_STATE& s = adapter();
    if (width <= 0 || height <= 0) {
        delete s.screen;
        s.screen = nullptr;
        set_screen_image_lookup(nullptr);
        return;
    }
    if (!s.screen) s.screen = new IMAGE;
    s.screen->set_size(width, height);
    s.screen->set_clip(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1));
    COLOUR black = colour_black;
    s.screen->clear(&black, true);
    set_screen_image_lookup(screen_lookup);
}

void wm_platform_reset() {
    wm_open_screen(0, 0);
    ADAPTER_STATE& s = adapter();
    s.last_key = -1;
    memset(s.keys_down, 0, sizeof s.keys_down);
    s.char_count = 0;
    if (!s.chars) wm_set_key_buffer_size(10);
    s.mouse_x = s.mouse_y = -1;
    s.buttons = 0;
    s.wheel = s.wheel_remainder = 0;
    s.cursor_shape = 255;
    s.random.seed(1);
    s.observer = nullptr;
}
