// The headless window: a record of what a display would show. Presents copy
// into an in-memory frame that tests read; input comes from the calls below,
// through the same handlers that the SDL back end calls.
#include "host/host_backends.h"
#include "host/host_window.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One display mode that `hl_mode_set` accepts only on an exact match of width, height and bits.
struct MODE {
    INT_S32 width, height, bits;
};

// The single window's record, shared by the ops table and the test calls below.
// `frame_width`/`frame_height` are border metrics; `frame_width_px`/`frame_height_px` give the
// size of the pixel buffer `frame`. `keys` holds the down state per virtual key 0–255, kept
// whatever the focus.
struct HEADLESS_WINDOW {
    INT_S32 desktop_width = 1024, desktop_height = 768;
    INT_S32 work_width = 1024, work_height = 728;
    INT_S32 frame_width = 3, frame_height = 3, caption_height = 26;
    std::vector<MODE> modes = {{640, 480, 16}, {640, 480, 32}, {800, 600, 16},
                               {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
    HEADLESS_WINDOW_INFO info = {};
    std::string title;
    std::vector<INT_U32> frame;
    INT_S32 frame_width_px = 0, frame_height_px = 0;
    bool keys[256] = {};
    std::vector<INT_U32> icon;
    bool refuse_gl = false;
};

HEADLESS_WINDOW& win() {
    // The cursor shape starts at -1 until `hl_cursor_select` is called, and the cursor starts
    // shown.
    static HEADLESS_WINDOW* w = [] {
        HEADLESS_WINDOW* n = new HEADLESS_WINDOW; // lives for the process
        n->info.cursor_shape = -1;
        n->info.cursor_shown = true;
        return n;
    }();
    return *w;
}

void hl_desktop_size(INT_S32* w, INT_S32* h) {
    *w = win().desktop_width;
    *h = win().desktop_height;
}

void hl_work_area(INT_S32* w, INT_S32* h) {
    *w = win().work_width;
    *h = win().work_height;
}

void hl_frame_metrics(INT_S32* fw, INT_S32* fh, INT_S32* ch) {
    *fw = win().frame_width;
    *fh = win().frame_height;
    *ch = win().caption_height;
}

bool hl_window_open(const HOST_WINDOW_SPEC* spec) {
    HEADLESS_WINDOW& w = win();
    bool was_open = w.info.open;
    // The title is copied into `title` and `info.title` points into that copy, so it stays valid
    // until the title changes again.
    w.title = spec->title ? spec->title : "";
    w.info.open = true;
    w.info.title = w.title.c_str();
    w.info.x = spec->x;
    w.info.y = spec->y;
    w.info.width = spec->width;
    w.info.height = spec->height;
    w.info.borderless = spec->borderless;
    w.info.fullscreen = spec->fullscreen;
    w.info.minimised = false;
    // Only the first open gives focus; reopening an open window keeps whatever focus it had.
    if (!was_open) w.info.focused = true;
    host_session_signal(true);
    return true;
}

void hl_window_close() {
    HEADLESS_WINDOW& w = win();
    // Closing leaves `frame` in place, so tests can still read the last picture.
    w.info.open = false;
    w.info.focused = false;
    w.info.gl_context = false;
    w.info.fullscreen = false;
    host_session_signal(false);
}

void hl_set_title(const char* title) {
    win().title = title ? title : "";
    win().info.title = win().title.c_str();
}

void hl_set_icon(const INT_U32* pixels, INT_S32 width, INT_S32 height) {
    if (!pixels || width <= 0 || height <= 0) return;
    // Copies `width*height` pixels, so the caller's buffer must hold at least that many; bad input
    // keeps the previous icon.
    win().icon.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    win().info.icon_width = width;
    win().info.icon_height = height;
}

void hl_minimise() {
    win().info.minimised = true;
    win().info.focused = false;
}

bool hl_has_focus() { return win().info.open && win().info.focused; }

// Only modes in `modes` succeed; after `headless_clear_display_modes`, every call fails until a
// mode is added.
bool hl_mode_set(INT_S32 width, INT_S32 height, INT_S32 bits) {
    for (const MODE& m : win().modes) {
        if (m.width == width && m.height == height && m.bits == bits) {
            win().info.mode_width = width;
            win().info.mode_height = height;
            win().info.mode_bits = bits;
            return true;
        }
    }
    return false;
}

void hl_mode_restore() {
    // All zeros record that no mode is set.
    win().info.mode_width = win().info.mode_height = win().info.mode_bits = 0;
}

// The frame follows the window's client size.
void fit_frame() {
    HEADLESS_WINDOW& w = win();
    // The buffer is reallocated and cleared to 0 only when the size changed; otherwise earlier
    // presents stay, so partial presents build on each other.
    if (w.frame_width_px == w.info.width && w.frame_height_px == w.info.height) return;
    w.frame_width_px = w.info.width;
    w.frame_height_px = w.info.height;
    w.frame.assign(static_cast<size_t>(w.frame_width_px) * static_cast<size_t>(w.frame_height_px), 0);
}

// `stride` counts pixels, not bytes. The rectangle is clamped to both the picture and the frame: a
// 640-wide picture with x1 700 in a 600-wide window gives x1 599.
bool hl_present(const INT_U32* pixels, INT_S32 stride, INT_S32 width, INT_S32 height, INT_S32 x0, INT_S32 y0,
                INT_S32 x1, INT_S32 y1) {
    HEADLESS_WINDOW& w = win();
    if (!w.info.open || !pixels) return false;
    fit_frame();
    // Only what lies inside both the picture and the window is copied.
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 >= width) x1 = width - 1;
    if (y1 >= height) y1 = height - 1;
    if (x1 >= w.frame_width_px) x1 = w.frame_width_px - 1;
    if (y1 >= w.frame_height_px) y1 = w.frame_height_px - 1;
    // The count and the clamped rectangle are recorded even when nothing remains to copy.
    w.info.present_count++;
    w.info.last_x0 = x0;
    w.info.last_y0 = y0;
    w.info.last_x1 = x1;
    w.info.last_y1 = y1;
    if (x1 < x0 || y1 < y0) return true;
    size_t row_bytes = static_cast<size_t>(x1 - x0 + 1) * sizeof(INT_U32);
    for (INT_S32 r = y0; r <= y1; r++) {
        memcpy(&w.frame[static_cast<size_t>(r) * static_cast<size_t>(w.frame_width_px) + static_cast<size_t>(x0)],
               pixels + static_cast<size_t>(r) * static_cast<size_t>(stride) + static_cast<size_t>(x0), row_bytes);
    }
    return true;
}

bool hl_gl_create() {
    if (!win().info.open || win().refuse_gl) return false;
    win().info.gl_context = true;
    return true;
}

void hl_gl_destroy() { win().info.gl_context = false; }

// Always covers the whole frame. Rows are flipped: with a 480-row frame, picture row 0 goes to
// frame row 479. A wider picture is cut, and a narrower one leaves the rest of each row as it was.
bool hl_gl_present(const INT_U32* bottom_up, INT_S32 width, INT_S32 height) {
    HEADLESS_WINDOW& w = win();
    if (!w.info.open || !w.info.gl_context || !bottom_up) return false;
    fit_frame();
    w.info.present_count++;
    w.info.last_x0 = w.info.last_y0 = 0;
    w.info.last_x1 = w.frame_width_px - 1;
    w.info.last_y1 = w.frame_height_px - 1;
    // The picture's bottom row lands on the window's bottom row.
    for (INT_S32 r = 0; r < height && r < w.frame_height_px; r++) {
        INT_S32 row = w.frame_height_px - 1 - r;
        INT_S32 n = width < w.frame_width_px ? width : w.frame_width_px;
        memcpy(&w.frame[static_cast<size_t>(row) * static_cast<size_t>(w.frame_width_px)],
               bottom_up + static_cast<size_t>(r) * static_cast<size_t>(width), static_cast<size_t>(n) * 4);
    }
    return true;
}

bool hl_read_back(INT_U32* pixels, INT_S32 width, INT_S32 height) {
    HEADLESS_WINDOW& w = win();
    // Needs the exact frame size, and `pixels` must hold `width*height` values.
    if (w.frame.empty() || width != w.frame_width_px || height != w.frame_height_px) return false;
    memcpy(pixels, w.frame.data(), w.frame.size() * sizeof(INT_U32));
    return true;
}

// The held state, whatever the focus.
bool held(INT_S32 vk) {
    if (vk < 0 || vk > 255) return false;
    HEADLESS_WINDOW& w = win();
    if (w.keys[vk]) return true;
    // The side-neutral keys are down while either side is.
    if (vk == VK_SHIFT) return w.keys[VK_LSHIFT] || w.keys[VK_RSHIFT];
    if (vk == VK_CONTROL) return w.keys[VK_LCONTROL] || w.keys[VK_RCONTROL];
    if (vk == VK_MENU) return w.keys[VK_LMENU] || w.keys[VK_RMENU];
    return false;
}

// Unlike `held`, this reports nothing while the window lacks focus.
bool hl_key_is_down(INT_S32 vk) { return hl_has_focus() && held(vk); }

void hl_warp_mouse(INT_S32 x, INT_S32 y) {
    // The pointer moves, and the window hears of it as of any move.
    const HOST_WINDOW_HANDLERS* h = host_window_handlers();
    // A warp while the window is closed does nothing.
    if (win().info.open && h && h->mouse_move) h->mouse_move(x, y);
}

INT_S32 hl_mouse_button_count() { return 3; }

bool hl_cursor_load(INT_S32 shape) {
    if (shape < 0 || shape >= HOST_CURSOR_SHAPES) return false;
    // `cursors_loaded` has one bit per shape, so shape 3 sets bit 8.
    win().info.cursors_loaded |= 1u << shape;
    return true;
}

void hl_cursor_select(INT_S32 shape) { win().info.cursor_shape = shape; }

void hl_cursor_free(INT_S32 shape) {
    if (shape >= 0 && shape < HOST_CURSOR_SHAPES) win().info.cursors_loaded &= ~(1u << shape);
}

void hl_cursor_show(bool show) { win().info.cursor_shown = show; }

// The headless window reports no joysticks and no GL entry points.
bool hl_joystick_caps(INT_S32, HOST_JOYSTICK_CAPS*) { return false; }
bool hl_joystick_read(INT_S32, HOST_JOYSTICK_STATE*) { return false; }
void* hl_gl_proc_address(const char*) { return nullptr; }

// Handlers are looked up on each call, so the ones installed most recently are used.
const HOST_WINDOW_HANDLERS* live_handlers() { return host_window_handlers(); }

} // namespace

