/*
 * Tests the desktop-entry shortcuts. shortcut_entry_text builds an entry's text.
 * create_desktop_shortcut and create_os_menu_shortcut write that text to the desktop folder or to
 * a menu folder under .local/share/applications, the remove functions delete it, and
 * shortcut_refusal names the reason a shortcut would be refused, "" when it would not. Each case
 * works below home.path(), where SetUp installs a small program tree under opt/My App for the
 * cases to target. Results are read back with value_of and, when desktop-file-validate is
 * installed, passed through it. Cases cover quoting, control characters, path length, symbolic
 * links, refused names and the removal of emptied menu folders.
 */
#include "foundation/file_system.h"
#include "foundation/whole_file.h"
#include "platform/shortcuts.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// lstat, not stat: a symbolic link counts as existing even when what it points to does not.
bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

mode_t mode_of(const std::string& p) {
    struct stat st;
    // Gives 0 for a missing path, and a link's own mode rather than its target's, so S_ISREG is
    // false for a link.
    return lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The value of key in the entry's text; "(none)" when it has no such line.
std::string value_of(const std::string& text, const std::string& key) {
    // Scans the text line by line and returns the rest of the first line that begins with "key=";
    // for "Type=Link\nName=A" and key "Name" it returns "A".
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // The match covers the '=' too, so key "Name" does not match a line "Names=x".
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
        // Stepping past the newline; on the last line this passes the end and stops the loop.
        at = end + 1;
    }
    return "(none)";
}

// The shell's command -v exits 0 only when the program is found on PATH.
bool have_validator() { return system("command -v desktop-file-validate >/dev/null 2>&1") == 0; }

// desktop-file-validate's verdict on a file: "" when it accepts it.
std::string validator_complaints(const std::string& path) {
    std::string out, err;
    // The path goes in as $0 rather than being pasted into the command text, so spaces or quotes
    // in it are not parsed again by the shell.
    int status = run_process({"/bin/sh", "-c", "exec desktop-file-validate \"$0\"", path}, {}, &out, &err);
    // On a non-zero status both outputs and the status are returned, so a failed expectation
    // prints the validator's own complaints.
    return status == 0 ? std::string() : out + err + " (status " + std::to_string(status) + ")";
}

class ShortcutsTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    // Where the entries are expected to appear, built from home.path().
    std::string desktop, applications, app;
    // The installed program's folder, as an installed target's folder.
    FOLDER top;

    void SetUp() override {
        desktop = home.path() + "/Desktop";
        applications = home.path() + "/.local/share/applications";
        // An installed program (executable), a text file and a program with
        // its own picture beside it.
        app = home.path() + "/opt/My App";
        std::filesystem::create_directories(app + "/bin");
        ASSERT_TRUE(write_file_bytes(app + "/bin/game", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}));
        // Mode 0755 makes game a program; manual.pdf is left unexecutable and so is opened as a
        // document instead.
        ASSERT_EQ(0, chmod((app + "/bin/game").c_str(), 0755));
        ASSERT_TRUE(write_file_bytes(app + "/bin/tool.sh", {'#', '!'}));
        ASSERT_EQ(0, chmod((app + "/bin/tool.sh").c_str(), 0755));
        // tool.png shares tool.sh's stem and folder, which makes it tool.sh's icon in the first
        // case.
        ASSERT_TRUE(write_file_bytes(app + "/bin/tool.png", {'p'}));
        ASSERT_TRUE(write_file_bytes(app + "/readme.txt", {'r'}));
        ASSERT_TRUE(write_file_bytes(app + "/manual.pdf", {'m'}));
        top = FOLDER(app.c_str());
    }

    // EXPECT rather than ASSERT, so a failing case in a loop still lets the others run; on failure
    // the target is printed and the text may be empty.
    std::string entry(INT_U8 type, const std::string& target, const char* arguments, const char* name = "Link") {
        std::string text;
        EXPECT_TRUE(shortcut_entry_text(type, target.c_str(), arguments, name, &text)) << target;
        return text;
    }
};

