// Button hints: when they open and where, how they pass from one button to
// its neighbour, and the hint that shows only while a key is down.
#include "button_fixture.h"

#include "wm_test_objects.h"

using namespace button_fixture;

namespace {

class ButtonHint : public ControlTest {
protected:
    // 40 x 20 buttons on a 200 x 120 screen, the clock still unless moved.
    WM_BUTTON* make(WM_HARNESS& h, INT_S16 x, INT_S16 y, const char* hint_text) {
        WM_BUTTON* b = new WM_BUTTON(x, y, static_cast<INT_S16>(x + 39), static_cast<INT_S16>(y + 19), &style, "",
                                     hint_text, nullptr, 0, nullptr, 0);
        add(h, b);
        return b;
    }
    static bool open(WM_BUTTON* b) { return b->hint && is_open_popup(b->hint) && b->hint->visible; }
};

TEST_F(ButtonHint, OpensWhenTheWholeSecondsPassTheStampByTwoAboveThePointer) {
    WM_HARNESS h(200, 120, 1, 0);
    WM_BUTTON* b = make(h, 20, 60, "Go on");
    ASSERT_NE(b->hint, nullptr);
    EXPECT_EQ(b->hint->visible, 0) << "hidden until it opens";
    EXPECT_EQ(b->hint->persistent, 1);
    h.set_time(10000);
    h.mouse_move(30, 70);
    h.frame(); // stamp: second 10
    h.set_time(11999);
    h.frame();
    EXPECT_FALSE(open(b));
    h.set_time(12000);
    h.frame();
    ASSERT_TRUE(open(b));
    EXPECT_EQ(b->hint->x, 30);
    EXPECT_EQ(b->hint->y, 70 - b->hint->height);
    EXPECT_EQ(b->hint->layer, -2);
    // Drawn above the button, in the built-in look (yellow fading to red).
    h.frame();
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(b->hint->x + 3), static_cast<INT_S16>(b->hint->y + 3)) & 0xFFFF0000,
              0xFFFF0000u);

    // The pointer moves: the hint follows; a press closes it.
    h.mouse_move(34, 72);
    h.frame();
    EXPECT_EQ(b->hint->x, 34);
    h.mouse_down(1);
    h.frame();
    EXPECT_FALSE(open(b));
    h.mouse_up(1);
    h.mouse_move(150, 10);
    // The release is seen where it was made, the pointer away at the next frame.
    h.frames(2);
    EXPECT_EQ(b->hint_x, -1);
}

TEST_F(ButtonHint, NearTheRightEdgeTheHintIsFlushWithIt) {
    WM_HARNESS h(200, 120, 1, 0);
    WM_BUTTON* b = make(h, 155, 60, "A long hint text");
    h.set_time(10000);
    h.mouse_move(190, 70);
    h.frame();
    h.set_time(13000);
    h.frame();
    ASSERT_TRUE(open(b));
    EXPECT_EQ(b->hint->x + b->hint->width, 200);
}

TEST_F(ButtonHint, MovingOntoANeighbourWithAHintOpensItsHintWithoutTheWait) {
    WM_HARNESS h(200, 120, 1, 0);
    WM_BUTTON* left = make(h, 20, 60, "Left");
    WM_BUTTON* right = make(h, 60, 60, "Right");
    h.set_time(10000);
    h.mouse_move(30, 70);
    h.frame();
    h.set_time(12500);
    h.frame();
    ASSERT_TRUE(open(left));
    h.mouse_move(70, 70);
    h.frame(); // the open hint takes the input: the left button closes it
    EXPECT_FALSE(open(left));
    h.frame();
    EXPECT_TRUE(open(right)) << "at the same second";
}

TEST_F(ButtonHint, ADisabledButtonClosesItsHint) {
    WM_HARNESS h(200, 120, 1, 0);
    WM_BUTTON* b = make(h, 20, 60, "Hint");
    h.set_time(10000);
    h.mouse_move(30, 70);
    h.frame();
    h.set_time(12000);
    h.frame();
    ASSERT_TRUE(open(b));
    b->enabled = 0;
    h.frame();
    EXPECT_FALSE(open(b));
    b->set_hint(nullptr);
    EXPECT_EQ(b->hint, nullptr);
}

