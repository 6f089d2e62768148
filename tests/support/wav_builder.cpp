/*
 * Builds RIFF/WAVE byte images for tests. Chunks are written with little-endian lengths, which can
 * be false ones, and pcm_wav composes a format block and a data chunk into a whole file.
 */
#include "wav_builder.h"

namespace {

// Little-endian: 0x1234 is written as 0x34, then 0x12.
void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

} // namespace

std::vector<unsigned char> wav_format_block(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byte_rate,
                                            uint16_t block_align, uint16_t bits, size_t extra) {
    std::vector<unsigned char> b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, byte_rate);
    put16(b, block_align);
    put16(b, bits);
    b.resize(b.size() + extra, 0);
    return b;
}

std::vector<unsigned char> wav_file(const std::vector<WAV_CHUNK>& chunks) {
    std::vector<unsigned char> body;
    for (const WAV_CHUNK& c : chunks) {
        // Only the first four characters of id are copied, so id needs at least four.
        body.insert(body.end(), c.id.begin(), c.id.begin() + 4);
        // A negative stated_length means the true body size. Any other value is written as is, so
        // a chunk can claim more bytes than follow it.
        put32(body, c.stated_length >= 0 ? static_cast<uint32_t>(c.stated_length) : static_cast<uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
    }
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE" and the chunks, but not its own first eight bytes.
    put32(out, static_cast<uint32_t>(body.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<unsigned char> pcm_wav(uint16_t channels, uint32_t rate, uint16_t bits,
                                   const std::vector<unsigned char>& data) {
    // Two 16-bit channels give an align of 4, and the byte rate is rate times that: 44100 × 4 =
    // 176400.
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return wav_file({{"fmt ", wav_format_block(1, channels, rate, rate * align, align, bits)}, {"data", data}});
}

std::vector<unsigned char> s16_bytes(const std::vector<int16_t>& samples) {
    std::vector<unsigned char> out;
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}
