// The SDL2 back end, used when a display is up.
#include "host/host_backends.h"

#include "host/linux/sdl_runtime.h"

#include <cstdlib>
#include <cstring>

namespace {

bool video_ready = false;

bool sdl_available() {
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!w || !*w)) return false;
    if (!sdl_runtime_load()) return false;
    if (!video_ready) {
        // SIGTERM is the session's end, which the window layer handles; a
        // close request belongs to the window, not to SDL's quit.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // Only the kind of display that is set is tried: a display that
        // cannot be opened then fails quietly, without a word from a
        // library that was never asked for.
        if (!w || !*w) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        else if (!x || !*x) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        video_ready = true;
    }
    return true;
}

INT_S32 sdl_message_box(const char* caption, const char* text, INT_S32 buttons) {
    SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, HOST_ANSWER_OK, "OK"}};
    SDL_MessageBoxButtonData yes_no[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, HOST_ANSWER_NO, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, HOST_ANSWER_YES, "Yes"}};
    SDL_MessageBoxData data;
    memset(&data, 0, sizeof data);
    data.flags = SDL_MESSAGEBOX_WARNING;
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    if (buttons == HOST_BOX_YES_NO) {
        data.numbuttons = 2;
        data.buttons = yes_no;
    } else {
        data.numbuttons = 1;
        data.buttons = ok;
    }
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0 || hit < 0) {
        return buttons == HOST_BOX_YES_NO ? HOST_ANSWER_NO : HOST_ANSWER_OK;
    }
    return hit;
}

bool sdl_clipboard_set(const char* text) { return SDL_SetClipboardText(text) == 0; }

char* sdl_clipboard_get() {
    if (!SDL_HasClipboardText()) return nullptr;
    char* t = SDL_GetClipboardText();
    if (!t) return nullptr;
    char* copy = strdup(t);
    SDL_free(t);
    return copy;
}

void sdl_pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (sdl_window_event(&event)) continue;
        if (event.type == SDL_QUIT) quit_requested = 1;
    }
    if (host_session_end_pending()) host_deliver_session_end();
}

INT_S32 sdl_wait_events(INT_S32 ms) {
    if (host_session_end_pending()) return HOST_WAIT_INPUT;
    // A null event leaves what arrived on the queue for the next pump.
    return SDL_WaitEventTimeout(nullptr, ms) ? HOST_WAIT_INPUT : HOST_WAIT_TIMEOUT;
}

} // namespace

const HOST_BACKEND sdl_host_backend = {
    "sdl",           sdl_available,     posix_console_write, sdl_message_box,
    sdl_clipboard_set, sdl_clipboard_get, posix_monotonic_ms, posix_sleep_ms,
    sdl_pump_events, sdl_wait_events,
};
