// Scroll bars driven as a user would: slider positions, paging, held-button
// timing, dragging, the wheel and keys, through the window-manager harness.
#include "wm_harness.h"

#include "controls/scrollbar.h"
#include "graphics/image_cache.h"
#include "host/host.h"
#include "platform/input.h"
#include "wm/style_set.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const COLOUR TRACK = 0xFF203040;
const COLOUR SLIDER = 0xFFE0C020;
const COLOUR BUTTON = 0xFF40A0E0;
const COLOUR ARROW = 0xFF00FF00;

// Tallies the bar's callbacks. `last` starts at -1, outside every range used here, so a test can
// tell whether any call happened.
struct EVENTS {
    int calls = 0;
    INT_S32 last = -1;
};

// Reads the value back through the bar's own parameter at the moment of the call. `last` therefore
// shows what the bar had already stored, not what the test set afterwards.
int count_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void* user) {
    EVENTS* e = static_cast<EVENTS*>(user);
    ++e->calls;
    e->last = static_cast<WM_SCROLLBAR*>(object)->value->get_value();
    return 0;
}

// A bar on screen 0 of a 160 x 120 harness, flat look, driven clock.
struct BAR_FIXTURE {
    WM_HARNESS h{160, 120, 1, 0};
    // The arguments are type, start value, minimum and maximum. The value starts at 0 in 0..100,
    // and the expected slider columns and steps below all assume this range.
    PARAMETER value{INT_S32_TYPE, 0, 0, 100};
    EVENTS events;
    WM_SCROLLBAR* bar = nullptr;

    BAR_FIXTURE(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32 kind, INT_S16 slider = 10,
                INT_S16 button = 15) {
        // The warning boxes are cleared first so that `headless_box_count` afterwards counts only
        // the warnings raised while this bar was built.
        headless_clear_boxes();
        // The positional form takes corners, slider and button lengths, the parameter, kind, look
        // flags (0 is the flat look), the four colours, callback, event id and user pointer.
        // `&events` comes back as `user` in `count_event`.
        bar = new WM_SCROLLBAR(x1, y1, x2, y2, slider, button, &value, kind, 0, &TRACK, &SLIDER, &BUTTON, &ARROW,
                               true, count_event, 0, &events);
        h.wm().screens[0]->add_child(bar, false);
        // The whole screen is invalidated and one frame is run, so pixel checks start from a fully
        // drawn bar.
        h.wm().screens[0]->invalidate();
        h.frame();
    }
    void set(INT_S32 v) {
        // The parameter is changed behind the bar's back. The bar takes up the change during the
        // following frame's pass.
        value.set_value(v);
        h.frame();
    }
};

// Slider columns (horizontal) or rows (vertical) for a value.
std::pair<INT_S32, INT_S32> slider_span(const WM_SCROLLBAR& bar, INT_S32 v) {
    // For a horizontal bar `slider_position` gives the column just after the slider. For a
    // vertical bar it gives the slider's first row. Example: horizontal value 0 gives 20, so the
    // slider spans 10..19.
    const INT_S32 p = bar.slider_position(v);
    if (bar.is_horizontal()) return {p - bar.slider_length, p - 1};
    return {p, p + bar.slider_length - 1};
}

