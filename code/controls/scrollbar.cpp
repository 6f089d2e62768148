/*
 * Turns pointer, wheel and key input into changes of one integer PARAMETER and keeps a slider's
 * pixel position in step with that value. Every constructor ends in setup, which checks and stores
 * the rectangle and lengths and then calls update_geometry to derive travel and track_start;
 * slider_position, classify_press, start_drag and drag_to all map between pixels and values
 * through those two fields. Each process_input pass mirrors the value when inverted, updates hover
 * state, takes wheel counts if the bar is scroll_target, handles keys if it has the focus, and
 * then steps a held part or drags the slider. Afterwards it mirrors the value back and reports any
 * difference from last_value through the event callback. Skin frames come either from the style
 * set's shared frames or from files named after a base name.
 */
#include "controls/scrollbar.h"

#include "foundation/error_report.h"
#include "foundation/folder.h"
#include "platform/input.h"
#include "wm/style_set.h"
#include "wm/wm_platform.h"

#include <cstdint>
#include <cstdio>
#include <utility>

// Both waits are compared with differences of frame_tick, so they are counted in its units.
INT_S32 scrollbar_repeat_delay = 500;
INT_S32 scrollbar_repeat_interval = 60;

namespace {

// Codes handed to fatal_error and warning; after a warning, setup goes on with corrected values.
const INT_S32 ERROR_SLEW_VALUES = 0x70;
const INT_S32 ERROR_SLEW_POINTER = 0x72;
const INT_S32 ERROR_SLEW_TYPE = 0x73;
const INT_S32 ERROR_BAR_KIND = 0x74;
const INT_S32 WARNING_DIMENSIONS = 0x20;
const INT_S32 WARNING_WIDTH = 0x21;

// Indexed by WM_SCROLLBAR_FRAME, so the order must match that enum; the last eight entries name
// the button frames.
const char* const frame_suffix[SB_FRAME_COUNT] = {
    "_bar",      "_bar_disabled",  "_bar_over",      "_slider_up",    "_slider_down",
    "_slider_disabled", "_slider_over", "_less_up", "_less_down",  "_less_disabled",
    "_less_over", "_more_up",      "_more_down",     "_more_disabled", "_more_over",
};

// Skin names are built in a buffer of this size.
const INT_S32 SKIN_NAME_SIZE = 268;

bool control_down() { return wm_is_key_down(VK_LCONTROL) || wm_is_key_down(VK_RCONTROL); }

// Edges are excluded: a point on x1, x2, y1 or y2 counts as outside, so hover needs the pointer
// one pixel inside a part's inclusive rectangle.
bool strictly_inside(INT_S32 px, INT_S32 py, INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2) {
    return x1 < px && px < x2 && y1 < py && py < y2;
}

} // namespace

// Translates a style set into the explicit setup values; with a null style a default-constructed
// set stands in for every field.
WM_SCROLLBAR::WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* parameter,
                           WM_STYLE_SET* style, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_SCREEN_OBJECT(style ? style->visible != 0 : true, callback, id, user) {
    WM_STYLE_SET defaults;
    if (!style) style = &defaults;
    frame_style = style->shading_type;
    const bool across = (style->extended_flags & ssef_sb_horizontal) != 0;
    const bool buttons = (style->extended_flags & ssef_sb_with_buttons) != 0;
    INT_S32 bar_kind = across ? (buttons ? WM_SCROLLBAR_HORIZONTAL_BUTTONS : WM_SCROLLBAR_HORIZONTAL)
                              : (buttons ? WM_SCROLLBAR_VERTICAL_BUTTONS : WM_SCROLLBAR_VERTICAL);
    INT_U8 look = 0;
    if (style->shading_flags & 0xF0) look |= WM_SCROLLBAR_SHADED;
    if (style->drawing_flags & ssf_hfading) look |= WM_SCROLLBAR_HORIZONTAL_GRADIENT;
    if (style->drawing_flags & ssf_vfading) look |= WM_SCROLLBAR_VERTICAL_GRADIENT;
    if (style->drawing_flags & ssf_dont_resize_image) look |= WM_SCROLLBAR_NATURAL_SIZE;
    // The style's active colour serves for both the slider and the buttons, and the foreground
    // colour for the arrows.
    setup(x1, y1, x2, y2, style->scrollbar_slider_width, style->scrollbar_button_width, parameter, bar_kind, look,
          &style->bg_colour, &style->active_colour, &style->active_colour, &style->fg_colour);
    // A disabled style still builds the bar fully; only input is turned off.
    if (style->drawing_flags & ssf_disabled) {
        enabled = 0;
        if (visible) show(false);
    }
    if (style->image_filename) load_skin(style->image_path, style->image_filename, style);
    // The shading base colour replaces the base object's colour only when it is visible.
    if (!colour_is_invisible(style->shading_base_colour)) colour = style->shading_base_colour;
}

