#include "graphics/image.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A derived dimension, truncated toward zero and kept within 16 bits.
INT_S32 derive(INT_S32 current_other, INT_S32 given, INT_S32 current_given) {
    double v = static_cast<double>(current_other) * given / current_given;
    if (v > 32767) return 32767;
    return static_cast<INT_S32>(v);
}

} // namespace

void IMAGE::scale(INT_S16 new_width, INT_S16 new_height, bool filter) {
    if (fixed_buffer) return;
    INT_S32 cw = width, ch = height;
    INT_S32 w = new_width, h = new_height;

    if (!keep_aspect) {
        if (w == -1) w = cw;
        if (h == -1) h = ch;
        if (w < 0 || h < 0) return;
        if (max_width > 0 && w > max_width) w = max_width;
        if (max_height > 0 && h > max_height) h = max_height;
    } else if (w == -1 && h == -1) {
        w = cw;
        h = ch;
    } else {
        // Nothing to keep the aspect of.
        if (cw <= 0 || ch <= 0) return;
        bool height_follows;
        if (w == -1) {
            height_follows = false;
        } else if (h == -1) {
            height_follows = true;
        } else if (w <= 0 || h <= 0) {
            if (w < 0 || h < 0) return;
            height_follows = w == 0;
        } else {
            height_follows = static_cast<double>(cw) / w > static_cast<double>(ch) / h;
        }
        if ((height_follows ? w : h) < 0) return;
        // Both limits are applied once: the given side is capped by its
        // limit, the other derived; when that one breaks its own limit it is
        // the tighter side, so it is capped and the first derived from it.
        if (height_follows) {
            if (max_width > 0 && w > max_width) w = max_width;
            h = derive(ch, w, cw);
            if (max_height > 0 && h > max_height) {
                h = max_height;
                w = derive(cw, h, ch);
            }
        } else {
            if (max_height > 0 && h > max_height) h = max_height;
            w = derive(cw, h, ch);
            if (max_width > 0 && w > max_width) {
                w = max_width;
                h = derive(ch, w, cw);
            }
        }
    }

    if (w == cw && h == ch) {
        add_dirty(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1));
        return;
    }

    INT_S16 saved_max_width = max_width, saved_max_height = max_height;
    INT_S32 old_stride = stride;
    INT_U32* old = take_pixels();
    set_size(static_cast<INT_S16>(w), static_cast<INT_S16>(h));
    max_width = saved_max_width;
    max_height = saved_max_height;
    if (!old) return;
    if (width <= 0 || height <= 0 || cw <= 0 || ch <= 0) {
        image_free_pixels(old);
        return;
    }

    if (filter) {
        TWO_PASS_SCALER scaler;
        scaler.scale(old, cw, old_stride, ch, pixels, width, stride, height);
    } else {
        // 16.16 fixed-point steps; the row position carries its fraction.
        INT_U32 x_step = static_cast<INT_U32>((static_cast<INT_U64>(cw) << 16) / static_cast<INT_U32>(width));
        INT_U32 y_step = static_cast<INT_U32>((static_cast<INT_U64>(ch) << 16) / static_cast<INT_U32>(height));
        INT_U64 row_position = 0;
        for (INT_S32 i = 0; i < height; i++, row_position += y_step) {
            const INT_U32* from = old + static_cast<INT_S64>(row_position >> 16) * old_stride;
            INT_U32* to = pixels + i * stride;
            INT_U64 column_position = 0;
            for (INT_S32 j = 0; j < width; j++, column_position += x_step) to[j] = from[column_position >> 16];
        }
    }
    image_free_pixels(old);
}

SCALE_CONTRIBUTIONS TWO_PASS_SCALER::alloc_contributions(INT_S32 line_length, INT_S32 window_size) {
    SCALE_CONTRIBUTIONS table;
    table.window_size = window_size;
    table.line_length = line_length;
    table.rows = new SCALE_CONTRIBUTION[static_cast<size_t>(line_length)];
    for (INT_S32 i = 0; i < line_length; i++) {
        table.rows[i].weights = new double[static_cast<size_t>(window_size)]();
        table.rows[i].left = 0;
        table.rows[i].right = -1;
    }
    return table;
}

