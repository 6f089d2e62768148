/*
 * Exercises DATA_FILE, a buffered file device opened through a FOLDER, against real files in a
 * temporary home folder. data_file_open and data_file_open_into take a mode (read, write or
 * update), an order argument and a gzip switch. With an order of 255 the file carries a leading
 * order byte: it is written as 0 and, on reading, becomes swap_bytes, while tell, seek and length
 * count only the bytes after it. Other order values are used directly as the swap flag. Transfers
 * pass through a buffer that is clamped in size and may come from a shared pool, long transfers
 * bypass it, and data_file_close flushes, reports failure and nulls the caller's pointer.
 */
#include "foundation/data_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The same n and seed always give the same bytes, so the expected content can be rebuilt at any
// time.
Bytes sample(size_t n, unsigned seed = 1) {
    Bytes b(n);
    std::mt19937 r(seed);
    for (auto& c : b) c = static_cast<unsigned char>(r());
    return b;
}

// home is declared before dir, so the temporary folder exists before the FOLDER is built on its
// path.
class DataFileTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    FOLDER dir{home.path().c_str()};

    // Full path of a file in the test folder, used to check its raw bytes outside DATA_FILE.
    std::string path(const char* name) { return home.path() + "/" + name; }

    // Returns nullptr when the open fails.
    DATA_FILE* open(const char* name, INT_S32 mode, INT_U8 order, bool gzip = false) {
        return data_file_open(&dir, name, mode, order, gzip);
    }
};

// With order 255 a write never swaps and puts a 0 order byte first. Positions start after that
// byte, so one u16 gives tell and length 2 while the file holds three bytes.
TEST_F(DataFileTest, OrderByteIsWrittenZeroAndPositionsAreLogical) {
    DATA_FILE* f = open("o.bin", DATA_FILE_WRITE, 255);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->swap_bytes, 0);
    EXPECT_EQ(f->tell(), 0);
    EXPECT_EQ(f->length(), 0);
    EXPECT_TRUE(f->write_uint16(1));
    EXPECT_EQ(f->tell(), 2);
    EXPECT_EQ(f->length(), 2);
    f->seek(0, false);
    EXPECT_EQ(f->tell(), 0);
    EXPECT_TRUE(data_file_close(&f));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(read_file_bytes(path("o.bin")), Bytes({0x00, 0x01, 0x00}));

    f = open("o.bin", DATA_FILE_READ, 255);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->swap_bytes, 0);
    EXPECT_EQ(f->length(), 2);
    EXPECT_EQ(f->tell(), 0);
    INT_U16 v = 0;
    EXPECT_TRUE(f->read_uint16(v));
    EXPECT_EQ(v, 1);
    data_file_close(&f);

    // Written on a machine of the other byte order.
    write_file_bytes(path("o.bin"), {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02});
    // A leading 1 turns swapping on, so 00 01 reads as 1 and 00 00 00 02 reads as 2.
    f = open("o.bin", DATA_FILE_READ, 255);
    EXPECT_EQ(f->swap_bytes, 1);
    EXPECT_TRUE(f->read_uint16(v));
    EXPECT_EQ(v, 1);
    INT_S32 w = 0;
    EXPECT_TRUE(f->read_int32(w));
    EXPECT_EQ(w, 2);
    data_file_close(&f);

    // Order byte 1 followed by 01 00: swapped, this reads as 0x0100, which is 256.
    write_file_bytes(path("o.bin"), {0x01, 0x01, 0x00});
    f = open("o.bin", DATA_FILE_READ, 255);
    EXPECT_TRUE(f->read_uint16(v));
    EXPECT_EQ(v, 256);
    data_file_close(&f);
}

// Without an order byte the argument itself is the swap flag. Order 1 writes the most significant
// byte first, with nothing before the data, and the string is a swapped four-byte length followed
// by its characters.
TEST_F(DataFileTest, OrderArgumentIsTheSwapFlagWithoutOrderByte) {
    DATA_FILE* f = open("s.bin", DATA_FILE_WRITE, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->swap_bytes, 1);
    EXPECT_TRUE(f->write_uint32(0x01020304));
    EXPECT_TRUE(f->write_int16(258));
    EXPECT_TRUE(f->write_string("ab"));
    data_file_close(&f);
    EXPECT_EQ(read_file_bytes(path("s.bin")), Bytes({1, 2, 3, 4, 1, 2, 0, 0, 0, 2, 'a', 'b'}));

    f = open("s.bin", DATA_FILE_READ, 1);
    INT_U32 u = 0;
    INT_S16 s = 0;
    char text[8];
    EXPECT_TRUE(f->read_uint32(u));
    EXPECT_TRUE(f->read_int16(s));
    EXPECT_TRUE(f->read_string(text, sizeof text));
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(s, 258);
    EXPECT_STREQ(text, "ab");
    // A read past the last byte fails and leaves eof true.
    EXPECT_FALSE(f->read_int16(s));
    EXPECT_TRUE(f->eof());
    data_file_close(&f);

    // Reading the same file with order 0 sees the four bytes reversed, as 0x04030201.
    f = open("s.bin", DATA_FILE_READ, 0);
    EXPECT_TRUE(f->read_uint32(u));
    EXPECT_EQ(u, 0x04030201u);
    data_file_close(&f);
}

