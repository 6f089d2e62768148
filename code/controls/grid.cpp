// Grids: the object, its rows, column and row layout, cell placement, row
// deletion, row images and the style functions that size grids.
#include "controls/grid.h"

#include "foundation/folder.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "platform/input.h"
#include "wm/focus.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Lays out screen objects in a grid of rows and cells and sizes grids from style sets. Each
// GRID_ROW owns its cell objects and turns column widths into left and right x positions, one set
// for a grid without a scroll bar and one with. WM_GRID keeps the rows, a scroll parameter and an
// optional scroll bar. set_cell adds missing rows through add_rows, places the object with
// cell_rect and stores it in the row. delete_rows rebuilds the grid by feeding the kept cells back
// through set_cell. grid_scroll_factor scales the wheel step that wheel_step returns.
FLOAT_32 grid_scroll_factor = 1.0f;

namespace {

// -1 means unset and takes the fallback; every other value, zero and negatives included, is kept.
INT_S16 gap_or(INT_S16 gap, INT_S16 fallback) { return gap == -1 ? fallback : gap; }

INT_S16 default_border_gap(const WM_STYLE_SET& style) {
    // A drawn border needs its frame width plus one pixel; without one the gap is a single pixel.
    return (style.drawing_flags & ssf_draw_border) ? narrow16(frame_style_width(style.shading_type) + 1) : 1;
}

// The cells of visible rows in focus order, for Tab.
void grid_focus_cells(WM_SCREEN_OBJECT* object, FOCUS_SEARCH& search) {
    WM_GRID* grid = static_cast<WM_GRID*>(object);
    // -1 means no row is in view, as clear_rows leaves it.
    if (grid->last_visible_row < 0) return;
    // Only rows in view can be fully visible: the walk never visits the rest.
    for (INT_S16 r = grid->first_visible_row; r <= grid->last_visible_row && r < grid->row_count; ++r) {
        if (!grid->is_row_visible(r)) continue;
        GRID_ROW* row = grid->rows[r];
        for (INT_S16 c = 0; c < row->cell_count; ++c) {
            // The walk stops as soon as the search has both a previous and a next object.
            if (search.previous && search.next) return;
            if (row->cells[c]) focus_walk(row->cells[c], search);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- GRID_ROW

INT_S16 GRID_ROW::height_for(INT_S16 wanted, const WM_STYLE_SET& style) {
    const INT_S32 gaps = style.cell_top_gap + style.cell_bottom_gap;
    // At least one pixel must remain between the top and bottom cell gaps: with gaps of 2 and 3,
    // any wanted height up to 6 becomes 7, while 10 stays 10.
    return wanted <= gaps + 1 ? narrow16(gaps + 2) : wanted;
}

void GRID_ROW::init(INT_S16 grid_width, INT_S16 count, const INT_S16* column_widths, const WM_STYLE_SET& style) {
    // A negative column count is taken as zero.
    if (count < 0) count = 0;
    // Only a change of count rebuilds the cell arrays, and clear deletes the old cell objects
    // first; with the same count the cells are kept and only the widths are replaced.
    if (count != cell_count) {
        clear();
        cells.assign(static_cast<size_t>(count), nullptr);
        left_plain.assign(static_cast<size_t>(count), 0);
        left_scrolled.assign(static_cast<size_t>(count), 0);
        right_plain.assign(static_cast<size_t>(count), 0);
        right_scrolled.assign(static_cast<size_t>(count), 0);
        cell_count = count;
    }
    // Without given widths every column gets width 1, so all columns share the space equally.
    widths.assign(static_cast<size_t>(count), 1);
    if (column_widths)
        for (INT_S16 i = 0; i < count; ++i) widths[static_cast<size_t>(i)] = column_widths[i];
    relayout(grid_width, style);
}

// Negative widths are fixed pixel widths, positive ones are shares of what the fixed columns
// leave. Example: width 100, borders 1 and 1, no cell gaps or spacing, widths {-20, 1, 3}. Then
// fixed is 20, T is 4 and o is 78, so the lefts are 1, 21 and 21+78/4=40, and the rights are 20,
// 39 and 98.
void GRID_ROW::relayout(INT_S16 grid_width, const WM_STYLE_SET& style) {
    // Without cells there is nothing to lay out, and the last index below would be -1.
    if (cell_count <= 0) return;
    const INT_S32 bl = style.border_left_gap, br = style.border_right_gap;
    const INT_S32 cl = style.cell_left_gap, cr = style.cell_right_gap;
    const INT_S32 xs = style.x_spacing, sbw = style.grid_scrollbar_width;
    const INT_S32 W = grid_width;
    INT_S32 fixed = 0, T = 0;
    for (INT_S16 i = 0; i < cell_count; ++i) {
        const INT_S32 w = widths[static_cast<size_t>(i)];
        if (w < 0)
            fixed += -w + cl + cr + xs;
        else
            T += w;
    }
    const INT_S32 o = W - bl - br - fixed;
    INT_S32 F = 0, R = 0;
    for (INT_S16 i = 0; i < cell_count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const INT_S32 base = bl + F + cl + xs / 2;
        // T is zero when no column has a positive width; the shares are skipped so nothing is
        // divided by zero.
        if (T == 0) {
            left_plain[k] = narrow16(base);
            left_scrolled[k] = narrow16(base);
        } else {
            left_plain[k] = narrow16(base + static_cast<INT_S64>(R) * o / T);
            // The scrolled positions share the width left after the scroll bar is taken off.
            left_scrolled[k] = narrow16(base + static_cast<INT_S64>(R) * (o - sbw) / T);
        }
        const INT_S32 w = widths[k];
        if (w < 0)
            F += -w + cl + cr + xs;
        else
            R += w;
    }
    // Every cell but the last ends one pixel before the next cell's left edge minus the gaps and
    // spacing between them.
    for (INT_S16 i = 0; i + 1 < cell_count; ++i) {
        const size_t k = static_cast<size_t>(i);
        right_plain[k] = narrow16(left_plain[k + 1] - cr - cl - xs - 1);
        right_scrolled[k] = narrow16(left_scrolled[k + 1] - cr - cl - xs - 1);
    }
    const size_t last = static_cast<size_t>(cell_count - 1);
    // The last cell reaches the right border; with a scroll bar it stops the bar's width plus one
    // more pixel earlier.
    right_plain[last] = narrow16(W - cr - br - 1);
    right_scrolled[last] = narrow16(W - br - cr - sbw - 2);
}

void GRID_ROW::clear() {
    // The row owns its cells: clearing deletes each object it holds.
    for (WM_SCREEN_OBJECT* object : cells) delete object;
    cells.clear();
    left_plain.clear();
    left_scrolled.clear();
    right_plain.clear();
    right_scrolled.clear();
    widths.clear();
    selected = 0;
    cell_count = 0;
    screen_x1 = screen_y1 = screen_x2 = screen_y2 = 0;
}

void GRID_ROW::set_height(INT_S16 new_height, const WM_STYLE_SET& style) {
    // The height passed in includes the row spacing, which is taken off before the minimum is
    // applied.
    const INT_S16 h = height_for(narrow16(new_height - style.y_spacing), style);
    // bottom moves by the change in height, so the row keeps its top; rows below are not touched
    // here.
    bottom += h - height;
    height = h;
    top_gap = style.cell_top_gap;
    inner_bottom = narrow16(h - style.cell_top_gap - style.cell_bottom_gap - 1);
}

// slot is not checked here, so callers must pass one below cell_count. Storing the object a cell
// already holds leaves it alone; a different old object is hidden and, if asked, deleted.
void GRID_ROW::put(INT_S16 slot, WM_SCREEN_OBJECT* object, bool delete_old) {
    WM_SCREEN_OBJECT*& cell = cells[static_cast<size_t>(slot)];
    if (cell && cell != object) {
        cell->hide(false, false);
        if (delete_old) delete cell;
    }
    cell = object;
}

bool GRID_ROW::set_cell(INT_S16 slot, WM_SCREEN_OBJECT* object) {
    if (slot < 0 || slot >= cell_count) return false;
    put(slot, object, true);
    return true;
}

// x comes from the plain or scrolled positions relative to the grid; y is relative to the row's
// top. A slot out of range yields an all-zero rectangle.
void GRID_ROW::cell_rect(INT_S16 slot, bool scrolled, INT_S16* x1, INT_S16* y1, INT_S16* x2, INT_S16* y2) const {
    if (slot < 0 || slot >= cell_count) {
        *x1 = *y1 = *x2 = *y2 = 0;
        return;
    }
    const size_t k = static_cast<size_t>(slot);
    *x1 = scrolled ? left_scrolled[k] : left_plain[k];
    *x2 = scrolled ? right_scrolled[k] : right_plain[k];
    // Only the last cell is widened by last_cell_extension.
    if (slot == cell_count - 1) *x2 = narrow16(*x2 + last_cell_extension);
    *y1 = top_gap;
    *y2 = inner_bottom;
}

bool GRID_ROW::contains(INT_S16 px, INT_S16 py) const {
    return screen_x1 <= px && px <= screen_x2 && screen_y1 <= py && py <= screen_y2;
}

bool GRID_ROW::is_empty() const {
    for (WM_SCREEN_OBJECT* object : cells)
        if (object) return false;
    return true;
}

// ----------------------------------------------------------------- WM_GRID

WM_GRID::WM_GRID(bool is_visible) : WM_SCREEN_OBJECT(is_visible, nullptr, 0, nullptr) {}

WM_GRID::~WM_GRID() {
    // Rows and the scroll bar go first, then the row images.
    clear_rows(false);
    release_row_images();
    // The base clears the scroll target too; a grid never leaves itself there.
    if (scroll_target == this) scroll_target = nullptr;
}

// Can be called again: rows, column widths and the scroll range are reset.
void WM_GRID::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns, const INT_S16* widths,
                    const WM_STYLE_SET* style, const WM_STYLE_SET* bar_style) {
    // A null style or bar style is replaced by a default-built style set.
    WM_STYLE_SET defaults;
    if (!style) style = &defaults;
    if (!bar_style) bar_style = &defaults;
    // set_cell refuses rows at index 1024 and beyond unless max_rows is -1.
    max_rows = 1024;
    // The rows are deleted here and the scroll bar pointer is dropped, so clear_rows only resets
    // the counts and the scroll range.
    for (GRID_ROW* row : rows) delete row;
    rows.clear();
    column_widths.clear();
    scrollbar = nullptr;
    clear_rows(false);

    cell_style.copy(*style);
    IMAGE* screen = wm_screen();
    // A font id of 255 and sizes of -1 are unset and take the screen's font while a screen exists.
    if (cell_style.font_id == 255 && screen) cell_style.font_id = screen->font_index;
    if (cell_style.font_x_sz == -1 && screen) cell_style.font_x_sz = screen->font_width;
    if (cell_style.font_y_sz == -1 && screen) cell_style.font_y_sz = screen->font_height;
    // Unset border gaps take default_border_gap and unset cell gaps take 0, the same defaults the
    // style functions below use.
    const INT_S16 border = default_border_gap(cell_style);
    cell_style.border_left_gap = gap_or(cell_style.border_left_gap, border);
    cell_style.border_right_gap = gap_or(cell_style.border_right_gap, border);
    cell_style.border_top_gap = gap_or(cell_style.border_top_gap, border);
    cell_style.border_bottom_gap = gap_or(cell_style.border_bottom_gap, border);
    cell_style.cell_left_gap = gap_or(cell_style.cell_left_gap, 0);
    cell_style.cell_right_gap = gap_or(cell_style.cell_right_gap, 0);
    cell_style.cell_top_gap = gap_or(cell_style.cell_top_gap, 0);
    cell_style.cell_bottom_gap = gap_or(cell_style.cell_bottom_gap, 0);

    x = x1;
    y = y1;
    width = narrow16(x2 - x1 + 1);
    height = narrow16(y2 - y1 + 1);
    // A rectangle one pixel wide or high, or inverted, becomes 6 by 6.
    if (width <= 1 || height <= 1) {
        width = 6;
        height = 6;
    }
    scrollbar_style.copy(*bar_style);
    two_tone_value = style->grid_two_tone_value;
    arrow_keys = 0;
    line_step = 0;
    page_step = 0;
    hover_row = -1;
    // With no columns given, the widths cleared above stay empty.
    if (columns > 0) set_column_widths(columns, widths);
    load_row_images(cell_style.image_path, cell_style.image_filename, &cell_style);
    frame_style = cell_style.shading_type;

    set_kind(WM_KIND_GRID);
    // Tab walks into the visible cells of grids.
    focus_grid_cells = grid_focus_cells;
    // Only the first grid set up while no scroll target exists becomes the wheel's target.
    if (!scroll_target) {
        scroll_target = this;
        mouse_wheel_count = 0;
    }
}

INT_S32 WM_GRID::visible_height() const {
    // The height left for rows between the top and bottom borders.
    return height - cell_style.border_top_gap - cell_style.border_bottom_gap;
}

bool WM_GRID::rows_fit() const {
    // The last row's bottom includes one trailing row spacing, taken off before comparing; no rows
    // always fit.
    return row_count == 0 || visible_height() >= rows[static_cast<size_t>(row_count - 1)]->bottom - cell_style.y_spacing;
}

INT_S16 WM_GRID::wheel_step() const {
    // Half the row height, rounded down, scaled and truncated: row height 15 with factor 1.5 gives
    // 7*1.5=10.5, so 10. The step never falls below 1.
    const INT_S32 step = static_cast<INT_S32>(static_cast<FLOAT_32>(row_height / 2) * grid_scroll_factor);
    return step > 0 ? narrow16(step) : 1;
}

void WM_GRID::set_row_height(INT_S16 new_height) {
    rows_per_view = 0;
    // Zero asks for the height grid_row_height computes from the cell style.
    if (new_height == 0) new_height = grid_row_height(&cell_style, nullptr);
    // The stored height excludes the row spacing and is at least 1.
    const INT_S32 h = new_height - cell_style.y_spacing;
    row_height = narrow16(h < 1 ? 1 : h);
}

void WM_GRID::set_column_widths(INT_S16 count, const INT_S16* widths) {
    // A count of zero or less keeps the current widths; null widths give every column 1.
    if (count <= 0) return;
    column_widths.assign(static_cast<size_t>(count), 1);
    if (widths)
        for (INT_S16 i = 0; i < count; ++i) column_widths[static_cast<size_t>(i)] = widths[i];
    column_count = count;
}

// Reads comma-separated widths such as "3,-40,1" into {3,-40,1} with count 3. Values are clamped
// to the 16-bit range. A field that reads as 0, or too many fields, empties the whole result, so
// "3,,1" gives count 0.
void parse_column_widths(const char* text, std::vector<INT_S16>& widths, INT_S16& count) {
    widths.clear();
    count = 0;
    if (!text || !*text) return;
    std::vector<INT_S16> parsed;
    const char* p = text;
    for (;;) {
        const char* end = p;
        while (*end && *end != ',') ++end;
        // A field reads as a decimal number after leading blanks; anything
        // after the digits is ignored, a field without digits reads as 0.
        char* stop = nullptr;
        errno = 0;
        long v = strtol(p, &stop, 10);
        if (stop == p || stop > end) v = 0;
        if (v > SHRT_MAX) v = SHRT_MAX;
        if (v < SHRT_MIN) v = SHRT_MIN;
        // Returning here skips the swap, so widths stay empty and count stays 0.
        if (v == 0 || parsed.size() >= static_cast<size_t>(SHRT_MAX)) return;
        parsed.push_back(static_cast<INT_S16>(v));
        if (!*end) break;
        p = end + 1;
    }
    widths.swap(parsed);
    count = static_cast<INT_S16>(widths.size());
}

void WM_GRID::set_column_widths_from_text(const char* text) {
    std::vector<INT_S16> widths;
    INT_S16 count = 0;
    parse_column_widths(text, widths, count);
    // Text that yields no widths leaves the current columns.
    if (count > 0) set_column_widths(count, widths.data());
}

// keep_columns keeps the column widths, column count, row height and rows_per_view; delete_rows
// relies on this.
void WM_GRID::clear_rows(bool keep_columns) {
    for (GRID_ROW* row : rows) delete row;
    rows.clear();
    delete scrollbar;
    scrollbar = nullptr;
    if (!keep_columns) {
        column_widths.clear();
        column_count = 0;
        row_height = 0;
        rows_per_view = 0;
    }
    row_count = 0;
    first_visible_row = 0;
    // -1 marks that no row is in view.
    last_visible_row = -1;
    scroll.set_int(PARAMETER_MINIMUM, 0);
    scroll.set_int(PARAMETER_MAXIMUM, 0);
    scroll.set_value(0);
    laid_out_value = 0;
    laid_out_maximum = 0;
    if (visible) show(false);
}

// Rows stay, but each one in the clamped range loses its cell objects and is rebuilt with the
// grid's current columns.
void WM_GRID::clear_cells(INT_S16 from, INT_S16 to) {
    if (from < 0) from = 0;
    for (INT_S16 r = from; r <= to && r < row_count; ++r) {
        GRID_ROW* row = rows[static_cast<size_t>(r)];
        row->clear();
        row->init(width, column_count, column_widths.empty() ? nullptr : column_widths.data(), cell_style);
    }
    if (visible) show(false);
}

// Appends rows up to index row, inclusive. bottom is cumulative: heights of 20 with spacing 2 give
// bottoms 22, 44 and 66.
bool WM_GRID::add_rows(INT_S16 row) {
    const INT_S32 ys = cell_style.y_spacing;
    const INT_S32 Hv = visible_height();
    const INT_S16 before = row_count;
    // With nothing in view, row 0 counts as the last visible row.
    if (last_visible_row == -1) last_visible_row = 0;
    rows.reserve(static_cast<size_t>(row) + 1);
    for (INT_S16 r = row_count; r <= row; ++r) {
        GRID_ROW* fresh = new GRID_ROW;
        fresh->height = new_row_height();
        fresh->top_gap = cell_style.cell_top_gap;
        fresh->inner_bottom = narrow16(fresh->height - cell_style.cell_top_gap - cell_style.cell_bottom_gap - 1);
        fresh->init(width, column_count, column_widths.empty() ? nullptr : column_widths.data(), cell_style);
        const INT_S32 above = r > 0 ? rows[static_cast<size_t>(r - 1)]->bottom : 0;
        fresh->bottom = above + fresh->height + ys;
        rows.push_back(fresh);
        row_count = narrow16(r + 1);
        // last_visible_row follows every new row whose offset from the first visible row still
        // lies within the visible height.
        if (fresh->offset(cell_style.y_spacing) - row_offset(first_visible_row) <= Hv) last_visible_row = r;
    }
    set_scroll_maximum_for_rows();
    // The scroll value grows by one row pitch for each row added.
    scroll.set_value(scroll.get_value() + (row - before + 1) * (row_height + ys));
    return true;
}

void WM_GRID::set_scroll_maximum_for_rows() {
    INT_S32 maximum = 0;
    if (row_count > 0) {
        // Content height minus visible height: a last bottom of 66 with spacing 2 and 50 visible
        // gives 14; content that fits gives 0.
        maximum = rows[static_cast<size_t>(row_count - 1)]->bottom - cell_style.y_spacing - visible_height();
        if (maximum < 0) maximum = 0;
    }
    scroll.set_int(PARAMETER_MAXIMUM, maximum);
}

void WM_GRID::size_scrollbar_slider() {
    if (!scrollbar || row_count == 0) return;
    const INT_S32 total = rows[static_cast<size_t>(row_count - 1)]->bottom - cell_style.y_spacing;
    // The slider's share of the track matches the visible share of the content: track 100, visible
    // 50, content 200 give 25, never less than the style's slider width.
    INT_S32 length = total > 0 ? static_cast<INT_S32>(static_cast<INT_S64>(scrollbar->track_length()) *
                                                      visible_height() / total)
                               : scrollbar->track_length();
    if (length < scrollbar_style.scrollbar_slider_width) length = scrollbar_style.scrollbar_slider_width;
    scrollbar->slider_length = narrow16(length);
    scrollbar->update_geometry();
    if (scrollbar->visible) scrollbar->show(false);
}

void WM_GRID::place_cell_object(WM_SCREEN_OBJECT* object, INT_S16 column, INT_S16 row) {
    INT_S16 x1, y1, x2, y2;
    cell_rect(column, row, &x1, &y1, &x2, &y2);
    // The object is sized to the cell first, then moved to its top-left corner.
    object->resize(narrow16(x2 + 1 - x1), narrow16(y2 - y1 + 1), true);
    object->move_to(x1, y1);
}

WM_SCREEN_OBJECT* WM_GRID::set_cell(INT_S16 column, INT_S16 row, WM_SCREEN_OBJECT* object) {
    // A negative row or one at max_rows or beyond is refused; max_rows -1 means no limit.
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    const bool fitted_before = rows_fit();
    if (row >= row_count && !add_rows(row)) return nullptr;
    // cell_rect spreads spare height only while all rows fit, so once this addition makes them
    // overflow, every earlier cell is placed again without that padding.
    if (fitted_before && !rows_fit() && row > 0) {
        // The odd space is no longer shared: earlier cells take their plain places.
        for (INT_S16 r = 0; r < row; ++r) {
            GRID_ROW* earlier = rows[static_cast<size_t>(r)];
            for (INT_S16 c = 0; c < earlier->cell_count; ++c)
                if (WM_SCREEN_OBJECT* cell = earlier->cells[static_cast<size_t>(c)]) place_cell_object(cell, c, r);
        }
    }
    if (object) {
        // The object takes the grid's layer before it is placed.
        object->set_layer(layer);
        if (visible) show(false);
        place_cell_object(object, column, row);
    }
    size_scrollbar_slider();
    GRID_ROW* target = rows[static_cast<size_t>(row)];
    // A column outside the row stores nothing and returns null, though rows may already have been
    // added.
    if (column < 0 || column >= target->cell_count) return nullptr;
    // Any different object already in the cell is hidden and deleted.
    target->put(column, object, true);
    return object;
}

WM_SCREEN_OBJECT* WM_GRID::get_cell(INT_S16 column, INT_S16 row) const {
    if (row < 0 || row >= row_count) return nullptr;
    const GRID_ROW* r = rows[static_cast<size_t>(row)];
    if (column < 0 || column >= r->cell_count) return nullptr;
    return r->cells[static_cast<size_t>(column)];
}

// Gives the absolute rectangle of a cell in an existing row or in a row not yet added, and returns
// whether that row is in view.
bool WM_GRID::cell_rect(INT_S16 column, INT_S16 row, INT_S16* x1, INT_S16* y1, INT_S16* x2, INT_S16* y2) {
    const INT_S32 ys = cell_style.y_spacing;
    const INT_S32 Hv = visible_height();
    const INT_S32 h = new_row_height();
    const bool exists = row >= 0 && row < row_count;
    const bool any_visible = last_visible_row >= 0 && last_visible_row < row_count && row_count > 0;
    const INT_S32 first_offset = row_count > 0 ? row_offset(first_visible_row) : 0;

    // Vertical offset.
    INT_S32 offset;
    // Rows not yet added are counted on from the last visible row's bottom in steps of the new row
    // height plus spacing, or from the top when nothing is in view.
    if (exists)
        offset = row_offset(row) - first_offset;
    else if (!any_visible)
        offset = static_cast<INT_S32>(row) * (h + ys);
    else
        offset = rows[static_cast<size_t>(last_visible_row)]->bottom + (row - last_visible_row - 1) * (h + ys);

    // Odd space, shared only while all rows fit.
    INT_S32 shift = 0, grow = 0, u_slots = 0;
    // u is how many more rows fit below the laid-out ones, at least one slot when nothing is in
    // view; pad is the height left over after those rows and their spacings.
    if (rows_fit()) {
        const INT_S32 o = any_visible ? rows[static_cast<size_t>(last_visible_row)]->bottom - first_offset : 0;
        const INT_S32 u = h + ys > 0 ? (Hv - o) / (h + ys) : 0;
        u_slots = (u == 0 && !any_visible) ? 1 : u;
        INT_S32 pad = u_slots > 0 ? Hv - o - u_slots * h - (u_slots - 1) * ys : Hv - o;
        if (pad < 0 || (cell_style.extended_flags & ssef_grid_dont_pad_odd_space)) pad = 0;
        const INT_S32 D = u + first_visible_row + last_visible_row + 1;
        const INT_S32 d = row - first_visible_row;
        // pad is split into D parts, the first rest parts one pixel larger. A row d rows below the
        // first visible one moves down by the parts above it and grows by its own: pad 7 and D 3
        // give shift 0, 3, 5 and growth 3, 2, 2.
        if (D > 0 && d >= 0 && pad > 0) {
            const INT_S32 each = pad / D, rest = pad % D;
            shift = d * each + (d < rest ? d : rest);
            grow = each + (d < rest ? 1 : 0);
        }
    }

    // Corners. The relative rectangle of an existing row, or of a row of
    // the grid's row height laid out with the grid's columns.
    INT_S16 rx1, ry1, rx2, ry2;
    // The scrolled column positions apply whenever a scroll bar exists.
    const bool scrolled = scrollbar != nullptr;
    if (exists) {
        rows[static_cast<size_t>(row)]->cell_rect(column, scrolled, &rx1, &ry1, &rx2, &ry2);
    } else {
        // A row not yet added is measured on a temporary row built as add_rows builds one.
        GRID_ROW temp;
        temp.height = narrow16(h);
        temp.top_gap = cell_style.cell_top_gap;
        temp.inner_bottom = narrow16(h - cell_style.cell_top_gap - cell_style.cell_bottom_gap - 1);
        temp.init(width, column_count, column_widths.empty() ? nullptr : column_widths.data(), cell_style);
        temp.cell_rect(column, scrolled, &rx1, &ry1, &rx2, &ry2);
    }
    const bool outside = exists ? (column < 0 || column >= rows[static_cast<size_t>(row)]->cell_count)
                                : (column < 0 || column >= column_count);
    // Cells are placed below the top border, as drawing places them.
    const INT_S32 top = y + cell_style.border_top_gap + offset + shift;
    *x1 = narrow16(x + rx1);
    *x2 = narrow16(x + rx2);
    // A column outside the row gives a zero-height rectangle at the row's top.
    if (outside) {
        *y1 = *y2 = narrow16(top);
    } else {
        *y1 = narrow16(top + ry1);
        *y2 = narrow16(top + ry2 + grow);
    }

    // In view.
    if (exists) return any_visible && row >= first_visible_row && row <= last_visible_row;
    // A row not yet added is in view if it falls within the slots that fit after the last visible
    // row: last visible 4 and two slots make rows 5 and 6 count.
    const INT_S32 after = any_visible ? last_visible_row : -1;
    return row > after && row <= after + u_slots;
}

// Rebuilds the grid without the rows from..to; an empty or out-of-range span does nothing.
void WM_GRID::delete_rows(INT_S16 from, INT_S16 to) {
    if (to < 0 || to >= row_count || to < from || from < 0) return;
    std::vector<GRID_ROW*> old;
    old.swap(rows);
    const INT_S16 old_count = row_count;
    const INT_S16 saved_height = row_height;
    row_count = 0;
    // keep_columns is true, so the row height survives here and is restored at the end.
    clear_rows(true);
    INT_S16 i = 0;
    for (INT_S16 r = 0; r < old_count; ++r) {
        if (r >= from && r <= to) continue;
        GRID_ROW* kept = old[static_cast<size_t>(r)];
        // Each kept row lends its widths and height to the grid while its cells go back in, so it
        // keeps its own layout; the grid ends with the widths of the last kept row that had cells.
        if (kept->cell_count > 0) set_column_widths(kept->cell_count, kept->widths.data());
        row_height = kept->height;
        for (INT_S16 c = 0; c < kept->cell_count; ++c) {
            WM_SCREEN_OBJECT* object = kept->cells[static_cast<size_t>(c)];
            if (!object) continue;
            // The old row stops holding the object before it is stored again.
            kept->cells[static_cast<size_t>(c)] = nullptr;
            // An object set_cell refuses is deleted, since nothing else holds it.
            if (!set_cell(c, i, object)) delete object;
        }
        // Rows with no cells are not created here; they come back only as filler when a later row
        // with cells is added.
        ++i;
    }
    for (GRID_ROW* row : old) delete row;
    row_height = saved_height;
    if (visible) show(false);
}

// Searches from row 0 forward or from the last row backward; either output pointer may be null.
bool WM_GRID::find_cell_of(WM_SCREEN_OBJECT* object, INT_S16* row, INT_S16* column, bool forward) const {
    if (!object) return false;
    for (INT_S16 n = 0; n < row_count; ++n) {
        const INT_S16 r = forward ? n : narrow16(row_count - 1 - n);
        const GRID_ROW* record = rows[static_cast<size_t>(r)];
        for (INT_S16 c = 0; c < record->cell_count; ++c) {
            if (record->cells[static_cast<size_t>(c)] == object) {
                if (row) *row = r;
                if (column) *column = c;
                return true;
            }
        }
    }
    return false;
}

INT_S16 WM_GRID::selected_rows(INT_S16* indices, INT_S16 capacity) const {
    INT_S16 count = 0;
    for (INT_S16 r = 0; r < row_count; ++r) {
        if (!rows[static_cast<size_t>(r)]->selected) continue;
        // With null indices, only the selected rows are counted.
        if (!indices) {
            ++count;
        } else if (r < capacity) {
            indices[r] = r;
            ++count;
        }
    }
    return count;
}

// Height available per row when n rows share the grid, row spacing included: height 100, spacing 2
// and borders 1 and 1 give room 100, so n=3 gives 33 with remainder 1. n=0 gives 0.
INT_S16 WM_GRID::row_pitch(INT_S16 n, INT_S16* remainder) const {
    if (remainder) *remainder = 0;
    if (n == 0) return 0;
    const INT_S32 room = height + cell_style.y_spacing - cell_style.border_top_gap - cell_style.border_bottom_gap;
    if (remainder) *remainder = narrow16(room % n);
    return narrow16(room / n);
}

void WM_GRID::move_to(INT_S16 new_x, INT_S16 new_y) {
    if (new_x == x && new_y == y) return;
    const INT_S32 dx = new_x - x, dy = new_y - y;
    // Every cell moves by the same offset as the grid before the grid itself moves.
    for (GRID_ROW* row : rows)
        for (WM_SCREEN_OBJECT* cell : row->cells)
            if (cell) cell->move_to(narrow16(cell->get_x() + dx), narrow16(cell->get_y() + dy));
    WM_SCREEN_OBJECT::move_to(new_x, new_y);
}

void WM_GRID::set_layer(INT_S16 new_layer) {
    WM_SCREEN_OBJECT::set_layer(new_layer);
    // The scroll bar and every cell follow the grid onto its layer.
    if (scrollbar) scrollbar->set_layer(new_layer);
    for (GRID_ROW* row : rows)
        for (WM_SCREEN_OBJECT* cell : row->cells)
            if (cell) cell->set_layer(new_layer);
}

void WM_GRID::remove_child(WM_SCREEN_OBJECT* child, bool destroy, bool make_relative) {
    if (!child) return;
    INT_S16 r, c;
    // A child held in a cell is hidden and its slot cleared, while the row stays; any other child
    // is handled by the base class.
    if (find_cell_of(child, &r, &c, true)) {
        child->hide(false, false);
        rows[static_cast<size_t>(r)]->cells[static_cast<size_t>(c)] = nullptr;
        if (destroy) delete child;
        return;
    }
    WM_SCREEN_OBJECT::remove_child(child, destroy, make_relative);
}

// -------------------------------------------------------------- row images

bool WM_GRID::load_row_images(const char* folder_text, const char* name, const WM_STYLE_SET* style) {
    // Slots of the style set by role: normal, over, over_highlighted,
    // highlighted, alternate.
    static const INT_S32 style_slot[GRID_IMAGE_COUNT] = {0, 4, 10, 9, 11};
    static const char* const suffix[GRID_IMAGE_COUNT] = {"", "_over", "_over_highlighted", "_highlighted",
                                                         "_alternate"};
    // A style with images supplies them directly; otherwise the images are loaded from files named
    // after name with the suffixes.
    if (style && style->has_images()) {
        for (INT_S32 i = 0; i < GRID_IMAGE_COUNT; ++i)
            if (style->frames[style_slot[i]]) row_images[i].copy(*style->frames[style_slot[i]]);
    } else if (!name || !*name) {
        release_row_images();
        return false;
    } else {
        for (INT_S32 i = 0; i < GRID_IMAGE_COUNT; ++i) {
            char full[268];
            const int n = snprintf(full, sizeof full, "%s%s", name, suffix[i]);
            // A name that with its suffix does not fit the buffer leaves that image released.
            if (n < 0 || n >= static_cast<int>(sizeof full))
                row_images[i].release();
            else
                row_images[i].load(folder_text ? folder_text : "", full, 0);
        }
    }
    // Set on all five frames, whichever way they were filled.
    for (SKIN_FRAME& frame : row_images) frame.private_pieces = 1;
    return has_row_images();
}

bool WM_GRID::load_row_images_from_folder(FOLDER* folder, const char* name, const WM_STYLE_SET* style) {
    char path[2056] = "";
    // A null folder leaves the path empty.
    if (folder) folder->get_portable_path(path, nullptr);
    return load_row_images(path, name, style);
}

void WM_GRID::release_row_images() {
    for (SKIN_FRAME& frame : row_images) frame.release();
}

// ------------------------------------------------------- style functions

INT_S16 style_set_border_width(const WM_STYLE_SET* style) {
    // The border and cell gap totals fall back as setup does: -1 takes default_border_gap for
    // borders and 0 for cell gaps.
    const INT_S16 fallback = default_border_gap(*style);
    return narrow16(gap_or(style->border_left_gap, fallback) + gap_or(style->border_right_gap, fallback));
}

INT_S16 style_set_border_height(const WM_STYLE_SET* style) {
    const INT_S16 fallback = default_border_gap(*style);
    return narrow16(gap_or(style->border_top_gap, fallback) + gap_or(style->border_bottom_gap, fallback));
}

INT_S16 style_set_cell_gap_width(const WM_STYLE_SET* style) {
    return narrow16(gap_or(style->cell_left_gap, 0) + gap_or(style->cell_right_gap, 0));
}

INT_S16 style_set_cell_gap_height(const WM_STYLE_SET* style) {
    return narrow16(gap_or(style->cell_top_gap, 0) + gap_or(style->cell_bottom_gap, 0));
}

// Border gaps and the font height come from b (a when b is null), with border fallback equal to
// the frame width alone; cell gaps and spacing come from a. Example: frame 2 with unset borders,
// font 12, cell gaps 1 and 1, spacing 2 give 2+2+12+1+1+2=20.
INT_S16 grid_row_height(const WM_STYLE_SET* a, const WM_STYLE_SET* b) {
    if (!b) b = a;
    const INT_S16 frame = frame_style_width(b->shading_type);
    IMAGE* screen = wm_screen();
    // A font height of -1 takes the screen's font height, or 0 with no screen.
    const INT_S16 font = b->font_y_sz == -1 ? (screen ? screen->font_height : 0) : b->font_y_sz;
    return narrow16(gap_or(b->border_top_gap, frame) + gap_or(b->border_bottom_gap, frame) + font +
               gap_or(a->cell_top_gap, 0) + gap_or(a->cell_bottom_gap, 0) + gap_or(a->y_spacing, 0));
}