// In the first case the arguments split as a command line: the quoted "save one" stays one word,
// so the three words become "-w", "save one" and "x", each quoted on its own.
TEST_F(ShortcutsTest, WhatEachKindOfTargetStarts) {
    struct CASE {
        INT_U8 type;
        std::string target;
        const char* arguments;
        const char* kind;
        std::string exec_or_url;
        std::string icon;
    } cases[] = {
        // A program runs with its arguments, split as a command line.
        {1, app + "/bin/game", "-w \"save one\" x", "Application",
         "\"" + app + "/bin/game\" \"-w\" \"save one\" \"x\"", "application-x-executable"},
        // Its own picture beside it is its icon.
        {0, app + "/bin/tool.sh", nullptr, "Application", "\"" + app + "/bin/tool.sh\"", app + "/bin/tool.png"},
        // A text document is opened, whatever its mode, and takes no arguments.
        {3, app + "/bin/game", "-x", "Application", "xdg-open \"" + app + "/bin/game\"", "text-x-generic"},
        {3, app + "/readme.txt", nullptr, "Application", "xdg-open \"" + app + "/readme.txt\"", "text-x-generic"},
        // Any other file that is not a program is opened as a document.
        {1, app + "/manual.pdf", "-p", "Application", "xdg-open \"" + app + "/manual.pdf\"",
         "application-x-executable"},
        {1, app + "/missing", nullptr, "Application", "xdg-open \"" + app + "/missing\"", "application-x-executable"},
        // A web address is a link entry; a local page becomes a file address.
        {2, "http://example.com/a?b=1", nullptr, "Link", "http://example.com/a?b=1", "text-html"},
        {2, app + "/index.html", nullptr, "Link", "file://" + home.path() + "/opt/My%20App/index.html", "text-html"},
    };
    for (const CASE& c : cases) {
        std::string text = entry(c.type, c.target, c.arguments);
        SCOPED_TRACE(text);
        // The group header must open the text at offset 0; Type, Name and Icon are then checked,
        // and type 2 entries are checked on URL where all others are checked on Exec.
        EXPECT_EQ(0u, text.find("[Desktop Entry]\n"));
        EXPECT_EQ(c.kind, value_of(text, "Type"));
        EXPECT_EQ("Link", value_of(text, "Name"));
        EXPECT_EQ(c.exec_or_url, value_of(text, c.type == 2 ? "URL" : "Exec"));
        EXPECT_EQ(c.icon, value_of(text, "Icon"));
    }
}

TEST_F(ShortcutsTest, ExecQuotesEveryArgumentByTheFormatsRules) {
    // Inside quotes '"', '`', '$' and '\' take a backslash, '%' is doubled;
    // then the value's own escaping doubles every backslash.
    std::string text = entry(1, app + "/bin/game", R"("a b" $HOME `id` 100% c:\x q"x)", "Odd");
    // Tracing three words: $HOME gets a backslash, \$HOME, and the value's escaping doubles that
    // backslash to \\$HOME; 100% becomes 100%%; c:\x becomes c:\\x, then c:\\\\x.
    EXPECT_EQ("\"" + app + "/bin/game\" " + R"("a b" "\\$HOME" "\\`id\\`" "100%%" "c:\\\\x" "q\\"x")",
              value_of(text, "Exec"));
    // A name keeps its backslashes through the value's escaping, and a
    // leading space.
    EXPECT_EQ(R"(a\\b)", value_of(entry(3, app + "/readme.txt", nullptr, "a\\b"), "Name"));
    // From "  x", only the first of the two leading spaces becomes \s; the second stays.
    EXPECT_EQ(R"(\s x)", value_of(entry(3, app + "/readme.txt", nullptr, "  x"), "Name"));
    std::string refused;
    // A newline in the arguments or a tab in the name makes shortcut_entry_text return false.
    EXPECT_FALSE(shortcut_entry_text(1, (app + "/bin/game").c_str(), "a\nb", "Link", &refused));
    EXPECT_FALSE(shortcut_entry_text(1, (app + "/bin/game").c_str(), nullptr, "Li\tnk", &refused));
}

