// The named services, each a thin layer over the chosen back end.
#include "platform/os_services.h"

#include "foundation/owned_text.h"
#include "foundation/text_utils.h"
#include "foundation/vexo_string.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Forwards console output, message boxes, ticks, sleeping and the text clipboard to the host back
// end, keeps the idle wait and the main-window flag, and starts document openers without a shell.
// Each opener's process id is recorded so that later calls can collect the openers that have
// ended. shell_open starts nothing until set_main_window_exists(true) has been called. Each
// clipboard query fetches the whole text again.
INT_S32 console_print(const char* text) { return host_console_write(text); }

void message_box(const char* caption, const char* text) {
    host_backend()->message_box(caption, text, HOST_BOX_OK);
}

bool message_box_yes_no(const char* caption, const char* text) {
    return host_backend()->message_box(caption, text, HOST_BOX_YES_NO) == HOST_ANSWER_YES;
}

INT_U32 get_tick_count() { return static_cast<INT_U32>(host_ticks_ms()); }

void sleep_ms(INT_S32 ms) { host_sleep_ms(ms); }

void sleep_seconds(INT_S32 s) { host_sleep_ms(s * 1000); }

bool clipboard_has_text() {
    std::string text;
    return clipboard_get_internal(&text);
}

INT_S32 clipboard_text_length() {
    std::string text;
    if (!clipboard_get_internal(&text)) return 0;
    return static_cast<INT_S32>(text.size());
}

// Truncates to fit. For example, with size 10 and a 25-character clipboard, 9 characters are
// copied and the terminator goes at index 9.
bool get_clipboard_text(char* buffer, INT_S32 size) {
    if (!buffer || size < 1) return false;
    std::string text;
    if (!clipboard_get_internal(&text)) return false;
    size_t n = text.size();
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return true;
}

bool set_clipboard_text(const char* text) { return clipboard_set_internal(text); }

INT_S32 idle_wait_ms = 50;

void set_idle_wait(INT_S32 ms) { idle_wait_ms = ms; }

INT_S32 get_idle_wait() { return idle_wait_ms; }

namespace {

// Stays false until the window layer reports its window, so shell_open refuses before then.
bool main_window_present = false;
const char* const DEFAULT_OPENER = "xdg-open";
OWNED_TEXT opener_program;

// Opened documents run on their own; collect the openers that have ended so
// they leave no zombie behind.
std::vector<pid_t> running_openers;

// WNOHANG returns 0 for an opener that is still running, so that one is kept. An opener that is
// collected, or that is no longer a child (ECHILD), is erased. The index advances only when an
// entry is kept, because erase moves the next entry into slot i.
void reap_openers() {
    for (size_t i = 0; i < running_openers.size();) {
        int status = 0;
        pid_t r = waitpid(running_openers[i], &status, WNOHANG);
        if (r == running_openers[i] || (r < 0 && errno == ECHILD)) {
            running_openers.erase(running_openers.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

} // namespace

void set_main_window_exists(bool exists) { main_window_present = exists; }

bool main_window_exists() { return main_window_present; }

void set_shell_open_program(const char* program) {
    opener_program.reset(text_copy(program));
}

INT_S32 shell_open(const char* text) {
    if (!main_window_present || !text || !text[0]) return 0;
    // Reaping before each new start keeps the list down to openers not yet seen ending.
    reap_openers();
    // A relative name that begins with '-' would read as an option to the
    // opener; "./" keeps it a name.
    // Internal text goes to the opener as UTF-8, converted once.
    std::string target = internal_to_utf8(text);
    if (target.empty()) return 0;
    if (target[0] == '-') target.insert(0, "./");
    const char* program = opener_program ? opener_program.get() : DEFAULT_OPENER;
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    // Flushes every output stream, so output buffered so far is written before the opener starts.
    fflush(nullptr);
    // posix_spawnp searches PATH when the program name has no slash. A nonzero result means no
    // process started, reported as 0.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return 0;
    running_openers.push_back(pid);
    return static_cast<INT_S32>(pid);
}

SHUTDOWN_BLOCK_CREATE shutdown_block_reason_create = nullptr;
SHUTDOWN_BLOCK_DESTROY shutdown_block_reason_destroy = nullptr;
INT_U8 shutdown_block_active = 0;

// Null removes the reason and clears the flag. A text registers it, and the flag follows whether
// create succeeded.
void set_shutdown_block_reason(const char* reason) {
    if (!shutdown_block_reason_create || !shutdown_block_reason_destroy) return;
    if (!reason) {
        shutdown_block_reason_destroy();
        shutdown_block_active = 0;
        return;
    }
    char cut[256];
    // snprintf keeps the first 255 characters of a longer reason, so a 300-character reason
    // arrives as its first 255.
    snprintf(cut, sizeof cut, "%s", reason);
    shutdown_block_active = shutdown_block_reason_create(cut) ? 1 : 0;
}
