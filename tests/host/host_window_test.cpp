// The headless window on its own: input reaches whatever handlers are
// registered, with the modifiers held, and presents copy only what lies
// inside the picture and the window.
#include "host/host.h"
#include "host/host_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every handler appends one token and a space, so the whole input sequence is checked as one
// string.
std::string calls;

// The handlers run in this order: paint, close, query, end, activate, key, char, move, button,
// wheel, leave. Paint records the sum of its four edges, and query returns true.
const HOST_WINDOW_HANDLERS recorder = {
    [](INT_S32 l, INT_S32 t, INT_S32 r, INT_S32 b) { calls += "paint" + std::to_string(l + t + r + b) + " "; },
    [] { calls += "close "; },
    [] { calls += "query "; return true; },
    [] { calls += "end "; },
    [](bool active) { calls += active ? "on " : "off "; },
    [](INT_S32 vk) { calls += "key" + std::to_string(vk) + " "; },
    [](INT_U32 code, bool control, bool alt) {
        // A c suffix marks control held and an a suffix marks alt held.
        calls += "char" + std::to_string(code) + (control ? "c" : "") + (alt ? "a" : "") + " ";
    },
    [](INT_S32 x, INT_S32 y) { calls += "move" + std::to_string(x) + "," + std::to_string(y) + " "; },
    [](INT_S32 b, bool down) { calls += "button" + std::to_string(b) + (down ? "d " : "u "); },
    [](INT_S32 delta) { calls += "wheel" + std::to_string(delta) + " "; },
    [] { calls += "leave "; },
};

// The current handlers are saved and restored, so other tests keep theirs.
TEST(HeadlessWindow, InputReachesTheRegisteredHandlers) {
    const HOST_WINDOW_HANDLERS* saved = host_window_handlers();
    host_set_window_handlers(&recorder);
    calls.clear();
    // The right control key reaches the key handler as 17 and the left alt key as 18. While
    // control is held, char 3 arrives as char3c.
    headless_key_down(VK_RCONTROL);
    headless_char(3);
    headless_key_down(VK_LMENU);
    // 0xE9 is 233, and with both modifiers down it is recorded as char233ca.
    headless_char(0xE9);
    // Releases add no token. They only clear the held modifiers, so 'x' then arrives as a bare
    // char120.
    headless_key_up(VK_RCONTROL);
    headless_key_up(VK_LMENU);
    headless_char('x');
    headless_mouse_move(4, 5);
    headless_mouse_button(11, true);
    headless_mouse_wheel(-60);
    headless_mouse_leave();
    // The paint edges 1, 2, 3 and 4 add up to 10, giving paint10.
    headless_paint(1, 2, 3, 4);
    headless_activate(false);
    headless_close_request();
    headless_end_session();
    EXPECT_EQ(calls, "key17 char3c key18 char233ca char120 move4,5 button11d wheel-60 leave paint10 off close query end ");
    host_set_window_handlers(nullptr);
    // With no handlers registered, input is dropped without a call.
    headless_char('y'); // dropped, no handlers
    host_set_window_handlers(saved);
}

TEST(HeadlessWindow, PresentsClipToThePictureAndTheWindow) {
    const HOST_WINDOW_OPS* w = host_window();
    // Opens a window 4 wide and 3 tall.
    HOST_WINDOW_SPEC spec = {"clip", 0, 0, 4, 3, false, false};
    ASSERT_TRUE(w->window_open(&spec));
    // A picture 6 wide and 5 tall, holding i + 1 at each index, so a 0 in the frame means the
    // pixel was never copied.
    std::vector<INT_U32> picture(6 * 5);
    for (size_t i = 0; i < picture.size(); i++) picture[i] = static_cast<INT_U32>(i + 1);
    // A picture larger than the window, a rectangle reaching past both.
    ASSERT_TRUE(w->present(picture.data(), 6, 6, 5, 2, 1, 9, 9));
    HEADLESS_WINDOW_INFO info = headless_window_info();
    EXPECT_EQ(info.last_x1, 3);
    EXPECT_EQ(info.last_y1, 2);
    ASSERT_EQ(headless_frame_width(), 4);
    const INT_U32* frame = headless_frame();
    // Pixel (0,0) lies left of column 2 and stays 0. Pixels inside the rectangle are copied from
    // the picture's 6-wide rows into the frame's 4-wide rows.
    EXPECT_EQ(frame[0], 0u);
    EXPECT_EQ(frame[1 * 4 + 2], picture[1 * 6 + 2]);
    EXPECT_EQ(frame[2 * 4 + 3], picture[2 * 6 + 3]);
    std::vector<INT_U32> back(12);
    EXPECT_TRUE(w->read_back(back.data(), 4, 3));
    // read_back only succeeds for the window's exact size.
    EXPECT_FALSE(w->read_back(back.data(), 5, 3)); // not the window's size
    w->window_close();
    // Once the window is closed, present fails.
    EXPECT_FALSE(w->present(picture.data(), 6, 6, 5, 0, 0, 1, 1));
}

} // namespace
