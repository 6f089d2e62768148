/*
 * Implements WM_BUTTON, a clickable widget set up from a style set, together with the loading of
 * its per-state picture frames and the hint popup it can carry. Construction maps the style's
 * flags and colours onto the button through init, which also resets the input state. Each input
 * pass goes from process_input into button_input. That reads the pointer and lets the confirm and
 * shortcut keys stand in for it. It then passes input to children and handles dragging, the hint,
 * the active query and hover. Last come press, release and repeat events, which fire sends to the
 * event callback. Hints are WM_SCRIPT popups owned by the button; one removed while its own input
 * call is running is parked in retired_hints and freed at the next outermost input pass.
 */
#include "controls/button.h"

#include "controls/check_box.h"

#include "foundation/error_report.h"
#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "graphics/image_cache.h"
#include "platform/input.h"
#include "platform/sound_buffer.h"
#include "wm/frame_update.h"
#include "wm/object_list.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

// The style every button's hint popup is built from; the first init fills it in and set_hint marks
// it invisible before each hint is made.
WM_STYLE_SET button_hint_style;
INT_U8 button_hint_style_ready = 0;

namespace {

const INT_S32 FATAL_BUTTON_TITLE = 0x61;
// Auto-repeat timing in frame_tick milliseconds: the first repeat after a press waits
// REPEAT_FIRST_MS, each later one REPEAT_NEXT_MS.
const INT_U32 REPEAT_FIRST_MS = 300;
const INT_U32 REPEAT_NEXT_MS = 30;

// Style-set slot of each state frame.
const INT_S32 STYLE_SLOT_OF_FRAME[BUTTON_FRAME_COUNT] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
// Indexed like state_frames; each format takes the base picture name, so "ok" gives "ok_up",
// "ok_down" and so on.
const char* const FRAME_NAME_FORMATS[BUTTON_FRAME_COUNT] = {
    "%s_up",     "%s_down",         "%s_disabled", "%s_over",     "%s_active_up", "%s_active_down",
    "%s_active_disabled", "%s_active_over", "%s_highlighted", "%s_flashing", "%s_dragging"};

// A null colour pointer stands for no colour.
COLOUR colour_or_invisible(const COLOUR* colour) { return colour ? *colour : COLOUR_INVISIBLE; }

// Text width in a font, measured on the screen image (its defaults fill in
// -1); a stand-in image with the built-in defaults when there is none.
INT_S16 measure(INT_S16 font, INT_S16 glyph_width, INT_S16 glyph_height, const char* text) {
    IMAGE* screen = wm_screen();
    if (screen) return screen->text_width(font, glyph_width, glyph_height, text ? text : "", -1, false);
    IMAGE scratch;
    return scratch.text_width(font, glyph_width, glyph_height, text ? text : "", -1, false);
}

// Depth-first search of the tree below root that compares pointers only, so object itself is never
// read.
bool is_live_in(WM_SCREEN_OBJECT* root, WM_SCREEN_OBJECT* object) {
    if (root == object) return true;
    for (LLIST_NODE* node = root->children.first; node; node = node->next)
        if (is_live_in(object_of(node), object)) return true;
    return false;
}

// Whether the object still lies in a screen's tree or among the popups. Only
// live objects are looked into, so a stale pointer is never followed.
bool object_is_live(WM_SCREEN_OBJECT* object) {
    if (!object) return false;
    // Screens are searched before the popup list; without a wm_system only the popups are
    // searched.
    if (wm_system) {
        for (INT_S16 i = 0; i < wm_system->screen_count; ++i)
            if (wm_system->screens[i] && is_live_in(wm_system->screens[i], object)) return true;
    }
    for (LLIST_NODE* node = popup_list.first; node; node = node->next)
        if (is_live_in(object_of(node), object)) return true;
    return false;
}

bool cursor_shape_available(INT_U8 shape) { return wm_set_cursor_shape(shape, true); }

// The hint whose input call is running, and hints removed during such a
// call, deleted at the next input pass outside one.
WM_SCRIPT* hint_in_input = nullptr;
std::vector<WM_SCRIPT*> retired_hints;

void free_retired_hints() {
    for (WM_SCRIPT* old : retired_hints) delete old;
    retired_hints.clear();
}

} // namespace

// Nothing plays when there is no click sound or it has not loaded.
void play_click_sound() {
    if (click_sound && click_sound->loaded) click_sound->play();
}

