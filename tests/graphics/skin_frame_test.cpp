/*
 * Checks SKIN_FRAME, which loads a family of named pieces through an IMAGE_CACHE and draws them
 * into a rectangle as a nine-piece frame, a three-piece bar or column, or one picture. test_loader
 * serves pictures from the pictures map, where each picture is rows of LEGEND characters, and
 * counts every picture it serves in loads. Each test fills the map, loads a frame by its base
 * name, draws it onto a backdrop image and then checks pixels, the dirty rectangle, cache
 * reference counts or pixel_at hits. The map and the counter are global state; the fixture resets
 * them and installs the loader before each test, then clears the cache and unhooks the loader and
 * the screen lookup after it.
 */
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"
#include "graphics/skin_frame.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Maps each picture character to an ARGB colour. '.' is fully transparent, so the backdrop shows
// through it. 'z' is the backdrop colour, and no piece uses it, so any 'z' left in a result marks
// a pixel the frame did not touch.
const std::map<char, COLOUR> LEGEND = {
    {'R', 0xFFFF0000}, {'G', 0xFF00FF00}, {'B', 0xFF0000FF}, {'Y', 0xFFFFFF00}, {'C', 0xFF00FFFF},
    {'M', 0xFFFF00FF}, {'W', 0xFFFFFFFF}, {'K', 0xFF000000}, {'g', 0xFF808080}, {'.', 0x00000000},
    {'z', 0xFF102030}, {'h', 0x80FFFFFF},
};

typedef std::vector<std::string> ROWS;

// Builds h rows of w copies of c; for example, solid(3, 1, 'g') gives {"ggg"}.
ROWS solid(int w, int h, char c) { return ROWS(static_cast<size_t>(h), std::string(static_cast<size_t>(w), c)); }

// The pictures the test loader hands out, by name, as rows of legend
// characters.
std::map<std::string, ROWS> pictures;
// Lets a test prove that pieces came from the cache rather than from the loader, as at the end of
// the saved-list test and the null-cache test.
int loads = 0;

// Returns false for an unknown name, so the cache sees a failed load. The folder argument is
// ignored. Every row must be non-empty and use only LEGEND characters, because LEGEND.at throws
// otherwise.
bool test_loader(IMAGE* image, FOLDER*, const char* name, INT_S16 w, INT_S16 h) {
    auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    loads++;
    const ROWS& rows = it->second;
    // The image takes its width from the first row and its height from the row count.
    image->set_size(static_cast<INT_S16>(rows[0].size()), static_cast<INT_S16>(rows.size()));
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 0; c < rows[r].size(); c++)
            image->pixels[r * static_cast<size_t>(image->stride) + c] = LEGEND.at(rows[r][c]);
    // A requested size of -1 in both directions keeps the picture as drawn; any other request
    // scales it after the pixels are filled.
    if (w != -1 || h != -1) image->scale(w, h, false);
    return true;
}

// Turns legend rows into the pixel vector that same_pixels compares against.
std::vector<COLOUR> expect(std::initializer_list<const char*> rows) { return picture(rows, LEGEND); }

// Corners and border strips are 3 pixels thick and the middles are 1 pixel, so in a 10 by 8
// rectangle the middle takes 10 - 3 - 3 = 4 columns and 8 - 3 - 3 = 2 rows. The transparent first
// pixel of top_left and the transparent first column of mid_right are what the pixel_at tests
// probe.
void add_nine(const std::string& s) {
    pictures[s + "_top_left"] = {".RR", "RRR", "RRR"};
    pictures[s + "_top_mid"] = solid(1, 3, 'C');
    pictures[s + "_top_right"] = solid(3, 3, 'G');
    pictures[s + "_mid_left"] = solid(3, 1, 'g');
    pictures[s + "_mid_mid"] = solid(1, 1, 'K');
    pictures[s + "_mid_right"] = {".WW"};
    pictures[s + "_bottom_left"] = solid(3, 3, 'B');
    pictures[s + "_bottom_mid"] = solid(1, 3, 'M');
    pictures[s + "_bottom_right"] = solid(3, 3, 'Y');
}

class SkinFrame : public ::testing::Test {
protected:
    IMAGE_CACHE cache;
    IMAGE target;

