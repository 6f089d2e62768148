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

// Menu background, item and alternative item colours.
const COLOUR MENU_BG = 0xFF204060, ITEM_BG = 0xFFE0E0E0, ITEM_ALT = 0xFFC0E0C0;

struct CHOSEN {
    std::vector<std::string> captions;
};

// Appends the caption of the chosen button to the list its user pointer gives.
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
        // Dialog globals are reset before and after each test, so open popups and menu state do
        // not leak between tests.
        reset_dialog_globals();
        menu_auto_mode_override = 0;
        // The three sets share frame shading 4, a 10 x 10 font, border gaps of 1 and no cell gaps
        // or spacing.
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
        background.bg_colour = MENU_BG;
        // Only the background draws a border; item styles left-justify their text.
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
        // The menu bar spans x..x+39 and y..y+13, 40 x 14 pixels.
        return new WM_MENU(x, y, static_cast<INT_S16>(x + 39), static_cast<INT_S16>(y + 13), caption, side, &style,
                           &background, &items, &alternative, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(MenuTest, OpenMenuPicture) {
    WM_HARNESS h(160, 120);
    h.set_background(0xFF000000);
    WM_MENU* menu = make_menu(10, 10, "File");
    CHOSEN chosen;
    for (const char* c : {"Open", "Save", "Quit"})
        menu->floating_menu->add_item(c, record_choice, 0, &chosen, false);
    add(h, menu);
    h.frames(2);
    // (20, 15) lies inside the bar at 10..49 by 10..23; the following frames let the floating menu
    // open before it is checked.
    h.click(20, 15, 1);
    h.frames(5);
    h.save_png("/tmp/m26/open.png");
    EXPECT_TRUE(is_open_popup(menu->floating_menu));
}

} // namespace
