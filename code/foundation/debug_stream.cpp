/*
 * Keeps a registry of named trace channels and sends each written line to the console, a log file
 * or a message box, as the channel's flag bits choose. The registry is a realloc-grown array of
 * channel pointers, and the nine system channels join it lazily: the first registry call of any
 * kind registers them, and an atexit hook unregisters them. Each channel's flags, log file name
 * and rolling limit are read from a per-channel settings file in the settings folder when it
 * registers, and are written back when a channel that writes to a file is unregistered. Writes go
 * from debug_stream_write or debug_stream_printf to write_line, which builds the name, time and
 * location prefix once and hands it to each enabled output.
 */
#include "foundation/debug_stream.h"

#include "foundation/config_file.h"
#include "foundation/folder.h"
#include "foundation/last_error.h"
#include "foundation/text_file.h"
#include "foundation/text_utils.h"
#include "foundation/time_text.h"
#include "host/host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

DEBUG_STREAM debug_wav_loading;
DEBUG_STREAM debug_sound_manager;
DEBUG_STREAM debug_translation;
DEBUG_STREAM debug_platform;
DEBUG_STREAM debug_modules;
DEBUG_STREAM debug_http_request_trace;
DEBUG_STREAM debug_default_path_trace;
DEBUG_STREAM debug_image_class;
DEBUG_STREAM debug_installer;

