/*
 * Tests how TEXT_FILE reads and writes files on disk, comparing exact bytes against internal text.
 * The fixture writes raw bytes into a temporary folder with put, then reads them back as lines of
 * internal text with lines_of. The written helper encodes internal text and returns the bytes that
 * landed in the file. Reading detects byte-order marks, treats UTF-8 with a Latin-1 fallback, and
 * accepts CR, LF and CR LF line ends; characters above 0xFF come back as marker runs. Writing
 * produces UTF-8 with CR LF, or little-endian UTF-16 with a mark.
 */
#include "foundation/folder.h"
#include "foundation/text_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Raw file content, so that comparisons are byte for byte with no text conversion in between.
typedef std::vector<unsigned char> BYTES;

// SetUp points folder at the temporary directory; the ASSERT stops the test before any open can
// run against an unset folder.
class TextFileTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER folder;

    void SetUp() override { ASSERT_TRUE(folder.set_native(dir.path().c_str())); }

    // Binary mode keeps line ends exactly as given; empty bytes skip fwrite and leave an empty
    // file.
    void put(const char* name, const BYTES& bytes) {
        FILE* f = fopen(dir.file(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) {
            EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        fclose(f);
    }
    BYTES bytes_of(const char* name) { return read_file_bytes(dir.file(name)); }

    // Every single-line read until the end of the file.
    std::vector<std::string> lines_of(const char* name, INT_S16 size = 256, TEXT_FILE** keep = nullptr) {
        // With keep set, the handle stays open and the caller must close it, so state such as utf8
        // can be checked after the last read.
        std::vector<std::string> lines;
        TEXT_FILE* file = text_file_open(&folder, name, TEXT_FILE_READ, false);
        EXPECT_NE(file, nullptr);
        if (!file) return lines;
        // size is both the buffer length and the limit passed to read_line, so it includes room
        // for the terminator; reading stops at the first false.
        std::vector<char> buffer(static_cast<size_t>(size));
        while (file->read_line(buffer.data(), true, size)) lines.emplace_back(buffer.data());
        if (keep)
            *keep = file;
        else
            text_file_close(&file);
        return lines;
    }

    // Each call rewrites out.txt, so the returned bytes hold only this text; a failed open yields
    // empty BYTES so the comparison fails visibly.
    BYTES written(const char* text, bool utf16 = false) {
        TEXT_FILE* file = text_file_open(&folder, "out.txt", TEXT_FILE_WRITE, utf16);
        EXPECT_NE(file, nullptr);
        if (!file) return {};
        EXPECT_TRUE(file->write_string(text));
        text_file_close(&file);
        return bytes_of("out.txt");
    }
};

struct READ_CASE {
    const char* what;
    BYTES bytes;
    std::vector<std::string> lines;
};

// Example, utf-16 little-endian: FF FE is the mark, 41 00 is 'A', AC 20 is U+20AC and becomes a
// marker run, and CR LF ends the line. A trailing line end adds no empty line. In "broken
// sequence", C3 A9 decodes to E9; the next E9 cannot start a valid sequence with 41, so it is kept
// as Latin-1 and 41 is read again as 'A'.
TEST_F(TextFileTest, ReadsEveryEncodingAndLineEnd) {
    const std::vector<READ_CASE> cases = {
        {"utf-8", {0x63, 0x61, 0x66, 0xC3, 0xA9}, {"caf\xE9"}},
        {"latin-1 fallback", {0xE9, 0x74, 0xE9}, {"\xE9t\xE9"}},
        {"utf-8 mark", {0xEF, 0xBB, 0xBF, 0x41}, {"A"}},
        {"utf-16 big-endian", {0xFE, 0xFF, 0x00, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x42}, {"A", "B"}},
        {"utf-16 little-endian", {0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20, 0x0D, 0x00, 0x0A, 0x00}, {"A\x01,20AC\x01"}},
        {"lone CR and LF", {0x61, 0x0D, 0x62, 0x0A, 0x63}, {"a", "b", "c"}},
        {"CR LF pairs and empty line", {0x61, 0x0D, 0x0A, 0x0D, 0x0A, 0x62, 0x0D, 0x0A}, {"a", "", "b"}},
        {"euro sign", {0xE2, 0x82, 0xAC}, {"\x01,20AC\x01"}},
        {"run closes before a byte", {0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xAC, 0x78}, {"\x01,20AC,20AC\x01x"}},
        {"beyond 0xFFFF as a pair", {0xF0, 0x9F, 0x98, 0x80}, {"\x01,D83D,DE00\x01"}},
        {"broken sequence pushes back", {0x61, 0xC3, 0xA9, 0xE9, 0x41}, {"a\xE9\xE9" "A"}},
        {"mark only at the start", {0x41, 0xEF, 0xBB, 0xBF}, {"A\x01,FEFF\x01"}},
        {"empty file", {}, {}},
    };
    for (const READ_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        put("in.txt", c.bytes);
        EXPECT_EQ(lines_of("in.txt"), c.lines);
    }
}

// The first invalid byte clears utf8, so the later C3 A9 reads as two Latin-1 bytes; closing also
// nulls the caller's pointer.
TEST_F(TextFileTest, FallbackClearsUtf8ForTheRestOfTheFile) {
    put("in.txt", {0xE9, 0x0A, 0xC3, 0xA9});
    TEXT_FILE* file = nullptr;
    EXPECT_EQ(lines_of("in.txt", 256, &file), (std::vector<std::string>{"\xE9", "\xC3\xA9"}));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->utf8, 0);
    text_file_close(&file);
    EXPECT_EQ(file, nullptr);
}