TEST_F(ButtonHint, WhileDownTheHintShowsCentredAboveAndTheFocusComesBack) {
    WM_HARNESS h(200, 120, 1, 0);
    WM_BUTTON* key = make(h, 80, 60, "K");
    key->hint_while_down = 1;
    TEST_BOX* field = new TEST_BOX(0, 0, 10, 10, GREEN);
    field->focusable = 1;
    add(h, field);
    field->take_focus();
    h.mouse_move(90, 70);
    h.mouse_down(1);
    h.frame();
    h.frame();
    ASSERT_TRUE(open(key));
    EXPECT_EQ(key->hint->x, 80 + (40 - key->hint->width) / 2);
    EXPECT_EQ(key->hint->y, 60 - key->hint->height);
    EXPECT_EQ(key->saved_focus, field);
    focus_object = nullptr;
    h.mouse_up(1);
    h.frame();
    h.frame();
    EXPECT_FALSE(open(key));
    EXPECT_EQ(focus_object, field);
}

TEST_F(ButtonHint, AFocusObjectDestroyedWhileTheHintShowedIsNotRestored) {
    WM_HARNESS h(200, 120, 1, 0);
    WM_BUTTON* key = make(h, 80, 60, "K");
    key->hint_while_down = 1;
    TEST_BOX* field = new TEST_BOX(0, 0, 10, 10, GREEN);
    field->focusable = 1;
    add(h, field);
    TEST_BOX* other = new TEST_BOX(20, 0, 10, 10, BLUE);
    other->focusable = 1;
    add(h, other);
    field->take_focus();
    h.mouse_move(90, 70);
    h.mouse_down(1);
    h.frame();
    h.frame();
    ASSERT_TRUE(open(key));
    h.wm().screens[0]->remove_child(field, true, false);
    h.mouse_up(1);
    h.frame(); // the release; the hint closes at the next pass
    other->take_focus();
    key->process_input();
    EXPECT_FALSE(open(key));
    EXPECT_EQ(focus_object, other) << "never the destroyed object";
    EXPECT_EQ(key->saved_focus, nullptr);
}

// A click quicker than a frame: the press and the release both arrive
// between two frames, with the hint open or not; the button still counts
// one click.
TEST_F(ButtonHint, AClickBetweenTwoFramesCountsWithTheHintOpenOrClosed) {
    for (bool hint_open : {true, false}) {
        SCOPED_TRACE(hint_open ? "hint open" : "no hint");
        WM_HARNESS h(200, 120, 1, 0);
        EVENTS events;
        WM_BUTTON* b = make(h, 20, 60, hint_open ? "Go on" : nullptr);
        b->event_callback = record_event;
        b->user_data = &events;
        b->notify = WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE;
        h.set_time(10000);
        h.mouse_move(30, 70);
        h.frame();
        h.set_time(12000);
        h.frame();
        ASSERT_EQ(open(b), hint_open);
        h.mouse_down(1);
        h.mouse_up(1);
        h.frame();
        EXPECT_EQ(b->down, 1) << "seen held for one frame";
        EXPECT_FALSE(open(b)) << "the press closes the hint";
        h.frame();
        ASSERT_EQ(events.seen.size(), 2u);
        EXPECT_EQ(events.seen[0].releasing, 0);
        EXPECT_EQ(events.seen[1].releasing, 1);
        EXPECT_EQ(b->down, 0);
        // Two such clicks before the next frame are two clicks.
        h.mouse_down(1);
        h.mouse_up(1);
        h.mouse_down(1);
        h.mouse_up(1);
        h.frames(5);
        EXPECT_EQ(events.seen.size(), 6u);
    }
}

int new_hint_on_press(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void*) {
    static_cast<WM_BUTTON*>(object)->set_hint("Pressed");
    return 0;
}

TEST_F(ButtonHint, ACallbackMayReplaceTheHintThatIsPassingItsInput) {
    WM_HARNESS h(200, 120, 1, 0);
    WM_BUTTON* b = make(h, 20, 60, "Before");
    b->event_callback = new_hint_on_press;
    b->notify = WM_BUTTON_NOTIFY_PRESS;
    h.set_time(10000);
    h.mouse_move(30, 70);
    h.frame();
    h.set_time(12000);
    h.frame();
    ASSERT_TRUE(open(b));
    // The press reaches the button through its open hint; the callback
    // deletes that hint while the hint's input call is still running.
    h.mouse_down(1);
    h.frame();
    h.mouse_up(1);
    h.frame();
    ASSERT_NE(b->hint, nullptr);
    EXPECT_STREQ(b->hint->shown_text(), "Pressed");
    EXPECT_EQ(b->hint->hint_child, b);
}

} // namespace
