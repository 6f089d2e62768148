/*
 * Tests FOLDER navigation and file operations against a real temporary folder. It covers entering
 * and leaving folders, the single root drive, opening, listing and pattern scans, delete, rename
 * and copy, mode bits, recursive removal that never follows symbolic links, the conversion between
 * internal names and UTF-8 on disk, and system folder lookups under a temporary home. The fixture
 * sets the program file path to prog.exe inside the temporary folder and clears it in TearDown;
 * the application folder and the default sub-folder name are derived from that path. Folder paths
 * are compared as plain strings, so the expected values show exactly how each call builds them.
 */
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/stored_name.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Uses lstat, so a symbolic link counts as existing in its own right and is never followed.
bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The ASSERT ends only this helper, not the calling test.
void make_dir(const std::string& p) { ASSERT_EQ(0, mkdir(p.c_str(), 0755)) << p; }

class FileSystemTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR tmp;
    // Starts from an empty path; SetUp points it at the temporary folder.
    FOLDER dir{""};

    void SetUp() override {
        // The application folder and the default sub-folder name come from this path, so tests see
        // tmp and "prog".
        set_program_file_path(tmp.file("prog.exe").c_str());
        ASSERT_TRUE(dir.set_native(tmp.path().c_str()));
    }
    void TearDown() override { set_program_file_path(nullptr); }

    // Collects each scan result as a name, prefixed "d:" for folders; a failed open records a test
    // failure and gives an empty set.
    std::set<std::string> scan(const char* pattern, bool hidden, INT_S32 mode, bool folders_too) {
        std::set<std::string> names;
        FOLDER_SCAN* s = folder_scan_open(&dir, pattern, hidden, mode, folders_too);
        EXPECT_NE(nullptr, s);
        if (!s) return names;
        FOLDER_SCAN_ITEM item;
        while (folder_scan_next(s, &item)) names.insert(std::string(item.is_folder ? "d:" : "") + item.name);
        folder_scan_close(s);
        return names;
    }
};

TEST_F(FileSystemTest, ParentAndEnter) {
    FOLDER f(dir);
    // true creates the folder if it is missing.
    ASSERT_TRUE(f.enter("games", true));
    EXPECT_EQ(tmp.file("games"), f.path);
    EXPECT_TRUE(f.parent());
    EXPECT_EQ(tmp.path(), f.path);

    FOLDER root("/");
    EXPECT_FALSE(root.parent());
    FOLDER top("/tmp");
    EXPECT_TRUE(top.parent());
    EXPECT_STREQ("/", top.path);

    // Create makes one level only; a '\\' is a separator.
    EXPECT_FALSE(f.enter("a\\b", true));
    // A failed enter leaves the path as it was.
    EXPECT_EQ(tmp.path(), f.path);
    EXPECT_TRUE(f.enter("a", true));
    EXPECT_TRUE(f.enter("..", false));
    // ".." is appended literally, not resolved.
    EXPECT_EQ(tmp.file("a/.."), f.path);
    EXPECT_FALSE(f.enter(nullptr, true));

    EXPECT_FALSE(f.set_native(tmp.file("none").c_str()));
    // A trailing slash is dropped.
    EXPECT_TRUE(f.set_native((tmp.path() + "/games/").c_str()));
    EXPECT_EQ(tmp.file("games"), f.path);
    EXPECT_TRUE(FOLDER::is_directory(f.path));
    EXPECT_FALSE(FOLDER::is_directory(tmp.file("none").c_str()));
    FOLDER same(tmp.file("games").c_str()), other(tmp.file("Games").c_str());
    EXPECT_TRUE(f.equals(&same));
    // Paths compare case-sensitively, so games and Games differ.
    EXPECT_FALSE(f.equals(&other));

    EXPECT_EQ(tmp.file("games/x.txt"), std::string(f.get_path("x.txt")));
    EXPECT_STREQ("games", f.get_name());
    // The root joins a name without a doubled slash.
    EXPECT_STREQ("/x", root.get_path("x"));
}

