/*
 * Tests read_wav_header and wav_duration against WAV bytes built in memory or written to a
 * temporary folder. read_header runs the reader on a memory device while the debug_wav_loading
 * channel is pointed at the console and standard output is captured, so tests can check both the
 * parsed WAV_INFO and the logged lines. Cases cover the four PCM layouts, skipped and repeated
 * chunks, an oversized format chunk, trailing bytes, malformed or incomplete files, chunk lengths
 * that wrap a 32-bit position, and duration from the byte rate.
 */
#include "platform/wav_file.h"

#include "foundation/debug_stream.h"
#include "foundation/folder.h"
#include "test_support.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds one read's result, the parsed header and the captured text.
struct READ {
    bool ok;
    WAV_INFO info;
    std::string debug;   // the loading channel's lines
    std::string output;  // everything on standard output
};

READ read_header(const std::vector<unsigned char>& bytes) {
    MEMORY_DATA_DEVICE device(bytes);
    READ r{};
    // The channel is switched on only while stdout is captured and switched off afterwards, so
    // other tests print nothing.
    debug_wav_loading.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    r.ok = read_wav_header(&device, &r.info);
    r.output = testing::internal::GetCapturedStdout();
    debug_wav_loading.flags = 0;
    return r;
}

std::vector<unsigned char> bytes_of(size_t n, unsigned char first = 1) {
    std::vector<unsigned char> b(n);
    // Counts up from first, wrapping past 255, so skipped and kept regions hold distinct bytes.
    for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned char>(first + i);
    return b;
}

TEST(WavReader, SupportedFormatsReadBack) {
    struct CASE {
        const char* what;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    } cases[] = {
        {"8-bit mono", 1, 11025, 8},
        {"8-bit stereo", 2, 22050, 8},
        {"16-bit mono", 1, 44100, 16},
        {"16-bit stereo", 2, 48000, 16},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        READ r = read_header(pcm_wav(c.channels, c.rate, c.bits, bytes_of(40)));
        ASSERT_TRUE(r.ok);
        // Block alignment is bytes per frame, e.g. 2 channels of 16 bits give 4 and a byte rate of
        // 4 × 48000.
        uint16_t align = static_cast<uint16_t>(c.channels * c.bits / 8);
        EXPECT_EQ(r.info.format_tag, 1);
        EXPECT_EQ(r.info.channels, c.channels);
        EXPECT_EQ(r.info.sample_rate, c.rate);
        EXPECT_EQ(r.info.byte_rate, c.rate * align);
        EXPECT_EQ(r.info.block_align, align);
        EXPECT_EQ(r.info.bits_per_sample, c.bits);
        EXPECT_EQ(r.info.data_size, 40u);
        EXPECT_EQ(r.info.data_offset, 44u);
    }
}

TEST(WavReader, WalksOverOtherChunksAndKeepsTheFirstData) {
    std::vector<unsigned char> file = wav_file({
        {"LIST", bytes_of(10)},
        {"fmt ", wav_format_block(1, 1, 8000, 16000, 2, 16)},
        {"data", bytes_of(6)},
        {"data", bytes_of(100)},
        {"cue ", bytes_of(4)},
    });
    READ r = read_header(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.sample_rate, 8000u);
    // Only the first data chunk is kept; the second is logged as skipped.
    EXPECT_EQ(r.info.data_size, 6u);
    // 12 bytes of RIFF header, 18 for the LIST chunk (8 + 10), 24 for the format chunk (8 + 16),
    // then the data chunk's own 8-byte header.
    EXPECT_EQ(r.info.data_offset, 12u + 18u + 24u + 8u);
    EXPECT_NE(r.output.npos, r.output.find("Got 'LIST' subchunk\n\tSubchunk skipped (length 10)\n"));
    EXPECT_NE(r.output.npos, r.output.find("\tData offset stored (length 6)\n"));
    EXPECT_NE(r.output.npos, r.output.find("Got 'data' subchunk\n\tSubchunk skipped (length 100)\n"));
    EXPECT_NE(r.output.npos, r.output.find("Complete\n\n"));
}

