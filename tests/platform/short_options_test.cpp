/*
 * Tests get_option, a single-letter option scanner that keeps its position, pending step, last
 * argument and error mode in globals, against the letter set INSTALLER_OPTIONS. The fixture
 * rebuilds argv and resets those globals before each case, so a case can call next() repeatedly
 * and watch the scan advance. With option_report_errors cleared, a bad argument returns '?' and is
 * consumed. With it set, the death tests expect the process to exit with status 1 and print a
 * numbered message.
 */
#include "platform/short_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A letter followed by ':' (s, x, p, d) takes its value from the next argument, as "-s skin.dat"
// shows; h, a and v stand alone.
const char* const INSTALLER_OPTIONS = "havs:x:p:d:";

// The parser's state is global; every case starts a fresh vector.
class ShortOptions : public ::testing::Test {
protected:
    // Owns the argument text; argv holds pointers into these strings, so texts must not change
    // after args() or those pointers dangle.
    std::vector<std::string> texts;
    std::vector<char*> argv;

    // Puts "program" first, as the program name a real argv carries, and ends argv with a null
    // pointer.
    void args(std::initializer_list<const char*> list) {
        texts.assign(1, "program");
        for (const char* a : list) texts.push_back(a);
        argv.clear();
        for (std::string& t : texts) argv.push_back(&t[0]);
        argv.push_back(nullptr);
        // The scan starts after the program name.
        option_index = 1;
        option_advance_pending = 0;
        option_argument = nullptr;
        option_report_errors = 1;
    }
    // argc counts the program name but not the trailing null: args({"-a", "-s", "skin.dat"}) gives
    // 4.
    INT_S16 next() { return get_option(static_cast<INT_S32>(texts.size()), argv.data(), INSTALLER_OPTIONS); }
};

TEST_F(ShortOptions, LettersAndValuesInOrder) {
    args({"-a", "-s", "skin.dat"});
    EXPECT_EQ(next(), 'a');
    // For a letter without a value, option_argument is the whole argument's text.
    EXPECT_STREQ(option_argument, "-a");
    EXPECT_EQ(next(), 's');
    // For a value letter, option_argument is the next argv element itself, and the scan steps past
    // it.
    EXPECT_EQ(option_argument, argv[3]);
    EXPECT_EQ(next(), -1);
    // Once the scan ends, later calls keep returning -1.
    EXPECT_EQ(next(), -1);
}

TEST_F(ShortOptions, PlainWordsAreSkipped) {
    // Words without a leading '-' are passed over, not treated as the end of the options.
    args({"file", "-a", "other", "-h"});
    EXPECT_EQ(next(), 'a');
    EXPECT_EQ(next(), 'h');
    EXPECT_EQ(next(), -1);
}

TEST_F(ShortOptions, DoubleHyphenEndsTheScanAndStays) {
    args({"-v", "--", "-a"});
    EXPECT_EQ(next(), 'v');
    EXPECT_EQ(next(), -1);
    EXPECT_STREQ(option_argument, "--");
    EXPECT_EQ(next(), -1);
    // The scan stays on "--" (index 2) rather than stepping past it, so "-a" after it is never
    // read.
    EXPECT_EQ(option_index, 2);
    // Two hyphens followed by more text also end the scan.
    args({"--long-name", "-a"});
    EXPECT_EQ(next(), -1);
}

TEST_F(ShortOptions, NullInputsGiveQuestionMark) {
    args({"-a"});
    // Neither null input moves option_index.
    EXPECT_EQ(get_option(2, nullptr, INSTALLER_OPTIONS), '?');
    EXPECT_EQ(get_option(2, argv.data(), nullptr), '?');
    EXPECT_EQ(option_index, 1);
}

TEST_F(ShortOptions, ColonIsNeverAnOptionLetter) {
    args({"-:"});
    option_report_errors = 0;
    EXPECT_EQ(next(), '?');
    EXPECT_EQ(next(), -1);
}

TEST_F(ShortOptions, WithoutReportingErrorsTheScanStillEnds) {
    args({"-ah", "-", "-q", "-a", "-s"});
    option_report_errors = 0;
    EXPECT_EQ(next(), '?'); // -ah
    EXPECT_EQ(next(), '?'); // -
    EXPECT_EQ(next(), '?'); // -q
    EXPECT_EQ(next(), 'a');
    EXPECT_EQ(next(), '?'); // -s without its value
    EXPECT_EQ(next(), -1);
}

using ShortOptionsDeathTest = ShortOptions;

TEST_F(ShortOptionsDeathTest, TwoLettersInOneArgumentIsInvalidFormat) {
    args({"-ah"});
    EXPECT_EXIT(next(), ::testing::ExitedWithCode(1),
                "ERROR: 0040:.Invalid argument format for command line option: -ah");
}

TEST_F(ShortOptionsDeathTest, LoneHyphenIsInvalidFormat) {
    args({"-"});
    EXPECT_EXIT(next(), ::testing::ExitedWithCode(1), "ERROR: 0040:");
}

TEST_F(ShortOptionsDeathTest, ValueMissingAtTheEnd) {
    args({"-a", "-s"});
    EXPECT_EQ(next(), 'a');
    EXPECT_EXIT(next(), ::testing::ExitedWithCode(1), "ERROR: 0041:.No argument for command line option: -s");
}

// A following argument that starts with '-' is not taken as the value.
TEST_F(ShortOptionsDeathTest, ValueThatIsAnOptionIsMissing) {
    args({"-s", "-a"});
    EXPECT_EXIT(next(), ::testing::ExitedWithCode(1), "ERROR: 0041:.No argument for command line option: -s");
}

TEST_F(ShortOptionsDeathTest, UnknownLetter) {
    args({"-q"});
    EXPECT_EXIT(next(), ::testing::ExitedWithCode(1),
                "ERROR: 0042:.Unrecognised command line option: -q.*Do you require more information");
}

} // namespace