TEST(Scrollbar, SliderPositionsAlongBothAxes) {
    {
    // Horizontal kind 0 at x = 10, width 110, slider 10, range 0..100.
    BAR_FIXTURE f(10, 20, 119, 35, WM_SCROLLBAR_HORIZONTAL);
    // Travel is the width less the slider: 110 - 10 = 100. Track start is x1 plus the slider: 10 +
    // 10 = 20. One value step is therefore one pixel, so value 50 puts the slider on 60..69.
    EXPECT_EQ(f.bar->travel, 100);
    EXPECT_EQ(f.bar->track_start, 20);
    struct {
        INT_S32 value, first, last;
    } across[] = {{0, 10, 19}, {50, 60, 69}, {100, 110, 119}};
    for (const auto& c : across) {
        f.set(c.value);
        EXPECT_EQ(slider_span(*f.bar, c.value), std::make_pair(c.first, c.last)) << c.value;
        // The flat slider face lies inside its columns, the track beside it.
        EXPECT_EQ(f.h.pixel(static_cast<INT_S16>(c.first + 4), 27), SLIDER) << c.value;
        // The probe goes 10 columns left of the slider where there is room, otherwise 10 right.
        // This gives 29 for value 0, 50 for value 50 and 100 for value 100, all on track inside
        // 10..119.
        const INT_S16 beside = static_cast<INT_S16>(c.first > 40 ? c.first - 10 : c.last + 10);
        EXPECT_EQ(f.h.pixel(beside, 27), TRACK) << c.value;
    }
    }

    // Vertical kind 2 at y = 0, height 110: the maximum at the top.
    BAR_FIXTURE g(0, 0, 15, 109, WM_SCROLLBAR_VERTICAL);
    // In a vertical bar the value runs upward. 100 puts the slider on rows 0..9, and 0 puts it on
    // rows 100..109 (travel 110 - 10).
    g.set(100);
    EXPECT_EQ(slider_span(*g.bar, 100), std::make_pair(0, 9));
    EXPECT_EQ(g.h.pixel(7, 5), SLIDER);
    g.set(0);
    EXPECT_EQ(slider_span(*g.bar, 0), std::make_pair(100, 109));
    EXPECT_EQ(g.h.pixel(7, 104), SLIDER);
    // Row 5 turns back to track colour once the slider leaves it, so the old slider is erased, not
    // just overdrawn.
    EXPECT_EQ(g.h.pixel(7, 5), TRACK);
}

TEST(Scrollbar, SettingsRecordSetsEveryPartAsThePositionalForm) {
    BAR_FIXTURE f(10, 20, 119, 35, WM_SCROLLBAR_HORIZONTAL_BUTTONS, 12, 14);
    WM_SCROLLBAR_SETTINGS settings;
    settings.x1 = 10;
    settings.y1 = 40;
    settings.x2 = 119;
    settings.y2 = 55;
    settings.slider = 12;
    settings.button = 14;
    settings.parameter = &f.value;
    settings.bar_kind = WM_SCROLLBAR_HORIZONTAL_BUTTONS;
    settings.track = &TRACK;
    settings.slider_colour = &SLIDER;
    settings.button_colour = &BUTTON;
    settings.arrow = &ARROW;
    settings.callback = count_event;
    settings.user = &f.events;
    // The second bar is built from the record with the same values as `f.bar`, only 20 rows lower.
    // Every derived length and colour, and then every pixel, must match the positional form.
    WM_SCROLLBAR* recorded = new WM_SCROLLBAR(settings);
    f.h.wm().screens[0]->add_child(recorded, false);
    f.h.wm().screens[0]->invalidate();
    f.set(40);
    EXPECT_EQ(recorded->slider_length, f.bar->slider_length);
    EXPECT_EQ(recorded->button_length, f.bar->button_length);
    EXPECT_EQ(recorded->travel, f.bar->travel);
    EXPECT_EQ(recorded->track_start, f.bar->track_start);
    EXPECT_EQ(recorded->slider_colour, SLIDER);
    EXPECT_EQ(recorded->button_colour, BUTTON);
    EXPECT_EQ(recorded->arrow_colour, ARROW);
    // Both bars show the value alike, one 20 rows below the other.
    for (INT_S16 px = 10; px <= 119; ++px)
        for (INT_S16 py = 20; py <= 35; ++py)
            ASSERT_EQ(f.h.pixel(px, py), f.h.pixel(px, static_cast<INT_S16>(py + 20))) << px << "," << py;
}

TEST(Scrollbar, BadDimensionsAreWidenedWithWarnings) {
    // A bar three pixels wide (x 10..12) with a slider of 2. Both the width and the slider are
    // raised to 4, and each correction raises its own warning box with its own code.
    BAR_FIXTURE f(10, 10, 12, 60, WM_SCROLLBAR_VERTICAL, 2);
    EXPECT_EQ(f.bar->slider_length, 4);
    EXPECT_EQ(f.bar->width, 4);
    ASSERT_EQ(headless_box_count(), 2);
    EXPECT_NE(std::string(headless_box(0)).find("0020"), std::string::npos);
    EXPECT_NE(std::string(headless_box(1)).find("0021"), std::string::npos);
}

