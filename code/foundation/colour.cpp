/*
 * Implements the colour operations declared in the header: the per-pixel tint, conversions between
 * packed 0xAARRGGBB values and alpha-plus-HSL or alpha-plus-CMYK fractions, lightness shifting and
 * separation built on the HSL pair, the three-colour mask mix, and the parser for the text colour
 * forms. channel and pack split and rebuild the packed value. Every conversion back from floating
 * point goes through low_byte, so results outside a byte wrap to their low 8 bits or become 0. The
 * parser picks a scanner by the prefix character, turns the scanned numbers into fractions, and
 * hands AHSL and ACMYK forms to the same from_ahsl and from_acmyk used elsewhere.
 */
#include "foundation/colour.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The byte at the given shift: 24 is alpha, 16 red, 8 green, 0 blue.
INT_U32 channel(COLOUR c, int shift) { return (c >> shift) & 0xFF; }

COLOUR pack(INT_U32 a, INT_U32 r, INT_U32 g, INT_U32 b) {
    // Each argument is masked to a byte, so callers may pass wider values: 0x1FF packs as 0xFF.
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// The low byte of v truncated toward zero. Values no integer can hold
// (infinities, NaN, absurd magnitudes from a colour text) give 0.
INT_U32 low_byte(long double v) {
    // Written as a negated test so that NaN, for which both comparisons are false, is also
    // rejected; the bound keeps the cast to a 64-bit integer in range.
    if (!(v > -9.0e18L && v < 9.0e18L)) return 0;
    // Goes through a signed 64-bit value so negatives keep their two's-complement low byte: -1.5
    // truncates to -1, whose low byte is 0xFF.
    return static_cast<INT_U32>(static_cast<INT_U64>(static_cast<INT_S64>(v)) & 0xFF);
}

// Used to keep h, s and l within 0..1 before colour_from_ahsl builds its ramps.
double clamp01(double v) {
    if (v < 0) return 0;
    if (v > 1) return 1;
    return v;
}

} // namespace

void colour_darken_range_error(const COLOUR* colour) {
    // The code is stored first because colour_report_error only writes out whatever last error is
    // set.
    set_last_error(ERROR_COLOUR_DARKEN_RANGE, nullptr);
    // The report always names the header's fixed position, wherever the
    // darkening was inlined.
    colour_report_error(colour, "include/colour", 184);
}

void colour_report_error(const COLOUR* /*colour*/, const char* source_file, INT_S32 line) {
    report_last_error(source_file, line);
}

void colour_tint(COLOUR* pixel, const COLOUR* colour) {
    COLOUR p = *pixel, c = *colour;
    // The brightness of each colour is the mean of its R, G and B. The pixel keeps its brightness
    // but takes the colour's hue. For example, pixel 100,100,100 (bp 100) with colour 200,100,0
    // (bc 100) becomes 200,100,0, while a white pixel (bp 255) with the same colour becomes
    // 255,255,255.
    INT_S32 bp = static_cast<INT_S32>(channel(p, 16) + channel(p, 8) + channel(p, 0)) / 3;
    INT_S32 bc = static_cast<INT_S32>(channel(c, 16) + channel(c, 8) + channel(c, 0)) / 3;
    INT_U32 rgb[3];
    for (int i = 0; i < 3; i++) {
        // i = 0, 1 and 2 pick red, green and blue, in the order pack takes them.
        INT_S32 cc = static_cast<INT_S32>(channel(c, 16 - 8 * i));
        if (bp <= bc) {
            // A black colour (bc 0) gives black channels instead of dividing by zero.
            rgb[i] = bc > 0 ? static_cast<INT_U32>(cc * bp / bc) : 0;
        } else {
            // Toward white: bc < bp <= 255, so the divisor is positive.
            rgb[i] = static_cast<INT_U32>(cc + (255 - cc) * (bp - bc) / (255 - bc));
        }
    }
    *pixel = pack(p >> 24, rgb[0], rgb[1], rgb[2]);
}

