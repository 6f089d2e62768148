// Composite shapes: thick outlines, supersampled circles, shaded boxes, and
// the cutting of a picture into the parts of a skin frame.
#include "graphics/image.h"

#include "foundation/error_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXO_WIDE_DARKEN 1
#endif

namespace {

// The supersampling grid of draw_circle, one byte per cell; static so that
// drawing never allocates.
const INT_S32 CIRCLE_SCRATCH_SIZE = 0x300000;
INT_U8 circle_scratch[CIRCLE_SCRATCH_SIZE];

// Each of R, G, B at c * (100 - percent) / 100, capped at 255.
INT_S32 darkened_channel(INT_S32 c, INT_S32 percent) {
    INT_S32 d = c * (100 - percent) / 100;
    return d > 255 ? 255 : d < 0 ? 0 : d;
}

bool darken_percent_valid(INT_S32 percent) { return percent >= -100 && percent <= 100; }

} // namespace

// --- rectangle outlines ---

void IMAGE::outline_rect(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, COLOUR colour, INT_U8 edges) {
    INT_S32 cx0, cy0, cx1, cy1;
    if (!drawable_area(cx0, cy0, cx1, cy1)) return;
    if (colour_is_invisible(colour)) fatal_error(FATAL_INVISIBLE_COLOUR, nullptr);
    require_pixels();
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 < cx0 || x0 > cx1 || y1 < cy0 || y0 > cy1) return;
    INT_S32 ax0 = std::max(x0, cx0), ax1 = std::min(x1, cx1);
    INT_S32 ay0 = std::max(y0, cy0), ay1 = std::min(y1, cy1);
    mark_dirty(ax0, ay0, ax1, ay1);
    // The vertical edges own the corners; the horizontal ones stop short of
    // them. A rectangle one pixel high or wide has one edge where two would
    // meet, drawn once so that no pixel is blended twice.
    auto row = [&](INT_S32 py) {
        for (INT_S32 px = ax0 + 1; px <= ax1 - 1; px++) colour_blend(pixel_at(px, py), &colour);
    };
    auto column = [&](INT_S32 px) {
        for (INT_S32 py = ay0; py <= ay1; py++) colour_blend(pixel_at(px, py), &colour);
    };
    if ((edges & EDGE_TOP) && y0 >= cy0) row(y0);
    if ((edges & EDGE_BOTTOM) && y1 <= cy1 && !((edges & EDGE_TOP) && y1 == y0)) row(y1);
    if ((edges & EDGE_LEFT) && x0 >= cx0) column(x0);
    if ((edges & EDGE_RIGHT) && x1 <= cx1 && !((edges & EDGE_LEFT) && x1 == x0)) column(x1);
}

void IMAGE::draw_rect(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour, INT_S16 thickness,
                      INT_U8 edges) {
    INT_S32 ax0 = std::min(x0, x1), ax1 = std::max(x0, x1), ay0 = std::min(y0, y1), ay1 = std::max(y0, y1);
    if (thickness < 2) {
        outline_rect(ax0, ay0, ax1, ay1, *colour, edges);
        return;
    }
    // Nested outlines from the outermost inward, each a whole outline of its
    // own (sorted again when a thick outline crosses over itself).
    INT_S32 h = thickness / 2;
    for (INT_S32 i = 0; i < thickness; i++)
        outline_rect(ax0 - h + i, ay0 - h + i, ax1 + h - i, ay1 + h - i, *colour, edges);
}

// --- circles ---

