// Image widgets on a small headless screen: sizing and centring, frames and
// highlights, and the press and release reports.
#include "controls/image_widget.h"

#include "platform/input.h"
#include "wm/frames.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Screen background and picture colour, compared against sampled pixels.
const COLOUR BG = 0xFF102030;
const COLOUR PIC = 0xFFE0A020;

struct REPORT {
    INT_S16 x, y;
};
// Positions each callback saw, read from press_x and press_y while it runs; the fixture clears the
// list before each test.
std::vector<REPORT> reports;
int note_report(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void*) {
    WM_IMAGE* w = static_cast<WM_IMAGE*>(object);
    reports.push_back({w->press_x, w->press_y});
    return WM_RESULT_HANDLED;
}

// Sets the size and a clip covering the whole image, then fills it with one colour.
void paint(IMAGE& image, INT_S16 w, INT_S16 h, COLOUR c) {
    image.set_size(w, h);
    image.set_clip(0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1));
    image.clear(&c, true);
}

struct ImageWidgets : ::testing::Test {
    WM_HARNESS h{120, 120};
    // A 120 x 120 screen with a known background, drawn once before each test.
    ImageWidgets() {
        h.set_background(BG);
        h.frame();
        reports.clear();
    }
    WM_IMAGE* add(INT_S16 x, INT_S16 y, INT_S16 w, INT_S16 hgt, INT_U8 flags = 0) {
        // Every widget reports through note_report; the flags choose whether presses, releases or
        // both are reported.
        WM_IMAGE* image = new WM_IMAGE(x, y, w, hgt, true, note_report, 0, nullptr, flags);
        h.wm().screens[0]->add_child(image, false);
        return image;
    }
};

TEST_F(ImageWidgets, AnUnsizedWidgetTakesItsPicturesSize) {
    WM_IMAGE* w = add(10, 20, 0, 0);
    EXPECT_EQ(w->kind_mask & WM_KIND_IMAGE, WM_KIND_IMAGE);
    // No report is in progress, so press_x holds -1.
    EXPECT_EQ(w->press_x, -1);
    paint(w->image, 40, 30, PIC);
    h.wm().screens[0]->invalidate(); // as a page build does
    h.frames(2);
    // The picture is 40 x 30, so a widget at (10, 20) covers x 10..49 and y 20..49, checked at its
    // corners and just outside.
    EXPECT_EQ(w->width, 40);
    EXPECT_EQ(w->height, 30);
    EXPECT_EQ(h.pixel(10, 20), PIC);
    EXPECT_EQ(h.pixel(49, 49), PIC);
    EXPECT_EQ(h.pixel(50, 49), BG);
    EXPECT_EQ(h.pixel(49, 50), BG);
}

TEST_F(ImageWidgets, PicturesAreScaledToTheWidgetAndCentred) {
    WM_IMAGE* w = add(10, 10, 100, 100);
    paint(w->image, 200, 100, PIC);
    // Keeping the aspect, 200 x 100 fits a 100 x 100 widget as 100 x 50.
    w->image.keep_aspect = 1; // scales to 100 x 50
    w->show(false);
    h.frame();
    EXPECT_EQ(w->image.width, 100);
    EXPECT_EQ(w->image.height, 50);
    // 50 rows in a 100-tall widget leave 25 above, so the picture covers y 35..84.
    EXPECT_EQ(h.pixel(60, 34), BG);
    EXPECT_EQ(h.pixel(60, 35), PIC); // y + 25
    EXPECT_EQ(h.pixel(60, 84), PIC);
    EXPECT_EQ(h.pixel(60, 85), BG);

    // An empty picture is given the widget's size and draws nothing.
    WM_IMAGE* empty = add(0, 0, 8, 6);
    empty->image.set_size(0, 0);
    empty->show(false);
    h.frame();
    EXPECT_EQ(empty->image.width, 8);
    EXPECT_EQ(h.pixel(3, 3), BG);
}

TEST_F(ImageWidgets, ResizingToTheSameSizeKeepsThePicture) {
    WM_IMAGE* w = add(10, 10, 20, 20);
    paint(w->image, 20, 20, PIC);
    // Keeping the same buffer shows a same-size resize does not rebuild the picture.
    INT_U32* before = w->image.pixels;
    w->resize(20, 20, false);
    EXPECT_EQ(w->image.pixels, before);
    // A new size rescales the picture to the widget's 30 x 10.
    w->resize(30, 10, false);
    EXPECT_EQ(w->width, 30);
    EXPECT_EQ(w->image.width, 30);
    EXPECT_EQ(w->image.height, 10);
}

