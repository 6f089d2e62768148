/*
 * Converts between the program's internal 8-bit text, UTF-8 and UTF-16, and also provides
 * case-blind search, line-safe output and printf into strings. Decoding goes through
 * internal_text_characters, which feeds the ",XXXX" groups of each run to join_units so surrogate
 * pairs are joined; the UTF-8 and UTF-16 outputs are built from that character list. Encoding goes
 * through INTERNAL_TEXT_WRITER, whose run flag decides when a marker must open or close a run, so
 * finish must follow the last put. utf8_sequence is the single UTF-8 check shared by
 * utf8_to_internal and line_safe.
 */
#include "foundation/text_utils.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace {

// Casting to unsigned char first keeps bytes from 0x80 up, which are negative where char is
// signed, inside the range toupper accepts.
inline int upper(char c) { return toupper(static_cast<unsigned char>(c)); }

} // namespace

// Tries each start position in turn and compares forward ignoring case. It returns a pointer into
// text at the first full match, so "LOWO" in "HelloWorld" gives text + 3. Null input or an empty
// pattern gives null.
const char* find_nocase(const char* text, const char* pattern) {
    if (!text || !pattern || !pattern[0]) return nullptr;
    for (const char* start = text; *start; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p && *t && upper(*t) == upper(*p)) {
            ++t;
            ++p;
        }
        // The whole pattern was consumed, so the bytes from start match it.
        if (!*p) return start;
        // The text ran out first: no later start can match either.
        if (!*t) return nullptr;
    }
    return nullptr;
}

// ---- the text codec ----------------------------------------------------------

