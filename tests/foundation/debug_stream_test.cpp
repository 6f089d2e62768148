/*
 * Exercises the debug-stream registry. It covers the system channels that appear on the first
 * registry call after debug_streams_unregister_system, the settings files read from
 * $USERPREFS/debug when a stream registers and written back when it unregisters, and a registered
 * stream's console, popup, file and rolling-backup output. Each test starts from a reset registry
 * under a temporary home, so settings files written by one test never reach another. Console text
 * is captured from stdout, and popups from the headless box log, which records each box as its
 * title, a '|', then its text.
 */
#include "foundation/debug_stream.h"
#include "foundation/folder.h"
#include "foundation/last_error.h"
#include "host/host.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

// Fixture that gives every test a fresh registry, its own debug folder and one stream it owns.
class DebugStreamTest : public ::testing::Test {
protected:
    // Gives the test its own home folder, under which $USERPREFS, and so every settings file,
    // resolves.
    TEMP_HOME home;
    // Resolved in SetUp; the path, settings and file helpers all build their paths from it.
    FOLDER debug_folder;
    // Zero-initialised stream that tests register under various names; TearDown always unregisters
    // it.
    DEBUG_STREAM stream{};

    void SetUp() override {
        // A fresh registry that reads its settings under this HOME.
        debug_streams_unregister_system();
        // Stops the test at once if the debug folder can't be resolved, since every helper below
        // depends on it.
        ASSERT_TRUE(debug_folder.set("$USERPREFS/debug", true, nullptr, true));
        // Empties the headless box log so popup counts start at zero.
        headless_clear_boxes();
    }
    // Zeroes the flags of the test stream and of every channel still registered before dropping
    // the system channels, because those channels are global objects whose flags would otherwise
    // carry into the next test.
    void TearDown() override {
        stream.flags = 0;
        debug_stream_unregister(&stream);
        for (INT_S16 i = 0; i < debug_stream_count(); i++) debug_stream_at(i)->flags = 0;
        debug_streams_unregister_system();
    }

    std::string path(const char* name) { return debug_folder.get_path(name); }
    // Writes the file the registry reads for a channel, "<channel>_release.cfg"; the text uses
    // CRLF lines, each key followed by its value on a tab-indented line.
    void settings(const char* channel, const std::string& text) {
        std::string name = std::string(channel) + "_release.cfg";
        ASSERT_TRUE(write_file_bytes(path(name.c_str()), std::vector<unsigned char>(text.begin(), text.end())));
    }
    std::string file(const char* name) { return read_file_text(path(name)); }

    // Sends one line through debug_stream_write with stdout captured and returns what reached the
    // console, empty when the flags send nothing there.
    std::string console(const char* source, INT_S32 line, const char* text, bool newline) {
        testing::internal::CaptureStdout();
        debug_stream_write(&stream, source, line, text, newline);
        return testing::internal::GetCapturedStdout();
    }
};

// Registering any stream first brings in the system channels, so the test stream lands at index 9
// behind them.
TEST_F(DebugStreamTest, SystemChannelsComeFirstInTheirOrder) {
    debug_stream_register(&stream, "Test", 0, false);
    const char* names[] = {"WAV file loading debug", "Sound Manager Debug", "Translation Debug",
                           "VEXO Platform",          "VEXO Modules",        "HTTP Request Trace",
                           "Default Path Trace",     "Image Class Debug",   "Installer Debug"};
    // Nine system channels plus the test stream; index 10 is past the end and gives null.
    ASSERT_EQ(debug_stream_count(), 10);
    for (INT_S16 i = 0; i < 9; i++) EXPECT_STREQ(debug_stream_at(i)->name, names[i]);
    EXPECT_EQ(debug_stream_at(9), &stream);
    EXPECT_EQ(debug_stream_at(10), nullptr);
    EXPECT_EQ(debug_stream_find("VEXO Platform"), &debug_platform);
    EXPECT_EQ(debug_stream_find("Default Path Trace"), &debug_default_path_trace);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(debug_stream_find("vexo platform"), nullptr);

    // Unregistering closes the gap, so later channels shift down one index.
    debug_stream_unregister(&debug_sound_manager);
    EXPECT_EQ(debug_stream_count(), 9);
    EXPECT_EQ(debug_stream_at(1), &debug_translation);
    EXPECT_EQ(debug_stream_at(8), &stream);
    // Puts the sound channel back so TearDown finds the registry whole, though it now sits after
    // the test stream.
    debug_stream_register(&debug_sound_manager, "Sound Manager Debug", 0, false);
}