void colour_to_ahsl(const COLOUR* colour, double& a, double& h, double& s, double& l) {
    COLOUR c = *colour;
    a = channel(c, 24) / 255.0;
    double r = channel(c, 16) / 255.0, g = channel(c, 8) / 255.0, b = channel(c, 0) / 255.0;
    double mx = r, mn = r;
    if (g > mx) mx = g;
    if (b > mx) mx = b;
    if (g < mn) mn = g;
    if (b < mn) mn = b;
    // Lightness is the midpoint of the largest and smallest channel. Saturation stays 0 at l 0 or
    // 1, where its divisors would be 0. Pure red 255,0,0 gives l 0.5 and s = 1 / (2 - 1) = 1.
    l = (mx + mn) / 2;
    s = 0;
    if (l > 0 && l < 1) s = l < 0.5 ? (mx - mn) / (2 * l) : (mx - mn) / (2 - 2 * l);
    h = 0;
    if (mx == mn) return;
    double d = mx - mn;
    // When two channels tie at the maximum, the later branch is taken. Yellow 255,255,0 gives (0 -
    // 1) / 1 + 2 = 1, the same as the red formula (g - b) / d would give.
    if (mx == r && mx != g) {
        h = (g - b) / d;
    } else if (mx == g && mx != b) {
        h = (b - r) / d + 2;
    } else {
        h = (r - g) / d + 4;
    }
    // The hue becomes a fraction of a turn. A negative value wraps: 255,0,128 gives about -0.502 /
    // 6 = -0.084, stored as 0.916.
    h /= 6;
    if (h < 0) h += 1;
}

// Channels are truncated, but a byte that went through the model and back
// (128 / 255 * 255 = 127.99...) must come back as itself.
const long double HSL_ROUNDING_SLACK = 1e-6L;

void colour_from_ahsl(COLOUR* out, double a, double h, double s, double l) {
    // The hue is taken in degrees after clamping. h = 1 maps to 360, which falls in the last
    // branch with red 1 and blue 0, the same as 0.
    long double hh = clamp01(h) * 360.0L, ss = clamp01(s), ll = clamp01(l);
    long double ramp[3];
    // Each ramp is the channel of the fully saturated, mid-light colour at that hue. At 30
    // degrees, red is min(1, 90 / 60) = 1, green is 30 / 60 = 0.5 and blue is 0.
    if (hh < 120) {
        ramp[0] = std::fmin(1.0L, (120 - hh) / 60);
        ramp[1] = std::fmin(1.0L, hh / 60);
        ramp[2] = 0;
    } else if (hh < 240) {
        ramp[0] = 0;
        ramp[1] = std::fmin(1.0L, (240 - hh) / 60);
        ramp[2] = std::fmin(1.0L, (hh - 120) / 60);
    } else {
        ramp[0] = std::fmin(1.0L, (hh - 240) / 60);
        ramp[1] = 0;
        ramp[2] = std::fmin(1.0L, (360 - hh) / 60);
    }
    INT_U32 rgb[3];
    for (int i = 0; i < 3; i++) {
        // Saturation 0 makes v 1 for every channel (grey); saturation 1 makes v twice the ramp.
        // With red at s 1 and l 0.5, red is 2 * 0.5 + 2 * 0.5 - 1 = 1 and green is 1 + 0 - 1 = 0.
        long double v = (1 - ss) + 2 * ss * ramp[i];
        long double value = ll < 0.5L ? ll * v : 2 * ll + v * (1 - ll) - 1;
        rgb[i] = low_byte(value * 255 + HSL_ROUNDING_SLACK);
    }
    *out = pack(low_byte(static_cast<long double>(a) * 255 + HSL_ROUNDING_SLACK), rgb[0], rgb[1], rgb[2]);
}

void colour_to_acmyk(const COLOUR* colour, double& a, double& c, double& m, double& y, double& k) {
    COLOUR v = *colour;
    a = channel(v, 24) / 255.0;
    double cc = 1 - channel(v, 16) / 255.0, mm = 1 - channel(v, 8) / 255.0, yy = 1 - channel(v, 0) / 255.0;
    // k is the smallest inverted channel, that is, one minus the brightest channel. Pure black
    // gives k 1, and c, m and y are left at 0 instead of dividing by zero.
    k = cc;
    if (mm < k) k = mm;
    if (yy < k) k = yy;
    if (k >= 1) {
        c = m = y = 0;
        return;
    }
    // For 255,128,0: cc = 0, mm = 0.498, yy = 1, so k = 0 and c, m, y come out as 0, 0.498 and 1.
    c = (cc - k) / (1 - k);
    m = (mm - k) / (1 - k);
    y = (yy - k) / (1 - k);
}

void colour_from_acmyk(COLOUR* out, double a, double c, double m, double y, double k) {
    // Each channel is (1 - ink) * (1 - k) * 255, truncated. For example, m 0.5 with k 0 gives
    // 127.5, stored as 127.
    long double kk = 1 - static_cast<long double>(k);
    *out = pack(low_byte(static_cast<long double>(a) * 255), low_byte((1 - static_cast<long double>(c)) * kk * 255),
                low_byte((1 - static_cast<long double>(m)) * kk * 255),
                low_byte((1 - static_cast<long double>(y)) * kk * 255));
}

