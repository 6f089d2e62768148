#include "graphics/image.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const COLOUR BLACK = 0xFF000000;
const COLOUR WHITE = 0xFFFFFFFF;
const COLOUR HALF_WHITE = 0x80FFFFFF;
// White at alpha 128 blended once over black; twice gives 0xFFBEBEBE.
const COLOUR ONCE = 0xFF7F7F7F;

std::vector<std::pair<int, int>> inked(const IMAGE& image, COLOUR background) {
    std::vector<std::pair<int, int>> out;
    for (int r = 0; r < image.height; r++)
        for (int c = 0; c < image.width; c++)
            if (pixel(image, c, r) != background) out.push_back({c, r});
    return out;
}

} // namespace

// --- outlines ---

TEST(DrawRect, OnePixelOutlineBlendsEachBorderPixelOnce) {
    IMAGE image;
    make_image(image, 5, 5, BLACK);
    COLOUR c = HALF_WHITE;
    image.draw_rect(0, 0, 4, 4, &c, 1, EDGE_ALL);
    EXPECT_TRUE(same_pixels(image, picture({"xxxxx", "x...x", "x...x", "x...x", "xxxxx"}, {{'x', ONCE}, {'.', BLACK}})));

    // Only the top edge: the horizontal edges stop short of the corners.
    make_image(image, 5, 5, BLACK);
    image.draw_rect(4, 4, 0, 0, &c, 1, EDGE_TOP);
    EXPECT_TRUE(same_pixels(image, picture({".xxx.", ".....", ".....", ".....", "....."}, {{'x', ONCE}, {'.', BLACK}})));

    // One pixel wide or high: the shared edge is blended once, not twice.
    make_image(image, 5, 5, BLACK);
    image.draw_rect(2, 0, 2, 4, &c, 1, EDGE_ALL);
    image.draw_rect(0, 2, 4, 2, &c, 1, EDGE_TOP | EDGE_BOTTOM);
    EXPECT_TRUE(same_pixels(image, picture({"..x..", "..x..", ".xXx.", "..x..", "..x.."},
                                           {{'x', ONCE}, {'X', 0xFFBEBEBE}, {'.', BLACK}})));
}

TEST(DrawRect, ThickOutlinesNestAroundTheRectangleAndRespectTheClip) {
    IMAGE image;
    make_image(image, 32, 32, BLACK);
    clean(image);
    COLOUR c = WHITE;
    image.draw_rect(10, 10, 20, 20, &c, 3, EDGE_ALL);
    EXPECT_EQ(dirty_of(image), (RECT16{9, 9, 21, 21}));
    for (int r : {8, 9, 10, 11, 12}) EXPECT_EQ(pixel(image, 15, r), (r >= 9 && r <= 11) ? WHITE : BLACK) << r;
    for (int col : {8, 9, 10, 11, 12}) EXPECT_EQ(pixel(image, col, 15), (col >= 9 && col <= 11) ? WHITE : BLACK);
    EXPECT_EQ(pixel(image, 21, 21), WHITE);
    EXPECT_EQ(pixel(image, 12, 12), BLACK);

    // With the left edge clipped away the top edge loses its first visible
    // column.
    make_image(image, 8, 3, BLACK);
    image.set_clip(2, 0, 7, 2);
    image.draw_rect(0, 0, 5, 2, &c, 1, EDGE_ALL);
    EXPECT_TRUE(same_pixels(image, picture({"...xxx..", ".....x..", "...xxx.."}, {{'x', WHITE}, {'.', BLACK}})));
}

// --- circles ---

TEST(DrawCircle, RadiusAndGridLimits) {
    IMAGE image;
    make_image(image, 600, 600, BLACK);
    COLOUR c = WHITE;
    image.draw_circle(300, 300, 0, &c, 0, CIRCLE_DISC, 0, false);
    image.draw_circle(300, 300, 600, &c, 0, CIRCLE_DISC, 0, false);
    // 6 * 296 + 3 = 1779 cells a side is more than the grid holds.
    image.draw_circle(300, 300, 296, &c, 0, CIRCLE_DISC, 0, false);
    EXPECT_TRUE(inked(image, BLACK).empty());
    // 295 is the largest disc drawn: it reaches its full extent.
    image.draw_circle(300, 300, 295, &c, 0, CIRCLE_DISC, 0, false);
    EXPECT_EQ(pixel(image, 300, 300), WHITE);
    EXPECT_EQ(pixel(image, 300, 5), WHITE);
    EXPECT_EQ(pixel(image, 595, 300), WHITE);
    EXPECT_EQ(pixel(image, 300, 4), BLACK);
}