WM_SCROLLBAR::WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider, INT_S16 button,
                           PARAMETER* parameter, INT_S32 bar_kind, INT_U8 look, const COLOUR* track,
                           const COLOUR* slider_c, const COLOUR* button_c, const COLOUR* arrow, bool is_visible,
                           WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_SCROLLBAR(WM_SCROLLBAR_SETTINGS{x1, y1, x2, y2, slider, button, parameter, bar_kind, look, track, slider_c,
                                         button_c, arrow, is_visible, callback, id, user}) {}

WM_SCROLLBAR::WM_SCROLLBAR(const WM_SCROLLBAR_SETTINGS& settings)
    : WM_SCREEN_OBJECT(settings.visible, settings.callback, settings.id, settings.user) {
    setup(settings);
}

WM_SCROLLBAR::~WM_SCROLLBAR() {
    release_skin();
    // The wheel never goes to a freed bar (the base does the same; this keeps
    // it true whatever the base does).
    if (scroll_target == this) scroll_target = nullptr;
}

void WM_SCROLLBAR::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider, INT_S16 button,
                         PARAMETER* parameter, INT_S32 bar_kind, INT_U8 look, const COLOUR* track,
                         const COLOUR* slider_c, const COLOUR* button_c, const COLOUR* arrow) {
    WM_SCROLLBAR_SETTINGS settings;
    settings.x1 = x1;
    settings.y1 = y1;
    settings.x2 = x2;
    settings.y2 = y2;
    settings.slider = slider;
    settings.button = button;
    settings.parameter = parameter;
    settings.bar_kind = bar_kind;
    settings.look = look;
    settings.track = track;
    settings.slider_colour = slider_c;
    settings.button_colour = button_c;
    settings.arrow = arrow;
    setup(settings);
}

// The three fatal checks run before any field is stored. Later problems are corrected with a
// warning: corners are swapped into order, the slider is raised to 4, and each side is widened to
// at least 4 pixels, e.g. x1 10, x2 11 becomes x2 13 and width 4.
void WM_SCROLLBAR::setup(const WM_SCROLLBAR_SETTINGS& settings) {
    INT_S16 x1 = settings.x1, y1 = settings.y1, x2 = settings.x2, y2 = settings.y2, slider = settings.slider;
    PARAMETER* parameter = settings.parameter;
    if (!parameter) fatal_error(ERROR_SLEW_POINTER, nullptr);
    if (parameter->type == POINTER_TYPE) fatal_error(ERROR_SLEW_TYPE, nullptr);
    if (parameter->get_minimum() > parameter->get_maximum()) fatal_error(ERROR_SLEW_VALUES, nullptr);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (slider < 4) {
        warning(WARNING_DIMENSIONS, nullptr);
        slider = 4;
    }
    if (x2 - x1 < 3) {
        warning(WARNING_WIDTH, nullptr);
        x2 = static_cast<INT_S16>(x1 + 3);
    }
    if (y2 - y1 < 3) {
        warning(WARNING_WIDTH, nullptr);
        y2 = static_cast<INT_S16>(y1 + 3);
    }
    kind = settings.bar_kind;
    value = parameter;
    grab_offset = 0;
    slider_length = slider;
    button_length = settings.button;
    track_colour = settings.track ? *settings.track : COLOUR_INVISIBLE;
    slider_colour = settings.slider_colour ? *settings.slider_colour : COLOUR_INVISIBLE;
    button_colour = settings.button_colour ? *settings.button_colour : COLOUR_INVISIBLE;
    arrow_colour = settings.arrow ? *settings.arrow : COLOUR_INVISIBLE;
    flags = settings.look;
    x = x1;
    y = y1;
    width = static_cast<INT_S16>(x2 - x1 + 1);
    height = static_cast<INT_S16>(y2 - y1 + 1);
    // Starting from the current value means the first input pass reports nothing unless the value
    // changes.
    last_value = value->get_value();
    // Per the look constants, a horizontal bar gains shaded plus vertical gradient (0x1|0x2), and
    // a vertical bar gains shaded plus horizontal gradient (0x1|0x4).
    if (flags & WM_SCROLLBAR_GRADIENT_ACROSS) flags |= is_horizontal() ? 0x3 : 0x5;
    update_geometry();
    // The newest bar takes the wheel until the pointer enters another wheel-enabled bar.
    scroll_target = this;
    mouse_wheel_count = 0;
    set_kind(WM_KIND_SCROLLBAR);
}

