// Dates for log lines.
#ifndef VEXO_TIME_TEXT_H
#define VEXO_TIME_TEXT_H

#include "common/vexo_types.h"

// The UTC date of a time in seconds since 1970 as
// "Sun, 06 Nov 1994 08:49:37 GMT"; a static buffer that the next call
// overwrites. An out-of-range time gives an empty text.
const char* rfc1123_date(INT_S64 seconds);

#endif
