// Block packages: the layout byte for byte, the directory with and without
// cache, the free list, and damaged files.
#include "foundation/package.h"

#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/last_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

// Builds package images the way a little-endian writer lays them out.
struct IMAGE_BUILDER {
    // The vector starts with the byte-order byte 0, so a logical offset used by the format is one
    // less than the vector index.
    BYTES b{0};  // the byte-order byte
    // Appends v least significant byte first.
    IMAGE_BUILDER& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    IMAGE_BUILDER& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Copies count bytes of data starting at from, then pads with zeros up to pad_to, which must
    // not be less than count.
    IMAGE_BUILDER& bytes(const BYTES& data, size_t from, size_t count, size_t pad_to) {
        b.insert(b.end(), data.begin() + from, data.begin() + from + count);
        b.insert(b.end(), pad_to - count, 0);
        return *this;
    }
    // The 8-byte magic and a 16-bit version 1 take logical offsets 0 to 9. The block size follows
    // at 10, the root offset 26 at 14, the free head at 18 and the free tail at 22, so the root
    // starts at 26.
    IMAGE_BUILDER& header(uint32_t block_size, uint32_t free_head, uint32_t free_tail) {
        raw(std::string("VEXOPKG\0", 8));
        b.push_back(1);
        b.push_back(0);
        return u32(block_size).u32(26).u32(free_head).u32(free_tail);
    }
    // The root record is a name length, the name "root", the first and last entry offsets at 34
    // and 38, and three zero words. That makes 28 bytes, ending at logical 54, where the first
    // entry goes.
    IMAGE_BUILDER& root(uint32_t first, uint32_t last) { return u32(4).raw("root").u32(first).u32(last).u32(0).u32(0).u32(0); }
    // An entry record is a name length, the name, then the first block, last block, next entry and
    // size. For the name "a" that is 4 + 1 + 16 = 21 bytes.
    IMAGE_BUILDER& entry(const std::string& name, uint32_t first, uint32_t last, uint32_t next, uint32_t size) {
        return u32(static_cast<uint32_t>(name.size())).raw(name).u32(first).u32(last).u32(next).u32(size);
    }
    size_t logical() const { return b.size() - 1; }
};

// Reads a little-endian word at a logical offset, skipping the byte-order byte.
uint32_t get32(const BYTES& b, size_t logical) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b.at(logical + 1 + i);
    return v;
}

void put32(BYTES& b, size_t logical, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(logical + 1 + i) = static_cast<unsigned char>(v >> (8 * i));
}

BYTES pattern(size_t n, unsigned seed) {
    BYTES out(n);
    // The i >> 8 term changes the sequence every 256 bytes, so blocks of different positions do
    // not hold identical bytes.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>((i * 7 + seed) ^ (i >> 8));
    return out;
}

struct PROGRESS {
    std::vector<std::pair<INT_S64, INT_S64>> calls;
    // Casts the user value back to the PROGRESS it was given and records each (done, total) pair
    // in call order.
    static void record(PACKAGE*, INT_S64 done, INT_S64 total, PTR_INT_CAST user) {
        reinterpret_cast<PROGRESS*>(user)->calls.emplace_back(done, total);
    }
};

// Sets data_file_default_buffer_size for its lifetime.
struct BUFFER_SIZE {
    // The saved value is restored in the destructor, so an ASSERT that leaves the test early still
    // puts the buffer size back.
    INT_S32 saved = data_file_default_buffer_size;
    explicit BUFFER_SIZE(INT_S32 size) { data_file_default_buffer_size = size; }
    ~BUFFER_SIZE() { data_file_default_buffer_size = saved; }
};

class PackageTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER folder;

    void SetUp() override {
        uint16_t probe = 1;
        // The expected images are little-endian with byte-order byte 0, which only a little-endian
        // host writes.
        ASSERT_EQ(*reinterpret_cast<unsigned char*>(&probe), 1) << "layouts below are little-endian";
        ASSERT_TRUE(folder.set_native(dir.path().c_str()));
        // Starting from code 0 lets tests that expect no error tell their own errors apart from
        // those of earlier tests.
        clear_last_error();
    }
    BYTES file(const std::string& name) { return read_file_bytes(dir.file(name)); }
    void put(const std::string& name, const BYTES& b) { ASSERT_TRUE(write_file_bytes(dir.file(name), b)); }
    bool exists(const std::string& name) { return std::filesystem::exists(dir.file(name)); }
};

TEST_F(PackageTest, NewPackageIsFiftyFiveBytesWithTheDefaultBlockSize) {
    { PACKAGE p(&folder, "new.pkg", true, 0, false, false); ASSERT_NE(p.file, nullptr); }
    EXPECT_EQ(file("new.pkg"), IMAGE_BUILDER().header(524288, 0, 0).root(0, 0).b);
    EXPECT_EQ(file("new.pkg").size(), 55u);

    // Asking for read-only does not stop a missing package from being created.
    { PACKAGE p(&folder, "ro.pkg", true, 64, true, true); ASSERT_NE(p.file, nullptr); EXPECT_FALSE(p.read_only); }
    EXPECT_EQ(file("ro.pkg"), IMAGE_BUILDER().header(64, 0, 0).root(0, 0).b);
    EXPECT_EQ(last_error_code, 0);
}

TEST_F(PackageTest, OpenFailuresSetTheLastError) {
    {
        PACKAGE p(&folder, "missing.pkg", false, 0, false, false);
        EXPECT_EQ(p.file, nullptr);
        EXPECT_EQ(last_error_code, ERROR_FILE_NOT_FOUND);
        EXPECT_FALSE(exists("missing.pkg"));
        // Operations on a package that failed to open report ERROR_PACKAGE_NOT_OPEN.
        EXPECT_FALSE(p.extract(&folder, "x", nullptr, nullptr, 0));
        EXPECT_EQ(last_error_code, ERROR_PACKAGE_NOT_OPEN);
        EXPECT_FALSE(p.pack(&folder, "x", nullptr, false, nullptr, 0));
        EXPECT_EQ(last_error_code, ERROR_PACKAGE_NOT_OPEN);
        PACKAGE_ENTRY e;
        EXPECT_FALSE(p.find_entry("x", &e));
    }

    BYTES good = IMAGE_BUILDER().header(1024, 0, 0).root(0, 0).b;
    BYTES wrong_magic = good;
    wrong_magic[4] = 'X';
    BYTES version2 = good;
    // Index 9 is logical offset 8, the low byte of the little-endian version.
    version2[9] = 2;
    BYTES version_negative = good;  // compared as a signed value
    version_negative[9] = 0xFF;
    // The version 0xFFFF, read as the signed value -1, is accepted: this case expects code 0 and
    // an open file.
    version_negative[10] = 0xFF;
    struct CASE {
        const char* what;
        BYTES bytes;
        INT_S16 code;
    } cases[] = {
        {"empty", BYTES{}, ERROR_READ_FILE},
        {"only the order byte", BYTES{0}, ERROR_READ_FILE},
        {"wrong magic", wrong_magic, ERROR_NOT_A_PACKAGE},
        {"version 2", version2, ERROR_PACKAGE_VERSION},
        {"version -1", version_negative, 0},
        {"no version", BYTES(good.begin(), good.begin() + 9), ERROR_READ_FILE},
        {"short header", BYTES(good.begin(), good.begin() + 20), ERROR_READ_FILE},
        {"short root", BYTES(good.begin(), good.begin() + 50), ERROR_READ_FILE},
    };
    for (const CASE& c : cases) {
        for (bool read_only : {true, false}) {
            put("case.pkg", c.bytes);
            // Since the version -1 case expects 0, a successful open must replace this stale 999.
            set_last_error(999, "stale");
            PACKAGE p(&folder, "case.pkg", true, 0, true, read_only);
            EXPECT_EQ(last_error_code, c.code) << c.what;
            EXPECT_EQ(p.file == nullptr, c.code != 0) << c.what;
            // (Opening an empty file for update gives it its byte-order byte.)
            if (c.code && (read_only || !c.bytes.empty())) {
                EXPECT_EQ(file("case.pkg"), c.bytes) << c.what << ": a bad package is never rewritten";
            }
        }
    }

    put("case.pkg", wrong_magic);
    PACKAGE p(&folder, "case.pkg", false, 0, false, true);
    // The message names the package file.
    EXPECT_STREQ(last_error_message(), "Error: case.pkg does not appear to be a package file.");
}

