// Sprites and animations on a headless screen with the clock driven by hand:
// frame geometry, stepping times, playing once, clicks, saved backgrounds
// and overlaps.
#include "controls/animation.h"

#include "controls/ticker.h"
#include "graphics/font.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const COLOUR BG = 0xFF000000;
// Frames past the fifth reuse these colours through k % 5.
const COLOUR FRAME_COLOURS[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};

// n frames of w x h, frame k filled with FRAME_COLOURS[k], its first column
// transparent.
void make_strip(IMAGE& strip, INT_S16 n, INT_S16 w, INT_S16 h) {
    // The strip is n * w wide. Column 0 of each frame is never written, and the tests read it as 0
    // after set_size.
    strip.set_size(static_cast<INT_S16>(n * w), h);
    for (INT_S16 k = 0; k < n; ++k) {
        for (INT_S16 row = 0; row < h; ++row) {
            for (INT_S16 col = 1; col < w; ++col) *strip.pixel_at(static_cast<INT_S16>(k * w + col), row) = FRAME_COLOURS[k % 5];
        }
    }
}

// Each click is recorded as click_x * 100 + click_y, so a click at (2, 3) is stored as 203.
std::vector<int> fired;
int on_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void*) {
    WM_ANIMATION* a = static_cast<WM_ANIMATION*>(object);
    fired.push_back(a->click_x * 100 + a->click_y);
    return 0;
}

TEST(Sprite, FramesAreEqualStripsOfTheSource) {
    IMAGE source, target;
    make_strip(source, 5, 20, 20);
    target.set_size(30, 30);
    SPRITE sprite(&target, &source, 5);
    EXPECT_EQ(sprite.frame_width, 20);
    EXPECT_EQ(sprite.frame_height, 20);
    // Frames are numbered from 1, so frame 3 has colour index 2. At (4, 6) it covers x 4..23 and y
    // 6..25, with column 4 transparent.
    sprite.set_frame(4, 6, 3);
    sprite.draw(false);
    EXPECT_EQ(*target.pixel_at(5, 6), FRAME_COLOURS[2]);
    EXPECT_EQ(*target.pixel_at(23, 25), FRAME_COLOURS[2]);
    // The transparent first column leaves the target.
    EXPECT_EQ(*target.pixel_at(4, 6), 0u);
    EXPECT_EQ(*target.pixel_at(24, 6), 0u);
    // Frames outside 1 .. count change nothing.
    sprite.set_frame(0, 0, 6);
    sprite.set_frame(0, 0, 0);
    EXPECT_EQ(sprite.current_frame, 3);
    EXPECT_EQ(sprite.x, 4);

    // Leftover columns are never shown: 10 pixels in 3 frames of 3.
    IMAGE narrow;
    narrow.set_size(10, 2);
    const COLOUR last = 0xFF123456;
    // Only column 9 gets the colour. Three frames of 10 / 3 = 3 pixels use columns 0..8, so column
    // 9 is left over.
    narrow.set_clip(9, 0, 9, 1);
    narrow.fill_rect(9, 0, 9, 1, &last, false);
    SPRITE thin(&target, &narrow, 3);
    EXPECT_EQ(thin.frame_width, 3);
    thin.set_frame(0, 0, 3);
    target.clear(&BG, true);
    thin.draw(false);
    int found = 0;
    for (INT_S16 row = 0; row < target.height; ++row) {
        for (INT_S16 col = 0; col < target.width; ++col) found += *target.pixel_at(col, row) == last;
    }
    EXPECT_EQ(found, 0);
}

