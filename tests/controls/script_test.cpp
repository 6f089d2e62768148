// Text labels driven on a small headless screen: sizes, backgrounds and
// borders, skins, text placement, wrapping, icons, flashing and hovering.
#include "controls/script.h"

#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "wm/frames.h"
#include "wm/style_set.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const COLOUR BG = 0xFF102030;
const COLOUR INK = 0xFFFFFF00;
const COLOUR FILL = 0xFF3050A0;
const COLOUR SKIN_COLOUR = 0xFF00C000;
const COLOUR FLASH_SKIN_COLOUR = 0xFFC000C0;
// Passed as a background where a test wants no fill drawn, and as a colour argument that should
// leave a skin as it is.
const COLOUR NONE = COLOUR_INVISIBLE;

// Skin pictures the test loader knows: 2 x 2, left column transparent.
std::set<std::string> known_pictures;
// Every name skin_loader is asked for, known or not, in call order; the long-name test reads it to
// check how long the requested names became.
std::vector<std::string> asked_pictures;
// Ignores the folder and any requested size. An unknown name returns false, so loading it fails. A
// known one becomes a 2 x 2 picture whose right column is the skin colour, or the flashing colour
// when the name contains "_flashing", so tests can tell the two skins apart on screen.
bool skin_loader(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    asked_pictures.push_back(name);
    if (!known_pictures.count(name)) return false;
    image->set_size(2, 2);
    COLOUR c = std::string(name).find("_flashing") != std::string::npos ? FLASH_SKIN_COLOUR : SKIN_COLOUR;
    // i runs 0..3 over row i / 2 and column i % 2. i = 0 and 2 give column 0 the value 0; i = 1
    // and 3 give column 1 the colour c. Rows are indexed through stride, so any row padding is
    // skipped.
    for (int i = 0; i < 4; i++) image->pixels[i / 2 * image->stride + i % 2] = (i % 2) ? c : 0;
    return true;
}

// Inclusive bounding box of matching pixels. x0 and y0 start high and x1 and y1 start at -1, so
// the first match sets all four; a box no pixel reached stays empty.
struct BOX {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// Each test gets a fresh 96 x 64 harness drawn once over BG, empty picture lists and skin_loader
// as the cache's loader. The fonts start once for the whole suite because label sizes are measured
// with them.
struct Labels : ::testing::Test {
    WM_HARNESS h{96, 64};
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }
    Labels() {
        h.set_background(BG);
        h.frame();
        known_pictures.clear();
        asked_pictures.clear();
        image_cache_loader = skin_loader;
    }
    ~Labels() override {
        // Emptied before the loader is unset, so a picture cached under a name here is not handed
        // to a later test that knows different pictures.
        global_image_cache.clear();
        image_cache_loader = nullptr;
    }
    // A label of explicit values: 10-pixel glyphs, gaps 2, no border.
    WM_SCRIPT* label(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, COLOUR back = FILL) {
        // Glyphs are 10 x 10 in the screen's font (255), and each spacing and gap is 2. An
        // auto-sized label is therefore text width + 4 wide and 14 high.
        WM_SCRIPT* s = new WM_SCRIPT(x1, y1, x2, y2, text, 255, 10, 10, &INK, &back, 2, 2, 2, 2, 2, 2);
        h.wm().screens[0]->add_child(s, false);
        return s;
    }
    WM_SCRIPT* styled(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style, const char* text) {
        WM_SCRIPT* s = new WM_SCRIPT(x1, y1, x2, y2, &style, text);
        h.wm().screens[0]->add_child(s, false);
        return s;
    }
    // The defaults cover the whole 96 x 64 screen; only pixels exactly equal to c count.
    BOX where(COLOUR c, int x0 = 0, int y0 = 0, int x1 = 95, int y1 = 63) {
        BOX b;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (h.pixel(x, y) == c) {
                    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                }
        return b;
    }
};

