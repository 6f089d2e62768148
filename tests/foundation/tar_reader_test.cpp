/*
 * Builds tar archives in memory, writes them (gzip-compressed when asked) into a temporary folder,
 * runs tar_extract into its "out" folder, and then checks the files and folders made, each
 * progress callback call, and the captured console log. header_of writes a 512-byte header field
 * by field with its checksum, and make_tar lays each header, its data padded to whole blocks, and
 * a run of zero blocks end to end. The TarReader fixture turns on console debugging only around
 * each extraction and captures stdout, so log holds exactly what that run printed. Cases cover
 * block sizes, ustar prefixes, end and checksum handling, skipped kinds, names leading outside the
 * destination, UTF-8 and Latin-1 names, planted links, modes, and archives made by the system tar.
 */
#include "foundation/tar_reader.h"

#include "foundation/debug_stream.h"
#include "foundation/file_system.h"
#include "foundation/gzip_stream.h"
#include "foundation/whole_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The defaults describe a normal file ('0') with mode 0644, the ustar magic, and a valid checksum.
// A size of -1 writes the data's length in the header.
struct TAR_ENTRY {
    std::string name;
    char type = '0';
    std::string data;
    unsigned mode = 0644;
    std::string prefix;
    bool ustar = true;
    bool checksum = true;    // false: the field starts with NUL
    bool bad_checksum = false;
    long long size = -1;     // -1: the data's length
};

// Writes the value as zero-padded octal in width-1 digits and ends the field with a NUL. For
// example, 0644 in an 8-byte field becomes "0000644" followed by NUL.
void put_octal(unsigned char* at, size_t width, unsigned long long value) {
    char text[32];
    snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), value);
    memcpy(at, text, width - 1);
    at[width - 1] = 0;
}

// Field offsets follow ustar: name 0, mode 100, owner and group 108 and 116 (both 1000), size 124,
// time 136, checksum 148, type 156, magic 257, version 263, prefix 345. A 100-character name fills
// its field with no NUL. Non-ustar headers leave the magic and prefix zero.
std::vector<unsigned char> header_of(const TAR_ENTRY& e) {
    std::vector<unsigned char> h(512, 0);
    memcpy(h.data(), e.name.data(), e.name.size() < 100 ? e.name.size() : 100);
    put_octal(&h[100], 8, e.mode);
    put_octal(&h[108], 8, 1000);
    put_octal(&h[116], 8, 1000);
    put_octal(&h[124], 12, static_cast<unsigned long long>(e.size >= 0 ? e.size : static_cast<long long>(e.data.size())));
    put_octal(&h[136], 12, 1700000000);
    h[156] = static_cast<unsigned char>(e.type);
    if (e.ustar) {
        memcpy(&h[257], "ustar", 6);
        memcpy(&h[263], "00", 2);
        memcpy(&h[345], e.prefix.data(), e.prefix.size());
    }
    // The checksum is the sum of all 512 bytes with the checksum field counted as eight spaces. It
    // is written as six octal digits, a NUL and a space. bad_checksum adds 1 so the stored value
    // is off by one.
    if (e.checksum) {
        memset(&h[148], ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : h) sum += c;
        if (e.bad_checksum) sum += 1;
        char text[8];
        snprintf(text, sizeof text, "%06o", sum);
        memcpy(&h[148], text, 6);
        h[154] = 0;
        h[155] = ' ';
    }
    return h;
}

