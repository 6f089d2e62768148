// Buttons driven as a user drives them: clicks, held buttons against the
// driven clock, keys, hovering, dragging; sizes and captions.
#include "button_fixture.h"

#include "foundation/folder.h"
#include "host/host_audio.h"
#include "host/host_window.h"
#include "platform/sound_buffer.h"
#include "platform/sound_mixer.h"
#include "test_support.h"
#include "wav_builder.h"
#include "wm/frame_update.h"
#include "wm_test_objects.h"

using namespace button_fixture;

namespace {

// Drives WM_BUTTON the way a user does: each test queues pointer or key input on a WM_HARNESS,
// runs frames, and checks what the button's callbacks saw, its down, held and focus state, the
// cursor shape, or drawn pixels. Every button built by make reports to the one shared EVENTS
// record through record_event, so the order and count of entries in events.seen is what most tests
// assert. Buttons that are made directly and handed to add need their own frame before input
// reaches them. The ButtonSound subclass adds a temporary folder and headless audio for the
// click-sound test.
class Button : public ControlTest {
protected:
    // Shared by every button that make builds; record_event appends one entry per callback and
    // returns events.answer, so a test sets answer before the event it wants to steer.
    EVENTS events;

    // A 20 x 10 button at (4, 4) on a 64 x 48 screen.
    WM_BUTTON* make(WM_HARNESS& h, INT_U8 notify, const char* caption = "") {
        // The corners are inclusive, so (4, 4) to (23, 13) is 20 x 10 pixels; there is no hint,
        // event id is 7 and &events is the user pointer that record_event casts back.
        WM_BUTTON* b = new WM_BUTTON(4, 4, 23, 13, &style, caption, nullptr, record_event, 7, &events, notify);
        add(h, b);
        // This frame runs the full redraw that add asked for, so the button is laid out and drawn
        // before the test queues any input.
        h.frame();
        return b;
    }
};

TEST_F(Button, PressThenReleaseCallsTwiceNotReleasingThenReleasing) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    h.mouse_move(10, 8);
    h.mouse_down(1);
    h.frame();
    // down is already set during the press frame, before any release is seen.
    EXPECT_EQ(b->down, 1);
    EXPECT_EQ(focus_object, nullptr) << "not focusable";
    h.mouse_up(1);
    h.frame();
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].releasing, 0);
    EXPECT_EQ(events.seen[1].releasing, 1);
    // record_event copies releasing while the callback runs; once the call returns the field is
    // back to 0.
    EXPECT_EQ(b->releasing, 0) << "only while the callback runs";
    EXPECT_EQ(b->down, 0);
}

// process_input is called directly instead of a frame so that its return value can be read; the
// press returns NONE because only release is notified.
TEST_F(Button, InputResultIsTheCallbacksOrHandledButZeroForMenuItems) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_RELEASE);
    struct CASE {
        INT_U8 menu_item;
        int answer;
        int expected;
    } cases[] = {{0, 0, WM_RESULT_HANDLED}, {0, WM_RESULT_REBUILD, WM_RESULT_REBUILD}, {1, 0, WM_RESULT_NONE}};
    for (const CASE& c : cases) {
        b->menu_item = c.menu_item;
        events.answer = c.answer;
        h.mouse_move(10, 8);
        h.mouse_down(1);
        // Each case starts with a fresh press at the same point, so a case never depends on the
        // one before it.
        EXPECT_EQ(b->process_input(), WM_RESULT_NONE);
        h.mouse_up(1);
        EXPECT_EQ(b->process_input(), c.expected) << int(c.menu_item) << " " << c.answer;
    }
}

