/*
 * Checks the general helpers: text-to-number conversion with defaults, upper-casing, English
 * ordinal suffixes, accent folding and folded comparison, base64 with size queries, scrambling
 * with two key bytes, unique time values, duration texts, random texts, UUID texts in the random
 * version-4 layout, and case-insensitive compare and search. Several helpers double as size
 * queries when given no buffer or too small a one, and the tests check that nothing is written
 * then. Scrambling draws its key bytes from the shared global_random generator, so reseeding it
 * fixes their values.
 */
#include "foundation/utilities.h"

#include "foundation/random.h"
#include "foundation/text_utils.h"
#include "host/host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

TEST(Utilities, NumbersFromTextAndOrdinals) {
    // A trailing non-digit is ignored; a null text gives the default.
    EXPECT_EQ(text_to_int("-42x", 7), -42);
    EXPECT_EQ(text_to_int(nullptr, 7), 7);
    // 4000000000 does not fit a signed 32-bit value, so the unsigned form must keep it whole.
    EXPECT_EQ(text_to_unsigned("4000000000", 1), 4000000000u);
    EXPECT_EQ(text_to_unsigned(nullptr, 1), 1u);
    EXPECT_EQ(text_to_double("2.5e1", 0), 25.0);
    EXPECT_EQ(text_to_double(nullptr, 1.5), 1.5);
    // Only ASCII letters change; the 0xE9 byte stays as it is.
    char upper[] = "abC1\xe9";
    text_to_upper(upper);
    EXPECT_STREQ(upper, "ABC1\xe9");

    struct {
        INT_S16 n;
        const char* text;
    } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},     {4, "4th"},   {11, "11th"}, {12, "12th"},
                 {13, "13th"}, {21, "21st"}, {112, "112th"}, {0, ""},      {-1, "-1th"}, {-21, "-21th"},
                 {101, "101st"}, {-32768, "-32768th"}};
    for (const auto& c : cases) EXPECT_STREQ(ordinal_text(c.n), c.text) << c.n;
}

TEST(Utilities, AccentFolding) {
    // Two bytes hold a one-character fold plus its terminator; a two-letter fold such as AE cannot
    // fit, so it comes back in storage of its own.
    char buffer[2];
    EXPECT_STREQ(fold_accent('\xe9', buffer), "e");
    EXPECT_STREQ(fold_accent('\xc6', buffer), "AE");
    EXPECT_STREQ(fold_accent('\xfe', buffer), "p");
    EXPECT_STREQ(fold_accent('x', buffer), "x");
    // An unchanged character is written into the caller's buffer and that buffer is returned.
    EXPECT_EQ(fold_accent('x', buffer), buffer);
    // Bytes with no plain form give "?", and, as these calls show, need no buffer.
    for (unsigned char c : {0xD7, 0xDE, 0xDF, 0xF7, 0xFF, 0x80}) EXPECT_STREQ(fold_accent(static_cast<char>(c), nullptr), "?");

    char out[16];
    // Filled with # so that any write past the terminator would show.
    memset(out, '#', sizeof out);
    // With a buffer of 8, plain text stops after 5 characters.
    fold_accents("abcdef", out, 8);
    EXPECT_STREQ(out, "abcde");
    fold_accents("\xc6\xc6\xc6\xc6", out, 8);
    EXPECT_STREQ(out, "AEAEAE");  // stops at 5 or more; 7 bytes with the terminator
    // Accented bytes fold to their plain letters, and the 12 characters fit a 16-byte buffer.
    fold_accents("Cr\xe8me br\xfbl\xe9\x65", out, 16);
    EXPECT_STREQ(out, "Creme brulee");
    // A buffer of 2 leaves room for no characters, only the terminator.
    fold_accents("abc", out, 2);
    EXPECT_STREQ(out, "");

    // The last argument ignores case: \xe9 folds to e, which equals E only when it is set.
    EXPECT_EQ(compare_folded("\xe9", "e", false), 0);
    EXPECT_EQ(compare_folded("\xe9", "E", true), 0);
    EXPECT_EQ(compare_folded("\xe9", "E", false), 1);
    EXPECT_EQ(compare_folded("\xc6", "A", false), 1);
    EXPECT_EQ(compare_folded("\xc6", "AF", false), 1);  // "AE" against "A"
    // A null text compares as empty, and an empty text sorts before any other.
    EXPECT_EQ(compare_folded("", nullptr, false), 0);
    EXPECT_EQ(compare_folded(nullptr, "a", false), -1);
    EXPECT_EQ(compare_folded("a", "", false), 1);
    // A text sorts before a longer text that it begins.
    EXPECT_EQ(compare_folded("ab", "abc", false), -1);
    EXPECT_EQ(compare_folded("abc", "ab", false), 1);
    EXPECT_EQ(compare_folded("Na\xefve", "naive", true), 0);
}

