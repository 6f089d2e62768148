// Line-oriented text files in UTF-8 (with a Latin-1 fallback for files that
// prove not to be UTF-8), 8-bit and UTF-16 with a byte-order mark. Inside the
// system text is 8-bit; characters from 0x100 up travel as WIDE_CHAR_ESCAPE
// runs, which the readers produce and the writers turn back into characters.
// Lines are written with CR LF ends and read with or without the CR.
#ifndef VEXO_TEXT_FILE_H
#define VEXO_TEXT_FILE_H

#include "common/vexo_types.h"
#include "foundation/folder.h"
#include "foundation/vexo_string.h"

#include <cstdio>

// Opens and closes a run of escaped characters inside 8-bit text; each
// character of the run is ",%04X" (the euro sign is 01 2C 32 30 41 43 01).
const char WIDE_CHAR_ESCAPE = 0x01;

enum TEXT_FILE_MODE : INT_S32 {
    TEXT_FILE_READ = 0,
    TEXT_FILE_WRITE = 1,
    TEXT_FILE_APPEND = 2,
};

class TEXT_FILE {
public:
    // The line size the config-file reader uses with this file.
    INT_U16 line_buffer_size;
    // Size of buffer, used by read_line_string and printf.
    INT_U16 string_buffer_size;
    // Owned; made on first use.
    char* buffer;
    INT_S32 mode;
    FILE* file;
    // The last CR or LF read, so that CR LF counts as one line end.
    INT_S32 last_line_end;
    // Bytes returned before reading on (a UTF-8 sequence that broke); -1 = empty.
    INT_S32 pushback[3];
    INT_U8 utf16;
    // Big-endian units (reading only).
    INT_U8 swap_bytes;
    // UTF-8 coding; cleared for good by the first invalid sequence read.
    INT_U8 utf8;
    FOLDER folder;
    VEXO_STRING name;
    // A character read but not yet returned (it did not fit the last line,
    // or a reader put it back); -1 = none.
    INT_S32 pending;
    // The last read_line stopped because the buffer was full, not at a line
    // end or the end of the file.
    INT_U8 line_cut;
    // Nothing has been decoded yet (a UTF-8 byte-order mark is skipped only
    // there).
    INT_U8 at_start;
    // A write failed since the file was opened.
    INT_U8 write_failed;

    TEXT_FILE();
    ~TEXT_FILE();
    TEXT_FILE(const TEXT_FILE&) = delete;
    TEXT_FILE& operator=(const TEXT_FILE&) = delete;

    // folder null keeps the file's folder ("$APP" when new).
    bool open(const FOLDER* in_folder, const char* file_name, INT_S32 open_mode, bool want_utf16);
    // Writing (8-bit, UTF-8) into memory instead of a file: after close,
    // *bytes (malloc'd; the caller frees it) and *size hold what was
    // written. Callers hand the bytes to write_file_whole.
    bool open_memory(char** bytes, size_t* size);
    // Closes the stream; false when anything written did not reach the file.
    bool close();

    // Stores at most size-1 bytes and always terminates. With single_line a
    // line end ends the call and is not stored; without it line ends are
    // stored as '\n'. True when anything was stored or a line end was met.
    bool read_line(char* out, bool single_line, INT_S16 size);
    // One line (at most string_buffer_size-1 characters) into the string; a
    // longer line continues at the next call.
    bool read_line_string(VEXO_STRING* out);
    // The next character cut to 8 bits; CR, LF and CR LF give one '\n'.
    bool read_char(char* out);
    // The next character whole, line ends as '\n'.
    bool read_code_point(INT_S32* out);
    // Gives the character back to the next read.
    void unread_code_point(INT_S32 code_point);
    // The next code point of an 8-bit or UTF-8 file; -1 at the end.
    INT_S32 next_code_point();

    bool write_string(const char* text);
    // One byte as the character 0x00-0xFF.
    bool put_char(char c);
    bool put_code_point(INT_S32 code_point);
    bool printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

private:
    INT_S32 next_unit();
    INT_S32 read_plain_run(char* out, INT_S32 pos, INT_S32 limit, bool* any);
    INT_S32 next_byte();
    bool put_byte(INT_S32 byte);
    bool put_unit(INT_S32 unit);
    bool put_text_character(INT_S32 code_point);
    void reset_state();
    char* file_buffer(INT_S32* size);

    INT_S32 buffer_made;
};

// A new text file opened by TEXT_FILE::open, or null.
TEXT_FILE* text_file_open(const FOLDER* folder, const char* name, INT_S32 mode, bool utf16);
// Closes and destroys the file and clears the pointer; null is ignored.
void text_file_close(TEXT_FILE** file);

#endif