TEST_F(PackageTest, FiveByteEntryInSixteenByteBlocksLaysOutExactly) {
    put("five.txt", BYTES{'a', 'b', 'c', 'd', 'e'});
    {
        PACKAGE p(&folder, "small.pkg", true, 16, false, false);
        ASSERT_TRUE(p.pack(&folder, "five.txt", "nine_char", false, nullptr, 0));
    }
    // One entry record at 54 whose single block sits at 83 (54 + 4 + 9 + 16). The block is the
    // next link 0, "abcde" padded to 16 bytes, and bytes used 5. That gives 55 + 29 + 24 = 108
    // bytes.
    BYTES expected = IMAGE_BUILDER()
                         .header(16, 0, 0)
                         .root(54, 54)
                         .entry("nine_char", 83, 83, 0, 5)
                         .u32(0)
                         .raw("abcde")
                         .bytes(BYTES(11, 0), 0, 11, 11)
                         .u32(5)
                         .b;
    ASSERT_EQ(expected.size(), 108u);
    EXPECT_EQ(file("small.pkg"), expected);

    // The cached directory writes the same file.
    {
        PACKAGE p(&folder, "cached.pkg", true, 16, true, false);
        ASSERT_TRUE(p.pack(&folder, "five.txt", "nine_char", false, nullptr, 0));
    }
    EXPECT_EQ(file("cached.pkg"), expected);
}

TEST_F(PackageTest, ThreeBlockEntryPacksExtractsAndReplacesThroughTheFreeList) {
    BYTES source = pattern(2500, 3);
    put("big.bin", source);
    // With a 1024-byte data-file buffer the blocks are as large as the buffer
    // and are read straight from the stream; the layout must not change.
    for (INT_S32 buffer : {524288, 1024}) {
        SCOPED_TRACE(buffer);
        // Each pass builds three.pkg from scratch, so both buffer sizes must produce the same
        // image.
        BUFFER_SIZE buffer_size(buffer);
        std::filesystem::remove(dir.file("three.pkg"));
        BYTES before;
        {
            PACKAGE p(&folder, "three.pkg", true, 1024, false, false);
            PROGRESS progress;
            // A null entry name stores the entry under the source name. Progress is reported once
            // per block with the running byte count and the total.
            ASSERT_TRUE(p.pack(&folder, "big.bin", nullptr, false, PROGRESS::record, reinterpret_cast<PTR_INT_CAST>(&progress)));
            EXPECT_EQ(progress.calls, (std::vector<std::pair<INT_S64, INT_S64>>{{1024, 2500}, {2048, 2500}, {2500, 2500}}));

            PACKAGE_ENTRY e;
            ASSERT_TRUE(p.find_entry("big.bin", &e));
            EXPECT_EQ(e.size, 2500u);
            // The record of "big.bin" is 4 + 7 + 16 = 27 bytes, so the first block is at 54 + 27 =
            // 81. Each block takes 1024 + 8 bytes, giving blocks at 81, 1113 and 2145.
            EXPECT_EQ(e.first_block, 81u);
            EXPECT_EQ(e.last_block, 81u + 2 * 1032u);
            EXPECT_EQ(e.cached, nullptr);

            progress.calls.clear();
            ASSERT_TRUE(p.extract(&folder, "out.bin", "big.bin", PROGRESS::record, reinterpret_cast<PTR_INT_CAST>(&progress)));
            EXPECT_EQ(file("out.bin"), source);
            EXPECT_EQ(progress.calls, (std::vector<std::pair<INT_S64, INT_S64>>{{1024, 2500}, {2048, 2500}, {2500, 2500}}));
        }
        IMAGE_BUILDER three;
        three.header(1024, 0, 0).root(54, 54).entry("big.bin", 81, 2145, 0, 2500);
        three.u32(1113).bytes(source, 0, 1024, 1024).u32(1024);
        three.u32(2145).bytes(source, 1024, 1024, 1024).u32(1024);
        // The last block records 452 used bytes (2500 - 2048) and is padded to the full 1024.
        three.u32(0).bytes(source, 2048, 452, 1024).u32(452);
        before = file("three.pkg");
        ASSERT_EQ(before, three.b);

        // Without replace nothing changes.
        BYTES ten = pattern(10, 9);
        put("ten.bin", ten);
        {
            PACKAGE p(&folder, "three.pkg", false, 0, false, false);
            set_last_error(4242, "kept");
            // An existing name without replace is refused, and the last error is left at the 4242
            // set just before.
            EXPECT_FALSE(p.pack(&folder, "ten.bin", "big.bin", false, nullptr, 0));
            EXPECT_EQ(last_error_code, 4242);
        }
        EXPECT_EQ(file("three.pkg"), before);

        // With replace the three blocks go to the free list and the first is reused.
        for (bool cached : {false, true}) {
            put("three.pkg", before);
            {
                PACKAGE p(&folder, "three.pkg", false, 0, cached, false);
                // Replacing frees the chain 81, 1113, 2145 and takes the head block 81 for the ten
                // bytes. This leaves free head 1113 and free tail 2145, and those blocks keep
                // their old data and links.
                ASSERT_TRUE(p.pack(&folder, "ten.bin", "big.bin", true, nullptr, 0));
                ASSERT_TRUE(p.extract(&folder, "out10.bin", "big.bin", nullptr, 0));
            }
            IMAGE_BUILDER replaced;
            replaced.header(1024, 1113, 2145).root(54, 54).entry("big.bin", 81, 81, 0, 10);
            replaced.u32(0).bytes(ten, 0, 10, 1024).u32(10);
            replaced.u32(2145).bytes(source, 1024, 1024, 1024).u32(1024);
            replaced.u32(0).bytes(source, 2048, 452, 1024).u32(452);
            EXPECT_EQ(file("three.pkg"), replaced.b) << "cached " << cached;
            EXPECT_EQ(file("out10.bin"), ten);
        }

        // Replacing again appends the ten-byte chain behind the free tail, then
        // takes the head block back.
        {
            PACKAGE p(&folder, "three.pkg", false, 0, false, false);
            // The 2500 bytes need three blocks. The ten-byte chain at 81 is first appended behind
            // the free tail, so the free list becomes 1113, 2145, 81. The head is taken first and
            // the list is used up, leaving free head and tail 0 and the file size unchanged.
            ASSERT_TRUE(p.pack(&folder, "big.bin", nullptr, true, nullptr, 0));
            EXPECT_EQ(p.free_head, 0u);
            EXPECT_EQ(p.free_tail, 0u);
            ASSERT_TRUE(p.extract(&folder, "again.bin", "big.bin", nullptr, 0));
        }
        EXPECT_EQ(file("again.bin"), source);
        BYTES after = file("three.pkg");
        EXPECT_EQ(after.size(), before.size()) << "the three free blocks served all three";
        // Logical 54 + 4 + 7 is the record's first-block field: the name length word plus the
        // seven-character name.
        EXPECT_EQ(get32(after, 54 + 4 + 7), 1113u) << "first block: the old free head";
    }
}

