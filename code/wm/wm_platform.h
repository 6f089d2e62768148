// The window manager's adapter on the platform's window and input services:
// the screen image and its presentation, the shared keyboard and mouse
// state, the pointer shape, the clock and the two foundation services that
// page ids and slides need. Everything the window manager reads of the
// layers below goes through here, so that joining it to the platform's own
// window and input module changes this module alone.
//
// Until that module stands, this one keeps a small state of its own: a screen
// image that the caller sizes, the last key, the keys held, the pointer,
// the button mask, the wheel count, the typed characters and the cursor
// shape. The wm_input_* calls write it as the window procedure would.
#ifndef VEXO_WM_PLATFORM_H
#define VEXO_WM_PLATFORM_H

#include "common/vexo_types.h"

class IMAGE;

// Screens and presentation.
IMAGE* wm_get_screen_image(INT_S16 screen);
// Width and height of the screen image of window 0; 0 for other windows.
INT_S16 wm_get_screen_width(INT_S16 window);
INT_S16 wm_get_screen_height(INT_S16 window);
// The window number (0-63) carried in bits 12-14 of a position; 0 when
// either coordinate has bit 15 set.
INT_S16 wm_window_of_position(INT_S16 x, INT_S16 y);
bool wm_graphics_open(INT_S16 window);
// Presents the screen image's dirty rectangle and marks the image clean.
void wm_swap_screens(INT_S16 screen);

// Keyboard.
INT_S32 wm_peek_key();
// Returns the last key and clears it to -1.
INT_S32 wm_get_key();
// First typed character, removed; 0 when none.
INT_U8 wm_get_char();
bool wm_is_key_down(INT_S32 virtual_key);
// n < 0: nothing; 0: no buffer; else an empty buffer of n characters.
void wm_set_key_buffer_size(INT_S32 n);

// Mouse.
INT_S16 wm_mouse_x();
INT_S16 wm_mouse_y();
// Bit 0 left, bit 1 right, bit 2 middle.
INT_U32 wm_mouse_buttons();
// Places the pointer in the shared state (no event); the forced pointer of
// the frame update uses it.
void wm_set_mouse_position(INT_S16 x, INT_S16 y);
// Button 1 left, 2 right, 3 middle.
void wm_mouse_button_event(INT_S16 button, bool down);
void wm_set_mouse_event_time_now();
// Whole wheel notches not yet consumed, positive away from the user.
INT_S32& wm_pending_wheel();

// Pointer shapes 0-6 and 255 (the start cursor).
INT_U8 wm_current_cursor_shape();
bool wm_set_cursor_shape(INT_U8 shape, bool only_load);

// Clock, ids and chance.
INT_U32 wm_get_tick_count();
// Seconds, strictly increasing over calls, never 0.
INT_U32 wm_unique_time_value();
// low <= value < high.
INT_S32 wm_random_range(INT_S32 low, INT_S32 high);

// Called after every presentation with the presented image (tests record
// frames through it); null = none.
typedef void (*WM_PRESENT_OBSERVER)(const IMAGE* image);
void wm_set_present_observer(WM_PRESENT_OBSERVER observer);

// What the window procedure records, for the adapter's own state: key down
// (virtual key), key up, a typed character (after the Control and Enter
// rules), pointer move, pointer leaving, wheel delta in 1/120 notches.
void wm_input_key_down(INT_S32 virtual_key);
void wm_input_key_up(INT_S32 virtual_key);
void wm_input_char(INT_U8 character);
void wm_input_mouse_move(INT_S16 x, INT_S16 y);
void wm_input_mouse_leave();
void wm_input_wheel(INT_S32 delta);
// Gives the adapter's screen image this size, cleared to opaque black
// (0 x 0 = no screen; presentation then does nothing).
void wm_open_screen(INT_S16 width, INT_S16 height);
// Back to the start state: no screen, no keys, pointer -1, -1, no observer.
void wm_platform_reset();

// Virtual-key codes the window manager reads.
const INT_S32 WM_VK_TAB = 9;
const INT_S32 WM_VK_RETURN = 13;
const INT_S32 WM_VK_SHIFT = 0x10;
const INT_S32 WM_VK_CONTROL = 0x11;
const INT_S32 WM_VK_LSHIFT = 0xA0;
const INT_S32 WM_VK_RSHIFT = 0xA1;
const INT_S32 WM_VK_LCONTROL = 0xA2;
const INT_S32 WM_VK_RCONTROL = 0xA3;

#endif