// An empty file has no order byte to find, so swap_bytes stays 0, length is 0 and a read moves
// nothing.
TEST_F(DataFileTest, EmptyFileWithOrderByte) {
    fclose(fopen(path("empty").c_str(), "wb"));
    DATA_FILE* f = open("empty", DATA_FILE_READ, 255);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->length(), 0);
    EXPECT_EQ(f->tell(), 0);
    EXPECT_EQ(f->swap_bytes, 0);
    unsigned char c;
    EXPECT_EQ(f->read(&c, 1), 0);
    EXPECT_TRUE(f->eof());
    data_file_close(&f);
}

// Unknown modes, empty or null names, a null target object and a folder that does not exist all
// fail, and none of them leaves x behind.
TEST_F(DataFileTest, OpeningModes) {
    EXPECT_EQ(open("missing", DATA_FILE_READ, 0), nullptr);
    EXPECT_EQ(open("x", 3, 0), nullptr);
    EXPECT_EQ(open("x", -1, 0), nullptr);
    EXPECT_EQ(open("", DATA_FILE_WRITE, 0), nullptr);
    EXPECT_EQ(open(nullptr, DATA_FILE_WRITE, 0), nullptr);
    EXPECT_FALSE(data_file_open_into(&dir, "x", DATA_FILE_WRITE, 0, nullptr, false));
    EXPECT_EQ(open("no_such_folder/x", DATA_FILE_WRITE, 0), nullptr);
    EXPECT_FALSE(dir.file_exists("x"));

    // Update creates a missing file; with an order byte it gets its 0 byte.
    DATA_FILE* f = open("new1", DATA_FILE_UPDATE, 255);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tell(), 0);
    EXPECT_EQ(f->length(), 0);
    data_file_close(&f);
    EXPECT_EQ(read_file_bytes(path("new1")), Bytes({0}));
    f = open("new2", DATA_FILE_UPDATE, 0);
    ASSERT_NE(f, nullptr);
    data_file_close(&f);
    EXPECT_EQ(read_file_bytes(path("new2")), Bytes());

    // Update of an existing file keeps it and starts at its end; the order
    // byte found decides the swapping.
    write_file_bytes(path("have"), {0x05, 0xAA, 0xBB});
    // The order byte's value 5 is stored unchanged as swap_bytes. tell and length count the two
    // bytes after it, and the u16 lands as 01 02, swapped.
    f = open("have", DATA_FILE_UPDATE, 255);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->swap_bytes, 5);
    EXPECT_EQ(f->tell(), 2);
    EXPECT_EQ(f->length(), 2);
    EXPECT_TRUE(f->write_uint16(0x0102));
    data_file_close(&f);
    EXPECT_EQ(read_file_bytes(path("have")), Bytes({0x05, 0xAA, 0xBB, 0x01, 0x02}));

    // Opening for writing truncates.
    f = open("have", DATA_FILE_WRITE, 0);
    data_file_close(&f);
    EXPECT_EQ(read_file_bytes(path("have")), Bytes());

    // A name from stored data may use '\\' as separator.
    ASSERT_EQ(mkdir(path("sub").c_str(), 0700), 0);
    f = open("sub\\inner.bin", DATA_FILE_WRITE, 0);
    ASSERT_NE(f, nullptr);
    // The name is kept as given, while the file itself is created under sub/.
    EXPECT_STREQ(f->name.c_str(), "sub\\inner.bin");
    EXPECT_STREQ(f->folder.path, dir.path);
    data_file_close(&f);
    EXPECT_TRUE(dir.file_exists("sub/inner.bin"));
}

TEST_F(DataFileTest, UpdateNeverTruncatesAFileItCannotOpen) {
    // A file others may write but not read: opening it for update fails, and
    // must not fall back to creating (truncating) it. Root is not bound by
    // permissions, so the open runs as "nobody" in a child. The child is a
    // fork, so it works in this test's folder, which this process removes.
    write_file_bytes(path("locked"), {1, 2, 3});
    // The folder must be searchable by the other user and the file write-only, so that only
    // reading is denied.
    ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("locked").c_str(), 0222), 0);
    // Exit code 0 means the open failed as required, 1 means it returned a file, and 2 means
    // dropping privileges failed.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            DATA_FILE* f = open("locked", DATA_FILE_UPDATE, 0);
            _exit(f ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // Permissions are restored so the bytes can be checked and the folder removed.
    chmod(path("locked").c_str(), 0600);
    chmod(home.path().c_str(), 0700);
    EXPECT_EQ(read_file_bytes(path("locked")), Bytes({1, 2, 3}));
}

