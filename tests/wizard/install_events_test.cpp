// The install dialog's events, progress and completion reports, on the
// wizard run headless over fixture packages (tests/support/wizard_driver.h).
#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/grid.h"
#include "controls/progress_bar.h"
#include "controls/script.h"
#include "dialogs/about.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "engine/page_flow.h"
#include "fixture_builder.h"
#include "test_support.h"
#include "wizard/install_dialog.h"
#include "wizard/install_events.h"
#include "wizard/install_page.h"
#include "wizard_driver.h"
#include "wm/wm_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <string>

namespace {

FIXTURE_PACKAGE package(bool two_languages) {
    FIXTURE_PACKAGE p;
    p.app_string = "VexoEvents";
    FIXTURE_FILE f;
    f.src_name = "a.txt";
    f.contents = fixture_bytes("a");
    p.files.push_back(f);
    FIXTURE_LANGUAGE english;
    FIXTURE_LANGUAGE german;
    german.name = "Deutsch";
    german.installer_title = "DE Installer";
    german.text_prefix = "DE ";
    // Only the second language has a licence.
    german.licence = "Lizenz.\r\n";
    p.languages = two_languages ? std::vector<FIXTURE_LANGUAGE>{english, german} : std::vector<FIXTURE_LANGUAGE>{english};
    FIXTURE_INSTALLATION other;
    other.name = "Other";
    other.default_path = "$USERAPP/other";
    p.more_installations = {other};
    return p;
}

class InstallEvents : public ::testing::Test {
protected:
    TEMP_DIR data;
    std::unique_ptr<WIZARD_DRIVER> wizard;
    DATABASE* db = &installer_database;

    void open(bool two_languages) {
        std::string error;
        ASSERT_TRUE(fixture_write_package(package(two_languages), data.path(), &error)) << error;
        wizard.reset(new WIZARD_DRIVER(data.path()));
        ASSERT_TRUE(wizard->loaded());
    }
    // The wizard shown on the page (its dialog rebuilt).
    void go_to(INT_S32 page) {
        db->settings.page = page;
        rebuild();
        ASSERT_NE(wizard->dialog(), nullptr);
    }
    // What the window manager does with a rebuild result.
    void rebuild() {
        wm_system->current_screen->rebuild_request = 1;
        wm_system->switch_screen_page(0);
        wizard->settle(10);
    }
    // The folder chooser opened from the options page; it opens in the
    // folder the text names, and accepting takes that folder.
    void choose_folder(const std::string& native) {
        FOLDER(native.c_str()).get_portable_path(db->install_path);
        event(install_browse_button, INSTALL_EVENT_DESTINATION, 0);
        WM_SCREEN_OBJECT* chooser = find_popup(WM_KIND_FILE_SELECT);
        ASSERT_NE(chooser, nullptr);
        wizard->settle(200);
        event(chooser, INSTALL_EVENT_DESTINATION, 1);
        wizard->settle(200);
    }
    // As a button reports the release that completes a click.
    int event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, PTR_INT_CAST index) {
        WM_BUTTON* button = widget && (widget->kind_mask & WM_KIND_BUTTON) ? static_cast<WM_BUTTON*>(widget) : nullptr;
        if (button) button->releasing = 1;
        int result = install_dialog_event(widget, id, reinterpret_cast<void*>(index));
        if (button) button->releasing = 0;
        return result;
    }
};

} // namespace