TEST_F(ShortcutsTest, EntriesGoToTheDesktopAndTheApplicationsFolder) {
    FOLDER bin((app + "/bin/").c_str());
    FOLDER working(app.c_str());
    EXPECT_TRUE(create_desktop_shortcut(1, "game", "-fullscreen", "Game", &working, "extra", &bin));
    // A menu shortcut goes to a subfolder of the applications folder named after its menu folder,
    // here "My App".
    EXPECT_TRUE(create_os_menu_shortcut(3, "readme.txt", nullptr, "Readme", "My App", nullptr, nullptr, &working));
    EXPECT_EQ(std::vector<std::string>{"Game.desktop"}, names_in(desktop));
    EXPECT_EQ(std::vector<std::string>{"Readme.desktop"}, names_in(applications + "/My App"));
    // The folder already ends in '/': no second separator.
    EXPECT_EQ("\"" + app + "/bin/game\" \"-fullscreen\"", value_of(read_file_text(desktop + "/Game.desktop"), "Exec"));
    // The desktop's launcher is executable, the menu's entry is not.
    mode_t mask = current_umask();
    // Modes are compared after the process umask: with umask 022 the launcher should be 0755 and
    // the menu entry 0644.
    EXPECT_EQ(0777 & ~mask, mode_of(desktop + "/Game.desktop") & 0777);
    EXPECT_EQ(0666 & ~mask, mode_of(applications + "/My App/Readme.desktop") & 0777);
}

TEST_F(ShortcutsTest, TheDesktopFolderIsTheOneTheUserNamed) {
    ASSERT_TRUE(std::filesystem::create_directories(home.path() + "/.config"));
    std::string dirs = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    // The file's $HOME is expected to mean home.path(), so the desktop becomes Schreibtisch below
    // it.
    ASSERT_TRUE(write_file_bytes(home.path() + "/.config/user-dirs.dirs", {dirs.begin(), dirs.end()}));
    EXPECT_TRUE(create_desktop_shortcut(3, "readme.txt", nullptr, "A", nullptr, nullptr, &top));
    EXPECT_TRUE(exists(home.path() + "/Schreibtisch/A.desktop"));
    // The environment variable takes precedence over the user-dirs file.
    setenv("XDG_DESKTOP_DIR", (home.path() + "/elsewhere").c_str(), 1);
    EXPECT_TRUE(create_desktop_shortcut(3, "readme.txt", nullptr, "B", nullptr, nullptr, &top));
    EXPECT_TRUE(exists(home.path() + "/elsewhere/B.desktop"));
    // Removal looks in whichever desktop folder is in effect at that moment: B is removed while
    // the variable is set, A after it is unset.
    EXPECT_EQ(0, remove_desktop_shortcut("B"));
    unsetenv("XDG_DESKTOP_DIR");
    EXPECT_EQ(0, remove_desktop_shortcut("A"));
    // The default Desktop folder was never made, since both entries went elsewhere.
    EXPECT_FALSE(exists(desktop));
}

TEST_F(ShortcutsTest, TheValidatorAcceptsEveryEntryWritten) {
    // Without the validator there is nothing to check against, so the whole case is skipped rather
    // than failed.
    if (!have_validator()) GTEST_SKIP() << "desktop-file-validate is not installed (Debian: desktop-file-utils)";
    FOLDER bin((app + "/bin").c_str());
    // The arguments hold shell metacharacters, and the name holds non-ASCII text converted with
    // native_to_internal.
    EXPECT_TRUE(create_desktop_shortcut(1, "game", R"("a b" $HOME `id` 100% c:\x ;|&<>*?#()~ q"x)",
                                        native_to_internal("Game Ünïcode").c_str(), nullptr, nullptr, &bin));
    // A name with a leading space, which the entry must escape.
    EXPECT_TRUE(create_desktop_shortcut(0, "tool.sh", nullptr, " Tool", nullptr, nullptr, &bin));
    EXPECT_TRUE(create_desktop_shortcut(1, "manual.pdf", nullptr, "Manual", nullptr, nullptr, &top));
    // A web address with a space and a '%' escape is written as a URL entry and must still
    // validate.
    EXPECT_TRUE(create_desktop_shortcut(2, "http://example.com/?q=a b&c=%41", nullptr, "Web", nullptr, nullptr,
                                        nullptr));
    EXPECT_TRUE(create_desktop_shortcut(2, "index.html", nullptr, "Local page", nullptr, nullptr, &top));
    EXPECT_TRUE(create_os_menu_shortcut(3, "readme.txt", "-r", "Read me", "Vendor/My App", nullptr, nullptr, &top));
    EXPECT_TRUE(
        create_os_menu_shortcut(1, "game", nullptr, "100% & <more>", "Vendor/My App", nullptr, nullptr, &bin));
    std::vector<std::string> written;
    for (const std::string& name : names_in(desktop)) written.push_back(desktop + "/" + name);
    for (const std::string& name : names_in(applications + "/Vendor/My App"))
        written.push_back(applications + "/Vendor/My App/" + name);
    // Five desktop entries and two menu entries; a missing one would hide a failed create.
    ASSERT_EQ(7u, written.size());
    // The file's own text is printed beside any complaint.
    for (const std::string& path : written) EXPECT_EQ("", validator_complaints(path)) << read_file_text(path);
}

