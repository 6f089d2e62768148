// Grids: column and row layout, cell placement, odd space, row deletion,
// column-width texts, scrolling by wheel, keys and scroll bar, focus moves,
// and what drawing places and paints.
#include "wm_harness.h"
#include "wm_test_objects.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/image_widget.h"
#include "controls/list_box.h"
#include "controls/script.h"
#include "platform/input.h"
#include "wm/focus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Four distinct colours, so a sampled pixel shows which layer painted it: the grid's background,
// the test boxes, the mouse-over row or the highlight.
const COLOUR BG = 0xFF102030;
const COLOUR CELL = 0xFF30C060;
const COLOUR OVER = 0xFFE04040;
const COLOUR HIGH = 0xFF4040E0;

// A style with no borders, gaps or spacing unless asked.
void zero_gaps(WM_STYLE_SET& s, INT_S16 y_spacing = 0) {
    // With the flags, every border and cell gap and the x spacing at zero, cell positions depend
    // only on column widths, row height and y_spacing, so the expected coordinates below are plain
    // sums.
    s.drawing_flags = 0;
    s.border_left_gap = s.border_right_gap = s.border_top_gap = s.border_bottom_gap = 0;
    s.cell_left_gap = s.cell_right_gap = s.cell_top_gap = s.cell_bottom_gap = 0;
    s.x_spacing = 0;
    s.y_spacing = y_spacing;
}

// Counts its deletions.
struct COUNTED_BOX : TEST_BOX {
    // Counter owned by the caller; the destructor increments it, so a test can count how many cell
    // objects the grid has destroyed.
    int* deleted;
    // Each box starts at 4 x 4 and takes its cell's size once placed; the focus argument decides
    // whether focus moves and Tab may land on it.
    COUNTED_BOX(int* counter, bool focus = false) : TEST_BOX(0, 0, 4, 4, CELL), deleted(counter) {
        focusable = focus ? 1 : 0;
    }
    ~COUNTED_BOX() override { ++*deleted; }
};

// Holds the harness, the two style sets passed to setup by address and the deletion counter, all
// living as long as the fixture, so those addresses stay valid for the whole test.
struct GRID_FIXTURE {
    WM_HARNESS h;
    WM_STYLE_SET style;
    WM_STYLE_SET bar_style;
    WM_GRID* grid = nullptr;
    int deleted = 0;

    // A grid at (x, y) of the size on a screen of 200 x 150.
    GRID_FIXTURE(INT_S16 w, INT_S16 ht, INT_S16 columns, const INT_S16* widths, INT_S16 row_height,
                 INT_S16 y_spacing = 0, INT_U32 extended = 0, INT_S16 x0 = 0, INT_S16 y0 = 0)
        : h(200, 150, 1, 1) {
        zero_gaps(style, y_spacing);
        style.extended_flags = extended;
        style.bg_colour = BG;
        grid = new WM_GRID(true);
        // Corners are inclusive, so the far corner is origin plus size minus one: a width of 100
        // at x0 0 ends at 99.
        grid->setup(x0, y0, static_cast<INT_S16>(x0 + w - 1), static_cast<INT_S16>(y0 + ht - 1), columns, widths,
                    &style, &bar_style);
        // Set after setup; the row pitch the tests expect is this height plus y_spacing.
        grid->row_height = row_height;
        h.wm().screens[0]->add_child(grid, false);
        // Invalidating the screen makes the next frame lay out and draw the new grid.
        h.wm().screens[0]->invalidate();
    }
    TEST_BOX* box(INT_S16 column, INT_S16 row, bool focus = false) {
        // set_cell returns the object it placed, or nullptr when it refuses; the cast holds
        // because COUNTED_BOX derives from TEST_BOX.
        return static_cast<TEST_BOX*>(grid->set_cell(column, row, new COUNTED_BOX(&deleted, focus)));
    }
    void fill(INT_S16 count, INT_S16 columns = 1) {
        // Cells already filled are replaced, so refilling adds one deletion per old object.
        for (INT_S16 r = 0; r < count; ++r)
            for (INT_S16 c = 0; c < columns; ++c) box(c, r);
    }
};

