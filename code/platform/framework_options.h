// The framework's own command-line options (every argument that begins with
// "--vexo", in any case) and the arguments file "vexo_args.txt" beside the
// program, one argument per line.
#ifndef VEXO_FRAMEWORK_OPTIONS_H
#define VEXO_FRAMEWORK_OPTIONS_H

#include "common/vexo_types.h"

// Merges the arguments file after the command line (element 0 first), acts
// on the framework options in order and gives back every other argument,
// unchanged and in order, in a vector of its own (no closing null pointer).
// Options that print and exit end the process here. The vector and the file
// arguments stay valid until the next call; a call with a null vector only
// frees them and leaves the outputs alone. When the merged vector cannot be
// allocated the caller's count and vector come back unfiltered.
void process_framework_args(INT_S32 count, char** vector, INT_S32* new_count, char*** new_vector);

// When this build was made, as "Jan 26 2013" and "14:57:40".
const char* framework_build_date();
const char* framework_build_time();

#endif
