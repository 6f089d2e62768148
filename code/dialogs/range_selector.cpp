/*
 * Shows an integer PARAMETER as a five-cell pager: first, previous, a text label, next and last.
 * The constructors build a one-row grid of four buttons and a label, then `setup` binds the
 * parameter and fills the cells. `update_buttons` enables each button and stores the value it
 * jumps to in that button's user word. A press goes through the static `button_event`, which
 * writes that value into the parameter, redraws and reports to the owner. `process_input` polls
 * the parameter each frame against `shown_copy`, so changes made elsewhere still reach the label
 * and buttons.
 */
#include "dialogs/range_selector.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/script.h"
#include "foundation/owned_text.h"
#include "wm/style_set.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Gives "minimum<value<maximum"; with limits 1 and 10 and value 4 the label reads "1<4<10".
const char* const DEFAULT_FORMAT = "%l<%c<%u";
// Relative widths of the five columns, so the label cell gets five times the width of each button.
const INT_S16 DEFAULT_WIDTHS[5] = {1, 1, 5, 1, 1};
// Indexed by column; the label column has no caption because it is a label cell, not a button.
const char* const CAPTIONS[5] = {"<<", "<", nullptr, ">", ">>"};

// Packs a target value into a pointer-sized word so it can ride in a button's `user_data`;
// `button_event` unpacks it through `intptr_t`.
void* target_word(INT_S32 target) { return reinterpret_cast<void*>(static_cast<intptr_t>(target)); }

} // namespace

// Copies format characters and expands `%l`, `%c` and `%u` with `%d`. Every write is checked
// against `size - 1`, so one byte is always left for the terminator. For example, "Page %c of %u"
// with value 3 and maximum 7 gives "Page 3 of 7". With `size` 5 the same call gives "Page", and
// "%%" gives "%". A null format gives an empty string; a zero or negative size writes nothing.
void range_label_text(const char* format, INT_S32 minimum, INT_S32 value, INT_S32 maximum, char* out, INT_S32 size) {
    if (!out || size <= 0) return;
    INT_S32 n = 0;
    auto put = [&](const char* text) {
        // A number is cut off mid-digit when the buffer runs out.
        for (; *text && n < size - 1; ++text) out[n++] = *text;
    };
    for (const char* p = format ? format : ""; *p && n < size - 1; ++p) {
        if (*p != '%') {
            out[n++] = *p;
            continue;
        }
        ++p;
        // A lone '%' at the end of the format stops the text without writing anything.
        if (!*p) break;
        // Sixteen bytes hold any 32-bit value printed with "%d", sign included.
        char number[16];
        switch (*p) {
        case 'l':
            snprintf(number, sizeof number, "%d", minimum);
            put(number);
            break;
        case 'c':
            snprintf(number, sizeof number, "%d", value);
            put(number);
            break;
        case 'u':
            snprintf(number, sizeof number, "%d", maximum);
            put(number);
            break;
        default:
            out[n++] = *p;
            break;
        }
    }
    out[n] = 0;
}

// Packs the styled form's positional arguments into settings and hands them to the settings
// constructor, so both forms share one build path.
WM_RANGE_SELECTOR::WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* value,
                                     WM_STYLE_SET* first_style, WM_STYLE_SET* less_style, WM_STYLE_SET* label_style,
                                     WM_STYLE_SET* more_style, WM_STYLE_SET* last_style, WM_EVENT_CALLBACK callback,
                                     PTR_INT_CAST id, void* user, const INT_S16* widths)
    : WM_RANGE_SELECTOR([&] {
          WM_RANGE_SELECTOR_SETTINGS s;
          s.form = RANGE_SELECTOR_STYLED;
          s.x1 = x1;
          s.y1 = y1;
          s.x2 = x2;
          s.y2 = y2;
          s.value = value;
          s.first_style = first_style;
          s.less_style = less_style;
          s.label_style = label_style;
          s.more_style = more_style;
          s.last_style = last_style;
          s.callback = callback;
          s.event_id = id;
          s.user_data = user;
          s.widths = widths;
          return s;
      }()) {}

// The coloured form's equivalent; it sets only the colour fields, so the style fields stay null.
WM_RANGE_SELECTOR::WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* value,
                                     const COLOUR* text, const COLOUR* background, WM_EVENT_CALLBACK callback,
                                     PTR_INT_CAST id, void* user, const INT_S16* widths)
    : WM_RANGE_SELECTOR([&] {
          WM_RANGE_SELECTOR_SETTINGS s;
          s.form = RANGE_SELECTOR_COLOURED;
          s.x1 = x1;
          s.y1 = y1;
          s.x2 = x2;
          s.y2 = y2;
          s.value = value;
          s.text = text;
          s.background = background;
          s.callback = callback;
          s.event_id = id;
          s.user_data = user;
          s.widths = widths;
          return s;
      }()) {}

