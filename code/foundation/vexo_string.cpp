/*
 * Implements VEXO_STRING over one malloc-owned buffer: text points to it, capacity records its
 * size and minimum_allocation sets its smallest size. Most growth goes through grow_to. set and
 * append first note where a source lies inside the string's own buffer, so copying from itself
 * survives a realloc. insert, replace and the number setters allocate on their own. substring and
 * the number appenders pass text through the shared number_text_buffer. Strings persist to a data
 * device as a 32-bit length followed by the bytes, and reach the clipboard through the internal
 * text codec.
 */
#include "foundation/vexo_string.h"

#include "foundation/text_utils.h"
#include "foundation/file_system.h"
#include "host/host.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Read by the default constructor, so a change affects strings built afterwards, not existing
// ones.
INT_S32 string_minimum_allocation = 50;
// Any call that formats a number or makes a one-character substring overwrites it.
char number_text_buffer[16];
VEXO_STRING scratch_string;

namespace {

// Largest buffer that grow_to, insert and replace allocate, so capacity and lengths fit INT_S32.
const INT_S64 MAX_BUFFER = 0x7FFFFFFF;

INT_S64 larger(INT_S64 a, INT_S64 b) { return a > b ? a : b; }

bool is_blank(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Only ASCII whitespace counts, so bytes from 0x80 up are never trimmed whatever the locale.
    return u < 0x80 && isspace(u);
}

} // namespace

VEXO_STRING::VEXO_STRING() : text(nullptr), capacity(0), minimum_allocation(string_minimum_allocation) {}

VEXO_STRING::VEXO_STRING(const char* src) : VEXO_STRING() { set(src); }

// set on a null source leaves this null, so copying an unallocated string allocates nothing.
VEXO_STRING::VEXO_STRING(const VEXO_STRING& other)
    : text(nullptr), capacity(0), minimum_allocation(other.minimum_allocation) {
    set(other.text);
}

VEXO_STRING::VEXO_STRING(VEXO_STRING&& other) noexcept
    : text(other.text), capacity(other.capacity), minimum_allocation(other.minimum_allocation) {
    // The source is left as an unallocated empty string that can still be used or destroyed.
    other.text = nullptr;
    other.capacity = 0;
}

VEXO_STRING& VEXO_STRING::operator=(const VEXO_STRING& other) {
    if (this != &other) {
        minimum_allocation = other.minimum_allocation;
        set(other.text);
    }
    return *this;
}

VEXO_STRING& VEXO_STRING::operator=(VEXO_STRING&& other) noexcept {
    if (this != &other) {
        // The self-check keeps this free from releasing the incoming text.
        free(text);
        text = other.text;
        capacity = other.capacity;
        minimum_allocation = other.minimum_allocation;
        other.text = nullptr;
        other.capacity = 0;
    }
    return *this;
}

VEXO_STRING::~VEXO_STRING() { clear(); }

INT_S32 VEXO_STRING::length() const { return text ? static_cast<INT_S32>(strlen(text)) : 0; }

// Room for the given number of characters and a terminator, never less than
// the minimum allocation; the buffer is only ever enlarged.
bool VEXO_STRING::grow_to(INT_S64 characters) {
    // With minimum 50, 10 characters need 50 bytes and 60 need 61.
    INT_S64 needed = larger(characters + 1, minimum_allocation);
    if (needed > MAX_BUFFER) return false;
    if (capacity >= needed) return true;
    // On failure realloc leaves the old buffer, so the content survives and grow_to reports false.
    char* grown = static_cast<char*>(realloc(text, static_cast<size_t>(needed)));
    if (!grown) return false;
    // A fresh buffer gets a terminator so it reads as "" at once.
    if (!text) grown[0] = 0;
    text = grown;
    capacity = static_cast<INT_S32>(needed);
    return true;
}

void VEXO_STRING::make_empty() {
    // A positive minimum keeps the buffer for reuse and only truncates; a null text stays null.
    if (minimum_allocation <= 0)
        clear();
    else if (text)
        text[0] = 0;
}

