// Grid scrolling and input: the visible-row layout, the scroll steps of the
// grid's scroll bar, the wheel, the scroll keys and arrow-key moves between
// cells, hit testing, the per-frame passes over the visible cells, the hover
// row and resizing. Only the rows in view are walked each frame.
#include "controls/grid.h"

#include "graphics/geometry.h"
#include "platform/input.h"
#include "wm/wm_platform.h"

namespace {

// Either Control key counts, so Ctrl with Up or Down pages instead of stepping one line.
bool control_down() { return wm_is_key_down(VK_LCONTROL) || wm_is_key_down(VK_RCONTROL); }

// The first row from `from` on whose bottom is below pos; the last row when
// none is.
INT_S16 first_row_below(const WM_GRID& g, INT_S16 from, INT_S32 pos) {
    // The start hint is clamped into 0..row_count-1, so a stale first_visible_row still works.
    // With no rows the clamp yields -1, which is why callers check row_count first. Starting from
    // the previous first row keeps the walk short when the view moved only a little.
    INT_S16 c = from < 0 ? 0 : from;
    if (c >= g.row_count) c = narrow16(g.row_count - 1);
    while (c > 0 && g.rows[static_cast<size_t>(c - 1)]->bottom > pos) --c;
    while (c < g.row_count - 1 && g.rows[static_cast<size_t>(c)]->bottom <= pos) ++c;
    // A row whose bottom equals pos lies wholly above it: with bottoms 20, 40 and 60 and pos 40,
    // the result is row 2.
    return c;
}

} // namespace

// The scroll value runs opposite to the content position (pos is maximum minus value), so a
// positive amount moves the view toward the first row.
void WM_GRID::scroll_by(INT_S32 amount) { scroll.set_value(scroll.get_value() + amount); }

void WM_GRID::layout_visible_rows() {
    if (row_count == 0) {
        last_visible_row = -1;
        return;
    }
    INT_S16 focus_column = -1, focus_row = -1;
    const bool has_focus = find_focus_cell(&focus_column, &focus_row, true);
    // The value and maximum used for this layout are kept so that sync_scroll can tell when the
    // bar has moved since.
    laid_out_value = scroll.get_value();
    laid_out_maximum = scroll.get_maximum();
    const INT_S32 pos = laid_out_maximum - laid_out_value;
    const INT_S32 Hv = visible_height();

    first_visible_row = first_row_below(*this, first_visible_row, pos);
    // The bound is the view height plus the part of the first row scrolled above the view. For
    // example, Hv 100, pos 30 and a first row starting at 20 give 110, so rows starting up to 140
    // are counted.
    const INT_S32 bound = Hv + (pos - row_offset(first_visible_row));
    last_visible_row = first_visible_row;
    while (last_visible_row + 1 < row_count && row_offset(narrow16(last_visible_row + 1)) - pos <= bound)
        ++last_visible_row;
    // When even the first row starts past the bound, -1 marks an empty view, and the per-frame
    // passes check for it before walking rows.
    if (row_offset(last_visible_row) - pos > bound) last_visible_row = -1;

    if (visible && has_focus && !is_row_visible(focus_row)) {
        // The focus leaves a row scrolled out of view for the nearest fully
        // visible row in the same column.
        const INT_S16 mid = narrow16(first_visible_row + (last_visible_row - first_visible_row) / 2);
        const INT_S32 step = focus_row < mid ? -1 : 1;
        for (INT_S32 r = focus_row + step; r >= 0 && r < row_count; r += step) {
            if (!is_row_visible(narrow16(r))) continue;
            // Only the first fully visible row reached is tried; when it has no cell in that
            // column, the focus stays where it is.
            if (WM_SCREEN_OBJECT* object = get_cell(focus_column, narrow16(r))) object->take_focus();
            break;
        }
    }
    // Every layout of a shown grid ends with show(false), including layouts triggered through
    // sync_scroll.
    if (visible) show(false);
}

void WM_GRID::sync_scroll() {
    // The grid is laid out again only when the bar's value or maximum differs from the last
    // layout's; resize sets both records to -1.
    if (row_count > 0 && (scroll.get_value() != laid_out_value || scroll.get_maximum() != laid_out_maximum))
        layout_visible_rows();
}