// Update opens at the end. After seeking to 0 and writing ten bytes, a read from 5 must see the
// last five written bytes followed by original bytes 10 to 24, so the buffered write and the old
// content have to be merged correctly.
TEST_F(DataFileTest, UpdateReadsAndWritesAtTheRightPlaces) {
    Bytes original = sample(100);
    write_file_bytes(path("u.bin"), original);
    DATA_FILE* f = open("u.bin", DATA_FILE_UPDATE, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tell(), 100);
    EXPECT_EQ(f->length(), 100);
    f->seek(0, false);
    Bytes ten = sample(10, 2);
    EXPECT_EQ(f->write(ten.data(), 10), 10);
    f->seek(5, false);
    Bytes got(20);
    EXPECT_EQ(f->read(got.data(), 20), 20);
    Bytes expected(ten.begin() + 5, ten.end());
    expected.insert(expected.end(), original.begin() + 10, original.begin() + 25);
    EXPECT_EQ(got, expected);

    // Writing after a read, then reading after a write.
    EXPECT_EQ(f->write("xyz", 3), 3);
    EXPECT_EQ(f->tell(), 28);
    // true makes the offset relative to the end. -2 wraps as an unsigned value, giving 98, and the
    // four-byte write there extends the length to 102.
    f->seek(static_cast<INT_U32>(-2), true);
    EXPECT_EQ(f->tell(), 98);
    EXPECT_EQ(f->write("END!", 4), 4);
    EXPECT_EQ(f->length(), 102);
    f->seek(0, true);
    EXPECT_EQ(f->tell(), 102);
    data_file_close(&f);

    // Expected bytes: the ten new bytes at 0, xyz at 25, the file cut at 98 and END! appended.
    Bytes file = original;
    std::copy(ten.begin(), ten.end(), file.begin());
    memcpy(file.data() + 25, "xyz", 3);
    file.resize(98);
    file.insert(file.end(), {'E', 'N', 'D', '!'});
    EXPECT_EQ(read_file_bytes(path("u.bin")), file);
}

// Random reads, writes and seeks on a small buffer checked against a model.
TEST_F(DataFileTest, RandomTransfersMatchAModel) {
    for (INT_U8 order : {INT_U8(0), INT_U8(255)}) {
        Bytes model = sample(5000, 3);
        Bytes on_disk = model;
        if (order == 255) on_disk.insert(on_disk.begin(), 0);
        write_file_bytes(path("r.bin"), on_disk);

        // A 1024-byte buffer makes many transfers cross it or exceed it. open_into fills a
        // DATA_FILE that the caller constructed.
        DATA_FILE* f = new DATA_FILE(1024);
        ASSERT_TRUE(data_file_open_into(&dir, "r.bin", DATA_FILE_UPDATE, order, f, false));
        std::mt19937 r(42 + order);
        // Update opens at the end, so the model position starts at the model's size.
        size_t pos = model.size();
        for (int step = 0; step < 3000; step++) {
            ASSERT_EQ(f->tell(), static_cast<INT_S32>(pos)) << step;
            ASSERT_EQ(f->length(), static_cast<INT_S32>(model.size())) << step;
            // One transfer in four may be up to 3000 bytes, well beyond the buffer. The rest are
            // under 40 bytes.
            INT_S32 n = static_cast<INT_S32>(r() % 4 == 0 ? r() % 3000 : r() % 40);
            switch (r() % 3) {
            case 0: {
                // Seek targets run from 0 to the end inclusive, given either as an absolute
                // position or as a negative offset from the end.
                pos = r() % (model.size() + 1);
                if (r() % 2) {
                    f->seek(static_cast<INT_U32>(pos), false);
                    n += 1;
                } else {
                    f->seek(static_cast<INT_U32>(pos - model.size()), true);
                }
                break;
            }
            case 1: {
                if (r() % 10 == 0) {
                    // Past the end: the gap reads as zeros once written.
                    pos = model.size() + r() % 2000;
                    f->seek(static_cast<INT_U32>(pos), false);
                    // At least one byte is written, so the gap really becomes part of the file.
                    n += 1;
                }
                Bytes data = sample(static_cast<size_t>(n), step);
                ASSERT_EQ(f->write(data.data(), n), n);
                // The model grows with zeros over the gap, matching what the file must read back.
                if (pos + data.size() > model.size()) model.resize(pos + data.size(), 0);
                std::copy(data.begin(), data.end(), model.begin() + static_cast<long>(pos));
                pos += data.size();
                break;
            }
            default: {
                Bytes got(static_cast<size_t>(n) + 1);
                INT_S32 k = f->read(got.data(), n);
                // A read at or past the end returns 0. Otherwise the count is capped by the bytes
                // that remain.
                size_t want = pos >= model.size() ? 0 : std::min(model.size() - pos, static_cast<size_t>(n));
                ASSERT_EQ(static_cast<size_t>(k), want) << step;
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + k, model.begin() + static_cast<long>(pos)));
                pos += want;
                break;
            }
            }
        }
        // Close must flush the last buffer. The file then equals the model, with the order byte in
        // front for order 255.
        ASSERT_TRUE(data_file_close(&f));
        on_disk = model;
        if (order == 255) on_disk.insert(on_disk.begin(), 0);
        EXPECT_EQ(read_file_bytes(path("r.bin")), on_disk);
    }
}

