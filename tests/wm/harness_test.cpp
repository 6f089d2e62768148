// The window-manager harness itself: input reaches the shared state through
// the window procedure, the clock is driven, and nothing one harness leaves
// behind reaches the next.
#include "wm_harness.h"

#include "platform/input.h"
#include "wm/dirty_rects.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

namespace {

const COLOUR RED = 0xFFFF0000;

// Each injected message goes through the window procedure, and the shared input state is read back
// directly.
TEST(WmHarness, InputArrivesAsTheWindowProcedureRecordsIt) {
    WM_HARNESS h;
    KEYBOARD keyboard;
    h.type("ab\r");
    EXPECT_EQ(keyboard.get_char(), 'a');
    EXPECT_EQ(keyboard.get_char(), 'b');
    // A typed carriage return is read as 10.
    EXPECT_EQ(keyboard.get_char(), 10);
    h.key_down(VK_LCONTROL);
    h.type("\x03"); // Control+C arrives as "c"
    EXPECT_EQ(keyboard.get_char(), 'c');
    h.key_up(VK_LCONTROL);
    h.key(VK_TAB);
    EXPECT_EQ(last_key, VK_TAB);
    for (int i = 0; i < 3; ++i) h.wheel(40);
    // Three wheel steps of 40 together count as one wheel step.
    EXPECT_EQ(mouse_wheel_count, 1);
    h.mouse_move(7, 9);
    h.mouse_down(2);
    EXPECT_EQ(mouse_x, 7);
    EXPECT_EQ(mouse_buttons_down, 2u);
    h.mouse_leave();
    // Leaving the window sets the pointer to -1 and releases every button.
    EXPECT_EQ(mouse_x, -1);
    EXPECT_EQ(mouse_buttons_down, 0u);
}

TEST(WmHarness, TheScreenHasTheAskedSizeEvenBeyondTheWorkArea) {
    WM_HARNESS h(1024, 768);
    EXPECT_EQ(h.screen().width, 1024);
    EXPECT_EQ(h.screen().height, 768);
    EXPECT_EQ(h.wm().screens[0]->get_height(), 768);
}

// The fourth argument sets the clock's step; set_time fixes the start at 2000.
TEST(WmHarness, TheClockMovesOnEveryReadAndPresent) {
    WM_HARNESS h(16, 16, 1, 5);
    h.set_time(2000);
    EXPECT_EQ(h.now(), 2000u);
    EXPECT_EQ(h.now(), 2000u); // the harness's own look does not move it
    h.wm().screens[0]->add_child(new TEST_BOX(0, 0, 4, 4, RED), false);
    h.wm().screens[0]->invalidate(); // it was added to a screen never drawn
    h.frame();
    EXPECT_GT(h.now(), 2000u);
    // One frame presents exactly once, and presenting moved the clock past 2000.
    EXPECT_EQ(h.present_count(), 1);
    EXPECT_EQ(h.pixel(0, 0), RED);
}

TEST(WmHarness, OneTestsLeftoversNeverReachTheNext) {
    {
        WM_HARNESS h;
        TEST_BOX* box = new TEST_BOX(0, 0, 4, 4, RED);
        box->focusable = 1;
        h.wm().screens[0]->add_child(box, false);
        box->take_focus();
        scroll_target = box;
        h.wm().screens[0]->add_popup(new TEST_BOX(0, 0, 4, 4, RED), false);
        add_dirty_rect(nullptr, 1, 1, 2, 2);
        dirty_merge_mode = 0;
        h.key_down(VK_LSHIFT);
        h.mouse_down(1);
        h.frame();
    }
    WM_HARNESS h;
    EXPECT_EQ(focus_object, nullptr);
    EXPECT_EQ(scroll_target, nullptr);
    EXPECT_EQ(popup_list.count, 0);
    EXPECT_EQ(dirty_count, 0);
    EXPECT_EQ(dirty_merge_mode, DIRTY_MERGE_NEARBY);
    EXPECT_EQ(mouse_buttons_down, 0u);
    KEYBOARD keyboard;
    EXPECT_FALSE(keyboard.is_key_down(VK_LSHIFT));
    EXPECT_EQ(h.wm().screens[0]->children.count, 0);
    // The new screen starts opaque black, with none of the old red box.
    EXPECT_EQ(h.pixel(0, 0), 0xFF000000u);
}

} // namespace
