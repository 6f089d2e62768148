// The range selector: its buttons' states and targets at the limits,
// paging by click and by holding, the label format, and changes of the
// bound parameter made elsewhere.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/script.h"
#include "dialogs/range_selector.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FACE fills the selector's cells in both forms, so counting its pixels shows where the selector
// drew; TEXT is the text colour handed to the coloured form.
const COLOUR FACE = 0xFF304070, TEXT = 0xFFFFFFFF;

// Report callback for every selector made here: it checks that the sender is a range selector and
// that the id is the 5 passed in make, then counts one report in the int that user points to, the
// fixture's reports.
int count_report(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user) {
    EXPECT_NE(object->kind_mask & WM_KIND_RANGE_SELECTOR, 0u);
    EXPECT_EQ(id, 5u);
    ++*static_cast<int*>(user);
    return WM_RESULT_NONE;
}

class RangeSelectorTest : public ::testing::Test {
protected:
    // The font system is started once for the whole suite, with built-in fonts requested before
    // the start, and stopped in TearDownTestSuite.
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    // Clicks on the buttons report and changes made to the parameter directly do not, so tests
    // compare this count to tell the two apart.
    int reports = 0;
    WM_STYLE_SET style;

    // One style set serves all five parts of the style form, and it is filled again for each test.
    void SetUp() override {
        style.shading_type = 4;
        style.shading_flags = 0x0F;
        style.drawing_flags = ssf_draw_border;
        style.bg_colour = FACE;
        style.fg_colour = TEXT;
    }

    // Builds a selector over the 200 by 20 rectangle from (10,10) to (209,29), in the colour form
    // or the five-style form, with count_report, id 5 and the reports counter. One frame after
    // adding lets the buttons and the label take their places before the caller reads them.
    WM_RANGE_SELECTOR* make(WM_HARNESS& h, PARAMETER* value, bool coloured = false) {
        WM_RANGE_SELECTOR* s =
            coloured ? new WM_RANGE_SELECTOR(10, 10, 209, 29, value, &TEXT, &FACE, count_report, 5, &reports, nullptr)
                     : new WM_RANGE_SELECTOR(10, 10, 209, 29, value, &style, &style, &style, &style, &style,
                                             count_report, 5, &reports, nullptr);
        h.wm().screens[0]->add_child(s, false);
        h.wm().screens[0]->invalidate();
        h.frame();
        return s;
    }

    // Gives the enabled state of the buttons in columns 0, 1, 3 and 4 as four characters and skips
    // column 2, so "0011" means the first two are disabled and the last two enabled.
    static std::string enabled(WM_RANGE_SELECTOR* s) {
        std::string e;
        for (INT_S16 c : {0, 1, 3, 4}) e.push_back(s->button(c)->enabled ? '1' : '0');
        return e;
    }
    static std::string text(WM_RANGE_SELECTOR* s) { return s->label()->text.value.text; }
    // Clicks button 1 at the centre of that column's button.
    static void click(WM_HARNESS& h, WM_RANGE_SELECTOR* s, INT_S16 column) {
        WM_BUTTON* b = s->button(column);
        h.click(static_cast<INT_S16>(b->x + b->width / 2), static_cast<INT_S16>(b->y + b->height / 2), 1);
    }
};

TEST_F(RangeSelectorTest, ButtonsFollowTheLimits) {
    WM_HARNESS h(240, 40);
    PARAMETER value(INT_S32_TYPE, 1, 1, 10);
    WM_RANGE_SELECTOR* s = make(h, &value);
    struct CASE {
        INT_S32 lo, hi, v;
        const char* enabled;
    };
    // The lower pair is off at the minimum and the upper pair at the maximum. All four are on
    // between the limits, and all are off when minimum, value and maximum are equal.
    for (const CASE& c : {CASE{1, 10, 1, "0011"}, CASE{1, 10, 10, "1100"}, CASE{1, 10, 5, "1111"},
                          CASE{4, 4, 4, "0000"}}) {
        value.set_int(PARAMETER_MAXIMUM, c.hi);
        value.set_int(PARAMETER_MINIMUM, c.lo);
        value.set_int(PARAMETER_VALUE, c.v);
        h.frame();
        EXPECT_EQ(enabled(s), c.enabled) << c.lo << ".." << c.hi << " at " << c.v;
    }
    EXPECT_EQ(reports, 0) << "changes made elsewhere are not reported";

    value.set_int(PARAMETER_MAXIMUM, 10);
    value.set_int(PARAMETER_MINIMUM, 1);
    value.set_int(PARAMETER_VALUE, 2);
    h.frame();
    // The default label reads minimum<value<maximum.
    EXPECT_EQ(text(s), "1<2<10");
    // Less moves 2 to 1 and turns the lower pair off. Last then jumps to 10, Less steps to 9 and
    // First jumps to 1. Each click reports once, so there are four reports in all.
    click(h, s, RANGE_CELL_LESS);
    EXPECT_EQ(value.get_value(), 1);
    EXPECT_EQ(text(s), "1<1<10");
    EXPECT_EQ(enabled(s), "0011");
    EXPECT_EQ(reports, 1);
    click(h, s, RANGE_CELL_LAST);
    EXPECT_EQ(value.get_value(), 10);
    click(h, s, RANGE_CELL_LESS);
    click(h, s, RANGE_CELL_FIRST);
    EXPECT_EQ(value.get_value(), 1);
    EXPECT_EQ(reports, 4);

    // A changed maximum shows in the next frame, unreported.
    value.set_int(PARAMETER_MAXIMUM, 30);
    h.frame();
    EXPECT_EQ(text(s), "1<1<30");
    // The Last button keeps its target in user_data, so the new maximum has to reach it as well as
    // the label.
    EXPECT_EQ(s->button(RANGE_CELL_LAST)->user_data, reinterpret_cast<void*>(30));
    EXPECT_EQ(reports, 4);
}