TEST(Grid, SetupAndColumnLayout) {
    {
        GRID_FIXTURE f(1, 40, 1, nullptr, 10);
        // A one-pixel width yields a 6 x 6 grid here, and kind_mask carries the grid bit, so a
        // grid can be told apart by a mask test.
        EXPECT_EQ(f.grid->width, 6);
        EXPECT_EQ(f.grid->height, 6);
        EXPECT_EQ(f.grid->kind_mask & WM_KIND_GRID, WM_KIND_GRID);
    }
    // Relative shares 2 and 1 around a fixed column of 40 pixels.
    const INT_S16 widths[] = {2, -40, 1};
    // A -40 width is a fixed column; the 160 pixels left are shared 2:1, 160 * 2 / 3 truncating to
    // 106, and the last relative column takes the remaining 54.
    GRID_FIXTURE f(200, 100, 3, widths, 20);
    for (INT_S16 c = 0; c < 3; ++c) f.box(c, 0);
    const INT_S16 expect[] = {106, 40, 54};
    // Each column must start one past the previous right edge, so the columns tile the row with no
    // gap.
    INT_S16 left = 0;
    for (INT_S16 c = 0; c < 3; ++c) {
        INT_S16 x1, y1, x2, y2;
        f.grid->cell_rect(c, 0, &x1, &y1, &x2, &y2);
        EXPECT_EQ(x1, left) << c;
        EXPECT_EQ(x2 - x1 + 1, expect[c]) << c;
        // The placed object is resized to its column's width.
        EXPECT_EQ(f.grid->get_cell(c, 0)->width, expect[c]) << c;
        left = static_cast<INT_S16>(x2 + 1);
    }
}

TEST(Grid, CellsAndRows) {
    GRID_FIXTURE f(200, 100, 2, nullptr, 20);
    // Placing a cell in row 5 creates rows 0 to 5, each with one empty slot per column.
    TEST_BOX* first = f.box(0, 5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f.grid->row_count, 6);
    for (INT_S16 r = 0; r < 5; ++r) {
        EXPECT_EQ(f.grid->rows[static_cast<size_t>(r)]->cell_count, 2);
        EXPECT_EQ(f.grid->get_cell(0, r), nullptr);
        EXPECT_EQ(f.grid->get_cell(1, r), nullptr);
    }
    // An occupied cell gives its old object up.
    f.box(0, 5);
    EXPECT_EQ(f.deleted, 1);
    // Limits: rows from 1024 on, negative rows, columns outside the row.
    int spare = 0;
    COUNTED_BOX* outside = new COUNTED_BOX(&spare);
    // A refused set_cell returns nullptr and does not take the object, so the test deletes it
    // itself.
    EXPECT_EQ(f.grid->set_cell(0, 1024, outside), nullptr);
    EXPECT_EQ(f.grid->set_cell(0, -1, outside), nullptr);
    EXPECT_EQ(f.grid->set_cell(2, 0, outside), nullptr) << "placed, but the caller keeps it";
    delete outside;
    // Reads outside the columns or rows return nullptr rather than failing.
    EXPECT_EQ(f.grid->get_cell(5, 0), nullptr);
    EXPECT_EQ(f.grid->get_cell(0, 6), nullptr);
    // remove_child empties a cell; other objects go to the base.
    TEST_BOX* in_cell = static_cast<TEST_BOX*>(f.grid->get_cell(0, 5));
    // Removing a cell object with the delete flag empties the cell and destroys the object,
    // raising the count to 2.
    f.grid->remove_child(in_cell, true, false);
    EXPECT_EQ(f.grid->get_cell(0, 5), nullptr);
    EXPECT_EQ(f.deleted, 2);
    TEST_BOX* child = new TEST_BOX(0, 0, 2, 2, CELL);
    // A plain child goes to the children list, not to a cell, and remove_child takes it out of
    // that list.
    f.grid->add_child(child, false);
    f.grid->remove_child(child, true, false);
    EXPECT_EQ(f.grid->children.count, 0);
}

TEST(Grid, OddSpaceIsSharedWhileRowsFit) {
    // Three rows of pitch 20 (height 18, spacing 2) in 100 pixels.
    GRID_FIXTURE f(100, 100, 1, nullptr, 18, 2);
    // Plain placement would put rows at 20 * r with height 18: 0..17, 20..37 and 40..57.
    f.fill(3);
    // The first two rows each grow by one pixel and every later row shifts down by the pixels
    // added above it, so row 2 keeps height 18 but starts at 42.
    struct {
        INT_S16 y1, y2;
    } expect[] = {{0, 18}, {21, 39}, {42, 59}};
    for (INT_S16 r = 0; r < 3; ++r) {
        INT_S16 x1, y1, x2, y2;
        EXPECT_TRUE(f.grid->cell_rect(0, r, &x1, &y1, &x2, &y2));
        EXPECT_EQ(y1, expect[r].y1) << r;
        EXPECT_EQ(y2, expect[r].y2) << r;
    }
    // Drawing places the objects the same way.
    f.h.frame();
    for (INT_S16 r = 0; r < 3; ++r) {
        EXPECT_EQ(f.grid->get_cell(0, r)->y, expect[r].y1) << r;
        EXPECT_EQ(f.grid->get_cell(0, r)->height, expect[r].y2 - expect[r].y1 + 1) << r;
    }
    // Rows that exactly fill the view share nothing; overflowing rows move
    // the earlier cells to their plain places.
    f.fill(5);
    // With five rows of pitch 20, row 4 sits at its plain 80..97 with no extra pixel.
    INT_S16 x1, y1, x2, y2;
    f.grid->cell_rect(0, 4, &x1, &y1, &x2, &y2);
    EXPECT_EQ(y1, 80);
    EXPECT_EQ(y2, 97);
    // A sixth row needs 6 * 20 - 2 = 118 pixels, more than the 100 in view, and rows 1 and 2
    // return to 20 and 40 with height 18.
    f.box(0, 5);
    EXPECT_EQ(f.grid->get_cell(0, 1)->y, 20);
    EXPECT_EQ(f.grid->get_cell(0, 1)->height, 18);
    EXPECT_EQ(f.grid->get_cell(0, 2)->y, 40);
}

