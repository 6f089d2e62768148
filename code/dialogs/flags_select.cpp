/*
 * Implements the flags dialog. build creates the OK and Cancel buttons and a one-column grid, and
 * must run before set_flags, because layout needs the grid. set_flags keeps owned copies of the
 * names and calls layout. layout puts one check box per copied name in the grid, sizes the dialog
 * to fit, centres it and moves the buttons. flags_select_event toggles a bit when a box is
 * clicked, or reports 1 or 0 for OK or Cancel. The helpers in the unnamed namespace resolve a
 * style's -1 values before any size is computed.
 */
#include "dialogs/flags_select.h"

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/grid.h"
#include "controls/script.h"
#include "dialogs/dialog_result.h"
#include "foundation/owned_text.h"
#include "wm/wm_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A style set's measures with the -1 rule: gaps count the frame width of
// its shading type, font values the screen image's defaults.
INT_S16 gap_of(const WM_STYLE_SET& s, INT_S16 gap) {
    // A gap of -1 stands for the frame width of the style's shading type; any other gap is used as
    // given.
    return gap == -1 ? frame_style_width(s.shading_type) : gap;
}
INT_S16 font_height_of(const WM_STYLE_SET& s) {
    // A font height of -1 falls back to the screen's font height, or 0 when there is no screen.
    if (s.font_y_sz != -1) return s.font_y_sz;
    IMAGE* screen = wm_screen();
    return screen ? screen->font_height : 0;
}
INT_S16 text_width_in(const WM_STYLE_SET& s, const char* text) {
    // A font id of 255 is passed on as -1. Without a screen, a scratch IMAGE does the measuring.
    const INT_S16 font = s.font_id == 255 ? -1 : s.font_id;
    IMAGE* screen = wm_screen();
    if (screen) return screen->text_width(font, s.font_x_sz, s.font_y_sz, text, -1, false);
    IMAGE scratch;
    return scratch.text_width(font, s.font_x_sz, s.font_y_sz, text, -1, false);
}

} // namespace

// Starts at 200 by 100; layout refits the size once names arrive.
WM_FLAGS_SELECT::WM_FLAGS_SELECT(WM_EVENT_CALLBACK callback, PTR_INT_CAST id, WM_STYLE_SET* check_style,
                                 WM_STYLE_SET* scroll_style)
    : WM_DIALOG(-1, -1, 200, 100, "Select Flags", nullptr, nullptr, nullptr, nullptr) {
    build(callback, id, check_style, scroll_style);
}

// Frees the copied names and clears the grid's rows.
WM_FLAGS_SELECT::~WM_FLAGS_SELECT() { free_names(); }

INT_S16 WM_FLAGS_SELECT::button_height() {
    // Top gap plus bottom gap plus font height, each after the -1 rule.
    return static_cast<INT_S16>(gap_of(button_style, button_style.border_top_gap) +
                                gap_of(button_style, button_style.border_bottom_gap) + font_height_of(button_style));
}

// Both buttons share the width of the text "Cancel" plus the side gaps.
INT_S16 WM_FLAGS_SELECT::button_width() {
    return static_cast<INT_S16>(text_width_in(button_style, "Cancel") +
                                gap_of(button_style, button_style.border_left_gap) +
                                gap_of(button_style, button_style.border_right_gap));
}

// The raw gaps are summed; the -1 rule is not applied here.
INT_S16 WM_FLAGS_SELECT::background_gaps() const {
    const WM_STYLE_SET& b = background_style;
    return static_cast<INT_S16>(b.border_left_gap + b.border_right_gap + b.cell_left_gap + b.cell_right_gap);
}