    void SetUp() override {
        pictures.clear();
        loads = 0;
        // The loader hook is global, which is why TearDown must set it back to null.
        image_cache_loader = test_loader;
    }
    void TearDown() override {
        cache.clear();
        image_cache_loader = nullptr;
        // Unhooks the screen lookup that NinePiecesFillTheRectangle installs, so no later test
        // draws through a pointer to a finished fixture.
        set_screen_image_lookup(nullptr);
    }
    // clean makes dirty_of report only what the frame draws afterwards;
    // NothingIsDrawnBelowOnePixel relies on this to expect NO_RECT.
    void backdrop(INT_S16 w, INT_S16 h) {
        make_image(target, w, h, LEGEND.at('z'));
        clean(target);
    }
    // Reads the cache's reference count for the entry that holds image.
    INT_S16 refs(IMAGE* image) { return cache.entry_of(image)->reference_count; }
};

// The expected 12 by 10 target after drawing the nine-piece frame over (1,1)-(10,8). The outer
// ring stays 'z'. Row 1 starts "zz" because of the corner's transparent pixel. Rows 4 and 5 have a
// 'z' at column 8 because the right border starts at 10 - 3 + 1 = 8 and its first column is
// transparent.
const char* const NINE_AT_1_1[] = {
    "zzzzzzzzzzzz", "zzRRCCCCGGGz", "zRRRCCCCGGGz", "zRRRCCCCGGGz", "zgggKKKKzWWz",
    "zgggKKKKzWWz", "zBBBMMMMYYYz", "zBBBMMMMYYYz", "zBBBMMMMYYYz", "zzzzzzzzzzzz",
};

} // namespace

TEST_F(SkinFrame, NinePiecesFillTheRectangle) {
    add_nine("nine");
    SKIN_FRAME frame(&cache);
    EXPECT_TRUE(frame.load("$APP", "nine", 0));
    EXPECT_TRUE(frame.has_image());
    // Composite and direct drawing give the same picture.
    for (bool direct : {false, true}) {
        backdrop(12, 10);
        // The corners are inclusive, so 1..10 by 1..8 is 10 by 8 pixels.
        frame.draw(1, 1, 10, 8, true, &target, BLIT_BLEND, direct);
        EXPECT_TRUE(same_pixels(target, picture({NINE_AT_1_1[0], NINE_AT_1_1[1], NINE_AT_1_1[2], NINE_AT_1_1[3],
                                                 NINE_AT_1_1[4], NINE_AT_1_1[5], NINE_AT_1_1[6], NINE_AT_1_1[7],
                                                 NINE_AT_1_1[8], NINE_AT_1_1[9]},
                                                LEGEND)))
            << (direct ? "direct" : "composite");
        // The dirty rectangle is exactly the drawn rectangle, with inclusive corners.
        EXPECT_EQ(dirty_of(target), (RECT16{1, 1, 10, 8}));
    }
    // The composite built during the first pass stays with the frame after drawing.
    EXPECT_NE(frame.composite, nullptr);

    // A null target is the screen image.
    static IMAGE* screen;
    // The pointer is static so that the lambda can reach it without a capture, and a lambda
    // without captures can be passed as a plain function pointer.
    screen = &target;
    set_screen_image_lookup([](INT_S16) { return screen; });
    backdrop(12, 10);
    frame.draw(1, 1, 10, 8, true, nullptr, BLIT_BLEND, false);
    EXPECT_EQ(pixel(target, 5, 5), LEGEND.at('K'));
}