TEST(Grid, DeleteRowsClosesTheGap) {
    GRID_FIXTURE f(100, 100, 1, nullptr, 20);
    TEST_BOX* a = f.box(0, 0);
    f.box(0, 1);
    TEST_BOX* c = f.box(0, 2);
    // Deleting row 1 destroys its box and moves row 2 up to index 1, so the objects of rows 0 and
    // 2 stay in order and one deletion is counted.
    f.grid->delete_rows(1, 1);
    EXPECT_EQ(f.grid->row_count, 2);
    EXPECT_EQ(f.grid->get_cell(0, 0), a);
    EXPECT_EQ(f.grid->get_cell(0, 1), c);
    EXPECT_EQ(f.deleted, 1);
    // Each pair is passed as the two arguments; the test expects none of these calls to remove a
    // row.
    for (auto range : {std::make_pair(-1, 0), std::make_pair(1, 0), std::make_pair(0, 2)})
        f.grid->delete_rows(static_cast<INT_S16>(range.first), static_cast<INT_S16>(range.second));
    EXPECT_EQ(f.grid->row_count, 2);
}

TEST(Grid, ColumnWidthTexts) {
    std::vector<INT_S16> w;
    INT_S16 n = -1;
    // A zero field, a non-number or a trailing comma rejects the whole text with no widths; spaces
    // around fields are allowed, and a value past the INT_S16 range is held at 32767.
    struct {
        const char* text;
        std::vector<INT_S16> widths;
    } cases[] = {
        {"3,1,-40", {3, 1, -40}}, {"10,0,5", {}},  {"", {}},         {"4,x", {}},
        {" 7 , 2", {7, 2}},       {"3,1,", {}},    {"99999", {32767}},
    };
    for (const auto& c : cases) {
        parse_column_widths(c.text, w, n);
        EXPECT_EQ(w, c.widths) << c.text;
        EXPECT_EQ(n, static_cast<INT_S16>(c.widths.size())) << c.text;
    }
    // A null text also gives a count of zero.
    parse_column_widths(nullptr, w, n);
    EXPECT_EQ(n, 0);
    // Any number of fields: 300 columns are kept whole.
    std::string many;
    // Commas go only between fields, since a trailing comma is rejected above.
    for (int i = 1; i <= 300; ++i) many += std::to_string(i) + (i < 300 ? "," : "");
    parse_column_widths(many.c_str(), w, n);
    ASSERT_EQ(n, 300);
    EXPECT_EQ(w[299], 300);
    GRID_FIXTURE f(100, 100, 1, nullptr, 20);
    // The grid takes its column count from the parsed text.
    f.grid->set_column_widths_from_text(many.c_str());
    EXPECT_EQ(f.grid->column_count, 300);
    // "1,0" is rejected for its zero field, so the 300 columns stay.
    f.grid->set_column_widths_from_text("1,0");
    EXPECT_EQ(f.grid->column_count, 300) << "no result changes nothing";
}

// Ten rows of 20 pixels, no spacing, in a visible height of 100.
struct TEN_ROWS : GRID_FIXTURE {
    // Content is 10 * 20 = 200 pixels against a view of 100, so the rows overflow and the frame
    // run here creates the scroll bar.
    explicit TEN_ROWS(INT_U32 extended = 0) : GRID_FIXTURE(100, 100, 1, nullptr, 20, 0, extended) {
        fill(10);
        h.frame();
    }
    // Asks how far the given scroll-bar part would move the view from the current position.
    INT_S32 step(INT_S32 part) { return grid_scroll_step(grid->scrollbar, part); }
};

