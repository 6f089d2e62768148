// Named trace channels. A channel is silent unless its settings file
// "$USERPREFS/debug/<name>_release.cfg" switches outputs on (or the framework
// options turn its console output on). Each line can go to the console, a
// message box and a log file with one rolling backup, prefixed with the
// channel's name, the date and the source position.
#ifndef VEXO_DEBUG_STREAM_H
#define VEXO_DEBUG_STREAM_H

#include "common/vexo_types.h"

class TEXT_FILE;

enum DEBUG_FLAGS : INT_U16 {
    DEBUG_WRITE_TO_CONSOLE = 0x001,
    DEBUG_WRITE_TO_POPUP_DIALOG = 0x002,
    DEBUG_WRITE_TO_FILE = 0x004,
    DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE = 0x008,
    DEBUG_KEEP_FILE_OPEN = 0x010,
    DEBUG_WRITE_FILE_HEADER = 0x020,
    DEBUG_WRITE_STREAM_NAME = 0x040,
    DEBUG_WRITE_CODE_LOCATION = 0x080,
    DEBUG_TRIGGER_BREAKPOINT = 0x100,  // saved only
    DEBUG_FILE_ROLLING_BACKUP = 0x200,
    DEBUG_WRITE_TIME_STAMP = 0x800,    // set by code only
};

// Plain data, so that a global channel is usable (and silent) before any
// constructor has run.
struct DEBUG_STREAM {
    char name[256];
    // The log file's name inside "$USERPREFS/debug".
    char file_name[256];
    // DEBUG_FLAGS; 0 = silent. Callers test it before composing a message.
    INT_U16 flags;
    INT_U8 first_write;
    TEXT_FILE* file;
    INT_S16 lines_written;
    INT_S16 rolling_limit;
};

// The system's channels, numbered in this order by the registry:
// 0 "WAV file loading debug", 1 "Sound Manager Debug", 2 "Translation Debug",
// 3 "VEXO Platform", 4 "VEXO Modules", 5 "HTTP Request Trace",
// 6 "Default Path Trace", 7 "Image Class Debug", 8 "Installer Debug".
// They are defined here, whoever writes to them, so that their numbers never
// depend on the order in which the modules are linked or initialised.
extern DEBUG_STREAM debug_wav_loading;
extern DEBUG_STREAM debug_sound_manager;
extern DEBUG_STREAM debug_translation;
extern DEBUG_STREAM debug_platform;
extern DEBUG_STREAM debug_modules;
extern DEBUG_STREAM debug_http_request_trace;
extern DEBUG_STREAM debug_default_path_trace;
extern DEBUG_STREAM debug_image_class;
extern DEBUG_STREAM debug_installer;

// Registers the nine system channels in their order (flags 0, settings read)
// and installs the writer of report_last_error. Runs once; the registry
// functions below call it on first use, start-up calls it early so that the
// settings files take effect from the start. Later calls do nothing.
void debug_streams_register_system();
// Unregisters the system channels in reverse order (channels that write to a
// file save their settings). Runs at exit; a later registration starts anew.
void debug_streams_unregister_system();

// The default-paths trace (folder.h) written to "Default Path Trace". The
// system registration installs it as the trace sink when that channel has an
// output on; code that switches the channel on later installs it likewise.
void debug_default_path_trace_sink(const char* text);

// The registry: channels by number (registration order).
INT_S16 debug_stream_count();
// Null beyond the registry.
DEBUG_STREAM* debug_stream_at(INT_S16 number);
// Exact, case-sensitive name; null when none is registered under it.
DEBUG_STREAM* debug_stream_find(const char* name);

// A null or empty name gives "Debug Stream %p".
void debug_stream_register(DEBUG_STREAM* stream, const char* name, INT_U16 initial_flags, bool load_config);
// Saves the settings first when the channel writes to a file.
void debug_stream_unregister(DEBUG_STREAM* stream);
void debug_stream_load_config(DEBUG_STREAM* stream);
void debug_stream_save_config(DEBUG_STREAM* stream);

// One line; source_file null omits the code location.
void debug_stream_write(DEBUG_STREAM* stream, const char* source_file, INT_S32 line, const char* text,
                        bool add_newline);
// Formats into 2048 bytes (cut) and writes without a source position and
// without an added newline. A null format writes nothing.
void debug_stream_printf(DEBUG_STREAM* stream, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

#endif
