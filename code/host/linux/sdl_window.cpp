// The main window on SDL2: creating and re-shaping it, display modes, the
// software and OpenGL presentation, cursors, joysticks, and SDL's events
// turned into calls of the window procedure's handlers (keys as Windows
// virtual-key numbers).
#include "host/host_backends.h"
#include "host/host_window.h"

#include "host/linux/sdl_runtime.h"

#include <SDL_opengl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The OpenGL entry points the present uses, looked up through SDL so the
// program needs no link to a GL library.
struct GL_FUNCTIONS {
    // Filled by load_gl_functions while the new context is current; if any one is missing, the
    // context is dropped.
    void (*ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
    void (*Clear)(GLbitfield);
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
    void (*RasterPos2f)(GLfloat, GLfloat);
    void (*Enable)(GLenum);
    void (*BlendFunc)(GLenum, GLenum);
    void (*PixelStorei)(GLenum, GLint);
    void (*DrawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*);
    void (*ReadBuffer)(GLenum);
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void (*Finish)();
};

// State of the single main window, shared by the window ops, the event dispatch and the event push
// helpers, all of which reach it through sw().
struct SDL_WINDOW_STATE {
    SDL_Window* window = nullptr;
    // True only when the current window was created with SDL_WINDOW_OPENGL; sdl_gl_create makes
    // the window again when it is false.
    bool opengl_window = false;
    // Non-null only while a context exists; this also switches sdl_read_back to reading through
    // OpenGL.
    SDL_GLContext gl = nullptr;
    GL_FUNCTIONS gl_functions = {};
    std::string title;
    // Copy of the last spec passed to sdl_window_open, with its title pointer cleared so it never
    // refers to the caller's buffer; the text lives in title.
    HOST_WINDOW_SPEC spec = {};
    // System cursors indexed by shape, created on first load and kept until freed.
    SDL_Cursor* cursors[HOST_CURSOR_SHAPES] = {};
    // The cursor that was active before the first shape was selected; a negative shape in
    // sdl_cursor_select puts it back.
    SDL_Cursor* saved_cursor = nullptr;
    bool saved_cursor_known = false;
    bool joysticks_ready = false;
    // Only devices 0 and 1; each is reopened when found unplugged.
    SDL_Joystick* joysticks[2] = {};
};

SDL_WINDOW_STATE& sw() {
    // Built on first use and never deleted, so the state does not depend on the order of global
    // construction and stays reachable for the rest of the process.
    static SDL_WINDOW_STATE* s = new SDL_WINDOW_STATE; // lives for the process
    return *s;
}

// SDL scancodes to Windows virtual-key numbers (positions of a US layout).
INT_S32 virtual_key_of(SDL_Scancode code) {
    // Letters are contiguous in both numberings: SDL_SCANCODE_C is A+2, giving 'C', which is also
    // its virtual-key number.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
    // SDL orders 1 to 9 and then 0, so 0 is handled in the switch below.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + (code - SDL_SCANCODE_F1);
    // SDL's F13 to F24 do not follow F12, while the virtual keys do: VK_F1 + 12 is VK_F13.
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) return VK_F1 + 12 + (code - SDL_SCANCODE_F13);
    // Keypad 1 to 9 map onto VK_NUMPAD0 + 1 onward; keypad 0 is handled in the switch.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_RETURN2: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    // The non-US hash key shares VK_OEM_5 with backslash, so both give the same virtual key.
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_HELP: return VK_HELP;
    case SDL_SCANCODE_CLEAR: return VK_CLEAR;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    // Keys with no counterpart give 0, which key-down dispatch and sdl_key_is_down treat as no
    // key.
    default: return 0;
    }
}

// A window's key message carries the side-neutral modifier numbers.
INT_S32 message_key_of(INT_S32 vk) {
    // For example VK_LSHIFT and VK_RSHIFT both become VK_SHIFT; every other key passes through
    // unchanged.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) return VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) return VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) return VK_MENU;
    return vk;
}

// Fetched afresh for each event; a null result means no receiver, and every use checks for it and
// for each handler.
const HOST_WINDOW_HANDLERS* live() { return host_window_handlers(); }