TEST_F(SkinFrame, NarrowNinePieceFrameShrinksItsBordersAndGetsThemBack) {
    pictures["w_top_left"] = solid(10, 1, 'R');
    pictures["w_top_mid"] = solid(1, 1, 'C');
    pictures["w_top_right"] = solid(30, 1, 'G');
    pictures["w_mid_left"] = solid(10, 1, 'g');
    pictures["w_mid_mid"] = solid(1, 1, 'K');
    pictures["w_mid_right"] = solid(30, 1, 'W');
    pictures["w_bottom_left"] = solid(10, 1, 'B');
    pictures["w_bottom_mid"] = solid(1, 1, 'M');
    pictures["w_bottom_right"] = solid(30, 1, 'Y');
    SKIN_FRAME frame(&cache);
    ASSERT_TRUE(frame.load("$APP", "w", 0));

    // Left 10 and right 30 in 20 columns: 5 and 15, no middle.
    backdrop(20, 3);
    // The borders need 10 + 30 = 40 columns but only 20 exist, so each is scaled to half: 10·20/40
    // = 5 and 30·20/40 = 15, leaving no middle.
    frame.draw(0, 0, 19, 2, true, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"RRRRRGGGGGGGGGGGGGGG", "gggggWWWWWWWWWWWWWWW", "BBBBBYYYYYYYYYYYYYYY"})));
    // The stored piece itself is resized, not just the drawn copy.
    EXPECT_EQ(frame.piece(SKIN_MID_LEFT)->width, 5);
    // Column 4 is the last column of the shrunk left border, so it holds ink.
    EXPECT_TRUE(frame.pixel_at(4, 1, 20, 3));

    // Wide enough again: the borders are back at their own widths.
    backdrop(60, 3);
    frame.draw(0, 0, 59, 2, true, &target, BLIT_BLEND, false);
    // With 60 columns, 40 fit: left 0..9, middle 10..29, right 30..59.
    for (int x = 0; x < 60; x++) EXPECT_EQ(pixel(target, x, 1), LEGEND.at(x < 10 ? 'g' : x < 30 ? 'K' : 'W')) << x;
}

TEST_F(SkinFrame, EdgesTileByTheirOwnPieceSize) {
    add_nine("e");
    pictures["e_top_left"] = solid(1, 1, 'R');
    pictures["e_top_right"] = solid(1, 1, 'R');
    pictures["e_bottom_left"] = solid(1, 1, 'R');
    pictures["e_bottom_right"] = solid(1, 1, 'R');
    pictures["e_top_mid"] = solid(1, 1, 'C');
    pictures["e_bottom_mid"] = {"MB"};
    pictures["e_mid_left"] = solid(1, 1, 'g');
    pictures["e_mid_right"] = {"W", "Y"};
    SKIN_FRAME frame(&cache);
    ASSERT_TRUE(frame.load("$APP", "e", 0));
    backdrop(7, 5);
    // bottom_mid "MB" is tiled from the left across 5 columns, giving MBMBM. mid_right's rows W
    // and Y are tiled down 3 rows, giving W, Y, W.
    frame.draw(0, 0, 6, 4, true, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"RCCCCCR", "gKKKKKW", "gKKKKKY", "gKKKKKW", "RMBMBMR"})));
}

TEST_F(SkinFrame, ThreePieceAndSinglePictureLayouts) {
    pictures["bar_left"] = solid(2, 2, 'R');
    pictures["bar_mid"] = {"G", "B"};
    pictures["bar_right"] = solid(1, 2, 'Y');
    pictures["col_top"] = solid(2, 1, 'R');
    pictures["col_mid"] = {"GB"};
    pictures["col_bottom"] = solid(2, 2, 'Y');
    pictures["pic"] = {"RG", "BY"};
    SKIN_FRAME frame(&cache);

    // Across: the pieces take the rectangle's height; the middle is tiled.
    ASSERT_TRUE(frame.load("$APP", "bar", 0));
    // The bar's pieces are 2 rows high and are stretched to 4, so each row is doubled. The
    // 1-column middle is tiled across the 6 - 2 - 1 = 3 columns left over.
    backdrop(6, 4);
    frame.draw(0, 0, 5, 3, false, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"RRGGGY", "RRGGGY", "RRBBBY", "RRBBBY"})));

    // Down: the pieces take the rectangle's width.
    ASSERT_TRUE(frame.load("$APP", "col", 0));
    // Each piece is scaled to the 4-column width, and the heights shown come out as top 1, middle
    // 2, bottom 2. The middle "GB" becomes "GGBB", repeated over its rows.
    backdrop(4, 5);
    frame.draw(0, 0, 3, 4, false, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"RRRR", "GGBB", "GGBB", "YYYY", "YYYY"})));

    // One picture: centred at its own size, or stretched over the rectangle.
    ASSERT_TRUE(frame.load("$APP", "pic", 0));
    // The 2 by 2 picture is centred at (5 - 2) / 2 = 1 and (4 - 2) / 2 = 1.
    backdrop(5, 4);
    frame.draw(0, 0, 4, 3, false, &target, BLIT_BLEND, true);
    EXPECT_TRUE(same_pixels(target, expect({"zzzzz", "zRGzz", "zBYzz", "zzzzz"})));
    // pixel_at takes the point, then the rectangle's width and height. (0,0) lies outside the
    // centred picture and (2,2) is its 'Y' pixel.
    EXPECT_FALSE(frame.pixel_at(0, 0, 5, 4));
    EXPECT_TRUE(frame.pixel_at(2, 2, 5, 4));
    backdrop(4, 4);
    frame.draw(0, 0, 3, 3, true, &target, BLIT_BLEND, true);
    EXPECT_TRUE(same_pixels(target, expect({"RRGG", "RRGG", "BBYY", "BBYY"})));
    // Drawn without stretch again, it is back at its own size.
    backdrop(4, 4);
    frame.draw(0, 0, 3, 3, false, &target, BLIT_BLEND, true);
    EXPECT_TRUE(same_pixels(target, expect({"zzzz", "zRGz", "zBYz", "zzzz"})));
}

