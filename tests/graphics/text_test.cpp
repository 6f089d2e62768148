/*
 * Checks text drawing on IMAGE with the built-in fonts. It covers inline codes (\x01 hex code
 * points, \x02 text colour, \x03 background colour), width measuring, clip and dirty rectangle,
 * underline placement, effects, lightness passes, glyph reuse across sizes, formatted drawing,
 * wrapping text boxes, and the text watcher. The font system starts once for the whole suite, and
 * each test gets fresh 160 by 60 black images. Most checks draw the same content a second, plainer
 * way into expected and demand identical pixels, so a behaviour is pinned relative to plain
 * draw_text rather than to fixed bitmaps.
 */
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/text.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Colours are ARGB, with alpha in the top byte.
const COLOUR BLACK = 0xFF000000, WHITE = 0xFFFFFFFF, RED = 0xFFFF0000, BLUE = 0xFF0000FF, GREY = 0xFF808080;
const COLOUR NONE = COLOUR_INVISIBLE;
// The font slot used throughout; SetUp fails the test if this slot is not loaded.
const INT_S16 SANS = 10;

struct BOX {
    // The bounds start inverted so the first hit sets all four. With no hit, x1 stays -1, which is
    // what empty tests.
    INT_S32 x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// Bounding box of the pixels for which test holds.
BOX box_where(const IMAGE& image, const std::function<bool(COLOUR)>& test) {
    // Scans every pixel of image; the lambda's test decides which pixels count.
    BOX b;
    for (INT_S32 y = 0; y < image.height; ++y)
        for (INT_S32 x = 0; x < image.width; ++x)
            if (test(pixel(image, x, y))) {
                if (x < b.x0) b.x0 = x;
                if (y < b.y0) b.y0 = y;
                if (x > b.x1) b.x1 = x;
                if (y > b.y1) b.y1 = y;
            }
    return b;
}

// These extract ARGB channels with red in bits 16..23. is_grey ignores alpha, so antialiased white
// on black still counts as grey.
INT_U32 red_of(COLOUR c) { return (c >> 16) & 0xFF; }
INT_U32 green_of(COLOUR c) { return (c >> 8) & 0xFF; }
INT_U32 blue_of(COLOUR c) { return c & 0xFF; }
bool is_grey(COLOUR c) { return red_of(c) == green_of(c) && green_of(c) == blue_of(c); }

class Text : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before font_system_start so that starting loads the built-in fonts into their slots.
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    IMAGE image, expected;

    void SetUp() override {
        ASSERT_TRUE(font_slot_loaded(SANS));
        make_image(image, 160, 60, BLACK);
        make_image(expected, 160, 60, BLACK);
        // Makes dirty_of report only what the test draws.
        clean(image);
    }

    // A count of -1 measures the whole text.
    INT_S32 w(const char* text, INT_S16 size = 20) { return image.text_width(SANS, size, size, text, -1, false); }

    // The colours are passed by pointer, so the wrapper copies them into locals first. The
    // defaults draw white text with no background and no underline.
    void draw(IMAGE& target, INT_S16 x, INT_S16 y, const char* text, COLOUR colour = WHITE, COLOUR bg = NONE,
              COLOUR ul = NONE, INT_U8 effects = 0, INT_S32 count = -1, INT_S16 size = 20) {
        target.draw_text(x, y, &colour, &bg, &ul, SANS, size, size, text, effects, count, false);
    }
};

} // namespace

