// The audio device follows the back end chosen for the window.
#include "host/host_audio.h"

#include "host/host.h"

namespace {

const HOST_AUDIO* chosen_audio = nullptr;

} // namespace

const HOST_AUDIO* host_audio() {
    if (chosen_audio) return chosen_audio;
    return host_is_headless() ? &headless_host_audio : &sdl_host_audio;
}

void host_set_audio(const HOST_AUDIO* audio) { chosen_audio = audio; }
