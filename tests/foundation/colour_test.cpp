/*
 * Table-driven tests of the packed 32-bit ARGB colour routines. They cover alpha blending,
 * darkening with an error reported for a percent out of range, tinting, and conversion to and from
 * AHSL and ACMYK. They also cover the text forms parsed by colour_from_string and written by
 * colour_to_text, the black or white contrast choice, lightness shifting, making a colour distinct
 * from a reference, and mask-driven mixing of three colours.
 */
#include "foundation/colour.h"
#include "foundation/last_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Packs alpha into the top byte, then red, green and blue, so argb(255, 0, 255, 0) is 0xFF00FF00.
COLOUR argb(INT_U32 a, INT_U32 r, INT_U32 g, INT_U32 b) { return (a << 24) | (r << 16) | (g << 8) | b; }

TEST(ColourBlend, AlphaRules) {
    struct CASE {
        // A colour of alpha 250 or more is stored whole, alpha included. Alpha 0 leaves the pixel
        // untouched. Below that, the channels are mixed and the pixel keeps its own alpha.
        COLOUR pixel, colour, expected;
    } cases[] = {
        {colour_white, argb(128, 0, 0, 0), argb(255, 126, 126, 126)}, // 255 * 127 >> 8
        {colour_white, argb(128, 255, 255, 255), argb(255, 254, 254, 254)},
        {argb(40, 10, 20, 30), argb(250, 1, 2, 3), argb(250, 1, 2, 3)},   // stored whole, alpha too
        {argb(40, 10, 20, 30), argb(249, 0, 0, 0), argb(40, 0, 0, 0)},    // 10*6>>8 = 0, keeps alpha 40
        {argb(40, 200, 100, 50), argb(0, 255, 255, 255), argb(40, 200, 100, 50)},
        {argb(255, 0, 100, 200), argb(64, 255, 0, 100), argb(255, 63, 74, 174)},
    };
    for (const CASE& c : cases) {
        COLOUR p = c.pixel;
        colour_blend(&p, &c.colour);
        EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " + " << c.colour;
    }
}

// Collects calls to the error writer in statics, because set_last_error_writer takes a plain
// function with no user data. The message text is ignored.
struct REPORT_CAPTURE {
    static int count;
    static std::string file;
    static INT_S32 line;
    static void writer(const char* f, INT_S32 l, const char*) {
        count++;
        file = f;
        line = l;
    }
};
int REPORT_CAPTURE::count = 0;
std::string REPORT_CAPTURE::file;
INT_S32 REPORT_CAPTURE::line = 0;

TEST(ColourDarken, ScalesAndCaps) {
    struct CASE {
        COLOUR colour;
        INT_S8 percent;
        COLOUR expected;
    } cases[] = {
        {argb(77, 255, 127, 1), 50, argb(77, 127, 63, 0)},
        {argb(77, 255, 127, 1), 100, argb(77, 0, 0, 0)},
        {argb(200, 0x80, 0x40, 0xFF), -100, argb(200, 0xFF, 0x80, 0xFF)},
        {argb(1, 10, 20, 30), 0, argb(1, 10, 20, 30)},
    };
    for (const CASE& c : cases) {
        // An error is set beforehand, so the check below proves that a valid percent clears it.
        set_last_error(ERROR_CONFIG_OPEN, "x");
        COLOUR v = c.colour;
        colour_darken(&v, c.percent);
        EXPECT_EQ(v, c.expected) << int(c.percent);
        EXPECT_EQ(last_error_code, 0);
    }
}