TEST_F(InstallEvents, NavigationStoresThePageAndCompleteQuits) {
    open(false);
    INSTALL_DIALOG* d = wizard->dialog();
    ASSERT_EQ(db->settings.page, PAGE_INSTALL_TYPE);
    // The press of a click does nothing yet.
    EXPECT_EQ(install_dialog_event(d->forward_button, INSTALL_EVENT_GO_TO_PAGE, reinterpret_cast<void*>(PAGE_COMPLETE)),
              WM_RESULT_NONE);
    EXPECT_EQ(db->settings.page, PAGE_INSTALL_TYPE);
    EXPECT_EQ(event(d->forward_button, INSTALL_EVENT_GO_TO_PAGE, PAGE_SELECT_OPTIONS), WM_RESULT_REBUILD);
    EXPECT_EQ(db->settings.page, PAGE_SELECT_OPTIONS);
    EXPECT_EQ(event(d->forward_button, INSTALL_EVENT_GO_TO_PAGE, PAGE_COMPLETE), WM_RESULT_QUIT);
    EXPECT_EQ(db->settings.page, PAGE_COMPLETE);
    EXPECT_EQ(event(d->forward_button, 102, 0), WM_RESULT_NONE) << "an id without a meaning";
    EXPECT_EQ(event(d->forward_button, INSTALL_EVENT_CLOSE_QUESTION, 0), WM_RESULT_CLOSE_DIALOG);
}

// A click made while the wizard is slow: the press, the release and the
// pointer's way out reach the window before the frame that would see them.
// The click counts where it was made, wherever the pointer went after it.
TEST_F(InstallEvents, ASlowFrameStillTakesTheClickWhereItWasMade) {
    struct CASE {
        const char* name;
        bool press_seen; // a frame saw the press before the release came
        bool leaves;     // the pointer leaves the window, else moves to 0,0
    } cases[] = {
        {"release, then out of the window", true, true},
        {"release, then elsewhere", true, false},
        {"press and release, then out of the window", false, true},
        {"press and release, then elsewhere", false, false},
    };
    open(false);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        go_to(PAGE_INSTALL_TYPE);
        WM_SCREEN_OBJECT* next = wizard->dialog()->forward_button;
        WM_HARNESS& h = wizard->wm();
        h.mouse_move(static_cast<INT_S16>(next->x + next->width / 2), static_cast<INT_S16>(next->y + next->height / 2));
        h.frame();
        h.mouse_down(1);
        if (c.press_seen) h.frame();
        h.mouse_up(1);
        if (c.leaves) {
            h.mouse_move(-200, -150);
            h.mouse_leave();
        } else {
            h.mouse_move(0, 0);
        }
        wizard->settle(10);
        EXPECT_EQ(db->settings.page, PAGE_SELECT_OPTIONS);
    }
}

// The target is worked out with the language just chosen: the second
// language has a licence that the first has not.
TEST_F(InstallEvents, LanguageChoiceSetsTitleAndLeadsByTheNewLanguage) {
    open(true);
    ASSERT_EQ(db->settings.page, PAGE_SELECT_LANGUAGE);
    ASSERT_NE(install_option_grid, nullptr);
    WM_SCREEN_OBJECT* german = install_option_grid->get_cell(0, 1);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(event(german, INSTALL_EVENT_LANGUAGE, reinterpret_cast<PTR_INT_CAST>(german->user_data)),
              WM_RESULT_REBUILD);
    EXPECT_EQ(db->settings.language, 1);
    EXPECT_EQ(db->settings.page, PAGE_LICENCE);
    rebuild();
    ASSERT_NE(wizard->dialog(), nullptr);
    EXPECT_STREQ(wizard->dialog()->get_title(), "DE Licence agreement");
}