// Linux lets a folder's name hold any control character. A tab, a newline
// and a carriage return have the format's own escapes; any other is refused
// before anything is written, and the refusal says why.
TEST_F(ShortcutsTest, ATargetsControlCharactersAreEscapedOrRefusedWithTheReason) {
    const std::string odd = home.path() + "/my\tst\nuf\rf";
    std::filesystem::create_directories(odd + "/bin");
    ASSERT_TRUE(write_file_bytes(odd + "/bin/game", {'#', '!'}));
    ASSERT_EQ(0, chmod((odd + "/bin/game").c_str(), 0755));
    ASSERT_TRUE(write_file_bytes(odd + "/readme.txt", {'r'}));
    FOLDER top_odd(odd.c_str()), bin_odd((odd + "/bin").c_str());
    // How the folder's tab, newline and carriage return appear in Exec: as the two-character
    // escapes backslash-t, backslash-n and backslash-r.
    const std::string spelled = home.path() + "/my\\tst\\nuf\\rf";
    // "" means the shortcut would be accepted.
    EXPECT_EQ("", shortcut_refusal(1, "game", "Game", nullptr, &bin_odd));
    ASSERT_TRUE(create_desktop_shortcut(1, "game", nullptr, "Game", nullptr, nullptr, &bin_odd));
    ASSERT_TRUE(create_os_menu_shortcut(3, "readme.txt", nullptr, "Read", "M", nullptr, nullptr, &top_odd));
    const std::string game = read_file_text(desktop + "/Game.desktop");
    EXPECT_EQ("\"" + spelled + "/bin/game\"", value_of(game, "Exec")) << game;
    const std::string read = read_file_text(applications + "/M/Read.desktop");
    EXPECT_EQ("xdg-open \"" + spelled + "/readme.txt\"", value_of(read, "Exec")) << read;
    if (have_validator()) {
        EXPECT_EQ("", validator_complaints(desktop + "/Game.desktop"));
        EXPECT_EQ("", validator_complaints(applications + "/M/Read.desktop"));
    }

    // A bell character has no escape of its own in the format, so any target below this folder is
    // refused.
    const std::string bell = home.path() + "/bell\x07";
    std::filesystem::create_directories(bell);
    FOLDER top_bell(bell.c_str());
    // The same reason is given for the desktop (a null menu) and for menu "M".
    for (const char* menu : {static_cast<const char*>(nullptr), "M"})
        EXPECT_EQ("its target's name holds a character a desktop entry cannot hold",
                  shortcut_refusal(3, "readme.txt", "Bell", menu, &top_bell));
    // A tab in the arguments is refused even though a tab in the target's folder is escaped.
    EXPECT_EQ("its arguments hold a character a desktop entry cannot hold",
              shortcut_refusal(1, "game", "Game", nullptr, &bin_odd, "-a\tb"));
    EXPECT_FALSE(create_desktop_shortcut(3, "readme.txt", nullptr, "Bell", nullptr, nullptr, &top_bell));
    EXPECT_FALSE(create_os_menu_shortcut(3, "readme.txt", nullptr, "Bell", "M", nullptr, nullptr, &top_bell));
    EXPECT_FALSE(create_desktop_shortcut(1, "game", "-a\tb", "Args", nullptr, nullptr, &bin_odd));
    // The refused calls added nothing: only the two entries written earlier remain.
    EXPECT_EQ(std::vector<std::string>{"Game.desktop"}, names_in(desktop));
    EXPECT_EQ(std::vector<std::string>{"Read.desktop"}, names_in(applications + "/M"));
}

