/*
 * Reads and writes gzip files on top of zlib's raw deflate, parsing and writing the gzip header
 * and trailer itself. open_stream reads the mode text and sets up either a raw inflate or a raw
 * deflate state, then opens or adopts the FILE. On reading, read_header checks each member header,
 * and input without the magic bytes is passed through unchanged ("transparent"). gzip_read
 * inflates into the caller's buffer, checks each member's CRC and goes on into the next member. On
 * writing, gzip_write deflates into output_buffer, and finish_stream flushes and appends the CRC
 * and length. The status field holds gzip and zlib codes alike and is shared by every call; once a
 * read error is stored, reads return -1 until gzip_rewind.
 */
#include "foundation/gzip_stream.h"

#include "foundation/owned_text.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The two bytes that open every gzip member; read_header compares the first two buffered bytes
// with them.
const INT_U8 GZIP_MAGIC_0 = 0x1F;
const INT_U8 GZIP_MAGIC_1 = 0x8B;
// Written by open_stream as the last byte of its fixed ten-byte header.
const INT_U8 GZIP_OS_CODE = 0x0B;

// header flag bits
const INT_S32 FLAG_HEADER_CRC = 0x02;
const INT_S32 FLAG_EXTRA = 0x04;
const INT_S32 FLAG_NAME = 0x08;
const INT_S32 FLAG_COMMENT = 0x10;
// Any of these bits set makes read_header report a data error.
const INT_S32 FLAG_RESERVED = 0xE0;

// Longest mode text handed to fopen; open_stream drops characters past it and never copies the
// level or strategy characters.
const INT_S32 FOPEN_MODE_MAX = 80;
// gzip_printf formats into a stack buffer of this size, so longer output is cut to one byte less
// than this.
const INT_S32 PRINTF_BUFFER_SIZE = 4096;

// Frees the stream and everything it owns; ends zlib's state when it was
// started. Returns zlib's end result.
INT_S32 free_stream(GZIP_STREAM* s) {
    INT_S32 result = Z_OK;
    // calloc zeroed the stream in open_stream, so state stays null until deflateInit2 or
    // inflateInit2 has set it up.
    if (s->zstream.state != nullptr) {
        result = s->mode == 'w' ? deflateEnd(&s->zstream) : inflateEnd(&s->zstream);
    }
    free(s->input_buffer);
    free(s->output_buffer);
    text_free(s->message);
    text_free(s->path);
    free(s);
    return result;
}

// Refills an empty input buffer from the FILE. False when nothing came.
bool refill_input(GZIP_STREAM* s) {
    // Once input_ended is set no further fread is tried until gzip_rewind or a transparent
    // gzip_seek clears it.
    if (s->input_ended) return false;
    // Replaces the whole buffer, so it is only called when avail_in is zero; any unread byte would
    // be lost.
    size_t n = fread(s->input_buffer, 1, GZIP_BUFFER_SIZE, s->file);
    s->zstream.next_in = s->input_buffer;
    s->zstream.avail_in = static_cast<uInt>(n);
    // Zero bytes means end of file or a read error; ferror tells them apart, and only the error
    // changes status.
    if (n == 0) {
        s->input_ended = true;
        if (ferror(s->file)) s->status = GZIP_FILE_ERROR;
        return false;
    }
    return true;
}

// The next input byte, or -1 when the input has ended.
INT_S32 get_byte(GZIP_STREAM* s) {
    // Takes bytes straight from zlib's input window, so header and trailer bytes read here are
    // never seen by inflate.
    if (s->zstream.avail_in == 0 && !refill_input(s)) return -1;
    s->zstream.avail_in--;
    return *s->zstream.next_in++;
}

// A 4-byte value, least significant byte first; false when the input ended.
bool get_long(GZIP_STREAM* s, INT_U32* value) {
    INT_U32 v = 0;
    for (INT_S32 i = 0; i < 4; i++) {
        INT_S32 c = get_byte(s);
        if (c < 0) return false;
        // Example: bytes 78 56 34 12 (hex) give 0x12345678.
        v |= static_cast<INT_U32>(c) << (8 * i);
    }
    *value = v;
    return true;
}

