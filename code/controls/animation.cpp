/*
 * Implements SPRITE, which takes one frame from a horizontal strip and blends it into a target
 * image while keeping an exact copy of the pixels underneath, and WM_ANIMATION, a widget that
 * steps such a sprite through its frames on a timer and reports clicks. The saved copy is the
 * state the calls share: set_frame drops it, the first draw that saves afterwards captures it at
 * the new position, and restore_background writes it back and drops it again. WM_ANIMATION's
 * update advances the frame and redraws it. draw_content centres the sprite in the widget and
 * draws it onto the current screen image. process_input turns left-button edges over the widget
 * into callback calls.
 */
#include "controls/animation.h"

#include "foundation/error_report.h"
#include "platform/sound_buffer.h"
#include "wm/wm_platform.h"

namespace {
const INT_S32 FATAL_SPRITE_COUNT = 0x28;
const INT_S32 FATAL_SPRITE_IMAGE = 0x29;
} // namespace

SPRITE::SPRITE(IMAGE* target_image, IMAGE* source_image, INT_S16 count)
    : source(source_image), target(target_image), frame_count(count) {
    // Both checks run before the source's size is read below.
    if (count < 1) fatal_error(FATAL_SPRITE_COUNT, nullptr);
    if (!source_image) fatal_error(FATAL_SPRITE_IMAGE, nullptr);
    frame_height = source->height;
    // Example: a source 100 pixels wide cut into 3 frames gives frame_width 33, so frame 2 starts
    // at column 33.
    frame_width = static_cast<INT_S16>(source->width / count);
}

// Moving or changing frame drops the saved background, so the next draw that saves takes a fresh
// copy at the new place. A caller that wants the old pixels back must call restore_background
// before this.
void SPRITE::set_frame(INT_S16 new_x, INT_S16 new_y, INT_S16 frame) {
    if (frame < 1 || frame > frame_count) return;
    current_frame = frame;
    x = new_x;
    y = new_y;
    saved_background.set_size(-1, -1);
}

void SPRITE::save_under(INT_S16 width, INT_S16 height) {
    if (!target || width <= 0 || height <= 0) return;
    // A copy is taken only when none is held, so repeated draws at one place keep the pixels from
    // before the first draw rather than the sprite's own.
    if (saved_background.width == 0) saved_background.set_size(width, height);
    // An exact copy: blending would lose what was not opaque, and the
    // restore would not give it back. Parts beyond the target stay
    // transparent.
    saved_background.blit(target, x, y, 0, 0, width, height, BLIT_COPY);
}

void SPRITE::draw(bool save_background) {
    if (save_background) save_under(frame_width, frame_height);
    if (!target || frame_width <= 0) return;
    // Frame n is read from column (n - 1) * frame_width of the source; with frame_width 33, frame
    // 3 starts at column 66.
    target->blit(source, static_cast<INT_S16>((current_frame - 1) * frame_width), 0, x, y, frame_width,
                 frame_height, BLIT_BLEND);
}

void SPRITE::draw_part(INT_S16 source_x, INT_S16 source_y, INT_S16 width, INT_S16 height, bool save_background) {
    // The background is saved at full frame size even when only part is drawn, so
    // restore_background covers the whole frame area.
    if (save_background) save_under(frame_width, frame_height);
    if (!target || frame_width <= 0) return;
    // Only inside the current frame.
    if (source_x < 0 || source_y < 0 || source_x >= frame_width || source_y >= frame_height) return;
    // Width and height are clipped to the frame's right and bottom edges; e.g. frame_width 33,
    // source_x 30 and width 10 give width 3.
    if (width > frame_width - source_x) width = static_cast<INT_S16>(frame_width - source_x);
    if (height > frame_height - source_y) height = static_cast<INT_S16>(frame_height - source_y);
    // The part is drawn at the sprite's position, not shifted by source_x and source_y.
    target->blit(source, static_cast<INT_S16>((current_frame - 1) * frame_width + source_x), source_y, x, y, width,
                 height, BLIT_BLEND);
}

void SPRITE::restore_background() {
    // With no copy held nothing is written, so a second restore after the first does nothing.
    if (!target || saved_background.width == 0) return;
    target->blit(&saved_background, 0, 0, x, y, saved_background.width, saved_background.height, BLIT_COPY);
    saved_background.set_size(-1, -1);
}

bool SPRITE::background_has_colour(const COLOUR* colour) {
    if (!colour) return false;
    // When no copy is held, one is taken only for the test and dropped afterwards, leaving the
    // sprite's saved state as it was.
    const bool temporary = saved_background.width == 0;
    if (temporary) save_under(frame_width, frame_height);
    bool found = false;
    // The outer loop stops on the row after the first match; a null colour answers false before
    // any copy is taken.
    for (INT_S16 row = 0; row < saved_background.height && !found; ++row) {
        for (INT_S16 col = 0; col < saved_background.width; ++col) {
            if (*saved_background.pixel_at(col, row) == *colour) {
                found = true;
                break;
            }
        }
    }
    if (temporary) saved_background.set_size(-1, -1);
    return found;
}

