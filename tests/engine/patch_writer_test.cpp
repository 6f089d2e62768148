// The patch description written in-process: two packages under "$APPDATA"
// (a base path moves it into a temporary folder), the console report line for
// line, "patch.xml" read back with expat, and the runs that must leave any
// earlier "patch.xml" as it was.
#include "engine/patch_writer.h"

#include "controls/dialog_effect.h"
#include "foundation/folder.h"
#include "graphics/image_cache.h"
#include "patch_fixture.h"
#include "test_support.h"
#include "wm/style_set.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace patch_fixture;

namespace {

class PatchWriter : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR root;
    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    // Package loading sets it from each database.
    INT_S32 saved_buffer_size = data_file_default_buffer_size;

    void SetUp() override {
        fs::create_directories(data());
        FOLDER base(root.path().c_str());
        set_base_path(&base, "patch_test");
    }
    void TearDown() override {
        clear_base_path();
        data_file_default_buffer_size = saved_buffer_size;
        dialog_effect_defaults = saved_effect;
        global_image_cache.clear();
        style_set_image_flags = 1;
    }

    // What "$APPDATA" stands for.
    std::string data() const { return root.file("data"); }
    std::string in_data(const std::string& name) const { return data() + "/" + name; }

    // Runs the writer; the console text goes to out.
    INT_S32 run(const char* value, std::string* out) {
        testing::internal::CaptureStdout();
        INT_S32 result = write_patch_description(nullptr, value);
        *out = testing::internal::GetCapturedStdout();
        return result;
    }

