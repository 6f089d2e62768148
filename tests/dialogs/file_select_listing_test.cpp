/*
 * Tests how the file selector lists and names entries. file_select_list fills separate folder and
 * file vectors sorted by name, filtered by mode, extension and the hidden flag, and offers only
 * names that lead back to their own entry. file_select_location_chain gives a folder's components
 * from the innermost up to the root. file_select_places gives the root, then home and the user
 * folders that exist. The last tests check which names count as a single component and how an
 * extension is appended into a fixed-size buffer. TEMP_HOME and TEMP_DIR give each fixture test a
 * scratch home and a scratch folder.
 */
#include "dialogs/file_select_listing.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the names, so whole listings compare as vectors of strings.
std::vector<std::string> names_of(const std::vector<FILE_SELECT_ENTRY>& entries) {
    std::vector<std::string> out;
    for (const FILE_SELECT_ENTRY& e : entries) out.push_back(e.name);
    return out;
}

class FileSelectListing : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    void SetUp() override {
        // Folders "b", "A", "c" and hidden ".git", plus six two-byte files, two of them hidden.
        for (const char* d : {"b", "A", "c", ".git"}) ASSERT_EQ(mkdir(dir.file(d).c_str(), 0755), 0);
        for (const char* f : {"setup.xml", "SETUP.XML", "Zeta.xml", "a.txt", ".hidden.xml", ".xml"})
            ASSERT_TRUE(write_file_bytes(dir.file(f), {'x', 'y'}));
    }
};

TEST_F(FileSelectListing, FoldersThenFilesByModeExtensionAndHiddenSortedByName) {
    struct CASE {
        INT_U8 mode;
        const char* extension;
        bool hidden;
        std::vector<std::string> folders, files;
    };
    // Folders sort by name ignoring case, with '.' names first when hidden names are shown.
    const std::vector<std::string> plain = {"A", "b", "c"};
    const CASE cases[] = {
        {FILE_SELECT_EXISTING_FILE, "", false, plain, {"a.txt", "SETUP.XML", "setup.xml", "Zeta.xml"}},
        {FILE_SELECT_NEW_FILE, nullptr, false, plain, {"a.txt", "SETUP.XML", "setup.xml", "Zeta.xml"}},
        // case-sensitive suffix; a name that is the suffix alone still ends with it
        {FILE_SELECT_NEW_FILE, ".xml", false, plain, {"setup.xml", "Zeta.xml"}},
        {FILE_SELECT_EXISTING_FILE, ".xml", true, {".git", "A", "b", "c"}, {".hidden.xml", ".xml", "setup.xml", "Zeta.xml"}},
        {FILE_SELECT_FOLDER, "", false, plain, {}},
    };
    FOLDER folder(dir.path().c_str());
    for (const CASE& c : cases) {
        std::vector<FILE_SELECT_ENTRY> folders, files;
        ASSERT_TRUE(file_select_list(folder, c.mode, c.extension, c.hidden, &folders, &files));
        EXPECT_EQ(names_of(folders), c.folders) << int(c.mode) << " " << (c.extension ? c.extension : "null");
        EXPECT_EQ(names_of(files), c.files) << int(c.mode) << " " << (c.extension ? c.extension : "null");
    }
    std::vector<FILE_SELECT_ENTRY> folders, files;
    // A whole name used as the extension matches just that file. Its info holds the two bytes
    // written and is_folder 0, while folders have is_folder 1.
    ASSERT_TRUE(file_select_list(folder, FILE_SELECT_NEW_FILE, "Zeta.xml", false, &folders, &files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].info.size, 2u);
    EXPECT_EQ(files[0].info.is_folder, 0);
    EXPECT_EQ(folders[0].info.is_folder, 1);

    FOLDER missing((dir.path() + "/gone").c_str());
    // The failed call also empties both vectors, which still held the previous listing.
    EXPECT_FALSE(file_select_list(missing, FILE_SELECT_EXISTING_FILE, "", false, &folders, &files));
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(files.empty());
}

