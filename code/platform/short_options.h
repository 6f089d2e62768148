// Single-letter command-line options in the manner of the classic option
// scanner: the caller names its letters ("havs:x:p:d:", a ':' after a letter
// means it takes a value) and calls get_option until it returns -1.
#ifndef VEXO_SHORT_OPTIONS_H
#define VEXO_SHORT_OPTIONS_H

#include "common/vexo_types.h"

// Parser state, one argument vector per run. Element 0 is never examined.
extern INT_S16 option_index;
// Set when an option was returned; the next call first steps past it.
extern INT_U8 option_advance_pending;
// The current option ("-x") or, for an option that takes one, its value.
extern char* option_argument;
// Errors end the program through fatal_error; with this cleared the parser
// returns '?' without a message.
extern INT_U8 option_report_errors;

// Returns the letter found, '?' on an error (or a null option string or
// vector) and -1 once the options have ended.
INT_S16 get_option(INT_S32 argument_count, char** argument_vector, const char* option_string);

#endif