// Returns 0 for a kind outside the four known values.
INT_S32 WM_SCROLLBAR::track_length() const {
    switch (kind) {
    case WM_SCROLLBAR_HORIZONTAL:
        return width;
    case WM_SCROLLBAR_HORIZONTAL_BUTTONS:
        return width - 2 * button_length;
    case WM_SCROLLBAR_VERTICAL:
        return height;
    case WM_SCROLLBAR_VERTICAL_BUTTONS:
        return height - 2 * button_length;
    default:
        return 0;
    }
}

void WM_SCROLLBAR::update_geometry() {
    // Every other method relies on kind being one of the four values, so an unknown kind is fatal
    // here.
    if (kind < WM_SCROLLBAR_HORIZONTAL || kind > WM_SCROLLBAR_VERTICAL_BUTTONS) fatal_error(ERROR_BAR_KIND, nullptr);
    const INT_S32 length = is_horizontal() ? width : height;
    const INT_S32 buttons = has_buttons() ? 2 * button_length : 0;
    if (length < slider_length + buttons) {
        // Too short for its parts: the buttons give way first, then the
        // slider, so the travel never becomes negative.
        if (has_buttons()) warning(WARNING_DIMENSIONS, nullptr);
        if (has_buttons()) {
            // Example: a vertical bar with buttons, 10 pixels long with slider 20, gets b = (10 -
            // 20) / 2 = -5, so buttons become 0. Room is then 10 < 20, so the slider becomes 10
            // and travel ends at 0. The reduced lengths are stored, so later growing the bar keeps
            // them.
            INT_S32 b = (length - slider_length) / 2;
            button_length = static_cast<INT_S16>(b > 0 ? b : 0);
        }
        INT_S32 room = length - (has_buttons() ? 2 * button_length : 0);
        if (room < slider_length) slider_length = static_cast<INT_S16>(room > 1 ? room : 1);
    }
    const INT_S32 S = slider_length;
    const INT_S32 B = button_length;
    switch (kind) {
    case WM_SCROLLBAR_HORIZONTAL:
        travel = width - S;
        // Horizontally the slider covers p - S to p - 1, so the minimum puts p at the track's left
        // edge plus S.
        track_start = x + S;
        break;
    case WM_SCROLLBAR_HORIZONTAL_BUTTONS:
        travel = width - 2 * B - S;
        track_start = x + B + S;
        break;
    case WM_SCROLLBAR_VERTICAL:
        travel = height - S;
        // Vertically the slider covers p to p + S - 1, and track_start is where the maximum puts
        // it, at the top.
        track_start = y;
        break;
    default:
        travel = height - 2 * B - S;
        track_start = y + B;
        break;
    }
    if (travel < 0) travel = 0;
}

