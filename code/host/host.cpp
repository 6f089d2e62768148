// Back-end selection and the services every back end shares.
#include "host/host.h"
#include "host/host_backends.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const HOST_BACKEND* chosen = nullptr;
HOST_EXIT_HOOK before_fatal_exit = nullptr;

bool headless_forced() {
    const char* v = getenv("VEXO_HEADLESS");
    return v && strcmp(v, "0") != 0 && v[0] != 0;
}

} // namespace

INT_U8 quit_requested = 0;
INT_U8 activity_flag = 0;

const HOST_BACKEND* host_backend() {
    if (!chosen) {
        // Bootstrap order: the first back end that is available wins; the
        // headless one always is.
        const HOST_BACKEND* order[] = {&sdl_host_backend, &headless_host_backend};
        for (const HOST_BACKEND* b : order) {
            if (b == &sdl_host_backend && headless_forced()) continue;
            if (b->available()) { chosen = b; break; }
        }
    }
    return chosen;
}

bool host_is_headless() { return host_backend() == &headless_host_backend; }

bool host_headless_requested() { return headless_forced(); }

bool host_display_missing() { return !headless_forced() && host_is_headless(); }

namespace {

// Console text, the clock and sleeping are the same in both back ends until
// a test drives the headless clock: before a back end is chosen they choose
// none, so that a job that only prints never loads the window library.
const HOST_BACKEND* quiet_backend() {
    if (chosen || headless_forced()) return host_backend();
    return &headless_host_backend;
}

} // namespace

INT_S32 host_console_write(const char* text) { return quiet_backend()->console_write(text); }
INT_U64 host_ticks_ms() { return quiet_backend()->ticks_ms(); }
void host_sleep_ms(INT_S32 ms) { quiet_backend()->sleep_ms(ms); }

void host_set_before_fatal_exit(HOST_EXIT_HOOK hook) { before_fatal_exit = hook; }
HOST_EXIT_HOOK host_before_fatal_exit() { return before_fatal_exit; }

namespace {

void run_before_fatal_exit() {
    fflush(nullptr);
    if (before_fatal_exit) {
        HOST_EXIT_HOOK hook = before_fatal_exit;
        before_fatal_exit = nullptr;
        hook();
    }
}

} // namespace

void fatal_exit(const char* text) {
    run_before_fatal_exit();
    if (text) {
        host_backend()->message_box("Fatal Application Exit", text, HOST_BOX_OK);
    }
    fflush(nullptr);
    // At once: no shutdown step and no global destructor runs.
    _exit(text ? 1 : 0);
}

void fatal_exit_with_status(INT_S32 status) {
    run_before_fatal_exit();
    fflush(nullptr);
    _exit(status);
}
