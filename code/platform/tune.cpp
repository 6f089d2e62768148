/*
 * Turns a tune text into a PCM WAV file. write_tune_wav writes a 44-byte header with both size
 * fields at zero, then walks the text, keeping the current length code and base frequency. For
 * each note it has SYNTH fill its sample buffer, writes that buffer out at once and clears it.
 * SYNTH shapes each sine by the lower of a rising and an ending envelope, adds the chosen
 * harmonics and stores every value once per channel. Last, the count of sample bytes written goes
 * into the two size fields.
 */
#include "platform/tune.h"

#include "foundation/data_file.h"

#include <cmath>
#include <vector>

namespace {

const FLOAT_64 PI = 3.1415926535898;

// Little-endian, as the RIFF layout needs: the low byte comes first.
void put16(std::vector<INT_U8>& out, INT_U16 v) {
    out.push_back(static_cast<INT_U8>(v));
    out.push_back(static_cast<INT_U8>(v >> 8));
}

void put32(std::vector<INT_U8>& out, INT_U32 v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<INT_U8>(v >> (8 * i)));
}

void put_tag(std::vector<INT_U8>& out, const char* tag) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<INT_U8>(tag[i]));
}

// Seconds of a note by its length code, u being the unit in milliseconds.
FLOAT_64 note_length(int code, FLOAT_64 u) {
    // Code 5 lasts one unit and the others are fractions or multiples of it: with a 500 ms unit,
    // code 3 gives 0.25 s and code 8 gives 1.5 s.
    switch (code) {
    case 1: return u / 4000;
    case 2: return 3 * u / 8000;
    case 3: return u / 2000;
    case 4: return 3 * u / 4000;
    case 6: return 3 * u / 2000;
    case 7: return 2 * u / 1000;
    case 8: return 3 * u / 1000;
    case 9: return 4 * u / 1000;
    default: return u / 1000;  // 5 and 0
    }
}

// Frequency of a note relative to the base f (just intonation); negative
// for a sharp that does not exist.
FLOAT_64 note_frequency(char note, bool sharp, FLOAT_64 f) {
    // Each ratio is a fixed fraction of the base: with the starting base of 644 Hz, 'G' is 966 Hz
    // and 'A' about 1073 Hz. A rest has frequency 0, so its samples are all zero but it still
    // takes its length.
    switch (note) {
    case 'C': return sharp ? f * 17 / 16 : f;
    case 'D': return sharp ? f * 19 / 16 : f * 9 / 8;
    case 'E': return sharp ? -1 : f * 5 / 4;
    case 'F': return sharp ? f * 17 / 12 : f * 4 / 3;
    case 'G': return sharp ? f * 19 / 12 : f * 3 / 2;
    case 'A': return sharp ? f * 85 / 48 : f * 5 / 3;
    case 'B': return sharp ? -1 : f * 15 / 8;
    default: return sharp ? -1 : 0;  // '&', a rest
    }
}

// Renders one note at a time into samples. s is a reference, so the settings must outlive the
// object.
struct SYNTH {
    const TUNE_SETTINGS& s;
    FLOAT_64 peak;
    FLOAT_64 sus;
    INT_S32 channels;
    std::vector<INT_U8> samples;

    explicit SYNTH(const TUNE_SETTINGS& settings) : s(settings) {
        // The low byte of volume is read as signed: 100 stays 100 and 200 becomes -56. peak is
        // worked out in integers: at 100 percent and 16 bits it is 32767, and a sustain of 80 then
        // gives sus = 80 * 32767 / 100 = 26213.
        INT_S32 volume = static_cast<INT_S8>(settings.volume & 0xFF);
        peak = volume * (settings.sixteen_bit ? 32767 : 127) / 100;
        sus = settings.sustain * static_cast<INT_S32>(peak) / 100;
        channels = settings.stereo ? 2 : 1;
    }

    // The rising envelope.
    FLOAT_64 attack_level(FLOAT_64 t) const {
        // A zero attack time skips this branch because t < 0 never holds, so nothing divides by
        // zero. The next line is likewise reached only with a positive decay.
        if (t < s.attack) return t * peak / s.attack;
        if (t < s.attack + s.decay) return sus + (peak - sus) * (s.attack + s.decay - t) / s.decay;
        // Without a decay time the tremolo has no period to swing in.
        if (!s.tremolo || s.decay <= 0) return sus;
        // A triangle wave of period 2 × decay that starts at sus. With decay 0.1 and t 0.15 s into
        // the sustain, x folds to 0.05 and the level lies halfway between sus and peak.
        FLOAT_64 period = 2 * s.decay;
        FLOAT_64 x = t - (s.attack + s.decay);
        x -= std::trunc(x / period) * period;
        if (x >= s.decay) x = period - x;
        return sus + (peak - sus) * x / s.decay;
    }

    // The ending envelope.
    FLOAT_64 release_level(FLOAT_64 t, FLOAT_64 length) const {
        // Counts back from the end of the note. The last release seconds fade from sus to silence,
        // and the decay seconds before them fall from peak to sus. With length 1 s, release 0.2
        // and decay 0.1, the fall runs from 0.7 s to 0.8 s and the fade from 0.8 s to 1 s. A
        // release of 0 never takes the first branch, since t stays below length.
        FLOAT_64 r = length - s.release;
        if (t > r) return (length - t) * sus / s.release;
        if (t > r - s.decay) return sus + (peak - sus) * (r - t) / s.decay;
        return peak;
    }

