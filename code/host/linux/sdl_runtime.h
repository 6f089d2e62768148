// SDL2 loaded at run time: the program starts without the display library
// and its dependencies, and maps them only when a window may open. The back
// end calls SDL by its usual names; here they are routed through a table
// filled by sdl_runtime_load. A new SDL call is one line in VEXO_SDL_CALLS.
#ifndef VEXO_SDL_RUNTIME_H
#define VEXO_SDL_RUNTIME_H

#include <SDL.h>

// Each name here is used twice from this one list: sdl_runtime_load resolves it with dlsym under
// its stringised name, and SDL_RUNTIME gets a pointer field of the same name. Callers reach an
// entry through the table only by its matching #define further down, which is written out by hand.
// If the loaded library lacks any one listed function, loading fails as a whole and no window can
// open, so every entry added here becomes a requirement on the installed SDL.
#define VEXO_SDL_CALLS(X) \
    X(SDL_InitSubSystem) \
    X(SDL_ShowMessageBox) \
    X(SDL_SetClipboardText) \
    X(SDL_HasClipboardText) \
    X(SDL_GetClipboardText) \
    X(SDL_free) \
    X(SDL_PollEvent) \
    X(SDL_WaitEventTimeout) \
    X(SDL_CloseAudioDevice) \
    X(SDL_ConvertPixels) \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_CreateSystemCursor) \
    X(SDL_CreateWindow) \
    X(SDL_DestroyWindow) \
    X(SDL_FreeCursor) \
    X(SDL_FreeSurface) \
    X(SDL_GL_CreateContext) \
    X(SDL_GL_DeleteContext) \
    X(SDL_GL_GetDrawableSize) \
    X(SDL_GL_GetProcAddress) \
    X(SDL_GL_MakeCurrent) \
    X(SDL_GL_SetAttribute) \
    X(SDL_GL_SetSwapInterval) \
    X(SDL_GL_SwapWindow) \
    X(SDL_GetCursor) \
    X(SDL_GetDesktopDisplayMode) \
    X(SDL_GetDisplayMode) \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_GetError) \
    X(SDL_GetKeyFromScancode) \
    X(SDL_GetKeyboardFocus) \
    X(SDL_GetKeyboardState) \
    X(SDL_GetModState) \
    X(SDL_GetMouseState) \
    X(SDL_GetNumDisplayModes) \
    X(SDL_GetWindowBordersSize) \
    X(SDL_GetWindowFlags) \
    X(SDL_GetWindowID) \
    X(SDL_GetWindowSize) \
    X(SDL_GetWindowSurface) \
    X(SDL_HideWindow) \
    X(SDL_JoystickClose) \
    X(SDL_JoystickGetAttached) \
    X(SDL_JoystickGetAxis) \
    X(SDL_JoystickGetButton) \
    X(SDL_JoystickGetHat) \
    X(SDL_JoystickNumAxes) \
    X(SDL_JoystickNumButtons) \
    X(SDL_JoystickNumHats) \
    X(SDL_JoystickOpen) \
    X(SDL_JoystickUpdate) \
    X(SDL_LockSurface) \
    X(SDL_memset) \
    X(SDL_MinimizeWindow) \
    X(SDL_NumJoysticks) \
    X(SDL_OpenAudioDevice) \
    X(SDL_PauseAudioDevice) \
    X(SDL_PushEvent) \
    X(SDL_QuitSubSystem) \
    X(SDL_SetCursor) \
    X(SDL_SetHint) \
    X(SDL_SetWindowBordered) \
    X(SDL_SetWindowDisplayMode) \
    X(SDL_SetWindowFullscreen) \
    X(SDL_SetWindowIcon) \
    X(SDL_SetWindowPosition) \
    X(SDL_SetWindowSize) \
    X(SDL_SetWindowTitle) \
    X(SDL_ShowCursor) \
    X(SDL_ShowWindow) \
    X(SDL_UnlockSurface) \
    X(SDL_UpdateWindowSurfaceRects) \
    X(SDL_WarpMouseInWindow)