TEST_F(Text, ColourCodesChangeTheColourUntilRestored) {
    // The code 255,255,0,0 yields RED, so alpha comes first. The empty pair \x02\x02 restores the
    // caller's white for C.
    draw(image, 2, 2, "A\x02" "255,255,0,0\x02" "B\x02\x02" "C");
    INT_S32 a = 2 + w("A"), b = 2 + w("AB");
    BOX ink_a = box_where(image, [](COLOUR c) { return c != BLACK; });
    ASSERT_FALSE(ink_a.empty());
    bool a_white = false, b_red = false, c_white = false;
    for (INT_S32 y = 0; y < image.height; ++y)
        for (INT_S32 x = 0; x < image.width; ++x) {
            COLOUR p = pixel(image, x, y);
            if (p == BLACK) continue;
            // Antialiased edges may blend across the boundaries a and b, so one pixel on each side
            // is left unchecked. Beyond that margin, A and C must be grey and B must have no green
            // or blue.
            bool plain = x < a - 1 || x > b + 1, red = x > a + 1 && x < b - 1;
            EXPECT_TRUE(!plain || is_grey(p)) << x << "," << y;
            EXPECT_TRUE(!red || (green_of(p) == 0 && blue_of(p) == 0)) << x << "," << y;
            a_white |= x < a && p == WHITE;
            b_red |= x > a && x < b && p == RED;
            c_white |= x > b && p == WHITE;
        }
    EXPECT_TRUE(a_white && b_red && c_white);
}

TEST_F(Text, BackgroundCodesFillCellsAndTurnOff) {
    // Alpha-first again, so 255,0,0,255 is BLUE. The empty pair turns the background off before Y.
    draw(image, 2, 2, "\x03" "255,0,0,255\x03" "X\x03\x03" "Y");
    INT_S32 x_end = 2 + w("X");
    EXPECT_EQ(pixel(image, 2, 2), BLUE);
    // The cell reaches x_end and y = 2 + 20 inclusive.
    EXPECT_EQ(pixel(image, x_end, 22), BLUE); // the cell is inclusive
    EXPECT_EQ(pixel(image, x_end + 2, 2), BLACK);
    // A background code of alpha 0 turns the caller's background off.
    make_image(image, 160, 60, BLACK);
    // The alpha-0 code overrides the BLUE background the caller passed, so no blue appears.
    draw(image, 2, 2, "\x03" "0,0,0,0\x03" "X", WHITE, BLUE);
    EXPECT_TRUE(box_where(image, [](COLOUR c) { return c == BLUE; }).empty());
    draw(image, 2, 30, "X", WHITE, BLUE);
    EXPECT_EQ(pixel(image, 2, 30), BLUE);
}

// Hex groups draw their code points; a broken group is dropped with its
// breaking byte, and one broken by the end of the text ends it.
TEST_F(Text, HexModeCharacters) {
    // Each case must match its plain text in both pixels and width. A leading comma is skipped,
    // and commas separate groups. "0G" is dropped along with the G, and "00E" is ended by the end
    // of the text, so it draws nothing. \x01 toggles hex mode off and then back on.
    struct CASE {
        const char* text;
        const char* same_as;
    } cases[] = {
        {"\x01,00E9,0041\x01z", "\xE9" "Az"},
        {"\x01" "0G0041", "A"},
        {"\x01" "00E", ""},
        {"q\x01" "0041\x01\x01," "0042", "qAB"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.same_as);
        make_image(image, 160, 60, BLACK);
        make_image(expected, 160, 60, BLACK);
        draw(image, 2, 2, c.text);
        draw(expected, 2, 2, c.same_as);
        EXPECT_EQ(all_pixels(image), all_pixels(expected));
        EXPECT_EQ(w(c.text), w(c.same_as));
    }
    // Code points above 255 are drawn too, without a cache entry.
    EXPECT_GT(w("\x01" "20AC"), 5);
    draw(image, 2, 30, "\x01" "20AC");
    EXPECT_FALSE(box_where(image, [](COLOUR p) { return p != BLACK; }).empty());
}

TEST_F(Text, CountsCountCharactersNotCodes) {
    // The count of 3 skips the empty colour code, so exactly "abc" is drawn.
    draw(image, 2, 2, "a\x02\x02" "bcd", WHITE, NONE, NONE, 0, 3);
    draw(expected, 2, 2, "abc");
    EXPECT_EQ(all_pixels(image), all_pixels(expected));
    EXPECT_EQ(image.text_width(SANS, 20, 20, "a\x02" "1,2,3,4\x02" "bcd", 3, false), w("abc"));
    EXPECT_EQ(image.text_width(SANS, 20, 20, "abc", 0, false), 0);
    EXPECT_EQ(w(""), 0);
    // Fonts that cannot draw measure the text's bytes.
    EXPECT_EQ(image.text_width(50, 20, 20, "ab", -1, false), 2);
    EXPECT_EQ(image.text_width(SANS, 0, 20, "abc", -1, false), 3);
    // -1 takes the image's own font and size.
    EXPECT_EQ(image.text_width(-1, -1, -1, "Hello", -1, false), w("Hello", 22));
    EXPECT_EQ(image.text_width(255, -1, -1, "Hello", -1, false), w("Hello", 22));
}

