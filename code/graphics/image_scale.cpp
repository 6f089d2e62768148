#include "graphics/image.h"
#include "graphics/pixel_rows.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// A derived dimension, truncated toward zero and kept within 16 bits.
INT_S32 derive(INT_S32 current_other, INT_S32 given, INT_S32 current_given) {
    double v = static_cast<double>(current_other) * given / current_given;
    if (v > 32767) return 32767;
    return static_cast<INT_S32>(v);
}

// The size scale makes of a cw x ch picture asked for w x h; false when the
// request changes nothing at all.
bool scaled_size(INT_S32 cw, INT_S32 ch, bool keep_aspect, INT_S32 max_width, INT_S32 max_height, INT_S32& w,
                 INT_S32& h) {
    if (!keep_aspect) {
        if (w == -1) w = cw;
        if (h == -1) h = ch;
        if (w < 0 || h < 0) return false;
        if (max_width > 0 && w > max_width) w = max_width;
        if (max_height > 0 && h > max_height) h = max_height;
    } else if (w == -1 && h == -1) {
        w = cw;
        h = ch;
    } else {
        // Nothing to keep the aspect of.
        if (cw <= 0 || ch <= 0) return false;
        bool height_follows;
        if (w == -1) {
            height_follows = false;
        } else if (h == -1) {
            height_follows = true;
        } else if (w <= 0 || h <= 0) {
            if (w < 0 || h < 0) return false;
            height_follows = w == 0;
        } else {
            height_follows = static_cast<double>(cw) / w > static_cast<double>(ch) / h;
        }
        if ((height_follows ? w : h) < 0) return false;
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
    return true;
}

// Writes every pixel of the w x h target from the cw x ch source.
void resample(const INT_U32* from, INT_S32 cw, INT_S32 from_stride, INT_S32 ch, INT_U32* to, INT_S32 w,
              INT_S32 to_stride, INT_S32 h, bool filter) {
    if (filter) {
        TWO_PASS_SCALER scaler;
        scaler.scale(from, cw, from_stride, ch, to, w, to_stride, h);
        return;
    }
    // 16.16 fixed-point steps; the row position carries its fraction.
    INT_U32 x_step = static_cast<INT_U32>((static_cast<INT_U64>(cw) << 16) / static_cast<INT_U32>(w));
    INT_U32 y_step = static_cast<INT_U32>((static_cast<INT_U64>(ch) << 16) / static_cast<INT_U32>(h));
    INT_U64 row_position = 0;
    for (INT_S32 i = 0; i < h; i++, row_position += y_step) {
        const INT_U32* row = from + static_cast<INT_S64>(row_position >> 16) * from_stride;
        INT_U32* out = to + static_cast<INT_S64>(i) * to_stride;
        INT_U64 column_position = 0;
        for (INT_S32 j = 0; j < w; j++, column_position += x_step) out[j] = row[column_position >> 16];
    }
}

} // namespace

void IMAGE::scale(INT_S16 new_width, INT_S16 new_height, bool filter) {
    if (fixed_buffer) return;
    INT_S32 cw = width, ch = height;
    INT_S32 w = new_width, h = new_height;
    if (!scaled_size(cw, ch, keep_aspect != 0, max_width, max_height, w, h)) return;

    if (w == cw && h == ch) {
        add_dirty(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1));
        return;
    }

    INT_S16 saved_max_width = max_width, saved_max_height = max_height;
    INT_S32 old_stride = stride;
    INT_U32* old = take_pixels();
    // Only a picture to scale from fills the new block.
    resize_block(static_cast<INT_S16>(w), static_cast<INT_S16>(h), !old || cw <= 0 || ch <= 0);
    max_width = saved_max_width;
    max_height = saved_max_height;
    if (!old) return;
    if (width <= 0 || height <= 0 || cw <= 0 || ch <= 0) {
        image_free_pixels(old);
        return;
    }
    resample(old, cw, old_stride, ch, pixels, width, stride, height, filter);
    image_free_pixels(old);
}

void IMAGE::scale_from(const IMAGE& source, INT_S16 new_width, INT_S16 new_height, bool filter) {
    INT_S32 sw = source.width, sh = source.height;
    // The copy's set_size clears the limits before its scale reads them.
    INT_S32 w = new_width, h = new_height;
    bool direct = &source != this && !fixed_buffer && clip_enabled && x == 0 && y == 0 && source.pixels && sw > 0 &&
                  sh > 0 && scaled_size(sw, sh, keep_aspect != 0, 0, 0, w, h) && (w != sw || h != sh);
    if (!direct) {
        // An image the copy would treat otherwise (placed elsewhere, fixed,
        // clipping off) or nothing to scale: the copy and the scale as such.
        set_size(source.width, source.height);
        if (source.pixels && pixels) blit(&source, 0, 0, 0, 0, source.width, source.height, BLIT_COPY);
        scale(new_width, new_height, filter);
        return;
    }
    // The copy marks the old extent and then the copied one, which the
    // resize below marks again.
    image_free_pixels(take_pixels());
    add_dirty(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1));
    width = static_cast<INT_S16>(sw);
    height = static_cast<INT_S16>(sh);
    resize_block(static_cast<INT_S16>(w), static_cast<INT_S16>(h), false);
    if (width <= 0 || height <= 0) return;
    resample(source.pixels, sw, source.stride, sh, pixels, width, stride, height, filter);
}