void colour_shift_lightness(COLOUR* out, const COLOUR* colour, double amount) {
    double a, h, s, l;
    colour_to_ahsl(colour, a, h, s, l);
    // Lightness turns back instead of leaving 0..1. With l 0.9 and amount 0.2, 0.9 is above 0.8,
    // so l becomes 0.7. With amount -0.3 and l 0.1, l becomes 0.4.
    if (amount >= 0) {
        l = l <= 1 - amount ? l + amount : l - amount;
    } else {
        l = l >= -amount ? l + amount : l - amount;
    }
    // out is read before it is written, so it must already hold a colour whose alpha the caller
    // wants kept.
    colour_from_ahsl(out, channel(*out, 24) / 255.0, h, s, l);
}

bool colour_make_distinct(COLOUR* out, const COLOUR* reference, bool test_only) {
    double oa, oh, os, ol, ra, rh, rs, rl;
    colour_to_ahsl(out, oa, oh, os, ol);
    colour_to_ahsl(reference, ra, rh, rs, rl);
    // Hue is compared as a plain number, so hues 0.05 and 0.95 differ by 0.9 here even though they
    // lie close on the colour wheel.
    if (!(std::fabs(oh - rh) < 0.2 && std::fabs(os - rs) < 0.2 && std::fabs(ol - rl) < 0.2)) return false;
    // out keeps its own alpha, hue and saturation. Only the lightness is set from the reference's:
    // rl 0.6 gives 0.4, and rl 0.3 gives 0.5.
    if (!test_only) colour_from_ahsl(out, oa, oh, os, rl > 0.5 ? rl - 0.2 : rl + 0.2);
    return true;
}

void colour_contrast(COLOUR* out, const COLOUR* colour) {
    // The sum of R, G and B decides: 128,128,127 (383) gets white, and 128,128,128 (384) gets
    // black.
    COLOUR c = *colour;
    *out = channel(c, 16) + channel(c, 8) + channel(c, 0) < 384 ? colour_white : colour_black;
}

void colour_mix_channels(COLOUR* mask, const COLOUR* colour1, const COLOUR* colour2, const COLOUR* colour3) {
    COLOUR m = *mask;
    // The mask's red, green and blue are the weights of colour1, colour2 and colour3; the mask's
    // own alpha is replaced.
    INT_U32 r = channel(m, 16), g = channel(m, 8), b = channel(m, 0);
    INT_U32 a1 = *colour1 >> 24, a2 = *colour2 >> 24, a3 = *colour3 >> 24;

    // Mixes c into the running result with weight w, as a blend at alpha w.
    auto mix_in = [](COLOUR& result, COLOUR c, INT_U32 w) {
        if (w == 0) return;
        if (w >= alpha_threshold) {
            result = c;
        } else {
            result = colour_mix_value(result, c, w);
        }
    };

    COLOUR result;
    INT_U32 alpha_sum;
    // The first colour with both a non-zero weight and a non-zero alpha becomes the base, and the
    // later ones are mixed over it. For mask 255,128,0 with opaque colour1 and colour2, the result
    // starts as colour1 with alpha_sum 255. Colour2 is then mixed in at weight 128, and alpha_sum
    // reaches 383, which is capped to 255.
    if (r != 0 && a1 != 0) {
        result = *colour1;
        alpha_sum = a1 * r / 255;
        if (a2 != 0) {
            mix_in(result, *colour2, a2 * g / 255);
            alpha_sum += g;
        }
        if (a3 != 0) {
            mix_in(result, *colour3, a3 * b / 255);
            alpha_sum += b;
        }
    } else if (g != 0 && a2 != 0) {
        result = *colour2;
        alpha_sum = a2 * g / 255;
        if (a3 != 0) {
            mix_in(result, *colour3, a3 * b / 255);
            alpha_sum += b;
        }
    } else if (b != 0 && a3 != 0) {
        result = *colour3;
        alpha_sum = a3 * b / 255;
    } else {
        *mask = 0;
        return;
    }
    if (alpha_sum > 255) alpha_sum = 255;
    *mask = (result & 0x00FFFFFF) | (alpha_sum << 24);
}