TEST(Utilities, Base64) {
    char out[16];
    // The result is the text length without the terminator: 3 bytes give 4 characters.
    EXPECT_EQ(base64_encode("abc", 3, out, sizeof out), 4);
    EXPECT_STREQ(out, "YWJj");
    // One or two bytes are padded with == or = to a full group of four.
    EXPECT_EQ(base64_encode("a", 1, out, sizeof out), 4);
    EXPECT_STREQ(out, "YQ==");
    EXPECT_EQ(base64_encode("ab", 2, out, sizeof out), 4);
    EXPECT_STREQ(out, "YWI=");
    // These bytes encode to only + and /, the last two alphabet characters.
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(base64_encode(high, 3, out, sizeof out), 4);
    EXPECT_STREQ(out, "+/+/");
    // Size queries: no room for the terminator writes nothing.
    memset(out, '#', sizeof out);
    // A size of 4 leaves no room for the terminator after 4 characters, so the call only reports 4
    // and out stays untouched.
    EXPECT_EQ(base64_encode("abc", 3, out, 4), 4);
    EXPECT_EQ(out[0], '#');
    // 4 bytes take two groups, so 8 characters.
    EXPECT_EQ(base64_encode("abcd", 4, nullptr, 0), 8);
    EXPECT_EQ(base64_encode("", 0, out, sizeof out), 0);

    unsigned char bytes[8];
    memset(bytes, 0xEE, sizeof bytes);
    // Decoding writes only the bytes it yields; bytes[1] keeps its 0xEE fill.
    EXPECT_EQ(base64_decode("YQ==", bytes, sizeof bytes), 1);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[1], 0xEE);
    EXPECT_EQ(base64_decode("YWI=", bytes, sizeof bytes), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), "ab");
    EXPECT_EQ(base64_decode("+/+/", bytes, sizeof bytes), 3);
    EXPECT_EQ(memcmp(bytes, high, 3), 0);
    // Six characters are not a whole number of groups and give -1.
    EXPECT_EQ(base64_decode("YWJjZA", bytes, sizeof bytes), -1);  // not a multiple of 4
    EXPECT_EQ(base64_decode("YWJjZ", bytes, sizeof bytes), -1);
    EXPECT_EQ(base64_decode(nullptr, bytes, sizeof bytes), -1);
    EXPECT_EQ(base64_decode("", bytes, sizeof bytes), 0);
    // With no buffer the call only reports the 3 bytes.
    EXPECT_EQ(base64_decode("YWJj", nullptr, 0), 3);
    // Two groups need 6 bytes but only 5 are given; nothing is written, so bytes[0] still holds
    // 0xFB from the +/+/ decode.
    EXPECT_EQ(base64_decode("YWJjYWJj", bytes, 5), 6);  // too small: a query
    EXPECT_EQ(bytes[0], 0xFB);
    // A character outside the alphabet, a byte above 0x7F, or padding at the start of a group each
    // give -1.
    EXPECT_EQ(base64_decode("YW*j", bytes, sizeof bytes), -1);
    EXPECT_EQ(base64_decode("Y\xe9Jj", bytes, sizeof bytes), -1);
    EXPECT_EQ(base64_decode("=WJj", bytes, sizeof bytes), -1);
    // A '=' group ends the decoding; the length still counts every group.
    memset(bytes, 0, sizeof bytes);
    // Two groups count 6 bytes, yet only the 'a' before the padding is stored and bytes[1] keeps
    // its 0.
    EXPECT_EQ(base64_decode("YQ==YWJj", bytes, sizeof bytes), 6);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[1], 0);

    // Round trip of every byte value.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    std::vector<char> text(400);
    // 256 bytes make 86 groups, the last one padded, and 86 × 4 = 344 characters.
    ASSERT_EQ(base64_encode(all.data(), 256, text.data(), 400), 344);
    std::vector<unsigned char> back(256);
    ASSERT_EQ(base64_decode(text.data(), back.data(), 256), 256);
    EXPECT_EQ(back, all);
}