SCALE_CONTRIBUTIONS TWO_PASS_SCALER::alloc_contributions(INT_S32 line_length, INT_S32 window_size) {
    SCALE_CONTRIBUTIONS table;
    table.window_size = window_size;
    table.line_length = line_length;
    table.rows = new SCALE_CONTRIBUTION[static_cast<size_t>(line_length > 0 ? line_length : 0)];
    // One zeroed block holds every row's weights: a table is made for each
    // pass of each scale, and a block per row cost more than the sums.
    double* weights =
        line_length > 0 ? new double[static_cast<size_t>(line_length) * static_cast<size_t>(window_size)]() : nullptr;
    for (INT_S32 i = 0; i < line_length; i++) {
        table.rows[i].weights = weights + static_cast<size_t>(i) * static_cast<size_t>(window_size);
        table.rows[i].left = 0;
        table.rows[i].right = -1;
    }
    return table;
}

void TWO_PASS_SCALER::free_contributions(SCALE_CONTRIBUTIONS& table) {
    if (table.rows && table.line_length > 0) delete[] table.rows[0].weights;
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

// Fixed point that gives the double sums' pixels bit for bit.
//
// A weight w is held as W = floor(w * 65536), noting whether that dropped a
// fraction. For a channel c the double term w * c lies in
// [W * c, (W + 1) * c] / 65536, exactly W * c / 65536 when nothing was
// dropped. While that range stays short of the next whole number by two
// steps, the double term truncates to q = (W * c) >> 16, and adding it to
// the low byte carries nothing either: a double's rounding near 512 is about
// 2^-43, far below 2^-16. So each channel's running low byte is the sum of
// the q, modulo 256.
//
// Where the range reaches the next whole number (the channel is flagged) the
// double's own rounding decides; weights that are ratios of small numbers
// meet this often. Each weight's flagged channels (of the 255 that are not
// 0) are worked out once, in doubles. When they all truncate to q, W serves
// every channel; when they all truncate to q + 1 (and reach past the whole
// number), W + 1 does. A weight of 1 adds the channel itself. Any other
// weight keeps the flag test on the pixels it meets, and a flagged pixel is
// summed in doubles as before. A zero weight leaves the low byte as it is,
// so zero terms are dropped.
struct FIXED_WEIGHT {
    INT_U16 weight;  // the multiplier, 16 fraction bits, at most 65535
    INT_U16 whole;   // 0xFFFF for a weight of 1: the channel itself is added
    INT_U16 inexact; // with `check`: 0xFFFF when floor(w * 65536) dropped a fraction
    INT_U16 check;   // 0xFFFF when flagged channels must be summed in doubles
};

// True when adding the term to some low byte may step past the integer part
// it has alone: checked at the largest low byte, where the double's
// rounding is coarsest.
bool may_carry(double term, INT_S32 whole) { return static_cast<INT_S32>(255.0 + term) != 255 + whole; }

// The channels 1..255 whose range reaches the next whole number, as a bit
// per channel.
void flagged_channels(INT_U32 weight, INT_U32 inexact, INT_U64 (&bits)[4]) {
    for (INT_U64& b : bits) b = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight)), x = _mm_set1_epi16(static_cast<short>(inexact));
    const __m128i all = _mm_set1_epi32(-1), step = _mm_set1_epi16(8);
    __m128i c = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
    for (INT_U32 base = 0; base < 256; base += 8, c = _mm_add_epi16(c, step)) {
        __m128i reach = _mm_adds_epu16(_mm_mullo_epi16(c, w), _mm_and_si128(c, x));
        __m128i hit = _mm_cmpeq_epi16(reach, all);
        // One bit per lane.
        INT_U32 lanes = static_cast<INT_U32>(_mm_movemask_epi8(_mm_packs_epi16(hit, hit))) & 0xFF;
        bits[base >> 6] |= static_cast<INT_U64>(lanes) << (base & 63);
    }
    bits[0] &= ~INT_U64(1); // a zero channel adds nothing
#else
    for (INT_U32 c = 1; c < 256; c++)
        if ((((weight * c) & 0xFFFF) + (c & inexact)) >= 0xFFFF) bits[c >> 6] |= INT_U64(1) << (c & 63);
#endif
}

