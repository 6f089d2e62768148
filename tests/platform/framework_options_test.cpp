/*
 * Exercises the framework's command-line option handling in two ways. The startup test application
 * is run as a headless child process, and its whole output and exit status are compared.
 * process_framework_args is also called in-process against a temporary program path. Options
 * either print a text and end the program, or print and let it go on with those options taken out
 * of the arguments it receives. Lines of vexo_args.txt are appended after the command line, and
 * their options act after the command line's. Expected texts are built from the fixed strings
 * below and from app_run.
 */
#include "foundation/debug_stream.h"
#include "foundation/file_system.h"
#include "platform/app_description.h"
#include "platform/framework_options.h"
#include "platform/system_info.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The expected usage text embeds this path, which is the same text run_app passes as argv[0], so
// "usage: " + APP + USAGE_BODY matches only runs of this exact path.
const std::string APP = std::string(VEXO_TEST_APPS) + "/startup_test_app";

// Printed after "usage: " and the program path, both for --vexo and after an unknown-option error.
// It is compared byte for byte, so any change in the framework's wording must be repeated here.
const char* const USAGE_BODY =
    " [--vexo | --vexo-listdebug | --vexo-showdebug=x | --vexo-varsz | --vexo-varsz-continue | --vexo-info | "
    "--vexo-info-continue ]\n\n"
    "  --vexo                  - show usage and exit\n"
    "  --vexo-listdebug        - list debug channels\n"
    "  --vexo-showdebug=x      - show debug channel x (where x is channel number or \"all\")\n"
    "  --vexo-varsz            - show default var sizes and exit\n"
    "  --vexo-varsz-continue   - show default var sizes and continue\n"
    "  --vexo-info             - show system info and exit\n"
    "  --vexo-info-continue    - show system info and continue\n"
    "  --vexo-version          - show version info and exit\n"
    "  --vexo-version-continue - show version info and continue\n"
    "\n"
    "NOTE: Command line args can be specified one per line in the file vexo_args.txt located next to the "
    "application file.\n\n";

// Expected --vexo-varsz text. The pointer and size_t lines state 8 bytes, so these comparisons
// expect a 64-bit build, as does the "(64 bit)" in version_line.
const char* const SIZES =
    "Standard Varible Sizes\n--------------------\n\n"
    "INT_S8 = 1 bytes (8 bits)\n"
    "INT_U8 = 1 bytes (8 bits)\n"
    "INT_S16 = 2 bytes (16 bits)\n"
    "INT_U16 = 2 bytes (16 bits)\n"
    "INT_S32 = 4 bytes (32 bits)\n"
    "INT_U32 = 4 bytes (32 bits)\n"
    "INT_S64 = 8 bytes (64 bits)\n"
    "INT_U64 = 8 bytes (64 bits)\n"
    "FLOAT_32 = 4 bytes (32 bits)\n"
    "FLOAT_64 = 8 bytes (64 bits)\n"
    "PTR_INT_CAST = 8 bytes (64 bits)\n"
    "PTR = 8 bytes (64 bits)\n"
    "size_t = 8 bytes (64 bits)\n"
    "\n";

// Expected --vexo-listdebug text: nine channels numbered 0 to 8. This is why --vexo-showdebug=9
// below is not found and ALL reports "all 9".
const char* const CHANNELS =
    "ID   Name\n--------------------\n\n"
    " 0   WAV file loading debug\n"
    " 1   Sound Manager Debug\n"
    " 2   Translation Debug\n"
    " 3   VEXO Platform\n"
    " 4   VEXO Modules\n"
    " 5   HTTP Request Trace\n"
    " 6   Default Path Trace\n"
    " 7   Image Class Debug\n"
    " 8   Installer Debug\n"
    "\n";

