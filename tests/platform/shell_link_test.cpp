#include "platform/shell_link.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

void append(BYTES& out, std::initializer_list<unsigned> bytes) {
    for (unsigned b : bytes) out.push_back(static_cast<unsigned char>(b));
}

void append_u16(BYTES& out, unsigned v) { append(out, {v & 0xFF, v >> 8}); }

void append_u32(BYTES& out, unsigned v) { append(out, {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24}); }

void append_zeros(BYTES& out, size_t n) { out.insert(out.end(), n, 0); }

// The header's fixed start: size and CLSID.
void append_header_start(BYTES& out) {
    append_u32(out, 0x4C);
    append(out, {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46});
}

SHELL_LINK* new_link() {
    SHELL_LINK* link = new SHELL_LINK;
    shell_link_clear(link);
    return link;
}

BYTES written(const SHELL_LINK* link) {
    MEMORY_DEVICE device;
    EXPECT_TRUE(shell_link_write(link, device));
    return device.bytes;
}

bool read_back(const BYTES& bytes, SHELL_LINK* link) {
    MEMORY_DEVICE device(bytes);
    return shell_link_read(link, device);
}

TEST(ShellLink, SmallLinkByteForByte) {
    std::unique_ptr<SHELL_LINK> link(new_link());
    strcpy(link->target_path, "C:\\x");
    strcpy(link->arguments, "-v");
    link->has_arguments = 1;
    strcpy(link->icon_location, "i");
    link->has_icon_location = 1;
    link->icon_index = 13;

    BYTES expected;
    append_header_start(expected);
    append_u32(expected, 0x02 | 0x20 | 0x40 | 0x80); // LinkInfo, arguments, icon, Unicode
    append_u32(expected, 0);                         // attributes
    append_zeros(expected, 24);                      // three FILETIMEs
    append_u32(expected, 0);                         // file size
    append_u32(expected, 13);                        // icon index
    append_u32(expected, 1);                         // show normally
    append_u16(expected, 0);                         // hot key
    append_u16(expected, 0);
    append_u32(expected, 0);
    append_u32(expected, 0);
    ASSERT_EQ(76u, expected.size());
    // LinkInfo
    append_u32(expected, 0x47); // size
    append_u32(expected, 0x24); // header size
    append_u32(expected, 1);    // VolumeIDAndLocalBasePath
    append_u32(expected, 0x24); // VolumeID
    append_u32(expected, 0x35); // LocalBasePath
    append_u32(expected, 0);    // no network part
    append_u32(expected, 0x3A); // CommonPathSuffix
    append_u32(expected, 0x3B); // LocalBasePathUnicode
    append_u32(expected, 0x45); // CommonPathSuffixUnicode
    append_u32(expected, 0x11); // VolumeID: size, fixed drive, serial, label offset, empty label
    append_u32(expected, 3);
    append_u32(expected, 0);
    append_u32(expected, 0x10);
    append(expected, {0});
    append(expected, {'C', ':', '\\', 'x', 0});
    append(expected, {0});
    append(expected, {'C', 0, ':', 0, '\\', 0, 'x', 0, 0, 0});
    append(expected, {0, 0});
    // StringData, then the terminal block.
    append(expected, {2, 0, '-', 0, 'v', 0});
    append(expected, {1, 0, 'i', 0});
    append_u32(expected, 0);

    EXPECT_EQ(expected, written(link.get()));
}

TEST(ShellLink, WithoutArgumentsOrIconOnlyTheTwoFlags) {
    std::unique_ptr<SHELL_LINK> link(new_link());
    strcpy(link->target_path, "\\a");
    BYTES bytes = written(link.get());
    ASSERT_GE(bytes.size(), 76u);
    EXPECT_EQ(0x82, bytes[20]);
    // Header, LinkInfo (0x24 + 0x11 + "\a" + 1 + 1 + 6 + 2), terminal block; no strings.
    EXPECT_EQ(76u + 0x24 + 0x11 + 3 + 1 + 6 + 2 + 4, bytes.size());

    std::unique_ptr<SHELL_LINK> back(new_link());
    ASSERT_TRUE(read_back(bytes, back.get()));
    EXPECT_STREQ("\\a", back->target_path);
    EXPECT_EQ(0, back->has_arguments);
    EXPECT_EQ(0, back->has_icon_location);
    EXPECT_EQ(1u, back->show_command);
}