const HOST_WINDOW_OPS headless_window_ops = {
    hl_desktop_size, hl_work_area,    hl_frame_metrics, hl_window_open,      hl_window_close,
    hl_set_title,    hl_set_icon,     hl_minimise,      hl_has_focus,        hl_mode_set,
    hl_mode_restore, hl_present,      hl_gl_create,     hl_gl_destroy,       hl_gl_present,
    hl_read_back,    hl_key_is_down,  hl_warp_mouse,    hl_mouse_button_count, hl_cursor_load,
    hl_cursor_select, hl_cursor_free, hl_cursor_show,   hl_joystick_caps,    hl_joystick_read,
    hl_gl_proc_address,
};

// Records the key by side but sends the side-neutral modifier, so LSHIFT reaches the handler as
// SHIFT while `held` still knows which side is down.
void headless_key_down(INT_S32 vk) {
    if (vk >= 0 && vk <= 255) win().keys[vk] = true;
    // As on the SDL window, the message carries the side-neutral modifier.
    INT_S32 message_key = vk;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) message_key = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) message_key = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) message_key = VK_MENU;
    if (live_handlers() && live_handlers()->key_down) live_handlers()->key_down(message_key);
}

void headless_key_up(INT_S32 vk) {
    // Key releases only clear the held state; no handler is called.
    if (vk >= 0 && vk <= 255) win().keys[vk] = false;
}

