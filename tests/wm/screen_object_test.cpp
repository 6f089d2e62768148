#include "wm/screen_object.h"

#include "wm/dirty_rects.h"
#include "wm/wm_platform.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const COLOUR RED = 0xFFFF0000;
const COLOUR BLUE = 0xFF0000FF;

// Counts deletions of the objects it is given to watch.
std::vector<WM_SCREEN_OBJECT*> destroyed;
void note_destroyed(WM_SCREEN_OBJECT* object, void*) { destroyed.push_back(object); }
bool was_destroyed(WM_SCREEN_OBJECT* object) {
    for (WM_SCREEN_OBJECT* o : destroyed) {
        if (o == object) return true;
    }
    return false;
}

struct ScreenObjects : ::testing::Test {
    WM_HARNESS h{64, 48, 2};
    WM_MANAGER* screen0 = h.wm().screens[0];
    ScreenObjects() {
        h.frame(); // screens take the screen's size when first drawn
        destroyed.clear();
        destroy_hook = note_destroyed;
    }
};

TEST_F(ScreenObjects, ChildrenTakeLayersPositionsAndOwnership) {
    TEST_BOX* parent = new TEST_BOX(10, 10, 20, 20, RED);
    TEST_BOX* child = new TEST_BOX(2, 3, 4, 4, BLUE);
    TEST_BOX* grandchild = new TEST_BOX(1, 1, 1, 1, BLUE);
    child->add_child(grandchild, true); // (3, 4)
    parent->add_child(child, true);     // moved by the parent: (12, 13), grandchild (13, 14)
    h.wm().screens[1]->add_child(parent, false);
    EXPECT_EQ(child->x, 12);
    EXPECT_EQ(child->y, 13);
    EXPECT_EQ(grandchild->x, 13);
    EXPECT_EQ(grandchild->y, 14);
    EXPECT_EQ(grandchild->layer, 1);
    EXPECT_EQ(parent->nth_child(0), child);
    EXPECT_EQ(parent->nth_child(1), nullptr);
    EXPECT_EQ(parent->nth_child(-1), nullptr);

    // Moving the parent moves the subtree.
    parent->move_to(0, 0);
    EXPECT_EQ(grandchild->x, 3);
    EXPECT_EQ(grandchild->y, 4);

    // Removing something that is not a child changes nothing.
    TEST_BOX stranger(0, 0, 5, 5, RED);
    parent->remove_child(&stranger, true, false);
    EXPECT_TRUE(stranger.visible);
    EXPECT_FALSE(was_destroyed(&stranger));

    // A persistent child removed with destroy is hidden, relayered, kept.
    child->persistent = 1;
    parent->remove_child(child, true, true);
    EXPECT_FALSE(child->visible);
    EXPECT_EQ(child->layer, 0);
    EXPECT_EQ(child->x, 2); // relative to the parent, which stands at (0, 0)
    EXPECT_FALSE(was_destroyed(child));
    EXPECT_EQ(parent->children.count, 0);
    delete child;
    EXPECT_TRUE(was_destroyed(grandchild));

    // Deleting the screen's child through remove_child frees it.
    h.wm().screens[1]->remove_child(parent, true, false);
    EXPECT_TRUE(was_destroyed(parent));
}

TEST_F(ScreenObjects, HitTestingFindsTheTopmostVisibleChild) {
    TEST_BOX* below = new TEST_BOX(0, 0, 20, 20, RED);
    TEST_BOX* above = new TEST_BOX(10, 10, 20, 20, BLUE);
    TEST_BOX* hidden = new TEST_BOX(12, 12, 4, 4, BLUE, false);
    screen0->add_child(below, false);
    screen0->add_child(above, false);
    screen0->add_child(hidden, false);
    EXPECT_EQ(screen0->object_at(15, 15), above);
    EXPECT_EQ(screen0->object_at(5, 5), below);
    EXPECT_EQ(screen0->object_at(60, 40), screen0);
    // A parent reaches a point through a child outside its own rectangle.
    TEST_BOX* outside = new TEST_BOX(40, 40, 5, 5, RED);
    below->add_child(outside, false);
    EXPECT_TRUE(below->contains_point(41, 41));
    EXPECT_EQ(screen0->object_at(41, 41), outside);
    below->hide(false, false);
    EXPECT_FALSE(below->contains_point(5, 5));
}

