/*
 * Checks the last-error module. set_last_error stores a code and its argument text in the globals
 * last_error_code and last_error_text. error_code_message and last_error_message build a message
 * from a code and an argument. report_last_error passes the current message to a writer installed
 * with set_last_error_writer, and clear_last_error resets both globals. The tests share this
 * global state, so each one sets it before reading it.
 */
#include "foundation/last_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LastError, MessagesCarryTheArgument) {
    set_last_error(4105, "data.pkg");
    EXPECT_STREQ(last_error_message(), "Error: data.pkg does not appear to be a package file.");
    EXPECT_EQ(last_error_code, 4105);
}

TEST(LastError, FixedAndUnknownCodes) {
    struct CASE {
        INT_S16 code;
        const char* text;
        const char* expected;
    };
    // Code 0 and an unknown code give fixed texts whatever the argument. A null argument
    // substitutes nothing, which is why the 4112 text has two spaces.
    const CASE cases[] = {
        {0, "x", "No Error"},
        {5000, "x", "Unknown Error Code"},
        {4096, "x", "Error: Colour darkening percentage was over 100% or less than -100% which makes no sense."},
        {4109, "x", "Error: Package file did not open correctly."},
        {4112, nullptr, "Error: File  not found in package."},
        {256, "name", "Warning: The requested entry was not found in the config file (name)."},
        {4102, "p", "Error: Unable to open the package file p in write mode"},
    };
    for (const CASE& c : cases) {
        EXPECT_STREQ(error_code_message(c.code, c.text), c.expected) << c.code;
    }
}

TEST(LastError, LongTextIsCut) {
    std::string long_text(2000, 'a');
    // The stored text is cut to 1023 characters. The whole message is also capped at 1023, so its
    // argument is cut further after the prefix.
    set_last_error(4108, long_text.c_str());
    EXPECT_EQ(std::string(last_error_text), std::string(1023, 'a'));
    std::string message = last_error_message();
    EXPECT_EQ(message.size(), 1023u);
    EXPECT_EQ(message.rfind("Error: Can not open file aaa", 0), 0u);
}

TEST(LastError, FormattedLookupsShareOneBuffer) {
    // Both calls return the same static buffer, and the second call overwrites the first, so a
    // caller must copy a result before the next lookup.
    const char* first = error_code_message(4103, "one");
    const char* second = error_code_message(4104, "two");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "Error: Unable to write to file two.");
}

std::string written;
void capture(const char* source, INT_S32 line, const char* message) {
    written = std::string(source) + ":" + std::to_string(line) + ":" + message;
}

TEST(LastError, ReportGoesToTheInstalledWriter) {
    written.clear();
    set_last_error(4111, "out.bin");
    report_last_error("code/package", 12);
    // With no writer installed, the report goes nowhere.
    EXPECT_EQ(written, "");
    set_last_error_writer(capture);
    report_last_error("code/package", 12);
    // The writer is removed again so that later reports do not write into this test's static
    // string.
    set_last_error_writer(nullptr);
    EXPECT_EQ(written, "code/package:12:Error: Unable to create file out.bin.");
    clear_last_error();
    EXPECT_EQ(last_error_code, 0);
    EXPECT_STREQ(last_error_text, "");
}

} // namespace
