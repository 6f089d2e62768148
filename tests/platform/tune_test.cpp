/*
 * Tests write_tune_wav by rendering short tunes into a temporary folder and checking the bytes of
 * the resulting WAV file. The fixture's make writes t.wav and returns its bytes, and samples
 * decodes them as 16-bit values. The crossings and loudest helpers measure pitch and envelope over
 * sample ranges. The tests cover the header layout, the attack, sustain and release levels, note
 * and octave pitches, note lengths and rests, and the 8-bit stereo, volume, tremolo and harmonics
 * settings.
 */
#include "platform/tune.h"

#include "foundation/folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const double PI = 3.1415926535898;

// Reads four little-endian bytes; the top byte is cast to uint32_t before the 24-bit shift so the
// result never passes through a signed int.
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Each test gets a fresh temporary directory and a FOLDER on it, so t.wav never carries over
// between tests.
class Tune : public ::testing::Test {
protected:
    TEMP_DIR dir;
    FOLDER folder{dir.path().c_str()};

    std::vector<unsigned char> make(const char* text, INT_S32 unit_ms, const TUNE_SETTINGS* s = nullptr) {
        // A failed write only records a failure here, so the file is still read back and later
        // assertions report what is missing.
        EXPECT_TRUE(write_tune_wav(&folder, "t.wav", text, unit_ms, s));
        return read_file_bytes(dir.file("t.wav"));
    }
    // The 16-bit samples after the 44-byte header.
    std::vector<int16_t> samples(const char* text, INT_S32 unit_ms, const TUNE_SETTINGS* s = nullptr) {
        std::vector<unsigned char> b = make(text, unit_ms, s);
        std::vector<int16_t> out;
        // Little-endian pairs from offset 44; the i + 1 test leaves out a lone trailing byte.
        for (size_t i = 44; i + 1 < b.size(); i += 2) out.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
        return out;
    }
    // Counts sign changes between neighbours in [from, to); zero counts as positive.
    static int crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; i++)
            if ((s[i - 1] < 0) != (s[i] < 0)) n++;
        return n;
    }
    static int loudest(const std::vector<int16_t>& s, size_t from, size_t to) {
        int m = 0;
        // Widening to int before std::abs keeps -32768 from overflowing.
        for (size_t i = from; i < to; i++) m = std::max(m, std::abs(static_cast<int>(s[i])));
        return m;
    }
};

TEST_F(Tune, OneNoteWithTheDefaults) {
    std::vector<unsigned char> b = make("C", 100);
    ASSERT_GE(b.size(), 44u);
    uint32_t data = le32(b, 40);
    const unsigned char header[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16,  0,   0,   0,   1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                    2,   0,   16,  0,   'd', 'a', 't', 'a'};
    for (size_t i = 0; i < sizeof header; i++) {
        // Bytes 4 to 7 hold the RIFF size, which depends on the data length and is checked on its
        // own below.
        if (i >= 4 && i < 8) continue;
        EXPECT_EQ(b[i], header[i]) << i;
    }
    // The RIFF size covers everything after its own 8 bytes: the 36 header bytes plus the data.
    EXPECT_EQ(le32(b, 4), data + 36);
    EXPECT_EQ(b.size(), 44u + data);
    // 100 ms at 22050 samples per second is 2205 two-byte samples, or 4410 data bytes.
    EXPECT_NEAR(data / 2.0, 2205, 1);

    // The attack rises from silence at 32767 / 0.2 s per second.
    std::vector<int16_t> s = samples("C", 100);
    for (int i = 0; i < 6; i++) {
        double t = i / 22050.0;
        // For i = 1, t is about 4.54e-5 s, the level about 7.43 and the sine about 0.18, so the
        // product 1.36 truncates to 1.
        EXPECT_EQ(s[i], static_cast<int16_t>(t * 32767 / 0.2 * sin(2 * t * PI * 644))) << i;
    }
}

TEST_F(Tune, EnvelopeRisesToThePeakThenSustainsAndFades) {
    std::vector<int16_t> s = samples("C", 1000);  // one second
    ASSERT_NEAR(s.size(), 22050, 1);
    auto at = [](double t) { return static_cast<size_t>(t * 22050); };
    // The attack reaches 32767 at 0.2 s; 26213 is 80 % of 32767, truncated.
    EXPECT_NEAR(loudest(s, at(0.195), at(0.205)), 32767, 150);   // the peak at the end of the attack
    EXPECT_NEAR(loudest(s, at(0.45), at(0.55)), 26213, 50);      // sustain at 80 %
    EXPECT_LT(loudest(s, at(0.99), s.size()), 26213 * 0.06);     // the release ends near silence
    EXPECT_LT(loudest(s, 0, at(0.01)), 32767 * 0.06);
}

TEST_F(Tune, NotesAndOctaves) {
    struct CASE {
        const char* text;
        double hz;
    } cases[] = {
        {"C", 644},       {"c", 322},          {"O3C", 1288},        {"O0C", 161},
        {"D", 724.5},     {"E", 805},          {"F", 644 * 4 / 3.0}, {"G", 966},
        {"A", 644 * 5 / 3.0}, {"B", 1207.5},   {"C#", 684.25},       {"D#", 764.75},
        {"F#", 644 * 17 / 12.0}, {"G#", 644 * 19 / 12.0}, {"A#", 644 * 85 / 48.0}, {"g", 483},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int16_t> s = samples(c.text, 1000);
        ASSERT_NEAR(s.size(), 22050, 1);
        // Two sign changes per period over half a second.
        EXPECT_NEAR(crossings(s, 5512, 5512 + 11025), c.hz, 2);
    }
}

