// The colour picker through the harness: the opening colour, palette
// presses, typed values (wrapping, clamping, texts that are no number, hex),
// picks on the square and the strip inside and outside their frames, the
// preview's backdrop, the round trip of colours, and the OK/Cancel report.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/image_widget.h"
#include "controls/text_edit.h"
#include "dialogs/colour_select.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One call to the owner callback as record saw it: the dialog, the id given when the dialog was
// built (5 in open), and the result pointer turned back into an integer (1 for OK and 0 for Cancel
// in the tests below).
struct REPORT {
    WM_SCREEN_OBJECT* dialog;
    PTR_INT_CAST id;
    PTR_INT_CAST result;
};
// Points at the running test's seen vector from SetUp until TearDown. record uses it without a
// check, so the callback must only run while a fixture test is active.
std::vector<REPORT>* reports = nullptr;

// Appends the report and returns WM_RESULT_NONE. Because of that return, a report never asks the
// window manager to close the dialog, which the OK/Cancel test relies on.
int record(WM_SCREEN_OBJECT* dialog, PTR_INT_CAST id, void* result) {
    reports->push_back({dialog, id, reinterpret_cast<PTR_INT_CAST>(result)});
    return WM_RESULT_NONE;
}

// Copies the edit's text into a std::string so that vectors of texts compare by value.
std::string text_of(const WM_TEXT_EDIT* edit) { return edit->text.c_str(); }

// Fonts are started once for the whole suite; each test gets its own 480x480 harness and a fresh
// dialog pointer.
class ColourSelectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    // Captured when the fixture is built, before SetUp clears the flags, so TearDown can put the
    // global defaults back for later suites.
    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    std::vector<REPORT> seen;
    WM_HARNESS h{480, 480};
    WM_COLOUR_SELECT* d = nullptr;

    void SetUp() override {
        // Clears the effect flags in the global defaults for every dialog the test builds;
        // TearDown restores them.
        dialog_effect_defaults.flags = 0;
        reports = &seen;
    }
    // Saves the screen first, so the picture shows the state the test ended in. The global
    // defaults and the report sink are reset afterwards, even when an expectation failed.
    void TearDown() override {
        // VEXO_DIALOG_PNG=<folder> keeps what each test left on the screen.
        if (const char* folder = getenv("VEXO_DIALOG_PNG"))
            h.save_png(std::string(folder) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       ".png");
        dialog_effect_defaults = saved_effect;
        reports = nullptr;
    }

    // Passing -1 for both coordinates lets the dialog place itself; the first test checks that it
    // ends up centred vertically. The id 5 comes back in every report. Three frames lay the dialog
    // out and draw it before the test clicks.
    void open(WM_EVENT_CALLBACK callback = record) {
        d = new WM_COLOUR_SELECT(-1, -1, callback, 5);
        h.wm().screens[0]->add_popup(d, false);
        h.frames(3);
    }
    // The offsets are measured from the widget's top-left corner in screen coordinates, and the
    // click uses mouse button 1.
    void click(WM_SCREEN_OBJECT* o, INT_S16 dx, INT_S16 dy) {
        h.click(static_cast<INT_S16>(o->x + dx), static_cast<INT_S16>(o->y + dy), 1);
    }
    // As a user types into an edit and presses Return.
    void enter(WM_TEXT_EDIT* edit, const char* text) {
        // Clicks just inside the left edge, half way down, to give the edit the focus before
        // typing.
        click(edit, 4, static_cast<INT_S16>(edit->height / 2));
        // Empties the edit first, so the typed characters replace the shown value instead of being
        // added to it.
        edit->set_text("");
        for (const char* c = text; *c; ++c) {
            const char one[2] = {*c, 0};
            // One character per frame, as separate keystrokes would arrive.
            h.type(one);
            h.frame();
        }
        // Key 13 is Return, which commits the text. The two frames let the dialog refresh every
        // other edit from the new colour.
        h.key(13);
        h.frames(2);
    }
    // The order here is the index order used by CASE.edit and by the edits array in the
    // typed-values test.
    std::vector<std::string> shown() const {
        return {text_of(d->red_edit),        text_of(d->green_edit), text_of(d->blue_edit),
                text_of(d->hue_edit),        text_of(d->saturation_edit), text_of(d->level_edit),
                text_of(d->alpha_edit),      text_of(d->hex_edit)};
    }
    // Palette buttons carry their colour as their event id, so a swatch is found by its colour.
    // The loop ends only when nth_child runs out, and then nullptr is returned.
    WM_BUTTON* swatch(COLOUR colour) const {
        for (INT_S16 i = 0;; ++i) {
            WM_SCREEN_OBJECT* o = d->content->nth_child(i);
            if (!o) return nullptr;
            if ((o->kind_mask & WM_KIND_BUTTON) && o->event_id == colour) return static_cast<WM_BUTTON*>(o);
        }
    }
};