// The first term of a pixel is added to a low byte of 0, exactly, so it
// cannot carry.
bool to_fixed(double w, bool first, FIXED_WEIGHT& out) {
    if (w == 1) {
        out = {0, 0xFFFF, 0, 0};
        return true;
    }
    if (!(w >= 0 && w < 1)) return false;
    double scaled = w * 65536; // exact: a power of two
    INT_U32 weight = static_cast<INT_U32>(std::floor(scaled));
    INT_U32 inexact = scaled != weight ? 0xFFFF : 0;
    INT_U64 bits[4];
    flagged_channels(weight, inexact, bits);
    bool up = true, down = true;
    for (INT_U32 c = 1; c < 256; c++) {
        if (!(bits[c >> 6] >> (c & 63) & 1)) continue;
        double term = w * static_cast<double>(c);
        INT_S32 whole = static_cast<INT_S32>(term);
        INT_U32 product = weight * c;
        INT_S32 q = static_cast<INT_S32>(product >> 16);
        if (!first && may_carry(term, whole)) up = down = false;
        if (whole != q) down = false;
        if (whole != q + 1 || (product & 0xFFFF) + c < 0x10000) up = false;
    }
    if (down) {
        out = {static_cast<INT_U16>(weight), 0, 0, 0};
    } else if (up && weight < 0xFFFF) {
        out = {static_cast<INT_U16>(weight + 1), 0, 0, 0};
    } else {
        out = {static_cast<INT_U16>(weight), 0, static_cast<INT_U16>(inexact), 0xFFFF};
    }
    return true;
}

// One pass's table cut to its non-zero weights and held in fixed point,
// worked out once per pass.
struct FIXED_LINE {
    bool usable = true; // false when some weight has no fixed-point form
    INT_S32 most = 0;   // the longest run of terms of any target index
    std::vector<INT_S32> first, count;
    std::vector<const double*> weights; // the run's doubles, for flagged pixels
    std::vector<FIXED_WEIGHT> terms;    // `most` per target index, zero-padded
    std::vector<char> checked;          // per target index: some term keeps the flag test
};

// Weights met before in this pass: a scale by a ratio of small numbers
// repeats a few weights along the whole line.
struct KNOWN_WEIGHTS {
    static const size_t SIZE = 256;
    double weight[SIZE];
    FIXED_WEIGHT fixed[SIZE];
    bool used[SIZE] = {};

    static size_t slot(double w) {
        INT_U64 bits;
        std::memcpy(&bits, &w, sizeof bits);
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 56);
    }
    bool find(double w, FIXED_WEIGHT& out) const {
        size_t s = slot(w);
        if (!used[s] || weight[s] != w) return false;
        out = fixed[s];
        return true;
    }
    void add(double w, const FIXED_WEIGHT& f) {
        size_t s = slot(w);
        used[s] = true;
        weight[s] = w;
        fixed[s] = f;
    }
};

FIXED_LINE fixed_line(const SCALE_CONTRIBUTIONS& table) {
    FIXED_LINE line;
    size_t n = static_cast<size_t>(table.line_length);
    line.first.resize(n);
    line.count.resize(n);
    line.weights.resize(n);
    line.checked.assign(n, 0);
    for (size_t i = 0; i < n; i++) {
        const SCALE_CONTRIBUTION& row = table.rows[i];
        INT_S32 a = row.left, b = row.right;
        while (a <= b && row.weights[a - row.left] == 0) a++;
        while (b >= a && row.weights[b - row.left] == 0) b--;
        line.first[i] = a <= b ? a : row.left;
        line.count[i] = a <= b ? b - a + 1 : 0;
        line.weights[i] = row.weights + (line.first[i] - row.left);
        if (line.count[i] > line.most) line.most = line.count[i];
    }
    line.terms.assign(n * static_cast<size_t>(line.most), FIXED_WEIGHT{0, 0, 0, 0});
    KNOWN_WEIGHTS known[2]; // first terms, later terms
    for (size_t i = 0; i < n; i++) {
        const double* w = line.weights[i];
        FIXED_WEIGHT* fixed = &line.terms[i * static_cast<size_t>(line.most)];
        for (INT_S32 t = 0; t < line.count[i]; t++) {
            KNOWN_WEIGHTS& seen = known[t == 0 ? 0 : 1];
            if (!seen.find(w[t], fixed[t])) {
                if (!to_fixed(w[t], t == 0, fixed[t])) line.usable = false;
                seen.add(w[t], fixed[t]);
            }
            if (fixed[t].check) line.checked[i] = 1;
        }
    }
    return line;
}

inline INT_U32 accumulate_rows(const double* weights, const INT_U32* const* rows, INT_S32 count, INT_S32 x) {
    CHANNELS sum;
    for (INT_S32 t = 0; t < count; t++) sum.add(weights[t], rows[t][x]);
    return sum.pixel();
}

#if defined(__SSE2__)
// Eight 16-bit lanes, held in containers.
struct LANES {
    __m128i v;
};

// A term's vectors, in the order FIXED_WEIGHT holds them.
const size_t TERM_VECTORS = 4;

// One term on eight channels: adds its whole parts to acc.
inline void fixed_term(__m128i v, const LANES* k, __m128i& acc) {
    acc = _mm_add_epi16(acc, _mm_add_epi16(_mm_mulhi_epu16(v, k[0].v), _mm_and_si128(v, k[1].v)));
}

