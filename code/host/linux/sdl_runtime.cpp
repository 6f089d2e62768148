/*
 * Loads SDL2 with dlopen at most once per process and fills the shared table with every call named
 * in VEXO_SDL_CALLS, recording the outcome so later calls return it at once.
 * VEXO_SDL_RUNTIME_INTERNAL comes before the header so the SDL names here stay SDL's own
 * declarations.
 */
#define VEXO_SDL_RUNTIME_INTERNAL
#include "host/linux/sdl_runtime.h"

#include <dlfcn.h>

SDL_RUNTIME sdl_runtime;

namespace {

enum LOAD_STATE { NOT_TRIED, LOADED, MISSING };
LOAD_STATE state = NOT_TRIED;

} // namespace

bool sdl_runtime_load() {
    if (state != NOT_TRIED) return state == LOADED;
    // Set before any attempt, so each failure below leaves MISSING and is never retried.
    state = MISSING;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) library = dlopen("libSDL2.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    // Filled locally and copied to sdl_runtime only after every entry resolved, so the shared
    // table is never half filled.
    SDL_RUNTIME table;
#define VEXO_SDL_RESOLVE(name)                                                                                         \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, #name));                                        \
    if (!table.name) {                                                                                                 \
        dlclose(library);                                                                                              \
        return false;                                                                                                  \
    }
    VEXO_SDL_CALLS(VEXO_SDL_RESOLVE)
#undef VEXO_SDL_RESOLVE
    sdl_runtime = table;
    state = LOADED;
    return true;
}
