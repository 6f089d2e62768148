// The wizard's page of the window manager: the background under the dialog,
// the title behind it, the dialog's place kept across pages, and the
// background animation's start.
#include "controls/script.h"
#include "engine/database.h"
#include "engine/package_loading.h"
#include "fixture_builder.h"
#include "foundation/data_file.h"
#include "graphics/raw_image.h"
#include "graphics/pulse_image.h"
#include "test_support.h"
#include "wizard/install_dialog.h"
#include "wizard/install_page.h"
#include "wizard_driver.h"
#include "wm/wm_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const COLOUR PICTURE_COLOUR = 0xFF2050A0;

// Each test writes one small package: one file, one English language with a licence, a 320 by 240
// window and a 240 by 180 dialog. It then starts the wizard with the test's adjust callback, which
// changes the database before the first page is built.
class InstallPage : public ::testing::Test {
protected:
    TEMP_DIR data;
    std::unique_ptr<WIZARD_DRIVER> wizard;

    // A failed ASSERT here returns only from open, so the calling test goes on unless its own
    // checks stop it.
    void open(const std::function<void(DATABASE*)>& adjust) {
        FIXTURE_PACKAGE p;
        p.app_string = "VexoPage";
        FIXTURE_FILE f;
        f.src_name = "a.txt";
        f.contents = fixture_bytes("a");
        p.files.push_back(f);
        FIXTURE_LANGUAGE english;
        // With a licence present, the first forward step is the agreement; the dragged-dialog test
        // counts on this to arrive at PAGE_SELECT_OPTIONS.
        english.licence = "Licence.\r\n";
        p.languages = {english};
        // The dialog is 80 pixels narrower and 60 pixels shorter than the window, so background
        // shows around it.
        p.window_width = 320;
        p.window_height = 240;
        p.dialog_width = 240;
        p.dialog_height = 180;
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, data.path(), &error)) << error;
        wizard.reset(new WIZARD_DRIVER(data.path(), adjust));
        ASSERT_TRUE(wizard->loaded());
        ASSERT_NE(wizard->dialog(), nullptr);
    }
};

} // namespace

// A speed of zero gives a static background: no pulse is made, and the 100 by 60 picture stays
// window image 0 at its own size, not stretched to 320 by 240.
TEST_F(InstallPage, StaticBackgroundLiesUnderTheDialog) {
    open([](DATABASE* db) {
        db->background.speed = 0;
        db->background_image.set_size(100, 60);
        db->background_image.clear(&PICTURE_COLOUR, true);
    });
    EXPECT_EQ(background_pulse, nullptr);
    IMAGE& under = wizard->wm().wm().window_images[0];
    EXPECT_EQ(under.width, 100);
    EXPECT_EQ(under.height, 60);
    // The picture at its own size in the corner, outside the dialog.
    EXPECT_EQ(wizard->wm().pixel(2, 2) & 0xFFFFFF, PICTURE_COLOUR & 0xFFFFFF);
}

// The database places the dialog at 40,30; after the move to 10,20 and one forward step, the
// rebuilt dialog must sit at 10,20, not back at the configured place.
TEST_F(InstallPage, DraggedDialogKeepsItsPlaceOnTheNextPage) {
    open([](DATABASE* db) {
        db->background.speed = 0;
        db->dialog.x = 40;
        db->dialog.y = 30;
    });
    INSTALL_DIALOG* d = wizard->dialog();
    EXPECT_EQ(d->get_x(), 40);
    EXPECT_EQ(d->get_y(), 30);
    d->move_to(10, 20);
    wizard->settle(2);
    ASSERT_TRUE(wizard->forward()); // AGREE
    ASSERT_EQ(wizard->page(), PAGE_SELECT_OPTIONS);
    ASSERT_NE(wizard->dialog(), nullptr);
    EXPECT_EQ(wizard->dialog()->get_x(), 10);
    EXPECT_EQ(wizard->dialog()->get_y(), 20);
}

