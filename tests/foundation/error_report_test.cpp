/*
 * Checks the error and warning tables and what is built from them: the report text for each code,
 * the optional advice, the cut at ERROR_REPORT_MAX, the headless yes/no flow that shows advice,
 * and fatal errors ending the process. Death tests run the fatal calls in a child process and
 * match its stderr against the box text. The DebugFile fixture moves into a temporary folder and
 * resets the global debug_file_first_write, because the first unnamed write empties debug.txt in
 * the current folder.
 */
#include "foundation/error_report.h"
#include "host/host.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// Counts rows up to the sentinel whose code is -1; a table without one would be read past its end.
INT_S32 rows(const ERROR_ENTRY* table) {
    INT_S32 n = 0;
    while (table[n].code != -1) ++n;
    return n;
}

TEST(ErrorReport, TablesHaveTheirRows) {
    EXPECT_EQ(rows(error_table), 76);
    EXPECT_EQ(rows(warning_table), 7);
}

// Composes into a buffer one byte longer than ERROR_REPORT_MAX to leave room for the terminator;
// if asked, advice receives the pointer the call returns, null when the code has none.
std::string compose(bool fatal, INT_S32 code, const char* extra, const char** advice = nullptr) {
    char out[ERROR_REPORT_MAX + 1];
    const char* a = compose_error_report(fatal ? error_table : warning_table, fatal, code, extra, out, sizeof out);
    if (advice) *advice = a;
    return out;
}

TEST(ErrorReport, ComposedTexts) {
    struct CASE {
        bool fatal;
        INT_S32 code;
        const char* extra;
        const char* expected;
        bool has_advice;
    };
    // Extra text does not appear for 0x0C; warning 0 echoes it as a debug message. -1 is the
    // tables' sentinel, so like any unlisted code it is never found and gives the undefined text.
    const CASE cases[] = {
        {true, 0x0C, nullptr, "ERROR: 000C:\nPath type constant passed to function FOLDER::set() was invalid ", false},
        {true, 0x0C, "ignored", "ERROR: 000C:\nPath type constant passed to function FOLDER::set() was invalid ", false},
        {true, 0x42, "-q", "ERROR: 0042:\nUnrecognised command line option: -q", true},
        {true, 0x1020, "x", "ERROR: 1020:\nUnable to allocate dynamic memory for table  x", true},
        {false, 0, "hello", "WARNING: 0000:\nDEBUG MESSAGE: hello", false},
        {false, 0x10, "dropped", "WARNING: 0010:\nToo many colour for a 256 Palette ", true},
        {false, 0x55, nullptr, "WARNING: Undefined warning encountered", false},
        {true, -1, nullptr, "ERROR: Undefined error encountered", false},
        {true, 0x9999, "x", "ERROR: Undefined error encountered", false},
    };
    for (const CASE& c : cases) {
        const char* advice = nullptr;
        EXPECT_EQ(compose(c.fatal, c.code, c.extra, &advice), c.expected) << c.code;
        EXPECT_EQ(advice != nullptr, c.has_advice) << c.code;
    }
}

TEST(ErrorReport, LongExtraTextIsCutToTheLimit) {
    std::string extra(5000, 'z');
    // 5000 characters of extra text are cut so the report is exactly ERROR_REPORT_MAX long.
    std::string text = compose(true, 0x42, extra.c_str());
    EXPECT_EQ(text.size(), static_cast<size_t>(ERROR_REPORT_MAX));
}