void IMAGE::draw_circle(INT_S16 x, INT_S16 y, INT_S16 radius, const COLOUR* colour, INT_S16 percent, INT_U8 kind,
                        INT_S16 ring_width, bool flag) {
    INT_S32 cx0, cy0, cx1, cy1;
    if (!drawable_area(cx0, cy0, cx1, cy1) || radius <= 0) return;
    require_pixels();

    // 2: the box of the outer radius g, clamped to the clip.
    INT_S32 g = radius + (ring_width >> 1);
    if (g <= 0) return;
    INT_S32 bx0 = x - g, by0 = y - g, bx1 = x + g, by1 = y + g;
    if (bx1 < cx0 || bx0 > cx1 || by1 < cy0 || by0 > cy1) return;
    bx0 = std::max(bx0, cx0);
    by0 = std::max(by0, cy0);
    bx1 = std::min(bx1, cx1);
    by1 = std::min(by1, cy1);
    mark_dirty(bx0, by0, bx1, by1);

    // 3: C x C cells, three per pixel each way; too large a grid is skipped.
    INT_S64 C = 6 * static_cast<INT_S64>(g) + 3;
    if (C * C > CIRCLE_SCRATCH_SIZE - 1) return;
    INT_S32 n = static_cast<INT_S32>(C);
    memset(circle_scratch, 0, static_cast<size_t>(n) * static_cast<size_t>(n));
    INT_S32 centre = 3 * g + 1, R = 3 * g;
    auto set_row = [&](INT_S32 gy, INT_S32 gx0, INT_S32 gx1) {
        // Every run is kept inside the grid, whatever the ring width.
        if (gy < 0 || gy >= n) return;
        gx0 = std::max(gx0, 0);
        gx1 = std::min(gx1, n - 1);
        if (gx0 <= gx1) memset(circle_scratch + gy * n + gx0, 1, static_cast<size_t>(gx1 - gx0 + 1));
    };
    auto set_column = [&](INT_S32 gx, INT_S32 gy0, INT_S32 gy1) {
        if (gx < 0 || gx >= n) return;
        gy0 = std::max(gy0, 0);
        gy1 = std::min(gy1, n - 1);
        for (INT_S32 gy = gy0; gy <= gy1; gy++) circle_scratch[gy * n + gx] = 1;
    };

    // 4: the midpoint circle at double resolution.
    INT_S32 band = 3 * static_cast<INT_S32>(ring_width);
    INT_S32 u = 0, v = 2 * R, d = -2 * R;
    while (u <= v) {
        INT_S32 a = u / 2, b = v / 2;
        if (kind == CIRCLE_DISC || kind == CIRCLE_SHADED_DISC) {
            if (u % 2 == 0) {
                set_row(centre + b, centre - a, centre + a);
                set_row(centre - b, centre - a, centre + a);
                set_row(centre + a, centre - b, centre + b);
                set_row(centre - a, centre - b, centre + b);
            }
        } else if (kind == CIRCLE_RING && band > 0) {
            // A band of 3 x ring width cells inside the outline.
            for (INT_S32 sx : {-a, a}) {
                set_column(centre + sx, centre + b - band + 1, centre + b);
                set_column(centre + sx, centre - b, centre - b + band - 1);
            }
            for (INT_S32 sy : {-a, a}) {
                set_row(centre + sy, centre + b - band + 1, centre + b);
                set_row(centre + sy, centre - b, centre - b + band - 1);
            }
        }
        d += u;
        u += 1;
        if (d >= 0) {
            d -= v;
            v -= 1;
        }
    }

    // 5: coverage of each pixel's 3 x 3 block.
    COLOUR c = *colour;
    INT_U32 alpha = colour_alpha(c);
    bool percent_valid = darken_percent_valid(percent);
    bool reported = false;
    for (INT_S32 py = by0; py <= by1; py++) {
        INT_S32 gy = 3 * (py - y + g);
        INT_U32* p = pixel_at(bx0, py);
        for (INT_S32 px = bx0; px <= bx1; px++, p++) {
            INT_S32 gx = 3 * (px - x + g);
            INT_S32 k = 0;
            for (INT_S32 r = 0; r < 3; r++) {
                const INT_U8* cell = circle_scratch + (gy + r) * n + gx;
                k += cell[0] + cell[1] + cell[2];
            }
            if (k == 0) continue;
            if (kind != CIRCLE_SHADED_DISC) {
                if (flag && k < 9) {
                    COLOUR partial = (c & 0x00FFFFFF) | ((alpha * static_cast<INT_U32>(k) / 9) << 24);
                    *p = colour_blend_value(*p, partial);
                } else {
                    *p = colour_blend_value(*p, c);
                }
            } else if (!flag) {
                if (k > 3) *p = colour_blend_value(*p, c);
            } else if (!percent_valid) {
                // Reported once for the call; the pixels stay as they are.
                if (!reported) colour_darken_range_error(p);
                reported = true;
            } else if (k == 9) {
                colour_darken(p, static_cast<INT_S8>(percent));
            } else {
                COLOUR out = 0xFF000000;
                for (int shift = 0; shift <= 16; shift += 8) {
                    INT_S32 ch = static_cast<INT_S32>((*p >> shift) & 0xFF);
                    INT_S32 dark = darkened_channel(ch, percent);
                    out |= static_cast<COLOUR>((dark * k + ch * (9 - k)) / 9) << shift;
                }
                *p = out;
            }
        }
    }
}