// Builds the grid and its cells first and calls `setup` last, because `update_label` and
// `update_buttons` look the cells up through `grid` and find nothing before the cells exist.
WM_RANGE_SELECTOR::WM_RANGE_SELECTOR(const WM_RANGE_SELECTOR_SETTINGS& s)
    : WM_SCREEN_OBJECT(true, s.callback, s.event_id, s.user_data) {
    // Starts the shown value at 0; `setup` overwrites all three limits when a parameter is bound.
    shown_copy.set_int(PARAMETER_VALUE, 0);
    grid = new WM_GRID(true);
    const COLOUR none = COLOUR_INVISIBLE;
    WM_RANGE_SELECTOR_GRID_SETTINGS g;
    g.x1 = s.x1;
    g.y1 = s.y1;
    g.x2 = s.x2;
    g.y2 = s.y2;
    g.columns = 5;
    // Without widths, the defaults give the label most of the row.
    g.widths = s.widths ? s.widths : DEFAULT_WIDTHS;
    // The grid's own background is invisible, so only the cells paint.
    g.background = &none;
    const bool coloured = s.form == RANGE_SELECTOR_COLOURED;
    if (coloured) {
        // No slider, no gaps, no spacing.
        g.slider_width = 0;
        g.border_left = g.border_right = g.border_top = g.border_bottom = 0;
        g.cell_left = g.cell_right = g.cell_top = g.cell_bottom = 0;
        g.x_spacing = g.y_spacing = 0;
    }
    setup_grid(grid, g);
    add_child(grid, false);
    // The selector's own address becomes every button's event id; `button_event` casts it back to
    // find the selector from a static callback.
    const PTR_INT_CAST self = reinterpret_cast<PTR_INT_CAST>(this);
    if (coloured) {
        // Fire on press, repeat while held.
        for (INT_S16 c = 0; c < 5; ++c)
            if (c != RANGE_CELL_LABEL)
                grid->add_coloured_button(c, 0, CAPTIONS[c], s.text, s.background, 0, button_event, self, nullptr,
                                          WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_REPEAT);
        // The label is column `RANGE_CELL_LABEL`, which the loop above skips; `label()` finds it
        // there by kind.
        grid->add_coloured_label(RANGE_CELL_LABEL, 0, "", s.text, s.background, 0);
    } else {
        // Fire on release, repeat while held.
        WM_STYLE_SET* styles[5] = {s.first_style, s.less_style, nullptr, s.more_style, s.last_style};
        for (INT_S16 c = 0; c < 5; ++c)
            if (c != RANGE_CELL_LABEL)
                grid->add_button(c, 0, CAPTIONS[c], styles[c], button_event, self, nullptr,
                                 WM_BUTTON_NOTIFY_RELEASE | WM_BUTTON_NOTIFY_REPEAT);
        grid->add_label(RANGE_CELL_LABEL, 0, "", s.label_style);
    }
    // Also copies the default label format, so a custom format must be set after construction.
    setup(s.x1, s.y1, s.x2, s.y2, s.value);
}

// Only the format text is freed here; the grid was added as a child.
WM_RANGE_SELECTOR::~WM_RANGE_SELECTOR() {
    text_free(label_format);
    label_format = nullptr;
}

// Positional form of `setup_grid`; it copies each argument into a settings struct and forwards it.
void WM_RANGE_SELECTOR::setup_grid(WM_GRID* grid, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns,
                                   const INT_S16* widths, INT_S16 fit_rows, const COLOUR* background,
                                   INT_U32 style_bits, INT_S16 slider_width, INT_U8 font_id, INT_S16 font_width,
                                   INT_S16 font_height, INT_S16 border_left, INT_S16 border_right, INT_S16 border_top,
                                   INT_S16 border_bottom, INT_S16 cell_left, INT_S16 cell_right, INT_S16 cell_top,
                                   INT_S16 cell_bottom, INT_S16 x_spacing, INT_S16 y_spacing) {
    WM_RANGE_SELECTOR_GRID_SETTINGS s;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.columns = columns;
    s.widths = widths;
    s.fit_rows = fit_rows;
    s.background = background;
    s.style_bits = style_bits;
    s.slider_width = slider_width;
    s.font_id = font_id;
    s.font_width = font_width;
    s.font_height = font_height;
    s.border_left = border_left;
    s.border_right = border_right;
    s.border_top = border_top;
    s.border_bottom = border_bottom;
    s.cell_left = cell_left;
    s.cell_right = cell_right;
    s.cell_top = cell_top;
    s.cell_bottom = cell_bottom;
    s.x_spacing = x_spacing;
    s.y_spacing = y_spacing;
    setup_grid(grid, s);
}