TEST_F(Labels, AutoSizeFollowsTheTextAndGapsAndGrowNeverNarrows) {
    IMAGE& screen = h.screen();
    INT_S16 tw = screen.text_width(screen.font_index, 10, 10, "Hello", -1, false);
    ASSERT_GT(tw, 0);
    // x2 below x1 asks for sizing from the text: "Hello" gives tw + 2 + 2 wide and 10 + 2 + 2
    // high, and an empty text keeps only the gaps, 4 x 14.
    WM_SCRIPT* a = label(5, 5, 4, 4, "Hello");
    EXPECT_EQ(a->width, tw + 4);
    EXPECT_EQ(a->height, 10 + 4);
    WM_SCRIPT* b = label(5, 25, 4, 24, "");
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(b->height, 14);
    // x2 equal to x1 is a real, inclusive size of one pixel, not auto sizing.
    WM_SCRIPT* c = label(5, 45, 5, 45, "Hello");
    EXPECT_EQ(c->width, 1);
    EXPECT_EQ(c->height, 1);
    EXPECT_EQ(a->kind_mask & WM_KIND_SCRIPT, WM_KIND_SCRIPT);
    EXPECT_FALSE(a->can_take_focus());

    // Grow widens to the text in the screen's own font, and never narrows.
    INT_S16 wide = screen.text_width(-1, -1, -1, "A much longer text", -1, false);
    c->set_text("A much longer text", true);
    EXPECT_EQ(c->width, wide + 1);
    c->set_text("x", true);
    EXPECT_EQ(c->width, wide + 1);
    EXPECT_STREQ(c->shown_text(), "x");
    // A null text is shown as an empty string rather than left null.
    c->set_text(nullptr, false);
    EXPECT_STREQ(c->shown_text(), "");
}

TEST_F(Labels, DefaultGapsComeFromTheFrameWidth) {
    WM_STYLE_SET style;
    style.shading_type = 9; // 4 pixels
    WM_SCRIPT* s = styled(0, 0, 40, 20, style, "x");
    // With no gaps given, every border gap takes the frame's 4 pixels.
    EXPECT_EQ(s->border_left_gap, 4);
    EXPECT_EQ(s->border_bottom_gap, 4);
    EXPECT_EQ(s->x_spacing, 1); // the style's own spacing
    // Positional -1 gaps fall back to frame_style_width(1), -1 glyph sizes to the screen font and
    // 255 to its font index, while 3 and 5 become x_spacing and y_spacing.
    WM_SCRIPT* e = new WM_SCRIPT(0, 0, 40, 20, "x", 255, -1, -1, &INK, &FILL, 3, -1, 5, -1, -1, -1);
    EXPECT_EQ(e->x_spacing, 3);
    EXPECT_EQ(e->y_spacing, 5);
    EXPECT_EQ(e->border_right_gap, frame_style_width(1));
    EXPECT_EQ(e->glyph_height, h.screen().font_height);
    EXPECT_EQ(e->font_id, h.screen().font_index);
    // e was never added to the screen, so the test deletes it itself.
    delete e;
}