TEST_F(PackageTest, EmptySourceAndExactBufferMultipleEndWithAnEmptyBlock) {
    put("empty.bin", BYTES{});
    {
        PACKAGE p(&folder, "e.pkg", true, 32, false, false);
        ASSERT_TRUE(p.pack(&folder, "empty.bin", nullptr, false, nullptr, 0));
        ASSERT_TRUE(p.extract(&folder, "empty.out", "empty.bin", nullptr, 0));
    }
    EXPECT_TRUE(exists("empty.out"));
    EXPECT_TRUE(file("empty.out").empty());
    IMAGE_BUILDER one;
    // An empty source still gets one block, at 54 + 4 + 9 + 16 = 83, with bytes used 0.
    one.header(32, 0, 0).root(54, 54).entry("empty.bin", 83, 83, 0, 0).u32(0).bytes(BYTES(), 0, 0, 32).u32(0);
    EXPECT_EQ(file("e.pkg"), one.b);

    // A source that fills the data-file buffer exactly is known to end only
    // after one more read, which leaves an empty last block holding the data
    // area of the block before it.
    BYTES source = pattern(2048, 5);
    put("exact.bin", source);
    {
        BUFFER_SIZE buffer_size(1024);
        PACKAGE p(&folder, "x.pkg", true, 256, false, false);
        ASSERT_TRUE(p.pack(&folder, "exact.bin", "x", false, nullptr, 0));
        ASSERT_TRUE(p.extract(&folder, "exact.out", "x", nullptr, 0));
    }
    EXPECT_EQ(file("exact.out"), source);
    IMAGE_BUILDER nine;
    // "x" has a 21-byte record, so blocks start at 75 and are 256 + 8 = 264 bytes apart: eight
    // full blocks plus the empty ninth at 75 + 8 * 264.
    nine.header(256, 0, 0).root(54, 54).entry("x", 75, 75 + 8 * 264, 0, 2048);
    for (uint32_t i = 0; i < 8; ++i) nine.u32(75 + (i + 1) * 264).bytes(source, i * 256, 256, 256).u32(256);
    // The ninth block uses 0 bytes, and its data area holds a copy of the eighth block's 256
    // bytes.
    nine.u32(0).bytes(source, 7 * 256, 256, 256).u32(0);
    EXPECT_EQ(file("x.pkg"), nine.b);
}

// In a child process: packs 200000 bytes while files may not grow past
// 20000; true when the pack fails with a write error.
bool pack_beyond_file_size_limit(FOLDER* folder, const std::string& dir) {
    // With SIGXFSZ ignored, a write past the limit fails instead of killing the process. The limit
    // is set only after the source and the empty package are written, so only the pack's writes
    // meet it.
    signal(SIGXFSZ, SIG_IGN);
    BYTES big = pattern(200000, 6);
    if (!write_file_bytes(dir + "/big.bin", big)) return false;
    PACKAGE p(folder, "small.pkg", true, 1024, false, false);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 20000;
    setrlimit(RLIMIT_FSIZE, &limit);
    bool packed = p.pack(folder, "big.bin", "b", false, nullptr, 0);
    // The result is true only when the pack failed and the failure was recorded as
    // ERROR_WRITE_FILE.
    return !packed && last_error_code == ERROR_WRITE_FILE;
}