// Makes sure at least two bytes are buffered when the input has them.
void fill_two(GZIP_STREAM* s) {
    // The magic check needs both bytes together, even when an earlier refill left a single byte at
    // the buffer's end.
    if (s->zstream.avail_in >= 2 || s->input_ended) return;
    if (s->zstream.avail_in == 1) {
        // The leftover byte moves to the buffer start so the two candidate magic bytes are
        // adjacent in next_in.
        s->input_buffer[0] = *s->zstream.next_in;
        size_t n = fread(s->input_buffer + 1, 1, GZIP_BUFFER_SIZE - 1, s->file);
        s->zstream.next_in = s->input_buffer;
        s->zstream.avail_in = static_cast<uInt>(1 + n);
        if (n == 0) {
            s->input_ended = true;
            if (ferror(s->file)) s->status = GZIP_FILE_ERROR;
        }
        return;
    }
    refill_input(s);
}

// Reads a member header. The first header decides whether the stream is
// gzip data at all; after a member, anything that is not another header is
// the end of the data.
void read_header(GZIP_STREAM* s, bool first_member) {
    fill_two(s);
    if (s->status == GZIP_FILE_ERROR) return;
    if (s->zstream.avail_in == 0) {
        // An empty file is plain input that has ended: it stays empty after
        // a rewind instead of passing for cut-short compressed data.
        if (first_member) s->transparent = true;
        s->status = GZIP_END;
        return;
    }
    // Fewer than two bytes or no magic: a first member becomes transparent with its bytes still
    // buffered for gzip_read to copy out, while data after a finished member just ends the stream
    // quietly.
    if (s->zstream.avail_in < 2 || s->zstream.next_in[0] != GZIP_MAGIC_0 || s->zstream.next_in[1] != GZIP_MAGIC_1) {
        if (first_member) {
            s->transparent = true;
            s->status = GZIP_OK;
        } else {
            s->status = GZIP_END;
        }
        return;
    }
    // Consumes the magic bytes that were only peeked at above.
    s->zstream.next_in += 2;
    s->zstream.avail_in -= 2;

    INT_S32 method = get_byte(s);
    INT_S32 flags = get_byte(s);
    // A method or flags byte of -1 means the input ended; -1 never equals Z_DEFLATED, so both
    // cases land here.
    if (method != Z_DEFLATED || flags < 0 || (flags & FLAG_RESERVED) != 0) {
        s->status = GZIP_DATA_ERROR;
        return;
    }
    bool cut_short = false;
    // cut_short collects every short read so the header is walked to its end and judged once
    // below.
    for (INT_S32 i = 0; i < 6; i++) cut_short |= get_byte(s) < 0;  // time, extra flags, OS
    if (flags & FLAG_EXTRA) {
        INT_S32 lo = get_byte(s);
        INT_S32 hi = get_byte(s);
        cut_short |= lo < 0 || hi < 0;
        // Little-endian field length; for example lo 5 and hi 1 skip 261 bytes.
        INT_S32 length = cut_short ? 0 : lo | (hi << 8);
        while (length-- > 0 && !cut_short) cut_short = get_byte(s) < 0;
    }
    if (flags & FLAG_NAME) {
        INT_S32 c;
        // Name and comment are NUL-terminated: the loop stops at the NUL (0) or at the end of
        // input (-1).
        while ((c = get_byte(s)) > 0) {
        }
        cut_short |= c < 0;
    }
    if (flags & FLAG_COMMENT) {
        INT_S32 c;
        while ((c = get_byte(s)) > 0) {
        }
        cut_short |= c < 0;
    }
    // The header CRC is consumed, not checked.
    if (flags & FLAG_HEADER_CRC) {
        cut_short |= get_byte(s) < 0;
        cut_short |= get_byte(s) < 0;
    }
    // A read failure seen by get_byte outranks a data error.
    if (s->status == GZIP_FILE_ERROR) return;
    s->status = cut_short ? GZIP_DATA_ERROR : GZIP_OK;
}

bool put_long(FILE* file, INT_U32 value) {
    // Least significant byte first, the order get_long reads back.
    INT_U8 bytes[4] = {static_cast<INT_U8>(value), static_cast<INT_U8>(value >> 8), static_cast<INT_U8>(value >> 16),
                       static_cast<INT_U8>(value >> 24)};
    return fwrite(bytes, 1, 4, file) == 4;
}