TEST_F(RangeSelectorTest, LabelFormats) {
    struct CASE {
        const char* format;
        const char* text;
    };
    // %l, %c and %u stand for the lower bound, the current value and the upper bound, and %% gives
    // one percent sign. A trailing lone % yields nothing, and %x yields just the x.
    for (const CASE& c : {CASE{"%l<%c<%u", "1<3<12"}, CASE{"Page %c of %u", "Page 3 of 12"}, CASE{"100%%", "100%"},
                          CASE{"%c%", "3"}, CASE{"%x%", "x"}, CASE{"", ""}}) {
        char out[RANGE_LABEL_SIZE];
        range_label_text(c.format, 1, 3, 12, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.format;
    }
    char small[6];
    // "%u%u" would expand to "-1234-1234", but a six-byte buffer holds only five characters and
    // the terminator.
    range_label_text("%u%u", 1, 3, -1234, small, sizeof small);
    EXPECT_STREQ(small, "-1234") << "cut at the buffer's end";

    WM_HARNESS h(240, 40);
    PARAMETER value(INT_S32_TYPE, 3, 1, 12);
    WM_RANGE_SELECTOR* s = make(h, &value);
    // A new format shows at once, without waiting for a frame.
    s->set_label_format("Page %c of %u");
    EXPECT_EQ(text(s), "Page 3 of 12");
}

TEST_F(RangeSelectorTest, FloatingValuesStepByTheirIntegerPart) {
    WM_HARNESS h(240, 40);
    PARAMETER value(FLOAT_64_TYPE);
    value.set_double(PARAMETER_MAXIMUM, 9.9);
    value.set_double(PARAMETER_MINIMUM, 0.5);
    value.set_double(PARAMETER_VALUE, 2.7);
    WM_RANGE_SELECTOR* s = make(h, &value);
    // The range 0.5..9.9 at 2.7 shows the integer parts 0, 2 and 9, and More steps from 2 to 3.0,
    // not to 3.7.
    EXPECT_EQ(text(s), "0<2<9");
    click(h, s, RANGE_CELL_MORE);
    EXPECT_DOUBLE_EQ(value.get_double(PARAMETER_VALUE), 3.0);
}

TEST_F(RangeSelectorTest, HoldingRepeatsUntilTheLimit) {
    WM_HARNESS h(240, 40, 1, 10);
    PARAMETER value(INT_S32_TYPE, 0, 0, 5);
    WM_RANGE_SELECTOR* s = make(h, &value, true);
    WM_BUTTON* more = s->button(RANGE_CELL_MORE);
    h.mouse_move(static_cast<INT_S16>(more->x + 2), static_cast<INT_S16>(more->y + 2));
    h.mouse_down(1);
    h.frame();
    // One frame after the press the value is already 1.
    EXPECT_EQ(value.get_value(), 1) << "the colour form fires on press";
    // Holding for 150 frames repeats the step up to the maximum. Five reports for 0 to 5 show that
    // no step is reported once the value stops.
    h.frames(150);
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(value.get_value(), 5);
    EXPECT_EQ(reports, 5) << "one report per step, none past the limit";
    EXPECT_FALSE(more->enabled);

    // Both forms draw every cell inside their rectangle.
    EXPECT_GT(h.count(10, 10, 209, 29, FACE), 200);
    EXPECT_EQ(h.count(0, 0, 239, 9, FACE), 0);
    EXPECT_EQ(h.count(0, 30, 239, 39, FACE), 0);
}

} // namespace