void WM_FLAGS_SELECT::build(WM_EVENT_CALLBACK callback, PTR_INT_CAST id, WM_STYLE_SET* check_style,
                            WM_STYLE_SET* scroll_style) {
    // State is reset before any child exists, so the first layout sees no names.
    flags = 0;
    grid = nullptr;
    names = nullptr;
    name_count = names_copied = 0;
    has_check_box_style = check_style ? 1 : 0;
    if (check_style) check_box_style.copy(*check_style);
    event_callback = callback;
    event_id = id;
    const INT_S16 iw = static_cast<INT_S16>(width - background_gaps());
    const INT_S16 bh = button_height(), bw = button_width();
    const INT_S16 ch = static_cast<INT_S16>(height - content_top() - background_style.border_bottom_gap);
    // The top of the buttons: for ch 70, cell_bottom_gap 2 and bh 20, by = 70-2-11-20 = 37.
    const INT_S16 by = static_cast<INT_S16>(ch - background_style.cell_bottom_gap - 11 - bh);
    // Fire on release.
    const INT_S16 ok_x = static_cast<INT_S16>((iw - 2 * bw) / 3);
    ok_button = new WM_BUTTON(ok_x, by, static_cast<INT_S16>(ok_x + bw), static_cast<INT_S16>(by + bh), &button_style,
                              "OK", nullptr, flags_select_event, FLAGS_SELECT_OK, this, WM_BUTTON_NOTIFY_RELEASE);
    add_child(ok_button, true);
    const INT_S16 cancel_x = static_cast<INT_S16>(2 * (iw - 2 * bw) / 3 + bw);
    cancel_button = new WM_BUTTON(cancel_x, by, static_cast<INT_S16>(cancel_x + bw), static_cast<INT_S16>(by + bh),
                                  &button_style, "Cancel", nullptr, flags_select_event, FLAGS_SELECT_CANCEL, this,
                                  WM_BUTTON_NOTIFY_RELEASE);
    add_child(cancel_button, true);
    grid = new WM_GRID(true);
    const COLOUR none = COLOUR_INVISIBLE;
    // The grid runs from 10,10 (set in setup_flags_grid) to iw-11 by by-10.
    setup_flags_grid(grid, static_cast<INT_S16>(iw - 11), static_cast<INT_S16>(by - 10), &none);
    if (scroll_style) grid->scrollbar_style.copy(*scroll_style);
    add_child(grid, true);
    // Runs with no names yet, so the dialog fits the title and buttons only.
    layout();
    set_kind(WM_KIND_FLAGS_SELECT);
}

void setup_flags_grid(WM_GRID* grid, INT_S16 x2, INT_S16 y2, const COLOUR* background) {
    WM_STYLE_SET style;
    style.shading_flags = 15;
    style.scrollbar_slider_width = 25;
    style.font_id = 255;
    style.bg_colour = background ? *background : COLOUR_INVISIBLE;
    style.font_x_sz = style.font_y_sz = -1;
    style.border_left_gap = style.border_right_gap = style.border_top_gap = style.border_bottom_gap = -1;
    style.cell_left_gap = style.cell_right_gap = style.cell_top_gap = style.cell_bottom_gap = -1;
    style.x_spacing = style.y_spacing = 1;
    style.drawing_flags = 0;
    grid->setup(10, 10, x2, y2, 1, nullptr, &style, &style);
    grid->rows_per_view = 1;
    const INT_S16 w = grid->width;
    // The width is set one lower before the resize back to w, so resize is given a width different
    // from the current one.
    grid->width = static_cast<INT_S16>(w - 1);
    grid->resize(w, grid->height, true);
}

void WM_FLAGS_SELECT::free_names() {
    if (names) {
        // Each copy is released with text_free and the array with free. The grid's rows are
        // cleared as well, so the next layout fills it afresh.
        for (INT_S16 i = 0; i < name_count; ++i) text_free(names[i]);
        free(names);
        names = nullptr;
    }
    if (grid) grid->clear_rows(true);
}

void WM_FLAGS_SELECT::set_flags(INT_U64 mask, const char* const* flag_names, INT_S16 count) {
    free_names();
    // The count is clamped to 0..64: 70 keeps 64 and -3 keeps none.
    count = std::max<INT_S16>(0, std::min<INT_S16>(count, FLAGS_SELECT_MAX));
    flags = mask;
    name_count = count;
    names_copied = 0;
    if (count > 0 && flag_names) {
        // calloc zero-fills, so slots for null source names stay null and layout skips them.
        // names_copied counts only successful copies, and rows are packed: names {"a", null, "c"}
        // put flags 0 and 2 in rows 0 and 1.
        names = static_cast<char**>(calloc(static_cast<size_t>(count), sizeof(char*)));
        if (!names) name_count = 0;
        for (INT_S16 i = 0; names && i < count; ++i) {
            if (!flag_names[i]) continue;
            names[i] = text_copy(flag_names[i]);
            if (names[i]) ++names_copied;
        }
    } else {
        name_count = 0;
    }
    layout();
}

