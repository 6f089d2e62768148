/*
 * Judges stored names and paths after decoding them to the native form the file system sees, so
 * every check runs on decoded text. native_name_problem tests one decoded name in a fixed order
 * and returns its first problem. The stored_ functions decode first and then delegate, and
 * native_path_parts splits at '/' and judges each component with that same test.
 */
#include "foundation/stored_name.h"

#include "foundation/file_system.h"
#include "foundation/text_utils.h"

// Null is decoded as the empty text.
std::string stored_text_decoded(const char* internal) { return internal_to_native(internal ? internal : ""); }

std::string stored_text_cut(const char* internal, size_t max_bytes) {
    INTERNAL_TEXT_WRITER out;
    std::string utf8;
    // Each character's UTF-8 form is added before the check, so a character that would pass
    // max_bytes is left out. With max_bytes 4, "aé€" keeps "aé": 1 + 2 bytes, while the 3 bytes of
    // € would make 6.
    for (INT_U32 c : internal_text_characters(internal)) {
        append_utf8(utf8, c);
        if (utf8.size() > max_bytes) break;
        out.put(c);
    }
    out.finish();
    return out.text;
}

bool native_has_control_character(const std::string& native) {
    for (unsigned char c : native)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

STORED_NAME_PROBLEM native_name_problem(const std::string& native, size_t max_bytes, bool control_allowed) {
    // The checks run in this order and the first failure decides. A name holding both a U+0000 and
    // a '/' is reported as NUL.
    if (native.empty()) return STORED_NAME_EMPTY;
    // A decoded U+0000 would cut the name short wherever it is used.
    if (native.find('\0') != std::string::npos) return STORED_NAME_NUL;
    if (!control_allowed && native_has_control_character(native)) return STORED_NAME_CONTROL;
    if (native == "." || native == "..") return STORED_NAME_DOTS;
    // The decoded text has every '\\' turned into '/'.
    if (native.find('/') != std::string::npos) return STORED_NAME_SEPARATOR;
    if (native.size() > max_bytes) return STORED_NAME_TOO_LONG;
    return STORED_NAME_OK;
}

STORED_NAME_PROBLEM stored_name_problem(const char* internal, size_t max_bytes) {
    return native_name_problem(stored_text_decoded(internal), max_bytes, false);
}

bool stored_name_is_one_name(const char* internal) {
    // The largest size_t as the limit turns off the length check, and control characters are
    // allowed. Only an empty name, U+0000, "." or ".." and a separator can fail.
    return native_name_problem(stored_text_decoded(internal), static_cast<size_t>(-1), true) == STORED_NAME_OK;
}

const char* stored_name_problem_text(STORED_NAME_PROBLEM problem) {
    switch (problem) {
    case STORED_NAME_OK: return "is a plain name";
    case STORED_NAME_EMPTY: return "is empty";
    case STORED_NAME_DOTS: return "is \".\" or \"..\"";
    case STORED_NAME_SEPARATOR: return "holds a path separator";
    case STORED_NAME_CONTROL: return "holds a control character";
    case STORED_NAME_TOO_LONG: return "is longer than a name may be";
    case STORED_NAME_NUL: return "holds the character U+0000";
    }
    // Reached only for a value outside the enum.
    return "is not a plain name";
}

bool native_path_parts(const std::string& native, std::vector<std::string>* parts, bool control_allowed,
                       STORED_NAME_PROBLEM* problem, size_t max_bytes) {
    parts->clear();
    if (problem) *problem = STORED_NAME_OK;
    size_t p = 0;
    // The <= lets the loop take the text after the last '/', even when it is empty. "a//b/" yields
    // "a" and "b", and an empty text yields no parts and true.
    while (p <= native.size()) {
        size_t e = native.find('/', p);
        if (e == std::string::npos) e = native.size();
        std::string part = native.substr(p, e - p);
        p = e + 1;
        if (part.empty() || part == ".") continue;
        STORED_NAME_PROBLEM found = native_name_problem(part, max_bytes, control_allowed);
        if (found != STORED_NAME_OK) {
            if (problem) *problem = found;
            // A failed path leaves no parts behind, so a caller never works from a partial split.
            parts->clear();
            return false;
        }
        parts->push_back(part);
    }
    return true;
}

bool stored_path_parts(const char* internal, std::vector<std::string>* parts, bool control_allowed,
                       STORED_NAME_PROBLEM* problem) {
    // max_bytes keeps its default, STORED_NAME_MAX_BYTES.
    return native_path_parts(stored_text_decoded(internal), parts, control_allowed, problem);
}
