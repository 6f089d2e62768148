/*
 * Tests of the basic IMAGE state: default construction, set_size allocation with row alignment and
 * a count word stored before the pixels, clip setting and intersection, dirty-rectangle growth,
 * pixel export, the default corner radius, copying, and the fatal path when allocation fails. The
 * pixel_grid helpers (clip_of, dirty_of, clean, make_position_image, all_pixels) read or reset
 * that state so each test can compare whole rectangles and pixel vectors.
 */
#include "graphics/image.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
// Defined when building under the address sanitizer, through either the GCC macro or Clang's
// __has_feature, so the allocation death test can be skipped.
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif

namespace {

TEST(Image, NewImageIsEmptyWithDefaults) {
    IMAGE image;
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.stride, 0);
    EXPECT_EQ(clip_of(image), NO_RECT);
    EXPECT_EQ(image.clip_enabled, 1);
    EXPECT_EQ(dirty_of(image), NO_RECT);
    EXPECT_EQ(image.font_index, 10);
    EXPECT_EQ(image.font_width, 22);
    EXPECT_EQ(image.font_height, 22);
    EXPECT_EQ(image.cache_entry, nullptr);
}

TEST(Image, AlignedRowsAndCountWord) {
    IMAGE image;
    image.row_alignment = 4;
    image.set_size(10, 4);
    // Stride is the width rounded up to the row alignment: 10 becomes 12.
    EXPECT_EQ(image.stride, 12);
    // The word just before the first pixel holds the buffer's word count, stride times height: 12
    // * 4 = 48.
    EXPECT_EQ(image.pixels[-1], 48u);
    for (int i = 0; i < 48; i++) EXPECT_EQ(image.pixels[i], 0u) << i;
    EXPECT_EQ(clip_of(image), (RECT16{0, 0, 9, 3}));
    EXPECT_EQ(image.clip_enabled, 1);
    EXPECT_EQ(dirty_of(image), NO_RECT);

    IMAGE extra;
    extra.extra_rows = 2;
    extra.set_size(3, 2);
    // Extra rows count toward the buffer: 3 * (2 + 2) = 12 words.
    EXPECT_EQ(extra.pixels[-1], 12u);
}

TEST(Image, SetSizeDirtyAndClip) {
    IMAGE image;
    image.set_size(10, 4);
    image.set_size(20, 8);
    // Resizing marks the extent the image had before the call, here 0..9 by 0..3.
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 9, 3})); // the old extent, not the new one

    // Same size: pixels kept, whole image dirty, clip reset but not enabled.
    image.pixels[5] = 0x11223344;
    clean(image);
    image.set_clip(2, 2, 3, 3);
    image.clip_enabled = 0;
    INT_U32* before = image.pixels;
    image.set_size(20, 8);
    EXPECT_EQ(image.pixels, before);
    EXPECT_EQ(image.pixels[5], 0x11223344u);
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 19, 7}));
    EXPECT_EQ(clip_of(image), (RECT16{0, 0, 19, 7}));
    EXPECT_EQ(image.clip_enabled, 0);

    // A zero width empties the image completely even though the height is positive.
    image.set_size(0, 5);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.stride, 0);
    EXPECT_EQ(clip_of(image), NO_RECT);
    EXPECT_EQ(dirty_of(image), NO_RECT);

    image.set_size(-3, 4);
    EXPECT_EQ(image.pixels, nullptr);

    IMAGE fixed;
    fixed.set_size(4, 4);
    fixed.fixed_buffer = 1;
    fixed.max_width = 7;
    // With fixed_buffer set, a larger request leaves the size and max_width as they were.
    fixed.set_size(8, 8);
    EXPECT_EQ(fixed.width, 4);
    EXPECT_EQ(fixed.max_width, 7);
}

