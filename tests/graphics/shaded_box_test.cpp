// Shaded boxes pinned pixel for pixel: the row-by-row drawing must give
// exactly what testing every pixel against its corner circle gives.
#include "foundation/last_error.h"
#include "graphics/image.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Every pixel different, with alphas from 0 to 255, so that a blend, a
// darken or a store each leave their own mark.
void make_background(IMAGE& image, INT_S16 w, INT_S16 h, INT_S16 origin_x, INT_S16 origin_y) {
    // The origin is set before the clip, so the clip, given in drawing coordinates, covers exactly
    // the image. Cleaning last makes the dirty rectangle record only what the drawing adds.
    image.set_size(w, h);
    image.x = origin_x;
    image.y = origin_y;
    for (INT_S32 r = 0; r < h; r++)
        for (INT_S32 c = 0; c < w; c++)
            image.pixels[r * image.stride + c] = argb((c * 53 + r * 29 + 7) & 0xFF, (c * 13 + r * 7) & 0xFF,
                                                      (c * 31 + r * 3 + 90) & 0xFF, (255 - c * 9 - r * 17) & 0xFF);
    image.set_clip(origin_x, origin_y, static_cast<INT_S16>(origin_x + w - 1), static_cast<INT_S16>(origin_y + h - 1));
    clean(image);
}

// One call's arguments to draw_shaded_box, so the real drawing and draw_reference see the same
// box.
struct BOX {
    INT_S16 x0, y0, x1, y1, radius;
    INT_U8 corners;
    COLOUR c1, c2;
    INT_S16 percent;
    INT_U8 type;
};

// What every pixel of the box becomes, decided pixel by pixel.
void draw_reference(IMAGE& image, const BOX& b) {
    // A disabled clip, or any clip edge at -1, draws nothing and marks nothing dirty.
    if (!image.clip_enabled || image.clip_x0 == -1 || image.clip_x1 == -1 || image.clip_y0 == -1 ||
        image.clip_y1 == -1)
        return;
    // What can change is the clip cut down to the image's own extent, which starts at image.x,
    // image.y. If the two don't meet, nothing is drawn or marked dirty.
    INT_S32 cx0 = std::max<INT_S32>(image.clip_x0, image.x), cx1 = std::min<INT_S32>(image.clip_x1, image.x + image.width - 1);
    INT_S32 cy0 = std::max<INT_S32>(image.clip_y0, image.y), cy1 = std::min<INT_S32>(image.clip_y1, image.y + image.height - 1);
    if (cx0 > cx1 || cy0 > cy1) return;
    // Sorting the corners makes a reversed box draw the same as its ordered form.
    INT_S32 x0 = std::min(b.x0, b.x1), x1 = std::max(b.x0, b.x1), y0 = std::min(b.y0, b.y1), y1 = std::max(b.y0, b.y1);
    // Radius -1 means a third of the shorter side, truncated. A box from 3 to 20 by 2 to 16 is 18
    // by 15, giving min(6, 5) = 5. A single column gives 0.
    INT_S32 r = b.radius == -1 ? std::min((x1 - x0 + 1) / 3, (y1 - y0 + 1) / 3) : b.radius;
    // A radius below 1 or a type above SHADING_DARKEN returns before anything is marked dirty or
    // any error is set.
    if (r < 1 || b.type > SHADING_DARKEN) return;
    // The whole box is marked dirty, not only its clipped part. This happens before the percent
    // check, so an out-of-range darken still widens the dirty rectangle.
    image.add_dirty(static_cast<INT_S16>(x0), static_cast<INT_S16>(y0), static_cast<INT_S16>(x1), static_cast<INT_S16>(y1));
    // A percent outside -100 to 100 sets the range error and changes no pixel.
    if (b.type == SHADING_DARKEN && (b.percent < -100 || b.percent > 100)) {
        set_last_error(ERROR_COLOUR_DARKEN_RANGE, nullptr);
        return;
    }
    // Steps red, green and blue from a towards c by k of s steps with integer division, and sets
    // alpha to FF. s of 0 gives a's channels. For example, u 0x10, v 0xF0, k 5, s 17 gives 16 +
    // 224 * 5 / 17 = 81.
    auto channel_step = [](COLOUR a, COLOUR c, INT_S32 k, INT_S32 s) {
        COLOUR out = 0xFF000000;
        for (int shift = 0; shift <= 16; shift += 8) {
            INT_S32 u = (a >> shift) & 0xFF, v = (c >> shift) & 0xFF;
            out |= static_cast<COLOUR>(s == 0 ? u : u + (v - u) * k / s) << shift;
        }
        return out;
    };
    for (INT_S32 py = std::max(y0, cy0); py <= std::min(y1, cy1); py++)
        for (INT_S32 px = std::max(x0, cx0); px <= std::min(x1, cx1); px++) {
            // Squares are tried in this order, and the first enabled one that holds the pixel
            // decides. The order matters where squares overlap once the radius passes half the
            // box.
            const struct {
                INT_U8 flag;
                bool holds;
                INT_S32 ccx, ccy;
            } squares[] = {
                {CORNER_TOP_LEFT, px < x0 + r && py < y0 + r, x0 + r, y0 + r},
                {CORNER_BOTTOM_LEFT, px < x0 + r && py > y1 - r, x0 + r, y1 - r},
                {CORNER_TOP_RIGHT, px > x1 - r && py < y0 + r, x1 - r, y0 + r},
                {CORNER_BOTTOM_RIGHT, px > x1 - r && py > y1 - r, x1 - r, y1 - r},
            };
            bool drawn = true;
            for (const auto& s : squares)
                if ((b.corners & s.flag) && s.holds) {
                    double dx = px - s.ccx, dy = py - s.ccy;
                    // The truncated distance to the circle's centre must be under r. With r 4, the
                    // box corner is 4,4 from the centre, distance 5.66, and stays untouched. The
                    // offset 3,2 gives 3.6, which truncates to 3 and is drawn.
                    drawn = static_cast<INT_S32>(std::sqrt(dx * dx + dy * dy)) < r;
                    break;
                }
            if (!drawn) continue;
            INT_U32* p = image.pixel_at(px, py);
            switch (b.type) {
            case SHADING_FLAT: *p = colour_blend_value(*p, b.c1); break;
            // Gradients count from the box's own edge, not the clipped one, so a clip never shifts
            // the colours.
            case SHADING_HORIZONTAL_GRADIENT: *p = channel_step(b.c1, b.c2, px - x0, x1 - x0); break;
            case SHADING_VERTICAL_GRADIENT: *p = channel_step(b.c1, b.c2, py - y0, y1 - y0); break;
            // Only SHADING_DARKEN reaches this case, since higher types returned early.
            default: colour_darken(p, static_cast<INT_S8>(b.percent)); break;
            }
        }
}

