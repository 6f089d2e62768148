// Menus, floating menus and list boxes driven through the harness: opening
// and closing, placement, keys, type-ahead, scrolling, submenus, rings,
// choosing, the list box's caption, wheel and change report, and what an
// open menu draws.
#include "button_fixture.h"

#include "controls/grid.h"
#include "controls/list_box.h"
#include "controls/menu.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace button_fixture;

namespace {

const COLOUR MENU_BG = 0xFF204060, ITEM_BG = 0xFFE0E0E0, ITEM_ALT = 0xFFC0E0C0;

struct CHOSEN {
    std::vector<std::string> captions;
};

int record_choice(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void* user) {
    static_cast<CHOSEN*>(user)->captions.push_back(static_cast<WM_BUTTON*>(object)->caption);
    return 0;
}

class MenuTest : public ControlTest {
protected:
    WM_STYLE_SET background;
    WM_STYLE_SET items;
    WM_STYLE_SET alternative;

    void SetUp() override {
        ControlTest::SetUp();
        reset_dialog_globals();
        menu_auto_mode_override = 0;
        for (WM_STYLE_SET* s : {&background, &items, &alternative}) {
            s->shading_type = 4;
            s->drawing_flags = 0;
            s->font_id = 10;
            s->font_x_sz = 10;
            s->font_y_sz = 10;
            s->fg_colour = BLACK;
            s->border_left_gap = s->border_right_gap = s->border_top_gap = s->border_bottom_gap = 1;
            s->cell_left_gap = s->cell_right_gap = s->cell_top_gap = s->cell_bottom_gap = 0;
            s->y_spacing = 0;
        }
        background.y_spacing = 4;
        style.x_spacing = style.y_spacing = 0;
        background.bg_colour = MENU_BG;
        background.drawing_flags = ssf_draw_border;
        items.bg_colour = ITEM_BG;
        items.drawing_flags = ssf_left_justify_text;
        alternative.bg_colour = ITEM_ALT;
        alternative.drawing_flags = ssf_left_justify_text;
    }
    void TearDown() override {
        reset_dialog_globals();
        ControlTest::TearDown();
    }

