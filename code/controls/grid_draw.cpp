// Grid drawing: the recursive draw of the grid and its cells, and what the
// grid paints itself. Painting also does the layout that depends on the
// scroll position: it makes, places and deletes the scroll bar, shares out
// the odd space below the rows, and puts every visible cell object in its
// place. Only the rows in view (and the empty slots below them) are walked.
#include "controls/grid.h"

#include "graphics/clip_scope.h"
#include "graphics/image.h"
#include "wm/dirty_rects.h"
#include "wm/frames.h"
#include "wm/object_list.h"

namespace {

// The shade colour for darkening and the second colour of shaded boxes filled with a single
// colour.
const COLOUR black = 0xFF000000;

// True for any colour that is not invisible; the painting below skips every colour for which this
// is false.
bool has_alpha(COLOUR c) { return !colour_is_invisible(c); }

// Corner radius of a band or cell: 20 from a default radius of 40 on, else
// half of it, at least 2.
INT_S16 band_radius(const RECT& area) {
    // Worked values: a default radius of 40 or more gives 20, 30 gives 15, and 3 gives 1, which is
    // raised to 2.
    const int r =
        IMAGE::default_corner_radius(narrow16(area.x0), narrow16(area.y0), narrow16(area.x1), narrow16(area.y1));
    if (r >= 40) return 20;
    return narrow16(r / 2 < 2 ? 2 : r / 2);
}

// Corner radius of the whole grid: the default, within 2..20.
INT_S16 grid_radius(INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2) {
    // Clamped: a default of 25 gives 20, a default of 1 gives 2.
    int r = IMAGE::default_corner_radius(narrow16(x1), narrow16(y1), narrow16(x2), narrow16(y2));
    if (r > 20) r = 20;
    if (r < 2) r = 2;
    return narrow16(r);
}

// Where the row was last drawn.
void store_screen_rect(GRID_ROW* row, const RECT& r) {
    row->screen_x1 = narrow16(r.x0);
    row->screen_y1 = narrow16(r.y0);
    row->screen_x2 = narrow16(r.x1);
    row->screen_y2 = narrow16(r.y1);
}

} // namespace

// The order sets the stacking: draw_content paints the grid and places every visible cell object,
// then the cells are drawn, then the scroll bar, then the children on top.
void WM_GRID::draw() {
    if (!clip_rect_active() || !visible) return;
    IMAGE* screen = wm_screen();
    if (!screen) return;
    CLIP_SCOPE saved(screen);
    const DIRTY_RECT& dirty = dirty_rects[clip_index];
    // The clip is narrowed to the dirty rectangle being redrawn, so nothing outside it is touched;
    // saved puts the old clip back when draw returns.
    saved.intersect(RECT{dirty.left, dirty.top, dirty.right, dirty.bottom});
    // A grid outside the clip or without size paints nothing, yet a pending needs_draw is still
    // cleared and drawn set, so the request does not stay pending.
    if (in_clip_rect() && width > 0 && height > 0) {
        draw_content();
        needs_draw = 0;
        drawn = 1;
    } else if (needs_draw) {
        needs_draw = 0;
        drawn = 1;
    }
    CLIP_SCOPE inside(screen);
    // The fixed top row is drawn before the content clip is set, so the clip below cannot cut it.
    const bool fixed = (cell_style.extended_flags & ssef_grid_fix_top_row) && row_count > 0;
    if (fixed)
        for (WM_SCREEN_OBJECT* cell : rows[0]->cells)
            if (cell) cell->draw();
    INT_S32 top = y + cell_style.border_top_gap;
    // The content clip starts below the fixed row plus its spacing, hiding scrolled rows as they
    // pass under it.
    if (fixed) top += rows[0]->height + cell_style.y_spacing;
    inside.intersect(RECT{x + cell_style.border_left_gap, top, x + width - 1 - cell_style.border_right_gap,
                          y + height - 1 - cell_style.border_bottom_gap});
    if (last_visible_row >= 0) {
        // The r < row_count test keeps the walk inside the row table even if last_visible_row
        // reaches past it.
        for (INT_S16 r = first_visible_row; r <= last_visible_row && r < row_count; ++r) {
            if (fixed && r == 0) continue;
            for (WM_SCREEN_OBJECT* cell : rows[static_cast<size_t>(r)]->cells)
                if (cell) cell->draw();
        }
    }
    // Restored so the scroll bar and the children are not cut by the content clip.
    inside.restore();
    if (scrollbar) scrollbar->draw();
    WM_LIST_WALK walk(children);
    // Children that are open popups are left out of this pass.
    while (WM_SCREEN_OBJECT* child = walk.next())
        if (!is_open_popup(child)) child->draw();
}

