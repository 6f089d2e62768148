// The program's life: start-up, the frame loop and the shutdown. An
// application hands its hooks to platform_main from its main() and the
// platform calls nothing else of it.
#ifndef VEXO_STARTUP_H
#define VEXO_STARTUP_H

#include "common/vexo_types.h"
#include "host/host.h"

// The application's hooks; a null hook is not called.
struct APP_HOOKS {
    // Once, with the arguments left after the framework options; the result
    // is not used.
    INT_S32 (*main_hook)(INT_S32 count, char** vector);
    // Once before the loop and once per turn; false ends the loop.
    bool (*frame_hook)();
    // Once, after the loop and the exit callback.
    void (*shutdown_hook)();
    // At the very end, and only when the tick count reads exactly 0 then.
    void (*spare_hook1)();
    void (*spare_hook2)();
};

// What the platform's own later modules (window, cursor, fonts, about text)
// plug in. Each is null until its module sets it, and a step whose hook is
// null is skipped.
struct PLATFORM_MODULE_HOOKS {
    // Closes the main window (called only while one exists).
    void (*close_main_window)();
    // The current cursor shape, 255 = the system's own cursor.
    INT_U8 (*get_cursor_shape)();
    // Records and selects a shape.
    bool (*set_cursor_shape)(INT_U8 shape, INT_U8 only_load);
    void (*font_system_start)();
    void (*font_system_stop)();
    // The about text of the exit box.
    const char* (*about_text)(INT_S32 style);
};
extern PLATFORM_MODULE_HOOKS platform_module_hooks;

const INT_S32 PROGRAM_PATH_SIZE = 2048;
// The executable's full path; element 0 of the argument vector.
extern char program_path[PROGRAM_PATH_SIZE];

// Called once right after the loop ends, before the application's shutdown
// hook; the window manager puts its page-leaving routine here.
typedef void (*EXIT_CALLBACK)();
extern EXIT_CALLBACK exit_callback;

// One pass of the loop's event handling without a frame: queued events,
// pending input, then, unless a frame was just presented, a wait of at most
// the idle wait. Modal waits inside a frame call it to keep the window
// alive. The wait's result when it waited, else the idle wait.
INT_S32 message_pump();

// Start-up, the frame loop and the shutdown; returns 0 for main() to return.
// argv arrives split; element 0 is replaced by the program's own path.
INT_S32 platform_main(INT_S32 argc, char** argv, const APP_HOOKS& hooks);

#endif
