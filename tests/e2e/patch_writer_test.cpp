// The installer run as a process with "-d": two packages in the data folder
// beside a copy of the installer, the console report line for line, the exit
// status, and "patch.xml" read back with expat.
#include "../engine/patch_fixture.h"
#include "installer_process.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace patch_fixture;

namespace {

// Runs the installer's "-d" job on packages laid out in its data folder; paths given to "-d" are
// relative to that folder, and the description is expected beside the first package.
class PatchDescription : public INSTALLER_PROCESS_TEST {
protected:
    std::string data() const { return data_folder(); }
    std::string in_data(const std::string& name) const { return data() + "/" + name; }

    // Writes the older package into data/old and the newer into data/new, so tests can name them
    // as "old/installer.pkg" and "new/installer.pkg".
    void write_main_case() {
        PACKAGE_DESCRIPTION older, newer;
        main_case(&older, &newer);
        write_package(in_data("old"), older);
        write_package(in_data("new"), newer);
    }

};

TEST_F(PatchDescription, WritesPatchXmlNextToTheFirstPackage) {
    write_main_case();
    // A stale "old" patch.xml is put in place first, so the check below proves the writer replaces
    // an existing description.
    ASSERT_TRUE(write_file_bytes(in_data("old/patch.xml"), {'o', 'l', 'd'}));
    RUN r = run({"-d", "old/installer.pkg=new/installer.pkg"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared as lines first so a mismatch reports which lines differ, then as the whole output.
    EXPECT_EQ(lines_of(r.out), lines_of(main_case_report("old/installer.pkg", "new/installer.pkg")));
    EXPECT_EQ(r.out, main_case_report("old/installer.pkg", "new/installer.pkg"));
    check_main_case_xml(read_file_text(in_data("old/patch.xml")));
}

// "@NAME" on the command line is reported as "$NAME"; $APPDATA must resolve to the data folder
// here, since the description still lands in data/old, and "@ROOT0" prefixes an absolute path.
TEST_F(PatchDescription, AtNamesReachPathVariables) {
    write_main_case();
    const std::string first = "$APPDATA/old/installer.pkg";
    const std::string second = "$ROOT0" + in_data("new/installer.pkg");
    RUN r = run({"-d", "@APPDATA/old/installer.pkg=@ROOT0" + in_data("new/installer.pkg")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, main_case_report(first, second));
    check_main_case_xml(read_file_text(in_data("old/patch.xml")));
}

// The report names files and packages as the file system calls them, in
// UTF-8; what would act on the terminal (ESC, BEL, an OSC title, C1's CSI, a
// tab) shows as '?'.
TEST_F(PatchDescription, TheReportShowsNamesInUtf8WithNothingThatActsOnTheTerminal) {
    const std::string heading = "Creating File Differences\n-------------------------\n\n";
    // Package texts are internal text: 0xE9 is "é", 0x9B is U+009B.
    const std::string cjk_folder = "d\x01,4E0B,8F7D\x01", cafe = "caf\xE9.txt";
    // The folder names as they are on disk, in UTF-8; the second ends in ESC "[2J", which the
    // report must show as '?'.
    const std::string first = "caf\xC3\xA9", second = "\xE4\xB8\x8B\xE8\xBD\xBD\x1B[2J";
    struct CASE {
        const char* what;
        std::vector<PAYLOAD_FILE> older, newer;
        std::string report;
    } cases[] = {
        {"changed, deleted and added",
         {{cafe, cjk_folder, "p1", "a", 0, "", true}, {"bell\x07\x1B]0;owned\x07.txt", "bin", "p2", "b", 0, "", true}},
         {{cafe, cjk_folder, "p1", "A", 0, "", true}, {"csi\x9B" "2J\tx", "bin", "p3", "c", 0, "", true}},
         "Installation (0)\n"
         "\tShortcuts are ignored by patching system\n"
         "\t\tFile changed - d\xE4\xB8\x8B\xE8\xBD\xBD/caf\xC3\xA9.txt\n"
         "\t\tFile deleted - bin/bell??]0;owned?.txt\n"
         "\t\tFile added - bin/csi?2J?x\n"
         "\nDone\n-------------------------\n"},
        {"an entry the second package lacks",
         {{cafe, "bin", "p1", "a", 0, "", true}},
         {{cafe, "bin", "caf\xE9\x1B]2;t\x07\x9B", "A", 0, "", false}},
         "Installation (0)\n"
         "\tShortcuts are ignored by patching system\n"
         "\t\tUnable to open file in db2 (caf\xC3\xA9?]2;t?" "?)\n"},
    };
    // Both cases share the folder names, so each case starts from an emptied data folder.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        PACKAGE_DESCRIPTION older, newer;
        // One installation per package, so each report has the single section "Installation (0)".
        older.installation_count = newer.installation_count = 1;
        older.files = c.older;
        newer.files = c.newer;
        fs::remove_all(data());
        // The writer takes internal text: the folders get their names after.
        write_package(in_data("a"), older);
        write_package(in_data("b"), newer);
        // Renamed to the UTF-8 names only after writing, because the package writer takes internal
        // text rather than file-system names.
        fs::rename(in_data("a"), in_data(first));
        fs::rename(in_data("b"), in_data(second));
        RUN r = run({"-d", first + "/installer.pkg=" + second + "/installer.pkg"});
        EXPECT_EQ(r.out, heading + "First database (caf\xC3\xA9/installer.pkg) was loaded ok...\n" +
                             "Second database (\xE4\xB8\x8B\xE8\xBD\xBD?[2J/installer.pkg) was loaded ok...\n" +
                             c.report);
        // Only the first case succeeds; in the second the newer file is not packed, so it cannot
        // be opened in the second package and the run exits 1.
        EXPECT_EQ(r.status, &c == &cases[0] ? 0 : 1) << r.err;
    }
}

TEST_F(PatchDescription, FailuresExitNonZeroAndKeepTheEarlierDescription) {
    const std::string heading = "Creating File Differences\n-------------------------\n\n";
    {
        SCOPED_TRACE("no second name");
        // Without "=" there is no second package; the run fails before loading anything and writes
        // no description.
        RUN r = run({"-d", "old/installer.pkg"});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, heading + "Second file was not supplied\n");
        EXPECT_FALSE(fs::exists(in_data("old/patch.xml")));
    }
    {
        SCOPED_TRACE("an entry the second package lacks");
        PACKAGE_DESCRIPTION older, newer;
        main_case(&older, &newer);
        // The fourth file is left unpacked in the newer package, so the report stops at that entry
        // with "Unable to open file in db2".
        newer.files[3].packed = false;
        write_package(in_data("old"), older);
        write_package(in_data("new"), newer);
        // A stale description again, to show that a failed run keeps it unchanged instead of
        // writing a partial one.
        ASSERT_TRUE(write_file_bytes(in_data("old/patch.xml"), {'o', 'l', 'd'}));
        RUN r = run({"-d", "old/installer.pkg=new/installer.pkg"});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, heading +
                             "First database (old/installer.pkg) was loaded ok...\n"
                             "Second database (new/installer.pkg) was loaded ok...\n"
                             "Installation (0)\n"
                             "\tShortcuts are ignored by patching system\n"
                             "\t\tFile changed - bin/first_byte.bin\n"
                             "\t\tFile deleted - old--docs/gone.txt\n"
                             "\t\tFile deleted - bin/rule.txt\n"
                             "\t\tUnable to open file in db2 (n5)\n");
        EXPECT_EQ(read_file_text(in_data("old/patch.xml")), "old");
        // Counting the entries shows that nothing besides the package and the kept description was
        // left in data/old.
        int entries = 0;
        for (const auto& e : fs::directory_iterator(in_data("old"))) {
            (void)e;
            ++entries;
        }
        EXPECT_EQ(entries, 2);  // installer.pkg and patch.xml
    }
    {
        SCOPED_TRACE("a first package that is missing");
        // A first package that does not exist fails at loading, before the second is named in the
        // report.
        RUN r = run({"-d", "old/none.pkg=new/installer.pkg"});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, heading + "Failed to load first database\n");
    }
}

} // namespace
