/*
 * Checks the two scaling paths of IMAGE, bilinear through TWO_PASS_SCALER and nearest neighbour,
 * together with the size rules of scale and scale_from. The bilinear tests pin the exact
 * arithmetic. A reference rebuilds each output channel from the scaler's own contribution tables,
 * keeping the truncation and byte wrap of every term, and is compared with the scaler both with
 * and without a progress callback. Other tests cover progress percentages and cancellation, which
 * pixels nearest neighbour picks, how requests combine with keep_aspect and the limits, dirty and
 * clip bookkeeping, padding, reuse of freed blocks, and checksums of current output.
 */
#include "graphics/image.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

COLOUR grey(INT_U32 a, INT_U32 v) { return argb(a, v, v, v); }

void set_row(IMAGE& image, const std::vector<COLOUR>& values) {
    image.set_size(static_cast<INT_S16>(values.size()), 1);
    for (size_t i = 0; i < values.size(); i++) image.pixels[i] = values[i];
}

TEST(Bilinear, RowsTruncateEachTerm) {
    // Halving 10, 20, 30, 40 gives 12 and 30, and scaling three pixels to three copies them
    // unchanged. The white row shows that alpha is filtered like the colour channels.
    struct CASE {
        std::vector<COLOUR> source;
        INT_S16 width;
        std::vector<COLOUR> expected;
    } cases[] = {
        // The half-weighted terms each lose their fraction: 127 + 127 = 254, alpha too.
        {{colour_white, colour_white}, 4, {colour_white, 0xFEFEFEFE, colour_white, colour_white}},
        {{grey(255, 255), grey(255, 0)}, 4, {grey(255, 255), grey(254, 127), grey(255, 0), grey(255, 0)}},
        {{grey(0, 10), grey(0, 20), grey(0, 30), grey(0, 40)}, 2, {grey(0, 12), grey(0, 30)}},
        {{grey(0, 10), grey(0, 20), grey(0, 30)}, 3, {grey(0, 10), grey(0, 20), grey(0, 30)}},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        set_row(image, c.source);
        // true selects the bilinear filter; false, used in the nearest-neighbour tests, does not.
        image.scale(c.width, 1, true);
        EXPECT_TRUE(same_pixels(image, c.expected));
    }
}

TEST(Bilinear, BothPassesWithStrides) {
    IMAGE image;
    // Alignment 4 gives the 2 x 2 source rows of stride 4, so row 1 starts at pixels[stride].
    image.row_alignment = 4;
    image.set_size(2, 2);
    image.pixels[0] = grey(255, 0);
    image.pixels[1] = grey(255, 255);
    image.pixels[image.stride] = grey(255, 255);
    image.pixels[image.stride + 1] = grey(255, 0);
    // Switching to 8 before scale shows that the new block follows the alignment in force at scale
    // time: width 4 rounds up to stride 8.
    image.row_alignment = 8;
    // In the centre, 127 * 0.5 = 63.5 truncates to 63, and two such terms make 126. Alpha 254
    // halves to 127 twice, giving 254.
    image.scale(4, 4, true);
    EXPECT_EQ(image.stride, 8);
    // Rows first: [0, 255] -> 0 127 255 255 and [255, 0] -> 255 127 0 0 (alpha 254
    // where two halves met), then the same down each column.
    EXPECT_TRUE(same_pixels(image, {grey(255, 0), grey(254, 127), grey(255, 255), grey(255, 255),   //
                                    grey(254, 127), grey(254, 126), grey(254, 127), grey(254, 127), //
                                    grey(255, 255), grey(254, 127), grey(255, 0), grey(255, 0),     //
                                    grey(255, 255), grey(254, 127), grey(255, 0), grey(255, 0)}));
}

