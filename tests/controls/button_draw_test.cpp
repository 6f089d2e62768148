// What a button looks like in each state, by structure: the face colour,
// the bevel's light and dark sides, where the caption's ink lies, arrows,
// icons, skin frames.
#include "button_fixture.h"

#include "host/host_window.h"
#include "wm/frames.h"

#include <cstdlib>

using namespace button_fixture;

namespace {

// Every state colour differs from the others, so one pixel shows which state was drawn.
class ButtonDraw : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style.highlight_colour = RED;
        style.mouse_over_colour = GREEN;
        style.active_colour = BLUE;
        style.disabled_colour = PURPLE;
    }
    // A 20 x 10 button at (4, 4).
    WM_BUTTON* make(WM_HARNESS& h, const char* caption = "") {
        // The corners are inclusive: (4, 4) to (23, 13) is 20 x 10.
        WM_BUTTON* b = new WM_BUTTON(4, 4, 23, 13, &style, caption, nullptr, nullptr, 0, nullptr, 0);
        add(h, b);
        // The pointer is parked outside the button so the first frame draws it idle.
        h.mouse_move(50, 40);
        h.frame();
        return b;
    }
};

// Test for caption ink: red and green above 160, blue below 120.
bool yellowish(COLOUR c) { return ((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) > 160 && (c & 0xFF) < 120; }

TEST_F(ButtonDraw, EachStatePicksItsFaceColourAndBevel) {
    struct CASE {
        const char* name;
        // Runs after make() to put the button into the case's state.
        std::function<void(WM_HARNESS&, WM_BUTTON*)> enter;
        COLOUR face, top, bottom;
    } cases[] = {
        {"idle", [](WM_HARNESS&, WM_BUTTON*) {}, FACE, WHITE, GREY},
        {"hovered", [](WM_HARNESS& h, WM_BUTTON*) { h.mouse_move(14, 8); }, GREEN, WHITE, GREY},
        {"pressed",
         [](WM_HARNESS& h, WM_BUTTON*) {
             h.mouse_move(14, 8);
             h.mouse_down(1);
         },
         RED, GREY, WHITE},
        {"pressed with a fixed raised bevel",
         [](WM_HARNESS& h, WM_BUTTON* b) {
             b->flags |= WM_BUTTON_FIXED_BEVEL;
             h.mouse_move(14, 8);
             h.mouse_down(1);
         },
         RED, WHITE, GREY},
        {"active", [](WM_HARNESS&, WM_BUTTON* b) { b->set_active(true); }, BLUE, WHITE, GREY},
        {"active indented",
         [](WM_HARNESS&, WM_BUTTON* b) {
             b->indent_when_active = 1;
             b->set_active(true);
         },
         BLUE, GREY, WHITE},
        {"active with a mark",
         [](WM_HARNESS&, WM_BUTTON* b) {
             strcpy(b->active_mark, "-");
             b->set_active(true);
         },
         FACE, WHITE, GREY},
        {"disabled",
         [](WM_HARNESS&, WM_BUTTON* b) {
             b->enabled = 0;
             b->refresh();
         },
         PURPLE, WHITE, GREY},
        {"flashing",
         [](WM_HARNESS&, WM_BUTTON* b) {
             b->flashing_colour = ORANGE;
             b->flash_on = 1;
             b->refresh();
         },
         ORANGE, WHITE, GREY},
    };
    for (const CASE& c : cases) {
        // A fresh harness for each case, so no state carries over.
        WM_HARNESS h;
        WM_BUTTON* b = make(h);
        c.enter(h, b);
        h.frame();
        // (14, 8) is the middle. Row 4 and column 4 are the top and left edges, and row 13 and
        // column 23 the bottom and right. Column 24 lies just outside.
        EXPECT_EQ(h.pixel(14, 8), c.face) << c.name;
        EXPECT_EQ(h.pixel(14, 4), c.top) << c.name;
        EXPECT_EQ(h.pixel(4, 8), c.top) << c.name << " (left edge)";
        EXPECT_EQ(h.pixel(14, 13), c.bottom) << c.name;
        EXPECT_EQ(h.pixel(23, 8), c.bottom) << c.name << " (right edge)";
        EXPECT_EQ(h.pixel(24, 8), BLACK) << c.name << " nothing outside";
    }
}

TEST_F(ButtonDraw, GradientFacesRunFromTheFaceToTheFadingColour) {
    style.fading_colour = BLACK;
    // A vertical fade from the face colour to black.
    style.drawing_flags |= ssf_vfading;
    WM_HARNESS h;
    make(h);
    // Row 5 is a ninth of the way down, row 12 eight ninths.
    COLOUR high = h.pixel(14, 5), low = h.pixel(14, 12);
    // The ten rows 4..13 divide by 9. Row 5 is step 1 and row 12 is step 8, in integer arithmetic.
    EXPECT_EQ(high & 0xFF, (FACE & 0xFF) - (FACE & 0xFF) * 1 / 9);
    EXPECT_EQ(low & 0xFF, (FACE & 0xFF) - (FACE & 0xFF) * 8 / 9);
    // Pressed with a highlight colour: flat.
    h.mouse_move(14, 8);
    h.mouse_down(1);
    h.frame();
    // Pressed with a highlight colour, the face is filled flat in red, with no fade.
    EXPECT_EQ(h.pixel(14, 12), RED);
}

TEST_F(ButtonDraw, CornerRadiusIsHalfTheDefaultUpTo39ThenTwenty) {
    style.shading_flags = 0xFF; // all edges, all corners rounded
    struct CASE {
        INT_S16 w, h;
        int r;
    } cases[] = {{60, 30, 5}, {120, 120, 20}};
    for (const CASE& c : cases) {
        WM_HARNESS h(130, 130);
        WM_BUTTON* b = new WM_BUTTON(0, 0, static_cast<INT_S16>(c.w - 1), static_cast<INT_S16>(c.h - 1), &style,
                                     "", nullptr, nullptr, 0, nullptr, 0);
        add(h, b);
        h.frame();
        // The corner pixel lies outside the rounding; the face reaches the
        // diagonal one pixel inside the arc of radius r.
        EXPECT_EQ(h.pixel(0, 0), BLACK) << c.w;
        // For r = 5, in = 5 - 3 + 1 = 3; for r = 20, in = 20 - 14 + 1 = 7.
        int in = c.r - static_cast<int>(c.r * 0.7071) + 1;
        EXPECT_EQ(h.pixel(static_cast<INT_S16>(in), static_cast<INT_S16>(in)), FACE) << c.w;
        EXPECT_EQ(h.pixel(static_cast<INT_S16>(c.w / 2), static_cast<INT_S16>(c.h / 2)), FACE);
    }
}

TEST_F(ButtonDraw, PressedCaptionMovesTwoWhenJustifiedAndOneWhenCentred) {
    struct CASE {
        INT_U32 drawing_flags;
        int dx, dy;
    } cases[] = {{ssf_left_justify_text, 2, 1}, {ssf_right_justify_text, 2, 1}, {0, 1, 1}};
    for (const CASE& c : cases) {
        style.drawing_flags = ssf_draw_border | c.drawing_flags;
        // With no highlight colour, the pressed face keeps the face colour and the yellowish test
        // still finds the ink.
        style.highlight_colour = COLOUR_INVISIBLE;
        WM_HARNESS h;
        WM_BUTTON* b = new WM_BUTTON(4, 4, 43, 23, &style, "H", nullptr, nullptr, 0, nullptr, 0);
        b->left_gap = b->right_gap = 4;
        add(h, b);
        h.frame();
        // The region inside the border: the button runs from 4..43 by 4..23.
        BOX up = ink(h, 5, 5, 42, 22, yellowish);
        h.mouse_move(20, 10);
        h.mouse_down(1);
        h.frame();
        BOX down = ink(h, 5, 5, 42, 22, yellowish);
        ASSERT_FALSE(up.empty());
        EXPECT_EQ(down.x0 - up.x0, c.dx) << c.drawing_flags;
        EXPECT_EQ(down.y0 - up.y0, c.dy) << c.drawing_flags;
        EXPECT_EQ(down.width(), up.width());
        if (c.drawing_flags == ssf_left_justify_text) {
            // A left-justified caption starts within the button's x 4, its left gap of 4 and 2
            // more.
            EXPECT_LE(up.x0, 4 + 4 + 2);
        }
        if (c.drawing_flags == ssf_right_justify_text) {
            // A right-justified caption ends at or past 43 minus the right gap of 4 and 3 more.
            EXPECT_GE(up.x1, 43 - 4 - 3);
        }
    }
}

TEST_F(ButtonDraw, InvisibleTextColoursDrawNoCaptionArrowOrOutlineAndNeverEndTheProgram) {
    // Yellow with alpha 0.
    style.fg_colour = 0x00FFFF00;
    style.shading_type = 3; // the frame's line colour, here the text colour
    style.drawing_flags |= ssf_use_text_colour_for_outline;
    style.extended_flags = ssef_down_arrow | ssef_left_arrow;
    WM_HARNESS h;
    make(h, "Hello");
    // All 200 pixels are the face: no caption, no arrow and no outline.
    EXPECT_EQ(h.count(4, 4, 23, 13, FACE), 20 * 10) << "only the face";
    EXPECT_EQ(frame_line_colour, 0xFFFFFF00u) << "restored";
}

TEST_F(ButtonDraw, DisabledCaptionIsEngravedOrEmbossedAndArrowsGetALightCopy) {
    style.disabled_colour = COLOUR_INVISIBLE;
    style.extended_flags = ssef_down_arrow;
    WM_HARNESS h;
    // A 60 x 20 button at 4..63 by 4..23.
    WM_BUTTON* b = new WM_BUTTON(4, 4, 63, 23, &style, "Hi", nullptr, nullptr, 0, nullptr, 0);
    b->enabled = 0;
    add(h, b);
    h.frame();
    // Relief without a colour of its own: ink, but none of it yellow.
    BOX relief = ink(h, 6, 6, 40, 21, [](COLOUR c) { return c != FACE; });
    EXPECT_FALSE(relief.empty());
    EXPECT_TRUE(ink(h, 6, 6, 40, 21, yellowish).empty());
    // The arrow square is the last 20 x 20: dark in place over a light copy
    // one pixel right and down.
    BOX dark = ink(h, 46, 6, 61, 21, [](COLOUR c) { return c == GREY; });
    BOX light = ink(h, 46, 6, 61, 21, [](COLOUR c) { return c == WHITE; });
    ASSERT_FALSE(dark.empty());
    ASSERT_FALSE(light.empty());
    // The light copy's far edge lies one pixel past the dark one's on each axis.
    EXPECT_EQ(light.x1, dark.x1 + 1);
    EXPECT_EQ(light.y1, dark.y1 + 1);

    // A colour of its own makes the relief drawn in that colour.
    b->disabled_text_colour = CYAN;
    b->refresh();
    h.frame();
    EXPECT_FALSE(ink(h, 6, 6, 40, 21, [](COLOUR c) { return c == CYAN; }).empty()) << "embossed in its colour";
}

TEST_F(ButtonDraw, ActiveMarkSitsInTheLeftGap) {
    WM_HARNESS h;
    WM_BUTTON* b = new WM_BUTTON(4, 4, 43, 23, &style, "", nullptr, nullptr, 0, nullptr, 0);
    // The mark must fit in the 12-pixel gap, ending at or before x 16.
    b->left_gap = 12;
    strcpy(b->active_mark, "+");
    add(h, b);
    h.frame();
    // No mark while the button is not active.
    EXPECT_TRUE(ink(h, 4, 4, 43, 23, yellowish).empty());
    b->set_active(true);
    h.frame();
    BOX mark = ink(h, 4, 4, 43, 23, yellowish);
    ASSERT_FALSE(mark.empty());
    EXPECT_LE(mark.x1, 4 + 12);
    EXPECT_EQ(h.pixel(30, 14), FACE) << "the background stays";
}

TEST_F(ButtonDraw, IconSitsInItsBoxAndFadesWhenDisabled) {
    WM_HARNESS h;
    style.drawing_flags |= ssf_icon_left;
    WM_BUTTON* b = new WM_BUTTON(4, 4, 43, 23, &style, "", nullptr, nullptr, 0, nullptr, 0);
    b->left_gap = 10;
    // A 4 x 4 magenta icon.
    b->icon.set_size(4, 4);
    COLOUR magenta = MAGENTA;
    b->icon.clear(&magenta, true);
    add(h, b);
    h.frame();
    // Box x 4..14, y (the caption area) 5..22: at (4 + 6 / 2, 5 + 13 / 2).
    BOX icon = ink(h, 4, 4, 43, 23, [](COLOUR c) { return c == MAGENTA; });
    EXPECT_EQ(icon.x0, 7);
    EXPECT_EQ(icon.y0, 11);
    EXPECT_EQ(icon.width(), 4);
    b->enabled = 0;
    b->disabled_colour = COLOUR_INVISIBLE;
    b->refresh();
    h.frame();
    // (8, 13) lies inside the icon at (7, 11).
    COLOUR faded = h.pixel(8, 13);
    EXPECT_NE(faded, MAGENTA);
    EXPECT_NE(faded, FACE);
    // Magenta's red is 0xFF, so a red channel above 0x80 means the faded pixel is mostly icon.
    EXPECT_GT((faded >> 16) & 0xFF, 0x80u) << "mostly the icon";
}

TEST_F(ButtonDraw, AnAttachedIconAndTheCaptionAreCentredTogether) {
    WM_HARNESS h(120, 48);
    // The icon is attached to the caption, so the two are placed as one block.
    style.drawing_flags |= ssf_icon_left | ssf_icon_attach_to_text;
    style.x_spacing = 4;
    WM_BUTTON* b = new WM_BUTTON(4, 4, 103, 27, &style, "Go", nullptr, nullptr, 0, nullptr, 0);
    b->icon.set_size(8, 8);
    COLOUR magenta = MAGENTA;
    b->icon.clear(&magenta, true);
    add(h, b);
    h.frame();
    BOX icon = ink(h, 5, 5, 102, 26, [](COLOUR c) { return c == MAGENTA; });
    BOX text = ink(h, 5, 5, 102, 26, yellowish);
    ASSERT_EQ(icon.width(), 8);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.x0, icon.x1 + 4 + 1) << "the caption moved aside by the icon and the spacing";
    // The space from the button's x 4 to the icon, and from the caption to x 103.
    int left_room = icon.x0 - 4, right_room = 103 - text.x1;
    EXPECT_LE(std::abs(left_room - right_room), 4) << "centred as a pair";
}

