// The system's fonts (fontconfig) for a built-in font slot whose own file
// the program does not have (a one-file installer carries no fonts folder):
// the family and style of the free font that the fonts folder holds for the
// slot, else the nearest font the system has, else any.
#ifndef VEXO_SYSTEM_FONT_H
#define VEXO_SYSTEM_FONT_H

#include "common/vexo_types.h"

#include <string>
#include <vector>

struct SYSTEM_FONT_FILE {
    std::string path;   // native path
    INT_S32 face_index; // the face inside a collection
};

// The family and style asked for a built-in slot (0 to 22); null above.
const char* builtin_font_family(INT_S32 slot);
const char* builtin_font_style(INT_S32 slot);

// The system's font files for the slot, the best match first; empty when the
// system has no fonts at all or the slot is not a built-in one.
std::vector<SYSTEM_FONT_FILE> system_fonts_for_builtin(INT_S32 slot);

// Lets go of fontconfig's configuration (read again on the next lookup).
void system_fonts_release();

#endif