// What one draw_content works with: the style's switches, the content area
// and the row figures, the empty slots below the rows and the odd space
// shared out among them.
struct WM_GRID::DRAW_PLAN {
    IMAGE* screen = nullptr;
    INT_U32 ext = 0;
    // True when the normal row image is loaded.
    bool images = false;
    // Exactly one of lines, cells_style and plain is true; the lines type wins when both type
    // flags are set.
    bool lines = false;
    bool cells_style = false;
    bool plain = false;
    bool fixed = false;
    // Bits 4 to 7 of the style's shading flags; 0 means square corners everywhere.
    INT_U8 corners = 0;
    // The area inside the border gaps, inclusive corners.
    RECT content;
    // Height of a row not made yet, the spacing after a row, the scroll bar's width.
    INT_S32 hp = 0, ys = 0, gsw = 0;
    INT_S32 pos = 0;
    // Real rows in view and the height they take.
    INT_S32 v = 0, o = 0;
    // extra is the number of empty slots drawn below the real rows, slots the real and empty rows
    // together, odd the leftover pixels shared among the slots.
    INT_S32 extra = 0, slots = 0, odd = 0;
    // Where the first row starts, relative to the content top.
    INT_S32 start = 0;
    bool scrolling = false;
};

// The scroll decision comes before any band is measured, because it sets row 0's
// last_cell_extension and whether the scrolled column edges apply. The border is drawn last, after
// the clip is restored.
void WM_GRID::draw_content() {
    IMAGE* s = wm_screen();
    if (!s) return;
    CLIP_SCOPE saved(s);
    DRAW_PLAN plan = plan_draw(s);
    // When the rows overflow, odd stays 0 and no spare space is shared.
    if (plan.scrolling)
        place_scrollbar(plan);
    else
        share_odd_space(&plan);
    if (plan.ext & ssef_grid_only_draw_used_lines) plan.extra = 0;
    // Pixel scrolling starts the first band partly above the content top: a first visible row at
    // offset 40 with pos 55 gives start -15. With the scroll-by-line flag, start stays 0 and that
    // row sits flush at the top.
    if (plan.scrolling && !(plan.ext & ssef_grid_scroll_by_line)) plan.start = row_offset(first_visible_row) - plan.pos;
    if (plan.plain) paint_whole_grid(plan);
    walk_rows(plan);
    saved.restore();
    draw_grid_border(plan);
}