TEST_F(Labels, TheStyleSetGivesFlagsFrameWordAndColours) {
    WM_STYLE_SET style;
    style.drawing_flags = ssf_draw_border | ssf_indent_border | ssf_outstanding_border | ssf_left_justify_text |
                          ssf_bottom_align_text | ssf_hfading | ssf_chiseled_text | ssf_icon_right | ssf_wrap_text |
                          ssf_reflect_text | ssf_disabled;
    style.shading_flags = 0x80F5;
    style.fg_colour = INK;
    style.bg_colour = FILL;
    style.fading_colour = 0xFF010203;
    style.shading_base_colour = 0xFF405060;
    style.underline_colour = 0xFF0000FF;
    style.flashing_text_colour = NONE;
    WM_SCRIPT* s = styled(0, 0, 40, 20, style, "x");
    // Each style bit maps to a WM_SCRIPT flag, with two exceptions: ssf_draw_border only lets the
    // border bits through, and ssf_disabled adds no flag.
    EXPECT_EQ(s->flags, WM_SCRIPT_INDENTED_BORDER | WM_SCRIPT_OUTSTANDING_BORDER | WM_SCRIPT_LEFT_JUSTIFY |
                            WM_SCRIPT_BOTTOM_ALIGN | WM_SCRIPT_HFADING | WM_SCRIPT_CHISELED_TEXT |
                            WM_SCRIPT_ICON_RIGHT | WM_SCRIPT_WRAP | WM_SCRIPT_REFLECT);
    EXPECT_EQ(s->frame_word, 0x80F5); // bit 15 from the indent, not from the style
    EXPECT_EQ(s->fading_colour, 0xFF010203u);
    EXPECT_EQ(s->colour, 0xFF405060u);
    EXPECT_EQ(s->third_colour, 0xFF0000FFu);
    EXPECT_EQ(s->flash_text_colour, NONE);
    EXPECT_EQ(s->text_effects(), 0x20 | 0x10 | 0x04 | 0x80);
    s->enabled = 0;
    EXPECT_EQ(s->text_effects() & 0x07, 0x04);

    style.drawing_flags = ssf_indent_border; // no ssf_draw_border: no border bits
    style.shading_flags = 0x80FF;
    style.fading_colour = NONE;
    WM_SCRIPT* t = styled(0, 30, 40, 50, style, "x");
    EXPECT_EQ(t->flags, 0u);
    // 0x80FF loses bit 15 and becomes 0x00FF, since without ssf_draw_border the indent that would
    // set it is not applied.
    EXPECT_EQ(t->frame_word, 0x00FF);
    EXPECT_EQ(t->fading_colour, 0xFF000000u); // alpha 0 in the style: the default stays
}

TEST_F(Labels, CornerRadiusIsHalfTheDefaultUpTo20) {
    // Enlarged so the 200 x 150 label fits on screen; the background is set and drawn again for
    // the new size.
    h.resize_screen(220, 170);
    h.set_background(BG);
    h.frame();
    WM_SCRIPT* small = label(0, 0, 59, 29, "");
    small->frame_word = 0x00FF;
    // Built as a one-pixel label, then moved and resized, so the radius checked below follows the
    // final size.
    WM_SCRIPT* big = label(0, 0 + 0, 0, 0, "");
    big->move_to(10, 15);
    big->resize(200, 150, false);
    big->frame_word = 0x00FF;
    // small spans 0..59 x 0..29 and covers big's top-left corner at (10, 15), so it is hidden
    // while that corner is read.
    small->hide(false, false);
    h.frame();
    // r 20 at (10, 15): (16, 21) lies inside the arc; it would not for r 25.
    EXPECT_EQ(h.pixel(16, 21), FILL);
    EXPECT_EQ(h.pixel(15, 20), BG);
    // big covers (59, 15) on small's right edge, so it is hidden before small is drawn alone.
    big->hide(false, false);
    small->show(false);
    h.frame();
    // r 5: (2, 2) inside the arc, (1, 1) and (2, 1) outside; r 10 would leave (2, 2) out.
    EXPECT_EQ(h.pixel(2, 2), FILL);
    EXPECT_EQ(h.pixel(1, 1), BG);
    EXPECT_EQ(h.pixel(2, 1), BG);
    EXPECT_EQ(h.pixel(59, 15), FILL);
}

TEST_F(Labels, BackgroundsFillsGradientsAndDarkening) {
    label(0, 0, 29, 9, "");
    WM_SCRIPT* grad = label(0, 12, 29, 21, "");
    grad->flags = WM_SCRIPT_HFADING;
    grad->fading_colour = 0xFF000000;
    // A darkened label shows what lies behind it at half strength: BG's channels 0x10, 0x20, 0x30
    // become 0x08, 0x10, 0x18.
    WM_SCRIPT* dark = label(0, 24, 29, 33, "");
    dark->flags = WM_SCRIPT_DARKENED;
    // Invisible background with frame style 4: only the border is drawn, white on top and grey at
    // the bottom.
    WM_SCRIPT* none = label(0, 36, 29, 45, "", NONE);
    none->flags = WM_SCRIPT_OUTSTANDING_BORDER;
    none->frame_style = 4;
    WM_SCRIPT* off = label(40, 0, 69, 9, "");
    // With draw_background off, nothing of this label reaches (55, 5).
    off->draw_background = 0;
    h.frame();
    EXPECT_EQ(h.pixel(15, 5), FILL);
    EXPECT_EQ(h.pixel(0, 17), FILL);
    EXPECT_LT(h.pixel(29, 17) & 0xFF, FILL & 0xFF); // towards black
    EXPECT_EQ(h.pixel(15, 28), 0xFF081018u);       // BG at 50 %
    EXPECT_EQ(h.pixel(15, 40), BG);                // no fill of alpha 0 ...
    EXPECT_EQ(h.pixel(15, 36), 0xFFFFFFFFu);       // ... but the border stands
    EXPECT_EQ(h.pixel(15, 45), 0xFF808080u);
    EXPECT_EQ(h.pixel(55, 5), BG);
}