// Writes out pending output and deflates with the flush mode until deflate
// has nothing more to give.
INT_S32 do_flush(GZIP_STREAM* s, INT_S32 flush) {
    bool done = false;
    // No new input is fed; only what deflate already holds is flushed.
    s->zstream.avail_in = 0;
    for (;;) {
        // Bytes deflate has produced since the buffer was last emptied.
        uInt pending = GZIP_BUFFER_SIZE - s->zstream.avail_out;
        if (pending != 0) {
            if (fwrite(s->output_buffer, 1, pending, s->file) != pending) {
                s->status = GZIP_FILE_ERROR;
                return GZIP_FILE_ERROR;
            }
            s->zstream.next_out = s->output_buffer;
            s->zstream.avail_out = GZIP_BUFFER_SIZE;
        }
        // After deflate reports it is done, the loop runs once more so that the last call's output
        // is written before breaking.
        if (done) break;
        s->status = deflate(&s->zstream, flush);
        // The second of two consecutive flushes has nothing to do.
        if (pending == 0 && s->status == Z_BUF_ERROR) s->status = Z_OK;
        // Room left in the output buffer means deflate had nothing more to give.
        done = s->zstream.avail_out != 0 || s->status == Z_STREAM_END;
        if (s->status != Z_OK && s->status != Z_STREAM_END) break;
    }
    // Z_STREAM_END from Z_FINISH counts as success, which is what finish_stream tests for before
    // writing the trailer.
    return s->status == Z_STREAM_END ? Z_OK : s->status;
}

GZIP_STREAM* open_stream(const char* path, FILE* given, const char* mode) {
    if (mode == nullptr) return nullptr;
    GZIP_STREAM* s = static_cast<GZIP_STREAM*>(calloc(1, sizeof(GZIP_STREAM)));
    if (s == nullptr) return nullptr;
    // The running CRC starts at crc32's initial value; gzip_read and gzip_write extend it.
    s->crc = static_cast<INT_U32>(crc32(0L, Z_NULL, 0));
    s->path = text_copy(path);
    if (s->path == nullptr) {
        free(s);
        return nullptr;
    }

    INT_S32 level = Z_DEFAULT_COMPRESSION;
    INT_S32 strategy = Z_DEFAULT_STRATEGY;
    char fopen_mode[FOPEN_MODE_MAX + 1];
    INT_S32 kept = 0;
    // Example: "wb9" gives mode 'w', level 9 and fopen mode "wb"; "ab" also writes, and fopen
    // appends a new member. When both 'r' and 'w' appear, the later one wins.
    for (const char* p = mode; *p; p++) {
        if (*p == 'r') s->mode = 'r';
        if (*p == 'w' || *p == 'a') s->mode = 'w';
        if (*p >= '0' && *p <= '9') {
            level = *p - '0';
        } else if (*p == 'f') {
            strategy = Z_FILTERED;
        } else if (*p == 'h') {
            strategy = Z_HUFFMAN_ONLY;
        } else if (kept < FOPEN_MODE_MAX) {
            fopen_mode[kept++] = *p;
        }
    }
    fopen_mode[kept] = 0;
    // Mode text with no 'r', 'w' or 'a' opens nothing.
    if (s->mode == 0) {
        free_stream(s);
        return nullptr;
    }

    INT_S32 result;
    if (s->mode == 'w') {
        // Negative window bits select raw deflate with no zlib wrapper, since the gzip framing is
        // written here; 8 is the memory level.
        result = deflateInit2(&s->zstream, level, Z_DEFLATED, -MAX_WBITS, 8, strategy);
        s->output_buffer = static_cast<INT_U8*>(malloc(GZIP_BUFFER_SIZE));
        s->zstream.next_out = s->output_buffer;
        if (result != Z_OK || s->output_buffer == nullptr) {
            free_stream(s);
            return nullptr;
        }
    } else {
        s->input_buffer = static_cast<INT_U8*>(malloc(GZIP_BUFFER_SIZE));
        s->zstream.next_in = s->input_buffer;
        // Raw inflate for the same reason; read_header and gzip_read handle the gzip framing.
        result = inflateInit2(&s->zstream, -MAX_WBITS);
        if (result != Z_OK || s->input_buffer == nullptr) {
            free_stream(s);
            return nullptr;
        }
    }
    s->zstream.avail_out = GZIP_BUFFER_SIZE;

    // A given FILE is used where it stands, and its stream path is "".
    s->file = given ? given : fopen(path, fopen_mode);
    if (s->file == nullptr) {
        free_stream(s);
        return nullptr;
    }

    if (s->mode == 'w') {
        const INT_U8 header[10] = {GZIP_MAGIC_0, GZIP_MAGIC_1, Z_DEFLATED, 0, 0, 0, 0, 0, 0, GZIP_OS_CODE};
        if (fwrite(header, 1, sizeof header, s->file) != sizeof header) {
            // Only a FILE this call opened is closed; a given one stays the caller's.
            if (!given) fclose(s->file);
            free_stream(s);
            return nullptr;
        }
        s->start_position = 10;
    } else {
        read_header(s, true);
        // ftell is past everything fread buffered, so subtracting the unread avail_in bytes gives
        // where gzip_read's data begins. Example: a 100-byte file with a 10-byte header read in
        // one fread gives ftell 100 and avail_in 90, so start 10.
        long at = ftell(s->file);
        s->start_position = at < 0 ? 0 : static_cast<INT_S32>(at - static_cast<long>(s->zstream.avail_in));
    }
    return s;
}

