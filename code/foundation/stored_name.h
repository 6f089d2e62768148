// Names and paths from stored data (packages, databases, skins, archives,
// design files), judged as they will be used. Stored text is internal text,
// in which a wide-character run can spell any character: ".." or a
// separator may hide in one. Every check here first decodes the text once,
// exactly as the file system will see it (internal_to_native: UTF-8, '\\' a
// separator like '/'), and then judges that result, so the escaped and the
// plain spelling of a name always get the same verdict.
#ifndef VEXO_STORED_NAME_H
#define VEXO_STORED_NAME_H

#include <cstddef>
#include <string>
#include <vector>

enum STORED_NAME_PROBLEM {
    STORED_NAME_OK = 0,
    STORED_NAME_EMPTY,
    STORED_NAME_DOTS,      // "." or ".."
    STORED_NAME_SEPARATOR, // '/' or '\\'
    STORED_NAME_CONTROL,   // a control character (below 0x20, or 0x7F)
    STORED_NAME_TOO_LONG,  // more UTF-8 bytes than a name may hold
    STORED_NAME_NUL,       // U+0000, which ends a name wherever the name is used
};

// The largest name the file system takes, in UTF-8 bytes.
const size_t STORED_NAME_MAX_BYTES = 255;

// The text as the file system will use it: UTF-8, every '\\' a '/'.
std::string stored_text_decoded(const char* internal);

// Whether decoded (native) text holds a control character.
bool native_has_control_character(const std::string& native);

// The stored text cut after its last whole character whose decoded form
// still fits in max_bytes of UTF-8; internal text again, never cut in the
// middle of a character or of its escape.
std::string stored_text_cut(const char* internal, size_t max_bytes = STORED_NAME_MAX_BYTES);

// The verdict on one decoded name. U+0000 is never part of a name; other
// control characters pass only with control_allowed (names the file system
// takes as they are, where no line of text holds them).
STORED_NAME_PROBLEM native_name_problem(const std::string& native, size_t max_bytes = STORED_NAME_MAX_BYTES,
                                        bool control_allowed = false);
// The verdict on one stored name (a file, folder, link or key name), decoded
// first. Null counts as empty.
STORED_NAME_PROBLEM stored_name_problem(const char* internal, size_t max_bytes = STORED_NAME_MAX_BYTES);
inline bool stored_name_is_plain(const char* internal) { return stored_name_problem(internal) == STORED_NAME_OK; }
// Whether the stored text names one entry of a folder, whatever its length
// and control characters: not empty, "." or "..", no separator, no U+0000.
bool stored_name_is_one_name(const char* internal);
// Words for a problem, to follow "the name ...": "is empty", "holds a path
// separator", ...
const char* stored_name_problem_text(STORED_NAME_PROBLEM problem);

// A relative path from stored data, decoded and split at its separators.
// Empty and "." components are dropped; false (parts cleared) when a
// component is "..", holds U+0000 or (unless control_allowed) another
// control character, or is longer than a name may be. The parts are native
// (UTF-8) names; problem, when given, gets the first component's problem.
bool stored_path_parts(const char* internal, std::vector<std::string>* parts, bool control_allowed = false,
                       STORED_NAME_PROBLEM* problem = nullptr);
// The same for text already decoded; a component may hold max_bytes.
bool native_path_parts(const std::string& native, std::vector<std::string>* parts, bool control_allowed = false,
                       STORED_NAME_PROBLEM* problem = nullptr, size_t max_bytes = STORED_NAME_MAX_BYTES);

#endif
