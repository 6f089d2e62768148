/*
 * Converts, folds, encodes and generates small texts for the rest of the program. Each function
 * stands alone on plain character buffers or VEXO_STRING results. Folding feeds comparison:
 * fold_accents and compare_folded both go through fold_accent, which uses fold_table for Latin-1
 * letters. The Base64 pair and the scramble pair are inverses whose size queries let a caller
 * allocate first and call again. ordinal_text, fold_accent and random_text without a buffer use
 * static storage, and duration_text builds each part in the shared scratch_string, so those
 * buffers change at the next such call.
 */
#include "foundation/utilities.h"

#include "foundation/random.h"
#include "host/host.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

const char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The scrambler's fixed mask, the same in both directions.
const INT_U8 SCRAMBLE_MASK = 0xA7;

// Maps one Base64 alphabet character to its 6-bit value. '=' and every other byte give -1, so the
// decoder must test for padding before calling.
INT_S32 base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Returns a string literal that outlives any call, or null for any byte not listed, including
// every byte below 0xC0.
const char* fold_table(unsigned char c) {
    if (c >= 0xC0 && c <= 0xC5) return "A";
    if (c == 0xC6) return "AE";
    if (c == 0xC7) return "C";
    if (c >= 0xC8 && c <= 0xCB) return "E";
    if (c >= 0xCC && c <= 0xCF) return "I";
    if (c == 0xD0) return "D";
    if (c == 0xD1) return "N";
    if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8) return "O";
    if (c >= 0xD9 && c <= 0xDC) return "U";
    if (c == 0xDD) return "Y";
    if (c >= 0xE0 && c <= 0xE5) return "a";
    if (c == 0xE6) return "ae";
    if (c == 0xE7) return "c";
    if (c >= 0xE8 && c <= 0xEB) return "e";
    if (c >= 0xEC && c <= 0xEF) return "i";
    if (c == 0xF0) return "d";
    if (c == 0xF1) return "n";
    if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8) return "o";
    if (c >= 0xF9 && c <= 0xFC) return "u";
    if (c == 0xFD) return "y";
    if (c == 0xFE) return "p";
    return nullptr;
}

} // namespace

// Only a null text yields the default in these three converters; text with no leading number, such
// as "abc", converts to 0.
INT_S32 text_to_int(const char* text, INT_S32 default_value) {
    return text ? static_cast<INT_S32>(strtol(text, nullptr, 10)) : default_value;
}

INT_U32 text_to_unsigned(const char* text, INT_U32 default_value) {
    return text ? static_cast<INT_U32>(strtoul(text, nullptr, 10)) : default_value;
}

FLOAT_64 text_to_double(const char* text, FLOAT_64 default_value) { return text ? strtod(text, nullptr) : default_value; }

