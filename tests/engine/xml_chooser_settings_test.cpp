/*
 * Tests of reading and writing the folder and file name an XML file chooser opens with. The values
 * are stored as last_path and last_filename in settings.cfg under $USERPREFS. A read returns false
 * and leaves the name empty whenever no stored pair can be used. It then starts in $APPDATA,
 * unless the stored folder on its own still resolves to an existing folder.
 */
#include "engine/xml_chooser_settings.h"

#include "foundation/config_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

class XmlChooserSettings : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER appdata;
    // appdata holds the resolved $APPDATA folder, so the tests can compare it with the start
    // folder a failed read falls back to.
    void SetUp() override { ASSERT_TRUE(appdata.set("$APPDATA", true)); }
    // Writes one key directly into the same settings file the chooser reads, so a test can plant
    // values the chooser would never write itself.
    void store(const char* key, const char* value) {
        CONFIG_FILE config("settings.cfg", true);
        ASSERT_TRUE(config.folder.set("$USERPREFS", true, nullptr, true));
        ASSERT_TRUE(config.set(key, value));
    }
};

TEST_F(XmlChooserSettings, FirstUseStartsInTheApplicationDataWithNoName) {
    FOLDER start("/");
    // "junk" shows that a failed read clears the name rather than leaving the buffer untouched.
    char name[64] = "junk";
    EXPECT_FALSE(xml_chooser_read_settings(&start, name, sizeof name));
    EXPECT_STREQ(start.path, appdata.path);
    EXPECT_STREQ(name, "");
}

TEST_F(XmlChooserSettings, TheChosenFolderAndNameComeBackOnTheNextRun) {
    ASSERT_EQ(mkdir(dir.file("project").c_str(), 0755), 0);
    FOLDER chosen(dir.file("project").c_str());
    ASSERT_TRUE(xml_chooser_write_settings(chosen, "setup.xml"));

    FOLDER userprefs;
    ASSERT_TRUE(userprefs.set("$USERPREFS", true, nullptr, true));
    std::string text = read_file_text(std::string(userprefs.path) + "/settings.cfg");
    EXPECT_NE(text.find("last_path"), std::string::npos);
    EXPECT_NE(text.find("last_filename"), std::string::npos);

    FOLDER start;
    char name[64];
    EXPECT_TRUE(xml_chooser_read_settings(&start, name, sizeof name));
    EXPECT_STREQ(start.path, chosen.path);
    EXPECT_STREQ(name, "setup.xml");
}

TEST_F(XmlChooserSettings, StoredValuesThatReachElsewhereOrAreGoneAreIgnored) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"$ROOT0/no/such/folder", "../../etc/passwd"},
        {"$NOSUCHVARIABLE/x", "a/b.xml"},
        {"", ".."},
        {"$ROOT0/tmp", "this-name-is-far-too-long-for-the-buffer-given-to-it.xml"},
    };
    for (const auto& c : cases) {
        store("last_path", c.path);
        store("last_filename", c.name);
        FOLDER start;
        // 32 bytes is too small for the last case's name, so that name is refused on length alone
        // while its folder, /tmp, still exists and is kept.
        char name[32] = "junk";
        EXPECT_FALSE(xml_chooser_read_settings(&start, name, sizeof name)) << c.name;
        EXPECT_STREQ(name, "");
        if (strcmp(c.path, "$ROOT0/tmp") == 0)
            EXPECT_STREQ(start.path, "/tmp");
        else
            EXPECT_STREQ(start.path, appdata.path) << c.path;
    }
}

} // namespace
