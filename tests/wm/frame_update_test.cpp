/*
 * Drives whole frames of the window manager through a harness and checks what each result code
 * returned during a frame does: it may rebuild the page, close popups or dialogs, pass out to the
 * caller, or let the redraw finish before a quit. The fixture gives one screen a page built by
 * build_page and ticked by tick_page. It runs the first frame so the request is applied, then
 * zeroes the build and tick counters so each test counts only its own work. The page's first box
 * answers whatever code is staged in next_code on a left press inside it, and a dialog opened as a
 * popup answers through its input_answer field. The globals below are shared by every test in this
 * file, and the fixture resets the counters and staged answers for each one.
 */
#include "wm/frame_update.h"

#include "wm/wm_platform.h"
#include "wm/wm_system.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pixel expectations: GREY is the harness background, RED the code box, and BLUE both the
// focusable field and every dialog.
const COLOUR GREY = 0xFF404040;
const COLOUR RED = 0xFFFF0000;
const COLOUR BLUE = 0xFF0000FF;

// A page of one clickable box at (0, 0, 20, 20) whose left click answers
// the code in next_code, and one focusable box beside it.
int next_code = 0;
// builds counts calls of build_page and ticks counts calls of tick_page; tick_answer is returned
// by the next tick only and then cleared.
int builds = 0;
int ticks = 0;
int tick_answer = 0;
std::vector<std::string> log_lines;

struct CODE_BOX : TEST_BOX {
    CODE_BOX() : TEST_BOX(0, 0, 20, 20, RED) {}
    // The base box's answer comes first; only when it is 0 and the left button (bit 0) is down
    // over the box does the staged next_code win, and clearing it means one press delivers the
    // code once.
    int process_input() override {
        int answer = TEST_BOX::process_input();
        if (answer == 0 && (wm_mouse_buttons() & 1) && point_in_rect(wm_mouse_x(), wm_mouse_y())) {
            answer = next_code;
            next_code = 0;
        }
        return answer;
    }
};

// Child 0 is the code box and child 1 the focusable field; the tests rely on that order through
// nth_child.
void build_page(WM_SYSTEM* system) {
    ++builds;
    system->current_screen->add_child(new CODE_BOX, false);
    TEST_BOX* field = new TEST_BOX(30, 0, 10, 10, BLUE);
    field->focusable = 1;
    system->current_screen->add_child(field, false);
}
// Hands back the staged answer once, so a code set before a frame acts in that frame only.
int tick_page() {
    ++ticks;
    int answer = tick_answer;
    tick_answer = 0;
    return answer;
}

struct FrameUpdate : ::testing::Test {
    // A 64 by 48 screen area with a single screen; wm and screen are bound to it for the helpers.
    WM_HARNESS h{64, 48, 1};
    WM_SYSTEM& wm = h.wm();
    WM_MANAGER* screen = wm.screens[0];
    FrameUpdate() {
        next_code = builds = ticks = tick_answer = 0;
        h.set_background(GREY);
        // The first page of a screen shows by itself, so this frame applies the request and
        // reports WM_RESULT_SWITCH.
        wm.request_page(0, build_page, nullptr, nullptr, tick_page, 1, 1, nullptr);
        EXPECT_EQ(h.frame(), WM_RESULT_SWITCH);
        // That frame built the page and ticked once; clearing both counters leaves each test
        // counting only its own frames.
        builds = 0;
        ticks = 0;
    }
    TEST_BOX* open_dialog() {
        // At (40, 30) the 20 by 15 dialog fits inside the 64 by 48 screen and stays clear of both
        // page boxes.
        TEST_BOX* dialog = new TEST_BOX(40, 30, 20, 15, BLUE, true, WM_KIND_DIALOG);
        screen->add_popup(dialog, false);
        return dialog;
    }
    // Only the press is framed; the release waits for the caller's next frame, so tests that press
    // again run a frame between presses.
    int press_with(int code, INT_S16 x = 5, INT_S16 y = 5) {
        next_code = code;
        h.mouse_move(x, y);
        h.mouse_down(1);
        int result = h.frame();
        h.mouse_up(1);
        return result;
    }
};

TEST_F(FrameUpdate, TheFirstFrameBuiltThePageAndGaveTheFocus) {
    // The first frame handed the focus to the only focusable child, the field at index 1.
    ASSERT_EQ(screen->children.count, 2);
    EXPECT_EQ(focus_object, screen->nth_child(1));
    EXPECT_EQ(h.pixel(0, 0), RED);
    EXPECT_EQ(h.pixel(35, 5), BLUE);
    EXPECT_EQ(h.pixel(50, 40), GREY);
}

