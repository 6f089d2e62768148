#include "platform/command_line.h"

#include <cstdlib>

namespace {

// Finds the next argument from position p: its start and its end (the
// separating space or the text's end). False when only spaces remain.
bool next_argument(const char* text, size_t p, size_t* start, size_t* end) {
    while (text[p] == ' ') ++p;
    if (text[p] == 0) return false;
    *start = p;
    bool quoted = false;
    while (text[p] != 0 && (quoted || text[p] != ' ')) {
        if (text[p] == '"') quoted = !quoted;
        ++p;
    }
    *end = p;
    return true;
}

} // namespace

INT_S32 count_command_line_args(const char* text) {
    if (!text) return 0;
    INT_S32 n = 0;
    size_t start = 0, end = 0;
    while (next_argument(text, end, &start, &end)) ++n;
    return n;
}

char** split_command_line(char* text, char* program_path, INT_S32* count) {
    INT_S32 n = count_command_line_args(text);
    char** vector = static_cast<char**>(malloc(sizeof(char*) * static_cast<size_t>(n + 2)));
    if (!vector) {
        if (count) *count = 0;
        return nullptr;
    }
    vector[0] = program_path;
    INT_S32 k = 1;
    if (text) {
        size_t start = 0, end = 0;
        while (k <= n && next_argument(text, end, &start, &end)) {
            // Find the next argument's position before cutting this one.
            size_t resume = end;
            size_t first = start;
            if (text[first] == '"') ++first;
            if (text[end - 1] == '"') {
                text[end - 1] = 0;
            } else if (text[end] != 0) {
                text[end] = 0;
                ++resume;
            }
            // A lone quote (first == end) can only end the text, so its
            // argument is the empty text at the terminator.
            vector[k++] = text + first;
            end = resume;
        }
    }
    vector[k] = nullptr;
    if (count) *count = k;
    return vector;
}
