/*
 * Runs per-row pixel work at one of three instruction levels chosen at run time: solid fills,
 * colour blends, source-over blends and alpha changes. The best level is found once, from
 * compile-time macros and a CPU check, and then cached. The level in use starts there and can be
 * set to any level from plain up to the best, so a caller can force the narrower paths. Each row
 * function starts at pixel 0 and lets the AVX2 helper, where present, advance by groups of eight.
 * The SSE2 loop then carries on by fours from that point, and the scalar loop finishes what is
 * left.
 */
#include "graphics/pixel_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined only on x86, where the AVX2 helpers are compiled with a per-function target attribute
// and picked at run time.
#define VEXO_WIDE_ROWS 1
#endif

// The inner loops of fills, blits and alpha changes. The vector forms work
// the same per-channel arithmetic as the plain loops, four pixels at a time
// on 128-bit vectors and eight on 256-bit ones: each channel product and
// their sum stay below 65536, so 16-bit lanes hold them exactly. The widest
// level runs first and returns how many pixels it did; the narrower ones
// finish the row.

namespace {

// AVX2 needs both an x86 build and CPU support; SSE2 is reported whenever the compiler targets it,
// without a run-time check.
PIXEL_ROWS_LEVEL detect_level() {
#if defined(VEXO_WIDE_ROWS)
    __builtin_cpu_init(); // the first caller may run before main
    if (__builtin_cpu_supports("avx2")) return PIXEL_ROWS_AVX2;
#endif
#if defined(__SSE2__)
    return PIXEL_ROWS_SSE2;
#else
    return PIXEL_ROWS_PLAIN;
#endif
}

// A function-local static, initialised on first use and returned by reference so
// pixel_rows_use_level can change it; every row call reads it.
PIXEL_ROWS_LEVEL& level_in_use() {
    static PIXEL_ROWS_LEVEL level = pixel_rows_best_level();
    return level;
}

// Higher levels include lower ones, so at AVX2 both checks are true and the SSE2 loop still runs
// on the pixels the AVX2 loop left. maybe_unused because builds without these instruction sets
// never call them.
[[maybe_unused]] bool wide_rows() { return level_in_use() >= PIXEL_ROWS_AVX2; }
[[maybe_unused]] bool sse2_rows() { return level_in_use() >= PIXEL_ROWS_SSE2; }

// The alpha-channel workers; each keeps the target's RGB.
enum ALPHA_OP {
    ALPHA_SET,         // every pixel gets alpha a
    ALPHA_SET_VISIBLE, // every pixel whose alpha is not 0 gets a
    ALPHA_SCALE,       // alpha * a / 255
    ALPHA_MASK,        // 255 where the source is visible, else 0
    ALPHA_MULTIPLY,    // alpha * source alpha / 255
};

// Only these two ops read s, so the others may be given a null source.
constexpr bool reads_source(ALPHA_OP op) { return op == ALPHA_MASK || op == ALPHA_MULTIPLY; }

// The scalar form of each op, used for tails and at the plain level. For ALPHA_SCALE, alpha 200
// and a 128 give 25600 / 255 = 100.
template <ALPHA_OP OP> INT_U32 alpha_op(INT_U32 t, INT_U32 s, INT_U32 a) {
    INT_U32 rgb = t & 0x00FFFFFF;
    if constexpr (OP == ALPHA_SET) return rgb | a << 24;
    if constexpr (OP == ALPHA_SET_VISIBLE) return (t >> 24) != 0 ? rgb | a << 24 : t;
    if constexpr (OP == ALPHA_SCALE) return rgb | ((t >> 24) * a / 255) << 24;
    if constexpr (OP == ALPHA_MASK) return rgb | ((s >> 24) != 0 ? 0xFF000000 : 0);
    return rgb | ((t >> 24) * (s >> 24) / 255) << 24;
}

} // namespace

#if defined(__SSE2__)
namespace {

inline __m128i load4(const INT_U32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(INT_U32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Works bitwise, taking bits from a where mask is set and from b elsewhere; the masks come from
// 32-bit compares, so whole pixels are chosen.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// (t * (255 - a) + s * a) >> 8 per channel, for two pixels widened to 16 bits.
inline __m128i mix16(__m128i t, __m128i s, __m128i a) {
    // Products and their sum stay at most 255 * 255, so unsigned 16-bit lanes hold them. For t
    // 100, s 200 and a 128, 12700 + 25600 = 38300, and >> 8 gives 149.
    const __m128i c255 = _mm_set1_epi16(255);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(c255, a)), _mm_mullo_epi16(s, a)), 8);
}

