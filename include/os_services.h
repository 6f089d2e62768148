// Operating-system services that every layer may call: console, message
// boxes, ticks, sleeping and the text clipboard.
#ifndef VEXO_OS_SERVICES_H
#define VEXO_OS_SERVICES_H

#include "host.h"
#include "vexo_types.h"

// Writes the text to the console as it is (no newline added); returns the
// bytes written.
INT_S32 console_print(const char* text);

// A box with the exclamation icon and one OK button.
void message_box(const char* caption, const char* text);
// The same box with Yes and No; true when the user answers Yes.
bool message_box_yes_no(const char* caption, const char* text);

// Milliseconds as a wrapping 32-bit count.
INT_U32 get_tick_count();
void sleep_ms(INT_S32 ms);
void sleep_seconds(INT_S32 s);

bool clipboard_has_text();
INT_S32 clipboard_text_length();
// Copies at most size - 1 characters and always terminates the buffer.
bool get_clipboard_text(char* buffer, INT_S32 size);
bool set_clipboard_text(const char* text);

#endif