TEST_F(Labels, BordersFollowTheFlagsAndBothBitsMeanIndented) {
    struct CASE {
        INT_U32 flags;
        COLOUR top, bottom;
    };
    const CASE cases[] = {
        {WM_SCRIPT_OUTSTANDING_BORDER, 0xFFFFFFFF, 0xFF808080},
        {WM_SCRIPT_INDENTED_BORDER, 0xFF808080, 0xFFFFFFFF},
        {WM_SCRIPT_INDENTED_BORDER | WM_SCRIPT_OUTSTANDING_BORDER, 0xFF808080, 0xFFFFFFFF},
        {0, FILL, FILL},
    };
    // Each case builds a fresh label at the same place and removes it afterwards, so an earlier
    // label cannot cover the pixels read.
    for (const CASE& c : cases) {
        WM_SCRIPT* s = label(10, 10, 49, 29, "");
        s->frame_style = 4;
        s->flags = c.flags;
        h.frame();
        // (30, 10) and (30, 29) lie on the label's top and bottom edge rows at mid width.
        EXPECT_EQ(h.pixel(30, 10), c.top) << c.flags;
        EXPECT_EQ(h.pixel(30, 29), c.bottom) << c.flags;
        h.wm().screens[0]->remove_child(s, true, false);
    }
    // The outline in the text colour, put back afterwards.
    WM_SCRIPT* s = label(10, 10, 49, 29, "");
    // Style 3 with WM_SCRIPT_TEXT_COLOUR_OUTLINE draws the outline in INK through
    // frame_line_colour. That global must hold its old value again once the frame is done.
    s->frame_style = 3;
    s->flags = WM_SCRIPT_OUTSTANDING_BORDER | WM_SCRIPT_TEXT_COLOUR_OUTLINE;
    COLOUR line = frame_line_colour;
    h.frame();
    EXPECT_EQ(h.pixel(30, 10), INK);
    EXPECT_EQ(frame_line_colour, line);
}