void TWO_PASS_SCALER::free_contributions(SCALE_CONTRIBUTIONS& table) {
    for (INT_S32 i = 0; i < table.line_length; i++) delete[] table.rows[i].weights;
    delete[] table.rows;
    table.rows = nullptr;
    table.line_length = 0;
}

SCALE_CONTRIBUTIONS TWO_PASS_SCALER::contributions(INT_S32 n, INT_S32 m, double f) {
    double w = 1, s = 1;
    INT_S32 window = 4;
    if (f < 1) {
        w = 1 / f;
        window = 2 * static_cast<INT_S32>(std::ceil(w)) + 2;
        s = f;
    }
    SCALE_CONTRIBUTIONS table = alloc_contributions(n, window);
    for (INT_S32 i = 0; i < n; i++) {
        double centre = i / f;
        INT_S32 left = static_cast<INT_S32>(std::floor(centre - w));
        if (left < 0) left = 0;
        INT_S32 right = static_cast<INT_S32>(std::ceil(centre + w));
        if (right > m - 1) right = m - 1;
        if (right - left >= window) {
            if (left < (m - 1) / 2) {
                left++;
            } else {
                right--;
            }
        }
        SCALE_CONTRIBUTION& row = table.rows[i];
        row.left = left;
        row.right = right;
        double sum = 0;
        for (INT_S32 j = left; j <= right; j++) {
            double t = std::fabs(centre - j) * s;
            double weight = t < 1 ? s * (1 - t) : 0;
            row.weights[j - left] = weight;
            sum += weight;
        }
        if (sum > 0)
            for (INT_S32 j = left; j <= right; j++) row.weights[j - left] /= sum;
    }
    return table;
}

namespace {

// Every term is truncated as it is added and only the low byte carries, so
// the sum is worked channel by channel exactly that way: the running value of
// each channel is (its low byte + weight * the pixel's channel), truncated.
#if defined(__SSE2__)
// The four channels of one pixel side by side: the same double products and
// sums as channel by channel, truncated the same way, so the result is too.
struct CHANNELS {
    __m128i acc = _mm_setzero_si128();

    void add(double weight, INT_U32 v) {
        const __m128i zero = _mm_setzero_si128();
        __m128i px = _mm_cvtsi32_si128(static_cast<int>(v));
        __m128i ch = _mm_unpacklo_epi16(_mm_unpacklo_epi8(px, zero), zero);
        __m128i low = _mm_and_si128(acc, _mm_set1_epi32(0xFF));
        __m128d w = _mm_set1_pd(weight);
        __m128d s01 = _mm_add_pd(_mm_cvtepi32_pd(low), _mm_mul_pd(w, _mm_cvtepi32_pd(ch)));
        __m128d s23 = _mm_add_pd(_mm_cvtepi32_pd(_mm_srli_si128(low, 8)),
                                 _mm_mul_pd(w, _mm_cvtepi32_pd(_mm_srli_si128(ch, 8))));
        acc = _mm_unpacklo_epi64(_mm_cvttpd_epi32(s01), _mm_cvttpd_epi32(s23));
    }
    INT_U32 pixel() const {
        __m128i b = _mm_and_si128(acc, _mm_set1_epi32(0xFF));
        b = _mm_packs_epi32(b, b);
        b = _mm_packus_epi16(b, b);
        return static_cast<INT_U32>(_mm_cvtsi128_si32(b));
    }
};
#else
struct CHANNELS {
    INT_S32 acc[4] = {0, 0, 0, 0};

    void add(double weight, INT_U32 v) {
        for (int c = 0; c < 4; c++)
            acc[c] = static_cast<INT_S32>((acc[c] & 0xFF) + weight * ((v >> (8 * c)) & 0xFF));
    }
    INT_U32 pixel() const {
        return static_cast<INT_U32>(acc[0] & 0xFF) | (static_cast<INT_U32>(acc[1] & 0xFF) << 8) |
               (static_cast<INT_U32>(acc[2] & 0xFF) << 16) | (static_cast<INT_U32>(acc[3] & 0xFF) << 24);
    }
};
#endif

inline INT_U32 accumulate(const SCALE_CONTRIBUTION& row, const INT_U32* line, INT_S32 step) {
    CHANNELS sum;
    const INT_U32* p = line + static_cast<INT_S64>(row.left) * step;
    for (INT_S32 j = 0; j <= row.right - row.left; j++, p += step) sum.add(row.weights[j], *p);
    return sum.pixel();
}

} // namespace

