// The host layer: what stands in for the operating-system services that the
// framework was written against. One table of operations per back end; the
// first available back end is chosen once, on first use.
#ifndef VEXO_HOST_H
#define VEXO_HOST_H

#include "common/vexo_types.h"

// Buttons of a message box and the answers it gives.
enum HOST_BOX_BUTTONS { HOST_BOX_OK = 0, HOST_BOX_YES_NO = 1 };
enum HOST_BOX_ANSWER { HOST_ANSWER_OK = 1, HOST_ANSWER_YES = 6, HOST_ANSWER_NO = 7 };

struct HOST_BACKEND {
    const char* name;
    bool (*available)();
    // Text to the console (standard output); returns the bytes written.
    INT_S32 (*console_write)(const char* text);
    // A modal box with an exclamation icon; returns a HOST_BOX_ANSWER.
    INT_S32 (*message_box)(const char* caption, const char* text, INT_S32 buttons);
    // Clipboard text; get returns a malloc'd copy or null.
    bool (*clipboard_set)(const char* text);
    char* (*clipboard_get)();
    // Milliseconds since an arbitrary start.
    INT_U64 (*ticks_ms)();
    void (*sleep_ms)(INT_S32 ms);
    // Takes every pending input event off the queue and hands it on; a
    // request to quit sets quit_requested.
    void (*pump_events)();
    // Waits at most ms milliseconds for input; HOST_WAIT_INPUT when input
    // arrived (it stays queued), HOST_WAIT_TIMEOUT when the time ran out.
    INT_S32 (*wait_events)(INT_S32 ms);
};

enum HOST_WAIT_RESULT { HOST_WAIT_INPUT = 0, HOST_WAIT_TIMEOUT = 258 };

// Set when the user or the session asks the program to end; the frame loop
// stops at its next test.
extern INT_U8 quit_requested;
// Set when a frame was presented or data moved; the next idle wait is
// skipped and the flag cleared.
extern INT_U8 activity_flag;

// The back end in use (chosen on first call).
const HOST_BACKEND* host_backend();
// True when the headless back end is in use.
bool host_is_headless();
// True when VEXO_HEADLESS=1 asks for the headless back end (tests, the
// demo's driven wizard).
bool host_headless_requested();
// True when the headless back end stands in only because no display is set
// or the one set cannot be opened: nothing can show a window.
bool host_display_missing();

// Console text (standard output), the millisecond clock and sleeping. They
// need no display: called before anything chose a back end they choose none,
// so a job that only prints and copies files never loads the window library.
INT_S32 host_console_write(const char* text);
INT_U64 host_ticks_ms();
void host_sleep_ms(INT_S32 ms);

// Called by fatal_exit before the process ends (closes the main window).
typedef void (*HOST_EXIT_HOOK)();
void host_set_before_fatal_exit(HOST_EXIT_HOOK hook);
HOST_EXIT_HOOK host_before_fatal_exit();

// Ends the process at once: flushes standard output, runs the before-exit
// hook, shows the text (when given) and exits non-zero; without text exits 0.
[[noreturn]] void fatal_exit(const char* text);
// Ends the process at once in the same way, without a box, with the given
// exit status (an error already written to the console).
[[noreturn]] void fatal_exit_with_status(INT_S32 status);

// Ctrl-C (SIGINT), a closed terminal (SIGHUP), a closed output pipe
// (SIGPIPE) and, while no window is open, a kill (SIGTERM) end the run as
// its normal end would, then by that signal, so the shell sees the status
// it expects.
// The handler only notes the signal: the event pump turns it into
// quit_requested, and long jobs (an install, an unpacking) look between
// their blocks. The first signal decides; one that follows, a second Ctrl-C
// too, leaves the cleanup to finish. A signal the run was started with
// ignored (nohup, a background job) stays ignored. install false gives back
// what was there before.
void host_catch_interrupts(bool install);
// The signal that asked the run to end, or 0.
int host_interrupt_signal();
// When a signal asked the run to end: the before-exit hook runs (the window
// goes, the temporary folders go) and the process ends by that signal.
// Returns at once when none did; fatal_exit and fatal_exit_with_status call
// it too.
void host_end_if_interrupted();

// Headless back end controls for tests. Answers queued here are given to
// message boxes in order; with none queued a Yes/No box answers No. The
// environment variable VEXO_HEADLESS_ANSWERS ("yes,no,ok") seeds the queue.
void headless_queue_answer(INT_S32 answer);
void headless_clear_answers();
// Every box shown, as "caption|text", oldest first.
INT_S32 headless_box_count();
const char* headless_box(INT_S32 index);
void headless_clear_boxes();
// Driven time: once set, ticks come from here instead of the clock.
void headless_set_ticks(INT_U64 ms);
void headless_advance_ticks(INT_U64 ms);
void headless_use_real_ticks();
// Driven time moves on by this many ms after each read (0 = only when set
// or advanced), so that code waiting on the clock in a loop still ends.
void headless_set_tick_step(INT_U64 ms);
// Queues a quit request, as a window's close button would: the next event
// pump sets quit_requested, and a wait returns at once while it is queued.
void headless_post_quit();

#endif