// 300 bytes with size 256 give 255 characters plus the terminator, and the remaining 45 follow in
// a second line.
TEST_F(TextFileTest, LongLinesAreCutAndContinued) {
    put("in.txt", BYTES(300, 'x'));
    std::vector<std::string> lines = lines_of("in.txt", 256);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], std::string(45, 'x'));

    // A wide character that no longer fits goes whole to the next call.
    put("in.txt", {'a', 'b', 'c', 'd', 0xE2, 0x82, 0xAC, 0x0D, 0x0A});
    // After "abcd", four bytes remain, but the seven-character group needs eight with its
    // terminator, so it starts the next line.
    EXPECT_EQ(lines_of("in.txt", 8), (std::vector<std::string>{"abcd", "\x01,20AC\x01"}));

    // A line that fills the buffer exactly keeps its line end.
    put("in.txt", {'a', 'b', 'c', 0x0D, 0x0A, 'd'});
    // "abc" plus the terminator fills four bytes, yet the CR LF is still consumed, so no empty
    // line follows.
    EXPECT_EQ(lines_of("in.txt", 4), (std::vector<std::string>{"abc", "d"}));

    // A buffer smaller than 8 bytes can never hold a group: the character
    // comes back cut to 8 bits, as read_char gives it, instead of vanishing.
    put("in.txt", {'a', 'b', 0xE2, 0x82, 0xAC, 'c', 0x0D, 0x0A, 0xC4, 0x80});
    // Sizes 4 and 7 give the same lines, since neither can hold the seven-character group plus its
    // terminator; C4 80 comes back as "?".
    EXPECT_EQ(lines_of("in.txt", 4), (std::vector<std::string>{"ab", "\xAC" "c", "?"}));
    EXPECT_EQ(lines_of("in.txt", 7), (std::vector<std::string>{"ab", "\xAC" "c", "?"}));
    // A buffer without room for one character reads nothing.
    TEXT_FILE* file = text_file_open(&folder, "in.txt", TEXT_FILE_READ, false);
    ASSERT_NE(file, nullptr);
    char one[1];
    // A one-byte buffer holds only the terminator; the next read still returns the whole first
    // line, so the failed call consumed nothing.
    EXPECT_FALSE(file->read_line(one, true, 1));
    char line[64];
    EXPECT_TRUE(file->read_line(line, true, sizeof line));
    EXPECT_STREQ(line, "ab\x01,20AC\x01" "c");
    text_file_close(&file);
}