TEST(Sprite, SavedBackgroundComesBackAndAnswersColourTests) {
    IMAGE source, target;
    make_strip(source, 2, 4, 4);
    target.set_size(10, 10);
    const COLOUR grey = 0xFF808080, mark = 0x80112233;
    target.clear(&grey, true);
    *target.pixel_at(3, 3) = mark;
    SPRITE sprite(&target, &source, 2);
    sprite.set_frame(2, 2, 1);
    // With nothing saved yet, the test reads the target itself.
    EXPECT_TRUE(sprite.background_has_colour(&mark));
    EXPECT_EQ(sprite.saved_background.width, 0);
    // Drawing with true saves what lies beneath first; (3, 3) is inside the 4 x 4 frame at (2, 2).
    sprite.draw(true);
    EXPECT_EQ(*target.pixel_at(3, 3), FRAME_COLOURS[0]);
    // Saved before drawing: the test reads what lay beneath.
    EXPECT_TRUE(sprite.background_has_colour(&mark));
    EXPECT_FALSE(sprite.background_has_colour(&FRAME_COLOURS[0]));
    sprite.restore_background();
    // Exactly as before, the half-transparent pixel included.
    EXPECT_EQ(*target.pixel_at(3, 3), mark);
    EXPECT_EQ(*target.pixel_at(4, 4), grey);
    // Restoring empties the saved copy, so the next restore has nothing to put back.
    EXPECT_EQ(sprite.saved_background.width, 0);
    sprite.restore_background();
    // Beyond the target nothing is read: a sprite hanging off the edge.
    sprite.set_frame(8, 8, 1);
    const COLOUR none = COLOUR_INVISIBLE;
    EXPECT_TRUE(sprite.background_has_colour(&none));
    // Part of a frame at the sprite's position.
    sprite.set_frame(0, 0, 2);
    target.clear(&grey, true);
    // The 2 x 2 piece lands at the sprite's (0, 0) and skips the frame's transparent column 0. The
    // pixels at x 2 and at y 2 stay grey.
    sprite.draw_part(2, 1, 2, 2, false);
    EXPECT_EQ(*target.pixel_at(0, 0), FRAME_COLOURS[1]);
    EXPECT_EQ(*target.pixel_at(1, 1), FRAME_COLOURS[1]);
    EXPECT_EQ(*target.pixel_at(2, 0), grey);
    EXPECT_EQ(*target.pixel_at(0, 2), grey);
}

TEST(Sprite, OverlapsWhenTheFrameRectanglesMeet) {
    IMAGE source, target;
    source.set_size(10, 10);
    SPRITE a(&target, &source, 1), b(&target, &source, 1);
    // Sprite a stays at (0, 0) and covers 0..9. At y 20 the rectangles miss vertically, and at x
    // 10 they only touch, which is not an overlap.
    b.set_frame(5, 20, 1);
    EXPECT_FALSE(a.overlaps(b));
    b.set_frame(5, 5, 1);
    EXPECT_TRUE(a.overlaps(b));
    EXPECT_TRUE(b.overlaps(a));
    b.set_frame(10, 0, 1);
    EXPECT_FALSE(a.overlaps(b));
}

TEST(SpriteDeath, BadCountsAndMissingSourcesAreFatal) {
    IMAGE target, source;
    source.set_size(4, 4);
    // The death messages carry these codes.
    EXPECT_DEATH(SPRITE(&target, &source, 0), "0028");
    EXPECT_DEATH(SPRITE(&target, nullptr, 2), "0029");
}

struct Animations : ::testing::Test {
    // A 64 x 40 screen.
    WM_HARNESS h{64, 40, 1, 0};
    IMAGE strip;
    Animations() {
        fired.clear();
        make_strip(strip, 4, 10, 10);
        h.set_background(BG);
        h.frame();
    }
    WM_ANIMATION* animation(INT_S16 delay, INT_S32 mode = 0) {
        // At (20, 10), with four 10 x 10 frames, it covers x 20..29 and y 10..19. Events come to
        // on_event with id 3.
        WM_ANIMATION* a = new WM_ANIMATION(20, 10, &strip, 4, delay, 1, on_event, 3, nullptr, mode);
        h.wm().screens[0]->add_child(a, false);
        return a;
    }
    int frame_on_screen() const {
        for (int k = 0; k < 4; ++k) {
            // (25, 15) is inside the frame and away from its transparent column 20.
            if (h.pixel(25, 15) == FRAME_COLOURS[k]) return k + 1;
        }
        return 0;
    }
};

