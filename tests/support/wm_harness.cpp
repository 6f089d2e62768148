/*
 * Sets up a headless window manager. The constructor resets the globals, fixes the random seed and
 * the clock, opens a borderless window, presents a cleared screen, resets input and creates the
 * WM_SYSTEM. Each present reaches on_present through the file-level active_harness pointer, which
 * copies the dirty rectangle into the harness's window image, optionally records it, and advances
 * the clock. The destructor undoes this setup and restores real ticks and the idle wait.
 */
#include "wm_harness.h"

#include "host/host.h"
#include "host/host_window.h"
#include "platform/input.h"
#include "platform/os_services.h"
#include "window/main_window.h"
#include "wm/wm_platform.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
WM_HARNESS* active_harness = nullptr;
} // namespace

namespace {
// Borderless, so that no caption or work area cuts the size.
void open_test_window(INT_S16 width, INT_S16 height) {
    SCREEN_MODE mode = {"window manager test", width, height, 0, -1, -1, -1, -1, 1, -1, -1};
    OpenGraphics(&mode, 0);
}

// Everything the window procedure holds back to its start: no key or button
// held, no key or character waiting, the pointer outside, the wheel still.
void reset_input() {
    // Releases all 256 virtual keys, so a key an earlier test left down is not seen as held.
    for (INT_S32 vk = 0; vk < 256; ++vk) headless_key_up(vk);
    headless_mouse_leave();
    // Nothing an earlier harness did is left for a frame to show.
    mouse_frame_view = MOUSE_FRAME_VIEW{};
    mouse_x = mouse_y = -1;
    last_key = -1;
    mouse_wheel_count = 0;
    mouse_wheel_remainder = 0;
    KEYBOARD keyboard;
    keyboard.set_buffer_size(10);
}
} // namespace

WM_HARNESS::WM_HARNESS(INT_S16 width, INT_S16 height, INT_S16 screen_count, INT_U32 step_ms) : step(step_ms) {
    wm_reset_globals();
    // A fixed seed, so the window manager's random choices repeat from run to run.
    wm_seed_random(1);
    headless_set_ticks(1000);
    headless_set_tick_step(step);
    // Cursor changes pump messages; their idle wait would move the clock.
    saved_idle_wait = get_idle_wait();
    set_idle_wait(0);
    open_test_window(width, height);
    headless_activate(true);
    // A window of the same size keeps the last test's pixels.
    COLOUR black = colour_black;
    // The clip corners are inclusive: a 64×48 image clips to 0..63 by 0..47.
    screen_image.set_clip(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1));
    screen_image.clear(&black, true);
    swap_screens(0);
    reset_input();
    wm_set_cursor_shape(0, false);
    window.set_size(width, height);
    window.clear(&black, true);
    // Set before the observer is installed, because on_present finds the harness only through this
    // pointer. With two harnesses alive, the newest one receives the presents.
    active_harness = this;
    wm_set_present_observer(on_present);
    system = new WM_SYSTEM(screen_count, -1);
    // Screens built before the window opened take its size on first use; the
    // window is open here, so they take it now.
    for (INT_S16 i = 0; i < screen_count; ++i) {
        system->screens[i]->get_width();
        system->screens[i]->get_height();
    }
}

WM_HARNESS::~WM_HARNESS() {
    // The PNG is named suite.test.png with '/' replaced by '_', since parameterised test names
    // contain slashes.
    if (::testing::Test::HasFailure()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (info) {
            std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
            for (char& c : name) {
                if (c == '/') c = '_';
            }
            if (save_png(name)) fprintf(stderr, "presented picture saved as %s\n", name.c_str());
        }
    }
    // The system goes before the observer is removed, so anything it presents while being
    // destroyed still reaches this harness.
    delete system;
    wm_set_present_observer(nullptr);
    wm_reset_globals();
    reset_input();
    wm_set_cursor_shape(255, false);
    close_graphics(0);
    headless_set_tick_step(0);
    headless_use_real_ticks();
    set_idle_wait(saved_idle_wait);
    // Cleared only when it is this harness, so a newer one stays registered.
    if (active_harness == this) active_harness = nullptr;
}

