// Small text helpers shared by the framework's modules.
#ifndef VEXO_TEXT_UTILS_H
#define VEXO_TEXT_UTILS_H

#include "common/vexo_types.h"

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

// First position of pattern in text, ignoring case; an empty pattern is
// never found.
const char* find_nocase(const char* text, const char* pattern);

// ---- the text codec ----------------------------------------------------------
//
// Internal text is 8-bit: a byte stands for the character of that number
// (U+0000..U+00FF). Other characters travel in a run: the marker 0x01, then
// one ",XXXX" group of four hexadecimal digits per UTF-16 unit, then 0x01.
// Every conversion of internal text goes through these functions, so a file
// name, its log line and its shell link always agree. Malformed input reads
// the same way everywhere:
// - 0x01 not followed by a group is the character U+0001;
// - a run ends at its closing 0x01, or at anything that is not a group,
//   which is then ordinary text;
// - a high surrogate followed by a low one is one character; a surrogate
//   without its partner becomes U+FFFD.
// Encoding writes U+0000, U+0001 and everything above U+00FF in runs.

const INT_U32 REPLACEMENT_CHARACTER = 0xFFFD;
const char WIDE_CHAR_MARKER = 0x01;

// The characters of internal text.
std::vector<INT_U32> internal_text_characters(const char* text);
std::string internal_to_utf8(const char* text);
std::vector<INT_U16> internal_to_utf16(const char* text);

// UTF-8 text for one line of a log or of the console: every character that
// could end the line or act on a terminal (the C0 and C1 controls and DEL)
// and every byte that is not UTF-8 as '?'. A tab forges no line: it stays
// where keep_tab asks. breaks_a_line judges one ASCII byte the same way.
bool breaks_a_line(char c, bool keep_tab);
std::string line_safe(std::string text, bool keep_tab = false);

// Builds internal text one character at a time; finish() closes an open run.
class INTERNAL_TEXT_WRITER {
public:
    std::string text;
    void put(INT_U32 character);
    // The bytes put() would add for character, without adding them.
    size_t size_of(INT_U32 character) const;
    void finish();
    bool in_run() const { return run; }

private:
    bool run = false;
};

// UTF-8 to internal text; a byte that does not begin a valid sequence
// stands for itself. Overlong forms, surrogates and code points past
// U+10FFFF are not valid sequences.
std::string utf8_to_internal(const char* text);
// UTF-16 units to internal text; pairs are joined, a lone surrogate becomes
// U+FFFD, a zero unit ends the text.
std::string utf16_to_internal(const INT_U16* units, size_t count);
// Appends the UTF-8 form of a character (U+FFFD for one that has none).
void append_utf8(std::string& out, INT_U32 character);

// ---- formatting ---------------------------------------------------------------

// printf into a string of whatever length the text needs.
std::string vformat_text(const char* format, va_list args);
std::string format_text(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#endif