TEST(Utilities, ScrambleRoundTripsWhateverTheKeys) {
    char out[64];
    // The output is the input length plus 2 key bytes: 5 gives 7, asked with no buffer.
    EXPECT_EQ(scramble_text(nullptr, 5, nullptr, 0), 7);
    EXPECT_EQ(scramble_text("", 0, out, sizeof out), 2);
    // Even an empty text gets two key bytes, neither of them zero.
    EXPECT_NE(out[0], 0);
    EXPECT_NE(out[1], 0);
    // Too small a buffer gives 0 rather than the needed size.
    EXPECT_EQ(scramble_text("abc", 3, out, 4), 0);  // needs 5
    // Unscrambling reports 2 bytes fewer than its input.
    EXPECT_EQ(unscramble_text(nullptr, 7, nullptr, 0), 5);
    // One byte cannot hold the two key bytes, so the result is 0.
    EXPECT_EQ(unscramble_text("x", 1, out, sizeof out), 0);
    const char plain[] = "Hello, \xff\x01 world";
    const INT_S32 n = sizeof plain - 1;
    // 199 different seeds, so the round trip is checked for many pairs of key bytes.
    for (INT_U32 seed = 1; seed < 200; ++seed) {
        global_random_seed(seed << 10);
        char scrambled[64], restored[64];
        ASSERT_EQ(scramble_text(plain, n, scrambled, sizeof scrambled), n + 2);
        // The buffer for the result is exactly n bytes, so no room beyond the restored bytes is
        // needed.
        ASSERT_EQ(unscramble_text(scrambled, n + 2, restored, n), n);
        ASSERT_EQ(memcmp(restored, plain, static_cast<size_t>(n)), 0) << seed;
    }
    // The key bytes are drawn in order a, b from the shared generator.
    global_random_seed(9u << 10 | 40);
    // A copy of the generator draws the same two values scramble_text will draw next, without
    // advancing the shared one.
    RANDOM_GENERATOR copy = global_random;
    INT_S32 a = random_range(&copy, 1, 256), b = random_range(&copy, 1, 256);
    scramble_text("q", 1, out, sizeof out);
    // For one input byte, key byte a sits at out[0] and b at out[2], with the scrambled byte
    // between them.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), a);
    EXPECT_EQ(static_cast<unsigned char>(out[2]), b);
}

TEST(Utilities, TimeValuesAndDurations) {
    // Each call returns a value above the previous one, and none is 0.
    INT_U32 first = unique_time_value();
    INT_U32 second = unique_time_value();
    INT_U32 third = unique_time_value();
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    // Within one second the values are consecutive.
    if (third - first <= 2) {
        EXPECT_EQ(third - second, 1u);
    }

    // As these cases show, a unit equal to the whole time is not used, so 3600 gives 60 mins and
    // 86400 gives 24 hours. A year is 365 days: 31536001 is 365 × 86400 + 1. For 4294967295, 136
    // years take 4288896000, leaving 6071295; 10 weeks take 6048000, leaving 23295, which is 6
    // hours 28 mins 15 secs with no days.
    struct {
        INT_U32 seconds;
        const char* text;
    } cases[] = {{90061, "1 days 1 hours 1 mins 1 secs"},
                 {3600, "60 mins"},
                 {60, "60 secs"},
                 {86400, "24 hours"},
                 {0, ""},
                 {61, "1 mins 1 secs"},
                 {31536001, "1 years 1 secs"},
                 {1209601, "2 weeks 1 secs"},
                 {4294967295u, "136 years 10 weeks 6 hours 28 mins 15 secs"}};
    for (const auto& c : cases) EXPECT_STREQ(duration_text(c.seconds).c_str(), c.text) << c.seconds;
}