// Example: horizontal, track_start 10, travel 100, range 0 to 50, v 25 gives 10 + 100 * 25 / 50 =
// 60. Vertical with track_start 0 gives 0 + 100 * (50 - 25) / 50 = 50. The 64-bit product keeps
// travel times a wide range from overflowing, and the division rounds toward zero.
INT_S32 WM_SCROLLBAR::slider_position(INT_S32 v) const {
    const INT_S32 lo = value->get_minimum();
    const INT_S32 hi = value->get_maximum();
    // An empty range shows the slider at the start of the track (left, or
    // top where the maximum sits).
    if (hi <= lo) return track_start;
    const INT_S64 span = static_cast<INT_S64>(hi) - lo;
    if (is_horizontal()) return static_cast<INT_S32>(track_start + travel * (static_cast<INT_S64>(v) - lo) / span);
    return static_cast<INT_S32>(track_start + travel * (static_cast<INT_S64>(hi) - v) / span);
}

// Clearing keys_enabled also stops the bar from taking the focus, not only from handling keys.
bool WM_SCROLLBAR::can_take_focus() { return enabled && keys_enabled && focusable; }

void WM_SCROLLBAR::move_to(INT_S16 new_x, INT_S16 new_y) {
    // The early return skips the geometry pass when nothing moves; otherwise track_start must
    // follow x and y, because it holds absolute coordinates.
    if (new_x == x && new_y == y) return;
    WM_SCREEN_OBJECT::move_to(new_x, new_y);
    update_geometry();
}

void WM_SCROLLBAR::resize(INT_S16 new_width, INT_S16 new_height, bool children) {
    if (new_width == width && new_height == height) return;
    WM_SCREEN_OBJECT::resize(new_width, new_height, children);
    update_geometry();
}

// A step callback decides for every part, including parts that have no default step; without it,
// button parts use line_step, page parts use page_step and anything else gives 0.
INT_S32 WM_SCROLLBAR::step_for_part(INT_S32 part) {
    if (step_callback) return step_callback(this, part);
    if (part == WM_SCROLLBAR_MORE_BUTTON || part == WM_SCROLLBAR_LESS_BUTTON) return line_step;
    if (part == WM_SCROLLBAR_PAGE_MORE || part == WM_SCROLLBAR_PAGE_LESS) return page_step;
    return 0;
}

void WM_SCROLLBAR::apply_inversion() {
    // Mirrored within the range, so a range that does not start at 0 keeps
    // its values.
    if (inverted) value->set_value(value->get_minimum() + value->get_maximum() - value->get_value());
}

// The step is added for the more parts and subtracted for the less parts; any other part leaves
// the value untouched even if a callback returned a step.
void WM_SCROLLBAR::step_value(INT_S32 part) {
    const INT_S32 step = step_for_part(part);
    const INT_S32 v = value->get_value();
    if (part == WM_SCROLLBAR_MORE_BUTTON || part == WM_SCROLLBAR_PAGE_MORE)
        value->set_value(v + step);
    else if (part == WM_SCROLLBAR_LESS_BUTTON || part == WM_SCROLLBAR_PAGE_LESS)
        value->set_value(v - step);
}

// The whole bar minus the button lengths at both ends along the axis, in inclusive corners.
void WM_SCROLLBAR::track_rect(INT_S32& x1, INT_S32& y1, INT_S32& x2, INT_S32& y2) const {
    x1 = x;
    y1 = y;
    x2 = x + width - 1;
    y2 = y + height - 1;
    if (kind == WM_SCROLLBAR_HORIZONTAL_BUTTONS) {
        x1 += button_length;
        x2 -= button_length;
    } else if (kind == WM_SCROLLBAR_VERTICAL_BUTTONS) {
        y1 += button_length;
        y2 -= button_length;
    }
}