// The test application's hooks write these around the arguments it gets.
std::string app_run(const std::vector<std::string>& args) {
    // The count includes argv[0]. For {"frames=1", "x"} this gives "main 3", then "arg 1
    // [frames=1]" and "arg 2 [x]".
    std::string out = "fonts start\nmain " + std::to_string(args.size() + 1) + "\n";
    for (size_t i = 0; i < args.size(); i++) out += "arg " + std::to_string(i + 1) + " [" + args[i] + "]\n";
    // The rest of one run through the hooks, from the first frame to shutdown. An exit option must
    // leave all of it out, including "fonts stop".
    return out + "cursor 0\nframe 1\nexit callback\nshutdown\nfonts stop\ncursor 255\n";
}

// argv[0] is the program path as given, followed by the test's arguments. VEXO_HEADLESS=1 goes
// into the child's environment. The result is the status run_process returns, with the captured
// output in out.
int run_app(const std::string& program, const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, {"VEXO_HEADLESS=1"}, out, nullptr);
}

// The expected --vexo-version text. The build date and time come from the framework linked into
// this test, so the comparison holds only when the application reports the same ones.
std::string version_line() {
    return std::string("Startup Test App 1.0 (64 bit) ") + framework_build_date() + " " + framework_build_time() +
           "\n\n";
}

// The process tests: options that end the program, and their texts.
class FRAMEWORK_OPTIONS_PROCESS : public ::testing::Test {
protected:
    TEMP_HOME home;
};

// Each case runs an exit option followed by another argument. --VEXO-LISTDEBUG in upper case shows
// that option names match regardless of case.
TEST_F(FRAMEWORK_OPTIONS_PROCESS, options_that_exit_print_their_text_and_end_with_status_0) {
    struct CASE {
        const char* option;
        std::string text;
    };
    const std::vector<CASE> cases = {
        {"--vexo", "usage: " + APP + USAGE_BODY},
        {"--VEXO-LISTDEBUG", CHANNELS},
        {"--vexo-varsz", SIZES},
        {"--vexo-version", version_line()},
    };
    for (const CASE& c : cases) {
        std::string out;
        // frames=1 after the option: the application must never run.
        EXPECT_EQ(run_app(APP, {c.option, "frames=1"}, &out), 0) << c.option;
        // "fonts start\n" is written before options are handled. Nothing may follow the option's
        // text, so there are no app_run lines and no "fonts stop".
        EXPECT_EQ(out, "fonts start\n" + c.text) << c.option;
    }
}

TEST_F(FRAMEWORK_OPTIONS_PROCESS, options_that_continue_print_before_the_application_and_are_not_passed_on) {
    std::string out;
    // Both continue options, one in mixed case, are taken out. frames=1 and x reach the
    // application as arg 1 and arg 2 in their original order.
    EXPECT_EQ(run_app(APP, {"--vexo-varsz-continue", "frames=1", "--Vexo-Version-Continue", "x"}, &out), 0);
    std::string expected = app_run({"frames=1", "x"});
    // The printouts go right after "fonts start\n" and before "main", in the order their options
    // appear.
    expected.insert(strlen("fonts start\n"), std::string(SIZES) + version_line());
    EXPECT_EQ(out, expected);
}

// Only fixed parts of the real machine's printout are checked: the head, three field labels, the
// tail, and that the application never started.
TEST_F(FRAMEWORK_OPTIONS_PROCESS, information_printout_ends_the_program_and_continue_does_not) {
    std::string out;
    EXPECT_EQ(run_app(APP, {"--vexo-info", "frames=1"}, &out), 0);
    std::string head = "fonts start\nRunning a 64bit application\n\nApp:                     Startup Test App 1.0\n"
                       "Build:                   " +
                       std::string(framework_build_date()) + " " + framework_build_time() + "\n";
    // compare(0, n, head) == 0 means out begins with head.
    EXPECT_EQ(out.compare(0, head.size(), head), 0) << out;
    EXPECT_NE(out.find("\n\nComputer Name:           "), std::string::npos);
    EXPECT_NE(out.find("\nDisk 0 Free:           "), std::string::npos);
    // The disk line printed right before Fullscreen ends with "(/)".
    EXPECT_NE(out.find(" (/)\nFullscreen:              "), std::string::npos);
    const std::string tail = "Disable Logout:         Unsupported\n\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    EXPECT_EQ(out.find("main "), std::string::npos);

    EXPECT_EQ(run_app(APP, {"--VEXO-INFO-CONTINUE", "frames=1"}, &out), 0);
    // The printout is followed directly by the application's own lines, with only frames=1 passed
    // on.
    EXPECT_NE(out.find("Disable Logout:         Unsupported\n\nmain 2\narg 1 [frames=1]\n"), std::string::npos);
    // The option, given in upper case, appears nowhere in the output.
    EXPECT_EQ(out.find("VEXO-INFO"), std::string::npos);
}