TEST_F(Tune, LengthsRestsAndWhatIsPassedOver) {
    struct CASE {
        const char* text;
        double samples;
    } cases[] = {
        {"E#", 0},     {"B#", 0},   {"&#", 0}, {"O", 0},      {"xyz!", 0},
        {"CO", 2205},  {"&", 2205}, {"1C", 551.25}, {"1C5C", 551.25 + 2205}, {"2C", 826.875},
        {"3C", 1102.5}, {"4C", 1653.75}, {"0C", 2205}, {"6C", 3307.5}, {"7C", 4410}, {"8C", 6615}, {"9C", 8820},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        // Each note may take one sample more or less.
        EXPECT_NEAR(samples(c.text, 100).size(), c.samples, 2);
    }
    std::vector<int16_t> rest = samples("&", 100);
    EXPECT_EQ(loudest(rest, 0, rest.size()), 0);
}

TEST_F(Tune, EightBitStereoWritesTwinBytesAroundTheMiddle) {
    TUNE_SETTINGS s;
    s.stereo = 1;
    s.sixteen_bit = 0;
    s.sample_rate = 8000;
    std::vector<unsigned char> b = make("C&", 1000, &s);
    EXPECT_EQ(b[22], 2);                  // channels
    EXPECT_EQ(le32(b, 24), 8000u);        // rate
    EXPECT_EQ(le32(b, 28), 16000u);       // byte rate
    EXPECT_EQ(b[32], 2);                  // block alignment
    EXPECT_EQ(b[34], 8);                  // bits
    uint32_t data = le32(b, 40);
    // Two one-second notes at 8000 frames per second, each frame two one-byte channels.
    EXPECT_NEAR(data, 2 * 8000 * 2, 4);
    int highest = 0, lowest = 255;
    for (size_t i = 44; i + 1 < b.size(); i += 2) {
        ASSERT_EQ(b[i], b[i + 1]) << i;
        highest = std::max<int>(highest, b[i]);
        lowest = std::min<int>(lowest, b[i]);
    }
    EXPECT_GT(highest, 127 + 100);
    EXPECT_LT(lowest, 127 - 100);
    // The rest ends the data, so its last frame sits at the midpoint 127.
    EXPECT_EQ(b[b.size() - 2], 127) << "the rest is the middle value";
}

TEST_F(Tune, OnlyTheLowByteOfTheVolumeCounts) {
    TUNE_SETTINGS loud;
    loud.volume = 0x164;  // 100
    // 0x164 keeps the low byte 0x64, giving a file identical to the one made with no settings.
    EXPECT_EQ(make("C", 50, &loud), make("C", 50, nullptr));
    TUNE_SETTINGS half;
    half.volume = 0x332;  // 50
    std::vector<int16_t> full = samples("C", 1000);
    std::vector<int16_t> quiet = samples("C", 1000, &half);
    ASSERT_EQ(quiet.size(), full.size());
    // Samples 100 to 119 fall inside the attack, where halving the volume halves each value.
    for (size_t i = 100; i < 120; i++) EXPECT_NEAR(quiet[i], full[i] / 2.0, 1) << i;
}

TEST_F(Tune, TremoloSwingsBetweenSustainAndPeak) {
    TUNE_SETTINGS s;
    s.tremolo = 1;
    std::vector<int16_t> w = samples("C", 1000, &s);
    auto at = [](double t) { return static_cast<size_t>(t * 22050); };
    EXPECT_NEAR(loudest(w, at(0.395), at(0.405)), 32767, 350);  // x reaches the decay time
    EXPECT_NEAR(loudest(w, at(0.495), at(0.505)), 26213, 350);  // folded back to the sustain level
    EXPECT_NEAR(loudest(w, at(0.595), at(0.605)), 32767, 350);
    // With no decay time there is nothing to swing in: the sustain holds.
    s.decay = 0;
    std::vector<int16_t> flat = samples("C", 1000, &s);
    EXPECT_NEAR(loudest(flat, at(0.45), at(0.55)), 26213, 50);
}

TEST_F(Tune, HarmonicsAddToTheNote) {
    TUNE_SETTINGS even;
    even.even_harmonics = 1;
    TUNE_SETTINGS odd;
    odd.odd_harmonics = 1;
    std::vector<int16_t> e = samples("C", 100, &even);
    std::vector<int16_t> o = samples("C", 100, &odd);
    for (int i : {7, 40, 200}) {
        double t = i / 22050.0;
        double level = t * 32767 / 0.2;
        double p = 2 * t * PI * 644;
        // Even harmonics sums the partials 1 to 4 and odd harmonics the odd partials 1 to 7, each
        // divided by its number and scaled by the attack level.
        EXPECT_NEAR(e[i], level * (sin(p) + sin(2 * p) / 2 + sin(3 * p) / 3 + sin(4 * p) / 4), 1) << i;
        EXPECT_NEAR(o[i], level * (sin(p) + sin(3 * p) / 3 + sin(5 * p) / 5 + sin(7 * p) / 7), 1) << i;
    }
}

TEST_F(Tune, FileThatCannotBeCreatedIsFalse) {
    // Neither directory exists, and write_tune_wav reports false.
    FOLDER nowhere((dir.path() + "/missing/deeper").c_str());
    EXPECT_FALSE(write_tune_wav(&nowhere, "t.wav", "C", 100, nullptr));
}

} // namespace
