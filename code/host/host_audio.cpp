// The audio device follows the back end chosen for the window.
#include "host/host_audio.h"

#include "host/host.h"

const HOST_AUDIO* host_audio() {
    return host_is_headless() ? &headless_host_audio : &sdl_host_audio;
}
