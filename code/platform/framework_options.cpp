// Framework options and the arguments file.
#include "platform/framework_options.h"

#include "foundation/debug_stream.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/ptrarray.h"
#include "foundation/text_file.h"
#include "foundation/text_utils.h"
#include "foundation/vexo_string.h"
#include "platform/app_description.h"
#include "platform/os_services.h"
#include "platform/system_info.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Printed line by line, in order, after the usage header.
const char* const USAGE_TEXT[] = {
    "  --vexo                  - show usage and exit\n",
    "  --vexo-listdebug        - list debug channels\n",
    "  --vexo-showdebug=x      - show debug channel x (where x is channel number or \"all\")\n",
    "  --vexo-varsz            - show default var sizes and exit\n",
    "  --vexo-varsz-continue   - show default var sizes and continue\n",
    "  --vexo-info             - show system info and exit\n",
    "  --vexo-info-continue    - show system info and continue\n",
    "  --vexo-version          - show version info and exit\n",
    "  --vexo-version-continue - show version info and continue\n",
    "\n",
    ("NOTE: Command line args can be specified one per line in the file vexo_args.txt located next to the "
     "application file.\n\n"),
};

// Indexed by touch_mode 0 to 2. Any other value prints an empty name.
const char* const TOUCH_MODE_NAMES[] = {"Mouse Only", "4 Cursor Keys + Mouse Wheel", "2 Cursor Keys + Mouse Wheel"};

// Whatever follows the '=' is passed to show_debug.
const char* const SHOW_DEBUG_PREFIX = "--vexo-showdebug=";

// The malloc'd vector last handed out by process_framework_args, freed on the next call. Its
// elements point into the caller's vector and into the file's strings, so both must stay alive
// while it is used.
char** merged_vector = nullptr;

// The file's arguments are VEXO_STRING objects made with new. This callback is how the array frees
// them.
void delete_string(void* item) { delete static_cast<VEXO_STRING*>(item); }

struct FILE_ARGUMENT_LIST : PTRARRAY {
    FILE_ARGUMENT_LIST() { item_free_callback = delete_string; }
};

// Built on first use and kept between calls, so the strings that merged_vector points at stay in
// place until the next process_framework_args clears them.
PTRARRAY& file_arguments() {
    static FILE_ARGUMENT_LIST list;
    return list;
}

// Lets the compiler check the arguments against the format.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void console_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first pass only measures, and the second formats into a buffer of n+1 bytes. The va_copy
    // is needed because the first pass consumes args. A negative n means an encoding error, and
    // then nothing is printed.
    int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n >= 0) {
        std::string text(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(n));
        console_print(text.c_str());
    }
    va_end(again);
}

// Every line is one argument exactly as it stands. A line longer than the
// reader's buffer arrives in pieces; they are joined again.
void read_arguments_file(PTRARRAY& list) {
    FOLDER app;
    // The "$app" folder is where the application file lives, matching the usage note. A missing
    // file adds no arguments.
    app.set("$app");
    TEXT_FILE file;
    if (!file.open(&app, "vexo_args.txt", TEXT_FILE_READ, false)) return;
    for (;;) {
        VEXO_STRING* line = new VEXO_STRING;
        if (!file.read_line_string(line)) {
            delete line;
            break;
        }
        // Keeps appending pieces while the reader reports a cut line. A failed read of a piece
        // stops the joining, and the partial line is still kept.
        while (file.line_cut) {
            VEXO_STRING rest;
            if (!file.read_line_string(&rest)) break;
            line->append(rest.c_str());
        }
        // An argument the list cannot take is deleted here, because ownership passes to the list
        // only when append succeeds.
        if (!list.append(line)) delete line;
    }
    file.close();
}

// The program path is converted to native text and made line-safe before it is printed.
void print_usage(const char* program) {
    console_printf("usage: %s [--vexo | --vexo-listdebug | --vexo-showdebug=x | --vexo-varsz | --vexo-varsz-continue | "
                   "--vexo-info | --vexo-info-continue ]\n\n",
                   line_safe(internal_to_native(program ? program : "")).c_str());
    for (const char* line : USAGE_TEXT) console_print(line);
}

