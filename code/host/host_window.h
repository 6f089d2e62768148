// The main window, its input and its presentation on the host: one table of
// window operations per back end (the SDL window, or the headless record
// that tests drive), and one table of input handlers that the platform's
// window procedure registers and both back ends call.
#ifndef VEXO_HOST_WINDOW_H
#define VEXO_HOST_WINDOW_H

#include "common/vexo_types.h"

// Virtual-key numbers as the framework's callers know them.
enum VIRTUAL_KEY : INT_S32 {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_XBUTTON1 = 0x05, VK_XBUTTON2 = 0x06,
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
    VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
    // '0'..'9' are 0x30..0x39, 'A'..'Z' 0x41..0x5A.
    VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F24 = 0x87,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
    VK_OEM_102 = 0xE2,
};

// What the window procedure does with each kind of input. Positions are in
// client pixels; the paint rectangle's right and bottom are exclusive.
struct HOST_WINDOW_HANDLERS {
    void (*paint)(INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom);
    // The user asked to close the window.
    void (*close)();
    // The session is ending: asked first (false refuses), then told.
    bool (*query_end_session)();
    void (*end_session)();
    // The application gained (true) or lost the focus.
    void (*activate)(bool active);
    void (*key_down)(INT_S32 virtual_key);
    // A typed character; control and alt tell the modifiers held with it.
    void (*character)(INT_U32 code, bool control, bool alt);
    void (*mouse_move)(INT_S32 x, INT_S32 y);
    // 1 left, 2 right, 3 middle, 10 and 11 the two extra buttons.
    void (*mouse_button)(INT_S32 button, bool down);
    // Units of 1/120 of a notch, positive away from the user.
    void (*mouse_wheel)(INT_S32 delta);
    void (*mouse_leave)();
};
// The handlers that input goes to; null drops input.
void host_set_window_handlers(const HOST_WINDOW_HANDLERS* handlers);
const HOST_WINDOW_HANDLERS* host_window_handlers();

// The window a back end opens or re-shapes: outer position, client size.
struct HOST_WINDOW_SPEC {
    const char* title;
    INT_S32 x;
    INT_S32 y;
    INT_S32 width;
    INT_S32 height;
    bool borderless;
    // Covers the display; the display mode is set apart.
    bool fullscreen;
};

struct HOST_JOYSTICK_CAPS {
    INT_S32 buttons;
    INT_S32 axes;
    bool has_pov;
    INT_S32 axis_min;
    INT_S32 axis_max;
};

struct HOST_JOYSTICK_STATE {
    INT_U32 buttons;
    // X, Y, Z, R, U, V from axis_min to axis_max.
    INT_U32 axis[6];
    // Hundredths of a degree clockwise from forward; 0xFFFF centred.
    INT_U32 pov;
};

// Cursor shapes the back ends know: 0 arrow, 1 and 2 hand, 3 and 4 size-all,
// 5 I-beam, 6 wait.
const INT_S32 HOST_CURSOR_SHAPES = 7;

struct HOST_WINDOW_OPS {
    // The whole display, and the part of it that windows may use.
    void (*desktop_size)(INT_S32* width, INT_S32* height);
    void (*work_area)(INT_S32* width, INT_S32* height);
    // The frame around a captioned window's client area: side width, bottom
    // height, and caption plus top frame.
    void (*frame_metrics)(INT_S32* frame_width, INT_S32* frame_height, INT_S32* caption_height);

    // Creates the window, or re-shapes the one that exists, and shows it.
    bool (*window_open)(const HOST_WINDOW_SPEC* spec);
    void (*window_close)();
    void (*window_set_title)(const char* title);
    // 0xAARRGGBB pixels, rows from the top.
    void (*window_set_icon)(const INT_U32* pixels, INT_S32 width, INT_S32 height);
    void (*window_minimise)();
    bool (*window_has_focus)();

    // Changes the display to width x height at bits per pixel; false when
    // the display offers no such mode.
    bool (*display_mode_set)(INT_S32 width, INT_S32 height, INT_S32 bits);
    void (*display_mode_restore)();

    // Copies the inclusive rectangle of a stride-wide ARGB picture into the
    // same place of the window.
    bool (*present)(const INT_U32* pixels, INT_S32 stride, INT_S32 width, INT_S32 height, INT_S32 x0, INT_S32 y0,
                    INT_S32 x1, INT_S32 y1);
    // The OpenGL path: a context on the window, and a present of a whole
    // picture given bottom row first.
    bool (*gl_create)();
    void (*gl_destroy)();
    bool (*gl_present)(const INT_U32* bottom_up_pixels, INT_S32 width, INT_S32 height);
    // What the window shows, top row first (for checks): the window
    // surface, or on the OpenGL path the back buffer as last drawn; false
    // when it cannot be read.
    bool (*read_back)(INT_U32* pixels, INT_S32 width, INT_S32 height);

