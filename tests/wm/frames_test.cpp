// Bevelled frames and arrows, checked pixel by pixel on a small screen.
#include "wm/frames.h"

#include "wm_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// BG differs from every shade, and distinct_shades installs D, L, O and F as the dark, light,
// outline and frame-line colours, so each pixel shows which shade drew it.
const COLOUR BG = 0xFF204060;
const COLOUR D = 0xFF111111;
const COLOUR L = 0xFFEEEEEE;
const COLOUR O = 0xFF0000AA;
const COLOUR F = 0xFFAA0000;

struct Frames : ::testing::Test {
    WM_HARNESS h{40, 30};
    WM_SCREEN_OBJECT obj{true, nullptr, 0, nullptr};
    COLOUR none = COLOUR_INVISIBLE;
    Frames() { wipe(); }
    // Clips to the whole 40 by 30 screen and fills it with BG; draws between two wipes land on the
    // same picture.
    void wipe() {
        IMAGE& s = h.screen();
        s.set_clip(0, 0, 39, 29);
        COLOUR bg = BG;
        s.clear(&bg, true);
    }
    COLOUR at(int x, int y) { return *h.screen().pixel_at(x, y); }
    // Only the given colours as the four shades.
    void distinct_shades() {
        frame_dark_colour = D;
        frame_light_colour = L;
        outline_colour = O;
        frame_line_colour = F;
    }
    // Counts non-BG pixels in the inclusive rectangle (x0, y0) to (x1, y1).
    int ink(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) n += at(x, y) != BG;
        return n;
    }
};

// Maps the letters of the layer strings; any other letter, in practice 'F', gives the frame-line
// colour.
COLOUR code_colour(char c) {
    switch (c) {
    case 'D': return D;
    case 'L': return L;
    case 'O': return O;
    default: return F;
    }
}

TEST_F(Frames, ShadesFollowTheObjectTheGlobalsAndTheBase) {
    // dark and light are out-parameters, zeroed so that any value read back was written by
    // frame_colours.
    COLOUR grey = 0xFFC0C0C0, white = 0xFFFFFFFF, dark = 0, light = 0;
    obj.frame_colours(&grey, &dark, &light);
    EXPECT_EQ(dark, 0xFF808080u); // the initial globals ignore every base
    EXPECT_EQ(light, 0xFFFFFFFFu);

    frame_dark_colour = frame_light_colour = COLOUR_INVISIBLE;
    // With both shade globals invisible, the shades come from the base: 70 and 130 percent of each
    // channel.
    obj.frame_colours(&grey, &dark, &light);
    EXPECT_EQ(dark, 0xFF868686u); // 192 * 70 / 100
    EXPECT_EQ(light, 0xFFF9F9F9u); // 192 * 130 / 100
    obj.frame_colours(&white, &dark, &light);
    EXPECT_EQ(light, 0xFFFFFFFFu); // capped
    obj.frame_colours(&none, &dark, &light);
    EXPECT_EQ(dark, 0xFF808080u); // nothing at all: grey and white
    EXPECT_EQ(light, 0xFFFFFFFFu);
    // A base of 100 per channel gives 70 = 0x46 and 130 = 0x82.
    frame_base_colour = 0xFF646464;
    obj.frame_colours(&none, &dark, &light);
    EXPECT_EQ(dark, 0xFF464646u);
    EXPECT_EQ(light, 0xFF828282u);

    // The object's own colour wins over globals and base.
    frame_dark_colour = D;
    // The object's alpha of 0x80 carries into both shades, and D, though set, is not used.
    obj.colour = 0x80646464;
    obj.frame_colours(&grey, &dark, &light);
    EXPECT_EQ(dark, 0x80464646u);
    EXPECT_EQ(light, 0x80828282u);
}