// The sums as written down: channel by channel, each term truncated as it
// is added and only the low byte carried.
std::vector<INT_U32> reference_scale(const std::vector<INT_U32>& source, INT_S32 sw, INT_S32 sh, INT_S32 tw,
                                     INT_S32 th) {
    // Each term adds weight times one channel to the low byte of the accumulator and truncates
    // toward zero. Carries above 8 bits are therefore dropped before the next term: two halves of
    // white give 127 + 127 = 254.
    auto term = [](INT_S32 (&acc)[4], double weight, INT_U32 v) {
        for (int c = 0; c < 4; c++)
            acc[c] = static_cast<INT_S32>((acc[c] & 0xFF) + weight * ((v >> (8 * c)) & 0xFF));
    };
    // Only the low byte of each channel sum is packed, channel c going to bits 8c.
    auto pixel = [](const INT_S32 (&acc)[4]) {
        return static_cast<INT_U32>(acc[0] & 0xFF) | (static_cast<INT_U32>(acc[1] & 0xFF) << 8) |
               (static_cast<INT_U32>(acc[2] & 0xFF) << 16) | (static_cast<INT_U32>(acc[3] & 0xFF) << 24);
    };
    // The tables come from the scaler itself, so this checks the summing and not the weights. The
    // scale factor is target length over source length.
    SCALE_CONTRIBUTIONS across = TWO_PASS_SCALER::contributions(tw, sw, static_cast<double>(tw) / sw);
    SCALE_CONTRIBUTIONS down = TWO_PASS_SCALER::contributions(th, sh, static_cast<double>(th) / sh);
    // rows holds the horizontal pass, tw columns for each of the sh source rows. The vertical pass
    // then reads it column by column.
    std::vector<INT_U32> rows(static_cast<size_t>(tw * sh)), out(static_cast<size_t>(tw * th));
    for (INT_S32 r = 0; r < sh; r++)
        for (INT_S32 i = 0; i < tw; i++) {
            INT_S32 acc[4] = {0, 0, 0, 0};
            const SCALE_CONTRIBUTION& row = across.rows[i];
            for (INT_S32 j = row.left; j <= row.right; j++)
                term(acc, row.weights[j - row.left], source[static_cast<size_t>(r * sw + j)]);
            rows[static_cast<size_t>(r * tw + i)] = pixel(acc);
        }
    for (INT_S32 c = 0; c < tw; c++)
        for (INT_S32 i = 0; i < th; i++) {
            INT_S32 acc[4] = {0, 0, 0, 0};
            const SCALE_CONTRIBUTION& row = down.rows[i];
            for (INT_S32 j = row.left; j <= row.right; j++)
                term(acc, row.weights[j - row.left], rows[static_cast<size_t>(j * tw + c)]);
            out[static_cast<size_t>(i * tw + c)] = pixel(acc);
        }
    TWO_PASS_SCALER::free_contributions(across);
    TWO_PASS_SCALER::free_contributions(down);
    return out;
}

// A callback that never cancels. It forces the per-column path without changing the result.
bool keep_going(INT_U8) { return true; }

TEST(Bilinear, EveryChannelMatchesTheSumsAsWrittenDown) {
    unsigned seed = 12345;
    auto next = [&seed] {
        // Linear congruential step that wraps in unsigned arithmetic, giving the same source on
        // every run.
        seed = seed * 1103515245u + 12345u;
        return seed;
    };
    // Ratios of small numbers (64 -> 100 is 25/16) give weights whose products
    // land on whole numbers, where only the double's rounding decides; a
    // strong shrink gives long runs of terms.
    const INT_S32 sizes[][4] = {{195, 80, 146, 60}, {7, 5, 19, 13},  {70, 3, 9, 70},  {130, 2, 129, 1},
                                {64, 48, 100, 75},  {250, 9, 33, 40}, {3, 200, 2, 9}, {2, 2, 301, 5}};
    for (const auto& z : sizes) {
        SCOPED_TRACE(testing::Message() << z[0] << "x" << z[1] << " -> " << z[2] << "x" << z[3]);
        std::vector<INT_U32> source(static_cast<size_t>(z[0] * z[1]));
        // Two draws per pixel, the second shifted down, so all 32 bits vary, alpha included.
        for (INT_U32& v : source) v = next() ^ (next() >> 16);
        std::vector<INT_U32> expected = reference_scale(source, z[0], z[1], z[2], z[3]);
        // With a progress call the columns go one by one, without it in bands.
        at_every_level([&] {
            for (SCALE_PROGRESS_CALLBACK callback : {static_cast<SCALE_PROGRESS_CALLBACK>(nullptr), &keep_going}) {
                // The target is cleared on each run, so a result left by the previous callback
                // cannot pass.
                std::vector<INT_U32> target(static_cast<size_t>(z[2] * z[3]), 0);
                TWO_PASS_SCALER scaler(callback);
                // scale returns the target on success, as ProgressAndCancel shows, and nullptr
                // when cancelled.
                ASSERT_NE(scaler.scale(source.data(), z[0], z[0], z[1], target.data(), z[2], z[2], z[3]), nullptr);
                EXPECT_EQ(target, expected);
            }
        });
    }
}