TEST_F(FileSystemTest, OneDrive) {
    // The only drive is the root "/"; index 1 is out of range and gives null.
    EXPECT_EQ(1, drive_count());
    EXPECT_STREQ("/", drive_root_text(0));
    EXPECT_EQ(nullptr, drive_root_text(1));
    EXPECT_EQ(0, drive_type(0));
    FOLDER f(dir);
    EXPECT_EQ(0, f.get_drive_index());
    // A bad drive index fails and leaves the path unchanged; drive 0 moves the folder to the root.
    EXPECT_FALSE(f.set_drive(1));
    EXPECT_EQ(tmp.path(), f.path);
    EXPECT_TRUE(f.set_drive(0));
    EXPECT_STREQ("/", f.path);
}

TEST_F(FileSystemTest, OpenForUpdateCreatesAndDotNamesAreHidden) {
    // Read mode does not create the file; update mode "r+b" does.
    EXPECT_EQ(nullptr, dir.open_file(".settings", "rb"));
    FILE* f = dir.open_file(".settings", "r+b");
    ASSERT_NE(nullptr, f);
    fputs("x", f);
    close_file(f);
    FILE_INFO info;
    ASSERT_TRUE(dir.get_file_info(".settings", &info));
    // A leading dot makes the file hidden, so a scan shows it only when hidden files are asked
    // for.
    EXPECT_EQ(1, info.hidden);
    EXPECT_EQ(1u, info.size);
    EXPECT_TRUE(dir.file_exists(".settings"));
    EXPECT_FALSE(dir.file_exists(nullptr));
    EXPECT_EQ(std::set<std::string>{}, scan(nullptr, false, 0, false));
    EXPECT_EQ(std::set<std::string>{".settings"}, scan(nullptr, true, 0, false));
}

