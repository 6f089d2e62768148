// The demo skin as the widgets draw it: a dialog with a title, text, a
// check box, a progress bar, a text window and buttons over the background
// picture. Checked by structure (the faces and bars in the skin's colours);
// VEXO_SKIN_PREVIEW=<file.png> saves the picture to look at.
#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/dialog.h"
#include "controls/progress_bar.h"
#include "controls/script.h"
#include "controls/text_win.h"
#include "dialogs/about.h"
#include "host/host_window.h"
#include "engine/database.h"
#include "foundation/folder.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "test_support.h"
#include "wizard/skin.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const std::string DEMO_SKIN = std::string(VEXO_TEST_FIXTURES) + "/demo_skin";

// Red, green and blue within a few steps of each other.
bool near(COLOUR c, COLOUR want, int slack = 12) {
    // The alpha byte is never compared. For example, red 0x30 against a wanted 0x20 differs by 16,
    // which is over the slack of 12, so the colours are not near.
    for (int shift : {16, 8, 0}) {
        int a = (c >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (a - b > slack || b - a > slack) return false;
    }
    return true;
}

TEST(SkinLook, DemoSkinDrawsADialogInItsColours) {
    TEMP_HOME home;
    font_system_start();
    WM_HARNESS h(640, 480);
    std::unique_ptr<DATABASE> db(new DATABASE);
    db->data_folder = FOLDER(DEMO_SKIN.c_str());
    load_skin_folder(db.get(), "$HERE");
    FOLDER skin(DEMO_SKIN.c_str());
    // The background picture is loaded into window image 0, which the dialog is drawn over.
    ASSERT_TRUE(h.wm().window_images[0].load(&skin, "background.png", -1, -1));

    static const DIALOG_EFFECT no_effect = {0, 0, 0, 255};
    WM_DIALOG* d = new WM_DIALOG(80, 60, 480, 340, "Vexo Demo Setup", nullptr, nullptr, nullptr, &no_effect);
    d->add_child(new WM_SCRIPT(0, 0, 424, 40, &db->dialog_text_style,
                               "Welcome to the Vexo Demo. This wizard installs the demo on your computer."),
                 true);
    WM_CHECK_BOX* check = new WM_CHECK_BOX(0, 50, &db->check_box_style, "Create a desktop shortcut", nullptr, 0, nullptr);
    check->set_checked(true);
    d->add_child(check, true);
    d->add_child(new WM_CHECK_BOX(0, 76, &db->check_box_style, "Add to the menu", nullptr, 0, nullptr), true);
    WM_PROGRESS_BAR* bar = new WM_PROGRESS_BAR(0, 110, 424, 20, "", 100, &db->progress_bar_style);
    bar->value = 60;
    d->add_child(bar, true);
    WM_TEXT_WIN* text = new WM_TEXT_WIN(0, 140, 424, 228, &db->text_win_text_style, &db->scrollbar_style, 100,
                                        false, nullptr, 0, nullptr);
    for (int i = 1; i <= 12; ++i)
        text->add_text(("Release note line " + std::to_string(i)).c_str(), nullptr, nullptr, false, true);
    d->add_child(text, true);
    // Both buttons are 100 wide and 28 tall; the later pointer move to x+50, y+14 puts it in the
    // middle of Next.
    WM_BUTTON* back = new WM_BUTTON(212, 242, 312, 270, &dialog_button_style, "Back", nullptr, nullptr, 0, nullptr, 2);
    WM_BUTTON* next = new WM_BUTTON(324, 242, 424, 270, &dialog_button_style, "Next", nullptr, nullptr, 0, nullptr, 2);
    d->add_child(back, true);
    d->add_child(next, true);
    h.wm().current_screen->add_popup(d, false);
    h.wm().current_screen->invalidate_screen();
    // Frames run before and after the pointer move, so the resting look is drawn first and the
    // hover look second.
    h.frames(3);
    h.mouse_move(static_cast<INT_S16>(next->get_x() + 50), static_cast<INT_S16>(next->get_y() + 14));
    h.frames(3);

    // The preview is saved before the checks, so a failing run still leaves the picture to look
    // at.
    if (const char* preview = getenv("VEXO_SKIN_PREVIEW")) h.save_png(preview);

    // The title bar in the accent blue, the panel white, the background dark.
    EXPECT_TRUE(near(h.pixel(300, 66), 0xFF2563EB)) << std::hex << h.pixel(300, 66);
    EXPECT_TRUE(near(h.pixel(120, 380), 0xFFFFFFFF)) << std::hex << h.pixel(120, 380);
    // Only the blue byte is checked, and it must be under half strength for the background to
    // count as dark.
    EXPECT_LT(h.pixel(20, 20) & 0xFF, 0x80u);
    // Back in the resting blue, Next (under the pointer) lighter.
    EXPECT_TRUE(near(h.pixel(static_cast<INT_S16>(back->get_x() + 4), static_cast<INT_S16>(back->get_y() + 14)),
                     0xFF2563EB))
        << std::hex << h.pixel(static_cast<INT_S16>(back->get_x() + 4), static_cast<INT_S16>(back->get_y() + 14));
    EXPECT_TRUE(near(h.pixel(static_cast<INT_S16>(next->get_x() + 4), static_cast<INT_S16>(next->get_y() + 14)),
                     0xFF3B82F6))
        << std::hex << h.pixel(static_cast<INT_S16>(next->get_x() + 4), static_cast<INT_S16>(next->get_y() + 14));

    // The dialog defaults let go of the cached pictures before the cache goes.
    db.reset();
    // The DEMO_SKIN_SCREEN destructor follows the same teardown order.
    for (WM_STYLE_SET* s : {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style})
        s->set_defaults();
    global_image_cache.clear();
    font_system_stop();
}

// Where a look may be saved: VEXO_SKIN_PREVIEW with the part's name.
void preview(const WM_HARNESS& h, const char* part) {
    const char* base = getenv("VEXO_SKIN_PREVIEW");
    if (!base) return;
    std::string path = base;
    // A base of "out.png" and the part "about" give "out-about.png"; a base of exactly ".png" is
    // not cut, because its size is not over 4.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) path.resize(path.size() - 4);
    h.save_png(path + "-" + part + ".png");
}

// Pixels that differ between two pictures within a rectangle.
int changed(const IMAGE& a, const IMAGE& b, int x0, int y0, int x1, int y1) {
    // Both corners are inclusive, and both images must cover the whole rectangle.
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += *a.pixel_at(static_cast<INT_S16>(x), static_cast<INT_S16>(y)) !=
                                                   *b.pixel_at(static_cast<INT_S16>(x), static_cast<INT_S16>(y));
    return n;
}

// Members are built in order: the home first, then the harness, then the database. The destructor
// body runs before any of them goes away, and there the screen's popups are cleared before the
// database is released. Unlike the first test, this constructor does not check that the background
// loaded.
struct DEMO_SKIN_SCREEN {
    TEMP_HOME home;
    WM_HARNESS h{640, 480};
    std::unique_ptr<DATABASE> db{new DATABASE};
    DEMO_SKIN_SCREEN() {
        font_system_start();
        db->data_folder = FOLDER(DEMO_SKIN.c_str());
        load_skin_folder(db.get(), "$HERE");
        FOLDER skin(DEMO_SKIN.c_str());
        h.wm().window_images[0].load(&skin, "background.png", -1, -1);
    }
    ~DEMO_SKIN_SCREEN() {
        h.wm().current_screen->clear(true, true);
        db.reset();
        for (WM_STYLE_SET* s : {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style})
            s->set_defaults();
        global_image_cache.clear();
        font_system_stop();
    }
};

// Focus starts on the button, so the first Tab wraps round to the first check box. The order then
// runs box, its tick, the second box, its tick, and back to the button.
TEST(SkinLook, TabShowsTheFocusOnCheckBoxesAndButtons) {
    DEMO_SKIN_SCREEN s;
    WM_HARNESS& h = s.h;
    static const DIALOG_EFFECT no_effect = {0, 0, 0, 255};
    WM_DIALOG* d = new WM_DIALOG(80, 60, 480, 200, "Options", nullptr, nullptr, nullptr, &no_effect);
    WM_CHECK_BOX* first = new WM_CHECK_BOX(0, 10, &s.db->check_box_style, "Create a desktop shortcut", nullptr, 0,
                                           nullptr);
    WM_CHECK_BOX* second = new WM_CHECK_BOX(0, 40, &s.db->check_box_style, "Add to the menu", nullptr, 0, nullptr);
    second->set_checked(true);
    WM_BUTTON* next = new WM_BUTTON(324, 100, 424, 128, &dialog_button_style, "Next", nullptr, nullptr, 0, nullptr, 2);
    next->focusable = 1;
    d->add_child(first, true);
    d->add_child(second, true);
    d->add_child(next, true);
    h.wm().current_screen->add_popup(d, false);
    h.wm().current_screen->invalidate_screen();
    // The pointer is put far from the dialog, so no hover look mixes into the focus pictures.
    h.mouse_move(20, 460);
    h.frames(3);
    // The focus on the button: every check box is drawn without it.
    next->take_focus();
    h.frames(2);
    IMAGE unfocused;
    unfocused = h.screen();
    preview(h, "unfocused");
    struct STOP {
        WM_SCREEN_OBJECT* focus;
        WM_SCREEN_OBJECT* shown; // the part whose pixels must change
        const char* name;
    } stops[] = {{first, first->label, "first-box"},
                 {first->tick, first->label, "first-tick"},
                 {second, second->label, "second-box-checked"},
                 {second->tick, second->label, "second-tick-checked"},
                 {next, next, "button"}};
    for (const STOP& stop : stops) {
        SCOPED_TRACE(stop.name);
        h.key(VK_TAB);
        h.frames(2);
        ASSERT_EQ(focus_object, stop.focus);
        const WM_SCREEN_OBJECT* o = stop.shown;
        // More than 8 pixels inside the shown part's rectangle must differ from the baseline
        // picture.
        EXPECT_GT(changed(unfocused, h.screen(), o->x, o->y, o->x + o->width - 1, o->y + o->height - 1), 8);
        preview(h, stop.name);
        // The button's own look without the focus is the one just passed.
        if (stop.focus == second->tick) unfocused = h.screen();
    }
}

TEST(SkinLook, TheAboutBoxFollowsItsNewestRows) {
    DEMO_SKIN_SCREEN s;
    WM_HARNESS& h = s.h;
    WM_ABOUT* about = new WM_ABOUT(-1, -1, -1, 240);
    h.wm().current_screen->add_popup(about, false);
    h.set_step(20);
    // The loop stops once the box has been drawn and its effect has ended, or after 200 frames at
    // a step of 20.
    for (int i = 0; i < 200 && (!about->drawn || about->effect_running()); ++i) h.frame();
    h.frames(2);
    preview(h, "about");
    WM_TEXT_WIN* text = nullptr;
    // The loop ends at the first missing child; if there are several text windows, the last one
    // found is used.
    for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = about->content->nth_child(i); ++i)
        if (o->kind_mask & WM_KIND_TEXT_WIN) text = static_cast<WM_TEXT_WIN*>(o);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->scroll_bar, nullptr) << "the text is longer than the window";
    EXPECT_EQ(text->scroll_position.get_value(), 0);
    // The row before next_row, wrapping through capacity; with next_row 0 and capacity 100, newest
    // is 99.
    const INT_S16 newest = static_cast<INT_S16>((text->next_row - 1 + text->capacity) % text->capacity);
    // With the scroll position at 0, the last shown row must be that newest row.
    EXPECT_EQ((text->first_shown_row() + text->last_row) % text->capacity, newest);
}

} // namespace