using TEXTS = std::vector<std::string>;

TEST_F(ColourSelectTest, OpensOnOpaqueBlackCentredWithItsControls) {
    open();
    // Opaque black gives hue, saturation and level 0 and alpha 255.
    EXPECT_EQ(shown(), (TEXTS{"0", "0", "0", "0", "0", "0", "255", "#FF000000"}));
    EXPECT_EQ(d->get_colour(), 0xFF000000u);
    EXPECT_STREQ(d->get_title(), "Select a Colour");
    EXPECT_NE(d->kind_mask & WM_KIND_COLOUR_SELECT, 0u);
    EXPECT_EQ(d->width, 439);
    EXPECT_LT(d->height, 479);
    // Centred vertically: (480 - height) / 2.
    EXPECT_EQ(d->y, (480 - d->height) / 2);
    // The buttons close the dialog's content; both fit inside it.
    EXPECT_EQ(d->ok_button->y + d->ok_button->height, d->content->y + d->content->height);
    EXPECT_LE(d->cancel_button->x + d->cancel_button->width, d->content->x + d->content->width);
    // Sixteen sunken swatches, 36 square, 46 apart.
    WM_BUTTON* first = swatch(0xFF000000);
    WM_BUTTON* last = swatch(0xFFFFFFFF);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->width, 36);
    // Black is the first swatch and white the last, at opposite corners of a 4x4 grid: columns are
    // 46 pixels apart and rows 45.
    EXPECT_EQ(last->x - first->x, 3 * 46);
    EXPECT_EQ(last->y - first->y, 3 * 45);
    // 18 is half of the 36-pixel side, so the centre of the white swatch must be drawn white.
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(last->x + 18), static_cast<INT_S16>(last->y + 18)), 0xFFFFFFFFu);
}

TEST_F(ColourSelectTest, PalettePressesShowTheirColourEverywhere) {
    open();
    click(swatch(0xFFFF0000), 18, 18);
    // Pure red gives hue 0, saturation 255 and level 127, that is (255 + 0) / 2 with the fraction
    // dropped.
    EXPECT_EQ(shown(), (TEXTS{"255", "0", "0", "0", "255", "127", "255", "#FFFF0000"}));
    EXPECT_EQ(d->get_colour(), 0xFFFF0000u);
    // The preview shows it in the window.
    const WM_IMAGE* p = d->preview_image;
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(p->x + p->width / 2 + 5), static_cast<INT_S16>(p->y + p->height / 2 + 3)),
              0xFFFF0000u);
    click(swatch(0xFF008080), 18, 18);
    // Teal 0x008080 sits half way round the hue scale (127) with level 128 / 2 = 64.
    EXPECT_EQ(shown(), (TEXTS{"0", "128", "128", "127", "255", "64", "255", "#FF008080"}));
}

