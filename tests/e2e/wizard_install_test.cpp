// The interactive installer's wizard, run headless in this process and driven
// as a user drives it (clicks on its buttons, language buttons and check
// boxes), on packages made by the fixture builder. What it installs (files,
// log, shortcuts, uninstall entry) is compared with what the built installer
// gives with "-a" for the same choices.
#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/grid.h"
#include "dialogs/confirm.h"
#include "engine/database.h"
#include "fixture_builder.h"
#include "installer_process.h"
#include "platform/window_procedure.h"
#include "test_support.h"
#include "wizard/install_dialog.h"
#include "wizard_driver.h"
#include "wm/wm_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// One installation of three files with a desktop and a menu shortcut and an
// uninstaller; the wizard part as the test asks for.
FIXTURE_PACKAGE base_package() {
    FIXTURE_PACKAGE p;
    p.app_string = "VexoWizard";
    p.files.push_back(fixture_payload("readme.txt", "$APP", "Read me.\r\n"));
    p.files.push_back(fixture_payload("tool.sh", "$APP/bin", "#!/bin/sh\necho tool\n"));
    p.files.push_back(fixture_payload("uninstall.sh", "$APP", "#!/bin/sh\n"));
    FIXTURE_SHORTCUT desktop;
    desktop.target_name = "tool.sh";
    desktop.target_folder = "$APP/bin";
    desktop.link_name = "Vexo Wizard";
    p.shortcuts.push_back(desktop);
    FIXTURE_SHORTCUT menu;
    menu.type = 3;
    menu.target_name = "readme.txt";
    menu.target_folder = "$APP";
    menu.link_name = "Vexo Wizard Readme";
    menu.menu_folder = "Vexo Wizard";
    p.shortcuts.push_back(menu);
    p.uninstaller.name = "Vexo Wizard";
    p.uninstaller.filename = "uninstall.sh";
    p.uninstaller.path = "$APP";
    return p;
}

// Two languages, each with a licence, English with a readme; a second
// installation type of the first file only.
FIXTURE_PACKAGE full_package() {
    FIXTURE_PACKAGE p = base_package();
    FIXTURE_LANGUAGE english;
    english.installer_title = "Wizard Setup";
    english.licence = "Licence text.\r\nSecond line.\r\n";
    english.readme = "Thank you for installing.\r\n";
    FIXTURE_LANGUAGE german;
    german.name = "Deutsch";
    german.installer_title = "DE Wizard Setup";
    german.text_prefix = "DE ";
    german.licence = "Lizenztext.\r\n";
    p.languages = {english, german};
    FIXTURE_INSTALLATION minimal;
    minimal.name = "Minimal";
    minimal.default_path = "$SYSAPP";
    minimal.file_indices = {0};
    p.more_installations = {minimal};
    return p;
}

// One language, nothing to read, one installation.
FIXTURE_PACKAGE minimal_package() {
    FIXTURE_PACKAGE p = base_package();
    p.languages = {FIXTURE_LANGUAGE()};
    return p;
}

class WizardInstall : public INSTALLER_PROCESS_TEST {
protected:
    // Every file an install leaves under HOME (destination, desktop, start
    // menu, registry store), with its contents.
    std::map<std::string, std::string> outcome() {
        std::map<std::string, std::string> out;
        const char* roots[] = {".local/opt", "Desktop", ".local/share/applications", ".config/vexo/registry"};
        for (const char* root : roots) {
            std::error_code ec;
            std::string base = home.path() + "/" + root;
            if (!fs::exists(base, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                if (!it->is_regular_file()) continue;
                std::string path = it->path().string();
                std::string name = path.substr(home.path().size() + 1);
                out[name] = read_file_text(path);
            }
        }
        return out;
    }
    void wipe() {
        std::error_code ec;
        for (const char* root : {".local/opt", "Desktop", ".local/share/applications", ".config/vexo/registry"})
            fs::remove_all(home.path() + "/" + root, ec);
    }
    void write(const FIXTURE_PACKAGE& p) {
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, data_folder(), &error)) << error;
    }
    // What "-a" leaves for the package, the earlier outcome wiped first.
    std::map<std::string, std::string> automatic_outcome() {
        wipe();
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return outcome();
    }
};

