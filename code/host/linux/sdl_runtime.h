// SDL2 loaded at run time: the program starts without the display library
// and its dependencies, and maps them only when a window may open. The back
// end calls SDL by its usual names; here they are routed through a table
// filled by sdl_runtime_load. A new SDL call is one line in VEXO_SDL_CALLS.
#ifndef VEXO_SDL_RUNTIME_H
#define VEXO_SDL_RUNTIME_H

#include <SDL.h>

#define VEXO_SDL_CALLS(X)                                                                                              \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_ShowMessageBox)                                                                                              \
    X(SDL_SetClipboardText)                                                                                            \
    X(SDL_HasClipboardText)                                                                                            \
    X(SDL_GetClipboardText)                                                                                            \
    X(SDL_free)                                                                                                        \
    X(SDL_PollEvent)                                                                                                   \
    X(SDL_WaitEventTimeout)

struct SDL_RUNTIME {
#define VEXO_SDL_POINTER(name) decltype(&::name) name;
    VEXO_SDL_CALLS(VEXO_SDL_POINTER)
#undef VEXO_SDL_POINTER
};

extern SDL_RUNTIME sdl_runtime;

// Loads the library once; false when it or any call is missing (no window
// can open then).
bool sdl_runtime_load();

#ifndef VEXO_SDL_RUNTIME_INTERNAL
#define SDL_InitSubSystem sdl_runtime.SDL_InitSubSystem
#define SDL_ShowMessageBox sdl_runtime.SDL_ShowMessageBox
#define SDL_SetClipboardText sdl_runtime.SDL_SetClipboardText
#define SDL_HasClipboardText sdl_runtime.SDL_HasClipboardText
#define SDL_GetClipboardText sdl_runtime.SDL_GetClipboardText
#define SDL_free sdl_runtime.SDL_free
#define SDL_PollEvent sdl_runtime.SDL_PollEvent
#define SDL_WaitEventTimeout sdl_runtime.SDL_WaitEventTimeout
#endif

#endif