VEXO_STRING* VEXO_STRING::set(const char* src) {
    if (!src) {
        make_empty();
        return this;
    }
    size_t n = strlen(src);
    // src may lie inside our own buffer, which growing can move.
    bool inside = text && src >= text && src < text + capacity;
    // The offset survives the realloc in grow_to; the pointer would not. s.set(s.text + 3) drops
    // the first three characters.
    size_t offset = inside ? static_cast<size_t>(src - text) : 0;
    if (!grow_to(static_cast<INT_S64>(n))) {
        make_empty();
        return this;
    }
    if (inside) src = text + offset;
    // memmove, because source and destination overlap when src came from this buffer.
    memmove(text, src, n + 1);
    return this;
}

void VEXO_STRING::clear() {
    free(text);
    text = nullptr;
    capacity = 0;
}

void VEXO_STRING::append(const char* src) {
    // An unallocated string takes the set path, which also handles a null src.
    if (!text) {
        set(src);
        return;
    }
    if (!src) return;
    size_t len = strlen(text);
    size_t n = strlen(src);
    bool inside = src >= text && src < text + capacity;
    size_t offset = inside ? static_cast<size_t>(src - text) : 0;
    // On failure the string stays unchanged.
    if (!grow_to(static_cast<INT_S64>(len + n))) return;
    if (inside) src = text + offset;
    // Only the n characters move; the terminator is written after, so appending the string to
    // itself works.
    memmove(text + len, src, n);
    text[len + n] = 0;
}

// Both number setters format into the string's own buffer, grown to hold
// any 32-bit number when it is smaller.
void VEXO_STRING::set_number(const char* format, INT_S32 value) {
    // 15 bytes hold "-2147483648" and its terminator; a larger minimum allocation is used instead.
    INT_S32 size = minimum_allocation <= 14 ? 15 : minimum_allocation;
    if (capacity < size) {
        char* grown = static_cast<char*>(realloc(text, static_cast<size_t>(size)));
        if (!grown) return;
        text = grown;
        capacity = size;
    }
    snprintf(text, static_cast<size_t>(capacity), format, value);
}

void VEXO_STRING::set_int16(INT_S16 value) { set_number("%hd", value); }

void VEXO_STRING::set_int(INT_S32 value) { set_number("%d", value); }

void VEXO_STRING::append_int16(INT_S16 value) {
    // Formatted in the shared buffer, then copied in by append.
    snprintf(number_text_buffer, sizeof number_text_buffer, "%hd", value);
    append(number_text_buffer);
}

void VEXO_STRING::append_int(INT_S32 value) {
    snprintf(number_text_buffer, sizeof number_text_buffer, "%d", value);
    append(number_text_buffer);
}

VEXO_STRING operator+(const char* text, const VEXO_STRING& s) {
    VEXO_STRING result;
    result.set(text);
    result.append(s.text);
    return result;
}

bool VEXO_STRING::reserve(INT_S32 size) {
    // size counts bytes with the terminator, grow_to counts characters: reserve(100) with minimum
    // 50 calls grow_to(99), which asks for 100 bytes.
    INT_S64 target = larger(size, minimum_allocation);
    if (capacity >= target) return true;
    return grow_to(target - 1);
}

void VEXO_STRING::insert(const VEXO_STRING& other, INT_S32 position) {
    INT_S32 other_length = other.length();
    if (other_length == 0) return;
    INT_S32 len = length();
    // An empty target takes other whatever position says.
    if (len == 0) {
        set(other.text);
        return;
    }
    if (position < 0 || position > len) return;
    // A new buffer of exactly the needed size (or the minimum): "abef" with "cd" at 2 copies "ab",
    // "cd", then "ef" and its terminator.
    INT_S64 size = larger(static_cast<INT_S64>(len) + other_length + 1, minimum_allocation);
    if (size > MAX_BUFFER) return;
    char* buffer = static_cast<char*>(malloc(static_cast<size_t>(size)));
    if (!buffer) return;
    memcpy(buffer, text, static_cast<size_t>(position));
    memcpy(buffer + position, other.text, static_cast<size_t>(other_length));
    memcpy(buffer + position + other_length, text + position, static_cast<size_t>(len - position) + 1);
    free(text);
    text = buffer;
    capacity = static_cast<INT_S32>(size);
}

