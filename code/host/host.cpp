// Back-end selection and the services every back end shares.
#include "host/host.h"
#include "host/host_backends.h"

#include <csignal>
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

// SIGTERM only while no window is open: the window takes it as the
// session's end, which it asks about first (host_session_signal). SIGPIPE
// comes from a write to an output whose reader went away (| head, a pager
// quit early); the write fails and the run ends as for a closed terminal.
const int INTERRUPTS[] = {SIGINT, SIGHUP, SIGPIPE, SIGTERM};
const size_t INTERRUPT_COUNT = sizeof INTERRUPTS / sizeof INTERRUPTS[0];
volatile sig_atomic_t interrupt_signal = 0;
bool interrupt_caught[INTERRUPT_COUNT] = {};
struct sigaction interrupt_before[INTERRUPT_COUNT];

void set_default_action(int sig) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// The first signal decides how the run ends. One that comes later, another
// Ctrl-C included, finds the run already ending and does not cut its
// cleanup short; the run still ends by the first.
void on_interrupt(int sig) {
    if (!interrupt_signal) interrupt_signal = sig;
}

} // namespace

void host_catch_interrupts(bool install) {
    for (size_t i = 0; i < INTERRUPT_COUNT; ++i) {
        if (install == interrupt_caught[i]) continue;
        if (!install) {
            sigaction(INTERRUPTS[i], &interrupt_before[i], nullptr);
            interrupt_caught[i] = false;
            continue;
        }
        struct sigaction current;
        if (sigaction(INTERRUPTS[i], nullptr, &current) != 0) continue;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = on_interrupt;
        // Reads and writes in progress carry on; the run looks at the note.
        action.sa_flags = SA_RESTART;
        // One handler at a time: of two signals that come together, the one
        // delivered first is the one noted.
        sigemptyset(&action.sa_mask);
        for (int sig : INTERRUPTS) sigaddset(&action.sa_mask, sig);
        if (sigaction(INTERRUPTS[i], &action, &interrupt_before[i]) == 0) interrupt_caught[i] = true;
    }
}

int host_interrupt_signal() { return interrupt_signal; }

void host_end_if_interrupted() {
    const int sig = interrupt_signal;
    if (!sig) return;
    run_before_fatal_exit();
    fflush(nullptr);
    set_default_action(sig);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void fatal_exit(const char* text) {
    run_before_fatal_exit();
    host_end_if_interrupted();
    if (text) {
        host_backend()->message_box("Fatal Application Exit", text, HOST_BOX_OK);
    }
    fflush(nullptr);
    // At once: no shutdown step and no global destructor runs.
    _exit(text ? 1 : 0);
}

void fatal_exit_with_status(INT_S32 status) {
    run_before_fatal_exit();
    host_end_if_interrupted();
    fflush(nullptr);
    _exit(status);
}