// Each row maps one style bit, read from extended_flags or drawing_flags as its third field says,
// to one WM_BUTTON_ flag; the style constructor stores the result in flags.
INT_U32 button_flags_of_style(const WM_STYLE_SET& style) {
    struct MAP {
        INT_U32 bit;
        INT_U32 key;
        bool extended;
    };
    static const MAP map[] = {
        {WM_BUTTON_LEFT_JUSTIFY, ssf_left_justify_text, false},
        {WM_BUTTON_RIGHT_JUSTIFY, ssf_right_justify_text, false},
        {WM_BUTTON_TOP_ALIGN, ssf_top_align_text, false},
        {WM_BUTTON_BOTTOM_ALIGN, ssf_bottom_align_text, false},
        {WM_BUTTON_LEFT_ARROW, ssef_left_arrow, true},
        {WM_BUTTON_RIGHT_ARROW, ssef_right_arrow, true},
        {WM_BUTTON_UP_ARROW, ssef_up_arrow, true},
        {WM_BUTTON_DOWN_ARROW, ssef_down_arrow, true},
        {WM_BUTTON_DARKENED, ssf_darkened_background, false},
        {WM_BUTTON_HFADING, ssf_hfading, false},
        {WM_BUTTON_VFADING, ssf_vfading, false},
        {WM_BUTTON_INVERT_VFADING_ON_PRESS, ssef_invert_vfading_on_press, true},
        {WM_BUTTON_TEXT_COLOUR_OUTLINE, ssf_use_text_colour_for_outline, false},
        {WM_BUTTON_SHADOW_TEXT, ssf_shadow_text, false},
        {WM_BUTTON_INSET_TEXT, ssf_inset_text, false},
        {WM_BUTTON_CHISELED_TEXT, ssf_chiseled_text, false},
        {WM_BUTTON_ICON_LEFT, ssf_icon_left, false},
        {WM_BUTTON_ICON_RIGHT, ssf_icon_right, false},
        {WM_BUTTON_ICON_TOP, ssf_icon_top, false},
        {WM_BUTTON_ICON_BOTTOM, ssf_icon_bottom, false},
        {WM_BUTTON_ICON_ATTACH, ssf_icon_attach_to_text, false},
        {WM_BUTTON_WRAP_TEXT, ssf_wrap_text, false},
        {WM_BUTTON_DONT_RESIZE_IMAGE, ssf_dont_resize_image, false},
        {WM_BUTTON_DONT_MASK_CLICK, ssef_dont_mask_click, true},
        {WM_BUTTON_REFLECT_TEXT, ssf_reflect_text, false},
    };
    INT_U32 result = 0;
    for (const MAP& m : map)
        if ((m.extended ? style.extended_flags : style.drawing_flags) & m.key) result |= m.bit;
    // The border bits count only together with ssf_draw_border.
    if ((style.drawing_flags & ssf_draw_border) &&
        (style.drawing_flags & (ssf_indent_border | ssf_outstanding_border)))
        result |= WM_BUTTON_FIXED_BEVEL;
    return result;
}

WM_BUTTON::WM_BUTTON(bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_SCREEN_OBJECT(is_visible, callback, id, user), flash_text("") {}

WM_BUTTON::WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style, const char* text,
                     const char* hint_text, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user,
                     INT_U8 notify_bits)
    : WM_BUTTON(WM_BUTTON_SETTINGS{x1, y1, x2, y2, style, text, hint_text, callback, id, user, notify_bits}) {}

WM_BUTTON::WM_BUTTON(const WM_BUTTON_SETTINGS& settings)
    : WM_SCREEN_OBJECT(settings.style ? settings.style->visible != 0 : true, settings.callback, settings.event_id,
                       settings.user_data),
      flash_text("") {
    WM_STYLE_SET* style = settings.style;
    static WM_STYLE_SET default_style;
    if (!style) style = &default_style;

    frame_style = style->shading_type;
    INT_S32 mode = WM_BUTTON_AUTO_NORMAL;
    // ssef_auto_depress wins when both auto bits are set.
    if (style->extended_flags & ssef_auto_depress)
        mode = WM_BUTTON_AUTO_DEPRESS;
    else if (style->extended_flags & ssef_auto_actiavte)
        mode = WM_BUTTON_AUTO_ACTIVATE;

    INT_U16 word = 0;
    // The frame word keeps the low 15 bits of the shading flags and uses the top bit for an
    // indented border; without ssf_draw_border it stays 0.
    if (style->drawing_flags & ssf_draw_border) {
        word = static_cast<INT_U16>(style->shading_flags & 0x7FFF);
        if (style->drawing_flags & ssf_indent_border) word |= 0x8000;
    }
    INT_U32 style_flags = button_flags_of_style(*style);

    // An invisible active colour falls back to the background colour.
    COLOUR active = colour_is_invisible(style->active_colour) ? style->bg_colour : style->active_colour;
    // init resets colours, flags and the frame word, so everything taken from the style is applied
    // after this call.
    init(WM_BUTTON_INIT_SETTINGS{settings.x1, settings.y1, settings.x2, settings.y2, settings.caption,
                                 &style->bg_colour, &active, &style->highlight_colour, mode,
                                 static_cast<INT_S8>(style->font_id), style->font_x_sz, style->font_y_sz,
                                 style->border_left_gap, style->border_right_gap, style->border_top_gap,
                                 style->border_bottom_gap, style->x_spacing, style->y_spacing, settings.notify});

    // init resets the frame word.
    frame_word = word;
    flags = style_flags;
    // take redraws the old area before each change while visible. When always is false, an
    // invisible style colour keeps init's default; only the text colour is taken even when
    // invisible.
    auto take = [this](COLOUR* field, COLOUR value, bool always) {
        if (!always && colour_is_invisible(value)) return;
        if (visible) refresh();
        *field = value;
    };
    take(&text_colour, style->fg_colour, true);
    take(&fading_colour, style->fading_colour, false);
    take(&highlight_text_colour, style->highlight_text_colour, false);
    take(&colour, style->shading_base_colour, false);
    take(&mouse_over_colour, style->mouse_over_colour, false);
    take(&mouse_over_text_colour, style->mouse_over_text_colour, false);
    take(&flashing_text_colour, style->flashing_text_colour, false);
    take(&disabled_colour, style->disabled_colour, false);
    take(&disabled_text_colour, style->disabled_text_colour, false);
    take(&active_text_colour, style->active_text_colour, false);

    if (settings.hint_text) set_hint(settings.hint_text);
    // A style that starts disabled also clears down, so the button cannot begin drawn pressed.
    if ((style->drawing_flags & ssf_disabled) && enabled) {
        down = 0;
        enabled = 0;
    }
    if (style->extended_flags & ssef_indent_when_active) indent_when_active = 1;
    // Pictures are loaded last, once the rest of the button is set up.
    if (style->image_filename) button_load_images(this, style->image_path, style->image_filename, style);
    if (!colour_is_invisible(style->underline_colour)) underline_colour = style->underline_colour;
}