TEST_F(PackageTest, WritesThatNeverReachTheFileAreFailures) {
    BYTES source = pattern(3000, 4);
    put("src.bin", source);
    {
        PACKAGE p(&folder, "w.pkg", true, 1024, false, false);
        ASSERT_TRUE(p.pack(&folder, "src.bin", "s", false, nullptr, 0));
        // Only regular files are written: a device is refused at creation.
        FOLDER dev;
        ASSERT_TRUE(dev.set_native("/dev"));
        // A name in /dev is not a regular file, so extraction refuses it while creating the
        // destination and records ERROR_CREATE_FILE.
        EXPECT_FALSE(p.extract(&dev, "full", "s", nullptr, 0));
        EXPECT_EQ(last_error_code, ERROR_CREATE_FILE);
    }
    // A package that cannot grow: packing reports the failed writes.
    EXPECT_EXIT(_exit(pack_beyond_file_size_limit(&folder, dir.path()) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(PackageTest, BlocksLargerThanTheBufferSeeTheEndAsBufferedReadsWould) {
    // Blocks of 1500 through a 1024-byte buffer: the fill that completes a
    // block reads ahead and meets the end of a 1500- or 3000-byte source, so
    // no empty block follows. 2048 bytes in blocks of 2048 end exactly on a
    // fill and do get one.
    struct CASE {
        uint32_t block;
        size_t length;
        size_t blocks;
    };
    // Each case gives the block size, the source length and the number of blocks the package must
    // end up with.
    const CASE cases[] = {{1500, 1500, 1}, {1500, 3000, 2}, {1500, 2000, 2}, {2048, 2048, 2}};
    for (const CASE& c : cases) {
        BYTES source = pattern(c.length, 3);
        put("src.bin", source);
        std::remove(dir.file("b.pkg").c_str());
        {
            BUFFER_SIZE buffer_size(1024);
            PACKAGE p(&folder, "b.pkg", true, static_cast<INT_S32>(c.block), false, false);
            ASSERT_TRUE(p.pack(&folder, "src.bin", "s", false, nullptr, 0));
            ASSERT_TRUE(p.extract(&folder, "src.out", "s", nullptr, 0));
        }
        EXPECT_EQ(file("src.out"), source) << c.block << "/" << c.length;
        // The byte-order byte, header and root, the entry record with its
        // one-letter name, and the blocks.
        EXPECT_EQ(file("b.pkg").size(), 1u + 54u + 21u + c.blocks * (c.block + 8)) << c.block << "/" << c.length;
    }
}

TEST_F(PackageTest, ReadOnlyCachedPackageReadsNothingAfterOpeningAndWritesNothing) {
    put("a.txt", BYTES{'A'});
    put("b.txt", BYTES{'B', 'B'});
    {
        PACKAGE p(&folder, "ro.pkg", true, 16, false, false);
        ASSERT_TRUE(p.pack(&folder, "a.txt", nullptr, false, nullptr, 0));
        ASSERT_TRUE(p.pack(&folder, "b.txt", nullptr, false, nullptr, 0));
    }
    BYTES original = file("ro.pkg");
    {
        // The cached read-only package reads its whole directory when it opens.
        PACKAGE p(&folder, "ro.pkg", false, 0, true, true);
        ASSERT_NE(p.file, nullptr);
        ASSERT_EQ(p.entries.count, 2);
        // The file's bytes change under the package; lookups never see it.
        BYTES garbage(original.size(), 0xEE);
        put("ro.pkg", garbage);
        PACKAGE_ENTRY e;
        ASSERT_TRUE(p.find_entry("b.txt", &e));
        EXPECT_EQ(e.size, 2u);
        // e.cached points at the cached item; b.txt was packed second, so it is item 1.
        EXPECT_EQ(e.cached, p.entries.items[1]);
        // Names are compared with case, so "B.TXT" is not found.
        EXPECT_FALSE(p.find_entry("B.TXT", &e));
        // The original is restored so that the next open reads a sound package.
        put("ro.pkg", original);
    }
    {
        PACKAGE p(&folder, "ro.pkg", false, 0, true, true);
        set_last_error(4242, "kept");
        // A read-only pack fails without recording an error, so the 4242 stays.
        EXPECT_FALSE(p.pack(&folder, "a.txt", "new", false, nullptr, 0));
        EXPECT_EQ(last_error_code, 4242) << "read-only pack records no error";
        ASSERT_TRUE(p.extract(&folder, "a.out", "a.txt", nullptr, 0));
        // write_directory on a read-only package writes nothing, so the file stays as it was.
        p.write_directory();
    }
    EXPECT_EQ(file("ro.pkg"), original);
    EXPECT_EQ(file("a.out"), BYTES{'A'});
}

TEST_F(PackageTest, CachedDirectoryReachesTheDiskAtDestruction) {
    put("a.txt", BYTES{'A'});
    put("b.txt", BYTES{'B'});
    {
        PACKAGE p(&folder, "c.pkg", true, 16, false, false);
        ASSERT_TRUE(p.pack(&folder, "a.txt", nullptr, false, nullptr, 0));
    }
    {
        PACKAGE p(&folder, "c.pkg", false, 0, true, false);
        // The new record goes after a.txt's record and block: 54 + 25 + 24 = 103.
        ASSERT_TRUE(p.pack(&folder, "b.txt", nullptr, false, nullptr, 0));
        BYTES now = file("c.pkg");
        // The new record (at 103) is on disk; the links to it are not yet.
        ASSERT_GE(now.size(), 1u + 103u + 25u);
        EXPECT_EQ(get32(now, 103), 5u);
        EXPECT_EQ(std::string(now.begin() + 1 + 107, now.begin() + 1 + 112), "b.txt");
        EXPECT_EQ(get32(now, 26 + 12), 54u) << "root.last_entry still the old one";
        // Logical 54 + 4 + 5 + 8 is a.txt's next-entry field, after its name length, name and
        // first and last block.
        EXPECT_EQ(get32(now, 54 + 4 + 5 + 8), 0u) << "a.txt's next_entry still 0";

        // write_directory brings the disk up to date at once.
        p.write_directory();
        now = file("c.pkg");
        EXPECT_EQ(get32(now, 26 + 12), 103u);
        EXPECT_EQ(get32(now, 54 + 4 + 5 + 8), 103u);
    }
    // A fresh uncached open finds b.txt, so destruction wrote the links the cached directory held
    // back.
    PACKAGE p(&folder, "c.pkg", false, 0, false, true);
    ASSERT_TRUE(p.extract(&folder, "b.out", "b.txt", nullptr, 0));
    EXPECT_EQ(file("b.out"), BYTES{'B'});
}

TEST_F(PackageTest, CachedAndUncachedPackagesWriteTheSameFile) {
    put("one", pattern(100, 1));
    put("two", pattern(40, 2));
    put("three", pattern(70, 3));
    for (bool cached : {false, true}) {
        std::string name = cached ? "cached.pkg" : "plain.pkg";
        {
            PACKAGE p(&folder, name.c_str(), true, 32, cached, false);
            ASSERT_TRUE(p.pack(&folder, "one", nullptr, false, nullptr, 0));
            ASSERT_TRUE(p.pack(&folder, "two", nullptr, false, nullptr, 0));
        }
        PACKAGE p(&folder, name.c_str(), false, 0, cached, false);
        // These calls replace "one" with three's bytes and "two" with one's bytes, then add "new"
        // from two. Both modes go through freeing and reusing blocks the same way.
        ASSERT_TRUE(p.pack(&folder, "three", "one", true, nullptr, 0));
        ASSERT_TRUE(p.pack(&folder, "one", "two", true, nullptr, 0));
        ASSERT_TRUE(p.pack(&folder, "two", "new", true, nullptr, 0));
    }
    EXPECT_EQ(file("cached.pkg"), file("plain.pkg"));
    PACKAGE p(&folder, "plain.pkg", false, 0, false, true);
    const std::pair<const char*, const char*> expected[] = {{"one", "three"}, {"two", "one"}, {"new", "two"}};
    for (auto [entry, source] : expected) {
        ASSERT_TRUE(p.extract(&folder, "out", entry, nullptr, 0)) << entry;
        EXPECT_EQ(file("out"), file(source)) << entry;
    }
}

TEST_F(PackageTest, LookupIsExactAndAnEmptyNameIsNeverFound) {
    put("data", BYTES{1, 2, 3});
    {
        PACKAGE p(&folder, "n.pkg", true, 16, false, false);
        // An empty name is never found, so the second pack adds a second entry instead of failing
        // as a duplicate.
        ASSERT_TRUE(p.pack(&folder, "data", "", false, nullptr, 0));
        ASSERT_TRUE(p.pack(&folder, "data", "", false, nullptr, 0)) << "an empty name never matches, so it adds again";
        ASSERT_TRUE(p.pack(&folder, "data", "Readme", false, nullptr, 0));
    }
    BYTES image = file("n.pkg");
    // The first record, at logical 54, holds the empty name as length 0.
    EXPECT_EQ(get32(image, 54), 0u) << "empty name stored with length 0";
    for (bool cached : {false, true}) {
        PACKAGE p(&folder, "n.pkg", false, 0, cached, true);
        PACKAGE_ENTRY e;
        EXPECT_FALSE(p.find_entry("", &e));
        EXPECT_TRUE(p.find_entry("Readme", &e));
        EXPECT_FALSE(p.find_entry("readme", &e));

        // With a null entry name, dest_name "readme" names the entry. It differs from "Readme" in
        // case, so it is not found, and the message names it.
        EXPECT_FALSE(p.extract(&folder, "readme", nullptr, nullptr, 0));
        EXPECT_EQ(last_error_code, ERROR_NOT_IN_PACKAGE);
        EXPECT_STREQ(last_error_message(), "Error: File readme not found in package.");
        // entry_name null: dest_name names the entry.
        ASSERT_TRUE(p.extract(&folder, "Readme", nullptr, nullptr, 0));
        EXPECT_EQ(file("Readme"), (BYTES{1, 2, 3}));
    }
}

TEST_F(PackageTest, SourceAndDestinationFailures) {
    PACKAGE p(&folder, "f.pkg", true, 16, false, false);
    EXPECT_FALSE(p.pack(&folder, "no_such_file", nullptr, false, nullptr, 0));
    EXPECT_EQ(last_error_code, ERROR_PACK_OPEN);
    EXPECT_STREQ(last_error_message(), "Error: Unable to open file no_such_file for packing.");

    put("a", BYTES{'a'});
    ASSERT_TRUE(p.pack(&folder, "a", nullptr, false, nullptr, 0));
    // The folder no_dir does not exist, so the destination cannot be created.
    EXPECT_FALSE(p.extract(&folder, "no_dir/a", "a", nullptr, 0));
    EXPECT_EQ(last_error_code, ERROR_CREATE_FILE);

    // A destination name never leaves the destination folder.
    std::filesystem::create_directory(dir.file("dest"));
    FOLDER dest;
    ASSERT_TRUE(dest.set_native(dir.file("dest").c_str()));
    // Parent steps with either slash, an absolute path, ".." and the empty name are all refused
    // before any file is created.
    for (const char* name : {"../escaped", "..\\escaped", "x/../../escaped", "/tmp/escaped", "..", ""}) {
        EXPECT_FALSE(p.extract(&dest, name, "a", nullptr, 0)) << name;
        EXPECT_EQ(last_error_code, ERROR_CREATE_FILE) << name;
    }
    EXPECT_FALSE(exists("escaped"));
    EXPECT_TRUE(p.extract(&dest, "..a", "a", nullptr, 0)) << "a name that merely starts with dots is fine";
}

TEST_F(PackageTest, ByteSwappedPackageReadsAndUpdatesInItsOwnOrder) {
    // The 108-byte package as a big-endian machine writes it, and the same
    // with blocks as large as the data-file buffer, which are read straight
    // from the stream.
    for (uint32_t block_size : {16u, 1024u}) {
        SCOPED_TRACE(block_size);
        BUFFER_SIZE buffer_size(1024);
        // A big-endian writer sets byte-order byte 1 and stores each field most significant byte
        // first; the version 1 becomes 0, 1.
        BYTES be{1};
        auto u32 = [&](uint32_t v) {
            for (int i = 3; i >= 0; --i) be.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        auto raw = [&](const std::string& s) { be.insert(be.end(), s.begin(), s.end()); };
        raw(std::string("VEXOPKG\0", 8));
        be.push_back(0);
        be.push_back(1);
        u32(block_size), u32(26), u32(0), u32(0);
        u32(4), raw("root"), u32(54), u32(54), u32(0), u32(0), u32(0);
        u32(9), raw("nine_char"), u32(83), u32(83), u32(0), u32(5);
        u32(0), raw("abcde"), raw(std::string(block_size - 5, '\0')), u32(5);
        // 1 + 54 + 29 + 8 = 92 bytes plus the block's data area.
        ASSERT_EQ(be.size(), 92u + block_size);
        put("be.pkg", be);
        put("two", BYTES{'x', 'y'});
        {
            PACKAGE p(&folder, "be.pkg", false, 0, false, false);
            ASSERT_NE(p.file, nullptr);
            EXPECT_EQ(p.block_size, block_size);
            ASSERT_TRUE(p.extract(&folder, "out", "nine_char", nullptr, 0));
            EXPECT_EQ(file("out"), (BYTES{'a', 'b', 'c', 'd', 'e'}));
            ASSERT_TRUE(p.pack(&folder, "two", nullptr, false, nullptr, 0));
        }
        BYTES after = file("be.pkg");
        EXPECT_EQ(after[0], 1);
        // The new record follows the old block: logical 54 + 29 + block_size + 8, which is 91 +
        // block_size, plus one byte for the order byte.
        size_t record = 1 + 91 + block_size;
        EXPECT_EQ(BYTES(after.begin() + record, after.begin() + record + 4), (BYTES{0, 0, 0, 3}))
            << "new name length, big-endian";
        // A cached read-only reopen finds "two" through the updated directory and reads its bytes
        // in the file's own order.
        PACKAGE p(&folder, "be.pkg", false, 0, true, true);
        ASSERT_TRUE(p.extract(&folder, "out2", "two", nullptr, 0));
        EXPECT_EQ(file("out2"), (BYTES{'x', 'y'}));
    }
}

TEST_F(PackageTest, TextFilesGoThroughATemporaryCopy) {
    std::string temp_path;
    {
        FOLDER temp;
        ASSERT_TRUE(temp.set("$TEMP"));
        temp_path = temp.path;
    }
    // Counts the regular files in $TEMP, that is, the temporary copies still present.
    auto temp_files = [&] {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(temp_path)) n += e.is_regular_file();
        return n;
    };
    PACKAGE p(&folder, "t.pkg", true, 16, true, false);
    // Opening a missing entry for reading fails and leaves no copy behind.
    EXPECT_EQ(p.open_text_file("notes.txt", 0, false), nullptr) << "a missing entry does not read as empty";
    EXPECT_EQ(temp_files(), 0u);

    // Mode 1 creates the entry. Closing packs the copy back into the package and deletes it.
    PACKAGE_TEXT_FILE* t = p.open_text_file("notes.txt", 1, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->write_string("first line\n"));
    p.close_text_file(&t);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(temp_files(), 0u);

    // Mode 2 appends to the existing text.
    t = p.open_text_file("notes.txt", 2, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->write_string("second\n"));
    p.close_text_file(&t);

    t = p.open_text_file("notes.txt", 0, false);
    ASSERT_NE(t, nullptr);
    char line[64];
    // The lines come back without their newline, and a third read reports the end.
    ASSERT_TRUE(t->read_line(line, true, sizeof line));
    EXPECT_STREQ(line, "first line");
    ASSERT_TRUE(t->read_line(line, true, sizeof line));
    EXPECT_STREQ(line, "second");
    EXPECT_FALSE(t->read_line(line, true, sizeof line));
    p.close_text_file(&t);
    EXPECT_EQ(temp_files(), 0u);
    // Every update replaced the one entry rather than adding another.
    EXPECT_EQ(p.entries.count, 1);
}

// The fuzz target's seed corpus is written by this module; the committed
// seeds must match what it writes now. VEXO_UPDATE_FUZZ_SEEDS=1 rewrites them.
TEST_F(PackageTest, FuzzSeedsMatchWhatThePackageWrites) {
    put("database.bin", BYTES{0, 1, 0, 0, 0, 'd', 'b'});
    put("readme.txt", pattern(40, 11));
    {
        PACKAGE p(&folder, "two_entries.pkg", true, 16, false, false);
        ASSERT_TRUE(p.pack(&folder, "database.bin", nullptr, false, nullptr, 0));
        ASSERT_TRUE(p.pack(&folder, "readme.txt", nullptr, false, nullptr, 0));
    }
    { PACKAGE p(&folder, "empty.pkg", true, 16, false, false); }
    BYTES two = file("two_entries.pkg");
    const std::pair<std::string, BYTES> seeds[] = {
        {"two_entries.pkg", two},
        {"empty.pkg", file("empty.pkg")},
        {"truncated.pkg", BYTES(two.begin(), two.begin() + two.size() - 30)},
    };
    // VEXO_FUZZ_CORPUS is the corpus folder path given to the build.
    std::string corpus = std::string(VEXO_FUZZ_CORPUS) + "/package/";
    // When the variable is set, the seeds are rewritten first; in either case they must then match
    // the bytes just written.
    bool update = getenv("VEXO_UPDATE_FUZZ_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        if (update) {
            ASSERT_TRUE(write_file_bytes(corpus + name, bytes));
        }
        EXPECT_EQ(read_file_bytes(corpus + name), bytes) << name;
    }
}

// --- damaged packages ---

class DamagedPackageTest : public PackageTest {
protected:
    BYTES good;
    // logical offsets in the two-entry package built below
    static constexpr size_t A_ENTRY = 54;                  // "a", 21 bytes
    // "a" is 20 bytes in 16-byte blocks, so it takes two 24-byte blocks at 75 and 99. "b" has its
    // record at 123 and its single block at 144, which ends the file at logical 168.
    static constexpr size_t A_BLOCK = 75;                  // 24 bytes each
    static constexpr size_t B_ENTRY = A_BLOCK + 2 * 24;    // "b"
    static constexpr size_t B_BLOCK = B_ENTRY + 21;

    void SetUp() override {
        PackageTest::SetUp();
        put("src_a", pattern(20, 1));
        put("src_b", pattern(5, 2));
        {
            PACKAGE p(&folder, "good.pkg", true, 16, false, false);
            ASSERT_TRUE(p.pack(&folder, "src_a", "a", false, nullptr, 0));
            ASSERT_TRUE(p.pack(&folder, "src_b", "b", false, nullptr, 0));
        }
        good = file("good.pkg");
        // Both checks confirm that the offsets above match what pack wrote before any case damages
        // them.
        ASSERT_EQ(get32(good, A_ENTRY + 5), A_BLOCK);
        ASSERT_EQ(get32(good, B_ENTRY + 5), B_BLOCK);
    }
};

TEST_F(DamagedPackageTest, BrokenHeadersAreRefusedAtOpen) {
    struct CASE {
        const char* what;
        size_t offset;
        uint32_t value;
        INT_S16 code;
    } cases[] = {
        {"block size 0", 10, 0, ERROR_NOT_A_PACKAGE},
        {"block size beyond reason", 10, 0x7FFFFFFF, ERROR_NOT_A_PACKAGE},
        {"root past the end", 14, 5000, ERROR_READ_FILE},
        {"root inside the header", 14, 3, ERROR_READ_FILE},
        {"root name length past the end", 26, 0xFFFFFFF0, ERROR_READ_FILE},
        {"first entry past the end", 26 + 8, 9999, ERROR_READ_FILE},
        {"free head past the end", 18, 9999, ERROR_READ_FILE},
        {"free head without tail", 18, A_BLOCK, ERROR_READ_FILE},
    };
    for (const CASE& c : cases) {
        BYTES bad = good;
        put32(bad, c.offset, c.value);
        for (bool read_only : {true, false}) {
            for (bool cached : {true, false}) {
                put("bad.pkg", bad);
                PACKAGE p(&folder, "bad.pkg", false, 0, cached, read_only);
                EXPECT_EQ(p.file, nullptr) << c.what;
                EXPECT_EQ(last_error_code, c.code) << c.what;
            }
        }
        // Even the writable opens left the damaged bytes unchanged.
        EXPECT_EQ(file("bad.pkg"), bad) << c.what;
    }
}

TEST_F(DamagedPackageTest, BrokenChainsAreRefusedWithoutHangingOrCrashing) {
    struct CASE {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"entry chain cycle", A_ENTRY + 4 + 1 + 8, A_ENTRY},
        {"entry name length huge", B_ENTRY, 0xFFFFFFFF},
        {"next entry past the end", A_ENTRY + 4 + 1 + 8, 100000},
        {"next entry inside the header", A_ENTRY + 4 + 1 + 8, 2},
    };
    for (const CASE& c : cases) {
        BYTES bad = good;
        put32(bad, c.offset, c.value);
        put("bad.pkg", bad);
        {
            // A cached open walks the whole directory and refuses the file. An uncached one opens,
            // and only lookups that reach the damage fail: finding "b", extracting it, or
            // replacing it.
            PACKAGE cached(&folder, "bad.pkg", false, 0, true, true);
            EXPECT_EQ(cached.file, nullptr) << c.what;
            EXPECT_EQ(last_error_code, ERROR_READ_FILE) << c.what;
        }
        PACKAGE p(&folder, "bad.pkg", false, 0, false, false);
        ASSERT_NE(p.file, nullptr) << c.what;
        PACKAGE_ENTRY e;
        EXPECT_FALSE(p.find_entry("b", &e)) << c.what;
        EXPECT_FALSE(p.extract(&folder, "out", "b", nullptr, 0)) << c.what;
        EXPECT_EQ(last_error_code, ERROR_READ_FILE) << c.what;
        EXPECT_FALSE(p.pack(&folder, "src_a", "b", true, nullptr, 0)) << c.what;
    }
}

TEST_F(DamagedPackageTest, BrokenBlocksAreRefusedAtExtraction) {
    struct CASE {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"block chain cycle", A_BLOCK + 24, A_BLOCK},
        {"first block past the end", A_ENTRY + 5, 100000},
        {"next block past the end", A_BLOCK, 0xFFFFFFF0},
        {"block overlapping the end", A_ENTRY + 5, 158},
        {"size beyond the file", A_ENTRY + 5 + 12, 0x7FFFFFFF},
    };
    for (const CASE& c : cases) {
        BYTES bad = good;
        put32(bad, c.offset, c.value);
        for (bool cached : {true, false}) {
            put("bad.pkg", bad);
            PACKAGE p(&folder, "bad.pkg", false, 0, cached, true);
            ASSERT_NE(p.file, nullptr) << c.what;
            EXPECT_FALSE(p.extract(&folder, "out", "a", nullptr, 0)) << c.what;
            EXPECT_EQ(last_error_code, ERROR_READ_FILE) << c.what;
            // The damage is confined to a's chain, so b still extracts whole.
            ASSERT_TRUE(p.extract(&folder, "out", "b", nullptr, 0)) << c.what;
            EXPECT_EQ(file("out"), pattern(5, 2));
        }
    }

    // bytes_used beyond block_size contributes a whole block.
    BYTES big_used = good;
    // A_BLOCK + 4 + 16 is the first block's bytes-used field. A value over the block size counts
    // as the whole 16 bytes, so the 20 bytes still come out.
    put32(big_used, A_BLOCK + 4 + 16, 0xFFFFFFFF);
    put("bad.pkg", big_used);
    PACKAGE p(&folder, "bad.pkg", false, 0, false, true);
    ASSERT_TRUE(p.extract(&folder, "out", "a", nullptr, 0));
    EXPECT_EQ(file("out"), pattern(20, 1)) << "the first block held 16 bytes anyway";
}