TEST(Bilinear, ContributionWindows) {
    // Shrinking 10 to 3: filter width 10/3, window 2 * 4 + 2 = 10.
    SCALE_CONTRIBUTIONS table = TWO_PASS_SCALER::contributions(3, 10, 0.3);
    EXPECT_EQ(table.window_size, 10);
    EXPECT_EQ(table.line_length, 3);
    // Windows are clipped to the source: row 0 starts at 0 and row 2 ends at 9, the last source
    // index.
    EXPECT_EQ(table.rows[0].left, 0);
    EXPECT_EQ(table.rows[0].right, 4);
    EXPECT_EQ(table.rows[2].left, 3);
    EXPECT_EQ(table.rows[2].right, 9);
    // The weights in each row sum to 1, within rounding.
    for (int i = 0; i < 3; i++) {
        double sum = 0;
        for (int j = 0; j <= table.rows[i].right - table.rows[i].left; j++) sum += table.rows[i].weights[j];
        EXPECT_NEAR(sum, 1, 1e-12);
    }
    TWO_PASS_SCALER::free_contributions(table);

    // Enlarging 2 to 4 puts target 1 halfway between the two sources, so each gets weight 0.5.
    table = TWO_PASS_SCALER::contributions(4, 2, 2);
    EXPECT_EQ(table.window_size, 4);
    EXPECT_DOUBLE_EQ(table.rows[1].weights[0], 0.5);
    EXPECT_DOUBLE_EQ(table.rows[1].weights[1], 0.5);
    TWO_PASS_SCALER::free_contributions(table);
}

// Shared with record_progress: the percentages seen so far, and the call count at which to refuse.
std::vector<INT_U8> progress_seen;
int cancel_at = -1;
bool record_progress(INT_U8 percent) {
    // Refuses on call number cancel_at + 1. So cancel_at = 2 lets 0 and 12 through and stops at
    // the third call, and -1 never matches.
    if (static_cast<int>(progress_seen.size()) == cancel_at) return false;
    progress_seen.push_back(percent);
    return true;
}

TEST(Bilinear, ProgressAndCancel) {
    std::vector<INT_U32> source(6 * 4);
    for (size_t i = 0; i < source.size(); i++) source[i] = static_cast<INT_U32>(i * 0x01030507u);
    std::vector<INT_U32> with_callback(5 * 7, 0), without(5 * 7, 0);

    progress_seen.clear();
    cancel_at = -1;
    TWO_PASS_SCALER scaler(record_progress);
    EXPECT_EQ(scaler.scale(source.data(), 6, 6, 4, with_callback.data(), 5, 5, 7), with_callback.data());
    // The list equals 50 * i / 4 truncated for i = 0 to 3, matching the 4 source rows. It then
    // continues with 50 + 50 * i / 5 for i = 0 to 4, matching the 5 target columns.
    EXPECT_EQ(progress_seen, (std::vector<INT_U8>{0, 12, 25, 37, 50, 60, 70, 80, 90}));

    // The banded path without a callback gives the same pixels.
    TWO_PASS_SCALER plain;
    plain.scale(source.data(), 6, 6, 4, without.data(), 5, 5, 7);
    EXPECT_EQ(with_callback, without);

    // At 2 the refusal comes at 25 percent, still in the first pass. At 6 it comes at 70, inside
    // the second pass, after part of the target may already have been written.
    for (int at : {2, 6}) {
        progress_seen.clear();
        cancel_at = at;
        // 0x77 marks words that scale has not written.
        std::vector<INT_U32> target(5 * 7, 0x77);
        TWO_PASS_SCALER cancelling(record_progress);
        EXPECT_EQ(cancelling.scale(source.data(), 6, 6, 4, target.data(), 5, 5, 7), nullptr);
        EXPECT_EQ(cancelling.cancelled, 1);
        if (at == 2) { // cancelled before the second pass
            EXPECT_EQ(target, std::vector<INT_U32>(5 * 7, 0x77));
        }
    }
    // Reset so the globals do not leak into another test.
    cancel_at = -1;
}

