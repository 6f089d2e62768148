#include "foundation/text_file.h"

#include "foundation/text_utils.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool is_high_surrogate(INT_S32 c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(INT_S32 c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

TEXT_FILE::TEXT_FILE()
    : line_buffer_size(256), string_buffer_size(1024), buffer(nullptr), mode(TEXT_FILE_READ), file(nullptr),
      last_line_end(0), pushback{-1, -1, -1}, utf16(0), swap_bytes(0), utf8(1), pending(-1), line_cut(0),
      at_start(0), write_failed(0), buffer_made(0) {}

TEXT_FILE::~TEXT_FILE() {
    // The stream belongs to text_file_close; an object dropped while open
    // still must not leak it.
    if (file) close();
    free(buffer);
}

void TEXT_FILE::reset_state() {
    last_line_end = 0;
    pushback[0] = pushback[1] = pushback[2] = -1;
    pending = -1;
    utf16 = 0;
    swap_bytes = 0;
    line_cut = 0;
    at_start = 0;
    write_failed = 0;
}

bool TEXT_FILE::open_memory(char** bytes, size_t* size) {
    if (!bytes || !size) return false;
    if (file) close();
    reset_state();
    file = open_memstream(bytes, size);
    mode = TEXT_FILE_WRITE;
    utf8 = 1;
    return file != nullptr;
}

bool TEXT_FILE::open(const FOLDER* in_folder, const char* file_name, INT_S32 open_mode, bool want_utf16) {
    if (!file_name || !*file_name) return false;
    if (open_mode < TEXT_FILE_READ || open_mode > TEXT_FILE_APPEND) return false;
    if (file) close();
    reset_state();
    const FOLDER& where = in_folder ? *in_folder : folder;

    FILE* stream = nullptr;
    if (open_mode == TEXT_FILE_WRITE) {
        // Both are binary here; line ends are written as CR LF by put_byte.
        stream = where.open_file(file_name, want_utf16 ? "wb" : "w");
        if (!stream) return false;
        if (want_utf16) {
            utf16 = 1;
            if (fputc(0xFF, stream) == EOF || fputc(0xFE, stream) == EOF) {
                fclose(stream);
                return false;
            }
        }
    } else if (open_mode == TEXT_FILE_APPEND) {
        stream = where.open_file(file_name, "r+b");
        if (!stream) return false;
        int b0 = fgetc(stream);
        int b1 = b0 == EOF ? EOF : fgetc(stream);
        if (b0 == 0xFF && b1 == 0xFE) {
            utf16 = 1;
            fseek(stream, 0, SEEK_END);
        } else if (b0 == 0xFE && b1 == 0xFF) {
            // The system never writes big-endian text.
            fclose(stream);
            return false;
        } else {
            fseek(stream, 0, SEEK_END);
            if (ftell(stream) == 0 && want_utf16) {
                utf16 = 1;
                if (fputc(0xFF, stream) == EOF || fputc(0xFE, stream) == EOF) {
                    fclose(stream);
                    return false;
                }
            } else {
                fclose(stream);
                stream = where.open_file(file_name, "a+");
                if (!stream) return false;
            }
        }
    } else {
        stream = where.open_file(file_name, "rb");
        if (!stream) return false;
        int b0 = fgetc(stream);
        int b1 = (b0 == 0xFF || b0 == 0xFE) ? fgetc(stream) : EOF;
        if (b0 == 0xFF && b1 == 0xFE) {
            utf16 = 1;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            utf16 = 1;
            swap_bytes = 1;
        } else {
            // 8-bit or UTF-8 from the start; CR LF is paired by the readers.
            // Only a first byte that might have begun a mark needs the file
            // read again; any other is simply given back.
            clearerr(stream);
            if (b1 != EOF || (b0 != EOF && ungetc(b0, stream) == EOF)) fseek(stream, 0, SEEK_SET);
            at_start = 1;
        }
    }

    file = stream;
    mode = open_mode;
    if (in_folder) folder = *in_folder;
    name.set(file_name);
    return true;
}