// The same, also gathering in `flagged` the lanes that must be summed in
// doubles.
inline void checked_term(__m128i v, const LANES* k, __m128i& acc, __m128i& flagged) {
    fixed_term(v, k, acc);
    __m128i reach = _mm_adds_epu16(_mm_mullo_epi16(v, k[0].v), _mm_and_si128(v, k[2].v));
    flagged = _mm_or_si128(flagged, _mm_and_si128(_mm_cmpeq_epi16(reach, _mm_set1_epi32(-1)), k[3].v));
}

inline __m128i low_bytes(__m128i lo, __m128i hi) {
    const __m128i mask = _mm_set1_epi16(0xFF);
    return _mm_packus_epi16(_mm_and_si128(lo, mask), _mm_and_si128(hi, mask));
}

// The first pass's terms laid out for the row kernels. In general: two
// target pixels side by side, each term as TERM_VECTORS vectors, and the
// source index of every term. When growing, every pixel's terms are two
// neighbouring source pixels (`neighbours`): one 8-byte read fetches both,
// and each pixel has its own vectors with the first term's weights in the
// low half and the second's in the high half.
struct ACROSS {
    FIXED_LINE line;
    bool neighbours = false;
    std::vector<LANES> pair_terms; // general
    std::vector<INT_S32> index;    // general: per term; neighbours: per pixel
    std::vector<LANES> pixel_terms; // neighbours
};

__m128i two_halves(INT_U16 low, INT_U16 high) {
    short l = static_cast<short>(low), h = static_cast<short>(high);
    return _mm_set_epi16(h, h, h, h, l, l, l, l);
}

void lay_out_neighbours(ACROSS& across, INT_S32 source_width) {
    const FIXED_LINE& line = across.line;
    size_t n = line.first.size(), most = static_cast<size_t>(line.most);
    across.index.resize(n);
    across.pixel_terms.resize(n * TERM_VECTORS);
    for (size_t i = 0; i < n; i++) {
        INT_S32 base = line.first[i] < source_width - 1 ? line.first[i] : source_width - 2;
        across.index[i] = base;
        FIXED_WEIGHT at[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        for (INT_S32 t = 0; t < line.count[i]; t++) at[line.first[i] + t - base] = line.terms[i * most + static_cast<size_t>(t)];
        LANES* k = &across.pixel_terms[i * TERM_VECTORS];
        k[0].v = two_halves(at[0].weight, at[1].weight);
        k[1].v = two_halves(at[0].whole, at[1].whole);
        k[2].v = two_halves(at[0].inexact, at[1].inexact);
        k[3].v = two_halves(at[0].check, at[1].check);
    }
}

void lay_out_pairs(ACROSS& across) {
    const FIXED_LINE& line = across.line;
    size_t n = line.first.size(), most = static_cast<size_t>(line.most);
    across.index.resize(n * most);
    for (size_t i = 0; i < n; i++)
        for (size_t t = 0; t < most; t++)
            across.index[i * most + t] =
                line.first[i] + (static_cast<INT_S32>(t) < line.count[i] ? static_cast<INT_S32>(t) : 0);
    across.pair_terms.resize(n / 2 * most * TERM_VECTORS);
    for (size_t p = 0; p < n / 2; p++)
        for (size_t t = 0; t < most; t++) {
            LANES* k = &across.pair_terms[(p * most + t) * TERM_VECTORS];
            const FIXED_WEIGHT& fa = line.terms[2 * p * most + t];
            const FIXED_WEIGHT& fb = line.terms[(2 * p + 1) * most + t];
            k[0].v = two_halves(fa.weight, fb.weight);
            k[1].v = two_halves(fa.whole, fb.whole);
            k[2].v = two_halves(fa.inexact, fb.inexact);
            k[3].v = two_halves(fa.check, fb.check);
        }
}

ACROSS make_across(const SCALE_CONTRIBUTIONS& table, INT_S32 source_width) {
    ACROSS across;
    across.line = fixed_line(table);
    across.neighbours = across.line.most <= 2 && source_width >= 2;
    for (size_t i = 0; across.neighbours && i < across.line.first.size(); i++)
        if (across.line.count[i] == 2 && across.line.first[i] + 1 > source_width - 1) across.neighbours = false;
    if (across.neighbours)
        lay_out_neighbours(across, source_width);
    else
        lay_out_pairs(across);
    return across;
}

inline bool any_checked(const FIXED_LINE& line, INT_S32 i, INT_S32 n) {
    for (INT_S32 j = i; j < i + n; j++)
        if (line.checked[static_cast<size_t>(j)]) return true;
    return false;
}

// Intermediate pixels i, i + 1 of a row.
inline void across_pair(const INT_U32* source, INT_U32* target, INT_S32 i, const ACROSS& across,
                        const SCALE_CONTRIBUTIONS& table) {
    const size_t most = static_cast<size_t>(across.line.most);
    const LANES* k = &across.pair_terms[static_cast<size_t>(i / 2) * most * TERM_VECTORS];
    const INT_S32* a = &across.index[static_cast<size_t>(i) * most];
    const INT_S32* b = a + most;
    const __m128i zero = _mm_setzero_si128();
    const bool checked = any_checked(across.line, i, 2);
    __m128i acc = zero, flagged = zero;
    for (size_t t = 0; t < most; t++, k += TERM_VECTORS) {
        __m128i v = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(source[a[t]])),
                                       _mm_cvtsi32_si128(static_cast<int>(source[b[t]])));
        if (checked)
            checked_term(_mm_unpacklo_epi8(v, zero), k, acc, flagged);
        else
            fixed_term(_mm_unpacklo_epi8(v, zero), k, acc);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + i), low_bytes(acc, zero));
    if (!checked) return;
    int lanes = _mm_movemask_epi8(flagged);
    if (lanes & 0x00FF) target[i] = accumulate(table.rows[i], source, 1);
    if (lanes & 0xFF00) target[i + 1] = accumulate(table.rows[i + 1], source, 1);
}