TEST_F(DamagedPackageTest, ReplacingADamagedChainKeepsTheFreeListSound) {
    // a's chain says it ends at its second block, but the first links nowhere.
    BYTES bad = good;
    // The first block's link now ends the chain after one block, while the record still names the
    // second block as last.
    put32(bad, A_BLOCK, 0);
    put("bad.pkg", bad);
    {
        PACKAGE p(&folder, "bad.pkg", false, 0, false, false);
        ASSERT_NE(p.file, nullptr);
        // The old chain does not end at last_block, so it is not freed, and the free list stays
        // empty.
        ASSERT_TRUE(p.pack(&folder, "src_b", "a", true, nullptr, 0));
        EXPECT_EQ(p.free_head, 0u) << "a chain that does not end at last_block is not freed";
        ASSERT_TRUE(p.extract(&folder, "out", "a", nullptr, 0));
        EXPECT_EQ(file("out"), pattern(5, 2));
    }
    // A free list that comes back on itself is refused by writers.
    BYTES cyclic = good;
    // The free head is the first block and the tail the second, and the second links back to the
    // first, which makes a cycle.
    put32(cyclic, 18, A_BLOCK);
    put32(cyclic, 22, A_BLOCK + 24);
    put32(cyclic, A_BLOCK + 24, A_BLOCK);
    put("bad.pkg", cyclic);
    {
        // A writable open walks the free list, finds the cycle and refuses the file with
        // ERROR_READ_FILE.
        PACKAGE writer(&folder, "bad.pkg", false, 0, false, false);
        EXPECT_EQ(writer.file, nullptr);
        EXPECT_EQ(last_error_code, ERROR_READ_FILE);
    }
    {
        PACKAGE reader(&folder, "bad.pkg", false, 0, true, true);
        EXPECT_NE(reader.file, nullptr) << "readers never walk the free list";
    }
    // So is one whose head lies past the end.
    BYTES outside = good;
    put32(outside, 18, 100000);
    // A head past the end is refused even by a read-only open, as p shows.
    put32(outside, 22, A_BLOCK);
    put("bad.pkg", outside);
    PACKAGE p(&folder, "bad.pkg", false, 0, false, true);
    EXPECT_EQ(p.file, nullptr);
    EXPECT_EQ(last_error_code, ERROR_READ_FILE);
}

}  // namespace

