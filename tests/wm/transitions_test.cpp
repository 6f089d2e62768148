#include "wm/transitions.h"

#include "wm/wm_system.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

namespace {

const COLOUR RED = 0xFFFF0000;
const COLOUR BLUE = 0xFF0000FF;

void build_red(WM_SYSTEM* s) { s->current_screen->add_child(new TEST_BOX(0, 0, 16, 12, RED), false); }
void build_blue(WM_SYSTEM* s) { s->current_screen->add_child(new TEST_BOX(0, 0, 16, 12, BLUE), false); }

INT_U32 red_of(COLOUR c) { return (c >> 16) & 0xFF; }
INT_U32 blue_of(COLOUR c) { return c & 0xFF; }

// A red page on screen, a blue one requested; every present recorded.
struct Transitions : ::testing::Test {
    WM_HARNESS h{16, 12, 1, 10};
    Transitions() {
        h.wm().request_page(0, build_red, nullptr, nullptr, nullptr, 1, 1, nullptr);
        h.frame();
        h.wm().request_page(0, build_blue, nullptr, nullptr, nullptr, 1, 2, nullptr);
        h.record(true);
    }
    // Runs the code through the frame update, as a widget's answer would.
    int run(int code) {
        struct ANSWER : TEST_BOX {
            int code;
            explicit ANSWER(int c) : TEST_BOX(0, 0, 0, 0, RED), code(c) {}
            int update(bool popups) override {
                int answer = code;
                code = 0;
                return answer ? answer : TEST_BOX::update(popups);
            }
        };
        h.wm().screens[0]->add_child(new ANSWER(code), false);
        return h.frame();
    }
    const IMAGE& frame(size_t i) const { return h.recorded()[i].image; }
    COLOUR at(size_t i, INT_S16 x, INT_S16 y) const { return *frame(i).pixel_at(x, y); }
    size_t frames() const { return h.recorded().size(); }
};

TEST_F(Transitions, CrossFadeBlendsTheNewPageOverTheOld) {
    EXPECT_EQ(run(WM_RESULT_CROSS_FADE), WM_RESULT_CROSS_FADE);
    ASSERT_GT(frames(), 10u);
    for (size_t i = 1; i < frames(); ++i) {
        EXPECT_LE(red_of(at(i, 5, 5)), red_of(at(i - 1, 5, 5))) << i;
        EXPECT_GE(blue_of(at(i, 5, 5)), blue_of(at(i - 1, 5, 5))) << i;
    }
    size_t mid = frames() / 2;
    EXPECT_GT(red_of(at(mid, 5, 5)), 0x40u);
    EXPECT_GT(blue_of(at(mid, 5, 5)), 0x40u);
    EXPECT_EQ(h.pixel(5, 5), BLUE);
}

TEST_F(Transitions, FadeThroughBlackTakesHalfTheDurationEachWay) {
    EXPECT_EQ(run(WM_RESULT_FADE_THROUGH), WM_RESULT_FADE_THROUGH);
    ASSERT_GT(frames(), 2u);
    // Each step reads the clock and presents: 20 ms of the driven clock.
    const INT_U32 start = h.recorded()[0].tick - 20;
    EXPECT_EQ(h.wm().transition_duration, 700u);
    // The first black frame ends the first half, 350 ms in.
    size_t black = frames();
    for (size_t i = 0; i < frames(); ++i) {
        if (at(i, 5, 5) == 0xFF000000) {
            black = i;
            break;
        }
    }
    ASSERT_LT(black, frames());
    INT_U32 half = h.recorded()[black].tick - start;
    EXPECT_GE(half, 350u);
    EXPECT_LE(half, 380u);
    for (size_t i = 0; i < black; ++i) EXPECT_EQ(blue_of(at(i, 5, 5)), 0u) << i;
    for (size_t i = black + 1; i < frames(); ++i) EXPECT_EQ(red_of(at(i, 5, 5)), 0u) << i;
    EXPECT_EQ(h.pixel(5, 5), BLUE);
    INT_U32 whole = h.recorded().back().tick - start;
    EXPECT_GE(whole, 700u);
    EXPECT_LE(whole, 800u);
}

TEST_F(Transitions, GreyFadesComputeEveryPixelFromTheSnapshot) {
    EXPECT_EQ(run(WM_RESULT_FADE_TO_GREY), WM_RESULT_FADE_TO_GREY);
    // Red's grey: (30 x 255) / 100 = 76. The last step of the fade is all
    // grey; the page change follows.
    const INT_U32 grey = 0xFF4C4C4C;
    ASSERT_GT(frames(), 2u);
    EXPECT_EQ(at(frames() - 2, 0, 0), grey);
    // Each step is c + (g - c) t / d for the time it read.
    for (size_t i = 0; i + 1 < frames(); ++i) EXPECT_GE(red_of(at(i, 0, 0)), 76u);
    EXPECT_EQ(h.pixel(0, 0), BLUE);

    h.wm().request_page(0, build_red, nullptr, nullptr, nullptr, 1, 3, nullptr);
    h.record(true);
    EXPECT_EQ(run(WM_RESULT_GREY_IN), WM_RESULT_GREY_IN);
    // Grey in goes from the new page's grey to its colour.
    EXPECT_LT(red_of(at(0, 0, 0)), 0x60u);
    EXPECT_GT(blue_of(at(0, 0, 0)), 0x40u); // grey has blue too
    EXPECT_EQ(h.pixel(0, 0), RED);
}

TEST_F(Transitions, SlidesMoveThePagesByDirectionAndMode) {
    // 32: push downwards: the new page enters from the top, both move.
    EXPECT_EQ(run(32), 32);
    ASSERT_GT(frames(), 4u);
    INT_S32 last_boundary = 0;
    for (size_t i = 0; i + 1 < frames(); ++i) {
        INT_S32 boundary = 0; // rows of blue from the top
        while (boundary < 12 && at(i, 8, static_cast<INT_S16>(boundary)) == BLUE) ++boundary;
        for (INT_S32 row = boundary; row < 12; ++row) EXPECT_EQ(at(i, 8, static_cast<INT_S16>(row)), RED) << i;
        EXPECT_GE(boundary, last_boundary);
        last_boundary = boundary;
    }
    EXPECT_EQ(h.count(0, 0, 15, 11, BLUE), 16 * 12);

    // 18: cover in a random direction: the old (blue) page stays still
    // under the new (red) one, so every pixel is red or blue and red grows.
    h.wm().request_page(0, build_red, nullptr, nullptr, nullptr, 1, 3, nullptr);
    h.record(true);
    EXPECT_EQ(run(18), 18);
    INT_S32 red_before = 0;
    for (size_t i = 0; i < frames(); ++i) {
        INT_S32 red = 0, blue = 0;
        for (INT_S16 y = 0; y < 12; ++y) {
            for (INT_S16 x = 0; x < 16; ++x) {
                red += at(i, x, y) == RED ? 1 : 0;
                blue += at(i, x, y) == BLUE ? 1 : 0;
            }
        }
        EXPECT_EQ(red + blue, 16 * 12) << i;
        EXPECT_GE(red, red_before) << i;
        red_before = red;
    }
    EXPECT_EQ(h.count(0, 0, 15, 11, RED), 16 * 12);
}

// Pages with a marker column: the old one at its left edge, the new one at
// its right edge, to see which page moves.
const COLOUR GREEN = 0xFF00FF00;
const COLOUR YELLOW = 0xFFFFFF00;
void build_red_marked(WM_SYSTEM* s) {
    build_red(s);
    s->current_screen->add_child(new TEST_BOX(0, 0, 1, 12, GREEN), false);
}
void build_blue_marked(WM_SYSTEM* s) {
    build_blue(s);
    s->current_screen->add_child(new TEST_BOX(15, 0, 1, 12, YELLOW), false);
}

TEST(TransitionSlides, DirectionsAndModes) {
    const struct {
        int code;
        // Where the new page shows in the middle of the slide, and whether
        // the markers show at (0, 5) and (15, 5) then.
        INT_S16 new_x, new_y;
        bool old_marker_shows, new_marker_shows;
    } cases[] = {
        {19, 15, 5, true, false},  // left, cover: the new page enters from the right over the old
        {20, 0, 5, false, false},  // right, cover: the new page hides the old's left edge
        {21, 5, 11, true, false},  // up, cover
        {22, 5, 0, false, true},   // down, cover: the new page's top half, whole width
        {24, 15, 5, false, true},  // left, uncover: the old page leaves, the new one stays
        {29, 15, 5, false, false}, // left, push: both move
    };
    for (const auto& c : cases) {
        WM_HARNESS h(16, 12, 1, 10);
        h.wm().request_page(0, build_red_marked, nullptr, nullptr, nullptr, 1, 1, nullptr);
        h.frame();
        h.wm().request_page(0, build_blue_marked, nullptr, nullptr, nullptr, 1, 2, nullptr);
        h.record(true);
        h.wm().slide(0, (c.code - WM_RESULT_SLIDE) % 5, (c.code - WM_RESULT_SLIDE) / 5);
        ASSERT_GT(h.recorded().size(), 4u);
        const IMAGE& mid = h.recorded()[h.recorded().size() / 2].image;
        COLOUR new_side = *mid.pixel_at(c.new_x, c.new_y);
        EXPECT_TRUE(new_side == BLUE || new_side == YELLOW) << c.code;
        EXPECT_EQ(*mid.pixel_at(0, 5) == GREEN, c.old_marker_shows) << c.code;
        EXPECT_EQ(*mid.pixel_at(15, 5) == YELLOW, c.new_marker_shows) << c.code;
        EXPECT_EQ(h.pixel(15, 5), YELLOW) << c.code;
        EXPECT_EQ(h.pixel(5, 5), BLUE) << c.code;
    }
}

TEST_F(Transitions, AClockThatGoesBackRestartsTheFade) {
    // The 32-bit tick count wraps during the fade.
    h.set_time(0xFFFFFFFFu - 300);
    EXPECT_EQ(run(WM_RESULT_FADE_IN), WM_RESULT_FADE_IN);
    bool restarted = false;
    for (size_t i = 1; i < frames(); ++i) restarted |= blue_of(at(i, 5, 5)) < blue_of(at(i - 1, 5, 5));
    EXPECT_TRUE(restarted);
    EXPECT_EQ(h.pixel(5, 5), BLUE);
}

TEST_F(Transitions, ZeroDurationEndsAtOnceWithTheNewPage) {
    h.wm().transition_duration = 0;
    const int codes[] = {WM_RESULT_CROSS_FADE, WM_RESULT_FADE_THROUGH, WM_RESULT_GREY_THROUGH, 20, 27};
    bool blue = true;
    for (int code : codes) {
        h.wm().request_page(0, blue ? build_red : build_blue, nullptr, nullptr, nullptr, 1, 10 + code, nullptr);
        h.record(true);
        EXPECT_EQ(run(code), code);
        EXPECT_LE(frames(), 3u) << code;
        EXPECT_EQ(h.pixel(3, 3), blue ? RED : BLUE) << code;
        blue = !blue;
    }
}

TEST_F(Transitions, ATransitionRectangleLimitsTheArea) {
    transition_rect[0] = 0;
    transition_rect[1] = 0;
    transition_rect[2] = 7;
    transition_rect[3] = 11;
    EXPECT_EQ(run(WM_RESULT_FADE_IN), WM_RESULT_FADE_IN);
    // The right half was redrawn by the page change and is never faded.
    for (size_t i = 0; i < frames(); ++i) EXPECT_EQ(at(i, 12, 5), BLUE) << i;
    EXPECT_EQ(h.pixel(3, 3), BLUE);
}

} // namespace