TEST_F(SkinFrame, LoadReportsAnIncompleteSetButKeepsWhatItFound) {
    add_nine("part");
    pictures.erase("part_mid_right");
    SKIN_FRAME frame(&cache);
    // Only mid_right is missing, so load returns false while still keeping the eight pieces it
    // found.
    EXPECT_FALSE(frame.load("$APP", "part", IMAGE_CACHE_NULL_ON_FAILURE));
    EXPECT_TRUE(frame.has_image());
    // What is there still draws: top, middle and bottom make a column.
    backdrop(3, 7);
    // With a side piece missing, the middle column (C, K and M) still draws top to bottom, as the
    // checks below show.
    frame.draw(0, 0, 2, 6, true, &target, BLIT_BLEND, true);
    EXPECT_EQ(pixel(target, 1, 0), LEGEND.at('C'));
    EXPECT_EQ(pixel(target, 1, 3), LEGEND.at('K'));
    EXPECT_EQ(pixel(target, 1, 6), LEGEND.at('M'));

    // When nothing is found, the pieces kept from the last load are gone as well.
    EXPECT_FALSE(frame.load("$APP", "missing", IMAGE_CACHE_NULL_ON_FAILURE));
    EXPECT_FALSE(frame.has_image());
    // A name too long for the name buffer finds nothing, not the picture
    // its cut-off form would name.
    std::string long_name(250, 'a');
    // If the suffixed names were cut short to fit the buffer, the top-left lookup could land on
    // this entry. The null top-left piece shows it does not. The bare name is still found as a
    // single picture, so load succeeds.
    pictures[long_name + "_top_"] = solid(1, 1, 'R');
    pictures[long_name] = solid(1, 1, 'R');
    EXPECT_TRUE(frame.load("$APP", long_name.c_str(), 0));
    EXPECT_EQ(frame.piece(SKIN_TOP_LEFT), nullptr);
}

TEST_F(SkinFrame, CompositeIsReusedUntilTheSizeChangesOrItGoesStale) {
    pictures["one"] = solid(2, 2, 'R');
    SKIN_FRAME frame(&cache);
    ASSERT_TRUE(frame.load("$APP", "one", 0));
    backdrop(4, 4);
    frame.draw(0, 0, 3, 3, true, &target, BLIT_BLEND, false);
    IMAGE* composite = frame.composite;
    ASSERT_NE(composite, nullptr);

    // Repaint the fitted piece behind the frame's back: a redraw at the same
    // size shows the composite, not the piece.
    IMAGE* piece = frame.piece(SKIN_MID_MID);
    // Repaints the stored piece in place; the cached composite is not told.
    make_image(*piece, piece->width, piece->height, LEGEND.at('B'));
    frame.draw(0, 0, 3, 3, true, &target, BLIT_BLEND, false);
    EXPECT_EQ(pixel(target, 1, 1), LEGEND.at('R'));
    EXPECT_EQ(frame.composite, composite);

    // Setting stale is the owner's way to force a rebuild, and draw sets it back to 0.
    frame.stale = 1;
    frame.draw(0, 0, 3, 3, true, &target, BLIT_BLEND, false);
    EXPECT_EQ(pixel(target, 1, 1), LEGEND.at('B'));
    EXPECT_EQ(frame.stale, 0);

    backdrop(4, 4);
    // A 3 by 3 rectangle differs from the cached 4 by 4, so the composite is rebuilt at width 3.
    // Pixel (3,3) keeps the fresh backdrop's 'z'.
    frame.draw(0, 0, 2, 2, true, &target, BLIT_BLEND, false);
    EXPECT_EQ(frame.composite->width, 3);
    EXPECT_EQ(pixel(target, 2, 2), LEGEND.at('B'));
    EXPECT_EQ(pixel(target, 3, 3), LEGEND.at('z'));
}

TEST_F(SkinFrame, NothingIsDrawnBelowOnePixel) {
    pictures["one"] = solid(2, 2, 'R');
    SKIN_FRAME frame(&cache);
    ASSERT_TRUE(frame.load("$APP", "one", 0));
    backdrop(4, 4);
    for (bool direct : {false, true}) {
        // x1 < x0 here gives a width of 0, and the next call gives a height of 0. In both modes,
        // neither call builds a composite or dirties the target.
        frame.draw(2, 0, 1, 3, true, &target, BLIT_BLEND, direct);
        frame.draw(0, 3, 3, 0, true, &target, BLIT_BLEND, direct);
    }
    EXPECT_EQ(frame.composite, nullptr);
    EXPECT_EQ(dirty_of(target), NO_RECT);
    EXPECT_TRUE(same_pixels(target, expect({"zzzz", "zzzz", "zzzz", "zzzz"})));
}

TEST_F(SkinFrame, PixelAtFollowsTheDrawnShape) {
    add_nine("nine");
    SKIN_FRAME frame(&cache);
    ASSERT_TRUE(frame.load("$APP", "nine", 0));
    // The frame is drawn 10 by 8, and pixel_at is queried with the same size.
    frame.draw(0, 0, 9, 7, true, &target, BLIT_BLEND, true);
    // The rounded corner's transparent pixel, the middle, and the right
    // border's transparent first column at W - R.
    EXPECT_FALSE(frame.pixel_at(0, 0, 10, 8));
    EXPECT_TRUE(frame.pixel_at(1, 0, 10, 8));
    EXPECT_TRUE(frame.pixel_at(5, 4, 10, 8));
    // The right border begins at 10 - 3 = 7, and its first column is transparent; (6,4) is the
    // last middle column.
    EXPECT_FALSE(frame.pixel_at(7, 4, 10, 8));
    EXPECT_TRUE(frame.pixel_at(6, 4, 10, 8));
    EXPECT_TRUE(frame.pixel_at(9, 7, 10, 8));
    // Points at or past the width, or below 0, are misses.
    EXPECT_FALSE(frame.pixel_at(10, 7, 10, 8));
    EXPECT_FALSE(frame.pixel_at(-1, 3, 10, 8));

    // A tiled middle is read where the tiling puts the point.
    pictures["bar_left"] = solid(1, 1, 'R');
    // The middle "G." is tiled across columns 1..4 from x = 1, which gives G . G . so columns 2
    // and 4 keep the backdrop.
    pictures["bar_mid"] = {"G."};
    pictures["bar_right"] = solid(1, 1, 'R');
    ASSERT_TRUE(frame.load("$APP", "bar", 0));
    backdrop(6, 1);
    frame.draw(0, 0, 5, 0, true, &target, BLIT_BLEND, true);
    EXPECT_TRUE(same_pixels(target, expect({"RGzGzR"})));
    bool expected[] = {true, true, false, true, false, true};
    for (int x = 0; x < 6; x++) EXPECT_EQ(frame.pixel_at(static_cast<INT_S16>(x), 0, 6, 1), expected[x]) << x;
}

TEST_F(SkinFrame, CopySharesPiecesAndBuildsItsOwnComposite) {
    add_nine("nine");
    SKIN_FRAME a(&cache), b(&cache);
    ASSERT_TRUE(a.load("$APP", "nine", 0));
    a.draw(0, 0, 9, 7, true, &target, BLIT_BLEND, false);
    // Counts are recorded only for non-null pieces, in slot order, and the loops below walk the
    // slots in the same order with i.
    std::vector<INT_S16> before;
    for (IMAGE* p : a.pieces)
        if (p) before.push_back(refs(p));
    // copy shares a's pieces, adding one reference to each, but does not take a's composite.
    b.copy(a);
    size_t i = 0;
    for (int s = 0; s < SKIN_PIECE_COUNT; s++) {
        EXPECT_EQ(b.pieces[s], a.pieces[s]);
        if (a.pieces[s]) {
            EXPECT_EQ(refs(a.pieces[s]), before[i++] + 1);
        }
    }
    EXPECT_EQ(b.composite, nullptr);
    backdrop(12, 10);
    b.draw(1, 1, 10, 8, true, &target, BLIT_BLEND, false);
    EXPECT_NE(b.composite, nullptr);
    // b builds its own composite the first time it draws.
    EXPECT_NE(b.composite, a.composite);
    EXPECT_EQ(pixel(target, 5, 5), LEGEND.at('K'));

    // release gives up b's references, bringing the counts back to what they were before the copy,
    // and empties b's pieces and composite.
    b.release();
    i = 0;
    for (IMAGE* p : a.pieces) {
        if (p) {
            EXPECT_EQ(refs(p), before[i++]);
        }
    }
    EXPECT_EQ(b.composite, nullptr);
    for (IMAGE* p : b.pieces) EXPECT_EQ(p, nullptr);
}

