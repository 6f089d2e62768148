#include "foundation/text_utils.h"

#include <cctype>

namespace {

inline int upper(char c) { return toupper(static_cast<unsigned char>(c)); }

} // namespace

const char* find_nocase(const char* text, const char* pattern) {
    if (!text || !pattern || !pattern[0]) return nullptr;
    for (const char* start = text; *start; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p && *t && upper(*t) == upper(*p)) {
            ++t;
            ++p;
        }
        if (!*p) return start;
        // The text ran out first: no later start can match either.
        if (!*t) return nullptr;
    }
    return nullptr;
}
