// Colour values 0xAARRGGBB (bytes B, G, R, A in memory, like an image pixel)
// and their arithmetic: blending, darkening, tinting, HSL and CMYK, the text
// forms used by style sets and config files, and the channel mix that
// recolours skin masks.
#ifndef VEXO_COLOUR_H
#define VEXO_COLOUR_H

#include "common/vexo_types.h"
#include "foundation/last_error.h"

typedef INT_U32 COLOUR;

// Any value below 0x01000000 is no colour; this is the canonical one.
const COLOUR COLOUR_INVISIBLE = 0x00000000;
const COLOUR colour_black = 0xFF000000;
const COLOUR colour_white = 0xFFFFFFFF;
// A colour with at least this alpha is stored as it is instead of blended.
const INT_U8 alpha_threshold = 250;

inline INT_U8 colour_alpha(COLOUR c) { return static_cast<INT_U8>(c >> 24); }
inline bool colour_is_invisible(COLOUR c) { return c < 0x01000000; }

// R, G and B of colour mixed into pixel at alpha a (1..249); the pixel keeps
// its alpha. Two lanes per multiply: red with blue, green on its own (the
// alpha lane is not needed since the pixel's alpha is kept). Every channel
// product stays below 65536, so no lane carries into the next.
inline COLOUR colour_mix_value(COLOUR pixel, COLOUR colour, INT_U32 a) {
    INT_U32 inv = 255 - a;
    INT_U32 rb = (((pixel & 0x00FF00FF) * inv + (colour & 0x00FF00FF) * a) >> 8) & 0x00FF00FF;
    INT_U32 g = (((pixel & 0x0000FF00) * inv + (colour & 0x0000FF00) * a) >> 8) & 0x0000FF00;
    return (pixel & 0xFF000000) | rb | g;
}

// The one blend rule of all drawing: alpha 0 leaves the pixel, alpha at or
// above the threshold replaces it whole, anything between mixes the RGB.
inline COLOUR colour_blend_value(COLOUR pixel, COLOUR colour) {
    INT_U32 a = colour >> 24;
    if (a == 0) return pixel;
    if (a >= alpha_threshold) return colour;
    return colour_mix_value(pixel, colour, a);
}

inline void colour_blend(COLOUR* pixel, const COLOUR* colour) { *pixel = colour_blend_value(*pixel, *colour); }

void colour_darken_range_error(const COLOUR* colour);

// Each of R, G, B becomes c * (100 - percent) / 100, capped at 255 (a
// negative percent lightens); alpha kept; the last error is cleared. A
// percent outside -100..100 reports error 4096 and changes nothing.
inline void colour_darken(COLOUR* colour, INT_S8 percent) {
    if (((percent + 100) & 0xFF) > 200) {
        colour_darken_range_error(colour);
        return;
    }
    INT_S32 factor = 100 - percent;
    COLOUR c = *colour;
    COLOUR out = c & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
        INT_S32 v = static_cast<INT_S32>((c >> shift) & 0xFF) * factor / 100;
        if (v > 255) v = 255;
        out |= static_cast<COLOUR>(v) << shift;
    }
    *colour = out;
    clear_last_error();
}

void colour_tint(COLOUR* pixel, const COLOUR* colour);

void colour_to_ahsl(const COLOUR* colour, double& a, double& h, double& s, double& l);
void colour_from_ahsl(COLOUR* out, double a, double h, double s, double l);
void colour_to_acmyk(const COLOUR* colour, double& a, double& c, double& m, double& y, double& k);
void colour_from_acmyk(COLOUR* out, double a, double c, double m, double y, double k);

// The colour with its HSL lightness moved by amount (turning back instead of
// leaving 0..1); the alpha is the one out held before the call.
void colour_shift_lightness(COLOUR* out, const COLOUR* colour, double amount);
// True when out lies within 0.2 of the reference in hue, saturation and
// lightness; unless test_only, out's lightness is then moved 0.2 away from
// the reference's.
bool colour_make_distinct(COLOUR* out, const COLOUR* reference, bool test_only);
// Opaque white or opaque black, whichever stands out against the colour.
void colour_contrast(COLOUR* out, const COLOUR* colour);
// Replaces the mask pixel by the three colours weighted by its R, G and B.
void colour_mix_channels(COLOUR* mask, const COLOUR* colour1, const COLOUR* colour2, const COLOUR* colour3);

// Parses "#AARRGGBB", "#AHSL aahhssll", "#ACMYK aaccmmyykk", and the decimal
// forms led by '%' (percentages), '@' (fractions) and '&' (0..255), each
// plain (a,r,g,b) or with AHSL / ACMYK. Other texts leave out unchanged;
// values the text does not supply count as 0.
void colour_from_string(COLOUR* out, const char* text);

// "#%08X"; the buffer must hold 10 bytes.
inline char* colour_to_text(const COLOUR* colour, char* buffer) {
    static const char digits[] = "0123456789ABCDEF";
    buffer[0] = '#';
    for (int i = 0; i < 8; i++) buffer[1 + i] = digits[(*colour >> (28 - 4 * i)) & 0xF];
    buffer[9] = 0;
    return buffer;
}

// Writes the last error's message to the "VEXO Platform" channel.
void colour_report_error(const COLOUR* colour, const char* source_file, INT_S32 line);

#endif