// Corners are sorted, then each is clamped onto the image, so a rectangle wholly off one side
// shrinks to the nearest edge pixel rather than to NO_RECT.
TEST(Image, SetClipSortsAndClamps) {
    struct CASE {
        RECT16 request, expected;
    } cases[] = {
        {{9, 3, 0, 0}, {0, 0, 9, 3}},
        {{-50, -50, -20, -20}, {0, 0, 0, 0}},
        {{2, 1, 100, 100}, {2, 1, 9, 3}},
        {{20, 20, 30, 30}, {9, 3, 9, 3}},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        image.set_size(10, 4);
        image.set_clip(c.request.x0, c.request.y0, c.request.x1, c.request.y1);
        EXPECT_EQ(clip_of(image), c.expected) << c.request;
    }
    IMAGE empty;
    empty.set_clip(0, 0, 5, 5);
    EXPECT_EQ(clip_of(empty), NO_RECT);
}

// Unlike set_clip, an intersection that misses the image or the current clip yields NO_RECT; a
// partial overlap keeps only the shared area, e.g. {2,1,6,2} with {4,0,20,20} gives {4,1,6,2}.
TEST(Image, IntersectClip) {
    struct CASE {
        RECT16 start, request, expected;
    } cases[] = {
        {{0, 0, 9, 3}, {20, 20, 30, 30}, NO_RECT}, // off the image: empty, not a corner pixel
        {{0, 0, 9, 3}, {-8, -8, -2, 2}, NO_RECT},
        {{0, 0, 9, 3}, {-8, -8, 0, 2}, {0, 0, 0, 2}},
        {{0, 0, 9, 3}, {5, 3, 2, 1}, {2, 1, 5, 3}},
        {{2, 1, 6, 2}, {4, 0, 20, 20}, {4, 1, 6, 2}},
        {{2, 1, 6, 2}, {7, 0, 9, 3}, NO_RECT},
        {NO_RECT, {0, 0, 9, 3}, NO_RECT},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        image.set_size(10, 4);
        // The clip fields are written directly so the starting clip can be any rectangle, NO_RECT
        // included.
        image.clip_x0 = c.start.x0;
        image.clip_y0 = c.start.y0;
        image.clip_x1 = c.start.x1;
        image.clip_y1 = c.start.y1;
        image.intersect_clip(c.request.x0, c.request.y0, c.request.x1, c.request.y1);
        EXPECT_EQ(clip_of(image), c.expected) << c.start << " with " << c.request;
    }
}

TEST(Image, AddDirtyGrowsAndClamps) {
    IMAGE image;
    image.set_size(10, 4);
    clean(image);
    // Corners are sorted and clamped, and each call widens the union: {-10,0,-5,0} clamps to
    // column 0 and pulls the left edge out to 0.
    image.add_dirty(5, 2, 3, 1);
    EXPECT_EQ(dirty_of(image), (RECT16{3, 1, 5, 2}));
    image.add_dirty(-10, 0, -5, 0);
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 5, 2}));
    image.add_dirty(100, 100, 200, 200);
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 9, 3}));

    IMAGE empty;
    empty.add_dirty(0, 0, 5, 5);
    EXPECT_EQ(dirty_of(empty), NO_RECT);
}

TEST(Image, ExportRowsDirectionAndRotation) {
    const COLOUR a = 0xA1, b = 0xB2, c = 0xC3, d = 0xD4, e = 0xE5, f = 0xF6;
    IMAGE square;
    square.set_size(2, 2);
    square.pixels[0] = a;
    square.pixels[1] = b;
    square.pixels[2] = c;
    square.pixels[3] = d;
    INT_U32 out[8] = {};
    // A pitch of -1 means the image width; direction -1 writes the bottom row first, giving c, d,
    // a, b.
    square.export_pixels(out, -1, -1, 0, 0);
    EXPECT_EQ(std::vector<INT_U32>(out, out + 4), (std::vector<INT_U32>{c, d, a, b}));

    // A pitch wider than the row leaves the gaps alone.
    INT_U32 wide[6] = {9, 9, 9, 9, 9, 9};
    // A pitch of 3 leaves one word after each row untouched.
    square.export_pixels(wide, 3, 1, 0, 0);
    EXPECT_EQ(std::vector<INT_U32>(wide, wide + 6), (std::vector<INT_U32>{a, b, 9, c, d, 9}));

    IMAGE three;
    three.row_alignment = 4;
    three.set_size(3, 2);
    COLOUR values[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; i++) three.pixels[(i / 3) * three.stride + i % 3] = values[i];
    // Rotation 1 turns each source column, read bottom to top, into an output row; the stride
    // padding of 4 is skipped. Direction -1 also reverses the order of those rows.
    three.export_pixels(out, -1, 1, 0, 1);
    EXPECT_EQ(std::vector<INT_U32>(out, out + 6), (std::vector<INT_U32>{d, a, e, b, f, c}));
    three.export_pixels(out, -1, -1, 0, 1);
    EXPECT_EQ(std::vector<INT_U32>(out, out + 6), (std::vector<INT_U32>{f, c, e, b, d, a}));
}