// The ten bytes stay in the buffer. The next 1024-byte write, a full buffer's worth, sends those
// ten out and goes straight to the file, which leaves the buffer empty and starting at 1034.
TEST_F(DataFileTest, LargeTransfersBypassTheBuffer) {
    DATA_FILE* f = new DATA_FILE(1024);
    ASSERT_TRUE(data_file_open_into(&dir, "big.bin", DATA_FILE_WRITE, 0, f, false));
    Bytes small = sample(10);
    Bytes whole = sample(1024, 2);
    EXPECT_EQ(f->write(small.data(), 10), 10);
    EXPECT_EQ(f->fill, 10);
    EXPECT_EQ(f->write(whole.data(), 1024), 1024);
    EXPECT_EQ(f->fill, 0);
    EXPECT_EQ(f->position, 0);
    EXPECT_EQ(f->buffer_offset, 1034u);
    EXPECT_EQ(f->tell(), 1034);
    // Flushing stdio shows that all 1034 bytes reached the file and none is still waiting in the
    // buffer.
    fflush(f->file);
    EXPECT_EQ(read_file_bytes(path("big.bin")).size(), 1034u);
    data_file_close(&f);

    f = new DATA_FILE(1024);
    ASSERT_TRUE(data_file_open_into(&dir, "big.bin", DATA_FILE_READ, 0, f, false));
    Bytes got(1034);
    // A short buffered read followed by a long one must join up seamlessly. A later read returns 0
    // and sets eof.
    EXPECT_EQ(f->read(got.data(), 3), 3);
    EXPECT_EQ(f->read(got.data() + 3, 1031), 1031);
    Bytes expected = small;
    expected.insert(expected.end(), whole.begin(), whole.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(f->read(got.data(), 2000), 0);
    EXPECT_TRUE(f->eof());
    data_file_close(&f);
}

// Whole buffers of a long read go straight to the caller, but the end of the
// file shows at the same place as when the same bytes are read in small
// pieces through the buffer.
TEST_F(DataFileTest, LongReadsSeeTheEndWhereBufferedReadsDo) {
    struct CASE {
        size_t size;
        INT_S32 first;  // the long read; the rest follows in one read
        bool eof_after_all;
    };
    const CASE cases[] = {
        {2048, 2048, false},  // ends on a buffer boundary: no read ran into the end
        {2548, 2548, true},   // the part buffer comes through a fill that hits the end
        {2548, 2000, true},
        {3072, 2100, false},
    };
    // Each content is read twice: once as one long read plus the rest, and once in 100-byte
    // pieces. eof must agree after the same bytes.
    for (const CASE& c : cases) {
        Bytes content = sample(c.size, static_cast<unsigned>(c.size));
        write_file_bytes(path("l.bin"), content);

        DATA_FILE* f = new DATA_FILE(1024);
        ASSERT_TRUE(data_file_open_into(&dir, "l.bin", DATA_FILE_READ, 0, f, false));
        Bytes got(c.size + 10);
        ASSERT_EQ(f->read(got.data(), c.first), c.first) << c.size;
        EXPECT_EQ(f->tell(), c.first);
        INT_S32 rest = static_cast<INT_S32>(c.size) - c.first;
        if (rest > 0) {
            EXPECT_FALSE(f->eof());
            ASSERT_EQ(f->read(got.data() + c.first, rest), rest);
        }
        EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(c.size)), content);
        EXPECT_EQ(f->eof(), c.eof_after_all) << c.size << " " << c.first;
        data_file_close(&f);

        f = new DATA_FILE(1024);
        ASSERT_TRUE(data_file_open_into(&dir, "l.bin", DATA_FILE_READ, 0, f, false));
        for (size_t at = 0; at < c.size; at += 100) {
            INT_S32 n = static_cast<INT_S32>(std::min<size_t>(100, c.size - at));
            ASSERT_EQ(f->read(got.data(), n), n);
        }
        EXPECT_EQ(f->eof(), c.eof_after_all) << c.size;
        // One more read past the end returns 0 and sets eof.
        EXPECT_EQ(f->read(got.data(), 1), 0);
        EXPECT_TRUE(f->eof());
        data_file_close(&f);
    }
}

