// Turns one text command line into an argument vector.
#ifndef VEXO_COMMAND_LINE_H
#define VEXO_COMMAND_LINE_H

#include "common/vexo_types.h"

// Number of arguments in the text. Only the space separates arguments
// (tabs do not); spaces inside double quotes do not separate.
INT_S32 count_command_line_args(const char* text);

// Cuts the text in place into its arguments and returns a malloc'd vector:
// element 0 is program_path, then the arguments, then a null pointer.
// *count gets the number of elements before the null (so an empty text
// gives 1). A quote that opens an argument is dropped, and so is one that
// ends it; quotes elsewhere stay. The vector points into the text and into
// program_path; free it with free(). Null when it cannot be allocated.
char** split_command_line(char* text, char* program_path, INT_S32* count);

#endif
