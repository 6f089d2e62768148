/*
 * Tests the IMAGE drawing primitives on small images made with the pixel_grid.h helpers, comparing
 * the results with expected colour grids or with the set of pixels that changed, and checking
 * dirty and clip rectangles. Cases cover store versus blend rules, the clip and what happens with
 * it disabled, and a clip larger than the image that must not reach row padding or extra rows.
 * They also cover gradients, darkening, XOR rectangles, lines of several thicknesses, corner arcs
 * and rounded rectangles. Death tests check the fatal errors for an image that was never sized and
 * for COLOUR_INVISIBLE.
 */
#include "foundation/last_error.h"
#include "graphics/image.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

const COLOUR W = colour_white, K = colour_black;

// (column, row) pairs in a set, so comparisons ignore the order in which pixels were drawn.
typedef std::set<std::pair<int, int>> POINTS;

// The pixels that differ from the background.
POINTS lit(const IMAGE& image, COLOUR background) {
    POINTS out;
    for (int r = 0; r < image.height; r++)
        for (int c = 0; c < image.width; c++)
            if (pixel(image, c, r) != background) out.insert({c, r});
    return out;
}

TEST(FillRect, StoreAndBlendRules) {
    struct CASE {
        COLOUR background, colour;
        bool blend;
        COLOUR inside;
    } cases[] = {
        {W, 0x00123456, false, 0x00123456},                              // alpha 0 stored: transparent
        {W, 0x00123456, true, W},                                        // alpha 0 blended: nothing
        {argb(9, 1, 2, 3), argb(250, 10, 20, 30), true, argb(250, 10, 20, 30)},
        {argb(100, 200, 200, 200), argb(249, 0, 0, 0), true, argb(100, 4, 4, 4)}, // 200 * 6 >> 8, alpha kept
        {W, argb(128, 0, 0, 0), true, argb(255, 126, 126, 126)},
        {argb(7, 1, 1, 1), argb(128, 0, 0, 0), false, argb(128, 0, 0, 0)},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        make_image(image, 4, 4, c.background);
        clean(image);
        // The corners are given as (2, 2) then (1, 1), and the fill still covers the 2x2 block
        // from 1 to 2.
        image.fill_rect(2, 2, 1, 1, &c.colour, c.blend); // corners in any order
        const COLOUR o = c.background, i = c.inside;
        EXPECT_TRUE(same_pixels(image, {o, o, o, o, o, i, i, o, o, i, i, o, o, o, o, o})) << std::hex << c.colour;
        // The dirty rectangle is only checked when the fill changed something.
        if (c.inside != c.background) {
            EXPECT_EQ(dirty_of(image), (RECT16{1, 1, 2, 2}));
        }
    }
}

TEST(FillRect, ClippedDisabledOrOutside) {
    IMAGE image;
    make_image(image, 4, 4, K);
    image.set_clip(1, 0, 2, 1);
    clean(image);
    // The oversized rectangle is cut to the clip: columns 1 to 2 of rows 0 to 1, which is also the
    // dirty area.
    image.fill_rect(-5, -5, 10, 10, &W, false);
    EXPECT_TRUE(same_pixels(image, picture({".##.", ".##.", "....", "...."}, {{'.', K}, {'#', W}})));
    EXPECT_EQ(dirty_of(image), (RECT16{1, 0, 2, 1}));

    clean(image);
    image.fill_rect(3, 3, 3, 3, &W, false); // wholly outside the clip
    EXPECT_EQ(dirty_of(image), NO_RECT);
    EXPECT_EQ(pixel(image, 3, 3), K);

    // With the clip disabled, fill_rect draws nothing, as pixel (0, 0) staying black shows.
    image.clip_enabled = 0;
    image.fill_rect(0, 0, 3, 3, &W, false);
    EXPECT_EQ(pixel(image, 0, 0), K);
}

