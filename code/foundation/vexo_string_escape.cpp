// The transforms of VEXO_STRING that turn a text into another form and back.
#include "foundation/utilities.h"
#include "foundation/vexo_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

INT_S32 hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool url_keeps(unsigned char c, bool strict) {
    if (isalnum(c)) return true;
    return !strict && c != 0 && strchr(" #(),-./:=?_", c) != nullptr;
}

struct HTML_REFERENCE {
    const char* text;
    char character;
};
// Compared in this order when unescaping.
const HTML_REFERENCE html_references[] = {
    {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#37;", '%'}};

const char* html_reference_of(unsigned char c) {
    switch (c) {
    case '"': return "&quot;";
    case '%': return "&#37;";
    case '&': return "&amp;";
    case '\'': return "&#39;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

} // namespace

// Escapes in two passes: the first counts the extra bytes so the output is allocated once at its
// final size, and the second writes it. For example "a<b" grows by 3 for "&lt;", which needs 3+3+1
// = 7 bytes (or minimum_allocation if that is larger). With numeric, each byte 0x80 or above
// becomes "&#NNN;", which is 5 extra bytes, so 0xE9 becomes "&#233;".
void VEXO_STRING::html_escape(bool numeric) {
    if (!text || !*text) return;
    INT_S64 extra = 0;
    for (const unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (const char* reference = html_reference_of(*p))
            extra += static_cast<INT_S64>(strlen(reference)) - 1;
        else if (numeric && *p >= 0x80)
            extra += 5;
    }
    // With nothing to escape the text keeps its buffer, and nothing is allocated.
    if (extra == 0) return;
    INT_S64 len = length();
    INT_S64 size = len + extra + 1 > minimum_allocation ? len + extra + 1 : minimum_allocation;
    // capacity is an INT_S32, so a larger size is refused and the text stays unchanged, as it does
    // when malloc fails.
    if (size > 0x7FFFFFFF) return;
    char* made = static_cast<char*>(malloc(static_cast<size_t>(size)));
    if (!made) return;
    char* o = made;
    for (const unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (const char* reference = html_reference_of(*p)) {
            size_t n = strlen(reference);
            memcpy(o, reference, n);
            o += n;
        } else if (numeric && *p >= 0x80) {
            o[0] = '&';
            o[1] = '#';
            // The byte is 128..255 here, so exactly three decimal digits are always written; 233
            // gives '2', '3', '3'.
            o[2] = static_cast<char>('0' + *p / 100);
            o[3] = static_cast<char>('0' + *p / 10 % 10);
            o[4] = static_cast<char>('0' + *p % 10);
            o[5] = ';';
            o += 6;
        } else {
            *o++ = static_cast<char>(*p);
        }
    }
    *o = 0;
    // The old buffer is freed only once the new text is complete.
    free(text);
    text = made;
    capacity = static_cast<INT_S32>(size);
}

// Decodes in place: every reference becomes one byte and any other byte is copied, so out never
// passes in.
void VEXO_STRING::html_unescape() {
    if (!text) return;
    char* in = text;
    char* out = text;
    while (*in) {
        if (*in != '&') {
            *out++ = *in++;
            continue;
        }
        bool named = false;
        // The first entry that prefixes the input wins, so the table order decides between
        // overlapping texts.
        for (const HTML_REFERENCE& r : html_references) {
            size_t n = strlen(r.text);
            if (strncmp(in, r.text, n) == 0) {
                *out++ = r.character;
                in += n;
                named = true;
                break;
            }
        }
        if (named) continue;
        // A numeric reference is "&#" followed by at least one decimal digit.
        if (in[1] == '#' && isdigit(static_cast<unsigned char>(in[2]))) {
            // Only codes that are one character of our text: 1 to 255 (a 0
            // would end the text early).
            INT_S32 code = 0;
            const char* digits = in + 2;
            while (isdigit(static_cast<unsigned char>(*digits)) && code <= 255) code = code * 10 + (*digits++ - '0');
            if (code >= 1 && code <= 255) {
                *out++ = static_cast<char>(code);
                // Input resumes after the first ';' found after "&#", or at the end of the text
                // when there is none; "&#65;x" gives "Ax".
                const char* semicolon = strchr(in + 2, ';');
                in = semicolon ? const_cast<char*>(semicolon) + 1 : in + strlen(in);
                continue;
            }
        }
        *out++ = *in++;
    }
    *out = 0;
}

// Uses the same two passes as html_escape, where each byte not kept becomes %XX with uppercase
// hex. With strict, "a b" becomes "a%20b", which needs 3+2*1+1 = 6 bytes (or minimum_allocation if
// larger).
void VEXO_STRING::url_escape(bool strict) {
    if (!text || !*text) return;
    INT_S64 count = 0;
    for (const unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
        if (!url_keeps(*p, strict)) count++;
    if (count == 0) return;
    INT_S64 len = length();
    INT_S64 size = len + 2 * count + 1 > minimum_allocation ? len + 2 * count + 1 : minimum_allocation;
    if (size > 0x7FFFFFFF) return;
    char* made = static_cast<char*>(malloc(static_cast<size_t>(size)));
    if (!made) return;
    static const char digits[] = "0123456789ABCDEF";
    char* o = made;
    for (const unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (url_keeps(*p, strict)) {
            *o++ = static_cast<char>(*p);
        } else {
            *o++ = '%';
            *o++ = digits[*p >> 4];
            *o++ = digits[*p & 15];
        }
    }
    *o = 0;
    free(text);
    text = made;
    capacity = static_cast<INT_S32>(size);
}

// Decodes in place; each valid %XX turns three bytes into one, so "%41" gives 'A'.
void VEXO_STRING::url_unescape() {
    if (!text) return;
    char* in = text;
    char* out = text;
    while (*in) {
        if (*in == '%') {
            INT_S32 high = hex_value(in[1]);
            // The second digit is read only after the first is valid, so a '%' at the end never
            // reads past the terminator.
            INT_S32 low = high < 0 ? -1 : hex_value(in[2]);
            // "%00" is copied as it stands, because a 0 byte would end the text; so are "%G1" and
            // a lone '%'.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                *out++ = static_cast<char>(high * 16 + low);
                in += 3;
                continue;
            }
        }
        *out++ = *in++;
    }
    *out = 0;
}

// Works in place, so the length stays the same. Each byte 0x80 or above is always replaced, so
// every byte of a multi-byte UTF-8 character becomes its own '_'.
void VEXO_STRING::make_identifier(bool keep_spaces) {
    if (!text) return;
    for (char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || (!isalnum(c) && !(keep_spaces && c == ' '))) *p = '_';
    }
}

// Builds a new string from fold_accent's result for each byte, with one as the small buffer it is
// handed, then copies that string back with set.
void VEXO_STRING::fold_accents() {
    VEXO_STRING folded;
    char one[2];
    if (text)
        for (const char* p = text; *p; ++p) folded.append(fold_accent(*p, one));
    set(folded.c_str());
}

// Uppercases the first byte and every byte that follows an ASCII whitespace byte (or a '-' with
// after_hyphens): "jean-luc x" gives "Jean-luc X", or "Jean-Luc X" with after_hyphens.
void VEXO_STRING::capitalise(bool after_hyphens) {
    if (!text || !*text) return;
    text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
    for (char* p = text + 1; *p; ++p) {
        unsigned char before = static_cast<unsigned char>(p[-1]);
        if ((before < 0x80 && isspace(before)) || (after_hyphens && before == '-'))
            *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    }
}

// Reads the digits from first up to last inclusive and stops at the first non-digit; last -1 means
// the end of the text. Out-of-range bounds give 0, the same as a text of "0". For "ab123x" with
// first 2 it gives 123.
INT_S32 VEXO_STRING::parse_decimal(INT_S32 first, INT_S32 last) const {
    INT_S32 len = length();
    if (first < 0 || first >= len) return 0;
    if (last == -1) last = len - 1;
    if (last < first || last >= len) return 0;
    // Unsigned arithmetic: a long run of digits wraps instead of overflowing.
    INT_U32 value = 0;
    for (INT_S32 i = first; i <= last && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<INT_U32>(text[i] - '0');
    return static_cast<INT_S32>(value);
}

// The call with no output is used for sizing; the second call writes n characters plus the
// terminator into the grown buffer. A failure clears the string, while no bytes leave it
// unchanged.
void VEXO_STRING::set_base64(const void* bytes, INT_S32 length_in) {
    if (length_in <= 0 || !bytes) return;
    INT_S32 n = base64_encode(bytes, length_in, nullptr, 0);
    if (n <= 0 || !grow_to(n)) {
        clear();
        return;
    }
    base64_encode(bytes, length_in, text, n + 1);
}

// With no usable buffer it returns the sizing result that unscramble_base64 also relies on.
INT_S32 VEXO_STRING::get_base64(void* out, INT_S32 size) const {
    if (!text || !*text) return 0;
    if (out && size > 0) return base64_decode(text, out, size);
    return base64_decode(text, nullptr, 0);
}

// scramble_text and base64_encode are each called first with no output to size their results; the
// text is replaced only when grow_to succeeds.
void VEXO_STRING::scramble_base64() {
    if (!text || !*text) return;
    INT_S32 len = length();
    INT_S32 n = scramble_text(nullptr, len, nullptr, 0);
    char* scrambled = new (std::nothrow) char[static_cast<size_t>(n)];
    if (!scrambled) return;
    scramble_text(text, len, scrambled, n);
    INT_S32 m = base64_encode(scrambled, n, nullptr, 0);
    if (grow_to(m)) base64_encode(scrambled, n, text, m + 1);
    delete[] scrambled;
}

// This reverses scramble_base64: it decodes the Base64 into a buffer, unscrambles into the text
// and terminates at m.
void VEXO_STRING::unscramble_base64() {
    if (!text) return;
    INT_S32 k = base64_decode(text, nullptr, 0);
    if (k <= 0) return;
    char* decoded = new (std::nothrow) char[static_cast<size_t>(k)];
    if (!decoded) return;
    // Text that is not Base64, or too short to hold the two key bytes, is
    // left as it is.
    INT_S32 m = base64_decode(text, decoded, k) == k ? unscramble_text(nullptr, k, nullptr, 0) : 0;
    if (m > 0 && grow_to(m)) {
        unscramble_text(decoded, k, text, m);
        text[m] = 0;
    }
    delete[] decoded;
}