TEST_F(Labels, ASkinReplacesFillAndBorderAndMasksTheHitTest) {
    known_pictures = {"lbl", "lbl_flashing"};
    WM_STYLE_SET style;
    strcpy(style.image_path, "$APP");
    style.drawing_flags = ssf_draw_border | ssf_outstanding_border;
    style.bg_colour = FILL;
    style.fg_colour = INK;
    style.set_image_filename("lbl"); // set after reading: images are not loaded yet
    WM_SCRIPT* s = styled(10, 10, 49, 29, style, "");
    ASSERT_TRUE(s->has_skin());
    h.frame();
    // The 2 x 2 skin spans the 40 x 20 label, edge rows included. Its transparent column covers
    // the left half and its coloured column the right half.
    EXPECT_EQ(h.pixel(40, 10), SKIN_COLOUR); // no border line at the edge
    EXPECT_EQ(h.pixel(40, 20), SKIN_COLOUR);
    EXPECT_EQ(h.pixel(15, 20), BG);          // the transparent half
    EXPECT_EQ(where(FILL).empty(), true);
    // Hit testing follows the skin's transparency: a point over a transparent pixel counts as
    // outside the label.
    EXPECT_FALSE(s->contains_point(15, 20));
    EXPECT_TRUE(s->contains_point(40, 20));
    // Recolouring with no colour leaves the skin; a colour tints it.
    s->set_colours(&NONE, &INK, nullptr, false);
    h.frame();
    EXPECT_EQ(h.pixel(40, 20), SKIN_COLOUR);
    const COLOUR red = 0xFFFF0000;
    s->set_colours(&red, &INK, nullptr, false);
    h.frame();
    EXPECT_NE(h.pixel(40, 20), SKIN_COLOUR);
    EXPECT_EQ(s->background_colour, red);
    // With WM_SCRIPT_DONT_MASK_CLICK the whole box 10..49 counts, transparent half included, but x
    // 50 still lies outside.
    s->flags |= WM_SCRIPT_DONT_MASK_CLICK;
    EXPECT_TRUE(s->contains_point(15, 20));
    EXPECT_FALSE(s->contains_point(50, 20));

    // A style with loaded images lends its frames; "_up" stands in for the base.
    known_pictures = {"two_up", "two_flashing"};
    WM_STYLE_SET loaded;
    strcpy(loaded.image_path, "$APP");
    loaded.set_image_filename("two");
    // The images are loaded into the style before the label is built, so the label takes its
    // frames, the flash frame included, from the style. Only "two_up" and "two_flashing" exist;
    // there is no plain "two".
    loaded.load_images();
    WM_SCRIPT* t = styled(10, 35, 49, 54, loaded, "");
    EXPECT_TRUE(t->has_skin());
    EXPECT_TRUE(t->flash_skin.has_image());
    t->release_skin();
    EXPECT_FALSE(t->has_skin());
    // After the release, load_skin with no name has nothing to load and returns false.
    EXPECT_FALSE(t->load_skin("$APP", nullptr, nullptr));
}

TEST_F(Labels, SkinNamesTooLongForTheirBufferAreRefused) {
    WM_SCRIPT* s = label(0, 0, 20, 10, "");
    // 300 characters plus a suffix do not fit the name buffer. Loading fails and no flash skin is
    // made, even though the loader knows these names.
    std::string name(300, 'n');
    known_pictures = {name, name + "_up"};
    EXPECT_FALSE(s->load_skin("$APP", name.c_str(), nullptr));
    EXPECT_FALSE(s->flash_skin.has_image());
    // The refusal happens before any over-long name reaches the loader: each name asked is shorter
    // than 268 characters.
    for (const std::string& asked : asked_pictures) EXPECT_LT(asked.size(), 268u);
    std::string fits(200, 'n');
    // A 200-character base loads through its "_up" and "_flashing" names; the bare name is unknown
    // to the loader.
    known_pictures = {fits + "_up", fits + "_flashing"};
    EXPECT_TRUE(s->load_skin("$APP", fits.c_str(), nullptr));
    EXPECT_TRUE(s->flash_skin.has_image());
}

TEST_F(Labels, TextIsPlacedByItsAlignment) {
    struct CASE {
        INT_U32 flags;
        char h, v; // l c r, t c b
    };
    const CASE cases[] = {
        {0, 'c', 'c'},
        {WM_SCRIPT_LEFT_JUSTIFY | WM_SCRIPT_TOP_ALIGN, 'l', 't'},
        {WM_SCRIPT_RIGHT_JUSTIFY | WM_SCRIPT_BOTTOM_ALIGN, 'r', 'b'},
        {WM_SCRIPT_LEFT_JUSTIFY | WM_SCRIPT_BOTTOM_ALIGN, 'l', 'b'},
        {WM_SCRIPT_RIGHT_JUSTIFY, 'r', 'c'},
    };
    for (const CASE& c : cases) {
        WM_SCRIPT* s = label(10, 10, 79, 49, "HH");
        s->border_left_gap = s->border_right_gap = s->border_top_gap = s->border_bottom_gap = 4;
        s->flags = c.flags;
        h.frame();
        BOX ink = where(INK);
        SCOPED_TRACE(std::string(1, c.h) + c.v);
        ASSERT_FALSE(ink.empty());
        // L = 14, R = 76, T = 14, B = 46; the text's cell is placed at
        // tx = 14, 75 - tw or centred, ty = 14, 35 or 25 (10 rows high).
        const int tw = h.screen().text_width(s->font_id, 10, 10, "HH", -1, false);
        // Worked example for centred text: with tw = 20, tx = 14 + (62 - 20) / 2 = 35.
        const int tx = c.h == 'l' ? 14 : c.h == 'r' ? 75 - tw : 14 + (62 - tw) / 2;
        const int ty = c.v == 't' ? 14 : c.v == 'b' ? 35 : 25;
        // The ink may start or end up to 2 pixels inside the text cell, since glyphs need not fill
        // it. Vertically it must stay within the cell's 10 rows and reach at least its row 2.
        EXPECT_GE(ink.x0, tx);
        EXPECT_LE(ink.x0, tx + 2);
        EXPECT_LE(ink.x1, tx + tw - 1);
        EXPECT_GE(ink.x1, tx + tw - 3);
        EXPECT_GE(ink.y0, ty);
        EXPECT_LE(ink.y1, ty + 9);
        EXPECT_GE(ink.y1, ty + 2);
        // The label is removed and a frame drawn, so the next case's ink search cannot see this
        // text.
        h.wm().screens[0]->remove_child(s, true, false);
        h.frame();
    }
}