namespace {

// Shared size of the prefix buffer, the popup text buffer and the debug_stream_printf buffer, so
// each holds at most 2047 characters plus the terminator.
const INT_S32 DEBUG_LINE_SIZE = 2048;
// Lines a log file takes before it rolls to its ".bak" backup, unless the settings give another
// limit.
const INT_S16 DEFAULT_ROLLING_LIMIT = 100;
const char* const SETTINGS_FOLDER = "$USERPREFS/debug";

struct SYSTEM_CHANNEL {
    DEBUG_STREAM* stream;
    const char* name;
};

// Registration order gives the numbers that "--vexo-listdebug" shows.
const SYSTEM_CHANNEL system_channels[] = {
    {&debug_wav_loading, "WAV file loading debug"},
    {&debug_sound_manager, "Sound Manager Debug"},
    {&debug_translation, "Translation Debug"},
    {&debug_platform, "VEXO Platform"},
    {&debug_modules, "VEXO Modules"},
    {&debug_http_request_trace, "HTTP Request Trace"},
    {&debug_default_path_trace, "Default Path Trace"},
    {&debug_image_class, "Image Class Debug"},
    {&debug_installer, "Installer Debug"},
};

// Settings keys and the bits they set, in the order the settings are written.
struct FLAG_KEY {
    const char* key;
    INT_U16 bit;
};
// DEBUG_WRITE_TIME_STAMP has no key here, so that bit is never saved or loaded and only code can
// set it.
const FLAG_KEY flag_keys[] = {
    {"write_to_console", DEBUG_WRITE_TO_CONSOLE},
    {"write_to_popup_dialog", DEBUG_WRITE_TO_POPUP_DIALOG},
    {"write_to_file", DEBUG_WRITE_TO_FILE},
    {"truncate_file_on_first_write", DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE},
    {"keep_file_open", DEBUG_KEEP_FILE_OPEN},
    {"write_file_header", DEBUG_WRITE_FILE_HEADER},
    {"write_stream_name", DEBUG_WRITE_STREAM_NAME},
    {"write_code_location", DEBUG_WRITE_CODE_LOCATION},
    {"trigger_breakpoint", DEBUG_TRIGGER_BREAKPOINT},
    {"file_rolling_backup", DEBUG_FILE_ROLLING_BACKUP},
};

// Grows by one slot on each registration and is freed when the last channel is unregistered. Its
// order gives the channel numbers that debug_stream_at uses.
DEBUG_STREAM** debug_streams = nullptr;
INT_S16 debug_streams_count = 0;
// Guards against registering the system channels twice. exit_hook_set stays true after an
// unregistration, so a later re-registration does not add a second atexit hook.
bool system_registered = false;
bool exit_hook_set = false;

// Copies text, then suffix, into out (size bytes), cutting as needed.
void join(char* out, size_t size, const char* text, const char* suffix) {
    size_t n = strlen(text);
    if (n > size - 1) n = size - 1;
    memmove(out, text, n);
    size_t m = strlen(suffix);
    if (m > size - 1 - n) m = size - 1 - n;
    memmove(out + n, suffix, m);
    out[n + m] = 0;
}

// Appends formatted text at *length, never past size - 1.
void append_format(char* buffer, size_t size, size_t* length, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
// Once *length reaches size - 1 the buffer is full, and every later call returns at once.
void append_format(char* buffer, size_t size, size_t* length, const char* format, ...) {
    if (*length >= size - 1) return;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer + *length, size - *length, format, args);
    va_end(args);
    // vsnprintf reports the full length it wanted, not what fit, so *length is clamped after
    // adding it. With size 10, *length 5 and 8 wanted, it becomes 13 and is clamped to 9.
    if (written < 0) return;
    *length += static_cast<size_t>(written);
    if (*length > size - 1) *length = size - 1;
}

// For example, "Translation Debug" gives "Translation Debug_release.cfg".
void settings_name(const DEBUG_STREAM* stream, char* out, size_t size) {
    join(out, size, stream->name, "_release.cfg");
}

// Writer for report_last_error. It stays silent unless debug_platform has some flag set, and every
// message ends with a newline.
void platform_error_writer(const char* source_file, INT_S32 line, const char* message) {
    if (debug_platform.flags) debug_stream_write(&debug_platform, source_file, line, message, true);
}

// The writer is in place from the start, also for a channel switched on by
// code before the registry was first used.
[[maybe_unused]] const bool writer_installed = (set_last_error_writer(platform_error_writer), true);

void unregister_at_exit() { debug_streams_unregister_system(); }

void ensure_system_channels() {
    if (!system_registered) debug_streams_register_system();
}

// A settings folder that cannot be set drops the line without any report.
void write_to_file(DEBUG_STREAM* stream, const char* prefix, const char* text, bool add_newline) {
    FOLDER folder;
    if (!folder.set(SETTINGS_FOLDER, true, nullptr, true)) return;

    // Rolling happens before the line is written. The file is closed, any old backup is deleted,
    // the current file is renamed to the backup, and the count restarts at 0.
    if ((stream->flags & DEBUG_FILE_ROLLING_BACKUP) && stream->lines_written >= stream->rolling_limit) {
        text_file_close(&stream->file);
        char backup[sizeof stream->file_name + 4];
        join(backup, sizeof backup, stream->file_name, ".bak");
        folder.delete_file(backup);
        folder.rename_file(stream->file_name, &folder, backup);
        stream->lines_written = 0;
    }

    if (!stream->file) {
        // The log is truncated only on the first write since registration. Every later reopen
        // appends.
        bool truncate = stream->first_write && (stream->flags & DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE);
        stream->file = text_file_open(&folder, stream->file_name, truncate ? TEXT_FILE_WRITE : TEXT_FILE_APPEND, false);
        if (!stream->file) return;
    }

    TEXT_FILE* file = stream->file;
    if (stream->first_write && (stream->flags & DEBUG_WRITE_FILE_HEADER)) {
        file->write_string("======================================\n");
        file->write_string("> Debug stream: ");
        file->write_string(stream->name);
        file->write_string("\n");
        file->write_string("> Written: ");
        file->write_string(rfc1123_date(static_cast<INT_S64>(time(nullptr))));
        file->write_string("\n\n");
    }
    file->write_string(prefix);
    file->write_string(text);
    if (add_newline) file->write_string("\n");
    // The count stops at 0x7FFF so it cannot overflow INT_S16.
    if (stream->lines_written < 0x7FFF) stream->lines_written++;

    if (!(stream->flags & DEBUG_KEEP_FILE_OPEN)) text_file_close(&stream->file);
    // This is reached only after a successful open. A failed open therefore leaves first_write
    // set, and the next attempt still truncates the file and writes the header.
    stream->first_write = 0;
}

// Internal text in UTF-8 for the terminal, each line cleaned as every
// console line is; what lays the text out (tabs, line ends, CR LF in a
// traced protocol) stays.
std::string console_text(const char* text) {
    // The text is split at each '\n'. A '\r' just before the '\n' is kept out of line_safe and put
    // back afterwards, so "a\r\nb" becomes line_safe("a") + "\r\n" + line_safe("b").
    std::string utf8 = internal_to_utf8(text), out;
    size_t start = 0;
    for (size_t end; (end = utf8.find('\n', start)) != std::string::npos; start = end + 1) {
        const bool cr = end > start && utf8[end - 1] == '\r';
        out += line_safe(utf8.substr(start, end - start - (cr ? 1 : 0)), true) + (cr ? "\r\n" : "\n");
    }
    return out + line_safe(utf8.substr(start), true);
}

void write_line(DEBUG_STREAM* stream, const char* source_file, INT_S32 line, const char* text, bool add_newline) {
    if (!stream) return;
    if (!text) text = "";

    // The prefix.
    char prefix[DEBUG_LINE_SIZE];
    size_t length = 0;
    prefix[0] = 0;
    if (stream->flags & DEBUG_WRITE_STREAM_NAME) append_format(prefix, sizeof prefix, &length, "<%s>: ", stream->name);
    // Length of the "<name>: " part. The popup skips it because the box caption already shows the
    // name.
    size_t name_end = length;
    if (stream->flags & DEBUG_WRITE_TIME_STAMP)
        append_format(prefix, sizeof prefix, &length, "%s ", rfc1123_date(static_cast<INT_S64>(time(nullptr))));
    if ((stream->flags & DEBUG_WRITE_CODE_LOCATION) && source_file)
        append_format(prefix, sizeof prefix, &length, "(%s,%d) ", source_file, line);

    // Console: the text is internal text, as the file takes it.
    if (stream->flags & DEBUG_WRITE_TO_CONSOLE) {
        // The prefix and the text are cleaned separately. The newline is added only when the
        // caller asks for it.
        host_console_write(console_text(prefix).c_str());
        host_console_write(console_text(text).c_str());
        if (add_newline) host_console_write("\n");
    }

    // File.
    if (stream->flags & DEBUG_WRITE_TO_FILE) write_to_file(stream, prefix, text, add_newline);

    // Popup: everything after the name, which is the caption already.
    if (stream->flags & DEBUG_WRITE_TO_POPUP_DIALOG) {
        char box[DEBUG_LINE_SIZE];
        // The prefix and text together are cut to 2047 characters. name_end never exceeds the
        // prefix length, so box + name_end stays inside the joined string.
        join(box, sizeof box, prefix, text);
        host_backend()->message_box(stream->name, box + name_end, HOST_BOX_OK);
    }
}

} // namespace

