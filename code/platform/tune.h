// The tune synthesiser: a short text of notes becomes a PCM WAV file, each
// note shaped by an attack-decay-sustain-release envelope and given optional
// harmonics.
//
// Tune text, one character at a time: '0'-'9' set the length code of the
// notes that follow (5 at first); 'O' and a digit d set the base frequency
// to 161 x 2^d Hz (644 at first); 'A'-'G' play a note, lower case an octave
// lower, '&' a rest; '#' right after a note makes it sharp. Anything else is
// passed over.
#ifndef VEXO_TUNE_H
#define VEXO_TUNE_H

#include "common/vexo_types.h"

class FOLDER;

struct TUNE_SETTINGS {
    INT_S32 volume = 100;        // percent of full scale; only the low byte counts, signed
    INT_U32 sample_rate = 22050;
    INT_U8 stereo = 0;           // two identical channels
    INT_U8 sixteen_bit = 1;      // signed 16-bit samples, else 8-bit
    FLOAT_64 attack = 0.2;       // seconds from silence to the peak
    FLOAT_64 decay = 0.1;        // peak to sustain; also the tremolo's half period and the pre-release ramp
    FLOAT_64 release = 0.2;      // seconds of the final fade
    INT_U8 tremolo = 0;          // swing between the sustain level and the peak while sustaining
    INT_S8 sustain = 80;         // percent of the peak
    INT_U8 even_harmonics = 0;   // adds the 2nd, 3rd and 4th
    INT_U8 odd_harmonics = 0;    // adds the 3rd, 5th and 7th
};

// Writes the tune as a WAV file; settings null takes the defaults. False only
// when the file cannot be created.
bool write_tune_wav(FOLDER* folder, const char* file_name, const char* tune, INT_S32 unit_ms,
                    const TUNE_SETTINGS* settings);

#endif
