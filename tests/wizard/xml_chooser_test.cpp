// The installation chooser page: it opens full screen where the last choice
// was made, a folder without a package keeps it open, a folder with one
// starts the wizard, and the choice is there again on the next run.
#include "wizard_fixture.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/file_select.h"
#include "engine/package_loading.h"
#include "fixture_builder.h"
#include "wizard/file_select_icons.h"
#include "wizard/install_page.h"
#include "wizard/installer_window.h"
#include "wizard/xml_chooser.h"

#include <sys/stat.h>

namespace {

// Builds a temporary home and a directory holding "project" and "empty". "project" has two XML
// files, a text file and a package; "empty" has one XML file and no package. Neither TearDown nor
// SetUpSecondRun touches home or dir, so the second run in a test sees whatever the first one left
// there.
class XmlChooser : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;

    void SetUp() override {
        reset_dialog_globals();
        reset_text_edit_globals();
        keyboard_dialog_switch = 0;
        reset_database(&installer_database);
        install_wizard_hooks();
        // mkdir returns 0 only when it created the folder, so each directory must be new.
        ASSERT_EQ(mkdir(dir.file("project").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("empty").c_str(), 0755), 0);
        for (const char* f : {"project/setup.xml", "project/other.xml", "project/notes.txt", "empty/setup.xml"})
            ASSERT_TRUE(write_file_bytes(dir.file(f), fixture_bytes("<INSTALLER/>")));
        // A one-language package with a single readme, written only into "project". That package
        // is what lets other.xml start the wizard while empty/setup.xml does not.
        FIXTURE_PACKAGE p;
        p.languages = {FIXTURE_LANGUAGE()};
        FIXTURE_FILE f;
        f.src_name = "readme.txt";
        f.contents = fixture_bytes("Read me.\r\n");
        p.files.push_back(f);
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, dir.file("project"), &error)) << error;
    }
    void TearDown() override {
        current_install_dialog = nullptr;
        installer_wm_system = nullptr;
        reset_database(&installer_database);
        delete installer_database.package;
        installer_database.package = nullptr;
        reset_text_edit_globals();
        reset_dialog_globals();
    }

    // The same resets as SetUp, but the folders and files are not made again.
    void SetUpSecondRun() {
        reset_dialog_globals();
        reset_text_edit_globals();
        keyboard_dialog_switch = 0;
        reset_database(&installer_database);
        install_wizard_hooks();
    }

    // The open popup of the file-select kind, or nullptr when there is none.
    static WM_FILE_SELECT* chooser_on_screen() {
        return static_cast<WM_FILE_SELECT*>(find_popup(WM_KIND_FILE_SELECT));
    }
    // Clicks the centre of the object with button 1, then runs two frames so the click is handled.
    static void click_on(WM_HARNESS& h, WM_SCREEN_OBJECT* w) {
        ASSERT_NE(w, nullptr);
        h.click(static_cast<INT_S16>(w->x + w->width / 2), static_cast<INT_S16>(w->y + w->height / 2), 1);
        h.frames(2);
    }
    // What the user reaches through the location menu and the rows.
    static void go_to(WM_HARNESS& h, WM_FILE_SELECT* chooser, const std::string& folder) {
        // Sets the folder directly and flags a rebuild; the two frames let the rows be rebuilt.
        chooser->folder = FOLDER(folder.c_str());
        chooser->rebuild = 1;
        h.frames(2);
    }
    // Compares each row's name and clicks column 1 of the first match. FAIL() returns only from
    // this helper, so the test goes on after a missing row.
    static void click_row(WM_HARNESS& h, WM_FILE_SELECT* chooser, const char* name) {
        for (INT_S16 r = 0; r < chooser->entry_grid->row_count; ++r) {
            const char* n = chooser->row_name(r);
            if (n && std::string(n) == name) {
                click_on(h, chooser->entry_grid->get_cell(1, r));
                return;
            }
        }
        FAIL() << "no row " << name;
    }
};