    bool (*key_is_down)(INT_S32 virtual_key);
    void (*warp_mouse)(INT_S32 x, INT_S32 y);
    INT_S32 (*mouse_button_count)();

    // System cursors: load (false when unavailable), select (-1: the one
    // that was current before the first selection), free, show or hide.
    bool (*cursor_load)(INT_S32 shape);
    void (*cursor_select)(INT_S32 shape);
    void (*cursor_free)(INT_S32 shape);
    void (*cursor_show)(bool show);

    // Joysticks by device number from 0; false when there is none.
    bool (*joystick_caps)(INT_S32 device, HOST_JOYSTICK_CAPS* caps);
    bool (*joystick_read)(INT_S32 device, HOST_JOYSTICK_STATE* state);

    // An OpenGL entry point of the current context by name; null when there
    // is none.
    void* (*gl_proc_address)(const char* name);
};

// The window operations of the back end in use.
const HOST_WINDOW_OPS* host_window();

// Headless window controls for tests and the window-manager harness.
// Input is delivered at once through the registered handlers, as a display
// would deliver it; keys and buttons also update the held state that
// key_is_down reads. A left or right modifier key reaches the handler as
// the side-neutral one (VK_SHIFT, VK_CONTROL, VK_MENU), as on the display.
void headless_key_down(INT_S32 virtual_key);
void headless_key_up(INT_S32 virtual_key);
// A typed character with the modifiers that are held now.
void headless_char(INT_U32 code);
void headless_mouse_move(INT_S32 x, INT_S32 y);
void headless_mouse_button(INT_S32 button, bool down);
void headless_mouse_wheel(INT_S32 delta);
void headless_mouse_leave();
void headless_activate(bool active);
void headless_close_request();
// A session end (a SIGTERM on the real host): asked, then told.
void headless_end_session();
void headless_paint(INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom);
// The display the headless window opens on (default 1024 x 768, the work
// area 40 pixels shorter) and the modes it offers (default 640x480,
// 800x600 and 1024x768 at 16 and 32 bits).
void headless_set_display(INT_S32 width, INT_S32 height, INT_S32 work_width, INT_S32 work_height);
void headless_clear_display_modes();
void headless_add_display_mode(INT_S32 width, INT_S32 height, INT_S32 bits);
// Frame metrics of captioned headless windows (default 3, 3, 26).
void headless_set_frame_metrics(INT_S32 frame_width, INT_S32 frame_height, INT_S32 caption_height);

// What the headless window is and shows.
struct HEADLESS_WINDOW_INFO {
    bool open;
    const char* title;
    INT_S32 x, y, width, height;
    bool borderless;
    bool fullscreen;
    bool focused;
    bool minimised;
    // The display mode set, 0 x 0 at 0 bits while the desktop's is in use.
    INT_S32 mode_width, mode_height, mode_bits;
    bool gl_context;
    // Presents so far (both paths) and the last presented rectangle
    // (inclusive; the whole frame for the OpenGL path).
    INT_S32 present_count;
    INT_S32 last_x0, last_y0, last_x1, last_y1;
    // The selected cursor shape (-1 the start cursor), loaded shapes as
    // bits, and whether it is shown.
    INT_S32 cursor_shape;
    INT_U32 cursors_loaded;
    bool cursor_shown;
    INT_S32 icon_width, icon_height;
};
HEADLESS_WINDOW_INFO headless_window_info();
// The presented frame: width x height pixels, rows from the top; null
// before the first present. It keeps what was presented last.
const INT_U32* headless_frame();
INT_S32 headless_frame_width();
INT_S32 headless_frame_height();
// The window's icon, icon_width x icon_height, rows from the top.
const INT_U32* headless_icon();
// Makes the next OpenGL context creation fail (to test the fallback).
void headless_refuse_gl(bool refuse);

// For the smoke test of the SDL back end: puts events for the open window
// on SDL's own queue, as the display would; the next event pump turns them
// into handler calls. False without an SDL window.
bool sdl_push_key(INT_S32 virtual_key, bool down);
bool sdl_push_text(const char* utf8);
// button 0: a move to x, y; else that button (1 left, 2 right, 3 middle)
// pressed or released there.
bool sdl_push_mouse(INT_S32 x, INT_S32 y, INT_S32 button, bool down);
bool sdl_push_wheel(INT_S32 notches);

#endif