    std::set<std::string> listing(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
};

const std::string HEADING = "Creating File Differences\n-------------------------\n\n";

TEST_F(PatchWriter, MainCaseWritesChangedAndAddedFilesAndReportsEachStep) {
    PACKAGE_DESCRIPTION older, newer;
    main_case(&older, &newer);
    write_package(in_data("old"), older);
    write_package(in_data("new"), newer);
    // An earlier description is replaced.
    ASSERT_TRUE(write_file_bytes(in_data("old/patch.xml"), {'o', 'l', 'd'}));

    std::string out;
    EXPECT_EQ(run("old/installer.pkg=new/installer.pkg", &out), 0);
    EXPECT_EQ(lines_of(out), lines_of(main_case_report("old/installer.pkg", "new/installer.pkg")));
    EXPECT_EQ(out, main_case_report("old/installer.pkg", "new/installer.pkg"));
    check_main_case_xml(read_file_text(in_data("old/patch.xml")));
    // Nothing else is left beside the packages.
    EXPECT_EQ(listing(in_data("old")), (std::set<std::string>{"installer.pkg", "patch.xml"}));
    EXPECT_EQ(listing(in_data("new")), (std::set<std::string>{"installer.pkg", "clients"}));
}

TEST_F(PatchWriter, NamesBeginningWithAtAreReadAsPathVariables) {
    PACKAGE_DESCRIPTION older, newer;
    main_case(&older, &newer);
    write_package(in_data("old"), older);
    write_package(in_data("new"), newer);
    std::string out;
    EXPECT_EQ(run("@APPDATA/old/installer.pkg=@APPDATA/new/installer.pkg", &out), 0);
    EXPECT_EQ(out, main_case_report("$APPDATA/old/installer.pkg", "$APPDATA/new/installer.pkg"));
    check_main_case_xml(read_file_text(in_data("old/patch.xml")));
}

TEST_F(PatchWriter, NamesAreRelativeToTheGivenDatabasesDataFolder) {
    PACKAGE_DESCRIPTION older, newer;
    main_case(&older, &newer);
    write_package(root.file("elsewhere/old"), older);
    write_package(root.file("elsewhere/new"), newer);
    DATABASE running;
    ASSERT_TRUE(running.data_folder.set_native(root.file("elsewhere").c_str()));
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_patch_description(&running, "old/a.pkg=new/installer.pkg"), 1);
    EXPECT_EQ(write_patch_description(&running, "old/installer.pkg=new/installer.pkg"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to load first database\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(root.file("elsewhere/old/patch.xml")));
    // The running database is not touched.
    EXPECT_EQ(running.package, nullptr);
    EXPECT_EQ(running.installation_count, 0);
}

TEST_F(PatchWriter, IdenticalPackagesListNoFilesAndTakeTheSecondSkinWhenTheFirstHasNone) {
    PACKAGE_DESCRIPTION older, newer;
    main_case(&older, &newer);
    older.skin_path = "";
    newer.files = older.files;
    // The same contents under other entry names still count as unchanged.
    for (PAYLOAD_FILE& f : newer.files) f.packed_name = "x" + f.packed_name;
    write_package(in_data("old"), older);
    write_package(in_data("new"), newer);

    std::string out;
    EXPECT_EQ(run("old/installer.pkg=new/installer.pkg", &out), 0);
    EXPECT_EQ(out, HEADING +
                       "First database (old/installer.pkg) was loaded ok...\n"
                       "Second database (new/installer.pkg) was loaded ok...\n"
                       "Installation (0)\n\tShortcuts are ignored by patching system\n"
                       "Installation (1)\n\tShortcuts are ignored by patching system\n"
                       "Installation (2)\n\tShortcuts are ignored by patching system\n"
                       "\nDone\n-------------------------\n");
    std::string raw = read_file_text(in_data("old/patch.xml"));
    PARSED xml = parse_xml(raw);
    ASSERT_EQ(xml.error, "");
    for (INT_S32 i = 0; i < 3; ++i) EXPECT_TRUE(xml.children("INSTALLATION", i).empty()) << i;
    EXPECT_EQ(xml.first("SKIN")->attributes.at("path"), "$APP/skins/green");
    // An empty installation is its line, a blank line, the end tag and
    // another blank line.
    EXPECT_NE(raw.find("\t<INSTALLATION name=\"Type 1\" allow_system_paths=\"no\" default_path=\"$SYSAPP/Demo\">"
                       "\r\n\r\n\r\n\t</INSTALLATION>\r\n\r\n"),
              std::string::npos);
}

TEST_F(PatchWriter, BlankPackedNamesAreWarnedAbout) {
    PACKAGE_DESCRIPTION older, newer;
    older.files = {{"a.txt", "bin", "", "a", 0, "", true}, {"b.txt", "bin", "p2", "b", 0, "", true}};
    newer.files = {{"a.txt", "bin", "n1", "a", 0, "", true}, {"b.txt", "bin", "", "b", 0, "", true}};
    write_package(in_data("old"), older);
    write_package(in_data("new"), newer);
    std::string out;
    EXPECT_EQ(run("old/installer.pkg=new/installer.pkg", &out), 0);
    std::vector<std::string> lines = lines_of(out);
    ASSERT_GE(lines.size(), 12u);
    // a.txt has no entry in the first package: never deleted, and its
    // partner counts as added; b.txt is the other way round.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 11),
              (std::vector<std::string>{"\tShortcuts are ignored by patching system",
                                        "\t\tWarning: blank packed name in d1 (bin/a.txt)",
                                        "\t\tWarning: blank packed name in d2 (bin/b.txt)",
                                        "\t\tFile deleted - bin/b.txt", "\t\tFile added - bin/a.txt"}));
}