TEST_F(Labels, WrappedTextBreaksIntoLinesAndUnwrappedTextIsClipped) {
    const char* words = "HH HH HH HH HH HH";
    // The label is 50 wide with gaps of 2, so text may reach x 47 at most. Without WM_SCRIPT_WRAP
    // the six words stay on one line and are cut there.
    WM_SCRIPT* one = label(0, 0, 49, 45, words);
    h.frame();
    BOX a = where(INK, 0, 0, 95, 45);
    EXPECT_LT(a.y1 - a.y0, 12); // one line
    EXPECT_LE(a.x1, 47);        // nothing beyond R - 1
    // The rows right of the label carry no ink, so clipping keeps the text inside the label.
    EXPECT_EQ(where(INK, 50, 0, 95, 29).empty(), true);
    // Top alignment puts the first wrapped line near the label's top, which the y0 bound of 6
    // checks.
    one->flags = WM_SCRIPT_WRAP | WM_SCRIPT_TOP_ALIGN;
    one->show(false);
    h.frame();
    BOX b = where(INK, 0, 0, 95, 45);
    EXPECT_GT(b.y1 - b.y0, 14); // several lines
    EXPECT_LE(b.x1, 47);
    EXPECT_LE(b.y1, 43);
    EXPECT_LE(b.y0, 6); // from the top
}

TEST_F(Labels, IconsSitBesideOrUnderTheText) {
    const COLOUR ICON = 0xFFFF00FF;
    // A 6 x 4 icon filled with ICON, its clip set to the full area before clearing.
    auto with_icon = [&](WM_SCRIPT* s) {
        s->icon.set_size(6, 4);
        s->icon.set_clip(0, 0, 5, 3);
        s->icon.clear(&ICON, true);
    };
    // Not attached, left: centred in x .. L (10 .. 22), the text stays put.
    WM_SCRIPT* s = label(10, 10, 89, 29, "HH");
    // A left gap of 12 makes L = 22, leaving x 10..22 for a detached icon.
    s->border_left_gap = 12;
    h.frame();
    BOX plain = where(INK);
    with_icon(s);
    s->flags = WM_SCRIPT_ICON_LEFT;
    s->show(false);
    h.frame();
    BOX icon = where(ICON);
    EXPECT_EQ(icon.x0, 13); // (22 - 10 - 6) / 2 + 10
    EXPECT_EQ(icon.x1, 18);
    EXPECT_EQ(icon.y0, 17); // (29 - 10 - 4) / 2 + 10
    // A detached icon leaves the text where it was without one.
    EXPECT_EQ(where(INK).x0, plain.x0);

    // Attached left with centred text: the text moves right by (6 + 2) / 2.
    s->flags = WM_SCRIPT_ICON_LEFT | WM_SCRIPT_ICON_ATTACHED;
    s->show(false);
    h.frame();
    // Centred text moves by half of the icon width plus 2, (6 + 2) / 2 = 4, leaving at least 2
    // pixels between icon and text.
    EXPECT_EQ(where(INK).x0, plain.x0 + 4);
    icon = where(ICON);
    EXPECT_LT(icon.x1, where(INK).x0);
    EXPECT_GE(where(INK).x0 - icon.x1, 2);

    // Attached at the top of a top-aligned text: the text moves down by 4 + 2.
    s->flags = WM_SCRIPT_ICON_TOP | WM_SCRIPT_ICON_ATTACHED | WM_SCRIPT_TOP_ALIGN;
    s->show(false);
    h.frame();
    BOX top_text = where(INK);
    icon = where(ICON);
    EXPECT_LT(icon.y1, top_text.y0);
    s->flags = WM_SCRIPT_TOP_ALIGN;
    s->icon.set_size(0, 0); // width 0: no icon, no shift
    s->show(false);
    h.frame();
    // Without the icon the text starts 6 rows higher: the 4-row icon plus 2.
    EXPECT_EQ(where(INK).y0, top_text.y0 - 6);
    EXPECT_TRUE(where(ICON).empty());
}

