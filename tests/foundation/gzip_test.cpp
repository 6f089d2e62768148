/*
 * Checks GZIP_STREAM against zlib used directly: write_gzip produces files, read_all drains a
 * stream in fixed chunks, and inflate_raw decodes the deflate body independently so layout checks
 * do not rely on the reader under test. Tests cover exact header and trailer bytes, round trips
 * with odd chunk sizes, concatenated members, pass-through of non-gzip input, corrupt and cut
 * files, seeking on read and write streams, text helpers, mode strings and failing writes. Files
 * live under the fixture's temporary home.
 */
#include "foundation/gzip_stream.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

// Four bytes, lowest first: le32(4) is {4, 0, 0, 0}, the form the trailer uses for both CRC and
// length.
Bytes le32(INT_U32 v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}

// The ten bytes every stream written here is expected to begin with, compared byte for byte.
const Bytes HEADER = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B};

// Sample data that compresses but is not trivial.
Bytes sample(size_t n, unsigned seed = 1) {
    // Deterministic for a given seed: each byte is one of 'a' to 'g', and every 50th is raised by
    // 10 into 'k' to 'q', so the data repeats enough to compress without being one long run.
    Bytes b(n);
    unsigned x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>((x >> 16) % 7 + 'a' + (i % 50 == 0 ? 10 : 0));
    }
    return b;
}