// --- shaded boxes ---

namespace {

// The largest m with m * m < limit, that is m * m <= limit - 1; 0 when limit
// is 0. Below 2^52 the correctly rounded root of an integer never crosses
// the next integer, so truncating it gives m exactly.
INT_S32 root_below(INT_S64 limit) {
    if (limit <= 0) return 0;
    return static_cast<INT_S32>(std::sqrt(static_cast<double>(limit - 1)));
}

// The rounded box's columns on row py, lo..hi (empty when lo > hi). A pixel
// in a flagged corner square is drawn when its distance from the corner's
// centre, truncated, is below r; the first square that holds it (top-left,
// bottom-left, top-right, bottom-right) decides. With d = dx * dx + dy * dy
// an integer far below 2^52, the correctly rounded sqrt(d) truncates below r
// exactly when d < r * r, so the drawn columns of a corner are those with
// |dx| <= m for the largest m where m * m < r * r - dy * dy.
struct BOX_ROWS {
    INT_S32 x0, y0, x1, y1, r;
    INT_U8 corners;

    void span(INT_S32 py, INT_S32& lo, INT_S32& hi) const {
        INT_S64 rr = static_cast<INT_S64>(r) * r;
        INT_S32 left_dy = 0, right_dy = 0;
        bool left = true, right = true;
        if ((corners & CORNER_TOP_LEFT) && py < y0 + r) left_dy = py - (y0 + r);
        else if ((corners & CORNER_BOTTOM_LEFT) && py > y1 - r) left_dy = py - (y1 - r);
        else left = false;
        if ((corners & CORNER_TOP_RIGHT) && py < y0 + r) right_dy = py - (y0 + r);
        else if ((corners & CORNER_BOTTOM_RIGHT) && py > y1 - r) right_dy = py - (y1 - r);
        else right = false;
        // The left square owns its columns x0 .. x0 + r - 1 even where the
        // right square overlaps them; the right one decides the rest.
        lo = left ? x0 + r - root_below(rr - static_cast<INT_S64>(left_dy) * left_dy) : x0;
        hi = x1;
        if (right) {
            hi = x1 - r + root_below(rr - static_cast<INT_S64>(right_dy) * right_dy);
            if (left) hi = std::max(hi, x0 + r - 1);
        }
    }
};

// Each of R, G, B from a at k = 0 to b at k = s, truncated toward zero;
// alpha 255. A span of 0 gives a.
COLOUR gradient_colour(COLOUR a, COLOUR b, INT_S32 k, INT_S32 s) {
    COLOUR out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
        INT_S32 u = static_cast<INT_S32>((a >> shift) & 0xFF), v = static_cast<INT_S32>((b >> shift) & 0xFF);
        out |= static_cast<COLOUR>(s == 0 ? u : u + (v - u) * k / s) << shift;
    }
    return out;
}

#if defined(VEXO_WIDE_DARKEN)
// The arithmetic of darken_row eight pixels at a time, where the processor
// has 256-bit vectors; returns how many pixels it did.
__attribute__((target("avx2"))) INT_S32 darken_wide(INT_U32* p, INT_S32 n, INT_S32 percent) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(100 - percent));
    const __m256i reciprocal = _mm256_set1_epi16(20972);
    INT_S32 i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), factor), 2);
        __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), factor), 2);
        lo = _mm256_srli_epi16(_mm256_mulhi_epu16(lo, reciprocal), 3);
        hi = _mm256_srli_epi16(_mm256_mulhi_epu16(hi, reciprocal), 3);
        __m256i rgb = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), t, alpha_mask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), rgb);
    }
    return i;
}
#endif

