// Sound buffers: one sound each, loaded from a WAV file, played once or
// looping, stopped, asked whether it plays, given a volume and a pan. The
// device is shared: the first buffer built opens it, the last one destroyed
// closes it. A machine without a sound device is a normal state: buffers
// then load nothing and play nothing, and nothing is shown.
#ifndef VEXO_SOUND_BUFFER_H
#define VEXO_SOUND_BUFFER_H

#include "common/vexo_types.h"
#include "platform/sound_mixer.h"

class DATA_DEVICE;
class FOLDER;

class SOUND_BUFFER {
public:
    // Allocated by the constructor; its data is null while no sound is loaded.
    SOUND_VOICE* holder = nullptr;
    // play() repeats the sound.
    INT_U8 looping = 0;
    // The last load succeeded: the ready byte callers test before playing.
    INT_U8 loaded = 0;

    SOUND_BUFFER();
    virtual ~SOUND_BUFFER();
    SOUND_BUFFER(const SOUND_BUFFER&) = delete;
    SOUND_BUFFER& operator=(const SOUND_BUFFER&) = delete;

    // Opens the file (no order byte, no gzip layer) and loads it; false when
    // it does not open, which leaves the buffer as it was.
    bool load(FOLDER* folder, const char* file_name);
    // Replaces the sound by the one the WAV file holds.
    bool load_wav(DATA_DEVICE* file);
    // From the current position, looping when looping is set; nothing
    // without a sound.
    void play();
    // Stops and rewinds to the start.
    void stop();
    bool is_playing();
    // 0 and below: silence (-10000); 1-100: volume x 50 - 5000; above: 0.
    void set_volume(INT_S32 volume);
    // Below -100: -10000; above 100: 10000; otherwise pan x 100.
    void set_pan(INT_S32 pan);
    // The attenuation and the pan set, in hundredths of a decibel.
    INT_S32 get_volume() const;
    INT_S32 get_pan() const;

private:
    void release_sound();
};

// Live buffers; the device is open while there is one and it could start.
INT_S16 sound_buffer_count();
// Deletes a buffer made with new; the window manager frees click_sound
// through it.
void sound_buffer_delete(SOUND_BUFFER* sound);

// Failure codes of the sound layer and the texts they are reported with.
enum SOUND_ERROR : INT_U32 {
    SOUND_ERROR_UNSUPPORTED = 0x80004001u,
    SOUND_ERROR_NO_AGGREGATION = 0x80040110u,
    SOUND_ERROR_OUT_OF_MEMORY = 0x8007000Eu,
    SOUND_ERROR_INVALID_PARAMETER = 0x80070057u,
    SOUND_ERROR_ALLOCATED = 0x8878000Au,
    SOUND_ERROR_BAD_FORMAT = 0x88780064u,
    SOUND_ERROR_UNINITIALIZED = 0x887800AAu,
};
const char* sound_error_text(INT_U32 code);
// Warning 3 ("Sound layer was unable to start") with the code's text.
void report_sound_error(INT_U32 code);

#endif