TEST_F(Labels, FlashingFollowsThePhaseOnlyWithAFlashTextAndWhileVisible) {
    // flash_mask is left at its default here, which gives the on and off times noted below.
    WM_SCRIPT* s = label(10, 10, 49, 29, "HH");
    s->flash_background_colour = 0xFF800000;
    s->flash_text_colour = 0xFF00FFFF;
    // Mask 0x20: on from 2000 to 3999 ms, off again from 4000.
    h.set_time(1000);
    h.frame();
    EXPECT_EQ(h.pixel(12, 12), FILL);
    h.set_time(2100);
    h.frame();
    EXPECT_EQ(s->flash_on, 0); // no flash text: no flashing
    // Once a flash text is set, the on phase swaps in the flash background and flash text, and no
    // INK remains.
    s->flash_text.set_text(PARAMETER_VALUE, "FL");
    h.frame();
    EXPECT_EQ(s->flash_on, 1);
    EXPECT_EQ(h.pixel(12, 12), 0xFF800000u);
    EXPECT_FALSE(where(0xFF00FFFF).empty());
    EXPECT_TRUE(where(INK).empty());
    h.set_time(4100);
    h.frame();
    EXPECT_EQ(s->flash_on, 0);
    EXPECT_EQ(h.pixel(12, 12), FILL);
    EXPECT_TRUE(where(0xFF00FFFF).empty());
    // A hidden label keeps its phase.
    s->hide(false, false);
    h.set_time(6100);
    h.frame();
    EXPECT_EQ(s->flash_on, 0);
    s->show(false);
    s->flash_mask = 0x01; // 50 ms
    h.set_time(8050);
    h.frame();
    EXPECT_EQ(s->flash_on, 1);
}

// Records the inside value of each hover callback in call order.
struct HOVER_LOG {
    std::vector<int> calls;
};
// user is the hover_user pointer set on the label, which carries the log.
void note_hover(WM_SCRIPT*, INT_U8 inside, void* user, void*) {
    static_cast<HOVER_LOG*>(user)->calls.push_back(inside);
}

// A screen object that counts process_input calls and returns a chosen answer; it serves as the
// label's hint child.
struct CHILD_ANSWER : WM_SCREEN_OBJECT {
    int answer = 0;
    int seen = 0;
    CHILD_ANSWER() : WM_SCREEN_OBJECT(true, nullptr, 0, nullptr) {}
    int process_input() override {
        ++seen;
        return answer;
    }
};

TEST_F(Labels, HoverReportsOnlyChangesAndTheHintChildGoesFirst) {
    WM_SCRIPT* s = label(10, 10, 49, 29, "HH");
    HOVER_LOG log;
    s->hover_callback = note_hover;
    s->hover_user = &log;
    // The pointer goes outside, inside for two moves, then outside again. Only changes are
    // reported, so the log holds 1 then 0 and the second inside move adds nothing.
    h.mouse_move(5, 5);
    h.frames(2);
    h.mouse_move(20, 20);
    h.frames(3);
    h.mouse_move(30, 25);
    h.frame();
    h.mouse_move(60, 20);
    h.frame();
    EXPECT_EQ(log.calls, (std::vector<int>{1, 0}));

    CHILD_ANSWER hint;
    hint.answer = 5;
    s->hint_child = &hint;
    // The label returns its hint child's nonzero answer. seen reaching 2 shows the child is asked
    // on every call, also when it answers 0.
    EXPECT_EQ(s->process_input(), 5);
    hint.answer = 0;
    EXPECT_EQ(s->process_input(), 0);
    EXPECT_EQ(hint.seen, 2);
    // hint lives on the stack while the label stays on the screen, so the pointer is cleared
    // before hint goes out of scope.
    s->hint_child = nullptr;
}

