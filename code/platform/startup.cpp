// Start-up, the frame loop and the shutdown.
#include "platform/startup.h"

#include "foundation/data_file.h"
#include "foundation/debug_stream.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "host/host.h"
#include "platform/app_description.h"
#include "platform/event_queue.h"
#include "platform/framework_options.h"
#include "platform/os_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

PLATFORM_MODULE_HOOKS platform_module_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
char program_path[PROGRAM_PATH_SIZE];
EXIT_CALLBACK exit_callback = nullptr;

namespace {

const char* const EXIT_BOX_TITLE = "V.E.X.O. Development Libraries";

// The command line in internal text: one block of texts and the vector that
// points into it (element 0 is program_path, then a null pointer). Kept
// until shutdown, like the merged vector that points into it, so argument
// texts never go stale under the application.
char* command_line_copy = nullptr;
char** command_line_vector = nullptr;

// Arguments reach the program as UTF-8; inside the system text is 8-bit
// with wide-character escapes, as the arguments file is read.
bool copy_command_line(INT_S32 argc, char** argv, INT_S32* count) {
    INT_S32 n = argc > 1 ? argc : 1;
    std::string* converted = new std::string[static_cast<size_t>(n)];
    size_t total = 0;
    for (INT_S32 i = 1; i < n; i++) {
        converted[i] = native_to_internal(argv[i] ? argv[i] : "");
        total += converted[i].size() + 1;
    }
    command_line_copy = static_cast<char*>(malloc(total ? total : 1));
    command_line_vector = static_cast<char**>(malloc(sizeof(char*) * (static_cast<size_t>(n) + 1)));
    if (!command_line_copy || !command_line_vector) {
        delete[] converted;
        return false;
    }
    command_line_vector[0] = program_path;
    char* at = command_line_copy;
    for (INT_S32 i = 1; i < n; i++) {
        memcpy(at, converted[i].c_str(), converted[i].size() + 1);
        command_line_vector[i] = at;
        at += converted[i].size() + 1;
    }
    command_line_vector[n] = nullptr;
    delete[] converted;
    *count = n;
    return true;
}

void free_command_line() {
    free(command_line_copy);
    free(command_line_vector);
    command_line_copy = nullptr;
    command_line_vector = nullptr;
}

// One-shot jobs ("-a", "-d", "-v", "-h") end the process from inside the
// main hook: their temporary folders go as at a normal shutdown.
void before_fatal_exit() { remove_temp_folders(); }

void shut_down(const APP_HOOKS& hooks) {
    if (exit_callback) exit_callback();
    if (hooks.shutdown_hook) hooks.shutdown_hook();
    if (main_window_exists() && platform_module_hooks.close_main_window) platform_module_hooks.close_main_window();
    // The console is standard output here: nothing to release, only flush.
    fflush(stdout);
    if (platform_module_hooks.font_system_stop) platform_module_hooks.font_system_stop();
    if (platform_module_hooks.get_cursor_shape && platform_module_hooks.set_cursor_shape &&
        platform_module_hooks.get_cursor_shape() != 255) {
        platform_module_hooks.set_cursor_shape(255, 0);
    }
    if (APP_DESCRIPTION.exit_message) {
        const char* about = platform_module_hooks.about_text ? platform_module_hooks.about_text(0) : nullptr;
        if (!about) about = APP_DESCRIPTION.app_name ? APP_DESCRIPTION.app_name : "";
        message_box(EXIT_BOX_TITLE, about);
    }
    data_file_buffer_pool(0);
    process_framework_args(0, nullptr, nullptr, nullptr);
    free_command_line();
    remove_temp_folders();
    if (get_tick_count() == 0) {
        if (hooks.spare_hook1) hooks.spare_hook1();
        if (hooks.spare_hook2) hooks.spare_hook2();
    }
    fflush(stdout);
}

} // namespace

INT_S32 message_pump() {
    process_events();
    host_backend()->pump_events();
    // Ctrl-C or a closed terminal ends the run as a request to quit does;
    // platform_main then ends it by that signal.
    if (host_interrupt_signal()) quit_requested = 1;
    INT_S32 result = idle_wait_ms;
    if (idle_wait_ms != 0 && !activity_flag) result = host_backend()->wait_events(idle_wait_ms);
    activity_flag = 0;
    return result;
}

INT_S32 platform_main(INT_S32 argc, char** argv, const APP_HOOKS& hooks) {
    // The system's channels take their numbers first, whatever the link
    // order, so "--vexo-listdebug" and "--vexo-showdebug=" see them.
    debug_streams_register_system();

    host_set_before_fatal_exit(before_fatal_exit);
    host_catch_interrupts(true);

    const char* exe = program_file_path();
    snprintf(program_path, sizeof program_path, "%s", exe ? native_to_internal(exe).c_str() : "");

    // The window is made with its icon when it opens; fonts start here.
    if (platform_module_hooks.font_system_start) platform_module_hooks.font_system_start();
    path_trace_start_up_finished();

    INT_S32 count = 1;
    char* program_only[] = {program_path, nullptr};
    char** vector = program_only;
    if (!copy_command_line(argc, argv, &count)) {
        free_command_line();
        count = 1;
    } else {
        vector = command_line_vector;
    }

    INT_S32 app_count = count;
    char** app_vector = vector;
    process_framework_args(count, vector, &app_count, &app_vector);

    if (hooks.main_hook) hooks.main_hook(app_count, app_vector);

    if (platform_module_hooks.get_cursor_shape && platform_module_hooks.set_cursor_shape &&
        platform_module_hooks.get_cursor_shape() != 0) {
        platform_module_hooks.set_cursor_shape(0, 0);
    }

    // The frame loop: a frame, then events, input and the idle wait, until
    // the frame hook says no or a quit was requested.
    bool running = hooks.frame_hook ? hooks.frame_hook() : false;
    while (running && !quit_requested) {
        message_pump();
        running = hooks.frame_hook();
    }

    shut_down(hooks);
    host_end_if_interrupted();
    host_catch_interrupts(false);
    return 0;
}