WM_GRID::DRAW_PLAN WM_GRID::plan_draw(IMAGE* screen) const {
    const WM_STYLE_SET& st = cell_style;
    DRAW_PLAN p;
    p.screen = screen;
    p.images = has_row_images();
    p.corners = static_cast<INT_U8>((st.shading_flags >> 4) & 0xF);
    p.ext = st.extended_flags;
    p.lines = (p.ext & ssef_grid_type_lines) != 0;
    p.cells_style = !p.lines && (p.ext & ssef_grid_type_cells) != 0;
    p.plain = !p.lines && !p.cells_style;
    p.fixed = (p.ext & ssef_grid_fix_top_row) && row_count > 0;
    p.content = RECT{x + st.border_left_gap, y + st.border_top_gap, x + width - 1 - st.border_right_gap,
                     y + height - 1 - st.border_bottom_gap};
    p.hp = new_row_height();
    p.ys = st.y_spacing;
    p.pos = scroll_pos();
    p.gsw = st.grid_scrollbar_width;
    p.v = last_visible_row >= 0 ? last_visible_row - first_visible_row + 1 : 0;
    // The pixels the visible rows take, spacing after the last included: rows 0 to 2 of height 30
    // with spacing 2 give bottom 96 minus offset 0, so o = 96.
    p.o = p.v > 0 ? rows[static_cast<size_t>(last_visible_row)]->bottom - row_offset(first_visible_row) : 0;

    // The empty slots below the rows.
    const INT_S32 Hv = p.content.height();
    // With rows_per_view set, the slots it asks for beyond the visible rows, never negative;
    // otherwise as many new-row pitches as fit below the rows: Hv 200, o 96 and pitch 32 give 104
    // / 32 = 3. A pitch of 0 or no room gives 0.
    if (rows_per_view > 0)
        p.extra = rows_per_view - p.v > 0 ? rows_per_view - p.v : 0;
    else
        p.extra = (p.hp + p.ys > 0 && Hv - p.o > 0) ? (Hv - p.o) / (p.hp + p.ys) : 0;
    p.slots = p.extra + p.v;
    p.scrolling = is_scrolling();
    return p;
}

// The rows fit: the room they leave is shared out and the scroll bar goes.
void WM_GRID::share_odd_space(DRAW_PLAN* plan) {
    const INT_S32 extra = plan->extra;
    // The height not covered by rows, empty slots and the spacing between the slots (none after
    // the last): 200 - 96 - 3 * 30 - 2 * 2 = 10.
    plan->odd = plan->content.height() - plan->o - extra * plan->hp - (extra > 0 ? (extra - 1) * plan->ys : 0);
    // A negative result, or the flag that turns padding off, leaves no spare space.
    if (plan->odd < 0 || (plan->ext & ssef_grid_dont_pad_odd_space)) plan->odd = 0;
    // The rows fit, so any scroll bar is deleted; deleting null does nothing.
    delete scrollbar;
    scrollbar = nullptr;
    if (plan->fixed) rows[0]->last_cell_extension = 0;
}

// The rows overflow: the scroll bar is made or moved. A fixed top row
// reaches over the column of a bar that starts below it.
void WM_GRID::place_scrollbar(const DRAW_PLAN& plan) {
    const WM_STYLE_SET& st = cell_style;
    const INT_U32 ext = plan.ext;
    INT_S32 bar_top = plan.content.y0;
    // When the bar starts below a fixed top row, that row's last cell is widened by the bar width
    // plus 1 to cover the bar's column.
    if (plan.fixed && !(ext & ssef_grid_no_scrollbar) && !(ext & ssef_grid_dont_shorten_scrollbar)) {
        rows[0]->last_cell_extension = narrow16(plan.gsw + 1);
        bar_top = plan.content.y0 + rows[0]->height + plan.ys;
    } else {
        rows[0]->last_cell_extension = 0;
    }
    // The bar is made only once; later draws only move it to the current corner, keeping the size
    // it was made with.
    if (!(ext & ssef_grid_no_scrollbar) && !scrollbar) {
        scrollbar = new WM_SCROLLBAR(narrow16(x + width - st.border_right_gap - 1 - plan.gsw), narrow16(bar_top),
                                     narrow16(x + width - st.border_right_gap - 1),
                                     narrow16(y + height - 1 - st.border_bottom_gap), &scroll, &scrollbar_style,
                                     nullptr, 0, nullptr);
        // row_height / 2 is an integer division before the scaling: row_height 31 with a factor of
        // 1.5 gives 15 * 1.5 = 22. A step below 1 leaves the bar's own wheel step in place.
        const INT_S32 step = static_cast<INT_S32>(static_cast<FLOAT_32>(row_height / 2) * grid_scroll_factor);
        if (step > 0) scrollbar->wheel_step = narrow16(step);
        scrollbar->set_layer(layer);
        // The grid's address goes into the bar's event id so grid_scroll_step can find the grid
        // from the bar.
        scrollbar->event_id = reinterpret_cast<PTR_INT_CAST>(this);
        scrollbar->step_callback = grid_scroll_step;
        size_scrollbar_slider();
    } else if (scrollbar) {
        scrollbar->move_to(narrow16(x + width - 1 - plan.gsw - st.border_right_gap), narrow16(bar_top));
    }
}