TEST_F(DebugStreamTest, SettingsDecideTheFlags) {
    // No settings file: silent whatever the registration asked.
    debug_stream_register(&stream, "Test", 0xFFF, true);
    EXPECT_EQ(stream.flags, 0);
    EXPECT_EQ(console("a.cpp", 1, "quiet", true), "");
    debug_stream_unregister(&stream);

    // A non-zero value counts as on (write_stream_name is 2); trigger_breakpoint does not reach
    // the flags; write_to_file 0 leaves that bit clear.
    settings("Test", "filename\r\n\tlog.txt\r\nwrite_to_console\r\n\t1\r\nwrite_stream_name\r\n\t2\r\n"
                     "trigger_breakpoint\r\n\t1\r\nfile_rolling_limit\r\n\t7\r\nwrite_to_file\r\n\t0\r\n");
    // With the last argument true the flags come from the file alone: 0 is passed here, yet two
    // bits end up set.
    debug_stream_register(&stream, "Test", 0, true);
    EXPECT_EQ(stream.flags, DEBUG_WRITE_TO_CONSOLE | DEBUG_WRITE_STREAM_NAME);
    EXPECT_STREQ(stream.file_name, "log.txt");
    EXPECT_EQ(stream.rolling_limit, 7);
    debug_stream_unregister(&stream);

    // disabled 1 clears every flag even with write_to_console on; missing keys fall back to the
    // channel name plus ".txt" and a limit of 100.
    settings("Test", "write_to_console\r\n\t1\r\ndisabled\r\n\t1\r\n");
    debug_stream_register(&stream, "Test", 0, true);
    EXPECT_EQ(stream.flags, 0);
    EXPECT_STREQ(stream.file_name, "Test.txt");
    EXPECT_EQ(stream.rolling_limit, 100);
}

