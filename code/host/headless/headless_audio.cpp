// The audio device without sound hardware: the stream is pulled by the test
// that wants to look at the samples, on its own thread.
#include "host/host_audio.h"

#include <cstring>

namespace {

struct HEADLESS_AUDIO {
    // Nobody pulls a stream that no test looks at, so sounds would never end:
    // without a display the machine counts as one without sound.
    bool present = false;
    bool open = false;
    INT_S32 open_count = 0;
    HOST_AUDIO_FORMAT format = {0, 0, 0};
    HOST_AUDIO_PULL pull = nullptr;
    void* user = nullptr;
    const char* error = "";
};

HEADLESS_AUDIO& audio() {
    static HEADLESS_AUDIO* a = new HEADLESS_AUDIO; // lives for the process
    return *a;
}

bool headless_audio_open(const HOST_AUDIO_FORMAT* wanted, HOST_AUDIO_PULL pull, void* user) {
    HEADLESS_AUDIO& a = audio();
    if (!a.present) {
        a.error = "No audio device";
        return false;
    }
    if (a.open) {
        a.error = "The audio device is already open";
        return false;
    }
    if (!wanted || !pull || wanted->rate <= 0 || wanted->frames <= 0 ||
        (wanted->channels != 1 && wanted->channels != 2)) {
        a.error = "Unsupported audio format";
        return false;
    }
    a.format = *wanted;
    a.pull = pull;
    a.user = user;
    a.open = true;
    ++a.open_count;
    a.error = "";
    return true;
}

void headless_audio_close() {
    HEADLESS_AUDIO& a = audio();
    a.open = false;
    a.pull = nullptr;
    a.user = nullptr;
}

const char* headless_audio_last_error() { return audio().error; }

} // namespace

const HOST_AUDIO headless_host_audio = {
    "headless",
    headless_audio_open,
    headless_audio_close,
    headless_audio_last_error,
};

void headless_audio_set_present(bool present) { audio().present = present; }
bool headless_audio_is_open() { return audio().open; }
INT_S32 headless_audio_open_count() { return audio().open_count; }

bool headless_audio_format(HOST_AUDIO_FORMAT* out) {
    if (!audio().open || !out) return false;
    *out = audio().format;
    return true;
}

INT_S32 headless_audio_pull(INT_S16* samples, INT_S32 frames) {
    HEADLESS_AUDIO& a = audio();
    if (!a.open || !samples || frames <= 0) return 0;
    a.pull(a.user, samples, frames);
    return frames;
}