TEST_F(ShortcutsTest, PlantedSymbolicLinkIsReplacedNotFollowed) {
    ASSERT_EQ(0, mkdir(desktop.c_str(), 0755));
    std::string outside = home.path() + "/precious.txt";
    ASSERT_TRUE(write_file_bytes(outside, {'o', 'k'}));
    // A link already sits where the entry will go, pointing at a file outside the desktop.
    ASSERT_EQ(0, symlink(outside.c_str(), (desktop + "/App.desktop").c_str()));
    EXPECT_TRUE(create_desktop_shortcut(1, "app", nullptr, "App", nullptr, nullptr, &top));
    // The outside file keeps its contents, so the write did not go through the link.
    EXPECT_EQ((std::vector<unsigned char>{'o', 'k'}), read_file_bytes(outside));
    // The link itself has been replaced by a regular file.
    EXPECT_TRUE(S_ISREG(mode_of(desktop + "/App.desktop")));
}

TEST_F(ShortcutsTest, FailedWriteLeavesNothing) {
    ASSERT_EQ(0, mkdir(desktop.c_str(), 0755));
    // A folder in the entry's place makes the write fail.
    ASSERT_EQ(0, mkdir((desktop + "/App.desktop").c_str(), 0755));
    EXPECT_FALSE(create_desktop_shortcut(1, "app", nullptr, "App", nullptr, nullptr, &top));
    // No partly written or temporary file is left in the desktop folder or inside the blocking
    // folder.
    EXPECT_EQ(std::vector<std::string>{"App.desktop"}, names_in(desktop));
    EXPECT_TRUE(names_in(desktop + "/App.desktop").empty());
}

TEST_F(ShortcutsTest, RemoveDesktopShortcut) {
    create_desktop_shortcut(1, "app", nullptr, "App", nullptr, nullptr, &top);
    ASSERT_TRUE(exists(desktop + "/App.desktop"));
    EXPECT_EQ(0, remove_desktop_shortcut("App"));
    EXPECT_FALSE(exists(desktop + "/App.desktop"));
    // A second removal finds nothing and gives -1.
    EXPECT_EQ(-1, remove_desktop_shortcut("App"));
}

TEST_F(ShortcutsTest, RemovingTheLastMenuShortcutRemovesEmptiedFoldersUpToTheApplicationsFolder) {
    create_os_menu_shortcut(1, "a", nullptr, "A", "Suite", nullptr, nullptr, &top);
    create_os_menu_shortcut(1, "b", nullptr, "B", "Suite", nullptr, nullptr, &top);
    ASSERT_TRUE(exists(applications + "/Suite/A.desktop"));

    // Another entry stays: the folder stays, and the count says so.
    EXPECT_EQ(1, remove_os_menu_shortcut("A", "Suite"));
    EXPECT_TRUE(exists(applications + "/Suite/B.desktop"));

    // The last one: the menu folder goes, the applications folder stays.
    EXPECT_EQ(0, remove_os_menu_shortcut("B", "Suite"));
    EXPECT_FALSE(exists(applications + "/Suite"));
    EXPECT_TRUE(exists(applications));

    // A nested menu folder goes level by level, while a level holds nothing.
    EXPECT_TRUE(is_menu_folder_name("Vendor/Product"));
    // A backslash separates menu levels just as '/' does: "Vendor\\Tools" below makes
    // Vendor/Tools.
    EXPECT_TRUE(is_menu_folder_name("Vendor\\Product"));
    create_os_menu_shortcut(1, "a", nullptr, "A", "Vendor/Product", nullptr, nullptr, &top);
    create_os_menu_shortcut(1, "b", nullptr, "B", "Vendor\\Tools", nullptr, nullptr, &top);
    ASSERT_TRUE(exists(applications + "/Vendor/Product/A.desktop"));
    ASSERT_TRUE(exists(applications + "/Vendor/Tools/B.desktop"));
    // Product is emptied and removed, but Vendor still holds Tools, so it stays and the count is
    // 1.
    EXPECT_EQ(1, remove_os_menu_shortcut("A", "Vendor/Product"));
    EXPECT_FALSE(exists(applications + "/Vendor/Product"));
    EXPECT_TRUE(exists(applications + "/Vendor/Tools/B.desktop"));
    ASSERT_TRUE(write_file_bytes(applications + "/Vendor/.hidden", {'h'}));
    // Tools goes, and Vendor is kept because .hidden is still in it; a hidden file counts as
    // content.
    EXPECT_EQ(1, remove_os_menu_shortcut("B", "Vendor\\Tools"));
    EXPECT_FALSE(exists(applications + "/Vendor/Tools"));
    EXPECT_TRUE(exists(applications + "/Vendor/.hidden"));
}