bool VEXO_STRING::erase(INT_S32 first, INT_S32 last) {
    if (!text) return false;
    INT_S32 len = length();
    if (last == -1) last = len - 1;
    if (last < first || first < 0 || last >= len) return false;
    // len - last bytes move the tail and its terminator: erasing 1 to 2 from "abcdef" moves "def"
    // and the NUL to index 1, giving "adef"; capacity stays.
    memmove(text + first, text + last + 1, static_cast<size_t>(len - last));
    return true;
}

VEXO_STRING VEXO_STRING::substring(INT_S32 first, INT_S32 last) const {
    VEXO_STRING result;
    // The result is allocated and "" even when the range is refused.
    result.set("");
    INT_S32 len = length();
    if (last == -1) last = len - 1;
    if (len == 0 || first < 0 || first >= len || last < first || last >= len) return result;
    if (first == last) {
        number_text_buffer[0] = text[first];
        number_text_buffer[1] = 0;
        result.set(number_text_buffer);
        return result;
    }
    INT_S32 n = last - first + 1;
    // grow_to(n) reserves the terminator written below; "hello" from 1 to 3 copies 3 bytes, "ell".
    if (!result.grow_to(n)) return result;
    memcpy(result.text, text + first, static_cast<size_t>(n));
    result.text[n] = 0;
    return result;
}

INT_S32 VEXO_STRING::find(const char* pattern, INT_S32 start, bool case_sensitive) const {
    if (!pattern || !pattern[0] || !text || start < 0 || start >= length()) return -1;
    // The search starts at start, but the match is measured from the start of text, so the index
    // is absolute.
    const char* match = case_sensitive ? strstr(text + start, pattern) : find_nocase(text + start, pattern);
    return match ? static_cast<INT_S32>(match - text) : -1;
}

INT_S32 VEXO_STRING::find_last(const char* pattern, INT_S32 start, bool case_sensitive) const {
    if (!pattern || !pattern[0] || !text) return -1;
    INT_S64 m = static_cast<INT_S64>(strlen(pattern));
    // A pattern longer than the text makes highest negative and the loop never runs.
    INT_S64 highest = length() - m;
    // A start past the last possible position moves back to it: "bc" in "abcabc" with start -1
    // begins at 4 and matches there.
    INT_S64 position = start < 0 || start > highest ? highest : start;
    for (; position >= 0; --position) {
        const char* at = text + position;
        int order = case_sensitive ? strncmp(at, pattern, static_cast<size_t>(m))
                                   : strncasecmp(at, pattern, static_cast<size_t>(m));
        if (order == 0) return static_cast<INT_S32>(position);
    }
    return -1;
}

bool VEXO_STRING::replace(const char* find, const char* replacement, INT_S32* offset) {
    INT_S32 local_offset = 0;
    if (!offset) offset = &local_offset;
    INT_S32 len = length();
    // The search is always case-sensitive; an offset outside the text refuses.
    if (!find || !find[0] || len == 0 || *offset < 0 || *offset >= len) return false;
    // A null replacement deletes the match.
    if (!replacement) replacement = "";
    const char* match = strstr(text + *offset, find);
    if (!match) return false;
    INT_S64 prefix = match - text;
    INT_S64 find_length = static_cast<INT_S64>(strlen(find));
    INT_S64 replacement_length = static_cast<INT_S64>(strlen(replacement));
    INT_S64 rest = len - prefix - find_length;
    INT_S64 size = larger(prefix + replacement_length + rest + 1, minimum_allocation);
    if (size > MAX_BUFFER) return false;
    char* buffer = static_cast<char*>(malloc(static_cast<size_t>(size)));
    if (!buffer) return false;
    memcpy(buffer, text, static_cast<size_t>(prefix));
    memcpy(buffer + prefix, replacement, static_cast<size_t>(replacement_length));
    memcpy(buffer + prefix + replacement_length, match + find_length, static_cast<size_t>(rest) + 1);
    free(text);
    text = buffer;
    capacity = static_cast<INT_S32>(size);
    *offset = static_cast<INT_S32>(prefix + replacement_length);
    // A loop can then replace every match without rescanning its own output: "a-b-c" with "-" to
    // "--" moves *offset from 1 to 3, and the next search finds index 4.
    return true;
}