TEST_F(Text, DirtyRectangleClipAndEdges) {
    draw(image, 10, 5, "Hi");
    // The dirty rectangle runs from the pen to pen plus width and down one 20-pixel cell: 5 to 25.
    EXPECT_EQ(dirty_of(image), (RECT16{10, 5, static_cast<INT_S16>(10 + w("Hi")), 25}));

    // Nothing lands outside the clip; nothing at all with the clip off.
    make_image(image, 160, 60, BLACK);
    image.set_clip(0, 0, 14, 59);
    draw(image, 10, 5, "Hi");
    BOX ink = box_where(image, [](COLOUR c) { return c != BLACK; });
    EXPECT_FALSE(ink.empty());
    EXPECT_LE(ink.x1, 14);
    make_image(image, 160, 60, BLACK);
    clean(image);
    // With the clip disabled, nothing is drawn and the dirty rectangle stays empty.
    image.clip_enabled = 0;
    draw(image, 10, 5, "Hi");
    EXPECT_TRUE(box_where(image, [](COLOUR c) { return c != BLACK; }).empty());
    EXPECT_EQ(dirty_of(image), NO_RECT);

    // The image's last column and row never receive glyph pixels.
    make_image(image, 30, 20, BLACK);
    draw(image, 0, 3, "WWWW");
    ink = box_where(image, [](COLOUR c) { return c != BLACK; });
    // Glyphs stop one column short of the image edge, at 28 in a 30-wide image.
    EXPECT_EQ(ink.x1, 28);
}

TEST_F(Text, UnderlineSitsOnTheBaselineAndZeroHeightFacesDraw) {
    draw(image, 4, 4, "_", WHITE, NONE, RED);
    FONT_ENTRY* font = font_slot_entry(SANS);
    GLYPH_ENTRY* g = font->glyphs[static_cast<int>('_')];
    ASSERT_NE(g, nullptr);
    // The baseline offset is size·descender/height, which is negative, so the underline lies above
    // the cell bottom at 4 + 20 + b. It spans the glyph's advance from x = 4.
    INT_S32 b = 20 * g->face_descender / g->face_height;
    EXPECT_LT(b, 0);
    EXPECT_EQ(pixel(image, 4, 24 + b), RED);
    EXPECT_EQ(pixel(image, 4 + g->advance - 1, 24 + b), RED);

    // A face whose height is 0 draws with the baseline at the cell bottom.
    FT_Face face = static_cast<FT_Face>(font->face);
    FT_Short height = face->height;
    face->height = 0;
    // Clearing rendered_width forces the glyph to be rendered again so it reads the altered face.
    // The second clearing below makes later draws render from the restored height.
    font->glyphs[static_cast<int>('_')]->rendered_width = 0; // render again to read the face
    make_image(image, 160, 60, BLACK);
    draw(image, 4, 4, "_", WHITE, NONE, RED);
    face->height = height;
    font->glyphs[static_cast<int>('_')]->rendered_width = 0;
    // A zero face height puts the underline on the cell bottom, row 24.
    EXPECT_EQ(pixel(image, 5, 24), RED);
}