TEST_F(ShortcutsTest, RefusedNamesWriteAndRemoveNothing) {
    std::string outside = home.path() + "/victim.desktop";
    ASSERT_TRUE(write_file_bytes(outside, {'v'}));
    // Empty, dot names, either separator, and null are all refused, both as link names and for
    // removal.
    const char* bad[] = {"", ".", "..", "../victim", "a/b", "..\\victim", "a\\b", nullptr};
    for (const char* name : bad) {
        EXPECT_FALSE(create_desktop_shortcut(1, "x", nullptr, name, nullptr, nullptr, &top));
        EXPECT_FALSE(create_os_menu_shortcut(1, "x", nullptr, name, "Menu", nullptr, nullptr, &top));
        EXPECT_EQ(-1, remove_desktop_shortcut(name));
        EXPECT_EQ(-1, remove_os_menu_shortcut(name, "Menu"));
    }
    // A menu folder may nest, but every part must be a plain name.
    const char* bad_menu[] = {".", "..", "../victim", "..\\victim", "a/../../..", "a\\..", "/a", "a/", "a//b"};
    for (const char* name : bad_menu) {
        EXPECT_FALSE(is_menu_folder_name(name)) << name;
        EXPECT_FALSE(create_os_menu_shortcut(1, "x", nullptr, "Link", name, nullptr, nullptr, &top));
        EXPECT_EQ(-1, remove_os_menu_shortcut("Link", name));
    }
    // The file outside is untouched, and no menu folder or stray entry was made.
    EXPECT_EQ((std::vector<unsigned char>{'v'}), read_file_bytes(outside));
    EXPECT_TRUE(names_in(desktop).empty());
    EXPECT_FALSE(exists(applications + "/Menu"));
    EXPECT_FALSE(exists(applications + "/Link.desktop"));
    // "../victim" taken from the applications folder would have landed here.
    EXPECT_FALSE(exists(home.path() + "/.local/share/victim.desktop"));
}

TEST_F(ShortcutsTest, EscapedNamesGetThePlainFormsVerdict) {
    // Each escaped spelling must meet the same refusal as its plain form, so an escape cannot
    // carry ".." or a separator past the checks.
    const std::string up = escaped("..");
    // Each refused in its plain and its escaped spelling.
    const std::vector<std::string> bad_links = {
        "..", up, ".", escaped("."), "../Link", escaped("../Link"), "a/b", "a" + escaped("/") + "b",
        "a\\b", "a" + escaped("\\") + "b", "a\nb", "a" + escaped("\n") + "b"};
    const std::vector<std::string> bad_menus = {
        "../../../.config/autostart", up + "/" + up + "/" + up + "/.config/autostart",
        escaped("../../..") + "/.config/autostart", "Vendor/..", "Vendor/" + up, "Vendor" + escaped("/.."),
        "Vendor" + escaped("\\..\\..") + "/x", ".", escaped("."), "Vendor/" + escaped("."),
        up + "/" + up + "/" + up + "/" + up + "/Outside", "Ven" + escaped("\t") + "dor"};
    for (const std::string& link : bad_links) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(create_desktop_shortcut(1, "bin/game", nullptr, link.c_str(), nullptr, nullptr, &top));
        EXPECT_FALSE(create_os_menu_shortcut(1, "bin/game", nullptr, link.c_str(), "M", nullptr, nullptr, &top));
        EXPECT_NE("", shortcut_refusal(1, "bin/game", link.c_str(), nullptr, &top));
        EXPECT_EQ(-1, remove_desktop_shortcut(link.c_str()));
    }
    for (const std::string& menu : bad_menus) {
        SCOPED_TRACE(menu);
        EXPECT_FALSE(is_menu_folder_name(menu.c_str()));
        EXPECT_FALSE(create_os_menu_shortcut(1, "bin/game", nullptr, "Link", menu.c_str(), nullptr, nullptr, &top));
        EXPECT_EQ(-1, remove_os_menu_shortcut("Link", menu.c_str()));
    }
    // No refused menu reached .config or anything outside home.path(), and neither target folder
    // gained an entry.
    EXPECT_FALSE(exists(home.path() + "/.config"));
    EXPECT_FALSE(exists(home.path() + "/../Outside"));
    EXPECT_FALSE(exists(home.path() + "/Link.desktop"));
    EXPECT_TRUE(names_in(desktop).empty());
    EXPECT_TRUE(names_in(applications).empty());

    // Escapes that spell plain names are taken as those names.
    EXPECT_TRUE(create_os_menu_shortcut(1, "bin/game", nullptr, ("Caf" + escaped("\xE9")).c_str(),
                                        (escaped("Vendor") + "/My App").c_str(), nullptr, nullptr, &top));
    // The escaped byte appears in the file name as its two-byte form, and escaped("Vendor") gives
    // a plain Vendor folder.
    EXPECT_TRUE(exists(applications + "/Vendor/My App/Caf\xC3\xA9.desktop"));
}