// With false, line ends inside the read come back as '\n' up to the end of the file, and the next
// call returns false.
TEST_F(TextFileTest, MultiLineReadsAndCharacters) {
    put("in.txt", {'a', 0x0D, 0x0A, 'b', 0x0D, 'c', 0xC3, 0xA9});
    TEXT_FILE* file = text_file_open(&folder, "in.txt", TEXT_FILE_READ, false);
    ASSERT_NE(file, nullptr);
    char buffer[64];
    EXPECT_TRUE(file->read_line(buffer, false, sizeof buffer));
    EXPECT_STREQ(buffer, "a\nb\nc\xE9");
    EXPECT_FALSE(file->read_line(buffer, false, sizeof buffer));
    text_file_close(&file);

    file = text_file_open(&folder, "in.txt", TEXT_FILE_READ, false);
    ASSERT_NE(file, nullptr);
    std::string chars;
    char c;
    while (file->read_char(&c)) chars += c;
    EXPECT_EQ(chars, "a\nb\nc\xE9");

    VEXO_STRING s("old");
    EXPECT_FALSE(file->read_line_string(&s));
    text_file_close(&file);

    file = text_file_open(&folder, "in.txt", TEXT_FILE_READ, false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->read_line_string(&s));
    EXPECT_STREQ(s.c_str(), "a");
    // A handle opened for reading refuses every write.
    EXPECT_FALSE(file->write_string("x"));
    EXPECT_FALSE(file->put_code_point('x'));
    text_file_close(&file);
}

// Internal E9 is Latin-1 and becomes C3 A9; '\n' is written as CR LF.
TEST_F(TextFileTest, WritesEncodingsByteForByte) {
    EXPECT_EQ(written("a\x01,20AC\x01" "b\n"), (BYTES{0x61, 0xE2, 0x82, 0xAC, 0x62, 0x0D, 0x0A}));
    EXPECT_EQ(written("\xE9"), (BYTES{0xC3, 0xA9}));
    EXPECT_EQ(written("\x01,D83D,DE00\x01"), (BYTES{0xF0, 0x9F, 0x98, 0x80}));
    // Lower-case digits make a group; anything that is not a group ends the
    // run and is text, and a marker that opens no run is U+0001, as every
    // reader of internal text takes it.
    EXPECT_EQ(written("\x01,20ac20AC,zz\x01!"), (BYTES{0xE2, 0x82, 0xAC, '2', '0', 'A', 'C', ',', 'z', 'z', 0x01, '!'}));
    // A surrogate without its partner is U+FFFD.
    EXPECT_EQ(written("\x01,D83D\x01x"), (BYTES{0xEF, 0xBF, 0xBD, 'x'}));
    EXPECT_EQ(written("A\x01,20AC\x01\n", true), (BYTES{0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20, 0x0D, 0x00, 0x0A, 0x00}));
    // A comma right after a closing marker is text.
    EXPECT_EQ(written("\x01,20AC\x01,x"), (BYTES{0xE2, 0x82, 0xAC, ',', 'x'}));

    // 0x7FF is the largest two-byte code point (DF BF), and 0x10FFFF gives F4 8F BF BF. Once utf8
    // is cleared, put_char writes E9 as a single byte, and read_line on a writing handle returns
    // false.
    TEXT_FILE* file = text_file_open(&folder, "out.txt", TEXT_FILE_WRITE, false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->put_code_point(0x7FF));
    EXPECT_TRUE(file->put_code_point(0x10FFFF));
    EXPECT_TRUE(file->put_code_point(0x110041));  // no such character: U+FFFD
    EXPECT_TRUE(file->put_char('\xE9'));
    EXPECT_TRUE(file->printf("%d-%s\n", 12, "x"));
    file->utf8 = 0;
    EXPECT_TRUE(file->put_char('\xE9'));
    char buffer[8];
    EXPECT_FALSE(file->read_line(buffer, true, sizeof buffer));
    text_file_close(&file);
    EXPECT_EQ(bytes_of("out.txt"), (BYTES{0xDF, 0xBF, 0xF4, 0x8F, 0xBF, 0xBF, 0xEF, 0xBF, 0xBD, 0xC3, 0xA9, '1', '2', '-',
                                          'x', 0x0D, 0x0A, 0xE9}));
}