// Gives the inclusive screen rows of a row, shifted by the scroll position while scrolling.
// Out-of-range rows return false and leave the outputs unwritten.
bool WM_GRID::row_span(INT_S16 row, INT_S16* y1, INT_S16* y2) const {
    if (row < 0 || row >= row_count) return false;
    INT_S32 top = y + cell_style.border_top_gap + row_offset(row);
    if (is_scrolling()) top -= scroll_pos();
    *y1 = narrow16(top);
    *y2 = narrow16(top + rows[static_cast<size_t>(row)]->height - 1);
    return true;
}

bool WM_GRID::is_row_visible(INT_S16 row) const {
    if (!visible || row < 0 || row >= row_count) return false;
    INT_S32 top = y + cell_style.border_top_gap + row_offset(row);
    if (is_scrolling()) top -= scroll_pos();
    const INT_S32 bottom = top + rows[static_cast<size_t>(row)]->height - 1;
    INT_S32 area_top = y + cell_style.border_top_gap;
    if (cell_style.extended_flags & ssef_grid_fix_top_row) area_top += rows[0]->height;
    const INT_S32 area_bottom = y + height - cell_style.border_bottom_gap - 1;
    // A row counts only when it lies wholly between the border gaps, and below row 0's height when
    // the top row is fixed. A partly shown row is therefore not visible.
    return top >= area_top && bottom <= area_bottom;
}