TEST_F(ScreenObjects, PopupsTakeInputNewestVisibleFirstAndLeaveOnClose) {
    TEST_BOX* base_child = new TEST_BOX(0, 0, 10, 10, RED);
    screen0->add_child(base_child, false);
    TEST_BOX* older = new TEST_BOX(0, 0, 10, 10, RED, true, WM_KIND_DIALOG);
    TEST_BOX* newer = new TEST_BOX(0, 0, 10, 10, RED, true, WM_KIND_DIALOG);
    screen0->add_popup(older, false);
    screen0->add_popup(newer, false);
    EXPECT_EQ(older->layer, -2);
    newer->input_answer = WM_RESULT_CLOSE;

    EXPECT_EQ(screen0->process_input(), WM_RESULT_NONE);
    EXPECT_EQ(older->inputs, 0);
    EXPECT_TRUE(was_destroyed(newer));
    EXPECT_FALSE(is_open_popup(newer));
    EXPECT_EQ(base_child->inputs, 0);

    screen0->process_input();
    EXPECT_EQ(older->inputs, 1);
    EXPECT_EQ(base_child->inputs, 0);

    // A hidden popup blocks nothing: without a visible one the screen's
    // children get the input.
    older->hide(false, false);
    screen0->process_input();
    EXPECT_EQ(older->inputs, 1);
    EXPECT_EQ(base_child->inputs, 1);

    // A persistent popup that closes is unlinked and kept.
    TEST_BOX hint(0, 0, 4, 4, RED);
    hint.persistent = 1;
    hint.input_answer = WM_RESULT_CLOSE;
    screen0->add_popup(&hint, false);
    EXPECT_EQ(screen0->process_input(), WM_RESULT_NONE);
    EXPECT_FALSE(is_open_popup(&hint));
    EXPECT_EQ(hint.layer, 0);
}

TEST_F(ScreenObjects, ThePopupUpdateWalkClosesMembersAndGoesOn) {
    TEST_BOX* closing = new TEST_BOX(0, 0, 4, 4, RED);
    TEST_BOX* next = new TEST_BOX(0, 0, 4, 4, RED);
    TEST_BOX* stopping = new TEST_BOX(0, 0, 4, 4, RED);
    TEST_BOX* never = new TEST_BOX(0, 0, 4, 4, RED);
    TEST_BOX* child = new TEST_BOX(0, 0, 4, 4, RED);
    screen0->add_child(child, false);
    for (TEST_BOX* p : {closing, next, stopping, never}) screen0->add_popup(p, false);
    closing->update_answer = WM_RESULT_CLOSE;
    stopping->update_answer = WM_RESULT_REBUILD;
    EXPECT_EQ(screen0->update(true), WM_RESULT_REBUILD);
    EXPECT_TRUE(was_destroyed(closing));
    EXPECT_EQ(next->updates, 1);
    EXPECT_EQ(never->updates, 0);
    EXPECT_EQ(child->updates, 0); // the screen's own children are not walked
    EXPECT_EQ(popup_list.count, 3);
}

