// The main window and the presentation of the screen image.
#include "window/main_window.h"

#include "foundation/data_file.h"
#include "foundation/error_report.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "graphics/raw_image.h"
#include "host/host.h"
#include "host/host_window.h"
#include "platform/app_description.h"
#include "platform/os_services.h"
#include "platform/startup.h"
#include "platform/window_procedure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The picture that all drawing goes to; present() copies its dirty part to the window.
IMAGE screen_image;
INT_U8 fullscreen_active = 0;
// The depth the full-screen mode change accepted, 32 or else 16. activate_hook asks for it again
// when the program returns.
INT_S32 fullscreen_bits = 0;
// Set by OpenGraphics from the host's frame metrics; all zero for a full-screen or borderless
// window.
INT_S16 window_frame_width = 0, window_frame_height = 0, window_caption_height = 0;
// The desktop size in full screen, else the work area, as OpenGraphics last found it.
INT_S16 display_area_width = 0, display_area_height = 0;
// When set, the next GL presentation sends the picture even without a dirty rectangle; presenting
// clears it.
INT_U8 gl_present_all = 0;

namespace {

const INT_S32 FATAL_NO_MAIN_WINDOW = 0x00;
const INT_S32 FATAL_SCREEN_MODE = 0x01;
const COLOUR OPAQUE_BLACK = 0xFF000000;

bool gl_context = false;
// A copy of the screen image's pixels, width × height, handed to gl_present.
std::vector<INT_U32> gl_staging_pixels;
INT_S16 gl_staging_width = 0, gl_staging_height = 0;

// All four bounds of the dirty rectangle are -1 when nothing waits to be shown.
bool dirty(const IMAGE& image) {
    return image.dirty_x0 != -1 && image.dirty_x1 != -1 && image.dirty_y0 != -1 && image.dirty_y1 != -1;
}

void mark_clean(IMAGE& image) { image.dirty_x0 = image.dirty_x1 = image.dirty_y0 = image.dirty_y1 = -1; }

void present_software() {
    IMAGE& image = screen_image;
    if (!dirty(image) || !image.pixels) return;
    INT_S32 x0 = image.dirty_x0, y0 = image.dirty_y0, x1 = image.dirty_x1, y1 = image.dirty_y1;
    // A rectangle that reaches the last row is presented whole.
    if (y1 >= image.height - 1) {
        x0 = y0 = 0;
        x1 = image.width - 1;
        y1 = image.height - 1;
    }
    // The host gets the whole pixel buffer and the rectangle to copy from it.
    host_window()->present(image.pixels, image.stride, image.width, image.height, x0, y0, x1, y1);
    activity_flag = 1;
    mark_clean(image);
}

// False when the staging copy cannot be had; the software path then serves.
bool present_gl() {
    IMAGE& image = screen_image;
    // With no pixels there is nothing to show, and returning true keeps the software path from
    // trying.
    if (!image.pixels) return true;
    // A new size reallocates the staging copy and marks the whole picture dirty, so it is sent
    // complete.
    if (gl_staging_width != image.width || gl_staging_height != image.height) {
        gl_staging_pixels.clear();
        try {
            gl_staging_pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        } catch (...) {
            // Zeroed sizes make the next call try the allocation again.
            gl_staging_width = gl_staging_height = 0;
            return false;
        }
        gl_staging_width = image.width;
        gl_staging_height = image.height;
        image.add_dirty(image.x, image.y, static_cast<INT_S16>(image.x + image.width - 1),
                        static_cast<INT_S16>(image.y + image.height - 1));
    }
    if (!gl_present_all && !dirty(image)) return true;
    gl_present_all = 0;
    image.export_pixels(gl_staging_pixels.data(), -1, -1, 0, 0);
    mark_clean(image);
    host_window()->gl_present(gl_staging_pixels.data(), gl_staging_width, gl_staging_height);
    activity_flag = 1;
    return true;
}

void present() {
    if (!main_window_exists()) return;
    // The GL path goes first. The software path serves when there is no context or the staging
    // copy could not be had.
    if (gl_context && present_gl()) return;
    present_software();
}

void paint_hook(INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom) {
    // The host's repaint marks the rectangle dirty and presents it at once.
    screen_image.add_dirty(static_cast<INT_S16>(left), static_cast<INT_S16>(top), static_cast<INT_S16>(right),
                           static_cast<INT_S16>(bottom));
    present();
}

// Full screen gives the display back while the program is in the
// background, and takes the mode it had again on its return.
void activate_hook(bool active) {
    if (!fullscreen_active) return;
    const HOST_WINDOW_OPS* w = host_window();
    if (active) {
        // On return, a refused mode change ends the program with FATAL_SCREEN_MODE. On leaving,
        // the desktop mode is restored and the window minimised.
        if (!w->display_mode_set(screen_image.width, screen_image.height, fullscreen_bits))
            fatal_error(FATAL_SCREEN_MODE, nullptr);
    } else {
        w->display_mode_restore();
        w->window_minimise();
    }
}

// The icon of APP_DESCRIPTION.linux_icon: an XPM picture with colours as
// "#RRGGBB" or "None". False when it cannot be read.
bool read_xpm(const char* const* lines, std::vector<INT_U32>& pixels, INT_S32* width, INT_S32* height) {
    // The first line holds the width, height, colour count and characters per pixel. Sizes must be
    // 1 to 1024, and characters per pixel 1 to 4.
    if (!lines || !lines[0]) return false;
    int w = 0, h = 0, colours = 0, per = 0;
    if (sscanf(lines[0], "%d %d %d %d", &w, &h, &colours, &per) != 4) return false;
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || colours <= 0 || per <= 0 || per > 4) return false;
    std::vector<std::pair<std::string, INT_U32>> table;
    for (int i = 0; i < colours; i++) {
        const char* line = lines[1 + i];
        if (!line || strlen(line) < static_cast<size_t>(per)) return false;
        std::string key(line, static_cast<size_t>(per));
        // Only a colour given as "c #RRGGBB" becomes opaque: "#FF8000" gives 0xFFFF8000. "None" or
        // any other form stays 0, fully transparent.
        const char* c = strstr(line + per, "c ");
        INT_U32 argb = 0;
        if (c) {
            c += 2;
            while (*c == ' ') c++;
            if (*c == '#' && strlen(c) >= 7) argb = 0xFF000000u | static_cast<INT_U32>(strtoul(std::string(c + 1, 6).c_str(), nullptr, 16));
        }
        table.push_back({key, argb});
    }
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int r = 0; r < h; r++) {
        const char* line = lines[1 + colours + r];
        // Each row must hold width × characters-per-pixel characters. A key missing from the table
        // leaves 0, and with two equal keys the later entry wins.
        if (!line || strlen(line) < static_cast<size_t>(w * per)) return false;
        for (int c = 0; c < w; c++) {
            std::string key(line + c * per, static_cast<size_t>(per));
            for (const auto& entry : table)
                if (entry.first == key) pixels[static_cast<size_t>(r * w + c)] = entry.second;
        }
    }
    *width = w;
    *height = h;
    return true;
}