TEST_F(FileSystemTest, UpdateNeverTruncatesAnExistingFile) {
    ASSERT_TRUE(write_file_bytes(tmp.file("keep.bin"), {1, 2, 3}));
    FILE* f = dir.open_file("keep.bin", "r+b");
    ASSERT_NE(nullptr, f);
    close_file(f);
    EXPECT_EQ(read_file_bytes(tmp.file("keep.bin")), (std::vector<unsigned char>{1, 2, 3}));
    // A folder in the file's place cannot be opened for update and is not
    // replaced by an empty file either.
    ASSERT_EQ(0, mkdir(tmp.file("taken").c_str(), 0700));
    // The open fails, and the stat below confirms that the folder is still a folder.
    EXPECT_EQ(nullptr, dir.open_file("taken", "r+b"));
    struct stat st;
    ASSERT_EQ(0, stat(tmp.file("taken").c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FileSystemTest, ScanPatterns) {
    write_file_bytes(tmp.file("A.PNG"), {1});
    write_file_bytes(tmp.file("b.png"), {1});
    write_file_bytes(tmp.file("c.txt"), {1});
    make_dir(tmp.file("sub"));
    make_dir(tmp.file("x.png"));
    // With the last argument false every folder is listed whatever the pattern; with true a folder
    // must match like a file, so only x.png stays.
    EXPECT_EQ((std::set<std::string>{"A.PNG", "b.png", "d:sub", "d:x.png"}), scan(".png", false, 1, false));
    EXPECT_EQ((std::set<std::string>{"A.PNG", "b.png", "d:x.png"}), scan(".png", false, 1, true));

    // Each case gives a pattern, a match mode and the files it must match.
    struct {
        const char* pattern;
        INT_S32 mode;
        std::set<std::string> files;
    } cases[] = {
        {".png", 0, {"b.png"}},
        {"a", 2, {}},
        {"a", 3, {"A.PNG"}},
        {"PN", 4, {"A.PNG"}},
        {"pn", 5, {"A.PNG", "b.png"}},
        {"c.txt", 6, {"c.txt"}},
        {"C.TXT", 6, {}},
        {"C.TXT", 7, {"c.txt"}},
        {".txt", 99, {"c.txt"}},
        {"", 6, {"A.PNG", "b.png", "c.txt"}},
    };
    for (auto& c : cases) {
        std::set<std::string> got;
        // Folders, the "d:" names, are left out, so only files are compared.
        for (const std::string& n : scan(c.pattern, false, c.mode, true))
            if (n.rfind("d:", 0) != 0) got.insert(n);
        EXPECT_EQ(c.files, got) << c.pattern << " mode " << c.mode;
    }
    FOLDER missing(tmp.file("none").c_str());
    // Scanning a folder that does not exist gives null.
    EXPECT_EQ(nullptr, folder_scan_open(&missing, nullptr, false, 0, false));
}

TEST_F(FileSystemTest, ListAppendsAndSelects) {
    write_file_bytes(tmp.file("one.txt"), std::vector<unsigned char>(5, 'x'));
    write_file_bytes(tmp.file("two.txt"), {1});
    write_file_bytes(tmp.file(".hid.txt"), {1});
    make_dir(tmp.file("sub"));
    // Read-only for everyone, which list reports as read_only.
    chmod(tmp.file("two.txt").c_str(), 0444);

    FOLDER_ENTRY* entries = nullptr;
    INT_S32 count = 0;
    // Only non-hidden files ending in ".txt" are taken, so .hid.txt and sub are left out.
    dir.list(false, false, false, &entries, &count, ".txt", 0, 1, 1);
    ASSERT_EQ(2, count);
    // Sorted by name so the checks below don't depend on directory order.
    std::sort(entries, entries + count,
              [](const FOLDER_ENTRY& a, const FOLDER_ENTRY& b) { return strcmp(a.name, b.name) < 0; });
    EXPECT_STREQ("one.txt", entries[0].name);
    EXPECT_EQ(5u, entries[0].size);
    EXPECT_EQ(0, entries[0].read_only);
    EXPECT_EQ(1, entries[1].read_only);
    EXPECT_EQ(0, entries[1].is_folder);
    // Each entry carries the folder it was listed from.
    EXPECT_EQ(tmp.path(), entries[1].folder.path);

    dir.list(true, false, true, &entries, &count, nullptr, 0, 10, 5);
    ASSERT_EQ(3, count);
    EXPECT_STREQ("one.txt", entries[0].name);
    EXPECT_STREQ("sub", entries[2].name);
    EXPECT_EQ(1, entries[2].is_folder);

    dir.list(false, true, false, &entries, &count, nullptr, 0, 0, 0);
    EXPECT_EQ(3, count);
    // Frees the array and sets the caller's pointer to null.
    free_folder_entries(&entries);
    EXPECT_EQ(nullptr, entries);
}

TEST_F(FileSystemTest, DeleteRenameCopy) {
    write_file_bytes(tmp.file("a"), {1, 2, 3});
    EXPECT_TRUE(dir.delete_file("a"));
    EXPECT_FALSE(exists(tmp.file("a")));
    // Deleting a file that is already gone fails.
    EXPECT_FALSE(dir.delete_file("a"));
    // The running program's own file counts as deleted.
    EXPECT_TRUE(dir.delete_file("prog.exe"));

    write_file_bytes(tmp.file("src"), {1, 2, 3});
    write_file_bytes(tmp.file("dst"), {9});
    // Copying overwrites the existing target with the source's bytes.
    EXPECT_TRUE(copy_folder_file(&dir, "src", &dir, "dst"));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), read_file_bytes(tmp.file("dst")));

    // Renaming onto an existing name fails and leaves the source in place.
    EXPECT_FALSE(dir.rename_file("src", &dir, "dst"));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), read_file_bytes(tmp.file("src")));
    FOLDER sub(dir);
    ASSERT_TRUE(sub.enter("sub", true));
    // Renaming into another folder moves the file.
    EXPECT_TRUE(dir.rename_file("src", &sub, "moved"));
    EXPECT_FALSE(exists(tmp.file("src")));
    EXPECT_TRUE(exists(tmp.file("sub/moved")));
}

