/*
 * Draws into an IMAGE's pixels: solid and blended rectangle fills, clearing, vertical and
 * horizontal gradients, darkening, XOR outlines, lines of any thickness, quarter-circle corner
 * arcs and rounded rectangles. Most drawers call require_pixels, cut their rectangle down with
 * clip_rect (or read the bounds through drawable_area), mark the touched area dirty and then write
 * rows through pixel_at and the pixel_row helpers. Lines, arcs and rounded rectangles all end in
 * plot_line, which steps along the line one pixel at a time and skips any pixel outside the
 * drawable area.
 */
#include "graphics/image.h"

#include "foundation/error_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Lines, XOR rectangles and corner arcs stop the program through fatal_error when handed a colour
// that colour_is_invisible reports, rather than drawing nothing.
void require_visible(COLOUR colour) {
    if (colour_is_invisible(colour)) fatal_error(FATAL_INVISIBLE_COLOUR, nullptr);
}

// One channel of a gradient at distance k of span s; s 0 gives the first colour.
INT_U32 gradient_channel(COLOUR from, COLOUR to, int shift, INT_S32 k, INT_S32 s) {
    // Linear interpolation in integers, truncating toward zero: from 0 to 255 at k 1 of s 2 gives
    // 0 + 255 * 1 / 2 = 127, and from 255 to 0 gives 255 - 127 = 128; with k in 0..s the result
    // stays in 0..255.
    INT_S32 a = static_cast<INT_S32>((from >> shift) & 0xFF);
    INT_S32 b = static_cast<INT_S32>((to >> shift) & 0xFF);
    if (s == 0) return static_cast<INT_U32>(a);
    return static_cast<INT_U32>(a + (b - a) * k / s);
}

// Each of the four bytes is interpolated on its own, including the top byte that holds alpha, so a
// gradient can fade its opacity as well as its colour.
COLOUR gradient_colour(COLOUR from, COLOUR to, INT_S32 k, INT_S32 s) {
    return (gradient_channel(from, to, 24, k, s) << 24) | (gradient_channel(from, to, 16, k, s) << 16) |
           (gradient_channel(from, to, 8, k, s) << 8) | gradient_channel(from, to, 0, k, s);
}

} // namespace

// Expects a rectangle that clip_rect has already produced, with x0 <= x1; it checks nothing and
// writes n = x1 - x0 + 1 pixels on each row.
void IMAGE::store_rect(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, COLOUR colour) {
    INT_S32 n = x1 - x0 + 1;
    for (INT_S32 py = y0; py <= y1; py++) pixel_row_fill(pixel_at(x0, py), n, colour);
}

void IMAGE::fill_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, bool blend) {
    INT_S32 ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    require_pixels();
    // clip_rect narrows the four values in place to the visible part and returns false when
    // nothing is left; the dirty mark and the fill both use the narrowed values.
    if (!clip_rect(ax0, ay0, ax1, ay1)) return;
    COLOUR c = *colour;
    // Blending an invisible colour changes nothing, so the call returns before it even marks the
    // area dirty.
    if (blend && colour_is_invisible(c)) return;
    mark_dirty(ax0, ay0, ax1, ay1);
    // A colour at least as opaque as alpha_threshold is stored as it is even when blending is
    // asked for, and the plain row fill replaces the blend.
    if (!blend || colour_alpha(c) >= alpha_threshold) {
        store_rect(ax0, ay0, ax1, ay1, c);
        return;
    }
    for (INT_S32 py = ay0; py <= ay1; py++) pixel_row_blend_colour(pixel_at(ax0, py), ax1 - ax0 + 1, c);
}

void IMAGE::clear(const COLOUR* colour, bool whole) {
    if (!whole) {
        // Without whole, the current clip still applies, so only its part of the image is filled;
        // clear_clip_area relies on this.
        fill_rect(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1), colour, false);
        return;
    }
    if (width <= 0 || height <= 0) return;
    INT_S16 sx0 = clip_x0, sx1 = clip_x1, sy0 = clip_y0, sy1 = clip_y1;
    INT_U8 saved_enabled = clip_enabled;
    // With whole, the clip is widened to the full image and enabled for this one fill. The four
    // bounds and the enabled flag are then put back field by field, so any clip the caller had set
    // survives the call.
    set_clip(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1));
    clip_enabled = 1;
    fill_rect(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1), colour, false);
    clip_x0 = sx0;
    clip_x1 = sx1;
    clip_y0 = sy0;
    clip_y1 = sy1;
    clip_enabled = saved_enabled;
}