    // Every channel gets the same value. Harmonics can push v past the peak, and both sample
    // widths clamp it rather than let it wrap.
    void put_sample(FLOAT_64 v) {
        for (INT_S32 c = 0; c < channels; c++) {
            if (s.sixteen_bit) {
                INT_S16 out = v > 32767 ? 32767 : v < -32768 ? -32768 : static_cast<INT_S16>(v);
                put16(samples, static_cast<INT_U16>(out));
            } else {
                // -128 itself would land one below the byte's range.
                INT_S32 out = v > 127 ? 254 : v < -128 ? 0 : static_cast<INT_S32>(v + 127);
                samples.push_back(static_cast<INT_U8>(out < 0 ? 0 : out));
            }
        }
    }

    // Writes one sample frame per 1 / sample_rate seconds while t < length, so 0.5 s at 22050 Hz
    // gives about 11025 frames. Because the lower envelope wins, a short note can start fading
    // before its attack has peaked.
    void note(FLOAT_64 length, FLOAT_64 frequency) {
        if (length <= 0) return;
        const FLOAT_64 step = 1.0 / s.sample_rate;
        for (FLOAT_64 t = 0; t < length; t += step) {
            FLOAT_64 a = attack_level(t);
            FLOAT_64 r = release_level(t, length);
            FLOAT_64 level = a < r ? a : r;
            FLOAT_64 p = 2 * t * PI * frequency;
            FLOAT_64 v = level * sin(p);
            // With both flags on, the third harmonic is added by each of them.
            if (s.even_harmonics) v += level / 2 * sin(2 * p) + level / 3 * sin(3 * p) + level / 4 * sin(4 * p);
            if (s.odd_harmonics) v += level / 3 * sin(3 * p) + level / 5 * sin(5 * p) + level / 7 * sin(7 * p);
            put_sample(v);
        }
    }
};

} // namespace

bool write_tune_wav(FOLDER* folder, const char* file_name, const char* tune, INT_S32 unit_ms,
                    const TUNE_SETTINGS* settings) {
    // The file.
    DATA_FILE* file = data_file_open(folder, file_name, DATA_FILE_WRITE, 0, false);
    if (!file) return false;
    // The defaults come from the member initialisers of TUNE_SETTINGS.
    TUNE_SETTINGS defaults;
    const TUNE_SETTINGS& s = settings ? *settings : defaults;

    // The header, its two sizes filled in at the end.
    INT_U16 channels = s.stereo ? 2 : 1;
    INT_U16 bits = s.sixteen_bit ? 16 : 8;
    std::vector<INT_U8> header;
    put_tag(header, "RIFF");
    put32(header, 0);
    put_tag(header, "WAVE");
    put_tag(header, "fmt ");
    // The format block holds its length 16, format 1 (PCM), channels and sample rate. Then come
    // the byte rate (22050 × 1 × 16 / 8 = 44100 at the defaults), the bytes per frame and the bits
    // per sample.
    put32(header, 16);
    put16(header, 1);
    put16(header, channels);
    put32(header, s.sample_rate);
    put32(header, s.sample_rate * channels * bits / 8);
    put16(header, static_cast<INT_U16>(channels * bits / 8));
    put16(header, bits);
    put_tag(header, "data");
    put32(header, 0);
    file->write(header.data(), static_cast<INT_S32>(header.size()));

    // The notes.
    SYNTH synth(s);
    FLOAT_64 unit = unit_ms;
    int length_code = 5;
    // 161 × 2^2, the same base that 'O2' sets.
    FLOAT_64 base = 644;
    INT_U32 data_size = 0;
    for (const char* c = tune ? tune : ""; *c; c++) {
        char ch = *c;
        if (ch >= '0' && ch <= '9') {
            length_code = ch - '0';
            continue;
        }
        if (ch == 'O') {
            // An 'O' with no digit after it ends the tune.
            if (!c[1]) break;
            // The character after 'O' is taken as the digit, so 'O3' gives 1288 Hz.
            base = 161.0 * pow(2.0, c[1] - '0');
            c++;
            continue;
        }
        // A lower-case note plays from half the base, one octave lower.
        bool lower = ch >= 'a' && ch <= 'g';
        char note = lower ? static_cast<char>(ch - 'a' + 'A') : ch;
        if (!((note >= 'A' && note <= 'G') || note == '&')) continue;
        // The '#' is consumed even when the note has no sharp; that note is then passed over.
        bool sharp = c[1] == '#';
        if (sharp) c++;
        FLOAT_64 f = note_frequency(note, sharp, lower ? base / 2 : base);
        if (f < 0) continue;
        // Each note is rendered and written alone, so the buffer never holds more than one note.
        synth.samples.clear();
        synth.note(note_length(length_code, unit), f);
        if (!synth.samples.empty()) {
            INT_S32 n = file->write(synth.samples.data(), static_cast<INT_S32>(synth.samples.size()));
            // Only the bytes the file took are counted, so the sizes match what was written.
            if (n > 0) data_size += static_cast<INT_U32>(n);
        }
    }

    // The sizes.
    std::vector<INT_U8> size;
    put32(size, data_size);
    // Offset 40 holds the data chunk's length. Offset 4 holds the RIFF size, which is the 36
    // header bytes after that field plus the data.
    file->seek(40, false);
    file->write(size.data(), 4);
    size.clear();
    put32(size, data_size + 36);
    file->seek(4, false);
    file->write(size.data(), 4);
    data_file_close(&file);
    return true;
}
