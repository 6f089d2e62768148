// SDL2's audio as the sound device. SDL runs the callback on its own audio
// thread and converts our format to the hardware's when they differ.
#include "host/host_audio.h"

#include "host/linux/sdl_runtime.h"

#include <cstdio>

namespace {

SDL_AudioDeviceID device = 0;
HOST_AUDIO_PULL pull_function = nullptr;
void* pull_user = nullptr;
INT_S32 pull_channels = 2;
char error_text[256] = "";

void set_error(const char* text) { snprintf(error_text, sizeof error_text, "%s", text ? text : ""); }

void sdl_audio_callback(void*, Uint8* stream, int length) {
    INT_S32 frame_bytes = pull_channels * static_cast<INT_S32>(sizeof(INT_S16));
    pull_function(pull_user, reinterpret_cast<INT_S16*>(stream), length / frame_bytes);
}

bool sdl_audio_open(const HOST_AUDIO_FORMAT* wanted, HOST_AUDIO_PULL pull, void* user) {
    if (device != 0) {
        set_error("The audio device is already open");
        return false;
    }
    if (!wanted || !pull || wanted->rate <= 0 || wanted->frames <= 0 || wanted->frames > 65535 ||
        (wanted->channels != 1 && wanted->channels != 2)) {
        set_error("Unsupported audio format");
        return false;
    }
    // Tests may use this device under the headless back end, which never
    // loaded SDL.
    if (!sdl_runtime_load()) {
        set_error("The SDL2 library is not available");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        set_error(SDL_GetError());
        return false;
    }
    pull_function = pull;
    pull_user = user;
    pull_channels = wanted->channels;
    SDL_AudioSpec spec;
    SDL_zero(spec);
    spec.freq = wanted->rate;
    spec.format = AUDIO_S16SYS;
    spec.channels = static_cast<Uint8>(wanted->channels);
    spec.samples = static_cast<Uint16>(wanted->frames);
    spec.callback = sdl_audio_callback;
    // No changes allowed: SDL converts to whatever the hardware takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (device == 0) {
        set_error(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    set_error("");
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void sdl_audio_close() {
    if (device == 0) return;
    // Waits for the audio thread to finish its last callback.
    SDL_CloseAudioDevice(device);
    device = 0;
    pull_function = nullptr;
    pull_user = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* sdl_audio_last_error() { return error_text; }

} // namespace

const HOST_AUDIO sdl_host_audio = {
    "sdl",
    sdl_audio_open,
    sdl_audio_close,
    sdl_audio_last_error,
};
