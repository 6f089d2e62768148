/*
 * Exercises the escaping and conversion methods of VEXO_STRING: each case builds a string, runs
 * one method that rewrites the text in place, and compares the result byte for byte. Table-driven
 * cases pin down how the unescaping routines treat malformed or unknown input, which they leave as
 * literal text. Base64 scrambling draws on the global random generator, so every round first calls
 * global_random_seed to fix the output before the round trip is checked.
 */
#include "foundation/random.h"
#include "foundation/vexo_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Applies one in-place change to a fresh string and returns its text as std::string. The callers
// pass capture-free lambdas, which convert to this function pointer, so each case fits on one
// line.
std::string transformed(const char* input, void (*change)(VEXO_STRING&)) {
    VEXO_STRING s(input);
    change(s);
    return s.c_str();
}

} // namespace

TEST(StringEscape, HtmlReferences) {
    VEXO_STRING s("\"%&'<>");
    s.html_escape(false);
    EXPECT_STREQ(s.c_str(), "&quot;&#37;&amp;&#39;&lt;&gt;");
    s.html_unescape();
    EXPECT_STREQ(s.c_str(), "\"%&'<>");

    VEXO_STRING e("\xe9");
    e.html_escape(true);
    EXPECT_STREQ(e.c_str(), "&#233;");
    e.html_unescape();
    EXPECT_STREQ(e.c_str(), "\xe9");
    // With false, the bytes 0x80 and 0xFF pass through unchanged. With true, each becomes a
    // decimal reference, giving &#128; and &#255;.
    VEXO_STRING kept("a\x80\xff");
    kept.html_escape(false);
    EXPECT_STREQ(kept.c_str(), "a\x80\xff");
    kept.html_escape(true);
    EXPECT_STREQ(kept.c_str(), "a&#128;&#255;");

    // Without special characters the buffer is not replaced.
    VEXO_STRING plain("plain text");
    // The pointer is kept so the check below can tell whether either call reallocated; an equal
    // pointer means neither method touched the buffer when it had nothing to escape.
    const char* before = plain.text;
    plain.html_escape(true);
    plain.url_escape(false);
    EXPECT_EQ(plain.text, before);

    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&b", "a&b"},              // no known reference
        {"&#65;&#x41;", "A&#x41;"},  // hexadecimal is no decimal reference
        {"&#65abc;d", "Ad"},         // reading goes on after the ';'
        {"&#66", "B"},               // no ';': the end
        {"&#0;&#256;&#99999999999;", "&#0;&#256;&#99999999999;"},  // not one of our characters
        {"&#;&", "&#;&"},
        {"&QUOT;", "&QUOT;"},        // case-sensitive
        {"&amp;lt;", "&lt;"},        // once only
    };
    // Each input is unescaped once on a fresh string. Only decimal references to codes 1 to 255
    // and the named forms are decoded, matching case. Decoded output is not scanned again, so
    // "&amp;lt;" stops at "&lt;".
    for (const auto& c : cases) {
        VEXO_STRING t(c.in);
        t.html_unescape();
        EXPECT_STREQ(t.c_str(), c.out) << c.in;
    }
}

TEST(StringEscape, UrlEscaping) {
    VEXO_STRING strict("a b");
    strict.url_escape(true);
    EXPECT_STREQ(strict.c_str(), "a%20b");
    VEXO_STRING loose("a b");
    loose.url_escape(false);
    EXPECT_STREQ(loose.c_str(), "a b");
    VEXO_STRING mixed("x\t\xe9#(),-./:=?_&+");
    mixed.url_escape(false);
    EXPECT_STREQ(mixed.c_str(), "x%09%E9#(),-./:=?_%26%2B");
    // The strict pass escapes the '%' signs left by the loose pass, so "%09" becomes "%2509". It
    // also escapes punctuation the loose pass kept, such as '#', '(' and '.'.
    mixed.url_escape(true);  // escapes its own '%' too
    EXPECT_STREQ(mixed.c_str(), "x%2509%25E9%23%28%29%2C%2D%2E%2F%3A%3D%3F%5F%2526%252B");

    struct {
        const char* in;
        const char* out;
    } cases[] = {{"a%20b", "a b"}, {"%e9%E9", "\xe9\xe9"}, {"100%", "100%"}, {"%4", "%4"},
                 {"%zz%41", "%zzA"}, {"%00x", "%00x"}, {"%%41", "%A"}};
    // Incomplete or non-hex sequences stay as they are. "%00" is kept so that no NUL byte is
    // placed in the text. In "%%41" the first '%' has no hex digits after it, so it stays and
    // scanning moves on to decode "%41".
    for (const auto& c : cases) {
        VEXO_STRING t(c.in);
        t.url_unescape();
        EXPECT_STREQ(t.c_str(), c.out) << c.in;
    }
}