// Requested sizes are clamped: 100 becomes 1024, 0x3200001 becomes 0x3200000, and -1 selects
// 524288.
TEST_F(DataFileTest, BufferSizesAndDefaults) {
    {
        DATA_FILE small(100);
        EXPECT_EQ(small.buffer_size, 1024);
        DATA_FILE huge(0x3200001);
        EXPECT_EQ(huge.buffer_size, 0x3200000);
        DATA_FILE usual(-1);
        EXPECT_EQ(usual.buffer_size, 524288);
        // A fresh object has no pool slot, an empty name and no open stream.
        EXPECT_EQ(usual.pool_slot, -1);
        EXPECT_STREQ(usual.name.c_str(), "");
        EXPECT_EQ(usual.file, nullptr);
    }
    // data_file_open uses data_file_default_buffer_size, which is restored so later tests see the
    // usual value.
    INT_S32 saved = data_file_default_buffer_size;
    data_file_default_buffer_size = 4096;
    DATA_FILE* f = open("d.bin", DATA_FILE_WRITE, 0);
    EXPECT_EQ(f->buffer_size, 4096);
    data_file_close(&f);
    data_file_default_buffer_size = saved;

    // A data file that is not open moves nothing.
    DATA_FILE closed;
    unsigned char c = 0;
    EXPECT_EQ(closed.read(&c, 1), 0);
    EXPECT_EQ(closed.write(&c, 1), 0);
    EXPECT_EQ(closed.length(), 0);
    EXPECT_TRUE(closed.eof());
    // On a closed file, seek only records the position, and tell returns it.
    closed.seek(5, false);
    EXPECT_EQ(closed.tell(), 5);
    EXPECT_TRUE(closed.flush());
    // Closing a null pointer counts as success.
    EXPECT_TRUE(data_file_close(nullptr));
}

// With a pool of two, the first two files take slots 0 and 1 and the third gets a buffer of its
// own. Closing a returns its buffer, and the next file gets the same slot and the same memory.
TEST_F(DataFileTest, BufferPool) {
    data_file_buffer_pool(2);
    DATA_FILE* a = open("a", DATA_FILE_WRITE, 0);
    DATA_FILE* b = open("b", DATA_FILE_WRITE, 0);
    DATA_FILE* c = open("c", DATA_FILE_WRITE, 0);
    EXPECT_EQ(a->pool_slot, 0);
    EXPECT_EQ(b->pool_slot, 1);
    EXPECT_EQ(c->pool_slot, -1);
    INT_U8* first = a->buffer;
    data_file_close(&a);
    DATA_FILE* d = open("d", DATA_FILE_WRITE, 0);
    EXPECT_EQ(d->pool_slot, 0);
    EXPECT_EQ(d->buffer, first);
    data_file_close(&d);

    // A smaller file reuses the larger buffer; a larger one cannot.
    DATA_FILE* small = new DATA_FILE(2048);
    EXPECT_EQ(small->pool_slot, 0);
    EXPECT_EQ(small->buffer, first);
    DATA_FILE* large = new DATA_FILE(1 << 20);
    EXPECT_EQ(large->pool_slot, -1);
    delete large;

    // Rebuilding the pool while buffers are in use: their files keep them.
    data_file_buffer_pool(1);
    EXPECT_EQ(small->pool_slot, -1);
    EXPECT_EQ(b->pool_slot, -1);
    EXPECT_EQ(b->write("x", 1), 1);
    DATA_FILE* e = open("e", DATA_FILE_WRITE, 0);
    EXPECT_EQ(e->pool_slot, 0);
    delete small;
    data_file_close(&b);
    data_file_close(&c);
    data_file_close(&e);
    // A pool of 0 turns pooling off.
    data_file_buffer_pool(0);
    DATA_FILE* g = open("g", DATA_FILE_WRITE, 0);
    EXPECT_EQ(g->pool_slot, -1);
    data_file_close(&g);
}