bool TEXT_FILE::close() {
    if (!file) return true;
    bool ok = !write_failed;
    if (mode != TEXT_FILE_READ && (fflush(file) != 0 || ferror(file))) ok = false;
    if (fclose(file) != 0) ok = false;
    file = nullptr;
    return ok;
}

// --- reading ---

// The stream belongs to this file alone: read without taking its lock for
// every byte.
INT_S32 TEXT_FILE::next_byte() { return getc_unlocked(file); }

INT_S32 TEXT_FILE::next_unit() {
    int b0 = getc_unlocked(file);
    if (b0 == EOF) return -1;
    int b1 = getc_unlocked(file);
    if (b1 == EOF) return -1;
    return swap_bytes ? (b0 << 8) | b1 : (b1 << 8) | b0;
}

INT_S32 TEXT_FILE::next_code_point() {
    if (!file) return -1;
    if (utf16) return next_unit();
    if (pushback[0] >= 0) {
        INT_S32 c = pushback[0];
        pushback[0] = pushback[1];
        pushback[1] = pushback[2];
        pushback[2] = -1;
        return c;
    }
    for (;;) {
        INT_S32 lead = next_byte();
        if (lead == EOF) return -1;
        bool first = at_start != 0;
        at_start = 0;
        if (!utf8 || lead < 0x80) return lead;

        INT_S32 length, code;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            utf8 = 0;
            return lead;
        }

        INT_S32 read[3];
        INT_S32 count = 0;
        bool broken = false;
        for (INT_S32 i = 1; i < length; i++) {
            INT_S32 c = next_byte();
            if (c == EOF) {
                broken = true;
                break;
            }
            read[count++] = c;
            if ((c & 0xC0) != 0x80) {
                broken = true;
                break;
            }
            code = (code << 6) | (c & 0x3F);
        }
        if (broken) {
            // Not UTF-8 after all: the rest of the file is Latin-1.
            utf8 = 0;
            for (INT_S32 i = 0; i < count; i++) pushback[i] = read[i];
            return lead;
        }
        if (first && length == 3 && code == 0xFEFF) continue;
        return code;
    }
}

bool TEXT_FILE::read_code_point(INT_S32* out) {
    if (!file || mode != TEXT_FILE_READ) return false;
    if (pending >= 0) {
        *out = pending;
        pending = -1;
        return true;
    }
    for (;;) {
        INT_S32 c = next_code_point();
        if (c < 0) return false;
        if (c == '\r') {
            last_line_end = '\r';
            *out = '\n';
            return true;
        }
        if (c == '\n') {
            bool pair = last_line_end == '\r';
            last_line_end = pair ? 0 : '\n';
            if (pair) continue;
            *out = '\n';
            return true;
        }
        last_line_end = 0;
        *out = c;
        return true;
    }
}

void TEXT_FILE::unread_code_point(INT_S32 code_point) { pending = code_point; }

bool TEXT_FILE::read_char(char* out) {
    INT_S32 c;
    if (!out || !read_code_point(&c)) return false;
    *out = static_cast<char>(c & 0xFF);
    return true;
}

// Printable ASCII bytes are themselves in every 8-bit and UTF-8 file and
// need no decoding: a run of them goes straight into the line, which is most
// of what a text file holds. Anything else is given back for read_code_point.
INT_S32 TEXT_FILE::read_plain_run(char* out, INT_S32 pos, INT_S32 limit, bool* any) {
    if (utf16 || pending >= 0 || pushback[0] >= 0 || at_start) return pos;
    const INT_S32 start = pos;
    while (pos < limit) {
        int b = getc_unlocked(file);
        // One comparison for the range 0x20-0x7E; EOF falls outside it too.
        if (static_cast<unsigned>(b - 0x20) > 0x7E - 0x20) {
            if (b != EOF) ungetc(b, file);
            break;
        }
        out[pos++] = static_cast<char>(b);
    }
    if (pos > start) {
        last_line_end = 0;
        *any = true;
    }
    return pos;
}

