/*
 * Checks the DATABASE record in four ways: the values a newly built one holds, the style sets it
 * hands out by index, and what reset_database releases or clears against what it keeps. The last
 * test checks how the shared installer logo is scaled on construction but left alone by later
 * resets. Each test builds its own DATABASE. The logo test changes the global installer_logo and
 * installer_logo_loader, and at its end it puts back load_wide_logo and blanks the logo, so later
 * construction loads it again.
 */
#include "engine/database.h"
#include "graphics/about_text.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

TEST(Database, NewDatabaseHoldsTheResetValues) {
    TEMP_HOME home;
    DATABASE db;
    EXPECT_EQ(db.installation_count, 0);
    EXPECT_EQ(db.installations, nullptr);
    EXPECT_EQ(db.language_count, 0);
    EXPECT_EQ(db.languages, nullptr);
    EXPECT_EQ(db.installer_client_count, 0);
    EXPECT_EQ(db.installer_clients, nullptr);
    EXPECT_EQ(db.settings.page, PAGE_FIRST);
    EXPECT_EQ(db.settings.installation, 0);
    EXPECT_EQ(db.settings.language, 0);
    EXPECT_STREQ(db.install_path, "$ROOT0");
    EXPECT_EQ(db.use_system_paths, 1);
    EXPECT_EQ(db.desktop_shortcut, 1);
    EXPECT_EQ(db.menu_shortcut, 1);
    EXPECT_EQ(db.file_cache_sz, 1048576);
    EXPECT_EQ(db.window.width, 300);
    EXPECT_EQ(db.window.height, 200);
    EXPECT_EQ(db.show_frame_rate, 0);
    EXPECT_EQ(db.show_filenames, 1);
    EXPECT_EQ(db.show_filepaths, 1);
    EXPECT_EQ(db.dialog.x, 0);
    EXPECT_EQ(db.dialog.width, 200);
    EXPECT_EQ(db.dialog.height, 150);
    EXPECT_EQ(db.dialog.button_gap, 10);
    EXPECT_EQ(db.dialog.can_drag, 1);
    EXPECT_EQ(db.exit.x, -1);
    EXPECT_EQ(db.exit.width, 200);
    EXPECT_EQ(db.error.width, 400);
    EXPECT_EQ(db.error.height, 300);
    EXPECT_EQ(db.file_select.width, -1);
    EXPECT_EQ(db.file_select.new_folder_too, 0);
    EXPECT_EQ(db.file_select.can_drag, 1);
    EXPECT_EQ(db.about.height, -1);
    EXPECT_EQ(db.background.speed, 600);
    EXPECT_EQ(db.background.width, -1);
    EXPECT_EQ(db.check_desktop_size.width, -1);
    EXPECT_EQ(db.total_files, 0);
    EXPECT_EQ(db.package, nullptr);
    EXPECT_STREQ(db.xml_name.c_str(), "installer.xml");
    EXPECT_EQ(db.icons[0].width, 0);
    EXPECT_EQ(db.background_image.width, 0);
    // The build stamp is taken from the clock when the database is built, so it is compared with
    // time(nullptr) within five seconds rather than for equality.
    EXPECT_NEAR(db.build_stamp, static_cast<double>(time(nullptr)), 5);
    // A nonzero os_type shows that sys_info is filled in during construction, not left zeroed.
    EXPECT_NE(db.sys_info.os_type, 0);
}

TEST(Database, ListRowStyleDrawsNothingOfItsOwn) {
    DATABASE db;
    EXPECT_EQ(db.list_row_style.fg_colour, COLOUR_INVISIBLE);
    EXPECT_EQ(db.list_row_style.bg_colour, COLOUR_INVISIBLE);
    EXPECT_EQ(db.list_row_style.drawing_flags, 0u);
    EXPECT_EQ(db.list_row_style.shading_flags, 0);
    WM_STYLE_SET defaults;
    // Every index below DATABASE_STYLE_SET_COUNT yields a style set; all but list_row_style must
    // match a default-built WM_STYLE_SET, and the streamed index names the set that differs.
    for (INT_S32 i = 0; i < DATABASE_STYLE_SET_COUNT; ++i) {
        if (db.style_set(i) == &db.list_row_style) continue;
        EXPECT_EQ(db.style_set(i)->drawing_flags, defaults.drawing_flags) << i;
        EXPECT_EQ(db.style_set(i)->fg_colour, defaults.fg_colour) << i;
    }
    // An index outside the sets yields nullptr rather than a set.
    EXPECT_EQ(db.style_set(14), nullptr);
    EXPECT_STREQ(database_icon_names[ICON_FOLDER], "folder");
    EXPECT_STREQ(database_icon_names[ICON_DISK_WINDOWS], "disk-windows");
}