// ---- sizes past 2 GiB (sparse files keep these fast) -------------------------

namespace {

const INT_U64 GIB = 1ull << 30;

// A sparse file of the size whose last bytes are tail.
bool sparse_file(const std::string& path, INT_U64 size, const std::string& tail) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // ftruncate extends the file without writing its data, and pwrite puts tail at the very end.
    // The descriptor is closed whether or not these steps succeed.
    bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0 &&
              pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())) ==
                  static_cast<ssize_t>(tail.size());
    return close(fd) == 0 && ok;
}

INT_U64 size_of(const std::string& path) { return std::filesystem::file_size(path); }

struct TAIL_SINK {
    INT_U64 bytes = 0;
    std::string tail;
};

bool keep_tail(void* context, const INT_U8* data, INT_U32 length) {
    TAIL_SINK* sink = static_cast<TAIL_SINK*>(context);
    // Counts every byte handed over and keeps only the last 16, so a multi-gigabyte entry can be
    // checked without holding it.
    sink->bytes += length;
    sink->tail.append(reinterpret_cast<const char*>(data), length);
    if (sink->tail.size() > 16) sink->tail.erase(0, sink->tail.size() - 16);
    return true;
}

} // namespace

TEST_F(PackageTest, RecordsPastTwoGibibytesAreWrittenAndFoundAgain) {
    BYTES a = pattern(3000, 1), b = pattern(5000, 2);
    put("a.bin", a);
    put("b.bin", b);
    {
        PACKAGE p(&folder, "big.pkg", true, 1024, true, false);
        ASSERT_TRUE(p.pack(&folder, "a.bin", "a", false, nullptr, 0));
    }
    // Everything appended from now on lies past 2 GiB.
    ASSERT_EQ(truncate(dir.file("big.pkg").c_str(), static_cast<off_t>(2 * GIB + 100)), 0);
    {
        PACKAGE p(&folder, "big.pkg", false, 1024, true, false);
        ASSERT_NE(p.file, nullptr);
        ASSERT_TRUE(p.pack(&folder, "b.bin", "b", false, nullptr, 0));
    }
    for (bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        PACKAGE p(&folder, "big.pkg", false, 1024, cached, true);
        ASSERT_NE(p.file, nullptr);
        PACKAGE_ENTRY entry;
        ASSERT_TRUE(p.find_entry("b", &entry));
        EXPECT_GT(entry.position, 2 * GIB);
        ASSERT_TRUE(p.extract(&folder, "b.out", "b", nullptr, 0));
        ASSERT_TRUE(p.extract(&folder, "a.out", "a", nullptr, 0));
        EXPECT_EQ(file("b.out"), b);
        EXPECT_EQ(file("a.out"), a);
    }

    // What would pass the format's 32-bit offsets is refused before a byte
    // is written: a package near 4 GiB, and a source larger than an entry.
    ASSERT_EQ(truncate(dir.file("big.pkg").c_str(), static_cast<off_t>(4 * GIB - 4000)), 0);
    ASSERT_TRUE(sparse_file(dir.file("huge.bin"), 4 * GIB + 1, "end"));
    for (const char* source : {"b.bin", "huge.bin"}) {
        SCOPED_TRACE(source);
        PACKAGE p(&folder, "big.pkg", false, 1024, true, false);
        ASSERT_NE(p.file, nullptr);
        EXPECT_FALSE(p.pack(&folder, source, "c", false, nullptr, 0));
        EXPECT_EQ(last_error_code, ERROR_PACKAGE_TOO_LARGE);
    }
    EXPECT_EQ(size_of(dir.file("big.pkg")), 4 * GIB - 4000);
}