TEST_F(ScreenObjects, PopupLayersFollowTheOwner) {
    TEST_BOX owner_nowhere(0, 0, 4, 4, RED);
    TEST_BOX* a = new TEST_BOX(0, 0, 4, 4, RED);
    TEST_BOX* b = new TEST_BOX(0, 0, 4, 4, RED);
    owner_nowhere.add_popup(a, false);
    h.wm().screens[1]->add_popup(b, false);
    EXPECT_EQ(a->layer, -1);
    EXPECT_EQ(b->layer, -3);
    EXPECT_EQ(first_popup_layer(), -3);
    EXPECT_EQ(count_visible_popups(), 2);
    // Removed from an owner that is no popup itself, a kept popup goes to
    // layer 0; from a popup owner of screen 1 it goes to 1.
    h.wm().screens[1]->remove_popup(b, false, false);
    EXPECT_EQ(b->layer, 0);
    b->add_popup(a, false);
    b->set_layer(-3);
    b->remove_popup(a, false, false);
    EXPECT_EQ(a->layer, 1);
    delete a;
    delete b;
}

TEST_F(ScreenObjects, FindPopupMatchesAllKindBits) {
    TEST_BOX* dialog = new TEST_BOX(0, 0, 4, 4, RED, true, WM_KIND_DIALOG);
    TEST_BOX* menu = new TEST_BOX(0, 0, 4, 4, RED, true, WM_KIND_DIALOG | WM_KIND_FLOATING_MENU);
    TEST_BOX* hint = new TEST_BOX(0, 0, 4, 4, RED, true, WM_KIND_SCRIPT);
    screen0->add_popup(menu, false);
    screen0->add_popup(dialog, false);
    screen0->add_popup(hint, false);
    EXPECT_EQ(find_popup(0), hint);
    EXPECT_EQ(find_popup(WM_KIND_DIALOG), dialog);
    EXPECT_EQ(find_popup(WM_KIND_DIALOG | WM_KIND_FLOATING_MENU), menu);
    EXPECT_EQ(find_popup(WM_KIND_GRID), nullptr);
}

TEST(FlashPhase, BitsFollowTheTick) {
    const struct {
        INT_U32 tick;
        INT_U8 phase;
    } cases[] = {{0, 0}, {50, 1}, {125, 2}, {150, 3}, {250, 5}, {500, 8}, {8000, 0x80}};
    for (const auto& c : cases) EXPECT_EQ(flash_phase_of(c.tick), c.phase) << c.tick;
}

TEST(FrameStyleWidth, StylesAndTheDefault) {
    default_frame_style = 6;
    const INT_S16 widths[] = {0, 2, 3, 1, 1, 2, 2, 3, 3, 4, 0};
    for (INT_S32 style = 0; style <= 10; ++style) EXPECT_EQ(frame_style_width(style), widths[style]) << style;
    default_frame_style = 1;
    EXPECT_EQ(frame_style_width(1), 0);
    TEST_BOX box(0, 0, 1, 1, RED);
    box.frame_style = 9;
    EXPECT_EQ(box.frame_width(1), 4);
    default_frame_style = 6;
}

int clicks = 0;
int count_click(WM_SCREEN_OBJECT*, void*, void*) {
    ++clicks;
    return WM_RESULT_NONE;
}

