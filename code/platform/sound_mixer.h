// Our own mixing of the playing sounds into the device stream. Each voice is
// one loaded sound at its own rate, sample size and channel count, played at
// an attenuation and a pan given in hundredths of a decibel: the pan
// attenuates only the opposite channel, and -10000 is silence.
#ifndef VEXO_SOUND_MIXER_H
#define VEXO_SOUND_MIXER_H

#include "common/vexo_types.h"

struct SOUND_VOICE {
    INT_U8* data = nullptr;    // the sample frames as the file stores them; null: no sound
    INT_U32 frames = 0;
    INT_U32 rate = 0;          // frames per second
    INT_U16 channels = 1;      // channels played: 1 (to both sides) or 2
    INT_U16 block_align = 0;   // bytes from one frame to the next
    INT_U16 bits = 16;         // 8 (unsigned, 128 is zero) or 16 (signed little-endian)
    INT_U64 position = 0;      // frames, 32.32 fixed point
    INT_U8 playing = 0;
    INT_U8 looping = 0;
    INT_S32 volume = 0;        // -10000 (silence) .. 0 (full)
    INT_S32 pan = 0;           // -10000 (left only) .. 10000 (right only)
};

const INT_S32 SOUND_ATTENUATION_SILENT = -10000;

// The device stream the mixer fills.
const INT_S32 SOUND_DEVICE_RATE = 44100;
const INT_S32 SOUND_DEVICE_CHANNELS = 2;
const INT_S32 SOUND_DEVICE_FRAMES = 1024;

// Holds the voices still against the device's thread while one changes.
class SOUND_MIXER_LOCK {
public:
    SOUND_MIXER_LOCK();
    ~SOUND_MIXER_LOCK();
    SOUND_MIXER_LOCK(const SOUND_MIXER_LOCK&) = delete;
    SOUND_MIXER_LOCK& operator=(const SOUND_MIXER_LOCK&) = delete;
};

// Voices take part in the mix between these two calls; both lock.
void sound_mixer_attach(SOUND_VOICE* voice);
void sound_mixer_detach(SOUND_VOICE* voice);

// Mixes every playing voice into frames x channels samples at the given rate,
// advancing the voices: a voice that reaches its end loops or stops and
// rewinds. Sums beyond the 16-bit range are clipped.
void sound_mix(INT_S16* samples, INT_S32 frames, INT_S32 channels, INT_S32 rate);

// The factor that an attenuation in hundredths of a decibel stands for; 0 at
// -10000 and below.
FLOAT_64 sound_attenuation_gain(INT_S32 hundredths_db);

// The device stream: opened on the host's audio device in the format above.
// False when there is no device, which is a normal state: the reason goes to
// the sound debug channel and nothing is shown.
bool sound_device_open();
void sound_device_close();
bool sound_device_is_open();

#endif