TEST_F(DataFileTest, GzipFilesWithOrderByte) {
    Bytes payload = sample(200000, 4);
    // The content is the order byte, 4 bytes of magic and 200000 bytes of payload. A forward seek
    // of 10 past the end, followed by one byte, adds ten zeros and '!'.
    DATA_FILE* f = open("z.gz", DATA_FILE_WRITE, 255, true);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->gzip, nullptr);
    EXPECT_TRUE(f->write_uint32(0xCAFEF00D));
    EXPECT_EQ(f->write(payload.data(), static_cast<INT_S32>(payload.size())), static_cast<INT_S32>(payload.size()));
    EXPECT_EQ(f->tell(), static_cast<INT_S32>(payload.size() + 4));
    f->seek(static_cast<INT_U32>(payload.size() + 14), false);  // forward: zeros
    EXPECT_EQ(f->write("!", 1), 1);
    EXPECT_TRUE(data_file_close(&f));

    Bytes file = read_file_bytes(path("z.gz"));
    ASSERT_GE(file.size(), 18u);
    // These are the ten header bytes the gzip writer is expected to produce.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 10), Bytes({0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0x0B}));
    // The gzip trailer ends with the uncompressed size, least significant byte first: 1 + 4 +
    // 200000 + 10 + 1 gives 200016.
    INT_U32 total = static_cast<INT_U32>(1 + 4 + payload.size() + 10 + 1);
    EXPECT_EQ(Bytes(file.end() - 4, file.end()),
              Bytes({static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8),
                     static_cast<unsigned char>(total >> 16), static_cast<unsigned char>(total >> 24)}));

    f = new DATA_FILE(1024);
    ASSERT_TRUE(data_file_open_into(&dir, "z.gz", DATA_FILE_READ, 255, f, true));
    EXPECT_EQ(f->swap_bytes, 0);
    // Length excludes the order byte, so it is total - 1.
    EXPECT_EQ(f->length(), static_cast<INT_S32>(total - 1));
    INT_U32 magic = 0;
    EXPECT_TRUE(f->read_uint32(magic));
    EXPECT_EQ(magic, 0xCAFEF00Du);
    Bytes got(payload.size());
    EXPECT_EQ(f->read(got.data(), static_cast<INT_S32>(got.size())), static_cast<INT_S32>(got.size()));
    EXPECT_EQ(got, payload);
    Bytes tail(20);
    // Only 11 bytes remain: the ten zeros of the gap and '!'.
    EXPECT_EQ(f->read(tail.data(), 20), 11);
    EXPECT_EQ(tail[10], '!');
    EXPECT_TRUE(f->eof());
    // Seeking back re-reads the compressed stream from the start; seeking
    // forward past the buffer skips ahead.
    f->seek(1000, false);
    unsigned char c = 0;
    EXPECT_EQ(f->read(&c, 1), 1);
    // Positions include the four magic bytes, so position 1000 holds payload[996].
    EXPECT_EQ(c, payload[996]);
    f->seek(150000, false);
    EXPECT_EQ(f->read(&c, 1), 1);
    EXPECT_EQ(c, payload[149996]);
    data_file_close(&f);

    // A plain file read through the gzip hook passes unchanged.
    write_file_bytes(path("plain"), {0, 'a', 'b', 'c'});
    // The order byte 0 is taken off first, which leaves a length of 3.
    f = open("plain", DATA_FILE_READ, 255, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->length(), 3);
    char text[4] = {};
    EXPECT_EQ(f->read(text, 3), 3);
    EXPECT_STREQ(text, "abc");
    data_file_close(&f);

    // Compressed files are read or written, never updated.
    EXPECT_EQ(open("z.gz", DATA_FILE_UPDATE, 255, true), nullptr);
}

