// Operating-system services that every layer may call: console, message
// boxes, ticks, sleeping, the idle wait, the text clipboard, opening
// documents and starting programs, the program's own location and the
// shutdown-block reason.
#ifndef VEXO_OS_SERVICES_H
#define VEXO_OS_SERVICES_H

#include "common/vexo_types.h"
#include "host/host.h"

class FOLDER;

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


// Upper bound in milliseconds of the frame loop's wait for input; 0 = the
// loop never waits. Starts at 50.
extern INT_S32 idle_wait_ms;
void set_idle_wait(INT_S32 ms);
INT_S32 get_idle_wait();

// Whether the main window exists; the window layer keeps this up to date.
// Opening documents needs it.
void set_main_window_exists(bool exists);
bool main_window_exists();

// Opens a document, folder or web address with its associated program
// (xdg-open, given the text as one argument; no shell). Returns the opener's
// process id, or 0 when nothing was started (no main window, no text, or the
// opener could not run).
INT_S32 shell_open(const char* text);
// The folder's path, then "/" and the name when one is given; without a
// folder the name alone. Nothing without a main window.
INT_S32 shell_open_in_folder(const FOLDER* folder, const char* name);
// The program that opens documents; tests put a recorder in its place.
// Null restores "xdg-open".
void set_shell_open_program(const char* program);

// Runs folder/file_name in place of this process, with no arguments besides
// its own path. Returns only when that fails, with -1.
INT_S32 spawn_program(const FOLDER* folder, const char* file_name);

// Sets the folder to the executable's folder and copies its file name into
// name (at most name_size - 1 characters). When the executable's path cannot
// be read the name is "VEXO Application" and the folder "/".
void get_program_location(FOLDER* folder, char* name, INT_S32 name_size = 2048);

// The means of telling the session why this program blocks a logout. This
// host has none of its own, so both are null; a session layer that can do it
// sets them. The reason arrives cut to 255 characters.
typedef bool (*SHUTDOWN_BLOCK_CREATE)(const char* reason);
typedef bool (*SHUTDOWN_BLOCK_DESTROY)();
extern SHUTDOWN_BLOCK_CREATE shutdown_block_reason_create;
extern SHUTDOWN_BLOCK_DESTROY shutdown_block_reason_destroy;
// Set while a reason is registered; the window layer then refuses to end
// with the session.
extern INT_U8 shutdown_block_active;
// A text registers it, null removes it; nothing happens unless both entry
// points exist.
void set_shutdown_block_reason(const char* reason);

#endif