// Copies 16-bit lane 3 of each widened pixel, its alpha, into all four of that pixel's lanes, in
// the low and high halves alike.
inline __m128i broadcast_alpha16(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }

// x / 255 of 32-bit lanes holding products of two alphas (at most 255 * 255)
// is (x + 1 + (x >> 8)) >> 8; returned at the alpha's place.
inline __m128i alpha_product(__m128i alpha, __m128i factor) {
    // Both inputs are at most 255 in the low half of a 32-bit lane whose high half is zero, so the
    // 16-bit multiply gives the full product. For 200 * 128 = 25600, adding 1 and 100 gives 25701,
    // and >> 8 gives 100. Shifting left 16 moves that quotient byte to bits 24–31, and the mask
    // drops the rest.
    __m128i x = _mm_mullo_epi16(alpha, factor);
    __m128i q = _mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8));
    return _mm_and_si128(_mm_slli_epi32(q, 16), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Starts at i, where the AVX2 helper stopped, and returns the first pixel it did not handle, at
// most three short of n.
template <ALPHA_OP OP> INT_S32 alpha_rows_sse2(INT_U32* t, const INT_U32* s, INT_S32 i, INT_S32 n, INT_U32 a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i set = _mm_set1_epi32(static_cast<int>(a << 24)), factor = _mm_set1_epi32(static_cast<int>(a));
    for (; i + 4 <= n; i += 4) {
        __m128i tv = load4(t + i);
        __m128i rgb = _mm_andnot_si128(alpha_mask, tv);
        __m128i out;
        if constexpr (OP == ALPHA_SET) {
            out = _mm_or_si128(rgb, set);
        } else if constexpr (OP == ALPHA_SET_VISIBLE) {
            // Pixels whose alpha is zero are kept unchanged, as in the scalar rule.
            out = select(_mm_cmpeq_epi32(_mm_and_si128(tv, alpha_mask), zero), tv, _mm_or_si128(rgb, set));
        } else if constexpr (OP == ALPHA_MASK) {
            __m128i invisible = _mm_cmpeq_epi32(_mm_and_si128(load4(s + i), alpha_mask), zero);
            out = _mm_or_si128(rgb, _mm_andnot_si128(invisible, alpha_mask));
        } else if constexpr (OP == ALPHA_SCALE) {
            out = _mm_or_si128(rgb, alpha_product(_mm_srli_epi32(tv, 24), factor));
        } else {
            out = _mm_or_si128(rgb, alpha_product(_mm_srli_epi32(tv, 24), _mm_srli_epi32(load4(s + i), 24)));
        }
        store4(t + i, out);
    }
    return i;
}

} // namespace
#endif

#if defined(VEXO_WIDE_ROWS)
namespace {

// Lets these functions use AVX2 in a build that does not target it; they may run only after
// wide_rows() has confirmed support.
#define WIDE __attribute__((target("avx2")))

WIDE inline __m256i load8(const INT_U32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
WIDE inline void store8(INT_U32* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// t * (255 - a) + s * a, written as t * 255 + (s - t) * a: the sum is below
// 65536, so 16-bit lanes that wrap on the way still end exact.
WIDE inline __m256i mix16_wide(__m256i t, __m256i s, __m256i a) {
    // t * 255 is computed as (t << 8) - t. s - t may be negative, but the wrapped 16-bit sum
    // matches the true sum modulo 65536, and the true sum is in range, so the logical shift gives
    // the same result as mix16.
    __m256i base = _mm256_sub_epi16(_mm256_slli_epi16(t, 8), t);
    return _mm256_srli_epi16(_mm256_add_epi16(base, _mm256_mullo_epi16(_mm256_sub_epi16(s, t), a)), 8);
}

// Mixes a colour with partial alpha a into n pixels, eight at a time, and keeps each target's own
// alpha; returns the count done, a multiple of eight.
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
        // Unpack and pack both work within each 128-bit half, so pixels come out in the order they
        // went in.
        __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), inv), share), 8);
        __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), inv), share), 8);
        // blendv takes the original byte wherever the mask's top bit is set, and that is only each
        // pixel's alpha byte.
        store8(p + i, _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), t, alpha_mask));
    }
    return i;
}

