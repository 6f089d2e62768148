// Rectangles and points for drawing code. Coordinates are 32-bit, so sums
// and differences of 16-bit screen coordinates never wrap on the way; they
// are narrowed once, by narrow16, where an image field or a stored record
// keeps 16 bits.
#ifndef VEXO_GEOMETRY_H
#define VEXO_GEOMETRY_H

#include "common/vexo_types.h"

// Wraps as the 16-bit fields always have; the one place a coordinate is
// narrowed.
inline INT_S16 narrow16(INT_S32 value) { return static_cast<INT_S16>(value); }

struct POINT {
    INT_S32 x = 0;
    INT_S32 y = 0;

    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
};

// Inclusive corners, as the image's clip and dirty rectangles are; empty
// when x1 < x0 or y1 < y0.
struct RECT {
    INT_S32 x0 = 0;
    INT_S32 y0 = 0;
    INT_S32 x1 = -1;
    INT_S32 y1 = -1;

    static RECT from_size(INT_S32 x, INT_S32 y, INT_S32 width, INT_S32 height) {
        return RECT{x, y, x + width - 1, y + height - 1};
    }
    INT_S32 width() const { return x1 - x0 + 1; }
    INT_S32 height() const { return y1 - y0 + 1; }
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool contains(INT_S32 x, INT_S32 y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool contains(const POINT& p) const { return contains(p.x, p.y); }
    bool intersects(const RECT& o) const {
        return !empty() && !o.empty() && o.x0 <= x1 && o.x1 >= x0 && o.y0 <= y1 && o.y1 >= y0;
    }
    // The common part; empty (in the sense of empty()) when there is none.
    RECT intersected(const RECT& o) const {
        return RECT{x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1, y1 < o.y1 ? y1 : o.y1};
    }
    // The smallest rectangle holding both; an empty side is ignored.
    RECT united(const RECT& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return RECT{x0 < o.x0 ? x0 : o.x0, y0 < o.y0 ? y0 : o.y0, x1 > o.x1 ? x1 : o.x1, y1 > o.y1 ? y1 : o.y1};
    }
    RECT translated(INT_S32 dx, INT_S32 dy) const { return RECT{x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    // Grown by d on every side (shrunk when d is negative).
    RECT inflated(INT_S32 d) const { return RECT{x0 - d, y0 - d, x1 + d, y1 + d}; }

    bool operator==(const RECT& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator!=(const RECT& o) const { return !(*this == o); }
};

#endif