// The plain style paints the whole grid once, borders included.
void WM_GRID::paint_whole_grid(const DRAW_PLAN& plan) {
    const WM_STYLE_SET& st = cell_style;
    IMAGE* s = plan.screen;
    const INT_S16 x2 = narrow16(x + width - 1), y2 = narrow16(y + height - 1);
    const INT_U8 corners = plan.corners;
    // With row images loaded, the normal image covers the whole grid and nothing else is painted.
    if (plan.images) {
        row_images[GRID_IMAGE_NORMAL].draw(x, y, x2, y2, true, nullptr, 0, false);
        return;
    }
    const INT_S16 radius = grid_radius(x, y, x2, y2);
    // A gradient needs both colours visible; otherwise the later cases are tried.
    const bool fade = has_alpha(st.bg_colour) && has_alpha(st.fading_colour);
    // First match wins: darkening, horizontal fade, vertical fade, plain fill. An invisible
    // background colour paints nothing.
    if (st.drawing_flags & ssf_darkened_background) {
        if (corners == 0)
            s->darken(x, y, x2, y2, 50);
        else
            s->draw_shaded_box(x, y, x2, y2, radius, corners, &black, &black, 50, 3);
    } else if ((st.drawing_flags & ssf_hfading) && fade) {
        if (corners == 0)
            s->fill_horizontal_gradient(x, y, x2, y2, &st.bg_colour, &st.fading_colour, true);
        else
            s->draw_shaded_box(x, y, x2, y2, radius, corners, &st.bg_colour, &st.fading_colour, 0, 1);
    } else if ((st.drawing_flags & ssf_vfading) && fade) {
        if (corners == 0)
            s->fill_vertical_gradient(x, y, x2, y2, &st.bg_colour, &st.fading_colour, true);
        else
            s->draw_shaded_box(x, y, x2, y2, radius, corners, &st.bg_colour, &st.fading_colour, 0, 2);
    } else if (has_alpha(st.bg_colour)) {
        if (corners == 0)
            s->fill_rect(x, y, x2, y2, &st.bg_colour, true);
        else
            s->draw_shaded_box(x, y, x2, y2, radius, corners, &st.bg_colour, &black, 0, 0);
    }
}