// One function pointer per listed call. The global is zero-initialised and is written only when
// loading succeeds, so calls through it are valid only after sdl_runtime_load has returned true.
struct SDL_RUNTIME {
// decltype(&::name) takes the exact type of SDL's own declaration, so each field's signature
// always matches the library. The redirecting #defines come later and are skipped in
// sdl_runtime.cpp, so here the name still means SDL's function.
#define VEXO_SDL_POINTER(name) decltype(&::name) name;
    VEXO_SDL_CALLS(VEXO_SDL_POINTER)
#undef VEXO_SDL_POINTER
};

// Defined in sdl_runtime.cpp and assigned there in one piece once every call has been found.
extern SDL_RUNTIME sdl_runtime;

// Loads the library once; false when it or any call is missing (no window
// can open then).
bool sdl_runtime_load();

#ifndef VEXO_SDL_RUNTIME_INTERNAL
// Outside sdl_runtime.cpp, a call written by its usual SDL name expands to a read of the table
// field, so the back end's code looks like ordinary SDL use. Inside that file these are skipped,
// because table.name and decltype(&::name) there must see the plain names.
#define SDL_InitSubSystem sdl_runtime.SDL_InitSubSystem
#define SDL_ShowMessageBox sdl_runtime.SDL_ShowMessageBox
#define SDL_SetClipboardText sdl_runtime.SDL_SetClipboardText
#define SDL_HasClipboardText sdl_runtime.SDL_HasClipboardText
#define SDL_GetClipboardText sdl_runtime.SDL_GetClipboardText
// Strings from SDL_GetClipboardText are released through this entry, so they go back to the same
// loaded library that allocated them.
#define SDL_free sdl_runtime.SDL_free
#define SDL_PollEvent sdl_runtime.SDL_PollEvent
#define SDL_WaitEventTimeout sdl_runtime.SDL_WaitEventTimeout
#define SDL_CloseAudioDevice sdl_runtime.SDL_CloseAudioDevice
#define SDL_ConvertPixels sdl_runtime.SDL_ConvertPixels
#define SDL_CreateRGBSurfaceWithFormatFrom sdl_runtime.SDL_CreateRGBSurfaceWithFormatFrom
#define SDL_CreateSystemCursor sdl_runtime.SDL_CreateSystemCursor
#define SDL_CreateWindow sdl_runtime.SDL_CreateWindow
#define SDL_DestroyWindow sdl_runtime.SDL_DestroyWindow
#define SDL_FreeCursor sdl_runtime.SDL_FreeCursor
#define SDL_FreeSurface sdl_runtime.SDL_FreeSurface
#define SDL_GL_CreateContext sdl_runtime.SDL_GL_CreateContext
#define SDL_GL_DeleteContext sdl_runtime.SDL_GL_DeleteContext
#define SDL_GL_GetDrawableSize sdl_runtime.SDL_GL_GetDrawableSize
#define SDL_GL_GetProcAddress sdl_runtime.SDL_GL_GetProcAddress
#define SDL_GL_MakeCurrent sdl_runtime.SDL_GL_MakeCurrent
#define SDL_GL_SetAttribute sdl_runtime.SDL_GL_SetAttribute
#define SDL_GL_SetSwapInterval sdl_runtime.SDL_GL_SetSwapInterval
#define SDL_GL_SwapWindow sdl_runtime.SDL_GL_SwapWindow
#define SDL_GetCursor sdl_runtime.SDL_GetCursor
#define SDL_GetDesktopDisplayMode sdl_runtime.SDL_GetDesktopDisplayMode
#define SDL_GetDisplayMode sdl_runtime.SDL_GetDisplayMode
#define SDL_GetDisplayUsableBounds sdl_runtime.SDL_GetDisplayUsableBounds
#define SDL_GetError sdl_runtime.SDL_GetError
#define SDL_GetKeyFromScancode sdl_runtime.SDL_GetKeyFromScancode
#define SDL_GetKeyboardFocus sdl_runtime.SDL_GetKeyboardFocus
#define SDL_GetKeyboardState sdl_runtime.SDL_GetKeyboardState
#define SDL_GetModState sdl_runtime.SDL_GetModState
#define SDL_GetMouseState sdl_runtime.SDL_GetMouseState
#define SDL_GetNumDisplayModes sdl_runtime.SDL_GetNumDisplayModes
#define SDL_GetWindowBordersSize sdl_runtime.SDL_GetWindowBordersSize
#define SDL_GetWindowFlags sdl_runtime.SDL_GetWindowFlags
#define SDL_GetWindowID sdl_runtime.SDL_GetWindowID
#define SDL_GetWindowSize sdl_runtime.SDL_GetWindowSize
#define SDL_GetWindowSurface sdl_runtime.SDL_GetWindowSurface
#define SDL_HideWindow sdl_runtime.SDL_HideWindow
#define SDL_JoystickClose sdl_runtime.SDL_JoystickClose
#define SDL_JoystickGetAttached sdl_runtime.SDL_JoystickGetAttached
#define SDL_JoystickGetAxis sdl_runtime.SDL_JoystickGetAxis
#define SDL_JoystickGetButton sdl_runtime.SDL_JoystickGetButton
#define SDL_JoystickGetHat sdl_runtime.SDL_JoystickGetHat
#define SDL_JoystickNumAxes sdl_runtime.SDL_JoystickNumAxes
#define SDL_JoystickNumButtons sdl_runtime.SDL_JoystickNumButtons
#define SDL_JoystickNumHats sdl_runtime.SDL_JoystickNumHats
#define SDL_JoystickOpen sdl_runtime.SDL_JoystickOpen
#define SDL_JoystickUpdate sdl_runtime.SDL_JoystickUpdate
#define SDL_LockSurface sdl_runtime.SDL_LockSurface
#define SDL_memset sdl_runtime.SDL_memset
#define SDL_MinimizeWindow sdl_runtime.SDL_MinimizeWindow
#define SDL_NumJoysticks sdl_runtime.SDL_NumJoysticks
#define SDL_OpenAudioDevice sdl_runtime.SDL_OpenAudioDevice
#define SDL_PauseAudioDevice sdl_runtime.SDL_PauseAudioDevice
#define SDL_PushEvent sdl_runtime.SDL_PushEvent
#define SDL_QuitSubSystem sdl_runtime.SDL_QuitSubSystem
#define SDL_SetCursor sdl_runtime.SDL_SetCursor
// The back end sets its hints through this entry before SDL_InitSubSystem, which is why
// sdl_available checks sdl_runtime_load before touching any hint.
#define SDL_SetHint sdl_runtime.SDL_SetHint
#define SDL_SetWindowBordered sdl_runtime.SDL_SetWindowBordered
#define SDL_SetWindowDisplayMode sdl_runtime.SDL_SetWindowDisplayMode
#define SDL_SetWindowFullscreen sdl_runtime.SDL_SetWindowFullscreen
#define SDL_SetWindowIcon sdl_runtime.SDL_SetWindowIcon
#define SDL_SetWindowPosition sdl_runtime.SDL_SetWindowPosition
#define SDL_SetWindowSize sdl_runtime.SDL_SetWindowSize
#define SDL_SetWindowTitle sdl_runtime.SDL_SetWindowTitle
#define SDL_ShowCursor sdl_runtime.SDL_ShowCursor
#define SDL_ShowWindow sdl_runtime.SDL_ShowWindow
#define SDL_UnlockSurface sdl_runtime.SDL_UnlockSurface
#define SDL_UpdateWindowSurfaceRects sdl_runtime.SDL_UpdateWindowSurfaceRects
#define SDL_WarpMouseInWindow sdl_runtime.SDL_WarpMouseInWindow
#endif

#endif