TEST_F(FRAMEWORK_OPTIONS_PROCESS, errors_print_and_end_with_a_failure_status) {
    struct CASE {
        const char* option;
        std::string text;
    };
    // Unknown options print the error and then the usage text. For --vexo-showdebug the expected
    // texts show -2 echoed as given, while a non-number and 65539 both become -1. None of them
    // names a channel from 0 to 8, so each ends with "not found".
    const std::vector<CASE> cases = {
        // Only the six-letter prefix in common is still an unknown option.
        {"--vexoextra", "ERROR: Command line option \"--vexoextra\" is not known\n\nusage: " + APP + USAGE_BODY},
        {"--vexo-bogus", "ERROR: Command line option \"--vexo-bogus\" is not known\n\nusage: " + APP + USAGE_BODY},
        {"--vexo-showdebug=9", "Enabling debug channel 9\nERROR: Stream 9 was not found\n\n"},
        {"--vexo-showdebug=-2", "Enabling debug channel -2\nERROR: Stream -2 was not found\n\n"},
        {"--vexo-showdebug=two", "Enabling debug channel -1\nERROR: Stream -1 was not found\n\n"},
        {"--vexo-showdebug=65539", "Enabling debug channel -1\nERROR: Stream -1 was not found\n\n"},
    };
    for (const CASE& c : cases) {
        std::string out;
        // Status 1 instead of 0 marks the failure. The output again begins with "fonts start\n"
        // and carries nothing from the application.
        EXPECT_EQ(run_app(APP, {c.option, "frames=1"}, &out), 1) << c.option;
        EXPECT_EQ(out, "fonts start\n" + c.text) << c.option;
    }
}

TEST_F(FRAMEWORK_OPTIONS_PROCESS, show_debug_enables_and_continues) {
    std::string out;
    // ALL matches in any case and enables every channel, and a later showdebug option still acts.
    // Both options are removed, leaving frames=1 as the only argument passed on.
    EXPECT_EQ(run_app(APP, {"--vexo-showdebug=ALL", "frames=1", "--vexo-showdebug=8"}, &out), 0);
    std::string expected = app_run({"frames=1"});
    // The two messages come in argument order, ahead of the application's output.
    expected.insert(strlen("fonts start\n"), "Enabling all 9 debug channels\nEnabling debug channel 8\n");
    EXPECT_EQ(out, expected);
}

// The arguments file lies beside the program: a copy of the test
// application in a folder of its own.
class ARGUMENTS_FILE : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    std::string program;

    // Copies the test application's bytes into the fresh temporary folder and makes the copy
    // executable with mode 0755. A vexo_args.txt written there then sits beside this copy only,
    // not beside the shared APP.
    void SetUp() override {
        program = dir.file("startup_test_app");
        ASSERT_TRUE(write_file_bytes(program, read_file_bytes(APP)));
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    }
    // Writes the text as bytes with nothing added, so a last line without a newline, as in
    // "frm=x", reaches the program as written.
    void write_arguments(const std::string& text) {
        std::vector<unsigned char> bytes(text.begin(), text.end());
        ASSERT_TRUE(write_file_bytes(dir.file("vexo_args.txt"), bytes));
    }
};