// From the first row in view through the empty slots below the last.
void WM_GRID::walk_rows(const DRAW_PLAN& plan) {
    const WM_STYLE_SET& st = cell_style;
    const RECT& content = plan.content;
    // The template for the empty slots; only the cells style paints per column, so only it needs
    // the columns laid out.
    GRID_ROW empty;
    empty.height = narrow16(plan.hp);
    empty.top_gap = st.cell_top_gap;
    empty.inner_bottom = narrow16(plan.hp - st.cell_top_gap - st.cell_bottom_gap - 1);
    if (plan.cells_style)
        empty.init(width, column_count, column_widths.empty() ? nullptr : column_widths.data(), st);
    const INT_S32 below_fixed = plan.fixed ? content.y0 + rows[0]->height + plan.ys : content.y0;
    const bool scrolled = scrollbar != nullptr;
    INT_S32 acc = plan.start;
    // With no visible rows, first is 0 and last_real is -1, so the loop draws only the empty
    // slots.
    const INT_S32 first = last_visible_row >= 0 ? first_visible_row : 0;
    const INT_S32 last_real = last_visible_row >= 0 ? last_visible_row : first - 1;
    for (INT_S32 r = first; r <= last_real + plan.extra; ++r) {
        const bool real = r <= last_real;
        GRID_ROW* row = real ? rows[static_cast<size_t>(r)] : &empty;
        // A skipped empty row does not advance acc, so the rows after it move up into its place,
        // while d still counts it.
        if ((plan.ext & ssef_grid_only_draw_used_lines) && real && row->is_empty()) continue;
        const INT_S32 d = r - first;
        const INT_S32 odd = plan.odd, slots = plan.slots;
        // The spare pixels are dealt out from the top: odd 10 over 4 slots gives 2 each, plus 1
        // for d 0 and 1, so 3, 3, 2, 2.
        const INT_S32 share = (odd > 0 && slots > 0) ? odd / slots + (d < odd % slots ? 1 : 0) : 0;
        // A fixed top row takes the place of the first row in view and is always painted at the
        // content top.
        const bool fixed_here = plan.fixed && r == first;
        GRID_ROW* painted = fixed_here ? rows[0] : row;
        const INT_S32 painted_index = fixed_here ? 0 : (real ? r : -1);
        const bool hover = painted_index >= 0 && painted_index == hover_row;
        const bool odd_position = !fixed_here && (d % 2) == 1;

        // When the first row in view is not row 0, it sits under row 0, and its objects are moved
        // out of sight.
        if (fixed_here && first != 0) park_covered_row(row, content.y0, scrolled);
        CLIP_SCOPE row_clip(plan.screen, RECT{content.x0, fixed_here ? content.y0 : below_fixed, content.x1,
                                              content.y1});
        const INT_S32 band_top = content.y0 + (fixed_here ? 0 : acc);
        // In the lines style the band stops short of the scroll bar, except where the last cell is
        // extended to cover its column.
        const INT_S32 band_right =
            plan.lines ? content.x1 - (scrolled ? plan.gsw : 0) + painted->last_cell_extension : content.x1;
        const RECT band{content.x0, band_top, band_right, band_top + painted->height + share - 1};
        store_screen_rect(painted, band);
        // Under a fixed row, acc moves by the covered row's height, so the rows below sit where
        // the scroll position puts them.
        acc += (fixed_here ? row->height : painted->height) + share + plan.ys;

        paint_row(plan, painted, band, share, scrolled, hover, odd_position);
        if (painted != &empty) place_row_objects(painted, band, share, scrolled);
    }
}

// Row 0 covers the first row in view: that row's objects wait just above the
// content area, at their full width and their row's height.
void WM_GRID::park_covered_row(GRID_ROW* row, INT_S32 content_top, bool scrolled) {
    for (INT_S16 c = 0; c < row->cell_count; ++c) {
        WM_SCREEN_OBJECT* cell = row->cells[static_cast<size_t>(c)];
        if (!cell) continue;
        INT_S16 rx1, ry1, rx2, ry2;
        row->cell_rect(c, scrolled, &rx1, &ry1, &rx2, &ry2);
        // Parked one row height above the content top, so the content clip hides them.
        cell->move_to(narrow16(x + rx1), narrow16(content_top - row->height));
        cell->resize(narrow16(rx2 - rx1 + 1), row->height, true);
    }
}

RECT WM_GRID::cell_box(const GRID_ROW* row, INT_S16 column, const RECT& band, INT_S32 share, bool scrolled) const {
    INT_S16 rx1, ry1, rx2, ry2;
    row->cell_rect(column, scrolled, &rx1, &ry1, &rx2, &ry2);
    // A band at y 100 with top_gap 2, inner_bottom 24 and share 3 gives a cell from 102 to 127;
    // the share lengthens every cell of the row.
    return RECT{x + rx1, band.y0 + row->top_gap, x + rx2, band.y0 + row->inner_bottom + share};
}

