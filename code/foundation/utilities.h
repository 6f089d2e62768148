// Small shared helpers: numbers from text with defaults, ordinals, folding of
// accented Latin-1 letters, Base64, the two-key-byte text scrambler,
// durations, a strictly increasing time stamp, random texts and UUIDs, and a
// case-insensitive comparison. Functions that return const char* use a
// static buffer that the next call overwrites.
//
// Not for secrets: random texts, UUIDs and the scrambler's keys come from
// the shared, clock-seeded generator (random.h) and are predictable. The
// scrambler hides text from a casual look only; it is not encryption.
#ifndef VEXO_UTILITIES_H
#define VEXO_UTILITIES_H

#include "common/vexo_types.h"
#include "foundation/vexo_string.h"

// strtol / strtoul / strtod, base 10; the default when text is null.
INT_S32 text_to_int(const char* text, INT_S32 default_value);
INT_U32 text_to_unsigned(const char* text, INT_U32 default_value);
FLOAT_64 text_to_double(const char* text, FLOAT_64 default_value);
void text_to_upper(char* text);

// "1st", "2nd", "3rd", "11th", "-1th"; "" for 0.
const char* ordinal_text(INT_S16 n);

// The ASCII text of a Latin-1 letter ("AE" for 0xC6), the character itself
// below 0x80, "?" otherwise. buffer (two bytes; null = a static one) holds
// the one-character answers.
const char* fold_accent(char c, char* buffer);
// Folds text into out, stopping once out holds size-3 or more characters.
void fold_accents(const char* text, char* out, INT_S16 size);
// -1, 0 or 1, comparing the folded forms character by character.
INT_S32 compare_folded(const char* a, const char* b, bool case_insensitive);

// Returns the encoded length 4 x ((length + 2) / 3); writes it with its
// terminator only when out is given and size is larger than that length.
INT_S32 base64_encode(const void* data, INT_S32 length, char* out, INT_S32 size);
// Returns the decoded length (-1 for text that is not Base64: null, a length
// that is not a multiple of 4, a character outside the alphabet); writes
// only when out is given and size holds the decoded length.
INT_S32 base64_decode(const char* text, void* out, INT_S32 size);

// Scrambles length bytes into length + 2 bytes (a key byte, the bytes, a
// key byte); null text is a size query. 0 when size is too small. No
// terminator is written.
INT_S32 scramble_text(const char* text, INT_S32 length, char* out, INT_S32 size);
// The inverse: length - 2 bytes; null data is a size query.
INT_S32 unscramble_text(const char* data, INT_S32 length, char* out, INT_S32 size);

// The calendar time in seconds, but one more than the previous result when
// the clock has not passed it: strictly increasing in a run, never 0.
INT_U32 unique_time_value();
// "1 days 1 hours 1 mins 1 secs"; a unit counts only when strictly more
// than one of it remains (one hour is "60 mins"); "" for 0.
VEXO_STRING duration_text(INT_U32 seconds);

enum RANDOM_TEXT_FLAGS : INT_U32 {
    RANDOM_TEXT_UPPER = 0x01,
    RANDOM_TEXT_NEED_UPPER = 0x02,
    RANDOM_TEXT_DIGITS = 0x04,
    RANDOM_TEXT_NEED_DIGIT = 0x08,
    RANDOM_TEXT_CLIPBOARD = 0x10,
};
// min_length to min(max_length, 256) alphanumeric characters (lower-case
// always; upper case and digits as the flags allow and require) into buffer
// (null = a static 260-byte buffer). Null for min_length below 4 or above
// 256, max_length below min_length, or a requirement without its allowance.
char* random_text(INT_S16 min_length, INT_S16 max_length, INT_U32 flags, char* buffer);
// A random version-4 UUID "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
VEXO_STRING uuid_text();

// Compares lower-cased characters until the first difference (-1 or 1),
// the end of a, or n characters; the first character is always compared.
INT_S32 compare_nocase(const char* a, const char* b, INT_S16 n);

#endif
