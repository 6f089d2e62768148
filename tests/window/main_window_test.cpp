// The main window headless: opening and re-shaping from a SCREEN_MODE,
// presenting the screen image into the headless frame (read back pixel
// for pixel), the OpenGL path and its fallback, full screen and activation.
#include "host/host.h"
#include "host/host_window.h"
#include "platform/app_description.h"
#include "platform/main_window.h"
#include "platform/os_services.h"
#include "platform/startup.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opaque black, the colour a newly sized screen image is cleared to. After present_all_once, every
// frame pixel that no later present touches still reads this.
const COLOUR BLACK = 0xFF000000;

// Sets only the title and the size. The other fields keep the fixed values shown, and tests
// override them by name, as with min_width or fullscreen.
SCREEN_MODE mode_of(INT_S16 w, INT_S16 h) { return SCREEN_MODE{"t", w, h, 0, -1, -1, -1, -1, 0, -1, -1}; }

// Pixel (c, r) tells its own position.
COLOUR position_colour(INT_S32 c, INT_S32 r) {
    // Red holds the column and green the row, each cut to its low byte, so (3, 2) gives
    // 0xFF03025A. The nonzero blue byte keeps (0, 0) from equalling BLACK, so a painted pixel can
    // always be told from an untouched one.
    return 0xFF000000u | static_cast<COLOUR>(c & 0xFF) << 16 | static_cast<COLOUR>(r & 0xFF) << 8 | 0x5A;
}

// Rows are stepped by stride, not width, so any padding past the last column is left alone.
void paint_positions(IMAGE& image) {
    for (INT_S32 r = 0; r < image.height; r++)
        for (INT_S32 c = 0; c < image.width; c++) image.pixels[r * image.stride + c] = position_colour(c, r);
}

// Indexes the headless frame by its own width, which the tests expect to match the screen image's
// width.
COLOUR frame_at(INT_S32 c, INT_S32 r) { return headless_frame()[r * headless_frame_width() + c]; }

class MainWindow : public ::testing::Test {
protected:
    // Both ends reset, so each test starts with no window and the same display, and leaves the
    // same state behind.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        if (main_window_exists()) close_main_window();
        // The desktop is 1024x768 and the work area 1024x728. The cases below check get_desktop_*
        // against the first pair and display_area_* against the second.
        headless_set_display(1024, 768, 1024, 728);
        // The sizing cases show that the outer window adds 6 across and 29 down to the client
        // size, the 29 being the caption of 26 plus 3.
        headless_set_frame_metrics(3, 3, 26);
        headless_clear_display_modes();
        // Each size exists at both depths, so full-screen opens find a mode unless a test replaces
        // this list.
        for (INT_S32 bits : {16, 32}) {
            headless_add_display_mode(640, 480, bits);
            headless_add_display_mode(1024, 768, bits);
        }
        // Lets OpenGL context creation succeed again after the fallback test refuses it.
        headless_refuse_gl(false);
        // Cleared so tests can see swap_screens and MOUSE::set_position raise it.
        activity_flag = 0;
    }
    // Presents the screen image whole and clean, so later presents show
    // only what they copy.
    static void present_all_once() {
        // The dirty corners are inclusive, so the whole image runs from (0, 0) to (width-1,
        // height-1).
        screen_image.add_dirty(0, 0, static_cast<INT_S16>(screen_image.width - 1), static_cast<INT_S16>(screen_image.height - 1));
        swap_screens(0);
    }
};