void WM_BUTTON::init(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, const COLOUR* background,
                     const COLOUR* active, const COLOUR* highlight, INT_S32 mode, INT_S8 font,
                     INT_S16 glyph_w, INT_S16 glyph_h, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
                     INT_S16 spacing_x, INT_S16 spacing_y, INT_U8 notify_bits) {
    init(WM_BUTTON_INIT_SETTINGS{x1, y1, x2, y2, text, background, active, highlight, mode, font, glyph_w, glyph_h,
                                 left, right, top, bottom, spacing_x, spacing_y, notify_bits});
}

void WM_BUTTON::init(const WM_BUTTON_INIT_SETTINGS& settings) {
    INT_S8 font = settings.font_id;
    INT_S16 glyph_w = settings.glyph_width, glyph_h = settings.glyph_height;
    const char* text = settings.caption;
    // Only the first init of any button fills in the shared hint style; later inits leave it as it
    // is, changes included.
    if (!button_hint_style_ready) {
        button_hint_style.shading_type = 3;
        button_hint_style.fg_colour = 0xFF000000;
        button_hint_style.bg_colour = 0xFFFFD000;
        button_hint_style.fading_colour = 0xFFFF0000;
        button_hint_style.shading_flags = 0x0F;
        button_hint_style.drawing_flags = ssf_draw_border | ssf_indent_border | ssf_hfading |
                                          ssf_use_text_colour_for_outline;
        button_hint_style_ready = 1;
    }

    IMAGE* screen = wm_screen();
    // -1 for the font, glyph width or glyph height means the screen image's current setting; with
    // no screen the -1 stays.
    if (font == -1 && screen) font = static_cast<INT_S8>(screen->font_index);
    if (glyph_w == -1 && screen) glyph_w = screen->font_width;
    if (glyph_h == -1 && screen) glyph_h = screen->font_height;
    font_id = font;
    glyph_width = glyph_w;
    glyph_height = glyph_h;
    auto_mode = settings.auto_mode;

    INT_S16 fw = frame_width(1);
    // Gaps of -1 take frame_width(1), and spacings of -1 take the left or top gap; e.g.
    // frame_width(1) 2 with every value -1 gives all gaps 2 and both spacings 2.
    left_gap = settings.left_gap == -1 ? fw : settings.left_gap;
    right_gap = settings.right_gap == -1 ? fw : settings.right_gap;
    top_gap = settings.top_gap == -1 ? fw : settings.top_gap;
    bottom_gap = settings.bottom_gap == -1 ? fw : settings.bottom_gap;
    x_spacing = settings.x_spacing == -1 ? left_gap : settings.x_spacing;
    y_spacing = settings.y_spacing == -1 ? top_gap : settings.y_spacing;

    INT_S16 w = static_cast<INT_S16>(settings.x2 - settings.x1 + 1);
    // An empty or inverted rectangle sizes the button from its content: x1 10 and x2 9 give w 0,
    // so w becomes the text width plus both gaps, e.g. 40 + 2 + 2 = 44.
    if (w <= 0)
        w = static_cast<INT_S16>(measure(font_id, glyph_width, glyph_height, text) + right_gap + left_gap);
    INT_S16 h = static_cast<INT_S16>(settings.y2 - settings.y1 + 1);
    // Height falls back in the same way to the glyph height plus gaps, using the screen's font
    // height when the glyph height is still negative, or 0 without a screen.
    if (h <= 0) {
        INT_S16 gh = glyph_height;
        if (gh < 0) gh = screen ? screen->font_height : 0;
        h = static_cast<INT_S16>(gh + bottom_gap + top_gap);
    }
    width = w;
    height = h;
    x = settings.x1;
    y = settings.y1;

    enabled = 1;
    active_mark[0] = 0;
    right_button_drags = 1;
    drag_started = 0;
    drag_x = drag_y = -1;
    active_query = nullptr;
    active_query_user = nullptr;
    hover_callback = nullptr;
    hover_user = hover_extra = nullptr;
    drag_callback = nullptr;
    drag_user = drag_extra = nullptr;
    down = held = armed = hover = menu_item = 0;
    // A button set up again gives its old hint back rather than losing it.
    set_hint(nullptr);
    hint_x = hint_y = -1;
    hint_while_down = 0;
    slide_press = 0;
    repeat_time = 0;
    releasing = 0;
    confirm_held = shortcut_held = 0;
    keep_text_colour = 0;
    treat_as_focused = 0;
    shortcut_key = -1;
    // init always leaves this frame word; the style constructor overwrites it afterwards.
    frame_word = 0x000F;
    flash_on = 0;
    // flash_mask picks the bit of flash_phase that update tests to switch flash_on.
    flash_mask = 0x20;
    notify = settings.notify;

    background_colour = colour_or_invisible(settings.background);
    active_colour = colour_or_invisible(settings.active);
    highlight_colour = colour_or_invisible(settings.highlight);
    text_colour = 0xFF000000;
    fading_colour = 0xFF000000;
    active_text_colour = highlight_text_colour = mouse_over_colour = mouse_over_text_colour = COLOUR_INVISIBLE;
    flashing_text_colour = disabled_colour = disabled_text_colour = underline_colour = COLOUR_INVISIBLE;

    // The old area is redrawn before the caption can change.
    if (visible) refresh();
    text_free(caption);
    caption = text_copy(text ? text : "");
    // A failed copy is fatal here, whereas set_caption answers false.
    if (!caption) fatal_error(FATAL_BUTTON_TITLE, nullptr);

    set_kind(WM_KIND_BUTTON);
}

