/*
 * A check box is two child buttons, a square tick and a text label, driven by one state byte.
 * Every constructor runs the base constructor, then build(), and the style constructors then run
 * from_style(). Both buttons carry the box's own address as their event id, so
 * check_box_button_event can recover the box, flip its state, restyle the tick and call the box's
 * callback. The tick asks check_box_active_query for its active look, and its focus callback makes
 * the label redraw. The destructor detaches that callback before the base destructor deletes the
 * buttons.
 */
#include "controls/check_box.h"

#include "wm/wm_platform.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Passed as the last init argument of both buttons, so each button notifies its event callback on
// release.
const INT_U8 NOTIFY_RELEASE = WM_BUTTON_NOTIFY_RELEASE;

// The label shows the focus of the tick too: redrawn when it comes or goes.
void check_box_tick_focus(WM_SCREEN_OBJECT*, void* check_box) {
    // The user pointer is the check box, stored as focus_user in build().
    WM_BUTTON* label = static_cast<WM_CHECK_BOX*>(check_box)->label;
    if (label && label->visible) label->refresh();
}

// One default style shared by every check box built with a null style; it is default-constructed
// on first use.
WM_STYLE_SET& fallback_style() {
    static WM_STYLE_SET style;
    return style;
}

} // namespace

// x2 and y2 of -1 make build() size the box from the font and the label text.
WM_CHECK_BOX::WM_CHECK_BOX(INT_S16 x_, INT_S16 y_, WM_STYLE_SET* style, const char* label_text,
                           WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_CHECK_BOX(x_, y_, -1, -1, style, label_text, callback, id, user) {}

// Visibility must be known for the base constructor, so a null style means visible here, before
// the fallback style replaces it.
WM_CHECK_BOX::WM_CHECK_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style,
                           const char* label_text, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_SCREEN_OBJECT(style ? style->visible != 0 : true, callback, id, user) {
    if (!style) style = &fallback_style();
    build(x1, y1, x2, y2, &style->bg_colour, &style->fg_colour, label_text, static_cast<INT_S8>(style->font_id),
          style->font_x_sz, style->font_y_sz);
    // Runs after build() because it writes into the tick and label that build() creates. It also
    // ORs a flag into the tick's flags, which build() assigns outright.
    from_style(style);
}

WM_CHECK_BOX::WM_CHECK_BOX(INT_S16 x_, INT_S16 y_, const COLOUR* background, const COLOUR* text,
                           const char* label_text, INT_S8 font, INT_S16 glyph_w, INT_S16 glyph_h,
                           WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user, bool is_visible)
    : WM_CHECK_BOX(WM_CHECK_BOX_SETTINGS{x_, y_, background, text, label_text, font, glyph_w, glyph_h, callback, id,
                                         user, is_visible}) {}

// No style is applied, so the label keeps its own highlight, mouse-over and disabled colours.
WM_CHECK_BOX::WM_CHECK_BOX(const WM_CHECK_BOX_SETTINGS& settings)
    : WM_SCREEN_OBJECT(settings.visible, settings.callback, settings.event_id, settings.user_data) {
    build(settings.x, settings.y, -1, -1, settings.background, settings.text, settings.label_text, settings.font_id,
          settings.glyph_width, settings.glyph_height);
}

WM_CHECK_BOX::~WM_CHECK_BOX() {
    // A focused tick reports its loss while it is deleted; there is no label
    // to redraw then.
    if (tick) tick->focus_callback = nullptr;
}

// The table pairs each label colour field with its style value, so one loop handles all seven. An
// invisible style colour leaves the label's own value in place.
void WM_CHECK_BOX::from_style(WM_STYLE_SET* style) {
    if (style->image_filename) {
        button_load_images(tick, style->image_path, style->image_filename, nullptr);
        if (style->drawing_flags & ssf_dont_resize_image) tick->flags |= WM_BUTTON_DONT_RESIZE_IMAGE;
    }
    const struct {
        COLOUR* field;
        COLOUR value;
    } colours[] = {{&label->highlight_text_colour, style->highlight_text_colour},
                   {&label->mouse_over_colour, style->mouse_over_colour},
                   {&label->mouse_over_text_colour, style->mouse_over_text_colour},
                   {&label->flashing_text_colour, style->flashing_text_colour},
                   {&label->disabled_colour, style->disabled_colour},
                   {&label->disabled_text_colour, style->disabled_text_colour},
                   {&label->active_text_colour, style->active_text_colour}};
    for (const auto& c : colours) {
        if (colour_is_invisible(c.value)) continue;
        if (label->visible) label->refresh();
        *c.field = c.value;
    }
}

// With an explicit rectangle (0,0)-(99,19) and 8-pixel glyphs: gap = 4, tw = th = 20, tick spans
// 1..17 (width 17), label_width = 100 - 20 - 4 = 76, right = 0 + 4 + 17 + 76 - 1 = 96, so the
// label covers 21..96.
void WM_CHECK_BOX::build(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* background,
                         const COLOUR* text, const char* label_text, INT_S8 font, INT_S16 glyph_w,
                         INT_S16 glyph_h) {
    IMAGE* screen = wm_screen();
    INT_S16 screen_gw = screen ? screen->font_width : 0;
    // With no screen the glyph sizes fall to 0, and the minimum of 10 below still gives a usable
    // tick.
    INT_S16 screen_gh = screen ? screen->font_height : 0;
    checked = 0;
    gap = static_cast<INT_S16>((glyph_w == -1 ? screen_gw : glyph_w) / 2);

    INT_S16 tw, th, right;
    if (x2 == -1 || y2 == -1) {
        INT_S16 fw = frame_width(1);
        // Glyphs 8 wide with a frame width of 1 give max(10, 8 + 2) = 10; the 10-pixel floor also
        // covers a zero glyph size.
        tw = static_cast<INT_S16>(std::max<INT_S32>(10, (glyph_w < 0 ? screen_gw : glyph_w) + 2 * fw));
        th = static_cast<INT_S16>(std::max<INT_S32>(10, (glyph_h < 0 ? screen_gh : glyph_h) + 2 * fw));
        // A right edge of -1 leaves the label's width to init, which sizes it from its text.
        right = -1;
    } else {
        tw = th = static_cast<INT_S16>(y2 - y1 + 1);
        INT_S16 label_width = static_cast<INT_S16>((x2 - x1 + 1) - (y2 - y1 + 1) - gap);
        right = static_cast<INT_S16>(x1 + gap + (tw - 3) + label_width - 1);
    }

    // The tick box: indented, with a fixed bevel, active while checked.
    tick = new WM_BUTTON(true, check_box_button_event, reinterpret_cast<PTR_INT_CAST>(this), nullptr);
    // The tick is inset by one pixel and ends at tw - 3, so its width is tw - 3.
    tick->init(static_cast<INT_S16>(x1 + 1), static_cast<INT_S16>(y1 + 1), static_cast<INT_S16>(x1 + tw - 3),
               static_cast<INT_S16>(y1 + th - 3), "", background, background, background, WM_BUTTON_AUTO_NORMAL, font,
               glyph_w, glyph_h, -1, -1, -1, -1, -1, -1, NOTIFY_RELEASE);
    tick->frame_word = 0x800F;
    // Assigned rather than ORed, which discards whatever init set. from_style must add
    // WM_BUTTON_DONT_RESIZE_IMAGE after this.
    tick->flags = WM_BUTTON_FIXED_BEVEL;
    if (text) tick->text_colour = *text;
    tick->active_query = check_box_active_query;
    tick->active_query_user = this;
    // The starting look is taken from the state, which is 0 here.
    tick->active = check_box_active_query(tick, this) ? 1 : 0;
    tick->focusable = 1;
    tick->focus_callback = check_box_tick_focus;
    tick->focus_user = this;
    add_child(tick, false);

    // The label: no bevel, left-justified, never focused.
    COLOUR none = COLOUR_INVISIBLE;
    label = new WM_BUTTON(true, check_box_button_event, reinterpret_cast<PTR_INT_CAST>(this), nullptr);
    label->init(static_cast<INT_S16>(x1 + gap + tick->width), y1, right, static_cast<INT_S16>(y1 + th - 1),
                label_text, &none, &none, &none, WM_BUTTON_AUTO_NORMAL, font, glyph_w, glyph_h, -1, -1, -1, -1, -1, -1,
                NOTIFY_RELEASE);
    label->frame_word = 0;
    label->flags = WM_BUTTON_FIXED_BEVEL | WM_BUTTON_LEFT_JUSTIFY;
    if (text) label->text_colour = *text;
    add_child(label, false);

    x = x1;
    y = y1;
    // The box spans tick, gap and label, e.g. 17 + 4 + 76 = 97 in the example above.
    width = static_cast<INT_S16>(tick->width + label->width + gap);
    height = label->height;

    // check_box_shows_focus tests this kind bit before casting a button's parent to WM_CHECK_BOX.
    set_kind(WM_KIND_CHECK_BOX);
}

void WM_CHECK_BOX::show(bool recursive) {
    WM_SCREEN_OBJECT::show(recursive);
    // A non-recursive show refreshes the visible tick and label itself, because draw_content draws
    // nothing.
    if (recursive) return;
    for (WM_BUTTON* part : {tick, label})
        if (part && part->visible) part->refresh();
}

// The children argument is ignored: the buttons are always hidden with the box.
void WM_CHECK_BOX::hide(bool popups, bool) { WM_SCREEN_OBJECT::hide(popups, true); }

WM_SCREEN_OBJECT* WM_CHECK_BOX::object_at(INT_S16 px, INT_S16 py) {
    // Hit tests never return the tick or the label, only the whole box while it is visible.
    return visible && contains_point(px, py) ? this : nullptr;
}

// resize(120, 20) with gap 4 gives an 18×18 tick and a label 120 - 20 - 4 = 96 wide at x + 24. The
// box's own width and height stay unchanged.
void WM_CHECK_BOX::resize(INT_S16 new_width, INT_S16 new_height, bool) {
    if (fixed_size) return;
    tick->resize(static_cast<INT_S16>(new_height - 2), static_cast<INT_S16>(new_height - 2), false);
    label->resize(static_cast<INT_S16>(new_width - new_height - gap), new_height, true);
    label->move_to(static_cast<INT_S16>(x + new_height + gap), y);
}

bool WM_CHECK_BOX::can_take_focus() {
    // The box refuses focus only when neither button is focusable. Otherwise an enabled tick
    // decides, and failing that the label's enabled flag does.
    if (!tick->focusable && !label->focusable) return false;
    return tick->enabled ? true : label->enabled != 0;
}

void WM_CHECK_BOX::show_state() {
    // A skinned tick shows the state through its active frames.
    if (!button_has_images(tick)) tick->set_caption(checked ? "X" : " ", false);
    show(false);
}

void WM_CHECK_BOX::set_checked(bool value) {
    // Normalised to 0 or 1, so the toggle in check_box_button_event stays two-state.
    checked = value ? 1 : 0;
    show_state();
}

int check_box_button_event(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void*) {
    // The event id is the box pointer that build() gave both buttons.
    WM_CHECK_BOX* box = reinterpret_cast<WM_CHECK_BOX*>(id);
    box->checked = box->checked ? 0 : 1;
    // The state is flipped and redrawn before the callback runs, so the callback reads the new
    // state.
    box->show_state();
    // With no callback the toggle is silent: no click sound, and WM_RESULT_NONE is returned.
    if (!box->event_callback) return WM_RESULT_NONE;
    play_click_sound();
    return box->event_callback(box, box->event_id, box->user_data);
}

bool check_box_shows_focus(const WM_BUTTON* button) {
    // The button is judged by its parent, which must carry the check-box kind bit before the cast
    // below.
    const WM_SCREEN_OBJECT* owner = button->parent();
    if (!owner || !(owner->kind_mask & WM_KIND_CHECK_BOX)) return false;
    const WM_CHECK_BOX* box = static_cast<const WM_CHECK_BOX*>(owner);
    if (button != box->tick && button != box->label) return false;
    // Focus on the box itself, or on its tick, makes both buttons show it; the label itself is
    // never compared with focus_object.
    return focus_object == box || (focus_object && focus_object == box->tick);
}

bool check_box_active_query(WM_BUTTON*, void* check_box) {
    return static_cast<WM_CHECK_BOX*>(check_box)->checked != 0;
}
