/*
 * Checks the RECT helpers, whose right and bottom edges are inclusive, and CLIP_SCOPE, which saves
 * an image's four clip fields when built, narrows the clip, and writes the saved fields back when
 * it goes out of scope. Nested scopes each restore what the scope outside them left.
 */
#include "graphics/clip_scope.h"
#include "graphics/image.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, RectangleArithmetic) {
    RECT r = RECT::from_size(10, 20, 5, 3);
    EXPECT_EQ(r, (RECT{10, 20, 14, 22}));
    EXPECT_EQ(r.width(), 5);
    EXPECT_EQ(r.height(), 3);
    EXPECT_TRUE(r.contains(POINT{14, 22}));
    EXPECT_FALSE(r.contains(15, 22));
    EXPECT_TRUE(RECT{}.empty());
    EXPECT_EQ(r.intersected(RECT{12, 0, 100, 21}), (RECT{12, 20, 14, 21}));
    EXPECT_TRUE(r.intersected(RECT{15, 0, 100, 100}).empty());
    EXPECT_FALSE(r.intersects(RECT{15, 0, 100, 100}));
    EXPECT_EQ(r.united(RECT{}), r);
    // A 1x1 rectangle at the origin is not empty like RECT{}, so the union grows to take it in.
    EXPECT_EQ(r.united(RECT{0, 0, 0, 0}), (RECT{0, 0, 14, 22}));
    // The shift gives {0, 21, 4, 23}, then one cell is added on every side.
    EXPECT_EQ(r.translated(-10, 1).inflated(1), (RECT{-1, 20, 5, 24}));
    // Sums past 16 bits stay exact until they are narrowed.
    RECT wide{32000, 0, 32767 + 100, 0};
    // Inclusive width: 32867 - 32000 + 1 = 868.
    EXPECT_EQ(wide.width(), 868);
    EXPECT_EQ(narrow16(32768), -32768);
}

TEST(ClipScope, RestoresTheFieldsExactlyAndNests) {
    IMAGE image;
    image.init(20, 10);
    // Unsorted fields that set_clip would have sorted: they come back as they were.
    image.clip_x0 = 7;
    image.clip_x1 = 3;
    image.clip_y0 = 2;
    image.clip_y1 = 5;
    {
        CLIP_SCOPE outer(&image, RECT{4, 0, 100, 100});
        EXPECT_EQ(outer.saved(), (RECT{7, 2, 3, 5}));
        image.set_clip(0, 0, 19, 9);
        {
            CLIP_SCOPE inner(&image, RECT{2, 3, 6, 4});
            EXPECT_EQ(image_clip(image), (RECT{2, 3, 6, 4}));
            inner.intersect(RECT{5, 0, 50, 50});
            EXPECT_EQ(image_clip(image), (RECT{5, 3, 6, 4}));
            // restore() goes back to what this scope saved, not to the outer scope's fields.
            inner.restore();
            EXPECT_EQ(image_clip(image), (RECT{0, 0, 19, 9}));
            inner.set(RECT{-5, -5, 30, 2});
            // Cut to the 20x10 image's cells, x 0..19 and y 0..9.
            EXPECT_EQ(image_clip(image), (RECT{0, 0, 19, 2}));
        }
        EXPECT_EQ(image_clip(image), (RECT{0, 0, 19, 9}));
    }
    EXPECT_EQ(image_clip(image), (RECT{7, 2, 3, 5}));
}

TEST(ClipScope, AreaOffTheImageLeavesNothingDrawable) {
    IMAGE image;
    image.init(8, 8);
    CLIP_SCOPE scope(&image, RECT{20, 20, 30, 30});
    // No cell of the 8x8 image is left, so every clip field becomes -1.
    EXPECT_EQ(image_clip(image), (RECT{-1, -1, -1, -1}));
    CLIP_SCOPE none(nullptr, RECT{0, 0, 1, 1}); // does nothing, and must not crash
}

} // namespace