// Builds one style set from the settings and passes it to the grid twice. A null background
// becomes invisible. The style bits map onto drawing and extended flags, where bit 0x2 and bit 0x4
// both turn on the border and add the raised or indented look respectively. After setup,
// `fit_rows` becomes the grid's rows per view.
void WM_RANGE_SELECTOR::setup_grid(WM_GRID* grid, const WM_RANGE_SELECTOR_GRID_SETTINGS& s) {
    WM_STYLE_SET style;
    style.bg_colour = s.background ? *s.background : COLOUR_INVISIBLE;
    style.shading_flags = 15;
    style.font_id = s.font_id;
    style.font_x_sz = s.font_width;
    style.font_y_sz = s.font_height;
    style.border_left_gap = s.border_left;
    style.border_right_gap = s.border_right;
    style.border_top_gap = s.border_top;
    style.border_bottom_gap = s.border_bottom;
    style.cell_left_gap = s.cell_left;
    style.cell_right_gap = s.cell_right;
    style.cell_top_gap = s.cell_top;
    style.cell_bottom_gap = s.cell_bottom;
    style.x_spacing = s.x_spacing;
    style.y_spacing = s.y_spacing;
    style.scrollbar_slider_width = s.slider_width;
    style.drawing_flags = 0;
    style.extended_flags = 0;
    if (s.style_bits & 0x1) style.drawing_flags |= ssf_darkened_background;
    if (s.style_bits & 0x2) style.drawing_flags |= ssf_draw_border | ssf_outstanding_border;
    if (s.style_bits & 0x4) style.drawing_flags |= ssf_draw_border | ssf_indent_border;
    if (s.style_bits & 0x20) style.drawing_flags |= ssf_dont_resize_image;
    if (s.style_bits & 0x8) style.extended_flags |= ssef_grid_fix_top_row;
    if (s.style_bits & 0x10) style.extended_flags |= ssef_grid_two_tone;
    grid->setup(s.x1, s.y1, s.x2, s.y2, s.columns, s.widths, &style, &style);
    grid->rows_per_view = s.fit_rows;
    // A changed width makes the grid lay itself out again.
    const INT_S16 w = grid->width;
    grid->width = static_cast<INT_S16>(w - 1);
    grid->resize(w, grid->height, true);
}

// Corners are inclusive: x1 10 and x2 109 give a width of 100. Copying the parameter's limits into
// `shown_copy` here keeps the first `process_input` from seeing a change that has already been
// drawn. Any earlier label format is replaced by the default.
void WM_RANGE_SELECTOR::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* value) {
    x = x1;
    y = y1;
    width = static_cast<INT_S16>(x2 - x1 + 1);
    height = static_cast<INT_S16>(y2 - y1 + 1);
    bound_value = value;
    if (bound_value) {
        shown_copy.set_int(PARAMETER_MINIMUM, bound_value->get_int(PARAMETER_MINIMUM));
        shown_copy.set_int(PARAMETER_MAXIMUM, bound_value->get_int(PARAMETER_MAXIMUM));
        shown_copy.set_int(PARAMETER_VALUE, bound_value->get_int(PARAMETER_VALUE));
    }
    text_free(label_format);
    label_format = text_copy(DEFAULT_FORMAT);
    update_label();
    update_buttons();
    set_kind(WM_KIND_RANGE_SELECTOR);
}

// Returns null for the label column, for an empty cell and when there is no grid, because of the
// kind check.
WM_BUTTON* WM_RANGE_SELECTOR::button(INT_S16 column) const {
    WM_SCREEN_OBJECT* cell = grid ? grid->get_cell(column, 0) : nullptr;
    return cell && (cell->kind_mask & WM_KIND_BUTTON) ? static_cast<WM_BUTTON*>(cell) : nullptr;
}

