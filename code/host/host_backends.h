// The back ends known to the bootstrap list, and helpers they share.
#ifndef VEXO_HOST_BACKENDS_H
#define VEXO_HOST_BACKENDS_H

#include "host/host.h"

extern const HOST_BACKEND sdl_host_backend;
extern const HOST_BACKEND headless_host_backend;

struct HOST_WINDOW_OPS;
extern const HOST_WINDOW_OPS sdl_window_ops;
extern const HOST_WINDOW_OPS headless_window_ops;
// Turns the SDL event into handler calls; false when it is no window event.
union SDL_Event;
bool sdl_window_event(const SDL_Event* event);
// Whether a window is open (its close request is the window's own).
bool sdl_window_exists();

// SIGTERM ends the session while a window is open: the handler only marks
// it, and the back ends' event pumps deliver it.
void host_session_signal(bool install);
bool host_session_end_pending();
void host_deliver_session_end();

// POSIX pieces shared by both back ends.
INT_S32 posix_console_write(const char* text);
INT_U64 posix_monotonic_ms();
void posix_sleep_ms(INT_S32 ms);

#endif