TEST_F(ScreenObjects, ClickCallbackOnTheRightButtonByMode) {
    TEST_BOX* box = new TEST_BOX(10, 10, 10, 10, RED);
    box->click_callback = count_click;
    box->click_mode = 1;
    screen0->add_child(box, false);
    clicks = 0;

    // Press inside, release outside: nothing, and the capture ends.
    h.mouse_move(15, 15);
    h.mouse_down(2);
    h.frame();
    EXPECT_EQ(captured_object, box);
    h.mouse_move(40, 40);
    h.mouse_up(2);
    h.frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(captured_object, nullptr);

    EXPECT_EQ(h.click(15, 15, 2), WM_RESULT_NONE);
    EXPECT_EQ(clicks, 1);
    // The left button is not the base class's.
    h.click(15, 15, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScreenObjects, ControlAndConfirmKeyClickTheFocusedObject) {
    TEST_BOX* box = new TEST_BOX(10, 10, 10, 10, RED);
    box->click_callback = count_click;
    box->focusable = 1;
    screen0->add_child(box, false);
    h.frame(); // the focus goes to the only focusable object
    ASSERT_EQ(focus_object, box);
    clicks = 0;
    h.mouse_move(50, 40); // the pointer is elsewhere
    h.key_down(VK_LCONTROL);
    h.key_down(VK_RETURN);
    h.frame();
    EXPECT_EQ(clicks, 1);
    h.frame();
    EXPECT_EQ(clicks, 1);
    h.key_up(VK_RETURN);
    h.frame();
    EXPECT_EQ(clicks, 2);
    h.key_up(VK_LCONTROL);
}

int focus_calls = 0;
void count_focus(WM_SCREEN_OBJECT*, void*) { ++focus_calls; }

TEST_F(ScreenObjects, DestroyedObjectsLeaveEveryGlobalThatPointsAtThem) {
    TEST_BOX* box = new TEST_BOX(0, 0, 10, 10, RED);
    box->focusable = 1;
    box->focus_callback = count_focus;
    screen0->add_child(box, false);
    focus_calls = 0;
    box->take_focus();
    EXPECT_EQ(focus_calls, 1);
    captured_object = box;
    scroll_target = box;
    // Also a popup of its own screen, as a menu that is both.
    screen0->add_popup(box, false);
    delete box; // without unlinking first
    EXPECT_EQ(focus_calls, 2);
    EXPECT_EQ(focus_object, nullptr);
    EXPECT_EQ(captured_object, nullptr);
    EXPECT_EQ(scroll_target, nullptr);
    EXPECT_EQ(popup_list.count, 0);
    EXPECT_EQ(screen0->children.count, 0);
    h.frame(); // no walk reaches freed memory
}

TEST_F(ScreenObjects, ObjectsDeletedDuringAWalkAreSkippedSafely) {
    // A child whose update deletes its next sibling: the walk goes on past
    // the gap.
    struct KILLER : TEST_BOX {
        WM_SCREEN_OBJECT* victim = nullptr;
        KILLER() : TEST_BOX(0, 0, 4, 4, RED) {}
        int update(bool popups) override {
            delete victim;
            victim = nullptr;
            return TEST_BOX::update(popups);
        }
    };
    KILLER* killer = new KILLER;
    TEST_BOX* victim = new TEST_BOX(5, 5, 4, 4, RED);
    TEST_BOX* last = new TEST_BOX(10, 10, 4, 4, RED);
    killer->victim = victim;
    screen0->add_child(killer, false);
    screen0->add_child(victim, false);
    screen0->add_child(last, false);
    screen0->update(false);
    EXPECT_EQ(screen0->children.count, 2);
    EXPECT_EQ(last->updates, 1);
}

TEST_F(ScreenObjects, ResizeAndMoveInvalidateOnlyWhatChanged) {
    TEST_BOX* box = new TEST_BOX(10, 10, 10, 10, RED);
    screen0->add_child(box, false);
    h.frame();
    box->fixed_size = 1;
    box->resize(20, 20, false);
    EXPECT_EQ(dirty_count, 0);
    box->fixed_size = 0;
    box->resize(10, 10, false);
    EXPECT_EQ(dirty_count, 0);
    box->move_to(10, 10);
    EXPECT_EQ(dirty_count, 0);
    // The old and the new rectangle (merged: they lie close together).
    box->move_to(50, 30);
    ASSERT_EQ(dirty_count, 1);
    EXPECT_EQ(dirty_rects[0].left, 10);
    EXPECT_EQ(dirty_rects[0].top, 10);
    EXPECT_EQ(dirty_rects[0].right, 59);
    EXPECT_EQ(dirty_rects[0].bottom, 39);
    // With children, they grow by the same amount and keep their places.
    TEST_BOX* inner = new TEST_BOX(52, 32, 2, 2, BLUE);
    box->add_child(inner, false);
    box->resize(12, 14, true);
    EXPECT_EQ(inner->width, 4);
    EXPECT_EQ(inner->height, 6);
    EXPECT_EQ(inner->x, 52);
}

} // namespace