TEST(NearestNeighbour, PicksColumnsAndRows) {
    // Each target index j takes source floor(j * from / to). For 8 to 3 that is 0, 8/3 -> 2 and
    // 16/3 -> 5. For 3 to 5 rows it is 0, 0, 1, 1, 2.
    struct CASE {
        INT_S16 from_w, from_h, to_w, to_h;
        std::vector<int> columns, rows;
    } cases[] = {
        {4, 1, 8, 1, {0, 0, 1, 1, 2, 2, 3, 3}, {0}},
        {8, 1, 3, 1, {0, 2, 5}, {0}},
        {3, 3, 2, 5, {0, 1}, {0, 0, 1, 1, 2}},
        {5, 4, 5, 2, {0, 1, 2, 3, 4}, {0, 2}},
    };
    for (const CASE& c : cases) {
        IMAGE image;
        make_position_image(image, c.from_w, c.from_h);
        image.scale(c.to_w, c.to_h, false);
        std::vector<COLOUR> expected;
        for (int r : c.rows)
            for (int col : c.columns) expected.push_back(position_colour(col, r));
        EXPECT_TRUE(same_pixels(image, expected)) << c.from_w << "x" << c.from_h << " to " << c.to_w << "x" << c.to_h;
    }
}

// One row of RequestedSizes: the image starts at w x h with the given keep_aspect and limits,
// scale is asked for the requested size, and the expected size is the result.
struct SIZE_CASE {
    INT_S16 w, h;              // current size
    INT_U8 keep_aspect;
    INT_S16 max_w, max_h;
    INT_S16 request_w, request_h;
    INT_S16 expected_w, expected_h;
};

TEST(Scale, RequestedSizes) {
    // Worked cases: 100 x 50 asked for 200 wide keeps 2:1 and becomes 200 x 100. With limits 60
    // and 20, the width limit alone would give 60 x 30 and the height limit 40 x 20, and the
    // smaller wins. Across these cases -1 keeps or derives a side, 0 empties the image and other
    // negatives leave it unchanged.
    const SIZE_CASE cases[] = {
        {100, 50, 1, 0, 0, 200, -1, 200, 100},
        {100, 50, 1, 0, 0, -1, 10, 20, 10},
        {100, 50, 1, 0, 0, 80, 80, 80, 40},
        {50, 100, 1, 0, 0, 80, 80, 40, 80},
        {100, 50, 1, 80, 0, 200, -1, 80, 40},
        {50, 100, 1, 0, 80, 70, -1, 40, 80},
        {100, 50, 1, 60, 20, 200, -1, 40, 20},   // both limits: the height is the tighter one
        {100, 50, 1, 60, 20, -1, 400, 40, 20},
        {100, 50, 1, 0, 0, -1, -1, 100, 50},
        {100, 50, 1, 0, 0, 0, 80, 0, 0},
        {100, 50, 1, 0, 0, -5, 10, 100, 50},     // negative: nothing
        {100, 50, 0, 0, 0, -1, 20, 100, 20},
        {100, 50, 0, 30, 0, 200, -1, 30, 50},
        {100, 50, 0, 0, 0, 7, -3, 100, 50},
        {100, 50, 0, 0, 0, 0, 10, 0, 0},
        {0, 0, 1, 10, 10, 200, -1, 0, 0},        // keep-aspect on an empty image: nothing
        {0, 0, 1, 0, 0, 20, 30, 0, 0},
        {0, 0, 0, 0, 0, 3, 2, 3, 2},
    };
    for (const SIZE_CASE& c : cases) {
        IMAGE image;
        make_image(image, c.w, c.h, colour_white);
        image.keep_aspect = c.keep_aspect;
        image.max_width = c.max_w;
        image.max_height = c.max_h;
        image.scale(c.request_w, c.request_h, false);
        EXPECT_EQ(image.width, c.expected_w) << c.w << "x" << c.h << " -> " << c.request_w << "," << c.request_h;
        EXPECT_EQ(image.height, c.expected_h) << c.w << "x" << c.h << " -> " << c.request_w << "," << c.request_h;
        // The limits shape the result but stay as they were set.
        EXPECT_EQ(image.max_width, c.max_w);
        EXPECT_EQ(image.max_height, c.max_h);
        // A zero side means the image holds no block at all.
        EXPECT_EQ(image.pixels == nullptr, c.expected_w == 0 || c.expected_h == 0);
    }
}