void debug_streams_register_system() {
    if (system_registered) return;
    // The flag is set before registering because debug_stream_register calls
    // ensure_system_channels, which would otherwise start this function again.
    system_registered = true;
    set_last_error_writer(platform_error_writer);
    for (const SYSTEM_CHANNEL& channel : system_channels) debug_stream_register(channel.stream, channel.name, 0, true);
    // This is tested after the channels have loaded their settings, so the trace sink is installed
    // only when the settings switched some output on.
    if (debug_default_path_trace.flags) set_path_trace_sink(debug_default_path_trace_sink);
    if (!exit_hook_set) {
        exit_hook_set = true;
        atexit(unregister_at_exit);
    }
}

// Each system channel is removed in reverse order, and those writing to a file save their settings
// first. The path trace sink is cleared only if it is still this file's sink.
void debug_streams_unregister_system() {
    if (!system_registered) return;
    const INT_S32 count = static_cast<INT_S32>(sizeof system_channels / sizeof system_channels[0]);
    for (INT_S32 i = count - 1; i >= 0; i--) debug_stream_unregister(system_channels[i].stream);
    if (get_path_trace_sink() == debug_default_path_trace_sink) set_path_trace_sink(nullptr);
    system_registered = false;
}

void debug_default_path_trace_sink(const char* text) {
    if (debug_default_path_trace.flags && text) debug_stream_printf(&debug_default_path_trace, "%s", text);
}

// Like debug_stream_at and debug_stream_find, this first registers the system channels if they are
// not registered yet.
INT_S16 debug_stream_count() {
    ensure_system_channels();
    return debug_streams_count;
}

DEBUG_STREAM* debug_stream_at(INT_S16 number) {
    ensure_system_channels();
    if (number < 0 || number >= debug_streams_count) return nullptr;
    return debug_streams[number];
}

DEBUG_STREAM* debug_stream_find(const char* name) {
    ensure_system_channels();
    if (!name) return nullptr;
    for (INT_S16 i = 0; i < debug_streams_count; i++)
        if (strcmp(debug_streams[i]->name, name) == 0) return debug_streams[i];
    return nullptr;
}

// Registration does not check for duplicates, so a stream registered twice is listed twice. When
// the registry is full (0x7FFF entries) or realloc fails, the stream is initialised anyway but is
// not listed.
void debug_stream_register(DEBUG_STREAM* stream, const char* name, INT_U16 initial_flags, bool load_config) {
    if (!stream) return;
    ensure_system_channels();

    if (debug_streams_count < 0x7FFF) {
        DEBUG_STREAM** grown = static_cast<DEBUG_STREAM**>(
            realloc(debug_streams, sizeof(DEBUG_STREAM*) * static_cast<size_t>(debug_streams_count + 1)));
        if (grown) {
            debug_streams = grown;
            debug_streams[debug_streams_count++] = stream;
        }
    }

    if (name && *name)
        join(stream->name, sizeof stream->name, name, "");
    else
        snprintf(stream->name, sizeof stream->name, "Debug Stream %p", static_cast<void*>(stream));
    // Loading the config that follows replaces these initial flags entirely. The file pointer is
    // set to null below without closing any file it held.
    stream->flags = initial_flags;
    join(stream->file_name, sizeof stream->file_name, stream->name, ".txt");
    stream->rolling_limit = DEFAULT_ROLLING_LIMIT;
    stream->lines_written = 0;
    if (load_config) debug_stream_load_config(stream);
    stream->first_write = 1;
    stream->file = nullptr;
}