TEST(Scrollbar, BarTooShortForItsButtonsIsLaidOutSmaller) {
    {
    // 30 pixels cannot hold a slider of 10 and two buttons of 15.
    BAR_FIXTURE f(0, 0, 29, 15, WM_SCROLLBAR_HORIZONTAL_BUTTONS);
    EXPECT_EQ(headless_box_count(), 1);
    EXPECT_EQ(f.bar->button_length, 10);
    EXPECT_EQ(f.bar->travel, 0);
    // Grown back at a resize, it keeps working.
    f.bar->button_length = 15;
    // After the resize to 100, the travel is recomputed from the restored 15-pixel buttons: 100 -
    // 2 * 15 - 10 = 60.
    f.bar->resize(100, 16, false);
    EXPECT_EQ(f.bar->travel, 100 - 30 - 10);
    }
    // Kind 0 of the same short width needs no warning.
    BAR_FIXTURE g(0, 0, 29, 15, WM_SCROLLBAR_HORIZONTAL);
    EXPECT_EQ(headless_box_count(), 0);
    // Without buttons only the slider is subtracted: 30 - 10 = 20. That fits, so no warning is
    // raised.
    EXPECT_EQ(g.bar->travel, 20);
}

TEST(ScrollbarDeath, InvalidParametersAreFatal) {
    // Each bad parameter aborts construction with its own code. The cases are a null parameter, a
    // pointer-typed one, and one whose minimum (5) lies above its maximum (0).
    PARAMETER pointer(POINTER_TYPE, 0, 0, 0);
    PARAMETER crossed(INT_S32_TYPE, 0, 0, 0);
    crossed.minimum.s32 = 5;
    EXPECT_DEATH(WM_SCROLLBAR(0, 0, 10, 10, 10, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, true,
                              nullptr, 0, nullptr),
                 "0072");
    EXPECT_DEATH(WM_SCROLLBAR(0, 0, 10, 10, 10, 0, &pointer, 0, 0, nullptr, nullptr, nullptr, nullptr, true,
                              nullptr, 0, nullptr),
                 "0073");
    EXPECT_DEATH(WM_SCROLLBAR(0, 0, 10, 10, 10, 0, &crossed, 0, 0, nullptr, nullptr, nullptr, nullptr, true,
                              nullptr, 0, nullptr),
                 "0070");
}

TEST(Scrollbar, HeldButtonStepsThenRepeats) {
    // Horizontal with buttons: more button at columns 145..159.
    BAR_FIXTURE f(0, 0, 159, 15, WM_SCROLLBAR_HORIZONTAL_BUTTONS);
    // The clock is set before the press so the repeat timing counts from a known time.
    f.h.set_time(5000);
    f.h.mouse_move(152, 8);
    f.h.mouse_down(1);
    f.h.frame();
    // The press steps once at once. A repeat then needs more than 500 ms held: nothing happens at
    // 500, a step comes at 501. Later repeats need more than 60 ms: nothing at +60, a step at +61.
    EXPECT_EQ(f.value.get_value(), 1);
    f.h.advance(500);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 1) << "500 ms is not more than the delay";
    f.h.advance(1);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 2);
    f.h.advance(60);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 2);
    f.h.advance(1);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 3);
    // Leaving the bar with the button held stops the repeat.
    f.h.mouse_move(152, 60);
    f.h.frame();
    f.h.advance(1000);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 3);
    EXPECT_EQ(f.bar->held_part, WM_SCROLLBAR_NO_PART);
    f.h.mouse_up(1);
    f.h.frame();
    // One callback per step. Leaving the bar and releasing the button add none.
    EXPECT_EQ(f.events.calls, 3);
}

