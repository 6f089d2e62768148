// Grid drawing: the recursive draw of the grid and its cells, and what the
// grid paints itself. Painting also does the layout that depends on the
// scroll position: it makes, places and deletes the scroll bar, shares out
// the odd space below the rows, and puts every visible cell object in its
// place. Only the rows in view (and the empty slots below them) are walked.
#include "controls/grid.h"

#include "graphics/image.h"
#include "wm/dirty_rects.h"
#include "wm/frames.h"
#include "wm/object_list.h"

namespace {

const COLOUR black = 0xFF000000;

INT_S16 s16(INT_S32 v) { return static_cast<INT_S16>(v); }
bool has_alpha(COLOUR c) { return !colour_is_invisible(c); }

struct SAVED_CLIP {
    INT_S16 x0, y0, x1, y1;
    explicit SAVED_CLIP(const IMAGE* i) : x0(i->clip_x0), y0(i->clip_y0), x1(i->clip_x1), y1(i->clip_y1) {}
    void restore(IMAGE* i) const {
        i->clip_x0 = x0;
        i->clip_y0 = y0;
        i->clip_x1 = x1;
        i->clip_y1 = y1;
    }
};

// Corner radius of a band or cell: 20 from a default radius of 40 on, else
// half of it, at least 2.
INT_S16 band_radius(INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2) {
    const int r = IMAGE::default_corner_radius(s16(x1), s16(y1), s16(x2), s16(y2));
    if (r >= 40) return 20;
    return s16(r / 2 < 2 ? 2 : r / 2);
}

// Corner radius of the whole grid: the default, within 2..20.
INT_S16 grid_radius(INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2) {
    int r = IMAGE::default_corner_radius(s16(x1), s16(y1), s16(x2), s16(y2));
    if (r > 20) r = 20;
    if (r < 2) r = 2;
    return s16(r);
}

struct RECT {
    INT_S32 x1, y1, x2, y2;
};

} // namespace

void WM_GRID::draw() {
    if (!clip_rect_active() || !visible) return;
    IMAGE* screen = wm_screen();
    if (!screen) return;
    SAVED_CLIP saved(screen);
    const DIRTY_RECT& dirty = dirty_rects[clip_index];
    screen->intersect_clip(dirty.left, dirty.top, dirty.right, dirty.bottom);
    if (in_clip_rect() && width > 0 && height > 0) {
        draw_content();
        needs_draw = 0;
        drawn = 1;
    } else if (needs_draw) {
        needs_draw = 0;
        drawn = 1;
    }
    SAVED_CLIP inside(screen);
    const bool fixed = (cell_style.extended_flags & ssef_grid_fix_top_row) && row_count > 0;
    if (fixed)
        for (WM_SCREEN_OBJECT* cell : rows[0]->cells)
            if (cell) cell->draw();
    INT_S32 top = y + cell_style.border_top_gap;
    if (fixed) top += rows[0]->height + cell_style.y_spacing;
    screen->intersect_clip(s16(x + cell_style.border_left_gap), s16(top),
                           s16(x + width - 1 - cell_style.border_right_gap),
                           s16(y + height - 1 - cell_style.border_bottom_gap));
    if (last_visible_row >= 0) {
        for (INT_S16 r = first_visible_row; r <= last_visible_row && r < row_count; ++r) {
            if (fixed && r == 0) continue;
            for (WM_SCREEN_OBJECT* cell : rows[static_cast<size_t>(r)]->cells)
                if (cell) cell->draw();
        }
    }
    inside.restore(screen);
    if (scrollbar) scrollbar->draw();
    WM_LIST_WALK walk(children);
    while (WM_SCREEN_OBJECT* child = walk.next())
        if (!is_open_popup(child)) child->draw();
    saved.restore(screen);
}

