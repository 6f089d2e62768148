// Check boxes clicked on the tick and on the label, set by their owner,
// sized from the font, skinned; what the tick shows in both states.
#include "button_fixture.h"

#include "controls/check_box.h"
#include "host/host_window.h"

using namespace button_fixture;

namespace {

// Keeps the box's checked value from each callback, in call order, so a test can compare the whole
// sequence at once.
struct TOGGLES {
    std::vector<int> states;
};

// Callback passed by make() with id 42 and the fixture's TOGGLES as user data. It checks that the
// id is passed through and records `checked` as the box holds it during the call, so a first click
// records 1. Returns 0.
int record_toggle(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user) {
    EXPECT_EQ(id, 42u);
    static_cast<TOGGLES*>(user)->states.push_back(static_cast<WM_CHECK_BOX*>(object)->checked);
    return 0;
}

class CheckBox : public ControlTest {
protected:
    TOGGLES toggles;
    // Places the box at (4, 4) with the fixture style and the recording callback, then runs one
    // frame so the box is laid out and drawn before a test reads positions or clicks.
    WM_CHECK_BOX* make(WM_HARNESS& h) {
        WM_CHECK_BOX* box = new WM_CHECK_BOX(4, 4, &style, "Shortcut", record_toggle, 42, &toggles);
        add(h, box);
        h.frame();
        return box;
    }
};

// Unpacks the channels from the packed colour, red at bits 16 to 23, green at 8 to 15 and blue at
// 0 to 7. It accepts only strong red and green with weak blue, and serves as the ink predicate for
// the tick mark and the label text.
bool yellowish(COLOUR c) { return ((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) > 160 && (c & 0xFF) < 120; }

TEST_F(CheckBox, ClickingTheTickOrTheLabelTogglesAndCallsBack) {
    WM_HARNESS h(160, 48);
    WM_CHECK_BOX* box = make(h);
    EXPECT_EQ(box->checked, 0);
    // The caption is empty before any change, "X" once checked and a single space once unchecked
    // again, as the later checks show.
    EXPECT_STREQ(box->tick->caption, "") << "until the first change";
    // Aims 3 pixels in from the tick's top-left corner so the press lands inside the tick.
    INT_S16 tx = static_cast<INT_S16>(box->tick->x + 3), ty = static_cast<INT_S16>(box->tick->y + 3);
    h.click(tx, ty, 1);
    EXPECT_EQ(box->checked, 1);
    EXPECT_STREQ(box->tick->caption, "X");
    EXPECT_EQ(box->tick->active, 1) << "the tick is drawn active while checked";
    // The tick's release ended that frame's walk before the label, which
    // still remembers the button it saw held outside; the new press counts.
    h.click(static_cast<INT_S16>(box->label->x + 5), ty, 1);
    EXPECT_EQ(box->checked, 0);
    EXPECT_STREQ(box->tick->caption, " ");
    // One callback per click: checked after the first click, unchecked after the second.
    EXPECT_EQ(toggles.states, (std::vector<int>{1, 0}));
    // Hit-testing over the label returns the check box itself, never its label button.
    EXPECT_EQ(h.wm().object_at(static_cast<INT_S16>(box->label->x + 5), ty), box) << "never the label button";
}

TEST_F(CheckBox, SetCheckedRedrawsWithoutCallingBack) {
    WM_HARNESS h(160, 48);
    WM_CHECK_BOX* box = make(h);
    box->set_checked(true);
    // The second call sets the same value. Neither call reaches the callback, so `states` stays
    // empty.
    box->set_checked(true);
    h.frame();
    EXPECT_EQ(box->checked, 1);
    EXPECT_STREQ(box->tick->caption, "X");
    EXPECT_TRUE(toggles.states.empty());
}

TEST_F(CheckBox, SmallGlyphsGiveTheTenPixelMinimum) {
    // With a one-pixel frame and the sizes passed here, the tick is 7 x 7 at (20+1, 10+1). The
    // label starts at 20 + gap 3 + tick 7 = 30. Both the label and the box are 10 high.
    default_frame_style = 4; // one pixel wide
    COLOUR bg = WHITE, fg = BLACK;
    WM_CHECK_BOX box(20, 10, &bg, &fg, "Label", 10, 6, 6, nullptr, 0, nullptr, true);
    EXPECT_EQ(box.gap, 3);
    EXPECT_EQ(box.tick->x, 21);
    EXPECT_EQ(box.tick->y, 11);
    EXPECT_EQ(box.tick->width, 7);
    EXPECT_EQ(box.tick->height, 7);
    EXPECT_EQ(box.label->x, 20 + 3 + 7);
    EXPECT_EQ(box.label->height, 10);
    // The box's width is tick width plus label width plus gap.
    EXPECT_EQ(box.width, 7 + box.label->width + 3);
    EXPECT_EQ(box.height, 10);
    EXPECT_EQ(box.tick->frame_word, 0x800F);
    // The box can take focus while either child is enabled, even though the label alone never can.
    EXPECT_TRUE(box.can_take_focus()) << "through the tick";
    EXPECT_FALSE(box.label->can_take_focus());
    box.tick->enabled = 0;
    EXPECT_TRUE(box.can_take_focus()) << "the label is still enabled";
    box.label->enabled = 0;
    EXPECT_FALSE(box.can_take_focus());
}

TEST_F(CheckBox, GivenRectangleMakesASquareTickAndResizeKeepsTheBoxSize) {
    WM_HARNESS h(160, 48);
    // The corners (4, 4) and (103, 23) give a 100 x 20 rectangle, and the tick becomes a 17 x 17
    // square. The label width is 100 - 20 - gap.
    WM_CHECK_BOX* box = new WM_CHECK_BOX(4, 4, 103, 23, &style, "Wide", nullptr, 0, nullptr);
    add(h, box);
    EXPECT_EQ(box->tick->width, 17);
    EXPECT_EQ(box->tick->height, 17);
    EXPECT_EQ(box->label->width, 100 - 20 - box->gap);
    EXPECT_EQ(box->width, 17 + box->label->width + box->gap);
    // Resizing to 80 x 16 shrinks the tick to 14 and moves the label to 4 + 16 + gap. The box
    // keeps its own width, 17 + (100 - 20 - gap) + gap = 97.
    box->resize(80, 16, true);
    EXPECT_EQ(box->tick->width, 14);
    EXPECT_EQ(box->label->x, 4 + 16 + box->gap);
    EXPECT_EQ(box->label->width, 80 - 16 - box->gap);
    EXPECT_EQ(box->width, 17 + 100 - 20 - box->gap + box->gap) << "its own size stays";
}

TEST_F(CheckBox, BothStatesDrawnTheTickInkOnlyWhenChecked) {
    WM_HARNESS h(160, 48);
    WM_CHECK_BOX* box = make(h);
    WM_BUTTON* t = box->tick;
    // Takes the area 2 pixels in from every tick edge, so only the mark is tested and not the
    // bevel.
    int x0 = t->x + 2, y0 = t->y + 2, x1 = t->x + t->width - 3, y1 = t->y + t->height - 3;
    EXPECT_TRUE(ink(h, x0, y0, x1, y1, yellowish).empty()) << "unchecked: an empty box";
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(t->x), static_cast<INT_S16>(t->y + 3)), GREY) << "indented: dark left edge";
    BOX label = ink(h, box->label->x, box->label->y, box->x + box->width - 1, box->y + box->height - 1, yellowish);
    EXPECT_FALSE(label.empty());
    // The leftmost ink lies within `left_gap` + 1 of the label's left edge.
    EXPECT_LE(label.x0, box->label->x + box->label->left_gap + 1) << "left-justified";
    box->set_checked(true);
    h.frame();
    BOX mark = ink(h, x0, y0, x1, y1, yellowish);
    ASSERT_FALSE(mark.empty()) << "checked: the X";
    EXPECT_GE(mark.width(), 3);
}

