/*
 * Checks IMAGE blitting, flipping, rotation and per-pixel operations, and the row workers behind
 * them, against expected pixels, dirty rectangles or pinned checksums. Each case builds small
 * images with the pixel_grid helpers, runs one IMAGE method and compares every pixel. The row
 * workers (pixel_row_blend, pixel_row_blend_colour, pixel_row_fill) are compared with the scalar
 * colour_blend_value rule under each call at_every_level makes. Shared state is changed only
 * around one check and then put back: greyscale_by_average is reset to 0, and the screen image
 * lookup is cleared before its image goes out of scope.
 */
#include "graphics/image.h"
#include "graphics/pixel_rows.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

namespace {

const COLOUR W = colour_white, K = colour_black;

// Each case gives the blit's arguments and the rectangle it must change. Trace of the first case:
// the target start -3,-3 is moved to 0,0 and the source start moves by the same 3, so 7 columns
// and rows land at 0..6, starting from source column and row 3. In the second case, source x -2
// drops two columns: target x becomes 1+2=3, and width 4-2=2 gives x1=4.
TEST(Blit, ClipsTargetAndSourceStarts) {
    struct CASE {
        INT_S16 src_x, src_y, dst_x, dst_y, w, h;
        // Corners are inclusive, as the <= loops below read them; NO_RECT means the blit must
        // change nothing.
        RECT16 drawn;     // target rectangle expected to change
        // first_x and first_y are the source coordinates whose colour must appear at drawn.x0,
        // drawn.y0.
        INT_S16 first_x;  // source column that lands on drawn.x0
        INT_S16 first_y;
    } cases[] = {
        {0, 0, -3, -3, 10, 10, {0, 0, 6, 6}, 3, 3},   // off the top-left of the target
        {-2, 0, 1, 1, 4, 2, {3, 1, 4, 2}, 0, 0},      // negative source start moves right
        {0, -1, 0, 0, 2, 3, {0, 1, 1, 2}, 0, 0},
        {8, 8, 5, 5, 10, 10, {5, 5, 6, 6}, 8, 8},     // cut by the source's edge
        {0, 0, 9, 0, 5, 5, {9, 0, 9, 4}, 0, 0},       // cut by the clip's edge
        {10, 0, 0, 0, 5, 5, NO_RECT, 0, 0},           // source start beyond its width
        {0, 0, 10, 0, 5, 5, NO_RECT, 0, 0},           // target start beyond the image
        {0, 0, 0, 0, 0, 5, NO_RECT, 0, 0},
    };
    IMAGE source;
    // position_colour(x, y) is the colour this source holds at x, y, so any misplaced pixel shows.
    make_position_image(source, 10, 10);
    for (const CASE& c : cases) {
        IMAGE target;
        make_image(target, 10, 10, 0);
        // Cleaned so that the dirty rectangle compared below comes from this blit alone.
        clean(target);
        target.blit(&source, c.src_x, c.src_y, c.dst_x, c.dst_y, c.w, c.h, BLIT_COPY);
        std::vector<COLOUR> expected(100, 0);
        // Outside the drawn rectangle the expected pixels stay 0; inside, each maps back to source
        // column first_x + (col - drawn.x0).
        if (!(c.drawn == NO_RECT))
            for (int r = c.drawn.y0; r <= c.drawn.y1; r++)
                for (int col = c.drawn.x0; col <= c.drawn.x1; col++)
                    expected[r * 10 + col] = position_colour(c.first_x + col - c.drawn.x0, c.first_y + r - c.drawn.y0);
        EXPECT_TRUE(same_pixels(target, expected)) << c.src_x << "," << c.src_y << " at " << c.dst_x << "," << c.dst_y;
        EXPECT_EQ(dirty_of(target), c.drawn);
    }
}

// Four blits that must each draw nothing: clip corners all -1, a disabled clip, a source without
// pixels and a null source.
TEST(Blit, NothingWithoutClipOrSource) {
    IMAGE source, empty;
    make_image(source, 2, 2, W);
    IMAGE target;
    make_image(target, 4, 4, K);
    clean(target);
    target.clip_x0 = target.clip_x1 = target.clip_y0 = target.clip_y1 = -1;
    target.blit(&source, 0, 0, 0, 0, 2, 2, BLIT_COPY);
    target.set_clip(0, 0, 3, 3);
    // A disabled clip stops blit entirely, unlike the per-pixel operations in
    // ActOnClipAreaIgnoringEnable, which ignore the flag.
    target.clip_enabled = 0;
    target.blit(&source, 0, 0, 0, 0, 2, 2, BLIT_COPY);
    target.clip_enabled = 1;
    target.blit(&empty, 0, 0, 0, 0, 2, 2, BLIT_COPY);
    target.blit(nullptr, 0, 0, 0, 0, 2, 2, BLIT_COPY);
    EXPECT_EQ(dirty_of(target), NO_RECT);
    // Both the untouched black pixels and NO_RECT are needed: a blit could mark dirt without
    // writing.
    EXPECT_EQ(std::vector<COLOUR>(16, K), all_pixels(target));
}

// Each case pins one pixel's result. With BLIT_BLEND, alpha 0 leaves the target and 250 stores the
// source whole. Black at 128 over white gives 126, one below the 255*127/255 = 127 of plain
// scaling, which pins the rule's rounding. BLIT_ALPHA_MASK keeps the target colour at alpha 255 or
// 0, depending on whether the source alpha is non-zero. BLIT_ALPHA_MULTIPLY scales the target
// alpha, 100*128/255 = 50.
TEST(Blit, Modes) {
    struct CASE {
        INT_U8 mode;
        COLOUR target, source, expected;
    } cases[] = {
        {BLIT_BLEND, W, argb(255, 1, 2, 3), argb(255, 1, 2, 3)},
        {BLIT_BLEND, argb(40, 9, 9, 9), argb(250, 1, 2, 3), argb(250, 1, 2, 3)},
        {BLIT_BLEND, W, argb(0, 1, 2, 3), W},
        {BLIT_BLEND, W, argb(128, 0, 0, 0), argb(255, 126, 126, 126)},
        {BLIT_BLEND, argb(60, 255, 255, 255), argb(128, 0, 0, 0), argb(60, 126, 126, 126)},
        {7, W, argb(128, 0, 0, 0), argb(255, 126, 126, 126)}, // unknown modes blend
        {BLIT_COPY, W, argb(0, 1, 2, 3), argb(0, 1, 2, 3)},
        {BLIT_ALPHA_MASK, argb(10, 1, 2, 3), argb(1, 9, 9, 9), argb(255, 1, 2, 3)},
        {BLIT_ALPHA_MASK, argb(200, 1, 2, 3), argb(0, 9, 9, 9), argb(0, 1, 2, 3)},
        {BLIT_ALPHA_MULTIPLY, argb(255, 1, 2, 3), argb(128, 9, 9, 9), argb(128, 1, 2, 3)},
        {BLIT_ALPHA_MULTIPLY, argb(100, 1, 2, 3), argb(128, 9, 9, 9), argb(50, 1, 2, 3)},
    };
    for (const CASE& c : cases) {
        IMAGE source, target;
        make_image(source, 3, 2, c.source);
        // Pixel 0 is opaque while the rest carry the case's colour, so the mode must handle a
        // change of alpha within one row.
        source.pixels[0] = argb(255, 0xAA, 0xBB, 0xCC); // an opaque run next to the case's pixels
        make_image(target, 3, 2, c.target);
        target.blit(&source, 0, 0, 0, 0, 3, 2, c.mode);
        // For that opaque pixel, mask mode makes the target opaque, and multiply keeps the target
        // because its alpha is scaled by 255/255. The other modes copy the pixel.
        COLOUR first = c.mode == BLIT_ALPHA_MASK       ? (c.target | 0xFF000000)
                       : c.mode == BLIT_ALPHA_MULTIPLY ? c.target
                                                       : argb(255, 0xAA, 0xBB, 0xCC);
        EXPECT_TRUE(same_pixels(target, {first, c.expected, c.expected, c.expected, c.expected, c.expected}))
            << "mode " << int(c.mode) << " " << std::hex << c.source;
    }
}

TEST(Blit, WrappersAndScreenImage) {
    IMAGE picture_image, target;
    make_position_image(picture_image, 3, 3);
    make_image(target, 4, 4, 0);

    // draw puts the whole 3x3 picture at 1,1 on the target; its last pixel lands on 3,3 and 0,0
    // stays untouched.
    picture_image.draw(1, 1, &target, BLIT_COPY);
    EXPECT_EQ(pixel(target, 1, 1), position_colour(0, 0));
    EXPECT_EQ(pixel(target, 3, 3), position_colour(2, 2));
    EXPECT_EQ(pixel(target, 0, 0), 0u);

    make_image(target, 4, 4, 0);
    // The 2x1 part of the picture starting at 1,2 lands at target 0,0, as the expected colours
    // position_colour(1, 2) and (2, 2) show.
    picture_image.draw_part(0, 0, 1, 2, 2, 1, &target, BLIT_COPY);
    EXPECT_EQ(pixel(target, 0, 0), position_colour(1, 2));
    EXPECT_EQ(pixel(target, 1, 0), position_colour(2, 2));
    EXPECT_EQ(pixel(target, 0, 1), 0u);

    IMAGE grabbed;
    make_image(grabbed, 2, 2, 0);
    // grab fills the 2x2 image from picture pixels 1,1 to 2,2.
    grabbed.grab(1, 1, &picture_image, BLIT_COPY);
    EXPECT_TRUE(same_pixels(grabbed, {position_colour(1, 1), position_colour(2, 1), position_colour(1, 2),
                                      position_colour(2, 2)}));

    // Onto itself: nothing.
    std::vector<COLOUR> before = all_pixels(picture_image);
    // Drawing or grabbing an image onto itself must leave its pixels as they were.
    picture_image.draw(1, 0, &picture_image, BLIT_COPY);
    picture_image.grab(1, 0, &picture_image, BLIT_COPY);
    EXPECT_EQ(all_pixels(picture_image), before);

    // A null target is the screen image, when there is one.
    picture_image.draw(0, 0, nullptr, BLIT_COPY);
    // Static, so the capture-free lambda handed to set_screen_image_lookup can read it.
    static IMAGE* screen = nullptr;
    IMAGE screen_image;
    make_image(screen_image, 4, 4, 0);
    screen = &screen_image;
    set_screen_image_lookup([](INT_S16 n) { return n == 0 ? screen : nullptr; });
    // Screen 0 from the lookup stands in for the null target, for both draw and grab.
    picture_image.draw(1, 1, nullptr, BLIT_COPY);
    EXPECT_EQ(pixel(screen_image, 1, 1), position_colour(0, 0));
    make_image(grabbed, 2, 2, 0);
    grabbed.grab(1, 1, nullptr, BLIT_COPY);
    EXPECT_EQ(pixel(grabbed, 0, 0), position_colour(0, 0));
    // Cleared before screen_image goes out of scope, so no later call finds the dangling pointer.
    set_screen_image_lookup(nullptr);
}

TEST(Blit, OverlappingCopyWithinOneImage) {
    IMAGE image;
    make_position_image(image, 4, 4);
    // Source and target overlap and are shifted by one down and right. Pixel 2,2 must get the
    // original 1,1, not the value already copied into 1,1 from 0,0, so the copy must not read
    // pixels it has written.
    image.blit(&image, 0, 0, 1, 1, 3, 3, BLIT_COPY);
    for (int r = 1; r < 4; r++)
        for (int c = 1; c < 4; c++) EXPECT_EQ(pixel(image, c, r), position_colour(c - 1, r - 1)) << c << "," << r;
}

TEST(Flip, VerticalAndHorizontal) {
    const COLOUR a = 0xA, b = 0xB, c = 0xC, d = 0xD, e = 0xE, f = 0xF;
    IMAGE column;
    column.set_size(1, 3);
    column.pixels[0] = a;
    column.pixels[1] = b;
    column.pixels[2] = c;
    // A disabled clip that is narrower than the image: after a flip the clip must cover the whole
    // 1x3 image and be enabled again.
    column.set_clip(0, 1, 0, 1);
    column.clip_enabled = 0;
    column.flip_vertical();
    EXPECT_TRUE(same_pixels(column, {c, b, a}));
    EXPECT_EQ(clip_of(column), (RECT16{0, 0, 0, 2}));
    EXPECT_EQ(column.clip_enabled, 1);
    column.flip_vertical();
    EXPECT_TRUE(same_pixels(column, {a, b, c}));

    IMAGE wide;
    // With rows padded to a stride, writes use stride; the flips must reverse only the 3 visible
    // pixels of each row.
    wide.row_alignment = 4;
    wide.set_size(3, 2);
    COLOUR values[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; i++) wide.pixels[(i / 3) * wide.stride + i % 3] = values[i];
    wide.flip_horizontal();
    EXPECT_TRUE(same_pixels(wide, {c, b, a, f, e, d}));
    wide.flip_vertical();
    EXPECT_TRUE(same_pixels(wide, {f, e, d, c, b, a}));
}

TEST(Flip, FixedBufferFlipsInPlace) {
    IMAGE image;
    make_position_image(image, 3, 2);
    // With a fixed buffer the pixel block must not move. rotate(90) must leave width 3 rather than
    // turn a 3x2 image into 2x3.
    image.fixed_buffer = 1;
    INT_U32* block = image.pixels;
    image.flip_horizontal();
    image.flip_vertical();
    EXPECT_EQ(image.pixels, block);
    EXPECT_TRUE(same_pixels(image, {position_colour(2, 1), position_colour(1, 1), position_colour(0, 1),
                                    position_colour(2, 0), position_colour(1, 0), position_colour(0, 0)}));
    image.rotate(90);
    EXPECT_EQ(image.pixels, block);
    EXPECT_EQ(image.width, 3);
}

TEST(Rotate, ZeroKeepsEverything) {
    IMAGE image;
    make_position_image(image, 3, 2);
    std::vector<COLOUR> before = all_pixels(image);
    image.rotate(0);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(all_pixels(image), before);
}

TEST(Rotate, QuarterTurnSizeFromFloatExtents) {
    IMAGE image;
    make_position_image(image, 4, 2);
    // Only bounds are checked, because the size comes from float extents.
    image.rotate(90);
    // The turned extents are 2 x 4; single-precision sine and cosine may add one.
    EXPECT_GE(image.width, 2);
    EXPECT_LE(image.width, 3);
    EXPECT_GE(image.height, 4);
    EXPECT_LE(image.height, 5);
    // Every pixel is a source pixel or transparent; nothing is blended.
    for (COLOUR p : all_pixels(image)) EXPECT_TRUE(p == 0 || (p >> 24) == 255) << std::hex << p;
}

TEST(PixelOps, ActOnClipAreaIgnoringEnable) {
    IMAGE image;
    make_image(image, 3, 1, argb(10, 1, 2, 3));
    // The clip covers columns 1 and 2 and is disabled; fill_low_alpha must still act on it.
    image.set_clip(1, 0, 2, 0);
    image.clip_enabled = 0;
    clean(image);
    // Threshold 10 with pixel alpha 10: pixels at or below the threshold are filled, as the 128
    // case below shows too.
    image.fill_low_alpha(&W, 10);
    EXPECT_TRUE(same_pixels(image, {argb(10, 1, 2, 3), W, W}));
    // Only the clip area is marked dirty, not the whole 3x1 image.
    EXPECT_EQ(dirty_of(image), (RECT16{1, 0, 2, 0}));

    IMAGE empty;
    // A call on an image without pixels must return without allocating.
    empty.greyscale(); // no pixels: nothing
    EXPECT_EQ(empty.pixels, nullptr);
}

TEST(PixelOps, PerPixelRules) {
    const COLOUR red = argb(255, 255, 0, 0), green = argb(255, 0, 255, 0), blue = argb(255, 0, 0, 255);
    const COLOUR half_red = argb(128, 255, 0, 0);
    struct CASE {
        const char* name;
        void (*apply)(IMAGE&);
        std::vector<COLOUR> start, expected;
    } cases[] = {
        {"fill_low_alpha", [](IMAGE& i) { COLOUR c = argb(255, 1, 1, 1); i.fill_low_alpha(&c, 128); },
         {argb(128, 9, 9, 9), argb(129, 9, 9, 9), 0, W}, {argb(255, 1, 1, 1), argb(129, 9, 9, 9), argb(255, 1, 1, 1), W}},
        {"replace rgb", [](IMAGE& i) { COLOUR f = argb(255, 255, 0, 0), t = argb(255, 0, 255, 0); i.replace_colour(&f, &t, true); },
         {red, half_red, blue, argb(0, 255, 0, 0)}, {green, argb(128, 0, 255, 0), blue, argb(0, 0, 255, 0)}},
        {"replace all", [](IMAGE& i) { COLOUR f = argb(255, 255, 0, 0), t = argb(255, 0, 255, 0); i.replace_colour(&f, &t, false); },
         {red, half_red, blue, argb(0, 255, 0, 0)}, {green, half_red, blue, argb(0, 255, 0, 0)}},
        {"set_alpha visible", [](IMAGE& i) { i.set_alpha(0, false, true); },
         {argb(0, 1, 2, 3), argb(7, 1, 2, 3), W, K}, {argb(0, 1, 2, 3), argb(0, 1, 2, 3), argb(0, 255, 255, 255), argb(0, 0, 0, 0)}},
        {"set_alpha all", [](IMAGE& i) { i.set_alpha(90, false, false); },
         {argb(0, 1, 2, 3), argb(7, 1, 2, 3), W, K}, {argb(90, 1, 2, 3), argb(90, 1, 2, 3), argb(90, 255, 255, 255), argb(90, 0, 0, 0)}},
        {"set_alpha scale", [](IMAGE& i) { i.set_alpha(128, true, false); },
         {argb(255, 1, 2, 3), argb(100, 1, 2, 3), argb(1, 0, 0, 0), argb(0, 5, 5, 5)}, {argb(128, 1, 2, 3), argb(50, 1, 2, 3), argb(0, 0, 0, 0), argb(0, 5, 5, 5)}},
        {"tint", [](IMAGE& i) { COLOUR c = argb(255, 255, 0, 0); i.tint(&c); },
         {argb(200, 128, 128, 128), W, K, argb(255, 30, 30, 30)}, {argb(200, 255, 64, 64), W, K, argb(255, 90, 0, 0)}},
        {"greyscale", [](IMAGE& i) { i.greyscale(); },
         {red, argb(7, 0, 255, 0), argb(255, 0, 0, 255), argb(0, 10, 20, 30)}, {argb(255, 76, 76, 76), argb(7, 150, 150, 150), argb(255, 28, 28, 28), argb(0, 18, 18, 18)}},
        {"recolour", [](IMAGE& i) { COLOUR r = argb(255, 200, 0, 0), g = argb(255, 0, 200, 0), b = argb(255, 0, 0, 200); i.recolour_channels(&r, &g, &b, false); },
         {red, green, blue, argb(255, 0, 0, 0)}, {argb(255, 200, 0, 0), argb(255, 0, 200, 0), argb(255, 0, 0, 200), 0}},
        {"recolour keep alpha", [](IMAGE& i) { COLOUR r = argb(255, 200, 0, 0), g = argb(255, 0, 200, 0), b = argb(255, 0, 0, 200); i.recolour_channels(&r, &g, &b, true); },
         {half_red, argb(0, 0, 255, 0), blue, argb(51, 0, 0, 255)}, {argb(128, 200, 0, 0), argb(0, 0, 200, 0), argb(255, 0, 0, 200), argb(51, 0, 0, 200)}},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        // set_size without padding, so pixels[i] is column i of the one row.
        image.set_size(4, 1);
        for (int i = 0; i < 4; i++) image.pixels[i] = c.start[static_cast<size_t>(i)];
        c.apply(image);
        EXPECT_TRUE(same_pixels(image, c.expected)) << c.name;
    }
    // A global switch, put back to 0 at the end so other checks see the default rule.
    greyscale_by_average = 1;
    IMAGE image;
    make_image(image, 1, 1, argb(9, 255, 0, 0));
    image.greyscale();
    EXPECT_EQ(pixel(image, 0, 0), argb(9, 85, 85, 85));
    greyscale_by_average = 0;
}

} // namespace