// The flagged lanes of one neighbour pixel's vector, where `v` holds its
// two source pixels' channels.
inline int flagged_lanes(__m128i v, const LANES* k) {
    __m128i reach = _mm_adds_epu16(_mm_mullo_epi16(v, k[0].v), _mm_and_si128(v, k[2].v));
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(reach, _mm_set1_epi32(-1)), k[3].v));
}

// Both terms of a neighbour pixel, then the two halves added.
inline __m128i neighbour_sum(__m128i v, const LANES* k) {
    __m128i r = _mm_add_epi16(_mm_mulhi_epu16(v, k[0].v), _mm_and_si128(v, k[1].v));
    return _mm_add_epi16(r, _mm_srli_si128(r, 8));
}

// Intermediate pixels i, i + 1 of a row, each from two neighbours.
inline void neighbour_pair(const INT_U32* source, INT_U32* target, INT_S32 i, const ACROSS& across,
                           const SCALE_CONTRIBUTIONS& table) {
    const INT_S32* base = &across.index[static_cast<size_t>(i)];
    const LANES* ka = &across.pixel_terms[static_cast<size_t>(i) * TERM_VECTORS];
    const LANES* kb = ka + TERM_VECTORS;
    __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + base[0])),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + base[1])));
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_unpacklo_epi8(v, zero), b = _mm_unpackhi_epi8(v, zero);
    __m128i sums = _mm_unpacklo_epi64(neighbour_sum(a, ka), neighbour_sum(b, kb));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + i), low_bytes(sums, zero));
    if (!any_checked(across.line, i, 2)) return;
    if (flagged_lanes(a, ka)) target[i] = accumulate(table.rows[i], source, 1);
    if (flagged_lanes(b, kb)) target[i + 1] = accumulate(table.rows[i + 1], source, 1);
}

// Target pixels x, x + 1, x + 2, x + 3 of row i.
inline void down_four(const INT_U32* const* rows, const FIXED_LINE& line, INT_S32 i, bool checked,
                      const LANES* terms, INT_U32* target, INT_S32 x) {
    const INT_S32 count = line.count[static_cast<size_t>(i)];
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = zero, hi = zero, flagged_lo = zero, flagged_hi = zero;
    const LANES* k = terms;
    for (INT_S32 t = 0; t < count; t++, k += TERM_VECTORS) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
        if (checked) {
            checked_term(_mm_unpacklo_epi8(v, zero), k, lo, flagged_lo);
            checked_term(_mm_unpackhi_epi8(v, zero), k, hi, flagged_hi);
        } else {
            fixed_term(_mm_unpacklo_epi8(v, zero), k, lo);
            fixed_term(_mm_unpackhi_epi8(v, zero), k, hi);
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), low_bytes(lo, hi));
    if (!checked) return;
    // Eight mask bits per pixel: x, x + 1 in the low half, x + 2, x + 3 in the high.
    unsigned lanes = static_cast<unsigned>(_mm_movemask_epi8(flagged_lo)) |
                     static_cast<unsigned>(_mm_movemask_epi8(flagged_hi)) << 16;
    for (INT_S32 p = 0; p < 4; p++)
        if (lanes >> (8 * p) & 0xFF)
            target[x + p] = accumulate_rows(line.weights[static_cast<size_t>(i)], rows, count, x + p);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VEXO_SCALE_AVX2 1
// The same kernels on 256-bit vectors, for processors that have them
// (chosen at run time): four intermediate or eight target pixels at once.
__attribute__((target("avx2"))) inline __m256i both_halves(const LANES& low, const LANES& high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low.v), high.v, 1);
}

__attribute__((target("avx2"))) inline void fixed_term_wide(__m256i v, __m256i weight, __m256i whole,
                                                            __m256i& acc) {
    acc = _mm256_add_epi16(acc, _mm256_add_epi16(_mm256_mulhi_epu16(v, weight), _mm256_and_si256(v, whole)));
}