TEST(Scale, SameSizeOnlyMarksDirtyAndFixedBufferRefuses) {
    IMAGE image;
    make_position_image(image, 4, 3);
    clean(image);
    INT_U32* block = image.pixels;
    // A -1, -1 request keeps the size. The block stays the same, and after clean the whole
    // picture, 0..3 by 0..2 inclusive, is the only dirty area.
    image.scale(-1, -1, true);
    EXPECT_EQ(image.pixels, block);
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 3, 2}));

    // With fixed_buffer set, the resize is refused and both size and block stay as they were.
    image.fixed_buffer = 1;
    image.scale(8, 8, false);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.pixels, block);
}

TEST(Scale, ResizeMarksOldExtentAndResetsClip) {
    IMAGE image;
    make_image(image, 4, 3, colour_white);
    image.set_clip(1, 1, 2, 2);
    image.clip_enabled = 0;
    clean(image);
    // Dirty records the old 4 x 3 extent, while the clip is reset to the new full 8 x 6 and
    // re-enabled.
    image.scale(8, 6, false);
    EXPECT_EQ(dirty_of(image), (RECT16{0, 0, 3, 2}));
    EXPECT_EQ(clip_of(image), (RECT16{0, 0, 7, 5}));
    EXPECT_EQ(image.clip_enabled, 1);
    EXPECT_EQ(all_pixels(image), std::vector<COLOUR>(48, colour_white));
}

// Every field and every stored word, padding and extra rows included.
void expect_same_image(const IMAGE& a, const IMAGE& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.stride, b.stride);
    EXPECT_EQ(a.extra_rows, b.extra_rows);
    EXPECT_EQ(a.row_alignment, b.row_alignment);
    EXPECT_EQ(a.fixed_buffer, b.fixed_buffer);
    EXPECT_EQ(a.keep_aspect, b.keep_aspect);
    EXPECT_EQ(a.max_width, b.max_width);
    EXPECT_EQ(a.max_height, b.max_height);
    EXPECT_EQ(clip_of(a), clip_of(b));
    EXPECT_EQ(a.clip_enabled, b.clip_enabled);
    EXPECT_EQ(dirty_of(a), dirty_of(b));
    // Both images have a block or neither does. With none there is nothing more to compare.
    ASSERT_EQ(a.pixels == nullptr, b.pixels == nullptr);
    if (!a.pixels) return;
    // Stride times height plus any extra rows covers the padding columns and the trailing rows, so
    // stray writes outside the picture are caught.
    size_t words = static_cast<size_t>(a.stride) * static_cast<size_t>(a.height + (a.extra_rows > 0 ? a.extra_rows : 0));
    EXPECT_EQ(std::vector<INT_U32>(a.pixels, a.pixels + words), std::vector<INT_U32>(b.pixels, b.pixels + words));
}

