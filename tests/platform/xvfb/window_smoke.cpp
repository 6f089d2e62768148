// The real SDL window under Xvfb: opened, shown the screen image through
// the software path and the OpenGL path (Mesa's software renderer), read
// back and compared; then SDL key, text and mouse events reach the window
// procedure's handlers. run_under_xvfb.sh starts it.
#include "host/host.h"
#include "host/host_window.h"
#include "platform/input.h"
#include "platform/os_services.h"
#include "window/main_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

const INT_S16 W = 96, H = 64;

COLOUR position_colour(INT_S32 c, INT_S32 r) {
    return 0xFF000000u | static_cast<COLOUR>(c * 2 & 0xFF) << 16 | static_cast<COLOUR>(r * 3 & 0xFF) << 8 |
           static_cast<COLOUR>((c + r) & 0xFF);
}

void paint_positions() {
    for (INT_S32 r = 0; r < H; r++)
        for (INT_S32 c = 0; c < W; c++) screen_image.pixels[r * screen_image.stride + c] = position_colour(c, r);
    screen_image.add_dirty(0, 0, W - 1, H - 1);
}

// Lets the display settle: events are pumped for a few turns.
void settle() {
    for (int i = 0; i < 10; i++) {
        host_backend()->pump_events();
        host_backend()->sleep_ms(10);
    }
}

// Compares the window's pixels with the screen image, red, green and blue.
void expect_window_shows_image(const char* path_name) {
    std::vector<INT_U32> shown(static_cast<size_t>(W) * H);
    ASSERT_TRUE(host_window()->read_back(shown.data(), W, H)) << path_name;
    INT_S32 wrong = 0;
    for (INT_S32 r = 0; r < H; r++)
        for (INT_S32 c = 0; c < W; c++)
            if ((shown[static_cast<size_t>(r * W + c)] & 0xFFFFFF) != (position_colour(c, r) & 0xFFFFFF) && wrong++ < 5)
                ADD_FAILURE() << path_name << ": pixel " << c << "," << r << " is " << std::hex
                              << shown[static_cast<size_t>(r * W + c)] << ", expected " << position_colour(c, r);
    EXPECT_EQ(wrong, 0) << path_name;
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (host_is_headless()) GTEST_SKIP() << "no display: the SDL back end is not in use";
        ASSERT_TRUE(open_window("Smoke", W, H, 0, 0));
        settle();
    }
    void TearDown() override {
        if (main_window_exists()) close_main_window();
    }
};

TEST_F(SdlWindow, SoftwarePathShowsTheScreenImage) {
    EXPECT_FALSE(gl_context_exists());
    paint_positions();
    swap_screens(0);
    expect_window_shows_image("software");
    // A partial present changes only its rectangle.
    screen_image.pixels[10 * screen_image.stride + 20] = 0xFFFFFFFF;
    screen_image.add_dirty(20, 10, 20, 10);
    swap_screens(0);
    std::vector<INT_U32> shown(static_cast<size_t>(W) * H);
    ASSERT_TRUE(host_window()->read_back(shown.data(), W, H));
    EXPECT_EQ(shown[10 * W + 20] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown[10 * W + 21] & 0xFFFFFF, position_colour(21, 10) & 0xFFFFFF);
}

TEST_F(SdlWindow, OpenGlPathShowsTheScreenImage) {
    ASSERT_TRUE(gl_context_create()) << "no OpenGL context (Mesa's software driver, libgl1-mesa-dri, is needed)";
    paint_positions();
    swap_screens(0);
    expect_window_shows_image("OpenGL");
}

TEST_F(SdlWindow, SdlEventsReachTheHandlers) {
    KEYBOARD keyboard;
    keyboard.set_buffer_size(10);
    last_key = -1;
    ASSERT_TRUE(sdl_push_key('A', true));
    ASSERT_TRUE(sdl_push_text("a"));
    ASSERT_TRUE(sdl_push_key('A', false));
    ASSERT_TRUE(sdl_push_key(VK_RETURN, true));
    ASSERT_TRUE(sdl_push_mouse(17, 23, 0, false));
    ASSERT_TRUE(sdl_push_mouse(17, 23, 1, true));
    ASSERT_TRUE(sdl_push_wheel(-2));
    host_backend()->pump_events();
    EXPECT_EQ(keyboard.get_key(), VK_RETURN);
    EXPECT_EQ(keyboard.get_char(), 'a');
    EXPECT_EQ(keyboard.get_char(), 10); // Enter arrives as a line end
    EXPECT_EQ(mouse_x, 17);
    EXPECT_EQ(mouse_y, 23);
    EXPECT_EQ(mouse_buttons_down & 1u, 1u);
    EXPECT_EQ(mouse_wheel_count, -2);
    ASSERT_TRUE(sdl_push_mouse(17, 23, 1, false));
    host_backend()->pump_events();
    EXPECT_EQ(mouse_buttons_down & 1u, 0u);
    mouse_wheel_count = 0;
}

TEST_F(SdlWindow, ReshapeAndCursor) {
    SCREEN_MODE mode = {"Reshaped", 120, 80, 0, -1, -1, -1, -1, 1, -1, -1};
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    settle();
    EXPECT_EQ(screen_image.width, 120);
    EXPECT_TRUE(set_cursor_shape(5, 0));
    EXPECT_TRUE(set_cursor_shape(255, 0));
}

} // namespace
