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
#include "platform/registry_store.h"
#include "test_support.h"
#include "wizard/install_dialog.h"
#include "wizard_driver.h"
#include "wm/screen_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    // The demo's uninstaller as its install lays it out ("" when it is not
    // installed); the install is gone again.
    std::string demo_uninstaller() {
        RUN r = run({"-a"});
        const std::string script = read_file_text(home.path() + "/.local/opt/VexoDemo/uninstall.sh");
        empty_home();
        return r.status == 0 ? script : "";
    }
    // The demo's uninstaller with no more of the demo than judging its
    // desktop entry needs: a program in a sub-folder, the desktop shortcut
    // to it and the uninstall entry. Its log is short, so it runs at once.
    void write_small_demo() {
        const std::string script = demo_uninstaller();
        ASSERT_FALSE(script.empty());
        FIXTURE_PACKAGE p;
        p.app_string = "VexoDemo";
        p.files.push_back(fixture_payload("hello.sh", "$APP/bin", "#!/bin/sh\n"));
        p.files.push_back(fixture_payload("uninstall.sh", "$APP", script));
        FIXTURE_SHORTCUT desktop;
        desktop.type = 1;
        desktop.target_name = "hello.sh";
        desktop.target_folder = "$APP/bin";
        desktop.path = "$APP";
        desktop.link_name = "Vexo Demo";
        p.shortcuts.push_back(desktop);
        p.uninstaller.name = "Vexo Demo";
        p.uninstaller.filename = "uninstall.sh";
        p.uninstaller.path = "$APP";
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, data_folder(), &error)) << error;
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
    // The line shows a byte that is not UTF-8 and a C1 control (U+009B,
    // CSI to many terminals) as '?'.
    struct CASE {
        const char* variable;
        const char* named;
        const char* folder;
        const char* twin;
        const char* shown;
        const char* why;
    };
    const CASE cases[] = {
        {"HOME", "the home folder", "h\xE9", "h\xC3\xA9", "h?", not_utf8},
        {"HOME", "the home folder", "h\\q", "h/q", "h\\q", backslash},
        {"HOME", "the home folder", "h\\\xC2\x9B" "2J\x9B", "h/\xC2\x9B" "2J\xC2\x9B", "h\\?2J?", not_utf8},
        {"XDG_DATA_HOME", "XDG_DATA_HOME", "d\xE9", "d\xC3\xA9", "d?", not_utf8},
        {"XDG_STATE_HOME", "XDG_STATE_HOME", "s\xE9", "s\xC3\xA9", "s?", not_utf8},
        {"XDG_CACHE_HOME", "XDG_CACHE_HOME", "t\\q", "t/q", "t\\q", backslash},
        {"XDG_DESKTOP_DIR", "the desktop folder", "k\xE9", "k\xC3\xA9", "k?", not_utf8},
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
        EXPECT_EQ(r.out, "ERROR: " + std::string(c.named) + " \"" + base.file(c.shown) + "\" " + c.why + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(tree(base.path()), before);
        EXPECT_EQ(tree(home.path()), std::set<std::string>{});
    }
}

// A folder of exactly length bytes below base, made of nested folders whose
// first is named first.
std::string long_folder(const std::string& base, const std::string& first, size_t length) {
    std::string path = base + "/" + first;
    while (path.size() + 1 < length) path += "/" + std::string(std::min<size_t>(200, length - path.size() - 1), 'd');
    fs::create_directories(path);
    return path;
}