// Percents from -100 to 100 are accepted; each value tried here falls outside that range. The
// colour stays as it was, one report is written, and its file and line are those the colour code
// passes.
TEST(ColourDarken, OutOfRangeReportsAndLeavesColour) {
    set_last_error_writer(REPORT_CAPTURE::writer);
    for (INT_S8 percent : {INT_S8(101), INT_S8(-101), INT_S8(127), INT_S8(-128)}) {
        REPORT_CAPTURE::count = 0;
        clear_last_error();
        COLOUR v = argb(255, 10, 20, 30);
        colour_darken(&v, percent);
        EXPECT_EQ(v, argb(255, 10, 20, 30));
        EXPECT_EQ(last_error_code, ERROR_COLOUR_DARKEN_RANGE);
        EXPECT_EQ(REPORT_CAPTURE::count, 1);
        EXPECT_EQ(REPORT_CAPTURE::file, "include/colour");
        EXPECT_EQ(REPORT_CAPTURE::line, 184);
    }
    // Puts the default writer back so other tests do not report into the capture.
    set_last_error_writer(nullptr);
}

TEST(ColourTint, FollowsPixelBrightness) {
    struct CASE {
        COLOUR pixel, colour, expected;
    } cases[] = {
        {argb(9, 255, 255, 255), argb(255, 10, 200, 30), argb(9, 255, 255, 255)},
        {argb(255, 128, 128, 128), argb(255, 255, 0, 0), argb(255, 255, 64, 64)},
        {argb(3, 0, 0, 0), argb(255, 0, 0, 0), argb(3, 0, 0, 0)},
        // Darker than the colour: the colour scaled by bp / bc = 30 / 90.
        {argb(255, 30, 30, 30), argb(255, 90, 60, 120), argb(255, 30, 20, 40)},
    };
    for (const CASE& c : cases) {
        COLOUR p = c.pixel;
        colour_tint(&p, &c.colour);
        EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " with " << c.colour;
    }
}

TEST(ColourHsl, ToAhsl) {
    struct CASE {
        COLOUR colour;
        double a, h, s, l;
    } cases[] = {
        {argb(255, 255, 0, 0), 1, 0, 1, 0.5},
        {argb(255, 255, 0, 255), 1, 5.0 / 6, 1, 0.5},
        {argb(0, 128, 128, 128), 0, 0, 0, 128 / 255.0},
        {argb(255, 0, 255, 255), 1, 0.5, 1, 0.5},
    };
    for (const CASE& c : cases) {
        double a, h, s, l;
        colour_to_ahsl(&c.colour, a, h, s, l);
        EXPECT_NEAR(a, c.a, 1e-9);
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(l, c.l, 1e-9);
    }
}

TEST(ColourHsl, FromAhsl) {
    struct CASE {
        double a, h, s, l;
        COLOUR expected;
    } cases[] = {
        {1, 0, 1, 0.5, argb(255, 255, 0, 0)},
        {1, 0.5, 1, 0.5, argb(255, 0, 255, 255)},
        {1, 0.3, 0.7, 1, argb(255, 255, 255, 255)},
        {1, 1.5, 2, 1.7, argb(255, 255, 255, 255)}, // h, s, l clamped
        {0.5, 0, 0, 0, argb(127, 0, 0, 0)},
        {1, 1.0 / 3, 1, 0.25, argb(255, 0, 127, 0)},
    };
    for (const CASE& c : cases) {
        COLOUR out = 0;
        colour_from_ahsl(&out, c.a, c.h, c.s, c.l);
        EXPECT_EQ(out, c.expected) << c.h << " " << c.s << " " << c.l;
    }
}

TEST(ColourCmyk, BothWays) {
    COLOUR out = 0;
    colour_from_acmyk(&out, 1, 0, 0, 0, 0);
    EXPECT_EQ(out, colour_white);
    colour_from_acmyk(&out, 1, 0.3, 0.2, 0.1, 1);
    EXPECT_EQ(out, colour_black);
    // Full cyan and half yellow remove red and leave 255 * 0.5 truncated to 127 blue.
    colour_from_acmyk(&out, 1, 1, 0, 0.5, 0);
    EXPECT_EQ(out, argb(255, 0, 255, 127));

    double a, c, m, y, k;
    colour_to_acmyk(&colour_black, a, c, m, y, k);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(k, 1);
    // Alpha 51 converts to 51 / 255 = 0.2.
    COLOUR red = argb(51, 255, 0, 0);
    colour_to_acmyk(&red, a, c, m, y, k);
    EXPECT_NEAR(a, 0.2, 1e-9);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(k, 0);
}