TEST_F(ButtonDraw, WrappedCaptionsBreakIntoLinesInsideTheCaptionArea) {
    WM_HARNESS h(120, 60);
    style.drawing_flags |= ssf_wrap_text;
    // A 36 x 40 button, too narrow for both words on one line.
    WM_BUTTON* b = new WM_BUTTON(4, 4, 39, 43, &style, "Two words", nullptr, nullptr, 0, nullptr, 0);
    add(h, b);
    h.frame();
    BOX text = ink(h, 4, 4, 39, 43, yellowish);
    ASSERT_FALSE(text.empty());
    // Ink at least 13 rows tall counts as more than one line here.
    EXPECT_GE(text.height(), 10 + 3) << "two lines";
    EXPECT_LE(text.x1, 39 - b->right_gap);
    EXPECT_TRUE(ink(h, 40, 0, 119, 59, yellowish).empty()) << "nothing outside the button";
}

// ---- skin frames ----

class ButtonSkin : public ButtonDraw {
protected:
    void SetUp() override {
        ButtonDraw::SetUp();
        // State frames are looked up as "b_" plus the state name under "$APP", with "b" as the
        // plain name.
        strcpy(style.image_path, "$APP");
        style.set_image_filename("b");
    }
};

TEST_F(ButtonSkin, StateFramesFollowTheirOrderOfPreference) {
    // Each frame gets its own colour, so the middle pixel names the frame that was chosen.
    add_picture("b_up", RED);
    add_picture("b_down", GREEN);
    add_picture("b_highlighted", BLUE);
    add_picture("b_over", ORANGE);
    add_picture("b_active_up", YELLOW);
    add_picture("b_active_disabled", MAGENTA);
    add_picture("b_disabled", CYAN);
    struct CASE {
        const char* name;
        std::function<void(WM_HARNESS&, WM_BUTTON*)> enter;
        COLOUR face;
    } cases[] = {
        {"up", [](WM_HARNESS&, WM_BUTTON*) {}, RED},
        {"over", [](WM_HARNESS& h, WM_BUTTON*) { h.mouse_move(14, 8); }, ORANGE},
        {"down shows highlighted",
         [](WM_HARNESS& h, WM_BUTTON*) {
             h.mouse_move(14, 8);
             h.mouse_down(1);
         },
         BLUE},
        {"active", [](WM_HARNESS&, WM_BUTTON* b) { b->set_active(true); }, YELLOW},
        {"down and active: highlighted first",
         [](WM_HARNESS& h, WM_BUTTON* b) {
             b->set_active(true);
             h.mouse_move(14, 8);
             h.mouse_down(1);
         },
         BLUE},
        {"active and disabled",
         [](WM_HARNESS&, WM_BUTTON* b) {
             b->enabled = 0;
             b->set_active(true);
         },
         MAGENTA},
        {"disabled",
         [](WM_HARNESS&, WM_BUTTON* b) {
             b->enabled = 0;
             b->refresh();
         },
         CYAN},
    };
    for (const CASE& c : cases) {
        WM_HARNESS h;
        WM_BUTTON* b = make(h);
        // The button found its frames, so they replace the shading.
        ASSERT_TRUE(button_has_images(b));
        c.enter(h, b);
        h.frame();
        EXPECT_EQ(h.pixel(14, 8), c.face) << c.name;
        // The frame also covers the corner, so no bevel is drawn over it.
        EXPECT_EQ(h.pixel(4, 4), c.face) << c.name << ": no bevel over a frame";
    }
}

