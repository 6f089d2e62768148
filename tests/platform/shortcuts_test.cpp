#include "foundation/file_system.h"
#include "platform/shell_link.h"
#include "platform/shortcuts.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::string backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

class ShortcutsTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    std::string desktop, start_menu, programs, shell32;
    std::unique_ptr<SHELL_LINK> link{new SHELL_LINK};

    void SetUp() override {
        desktop = home.path() + "/Desktop";
        start_menu = home.path() + "/.local/share/Start Menu";
        programs = start_menu + "/Programs";
        set_system_folder_root((home.path() + "/sys").c_str());
        shell32 = backslashed(home.path() + "/sys") + "\\shell32.dll";
    }
    void TearDown() override { set_system_folder_root(nullptr); }

    bool load(const std::string& path) { return shell_link_load(link.get(), path.c_str()); }
};

TEST_F(ShortcutsTest, DesktopShortcutOfAProgramUsesItsOwnIcon) {
    FOLDER target("/opt/game/");
    FOLDER working("/opt/game");
    create_desktop_shortcut(1, "bin/Game.EXE", "-fullscreen", "Game", &working, "extra", &target);
    ASSERT_TRUE(load(desktop + "/Game.lnk"));
    // The folder already ends in '/': no second separator.
    EXPECT_STREQ("\\opt\\game\\bin\\Game.EXE", link->target_path);
    EXPECT_EQ(1, link->has_arguments);
    EXPECT_STREQ("-fullscreen", link->arguments);
    EXPECT_EQ(1, link->has_icon_location);
    EXPECT_STREQ("\\opt\\game\\bin\\Game.EXE", link->icon_location);
    EXPECT_EQ(0, link->icon_index);
    EXPECT_EQ(1u, link->show_command);
    EXPECT_EQ(std::vector<std::string>{"Game.lnk"}, names_in(desktop));
}

TEST_F(ShortcutsTest, OtherTargetsUseTheShellLibraryIcon) {
    struct CASE {
        INT_U8 type;
        const char* target;
        const char* folder;
        const char* expected_target;
        INT_S32 index;
    } cases[] = {
        {2, "http://example.com/", nullptr, "http:\\\\example.com\\", 13},
        {3, "readme.txt", "/opt/app", "\\opt\\app\\readme.txt", 1},
        {0, "data/manual.pdf", "/opt/app", "\\opt\\app\\data\\manual.pdf", 2},
        {1, "tool.exe.sh", "/", "\\tool.exe.sh", 2},
    };
    for (const CASE& c : cases) {
        FOLDER folder(c.folder ? c.folder : "");
        create_desktop_shortcut(c.type, c.target, nullptr, "Link", nullptr, nullptr, c.folder ? &folder : nullptr);
        ASSERT_TRUE(load(desktop + "/Link.lnk")) << c.target;
        EXPECT_STREQ(c.expected_target, link->target_path);
        EXPECT_EQ(0, link->has_arguments) << "null arguments give none";
        EXPECT_STREQ(shell32.c_str(), link->icon_location);
        EXPECT_EQ(c.index, link->icon_index) << c.target;
    }
}

TEST_F(ShortcutsTest, ExistingTargetIsDescribed) {
    ASSERT_TRUE(write_file_bytes(home.path() + "/app.bin", std::vector<unsigned char>(10, 'x')));
    FOLDER folder(home.path().c_str());
    create_desktop_shortcut(1, "app.bin", "", "App", nullptr, nullptr, &folder);
    ASSERT_TRUE(load(desktop + "/App.lnk"));
    EXPECT_EQ(0, link->has_arguments);
    EXPECT_EQ(10u, link->file_size);
    EXPECT_EQ(SHELL_LINK_ATTRIBUTE_ARCHIVE, link->file_attributes);
    EXPECT_NE(0u, link->write_time);
}