// Finishes the stream and frees it; the FILE is closed only when asked.
INT_S32 finish_stream(GZIP_STREAM* s, bool close_file) {
    if (s == nullptr) return GZIP_STREAM_ERROR;
    // The trailer is written only after a successful Z_FINISH flush: the CRC, then total_in cut to
    // 32 bits.
    if (s->mode == 'w' && do_flush(s, Z_FINISH) == Z_OK) {
        if (!put_long(s->file, s->crc) || !put_long(s->file, static_cast<INT_U32>(s->zstream.total_in))) {
            s->status = GZIP_FILE_ERROR;
        } else if (!close_file && fflush(s->file) != 0) {
            // The caller keeps the FILE; report a failed write now.
            s->status = GZIP_FILE_ERROR;
        }
    }
    // Status and FILE are saved before free_stream frees s.
    INT_S32 status = s->status;
    FILE* file = s->file;
    INT_S32 result = free_stream(s);
    if (close_file && file && fclose(file) != 0) result = GZIP_FILE_ERROR;
    // A negative stored status overrides the close result, so an earlier write or data error is
    // still reported here.
    if (status < 0) result = status;
    return result;
}

// Reads and discards length bytes; false when they could not all be read.
bool skip_forward(GZIP_STREAM* s, INT_S64 length) {
    // In read mode open_stream allocates only the input buffer, so the output buffer is made here
    // as scratch space.
    if (length > 0 && s->output_buffer == nullptr) {
        s->output_buffer = static_cast<INT_U8*>(malloc(GZIP_BUFFER_SIZE));
        if (s->output_buffer == nullptr) return false;
    }
    while (length > 0) {
        INT_U32 size = length < GZIP_BUFFER_SIZE ? static_cast<INT_U32>(length) : GZIP_BUFFER_SIZE;
        INT_S32 n = gzip_read(s, s->output_buffer, size);
        // End of data or an error before length bytes arrived.
        if (n <= 0) return false;
        length -= n;
    }
    return true;
}

} // namespace

GZIP_STREAM* gzip_open_file(FILE* file, const char* mode) {
    if (file == nullptr) return nullptr;
    return open_stream("", file, mode);
}

GZIP_STREAM* gzip_open(const char* path, const char* mode) {
    if (path == nullptr) return nullptr;
    return open_stream(path, nullptr, mode);
}