// A caller may leave a clip far larger than the image; nothing may be drawn
// into the row padding, the extra rows or beyond.
TEST(Drawing, OversizedClipStaysInsideImage) {
    IMAGE image;
    // With an alignment of 4 and one extra row, the 3x3 image has a stride of 4 and a fourth row;
    // the checks below read the buffer at r * 4 + c.
    image.row_alignment = 4;
    image.extra_rows = 1;
    make_image(image, 3, 3, K);
    auto set_huge_clip = [&image] {
        image.clip_x0 = -100;
        image.clip_y0 = -100;
        image.clip_x1 = 200;
        image.clip_y1 = 200;
        image.clip_enabled = 1;
    };
    // Column 3 is row padding and row 3 is the extra row; both must keep their starting value of
    // zero.
    auto outside_untouched = [&image] {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                if (r == 3 || c == 3) {
                    EXPECT_EQ(image.pixels[r * 4 + c], 0u) << c << "," << r;
                }
    };
    COLOUR half = argb(128, 255, 255, 255);
    IMAGE source;
    make_image(source, 10, 10, W);

    set_huge_clip();
    image.fill_rect(-50, -50, 150, 150, &W, false);
    image.fill_rect(-50, -50, 150, 150, &half, true);
    image.fill_vertical_gradient(-50, -50, 150, 150, &K, &W, false);
    image.fill_horizontal_gradient(-50, -50, 150, 150, &K, &half, true);
    image.darken(-50, -50, 150, 150, 10);
    image.draw_xor_rect(-1, -1, 3, 3, &W);
    image.draw_line(-10, 1, 20, 1, &W, 5, false);
    image.draw_line(1, -10, 1, 20, &W, 5, true);
    image.draw_corner_arc(0, 0, 20, CORNER_TOP_LEFT, &W);
    image.draw_rounded_rect(-1, -1, 3, 3, &W, -1, CORNER_ALL);
    image.blit(&source, 0, 0, -2, -2, 10, 10, BLIT_COPY);
    image.blit(&source, 0, 0, 1, 1, 10, 10, BLIT_BLEND);
    // Clearing without the whole flag fills the clip area, which must still stop at the image's
    // edges.
    image.clear(&W, false);
    outside_untouched();
    // The dirty area is limited to the image, 0 to 2 on both axes.
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 2, 2}));

    // The pixel operations read the clip too.
    set_huge_clip();
    image.greyscale();
    image.set_alpha(3, false, false);
    image.fill_low_alpha(&W, 255);
    outside_untouched();
}

TEST(Clear, WholeKeepsClipState) {
    IMAGE image;
    make_image(image, 4, 4, K);
    image.set_clip(2, 2, 3, 3);
    image.clip_enabled = 0;
    // A whole clear ignores the clip and leaves both the clip rectangle and the disabled flag as
    // they were.
    image.clear(&W, true);
    EXPECT_EQ(lit(image, W).size(), 0u);
    EXPECT_EQ(clip_of(image), (RECT16{2, 2, 3, 3}));
    EXPECT_EQ(image.clip_enabled, 0);

    // After a whole clear, a clip with every edge at -1 reads back as NO_RECT.
    image.clip_x0 = image.clip_x1 = image.clip_y0 = image.clip_y1 = -1;
    image.clip_enabled = 1;
    image.clear(&K, true);
    EXPECT_EQ(lit(image, K).size(), 0u);
    EXPECT_EQ(clip_of(image), NO_RECT);
}