// Channels are numbered by their index, which is the number --vexo-showdebug expects. Missing
// streams are skipped.
void print_debug_channels() {
    console_print("ID   Name\n--------------------\n\n");
    INT_S16 count = debug_stream_count();
    for (INT_S16 i = 0; i < count; i++) {
        DEBUG_STREAM* stream = debug_stream_at(i);
        if (stream) console_printf("%2d   %s\n", i, stream->name);
    }
    console_print("\n");
}

void print_size(const char* name, size_t bytes) {
    console_printf("%s = %d bytes (%d bits)\n", name, static_cast<int>(bytes), static_cast<int>(bytes * 8));
}

void print_variable_sizes() {
    console_print("Standard Varible Sizes\n--------------------\n\n");
    print_size("INT_S8", sizeof(INT_S8));
    print_size("INT_U8", sizeof(INT_U8));
    print_size("INT_S16", sizeof(INT_S16));
    print_size("INT_U16", sizeof(INT_U16));
    print_size("INT_S32", sizeof(INT_S32));
    print_size("INT_U32", sizeof(INT_U32));
    print_size("INT_S64", sizeof(INT_S64));
    print_size("INT_U64", sizeof(INT_U64));
    print_size("FLOAT_32", sizeof(FLOAT_32));
    print_size("FLOAT_64", sizeof(FLOAT_64));
    print_size("PTR_INT_CAST", sizeof(PTR_INT_CAST));
    print_size("PTR", sizeof(void*));
    print_size("size_t", sizeof(size_t));
}

const char* yes_no(INT_U8 flag) { return flag ? "Yes" : "No"; }
const char* enabled(INT_U8 flag) { return flag ? "Enabled" : "Disabled"; }
const char* supported(INT_U8 flag) { return flag ? "Supported" : "Unsupported"; }

