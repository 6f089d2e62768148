#include "graphics/image.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