void IMAGE::clear_clip_area(const COLOUR* colour) { clear(colour, false); }

void IMAGE::fill_vertical_gradient(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* top,
                                   const COLOUR* bottom, bool blend) {
    INT_S32 ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    require_pixels();
    if (!clip_rect(ax0, ay0, ax1, ay1)) return;
    mark_dirty(ax0, ay0, ax1, ay1);
    // Colours follow the unclipped rectangle, so clipping only picks rows.
    INT_S32 first = std::min(y0, y1), span = std::abs(y1 - y0);
    INT_S32 n = ax1 - ax0 + 1;
    // Worked: y0 10 and y1 20 give first 10 and span 10, so row 15 gets k 5 and the midpoint
    // colour even when clipping starts the fill at row 12. The top colour always belongs to the
    // smaller y, whatever order the corners come in.
    for (INT_S32 py = ay0; py <= ay1; py++) {
        COLOUR c = gradient_colour(*top, *bottom, py - first, span);
        // Blending reads each existing pixel, so every row goes through pixel_row_blend_colour;
        // unlike the line drawers, this does not check the colours for visibility.
        if (blend) {
            pixel_row_blend_colour(pixel_at(ax0, py), n, c);
        } else {
            pixel_row_fill(pixel_at(ax0, py), n, c);
        }
    }
}

void IMAGE::fill_horizontal_gradient(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* left,
                                     const COLOUR* right, bool blend) {
    INT_S32 ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    require_pixels();
    if (!clip_rect(ax0, ay0, ax1, ay1)) return;
    mark_dirty(ax0, ay0, ax1, ay1);
    // As in the vertical gradient, a column's colour depends on its place in the unclipped span, k
    // = ax0 + i - first, with the left colour always at the smaller x.
    INT_S32 first = std::min(x0, x1), span = std::abs(x1 - x0);
    INT_S32 n = ax1 - ax0 + 1;
    for (INT_S32 py = ay0; py <= ay1; py++) {
        INT_U32* p = pixel_at(ax0, py);
        // Without blending, a row's result does not depend on what was there before, so only the
        // first row is computed and the others are copied from it. With blending, each row has to
        // be worked pixel by pixel.
        if (!blend && py > ay0) {
            // Every row repeats the first.
            std::copy_n(pixel_at(ax0, ay0), n, p);
            continue;
        }
        for (INT_S32 i = 0; i < n; i++) {
            COLOUR c = gradient_colour(*left, *right, ax0 + i - first, span);
            p[i] = blend ? colour_blend_value(p[i], c) : c;
        }
    }
}

void IMAGE::darken(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, INT_S16 percent) {
    require_pixels();
    // A percent of 0 or less does nothing (after the pixel check). Above 100 is treated as 100,
    // which also keeps the cast to INT_S8 below in range.
    if (percent <= 0) return;
    INT_S32 ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    if (!clip_rect(ax0, ay0, ax1, ay1)) return;
    if (percent > 100) percent = 100;
    mark_dirty(ax0, ay0, ax1, ay1);
    INT_S8 p8 = static_cast<INT_S8>(percent);
    for (INT_S32 py = ay0; py <= ay1; py++) {
        INT_U32* p = pixel_at(ax0, py);
        for (INT_S32 i = 0; i <= ax1 - ax0; i++) colour_darken(&p[i], p8);
    }
}