// A HOME or XDG folder too long for the installer to hold whole, the system
// takes it as it may, up to 4,095 bytes: the install and the wizard end at
// start naming it, and nothing is made.
TEST_F(FreshHome, AHomeTooLongForTheInstallersFoldersIsRefusedBeforeAnythingIsMade) {
    struct CASE {
        const char* variable;
        const char* named;
        const char* first;
        size_t length;
        const char* below;  // what the named folder adds to the variable's
    };
    const CASE cases[] = {
        {"HOME", "the home folder", "\xE4\xB8\x8B\xE8\xBD\xBD", 2100, ""},
        {"HOME", "the home folder", "caf\xC3\xA9", 4095, ""},
        // Short enough itself, but not the folders below it.
        {"HOME", "XDG_DATA_HOME", "caf\xC3\xA9", 2041, "/.local/share"},
        {"XDG_DATA_HOME", "XDG_DATA_HOME", "d", 2100, ""},
        {"XDG_STATE_HOME", "XDG_STATE_HOME", "s", 2100, ""},
        {"XDG_CACHE_HOME", "XDG_CACHE_HOME", "c", 2100, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " of " + std::to_string(c.length) + " bytes");
        TEMP_DIR base;
        const std::string folder = long_folder(base.path(), c.first, c.length);
        ASSERT_EQ(folder.size(), c.length);
        const std::set<std::string> before = tree(base.path());
        const std::string line =
            "ERROR: " + std::string(c.named) + " \"" + folder + c.below + "\" is longer than a path may be\n";
        const std::string variable = std::string(c.variable) + "=" + folder;
        const std::string home_variable = "HOME=" + (c.variable == std::string("HOME") ? folder : home.path());
        // The wizard is refused before it looks for a display.
        const std::vector<std::vector<std::string>> envs = {
            {home_variable, variable, "VEXO_HEADLESS=1"},
            {home_variable, variable, "VEXO_HEADLESS=", "DISPLAY=", "WAYLAND_DISPLAY="}};
        for (size_t i = 0; i < envs.size(); ++i) {
            RUN r;
            r.status = run_process(i == 0 ? std::vector<std::string>{exe, "-a"} : std::vector<std::string>{exe},
                                   envs[i], &r.out, &r.err);
            EXPECT_EQ(r.status, 1) << i;
            EXPECT_EQ(r.out, line) << i;
            EXPECT_EQ(r.err, "") << i;
            EXPECT_EQ(tree(base.path()), before) << i;
            EXPECT_EQ(tree(home.path()), std::set<std::string>{}) << i;
        }
    }
}

// A HOME whose own folders fit but the application's folder under them does
// not: the destination is refused as too long and nothing is made.
TEST_F(FreshHome, ADestinationTooLongUnderTheHomeMakesNothing) {
    TEMP_DIR base;
    // 2,030 bytes as the installer holds it: the "\xC3\xA9" is one there.
    const std::string folder = long_folder(base.path(), "caf\xC3\xA9", 2031);
    const std::set<std::string> before = tree(base.path());
    RUN r;
    r.status = run_process({exe, "-a"}, {"HOME=" + folder, "VEXO_HEADLESS=1"}, &r.out, &r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Loading automatic pack...\nPacking data...\nERROR: unable to prepare the destination\n"
                     "ERROR: the destination folder could not be made: File name too long\nDone\n");
    EXPECT_EQ(tree(base.path()), before);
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
    const std::string script = demo_uninstaller();
    ASSERT_FALSE(script.empty());
    FIXTURE_PACKAGE p;
    p.app_string = "VexoDemo";
    p.files.push_back(fixture_payload("readme.txt", "$APP", "readme"));
    p.files.push_back(fixture_payload("uninstall.sh", "$APP", script));
    FIXTURE_FILE other = fixture_payload("uninstall.sh", "$APP/sub", "#!/bin/sh\n");
    other.packed_name = "sub_uninstall.sh";
    p.files.push_back(other);
    p.files.push_back(fixture_payload("notes.txt", "$APP/sub", "installed notes"));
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

// Only the one Exec key of the entry's [Desktop Entry] group counts, and
// only with a path of plain names inside the install's folder, spelled as
// the installer writes it: any other entry at the shortcut's path is left
// alone and named, while the entry the install wrote goes.
TEST_F(FreshHome, TheUninstallerTakesOnlyAnEntryWhoseOwnExecRunsAFileInItsFolder) {
    ASSERT_NO_FATAL_FAILURE(write_small_demo());
    const std::string dest = home.path() + "/.local/opt/VexoDemo";
    const std::string entry = home.path() + "/" + DESKTOP_ENTRY;
    const std::string head = "[Desktop Entry]\nType=Application\nName=Vexo Demo\n";
    const std::string other = head + "Exec=\"/usr/bin/other\"\n";
    // "@" stands for the install's folder; "" keeps the entry the install wrote.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {head + "Exec=\"@/../x\"\n", false},
        {head + "Exec=\"@//bin/hello.sh\"\n", false},
        {head + "Exec=\"@/bin/hello.sh\" \"x\"\n", false},
        {other + "Exec=\"@/bin/hello.sh\"\n", false},
        {other + "\n[Desktop Entry]\nExec=\"@/bin/hello.sh\"\n", false},
        {other + "Actions=hello;\n\n[Desktop Action hello]\nName=Hello\nExec=\"@/bin/hello.sh\"\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string text = c.first;
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dest.size()))
            text.replace(at, 1, dest);
        ASSERT_EQ(run({"-a"}).status, 0);
        ASSERT_TRUE(fs::exists(entry));
        if (!text.empty()) {
            ASSERT_TRUE(write_file_bytes(entry, fixture_bytes(text)));
        }
        std::string out, err;
        ASSERT_EQ(run_process({dest + "/uninstall.sh"}, {"HOME=" + home.path()}, &out, &err), 0) << err;
        EXPECT_FALSE(fs::exists(dest));
        EXPECT_FALSE(fs::exists(home.path() + "/" + UNINSTALL_KEY));
        if (c.second) {
            EXPECT_EQ(err, "");
            EXPECT_FALSE(fs::exists(entry));
        } else {
            EXPECT_EQ(err, "uninstall: " + entry + " is not this install's desktop entry; left alone\n");
            EXPECT_EQ(read_file_text(entry), text);
        }
        empty_home();
    }
}