void WM_GRID::draw_content() {
    IMAGE* s = wm_screen();
    if (!s) return;
    SAVED_CLIP saved(s);
    const WM_STYLE_SET& st = cell_style;
    const bool images = has_row_images();
    const INT_U8 corners = static_cast<INT_U8>((st.shading_flags >> 4) & 0xF);
    const INT_U32 ext = st.extended_flags;
    const bool lines = (ext & ssef_grid_type_lines) != 0;
    const bool cells_style = !lines && (ext & ssef_grid_type_cells) != 0;
    const bool plain = !lines && !cells_style;
    const bool fixed = (ext & ssef_grid_fix_top_row) && row_count > 0;

    const INT_S32 cl = x + st.border_left_gap, cr = x + width - 1 - st.border_right_gap;
    const INT_S32 ct = y + st.border_top_gap, cb = y + height - 1 - st.border_bottom_gap;
    const INT_S32 Hv = cb - ct + 1;
    const INT_S32 hp = new_row_height();
    const INT_S32 ys = st.y_spacing;
    const INT_S32 pos = scroll_pos();
    const INT_S32 gsw = st.grid_scrollbar_width;
    const INT_S32 v = last_visible_row >= 0 ? last_visible_row - first_visible_row + 1 : 0;
    const INT_S32 o = v > 0 ? rows[static_cast<size_t>(last_visible_row)]->bottom - row_offset(first_visible_row) : 0;

    // Preparation: the empty slots below the rows, the odd space and the bar.
    INT_S32 extra;
    if (rows_per_view > 0)
        extra = rows_per_view - v > 0 ? rows_per_view - v : 0;
    else
        extra = (hp + ys > 0 && Hv - o > 0) ? (Hv - o) / (hp + ys) : 0;
    const INT_S32 slots = extra + v;
    const bool scrolling = is_scrolling();
    INT_S32 odd = 0;
    if (!scrolling) {
        odd = Hv - o - extra * hp - (extra > 0 ? (extra - 1) * ys : 0);
        if (odd < 0 || (ext & ssef_grid_dont_pad_odd_space)) odd = 0;
        delete scrollbar;
        scrollbar = nullptr;
        if (fixed) rows[0]->last_cell_extension = 0;
    } else {
        INT_S32 bar_top = ct;
        if (fixed && !(ext & ssef_grid_no_scrollbar) && !(ext & ssef_grid_dont_shorten_scrollbar)) {
            rows[0]->last_cell_extension = s16(gsw + 1);
            bar_top = ct + rows[0]->height + ys;
        } else {
            rows[0]->last_cell_extension = 0;
        }
        if (!(ext & ssef_grid_no_scrollbar) && !scrollbar) {
            scrollbar = new WM_SCROLLBAR(s16(x + width - st.border_right_gap - 1 - gsw), s16(bar_top),
                                         s16(x + width - st.border_right_gap - 1),
                                         s16(y + height - 1 - st.border_bottom_gap), &scroll, &scrollbar_style,
                                         nullptr, 0, nullptr);
            const INT_S32 step = static_cast<INT_S32>(static_cast<FLOAT_32>(row_height / 2) * grid_scroll_factor);
            if (step > 0) scrollbar->wheel_step = s16(step);
            scrollbar->set_layer(layer);
            scrollbar->event_id = reinterpret_cast<PTR_INT_CAST>(this);
            scrollbar->step_callback = grid_scroll_step;
            size_scrollbar_slider();
        } else if (scrollbar) {
            scrollbar->move_to(s16(x + width - 1 - gsw - st.border_right_gap), s16(bar_top));
        }
    }
    if (ext & ssef_grid_only_draw_used_lines) extra = 0;
    const INT_S32 start = (scrolling && !(ext & ssef_grid_scroll_by_line)) ? row_offset(first_visible_row) - pos : 0;

    // Background colour of a band or cell in colour mode, first that applies.
    auto paint_background = [&](const RECT& r, bool hover, bool selected, bool odd_position) {
        if (images) {
            SKIN_FRAME* frame = nullptr;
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
            frame->draw(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), true, nullptr, 0, false);
            return;
        }
        COLOUR colour = COLOUR_INVISIBLE;
        bool darken = false;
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
        if (corners == 0) {
            if (darken)
                s->darken(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), 50);
            else
                s->fill_rect(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), &colour, true);
        } else {
            const INT_S16 radius = band_radius(r.x1, r.y1, r.x2, r.y2);
            if (darken)
                s->draw_shaded_box(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), radius, corners, &black, &black, 50, 3);
            else
                s->draw_shaded_box(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), radius, corners, &colour, &black, 0, 0);
        }
    };
    // The band of a selected row in the plain style.
    auto paint_selected = [&](const RECT& r, bool hover) {
        if (images) {
            SKIN_FRAME* frame = nullptr;
            if (hover && row_images[GRID_IMAGE_OVER_HIGHLIGHTED].has_image())
                frame = &row_images[GRID_IMAGE_OVER_HIGHLIGHTED];
            else if (row_images[GRID_IMAGE_HIGHLIGHTED].has_image())
                frame = &row_images[GRID_IMAGE_HIGHLIGHTED];
            if (frame) frame->draw(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), true, nullptr, 0, false);
            return;
        }
        COLOUR colour = COLOUR_INVISIBLE;
        if (hover && has_alpha(st.mouse_over_colour))
            colour = st.mouse_over_colour;
        else if (has_alpha(st.highlight_colour))
            colour = st.highlight_colour;
        else
            return;
        if (corners == 0)
            s->fill_rect(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), &colour, true);
        else
            s->draw_shaded_box(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), band_radius(r.x1, r.y1, r.x2, r.y2),
                               corners, &colour, &black, 0, 0);
    };
    auto two_tone_and_underline = [&](const RECT& r, bool selected, bool odd_position, bool default_radius) {
        if ((ext & ssef_grid_two_tone) && !selected && odd_position && two_tone_value != 0) {
            if (corners == 0)
                s->darken(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2), two_tone_value);
            else
                s->draw_shaded_box(s16(r.x1), s16(r.y1), s16(r.x2), s16(r.y2),
                                   default_radius ? -1 : band_radius(r.x1, r.y1, r.x2, r.y2), corners, &black,
                                   &black, two_tone_value, 3);
        }
        if ((ext & ssef_grid_underline_y_spacing) && ys != 0 && has_alpha(st.underline_colour))
            s->fill_rect(s16(r.x1), s16(r.y2 + 1), s16(r.x2), s16(r.y2 + ys), &st.underline_colour, true);
    };

    // Plain style: the whole grid is painted once.
    if (plain) {
        const RECT all{x, y, x + width - 1, y + height - 1};
        if (images) {
            row_images[GRID_IMAGE_NORMAL].draw(x, y, s16(all.x2), s16(all.y2), true, nullptr, 0, false);
        } else {
            const INT_S16 radius = grid_radius(all.x1, all.y1, all.x2, all.y2);
            const bool fade = has_alpha(st.bg_colour) && has_alpha(st.fading_colour);
            if (st.drawing_flags & ssf_darkened_background) {
                if (corners == 0)
                    s->darken(x, y, s16(all.x2), s16(all.y2), 50);
                else
                    s->draw_shaded_box(x, y, s16(all.x2), s16(all.y2), radius, corners, &black, &black, 50, 3);
            } else if ((st.drawing_flags & ssf_hfading) && fade) {
                if (corners == 0)
                    s->fill_horizontal_gradient(x, y, s16(all.x2), s16(all.y2), &st.bg_colour, &st.fading_colour, true);
                else
                    s->draw_shaded_box(x, y, s16(all.x2), s16(all.y2), radius, corners, &st.bg_colour,
                                       &st.fading_colour, 0, 1);
            } else if ((st.drawing_flags & ssf_vfading) && fade) {
                if (corners == 0)
                    s->fill_vertical_gradient(x, y, s16(all.x2), s16(all.y2), &st.bg_colour, &st.fading_colour, true);
                else
                    s->draw_shaded_box(x, y, s16(all.x2), s16(all.y2), radius, corners, &st.bg_colour,
                                       &st.fading_colour, 0, 2);
            } else if (has_alpha(st.bg_colour)) {
                if (corners == 0)
                    s->fill_rect(x, y, s16(all.x2), s16(all.y2), &st.bg_colour, true);
                else
                    s->draw_shaded_box(x, y, s16(all.x2), s16(all.y2), radius, corners, &st.bg_colour, &black, 0, 0);
            }
        }
    }

    // The row walk.
    GRID_ROW empty;
    empty.height = s16(hp);
    empty.top_gap = st.cell_top_gap;
    empty.inner_bottom = s16(hp - st.cell_top_gap - st.cell_bottom_gap - 1);
    if (cells_style) empty.init(width, column_count, column_widths.empty() ? nullptr : column_widths.data(), st);
    const INT_S32 below_fixed = fixed ? ct + rows[0]->height + ys : ct;
    const bool scrolled = scrollbar != nullptr;
    INT_S32 acc = start;
    const INT_S32 first = last_visible_row >= 0 ? first_visible_row : 0;
    const INT_S32 last_real = last_visible_row >= 0 ? last_visible_row : first - 1;
    for (INT_S32 r = first; r <= last_real + extra; ++r) {
        const bool real = r <= last_real;
        GRID_ROW* row = real ? rows[static_cast<size_t>(r)] : &empty;
        if ((ext & ssef_grid_only_draw_used_lines) && real && row->is_empty()) continue;
        const INT_S32 d = r - first;
        const INT_S32 share = (odd > 0 && slots > 0) ? odd / slots + (d < odd % slots ? 1 : 0) : 0;
        const bool fixed_here = fixed && r == first;
        GRID_ROW* painted = fixed_here ? rows[0] : row;
        const INT_S32 painted_index = fixed_here ? 0 : (real ? r : -1);
        const bool hover = painted_index >= 0 && painted_index == hover_row;
        const bool selected = painted->selected != 0;
        const bool odd_position = !fixed_here && (d % 2) == 1;

        if (fixed_here && first != 0) {
            // Row 0 covers the first visible row: its objects wait above the
            // content area.
            for (INT_S16 c = 0; c < row->cell_count; ++c) {
                WM_SCREEN_OBJECT* cell = row->cells[static_cast<size_t>(c)];
                if (!cell) continue;
                INT_S16 rx1, ry1, rx2, ry2;
                row->cell_rect(c, scrolled, &rx1, &ry1, &rx2, &ry2);
                cell->move_to(s16(x + rx1), s16(ct - row->height));
                cell->resize(s16(rx2 - rx1 + 1), row->height, true);
            }
        }

        s->intersect_clip(s16(cl), s16(fixed_here ? ct : below_fixed), s16(cr), s16(cb));
        const INT_S32 band_top = ct + (fixed_here ? 0 : acc);
        RECT band{cl, band_top, lines ? cr - (scrolled ? gsw : 0) + painted->last_cell_extension : cr,
                  band_top + painted->height + share - 1};
        painted->screen_x1 = s16(band.x1);
        painted->screen_y1 = s16(band.y1);
        painted->screen_x2 = s16(band.x2);
        painted->screen_y2 = s16(band.y2);
        acc += (fixed_here ? row->height : painted->height) + share + ys;

        // Cells of the painted row.
        auto cell_of = [&](INT_S16 c) {
            INT_S16 rx1, ry1, rx2, ry2;
            painted->cell_rect(c, scrolled, &rx1, &ry1, &rx2, &ry2);
            return RECT{x + rx1, band.y1 + painted->top_gap, x + rx2, band.y1 + painted->inner_bottom + share};
        };
        if (lines) {
            paint_background(band, hover, selected, odd_position);
            two_tone_and_underline(band, selected, odd_position, false);
        } else if (cells_style) {
            for (INT_S16 c = 0; c < painted->cell_count; ++c) {
                const RECT cell = cell_of(c);
                paint_background(cell, hover, selected, odd_position);
                two_tone_and_underline(cell, selected, odd_position, false);
                painted->screen_x1 = s16(cell.x1);
                painted->screen_y1 = s16(cell.y1);
                painted->screen_x2 = s16(cell.x2);
                painted->screen_y2 = s16(cell.y2);
            }
        } else {
            if (selected) paint_selected(band, hover);
            two_tone_and_underline(band, selected, odd_position, true);
        }
        if (painted != &empty) {
            for (INT_S16 c = 0; c < painted->cell_count; ++c) {
                WM_SCREEN_OBJECT* object = painted->cells[static_cast<size_t>(c)];
                if (!object) continue;
                const RECT cell = cell_of(c);
                object->move_to(s16(cell.x1), s16(cell.y1));
                object->resize(s16(cell.x2 - cell.x1 + 1), s16(cell.y2 - cell.y1 + 1), true);
            }
        }
        saved.restore(s);
    }
    saved.restore(s);
    if (!images && (st.drawing_flags & ssf_draw_border)) {
        INT_U16 frame_flags = static_cast<INT_U16>(st.shading_flags & ~FRAME_INDENTED);
        if (st.drawing_flags & ssf_indent_border) frame_flags |= FRAME_INDENTED;
        const COLOUR saved_line = frame_line_colour;
        if (st.drawing_flags & ssf_use_text_colour_for_outline) frame_line_colour = st.fg_colour;
        draw_frame(x, y, s16(x + width - 1), s16(y + height - 1), frame_flags, &st.bg_colour, 1,
                   grid_radius(x, y, x + width - 1, y + height - 1));
        frame_line_colour = saved_line;
    }
}