TEST(ColourFromString, Forms) {
    const COLOUR untouched = 0x12345678;
    struct CASE {
        const char* text;
        COLOUR expected;
    } cases[] = {
        {"#FF0000", argb(255, 255, 0, 0)},
        {"#80FF0000", argb(0x80, 255, 0, 0)},
        {"#FF0000 ", argb(0, 255, 0, 0)},
        {"#  1234", argb(255, 0, 0x12, 0x34)},
        {"#fff", argb(255, 0, 0x0F, 0xFF)},
        {"#", argb(255, 0, 0, 0)},
        {"%100,100,0,0", argb(255, 255, 0, 0)},
        {"%100,50,50,50", argb(255, 127, 127, 127)},
        {"% 100, 0, 100,0", argb(255, 0, 255, 0)},
        {"@1,0.5,0,1", argb(255, 127, 0, 255)},
        {"&255,1,2,3", argb(255, 1, 2, 3)},
        {"&300,0,0,0", argb(44, 0, 0, 0)},
        {"&ahsl 255,0,255,127", argb(255, 254, 0, 0)},
        {"%AHSL 100,0,100,50", argb(255, 255, 0, 0)},
        {"@ACMYK 1,0,0,0,1", argb(255, 0, 0, 0)},
        {"&acmyk255,0,255,0,0", argb(255, 255, 0, 255)},
        {"#ACMYK FF00FF0000", argb(255, 255, 0, 255)},
        // Missing components count as 0.
        {"&255,9", argb(255, 9, 0, 0)},
        {"&255 ,9,9,9", argb(255, 0, 0, 0)},
        {"%50", argb(127, 0, 0, 0)},
        {"@", argb(0, 0, 0, 0)},
        {"#AHSL FF", argb(255, 0, 0, 0)},
        {"#AHSL FFzz00", argb(255, 0, 0, 0)},
        // Not a colour text at all.
        {"xyz", untouched},
        {"", untouched},
        {" #FF0000", untouched},
    };
    for (const CASE& c : cases) {
        COLOUR out = untouched;
        colour_from_string(&out, c.text);
        EXPECT_EQ(out, c.expected) << '"' << c.text << '"';
    }
    COLOUR out = untouched;
    // A null text, like any text that does not start with a form character, leaves the output as
    // it was.
    colour_from_string(&out, nullptr);
    EXPECT_EQ(out, untouched);
}

TEST(ColourFromString, LowerCaseAhslIsGrey) {
    COLOUR out = 0;
    // The lowercase prefix is read as AHSL too. Hue and saturation 0 with lightness 0x80 give
    // equal channels near 128; the tolerance of 1 allows for rounding.
    colour_from_string(&out, "#ahsl FF000080");
    EXPECT_EQ(out >> 24, 0xFFu);
    EXPECT_EQ((out >> 16) & 0xFF, (out >> 8) & 0xFF);
    EXPECT_EQ(out & 0xFF, (out >> 8) & 0xFF);
    EXPECT_NEAR(static_cast<double>(out & 0xFF), 128, 1);
}

TEST(ColourText, RoundTrip) {
    // Ten bytes hold '#', eight hex digits and the terminator.
    char buffer[10];
    COLOUR green = argb(255, 0, 255, 0);
    EXPECT_STREQ(colour_to_text(&green, buffer), "#FF00FF00");
    for (COLOUR c : {green, COLOUR(0), COLOUR(0x0123ABCD), colour_white}) {
        COLOUR back = 0x55555555;
        colour_from_string(&back, colour_to_text(&c, buffer));
        EXPECT_EQ(back, c) << buffer;
    }
}