// The first repeat needs strictly more than 300 ms, then each later one more than 30 ms since the
// last: 300 gives none, 301 gives the first, 331 none, 332 the second, 342 none, 363 the third,
// and 463 only the fourth, because a long gap still yields one repeat per frame.
TEST_F(Button, AutoRepeatFirstAfterMoreThan300MsThenEachMoreThan30MsAndNoReleaseAfter) {
    WM_HARNESS h(64, 48, 1, 0); // the clock moves only when told
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_REPEAT | WM_BUTTON_NOTIFY_RELEASE);
    h.mouse_move(10, 8);
    h.mouse_down(1);
    h.frame();
    // The press frame's tick is the base that every step and repeat tick is measured from.
    INT_U32 pressed = frame_tick;
    // (advance before the frame, repeats expected so far)
    struct STEP {
        INT_U32 advance;
        size_t repeats;
    } steps[] = {{300, 0}, {1, 1}, {0, 1}, {30, 1}, {1, 2}, {10, 2}, {21, 3}, {100, 4}};
    for (const STEP& s : steps) {
        h.advance(s.advance);
        h.frame();
        EXPECT_EQ(events.seen.size(), s.repeats) << "at " << frame_tick - pressed << " ms";
    }
    for (const SEEN& e : events.seen) {
        EXPECT_EQ(e.releasing, 0);
        EXPECT_EQ(e.repeating, 1);
    }
    // These are exact because the harness clock moves only through advance, so 301 and 332 minus
    // 301 are the whole story.
    EXPECT_EQ(events.seen[0].tick - pressed, 301u);
    EXPECT_EQ(events.seen[1].tick - events.seen[0].tick, 31u);
    h.mouse_up(1);
    h.frame();
    // NOTIFY_RELEASE is set, yet once the button has repeated the release adds nothing, so the
    // count stays at the four repeats.
    EXPECT_EQ(events.seen.size(), 4u) << "a release after repeating fires nothing";
    EXPECT_EQ(b->down, 0);
}

TEST_F(Button, AClickRightAfterAnEarlierSiblingsClickCounts) {
    WM_HARNESS h;
    WM_BUTTON* first = make(h, WM_BUTTON_NOTIFY_RELEASE);
    WM_BUTTON* second = new WM_BUTTON(30, 4, 49, 13, &style, "", nullptr, record_event, 8, &events, 0x2);
    add(h, second);
    // The first's release ends that frame's walk before the second sees
    // the button go up; its next press is still a press.
    h.click(10, 8, 1);
    h.click(35, 8, 1);
    h.click(10, 8, 1);
    EXPECT_EQ(events.seen.size(), 3u);
    // After three clicks nothing is left held, so the first button is ready for the next press.
    EXPECT_EQ(first->held, 0);
}

// With only RELEASE_OUTSIDE asked, leaving the button while held keeps the down look, and letting
// go off the button is the one event, reported with releasing set.
TEST_F(Button, ReleasedOffTheButtonFiresReleaseOutsideNotRelease) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_RELEASE_OUTSIDE);
    h.mouse_move(10, 8);
    h.mouse_down(1);
    h.frame();
    h.mouse_move(40, 30);
    h.frame();
    EXPECT_EQ(b->down, 1) << "normal mode: the down look follows the held button";
    h.mouse_up(1);
    h.frame();
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].releasing, 1);

    // Released inside instead: no release-outside, and release is not asked.
    b->notify = WM_BUTTON_NOTIFY_RELEASE_OUTSIDE;
    // This second click is released over the button, which is not a release outside, so the count
    // stays at one.
    h.click(10, 8, 1);
    EXPECT_EQ(events.seen.size(), 1u);
}

TEST_F(Button, ConfirmKeyOnTheFocusedButtonAndTheShortcutKeyPressAndRelease) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    h.mouse_move(50, 40); // the pointer is elsewhere throughout
    // Return is sent while the button cannot take focus at all, so nothing may fire.
    h.key_down(VK_RETURN);
    h.frame();
    EXPECT_TRUE(events.seen.empty()) << "Return reaches only the focused button";
    h.key_up(VK_RETURN);

    // focusable must be set first; take_focus only then makes this the focused button that Return
    // reaches.
    b->focusable = 1;
    b->take_focus();
    h.key_down(VK_RETURN);
    h.frame();
    EXPECT_EQ(b->down, 1);
    h.key_up(VK_RETURN);
    h.frame();
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[1].releasing, 1);

    // Focus is cleared so the shortcut key, not Return on a focused button, produces the next
    // press and release.
    focus_object = nullptr;
    b->set_shortcut_key('S');
    h.key_down('S');
    h.frame();
    h.key_up('S');
    h.frame();
    ASSERT_EQ(events.seen.size(), 4u);
    EXPECT_EQ(events.seen[2].releasing, 0);
    EXPECT_EQ(events.seen[3].releasing, 1);
}

