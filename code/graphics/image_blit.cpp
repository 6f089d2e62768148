/*
 * Copies or blends rectangles of 32-bit pixels between images, flips and rotates a whole image,
 * and rewrites pixels in place inside an operation area. blit does the real work: draw_part, draw
 * and grab only choose the target, falling back to image_screen_target when none is given. They
 * refuse a blit of an image onto itself, then call blit on that target. Every pixel change first
 * clips to drawable_area or operation_area and reports the changed rectangle to mark_dirty. Flips
 * work in place on a fixed_buffer; otherwise they detach the pixels with take_pixels, get a new
 * buffer from set_size, rebuild, and free the old one with image_free_pixels.
 */
#include "graphics/pixel_rows.h"

#include <cmath>
#include <cstring>

IMAGE* image_screen_target();

// Source and destination start are clipped separately. For example, dx = -5 with cx0 = 0 skips 5
// source columns, shortens w by 5 and starts drawing at column 0. Any mode other than the three
// named ones blends.
void IMAGE::blit(const IMAGE* source, INT_S16 src_x, INT_S16 src_y, INT_S16 dst_x, INT_S16 dst_y, INT_S16 width_,
                 INT_S16 height_, INT_U8 mode) {
    INT_S32 cx0, cy0, cx1, cy1;
    if (!drawable_area(cx0, cy0, cx1, cy1)) return;
    if (!source || !source->pixels || !pixels || width_ < 1 || height_ < 1) return;
    // 32-bit working copies, narrowed step by step as each edge is clipped.
    INT_S32 sx = src_x, sy = src_y, dx = dst_x, dy = dst_y, w = width_, h = height_;

    // Target start against the clip (which drawable_area has already
    // narrowed to this image).
    if (dx < cx0) {
        sx += cx0 - dx;
        w -= cx0 - dx;
        dx = cx0;
    }
    if (dy < cy0) {
        sy += cy0 - dy;
        h -= cy0 - dy;
        dy = cy0;
    }
    // Source start.
    if (sx < 0) {
        // A negative source start moves the destination right by the same amount. With sx = -3, dx
        // grows by 3 and w shrinks by 3.
        dx -= sx;
        w += sx;
        sx = 0;
    } else if (sx >= source->width) {
        // A start past the source's right edge leaves nothing to copy; w = 0 makes the size check
        // below return.
        w = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    } else if (sy >= source->height) {
        h = 0;
    }
    if (w < 1 || h < 1) return;
    if (w > source->width - sx) w = source->width - sx;
    if (h > source->height - sy) h = source->height - sy;
    // cx1 and cy1 are inclusive, hence the +1. With cx1 = 99 and dx = 90, at most 10 columns are
    // written.
    if (w > cx1 + 1 - dx) w = cx1 + 1 - dx;
    if (h > cy1 + 1 - dy) h = cy1 + 1 - dy;
    if (w < 1 || h < 1) return;
    // Corners are inclusive, so a 10-wide run at dx = 90 marks columns 90 to 99.
    mark_dirty(dx, dy, dx + w - 1, dy + h - 1);

    // Rows are stride pixels apart, not width, in both images.
    const INT_U32* s = source->pixels + sy * source->stride + sx;
    INT_U32* t = pixel_at(dx, dy);
    INT_S32 sstep = source->stride, tstep = stride;
    // When the source lies above the target in the same buffer, a top-down walk would overwrite
    // source rows before they are read. When s >= t, the top-down order is already correct.
    if (source == this && s < t) {
        // Overlapping rows of one image: walk bottom-up so no source row is
        // overwritten before it is read.
        s += (h - 1) * sstep;
        t += (h - 1) * tstep;
        sstep = -sstep;
        tstep = -tstep;
    }
    for (INT_S32 row = 0; row < h; row++, s += sstep, t += tstep) {
        switch (mode) {
        // memmove, because in one image a row's source and target ranges can overlap.
        case BLIT_COPY: memmove(t, s, static_cast<size_t>(w) * sizeof(INT_U32)); break;
        case BLIT_ALPHA_MASK: pixel_row_alpha_mask(t, s, w); break;
        case BLIT_ALPHA_MULTIPLY: pixel_row_alpha_multiply(t, s, w); break;
        default: pixel_row_blend(t, s, w); break;
        }
    }
}

// Destination coordinates come first here, while blit takes the source position first.
void IMAGE::draw_part(INT_S16 dst_x, INT_S16 dst_y, INT_S16 src_x, INT_S16 src_y, INT_S16 width_, INT_S16 height_,
                      IMAGE* target, INT_U8 mode) {
    if (!target) target = image_screen_target();
    if (!target || target == this) return;
    target->blit(this, src_x, src_y, dst_x, dst_y, width_, height_, mode);
}