TEST(ShellLink, RoundTripKeepsEveryCharacterAndField) {
    std::unique_ptr<SHELL_LINK> link(new_link());
    // Latin-1 and a wide-character run (U+4E2D) in the system's 8-bit text.
    strcpy(link->target_path, "\\home\\\xE9t\xE9\\\x01,4E2D\x01.exe");
    strcpy(link->arguments, "--name \"a b\" \x01,0101,0102\x01");
    link->has_arguments = 1;
    strcpy(link->icon_location, "\\sys\\shell32.dll");
    link->has_icon_location = 1;
    link->icon_index = -3;
    link->file_attributes = SHELL_LINK_ATTRIBUTE_ARCHIVE;
    link->write_time = shell_link_filetime(0, 0);
    link->file_size = 1234;

    BYTES bytes = written(link.get());
    std::unique_ptr<SHELL_LINK> back(new_link());
    ASSERT_TRUE(read_back(bytes, back.get()));
    EXPECT_STREQ(link->target_path, back->target_path);
    EXPECT_STREQ(link->arguments, back->arguments);
    EXPECT_STREQ(link->icon_location, back->icon_location);
    EXPECT_EQ(-3, back->icon_index);
    EXPECT_EQ(SHELL_LINK_ATTRIBUTE_ARCHIVE, back->file_attributes);
    EXPECT_EQ(116444736000000000ull, back->write_time);
    EXPECT_EQ(1234u, back->file_size);

    // The 8-bit LocalBasePath has '?' for the wide character.
    const char narrow[] = "\\home\\\xE9t\xE9\\?.exe";
    BYTES narrow_bytes(narrow, narrow + sizeof narrow);
    EXPECT_NE(bytes.end(), std::search(bytes.begin(), bytes.end(), narrow_bytes.begin(), narrow_bytes.end()));
}

// A link as another writer may make it: a target ID list, a LinkInfo with
// the short header (8-bit paths only, with a suffix), 8-bit strings and a
// working folder before the arguments, and an extra data block.
TEST(ShellLink, ReadsForeignLayout) {
    BYTES bytes;
    append_header_start(bytes);
    append_u32(bytes, 0x01 | 0x02 | 0x10 | 0x20 | 0x40); // no IsUnicode
    append_zeros(bytes, 4 + 24 + 4);
    append_u32(bytes, 5);
    append_u32(bytes, 7);
    append_zeros(bytes, 12);
    append_u16(bytes, 3); // ID list of 3 bytes
    append(bytes, {9, 9, 9});
    // LinkInfo: header 0x1C, VolumeID at 0x1C (0x11 bytes), base at 0x2D
    // "C:\dir\" (8 bytes), suffix at 0x35 "f.exe" (6 bytes), size 0x3B.
    append_u32(bytes, 0x3B);
    append_u32(bytes, 0x1C);
    append_u32(bytes, 1);
    append_u32(bytes, 0x1C);
    append_u32(bytes, 0x2D);
    append_u32(bytes, 0);
    append_u32(bytes, 0x35);
    append_u32(bytes, 0x11);
    append_u32(bytes, 3);
    append_u32(bytes, 0);
    append_u32(bytes, 0x10);
    append(bytes, {0});
    append(bytes, {'C', ':', '\\', 'd', 'i', 'r', '\\', 0});
    append(bytes, {'f', '.', 'e', 'x', 'e', 0});
    append(bytes, {2, 0, 'w', 'd'});
    append(bytes, {3, 0, '-', 'a', 0xE9});
    append(bytes, {1, 0, 'x'});
    append_u32(bytes, 8); // an extra data block, then the terminal block
    append_u32(bytes, 0xA0000099);
    append_u32(bytes, 0);

    std::unique_ptr<SHELL_LINK> link(new_link());
    ASSERT_TRUE(read_back(bytes, link.get()));
    EXPECT_STREQ("C:\\dir\\f.exe", link->target_path);
    EXPECT_STREQ("-a\xE9", link->arguments);
    EXPECT_STREQ("x", link->icon_location);
    EXPECT_EQ(5, link->icon_index);
    EXPECT_EQ(7u, link->show_command);
}