TEST(Scrollbar, TrackPagesAndSliderGrabsWithoutMoving) {
    BAR_FIXTURE f(10, 20, 119, 35, WM_SCROLLBAR_HORIZONTAL);
    f.bar->page_step = 10;
    f.set(50); // slider on the columns 60..69
    // Column 30 is on the track left of the slider (60..69). The click moves one page toward the
    // minimum, 50 - 10 = 40, without starting a drag.
    f.h.click(30, 27, 1);
    EXPECT_EQ(f.value.get_value(), 40);
    EXPECT_FALSE(f.bar->dragging);

    f.set(50);
    f.h.mouse_move(65, 27);
    f.h.mouse_down(1);
    f.h.frame();
    EXPECT_TRUE(f.bar->dragging);
    // The grab offset is the press column less the slider's first column: 65 - 60 = 5.
    EXPECT_EQ(f.bar->grab_offset, 5);
    EXPECT_EQ(f.value.get_value(), 50) << "grabbing alone changes nothing";
    f.h.mouse_move(75, 27);
    f.h.frame();
    // While dragging, the value is (pointer - grab_offset + slider_length) - track_start. At 75
    // that gives 75 - 5 + 10 - 20 = 60. At 17 it gives 22 - 20 = 2. At 16 it would give 1, but it
    // is snapped to the minimum.
    EXPECT_EQ(f.value.get_value(), 60);
    // The drag goes on outside the bar, and ends at the ends of the track.
    f.h.mouse_move(200, 90);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 100);
    f.h.mouse_move(17, 90); // q = 22
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 2);
    f.h.mouse_move(16, 90); // q = 21, within one pixel of the start
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 0);
    f.h.mouse_up(1);
    f.h.frame();
    EXPECT_FALSE(f.bar->dragging);
}

TEST(Scrollbar, WheelGoesToTheScrollTargetWherever) {
    BAR_FIXTURE f(10, 20, 119, 35, WM_SCROLLBAR_HORIZONTAL);
    // Each new bar makes itself the wheel's target, so the wheel reaches it even with the pointer
    // at (150, 100), outside the bar.
    EXPECT_EQ(scroll_target, f.bar);
    f.set(98);
    f.h.mouse_move(150, 100);
    for (int i = 0; i < 3; ++i) f.h.wheel(120);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 100) << "clamped";
    f.set(10);
    for (int i = 0; i < 3; ++i) f.h.wheel(120);
    f.h.frame();
    // One value step per wheel notch of 120: 10 + 3 = 13. From 98 the same three notches stop at
    // the maximum. The zero count shows the bar consumed the wheel turns.
    EXPECT_EQ(f.value.get_value(), 13);
    EXPECT_EQ(mouse_wheel_count, 0);

    // A destroyed bar leaves no scroll target behind.
    f.h.wm().screens[0]->remove_child(f.bar, true, false);
    // With destruction requested, removal clears `scroll_target`, so the wheel is not sent to a
    // deleted bar.
    EXPECT_EQ(scroll_target, nullptr);
}

TEST(Scrollbar, KeysOfAVerticalBar) {
    BAR_FIXTURE f(0, 0, 15, 109, WM_SCROLLBAR_VERTICAL);
    f.bar->focusable = 1;
    f.bar->page_step = 25;
    // `focusable` must be set before `take_focus` so the bar can receive keys.
    f.bar->take_focus();
    f.set(40);
    f.h.key(VK_HOME);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 40) << "Home alone does nothing";
    f.h.key(VK_PRIOR);
    f.h.frame();
    // In a vertical bar Page Up raises the value by `page_step`: 40 + 25 = 65.
    EXPECT_EQ(f.value.get_value(), 65);
    f.h.key(VK_UP);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 66);
    f.h.key_down(VK_LCONTROL);
    f.h.key(VK_DOWN);
    f.h.frame();
    // With Control held, Down moves a page instead of one step: 66 - 25 = 41. Home and End jump to
    // the maximum and minimum.
    EXPECT_EQ(f.value.get_value(), 41);
    f.h.key(VK_HOME);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 100);
    f.h.key(VK_END);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 0);
    f.h.key_up(VK_LCONTROL);
    // A key the bar does not use stays for others.
    f.h.key(VK_ESCAPE);
    f.h.frame();
    EXPECT_EQ(last_key, VK_ESCAPE);
}