TEST(GridScroll, RowsInViewAndSteps) {
    TEN_ROWS f;
    ASSERT_NE(f.grid->scrollbar, nullptr) << "the first draw of overflowing rows makes the bar";
    // The maximum is content minus view, 200 - 100; the value counts down from it, so the position
    // from the top is maximum minus value and 100 means the top.
    EXPECT_EQ(f.grid->scroll.get_maximum(), 100);
    EXPECT_EQ(f.grid->scroll.get_value(), 100);
    EXPECT_EQ(f.grid->first_visible_row, 0);
    EXPECT_EQ(f.grid->last_visible_row, 5) << "a row starting at the bottom edge counts";
    // At the top the more button has nowhere to go, the less button moves one row, and page less
    // moves 80, bringing row 4, the last fully visible row, to the top.
    EXPECT_EQ(f.step(WM_SCROLLBAR_MORE_BUTTON), 0);
    EXPECT_EQ(f.step(WM_SCROLLBAR_LESS_BUTTON), 20);
    EXPECT_EQ(f.step(WM_SCROLLBAR_PAGE_LESS), 80);
    // Value 80 is position 20: row 1 is at the top and row 6 starts at the bottom edge.
    f.grid->scroll.set_value(80);
    f.grid->sync_scroll();
    EXPECT_EQ(f.grid->first_visible_row, 1);
    EXPECT_EQ(f.grid->last_visible_row, 6);
    // From position 20, page more can only go 20 before reaching the top.
    EXPECT_EQ(f.step(WM_SCROLLBAR_PAGE_MORE), 20);
    f.grid->scroll.set_value(95); // pos 5 inside row 0
    f.grid->sync_scroll();
    // Position 5 lies inside row 0, so the buttons stop at row boundaries: 5 up to row 0's top, 15
    // down to row 1's top.
    EXPECT_EQ(f.step(WM_SCROLLBAR_MORE_BUTTON), 5);
    EXPECT_EQ(f.step(WM_SCROLLBAR_LESS_BUTTON), 15);
    f.grid->scroll.set_value(20); // pos 80: page up brings row 4 to the bottom
    f.grid->sync_scroll();
    // From position 80, paging back moves 80 to position 0.
    EXPECT_EQ(f.step(WM_SCROLLBAR_PAGE_MORE), 80);
    // Owner steps override the automatic ones.
    f.grid->line_step = 7;
    EXPECT_EQ(f.step(WM_SCROLLBAR_MORE_BUTTON), 7);
}

TEST(GridScroll, KeysPageTheView) {
    TEN_ROWS f;
    // arrow_keys lets the arrow keys act on the grid.
    f.grid->arrow_keys = 1;
    f.h.mouse_move(50, 50); // the bar becomes the scroll target
    f.h.frame();
    ASSERT_EQ(scroll_target, f.grid->scrollbar);
    // Page down takes the value from 100 to 20, position 80, the same 80 as the page-less step,
    // leaving row 4 first in view.
    f.h.key(VK_NEXT);
    f.h.frame();
    EXPECT_EQ(f.grid->scroll.get_value(), 20);
    EXPECT_EQ(f.grid->first_visible_row, 4);
    f.h.key(VK_HOME);
    f.h.frame();
    EXPECT_EQ(f.grid->scroll.get_value(), 100);
    // Down moves one row of 20.
    f.h.key(VK_DOWN);
    f.h.frame();
    EXPECT_EQ(f.grid->scroll.get_value(), 80);
    // End takes the value to 0, position 100, showing rows 5 to 9.
    f.h.key(VK_END);
    f.h.frame();
    EXPECT_EQ(f.grid->scroll.get_value(), 0);
    EXPECT_EQ(f.grid->last_visible_row, 9);
}

TEST(GridScroll, WheelWithoutAScrollBar) {
    {
        // Rows that fit: nothing to scroll.
        GRID_FIXTURE f(100, 100, 1, nullptr, 20);
        f.fill(3);
        f.h.mouse_move(10, 10);
        // Three rows use 60 of the 100 pixels, so the wheel has nothing to move and the value
        // stays 0.
        f.h.wheel(-120);
        f.h.frames(2);
        EXPECT_EQ(f.grid->scroll.get_value(), 0);
    }
    // The flag keeps the bar from being made even though the ten rows overflow.
    TEN_ROWS f(ssef_grid_no_scrollbar);
    f.grid->row_height = 24;
    EXPECT_EQ(f.grid->scrollbar, nullptr);
    f.h.mouse_move(150, 140); // outside: the grid is the target since setup
    ASSERT_EQ(scroll_target, f.grid);
    // One notch of -120 lowers the value by 12, from 100 to 88; 12 is half the new row height of
    // 24, as the bar's wheel step of 10 below is half of 20.
    f.h.wheel(-120);
    f.h.frame();
    EXPECT_EQ(f.grid->scroll.get_value(), 88);
    // The rows still scroll: row 0 is drawn 12 pixels above the top.
    f.h.frame();
    EXPECT_EQ(f.grid->get_cell(0, 0)->y, -12);
}

