#include "wm/dirty_rects.h"

#include "wm/wm_system.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

namespace {

// Three colours that differ from one another, so pixel checks can tell background from each box.
const COLOUR GREY = 0xFF404040;
const COLOUR RED = 0xFFFF0000;
const COLOUR BLUE = 0xFF0000FF;

struct DirtyRects : ::testing::Test {
    WM_HARNESS h{64, 48};
    WM_MANAGER* screen0 = h.wm().screens[0];
    DirtyRects() {
        h.set_background(GREY);
        h.frame();
    }
    // Checks all four edges of entry i, naming the index in any failure.
    void expect_entry(INT_S32 i, INT_S16 left, INT_S16 top, INT_S16 right, INT_S16 bottom) {
        EXPECT_EQ(dirty_rects[i].left, left) << i;
        EXPECT_EQ(dirty_rects[i].top, top) << i;
        EXPECT_EQ(dirty_rects[i].right, right) << i;
        EXPECT_EQ(dirty_rects[i].bottom, bottom) << i;
    }
};

TEST_F(DirtyRects, NearbyRectanglesMergeAndFarOnesStayApart) {
    ASSERT_EQ(dirty_count, 0);
    // With a 30-pixel gap, the default mode still merges these into one entry from 0,0 to 50,10.
    add_dirty_rect(nullptr, 0, 0, 10, 10);
    add_dirty_rect(nullptr, 40, 0, 50, 10);
    ASSERT_EQ(dirty_count, 1);
    expect_entry(0, 0, 0, 50, 10);
    // Far from entry 0, so it stays a second entry.
    add_dirty_rect(nullptr, 100, 100, 110, 110);
    EXPECT_EQ(dirty_count, 2);
    // Contained: dropped.
    add_dirty_rect(nullptr, 2, 2, 8, 8);
    EXPECT_EQ(dirty_count, 2);
    // A merge that reaches a third entry merges on.
    add_dirty_rect(nullptr, 30, 30, 90, 90);
    ASSERT_EQ(dirty_count, 1);
    expect_entry(0, 0, 0, 110, 110);
}

TEST_F(DirtyRects, MergeModes) {
    // CONTAIN drops only rectangles wholly inside an entry; the overlapping one at 5..15 stays
    // separate, so there are two entries.
    dirty_merge_mode = DIRTY_MERGE_CONTAIN;
    add_dirty_rect(nullptr, 0, 0, 10, 10);
    add_dirty_rect(nullptr, 5, 0, 15, 10); // overlapping but not contained
    add_dirty_rect(nullptr, 1, 1, 9, 9);
    EXPECT_EQ(dirty_count, 2);

    dirty_count = 0;
    // ANY_EDGE merges even rectangles 500 pixels apart.
    dirty_merge_mode = DIRTY_MERGE_ANY_EDGE;
    add_dirty_rect(nullptr, 0, 0, 1, 1);
    add_dirty_rect(nullptr, 500, 500, 501, 501);
    ASSERT_EQ(dirty_count, 1);
    expect_entry(0, 0, 0, 501, 501);

    dirty_count = 0;
    // BOUNDING_BOX keeps one entry covering everything added: x 1..7, y 6..30.
    dirty_merge_mode = DIRTY_MERGE_BOUNDING_BOX;
    add_dirty_rect(nullptr, 5, 6, 7, 8);
    add_dirty_rect(nullptr, 1, 20, 2, 30);
    ASSERT_EQ(dirty_count, 1);
    expect_entry(0, 1, 6, 7, 30);

    dirty_count = 0;
    // WHOLE_SCREEN turns any addition into the full-screen entry.
    dirty_merge_mode = DIRTY_MERGE_WHOLE_SCREEN;
    add_dirty_rect(nullptr, 5, 6, 7, 8);
    ASSERT_EQ(dirty_count, 1);
    expect_entry(0, 0, 0, 63, 47);

    dirty_count = 0;
    // A mode value the code does not know adds nothing.
    dirty_merge_mode = 9;
    add_dirty_rect(nullptr, 5, 6, 7, 8);
    EXPECT_EQ(dirty_count, 0);
}

TEST_F(DirtyRects, AFullTableGrowsItsFirstEntry) {
    // Zero-size rectangles 100 pixels apart, so no two merge and the table fills.
    for (INT_S16 i = 0; i < DIRTY_RECT_COUNT; ++i) add_dirty_rect(nullptr, static_cast<INT_S16>(i * 100), 0,
                                                                  static_cast<INT_S16>(i * 100), 0);
    ASSERT_EQ(dirty_count, DIRTY_RECT_COUNT);
    // With the table full, the new rectangle is folded into entry 0, which grows from 0,0,0,0 to
    // 0,0,0,1000.
    add_dirty_rect(nullptr, 0, 1000, 0, 1000);
    EXPECT_EQ(dirty_count, DIRTY_RECT_COUNT);
    expect_entry(0, 0, 0, 0, 1000);
}

TEST_F(DirtyRects, InvalidationIsClippedToTheScreen) {
    const struct {
        INT_S16 x, y, w, h;
        INT_S16 count;
        INT_S16 left, top, right, bottom;
    } cases[] = {
        {-20, 5, 50, 10, 1, 0, 5, 29, 14},   // partly left of the screen
        {60, 40, 20, 20, 1, 60, 40, 63, 47}, // partly past the corner
        {64, 0, 10, 10, 0, 0, 0, 0, 0},      // wholly right of the screen
        {0, -30, 10, 10, 0, 0, 0, 0, 0},     // wholly above
    };
    for (const auto& c : cases) {
        dirty_count = 0;
        TEST_BOX box(c.x, c.y, c.w, c.h, RED);
        // Cleared after the box is built, so only the invalidate calls are counted.
        dirty_count = 0;
        box.invalidate();
        box.invalidate(); // twice leaves one entry
        ASSERT_EQ(dirty_count, c.count) << c.x;
        if (c.count) expect_entry(0, c.left, c.top, c.right, c.bottom);
        box.visible = 0; // its destructor adds nothing
    }
}

TEST_F(DirtyRects, InvalidateRectRefusesInvertedAndOffScreenRectangles) {
    TEST_BOX box(0, 0, 10, 10, RED, false);
    // Left 10 is past right 5, so the rectangle is inverted and refused.
    box.invalidate_rect(10, 0, 5, 5);
    EXPECT_EQ(dirty_count, 0);
    // Wholly past the right edge: clamped to nothing, not to an inverted entry.
    box.invalidate_rect(100, 0, 120, 5);
    EXPECT_EQ(dirty_count, 0);
    // Clipped to the full screen.
    box.invalidate_rect(-5, -5, 100, 100);
    ASSERT_EQ(dirty_count, 1);
    expect_entry(0, 0, 0, 63, 47);
    dirty_count = 0;
    box.invalidate_if_idle(-5, -5, 100, 100); // unchanged and unclipped
    expect_entry(0, -5, -5, 100, 100);
    dirty_count = 0;
}

TEST_F(DirtyRects, AFrameRedrawsOnlyTheDirtyAreaAndEmptiesTheList) {
    TEST_BOX* left = new TEST_BOX(2, 2, 10, 10, RED);
    TEST_BOX* right = new TEST_BOX(50, 30, 10, 10, BLUE);
    screen0->add_child(left, false);
    screen0->add_child(right, false);
    h.frame();
    EXPECT_EQ(h.pixel(2, 2), RED);
    EXPECT_EQ(h.pixel(59, 39), BLUE);
    // Counters are zeroed after the first full frame, so only the move's redraw is counted.
    left->draws = right->draws = 0;

    // The move dirties the old and new areas. Only the left box redraws, its old top-left pixel
    // returns to grey, and its 100 pixels (10x10) are red at the new place.
    left->move_to(4, 2);
    h.frame();
    EXPECT_EQ(dirty_count, 0);
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(right->draws, 0);
    EXPECT_EQ(h.pixel(2, 2), GREY);
    EXPECT_EQ(h.count(4, 2, 13, 11, RED), 100);

    // Nothing dirty: nothing drawn, nothing presented.
    INT_S32 presents = h.present_count();
    h.frame();
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(h.present_count(), presents);
}

// NOISY invalidates itself, invalidates the screen and adds a popup while it is being drawn. After
// one redraw it was drawn once, the list is empty and clip_index is back at -1.
TEST_F(DirtyRects, InvalidationsDuringARedrawAreIgnored) {
    struct NOISY : TEST_BOX {
        NOISY() : TEST_BOX(0, 0, 10, 10, RED) {}
        void draw_content() override {
            TEST_BOX::draw_content();
            invalidate();
            invalidate_screen();
            add_popup(nullptr, false);
        }
    };
    NOISY* noisy = new NOISY;
    screen0->add_child(noisy, false);
    h.wm().redraw_screens();
    EXPECT_EQ(noisy->draws, 1);
    EXPECT_EQ(dirty_count, 0);
    EXPECT_EQ(clip_index, -1);
}

// A zero-size holder is not drawn itself but is marked drawn, and its child still draws.
TEST_F(DirtyRects, ZeroWidthParentsStillDrawTheirChildren) {
    TEST_BOX* holder = new TEST_BOX(0, 0, 0, 0, RED);
    TEST_BOX* inside = new TEST_BOX(5, 5, 4, 4, BLUE);
    holder->add_child(inside, false);
    screen0->add_child(holder, false);
    inside->invalidate();
    h.frame();
    EXPECT_EQ(holder->draws, 0);
    EXPECT_TRUE(holder->drawn);
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(h.pixel(5, 5), BLUE);
}

// The menu is both a child of the owner and a popup. It is drawn once, and its blue shows over the
// later red sibling at 15,15.
TEST_F(DirtyRects, APopupThatIsAlsoAChildIsDrawnOnceAboveEverything) {
    TEST_BOX* owner = new TEST_BOX(0, 0, 30, 30, RED);
    TEST_BOX* menu = new TEST_BOX(10, 10, 10, 10, BLUE);
    owner->add_child(menu, false);
    screen0->add_child(owner, false);
    screen0->add_popup(menu, false);
    TEST_BOX* later = new TEST_BOX(0, 0, 30, 30, RED); // a sibling over the owner
    screen0->add_child(later, false);
    h.frame();
    EXPECT_EQ(menu->draws, 1);
    EXPECT_EQ(h.pixel(15, 15), BLUE);
}

TEST_F(DirtyRects, ImmediateRedrawOfAWholeWindow) {
    TEST_BOX* box = new TEST_BOX(40, 30, 5, 5, RED);
    screen0->add_child(box, false);
    add_dirty_rect(nullptr, 1, 1, 2, 2);
    // Draws all of screen 0 at once but leaves the dirty list as it was.
    redraw_screen(0);
    EXPECT_EQ(box->draws, 1);
    EXPECT_EQ(*h.screen().pixel_at(40, 30), RED);
    EXPECT_EQ(*h.screen().pixel_at(0, 0), GREY);
    EXPECT_EQ(dirty_count, 2); // the box's own entry and the one above
}

// A box on no screen redraws the page under it and itself into the screen image. The dirty list
// and clip_index are left untouched, and nothing is presented.
TEST_F(DirtyRects, ImmediateRedrawOfAnObjectOnNoScreen) {
    TEST_BOX* page = new TEST_BOX(0, 0, 64, 48, RED);
    screen0->add_child(page, false);
    h.frame();
    page->draws = 0;
    TEST_BOX loose(10, 10, 5, 5, BLUE);
    add_dirty_rect(nullptr, 40, 40, 41, 41);
    DIRTY_RECT entry0 = dirty_rects[0];
    loose.redraw();
    EXPECT_EQ(page->draws, 1);
    EXPECT_EQ(loose.draws, 1);
    EXPECT_EQ(dirty_count, 1);
    EXPECT_EQ(dirty_rects[0].left, entry0.left);
    EXPECT_EQ(dirty_rects[0].bottom, entry0.bottom);
    EXPECT_EQ(clip_index, -1);
    // Drawn into the screen image, not presented: the caller presents.
    EXPECT_EQ(*h.screen().pixel_at(10, 10), BLUE);
    EXPECT_EQ(h.pixel(10, 10), RED);
    // Hidden so its destructor adds no entry, and the list is cleared for what follows.
    loose.visible = 0;
    dirty_count = 0;
}

} // namespace