// The array of two installations, each with nested files and shortcuts, plus a language with its
// own names block, gives reset nested records to release below each top-level one.
TEST(Database, ResetReleasesRecordsAndKeepsTheKeptFields) {
    DATABASE db;
    db.installations = new INSTALLATION[2];
    db.installation_count = 2;
    for (int i = 0; i < 2; ++i) {
        db.installations[i].files = new INSTALL_FILE[3];
        db.installations[i].file_count = 3;
        db.installations[i].files[1].platform.set("windows");
        db.installations[i].shortcuts = new INSTALL_SHORTCUT[1];
        db.installations[i].shortcut_count = 1;
    }
    db.languages = new INSTALL_LANGUAGE[1];
    db.languages[0].installation_names = new char[2][DATABASE_TEXT_SIZE];
    db.language_count = 1;
    // The trailing () value-initialises the pointer array, so the unassigned second entry is null
    // and reset has to step over a null client.
    db.installer_clients = new INSTALLER_CLIENT*[2]();
    db.installer_clients[0] = new INSTALLER_CLIENT;
    db.installer_client_count = 2; // the second pointer is null
    db.settings.page = PAGE_INSTALLING;
    db.total_files = 100000;
    db.skip_to_initialising = 1;
    db.desktop_size_warned = 1;
    strcpy(db.skin.path, "$APP/skin");
    strcpy(db.desktop_check_message, "small");
    db.dialog.x = 12;
    db.progress_bar_animation_x_rate = 3;
    db.platform_code = 33;
    db.temp_package = 1;
    // A 4x4 size tells a kept icon apart from a new database's icons, whose width is 0.
    db.icons[2].init(4, 4);
    db.title_style.fg_colour = 0xFF010203;

    reset_database(&db);
    EXPECT_EQ(db.installations, nullptr);
    EXPECT_EQ(db.installation_count, 0);
    EXPECT_EQ(db.languages, nullptr);
    EXPECT_EQ(db.installer_clients, nullptr);
    EXPECT_EQ(db.installer_client_count, 0);
    EXPECT_EQ(db.settings.page, PAGE_FIRST);
    EXPECT_EQ(db.total_files, 0);
    EXPECT_EQ(db.skip_to_initialising, 0);
    EXPECT_EQ(db.desktop_size_warned, 0);
    EXPECT_EQ(db.skin.path[0], 0);
    EXPECT_EQ(db.desktop_check_message[0], 0);
    // Reset puts the title colour back to 0xFFFFFFFF, overwriting the 0xFF010203 set above.
    EXPECT_EQ(db.title_style.fg_colour, 0xFFFFFFFFu);
    // kept
    EXPECT_EQ(db.dialog.x, 12);
    EXPECT_EQ(db.progress_bar_animation_x_rate, 3);
    EXPECT_EQ(db.platform_code, 33);
    EXPECT_EQ(db.temp_package, 1);
    EXPECT_EQ(db.icons[2].width, 4);

    // A second reset finds nothing to release.
    reset_database(&db);
    // The second reset runs over null arrays and zero counts and must leave them that way.
    EXPECT_EQ(db.installation_count, 0);
    EXPECT_EQ(db.settings.page, PAGE_FIRST);
}

// 40000 * 3 = 120000 exceeds 65535, so the check fails if total_files is narrower than 32 bits.
TEST(Database, TotalFilesHoldsMoreThan16Bits) {
    DATABASE db;
    db.total_files = 40000 * 3;
    EXPECT_EQ(db.total_files, 120000);
}

namespace {
// Replaces the logo loader with a 195x80 picture, so the scaling done on construction can be
// measured; it reports success on every call.
bool fake_logo(IMAGE& image) {
    image.init(195, 80);
    return true;
}
} // namespace

// Construction with the logo blanked reloads it through fake_logo and scales it to height 60: 195
// * 60 / 80 = 146.25, so 146 or 147 is accepted depending on rounding. A reset then finds a loaded
// 10x10 logo and leaves it as it is.
TEST(Database, FirstResetScalesTheLogoLaterResetsLeaveIt) {
    // The global database has loaded the built-in logo already; start over.
    EXPECT_EQ(installer_logo.height, 60);
    // After init(-1, -1) the constructor treats the logo as not yet loaded and calls the loader.
    installer_logo.init(-1, -1);
    installer_logo_loader = fake_logo;
    DATABASE db;
    EXPECT_EQ(installer_logo.height, 60);
    EXPECT_GE(installer_logo.width, 146);
    EXPECT_LE(installer_logo.width, 147);
    installer_logo.init(10, 10);
    reset_database(&db);
    EXPECT_EQ(installer_logo.width, 10);
    // The built-in loader goes back first, and the logo is blanked after it, so the next DATABASE
    // built loads the real logo again.
    installer_logo_loader = load_wide_logo;
    installer_logo.init(-1, -1);
}
