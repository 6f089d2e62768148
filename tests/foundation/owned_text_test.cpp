/*
 * Checks the owned-text helpers. text_copy and text_copy_n return new heap copies: null for a null
 * source, and an empty string for a null source of length 0. OWNED_TEXT frees its copy at scope
 * exit, and text_replace frees the old text in a field before storing a copy or null.
 */
#include "foundation/owned_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(OwnedText, CopiesAndFrees) {
    EXPECT_EQ(text_copy(nullptr), nullptr);
    OWNED_TEXT empty(text_copy(""));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty.get(), "");
    const char source[] = "caption";
    OWNED_TEXT copy(text_copy(source));
    ASSERT_NE(copy.get(), source);
    EXPECT_STREQ(copy.get(), "caption");
    OWNED_TEXT part(text_copy_n("abcdef", 3));
    EXPECT_STREQ(part.get(), "abc");
    OWNED_TEXT none(text_copy_n(nullptr, 0));
    EXPECT_STREQ(none.get(), "");
    text_free(nullptr);
}

TEST(OwnedText, ReplaceFreesTheOldText) {
    char* field = text_copy("old");
    EXPECT_TRUE(text_replace(&field, "new"));
    EXPECT_STREQ(field, "new");
    EXPECT_TRUE(text_replace(&field, nullptr));
    EXPECT_EQ(field, nullptr);
    EXPECT_TRUE(text_replace(&field, "again"));
    text_free(field);
}

} // namespace