// A style's fixed border decides between the down and the over frame: an
// indented one shows down even while hot, an outstanding one shows over.
TEST_F(ButtonSkin, AFixedIndentedBorderShowsTheDownFrameWhileHot) {
    add_picture("b_up", RED);
    add_picture("b_down", GREEN);
    add_picture("b_over", ORANGE);
    add_picture("b_active_down", PURPLE);
    add_picture("b_active_over", MAGENTA);
    enum HOW { HOVER, FOCUS };
    struct CASE {
        const char* name;
        INT_U32 border;
        HOW how;
        bool active;
        COLOUR face;
    } cases[] = {
        {"indented, hovered", ssf_indent_border, HOVER, false, GREEN},
        {"indented, focused", ssf_indent_border, FOCUS, false, GREEN},
        {"indented, active, hovered", ssf_indent_border, HOVER, true, PURPLE},
        {"outstanding, hovered", ssf_outstanding_border, HOVER, false, ORANGE},
        {"outstanding, active, hovered", ssf_outstanding_border, HOVER, true, MAGENTA},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed border on the style sets WM_BUTTON_FIXED_BEVEL on the button, as checked below.
        style.drawing_flags = ssf_draw_border | c.border;
        WM_HARNESS h;
        WM_BUTTON* b = make(h);
        ASSERT_TRUE(b->flags & WM_BUTTON_FIXED_BEVEL);
        // Needed for take_focus in the FOCUS cases.
        b->focusable = 1;
        if (c.active) b->set_active(true);
        if (c.how == HOVER)
            h.mouse_move(14, 8);
        else
            b->take_focus();
        h.frame();
        EXPECT_EQ(h.pixel(14, 8), c.face);
    }
}

