/*
 * Tests the startup layer both from outside and from inside the process. Most tests run a helper
 * application as a child process with the headless flag in its environment. They compare the lines
 * its hooks print, which record the order of startup, the frame loop, shutdown and exit boxes.
 * Each test gets its own temporary home, so the folders the app makes under .cache stay isolated.
 * The MESSAGE_PUMP tests instead call message_pump in this process with hand-driven ticks, so each
 * wait advances time by an exact amount.
 */
#include "host/host.h"
#include "platform/event_queue.h"
#include "platform/os_services.h"
#include "platform/startup.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string APP = std::string(VEXO_TEST_APPS) + "/startup_test_app";

// The program path becomes argv[0] and may be an alias. The function returns the child's exit code
// and stores its output in out.
int run_app(const std::vector<std::string>& args, std::string* out, const std::string& program = APP) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, {"VEXO_HEADLESS=1"}, out, nullptr);
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat is used so that a symlink counts even when its target is gone.
    return lstat(path.c_str(), &st) == 0;
}

class STARTUP : public ::testing::Test {
protected:
    TEMP_HOME home;
};

TEST_F(STARTUP, hooks_run_through_the_loop_and_shutdown_goes_in_order) {
    std::string out;
    // main receives 4 arguments: the program plus the three given here.
    EXPECT_EQ(run_app({"frames=3", "window", "exit-box"}, &out), 0);
    EXPECT_EQ(out,
              "fonts start\n"
              "main 4\narg 1 [frames=3]\narg 2 [window]\narg 3 [exit-box]\n"
              "cursor 0\n"
              "frame 1\nevent 1\nframe 2\nevent 2\nframe 3\n"
              "exit callback\n"
              "shutdown\n"
              "close window\n"
              "fonts stop\n"
              "cursor 255\n"
              // The exit box comes after the window closed and the fonts stopped.
              "[V.E.X.O. Development Libraries] About the test app\n");
}

TEST_F(STARTUP, loop_ends_on_the_frame_hook_or_a_quit_request) {
    struct CASE {
        std::vector<std::string> args;
        const char* frames;
    };
    const std::vector<CASE> cases = {
        // First frame says no: no event delivery, no pump, straight to shutdown.
        {{"frames=1"}, "frame 1\n"},
        // A quit request seen by the loop's pump: one more frame, then the end.
        {{"frames=9", "post-quit=2"}, "frame 1\nevent 1\nframe 2\nevent 2\nframe 3\n"},
        // A close accepted inside a frame ends the loop when that frame
        // returns, without another pass.
        {{"frames=9", "close-in=2"}, "frame 1\nevent 1\nframe 2\nevent 2\n"},
    };
    for (const CASE& c : cases) {
        std::string out;
        EXPECT_EQ(run_app(c.args, &out), 0);
        // This cuts out the frame and event lines, from just past "cursor 0\n" (9 characters) up
        // to the exit callback line.
        size_t from = out.find("cursor 0\n") + 9;
        size_t to = out.find("exit callback\n");
        ASSERT_NE(to, std::string::npos) << out;
        EXPECT_EQ(out.substr(from, to - from), c.frames) << c.args.back();
        // No window was opened: nothing to close.
        EXPECT_EQ(out.find("close window"), std::string::npos);
    }
}

TEST_F(STARTUP, idle_wait_is_skipped_after_a_presented_frame_and_when_zero) {
    std::string out;
    // With an idle wait of 50, time advances 50 per pass unless the previous frame was presented.
    // Frame 2 is presented, so frame 3 still reads 1050, and frame 4 reads 1100.
    EXPECT_EQ(run_app({"ticks", "frames=4", "present=2"}, &out), 0);
    EXPECT_NE(out.find("frame 1 t=1000\nevent 1\nframe 2 t=1050\nevent 2\nframe 3 t=1050\nevent 3\nframe 4 t=1100\n"),
              std::string::npos)
        << out;
    // An idle wait of 0 never waits, so every frame reads 1000.
    EXPECT_EQ(run_app({"ticks", "idle=0", "frames=3"}, &out), 0);
    EXPECT_NE(out.find("frame 1 t=1000\nevent 1\nframe 2 t=1000\nevent 2\nframe 3 t=1000\n"), std::string::npos)
        << out;
}

TEST_F(STARTUP, spare_hooks_run_only_when_the_tick_count_reads_zero) {
    std::string out;
    EXPECT_EQ(run_app({"frames=1", "spare"}, &out), 0);
    // The spare hooks run last, after the cursor is restored. A run without the spare option shows
    // none of them.
    EXPECT_NE(out.find("shutdown\nfonts stop\ncursor 255\nspare 1\nspare 2\n"), std::string::npos) << out;
    EXPECT_EQ(run_app({"frames=1"}, &out), 0);
    EXPECT_EQ(out.find("spare"), std::string::npos);
}