void sdl_desktop_size(INT_S32* w, INT_S32* h) {
    SDL_DisplayMode mode;
    // Only display 0 is asked; on failure the size is reported as 0 by 0.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *w = mode.w;
        *h = mode.h;
    } else {
        *w = *h = 0;
    }
}

void sdl_work_area(INT_S32* w, INT_S32* h) {
    SDL_Rect r;
    // The usable bounds leave out panels; when they cannot be read, the full desktop size is used
    // instead.
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) {
        *w = r.w;
        *h = r.h;
    } else {
        sdl_desktop_size(w, h);
    }
}

void sdl_frame_metrics(INT_S32* fw, INT_S32* fh, INT_S32* ch) {
    // The window manager draws the frame; its size is known only once a
    // framed window exists (and is 0 without a window manager).
    *fw = *fh = *ch = 0;
    SDL_WINDOW_STATE& s = sw();
    // With no window, or a borderless one, all three stay 0.
    if (!s.window || (SDL_GetWindowFlags(s.window) & SDL_WINDOW_BORDERLESS)) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // The left border gives the frame width, the bottom border the frame height, and the top
    // border, title bar included, the caption height.
    if (SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) == 0) {
        *fw = left;
        *fh = bottom;
        *ch = top;
    }
}

// The client area's position from the outer one.
void client_position(const HOST_WINDOW_SPEC& spec, int* x, int* y) {
    INT_S32 fw = 0, fh = 0, ch = 0;
    // spec.x and spec.y give the outer frame's corner, so the frame offsets are added: x 100 with
    // a 4-pixel left border puts the client area at 104. Borderless and fullscreen windows have no
    // frame. When the window does not exist yet, the metrics are 0 and the client area lands at
    // spec.x, spec.y.
    if (!spec.borderless && !spec.fullscreen) sdl_frame_metrics(&fw, &fh, &ch);
    *x = spec.x + fw;
    *y = spec.y + ch;
}

bool create_window(bool opengl) {
    SDL_WINDOW_STATE& s = sw();
    // Created hidden and shown only after creation has succeeded.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    // Fullscreen windows are made borderless too; mode changes happen later in sdl_mode_set.
    if (s.spec.borderless || s.spec.fullscreen) flags |= SDL_WINDOW_BORDERLESS;
    if (opengl) {
        // GL attributes take effect only for windows created after they are set, so they must come
        // before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        flags |= SDL_WINDOW_OPENGL;
    }
    int x = 0, y = 0;
    client_position(s.spec, &x, &y);
    // width and height are the client area's size, not the outer frame's.
    s.window = SDL_CreateWindow(s.title.c_str(), x, y, s.spec.width, s.spec.height, flags);
    if (!s.window) return false;
    s.opengl_window = opengl;
    SDL_ShowWindow(s.window);
    return true;
}

void destroy_window() {
    SDL_WINDOW_STATE& s = sw();
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.opengl_window = false;
}

bool sdl_window_open(const HOST_WINDOW_SPEC* spec) {
    SDL_WINDOW_STATE& s = sw();
    s.spec = *spec;
    // The title is copied, so the caller's string may be released once this returns.
    s.title = spec->title ? spec->title : "";
    s.spec.title = nullptr;
    // The first open creates a plain window without OpenGL; later opens re-shape the existing
    // window in place, which leaves any GL context and cursors as they are.
    if (!s.window) {
        if (!create_window(false)) return false;
    } else {
        // Hidden while its border, size, position and title change, then shown again.
        SDL_HideWindow(s.window);
        SDL_SetWindowBordered(s.window, spec->borderless || spec->fullscreen ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowSize(s.window, spec->width, spec->height);
        int x = 0, y = 0;
        client_position(s.spec, &x, &y);
        SDL_SetWindowPosition(s.window, x, y);
        SDL_SetWindowTitle(s.window, s.title.c_str());
        SDL_ShowWindow(s.window);
    }
    // Both paths end by signalling the session as open; sdl_window_close signals it closed.
    host_session_signal(true);
    return true;
}

void sdl_gl_destroy() {
    SDL_WINDOW_STATE& s = sw();
    if (!s.gl) return;
    // The context is released from the window before it is deleted.
    SDL_GL_MakeCurrent(s.window, nullptr);
    SDL_GL_DeleteContext(s.gl);
    s.gl = nullptr;
}

void sdl_window_close() {
    // The context goes first because it is bound to the window that destroy_window removes.
    sdl_gl_destroy();
    destroy_window();
    host_session_signal(false);
}

void sdl_set_title(const char* title) {
    SDL_WINDOW_STATE& s = sw();
    s.title = title ? title : "";
    if (s.window) SDL_SetWindowTitle(s.window, s.title.c_str());
}

void sdl_set_icon(const INT_U32* pixels, INT_S32 width, INT_S32 height) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.window || !pixels || width <= 0 || height <= 0) return;
    // The surface uses the caller's pixels in place as 32-bit ARGB rows with no padding, so the
    // pitch is width * 4; it is freed right after the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<INT_U32*>(pixels), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(s.window, icon);
    SDL_FreeSurface(icon);
}