TEST_F(ButtonSkin, TabToAFocusableButtonShowsItsOverFrame) {
    add_picture("b_up", RED);
    add_picture("b_down", GREEN);
    add_picture("b_over", ORANGE);
    WM_HARNESS h;
    WM_BUTTON* b = make(h);
    b->focusable = 1;
    WM_BUTTON* other = new WM_BUTTON(30, 4, 49, 13, &style, "", nullptr, nullptr, 0, nullptr, 0);
    other->focusable = 1;
    h.wm().screens[0]->add_child(other, false);
    // The focus starts on the later-added button.
    other->take_focus();
    h.frame();
    EXPECT_EQ(h.pixel(14, 8), RED);
    EXPECT_EQ(h.pixel(40, 8), ORANGE) << "the other one has the focus";
    // Tab moves the focus from other, the last button, round to b, the first.
    h.key(VK_TAB); // round from the last to the first
    h.frame();
    ASSERT_EQ(focus_object, b);
    EXPECT_EQ(h.pixel(14, 8), ORANGE) << "the pointer is elsewhere: the focus alone";
}

TEST_F(ButtonSkin, AnUpFrameWithoutADownFrameLeavesTheButtonShaded) {
    add_picture("b_up", RED);
    WM_HARNESS h;
    WM_BUTTON* b = make(h);
    // b_up without b_down is not enough, so the button falls back to shading with the face colour.
    EXPECT_FALSE(button_has_images(b));
    EXPECT_EQ(h.pixel(14, 8), FACE);

    // The plain name fills a missing up or down frame.
    add_picture("b", GREEN);
    // With the plain "b" present it fills the missing down frame, and loading succeeds.
    EXPECT_TRUE(button_load_images(b, "$APP", "b", nullptr));
    // A null name gives false.
    EXPECT_FALSE(button_load_images(b, "$APP", nullptr, nullptr));
    EXPECT_FALSE(b->state_frames[BUTTON_FRAME_UP].has_image()) << "a null name releases every frame";
}