void WM_GRID::paint_row(const DRAW_PLAN& plan, GRID_ROW* painted, const RECT& band, INT_S32 share, bool scrolled,
                        bool hover, bool odd_position) {
    const bool selected = painted->selected != 0;
    if (plan.lines) {
        paint_background(plan, band, hover, selected, odd_position);
        paint_two_tone_and_underline(plan, band, selected, odd_position, false);
    } else if (plan.cells_style) {
        // Every slot is painted, empty or not; the last one's rectangle stays.
        for (INT_S16 c = 0; c < painted->cell_count; ++c) {
            const RECT cell = cell_box(painted, c, band, share, scrolled);
            paint_background(plan, cell, hover, selected, odd_position);
            paint_two_tone_and_underline(plan, cell, selected, odd_position, false);
            // Each pass overwrites the row's stored rectangle, so the last slot's rectangle is
            // what stays.
            store_screen_rect(painted, cell);
        }
    } else {
        // The plain style has already painted the whole grid, so only a selected band is painted
        // here.
        if (selected) paint_selected(plan, band, hover);
        paint_two_tone_and_underline(plan, band, selected, odd_position, true);
    }
}

void WM_GRID::place_row_objects(GRID_ROW* row, const RECT& band, INT_S32 share, bool scrolled) {
    for (INT_S16 c = 0; c < row->cell_count; ++c) {
        WM_SCREEN_OBJECT* object = row->cells[static_cast<size_t>(c)];
        if (!object) continue;
        const RECT cell = cell_box(row, c, band, share, scrolled);
        object->move_to(narrow16(cell.x0), narrow16(cell.y0));
        object->resize(narrow16(cell.width()), narrow16(cell.height()), true);
    }
}

// The background of a band or cell (lines and cells styles): the row image,
// else the first colour that applies.
void WM_GRID::paint_background(const DRAW_PLAN& plan, const RECT& r, bool hover, bool selected, bool odd_position) {
    const WM_STYLE_SET& st = cell_style;
    IMAGE* s = plan.screen;
    const INT_S16 x0 = narrow16(r.x0), y0 = narrow16(r.y0), x1 = narrow16(r.x1), y1 = narrow16(r.y1);
    if (plan.images) {
        SKIN_FRAME* frame = nullptr;
        // Row image choice: hover with selection, hover, selection, odd position, then the normal
        // image, each only when loaded.
        if (hover && selected && row_images[GRID_IMAGE_OVER_HIGHLIGHTED].has_image())
            frame = &row_images[GRID_IMAGE_OVER_HIGHLIGHTED];
        else if (hover && row_images[GRID_IMAGE_OVER].has_image())
            frame = &row_images[GRID_IMAGE_OVER];
        else if (selected && row_images[GRID_IMAGE_HIGHLIGHTED].has_image())
            frame = &row_images[GRID_IMAGE_HIGHLIGHTED];
        else if (odd_position && row_images[GRID_IMAGE_ALTERNATE].has_image())
            frame = &row_images[GRID_IMAGE_ALTERNATE];
        else
            frame = &row_images[GRID_IMAGE_NORMAL];
        frame->draw(x0, y0, x1, y1, true, nullptr, 0, false);
        return;
    }
    COLOUR colour = COLOUR_INVISIBLE;
    bool darken = false;
    // Colour choice: hover, selection, darkened background, background; if none applies, nothing
    // is painted.
    if (hover && has_alpha(st.mouse_over_colour))
        colour = st.mouse_over_colour;
    else if (selected && has_alpha(st.highlight_colour))
        colour = st.highlight_colour;
    else if (st.drawing_flags & ssf_darkened_background)
        darken = true;
    else if (has_alpha(st.bg_colour))
        colour = st.bg_colour;
    else
        return;
    if (plan.corners == 0) {
        if (darken)
            s->darken(x0, y0, x1, y1, 50);
        else
            s->fill_rect(x0, y0, x1, y1, &colour, true);
    } else {
        const INT_S16 radius = band_radius(r);
        if (darken)
            s->draw_shaded_box(x0, y0, x1, y1, radius, plan.corners, &black, &black, 50, 3);
        else
            s->draw_shaded_box(x0, y0, x1, y1, radius, plan.corners, &colour, &black, 0, 0);
    }
}