void sdl_minimise() {
    if (sw().window) SDL_MinimizeWindow(sw().window);
}

// True only when SDL reports this window as the keyboard focus.
bool sdl_has_focus() { return sw().window && SDL_GetKeyboardFocus() == sw().window; }

bool sdl_mode_set(INT_S32 width, INT_S32 height, INT_S32 bits) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.window) return false;
    // Searches display 0's modes for one with exactly the requested width, height and depth.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; i++) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
        // Formats with 4 bytes per pixel count as 32 bits even when SDL reports 24 bits of colour,
        // as it does for RGB888; other formats use their bit count.
        INT_S32 mode_bits = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : static_cast<INT_S32>(SDL_BITSPERPIXEL(mode.format));
        // 15-bit modes are offered under 16, so a request for 16 bits matches either.
        if (mode_bits == 15) mode_bits = 16;
        if (mode_bits != bits) continue;
        // The first matching mode is used; if setting it fails, no other mode is tried.
        if (SDL_SetWindowDisplayMode(s.window, &mode) != 0) return false;
        return SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    // When no mode matches, the window is left as it was.
    return false;
}

void sdl_mode_restore() {
    // Returns to windowed mode; the display mode chosen for the window stays set on it.
    if (sw().window) SDL_SetWindowFullscreen(sw().window, 0);
}

// pixels hold 0xAARRGGBB words with stride counted in pixels; x0..x1 and y0..y1 is an inclusive
// rectangle in both the source and the window.
bool sdl_present(const INT_U32* pixels, INT_S32 stride, INT_S32 width, INT_S32 height, INT_S32 x0, INT_S32 y0,
                 INT_S32 x1, INT_S32 y1) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.window || !pixels) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) return false;
    // The rectangle is clipped to both the source and the surface: with width 640 and a surface
    // 600 wide, x1 700 becomes 639 and then 599.
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 >= width) x1 = width - 1;
    if (y1 >= height) y1 = height - 1;
    if (x1 >= surface->w) x1 = surface->w - 1;
    if (y1 >= surface->h) y1 = surface->h - 1;
    // A rectangle that is empty after clipping counts as success.
    if (x1 < x0 || y1 < y0) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // The source stride is in pixels while the surface pitch is in bytes, hence the two different
    // offset calculations.
    const INT_U32* from = pixels + static_cast<size_t>(y0) * static_cast<size_t>(stride) + static_cast<size_t>(x0);
    Uint8* to = static_cast<Uint8*>(surface->pixels) + static_cast<size_t>(y0) * static_cast<size_t>(surface->pitch) +
                static_cast<size_t>(x0) * surface->format->BytesPerPixel;
    INT_S32 w = x1 - x0 + 1, h = y1 - y0 + 1;
    Uint32 format = surface->format->format;
    // Both formats keep each pixel as a 4-byte word in the same channel order, with RGB888
    // ignoring the top byte, so whole rows are copied unchanged.
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        // The window's own layout: rows copied as they are.
        for (INT_S32 r = 0; r < h; r++)
            memcpy(to + static_cast<size_t>(r) * static_cast<size_t>(surface->pitch), from + static_cast<size_t>(r) * static_cast<size_t>(stride),
                   static_cast<size_t>(w) * 4);
    } else {
        // stride * 4 turns the pixel stride into the byte pitch that SDL_ConvertPixels expects.
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, from, stride * 4, format, to, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_Rect rect = {x0, y0, w, h};
    // Only the changed rectangle is pushed to the screen.
    return SDL_UpdateWindowSurfaceRects(s.window, &rect, 1) == 0;
}