void set_icon() {
    std::vector<INT_U32> pixels;
    INT_S32 w = 0, h = 0;
    // When the icon cannot be read, no icon is set.
    if (read_xpm(APP_DESCRIPTION.linux_icon, pixels, &w, &h)) host_window()->window_set_icon(pixels.data(), w, h);
}

IMAGE* screen_lookup(INT_S16 screen) { return get_screen_image(screen); }

// A static object that registers the screen lookup during static initialisation, before any window
// is opened.
struct INSTALL {
    INSTALL() { set_screen_image_lookup(screen_lookup); }
};
INSTALL install;

// The before-exit hook that was set when the window opened.
HOST_EXIT_HOOK exit_hook_under_window = nullptr;

void close_window_at_fatal_exit() {
    // Copied first, because close_main_window resets exit_hook_under_window to null.
    HOST_EXIT_HOOK under = exit_hook_under_window;
    close_main_window();
    if (under) under();
}

} // namespace

bool OpenGraphics(const SCREEN_MODE* mode, INT_S16 screen) {
    // Only screen 0 exists.
    if (screen != 0 || !mode) return false;
    const char* title = mode->title ? mode->title : "";
    const HOST_WINDOW_OPS* w = host_window();
    // The hooks and the close entry are set on every call, before anything can fail.
    window_procedure_hooks.paint = paint_hook;
    window_procedure_hooks.activate = activate_hook;
    platform_module_hooks.close_main_window = close_main_window;

    // A full-screen mode still in force is given back before the new size is measured.
    if (fullscreen_active) {
        w->display_mode_restore();
        fullscreen_active = 0;
    }

    // The available area: the whole display in full screen, else the part
    // that windows may use.
    INT_S32 area_w = 0, area_h = 0;
    if (mode->fullscreen) w->desktop_size(&area_w, &area_h);
    else w->work_area(&area_w, &area_h);
    display_area_width = static_cast<INT_S16>(area_w);
    display_area_height = static_cast<INT_S16>(area_h);

    // -1 takes the area's size. Each limit is applied afterwards, and only when it is not -1.
    INT_S32 width = mode->width == -1 ? area_w : mode->width;
    INT_S32 height = mode->height == -1 ? area_h : mode->height;
    if (mode->min_width != -1 && width < mode->min_width) width = mode->min_width;
    if (mode->max_width != -1 && width > mode->max_width) width = mode->max_width;
    if (mode->min_height != -1 && height < mode->min_height) height = mode->min_height;
    if (mode->max_height != -1 && height > mode->max_height) height = mode->max_height;

    INT_S32 frame_w = 0, frame_h = 0, caption_h = 0;
    if (mode->fullscreen || mode->borderless) {
        if (mode->fullscreen) {
            // No display mode is larger than the display: a larger request
            // is cut to it rather than refused by the mode change.
            INT_S32 desk_w = 0, desk_h = 0;
            w->desktop_size(&desk_w, &desk_h);
            if (desk_w > 0 && width > desk_w) width = desk_w;
            if (desk_h > 0 && height > desk_h) height = desk_h;
            area_w = width;
            area_h = height;
        }
    } else {
        w->frame_metrics(&frame_w, &frame_h, &caption_h);
        // A window is kept inside the work area together with its frame. With an area height of
        // 1040, a frame height of 8 and a caption of 30, a request of 1080 becomes 1002.
        if (width > area_w - 2 * frame_w) width = area_w - 2 * frame_w;
        if (height > area_h - frame_h - caption_h) height = area_h - frame_h - caption_h;
    }
    window_frame_width = static_cast<INT_S16>(frame_w);
    window_frame_height = static_cast<INT_S16>(frame_h);
    window_caption_height = static_cast<INT_S16>(caption_h);

    INT_S32 outer_w = width + 2 * frame_w;
    INT_S32 outer_h = height + frame_h + caption_h;
    // Centred in the area. In full screen the area is the window's own size, so x and y come out
    // 0.
    INT_S32 x = (area_w - outer_w) / 2;
    INT_S32 y = (area_h - outer_h) / 2;
    if (!mode->fullscreen) {
        if (mode->x != -1) x = mode->x;
        if (mode->y != -1) y = mode->y;
    }

    // Checked again after the cuts. A size pushed below its minimum by the desktop or the frame,
    // or down to zero or less, refuses the mode.
    if ((mode->min_width != -1 && width < mode->min_width) || (mode->max_width != -1 && width > mode->max_width) ||
        (mode->min_height != -1 && height < mode->min_height) ||
        (mode->max_height != -1 && height > mode->max_height) || width <= 0 || height <= 0) {
        return false;
    }

    HOST_WINDOW_SPEC spec = {title, x, y, width, height, mode->borderless != 0, mode->fullscreen != 0};
    bool existed = main_window_exists();
    // A failed open is fatal only when there was no window before. A window that existed is kept
    // and still counted as open.
    if (!w->window_open(&spec)) {
        if (!existed) fatal_error(FATAL_NO_MAIN_WINDOW, nullptr);
    }
    set_main_window_exists(true);
    // An ending process gives the display back first, then does what it
    // was to do without a window (its temporary folders go).
    if (host_before_fatal_exit() != close_window_at_fatal_exit) {
        exit_hook_under_window = host_before_fatal_exit();
        host_set_before_fatal_exit(close_window_at_fatal_exit);
    }
    if (!existed) set_icon();

    // 32 bits are tried first, then 16. When both are refused, the program ends with
    // FATAL_SCREEN_MODE.
    if (mode->fullscreen) {
        fullscreen_bits = 32;
        if (!w->display_mode_set(width, height, 32)) {
            fullscreen_bits = 16;
            if (!w->display_mode_set(width, height, 16)) fatal_error(FATAL_SCREEN_MODE, nullptr);
        }
        fullscreen_active = 1;
    }

    // The same size with pixels keeps the picture as it is.
    if (screen_image.width == width && screen_image.height == height && screen_image.pixels) return true;
    // fixed_buffer is lifted for the resize only. Once set again, it makes close_main_window's
    // resize to nothing fail, so the picture survives a close.
    screen_image.fixed_buffer = 0;
    screen_image.set_size(static_cast<INT_S16>(width), static_cast<INT_S16>(height));
    screen_image.fixed_buffer = 1;
    COLOUR black = OPAQUE_BLACK;
    screen_image.clear(&black, false);
    return true;
}