    WM_MENU* make_menu(INT_S16 x, INT_S16 y, const char* caption, INT_S32 side = WM_MENU_BELOW) {
        return new WM_MENU(x, y, static_cast<INT_S16>(x + 39), static_cast<INT_S16>(y + 13), caption, side, &style,
                           &background, &items, &alternative, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

// Clicks the button and runs frames until its floating menu stands open.
void open_menu(WM_HARNESS& h, WM_MENU* menu) {
    h.click(static_cast<INT_S16>(menu->x + menu->width / 2), static_cast<INT_S16>(menu->y + menu->height / 2), 1);
    for (int i = 0; i < 50 && !(menu->floating_menu->drawn && !menu->floating_menu->effect_running()); ++i) h.frame();
    ASSERT_TRUE(menu->floating_menu->visible);
    ASSERT_TRUE(is_open_popup(menu->floating_menu));
}

// Runs frames until the floating menu has closed and left the popup list.
void settle_closed(WM_HARNESS& h, WM_FLOATING_MENU* fm) {
    for (int i = 0; i < 100 && (fm->visible || is_open_popup(fm)); ++i) {
        h.advance(20);
        h.frame();
    }
}

// Held for a frame, then released for one: keys read as held.
void press_key(WM_HARNESS& h, INT_S32 key) {
    h.key_down(key);
    h.frame();
    h.key_up(key);
    h.frame();
}

INT_S16 row_centre_y(WM_FLOATING_MENU* fm, INT_S16 row) {
    WM_SCREEN_OBJECT* o = fm->item_grid->get_cell(0, row);
    return static_cast<INT_S16>(o->y + o->height / 2);
}

TEST_F(MenuTest, OpenMenuDrawsItemsInAlternatingStylesBelowTheButton) {
    WM_HARNESS h(160, 120);
    h.set_background(BLACK);
    WM_MENU* menu = make_menu(10, 10, "File");
    CHOSEN chosen;
    for (const char* c : {"Open", "Save", "Quit"}) menu->floating_menu->add_item(c, record_choice, 0, &chosen, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    h.frame();
    WM_FLOATING_MENU* fm = menu->floating_menu;
    // Below the button, never narrower than it, sized to three rows.
    EXPECT_EQ(fm->x, 10);
    EXPECT_EQ(fm->y, 24);
    EXPECT_GE(fm->width, menu->width);
    EXPECT_EQ(fm->item_grid->row_count, 3);
    // The frame's gaps and the item grid's own border take 4 pixels.
    EXPECT_EQ(fm->height, 3 * 14 + 4);
    // Items that fit: no scroll buttons, the last row in view.
    EXPECT_EQ(fm->up_button, nullptr);
    EXPECT_EQ(fm->down_button, nullptr);
    EXPECT_EQ(fm->last_visible_row, 2);
    // Frame in the background colour, rows in the item and alternative styles.
    EXPECT_EQ(h.pixel(fm->x, static_cast<INT_S16>(fm->y + fm->height / 2)), MENU_BG);
    BOX row0 = ink(h, 0, 0, 159, 119, [](COLOUR c) { return c == ITEM_BG; });
    BOX row1 = ink(h, 0, 0, 159, 119, [](COLOUR c) { return c == ITEM_ALT; });
    EXPECT_EQ(row0.y0, fm->y + 2);
    EXPECT_EQ(row0.y1, fm->y + 2 + 3 * 14 - 1);
    EXPECT_EQ(row1.y0, fm->y + 2 + 14);
    EXPECT_EQ(row1.y1, fm->y + 2 + 2 * 14 - 1);
    EXPECT_GE(row0.x0, fm->x + 1);
    EXPECT_LE(row0.x1, fm->x + fm->width - 2);
    // Caption ink inside each row.
    BOX text = ink(h, fm->x, fm->y, static_cast<INT_S16>(fm->x + fm->width - 1), static_cast<INT_S16>(fm->y + 14),
                   [](COLOUR c) { return c == BLACK; });
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(chosen.captions.empty());
}

TEST_F(MenuTest, TheOpeningPressChoosesNothingAndASecondPressCloses) {
    WM_HARNESS h(160, 120);
    h.set_background(BLACK);
    WM_MENU* menu = make_menu(10, 10, "File");
    CHOSEN chosen;
    for (const char* c : {"Open", "Save", "Quit"}) menu->floating_menu->add_item(c, record_choice, 0, &chosen, false);
    add(h, menu);
    h.frames(2);
    WM_FLOATING_MENU* fm = menu->floating_menu;
    // Press on the button, drag onto an item, release there: nothing fires.
    h.mouse_move(20, 15);
    h.mouse_down(1);
    h.frames(3);
    ASSERT_TRUE(fm->visible);
    h.mouse_move(20, row_centre_y(fm, 1));
    h.frames(2);
    h.mouse_up(1);
    h.frames(3);
    EXPECT_TRUE(chosen.captions.empty());
    EXPECT_TRUE(fm->visible);
    EXPECT_EQ(menu->open, 1);
    // A second press on the button closes it; the next pass drops it, and
    // the screen under it is drawn again.
    const INT_S16 mx = static_cast<INT_S16>(fm->x + fm->width / 2), my = static_cast<INT_S16>(fm->y + fm->height / 2);
    const COLOUR under = h.pixel(150, 110);
    EXPECT_NE(h.pixel(mx, my), under);
    h.click(20, 15, 1);
    settle_closed(h, fm);
    h.frame();
    EXPECT_EQ(h.pixel(mx, my), under);
    EXPECT_FALSE(fm->visible);
    EXPECT_FALSE(is_open_popup(fm));
    EXPECT_EQ(menu->open, 0);
    EXPECT_TRUE(chosen.captions.empty());
    // And it opens again.
    open_menu(h, menu);
}

TEST_F(MenuTest, ClickingAnItemFiresItOnceAndClosesTheMenu) {
    WM_HARNESS h(160, 120);
    WM_MENU* menu = make_menu(10, 10, "File");
    CHOSEN chosen;
    for (const char* c : {"Open", "Save", "Quit"}) menu->floating_menu->add_item(c, record_choice, 0, &chosen, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    WM_FLOATING_MENU* fm = menu->floating_menu;
    h.click(20, row_centre_y(fm, 1), 1);
    h.frames(2);
    ASSERT_EQ(chosen.captions.size(), 1u);
    EXPECT_EQ(chosen.captions[0], "Save");
    settle_closed(h, fm);
    EXPECT_FALSE(is_open_popup(fm));
    EXPECT_EQ(menu->down, 0);
    // A click outside closes without choosing.
    open_menu(h, menu);
    h.click(150, 110, 1);
    settle_closed(h, fm);
    EXPECT_FALSE(fm->visible);
    EXPECT_EQ(chosen.captions.size(), 1u);
}

TEST_F(MenuTest, ASeparatorTakesNoChoiceAndDoesNotShiftTheAlternation) {
    WM_HARNESS h(160, 120);
    WM_MENU* menu = make_menu(10, 10, "Edit");
    CHOSEN chosen;
    WM_FLOATING_MENU* fm = menu->floating_menu;
    fm->add_item("Cut", record_choice, 0, &chosen, false);
    fm->add_item("Copy", record_choice, 0, &chosen, true);
    fm->add_item("Paste", record_choice, 0, &chosen, false);
    add(h, menu);
    h.frames(2);
    EXPECT_EQ(fm->row_count, 4);
    EXPECT_EQ(fm->item_count, 3);
    EXPECT_EQ(fm->item_grid->rows[1]->height, 3);
    EXPECT_EQ(fm->get_item(1), nullptr);
    // Items alternate by the number added, not by row.
    EXPECT_EQ(fm->get_item(0)->background_colour, ITEM_BG);
    EXPECT_EQ(fm->get_item(2)->background_colour, ITEM_ALT);
    EXPECT_EQ(fm->get_item(3)->background_colour, ITEM_BG);
    open_menu(h, menu);
    h.click(20, row_centre_y(fm, 1), 1);
    settle_closed(h, fm);
    EXPECT_FALSE(fm->visible);
    EXPECT_TRUE(chosen.captions.empty());
}

TEST_F(MenuTest, KeysSwitchTheKeyboardOnThenMoveConfirmAndEscape) {
    WM_HARNESS h(160, 160);
    WM_MENU* menu = make_menu(10, 10, "File");
    CHOSEN chosen;
    WM_FLOATING_MENU* fm = menu->floating_menu;
    for (const char* c : {"One", "Two", "Three", "Four", "Five"}) fm->add_item(c, record_choice, 0, &chosen, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    h.mouse_move(150, 150);
    h.frames(2);
    // The first arrow key only switches the keyboard on.
    EXPECT_EQ(fm->item_grid->arrow_keys, 0);
    h.key(VK_DOWN);
    h.frames(2);
    EXPECT_EQ(fm->item_grid->arrow_keys, 1);
    INT_S16 column = 0, row = -1;
    const bool had_focus = fm->item_grid->find_focus_cell(&column, &row, true);
    h.key(VK_DOWN);
    h.frames(2);
    INT_S16 moved = -1;
    ASSERT_TRUE(fm->item_grid->find_focus_cell(&column, &moved, true));
    EXPECT_EQ(moved, had_focus ? row + 1 : 0);
    h.key(VK_END);
    h.frames(2);
    ASSERT_TRUE(fm->item_grid->find_focus_cell(&column, &moved, true));
    EXPECT_EQ(moved, 4);
    h.key(VK_HOME);
    h.frames(2);
    ASSERT_TRUE(fm->item_grid->find_focus_cell(&column, &moved, true));
    EXPECT_EQ(moved, 0);
    // Return chooses the focused item and closes.
    press_key(h, VK_RETURN);
    ASSERT_EQ(chosen.captions.size(), 1u);
    EXPECT_EQ(chosen.captions[0], "One");
    settle_closed(h, fm);
    EXPECT_FALSE(is_open_popup(fm));
    // Escape closes a persistent menu and resets it, choosing nothing.
    open_menu(h, menu);
    press_key(h, VK_ESCAPE);
    settle_closed(h, fm);
    EXPECT_FALSE(fm->visible);
    EXPECT_EQ(fm->item_grid->arrow_keys, 0);
    EXPECT_EQ(chosen.captions.size(), 1u);
}

TEST_F(MenuTest, TypeAheadFindsCaptionsByPrefixWithinTheTypingPause) {
    WM_HARNESS h(160, 160);
    WM_MENU* menu = make_menu(10, 10, "Fruit");
    WM_FLOATING_MENU* fm = menu->floating_menu;
    for (const char* c : {"Apple", "banana", "Apricot", "Cherry", "Blueberry"}) fm->add_item(c, nullptr, 0, nullptr, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    h.mouse_move(150, 150);
    h.frames(2);
    auto focused = [&]() {
        INT_S16 column = 0, row = -1;
        return fm->item_grid->find_focus_cell(&column, &row, true) ? row : static_cast<INT_S16>(-1);
    };
    h.type("a");
    h.frame();
    EXPECT_EQ(focused(), 0);
    EXPECT_EQ(fm->item_grid->arrow_keys, 1);
    // Within 400 ms the prefix grows: "ap" from the row after the focus.
    h.advance(100);
    h.type("p");
    h.frame();
    EXPECT_EQ(focused(), 2);
    // After a pause a letter starts anew, in any case.
    h.advance(500);
    h.type("B");
    h.frame();
    EXPECT_EQ(focused(), 4);
    h.advance(500);
    h.type("b");
    h.frame();
    EXPECT_EQ(focused(), 1);
    // No match leaves the focus.
    h.advance(500);
    h.type("z");
    h.frame();
    EXPECT_EQ(focused(), 1);
}

TEST_F(MenuTest, PlacementFlipsToTheSideWhereTheMenuFits) {
    struct CASE {
        INT_S16 x, y;
        INT_S32 side, expected_side;
    } cases[] = {
        {10, 100, WM_MENU_BELOW, WM_MENU_ABOVE}, // near the bottom: above
        {10, 10, WM_MENU_ABOVE, WM_MENU_BELOW},  // near the top: below
        {0, 40, WM_MENU_LEFT, WM_MENU_RIGHT},    // at the left edge: right
        {118, 40, WM_MENU_RIGHT, WM_MENU_LEFT},  // at the right edge: left
        {60, 40, WM_MENU_BELOW, WM_MENU_BELOW},  // room enough: as asked
    };
    for (const CASE& c : cases) {
        WM_HARNESS h(160, 120);
        WM_MENU* menu = make_menu(c.x, c.y, "M", c.side);
        for (const char* t : {"One", "Two"}) menu->floating_menu->add_item(t, nullptr, 0, nullptr, false);
        add(h, menu);
        h.frames(2);
        open_menu(h, menu);
        WM_FLOATING_MENU* fm = menu->floating_menu;
        SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.x << "," << c.y);
        EXPECT_EQ(menu->side, c.expected_side);
        switch (c.expected_side) {
        case WM_MENU_BELOW: EXPECT_EQ(fm->y, menu->y + menu->height); break;
        case WM_MENU_ABOVE: EXPECT_EQ(fm->y + fm->height, menu->y); break;
        case WM_MENU_LEFT: EXPECT_EQ(fm->x + fm->width, menu->x); break;
        case WM_MENU_RIGHT: EXPECT_EQ(fm->x, menu->x + menu->width); break;
        }
    }
}

TEST_F(MenuTest, AMenuIsKeptInsideThePopupAreaAndAWideOneEndsFlushRight) {
    WM_HARNESS h(160, 120);
    popup_area[0] = 20;
    popup_area[1] = 0;
    popup_area[2] = 80;
    popup_area[3] = 119;
    WM_MENU* menu = make_menu(60, 10, "M");
    menu->floating_menu->add_item("A caption far wider than the area", nullptr, 0, nullptr, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    WM_FLOATING_MENU* fm = menu->floating_menu;
    EXPECT_GT(fm->width, 61);
    EXPECT_EQ(fm->x + fm->width - 1, 80);
    popup_area[0] = popup_area[1] = popup_area[2] = popup_area[3] = -1;
}

TEST_F(MenuTest, ATallMenuScrollsUnderItsScrollButtons) {
    WM_HARNESS h(160, 60);
    WM_MENU* menu = make_menu(10, 10, "Long");
    WM_FLOATING_MENU* fm = menu->floating_menu;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("Item " + std::to_string(i));
    for (const std::string& n : names) fm->add_item(n.c_str(), nullptr, 0, nullptr, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    // Opened at the top: only the down button, in the last visible row,
    // standing in for its item; the menu fits into the screen.
    EXPECT_EQ(fm->first_visible_row, 0);
    EXPECT_EQ(fm->last_visible_row, 2);
    EXPECT_LE(fm->y + fm->height, 60);
    ASSERT_NE(fm->down_button, nullptr);
    EXPECT_EQ(fm->item_grid->get_cell(0, 2), fm->down_button);
    EXPECT_EQ(std::string(fm->get_item(2)->caption), "Item 2");
    EXPECT_EQ(fm->item_under_up, nullptr);
    EXPECT_EQ(std::string(fm->down_button->caption), "v");
    // Resting on the down button scrolls one row at once, then repeats.
    h.mouse_move(20, static_cast<INT_S16>(fm->down_button->y + fm->down_button->height / 2));
    h.frame();
    h.frame();
    EXPECT_EQ(fm->first_visible_row, 1);
    ASSERT_NE(fm->up_button, nullptr);
    EXPECT_EQ(fm->item_grid->get_cell(0, 1), fm->up_button);
    for (int i = 0; i < 100; ++i) {
        h.advance(40);
        h.frame();
    }
    // At the bottom: only the up button; the last visible row is the last row.
    EXPECT_EQ(fm->item_grid->scroll.get_value(), 0);
    EXPECT_EQ(fm->last_visible_row, 9);
    EXPECT_EQ(fm->item_under_down, nullptr);
    EXPECT_NE(fm->item_under_up, nullptr);
    EXPECT_EQ(fm->item_grid->get_cell(0, 9), fm->get_item(9));
    EXPECT_EQ(fm->down_button->down, 0);
    // Home with the keyboard on brings the top back, focus on row 0.
    h.mouse_move(150, 5);
    h.key(VK_DOWN);
    h.frames(2);
    INT_S16 column = 0, row = -1;
    ASSERT_TRUE(fm->item_grid->find_focus_cell(&column, &row, false));
    h.key(VK_HOME);
    h.frames(2);
    EXPECT_EQ(fm->first_visible_row, 0);
    EXPECT_TRUE(fm->item_grid->find_focus_cell(&column, &row, true));
    EXPECT_EQ(row, 0);
    // End reaches the last row, scrolled into view; Page Up goes back by
    // the rows in view.
    h.key(VK_END);
    h.frames(2);
    ASSERT_TRUE(fm->item_grid->find_focus_cell(&column, &row, true));
    EXPECT_EQ(row, 9);
    EXPECT_EQ(fm->last_visible_row, 9);
    const INT_S16 in_view = static_cast<INT_S16>(fm->last_visible_row - fm->first_visible_row);
    h.key(VK_PRIOR);
    h.frames(2);
    ASSERT_TRUE(fm->item_grid->find_focus_cell(&column, &row, true));
    EXPECT_EQ(row, 9 - in_view);
}

TEST_F(MenuTest, ArrowKeysScrollTheMenuInsteadOfFocusingAScrollButton) {
    WM_HARNESS h(160, 60);
    WM_MENU* menu = make_menu(10, 10, "Long");
    WM_FLOATING_MENU* fm = menu->floating_menu;
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) names.push_back("Item " + std::to_string(i));
    for (const std::string& n : names) fm->add_item(n.c_str(), nullptr, 0, nullptr, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    h.mouse_move(150, 5);
    fm->set_items_focusable(true);
    fm->item_grid->focus_cell(0, 1);
    h.frame();
    INT_S16 column = 0, row = -1;
    ASSERT_TRUE(fm->item_grid->find_focus_cell(&column, &row, true));
    ASSERT_EQ(row, 1);
    ASSERT_EQ(fm->item_grid->get_cell(0, 2), fm->down_button);
    // Down would focus the down button: the menu scrolls under it instead
    // and the focus lands on the item that was beneath it.
    h.key(VK_DOWN);
    h.frames(3);
    EXPECT_NE(focus_object, fm->down_button);
    EXPECT_EQ(focus_object, fm->get_item(2));
    EXPECT_GE(fm->first_visible_row, 1);
    EXPECT_TRUE(fm->item_grid->is_row_visible(2));
}

TEST_F(MenuTest, ASeparatorNeverEndsTheVisiblePartOfATallMenu) {
    WM_HARNESS h(160, 60);
    WM_MENU* menu = make_menu(10, 10, "Long");
    WM_FLOATING_MENU* fm = menu->floating_menu;
    // Rows of 14: three items fit, the separator after them would be the
    // last row in view.
    for (const char* c : {"A", "B", "C"}) fm->add_item(c, nullptr, 0, nullptr, false);
    fm->add_item("D", nullptr, 0, nullptr, true);
    for (const char* c : {"E", "F", "G"}) fm->add_item(c, nullptr, 0, nullptr, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    ASSERT_EQ(fm->get_item(3), nullptr);
    EXPECT_EQ(fm->last_visible_row, 2);
    EXPECT_EQ(fm->item_grid->get_cell(0, 2), fm->down_button);
    EXPECT_EQ(fm->height, 3 * 14 + 4);
}

TEST_F(MenuTest, ASubmenuOpensBesideItsItemAndAChoiceClosesEveryLevel) {
    WM_HARNESS h(200, 120);
    WM_MENU* menu = make_menu(10, 10, "Top");
    WM_FLOATING_MENU* fm = menu->floating_menu;
    CHOSEN chosen;
    fm->add_item("Plain", record_choice, 0, &chosen, false);
    WM_MENU* sub = floating_menu_add_submenu(fm, "More", false, true, nullptr, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parent_menu, menu);
    EXPECT_TRUE(sub->flags & WM_BUTTON_RIGHT_ARROW);
    EXPECT_EQ(fm->get_submenu_item(1), sub);
    sub->floating_menu->add_item("Deep", record_choice, 0, &chosen, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    // Hovering the submenu item opens its menu to the right.
    h.mouse_move(20, row_centre_y(fm, 1));
    h.frames(4);
    WM_FLOATING_MENU* inner = sub->floating_menu;
    ASSERT_TRUE(inner->visible);
    EXPECT_TRUE(is_open_popup(inner));
    EXPECT_EQ(inner->x, sub->x + sub->width + sub->x_gap);
    EXPECT_TRUE(fm->point_in_tree(static_cast<INT_S16>(inner->x + 2), static_cast<INT_S16>(inner->y + 2)));
    // Choosing in the submenu fires once and hides both menus.
    h.mouse_move(static_cast<INT_S16>(inner->x + 5), row_centre_y(inner, 0));
    h.frames(2);
    h.click(static_cast<INT_S16>(inner->x + 5), row_centre_y(inner, 0), 1);
    h.frames(2);
    ASSERT_EQ(chosen.captions.size(), 1u);
    EXPECT_EQ(chosen.captions[0], "Deep");
    EXPECT_FALSE(inner->visible);
    EXPECT_FALSE(fm->visible);
    h.frames(3);
    EXPECT_FALSE(is_open_popup(fm));
}

TEST_F(MenuTest, InARingThePointerMovesTheOpenMenuAtOnceButNotToADisabledMember) {
    WM_HARNESS h(200, 120);
    WM_MENU* a = make_menu(0, 0, "A");
    WM_MENU* b = make_menu(40, 0, "B");
    WM_MENU* c = make_menu(80, 0, "C");
    b->link_ring(a);
    c->link_ring(a);
    EXPECT_EQ(a->ring_next, b);
    EXPECT_EQ(b->ring_next, c);
    EXPECT_EQ(c->ring_next, a);
    EXPECT_EQ(a->ring_previous, c);
    EXPECT_EQ(a->ring_menu_at(100, 5), c);
    EXPECT_EQ(a->ring_menu_at(150, 100), nullptr);
    for (WM_MENU* m : {a, b, c}) {
        m->floating_menu->add_item("x", nullptr, 0, nullptr, false);
        add(h, m);
    }
    h.frames(2);
    open_menu(h, a);
    h.mouse_move(100, 5);
    h.frames(2);
    EXPECT_TRUE(c->floating_menu->visible);
    EXPECT_EQ(c->open, 1);
    EXPECT_EQ(c->down, 1);
    // The third opens at once (no slide); the first is closed without its effect.
    EXPECT_EQ(c->floating_menu->x, c->floating_menu->slide_to_x);
    EXPECT_EQ(c->floating_menu->y, c->floating_menu->slide_to_y);
    EXPECT_FALSE(a->floating_menu->visible);
    EXPECT_EQ(a->down, 0);
    // A disabled member never takes over.
    b->enabled = 0;
    h.mouse_move(60, 5);
    h.frames(3);
    EXPECT_TRUE(c->floating_menu->visible);
    EXPECT_FALSE(b->floating_menu->visible);
    EXPECT_FALSE(is_open_popup(b->floating_menu));
    // Unlinking leaves a ring of two.
    b->unlink_ring();
    EXPECT_EQ(a->ring_next, c);
    EXPECT_EQ(c->ring_next, a);
    EXPECT_EQ(b->ring_next, nullptr);
}

TEST_F(MenuTest, ResizingTheButtonRelaysTheOpenMenuAndKeepsItShown) {
    WM_HARNESS h(200, 120);
    WM_MENU* menu = make_menu(10, 10, "M");
    menu->floating_menu->add_item("x", nullptr, 0, nullptr, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    menu->resize(120, menu->height, true);
    h.frames(2);
    EXPECT_TRUE(menu->floating_menu->visible);
    EXPECT_GE(menu->floating_menu->width, 120);
    // The shortcut key that opens the menu also closes it.
    menu->set_shortcut_key('M');
    EXPECT_EQ(menu->floating_menu->close_key, 'M');
}

// List boxes.

struct CHANGES {
    int calls = 0;
    INT_S16 index = -1;
    INT_U8 held = 0;
};

int record_change(WM_LIST_BOX* box, void* user, void*) {
    CHANGES* c = static_cast<CHANGES*>(user);
    ++c->calls;
    c->index = box->chosen_index;
    c->held = box->held;
    return 0;
}

class ListBoxTest : public MenuTest {
protected:
    CHANGES changes;
    WM_LIST_BOX* make_box(WM_HARNESS& h, INT_S16 width, INT_S16 chosen, INT_S16 count = 3) {
        static const char* const texts[] = {"One", "Two", "Three", "Four", "Five"};
        WM_LIST_BOX* box = new WM_LIST_BOX(10, 10, static_cast<INT_S16>(10 + width - 1), 23, count, texts, chosen,
                                           &style, &background, &items, record_change, &changes, nullptr,
                                           &alternative, nullptr);
        add(h, box);
        h.frames(2);
        return box;
    }
};

TEST_F(ListBoxTest, TheChosenIndexIsClampedAndShownAsTheCaption) {
    WM_HARNESS h(160, 120);
    WM_LIST_BOX* box = make_box(h, 60, 7);
    EXPECT_EQ(box->kind_mask & (WM_KIND_BUTTON | WM_KIND_MENU | WM_KIND_LIST_BOX),
              WM_KIND_BUTTON | WM_KIND_MENU | WM_KIND_LIST_BOX);
    EXPECT_EQ(box->row_count, 3);
    EXPECT_EQ(box->chosen_index, 2);
    EXPECT_EQ(std::string(box->caption), "Three");
    EXPECT_EQ(box->chosen_value, 2);
    EXPECT_EQ(changes.calls, 0);
    box->select_value(0, true);
    EXPECT_EQ(box->chosen_index, 0);
    box->select_value(42, false);
    EXPECT_EQ(box->chosen_index, 0);
}

TEST_F(ListBoxTest, ALongCaptionIsCutFromTheEndUntilItFits) {
    WM_HARNESS h(160, 120);
    static const char* const texts[] = {"Wonderful", "W"};
    WM_LIST_BOX* box = new WM_LIST_BOX(10, 10, 39, 23, 2, texts, 0, &style, &background, &items, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    add(h, box);
    IMAGE* screen = wm_screen();
    const INT_S16 available = static_cast<INT_S16>(box->width - box->left_gap - box->right_gap);
    const std::string caption = box->caption;
    ASSERT_LT(caption.size(), 9u);
    EXPECT_EQ(caption, std::string("Wonderful").substr(0, caption.size()));
    EXPECT_LE(screen->text_width(box->font_id, box->glyph_width, box->glyph_height, caption.c_str(), -1, false),
              available);
    const std::string one_more = std::string("Wonderful").substr(0, caption.size() + 1);
    EXPECT_GT(screen->text_width(box->font_id, box->glyph_width, box->glyph_height, one_more.c_str(), -1, false),
              available);
    // Nothing fits: an empty caption.
    list_box_fit_caption(box, "");
    EXPECT_EQ(std::string(box->caption), "");
    box->resize(4, box->height, true);
    box->set_index(1, true);
    h.frames(2);
    EXPECT_EQ(std::string(box->caption), "");
    // Growing refits at the next input pass.
    box->resize(60, box->height, true);
    EXPECT_EQ(box->caption_dirty, 1);
    h.frames(2);
    EXPECT_EQ(std::string(box->caption), "W");
    EXPECT_EQ(box->caption_dirty, 0);
}

TEST_F(ListBoxTest, TheWheelOverTheBoxStepsTheChoiceAfterTheFirstCountIsDiscarded) {
    WM_HARNESS h(160, 120);
    WM_LIST_BOX* box = make_box(h, 60, 1);
    h.mouse_move(20, 15);
    h.wheel(120);
    h.frame();
    // The first count after entering is discarded.
    EXPECT_EQ(box->chosen_index, 1);
    h.wheel(120);
    h.frames(2);
    EXPECT_EQ(box->chosen_index, 0);
    EXPECT_EQ(changes.calls, 1);
    EXPECT_EQ(changes.held, 1);
    EXPECT_EQ(box->held, 0);
    h.wheel(120);
    h.frames(2);
    EXPECT_EQ(box->chosen_index, 0);
    EXPECT_EQ(changes.calls, 1);
    h.wheel(-240);
    h.frames(2);
    EXPECT_EQ(box->chosen_index, 2);
    EXPECT_EQ(changes.calls, 2);
}

TEST_F(ListBoxTest, SetIndexReportsAtTheNextPassUnlessSilent) {
    WM_HARNESS h(160, 120);
    WM_LIST_BOX* box = make_box(h, 60, 0);
    box->set_index(2, true);
    h.frames(2);
    EXPECT_EQ(changes.calls, 0);
    EXPECT_EQ(std::string(box->caption), "Three");
    box->set_index(1, false);
    EXPECT_EQ(changes.calls, 0);
    h.frames(3);
    EXPECT_EQ(changes.calls, 1);
    EXPECT_EQ(changes.index, 1);
    // The same index again calls nothing.
    box->set_index(1, false);
    h.frames(2);
    EXPECT_EQ(changes.calls, 1);
}

TEST_F(ListBoxTest, ChoosingAnEntryInTheMenuReportsOnceAndChoosingItAgainNothing) {
    WM_HARNESS h(160, 120);
    WM_LIST_BOX* box = make_box(h, 60, 0, 5);
    open_menu(h, box);
    WM_FLOATING_MENU* fm = box->floating_menu;
    h.click(20, row_centre_y(fm, 3), 1);
    settle_closed(h, fm);
    EXPECT_EQ(box->chosen_index, 3);
    EXPECT_EQ(std::string(box->caption), "Four");
    EXPECT_EQ(changes.calls, 1);
    EXPECT_EQ(changes.index, 3);
    open_menu(h, box);
    h.click(20, row_centre_y(fm, 3), 1);
    settle_closed(h, fm);
    EXPECT_EQ(changes.calls, 1);
    // Added entries take their row as value unless one is kept.
    WM_BUTTON* kept = box->add_entry("Six", 60, false, true, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(box->row_count, 7);
    box->select_value(60, true);
    EXPECT_EQ(box->chosen_index, 6);
    EXPECT_EQ(std::string(box->caption), "Six");
    EXPECT_EQ(box->add_entry(nullptr, 0, false, false, false), nullptr);
}

TEST_F(ListBoxTest, AGridBuildsListBoxesInItsCells) {
    WM_HARNESS h(160, 120);
    WM_GRID* grid = new WM_GRID(true);
    grid->setup(0, 0, 159, 119, 2, nullptr, &background, &background);
    grid->row_height = 20;
    static const char* const texts[] = {"Red", "Green"};
    WM_LIST_BOX* box = grid->add_list_box(1, 2, 0, 2, texts, 1, &style, 0, &background, 0, &items, record_change,
                                          &changes, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(grid->get_cell(1, 2), box);
    EXPECT_EQ(std::string(box->caption), "Green");
    EXPECT_EQ(box->floating_menu->effect.flags, list_box_default_effect.flags);
    EXPECT_EQ(grid->add_list_box(0, 2000, 0, 2, texts, 0, &style, 0, &background, 0, &items, nullptr, nullptr,
                                 nullptr, nullptr),
              nullptr);
    add(h, grid);
    h.frames(2);
    EXPECT_GE(box->width, 60);
}

// An owner that goes away while its menu is open takes the menu along and
// is never called back.
TEST_F(ListBoxTest, DestroyingTheOwnerOfAnOpenMenuClosesItWithoutCallingBack) {
    WM_HARNESS h(160, 120);
    WM_LIST_BOX* box = make_box(h, 60, 0);
    open_menu(h, box);
    WM_FLOATING_MENU* fm = box->floating_menu;
    ASSERT_TRUE(is_open_popup(fm));
    h.wm().screens[0]->remove_child(box, true, false);
    EXPECT_EQ(count_visible_popups(), 0);
    EXPECT_EQ(popup_list.count, 0);
    h.click(20, 30, 1);
    h.frames(3);
    EXPECT_EQ(changes.calls, 0);
}

struct DOOMED {
    WM_HARNESS* h;
    WM_MENU* menu;
    int calls = 0;
};

int delete_the_menu(WM_SCREEN_OBJECT*, PTR_INT_CAST, void* user) {
    DOOMED* d = static_cast<DOOMED*>(user);
    ++d->calls;
    d->h->wm().screens[0]->remove_child(d->menu, true, false);
    return 0;
}

TEST_F(MenuTest, AnItemThatDeletesItsOwnMenuLeavesNothingBehind) {
    WM_HARNESS h(160, 120);
    WM_MENU* menu = make_menu(10, 10, "M");
    DOOMED doomed{&h, menu};
    menu->floating_menu->add_item("Close all", delete_the_menu, 0, &doomed, false);
    add(h, menu);
    h.frames(2);
    open_menu(h, menu);
    h.click(20, row_centre_y(menu->floating_menu, 0), 1);
    h.frames(3);
    EXPECT_EQ(doomed.calls, 1);
    EXPECT_EQ(popup_list.count, 0);
}

TEST_F(MenuTest, InAutoModeTwoTheMenuClosesWhenThePointerLeavesIt) {
    WM_HARNESS h(160, 120);
    menu_auto_mode_override = 2;
    WM_MENU* menu = make_menu(10, 10, "M");
    menu_auto_mode_override = 0;
    EXPECT_EQ(menu->auto_mode, WM_BUTTON_AUTO_ACTIVATE);
    menu->floating_menu->add_item("x", nullptr, 0, nullptr, false);
    add(h, menu);
    h.frames(2);
    // Resting on the button opens it.
    h.mouse_move(20, 15);
    h.frames(3);
    WM_FLOATING_MENU* fm = menu->floating_menu;
    ASSERT_TRUE(fm->visible);
    // Over the menu it stays; off both it closes.
    h.mouse_move(20, row_centre_y(fm, 0));
    h.frames(3);
    EXPECT_TRUE(fm->visible);
    EXPECT_EQ(fm->alpha_target, 255);
    h.mouse_move(150, 110);
    settle_closed(h, fm);
    EXPECT_FALSE(fm->visible);
    EXPECT_FALSE(is_open_popup(fm));
}

// A floating menu shown by other code than a menu.
TEST_F(MenuTest, AStandAloneMenuLeavesOnEscapeOnAChoiceAndWithItsOwner) {
    WM_HARNESS h(160, 120);
    CHOSEN chosen;
    WM_FLOATING_MENU* fm = new WM_FLOATING_MENU(40, 40, "Pick", &background, &background, &items, nullptr, false,
                                                false, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fm->effect.flags, floating_menu_effect.flags);
    EXPECT_TRUE(fm->kind_mask & WM_KIND_FLOATING_MENU);
    fm->add_item("One", record_choice, 0, &chosen, false);
    EXPECT_EQ(fm->add_item(nullptr, record_choice, 0, &chosen, false), nullptr);
    EXPECT_EQ(std::string(fm->get_title()), "Pick");
    h.wm().screens[0]->add_popup(fm, false);
    // Menus fade in: input waits for the fade.
    for (int i = 0; i < 40 && fm->effect_running(); ++i) {
        h.advance(20);
        h.frame();
    }
    EXPECT_EQ(fm->alpha, 255);
    press_key(h, VK_ESCAPE);
    // Faded out, then taken out of the popup list and deleted.
    for (int i = 0; i < 40 && popup_list.count > 0; ++i) {
        h.advance(20);
        h.frame();
    }
    EXPECT_EQ(popup_list.count, 0);
    EXPECT_TRUE(chosen.captions.empty());

    // A choice hides it at once, and it leaves the popup list and is deleted.
    fm = new WM_FLOATING_MENU(40, 40, nullptr, &background, &background, &items, nullptr, false, false, nullptr,
                              nullptr, nullptr, nullptr, nullptr);
    fm->add_item("Two", record_choice, 0, &chosen, false);
    h.wm().screens[0]->add_popup(fm, false);
    for (int i = 0; i < 40 && fm->effect_running(); ++i) {
        h.advance(20);
        h.frame();
    }
    h.click(45, row_centre_y(fm, 0), 1);
    h.frames(2);
    ASSERT_EQ(chosen.captions.size(), 1u);
    EXPECT_EQ(popup_list.count, 0);
    chosen.captions.clear();

    // An owner that goes away takes an open stand-alone menu with it.
    WM_BUTTON* owner = new WM_BUTTON(0, 0, 30, 13, &style, "Own", nullptr, nullptr, 0, nullptr, 1);
    add(h, owner);
    fm = new WM_FLOATING_MENU(40, 40, nullptr, &background, &background, &items, nullptr, false, false, nullptr,
                              nullptr, nullptr, nullptr, nullptr);
    fm->owner = owner;
    fm->add_item("One", record_choice, 0, &chosen, false);
    owner->add_popup(fm, false);
    h.frames(20);
    floating_menu_owner_gone(owner);
    h.wm().screens[0]->remove_child(owner, true, false);
    EXPECT_EQ(popup_list.count, 0);
    h.click(45, 45, 1);
    h.frames(3);
    EXPECT_TRUE(chosen.captions.empty());
}

TEST_F(ListBoxTest, AnExplicitColourListBoxDrawsItsCaptionArrowAndMenu) {
    WM_HARNESS h(160, 160);
    h.set_background(BLACK);
    static const char* const texts[] = {"Small", "Medium", "Large"};
    const COLOUR back = 0xFF305070, text = WHITE, high = 0xFFFFC000;
    WM_LIST_BOX* box = new WM_LIST_BOX(10, 10, 109, 39, 0, 3, texts, 1, &back, &text, &high, true, record_change,
                                       &changes, nullptr, nullptr);
    EXPECT_EQ(box->flags, WM_BUTTON_LEFT_JUSTIFY | WM_BUTTON_DOWN_ARROW);
    EXPECT_EQ(box->x_gap, 0);
    add(h, box);
    h.frames(2);
    // The caption's ink starts at the left; the arrow sits at the right.
    BOX ink_box = ink(h, 10, 10, 109, 39, [&](COLOUR c) { return c == WHITE; });
    ASSERT_FALSE(ink_box.empty());
    EXPECT_LT(ink_box.x0, 20);
    EXPECT_GT(ink_box.x1, 95);
    EXPECT_EQ(std::string(box->caption), "Medium");
    open_menu(h, box);
    h.frame();
    WM_FLOATING_MENU* fm = box->floating_menu;
    EXPECT_EQ(fm->y, 40);
    EXPECT_GE(fm->width, 100);
    EXPECT_GT(h.count(fm->x, fm->y, static_cast<INT_S16>(fm->x + fm->width - 1),
                      static_cast<INT_S16>(fm->y + fm->height - 1), back),
              0);
    h.click(20, row_centre_y(fm, 2), 1);
    settle_closed(h, fm);
    EXPECT_EQ(std::string(box->caption), "Large");
    EXPECT_EQ(changes.calls, 1);
}

} // namespace