WM_SCRIPT* WM_RANGE_SELECTOR::label() const {
    WM_SCREEN_OBJECT* cell = grid ? grid->get_cell(RANGE_CELL_LABEL, 0) : nullptr;
    return cell && (cell->kind_mask & WM_KIND_SCRIPT) ? static_cast<WM_SCRIPT*>(cell) : nullptr;
}

// With value 5 and limits 1 and 10, the targets are "<<" 1, "<" 4, ">" 6 and ">>" 10, all enabled.
// At value 1, "<<" and "<" are disabled, and "<" keeps 5 as its target. Without a bound parameter
// the buttons are left as they are.
void WM_RANGE_SELECTOR::update_buttons() {
    if (!bound_value) return;
    const INT_S32 v = bound_value->get_int(PARAMETER_VALUE);
    const INT_S32 lo = bound_value->get_int(PARAMETER_MINIMUM);
    const INT_S32 hi = bound_value->get_int(PARAMETER_MAXIMUM);
    struct RULE {
        INT_S16 column;
        bool enabled;
        INT_S32 target;
    };
    // v - 1 and v + 1 are only targets while the button is enabled, so they
    // never pass the 32-bit limits.
    const RULE rules[] = {{RANGE_CELL_FIRST, v > lo, lo},
                          {RANGE_CELL_LESS, v > lo, v > lo ? v - 1 : v},
                          {RANGE_CELL_MORE, v < hi, v < hi ? v + 1 : v},
                          {RANGE_CELL_LAST, v < hi, hi}};
    for (const RULE& r : rules) {
        WM_BUTTON* b = button(r.column);
        if (!b) continue;
        b->set_enabled(r.enabled);
        b->user_data = target_word(r.target);
    }
}

// Expands the current format into a buffer of `RANGE_LABEL_SIZE` bytes, so longer text is cut, and
// shows it; nothing happens without a label cell or a parameter.
void WM_RANGE_SELECTOR::update_label() {
    WM_SCRIPT* l = label();
    if (!l || !bound_value) return;
    char text[RANGE_LABEL_SIZE];
    range_label_text(label_format, bound_value->get_int(PARAMETER_MINIMUM), bound_value->get_int(PARAMETER_VALUE),
                     bound_value->get_int(PARAMETER_MAXIMUM), text, sizeof text);
    l->set_text(text, false);
}

// The copy is made before the old text is freed, so a failed copy leaves the previous format in
// place.
void WM_RANGE_SELECTOR::set_label_format(const char* format) {
    char* copy = text_copy(format ? format : DEFAULT_FORMAT);
    if (!copy) return;
    text_free(label_format);
    label_format = copy;
    update_label();
}

// `id` is the selector address set at construction, and `target` is the word from
// `update_buttons`. The label and buttons are refreshed before the owner's callback runs, so the
// owner sees the new state on screen. The click sound plays only when an owner callback exists.
int WM_RANGE_SELECTOR::button_event(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void* target) {
    WM_RANGE_SELECTOR* selector = reinterpret_cast<WM_RANGE_SELECTOR*>(id);
    if (!selector || !selector->bound_value) return WM_RESULT_NONE;
    // The parameter clamps the target into its limits.
    selector->bound_value->set_int(PARAMETER_VALUE, static_cast<INT_S32>(reinterpret_cast<intptr_t>(target)));
    selector->update_label();
    selector->update_buttons();
    if (!selector->event_callback) return WM_RESULT_NONE;
    play_click_sound();
    return selector->event_callback(selector, selector->event_id, selector->user_data);
}

// Reads value and limits from the bound parameter each frame. When any of the three differs from
// `shown_copy`, it stores the new ones and redraws buttons and label. This path never calls the
// owner's callback.
int WM_RANGE_SELECTOR::process_input() {
    if (bound_value) {
        const INT_S32 v = bound_value->get_int(PARAMETER_VALUE);
        const INT_S32 lo = bound_value->get_int(PARAMETER_MINIMUM);
        const INT_S32 hi = bound_value->get_int(PARAMETER_MAXIMUM);
        if (v != shown_copy.get_int(PARAMETER_VALUE) || lo != shown_copy.get_int(PARAMETER_MINIMUM) ||
            hi != shown_copy.get_int(PARAMETER_MAXIMUM)) {
            shown_copy.set_int(PARAMETER_MINIMUM, lo);
            shown_copy.set_int(PARAMETER_MAXIMUM, hi);
            shown_copy.set_int(PARAMETER_VALUE, v);
            update_buttons();
            update_label();
        }
    }
    return WM_SCREEN_OBJECT::process_input();
}
