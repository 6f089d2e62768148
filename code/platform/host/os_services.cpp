// The named services, each a thin layer over the chosen back end.
#include "os_services.h"

#include <cstdlib>
#include <cstring>

// Every call fetches a fresh copy of the clipboard text through the back end, and the copy is
// owned here and released with free.
INT_S32 console_print(const char* text) { return host_backend()->console_write(text); }

void message_box(const char* caption, const char* text) {
    host_backend()->message_box(caption, text, HOST_BOX_OK);
}

bool message_box_yes_no(const char* caption, const char* text) {
    return host_backend()->message_box(caption, text, HOST_BOX_YES_NO) == HOST_ANSWER_YES;
}

INT_U32 get_tick_count() { return static_cast<INT_U32>(host_backend()->ticks_ms()); }

void sleep_ms(INT_S32 ms) { host_backend()->sleep_ms(ms); }

// Converts to milliseconds for the single back-end sleep, so 2 seconds become a 2000 ms sleep.
void sleep_seconds(INT_S32 s) { host_backend()->sleep_ms(s * 1000); }

bool clipboard_has_text() {
    char* t = host_backend()->clipboard_get();
    bool has = t != nullptr;
    free(t);
    return has;
}

INT_S32 clipboard_text_length() {
    char* t = host_backend()->clipboard_get();
    if (!t) return 0;
    INT_S32 n = static_cast<INT_S32>(strlen(t));
    free(t);
    return n;
}

// False for a null buffer, a size below 1 or no clipboard text. Longer text is truncated and
// always terminated: with size 4 and "hello", the buffer gets "hel" and a NUL.
bool get_clipboard_text(char* buffer, INT_S32 size) {
    if (!buffer || size < 1) return false;
    char* t = host_backend()->clipboard_get();
    if (!t) return false;
    size_t n = strlen(t);
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    memcpy(buffer, t, n);
    buffer[n] = 0;
    buffer[size - 1] = 0;
    free(t);
    return true;
}

bool set_clipboard_text(const char* text) {
    if (!text) return false;
    return host_backend()->clipboard_set(text);
}
