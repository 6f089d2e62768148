// The progress dialog: the bar setters' limits, the layout with and without
// a message, drawing at once on a hidden dialog, the title in immediate mode,
// and the modal run ended by a button wired to stop_event.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/progress_bar.h"
#include "controls/script.h"
#include "dialogs/confirm.h"
#include "dialogs/progress_dialog.h"
#include "graphics/font.h"
#include "host/host.h"

#include <gtest/gtest.h>

namespace {

// The bar's fill colour, handed to build through make, so the pixel counts below can tell the
// filled part of the bar from the 0xFF000040 background.
const COLOUR FILL = 0xFF00C000;

// The fonts start once per suite; each test builds its own harness and dialog, and the fixture
// puts back the global dialog effect and message pump afterwards, since several tests overwrite
// them.
class ProgressDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    // Both saved copies are taken when the fixture is constructed, before SetUp zeroes the effect
    // flags.
    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    INT_S32 (*saved_pump)() = progress_dialog_message_pump;
    void SetUp() override { dialog_effect_defaults.flags = 0; }
    void TearDown() override {
        dialog_effect_defaults = saved_effect;
        progress_dialog_message_pump = saved_pump;
        // The run tests set quit_requested to end a run and then check it, so every test must
        // start from 0.
        quit_requested = 0;
    }

    // The dialog is built at (-1, -1), 200 by 100, titled "Working", and is not added to any
    // screen here; each test deletes it itself.
    static WM_PROGRESS_BAR_DIALOG* make(const char* message, INT_S32 range, bool immediate) {
        WM_PROGRESS_BAR_DIALOG* d =
            new WM_PROGRESS_BAR_DIALOG(-1, -1, 200, 100, "Working", nullptr, nullptr, nullptr, nullptr);
        d->build(message, range, &FILL, immediate, nullptr, false);
        return d;
    }
};

// Each step applies one setter with now false, then checks the bar's value and range. Out-of-range
// values are ignored, not clamped. For example, maximum 40 with value 100 pulls the value to 40, a
// decrement gives 39, and raising the maximum to 90 leaves it at 39.
TEST_F(ProgressDialogTest, SettersKeepTheValueWithinTheRange) {
    WM_HARNESS h(320, 240);
    WM_PROGRESS_BAR_DIALOG* d = make("Copying", 100, false);
    ASSERT_NE(d->bar, nullptr);
    EXPECT_NE(d->kind_mask & WM_KIND_PROGRESS_BAR_DIALOG, 0u);
    struct STEP {
        const char* what;
        int action;  // 0 set_value, 1 increment, 2 decrement, 3 set_maximum
        INT_S32 argument;
        INT_S32 value;
        INT_S32 maximum;
    } steps[] = {
        {"below zero ignored", 0, -1, 0, 100},      {"decrement at 0", 2, 0, 0, 100},
        {"70", 0, 70, 70, 100},                     {"150 ignored, not clamped", 0, 150, 70, 100},
        {"100", 0, 100, 100, 100},                  {"increment at the maximum", 1, 0, 100, 100},
        {"maximum 40 pulls the value", 3, 40, 40, 40}, {"negative maximum ignored", 3, -5, 40, 40},
        {"decrement", 2, 0, 39, 40},                {"raising keeps the value", 3, 90, 39, 90},
    };
    for (const STEP& s : steps) {
        switch (s.action) {
        case 0: d->set_value(s.argument, false); break;
        case 1: d->increment(false); break;
        case 2: d->decrement(false); break;
        default: d->set_maximum(s.argument, false); break;
        }
        EXPECT_EQ(d->bar->value, s.value) << s.what;
        EXPECT_EQ(d->bar->range, s.maximum) << s.what;
    }
    delete d;
}

TEST_F(ProgressDialogTest, BarSitsMidwayWithoutAMessageAndUnderTheLabelWithOne) {
    WM_HARNESS h(320, 240);
    WM_PROGRESS_BAR_DIALOG* plain = make(nullptr, 10, false);
    const WM_STYLE_SET& bg = plain->background_style;
    const INT_S32 available = plain->height - plain->content_top() - style_gap(bg, bg.border_bottom_gap) -
                              bg.cell_bottom_gap;
    const INT_S32 fy = style_font_height(plain->button_style);
    EXPECT_EQ(plain->message, nullptr);
    // Without a message, the bar is centred in the space below the content top, less the border
    // and cell bottom gaps, and is one button font high. If available were 60 and fy 12, the
    // offset would be (60 - 12) / 2 = 24.
    EXPECT_EQ(plain->bar->y - plain->content->y, (available - fy) / 2);
    EXPECT_EQ(plain->bar->x - plain->content->x, plain->frame_width(1));
    EXPECT_EQ(plain->bar->width, dialog_content_width(plain) - 2 * plain->frame_width(1));
    delete plain;

    WM_PROGRESS_BAR_DIALOG* with = make("Copying files", 10, false);
    ASSERT_NE(with->message, nullptr);
    EXPECT_STREQ(with->message->text.value.text, "Copying files");
    // With a message, the bar starts on the label's last row, overlapping it by one pixel.
    EXPECT_EQ(with->bar->y, with->message->y + with->message->height - 1);
    EXPECT_GT(with->bar->y, with->message->y);
    // Safe on the parts a dialog lacks.
    with->set_message(nullptr, true);
    delete with;
}