// The band of a selected row in the plain style.
void WM_GRID::paint_selected(const DRAW_PLAN& plan, const RECT& r, bool hover) {
    const WM_STYLE_SET& st = cell_style;
    const INT_S16 x0 = narrow16(r.x0), y0 = narrow16(r.y0), x1 = narrow16(r.x1), y1 = narrow16(r.y1);
    if (plan.images) {
        SKIN_FRAME* frame = nullptr;
        if (hover && row_images[GRID_IMAGE_OVER_HIGHLIGHTED].has_image())
            frame = &row_images[GRID_IMAGE_OVER_HIGHLIGHTED];
        else if (row_images[GRID_IMAGE_HIGHLIGHTED].has_image())
            frame = &row_images[GRID_IMAGE_HIGHLIGHTED];
        if (frame) frame->draw(x0, y0, x1, y1, true, nullptr, 0, false);
        return;
    }
    COLOUR colour = COLOUR_INVISIBLE;
    if (hover && has_alpha(st.mouse_over_colour))
        colour = st.mouse_over_colour;
    else if (has_alpha(st.highlight_colour))
        colour = st.highlight_colour;
    else
        return;
    if (plan.corners == 0)
        plan.screen->fill_rect(x0, y0, x1, y1, &colour, true);
    else
        plan.screen->draw_shaded_box(x0, y0, x1, y1, band_radius(r), plan.corners, &colour, &black, 0, 0);
}

void WM_GRID::paint_two_tone_and_underline(const DRAW_PLAN& plan, const RECT& r, bool selected, bool odd_position,
                                           bool default_radius) {
    const WM_STYLE_SET& st = cell_style;
    IMAGE* s = plan.screen;
    const INT_S16 x0 = narrow16(r.x0), y0 = narrow16(r.y0), x1 = narrow16(r.x1), y1 = narrow16(r.y1);
    // Only odd, unselected positions are darkened, and only with a non-zero two_tone_value.
    if ((plan.ext & ssef_grid_two_tone) && !selected && odd_position && two_tone_value != 0) {
        if (plan.corners == 0)
            s->darken(x0, y0, x1, y1, two_tone_value);
        else
            s->draw_shaded_box(x0, y0, x1, y1, default_radius ? -1 : band_radius(r), plan.corners, &black, &black,
                               two_tone_value, 3);
    }
    // The underline fills the spacing gap just below the rectangle, rows r.y1 + 1 to r.y1 +
    // y_spacing.
    if ((plan.ext & ssef_grid_underline_y_spacing) && plan.ys != 0 && has_alpha(st.underline_colour))
        s->fill_rect(x0, narrow16(r.y1 + 1), x1, narrow16(r.y1 + plan.ys), &st.underline_colour, true);
}

void WM_GRID::draw_grid_border(const DRAW_PLAN& plan) {
    const WM_STYLE_SET& st = cell_style;
    if (plan.images || !(st.drawing_flags & ssf_draw_border)) return;
    // The indented bit is taken from the drawing flags, not the shading flags.
    INT_U16 frame_flags = static_cast<INT_U16>(st.shading_flags & ~FRAME_INDENTED);
    if (st.drawing_flags & ssf_indent_border) frame_flags |= FRAME_INDENTED;
    // The global frame line colour is swapped for the text colour only during this frame and
    // restored afterwards.
    const COLOUR saved_line = frame_line_colour;
    if (st.drawing_flags & ssf_use_text_colour_for_outline) frame_line_colour = st.fg_colour;
    const INT_S16 x2 = narrow16(x + width - 1), y2 = narrow16(y + height - 1);
    draw_frame(x, y, x2, y2, frame_flags, &st.bg_colour, 1, grid_radius(x, y, x2, y2));
    frame_line_colour = saved_line;
}