// Runs that must fail: the exit result, the last lines of the report, and
// an earlier "patch.xml" left as it was with no temporary file beside it.
TEST_F(PatchWriter, FailuresLeaveNoDescriptionAndReturnNonZero) {
    struct CASE {
        const char* label;
        std::function<void(PACKAGE_DESCRIPTION* older, PACKAGE_DESCRIPTION* newer)> change;
        const char* value;
        std::string tail;
    };
    const std::string loaded = "First database (old/installer.pkg) was loaded ok...\n"
                               "Second database (new/installer.pkg) was loaded ok...\n";
    auto none = [](PACKAGE_DESCRIPTION*, PACKAGE_DESCRIPTION*) {};
    const CASE cases[] = {
        {"no second name", none, "old/installer.pkg", HEADING + "Second file was not supplied\n"},
        {"no value", none, nullptr, HEADING + "Files not supplied\n"},
        {"first missing", none, "old/none.pkg=new/installer.pkg", HEADING + "Failed to load first database\n"},
        // A folder of the name that does not exist never falls back to the
        // folder where the walk stopped.
        {"first folder missing", none, "old/gone/installer.pkg=new/installer.pkg",
         HEADING + "Failed to load first database\n"},
        {"second missing", none, "old/installer.pkg=new/none.pkg",
         HEADING + "First database (old/installer.pkg) was loaded ok...\nFailed to load second database\n"},
        {"second is no package", none, "old/installer.pkg=new/junk.pkg",
         HEADING + "First database (old/installer.pkg) was loaded ok...\nFailed to load second database\n"},
        {"second has no database", none, "old/installer.pkg=new/empty.pkg",
         HEADING + "First database (old/installer.pkg) was loaded ok...\nFailed to load second database\n"},
        {"installation counts differ",
         [](PACKAGE_DESCRIPTION*, PACKAGE_DESCRIPTION* n) { n->installation_count = 2; },
         "old/installer.pkg=new/installer.pkg",
         loaded + "Unable to patch, differences are too big (install_sz differ)\n"},
        {"installation renamed",
         [](PACKAGE_DESCRIPTION*, PACKAGE_DESCRIPTION* n) { n->first_installation_name = "Other"; },
         "old/installer.pkg=new/installer.pkg",
         loaded + "Installation (0)\n\tInstallation name changed - not supported by patching system\n"},
        {"entry missing in the second package",
         [](PACKAGE_DESCRIPTION*, PACKAGE_DESCRIPTION* n) { n->files[1].packed = false; },
         "old/installer.pkg=new/installer.pkg",
         loaded + "Installation (0)\n\tShortcuts are ignored by patching system\n"
                  "\t\tUnable to open file in db2 (n2)\n"},
        {"entry missing in the first package",
         [](PACKAGE_DESCRIPTION* o, PACKAGE_DESCRIPTION*) { o->files[0].packed = false; },
         "old/installer.pkg=new/installer.pkg",
         loaded + "Installation (0)\n\tShortcuts are ignored by patching system\n"
                  "\t\tUnable to open file in db1 (p1)\n"},
        {"same file twice",
         [](PACKAGE_DESCRIPTION* o, PACKAGE_DESCRIPTION*) {
             o->files.insert(o->files.begin() + 1, {"same.txt", "bin", "p1b", "unchanged", 0, "", true});
         },
         "old/installer.pkg=new/installer.pkg",
         loaded + "Installation (0)\n\tShortcuts are ignored by patching system\n"
                  "\t\tFound same file twice! (bin/same.txt)\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(in_data("old"));
        fs::remove_all(in_data("new"));
        PACKAGE_DESCRIPTION older, newer;
        main_case(&older, &newer);
        c.change(&older, &newer);
        write_package(in_data("old"), older);
        write_package(in_data("new"), newer);
        {
            // A package without "database.bin".
            FOLDER folder(in_data("new").c_str());
            PACKAGE empty(&folder, "empty.pkg", true, 4096, true, false);
            ASSERT_NE(empty.file, nullptr);
        }
        ASSERT_TRUE(write_file_bytes(in_data("new/junk.pkg"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'k', 'g'}));
        ASSERT_TRUE(write_file_bytes(in_data("old/patch.xml"), {'o', 'l', 'd'}));

        std::string out;
        EXPECT_NE(run(c.value, &out), 0);
        ASSERT_GE(out.size(), c.tail.size()) << out;
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail) << out;
        EXPECT_EQ(out.find("Done"), std::string::npos);
        EXPECT_EQ(read_file_text(in_data("old/patch.xml")), "old");
        EXPECT_EQ(listing(in_data("old")), (std::set<std::string>{"installer.pkg", "patch.xml"}));
    }
}

TEST_F(PatchWriter, ADescriptionThatCannotTakeItsPlaceIsReportedAndRemoved) {
    PACKAGE_DESCRIPTION older, newer;
    main_case(&older, &newer);
    write_package(in_data("old"), older);
    write_package(in_data("new"), newer);
    // A folder stands where patch.xml would go.
    fs::create_directories(in_data("old/patch.xml/inside"));
    std::string out;
    EXPECT_NE(run("old/installer.pkg=new/installer.pkg", &out), 0);
    std::string tail = "\t\tFile added - bin/say \"hi\" <now> & go.txt\n"
                       "Installation (1)\n\tShortcuts are ignored by patching system\n"
                       "Installation (2)\n\tShortcuts are ignored by patching system\n"
                       "Failed to write patch file\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(listing(in_data("old")), (std::set<std::string>{"installer.pkg", "patch.xml"}));
    EXPECT_TRUE(fs::is_directory(in_data("old/patch.xml/inside")));
}