TEST_F(SkinFrame, NullCacheDoesNothing) {
    pictures["one"] = solid(2, 2, 'R');
    SKIN_FRAME frame(nullptr);
    // Without a cache, load fails before the loader is ever called, and draw, release and pixel_at
    // do nothing.
    EXPECT_FALSE(frame.load("$APP", "one", 0));
    backdrop(4, 4);
    frame.draw(0, 0, 3, 3, true, &target, BLIT_BLEND, false);
    frame.release();
    EXPECT_EQ(dirty_of(target), NO_RECT);
    EXPECT_FALSE(frame.pixel_at(1, 1, 4, 4));
    EXPECT_EQ(loads, 0);
}

TEST_F(SkinFrame, RecolouringWorksOnPrivateCopiesAndShowsAtTheSameSize) {
    pictures["one"] = {"RW"};
    SKIN_FRAME frame(&cache), other(&cache);
    ASSERT_TRUE(frame.load("$APP", "one", 0));
    other.copy(frame);
    IMAGE* shared = frame.piece(SKIN_MID_MID);
    backdrop(2, 1);
    frame.draw(0, 0, 1, 0, false, &target, BLIT_BLEND, false);

    COLOUR tint_colour = 0xFF0000FF;
    // tint swaps the shared piece for a private copy. Afterwards only other holds the shared one,
    // so its count falls from 2 to 1 and its pixels stay unchanged.
    frame.tint(&tint_colour);
    IMAGE* mine = frame.piece(SKIN_MID_MID);
    EXPECT_NE(mine, shared);
    EXPECT_EQ(refs(shared), 1);
    EXPECT_EQ(pixel(*shared, 0, 0), LEGEND.at('R'));
    COLOUR tinted = LEGEND.at('R');
    // The expected colour comes from the same colour_tint call, applied to the original red.
    colour_tint(&tinted, &tint_colour);
    EXPECT_EQ(pixel(*mine, 0, 0), tinted);
    // The frame's own composite picks the new colours up at the same size.
    frame.draw(0, 0, 1, 0, false, &target, BLIT_BLEND, false);
    EXPECT_EQ(pixel(target, 0, 0), tinted);

    // Channels: a pure red pixel becomes the first colour, white the mix.
    COLOUR red = 0xFF112233, green = 0xFF445566, blue = 0xFF778899;
    // recolour_channels also works on other's private copy; the shared piece is still red
    // afterwards.
    other.recolour_channels(&red, &green, &blue);
    EXPECT_EQ(pixel(*shared, 0, 0), LEGEND.at('R'));
    COLOUR expected_red = LEGEND.at('R'), expected_white = LEGEND.at('W');
    colour_mix_channels(&expected_red, &red, &green, &blue);
    colour_mix_channels(&expected_white, &red, &green, &blue);
    EXPECT_EQ(pixel(*other.piece(SKIN_MID_MID), 0, 0), expected_red);
    EXPECT_EQ(pixel(*other.piece(SKIN_MID_MID), 1, 0), expected_white);
}