// colour_darken on n pixels from p, percent already checked.
void darken_row(INT_U32* p, INT_S32 n, INT_S32 percent) {
    INT_S32 i = 0;
#if defined(VEXO_WIDE_DARKEN)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) i = darken_wide(p, n, percent);
#endif
#if defined(__SSE2__)
    // c * (100 - percent) fits 16 bits; for every 16-bit x, x / 100 is
    // ((x >> 2) * 20972 >> 16) >> 3, and packing to bytes caps at 255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i factor = _mm_set1_epi16(static_cast<short>(100 - percent));
    const __m128i reciprocal = _mm_set1_epi16(20972);
    auto darken16 = [&](__m128i v) {
        __m128i x = _mm_srli_epi16(_mm_mullo_epi16(v, factor), 2);
        return _mm_srli_epi16(_mm_mulhi_epu16(x, reciprocal), 3);
    };
    for (; i + 4 <= n; i += 4) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i rgb = _mm_packus_epi16(darken16(_mm_unpacklo_epi8(t, zero)), darken16(_mm_unpackhi_epi8(t, zero)));
        rgb = _mm_andnot_si128(alpha_mask, rgb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_or_si128(rgb, _mm_and_si128(t, alpha_mask)));
    }
#endif
    for (; i < n; i++) {
        COLOUR c = p[i];
        COLOUR out = c & 0xFF000000;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= static_cast<COLOUR>(darkened_channel(static_cast<INT_S32>((c >> shift) & 0xFF), percent)) << shift;
        p[i] = out;
    }
}

} // namespace

void IMAGE::draw_shaded_box(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, INT_S16 radius, INT_U8 corners,
                            const COLOUR* colour, const COLOUR* colour2, INT_S16 percent, INT_U8 type) {
    INT_S32 cx0, cy0, cx1, cy1;
    if (!drawable_area(cx0, cy0, cx1, cy1)) return;
    require_pixels();
    INT_S32 ux0 = std::min(x0, x1), ux1 = std::max(x0, x1), uy0 = std::min(y0, y1), uy1 = std::max(y0, y1);
    INT_S32 r = radius == -1 ? default_corner_radius(static_cast<INT_S16>(ux0), static_cast<INT_S16>(uy0),
                                                    static_cast<INT_S16>(ux1), static_cast<INT_S16>(uy1))
                              : radius;
    if (r < 1 || type > SHADING_DARKEN) return;
    mark_dirty(ux0, uy0, ux1, uy1);
    if (type == SHADING_DARKEN && !darken_percent_valid(percent)) {
        COLOUR unused = 0;
        colour_darken_range_error(&unused);
        return;
    }

    INT_S32 ax0 = std::max(ux0, cx0), ax1 = std::min(ux1, cx1);
    INT_S32 ay0 = std::max(uy0, cy0), ay1 = std::min(uy1, cy1);
    if (ax0 > ax1 || ay0 > ay1) return;
    const BOX_ROWS rows = {ux0, uy0, ux1, uy1, r, corners};
    auto clipped_span = [&](INT_S32 py, INT_S32 from, INT_S32 to, INT_S32& lo, INT_S32& hi) {
        rows.span(py, lo, hi);
        lo = std::max(lo, from);
        hi = std::min(hi, to);
        return lo <= hi;
    };
    COLOUR c1 = *colour, c2 = *colour2;
    INT_S32 lo, hi;

    switch (type) {
    case SHADING_FLAT:
        if (colour_alpha(c1) == 0) return;
        for (INT_S32 py = ay0; py <= ay1; py++)
            if (clipped_span(py, ax0, ax1, lo, hi)) pixel_row_blend_colour(pixel_at(lo, py), hi - lo + 1, c1);
        break;
    case SHADING_VERTICAL_GRADIENT:
        for (INT_S32 py = ay0; py <= ay1; py++)
            if (clipped_span(py, ax0, ax1, lo, hi))
                pixel_row_fill(pixel_at(lo, py), hi - lo + 1, gradient_colour(c1, c2, py - uy0, uy1 - uy0));
        break;
    case SHADING_HORIZONTAL_GRADIENT: {
        // The colours of a stretch of columns, worked out once and copied
        // into every row; a wide box is done a stretch at a time.
        const INT_S32 STRETCH = 1024;
        COLOUR row[STRETCH];
        for (INT_S32 sx0 = ax0; sx0 <= ax1; sx0 += STRETCH) {
            INT_S32 sx1 = std::min(ax1, sx0 + STRETCH - 1);
            for (INT_S32 px = sx0; px <= sx1; px++) row[px - sx0] = gradient_colour(c1, c2, px - ux0, ux1 - ux0);
            for (INT_S32 py = ay0; py <= ay1; py++)
                if (clipped_span(py, sx0, sx1, lo, hi))
                    memcpy(pixel_at(lo, py), row + (lo - sx0), static_cast<size_t>(hi - lo + 1) * sizeof(COLOUR));
        }
        break;
    }
    default: {
        bool drawn = false;
        for (INT_S32 py = ay0; py <= ay1; py++) {
            if (!clipped_span(py, ax0, ax1, lo, hi)) continue;
            drawn = true;
            darken_row(pixel_at(lo, py), hi - lo + 1, percent);
        }
        // As colour_darken does for each pixel it changes.
        if (drawn) clear_last_error();
        break;
    }
    }
}