WM_SCREEN_OBJECT* choice(INT_S16 row) {
    return install_option_grid ? install_option_grid->get_cell(0, row) : nullptr;
}

} // namespace

TEST_F(WizardInstall, AgreePathInstallsWhatAutomaticModeInstalls) {
    write(full_package());
    {
        WIZARD_DRIVER wizard(data_folder());
        ASSERT_TRUE(wizard.loaded());
        ASSERT_EQ(wizard.page(), PAGE_SELECT_LANGUAGE);
        ASSERT_TRUE(wizard.click(choice(0)));
        ASSERT_EQ(wizard.page(), PAGE_LICENCE);
        ASSERT_TRUE(wizard.forward()); // AGREE
        ASSERT_EQ(wizard.page(), PAGE_INSTALL_TYPE);
        ASSERT_TRUE(wizard.forward());
        ASSERT_EQ(wizard.page(), PAGE_SELECT_OPTIONS);
        ASSERT_TRUE(wizard.forward()); // INSTALL
        ASSERT_EQ(wizard.page(), PAGE_INSTALLING);
        ASSERT_TRUE(wizard.install());
        ASSERT_TRUE(wizard.forward()); // a readme follows
        ASSERT_EQ(wizard.page(), PAGE_README);
        ASSERT_TRUE(wizard.forward()); // FINISH
        EXPECT_TRUE(wizard.quit());
    }
    std::map<std::string, std::string> by_wizard = outcome();
    EXPECT_EQ(by_wizard.count(".local/opt/VexoWizard/bin/tool.sh"), 1u);
    EXPECT_EQ(by_wizard, automatic_outcome());
}

TEST_F(WizardInstall, MinimalPackageOpensOnTheOptionsPage) {
    write(minimal_package());
    {
        WIZARD_DRIVER wizard(data_folder());
        ASSERT_TRUE(wizard.loaded());
        ASSERT_EQ(wizard.page(), PAGE_SELECT_OPTIONS);
        ASSERT_TRUE(wizard.forward());
        ASSERT_TRUE(wizard.install());
        // No readme: the forward button finishes.
        ASSERT_TRUE(wizard.forward());
        EXPECT_TRUE(wizard.quit());
    }
    std::map<std::string, std::string> by_wizard = outcome();
    EXPECT_FALSE(by_wizard.empty());
    EXPECT_EQ(by_wizard, automatic_outcome());
}

TEST_F(WizardInstall, DisagreeEndsWithoutInstallingInTheChosenLanguage) {
    write(full_package());
    WIZARD_DRIVER wizard(data_folder());
    ASSERT_TRUE(wizard.loaded());
    ASSERT_TRUE(wizard.click(choice(1)));
    ASSERT_EQ(wizard.page(), PAGE_LICENCE);
    EXPECT_EQ(installer_database.settings.language, 1);
    ASSERT_NE(wizard.dialog(), nullptr);
    EXPECT_STREQ(wizard.dialog()->get_title(), "DE Licence agreement");
    ASSERT_TRUE(wizard.previous()); // DISAGREE
    EXPECT_TRUE(wizard.quit());
    EXPECT_TRUE(outcome().empty());
}

TEST_F(WizardInstall, ChosenTypeAndShortcutsAreWhatGetsInstalled) {
    write(full_package());
    {
        WIZARD_DRIVER wizard(data_folder());
        ASSERT_TRUE(wizard.click(choice(0)));
        ASSERT_TRUE(wizard.forward());
        ASSERT_EQ(wizard.page(), PAGE_INSTALL_TYPE);
        ASSERT_TRUE(wizard.click(choice(1)));
        EXPECT_EQ(installer_database.settings.installation, 1);
        ASSERT_TRUE(wizard.forward());
        ASSERT_EQ(wizard.page(), PAGE_SELECT_OPTIONS);
        // The desktop box is the one reporting event 6.
        WM_CHECK_BOX* desktop_box = nullptr;
        for (INT_S16 row = 0; row < 16 && install_option_grid; ++row) {
            WM_SCREEN_OBJECT* cell = install_option_grid->get_cell(1, row);
            if (cell && (cell->kind_mask & WM_KIND_CHECK_BOX) && cell->event_id == INSTALL_EVENT_DESKTOP_SHORTCUT)
                desktop_box = static_cast<WM_CHECK_BOX*>(cell);
        }
        ASSERT_NE(desktop_box, nullptr);
        ASSERT_TRUE(wizard.click(desktop_box));
        EXPECT_EQ(installer_database.desktop_shortcut, 0);
        ASSERT_TRUE(wizard.forward());
        ASSERT_TRUE(wizard.install());
    }
    std::map<std::string, std::string> got = outcome();
    EXPECT_EQ(got.count(".local/opt/VexoWizard/readme.txt"), 1u);
    EXPECT_EQ(got.count(".local/opt/VexoWizard/bin/tool.sh"), 0u) << "a file of the other installation type";
    EXPECT_EQ(got.count("Desktop/Vexo Wizard.desktop"), 0u) << "the desktop shortcut was switched off";
    EXPECT_EQ(got.count(".local/share/applications/Vexo Wizard/Vexo Wizard Readme.desktop"), 1u);
}