void text_to_upper(char* text) {
    if (!text) return;
    // toupper gets the byte as unsigned char, since a negative char value is undefined for it.
    for (; *text; ++text) *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

const char* ordinal_text(INT_S16 n) {
    static char buffer[16];
    if (n == 0) {
        buffer[0] = 0;
        return buffer;
    }
    // The last two digits decide the teens: 112 gives 12 and keeps "th", while 122 reaches the
    // switch and gets "nd".
    INT_S32 hundreds = n % 100;
    const char* format = "%hdth";
    if (hundreds != 11 && hundreds != 12 && hundreds != 13) {
        switch (n % 10) {
        case 1: format = "%hdst"; break;
        case 2: format = "%hdnd"; break;
        case 3: format = "%hdrd"; break;
        default: break;
        }
    }
    snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

const char* fold_accent(char c, char* buffer) {
    static char own[2];
    if (!buffer) buffer = own;
    unsigned char u = static_cast<unsigned char>(c);
    // A folded letter comes back as a literal and buffer is left untouched; only ASCII and the '?'
    // replacement use the buffer.
    if (const char* folded = fold_table(u)) return folded;
    buffer[0] = u < 0x80 ? c : '?';
    buffer[1] = 0;
    return buffer;
}

void fold_accents(const char* text, char* out, INT_S16 size) {
    if (!text || !out || size <= 0) return;
    out[0] = 0;
    INT_S32 used = 0;
    char one[2];
    for (; *text; ++text) {
        // Stopping at size - 3 leaves room for a two-character fold and its terminator: with size
        // 10 the loop still writes at used 6, reaching at most index 8 with the NUL.
        if (used >= size - 3) break;
        const char* folded = fold_accent(*text, one);
        size_t n = strlen(folded);
        // Copying n + 1 bytes keeps out terminated after every character, so an early break still
        // leaves a valid string.
        memcpy(out + used, folded, n + 1);
        used += static_cast<INT_S32>(n);
    }
}

INT_S32 compare_folded(const char* a, const char* b, bool case_insensitive) {
    bool a_empty = !a || !*a;
    bool b_empty = !b || !*b;
    // Null and "" rank equal and below any non-empty text.
    if (a_empty) return b_empty ? 0 : -1;
    if (b_empty) return 1;
    char fa_buffer[2], fb_buffer[2];
    // Each step compares the folds of one source character from each side, so a two-letter fold
    // such as "AE" is weighed against a single fold at the same position.
    for (; *a && *b; ++a, ++b) {
        const char* fa = fold_accent(*a, fa_buffer);
        const char* fb = fold_accent(*b, fb_buffer);
        int c = case_insensitive ? strcasecmp(fa, fb) : strcmp(fa, fb);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    // Equal up to the shorter text: the one that ended first ranks lower.
    if (!*a) return *b ? -1 : 0;
    return 1;
}

INT_S32 base64_encode(const void* data, INT_S32 length, char* out, INT_S32 size) {
    if (length < 0) length = 0;
    // Every started group of three bytes becomes four characters: 5 bytes give 4 × ((5 + 2) / 3) =
    // 8.
    INT_S32 encoded = 4 * ((length + 2) / 3);
    if (!out || size <= encoded || (!data && length > 0)) return encoded;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    char* o = out;
    for (INT_S32 i = 0; i < length; i += 3) {
        // Up to three bytes form a 24-bit group read as four 6-bit indices; absent bytes stay zero
        // and their characters become '='. With 5 bytes the second group holds two, so it ends in
        // one '='.
        INT_U32 group = static_cast<INT_U32>(in[i]) << 16;
        if (i + 1 < length) group |= static_cast<INT_U32>(in[i + 1]) << 8;
        if (i + 2 < length) group |= in[i + 2];
        *o++ = BASE64_ALPHABET[(group >> 18) & 63];
        *o++ = BASE64_ALPHABET[(group >> 12) & 63];
        *o++ = i + 1 < length ? BASE64_ALPHABET[(group >> 6) & 63] : '=';
        *o++ = i + 2 < length ? BASE64_ALPHABET[group & 63] : '=';
    }
    *o = 0;
    return encoded;
}

INT_S32 base64_decode(const char* text, void* out, INT_S32 size) {
    if (!text) return -1;
    size_t length = strlen(text);
    // Capping the groups at 0x7FFFFFFF / 3 keeps the decoded length within INT_S32.
    if (length % 4 != 0 || length / 4 > 0x7FFFFFFF / 3) return -1;
    if (length == 0) return 0;
    INT_S32 decoded = static_cast<INT_S32>(length / 4 * 3);
    // Each trailing '=' removes one byte: "TWE=" gives 3 - 1 = 2. The length is at least 4 here,
    // so text[length - 2] is in range.
    if (text[length - 1] == '=') decoded--;
    if (text[length - 2] == '=') decoded--;
    if (!out || size < decoded) return decoded;
    unsigned char* o = static_cast<unsigned char*>(out);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    while (p < end) {
        INT_S32 v0 = base64_value(p[0]);
        INT_S32 v1 = base64_value(p[1]);
        // '=' counts as zero bits in the third and fourth places; in the first two it maps to -1
        // and fails the group.
        INT_S32 v2 = p[2] == '=' ? 0 : base64_value(p[2]);
        INT_S32 v3 = p[3] == '=' ? 0 : base64_value(p[3]);
        // Groups are checked as they are decoded, so when -1 comes back out may already hold the
        // bytes of earlier groups.
        if (v0 < 0 || v1 < 0 || v2 < 0 || v3 < 0) return -1;
        INT_U32 group = static_cast<INT_U32>(v0 << 18 | v1 << 12 | v2 << 6 | v3);
        *o++ = static_cast<unsigned char>(group >> 16);
        if (p[2] != '=') {
            *o++ = static_cast<unsigned char>(group >> 8);
            if (p[3] != '=') *o++ = static_cast<unsigned char>(group);
        }
        bool last = p[3] == '=';
        p += 4;
        if (last || p == end || *p == '\r') break;
    }
    return decoded;
}

INT_S32 scramble_text(const char* text, INT_S32 length, char* out, INT_S32 size) {
    if (length < 0) return 0;
    if (!text) return length + 2;
    if (!out || length + 1 >= size) return 0;
    // The two key bytes go to the two ends of out, where unscramble_text reads them back.
    INT_U8 a = static_cast<INT_U8>(global_random_range(1, 256));
    INT_U8 b = static_cast<INT_U8>(global_random_range(1, 256));
    out[0] = static_cast<char>(a);
    INT_U8 sum = 0;
    for (INT_S32 i = 0; i < length; ++i) {
        INT_U8 plain = static_cast<INT_U8>(text[i]);
        INT_U8 d = static_cast<INT_U8>(i * a);
        // Each byte is hidden by b, the running sum of earlier plain bytes and i × a modulo 256.
        // For i = 0 the sum and product are 0, so out[1] = b ^ text[0] ^ SCRAMBLE_MASK.
        out[i + 1] = static_cast<char>(b ^ sum ^ d ^ (plain ^ SCRAMBLE_MASK));
        // The sum uses plain bytes, so unscrambling must recover them in order to rebuild it.
        sum = static_cast<INT_U8>(sum + plain);
    }
    out[length + 1] = static_cast<char>(b);
    return length + 2;
}

INT_S32 unscramble_text(const char* data, INT_S32 length, char* out, INT_S32 size) {
    if (!data) return length - 2;
    // Fewer than the two key bytes is no scrambled text.
    if (length < 2 || !out || size < length - 2) return 0;
    INT_U8 a = static_cast<INT_U8>(data[0]);
    INT_U8 b = static_cast<INT_U8>(data[length - 1]);
    INT_U8 sum = 0;
    for (INT_S32 i = 0; i < length - 2; ++i) {
        INT_U8 d = static_cast<INT_U8>(i * a);
        // The same XOR terms cancel and give back the plain byte, which then extends sum exactly
        // as in scramble_text.
        INT_U8 plain = static_cast<INT_U8>(b ^ sum ^ d ^ (static_cast<INT_U8>(data[i + 1]) ^ SCRAMBLE_MASK));
        out[i] = static_cast<char>(plain);
        sum = static_cast<INT_U8>(sum + plain);
    }
    return length - 2;
}

INT_U32 unique_time_value() {
    static INT_U32 last = 0;
    INT_U32 now = static_cast<INT_U32>(time(nullptr));
    // Two calls in the same second at time 1000 return 1000 and 1001; later calls keep counting
    // ahead until the clock passes last.
    if (now <= last) now = last + 1;
    // Covers a clock reading of 0 and last + 1 wrapping to 0.
    if (now == 0) now = 1;
    last = now;
    return now;
}

VEXO_STRING duration_text(INT_U32 seconds) {
    struct UNIT {
        INT_U32 seconds;
        const char* name;
    };
    static const UNIT units[] = {
        {31536000, " years"}, {604800, " weeks"}, {86400, " days"}, {3600, " hours"}, {60, " mins"}};
    VEXO_STRING result;
    INT_U32 remaining = seconds;
    auto add = [&](INT_U32 count, const char* name) {
        // Each part is built in the shared scratch_string and copied into result, with a blank
        // before every part but the first.
        scratch_string.set(result.length() ? " " : "");
        char number[16];
        snprintf(number, sizeof number, "%u", count);
        scratch_string.append(number);
        scratch_string.append(name);
        result.append(scratch_string.c_str());
    };
    for (const UNIT& unit : units) {
        // Strictly greater: 7322 seconds takes 2 hours (7200), then 2 mins of the remaining 122,
        // and leaves "2 secs" for the end.
        if (remaining > unit.seconds) {
            add(remaining / unit.seconds, unit.name);
            remaining %= unit.seconds;
        }
    }
    if (remaining) add(remaining, " secs");
    return result;
}

char* random_text(INT_S16 min_length, INT_S16 max_length, INT_U32 flags, char* buffer) {
    static char own[260];
    // A minimum above 256 could not be held by the static buffer.
    if (min_length < 4 || min_length > 256 || max_length < min_length) return nullptr;
    // A required kind of character that the flags do not allow could never be drawn, so the
    // request is refused instead of looping forever.
    if ((flags & RANDOM_TEXT_NEED_UPPER) && !(flags & RANDOM_TEXT_UPPER)) return nullptr;
    if ((flags & RANDOM_TEXT_NEED_DIGIT) && !(flags & RANDOM_TEXT_DIGITS)) return nullptr;
    if (!buffer) buffer = own;
    // Capping at 256 keeps the text and its terminator inside the 260-byte static buffer.
    INT_S32 top = max_length < 256 ? max_length : 256;
    INT_S32 length = global_random_range(min_length, top + 1);
    for (;;) {
        bool upper_taken = false, digit_taken = false;
        for (INT_S32 taken = 0; taken < length;) {
            // Printable ASCII candidates are rejected until alphanumeric and allowed by the flags,
            // so lower-case letters are always possible.
            int c = global_random_range(32, 127);
            if (!isalnum(c)) continue;
            if (isupper(c) && !(flags & RANDOM_TEXT_UPPER)) continue;
            if (isdigit(c) && !(flags & RANDOM_TEXT_DIGITS)) continue;
            upper_taken |= isupper(c) != 0;
            digit_taken |= isdigit(c) != 0;
            buffer[taken++] = static_cast<char>(c);
        }
        // A text missing a required digit or upper-case letter is redrawn whole at the same
        // length.
        if ((flags & RANDOM_TEXT_NEED_DIGIT) && !digit_taken) continue;
        if ((flags & RANDOM_TEXT_NEED_UPPER) && !upper_taken) continue;
        break;
    }
    buffer[length] = 0;
    if (flags & RANDOM_TEXT_CLIPBOARD) host_backend()->clipboard_set(buffer);
    return buffer;
}

VEXO_STRING uuid_text() {
    INT_S32 a = global_random_range(0, 65536);
    INT_S32 b = global_random_below(2147483647);
    INT_S32 c = global_random_range(0, 16384);
    INT_S32 d = global_random_range(0, 4096);
    INT_S32 e = global_random_range(0, 65536);
    INT_S32 f = global_random_below(2147483647);
    char text[64];
    // The third group is the digit 4 followed by d (under 4096, three hex digits); c | 0x8000 with
    // c under 16384 lies in 0x8000 to 0xBFFF, so the fourth group starts with 8, 9, a or b.
    snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%08x%04x", static_cast<unsigned>(f), static_cast<unsigned>(e),
             static_cast<unsigned>(d), static_cast<unsigned>(c | 0x8000), static_cast<unsigned>(b),
             static_cast<unsigned>(a));
    return VEXO_STRING(text);
}

INT_S32 compare_nocase(const char* a, const char* b, INT_S16 n) {
    // Two nulls are equal and a null ranks below any text.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (INT_S32 i = 0;; ++i) {
        int ca = tolower(static_cast<unsigned char>(a[i]));
        int cb = tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        // Equal texts stop at their shared terminator; "abcd" against "ABCx" with n 3 stops after
        // the third character and returns 0.
        if (!a[i] || i + 1 >= n) return 0;
    }
}