namespace {

// The vector row workers must give exactly the scalar blend rule, for every
// alpha class and for row lengths that are not a multiple of the vector width.
TEST(RowWorkers, MatchTheBlendRule) {
    INT_U32 seed = 12345;
    auto next = [&seed] {
        // A fixed linear congruential sequence, so every run blends the same pixels.
        seed = seed * 1103515245u + 12345u;
        return seed;
    };
    // The values pair up around 128 and around 250, where the blend picks different paths.
    const INT_U32 alphas[] = {0, 1, 127, 128, 249, 250, 255};
    std::vector<INT_U32> source(1003), target(1003);
    for (size_t i = 0; i < source.size(); i++) {
        // Runs of one alpha class, so whole vectors of each class occur too.
        INT_U32 a = alphas[(i / 9) % 7];
        // Every fifth pixel gets a random alpha, so vectors mixing classes occur as well.
        if (i % 5 == 0) a = next() >> 24;
        source[i] = (a << 24) | (next() & 0x00FFFFFF);
        target[i] = next();
    }
    at_every_level([&] {
        // Lengths 0, 1, 3, 4 and 7 cover empty, short and tail-only rows; 1003 leaves a tail after
        // many whole vectors.
        for (INT_S32 n : {0, 1, 3, 4, 7, 1003}) {
            std::vector<INT_U32> got = target, expected = target;
            pixel_row_blend(got.data(), source.data(), n);
            for (INT_S32 i = 0; i < n; i++)
                expected[static_cast<size_t>(i)] =
                    colour_blend_value(target[static_cast<size_t>(i)], source[static_cast<size_t>(i)]);
            EXPECT_EQ(got, expected) << n;
        }
        for (COLOUR c : {0x00FFFFFFu, 0x01FFFFFFu, 0x80336699u, 0xF9FF00FFu, 0xFA123456u, 0xFFFFFFFFu}) {
            std::vector<INT_U32> got = target, expected = target;
            pixel_row_blend_colour(got.data(), 1003, c);
            for (size_t i = 0; i < expected.size(); i++) expected[i] = colour_blend_value(target[i], c);
            EXPECT_EQ(got, expected) << std::hex << c;
            // Filling 1001 pixels must change index 1000 and leave 1001 as the blend left it, so
            // no write runs past n.
            pixel_row_fill(got.data(), 1001, c);
            EXPECT_EQ(got[1000], c);
            EXPECT_EQ(got[1001], expected[1001]);
        }
    });
}

// Groups of source pixels that are all invisible, or all at the threshold
// and above, may be skipped or stored whole. Every source alpha over every
// target byte value in every channel (alpha included), in uniform groups
// and in groups mixed with the opposite alpha, at two alignments, must
// still give the rule's bytes.
TEST(RowWorkers, BlendEveryAlphaOverEveryTargetByte) {
    std::vector<INT_U32> target(256), source(256);
    // Pixel b holds byte b in every channel, alpha included, so all 256 target bytes meet each
    // source alpha.
    for (INT_U32 b = 0; b < 256; b++) target[b] = b * 0x01010101u;
    at_every_level([&] {
        for (INT_U32 a = 0; a < 256; a++)
            for (bool mixed : {false, true}) {
                for (INT_U32 b = 0; b < 256; b++) {
                    // In mixed rows every seventh pixel gets the opposite alpha, so no group stays
                    // uniform.
                    INT_U32 alpha = mixed && b % 7 == 3 ? 255 - a : a;
                    source[b] = alpha << 24 | ((b * 0x9E3779B1u) >> 8);
                }
                // Starting at 3 shifts the pointers off the alignment the 0 start has.
                for (size_t start : {0, 3}) {
                    std::vector<INT_U32> got = target, expected = target;
                    pixel_row_blend(got.data() + start, source.data() + start, static_cast<INT_S32>(256 - start));
                    for (size_t b = start; b < 256; b++) expected[b] = colour_blend_value(target[b], source[b]);
                    ASSERT_EQ(got, expected) << "alpha " << a << (mixed ? " mixed" : "") << " from " << start;
                }
            }
    });
}

// FNV-1a over every pixel, row by row.
INT_U64 pixel_hash(const IMAGE& image) {
    INT_U64 h = 1469598103934665603ull;
    for (COLOUR c : all_pixels(image))
        for (int k = 0; k < 4; k++) h = (h ^ ((c >> (8 * k)) & 0xFF)) * 1099511628211ull;
    return h;
}

// Every alpha 0..255 over opaque, translucent and invisible targets, drawn
// by blits and fills whose widths and starts leave every length of vector
// tail. The checksums were taken from the plain per-pixel rule's output, so
// any change of arithmetic or rounding in the row workers shows here.
TEST(RowWorkers, PinnedOutputOnAwkwardCases) {
    // Width 259 is 16*16+3, so full rows leave a tail of three pixels.
    const INT_S16 w = 259, h = 24;
    const COLOUR backgrounds[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF8040C0u, 0x80FF7F01u, 0x01102030u, 0x00FFFFFFu};
    IMAGE source;
    source.set_size(w, h);
    INT_U32 seed = 7;
    for (INT_S32 r = 0; r < h; r++)
        for (INT_S32 c = 0; c < w; c++) {
            seed = seed * 1103515245u + 12345u;
            // Alpha comes from (c + r*11) & 0xFF, so every one of the 256 alphas occurs in each
            // 259-pixel row.
            source.pixels[r * source.stride + c] = (static_cast<INT_U32>(c + r * 11) & 0xFF) << 24 | (seed >> 8);
        }
    IMAGE target;
    target.set_size(w, h);
    for (INT_S32 r = 0; r < h; r++)
        for (INT_S32 c = 0; c < w; c++) target.pixels[r * target.stride + c] = backgrounds[(r + c / 37) % 6];
    // Kept so that each mode starts from the same target.
    const IMAGE background = target;

    struct CASE {
        INT_U8 mode;
        INT_U64 hash;
    } cases[] = {{BLIT_BLEND, 12011123606712872458ull},
                   {BLIT_ALPHA_MULTIPLY, 8319717314022509981ull},
                   {BLIT_ALPHA_MASK, 15302920162473404578ull}};
    at_every_level([&] {
        for (const CASE& c : cases) {
            target = background;
            target.blit(&source, 0, 0, 0, 0, w, h, c.mode);
            // Short runs at every start modulo 16 and every width up to 33.
            for (INT_S16 n = 1; n <= 33; n++) target.blit(&source, n, n % 5, n % 16, n % h, n, 1, c.mode);
            EXPECT_EQ(pixel_hash(target), c.hash) << static_cast<int>(c.mode);
        }

        // Constant alpha: one row per alpha, each row a different width and start.
        IMAGE rows;
        rows.set_size(w, 256);
        for (INT_S32 r = 0; r < 256; r++)
            for (INT_S32 c = 0; c < w; c++) rows.pixels[r * rows.stride + c] = background.pixels[(r % h) * background.stride + c];
        for (INT_S32 a = 0; a < 256; a++) {
            COLOUR colour = static_cast<COLOUR>(a) << 24 | 0x2A7FD3u;
            INT_S16 x0 = static_cast<INT_S16>(a % 19);
            // Row a spans x a % 19 to w-1-a % 23; for a = 20 that is 1 to 238.
            rows.fill_rect(x0, static_cast<INT_S16>(a), static_cast<INT_S16>(w - 1 - a % 23), static_cast<INT_S16>(a), &colour,
                           true);
        }
        EXPECT_EQ(pixel_hash(rows), 10682765303097853122ull);
    });
}

// The alpha product of every pair of alphas, with the colour untouched.
TEST(RowWorkers, AlphaMultiplyEveryPair) {
    IMAGE target, source;
    target.set_size(256, 256);
    source.set_size(256, 256);
    for (INT_U32 ta = 0; ta < 256; ta++)
        for (INT_U32 sa = 0; sa < 256; sa++) {
            // Row ta, column sa holds target alpha ta; the colour bits differ per pixel so any
            // change to them shows.
            target.pixels[ta * target.stride + sa] = ta << 24 | (ta * 131 + sa * 7) % 0x1000000u;
            source.pixels[ta * source.stride + sa] = sa << 24 | 0x00ABCDEFu;
        }
    at_every_level([&] {
        IMAGE product = target;
        product.blit(&source, 0, 0, 0, 0, 256, 256, BLIT_ALPHA_MULTIPLY);
        for (INT_U32 ta = 0; ta < 256; ta++)
            for (INT_U32 sa = 0; sa < 256; sa++)
                ASSERT_EQ(product.pixels[ta * product.stride + sa], (ta * sa / 255) << 24 | (ta * 131 + sa * 7) % 0x1000000u)
                    << ta << " " << sa;
    });
}

} // namespace

