// The one codec of internal text: malformed input reads the same way for a
// file name, a text file and UTF-16, and encoding round-trips.
#include "foundation/file_system.h"
#include "foundation/text_file.h"
#include "foundation/text_utils.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8_through_text_file(const std::string& internal) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    TEXT_FILE* file = text_file_open(&folder, "t.txt", TEXT_FILE_WRITE, false);
    if (!file) return "<no file>";
    file->write_string(internal.c_str());
    text_file_close(&file);
    return read_file_text(dir.file("t.txt"));
}

TEST(TextCodec, MalformedInternalTextReadsTheSameEverywhere) {
    struct CASE {
        const char* internal;
        const char* utf8;
    } cases[] = {
        {"plain \xE9", "plain \xC3\xA9"},
        {"\x01,20AC\x01", "\xE2\x82\xAC"},
        {"\x01,20ac,00E9\x01!", "\xE2\x82\xAC\xC3\xA9!"},
        // No closing marker at the end.
        {"\x01,20AC", "\xE2\x82\xAC"},
        // A marker that opens no run is U+0001.
        {"a\x01z", "a\x01z"},
        {"\x01\x01", "\x01\x01"},
        // Anything that is not a group ends the run and is text.
        {"\x01,20AC,12z\x01", "\xE2\x82\xAC,12z\x01"},
        {"\x01,20AC\x01,0041", "\xE2\x82\xAC,0041"},
        // Pairs are one character; a lone surrogate is U+FFFD.
        {"\x01,D83D,DE00\x01", "\xF0\x9F\x98\x80"},
        {"\x01,D83D\x01x", "\xEF\xBF\xBDx"},
        {"\x01,DE00,D83D\x01", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.internal)));
        EXPECT_EQ(internal_to_utf8(c.internal), c.utf8);
        EXPECT_EQ(internal_to_native(c.internal), c.utf8) << "a file name";
        EXPECT_EQ(utf8_through_text_file(c.internal), c.utf8) << "a text file";
        // UTF-16 carries the same characters.
        std::vector<INT_U16> units = internal_to_utf16(c.internal);
        EXPECT_EQ(internal_to_utf8(utf16_to_internal(units.data(), units.size()).c_str()), c.utf8);
    }
}

TEST(TextCodec, EncodingRoundTripsAndEscapesTheMarker) {
    const std::string utf8 = "a\x01\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    std::string internal = utf8_to_internal(utf8.c_str());
    EXPECT_EQ(internal, "a\x01,0001\x01\xE9\x01,20AC,D83D,DE00\x01z");
    EXPECT_EQ(internal_to_utf8(internal.c_str()), utf8);
    // Bytes that are not UTF-8 stand for themselves.
    EXPECT_EQ(utf8_to_internal("\xFF\xC3"), "\xFF\xC3");
    EXPECT_EQ(format_text("%s-%d-%s", "a", 7, std::string(3000, 'x').c_str()), "a-7-" + std::string(3000, 'x'));
}

// A line of the console or the log shows what prints: each C0 or C1
// control, DEL and byte that is not UTF-8 as one '?'; a tab stays only in
// the log; UTF-8 stays as it is.
TEST(TextCodec, ALineKeepsOnlyWhatPrints) {
    struct CASE {
        std::string text, console, log;
    } cases[] = {
        {"caf\xC3\xA9 \xE4\xB8\x8B\xE8\xBD\xBD \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE4\xB8\x8B\xE8\xBD\xBD \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE4\xB8\x8B\xE8\xBD\xBD \xF0\x9F\x98\x80"},
        {"a\tb\x1B[2J\x07\x7F\r\n", "a?b?[2J????", "a\tb?[2J????"},
        {std::string("nul\0x", 5), "nul?x", "nul?x"},
        // C1: U+0080, U+0085 (a line end to some), U+009B (CSI), U+009F;
        // U+00A0 is the first that prints.
        {"\xC2\x80\xC2\x85x\xC2\x9B" "2J\xC2\x9F\xC2\xA0", "??x?2J?\xC2\xA0", "??x?2J?\xC2\xA0"},
        // Not UTF-8: a lone 0x9B (CSI to a terminal that reads bytes), Latin-1,
        // a cut sequence, overlong '.', a surrogate, past U+10FFFF.
        {"\x9B" "2J caf\xE9 \xE4\xB8 \xE0\x80\xAE \xED\xA0\x80 \xF4\x90\x80\x80 \xFF",
         "?2J caf? ?? ??? ??? ???? ?", "?2J caf? ?? ??? ??? ???? ?"},
        // What has been cleaned stays as it is.
        {"a?b", "a?b", "a?b"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(line_safe(c.text), c.console);
        EXPECT_EQ(line_safe(c.text, true), c.log);
        EXPECT_EQ(line_safe(line_safe(c.text)), c.console);
    }
}

} // namespace
