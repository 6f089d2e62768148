// WAV files made byte by byte for the sound tests and the fuzz seeds.
#ifndef VEXO_WAV_BUILDER_H
#define VEXO_WAV_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

struct WAV_CHUNK {
    std::string id;                   // four characters
    std::vector<unsigned char> body;
    // Stored length when it should not match the body (a truncated file).
    int64_t stated_length = -1;
};

// The 16-byte format block; extra bytes make a longer "fmt " chunk.
std::vector<unsigned char> wav_format_block(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byte_rate,
                                            uint16_t block_align, uint16_t bits, size_t extra = 0);
// "RIFF", the size, "WAVE", then the chunks in order.
std::vector<unsigned char> wav_file(const std::vector<WAV_CHUNK>& chunks);
// A PCM file in the usual layout: "fmt " then "data".
std::vector<unsigned char> pcm_wav(uint16_t channels, uint32_t rate, uint16_t bits,
                                   const std::vector<unsigned char>& data);
// Signed 16-bit samples as little-endian bytes.
std::vector<unsigned char> s16_bytes(const std::vector<int16_t>& samples);

#endif