INT_S32 gzip_read(GZIP_STREAM* s, INT_U8* buffer, INT_U32 length) {
    if (s == nullptr || s->mode != 'r') return GZIP_STREAM_ERROR;
    if (s->status == GZIP_DATA_ERROR || s->status == GZIP_FILE_ERROR) return -1;
    if (s->status == GZIP_END) return 0;
    // The count is returned as INT_S32, so one call produces at most INT_MAX bytes.
    if (length > INT_MAX) length = INT_MAX;
    if (length == 0) return 0;

    // Transparent input: bytes read_header buffered are handed out first, then the rest is read
    // straight into the caller's buffer. Both totals advance so tell and seek work as for
    // compressed data.
    if (s->transparent) {
        INT_U32 n = s->zstream.avail_in < length ? s->zstream.avail_in : length;
        if (n > 0) {
            memcpy(buffer, s->zstream.next_in, n);
            s->zstream.next_in += n;
            s->zstream.avail_in -= n;
        }
        if (n < length) {
            // A short read marks the end of input; ferror decides whether it is also an error.
            size_t got = s->input_ended ? 0 : fread(buffer + n, 1, length - n, s->file);
            if (got < length - n) {
                s->input_ended = true;
                if (ferror(s->file)) s->status = GZIP_FILE_ERROR;
            }
            n += static_cast<INT_U32>(got);
        }
        s->zstream.total_in += n;
        s->zstream.total_out += n;
        return static_cast<INT_S32>(n);
    }

    // Each member's CRC covers only its own output; start moves to the member boundary so the next
    // member is summed afresh.
    INT_U8* start = buffer;  // first byte not yet in the CRC
    s->zstream.next_out = buffer;
    s->zstream.avail_out = length;
    while (s->zstream.avail_out != 0) {
        // At end of file inflate still runs without input and returns Z_BUF_ERROR, which marks
        // cut-short data; only a read error breaks here.
        if (s->zstream.avail_in == 0 && !refill_input(s) && s->status == GZIP_FILE_ERROR) break;
        INT_S32 result = inflate(&s->zstream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            s->crc = static_cast<INT_U32>(crc32(s->crc, start, static_cast<uInt>(s->zstream.next_out - start)));
            start = s->zstream.next_out;
            INT_U32 stored_crc = 0;
            INT_U32 stored_length = 0;
            // The CRC must match the output; the length field is only consumed.
            if (!get_long(s, &stored_crc) || stored_crc != s->crc || !get_long(s, &stored_length)) {
                s->status = GZIP_DATA_ERROR;
            } else {
                // Concatenated members read as one stream.
                read_header(s, false);
                if (s->status == GZIP_OK) {
                    uLong total_in = s->zstream.total_in;
                    uLong total_out = s->zstream.total_out;
                    // inflateReset clears the totals, so they are saved and restored to keep
                    // positions counting across members for gzip_seek and gzip_tell.
                    inflateReset(&s->zstream);
                    s->zstream.total_in = total_in;
                    s->zstream.total_out = total_out;
                    s->crc = static_cast<INT_U32>(crc32(0L, Z_NULL, 0));
                }
            }
        } else if (result == Z_BUF_ERROR) {
            // No progress with the input used up: the data was cut short.
            s->status = GZIP_DATA_ERROR;
        } else if (result != Z_OK) {
            s->status = result == Z_STREAM_ERROR ? GZIP_STREAM_ERROR : GZIP_DATA_ERROR;
        }
        // Any status but GZIP_OK, GZIP_END included, stops the loop; the bytes produced so far are
        // still returned.
        if (s->status != GZIP_OK) break;
    }
    // Adds the output since the last member boundary to the CRC.
    s->crc = static_cast<INT_U32>(crc32(s->crc, start, static_cast<uInt>(s->zstream.next_out - start)));
    return static_cast<INT_S32>(length - s->zstream.avail_out);
}

INT_S32 gzip_getc(GZIP_STREAM* s) {
    INT_U8 c;
    // End of data and error both give -1.
    return gzip_read(s, &c, 1) == 1 ? c : -1;
}