// Skin pictures are mostly runs of opaque or invisible pixels. Eight of
// either are stored or skipped whole, which is what the rule gives them one by
// one; only mixed groups take the arithmetic.
WIDE INT_S32 blend_wide(INT_U32* t, const INT_U32* s, INT_S32 n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Signed 32-bit compare: alpha > alpha_threshold - 1 means alpha is at least alpha_threshold,
    // which is treated as opaque and copied whole. The function returns how many pixels it
    // handled, a multiple of eight.
    const __m256i below_threshold = _mm256_set1_epi32(alpha_threshold - 1);
    // Each pixel's alpha byte into the four 16-bit lanes of its widened form.
    const __m256i alpha_lo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                                              -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i alpha_hi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1,
                                              11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    INT_S32 i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sv = load8(s + i);
        // When all eight source alphas are zero, the targets stay as they are.
        if (_mm256_testz_si256(sv, alpha_mask)) continue;
        __m256i a32 = _mm256_srli_epi32(sv, 24);
        __m256i opaque = _mm256_cmpgt_epi32(a32, below_threshold);
        // movemask gives -1 only when all 32 bytes are set, that is, when all eight pixels are
        // opaque.
        if (_mm256_movemask_epi8(opaque) == -1) {
            store8(t + i, sv);
            continue;
        }
        __m256i invisible = _mm256_cmpeq_epi32(a32, zero);
        __m256i tv = load8(t + i);
        __m256i lo = mix16_wide(_mm256_unpacklo_epi8(tv, zero), _mm256_unpacklo_epi8(sv, zero),
                                _mm256_shuffle_epi8(sv, alpha_lo));
        __m256i hi = mix16_wide(_mm256_unpackhi_epi8(tv, zero), _mm256_unpackhi_epi8(sv, zero),
                                _mm256_shuffle_epi8(sv, alpha_hi));
        // Mixed pixels keep the target's alpha; then opaque pixels take the source and invisible
        // ones keep the target, so each pixel gets the result its own alpha calls for.
        __m256i mixed = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), tv, alpha_mask);
        mixed = _mm256_blendv_epi8(mixed, sv, opaque);
        store8(t + i, _mm256_blendv_epi8(mixed, tv, invisible));
    }
    return i;
}

// As alpha_product, eight lanes.
WIDE inline __m256i alpha_product_wide(__m256i alpha, __m256i factor) {
    __m256i x = _mm256_mullo_epi16(alpha, factor);
    __m256i q = _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8));
    return _mm256_and_si256(_mm256_slli_epi32(q, 16), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Applies the same per-op rules as alpha_rows_sse2 to eight pixels at a time, starting at 0 and
// returning how far it got.
template <ALPHA_OP OP> WIDE INT_S32 alpha_rows_wide(INT_U32* t, const INT_U32* s, INT_S32 n, INT_U32 a) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i set = _mm256_set1_epi32(static_cast<int>(a << 24)), factor = _mm256_set1_epi32(static_cast<int>(a));
    INT_S32 i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i tv = load8(t + i);
        __m256i rgb = _mm256_andnot_si256(alpha_mask, tv);
        __m256i out;
        if constexpr (OP == ALPHA_SET) {
            out = _mm256_or_si256(rgb, set);
        } else if constexpr (OP == ALPHA_SET_VISIBLE) {
            __m256i invisible = _mm256_cmpeq_epi32(_mm256_and_si256(tv, alpha_mask), zero);
            out = _mm256_blendv_epi8(_mm256_or_si256(rgb, set), tv, invisible);
        } else if constexpr (OP == ALPHA_MASK) {
            __m256i invisible = _mm256_cmpeq_epi32(_mm256_and_si256(load8(s + i), alpha_mask), zero);
            out = _mm256_or_si256(rgb, _mm256_andnot_si256(invisible, alpha_mask));
        } else if constexpr (OP == ALPHA_SCALE) {
            out = _mm256_or_si256(rgb, alpha_product_wide(_mm256_srli_epi32(tv, 24), factor));
        } else {
            __m256i source_alpha = _mm256_srli_epi32(load8(s + i), 24);
            out = _mm256_or_si256(rgb, alpha_product_wide(_mm256_srli_epi32(tv, 24), source_alpha));
        }
        store8(t + i, out);
    }
    return i;
}

#undef WIDE

} // namespace
#endif

namespace {

// s may be null for ops that do not read it, because reads_source keeps the tail loop from
// indexing it and those vector branches never load from it.
template <ALPHA_OP OP> void alpha_rows(INT_U32* t, const INT_U32* s, INT_S32 n, INT_U32 a) {
    INT_S32 i = 0;
#if defined(VEXO_WIDE_ROWS)
    if (wide_rows()) i = alpha_rows_wide<OP>(t, s, n, a);
#endif
#if defined(__SSE2__)
    if (sse2_rows()) i = alpha_rows_sse2<OP>(t, s, i, n, a);
#endif
    for (; i < n; i++) t[i] = alpha_op<OP>(t[i], reads_source(OP) ? s[i] : 0, a);
}

} // namespace

