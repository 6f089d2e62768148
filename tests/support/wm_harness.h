// Drives the window manager headless for tests: builds a WM_SYSTEM over a
// small screen image, runs frames, injects input as the window procedure
// records it, drives the clock, and reads back what was presented. A test
// that fails while a harness is alive leaves the presented picture as
// "<suite>.<test>.png" in the working folder.
#ifndef VEXO_WM_HARNESS_H
#define VEXO_WM_HARNESS_H

#include "graphics/image.h"
#include "wm/wm_system.h"

#include <string>
#include <vector>

struct PRESENTED_FRAME {
    INT_U32 tick;
    IMAGE image;
};

class WM_HARNESS {
public:
    // Every window-manager global starts fresh; the clock is driven from
    // 1000 ms and moves on by step_ms on each read and each present (the
    // message pump's idle wait is 0 meanwhile, so nothing else moves it).
    explicit WM_HARNESS(INT_S16 width = 64, INT_S16 height = 48, INT_S16 screen_count = 1, INT_U32 step_ms = 1);
    ~WM_HARNESS();

    WM_SYSTEM& wm() { return *system; }
    IMAGE& screen();
    // Fills window 0's background image, drawn under every screen.
    void set_background(COLOUR colour);
    // Gives the screen image a new size, as a window resize would.
    void resize_screen(INT_S16 width, INT_S16 height);

    // One frame (presented), or n of them; the last result.
    int frame();
    int frames(int n);

    // Clock.
    INT_U32 now() const;
    void set_time(INT_U32 ms);
    void advance(INT_U32 ms);
    void set_step(INT_U32 ms);

    // Input.
    void key_down(INT_S32 virtual_key);
    void key_up(INT_S32 virtual_key);
    // Down and up.
    void key(INT_S32 virtual_key);
    void type(const char* text);
    void mouse_move(INT_S16 x, INT_S16 y);
    // Button 1 left, 2 right, 3 middle.
    void mouse_down(INT_S16 button);
    void mouse_up(INT_S16 button);
    // Move, press, one frame, release, one frame; the last frame's result.
    int click(INT_S16 x, INT_S16 y, INT_S16 button);
    // In 1/120 notches, positive away from the user.
    void wheel(INT_S32 delta);
    void mouse_leave();

    // What the window shows.
    COLOUR pixel(INT_S16 x, INT_S16 y) const;
    // Pixels of the colour within the inclusive rectangle.
    INT_S32 count(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, COLOUR colour) const;
    // Every present the window manager makes, with the clock reading at the
    // time, while recording.
    void record(bool on);
    const std::vector<PRESENTED_FRAME>& recorded() const { return frames_seen; }
    INT_S32 present_count() const { return presents; }
    bool save_png(const std::string& path) const;

    WM_HARNESS(const WM_HARNESS&) = delete;
    WM_HARNESS& operator=(const WM_HARNESS&) = delete;

private:
    static void on_present(const IMAGE* image);
    WM_SYSTEM* system = nullptr;
    // What the window shows, as the window manager's presents left it.
    IMAGE window;
    bool recording = false;
    std::vector<PRESENTED_FRAME> frames_seen;
    INT_S32 presents = 0;
    INT_U32 step = 1;
    INT_S32 saved_idle_wait = 50;
};

#endif