TEST_F(Text, EffectsDrawTheirCopies) {
    auto darker = [](COLOUR c) { return red_of(c) < 0x80 && is_grey(c); };
    auto lighter = [](COLOUR c) { return red_of(c) > 0x80 && c != WHITE && is_grey(c); };
    auto ink = [](COLOUR c) { return c != GREY; };
    struct CASE {
        const char* what;
        INT_U8 effect;
        COLOUR colour;
        // The copy: its colour and offset, drawn before the text itself.
        COLOUR copy;
        // Each effect must equal drawing a copy in copy at (dx, dy) and then the text itself. An
        // inset chooses a dark copy up-left for light text and a light copy down-right for dark
        // text.
        INT_S16 dx, dy;
    } cases[] = {
        {"shadow", TEXT_EFFECT_SHADOW, WHITE, 0x32000000, 2, 2},
        {"inset of light text", TEXT_EFFECT_INSET, WHITE, 0x64000000, -1, -1},
        {"inset of dark text", TEXT_EFFECT_INSET, BLACK, 0x64FFFFFF, 1, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        make_image(image, 160, 60, GREY);
        make_image(expected, 160, 60, GREY);
        draw(image, 10, 10, "Mo", c.colour, NONE, NONE, c.effect);
        draw(expected, static_cast<INT_S16>(10 + c.dx), static_cast<INT_S16>(10 + c.dy), "Mo", c.copy);
        draw(expected, 10, 10, "Mo", c.colour);
        EXPECT_EQ(all_pixels(image), all_pixels(expected));
        // Where the copy shows: beyond the text on the side of its offset.
        IMAGE plain;
        make_image(plain, 160, 60, GREY);
        draw(plain, 10, 10, "Mo", c.colour);
        BOX text = box_where(plain, ink);
        // On the 0x80 grey backdrop, a dark copy gives greys below 0x80 and a light copy gives
        // greys above 0x80 (excluding white).
        BOX shade = box_where(image, c.copy == 0x64FFFFFF ? std::function<bool(COLOUR)>(lighter) : darker);
        if (c.dx > 0) {
            EXPECT_GT(shade.x1, text.x1);
            EXPECT_EQ(shade.y1, text.y1 + c.dy);
        } else {
            EXPECT_LT(shade.x0, text.x0);
            EXPECT_EQ(shade.y0, text.y0 + c.dy);
        }
    }

    // Chiseled: only the lightness changes, the text colour never shows.
    make_image(image, 160, 60, GREY);
    draw(image, 10, 10, "Mo", RED, NONE, NONE, TEXT_EFFECT_CHISELED);
    for (COLOUR c : all_pixels(image)) ASSERT_TRUE(is_grey(c)) << std::hex << c;
    EXPECT_FALSE(box_where(image, darker).empty());
    EXPECT_FALSE(box_where(image, lighter).empty());
}

TEST_F(Text, ReflectionMirrorsBelowTheCell) {
    draw(image, 4, 2, "Mo");
    // Plain text stays inside its 20-pixel cell, which starts at row 2.
    EXPECT_TRUE(box_where(image, [](COLOUR c) { return c != BLACK; }).y1 < 22);
    make_image(image, 160, 60, BLACK);
    clean(image);
    draw(image, 4, 2, "Mo", WHITE, NONE, NONE, TEXT_EFFECT_REFLECTION);
    BOX ink = box_where(image, [](COLOUR c) { return c != BLACK; });
    EXPECT_GT(ink.y1, 24);
    // The reflection doubles the cell: 2 + 20 + 20 = 42.
    EXPECT_EQ(dirty_of(image).y1, 42);
    // The mirror is fainter than the text.
    BOX strong_below = box_where(image, [](COLOUR c) { return red_of(c) > 0x60; });
    EXPECT_LT(strong_below.y1, 24);
}

TEST_F(Text, LightnessPassShiftsOnlyGlyphPixels) {
    make_image(image, 60, 30, GREY);
    // A lightness of 0.4 brightens the grey under glyph ink instead of painting white. Every pixel
    // stays grey and at least 0x80, and more than 10 pass 0xE0.
    image.draw_glyphs(2, 2, WHITE, NONE, NONE, 0.4, SANS, 20, 20, "H", -1, false, -1);
    INT_S32 lighter = 0;
    for (COLOUR c : all_pixels(image)) {
        EXPECT_TRUE(is_grey(c));
        EXPECT_GE(red_of(c), 0x80u);
        lighter += red_of(c) > 0xE0;
    }
    EXPECT_GT(lighter, 10);
}

// The lightness passes over a background of every hue, grey and alpha,
// pinned pixel for pixel: edge coverage, clamping at black and white, the
// faded reflection, a clip, the right edge and a code point above 255.
TEST_F(Text, LightnessPassesKeepTheirExactPixels) {
    // Each case's hash is an FNV-1a hash over every pixel after draw_glyphs. Clip, reflection (-1
    // or 1), hex text and lightness of either sign are all covered. The 0 case is labelled
    // painted, not shifted.
    struct CASE {
        const char* what;
        INT_S16 x, y, size;
        double lightness;
        const char* text;
        bool hex;
        INT_S8 reflection;
        INT_S16 clip_x0, clip_y0, clip_x1, clip_y1;
        unsigned long long hash;
    } cases[] = {
        {"lighter", 3, 2, 20, 0.15, "Mog", false, -1, 0, 0, 79, 49, 0xa760f9fb3c7a73ccull},
        {"darker, reflected", 3, 2, 17, -0.1, "Mog", false, 1, 0, 0, 79, 49, 0x4ba4e3dc31972b07ull},
        {"clamped at white", 5, 6, 23, 0.9, "Wa", false, -1, 0, 0, 79, 49, 0x33b88254b56fd53ull},
        {"clamped at black, clipped", 1, 3, 21, -0.7, "Hx", false, 1, 6, 4, 40, 30, 0x675ecd033b6aded4ull},
        {"off the right edge, hex", 50, 10, 26, 0.3, "0394,00E9,0041", true, -1, 0, 0, 79, 49, 0x311ae22c900bd4b3ull},
        {"painted", 3, 2, 19, 0, "Mog", false, 1, 0, 0, 79, 49, 0x1105b40f0a395763ull},
    };
    // Twice: the second round meets shifts already made.
    for (int round = 0; round < 2; ++round) {
        // Both rounds must produce the same hashes, so whatever round one leaves behind cannot
        // change round two's pixels.
        for (const CASE& c : cases) {
            SCOPED_TRACE(c.what);
            image.set_size(80, 50);
            // Pseudo-random colours, every fifth column grey.
            INT_U32 seed = 12345;
            for (INT_S32 r = 0; r < 50; ++r)
                for (INT_S32 col = 0; col < 80; ++col) {
                    seed = seed * 1103515245u + 12345u;
                    COLOUR p = seed ^ (seed >> 13);
                    // Copies the blue byte into all three channels and keeps alpha, making columns
                    // 0, 5, 10 and so on grey.
                    if (col % 5 == 0) p = (p & 0xFF000000u) | (p & 0xFFu) * 0x010101u;
                    image.pixels[r * image.stride + col] = p;
                }
            image.set_clip(c.clip_x0, c.clip_y0, c.clip_x1, c.clip_y1);
            std::vector<COLOUR> before = all_pixels(image);
            image.draw_glyphs(c.x, c.y, 0xFFFF8000, NONE, NONE, c.lightness, SANS, c.size, c.size, c.text, -1, c.hex,
                              c.reflection);
            std::vector<COLOUR> after = all_pixels(image);
            // The FNV-1a 64-bit offset basis and prime.
            unsigned long long h = 1469598103934665603ull;
            INT_S32 changed = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                h = (h ^ after[i]) * 1099511628211ull;
                changed += after[i] != before[i];
            }
            // Requires the pass to change enough pixels that the hash check is not trivial.
            EXPECT_GT(changed, 40);
            EXPECT_EQ(h, c.hash) << std::hex << "0x" << h;
        }
    }
}

