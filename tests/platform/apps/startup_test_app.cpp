// A small application on the platform for the process tests: every hook
// writes a line to standard output, so a test can read back what ran and in
// which order. Words among its arguments choose what it does:
//   frames=N      the frame hook says no on its Nth call (default 3)
//   post-quit=N   frame N queues a quit request (seen by the next pump)
//   close-in=N    frame N queues a quit request and pumps at once, as a
//                 modal wait inside a frame would
//   ticks         time is driven from 1000; each frame line shows it
//   idle=N        sets the idle wait
//   present=N     frame N marks a presented frame
//   window        a main window "exists" from the main hook on
//   exit-box      the exit box is switched on
//   temp          the main hook makes "$TEMP" and a file in it
//   link=PATH     ... and a link inside it to PATH
//   spare         the shutdown hook sets the tick count to 0
//   fatal         the main hook ends the process with a fatal message
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "platform/app_description.h"
#include "platform/event_queue.h"
#include "platform/os_services.h"
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

[[maybe_unused]] const bool described = [] {
    APP_DESCRIPTION.app_name = "Startup Test App 1.0";
    return true;
}();

INT_S32 frame_limit = 3;
INT_S32 post_quit_frame = -1;
INT_S32 close_in_frame = -1;
INT_S32 present_frame = -1;
bool show_ticks = false;
bool spare = false;
INT_S32 frames = 0;
INT_U8 cursor_shape = 255;

void say(const std::string& line) { console_print((line + "\n").c_str()); }

bool quiet_events = false;

struct TRACE_CLIENT : VEXO_EVENT_CLIENT {
    void handle_event(VEXO_EVENT* event) override {
        if (!quiet_events) say("event " + std::to_string(event->code));
    }
};

INT_S32 number_after(const char* arg, const char* prefix) {
    return static_cast<INT_S32>(strtol(arg + strlen(prefix), nullptr, 10));
}

bool starts(const char* arg, const char* prefix) { return strncmp(arg, prefix, strlen(prefix)) == 0; }

void make_temp(const char* link_target) {
    FOLDER temp;
    if (!temp.set("$TEMP", true)) {
        say("temp failed");
        return;
    }
    FILE* f = temp.open_file("scratch.txt", "w");
    if (f) {
        fputs("scratch\n", f);
        fclose(f);
    }
    if (link_target) {
        std::string link = std::string(temp.get_path()) + "/outside";
        if (symlink(link_target, link.c_str()) != 0) say("link failed");
    }
    say("temp made");
}

INT_S32 app_main(INT_S32 count, char** vector) {
    say("main " + std::to_string(count));
    const char* link_target = nullptr;
    bool temp = false;
    for (INT_S32 i = 0; i < count; i++) {
        const char* arg = vector[i];
        if (i > 0) say(std::string("arg ") + std::to_string(i) + " [" + arg + "]");
        if (i == 0) continue;
        if (starts(arg, "frames=")) frame_limit = number_after(arg, "frames=");
        else if (starts(arg, "post-quit=")) post_quit_frame = number_after(arg, "post-quit=");
        else if (starts(arg, "close-in=")) close_in_frame = number_after(arg, "close-in=");
        else if (starts(arg, "present=")) present_frame = number_after(arg, "present=");
        else if (starts(arg, "idle=")) set_idle_wait(number_after(arg, "idle="));
        else if (strcmp(arg, "ticks") == 0) {
            show_ticks = true;
            headless_set_ticks(1000);
        } else if (strcmp(arg, "window") == 0) set_main_window_exists(true);
        else if (strcmp(arg, "exit-box") == 0) APP_DESCRIPTION.exit_message = 1;
        else if (strcmp(arg, "temp") == 0) temp = true;
        else if (starts(arg, "link=")) link_target = arg + 5;
        else if (strcmp(arg, "spare") == 0) spare = true;
        else if (strcmp(arg, "fatal") == 0) fatal_exit("Something went wrong");
    }
    if (temp) make_temp(link_target);
    return 0;
}

bool app_frame() {
    frames++;
    std::string line = "frame " + std::to_string(frames);
    if (show_ticks) line += " t=" + std::to_string(get_tick_count());
    say(line);
    post_event(new VEXO_EVENT{frames, 0, nullptr}, 1);
    if (frames == post_quit_frame) headless_post_quit();
    if (frames == close_in_frame) {
        headless_post_quit();
        message_pump();
    }
    if (frames == present_frame) activity_flag = 1;
    return frames < frame_limit;
}

void app_shutdown() {
    say("shutdown");
    // The last frame's event is still queued; release it unseen.
    quiet_events = true;
    process_events();
    if (spare) headless_set_ticks(0);
}

void app_spare1() { say("spare 1"); }
void app_spare2() { say("spare 2"); }
void on_exit_callback() { say("exit callback"); }

void close_window() {
    say("close window");
    set_main_window_exists(false);
}
INT_U8 get_cursor() { return cursor_shape; }
bool set_cursor(INT_U8 shape, INT_U8) {
    cursor_shape = shape;
    say("cursor " + std::to_string(shape));
    return true;
}
void fonts_start() { say("fonts start"); }
void fonts_stop() { say("fonts stop"); }
const char* about(INT_S32) { return "About the test app"; }

} // namespace

int main(int argc, char** argv) {
    // One stream, so that message boxes (written to standard error without
    // a display) keep their place among the trace lines.
    dup2(1, 2);
    static TRACE_CLIENT trace;
    exit_callback = on_exit_callback;
    platform_module_hooks.close_main_window = close_window;
    platform_module_hooks.get_cursor_shape = get_cursor;
    platform_module_hooks.set_cursor_shape = set_cursor;
    platform_module_hooks.font_system_start = fonts_start;
    platform_module_hooks.font_system_stop = fonts_stop;
    platform_module_hooks.about_text = about;
    APP_HOOKS hooks = {app_main, app_frame, app_shutdown, app_spare1, app_spare2};
    return platform_main(argc, argv, hooks);
}