WM_BUTTON::~WM_BUTTON() {
    // A button destroyed while hovered tells its hover callback, with 0, that the hover ended, but
    // only when report_hover_end is set.
    if (report_hover_end && hover && hover_callback) hover_callback(this, 0, hover_user, hover_extra);
    set_hint(nullptr);
    text_free(caption);
    caption = nullptr;
    // A button dragged at this moment is its own popup.
    popup_list_remove(this);
    button_release_images(this);
}

void WM_BUTTON::hide(bool popups, bool children_too) {
    // Hiding the button also hides its hint and takes it off the popup list before the base class
    // hides the button.
    if (hint) {
        hint->hide(false, false);
        popup_list_remove(hint);
    }
    WM_SCREEN_OBJECT::hide(popups, children_too);
}

void WM_BUTTON::invalidate_drag_copy() {
    // The drag copy sits at the pointer plus the offset taken at the press. Example: a press at
    // (105, 52) on a button at (100, 50) gives offset (-5, -2), and with the pointer at (200, 80)
    // the rectangle marked starts at (195, 78).
    INT_S16 dx = static_cast<INT_S16>(drag_x + drag_offset_x);
    INT_S16 dy = static_cast<INT_S16>(drag_y + drag_offset_y);
    invalidate_rect(dx, dy, static_cast<INT_S16>(dx + width - 1), static_cast<INT_S16>(dy + height - 1));
}

void WM_BUTTON::refresh() {
    // A dragged button covers two places, its copy's and its own, and both are redrawn.
    if (drag_started) invalidate_drag_copy();
    WM_SCREEN_OBJECT::show(false);
}

void WM_BUTTON::set_shortcut_key(INT_S32 virtual_key) { shortcut_key = virtual_key; }

void WM_BUTTON::set_enabled(bool on) {
    INT_U8 wanted = on ? 1 : 0;
    // Setting the state the button already has changes nothing; disabling also clears down and
    // hover so the button is not left drawn pressed or hovered.
    if (enabled == wanted) return;
    if (visible) refresh();
    if (!on) {
        down = 0;
        hover = 0;
    }
    enabled = wanted;
}

bool WM_BUTTON::can_take_focus() { return enabled && focusable; }

bool WM_BUTTON::hot() const {
    // The button counts as hot when hovered, focused, told to act as focused, or when the check
    // box code reports that it shows focus for it.
    return hover || focus_object == this || treat_as_focused || check_box_shows_focus(this);
}

bool WM_BUTTON::contains_point(INT_S16 px, INT_S16 py) {
    if (!visible) return false;
    // Children are tested before the button's own rectangle. With up and down pictures, the answer
    // then comes from the up frame's pixel_at at the point relative to the button, unless
    // WM_BUTTON_DONT_MASK_CLICK is set.
    if (point_in_child(px, py)) return true;
    if (!point_in_rect(px, py)) return false;
    if (button_has_images(this) && !(flags & WM_BUTTON_DONT_MASK_CLICK))
        return state_frames[BUTTON_FRAME_UP].pixel_at(static_cast<INT_S16>(px - x), static_cast<INT_S16>(py - y),
                                                       width, height);
    return true;
}

int WM_BUTTON::update(bool popups) {
    // Flashing runs only while the flash text is a non-empty string and the button is visible, and
    // the button redraws only when the flash_phase bit under flash_mask changes.
    if (flash_text.type == STRING_TYPE && flash_text.value.text && flash_text.value.text[0] && visible) {
        INT_U8 on = (flash_phase & flash_mask) != 0 ? 1 : 0;
        if (on != flash_on) {
            flash_on = on;
            refresh();
        }
    }
    return WM_SCREEN_OBJECT::update(popups);
}

bool WM_BUTTON::set_caption(const char* text, bool fit) {
    // A null text changes nothing and answers false; a failed copy leaves caption null and answers
    // false.
    if (!text) return false;
    if (visible) refresh();
    text_free(caption);
    caption = text_copy(text);
    if (!caption) return false;
    // With fit the button only grows: it is resized when its width is below both gaps plus the
    // measured text plus 1, measured in the screen's font.
    if (fit) {
        INT_S16 need = static_cast<INT_S16>(left_gap + right_gap + measure(-1, -1, -1, text) + 1);
        if (width <= need && width != need) resize(need, height, true);
    }
    return true;
}