bool TEXT_FILE::read_line(char* out, bool single_line, INT_S16 size) {
    line_cut = 0;
    if (!out || size <= 0) return false;
    out[0] = 0;
    if (!file || mode != TEXT_FILE_READ) return false;

    const INT_S32 limit = size - 1;
    // A buffer that holds no character: nothing is read, so nothing is lost.
    if (limit < 1) return false;
    INT_S32 pos = 0;
    bool run = false;
    bool any = false;
    INT_S32 c;
    for (;;) {
        if (!run) pos = read_plain_run(out, pos, limit, &any);
        if (!read_code_point(&c)) break;
        if (c == '\n' && single_line) {
            any = true;
            break;
        }
        if (c < 0x100) {
            INT_S32 need = (run ? 1 : 0) + 1;
            if (pos + need > limit) {
                pending = c;
                line_cut = 1;
                break;
            }
            if (run) {
                out[pos++] = WIDE_CHAR_ESCAPE;
                run = false;
            }
            out[pos++] = static_cast<char>(c);
            any = true;
            continue;
        }
        // Characters above 0xFFFF travel as a surrogate pair of groups.
        INT_S32 units[2];
        INT_S32 unit_count = 1;
        if (c > 0x10FFFF) c = static_cast<INT_S32>(REPLACEMENT_CHARACTER);
        if (c > 0xFFFF) {
            units[0] = 0xD800 + ((c - 0x10000) >> 10);
            units[1] = 0xDC00 + ((c - 0x10000) & 0x3FF);
            unit_count = 2;
        } else {
            units[0] = c;
        }
        INT_S32 need = (run ? 0 : 1) + 5 * unit_count + 1;
        if (pos == 0 && need > limit) {
            // A buffer too small for any group: the character comes back cut
            // to its low 8 bits, as read_char gives it, rather than lost.
            INT_S32 low = c & 0xFF;
            out[pos++] = static_cast<char>(low ? low : '?');
            any = true;
            continue;
        }
        if (pos + need > limit) {
            pending = c;
            line_cut = 1;
            break;
        }
        if (!run) {
            out[pos++] = WIDE_CHAR_ESCAPE;
            run = true;
        }
        for (INT_S32 i = 0; i < unit_count; i++) {
            snprintf(out + pos, 6, ",%04X", static_cast<unsigned>(units[i]));
            pos += 5;
        }
        any = true;
    }
    if (run) out[pos++] = WIDE_CHAR_ESCAPE;
    out[pos] = 0;
    return any;
}

// The file's own buffer of string_buffer_size bytes, made on first use.
char* TEXT_FILE::file_buffer(INT_S32* size) {
    INT_S32 wanted = string_buffer_size < 2 ? 2 : string_buffer_size;
    if (!buffer || buffer_made != wanted) {
        char* made = static_cast<char*>(realloc(buffer, static_cast<size_t>(wanted)));
        if (!made) return nullptr;
        buffer = made;
        buffer_made = wanted;
    }
    *size = wanted;
    return buffer;
}

bool TEXT_FILE::read_line_string(VEXO_STRING* out) {
    if (!out || !file || mode != TEXT_FILE_READ) return false;
    INT_S32 size;
    if (!file_buffer(&size)) return false;
    if (size > 32767) size = 32767;
    if (!read_line(buffer, true, static_cast<INT_S16>(size))) return false;
    out->set(buffer);
    return true;
}

// --- writing ---