namespace {

const char* skip_spaces(const char* p) {
    while (*p == ' ') p++;
    return p;
}

// Reads up to count comma-separated numbers the way the scan formats
// "%hd,%hd,..." (integers) or "%lf,%lf,..." do: each number may have leading
// white space, each comma must follow its number directly. Values the text
// does not supply stay 0.
void scan_integers(const char* p, INT_S32* values, int count) {
    // Zeroed first, so values that the text stops short of stay 0.
    for (int i = 0; i < count; i++) values[i] = 0;
    for (int i = 0; i < count; i++) {
        char* end;
        errno = 0;
        long v = strtol(p, &end, 10);
        if (end == p) return;
        // The 16-bit conversion of the scan keeps the low bits.
        values[i] = static_cast<INT_S16>(static_cast<INT_U16>(static_cast<unsigned long>(v) & 0xFFFF));
        p = end;
        // strtol skips space before a number but nothing after it, so "10, 20" reads both numbers
        // while "10 ,20" stops after 10.
        if (*p != ',') return;
        p++;
    }
}

void scan_fractions(const char* p, double* values, int count) {
    for (int i = 0; i < count; i++) values[i] = 0;
    for (int i = 0; i < count; i++) {
        char* end;
        double v = strtod(p, &end);
        if (end == p) return;
        values[i] = v;
        p = end;
        if (*p != ',') return;
        p++;
    }
}

// Two characters at a time, each pair read as a hexadecimal number on its own.
void scan_hex_pairs(const char* p, INT_S32* values, int count) {
    // No separators are used: "FF00FF80" gives 255, 0, 255 and 128. A text that ends early leaves
    // the rest 0, and "1G" reads as 1 because strtoul stops at G.
    for (int i = 0; i < count; i++) {
        values[i] = 0;
        char pair[3] = {0, 0, 0};
        for (int j = 0; j < 2 && *p; j++) pair[j] = *p++;
        char* end;
        unsigned long v = strtoul(pair, &end, 16);
        if (end != pair) values[i] = static_cast<INT_U16>(v & 0xFFFF);
    }
}

enum COLOUR_FORM { FORM_PLAIN, FORM_AHSL, FORM_ACMYK };

} // namespace

void colour_from_string(COLOUR* out, const char* text) {
    if (!text) return;
    char prefix = text[0];
    // A null text or an unknown prefix returns with out untouched.
    if (prefix != '#' && prefix != '%' && prefix != '@' && prefix != '&') return;
    const char* p = skip_spaces(text + 1);
    COLOUR_FORM form = FORM_PLAIN;
    // The keywords are matched without regard to case, and blanks after the keyword are skipped
    // before the numbers.
    if (strncasecmp(p, "AHSL", 4) == 0) {
        form = FORM_AHSL;
        p = skip_spaces(p + 4);
    } else if (strncasecmp(p, "ACMYK", 5) == 0) {
        form = FORM_ACMYK;
        p = skip_spaces(p + 5);
    }
    // ACMYK takes five values; plain and AHSL forms take four.
    int count = form == FORM_ACMYK ? 5 : 4;
    INT_S32 n[5];
    double f[5];

    switch (prefix) {
    case '#':
        if (form == FORM_PLAIN) {
            char* end;
            // A plain '#' form is one hexadecimal number. When the remaining text has 6 characters
            // or fewer, alpha is forced opaque: "#FF0000" gives 0xFFFF0000, while "#80FF0000"
            // keeps alpha 0x80.
            unsigned long v = strtoul(p, &end, 16);
            COLOUR c = end != p ? static_cast<COLOUR>(v & 0xFFFFFFFFUL) : 0;
            if (strlen(p) <= 6) c |= 0xFF000000;
            *out = c;
            return;
        }
        scan_hex_pairs(p, n, count);
        // The hex pairs become fractions of 255 for the conversion below.
        for (int i = 0; i < count; i++) f[i] = n[i] / 255.0;
        break;
    case '%':
        scan_integers(p, n, count);
        if (form == FORM_PLAIN) {
            *out = pack(static_cast<INT_U32>(n[0] * 255 / 100), static_cast<INT_U32>(n[1] * 255 / 100),
                        static_cast<INT_U32>(n[2] * 255 / 100), static_cast<INT_U32>(n[3] * 255 / 100));
            return;
        }
        // "%AHSL 100,50,100,50" gives a = 1, h = 0.5, s = 1, l = 0.5.
        for (int i = 0; i < count; i++) f[i] = n[i] / 100.0;
        break;
    case '@':
        scan_fractions(p, f, count);
        if (form == FORM_PLAIN) {
            *out = pack(low_byte(f[0] * 255.0L), low_byte(f[1] * 255.0L), low_byte(f[2] * 255.0L),
                        low_byte(f[3] * 255.0L));
            return;
        }
        break;
    default: // '&'
        scan_integers(p, n, count);
        if (form == FORM_PLAIN) {
            *out = pack(static_cast<INT_U32>(n[0]), static_cast<INT_U32>(n[1]), static_cast<INT_U32>(n[2]),
                        static_cast<INT_U32>(n[3]));
            return;
        }
        for (int i = 0; i < count; i++) f[i] = n[i] / 255.0;
        break;
    }
    // Both conversions take fractions, in the order a,h,s,l or a,c,m,y,k.
    if (form == FORM_AHSL) {
        colour_from_ahsl(out, f[0], f[1], f[2], f[3]);
    } else {
        colour_from_acmyk(out, f[0], f[1], f[2], f[3], f[4]);
    }
}
