/*
 * Drives a PULSE_IMAGE through set clock ticks and checks where its view sits in a picture whose
 * every pixel holds its own position. Pictures come from position_loader, which the fixture
 * installs as the cache loader and which serves only names listed in sizes. Each step goes through
 * at, which sets the tick and returns whether animate moved the view. TearDown releases the pulse
 * before clearing the cache and restores real ticks, so nothing carries into the next test.
 */
#include "foundation/folder.h"
#include "graphics/image_cache.h"
#include "graphics/pulse_image.h"
#include "host/host.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Pictures by name and their size; every pixel tells its position.
std::map<std::string, std::pair<INT_S16, INT_S16>> sizes;

// Any name not in sizes returns false, which is how the missing-picture cases fail. A requested
// size other than -1 by -1 scales the position picture after it is built.
bool position_loader(IMAGE* image, FOLDER*, const char* name, INT_S16 w, INT_S16 h) {
    auto it = sizes.find(name);
    if (it == sizes.end()) return false;
    make_position_image(*image, it->second.first, it->second.second);
    if (w != -1 || h != -1) image->scale(w, h, false);
    return true;
}

class PulseImage : public ::testing::Test {
protected:
    IMAGE_CACHE cache;
    PULSE_IMAGE pulse;

    void SetUp() override {
        sizes = {{"sweep", {40, 20}}};
        image_cache_loader = position_loader;
    }
    void TearDown() override {
        pulse.release();
        cache.clear();
        image_cache_loader = nullptr;
        headless_use_real_ticks();
    }
    bool at(INT_U64 ms) {
        headless_set_ticks(ms);
        return pulse.animate();
    }
};

} // namespace

TEST_F(PulseImage, SweepsAcrossAndThroughTheMiddleOncePerPeriod) {
    // View 20 x 10 on a 40 x 20 picture: dx 20, dy 10.
    ASSERT_NE(pulse.init_cached(2, 3, &cache, "$APP", "sweep", 20, 10, 1000, 0, 0), nullptr);
    EXPECT_EQ(pulse.picture_width, 40);
    EXPECT_EQ(pulse.picture_height, 20);
    EXPECT_EQ(pulse.source_y, 5);
    // The first step finds the cycle from tick 0 long over and starts anew.
    EXPECT_FALSE(at(5000));
    EXPECT_EQ(pulse.start_tick, 5000u);
    // Times are offsets from the cycle start at 5000. Rows must stay in rising order, because an
    // earlier tick starts a new cycle, as the wrap test shows. x runs out to dx 20 at half the
    // period and back to 0. y goes from the middle 5 up to dy 10, down to 0 and back to 5.
    struct {
        INT_U64 t;
        INT_S16 x, y;
    } table[] = {{125, 5, 7}, {250, 10, 10}, {375, 15, 8}, {500, 20, 5}, {750, 10, 0}, {900, 4, 3}, {1000, 0, 5}};
    for (const auto& row : table) {
        EXPECT_TRUE(at(5000 + row.t)) << row.t;
        EXPECT_EQ(pulse.source_x, row.x) << row.t;
        EXPECT_EQ(pulse.source_y, row.y) << row.t;
    }
    // The same millisecond again moves nothing.
    EXPECT_FALSE(at(6000));
    // Past the period: a new cycle from now.
    at(6251);
    // 6251 is 1251 ms after the start at 5000, which is past the 1000 ms period, so the start
    // moves to now. 250 ms later x is 10 again, as in the table.
    EXPECT_EQ(pulse.start_tick, 6251u);
    EXPECT_TRUE(at(6501));
    EXPECT_EQ(pulse.source_x, 10);
}

TEST_F(PulseImage, DrawsTheViewAtItsPosition) {
    ASSERT_NE(pulse.init_cached(2, 3, &cache, "$APP", "sweep", 20, 10, 1000, 0, 0), nullptr);
    at(5000);
    at(5250);
    IMAGE target;
    make_image(target, 30, 20, 0xFF000000);
    clean(target);
    pulse.draw(&target);
    EXPECT_EQ(pixel(target, 2, 3), position_colour(10, 10));
    EXPECT_EQ(pixel(target, 21, 12), position_colour(29, 19));
    EXPECT_EQ(pixel(target, 22, 3), 0xFF000000u);
    EXPECT_EQ(dirty_of(target), (RECT16{2, 3, 21, 12}));
}