TEST_F(ARGUMENTS_FILE, lines_follow_the_command_line_unchanged_and_options_act_after_its_options) {
    // A 3000-character line checks that a long line comes through whole.
    std::string long_line(3000, 'L');
    write_arguments("-a\n--vexo-version-continue\n\n  two  words \"quoted\" \r\n" + long_line + "\nfrm=x");
    std::string out;
    EXPECT_EQ(run_app(program, {"frames=1", "--vexo-varsz-continue", "cmd"}, &out), 0);
    // The command line's remaining arguments come first, then each file line. The empty line stays
    // as an empty argument, and spaces and quotes are kept. Only the "\r" before the newline is
    // dropped, and the file's --vexo-version-continue is taken out.
    std::string expected = app_run({"frames=1", "cmd", "-a", "", "  two  words \"quoted\" ", long_line, "frm=x"});
    // The sizes text precedes the version text: the file's option acts after the command line's
    // --vexo-varsz-continue.
    expected.insert(strlen("fonts start\n"), std::string(SIZES) + version_line());
    EXPECT_EQ(out, expected);
}

TEST_F(ARGUMENTS_FILE, an_exit_option_in_the_file_ends_the_program) {
    write_arguments("--vexo-listdebug\n");
    std::string out;
    // The exit option comes only from the file. The command line holds just frames=1, yet the run
    // prints the channel list and ends with 0.
    EXPECT_EQ(run_app(program, {"frames=1"}, &out), 0);
    EXPECT_EQ(out, std::string("fonts start\n") + CHANNELS);
}

// In-process: the merged vector and the information printout of a made-up
// machine.
class FRAMEWORK_OPTIONS_CALL : public ::testing::Test {
protected:
    TEMP_DIR dir;
    // Copy of the global description, restored in TearDown so the fields tests change do not reach
    // later tests.
    APP_DESCRIPTION_RECORD saved = APP_DESCRIPTION;

    // The program path points into the temporary folder, where the merge test writes vexo_args.txt
    // for the call to read.
    void SetUp() override { set_program_file_path(dir.file("app").c_str()); }
    // The call with all-null arguments releases what the last call built. The path and the
    // injected system information are then reset and the description restored.
    void TearDown() override {
        process_framework_args(0, nullptr, nullptr, nullptr);
        set_program_file_path(nullptr);
        set_sys_info(nullptr);
        APP_DESCRIPTION = saved;
    }
};

TEST_F(FRAMEWORK_OPTIONS_CALL, merges_file_arguments_after_the_command_line) {
    // The file holds f1, a mixed-case showdebug=3 option and f2, each ending with a newline.
    write_file_bytes(dir.file("vexo_args.txt"), {'f', '1', '\n', '-', '-', 'V', 'E', 'X', 'O', '-', 's', 'h', 'o',
                                                 'w', 'd', 'e', 'b', 'u', 'g', '=', '3', '\n', 'f', '2', '\n'});
    char a0[] = "prog", a1[] = "one", a2[] = "--VeXo-Showdebug=2", a3[] = "two";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    // Both channels start cleared, so the checks below show that the call set them.
    debug_stream_at(2)->flags = 0;
    debug_stream_at(3)->flags = 0;
    // -5 checks that the count is written by the call, not left as it was.
    INT_S32 count = -5;
    char** vector = nullptr;
    testing::internal::CaptureStdout();
    process_framework_args(4, argv, &count, &vector);
    // Channel 2 from the command line is enabled before channel 3 from the file.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Enabling debug channel 2\nEnabling debug channel 3\n");
    // Five entries: prog, one and two from the command line, then f1 and f2 from the file. Both
    // showdebug options are taken out and argv[0] stays first.
    ASSERT_EQ(count, 5);
    const char* expected[] = {"prog", "one", "two", "f1", "f2"};
    for (INT_S32 i = 0; i < count; i++) EXPECT_STREQ(vector[i], expected[i]);
    EXPECT_EQ(vector[1], a1);  // the caller's own texts, not copies
    EXPECT_EQ(debug_stream_at(2)->flags, DEBUG_WRITE_TO_CONSOLE);
    EXPECT_EQ(debug_stream_at(3)->flags, DEBUG_WRITE_TO_CONSOLE);
    // Cleared again so these shared debug streams do not print during later tests.
    debug_stream_at(2)->flags = 0;
    debug_stream_at(3)->flags = 0;

    // A second call starts over: without the file only the command line.
    remove(dir.file("vexo_args.txt").c_str());
    char* short_argv[] = {a0, a3, nullptr};
    process_framework_args(2, short_argv, &count, &vector);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(vector[1], "two");

    // The freeing call leaves the outputs alone.
    process_framework_args(0, nullptr, &count, &vector);
    EXPECT_EQ(count, 2);
}