TEST(DrawCircle, RingRunsStayInsideTheGridWhateverTheWidth) {
    // Bands far wider than the ring's radius, and negative widths, must not
    // write outside the grid (the sanitizer build checks the writes).
    IMAGE image;
    COLOUR c = WHITE;
    for (INT_S16 width : {1, 4, 30, 100, 500, -3, -40}) {
        make_image(image, 120, 120, BLACK);
        image.draw_circle(60, 60, 1, &c, 0, CIRCLE_RING, width, true);
        INT_S32 g = 1 + (width >> 1);
        for (auto& p : inked(image, BLACK)) {
            EXPECT_LE(std::abs(p.first - 60), g);
            EXPECT_LE(std::abs(p.second - 60), g);
        }
    }
    // An ordinary ring: ink on the circle, none at the centre.
    make_image(image, 21, 21, BLACK);
    image.draw_circle(10, 10, 8, &c, 0, CIRCLE_RING, 2, false);
    EXPECT_EQ(pixel(image, 10, 10), BLACK);
    EXPECT_EQ(pixel(image, 10, 1), WHITE);
    EXPECT_EQ(pixel(image, 19, 10), WHITE);
    EXPECT_EQ(pixel(image, 10, 5), BLACK);
}

TEST(DrawCircle, CoverageDecidesEdgePixels) {
    COLOUR opaque = 0xFF00FF00;
    IMAGE aa, hard, shaded_hard;
    make_image(aa, 25, 25, BLACK);
    make_image(hard, 25, 25, BLACK);
    make_image(shaded_hard, 25, 25, BLACK);
    aa.draw_circle(12, 12, 10, &opaque, 0, CIRCLE_DISC, 0, true);

    // Anti-aliased: full pixels store the colour, edge pixels blend it at
    // alpha 255 * k / 9 for a coverage k of 1..8.
    std::set<COLOUR> edge_values;
    for (int k = 1; k <= 8; k++) {
        COLOUR p = BLACK;
        COLOUR partial = (opaque & 0xFFFFFF) | static_cast<COLOUR>(255 * k / 9) << 24;
        edge_values.insert(colour_blend_value(p, partial));
    }
    int partial_count = 0;
    for (auto& p : inked(aa, BLACK)) {
        COLOUR v = pixel(aa, p.first, p.second);
        if (v == opaque) continue;
        EXPECT_TRUE(edge_values.count(v)) << std::hex << v;
        partial_count++;
    }
    EXPECT_GT(partial_count, 0);
    EXPECT_EQ(pixel(aa, 12, 12), opaque);

    // Without anti-aliasing every covered pixel gets the colour at its own
    // alpha, once: white at 128 over black is 127 at the edges too.
    COLOUR half = HALF_WHITE;
    hard.draw_circle(12, 12, 10, &half, 0, CIRCLE_DISC, 0, false);
    auto covered = inked(aa, BLACK);
    EXPECT_EQ(inked(hard, BLACK), covered);
    for (auto& p : covered) EXPECT_EQ(pixel(hard, p.first, p.second), ONCE);

    // A shaded disc without shading leaves pixels covered 3/9 or less.
    shaded_hard.draw_circle(12, 12, 10, &half, 0, CIRCLE_SHADED_DISC, 0, false);
    auto thick = inked(shaded_hard, BLACK);
    EXPECT_LT(thick.size(), covered.size());
    for (auto& p : thick) EXPECT_TRUE(std::find(covered.begin(), covered.end(), p) != covered.end());
}