TEST_F(XmlChooser, RemembersTheChosenFolderAndFileAcrossTwoRuns) {
    {
        WM_HARNESS h(640, 480, 1, 5);
        ASSERT_TRUE(add_xml_chooser_page(&h.wm()));
        h.frames(5);
        WM_FILE_SELECT* chooser = chooser_on_screen();
        ASSERT_NE(chooser, nullptr);
        // first use: the application data folder, nothing preselected
        FOLDER appdata;
        // set resolves the $APPDATA placeholder, so both sides compare the resolved path.
        appdata.set("$APPDATA");
        EXPECT_STREQ(chooser->folder.path, appdata.path);
        EXPECT_STREQ(chooser->name_field->text.c_str(), "");
        // The chooser fills the 640x480 harness screen from its origin.
        EXPECT_EQ(chooser->x, 0);
        EXPECT_EQ(chooser->y, 0);
        EXPECT_EQ(chooser->width, 640);
        EXPECT_EQ(chooser->height, 480);
        EXPECT_STREQ(chooser->get_title(), "Select Installation Configuration");
        EXPECT_STREQ(chooser->ok_button->caption, "Open");
        EXPECT_STREQ(chooser->message_label->text.value.text, "Select the XML configuration file.");

        // a folder without a package: remembered, but the chooser stays
        go_to(h, chooser, dir.file("empty"));
        click_row(h, chooser, "setup.xml");
        click_on(h, chooser->ok_button);
        h.frames(3);
        // The same chooser is still up and no install dialog exists, yet the choice was stored.
        EXPECT_EQ(chooser_on_screen(), chooser);
        EXPECT_EQ(current_install_dialog, nullptr);

        // only the description files are listed
        go_to(h, chooser, dir.file("project"));
        // A screenshot is written only when the environment variable names a file.
        if (const char* png = getenv("VEXO_XML_CHOOSER_PNG")) h.save_png(png);
        std::vector<std::string> rows;
        for (INT_S16 r = 0; r < chooser->entry_grid->row_count; ++r) rows.push_back(chooser->row_name(r));
        // ".." comes first and then the XML files in name order; notes.txt is left out.
        EXPECT_EQ(rows, (std::vector<std::string>{"..", "other.xml", "setup.xml"}));
        click_row(h, chooser, "other.xml");
        click_on(h, chooser->ok_button);
        // Forty frames give the package time to load and the wizard time to appear.
        h.frames(40);
        EXPECT_EQ(chooser_on_screen(), nullptr);
        EXPECT_NE(current_install_dialog, nullptr);
        EXPECT_STREQ(installer_database.data_folder.path, dir.file("project").c_str());
        EXPECT_STREQ(installer_database.xml_name.c_str(), "other.xml");
        EXPECT_NE(installer_database.package, nullptr);
        h.wm().close_all_screens();
    }
    // The first run is ended by hand; GoogleTest's own TearDown still runs again after the test.
    TearDown();
    SetUpSecondRun();
    {
        WM_HARNESS h(640, 480, 1, 5);
        ASSERT_TRUE(add_xml_chooser_page(&h.wm()));
        h.frames(5);
        WM_FILE_SELECT* chooser = chooser_on_screen();
        ASSERT_NE(chooser, nullptr);
        // The second run opens at the remembered folder with the name already filled in.
        EXPECT_STREQ(chooser->folder.path, dir.file("project").c_str());
        EXPECT_STREQ(chooser->name_field->text.c_str(), "other.xml");
        ASSERT_GE(chooser->entry_grid->row_count, 2);
        // Row 1 is other.xml, because row 0 is "..".
        EXPECT_EQ(chooser->entry_grid->rows[1]->selected, 1);
        EXPECT_TRUE(chooser->ok_button->enabled);
        // cancel leaves the page as it is
        click_on(h, chooser->cancel_button);
        EXPECT_EQ(chooser_on_screen(), chooser);
        h.wm().close_all_screens();
    }
}

// add_xml_chooser_page fails for a null system and for an out-of-range current screen. Only on
// success does it set the screen's pending.build to xml_chooser_build.
TEST_F(XmlChooser, AnswersWhetherThePageWasRequested) {
    EXPECT_FALSE(add_xml_chooser_page(nullptr));
    WM_HARNESS h(64, 48, 1, 5);
    WM_MANAGER* screen = h.wm().screens[0];
    // The harness has one screen, so index 1 is out of range.
    h.wm().current_index = 1; // no such screen: nothing is requested
    EXPECT_FALSE(add_xml_chooser_page(&h.wm()));
    EXPECT_EQ(screen->pending.build, nullptr);
    h.wm().current_index = 0;
    EXPECT_TRUE(add_xml_chooser_page(&h.wm()));
    EXPECT_EQ(screen->pending.build, xml_chooser_build);
}

// Each database icon from ICON_DISK to ICON_FOLDER gets a width equal to its own index and a
// height of 2, and is filled with a colour whose low bits are that index. Each copied picture
// therefore shows which icon it came from; drive kind k must come from ICON_DISK + k.
TEST(FileSelectIcons, ThePackagesIconsBecomeTheChoosersPictures) {
    DATABASE db;
    for (INT_S32 i = ICON_DISK; i <= ICON_FOLDER; ++i) {
        db.icons[i].init(static_cast<INT_S16>(i), 2);
        COLOUR c = 0xFF000000u | static_cast<COLOUR>(i);
        db.icons[i].clear(&c, true);
    }
    copy_file_select_icons(&db);
    for (INT_S32 k = 0; k < FILE_SELECT_DRIVE_KINDS; ++k) {
        EXPECT_EQ(file_select_drive_icons[k].width, ICON_DISK + k);
        EXPECT_EQ(file_select_drive_icons[k].pixels[1], 0xFF000000u | static_cast<COLOUR>(ICON_DISK + k));
    }
    EXPECT_EQ(file_select_parent_icon.width, ICON_PARENT_FOLDER);
    EXPECT_EQ(file_select_file_icon.pixels[0], 0xFF000000u | static_cast<COLOUR>(ICON_FILE));
    EXPECT_EQ(file_select_folder_icon.height, 2);
    // The chooser pictures are globals that outlive this test, so they are put back with init(-1,
    // -1).
    for (IMAGE& icon : file_select_drive_icons) icon.init(-1, -1);
    file_select_parent_icon.init(-1, -1);
    file_select_file_icon.init(-1, -1);
    file_select_folder_icon.init(-1, -1);
}

} // namespace