TEST_F(DebugStreamTest, SystemChannelReadsItsSettingsFile) {
    // The next registry call registers the system channels, each reading its own settings file, so
    // only the platform channel turns on.
    settings("VEXO Platform", "write_to_console\r\n\t1\r\n");
    EXPECT_EQ(debug_stream_count(), 9);
    EXPECT_EQ(debug_platform.flags, DEBUG_WRITE_TO_CONSOLE);
    EXPECT_EQ(debug_modules.flags, 0);
    // The path-trace channel is off, so no sink is installed.
    EXPECT_EQ(get_path_trace_sink(), nullptr);

    // The path trace is wired to its channel only while that is on.
    debug_streams_unregister_system();
    settings("Default Path Trace", "write_to_console\r\n\t1\r\n");
    debug_streams_register_system();
    ASSERT_EQ(get_path_trace_sink(), debug_default_path_trace_sink);
    testing::internal::CaptureStdout();
    // The sink writes the text as given, with no prefix, since only the console flag is on.
    get_path_trace_sink()("$APP => /x (/x)\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "$APP => /x (/x)\n");
    debug_streams_unregister_system();
    // Dropping the system channels removes the sink again.
    EXPECT_EQ(get_path_trace_sink(), nullptr);
}

TEST_F(DebugStreamTest, LinePrefixes) {
    debug_stream_register(&stream, "Test", 0, false);
    // The stream name and then the code location form the prefix, as "<name>: (file,line) ".
    stream.flags = DEBUG_WRITE_TO_CONSOLE | DEBUG_WRITE_STREAM_NAME | DEBUG_WRITE_CODE_LOCATION;
    EXPECT_EQ(console("src.cpp", 12, "hello", true), "<Test>: (src.cpp,12) hello\n");
    // A null source drops the location, and newline false leaves the line unterminated.
    EXPECT_EQ(console(nullptr, 12, "hello", false), "<Test>: hello");

    testing::internal::CaptureStdout();
    debug_stream_printf(&stream, "x=%d\n", 5);
    // A null format writes nothing.
    debug_stream_printf(&stream, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<Test>: x=5\n");

    stream.flags = DEBUG_WRITE_TO_CONSOLE | DEBUG_WRITE_STREAM_NAME | DEBUG_WRITE_TIME_STAMP;
    std::string line = console("src.cpp", 1, "t", true);
    // The time stamp follows the name as day, date, month, year and time in GMT.
    EXPECT_TRUE(std::regex_match(line, std::regex("<Test>: [A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} "
                                                  "\\d\\d:\\d\\d:\\d\\d GMT t\n")))
        << line;

    // Popup output goes to a box rather than stdout; the stream name becomes the box title and
    // only the location stays in the text.
    stream.flags = DEBUG_WRITE_TO_POPUP_DIALOG | DEBUG_WRITE_STREAM_NAME | DEBUG_WRITE_CODE_LOCATION;
    EXPECT_EQ(console("f.cpp", 3, "boxed", true), "");
    ASSERT_EQ(headless_box_count(), 1);
    EXPECT_STREQ(headless_box(0), "Test|(f.cpp,3) boxed");
}

TEST_F(DebugStreamTest, FileRollsAfterTheLimit) {
    // The limit counts lines: the write after the third moves the file to .bak and starts a new
    // one.
    settings("Test", "write_to_file\r\n\t1\r\nfile_rolling_backup\r\n\t1\r\nfile_rolling_limit\r\n\t3\r\n");
    debug_stream_register(&stream, "Test", 0, true);
    ASSERT_EQ(stream.flags, DEBUG_WRITE_TO_FILE | DEBUG_FILE_ROLLING_BACKUP);
    for (int i = 1; i <= 4; i++) debug_stream_printf(&stream, "line %d\n", i);
    EXPECT_EQ(file("Test.txt.bak"), "line 1\r\nline 2\r\nline 3\r\n");
    EXPECT_EQ(file("Test.txt"), "line 4\r\n");
    for (int i = 5; i <= 8; i++) debug_stream_write(&stream, "x.cpp", i, "w", true);
    EXPECT_EQ(file("Test.txt.bak"), "line 4\r\nw\r\nw\r\n");
    EXPECT_EQ(file("Test.txt"), "w\r\nw\r\n");
}

TEST_F(DebugStreamTest, TruncateOnFirstWriteAndBanner) {
    // Runs once closing the file after each line and once keeping it open; truncation and the
    // header must come out the same either way.
    for (bool keep_open : {false, true}) {
        SCOPED_TRACE(keep_open ? "kept open" : "closed after each line");
        // Old content that the first write must discard.
        ASSERT_TRUE(write_file_bytes(path("Test.txt"), {'o', 'l', 'd', '\r', '\n'}));
        debug_stream_register(&stream, "Test", 0, false);
        stream.flags = DEBUG_WRITE_TO_FILE | DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE | DEBUG_WRITE_FILE_HEADER |
                       (keep_open ? DEBUG_KEEP_FILE_OPEN : 0);
        debug_stream_write(&stream, nullptr, 0, "a", true);
        debug_stream_write(&stream, nullptr, 0, "b", true);
        // first_write is cleared once the first write has truncated the file.
        EXPECT_EQ(stream.first_write, 0);
        // The handle stays open only with DEBUG_KEEP_FILE_OPEN.
        EXPECT_EQ(stream.file != nullptr, keep_open);
        stream.flags = 0;
        // Unregistering closes a file that was kept open.
        debug_stream_unregister(&stream);
        EXPECT_EQ(stream.file, nullptr);
        std::string text = file("Test.txt");
        // Expected: a rule line, the stream name, the write time in GMT, a blank line, then the
        // two lines.
        EXPECT_TRUE(std::regex_match(text, std::regex("======================================\r\n"
                                                      "> Debug stream: Test\r\n"
                                                      "> Written: [A-Z][a-z]{2}, [^\r]* GMT\r\n\r\n"
                                                      "a\r\nb\r\n")))
            << text;
    }
}

TEST_F(DebugStreamTest, UnregisterSavesEveryKey) {
    // Registered without reading settings; unregistering then writes every key in this fixed
    // order, as 1 or 0 per flag plus the filename and limit.
    debug_stream_register(&stream, "Saver", 0, false);
    stream.flags = DEBUG_WRITE_TO_FILE | DEBUG_TRIGGER_BREAKPOINT;
    stream.rolling_limit = 42;
    debug_stream_unregister(&stream);
    EXPECT_EQ(file("Saver_release.cfg"), "filename\r\n\tSaver.txt\r\n"
                                         "disabled\r\n\t0\r\n"
                                         "write_to_console\r\n\t0\r\n"
                                         "write_to_popup_dialog\r\n\t0\r\n"
                                         "write_to_file\r\n\t1\r\n"
                                         "truncate_file_on_first_write\r\n\t0\r\n"
                                         "keep_file_open\r\n\t0\r\n"
                                         "write_file_header\r\n\t0\r\n"
                                         "write_stream_name\r\n\t0\r\n"
                                         "write_code_location\r\n\t0\r\n"
                                         "trigger_breakpoint\r\n\t1\r\n"
                                         "file_rolling_backup\r\n\t0\r\n"
                                         "file_rolling_limit\r\n\t42\r\n");
    // Read back, the saved settings give the same channel (less the bit
    // that is never read).
    debug_stream_register(&stream, "Saver", 0, true);
    // trigger_breakpoint was saved as 1 but is not read back, so only the file bit returns.
    EXPECT_EQ(stream.flags, DEBUG_WRITE_TO_FILE);
    EXPECT_EQ(stream.rolling_limit, 42);
}

TEST_F(DebugStreamTest, UnnamedStreamGetsItsAddress) {
    char expected[64];
    snprintf(expected, sizeof expected, "Debug Stream %p", static_cast<void*>(&stream));
    // A null name and an empty one both give "Debug Stream " plus the stream's address, and find
    // accepts that name.
    debug_stream_register(&stream, nullptr, 0, false);
    EXPECT_STREQ(stream.name, expected);
    debug_stream_unregister(&stream);
    debug_stream_register(&stream, "", 0, false);
    EXPECT_STREQ(stream.name, expected);
    EXPECT_EQ(debug_stream_find(expected), &stream);
}

TEST_F(DebugStreamTest, LastErrorsGoToThePlatformChannel) {
    debug_streams_register_system();
    set_last_error(ERROR_FILE_NOT_FOUND, "a.bin");
    testing::internal::CaptureStdout();
    // The platform channel starts silent, so this first report prints nothing; only the second,
    // with console and location on, reaches stdout.
    report_last_error("code/package", 9);
    debug_platform.flags = DEBUG_WRITE_TO_CONSOLE | DEBUG_WRITE_CODE_LOCATION;
    report_last_error("code/package", 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(code/package,9) Error: Can not open file a.bin as it was not found.\n");
    // Clears the recorded error so it can't leak into later tests.
    clear_last_error();
}

} // namespace