// The images scale_from meets: fresh, holding another picture, the same
// size, with limits and aspect, padded, moved, unclipped and fixed.
void prepare_target(IMAGE& image, int kind, INT_S16 source_w, INT_S16 source_h) {
    switch (kind) {
    case 0: break;
    case 1:
        make_position_image(image, 3, 2);
        clean(image);
        image.add_dirty(1, 1, 1, 1);
        image.set_clip(1, 0, 2, 1);
        break;
    case 2:
        make_image(image, source_w, source_h, 0x12345678);
        clean(image);
        break;
    case 3:
        image.keep_aspect = 1;
        make_image(image, 4, 4, colour_white);
        image.max_width = 5;
        image.max_height = 3;
        break;
    case 4:
        image.row_alignment = 4;
        image.extra_rows = 2;
        make_image(image, 2, 2, colour_white);
        break;
    case 5:
        image.x = 2;
        image.y = 1;
        make_image(image, 3, 3, colour_white);
        break;
    case 6:
        make_image(image, source_w, source_h, colour_white);
        image.clip_enabled = 0;
        break;
    case 7:
        make_image(image, 3, 3, colour_white);
        image.fixed_buffer = 1;
        break;
    }
}

TEST(Scale, FromAnotherImageEqualsCopyThenScale) {
    const INT_S16 sources[][2] = {{7, 5}, {1, 1}, {0, 0}};
    const INT_S16 requests[][2] = {{11, 8}, {3, 2}, {-1, 9}, {4, -1}, {1, 1}, {-1, -1}, {0, 4}, {-3, 2}, {7, 5}};
    for (const auto& sz : sources) {
        IMAGE source;
        source.row_alignment = 4;
        source.set_size(sz[0], sz[1]);
        // Every channel, alpha included, varies with the column or the row, so any misplaced pixel
        // changes the result.
        for (INT_S32 r = 0; r < source.height; r++)
            for (INT_S32 c = 0; c < source.width; c++)
                source.pixels[r * source.stride + c] = argb(static_cast<INT_U32>(40 * c + 15), static_cast<INT_U32>(33 * c),
                                                            static_cast<INT_U32>(50 * r), static_cast<INT_U32>(c ^ r) * 20);
        for (int kind = 0; kind < 8; kind++)
            for (const auto& rq : requests)
                for (bool filter : {true, false}) {
                    SCOPED_TRACE(testing::Message() << sz[0] << "x" << sz[1] << " target kind " << kind << " -> "
                                                    << rq[0] << "," << rq[1] << (filter ? " filtered" : " nearest"));
                    IMAGE copied, scaled;
                    // Both targets start identical. copied takes the source through set_size and
                    // blit and is then scaled in place, which defines what scale_from must
                    // produce.
                    prepare_target(copied, kind, sz[0], sz[1]);
                    prepare_target(scaled, kind, sz[0], sz[1]);
                    copied.set_size(source.width, source.height);
                    // Blit only when both sides hold a block; a 0 x 0 source holds none.
                    if (source.pixels && copied.pixels)
                        copied.blit(&source, 0, 0, 0, 0, source.width, source.height, BLIT_COPY);
                    copied.scale(rq[0], rq[1], filter);
                    scaled.scale_from(source, rq[0], rq[1], filter);
                    expect_same_image(scaled, copied);
                }
    }
}

// The sanitizer build frees every block at once.
#if defined(__SANITIZE_ADDRESS__)
#define SCALE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCALE_TEST_SANITIZED 1
#endif
#endif
#ifdef SCALE_TEST_SANITIZED
// The block-reuse check below relies on the allocator handing the same address back, which the
// sanitizer build does not do.
const bool SANITIZED = true;
#else
const bool SANITIZED = false;
#endif

