// The window procedure's handlers and the shared keyboard and mouse state,
// driven headless through the same handler table the SDL back end calls.
#include "host/host.h"
#include "host/host_window.h"
#include "platform/input.h"
#include "platform/os_services.h"
#include "platform/window_procedure.h"
#include "window/main_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

void reset_input() {
    KEYBOARD keyboard;
    keyboard.set_buffer_size(10);
    keyboard.set_buffer_size(0);
    keyboard.set_buffer_size(10);
    last_key = -1;
    last_char = 0;
    mouse_x = mouse_y = -1;
    mouse_buttons_down = 0;
    mouse_frame_view = MOUSE_FRAME_VIEW{};
    mouse_wheel_count = mouse_wheel_remainder = 0;
    mouse_double_click = 0;
    left_press_tick = 0;
    for (INT_S32 vk : {INT_S32(VK_CONTROL), INT_S32(VK_MENU), INT_S32(VK_SHIFT), INT_S32(VK_LCONTROL), INT_S32(VK_RMENU), INT_S32('A')}) headless_key_up(vk);
    quit_requested = 0;
    set_close_request_handler(nullptr);
}

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        if (main_window_exists()) close_main_window();
        reset_input();
    }
    void TearDown() override {
        if (main_window_exists()) close_main_window();
        reset_input();
        headless_use_real_ticks();
    }
    static std::string drain() {
        KEYBOARD keyboard;
        std::string out;
        for (INT_U8 c; (c = keyboard.get_char()) != 0;) out += static_cast<char>(c);
        return out;
    }
    static void open_small_window() { ASSERT_TRUE(open_window("input", 64, 48, 0, 0)); }
};

TEST_F(Input, TypedCharactersFollowTheControlAndEnterRules) {
    struct CASE {
        const char* what;
        std::initializer_list<INT_S32> held;
        INT_U32 code;
        INT_U8 stored;
    };
    const CASE cases[] = {
        {"Enter", {}, 13, 10},
        {"Ctrl+M is the letter, not a line end", {VK_CONTROL}, 13, 'm'},
        {"Ctrl+Enter", {VK_CONTROL}, 10, 'j'},
        {"Ctrl+A", {VK_LCONTROL}, 1, 'a'},
        {"AltGr (Ctrl+Alt) keeps the character", {VK_CONTROL, VK_RMENU}, 0xE9, 0xE9},
        {"a plain letter", {}, 'x', 'x'},
        {"a code above 255", {}, 0x20AC, '?'},
        {"a sign-extended byte", {}, 0xFFFFFFE9u, 0xE9},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        for (INT_S32 vk : c.held) headless_key_down(vk);
        headless_char(c.code);
        for (INT_S32 vk : c.held) headless_key_up(vk);
        EXPECT_EQ(last_char, c.stored);
        EXPECT_EQ(drain(), std::string(1, static_cast<char>(c.stored)));
    }
}

TEST_F(Input, TheBufferHoldsItsCapacityAndDropsTheRest) {
    KEYBOARD keyboard;
    EXPECT_EQ(keyboard.get_char(), 0);
    for (char c : std::string("0123456789X")) headless_char(static_cast<INT_U8>(c));
    EXPECT_EQ(last_char, 'X'); // recorded although dropped
    EXPECT_EQ(drain(), "0123456789");

    // The same capacity only empties; another size starts afresh; negative
    // changes nothing; 0 leaves no buffer.
    headless_char('a');
    keyboard.set_buffer_size(10);
    EXPECT_EQ(keyboard.get_char(), 0);
    keyboard.set_buffer_size(2);
    headless_char('a');
    headless_char('b');
    headless_char('c');
    keyboard.set_buffer_size(-1);
    EXPECT_EQ(key_buffer_capacity, 2);
    EXPECT_EQ(drain(), "ab");
    keyboard.set_buffer_size(0);
    EXPECT_EQ(key_buffer, nullptr);
    headless_char('z');
    EXPECT_EQ(last_char, 'z');
    EXPECT_EQ(keyboard.get_char(), 0);
}

