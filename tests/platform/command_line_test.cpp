/*
 * Tests split_command_line, which splits a writable text into an argv-style array. Element 0 is
 * the given program name, the array ends with a null, and the returned count includes element 0.
 * Arguments point into the text itself, so only the array is freed.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const char* line) {
    // The splitter writes into its text, so it gets a private copy.
    std::string copy(line);
    char program[] = "/opt/app/installer";
    INT_S32 count = -1;
    char** v = split_command_line(&copy[0], program, &count);
    EXPECT_NE(v, nullptr);
    std::vector<std::string> out;
    if (!v) return out;
    EXPECT_EQ(v[0], program);
    EXPECT_EQ(v[count], nullptr);
    // The counting helper must agree with the splitter, excluding the program element.
    EXPECT_EQ(count, count_command_line_args(line) + 1);
    for (INT_S32 i = 1; i < count; ++i) out.push_back(v[i]);
    // Only the array is freed; the strings live in copy.
    free(v);
    return out;
}

using V = std::vector<std::string>;

TEST(CommandLine, Cases) {
    struct CASE {
        const char* line;
        V args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"-a -s skin.dat", {"-a", "-s", "skin.dat"}},
        {"  -a    -h  ", {"-a", "-h"}},
        {"a\tb c", {"a\tb", "c"}},
        {"\"C:/Program Files/x\" -a", {"C:/Program Files/x", "-a"}},
        {"\"\"", {""}},
        {"x \"\" y", {"x", "", "y"}},
        {"--x=\"a b\" z", {"--x=\"a b", "z"}},
        {"a\"b\"c", {"a\"b\"c"}},
        {"\"open ended", {"open ended"}},
        {"a \"", {"a", ""}},
    };
    for (const CASE& c : cases) EXPECT_EQ(split(c.line), c.args) << "line: [" << c.line << "]";
}

TEST(CommandLine, EmptyTextGivesOnlyElementZero) {
    char text[] = "";
    char program[] = "prog";
    INT_S32 count = 0;
    char** v = split_command_line(text, program, &count);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(v[1], nullptr);
    free(v);
    // A null text is treated like an empty one.
    v = split_command_line(nullptr, program, &count);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(count, 1);
    free(v);
}

TEST(CommandLine, ArgumentsPointIntoTheText) {
    char text[] = "one two";
    char program[] = "p";
    INT_S32 count = 0;
    char** v = split_command_line(text, program, &count);
    ASSERT_EQ(count, 3);
    // The first argument begins at the buffer's start and the second at offset 4, just after "one
    // ".
    EXPECT_EQ(v[1], text);
    EXPECT_EQ(v[2], text + 4);
    free(v);
}

} // namespace