void draw(IMAGE& image, const BOX& b) {
    image.draw_shaded_box(b.x0, b.y0, b.x1, b.y1, b.radius, b.corners, &b.c1, &b.c2, b.percent, b.type);
}

std::string describe(const BOX& b) {
    char s[160];
    snprintf(s, sizeof s, "(%d,%d)-(%d,%d) r %d corners %d colours %08X %08X percent %d type %d", b.x0, b.y0, b.x1,
             b.y1, b.radius, b.corners, b.c1, b.c2, b.percent, b.type);
    return s;
}

// Pixels, dirty rectangle and last error, folded into one number.
struct HASH {
    // The FNV-1a 64-bit offset basis and prime: each byte is xored in, then multiplied.
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; i++) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    // Folds in every pixel, the dirty rectangle packed as four 16-bit fields, and the last error
    // code, so a change in any of them changes the hash.
    void add(const IMAGE& image) {
        for (COLOUR c : all_pixels(image)) add(c);
        RECT16 d = dirty_of(image);
        add(static_cast<std::uint64_t>(static_cast<std::uint16_t>(d.x0)) << 48 |
            static_cast<std::uint64_t>(static_cast<std::uint16_t>(d.y0)) << 32 |
            static_cast<std::uint64_t>(static_cast<std::uint16_t>(d.x1)) << 16 | static_cast<std::uint16_t>(d.y1));
        add(static_cast<std::uint16_t>(last_error_code));
    }
};

