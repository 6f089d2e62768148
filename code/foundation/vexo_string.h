// The framework's string: a growable, heap-held, NUL-terminated 8-bit text
// that saves itself to a data device and loads itself from one.
#ifndef VEXO_STRING_H
#define VEXO_STRING_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"

#include <string>

class VEXO_STRING : public DATA_DEVICE_CLIENT {
public:
    // Owned (malloc/realloc/free); null reads as the empty text.
    char* text;
    // Bytes allocated for text, 0 when text is null.
    INT_S32 capacity;
    // The smallest buffer this string ever allocates.
    INT_S32 minimum_allocation;

    VEXO_STRING();
    explicit VEXO_STRING(const char* src);
    // Copies are deep and keep the source's minimum allocation.
    VEXO_STRING(const VEXO_STRING& other);
    VEXO_STRING(VEXO_STRING&& other) noexcept;
    VEXO_STRING& operator=(const VEXO_STRING& other);
    VEXO_STRING& operator=(VEXO_STRING&& other) noexcept;
    ~VEXO_STRING() override;

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // A null src, or a failed allocation, leaves the string empty.
    VEXO_STRING* set(const char* src);
    // Releases the buffer.
    void clear();
    void append(const char* src);
    void set_int16(INT_S16 value);
    void set_int(INT_S32 value);
    void append_int16(INT_S16 value);
    void append_int(INT_S32 value);
    bool reserve(INT_S32 size);
    // Inserts before character position (0 to length).
    void insert(const VEXO_STRING& other, INT_S32 position);
    // Removes first to last inclusive; last -1 is the end.
    bool erase(INT_S32 first, INT_S32 last);
    // Characters first to last inclusive; last -1 is the end.
    VEXO_STRING substring(INT_S32 first, INT_S32 last) const;
    INT_S32 find(const char* pattern, INT_S32 start, bool case_sensitive) const;
    // start -1 searches from the end.
    INT_S32 find_last(const char* pattern, INT_S32 start, bool case_sensitive) const;
    // Replaces the first occurrence at or after *offset; *offset then points
    // just behind the replacement.
    bool replace(const char* find, const char* replacement, INT_S32* offset);
    void trim_left();
    void trim_right();
    bool copy_to_clipboard() const;
    bool paste_from_clipboard();

    // Escaping and encodings (vexo_string_escape.cpp). Every character is
    // taken as its unsigned byte.
    // The six characters " % & ' < > as references; with numeric also every
    // character from 0x80 up as "&#%d;".
    void html_escape(bool numeric);
    // References back to characters, in place; an unknown or unusable
    // reference stays as it is.
    void html_unescape();
    // Characters other than letters and digits (and, unless strict, the
    // blank and # ( ) , - . / : = ? _) as "%XX".
    void url_escape(bool strict);
    // "%XX" back to the character, in place; a '%' without two hexadecimal
    // digits (or with "00") stays.
    void url_unescape();
    void make_identifier(bool keep_spaces);
    void fold_accents();
    void capitalise(bool after_hyphens);
    // The decimal digits from first on, up to last (-1 = the end); 0 for a
    // range outside the text.
    INT_S32 parse_decimal(INT_S32 first, INT_S32 last) const;
    void set_base64(const void* bytes, INT_S32 length);
    // Decoded length written (or, without room, needed); -1 when the text is
    // not Base64.
    INT_S32 get_base64(void* out, INT_S32 size) const;
    void scramble_base64();
    void unscramble_base64();

    // strlen of the text, 0 when null.
    INT_S32 length() const;
    // The text, or "" when null; never null.
    const char* c_str() const { return text ? text : ""; }

private:
    bool grow_to(INT_S64 characters);
    void set_number(const char* format, INT_S32 value);
    void make_empty();
};

VEXO_STRING operator+(const char* text, const VEXO_STRING& s);

// Minimum allocation of every string constructed.
extern INT_S32 string_minimum_allocation;
// Shared scratch for number formatting and one-character substrings.
extern char number_text_buffer[16];
// Shared work string; duration texts are returned in it.
extern VEXO_STRING scratch_string;

// The system clipboard in internal text: converted to and from the UTF-8
// that the clipboard holds. get is false when it holds no text.
bool clipboard_set_internal(const char* text);
bool clipboard_get_internal(std::string* out);

#endif