// Every occurrence of the stream is removed, and the remaining channels keep their order, so the
// numbers of later channels drop. The settings are saved while the name and file name are still
// set.
void debug_stream_unregister(DEBUG_STREAM* stream) {
    if (!stream) return;
    if (stream->flags & DEBUG_WRITE_TO_FILE) debug_stream_save_config(stream);
    INT_S16 kept = 0;
    for (INT_S16 i = 0; i < debug_streams_count; i++)
        if (debug_streams[i] != stream) debug_streams[kept++] = debug_streams[i];
    debug_streams_count = kept;
    if (debug_streams_count == 0) {
        free(debug_streams);
        debug_streams = nullptr;
    }
    text_file_close(&stream->file);
}

// The flags are cleared first, so every early return leaves the channel silent.
void debug_stream_load_config(DEBUG_STREAM* stream) {
    if (!stream) return;
    // Silent until the settings say otherwise.
    stream->flags = 0;
    join(stream->file_name, sizeof stream->file_name, stream->name, ".txt");

    // 2-3. No folder or no settings file: the channel stays silent.
    FOLDER folder;
    if (!folder.set(SETTINGS_FOLDER, false)) return;
    char file[sizeof stream->name + 16];
    settings_name(stream, file, sizeof file);
    CONFIG_FILE config(file, true);
    if (!config.exists(&folder)) return;

    // The log file's name.
    char value[CONFIG_VALUE_SIZE];
    if (config.get_string(&folder, "filename", value)) join(stream->file_name, sizeof stream->file_name, value, "");

    // "disabled" overrides everything else.
    INT_S32 number = 0;
    // The file name read above still applies when the channel is disabled.
    if (config.get_int(&folder, "disabled", &number, false) && number != 0) return;

    // The output bits (trigger_breakpoint is saved but never read back).
    INT_U16 flags = 0;
    for (const FLAG_KEY& key : flag_keys) {
        if (key.bit == DEBUG_TRIGGER_BREAKPOINT) continue;
        number = 0;
        if (config.get_int(&folder, key.key, &number, false) && number != 0) flags |= key.bit;
    }
    stream->flags = flags;

    // Lines per file before it rolls.
    number = DEFAULT_ROLLING_LIMIT;
    // A missing key keeps the 100 default. The value is stored in an INT_S16.
    if (!config.get_int(&folder, "file_rolling_limit", &number, false)) number = DEFAULT_ROLLING_LIMIT;
    stream->rolling_limit = static_cast<INT_S16>(number);
}

void debug_stream_save_config(DEBUG_STREAM* stream) {
    if (!stream) return;
    FOLDER folder;
    if (!folder.set(SETTINGS_FOLDER, true, nullptr, true)) return;
    char file[sizeof stream->name + 16];
    settings_name(stream, file, sizeof file);
    CONFIG_FILE config(file, true);

    // Copies: a report of a failed set may write to this very channel.
    char file_name[sizeof stream->file_name];
    memcpy(file_name, stream->file_name, sizeof file_name);
    const INT_U16 flags = stream->flags;
    const INT_S16 rolling_limit = stream->rolling_limit;

    config.set_string(&folder, "filename", file_name);
    // A channel with no flags is saved as disabled=1. Loading returns silent on that key before it
    // reads any bit.
    config.set_int(&folder, "disabled", flags == 0 ? 1 : 0, false);
    for (const FLAG_KEY& key : flag_keys) config.set_int(&folder, key.key, (flags & key.bit) ? 1 : 0, false);
    config.set_int(&folder, "file_rolling_limit", rolling_limit, false);
}

void debug_stream_write(DEBUG_STREAM* stream, const char* source_file, INT_S32 line, const char* text,
                        bool add_newline) {
    write_line(stream, source_file, line, text, add_newline);
}

// Output is cut at 2047 characters, and nothing is added after it. The caller supplies any line
// end.
void debug_stream_printf(DEBUG_STREAM* stream, const char* format, ...) {
    if (!stream || !format) return;
    char text[DEBUG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_line(stream, nullptr, 0, text, false);
}
