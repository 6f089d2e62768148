#include "platform/short_options.h"

#include "foundation/error_report.h"

#include <cstring>

INT_S16 option_index = 1;
INT_U8 option_advance_pending = 0;
char* option_argument = nullptr;
INT_U8 option_report_errors = 1;

namespace {

const INT_S32 ERROR_OPTION_FORMAT = 0x40;
const INT_S32 ERROR_OPTION_NO_VALUE = 0x41;
const INT_S32 ERROR_OPTION_UNKNOWN = 0x42;

INT_S16 option_error(INT_S32 code, const char* argument) {
    if (option_report_errors) fatal_error(code, argument);
    return '?';
}

// Position of the letter in the option string (':' is never a letter), or
// null when it is not there.
const char* find_option_letter(const char* option_string, char letter) {
    for (const char* p = option_string; *p; ++p) {
        if (*p != ':' && *p == letter) return p;
    }
    return nullptr;
}

} // namespace

INT_S16 get_option(INT_S32 argument_count, char** argument_vector, const char* option_string) {
    if (!option_string || !argument_vector) return '?';

    if (option_advance_pending) {
        option_advance_pending = 0;
        ++option_index;
    }

    // Plain words are neither options nor collected.
    while (option_index < argument_count &&
           (!argument_vector[option_index] || argument_vector[option_index][0] != '-')) {
        ++option_index;
    }
    if (option_index >= argument_count) return -1;

    char* argument = argument_vector[option_index];
    option_argument = argument;
    if (argument[1] == '-') return -1; // "--" ends the options; stay on it

    if (strlen(argument) != 2) {
        INT_S16 result = option_error(ERROR_OPTION_FORMAT, argument);
        // Only reached with errors switched off: step over the argument so
        // that a caller looping until -1 still ends.
        option_advance_pending = 1;
        return result;
    }

    const char* found = find_option_letter(option_string, argument[1]);
    if (!found) {
        option_advance_pending = 1;
        return option_error(ERROR_OPTION_UNKNOWN, argument);
    }
    if (found[1] != ':') {
        option_advance_pending = 1;
        return static_cast<INT_S16>(static_cast<unsigned char>(*found));
    }

    ++option_index;
    if (option_index < argument_count && argument_vector[option_index] && argument_vector[option_index][0] != '-') {
        option_argument = argument_vector[option_index];
        option_advance_pending = 1;
        return static_cast<INT_S16>(static_cast<unsigned char>(*found));
    }
    return option_error(ERROR_OPTION_NO_VALUE, argument);
}
