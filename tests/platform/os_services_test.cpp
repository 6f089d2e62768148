/*
 * Tests the platform's operating-system services against a headless host. Most tests call a
 * service, check its result, then restore any global setting they changed so later tests see the
 * defaults. The ShellOpen fixture swaps the opener for a recorder script. Each open returns the
 * opener's process id, and opened() waits on that id before reading what the recorder wrote. The
 * shutdown-block test plugs the two hook pointers into local recorders, which share the globals
 * registered and create_ok.
 */
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "host/host.h"
#include "platform/os_services.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes a /bin/sh script to path and makes it executable, so it can stand in for a real program.
void write_script(const std::string& path, const std::string& body) {
    std::string text = "#!/bin/sh\n" + body + "\n";
    ASSERT_TRUE(write_file_bytes(path, std::vector<unsigned char>(text.begin(), text.end())));
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

void set_folder(FOLDER* folder, const std::string& path) {
    // snprintf cuts the path to fit the fixed path buffer and always terminates it.
    snprintf(folder->path, sizeof folder->path, "%s", path.c_str());
}

// Expects the default of 50 and puts it back at the end, so later tests start from the default.
TEST(OsServices, IdleWaitStartsAt50) {
    EXPECT_EQ(get_idle_wait(), 50);
    set_idle_wait(0);
    // Reads the global directly to check that the setter stores the value itself.
    EXPECT_EQ(idle_wait_ms, 0);
    set_idle_wait(50);
    EXPECT_EQ(get_idle_wait(), 50);
}

// The opener is a recorder that writes how many arguments it got and each
// of them, one per line.
class ShellOpen : public ::testing::Test {
protected:
    // Per-test temporary folder that holds the recorder script and its output.
    TEMP_DIR dir;
    std::string out;
    void SetUp() override {
        out = dir.file("out");
        // The output path is wrapped in single quotes, so it must not contain one. "$#" comes
        // first, so the file's first line is the argument count.
        write_script(dir.file("opener"), "printf '%s\\n' \"$#\" \"$@\" > '" + out + "'");
        set_shell_open_program(dir.file("opener").c_str());
    }
    void TearDown() override {
        // Restores the default opener and clears the main-window flag, so the next test starts
        // with no main window.
        set_shell_open_program(nullptr);
        set_main_window_exists(false);
    }
    // Returns "" without waiting when no process was started; EXPECT_GT has already recorded that
    // failure.
    std::string opened(INT_S32 pid) {
        EXPECT_GT(pid, 0);
        if (pid <= 0) return "";
        int status = 0;
        // Waiting for the child first ensures the recorder has finished writing before the file is
        // read.
        waitpid(pid, &status, 0);
        return read_file_text(out);
    }
};

TEST_F(ShellOpen, NothingWithoutAMainWindow) {
    EXPECT_EQ(shell_open("http://example.com/"), 0);
    FOLDER folder;
    set_folder(&folder, dir.path());
    EXPECT_EQ(shell_open_in_folder(&folder, "readme.txt"), 0);
    EXPECT_EQ(shell_open_in_folder(nullptr, "readme.txt"), 0);
    // Gives a wrongly started opener 50 ms to write its file, so an absent file means nothing ran.
    usleep(50000);
    EXPECT_FALSE(access(out.c_str(), F_OK) == 0);
}

TEST_F(ShellOpen, TextIsOneArgumentNeverShellText) {
    set_main_window_exists(true);
    // The count 1 and the verbatim text show that the whole string reached the opener as one
    // argument.
    EXPECT_EQ(opened(shell_open("a b; touch x $(id) 'q'")), "1\na b; touch x $(id) 'q'\n");
    // No file x in the working folder means no shell ever ran the text.
    EXPECT_FALSE(access("x", F_OK) == 0);
    // A leading dash gets "./" in front, so the opener cannot take it for an option.
    EXPECT_EQ(opened(shell_open("-v")), "1\n./-v\n");
    EXPECT_EQ(shell_open(nullptr), 0);
    EXPECT_EQ(shell_open(""), 0);
    // When the opener program does not exist, shell_open gives 0 as it does for null or empty
    // text.
    set_shell_open_program(dir.file("missing").c_str());
    EXPECT_EQ(shell_open("doc.txt"), 0);
}

TEST_F(ShellOpen, InFolderJoinsPathAndName) {
    set_main_window_exists(true);
    FOLDER folder;
    set_folder(&folder, "/srv/docs/");
    // A folder ending in '/' is joined to the name without doubling the slash.
    EXPECT_EQ(opened(shell_open_in_folder(&folder, "read me.txt")), "1\n/srv/docs/read me.txt\n");
    set_folder(&folder, "/srv/docs");
    EXPECT_EQ(opened(shell_open_in_folder(&folder, nullptr)), "1\n/srv/docs\n");
    set_folder(&folder, "/");
    // From the root folder "/" and "etc" the result is "/etc", not "//etc".
    EXPECT_EQ(opened(shell_open_in_folder(&folder, "etc")), "1\n/etc\n");
    // With no folder, the name is passed on by itself.
    EXPECT_EQ(opened(shell_open_in_folder(nullptr, "page.html")), "1\npage.html\n");
    // Internal text reaches the opener as UTF-8, converted once.
    set_folder(&folder, "/srv/caf\xE9");
    EXPECT_EQ(opened(shell_open_in_folder(&folder, "\x01,4E0B,8F7D\x01.txt")), "1\n/srv/café/下载.txt\n");
    EXPECT_EQ(opened(shell_open("na\xEFve.txt")), "1\nnaïve.txt\n");
}

TEST(OsServices, ProgramLocationIsThisExecutable) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    // readlink does not terminate its result; the "- 1" in the size leaves room for this
    // terminator.
    exe[n] = 0;
    std::string full(exe);
    FOLDER folder;
    char name[2048];
    get_program_location(&folder, name, sizeof name);
    // The folder is everything before the last '/' and the name is everything after it.
    EXPECT_EQ(std::string(folder.path), full.substr(0, full.rfind('/')));
    EXPECT_EQ(std::string(name), full.substr(full.rfind('/') + 1));
    char small[5];
    // The folder may be null, and a 5-byte buffer receives the first 4 characters plus a
    // terminator.
    get_program_location(nullptr, small, sizeof small);
    EXPECT_EQ(std::string(small), std::string(name).substr(0, 4));
}