__attribute__((target("avx2"))) inline void checked_term_wide(__m256i v, __m256i weight, __m256i inexact,
                                                              __m256i check, __m256i& flagged) {
    __m256i reach = _mm256_adds_epu16(_mm256_mullo_epi16(v, weight), _mm256_and_si256(v, inexact));
    flagged = _mm256_or_si256(flagged, _mm256_and_si256(_mm256_cmpeq_epi16(reach, _mm256_set1_epi32(-1)), check));
}

__attribute__((target("avx2"))) INT_S32 across_wide(const INT_U32* source, INT_U32* target, INT_S32 width,
                                                    const ACROSS& across, const SCALE_CONTRIBUTIONS& table) {
    const size_t most = static_cast<size_t>(across.line.most);
    const __m256i zero = _mm256_setzero_si256(), mask = _mm256_set1_epi16(0xFF);
    INT_S32 i = 0;
    for (; i + 4 <= width; i += 4) {
        const LANES* k0 = &across.pair_terms[static_cast<size_t>(i / 2) * most * TERM_VECTORS];
        const LANES* k1 = k0 + most * TERM_VECTORS;
        const INT_S32* a = &across.index[static_cast<size_t>(i) * most];
        const INT_S32* b = a + most;
        const INT_S32* c = b + most;
        const INT_S32* d = c + most;
        const bool checked = any_checked(across.line, i, 4);
        __m256i acc = zero, flagged = zero;
        for (size_t t = 0; t < most; t++, k0 += TERM_VECTORS, k1 += TERM_VECTORS) {
            __m128i ab = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(source[a[t]])),
                                            _mm_cvtsi32_si128(static_cast<int>(source[b[t]])));
            __m128i cd = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(source[c[t]])),
                                            _mm_cvtsi32_si128(static_cast<int>(source[d[t]])));
            __m256i v = _mm256_unpacklo_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(ab), cd, 1), zero);
            __m256i weight = both_halves(k0[0], k1[0]);
            fixed_term_wide(v, weight, both_halves(k0[1], k1[1]), acc);
            if (checked) checked_term_wide(v, weight, both_halves(k0[2], k1[2]), both_halves(k0[3], k1[3]), flagged);
        }
        __m256i packed = _mm256_packus_epi16(_mm256_and_si256(acc, mask), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         _mm_unpacklo_epi64(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)));
        if (!checked) continue;
        unsigned lanes = static_cast<unsigned>(_mm256_movemask_epi8(flagged));
        for (INT_S32 p = 0; p < 4; p++)
            if (lanes >> (8 * p) & 0xFF) target[i + p] = accumulate(table.rows[i + p], source, 1);
    }
    return i;
}

__attribute__((target("avx2"))) inline __m256i neighbour_sum_wide(__m256i v, __m256i weight, __m256i whole) {
    __m256i r = _mm256_add_epi16(_mm256_mulhi_epu16(v, weight), _mm256_and_si256(v, whole));
    return _mm256_add_epi16(r, _mm256_srli_si256(r, 8));
}

__attribute__((target("avx2"))) inline unsigned flagged_lanes_wide(__m256i v, const LANES* low, const LANES* high) {
    __m256i flagged = _mm256_setzero_si256();
    checked_term_wide(v, both_halves(low[0], high[0]), both_halves(low[2], high[2]), both_halves(low[3], high[3]),
                      flagged);
    return static_cast<unsigned>(_mm256_movemask_epi8(flagged));
}

// Four intermediate pixels at a time, each from two neighbours: the low
// 128 bits carry pixels i, i + 1 and the high ones i + 2, i + 3; unpacking
// splits them into (i, i + 2) and (i + 1, i + 3).
__attribute__((target("avx2"))) INT_S32 neighbours_wide(const INT_U32* source, INT_U32* target, INT_S32 width,
                                                        const ACROSS& across, const SCALE_CONTRIBUTIONS& table) {
    const __m256i zero = _mm256_setzero_si256(), mask = _mm256_set1_epi16(0xFF);
    INT_S32 i = 0;
    for (; i + 4 <= width; i += 4) {
        const INT_S32* base = &across.index[static_cast<size_t>(i)];
        const LANES* k = &across.pixel_terms[static_cast<size_t>(i) * TERM_VECTORS];
        const LANES *k0 = k, *k1 = k + TERM_VECTORS, *k2 = k + 2 * TERM_VECTORS, *k3 = k + 3 * TERM_VECTORS;
        auto two = [source](INT_S32 x, INT_S32 y) {
            return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + x)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + y)));
        };
        __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(two(base[0], base[1])), two(base[2], base[3]), 1);
        __m256i even = _mm256_unpacklo_epi8(v, zero), odd = _mm256_unpackhi_epi8(v, zero);
        __m256i sums = _mm256_unpacklo_epi64(
            neighbour_sum_wide(even, both_halves(k0[0], k2[0]), both_halves(k0[1], k2[1])),
            neighbour_sum_wide(odd, both_halves(k1[0], k3[0]), both_halves(k1[1], k3[1])));
        __m256i packed = _mm256_packus_epi16(_mm256_and_si256(sums, mask), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         _mm_unpacklo_epi64(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)));
        if (!any_checked(across.line, i, 4)) continue;
        unsigned e = flagged_lanes_wide(even, k0, k2), o = flagged_lanes_wide(odd, k1, k3);
        if (e & 0xFFFF) target[i] = accumulate(table.rows[i], source, 1);
        if (o & 0xFFFF) target[i + 1] = accumulate(table.rows[i + 1], source, 1);
        if (e >> 16) target[i + 2] = accumulate(table.rows[i + 2], source, 1);
        if (o >> 16) target[i + 3] = accumulate(table.rows[i + 3], source, 1);
    }
    return i;
}