TEST_F(ShortcutsTest, PlantedSymbolicLinkIsReplacedNotFollowed) {
    ASSERT_EQ(0, mkdir(desktop.c_str(), 0755));
    std::string outside = home.path() + "/precious.txt";
    ASSERT_TRUE(write_file_bytes(outside, {'o', 'k'}));
    ASSERT_EQ(0, symlink(outside.c_str(), (desktop + "/App.lnk").c_str()));
    create_desktop_shortcut(1, "app.exe", nullptr, "App", nullptr, nullptr, nullptr);
    EXPECT_EQ((std::vector<unsigned char>{'o', 'k'}), read_file_bytes(outside));
    struct stat st;
    ASSERT_EQ(0, lstat((desktop + "/App.lnk").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(ShortcutsTest, FailedSaveLeavesNothing) {
    ASSERT_EQ(0, mkdir(desktop.c_str(), 0755));
    ASSERT_EQ(0, mkdir((desktop + "/App.lnk").c_str(), 0755));
    create_desktop_shortcut(1, "app.exe", nullptr, "App", nullptr, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"App.lnk"}, names_in(desktop));
    EXPECT_TRUE(names_in(desktop + "/App.lnk").empty());
}

TEST_F(ShortcutsTest, RemoveDesktopShortcut) {
    create_desktop_shortcut(1, "app.exe", nullptr, "App", nullptr, nullptr, nullptr);
    ASSERT_TRUE(exists(desktop + "/App.lnk"));
    EXPECT_EQ(0, remove_desktop_shortcut("App"));
    EXPECT_FALSE(exists(desktop + "/App.lnk"));
    EXPECT_EQ(-1, remove_desktop_shortcut("App"));
}

TEST_F(ShortcutsTest, MenuShortcutGoesIntoTheProgramsFolder) {
    // Other sub-folders of the start menu that a listing may return first.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(std::filesystem::create_directories(start_menu + "/Accessories" + std::to_string(i)));
    FOLDER target("/opt/app");
    create_os_menu_shortcut(3, "notes.txt", "-r", "Notes", "My App", nullptr, nullptr, &target);
    ASSERT_TRUE(load(programs + "/My App/Notes.lnk"));
    EXPECT_STREQ("\\opt\\app\\notes.txt", link->target_path);
    EXPECT_STREQ("-r", link->arguments);
    EXPECT_STREQ(shell32.c_str(), link->icon_location);
    EXPECT_EQ(1, link->icon_index);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(names_in(start_menu + "/Accessories" + std::to_string(i)).empty());
}

TEST_F(ShortcutsTest, RemovingTheLastMenuShortcutRemovesEmptiedFoldersUpToTheStartMenu) {
    create_os_menu_shortcut(1, "a.exe", nullptr, "A", "Suite", nullptr, nullptr, nullptr);
    create_os_menu_shortcut(1, "b.exe", nullptr, "B", "Suite", nullptr, nullptr, nullptr);
    ASSERT_TRUE(exists(programs + "/Suite/A.lnk"));

    // Another link stays: the folder stays, and the count says so.
    EXPECT_EQ(1, remove_os_menu_shortcut("A", "Suite"));
    EXPECT_TRUE(exists(programs + "/Suite/B.lnk"));

    // The last one: the menu folder and the emptied programs folder go, the
    // start-menu folder and the (empty) folders above it stay.
    EXPECT_EQ(0, remove_os_menu_shortcut("B", "Suite"));
    EXPECT_FALSE(exists(programs + "/Suite"));
    EXPECT_FALSE(exists(programs));
    EXPECT_TRUE(exists(start_menu));
    EXPECT_TRUE(names_in(start_menu).empty());
    EXPECT_TRUE(exists(home.path() + "/.local/share"));

    // A programs folder that holds something else stays.
    create_os_menu_shortcut(1, "c.exe", nullptr, "C", "Suite", nullptr, nullptr, nullptr);
    ASSERT_TRUE(write_file_bytes(programs + "/.hidden", {'h'}));
    EXPECT_EQ(1, remove_os_menu_shortcut("C", "Suite"));
    EXPECT_FALSE(exists(programs + "/Suite"));
    EXPECT_TRUE(exists(programs + "/.hidden"));
}

TEST_F(ShortcutsTest, RefusedNamesWriteAndRemoveNothing) {
    std::string outside = home.path() + "/victim.lnk";
    ASSERT_TRUE(write_file_bytes(outside, {'v'}));
    const char* bad[] = {"", ".", "..", "../victim", "a/b", "..\\victim", "a\\b", nullptr};
    for (const char* name : bad) {
        create_desktop_shortcut(1, "x.exe", nullptr, name, nullptr, nullptr, nullptr);
        create_os_menu_shortcut(1, "x.exe", nullptr, name, "Menu", nullptr, nullptr, nullptr);
        EXPECT_EQ(-1, remove_desktop_shortcut(name));
        EXPECT_EQ(-1, remove_os_menu_shortcut(name, "Menu"));
    }
    // A menu folder may nest, but every part must be a plain name.
    const char* bad_menu[] = {"", ".", "..", "../victim", "..\\victim", "a/../../..", "a\\..", "/a",
                              "a/",  "a//b", nullptr};
    for (const char* name : bad_menu) {
        EXPECT_FALSE(is_menu_folder_name(name)) << (name ? name : "null");
        create_os_menu_shortcut(1, "x.exe", nullptr, "Link", name, nullptr, nullptr, nullptr);
        EXPECT_EQ(-1, remove_os_menu_shortcut("Link", name));
    }
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(names_in(desktop).empty());
    EXPECT_FALSE(exists(programs + "/Menu"));
    EXPECT_FALSE(exists(start_menu + "/Link.lnk"));
    EXPECT_FALSE(exists(programs + "/Link.lnk"));
    EXPECT_FALSE(exists(home.path() + "/.local/share/victim.lnk"));
}

TEST_F(ShortcutsTest, NestedMenuFoldersAreMadeAndRemovedLevelByLevel) {
    EXPECT_TRUE(is_menu_folder_name("Vendor/Product"));
    EXPECT_TRUE(is_menu_folder_name("Vendor\\Product"));
    create_os_menu_shortcut(1, "a.exe", nullptr, "A", "Vendor/Product", nullptr, nullptr, nullptr);
    create_os_menu_shortcut(1, "b.exe", nullptr, "B", "Vendor\\Tools", nullptr, nullptr, nullptr);
    ASSERT_TRUE(load(programs + "/Vendor/Product/A.lnk"));
    ASSERT_TRUE(load(programs + "/Vendor/Tools/B.lnk"));

    // Vendor still holds Tools.
    EXPECT_EQ(1, remove_os_menu_shortcut("A", "Vendor/Product"));
    EXPECT_FALSE(exists(programs + "/Vendor/Product"));
    EXPECT_TRUE(exists(programs + "/Vendor/Tools/B.lnk"));
    EXPECT_EQ(0, remove_os_menu_shortcut("B", "Vendor\\Tools"));
    EXPECT_FALSE(exists(programs + "/Vendor"));
    EXPECT_TRUE(exists(start_menu));
}

TEST(ShortcutIcon, RuleTable) {
    TEMP_HOME home;
    set_system_folder_root("/");
    char location[FOLDER_PATH_SIZE];
    INT_S32 index = -1;
    ASSERT_TRUE(shortcut_icon_for(1, "\\a\\B.ExE", location, &index));
    EXPECT_STREQ("\\a\\B.ExE", location);
    EXPECT_EQ(0, index);
    ASSERT_TRUE(shortcut_icon_for(2, "\\a\\page.html", location, &index));
    EXPECT_STREQ("\\shell32.dll", location);
    EXPECT_EQ(13, index);
    ASSERT_TRUE(shortcut_icon_for(7, "exe", location, &index));
    EXPECT_EQ(2, index);
    set_system_folder_root(nullptr);
}

} // namespace