TEST(GridScroll, ScrollBarWheelAndTarget) {
    TEN_ROWS f;
    WM_SCROLLBAR* bar = f.grid->scrollbar;
    // The bar's wheel step is half the row height of 20.
    EXPECT_EQ(bar->wheel_step, 10);
    // The bar ends at the grid's right edge, 99, and is 16 pixels wide, so its left column is 84.
    EXPECT_EQ(bar->x, 100 - 1 - 15);
    // 50 is half of 100, as the view shows half of the 200-pixel content.
    EXPECT_EQ(bar->slider_length, 50);
    f.h.mouse_move(20, 20);
    f.h.frame();
    f.h.wheel(-120);
    f.h.frames(2);
    // A -120 notch moves the value from 100 to 90, so the drawn rows move up by 10 and row 0 sits
    // at -10.
    EXPECT_EQ(f.grid->scroll.get_value(), 90);
    EXPECT_EQ(f.grid->get_cell(0, 0)->y, -10);
    // Deleting the grid leaves no scroll target behind.
    f.h.wm().screens[0]->remove_child(f.grid, true, false);
    EXPECT_EQ(scroll_target, nullptr);
}

TEST(GridScroll, PixelAndLineScrollingDraw) {
    for (bool by_line : {false, true}) {
        TEN_ROWS f(by_line ? ssef_grid_scroll_by_line : 0);
        // Value 95 is position 5: pixel scrolling draws row 0 five pixels above the top, while
        // line scrolling keeps whole rows, drawing row 0 at 0.
        f.grid->scroll.set_value(95);
        f.h.frames(2);
        EXPECT_EQ(f.grid->get_cell(0, 0)->y, by_line ? 0 : -5) << by_line;
        EXPECT_EQ(f.grid->get_cell(0, 1)->y, by_line ? 20 : 15) << by_line;
    }
}

TEST(GridScroll, ArrowKeysMoveTheFocusBetweenCells) {
    GRID_FIXTURE f(100, 100, 2, nullptr, 20);
    f.grid->arrow_keys = 1;
    TEST_BOX* start = f.box(0, 2, true);
    f.box(0, 3, false); // cannot take the focus
    f.box(1, 4, true);  // another column
    TEST_BOX* below = f.box(0, 6, true);
    f.h.frame();
    start->take_focus();
    // Focus moves down the same column to the next focusable cell: row 3 refuses focus, row 4's
    // box is in column 1 and row 5 is empty, so Down from row 2 lands on row 6.
    f.h.key(VK_DOWN);
    f.h.frame();
    EXPECT_EQ(focus_object, below);
    f.h.key(VK_DOWN);
    f.h.frame();
    EXPECT_EQ(focus_object, below) << "nothing further down";
    EXPECT_EQ(last_key, -1) << "the key is used up";
    // Up goes back over the same cells to row 2.
    f.h.key(VK_UP);
    f.h.frame();
    EXPECT_EQ(focus_object, start);
}

TEST(GridScroll, TabWalksOnlyVisibleRows) {
    TEN_ROWS f;
    // The ten boxes start unfocusable.
    for (INT_S16 r = 0; r < 10; ++r) f.grid->get_cell(0, r)->focusable = 1;
    // The first Tab focuses row 0, and four more walk to row 4.
    f.h.key(VK_TAB);
    f.h.frame();
    EXPECT_EQ(focus_object, f.grid->get_cell(0, 0));
    for (int i = 0; i < 4; ++i) {
        f.h.key(VK_TAB);
        f.h.frame();
    }
    EXPECT_EQ(focus_object, f.grid->get_cell(0, 4));
    // Row 5 starts exactly at the bottom edge, so Tab treats it as out of view even though
    // last_visible_row counts it, and focus wraps to row 0.
    f.h.key(VK_TAB);
    f.h.frame();
    EXPECT_EQ(focus_object, f.grid->get_cell(0, 0)) << "row 5 is out of view: back to the first";
    // focus_cell scrolls the row into view.
    f.grid->focus_cell(0, 8);
    // sync_scroll updates the visible-row range from the scroll value before is_row_visible is
    // asked.
    f.grid->sync_scroll();
    EXPECT_EQ(focus_object, f.grid->get_cell(0, 8));
    EXPECT_TRUE(f.grid->is_row_visible(8));
}

TEST(GridScroll, ResizeWithRowsPerView) {
    GRID_FIXTURE f(100, 100, 1, nullptr, 10, 2);
    // With rows_per_view set, resize sizes rows so that five fit: (108 - 4 * 2) / 5 = 20.
    f.grid->rows_per_view = 5;
    f.fill(8);
    f.grid->resize(100, 108, false);
    EXPECT_EQ(f.grid->row_height, 20);
    EXPECT_EQ(f.grid->rows[7]->height, 20);
    // The pitch becomes 20 + 2 = 22, so row 7 ends at 8 * 22 = 176.
    EXPECT_EQ(f.grid->rows[7]->bottom, 8 * 22);
    // The last row needs no spacing after it, so content is 176 - 2 = 174 and the maximum is 174 -
    // 108 = 66.
    EXPECT_EQ(f.grid->scroll.get_maximum(), 8 * 22 - 2 - 108);
}