bool open_window(const char* title, INT_S16 width, INT_S16 height, INT_U8 fullscreen, INT_S16 screen) {
    SCREEN_MODE mode = {title, width, height, fullscreen, -1, -1, -1, -1, 0, -1, -1};
    return OpenGraphics(&mode, screen);
}

void close_graphics(INT_S16 screen) {
    if ((screen == 0 || screen == -1) && main_window_exists()) close_main_window();
}

void close_main_window() {
    // The GL context is released before the window it draws into is closed.
    gl_context_destroy();
    if (fullscreen_active) {
        host_window()->display_mode_restore();
        fullscreen_active = 0;
    }
    host_window()->window_close();
    set_main_window_exists(false);
    // The saved hook comes back only while ours is still the current one; a hook set later stays
    // in place.
    if (host_before_fatal_exit() == close_window_at_fatal_exit) host_set_before_fatal_exit(exit_hook_under_window);
    exit_hook_under_window = nullptr;
    // The screen image keeps its size and pixels: its fixed-buffer mark
    // refuses the resize to nothing.
    screen_image.set_size(0, 0);
}

bool graphics_open(INT_S16 screen) { return screen == 0 && main_window_exists(); }
// -1 while the window exists, 0 otherwise.
INT_S32 main_window_open() { return main_window_exists() ? -1 : 0; }