void IMAGE::draw_xor_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour) {
    // The corners are put in order first, so each edge stays at its unclipped row or column (ux0,
    // ux1, uy0, uy1) while clipping only shortens it.
    INT_S32 ux0 = std::min(x0, x1), ux1 = std::max(x0, x1), uy0 = std::min(y0, y1), uy1 = std::max(y0, y1);
    INT_S32 ax0 = ux0, ay0 = uy0, ax1 = ux1, ay1 = uy1;
    require_pixels();
    COLOUR c = *colour;
    require_visible(c);
    if (!clip_rect(ax0, ay0, ax1, ay1)) return;
    mark_dirty(ax0, ay0, ax1, ay1);
    // Each edge by itself: a pixel on two edges is XORed twice.
    auto xor_pixel = [c](INT_U32* p) { *p = (*p ^ c) | 0xFF000000; };
    // An edge is drawn only when its row or column survives clipping, and then only across the
    // clipped span. Worked for a corner pixel p: (p ^ c | 0xFF000000) ^ c | 0xFF000000 leaves p's
    // low 24 bits as they were, with the top byte 0xFF.
    if (uy0 >= ay0 && uy0 <= ay1)
        for (INT_S32 px = ax0; px <= ax1; px++) xor_pixel(pixel_at(px, uy0));
    if (uy1 >= ay0 && uy1 <= ay1)
        for (INT_S32 px = ax0; px <= ax1; px++) xor_pixel(pixel_at(px, uy1));
    if (ux0 >= ax0 && ux0 <= ax1)
        for (INT_S32 py = ay0; py <= ay1; py++) xor_pixel(pixel_at(ux0, py));
    if (ux1 >= ax0 && ux1 <= ax1)
        for (INT_S32 py = ay0; py <= ay1; py++) xor_pixel(pixel_at(ux1, py));
}

void IMAGE::draw_line(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, INT_S16 thickness,
                      bool blend) {
    plot_line(x0, y0, x1, y1, *colour, thickness, blend);
}