// --- skin splits ---

namespace {

struct SLICE {
    const char* suffix;
    // Part size and source origin, each as one of the codes below.
    INT_U8 w, h, sx, sy;
};

// 0; one pixel; half the size (truncated); half + 1; the whole size.
enum : INT_U8 { ZERO = 0, ONE = 1, HALF = 2, HALF_PLUS_ONE = 3, WHOLE = 4 };

INT_S32 slice_value(INT_U8 code, INT_S32 size) {
    switch (code) {
    case ONE: return 1;
    case HALF: return size / 2;
    case HALF_PLUS_ONE: return size / 2 + 1;
    case WHOLE: return size;
    default: return 0;
    }
}

void split(IMAGE* image, const SLICE* slices, int count, int user, const char* base_name,
           IMAGE_SLICE_CALLBACK callback) {
    if (!callback) return;
    std::string base = base_name ? base_name : "";
    INT_S32 w = image->width, h = image->height;
    IMAGE part;
    for (int i = 0; i < count; i++) {
        const SLICE& s = slices[i];
        part.set_size(static_cast<INT_S16>(slice_value(s.w, w)), static_cast<INT_S16>(slice_value(s.h, h)));
        COLOUR none = COLOUR_INVISIBLE;
        if (part.pixels) {
            part.clear_clip_area(&none);
            part.blit(image, static_cast<INT_S16>(slice_value(s.sx, w)), static_cast<INT_S16>(slice_value(s.sy, h)),
                      0, 0, part.width, part.height, BLIT_COPY);
        }
        std::string name = base + s.suffix;
        callback(&part, user, name.c_str());
    }
}

const SLICE THREE_ACROSS[] = {
    {"_left.png", HALF, WHOLE, ZERO, ZERO},
    {"_right.png", HALF, WHOLE, HALF_PLUS_ONE, ZERO},
    {"_mid.png", ONE, WHOLE, HALF, ZERO},
};

const SLICE THREE_DOWN[] = {
    {"_top.png", WHOLE, HALF, ZERO, ZERO},
    {"_bottom.png", WHOLE, HALF, ZERO, HALF_PLUS_ONE},
    {"_mid.png", WHOLE, ONE, ZERO, HALF},
};

const SLICE NINE[] = {
    {"_top_left.png", HALF, HALF, ZERO, ZERO},
    {"_bottom_left.png", HALF, HALF, ZERO, HALF_PLUS_ONE},
    {"_top_right.png", HALF, HALF, HALF_PLUS_ONE, ZERO},
    {"_bottom_right.png", HALF, HALF, HALF_PLUS_ONE, HALF_PLUS_ONE},
    {"_mid_left.png", HALF, ONE, ZERO, HALF},
    {"_mid_right.png", HALF, ONE, HALF_PLUS_ONE, HALF},
    {"_top_mid.png", ONE, HALF, HALF, ZERO},
    {"_bottom_mid.png", ONE, HALF, HALF, HALF_PLUS_ONE},
    {"_mid_mid.png", ONE, ONE, HALF, HALF},
};

} // namespace

void IMAGE::split_three_across(int user, const char* base_name, IMAGE_SLICE_CALLBACK callback) {
    split(this, THREE_ACROSS, 3, user, base_name, callback);
}

void IMAGE::split_three_down(int user, const char* base_name, IMAGE_SLICE_CALLBACK callback) {
    split(this, THREE_DOWN, 3, user, base_name, callback);
}

void IMAGE::split_nine(int user, const char* base_name, IMAGE_SLICE_CALLBACK callback) {
    split(this, NINE, 9, user, base_name, callback);
}