void TWO_PASS_SCALER::scale_row(const INT_U32* source, INT_U32* target, INT_S32 target_width,
                                const SCALE_CONTRIBUTIONS& table) {
    for (INT_S32 i = 0; i < target_width; i++) target[i] = accumulate(table.rows[i], source, 1);
}

void TWO_PASS_SCALER::scale_column(const INT_U32* source, INT_S32 source_stride, INT_U32* target,
                                   INT_S32 target_stride, INT_S32 target_height, const SCALE_CONTRIBUTIONS& table) {
    for (INT_S32 i = 0; i < target_height; i++)
        target[static_cast<INT_S64>(i) * target_stride] = accumulate(table.rows[i], source, source_stride);
}

void TWO_PASS_SCALER::horizontal_pass(const INT_U32* source, INT_S32 source_width, INT_S32 source_stride,
                                      INT_S32 source_height, INT_U32* target, INT_S32 target_width,
                                      INT_S32 target_stride) {
    SCALE_CONTRIBUTIONS table =
        contributions(target_width, source_width, static_cast<double>(target_width) / source_width);
    for (INT_S32 r = 0; r < source_height; r++) {
        if (progress_callback &&
            !progress_callback(static_cast<INT_U8>(static_cast<double>(r) / source_height * 50))) {
            cancelled = 1;
            break;
        }
        scale_row(source + static_cast<INT_S64>(r) * source_stride, target + static_cast<INT_S64>(r) * target_stride,
                  target_width, table);
    }
    free_contributions(table);
}

void TWO_PASS_SCALER::vertical_pass(const INT_U32* source, INT_S32 source_stride, INT_S32 source_height,
                                    INT_U32* target, INT_S32 target_width, INT_S32 target_stride,
                                    INT_S32 target_height) {
    SCALE_CONTRIBUTIONS table =
        contributions(target_height, source_height, static_cast<double>(target_height) / source_height);
    if (progress_callback) {
        for (INT_S32 c = 0; c < target_width; c++) {
            if (!progress_callback(static_cast<INT_U8>(static_cast<double>(c) / target_width * 50 + 50))) {
                cancelled = 1;
                break;
            }
            scale_column(source + c, source_stride, target + c, target_stride, target_height, table);
        }
    } else {
        // Without a callback the columns are worked a band at a time, row
        // by row, so the reads run along memory; each pixel still sums its
        // terms in the same order, so the result is the same.
        const INT_S32 band = 64;
        CHANNELS acc[band];
        for (INT_S32 c0 = 0; c0 < target_width; c0 += band) {
            INT_S32 n = target_width - c0 < band ? target_width - c0 : band;
            for (INT_S32 i = 0; i < target_height; i++) {
                const SCALE_CONTRIBUTION& row = table.rows[i];
                for (INT_S32 k = 0; k < n; k++) acc[k] = CHANNELS();
                for (INT_S32 j = row.left; j <= row.right; j++) {
                    double weight = row.weights[j - row.left];
                    const INT_U32* p = source + static_cast<INT_S64>(j) * source_stride + c0;
                    for (INT_S32 k = 0; k < n; k++) acc[k].add(weight, p[k]);
                }
                INT_U32* out = target + static_cast<INT_S64>(i) * target_stride + c0;
                for (INT_S32 k = 0; k < n; k++) out[k] = acc[k].pixel();
            }
        }
    }
    free_contributions(table);
}

INT_U32* TWO_PASS_SCALER::scale(const INT_U32* source, INT_S32 source_width, INT_S32 source_stride,
                                INT_S32 source_height, INT_U32* target, INT_S32 target_width, INT_S32 target_stride,
                                INT_S32 target_height) {
    cancelled = 0;
    if (!source || !target || source_width <= 0 || source_height <= 0 || target_width <= 0 || target_height <= 0)
        return target;
    INT_U32* intermediate =
        image_alloc_pixels(static_cast<INT_U32>(source_height) * static_cast<INT_U32>(target_stride));
    horizontal_pass(source, source_width, source_stride, source_height, intermediate, target_width, target_stride);
    if (cancelled) {
        image_free_pixels(intermediate);
        return nullptr;
    }
    vertical_pass(intermediate, target_stride, source_height, target, target_width, target_stride, target_height);
    image_free_pixels(intermediate);
    return cancelled ? nullptr : target;
}