// Reading turns the euro and the emoji into runs and é into E9; writing the line back with "\n"
// reproduces every original byte, including the CR LF.
TEST_F(TextFileTest, ReadThenWriteRoundTrip) {
    put("in.txt", {0x63, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9, 0x0D, 0x0A});
    std::vector<std::string> lines = lines_of("in.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(written((lines[0] + "\n").c_str()), (BYTES{0x63, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9,
                                                        0x0D, 0x0A}));
}

TEST_F(TextFileTest, AppendKeepsTheFileEncoding) {
    // Missing file with utf16: created with the mark.
    TEXT_FILE* file = text_file_open(&folder, "wide.txt", TEXT_FILE_APPEND, true);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write_string("A\n"));
    text_file_close(&file);
    // An existing UTF-16 file is appended as UTF-16 whatever is asked.
    file = text_file_open(&folder, "wide.txt", TEXT_FILE_APPEND, false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write_string("B"));
    text_file_close(&file);
    EXPECT_EQ(bytes_of("wide.txt"), (BYTES{0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x42, 0x00}));

    // An existing 8-bit file is appended as 8-bit text, also when utf16 is asked.
    put("narrow.txt", {'x', 0x0D, 0x0A});
    file = text_file_open(&folder, "narrow.txt", TEXT_FILE_APPEND, true);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write_string("\xE9\n"));
    text_file_close(&file);
    EXPECT_EQ(bytes_of("narrow.txt"), (BYTES{'x', 0x0D, 0x0A, 0xC3, 0xA9, 0x0D, 0x0A}));

    // Big-endian UTF-16 is never written.
    put("big.txt", {0xFE, 0xFF, 0x00, 0x41});
    // Opening fails and leaves the file untouched.
    EXPECT_EQ(text_file_open(&folder, "big.txt", TEXT_FILE_APPEND, false), nullptr);
    EXPECT_EQ(bytes_of("big.txt"), (BYTES{0xFE, 0xFF, 0x00, 0x41}));
}

// Opening fails for a null or empty name, for mode 3, and for a folder whose directory was removed
// after it was entered.
TEST_F(TextFileTest, OpenFailures) {
    EXPECT_EQ(text_file_open(&folder, "missing.txt", TEXT_FILE_READ, false), nullptr);
    EXPECT_EQ(text_file_open(&folder, nullptr, TEXT_FILE_WRITE, false), nullptr);
    EXPECT_EQ(text_file_open(&folder, "", TEXT_FILE_WRITE, false), nullptr);
    EXPECT_EQ(text_file_open(&folder, "x.txt", 3, false), nullptr);
    FOLDER gone;
    ASSERT_TRUE(gone.set_native(dir.path().c_str()));
    ASSERT_TRUE(gone.enter("sub", true));
    ASSERT_TRUE(folder.remove_folder("sub", false));
    EXPECT_EQ(text_file_open(&gone, "x.txt", TEXT_FILE_WRITE, false), nullptr);

    // A TEXT_FILE that was never opened fails reads and writes, and closing through a null pointer
    // must return without effect.
    TEXT_FILE unopened;
    char buffer[4];
    EXPECT_FALSE(unopened.read_line(buffer, true, sizeof buffer));
    EXPECT_FALSE(unopened.write_string("x"));
    text_file_close(nullptr);
}

} // namespace
