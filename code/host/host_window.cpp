// The window operations of the back end in use, the registered input
// handlers, and the session end that a SIGTERM stands for.
#include "host/host_window.h"
#include "host/host_backends.h"

#include <csignal>

namespace {

const HOST_WINDOW_HANDLERS* handlers = nullptr;

volatile sig_atomic_t session_end_pending = 0;
bool signal_installed = false;
struct sigaction previous_action;

void on_sigterm(int) { session_end_pending = 1; }

} // namespace

void host_set_window_handlers(const HOST_WINDOW_HANDLERS* table) { handlers = table; }
const HOST_WINDOW_HANDLERS* host_window_handlers() { return handlers; }

const HOST_WINDOW_OPS* host_window() {
    return host_is_headless() ? &headless_window_ops : &sdl_window_ops;
}

void host_session_signal(bool install) {
    if (install == signal_installed) return;
    if (install) {
        struct sigaction action = {};
        action.sa_handler = on_sigterm;
        // Reads and writes in progress carry on; the pump sees the mark.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGTERM, &action, &previous_action) == 0) signal_installed = true;
    } else {
        sigaction(SIGTERM, &previous_action, nullptr);
        signal_installed = false;
    }
}

bool host_session_end_pending() { return session_end_pending != 0; }

void host_deliver_session_end() {
    session_end_pending = 0;
    // A refused query leaves the program running, as a blocked logout does.
    if (handlers && handlers->query_end_session && !handlers->query_end_session()) return;
    if (handlers && handlers->end_session) handlers->end_session();
    else quit_requested = 1;
}