// Detected on the first call; later calls return the cached value.
PIXEL_ROWS_LEVEL pixel_rows_best_level() {
    static const PIXEL_ROWS_LEVEL best = detect_level();
    return best;
}

PIXEL_ROWS_LEVEL pixel_rows_level() { return level_in_use(); }

// A level above what this machine and build support, or below plain, is refused and the current
// level is left as it was.
bool pixel_rows_use_level(PIXEL_ROWS_LEVEL level) {
    if (level < PIXEL_ROWS_PLAIN || level > pixel_rows_best_level()) return false;
    level_in_use() = level;
    return true;
}

// Unaligned stores, so p needs no alignment: sixteen pixels per pass, then groups of four, then
// single pixels.
void pixel_row_fill(INT_U32* p, INT_S32 n, COLOUR colour) {
    INT_S32 i = 0;
#if defined(__SSE2__)
    if (sse2_rows()) {
        __m128i v = _mm_set1_epi32(static_cast<int>(colour));
        for (; i + 16 <= n; i += 16) {
            store4(p + i, v);
            store4(p + i + 4, v);
            store4(p + i + 8, v);
            store4(p + i + 12, v);
        }
        for (; i + 4 <= n; i += 4) store4(p + i, v);
    }
#endif
    for (; i < n; i++) p[i] = colour;
}

void pixel_row_blend_colour(INT_U32* p, INT_S32 n, COLOUR colour) {
    // Alpha 0 leaves the row unchanged. Alpha at or above alpha_threshold overwrites each pixel
    // with the colour, alpha included, whereas mixed pixels keep their own alpha.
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
    // end is 0 below the SSE2 level, which skips this loop; otherwise the loop resumes at the
    // pixel where the AVX2 helper stopped.
    for (const INT_S32 end = sse2_rows() ? n : 0; i + 4 <= end; i += 4) {
        __m128i t = load4(p + i);
        __m128i lo = mix16(_mm_unpacklo_epi8(t, zero), s16, a16);
        __m128i hi = mix16(_mm_unpackhi_epi8(t, zero), s16, a16);
        __m128i rgb = _mm_andnot_si128(alpha_mask, _mm_packus_epi16(lo, hi));
        // The target's alpha byte is put back in place of the mixed one.
        store4(p + i, _mm_or_si128(rgb, _mm_and_si128(t, alpha_mask)));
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
    // Groups of four that are wholly opaque are copied, wholly invisible ones are skipped, and
    // mixed groups choose per pixel, as in blend_wide.
    for (const INT_S32 end = sse2_rows() ? n : 0; i + 4 <= end; i += 4) {
        __m128i sv = load4(s + i);
        __m128i a32 = _mm_srli_epi32(sv, 24);
        __m128i opaque = _mm_cmpgt_epi32(a32, below_threshold);
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            store4(t + i, sv);
            continue;
        }
        __m128i invisible = _mm_cmpeq_epi32(a32, zero);
        if (_mm_movemask_epi8(invisible) == 0xFFFF) continue;
        __m128i tv = load4(t + i);
        __m128i s_lo = _mm_unpacklo_epi8(sv, zero), s_hi = _mm_unpackhi_epi8(sv, zero);
        __m128i lo = mix16(_mm_unpacklo_epi8(tv, zero), s_lo, broadcast_alpha16(s_lo));
        __m128i hi = mix16(_mm_unpackhi_epi8(tv, zero), s_hi, broadcast_alpha16(s_hi));
        __m128i mixed =
            _mm_or_si128(_mm_andnot_si128(alpha_mask, _mm_packus_epi16(lo, hi)), _mm_and_si128(tv, alpha_mask));
        store4(t + i, select(opaque, sv, select(invisible, tv, mixed)));
    }
#endif
    for (; i < n; i++) t[i] = colour_blend_value(t[i], s[i]);
}

void pixel_row_alpha_mask(INT_U32* t, const INT_U32* s, INT_S32 n) { alpha_rows<ALPHA_MASK>(t, s, n, 0); }

void pixel_row_alpha_multiply(INT_U32* t, const INT_U32* s, INT_S32 n) { alpha_rows<ALPHA_MULTIPLY>(t, s, n, 0); }

// scale takes precedence over visible_only; no source is passed because none of these three ops
// reads one.
void pixel_row_set_alpha(INT_U32* p, INT_S32 n, INT_U8 alpha, bool scale, bool visible_only) {
    if (scale)
        alpha_rows<ALPHA_SCALE>(p, nullptr, n, alpha);
    else if (visible_only)
        alpha_rows<ALPHA_SET_VISIBLE>(p, nullptr, n, alpha);
    else
        alpha_rows<ALPHA_SET>(p, nullptr, n, alpha);
}