TEST(DrawCircle, ShadedDiscDarkensInsideAndMixesAtTheEdge) {
    IMAGE image;
    const COLOUR GREY = 0x80C8C8C8; // 200, half transparent
    make_image(image, 25, 25, GREY);
    COLOUR unused = WHITE;
    image.draw_circle(12, 12, 10, &unused, 50, CIRCLE_SHADED_DISC, 0, true);
    EXPECT_EQ(pixel(image, 12, 12), 0x80646464u); // halved, alpha kept
    int edges = 0;
    for (auto& p : inked(image, GREY)) {
        COLOUR v = pixel(image, p.first, p.second);
        if (v == 0x80646464u) continue;
        edges++;
        INT_U32 r = (v >> 16) & 0xFF;
        EXPECT_EQ(v >> 24, 0xFFu);
        EXPECT_GT(r, 100u);
        EXPECT_LT(r, 200u);
    }
    EXPECT_GT(edges, 0);

    // Out of range: reported, and nothing changes.
    make_image(image, 25, 25, GREY);
    image.draw_circle(12, 12, 10, &unused, 150, CIRCLE_SHADED_DISC, 0, true);
    EXPECT_TRUE(inked(image, GREY).empty());
}

// --- shaded boxes ---

TEST(ShadedBox, RadiusAndCorners) {
    IMAGE image;
    COLOUR c = WHITE, c2 = BLACK;
    make_image(image, 30, 30, BLACK);
    clean(image);
    image.draw_shaded_box(0, 0, 29, 29, 0, CORNER_ALL, &c, &c2, 0, SHADING_FLAT);
    EXPECT_TRUE(inked(image, BLACK).empty());
    EXPECT_EQ(dirty_of(image), NO_RECT);

    // Radius -1 is a third of the side: 10. (2, 2) lies 11.3 from the
    // corner's centre, (3, 3) 9.9.
    image.draw_shaded_box(29, 29, 0, 0, -1, CORNER_ALL, &c, &c2, 0, SHADING_FLAT);
    EXPECT_EQ(pixel(image, 2, 2), BLACK);
    EXPECT_EQ(pixel(image, 3, 3), WHITE);
    EXPECT_EQ(pixel(image, 27, 26), BLACK);
    EXPECT_EQ(pixel(image, 15, 0), WHITE);
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 29, 29}));

    // Radius 5: (0, 0) stays, (4, 4) is drawn; only the flagged corners round.
    make_image(image, 12, 12, BLACK);
    image.draw_shaded_box(0, 0, 11, 11, 5, CORNER_TOP_LEFT | CORNER_BOTTOM_RIGHT, &c, &c2, 0, SHADING_FLAT);
    EXPECT_EQ(pixel(image, 0, 0), BLACK);
    EXPECT_EQ(pixel(image, 4, 4), WHITE);
    EXPECT_EQ(pixel(image, 11, 11), BLACK);
    EXPECT_EQ(pixel(image, 11, 0), WHITE);
    EXPECT_EQ(pixel(image, 0, 11), WHITE);

    // No corner flags: a plain blended rectangle.
    make_image(image, 4, 3, BLACK);
    COLOUR half = HALF_WHITE;
    image.draw_shaded_box(1, 0, 2, 2, 1, 0, &half, &c2, 0, SHADING_FLAT);
    EXPECT_TRUE(same_pixels(image, picture({".xx.", ".xx.", ".xx."}, {{'x', ONCE}, {'.', BLACK}})));
}

TEST(ShadedBox, ShadingTypes) {
    IMAGE image;
    COLOUR black = BLACK, white = WHITE;
    make_image(image, 256, 2, 0x00000000);
    image.draw_shaded_box(0, 0, 255, 1, 1, 0, &black, &white, 0, SHADING_HORIZONTAL_GRADIENT);
    for (int x : {0, 1, 127, 200, 255}) EXPECT_EQ(pixel(image, x, 1), argb(255, x, x, x)) << x;

    make_image(image, 2, 4, 0x00000000);
    COLOUR blue = 0x800000FF;
    image.draw_shaded_box(0, 0, 1, 3, 1, 0, &black, &blue, 0, SHADING_VERTICAL_GRADIENT);
    for (int y = 0; y < 4; y++) EXPECT_EQ(pixel(image, 0, y), argb(255, 0, 0, 85 * y)) << y;

    // One column across: no gradient, the first colour.
    make_image(image, 3, 2, BLACK);
    image.draw_shaded_box(1, 0, 1, 1, 1, 0, &white, &black, 0, SHADING_HORIZONTAL_GRADIENT);
    EXPECT_EQ(pixel(image, 1, 0), WHITE);

    // Darken keeps alpha; outside -100..100 or an unknown type changes nothing.
    make_image(image, 3, 3, 0x80C8C8C8);
    image.draw_shaded_box(0, 0, 2, 2, 1, 0, &white, &white, 50, SHADING_DARKEN);
    EXPECT_EQ(pixel(image, 1, 1), 0x80646464u);
    make_image(image, 3, 3, 0x80C8C8C8);
    image.draw_shaded_box(0, 0, 2, 2, 1, 0, &white, &white, 150, SHADING_DARKEN);
    clean(image);
    image.draw_shaded_box(0, 0, 2, 2, 1, 0, &white, &white, 0, 4);
    EXPECT_TRUE(inked(image, 0x80C8C8C8).empty());
    EXPECT_EQ(dirty_of(image), NO_RECT);

    // Drawing stays inside the clip.
    make_image(image, 6, 1, BLACK);
    image.set_clip(2, 0, 3, 0);
    image.draw_shaded_box(0, 0, 5, 0, 1, 0, &white, &white, 0, SHADING_FLAT);
    EXPECT_TRUE(same_pixels(image, picture({"..xx.."}, {{'x', WHITE}, {'.', BLACK}})));
}