TEST_F(CheckBox, SkinnedTickKeepsItsCaptionAndShowsTheStateByItsActiveFrames) {
    // Skins the tick with the image set "cb", each frame a single colour. RED, GREEN and BLUE tell
    // the up, down and active-down frames apart.
    strcpy(style.image_path, "$APP");
    style.set_image_filename("cb");
    add_picture("cb_up", RED);
    add_picture("cb_down", GREEN);
    add_picture("cb_active_down", BLUE); // the tick is indented: its active look is "down"
    WM_HARNESS h(160, 48);
    WM_CHECK_BOX* box = make(h);
    ASSERT_TRUE(button_has_images(box->tick));
    INT_S16 cx = static_cast<INT_S16>(box->tick->x + box->tick->width / 2);
    INT_S16 cy = static_cast<INT_S16>(box->tick->y + box->tick->height / 2);
    h.frame();
    EXPECT_EQ(h.pixel(cx, cy), GREEN) << "the tick's bevel is fixed indented: its down frame";
    h.click(static_cast<INT_S16>(box->label->x + 4), cy, 1);
    // Moves the pointer off the box so no mouse-over look is left when the pixels are read.
    h.mouse_move(150, 40);
    h.frame();
    EXPECT_EQ(box->checked, 1);
    // A skinned tick keeps its empty caption when checked, and the BLUE active-down frame alone
    // shows the state.
    EXPECT_STREQ(box->tick->caption, "");
    EXPECT_EQ(h.pixel(cx, cy), BLUE);
}