TEST_F(PatchWriter, TwentyThousandFilesAreMatchedByNameNotPairByPair) {
    // Names with a long common start make every comparison of two files
    // cost; compared pair by pair, ten times the files take a hundred times
    // as long. Found by name, about ten times.
    const std::string stem = "data/levels/" + std::string(100, 'n');
    auto seconds_for = [&](int count, const std::string& folder) {
        PACKAGE_DESCRIPTION older, newer;
        older.installation_count = newer.installation_count = 1;
        for (int i = 0; i < count; ++i) {
            std::string number = std::to_string(i);
            older.files.push_back({stem + number, "bin", "o" + number, "", 0, "", false});
            newer.files.push_back({stem + number, "moved", "n" + number, "", 0, "", false});
        }
        write_package(in_data(folder + "/old"), older);
        write_package(in_data(folder + "/new"), newer);
        std::string out;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run((folder + "/old/installer.pkg=" + folder + "/new/installer.pkg").c_str(), &out), 0);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string last = std::to_string(count - 1);
        EXPECT_NE(out.find("File deleted - bin/" + stem + last + "\n"), std::string::npos);
        EXPECT_NE(out.find("File added - moved/" + stem + last + "\n"), std::string::npos);
        return seconds;
    };
    double small = seconds_for(2000, "small");
    double large = seconds_for(20000, "large");
    // Pair by pair would be about 100 times; the margin leaves room for a
    // busy machine slowing the long run.
    EXPECT_LT(large, 60 * small) << small << " s for 2000 files, " << large << " s for 20000";
}

TEST(PatchWriterEscape, AttributeValuesStayWellFormed) {
    struct CASE {
        const char* text;
        bool in_comment;
        const char* expected;
    };
    const CASE cases[] = {
        {"plain $APP/x.txt", false, "plain $APP/x.txt"},
        {"two\nlines", false, "two&#xA;lines"},
        {"cr\r\ttab", false, "cr&#xD;&#x9;tab"},
        {"\"q\" <a> & 'b'", false, "&quot;q&quot; &lt;a&gt; &amp; 'b'"},
        // Control characters XML cannot hold are left out.
        {"a\x02\x1F" "b", false, "ab"},
        // Latin-1 bytes stay; the text file writes them as characters.
        {"caf\xE9", false, "caf\xE9"},
        // Wide characters become references, surrogate pairs one character;
        // an escaped Latin-1 character is written as the plain one.
        {"\x01,20AC,00E9\x01,x", false, "&#x20AC;\xE9,x"},
        {"\x01,D83D,DE00\x01", false, "&#x1F600;"},
        // Escaped characters below 0x80 are escaped like plain ones; a lone
        // surrogate is U+FFFD, as the text codec reads it everywhere; U+FFFE
        // and controls are left out; a marker that opens no run is U+0001
        // (left out) and what follows it is text.
        {"\x01,003C,0002,DC00,FFFE\x01", false, "&lt;&#xFFFD;"},
        {"\x01,12\x01z", false, ",12z"},
        {"a--b---c-", false, "a--b---c-"},
        {"a--b---c-", true, "a-&#x2D;b-&#x2D;-c-"},
    };
    for (const CASE& c : cases) EXPECT_STREQ(escape_newlines(c.text, c.in_comment), c.expected) << c.text;
    // No length limit.
    std::string long_text(5000, '"');
    EXPECT_EQ(strlen(escape_newlines(long_text.c_str())), 5000u * 6u);
}

TEST_F(PatchWriter, LongTextsAreWrittenWhole) {
    PACKAGE_DESCRIPTION older, newer;
    main_case(&older, &newer);
    // 1000 characters that each become 6 in the file.
    std::string quotes(1000, '"');
    newer.files.push_back({quotes, "bin", "nq", "q", 0, "", true});
    write_package(in_data("old"), older);
    write_package(in_data("new"), newer);
    std::string out;
    EXPECT_EQ(run("old/installer.pkg=new/installer.pkg", &out), 0);
    PARSED xml = parse_xml(read_file_text(in_data("old/patch.xml")));
    ASSERT_EQ(xml.error, "");
    std::vector<std::string> names = file_names(xml.children("INSTALLATION", 0));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), quotes);
}

} // namespace