TEST_F(Frames, Style4RaisedAndIndentedOwnTheCornersByDrawingOrder) {
    // 0x000F asks for all four edges; the extra 0x8000 bit selects FRAME_INDENTED, which swaps the
    // light and dark sides.
    for (INT_U16 flags : {INT_U16(0x000F), INT_U16(0x800F)}) {
        wipe();
        obj.draw_frame(10, 10, 19, 19, flags, &none, 4, -1);
        COLOUR tl = flags & FRAME_INDENTED ? 0xFF808080 : 0xFFFFFFFF;
        COLOUR br = flags & FRAME_INDENTED ? 0xFFFFFFFF : 0xFF808080;
        EXPECT_EQ(at(14, 10), tl);
        EXPECT_EQ(at(10, 14), tl);
        EXPECT_EQ(at(10, 10), tl);
        EXPECT_EQ(at(14, 19), br);
        EXPECT_EQ(at(19, 14), br);
        EXPECT_EQ(at(19, 10), br); // right edge drawn after top
        EXPECT_EQ(at(10, 19), br); // bottom edge drawn after left
        EXPECT_EQ(ink(11, 11, 18, 18), 0);
        // A 10 by 10 one-pixel ring holds 4 * 10 - 4 = 36 pixels, so nothing was drawn outside it.
        EXPECT_EQ(ink(0, 0, 39, 29), 36);
    }
}

TEST_F(Frames, EveryStyleLaysItsLayersFromTheOutsideIn) {
    // Top/left layers | bottom/right layers, raised then indented.
    // Rounded, the groove's outer layer is dark on every edge.
    struct CASE {
        INT_S32 style;
        bool rounded;
        const char* raised;
        const char* indented;
    };
    // Each letter is one layer from the outside in: before the bar for the top and left edges,
    // after it for the bottom and right.
    const CASE cases[] = {
        {2, false, "DOL|LOD", "DOD|LOL"}, {2, true, "DOL|DOD", "DOD|DOL"}, {3, false, "F|F", "F|F"},
        {4, false, "L|D", "D|L"},         {5, false, "FL|FD", "FD|FL"},    {6, false, "LL|DD", "DD|LL"},
        {7, false, "FLL|FDD", "FDD|FLL"}, {8, false, "LLL|DDD", "DDD|LLL"}, {9, false, "FLLL|FDDD", "FDDD|FLLL"},
        {3, true, "F|F", "F|F"},          {4, true, "L|D", "D|L"},         {5, true, "FL|FD", "FD|FL"},
        {6, true, "LL|DD", "DD|LL"},      {7, true, "FLL|FDD", "FDD|FLL"}, {8, true, "LLL|DDD", "DDD|LLL"},
        {9, true, "FLLL|FDDD", "FDDD|FLLL"},
    };
    distinct_shades();
    for (const CASE& c : cases) {
        for (bool indented : {false, true}) {
            wipe();
            // 0x00F0 adds the four rounded-corner bits to the four edges.
            INT_U16 flags = static_cast<INT_U16>((indented ? 0x800F : 0x000F) | (c.rounded ? 0x00F0 : 0));
            obj.draw_frame(2, 3, 30, 25, flags, &none, c.style, -1);
            if (c.rounded) {
                EXPECT_EQ(at(2, 3), BG) << c.style;   // the corners are cut
                EXPECT_EQ(at(30, 25), BG) << c.style;
            }
            std::string layers = indented ? c.indented : c.raised;
            size_t bar = layers.find('|');
            int w = static_cast<int>(bar);
            EXPECT_EQ(w, frame_style_width(c.style));
            for (int k = 0; k < w; k++) {
                SCOPED_TRACE("style " + std::to_string(c.style) + " layer " + std::to_string(k) +
                             (indented ? " indented" : "") + (c.rounded ? " rounded" : ""));
                // The probes sit at mid-edge, (16, y) and (x, 14), well away from the corners, so
                // rounding does not change them.
                EXPECT_EQ(at(16, 3 + k), code_colour(layers[k]));
                EXPECT_EQ(at(2 + k, 14), code_colour(layers[k]));
                EXPECT_EQ(at(16, 25 - k), code_colour(layers[bar + 1 + k]));
                EXPECT_EQ(at(30 - k, 14), code_colour(layers[bar + 1 + k]));
            }
            EXPECT_EQ(at(16, 3 + w), BG);
            EXPECT_EQ(at(2 + w, 14), BG);
            EXPECT_EQ(at(30 - w, 14), BG);
            // Nothing may spill above the frame's top row at y 3.
            EXPECT_EQ(ink(0, 0, 39, 2), 0);
        }
    }
}

