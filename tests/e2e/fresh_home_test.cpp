// What each run leaves in a fresh HOME: the one-shot jobs, the one-file
// installer and the demo's package builder leave nothing but what an install
// made; the interactive installer without a display says so at once.
#include "controls/button.h"
#include "controls/grid.h"
#include "dialogs/file_select.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "fixture_builder.h"
#include "installer_process.h"
#include "test_support.h"
#include "wizard/install_dialog.h"
#include "wizard_driver.h"
#include "wm/screen_object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string UNINSTALL_KEY = ".config/vexo/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/"
                                  "CurrentVersion/Uninstall/Vexo Demo";
const std::string DESKTOP_ENTRY = "Desktop/Vexo Demo.desktop";
const std::string MENU_ENTRY = ".local/share/applications/Vexo Demo/Vexo Demo Readme.desktop";
const std::string AUTOMATIC_OUTPUT = "Loading automatic pack...\nPacking data...\nDone\n";
const std::string NO_DISPLAY_LINE =
    "ERROR: no display to open the installer's window on; use -a to install without one\n";

// Everything below the folder, as relative paths.
std::set<std::string> tree(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        out.insert(it->path().lexically_relative(root).string());
    return out;
}

// The text of a value in a registry key's values file ("" when missing);
// the demo's values hold no escapes.
std::string registry_value(const std::string& values_file, const std::string& name) {
    std::istringstream in(read_file_text(values_file));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + "=sz:", 0) == 0) return line.substr(name.size() + 4);
    return "";
}

class FreshHome : public INSTALLER_PROCESS_TEST {
protected:
    void SetUp() override {
        INSTALLER_PROCESS_TEST::SetUp();
        std::string out, err;
        ASSERT_EQ(run_process({VEXO_MAKE_DEMO_PACKAGE_EXE, data_folder()}, {"HOME=" + home.path()}, &out, &err), 0)
            << err;
    }
    void empty_home() {
        for (const std::string& name : names_in(home.path())) fs::remove_all(home.path() + "/" + name);
    }
    // Runs the copy as a user would: no test back end, and the display given.
    RUN run_as_user(const std::vector<std::string>& args, const std::string& display) {
        std::vector<std::string> argv{exe};
        argv.insert(argv.end(), args.begin(), args.end());
        RUN r;
        r.status = run_process(argv, {"HOME=" + home.path(), "VEXO_HEADLESS=", "DISPLAY=" + display,
                                      "WAYLAND_DISPLAY="},
                               &r.out, &r.err);
        return r;
    }
    // Walks the wizard on the demo package, with the folder chosen in the
    // chooser in place of the system folders, and installs.
    void install_through_the_wizard_into(const std::string& chosen) {
        WIZARD_DRIVER wizard(data_folder());
        ASSERT_TRUE(wizard.loaded());
        DATABASE* db = &installer_database;
        for (int step = 0; step < 12 && wizard.page() != PAGE_SELECT_OPTIONS; ++step) {
            if (wizard.page() == PAGE_SELECT_LANGUAGE)
                ASSERT_TRUE(wizard.click(install_option_grid->get_cell(0, 0)));
            else
                ASSERT_TRUE(wizard.forward());
        }
        ASSERT_EQ(wizard.page(), PAGE_SELECT_OPTIONS);
        ASSERT_TRUE(install_option_grid && install_browse_button);
        ASSERT_TRUE(wizard.click(install_option_grid->get_cell(1, 2)));
        ASSERT_TRUE(install_browse_button->enabled);
        FOLDER(chosen.c_str()).get_portable_path(db->install_path);
        ASSERT_TRUE(wizard.click(install_browse_button));
        WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(find_popup(WM_KIND_FILE_SELECT));
        ASSERT_TRUE(chooser && chooser->ok_button);
        ASSERT_TRUE(wizard.click(chooser->ok_button));
        ASSERT_EQ(db->install_path_chosen, 1);
        ASSERT_TRUE(wizard.forward());
        ASSERT_EQ(wizard.page(), PAGE_INSTALLING);
        ASSERT_TRUE(wizard.install());
        for (int step = 0; step < 4 && !wizard.quit(); ++step) ASSERT_TRUE(wizard.forward());
        EXPECT_TRUE(wizard.quit());
    }
    // What the demo's install makes, and nothing else.
    std::set<std::string> demo_install() const {
        std::set<std::string> expected = {
            ".local",
            ".local/opt",
            ".local/opt/VexoDemo",
            ".local/opt/VexoDemo/readme.txt",
            ".local/opt/VexoDemo/uninstall.sh",
            ".local/opt/VexoDemo/install_log.txt",
            ".local/opt/VexoDemo/bin",
            ".local/opt/VexoDemo/bin/hello.sh",
            ".local/opt/VexoDemo/images",
            ".local/opt/VexoDemo/images/logo.ppm",
            "Desktop",
            "Desktop/Vexo Demo.desktop",
            ".local/share",
            ".local/share/applications",
            ".local/share/applications/Vexo Demo",
            ".local/share/applications/Vexo Demo/Vexo Demo Readme.desktop",
        };
        // The demo's sample texts.
        expected.insert(".local/opt/VexoDemo/samples");
        for (int n = 1; n <= 48; ++n) {
            char name[64];
            snprintf(name, sizeof name, ".local/opt/VexoDemo/samples/sample-%02d.txt", n);
            expected.insert(name);
        }
        for (const std::string& entry : tree(home.path()))
            if (entry.rfind(".config", 0) == 0) expected.insert(entry);  // the registry store
        return expected;
    }
};