void WM_FLAGS_SELECT::get_flags(INT_U64* out) const {
    if (out) *out = flags;
}

void WM_FLAGS_SELECT::refresh_box(INT_S16 flag, INT_S16 row) {
    // The flag is range-checked before its bit is read; only a check-box cell in that row is
    // touched.
    if (!grid || flag < 0 || flag >= FLAGS_SELECT_MAX) return;
    WM_SCREEN_OBJECT* cell = grid->get_cell(0, row);
    if (cell && (cell->kind_mask & WM_KIND_CHECK_BOX))
        static_cast<WM_CHECK_BOX*>(cell)->set_checked(((flags >> flag) & 1) != 0);
}

void WM_FLAGS_SELECT::layout() {
    if (!grid) return;
    const WM_STYLE_SET& cells = grid->cell_style;
    // The widest check box, from nothing: the dialog fits its contents.
    INT_S16 widest = 0, row = 0, pitch = 0;
    for (INT_S16 i = 0; names && i < name_count; ++i) {
        if (!names[i]) continue;
        WM_CHECK_BOX* box;
        if (has_check_box_style) {
            // The copied check-box style is used when one was given; otherwise the box has an
            // invisible background and the background style's foreground colour.
            box = new WM_CHECK_BOX(0, 0, &check_box_style, names[i], flags_select_event, FLAGS_SELECT_BOX, this);
        } else {
            const COLOUR none = COLOUR_INVISIBLE;
            box = new WM_CHECK_BOX(0, 0, &none, &background_style.fg_colour, names[i], -1, -1, -1,
                                   flags_select_event, FLAGS_SELECT_BOX, this, true);
        }
        // The flag index and the grid row ride in the box's click args, and flags_select_event
        // reads them back.
        box->click_arg1 = reinterpret_cast<void*>(static_cast<intptr_t>(i));
        box->click_arg2 = reinterpret_cast<void*>(static_cast<intptr_t>(row));
        box->set_checked(((flags >> i) & 1) != 0);
        widest = std::max(widest, box->width);
        // The row pitch is the first box's height, or grid_row_height when that is 0. row_height
        // is the pitch less y_spacing, and never below 1.
        if (pitch == 0) pitch = box->height;
        if (pitch == 0) pitch = grid_row_height(&cells, nullptr);
        grid->rows_per_view = 0;
        grid->row_height = std::max<INT_S16>(1, static_cast<INT_S16>(pitch - cells.y_spacing));
        grid->set_cell(0, row, box);
        ++row;
    }
    // More than ten rows scroll, so the grid's scroll-bar width is added to the widest box.
    if (names_copied > FLAGS_SELECT_ROWS_SHOWN) widest = static_cast<INT_S16>(widest + cells.grid_scrollbar_width);
    const INT_S16 shown = std::min(names_copied, FLAGS_SELECT_ROWS_SHOWN);
    const INT_S16 gaps = background_gaps();
    const INT_S16 grid_gaps_x = static_cast<INT_S16>(cells.border_left_gap + cells.border_right_gap);
    const INT_S16 grid_gaps_y = static_cast<INT_S16>(cells.border_top_gap + cells.border_bottom_gap);
    // The contents need 20 pixels beyond the background gaps, the widest box and the grid borders.
    const INT_S16 content_width = static_cast<INT_S16>(20 + gaps + widest + grid_gaps_x);
    const INT_S16 title_width = static_cast<INT_S16>(text_width_in(title_style, get_title()) +
                                                     gap_of(title_style, title_style.border_left_gap) +
                                                     gap_of(title_style, title_style.border_right_gap) + gaps);
    // Never narrower than the two buttons with three gaps of 10 between
    // them and the edges: short names would make them overlap.
    const INT_S16 buttons_width = static_cast<INT_S16>(gaps + 2 * button_width() + 30);
    const INT_S16 new_width = std::max({content_width, title_width, buttons_width});
    // The grid is sized to its boxes unless the title is wider than the contents; then it takes
    // the title's width less the gaps and 20. A wider button row does not stretch it.
    const INT_S16 grid_width = content_width >= title_width ? static_cast<INT_S16>(widest + grid_gaps_x)
                                                            : static_cast<INT_S16>(title_width - gaps - 20);
    // The shown rows set the height: with pitch 18 and twelve names, ten rows give 180 pixels,
    // plus the fixed parts.
    const INT_S16 new_height =
        static_cast<INT_S16>(content_top() + background_style.border_bottom_gap + background_style.cell_bottom_gap +
                             29 + grid_gaps_y + shown * pitch + button_height());
    // An unchanged size returns here, so the dialog is not recentred and its buttons and grid stay
    // where they are.
    if (new_width == width && new_height == height) return;
    resize(new_width, new_height, false);
    // The dialog is centred on the screen of the window at its current position.
    const INT_S16 window = wm_window_of_position(x, y);
    move_to(static_cast<INT_S16>((wm_get_screen_width(window) - new_width) / 2),
            static_cast<INT_S16>((wm_get_screen_height(window) - new_height) / 2));
    place_buttons();
    // Rows beyond the tenth scroll.
    grid->resize(grid_width, static_cast<INT_S16>(std::max(20, shown * pitch + grid_gaps_y)), true);
}