// Draws the whole image with its top-left corner at (at_x, at_y).
void IMAGE::draw(INT_S16 at_x, INT_S16 at_y, IMAGE* target, INT_U8 mode) {
    if (!target) target = image_screen_target();
    if (!target || target == this) return;
    target->blit(this, 0, 0, at_x, at_y, width, height, mode);
}

// Fills this image from source, starting at (src_x, src_y), with the members x and y passed as
// blit's destination.
void IMAGE::grab(INT_S16 src_x, INT_S16 src_y, IMAGE* source, INT_U8 mode) {
    if (!source) source = image_screen_target();
    if (!source || source == this) return;
    blit(source, src_x, src_y, x, y, width, height, mode);
}

void IMAGE::flip_vertical() {
    if (!pixels) return;
    if (fixed_buffer) {
        // The buffer cannot be replaced, so its rows are exchanged in place.
        for (INT_S32 r = 0; r < height / 2; r++) {
            INT_U32* a = pixels + r * stride;
            INT_U32* b = pixels + (height - 1 - r) * stride;
            for (INT_S32 c = 0; c < width; c++) std::swap(a[c], b[c]);
        }
        return;
    }
    INT_S16 w = width, h = height, old_stride = stride;
    // The old rows stay readable through old while set_size gives the image a fresh buffer. The
    // old stride is kept because the new stride is only known after set_size.
    INT_U32* old = take_pixels();
    set_size(0, 0);
    set_size(w, h);
    for (INT_S32 r = 0; r < h; r++) memcpy(pixels + r * stride, old + (h - 1 - r) * old_stride, w * sizeof(INT_U32));
    image_free_pixels(old);
}

void IMAGE::flip_horizontal() {
    if (!pixels) return;
    if (fixed_buffer) {
        for (INT_S32 r = 0; r < height; r++) {
            INT_U32* row = pixels + r * stride;
            for (INT_S32 c = 0; c < width / 2; c++) std::swap(row[c], row[width - 1 - c]);
        }
        return;
    }
    INT_S16 w = width, h = height, old_stride = stride;
    INT_U32* old = take_pixels();
    set_size(0, 0);
    set_size(w, h);
    for (INT_S32 r = 0; r < h; r++) {
        const INT_U32* from = old + r * old_stride;
        INT_U32* to = pixels + r * stride;
        for (INT_S32 c = 0; c < w; c++) to[c] = from[w - 1 - c];
    }
    image_free_pixels(old);
}

// Converts to radians; 180 becomes about 3.14159.
void IMAGE::rotate(float degrees) { rotate_radians(static_cast<float>(degrees * 3.1415926535898 / 180)); }

void IMAGE::rotate_radians(float angle) {
    // A fixed buffer cannot change size; rotating it would only lose it.
    if (!pixels || fixed_buffer) return;
    float c = std::cos(angle), s = std::sin(angle);
    INT_S32 w = width, h = height, old_stride = stride;
    // The four corners (0,0), (w,0), (0,h) and (w,h), rotated by (x·c − y·s, x·s + y·c). Their box
    // gives the new size: a 4×2 image turned a quarter turn spans 2 by 4, give or take float
    // rounding in ceil.
    float cx[4] = {0, w * c, -h * s, w * c - h * s};
    float cy[4] = {0, w * s, h * c, w * s + h * c};
    float minx = cx[0], maxx = cx[0], miny = cy[0], maxy = cy[0];
    for (int i = 1; i < 4; i++) {
        minx = std::fmin(minx, cx[i]);
        maxx = std::fmax(maxx, cx[i]);
        miny = std::fmin(miny, cy[i]);
        maxy = std::fmax(maxy, cy[i]);
    }
    INT_S32 nw = static_cast<INT_S32>(std::ceil(maxx - minx));
    INT_S32 nh = static_cast<INT_S32>(std::ceil(maxy - miny));
    // The size is stored as INT_S16, so the box is capped at 32767 each way.
    if (nw > 32767) nw = 32767;
    if (nh > 32767) nh = 32767;
    INT_U32* old = take_pixels();
    set_size(static_cast<INT_S16>(nw), static_cast<INT_S16>(nh));
    COLOUR none = COLOUR_INVISIBLE;
    // Destination pixels whose inverse mapping lands outside the old image keep this invisible
    // colour.
    clear_clip_area(&none);
    // If set_size leaves no pixels, nothing is drawn but old is still freed.
    if (pixels) {
        for (INT_S32 i = 0; i < height; i++) {
            INT_U32* row = pixels + i * stride;
            for (INT_S32 j = 0; j < width; j++) {
                // Inverse rotation: each new pixel (j, i), offset by the box's minimum corner, is
                // turned back by −angle into old coordinates. The result is truncated toward zero.
                INT_S32 sc = static_cast<INT_S32>((minx + j) * c + (miny + i) * s);
                INT_S32 sr = static_cast<INT_S32>((miny + i) * c - (minx + j) * s);
                if (sc >= 0 && sc < w && sr >= 0 && sr < h) row[j] = old[sr * old_stride + sc];
            }
        }
    }
    image_free_pixels(old);
}