// A menu item is armed by a release over it even when the press began elsewhere, which lets a drag
// from a menu title finish on an item.
TEST_F(Button, MenuItemFiresOnAReleaseOverItAfterAPressElsewhere) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_RELEASE);
    b->menu_item = 1;
    h.mouse_move(40, 30);
    h.mouse_down(1);
    h.frame();
    h.mouse_move(10, 8);
    h.frame();
    EXPECT_EQ(b->down, 1) << "the down look follows the pointer";
    h.mouse_up(1);
    // The result is read straight from process_input: for menu items it stays NONE even though the
    // callback fired.
    EXPECT_EQ(b->process_input(), WM_RESULT_NONE) << "callback answered 0";
    EXPECT_EQ(events.seen.size(), 1u);

    // An ordinary button pressed elsewhere is not armed by passing over.
    b->menu_item = 0;
    h.mouse_move(40, 30);
    h.mouse_down(1);
    h.frame();
    h.mouse_move(10, 8);
    h.frame();
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(events.seen.size(), 1u);
}

// Each mode is put on the style before its button is made.
TEST_F(Button, AutoModesDriveTheDownLookFromThePointer) {
    WM_HARNESS h;
    style.extended_flags = ssef_auto_depress;
    WM_BUTTON* depress = make(h, WM_BUTTON_NOTIFY_PRESS);
    h.mouse_move(10, 8);
    h.frame();
    EXPECT_EQ(depress->down, 1);
    // Auto-depress shows the down look on hover alone but calls nothing, because no real press has
    // happened.
    EXPECT_TRUE(events.seen.empty()) << "auto-depress fires on a press only";
    h.mouse_move(40, 30);
    h.frame();
    EXPECT_EQ(depress->down, 0);
    // The first button is removed so the second, made at the same place, is the only one under the
    // pointer.
    h.wm().screens[0]->remove_child(depress, true, false);

    style.extended_flags = ssef_auto_actiavte;
    WM_BUTTON* activate = make(h, WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    h.mouse_move(10, 8);
    h.frame();
    EXPECT_EQ(activate->down, 1);
    ASSERT_EQ(events.seen.size(), 1u) << "entering presses";
    h.mouse_down(1);
    h.frame();
    h.mouse_up(1);
    h.frame();
    // In auto-activate mode entering already counted as the press, so a real click inside adds no
    // event.
    EXPECT_EQ(events.seen.size(), 1u) << "a real press inside is ignored";
    h.mouse_move(40, 30);
    h.frame();
    EXPECT_EQ(activate->down, 0);
    ASSERT_EQ(events.seen.size(), 2u) << "leaving releases";
    EXPECT_EQ(events.seen[1].releasing, 1);
}

// The disabled flag on the style makes the button disabled, which outweighs focusable being set
// just after.
TEST_F(Button, DisabledButtonsFireNothingAndTakeNoFocus) {
    WM_HARNESS h;
    style.drawing_flags |= ssf_disabled;
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    b->focusable = 1;
    EXPECT_EQ(b->enabled, 0);
    EXPECT_FALSE(b->can_take_focus());
    h.click(10, 8, 1);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_EQ(b->down, 0);
}

struct HOVERS {
    std::vector<int> seen;
};

// Records only the inside flag of each hover change; the extra pointer argument is not used.
void record_hover(WM_BUTTON*, INT_U8 inside, void* user, void*) {
    static_cast<HOVERS*>(user)->seen.push_back(inside);
}

// Two frames on the button give a single 1, so only changes are reported, not every pass.
TEST_F(Button, HoverCallbackOnEachChangeAndOnceMoreWhenDestroyedHovered) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, 0);
    HOVERS hovers;
    b->hover_callback = record_hover;
    b->hover_user = &hovers;
    b->report_hover_end = 1;
    h.mouse_move(10, 8);
    h.frame();
    h.frame();
    h.mouse_move(40, 30);
    h.frame();
    h.mouse_move(10, 8);
    h.frame();
    EXPECT_EQ(hovers.seen, (std::vector<int>{1, 0, 1}));
    h.wm().screens[0]->remove_child(b, true, false);
    // With report_hover_end set, removing a hovered button reports a final 0 at once, with no
    // frame in between.
    EXPECT_EQ(hovers.seen, (std::vector<int>{1, 0, 1, 0}));
}