// then_exit ends the process after printing, which is the difference between --vexo-info and its
// -continue form.
void print_information(bool then_exit) {
    const APP_DESCRIPTION_RECORD& app = APP_DESCRIPTION;
    console_printf("Running a %dbit application\n\n", app.bits);
    console_printf("App:                     %s\n", app.app_name ? app.app_name : "");
    console_printf("Build:                   %s %s\n", framework_build_date(), framework_build_time());
    console_printf("Exit Msg:                %s\n", enabled(app.exit_message));
    console_printf("Linux Icon:              %s\n", app.linux_icon ? "Custom" : "Default");
    console_printf("PSP Splash Time:         %d\n", app.psp_splash_time);
    console_printf("PSP Splash Imgs:         %s\n", app.psp_splash_images ? "Present" : "Absent");
    console_printf("PSP flash_leds:          %s\n", yes_no(app.psp_flash_leds));
    console_printf("GP2X Joystick:           %d\n", app.gp2x_joystick);
    console_printf("GP2X Mouse Rate:         %d\n", app.gp2x_mouse_rate);
    console_printf("GP2X Display Type:       %d\n", app.gp2x_display_type);
    console_printf("Windows IconID:          %d\n", app.windows_icon_id);
    console_printf("NDS Console:             %s\n", yes_no(app.nds_console));
    console_printf("NDS Memory Chk:          %s\n", enabled(app.nds_memory_check));
    console_printf("NDS Rotated:             %s\n", yes_no(app.nds_rotated));
    console_printf("MacOS Show About:        %s\n", yes_no(app.macos_show_about));
    console_printf("MacOS Show Preferences:  %s\n", yes_no(app.macos_show_preferences));
    console_printf("Touch Mode:              %s\n", app.touch_mode < 3 ? TOUCH_MODE_NAMES[app.touch_mode] : "");
    console_printf("Touch Decision Delay:    %d\n", app.touch_decision_delay);
    console_printf("Touch Drag Delay:        %d\n", app.touch_drag_delay);
    console_printf("Touch Mouse Wheel Step:  %d\n", app.touch_mouse_wheel_step);
    console_printf("Touch Gesture Area Set:  %s\n", yes_no(app.touch_gesture_area != nullptr));
    console_print("\n");

    SYS_INFO info;
    // Zeroed so that any field get_sys_info leaves unset prints as zero or null. free_sys_info
    // releases what it filled.
    memset(&info, 0, sizeof info);
    get_sys_info(&info);
    console_printf("Computer Name:           %s\n", info.computer_name);
    console_printf("OS:                      %s\n", os_type_name(info.os_type));
    console_printf("OS Version:              %s\n", os_version_name(static_cast<INT_S32>(info.os_version)));
    console_printf("OS Build:                %s\n", info.os_build ? info.os_build : "");
    console_printf("Desktop Icons:           %s\n", supported(info.desktop_icons));
    console_printf("Desktop Menu:            %s\n", supported(info.desktop_menu));
    console_printf("CPUs:                    %d\n", info.cpu_count);
    console_printf("CPU Type:                %s\n", cpu_type_name(static_cast<INT_U32>(info.cpu_type)));
    // Prints one speed per CPU, or 0 when no speed array was filled.
    for (INT_S32 i = 0; i < info.cpu_count; i++)
        console_printf("CPU %d Speed:             %d\n", i, info.cpu_mhz ? info.cpu_mhz[i] : 0);
    console_printf("Byte Order:              %s\n", byte_order_name(info.byte_order));
    // The sizes are unsigned; a signed print would show a large one negative.
    console_printf("Phy Mem:                 %uMb\n", static_cast<unsigned>(info.phys_mb));
    console_printf("Virt Mem:                %uMb\n", static_cast<unsigned>(info.virt_mb));
    console_printf("Free Phy Mem:            %uMb\n", static_cast<unsigned>(info.free_phys_mb));
    console_printf("Free Virt Mem:           %uMb\n", static_cast<unsigned>(info.free_virt_mb));
    console_printf("System Folders:          %s\n", supported(info.system_folders));
    console_printf("Disks:                   %d\n", info.disk_count);
    for (INT_S32 i = 0; i < info.disk_count; i++) {
        const char* root = drive_root_text(i);
        console_printf("Disk %d Free:           %dMb (%s)\n", i, info.disk_free_mb ? info.disk_free_mb[i] : 0,
                       root ? root : "");
    }
    console_printf("Fullscreen:              %s\n", supported(info.fullscreen));
    console_printf("Windowed:                %s\n", supported(info.windowed));
    console_printf("Optional Window Borders: %s\n", supported(info.window_borders));
    console_printf("Window Positioning       %s\n", supported(info.window_positioning));
    console_printf("Hostame:                %s\n", info.host_name);
    console_printf("IP:                     %s\n", info.ip);
    console_printf("Hardware Keyboard:      %s\n", supported(info.hardware_keyboard));
    console_printf("Mouse:                  %s\n", supported(info.mouse));
    console_printf("Mouse Buttons:          %d\n", info.mouse_buttons);
    console_printf("Joystick:               %s\n", supported(info.joystick));
    console_printf("Joystick1:              %s\n", info.joystick_on ? "Connected" : "Disconnected");
    console_printf("Multiple Windows:       %s\n", supported(info.multiple_windows));
    console_printf("Speaking Text:          %s\n", supported(info.speaking_text));
    console_printf("Disable Logout:         %s\n", supported(info.disable_logout));
    console_print("\n");
    free_sys_info(&info);
    if (then_exit) fatal_exit(nullptr);
}

void print_version() {
    console_printf("%s (%d bit) %s %s\n", APP_DESCRIPTION.app_name ? APP_DESCRIPTION.app_name : "",
                   APP_DESCRIPTION.bits, framework_build_date(), framework_build_time());
    console_print("\n");
}

// The channel number of a "--vexo-showdebug=" value; -1 for anything that is
// not a 16-bit number, which no channel has.
INT_S32 channel_number(const char* value) {
    // "7" gives 7. "7x", "", " " and "40000" all give -1, as strtol must consume the whole text
    // and stay within 16 bits.
    if (!value[0]) return -1;
    char* end = nullptr;
    errno = 0;
    long n = strtol(value, &end, 10);
    if (errno != 0 || *end != 0 || end == value || n < INT16_MIN || n > INT16_MAX) return -1;
    return static_cast<INT_S32>(n);
}