// A complete skin draws the less button over the full B pixels at its end. Without one, the button
// is drawn inset 2 pixels from the bar's edges. It sits at the left end horizontally and at the
// bottom vertically.
bool WM_SCROLLBAR::less_rect(INT_S32& x1, INT_S32& y1, INT_S32& x2, INT_S32& y2) const {
    if (!has_buttons()) return false;
    const INT_S32 B = button_length;
    const bool skinned = has_complete_skin();
    if (kind == WM_SCROLLBAR_HORIZONTAL_BUTTONS) {
        if (skinned) {
            x1 = x, y1 = y, x2 = x + B - 1, y2 = y + height - 1;
        } else {
            x1 = x + 2, y1 = y + 2, x2 = x + B + 1, y2 = y + height - 3;
        }
    } else if (skinned) {
        x1 = x, y1 = y + height - B, x2 = x + width - 1, y2 = y + height - 1;
    } else {
        x1 = x + 2, y1 = y + height - B - 2, x2 = x + width - 3, y2 = y + height - 3;
    }
    return true;
}

// Mirrors less_rect at the other end: right horizontally, top vertically.
bool WM_SCROLLBAR::more_rect(INT_S32& x1, INT_S32& y1, INT_S32& x2, INT_S32& y2) const {
    if (!has_buttons()) return false;
    const INT_S32 B = button_length;
    const bool skinned = has_complete_skin();
    if (kind == WM_SCROLLBAR_HORIZONTAL_BUTTONS) {
        if (skinned) {
            x1 = x + width - B, y1 = y, x2 = x + width - 1, y2 = y + height - 1;
        } else {
            x1 = x + width - B - 3, y1 = y + 2, x2 = x + width - 3, y2 = y + height - 3;
        }
    } else if (skinned) {
        x1 = x, y1 = y, x2 = x + width - 1, y2 = y + B - 1;
    } else {
        x1 = x + 2, y1 = y + 2, x2 = x + width - 3, y2 = y + B + 1;
    }
    return true;
}

// Hover is judged against the slider as drawn, from last_value, rather than a value changed
// earlier in this pass. last_value holds the unmirrored value, so an inverted bar mirrors it here
// the same way drawing does.
void WM_SCROLLBAR::update_hover(INT_S16 px, INT_S16 py) {
    // The slider as last drawn: from the value last reported.
    INT_S32 shown = last_value;
    if (inverted) shown = value->get_minimum() + value->get_maximum() - shown;
    const INT_S32 p = slider_position(shown);
    const INT_S32 S = slider_length;
    INT_U8 over_slider;
    if (is_horizontal())
        over_slider = strictly_inside(px, py, p - S, y, p - 1, y + height - 1);
    else
        over_slider = strictly_inside(px, py, x, p, x + width - 1, p + S - 1);
    INT_S32 x1, y1, x2, y2;
    track_rect(x1, y1, x2, y2);
    INT_U8 over_bar = strictly_inside(px, py, x1, y1, x2, y2);
    INT_U8 over_less = less_rect(x1, y1, x2, y2) && strictly_inside(px, py, x1, y1, x2, y2);
    INT_U8 over_more = more_rect(x1, y1, x2, y2) && strictly_inside(px, py, x1, y1, x2, y2);
    // Redraws only when some hover flag changes, not on every pointer movement.
    if (over_slider != hover_slider || over_bar != hover_bar || over_less != hover_less || over_more != hover_more) {
        hover_slider = over_slider;
        hover_bar = over_bar;
        hover_less = over_less;
        hover_more = over_more;
        show(false);
    }
}