// The system's path is UTF-8; the folder and the name are internal text,
// and lead back to the same file.
TEST(OsServices, ProgramLocationOfAPathBeyondAsciiIsInternalText) {
    // The literal is split after "\xA9" because 'c' is a hex digit and would otherwise join the
    // escape.
    const std::string program = "/tmp/T\xC3\xA9l\xC3\xA9" "chargements/\xE4\xB8\x8B\xE8\xBD\xBD setup";
    set_program_file_path(program.c_str());
    FOLDER folder;
    char name[2048];
    get_program_location(&folder, name, sizeof name);
    // Clears the override right after the call, before any check can fail.
    set_program_file_path(nullptr);
    EXPECT_EQ(std::string(folder.path), "/tmp/T\xE9l\xE9" "chargements");
    EXPECT_EQ(std::string(name), "\x01,4E0B,8F7D\x01 setup");
    // Joining the folder and name and then converting back to UTF-8 must give exactly the path
    // that was set.
    EXPECT_EQ(internal_to_native(folder.get_path(name)), program);
}

// EXPECT_EXIT runs the call in a child process. The script exits with 7 only when it gets no
// arguments, so 7 also shows that spawn_program passes none.
TEST(OsServicesDeathTest, SpawnProgramReplacesTheProcess) {
    TEMP_DIR dir;
    write_script(dir.file("prog"), "[ \"$#\" = 0 ] && exit 7; exit 3");
    FOLDER folder;
    set_folder(&folder, dir.path() + "/");
    EXPECT_EXIT(spawn_program(&folder, "prog"), ::testing::ExitedWithCode(7), "");
    // A folder and a name beyond ASCII, as internal text.
    ASSERT_EQ(mkdir(dir.file("caf\xC3\xA9").c_str(), 0755), 0);
    write_script(dir.file("caf\xC3\xA9/\xE4\xB8\x8B"), "exit 9");
    set_folder(&folder, dir.path() + "/caf\xE9");
    EXPECT_EXIT(spawn_program(&folder, "\x01,4E0B\x01"), ::testing::ExitedWithCode(9), "");
}