TEST_F(Animations, StepsWhenTheDelayHasPassed) {
    WM_ANIMATION* a = animation(100);
    EXPECT_EQ(a->width, 10);
    EXPECT_TRUE(a->kind_mask & WM_KIND_ANIMATION);
    struct {
        INT_U32 tick;
        int frame;
    } steps[] = {{0, 1}, {50, 1}, {101, 2}, {150, 2}, {202, 3}, {303, 4}, {404, 1}};
    for (const auto& step : steps) {
        h.set_time(step.tick);
        h.frame();
        EXPECT_EQ(a->sprite.current_frame, step.frame) << step.tick;
        EXPECT_EQ(frame_on_screen(), step.frame) << step.tick;
    }
    // A clock that went back takes a step at once.
    h.set_time(10);
    h.frame();
    EXPECT_EQ(a->sprite.current_frame, 2);
}

TEST_F(Animations, PlayOnceRestsOnTheFirstFrame) {
    WM_ANIMATION* a = animation(100);
    a->play_once = 1;
    std::vector<int> shown;
    for (int i = 1; i <= 6; ++i) {
        h.advance(101);
        h.frame();
        shown.push_back(frame_on_screen());
    }
    // After frames 2, 3 and 4 it wraps to 1 and stops there, clearing both running and play_once.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 1, 1, 1}));
    EXPECT_EQ(a->running, 0);
    EXPECT_EQ(a->play_once, 0);
}

TEST_F(Animations, ClickModesAndHeldButtons) {
    // In mode 1 a click fires only on release. The long delay and running = 0 keep the frame
    // still.
    WM_ANIMATION* a = animation(1000, 1);
    a->running = 0;
    // (22, 13) is (2, 3) inside the widget, giving 203. click_x goes back to -1 after the event.
    h.mouse_move(22, 13);
    h.mouse_down(1);
    h.frame();
    EXPECT_TRUE(fired.empty());
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(fired, std::vector<int>{203});
    EXPECT_EQ(a->click_x, -1);
    // Released outside: nothing.
    h.mouse_down(1);
    h.frame();
    h.mouse_move(50, 30);
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(fired.size(), 1u);

    // Mode 0 with repeat while held fires on every pass while down.
    fired.clear();
    a->click_mode = 0;
    a->repeat_while_held = 1;
    // (29, 19) is (9, 9) inside, giving 909. Each of the three frames held down fires once, and
    // the release frame adds nothing.
    h.mouse_move(29, 19);
    h.mouse_down(1);
    h.frames(3);
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(fired, (std::vector<int>{909, 909, 909}));
}

TEST_F(Animations, AMovingTickerDoesNotStopLaterWidgets) {
    // The ticker needs fonts to draw its text.
    load_builtin_fonts = 1;
    font_system_start();
    const COLOUR ink = 0xFFFFFFFF;
    WM_TICKER* t = new WM_TICKER(true, nullptr, 0, nullptr);
    t->setup(0, 30, 63, 39, 2000, 0, &ink, 255, 8, 8, 0, 0);
    t->add_message("moving", 0, 0, -1);
    h.wm().screens[0]->add_child(t, false);
    // It is added after the ticker, so it draws later in each frame.
    WM_ANIMATION* a = animation(20);
    for (int i = 0; i < 5; ++i) {
        h.advance(21);
        h.frame();
    }
    // A step in each of the five frames: 1, 2, 3, 4, 1, 2.
    EXPECT_EQ(a->sprite.current_frame, 2);
    // The ticker moved as well: its text is left of x 64.
    EXPECT_LT(t->text_x, 64);
    font_system_stop();
}

TEST_F(Animations, ImmediateModeDrawsAndPresentsAtOnce) {
    WM_ANIMATION* a = animation(10);
    a->immediate = 1;
    h.frame();
    const INT_S32 presents = h.present_count();
    h.advance(11);
    // A loop of its own: no frame runs, the widget updates itself.
    a->update(false);
    // Exactly one present, made by the update itself.
    EXPECT_EQ(h.present_count(), presents + 1);
    EXPECT_EQ(frame_on_screen(), a->sprite.current_frame);
}

} // namespace