void set_window_title(const char* title, INT_S16 screen) {
    if (screen == 0 && main_window_exists()) host_window()->window_set_title(title ? title : "");
}

IMAGE* get_screen_image(INT_S16 screen) { return screen == 0 ? &screen_image : nullptr; }
INT_S16 get_screen_width(INT_S16 screen) { return screen == 0 ? screen_image.width : 0; }
INT_S16 get_screen_height(INT_S16 screen) { return screen == 0 ? screen_image.height : 0; }

INT_S32 get_desktop_width() {
    INT_S32 w = 0, h = 0;
    host_window()->desktop_size(&w, &h);
    return w;
}

INT_S32 get_desktop_height() {
    INT_S32 w = 0, h = 0;
    host_window()->desktop_size(&w, &h);
    return h;
}

bool is_fullscreen() { return fullscreen_active != 0; }

void swap_screens(INT_S16 screen) {
    // Only screen 0, or -1 for all screens, has anything to present.
    if (screen != 0 && screen != -1) return;
    present();
}

void show_please_wait(IMAGE* image) {
    if (!image || image->width <= 0 || image->height <= 0) return;
    // Opens a window the size of the image, reopening it even when one is already open. The clip
    // is reset to the whole screen so the centred copy is not cut.
    SCREEN_MODE mode = {"Please Wait", image->width, image->height, 0, -1, -1, -1, -1, 1, -1, -1};
    if (!OpenGraphics(&mode, 0)) return;
    screen_image.set_clip(0, 0, static_cast<INT_S16>(screen_image.width - 1), static_cast<INT_S16>(screen_image.height - 1));
    image->draw(static_cast<INT_S16>((screen_image.width - image->width) / 2),
                static_cast<INT_S16>((screen_image.height - image->height) / 2), &screen_image, BLIT_COPY);
    swap_screens(0);
}