TEST(ShellLink, RefusesBrokenLinks) {
    std::unique_ptr<SHELL_LINK> link(new_link());
    strcpy(link->target_path, "\\t\\p.exe");
    strcpy(link->arguments, "-a");
    link->has_arguments = 1;
    strcpy(link->icon_location, "\\t\\p.exe");
    link->has_icon_location = 1;
    BYTES good = written(link.get());

    std::unique_ptr<SHELL_LINK> back(new_link());
    // Every cut short of the StringData's end fails (the terminal block is
    // not needed to know the link).
    for (size_t n = 0; n + 4 < good.size(); ++n)
        EXPECT_FALSE(read_back(BYTES(good.begin(), good.begin() + static_cast<long>(n)), back.get())) << n;

    BYTES bad = good;
    bad[0] = 0x4D;
    EXPECT_FALSE(read_back(bad, back.get()));
    bad = good;
    bad[19] ^= 1; // CLSID
    EXPECT_FALSE(read_back(bad, back.get()));
    bad = good;
    bad[76 + 0x10] = 0xF0; // LocalBasePath offset outside the LinkInfo
    bad[76 + 0x1C] = 0;    // and no Unicode form to fall back on
    bad[76 + 0x1D] = 0;
    EXPECT_FALSE(read_back(bad, back.get()));
    bad = good;
    std::fill(bad.begin() + 76, bad.begin() + 80, 0); // LinkInfo size below its header
    EXPECT_FALSE(read_back(bad, back.get()));
}

TEST(ShellLink, CutsLongTextAtAWholeCharacter) {
    BYTES bytes;
    append_header_start(bytes);
    append_u32(bytes, 0x20 | 0x80);
    append_zeros(bytes, 4 + 24 + 4 + 4);
    append_u32(bytes, 1);
    append_zeros(bytes, 12);
    append_u16(bytes, 4000);
    for (int i = 0; i < 4000; ++i) append_u16(bytes, 0x4E2D);
    append_u32(bytes, 0);
    std::unique_ptr<SHELL_LINK> link(new_link());
    ASSERT_TRUE(read_back(bytes, link.get()));
    size_t n = strlen(link->arguments);
    ASSERT_LT(n, static_cast<size_t>(SHELL_LINK_TEXT_SIZE));
    // An escape, whole ",4E2D" groups, a closing escape.
    EXPECT_EQ(0, (n - 2) % 5);
    EXPECT_EQ('\x01', link->arguments[0]);
    EXPECT_EQ('\x01', link->arguments[n - 1]);
}

TEST(ShellLink, SaveReplacesWhatIsThereWithoutFollowingIt) {
    TEMP_DIR dir;
    std::string outside = dir.file("outside.txt");
    ASSERT_TRUE(write_file_bytes(outside, {'k', 'e', 'e', 'p'}));
    std::string path = dir.file("App.lnk");
    ASSERT_EQ(0, symlink(outside.c_str(), path.c_str()));

    std::unique_ptr<SHELL_LINK> link(new_link());
    strcpy(link->target_path, "\\x\\app.exe");
    ASSERT_TRUE(shell_link_save(link.get(), path.c_str()));
    EXPECT_EQ((BYTES{'k', 'e', 'e', 'p'}), read_file_bytes(outside));
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(written(link.get()), read_file_bytes(path));

    std::unique_ptr<SHELL_LINK> back(new_link());
    ASSERT_TRUE(shell_link_load(back.get(), path.c_str()));
    EXPECT_STREQ("\\x\\app.exe", back->target_path);

    // A folder in the way: the save fails and leaves nothing behind.
    ASSERT_EQ(0, mkdir(dir.file("Dir.lnk").c_str(), 0755));
    EXPECT_FALSE(shell_link_save(link.get(), dir.file("Dir.lnk").c_str()));
    EXPECT_EQ(3u, names_in(dir.path()).size());
    EXPECT_FALSE(shell_link_save(link.get(), dir.file("missing/x.lnk").c_str()));
    EXPECT_FALSE(shell_link_load(back.get(), dir.file("Dir.lnk").c_str()));
    EXPECT_FALSE(shell_link_load(back.get(), outside.c_str()));
}

} // namespace