bool TEXT_FILE::put_byte(INT_S32 byte) {
    // 8-bit files are text: each line feed is written as CR LF.
    if (byte == '\n' && fputc('\r', file) == EOF) {
        write_failed = 1;
        return false;
    }
    if (fputc(byte & 0xFF, file) == EOF) {
        write_failed = 1;
        return false;
    }
    return true;
}

bool TEXT_FILE::put_unit(INT_S32 unit) {
    if (fputc(unit & 0xFF, file) == EOF || fputc((unit >> 8) & 0xFF, file) == EOF) {
        write_failed = 1;
        return false;
    }
    return true;
}

bool TEXT_FILE::put_code_point(INT_S32 code_point) {
    if (!file || mode == TEXT_FILE_READ) return false;
    if (utf16) {
        if (code_point == '\n') return put_unit('\r') && put_unit('\n');
        if (code_point > 0xFFFF && code_point <= 0x10FFFF) {
            INT_S32 c = code_point - 0x10000;
            return put_unit(0xD800 + (c >> 10)) && put_unit(0xDC00 + (c & 0x3FF));
        }
        return put_unit(code_point);
    }
    if (!utf8 || code_point < 0x80) return put_byte(code_point);
    std::string bytes;
    append_utf8(bytes, static_cast<INT_U32>(code_point));
    for (char byte : bytes)
        if (!put_byte(static_cast<unsigned char>(byte))) return false;
    return true;
}

bool TEXT_FILE::put_text_character(INT_S32 code_point) {
    if (utf16) {
        if (code_point == '\n') return put_unit('\r') && put_unit('\n');
        return put_unit(code_point);
    }
    return put_code_point(code_point);
}

bool TEXT_FILE::put_char(char c) {
    if (!file || mode == TEXT_FILE_READ) return false;
    return put_text_character(static_cast<unsigned char>(c));
}

bool TEXT_FILE::write_string(const char* text) {
    if (!file || mode == TEXT_FILE_READ) return false;
    if (!text) return true;
    // A high surrogate waits for its partner so that an 8-bit file gets the
    // one real character; UTF-16 files take the units as they are.
    INT_S32 held = -1;
    auto emit = [&](INT_S32 c) -> bool {
        if (held >= 0) {
            INT_S32 high = held;
            held = -1;
            if (is_low_surrogate(c)) return put_text_character(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
            if (!put_text_character(high)) return false;
        }
        if (!utf16 && utf8 && is_high_surrogate(c)) {
            held = c;
            return true;
        }
        return put_text_character(c);
    };

    // One character at a time, as the text codec reads it; characters
    // above U+FFFF come as their surrogate pair, so that the held logic
    // above writes them whole.
    for (INT_U32 c : internal_text_characters(text)) {
        if (c > 0xFFFF) {
            if (!emit(static_cast<INT_S32>(0xD800 + ((c - 0x10000) >> 10))) ||
                !emit(static_cast<INT_S32>(0xDC00 + ((c - 0x10000) & 0x3FF))))
                return false;
        } else if (!emit(static_cast<INT_S32>(c))) {
            return false;
        }
    }
    if (held >= 0) {
        INT_S32 high = held;
        held = -1;
        if (!put_text_character(high)) return false;
    }
    return true;
}

bool TEXT_FILE::printf(const char* format, ...) {
    if (!file || mode == TEXT_FILE_READ || !format) return false;
    INT_S32 size;
    if (!file_buffer(&size)) return false;
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, static_cast<size_t>(size), format, args);
    va_end(args);
    return write_string(buffer);
}

TEXT_FILE* text_file_open(const FOLDER* folder, const char* name, INT_S32 mode, bool utf16) {
    TEXT_FILE* text = new (std::nothrow) TEXT_FILE;
    if (!text) return nullptr;
    if (!text->open(folder, name, mode, utf16)) {
        delete text;
        return nullptr;
    }
    return text;
}

void text_file_close(TEXT_FILE** file) {
    if (!file || !*file) return;
    (*file)->close();
    delete *file;
    *file = nullptr;
}