TEST_F(FrameUpdate, RebuildCodesRebuildAndTreatPopupsAsTheyAsk) {
    const struct {
        int code;
        bool popup_kept;
    } cases[] = {
        {WM_RESULT_REBUILD, false},
        {WM_RESULT_REBUILD_KEEP_POPUPS, true},
        {WM_RESULT_CLOSE_DIALOG_REBUILD, false},
        {WM_RESULT_REBUILD_CLOSE_DIALOGS, false},
        {WM_RESULT_REBUILD_ALL, true},
        {WM_RESULT_REBUILD_ALL_CLOSE_POPUPS, false},
        {WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS, false},
    };
    for (const auto& c : cases) {
        // Reset per case so each code must cause exactly one build of its own.
        builds = 0;
        TEST_BOX* dialog = open_dialog();
        // The dialog is modal, so the code comes from its input.
        dialog->input_answer = c.code;
        EXPECT_EQ(h.frame(), WM_RESULT_NONE) << c.code;
        EXPECT_EQ(builds, 1) << c.code;
        EXPECT_EQ(is_open_popup(dialog), c.popup_kept) << c.code;
        // A kept dialog is removed by hand so the next case starts with no popup, and the extra
        // frame settles that removal.
        if (c.popup_kept) screen->remove_popup(dialog, true, false);
        h.frame();
    }
}

TEST_F(FrameUpdate, OtherCodesActOrPassThrough) {
    TEST_BOX* dialog = open_dialog();
    dialog->input_answer = WM_RESULT_CLOSE_POPUPS;
    // Closing popups is handled inside the frame and reported as WM_RESULT_NONE, while the
    // close-dialogs code below is both acted on and passed out.
    EXPECT_EQ(h.frame(), WM_RESULT_NONE);
    EXPECT_EQ(popup_list.count, 0);

    dialog = open_dialog();
    dialog->input_answer = WM_RESULT_CLOSE_DIALOGS;
    EXPECT_EQ(h.frame(), WM_RESULT_CLOSE_DIALOGS);
    EXPECT_EQ(popup_list.count, 0);

    // An unknown code such as 77 passes straight out of the frame.
    EXPECT_EQ(press_with(77), 77);
    h.frame(); // the release: a frame sees each change of the button
    // Closing a single dialog from the page passes out untouched and causes no rebuild.
    EXPECT_EQ(press_with(WM_RESULT_CLOSE_DIALOG), WM_RESULT_CLOSE_DIALOG);
    EXPECT_EQ(builds, 0);
    // A dialog's own widgets were never reached from the page.
    EXPECT_EQ(h.frame(), WM_RESULT_NONE);
}

TEST_F(FrameUpdate, QuitFinishesTheFrameFirst) {
    TEST_BOX* moved = static_cast<TEST_BOX*>(screen->nth_child(0));
    // Moving the box to y 25 means the press at (5, 30) hits it, and its old area at (0, 0) must
    // be repainted grey.
    moved->move_to(0, 25);
    wm.cursor_shape = 0;
    // The shown shape now differs from wm.cursor_shape; finding 0 after the frame shows the cursor
    // step still ran after the quit.
    wm_set_cursor_shape(3, false);
    EXPECT_EQ(press_with(WM_RESULT_QUIT, 5, 30), WM_RESULT_QUIT);
    EXPECT_EQ(builds, 0);
    // The redraw, the present and the cursor step still ran.
    EXPECT_EQ(h.pixel(0, 30), RED);
    EXPECT_EQ(h.pixel(0, 0), GREY);
    EXPECT_EQ(wm_current_cursor_shape(), 0);
}

TEST_F(FrameUpdate, AVisibleDialogTakesEveryClickButTheTickGoesOn) {
    TEST_BOX* dialog = open_dialog();
    next_code = WM_RESULT_QUIT;
    // The click spans two frames, which is why the dialog saw two inputs and the page ticked
    // twice.
    h.click(5, 5, 1);
    EXPECT_EQ(next_code, WM_RESULT_QUIT); // the page's box never saw it
    EXPECT_EQ(dialog->inputs, 2);
    EXPECT_EQ(ticks, 2);
    // The tick's code acts even with a dialog up: one rebuild, and the dialog stays open.
    tick_answer = WM_RESULT_REBUILD_KEEP_POPUPS;
    EXPECT_EQ(h.frame(), WM_RESULT_NONE);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(is_open_popup(dialog));
}