TEST_F(Frames, OneEdgeAloneDrawsOnlyThatEdge) {
    distinct_shades();
    for (INT_S32 style = 2; style <= 9; style++) {
        wipe();
        // Only FRAME_RIGHT: every inked pixel must lie in the w-wide band that ends at x 25.
        obj.draw_frame(5, 5, 25, 20, FRAME_RIGHT, &none, style, -1);
        int w = frame_style_width(style);
        EXPECT_EQ(ink(0, 0, 39, 29), ink(25 - w + 1, 5, 25, 20)) << style;
        EXPECT_GT(ink(25 - w + 1, 5, 25, 20), 0) << style;
    }
}

TEST_F(Frames, StylesOutsideTheRangeDrawNothing) {
    default_frame_style = 1;
    obj.frame_style = 1;
    // Style 1 resolves to the object's style and then to the default, both 1 here, and 0, 10 and
    // -3 are outside 2 to 9, so none of these draws anything.
    for (INT_S32 style : {1, 0, 10, -3}) obj.draw_frame(5, 5, 25, 20, 0xFF, &none, style, -1);
    EXPECT_EQ(ink(0, 0, 39, 29), 0);
    // Style 1 resolves through the object's style, then the default.
    obj.frame_style = 4;
    obj.draw_frame(5, 5, 25, 20, FRAME_TOP, &none, 1, -1);
    // The object's style 4 gives a light top edge, white with the globals untouched.
    EXPECT_EQ(at(15, 5), 0xFFFFFFFFu);
    wipe();
    obj.frame_style = 1;
    default_frame_style = 3;
    // With the object's style also 1, the default style 3 gives a single frame-line layer.
    obj.draw_frame(5, 5, 25, 20, FRAME_TOP, &none, 1, -1);
    EXPECT_EQ(at(15, 5), frame_line_colour);
}

TEST_F(Frames, InvisibleLineColoursDrawNothingInsteadOfFailing) {
    distinct_shades();
    frame_line_colour = COLOUR_INVISIBLE;
    outline_colour = COLOUR_INVISIBLE;
    obj.draw_frame(2, 2, 20, 20, 0x000F, &none, 5, -1);
    // Style 5's outer layer is the invisible line colour, so it is skipped and the light layer
    // below still appears.
    EXPECT_EQ(at(10, 2), BG);
    EXPECT_EQ(at(10, 3), L);
    obj.draw_frame(22, 2, 38, 20, 0x000F, &none, 2, -1);
    // Style 2 raised is D, O, L from the outside; the invisible outline leaves the middle row as
    // background.
    EXPECT_EQ(at(30, 2), D);
    EXPECT_EQ(at(30, 3), BG);
    EXPECT_EQ(at(30, 4), L);
}

TEST_F(Frames, RoundedCornersShortenTheEdgesByTheRadius) {
    distinct_shades();
    // r = min(30 / 3, 12 / 3) = 4.
    obj.draw_frame(0, 0, 29, 11, 0x00FF, &none, 6, -1);
    for (auto p : {std::pair<int, int>{0, 0}, {1, 0}, {0, 1}, {29, 0}, {0, 11}, {29, 11}, {28, 11}})
        EXPECT_EQ(at(p.first, p.second), BG) << p.first << "," << p.second;
    EXPECT_EQ(at(4, 0), L);  // top edge starts r in
    EXPECT_EQ(at(3, 0), BG);
    EXPECT_EQ(at(5, 1), L);  // second layer one further in
    EXPECT_EQ(at(0, 4), L);  // left edge
    EXPECT_EQ(at(25, 11), D);
    EXPECT_EQ(at(29, 7), D);
    // Each corner's arc in its side's shade.
    EXPECT_GT(ink(0, 0, 3, 3), 0);
    for (int y = 0; y <= 3; y++)
        for (int x = 0; x <= 3; x++) EXPECT_TRUE(at(x, y) == BG || at(x, y) == L);
    EXPECT_GT(ink(26, 8, 29, 11), 0);
    for (int y = 8; y <= 11; y++)
        for (int x = 26; x <= 29; x++) EXPECT_TRUE(at(x, y) == BG || at(x, y) == D);

    // Style 2 rounded: the outer layer is dark on every edge, its inner one
    // still follows the indent.
    wipe();
    obj.draw_frame(0, 0, 29, 17, 0x80FF, &none, 2, 3);
    EXPECT_EQ(at(15, 0), D);
    EXPECT_EQ(at(15, 17), D);
    EXPECT_EQ(at(29, 9), D);
    EXPECT_EQ(at(15, 1), O);
    EXPECT_EQ(at(15, 2), D);  // indented: inner top dark
    EXPECT_EQ(at(15, 15), L); // inner bottom light
    // Arcs stand even where their edges are not drawn.
    wipe();
    // Only the bottom-right corner bit is set and no edge, yet its arc is drawn there and nowhere
    // else.
    obj.draw_frame(0, 0, 29, 17, FRAME_CORNER_BOTTOM_RIGHT, &none, 4, 5);
    EXPECT_GT(ink(24, 12, 29, 17), 0);
    EXPECT_EQ(ink(0, 0, 39, 29), ink(24, 12, 29, 17));
}