void WM_BUTTON::set_colours(const COLOUR* background, const COLOUR* text, const COLOUR* third, bool channels) {
    // A background colour sets both background and active colours. With pictures, frames from
    // BUTTON_FRAME_UP to BUTTON_FRAME_HIGHLIGHTED are recoloured per channel when channels is set
    // and both other colours are given, and otherwise tinted with the background.
    if (background) background_colour = active_colour = *background;
    if (text) text_colour = *text;
    if (button_has_images(this) && background) {
        for (INT_S32 f = BUTTON_FRAME_UP; f <= BUTTON_FRAME_HIGHLIGHTED; ++f) {
            if (channels && text && third)
                state_frames[f].recolour_channels(background, text, third);
            else
                state_frames[f].tint(background);
        }
    }
    refresh();
}

// ---- hints ----

bool WM_BUTTON::hint_open() const { return hint && is_open_popup(hint); }

void WM_BUTTON::close_hint() {
    // The hint is hidden and unlisted but kept for the next opening.
    if (!hint) return;
    hint->hide(false, false);
    popup_list_remove(hint);
}

void WM_BUTTON::open_hint_at(INT_S16 hx, INT_S16 hy) {
    // The hint is pushed back inside the screen of the button's window: with screen width 640 and
    // hint width 100, hx 600 becomes 540. Negative values become 0 last, so a hint larger than the
    // screen sits at the left or top edge.
    INT_S16 window = wm_window_of_position(x, y);
    INT_S16 sw = wm_get_screen_width(window);
    INT_S16 sh = wm_get_screen_height(window);
    INT_S16 hw = hint->get_width();
    INT_S16 hh = hint->get_height();
    if (hx + hw >= sw) hx = static_cast<INT_S16>(sw - hw);
    if (hy + hh >= sh) hy = static_cast<INT_S16>(sh - hh);
    if (hx < 0) hx = 0;
    if (hy < 0) hy = 0;
    hint->move_to(hx, hy);
}

void WM_BUTTON::hint_input(bool inside, bool left, INT_S16 px, INT_S16 py) {
    if (!hint) return;
    // The hint closes when the button is disabled or, unless it shows while down, when the pointer
    // is outside.
    if (!enabled || (!hint_while_down && !inside)) {
        if (hint_open()) {
            close_hint();
            // A neighbouring button shows its own hint at once.
            WM_SCREEN_OBJECT* under = wm_system ? wm_system->object_at(px, py) : nullptr;
            if (under && under != this && (under->kind_mask & WM_KIND_BUTTON)) {
                WM_BUTTON* other = static_cast<WM_BUTTON*>(under);
                // Handing over hint_time and a set position makes the neighbour's wait count from
                // when this hint began, so its hint opens on its next pass without a new delay.
                other->hint_time = hint_time;
                other->hint_x = x;
                other->hint_y = y;
            }
        }
        hint_x = hint_y = -1;
        return;
    }
    // In this mode the hint opens centred above the button while it is down and closes on release,
    // and focus goes back to the object that had it when the hint opened.
    if (hint_while_down) {
        if (down && !hint_open()) {
            saved_focus = focus_object;
            add_popup(hint, false);
            hint->show(false);
            open_hint_at(static_cast<INT_S16>(x + (width - hint->get_width()) / 2),
                         static_cast<INT_S16>(y - hint->get_height()));
        } else if (!down && hint_open()) {
            close_hint();
            // The saved object may have been destroyed while the hint showed.
            if (object_is_live(saved_focus)) focus_object = saved_focus;
            saved_focus = nullptr;
            hint_x = hint_y = -1;
        }
        return;
    }
    // t is in whole seconds and the hint opens once t exceeds hint_time + 1: hint_time 10 opens at
    // t 12, a wait of one to two seconds of real time.
    INT_U32 t = wm_get_tick_count() / 1000;
    // A first sighting or any left press restarts the timer at the pointer and closes an open
    // hint.
    if ((hint_x == -1 && hint_y == -1) || left) {
        close_hint();
        hint_time = t;
        hint_x = px;
        hint_y = py;
    } else if (!hint_open() && hint_time + 1 < t) {
        add_popup(hint, false);
        hint->show(false);
        open_hint_at(hint_x, static_cast<INT_S16>(hint_y - hint->get_height()));
    } else if (px != hint_x || py != hint_y) {
        hint_x = px;
        hint_y = py;
        open_hint_at(hint_x, static_cast<INT_S16>(hint_y - hint->get_height()));
    }
}

// ---- drag and drop ----

