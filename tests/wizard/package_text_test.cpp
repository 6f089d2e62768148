// Document texts read from the package into lines: encodings, line ends,
// long lines, and entries that are missing or too large.
#include "wizard/package_text.h"

#include "foundation/package.h"
#include "foundation/text_utils.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PackageText, SplitsEncodingsAndLineEnds) {
    // Here 1500 characters come back as one line of 1023; the other 477 are dropped, not carried
    // into a line of their own.
    const std::string long_line(1500, 'x');
    // The UTF-16 and zero-byte inputs carry their length explicitly, because a string built from a
    // char pointer would stop at the first zero byte.
    struct CASE {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF, LF and CR", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"blank lines kept", "a\n\nb\n", {"a", "", "b"}},
        {"empty", "", {}},
        {"UTF-8 mark skipped", "\xEF\xBB\xBFhi\n", {"hi"}},
        {"UTF-16 little-endian", std::string("\xFF\xFEh\0i\0\n\0j\0", 10), {"hi", "j"}},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0h\0\r\0\n\0k", 10), {"h", "k"}},
        {"zero bytes dropped", std::string("a\0b\n", 4), {"ab"}},
        {"long line cut", long_line + "\nz", {std::string(1023, 'x'), "z"}},
        {"UTF-8 to internal", "caf\xC3\xA9\n", {utf8_to_internal("caf\xC3\xA9")}},
    };
    // Each case gets a fresh home, folder and package, so no entry from an earlier case is left
    // over.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        TEMP_HOME home;
        TEMP_DIR dir;
        FOLDER folder(dir.path().c_str());
        PACKAGE package(&folder, "installer.pkg", true, 512, true, false);
        write_file_bytes(dir.file("readme-0"), std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        ASSERT_TRUE(package.pack(&folder, "readme-0", nullptr, false, nullptr, 0));
        std::vector<std::string> lines;
        // Even the empty entry reads successfully; it just yields no lines.
        ASSERT_TRUE(read_package_text_lines(&package, "readme-0", lines));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(PackageText, MissingOrOversizedEntriesGiveNoLines) {
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    PACKAGE package(&folder, "installer.pkg", true, 4096, true, false);
    // One byte over PACKAGE_TEXT_LIMIT is enough to make the read fail.
    write_file_bytes(dir.file("big"), std::vector<unsigned char>(PACKAGE_TEXT_LIMIT + 1, 'a'));
    ASSERT_TRUE(package.pack(&folder, "big", nullptr, false, nullptr, 0));
    // The stale line shows that a failed read empties the output, not just leaves it as it was.
    std::vector<std::string> lines = {"stale"};
    EXPECT_FALSE(read_package_text_lines(&package, "big", lines));
    EXPECT_TRUE(lines.empty());
    // A name that was never packed fails, as does a null package after it.
    EXPECT_FALSE(read_package_text_lines(&package, "licence-0", lines));
    EXPECT_FALSE(read_package_text_lines(nullptr, "licence-0", lines));
}