// The installer, its uninstaller and scripts/demo's summary find the desktop
// folder alike: XDG_DESKTOP_DIR when absolute, else the first line of
// user-dirs.dirs naming an absolute folder (with "$HOME" as the home) and
// holding no escape, else ~/Desktop.
TEST_F(FreshHome, TheInstallerTheUninstallerAndTheDemoFindTheSameDesktopFolder) {
    ASSERT_NO_FATAL_FAILURE(write_small_demo());
    const std::string h = home.path();
    struct ROW {
        std::string desktop_variable;  // "" leaves it unset
        std::string config_home;       // likewise
        std::string user_dirs;         // "" writes no file
        std::string desktop;
    };
    // "@" stands for the home folder.
    const std::vector<ROW> rows = {
        {"", "",
         "# This file is written by xdg-user-dirs-update\n"
         "# Format is XDG_xxx_DIR=\"$HOME/yyy\", where yyy is a shell-escaped\n"
         "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9"
         "chargements\"\n",
         "@/Bureau"},
        {"", "@/conf", "XDG_DESKTOP_DIR=\"@/elsewhere/Escritorio\"", "@/elsewhere/Escritorio"},
        {"", "",
         "XDG_DESKTOP_DIR=\"Bureau\"\nXDG_DESKTOP_DIR=\"$HOMEdir\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch/\"\n",
         "@/Schreibtisch"},
        {"", "", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", "@/Desktop"},
        {"", "", "XDG_DESKTOP_DIR=\"$HOME/Bureau\" # not C:\\\n", "@/Bureau"},
        {"@/Skrivebord/", "", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "@/Skrivebord"},
        {"Skrivebord", "", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "@/Bureau"},
    };
    auto at_home = [&](std::string text) {
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + h.size()))
            text.replace(at, 1, h);
        return text;
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.desktop_variable + " | " + row.config_home + " | " + row.user_dirs);
        std::vector<std::string> env = {"HOME=" + h, "VEXO_HEADLESS=1"};
        if (!row.desktop_variable.empty()) env.push_back("XDG_DESKTOP_DIR=" + at_home(row.desktop_variable));
        if (!row.config_home.empty()) env.push_back("XDG_CONFIG_HOME=" + at_home(row.config_home));
        const std::string config = row.config_home.empty() ? h + "/.config" : at_home(row.config_home);
        if (!row.user_dirs.empty()) {
            fs::create_directories(config);
            const std::string text = at_home(row.user_dirs);
            ASSERT_TRUE(write_file_bytes(config + "/user-dirs.dirs", fixture_bytes(text)));
        }
        const std::string entry = at_home(row.desktop) + "/Vexo Demo.desktop";
        std::string out, err;
        ASSERT_EQ(run_process({exe, "-a"}, env, &out, &err), 0) << err;
        EXPECT_TRUE(fs::is_regular_file(entry));
        // As scripts/demo runs it.
        const char* summary = "set -euo pipefail; . \"$0\"; find_desktop_folder; printf %s \"$desktop\"";
        EXPECT_EQ(run_process({"/bin/bash", "-c", summary, VEXO_DESKTOP_FOLDER_SH}, env, &out, &err), 0) << err;
        EXPECT_EQ(out, at_home(row.desktop));
        ASSERT_EQ(run_process({h + "/.local/opt/VexoDemo/uninstall.sh"}, env, &out, &err), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_FALSE(fs::exists(entry));
        empty_home();
    }
}