TEST(ColourContrast, ThresholdIgnoresAlpha) {
    COLOUR out = 0;
    // The threshold is on the sum of red, green and blue: 383 gives white and 384 black, whatever
    // the alpha.
    COLOUR grey383 = argb(0, 128, 128, 127), grey384 = argb(255, 128, 128, 128);
    colour_contrast(&out, &grey383);
    EXPECT_EQ(out, colour_white);
    colour_contrast(&out, &grey384);
    EXPECT_EQ(out, colour_black);
}

TEST(ColourShiftLightness, TurnsBackAtTheEnds) {
    COLOUR red = argb(255, 255, 0, 0);
    COLOUR out = argb(0, 9, 9, 9); // its alpha is kept, not the colour's
    colour_shift_lightness(&out, &red, 0.25);
    EXPECT_EQ(out, argb(0, 255, 127, 127));
    out = colour_black;
    colour_shift_lightness(&out, &colour_white, 0.25); // 1 + 0.25 leaves 0..1: goes down instead
    EXPECT_EQ(out, argb(255, 191, 191, 191));
    colour_shift_lightness(&out, &colour_black, -0.25); // 0 - 0.25: goes up instead
    EXPECT_EQ(out, argb(255, 63, 63, 63));
}

TEST(ColourMakeDistinct, MovesLightnessAwayFromReference) {
    COLOUR out, reference;
    colour_from_ahsl(&out, 1, 0.1, 0.5, 0.45);
    colour_from_ahsl(&reference, 1, 0.15, 0.55, 0.5);
    COLOUR before = out;
    // With true it only reports; with false it moves the lightness from 0.45 to about 0.7 and
    // keeps the hue.
    EXPECT_TRUE(colour_make_distinct(&out, &reference, true));
    EXPECT_EQ(out, before);
    EXPECT_TRUE(colour_make_distinct(&out, &reference, false));
    double a, h, s, l;
    colour_to_ahsl(&out, a, h, s, l);
    EXPECT_NEAR(l, 0.7, 0.01);
    EXPECT_NEAR(h, 0.1, 0.01);

    COLOUR far = argb(255, 0, 0, 255);
    before = far;
    // A colour already far from the reference is left as it is, and false is returned.
    EXPECT_FALSE(colour_make_distinct(&far, &reference, false));
    EXPECT_EQ(far, before);
}

TEST(ColourMixChannels, MaskAreasAndMixes) {
    // Red in the mask selects colour1, green colour2 and blue colour3. Partial weights add the
    // colours in, scaled, and the alpha sum is capped at 255.
    COLOUR c1 = argb(255, 200, 0, 0), c2 = argb(255, 0, 200, 0), c3 = argb(128, 0, 0, 200);
    COLOUR none = 0;
    struct CASE {
        COLOUR mask;
        const COLOUR *a, *b, *c;
        COLOUR expected;
    } cases[] = {
        {argb(255, 255, 0, 0), &c1, &c2, &c3, c1},
        {argb(0, 0, 255, 0), &c1, &c2, &c3, c2},
        {argb(255, 0, 0, 255), &c1, &c2, &c3, argb(128, 0, 0, 200)},
        {argb(255, 0, 0, 0), &c1, &c2, &c3, 0},
        // Red area with a colour1 of alpha 0 falls through to green / blue.
        {argb(255, 255, 255, 0), &none, &c2, &c3, c2},
        // Half red, half green: c2 mixed in at 255 * 128 / 255 = 128, alpha 255 + 128 capped.
        {argb(0, 255, 128, 0), &c1, &c2, &c3, argb(255, 99, 100, 0)},
        // Red weight 100: alpha sum 100; blue 64 adds c3 at 128 * 64 / 255 = 32, alpha + 64.
        {argb(0, 100, 0, 64), &c1, &c2, &c3, argb(164, 174, 0, 25)},
        {argb(0, 10, 20, 30), &none, &none, &none, 0},
    };
    for (const CASE& c : cases) {
        COLOUR m = c.mask;
        colour_mix_channels(&m, c.a, c.b, c.c);
        EXPECT_EQ(m, c.expected) << std::hex << c.mask;
    }
}

} // namespace