namespace {

// Value of one hexadecimal digit in either case, or -1 for any other byte, including the
// terminating zero.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One ",XXXX" group at p; -1 when there is none.
INT_S32 group_at(const char* p) {
    // Each digit is checked before the next is read, so a terminator inside the group stops the
    // check without reading past the text. ",00E9" gives 0xE9 and ",00G9" gives -1; a valid group
    // is never negative.
    if (p[0] != ',') return -1;
    INT_S32 v = 0;
    for (int i = 1; i <= 4; ++i) {
        int h = hex_digit(p[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// The UTF-16 leading-surrogate range; is_low covers the trailing range.
bool is_high(INT_U32 u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(INT_U32 u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 units into characters, pairs joined, lone surrogates replaced.
template <typename NEXT> void join_units(NEXT next_unit, std::vector<INT_U32>* out) {
    // next_unit returns the next unit, or a negative value at the end. One unit of look-ahead is
    // kept in following so a high surrogate can be paired. Example: D83D then DE00 give 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    INT_S32 unit = next_unit();
    while (unit >= 0) {
        INT_U32 u = static_cast<INT_U32>(unit);
        INT_S32 following = next_unit();
        if (is_high(u) && following >= 0 && is_low(static_cast<INT_U32>(following))) {
            out->push_back(0x10000 + ((u - 0xD800) << 10) + (static_cast<INT_U32>(following) - 0xDC00));
            // Both units were used, so a fresh unit is fetched instead of reusing following.
            unit = next_unit();
            continue;
        }
        // A surrogate reaching here has no partner. following becomes the next unit, so it is not
        // lost.
        out->push_back(is_high(u) || is_low(u) ? REPLACEMENT_CHARACTER : u);
        unit = following;
    }
}

} // namespace

// A marker opens a run only when a valid group follows it. Otherwise the marker byte is pushed as
// U+0001, like every other byte, which stands for the character of its unsigned value.
std::vector<INT_U32> internal_text_characters(const char* text) {
    std::vector<INT_U32> out;
    if (!text) return out;
    const char* p = text;
    while (*p) {
        if (*p == WIDE_CHAR_MARKER && group_at(p + 1) >= 0) {
            ++p;
            // The lambda moves p past each group it reads. At the first position without a group
            // it returns -1, which ends the run and leaves p there.
            join_units(
                [&p]() -> INT_S32 {
                    INT_S32 unit = group_at(p);
                    if (unit >= 0) p += 5;
                    return unit;
                },
                &out);
            // The closing marker is consumed when present; anything else after the run is read as
            // ordinary text on the next pass.
            if (*p == WIDE_CHAR_MARKER) ++p;
            continue;
        }
        out.push_back(static_cast<unsigned char>(*p));
        ++p;
    }
    return out;
}

// Picks one to four bytes by range. For example, U+00E9 gives C3 A9 (0xC0 | 0xE9 >> 6, then 0x80 |
// 0x29). Values past U+10FFFF and surrogates are replaced by U+FFFD first.
void append_utf8(std::string& out, INT_U32 cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHARACTER;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// True for the C0 controls and DEL; a tab passes only when keep_tab is set. Bytes from 0x80 up are
// never judged breaking here.
bool breaks_a_line(char c, bool keep_tab) {
    return (static_cast<unsigned char>(c) < 0x20 && !(keep_tab && c == '\t')) || c == 0x7F;
}

namespace {
// The length of the valid UTF-8 sequence that begins at p, with its
// character; 0 when p begins none. Overlong forms, surrogates and code
// points past U+10FFFF are not valid sequences. Reading stops at a byte
// that continues nothing, so the text's end is never passed.
int utf8_sequence(const unsigned char* p, INT_U32* character) {
    INT_U32 cp = *p;
    int extra = 0;
    // Lead bytes F0..F4 start four-byte forms. F5 and up, C0, C1 and stray continuation bytes
    // 80..BF fall to the zero return, while ASCII keeps extra at 0.
    if (cp >= 0xF0 && cp < 0xF5) {
        extra = 3;
        cp &= 0x07;
    } else if (cp >= 0xE0 && cp < 0xF0) {
        extra = 2;
        cp &= 0x0F;
    } else if (cp >= 0xC2 && cp < 0xE0) {
        extra = 1;
        cp &= 0x1F;
    } else if (cp >= 0x80) {
        return 0;
    }
    // Every continuation byte must look like 10xxxxxx. The terminating zero fails this test, so
    // reading stops at the text's end.
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Read the long way, E0 80 AE would be '.'.
    static const INT_U32 least[4] = {0, 0x80, 0x800, 0x10000};
    // least[extra] is the smallest value that needs that many bytes, so anything under it is an
    // overlong form. ED A0 80 decodes to 0xD800 and is rejected as a surrogate.
    if (extra > 0 && (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    *character = cp;
    return 1 + extra;
}
} // namespace

// A C1 control acts on many terminals (U+009B as CSI), and a byte that is
// not UTF-8 is one to a terminal that reads bytes. Each becomes one '?', as
// ls shows a name.
std::string line_safe(std::string text, bool keep_tab) {
    // Walks the bytes as UTF-8 sequences. An invalid byte becomes one '?' and advances one byte; a
    // control character becomes one '?' for its whole sequence; everything else is copied
    // unchanged.
    std::string out;
    out.reserve(text.size());
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    for (size_t i = 0; i < text.size();) {
        INT_U32 c = 0;
        int length = utf8_sequence(bytes + i, &c);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        // The range 0x7F..0x9F covers DEL and the C1 controls. The C1 controls arrive here only as
        // two-byte sequences such as C2 9B.
        bool control = (c < 0x20 && !(keep_tab && c == '\t')) || (c >= 0x7F && c <= 0x9F);
        if (control)
            out += '?';
        else
            out.append(text, i, static_cast<size_t>(length));
        i += static_cast<size_t>(length);
    }
    return out;
}

// Null text gives an empty string, since internal_text_characters returns no characters.
std::string internal_to_utf8(const char* text) {
    std::string out;
    for (INT_U32 c : internal_text_characters(text)) append_utf8(out, c);
    return out;
}

std::vector<INT_U16> internal_to_utf16(const char* text) {
    std::vector<INT_U16> out;
    for (INT_U32 c : internal_text_characters(text)) {
        // Characters past U+FFFF split into a surrogate pair: U+1F600 gives D83D DE00.
        if (c > 0xFFFF) {
            out.push_back(static_cast<INT_U16>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<INT_U16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<INT_U16>(c));
        }
    }
    return out;
}

namespace {
// U+0001 is the marker and U+0000 would end the text: both go in a run.
bool needs_run(INT_U32 c) { return c >= 0x100 || c == static_cast<INT_U32>(WIDE_CHAR_MARKER) || c == 0; }
} // namespace

// Mirrors put's branches without writing. A plain byte costs 1, or 2 when an open run must be
// closed first. A wide character costs 5 for one group or 10 for a pair, plus 1 when a run must be
// opened.
size_t INTERNAL_TEXT_WRITER::size_of(INT_U32 c) const {
    bool wide = needs_run(c);
    if (!wide) return run ? 2 : 1;
    return (run ? 0 : 1) + (c > 0xFFFF ? 10 : 5);
}

// The run flag persists between calls, so consecutive wide characters share one marker pair. For
// example, U+4E2D then 'A' give 0x01 ",4E2D" 0x01 "A".
void INTERNAL_TEXT_WRITER::put(INT_U32 c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHARACTER;
    bool wide = needs_run(c);
    if (!wide) {
        if (run) text += WIDE_CHAR_MARKER;
        run = false;
        text += static_cast<char>(c);
        return;
    }
    if (!run) text += WIDE_CHAR_MARKER;
    run = true;
    // Eight bytes hold a comma, four digits and the terminator.
    char group[8];
    // Characters past U+FFFF are written as two groups, high then low surrogate, which join_units
    // pairs again on reading.
    if (c > 0xFFFF) {
        snprintf(group, sizeof group, ",%04X", static_cast<unsigned>(0xD800 + ((c - 0x10000) >> 10)));
        text += group;
        c = 0xDC00 + ((c - 0x10000) & 0x3FF);
    }
    snprintf(group, sizeof group, ",%04X", static_cast<unsigned>(c));
    text += group;
}

// Without this step, a trailing run lacks its closing marker, and text appended later that began
// with a group would be read as part of the run.
void INTERNAL_TEXT_WRITER::finish() {
    if (run) text += WIDE_CHAR_MARKER;
    run = false;
}

// Invalid bytes stand for themselves. A lone E9, for instance, fails as a three-byte lead and is
// stored as the byte E9, that is, U+00E9.
std::string utf8_to_internal(const char* text) {
    INTERNAL_TEXT_WRITER w;
    if (!text) return w.text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        INT_U32 cp = 0;
        int length = utf8_sequence(p, &cp);
        if (length == 0) {
            // Not UTF-8: the byte stands for itself.
            cp = *p;
            length = 1;
        }
        p += length;
        w.put(cp);
    }
    w.finish();
    return w.text;
}

// The lambda stops at count or at the first zero unit, whichever comes first. Units then pass
// through join_units and the writer, so a lone DC00 becomes the run 0x01 ",FFFD" 0x01.
std::string utf16_to_internal(const INT_U16* units, size_t count) {
    std::vector<INT_U32> characters;
    size_t i = 0;
    join_units(
        [&]() -> INT_S32 {
            if (i >= count || units[i] == 0) return -1;
            return units[i++];
        },
        &characters);
    INTERNAL_TEXT_WRITER w;
    for (INT_U32 c : characters) w.put(c);
    w.finish();
    return w.text;
}

// ---- formatting ---------------------------------------------------------------

std::string vformat_text(const char* format, va_list args) {
    // The length is measured with a copy of args, because a va_list consumed by vsnprintf cannot
    // be read again. The text is then formatted into a buffer one byte longer, for the terminator,
    // and trimmed. A zero or negative count gives an empty string.
    std::string out;
    if (!format) return out;
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        vsnprintf(&out[0], out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    return out;
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat_text(format, args);
    va_end(args);
    return out;
}