// Each entry takes a header plus its data rounded up to a multiple of 512. A 5-byte file takes
// 1024 bytes, and an empty one 512. Two zero blocks are the usual end mark; 0 or 1 block tests
// other endings.
std::vector<unsigned char> make_tar(const std::vector<TAR_ENTRY>& entries, int zero_blocks = 2) {
    std::vector<unsigned char> out;
    for (const TAR_ENTRY& e : entries) {
        std::vector<unsigned char> h = header_of(e);
        out.insert(out.end(), h.begin(), h.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
        out.resize((out.size() + 511) / 512 * 512, 0);
    }
    out.resize(out.size() + 512 * static_cast<size_t>(zero_blocks), 0);
    return out;
}

TAR_ENTRY file(const std::string& name, const std::string& data) {
    TAR_ENTRY e;
    e.name = name;
    e.data = data;
    return e;
}

// Type '2' is a symbolic link. It has no data and no target name.
TAR_ENTRY link_entry(const std::string& name) {
    TAR_ENTRY e;
    e.name = name;
    e.type = '2';
    return e;
}

TAR_ENTRY folder_entry(const std::string& name) {
    TAR_ENTRY e;
    e.name = name;
    e.type = '5';
    e.mode = 0755;
    return e;
}

// One pair per progress call, holding the reported name and the percentage.
typedef std::vector<std::pair<std::string, int>> CALLS;

// The user value carries the address of the fixture's CALLS. A null name is recorded as "(null)",
// which marks reports not tied to an entry.
void record(const char* name, INT_S32 percent, PTR_INT_CAST user) {
    reinterpret_cast<CALLS*>(user)->emplace_back(name ? name : "(null)", percent);
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat looks at the name itself, so a link counts even when its target is missing, and the
    // target is never followed.
    return lstat(path.c_str(), &st) == 0;
}

class TarReader : public testing::Test {
protected:
    TEMP_DIR work;
    std::string out_dir;
    FOLDER source;
    FOLDER destination;
    CALLS calls;
    std::string log;

    // The source folder is the temporary folder that holds the archive, and the destination is its
    // "out" folder. Both paths are turned from native form into internal text first.
    void SetUp() override {
        out_dir = work.file("out");
        mkdir(out_dir.c_str(), 0755);
        // A folder's path is internal text.
        ASSERT_TRUE(source.set_native(native_to_internal(work.path().c_str()).c_str()));
        ASSERT_TRUE(destination.set_native(native_to_internal(out_dir.c_str()).c_str()));
    }
    // Debug output is switched off again even when a check fails while it is on.
    void TearDown() override { debug_platform.flags = 0; }

    // The archive keeps the name archive.tar even when gzip-compressed, so gzip is chosen only by
    // the flag passed to tar_extract. calls is cleared first so that each run's reports stand
    // alone, and log receives everything printed to stdout during the run.
    bool extract(const std::vector<unsigned char>& archive, bool verbose = false, bool gzip = false) {
        std::string path = work.file("archive.tar");
        if (gzip) {
            GZIP_STREAM* gz = gzip_open(path.c_str(), "wb");
            EXPECT_NE(gz, nullptr);
            gzip_write(gz, archive.data(), static_cast<INT_U32>(archive.size()));
            gzip_close(gz);
        } else {
            EXPECT_TRUE(write_file_bytes(path, archive));
        }
        calls.clear();
        debug_platform.flags = DEBUG_WRITE_TO_CONSOLE;
        testing::internal::CaptureStdout();
        bool ok = tar_extract(&source, "archive.tar", &destination, gzip, record,
                              reinterpret_cast<PTR_INT_CAST>(&calls), verbose);
        log = testing::internal::GetCapturedStdout();
        debug_platform.flags = 0;
        return ok;
    }
};

} // namespace

// A name as the console shows it: the wide-character marker is the control
// it is.
std::string on_console(std::string name) {
    // Expected warning lines are built from the test's entry names, which can hold raw 0x01 bytes
    // from escaped().
    std::replace(name.begin(), name.end(), '\x01', '?');
    return name;
}

TEST_F(TarReader, FolderThenFileWithProgress) {
    // The archive is 2560 bytes: the folder header (512), the file header and one data block
    // (1024), and two zero blocks (1024). Reports come after each header, so 512/2560 gives 20 and
    // 1024/2560 gives 40.
    ASSERT_TRUE(extract(make_tar({folder_entry("a/"), file("a/b.txt", "hello")})));
    EXPECT_EQ(read_file_text(out_dir + "/a/b.txt"), "hello");
    // 2560 bytes: the headers end at 512 and 1024.
    EXPECT_EQ(calls, (CALLS{{"(null)", 0}, {"a/", 20}, {"a/b.txt", 40}, {"(null)", 100}}));
    EXPECT_EQ(log, "");
    EXPECT_EQ(names_in(out_dir + "/a"), std::vector<std::string>{"b.txt"});  // no private copy left
}

TEST_F(TarReader, SizesAndBlocks) {
    std::string big(513, 'x');
    big[512] = 'y';
    TAR_ENTRY nested = folder_entry("d/e/f/");  // missing parents are made
    // The 513-byte file spans two blocks, with 'y' as the only byte in the second, so reading it
    // checks that the second block arrives. The empty file has a header only.
    ASSERT_TRUE(extract(make_tar({file("empty", ""), file("big", big), nested, file("after", "z")})));
    EXPECT_EQ(read_file_bytes(out_dir + "/empty").size(), 0u);
    EXPECT_TRUE(exists(out_dir + "/empty"));
    EXPECT_EQ(read_file_text(out_dir + "/big"), big);
    EXPECT_EQ(read_file_text(out_dir + "/after"), "z");
    EXPECT_TRUE(exists(out_dir + "/d/e/f"));

    // A file whose data stops short is a read error.
    std::vector<unsigned char> cut = make_tar({file("short", std::string(1000, 's'))}, 0);
    // The header promises 1000 bytes, which need two blocks, but cutting the archive to 1024
    // leaves only one. No partial file remains, and no closing 100% report is made.
    cut.resize(1024);
    EXPECT_FALSE(extract(cut));
    EXPECT_EQ(log, "Error: Read error, tar file is corrupt!\n");
    EXPECT_FALSE(exists(out_dir + "/short"));
    EXPECT_EQ(calls.back(), std::make_pair(std::string("(null)"), 0));
}

