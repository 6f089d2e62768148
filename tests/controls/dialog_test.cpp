// Dialogs over pages: placement, the content area, the open and close
// effects at given times, dragging, closing through child results, and what
// a dialog draws.
#include "wm_harness.h"
#include "wm_test_objects.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/script.h"
#include "controls/text_win.h"
#include "foundation/folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const COLOUR SILVER = 0xFFC0C0C0;
const COLOUR BLUE = 0xFF0000FF;
const COLOUR GREEN = 0xFF00FF00;

const DIALOG_EFFECT NO_EFFECT = {0, 300, 1000, 0xC0};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { reset_dialog_globals(); }
    void TearDown() override { reset_dialog_globals(); }

    // Opens the dialog on screen 0 and runs frames until it has been drawn.
    static void open(WM_HARNESS& h, WM_DIALOG* d) {
        h.wm().screens[0]->add_popup(d, false);
        for (int i = 0; i < 200 && !d->drawn; ++i) h.frame();
        ASSERT_TRUE(d->drawn);
    }

    // When the running effect began (its first step taken now if none was).
    static INT_U32 effect_began(WM_HARNESS& h, WM_DIALOG* d) {
        if (d->effect_start == 0) step_at(h, d, h.now());
        return d->effect_start;
    }

    // One effect step of the dialog's update at time t.
    static int step_at(WM_HARNESS& h, WM_DIALOG* d, INT_U32 t) {
        h.set_time(t);
        d->effect_step = 1;
        return d->update(false);
    }
};