TEST_F(PackageTest, ASourcePastTwoGibibytesPacksAndExtractsWhole) {
    // 2 GiB + 1 MiB: its length no longer fits 31 bits.
    const INT_U64 size = 2 * GIB + (1u << 20);
    ASSERT_TRUE(sparse_file(dir.file("large.bin"), size, "the very end"));
    BUFFER_SIZE buffer(DATA_FILE_MAX_BUFFER);
    PROGRESS progress;
    {
        PACKAGE p(&folder, "large.pkg", true, static_cast<INT_S32>(PACKAGE_MAX_BLOCK_SIZE), true, false);
        ASSERT_NE(p.file, nullptr);
        EXPECT_TRUE(p.pack(&folder, "large.bin", "large", false, PROGRESS::record,
                           reinterpret_cast<PTR_INT_CAST>(&progress)));
    }
    {
        PACKAGE p(&folder, "large.pkg", false, -1, true, true);
        ASSERT_NE(p.file, nullptr);
        PACKAGE_ENTRY entry;
        ASSERT_TRUE(p.find_entry("large", &entry));
        EXPECT_EQ(entry.size, size);
        TAIL_SINK sink;
        // extract_to hands the bytes to keep_tail instead of a file, so the byte count and the
        // last 12 bytes show that the whole entry came out.
        ASSERT_TRUE(p.extract_to("large", keep_tail, &sink, nullptr, 0));
        EXPECT_EQ(sink.bytes, size);
        EXPECT_EQ(sink.tail.substr(sink.tail.size() - 12), "the very end");
    }
    ASSERT_FALSE(progress.calls.empty());
    // The final call reports the full 2 GiB + 1 MiB as both done and total, so the counts were
    // kept in 64 bits.
    EXPECT_EQ(progress.calls.back(), std::make_pair(static_cast<INT_S64>(size), static_cast<INT_S64>(size)))
        << "the progress count wrapped";
}