bool query_flag(WM_BUTTON*, void* user) { return *static_cast<bool*>(user); }

// The query is asked again on each frame, so flipping the flag changes active at the next pass.
TEST_F(Button, ActiveQueryDecidesTheActiveStateOnEveryPass) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, 0);
    bool on = true;
    b->active_query = query_flag;
    b->active_query_user = &on;
    h.frame();
    EXPECT_EQ(b->active, 1);
    on = false;
    h.frame();
    EXPECT_EQ(b->active, 0);
}

// A second corner before the first makes the button size itself from its caption: width is the
// text width plus the left and right gaps (3 + 5 = 8), and height is the 10-pixel font plus the
// top and bottom gaps (2 + 4 = 6), 16 in all.
TEST_F(Button, SizesFromTheCaptionWhenTheCornersAreReversed) {
    WM_HARNESS h;
    style.border_left_gap = 3;
    style.border_right_gap = 5;
    style.border_top_gap = 2;
    style.border_bottom_gap = 4;
    WM_BUTTON* b = new WM_BUTTON(4, 4, 3, 3, &style, "Wide", nullptr, nullptr, 0, nullptr, 0);
    add(h, b);
    INT_S16 tw = h.screen().text_width(10, 10, 10, "Wide", -1, false);
    ASSERT_GT(tw, 0);
    EXPECT_EQ(b->width, tw + 8);
    EXPECT_EQ(b->height, 10 + 6);

    // Default gaps are the frame width; default spacings the left and top gap.
    style.border_left_gap = style.border_right_gap = style.border_top_gap = style.border_bottom_gap = -1;
    WM_BUTTON c(0, 0, 9, 9, &style, nullptr, nullptr, nullptr, 0, nullptr, 0);
    // With every gap at -1 the left gap falls back to the style's one-pixel frame, and x spacing
    // then copies that gap.
    EXPECT_EQ(c.left_gap, 1);
    EXPECT_EQ(c.x_spacing, 1);
    EXPECT_STREQ(c.caption, "");
}