TEST_F(ImageWidgets, FrameHighlightAndClip) {
    WM_IMAGE* w = add(10, 10, 20, 20);
    paint(w->image, 20, 20, PIC);
    w->frame_style = 4;
    w->frame_edges = FRAME_TOP | FRAME_BOTTOM | FRAME_LEFT | FRAME_RIGHT;
    w->highlight_colour = 0x80FFFFFF;
    h.frame();
    EXPECT_EQ(h.pixel(20, 10), 0xFFFFFFFFu);
    EXPECT_EQ(h.pixel(20, 29), 0xFF808080u);
    EXPECT_EQ(h.pixel(20, 20), PIC);
    // Hovering blends the highlight over it; leaving takes it away.
    h.mouse_move(20, 20);
    h.frames(2);
    COLOUR lit = h.pixel(20, 20);
    EXPECT_NE(lit, PIC);
    EXPECT_EQ(w->hovered, 1);
    h.mouse_move(100, 100);
    h.frames(2);
    EXPECT_EQ(h.pixel(20, 20), PIC);
    // With a highlight of alpha 0 nothing changes.
    w->highlight_colour = 0x00FFFFFF;
    h.mouse_move(20, 20);
    h.frames(2);
    EXPECT_EQ(h.pixel(20, 20), PIC);

    // A child reaching beyond the widget is cut at its edge with clip_to_rect.
    TEST_BOX* child = new TEST_BOX(25, 25, 20, 20, 0xFF00FF00);
    w->add_child(child, false);
    w->clip_to_rect = 1;
    w->show(true);
    h.frame();
    EXPECT_EQ(h.pixel(27, 27), 0xFF00FF00u);
    // (35, 35) is outside the widget, so clipping leaves the background there.
    EXPECT_EQ(h.pixel(35, 35), BG);
    w->clip_to_rect = 0;
    w->show(true);
    h.frame();
    EXPECT_EQ(h.pixel(35, 35), 0xFF00FF00u);
}

TEST_F(ImageWidgets, PressesAndReleasesAreReportedAsTheFlagsSay) {
    WM_IMAGE* release_only = add(10, 10, 20, 20, WM_IMAGE_REPORT_RELEASE);
    // The pointer at (15, 17) over a widget at (10, 10) is at (5, 7) inside it.
    h.mouse_move(15, 17);
    h.frame();
    h.mouse_down(1);
    h.frames(3);
    // With only releases reported, the held press adds nothing.
    EXPECT_TRUE(reports.empty());
    h.mouse_up(1);
    h.frames(2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].x, 5);
    EXPECT_EQ(reports[0].y, 7);
    EXPECT_EQ(release_only->press_x, -1); // only while the callback runs

    reports.clear();
    WM_IMAGE* repeat = add(50, 10, 20, 20, WM_IMAGE_REPORT_PRESS);
    // Held for four frames with repeat on, the press is reported four times in this test.
    repeat->repeat_while_held = 1;
    h.mouse_move(55, 15);
    h.frame();
    h.mouse_down(1);
    h.frames(4);
    h.mouse_up(1);
    h.frames(2);
    EXPECT_EQ(reports.size(), 4u);
    repeat->repeat_while_held = 0;
    reports.clear();
    // Without repeat the held press is reported once.
    h.mouse_down(1);
    h.frames(3);
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(reports.size(), 1u);

    // Pressing outside reports nothing.
    reports.clear();
    h.mouse_move(100, 100);
    h.mouse_down(1);
    h.frame();
    h.mouse_up(1);
    h.frame();
    EXPECT_TRUE(reports.empty());
}

TEST_F(ImageWidgets, TheConfirmKeyPressesAFocusedWidgetAtItsCentre) {
    // A 21 x 31 widget has its centre at 21 / 2 = 10 and 31 / 2 = 15 with integer halves.
    WM_IMAGE* w = add(10, 10, 21, 31, WM_IMAGE_REPORT_PRESS);
    w->focusable = 1;
    w->take_focus();
    // The pointer sits at (2, 2) inside the widget, yet the key reports the centre, not the
    // pointer.
    h.mouse_move(12, 12);
    h.frame();
    h.key_down(VK_RETURN);
    h.frame();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].x, 10);
    EXPECT_EQ(reports[0].y, 15);
    // With only presses reported, releasing the key adds nothing.
    h.key_up(VK_RETURN);
    h.frames(2);
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace
