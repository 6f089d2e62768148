/*
 * Shows a picture the widget owns inside the widget's rectangle and turns pointer or confirm-key
 * presses into callback reports. A widget whose width or height is 0 or -1 takes the picture's
 * size when drawn. Otherwise draw_content scales the picture to the rectangle, centres it, and
 * then adds the frame and, while focused or hovered, the highlight. process_input compares this
 * frame's button and key with pressed and key_down from the last frame, so a report fires on a
 * change, or on every frame while held if repeat_while_held is set.
 */
#include "controls/image_widget.h"

#include "graphics/clip_scope.h"
#include "platform/sound_buffer.h"
#include "wm/frame_update.h"
#include "wm/frames.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

// The constructor reads this once per widget into change_cursor, so changing it later leaves
// existing widgets as they are.
INT_U8 image_change_cursor = 0;

namespace {

bool unsized(INT_S16 v) { return v == 0 || v == -1; }

} // namespace

WM_IMAGE::WM_IMAGE(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, bool is_visible, WM_EVENT_CALLBACK callback,
                   PTR_INT_CAST id, void* user, INT_U8 report_flags)
    : WM_SCREEN_OBJECT(is_visible, callback, id, user) {
    image.init(w, h);
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    // The create hook sees the fields below not yet set.
    set_kind(WM_KIND_IMAGE);
    pressed = 0;
    repeat_while_held = 0;
    press_x = press_y = -1;
    frame_edges = 0;
    flags = report_flags;
    hovered = 0;
    highlight_colour = COLOUR_INVISIBLE;
    key_down = 0;
    change_cursor = image_change_cursor;
    clip_to_rect = 0;
}

void WM_IMAGE::resize(INT_S16 new_width, INT_S16 new_height, bool children) {
    if (new_width == width && new_height == height) return;
    WM_SCREEN_OBJECT::resize(new_width, new_height, children);
    image.scale(new_width, new_height, no_filter == 0);
}

void WM_IMAGE::draw() {
    // An unsized widget takes its picture's size; the base walk draws
    // nothing of zero size, so the size is taken before it.
    if ((unsized(width) || unsized(height)) && image.width > 0 && image.height > 0) {
        width = image.width;
        height = image.height;
        if (visible) invalidate();
    }
    if (!clip_to_rect) {
        WM_SCREEN_OBJECT::draw();
        return;
    }
    IMAGE* screen = wm_screen();
    // With clip_to_rect set and no screen, nothing is drawn at all.
    if (!screen) return;
    CLIP_SCOPE clip(screen, RECT::from_size(x, y, width, height));
    WM_SCREEN_OBJECT::draw();
}

void WM_IMAGE::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    INT_S32 px, py;
    if (!unsized(width) && !unsized(height)) {
        if (image.pixels)
            image.scale(width, height, no_filter == 0);
        else
            image.set_size(width, height);
        // The picture is centred: a 100-wide widget with an 80-wide picture draws it at x + 10.
        px = x + (width - image.width) / 2;
        py = y + (height - image.height) / 2;
    } else {
        width = image.width;
        height = image.height;
        px = x;
        py = y;
    }
    const INT_S16 x0 = static_cast<INT_S16>(px), y0 = static_cast<INT_S16>(py);
    // This is the inclusive far corner of the widget's size, not the picture's: x 10 and width 20
    // give x1 29.
    const INT_S16 x1 = static_cast<INT_S16>(px + width - 1), y1 = static_cast<INT_S16>(py + height - 1);
    if (image.pixels) image.draw(x0, y0, screen, BLIT_BLEND);
    const COLOUR no_colour = COLOUR_INVISIBLE;
    draw_frame(x0, y0, x1, y1, frame_edges, &no_colour, 1, -1);
    if ((focus_object == this || hovered) && !colour_is_invisible(highlight_colour))
        screen->fill_rect(x0, y0, x1, y1, &highlight_colour, true);
}

int WM_IMAGE::process_input() {
    int result = WM_SCREEN_OBJECT::process_input();
    if (result != WM_RESULT_NONE || !visible) return result;

    INT_S16 px = wm_mouse_x(), py = wm_mouse_y();
    INT_U8 button = (wm_mouse_buttons() & 0x1) ? 1 : 0;
    const INT_U8 key = wm_is_key_down(confirm_key) ? 1 : 0;
    const bool over = contains_point(px, py);

    if (focus_object == this && key != key_down) {
        // The confirm key presses the widget at its centre.
        px = static_cast<INT_S16>(x + width / 2);
        py = static_cast<INT_S16>(y + height / 2);
        button = key;
    } else if (over != (hovered != 0)) {
        hovered = over ? 1 : 0;
        show(false);
    }

    if (over) {
        // A change of button state always counts, while a held button counts again on each frame
        // only with repeat_while_held.
        const bool report = button != pressed || (button && repeat_while_held);
        // Presses are reported only with WM_IMAGE_REPORT_PRESS set in flags, and releases only
        // with WM_IMAGE_REPORT_RELEASE.
        if (report && ((button && (flags & WM_IMAGE_REPORT_PRESS)) || (!button && (flags & WM_IMAGE_REPORT_RELEASE)))) {
            press_x = static_cast<INT_S16>(px - x);
            press_y = static_cast<INT_S16>(py - y);
            if (event_callback) {
                if (click_sound && click_sound->loaded) click_sound->play();
                result = event_callback(this, event_id, user_data);
            }
            // press_x and press_y hold the point only while the callback runs.
            press_x = press_y = -1;
        }
        if (change_cursor && cursor_shapes_enabled && wm_system) {
            INT_U8 shape = 1;
            if (button) shape = wm_set_cursor_shape(2, true) ? 2 : 1;
            wm_system->cursor_shape = static_cast<INT_S8>(shape);
        }
    }
    // The state is stored even when the pointer is elsewhere, so a release made off the widget is
    // never reported later.
    pressed = button;
    key_down = key;
    return result;
}