int WM_BUTTON::drag_input(bool inside, bool left, bool right, INT_S16 px, INT_S16 py) {
    bool right_drag = right && right_button_drags;
    // A drag starts on a new press over the button, left or (when right_button_drags is set)
    // right, and only with a drag_callback; the offset from pointer to corner is kept so the copy
    // moves with the pointer.
    if (drag_callback && inside && ((left && !held) || (right_drag && !right_held))) {
        drag_x = px;
        drag_y = py;
        drag_offset_x = static_cast<INT_S16>(x - px);
        drag_offset_y = static_cast<INT_S16>(y - py);
        drag_started = 0;
        refresh();
    }
    // Both -1 means no drag is under way.
    if (drag_x == -1 && drag_y == -1) return 0;

    WM_SCREEN_OBJECT* under = wm_system ? wm_system->object_at(px, py) : nullptr;
    if (left || right_drag) {
        // While a button is held only movement counts. The first move makes the button a popup and
        // reports WM_DRAG_STARTED, so a press and release without moving reports no start.
        if (px == drag_x && py == drag_y) return 0;
        invalidate_drag_copy();
        drag_x = px;
        drag_y = py;
        int answer = 0;
        if (!drag_started) {
            // As a popup its copy is drawn above everything.
            add_popup(this, false);
            if (drag_callback && (drag_events & WM_DRAG_STARTED))
                answer = drag_callback(this, under, px, py, WM_DRAG_STARTED, drag_user, drag_extra);
            drag_started = 1;
        }
        refresh();
        return answer;
    }

    // A release ends the drag. x - drag_offset_x is the press point, so a release there reports
    // WM_DRAG_DROPPED_BACK. One over the button reports WM_DRAG_DROPPED_ON_SELF; one anywhere else
    // reports WM_DRAG_DROPPED_ON_OBJECT with whatever is under the pointer, possibly null. Each is
    // sent only when its bit is in drag_events.
    refresh();
    remove_popup(this, false, false);
    INT_S32 event;
    WM_SCREEN_OBJECT* target = under;
    if (px == x - drag_offset_x && py == y - drag_offset_y) {
        event = WM_DRAG_DROPPED_BACK;
    } else if (under == this) {
        event = WM_DRAG_DROPPED_ON_SELF;
        target = this;
    } else {
        event = WM_DRAG_DROPPED_ON_OBJECT;
        // Disarming means report_event sees no release click from this drop, except on menu items.
        armed = 0;
    }
    int answer = 0;
    if (drag_callback && (drag_events & event))
        answer = drag_callback(this, target, px, py, event, drag_user, drag_extra);
    drag_x = drag_y = -1;
    drag_started = 0;
    return answer;
}

// ---- input ----

void WM_BUTTON::set_cursor(bool inside, bool left, bool right) {
    // Each case tries its shape numbers in order and keeps the first that cursor_shape_available
    // accepts. The cursor is left alone when none is accepted, or when the pointer is outside and
    // no drag is under way.
    if (!wm_system || !cursor_shapes_enabled) return;
    INT_S8 shape = -1;
    if (drag_x != -1 || drag_y != -1) {
        if (cursor_shape_available(4))
            shape = 4;
        else if (cursor_shape_available(3))
            shape = 3;
    } else if (inside) {
        if ((left || right || down) && cursor_shape_available(2))
            shape = 2;
        else if (drag_callback && cursor_shape_available(3))
            shape = 3;
        else if (cursor_shape_available(1))
            shape = 1;
    }
    if (shape >= 0) wm_system->cursor_shape = shape;
}

int WM_BUTTON::fire(INT_U8 event_bit, INT_U8 release_type, bool left) {
    // In normal mode down follows the left button before the event is sent.
    if (auto_mode == WM_BUTTON_AUTO_NORMAL) down = left ? 1 : 0;
    int result = 0;
    // The callback runs only when notify holds the event's bit, with releasing telling it whether
    // this is a release. A zero answer becomes WM_RESULT_NONE for menu items and WM_RESULT_HANDLED
    // otherwise.
    if (notify & event_bit) {
        releasing = release_type;
        if (event_callback) play_click_sound();
        int answer = event_callback ? event_callback(this, event_id, user_data) : 0;
        releasing = 0;
        result = answer != 0 ? answer : (menu_item ? WM_RESULT_NONE : WM_RESULT_HANDLED);
    }
    // The active state is read again after the callback, which may have changed what the query
    // reports.
    if (active_query) {
        INT_U8 now_active = active_query(this, active_query_user) ? 1 : 0;
        active = now_active;
    }
    if (visible) refresh();
    return result;
}

int WM_BUTTON::process_input() {
    // Called through its open hint (the topmost popup), the button must not
    // delete that hint before the hint's own input call returns.
    WM_SCRIPT* outer_hint = hint_in_input;
    // Retired hints are freed only at an outermost call, when no hint's input call can still be
    // running.
    if (!outer_hint) free_retired_hints();
    // The call counts as coming through the hint when the hint is visible and is the topmost
    // popup; the previous value is put back afterwards so nested calls unwind in order.
    hint_in_input = hint && hint->visible && find_popup(0) == hint ? hint : outer_hint;
    int result = button_input();
    hint_in_input = outer_hint;
    return result;
}

// The pointer and the buttons as one input pass sees them, once the keys
// have stood in for them.
struct BUTTON_INPUT {
    INT_S16 px = 0, py = 0;
    bool inside = false;
    bool left = false;
    bool right = false;
    // The confirm key stands in for the pointer.
    bool keyed = false;
};

// The order of steps matters: keys are folded in before children see the pass, and held and
// right_held change only at the end, so each step compares this pass's buttons with the previous
// pass's.
int WM_BUTTON::button_input() {
    const INT_U32 now = frame_tick;
    BUTTON_INPUT in = read_pointer();
    // False comes only from an auto-activate button pressed for real, which skips the whole pass.
    if (!let_keys_stand_in(in)) return WM_RESULT_NONE;

    // Children and the click callback.
    int result = WM_SCREEN_OBJECT::process_input();
    if (result != WM_RESULT_NONE) return result;
    if (!visible) return WM_RESULT_NONE;

    result = drag_input(in.inside, in.left, in.right, in.px, in.py);
    if (result != WM_RESULT_NONE) return result;
    hint_input(in.inside, in.left, in.px, in.py);
    follow_active_query();
    // A disabled button still has its drag, hint and active state followed, but gets no hover or
    // events.
    if (!enabled) return WM_RESULT_NONE;

    follow_hover(in);
    result = report_event(in, now);
    // In normal mode a button still down once the left button is up, e.g. after a release outside,
    // is drawn up again.
    if (!in.left && down && auto_mode == WM_BUTTON_AUTO_NORMAL) {
        down = 0;
        armed = 0;
        refresh();
    }
    set_cursor(in.inside, in.left, in.right);
    held = in.left ? 1 : 0;
    right_held = in.right ? 1 : 0;
    if (!in.left) armed = 0;
    return result;
}