// A HOME, a ~/.config, a ~/.config/vexo or an $XDG_CONFIG_HOME reached
// through a link, as a dotfiles folder or a system with /home in /var lays
// them out: the uninstall entry is written where the link leads, reads back
// through the store, and the registered uninstaller then removes the
// install. A small package with the demo's uninstaller keeps the runs short.
TEST_F(FreshHome, TheUninstallEntryIsWrittenThroughALinkedHomeOrConfigFolder) {
    ASSERT_NO_FATAL_FAILURE(write_small_demo());
    const std::string b = home.path();
    struct SETUP {
        const char* what;
        std::string home, xdg_config, link, target;
    };
    const std::vector<SETUP> setups = {
        {"~/.config a link", b + "/dots/home", "", b + "/dots/home/.config", b + "/dots/files/config"},
        {"~/.config/vexo a link", b + "/vexo/home", "", b + "/vexo/home/.config/vexo", b + "/vexo/files/vexo"},
        {"HOME through a link", b + "/sys/home/user", "", b + "/sys/home", b + "/sys/var/home"},
        {"XDG_CONFIG_HOME a link", b + "/xdg/home", b + "/xdg/config", b + "/xdg/config", b + "/xdg/files/config"},
    };
    const std::string key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexo Demo";
    for (const SETUP& s : setups) {
        SCOPED_TRACE(s.what);
        fs::create_directories(s.target);
        fs::create_directories(fs::path(s.link).parent_path());
        fs::create_directory_symlink(s.target, s.link);
        fs::create_directories(s.home);
        const std::string config = s.xdg_config.empty() ? s.home + "/.config" : s.xdg_config;
        const std::string key = config + "/" + UNINSTALL_KEY.substr(std::string(".config/").size());
        const std::string dest = s.home + "/.local/opt/VexoDemo";
        const std::vector<std::string> env = {"HOME=" + s.home, "XDG_CONFIG_HOME=" + s.xdg_config};

        std::vector<std::string> install_env = env;
        install_env.push_back("VEXO_HEADLESS=1");
        RUN r;
        r.status = run_process({exe, "-a"}, install_env, &r.out, &r.err);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
        EXPECT_EQ(registry_value(key + "/values.txt", "UninstallString"), dest + "/uninstall.sh");
        EXPECT_TRUE(fs::is_symlink(s.link));

        // The store reads it back the same way.
        setenv("HOME", s.home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", s.xdg_config.c_str(), 1);
        REGISTRY_KEY* entry = registry_open_key(REGISTRY_LOCAL_MACHINE, key_path.c_str());
        char value[4096] = "";
        EXPECT_TRUE(entry && registry_query_string(entry, "UninstallString", value, sizeof value));
        EXPECT_EQ(std::string(value), dest + "/uninstall.sh");
        registry_close_key(entry);
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");

        std::string out, err;
        ASSERT_EQ(run_process({dest + "/uninstall.sh"}, env, &out, &err), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_FALSE(fs::exists(dest));
        EXPECT_FALSE(fs::exists(key));
    }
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