// Returns false when the driver does not export the name; the slot is then null.
template <typename F> bool load_gl(F& slot, const char* name) {
    slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return slot != nullptr;
}

// The && chain stops at the first missing name, leaving the later slots unset; the caller then
// drops the context.
bool load_gl_functions(GL_FUNCTIONS& f) {
    return load_gl(f.ClearColor, "glClearColor") && load_gl(f.Clear, "glClear") && load_gl(f.Viewport, "glViewport") &&
           load_gl(f.RasterPos2f, "glRasterPos2f") && load_gl(f.Enable, "glEnable") &&
           load_gl(f.BlendFunc, "glBlendFunc") && load_gl(f.PixelStorei, "glPixelStorei") &&
           load_gl(f.DrawPixels, "glDrawPixels") && load_gl(f.ReadBuffer, "glReadBuffer") &&
           load_gl(f.ReadPixels, "glReadPixels") && load_gl(f.Finish, "glFinish");
}

bool sdl_gl_create() {
    SDL_WINDOW_STATE& s = sw();
    // Creating twice is harmless: an existing context is kept.
    if (s.gl) return true;
    if (!s.window) return false;
    // A context needs a window made for OpenGL: the window is made again
    // in its place, and again without OpenGL when no context comes of it.
    if (!s.opengl_window) {
        // A window made without OpenGL cannot take a context, so it is replaced by one made with
        // OpenGL, using the stored spec and title.
        destroy_window();
        if (!create_window(true)) {
            // If the OpenGL window cannot be made, a plain window is made again so software
            // presentation can still run.
            create_window(false);
            return false;
        }
    }
    s.gl = SDL_GL_CreateContext(s.window);
    // The context must be current before SDL_GL_GetProcAddress is used; if making it current or
    // loading any entry point fails, the context is deleted.
    if (s.gl && (SDL_GL_MakeCurrent(s.window, s.gl) != 0 || !load_gl_functions(s.gl_functions))) {
        SDL_GL_DeleteContext(s.gl);
        s.gl = nullptr;
    }
    // This also covers SDL_GL_CreateContext returning null.
    if (!s.gl) {
        destroy_window();
        create_window(false);
        return false;
    }
    // Swap interval 0 means the buffer swap does not wait for vertical sync.
    SDL_GL_SetSwapInterval(0);
    s.gl_functions.ClearColor(0, 0, 0, 0);
    s.gl_functions.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// Rows arrive bottom first: RasterPos2f(-1, -1) is the lower-left corner of the viewport under the
// default identity matrices, and DrawPixels draws upward from there.
bool sdl_gl_present(const INT_U32* bottom_up, INT_S32 width, INT_S32 height) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.gl || !bottom_up) return false;
    const GL_FUNCTIONS& gl = s.gl_functions;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(s.window, &ww, &wh);
    // The viewport follows the drawable size on each present, so a resized window is covered.
    gl.Viewport(0, 0, ww, wh);
    gl.RasterPos2f(-1.0f, -1.0f);
    gl.Enable(GL_BLEND);
    // Blending by source alpha means pixels with alpha 0 leave what is already in the buffer.
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Rows of 4-byte pixels always start on 4-byte boundaries, so alignment 4 adds no padding.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // 0xAARRGGBB words are the bytes B, G, R, A in memory.
    gl.DrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottom_up);
    // With swap interval 0, this does not wait for vertical sync.
    SDL_GL_SwapWindow(s.window);
    return true;
}