BUTTON_INPUT WM_BUTTON::read_pointer() {
    BUTTON_INPUT in;
    in.px = wm_mouse_x();
    in.py = wm_mouse_y();
    const INT_U32 buttons = wm_mouse_buttons();

    // A walk that stopped at an earlier widget may have kept this button
    // from seeing a release: a button still remembered as held that was
    // released since and is down again is a new press.
    for (int i = 0; i < 2; ++i) {
        INT_U8& was_held = i == 0 ? held : right_held;
        // Example: held is 1 from an earlier press, and the button went up and down again while
        // this button was skipped. mouse_release_count has then moved past releases_seen, so held
        // is cleared and report_event sees a fresh press.
        if (was_held && (buttons & (1u << i)) && mouse_release_count[i] != releases_seen[i]) was_held = 0;
        releases_seen[i] = mouse_release_count[i];
    }

    in.inside = contains_point(in.px, in.py);
    in.left = (buttons & 0x1) != 0;
    in.right = (buttons & 0x2) != 0;
    // A menu item is armed exactly while the left button is down over it.
    if (menu_item) armed = in.inside && in.left ? 1 : 0;
    return in;
}

bool WM_BUTTON::let_keys_stand_in(BUTTON_INPUT& in) {
    // The confirm key on the focused button, the shortcut key on any.
    bool confirm_down = false;
    const bool shortcut_down = shortcut_key >= 0 && wm_is_key_down(shortcut_key);
    if (focus_object == this || treat_as_focused) {
        confirm_down = wm_is_key_down(confirm_key);
        // While the key is down, and on the pass it comes up, the pointer is replaced by a left
        // button inside, so the key's release reads like a mouse release; keyed makes slide press
        // ignore it.
        if (confirm_down || confirm_held) {
            in.left = confirm_down;
            in.inside = true;
            in.right = false;
            in.keyed = true;
        }
    }
    if (!in.keyed) {
        // The shortcut key does the same for any button, but only when the confirm key is not
        // standing in.
        if (shortcut_down || shortcut_held) {
            in.left = shortcut_down;
            in.inside = true;
            in.right = false;
        } else if (auto_mode == WM_BUTTON_AUTO_ACTIVATE) {
            // Entering presses, leaving releases; a real press is ignored.
            if (in.inside && in.left) {
                confirm_held = confirm_down ? 1 : 0;
                shortcut_held = 0;
                return false;
            }
            // Auto-activate turns hover into the left button: entering reads as a press, leaving
            // as a release, and down follows the hover.
            in.left = in.inside;
            down = in.inside ? 1 : 0;
        }
    }
    // The key states are kept for the next pass so that a key's release edge can still be
    // reported.
    confirm_held = confirm_down ? 1 : 0;
    shortcut_held = shortcut_down ? 1 : 0;
    return true;
}

void WM_BUTTON::follow_active_query() {
    if (!active_query) return;
    // A redraw happens only when the query's answer changes.
    const INT_U8 now_active = active_query(this, active_query_user) ? 1 : 0;
    if (now_active != active) {
        active = now_active;
        refresh();
    }
}

void WM_BUTTON::follow_hover(const BUTTON_INPUT& in) {
    // The hover callback hears each change, 1 on entering and 0 on leaving; a redraw follows only
    // when the button would look different while hovered.
    if ((in.inside ? 1 : 0) != hover) {
        hover = in.inside ? 1 : 0;
        if (hover_callback) hover_callback(this, hover, hover_user, hover_extra);
        if (state_frames[BUTTON_FRAME_OVER].has_image() || !colour_is_invisible(mouse_over_colour) ||
            !colour_is_invisible(mouse_over_text_colour) || hover_icon.width != 0)
            refresh();
    }
    // Auto-depress buttons and menu items are drawn down exactly while the pointer is over them.
    if ((auto_mode == WM_BUTTON_AUTO_DEPRESS || menu_item) && down != (in.inside ? 1 : 0)) {
        down = in.inside ? 1 : 0;
        refresh();
    }

    // Slide press: while the left button is held the button is down
    // whenever the pointer is over it, so a release over it fires it
    // wherever the press began.
    if (slide_press && in.left && held && !in.keyed && auto_mode == WM_BUTTON_AUTO_NORMAL) {
        const INT_U8 over = in.inside ? 1 : 0;
        if (armed != over || down != over) {
            armed = down = over;
            refresh();
        }
    }
}