void IMAGE::plot_line(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, COLOUR colour, INT_S32 thickness, bool blend) {
    require_pixels();
    require_visible(colour);
    INT_S32 cx0, cy0, cx1, cy1;
    // drawable_area fills in the bounds that each pixel is tested against below, and returns false
    // when nothing can be drawn.
    if (!drawable_area(cx0, cy0, cx1, cy1)) return;
    INT_S32 dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // The axis with the larger change is walked one pixel per step, and a 45-degree line counts as
    // x-major. Endpoints are swapped so that this axis increases along the walk.
    bool x_major = dx >= dy;
    if (x_major ? x1 < x0 : y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    mark_dirty(x0, y0, x1, y1);

    // A thick line is drawn as thickness one-pixel lines offset across the minor axis: thickness 3
    // gives offsets -1..1 and thickness 4 gives -2..1, so even thicknesses lean toward the smaller
    // side. Each recursive call clips and marks on its own.
    if (thickness > 1) {
        INT_S32 h = thickness / 2;
        for (INT_S32 off = -h; off <= thickness - 1 - h; off++) {
            if (x_major) {
                plot_line(x0, y0 + off, x1, y1 + off, colour, 1, blend);
            } else {
                plot_line(x0 + off, y0, x1 + off, y1, colour, 1, blend);
            }
        }
        return;
    }

    INT_S32 major_delta = x_major ? dx : dy, minor_delta = x_major ? dy : dx;
    INT_S32 major = x_major ? x0 : y0, major_end = x_major ? x1 : y1;
    INT_S32 minor = x_major ? y0 : x0;
    INT_S32 minor_step = (x_major ? y1 > y0 : x1 > x0) ? 1 : -1;
    // err gains minor_delta at every step; once it reaches major_delta the minor coordinate moves
    // by one and err drops back. Worked for (0,0) to (4,2): the pixels are (0,0), (1,0), (2,1),
    // (3,1), (4,2), ending exactly on the endpoint.
    INT_S32 err = 0;
    for (; major <= major_end; major++) {
        // A major_delta of 0 means a single point; without this check, err 0 >= 0 would move the
        // minor coordinate off it.
        if (major_delta > 0 && err >= major_delta) {
            minor += minor_step;
            err -= major_delta;
        }
        INT_S32 px = x_major ? major : minor, py = x_major ? minor : major;
        // Every pixel is tested against the drawable area, so a line lying mostly outside it is
        // still walked from end to end.
        if (px >= cx0 && px <= cx1 && py >= cy0 && py <= cy1) {
            INT_U32* p = pixel_at(px, py);
            *p = blend ? colour_blend_value(*p, colour) : colour;
        }
        err += minor_delta;
    }
}

void IMAGE::draw_corner_arc(INT_S16 x, INT_S16 y, INT_S16 radius, INT_U8 flag, const COLOUR* colour) {
    // Only one corner is drawn per call: the first bit set, in the order top-left, top-right,
    // bottom-left, bottom-right.
    INT_U8 corner = 0;
    for (INT_U8 bit : {CORNER_TOP_LEFT, CORNER_TOP_RIGHT, CORNER_BOTTOM_LEFT, CORNER_BOTTOM_RIGHT}) {
        if (flag & bit) {
            corner = bit;
            break;
        }
    }
    if (!corner || radius <= 0) return;
    INT_S32 r = radius;
    // Height of the arc above (or below) its centre row at offset i; -1 at
    // +-r puts the ends on the corner square's edges.
    auto h = [r](INT_S32 i) { return static_cast<INT_S32>(std::sqrt(static_cast<double>(r * r - i * i))) - 1; };
    bool left = corner == CORNER_TOP_LEFT || corner == CORNER_BOTTOM_LEFT;
    bool top = corner == CORNER_TOP_LEFT || corner == CORNER_TOP_RIGHT;
    // c is the arc's centre row and base its centre column. Worked for top-left at (0,0) with
    // radius 4: c is 3 and base is 4, h gives 3, 2, 2, 1, -1 for offsets 0..4, and the segments
    // join (0,4), (1,2), (2,1), (3,1), (4,0).
    INT_S32 c = top ? y + r - 1 : y - r + 1;
    INT_S32 dir = top ? -1 : 1;
    // Left corners take offsets -r+1..0 and right corners 1..r. Each segment runs from offset i -
    // 1 to i, so the arc is made of r segments, all one pixel wide and blended.
    INT_S32 first = left ? -r + 1 : 1, last = left ? 0 : r;
    INT_S32 base = left ? x + r : x - r;
    INT_S32 cx0, cy0, cx1, cy1;
    for (INT_S32 i = first; i <= last; i++) {
        if (!drawable_area(cx0, cy0, cx1, cy1)) return;
        plot_line(base + i - 1, c + dir * h(i - 1), base + i, c + dir * h(i), *colour, 1, true);
    }
}

void IMAGE::draw_rounded_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, INT_S16 radius,
                              INT_U8 flags) {
    // A radius of -1 asks default_corner_radius for a radius that suits the rectangle.
    INT_S32 r = radius == -1 ? default_corner_radius(x0, y0, x1, y1) : radius;
    COLOUR c = *colour;
    INT_S32 cx0, cy0, cx1, cy1;
    // Each side and each corner checks the drawable area first and is skipped when nothing can be
    // drawn.
    auto line = [&](INT_S32 ax, INT_S32 ay, INT_S32 bx, INT_S32 by) {
        if (drawable_area(cx0, cy0, cx1, cy1)) plot_line(ax, ay, bx, by, c, 1, true);
    };
    auto arc = [&](INT_S32 ax, INT_S32 ay, INT_U8 corner) {
        if (drawable_area(cx0, cy0, cx1, cy1))
            draw_corner_arc(static_cast<INT_S16>(ax), static_cast<INT_S16>(ay), static_cast<INT_S16>(r), corner,
                            colour);
    };
    // The four sides run between the points r in from each corner, clockwise from the top.
    line(x0 + r, y0, x1 - r, y0);
    line(x1, y0 + r, x1, y1 - r);
    line(x1 - r, y1, x0 + r, y1);
    line(x0, y1 - r, x0, y0 + r);
    // A corner without its flag is drawn square: two segments of length r that meet at the corner
    // itself.
    if (flags & CORNER_TOP_LEFT) {
        arc(x0, y0, CORNER_TOP_LEFT);
    } else {
        line(x0, y0, x0 + r, y0);
        line(x0, y0, x0, y0 + r);
    }
    if (flags & CORNER_TOP_RIGHT) {
        arc(x1, y0, CORNER_TOP_RIGHT);
    } else {
        line(x1 - r, y0, x1, y0);
        line(x1, y0, x1, y0 + r);
    }
    if (flags & CORNER_BOTTOM_LEFT) {
        arc(x0, y1, CORNER_BOTTOM_LEFT);
    } else {
        line(x0, y1, x0 + r, y1);
        line(x0, y1 - r, x0, y1);
    }
    if (flags & CORNER_BOTTOM_RIGHT) {
        arc(x1, y1, CORNER_BOTTOM_RIGHT);
    } else {
        line(x1 - r, y1, x1, y1);
        line(x1, y1 - r, x1, y1);
    }
}
