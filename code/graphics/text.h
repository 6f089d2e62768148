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

#endif