TEST_F(InstallEvents, InstallationTypeMovesTheTickAndTheProposedPath) {
    open(false);
    go_to(PAGE_INSTALL_TYPE);
    auto box = [](INT_S16 row) { return static_cast<WM_CHECK_BOX*>(install_option_grid->get_cell(0, row)); };
    ASSERT_NE(box(1), nullptr);
    EXPECT_EQ(event(box(1), INSTALL_EVENT_INSTALL_TYPE, 1), WM_RESULT_NONE);
    EXPECT_EQ(db->settings.installation, 1);
    EXPECT_STREQ(db->install_path, "$USERAPP/other");
    EXPECT_EQ(box(0)->checked, 0);
    EXPECT_EQ(box(1)->checked, 1);
    // The same type again puts its proposal back.
    snprintf(db->install_path, sizeof db->install_path, "%s", "$USERAPP/changed");
    event(box(1), INSTALL_EVENT_INSTALL_TYPE, 1);
    EXPECT_STREQ(db->install_path, "$USERAPP/other");
    EXPECT_EQ(box(1)->checked, 1);
    // An index the database has no installation for changes nothing.
    event(box(1), INSTALL_EVENT_INSTALL_TYPE, 7);
    EXPECT_EQ(db->settings.installation, 1);
    EXPECT_EQ(box(1)->checked, 1);
    // A stored index without a row in the grid is passed over.
    db->settings.installation = 5;
    event(box(0), INSTALL_EVENT_INSTALL_TYPE, 0);
    EXPECT_EQ(db->settings.installation, 0);
    EXPECT_EQ(box(0)->checked, 1);
}

TEST_F(InstallEvents, SystemPathsSwitchTheDestinationButtons) {
    open(false);
    db->sys_info.system_folders = 1;
    go_to(PAGE_SELECT_OPTIONS);
    ASSERT_NE(install_location_button, nullptr);
    WM_CHECK_BOX* box = nullptr;
    for (INT_S16 row = 0; row < 12; ++row) {
        WM_SCREEN_OBJECT* cell = install_option_grid->get_cell(1, row);
        if (cell && cell->event_id == INSTALL_EVENT_SYSTEM_PATHS) box = static_cast<WM_CHECK_BOX*>(cell);
    }
    ASSERT_NE(box, nullptr);
    box->set_checked(true);
    event(box, INSTALL_EVENT_SYSTEM_PATHS, 0);
    EXPECT_EQ(db->use_system_paths, 1);
    EXPECT_EQ(install_location_button->enabled, 0);
    EXPECT_EQ(install_browse_button->enabled, 0);
    EXPECT_STREQ(install_location_button->caption, "(system folders)");
    box->set_checked(false);
    event(box, INSTALL_EVENT_SYSTEM_PATHS, 0);
    EXPECT_EQ(db->use_system_paths, 0);
    EXPECT_EQ(install_location_button->enabled, 1);
    EXPECT_EQ(install_browse_button->enabled, 1);
}

// The destination field shows the folder the install then writes into, in
// every state of the options page; with the system folders ticked it says
// so instead.
TEST_F(InstallEvents, TheDestinationFieldShowsTheFolderTheInstallWritesInto) {
    TEMP_HOME home;
    TEMP_DIR target;
    open(false);
    db->sys_info.system_folders = 1;
    const std::string system_root = home.path() + "/.local/opt/VexoEvents";
    WM_CHECK_BOX* box = nullptr;
    auto show_options = [&] {
        go_to(PAGE_SELECT_OPTIONS);
        box = nullptr;
        for (INT_S16 row = 0; row < 12; ++row) {
            WM_SCREEN_OBJECT* cell = install_option_grid->get_cell(1, row);
            if (cell && cell->event_id == INSTALL_EVENT_SYSTEM_PATHS) box = static_cast<WM_CHECK_BOX*>(cell);
        }
    };
    auto tick = [&](bool on) {
        box->set_checked(on);
        event(box, INSTALL_EVENT_SYSTEM_PATHS, 0);
    };
    // Installs, and tells where the file went; the folder is taken away again.
    auto installed_into = [&](const std::string& expected) {
        go_to(PAGE_INSTALLING);
        EXPECT_TRUE(wizard->install());
        bool there = read_file_text(expected + "/a.txt") == "a";
        std::string cmd = "rm -rf '" + expected + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        return there;
    };

    // Unticked, the package's "$SYSAPP": the application's own folder, not
    // the installer's.
    show_options();
    ASSERT_NE(box, nullptr);
    tick(false);
    EXPECT_EQ(std::string(install_location_button->caption), system_root);
    EXPECT_TRUE(installed_into(system_root));
    // The page built again in that state shows the same.
    show_options();
    EXPECT_EQ(std::string(install_location_button->caption), system_root);

    tick(true);
    EXPECT_STREQ(install_location_button->caption, "(system folders)");
    EXPECT_TRUE(installed_into(system_root));

    // A folder chosen, then the box ticked and unticked again.
    show_options();
    tick(false);
    const std::string chosen = target.path() + "/chosen";
    ASSERT_EQ(mkdir(chosen.c_str(), 0700), 0);
    choose_folder(chosen);
    EXPECT_EQ(db->install_path_chosen, 1);
    EXPECT_EQ(std::string(install_location_button->caption), chosen);
    tick(true);
    tick(false);
    EXPECT_EQ(std::string(install_location_button->caption), chosen);
    EXPECT_TRUE(installed_into(chosen));
}