// No corners, each single corner, all four, both diagonals, the top pair and one set of three.
const INT_U8 CORNER_SETS[] = {0,
                              CORNER_TOP_LEFT,
                              CORNER_TOP_RIGHT,
                              CORNER_BOTTOM_LEFT,
                              CORNER_BOTTOM_RIGHT,
                              CORNER_ALL,
                              CORNER_TOP_LEFT | CORNER_BOTTOM_RIGHT,
                              CORNER_TOP_RIGHT | CORNER_BOTTOM_LEFT,
                              CORNER_TOP_LEFT | CORNER_TOP_RIGHT,
                              CORNER_BOTTOM_LEFT | CORNER_BOTTOM_RIGHT | CORNER_TOP_LEFT};

struct SHADING {
    COLOUR c1, c2;
    INT_S16 percent;
    INT_U8 type;
};

// Colours and percents for each type: opaque, at and just below the store
// threshold, translucent, invisible; gradients rising and falling; darkening
// and lightening at the ends of the range and beyond it.
const SHADING SHADINGS[] = {
    {0xFF3366CC, 0, 0, SHADING_FLAT},
    {0xFA3366CC, 0, 0, SHADING_FLAT},
    {0xF9A0B0C0, 0, 0, SHADING_FLAT},
    {0x80336699, 0, 0, SHADING_FLAT},
    {0x01FFFFFF, 0, 0, SHADING_FLAT},
    {0x00FFFFFF, 0, 0, SHADING_FLAT},
    {0xFF102030, 0x80F0E0D0, 0, SHADING_HORIZONTAL_GRADIENT},
    {0x20F00010, 0xFF10F0FF, 0, SHADING_HORIZONTAL_GRADIENT},
    {0xFF102030, 0x80F0E0D0, 0, SHADING_VERTICAL_GRADIENT},
    {0x20F00010, 0xFF10F0FF, 0, SHADING_VERTICAL_GRADIENT},
    {0, 0, 50, SHADING_DARKEN},
    {0, 0, 0, SHADING_DARKEN},
    {0, 0, 100, SHADING_DARKEN},
    {0, 0, -100, SHADING_DARKEN},
    {0, 0, -37, SHADING_DARKEN},
    {0, 0, 101, SHADING_DARKEN},
    {0, 0, -101, SHADING_DARKEN},
    {0, 0, 300, SHADING_DARKEN},
    {0xFF3366CC, 0xFF000000, 50, 4},
};

struct PLACE {
    const char* what;
    INT_S16 x0, y0, x1, y1, radius;
    // The clip, in drawing coordinates; x1 < x0 leaves the whole image.
    INT_S16 clip_x0, clip_y0, clip_x1, clip_y1;
    // Where the image's top-left pixel sits in drawing coordinates.
    INT_S16 origin_x, origin_y;
    std::uint64_t hash;
};

const INT_S16 W = 24, H = 20;

} // namespace