bool WM_SCROLLBAR::handle_key() {
    const INT_S32 key = wm_peek_key();
    const INT_S32 lo = value->get_minimum();
    const INT_S32 hi = value->get_maximum();
    const INT_S32 v = value->get_value();
    const bool ctrl = control_down();
    bool handled = true;
    // Horizontal bars grow rightward: End and Home go to the maximum and the minimum, and Control
    // turns arrow steps into page steps.
    if (is_horizontal()) {
        switch (key) {
        case VK_END:
            value->set_value(hi);
            break;
        case VK_HOME:
            value->set_value(lo);
            break;
        case VK_LEFT:
            value->set_value(v - step_for_part(ctrl ? WM_SCROLLBAR_PAGE_LESS : WM_SCROLLBAR_LESS_BUTTON));
            break;
        case VK_RIGHT:
            value->set_value(v + step_for_part(ctrl ? WM_SCROLLBAR_PAGE_MORE : WM_SCROLLBAR_MORE_BUTTON));
            break;
        default:
            handled = false;
        }
    } else {
        // Vertical bars grow upward: Page Up and Up raise the value. Ctrl+End goes to the minimum
        // (bottom) and Ctrl+Home to the maximum (top). Without Control, End and Home are left
        // unhandled and stay in the queue.
        switch (key) {
        case VK_PRIOR:
            value->set_value(v + step_for_part(WM_SCROLLBAR_PAGE_MORE));
            break;
        case VK_NEXT:
            value->set_value(v - step_for_part(WM_SCROLLBAR_PAGE_LESS));
            break;
        case VK_END:
            handled = ctrl;
            if (ctrl) value->set_value(lo);
            break;
        case VK_HOME:
            handled = ctrl;
            if (ctrl) value->set_value(hi);
            break;
        case VK_UP:
            value->set_value(v + step_for_part(ctrl ? WM_SCROLLBAR_PAGE_MORE : WM_SCROLLBAR_MORE_BUTTON));
            break;
        case VK_DOWN:
            value->set_value(v - step_for_part(ctrl ? WM_SCROLLBAR_PAGE_LESS : WM_SCROLLBAR_LESS_BUTTON));
            break;
        default:
            handled = false;
        }
    }
    // Only a key the bar acts on is taken, so other widgets' keys survive a
    // focused bar.
    if (handled) wm_get_key();
    return handled;
}

// Example: horizontal with buttons, x 0, width 100, B 10, S 20 gives track_start 30 and travel 60.
// px < 10 is the less button and px > 90 the more button. Between them, the track left of p - S
// pages less and the track right of p pages more. NO_PART, a press on the slider itself, is what
// lets process_input start a drag.
INT_S32 WM_SCROLLBAR::classify_press(INT_S16 px, INT_S16 py) const {
    const INT_S32 p = slider_position(value->get_value());
    const INT_S32 S = slider_length;
    if (is_horizontal()) {
        if (kind == WM_SCROLLBAR_HORIZONTAL_BUTTONS && px < track_start - S) return WM_SCROLLBAR_LESS_BUTTON;
        if (px < p - S) return WM_SCROLLBAR_PAGE_LESS;
        if (kind == WM_SCROLLBAR_HORIZONTAL_BUTTONS && px > track_start + travel) return WM_SCROLLBAR_MORE_BUTTON;
        if (px > p) return WM_SCROLLBAR_PAGE_MORE;
        return WM_SCROLLBAR_NO_PART;
    }
    if (kind == WM_SCROLLBAR_VERTICAL_BUTTONS && py < track_start) return WM_SCROLLBAR_MORE_BUTTON;
    if (py < p) return WM_SCROLLBAR_PAGE_MORE;
    if (kind == WM_SCROLLBAR_VERTICAL_BUTTONS && py > track_start + travel + S) return WM_SCROLLBAR_LESS_BUTTON;
    if (py > p + S) return WM_SCROLLBAR_PAGE_LESS;
    return WM_SCROLLBAR_NO_PART;
}

// A press on the slider stores the offset that keeps the slider still. A press elsewhere within
// the track leaves the offset 0, so the slider's reference edge jumps to the pointer on the first
// movement. A press outside the bar's thickness or the track starts no drag.
void WM_SCROLLBAR::start_drag(INT_S16 px, INT_S16 py) {
    const INT_S32 p = slider_position(value->get_value());
    const INT_S32 S = slider_length;
    bool across, along;
    INT_S32 pointer;
    if (is_horizontal()) {
        across = y <= py && py < y + height;
        along = track_start - S <= px && px <= track_start + travel;
        pointer = px;
        // The grab keeps the slider where it is: q = pointer + offset = p.
        grab_offset = (p - S <= px && px <= p) ? p - px : 0;
    } else {
        across = x <= px && px < x + width;
        along = track_start <= py && py <= track_start + travel + S;
        pointer = py;
        grab_offset = (p <= py && py <= p + S) ? p - py : 0;
    }
    if (!across || !along) {
        grab_offset = 0;
        return;
    }
    dragging = 1;
    drag_start_q = pointer + grab_offset;
}