// Format 0 copies, 1 swaps the red and blue bytes, 3 moves alpha to the low byte, an unknown 9
// copies unchanged, and 2 packs the top 5, 6 and 5 bits of red, green and blue into 16 bits.
TEST(Image, ExportFormats) {
    struct CASE {
        COLOUR pixel;
        INT_U8 format;
        INT_U32 expected;
    } cases[] = {
        {0x11223344, 0, 0x11223344}, {0x11223344, 1, 0x11443322}, {0x11223344, 3, 0x22334411},
        {0x11223344, 9, 0x11223344}, {0xFFFFFFFF, 2, 0xFFFF},     {0x00FF0000, 2, 0xF800},
        {0x0000FF00, 2, 0x07E0},     {0x000000FF, 2, 0x001F},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        image.set_size(1, 1);
        image.pixels[0] = c.pixel;
        INT_U32 out32 = 0xDEADBEEF;
        INT_U16 out16 = 0;
        if (c.format == 2) {
            image.export_pixels(&out16, -1, 1, 2, 0);
            EXPECT_EQ(out16, c.expected);
        } else {
            image.export_pixels(&out32, -1, 1, c.format, 0);
            EXPECT_EQ(out32, c.expected) << int(c.format);
        }
    }
}

TEST(Image, DefaultCornerRadius) {
    // A third of the smaller side: a 30 by 10 box gives 3, 2 by 2 gives 0, 30 by 30 gives 10.
    EXPECT_EQ(IMAGE::default_corner_radius(0, 0, 29, 9), 3);
    EXPECT_EQ(IMAGE::default_corner_radius(0, 0, 1, 1), 0);
    EXPECT_EQ(IMAGE::default_corner_radius(0, 0, 29, 29), 10);
}

TEST(Image, AssignmentAndCopyDuplicatePixels) {
    IMAGE big;
    make_position_image(big, 5, 5);
    IMAGE small;
    small.set_size(2, 2);
    small.set_clip(1, 1, 1, 1);
    // Assignment gives the target its own buffer and a clip covering the new full size, not the
    // old clip.
    small = big;
    EXPECT_EQ(small.width, 5);
    EXPECT_EQ(small.height, 5);
    EXPECT_NE(small.pixels, big.pixels);
    EXPECT_EQ(all_pixels(small), all_pixels(big));
    EXPECT_EQ(clip_of(small), (RECT16{0, 0, 4, 4}));

    IMAGE copy(big);
    EXPECT_NE(copy.pixels, big.pixels);
    EXPECT_EQ(all_pixels(copy), all_pixels(big));
}

[[maybe_unused]] void allocate_beyond_limit() {
    rlimit limit;
    // Caps the address space at 256 MiB so that a 32000 by 32000 word buffer, about 4 GB, cannot
    // be allocated.
    limit.rlim_cur = limit.rlim_max = 256u << 20;
    setrlimit(RLIMIT_AS, &limit);
    IMAGE image;
    image.set_size(32000, 32000);
}

TEST(ImageDeath, FailedAllocationIsFatal32) {
#ifdef UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reports a failed allocation itself";
#else
    // The failed allocation must end the process with code 1 and this message.
    EXPECT_EXIT(allocate_beyond_limit(), ::testing::ExitedWithCode(1), "ERROR: 0020:\nUnable to allocate dynamic memory for image");
#endif
}

} // namespace