TEST(WavReader, LongFormatChunkLoadsWithTheMalformedLine) {
    std::vector<unsigned char> file =
        wav_file({{"fmt ", wav_format_block(1, 2, 22050, 88200, 4, 16, 2)}, {"data", bytes_of(8)}});
    READ r = read_header(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.channels, 2);
    // The 18-byte format body makes its chunk 26 bytes; the 2 extra bytes are skipped and loading
    // continues.
    EXPECT_EQ(r.info.data_offset, 12u + 26u + 8u);
    EXPECT_NE(r.output.npos,
              r.output.find("\tMalformed format subchunk which contains extra byes! (is 18 bytes should be 16 "
                            "bytes)\n\tWill continue assuming start of fmt chunk is valid.\n\tSkipping 2 bytes.\n"
                            "\tFormat subchunk read in\n"));
}

TEST(WavReader, TrailingBytesAreReportedAndPassedOver) {
    std::vector<unsigned char> file = pcm_wav(1, 8000, 8, bytes_of(4));
    // Three bytes are too few for an 8-byte chunk header and are printed in hex.
    file.insert(file.end(), {0xAB, 0x01, 0xFF});
    READ r = read_header(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.data_size, 4u);
    EXPECT_NE(r.output.npos,
              r.output.find("Incompete subchunk header (most likely trailing bytes at end of file)\n\t0xAB 0x1 0xFF \n"));
}

TEST(WavReader, Failures) {
    std::vector<unsigned char> good = pcm_wav(1, 8000, 8, bytes_of(4));
    std::vector<unsigned char> no_riff = good;
    no_riff[0] = 'X';
    std::vector<unsigned char> not_wave = good;
    not_wave[8] = 'X';
    struct CASE {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* line;
    } cases[] = {
        {"empty", {}, "RIFF header missing\n"},
        {"no RIFF", no_riff, "RIFF header missing\n"},
        {"not WAVE", not_wave, "RIFF format is not WAVE\n"},
        {"short format chunk", wav_file({{"fmt ", bytes_of(14)}, {"data", bytes_of(4)}}),
         "\tFormat subchunk does not contain enough byes!\n"},
        {"no data chunk", wav_file({{"fmt ", wav_format_block(1, 1, 8000, 8000, 1, 8)}}), "Complete\n\n"},
        {"no format chunk", wav_file({{"data", bytes_of(4)}}), "Complete\n\n"},
        // The format chunk says 16 bytes but the file ends inside them.
        {"format block cut short", wav_file({{"data", bytes_of(4)}, {"fmt ", bytes_of(6), 16}}), "Complete\n\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        READ r = read_header(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.output.npos, r.output.find(c.line)) << r.output;
    }
}

TEST(WavReader, ChunkLengthsThatWrapAroundEndTheWalk) {
    // 0xFFFFFFF8 bytes on from offset 20 wraps a 32-bit position back to
    // offset 12, the chunk just read.
    std::vector<unsigned char> file = wav_file({{"fmt ", wav_format_block(1, 1, 8000, 8000, 1, 8)},
                                                {"data", bytes_of(4)},
                                                {"junk", {}, 0xFFFFFFF8}});
    READ r = read_header(file);
    EXPECT_TRUE(r.ok);
    std::vector<unsigned char> data_first = wav_file({{"data", {}, 0xFFFFFFF8}});
    // With the wrapping data chunk first there is no format chunk, so the read fails.
    EXPECT_FALSE(read_header(data_first).ok);
}

TEST(WavReader, DurationIsTheLastDataChunkOverTheByteRate) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    struct CASE {
        const char* what;
        std::vector<unsigned char> bytes;
        INT_S32 seconds;
    } cases[] = {
        {"one chunk", pcm_wav(1, 100, 8, bytes_of(250)), 2},
        {"last chunk counts",
         wav_file({{"fmt ", wav_format_block(1, 1, 100, 100, 1, 8)}, {"data", bytes_of(250)}, {"data", bytes_of(120)}}),
         1},
        {"no format before the data",
         wav_file({{"data", bytes_of(250)}, {"fmt ", wav_format_block(1, 1, 100, 100, 1, 8)}}), 0},
        {"byte rate 0", wav_file({{"fmt ", wav_format_block(1, 1, 100, 0, 1, 8)}, {"data", bytes_of(250)}}), 0},
        {"not a WAV file", {'n', 'o', 'p', 'e'}, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_file_bytes(dir.file("s.wav"), c.bytes));
        EXPECT_EQ(wav_duration(&folder, "s.wav"), c.seconds);
    }
    EXPECT_EQ(wav_duration(&folder, "missing.wav"), 0);
}

} // namespace