// Tab shows where the focus is: while the check box or its tick has it, the
// label takes its mouse-over text colour. The tick keeps the frames of its
// fixed indented bevel (down, or active down when checked) all along.
TEST_F(CheckBox, TheFocusedCheckBoxShowsItsLabelInTheOverColour) {
    // Also supplies the over and active-over frames. MAGENTA and CYAN never show at the tick's
    // centre, because the tick keeps its indented frames.
    strcpy(style.image_path, "$APP");
    style.set_image_filename("cb");
    style.mouse_over_text_colour = RED;
    add_picture("cb_up", GREY);
    add_picture("cb_down", GREEN);
    add_picture("cb_over", MAGENTA);
    add_picture("cb_active_down", BLUE);
    add_picture("cb_active_over", CYAN);
    WM_HARNESS h(160, 48);
    WM_CHECK_BOX* box = make(h);
    WM_STYLE_SET plain;
    // A second focusable object gives Tab a place to go outside the check box.
    WM_BUTTON* other = new WM_BUTTON(120, 30, 139, 39, &plain, "", nullptr, nullptr, 0, nullptr, 0);
    other->focusable = 1;
    add(h, other);
    h.mouse_move(150, 45);
    h.frame();
    const INT_S16 cx = static_cast<INT_S16>(box->tick->x + box->tick->width / 2);
    const INT_S16 cy = static_cast<INT_S16>(box->tick->y + box->tick->height / 2);
    const int lx0 = box->label->x, ly0 = box->label->y;
    const int lx1 = box->label->x + box->label->width - 1, ly1 = box->label->y + box->label->height - 1;
    // True if any pixel in the label's rectangle is exactly RED, the style's mouse-over text
    // colour.
    auto red_label = [&] { return !ink(h, lx0, ly0, lx1, ly1, [](COLOUR c) { return c == RED; }).empty(); };
    other->take_focus();
    h.frame();
    EXPECT_EQ(h.pixel(cx, cy), GREEN) << "unfocused";
    EXPECT_FALSE(red_label());

    h.key(VK_TAB); // from the last focusable object round to the first
    h.frame();
    ASSERT_EQ(focus_object, box);
    EXPECT_EQ(h.pixel(cx, cy), GREEN);
    EXPECT_TRUE(red_label());
    // The second Tab moves the focus from the box to its own tick.
    h.key(VK_TAB);
    h.frame();
    ASSERT_EQ(focus_object, box->tick);
    EXPECT_EQ(h.pixel(cx, cy), GREEN);
    EXPECT_TRUE(red_label()) << "the focus is still on the check box";
    box->set_checked(true);
    h.frame();
    EXPECT_EQ(h.pixel(cx, cy), BLUE) << "checked and focused";
    // Tab from the tick leaves the check box for `other`. The tick stays BLUE because it is still
    // checked.
    h.key(VK_TAB);
    h.frame();
    ASSERT_EQ(focus_object, other);
    EXPECT_EQ(h.pixel(cx, cy), BLUE) << "checked, the focus gone";
    EXPECT_FALSE(red_label());
}