// The title is looked up afresh on each call because the page's children are rebuilt when the page
// changes.
TEST_F(InstallPage, TitleStandsBehindTheDialogOnEveryPage) {
    open([](DATABASE* db) {
        db->background.speed = 0;
        db->window.show_bg_title = 1;
    });
    auto title = [&]() -> WM_SCRIPT* {
        // The first child of script kind in the screen's child list is taken as the title.
        for (LLIST_NODE* node = wizard->wm().wm().current_screen->children.first; node; node = node->next) {
            WM_SCREEN_OBJECT* child = static_cast<WM_SCREEN_OBJECT*>(stored_pointer(node));
            if (child->kind_mask & WM_KIND_SCRIPT) return static_cast<WM_SCRIPT*>(child);
        }
        return nullptr;
    };
    ASSERT_NE(title(), nullptr);
    EXPECT_STREQ(title()->shown_text(), "Installer");
    EXPECT_EQ(title()->x, 0);
    EXPECT_EQ(title()->y, 0);
    ASSERT_TRUE(wizard->forward());
    ASSERT_NE(title(), nullptr) << "the title is rebuilt with the page";
}

// With a start offset the background stands still at its first view, then
// pans; a screen no larger than the dialog never animates.
TEST_F(InstallPage, AnimatedBackgroundStartsAfterItsOffset) {
    TEMP_DIR pictures;
    IMAGE picture;
    picture.set_size(640, 480);
    for (INT_S16 x = 0; x < 640; ++x) {
        // Red rises with x from 0 at column 0 to 255 at column 639; column 320, for example, gives
        // 320*255/639 = 127. Panning therefore changes the pixel at 1,1.
        COLOUR c = 0xFF000000u | static_cast<COLOUR>(x * 255 / 639) << 16;
        picture.fill_rect(x, 0, x, 479, &c, false);
    }
    FOLDER out(pictures.path().c_str());
    DATA_FILE* file = data_file_open(&out, "back.png", DATA_FILE_WRITE, 0, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(image_write_png(picture, file));
    data_file_close(&file);
    char folder[FOLDER_PATH_SIZE];
    // The buffer is captured by reference and read while WIZARD_DRIVER is being built inside open,
    // while it is still in scope.
    out.get_portable_path(folder);
    open([&folder](DATABASE* db) {
        snprintf(db->background.path, sizeof db->background.path, "%s", folder);
        snprintf(db->background.filename, sizeof db->background.filename, "%s", "back.png");
        // With a 2000 ms offset, the first 1000 ms advance must leave pixel 1,1 unchanged; the
        // second brings the total to 2500 ms, 500 ms past the offset.
        db->background.speed = 4000;
        db->background.start_offset_ms = 2000;
        db->background.width = 640;
        db->background.height = 480;
    });
    ASSERT_NE(background_pulse, nullptr);
    // A zero start tick would mean the animation was never given a start time.
    ASSERT_NE(background_start_tick, 0u);
    COLOUR first = wizard->wm().pixel(1, 1);
    wizard->wm().advance(1000);
    wizard->settle(5);
    EXPECT_EQ(wizard->wm().pixel(1, 1), first) << "moved before its start offset";
    wizard->wm().advance(1500);
    wizard->settle(5);
    EXPECT_NE(wizard->wm().pixel(1, 1), first) << "still after its start offset";
}

// The frame hook draws the frame rate in white, ten pixels and a font height
// above the bottom edge, and presents it.
TEST_F(InstallPage, FrameRateShowsAtTheBottomLeft) {
    open([](DATABASE* db) {
        db->background.speed = 0;
        db->background_image.set_size(320, 240);
        db->background_image.clear(&PICTURE_COLOUR, true);
        db->show_frame_rate = 1;
    });
    for (int i = 0; i < 3; ++i) app_frame();
    IMAGE& screen = wizard->wm().screen();
    // For example, with a font height of 8 on the 240-pixel screen, the band begins at row 240 -
    // 10 - 8 = 222.
    INT_S16 top = static_cast<INT_S16>(screen.height - 10 - screen.font_height);
    EXPECT_GT(wizard->wm().count(0, top, 100, static_cast<INT_S16>(screen.height - 1), 0xFFFFFFFF), 10);
    // The strip above the band, from x 0 to 35, must hold no white at all, so the white pixels
    // counted below come only from the bottom band.
    EXPECT_EQ(wizard->wm().count(0, 0, 35, static_cast<INT_S16>(top - 1), 0xFFFFFFFF), 0);
}