TEST_F(DataFileTest, FailingGzipReadIsAnErrorNotANegativeCount) {
    Bytes payload(300000);
    // Repeated text compresses well, so half of the compressed file ends partway through the
    // stream.
    for (size_t i = 0; i < payload.size(); i++) payload[i] = static_cast<unsigned char>("compressible text "[i % 18]);
    DATA_FILE* f = open("c.gz", DATA_FILE_WRITE, 0, true);
    f->write(payload.data(), static_cast<INT_S32>(payload.size()));
    data_file_close(&f);

    // A compressed file too damaged to learn its length does not open.
    Bytes good = read_file_bytes(path("c.gz"));
    write_file_bytes(path("cut.gz"), Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    EXPECT_EQ(open("cut.gz", DATA_FILE_READ, 0, true), nullptr);

    // Damage that appears after the open shows up as a failed read.
    f = new DATA_FILE(1024);
    ASSERT_TRUE(data_file_open_into(&dir, "c.gz", DATA_FILE_READ, 0, f, true));
    EXPECT_EQ(f->length(), static_cast<INT_S32>(payload.size()));
    // The file is truncated after a successful open, so the damage only shows when the read
    // reaches it.
    ASSERT_EQ(truncate(path("c.gz").c_str(), static_cast<off_t>(good.size() / 2)), 0);

    Bytes got(payload.size());
    // The count is how much came through, never negative. error is set and fill is not negative,
    // and afterwards reads return 0 and eof is set.
    INT_S32 n = f->read(got.data(), static_cast<INT_S32>(got.size()));
    EXPECT_GE(n, 0);
    EXPECT_LT(n, static_cast<INT_S32>(payload.size()));
    EXPECT_EQ(f->error, 1);
    EXPECT_GE(f->fill, 0);
    EXPECT_EQ(f->read(got.data(), 10), 0);
    EXPECT_TRUE(f->eof());
    INT_U32 v;
    EXPECT_FALSE(f->read_uint32(v));
    data_file_close(&f);
}

TEST_F(DataFileTest, FailedWritesAreReported) {
    // Folders open regular files only, so the file is opened as usual and
    // its stream then swapped for /dev/full, which fails every write.
    FILE* full = fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    DATA_FILE* f = new DATA_FILE(1024);
    ASSERT_TRUE(data_file_open_into(&dir, "full.bin", DATA_FILE_WRITE, 0, f, false));
    fclose(f->file);
    f->file = full;
    Bytes data = sample(3000);
    // 1000 bytes fit into the 1024-byte buffer, so this write never touches the stream.
    EXPECT_EQ(f->write(data.data(), 1000), 1000);  // into the buffer
    // Once stdio's own buffer is full a flush fails and the write with it.
    bool failed = false;
    for (int i = 0; i < 20 && !failed; i++) failed = f->write(data.data(), 1000) == 0;
    EXPECT_TRUE(failed);
    // Close reports the earlier failure.
    EXPECT_FALSE(data_file_close(&f));
}

// Once handed_out is set after a flush, outside code writes to f->file directly, and close must
// keep those bytes. 0x4241, unswapped, gives 'A' 'B' after the 0 order byte.
TEST_F(DataFileTest, HandingTheFileOut) {
    DATA_FILE* f = open("h.bin", DATA_FILE_WRITE, 255);
    EXPECT_TRUE(f->write_uint16(0x4241));
    f->flush();
    f->handed_out = 1;
    fputs("lib", f->file);
    data_file_close(&f);
    EXPECT_EQ(read_file_text(path("h.bin")), std::string("\0AB", 3) + "lib");

    f = open("h.bin", DATA_FILE_READ, 255);
    unsigned char two[2];
    EXPECT_EQ(f->read(two, 2), 2);
    // Seeking back within the buffer and then flushing leaves the stream at logical position 0,
    // just past the order byte, so fread sees AB and then lib.
    f->seek(0, false);  // inside the buffer
    f->flush();
    f->handed_out = 1;
    char rest[8] = {};
    EXPECT_EQ(fread(rest, 1, 5, f->file), 5u);
    EXPECT_EQ(std::string(rest), "ABlib");
    data_file_close(&f);
}

// Fixed-width values go through the buffer inline when the static type is
// DATA_FILE; through a DATA_DEVICE reference they take the device's own
// path. Both must give the same bytes and values, at buffer edges too.
TEST_F(DataFileTest, InlineTransfersMatchTheDevicePath) {
    // For each order, the same values are written into two files, once through DATA_FILE and once
    // through a DATA_DEVICE reference, and the two files must match byte for byte.
    for (INT_U8 order : {0, 1, 255}) {
        const char* names[2] = {"inline.bin", "device.bin"};
        for (int through_device = 0; through_device < 2; ++through_device) {
            DATA_FILE* f = new DATA_FILE(1024);
            ASSERT_TRUE(data_file_open_into(&dir, names[through_device], DATA_FILE_WRITE, order, f, false));
            DATA_DEVICE& d = *f;
            // 1 + 2 + 4 + 4 + 2 + 1 bytes a round: the values straddle every
            // buffer boundary sooner or later.
            for (INT_S32 i = 0; i < 700; ++i) {
                bool ok = through_device
                              ? d.write_uint8(static_cast<INT_U8>(i)) && d.write_int16(static_cast<INT_S16>(-i)) &&
                                    d.write_int32(i * 65599) && d.write_uint32(0x80000000u + i) &&
                                    d.write_uint16(static_cast<INT_U16>(i * 7)) && d.write_uint8(0xA5)
                              : f->write_uint8(static_cast<INT_U8>(i)) && f->write_int16(static_cast<INT_S16>(-i)) &&
                                    f->write_int32(i * 65599) && f->write_uint32(0x80000000u + i) &&
                                    f->write_uint16(static_cast<INT_U16>(i * 7)) && f->write_uint8(0xA5);
                ASSERT_TRUE(ok);
                ASSERT_EQ(f->error, 0);
            }
            EXPECT_TRUE(data_file_close(&f));
        }
        Bytes written = read_file_bytes(path("inline.bin"));
        EXPECT_EQ(written, read_file_bytes(path("device.bin")));
        // 14 bytes a round over 700 rounds, plus the order byte for order 255.
        EXPECT_EQ(written.size(), 700u * 14 + (order == 255 ? 1 : 0));
        // The first round's i * 65599 is 0; its u32 is 0x80000000, swapped or not.
        size_t at = order == 255 ? 4 : 3;
        EXPECT_EQ(Bytes(written.begin() + static_cast<long>(at), written.begin() + static_cast<long>(at) + 8),
                  order == 1 ? Bytes({0, 0, 0, 0, 0x80, 0, 0, 0}) : Bytes({0, 0, 0, 0, 0, 0, 0, 0x80}));

        // Both read paths read the inline file and must recover every value. One more int32 then
        // fails and sets error.
        for (int through_device = 0; through_device < 2; ++through_device) {
            DATA_FILE* f = new DATA_FILE(1024);
            ASSERT_TRUE(data_file_open_into(&dir, "inline.bin", DATA_FILE_READ, order, f, false));
            DATA_DEVICE& d = *f;
            for (INT_S32 i = 0; i < 700; ++i) {
                INT_U8 a = 0, z = 0;
                INT_S16 b = 0;
                INT_S32 c = 0;
                INT_U32 e = 0;
                INT_U16 g = 0;
                bool ok = through_device ? d.read_uint8(a) && d.read_int16(b) && d.read_int32(c) &&
                                               d.read_uint32(e) && d.read_uint16(g) && d.read_uint8(z)
                                         : f->read_uint8(a) && f->read_int16(b) && f->read_int32(c) &&
                                               f->read_uint32(e) && f->read_uint16(g) && f->read_uint8(z);
                ASSERT_TRUE(ok);
                ASSERT_EQ(a, static_cast<INT_U8>(i));
                ASSERT_EQ(b, static_cast<INT_S16>(-i));
                ASSERT_EQ(c, i * 65599);
                ASSERT_EQ(e, 0x80000000u + i);
                ASSERT_EQ(g, static_cast<INT_U16>(i * 7));
                ASSERT_EQ(z, 0xA5);
            }
            INT_S32 past = 0;
            EXPECT_FALSE(f->read_int32(past));
            EXPECT_EQ(f->error, 1);
            data_file_close(&f);
        }
    }
}

// After 1500 bytes have been read, a larger buffer keeps tell at 1500 and the remaining 3500 bytes
// come out unchanged.
TEST_F(DataFileTest, ResizingTheBufferKeepsThePlaceAndTheBytes) {
    Bytes data = sample(5000);
    write_file_bytes(path("r.bin"), data);
    DATA_FILE* f = new DATA_FILE(1024);
    ASSERT_TRUE(data_file_open_into(&dir, "r.bin", DATA_FILE_READ, 0, f, false));
    Bytes got(5000);
    ASSERT_EQ(f->read(got.data(), 1500), 1500);
    EXPECT_TRUE(f->resize_buffer(4096));
    EXPECT_EQ(f->buffer_size, 4096);
    EXPECT_EQ(f->tell(), 1500);
    ASSERT_EQ(f->read(got.data() + 1500, 3500), 3500);
    EXPECT_EQ(got, data);
    // Clamped as the constructor clamps; the same size changes nothing.
    EXPECT_TRUE(f->resize_buffer(1));
    EXPECT_EQ(f->buffer_size, DATA_FILE_MIN_BUFFER);
    EXPECT_TRUE(f->resize_buffer(DATA_FILE_MIN_BUFFER));
    data_file_close(&f);

    // A dirty buffer reaches the file before the old buffer goes.
    f = new DATA_FILE(1024);
    ASSERT_TRUE(data_file_open_into(&dir, "r.bin", DATA_FILE_UPDATE, 0, f, false));
    // The bytes written at 10 are still in the buffer when it is resized. They must reach the
    // file, and the write that follows at 13 lands right after them.
    f->seek(10, false);
    EXPECT_EQ(f->write("xyz", 3), 3);
    EXPECT_TRUE(f->resize_buffer(2048));
    EXPECT_EQ(f->tell(), 13);
    EXPECT_TRUE(f->write_uint8('!'));
    data_file_close(&f);
    Bytes expected = data;
    memcpy(expected.data() + 10, "xyz!", 4);
    EXPECT_EQ(read_file_bytes(path("r.bin")), expected);

    // A buffer from the pool goes back to it.
    data_file_buffer_pool(1);
    f = new DATA_FILE(1024);
    EXPECT_EQ(f->pool_slot, 0);
    EXPECT_TRUE(f->resize_buffer(2048));
    EXPECT_EQ(f->pool_slot, -1);
    DATA_FILE* other = new DATA_FILE(1024);
    EXPECT_EQ(other->pool_slot, 0);
    delete other;
    delete f;
    data_file_buffer_pool(0);
}

using DataFileDeathTest = DataFileTest;

// Each wrong-direction transfer kills the process with the checked message. Both the plain read
// and write calls and the inline fixed-width ones are covered.
TEST_F(DataFileDeathTest, WrongDirectionIsFatal) {
    write_file_bytes(path("r.bin"), {1, 2, 3});
    EXPECT_DEATH(
        {
            DATA_FILE* f = open("r.bin", DATA_FILE_READ, 0);
            f->write("x", 1);
        },
        "Attempted to write to a file that was opened for reading");
    // The inline transfers never take a buffer of the wrong direction.
    EXPECT_DEATH(
        {
            DATA_FILE* f = open("r.bin", DATA_FILE_READ, 0);
            f->write_int32(1);
        },
        "Attempted to write to a file that was opened for reading");
    // A file opened for writing stays write-only even after seeking back to 0.
    EXPECT_DEATH(
        {
            DATA_FILE* f = open("w.bin", DATA_FILE_WRITE, 0);
            f->write_int32(1);
            f->seek(0, false);
            INT_S16 v;
            f->read_int16(v);
        },
        "Attempted to read data from a file that was opened for writing");
    EXPECT_DEATH(
        {
            DATA_FILE* f = open("w.bin", DATA_FILE_WRITE, 0);
            char c;
            f->read(&c, 1);
        },
        "Attempted to read data from a file that was opened for writing");
}

} // namespace
