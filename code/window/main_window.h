// The main window and the presentation of the screen image: the one window
// whose client area shows the 32-bit ARGB screen image, opened and
// re-shaped from a SCREEN_MODE, and presented by its dirty rectangle
// (software path) or whole through OpenGL. One window, screen number 0;
// -1 means the current screen where it is accepted, and other numbers are
// answered with 0, false or nothing.
#ifndef VEXO_MAIN_WINDOW_H
#define VEXO_MAIN_WINDOW_H

#include "common/vexo_types.h"
#include "graphics/image.h"

// The request to open or re-shape the main window.
struct SCREEN_MODE {
    const char* title;   // null = empty
    INT_S16 width;       // client size; -1 = the whole available area
    INT_S16 height;
    INT_U8 fullscreen;   // change the display mode and cover the screen
    INT_S16 min_width;   // -1 = no limit
    INT_S16 max_width;
    INT_S16 min_height;
    INT_S16 max_height;
    INT_U8 borderless;   // no caption and no frame
    INT_S16 x;           // outer left edge; -1 = centred (ignored in full screen)
    INT_S16 y;
};

// The screen image: empty until the first OpenGraphics, which alone
// resizes it (it carries the fixed-buffer mark from then on).
extern IMAGE screen_image;
extern INT_U8 fullscreen_active;
// The display depth full screen obtained, restored on re-activation.
extern INT_S32 fullscreen_bits;
extern INT_S16 window_frame_width, window_frame_height, window_caption_height;
extern INT_S16 display_area_width, display_area_height;
extern INT_U8 gl_present_all;

bool OpenGraphics(const SCREEN_MODE* mode, INT_S16 screen);
bool open_window(const char* title, INT_S16 width, INT_S16 height, INT_U8 fullscreen, INT_S16 screen);
void close_graphics(INT_S16 screen);
void close_main_window();
bool graphics_open(INT_S16 screen);
INT_S32 main_window_open();
void set_window_title(const char* title, INT_S16 screen);
IMAGE* get_screen_image(INT_S16 screen);
INT_S16 get_screen_width(INT_S16 screen);
INT_S16 get_screen_height(INT_S16 screen);
INT_S32 get_desktop_width();
INT_S32 get_desktop_height();
bool is_fullscreen();
// Presents the dirty rectangle of the screen image (0 or -1).
void swap_screens(INT_S16 screen);
// A borderless "Please Wait" window the size of the image, centred on the
// work area, showing the image.
void show_please_wait(IMAGE* image);

// Window numbers carried in the high bits of a position.
INT_S16 window_of_position(INT_U16 x, INT_U16 y);
INT_S32 window_x_offset(INT_S16 window);
INT_S32 window_y_offset(INT_S16 window);
bool close_secondary_window(INT_S16 window);
bool close_window_is_last(INT_S16 window);

// The OpenGL path: used once a context exists; without one every present
// takes the software path.
bool gl_context_create();
void gl_context_destroy();
bool gl_context_exists();
void set_gl_present_all(INT_U8 all);
// The multitexture extension: each looks its entry point up on first use
// and forwards the call; nothing happens while there is none.
void glActiveTextureARB(INT_U32 texture);
void glMultiTexCoord2fARB(INT_U32 target, FLOAT_32 s, FLOAT_32 t);

// Saves what the window shows now as a PNG file (for failing picture
// tests), path a path of the system's; false when it cannot be read or
// written.
bool save_window_png(const char* path);

#endif
