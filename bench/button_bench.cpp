// 100 buttons of mixed looks drawn into a 1024x768 screen image: shaded with
// a bevel, rounded gradients with shadowed text and an arrow, skinned from
// state frames, and with an attached icon. Reports the time per button and
// the ratio to filling the same rectangles flat (the least any button costs).
#include "controls/button.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "window/main_window.h"
#include "wm/wm_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

typedef std::chrono::steady_clock CLOCK;
// These match the mode given to OpenGraphics and the clip set by whole_clip. The grid's farthest
// corner, 1017 x 719, stays inside them.
const INT_S16 SCREEN_W = 1024, SCREEN_H = 768;
const int BUTTONS = 100;

// Skin pictures made in memory: a 16 x 16 rounded-looking square per state.
bool skin_loader(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    COLOUR c;
    // Only the two state names get a picture. Any other name returns false before the image is
    // sized or touched.
    if (strcmp(name, "bench_up") == 0)
        c = 0xFF3070B0;
    else if (strcmp(name, "bench_down") == 0)
        c = 0xFF204070;
    else
        return false;
    image->set_size(16, 16);
    for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 16; ++px) {
            // This is true for the 2 x 2 block at each of the four corners: px = 1, py = 14 is a
            // corner, but px = 1, py = 5 is not. Corners get 0, and the other 240 pixels get the
            // state colour.
            bool corner = (px < 2 || px > 13) && (py < 2 || py > 13);
            image->pixels[py * image->stride + px] = corner ? 0 : c;
        }
    return true;
}

// Holds the one graphics setup, the four styles and the 100 buttons that point into them, so the
// styles stay alive as long as the buttons do.
struct PAGE {
    WM_SYSTEM* system = nullptr;
    WM_BUTTON* buttons[BUTTONS] = {};
    WM_STYLE_SET styles[4];

    PAGE() {
        load_builtin_fonts = 1;
        font_system_start();
        // Installed before the window system and buttons exist, so image lookups made while
        // building them go through skin_loader.
        image_cache_loader = skin_loader;
        SCREEN_MODE mode = {"bench", SCREEN_W, SCREEN_H, 0, -1, -1, -1, -1, 1, -1, -1};
        OpenGraphics(&mode, 0);
        system = new WM_SYSTEM(1, -1);
        for (WM_STYLE_SET& s : styles) {
            s.bg_colour = 0xFF4070C0;
            s.fg_colour = 0xFFFFFFFF;
            s.font_id = 10;
            s.font_x_sz = s.font_y_sz = 14;
            s.shading_flags = 0x0F;
        }
        // Shaded, bevelled.
        styles[0].shading_type = 6;
        // Rounded vertical gradient, shadowed text, a down arrow.
        styles[1].shading_type = 6;
        styles[1].shading_flags = 0xFF;
        styles[1].fading_colour = 0xFF102040;
        styles[1].drawing_flags = ssf_draw_border | ssf_vfading | ssf_shadow_text;
        styles[1].extended_flags = ssef_down_arrow;
        // Skinned.
        strcpy(styles[2].image_path, "$APP");
        styles[2].set_image_filename("bench");
        // Horizontal gradient with an attached icon.
        styles[3].fading_colour = 0xFF000000;
        styles[3].drawing_flags = ssf_draw_border | ssf_hfading | ssf_icon_left | ssf_icon_attach_to_text;
        WM_MANAGER* screen = system->screens[0];
        const COLOUR icon_colour = 0xFFE0C020;
        for (int i = 0; i < BUTTONS; ++i) {
            // Ten columns 102 apart and ten rows 76 apart, starting at 2. For example, i = 23
            // gives x = 308 and y = 154, and that button spans to 405, 187.
            INT_S16 x = static_cast<INT_S16>((i % 10) * 102 + 2), y = static_cast<INT_S16>((i / 10) * 76 + 2);
            buttons[i] = new WM_BUTTON(x, y, static_cast<INT_S16>(x + 97), static_cast<INT_S16>(y + 33), &styles[i % 4],
                                       "Button", nullptr, nullptr, 0, nullptr, 0);
            // Only the buttons using styles[3], every fourth one, get a solid 16 x 16 icon for
            // their icon-left drawing.
            if (i % 4 == 3) {
                buttons[i]->icon.set_size(16, 16);
                buttons[i]->icon.clear(&icon_colour, true);
            }
            screen->add_child(buttons[i], false);
        }
    }
};

// A function-local static, so the setup runs once on first use, and the timed loop and the flat
// baseline see the same buttons.
PAGE& page() {
    static PAGE p;
    return p;
}

void whole_clip(IMAGE* screen) { screen->set_clip(0, 0, SCREEN_W - 1, SCREEN_H - 1); }

// Fills each button's own rectangle, x to x + width - 1 by y to y + height - 1, 50 times over, and
// returns the mean seconds for one pass over all 100.
double flat_fill_seconds() {
    PAGE& p = page();
    IMAGE* screen = wm_screen();
    whole_clip(screen);
    const COLOUR c = 0xFF4070C0;
    const int reps = 50;
    CLOCK::time_point start = CLOCK::now();
    for (int r = 0; r < reps; ++r)
        for (WM_BUTTON* b : p.buttons)
            screen->fill_rect(b->x, b->y, static_cast<INT_S16>(b->x + b->width - 1),
                              static_cast<INT_S16>(b->y + b->height - 1), &c, false);
    benchmark::DoNotOptimize(screen->pixels);
    return std::chrono::duration<double>(CLOCK::now() - start).count() / reps;
}

void BM_DrawMixedButtons(benchmark::State& state) {
    PAGE& p = page();
    IMAGE* screen = wm_screen();
    double seconds = 0;
    INT_S64 rounds = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        for (WM_BUTTON* b : p.buttons) {
            // Reset before every button, so each one draws against the full screen clip whatever
            // the previous draw left.
            whole_clip(screen);
            b->draw_content();
        }
        seconds += std::chrono::duration<double>(CLOCK::now() - start).count();
        ++rounds;
        benchmark::DoNotOptimize(screen->pixels);
    }
    // A rate of 100 per iteration over the elapsed time, inverted, so the counter reads seconds
    // per button.
    state.counters["per_button"] =
        benchmark::Counter(BUTTONS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Mean seconds per round over the flat pass, so 2 ms against 0.1 ms reads 20. The guard avoids
    // dividing by zero rounds.
    if (rounds > 0) state.counters["x_flat_fill"] = (seconds / static_cast<double>(rounds)) / flat_fill_seconds();
}
BENCHMARK(BM_DrawMixedButtons);

} // namespace