namespace {

struct RANGE_COPY {
    std::vector<unsigned char> bytes;
    int ranges = 0;
};

bool copy_range(void* context, int fd, INT_U64 offset, INT_U32 length) {
    RANGE_COPY* copy = static_cast<RANGE_COPY*>(context);
    // Each range is appended in call order: copy_range grows the buffer and reads exactly length
    // bytes at offset with pread, returning false on a short read.
    size_t at = copy->bytes.size();
    copy->bytes.resize(at + length);
    ++copy->ranges;
    return pread(fd, copy->bytes.data() + at, length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
}

bool append_bytes(void* context, const INT_U8* data, INT_U32 length) {
    RANGE_COPY* copy = static_cast<RANGE_COPY*>(context);
    copy->bytes.insert(copy->bytes.end(), data, data + length);
    return true;
}

} // namespace

TEST_F(PackageTest, LargeBlocksOfAReadOnlyPackageGoOutAsPlacesInTheFile) {
    BYTES big = pattern(300000, 9);
    put("big.bin", big);
    for (INT_S32 block : {65536, 4096}) {
        SCOPED_TRACE(block);
        std::remove(dir.file("r.pkg").c_str());
        {
            PACKAGE p(&folder, "r.pkg", true, block, true, false);
            ASSERT_TRUE(p.pack(&folder, "big.bin", "big", false, nullptr, 0));
        }
        for (bool read_only : {true, false}) {
            PACKAGE p(&folder, "r.pkg", false, -1, true, read_only);
            RANGE_COPY copy;
            ASSERT_TRUE(p.extract_to("big", append_bytes, &copy, nullptr, 0, copy_range));
            EXPECT_EQ(copy.bytes, big);
            // Only large blocks of a package that writes nothing are handed out
            // by place (5 blocks of 64 KiB); the rest pass through memory.
            EXPECT_EQ(copy.ranges, block == 65536 && read_only ? 5 : 0);
        }
    }
}

TEST_F(PackageTest, EntriesAreReadInPlaceByInterleavedReaders) {
    BYTES a = pattern(2500, 3), b = pattern(1000, 4);
    put("a.bin", a);
    put("b.bin", b);
    {
        PACKAGE p(&folder, "r.pkg", true, 1024, true, false);
        ASSERT_TRUE(p.pack(&folder, "a.bin", "a", false, nullptr, 0));
        ASSERT_TRUE(p.pack(&folder, "b.bin", "b", false, nullptr, 0));
    }
    PACKAGE p(&folder, "r.pkg", false, -1, true, true);
    PACKAGE_ENTRY_READER ra, rb;
    // Each reader keeps its own position, so alternating reads of 700 and 300 bytes must not
    // disturb each other.
    ASSERT_TRUE(ra.open(&p, "a"));
    ASSERT_TRUE(rb.open(&p, "b"));
    EXPECT_FALSE(PACKAGE_ENTRY_READER().open(&p, "missing"));
    EXPECT_EQ(ra.size(), 2500u);
    // Chunks that straddle the 1 KiB blocks, the two readers taking turns.
    BYTES got_a, got_b;
    INT_U8 chunk[700];
    for (;;) {
        INT_S64 na = ra.read(chunk, sizeof chunk);
        ASSERT_GE(na, 0);
        got_a.insert(got_a.end(), chunk, chunk + na);
        INT_S64 nb = rb.read(chunk, 300);
        ASSERT_GE(nb, 0);
        got_b.insert(got_b.end(), chunk, chunk + nb);
        // Each reader returns 0 once its entry is exhausted; the loop ends only when both have.
        if (na == 0 && nb == 0) break;
    }
    EXPECT_EQ(got_a, a);
    EXPECT_EQ(got_b, b);
    // Entry readers read straight from the package, so no copy appears under the temporary home.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()) || !std::filesystem::exists(home.path() + "/.cache"))
        << "no copy went through $TEMP";
}

namespace {

struct CHUNKS {
    BYTES bytes;
    INT_S32 calls = 0;
};

bool keep_chunk(void* context, const INT_U8* data, INT_U32 length) {
    CHUNKS* c = static_cast<CHUNKS*>(context);
    c->bytes.insert(c->bytes.end(), data, data + length);
    ++c->calls;
    return true;
}

} // namespace

// A read-only package lends blocks that lie whole in its data-file buffer
// to the sink and reads the others through a block: with a 1 KiB buffer and
// 100-byte blocks both happen, and every entry (long names too) must come out
// whole, in any order, as often as asked.
TEST_F(PackageTest, ReadOnlyExtractionsAreWholeAtEveryBufferEdge) {
    BUFFER_SIZE buffer_size(1024);
    std::vector<BYTES> sources;
    std::vector<std::string> names;
    {
        PACKAGE p(&folder, "e.pkg", true, 100, true, false);
        for (int i = 0; i < 24; ++i) {
            // Sizes run from 0 to 449 bytes (i * 37 % 450), so entries end anywhere within their
            // 100-byte blocks.
            sources.push_back(pattern(static_cast<size_t>(i * 37 % 450), static_cast<unsigned>(i)));
            names.push_back("folder_with_a_long_name/entry_" + std::to_string(i) + ".dat");
            put("src", sources.back());
            ASSERT_TRUE(p.pack(&folder, "src", names.back().c_str(), false, nullptr, 0));
        }
    }
    PACKAGE p(&folder, "e.pkg", false, -1, true, true);
    ASSERT_NE(p.file, nullptr);
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 24; ++k) {
            // 7 and 24 share no factor, so k from 0 to 23 visits every index once in a scattered
            // order; round 1 shifts that order by 5.
            int i = (k * 7 + round * 5) % 24;
            SCOPED_TRACE(names[static_cast<size_t>(i)]);
            CHUNKS got;
            ASSERT_TRUE(p.extract_to(names[static_cast<size_t>(i)].c_str(), keep_chunk, &got, nullptr, 0));
            EXPECT_EQ(got.bytes, sources[static_cast<size_t>(i)]);
            // The sink gets one call per block, the size rounded up to hundreds: 37 bytes give 1
            // call, and the empty entry, i = 0, gives none.
            EXPECT_EQ(got.calls, static_cast<INT_S32>((sources[static_cast<size_t>(i)].size() + 99) / 100));
        }
    }
    CHUNKS none;
    // Neither a name that was never packed nor a null name is found, and the sink is never called.
    EXPECT_FALSE(p.extract_to("folder_with_a_long_name/entry_24.dat", keep_chunk, &none, nullptr, 0));
    EXPECT_FALSE(p.extract_to(nullptr, keep_chunk, &none, nullptr, 0));
    EXPECT_EQ(none.calls, 0);
}