// Scans rows, then cells, for focus_object and reports the first match. With all_rows false, only
// fully visible rows in view count. The outputs are written only on success.
bool WM_GRID::find_focus_cell(INT_S16* column, INT_S16* row, bool all_rows) const {
    if (!focus_object || row_count == 0) return false;
    // Only rows in view can be fully visible.
    INT_S16 from = 0, to = narrow16(row_count - 1);
    if (!all_rows) {
        if (last_visible_row < 0) return false;
        from = first_visible_row;
        to = last_visible_row;
    }
    for (INT_S16 r = from; r <= to; ++r) {
        if (!all_rows && !is_row_visible(r)) continue;
        const GRID_ROW* record = rows[static_cast<size_t>(r)];
        for (INT_S16 c = 0; c < record->cell_count; ++c) {
            if (record->cells[static_cast<size_t>(c)] == focus_object) {
                *column = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

void WM_GRID::focus_cell(INT_S16 column, INT_S16 row) {
    if (row < 0 || row >= row_count || column < 0) return;
    WM_SCREEN_OBJECT* object = get_cell(column, row);
    // A missing cell, or one that cannot take focus, leaves both focus and scroll unchanged.
    if (!object || !object->can_take_focus()) return;
    INT_S16 previous_column = 0, previous_row = first_visible_row;
    // The scroll distance is measured from the previously focused row when one in view holds
    // focus, otherwise from the first visible row.
    if (!find_focus_cell(&previous_column, &previous_row, false)) previous_row = first_visible_row;
    object->take_focus();
    if (visible && is_row_visible(row)) return;
    // When the reference is row 0 and the target lies below it, row 1 stands in as the reference.
    if (row > 0 && previous_row == 0) previous_row = 1;
    if (previous_row >= row_count) previous_row = narrow16(row_count - 1);
    // The view shifts by the difference of bottoms. From a reference bottom of 60 to a target
    // bottom of 120 the call is scroll_by(-60), which moves pos 60 further down.
    scroll_by(rows[static_cast<size_t>(previous_row)]->bottom - rows[static_cast<size_t>(row)]->bottom);
}

void WM_GRID::scroll_to_row(INT_S16 row) {
    if (row < 0 || row >= row_count) return;
    if (!visible || !is_row_visible(row)) {
        INT_S32 view = visible_height();
        if (cell_style.extended_flags & ssef_grid_fix_top_row) view -= rows[0]->height;
        // Centres the row's bottom in the view, less the fixed row. A bottom of 500 with a 200
        // view gives p 400, clamped to 0..maximum. With maximum 1000 the value becomes 600.
        INT_S32 p = rows[static_cast<size_t>(row)]->bottom - view / 2;
        const INT_S32 maximum = scroll.get_maximum();
        if (p > maximum) p = maximum;
        if (p < 0) p = 0;
        scroll.set_value(maximum - p);
    }
    // Lays the grid out again at once, so the first and last visible rows follow the new value.
    if (visible) sync_scroll();
}

WM_SCREEN_OBJECT* WM_GRID::find_neighbour(INT_S32 direction, INT_S16 column, INT_S16 row, INT_S16* out_column,
                                          INT_S16* out_row, bool focusable_only) const {
    INT_S32 dc = 0, dr = 0;
    switch (direction) {
    case GRID_LEFT:
        dc = -1;
        break;
    case GRID_RIGHT:
        dc = 1;
        break;
    case GRID_UP:
        dr = -1;
        break;
    case GRID_DOWN:
        dr = 1;
        break;
    default:
        return nullptr;
    }
    // Sideways moves need a valid row and vertical moves a non-negative column; any other
    // direction returns null.
    if (dc != 0 && (row < 0 || row >= row_count)) return nullptr;
    if (dr != 0 && column < 0) return nullptr;
    INT_S32 c = column + dc, r = row + dr;
    while (r >= 0 && r < row_count && c >= 0) {
        // Sideways, the walk stops at the row's last cell. Vertically it passes through rows,
        // skipping those where get_cell gives nothing.
        if (dc != 0 && c >= rows[static_cast<size_t>(r)]->cell_count) break;
        WM_SCREEN_OBJECT* object = get_cell(narrow16(c), narrow16(r));
        // Hidden cells are skipped, and with focusable_only so are cells that cannot take focus.
        // The outputs are set only when a cell is found.
        if (object && object->visible && (!focusable_only || object->can_take_focus())) {
            if (out_column) *out_column = narrow16(c);
            if (out_row) *out_row = narrow16(r);
            return object;
        }
        c += dc;
        r += dr;
    }
    return nullptr;
}

INT_S32 grid_scroll_step(WM_SCROLLBAR* bar, INT_S32 part) {
    // The bar's event_id carries the grid pointer; the kind check returns 0 for a bar whose
    // event_id is not a grid.
    WM_GRID* grid = reinterpret_cast<WM_GRID*>(bar->event_id);
    if (!grid || !(grid->kind_mask & WM_KIND_GRID)) return 0;
    // A non-zero line_step or page_step replaces the row-aligned steps below.
    if ((part == WM_SCROLLBAR_MORE_BUTTON || part == WM_SCROLLBAR_LESS_BUTTON) && grid->line_step != 0)
        return grid->line_step;
    if ((part == WM_SCROLLBAR_PAGE_MORE || part == WM_SCROLLBAR_PAGE_LESS) && grid->page_step != 0)
        return grid->page_step;
    if (grid->row_count == 0) return 0;
    const INT_S32 ys = grid->cell_style.y_spacing;
    const INT_S32 Hv = grid->visible_height();
    const INT_S32 pos = grid->scroll_pos();
    const INT_S16 c = first_row_below(*grid, grid->first_visible_row, pos);
    auto bottom = [grid](INT_S32 r) { return grid->rows[static_cast<size_t>(r)]->bottom; };
    auto height = [grid](INT_S32 r) { return static_cast<INT_S32>(grid->rows[static_cast<size_t>(r)]->height); };
    // d is how far the first row in view, c, is scrolled past its top. The steps below keep a row
    // edge at the view's top.
    const INT_S32 d = pos - grid->row_offset(c);
    switch (part) {
    case WM_SCROLLBAR_MORE_BUTTON:
        // When c is partly scrolled, the step is d, which shows c's top. Otherwise it is the row
        // above plus spacing, or zero at row 0.
        if (d != 0) return d;
        return c == 0 ? 0 : height(c - 1) + ys;
    case WM_SCROLLBAR_LESS_BUTTON:
        // Steps past the rest of c so that the next row starts the view: height 20, spacing 2 and
        // d 5 give 17.
        return height(c) + ys - d;
    case WM_SCROLLBAR_PAGE_MORE: {
        if (c == 0) return d;
        // Goes back about one view: k is the highest row before c whose previous row's bottom is
        // below t. With rows of 20, no spacing, c 10 and Hv 100, t is 121, k is 6 and the step is
        // d plus 80.
        const INT_S32 t = bottom(c) - Hv + 1;
        INT_S32 k = c;
        if (bottom(c - 1) >= t) {
            k = 0;
            for (INT_S32 j = c - 1; j > 0; --j) {
                if (bottom(j - 1) < t) {
                    k = j;
                    break;
                }
            }
        }
        return d + bottom(c) - bottom(k);
    }
    case WM_SCROLLBAR_PAGE_LESS: {
        INT_S32 j = grid->row_count - 1;
        for (INT_S32 r = c + 1; r < grid->row_count; ++r) {
            // j is the first row whose bottom reaches about a view below c's bottom, else the last
            // row, and the step ends at row j-1's bottom. With rows of 20, no spacing, c 10 and Hv
            // 100, j is 15 and the step is 80 minus d.
            if (bottom(r) >= bottom(c) + Hv - 1) {
                j = r;
                break;
            }
        }
        // j is 0 only when the grid has a single row.
        if (j == 0) return 0;
        return bottom(j - 1) - bottom(c) - d;
    }
    default:
        return 0;
    }
}

int WM_GRID::process_input() {
    if (!visible) {
        // A hidden grid drops its hover row and takes no input.
        hover_row = -1;
        return 0;
    }
    // The base object handles input first. The bar and the cells run only while result stays 0,
    // but the wheel and the keys do not check it.
    int result = WM_SCREEN_OBJECT::process_input();
    const INT_S16 px = wm_mouse_x();
    const INT_S16 py = wm_mouse_y();

    // The wheel: the grid's bar (or the grid) takes it while the
    // pointer is inside; a grid without a bar scrolls itself.
    if (contains_point(px, py)) {
        WM_SCREEN_OBJECT* target = scrollbar ? static_cast<WM_SCREEN_OBJECT*>(scrollbar) : this;
        // Switching the wheel target discards wheel clicks gathered for the previous one.
        if (scroll_target != target) {
            scroll_target = target;
            mouse_wheel_count = 0;
        }
    }
    if (!scrollbar && scroll_target == this) {
        // Without a bar, the grid consumes the whole wheel count each frame, wheel_step per click.
        scroll_by(mouse_wheel_count * wheel_step());
        mouse_wheel_count = 0;
    }

    // Keys.
    if (arrow_keys) {
        // The key is only peeked, and wm_get_key removes it only when the grid uses it, so other
        // keys stay queued.
        const INT_S32 key = wm_peek_key();
        INT_S16 fc, fr;
        const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
        // Arrow keys move focus only when a fully visible cell in view holds it; otherwise they
        // may scroll through the bar below.
        if (arrow && find_focus_cell(&fc, &fr, false)) {
            wm_get_key();
            const INT_S32 direction = key == VK_LEFT ? GRID_LEFT : key == VK_RIGHT ? GRID_RIGHT
                                                           : key == VK_UP          ? GRID_UP
                                                                                   : GRID_DOWN;
            INT_S16 nc, nr;
            if (WM_SCREEN_OBJECT* next = find_neighbour(direction, fc, fr, &nc, &nr, true)) {
                next->take_focus();
                if (!is_row_visible(nr))
                    scroll_by(rows[static_cast<size_t>(fr)]->bottom - rows[static_cast<size_t>(nr)]->bottom);
            }
        } else if (scrollbar && scroll_target == scrollbar) {
            const bool ctrl = control_down();
            bool handled = true;
            switch (key) {
            case VK_PRIOR:
                scroll_by(grid_scroll_step(scrollbar, WM_SCROLLBAR_PAGE_MORE));
                break;
            case VK_NEXT:
                // The less-direction steps come back positive and are negated, because they scroll
                // toward later rows.
                scroll_by(-grid_scroll_step(scrollbar, WM_SCROLLBAR_PAGE_LESS));
                break;
            case VK_END:
                // End and Home set the extremes of the range. As the value runs opposite to pos,
                // Home's maximum puts pos at 0.
                scroll.set_value(scroll.get_minimum());
                break;
            case VK_HOME:
                scroll.set_value(scroll.get_maximum());
                break;
            case VK_UP:
                scroll_by(grid_scroll_step(scrollbar, ctrl ? WM_SCROLLBAR_PAGE_MORE : WM_SCROLLBAR_MORE_BUTTON));
                break;
            case VK_DOWN:
                scroll_by(-grid_scroll_step(scrollbar, ctrl ? WM_SCROLLBAR_PAGE_LESS : WM_SCROLLBAR_LESS_BUTTON));
                break;
            default:
                handled = false;
            }
            if (handled) {
                wm_get_key();
                show(false);
            }
        }
    }

    // The scroll bar.
    if (result == 0 && scrollbar) result = scrollbar->process_input();

    // Cells: the fixed top row over the rows scrolled beneath it, then
    // the rows in view.
    const bool fixed = (cell_style.extended_flags & ssef_grid_fix_top_row) && row_count > 0;
    INT_S16 hover = -1;
    // The fixed row is handled separately only when scrolled away from row 0; at row 0 it is
    // walked with the other rows.
    if (fixed && first_visible_row != 0) {
        GRID_ROW* top = rows[0];
        for (WM_SCREEN_OBJECT* cell : top->cells)
            if (result == 0 && cell) result = cell->process_input();
        // A hover on the fixed row takes precedence over the rows beneath it.
        if (top->contains(px, py)) hover = 0;
    }
    const INT_S32 Hv = visible_height();
    const INT_S32 content_bottom = y + height - cell_style.border_bottom_gap - 1;
    // Rows are walked only while nothing has taken input, so otherwise no hover row is found
    // beyond the fixed one.
    if (result == 0 && last_visible_row >= 0) {
        for (INT_S16 r = first_visible_row; r <= last_visible_row && r < row_count; ++r) {
            GRID_ROW* row = rows[static_cast<size_t>(r)];
            // The row that the fixed top row covers sits outside the grid.
            const bool covered = fixed && r == first_visible_row && r != 0;
            if (!covered) {
                for (WM_SCREEN_OBJECT* cell : row->cells) {
                    if (!cell || !cell->visible) continue;
                    // Cells whose middle reaches the content bottom are skipped unless they are
                    // taller than the view, so cells cut off at the bottom take no input.
                    if (cell->y + cell->height / 2 >= content_bottom && cell->height <= Hv) continue;
                    result = cell->process_input();
                    if (result != 0) break;
                }
            }
            if (hover == -1 && row->contains(px, py)) hover = r;
            if (result != 0) break;
        }
    }

    // Hover row, when the grid shows it.
    if (hover != hover_row && (row_images[GRID_IMAGE_OVER].has_image() || !colour_is_invisible(cell_style.mouse_over_colour))) {
        hover_row = hover;
        show(false);
    }
    // Picks up scroll changes made by the wheel, the keys or the bar during this pass.
    sync_scroll();
    return result;
}

int WM_GRID::update(bool popups) {
    if (!visible) return 0;
    // Same order as process_input: base, bar, fixed top row when scrolled, then rows in view,
    // stopping at the first non-zero result.
    int result = WM_SCREEN_OBJECT::update(popups);
    if (result == 0 && scrollbar) result = scrollbar->update(false);
    const bool fixed = (cell_style.extended_flags & ssef_grid_fix_top_row) && row_count > 0;
    if (result == 0 && fixed && first_visible_row != 0) {
        for (WM_SCREEN_OBJECT* cell : rows[0]->cells)
            if (result == 0 && cell) result = cell->update(false);
    }
    if (result == 0 && last_visible_row >= 0) {
        for (INT_S16 r = first_visible_row; r <= last_visible_row && r < row_count && result == 0; ++r)
            for (WM_SCREEN_OBJECT* cell : rows[static_cast<size_t>(r)]->cells)
                if (result == 0 && cell) result = cell->update(false);
    }
    sync_scroll();
    return result;
}

WM_SCREEN_OBJECT* WM_GRID::object_at(INT_S16 px, INT_S16 py) {
    if (!visible || !contains_point(px, py)) return nullptr;
    // Later hits override earlier ones: base, bar, rows in view, then the fixed top row last, so
    // it wins over the row scrolled beneath it.
    WM_SCREEN_OBJECT* found = WM_SCREEN_OBJECT::object_at(px, py);
    if (!found) found = this;
    auto ask = [&](WM_SCREEN_OBJECT* object) {
        if (!object) return;
        if (WM_SCREEN_OBJECT* hit = object->object_at(px, py)) found = hit;
    };
    ask(scrollbar);
    if (last_visible_row >= 0)
        for (INT_S16 r = first_visible_row; r <= last_visible_row && r < row_count; ++r)
            for (WM_SCREEN_OBJECT* cell : rows[static_cast<size_t>(r)]->cells) ask(cell);
    if ((cell_style.extended_flags & ssef_grid_fix_top_row) && row_count > 0 && first_visible_row != 0)
        for (WM_SCREEN_OBJECT* cell : rows[0]->cells) ask(cell);
    return found;
}

void WM_GRID::resize(INT_S16 new_width, INT_S16 new_height, bool children) {
    // An unchanged size returns early, so nothing is laid out again and the bar is not deleted.
    if (new_width == width && new_height == height) return;
    WM_SCREEN_OBJECT::resize(new_width, new_height, children);
    // The grid deletes its scroll bar and leaves scrollbar null, which the input, update and hit
    // passes check before use.
    delete scrollbar;
    scrollbar = nullptr;
    const INT_S32 ys = cell_style.y_spacing;
    const INT_S32 Hv = visible_height();
    if (rows_per_view > 0) {
        // With rows_per_view set, the row height fits that many rows, with spacing between them,
        // into the content. Height 210, border gaps 5 and 5, spacing 4 and 4 rows give 47, since
        // 4×47 + 3×4 = 200. The height never drops below 1.
        const INT_S32 h = (height - cell_style.border_top_gap - cell_style.border_bottom_gap + ys) / rows_per_view - ys;
        row_height = narrow16(h < 1 ? 1 : h);
    }
    if (row_count == 0) {
        last_visible_row = -1;
        return;
    }
    const INT_S32 old_maximum = scroll.get_maximum();
    set_scroll_maximum_for_rows();
    if (scroll.get_maximum() != old_maximum && visible) show(false);
    laid_out_value = -1;
    laid_out_maximum = -1;
    layout_visible_rows();

    // shift is the distance of the first row in view from the scroll position. Offsets in the loop
    // are taken relative to that row's offset from before the loop.
    const INT_S32 shift = is_scrolling() ? row_offset(first_visible_row) - scroll_pos() : 0;
    const INT_S32 first_offset = row_offset(first_visible_row);
    last_visible_row = -1;
    for (INT_S16 i = 0; i < row_count; ++i) {
        GRID_ROW* row = rows[static_cast<size_t>(i)];
        if (rows_per_view > 0) {
            row->height = new_row_height();
            row->top_gap = cell_style.cell_top_gap;
            row->inner_bottom = narrow16(row->height - cell_style.cell_top_gap - cell_style.cell_bottom_gap - 1);
            // Each bottom is a running total: the previous bottom plus this row's height and the
            // spacing.
            row->bottom = (i > 0 ? rows[static_cast<size_t>(i - 1)]->bottom : 0) + row->height + ys;
        }
        row->relayout(width, cell_style);
        // last_visible_row ends as the last row whose offset from the first row in view, plus
        // shift, fits in the visible height.
        if (shift + row->offset(cell_style.y_spacing) - first_offset <= Hv) last_visible_row = i;
    }
    if (rows_per_view > 0) {
        // Heights changed: the range follows them, laid out again lazily.
        set_scroll_maximum_for_rows();
        // When the new maximum differs from the laid-out one, both records are cleared so that the
        // next sync_scroll lays the grid out again.
        if (scroll.get_maximum() != laid_out_maximum) {
            laid_out_value = -1;
            laid_out_maximum = -1;
        }
    }
}
