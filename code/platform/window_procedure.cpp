// The main window's procedure.
#include "platform/window_procedure.h"

#include "host/host.h"
#include "host/host_window.h"
#include "platform/input.h"
#include "platform/os_services.h"

#include <ctime>

// Both hooks stay null until the main window's module sets them, and each handler checks before
// calling.
WINDOW_PROCEDURE_HOOKS window_procedure_hooks = {nullptr, nullptr};

namespace {

// With no handler, a close request answers no.
CLOSE_REQUEST_HANDLER close_request_handler = nullptr;

// The initialisation is positional, so the order must follow the fields of HOST_WINDOW_HANDLERS.
const HOST_WINDOW_HANDLERS handlers = {
    window_paint,     window_close_request, window_query_end_session, window_end_session,
    window_activate_app, window_key_down,   window_char,              window_mouse_move,
    window_mouse_button, window_mouse_wheel, window_mouse_leave,
};

} // namespace

void window_procedure_install() { host_set_window_handlers(&handlers); }

void set_close_request_handler(CLOSE_REQUEST_HANDLER handler) { close_request_handler = handler; }
bool default_close_request_handler(INT_S32) { return true; }

void window_paint(INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom) {
    if (window_procedure_hooks.paint) window_procedure_hooks.paint(left, top, right, bottom);
}

void window_close_request() {
    // The window itself stays; the frame loop ends when the answer is yes.
    quit_requested = close_request_handler ? close_request_handler(0) : 0;
}

bool window_query_end_session() { return !shutdown_block_active; }

void window_end_session() {
    quit_requested = 1;
    if (close_request_handler) close_request_handler(-1);
}

void window_activate_app(bool active) {
    if (window_procedure_hooks.activate) window_procedure_hooks.activate(active);
}

void window_key_down(INT_S32 virtual_key) { KEYBOARD::key_pressed(virtual_key); }

void window_char(INT_U32 code, bool control, bool alt) {
    if (control && !alt) code += 96;
    if (code == 13) code = 10;
    KEYBOARD::char_typed(code);
}

void window_mouse_move(INT_S32 x, INT_S32 y) {
    // Whole seconds since the epoch, as time() gives them.
    last_mouse_event_time = static_cast<INT_S64>(time(nullptr));
    // The low and high words of the message.
    MOUSE::moved(static_cast<INT_S16>(x), static_cast<INT_S16>(y));
}

void window_mouse_button(INT_S32 button, bool down) { MOUSE::button_event(static_cast<INT_S16>(button), down ? 1 : 0); }

void window_mouse_wheel(INT_S32 delta) {
    // Deltas add up until they make a whole notch of 120 either way. 60 then 60 adds 1 to
    // mouse_wheel_count. -200 adds -1 and leaves -80, because division and % keep the sign.
    mouse_wheel_remainder += delta;
    if (mouse_wheel_remainder >= 120 || mouse_wheel_remainder <= -120) {
        last_mouse_event_time = static_cast<INT_S64>(time(nullptr));
        mouse_wheel_count += mouse_wheel_remainder / 120;
        mouse_wheel_remainder %= 120;
    }
}

void window_mouse_leave() { MOUSE::left_window(); }