TEST_F(MainWindow, SizesFitTheAreaAndTheLimits) {
    struct CASE {
        const char* what;
        SCREEN_MODE mode;
        bool ok;
        INT_S32 x, y, width, height;
    };
    SCREEN_MODE big = mode_of(2000, 2000);
    SCREEN_MODE whole = mode_of(-1, -1);
    SCREEN_MODE limited = mode_of(100, 900);
    limited.min_width = 200;
    limited.max_height = 300;
    SCREEN_MODE too_wide = mode_of(100, 100);
    too_wide.min_width = 1020; // more than fits beside the frame
    SCREEN_MODE placed = mode_of(200, 100);
    placed.x = 5;
    placed.y = 7;
    SCREEN_MODE borderless = mode_of(200, 100);
    borderless.borderless = 1;
    SCREEN_MODE empty = mode_of(0, 100);
    // big: 1024-6=1018 and 728-29=699. limited: min_width lifts 100 to 200 and max_height cuts 900
    // to 300, centred on the outer size 206x329. too_wide: a minimum of 1020 exceeds the 1018 that
    // fits. borderless centres on its client size alone.
    const CASE cases[] = {
        {"larger than the work area: cut to it less frame and caption", big, true, 0, 0, 1018, 699},
        {"-1: the whole area, cut the same way", whole, true, 0, 0, 1018, 699},
        {"limits raise and lower; centred", limited, true, (1024 - 206) / 2, (728 - 329) / 2, 200, 300},
        {"a minimum that cannot fit", too_wide, false, 0, 0, 0, 0},
        {"placed", placed, true, 5, 7, 200, 100},
        {"borderless: no frame", borderless, true, (1024 - 200) / 2, (728 - 100) / 2, 200, 100},
        {"nothing to show", empty, false, 0, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh start, because a failed open must leave no window and no earlier
        // case may shape the next.
        reset();
        EXPECT_EQ(OpenGraphics(&c.mode, 0), c.ok);
        HEADLESS_WINDOW_INFO info = headless_window_info();
        EXPECT_EQ(info.open, c.ok);
        // A refused mode is checked only for opening nothing.
        if (!c.ok) continue;
        EXPECT_EQ(info.x, c.x);
        EXPECT_EQ(info.y, c.y);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(screen_image.width, c.width);
        EXPECT_EQ(screen_image.height, c.height);
        EXPECT_EQ(info.borderless, c.mode.borderless != 0);
        EXPECT_EQ(window_caption_height, c.mode.borderless ? 0 : 26);
        EXPECT_EQ(display_area_width, 1024);
        EXPECT_EQ(display_area_height, 728);
    }
}

TEST_F(MainWindow, OnlyScreenZeroAndAFailedReshapeChangesNothing) {
    SCREEN_MODE mode = mode_of(64, 32);
    // Only screen 0 can be opened; asking for screen 1 fails before any window exists.
    EXPECT_FALSE(OpenGraphics(&mode, 1));
    EXPECT_FALSE(graphics_open(0));
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    EXPECT_TRUE(graphics_open(0));
    EXPECT_FALSE(graphics_open(1));
    EXPECT_EQ(main_window_open(), -1);
    SCREEN_MODE impossible = mode_of(64, 32);
    impossible.min_height = 2000;
    // The required height of 2000 cannot fit, so the open fails, and the checks after it show the
    // 64x32 window untouched.
    EXPECT_FALSE(OpenGraphics(&impossible, 0));
    EXPECT_EQ(headless_window_info().width, 64);
    EXPECT_EQ(get_screen_width(0), 64);
    // get_screen_width gives 0 for -1, although swap_screens treats -1 as screen 0.
    EXPECT_EQ(get_screen_width(-1), 0);
    EXPECT_EQ(get_screen_height(0), 32);
    EXPECT_EQ(get_screen_image(1), nullptr);
    EXPECT_EQ(get_desktop_width(), 1024);
    EXPECT_EQ(get_desktop_height(), 768);
    set_window_title("Renamed", 0);
    EXPECT_STREQ(headless_window_info().title, "Renamed");
}

TEST_F(MainWindow, TheSameSizeKeepsThePixelsAnotherClearsToBlack) {
    SCREEN_MODE mode = mode_of(8, 6);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    EXPECT_EQ(screen_image.pixels[0], BLACK);
    screen_image.pixels[0] = 0xFF123456;
    mode.title = "again";
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    EXPECT_EQ(screen_image.pixels[0], 0xFF123456u);
    EXPECT_STREQ(headless_window_info().title, "again");
    // Closing keeps size and pixels; only OpenGraphics resizes.
    close_main_window();
    EXPECT_FALSE(headless_window_info().open);
    // While the window is closed, set_size leaves the image at 8 wide; only OpenGraphics changes
    // the size.
    screen_image.set_size(3, 3);
    EXPECT_EQ(screen_image.width, 8);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    EXPECT_EQ(screen_image.pixels[0], 0xFF123456u);
    SCREEN_MODE other = mode_of(9, 6);
    ASSERT_TRUE(OpenGraphics(&other, 0));
    // A different width clears every pixel to BLACK.
    for (INT_S32 i = 0; i < 9 * 6; i++) ASSERT_EQ(screen_image.pixels[i], BLACK);
}

TEST_F(MainWindow, PresentsTheDirtyRectangle) {
    SCREEN_MODE mode = mode_of(16, 12);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    present_all_once();
    INT_S32 presents = headless_window_info().present_count;

    // Paint positions everywhere, but mark only a rectangle away from the
    // last row: only it reaches the frame.
    paint_positions(screen_image);
    // Columns 3 to 6 and rows 2 to 4, inclusive; the last row of this 12-row image is 11.
    screen_image.add_dirty(3, 2, 6, 4);
    activity_flag = 0;
    swap_screens(0);
    EXPECT_EQ(activity_flag, 1);
    // A dirty_x0 of -1 marks the image clean after a present.
    EXPECT_EQ(screen_image.dirty_x0, -1); // clean again
    HEADLESS_WINDOW_INFO info = headless_window_info();
    EXPECT_EQ(info.present_count, presents + 1);
    EXPECT_EQ(info.last_x0, 3);
    EXPECT_EQ(info.last_y1, 4);
    for (INT_S32 r = 0; r < 12; r++)
        for (INT_S32 c = 0; c < 16; c++) {
            bool inside = c >= 3 && c <= 6 && r >= 2 && r <= 4;
            ASSERT_EQ(frame_at(c, r), inside ? position_colour(c, r) : BLACK) << c << "," << r;
        }

    // A clean image presents nothing; another screen number neither.
    swap_screens(0);
    screen_image.add_dirty(0, 0, 1, 1);
    // Screen 1 is ignored, so the count stays at one extra present.
    swap_screens(1);
    EXPECT_EQ(headless_window_info().present_count, presents + 1);

    // A rectangle touching the last row presents the whole image, and -1
    // is screen 0.
    screen_image.add_dirty(5, 11, 5, 11);
    swap_screens(-1);
    info = headless_window_info();
    EXPECT_EQ(info.last_x0, 0);
    EXPECT_EQ(info.last_y0, 0);
    EXPECT_EQ(info.last_x1, 15);
    EXPECT_EQ(info.last_y1, 11);
    for (INT_S32 r = 0; r < 12; r++)
        for (INT_S32 c = 0; c < 16; c++) ASSERT_EQ(frame_at(c, r), position_colour(c, r));
}

TEST_F(MainWindow, PaintRepresentsTheExposedArea) {
    SCREEN_MODE mode = mode_of(10, 10);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    present_all_once();
    paint_positions(screen_image);
    // Re-presents the exposed rectangle without any dirty mark. (4, 5) lies inside it and shows
    // its position colour; (8, 8) lies outside and keeps the black of the first present.
    headless_paint(2, 3, 5, 6);
    HEADLESS_WINDOW_INFO info = headless_window_info();
    EXPECT_EQ(info.last_x0, 2);
    EXPECT_EQ(info.last_y0, 3);
    EXPECT_EQ(frame_at(4, 5), position_colour(4, 5));
    EXPECT_EQ(frame_at(8, 8), BLACK);
}

TEST_F(MainWindow, OpenGlPresentsTheWholeImageAndFallsBack) {
    SCREEN_MODE mode = mode_of(7, 5);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    ASSERT_TRUE(gl_context_create());
    EXPECT_TRUE(gl_context_exists());
    EXPECT_TRUE(gl_context_create()); // true at once when it exists
    paint_positions(screen_image);
    // A single dirty pixel, yet on the OpenGL path the whole image reaches the frame.
    screen_image.add_dirty(1, 1, 1, 1);
    swap_screens(0);
    // Staged bottom row first, shown the right way up, whole.
    for (INT_S32 r = 0; r < 5; r++)
        for (INT_S32 c = 0; c < 7; c++) ASSERT_EQ(frame_at(c, r), position_colour(c, r));
    INT_S32 presents = headless_window_info().present_count;
    swap_screens(0); // clean: nothing
    EXPECT_EQ(headless_window_info().present_count, presents);
    // With this set, even a clean image is presented, so the count rises by one.
    set_gl_present_all(1);
    swap_screens(0);
    EXPECT_EQ(headless_window_info().present_count, presents + 1);

    // Closing destroys the context; without one the software path serves.
    close_main_window();
    EXPECT_FALSE(gl_context_exists());
    // With context creation refused, gl_context_create fails and swap_screens falls back to the
    // software copy.
    headless_refuse_gl(true);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    EXPECT_FALSE(gl_context_create());
    screen_image.pixels[0] = 0xFF0000FF;
    screen_image.add_dirty(0, 0, 0, 0);
    swap_screens(0);
    EXPECT_EQ(frame_at(0, 0), 0xFF0000FFu);
    EXPECT_FALSE(headless_window_info().gl_context);
}

TEST_F(MainWindow, FullScreenChangesAndRestoresTheDisplayMode) {
    headless_clear_display_modes();
    // Only 640x480 at 32 bits exists, so full screen must take that mode.
    headless_add_display_mode(640, 480, 32);
    SCREEN_MODE mode = mode_of(640, 480);
    mode.fullscreen = 1;
    mode.x = 50; // ignored in full screen
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    HEADLESS_WINDOW_INFO info = headless_window_info();
    EXPECT_TRUE(is_fullscreen());
    EXPECT_EQ(info.mode_bits, 32);
    EXPECT_EQ(info.x, 0);
    EXPECT_TRUE(info.borderless || info.fullscreen);
    EXPECT_EQ(display_area_width, 1024);

    // Losing the focus gives the desktop's mode back and minimises; the
    // return takes the depth that full screen obtained (only 32 here).
    headless_activate(false);
    info = headless_window_info();
    // Zero bits here means the display is back in the desktop's mode.
    EXPECT_EQ(info.mode_bits, 0);
    EXPECT_TRUE(info.minimised);
    headless_activate(true);
    info = headless_window_info();
    EXPECT_EQ(info.mode_width, 640);
    EXPECT_EQ(info.mode_bits, 32);

    // Re-shaping to a window drops the mode; closing does too.
    SCREEN_MODE windowed = mode_of(320, 200);
    ASSERT_TRUE(OpenGraphics(&windowed, 0));
    EXPECT_FALSE(is_fullscreen());
    EXPECT_EQ(headless_window_info().mode_bits, 0);
    // Full screen again, so that the close below has a mode to drop.
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    close_main_window();
    EXPECT_EQ(headless_window_info().mode_bits, 0);
    EXPECT_FALSE(is_fullscreen());
}

TEST_F(MainWindow, FullScreenFallsBackTo16BitsAndClampsToTheDisplay) {
    headless_clear_display_modes();
    // Only 1024x768 at 16 bits exists. The 3000x2000 request is clamped to that size and falls
    // back to 16 bits.
    headless_add_display_mode(1024, 768, 16);
    SCREEN_MODE mode = mode_of(3000, 2000);
    mode.fullscreen = 1;
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    HEADLESS_WINDOW_INFO info = headless_window_info();
    EXPECT_EQ(info.width, 1024);
    EXPECT_EQ(info.height, 768);
    EXPECT_EQ(info.mode_bits, 16);
    EXPECT_EQ(fullscreen_bits, 16);
}

TEST_F(MainWindow, PleaseWaitShowsThePictureInABorderlessWindow) {
    IMAGE picture;
    picture.set_size(6, 4);
    paint_positions(picture);
    show_please_wait(&picture);
    HEADLESS_WINDOW_INFO info = headless_window_info();
    EXPECT_STREQ(info.title, "Please Wait");
    EXPECT_TRUE(info.borderless);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    // The picture is centred on the 1024x728 work area, not on the whole desktop.
    EXPECT_EQ(info.x, (1024 - 6) / 2);
    EXPECT_EQ(info.y, (728 - 4) / 2);
    for (INT_S32 r = 0; r < 4; r++)
        for (INT_S32 c = 0; c < 6; c++) ASSERT_EQ(frame_at(c, r), position_colour(c, r));
}

TEST_F(MainWindow, ANullTargetDrawsIntoTheScreenImage) {
    SCREEN_MODE mode = mode_of(4, 4);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    IMAGE dot;
    dot.set_size(1, 1);
    dot.pixels[0] = 0xFFABCDEF;
    // A null target draws into screen_image at column 2 of row 1, found through stride.
    dot.draw(2, 1, nullptr, BLIT_COPY);
    EXPECT_EQ(screen_image.pixels[1 * screen_image.stride + 2], 0xFFABCDEFu);
}

TEST_F(MainWindow, WindowNumbersInPositions) {
    struct CASE {
        INT_U16 x, y;
        INT_S16 window;
    };
    // The cases fit window = 8 × (bits 12–14 of x) + (bits 12–14 of y). So 0x3000,0x5000 gives
    // 3·8+5=29 and 0x0FFF,0x1000 gives 1. When either coordinate has its top bit set, the result
    // is 0.
    const CASE cases[] = {{0, 0, 0}, {0x3000, 0x5000, 29}, {0x7FFF, 0x7FFF, 63}, {0x8000, 0x1000, 0}, {0x1000, 0x9000, 0}, {0x0FFF, 0x1000, 1}};
    for (const CASE& c : cases) {
        EXPECT_EQ(window_of_position(c.x, c.y), c.window) << c.x << "," << c.y;
        if (c.window) {
            EXPECT_EQ(window_x_offset(c.window), c.x & 0x7000);
            EXPECT_EQ(window_y_offset(c.window), c.y & 0x7000);
        }
    }
}

TEST_F(MainWindow, SecondaryWindowsAndTheLastWindow) {
    SCREEN_MODE mode = mode_of(4, 4);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    // Closing "secondary" window 0 succeeds and leaves the main window open. Window 5 fails.
    EXPECT_TRUE(close_secondary_window(0));
    EXPECT_TRUE(graphics_open(0));
    EXPECT_FALSE(close_secondary_window(5));
    // The check of window 7 fails and closes nothing. Only window 0 counts as last, and closing it
    // shuts the main window.
    EXPECT_FALSE(close_window_is_last(7));
    EXPECT_TRUE(graphics_open(0));
    EXPECT_TRUE(close_window_is_last(0));
    EXPECT_FALSE(graphics_open(0));
    // Runs with no window open.
    close_graphics(-1); // nothing left to close
}

TEST_F(MainWindow, TheApplicationsIconGoesToANewWindow) {
    // An XPM icon 3 wide and 2 high with two colours of one character each. "None" becomes 0 and
    // "#FF8000" becomes opaque 0xFFFF8000.
    static const char* const icon[] = {"3 2 2 1", ". c None", "# c #FF8000", "#.#", ".#."};
    const char* const* saved = APP_DESCRIPTION.linux_icon;
    APP_DESCRIPTION.linux_icon = icon;
    SCREEN_MODE mode = mode_of(4, 4);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    // Restored straight after the open, since the icon is read only when a window is created.
    APP_DESCRIPTION.linux_icon = saved;
    EXPECT_EQ(headless_window_info().icon_width, 3);
    EXPECT_EQ(headless_window_info().icon_height, 2);
    const INT_U32* pixels = headless_icon();
    ASSERT_NE(pixels, nullptr);
    const INT_U32 expected[6] = {0xFFFF8000, 0, 0xFFFF8000, 0, 0xFFFF8000, 0};
    for (int i = 0; i < 6; i++) EXPECT_EQ(pixels[i], expected[i]) << i;
}

TEST_F(MainWindow, ClosingRunsThroughTheStartupHook) {
    SCREEN_MODE mode = mode_of(4, 4);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    ASSERT_NE(platform_module_hooks.close_main_window, nullptr);
    platform_module_hooks.close_main_window();
    EXPECT_FALSE(main_window_exists());
    EXPECT_FALSE(headless_window_info().open);
}

TEST_F(MainWindow, SavesWhatTheWindowShowsAsPng) {
    TEMP_DIR dir;
    SCREEN_MODE mode = mode_of(5, 3);
    ASSERT_TRUE(OpenGraphics(&mode, 0));
    present_all_once();
    ASSERT_TRUE(save_window_png(dir.file("shown.png").c_str()));
    std::vector<unsigned char> bytes = read_file_bytes(dir.file("shown.png"));
    ASSERT_GT(bytes.size(), 24u);
    // The PNG signature carries "PNG" in bytes 1 to 3.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    // IHDR's width is big-endian at bytes 16 to 19, so a width below 256 sits wholly in byte 19,
    // and the height's low byte in byte 23.
    EXPECT_EQ(bytes[19], 5); // IHDR width
    EXPECT_EQ(bytes[23], 3); // IHDR height
}

} // namespace