TEST_F(PulseImage, ShortPeriodsStandStill) {
    // A period of 1 or less, negatives included, never moves the view. The view rests at x 0 and
    // the vertical middle 5.
    for (INT_S32 period : {0, 1, -5}) {
        pulse.init_cached(0, 0, &cache, "$APP", "sweep", 20, 10, period, 0, 0);
        for (INT_U64 t : {0, 1, 2, 500, 100000}) EXPECT_FALSE(at(t)) << period;
        EXPECT_EQ(pulse.source_x, 0);
        EXPECT_EQ(pulse.source_y, 5);
    }
}

TEST_F(PulseImage, WrappedTickCountRestartsTheCycle) {
    pulse.init_cached(0, 0, &cache, "$APP", "sweep", 20, 10, 1000, 0, 0);
    at(0xFFFFFE00ull);
    at(0xFFFFFE00ull + 250);
    EXPECT_EQ(pulse.source_x, 10);
    // 0x100000010 reads as 0x10: before the start, so a new cycle begins.
    at(0x100000010ull);
    EXPECT_EQ(pulse.start_tick, 0x10u);
    EXPECT_EQ(pulse.source_x, 0);
    EXPECT_EQ(pulse.source_y, 5);
}

TEST_F(PulseImage, LongPeriodsOnWidePicturesDoNotOverflow) {
    sizes["wide"] = {30000, 2};
    ASSERT_NE(pulse.init_cached(0, 0, &cache, "$APP", "wide", 10, 1, 0x7FFFFFFF, 30000, 2), nullptr);
    INT_U64 start = 0x7FFFFFFFull + 10;
    at(start);
    // A quarter of the way: half of dx = 29990, where 32-bit products of
    // dx and t would have overflowed long before.
    at(start + 0x7FFFFFFF / 4);
    // 0x7FFFFFFF / 4 falls just short of an exact quarter, so truncation gives 14994 instead of
    // 14995. At three quarters, on the way back, the same shortfall leaves x just above half,
    // which truncates to 14995.
    EXPECT_EQ(pulse.source_x, 14994);
    at(start + 3ull * (0x7FFFFFFF / 4));
    EXPECT_EQ(pulse.source_x, 14995);
}

TEST_F(PulseImage, OwnedAndCachedPicturesAndRestart) {
    FOLDER folder;
    ASSERT_TRUE(folder.set("$APP"));
    // init with a folder gives the pulse its own picture, so no cache is recorded.
    pulse.init(1, 1, &folder, "sweep", 10, 5, 500, 0);
    ASSERT_NE(pulse.picture, nullptr);
    EXPECT_EQ(pulse.cache, nullptr);
    EXPECT_EQ(pulse.picture->width, 20);
    EXPECT_EQ(pulse.picture->height, 10);
    // A picture that cannot be read leaves an empty one.
    pulse.init(1, 1, &folder, "missing", 10, 5, 500, 0);
    ASSERT_NE(pulse.picture, nullptr);
    EXPECT_EQ(pulse.picture->width, 0);

    EXPECT_EQ(pulse.init_cached(0, 0, &cache, "$APP", "missing", 10, 5, 500, 0, 0), nullptr);
    IMAGE* shared = pulse.init_cached(0, 0, &cache, "$APP", "sweep", 10, 5, 500, 0, 0);
    ASSERT_NE(shared, nullptr);
    // Holding the cached picture takes one reference, and release gives it back.
    EXPECT_EQ(cache.entry_of(shared)->reference_count, 1);
    headless_set_ticks(7777);
    pulse.source_x = 3;
    pulse.source_y = 0;
    // restart takes the current tick as the new start and puts the view back at x 0 and its
    // vertical middle, wherever it was.
    pulse.restart();
    EXPECT_EQ(pulse.start_tick, 7777u);
    EXPECT_EQ(pulse.source_x, 0);
    EXPECT_EQ(pulse.source_y, 2);
    pulse.release();
    EXPECT_EQ(cache.entry_of(shared)->reference_count, 0);
    EXPECT_EQ(pulse.picture, nullptr);
}
