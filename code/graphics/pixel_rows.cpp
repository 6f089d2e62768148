#include "graphics/image.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXO_WIDE_ROWS 1
#endif

// The inner loops of fills and blits. The SSE2 forms work the same
// per-channel arithmetic as colour_blend, four pixels at a time: each channel
// product and their sum stay below 65536, so 16-bit lanes hold them exactly.

#if defined(__SSE2__)
namespace {

inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// (t * (255 - a) + s * a) >> 8 per channel, for two pixels widened to 16 bits.
inline __m128i mix16(__m128i t, __m128i s, __m128i a) {
    const __m128i c255 = _mm_set1_epi16(255);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(c255, a)), _mm_mullo_epi16(s, a)), 8);
}

inline __m128i broadcast_alpha16(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }

} // namespace
#endif

#if defined(VEXO_WIDE_ROWS)
// The same arithmetic on 256-bit vectors, eight pixels at a time, where the
// processor has them (checked once). Each returns how many pixels it did;
// the 128-bit and plain loops finish the row.
namespace {

bool wide_rows() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

#define WIDE __attribute__((target("avx2")))

WIDE inline __m256i load8(const INT_U32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
WIDE inline void store8(INT_U32* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// t * (255 - a) + s * a, written as t * 255 + (s - t) * a: the sum is below
// 65536, so 16-bit lanes that wrap on the way still end exact.
WIDE inline __m256i mix16_wide(__m256i t, __m256i s, __m256i a) {
    __m256i base = _mm256_sub_epi16(_mm256_slli_epi16(t, 8), t);
    return _mm256_srli_epi16(_mm256_add_epi16(base, _mm256_mullo_epi16(_mm256_sub_epi16(s, t), a)), 8);
}

WIDE INT_S32 blend_colour_wide(INT_U32* p, INT_S32 n, COLOUR colour, INT_U32 a) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // The colour's share of every channel is the same for all pixels.
    const __m256i share = _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero),
                                             _mm256_set1_epi16(static_cast<short>(a)));
    const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - a));
    INT_S32 i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i t = load8(p + i);
        __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), inv), share), 8);
        __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), inv), share), 8);
        store8(p + i, _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), t, alpha_mask));
    }
    return i;
}

WIDE INT_S32 blend_wide(INT_U32* t, const INT_U32* s, INT_S32 n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i below_threshold = _mm256_set1_epi32(alpha_threshold - 1);
    // Each pixel's alpha byte into the four 16-bit lanes of its widened form.
    const __m256i alpha_lo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                                              -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i alpha_hi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1,
                                              11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    INT_S32 i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sv = load8(s + i);
        __m256i a32 = _mm256_srli_epi32(sv, 24);
        __m256i opaque = _mm256_cmpgt_epi32(a32, below_threshold);
        __m256i invisible = _mm256_cmpeq_epi32(a32, zero);
        __m256i tv = load8(t + i);
        __m256i lo = mix16_wide(_mm256_unpacklo_epi8(tv, zero), _mm256_unpacklo_epi8(sv, zero),
                                _mm256_shuffle_epi8(sv, alpha_lo));
        __m256i hi = mix16_wide(_mm256_unpackhi_epi8(tv, zero), _mm256_unpackhi_epi8(sv, zero),
                                _mm256_shuffle_epi8(sv, alpha_hi));
        __m256i mixed = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), tv, alpha_mask);
        mixed = _mm256_blendv_epi8(mixed, sv, opaque);
        store8(t + i, _mm256_blendv_epi8(mixed, tv, invisible));
    }
    return i;
}