namespace {

// Visits every pixel of the clip area (clip_enabled not consulted).
template <typename F> void for_each_pixel(IMAGE& image, INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, F f) {
    for (INT_S32 py = y0; py <= y1; py++) {
        INT_U32* p = image.pixel_at(x0, py);
        // Bounds are inclusive, and each pixel is passed by reference so f can rewrite it.
        for (INT_S32 i = 0; i <= x1 - x0; i++) f(p[i]);
    }
}

} // namespace

void IMAGE::fill_low_alpha(const COLOUR* colour, INT_U8 limit) {
    INT_S32 x0, y0, x1, y1;
    if (!operation_area(x0, y0, x1, y1)) return;
    mark_dirty(x0, y0, x1, y1);
    COLOUR c = *colour;
    for_each_pixel(*this, x0, y0, x1, y1, [c, limit](INT_U32& p) {
        // The whole pixel, alpha included, is replaced. A limit of 0 touches only fully
        // transparent pixels.
        if ((p >> 24) <= limit) p = c;
    });
}

void IMAGE::replace_colour(const COLOUR* from, const COLOUR* to, bool rgb_only) {
    INT_S32 x0, y0, x1, y1;
    if (!operation_area(x0, y0, x1, y1)) return;
    mark_dirty(x0, y0, x1, y1);
    COLOUR f = *from, t = *to;
    if (rgb_only) {
        for_each_pixel(*this, x0, y0, x1, y1, [f, t](INT_U32& p) {
            // Compares only the low 24 bits and keeps the pixel's own alpha. For example, p =
            // 0x80112233 with f = 0xFF112233 matches, and p keeps 0x80 with t's colour.
            if (((p ^ f) & 0x00FFFFFF) == 0) p = (p & 0xFF000000) | (t & 0x00FFFFFF);
        });
    } else {
        for_each_pixel(*this, x0, y0, x1, y1, [f, t](INT_U32& p) {
            if (p == f) p = t;
        });
    }
}

// Hands each clipped row of x1-x0+1 pixels to pixel_row_set_alpha with the three options
// unchanged.
void IMAGE::set_alpha(INT_U8 alpha, bool scale_alpha, bool visible_only) {
    INT_S32 x0, y0, x1, y1;
    if (!operation_area(x0, y0, x1, y1)) return;
    mark_dirty(x0, y0, x1, y1);
    for (INT_S32 py = y0; py <= y1; py++)
        pixel_row_set_alpha(pixel_at(x0, py), x1 - x0 + 1, alpha, scale_alpha, visible_only);
}

void IMAGE::recolour_channels(const COLOUR* red, const COLOUR* green, const COLOUR* blue, bool keep_alpha) {
    INT_S32 x0, y0, x1, y1;
    if (!operation_area(x0, y0, x1, y1)) return;
    mark_dirty(x0, y0, x1, y1);
    for_each_pixel(*this, x0, y0, x1, y1, [red, green, blue, keep_alpha](INT_U32& p) {
        INT_U32 old_alpha = p >> 24;
        colour_mix_channels(&p, red, green, blue);
        // The mixed alpha is scaled by the old one: a mixed 255 over an old 128 gives 128.
        if (keep_alpha) p = (p & 0x00FFFFFF) | (((p >> 24) * old_alpha / 255) << 24);
    });
}

void IMAGE::tint(const COLOUR* colour) {
    INT_S32 x0, y0, x1, y1;
    if (!operation_area(x0, y0, x1, y1)) return;
    mark_dirty(x0, y0, x1, y1);
    for_each_pixel(*this, x0, y0, x1, y1, [colour](INT_U32& p) { colour_tint(&p, colour); });
}

void IMAGE::greyscale() {
    INT_S32 x0, y0, x1, y1;
    if (!operation_area(x0, y0, x1, y1)) return;
    mark_dirty(x0, y0, x1, y1);
    bool average = greyscale_by_average != 0;
    for_each_pixel(*this, x0, y0, x1, y1, [average](INT_U32& p) {
        INT_U32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // With r=200, g=100, b=0 the average gives 100 and the weighted sum gives (6000+5900)/100
        // = 119. Alpha is kept either way.
        INT_U32 v = average ? (r + g + b) / 3 : (30 * r + 59 * g + 11 * b) / 100;
        p = (p & 0xFF000000) | (v << 16) | (v << 8) | v;
    });
}
