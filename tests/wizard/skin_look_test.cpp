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
    WM_BUTTON* back = new WM_BUTTON(212, 242, 312, 270, &dialog_button_style, "Back", nullptr, nullptr, 0, nullptr, 2);
    WM_BUTTON* next = new WM_BUTTON(324, 242, 424, 270, &dialog_button_style, "Next", nullptr, nullptr, 0, nullptr, 2);
    d->add_child(back, true);
    d->add_child(next, true);
    h.wm().current_screen->add_popup(d, false);
    h.wm().current_screen->invalidate_screen();
    h.frames(3);
    h.mouse_move(static_cast<INT_S16>(next->get_x() + 50), static_cast<INT_S16>(next->get_y() + 14));
    h.frames(3);

    if (const char* preview = getenv("VEXO_SKIN_PREVIEW")) h.save_png(preview);

    // The title bar in the accent blue, the panel white, the background dark.
    EXPECT_TRUE(near(h.pixel(300, 66), 0xFF2563EB)) << std::hex << h.pixel(300, 66);
    EXPECT_TRUE(near(h.pixel(120, 380), 0xFFFFFFFF)) << std::hex << h.pixel(120, 380);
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
    for (WM_STYLE_SET* s : {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style})
        s->set_defaults();
    global_image_cache.clear();
    font_system_stop();
}

} // namespace