TEST_F(Input, EachKeyPressReachesOneReader) {
    KEYBOARD keyboard;
    EXPECT_EQ(keyboard.get_key(), -1);
    headless_key_down(VK_LEFT);
    headless_key_down(VK_F1);
    EXPECT_EQ(keyboard.get_key(), VK_F1);
    EXPECT_EQ(keyboard.get_key(), -1);
}

TEST_F(Input, KeysAreDownOnlyWhileTheWindowHasTheFocus) {
    KEYBOARD keyboard;
    headless_key_down('A');
    EXPECT_FALSE(keyboard.is_key_down('A')); // no window
    open_small_window();
    EXPECT_TRUE(keyboard.is_key_down('A'));
    EXPECT_FALSE(keyboard.is_key_down('B'));
    headless_key_down(VK_LCONTROL);
    EXPECT_TRUE(keyboard.is_key_down(VK_CONTROL));
    headless_activate(false);
    EXPECT_FALSE(keyboard.is_key_down('A'));
    headless_activate(true);
    headless_key_up('A');
    EXPECT_FALSE(keyboard.is_key_down('A'));
}

TEST_F(Input, WheelNotchesKeepTheirRemainder) {
    struct CASE {
        std::initializer_list<INT_S32> deltas;
        INT_S32 notches, remainder;
    };
    const CASE cases[] = {
        {{40, 40, 40}, 1, 0}, {{-240}, -2, 0}, {{100, -30}, 0, 70}, {{130}, 1, 10}, {{-130}, -1, -10}, {{119, 1, 359}, 3, 119},
    };
    for (const CASE& c : cases) {
        mouse_wheel_count = mouse_wheel_remainder = 0;
        for (INT_S32 d : c.deltas) headless_mouse_wheel(d);
        EXPECT_EQ(mouse_wheel_count, c.notches);
        EXPECT_EQ(mouse_wheel_remainder, c.remainder);
    }
}

TEST_F(Input, ButtonsMovesAndLeavingTheWindow) {
    headless_mouse_move(12, 34);
    EXPECT_EQ(mouse_x, 12);
    EXPECT_EQ(mouse_y, 34);
    for (INT_S32 b : {1, 2, 3, 10, 11}) headless_mouse_button(b, true);
    EXPECT_EQ(mouse_buttons_down, 0x1u | 0x2u | 0x4u | 0x200u | 0x400u);
    headless_mouse_button(2, false);
    headless_mouse_button(40, true); // no such button
    EXPECT_EQ(mouse_buttons_down, 0x1u | 0x4u | 0x200u | 0x400u);

    // Leaving forgets the position and every held button, so a release
    // outside the window is never reported.
    headless_mouse_leave();
    EXPECT_EQ(mouse_x, -1);
    EXPECT_EQ(mouse_y, -1);
    EXPECT_EQ(mouse_buttons_down, 0u);
}

// Each frame sees at most one change of a button: a press and release
// that both came before a frame are seen held, then released.
TEST_F(Input, FramesSeeEveryPressAndReleaseOnceInOrder) {
    struct CASE {
        const char* events; // between frames: d press, u release, '|' a frame
        const char* seen;   // left button as each frame sees it
    } cases[] = {
        {"du|||", "100"},
        {"d||u||", "1100"},
        {"d|ud||", "101"},
        {"dudu|||||", "10100"},
        {"d|udud|||", "1010"},
        // Seven changes between two frames: pairs beyond three are dropped.
        {"dudududu|||||||||", "101010000"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.events);
        reset_input();
        std::string seen;
        for (const char* e = c.events; *e; ++e) {
            if (*e == 'd' || *e == 'u') {
                headless_mouse_button(1, *e == 'd');
                EXPECT_EQ(mouse_buttons_down & 1u, *e == 'd' ? 1u : 0u) << "the record follows at once";
            } else {
                mouse_latch_frame();
                seen += (mouse_frame_buttons() & 1u) ? '1' : '0';
                EXPECT_EQ(mouse_frame_buttons() & 1u, seen.back() == '1' ? 1u : 0u) << "steady within a frame";
            }
        }
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(Input, AReadBetweenFramesLeavesNothingToReplayAndLeavingLetsGo) {
    // A reader that saw the press and the release live: no click later.
    headless_mouse_button(1, true);
    EXPECT_EQ(mouse_frame_buttons(), 1u);
    headless_mouse_button(1, false);
    EXPECT_EQ(mouse_frame_buttons(), 0u);
    mouse_latch_frame();
    EXPECT_EQ(mouse_frame_buttons(), 0u);
    // A quick click, then the pointer moves out and leaves before the next
    // frame: the click is seen where it was made, then nothing is held,
    // outside.
    headless_mouse_move(12, 7);
    headless_mouse_button(3, true);
    headless_mouse_button(3, false);
    headless_mouse_move(-30, 40);
    headless_mouse_leave();
    EXPECT_EQ(mouse_x, -1) << "no frame holds the pointer yet";
    struct SEEN {
        INT_U32 buttons;
        INT_S16 x, y;
    } seen[] = {{4u, 12, 7}, {0u, 12, 7}, {0u, -1, -1}};
    for (const SEEN& s : seen) {
        mouse_latch_frame();
        EXPECT_EQ(mouse_frame_buttons(), s.buttons);
        EXPECT_EQ(mouse_x, s.x);
        EXPECT_EQ(mouse_y, s.y);
    }
    // A button held as the pointer leaves is let go outside.
    headless_mouse_move(12, 7);
    headless_mouse_button(1, true);
    mouse_latch_frame();
    EXPECT_EQ(mouse_frame_buttons(), 1u);
    headless_mouse_leave();
    EXPECT_EQ(mouse_x, 12) << "the frame that saw the press keeps its pointer";
    mouse_latch_frame();
    EXPECT_EQ(mouse_frame_buttons(), 0u);
    EXPECT_EQ(mouse_x, -1);
    // A forced view lasts until the saved view is put back.
    const MOUSE_FRAME_VIEW saved = mouse_frame_view;
    mouse_frame_force(2u, 2u);
    EXPECT_EQ(mouse_frame_buttons(), 2u);
    EXPECT_EQ(mouse_buttons_down, 0u);
    mouse_frame_view = saved;
    EXPECT_EQ(mouse_frame_buttons(), 0u);
}

TEST_F(Input, SettingThePositionMovesThePointer) {
    open_small_window();
    activity_flag = 0;
    MOUSE::set_position(20, 30);
    EXPECT_EQ(mouse_x, 20);
    EXPECT_EQ(mouse_y, 30);
    EXPECT_EQ(activity_flag, 1);
    EXPECT_EQ(mouse_button_count(), 3);
}

TEST_F(Input, DoubleClickNeedsLessThanTheDoubleClickTime) {
    headless_set_ticks(50000);
    headless_mouse_button(1, true);
    headless_mouse_button(1, false);
    headless_advance_ticks(999);
    headless_mouse_button(1, true);
    EXPECT_EQ(mouse_double_click, 1);
    headless_mouse_button(1, false);
    headless_advance_ticks(1000);
    headless_mouse_button(1, true);
    EXPECT_EQ(mouse_double_click, 0);
    // The right button leaves the double-click state alone.
    headless_advance_ticks(10);
    headless_mouse_button(2, true);
    EXPECT_EQ(mouse_double_click, 0);
}

TEST_F(Input, TimeOfLastInputIsTheLaterOfKeysAndMouse) {
    KEYBOARD keyboard;
    last_key_time = 100;
    last_mouse_event_time = 200;
    EXPECT_EQ(keyboard.time_of_last_input(), 200);
    headless_key_down(VK_SPACE);
    EXPECT_GE(keyboard.time_of_last_key(), 200);
    EXPECT_EQ(keyboard.time_of_last_input(), keyboard.time_of_last_key());
}

struct LINE_LOG {
    std::string events;
    INT_S32 stop_on_wait_after = -1;
};

bool line_callback(INT_S32 event, INT_U8*, void* user) {
    LINE_LOG* log = static_cast<LINE_LOG*>(user);
    log->events += static_cast<char>('0' + event);
    if (event == 0 && log->stop_on_wait_after >= 0 && log->stop_on_wait_after-- == 0) return false;
    return true;
}

TEST_F(Input, ReadLineEditsFromTheBuffer) {
    KEYBOARD keyboard;
    INT_U8 line[5] = {0};
    INT_S16 cursor = 0;
    LINE_LOG log;
    EXPECT_EQ(keyboard.read_line(0, &cursor, line, sizeof line, line_callback, &log), READ_LINE_NOTHING);

    // Control characters are refused; the line holds size - 1 characters.
    for (char c : std::string("ab\x01" "cdef")) headless_char(static_cast<INT_U8>(c));
    for (int i = 0; i < 7; i++) EXPECT_EQ(keyboard.read_line(0, &cursor, line, sizeof line, line_callback, &log), READ_LINE_TOOK_ONE);
    EXPECT_STREQ(reinterpret_cast<char*>(line), "abcd");
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(log.events, "1111"); // only accepted changes are reported

    headless_char(8);
    headless_char(8);
    headless_char('z');
    headless_char(13);
    EXPECT_EQ(keyboard.read_line(1, &cursor, line, sizeof line, nullptr, nullptr), READ_LINE_DONE);
    EXPECT_STREQ(reinterpret_cast<char*>(line), "abz");

    // Backspace at the start is refused.
    INT_U8 empty[4] = {0};
    INT_S16 at = 0;
    headless_char(8);
    EXPECT_EQ(keyboard.read_line(0, &at, empty, sizeof empty, nullptr, nullptr), READ_LINE_TOOK_ONE);
    EXPECT_EQ(at, 0);
}

TEST_F(Input, ReadLineStopsWhenTheCallbackSaysSo) {
    KEYBOARD keyboard;
    INT_U8 line[8] = {0};
    INT_S16 cursor = 0;
    // Waiting: the callback hears event 0 on each empty pass.
    headless_set_ticks(0);
    set_idle_wait(1);
    LINE_LOG log;
    log.stop_on_wait_after = 2;
    EXPECT_EQ(keyboard.read_line(1, &cursor, line, sizeof line, line_callback, &log), READ_LINE_STOPPED);
    EXPECT_EQ(log.events, "000");
    set_idle_wait(50);
    // A change the callback refuses stops at once.
    headless_char('q');
    LINE_LOG refuse;
    EXPECT_EQ(keyboard.read_line(1, &cursor, line, sizeof line, [](INT_S32, INT_U8*, void*) { return false; }, &refuse),
              READ_LINE_STOPPED);
    EXPECT_STREQ(reinterpret_cast<char*>(line), "q");
}

TEST_F(Input, KeyCharactersAndNames) {
    KEYBOARD keyboard;
    struct CASE {
        INT_S32 vk;
        INT_U8 plain, shifted;
        const char* name;
    };
    const CASE cases[] = {
        {'A', 'a', 'A', "A"},          {'2', '2', '@', "2"},     {VK_OEM_1, ';', ':', ";"},
        {VK_SPACE, ' ', ' ', "Space"}, {VK_RETURN, 13, 13, "Enter"}, {VK_F1 + 4, 0, 0, "F5"},
        {VK_LEFT, 0, 0, "Left"},       {0xFF, 0, 0, ""},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(keyboard.key_to_char(c.vk, 0), c.plain) << c.vk;
        EXPECT_EQ(keyboard.key_to_char(c.vk, 1), c.shifted) << c.vk;
        EXPECT_STREQ(keyboard.key_name(c.vk), c.name);
    }
}

TEST_F(Input, CursorShapes) {
    EXPECT_FALSE(set_cursor_shape(0, 0)); // no window
    EXPECT_TRUE(set_cursor_shape(255, 0));
    open_small_window();
    EXPECT_TRUE(set_cursor_shape(3, 1));
    HEADLESS_WINDOW_INFO info = headless_window_info();
    EXPECT_EQ(info.cursors_loaded & 8u, 8u);
    EXPECT_EQ(info.cursor_shape, -1); // loaded, not selected
    EXPECT_FALSE(set_cursor_shape(7, 0));
    EXPECT_TRUE(set_cursor_shape(5, 0));
    EXPECT_EQ(headless_window_info().cursor_shape, 5);
    EXPECT_TRUE(headless_window_info().cursor_shown);

    // 255 brings back the start cursor and frees every shape but the arrow.
    EXPECT_TRUE(set_cursor_shape(0, 1));
    EXPECT_TRUE(set_cursor_shape(255, 0));
    info = headless_window_info();
    EXPECT_EQ(info.cursor_shape, -1);
    EXPECT_EQ(info.cursors_loaded, 1u);

    // Hiding and showing call the host only on a change.
    EXPECT_TRUE(set_cursor_visible(0));
    EXPECT_FALSE(headless_window_info().cursor_shown);
    hide_mouse_cursor();
    show_mouse_cursor();
    EXPECT_TRUE(headless_window_info().cursor_shown);
    EXPECT_EQ(cursor_shown_once, 1);
    hide_mouse_cursor();
    EXPECT_FALSE(headless_window_info().cursor_shown);
    show_mouse_cursor();
}

TEST_F(Input, NoJoystickIsANormalState) {
    JOYSTICK joystick = {};
    JOYSTICK_CAPS caps = {};
    joystick.number = 1;
    EXPECT_FALSE(joystick_read(&joystick));
    EXPECT_FALSE(joystick_get_caps(&joystick, &caps));
    joystick.number = 3;
    EXPECT_FALSE(joystick_read(&joystick));
}

INT_S32 told = 99;
bool answer_yes(INT_S32 reason) {
    told = reason;
    return true;
}
bool answer_no(INT_S32 reason) {
    told = reason;
    return false;
}

TEST_F(Input, CloseRequestsAskTheHandler) {
    open_small_window();
    headless_close_request(); // no handler: nothing
    EXPECT_EQ(quit_requested, 0);
    set_close_request_handler(answer_no);
    headless_close_request();
    EXPECT_EQ(quit_requested, 0);
    EXPECT_EQ(told, 0);
    set_close_request_handler(answer_yes);
    headless_close_request();
    EXPECT_EQ(quit_requested, 1);
    EXPECT_TRUE(main_window_exists()); // the window is not destroyed here
    EXPECT_TRUE(default_close_request_handler(0));
}

TEST_F(Input, SessionEndQuitsUnlessBlocked) {
    open_small_window();
    set_close_request_handler(answer_no);
    // A blocked shutdown refuses the session's end.
    shutdown_block_active = 1;
    headless_end_session();
    EXPECT_EQ(quit_requested, 0);
    shutdown_block_active = 0;
    // The handler is told, and its answer does not matter.
    told = 99;
    headless_end_session();
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(told, -1);
}

TEST_F(Input, SigtermEndsTheSessionAtTheNextPump) {
    open_small_window();
    raise(SIGTERM); // handled, not fatal, while the window is open
    EXPECT_EQ(quit_requested, 0);
    host_backend()->pump_events();
    EXPECT_EQ(quit_requested, 1);
}

} // namespace
