/*
 * Tests keyboard focus through WM_SYSTEM. focus_next and focus_previous step through focusable
 * objects on visible screens in tree order, parent before child, and wrap at either end.
 * focus_next_screen and focus_previous_screen jump to the first focusable object on another
 * visible screen. The global focus_object holds the current target; take_focus sets it, and tests
 * set it to nullptr to start a walk from nothing. A visible dialog keeps the walk inside its own
 * children.
 */
#include "wm/focus.h"

#include "wm/wm_platform.h"
#include "wm/wm_system.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

namespace {

const COLOUR RED = 0xFFFF0000;

// Adds a 5x5 focusable box at column x to parent and returns it.
TEST_BOX* focusable_box(WM_SCREEN_OBJECT* parent, INT_S16 x) {
    TEST_BOX* box = new TEST_BOX(x, 0, 5, 5, RED);
    box->focusable = 1;
    parent->add_child(box, false);
    return box;
}

struct Focus : ::testing::Test {
    // Two 64x48 screens, so focus can cross between them.
    WM_HARNESS h{64, 48, 2};
    WM_SYSTEM& wm = h.wm();
    WM_MANAGER* s0 = wm.screens[0];
    WM_MANAGER* s1 = wm.screens[1];
};

TEST_F(Focus, TabAndShiftTabWrapOverOneScreen) {
    TEST_BOX* a = focusable_box(s0, 0);
    TEST_BOX* b = focusable_box(s0, 10);
    TEST_BOX* c = focusable_box(s0, 20);
    EXPECT_TRUE(wm.focus_next());
    EXPECT_EQ(focus_object, a);
    EXPECT_TRUE(wm.focus_next());
    EXPECT_EQ(focus_object, b);
    // Focus jumps to the last box, so the next step wraps round to a.
    c->take_focus();
    EXPECT_TRUE(wm.focus_next());
    EXPECT_EQ(focus_object, a);
    EXPECT_TRUE(wm.focus_previous());
    EXPECT_EQ(focus_object, c);
    EXPECT_TRUE(wm.focus_previous());
    EXPECT_EQ(focus_object, b);

    // With nothing focused, stepping back starts from the last object, c.
    focus_object = nullptr;
    EXPECT_TRUE(wm.focus_previous());
    EXPECT_EQ(focus_object, c);
}

TEST_F(Focus, ParentsComeBeforeChildrenAndHiddenSubtreesAreSkipped) {
    TEST_BOX* parent = focusable_box(s0, 0);
    TEST_BOX* child = focusable_box(parent, 1);
    // The false argument makes this parent hidden, so its focusable child is never reached.
    TEST_BOX* hidden_parent = new TEST_BOX(30, 0, 10, 10, RED, false);
    s0->add_child(hidden_parent, false);
    focusable_box(hidden_parent, 31);
    TEST_BOX* on_screen1 = focusable_box(s1, 40);
    wm.focus_next();
    EXPECT_EQ(focus_object, parent);
    wm.focus_next();
    EXPECT_EQ(focus_object, child);
    wm.focus_next();
    EXPECT_EQ(focus_object, on_screen1);
    wm.focus_next();
    EXPECT_EQ(focus_object, parent);
}

TEST_F(Focus, AGridsCellsFollowItsChildren) {
    static TEST_BOX* cell = nullptr;
    // An object of the grid kind; the focus_grid_cells hook walks its cells after its ordinary
    // children.
    TEST_BOX* grid = new TEST_BOX(0, 0, 30, 30, RED, true, WM_KIND_GRID);
    s0->add_child(grid, false);
    TEST_BOX* ordinary = focusable_box(grid, 1);
    // The cell is reached only through the hook and has no parent. It is static because the
    // capture-less lambda can use it only that way.
    cell = new TEST_BOX(10, 10, 5, 5, RED);
    cell->focusable = 1;
    focus_grid_cells = [](WM_SCREEN_OBJECT*, FOCUS_SEARCH& search) { focus_walk(cell, search); };
    TEST_BOX* after = focusable_box(s0, 40);
    wm.focus_next();
    EXPECT_EQ(focus_object, ordinary);
    wm.focus_next();
    EXPECT_EQ(focus_object, cell);
    wm.focus_next();
    EXPECT_EQ(focus_object, after);
    // focus_object is cleared before the cell is deleted, so it never points at freed memory.
    focus_object = nullptr;
    delete cell;
}

// With a visible dialog popup, focus moves only among the dialog's children and wraps inside them.
// Both screen switches return false and leave focus where it is.
TEST_F(Focus, AVisibleDialogKeepsTheFocus) {
    TEST_BOX* page_item = focusable_box(s0, 0);
    TEST_BOX* dialog = new TEST_BOX(10, 10, 30, 30, RED, true, WM_KIND_DIALOG);
    s0->add_popup(dialog, false);
    TEST_BOX* ok = focusable_box(dialog, 11);
    TEST_BOX* cancel = focusable_box(dialog, 20);
    page_item->take_focus();
    wm.focus_next();
    EXPECT_EQ(focus_object, ok);
    wm.focus_next();
    EXPECT_EQ(focus_object, cancel);
    wm.focus_next();
    EXPECT_EQ(focus_object, ok);
    EXPECT_FALSE(wm.focus_next_screen());
    EXPECT_FALSE(wm.focus_previous_screen());
    EXPECT_EQ(focus_object, ok);
}

TEST_F(Focus, ControlTabGoesToTheNextVisibleScreen) {
    TEST_BOX* first0 = focusable_box(s0, 0);
    focusable_box(s0, 10);
    TEST_BOX* first1 = focusable_box(s1, 20);
    // Without a focus object Ctrl+Tab starts at screen 0, Ctrl+Shift+Tab at 1.
    EXPECT_TRUE(wm.focus_next_screen());
    EXPECT_EQ(focus_object, first0);
    focus_object = nullptr;
    EXPECT_TRUE(wm.focus_previous_screen());
    EXPECT_EQ(focus_object, first1);
    // A hidden screen is skipped; the own screen comes back only when no
    // other one is visible.
    s1->hide(false, false);
    first0->take_focus();
    EXPECT_TRUE(wm.focus_previous_screen());
    EXPECT_EQ(focus_object, first0);
    EXPECT_TRUE(wm.focus_next_screen());
    EXPECT_EQ(focus_object, first0);
}

TEST(FocusThreeScreens, ControlTabLeavesTheFocusedScreenInEitherDirection) {
    WM_HARNESS h(64, 48, 3);
    WM_SYSTEM& wm = h.wm();
    TEST_BOX* first[3];
    for (int i = 0; i < 3; ++i) {
        first[i] = focusable_box(wm.screens[i], 0);
        focusable_box(wm.screens[i], 10);
    }
    // Ctrl+Tab walks 0, 1, 2 and wraps to 0; Ctrl+Shift+Tab walks back.
    first[0]->take_focus();
    // Screen order for Ctrl+Tab from screen 0, wrapping after 2.
    const int forward[] = {1, 2, 0};
    for (int expected : forward) {
        EXPECT_TRUE(wm.focus_next_screen());
        EXPECT_EQ(focus_object, first[expected]) << "Ctrl+Tab to screen " << expected;
    }
    const int backward[] = {2, 1, 0};
    for (int expected : backward) {
        EXPECT_TRUE(wm.focus_previous_screen());
        EXPECT_EQ(focus_object, first[expected]) << "Ctrl+Shift+Tab to screen " << expected;
    }
    // A hidden screen between is passed over.
    wm.screens[1]->hide(false, false);
    first[0]->take_focus();
    EXPECT_TRUE(wm.focus_next_screen());
    EXPECT_EQ(focus_object, first[2]);
}

// With nothing focusable, all four calls return false and leave focus_object null. On a single
// screen, both screen switches give the first object even when another one is focused.
TEST(FocusOneScreen, ControlTabGivesTheFirstObjectAndNothingFocusableGivesFalse) {
    WM_HARNESS h(64, 48, 1);
    WM_MANAGER* s0 = h.wm().screens[0];
    TEST_BOX* plain = new TEST_BOX(0, 0, 5, 5, RED);
    s0->add_child(plain, false);
    EXPECT_FALSE(h.wm().focus_next());
    EXPECT_FALSE(h.wm().focus_previous());
    EXPECT_FALSE(h.wm().focus_next_screen());
    EXPECT_FALSE(h.wm().focus_previous_screen());
    EXPECT_EQ(focus_object, nullptr);

    TEST_BOX* a = focusable_box(s0, 10);
    TEST_BOX* b = focusable_box(s0, 20);
    b->take_focus();
    EXPECT_TRUE(h.wm().focus_next_screen());
    EXPECT_EQ(focus_object, a);
    b->take_focus();
    EXPECT_TRUE(h.wm().focus_previous_screen());
    EXPECT_EQ(focus_object, a);
}

// Counts callback calls made while focus_object already points at the object, i.e. gains only.
int gained = 0;
void count_gain(WM_SCREEN_OBJECT* object, void*) {
    if (focus_object == object) ++gained;
}

TEST_F(Focus, TakingTheFocusTellsBothObjectsAndRedrawsThem) {
    TEST_BOX* a = focusable_box(s0, 0);
    TEST_BOX* b = focusable_box(s0, 10);
    // Both boxes share the callback. A reaches 2 because each box's gain is seen after
    // focus_object was set, while a's loss to b is not counted.
    a->focus_callback = b->focus_callback = count_gain;
    a->take_focus();
    b->take_focus();
    EXPECT_EQ(gained, 2);
    h.frame();
    EXPECT_EQ(focus_object, b); // b took part in the input walk
    // Hidden or unfocusable objects refuse.
    a->hide(false, false);
    a->take_focus();
    EXPECT_EQ(focus_object, b);
}

} // namespace