void WM_HARNESS::on_present(const IMAGE* image) {
    WM_HARNESS* h = active_harness;
    if (!h) return;
    ++h->presents;
    // What the window would show: the dirty rectangle copied across.
    INT_S16 x0 = image->dirty_x0, y0 = image->dirty_y0, x1 = image->dirty_x1, y1 = image->dirty_y1;
    // An inverted rectangle means nothing is dirty. It still counts in presents, but copies
    // nothing and does not move the clock.
    if (x0 > x1 || y0 > y1) return;
    if (h->window.width != image->width || h->window.height != image->height)
        h->window.set_size(image->width, image->height);
    // The rectangle is inclusive: x0 2 and x1 5 copy 4 columns.
    h->window.blit(image, x0, y0, x0, y0, static_cast<INT_S16>(x1 - x0 + 1), static_cast<INT_S16>(y1 - y0 + 1),
                   BLIT_COPY);
    if (h->recording) {
        // The window is copied after push_back, so the stored image is the window as this present
        // left it.
        h->frames_seen.push_back(PRESENTED_FRAME{get_tick_count(), IMAGE()});
        h->frames_seen.back().image = h->window;
    }
    // Each present moves the clock by step, on top of the move each tick read makes.
    headless_advance_ticks(h->step);
}

IMAGE& WM_HARNESS::screen() { return screen_image; }

void WM_HARNESS::set_background(COLOUR colour) {
    IMAGE& background = system->window_images[0];
    background.set_size(screen().width, screen().height);
    background.clear(&colour, true);
    system->screens[0]->invalidate_screen();
}

void WM_HARNESS::resize_screen(INT_S16 width, INT_S16 height) {
    open_test_window(width, height);
    window.set_size(width, height);
    IMAGE& background = system->window_images[0];
    // Resized only when it has pixels, keeping the colour of its pixel (0,0).
    if (background.pixels) {
        COLOUR colour = *background.pixel_at(0, 0);
        background.set_size(width, height);
        background.clear(&colour, true);
    }
}

int WM_HARNESS::frame() { return system->update_frame(true); }

int WM_HARNESS::frames(int n) {
    int result = 0;
    for (int i = 0; i < n; ++i) result = frame();
    return result;
}

INT_U32 WM_HARNESS::now() const {
    // A read moves the clock; this one should not.
    headless_set_tick_step(0);
    INT_U32 t = get_tick_count();
    headless_set_tick_step(step);
    return t;
}

void WM_HARNESS::set_time(INT_U32 ms) { headless_set_ticks(ms); }
void WM_HARNESS::advance(INT_U32 ms) { headless_advance_ticks(ms); }

void WM_HARNESS::set_step(INT_U32 ms) {
    step = ms;
    headless_set_tick_step(ms);
}

void WM_HARNESS::key_down(INT_S32 virtual_key) { headless_key_down(virtual_key); }
void WM_HARNESS::key_up(INT_S32 virtual_key) { headless_key_up(virtual_key); }

void WM_HARNESS::key(INT_S32 virtual_key) {
    key_down(virtual_key);
    key_up(virtual_key);
}

void WM_HARNESS::type(const char* text) {
    for (const char* p = text; *p; ++p) headless_char(static_cast<INT_U8>(*p));
}

void WM_HARNESS::mouse_move(INT_S16 x, INT_S16 y) { headless_mouse_move(x, y); }
void WM_HARNESS::mouse_down(INT_S16 button) { headless_mouse_button(button, true); }
void WM_HARNESS::mouse_up(INT_S16 button) { headless_mouse_button(button, false); }

int WM_HARNESS::click(INT_S16 x, INT_S16 y, INT_S16 button) {
    mouse_move(x, y);
    mouse_down(button);
    frame();
    mouse_up(button);
    return frame();
}

void WM_HARNESS::wheel(INT_S32 delta) { headless_mouse_wheel(delta); }
void WM_HARNESS::mouse_leave() { headless_mouse_leave(); }

COLOUR WM_HARNESS::pixel(INT_S16 x, INT_S16 y) const {
    const INT_U32* frame = headless_frame();
    // No frame, or a point outside it, gives COLOUR_INVISIBLE, so count() may reach past the edges
    // without reading outside the buffer.
    if (!frame || x < 0 || y < 0 || x >= headless_frame_width() || y >= headless_frame_height())
        return COLOUR_INVISIBLE;
    // Row-major: (3,2) in a 64-wide frame is index 2·64+3 = 131. The size_t casts keep the product
    // from overflowing 16-bit values.
    return frame[static_cast<size_t>(y) * static_cast<size_t>(headless_frame_width()) + static_cast<size_t>(x)];
}

INT_S32 WM_HARNESS::count(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, COLOUR colour) const {
    INT_S32 n = 0;
    for (INT_S16 y = y0; y <= y1; ++y) {
        for (INT_S16 x = x0; x <= x1; ++x) n += pixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

void WM_HARNESS::record(bool on) {
    recording = on;
    // Turning recording on discards earlier frames, and turning it off keeps them for recorded().
    if (on) frames_seen.clear();
}

bool WM_HARNESS::save_png(const std::string& path) const { return save_window_png(path.c_str()); }