TEST_F(ShortcutsTest, AnEmptyMenuFolderIsTheApplicationsFolderItself) {
    // An empty menu name is accepted and means the applications folder itself.
    EXPECT_TRUE(is_menu_folder_name(""));
    EXPECT_TRUE(create_os_menu_shortcut(1, "game", nullptr, "Game", "", nullptr, nullptr, &top));
    EXPECT_EQ(std::vector<std::string>{"Game.desktop"}, names_in(applications));
    EXPECT_EQ(0, remove_os_menu_shortcut("Game", ""));
    // Removing the last entry there empties the applications folder but leaves the folder itself
    // in place.
    EXPECT_TRUE(exists(applications));
    EXPECT_TRUE(names_in(applications).empty());
}

TEST_F(ShortcutsTest, AMenuFolderLinkedOutOfTheApplicationsFolderIsNotFollowed) {
    std::string autostart = home.path() + "/.config/autostart";
    std::filesystem::create_directories(autostart);
    std::filesystem::create_directories(applications);
    // Vendor inside the applications folder is a symbolic link pointing at autostart.
    ASSERT_EQ(0, symlink(autostart.c_str(), (applications + "/Vendor").c_str()));
    for (const char* menu : {"Vendor", "Vendor/Sub"}) {
        // Both Vendor and a folder below it are refused for creating and for removing, since they
        // would reach autostart.
        EXPECT_FALSE(create_os_menu_shortcut(1, "bin/game", nullptr, "Game", menu, nullptr, nullptr, &top)) << menu;
        EXPECT_EQ(-1, remove_os_menu_shortcut("Game", menu)) << menu;
    }
    // Nothing reached autostart through the link.
    EXPECT_TRUE(names_in(autostart).empty());
    // The applications folder itself may be a link the user made: entries
    // go where it leads.
    std::string own = home.path() + "/own-applications";
    std::filesystem::create_directories(own);
    std::filesystem::remove(applications + "/Vendor");
    std::filesystem::remove(applications);
    // The applications folder is replaced by a link to another folder, which is followed.
    ASSERT_EQ(0, symlink(own.c_str(), applications.c_str()));
    EXPECT_TRUE(create_os_menu_shortcut(1, "bin/game", nullptr, "Game", "Vendor", nullptr, nullptr, &top));
    EXPECT_TRUE(exists(own + "/Vendor/Game.desktop"));
}

