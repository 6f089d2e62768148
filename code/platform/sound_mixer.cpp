/*
 * Mixes every attached voice into the 16-bit stream that the host audio device pulls, and opens
 * and closes that device. Voices join and leave under one mutex. The device thread reaches
 * sound_mix through device_pull, and sound_mix takes the same lock for each chunk while mix_voice
 * reads samples and advances each voice's 32.32 position.
 */
#include "platform/sound_mixer.h"

#include "foundation/debug_stream.h"
#include "host/host_audio.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Never destroyed: a device left open at exit may still pull while the
// statics go.
std::mutex& mixer_mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<SOUND_VOICE*>& voices() {
    // The list holds pointers only, and attach keeps one entry per pointer.
    static std::vector<SOUND_VOICE*>* v = new std::vector<SOUND_VOICE*>;
    return *v;
}

HOST_AUDIO_FORMAT device_format = {SOUND_DEVICE_RATE, SOUND_DEVICE_CHANNELS, SOUND_DEVICE_FRAMES};
bool device_open = false;

FLOAT_32 sample_at(const SOUND_VOICE& v, INT_U32 frame, INT_S32 channel) {
    const INT_U8* p = v.data + static_cast<size_t>(frame) * v.block_align;
    // An unsigned 8-bit sample is centred and scaled: 255 gives (255 - 128) x 256 = 32512, and 0
    // gives -32768.
    if (v.bits == 8) return static_cast<FLOAT_32>((static_cast<INT_S32>(p[channel]) - 128) * 256);
    p += channel * 2;
    // The two bytes are read low first as a signed value: 0x34 0x12 give 4660, and 0xFF 0xFF give
    // -1.
    return static_cast<FLOAT_32>(static_cast<INT_S16>(static_cast<INT_U16>(p[0] | (p[1] << 8))));
}

// Adds one voice into the sums; the caller holds the lock.
void mix_voice(SOUND_VOICE& v, FLOAT_32* sums, INT_S32 frames, INT_S32 channels, INT_S32 rate) {
    if (!v.playing || !v.data || v.frames == 0 || v.rate == 0) return;
    FLOAT_64 gain = sound_attenuation_gain(v.volume);
    // A positive pan attenuates only the left side: pan 2000 gives a left factor of
    // 10^(-2000/2000) = 0.1 times the volume's factor, and a negative pan does the same to the
    // right.
    FLOAT_32 left_gain = static_cast<FLOAT_32>(gain * (v.pan > 0 ? sound_attenuation_gain(-v.pan) : 1.0));
    FLOAT_32 right_gain = static_cast<FLOAT_32>(gain * (v.pan < 0 ? sound_attenuation_gain(v.pan) : 1.0));
    // Gives the voice's frames advanced per device frame, in 32.32: a 22050 Hz voice on a 44100 Hz
    // stream gives 2^31, which is half a frame.
    INT_U64 step = (static_cast<INT_U64>(v.rate) << 32) / static_cast<INT_U64>(rate);
    if (step == 0) step = 1;
    const INT_U64 end = static_cast<INT_U64>(v.frames) << 32;
    const INT_S32 right = v.channels == 2 ? 1 : 0;
    INT_U64 pos = v.position;
    // A position at or past the end starts again from frame 0.
    if (pos >= end) pos = 0;
    for (INT_S32 i = 0; i < frames; i++) {
        INT_U32 frame = static_cast<INT_U32>(pos >> 32);
        FLOAT_32 l = sample_at(v, frame, 0);
        FLOAT_32 r = sample_at(v, frame, right);
        INT_U32 fraction = static_cast<INT_U32>(pos);
        if (fraction != 0) {
            // Linear between this frame and the next one heard.
            INT_U32 next = frame + 1;
            // At the last frame a looping voice blends toward frame 0, and a non-looping one holds
            // its last frame.
            if (next >= v.frames) next = v.looping ? 0 : frame;
            FLOAT_32 f = static_cast<FLOAT_32>(fraction / 4294967296.0);
            l += (sample_at(v, next, 0) - l) * f;
            r += (sample_at(v, next, right) - r) * f;
        }
        if (channels == 2) {
            sums[2 * i] += l * left_gain;
            sums[2 * i + 1] += r * right_gain;
        } else {
            sums[i] += (l * left_gain + r * right_gain) * 0.5f;
        }
        pos += step;
        if (pos >= end) {
            if (!v.looping) {
                // A sound that ran out is stopped and rewound.
                v.playing = 0;
                pos = 0;
                break;
            }
            // The remainder keeps the fraction, so the looping position does not drift.
            pos %= end;
        }
    }
    v.position = pos;
}