// Large blocks given back are handed out again: whatever the last picture
// left in one must not show in the next, whether it is cleared or scaled.
TEST(Scale, ReusedLargeBlocksStartClean) {
    const INT_U32 junk = 0xDEADBEEF;
    // Fills a block with junk and lets the image go out of scope. The freed address is returned
    // only for comparison.
    auto give_back_dirty_block = [&](INT_S16 w, INT_S16 h) {
        IMAGE image;
        image.set_size(w, h);
        std::fill(image.pixels, image.pixels + static_cast<size_t>(w) * static_cast<size_t>(h), junk);
        return image.pixels;
    };
    // 420 x 320 is larger than the 400 x 300 asked for next, so the freed block can serve it.
    const INT_U32* freed = give_back_dirty_block(420, 320);
    IMAGE cleared;
    cleared.set_size(400, 300);
    if (!SANITIZED) {
        EXPECT_EQ(cleared.pixels, freed);
    }
    // Every word is zero, whatever the reused block held before.
    EXPECT_EQ(std::count(cleared.pixels, cleared.pixels + 400 * 300, 0u), 400 * 300);

    IMAGE small;
    make_position_image(small, 40, 30);
    for (bool filter : {true, false}) {
        give_back_dirty_block(420, 320);
        IMAGE padded;
        padded.row_alignment = 16;
        padded.extra_rows = 3;
        padded.scale_from(small, 390, 300, filter);
        IMAGE expected;
        expected.row_alignment = 16;
        expected.extra_rows = 3;
        // expected takes small's picture by assignment and is then scaled in place, which serves
        // as the reference for scale_from.
        expected = small;
        expected.scale(390, 300, filter);
        // Width 390 with alignment 16 rounds up to stride 400.
        ASSERT_EQ(padded.stride, 400);
        expect_same_image(padded, expected);
        // Beyond the picture, columns 390 to 399 of every row and all 400 columns of the 3 extra
        // rows 300 to 302 must be zero, not junk left by the earlier image.
        for (INT_S32 r = 0; r < 303; r++)
            for (INT_S32 c = r < 300 ? 390 : 0; c < 400; c++) ASSERT_EQ(padded.pixels[r * 400 + c], 0u) << c << "," << r;
    }
}

} // namespace

// Checksums of today's bilinear output on awkward cases: growing and
// shrinking by odd and by exact factors, one-pixel edges, every alpha from
// transparent to opaque, and stride padding on both sides. A faster scaler
// must give these same pixels.
TEST(Bilinear, PinnedOutputOnAwkwardSizes) {
    struct CASE {
        INT_S32 sw, sh, tw, th;
        INT_U64 checksum;
    } cases[] = {
        {257, 131, 400, 201, 0x455530d8ebe14b21ull},
        {401, 203, 97, 61, 0xae1aaf52159ac346ull},
        {64, 64, 128, 32, 0x862775c0b52363d1ull},
        {64, 64, 32, 128, 0xb7faafc5559b9016ull},
        {1, 1, 5, 3, 0x1da2ffeda7820a2ull},
        {5, 1, 1, 7, 0xb376d83d59b739bfull},
        {1, 9, 4, 2, 0x361617185585d3efull},
        {3, 3, 1, 1, 0xe8709f4b84de7a58ull},
        {100, 75, 160, 120, 0x7d265a40dda2aa7full},
        {33, 17, 31, 19, 0xcb96b88c45dd9c99ull},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th);
        // The seed comes from the sizes, so each case gets its own fixed source.
        unsigned seed = static_cast<unsigned>(c.sw * 7919 + c.sh * 31 + c.tw);
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        // The strides are 3 and 5 words wider than the pictures. The target's padding keeps its
        // fill unless written, and it is hashed too, so any write outside the picture changes the
        // checksum.
        INT_S32 source_stride = c.sw + 3, target_stride = c.tw + 5;
        std::vector<INT_U32> source(static_cast<size_t>(source_stride * c.sh));
        for (size_t i = 0; i < source.size(); i++) {
            // Runs of one colour, edges between them and every alpha.
            INT_U32 v = next();
            if (i % 5 == 0) v = 0xFFFFFFFF;
            if (i % 7 == 0) v = 0;
            // i % 5 and i % 7 plant white and zero words, and the top byte is then XORed with i %
            // 256 so alpha cycles through every value.
            source[i] = v ^ (static_cast<INT_U32>(i % 256) << 24);
        }
        at_every_level([&] {
            std::vector<INT_U32> target(static_cast<size_t>(target_stride * c.th), 0xA5A5A5A5);
            TWO_PASS_SCALER scaler;
            scaler.scale(source.data(), c.sw, source_stride, c.sh, target.data(), c.tw, target_stride, c.th);
            // 64-bit FNV-1a over the 32-bit words: each word is XORed in, then the hash is
            // multiplied by the FNV prime.
            INT_U64 h = 14695981039346656037ull;
            for (INT_U32 v : target) h = (h ^ v) * 1099511628211ull;
            EXPECT_EQ(h, c.checksum) << "0x" << std::hex << h;
        });
    }
}