// ta * sa / 255 for products up to 255 * 255 is (x + 1 + (x >> 8)) >> 8.
WIDE INT_S32 alpha_multiply_wide(INT_U32* t, const INT_U32* s, INT_S32 n) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i rgb_mask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    INT_S32 i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i tv = load8(t + i);
        __m256i x = _mm256_mullo_epi16(_mm256_srli_epi32(tv, 24), _mm256_srli_epi32(load8(s + i), 24));
        __m256i q = _mm256_add_epi32(_mm256_add_epi32(x, one), _mm256_srli_epi32(x, 8));
        __m256i a = _mm256_and_si256(_mm256_slli_epi32(q, 16), alpha_mask);
        store8(t + i, _mm256_or_si256(_mm256_and_si256(tv, rgb_mask), a));
    }
    return i;
}

#undef WIDE

} // namespace
#endif

void pixel_row_fill(INT_U32* p, INT_S32 n, COLOUR colour) {
    INT_S32 i = 0;
#if defined(__SSE2__)
    __m128i v = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 12), v);
    }
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
#endif
    for (; i < n; i++) p[i] = colour;
}

void pixel_row_blend_colour(INT_U32* p, INT_S32 n, COLOUR colour) {
    INT_U32 a = colour >> 24;
    if (a == 0) return;
    if (a >= alpha_threshold) {
        pixel_row_fill(p, n, colour);
        return;
    }
    INT_S32 i = 0;
#if defined(VEXO_WIDE_ROWS)
    if (wide_rows()) i = blend_colour_wide(p, n, colour, a);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i a16 = _mm_set1_epi16(static_cast<short>(a));
    for (; i + 4 <= n; i += 4) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i lo = mix16(_mm_unpacklo_epi8(t, zero), s16, a16);
        __m128i hi = mix16(_mm_unpackhi_epi8(t, zero), s16, a16);
        __m128i rgb = _mm_andnot_si128(alpha_mask, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_or_si128(rgb, _mm_and_si128(t, alpha_mask)));
    }
#endif
    for (; i < n; i++) p[i] = colour_mix_value(p[i], colour, a);
}

void pixel_row_blend(INT_U32* t, const INT_U32* s, INT_S32 n) {
    INT_S32 i = 0;
#if defined(VEXO_WIDE_ROWS)
    if (wide_rows()) i = blend_wide(t, s, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i below_threshold = _mm_set1_epi32(alpha_threshold - 1);
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i a32 = _mm_srli_epi32(sv, 24);
        __m128i opaque = _mm_cmpgt_epi32(a32, below_threshold);
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), sv);
            continue;
        }
        __m128i invisible = _mm_cmpeq_epi32(a32, zero);
        if (_mm_movemask_epi8(invisible) == 0xFFFF) continue;
        __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        __m128i s_lo = _mm_unpacklo_epi8(sv, zero), s_hi = _mm_unpackhi_epi8(sv, zero);
        __m128i lo = mix16(_mm_unpacklo_epi8(tv, zero), s_lo, broadcast_alpha16(s_lo));
        __m128i hi = mix16(_mm_unpackhi_epi8(tv, zero), s_hi, broadcast_alpha16(s_hi));
        __m128i mixed =
            _mm_or_si128(_mm_andnot_si128(alpha_mask, _mm_packus_epi16(lo, hi)), _mm_and_si128(tv, alpha_mask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), select(opaque, sv, select(invisible, tv, mixed)));
    }
#endif
    for (; i < n; i++) t[i] = colour_blend_value(t[i], s[i]);
}

void pixel_row_alpha_mask(INT_U32* t, const INT_U32* s, INT_S32 n) {
    for (INT_S32 i = 0; i < n; i++) t[i] = (t[i] & 0x00FFFFFF) | ((s[i] >> 24) ? 0xFF000000 : 0);
}

void pixel_row_alpha_multiply(INT_U32* t, const INT_U32* s, INT_S32 n) {
    INT_S32 i = 0;
#if defined(VEXO_WIDE_ROWS)
    if (wide_rows()) i = alpha_multiply_wide(t, s, n);
#endif
    for (; i < n; i++) {
        INT_U32 a = (t[i] >> 24) * (s[i] >> 24) / 255;
        t[i] = (t[i] & 0x00FFFFFF) | (a << 24);
    }
}