char* gzip_gets(GZIP_STREAM* s, char* buffer, INT_S32 size) {
    if (buffer == nullptr || size <= 0 || s == nullptr || s->mode != 'r') return nullptr;
    INT_S32 stored = 0;
    // Reads one byte at a time up to size - 1, keeping the newline and stopping after it.
    while (stored < size - 1) {
        INT_U8 c;
        if (gzip_read(s, &c, 1) != 1) break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[stored] = 0;
    // Null only when nothing was read and there was room to read; size 1 returns an empty string.
    if (stored == 0 && size > 1) return nullptr;
    return buffer;
}

INT_S32 gzip_write(GZIP_STREAM* s, const INT_U8* buffer, INT_U32 length) {
    if (s == nullptr || s->mode != 'w') return GZIP_STREAM_ERROR;
    // A stored error makes later writes take nothing and return 0.
    if (s->status < 0 && s->status != Z_BUF_ERROR) return 0;
    if (length > INT_MAX) length = INT_MAX;
    // deflate reads the caller's buffer in place; nothing is copied.
    s->zstream.next_in = const_cast<Bytef*>(buffer);
    s->zstream.avail_in = length;
    while (s->zstream.avail_in != 0) {
        // The output buffer is written only when completely full; a partial one waits for
        // gzip_flush or close.
        if (s->zstream.avail_out == 0) {
            s->zstream.next_out = s->output_buffer;
            if (fwrite(s->output_buffer, 1, GZIP_BUFFER_SIZE, s->file) != static_cast<size_t>(GZIP_BUFFER_SIZE)) {
                s->status = GZIP_FILE_ERROR;
                break;
            }
            s->zstream.avail_out = GZIP_BUFFER_SIZE;
        }
        s->status = deflate(&s->zstream, Z_NO_FLUSH);
        if (s->status != Z_OK) break;
    }
    // The CRC covers only bytes deflate took, so after a failed write the short count and the CRC
    // agree.
    INT_U32 taken = length - s->zstream.avail_in;
    // Cleared so no later deflate call reads the caller's buffer after this returns.
    s->zstream.avail_in = 0;
    s->crc = static_cast<INT_U32>(crc32(s->crc, buffer, taken));
    return static_cast<INT_S32>(taken);
}

INT_S32 gzip_putc(GZIP_STREAM* s, INT_S32 c) {
    INT_U8 byte = static_cast<INT_U8>(c);
    return gzip_write(s, &byte, 1) == 1 ? byte : -1;
}

INT_S32 gzip_puts(GZIP_STREAM* s, const char* text) {
    if (text == nullptr) return 0;
    return gzip_write(s, reinterpret_cast<const INT_U8*>(text), static_cast<INT_U32>(strlen(text)));
}

INT_S32 gzip_printf(GZIP_STREAM* s, const char* format, ...) {
    if (s == nullptr || s->mode != 'w') return GZIP_STREAM_ERROR;
    char text[PRINTF_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length it needed; for example 5000 is cut to 4095, the bytes that fit.
    INT_S32 length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Covers empty output and a negative formatting error.
    if (length <= 0) return 0;
    if (length >= PRINTF_BUFFER_SIZE) length = PRINTF_BUFFER_SIZE - 1;
    return gzip_write(s, reinterpret_cast<const INT_U8*>(text), static_cast<INT_U32>(length));
}

INT_S32 gzip_flush(GZIP_STREAM* s, INT_S32 flush) {
    if (s == nullptr || s->mode != 'w') return GZIP_STREAM_ERROR;
    // do_flush writes all pending output first; fflush then pushes it to the file.
    INT_S32 result = do_flush(s, flush);
    if (result != Z_OK) return result;
    if (fflush(s->file) != 0) {
        s->status = GZIP_FILE_ERROR;
        return GZIP_FILE_ERROR;
    }
    return s->status == Z_STREAM_END ? Z_OK : s->status;
}

INT_S32 gzip_set_params(GZIP_STREAM* s, INT_S32 level, INT_S32 strategy) {
    if (s == nullptr || s->mode != 'w') return GZIP_STREAM_ERROR;
    for (;;) {
        if (s->zstream.avail_out == 0) {
            s->zstream.next_out = s->output_buffer;
            if (fwrite(s->output_buffer, 1, GZIP_BUFFER_SIZE, s->file) != static_cast<size_t>(GZIP_BUFFER_SIZE)) {
                s->status = GZIP_FILE_ERROR;
                return GZIP_FILE_ERROR;
            }
            s->zstream.avail_out = GZIP_BUFFER_SIZE;
        }
        INT_S32 result = deflateParams(&s->zstream, level, strategy);
        // zlib flushes the old parameters' block first and may need more room.
        if (result == Z_BUF_ERROR && s->zstream.avail_out == 0) continue;
        return result;
    }
}

INT_S32 gzip_seek(GZIP_STREAM* s, INT_S32 offset, INT_S32 whence) {
    if (s == nullptr || s->status == GZIP_FILE_ERROR || s->status == GZIP_DATA_ERROR) return -1;

    // Only SEEK_END with offset 0 on a reading stream works: it reads to the end and returns the
    // total uncompressed length.
    if (whence == SEEK_END) {
        if (offset != 0 || s->mode != 'r') return -1;
        if (s->output_buffer == nullptr) {
            s->output_buffer = static_cast<INT_U8*>(malloc(GZIP_BUFFER_SIZE));
            if (s->output_buffer == nullptr) return -1;
        }
        for (;;) {
            INT_S32 n = gzip_read(s, s->output_buffer, GZIP_BUFFER_SIZE);
            if (n < 0) return -1;
            if (n == 0) break;
        }
        return static_cast<INT_S32>(s->zstream.total_out);
    }
    if (whence != SEEK_SET && whence != SEEK_CUR) return -1;

    // Writing seeks only forward, filling the gap with zero bytes from a calloc'd buffer. Example:
    // total_in 100 and SEEK_SET 150 write 50 zeros.
    if (s->mode == 'w') {
        INT_S64 ahead = offset;
        if (whence == SEEK_SET) ahead -= static_cast<INT_S64>(s->zstream.total_in);
        if (ahead < 0) return -1;
        if (s->input_buffer == nullptr) {
            s->input_buffer = static_cast<INT_U8*>(calloc(1, GZIP_BUFFER_SIZE));
            if (s->input_buffer == nullptr) return -1;
        }
        while (ahead > 0) {
            INT_U32 size = ahead < GZIP_BUFFER_SIZE ? static_cast<INT_U32>(ahead) : GZIP_BUFFER_SIZE;
            INT_S32 n = gzip_write(s, s->input_buffer, size);
            if (n <= 0) return -1;
            ahead -= n;
        }
        return static_cast<INT_S32>(s->zstream.total_in);
    }

    // Read positions count uncompressed bytes, as total_out does.
    INT_S64 target = offset;
    if (whence == SEEK_CUR) target += static_cast<INT_S64>(s->zstream.total_out);
    if (target < 0 || target > INT_MAX) return -1;

    // Transparent data maps one to one onto the file, so the FILE is sought directly from
    // start_position.
    if (s->transparent) {
        s->zstream.avail_in = 0;
        s->zstream.next_in = s->input_buffer;
        if (fseek(s->file, s->start_position + static_cast<long>(target), SEEK_SET) != 0) return -1;
        s->input_ended = false;
        if (s->status == GZIP_END) s->status = GZIP_OK;
        s->zstream.total_in = static_cast<uLong>(target);
        s->zstream.total_out = static_cast<uLong>(target);
        return static_cast<INT_S32>(target);
    }

    // A backward seek rewinds and inflates again from the start; a forward one reads on and
    // discards the bytes.
    if (target < static_cast<INT_S64>(s->zstream.total_out)) {
        if (gzip_rewind(s) < 0) return -1;
    }
    if (!skip_forward(s, target - static_cast<INT_S64>(s->zstream.total_out))) return -1;
    return static_cast<INT_S32>(s->zstream.total_out);
}

// Clears any stored status, errors included, and returns to start_position.
INT_S32 gzip_rewind(GZIP_STREAM* s) {
    if (s == nullptr || s->mode != 'r') return -1;
    s->status = GZIP_OK;
    s->input_ended = false;
    s->zstream.avail_in = 0;
    s->zstream.next_in = s->input_buffer;
    s->crc = static_cast<INT_U32>(crc32(0L, Z_NULL, 0));
    if (!s->transparent) inflateReset(&s->zstream);
    s->zstream.total_in = 0;
    s->zstream.total_out = 0;
    // Returns fseek's result: 0 on success.
    return fseek(s->file, s->start_position, SEEK_SET);
}

INT_S32 gzip_tell(GZIP_STREAM* s) {
    // With offset 0 a reading stream skips nothing and reports total_out; a writing stream writes
    // nothing and reports total_in.
    return gzip_seek(s, 0, SEEK_CUR);
}

bool gzip_eof(GZIP_STREAM* s) {
    if (s == nullptr || s->mode != 'r') return false;
    // True once the file has hit its end, which can happen while buffered input is still to be
    // returned.
    return s->input_ended;
}

INT_S32 gzip_close(GZIP_STREAM* s) {
    return finish_stream(s, true);
}

INT_S32 gzip_close_keep_file(GZIP_STREAM* s) {
    return finish_stream(s, false);
}

// The text "path: message" is rebuilt into s->message on each call; the pointer stays with the
// stream until the next call or close.
const char* gzip_error(GZIP_STREAM* s, INT_S32* code) {
    if (s == nullptr) {
        if (code) *code = GZIP_STREAM_ERROR;
        return "stream error";
    }
    if (code) *code = s->status;
    if (s->status == GZIP_OK) return "";
    const char* text;
    if (s->status == GZIP_FILE_ERROR) {
        text = "";
    } else {
        text = s->zstream.msg;
        // zError names the status code when zlib left no message.
        if (text == nullptr || *text == 0) text = zError(s->status);
    }
    std::string joined = std::string(s->path) + ": " + text;
    if (!text_replace(&s->message, joined.c_str())) return "";
    return s->message;
}