TEST_F(STARTUP, a_fatal_exit_skips_the_shutdown_and_fails) {
    std::string out;
    // A fatal exit returns 1 before the first frame. Neither the shutdown hook nor the exit
    // callback runs.
    EXPECT_EQ(run_app({"fatal", "frames=1"}, &out), 1);
    EXPECT_NE(out.find("[Fatal Application Exit] Something went wrong\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("frame 1"), std::string::npos);
    EXPECT_EQ(out.find("shutdown"), std::string::npos);
    EXPECT_EQ(out.find("exit callback"), std::string::npos);
}

TEST_F(STARTUP, temporary_folder_is_removed_without_following_links_out_of_it) {
    TEMP_DIR outside;
    ASSERT_TRUE(write_file_bytes(outside.file("keep.txt"), {'k'}));
    const std::string cache = home.path() + "/.cache";
    const std::string root = cache + "/startup_test_app";
    std::string out;
    // The app makes a temp folder that holds a link to the outside folder. Removing the temp
    // folder must delete the link, not what it points to.
    EXPECT_EQ(run_app({"frames=1", "temp", "link=" + outside.path()}, &out), 0);
    EXPECT_NE(out.find("temp made\n"), std::string::npos) << out;
    EXPECT_FALSE(exists(root + "/temp"));
    EXPECT_FALSE(exists(root));
    // This run created .cache itself, so it also removes .cache once the folder is empty.
    EXPECT_FALSE(exists(cache)) << "the cache folder this run made stayed";
    EXPECT_TRUE(exists(outside.file("keep.txt")));

    // Something else in the application's folder keeps the folder.
    ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    ASSERT_TRUE(write_file_bytes(root + "/settings.cfg", {'s'}));
    EXPECT_EQ(run_app({"frames=1", "temp"}, &out), 0);
    EXPECT_FALSE(exists(root + "/temp"));
    EXPECT_TRUE(exists(root + "/settings.cfg"));
}

TEST_F(STARTUP, arguments_arrive_as_internal_text_and_element_0_is_the_real_program) {
    TEMP_DIR dir;
    const std::string alias = dir.file("alias");
    ASSERT_EQ(symlink(APP.c_str(), alias.c_str()), 0);
    std::string out;
    // The input is UTF-8. é fits in a single byte and arrives as one, € does not and arrives in
    // the escape form shown, and the empty and spaced arguments pass through unchanged.
    EXPECT_EQ(run_app({"frames=1", "caf\xC3\xA9", "\xE2\x82\xAC", "", "a b"}, &out, alias), 0);
    EXPECT_NE(out.find("main 6\narg 1 [frames=1]\narg 2 [caf\xE9]\narg 3 [\x01,20AC\x01]\narg 4 []\narg 5 [a b]\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(run_app({"--vexo"}, &out, alias), 0);
    // The usage line names the real program path, not the alias used to start it.
    EXPECT_NE(out.find("usage: " + APP + " ["), std::string::npos) << out;
}

// message_pump in this process, on the headless back end with driven time.
class MESSAGE_PUMP : public ::testing::Test {
protected:
    void SetUp() override {
        // Ticks are driven by hand from 5000, so a wait advances them by exactly its length.
        headless_set_ticks(5000);
        set_idle_wait(50);
        activity_flag = 0;
        quit_requested = 0;
    }
    void TearDown() override {
        // These globals persist between tests, so they are reset here to real time and the default
        // wait.
        headless_use_real_ticks();
        set_idle_wait(50);
        activity_flag = 0;
        quit_requested = 0;
    }
};

// Counts every event delivered to this client.
struct COUNTING_CLIENT : VEXO_EVENT_CLIENT {
    int seen = 0;
    void handle_event(VEXO_EVENT*) override { seen++; }
};

TEST_F(MESSAGE_PUMP, delivers_events_and_waits_up_to_the_idle_wait) {
    COUNTING_CLIENT client;
    post_event(new VEXO_EVENT{7, 0, nullptr}, 1);
    // The one event is delivered. With no activity the pump waits the full idle wait, which moves
    // the ticks from 5000 to 5050.
    EXPECT_EQ(message_pump(), HOST_WAIT_TIMEOUT);
    EXPECT_EQ(client.seen, 1);
    EXPECT_EQ(get_tick_count(), 5050u);
}

TEST_F(MESSAGE_PUMP, skips_the_wait_after_activity_or_with_no_idle_wait) {
    activity_flag = 1;
    // A set activity flag skips the wait and is cleared, and no time passes. With an idle wait of
    // 0 nothing waits either.
    EXPECT_EQ(message_pump(), 50);
    EXPECT_EQ(activity_flag, 0);
    EXPECT_EQ(get_tick_count(), 5000u);
    set_idle_wait(0);
    EXPECT_EQ(message_pump(), 0);
    EXPECT_EQ(get_tick_count(), 5000u);
}

TEST_F(MESSAGE_PUMP, a_queued_quit_request_sets_the_flag) {
    headless_post_quit();
    // Input pending: the wait returns at once.
    EXPECT_EQ(host_backend()->wait_events(50), HOST_WAIT_INPUT);
    EXPECT_EQ(get_tick_count(), 5000u);
    message_pump();
    // The pump reads the queued quit and sets the global flag.
    EXPECT_EQ(quit_requested, 1);
}

} // namespace