TEST(ErrorReport, WarningAsksAndShowsAdviceOnYes) {
    headless_clear_answers();
    headless_clear_boxes();
    // The queued yes answers the "more information" question, so the advice follows as a second
    // box.
    headless_queue_answer(HOST_ANSWER_YES);
    warning(0x10, nullptr);
    ASSERT_EQ(headless_box_count(), 2);
    EXPECT_STREQ(headless_box(0),
                 "Warning|WARNING: 0010:\nToo many colour for a 256 Palette \n\nDo you require more information?");
    EXPECT_EQ(std::string(headless_box(1)).rfind("Warning|There were more that 256 colours", 0), 0u);

    headless_clear_boxes();
    // A no answer leaves only the first box.
    headless_queue_answer(HOST_ANSWER_NO);
    warning(0x10, nullptr);
    EXPECT_EQ(headless_box_count(), 1);

    headless_clear_boxes();
    // Warning 0x20 has no advice, so no question is added and nothing is asked.
    warning(0x20, nullptr);
    ASSERT_EQ(headless_box_count(), 1);
    EXPECT_STREQ(headless_box(0), "Warning|WARNING: 0020:\nScrollbar dimentions are invalid ");
}

TEST(ErrorReportDeathTest, FatalErrorShowsBoxAndExitsNonZero) {
    // The child exits with code 1, and its output holds the report followed by the closing text.
    EXPECT_EXIT(fatal_error(0x0C, nullptr), ::testing::ExitedWithCode(1),
                "ERROR: 000C:\nPath type constant.*Application was unable to continue");
}

TEST(ErrorReportDeathTest, FatalErrorWithAdviceShowsItOnYes) {
    // The answer is queued inside the statement because the statement runs in the child process.
    EXPECT_EXIT(
        {
            headless_clear_answers();
            headless_queue_answer(HOST_ANSWER_YES);
            fatal_error(0x42, "-q");
        },
        ::testing::ExitedWithCode(1),
        "Unrecognised command line option: -q\n\nDo you require more information\\?.*Check command line options "
        "specified");
}

TEST(ErrorReportDeathTest, FatalExitWithoutTextIsANormalEnd) {
    // A null text ends the process with code 0 and shows nothing.
    EXPECT_EXIT(fatal_exit(nullptr), ::testing::ExitedWithCode(0), "");
}

class DebugFile : public ::testing::Test {
protected:
    TEMP_DIR dir;
    std::string old_cwd;
    void SetUp() override {
        char buf[4096];
        // Falls back to "/" if the current folder can't be read, so TearDown still has somewhere
        // to return to.
        old_cwd = getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        // True makes the next unnamed write empty debug.txt before writing.
        debug_file_first_write = true;
    }
    void TearDown() override { EXPECT_EQ(chdir(old_cwd.c_str()), 0); }
};

TEST_F(DebugFile, FirstUnnamedLineEmptiesDebugTxtThenAppends) {
    ASSERT_TRUE(write_file_bytes(dir.file("debug.txt"), {'o', 'l', 'd', '\n'}));
    // The first line, which has a source, gets the "Debug - File: ... Line ...: = " prefix and
    // wipes the old content; the second, with no source, is appended bare.
    debug_file_message("a.cpp", 3, "one", nullptr);
    debug_file_message(nullptr, 0, "two", nullptr);
    EXPECT_EQ(read_file_text(dir.file("debug.txt")), "Debug - File: a.cpp Line 3: = one\ntwo\n");
    EXPECT_FALSE(debug_file_first_write);
}

TEST_F(DebugFile, NamedFileIsNeverEmptied) {
    ASSERT_TRUE(write_file_bytes(dir.file("mine.txt"), {'o', 'l', 'd', '\n'}));
    // A named file is appended to, and the first-write flag is left untouched.
    debug_file_message(nullptr, 0, "new", "mine.txt");
    EXPECT_EQ(read_file_text(dir.file("mine.txt")), "old\nnew\n");
    EXPECT_TRUE(debug_file_first_write);
}

TEST_F(DebugFile, OpenFailureIsAWarning) {
    headless_clear_answers();
    headless_clear_boxes();
    // The missing folder makes the open fail, which is reported as warning 2 naming the file.
    debug_file_message(nullptr, 0, "x", "no/such/folder/file.txt");
    ASSERT_EQ(headless_box_count(), 1);
    EXPECT_STREQ(headless_box(0), "Warning|WARNING: 0002:\nUnable to open debug file no/such/folder/file.txt");
}

} // namespace