__attribute__((target("avx2"))) INT_S32 down_wide(const INT_U32* const* rows, const FIXED_LINE& line, INT_S32 i,
                                                  bool checked, const LANES* terms, INT_U32* target, INT_S32 width) {
    const INT_S32 count = line.count[static_cast<size_t>(i)];
    const __m256i zero = _mm256_setzero_si256(), mask = _mm256_set1_epi16(0xFF);
    INT_S32 x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i lo = zero, hi = zero, flagged_lo = zero, flagged_hi = zero;
        const LANES* k = terms;
        for (INT_S32 t = 0; t < count; t++, k += TERM_VECTORS) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + x));
            __m256i weight = both_halves(k[0], k[0]), whole = both_halves(k[1], k[1]);
            __m256i l = _mm256_unpacklo_epi8(v, zero), h = _mm256_unpackhi_epi8(v, zero);
            fixed_term_wide(l, weight, whole, lo);
            fixed_term_wide(h, weight, whole, hi);
            if (checked) {
                __m256i inexact = both_halves(k[2], k[2]), check = both_halves(k[3], k[3]);
                checked_term_wide(l, weight, inexact, check, flagged_lo);
                checked_term_wide(h, weight, inexact, check, flagged_hi);
            }
        }
        // Unpacking and packing both work within each 128-bit half, so the
        // pixels come back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x),
                            _mm256_packus_epi16(_mm256_and_si256(lo, mask), _mm256_and_si256(hi, mask)));
        if (!checked) continue;
        // Eight mask bits per pixel; the low unpacking holds x, x + 1 and
        // x + 4, x + 5, the high one the others.
        unsigned lo_lanes = static_cast<unsigned>(_mm256_movemask_epi8(flagged_lo));
        unsigned hi_lanes = static_cast<unsigned>(_mm256_movemask_epi8(flagged_hi));
        const INT_S32 order[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        for (INT_S32 p = 0; p < 8; p++)
            if ((p < 4 ? lo_lanes : hi_lanes) >> (8 * (p % 4)) & 0xFF)
                target[x + order[p]] = accumulate_rows(line.weights[static_cast<size_t>(i)], rows, count, x + order[p]);
    }
    return x;
}

bool has_avx2() { return pixel_rows_level() >= PIXEL_ROWS_AVX2; }
#endif

void row_across(const INT_U32* source, INT_U32* target, INT_S32 width, const ACROSS& across,
                const SCALE_CONTRIBUTIONS& table) {
    if (!across.line.usable) {
        TWO_PASS_SCALER::scale_row(source, target, width, table);
        return;
    }
    INT_S32 i = 0;
    if (across.neighbours) {
#if defined(VEXO_SCALE_AVX2)
        if (has_avx2()) i = neighbours_wide(source, target, width, across, table);
#endif
        for (; i + 1 < width; i += 2) neighbour_pair(source, target, i, across, table);
    } else {
#if defined(VEXO_SCALE_AVX2)
        if (has_avx2()) i = across_wide(source, target, width, across, table);
#endif
        for (; i + 1 < width; i += 2) across_pair(source, target, i, across, table);
    }
    for (; i < width; i++) target[i] = accumulate(table.rows[i], source, 1);
}

// Target row i from the intermediate rows its terms name.
void rows_down(const INT_U32* const* rows, const FIXED_LINE& line, INT_S32 i, INT_U32* target, INT_S32 width,
               std::vector<LANES>& terms) {
    const INT_S32 count = line.count[static_cast<size_t>(i)];
    const double* weights = line.weights[static_cast<size_t>(i)];
    if (!line.usable) {
        for (INT_S32 x = 0; x < width; x++) target[x] = accumulate_rows(weights, rows, count, x);
        return;
    }
    const FIXED_WEIGHT* fixed = &line.terms[static_cast<size_t>(i) * static_cast<size_t>(line.most)];
    for (INT_S32 t = 0; t < count; t++) {
        LANES* k = &terms[TERM_VECTORS * static_cast<size_t>(t)];
        k[0].v = _mm_set1_epi16(static_cast<short>(fixed[t].weight));
        k[1].v = _mm_set1_epi16(static_cast<short>(fixed[t].whole));
        k[2].v = _mm_set1_epi16(static_cast<short>(fixed[t].inexact));
        k[3].v = _mm_set1_epi16(static_cast<short>(fixed[t].check));
    }
    const bool checked = line.checked[static_cast<size_t>(i)] != 0;
    INT_S32 x = 0;
#if defined(VEXO_SCALE_AVX2)
    if (has_avx2()) x = down_wide(rows, line, i, checked, terms.data(), target, width);
#endif
    for (; x + 4 <= width; x += 4) down_four(rows, line, i, checked, terms.data(), target, x);
    for (; x < width; x++) target[x] = accumulate_rows(weights, rows, count, x);
}
#else
struct ACROSS {};
ACROSS make_across(const SCALE_CONTRIBUTIONS&, INT_S32) { return ACROSS(); }