TEST_F(FreshHome, TheBuilderAndTheOneShotJobsLeaveNothing) {
    // The package builder of SetUp ran in this HOME too.
    EXPECT_EQ(tree(home.path()), std::set<std::string>{});
    const std::vector<std::vector<std::string>> jobs = {
        {"-h"}, {"--help"}, {"-v", "-h"}, {"-d", "installer.pkg=installer.pkg"}, {"-s", "skin.bin"}};
    for (const std::vector<std::string>& args : jobs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        RUN r = run_as_user(args, "");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        if (args[0] == "-h" || args[0] == "--help") {
            EXPECT_EQ(r.out.rfind("Usage:\n\t" + exe + " [-h]", 0), 0u);
        }
        EXPECT_EQ(tree(home.path()), std::set<std::string>{});
    }
    EXPECT_TRUE(fs::exists(data_folder() + "/patch.xml"));
    // Without a skin folder "-s" says what it wrote.
    EXPECT_NE(run_as_user({"-s", "skin.bin"}, "").out.find("WARNING: no skin folder at " + data_folder() +
                                                            "/skin; wrote an empty skin to " + program.file("skin.bin")),
              std::string::npos);
}

TEST_F(FreshHome, WithoutADisplayTheWizardSaysSoAndEnds) {
    // No display set, one that cannot be opened, and "-v" before the wizard.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, ""}, {{}, ":7919"}, {{"-v"}, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        RUN r = run_as_user(c.first, c.second);
        EXPECT_EQ(r.status, 1);
        ASSERT_GE(r.out.size(), NO_DISPLAY_LINE.size());
        EXPECT_EQ(r.out.substr(r.out.size() - NO_DISPLAY_LINE.size()), NO_DISPLAY_LINE);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(tree(home.path()), std::set<std::string>{});
    }
}