void device_pull(void* user, INT_S16* samples, INT_S32 frames) {
    const HOST_AUDIO_FORMAT* f = static_cast<const HOST_AUDIO_FORMAT*>(user);
    sound_mix(samples, frames, f->channels, f->rate);
}

} // namespace

SOUND_MIXER_LOCK::SOUND_MIXER_LOCK() { mixer_mutex().lock(); }
SOUND_MIXER_LOCK::~SOUND_MIXER_LOCK() { mixer_mutex().unlock(); }

void sound_mixer_attach(SOUND_VOICE* voice) {
    if (!voice) return;
    SOUND_MIXER_LOCK lock;
    std::vector<SOUND_VOICE*>& all = voices();
    if (std::find(all.begin(), all.end(), voice) == all.end()) all.push_back(voice);
}

void sound_mixer_detach(SOUND_VOICE* voice) {
    SOUND_MIXER_LOCK lock;
    std::vector<SOUND_VOICE*>& all = voices();
    all.erase(std::remove(all.begin(), all.end(), voice), all.end());
}

FLOAT_64 sound_attenuation_gain(INT_S32 hundredths_db) {
    if (hundredths_db <= SOUND_ATTENUATION_SILENT) return 0.0;
    if (hundredths_db >= 0) return 1.0;
    // hundredths / 2000 is decibels / 20: -2000 gives 0.1, and -6000 gives 0.001.
    return pow(10.0, hundredths_db / 2000.0);
}

void sound_mix(INT_S16* samples, INT_S32 frames, INT_S32 channels, INT_S32 rate) {
    if (!samples || frames <= 0 || (channels != 1 && channels != 2)) return;
    // Frames are mixed in chunks of 256, so sums holds one stereo chunk and the lock is held for
    // only one chunk at a time; a rate of 0 or below leaves the chunk silent.
    const INT_S32 chunk = 256;
    FLOAT_32 sums[chunk * 2];
    for (INT_S32 done = 0; done < frames; done += chunk) {
        INT_S32 n = std::min(chunk, frames - done);
        std::fill(sums, sums + n * channels, 0.0f);
        if (rate > 0) {
            SOUND_MIXER_LOCK lock;
            for (SOUND_VOICE* v : voices()) mix_voice(*v, sums, n, channels, rate);
        }
        INT_S16* out = samples + static_cast<size_t>(done) * channels;
        for (INT_S32 i = 0; i < n * channels; i++) {
            long s = lrintf(sums[i]);
            out[i] = static_cast<INT_S16>(std::clamp(s, -32768L, 32767L));
        }
    }
}

bool sound_device_open() {
    if (device_open) return true;
    const HOST_AUDIO* audio = host_audio();
    // The same format record is passed as the callback's user data, so device_pull mixes at that
    // record's rate and channel count.
    if (!audio->open(&device_format, device_pull, &device_format)) {
        debug_stream_printf(&debug_sound_manager, "No sound device: %s\n", audio->last_error());
        // device_open stays false, so a later call tries again.
        return false;
    }
    device_open = true;
    return true;
}

void sound_device_close() {
    if (!device_open) return;
    host_audio()->close();
    device_open = false;
}

bool sound_device_is_open() { return device_open; }