// Every shading with every corner set at each place, against values the
// pixel-by-pixel drawing produced.
TEST(ShadedBoxPinned, EveryShadingAndCornerSetAtEachPlace) {
    // Each hash covers 19 shadings times 10 corner sets. The two places that draw with radius 0
    // share one hash.
    const PLACE places[] = {
        {"inside", 3, 2, 20, 16, 4, 0, 0, -1, -1, 0, 0, 0xaba5a89162534e68ull},
        {"reversed, default radius", 20, 16, 3, 2, -1, 0, 0, -1, -1, 0, 0, 0x30ffdfa883a6be99ull},
        {"radius 1", 2, 3, 17, 15, 1, 0, 0, -1, -1, 0, 0, 0xb1429adaea1f95fbull},
        {"radius 2", 2, 3, 17, 15, 2, 0, 0, -1, -1, 0, 0, 0xb35fa0443e9225c8ull},
        {"radius past half, squares overlap", 2, 2, 13, 9, 9, 0, 0, -1, -1, 0, 0, 0x9c7caaaf6ed98479ull},
        {"radius far past the box", 1, 1, 10, 12, 40, 0, 0, -1, -1, 0, 0, 0x213d3d5e0257dcd8ull},
        {"tall box, left squares overlap", 0, 0, 5, 17, 7, 0, 0, -1, -1, 0, 0, 0x98d80566d8a616e9ull},
        {"clip inside the box", 0, 0, 22, 18, 6, 5, 4, 17, 13, 0, 0, 0xbb37b166b12e1a9bull},
        {"partly off the image", -5, -3, 10, 8, 5, 0, 0, -1, -1, 0, 0, 0xee9567801b11dc47ull},
        {"wholly outside the clip", 0, 0, 4, 4, 2, 10, 10, 20, 15, 0, 0, 0x835072a21f02ab53ull},
        {"one column", 7, 1, 7, 15, 2, 0, 0, -1, -1, 0, 0, 0x5e63968c07b9b613ull},
        {"one column, default radius 0", 7, 1, 7, 15, -1, 0, 0, -1, -1, 0, 0, 0x34e79c77fd3a12f3ull},
        {"one row", 21, 9, 2, 9, 1, 0, 0, -1, -1, 0, 0, 0x67761dcbbd2b8cbcull},
        {"one pixel", 5, 5, 5, 5, 1, 0, 0, -1, -1, 0, 0, 0x31929f513f1a5c97ull},
        {"radius 0", 3, 2, 20, 16, 0, 0, 0, -1, -1, 0, 0, 0x34e79c77fd3a12f3ull},
        {"image moved", -2, 5, 15, 20, 3, -3, 6, 12, 19, -4, 3, 0xa6d15973e10a68a8ull},
        {"huge box, default radius", -32768, -32768, 32767, 32767, -1, 0, 0, -1, -1, 0, 0, 0x269a3b394dc0c5d3ull},
        {"huge radius, arc through the image", -32000, -32000, 8797, 8797, 30000, 0, 0, -1, -1, 0, 0, 0x9ae74d43b86d1543ull},
    };
    IMAGE image;
    for (const PLACE& place : places) {
        HASH hash;
        for (const SHADING& shading : SHADINGS)
            for (INT_U8 corners : CORNER_SETS) {
                // The image is rebuilt for every combination, so each draw starts from the same
                // pixels, clip and clean dirty rectangle.
                make_background(image, W, H, place.origin_x, place.origin_y);
                if (place.clip_x1 >= place.clip_x0) image.set_clip(place.clip_x0, place.clip_y0, place.clip_x1, place.clip_y1);
                // A known error before each draw lets the hash show whether the drawing kept,
                // cleared or replaced it.
                set_last_error(ERROR_CONFIG_OPEN, "x");
                BOX b = {place.x0, place.y0,   place.x1,   place.y1,        place.radius,
                         corners,  shading.c1, shading.c2, shading.percent, shading.type};
                draw(image, b);
                hash.add(image);
            }
        // A mismatch prints the computed hash in hex next to the place.
        EXPECT_EQ(hash.h, place.hash) << place.what << std::hex << " 0x" << hash.h;
    }
}

// Random boxes, clips and origins against the pixel-by-pixel rule.
TEST(ShadedBoxPinned, RandomBoxesMatchThePixelByPixelRule) {
    // A fixed seed, so every run draws the same 3000 cases.
    std::mt19937 rng(43);
    auto pick = [&](INT_S32 lo, INT_S32 hi) { return static_cast<INT_S16>(std::uniform_int_distribution<INT_S32>(lo, hi)(rng)); };
    // -1 appears twice so the default radius comes up more often. 1000 is far past any box here.
    const INT_S16 radii[] = {-1, -1, 0, 1, 2, 3, 5, 8, 13, 20, 40, 1000};
    // 249 and 250 sit either side of the store threshold, and 0 and 255 are the ends.
    const INT_U8 alphas[] = {0, 1, 128, 249, 250, 255};
    const INT_S16 percents[] = {-150, -101, -100, -37, 0, 50, 100, 101};
    IMAGE image, expected;
    for (int i = 0; i < 3000; i++) {
        INT_S16 ox = pick(-6, 6), oy = pick(-6, 6);
        BOX b;
        b.x0 = pick(-10, 40), b.y0 = pick(-10, 34), b.x1 = pick(-10, 40), b.y1 = pick(-10, 34);
        b.radius = radii[pick(0, sizeof radii / sizeof radii[0] - 1)];
        b.corners = static_cast<INT_U8>(pick(0, 15));
        b.c1 = static_cast<COLOUR>(alphas[pick(0, 5)]) << 24 | static_cast<COLOUR>(rng() & 0xFFFFFF);
        b.c2 = static_cast<COLOUR>(rng());
        b.percent = percents[pick(0, sizeof percents / sizeof percents[0] - 1)];
        b.type = static_cast<INT_U8>(pick(0, 4));
        INT_S16 clip[] = {pick(-8, 34), pick(-8, 30), pick(-8, 34), pick(-8, 30)};
        for (IMAGE* im : {&image, &expected}) {
            make_background(*im, 30, 26, ox, oy);
            // One case in four keeps the whole-image clip. The rest take random clip edges, which
            // may lie partly or wholly off the image.
            if (i % 4) im->set_clip(clip[0], clip[1], clip[2], clip[3]);
        }
        // Both drawings start from the same error, so the code after draw_reference can be
        // compared with the real one.
        set_last_error(ERROR_CONFIG_OPEN, "x");
        draw_reference(expected, b);
        INT_S16 expected_error = last_error_code;
        set_last_error(ERROR_CONFIG_OPEN, "x");
        draw(image, b);
        ASSERT_TRUE(same_pixels(image, all_pixels(expected))) << describe(b);
        ASSERT_EQ(dirty_of(image), dirty_of(expected)) << describe(b);
        ASSERT_EQ(last_error_code, expected_error) << describe(b);
    }
}