// The cases run in order, and each one starts from the colour the previous one left.
TEST_F(ColourSelectTest, TypedValuesWrapClampAndIgnoreTextsThatAreNoNumber) {
    open();
    struct CASE {
        const char* what;
        int edit;  // 0 red, 1 green, 2 blue, 3 hue, 4 saturation, 5 level, 6 alpha, 7 hex
        const char* text;
        COLOUR colour;
    } cases[] = {
        {"red 300 keeps its low byte", 0, "300", 0xFF2C0000},
        {"green -1 wraps to 255", 1, "-1", 0xFF2CFF00},
        {"blue", 2, "16", 0xFF2CFF10},
        {"alpha 300 clamps", 6, "300", 0xFF2CFF10},
        {"alpha -5 clamps", 6, "-5", 0x002CFF10},
        {"alpha", 6, "128", 0x802CFF10},
        {"red that is no number", 0, "abc", 0x802CFF10},
        {"alpha that is no number", 6, "x1", 0x802CFF10},
        {"hex with alpha", 7, "#FF123456", 0xFF123456},
        {"hex of six digits", 7, "#00FF00", 0xFF00FF00},
        {"hex that is no colour", 7, "zz", 0xFF00FF00},
        {"level 0 is black", 5, "0", 0xFF000000},
        {"level 255 is white", 5, "255", 0xFFFFFFFF},
        {"level 127", 5, "127", 0xFF00FE00},
        {"hue 170 is blue", 3, "170", 0xFF0000FE},
        {"saturation 0 is grey", 4, "0", 0xFF7F7F7F},
    };
    // Indexed by CASE.edit: 0 is red and 7 is hex.
    WM_TEXT_EDIT* edits[] = {d->red_edit, d->green_edit, d->blue_edit,  d->hue_edit,
                             d->saturation_edit, d->level_edit, d->alpha_edit, d->hex_edit};
    for (const CASE& c : cases) {
        enter(edits[c.edit], c.text);
        EXPECT_EQ(d->get_colour(), c.colour) << c.what;
        char hex[16];
        // The expected hex text is '#' followed by eight upper-case digits in AARRGGBB order, so
        // every case also checks that the hex edit follows the colour.
        snprintf(hex, sizeof hex, "#%08X", static_cast<unsigned>(c.colour));
        EXPECT_EQ(text_of(d->hex_edit), hex) << c.what;
    }
    // A text that was no number shows the value again.
    enter(d->red_edit, "q");
    // The last case left grey 0xFF7F7F7F, so red shows 127 again after the text that is no number.
    EXPECT_EQ(text_of(d->red_edit), "127");
    // Out-of-range hue text is kept as typed; only the colour is clamped.
    enter(d->hue_edit, "300");
    EXPECT_EQ(text_of(d->hue_edit), "300");
    EXPECT_EQ(d->get_colour(), 0xFF7F7F7Fu);
}

TEST_F(ColourSelectTest, SquareAndStripPickInsideTheirFramesOnly) {
    open();
    click(swatch(0xFFFF0000), 18, 18);
    // m is the frame width. inner is the side of the square without both frames; it is also used
    // for the vertical axis.
    WM_IMAGE* square = d->hue_saturation_image;
    WM_IMAGE* strip = d->level_image;
    const INT_S16 m = d->frame_width(1);
    const double inner = square->width - 2 * m;
    // The top-left corner inside the frame: hue 0, saturation 0.
    click(square, m, m);
    // The first pixel inside the frame maps to hue 0 and saturation 0. Hue is the x offset from
    // the frame divided by inner, and saturation is the y offset divided by inner.
    EXPECT_DOUBLE_EQ(d->hue, 0.0);
    EXPECT_DOUBLE_EQ(d->saturation, 0.0);
    EXPECT_EQ(text_of(d->saturation_edit), "0");
    // The middle.
    click(square, static_cast<INT_S16>(m + 85), static_cast<INT_S16>(m + 40));
    // For example, 85 pixels right of the frame gives hue 85 / inner, and 40 pixels down gives
    // saturation 40 / inner.
    EXPECT_DOUBLE_EQ(d->hue, 85 / inner);
    EXPECT_DOUBLE_EQ(d->saturation, 40 / inner);
    // On the frame: nothing changes.
    if (m > 0) {
        // One pixel left of the inner area lies on the frame, so the hue keeps its last value.
        click(square, static_cast<INT_S16>(m - 1), static_cast<INT_S16>(m + 10));
        EXPECT_DOUBLE_EQ(d->hue, 85 / inner);
    }
    click(strip, 10, static_cast<INT_S16>(m + 30));
    // The strip maps the y offset inside its frame to level: 30 / (strip height - 2m).
    EXPECT_DOUBLE_EQ(d->level, 30.0 / (strip->height - 2 * m));
    // Dragging across the square keeps picking while held.
    h.mouse_move(static_cast<INT_S16>(square->x + m + 10), static_cast<INT_S16>(square->y + m + 10));
    h.mouse_down(1);
    h.frame();
    h.mouse_move(static_cast<INT_S16>(square->x + m + 120), static_cast<INT_S16>(square->y + m + 10));
    h.frames(2);
    EXPECT_DOUBLE_EQ(d->hue, 120 / inner);
    h.mouse_up(1);
    h.frame();
    // The square is drawn: hue across, saturation down, level 0.5.
    COLOUR expected = 0;
    // The expected pixel uses alpha 1.0, the hue and saturation of offsets 30 and 150, and level
    // 0.5.
    colour_from_ahsl(&expected, 1.0, 30 / inner, 150 / inner, 0.5);
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(square->x + m + 30), static_cast<INT_S16>(square->y + m + 150)), expected);
}

