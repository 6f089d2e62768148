// Small text helpers shared by the framework's modules.
#ifndef VEXO_TEXT_UTILS_H
#define VEXO_TEXT_UTILS_H

#include "common/vexo_types.h"

// First position of pattern in text, ignoring case; an empty pattern is
// never found.
const char* find_nocase(const char* text, const char* pattern);

#endif