TEST_F(WizardInstall, QuitAsksAndNoCarriesOn) {
    write(minimal_package());
    WIZARD_DRIVER wizard(data_folder());
    ASSERT_TRUE(wizard.quit_button());
    wizard.settle(200); // the question's opening effect
    WM_CONFIRM* question = static_cast<WM_CONFIRM*>(find_popup(WM_KIND_CONFIRM));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(wizard.click(question->second_button)); // No
    wizard.settle(200);
    EXPECT_EQ(find_popup(WM_KIND_CONFIRM), nullptr);
    EXPECT_FALSE(wizard.quit());
    // Asked twice (the button, then closing the window), one question stands.
    ASSERT_TRUE(wizard.quit_button());
    window_close_request();
    wizard.settle(5);
    question = static_cast<WM_CONFIRM*>(find_popup(WM_KIND_CONFIRM));
    ASSERT_NE(question, nullptr);
    INT_S32 questions = 0;
    for (LLIST_NODE* node = popup_list.first; node; node = node->next)
        if (static_cast<WM_SCREEN_OBJECT*>(stored_pointer(node))->kind_mask & WM_KIND_CONFIRM) ++questions;
    EXPECT_EQ(questions, 1);
    wizard.settle(200);
    wizard.click(question->first_button); // Yes
    EXPECT_TRUE(wizard.quit());
}

// A file the package lacks: the copy-error question pauses the install;
// Continue goes on to the end, Stop goes back to the options page.
TEST_F(WizardInstall, CopyErrorQuestionPausesTheInstall) {
    FIXTURE_PACKAGE p = minimal_package();
    p.files[1].packed = false;
    write(p);
    WIZARD_DRIVER wizard(data_folder());
    ASSERT_EQ(wizard.page(), PAGE_SELECT_OPTIONS);
    ASSERT_TRUE(wizard.forward());
    ASSERT_EQ(wizard.page(), PAGE_INSTALLING);
    wizard.settle(100);
    WM_CONFIRM* question = static_cast<WM_CONFIRM*>(find_popup(WM_KIND_CONFIRM));
    ASSERT_NE(question, nullptr) << "no copy-error question";
    std::string log = read_file_text(home.path() + "/.local/opt/VexoWizard/install_log.txt");
    EXPECT_EQ(log.find("Installation completed"), std::string::npos) << "the install went on under the question";
    ASSERT_TRUE(wizard.click(question->first_button)); // Continue
    ASSERT_TRUE(wizard.install());
    log = read_file_text(home.path() + "/.local/opt/VexoWizard/install_log.txt");
    EXPECT_NE(log.find("failed to unpack"), std::string::npos) << log;
    EXPECT_NE(log.find("Installation completed with 1 errors."), std::string::npos) << log;

    // Back on the options page and installing again: Stop leaves the page.
    installer_database.settings.page = PAGE_SELECT_OPTIONS;
    wm_system->current_screen->rebuild_request = 1;
    wm_system->switch_screen_page(0);
    wizard.settle(10);
    ASSERT_TRUE(wizard.forward());
    wizard.settle(100);
    question = static_cast<WM_CONFIRM*>(find_popup(WM_KIND_CONFIRM));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(wizard.click(question->second_button)); // Stop
    EXPECT_EQ(wizard.page(), PAGE_SELECT_OPTIONS);
}