// A text drawn at one size, another, then the first again: going back asks
// FreeType nothing and draws what a freshly loaded font draws, the code
// point above 255 included.
TEST_F(Text, SizesDrawnBeforeDrawAlikeWithoutFreeType) {
    // Draws chiseled and plain text, including U+0394 above 255, at the given size.
    auto drawn_at = [&](INT_S16 size) {
        make_image(image, 160, 60, GREY);
        draw(image, 2, 2, "Mog\x01" "0394", WHITE, NONE, NONE, TEXT_EFFECT_CHISELED, -1, size);
        draw(image, 2, 30, "Mog\x01" "0394", WHITE, NONE, NONE, 0, -1, size);
        return all_pixels(image);
    };
    std::vector<COLOUR> small = drawn_at(20), large = drawn_at(26);
    ASSERT_NE(small, large);
    // Revisiting sizes already drawn must not render again, as the unchanged render count shows.
    INT_U64 renders = font_render_count();
    EXPECT_EQ(drawn_at(20), small);
    EXPECT_EQ(drawn_at(26), large);
    EXPECT_EQ(font_render_count(), renders);

    // After reloading the font, drawing renders afresh and still matches the earlier pixels at
    // both sizes.
    font_unload(SANS);
    ASSERT_EQ(font_load_builtin(builtin_font_file_name(SANS), builtin_font_display_name(SANS), SANS), SANS);
    EXPECT_EQ(drawn_at(20), small);
    EXPECT_GT(font_render_count(), renders);
    EXPECT_EQ(drawn_at(26), large);
}