namespace {

// FNV-1a over the whole pixel block, row padding included.
INT_U64 block_hash(const IMAGE& image, INT_U64 h = 1469598103934665603ull) {
    // stride * height covers padding, so a write past the row width changes the hash; h lets
    // several images chain into one value.
    for (INT_S32 i = 0; i < image.stride * image.height; i++)
        for (int k = 0; k < 4; k++) h = (h ^ ((image.pixels[i] >> (8 * k)) & 0xFF)) * 1099511628211ull;
    return h;
}

// Every form of set_alpha over every alpha, on an odd width with padded rows,
// under clips that cut rows at every kind of start and length, an origin away
// from (0, 0) and a disabled clip. The checksums were taken from the plain
// per-pixel code, so any change of result, or a write past the area, shows.
TEST(PixelOps, SetAlphaPinnedOverClips) {
    auto make_picture = [](IMAGE& picture) {
        // Width 37 at alignment 8 gives the stride of 40 asserted below, leaving 3 padding pixels
        // per row.
        picture.row_alignment = 8;
        picture.set_size(37, 6);
        INT_U32 seed = 99;
        for (INT_S32 i = 0; i < picture.stride * picture.height; i++) {
            seed = seed * 1103515245u + 12345u;
            INT_U32 c = static_cast<INT_U32>(i % picture.stride);
            // Column c % 6 gives alpha 0, then 255, then mixed values, so each clip cuts runs of
            // invisible and opaque pixels.
            INT_U32 a = c % 6 == 0 ? 0 : c % 6 == 1 ? 255 : (static_cast<INT_U32>(i) * 7) & 0xFF;
            picture.pixels[i] = a << 24 | (seed >> 8);
        }
    };
    // Clips: whole image, inner area, one pixel, narrow strip, beyond the image, whole image
    // disabled, and one below the image with the origin at 2,1.
    struct CLIP {
        INT_S16 x0, y0, x1, y1, origin_x, origin_y;
        INT_U8 enabled;
    } clips[] = {
        {0, 0, 36, 5, 0, 0, 1},     {3, 1, 33, 4, 0, 0, 1}, {17, 2, 17, 2, 0, 0, 1},  {1, 0, 8, 5, 0, 0, 1},
        {-5, -5, 99, 99, 0, 0, 1}, {0, 0, 36, 5, 0, 0, 0}, {4, 2, 30, 7, 2, 1, 1},
    };
    struct CASE {
        bool scale, visible_only;
        INT_U8 alpha;
        INT_U64 hash;
    } cases[] = {
        {false, false, 0, 16685670628929935684ull},
        {false, false, 77, 3339853909946941096ull},
        {false, false, 255, 4102947461012260716ull},
        {false, true, 0, 16685670628929935684ull},
        {false, true, 128, 13811796856437272132ull},
        {true, false, 0, 16685670628929935684ull},
        {true, false, 1, 4544323280267929244ull},
        {true, false, 128, 8085135752026923496ull},
        {true, false, 254, 16984592085536115804ull},
        {true, false, 255, 10007219798305036948ull},
        {true, true, 100, 3780481790692028442ull},
    };
    at_every_level([&] {
        for (const CASE& c : cases) {
            INT_U64 h = 1469598103934665603ull;
            for (const CLIP& clip : clips) {
                IMAGE image;
                make_picture(image);
                ASSERT_EQ(image.stride, 40);
                image.clip_x0 = clip.x0;
                image.clip_y0 = clip.y0;
                image.clip_x1 = clip.x1;
                image.clip_y1 = clip.y1;
                image.x = clip.origin_x;
                image.y = clip.origin_y;
                image.clip_enabled = clip.enabled;
                image.set_alpha(c.alpha, c.scale, c.visible_only);
                // The hash carries across all seven clips, so one value covers every clip for this
                // case.
                h = block_hash(image, h);
            }
            EXPECT_EQ(h, c.hash) << c.scale << c.visible_only << " " << int(c.alpha);
        }
    });
}

} // namespace
