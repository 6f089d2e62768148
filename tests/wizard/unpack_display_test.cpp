// The one-file installer's unpacking as the window shows it: the splash or
// "Please Wait" window, and a bar presented after every chunk that ends full.
#include "wizard/unpack_display.h"

#include "engine/database.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"
#include "host/host_window.h"
#include "window/main_window.h"
#include "wizard_fixture.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

#include <filesystem>

namespace {

using BYTES = std::vector<unsigned char>;

struct BAR_CASE {
    const char* name;
    bool splash;
    const char* title;
    INT_S16 window_width, window_height;
    INT_S16 x, y, width, height;
    COLOUR ink;
    bool own_window;
};

// Ink of the bar's colour in its rectangle, and anywhere else, as presented.
struct INK {
    // Pixels of the bar's colour that fall inside its rectangle.
    INT_S32 inside = 0;
    // Pixels of the bar's colour anywhere outside the rectangle; every step must leave this at
    // zero.
    INT_S32 outside = 0;
    INT_S32 middle = 0;  // across the bar's middle row: how far it is filled
};
// The case being run; ink_now reads it, so it must be set before unpacking starts.
const BAR_CASE* current = nullptr;
// One snapshot per display call, in the order the calls came: begin, each progress call, end.
std::vector<INK> seen;

// Scans the whole headless frame for pixels equal to the current case's ink and sorts them by the
// bar's rectangle. Columns x to x+width-1 are inside, so x=10, width=100 covers 10..109. For y=40,
// height=8 the middle row is 40+8/2 = 44. All counts stay zero when no frame has been presented
// yet.
INK ink_now() {
    INK ink;
    const INT_U32* frame = headless_frame();
    if (!frame) return ink;
    const BAR_CASE& c = *current;
    for (INT_S32 r = 0; r < headless_frame_height(); ++r) {
        for (INT_S32 col = 0; col < headless_frame_width(); ++col) {
            if (frame[r * headless_frame_width() + col] != c.ink) continue;
            bool in = col >= c.x && col < c.x + c.width && r >= c.y && r < c.y + c.height;
            ++(in ? ink.inside : ink.outside);
            if (in && r == c.y + c.height / 2) ++ink.middle;
        }
    }
    return ink;
}

// The real display, with what was presented noted after each step.
const APPENDED_DATA_DISPLAY WATCHED = {
    [](const APPENDED_SPLASH* s, bool* open) {
        // The real display runs first, so the snapshot shows what it has just presented.
        unpack_display.begin(s, open);
        seen.push_back(ink_now());
    },
    [](INT_S32 percent) {
        unpack_display.progress(percent);
        seen.push_back(ink_now());
    },
    [](bool unpacked, bool* open) {
        unpack_display.end(unpacked, open);
        seen.push_back(ink_now());
    },
};

// Lays out a splash header in swapped byte order: a leading byte 1, an image cache, a grey picture
// the size of the window, the bar's four 16-bit edges, the title, and a style whose highlight
// colour is the bar's ink.
BYTES splash_header(const BAR_CASE& c) {
    MEMORY_DATA_DEVICE device;
    device.swap_bytes = 1;
    device.write_uint8(1);
    IMAGE_CACHE cache;
    EXPECT_TRUE(cache.put_to_data_device(device));
    IMAGE picture;
    picture.init(c.window_width, c.window_height);
    // Grey differs from both inks used, so the picture is never counted as bar ink.
    COLOUR grey = 0xFF808080;
    picture.clear(&grey, true);
    EXPECT_TRUE(picture.put_to_data_device(device));
    for (INT_S16 v : {c.x, c.y, c.width, c.height}) device.write_int16(v);
    device.write_string(c.title);
    WM_STYLE_SET style;
    style.highlight_colour = c.ink;
    EXPECT_TRUE(style.put_to_data_device(device));
    return device.bytes;
}

TEST(UnpackDisplay, TheBarFillsInItsWindowAsTheChunksArriveAndEndsFull) {
    const BAR_CASE cases[] = {
        {"no splash", false, "", 353, 143, 110, 122, 220, 10, 0xFF0000FF, false},
        {"titled splash", true, "Setup", 120, 60, 10, 40, 100, 8, 0xFF00C000, true},
        {"untitled splash", true, "", 90, 50, 5, 30, 80, 6, 0xFF00C000, false},
    };
    for (const BAR_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset the window manager globals so each case starts with no window of its own.
        wm_reset_globals();
        installer_wm_system = nullptr;
        current = &c;
        seen.clear();
        TEMP_DIR dir;
        FOLDER folder;
        ASSERT_TRUE(folder.set_native(dir.path().c_str()));

        BYTES package(40000);
        // i*13 cut down to a byte gives a repeating but varied pattern.
        for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<unsigned char>(i * 13);
        MEMORY_DATA_DEVICE body;
        body.swap_bytes = 1;
        ASSERT_TRUE(write_appended_data(body, package, false, 4000));
        BYTES program = {0x7F, 'E', 'L', 'F', 1, 2, 3, 4};
        // 7 here, one less than the program's eight bytes.
        const INT_S32 offset = static_cast<INT_S32>(program.size()) - 1;
        if (c.splash) {
            BYTES header = splash_header(c);
            program.insert(program.end(), header.begin(), header.end());
            // The body's first byte is dropped, and the header, which opens with its own byte 1,
            // stands in its place.
            program.insert(program.end(), body.bytes.begin() + 1, body.bytes.end());
        } else {
            program.insert(program.end(), body.bytes.begin(), body.bytes.end());
        }
        ASSERT_TRUE(write_file_bytes(dir.file("program"), program));

        DATABASE db;
        bool open = false;
        // Unpacking goes through WATCHED, so every display step is recorded in seen.
        ASSERT_TRUE(unpack_appended_package(&folder, "program", offset, &db, &WATCHED, &open));
        EXPECT_EQ(open, c.own_window);
        HEADLESS_WINDOW_INFO info = headless_window_info();
        EXPECT_TRUE(info.open);
        // When the display does not keep its own window, the title is "Please Wait". That includes
        // the untitled splash, whose own_window is false.
        EXPECT_STREQ(info.title, c.own_window ? c.title : "Please Wait");
        EXPECT_EQ(headless_frame_width(), c.window_width);
        EXPECT_EQ(headless_frame_height(), c.window_height);

        // Begin, ten chunks, end: near empty at first, longer with each
        // chunk, never outside its rectangle, and across the bar at the end.
        ASSERT_EQ(seen.size(), 12u);
        EXPECT_GT(seen.front().inside, 0);
        // The first bar covers under a sixth of its width across the middle row, e.g. under 36 of
        // 220 pixels.
        EXPECT_LT(seen.front().middle, c.width / 6);
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].outside, 0) << "step " << i;
            // Steps 1 to 10 are the progress calls; each must be strictly longer than the one
            // before.
            if (i > 0 && i < 11) {
                EXPECT_GT(seen[i].middle, seen[i - 1].middle) << "step " << i;
            }
        }
        EXPECT_GE(seen.back().middle, seen[10].middle);
        // Three fifths, e.g. 132 of 220 pixels; the gaps and trough keep the full width from being
        // bar ink.
        EXPECT_GE(seen.back().middle, c.width * 3 / 5);  // inside its gaps and trough

        // Remove the package this case unpacked into the data folder, so the next case does not
        // find it.
        std::filesystem::remove(std::string(db.data_folder.path) + "/installer.pkg");
    }
    wm_reset_globals();
    installer_wm_system = nullptr;
}

} // namespace