TEST_F(Text, CharAndFormattedTextDrawAsText) {
    COLOUR c = WHITE, bg = NONE, ul = RED;
    // draw_char must equal draw_text of one character with the same underline; draw_text_format
    // must equal drawing its printf result.
    image.draw_char(3, 3, &c, &bg, &ul, SANS, 20, 20, 'Q', 0);
    draw(expected, 3, 3, "Q", WHITE, NONE, RED);
    EXPECT_EQ(all_pixels(image), all_pixels(expected));

    make_image(image, 160, 60, BLACK);
    make_image(expected, 160, 60, BLACK);
    image.draw_text_format(3, 3, &c, &bg, SANS, 20, 20, "%d-%s", 42, "x");
    draw(expected, 3, 3, "42-x");
    EXPECT_EQ(all_pixels(image), all_pixels(expected));

    make_image(image, 160, 60, BLACK);
    make_image(expected, 160, 60, BLACK);
    image.draw_text_format_own_font(3, 3, &c, &bg, "%s", "own");
    // The own-font call matches SANS at 22.
    draw(expected, 3, 3, "own", WHITE, NONE, NONE, 0, -1, 22);
    EXPECT_EQ(all_pixels(image), all_pixels(expected));
}

// The box is checked against the drawer: each expected line drawn where
// the box puts it must give the same pixels.
TEST_F(Text, TextBoxWrapsAndAligns) {
    // Each expected line is drawn with c.flags as its effects, so the alignment flags reach both
    // drawers alike.
    const INT_S16 gh = 16;
    auto wd = [&](const std::string& s) { return static_cast<INT_S32>(image.text_width(SANS, gh, gh, s.c_str(), -1, false)); };
    INT_S32 hy = wd("-"), dots = wd("...");

    // The longest piece of text that lays out on a last line of width bw.
    auto last_line = [&](const std::string& text, INT_S32 bw) {
        // Grows the prefix while it plus "..." still fits, which is the rule the overflow case
        // expects.
        size_t n = 0;
        while (n < text.size() && wd(text.substr(0, n + 1)) + dots <= bw) ++n;
        return text.substr(0, n);
    };
    std::string split_word = "abcdefg";
    // split_head starts at "abcd", and the condition on size forces at least one pop. Popping goes
    // on until the head plus a hyphen is narrower than split_bw.
    INT_S32 split_bw = wd("abcd") + 1;
    std::string split_head = "abcd";
    while (wd(split_head) + hy >= split_bw || split_head.size() == 4) split_head.pop_back();

    struct LINE {
        std::string text;
        INT_S32 x, y;
        COLOUR colour;
    };
    struct CASE {
        const char* what;
        std::string text;
        INT_S32 bw, bh;
        INT_U8 flags;
        std::vector<LINE> lines;
    };
    const INT_S16 x0 = 4, y0 = 2;
    const INT_U8 TL = TEXT_EFFECT_LEFT | TEXT_EFFECT_TOP;
    std::string overflow = "aaaa bbbb cccc dddd";
    std::string shown = last_line(overflow, wd("aaaa bbbb") + 1);
    // The box corners are inclusive, so x1 = x0 + bw - 1. A box half a glyph high centres its line
    // at y0 + (8 - 16) / 2 = y0 - 4. Right and bottom alignment place lines against x0 + 99 and y0
    // + 4·gh - 1.
    CASE cases[] = {
        {"break at the blank", "aaaa bbbb", wd("aaaa b") + 1, 3 * gh, TL,
         {{"aaaa", x0, y0, WHITE}, {"bbbb", x0, y0 + gh, WHITE}}},
        {"break after the hyphen", "aaaa-bbbb", wd("aaaa-b") + 1, 3 * gh, TL,
         {{"aaaa-", x0, y0, WHITE}, {"bbbb", x0, y0 + gh, WHITE}}},
        {"a word without breaks is split with a hyphen", split_word, split_bw, 2 * gh, TL,
         {{split_head, x0, y0, WHITE},
          {"-", x0 + wd(split_head), y0, WHITE},
          {split_word.substr(split_head.size()), x0, y0 + gh, WHITE}}},
        {"overflow ends with dots", overflow, wd("aaaa bbbb") + 1, gh, TL,
         {{shown, x0, y0, WHITE}, {"...", x0 + wd(shown), y0, WHITE}}},
        {"a rest that fits is drawn whole", "aaaa bb", wd("aaaa bb") + 1, gh, TL, {{"aaaa bb", x0, y0, WHITE}}},
        {"a box one glyph wide takes one glyph a line, each once", "aa", wd("a") + 1, 3 * gh, TL,
         {{"a", x0, y0, WHITE}, {"a", x0, y0 + gh, WHITE}}},
        {"newlines and leading blanks", "ab\n  cd", 100, 3 * gh, TL,
         {{"ab", x0, y0, WHITE}, {"cd", x0, y0 + gh, WHITE}}},
        {"colours do not carry over", "\x02" "255,255,0,0\x02" "aaaa bbbb", wd("aaaa b") + 1, 3 * gh, TL,
         {{"aaaa", x0, y0, RED}, {"bbbb", x0, y0 + gh, WHITE}}},
        {"a box lower than a glyph centres one line", "ab", 100, gh / 2, 0,
         {{"ab", x0 + (100 - wd("ab")) / 2, y0 + (gh / 2 - gh) / 2, WHITE}}},
        {"right and bottom", "ab\ncd", 100, 4 * gh, TEXT_EFFECT_RIGHT | TEXT_EFFECT_BOTTOM,
         {{"ab", x0 + 99 - wd("ab"), y0 + 4 * gh - 1 - 2 * gh, WHITE},
          {"cd", x0 + 99 - wd("cd"), y0 + 4 * gh - 1 - gh, WHITE}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        make_image(image, 160, 80, BLACK);
        make_image(expected, 160, 80, BLACK);
        COLOUR white = WHITE, none = NONE;
        image.draw_text_box(x0, y0, static_cast<INT_S16>(x0 + c.bw - 1), static_cast<INT_S16>(y0 + c.bh - 1), &white,
                            &none, &none, SANS, gh, gh, c.text.c_str(), c.flags);
        for (const LINE& l : c.lines)
            draw(expected, static_cast<INT_S16>(l.x), static_cast<INT_S16>(l.y), l.text.c_str(), l.colour, NONE, NONE,
                 c.flags, -1, gh);
        EXPECT_EQ(all_pixels(image), all_pixels(expected));
    }
}

namespace {

struct WATCHED {
    std::vector<TEXT_DRAWN> drawn;
    std::vector<std::string> texts;
    static void hear(const TEXT_DRAWN& d, void* user) {
        WATCHED* w = static_cast<WATCHED*>(user);
        w->drawn.push_back(d);
        w->texts.push_back(d.text);
    }
    WATCHED() {
        text_watcher = hear;
        text_watcher_user = this;
    }
    ~WATCHED() {
        text_watcher = nullptr;
        text_watcher_user = nullptr;
    }
};

} // namespace

// A watcher hears where each text's ink lies and whether the clip or a box
// cut it; drawing is the same with or without one.
TEST_F(Text, WatcherHearsOfCutTexts) {
    // A draw is cut when the clip ends inside the word, when the word runs past the right edge, or
    // when the clip (rows 14..20) is lower than the 16-pixel font starting at row 10.
    const INT_S16 gh = 16;
    const INT_S32 word = image.text_width(SANS, gh, gh, "Cancel", -1, false);
    struct CASE {
        const char* what;
        INT_S16 clip_x1, clip_y0, clip_y1;
        INT_S16 x, y;
        bool cut;
    };
    const CASE cases[] = {
        {"inside its clip", 159, 0, 59, 4, 10, false},
        {"the clip ends inside the word", static_cast<INT_S16>(4 + word / 2), 0, 59, 4, 10, true},
        {"past the image's right edge", 159, 0, 59, static_cast<INT_S16>(160 - word / 2), 10, true},
        {"a clip lower than the font", 159, 14, 20, 4, 10, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        image.set_clip(0, c.clip_y0, c.clip_x1, c.clip_y1);
        WATCHED w;
        COLOUR white = WHITE, none = NONE;
        image.draw_text(c.x, c.y, &white, &none, &none, SANS, gh, gh, "Cancel", 0, -1, false);
        ASSERT_EQ(w.drawn.size(), 1u);
        const TEXT_DRAWN& d = w.drawn[0];
        EXPECT_EQ(d.image, &image);
        EXPECT_EQ(d.cut, c.cut);
        // The ink lies right of the pen and within the font's height.
        EXPECT_GE(d.ink_x0, c.x);
        EXPECT_LE(d.ink_x1, c.x + word);
        EXPECT_GE(d.ink_y0, c.y);
        EXPECT_LE(d.ink_y1, c.y + gh);
        // The reported area's right edge is the clip's, which never exceeds the image's 159.
        EXPECT_EQ(d.area_x1, std::min<INT_S32>(c.clip_x1, 159));
    }
    image.set_clip(0, 0, 159, 59);

    // Boxes: shortened with dots, and lines after the last one dropped, are
    // told once for the whole text; a text that fits is told line by line.
    struct BOX_CASE {
        // A shortened box is reported by one watcher call for the whole text, marked cut with
        // ink_x1 < ink_x0. Trailing blanks after the last line do not count as shortened.
        const char* what;
        const char* text;
        INT_S32 width, lines;
        bool shortened;
    };
    const BOX_CASE boxes[] = {
        {"fits on two lines", "aaaa bbbb", image.text_width(SANS, gh, gh, "aaaa b", -1, false) + 1, 2, false},
        {"too long for one line", "aaaa bbbb cccc", image.text_width(SANS, gh, gh, "aaaa", -1, false) + 1, 1, true},
        {"a second line with no room", "aaaa\nbbbb", 150, 1, true},
        {"only blanks after the last line", "aaaa\n  ", 150, 1, false},
    };
    for (const BOX_CASE& b : boxes) {
        SCOPED_TRACE(b.what);
        WATCHED w;
        COLOUR white = WHITE, none = NONE;
        image.draw_text_box(2, 2, static_cast<INT_S16>(2 + b.width - 1), static_cast<INT_S16>(2 + b.lines * gh - 1),
                            &white, &none, &none, SANS, gh, gh, b.text, TEXT_EFFECT_LEFT | TEXT_EFFECT_TOP);
        // A box whose text fits produces only per-line calls, so none of them carries the whole
        // text.
        bool told = false;
        for (const TEXT_DRAWN& d : w.drawn)
            if (d.cut && d.ink_x1 < d.ink_x0 && std::string(d.text) == b.text) told = true;
        EXPECT_EQ(told, b.shortened);
    }

    // The same pixels whether anyone listens.
    make_image(image, 160, 60, BLACK);
    make_image(expected, 160, 60, BLACK);
    draw(image, 4, 10, "Cancel", WHITE, NONE, NONE, TEXT_EFFECT_SHADOW);
    {
        WATCHED w;
        draw(expected, 4, 10, "Cancel", WHITE, NONE, NONE, TEXT_EFFECT_SHADOW);
        EXPECT_EQ(w.drawn.size(), 1u);
    }
    EXPECT_EQ(all_pixels(image), all_pixels(expected));
}
