// Text drawn glyph by glyph from the font table into an image (the drawing
// operations are IMAGE's own, declared in image.h).
//
// Control bytes inside drawn and measured text (TEXT_CODE):
//   0x01 [","]            toggles hex mode: each character is then four hex
//                         digits (a 16-bit code point), optionally followed
//                         by ",", which is skipped
//   0x02 a,r,g,b 0x02     sets the text colour (decimal numbers, each taken
//                         modulo 256; missing numbers are 0)
//   0x02 0x02             restores the text colour the call began with
//   0x03 a,r,g,b 0x03     sets the background (drawn while a is not 0)
//   0x03 0x03             restores the background the call began with
// At each step a colour code is taken first, then a background code, then
// one of: the end, a toggle, one character. Codes and toggles are no
// characters: no width, and they do not count against a count.
#ifndef VEXO_TEXT_H
#define VEXO_TEXT_H

#include "common/vexo_types.h"

enum TEXT_CODE : char {
    TEXT_CODE_HEX = 0x01,
    TEXT_CODE_COLOUR = 0x02,
    TEXT_CODE_BACKGROUND = 0x03,
};

// One byte of style flags. Only one of shadow, inset and chiseled applies,
// in that order; the alignment bits are read by the text box alone.
enum TEXT_EFFECT : INT_U8 {
    TEXT_EFFECT_SHADOW = 0x01,
    TEXT_EFFECT_INSET = 0x02,
    TEXT_EFFECT_CHISELED = 0x04,
    TEXT_EFFECT_TOP = 0x08,
    TEXT_EFFECT_BOTTOM = 0x10,
    TEXT_EFFECT_LEFT = 0x20,
    TEXT_EFFECT_RIGHT = 0x40,
    TEXT_EFFECT_REFLECTION = 0x80,
};

// Longest formatted text of the printf-style drawers; longer output is cut.
const INT_S32 TEXT_FORMAT_BUFFER = 5120;
// Most lines a text box lays out.
const INT_S32 TEXT_BOX_MAX_LINES = 256;

class IMAGE;

// What a watcher learns of a drawn text. Boxes are inclusive, in drawing
// coordinates: ink is where the glyphs' pixels would lie were nothing clipped,
// area the part of the image the text could draw into. cut: some ink fell
// outside area (a text shortened with dots to fit its box is reported with cut
// set and an empty ink box).
struct TEXT_DRAWN {
    const IMAGE* image;
    const char* text;
    INT_S32 count;
    bool hex_mode;
    bool cut;
    INT_S32 ink_x0, ink_y0, ink_x1, ink_y1;
    INT_S32 area_x0, area_y0, area_x1, area_y1;
};
typedef void (*TEXT_WATCHER)(const TEXT_DRAWN& drawn, void* user);

// Null unless someone listens for drawn texts (tests that look for texts the
// layout had to cut); drawing only tests the pointer otherwise.
extern TEXT_WATCHER text_watcher;
extern void* text_watcher_user;

#endif