TEST_F(DialogTest, PlacementCentresOnTheScreenOrInTheCentringArea) {
    WM_HARNESS h(800, 600);
    WM_DIALOG* plain = new WM_DIALOG(-1, -1, 300, 200, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    EXPECT_EQ(plain->get_x(), 250);
    EXPECT_EQ(plain->get_y(), 200);

    dialog_centre_left = 100;
    dialog_centre_top = 100;
    dialog_centre_right = 500;
    dialog_centre_bottom = 400;
    WM_DIALOG* in_area = new WM_DIALOG(-1, -1, 300, 200, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    EXPECT_EQ(in_area->get_x(), 150);
    EXPECT_EQ(in_area->get_y(), 150);
    // Only a -1 coordinate is centred.
    WM_DIALOG* given_x = new WM_DIALOG(10, -1, 300, 200, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    EXPECT_EQ(given_x->get_x(), 10);
    EXPECT_EQ(given_x->get_y(), 150);
    // move_to(-1, -1) centres on the screen, never in the area.
    in_area->move_to(-1, -1);
    EXPECT_EQ(in_area->get_x(), 250);
    EXPECT_EQ(in_area->get_y(), 200);
    EXPECT_EQ(in_area->content->x, 251);
    delete plain;
    delete in_area;
    delete given_x;
}

TEST_F(DialogTest, ContentAreaFollowsGapsAndTitle) {
    WM_HARNESS h(800, 600);
    WM_DIALOG* bare = new WM_DIALOG(250, 200, 300, 200, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    EXPECT_EQ(bare->content_top(), 1);
    EXPECT_EQ(bare->content->x, 251);
    EXPECT_EQ(bare->content->y, 201);
    EXPECT_EQ(bare->content->width, 298);
    EXPECT_EQ(bare->content->height, 198);
    EXPECT_STREQ(bare->get_title(), "");
    bare->set_title("ignored");
    EXPECT_STREQ(bare->get_title(), "");

    WM_DIALOG* titled = new WM_DIALOG(250, 200, 300, 200, "Setup", nullptr, nullptr, nullptr, &NO_EFFECT);
    ASSERT_NE(titled->title, nullptr);
    const INT_S16 title_h = titled->title->get_height();
    EXPECT_GT(title_h, 0);
    EXPECT_EQ(titled->title->x, 251);
    EXPECT_EQ(titled->title->y, 201);
    EXPECT_EQ(titled->content_top(), 1 + title_h + 1);
    EXPECT_EQ(titled->content->y, 200 + 1 + title_h + 1);
    EXPECT_EQ(titled->content->height, 200 - 1 - 1 - 0 - (title_h + 1));
    EXPECT_STREQ(titled->get_title(), "Setup");
    titled->set_title("Install");
    EXPECT_STREQ(titled->get_title(), "Install");

    // shading_type 1 is the default frame style 6, two pixels wide.
    WM_STYLE_SET style;
    style.shading_type = 1;
    WM_DIALOG* wide = new WM_DIALOG(0, 0, 100, 80, nullptr, &style, nullptr, nullptr, &NO_EFFECT);
    EXPECT_EQ(wide->background_style.border_left_gap, 2);
    EXPECT_EQ(wide->background_style.cell_top_gap, 2);
    EXPECT_EQ(wide->background_style.cell_left_gap, 0);
    EXPECT_EQ(wide->content->width, 96);

    // Widgets added to a dialog go into the content area, relative to it.
    TEST_BOX* box = new TEST_BOX(5, 6, 10, 10, GREEN);
    bare->add_child(box, true);
    EXPECT_EQ(box->parent(), bare->content);
    EXPECT_EQ(box->x, 256);
    EXPECT_EQ(box->y, 207);

    // A resize places title and content again; the same size changes nothing.
    titled->resize(200, 100, true);
    EXPECT_EQ(titled->title->width, 198);
    EXPECT_EQ(titled->content->width, 198);
    EXPECT_EQ(titled->content->height, 100 - 2 - (title_h + 1));
    titled->content->width = 5;
    titled->resize(200, 100, true);
    EXPECT_EQ(titled->content->width, 5);
    delete bare;
    delete titled;
    delete wide;
}

TEST_F(DialogTest, DefaultEffectSlidesDownOnOpenAndUpOnClose) {
    WM_HARNESS h(800, 600);
    WM_DIALOG* d = new WM_DIALOG(250, 200, 300, 200, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Built with its slide: it waits above the screen, opaque.
    EXPECT_EQ(d->x, 250);
    EXPECT_EQ(d->y, -200);
    EXPECT_EQ(d->alpha, 255);
    EXPECT_EQ(d->get_y(), 200);
    open(h, d);

    // Timed from its first step.
    const INT_U32 t0 = effect_began(h, d);
    EXPECT_EQ(step_at(h, d, t0 + 150), WM_RESULT_HANDLED);
    EXPECT_EQ(d->y, 0); // -200 + 150 * 400 / 300
    EXPECT_EQ(d->alpha, 255);
    EXPECT_EQ(d->content->y, 1);
    step_at(h, d, t0 + 299);
    EXPECT_EQ(d->y, 198);
    step_at(h, d, t0 + 300);
    EXPECT_EQ(d->y, 200);
    EXPECT_FALSE(d->effect_running());

    d->close(true);
    EXPECT_EQ(d->alpha, 255);
    EXPECT_EQ(d->get_y(), 200);
    const INT_U32 t1 = 60000;
    step_at(h, d, t1);
    EXPECT_EQ(d->y, 200);
    step_at(h, d, t1 + 150);
    EXPECT_EQ(d->y, 0);
    // A second close while it slides out changes nothing.
    d->close(false);
    EXPECT_EQ(d->remove_when_closed, 1);
    // The last step ends the slide, hides it at its resting place and asks
    // the popup walk to delete it.
    EXPECT_EQ(step_at(h, d, t1 + 300), WM_RESULT_CLOSE);
    EXPECT_FALSE(d->visible);
    EXPECT_EQ(d->x, 250);
    EXPECT_EQ(d->y, 200);
    h.wm().screens[0]->remove_popup(d, true, false);
}

TEST_F(DialogTest, StepsAlternateButKeepTheirDuration) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* d = new WM_DIALOG(20, 20, 100, 80, nullptr, nullptr, nullptr, nullptr, nullptr);
    h.wm().screens[0]->add_popup(d, false);
    h.set_time(10000);
    EXPECT_EQ(d->update(false), WM_RESULT_HANDLED);
    EXPECT_EQ(d->effect_start, 10000u);
    h.set_time(10100);
    EXPECT_EQ(d->update(false), WM_RESULT_NONE); // the off turn: no step
    EXPECT_EQ(d->y, -80);
    h.set_time(10150);
    EXPECT_EQ(d->update(false), WM_RESULT_HANDLED);
    EXPECT_EQ(d->y, -80 + 150 * 100 / 300);
    delete d;
}

TEST_F(DialogTest, FadeOnlyEffectRisesAndFallsOverTheOpenDelay) {
    WM_HARNESS h(320, 240);
    const DIALOG_EFFECT fades = {0x0003, 300, 1000, 0xC0};
    WM_DIALOG* d = new WM_DIALOG(20, 20, 100, 80, nullptr, nullptr, nullptr, nullptr, &fades);
    EXPECT_EQ(d->alpha, 0);
    EXPECT_EQ(d->alpha_target, 255);
    EXPECT_EQ(d->y, 20); // no slide
    open(h, d);
    const INT_U32 t0 = effect_began(h, d);
    step_at(h, d, t0 + 150);
    EXPECT_EQ(d->alpha, 127); // 0 + 150 * 255 / 300
    step_at(h, d, t0 + 300);
    EXPECT_EQ(d->alpha, 255);

    d->close(true);
    EXPECT_EQ(d->alpha, 255);
    EXPECT_EQ(d->alpha_target, 0);
    step_at(h, d, t0 + 1000);
    EXPECT_EQ(d->alpha, 255);
    step_at(h, d, t0 + 1100);
    EXPECT_EQ(d->alpha, 170); // 255 + 100 * -255 / 300
    EXPECT_TRUE(d->visible);
    EXPECT_EQ(step_at(h, d, t0 + 1300), WM_RESULT_CLOSE);
    EXPECT_FALSE(d->visible);
    EXPECT_EQ(d->y, 20);
    h.wm().screens[0]->remove_popup(d, true, false);
}

TEST_F(DialogTest, WithoutEffectsOpeningAndClosingAreImmediate) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* d = new WM_DIALOG(20, 20, 100, 80, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    EXPECT_EQ(d->alpha, 255);
    open(h, d);
    d->close(false);
    EXPECT_EQ(d->alpha, 0);
    EXPECT_TRUE(d->visible);
    EXPECT_EQ(d->update(false), WM_RESULT_NONE); // closed without removal
    EXPECT_FALSE(d->visible);
    EXPECT_TRUE(is_open_popup(d));
    // Hidden dialogs take neither updates nor input, and ignore a close.
    EXPECT_EQ(d->process_input(), WM_RESULT_NONE);
    d->close(true);
    EXPECT_EQ(d->remove_when_closed, 0);
    EXPECT_EQ(d->get_y(), 20);
}

TEST_F(DialogTest, SkipEffectClosesAtOnce) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* d = new WM_DIALOG(20, 20, 100, 80, nullptr, nullptr, nullptr, nullptr, nullptr);
    open(h, d);
    h.frames(400); // the open slide has ended
    ASSERT_EQ(d->y, 20);
    d->skip_effect = 1;
    d->close(true);
    EXPECT_EQ(d->alpha, 0);
    EXPECT_EQ(d->y, 20);
    EXPECT_EQ(d->skip_effect, 0);
    EXPECT_EQ(d->update(false), WM_RESULT_CLOSE);
    h.wm().screens[0]->remove_popup(d, true, false);
}

// Where a slide starts, by side and edge rule, for a 100 x 80 dialog at
// (40, 30) on a 320 x 240 screen.
TEST_F(DialogTest, SlideStartsBeyondTheChosenEdge) {
    struct CASE {
        INT_U16 flags;
        INT_S16 x, y;
    } cases[] = {
        {0x0010 | 0x0080 | 0x0400, -100, 30},   // left, screen
        {0x0010 | 0x0200 | 0x0400, 320, 30},    // right, screen
        {0x0010 | 0x0100 | 0x0400, 40, 240},    // bottom, screen
        {0x0010 | 0x0040 | 0x0080 | 0x0400, -100, -80}, // top and left
        {0x0010 | 0x0080 | 0x0200 | 0x0400, -100, 30},  // left wins over right
        {0x0010 | 0x0040, 40, -50},             // top of its own rectangle
        {0x0010 | 0x0200, 140, 30},             // right of its own rectangle
        {0x0010 | 0x0040 | 0x0800, 40, -80},    // top of the current screen
    };
    WM_HARNESS h(320, 240);
    for (const CASE& c : cases) {
        const DIALOG_EFFECT e = {c.flags, 300, 1000, 0xC0};
        WM_DIALOG d(40, 30, 100, 80, nullptr, nullptr, nullptr, nullptr, &e);
        EXPECT_EQ(d.x, c.x) << std::hex << c.flags;
        EXPECT_EQ(d.y, c.y) << std::hex << c.flags;
        EXPECT_EQ(d.get_x(), 40);
        EXPECT_EQ(d.get_y(), 30);
    }
}

TEST_F(DialogTest, OwnRectangleSlideShowsOnlyInsideTheRestingOutline) {
    WM_HARNESS h(160, 120);
    h.set_background(GREEN);
    const DIALOG_EFFECT roll = {0x0050, 300, 1000, 0xC0};
    WM_DIALOG* d = new WM_DIALOG(40, 50, 60, 40, nullptr, nullptr, nullptr, nullptr, &roll);
    open(h, d);
    const INT_U32 t0 = effect_began(h, d);
    step_at(h, d, t0 + 150);
    ASSERT_EQ(d->y, 30); // halfway: 50 - 40 + 20
    h.frame();
    // Nothing of it above its resting top edge; its lower part inside.
    EXPECT_EQ(h.count(40, 30, 99, 49, GREEN), 60 * 20);
    EXPECT_EQ(h.pixel(60, 55), SILVER);
    EXPECT_EQ(h.pixel(60, 80), GREEN);
    delete d;
}

TEST_F(DialogTest, DrawsBodyAndBorderAndNothingAtAlphaZero) {
    WM_HARNESS h(120, 90);
    h.set_background(GREEN);
    // The shades follow the body colour, as the installer sets it up.
    frame_dark_colour = frame_light_colour = COLOUR_INVISIBLE;
    WM_STYLE_SET style;
    style.bg_colour = BLUE;
    style.shading_type = 4; // one pixel: light top and left, dark bottom and right
    style.drawing_flags = ssf_outstanding_border;
    style.shading_flags = 0x000F;
    WM_DIALOG* d = new WM_DIALOG(10, 10, 50, 40, nullptr, &style, nullptr, nullptr, &NO_EFFECT);
    open(h, d);
    EXPECT_EQ(h.pixel(30, 30), BLUE);
    EXPECT_EQ(h.pixel(9, 30), GREEN);
    EXPECT_EQ(h.pixel(60, 30), GREEN);
    // Shades derived from the body colour: 70 and 130 per cent.
    EXPECT_EQ(h.pixel(30, 10), 0xFF0000FFu); // light of pure blue stays 255
    EXPECT_EQ(h.pixel(30, 49), 0xFF0000B2u);
    EXPECT_EQ(h.pixel(59, 30), 0xFF0000B2u);

    d->close(false);
    h.frames(3);
    EXPECT_FALSE(d->visible);
    EXPECT_EQ(h.count(10, 10, 59, 49, GREEN), 50 * 40);
}

TEST_F(DialogTest, DarkensTheScreenBehindWhileOpen) {
    WM_HARNESS h(120, 90);
    h.set_background(0xFF808080);
    dialog_darken_background = 1;
    WM_DIALOG* d = new WM_DIALOG(10, 10, 50, 40, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    open(h, d);
    h.frames(2);
    EXPECT_EQ(h.pixel(100, 80), 0xFF404040u); // darkened once, not again
    EXPECT_EQ(h.pixel(30, 30), SILVER);
    d->close(false);
    h.frames(3);
    EXPECT_EQ(h.pixel(100, 80), 0xFF808080u);
}

TEST_F(DialogTest, TranslucentDialogIsBlendedOverTheScreen) {
    WM_HARNESS h(120, 90);
    h.set_background(0xFF000000);
    WM_STYLE_SET style;
    style.bg_colour = 0xFFC8C8C8;
    style.drawing_flags = 0;
    style.shading_flags = 0;
    const DIALOG_EFFECT fades = {0x0001, 300, 1000, 0xC0};
    WM_DIALOG* d = new WM_DIALOG(10, 10, 50, 40, nullptr, &style, nullptr, nullptr, &fades);
    open(h, d);
    const INT_U32 t0 = effect_began(h, d);
    step_at(h, d, t0 + 150);
    ASSERT_EQ(d->alpha, 127);
    h.frame();
    const COLOUR c = h.pixel(30, 30);
    const INT_S32 red = (c >> 16) & 0xFF;
    EXPECT_NEAR(red, 200 * 127 / 255, 2);
    EXPECT_EQ(c >> 24, 0xFFu);
    // Outside the dialog the screen keeps its own pixels.
    EXPECT_EQ(h.pixel(5, 5), 0xFF000000u);
    delete d;
}

TEST_F(DialogTest, SolidDragFollowsThePointerWithTheDraggingAlpha) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* d = new WM_DIALOG(40, 40, 100, 80, "Title", nullptr, nullptr, nullptr, &NO_EFFECT);
    open(h, d);
    // Press on the title.
    h.mouse_move(60, 45);
    h.mouse_down(1);
    h.frames(2);
    EXPECT_EQ(d->dragging, 1);
    EXPECT_EQ(d->alpha_target, 0xC0);
    h.mouse_move(90, 65);
    h.frames(2);
    EXPECT_EQ(d->x, 70);
    EXPECT_EQ(d->y, 60);
    EXPECT_EQ(d->content->x, 71);
    h.mouse_up(1);
    h.frames(2);
    EXPECT_EQ(d->dragging, 0);
    EXPECT_EQ(d->alpha_target, 255);
    EXPECT_EQ(d->get_x(), 70);
    delete d;
}

TEST_F(DialogTest, OutlineDragMovesOnlyOnRelease) {
    WM_HARNESS h(320, 240);
    h.set_background(0xFF000000);
    dialog_solid_drag = 0;
    WM_DIALOG* d = new WM_DIALOG(40, 40, 100, 80, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    // The pointer leaving the dialog with the outline is no press outside.
    d->close_on_click_outside = 1;
    open(h, d);
    h.mouse_move(50, 100); // free body area
    h.mouse_down(1);
    h.frames(2);
    ASSERT_EQ(d->dragging, 1);
    h.mouse_move(150, 120);
    h.frames(2);
    EXPECT_EQ(d->x, 40);
    EXPECT_EQ(d->drag_x, 140);
    EXPECT_EQ(d->drag_y, 60);
    h.mouse_up(1);
    h.frames(2);
    EXPECT_EQ(d->x, 140);
    EXPECT_EQ(d->y, 60);
    EXPECT_EQ(d->alpha_target, 255);
    delete d;
}

TEST_F(DialogTest, DragPointsSpareChildrenAndTheNoDragArea) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* d = new WM_DIALOG(40, 40, 100, 80, "Title", nullptr, nullptr, nullptr, &NO_EFFECT);
    d->add_child(new TEST_BOX(10, 30, 20, 20, GREEN), true);
    const INT_S16 top = d->content->y;
    EXPECT_TRUE(d->is_drag_point(50, 42));              // the title
    EXPECT_TRUE(d->is_drag_point(120, 110));            // free body
    EXPECT_FALSE(d->is_drag_point(55, top + 35));       // the child
    EXPECT_FALSE(d->is_drag_point(30, 50));             // outside
    d->no_drag_left = 0;
    d->no_drag_top = 0;
    d->no_drag_right = 99;
    d->no_drag_bottom = 10;
    EXPECT_FALSE(d->is_drag_point(50, 42));             // title inside the no-drag area
    EXPECT_TRUE(d->is_drag_point(120, 110));

    // A press on the child reaches the child and starts no drag.
    open(h, d);
    TEST_BOX* child = static_cast<TEST_BOX*>(d->content->nth_child(0));
    const INT_S32 inputs = child->inputs;
    h.mouse_move(55, static_cast<INT_S16>(top + 35));
    h.mouse_down(1);
    h.frames(2);
    EXPECT_EQ(d->dragging, 0);
    EXPECT_GT(child->inputs, inputs);
    h.mouse_up(1);
    delete d;
}

TEST_F(DialogTest, ChildResultsCloseTheDialog) {
    struct CASE {
        int child;
        int dialog;
        bool closes;
    } cases[] = {
        {WM_RESULT_CLOSE_DIALOG, WM_RESULT_NONE, true},
        {WM_RESULT_CLOSE_DIALOG_REBUILD, WM_RESULT_REBUILD_KEEP_POPUPS, true},
        {WM_RESULT_CLOSE_DIALOG_REBUILD_ALL, WM_RESULT_REBUILD_ALL, true},
        {WM_RESULT_REBUILD, WM_RESULT_REBUILD, false},
    };
    for (const CASE& c : cases) {
        WM_HARNESS h(320, 240);
        WM_DIALOG* d = new WM_DIALOG(40, 40, 100, 80, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
        TEST_BOX* child = new TEST_BOX(0, 0, 10, 10, GREEN);
        d->add_child(child, true);
        open(h, d);
        child->input_answer = c.child;
        EXPECT_EQ(d->process_input(), c.dialog) << c.child;
        EXPECT_EQ(d->alpha_target == 0, c.closes) << c.child;
        child->input_answer = 0;
        d->update(false);
        EXPECT_EQ(!d->visible, c.closes) << c.child;
        EXPECT_TRUE(is_open_popup(d));
        EXPECT_EQ(current_dialog, nullptr);
    }
}

TEST_F(DialogTest, AButtonInsideTakesThePressAndClosesTheDialog) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* d = new WM_DIALOG(40, 40, 140, 100, "Question", nullptr, nullptr, nullptr, &NO_EFFECT);
    // Closes on its release, not on the press.
    WM_BUTTON* ok = new WM_BUTTON(30, 10, 89, 39, &d->button_style, "OK", nullptr, button_close_callback, 1, nullptr,
                                  WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    d->add_child(ok, true);
    open(h, d);
    h.mouse_move(static_cast<INT_S16>(ok->x + 10), static_cast<INT_S16>(ok->y + 10));
    h.mouse_down(1);
    h.frames(2);
    EXPECT_EQ(d->dragging, 0);
    EXPECT_EQ(d->alpha_target, 255);
    h.mouse_up(1);
    h.frames(3);
    EXPECT_FALSE(d->visible);
    EXPECT_TRUE(is_open_popup(d));
}

TEST_F(DialogTest, ClickOutsideStartsTheCloseOnce) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* d = new WM_DIALOG(40, 40, 100, 80, nullptr, nullptr, nullptr, nullptr, nullptr);
    d->close_on_click_outside = 1;
    open(h, d);
    h.frames(400);
    ASSERT_EQ(d->y, 40);
    h.mouse_move(5, 5);
    h.mouse_down(1);
    EXPECT_EQ(d->process_input(), WM_RESULT_NONE);
    EXPECT_EQ(d->shown, 0);
    const INT_S16 target = d->slide_to_y;
    EXPECT_EQ(target, -80);
    step_at(h, d, 70000);
    step_at(h, d, 70150);
    const INT_S16 halfway = d->y;
    // Held on: the running close is not started again.
    d->process_input();
    EXPECT_EQ(d->y, halfway);
    EXPECT_EQ(d->slide_from_y, 40);
    h.mouse_up(1);
    delete d;
}

TEST_F(DialogTest, CloseAllDialogsRemovesOpenAndHiddenDialogs) {
    WM_HARNESS h(320, 240);
    WM_DIALOG* open_one = new WM_DIALOG(40, 40, 100, 80, nullptr, nullptr, nullptr, nullptr, nullptr);
    WM_DIALOG* hidden = new WM_DIALOG(60, 60, 100, 80, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    open(h, open_one);
    open(h, hidden);
    hidden->close(false);
    h.frames(2);
    ASSERT_FALSE(hidden->visible);
    close_all_dialogs();
    // The hidden one has no effect left to run: it goes at once.
    EXPECT_EQ(popup_list.count, 1);
    EXPECT_EQ(open_one->remove_when_closed, 1);
    h.frames(800);
    EXPECT_EQ(popup_list.count, 0);
}

TEST_F(DialogTest, EffectSettingsFromTheSkinFile) {
    TEMP_HOME home;
    TEMP_DIR dir;
    const std::string text = "flags\n  3\ndragging_alpha\n  288\nprogress_bar_animation_x_rate\n  -40\n";
    ASSERT_TRUE(write_file_bytes(dir.file("dialog_effects.cfg"), std::vector<unsigned char>(text.begin(), text.end())));
    FOLDER folder;
    ASSERT_TRUE(folder.set_native(dir.path().c_str()));
    DIALOG_EFFECT e = dialog_effect_defaults;
    PROGRESS_BAR_ANIMATION rates = {7, 7, 7};
    ASSERT_TRUE(read_dialog_effects(&folder, &e, &rates));
    EXPECT_EQ(e.flags, 3);
    EXPECT_EQ(e.open_delay, 300);     // missing: kept
    EXPECT_EQ(e.display_delay, 1000);
    EXPECT_EQ(e.dragging_alpha, 0x20); // low 8 bits
    EXPECT_EQ(rates.x_rate, -40);
    EXPECT_EQ(rates.y_rate, 0);        // missing: 0
    EXPECT_EQ(rates.update_rate, 0);

    TEMP_DIR empty;
    FOLDER none;
    ASSERT_TRUE(none.set_native(empty.path().c_str()));
    DIALOG_EFFECT kept = dialog_effect_defaults;
    EXPECT_FALSE(read_dialog_effects(&none, &kept, nullptr));
    EXPECT_EQ(kept.flags, 0x047C);

    EXPECT_STREQ(dialog_effect_text(&dialog_effect_defaults),
                 "Flags: 0x047C, Open Delay: 300, Displaying Delay 1000, Alpha 0xC0");
}

} // namespace