TEST_F(FrameUpdate, TabKeysMoveTheFocus) {
    TEST_BOX* second = new TEST_BOX(45, 0, 5, 5, BLUE);
    second->focusable = 1;
    screen->add_child(second, false);
    WM_SCREEN_OBJECT* first = screen->nth_child(1);
    ASSERT_EQ(focus_object, first);
    // Tab moves forward and Shift+Tab moves back among the focusable objects.
    h.key(VK_TAB);
    h.frame();
    EXPECT_EQ(focus_object, second);
    h.key_down(VK_LSHIFT);
    h.key(VK_TAB);
    h.frame();
    EXPECT_EQ(focus_object, first);
    h.key_down(VK_RCONTROL);
    h.key(VK_TAB); // Ctrl+Shift+Tab: the first of the only screen
    h.frame();
    EXPECT_EQ(focus_object, first);
    h.key_up(VK_LSHIFT);
    // With only one screen, Ctrl+Tab lands on that screen's first focusable object; giving the
    // focus to the second beforehand shows that the key really moved it.
    h.key(VK_TAB);
    second->take_focus();
    h.frame();
    EXPECT_EQ(focus_object, first);
    h.key_up(VK_RCONTROL);
    // Every injected key was taken by the frames, so nothing is left queued.
    EXPECT_EQ(wm_peek_key(), -1);
}

// Counts calls of the focus callback installed below.
int focus_changes = 0;
void note_focus(WM_SCREEN_OBJECT*, void*) { ++focus_changes; }
void build_empty(WM_SYSTEM*) {}

TEST_F(FrameUpdate, ARebuildMovesOrDropsTheFocus) {
    WM_SCREEN_OBJECT* old_field = screen->nth_child(1);
    ASSERT_EQ(focus_object, old_field);
    EXPECT_EQ(press_with(WM_RESULT_REBUILD), WM_RESULT_NONE);
    // The rebuild replaced the field, and the focus moved to the new field at the same index.
    EXPECT_EQ(focus_object, screen->nth_child(1));

    // A page with nothing focusable: the focus is dropped and told so.
    focus_changes = 0;
    focus_object->focus_callback = note_focus;
    focus_object->persistent = 1; // kept across the page change
    WM_SCREEN_OBJECT* kept = focus_object;
    wm.request_page(0, build_empty, nullptr, nullptr, nullptr, 1, 2, nullptr);
    EXPECT_EQ(h.frame(), WM_RESULT_NONE); // the request waits for a page change code
    // The old page's box answers WM_RESULT_SWITCH, which applies the pending request for the empty
    // page.
    EXPECT_EQ(press_with(WM_RESULT_SWITCH), WM_RESULT_SWITCH);
    EXPECT_EQ(screen->children.count, 0);
    h.frame();
    EXPECT_EQ(focus_object, nullptr);
    // The callback ran once, when the focus was dropped for want of any focusable object.
    EXPECT_EQ(focus_changes, 1);
    // Being persistent, it was not freed with the page, so the test deletes it.
    delete kept;
}

TEST_F(FrameUpdate, AResizedScreenRebuildsEveryPageOnce) {
    // Without a resize, a frame builds nothing.
    h.frame();
    EXPECT_EQ(builds, 0);
    h.resize_screen(80, 60);
    h.frame();
    // The resize causes exactly one rebuild; the following frame sees no change of size.
    EXPECT_EQ(builds, 1);
    h.frame();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(wm.last_screen_width, 80);
    EXPECT_EQ(h.pixel(0, 0), RED);
    // The screen grew with the window: its new area is drawn and hit.
    EXPECT_EQ(screen->width, 80);
    EXPECT_EQ(screen->height, 60);
    EXPECT_EQ(h.pixel(79, 59), GREY);
    EXPECT_EQ(wm.object_at(75, 55), screen);
}

TEST_F(FrameUpdate, ThrottledTicksRunOncePerPeriod) {
    // With the clock's step set to 0 only advance moves time, so ticks fall due exactly 100 apart.
    page_tick_period = 100;
    h.set_step(0);
    h.set_time(10000);
    h.frame();
    EXPECT_EQ(ticks, 1);
    h.advance(60);
    h.frame();
    // 60 of the 100 have passed, so this frame skips the tick.
    EXPECT_EQ(ticks, 1);
    h.advance(40);
    h.frame();
    h.frame();
    // The tick falls due at 100, and the second frame at the same time does not tick again,
    // leaving the total at 2.
    EXPECT_EQ(ticks, 2);
}

