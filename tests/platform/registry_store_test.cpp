/*
 * Tests the registry store, which keeps each key as a folder under the user's configuration
 * folder, in vexo/registry/<root name>, with the key's values in a values.txt file. The tests go
 * through the public open, create, set, query and delete calls. They then check the results both
 * through those calls and by reading the folders and files directly. Each fixture gets a fresh
 * TEMP_HOME, so every test starts with an empty store. Later tests cover the rules the store
 * keeps: key and value names ignore case, text is escaped, internal text becomes UTF-8 on disk,
 * unsafe key components are rejected, and symbolic links inside the store are refused.
 */
#include "platform/registry_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Key path with backslash separators; each component becomes one folder level.
const char UNINSTALL[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// lstat, so a link to a folder does not count as a folder.
bool is_dir(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class RegistryStoreTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    std::string machine;

    // The folder that REGISTRY_LOCAL_MACHINE keys are expected to live under.
    void SetUp() override { machine = home.path() + "/.config/vexo/registry/HKEY_LOCAL_MACHINE"; }

    std::string query(REGISTRY_KEY* key, const char* name) {
        char buffer[256];
        return registry_query_string(key, name, buffer, sizeof buffer) ? buffer : "<none>";
    }
};

// The install worker's steps: open the uninstall key, create the product's
// sub-key, set two texts.
TEST_F(RegistryStoreTest, UninstallEntryLandsInItsFolder) {
    // Opening does not create: before anything is made, the key cannot be found.
    EXPECT_EQ(nullptr, registry_open_key(REGISTRY_LOCAL_MACHINE, UNINSTALL));
    // Creating makes every missing level of the path at once.
    REGISTRY_KEY* made = registry_create_key(REGISTRY_LOCAL_MACHINE, UNINSTALL);
    ASSERT_NE(nullptr, made);
    registry_close_key(made);

    // Key names ignore case, as the install worker spells it "SOFTWARE".
    REGISTRY_KEY* uninstall =
        registry_open_key(REGISTRY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    ASSERT_NE(nullptr, uninstall);
    // A sub-key name is resolved relative to the already open key.
    REGISTRY_KEY* product = registry_create_sub_key(uninstall, "My Game 1.0");
    ASSERT_NE(nullptr, product);
    EXPECT_TRUE(registry_set_string(product, "DisplayName", "My Game 1.0"));
    EXPECT_TRUE(registry_set_string(product, "UninstallString", "/opt/My Game/uninstall"));
    registry_close_key(product);
    registry_close_key(uninstall);

    std::string folder = machine + "/Software/Microsoft/Windows/CurrentVersion/Uninstall/My Game 1.0";
    ASSERT_TRUE(is_dir(folder));
    // Only "Software" exists, so opening the key as "SOFTWARE" reused the folder spelled at
    // creation and did not make a second one.
    EXPECT_EQ(std::vector<std::string>{"Software"}, names_in(machine));
    // Each value is one line, name=type:data with "sz" for text, in the order the values were
    // first set.
    EXPECT_EQ("DisplayName=sz:My Game 1.0\nUninstallString=sz:/opt/My Game/uninstall\n",
              read_file_text(folder + "/values.txt"));
    EXPECT_EQ(std::vector<std::string>{"values.txt"}, names_in(folder)); // no temporary left

    // Every component and the value name are matched without regard to case.
    REGISTRY_KEY* again = registry_open_key(REGISTRY_LOCAL_MACHINE, "software\\microsoft\\windows\\"
                                                                    "currentversion\\uninstall\\MY GAME 1.0");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ("/opt/My Game/uninstall", query(again, "uninstallstring"));
    registry_close_key(again);

    // Each root has its own folder, so the key made under LOCAL_MACHINE is not found under
    // CURRENT_USER.
    EXPECT_EQ(nullptr, registry_open_key(REGISTRY_CURRENT_USER, UNINSTALL));
}

TEST_F(RegistryStoreTest, ValuesAreReplacedDeletedAndTyped) {
    REGISTRY_KEY* key =
        registry_create_key(REGISTRY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0");
    ASSERT_NE(nullptr, key);
    EXPECT_TRUE(registry_set_dword(key, "~MHz", 2400));
    EXPECT_TRUE(registry_set_string(key, "Name", "first"));
    EXPECT_TRUE(registry_set_string(key, "NAME", "second")); // same value, first spelling kept
    // The largest 32-bit value is stored and read back unchanged.
    EXPECT_TRUE(registry_set_dword(key, "Max", 0xFFFFFFFFu));

    INT_U32 mhz = 0;
    EXPECT_TRUE(registry_query_dword(key, "~mhz", &mhz));
    EXPECT_EQ(2400u, mhz);
    EXPECT_TRUE(registry_query_dword(key, "Max", &mhz));
    EXPECT_EQ(0xFFFFFFFFu, mhz);
    EXPECT_EQ("second", query(key, "Name"));
    // A query of the wrong type fails: a dword query on text fails, and so does a text query on a
    // dword.
    EXPECT_FALSE(registry_query_dword(key, "Name", &mhz));
    EXPECT_EQ("<none>", query(key, "~MHz"));
    EXPECT_EQ("<none>", query(key, "Missing"));

    // A 4-byte buffer gets "sec" and a terminator, while the reported length is the full 6
    // characters of "second".
    char small[4];
    size_t length = 0;
    EXPECT_TRUE(registry_query_string(key, "Name", small, sizeof small, &length));
    EXPECT_STREQ("sec", small);
    EXPECT_EQ(6u, length);

    // Deleting ignores case, and a second delete of the same value fails because it is gone.
    EXPECT_TRUE(registry_delete_value(key, "name"));
    EXPECT_FALSE(registry_delete_value(key, "Name"));
    // The remaining values keep their order, and dwords are written in decimal.
    EXPECT_EQ("~MHz=dword:2400\nMax=dword:4294967295\n",
              read_file_text(machine + "/Hardware/Description/System/CentralProcessor/0/values.txt"));
    registry_close_key(key);
}

TEST_F(RegistryStoreTest, EscapesSurviveTheTextFile) {
    REGISTRY_KEY* key = registry_create_key(REGISTRY_CURRENT_USER, "Software\\Vexo");
    ASSERT_NE(nullptr, key);
    const char* name = "a=b\\c\nd";
    const char* data = "x=y\\z\r\nnext:line=";
    EXPECT_TRUE(registry_set_string(key, name, data));
    EXPECT_TRUE(registry_set_string(key, "", "default"));
    EXPECT_EQ(data, query(key, name));
    EXPECT_EQ("default", query(key, ""));
    // In the file, '=', '\', newline and carriage return become \=, \\, \n and \r, while ':' is
    // left alone. The empty value name gives a line that starts with '='.
    EXPECT_EQ("a\\=b\\\\c\\nd=sz:x\\=y\\\\z\\r\\nnext:line\\=\n=sz:default\n",
              read_file_text(home.path() + "/.config/vexo/registry/HKEY_CURRENT_USER/Software/Vexo/values.txt"));
    registry_close_key(key);
}

TEST_F(RegistryStoreTest, NamesAndValuesMeetTheFileSystemAsUtf8) {
    // Internal text: 0xE9 is e-acute, a run carries the euro sign.
    REGISTRY_KEY* key = registry_create_key(REGISTRY_CURRENT_USER, "Software\\Caf\xE9 \x01,20AC\x01");
    ASSERT_NE(nullptr, key);
    EXPECT_TRUE(registry_set_string(key, "N\xE9", "\x01,20AC\x01 5"));
    // Folder names are the UTF-8 form of the internal key names.
    const std::string folder = home.path() + "/.config/vexo/registry/HKEY_CURRENT_USER/Software/Caf\xC3\xA9 \xE2\x82\xAC";
    EXPECT_EQ("N\xC3\xA9=sz:\xE2\x82\xAC 5\n", read_file_text(folder + "/values.txt"));
    EXPECT_EQ("\x01,20AC\x01 5", query(key, "N\xE9"));
    registry_close_key(key);
    // The same key found again by its internal name.
    key = registry_open_key(REGISTRY_CURRENT_USER, "Software\\Caf\xE9 \x01,20AC\x01");
    ASSERT_NE(nullptr, key);
    EXPECT_EQ("\x01,20AC\x01 5", query(key, "N\xE9"));
    registry_close_key(key);
    // Exactly one folder was made, and finding the key again did not add another.
    EXPECT_EQ(std::vector<std::string>{"Caf\xC3\xA9 \xE2\x82\xAC"},
              names_in(home.path() + "/.config/vexo/registry/HKEY_CURRENT_USER/Software"));
}

TEST_F(RegistryStoreTest, ReaderSkipsBrokenLinesAndAcceptsCrLf) {
    REGISTRY_KEY* key = registry_create_key(REGISTRY_LOCAL_MACHINE, "K");
    ASSERT_NE(nullptr, key);
    // Written straight to the file so the reader sees lines the store never writes. The junk line
    // has no '=', "12x" is not a number, "weird" is no known type, and 99999999999 does not fit in
    // 32 bits.
    std::string text = "junk\r\nA=sz:one\r\nB=dword:12x\r\nC=weird:1\r\n\r\nD=dword:99999999999\nE=dword:7\n";
    // The key was opened before this write, and its queries still see the new file.
    ASSERT_TRUE(write_file_bytes(machine + "/K/values.txt", std::vector<unsigned char>(text.begin(), text.end())));
    EXPECT_EQ("one", query(key, "A"));
    INT_U32 v = 0;
    EXPECT_FALSE(registry_query_dword(key, "B", &v));
    EXPECT_FALSE(registry_query_dword(key, "D", &v));
    // Broken lines are skipped, not fatal: the good line E after them still reads as 7.
    EXPECT_TRUE(registry_query_dword(key, "E", &v));
    EXPECT_EQ(7u, v);
    registry_close_key(key);
}

TEST_F(RegistryStoreTest, KeyComponentsMustBeSingleFolders) {
    REGISTRY_KEY* base = registry_create_key(REGISTRY_LOCAL_MACHINE, "Base");
    ASSERT_NE(nullptr, base);
    // Plain, and spelled with wide-character runs.
    const char* bad[] = {"..", ".", "a\\..\\..\\b", "a/b", "../b", "\\a", "a\\", "a\\\\b", "a\\.\\b", "..\\x",
                         "\x01,002E,002E\x01", "\x01,002E\x01", "a\\\x01,002E,002E\x01\\\x01,002E,002E\x01\\x",
                         "a\x01,002F\x01" "x", "a\x01,005C\x01" "x", "\x01,002E,002E,005C,002E,002E\x01"};
    // Every refused path must fail in all four calls: create, create_sub_key, open and delete.
    for (const char* path : bad) {
        EXPECT_EQ(nullptr, registry_create_key(REGISTRY_LOCAL_MACHINE, path)) << path;
        EXPECT_EQ(nullptr, registry_create_sub_key(base, path)) << path;
        EXPECT_EQ(nullptr, registry_open_key(REGISTRY_LOCAL_MACHINE, path)) << path;
        EXPECT_FALSE(registry_delete_key(REGISTRY_LOCAL_MACHINE, path)) << path;
    }
    // A null path is refused like the bad ones.
    EXPECT_EQ(nullptr, registry_create_key(REGISTRY_LOCAL_MACHINE, nullptr));
    // The refused calls created nothing: Base is empty and no other root folder appeared.
    EXPECT_EQ(std::vector<std::string>{"Base"}, names_in(machine));
    EXPECT_TRUE(names_in(machine + "/Base").empty());
    EXPECT_EQ(std::vector<std::string>{"HKEY_LOCAL_MACHINE"}, names_in(home.path() + "/.config/vexo/registry"));
    registry_close_key(base);
}

TEST_F(RegistryStoreTest, DeletingKeys) {
    REGISTRY_KEY* leaf = registry_create_key(REGISTRY_LOCAL_MACHINE, "A\\B\\C");
    ASSERT_NE(nullptr, leaf);
    EXPECT_TRUE(registry_set_string(leaf, "v", "1"));
    registry_close_key(leaf);

    // A key that still has a sub-key cannot be deleted.
    EXPECT_FALSE(registry_delete_key(REGISTRY_LOCAL_MACHINE, "A\\B")); // has a sub-key
    EXPECT_FALSE(registry_delete_key(REGISTRY_LOCAL_MACHINE, ""));     // the root
    EXPECT_FALSE(registry_delete_key(REGISTRY_LOCAL_MACHINE, "A\\Missing"));
    REGISTRY_KEY* a = registry_open_key(REGISTRY_LOCAL_MACHINE, "a");
    ASSERT_NE(nullptr, a);
    // Deletes only the last component, C, even though it still holds a value, and the match
    // ignores case; A and B stay.
    EXPECT_TRUE(registry_delete_sub_key(a, "b\\c"));
    EXPECT_FALSE(is_dir(machine + "/A/B/C"));
    EXPECT_TRUE(registry_delete_sub_key(a, "B"));
    registry_close_key(a);
    // With B gone, A has no sub-keys and can be deleted.
    EXPECT_TRUE(registry_delete_key(REGISTRY_LOCAL_MACHINE, "A"));
    EXPECT_TRUE(names_in(machine).empty());
}

TEST_F(RegistryStoreTest, RootsAndConfigurationFolder) {
    TEMP_DIR config;
    // XDG_CONFIG_HOME takes the place of the home's .config folder as the store's parent.
    setenv("XDG_CONFIG_HOME", (config.path() + "/cfg").c_str(), 1);
    // The root needs no creating; writing a value makes its folder.
    REGISTRY_KEY* root = registry_open_key(REGISTRY_CURRENT_USER, "");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("<none>", query(root, "x"));
    EXPECT_TRUE(registry_set_dword(root, "x", 5));
    // A multi-level sub-key path creates every level below the root.
    REGISTRY_KEY* sub = registry_create_sub_key(root, "Sub\\Deeper");
    ASSERT_NE(nullptr, sub);
    registry_close_key(sub);
    registry_close_key(root);
    EXPECT_TRUE(is_dir(config.path() + "/cfg/vexo/registry/HKEY_CURRENT_USER/Sub/Deeper"));
    EXPECT_EQ("x=dword:5\n", read_file_text(config.path() + "/cfg/vexo/registry/HKEY_CURRENT_USER/values.txt"));
    // Nothing was made under the home's .config while the variable was set.
    EXPECT_FALSE(is_dir(home.path() + "/.config"));
    // Unset so later tests go back to the home folder.
    unsetenv("XDG_CONFIG_HOME");
}

// The configuration folder is the user's, a link to a dotfiles folder here:
// the store writes and reads through it. Its own folders it never enters
// through a link, reading or writing, and it names the link it refused.
TEST_F(RegistryStoreTest, LinksAboveTheStoreAreFollowedAndLinksInsideAreRefused) {
    TEMP_DIR dots;
    // Makes the home's .config folder a link to another folder.
    ASSERT_EQ(0, symlink(dots.path().c_str(), (home.path() + "/.config").c_str()));
    const char* cpu = "Hardware\\Description\\System\\CentralProcessor\\0";
    REGISTRY_KEY* key = registry_create_key(REGISTRY_LOCAL_MACHINE, cpu);
    ASSERT_NE(nullptr, key);
    EXPECT_TRUE(registry_set_dword(key, "~MHz", 2400));
    // An empty refusal after success shows that following this link is not counted as a refusal.
    EXPECT_STREQ("", registry_refusal());
    registry_close_key(key);
    const std::string store = dots.path() + "/vexo/registry";
    EXPECT_EQ("~MHz=dword:2400\n",
              read_file_text(store + "/HKEY_LOCAL_MACHINE/Hardware/Description/System/CentralProcessor/0/values.txt"));
    key = registry_open_key(REGISTRY_LOCAL_MACHINE, cpu);
    INT_U32 mhz = 0;
    EXPECT_TRUE(key && registry_query_dword(key, "~MHz", &mhz));
    EXPECT_EQ(2400u, mhz);
    registry_close_key(key);

    // The store's "registry" folder moved elsewhere and linked back.
    ASSERT_EQ(0, rename(store.c_str(), (dots.path() + "/moved").c_str()));
    ASSERT_EQ(0, symlink((dots.path() + "/moved").c_str(), store.c_str()));
    // The refusal names the link by the path it was reached through, under the home's .config.
    const std::string refused =
        "\"" + home.path() + "/.config/vexo/registry\" is a link, which the registry store does not follow";
    // Both a deep key and the root itself are refused, for opening and for creating.
    for (const char* path : {cpu, ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(nullptr, registry_open_key(REGISTRY_LOCAL_MACHINE, path));
        EXPECT_EQ(refused, registry_refusal());
        EXPECT_EQ(nullptr, registry_create_key(REGISTRY_LOCAL_MACHINE, path));
        EXPECT_EQ(refused, registry_refusal());
    }
    // The moved store is unchanged, so the refused calls wrote nothing through the link.
    EXPECT_EQ(std::vector<std::string>{"HKEY_LOCAL_MACHINE"}, names_in(dots.path() + "/moved"));
    EXPECT_EQ("~MHz=dword:2400\n", read_file_text(dots.path() + "/moved/HKEY_LOCAL_MACHINE/Hardware/Description/System/"
                                                                "CentralProcessor/0/values.txt"));
}

// The install worker's steps with a folder of the store swapped for a link
// between two of them: the open key keeps the folder it was opened as, so
// nothing is made or written where the link leads.
TEST_F(RegistryStoreTest, AnOpenKeyKeepsItsFolderWhenALinkTakesItsPlace) {
    TEMP_DIR elsewhere;
    const std::string store = home.path() + "/.config/vexo/registry";
    const std::string uninstall = machine + "/Software/Microsoft/Windows/CurrentVersion/Uninstall";
    const std::string product = uninstall + "/Linked";
    struct CASE {
        std::string swapped;
        bool after_sub_key; // else between opening the uninstall key and its sub-key
    };
    // Cases: the product folder swapped after its key was made, and the uninstall folder or the
    // store root swapped between opening the parent and making the sub-key.
    const std::vector<CASE> cases = {{product, true}, {uninstall, false}, {store, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.swapped);
        // Removing the whole .config folder gives each case a fresh store.
        std::filesystem::remove_all(home.path() + "/.config");
        auto swap = [&] {
            // Renames the folder to name.moved and puts a link to elsewhere in its old place.
            ASSERT_EQ(0, rename(c.swapped.c_str(), (c.swapped + ".moved").c_str()));
            ASSERT_EQ(0, symlink(elsewhere.path().c_str(), c.swapped.c_str()));
        };
        REGISTRY_KEY* parent = registry_create_key(REGISTRY_LOCAL_MACHINE, UNINSTALL);
        ASSERT_NE(nullptr, parent);
        if (!c.after_sub_key) swap();
        REGISTRY_KEY* key = registry_create_sub_key(parent, "Linked");
        ASSERT_NE(nullptr, key);
        if (c.after_sub_key) swap();
        EXPECT_TRUE(registry_set_string(key, "UninstallString", "/opt/Linked/uninstall.sh"));
        // The query also has to read from the folder the key was opened as.
        EXPECT_EQ("/opt/Linked/uninstall.sh", query(key, "UninstallString"));
        registry_close_key(key);
        registry_close_key(parent);
        // Nothing was made or written in the folder the link points to.
        EXPECT_TRUE(names_in(elsewhere.path()).empty());
        // The product folder under the renamed folder. For the uninstall case this is the
        // uninstall path + ".moved" + "/Linked".
        const std::string moved = c.swapped + ".moved" + product.substr(c.swapped.size());
        EXPECT_EQ("UninstallString=sz:/opt/Linked/uninstall.sh\n", read_file_text(moved + "/values.txt"));
    }
}

} // namespace