TEST(Scrollbar, DisabledBarIgnoresInputButReportsOwnerChanges) {
    BAR_FIXTURE f(10, 20, 119, 35, WM_SCROLLBAR_HORIZONTAL);
    // The bar is disabled and redrawn. Clicks and the wheel then change nothing and send no
    // callback.
    f.bar->enabled = 0;
    f.bar->show(false);
    f.h.frame();
    f.h.click(100, 27, 1);
    f.h.wheel(120);
    f.h.frame();
    EXPECT_EQ(f.value.get_value(), 0);
    EXPECT_EQ(f.events.calls, 0);
    f.value.set_value(30);
    f.h.frame();
    f.h.frame();
    // A change made by the owner is still reported while the bar is disabled. It is reported once,
    // not again at the second frame.
    EXPECT_EQ(f.events.calls, 1) << "once, at the next pass";
    EXPECT_EQ(f.events.last, 30);
}

TEST(Scrollbar, InvertedBarMirrorsWithinItsRange) {
    WM_HARNESS h(160, 120, 1, 0);
    // The value is 20 in the range 10..30.
    PARAMETER value(INT_S32_TYPE, 20, 10, 30);
    WM_SCROLLBAR* bar = new WM_SCROLLBAR(10, 20, 119, 35, 10, 0, &value, WM_SCROLLBAR_HORIZONTAL, 0, &TRACK,
                                         &SLIDER, &BUTTON, &ARROW, true, nullptr, 0, nullptr);
    bar->inverted = 1;
    h.wm().screens[0]->add_child(bar, false);
    h.frame();
    for (int i = 0; i < 3; ++i) h.wheel(120);
    h.frame();
    // Three steps up on the mirrored value are three down on the value.
    EXPECT_EQ(value.get_value(), 17);
}

// Skin pictures by name, each one plain colour, served by the cache's loader.
std::map<std::string, COLOUR> skin_pictures;

// Fills a 2 x 2 picture with the named colour, stepping rows by the stride. It scales the picture
// when a size is asked for. An unknown name returns false, which makes the skin load fail.
bool skin_loader(IMAGE* image, FOLDER*, const char* name, INT_S16 w, INT_S16 h) {
    auto it = skin_pictures.find(name);
    if (it == skin_pictures.end()) return false;
    image->set_size(2, 2);
    for (int i = 0; i < 4; ++i) image->pixels[(i / 2) * image->stride + i % 2] = it->second;
    if (w != -1 || h != -1) image->scale(w, h, false);
    return true;
}

struct SKINNED : ::testing::Test {
    void SetUp() override {
        skin_pictures.clear();
        image_cache_loader = skin_loader;
    }
    void TearDown() override {
        // Clearing the global cache keeps pictures loaded in one test from serving the next.
        // Removing the loader leaves later tests without it.
        global_image_cache.clear();
        image_cache_loader = nullptr;
    }
};

TEST(ScrollbarDraw, HeldButtonExchangesItsColoursAndShowsItsArrow) {
    // Vertical with buttons, flat look: more button box rows 2..16.
    BAR_FIXTURE f(0, 0, 15, 109, WM_SCROLLBAR_VERTICAL_BUTTONS, 10, 15);
    f.set(50);
    EXPECT_EQ(f.h.pixel(4, 4), BUTTON);
    EXPECT_GT(f.h.count(3, 3, 12, 15, ARROW), 3) << "an up arrow in the more button";
    EXPECT_EQ(f.h.count(0, 17, 15, 92, ARROW), 0);
    f.h.mouse_move(8, 8);
    f.h.mouse_down(1);
    f.h.frame();
    f.h.frame();
    // Two frames after the press, the top button (the more button of a vertical bar) counts as
    // held.
    EXPECT_EQ(f.bar->held_part, WM_SCROLLBAR_MORE_BUTTON);
    EXPECT_EQ(f.h.pixel(4, 4), 0xFF000000u) << "the held button's colours are exchanged";
    f.h.mouse_up(1);
    f.h.frames(2);
    EXPECT_EQ(f.h.pixel(4, 4), BUTTON);
    // Hover colour without alpha changes nothing; with alpha it marks the part.
    f.h.mouse_move(8, 40);
    f.h.frames(2);
    EXPECT_EQ(f.h.pixel(4, 4), BUTTON);
    f.bar->hover_colour = 0xFFFF00FF;
    f.h.mouse_move(8, 8);
    f.h.frames(2);
    EXPECT_EQ(f.h.pixel(4, 4), 0xFFFF00FFu);
    // Row 100 lies in the less button at the bottom, which the pointer is not over.
    EXPECT_EQ(f.h.pixel(3, 100), BUTTON) << "the less button is not hovered";
}