bool sdl_read_back(INT_U32* pixels, INT_S32 width, INT_S32 height) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.window || !pixels || width <= 0 || height <= 0) return false;
    if (s.gl) {
        const GL_FUNCTIONS& gl = s.gl_functions;
        // A temporary buffer, because OpenGL returns rows bottom first while the caller gets them
        // top first.
        std::vector<INT_U32> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
        // glFinish makes sure every earlier drawing command has completed before the buffer is
        // read.
        gl.Finish();
        gl.ReadBuffer(GL_BACK); // as last drawn: Mesa keeps it across the swap
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        // Rows are flipped: with height 480, output row 0 comes from GL row 479.
        for (INT_S32 r = 0; r < height; r++)
            memcpy(pixels + static_cast<size_t>(r) * static_cast<size_t>(width),
                   rows.data() + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
        return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    // The software path reads the top-left width by height corner and fails when the surface is
    // smaller.
    if (!surface || surface->w < width || surface->h < height) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    int result = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                   SDL_PIXELFORMAT_ARGB8888, pixels, width * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return result == 0;
}

bool sdl_key_is_down(INT_S32 vk) {
    // Without keyboard focus, every key and button reads as up.
    if (!sdl_has_focus()) return false;
    // Mouse buttons are asked for by their VK_*BUTTON numbers and come from SDL's button mask
    // rather than the keyboard state.
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    switch (vk) {
    case VK_LBUTTON: return (buttons & SDL_BUTTON_LMASK) != 0;
    case VK_RBUTTON: return (buttons & SDL_BUTTON_RMASK) != 0;
    case VK_MBUTTON: return (buttons & SDL_BUTTON_MMASK) != 0;
    case VK_XBUTTON1: return (buttons & SDL_BUTTON_X1MASK) != 0;
    case VK_XBUTTON2: return (buttons & SDL_BUTTON_X2MASK) != 0;
    default: break;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // Scans every scancode that is currently down; a match is either the exact key or its
    // side-neutral form, so VK_SHIFT is down while either shift key is.
    for (int code = 0; code < count; code++) {
        if (!keys[code]) continue;
        INT_S32 key = virtual_key_of(static_cast<SDL_Scancode>(code));
        if (key == vk || (key != 0 && message_key_of(key) == vk)) return true;
    }
    return false;
}

void sdl_warp_mouse(INT_S32 x, INT_S32 y) {
    if (sw().window) SDL_WarpMouseInWindow(sw().window, x, y);
}

// SDL does not tell how many buttons the mouse has.
INT_S32 sdl_mouse_button_count() { return 3; }

bool sdl_cursor_load(INT_S32 shape) {
    // Indexed by shape; two pairs of shapes share the same system cursor.
    static const SDL_SystemCursor system[HOST_CURSOR_SHAPES] = {
        SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_HAND,  SDL_SYSTEM_CURSOR_HAND, SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_WAIT};
    if (shape < 0 || shape >= HOST_CURSOR_SHAPES) return false;
    SDL_WINDOW_STATE& s = sw();
    // Created once and cached; later loads of the same shape reuse it.
    if (!s.cursors[shape]) s.cursors[shape] = SDL_CreateSystemCursor(system[shape]);
    return s.cursors[shape] != nullptr;
}

void sdl_cursor_select(INT_S32 shape) {
    SDL_WINDOW_STATE& s = sw();
    // A negative shape restores the cursor saved before the first selection; before any selection
    // it does nothing.
    if (shape < 0) {
        if (s.saved_cursor_known) SDL_SetCursor(s.saved_cursor);
        return;
    }
    // A shape that has not been loaded is ignored, so sdl_cursor_load must come first.
    if (shape >= HOST_CURSOR_SHAPES || !s.cursors[shape]) return;
    // Saved only on the first selection, so later selections never overwrite the original cursor.
    if (!s.saved_cursor_known) {
        s.saved_cursor = SDL_GetCursor();
        s.saved_cursor_known = true;
    }
    SDL_SetCursor(s.cursors[shape]);
}

void sdl_cursor_free(INT_S32 shape) {
    SDL_WINDOW_STATE& s = sw();
    if (shape < 0 || shape >= HOST_CURSOR_SHAPES || !s.cursors[shape]) return;
    SDL_FreeCursor(s.cursors[shape]);
    // The slot is cleared, so a later load creates the cursor again.
    s.cursors[shape] = nullptr;
}

void sdl_cursor_show(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

SDL_Joystick* joystick(INT_S32 device) {
    SDL_WINDOW_STATE& s = sw();
    // Only devices 0 and 1 are served; the joystick subsystem starts on the first query.
    if (device < 0 || device > 1) return nullptr;
    if (!s.joysticks_ready) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
        s.joysticks_ready = true;
    }
    // A handle whose device was unplugged is closed, then reopened below if a device with that
    // index exists.
    if (s.joysticks[device] && !SDL_JoystickGetAttached(s.joysticks[device])) {
        SDL_JoystickClose(s.joysticks[device]);
        s.joysticks[device] = nullptr;
    }
    // device is also SDL's device index, so it must be below the number of joysticks currently
    // attached.
    if (!s.joysticks[device] && device < SDL_NumJoysticks()) s.joysticks[device] = SDL_JoystickOpen(device);
    return s.joysticks[device];
}

bool sdl_joystick_caps(INT_S32 device, HOST_JOYSTICK_CAPS* caps) {
    SDL_Joystick* j = joystick(device);
    if (!j || !caps) return false;
    caps->buttons = SDL_JoystickNumButtons(j);
    caps->axes = SDL_JoystickNumAxes(j);
    caps->has_pov = SDL_JoystickNumHats(j) > 0;
    caps->axis_min = 0;
    // Matches the shift applied when reading: SDL's -32768..32767 becomes 0..65535.
    caps->axis_max = 65535;
    return true;
}

bool sdl_joystick_read(INT_S32 device, HOST_JOYSTICK_STATE* state) {
    SDL_Joystick* j = joystick(device);
    if (!j || !state) return false;
    SDL_JoystickUpdate();
    memset(state, 0, sizeof *state);
    int axes = SDL_JoystickNumAxes(j);
    for (int a = 0; a < 6; a++)
        state->axis[a] = a < axes ? static_cast<INT_U32>(SDL_JoystickGetAxis(j, a) + 32768) : 32767u;
    int buttons = SDL_JoystickNumButtons(j);
    // At most 32 buttons, one bit each; higher buttons are not reported.
    for (int b = 0; b < buttons && b < 32; b++)
        if (SDL_JoystickGetButton(j, b)) state->buttons |= 1u << b;
    // 0xFFFF means no direction; otherwise the first hat gives hundredths of a degree clockwise
    // from up, so right is 9000.
    state->pov = 0xFFFF;
    if (SDL_JoystickNumHats(j) > 0) {
        switch (SDL_JoystickGetHat(j, 0)) {
        case SDL_HAT_UP: state->pov = 0; break;
        case SDL_HAT_RIGHTUP: state->pov = 4500; break;
        case SDL_HAT_RIGHT: state->pov = 9000; break;
        case SDL_HAT_RIGHTDOWN: state->pov = 13500; break;
        case SDL_HAT_DOWN: state->pov = 18000; break;
        case SDL_HAT_LEFTDOWN: state->pov = 22500; break;
        case SDL_HAT_LEFT: state->pov = 27000; break;
        case SDL_HAT_LEFTUP: state->pov = 31500; break;
        default: break;
        }
    }
    return true;
}

// The character that a key gives beside its text, as a Windows window
// would receive it: Enter, Backspace, Tab, Escape, and Control with a
// letter (SDL sends no text for these).
INT_U32 control_character(SDL_Keycode sym, bool control, bool alt) {
    switch (sym) {
    // Enter gives 13, or 10 with Control held.
    case SDLK_RETURN: case SDLK_KP_ENTER: return control ? 10 : 13;
    // Backspace gives 8, or 127 with Control held.
    case SDLK_BACKSPACE: return control ? 127 : 8;
    case SDLK_TAB: return 9;
    case SDLK_ESCAPE: return 27;
    default: break;
    }
    // Control with a letter gives 1 to 26 (Control+A is 1, Control+Z is 26), but not when Alt is
    // also held.
    if (control && !alt && sym >= SDLK_a && sym <= SDLK_z) return static_cast<INT_U32>(sym - SDLK_a + 1);
    return 0;
}

// Code points of UTF-8 text; a broken sequence gives '?'.
void each_code_point(const char* text, void (*take)(INT_U32 code, bool control, bool alt), bool control, bool alt) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        INT_U32 c = *p;
        // The lead byte gives the number of continuation bytes: 3 from 0xF0, 2 from 0xE0, 1 from
        // 0xC0, none below 0x80.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // A continuation byte where a lead is expected is broken on its own and gives '?'.
        if (c >= 0x80 && c < 0xC0) extra = -1;
        // The mask keeps the lead byte's payload bits: for "é", bytes C3 A9, 0xC3 & 0x1F is 3, and
        // (3 << 6) | 0x29 gives 0xE9.
        if (extra > 0) c &= 0x3F >> extra;
        p++;
        for (int i = 0; i < extra; i++) {
            // A byte that is not a continuation is not consumed, so it is read again as the next
            // lead; the terminating NUL also fails this test, so reading never goes past the end.
            if ((*p & 0xC0) != 0x80) {
                extra = -1;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            p++;
        }
        take(extra < 0 ? '?' : c, control, alt);
    }
}

// Null unless a context exists and a name is given.
void* sdl_gl_proc_address(const char* name) { return sw().gl && name ? SDL_GL_GetProcAddress(name) : nullptr; }

} // namespace