// Raw deflate body decoded independently of the stream under test.
Bytes inflate_raw(const unsigned char* data, size_t size) {
    z_stream z{};
    // A negative window size tells zlib to expect bare deflate data with no wrapper, so callers
    // pass only the bytes between header and trailer.
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    Bytes out;
    unsigned char chunk[4096];
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    int r;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        r = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (r == Z_OK);
    EXPECT_EQ(r, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

class GzipTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    std::string path(const char* name) { return home.path() + "/" + name; }

    void write_gzip(const std::string& file, const Bytes& data, const char* mode = "wb") {
        GZIP_STREAM* s = gzip_open(file.c_str(), mode);
        ASSERT_NE(s, nullptr);
        // An empty vector skips gzip_write, so the file holds only what open and close produce.
        if (!data.empty()) {
            ASSERT_EQ(gzip_write(s, data.data(), static_cast<INT_U32>(data.size())), static_cast<INT_S32>(data.size()));
        }
        ASSERT_EQ(gzip_close(s), 0);
    }

    Bytes read_all(GZIP_STREAM* s, size_t step = 1000) {
        Bytes out;
        Bytes chunk(step);
        for (;;) {
            // Stops on 0 at the end or on a negative error; callers check status to tell them
            // apart.
            INT_S32 n = gzip_read(s, chunk.data(), static_cast<INT_U32>(step));
            if (n <= 0) break;
            out.insert(out.end(), chunk.begin(), chunk.begin() + n);
        }
        return out;
    }
};

TEST_F(GzipTest, EmptyStreamIsExactlyTwentyBytes) {
    write_gzip(path("e.gz"), {});
    Bytes expected = HEADER;
    // Even empty input gets a two-byte body and eight trailer bytes, all zero, for 20 bytes in
    // total.
    expected.insert(expected.end(), {0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(read_file_bytes(path("e.gz")), expected);
}

TEST_F(GzipTest, HeaderBodyAndTrailerLayout) {
    Bytes data = sample(100000);
    write_gzip(path("a.gz"), data);
    Bytes file = read_file_bytes(path("a.gz"));
    ASSERT_GT(file.size(), 18u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 10), HEADER);
    // The last eight bytes are the CRC-32 of the input and its length, both little-endian; these
    // and the ten header bytes, 18 in all, surround the raw deflate body.
    Bytes trailer(file.end() - 8, file.end());
    Bytes expected = le32(static_cast<INT_U32>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
    Bytes length = le32(static_cast<INT_U32>(data.size()));
    expected.insert(expected.end(), length.begin(), length.end());
    EXPECT_EQ(trailer, expected);
    EXPECT_EQ(inflate_raw(file.data() + 10, file.size() - 18), data);
    // The sample data must at least halve in size.
    EXPECT_LT(file.size(), data.size() / 2);
}

TEST_F(GzipTest, RoundTripWithOddReadSizesAndPositions) {
    Bytes data = sample(300000, 7);
    write_gzip(path("r.gz"), data, "wb9");
    GZIP_STREAM* s = gzip_open(path("r.gz").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->transparent);
    // A plain header is ten bytes, so uncompressed data starts at file offset 10.
    EXPECT_EQ(s->start_position, 10);
    EXPECT_EQ(gzip_getc(s), data[0]);
    // tell counts uncompressed bytes, not file bytes.
    EXPECT_EQ(gzip_tell(s), 1);
    // An odd chunk size makes reads stop at arbitrary points in the output.
    Bytes rest = read_all(s, 16385);
    EXPECT_EQ(rest, Bytes(data.begin() + 1, data.end()));
    EXPECT_EQ(s->status, GZIP_END);
    EXPECT_TRUE(gzip_eof(s));
    // After the end, reads return 0, getc -1, and close still succeeds.
    EXPECT_EQ(gzip_read(s, rest.data(), 10), 0);
    EXPECT_EQ(gzip_getc(s), -1);
    EXPECT_EQ(gzip_close(s), 0);
}

TEST_F(GzipTest, ConcatenatedMembersReadAsOne) {
    Bytes a = sample(5000, 2), b = sample(70000, 3);
    FILE* f = fopen(path("c.gz").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (const Bytes* part : {&a, &b}) {
        // gzip_open_file on the shared FILE plus gzip_close_keep_file leave the file open, so the
        // second member follows the first directly.
        GZIP_STREAM* s = gzip_open_file(f, "w");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(gzip_write(s, part->data(), static_cast<INT_U32>(part->size())), static_cast<INT_S32>(part->size()));
        ASSERT_EQ(gzip_close_keep_file(s), 0);
    }
    fclose(f);
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());

    GZIP_STREAM* s = gzip_open(path("c.gz").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_all(s, 3333), both);
    EXPECT_EQ(s->status, GZIP_END);
    // Seeking to 0 rewinds across members, and SEEK_END reports the combined uncompressed size.
    EXPECT_EQ(gzip_seek(s, 0, SEEK_SET), 0);
    EXPECT_EQ(gzip_seek(s, 0, SEEK_END), static_cast<INT_S32>(both.size()));
    gzip_close(s);

    // Bytes after the last member that are not another member end the data.
    Bytes file = read_file_bytes(path("c.gz"));
    file.insert(file.end(), {'x', 'y', 'z'});
    write_file_bytes(path("t.gz"), file);
    s = gzip_open(path("t.gz").c_str(), "rb");
    EXPECT_EQ(read_all(s), both);
    EXPECT_EQ(s->status, GZIP_END);
    gzip_close(s);
}

TEST_F(GzipTest, NonGzipInputPassesThrough) {
    struct CASE {
        Bytes content;
    };
    // A plain text file, a lone first header byte, a near-miss header and binary sample data must
    // all come back unchanged.
    const CASE cases[] = {{{'p', 'l', 'a', 'i', 'n', '\n'}}, {{0x1F}}, {{0x1F, 0x8C, 0x08}}, {sample(40000)}};
    for (const CASE& c : cases) {
        write_file_bytes(path("p.bin"), c.content);
        GZIP_STREAM* s = gzip_open(path("p.bin").c_str(), "rb");
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->transparent);
        EXPECT_EQ(read_all(s, 7), c.content);
        EXPECT_TRUE(gzip_eof(s));
        // Seek, tell, getc and rewind work on the raw bytes as well.
        EXPECT_EQ(gzip_seek(s, 0, SEEK_END), static_cast<INT_S32>(c.content.size()));
        EXPECT_EQ(gzip_seek(s, 0, SEEK_SET), 0);
        EXPECT_EQ(gzip_getc(s), c.content[0]);
        EXPECT_EQ(gzip_tell(s), 1);
        EXPECT_EQ(gzip_rewind(s), 0);
        EXPECT_EQ(read_all(s, 50000), c.content);
        EXPECT_EQ(gzip_close(s), 0);
    }

    // An empty file is at its end at once.
    fclose(fopen(path("empty").c_str(), "wb"));
    GZIP_STREAM* s = gzip_open(path("empty").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status, GZIP_END);
    EXPECT_TRUE(s->transparent);
    unsigned char c;
    EXPECT_EQ(gzip_read(s, &c, 1), 0);
    EXPECT_EQ(gzip_seek(s, 0, SEEK_END), 0);
    // Still empty, not damaged, after a rewind.
    EXPECT_EQ(gzip_rewind(s), 0);
    EXPECT_EQ(gzip_read(s, &c, 1), 0);
    EXPECT_EQ(gzip_read(s, &c, 1), 0);
    EXPECT_TRUE(gzip_eof(s));
    EXPECT_EQ(gzip_seek(s, 0, SEEK_END), 0);
    INT_S32 code = 5;
    // gzip_error overwrites the preset 5 with GZIP_OK and returns an empty message.
    EXPECT_STREQ(gzip_error(s, &code), "");
    EXPECT_EQ(code, GZIP_OK);
    EXPECT_EQ(gzip_close(s), 0);
}

TEST_F(GzipTest, TransparentStreamOpenedMidFileCountsFromItsStart) {
    write_file_bytes(path("m.bin"), {'A', 'B', 'C', 'D', 'E', 'F'});
    FILE* f = fopen(path("m.bin").c_str(), "rb");
    // The stream starts where the FILE stands, offset 2: position 1 is 'D' at offset 3, and the
    // end is 4, the six-byte file less the two skipped.
    fseek(f, 2, SEEK_SET);
    GZIP_STREAM* s = gzip_open_file(f, "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gzip_seek(s, 1, SEEK_SET), 1);
    EXPECT_EQ(gzip_getc(s), 'D');
    EXPECT_EQ(gzip_seek(s, 0, SEEK_END), 4);
    gzip_close_keep_file(s);
    fclose(f);
}

TEST_F(GzipTest, CorruptTrailerAndCutStreamAreErrors) {
    Bytes data = sample(20000);
    write_gzip(path("g.gz"), data);
    Bytes good = read_file_bytes(path("g.gz"));

    Bytes bad_crc = good;
    // Flips the first CRC byte of the trailer; the data still decodes fully, and only at the end
    // does the stream report a data error.
    bad_crc[bad_crc.size() - 8] ^= 0xFF;
    write_file_bytes(path("b.gz"), bad_crc);
    GZIP_STREAM* s = gzip_open(path("b.gz").c_str(), "rb");
    Bytes out(data.size() + 10);
    EXPECT_EQ(gzip_read(s, out.data(), static_cast<INT_U32>(out.size())), static_cast<INT_S32>(data.size()));
    EXPECT_EQ(s->status, GZIP_DATA_ERROR);
    // After the error every read and seek returns -1, the message is the file path plus ": data
    // error", and close returns the same code.
    EXPECT_EQ(gzip_read(s, out.data(), 1), -1);
    EXPECT_EQ(gzip_seek(s, 0, SEEK_SET), -1);
    INT_S32 code = 0;
    EXPECT_EQ(std::string(gzip_error(s, &code)), path("b.gz") + ": data error");
    EXPECT_EQ(code, GZIP_DATA_ERROR);
    EXPECT_EQ(gzip_close(s), GZIP_DATA_ERROR);

    // A stream cut inside the deflate data or the trailer fails, never
    // passes for a short file.
    for (size_t keep : {good.size() / 2, good.size() - 4}) {
        // Half the file stops inside the deflate data; dropping the last four bytes removes the
        // length field.
        write_file_bytes(path("cut.gz"), Bytes(good.begin(), good.begin() + static_cast<long>(keep)));
        s = gzip_open(path("cut.gz").c_str(), "rb");
        ASSERT_NE(s, nullptr);
        for (;;) {
            INT_S32 n = gzip_read(s, out.data(), 4096);
            if (n <= 0) {
                // The loop must end on -1, not on the 0 of a clean end.
                EXPECT_EQ(n, -1) << keep;
                break;
            }
        }
        EXPECT_EQ(gzip_seek(s, 0, SEEK_END), -1);
        gzip_close(s);
    }
}

TEST_F(GzipTest, HeaderFieldsAreSkippedAndBadHeadersRefused) {
    Bytes data = {'h', 'i', '!'};
    write_gzip(path("h.gz"), data);
    Bytes plain = read_file_bytes(path("h.gz"));
    // The body is everything after the ten-byte plain header; it is reused after a richer header.
    Bytes body(plain.begin() + 10, plain.end());

    // Extra field, name, comment and header CRC.
    Bytes rich = {0x1F, 0x8B, 0x08, 0x1E, 1, 2, 3, 4, 0, 3, 3, 0, 'a', 'b', 'c', 'n', 'm', 0, 'c', 0, 0xAA, 0xBB};
    rich.insert(rich.end(), body.begin(), body.end());
    write_file_bytes(path("rich.gz"), rich);
    GZIP_STREAM* s = gzip_open(path("rich.gz").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    // All 22 header bytes are skipped before the body starts.
    EXPECT_EQ(s->start_position, 22);
    EXPECT_EQ(read_all(s), data);
    gzip_close(s);

    const Bytes bad[] = {
        {0x1F, 0x8B, 0x07, 0x00, 0, 0, 0, 0, 0, 3},  // method
        {0x1F, 0x8B, 0x08, 0x20, 0, 0, 0, 0, 0, 3},  // reserved flag
        {0x1F, 0x8B, 0x08, 0x00, 0, 0},              // cut short
        {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 3, 'n'},  // name never ends
    };
    for (const Bytes& b : bad) {
        write_file_bytes(path("bad.gz"), b);
        s = gzip_open(path("bad.gz").c_str(), "rb");
        ASSERT_NE(s, nullptr);
        // A bad header is not refused at open: the stream opens in the error state and reads
        // return -1.
        EXPECT_EQ(s->status, GZIP_DATA_ERROR);
        unsigned char c;
        EXPECT_EQ(gzip_read(s, &c, 1), -1);
        gzip_close(s);
    }
}

TEST_F(GzipTest, SeekingAReadStream) {
    Bytes data = sample(100000, 5);
    write_gzip(path("s.gz"), data);
    GZIP_STREAM* s = gzip_open(path("s.gz").c_str(), "rb");
    Bytes part(1234);
    ASSERT_EQ(gzip_read(s, part.data(), 1234), 1234);
    // SEEK_END with 0 reports the total size; a positive offset past the end fails.
    EXPECT_EQ(gzip_seek(s, 0, SEEK_END), 100000);
    EXPECT_EQ(gzip_seek(s, 5, SEEK_END), -1);
    EXPECT_EQ(gzip_seek(s, 0, SEEK_SET), 0);
    EXPECT_EQ(gzip_getc(s), data[0]);
    EXPECT_EQ(gzip_seek(s, 50000, SEEK_SET), 50000);
    EXPECT_EQ(gzip_getc(s), data[50000]);
    // The getc at 50000 left the position at 50001, so -1001 lands on 49000.
    EXPECT_EQ(gzip_seek(s, -1001, SEEK_CUR), 50000 - 1000);
    EXPECT_EQ(gzip_getc(s), data[49000]);
    // From 49001 this target would be negative and fails, as does one past the end.
    EXPECT_EQ(gzip_seek(s, -60000, SEEK_CUR), -1);
    EXPECT_EQ(gzip_seek(s, 100001, SEEK_SET), -1);  // past the end
    EXPECT_EQ(gzip_rewind(s), 0);
    EXPECT_EQ(read_all(s, 65536), data);
    gzip_close(s);
}

TEST_F(GzipTest, WriteStreamPositionsAndForwardSeek) {
    GZIP_STREAM* s = gzip_open(path("w.gz").c_str(), "wb");
    ASSERT_NE(s, nullptr);
    // Positions count uncompressed bytes.
    EXPECT_EQ(gzip_tell(s), 0);
    Bytes data = sample(100);
    EXPECT_EQ(gzip_write(s, data.data(), 100), 100);
    EXPECT_EQ(gzip_tell(s), 100);
    // A write stream only moves forward: going back or to the end fails, while a forward seek
    // succeeds.
    EXPECT_EQ(gzip_seek(s, 50, SEEK_SET), -1);
    EXPECT_EQ(gzip_seek(s, 0, SEEK_END), -1);
    EXPECT_EQ(gzip_seek(s, 20000, SEEK_SET), 20000);
    EXPECT_EQ(gzip_seek(s, 10, SEEK_CUR), 20010);
    // putc writes the low byte of its argument and returns it.
    EXPECT_EQ(gzip_putc(s, 0x1FF), 0xFF);
    EXPECT_EQ(gzip_close(s), 0);

    s = gzip_open(path("w.gz").c_str(), "rb");
    Bytes out = read_all(s);
    Bytes expected = data;
    // The forward seek filled the gap with zeros up to 20010, followed by the putc byte.
    expected.resize(20010, 0);
    expected.push_back(0xFF);
    EXPECT_EQ(out, expected);
    gzip_close(s);
}

TEST_F(GzipTest, CloseKeepFileLeavesItAfterTheTrailer) {
    FILE* f = fopen(path("k.gz").c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    // The stream starts after an existing byte, so its header begins at offset 1.
    fputc('Z', f);
    GZIP_STREAM* s = gzip_open_file(f, "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gzip_puts(s, "text"), 4);
    EXPECT_EQ(gzip_close_keep_file(s), 0);
    // ftell after the close shows the FILE is left right after the trailer, where '!' lands.
    long after = ftell(f);
    fputc('!', f);
    EXPECT_EQ(fclose(f), 0);
    Bytes file = read_file_bytes(path("k.gz"));
    ASSERT_EQ(static_cast<long>(file.size()), after + 1);
    EXPECT_EQ(file[0], 'Z');
    EXPECT_EQ(Bytes(file.begin() + 1, file.begin() + 11), HEADER);
    // The length field holds the 4 bytes written; the body is the file less 'Z', header, trailer
    // and '!', 20 bytes in all.
    EXPECT_EQ(Bytes(file.end() - 5, file.end() - 1), le32(4));
    EXPECT_EQ(file.back(), '!');
    EXPECT_EQ(inflate_raw(file.data() + 11, file.size() - 20), Bytes({'t', 'e', 'x', 't'}));
}

TEST_F(GzipTest, TextCallsAndFlushes) {
    GZIP_STREAM* s = gzip_open(path("t.gz").c_str(), "wb1f");
    ASSERT_NE(s, nullptr);
    // printf returns the bytes written, so empty output gives 0.
    EXPECT_EQ(gzip_printf(s, "line %d\n", 1), 7);
    EXPECT_EQ(gzip_printf(s, "%s", ""), 0);
    EXPECT_EQ(gzip_flush(s, Z_SYNC_FLUSH), 0);
    EXPECT_EQ(gzip_flush(s, Z_SYNC_FLUSH), 0);  // nothing new to flush
    // Changing the level mid-stream succeeds and writing continues.
    EXPECT_EQ(gzip_set_params(s, 9, Z_DEFAULT_STRATEGY), Z_OK);
    EXPECT_EQ(gzip_puts(s, "second\nlast"), 11);
    std::string long_text(5000, 'x');
    // Formatted output is limited to 4095 bytes; the rest of the 5000 characters is dropped.
    EXPECT_EQ(gzip_printf(s, "%s", long_text.c_str()), 4095);
    EXPECT_EQ(gzip_close(s), 0);

    s = gzip_open(path("t.gz").c_str(), "rb");
    char line[64];
    // gets keeps the newline and stops after it.
    EXPECT_STREQ(gzip_gets(s, line, sizeof line), "line 1\n");
    // A size of n gives at most n-1 characters plus the terminator: 4 gives "sec", 1 gives an
    // empty string, and the next call resumes at "ond".
    EXPECT_STREQ(gzip_gets(s, line, 4), "sec");
    EXPECT_STREQ(gzip_gets(s, line, 1), "");
    EXPECT_STREQ(gzip_gets(s, line, sizeof line), "ond\n");
    // A zero size or a null buffer returns nullptr without reading.
    EXPECT_EQ(gzip_gets(s, line, 0), nullptr);
    EXPECT_EQ(gzip_gets(s, nullptr, 10), nullptr);
    // "last" is followed directly by the run of x, so size 5 returns exactly its four characters.
    EXPECT_STREQ(gzip_gets(s, line, 5), "last");
    Bytes rest = read_all(s);
    EXPECT_EQ(rest, Bytes(4095, 'x'));
    // At the end gets returns nullptr.
    EXPECT_EQ(gzip_gets(s, line, sizeof line), nullptr);
    gzip_close(s);
}

TEST_F(GzipTest, ModesAndWrongKindOfStream) {
    // A mode with neither 'r' nor 'w' fails, as do a missing file and a null FILE.
    EXPECT_EQ(gzip_open(path("x.gz").c_str(), "b9"), nullptr);
    EXPECT_EQ(gzip_open(path("missing.gz").c_str(), "rb"), nullptr);
    EXPECT_EQ(gzip_open_file(nullptr, "r"), nullptr);

    // Level 0 stores the bytes: they appear as they are in the file. The
    // later of 'r' and 'w' decides the kind of stream.
    FILE* f = fopen(path("x.gz").c_str(), "wb");
    GZIP_STREAM* w = gzip_open_file(f, "r0w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mode, 'w');
    unsigned char c = 'q';
    // Read-side calls on a write stream fail: read gives GZIP_STREAM_ERROR, getc -1, gets nullptr,
    // rewind -1, and eof stays false.
    EXPECT_EQ(gzip_read(w, &c, 1), GZIP_STREAM_ERROR);
    EXPECT_EQ(gzip_getc(w), -1);
    EXPECT_EQ(gzip_gets(w, reinterpret_cast<char*>(&c), 1), nullptr);
    EXPECT_EQ(gzip_rewind(w), -1);
    EXPECT_FALSE(gzip_eof(w));
    EXPECT_EQ(gzip_puts(w, "stored"), 6);
    EXPECT_EQ(gzip_close(w), 0);
    std::string text = read_file_text(path("x.gz"));
    // With level 0 the text appears in the file as written.
    EXPECT_NE(text.find("stored"), std::string::npos);

    f = fopen(path("x.gz").c_str(), "rb");
    GZIP_STREAM* r = gzip_open_file(f, "wr");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mode, 'r');
    // Write-side calls on a read stream fail the same way.
    EXPECT_EQ(gzip_write(r, &c, 1), GZIP_STREAM_ERROR);
    EXPECT_EQ(gzip_putc(r, 'a'), -1);
    EXPECT_EQ(gzip_printf(r, "x"), GZIP_STREAM_ERROR);
    EXPECT_EQ(gzip_flush(r, Z_SYNC_FLUSH), GZIP_STREAM_ERROR);
    EXPECT_EQ(gzip_set_params(r, 1, 0), GZIP_STREAM_ERROR);
    INT_S32 code = 5;
    // A read stream that met no error reports an empty message and code 0.
    EXPECT_STREQ(gzip_error(r, &code), "");
    EXPECT_EQ(code, 0);
    gzip_close(r);

    // A null stream reports "stream error", and closing it returns the same code.
    EXPECT_STREQ(gzip_error(nullptr, &code), "stream error");
    EXPECT_EQ(code, GZIP_STREAM_ERROR);
    EXPECT_EQ(gzip_close(nullptr), GZIP_STREAM_ERROR);
}

TEST_F(GzipTest, FailedWritesAreReported) {
    // /dev/full accepts the open and fails every write.
    FILE* f = fopen("/dev/full", "wb");
    if (f == nullptr) GTEST_SKIP() << "no /dev/full";
    // Unbuffered, the header write reaches the device at once and fails, so open returns nullptr.
    setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(gzip_open_file(f, "w"), nullptr);  // the header cannot be written
    fclose(f);

    f = fopen("/dev/full", "wb");  // buffered: the header fits in stdio's buffer
    GZIP_STREAM* s = gzip_open_file(f, "w");
    ASSERT_NE(s, nullptr);
    Bytes data = sample(1 << 20, 9);
    // A megabyte of output overflows stdio's buffer and the device refuses it, so fewer bytes are
    // reported and status becomes GZIP_FILE_ERROR.
    EXPECT_LT(gzip_write(s, data.data(), static_cast<INT_U32>(data.size())), static_cast<INT_S32>(data.size()));
    EXPECT_EQ(s->status, GZIP_FILE_ERROR);
    // Further writes return 0, and close reports the stored file error.
    EXPECT_EQ(gzip_write(s, data.data(), 10), 0);
    EXPECT_EQ(gzip_close_keep_file(s), GZIP_FILE_ERROR);
    fclose(f);
}

} // namespace