TEST(OsServices, SpawnOfAMissingProgramReturns) {
    TEMP_DIR dir;
    FOLDER folder;
    set_folder(&folder, dir.path());
    // A program that cannot be started gives -1 and the test process carries on, with or without a
    // folder.
    EXPECT_EQ(spawn_program(&folder, "missing"), -1);
    EXPECT_EQ(spawn_program(nullptr, "missing"), -1);
}

// Recorders for the shutdown-block hooks: registered keeps the last reason seen, and create_ok
// decides what create reports.
std::string registered;
bool create_ok = true;
bool record_create(const char* reason) {
    registered = reason;
    return create_ok;
}
bool record_destroy() {
    registered = "<none>";
    return true;
}

TEST(OsServices, ShutdownBlockReasonNeedsBothEntryPoints) {
    registered.clear();
    set_shutdown_block_reason("installing");
    // With no hooks installed, setting a reason leaves the block inactive.
    EXPECT_EQ(shutdown_block_active, 0);
    shutdown_block_reason_create = record_create;
    set_shutdown_block_reason("installing");
    // With only the create hook installed, nothing is registered; both hooks are needed.
    EXPECT_EQ(registered, "");

    shutdown_block_reason_destroy = record_destroy;
    set_shutdown_block_reason(std::string(300, 'r').c_str());
    // A 300-character reason reaches the hook cut to 255 characters.
    EXPECT_EQ(registered, std::string(255, 'r'));
    EXPECT_EQ(shutdown_block_active, 1);
    create_ok = false;
    set_shutdown_block_reason("again");
    // When create fails, the block is recorded as inactive.
    EXPECT_EQ(shutdown_block_active, 0);
    create_ok = true;
    set_shutdown_block_reason("again");
    // A null reason calls the destroy hook and leaves the block inactive.
    set_shutdown_block_reason(nullptr);
    EXPECT_EQ(registered, "<none>");
    EXPECT_EQ(shutdown_block_active, 0);
    // Clears the hooks so no other test calls these recorders.
    shutdown_block_reason_create = nullptr;
    shutdown_block_reason_destroy = nullptr;
}

TEST(OsServices, TestsRunHeadless) { EXPECT_TRUE(host_is_headless()); }

TEST(OsServices, ClipboardTextIsCutAndTerminated) {
    EXPECT_FALSE(set_clipboard_text(nullptr));
    ASSERT_TRUE(set_clipboard_text("hello world"));
    EXPECT_TRUE(clipboard_has_text());
    EXPECT_EQ(clipboard_text_length(), 11);
    char small[6];
    EXPECT_TRUE(get_clipboard_text(small, sizeof small));
    EXPECT_STREQ(small, "hello");
    char one[1] = {'x'};
    EXPECT_TRUE(get_clipboard_text(one, 1));
    // A one-byte buffer receives only the terminator.
    EXPECT_EQ(one[0], 0);
    // The length is of our 8-bit text, not of the clipboard's UTF-8.
    ASSERT_TRUE(host_backend()->clipboard_set("na\xC3\xAFve"));
    EXPECT_EQ(clipboard_text_length(), 5);
}

TEST(OsServices, DrivenTicksWrapAt32Bits) {
    // At 0xFFFFFFFF, a 2 ms sleep moves the driven clock to 2^32 + 1, and its low 32 bits give 1.
    headless_set_ticks(0xFFFFFFFFull);
    EXPECT_EQ(get_tick_count(), 0xFFFFFFFFu);
    sleep_ms(2);
    EXPECT_EQ(get_tick_count(), 1u);
    // Goes back to the real clock for the tests that follow.
    headless_use_real_ticks();
}

TEST(OsServices, YesNoBoxAnswersNoUnlessScripted) {
    // With the answer queue cleared the box answers no, and a queued YES is used by the next box.
    headless_clear_answers();
    EXPECT_FALSE(message_box_yes_no("c", "t"));
    headless_queue_answer(HOST_ANSWER_YES);
    EXPECT_TRUE(message_box_yes_no("c", "t"));
}

TEST(OsServices, ConsolePrintAddsNoNewline) {
    testing::internal::CaptureStdout();
    // The return value is the number of characters written: 3 for "abc".
    EXPECT_EQ(console_print("abc"), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abc");
}

} // namespace