void WM_SCROLLBAR::drag_to(INT_S16 px, INT_S16 py) {
    INT_S32 q = (is_horizontal() ? px : py) + grab_offset;
    // Grabbing alone moves nothing; the value follows the first movement.
    if (q == drag_start_q) return;
    // Once the pointer has moved, the guard is disarmed so that returning to the starting pixel
    // still moves the value.
    drag_start_q = INT32_MIN;
    // Positions within one pixel of either end snap to it, so the minimum and maximum can be
    // reached despite integer rounding. Example: travel 60, range 0 to 100, 30 pixels along gives
    // 50 horizontally and 100 - 50 = 50 vertically.
    if (q <= track_start + 1) q = track_start;
    if (q >= track_start + travel - 1) q = track_start + travel;
    const INT_S32 lo = value->get_minimum();
    const INT_S32 hi = value->get_maximum();
    // An empty range pins the value to its single allowed value; with a range but no travel, the
    // drag changes nothing.
    if (hi == lo) {
        value->set_value(hi);
        return;
    }
    if (travel <= 0) return;
    const INT_S64 span = static_cast<INT_S64>(hi) - lo;
    const INT_S64 along = q - track_start;
    if (is_horizontal())
        value->set_value(static_cast<INT_S32>(lo + span * along / travel));
    else
        value->set_value(static_cast<INT_S32>(hi - along * span / travel));
}

int WM_SCROLLBAR::process_input() {
    int result = WM_SCREEN_OBJECT::process_input();
    // A nonzero result from the base, or a hidden bar, ends the pass before any input is read or
    // any change is reported.
    if (result != 0 || !visible) return result;
    bool redraw_due = false;
    if (enabled) {
        // Input works on the mirrored value; the second apply_inversion at the end of the block
        // mirrors it back, e.g. range 10 to 20, 12 becomes 18 and back to 12.
        apply_inversion();
        const INT_U32 now = frame_tick;
        const INT_S16 px = wm_mouse_x();
        const INT_S16 py = wm_mouse_y();
        const bool left = (wm_mouse_buttons() & 1) != 0;

        update_hover(px, py);

        const bool inside = contains_point(px, py);
        if (inside) {
            // Entering a wheel-enabled bar makes it the wheel target and drops counts that were
            // meant for the previous target.
            if (scroll_target != this && wheel_enabled) {
                scroll_target = this;
                mouse_wheel_count = 0;
            }
        } else if (left && held_part != WM_SCROLLBAR_NO_PART) {
            held_part = WM_SCROLLBAR_NO_PART;
            redraw_due = true;
        }

        if (scroll_target == this && wheel_enabled) {
            // The count is cleared every pass, so wheel turns never pile up. Each notch adds
            // wheel_step, and a negative count subtracts.
            const INT_S16 n = static_cast<INT_S16>(mouse_wheel_count);
            mouse_wheel_count = 0;
            if (n != 0) value->set_value(value->get_value() + wheel_step * n);
        }

        if (focus_object == this && keys_enabled) handle_key();

        bool repeat_pass = false;
        if (left && inside) {
            take_focus();
            if (held_part != WM_SCROLLBAR_NO_PART) {
                repeat_pass = true;
                // The first repeat waits scrollbar_repeat_delay and later ones
                // scrollbar_repeat_interval. Unsigned subtraction keeps the comparison right when
                // frame_tick wraps.
                const INT_U32 wait =
                    static_cast<INT_U32>(repeating ? scrollbar_repeat_interval : scrollbar_repeat_delay);
                if (now - last_step_time > wait) {
                    repeating = 1;
                    last_step_time = now;
                    step_value(held_part);
                    redraw_due = true;
                }
            } else if (!dragging) {
                // The first pass of a press steps once at once and starts the repeat clock; a
                // press on the slider gives NO_PART and falls through to the drag test.
                const INT_S32 part = classify_press(px, py);
                if (part != WM_SCROLLBAR_NO_PART) {
                    held_part = part;
                    last_step_time = now;
                    repeating = 0;
                    step_value(part);
                    redraw_due = true;
                }
            }
        }

        if (left && !repeat_pass) {
            // A drag can only start on the pass where the button goes down, so sliding onto the
            // slider with the button held does not grab it.
            if (held_part == WM_SCROLLBAR_NO_PART && !was_pressed && !dragging) start_drag(px, py);
            if (dragging) {
                drag_to(px, py);
                redraw_due = true;
            }
        }

        // Releasing the button ends both a drag and a held part, and redraws if either was active.
        if (!left) {
            if (dragging || held_part != WM_SCROLLBAR_NO_PART) redraw_due = true;
            dragging = 0;
            held_part = WM_SCROLLBAR_NO_PART;
        }
        was_pressed = left ? 1 : 0;
        apply_inversion();
    }

    // This check runs even when disabled, so a value changed by the owner is also redrawn and
    // reported. The callback's result becomes the pass's result.
    const INT_S32 v = value->get_value();
    if (v != last_value) {
        last_value = v;
        if (visible) show(false);
        if (event_callback) result = event_callback(this, event_id, user_data);
    } else if (redraw_due && visible) {
        show(false);
    }
    return result;
}

