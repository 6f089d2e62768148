// The sound output device: one stream of signed 16-bit interleaved samples
// that the device pulls from its owner through a callback. What plays and
// how loud is the owner's business; the device only asks for samples.
#ifndef VEXO_HOST_AUDIO_H
#define VEXO_HOST_AUDIO_H

#include "common/vexo_types.h"

struct HOST_AUDIO_FORMAT {
    INT_S32 rate;      // frames per second
    INT_S32 channels;  // 1 or 2, interleaved left first
    INT_S32 frames;    // frames asked for per pull
};

// Fills frames x channels samples. The SDL device calls it on a thread of
// its own, so whatever it reads must be guarded by the owner.
typedef void (*HOST_AUDIO_PULL)(void* user, INT_S16* samples, INT_S32 frames);

struct HOST_AUDIO {
    const char* name;
    // Opens the default output in exactly the wanted format (the device
    // converts when it has to) and starts pulling. False when there is no
    // device; last_error then says why. One stream at a time.
    bool (*open)(const HOST_AUDIO_FORMAT* wanted, HOST_AUDIO_PULL pull, void* user);
    // Stops and closes; once it returns the callback is never called again.
    void (*close)();
    const char* (*last_error)();
};

extern const HOST_AUDIO sdl_host_audio;
extern const HOST_AUDIO headless_host_audio;

// The device that goes with the back end in use: the headless back end gets
// the headless device, the SDL one SDL's audio.
const HOST_AUDIO* host_audio();
// Puts another device in its place (tests run SDL's dummy driver under the
// headless back end this way); null goes back to the usual choice.
void host_set_audio(const HOST_AUDIO* audio);

// Headless device controls for tests. The device is absent until a test
// makes it present; absent, it fails to open as a machine without sound
// hardware does.
void headless_audio_set_present(bool present);
bool headless_audio_is_open();
// Successful opens since the process started.
INT_S32 headless_audio_open_count();
// The format the stream was opened with; false while closed.
bool headless_audio_format(HOST_AUDIO_FORMAT* out);
// Pulls frames from the open stream into samples (frames x channels) on the
// calling thread; returns the frames pulled, 0 while closed.
INT_S32 headless_audio_pull(INT_S16* samples, INT_S32 frames);

#endif