void show_debug(const char* value) {
    INT_S16 count = debug_stream_count();
    // "all" is matched case-insensitively and turns on console output for every existing stream.
    if (strcasecmp(value, "all") == 0) {
        console_printf("Enabling all %d debug channels\n", count);
        for (INT_S16 i = 0; i < count; i++) {
            DEBUG_STREAM* stream = debug_stream_at(i);
            if (stream) stream->flags |= DEBUG_WRITE_TO_CONSOLE;
        }
        return;
    }
    INT_S32 number = channel_number(value);
    console_printf("Enabling debug channel %d\n", number);
    // A number outside 0 to count-1, including -1, finds no stream and ends the process with
    // status 1.
    DEBUG_STREAM* stream = number < 0 || number >= count ? nullptr : debug_stream_at(static_cast<INT_S16>(number));
    if (!stream) {
        console_printf("ERROR: Stream %d was not found\n\n", number);
        // A channel that is not there is an error: the status says so.
        fatal_exit_with_status(1);
    }
    stream->flags |= DEBUG_WRITE_TO_CONSOLE;
}

// Names match whole and case-insensitively, except showdebug, which matches by prefix. The
// -continue forms print and return, while the plain forms end the process.
void handle_option(const char* arg, const char* program) {
    if (strcasecmp(arg, "--vexo") == 0) {
        print_usage(program);
        fatal_exit(nullptr);
    } else if (strcasecmp(arg, "--vexo-listdebug") == 0) {
        print_debug_channels();
        fatal_exit(nullptr);
    } else if (strncasecmp(arg, SHOW_DEBUG_PREFIX, strlen(SHOW_DEBUG_PREFIX)) == 0) {
        show_debug(arg + strlen(SHOW_DEBUG_PREFIX));
    } else if (strcasecmp(arg, "--vexo-varsz") == 0 || strcasecmp(arg, "--vexo-varsz-continue") == 0) {
        print_variable_sizes();
        console_print("\n");
        if (strcasecmp(arg, "--vexo-varsz") == 0) fatal_exit(nullptr);
    } else if (strcasecmp(arg, "--vexo-info") == 0 || strcasecmp(arg, "--vexo-info-continue") == 0) {
        print_information(strcasecmp(arg, "--vexo-info") == 0);
    } else if (strcasecmp(arg, "--vexo-version") == 0 || strcasecmp(arg, "--vexo-version-continue") == 0) {
        print_version();
        if (strcasecmp(arg, "--vexo-version") == 0) fatal_exit(nullptr);
    } else {
        console_printf("ERROR: Command line option \"%s\" is not known\n\n", arg);
        print_usage(program);
        // An unknown option is an error: the status says so.
        fatal_exit_with_status(1);
    }
}

} // namespace

// __DATE__ and __TIME__ are the compile date and time of this file.
const char* framework_build_date() { return __DATE__; }
const char* framework_build_time() { return __TIME__; }

// Any previous merged vector is freed and the file arguments are cleared first. A null vector
// returns without touching new_count or new_vector.
void process_framework_args(INT_S32 count, char** vector, INT_S32* new_count, char*** new_vector) {
    free(merged_vector);
    merged_vector = nullptr;
    PTRARRAY& file_args = file_arguments();
    file_args.clear();
    if (!vector) return;

    read_arguments_file(file_args);

    if (count < 0) count = 0;
    // Allocates at least one slot, so a total of 0 still yields a non-null vector and new_count 0.
    size_t total = static_cast<size_t>(count) + static_cast<size_t>(file_args.count);
    merged_vector = static_cast<char**>(malloc(sizeof(char*) * (total ? total : 1)));
    // If allocation fails, the caller's own vector and count come back unfiltered, and the file's
    // arguments are ignored.
    if (!merged_vector) {
        if (new_count) *new_count = count;
        if (new_vector) *new_vector = vector;
        return;
    }

    const char* program = count > 0 ? vector[0] : "";
    INT_S32 merged = 0;
    // Command-line arguments come first, then the file's lines. For "app --vexo-version-continue
    // data", with the file line "-x", the version is printed and the result is app, data, -x with
    // a count of 3.
    for (size_t i = 0; i < total; i++) {
        char* arg = i < static_cast<size_t>(count)
                        ? vector[i]
                        : static_cast<VEXO_STRING*>(file_args.items[i - static_cast<size_t>(count)])->text;
        if (!arg) arg = const_cast<char*>("");
        // Any argument starting with "--vexo", in any case, is handled and dropped. "--vexology"
        // therefore counts as an unknown option and ends the process with status 1.
        if (strncasecmp(arg, "--vexo", 6) != 0) {
            merged_vector[merged++] = arg;
            continue;
        }
        handle_option(arg, program);
    }
    if (new_count) *new_count = merged;
    if (new_vector) *new_vector = merged_vector;
}