TEST(ScrollbarDraw, ShadedLookLaysTheIndentedFrameOverTheOutline) {
    // Vertical, shaded, 15 x 56 at (4, 4); the slider on the rows 22 to 31.
    WM_HARNESS h(24, 64, 1, 0);
    const COLOUR back = 0xFFF0F0F0, dark = 0xFF808080, light = 0xFFFFFFFF;
    h.set_background(back);
    PARAMETER value(INT_S32_TYPE, 60, 0, 100);
    WM_SCROLLBAR* bar = new WM_SCROLLBAR(4, 4, 18, 59, 10, 15, &value, WM_SCROLLBAR_VERTICAL, WM_SCROLLBAR_SHADED,
                                         &TRACK, &SLIDER, &BUTTON, &ARROW, true, nullptr, 0, nullptr);
    h.wm().screens[0]->add_child(bar, false);
    h.wm().screens[0]->invalidate();
    h.frames(2);
    // Column 11 is mid-bar. Row 45 is on the track below the slider, and row 27 is inside the
    // slider's rows 22..31.
    EXPECT_EQ(h.pixel(11, 45), TRACK);
    EXPECT_EQ(h.pixel(11, 27), SLIDER);
    EXPECT_EQ(h.pixel(4, 4), back) << "outside the rounded corner";
    // The outer frame, two pixels wide and indented: dark above and left,
    // light below and right, over the outline's straight runs.
    struct {
        INT_S16 x, y;
        COLOUR colour;
    } frame[] = {{4, 30, dark}, {5, 30, dark}, {11, 4, dark}, {11, 5, dark},
                 {18, 30, light}, {17, 30, light}, {11, 59, light}, {11, 58, light}};
    for (const auto& f : frame) EXPECT_EQ(h.pixel(f.x, f.y), f.colour) << f.x << "," << f.y;
    // Of the outline only the ends of its runs are left.
    EXPECT_EQ(h.count(4, 4, 18, 59, outline_colour), 6);
    for (auto at : {std::pair<INT_S16, INT_S16>{9, 5}, {13, 5}, {5, 9}, {17, 9}, {9, 58}, {13, 58}})
        EXPECT_EQ(h.pixel(at.first, at.second), outline_colour) << at.first << "," << at.second;
}