void VEXO_STRING::trim_left() {
    if (!text) return;
    size_t count = 0;
    while (text[count] && is_blank(text[count])) ++count;
    if (count != 0) memmove(text, text + count, strlen(text + count) + 1);
}

void VEXO_STRING::trim_right() {
    if (!text) return;
    // Blanks are cut by writing terminators over them, so the buffer keeps its size.
    for (size_t i = strlen(text); i > 0 && is_blank(text[i - 1]); --i) text[i - 1] = 0;
}

// The system clipboard holds UTF-8; our text is 8-bit with wide-character
// escapes, so both directions go through the one codec.
bool clipboard_set_internal(const char* text) {
    if (!text) return false;
    return host_backend()->clipboard_set(internal_to_native(text).c_str());
}

bool clipboard_get_internal(std::string* out) {
    char* copy = host_backend()->clipboard_get();
    if (!copy) return false;
    *out = native_to_internal(copy);
    // The host's copy is released here, after conversion.
    free(copy);
    return true;
}

bool VEXO_STRING::copy_to_clipboard() const { return clipboard_set_internal(c_str()); }

bool VEXO_STRING::paste_from_clipboard() {
    std::string copy;
    if (!clipboard_get_internal(&copy)) return false;
    // An empty or overlong clipboard text counts as failure and leaves the string untouched.
    bool ok = !copy.empty() && copy.size() < static_cast<size_t>(MAX_BUFFER);
    if (ok) {
        clear();
        set(copy.c_str());
    }
    return ok;
}

// Stored form: u32 length, then the bytes without a terminator.
bool VEXO_STRING::put_to_data_device(DATA_DEVICE& device) {
    size_t n = text ? strlen(text) : 0;
    if (static_cast<INT_S64>(n) > MAX_BUFFER) {
        // The flag is set on the device, so callers see the failure there too.
        device.error = 1;
        return false;
    }
    INT_U32 stored_length = static_cast<INT_U32>(n);
    if (!device.write_uint32(stored_length)) return false;
    // An empty string stores only its length, which reads back as empty.
    if (stored_length == 0) return true;
    // Part of the text alone would leave a record the reader misparses.
    return device.write(text, static_cast<INT_S32>(stored_length)) == static_cast<INT_S32>(stored_length);
}

bool VEXO_STRING::get_from_data_device(DATA_DEVICE& device) {
    // Emptying first means every failure below leaves an empty string.
    make_empty();
    INT_U32 stored_length = 0;
    if (!device.read_uint32(stored_length)) return false;
    if (stored_length == 0) return true;
    // Lengths from 2^31 up cannot come from put_to_data_device, which refuses anything above
    // MAX_BUFFER.
    if (stored_length >= 0x80000000u) {
        device.error = 1;
        return false;
    }
    // The stored length may be damaged: the buffer grows with the bytes
    // that actually arrive, never ahead of them.
    INT_S32 n = static_cast<INT_S32>(stored_length);
    INT_S32 done = 0;
    while (done < n) {
        // The first steps are DATA_DEVICE_READ_STEP bytes, then each step equals what has arrived
        // (S, S, 2S, 4S), so the buffer at most about doubles the bytes received.
        INT_S32 allowed = done < INT_S32(DATA_DEVICE_READ_STEP) ? INT_S32(DATA_DEVICE_READ_STEP) : done;
        INT_S32 step = n - done < allowed ? n - done : allowed;
        if (!grow_to(static_cast<INT_S64>(done) + step) || device.read(text + done, step) != step) {
            make_empty();
            return false;
        }
        done += step;
    }
    // grow_to reserved a byte past each step, so index n lies inside the buffer.
    text[n] = 0;
    return true;
}
