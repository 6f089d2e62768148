#include "foundation/stored_name.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(StoredName, EscapedAndPlainFormsGetTheSameVerdict) {
    struct CASE {
        std::string name;
        STORED_NAME_PROBLEM expected;
    } cases[] = {
        {"..", STORED_NAME_DOTS},          {".", STORED_NAME_DOTS},
        {"a/b", STORED_NAME_SEPARATOR},    {"a\\b", STORED_NAME_SEPARATOR},
        {"/", STORED_NAME_SEPARATOR},      {"\\", STORED_NAME_SEPARATOR},
        {"a\nb", STORED_NAME_CONTROL},     {"a\x1f", STORED_NAME_CONTROL},
        {"a\x7f", STORED_NAME_CONTROL},    {"...", STORED_NAME_OK},
        {"readme.txt", STORED_NAME_OK},    {"..hidden", STORED_NAME_OK},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(stored_name_problem(c.name.c_str()), c.expected) << c.name;
        EXPECT_EQ(stored_name_problem(escaped(c.name).c_str()), c.expected) << "escaped " << c.name;
        // Half escaped: a run in the middle of plain text.
        if (c.name.size() > 1) {
            std::string mixed = c.name.substr(0, 1) + escaped(c.name.substr(1));
            EXPECT_EQ(stored_name_problem(mixed.c_str()), c.expected) << "mixed " << c.name;
        }
    }
    EXPECT_EQ(stored_name_problem(""), STORED_NAME_EMPTY);
    EXPECT_EQ(stored_name_problem(nullptr), STORED_NAME_EMPTY);
    // A lone marker is the character U+0001.
    EXPECT_EQ(stored_name_problem("a\x01"), STORED_NAME_CONTROL);
}

TEST(StoredName, LengthCountsDecodedBytes) {
    // 85 euro signs: 85 runs of 7 stored bytes, 255 bytes of UTF-8.
    std::string euros;
    for (int i = 0; i < 85; ++i) euros += "\x01,20AC\x01";
    EXPECT_EQ(stored_text_decoded(euros.c_str()).size(), 255u);
    EXPECT_EQ(stored_name_problem(euros.c_str()), STORED_NAME_OK);
    euros += "\x01,20AC\x01";
    EXPECT_EQ(stored_name_problem(euros.c_str()), STORED_NAME_TOO_LONG);
    EXPECT_EQ(stored_name_problem(std::string(255, 'x').c_str()), STORED_NAME_OK);
    EXPECT_EQ(stored_name_problem(std::string(256, 'x').c_str()), STORED_NAME_TOO_LONG);
}

TEST(StoredName, PathPartsAreSplitAfterDecoding) {
    std::vector<std::string> parts;
    ASSERT_TRUE(stored_path_parts("Vendor/./Product\\", &parts));
    EXPECT_EQ(parts, (std::vector<std::string>{"Vendor", "Product"}));
    // An escaped separator separates, as it will on disk.
    ASSERT_TRUE(stored_path_parts(("Vendor" + escaped("/") + "Product").c_str(), &parts));
    EXPECT_EQ(parts, (std::vector<std::string>{"Vendor", "Product"}));
    ASSERT_TRUE(stored_path_parts(("Caf" + std::string("\x01,00E9\x01")).c_str(), &parts));
    EXPECT_EQ(parts, (std::vector<std::string>{"Caf\xC3\xA9"}));
    ASSERT_TRUE(stored_path_parts("", &parts));
    EXPECT_TRUE(parts.empty());

    const std::string refused[] = {
        "..", "a/../b", escaped(".."), "a/" + escaped("..") + "/b", escaped("../.."),
        escaped("..") + "/" + escaped("..") + "/.config/autostart", "a/" + escaped("a\nb"),
    };
    for (const std::string& text : refused) {
        parts.push_back("stale");
        EXPECT_FALSE(stored_path_parts(text.c_str(), &parts)) << text;
        EXPECT_TRUE(parts.empty());
    }
}

// A cut keeps whole characters: its decoded form fits, and a character that
// would cross the limit is left out whole, escape and all.
TEST(StoredName, CutKeepsWholeCharactersWithinTheDecodedLimit) {
    const std::string euro = "\x01,20AC\x01", euro_utf8 = "\xE2\x82\xAC";
    struct CASE {
        std::string text;
        size_t limit;
        std::string decoded;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"a" + euro, 3, "a"},
        {"a" + euro, 4, "a" + euro_utf8},
        {euro + euro + euro, 7, euro_utf8 + euro_utf8},
        // Latin-1 é is two bytes once decoded.
        {"\xE9\xE9", 3, "\xC3\xA9"},
        // A pair of surrogates is one character of four bytes.
        {"x\x01,D83D,DE00\x01", 4, "x"},
        {"x\x01,D83D,DE00\x01", 5, "x\xF0\x9F\x98\x80"},
    };
    for (const CASE& c : cases) {
        std::string cut = stored_text_cut(c.text.c_str(), c.limit);
        EXPECT_EQ(stored_text_decoded(cut.c_str()), c.decoded) << c.text << " " << c.limit;
    }
    EXPECT_EQ(stored_text_cut(nullptr), "");
}

} // namespace