TEST_F(FileSystemTest, InfoAndModes) {
    write_file_bytes(tmp.file("f"), std::vector<unsigned char>(2048, 0));
    FILE_INFO info;
    ASSERT_TRUE(dir.get_file_info("f", &info));
    EXPECT_EQ(0, info.is_folder);
    EXPECT_EQ(0x1A0, info.mode);
    // 2048 bytes is shown as 2.0 k.
    EXPECT_STREQ("2.0 k", file_size_text(&info));
    EXPECT_FALSE(dir.get_file_info("none", &info));

    EXPECT_TRUE(dir.set_file_mode("f", FILE_MODE_READABLE | FILE_MODE_ARCHIVE));
    ASSERT_TRUE(dir.get_file_info("f", &info));
    EXPECT_EQ(0x120, info.mode);
    // Setting readable and writable restores the mode first read.
    EXPECT_TRUE(dir.set_file_mode("f", FILE_MODE_READABLE | FILE_MODE_WRITABLE));
    ASSERT_TRUE(dir.get_file_info("f", &info));
    EXPECT_EQ(0x1A0, info.mode);

    make_dir(tmp.file("d"));
    ASSERT_TRUE(dir.get_file_info("d", &info));
    EXPECT_EQ(1, info.is_folder);
    EXPECT_EQ(0x180, info.mode);

    // A read-only mode leaves a folder writable, so it still takes new files.
    EXPECT_TRUE(dir.set_file_mode("d", FILE_MODE_READABLE));
    struct stat st;
    ASSERT_EQ(0, stat(tmp.file("d").c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 0777);
}

// A size moves up a unit only when it is strictly above 1024 of the current one: 1024 stays
// "1024.0 b", 2048 gives "2.0 k", and exactly 1073741824 stays "1024.0 M" while one byte more
// gives "1.0 G".
TEST(FileSizeText, Units) {
    struct {
        INT_U32 size;
        const char* text;
    } cases[] = {
        {1, "1.0 b"},           {1024, "1024.0 b"},       {2048, "2.0 k"},
        {1048577, "1.0 M"},     {1073741825u, "1.0 G"},   {1073741824u, "1024.0 M"},
    };
    for (auto& c : cases) {
        FILE_INFO info{};
        info.size = c.size;
        EXPECT_STREQ(c.text, file_size_text(&info)) << c.size;
    }
    FILE_INFO info{};
    // A modified time of 365 days in seconds must format as non-empty text with no newline.
    info.modified = 86400 * 365;
    std::string t = file_time_text(&info);
    EXPECT_FALSE(t.empty());
    EXPECT_EQ(std::string::npos, t.find('\n'));
}

TEST_F(FileSystemTest, EmptyingNeverFollowsLinks) {
    make_dir(tmp.file("victim"));
    write_file_bytes(tmp.file("victim/keep"), {1});
    make_dir(tmp.file("box"));
    make_dir(tmp.file("box/sub"));
    write_file_bytes(tmp.file("box/sub/.hidden"), {1});
    write_file_bytes(tmp.file("box/file"), {1});
    // Links to victim are placed inside box, inside box/sub, and beside box as alias.
    ASSERT_EQ(0, symlink(tmp.file("victim").c_str(), tmp.file("box/link").c_str()));
    ASSERT_EQ(0, symlink(tmp.file("victim").c_str(), tmp.file("box/sub/link").c_str()));
    ASSERT_EQ(0, symlink(tmp.file("victim").c_str(), tmp.file("alias").c_str()));

    // A link named as the folder to remove is not followed either.
    EXPECT_FALSE(dir.remove_folder("alias", true));
    EXPECT_TRUE(exists(tmp.file("victim/keep")));

    // empty removes everything inside box, the hidden file and the links included, but keeps box
    // itself; victim's file survives.
    EXPECT_TRUE(dir.empty("box"));
    EXPECT_TRUE(exists(tmp.file("box")));
    EXPECT_FALSE(exists(tmp.file("box/sub")));
    EXPECT_FALSE(exists(tmp.file("box/link")));
    EXPECT_TRUE(exists(tmp.file("victim/keep")));

    make_dir(tmp.file("box/again"));
    ASSERT_EQ(0, symlink(tmp.file("victim").c_str(), tmp.file("box/again/l").c_str()));
    // Without the recursive flag a non-empty folder is not removed; with it the whole tree goes,
    // and links are removed rather than followed.
    EXPECT_FALSE(dir.remove_folder("box", false));
    EXPECT_TRUE(dir.remove_folder("box", true));
    EXPECT_FALSE(exists(tmp.file("box")));
    EXPECT_TRUE(exists(tmp.file("victim/keep")));
    // Emptying a folder that no longer exists fails.
    EXPECT_FALSE(dir.empty("box"));
}

TEST_F(FileSystemTest, NamesMeetTheFileSystemAsUtf8) {
    // Latin-1 byte and a wide-character run.
    const char* internal = "caf\xE9 \x01,4E2D\x01";
    // Going out, the Latin-1 byte and the wide run become UTF-8; coming back, the same internal
    // text returns.
    EXPECT_EQ("caf\xC3\xA9 \xE4\xB8\xAD", internal_to_native(internal));
    EXPECT_EQ(internal, native_to_internal("caf\xC3\xA9 \xE4\xB8\xAD"));
    // A character needing two 16-bit units appears in the run as two comma-separated hex units, in
    // both directions.
    EXPECT_EQ("\x01,D83D,DE00\x01", native_to_internal("\xF0\x9F\x98\x80"));
    EXPECT_EQ("\xF0\x9F\x98\x80", internal_to_native("\x01,D83D,DE00\x01"));
    // A backslash becomes '/' on the way out.
    EXPECT_EQ("a/b", internal_to_native("a\\b"));
    // Bytes that are not UTF-8 stand for themselves.
    EXPECT_EQ("\xFF", native_to_internal("\xFF"));

    // Creating a file by its internal name puts the UTF-8 name on disk, and listing gives the
    // internal name back.
    FILE* f = dir.open_file(internal, "wb");
    ASSERT_NE(nullptr, f);
    close_file(f);
    EXPECT_TRUE(exists(tmp.file("caf\xC3\xA9 \xE4\xB8\xAD")));
    FOLDER_ENTRY* entries = nullptr;
    INT_S32 count = 0;
    dir.list(false, false, false, &entries, &count, nullptr, 0, 4, 4);
    ASSERT_EQ(1, count);
    EXPECT_STREQ(internal, entries[0].name);
    free_folder_entries(&entries);
}

// A name on disk spelt with overlong UTF-8 is listed as the bytes it is,
// never as the "." or "/" it spells the long way.
TEST_F(FileSystemTest, OverlongAndOtherInvalidUtf8StandsForItsBytes) {
    const std::vector<std::pair<std::string, std::string>> decoded = {
        // Invalid: overlong '.', '/' and U+0000, surrogates, past U+10FFFF.
        {"\xE0\x80\xAE", "\xE0\x80\xAE"},
        {"\xE0\x80\xAF", "\xE0\x80\xAF"},
        {"\xF0\x80\x80\xAE", "\xF0\x80\x80\xAE"},
        {"\xE0\x9F\xBF", "\xE0\x9F\xBF"},
        {"\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF"},
        {"\xED\xA0\x80", "\xED\xA0\x80"},
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        // The least and greatest forms of each length still read.
        {"\xC2\x80", "\x80"},
        {"\xE0\xA0\x80", "\x01,0800\x01"},
        {"\xED\x9F\xBF\xEE\x80\x80", "\x01,D7FF,E000\x01"},
        {"\xF0\x90\x80\x80", "\x01,D800,DC00\x01"},
        {"\xF4\x8F\xBF\xBF", "\x01,DBFF,DFFF\x01"},
    };
    // Invalid sequences come through as their raw bytes; valid ones decode, with a character that
    // fits one byte given as that byte and others as a hex run.
    for (const auto& d : decoded) EXPECT_EQ(d.second, native_to_internal(d.first.c_str())) << d.first;

    const std::string dots = "\xE0\x80\xAE\xE0\x80\xAE";
    const std::string climb = "a\xE0\x80\xAF..\xE0\x80\xAF" "etc";
    // Creates both invalid names directly with fopen, so no name conversion touches them.
    for (const std::string& name : {dots, climb}) {
        FILE* f = fopen(tmp.file(name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fclose(f);
    }
    // Listed, they would not lead back to themselves: they are not offered.
    FILE* f = fopen(tmp.file("plain").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fclose(f);
    FOLDER_ENTRY* entries = nullptr;
    INT_S32 count = 0;
    // Of the three files only the plain one is listed.
    dir.list(false, false, false, &entries, &count, nullptr, 0, 4, 4);
    ASSERT_EQ(1, count);
    EXPECT_STREQ("plain", entries[0].name);
    free_folder_entries(&entries);
}

TEST_F(FileSystemTest, SystemFolders) {
    FOLDER f(dir);
    // Without create the application's sub-folder must exist.
    EXPECT_FALSE(get_system_folder(&f, SYSTEM_FOLDER_USER_DATA, "Game", false));
    // A failed lookup leaves the folder unchanged.
    EXPECT_EQ(tmp.path(), f.path);
    ASSERT_TRUE(get_system_folder(&f, SYSTEM_FOLDER_USER_DATA, "Game", true));
    // User data lives under the home's .local/share.
    EXPECT_EQ(home.path() + "/.local/share/Game", f.path);

    // The program's name without ".exe" is the default sub-folder.
    ASSERT_TRUE(get_system_folder(&f, SYSTEM_FOLDER_USER_PREFS, nullptr, true));
    EXPECT_EQ(home.path() + "/Documents/prog", f.path);
    // The application folder is the program's own folder.
    ASSERT_TRUE(get_system_folder(&f, SYSTEM_FOLDER_APP, nullptr, false));
    EXPECT_EQ(tmp.path(), f.path);
    // An unlisted folder type fails, and so does ".." as the sub-folder name.
    EXPECT_FALSE(get_system_folder(&f, static_cast<SYSTEM_FOLDER_TYPE>(9), "Game", true));
    EXPECT_FALSE(get_system_folder(&f, SYSTEM_FOLDER_USER_DATA, "..", true));
    // Judged as it will be used: escaped, ".." and '/' walk out just the same.
    for (const char* name : {"..", "a/b", "a\\b"}) {
        EXPECT_FALSE(get_system_folder(&f, SYSTEM_FOLDER_USER_DATA, escaped(name).c_str(), true)) << name;
        EXPECT_FALSE(get_system_folder_planned(&f, SYSTEM_FOLDER_USER_DATA, escaped(name).c_str())) << name;
    }
    struct stat st;
    // Nothing was created for "a/b" under the data folder.
    EXPECT_NE(stat((home.path() + "/.local/share/a").c_str(), &st), 0);

    // An absolute XDG variable is honoured, a relative one ignored.
    std::string data = home.path() + "/xdgdata";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    ASSERT_TRUE(get_system_folder(&f, SYSTEM_FOLDER_USER_APP, "Game", true));
    EXPECT_EQ(data + "/Game", f.path);
    setenv("XDG_DATA_HOME", "relative", 1);
    // A relative XDG_DATA_HOME is ignored, and the home's .local/share is used instead.
    ASSERT_TRUE(get_system_folder(&f, SYSTEM_FOLDER_USER_APP, "Game", false));
    EXPECT_EQ(home.path() + "/.local/share/Game", f.path);
    unsetenv("XDG_DATA_HOME");

    // With an empty program path there is no application folder, and the preferences folder uses a
    // fixed fallback name in place of the program's.
    set_program_file_path("");
    EXPECT_FALSE(get_system_folder(&f, SYSTEM_FOLDER_APP, nullptr, false));
    ASSERT_TRUE(get_system_folder(&f, SYSTEM_FOLDER_USER_PREFS, nullptr, true));
    EXPECT_EQ(home.path() + "/Documents/VEXO Application", f.path);
}

} // namespace