TEST_F(Button, SettingsRecordsBuildTheSameButtonAsThePositionalForms) {
    WM_HARNESS h;
    // The init record's defaults are the positional form's -1s: font and
    // glyph sizes from the screen, gaps from the frame, spacings from the
    // gaps, the size from the caption.
    const COLOUR face = FACE, lit = RED;
    // Both buttons start the same; only the second init call differs, a positional list of -1
    // defaults against a settings record with its defaults left untouched.
    WM_BUTTON positional(0, 0, 9, 9, &style, "x", nullptr, nullptr, 0, nullptr, 0);
    positional.init(2, 3, 1, 1, "Caption", &face, &face, &lit, WM_BUTTON_AUTO_NORMAL, -1, -1, -1, -1, -1, -1, -1, -1,
                    -1, 0);
    WM_BUTTON recorded(0, 0, 9, 9, &style, "x", nullptr, nullptr, 0, nullptr, 0);
    WM_BUTTON_INIT_SETTINGS init;
    init.x1 = 2;
    init.y1 = 3;
    init.x2 = init.y2 = 1;
    init.caption = "Caption";
    init.background = init.active = &face;
    init.highlight = &lit;
    recorded.init(init);
    struct FIELD {
        const char* name;
        INT_S32 positional, recorded;
    } fields[] = {
        {"x", positional.x, recorded.x},
        {"y", positional.y, recorded.y},
        {"width", positional.width, recorded.width},
        {"height", positional.height, recorded.height},
        {"font", positional.font_id, recorded.font_id},
        {"glyph width", positional.glyph_width, recorded.glyph_width},
        {"glyph height", positional.glyph_height, recorded.glyph_height},
        {"left gap", positional.left_gap, recorded.left_gap},
        {"bottom gap", positional.bottom_gap, recorded.bottom_gap},
        {"x spacing", positional.x_spacing, recorded.x_spacing},
        {"y spacing", positional.y_spacing, recorded.y_spacing},
        {"highlight", static_cast<INT_S32>(positional.highlight_colour),
         static_cast<INT_S32>(recorded.highlight_colour)},
    };
    // Colours are compared as INT_S32 only so that every row of the table can hold the same type.
    for (const FIELD& f : fields) EXPECT_EQ(f.positional, f.recorded) << f.name;
    EXPECT_STREQ(recorded.caption, "Caption");

    // The style-set record draws what the positional constructor draws,
    // hint and notify included.
    WM_BUTTON* left = new WM_BUTTON(2, 4, 29, 17, &style, "Go", "Hint", record_event, 7, &events, 3);
    WM_BUTTON_SETTINGS settings;
    settings.x1 = 34;
    settings.y1 = 4;
    settings.x2 = 61;
    settings.y2 = 17;
    settings.style = &style;
    settings.caption = "Go";
    settings.hint_text = "Hint";
    settings.callback = record_event;
    settings.event_id = 7;
    settings.user_data = &events;
    settings.notify = 3;
    WM_BUTTON* right = new WM_BUTTON(settings);
    add(h, left);
    add(h, right);
    h.frame();
    ASSERT_NE(right->hint, nullptr);
    EXPECT_EQ(right->notify, 3);
    EXPECT_EQ(right->event_id, 7);
    for (INT_S16 py = 4; py <= 17; ++py)
        for (INT_S16 px = 0; px < 28; ++px)
            ASSERT_EQ(h.pixel(static_cast<INT_S16>(2 + px), py), h.pixel(static_cast<INT_S16>(34 + px), py))
                << px << "," << py;
}

TEST_F(Button, SetCaptionWithFitOnlyGrows) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, 0, "x");
    // A null caption is refused and the old caption is kept.
    EXPECT_FALSE(b->set_caption(nullptr, true));
    EXPECT_STREQ(b->caption, "x");
    // The width that fits is both gaps plus the text width plus one, measured here with the -1
    // defaults that the button uses for its own font.
    INT_S16 need = static_cast<INT_S16>(b->left_gap + b->right_gap +
                                        h.screen().text_width(-1, -1, -1, "A much longer caption", -1, false) + 1);
    ASSERT_TRUE(b->set_caption("A much longer caption", true));
    EXPECT_EQ(b->width, need);
    ASSERT_TRUE(b->set_caption("x", true));
    EXPECT_EQ(b->width, need) << "never shrinks";
    EXPECT_STREQ(b->caption, "x");
}

// With the mask at 500 ms, 10000 / 500 = 20 is an even, off phase and 10500 / 500 = 21 an odd, on
// phase, yet the flash stays off until the flash text has content; 11000 / 500 = 22 turns it off
// again.
TEST_F(Button, FlashTextFlipsWithTheFlashPhaseOnlyWhileNotEmpty) {
    WM_HARNESS h(64, 48, 1, 0);
    WM_BUTTON* b = make(h, 0, "Go");
    b->flash_mask = 0x08; // 500 ms
    h.set_time(10000);    // (10000 / 500) even: off
    h.frame();
    h.set_time(10500);
    h.frame();
    EXPECT_EQ(b->flash_on, 0) << "an empty flash text never flashes";
    b->flash_text.set_text(PARAMETER_VALUE, "!");
    h.frame();
    EXPECT_EQ(b->flash_on, 1);
    h.set_time(11000);
    h.frame();
    EXPECT_EQ(b->flash_on, 0);
}