// An entry's path, folder and file name together, stays below 2048 bytes,
// and each part within a name's 255: anything longer is refused with its
// reason before any folder is made. One byte less is written.
TEST_F(ShortcutsTest, AnEntryWhosePathIsTooLongIsRefusedBeforeAnyFolderIsMade) {
    std::string real_home;
    // Lengths are measured on the resolved path, the one actually written to, which may be longer
    // than home.path() if it passes through links.
    ASSERT_TRUE(resolved_native_path(home.path().c_str(), &real_home));
    const std::string real_applications = real_home + "/.local/share/applications";
    // A menu folder that makes "<applications>/<menu>/L.desktop" total bytes.
    auto menu_of_length = [&](size_t total) {
        // "//L.desktop" counts the two separators and the file name; with a 40-byte applications
        // path and total 2048, left is 1997.
        size_t left = total - real_applications.size() - std::string("//L.desktop").size();
        std::string menu;
        // Each step adds 200 'a's and a '/' (201 bytes) until the rest fits in one part: from
        // 1997, nine steps leave 188, so the menu is 1997 bytes and the full path is 2048.
        for (; left > 255; left -= 201) menu += std::string(200, 'a') + "/";
        return menu + std::string(left, 'b');
    };
    std::string nine;
    // Nine 240-byte parts and eight separators make 2168 bytes, too long by themselves although
    // each part fits.
    for (int i = 0; i < 9; ++i) nine += (i ? "/" : "") + std::string(240, 'p');
    const std::string path_too_long = "its entry's path would be longer than a path may be";
    const struct {
        std::string menu;
        std::string reason;
    } rows[] = {
        {nine, path_too_long},
        {menu_of_length(2048), path_too_long},
        {"Vendor/" + std::string(256, 'x'), "a part of its menu folder is longer than a name may be"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.menu.size());
        EXPECT_EQ(row.reason, shortcut_refusal(1, "bin/game", "L", row.menu.c_str(), &top));
        EXPECT_FALSE(create_os_menu_shortcut(1, "bin/game", nullptr, "L", row.menu.c_str(), nullptr, nullptr, &top));
        EXPECT_TRUE(names_in(applications).empty());
    }
    // The desktop folder counts as the menu folder does.
    setenv("XDG_DESKTOP_DIR", (home.path() + "/" + nine).c_str(), 1);
    EXPECT_EQ(path_too_long, shortcut_refusal(1, "bin/game", "L", nullptr, &top));
    EXPECT_FALSE(create_desktop_shortcut(1, "bin/game", nullptr, "L", nullptr, nullptr, &top));
    unsetenv("XDG_DESKTOP_DIR");
    // The refusal came before any folder was made, not even the path's first part.
    EXPECT_FALSE(exists(home.path() + "/" + std::string(240, 'p')));

    // One byte shorter than the limit is accepted and written.
    const std::string fits = menu_of_length(2047);
    EXPECT_EQ("", shortcut_refusal(1, "bin/game", "L", fits.c_str(), &top));
    EXPECT_TRUE(create_os_menu_shortcut(1, "bin/game", nullptr, "L", fits.c_str(), nullptr, nullptr, &top));
    EXPECT_TRUE(exists(real_applications + "/" + fits + "/L.desktop"));
}

TEST_F(ShortcutsTest, NoEntryHoldsARelativeTarget) {
    // A relative folder is refused just as a missing one is.
    FOLDER relative("bin");
    struct CASE {
        INT_U8 type;
        const char* target;
        const FOLDER* folder;
    } refused[] = {
        {1, "game", nullptr}, {3, "readme.txt", nullptr}, {2, "index.html", nullptr},
        {1, "game", &relative}, {2, "c:/index.html", nullptr}, {1, "http://example.com/", nullptr},
    };
    for (const CASE& c : refused) {
        SCOPED_TRACE(c.target);
        EXPECT_FALSE(create_desktop_shortcut(c.type, c.target, nullptr, "Rel", nullptr, nullptr, c.folder));
        EXPECT_FALSE(create_os_menu_shortcut(c.type, c.target, nullptr, "Rel", "M", nullptr, nullptr, c.folder));
        EXPECT_NE("", shortcut_refusal(c.type, c.target, "Rel", nullptr, c.folder));
        std::string text;
        EXPECT_FALSE(shortcut_entry_text(c.type, c.target, nullptr, "Rel", &text));
    }
    EXPECT_FALSE(exists(desktop + "/Rel.desktop"));
    EXPECT_FALSE(exists(applications + "/M/Rel.desktop"));
    // An absolute target needs no folder; a web address is a link's target.
    EXPECT_EQ("", shortcut_refusal(1, (app + "/bin/game").c_str(), "Abs", nullptr, nullptr));
    EXPECT_TRUE(create_desktop_shortcut(1, (app + "/bin/game").c_str(), nullptr, "Abs", nullptr, nullptr, nullptr));
    // A web address needs no folder either when it is a type 2 target.
    EXPECT_TRUE(create_desktop_shortcut(2, "https://example.com/", nullptr, "Web", nullptr, nullptr, nullptr));
}

} // namespace