int WM_BUTTON::report_event(const BUTTON_INPUT& in, INT_U32 now) {
    // Press, release, release outside; auto-repeat wins.
    INT_U8 event = 0;
    INT_U8 release_type = 0;
    // Press and release count over the button, or anywhere in auto-activate mode. A release needs
    // the press to have armed the button, and once auto-repeat has fired the release is not
    // reported, except on menu items.
    if (in.inside || auto_mode == WM_BUTTON_AUTO_ACTIVATE) {
        if (in.left && !held) {
            armed = 1;
            repeat_time = now;
            repeating = 0;
            take_focus();
            event = WM_BUTTON_NOTIFY_PRESS;
        } else if (held && !in.left && (armed || menu_item)) {
            armed = 0;
            if (!repeating || menu_item) {
                event = WM_BUTTON_NOTIFY_RELEASE;
                release_type = 1;
            }
            repeating = 0;
            repeat_time = 0;
        }
    }
    // A release outside is reported only when notify asks for it; otherwise the button just
    // disarms at the end of button_input.
    if (!in.inside && (notify & WM_BUTTON_NOTIFY_RELEASE_OUTSIDE) && held && !in.left && armed) {
        armed = 0;
        event = WM_BUTTON_NOTIFY_RELEASE_OUTSIDE;
        release_type = 1;
    }
    // Example: a press at tick 1000 repeats once the tick passes 1300, then after 1330, 1360 and
    // so on, each counted from the last repeat. A repeat replaces any press or release found on
    // the same pass.
    if ((notify & WM_BUTTON_NOTIFY_REPEAT) && (in.left || auto_mode == WM_BUTTON_AUTO_ACTIVATE) && in.inside &&
        (armed || menu_item) && now > repeat_time + (repeating ? REPEAT_NEXT_MS : REPEAT_FIRST_MS)) {
        repeat_time = now;
        repeating = 1;
        event = WM_BUTTON_NOTIFY_REPEAT;
        release_type = 0;
    }
    return event ? fire(event, release_type, in.left) : WM_RESULT_NONE;
}

// ---- hint text ----

void WM_BUTTON::set_hint(const char* text) {
    // The old hint is removed first, so a button never holds more than one.
    if (hint) {
        hint->hide(false, false);
        popup_list_remove(hint);
        if (hint == hint_in_input) {
            // The hint is passing its input to this button right now: it is
            // deleted once that call has returned.
            hint->hint_child = nullptr;
            retired_hints.push_back(hint);
        } else {
            delete hint;
        }
        hint = nullptr;
    }
    // A null or empty text leaves the button with no hint.
    if (!text || !text[0]) return;
    // Sized from the text, hidden until it opens.
    button_hint_style.visible = 0;
    hint = new WM_SCRIPT(0, 0, -5, -3, &button_hint_style, text);
    // A button on no screen yet is put on the first; one already on a
    // screen stays there.
    if (layer == -1) set_layer(0);
    // While the hint is the topmost popup, the button gets its input
    // through it.
    hint->hint_child = this;
    hint->persistent = 1;
}

// ---- state frames ----

bool button_load_images(WM_BUTTON* button, const char* folder, const char* name, WM_STYLE_SET* style) {
    // Style pictures win when the style has any; otherwise pictures are loaded by name from
    // folder. Either way the result is true only when both up and down have a picture, which is
    // also what button_has_images tests.
    if (!button) return false;
    if (style && style->has_images()) {
        for (INT_S32 f = 0; f < BUTTON_FRAME_COUNT; ++f) {
            SKIN_FRAME* shared = style->frames[STYLE_SLOT_OF_FRAME[f]];
            if (shared)
                button->state_frames[f].copy(*shared);
            else
                button->state_frames[f].release();
        }
        // Style slot 0 fills the up and down frames when their own slots are empty.
        for (INT_S32 f : {BUTTON_FRAME_UP, BUTTON_FRAME_DOWN})
            if (!button->state_frames[f].has_image() && style->frames[0])
                button->state_frames[f].copy(*style->frames[0]);
        return button_has_images(button);
    }
    // With no style pictures and no name, every frame is released.
    if (!name) {
        button_release_images(button);
        return false;
    }
    // A missing picture must leave its frame empty (not an empty picture),
    // so the plain name and the shading can still take over.
    char composed[512];
    for (INT_S32 f = 0; f < BUTTON_FRAME_COUNT; ++f) {
        snprintf(composed, sizeof composed, FRAME_NAME_FORMATS[f], name);
        button->state_frames[f].load(folder, composed, IMAGE_CACHE_NULL_ON_FAILURE);
    }
    // Example: name "ok" with no "ok_up" picture loads "ok" itself into the up frame.
    for (INT_S32 f : {BUTTON_FRAME_UP, BUTTON_FRAME_DOWN})
        if (!button->state_frames[f].has_image())
            button->state_frames[f].load(folder, name, IMAGE_CACHE_NULL_ON_FAILURE);
    return button_has_images(button);
}

bool button_load_images_in_folder(WM_BUTTON* button, FOLDER* folder, const char* name, WM_STYLE_SET* style) {
    if (!folder) return false;
    char path[STYLE_SET_PATH_SIZE + 1];
    folder->get_portable_path(path, nullptr);
    return button_load_images(button, path, name, style);
}

void button_release_images(WM_BUTTON* button) {
    if (!button) return;
    for (SKIN_FRAME& frame : button->state_frames) frame.release();
}

bool button_has_images(WM_BUTTON* button) {
    return button && button->state_frames[BUTTON_FRAME_UP].has_image() &&
           button->state_frames[BUTTON_FRAME_DOWN].has_image();
}