// ---- drag and drop ----

struct DRAGS {
    struct ONE {
        int event;
        WM_SCREEN_OBJECT* target;
        int x, y;
    };
    std::vector<ONE> seen;
};

// Records every drag event with the target and pointer position it came with; the answer is always
// 0.
int record_drag(WM_BUTTON*, WM_SCREEN_OBJECT* target, int x, int y, int event, void* user, void*) {
    static_cast<DRAGS*>(user)->seen.push_back(DRAGS::ONE{event, target, x, y});
    return 0;
}

TEST_F(Button, DragStartsOnTheFirstMoveAndDropsOnTheObjectUnderThePointer) {
    WM_HARNESS h;
    h.set_background(GREY);
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_RELEASE);
    TEST_BOX* target = new TEST_BOX(40, 4, 20, 20, GREEN);
    add(h, target);
    DRAGS drags;
    b->drag_callback = record_drag;
    b->drag_user = &drags;
    b->drag_events = 1 | 2 | 4 | 8;
    h.frame();
    // The sample point lies where the dragged copy will be: the pointer moves by (20, 22), so the
    // 20 x 10 copy covers (24, 26) to (43, 35), which holds (34, 31).
    COLOUR background = h.pixel(34, 31);

    h.mouse_move(10, 8);
    h.mouse_down(1);
    h.frame();
    EXPECT_TRUE(drags.seen.empty()) << "nothing before the pointer moves";
    EXPECT_FALSE(is_open_popup(b));
    h.mouse_move(30, 30);
    h.frame();
    ASSERT_EQ(drags.seen.size(), 1u);
    EXPECT_EQ(drags.seen[0].event, WM_DRAG_STARTED);
    EXPECT_TRUE(is_open_popup(b)) << "the copy is drawn above everything";
    EXPECT_EQ(wm_system->cursor_shape, 4);
    // The copy keeps the button's place relative to the pointer: (24, 26).
    EXPECT_NE(h.pixel(34, 31), background);

    h.mouse_move(45, 10);
    h.frame();
    h.mouse_up(1);
    h.frame();
    ASSERT_EQ(drags.seen.size(), 2u);
    EXPECT_EQ(drags.seen[1].event, WM_DRAG_DROPPED_ON_OBJECT);
    EXPECT_EQ(drags.seen[1].target, target);
    EXPECT_FALSE(is_open_popup(b));
    EXPECT_EQ(b->layer, 0) << "back on its screen";
    EXPECT_EQ(b->drag_x, -1);
    // Dropping on another object disarms the button's own release, so a drag never also counts as
    // a click.
    EXPECT_TRUE(events.seen.empty()) << "a drop elsewhere disarms the release";
    EXPECT_EQ(h.pixel(34, 31), background) << "the copy is gone";
}

TEST_F(Button, DropBackAtThePressPointEvenWithoutMovingAndOnItself) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_RELEASE);
    DRAGS drags;
    b->drag_callback = record_drag;
    b->drag_user = &drags;
    b->drag_events = 2 | 8;
    // A click without moving still ends a drag as dropped back, and the release callback fires as
    // usual.
    h.click(10, 8, 1);
    ASSERT_EQ(drags.seen.size(), 1u);
    EXPECT_EQ(drags.seen[0].event, WM_DRAG_DROPPED_BACK);
    EXPECT_EQ(events.seen.size(), 1u) << "the click still releases";

    h.mouse_move(10, 8);
    h.mouse_down(1);
    h.frame();
    // A move of two pixels that stays on the button starts a drag whose drop lands on the button
    // itself, and the release still counts.
    h.mouse_move(12, 9);
    h.frame();
    h.mouse_up(1);
    h.frame();
    ASSERT_EQ(drags.seen.size(), 2u);
    EXPECT_EQ(drags.seen[1].event, WM_DRAG_DROPPED_ON_SELF);
    EXPECT_EQ(drags.seen[1].target, b);
    EXPECT_EQ(events.seen.size(), 2u);
}