// Only the normal bar and slider images, plus up and down images for each button, are required;
// disabled and over frames are optional.
bool WM_SCROLLBAR::has_complete_skin() const {
    if (!frames[SB_FRAME_BAR].has_image() || !frames[SB_FRAME_SLIDER_UP].has_image() ||
        !frames[SB_FRAME_SLIDER_DOWN].has_image())
        return false;
    if (!has_buttons()) return true;
    return frames[SB_FRAME_LESS_UP].has_image() && frames[SB_FRAME_LESS_DOWN].has_image() &&
           frames[SB_FRAME_MORE_UP].has_image() && frames[SB_FRAME_MORE_DOWN].has_image();
}

void WM_SCROLLBAR::release_skin() {
    for (SKIN_FRAME& frame : frames) frame.release();
}

bool WM_SCROLLBAR::load_skin(const char* folder_text, const char* base_name, WM_STYLE_SET* style) {
    // Buttonless bars load only the frames before SB_FRAME_LESS_UP.
    const INT_S32 count = has_buttons() ? SB_FRAME_COUNT : SB_FRAME_LESS_UP;
    // Shared style images take priority over files. A null shared slot leaves that frame as it
    // was, and frame i comes from style slot SB_FIRST_STYLE_SLOT + i.
    if (style && style->has_images()) {
        for (INT_S32 i = 0; i < count; ++i) {
            SKIN_FRAME* shared = style->frames[SB_FIRST_STYLE_SLOT + i];
            if (shared) frames[i].copy(*shared);
        }
    } else if (!base_name || !*base_name) {
        release_skin();
        return false;
    } else {
        for (INT_S32 i = 0; i < count; ++i) {
            char name[SKIN_NAME_SIZE];
            const int n = snprintf(name, sizeof name, "%s%s", base_name, frame_suffix[i]);
            // A name that does not fit finds nothing rather than a cut name.
            if (n < 0 || n >= static_cast<int>(sizeof name))
                frames[i].release();
            else
                frames[i].load(folder_text ? folder_text : "", name, 0);
        }
    }
    // Releasing the button frames after either path keeps a buttonless bar from holding button
    // images.
    if (!has_buttons()) {
        for (INT_S32 i = SB_FRAME_LESS_UP; i < SB_FRAME_COUNT; ++i) frames[i].release();
    }
    return has_complete_skin();
}

bool WM_SCROLLBAR::load_skin_in_folder(FOLDER* folder, const char* base_name, WM_STYLE_SET* style) {
    // A null folder leaves the path empty, so load_skin searches with an empty folder text.
    char path[2056] = "";
    if (folder) folder->get_portable_path(path, nullptr);
    return load_skin(path, base_name, style);
}