bool SPRITE::overlaps(const SPRITE& other) const {
    // The rectangles are half-open and use the frame size: a sprite at x 0 that is 10 wide and one
    // at x 10 only touch and do not overlap.
    return other.x < x + frame_width && x < other.x + other.frame_width && other.y < y + frame_height &&
           y < other.y + other.frame_height;
}

// ---- the widget

WM_ANIMATION::WM_ANIMATION(INT_S16 ax, INT_S16 ay, IMAGE* source, INT_S16 count, INT_S16 frame_delay,
                           INT_U8 is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user,
                           INT_S32 mode)
    : WM_ANIMATION(WM_ANIMATION_SETTINGS{ax, ay, source, count, frame_delay, is_visible, callback, id, user, mode}) {}

WM_ANIMATION::WM_ANIMATION(const WM_ANIMATION_SETTINGS& settings)
    : WM_SCREEN_OBJECT(settings.visible != 0, settings.callback, settings.event_id, settings.user_data),
      sprite(wm_screen(), settings.source, settings.frame_count), delay(settings.delay),
      click_mode(settings.click_mode) {
    // The sprite starts on frame 1 at the widget's corner, and the widget is one frame in size, so
    // the centring in draw_content adds nothing until the size changes.
    sprite.set_frame(settings.x, settings.y, 1);
    x = settings.x;
    y = settings.y;
    width = sprite.frame_width;
    height = sprite.frame_height;
    set_kind(WM_KIND_ANIMATION);
}

int WM_ANIMATION::update(bool /*popups*/) {
    if (!visible || !running) return 0;
    // Immediate mode reads the system millisecond clock; otherwise the frame loop's tick is used,
    // which stays still while that loop is blocked.
    const INT_U32 now = immediate ? wm_get_tick_count() : frame_tick;
    const INT_U32 due = last_step + static_cast<INT_U32>(static_cast<INT_S32>(delay));
    // A step is due once the clock has passed last_step + delay, or when it reads below last_step,
    // which treats a wrap of the 32-bit counter as due. Example: last_step 1000 and delay 100 give
    // no step at 1100 and a step at 1101.
    if (!(due < now) && !(now < last_step)) return 0;
    last_step = now;
    const INT_S16 next = sprite.current_frame >= sprite.frame_count ? 1 : static_cast<INT_S16>(sprite.current_frame + 1);
    sprite.set_frame(sprite.x, sprite.y, next);
    // Immediate mode marks the widget drawn and visible, redraws it and swaps its window's screens
    // itself, for callers whose loop never reaches the frame loop.
    if (immediate) {
        drawn = 1;
        visible = 1;
        redraw();
        wm_swap_screens(wm_window_of_position(x, y));
    } else {
        show(false);
    }
    // The stop comes on the step that lands on frame 1, after the last frame was shown: with 4
    // frames starting at 1, steps show 2, 3, 4, then 1, and the animation stops.
    if (play_once && sprite.current_frame == 1) {
        play_once = 0;
        running = 0;
    }
    // A step answers nothing: an answer would end the update walk here, and
    // an animation that steps every frame would freeze every widget after it.
    return WM_RESULT_NONE;
}

void WM_ANIMATION::draw_content() {
    // The screen image may have been replaced since construction.
    sprite.target = wm_screen();
    // The frame is centred in the widget; e.g. a widget 50 wide and a frame 30 wide put it 10
    // pixels in.
    const INT_S16 fx = static_cast<INT_S16>(x + (width - sprite.frame_width) / 2);
    const INT_S16 fy = static_cast<INT_S16>(y + (height - sprite.frame_height) / 2);
    // set_frame drops the old saved copy, so draw(true) saves the pixels at the newly centred
    // place.
    sprite.set_frame(fx, fy, sprite.current_frame);
    sprite.draw(true);
    const COLOUR none = COLOUR_INVISIBLE;
    draw_frame(fx, fy, static_cast<INT_S16>(fx + width - 1), static_cast<INT_S16>(fy + height - 1), frame_flags, &none,
               1, -1);
}

int WM_ANIMATION::process_input() {
    int result = WM_SCREEN_OBJECT::process_input();
    // Any answer from the base class, or a hidden widget, ends the pass before the pointer is
    // looked at.
    if (result || !visible) return result;
    const INT_S16 mx = wm_mouse_x(), my = wm_mouse_y();
    const INT_U8 left = (wm_mouse_buttons() & 1) ? 1 : 0;
    // Only edges count: a click needs the left button to have changed since the previous pass,
    // unless repeat_while_held makes a held button count on every pass.
    if (contains_point(mx, my) && ((repeat_while_held && left) || left != button_down)) {
        // Example: mode 1 ignores the press edge and fires when the button comes up over the
        // widget; mode 2 fires on both edges.
        const bool fire = click_mode == 2 || (click_mode == 0 && left) || (click_mode == 1 && !left);
        if (fire) {
            click_x = static_cast<INT_S16>(mx - x);
            click_y = static_cast<INT_S16>(my - y);
            // The click sound plays only when a callback exists to receive the click.
            if (click_sound && event_callback && click_sound->loaded) click_sound->play();
            if (event_callback) result = event_callback(this, event_id, user_data);
            click_x = click_y = -1;
        }
    }
    // This is updated on every pass, even with the pointer outside, so a press begun outside and
    // released inside still counts as a release edge.
    button_down = left;
    return result;
}