TEST(StringEscape, IdentifiersFoldingCapitals) {
    // make_identifier(false) turns every byte that is not an ASCII letter or digit into '_'. With
    // true, spaces are kept as well. The accented 0xE9 is turned into '_' like '!', as the third
    // case shows.
    EXPECT_EQ(transformed("my file-1.txt", [](VEXO_STRING& s) { s.make_identifier(false); }), "my_file_1_txt");
    EXPECT_EQ(transformed("my file-1.txt", [](VEXO_STRING& s) { s.make_identifier(true); }), "my file_1_txt");
    EXPECT_EQ(transformed("caf\xe9!", [](VEXO_STRING& s) { s.make_identifier(false); }), "caf__");
    // fold_accents maps 0xC6 to the two letters "AE" and 0xE9 to 'e'. The 0xD7 byte has no letter
    // form and becomes '?'.
    EXPECT_EQ(transformed("\xc6on \xe9t\xe9 \xd7", [](VEXO_STRING& s) { s.fold_accents(); }), "AEon ete ?");
    EXPECT_EQ(transformed("", [](VEXO_STRING& s) { s.fold_accents(); }), "");
    EXPECT_EQ(transformed("hello big-world", [](VEXO_STRING& s) { s.capitalise(false); }), "Hello Big-world");
    EXPECT_EQ(transformed("hello big-world", [](VEXO_STRING& s) { s.capitalise(true); }), "Hello Big-World");
    // Capitalising starts a word after a tab, a newline or a space. A byte such as 0xE9 is left as
    // it is.
    EXPECT_EQ(transformed("a\tb\nc \xe9", [](VEXO_STRING& s) { s.capitalise(false); }), "A\tB\nC \xe9");
}

TEST(StringEscape, ParseDecimal) {
    VEXO_STRING s("ab1234");
    // Both bounds are inclusive, so positions 2 to 4 of "ab1234" give "123". A last bound of -1
    // reads to the end but stops at the first non-digit, which is how "12x4" gives 12.
    EXPECT_EQ(s.parse_decimal(2, 4), 123);
    EXPECT_EQ(VEXO_STRING("12x4").parse_decimal(0, -1), 12);
    EXPECT_EQ(VEXO_STRING("-12").parse_decimal(0, -1), 0);  // no sign
    // A start at or past the length, a negative start, reversed bounds, or a last bound past the
    // end all return 0 rather than a partial number.
    EXPECT_EQ(VEXO_STRING("12").parse_decimal(2, -1), 0);
    EXPECT_EQ(VEXO_STRING("12").parse_decimal(-1, 1), 0);
    EXPECT_EQ(VEXO_STRING("12").parse_decimal(1, 0), 0);
    EXPECT_EQ(VEXO_STRING("12").parse_decimal(0, 2), 0);
    EXPECT_EQ(VEXO_STRING("").parse_decimal(0, -1), 0);
    VEXO_STRING long_digits("99999999999999999999");
    long_digits.parse_decimal(0, -1);  // wraps without undefined behaviour
}

TEST(StringEscape, Base64AndScrambledBase64) {
    VEXO_STRING s;
    s.set_base64("abc", 3);
    EXPECT_STREQ(s.c_str(), "YWJj");
    EXPECT_EQ(s.get_base64(nullptr, 0), 3);
    char out[8] = {};
    EXPECT_EQ(s.get_base64(out, sizeof out), 3);
    EXPECT_STREQ(out, "abc");
    s.set_base64(nullptr, 3);
    EXPECT_STREQ(s.c_str(), "YWJj");  // nothing happens
    EXPECT_EQ(VEXO_STRING("").get_base64(out, 8), 0);
    EXPECT_EQ(VEXO_STRING("Y!Jj").get_base64(out, 8), -1);
    EXPECT_EQ(VEXO_STRING("YWJ").get_base64(nullptr, 0), -1);

    // Each seed gives a different scramble. The scrambled text always decodes as 20 bytes of
    // Base64, two more than the 18 bytes of the input, and unscrambling must restore the input
    // exactly.
    for (INT_U32 seed = 1; seed < 60; ++seed) {
        global_random_seed(seed * 7919u);
        VEXO_STRING t("secret-ish text \xe9\x01");
        t.scramble_base64();
        EXPECT_EQ(t.get_base64(nullptr, 0), 20);
        t.unscramble_base64();
        ASSERT_STREQ(t.c_str(), "secret-ish text \xe9\x01") << seed;
    }
    VEXO_STRING empty("");
    empty.scramble_base64();
    EXPECT_STREQ(empty.c_str(), "");
    // Text that is not a scrambled Base64 text stays as it is.
    for (const char* bad : {"YQ==", "not base64!", "Y!Jj"}) {
        // Unscrambling returns early on padding it does not expect, on characters outside the
        // Base64 set, or on too little data, and leaves the text unchanged in each case.
        VEXO_STRING b(bad);
        b.unscramble_base64();
        EXPECT_STREQ(b.c_str(), bad);
    }
}