TEST(GridDraw, BandsHoverAndFixedTopRow) {
    TEN_ROWS f(ssef_grid_type_lines | ssef_grid_fix_top_row);
    f.grid->cell_style.mouse_over_colour = OVER;
    f.grid->cell_style.highlight_colour = HIGH;
    f.grid->rows[2]->selected = 1;
    f.grid->get_cell(0, 0)->colour = COLOUR_INVISIBLE; // its band shows through
    f.grid->scroll.set_value(60); // pos 40
    f.grid->show(false);
    f.h.frames(2);
    // Row 0 stays on top; its band reaches over the shortened bar's column.
    EXPECT_EQ(f.grid->get_cell(0, 0)->y, 0);
    // 16 is the bar's width, columns 84 to 99, so row 0's band also covers that column.
    EXPECT_EQ(f.grid->rows[0]->last_cell_extension, 16);
    ASSERT_NE(f.grid->scrollbar, nullptr);
    // The bar starts below the fixed row 0, which is 20 pixels tall.
    EXPECT_EQ(f.grid->scrollbar->y, 20);
    // Row 2 (selected) lies at 40 - 40 = 0 under row 0: hidden. Row 3 at 20.
    EXPECT_EQ(f.grid->get_cell(0, 3)->y, 20);
    // The pointer over row 0 hovers it, and it shows the mouse-over colour.
    f.h.mouse_move(90, 5);
    f.h.frames(2);
    EXPECT_EQ(f.grid->hover_row, 0);
    EXPECT_EQ(f.h.pixel(90, 5), OVER);
    // object_at over row 0 finds row 0's object, not the one beneath.
    EXPECT_EQ(f.grid->object_at(10, 5), f.grid->get_cell(0, 0));
}

TEST(GridDraw, EmptyLinesGridPaintsTwoToneBands) {
    // Five 20-pixel bands fill the 100-pixel view with no cells placed.
    GRID_FIXTURE f(100, 100, 1, nullptr, 20, 0, ssef_grid_type_lines | ssef_grid_two_tone);
    f.h.frame();
    // Five empty bands; odd ones darkened by 20 %.
    COLOUR dark = BG;
    colour_darken(&dark, 20);
    // Each band is sampled at its middle, 10 pixels below its top.
    for (INT_S16 band = 0; band < 5; ++band)
        EXPECT_EQ(f.h.pixel(50, static_cast<INT_S16>(band * 20 + 10)), band % 2 ? dark : BG) << band;
}

// Click callback: counts through the int its user pointer gives, and returns 0.
int count_clicks(WM_SCREEN_OBJECT*, PTR_INT_CAST, void* user) {
    ++*static_cast<int*>(user);
    return 0;
}