TEST_F(Frames, ArrowsPointTheirWay) {
    const COLOUR ink_colour = 0xFF00FF00;
    // Insets 3 in (0,0)-(8,8): base rows or columns 3..5 wide, point one pixel.
    struct CASE {
        INT_S32 direction;
        bool rows;   // base and point are rows (up, down) or columns
        int base, point;
    };
    const CASE cases[] = {{ARROW_UP, true, 5, 3}, {ARROW_DOWN, true, 3, 5}, {ARROW_LEFT, false, 5, 3},
                          {ARROW_RIGHT, false, 3, 5}};
    for (const CASE& c : cases) {
        wipe();
        obj.draw_arrow(0, 0, 8, 8, &ink_colour, c.direction, -1, -1);
        SCOPED_TRACE(c.direction);
        // All ink stays inside the 3 by 3 area from (3, 3) to (5, 5).
        EXPECT_EQ(ink(0, 0, 39, 29), ink(3, 3, 5, 5));
        for (int i = 3; i <= 5; i++) {
            EXPECT_EQ(c.rows ? at(i, c.base) : at(c.base, i), ink_colour);
            EXPECT_EQ(c.rows ? at(i, c.point) : at(c.point, i), i == 4 ? ink_colour : BG);
        }
    }
    // The down arrow's three lines run from (4, 5) to (3, 3), (4, 3) and (5, 3).
    wipe();
    obj.draw_arrow(0, 0, 8, 8, &ink_colour, ARROW_DOWN, -1, -1);
    EXPECT_EQ(at(4, 4), ink_colour);
    EXPECT_EQ(ink(3, 5, 5, 5), 1);

    wipe();
    // Directions 4 and -1 are out of range and an invisible colour draws nothing, as the ink count
    // below confirms.
    obj.draw_arrow(0, 0, 8, 8, &ink_colour, 4, -1, -1);
    obj.draw_arrow(0, 0, 8, 8, &ink_colour, -1, -1, -1);
    obj.draw_arrow(0, 0, 8, 8, &none, ARROW_UP, -1, -1);
    obj.draw_arrow(0, 0, 8, 8, &ink_colour, ARROW_UP, 5, 5); // empty range
    EXPECT_EQ(ink(0, 0, 39, 29), 0);
}

TEST_F(Frames, AnArrowPictureReplacesItsTriangle) {
    const COLOUR ink_colour = 0xFF00FF00, pic = 0xFFFF00FF;
    arrow_images[ARROW_LEFT].set_size(3, 3);
    arrow_images[ARROW_LEFT].set_clip(0, 0, 2, 2);
    arrow_images[ARROW_LEFT].clear(&pic, true);
    obj.draw_arrow(10, 10, 20, 20, &ink_colour, ARROW_LEFT, -1, -1);
    // Emptied right after the draw, so only this one call used a picture.
    arrow_images[ARROW_LEFT].set_size(0, 0);
    // At (10 + (10 - 3) / 2, 10 + 3) = (13, 13).
    EXPECT_EQ(ink(0, 0, 39, 29), 9);
    EXPECT_EQ(at(13, 13), pic);
    EXPECT_EQ(at(15, 15), pic);
    obj.draw_arrow(0, 0, 8, 8, &ink_colour, ARROW_RIGHT, -1, -1);
    EXPECT_EQ(at(4, 4), ink_colour); // other directions keep their triangles
}

} // namespace