// The shown text for a file path by the two display switches; the caller's
// text is never written into.
TEST_F(InstallEvents, ProgressShowsFilePathsAsTheSwitchesSay) {
    open(false);
    // A dialog of the installing page that no install step reports into.
    db->settings.page = PAGE_INSTALLING;
    std::unique_ptr<INSTALL_DIALOG> dialog(new INSTALL_DIALOG(0, 0));
    INSTALL_DIALOG* d = dialog.get();
    ASSERT_NE(d->progress_bar, nullptr);
    ASSERT_NE(d->text_line, nullptr);
    struct CASE {
        INT_U8 names, paths;
        const char* shown;
    } cases[] = {{1, 0, "/dir/a.txt"}, {1, 1, "/dir/a.txt"}, {0, 1, "/dir/"}, {0, 0, "Preparing..."}};
    INT_S32 percent = 10;
    for (const CASE& c : cases) {
        db->show_filenames = c.names;
        db->show_filepaths = c.paths;
        const char text[] = "/dir/a.txt";
        install_dialog_progress(d, ++percent, text);
        EXPECT_STREQ(text, "/dir/a.txt");
        EXPECT_STREQ(d->text_line->shown_text(), c.shown) << int(c.names) << int(c.paths);
        EXPECT_EQ(d->progress_bar->value, percent);
    }
    // Neither switch and the same percentage: nothing changes.
    install_dialog_progress(d, 5, "Other");
    install_dialog_progress(d, 5, "/x/y.txt");
    EXPECT_STREQ(d->text_line->shown_text(), "Other");
    // Out of range: the value stays, the text changes.
    install_dialog_progress(d, 101, "Done");
    EXPECT_EQ(d->progress_bar->value, 5);
    EXPECT_STREQ(d->text_line->shown_text(), "Done");
    install_dialog_progress(d, -1, "Again");
    EXPECT_EQ(d->progress_bar->value, 5);
}

TEST_F(InstallEvents, FinishedOpensTheWayOut) {
    open(false);
    db->settings.page = PAGE_INSTALLING;
    std::unique_ptr<INSTALL_DIALOG> installing(new INSTALL_DIALOG(0, 0));
    INSTALL_DIALOG* d = installing.get();
    EXPECT_EQ(d->forward_button->enabled, 0);
    install_dialog_finished(d);
    EXPECT_EQ(d->forward_button->enabled, 1);
    // No readme follows: the quit button becomes the about button.
    EXPECT_STREQ(d->quit_button->caption, "About");
    EXPECT_EQ(d->quit_button->event_id, static_cast<PTR_INT_CAST>(INSTALL_EVENT_ABOUT));
    EXPECT_EQ(d->quit_button->enabled, 1);

    db->settings.page = PAGE_INITIALIZING;
    std::unique_ptr<INSTALL_DIALOG> initializing(new INSTALL_DIALOG(0, 0));
    d = initializing.get();
    install_dialog_finished(d);
    EXPECT_EQ(d->quit_button->enabled, 0);
    EXPECT_EQ(d->forward_button->enabled, 1);
}