// A grid cell makes the check box taller and wider: the label moves right and
// ends past the check box's own rectangle. A focus change must still redraw
// all of it, as a drawing from scratch shows it.
TEST_F(CheckBox, AFocusChangeRedrawsTheWholeLabelOfAResizedCheckBox) {
    style.mouse_over_text_colour = RED;
    WM_HARNESS h(200, 48);
    h.set_background(GREY);
    WM_CHECK_BOX* box = new WM_CHECK_BOX(4, 4, &style, "Shortcut", nullptr, 0, nullptr);
    // Enlarges the box by 40 x 8 before it is added, so the label ends past the box's own
    // rectangle, which the assertion below requires.
    box->resize(static_cast<INT_S16>(box->width + 40), static_cast<INT_S16>(box->height + 8), true);
    add(h, box);
    WM_STYLE_SET plain;
    WM_BUTTON* other = new WM_BUTTON(170, 30, 189, 39, &plain, "", nullptr, nullptr, 0, nullptr, 0);
    other->focusable = 1;
    add(h, other);
    h.mouse_move(195, 45);
    other->take_focus();
    h.frames(2);
    const WM_BUTTON* label = box->label;
    ASSERT_GT(label->x + label->width, box->x + box->width) << "the label reaches past the box";
    auto label_pixels = [&] {
        std::vector<COLOUR> seen;
        for (int py = label->y; py < label->y + label->height; ++py)
            for (int px = label->x; px < label->x + label->width; ++px)
                seen.push_back(h.pixel(static_cast<INT_S16>(px), static_cast<INT_S16>(py)));
        return seen;
    };
    // The tick gains and loses the focus through the box and on its own.
    int step = 0;
    // The tick takes the focus both straight after the box and after `other`, and loses it to
    // `other` both times.
    WM_SCREEN_OBJECT* const order[] = {box, box->tick, other, box->tick, other};
    for (WM_SCREEN_OBJECT* focus : order) {
        SCOPED_TRACE(++step);
        focus->take_focus();
        h.frame();
        // Captures the label after the redraw that follows the focus change. It is then compared
        // with a redraw of the whole screen after invalidation.
        const std::vector<COLOUR> after_change = label_pixels();
        h.wm().screens[0]->invalidate();
        h.frame();
        EXPECT_EQ(after_change, label_pixels());
    }
}

TEST_F(CheckBox, LabelTakesTheStylesStateColours) {
    style.mouse_over_text_colour = RED;
    style.disabled_text_colour = CYAN;
    WM_HARNESS h(160, 48);
    WM_CHECK_BOX* box = make(h);
    EXPECT_EQ(box->label->mouse_over_text_colour, RED);
    EXPECT_EQ(box->label->disabled_text_colour, CYAN);
    // Only visible style colours are copied to the label. The style leaves the highlight colour
    // invisible, so the label keeps COLOUR_INVISIBLE.
    EXPECT_EQ(box->label->highlight_text_colour, COLOUR_INVISIBLE) << "invisible style colours are not taken";
}

} // namespace