TEST(GridCells, RecordsBuildTheCellsTheArgumentsBuild) {
    const INT_S16 widths[] = {2, -40, 1};
    // Column 1 is the fixed 40-pixel column, so buttons placed there are 40 wide.
    GRID_FIXTURE f(200, 100, 3, widths, 20);
    const COLOUR text = 0xFF102030, face = 0xFFE0E0E0;
    int clicks = 0;
    WM_GRID_COLOURED_BUTTON_SETTINGS settings;
    settings.column = 1;
    settings.row = 0;
    settings.caption = "Go";
    settings.text_colour = &text;
    settings.background_colour = &face;
    settings.button_flags = WM_BUTTON_LEFT_JUSTIFY;
    settings.callback = count_clicks;
    settings.user_data = &clicks;
    settings.notify = WM_BUTTON_NOTIFY_RELEASE;
    // The settings record and the positional call carry the same values, and both buttons must
    // come out alike.
    WM_BUTTON* from_record = f.grid->add_coloured_button(settings);
    WM_BUTTON* positional = f.grid->add_coloured_button(1, 1, "Go", &text, &face, WM_BUTTON_LEFT_JUSTIFY, count_clicks,
                                                        0, &clicks, WM_BUTTON_NOTIFY_RELEASE);
    ASSERT_NE(from_record, nullptr);
    ASSERT_NE(positional, nullptr);
    // The record's column and row choose the cell.
    EXPECT_EQ(f.grid->get_cell(1, 0), from_record);
    for (WM_BUTTON* b : {from_record, positional}) {
        EXPECT_EQ(b->width, 40);
        EXPECT_EQ(b->flags, WM_BUTTON_LEFT_JUSTIFY);
        EXPECT_EQ(b->text_colour, text);
        EXPECT_EQ(b->frame_word, 0);
        EXPECT_EQ(b->notify, WM_BUTTON_NOTIFY_RELEASE);
        EXPECT_EQ(b->user_data, &clicks);
    }
    // Row 2000 is beyond the rows set_cell accepts, so no button is made.
    settings.row = 2000;
    EXPECT_EQ(f.grid->add_coloured_button(settings), nullptr) << "rows past the limit are refused";

    WM_STYLE_SET button_style, background, items;
    static const char* const texts[] = {"Red", "Green"};
    WM_GRID_LIST_BOX_SETTINGS list;
    list.column = 2;
    list.row = 1;
    list.entry_count = 2;
    list.entry_texts = texts;
    // chosen is an index into entry_texts, so the caption shows texts[1].
    list.chosen = 1;
    list.button_style = &button_style;
    list.menu_background_style = &background;
    list.item_style = &items;
    WM_LIST_BOX* box = f.grid->add_list_box(list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(f.grid->get_cell(2, 1), box);
    EXPECT_EQ(std::string(box->caption), "Green");
}

TEST(GridCells, FactoriesSizeAndPlaceTheirObjects) {
    const INT_S16 widths[] = {2, -40, 1};
    GRID_FIXTURE f(200, 100, 3, widths, 20);
    const COLOUR fg = 0xFF000000, bg = 0xFFFFFFFF;
    // Column 0 is 106 wide as above, and row 1 starts one row height down, at 20.
    WM_SCRIPT* label = f.grid->add_coloured_label(0, 1, "Name", &fg, &bg, WM_SCRIPT_LEFT_JUSTIFY);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(f.grid->get_cell(0, 1), label);
    EXPECT_EQ(label->width, 106);
    EXPECT_EQ(label->height, 20);
    EXPECT_EQ(label->y, 20);
    EXPECT_EQ(label->flags, WM_SCRIPT_LEFT_JUSTIFY);
    EXPECT_EQ(label->font_id, f.grid->cell_style.font_id);
    WM_SCRIPT* styled = f.grid->add_label(2, 1, "x", &f.style);
    ASSERT_NE(styled, nullptr);
    // Column 2 starts after column 0's 106 and column 1's 40: 146.
    EXPECT_EQ(styled->x, 146);

    int clicks = 0;
    const COLOUR text = 0xFF102030;
    WM_BUTTON* button = f.grid->add_coloured_button(1, 0, "Go", &text, &bg, WM_BUTTON_LEFT_JUSTIFY, count_clicks, 0,
                                                    &clicks, WM_BUTTON_NOTIFY_RELEASE);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame_word, 0);
    EXPECT_EQ(button->flags, WM_BUTTON_LEFT_JUSTIFY);
    EXPECT_EQ(button->text_colour, text);
    EXPECT_EQ(button->highlight_colour, COLOUR_INVISIBLE);
    EXPECT_EQ(button->width, 40);
    f.h.frame();
    // The click lands 5 pixels inside the button and reaches its callback.
    f.h.click(static_cast<INT_S16>(button->x + 5), static_cast<INT_S16>(button->y + 5), 1);
    f.h.frame();
    EXPECT_EQ(clicks, 1) << "cells take input through the grid";

    IMAGE source;
    source.set_size(3, 2);
    // Fills all six pixels, row i / 3 and column i % 3, stepping rows by stride.
    for (int i = 0; i < 6; ++i) source.pixels[(i / 3) * source.stride + i % 3] = 0xFF00FF00;
    WM_IMAGE* picture = f.grid->add_image(0, 2, &source, nullptr, 0, nullptr);
    ASSERT_NE(picture, nullptr);
    // The widget takes column 0's width, not the 3-pixel picture's.
    EXPECT_EQ(picture->width, 106);
    EXPECT_EQ(picture->flags, WM_IMAGE_REPORT_PRESS | WM_IMAGE_REPORT_RELEASE);

    // A row the grid refuses leaves nothing behind.
    EXPECT_EQ(f.grid->add_coloured_label(0, 1024, "lost", &fg, &bg, 0), nullptr);
    // Column 5 is outside the three columns and is refused the same way.
    EXPECT_EQ(f.grid->add_coloured_label(5, 0, "no column", &fg, &bg, 0), nullptr);
    EXPECT_EQ(f.grid->add_button(0, 2000, "lost", &f.style, nullptr, 0, nullptr, 0), nullptr);
}