// "..." opens the folder chooser in the destination; accepting makes the
// shown folder the destination the user chose, cancelling keeps the old one.
TEST_F(InstallEvents, FolderChooserSetsTheChosenDestination) {
    open(false);
    // The browse button is there to use: the system folders are not.
    db->use_system_paths = 0;
    TEMP_DIR target;
    FOLDER start(target.path().c_str());
    start.get_portable_path(db->install_path);
    go_to(PAGE_SELECT_OPTIONS);
    ASSERT_NE(install_browse_button, nullptr);
    std::string before = db->install_path;

    event(install_browse_button, INSTALL_EVENT_DESTINATION, 0);
    WM_SCREEN_OBJECT* chooser = find_popup(WM_KIND_FILE_SELECT);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->click_arg1, static_cast<void*>(wizard->dialog()));
    EXPECT_STREQ(static_cast<WM_DIALOG*>(chooser)->get_title(), "Choose a folder");
    wizard->settle(200);
    event(chooser, INSTALL_EVENT_DESTINATION, 0);
    wizard->settle(200);
    EXPECT_EQ(find_popup(WM_KIND_FILE_SELECT), nullptr);
    EXPECT_EQ(db->install_path, before);
    EXPECT_EQ(db->install_path_chosen, 0);

    ASSERT_EQ(mkdir((target.path() + "/inner").c_str(), 0700), 0);
    FOLDER inner((target.path() + "/inner").c_str());
    inner.get_portable_path(db->install_path);
    event(install_browse_button, INSTALL_EVENT_DESTINATION, 0);
    chooser = find_popup(WM_KIND_FILE_SELECT);
    ASSERT_NE(chooser, nullptr);
    wizard->settle(200);
    event(chooser, INSTALL_EVENT_DESTINATION, 1);
    wizard->settle(200);
    EXPECT_EQ(find_popup(WM_KIND_FILE_SELECT), nullptr);
    EXPECT_EQ(db->install_path_chosen, 1);
    EXPECT_STREQ(expand_path(db->install_path, nullptr), (target.path() + "/inner").c_str());
    EXPECT_STREQ(install_location_button->caption, (target.path() + "/inner").c_str());
}

// A folder the user chose is taken as the chooser gives it: Linux allows a
// control character in a folder's name, and the install writes into it.
TEST_F(InstallEvents, AChosenFolderWithAControlCharacterIsInstalledInto) {
    TEMP_HOME home;
    TEMP_DIR target;
    open(false);
    db->use_system_paths = 0;
    for (const std::string name : {"tab\there", "new\nline", "bell\x07"}) {
        SCOPED_TRACE(name);
        const std::string chosen = target.path() + "/" + name;
        ASSERT_EQ(mkdir(chosen.c_str(), 0700), 0);
        go_to(PAGE_SELECT_OPTIONS);
        ASSERT_NE(install_browse_button, nullptr);
        choose_folder(chosen);
        ASSERT_EQ(db->install_path_chosen, 1);
        EXPECT_STREQ(expand_path(db->install_path, nullptr), chosen.c_str());
        go_to(PAGE_INSTALLING);
        EXPECT_TRUE(wizard->install());
        EXPECT_EQ(read_file_text(chosen + "/a.txt"), "a");
        EXPECT_EQ(install_error_count, 0);
    }
}

TEST_F(InstallEvents, AboutOpensTheAboutBoxInTheLanguage) {
    open(false);
    INSTALL_DIALOG* d = wizard->dialog();
    event(d->quit_button, INSTALL_EVENT_ABOUT, 0);
    WM_SCREEN_OBJECT* box = find_popup(WM_KIND_ABOUT);
    ASSERT_NE(box, nullptr);
    WM_ABOUT* about = static_cast<WM_ABOUT*>(box);
    EXPECT_STREQ(about->get_title(), "About");
    ASSERT_NE(about->close_button, nullptr);
    EXPECT_STREQ(about->close_button->caption, "OK");
    EXPECT_EQ(about->draggable, db->about.can_drag);
}