// Every distance a corner of radius up to 300 can meet: the top-left square
// of a box r + 1 wide holds every offset from 1 to r each way.
TEST(ShadedBoxPinned, CornerEdgeForEveryOffsetUpToRadius300) {
    IMAGE image, expected;
    for (INT_S16 r = 1; r <= 300; r++) {
        // Plain white on black, with only the top-left corner rounded.
        BOX b = {0, 0, r, r, r, CORNER_TOP_LEFT, 0xFFFFFFFF, 0, 0, SHADING_FLAT};
        make_image(image, static_cast<INT_S16>(r + 1), static_cast<INT_S16>(r + 1), 0xFF000000);
        make_image(expected, static_cast<INT_S16>(r + 1), static_cast<INT_S16>(r + 1), 0xFF000000);
        draw(image, b);
        draw_reference(expected, b);
        ASSERT_EQ(all_pixels(image), all_pixels(expected)) << "radius " << r;
    }
}

// Darkening gives colour_darken's bytes for every channel value and every
// percent in range, and clears the last error as colour_darken does.
TEST(ShadedBoxPinned, DarkenMatchesColourDarkenForEveryValueAndPercent) {
    IMAGE image;
    for (INT_S16 percent = -100; percent <= 100; percent++) {
        // 259 pixels: the last three come after the last whole group of four.
        image.set_size(259, 1);
        for (INT_U32 i = 0; i < 259; i++) {
            INT_U32 c = i & 0xFF;
            image.pixels[i] = argb(c ^ 0x5A, c, 255 - c, (i * 7) & 0xFF);
        }
        std::vector<COLOUR> expected = all_pixels(image);
        for (COLOUR& c : expected) colour_darken(&c, static_cast<INT_S8>(percent));
        set_last_error(ERROR_CONFIG_OPEN, "x");
        COLOUR unused = 0xFF000000;
        // No corners are enabled, so every pixel of the 259-wide row is darkened. The colour
        // arguments play no part in darkening.
        image.draw_shaded_box(0, 0, 258, 0, 1, 0, &unused, &unused, percent, SHADING_DARKEN);
        ASSERT_TRUE(same_pixels(image, expected)) << "percent " << percent;
        ASSERT_EQ(last_error_code, 0);
    }
}

// A horizontal gradient wider than the columns worked out at one time, with
// rounded corners and a clip that cuts both ends.
TEST(ShadedBoxPinned, WideHorizontalGradient) {
    IMAGE image, expected;
    // The box runs from -3 to 2150, past both clip edges 1 and 2140, so its gradient spans 2153
    // steps counted from x -3.
    BOX b = {-3, 0, 2150, 6, 3, CORNER_ALL, 0xFF0000FF, 0xFFFF8000, 0, SHADING_HORIZONTAL_GRADIENT};
    for (IMAGE* im : {&image, &expected}) {
        make_background(*im, 2200, 7, 0, 0);
        // Both images get the same clip, so only the drawing differs between them.
        im->set_clip(1, 0, 2140, 6);
    }
    draw(image, b);
    draw_reference(expected, b);
    EXPECT_EQ(all_pixels(image), all_pixels(expected));
    EXPECT_EQ(dirty_of(image), dirty_of(expected));
}