TEST_F(ColourSelectTest, PreviewShowsTheBackdropOnlyThroughATranslucentColour) {
    open();
    const WM_IMAGE* p = d->preview_image;
    const INT_S16 x0 = p->x, y0 = p->y, x1 = static_cast<INT_S16>(p->x + p->width - 1),
                  y1 = static_cast<INT_S16>(p->y + p->height - 1);
    // 0xFFACACAC and white are backdrop colours. Opaque black hides them completely.
    EXPECT_EQ(h.count(x0, y0, x1, y1, 0xFFACACAC), 0);
    d->set_colour(0x00000000);
    h.frame();
    // Fully transparent black lets both backdrop colours through.
    EXPECT_GT(h.count(x0, y0, x1, y1, 0xFFACACAC), 0);
    EXPECT_GT(h.count(x0, y0, x1, y1, 0xFFFFFFFF), 0);
    d->set_colour(0xFF0000FF);
    h.frame();
    // Opaque blue hides the backdrop again.
    EXPECT_EQ(h.count(x0, y0, x1, y1, 0xFFACACAC), 0);
}

TEST_F(ColourSelectTest, ColoursRoundTripThroughTheHslModel) {
    open();
    // Palette colours come back exactly.
    for (COLOUR c : colour_select_palette) {
        d->set_colour(c);
        EXPECT_EQ(d->get_colour(), c);
    }
    // Other colours keep alpha exactly, read from the alpha parameter. Each channel may move by at
    // most one after the trip through hue, saturation and level.
    for (COLOUR c : {0x80FFFFFFu, 0x01020304u, 0xFF123456u, 0x7F7F7F7Fu}) {
        d->set_colour(c);
        EXPECT_EQ(d->alpha.get_int(PARAMETER_VALUE), static_cast<INT_S32>(c >> 24));
        const COLOUR back = d->get_colour();
        for (int shift : {0, 8, 16, 24})
            EXPECT_LE(std::abs(static_cast<int>((back >> shift) & 0xFF) - static_cast<int>((c >> shift) & 0xFF)), 1)
                << std::hex << c;
    }
}

TEST_F(ColourSelectTest, OkAndCancelReportAndLeaveClosingToTheOwner) {
    open();
    // OK and then Cancel each send one report with id 5: result 1 for OK and 0 for Cancel.
    click(d->ok_button, 5, 5);
    click(d->cancel_button, 5, 5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].dialog, d);
    EXPECT_EQ(seen[0].id, 5u);
    EXPECT_EQ(seen[0].result, 1u);
    EXPECT_EQ(seen[1].result, 0u);
    // record returns WM_RESULT_NONE, so the dialog stays open and visible after both presses.
    EXPECT_TRUE(is_open_popup(d));
    EXPECT_EQ(d->visible, 1);
}

TEST_F(ColourSelectTest, OkWithoutAnOwnerCallbackStaysOpen) {
    open(nullptr);
    // Calling the control handler directly with the OK id returns WM_RESULT_NONE when no owner
    // callback is set, and a real click leaves the dialog open as well.
    EXPECT_EQ(WM_COLOUR_SELECT::control_event(d->ok_button, COLOUR_SELECT_OK, d), WM_RESULT_NONE);
    click(d->ok_button, 5, 5);
    EXPECT_TRUE(is_open_popup(d));
    EXPECT_EQ(d->visible, 1);
}

}  // namespace