INT_S16 window_of_position(INT_U16 x, INT_U16 y) {
    // A position with its top bit set belongs to window 0. Otherwise bits 12 to 14 of x are
    // multiplied by 8 and bits 12 to 14 of y are added. For example, x 0x3005 and y 0x1000 give 3
    // × 8 + 1 = 25, and window_x_offset(25) and window_y_offset(25) give back 0x3000 and 0x1000.
    if ((x & 0x8000) || (y & 0x8000)) return 0;
    return static_cast<INT_S16>(((x >> 12) & 7) * 8 + ((y >> 12) & 7));
}

INT_S32 window_x_offset(INT_S16 window) { return ((window >> 3) & 7) << 12; }
INT_S32 window_y_offset(INT_S16 window) { return (window & 7) << 12; }

bool close_secondary_window(INT_S16 window) {
    // Window 0 is kept open and true is returned. For other numbers, close_graphics acts only on
    // -1, which closes the main window; false is returned either way.
    if (window == 0) return true;
    close_graphics(window);
    return false;
}

bool close_window_is_last(INT_S16 window) {
    close_graphics(window);
    // Only screen 0 can be open, so this is true once the main window is gone.
    for (INT_S16 n = 0; n < 64; n++)
        if (graphics_open(n)) return false;
    return true;
}

bool gl_context_create() {
    if (gl_context) return true;
    if (!main_window_exists() || !host_window()->gl_create()) return false;
    gl_context = true;
    // A new context has no staging copy yet, so the first GL presentation sends the whole picture.
    gl_present_all = 1;
    return true;
}

void gl_context_destroy() {
    if (!gl_context) return;
    host_window()->gl_destroy();
    gl_context = false;
    // The staging memory is released and its size zeroed, so a later context reallocates and sends
    // everything again.
    gl_staging_pixels.clear();
    gl_staging_pixels.shrink_to_fit();
    gl_staging_width = gl_staging_height = 0;
}

bool gl_context_exists() { return gl_context; }

void glActiveTextureARB(INT_U32 texture) {
    typedef void (*ENTRY)(INT_U32);
    // The entry is looked up at the first call and kept. While the lookup yields null it is
    // retried on each call, and the call does nothing.
    static ENTRY entry = nullptr;
    if (!entry) entry = reinterpret_cast<ENTRY>(host_window()->gl_proc_address("glActiveTextureARB"));
    if (entry) entry(texture);
}

void glMultiTexCoord2fARB(INT_U32 target, FLOAT_32 s, FLOAT_32 t) {
    typedef void (*ENTRY)(INT_U32, FLOAT_32, FLOAT_32);
    static ENTRY entry = nullptr;
    if (!entry) entry = reinterpret_cast<ENTRY>(host_window()->gl_proc_address("glMultiTexCoord2fARB"));
    if (entry) entry(target, s, t);
}
void set_gl_present_all(INT_U8 all) { gl_present_all = all; }

bool save_window_png(const char* path) {
    if (!path || screen_image.width <= 0 || screen_image.height <= 0) return false;
    IMAGE shown;
    shown.set_size(screen_image.width, screen_image.height);
    // Read back from what the window shows, which can differ from screen_image, as tightly packed
    // rows.
    std::vector<INT_U32> pixels(static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height));
    if (!host_window()->read_back(pixels.data(), shown.width, shown.height)) return false;
    // Copied row by row, because the image's stride can be wider than its width.
    for (INT_S32 r = 0; r < shown.height; r++)
        memcpy(shown.pixels + r * shown.stride, &pixels[static_cast<size_t>(r) * static_cast<size_t>(shown.width)],
               static_cast<size_t>(shown.width) * 4);
    std::string full(path);
    size_t slash = full.rfind('/');
    // A path "/a.png" gives the folder "/" and the name "a.png". A path without a slash uses the
    // current folder ".".
    std::string dir = slash == std::string::npos ? "." : full.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    // The path is the system's (UTF-8); a folder and its names are internal
    // text.
    FOLDER folder(native_to_internal(dir.c_str()).c_str());
    DATA_FILE* file =
        data_file_open(&folder, native_to_internal(name.c_str()).c_str(), DATA_FILE_WRITE, 0, false);
    if (!file) return false;
    bool written = image_write_png(shown, file);
    // True only when the PNG was written and the file closed.
    return data_file_close(&file) && written;
}