// --- splits ---

namespace {

struct PART {
    std::string name;
    int user;
    std::vector<COLOUR> pixels;
    int width, height;
};
std::vector<PART> parts;

void record_part(IMAGE* part, int user, const char* name) {
    parts.push_back({name, user, all_pixels(*part), part->width, part->height});
}

} // namespace

TEST(SkinSplit, ThreeAcrossAndDown) {
    IMAGE image;
    make_position_image(image, 10, 4);
    parts.clear();
    image.split_three_across(7, "button", record_part);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "button_left.png");
    EXPECT_EQ(parts[1].name, "button_right.png");
    EXPECT_EQ(parts[2].name, "button_mid.png");
    EXPECT_EQ(parts[0].user, 7);
    // Left: columns 0-4; middle: column 5; right: columns 6-9 and a
    // transparent last column.
    EXPECT_EQ(parts[0].width, 5);
    EXPECT_EQ(parts[0].pixels[4], position_colour(4, 0));
    EXPECT_EQ(parts[2].width, 1);
    EXPECT_EQ(parts[2].pixels[3], position_colour(5, 3));
    EXPECT_EQ(parts[1].width, 5);
    EXPECT_EQ(parts[1].pixels[0], position_colour(6, 0));
    EXPECT_EQ(parts[1].pixels[3], position_colour(9, 0));
    EXPECT_EQ(parts[1].pixels[4], COLOUR_INVISIBLE);

    parts.clear();
    make_position_image(image, 3, 5);
    image.split_three_down(0, "bar", record_part);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "bar_top.png");
    EXPECT_EQ(parts[1].name, "bar_bottom.png");
    EXPECT_EQ(parts[2].name, "bar_mid.png");
    EXPECT_EQ(parts[1].height, 2);
    EXPECT_EQ(parts[1].pixels[0], position_colour(0, 3));
    EXPECT_EQ(parts[2].pixels, (std::vector<COLOUR>{position_colour(0, 2), position_colour(1, 2), position_colour(2, 2)}));
}

TEST(SkinSplit, NinePartsInOrder) {
    IMAGE image;
    make_position_image(image, 5, 5);
    parts.clear();
    image.split_nine(0, "f", record_part);
    const char* names[] = {"f_top_left.png",  "f_bottom_left.png", "f_top_right.png",
                           "f_bottom_right.png", "f_mid_left.png", "f_mid_right.png",
                           "f_top_mid.png",   "f_bottom_mid.png",  "f_mid_mid.png"};
    // Size and the source position of each part's first pixel.
    struct {
        int w, h, sx, sy;
    } expect[] = {{2, 2, 0, 0}, {2, 2, 0, 3}, {2, 2, 3, 0}, {2, 2, 3, 3}, {2, 1, 0, 2},
                  {2, 1, 3, 2}, {1, 2, 2, 0}, {1, 2, 2, 3}, {1, 1, 2, 2}};
    ASSERT_EQ(parts.size(), 9u);
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(parts[i].name, names[i]);
        EXPECT_EQ(parts[i].width, expect[i].w) << names[i];
        EXPECT_EQ(parts[i].height, expect[i].h) << names[i];
        EXPECT_EQ(parts[i].pixels[0], position_colour(expect[i].sx, expect[i].sy)) << names[i];
    }
}