TEST_F(FreshHome, AnInstallLeavesOnlyWhatItInstalled) {
    RUN r = run_as_user({"-a"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
    EXPECT_EQ(tree(home.path()), demo_install());

    // The one-file installer: installed, and quit before installing.
    empty_home();
    std::string out, err;
    ASSERT_EQ(run_process({VEXO_APPEND_PACKAGE_EXE, exe, data_folder() + "/installer.pkg", exe}, {}, &out, &err), 0)
        << err;
    fs::remove_all(data_folder());
    r = run_as_user({"-a"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
    EXPECT_EQ(tree(home.path()), demo_install());

    empty_home();
    // The wizard waits for a user; the end of the session closes it.
    r.status = run_process({"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "3", exe},
                           {"HOME=" + home.path(), "VEXO_HEADLESS=1"}, &r.out, &r.err);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(tree(home.path()), std::set<std::string>{});
}

// A HOME or XDG folder whose name would be read as the folder beside it:
// the install ends at start naming it, and neither folder gets anything.
TEST_F(FreshHome, AHomeWhoseNameDoesNotLeadBackIsRefused) {
    const char* const not_utf8 = "is not valid UTF-8, so it would be read as another path";
    const char* const backslash = "holds a backslash, which is read as a folder separator";
    struct CASE {
        const char* variable;
        const char* named;
        const char* folder;
        const char* twin;
        const char* why;
    };
    const CASE cases[] = {
        {"HOME", "the home folder", "h\xE9", "h\xC3\xA9", not_utf8},
        {"HOME", "the home folder", "h\\q", "h/q", backslash},
        {"XDG_DATA_HOME", "XDG_DATA_HOME", "d\xE9", "d\xC3\xA9", not_utf8},
        {"XDG_STATE_HOME", "XDG_STATE_HOME", "s\xE9", "s\xC3\xA9", not_utf8},
        {"XDG_CACHE_HOME", "XDG_CACHE_HOME", "t\\q", "t/q", backslash},
        {"XDG_DESKTOP_DIR", "the desktop folder", "k\xE9", "k\xC3\xA9", not_utf8},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.folder);
        TEMP_DIR base;
        const std::string folder = base.file(c.folder);
        fs::create_directories(folder);
        fs::create_directories(base.file(c.twin));
        const std::set<std::string> before = tree(base.path());
        const std::vector<std::string> env = {"HOME=" + home.path(), "VEXO_HEADLESS=1",
                                              std::string(c.variable) + "=" + folder};
        RUN r;
        r.status = run_process({exe, "-a"}, env, &r.out, &r.err);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "ERROR: " + std::string(c.named) + " \"" + folder + "\" " + c.why + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(tree(base.path()), before);
        EXPECT_EQ(tree(home.path()), std::set<std::string>{});
    }
}

// The registered uninstaller, run as a user runs it, after an install into a
// folder that already held the user's own files: in a home whose path has
// spaces, and in one whose path is not ASCII either.
TEST_F(FreshHome, TheUninstallerRemovesWhatTheInstallMadeAndNothingElse) {
    const std::string& key = UNINSTALL_KEY;
    for (const char* name : {"my home", "Caf\xC3\xA9 \xE2\x82\xAC home"}) {
        SCOPED_TRACE(name);
        const std::string user_home = home.path() + "/" + name;
        const std::string dest = user_home + "/.local/opt/VexoDemo";
        fs::create_directories(dest + "/bin");
        fs::create_directories(dest + "/kept empty");
        ASSERT_TRUE(write_file_bytes(dest + "/my notes.txt", {'m', 'i', 'n', 'e'}));
        ASSERT_TRUE(write_file_bytes(dest + "/bin/keep me.sh", {'k'}));
        const std::set<std::string> before = tree(user_home);

        std::string out, err;
        ASSERT_EQ(run_process({exe, "-a"}, {"HOME=" + user_home, "VEXO_HEADLESS=1"}, &out, &err), 0) << err;
        ASSERT_TRUE(fs::exists(dest + "/samples/sample-01.txt"));
        ASSERT_TRUE(fs::exists(user_home + "/Desktop/Vexo Demo.desktop"));
        ASSERT_TRUE(fs::exists(user_home + "/.local/share/applications/Vexo Demo/Vexo Demo Readme.desktop"));
        const std::string command = registry_value(user_home + "/" + key + "/values.txt", "UninstallString");
        // The command is the script's own path, in UTF-8 like the home.
        ASSERT_EQ(command, dest + "/uninstall.sh");

        ASSERT_EQ(run_process({dest + "/uninstall.sh"}, {"HOME=" + user_home}, &out, &err), 0) << err;
        EXPECT_EQ(read_file_text(dest + "/my notes.txt"), "mine");
        EXPECT_EQ(read_file_text(dest + "/bin/keep me.sh"), "k");
        // Of the install only the shared folders it made are left: the
        // desktop, the menus' folder and the registry's folders.
        std::set<std::string> expected = before;
        expected.insert({"Desktop", ".local/share", ".local/share/applications"});
        for (size_t at = key.find('/'); at != std::string::npos; at = key.find('/', at + 1))
            expected.insert(key.substr(0, at));
        EXPECT_EQ(tree(user_home), expected);
    }
}

// The uninstaller's folder is where the log put the script itself: another
// "uninstall.sh" that a package puts in a sub-folder moves nothing, so the
// user's file of the same name as one in that sub-folder stays and every
// installed file goes.
TEST_F(FreshHome, AnotherUninstallScriptInASubFolderDoesNotMoveTheUninstallersFolder) {
    const std::string dest = home.path() + "/.local/opt/VexoDemo";
    // The demo's uninstaller as its install lays it out.
    ASSERT_EQ(run({"-a"}).status, 0);
    const std::string script = read_file_text(dest + "/uninstall.sh");
    ASSERT_FALSE(script.empty());
    empty_home();

    auto file = [](const std::string& name, const std::string& dest_path, const std::string& contents) {
        FIXTURE_FILE f;
        f.src_name = name;
        f.dest_path = dest_path;
        f.contents = fixture_bytes(contents);
        return f;
    };
    FIXTURE_PACKAGE p;
    p.app_string = "VexoDemo";
    p.files.push_back(file("readme.txt", "$APP", "readme"));
    p.files.push_back(file("uninstall.sh", "$APP", script));
    FIXTURE_FILE other = file("uninstall.sh", "$APP/sub", "#!/bin/sh\n");
    other.packed_name = "sub_uninstall.sh";
    p.files.push_back(other);
    p.files.push_back(file("notes.txt", "$APP/sub", "installed notes"));
    std::string error;
    ASSERT_TRUE(fixture_write_package(p, data_folder(), &error)) << error;
    fs::create_directories(dest);
    ASSERT_TRUE(write_file_bytes(dest + "/notes.txt", {'m', 'i', 'n', 'e'}));
    ASSERT_EQ(run({"-a"}).status, 0);
    ASSERT_TRUE(fs::exists(dest + "/sub/notes.txt"));

    std::string out, err;
    ASSERT_EQ(run_process({dest + "/uninstall.sh"}, {"HOME=" + home.path()}, &out, &err), 0) << err;
    EXPECT_EQ(read_file_text(dest + "/notes.txt"), "mine");
    EXPECT_EQ(tree(dest), std::set<std::string>{"notes.txt"});
}

// Run with another HOME than its install's, the uninstaller removes its own
// files, but the desktop entries and the uninstall entry it finds there are
// another install's: they stay, and it says what of its own it did not find.
TEST_F(FreshHome, TheUninstallerLeavesAnotherInstallsShortcutsAlone) {
    const std::string first = home.path() + "/first", second = home.path() + "/second";
    for (const std::string& h : {first, second}) {
        std::string out, err;
        fs::create_directories(h);
        ASSERT_EQ(run_process({exe, "-a"}, {"HOME=" + h, "VEXO_HEADLESS=1"}, &out, &err), 0) << err;
        ASSERT_TRUE(fs::exists(h + "/" + DESKTOP_ENTRY));
        ASSERT_TRUE(fs::exists(h + "/" + MENU_ENTRY));
    }
    const std::set<std::string> second_before = tree(second);
    std::map<std::string, std::string> second_files;
    for (const std::string& rel : second_before)
        if (fs::is_regular_file(second + "/" + rel)) second_files[rel] = read_file_text(second + "/" + rel);

    std::string out, err;
    ASSERT_EQ(run_process({first + "/.local/opt/VexoDemo/uninstall.sh"}, {"HOME=" + second}, &out, &err), 0) << err;
    EXPECT_EQ(tree(second), second_before);
    for (const auto& f : second_files) EXPECT_EQ(read_file_text(second + "/" + f.first), f.second) << f.first;
    EXPECT_FALSE(fs::exists(first + "/.local/opt/VexoDemo"));
    EXPECT_EQ(err, "uninstall: " + second + "/" + UNINSTALL_KEY + " is another install's uninstall entry; left alone\n"
                   "uninstall: " + second + "/" + DESKTOP_ENTRY + " is not this install's desktop entry; left alone\n"
                   "uninstall: " + second + "/" + MENU_ENTRY + " is not this install's menu entry; left alone\n");
    // Its own are where its HOME has them.
    EXPECT_TRUE(fs::exists(first + "/" + DESKTOP_ENTRY));
    EXPECT_TRUE(fs::exists(first + "/" + UNINSTALL_KEY + "/values.txt"));

    // With its own HOME, once they are gone, it says they are not there.
    ASSERT_EQ(run_process({second + "/.local/opt/VexoDemo/uninstall.sh"}, {"HOME=" + second}, &out, &err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_FALSE(fs::exists(second + "/" + DESKTOP_ENTRY));
    EXPECT_FALSE(fs::exists(second + "/" + MENU_ENTRY));
    EXPECT_FALSE(fs::exists(second + "/" + UNINSTALL_KEY));
}

// A folder the user chose in the wizard whose name holds a tab: the log
// names it as it is, both shortcuts are made and valid, and the registered
// uninstaller removes every installed file and both shortcuts and keeps the
// user's own file.
TEST_F(FreshHome, AChosenFolderWithATabIsInstalledAndUninstalledWhole) {
    const std::string chosen = home.path() + "/my\tstuff";
    fs::create_directories(chosen);
    ASSERT_TRUE(write_file_bytes(chosen + "/my notes.txt", {'m', 'i', 'n', 'e'}));
    ASSERT_NO_FATAL_FAILURE(install_through_the_wizard_into(chosen));
    EXPECT_EQ(install_error_count, 0);
    const std::string log = read_file_text(chosen + "/install_log.txt");
    EXPECT_NE(log.find("Installed \"" + chosen + "/readme.txt\"\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Installed \"" + chosen + "/uninstall.sh\"\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("not made"), std::string::npos) << log;
    for (const std::string& entry : {DESKTOP_ENTRY, MENU_ENTRY}) {
        const std::string path = home.path() + "/" + entry;
        ASSERT_TRUE(fs::exists(path)) << entry;
        EXPECT_NE(read_file_text(path).find("my\\tstuff/"), std::string::npos) << read_file_text(path);
        if (system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
            std::string out, err;
            EXPECT_EQ(run_process({"/bin/sh", "-c", "exec desktop-file-validate \"$0\"", path}, {}, &out, &err), 0)
                << out << err;
            EXPECT_EQ(out + err, "");
        }
    }
    const std::string command = registry_value(home.path() + "/" + UNINSTALL_KEY + "/values.txt", "UninstallString");
    ASSERT_EQ(command, chosen + "/uninstall.sh");

    std::string out, err;
    ASSERT_EQ(run_process({command}, {"HOME=" + home.path()}, &out, &err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(tree(chosen), std::set<std::string>{"my notes.txt"});
    EXPECT_EQ(read_file_text(chosen + "/my notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(home.path() + "/" + DESKTOP_ENTRY));
    EXPECT_FALSE(fs::exists(home.path() + "/" + MENU_ENTRY));
    EXPECT_FALSE(fs::exists(home.path() + "/" + UNINSTALL_KEY));
}

// A bell has no escape in a desktop entry: both shortcuts are refused, and
// the log says why, not with a system error left over from elsewhere.
TEST_F(FreshHome, AChosenFolderWithABellRefusesTheShortcutsWithTheReason) {
    const std::string chosen = home.path() + "/bell\x07";
    fs::create_directories(chosen);
    ASSERT_NO_FATAL_FAILURE(install_through_the_wizard_into(chosen));
    EXPECT_EQ(install_error_count, 2);
    EXPECT_EQ(read_file_text(chosen + "/readme.txt").rfind("Vexo Demo", 0), 0u);
    const std::string log = read_file_text(chosen + "/install_log.txt");
    for (const char* link : {"Vexo Demo", "Vexo Demo Readme"})
        EXPECT_NE(log.find(std::string("Shortcut \"") + link +
                           "\" not made (its target's name holds a character a desktop entry cannot hold)\r\n"),
                  std::string::npos)
            << log;
    EXPECT_FALSE(fs::exists(home.path() + "/" + DESKTOP_ENTRY));
    EXPECT_FALSE(fs::exists(home.path() + "/" + MENU_ENTRY));
}

} // namespace
