// Small-picture helpers for the image tests: build images from text grids
// and compare pixels with a readable dump on failure.
#ifndef VEXO_TESTS_PIXEL_GRID_H
#define VEXO_TESTS_PIXEL_GRID_H

#include "graphics/image.h"
#include "graphics/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Runs check once at every vector level of the row workers the processor
// has, then leaves the best one in use.
template <typename F> inline void at_every_level(F check) {
    for (PIXEL_ROWS_LEVEL level : {PIXEL_ROWS_PLAIN, PIXEL_ROWS_SSE2, PIXEL_ROWS_AVX2}) {
        if (!pixel_rows_use_level(level)) continue;
        SCOPED_TRACE(::testing::Message() << "row level " << level);
        check();
    }
    pixel_rows_use_level(pixel_rows_best_level());
}

inline COLOUR argb(INT_U32 a, INT_U32 r, INT_U32 g, INT_U32 b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// An image of the given size with every pixel set to fill.
inline void make_image(IMAGE& image, INT_S16 w, INT_S16 h, COLOUR fill) {
    image.set_size(w, h);
    for (INT_S32 r = 0; r < h; r++)
        for (INT_S32 c = 0; c < w; c++) image.pixels[r * image.stride + c] = fill;
}

// Pixel (column c, row r) tells its own position: opaque, red = c, green = r.
inline COLOUR position_colour(INT_S32 c, INT_S32 r) { return argb(255, static_cast<INT_U32>(c), static_cast<INT_U32>(r), 0); }

inline void make_position_image(IMAGE& image, INT_S16 w, INT_S16 h) {
    image.set_size(w, h);
    for (INT_S32 r = 0; r < h; r++)
        for (INT_S32 c = 0; c < w; c++) image.pixels[r * image.stride + c] = position_colour(c, r);
}

inline COLOUR pixel(const IMAGE& image, INT_S32 c, INT_S32 r) { return image.pixels[r * image.stride + c]; }

// The expected picture from rows of characters, each character looked up
// in the legend.
inline std::vector<COLOUR> picture(std::initializer_list<const char*> rows, const std::map<char, COLOUR>& legend) {
    std::vector<COLOUR> out;
    for (const char* row : rows)
        for (const char* p = row; *p; p++) out.push_back(legend.at(*p));
    return out;
}

inline std::vector<COLOUR> all_pixels(const IMAGE& image) {
    std::vector<COLOUR> out;
    for (INT_S32 r = 0; r < image.height; r++)
        for (INT_S32 c = 0; c < image.width; c++) out.push_back(pixel(image, c, r));
    return out;
}

inline std::string dump(const std::vector<COLOUR>& v, INT_S32 w) {
    std::string s;
    char cell[16];
    for (size_t i = 0; i < v.size(); i++) {
        snprintf(cell, sizeof cell, "%08X ", v[i]);
        s += cell;
        if (w > 0 && (i + 1) % static_cast<size_t>(w) == 0) s += "\n";
    }
    return s;
}

inline ::testing::AssertionResult same_pixels(const IMAGE& image, const std::vector<COLOUR>& expected) {
    std::vector<COLOUR> got = all_pixels(image);
    if (got == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got\n" << dump(got, image.width) << "expected\n" << dump(expected, image.width);
}

struct RECT16 {
    INT_S16 x0, y0, x1, y1;
    bool operator==(const RECT16& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

inline std::ostream& operator<<(std::ostream& os, const RECT16& r) {
    return os << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
}

inline RECT16 clip_of(const IMAGE& image) { return {image.clip_x0, image.clip_y0, image.clip_x1, image.clip_y1}; }
inline RECT16 dirty_of(const IMAGE& image) { return {image.dirty_x0, image.dirty_y0, image.dirty_x1, image.dirty_y1}; }
inline void clean(IMAGE& image) { image.dirty_x0 = image.dirty_x1 = image.dirty_y0 = image.dirty_y1 = -1; }

const RECT16 NO_RECT = {-1, -1, -1, -1};

#endif
