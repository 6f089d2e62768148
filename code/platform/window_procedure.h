// The main window's procedure: what each kind of input does to the shared
// input state (platform/input.h), the close request and the session end.
// Both host back ends call these through the handler table that
// window_procedure_install registers; tests may call them directly.
#ifndef VEXO_WINDOW_PROCEDURE_H
#define VEXO_WINDOW_PROCEDURE_H

#include "common/vexo_types.h"

// Registers the handlers with the host (done before start-up).
void window_procedure_install();

// Repaints the rectangle (right and bottom exclusive) from the screen image.
void window_paint(INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom);
// quit_requested becomes the close-request handler's answer to 0.
void window_close_request();
// False while a shutdown-block reason is set.
bool window_query_end_session();
// quit_requested = 1, then the close-request handler is told with -1.
void window_end_session();
void window_activate_app(bool active);
void window_key_down(INT_S32 virtual_key);
// Control without Alt adds 96 (Control+A, code 1, gives 'a'); then 13
// becomes 10.
void window_char(INT_U32 code, bool control, bool alt);
void window_mouse_move(INT_S32 x, INT_S32 y);
void window_mouse_button(INT_S32 button, bool down);
// Whole notches of 120 reach mouse_wheel_count; the rest waits.
void window_mouse_wheel(INT_S32 delta);
// The pointer left: position -1, -1 and no button held.
void window_mouse_leave();

// The close-request handler: asked with 0 on a close request, told with -1
// when the session ends. None at start, so a close request does nothing
// until one is registered.
typedef bool (*CLOSE_REQUEST_HANDLER)(INT_S32 reason);
void set_close_request_handler(CLOSE_REQUEST_HANDLER handler);
// Always true: plain closing.
bool default_close_request_handler(INT_S32 reason);

// What the main window's module plugs in: the repaint and the full-screen
// handling of activation. Null until a window was opened.
struct WINDOW_PROCEDURE_HOOKS {
    void (*paint)(INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom);
    void (*activate)(bool active);
};
extern WINDOW_PROCEDURE_HOOKS window_procedure_hooks;

#endif