TEST(Grid, StyleSizesAndRowQueries) {
    {
    WM_HARNESS h(64, 48);
    WM_STYLE_SET a, b;
    a.shading_type = 2; // frame width 3
    // Each of the two -1 side gaps counts the frame width 3 plus 1, so 4 + 4 = 8.
    EXPECT_EQ(style_set_border_width(&a), 8) << "-1 gaps count the frame and one more";
    a.drawing_flags = 0;
    // With drawing flags cleared the frame no longer counts, leaving 1 for each -1 gap: top and
    // bottom give 2.
    EXPECT_EQ(style_set_border_height(&a), 2);
    a.border_top_gap = 5;
    // A set top gap of 5 counts as itself, plus 1 for the bottom's -1 gap.
    EXPECT_EQ(style_set_border_height(&a), 6);
    a.cell_left_gap = 3;
    // The cell gap width adds left 3 and right 0 in this set.
    EXPECT_EQ(style_set_cell_gap_width(&a), 3);
    EXPECT_EQ(style_set_cell_gap_height(&a), 0);
    // Borders of B (-1 = its frame width), B's font, A's cell gaps and spacing.
    b.shading_type = 4; // width 1
    b.font_y_sz = 12;
    a.cell_top_gap = 2;
    a.y_spacing = 3;
    // 1 + 1 are B's top and bottom borders, 12 its font height, 2 + 0 A's top and bottom cell gaps
    // and 3 A's spacing.
    EXPECT_EQ(grid_row_height(&a, &b), 1 + 1 + 12 + 2 + 0 + 3);
    b.font_y_sz = -1;
    // With no A and a font height of -1, the screen's font height is used, the cell gaps count 0
    // and the spacing term is 1.
    EXPECT_EQ(grid_row_height(&b, nullptr), 1 + 1 + h.screen().font_height + 0 + 0 + 1);
    }

    GRID_FIXTURE f(100, 100, 2, nullptr, 20, 2);
    f.fill(4, 2);
    f.grid->rows[1]->selected = 1;
    f.grid->rows[3]->selected = 1;
    INT_S16 picked[4] = {-1, -1, -1, -1};
    // A null buffer with no capacity still returns the full count of selected rows.
    EXPECT_EQ(f.grid->selected_rows(nullptr, 0), 2);
    EXPECT_EQ(f.grid->selected_rows(picked, 2), 1) << "only indices below the capacity";
    EXPECT_EQ(picked[1], 1);
    INT_S16 r = -1, c = -1;
    // find_cell_of reports the row and column of an object the grid holds.
    EXPECT_TRUE(f.grid->find_cell_of(f.grid->get_cell(1, 2), &r, &c, false));
    EXPECT_EQ(r, 2);
    EXPECT_EQ(c, 1);
    INT_S16 rest = 0;
    EXPECT_EQ(f.grid->row_pitch(3, &rest), 34);
    EXPECT_EQ(rest, 0);
    // row_pitch of row 0 is 0.
    EXPECT_EQ(f.grid->row_pitch(0, &rest), 0);
    // Clearing rows 1 and 2 across two columns destroys four boxes and clears row 1's selection
    // but keeps all four rows.
    f.grid->clear_cells(1, 2);
    EXPECT_EQ(f.deleted, 4);
    EXPECT_EQ(f.grid->row_count, 4);
    EXPECT_EQ(f.grid->rows[1]->selected, 0);
    // clear_rows destroys the remaining four boxes and resets the columns and the visible range.
    f.grid->clear_rows(false);
    EXPECT_EQ(f.deleted, 8);
    EXPECT_EQ(f.grid->column_count, 0);
    EXPECT_EQ(f.grid->last_visible_row, -1);
}

TEST(GridDraw, OnlyUsedLinesSkipEmptyRows) {
    // Only rows 0 and 2 hold boxes.
    GRID_FIXTURE f(100, 100, 1, nullptr, 20, 0, ssef_grid_type_lines | ssef_grid_only_draw_used_lines);
    f.box(0, 0);
    f.box(0, 2);
    f.h.frame();
    EXPECT_EQ(f.grid->get_cell(0, 2)->y, 20) << "directly after row 0";
    // Point (50, 50) is below both drawn rows, 0 to 39, where no band is painted.
    EXPECT_EQ(f.h.pixel(50, 50), 0xFF000000u) << "no empty bands below";
}

TEST(GridScroll, FocusLeavesARowScrolledOutOfView) {
    TEN_ROWS f;
    for (INT_S16 r = 0; r < 10; ++r) f.grid->get_cell(0, r)->focusable = 1;
    f.grid->get_cell(0, 1)->take_focus();
    f.grid->scroll.set_value(50); // pos 50: rows 3 and on are fully visible
    f.h.frame();
    // Row 1, at 20..39, is above position 50 and row 2 is partly cut off, so focus moves to row 3,
    // at 60..79, the first row wholly in view.
    EXPECT_EQ(focus_object, f.grid->get_cell(0, 3));
    // scroll_to_row centres a row out of view.
    f.grid->scroll_to_row(9);
    EXPECT_TRUE(f.grid->is_row_visible(9));
    // Centring row 9 would pass the maximum of 100, so the position stops at 100, value 0.
    EXPECT_EQ(f.grid->scroll.get_value(), 0);
}

} // namespace