TEST_F(ProgressDialogTest, NowOnAHiddenDialogShowsItAndPresentsTheFill) {
    WM_HARNESS h(320, 240);
    h.set_background(0xFF000040);
    h.frame();
    WM_PROGRESS_BAR_DIALOG* d = make(nullptr, 10, false);
    d->visible = 0;
    const INT_S32 before = h.present_count();
    // With now true, a hidden dialog becomes visible and is presented at once, with no h.frame()
    // between.
    d->set_value(5, true);
    EXPECT_EQ(d->visible, 1);
    EXPECT_GT(h.present_count(), before);
    // Half the bar's inside is filled, and it reached the window at once.
    const WM_PROGRESS_BAR* b = d->bar;
    const INT_S32 filled = h.count(b->x, b->y, static_cast<INT_S16>(b->x + b->width - 1),
                                   static_cast<INT_S16>(b->y + b->height - 1), FILL);
    EXPECT_GT(filled, 0);
    // Value 5 of range 10 fills about half the bar, so its right quarter holds no fill colour and
    // its left quarter does.
    EXPECT_EQ(h.count(static_cast<INT_S16>(b->x + b->width * 3 / 4), b->y,
                      static_cast<INT_S16>(b->x + b->width - 1), static_cast<INT_S16>(b->y + b->height - 1), FILL),
              0);
    EXPECT_GT(h.count(b->x, b->y, static_cast<INT_S16>(b->x + b->width / 4), static_cast<INT_S16>(b->y + b->height - 1),
                      FILL),
              0);
    delete d;
}

TEST_F(ProgressDialogTest, ImmediateModeDrawsOnBuildTitleAndDestruction) {
    WM_HARNESS h(320, 240);
    h.set_background(0xFF000040);
    h.frame();
    INT_S32 before = h.present_count();
    // In immediate mode build presents by itself, and the pixel two rows below the dialog's top at
    // its centre already differs from the background.
    WM_PROGRESS_BAR_DIALOG* d = make("Step 1", 10, true);
    EXPECT_GT(h.present_count(), before);
    // The window shows the dialog without a frame of the window manager.
    const INT_S16 cx = static_cast<INT_S16>(d->x + d->width / 2);
    EXPECT_NE(h.pixel(cx, static_cast<INT_S16>(d->y + 2)), 0xFF000040u);
    before = h.present_count();
    d->set_title("Step 2");
    EXPECT_STREQ(d->get_title(), "Step 2");
    EXPECT_GT(h.present_count(), before);
    before = h.present_count();
    d->set_title(nullptr);
    EXPECT_EQ(h.present_count(), before);
    // Gone: the next frame draws what lay under it.
    const INT_S16 top = static_cast<INT_S16>(d->y + 2);
    delete d;
    // This frame is what repaints the area the deleted dialog covered.
    h.frame();
    EXPECT_EQ(h.pixel(cx, top), 0xFF000040u);
}

// clicking_pump takes no arguments, so the harness and the stop button reach it through these
// globals.
WM_HARNESS* pump_harness = nullptr;
WM_BUTTON* pump_button = nullptr;
int pump_calls = 0;

// A user's click on the stop button, spread over the run's passes.
INT_S32 clicking_pump() {
    ++pump_calls;
    const INT_S16 bx = static_cast<INT_S16>(pump_button->x + pump_button->width / 2);
    const INT_S16 by = static_cast<INT_S16>(pump_button->y + pump_button->height / 2);
    // The press arrives on the second pass and the release on the fourth, so a button that fires
    // on release fires between run's passes. After 200 passes quit_requested ends the run, so a
    // missed click cannot hang the test.
    if (pump_calls == 2) {
        pump_harness->mouse_move(bx, by);
        pump_harness->mouse_down(1);
    } else if (pump_calls == 4) {
        pump_harness->mouse_up(1);
    } else if (pump_calls > 200) {
        quit_requested = 1;
    }
    return 0;
}

TEST_F(ProgressDialogTest, RunLastsUntilTheStopButtonIsClickedAndReportsItsValue) {
    for (PTR_INT_CAST value : {PTR_INT_CAST(1), PTR_INT_CAST(0), PTR_INT_CAST(7)}) {
        WM_HARNESS h(320, 240);
        h.frame();
        WM_PROGRESS_BAR_DIALOG* d = make("Waiting", 10, false);
        d->visible = 0;
        // The button sends stop_event with the dialog's address as its id and value as its result.
        // Run returns 1 for any nonzero value and 0 for zero, which the loop over 1, 0 and 7
        // checks.
        pump_button = new WM_BUTTON(10, 50, 90, 70, nullptr, "Stop", nullptr, WM_PROGRESS_BAR_DIALOG::stop_event,
                                    reinterpret_cast<PTR_INT_CAST>(d), reinterpret_cast<void*>(value), 2);
        d->add_child(pump_button, true);
        pump_harness = &h;
        pump_calls = 0;
        progress_dialog_message_pump = clicking_pump;
        const INT_U8 result = d->run();
        EXPECT_EQ(result, value ? 1 : 0) << value;
        EXPECT_EQ(quit_requested, 0) << "the click never ended the run";
        EXPECT_GE(pump_calls, 4);
        // It ran visible, cannot be dragged, and is closed but not removed.
        EXPECT_EQ(d->draggable, 0);
        delete d;
    }
    pump_harness = nullptr;
}

TEST_F(ProgressDialogTest, RunEndsWithZeroWhenTheWindowIsAskedToClose) {
    WM_HARNESS h(320, 240);
    WM_PROGRESS_BAR_DIALOG* d = make(nullptr, 10, false);
    // A lambda without captures converts to the pump's function pointer. Setting quit_requested on
    // the first pass makes run return 0 with no button pressed.
    progress_dialog_message_pump = []() -> INT_S32 {
        quit_requested = 1;
        return 0;
    };
    EXPECT_EQ(d->run(), 0);
    delete d;
}

}  // namespace