void WM_FLAGS_SELECT::place_buttons() {
    // The same thirds as in build, taken from the content area's origin; each button's bottom sits
    // cell_bottom_gap above the content's bottom.
    const INT_S16 iw = static_cast<INT_S16>(width - background_gaps());
    const INT_S16 ch = static_cast<INT_S16>(height - content_top() - background_style.border_bottom_gap);
    const INT_S16 bw = button_width();
    const INT_S16 cx = content ? content->x : 0, cy = content ? content->y : 0;
    if (ok_button)
        ok_button->move_to(static_cast<INT_S16>(cx + (iw - 2 * bw) / 3),
                           static_cast<INT_S16>(cy + ch - background_style.cell_bottom_gap - ok_button->height));
    if (cancel_button)
        cancel_button->move_to(static_cast<INT_S16>(cx + 2 * (iw - 2 * bw) / 3 + bw),
                               static_cast<INT_S16>(cy + ch - background_style.cell_bottom_gap - cancel_button->height));
}

// user is the dialog itself. OK and Cancel never close the dialog: without a callback the result
// is only stored in user_data; otherwise report_dialog_result carries it.
int flags_select_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user) {
    WM_FLAGS_SELECT* dialog = static_cast<WM_FLAGS_SELECT*>(user);
    if (!dialog || !object) return WM_RESULT_NONE;
    switch (id) {
    case FLAGS_SELECT_OK:
    case FLAGS_SELECT_CANCEL: {
        const int result = id == FLAGS_SELECT_OK ? 1 : 0;
        if (!dialog->event_callback) {
            dialog->user_data = reinterpret_cast<void*>(static_cast<intptr_t>(result));
            return WM_RESULT_NONE;
        }
        return report_dialog_result(dialog, result);
    }
    case FLAGS_SELECT_BOX: {
        const INT_S32 flag = static_cast<INT_S32>(reinterpret_cast<intptr_t>(object->click_arg1));
        const INT_S16 row = static_cast<INT_S16>(reinterpret_cast<intptr_t>(object->click_arg2));
        // The range check comes before the shift, because shifting a 64-bit value by 64 or more is
        // undefined.
        if (flag < 0 || flag >= FLAGS_SELECT_MAX) return WM_RESULT_NONE;
        // XOR toggles the one bit; refresh_box then shows it on the box in that row.
        dialog->flags ^= static_cast<INT_U64>(1) << flag;
        dialog->refresh_box(static_cast<INT_S16>(flag), row);
        return WM_RESULT_NONE;
    }
    default:
        return WM_RESULT_NONE;
    }
}