void row_across(const INT_U32* source, INT_U32* target, INT_S32 width, const ACROSS&,
                const SCALE_CONTRIBUTIONS& table) {
    TWO_PASS_SCALER::scale_row(source, target, width, table);
}

void rows_down(const INT_U32* const* rows, const FIXED_LINE& line, INT_S32 i, INT_U32* target, INT_S32 width,
               std::vector<int>&) {
    for (INT_S32 x = 0; x < width; x++)
        target[x] = accumulate_rows(line.weights[static_cast<size_t>(i)], rows, line.count[static_cast<size_t>(i)], x);
}
#endif

// Both passes without a progress call: each target row is made from the
// few intermediate rows its terms name, kept in a small ring, so the
// intermediate image is never held whole. Each intermediate row is worked
// exactly as the first pass would, so the pixels are the same.
void scale_through_ring(const INT_U32* source, INT_S32 sw, INT_S32 sstride, INT_S32 sh, INT_U32* target, INT_S32 tw,
                        INT_S32 tstride, INT_S32 th) {
    SCALE_CONTRIBUTIONS across_table = TWO_PASS_SCALER::contributions(tw, sw, static_cast<double>(tw) / sw);
    SCALE_CONTRIBUTIONS down_table = TWO_PASS_SCALER::contributions(th, sh, static_cast<double>(th) / sh);
    ACROSS across = make_across(across_table, sw);
    FIXED_LINE down = fixed_line(down_table);
    size_t slots = static_cast<size_t>(down.most) + 1, width = static_cast<size_t>(tw);
    std::vector<INT_U32> ring(slots * width);
    std::vector<INT_S32> held(slots, -1);
    std::vector<const INT_U32*> rows(slots);
#if defined(__SSE2__)
    std::vector<LANES> terms(TERM_VECTORS * slots);
#else
    std::vector<int> terms;
#endif
    for (INT_S32 i = 0; i < th; i++) {
        INT_S32 first = down.first[static_cast<size_t>(i)], count = down.count[static_cast<size_t>(i)];
        for (INT_S32 t = 0; t < count; t++) {
            INT_S32 j = first + t;
            size_t slot = static_cast<size_t>(j) % slots;
            if (held[slot] != j) {
                row_across(source + static_cast<INT_S64>(j) * sstride, &ring[slot * width], tw, across, across_table);
                held[slot] = j;
            }
            rows[static_cast<size_t>(t)] = &ring[slot * width];
        }
        rows_down(rows.data(), down, i, target + static_cast<INT_S64>(i) * tstride, tw, terms);
    }
    TWO_PASS_SCALER::free_contributions(across_table);
    TWO_PASS_SCALER::free_contributions(down_table);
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
    ACROSS across = make_across(table, source_width);
    for (INT_S32 r = 0; r < source_height; r++) {
        if (progress_callback &&
            !progress_callback(static_cast<INT_U8>(static_cast<double>(r) / source_height * 50))) {
            cancelled = 1;
            break;
        }
        row_across(source + static_cast<INT_S64>(r) * source_stride, target + static_cast<INT_S64>(r) * target_stride,
                   target_width, across, table);
    }
    free_contributions(table);
}

void TWO_PASS_SCALER::vertical_pass(const INT_U32* source, INT_S32 source_stride, INT_S32 source_height,
                                    INT_U32* target, INT_S32 target_width, INT_S32 target_stride,
                                    INT_S32 target_height) {
    SCALE_CONTRIBUTIONS table =
        contributions(target_height, source_height, static_cast<double>(target_height) / source_height);
    for (INT_S32 c = 0; c < target_width; c++) {
        if (progress_callback &&
            !progress_callback(static_cast<INT_U8>(static_cast<double>(c) / target_width * 50 + 50))) {
            cancelled = 1;
            break;
        }
        scale_column(source + c, source_stride, target + c, target_stride, target_height, table);
    }
    free_contributions(table);
}

INT_U32* TWO_PASS_SCALER::scale(const INT_U32* source, INT_S32 source_width, INT_S32 source_stride,
                                INT_S32 source_height, INT_U32* target, INT_S32 target_width, INT_S32 target_stride,
                                INT_S32 target_height) {
    cancelled = 0;
    if (!source || !target || source_width <= 0 || source_height <= 0 || target_width <= 0 || target_height <= 0)
        return target;
    if (!progress_callback) {
        // Nothing can cancel, and nobody sees the passes' order.
        scale_through_ring(source, source_width, source_stride, source_height, target, target_width, target_stride,
                           target_height);
        return target;
    }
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