TEST_F(ButtonSkin, FramesSharedFromALoadedStyle) {
    add_picture("b_up", RED);
    add_picture("b", GREEN);
    // The style loads its own frames, which the button then takes.
    style.load_images();
    ASSERT_TRUE(style.has_images());
    WM_HARNESS h;
    WM_BUTTON* b = make(h);
    EXPECT_TRUE(button_has_images(b)) << "down falls back to the style's base frame";
    EXPECT_EQ(h.pixel(14, 8), RED);
    // The same piece pointer, so the button uses the style's image.
    EXPECT_EQ(b->state_frames[BUTTON_FRAME_DOWN].piece(SKIN_MID_MID), style.frames[0]->piece(SKIN_MID_MID));
}

TEST_F(ButtonSkin, TransparentPixelsOfTheUpFrameAreOutsideUnlessMaskingIsOff) {
    // The source picture's first four columns are transparent.
    pictures()["b_up"] = [](int px, int) { return px < 4 ? COLOUR_INVISIBLE : RED; };
    add_picture("b_down", GREEN);
    WM_HARNESS h;
    WM_BUTTON* b = make(h);
    // Stretched over 20 pixels, the left half is transparent.
    EXPECT_FALSE(b->contains_point(6, 8));
    EXPECT_TRUE(b->contains_point(20, 8));
    // With the flag set, transparent pixels count as inside too.
    b->flags |= WM_BUTTON_DONT_MASK_CLICK;
    EXPECT_TRUE(b->contains_point(6, 8));
}

TEST_F(ButtonSkin, SetColoursTintsTheFramesButNotTheFlashingOne) {
    add_picture("b_up", GREY);
    add_picture("b_down", GREY);
    add_picture("b_flashing", GREY);
    WM_HARNESS h;
    WM_BUTTON* b = make(h);
    COLOUR red = RED, black = BLACK;
    // Afterwards both the background and active colours are red.
    b->set_colours(&red, &black, &black, false);
    h.frame();
    EXPECT_EQ(b->background_colour, RED);
    EXPECT_EQ(b->active_colour, RED);
    // The red channel is full after tinting.
    EXPECT_EQ(h.pixel(14, 8) & 0xFFFF0000, 0xFFFF0000) << "tinted towards red";
    EXPECT_NE(h.pixel(14, 8), GREY);
    // The flashing frame keeps its grey.
    EXPECT_EQ(*b->state_frames[BUTTON_FRAME_FLASHING].piece(SKIN_MID_MID)->pixel_at(0, 0), GREY);
}

} // namespace