// Positional initialisation: the order must match the field order of HOST_WINDOW_OPS.
const HOST_WINDOW_OPS sdl_window_ops = {
    sdl_desktop_size, sdl_work_area,    sdl_frame_metrics, sdl_window_open,        sdl_window_close,
    sdl_set_title,    sdl_set_icon,     sdl_minimise,      sdl_has_focus,          sdl_mode_set,
    sdl_mode_restore, sdl_present,      sdl_gl_create,     sdl_gl_destroy,         sdl_gl_present,
    sdl_read_back,    sdl_key_is_down,  sdl_warp_mouse,    sdl_mouse_button_count, sdl_cursor_load,
    sdl_cursor_select, sdl_cursor_free, sdl_cursor_show,   sdl_joystick_caps,      sdl_joystick_read,
    sdl_gl_proc_address,
};

bool sdl_window_exists() { return sw().window != nullptr; }

// Returns true for each event kind handled here, even when nothing is delivered, so
// sdl_pump_events skips its own check; any other kind, SDL_QUIT among them, gives false.
bool sdl_window_event(const SDL_Event* event) {
    const HOST_WINDOW_HANDLERS* h = live();
    SDL_WINDOW_STATE& s = sw();
    switch (event->type) {
    case SDL_WINDOWEVENT: {
        // Window events for another window, or after this one is gone, are swallowed.
        if (!s.window || event->window.windowID != SDL_GetWindowID(s.window)) return true;
        if (!h) return true;
        switch (event->window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // A close request goes to the handler, not to SDL's quit, since quitting on the last
            // window's close is switched off by hint.
            if (h->close) h->close();
            break;
        case SDL_WINDOWEVENT_EXPOSED: {
            // Each expose repaints the whole client area.
            int w = 0, hh = 0;
            SDL_GetWindowSize(s.window, &w, &hh);
            if (h->paint) h->paint(0, 0, w, hh);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (h->activate) h->activate(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (h->activate) h->activate(false);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (h->mouse_leave) h->mouse_leave();
            break;
        default: break;
        }
        return true;
    }
    case SDL_KEYDOWN: {
        if (!h) return true;
        // Keys are reported side-neutral, so left shift arrives as VK_SHIFT; an unmapped key gives
        // no key_down but may still give a control character.
        INT_S32 vk = message_key_of(virtual_key_of(event->key.keysym.scancode));
        if (vk && h->key_down) h->key_down(vk);
        bool control = (event->key.keysym.mod & KMOD_CTRL) != 0;
        bool alt = (event->key.keysym.mod & KMOD_ALT) != 0;
        // Key down also sends the characters for which SDL sends no text, so Control+C arrives as
        // character 3 as well as key C.
        INT_U32 code = control_character(event->key.keysym.sym, control, alt);
        if (code && h->character) h->character(code, control, alt);
        return true;
    }
    // Key releases are taken and not passed on.
    case SDL_KEYUP: return true;
    case SDL_TEXTINPUT: {
        if (!h || !h->character) return true;
        // Text events carry no modifiers, so the current modifier state is read at dispatch time.
        SDL_Keymod mod = SDL_GetModState();
        each_code_point(event->text.text, h->character, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0);
        return true;
    }
    case SDL_MOUSEMOTION:
        if (h && h->mouse_move) h->mouse_move(event->motion.x, event->motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        INT_S32 button = 0;
        switch (event->button.button) {
        // Left, right and middle become 1, 2 and 3, and the extra buttons 10 and 11; any other
        // button is dropped.
        case SDL_BUTTON_LEFT: button = 1; break;
        case SDL_BUTTON_RIGHT: button = 2; break;
        case SDL_BUTTON_MIDDLE: button = 3; break;
        case SDL_BUTTON_X1: button = 10; break;
        case SDL_BUTTON_X2: button = 11; break;
        default: break;
        }
        if (button && h && h->mouse_button) h->mouse_button(button, event->type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        float turned = event->wheel.preciseY;
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turned = -turned;
        // Scaled to 120 per notch: one notch gives 120, a half notch 60; flipped wheels are
        // inverted first, and a delta that rounds to 0 is dropped.
        INT_S32 delta = static_cast<INT_S32>(lroundf(turned * 120.0f));
        if (delta && h && h->mouse_wheel) h->mouse_wheel(delta);
        return true;
    }
    default: return false;
    }
}

bool sdl_push_key(INT_S32 virtual_key, bool down) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.window) return false;
    // The first scancode whose virtual key matches is used, so VK_RETURN pushes the main Return
    // key; side-neutral numbers such as VK_SHIFT match no scancode and give false.
    for (int code = 0; code < SDL_NUM_SCANCODES; code++) {
        SDL_Scancode scancode = static_cast<SDL_Scancode>(code);
        if (virtual_key_of(scancode) != virtual_key) continue;
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(s.window);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        // SDL_PushEvent returns 1 only when the event was queued; it is then handled by
        // sdl_window_event on the next pump, with no modifiers set.
        return SDL_PushEvent(&event) == 1;
    }
    return false;
}

bool sdl_push_text(const char* utf8) {
    SDL_WINDOW_STATE& s = sw();
    // The text and its terminator must fit the event's fixed array; longer text is refused rather
    // than cut.
    if (!s.window || !utf8 || strlen(utf8) >= sizeof(SDL_TextInputEvent::text)) return false;
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(s.window);
    memcpy(event.text.text, utf8, strlen(utf8) + 1);
    return SDL_PushEvent(&event) == 1;
}

bool sdl_push_mouse(INT_S32 x, INT_S32 y, INT_S32 button, bool down) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.window) return false;
    SDL_Event event = {};
    // Button 0 means a move; 1 to 3 are left, right and middle, the same numbering as the
    // dispatch; other buttons cannot be pushed.
    if (button == 0) {
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(s.window);
        event.motion.x = x;
        event.motion.y = y;
    } else {
        static const Uint8 sdl_buttons[4] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
        if (button < 1 || button > 3) return false;
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(s.window);
        event.button.button = sdl_buttons[button];
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    return SDL_PushEvent(&event) == 1;
}

bool sdl_push_wheel(INT_S32 notches) {
    SDL_WINDOW_STATE& s = sw();
    if (!s.window) return false;
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(s.window);
    event.wheel.y = notches;
    // The dispatch reads preciseY, so it is set together with the integer field: 1 notch later
    // arrives as a delta of 120.
    event.wheel.preciseY = static_cast<float>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return SDL_PushEvent(&event) == 1;
}
