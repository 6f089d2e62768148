// What the button and check box suites share: the fonts, a plain style, an
// event recorder, skin pictures made in memory, and ink measurements.
#ifndef VEXO_BUTTON_FIXTURE_H
#define VEXO_BUTTON_FIXTURE_H

#include "controls/button.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace button_fixture {

const COLOUR BLACK = 0xFF000000, WHITE = 0xFFFFFFFF, GREY = 0xFF808080, RED = 0xFFFF0000, GREEN = 0xFF00FF00,
             BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00, CYAN = 0xFF00FFFF, MAGENTA = 0xFFFF00FF, FACE = 0xFF3060C0,
             ORANGE = 0xFFFF8000, PURPLE = 0xFF602080;

// One event the callback saw.
struct SEEN {
    INT_U8 releasing;
    INT_U8 repeating;
    INT_U32 tick;
};

struct EVENTS {
    std::vector<SEEN> seen;
    // The callback's answer.
    int answer = 0;
};

inline int record_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void* user) {
    WM_BUTTON* b = static_cast<WM_BUTTON*>(object);
    static_cast<EVENTS*>(user)->seen.push_back(SEEN{b->releasing, b->repeating, frame_tick});
    return static_cast<EVENTS*>(user)->answer;
}

// Pictures by name for the image cache: a solid colour, or a function of
// the pixel position (for transparent parts).
inline std::map<std::string, std::function<COLOUR(int, int)>>& pictures() {
    static std::map<std::string, std::function<COLOUR(int, int)>> known;
    return known;
}

inline bool picture_loader(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    auto it = pictures().find(name);
    if (it == pictures().end()) return false;
    image->set_size(8, 8);
    for (int py = 0; py < 8; ++py)
        for (int px = 0; px < 8; ++px) image->pixels[py * image->stride + px] = it->second(px, py);
    return true;
}

inline void add_picture(const std::string& name, COLOUR colour) {
    pictures()[name] = [colour](int, int) { return colour; };
}

class ControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    WM_STYLE_SET style;

    void SetUp() override {
        pictures().clear();
        image_cache_loader = picture_loader;
        // A flat face with a one-pixel bevel that follows the state (no
        // fixed raised or indented border), and a 10-pixel font.
        style.shading_type = 4;
        style.shading_flags = 0x0F;
        style.drawing_flags = ssf_draw_border;
        style.bg_colour = FACE;
        style.fg_colour = YELLOW;
        style.font_id = 10;
        style.font_x_sz = 10;
        style.font_y_sz = 10;
    }
    void TearDown() override {
        global_image_cache.clear();
        image_cache_loader = nullptr;
    }

    // Adds to screen 0, which then is drawn whole at the next frame.
    static void add(WM_HARNESS& h, WM_SCREEN_OBJECT* object) {
        h.wm().screens[0]->add_child(object, false);
        h.wm().screens[0]->invalidate();
    }
};

struct BOX {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// Bounding box of the pixels in the rectangle for which test holds.
inline BOX ink(const WM_HARNESS& h, int x0, int y0, int x1, int y1, const std::function<bool(COLOUR)>& test) {
    BOX b;
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px)
            if (test(h.pixel(static_cast<INT_S16>(px), static_cast<INT_S16>(py)))) {
                if (px < b.x0) b.x0 = px;
                if (py < b.y0) b.y0 = py;
                if (px > b.x1) b.x1 = px;
                if (py > b.y1) b.y1 = py;
            }
    return b;
}

} // namespace button_fixture

#endif