TEST_F(SkinFrame, OverlaysCentredScaledAndTiled) {
    // Every body is a 6 by 4 'K' picture with a transparent top-left pixel. The overlays clip to
    // that shape, so (0,0) keeps the backdrop in every result.
    ROWS body = solid(6, 4, 'K');
    body[0][0] = '.';
    for (const char* s : {"c", "s", "t"}) pictures[s] = body;
    pictures["c_colay"] = solid(2, 2, 'R');
    pictures["s_solay"] = solid(1, 1, 'W');
    pictures["t_tolay"] = {"GB"};
    SKIN_FRAME frame(&cache);

    // Centred, shifted by the offsets.
    ASSERT_TRUE(frame.load("$APP", "c", 0));
    frame.overlay_x_offset = 1;
    backdrop(6, 4);
    // The 2 by 2 overlay is centred at column (6 - 2) / 2 = 2, shifted by the offset to 3, and at
    // row 1.
    frame.draw(0, 0, 5, 3, true, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"zKKKKK", "KKKRRK", "KKKRRK", "KKKKKK"})));

    // Scaled from the offset to the far edges, cut to the frame's shape.
    ASSERT_TRUE(frame.load("$APP", "s", 0));
    frame.overlay_x_offset = 0;
    for (bool direct : {false, true}) {
        backdrop(6, 4);
        frame.draw(0, 0, 5, 3, true, &target, BLIT_BLEND, direct);
        EXPECT_TRUE(same_pixels(target, expect({"zWWWWW", "WWWWWW", "WWWWWW", "WWWWWW"})));
    }
    // Scaling starts at column 2 and runs to the right edge. Setting stale is needed for the new
    // offset to take effect.
    frame.overlay_x_offset = 2;
    frame.stale = 1;
    backdrop(6, 4);
    frame.draw(0, 0, 5, 3, true, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"zKWWWW", "KKWWWW", "KKWWWW", "KKWWWW"})));

    // Tiled from minus the offset, cut to the frame's shape.
    ASSERT_TRUE(frame.load("$APP", "t", 0));
    frame.overlay_x_offset = 1;
    backdrop(6, 4);
    frame.draw(0, 0, 5, 3, true, &target, BLIT_BLEND, false);
    // Tiling "GB" from column -1 puts G at -1 and B at column 0, so each row reads B G B G B G.
    EXPECT_TRUE(same_pixels(target, expect({"zGBGBG", "BGBGBG", "BGBGBG", "BGBGBG"})));
    // Offsets are rebuilt only when the owner marks the composite stale.
    frame.overlay_x_offset = 0;
    frame.stale = 1;
    frame.draw(0, 0, 5, 3, true, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"zBGBGB", "GBGBGB", "GBGBGB", "GBGBGB"})));
}

TEST_F(SkinFrame, PiecesFromASavedListWithoutTheirFileSize) {
    // A list whose entries carry no native size (-1): the borders then come
    // from the pieces as they are.
    pictures["bar_left"] = solid(2, 1, 'R');
    pictures["bar_mid"] = solid(1, 1, 'G');
    pictures["bar_right"] = solid(1, 1, 'B');
    MEMORY_DATA_DEVICE list;
    list.write_uint8(2);
    // The count of 3 matches the three entries the loop writes.
    list.write_int32(3);
    // Each entry holds a folder buffer of fixed size, the name's length and bytes, four int16
    // fields set to -1, and then the picture.
    for (const char* name : {"bar_left", "bar_mid", "bar_right"}) {
        char folder[IMAGE_CACHE_FOLDER_SIZE] = "$APP";
        list.write(folder, sizeof folder);
        list.write_int32(static_cast<INT_S32>(strlen(name)));
        list.write(name, static_cast<INT_S32>(strlen(name)));
        for (int i = 0; i < 4; i++) list.write_int16(-1);
        IMAGE picture;
        // Builds the stored pictures by calling the loader directly. That counts in loads, which
        // is why loads is reset after reading.
        test_loader(&picture, nullptr, name, -1, -1);
        picture.put_to_data_device(list);
    }
    // Rewinds the device so the cache reads from the first byte written.
    list.position = 0;
    ASSERT_TRUE(cache.get_from_data_device(list));
    loads = 0;
    SKIN_FRAME frame(&cache);
    // IMAGE_CACHE_LOOK_UP_ONLY must be satisfied from the list just read, which loads == 0
    // confirms.
    ASSERT_TRUE(frame.load("$APP", "bar", IMAGE_CACHE_LOOK_UP_ONLY));
    backdrop(6, 2);
    frame.draw(0, 0, 5, 1, false, &target, BLIT_BLEND, false);
    EXPECT_TRUE(same_pixels(target, expect({"RRGGGB", "RRGGGB"})));
    EXPECT_EQ(loads, 0);
}