TEST(Utilities, RandomTextsAndUuids) {
    for (int i = 0; i < 200; ++i) {
        // Flags 0x0F with no buffer: four characters, each time with at least one upper-case
        // letter and one digit.
        const char* t = random_text(4, 4, 0x0F, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(strlen(t), 4u);
        bool upper = false, digit = false;
        for (const char* p = t; *p; ++p) {
            ASSERT_TRUE(isalnum(static_cast<unsigned char>(*p)));
            upper |= isupper(static_cast<unsigned char>(*p)) != 0;
            digit |= isdigit(static_cast<unsigned char>(*p)) != 0;
        }
        EXPECT_TRUE(upper && digit) << t;
        char own[300];
        // Flags 0 give lower-case letters only; with a caller buffer the text goes there and that
        // pointer is returned.
        char* lower = random_text(5, 9, 0, own);
        ASSERT_EQ(lower, own);
        size_t n = strlen(lower);
        ASSERT_GE(n, 5u);
        ASSERT_LE(n, 9u);
        for (const char* p = lower; *p; ++p) ASSERT_TRUE(islower(static_cast<unsigned char>(*p))) << lower;
        // Lengths stop at 256 whatever the maximum.
        ASSERT_LE(strlen(random_text(250, 32000, 0x05, own)), 256u);
    }
    // Each of these gets nullptr: a minimum of 3, a minimum above the maximum, flag 0x02 or 0x08
    // alone, and a minimum of 300.
    EXPECT_EQ(random_text(3, 10, 0, nullptr), nullptr);
    EXPECT_EQ(random_text(6, 5, 0, nullptr), nullptr);
    EXPECT_EQ(random_text(4, 8, 0x02, nullptr), nullptr);
    EXPECT_EQ(random_text(4, 8, 0x08, nullptr), nullptr);
    EXPECT_EQ(random_text(300, 400, 0, nullptr), nullptr);

    headless_clear_boxes();
    // Flag 0x10 also puts the text on the clipboard, which is read back here through the host
    // backend.
    const char* copied = random_text(8, 8, 0x10, nullptr);
    char* clip = host_backend()->clipboard_get();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip, copied);
    // The clipboard text is released with free().
    free(clip);

    for (int i = 0; i < 100; ++i) {
        VEXO_STRING uuid = uuid_text();
        const char* u = uuid.c_str();
        ASSERT_EQ(strlen(u), 36u);
        for (int k = 0; k < 36; ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(u[k], '-');
            else
                ASSERT_TRUE(isxdigit(static_cast<unsigned char>(u[k])) && !isupper(static_cast<unsigned char>(u[k])));
        }
        // The version digit is 4 and the variant digit one of 8, 9, a, b.
        EXPECT_EQ(u[14], '4');
        EXPECT_TRUE(strchr("89ab", u[19])) << u;
        // The first digit is checked to be 0 to 7 on every run.
        EXPECT_TRUE(strchr("01234567", u[0])) << u;
    }
}

TEST(Utilities, CaseInsensitiveComparisonAndSearch) {
    EXPECT_EQ(compare_nocase("a", "b", 0), -1);  // the first character always
    // The count limits the characters compared: 2 misses the c/D difference, 3 sees it.
    EXPECT_EQ(compare_nocase("abc", "ABD", 2), 0);
    EXPECT_EQ(compare_nocase("abc", "ABD", 3), -1);
    EXPECT_EQ(compare_nocase("abd", "ABC", 10), 1);
    EXPECT_EQ(compare_nocase("ab", "AB", 10), 0);
    // A text that matches as far as it goes sorts before the longer one.
    EXPECT_EQ(compare_nocase("ab", "ABC", 10), -1);
    const char* aab = "aab";
    EXPECT_EQ(find_nocase(aab, "ab"), aab + 1);
    const char* xab = "xab";
    EXPECT_EQ(find_nocase(xab, "AB"), xab + 1);
    // An empty search text finds nothing rather than the start.
    EXPECT_EQ(find_nocase(xab, ""), nullptr);
}