TEST_F(Button, RightButtonDragsOnlyWhenAllowed) {
    WM_HARNESS h;
    WM_BUTTON* b = make(h, 0);
    DRAGS drags;
    b->drag_callback = record_drag;
    b->drag_user = &drags;
    b->drag_events = 1;
    // Right-button drags are disabled here, so the same moves with button 2 must report nothing.
    b->right_button_drags = 0;
    h.mouse_move(10, 8);
    h.mouse_down(2);
    h.frame();
    h.mouse_move(30, 30);
    h.frame();
    h.mouse_up(2);
    h.frame();
    EXPECT_TRUE(drags.seen.empty());
    b->right_button_drags = 1;
    h.mouse_move(10, 8);
    h.mouse_down(2);
    h.frame();
    h.mouse_move(30, 30);
    h.frame();
    // Once allowed, the first move with button 2 held reports one drag event; the final release
    // only tidies up for the harness.
    EXPECT_EQ(drags.seen.size(), 1u);
    h.mouse_up(2);
    h.frame();
}

TEST_F(Button, PointerShapeOverTheButton) {
    WM_HARNESS h;
    make(h, 0);
    h.mouse_move(10, 8);
    h.frame();
    // The shape changes on hover and again while pressed, and each change shows at the frame that
    // sees it.
    EXPECT_EQ(wm_system->cursor_shape, 1);
    h.mouse_down(1);
    h.frame();
    EXPECT_EQ(wm_system->cursor_shape, 2);
    h.mouse_up(1);
    h.mouse_move(40, 30);
    // The release is seen where it was made, the pointer away at the next frame.
    h.frame();
    EXPECT_EQ(wm_system->cursor_shape, 1);
    h.frame();
    EXPECT_EQ(wm_system->cursor_shape, 0);
}

// ---- the click sound ----

class ButtonSound : public Button {
protected:
    // Holds the generated click.wav for the test's lifetime.
    TEMP_DIR dir;
    void SetUp() override {
        Button::SetUp();
        // Audio must be present for a loaded sound to play; TearDown turns it off only after the
        // base tear-down.
        headless_audio_set_present(true);
    }
    void TearDown() override {
        Button::TearDown();
        headless_audio_set_present(false);
    }
    // Writes 2000 mono 16-bit samples, all at 8000, at the device rate as a WAV file and loads it
    // through a FOLDER on the temporary directory.
    SOUND_BUFFER* tone() {
        std::vector<int16_t> samples(2000, 8000);
        EXPECT_TRUE(write_file_bytes(dir.file("click.wav"), pcm_wav(1, SOUND_DEVICE_RATE, 16, s16_bytes(samples))));
        FOLDER folder(dir.path().c_str());
        SOUND_BUFFER* sound = new SOUND_BUFFER;
        EXPECT_TRUE(sound->load(&folder, "click.wav"));
        return sound;
    }
};

// The inner block makes the harness go away before the buffer count is checked.
TEST_F(ButtonSound, PlaysOnAnEventOfAButtonWithACallbackAndIsFreedAtShutdown) {
    {
        WM_HARNESS h;
        // Made with no callback, this button notifies events but plays no click.
        WM_BUTTON* silent = new WM_BUTTON(30, 4, 49, 13, &style, "", nullptr, nullptr, 0, nullptr, 0x3);
        add(h, silent);
        WM_BUTTON* b = make(h, WM_BUTTON_NOTIFY_PRESS);
        click_sound = tone();
        h.click(35, 8, 1);
        EXPECT_FALSE(click_sound->is_playing()) << "no callback, no click";
        h.click(10, 8, 1);
        EXPECT_TRUE(click_sound->is_playing());
        EXPECT_EQ(events.seen.size(), 1u);
        (void)b;
        // Shutdown frees the click sound and sets click_sound to null, so no sound buffer remains
        // afterwards.
        wm_shutdown();
        EXPECT_EQ(click_sound, nullptr);
    }
    EXPECT_EQ(sound_buffer_count(), 0) << "deleted through the sound module";
}

} // namespace
