// The window manager's adapter on the layers below: the screen image and its
// presentation, the shared keyboard and mouse state, the pointer shape, the
// clock, and the two foundation services that page ids and slides need.
// Everything the window manager reads of those layers goes through here.
#ifndef VEXO_WM_PLATFORM_H
#define VEXO_WM_PLATFORM_H

#include "common/vexo_types.h"
#include "host/host_window.h"

class IMAGE;

// Screens and presentation.
IMAGE* wm_get_screen_image(INT_S16 screen);
// Width and height of the screen image of window 0; 0 for other windows.
INT_S16 wm_get_screen_width(INT_S16 window);
INT_S16 wm_get_screen_height(INT_S16 window);
// The window number (0-63) carried in bits 12-14 of a position.
INT_S16 wm_window_of_position(INT_S16 x, INT_S16 y);
bool wm_graphics_open(INT_S16 window);
// Presents the screen image's dirty rectangle.
void wm_swap_screens(INT_S16 screen);

// Keyboard.
INT_S32 wm_peek_key();
// Returns the last key and clears it to -1.
INT_S32 wm_get_key();
bool wm_is_key_down(INT_S32 virtual_key);
// n < 0: nothing; 0: no buffer; else an empty buffer of n characters.
void wm_set_key_buffer_size(INT_S32 n);

// Mouse.
INT_S16 wm_mouse_x();
INT_S16 wm_mouse_y();
// Bit 0 left, bit 1 right, bit 2 middle, as this frame sees them.
INT_U32 wm_mouse_buttons();
// At the start of a frame: the presses and releases since the last frame
// become what this frame sees, at most one change per button, so a quick
// click between two frames is seen held now and released at the next.
void wm_latch_mouse_buttons();
// Places the pointer in the shared state (no event); the forced pointer of
// the frame update uses it.
void wm_set_mouse_position(INT_S16 x, INT_S16 y);
// The forced pointer's left button: recorded as a button event and seen by
// the frame; the end records the real state again and leaves no change for
// the widgets to see.
void wm_force_left_button(bool down);
void wm_end_forced_left_button();
void wm_set_mouse_event_time_now();

// Pointer shapes 0-6 and 255 (the start cursor).
INT_U8 wm_current_cursor_shape();
bool wm_set_cursor_shape(INT_U8 shape, bool only_load);

// Clock, ids and chance.
INT_U32 wm_get_tick_count();
// Seconds, strictly increasing over calls, never 0.
INT_U32 wm_unique_time_value();
// low <= value < high.
INT_S32 wm_random_range(INT_S32 low, INT_S32 high);
void wm_seed_random(INT_U32 seed);

// Called after every presentation the window manager makes, with the
// presented image (tests record frames through it); null = none.
typedef void (*WM_PRESENT_OBSERVER)(const IMAGE* image);
void wm_set_present_observer(WM_PRESENT_OBSERVER observer);

#endif
