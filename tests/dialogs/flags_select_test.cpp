// The flags chooser: flags toggled through their check boxes and read back
// as a mask, names with gaps, the fitted and centred size, scrolling past
// ten flags, and what OK and Cancel report.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/grid.h"
#include "dialogs/flags_select.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int>* seen_results = nullptr;

int record_result(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* result) {
    EXPECT_NE(object->kind_mask & WM_KIND_FLAGS_SELECT, 0u);
    EXPECT_EQ(id, 9u);
    seen_results->push_back(static_cast<int>(reinterpret_cast<PTR_INT_CAST>(result)));
    return WM_RESULT_NONE;
}

class FlagsSelectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    std::vector<int> results;
    std::vector<std::string> texts;
    std::vector<const char*> names;

    void SetUp() override {
        dialog_effect_defaults.flags = 0;
        seen_results = &results;
    }
    void TearDown() override {
        dialog_effect_defaults = saved_effect;
        seen_results = nullptr;
    }

    // "Flag 00" ... "Flag n-1", all as wide.
    void make_names(int n, const std::string& prefix = "Flag ") {
        texts.clear();
        names.clear();
        for (int i = 0; i < n; ++i) texts.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
        for (const std::string& t : texts) names.push_back(t.c_str());
    }

    WM_FLAGS_SELECT* open(WM_HARNESS& h, INT_U64 mask, INT_S16 count) {
        WM_FLAGS_SELECT* d = new WM_FLAGS_SELECT(record_result, 9, nullptr, nullptr);
        d->set_flags(mask, names.empty() ? nullptr : names.data(), count);
        h.wm().screens[0]->add_popup(d, false);
        for (int i = 0; i < 50 && !d->drawn; ++i) h.frame();
        h.frame();
        return d;
    }

    static WM_CHECK_BOX* box(WM_FLAGS_SELECT* d, INT_S16 row) {
        return static_cast<WM_CHECK_BOX*>(d->grid->get_cell(0, row));
    }
    static void click(WM_HARNESS& h, WM_SCREEN_OBJECT* o) {
        h.click(static_cast<INT_S16>(o->x + 4), static_cast<INT_S16>(o->y + o->height / 2), 1);
    }
};

TEST_F(FlagsSelectTest, BoxesToggleTheirFlagsAndOkReportsTheMask) {
    WM_HARNESS h(320, 480);
    make_names(6);
    names[1] = nullptr;
    names[2] = nullptr;
    names[4] = nullptr;
    const INT_U64 start = (1ull << 3) | (1ull << 63);
    WM_FLAGS_SELECT* d = open(h, start, 6);
    EXPECT_EQ(d->names_copied, 3);
    ASSERT_EQ(d->grid->row_count, 3) << "boxes packed into consecutive rows";
    EXPECT_EQ(box(d, 0)->checked, 0);
    EXPECT_EQ(box(d, 1)->checked, 1) << "row 1 is flag 3";
    EXPECT_EQ(box(d, 2)->checked, 0);

    click(h, box(d, 2)->tick); // flag 5
    click(h, box(d, 1)->label); // flag 3
    INT_U64 mask = 0;
    d->get_flags(&mask);
    EXPECT_EQ(mask, (1ull << 5) | (1ull << 63));
    EXPECT_EQ(box(d, 2)->checked, 1);
    EXPECT_EQ(box(d, 1)->checked, 0);
    EXPECT_TRUE(results.empty());

    click(h, d->cancel_button);
    EXPECT_EQ(results, std::vector<int>{0});
    d->get_flags(&mask);
    EXPECT_EQ(mask, (1ull << 5) | (1ull << 63)) << "Cancel keeps the toggled state";
    click(h, d->ok_button);
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
    EXPECT_EQ(reinterpret_cast<PTR_INT_CAST>(d->user_data), 1u);
    EXPECT_TRUE(d->visible) << "the owner closes it";

    // The owner changes the mask and shows it.
    d->flags = 1;
    d->refresh_box(0, 0);
    EXPECT_EQ(box(d, 0)->checked, 1);
}

TEST_F(FlagsSelectTest, SizeFitsTheBoxesScrollsPastTenAndFollowsTheTitle) {
    WM_HARNESS h(400, 480);
    // Names wider than the two buttons, so the boxes decide the width.
    const std::string wide = "Shortcut on the desktop ";
    make_names(10, wide);
    WM_FLAGS_SELECT* ten = open(h, 0, 10);
    const INT_S16 ten_width = ten->width, ten_height = ten->height;
    EXPECT_EQ(ten->get_x(), (400 - ten_width) / 2);
    EXPECT_EQ(ten->get_y(), (480 - ten_height) / 2);
    EXPECT_FALSE(ten->grid->is_scrolling());
    // Both buttons on the content's bottom, inside the dialog.
    EXPECT_EQ(ten->ok_button->y, ten->cancel_button->y);
    EXPECT_LE(ten->ok_button->y + ten->ok_button->height, ten->y + ten->height);
    EXPECT_LT(ten->ok_button->x + ten->ok_button->width, ten->cancel_button->x);
    EXPECT_GE(ten->ok_button->y, ten->grid->y + ten->grid->height);

    // Setting a list of the same size again moves nothing.
    ten->move_to(5, 7);
    make_names(10, wide);
    ten->set_flags(0, names.data(), 10);
    EXPECT_EQ(ten->get_x(), 5);
    EXPECT_EQ(ten->get_y(), 7);

    // Eleven: ten rows shown, the rest scroll, wider by the scroll bar.
    make_names(11, wide);
    ten->set_flags(0, names.data(), 11);
    h.frames(2);
    EXPECT_EQ(ten->height, ten_height);
    EXPECT_EQ(ten->width, ten_width + ten->grid->cell_style.grid_scrollbar_width);
    EXPECT_TRUE(ten->grid->is_scrolling());

    // More than 64 names keep 64; none leaves only the buttons.
    make_names(70);
    ten->set_flags(~0ull, names.data(), 70);
    EXPECT_EQ(ten->name_count, 64);
    EXPECT_EQ(ten->grid->row_count, 64);
    EXPECT_EQ(box(ten, 63)->checked, 1);
    ten->set_flags(0, nullptr, 5);
    EXPECT_EQ(ten->grid->row_count, 0);
    EXPECT_EQ(ten->grid->height, 20);

    // A title wider than every box: the dialog takes the title's width and
    // the grid the content's.
    ten->set_title("Columns shown in the table of the results");
    make_names(2);
    ten->set_flags(0, names.data(), 2);
    const WM_STYLE_SET& b = ten->background_style;
    const INT_S16 gaps = static_cast<INT_S16>(b.border_left_gap + b.border_right_gap + b.cell_left_gap + b.cell_right_gap);
    EXPECT_GT(ten->width, ten_width);
    EXPECT_EQ(ten->grid->width, ten->width - gaps - 20);
}

} // namespace