TEST_F(Labels, StyleSizesCountDefaultGapsFromTheFontAndFrame) {
    WM_STYLE_SET st;
    st.font_x_sz = 9;
    st.font_y_sz = 11;
    INT_U16 out = 0;
    struct CASE {
        INT_S16 a, b;
        INT_U16 horizontal, vertical;
    };
    // Vertical fallback 3.
    const CASE cases[] = {{-1, -1, 9, 6}, {-1, 5, 4 + 5, 3 + 5}, {4, -1, 4 + 4, 3 + 4}, {2, 5, 7, 7}};
    for (const CASE& c : cases) {
        st.border_left_gap = st.border_top_gap = c.a;
        st.border_right_gap = st.border_bottom_gap = c.b;
        style_set_horizontal_gaps(&st, &out);
        EXPECT_EQ(out, c.horizontal) << c.a << "," << c.b;
        style_set_vertical_gaps(&st, 3, &out);
        EXPECT_EQ(out, c.vertical) << c.a << "," << c.b;
    }
    st.border_left_gap = st.border_right_gap = st.border_top_gap = st.border_bottom_gap = -1;
    // With all gaps -1 and a 4-pixel frame, the width is 9 + text width + 1 and the height is 2 x
    // 4 + 11 + 1. The vertical gaps here come from the frame width, not from a fallback of 3.
    st.shading_type = 9;
    INT_U16 w = 0, hgt = 0;
    style_set_text_size(&st, "Hi", &w, &hgt);
    EXPECT_EQ(w, 9 + h.screen().text_width(-1, 9, 11, "Hi", -1, false) + 1);
    EXPECT_EQ(hgt, 2 * 4 + 11 + 1);
}

TEST_F(Labels, ARecordOfDefaultsBuildsWhatTheDefaultArgumentsBuild) {
    WM_SCRIPT_SETTINGS settings;
    settings.x1 = 4;
    settings.y1 = 6;
    settings.text = "Auto";
    // Fields left unset in the record act like the positional -1, 255 and nullptr arguments below.
    WM_SCRIPT* from_record = new WM_SCRIPT(settings);
    h.wm().screens[0]->add_child(from_record, false);
    WM_SCRIPT* positional = new WM_SCRIPT(4, 6, -1, -1, "Auto", 255, -1, -1, nullptr, nullptr, -1, -1, -1, -1, -1, -1);
    h.wm().screens[0]->add_child(positional, false);
    for (WM_SCRIPT* s : {from_record, positional}) {
        EXPECT_EQ(s->font_id, h.screen().font_index);
        EXPECT_EQ(s->glyph_height, h.screen().font_height);
        // With no text colour given, text_colour stays COLOUR_INVISIBLE.
        EXPECT_EQ(s->text_colour, COLOUR_INVISIBLE);
    }
    // x2 and y2 of -1 make both labels size themselves, to a width larger than their two gaps.
    EXPECT_EQ(from_record->width, positional->width);
    EXPECT_GT(from_record->width, from_record->border_left_gap + from_record->border_right_gap);
    EXPECT_EQ(from_record->height, positional->height);
    EXPECT_EQ(from_record->border_left_gap, positional->border_left_gap);
    EXPECT_EQ(from_record->x_spacing, positional->x_spacing);
    EXPECT_EQ(from_record->y_spacing, positional->y_spacing);
    EXPECT_STREQ(from_record->shown_text(), "Auto");
    EXPECT_TRUE(from_record->visible);
}

} // namespace