TEST(Clear, ClipAreaOnly) {
    IMAGE image;
    make_image(image, 4, 4, K);
    image.clip_enabled = 0;
    // Unlike fill_rect, a clip-area clear with the clip disabled still fills the whole image.
    image.clear(&W, false);
    EXPECT_EQ(lit(image, K).size(), 0u);

    image.clip_enabled = 1;
    image.set_clip(0, 3, 3, 3);
    // Only the bottom row, the clip, is filled.
    image.clear_clip_area(&W);
    EXPECT_EQ(lit(image, K), (POINTS{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST(Gradient, VerticalRowsFollowUnclippedRectangle) {
    IMAGE image;
    make_image(image, 2, 4, W);
    COLOUR blue = argb(255, 0, 0, 255);
    // Four rows from black to blue, each row 255 / 3 = 85 further: 0, 85, 170, 255.
    image.fill_vertical_gradient(0, 0, 1, 3, &K, &blue, false);
    auto row = [](INT_U32 b) { return argb(255, 0, 0, b); };
    EXPECT_TRUE(same_pixels(image, {row(0), row(0), row(85), row(85), row(170), row(170), row(255), row(255)}));

    make_image(image, 2, 4, W);
    image.set_clip(0, 2, 1, 3);
    // Clipped to rows 2 and 3, the rows keep the values they have in the full rectangle (170, 255)
    // instead of starting again from black.
    image.fill_vertical_gradient(0, 0, 1, 3, &K, &blue, false);
    EXPECT_TRUE(same_pixels(image, {W, W, W, W, row(170), row(170), row(255), row(255)}));
}

TEST(Gradient, HorizontalInterpolatesAlphaAndBlends) {
    COLOUR from = argb(0, 0, 0, 0), to = argb(255, 255, 0, 0);
    IMAGE image;
    make_image(image, 4, 2, W);
    // Alpha and red both rise in steps of 85 over the four columns.
    image.fill_horizontal_gradient(0, 0, 3, 1, &from, &to, false);
    std::vector<COLOUR> row = {argb(0, 0, 0, 0), argb(85, 85, 0, 0), argb(170, 170, 0, 0), argb(255, 255, 0, 0)};
    std::vector<COLOUR> both = row;
    both.insert(both.end(), row.begin(), row.end());
    EXPECT_TRUE(same_pixels(image, both));

    make_image(image, 4, 1, W);
    image.fill_horizontal_gradient(0, 0, 3, 0, &from, &to, true);
    // Column 1: alpha 85 of (85, 0, 0) over white; column 2: alpha 170 of (170, 0, 0).
    EXPECT_TRUE(same_pixels(image, {W, argb(255, 197, 169, 169), argb(255, 197, 84, 84), to}));

    // A one-column span has no interpolation: the first colour.
    make_image(image, 4, 1, K);
    // A one-column horizontal span and a one-row vertical span each get only the first colour.
    image.fill_horizontal_gradient(2, 0, 2, 0, &W, &K, false);
    image.fill_vertical_gradient(0, 0, 0, 0, &W, &K, false);
    EXPECT_TRUE(same_pixels(image, {W, K, W, K}));
}

TEST(Darken, PercentRules) {
    struct CASE {
        INT_S16 percent;
        COLOUR expected;
    } cases[] = {
        {50, argb(77, 127, 63, 0)},
        {150, argb(77, 0, 0, 0)},
        {100, argb(77, 0, 0, 0)},
        {0, argb(77, 255, 127, 1)},
        {-20, argb(77, 255, 127, 1)},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        make_image(image, 2, 1, argb(77, 255, 127, 1));
        // The clip covers only pixel (1, 0), so pixel (0, 0) must stay unchanged.
        image.set_clip(1, 0, 1, 0);
        // A last error is set first, so the check below shows that a positive darken clears it.
        set_last_error(ERROR_CONFIG_OPEN, "x");
        // At 50% each channel halves and rounds down, 255, 127 and 1 become 127, 63 and 0, while
        // alpha 77 is kept. At 100% or more the colour is black, and at 0 or below it is
        // unchanged.
        image.darken(0, 0, 1, 0, c.percent);
        EXPECT_EQ(pixel(image, 0, 0), argb(77, 255, 127, 1));
        EXPECT_EQ(pixel(image, 1, 0), c.expected) << c.percent;
        if (c.percent > 0) {
            EXPECT_EQ(last_error_code, 0);
        }
    }
}

TEST(XorRect, EdgesXoredCornersTwice) {
    const COLOUR bg = argb(0x80, 0, 0, 0);
    IMAGE image;
    make_image(image, 4, 3, bg);
    image.draw_xor_rect(0, 0, 3, 2, &W);
    std::map<char, COLOUR> legend = {{'k', K}, {'w', W}, {'.', bg}};
    EXPECT_TRUE(same_pixels(image, picture({"kwwk", "w..w", "kwwk"}, legend)));
    // The corners given in reverse order cover the same outline a second time.
    image.draw_xor_rect(3, 2, 0, 0, &W);
    EXPECT_TRUE(same_pixels(image, picture({"kkkk", "k..k", "kkkk"}, legend)));

    // Clipped: only the edges inside the clip are drawn.
    make_image(image, 4, 3, bg);
    image.set_clip(0, 0, 3, 1);
    // Rows 0 to 1 are clipped, so the bottom edge is not drawn while the top corners are still
    // XORed twice.
    image.draw_xor_rect(0, 0, 3, 2, &W);
    EXPECT_TRUE(same_pixels(image, picture({"kwwk", "w..w", "...."}, legend)));
}

TEST(Line, PixelsPlotted) {
    struct CASE {
        INT_S16 x0, y0, x1, y1, thickness;
        POINTS expected;
    } cases[] = {
        {0, 0, 4, 2, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {3, 3, 3, 3, 1, {{3, 3}}},
        {3, 3, 3, 3, 0, {{3, 3}}},
        {1, 0, 2, 4, 1, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {0, 4, 4, 0, 1, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        {0, 5, 3, 5, 3, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 6}, {1, 6}, {2, 6}, {3, 6}}},
        {0, 5, 3, 5, 2, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 5}, {1, 5}, {2, 5}, {3, 5}}},
        {5, 0, 5, 2, 3, {{4, 0}, {5, 0}, {6, 0}, {4, 1}, {5, 1}, {6, 1}, {4, 2}, {5, 2}, {6, 2}}},
        {-2, -2, 2, 2, 1, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        make_image(image, 10, 10, K);
        // The cases show that reversed endpoints plot the same pixels and that thickness 0 still
        // plots a point. Thickness 3 spreads one pixel to each side, thickness 2 adds only the row
        // above, and a line starting off the image keeps its on-image part.
        image.draw_line(c.x0, c.y0, c.x1, c.y1, &W, c.thickness, false);
        EXPECT_EQ(lit(image, K), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " t" << c.thickness;
    }
}

TEST(Line, ClipDirtyAndBlend) {
    IMAGE image;
    make_image(image, 10, 10, K);
    image.set_clip(0, 0, 2, 2);
    clean(image);
    COLOUR half = argb(128, 255, 255, 255);
    // Half-white blended over black gives 127 per channel, and only the three pixels inside the 0
    // to 2 clip change.
    image.draw_line(0, 0, 4, 4, &half, 1, true);
    EXPECT_EQ(lit(image, K), (POINTS{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(pixel(image, 1, 1), argb(255, 127, 127, 127));
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 4, 4})); // the endpoints, as given

    image.clip_enabled = 0;
    // With the clip disabled, draw_line draws nothing.
    image.draw_line(5, 5, 6, 6, &W, 1, false);
    EXPECT_EQ(pixel(image, 5, 5), K);
}

TEST(CornerArc, EachCornerDrawsOnlyItsArc) {
    struct CASE {
        INT_S16 x, y;
        INT_U8 flag;
        std::vector<COLOUR> expected;
    } cases[] = {
        {0, 0, CORNER_TOP_LEFT, picture({"...#", ".##.", ".#..", "#..."}, {{'.', K}, {'#', W}})},
        {3, 0, CORNER_TOP_RIGHT, picture({"#...", ".##.", "..#.", "...#"}, {{'.', K}, {'#', W}})},
        {0, 3, CORNER_BOTTOM_LEFT, picture({"#...", "#...", ".##.", "...#"}, {{'.', K}, {'#', W}})},
        {3, 3, CORNER_BOTTOM_RIGHT, picture({"...#", "...#", ".##.", "#..."}, {{'.', K}, {'#', W}})},
        // Only the first flag counts.
        {0, 0, CORNER_TOP_LEFT | CORNER_TOP_RIGHT, picture({"...#", ".##.", ".#..", "#..."}, {{'.', K}, {'#', W}})},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        make_image(image, 4, 4, K);
        // Radius 3 from each corner of a 4x4 image: each flag picks which quarter is drawn.
        image.draw_corner_arc(c.x, c.y, 3, c.flag, &W);
        EXPECT_TRUE(same_pixels(image, c.expected)) << int(c.flag);
    }
    for (INT_S16 radius : {0, -2}) {
        IMAGE image;
        make_image(image, 4, 4, K);
        // A radius of 0 or below, no flag, and flags outside the corner bits all draw nothing.
        image.draw_corner_arc(0, 0, radius, CORNER_TOP_LEFT, &W);
        image.draw_corner_arc(0, 0, 3, 0, &W);
        image.draw_corner_arc(0, 0, 3, 0x30, &W);
        EXPECT_EQ(lit(image, K).size(), 0u);
    }
}

TEST(RoundedRect, Outlines) {
    std::map<char, COLOUR> legend = {{'.', K}, {'#', W}};
    IMAGE image;
    make_image(image, 6, 5, K);
    // A radius of -1 with no corner flags gives a plain rectangle outline.
    image.draw_rounded_rect(0, 0, 5, 4, &W, -1, 0);
    EXPECT_TRUE(same_pixels(image, picture({"######", "#....#", "#....#", "#....#", "######"}, legend)));

    make_image(image, 8, 8, K);
    // Radius 2 rounds all four corners, each cut by a two-pixel diagonal.
    image.draw_rounded_rect(0, 0, 7, 7, &W, 2, CORNER_ALL);
    EXPECT_TRUE(same_pixels(image, picture({"..####..", ".#....#.", "#......#", "#......#", "#......#", "#......#",
                                            ".#....#.", "..####.."},
                                           legend)));

    // Mixed: square top-left, rounded elsewhere.
    make_image(image, 8, 8, K);
    image.draw_rounded_rect(0, 0, 7, 7, &W, 2, CORNER_ALL & ~CORNER_TOP_LEFT);
    EXPECT_TRUE(same_pixels(image, picture({"######..", "#.....#.", "#......#", "#......#", "#......#", "#......#",
                                            ".#....#.", "..####.."},
                                           legend)));
}

TEST(DrawingDeath, FatalErrors) {
    COLOUR none = COLOUR_INVISIBLE;
    const char* no_graphics = "ERROR: 0002:\nOpenGraphics\\(\\) not called";
    const char* invisible = "ERROR: 0003:\nCOLOUR_INVISIBLE was passed as an invalid argument";
    // Each block runs in a child process that must exit with code 1 and print a message matching
    // the pattern; the parentheses are escaped because the pattern is a regular expression. An
    // image that was never sized reports error 0002.
    EXPECT_EXIT(
        {
            IMAGE image;
            image.fill_rect(0, 0, 1, 1, &colour_white, false);
        },
        ::testing::ExitedWithCode(1), no_graphics);
    EXPECT_EXIT(
        {
            IMAGE image;
            image.draw_line(0, 0, 1, 1, &colour_white, 1, false);
        },
        ::testing::ExitedWithCode(1), no_graphics);
    // COLOUR_INVISIBLE given to line, XOR rectangle or rounded rectangle drawing reports error
    // 0003.
    EXPECT_EXIT(
        {
            IMAGE image;
            image.set_size(4, 4);
            image.draw_line(0, 0, 1, 1, &none, 1, false);
        },
        ::testing::ExitedWithCode(1), invisible);
    EXPECT_EXIT(
        {
            IMAGE image;
            image.set_size(4, 4);
            image.draw_xor_rect(0, 0, 1, 1, &none);
        },
        ::testing::ExitedWithCode(1), invisible);
    EXPECT_EXIT(
        {
            IMAGE image;
            image.set_size(4, 4);
            image.draw_rounded_rect(0, 0, 3, 3, &none, 1, CORNER_ALL);
        },
        ::testing::ExitedWithCode(1), invisible);
}

TEST(Drawing, InvisibleArcWithClipOffDrawsNothing) {
    COLOUR none = COLOUR_INVISIBLE;
    IMAGE image;
    make_image(image, 4, 4, K);
    image.clip_enabled = 0;
    image.draw_corner_arc(0, 0, 3, CORNER_TOP_LEFT, &none); // no segment is drawn, so no error
    // A blended fill with the invisible colour and the clip disabled also leaves every pixel
    // unchanged without exiting.
    image.fill_rect(0, 0, 3, 3, &none, true);
    EXPECT_EQ(lit(image, K).size(), 0u);
}

} // namespace