// A name is offered only when it leads back to its own entry: Latin-1
// "caf\xE9" would open the UTF-8 "café" beside it, the others nothing.
TEST_F(FileSelectListing, EveryListedNameOpensItsOwnEntry) {
    const std::string pick = dir.file("pick");
    ASSERT_EQ(mkdir(pick.c_str(), 0755), 0);
    const std::vector<std::string> on_disk = {"caf\xE9", "caf\xC3\xA9", "x\xFF", "\xE0\x80\xAE\xE0\x80\xAE",
                                              "back\\x", "plain", "tab\tname"};
    std::set<ino_t> made;
    for (const std::string& name : on_disk) {
        ASSERT_EQ(mkdir((pick + "/" + name).c_str(), 0755), 0) << name;
        ASSERT_TRUE(write_file_bytes(pick + "/" + name + ".txt", {'f'})) << name;
        struct stat st;
        ASSERT_EQ(stat((pick + "/" + name).c_str(), &st), 0);
        made.insert(st.st_ino);
    }
    FOLDER folder(pick.c_str());
    std::vector<FILE_SELECT_ENTRY> folders, files;
    // Hidden entries are shown, yet only three of the seven names are listed, each once as a
    // folder and once as a file.
    ASSERT_TRUE(file_select_list(folder, FILE_SELECT_EXISTING_FILE, "", true, &folders, &files));
    EXPECT_EQ(names_of(folders), (std::vector<std::string>{"caf\xE9", "plain", "tab\tname"}));
    EXPECT_EQ(names_of(files), (std::vector<std::string>{"caf\xE9.txt", "plain.txt", "tab\tname.txt"}));
    std::set<ino_t> opened;
    for (const FILE_SELECT_ENTRY& e : folders) {
        FOLDER entered = folder;
        // Entering by the listed name must reach one of the folders made here, and no two listed
        // names may reach the same one.
        ASSERT_TRUE(entered.enter(e.name.c_str(), false)) << e.name;  // as a click on it does
        struct stat st;
        // The folder keeps its path in internal form, so it is converted to the native form before
        // stat.
        ASSERT_EQ(stat(internal_to_native(entered.path).c_str(), &st), 0) << e.name;
        EXPECT_TRUE(made.count(st.st_ino)) << e.name;
        EXPECT_TRUE(opened.insert(st.st_ino).second) << e.name << " opens an entry another name opens";
    }
    // "café" is the UTF-8 one.
    struct stat utf8;
    ASSERT_EQ(stat((pick + "/caf\xC3\xA9").c_str(), &utf8), 0);
    EXPECT_TRUE(opened.count(utf8.st_ino));
}

TEST_F(FileSelectListing, LocationChainRunsFromTheFolderUpToTheRoot) {
    ASSERT_EQ(mkdir(dir.file("b/deep").c_str(), 0755), 0);
    FOLDER folder(dir.file("b/deep").c_str());
    std::vector<std::string> chain;
    file_select_location_chain(folder, &chain);
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain[0], "deep");
    EXPECT_EQ(chain[1], "b");
    EXPECT_EQ(chain.back(), "/");
    // Components of the scratch path, plus "b" and "deep". For /tmp/x: 2 slashes + 2 = 4, and the
    // root "/" makes the chain 5 long.
    size_t depth = std::count(dir.path().begin(), dir.path().end(), '/') + 2;
    EXPECT_EQ(chain.size(), depth + 1);

    // The root alone gives a chain holding just "/".
    file_select_location_chain(FOLDER("/"), &chain);
    EXPECT_EQ(chain, std::vector<std::string>{"/"});
}

TEST_F(FileSelectListing, PlacesAreTheDriveThenTheUsersFoldersThatExist) {
    ASSERT_EQ(mkdir((home.path() + "/Documents").c_str(), 0755), 0);
    std::vector<FILE_SELECT_PLACE> places;
    // Only Documents was created in the scratch home, so exactly three places come back: the root,
    // Home and Documents.
    file_select_places(&places);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].caption, "/");
    EXPECT_STREQ(places[0].folder.path, "/");
    EXPECT_EQ(places[0].drive_kind, 0);
    EXPECT_EQ(places[1].caption, "Home");
    EXPECT_EQ(std::string(places[1].folder.path), home.path());
    EXPECT_EQ(places[2].caption, "Documents");
    EXPECT_EQ(std::string(places[2].folder.path), home.path() + "/Documents");
}

TEST(FileSelectNames, OnlyOnePlainComponentIsAName) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {nullptr, false}, {"", false},     {".", false},     {"..", false},   {"a/b", false},
        {"/", false},     {"..\\x", false}, {"a\\", false},  {"x", true},     {"...", true},
        {".config", true}, {"new folder", true}, {"a..b", true},
    };
    // Null, empty, ".", ".." and anything holding '/' or '\\' are rejected. Dots elsewhere, spaces
    // and an embedded ".." are accepted.
    for (const auto& c : cases) EXPECT_EQ(file_select_name_is_component(c.name), c.ok) << (c.name ? c.name : "null");
}

TEST(FileSelectNames, ExtensionIsAppendedOnlyWhenMissingAndOnlyWhenItFits) {
    char out[16];
    const struct {
        const char* name;
        const char* extension;
        const char* result;
    } cases[] = {
        {"setup", ".xml", "setup.xml"},
        {"setup.xml", ".xml", "setup.xml"},
        {"SETUP.XML", ".xml", "SETUP.XML.xml"},
        {"setup", "", "setup"},
        {"setup", nullptr, "setup"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(file_select_name_with_extension(c.name, c.extension, out, sizeof out)) << c.name;
        EXPECT_STREQ(out, c.result);
    }
    // 11 + 4 + 1 = 16 fits exactly; one more does not and leaves nothing
    EXPECT_TRUE(file_select_name_with_extension("abcdefghijk", ".xml", out, sizeof out));
    EXPECT_STREQ(out, "abcdefghijk.xml");
    // Sixteen would be needed for the terminator here, but only 16 bytes exist for a 17-byte
    // result. The call fails and leaves an empty string.
    EXPECT_FALSE(file_select_name_with_extension("abcdefghijkl", ".xml", out, sizeof out));
    EXPECT_STREQ(out, "");
    // A zero-sized buffer always fails.
    EXPECT_FALSE(file_select_name_with_extension("a", ".xml", out, 0));
}

} // namespace