TEST_F(SKINNED, CompleteSkinDrawsPicturesIncompleteDrawsColours) {
    const COLOUR bar = 0xFF111111, slider = 0xFF222222, slider_down = 0xFF333333, less = 0xFF444444,
                 less_down = 0xFF555555, more = 0xFF666666, more_down = 0xFF777777, bar_disabled = 0xFF888888;
    skin_pictures = {{"sb_bar", bar},          {"sb_slider_up", slider}, {"sb_slider_down", slider_down},
                     {"sb_less_up", less},     {"sb_less_down", less_down}, {"sb_more_up", more},
                     {"sb_more_down", more_down}, {"sb_bar_disabled", bar_disabled}};
    BAR_FIXTURE f(0, 20, 159, 35, WM_SCROLLBAR_HORIZONTAL_BUTTONS, 10, 15);
    // All eight pictures exist, so the skin loads and the bar draws with pictures instead of
    // colours.
    ASSERT_TRUE(f.bar->load_skin("$APP", "sb", nullptr));
    f.set(0);
    f.bar->show(false);
    f.h.frame();
    EXPECT_EQ(f.h.pixel(5, 27), less);
    EXPECT_EQ(f.h.pixel(154, 27), more);
    // At the minimum, the slider sits just after the 15-pixel less button, on columns 15..24.
    EXPECT_EQ(f.h.pixel(20, 27), slider) << "slider at the minimum, just after the less button";
    EXPECT_EQ(f.h.pixel(80, 27), bar);
    // Held more button: its "_down" picture.
    f.h.mouse_move(154, 27);
    f.h.mouse_down(1);
    f.h.frames(2);
    EXPECT_EQ(f.h.pixel(154, 27), more_down);
    f.h.mouse_up(1);
    // Disabled: the disabled track, and the normal slider (it has no disabled picture).
    f.bar->enabled = 0;
    f.bar->show(false);
    f.h.frames(2);
    EXPECT_EQ(f.h.pixel(80, 27), bar_disabled);
    // For a horizontal bar `slider_position` is the column after the slider, so 5 columns back
    // lies inside it.
    EXPECT_EQ(f.h.pixel(f.bar->slider_position(f.value.get_value()) - 5, 27), slider);
    // Without one of the button pictures (no "sc_more_down") the bar draws
    // itself with colours.
    for (const char* part : {"_bar", "_slider_up", "_slider_down", "_less_up", "_less_down", "_more_up"})
        skin_pictures[std::string("sc") + part] = bar;
    // The "sc" set lacks its held more-button picture, so the load fails and the bar falls back to
    // colours, showing TRACK again.
    EXPECT_FALSE(f.bar->load_skin("$APP", "sc", nullptr));
    f.bar->show(false);
    f.h.frames(2);
    EXPECT_EQ(f.h.pixel(80, 27), TRACK);
}

TEST(Scrollbar, StyleSetGivesKindLookAndState) {
    WM_HARNESS h(160, 120, 1, 0);
    PARAMETER value(INT_S32_TYPE, 0, 0, 10);
    struct {
        INT_U32 extended, drawing;
        INT_U16 shading;
        INT_S32 kind;
        INT_U8 look;
    } cases[] = {
        {ssef_sb_horizontal, 0, 0x0F, WM_SCROLLBAR_HORIZONTAL, 0},
        {ssef_sb_horizontal | ssef_sb_with_buttons, ssf_hfading, 0x1F, WM_SCROLLBAR_HORIZONTAL_BUTTONS, 0x5},
        {0, ssf_vfading | ssf_dont_resize_image, 0x0F, WM_SCROLLBAR_VERTICAL, 0x12},
        {ssef_sb_with_buttons, 0, 0x8F, WM_SCROLLBAR_VERTICAL_BUTTONS, 0x1},
    };
    // The horizontal extended flag picks a horizontal kind, and the buttons flag adds buttons.
    // Neither flag gives the plain vertical kind. The look flags come from the drawing and shading
    // flags.
    for (const auto& c : cases) {
        WM_STYLE_SET style;
        style.extended_flags = c.extended;
        style.drawing_flags = c.drawing;
        style.shading_flags = c.shading;
        WM_SCROLLBAR bar(0, 0, 99, 99, &value, &style, nullptr, 0, nullptr);
        EXPECT_EQ(bar.kind, c.kind) << c.extended;
        EXPECT_EQ(bar.flags, c.look) << c.extended;
        EXPECT_EQ(bar.slider_length, style.scrollbar_slider_width);
        EXPECT_EQ(bar.track_colour, style.bg_colour);
        EXPECT_EQ(bar.arrow_colour, style.fg_colour);
    }
    WM_STYLE_SET style;
    // The disabled drawing flag builds the bar disabled. The shading base colour becomes the bar's
    // colour.
    style.drawing_flags = ssf_disabled;
    style.shading_base_colour = 0xFF123456;
    WM_SCROLLBAR bar(0, 0, 15, 99, &value, &style, nullptr, 0, nullptr);
    EXPECT_EQ(bar.enabled, 0);
    EXPECT_EQ(bar.colour, 0xFF123456u);
    EXPECT_EQ(scroll_target, &bar) << "the newest bar takes the wheel";
}

} // namespace