TEST_F(FrameUpdate, AForcedPointerLastsOneFrame) {
    h.mouse_move(50, 40);
    // The forced pointer and button replace the real ones for one frame only.
    wm.forced_pointer_x = 5;
    wm.forced_pointer_y = 5;
    wm.forced_button = 1;
    next_code = 55;
    EXPECT_EQ(h.frame(), 55); // the box saw a left press at (5, 5)
    // After the frame the real state returns: the pointer at (50, 40) and no left button.
    EXPECT_EQ(wm_mouse_x(), 50);
    EXPECT_EQ(wm_mouse_y(), 40);
    EXPECT_EQ(wm_mouse_buttons() & 1, 0u);
}

TEST_F(FrameUpdate, PageChangesAndRebuildsShowTheWaitCursor) {
    std::vector<INT_U8> shapes;
    // A lambda with no captures is needed to convert to the builder's function pointer, so it
    // reaches the vector through this static.
    static std::vector<INT_U8>* seen = nullptr;
    seen = &shapes;
    wm.request_page(0, [](WM_SYSTEM*) { seen->push_back(wm_current_cursor_shape()); }, nullptr, nullptr, nullptr, 1,
                    3, nullptr);
    press_with(WM_RESULT_SWITCH);
    ASSERT_EQ(shapes.size(), 1u);
    // While the page was being built the shown shape was 6.
    EXPECT_EQ(shapes[0], 6);
    EXPECT_EQ(wm_current_cursor_shape(), 0); // the arrow again at the end
}

// The popups go with the first screen rebuilt, also when the screen that
// answered is hidden and is passed over; 6 keeps them whichever comes first.
TEST(FrameUpdateRebuildAll, AHiddenResultScreenStillTakesThePopups) {
    const struct {
        int code;
        bool popup_kept;
    } cases[] = {
        {WM_RESULT_REBUILD_ALL_CLOSE_POPUPS, false},
        {WM_RESULT_CLOSE_DIALOG_REBUILD_ALL, false},
        {WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS, false},
        {WM_RESULT_REBUILD_ALL, true},
    };
    for (const auto& c : cases) {
        // Two screens; screen 1 is hidden below and holds the dialog that answers, while only
        // screen 0 is visible and rebuilt.
        WM_HARNESS h(64, 48, 2);
        WM_SYSTEM& wm = h.wm();
        wm.request_page(0, build_page, nullptr, nullptr, nullptr, 1, 1, nullptr);
        ASSERT_EQ(h.frame(), WM_RESULT_SWITCH);
        wm.screens[1]->hide(false, false);
        TEST_BOX* dialog = new TEST_BOX(40, 30, 20, 15, BLUE, true, WM_KIND_DIALOG);
        wm.screens[1]->add_popup(dialog, false);
        dialog->input_answer = c.code;
        builds = 0;
        EXPECT_EQ(h.frame(), WM_RESULT_NONE) << c.code;
        EXPECT_EQ(builds, 1) << c.code; // screen 0, the only visible one
        EXPECT_EQ(is_open_popup(dialog), c.popup_kept) << c.code;
        if (c.popup_kept) wm.screens[1]->remove_popup(dialog, true, false);
    }
}

TEST(FrameUpdateFirstPage, FadesInWhenAsked) {
    // A 32 by 24 area with one screen, asked to fade in its first page.
    WM_HARNESS h(32, 24, 1, 20);
    h.wm().fade_in_first_page = 1;
    h.wm().request_page(0, build_page, nullptr, nullptr, nullptr, 1, 1, nullptr);
    h.record(true);
    EXPECT_EQ(h.frame(), WM_RESULT_FADE_IN);
    // From black to the page's red, never darker again on the way.
    ASSERT_GT(h.recorded().size(), 2u);
    INT_U32 red = 0;
    for (const PRESENTED_FRAME& f : h.recorded()) {
        // Bits 16 to 23 hold the red channel; each presented frame must be at least as red as the
        // one before it.
        INT_U32 r = (*f.image.pixel_at(0, 0) >> 16) & 0xFF;
        EXPECT_GE(r, red);
        red = r;
    }
    // The fade starts near black, with red below 0x20.
    EXPECT_LT((*h.recorded().front().image.pixel_at(0, 0) >> 16) & 0xFF, 0x20u);
    EXPECT_EQ(h.pixel(0, 0), RED);
}

} // namespace