// Fills the description and a zeroed SYS_INFO, installs it with set_sys_info, and compares the
// whole --vexo-info-continue printout. Fields left at zero give lines such as "Unsupported", "No"
// or an empty OS Build.
TEST_F(FRAMEWORK_OPTIONS_CALL, information_printout_of_a_described_machine) {
    APP_DESCRIPTION.app_name = "Demo";
    APP_DESCRIPTION.exit_message = 1;
    // A non-null icon prints as "Custom".
    static const char* const icon[] = {"1 1 1 1"};
    APP_DESCRIPTION.linux_icon = icon;
    // Only whether the pointer is set shows in the printout: "Present" here and "Yes" for the
    // gesture area below.
    APP_DESCRIPTION.psp_splash_images = &saved;
    APP_DESCRIPTION.psp_flash_leds = 1;
    APP_DESCRIPTION.nds_memory_check = 1;
    APP_DESCRIPTION.touch_mode = 0;
    APP_DESCRIPTION.touch_gesture_area = &saved;
    APP_DESCRIPTION.bits = 64;

    SYS_INFO info;
    memset(&info, 0, sizeof info);
    info.os_type = OS_TYPE_LINUX;
    info.os_version = OS_VERSION_LINUX_64;
    strcpy(info.computer_name, "box");
    info.cpu_count = 2;
    INT_S32 mhz[] = {1800, 2400};
    info.cpu_mhz = mhz;
    info.cpu_type = CPU_TYPE_INTEL;
    info.phys_mb = 4096;
    // Above the 2147483647 limit of a signed 32-bit value, yet printed in full as "3000000000Mb".
    info.virt_mb = 3000000000u;
    info.free_phys_mb = 1024;
    info.free_virt_mb = 2;
    info.system_folders = 1;
    info.disk_count = 2;
    // One free-space value per disk, printed as "Disk 0 Free: 500Mb (/)" and "Disk 1 Free: 7Mb
    // ()".
    INT_S32 free_mb[] = {500, 7};
    info.disk_free_mb = free_mb;
    info.windowed = 1;
    strcpy(info.host_name, "box.example");
    strcpy(info.ip, "10.1.2.3");
    info.mouse = 1;
    info.mouse_buttons = 5;
    // Prints as "Joystick1: Connected", while the "Joystick:" line stays Unsupported.
    info.joystick_on = 1;
    // The record and its arrays are locals of this test. TearDown's set_sys_info(nullptr) stops
    // later calls from using them.
    set_sys_info(&info);

    char a0[] = "prog", a1[] = "--vexo-info-continue";
    char* argv[] = {a0, a1, nullptr};
    INT_S32 count = 0;
    char** vector = nullptr;
    testing::internal::CaptureStdout();
    process_framework_args(2, argv, &count, &vector);
    std::string out = testing::internal::GetCapturedStdout();
    // Only "prog" remains, and the call returns instead of ending the program.
    EXPECT_EQ(count, 1);
    // Lines for fields this test leaves alone, such as the splash time, mouse rate, icon id and
    // touch delays, show what the global description already holds.
    std::string expected = std::string("Running a 64bit application\n\n") +
                           "App:                     Demo\n"
                           "Build:                   " +
                           framework_build_date() + " " + framework_build_time() +
                           "\n"
                           "Exit Msg:                Enabled\n"
                           "Linux Icon:              Custom\n"
                           "PSP Splash Time:         1000\n"
                           "PSP Splash Imgs:         Present\n"
                           "PSP flash_leds:          Yes\n"
                           "GP2X Joystick:           1\n"
                           "GP2X Mouse Rate:         30\n"
                           "GP2X Display Type:       1\n"
                           "Windows IconID:          100\n"
                           "NDS Console:             No\n"
                           "NDS Memory Chk:          Enabled\n"
                           "NDS Rotated:             No\n"
                           "MacOS Show About:        No\n"
                           "MacOS Show Preferences:  No\n"
                           "Touch Mode:              Mouse Only\n"
                           "Touch Decision Delay:    200\n"
                           "Touch Drag Delay:        250\n"
                           "Touch Mouse Wheel Step:  6\n"
                           "Touch Gesture Area Set:  Yes\n"
                           "\n"
                           "Computer Name:           box\n"
                           "OS:                      " +
                           os_type_name(OS_TYPE_LINUX) +
                           "\n"
                           "OS Version:              " +
                           os_version_name(OS_VERSION_LINUX_64) +
                           "\n"
                           "OS Build:                \n"
                           "Desktop Icons:           Unsupported\n"
                           "Desktop Menu:            Unsupported\n"
                           "CPUs:                    2\n"
                           "CPU Type:                " +
                           cpu_type_name(CPU_TYPE_INTEL) +
                           "\n"
                           "CPU 0 Speed:             1800\n"
                           "CPU 1 Speed:             2400\n"
                           "Byte Order:              " +
                           byte_order_name(0) +
                           "\n"
                           "Phy Mem:                 4096Mb\n"
                           "Virt Mem:                3000000000Mb\n"
                           "Free Phy Mem:            1024Mb\n"
                           "Free Virt Mem:           2Mb\n"
                           "System Folders:          Supported\n"
                           "Disks:                   2\n"
                           "Disk 0 Free:           500Mb (/)\n"
                           "Disk 1 Free:           7Mb ()\n"
                           "Fullscreen:              Unsupported\n"
                           "Windowed:                Supported\n"
                           "Optional Window Borders: Unsupported\n"
                           "Window Positioning       Unsupported\n"
                           "Hostame:                box.example\n"
                           "IP:                     10.1.2.3\n"
                           "Hardware Keyboard:      Unsupported\n"
                           "Mouse:                  Supported\n"
                           "Mouse Buttons:          5\n"
                           "Joystick:               Unsupported\n"
                           "Joystick1:              Connected\n"
                           "Multiple Windows:       Unsupported\n"
                           "Speaking Text:          Unsupported\n"
                           "Disable Logout:         Unsupported\n"
                           "\n";
    EXPECT_EQ(out, expected);
}

// Modes 0 to 2 have names, and mode 3 prints an empty name after the label.
TEST_F(FRAMEWORK_OPTIONS_CALL, touch_mode_names_and_one_without_a_name) {
    const char* names[] = {"Mouse Only", "4 Cursor Keys + Mouse Wheel", "2 Cursor Keys + Mouse Wheel", ""};
    char a0[] = "prog", a1[] = "--vexo-info-continue";
    char* argv[] = {a0, a1, nullptr};
    // Each call replaces the vector of the one before, and TearDown releases the last.
    for (INT_U8 mode = 0; mode < 4; mode++) {
        APP_DESCRIPTION.touch_mode = mode;
        INT_S32 count = 0;
        char** vector = nullptr;
        testing::internal::CaptureStdout();
        process_framework_args(2, argv, &count, &vector);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string("Touch Mode:              ") + names[mode] + "\n"), std::string::npos);
    }
}

} // namespace