TEST_F(TarReader, NamesFromPrefixAndFullFields) {
    TAR_ENTRY in_prefix = file("file", "p");
    in_prefix.prefix = "dir";
    std::string long_name(100, 'n');
    TAR_ENTRY old_form = file("plain", "o");
    old_form.ustar = false;
    old_form.prefix = "";
    // The ustar prefix "dir" and the name "file" are joined with '/' into "dir/file". A name of
    // exactly 100 bytes has no NUL and must still be read whole. The non-ustar entry reads its
    // name field alone.
    ASSERT_TRUE(extract(make_tar({folder_entry("dir/"), in_prefix, file(long_name, "l"), old_form})));
    EXPECT_EQ(read_file_text(out_dir + "/dir/file"), "p");
    EXPECT_EQ(read_file_text(out_dir + "/" + long_name), "l");
    EXPECT_EQ(read_file_text(out_dir + "/plain"), "o");
    EXPECT_EQ(calls[2].first, "dir/file");
    // A '0' entry whose name ends in '/' is a folder.
    TAR_ENTRY slash = file("g/", "");
    ASSERT_TRUE(extract(make_tar({slash})));
    struct stat st;
    ASSERT_EQ(stat((out_dir + "/g").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A folder name longer than the name field may stand in the prefix alone,
// with the name field empty (as Python's tarfile writes it): the header is
// an entry, not the archive's end.
TEST_F(TarReader, AnEntryNamedByItsPrefixAloneIsReadAndTheRunGoesOn) {
    const std::string long_folder(120, 'd');
    TAR_ENTRY folder = folder_entry("");
    folder.prefix = long_folder;
    TAR_ENTRY inside = file("in.txt", "i");
    inside.prefix = long_folder;
    TAR_ENTRY plain = file("", "");  // a normal file named "p/" is a folder
    plain.prefix = "p";
    // The total is 4096 bytes: 512, 1024, 512, 1024, and two zero blocks. Headers end at 512,
    // 1024, 2048 and 2560, so the percentages come out as 12.5, 25, 50 and 62.5, truncated to 12,
    // 25, 50 and 62. An empty name with a prefix is read as the prefix plus '/'.
    ASSERT_TRUE(extract(make_tar({folder, inside, plain, file("p/after.txt", "a")})));
    EXPECT_EQ(read_file_text(out_dir + "/" + long_folder + "/in.txt"), "i");
    EXPECT_EQ(read_file_text(out_dir + "/p/after.txt"), "a");
    EXPECT_EQ(calls, (CALLS{{"(null)", 0},
                            {long_folder + "/", 12},
                            {long_folder + "/in.txt", 25},
                            {"p/", 50},
                            {"p/after.txt", 62},
                            {"(null)", 100}}));
    EXPECT_EQ(log, "");
}

TEST_F(TarReader, EndOfArchiveAndChecksums) {
    // The first zero block ends it; what follows is not read.
    std::vector<unsigned char> a = make_tar({file("one", "1")}, 1);
    std::vector<unsigned char> more = make_tar({file("two", "2")});
    a.insert(a.end(), more.begin(), more.end());
    ASSERT_TRUE(extract(a));
    EXPECT_TRUE(exists(out_dir + "/one"));
    EXPECT_FALSE(exists(out_dir + "/two"));
    // No zero block at all: the end of the data ends it.
    ASSERT_TRUE(extract(make_tar({file("three", "3")}, 0)));
    EXPECT_TRUE(exists(out_dir + "/three"));

    TAR_ENTRY wrong = file("wrong", "w");
    wrong.bad_checksum = true;
    // A bad checksum stops the run with an error. Entries already extracted before it stay on
    // disk.
    EXPECT_FALSE(extract(make_tar({file("first", "f"), wrong})));
    EXPECT_EQ(log, "Error: Checksum failed\n");
    EXPECT_TRUE(exists(out_dir + "/first"));  // nothing undone
    EXPECT_FALSE(exists(out_dir + "/wrong"));

    TAR_ENTRY unchecked = file("unchecked", "u");
    unchecked.checksum = false;
    // A checksum field that starts with NUL is not checked at all.
    EXPECT_TRUE(extract(make_tar({unchecked})));
    EXPECT_TRUE(exists(out_dir + "/unchecked"));
}

TEST_F(TarReader, FailuresAreReported) {
    // The entry's folder is neither in the archive nor on disk. The file is not written, and no
    // folder is made for it.
    EXPECT_FALSE(extract(make_tar({file("nofolder/x", "x")})));
    EXPECT_EQ(log, "Error: Unable to open to set path\n");
    EXPECT_FALSE(exists(out_dir + "/nofolder"));

    calls.clear();
    debug_platform.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tar_extract(&source, "missing.tar", &destination, false, record,
                             reinterpret_cast<PTR_INT_CAST>(&calls), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Unable to open tar file\n");
    // A missing archive gives only the opening report, with no per-entry or 100% reports.
    EXPECT_EQ(calls, (CALLS{{"(null)", 0}}));

    // A name too long for the file system leads nowhere outside: it is
    // tried, and the folder it cannot make fails the run. 130 Latin-1
    // characters are 260 bytes of UTF-8.
    TAR_ENTRY long_folder = folder_entry("sub/");
    // 130 bytes of 0xE9 become 260 bytes in UTF-8, beyond the 255-byte name limit common on Linux.
    // Making the folder fails. The file alone fails at setting its path. In both cases nothing
    // appears in the destination.
    long_folder.prefix = std::string(130, '\xe9');
    TAR_ENTRY long_file = file("sub/f.txt", "f");
    long_file.prefix = long_folder.prefix;
    EXPECT_FALSE(extract(make_tar({long_folder, long_file})));
    EXPECT_EQ(log, "Error: Unable to create folder\n");
    EXPECT_EQ(calls, (CALLS{{"(null)", 0}}));
    EXPECT_FALSE(extract(make_tar({long_file})));
    EXPECT_EQ(log, "Error: Unable to open to set path\n");
    EXPECT_TRUE(names_in(out_dir).empty());

    // A folder entry where a file stands.
    write_file_bytes(out_dir + "/taken", {'t'});
    // A plain file named "taken" already sits where the folder should go, so the folder cannot be
    // made.
    EXPECT_FALSE(extract(make_tar({folder_entry("taken/")})));
    EXPECT_EQ(log, "Error: Unable to create folder\n");
    // Silent while the stream is off.
    debug_platform.flags = 0;
    testing::internal::CaptureStdout();
    // With debug flags off, nothing is printed even in verbose mode. A null callback is also
    // accepted here.
    EXPECT_FALSE(tar_extract(&source, "missing.tar", &destination, false, nullptr, 0, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(TarReader, OtherKindsAreSkipped) {
    TAR_ENTRY link = file("link", "");
    link.type = '2';
    TAR_ENTRY hard = file("hard", "");
    hard.type = '1';
    TAR_ENTRY fifo = file("fifo", "");
    fifo.type = '6';
    TAR_ENTRY pax = file("pax", std::string(700, 'k'));  // two data blocks to drop
    pax.type = 'x';
    // In verbose mode each entry is listed, and each unsupported one gets a warning. The pax
    // entry's 700 bytes fill two blocks that must be skipped so that "kept"'s header is found. The
    // seven reports are: the opening one, four null names for the skipped entries, "kept", and the
    // closing one.
    ASSERT_TRUE(extract(make_tar({link, hard, fifo, pax, file("kept", "k")}), true));
    EXPECT_EQ(names_in(out_dir), std::vector<std::string>{"kept"});
    EXPECT_EQ(calls.size(), 7u);
    for (size_t i = 1; i <= 4; ++i) EXPECT_EQ(calls[i].first, "(null)");
    EXPECT_EQ(calls[5].first, "kept");
    EXPECT_EQ(log,
              "tar: link (2 - Symbolic link - 0 bytes)\n"
              "tar: WARNING unsupported file type skipped\n"
              "tar: hard (1 - Hard link - 0 bytes)\n"
              "tar: WARNING unsupported file type skipped\n"
              "tar: fifo (6 - FIFO - 0 bytes)\n"
              "tar: WARNING unsupported file type skipped\n"
              "tar: pax (x - extended header with meta data for the next file in the archive (POSIX.1-2001) - 700 bytes)\n"
              "tar: WARNING unsupported file type skipped\n"
              "tar: kept (0 - Normal file - 1 bytes)\n");
    // A letter not listed gets the shared text for reserved values. A type byte of 0 is read as a
    // normal file, like '0'.
    EXPECT_STREQ(tar_kind_text('A'),
                 "A - All other values \treserved for future standardizationVendor specific extensions (POSIX.1-1988)");
    EXPECT_STREQ(tar_kind_text(0), "0 - Normal file");
    EXPECT_STREQ(tar_kind_text('g'), "g - global extended header with meta data (POSIX.1-2001)");
}

TEST_F(TarReader, EntriesLeadingOutsideAreSkippedAndTheRunGoesOn) {
    std::string outside = work.file("outside");
    mkdir(outside.c_str(), 0755);
    // escaped() writes text as runs between 0x01 markers. Runs are decoded before the outside
    // check, so each escaped spelling must be refused like its plain one.
    const std::string up = escaped("..");
    // Each name in its plain spelling, then spelled with wide-character
    // runs: both are skipped alike. U+0000 can only be spelled escaped.
    const std::vector<TAR_ENTRY> hostile = {
        file("/tmp/abs", "bad"),          file(escaped("/") + "tmp/abs", "bad"),
        file("../escape", "bad"),         file(up + "/escape", "bad"),
        file("../../escape2", "bad"),     file(escaped("../..") + "/escape2", "bad"),
        file("a/../../../../escape3", "bad"), file("a/" + up + "/" + up + "/" + up + "/" + up + "/escape3", "bad"),
        file("a\\..\\..\\escape", "bad"), file("a" + escaped("\\..\\..\\") + "escape", "bad"),
        file("C:escape", "bad"),          file(escaped("C:") + "escape", "bad"),
        file("\\rooted", "bad"),          file(escaped("\\") + "rooted", "bad"),
        file("..", "bad"),                file(up, "bad"),
        file("x/..", "bad"),              file("x/" + up, "bad"),
        folder_entry("../dir_escape/"),   folder_entry(up + "/dir_escape/"),
        link_entry("../x"),               link_entry(up + "/x"),
        link_entry("/x"),
    };
    for (const TAR_ENTRY& bad : hostile) {
        SCOPED_TRACE(bad.name);
        // The entry is skipped like an unsupported one; what follows it is
        // still extracted and the archive's end makes the run a success.
        EXPECT_TRUE(extract(make_tar({folder_entry("a/"), bad, file("a\\ok.txt", "ok")})));
        EXPECT_EQ(names_in(out_dir + "/a"), std::vector<std::string>{"ok.txt"});
        EXPECT_EQ(names_in(out_dir), std::vector<std::string>{"a"});
        EXPECT_EQ(log, "tar: WARNING entry outside the destination skipped: " + on_console(bad.name) + "\n");
        // The skipped entry reports no name; the run's end is reported.
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[2].first, "(null)");
        EXPECT_EQ(calls[3].first, "a\\ok.txt");
        EXPECT_EQ(calls[4], std::make_pair(std::string("(null)"), 100));
        std::filesystem::remove_all(out_dir + "/a");
    }
    // U+0000 would end the name early: skipped with its own reason.
    const std::string cut = "a/cut" + escaped(std::string(1, '\0')) + "short";
    // A U+0000 inside a run would cut the decoded name short, so the entry is skipped with its own
    // warning rather than written under a shorter name.
    EXPECT_TRUE(extract(make_tar({folder_entry("a/"), file(cut, "bad"), file("a\\ok.txt", "ok")})));
    EXPECT_EQ(log, "tar: WARNING entry holding U+0000 skipped: " + on_console(cut) + "\n");
    EXPECT_EQ(names_in(out_dir + "/a"), std::vector<std::string>{"ok.txt"});

    std::vector<std::string> names = names_in(work.path());
    std::sort(names.begin(), names.end());
    // Only the files the run itself made may exist in the temporary folder, and nothing may appear
    // in the folders above it.
    EXPECT_EQ(names, (std::vector<std::string>{"archive.tar", "out", "outside"}));
    EXPECT_TRUE(names_in(outside).empty());
    std::string above = work.path() + "/..";
    for (const char* name : {"escape", "escape2", "escape3", "dir_escape"}) {
        EXPECT_FALSE(exists(above + "/" + name)) << name;
        EXPECT_FALSE(exists(above + "/../" + name)) << name;
    }
}

// A name made on Linux is UTF-8 and keeps its bytes; one that is not valid
// UTF-8 (Latin-1, an overlong form) is read a byte a character, as before.
// Progress and the outside check see the decoded name, the listing its UTF-8.
TEST_F(TarReader, Utf8NamesKeepTheirBytes) {
    const std::string cafe = "caf\xc3\xa9.txt";
    const std::string cjk_folder = "\xe4\xb8\xad\xe6\x96\x87";        // two CJK characters
    const std::string cjk_file = cjk_folder + "/\xe6\x96\x87\xe4\xbb\xb6.txt";
    // UTF-8 names are written unchanged. Names that are not valid UTF-8 are taken as Latin-1 and
    // each byte is converted, so 0xE9 becomes C3 A9, 0xC0 becomes C3 80, and 0xAE becomes C2 AE,
    // which gives the names in the sorted listing below.
    ASSERT_TRUE(extract(make_tar({file(cafe, "c"), folder_entry(cjk_folder + "/"), file(cjk_file, "k"),
                                  file("r\xe9sum\xe9.txt", "l"), file("\xc0\xae\xc0\xae", "o"),
                                  file("caf\xc3\xa9/../../escape", "bad")}),
                        true));
    std::vector<std::string> names = names_in(out_dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"caf\xc3\xa9.txt", "r\xc3\xa9sum\xc3\xa9.txt",
                                               "\xc3\x80\xc2\xae\xc3\x80\xc2\xae", cjk_folder}));
    EXPECT_EQ(names_in(out_dir + "/" + cjk_folder), std::vector<std::string>{"\xe6\x96\x87\xe4\xbb\xb6.txt"});
    EXPECT_EQ(read_file_text(out_dir + "/" + cafe), "c");
    EXPECT_EQ(read_file_text(out_dir + "/" + cjk_file), "k");

    // Internal text: U+00E9 is one byte, the CJK characters a run.
    const std::string cjk_internal = "\x01,4E2D,6587\x01";
    // The eight reports are: the opening one, six entries with a null name for the outside one,
    // and the closing one. Names are reported as internal text: 0xE9 stays one byte, while
    // characters outside Latin-1 become a run of hex code points between 0x01 markers.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[1].first, "caf\xe9.txt");
    EXPECT_EQ(calls[2].first, cjk_internal + "/");
    EXPECT_EQ(calls[3].first, cjk_internal + "/\x01,6587,4EF6\x01.txt");
    EXPECT_EQ(calls[4].first, "r\xe9sum\xe9.txt");
    EXPECT_EQ(calls[5].first, "\xc0\xae\xc0\xae");
    EXPECT_EQ(calls[6].first, "(null)");
    EXPECT_NE(log.find("tar: caf\xc3\xa9.txt (0 - Normal file - 1 bytes)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("tar: WARNING entry outside the destination skipped: caf\xc3\xa9/../../escape\n"),
              std::string::npos)
        << log;
}

// Every path below dir, relative to it and sorted; a folder ends in '/'.
std::vector<std::string> tree_of(const std::string& dir) {
    // Cutting dir's length plus one removes the leading folder and its '/', which leaves a path
    // relative to dir.
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        std::string relative = e.path().string().substr(dir.size() + 1);
        out.push_back(e.is_directory() ? relative + "/" : relative);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Names are judged part by part between the separators: a UTF-8 folder may
// hold a Latin-1 file and the other way round, each part keeping what it is.
// The listing shows every name in UTF-8. A normal file taken as a folder (its
// name ends in '/', or it is named by its prefix alone) still has its data
// skipped, so nothing hidden in them is read as an entry.
TEST_F(TarReader, NamesArePartByPartAndFolderTakenEntriesSkipTheirData) {
    const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac";  // two CJK characters
    const std::string nihon_internal = "\x01,65E5,672C\x01";
    const std::string cafe = "caf\xc3\xa9";
    // The hidden bytes are one complete header and one data block, with no zero blocks. If they
    // were read as entries, a hidden.txt would appear in the tree.
    std::vector<unsigned char> hidden_bytes = make_tar({file("hidden.txt", "h")}, 0);
    const std::string hidden(hidden_bytes.begin(), hidden_bytes.end());  // 1024 bytes
    TAR_ENTRY in_prefix = file("r\xe9sum\xe9.txt", "r");
    in_prefix.prefix = nihon;
    TAR_ENTRY prefix_alone = file("", hidden);
    prefix_alone.prefix = "p";

    const struct {
        const char* what;
        std::vector<TAR_ENTRY> entries;
        std::vector<std::string> tree;
        std::vector<std::string> reported;  // names given to the progress callback
        std::string log;
    } rows[] = {
        {"a UTF-8 folder holding Latin-1 names",
         {folder_entry(nihon + "/"), file(nihon + "/caf\xe9.txt", "c"), in_prefix, file(nihon + "\\b\xe9", "b"),
          file("after", "a")},
         {"after", nihon + "/", nihon + "/b\xc3\xa9", nihon + "/" + cafe + ".txt", nihon + "/r\xc3\xa9sum\xc3\xa9.txt"},
         {nihon_internal + "/", nihon_internal + "/caf\xe9.txt", nihon_internal + "/r\xe9sum\xe9.txt",
          nihon_internal + "\\b\xe9", "after"},
         "tar: " + nihon + "/ (5 - Directory - 0 bytes)\n"
         "tar: " + nihon + "/" + cafe + ".txt (0 - Normal file - 1 bytes)\n"
         "tar: " + nihon + "/r\xc3\xa9sum\xc3\xa9.txt (0 - Normal file - 1 bytes)\n"
         "tar: " + nihon + "\\b\xc3\xa9 (0 - Normal file - 1 bytes)\n"
         "tar: after (0 - Normal file - 1 bytes)\n"},
        {"a Latin-1 folder holding a UTF-8 name",
         {folder_entry("caf\xe9/"), file("caf\xe9/" + nihon + ".txt", "n")},
         {cafe + "/", cafe + "/" + nihon + ".txt"},
         {"caf\xe9/", "caf\xe9/" + nihon_internal + ".txt"},
         "tar: " + cafe + "/ (5 - Directory - 0 bytes)\n"
         "tar: " + cafe + "/" + nihon + ".txt (0 - Normal file - 1 bytes)\n"},
        {"listing and warning lines in UTF-8",
         {file("caf\xe9.txt", "c"), file(nihon + ".txt", "n"), file(nihon + "/../../x", "bad")},
         {cafe + ".txt", nihon + ".txt"},
         {"caf\xe9.txt", nihon_internal + ".txt"},
         "tar: " + cafe + ".txt (0 - Normal file - 1 bytes)\n"
         "tar: " + nihon + ".txt (0 - Normal file - 1 bytes)\n"
         "tar: " + nihon + "/../../x (0 - Normal file - 3 bytes)\n"
         "tar: WARNING entry outside the destination skipped: " + nihon + "/../../x\n"},
        {"a normal file named with a final '/' skips its data",
         {file("d/", hidden), file("after", "a")},
         {"after", "d/"},
         {"d/", "after"},
         "tar: d/ (5 - Directory - 1024 bytes)\n"
         "tar: after (0 - Normal file - 1 bytes)\n"},
        {"a normal file named by its prefix alone skips its data",
         {prefix_alone, file("after", "a")},
         {"after", "p/"},
         {"p/", "after"},
         "tar: p/ (5 - Directory - 1024 bytes)\n"
         "tar: after (0 - Normal file - 1 bytes)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row runs verbose and compares the tree on disk, the non-null reported names, and
        // the full log.
        EXPECT_TRUE(extract(make_tar(row.entries), true));
        EXPECT_EQ(tree_of(out_dir), row.tree);
        std::vector<std::string> reported;
        for (const auto& call : calls)
            if (call.first != "(null)") reported.push_back(call.first);
        EXPECT_EQ(reported, row.reported);
        EXPECT_EQ(log, row.log);
        // The destination is emptied and remade, so each row starts with an empty out folder.
        std::filesystem::remove_all(out_dir);
        mkdir(out_dir.c_str(), 0755);
    }
}

// Linux takes any byte but '/' and NUL in a name: a control character in an
// entry's name is the file system's to keep.
TEST_F(TarReader, ControlCharactersInNamesAreExtracted) {
    // The 0x7F written as a run is decoded and stored as the raw byte, while tab, 0x1F and newline
    // pass through as they are.
    EXPECT_TRUE(extract(make_tar({file("a\tb.txt", "tab"), folder_entry("d\x1f/"), file("d\x1f/new\nline", "nl"),
                                  file("e" + escaped("\x7f"), "del")})));
    EXPECT_EQ(log, "");
    EXPECT_EQ(read_file_text(out_dir + "/a\tb.txt"), "tab");
    EXPECT_EQ(read_file_text(out_dir + "/d\x1f/new\nline"), "nl");
    EXPECT_EQ(read_file_text(out_dir + "/e\x7f"), "del");
}

TEST_F(TarReader, PlantedLinksAreNeverFollowed) {
    std::string outside = work.file("outside");
    mkdir(outside.c_str(), 0755);
    write_file_bytes(work.file("victim"), {'v'});
    // A link to a folder outside is planted inside the destination. A path through it must be
    // refused, both for a file and for a new folder, so nothing lands outside.
    ASSERT_EQ(symlink(outside.c_str(), (out_dir + "/linkdir").c_str()), 0);
    ASSERT_EQ(symlink(work.file("victim").c_str(), (out_dir + "/linkfile").c_str()), 0);
    ASSERT_EQ(link(work.file("victim").c_str(), (out_dir + "/hardfile").c_str()), 0);

    // Through a linked folder: refused, nothing written outside.
    EXPECT_FALSE(extract(make_tar({file("linkdir/x", "bad")})));
    EXPECT_EQ(log, "Error: Unable to open to set path\n");
    EXPECT_FALSE(extract(make_tar({folder_entry("linkdir/sub/")})));
    EXPECT_EQ(log, "Error: Unable to create folder\n");
    EXPECT_TRUE(names_in(outside).empty());

    // A file over a link or a hard link replaces the name, not the target.
    ASSERT_TRUE(extract(make_tar({file("linkfile", "new"), file("hardfile", "new")})));
    EXPECT_EQ(read_file_text(work.file("victim")), "v");
    EXPECT_EQ(read_file_text(out_dir + "/linkfile"), "new");
    struct stat st;
    ASSERT_EQ(lstat((out_dir + "/linkfile").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    // A FIFO at the name does not block the run.
    ASSERT_EQ(mkfifo((out_dir + "/fifo").c_str(), 0644), 0);
    ASSERT_TRUE(extract(make_tar({file("fifo", "data")})));
    EXPECT_EQ(read_file_text(out_dir + "/fifo"), "data");
}

TEST_F(TarReader, ModesAndGzip) {
    TAR_ENTRY read_only = file("ro", "r");
    read_only.mode = 0444;
    TAR_ENTRY tool = file("tool", "#!/bin/sh\n");
    tool.mode = 0755;
    // The archive is gzip-compressed this time. The read-only file ends up with no write bits, and
    // the tool keeps both its execute and write bits for the owner.
    ASSERT_TRUE(extract(make_tar({read_only, tool}), false, true));
    struct stat st;
    ASSERT_EQ(stat((out_dir + "/ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_EQ(stat((out_dir + "/tool").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(read_file_text(out_dir + "/tool"), "#!/bin/sh\n");
    // Percentages of a compressed archive never pass 100.
    for (const auto& c : calls) EXPECT_LE(c.second, 100);
    chmod((out_dir + "/ro").c_str(), 0644);
}

TEST_F(TarReader, FolderModesApplyLessTheUmaskWithoutSetIds) {
    const mode_t mask = current_umask();
    const struct {
        const char* name;
        unsigned mode;
        mode_t expected;
    } cases[] = {
        {"private/", 0700, 0700},
        {"shared/", 0775, (0775 & ~mask) | 0700},
        {"setids/", 06755, (0755 & ~mask) | 0700},
        {"sticky/", 01777, (01777 & ~mask) | 0700},
        {"locked/", 0555, (0555 & ~mask) | 0700}, // its entries still go in
        {"plain/", 0, 0777 & ~mask},               // no mode: as made
    };
    std::vector<TAR_ENTRY> entries;
    for (const auto& c : cases) {
        TAR_ENTRY e = folder_entry(c.name);
        e.mode = c.mode;
        entries.push_back(e);
        entries.push_back(file(std::string(c.name) + "inside", "x"));
    }
    ASSERT_TRUE(extract(make_tar(entries))) << log;
    for (const auto& c : cases) {
        struct stat st;
        ASSERT_EQ(stat((out_dir + "/" + c.name).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
        EXPECT_EQ(read_file_text(out_dir + "/" + c.name + "inside"), "x") << c.name;
    }
}

TEST_F(TarReader, ReadsWhatTheSystemTarWrites) {
    std::string tree = work.file("tree");
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/sub").c_str(), 0755);
    // Longer than the name field: needs the ustar prefix.
    std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');
    mkdir((tree + "/sub/" + std::string(60, 'd')).c_str(), 0755);
    mkdir((tree + "/sub/" + deep).c_str(), 0755);
    write_file_bytes(tree + "/top.txt", {'t', 'o', 'p'});
    std::vector<unsigned char> block(1500);
    // The pattern i*7 taken modulo 256 fills three blocks with varied bytes, so data placed at the
    // wrong offset would not compare equal.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7);
    write_file_bytes(tree + "/sub/" + deep + "/data.bin", block);
    std::string out, err;
    ASSERT_EQ(run_process({"/usr/bin/tar", "--format=ustar", "-czf", work.file("made.tgz"), "-C", tree, "."}, {}, &out,
                          &err),
              0)
        << err;
    calls.clear();
    ASSERT_TRUE(tar_extract(&source, "made.tgz", &destination, true, record, reinterpret_cast<PTR_INT_CAST>(&calls),
                            false));
    EXPECT_EQ(read_file_text(out_dir + "/top.txt"), "top");
    EXPECT_EQ(read_file_bytes(out_dir + "/sub/" + deep + "/data.bin"), block);
}