void headless_char(INT_U32 code) {
    // The modifier flags come from the held state, whatever the focus.
    if (live_handlers() && live_handlers()->character)
        live_handlers()->character(code, held(VK_CONTROL), held(VK_MENU));
}

void headless_mouse_move(INT_S32 x, INT_S32 y) {
    if (live_handlers() && live_handlers()->mouse_move) live_handlers()->mouse_move(x, y);
}

void headless_mouse_button(INT_S32 button, bool down) {
    // Buttons 1, 2, 3, 10 and 11 also set held keys (2 sets `VK_RBUTTON`); any button is forwarded
    // to the handler.
    static const INT_S32 button_keys[12] = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, 0, 0, 0, 0, 0, 0, VK_XBUTTON1, VK_XBUTTON2};
    if (button > 0 && button < 12 && button_keys[button]) win().keys[button_keys[button]] = down;
    if (live_handlers() && live_handlers()->mouse_button) live_handlers()->mouse_button(button, down);
}

void headless_mouse_wheel(INT_S32 delta) {
    if (live_handlers() && live_handlers()->mouse_wheel) live_handlers()->mouse_wheel(delta);
}

void headless_mouse_leave() {
    if (live_handlers() && live_handlers()->mouse_leave) live_handlers()->mouse_leave();
}

void headless_activate(bool active) {
    // Activation gives focus only while the window is open, and it always clears `minimised`.
    win().info.focused = active && win().info.open;
    if (active) win().info.minimised = false;
    if (live_handlers() && live_handlers()->activate) live_handlers()->activate(active);
}

void headless_close_request() {
    if (live_handlers() && live_handlers()->close) live_handlers()->close();
}

void headless_end_session() { host_deliver_session_end(); }

void headless_paint(INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom) {
    if (live_handlers() && live_handlers()->paint) live_handlers()->paint(left, top, right, bottom);
}

// The values are used as given, with no check that the work area fits the desktop.
void headless_set_display(INT_S32 width, INT_S32 height, INT_S32 work_width, INT_S32 work_height) {
    win().desktop_width = width;
    win().desktop_height = height;
    win().work_width = work_width;
    win().work_height = work_height;
}

void headless_clear_display_modes() { win().modes.clear(); }

void headless_add_display_mode(INT_S32 width, INT_S32 height, INT_S32 bits) {
    win().modes.push_back({width, height, bits});
}

void headless_set_frame_metrics(INT_S32 frame_width, INT_S32 frame_height, INT_S32 caption_height) {
    win().frame_width = frame_width;
    win().frame_height = frame_height;
    win().caption_height = caption_height;
}

// Returns a copy, but its title still points into the window's string.
HEADLESS_WINDOW_INFO headless_window_info() { return win().info; }
const INT_U32* headless_frame() { return win().frame.empty() ? nullptr : win().frame.data(); }
INT_S32 headless_frame_width() { return win().frame_width_px; }
INT_S32 headless_frame_height() { return win().frame_height_px; }
const INT_U32* headless_icon() { return win().icon.empty() ? nullptr : win().icon.data(); }
void headless_refuse_gl(bool refuse) { win().refuse_gl = refuse; }
