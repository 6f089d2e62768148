// The host layer on its own: this suite links nothing of ours but the host
// library, so a host that reached up into the foundation would not link.
#include "host/host.h"
#include "host/host_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

TEST(HostLayer, TestsRunHeadless) {
    EXPECT_TRUE(host_is_headless());
    EXPECT_STREQ(host_backend()->name, "headless");
}

TEST(HostLayer, ClipboardHoldsTextInProcess) {
    ASSERT_TRUE(host_backend()->clipboard_set("copied"));
    char* text = host_backend()->clipboard_get();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "copied");
    free(text);
}

TEST(HostLayer, DrivenTicksComeFromTheTest) {
    headless_set_ticks(1000);
    host_backend()->sleep_ms(25);
    EXPECT_EQ(host_backend()->ticks_ms(), 1025u);
    headless_advance_ticks(5);
    EXPECT_EQ(host_backend()->ticks_ms(), 1030u);
    headless_use_real_ticks();
}

TEST(HostLayer, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
    headless_clear_boxes();
    headless_clear_answers();
    headless_queue_answer(HOST_ANSWER_YES);
    EXPECT_EQ(host_backend()->message_box("Caption", "Question?", HOST_BOX_YES_NO), HOST_ANSWER_YES);
    EXPECT_EQ(host_backend()->message_box("Caption", "Again?", HOST_BOX_YES_NO), HOST_ANSWER_NO);
    ASSERT_EQ(headless_box_count(), 2);
    EXPECT_STREQ(headless_box(0), "Caption|Question?");
}

TEST(HostLayer, FoldersFollowHomeAndXdg) {
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string saved_config = config ? config : "";
    setenv("HOME", "/tmp/some-home/", 1);
    unsetenv("XDG_CONFIG_HOME");
    std::string out;
    ASSERT_TRUE(host_home_folder(&out));
    EXPECT_EQ(out, "/tmp/some-home");
    ASSERT_TRUE(host_xdg_folder("XDG_CONFIG_HOME", ".config", &out));
    EXPECT_EQ(out, "/tmp/some-home/.config");
    setenv("XDG_CONFIG_HOME", "/elsewhere/cfg", 1);
    ASSERT_TRUE(host_xdg_folder("XDG_CONFIG_HOME", ".config", &out));
    EXPECT_EQ(out, "/elsewhere/cfg");
    // A relative value is not a folder the user meant.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    ASSERT_TRUE(host_xdg_folder("XDG_CONFIG_HOME", ".config", &out));
    EXPECT_EQ(out, "/tmp/some-home/.config");
    if (config)
        setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", saved_home.c_str(), 1);
}

TEST(HostLayer, ProgramPathIsThisExecutable) {
    std::string path;
    ASSERT_TRUE(host_program_path(&path));
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(access(path.c_str(), X_OK), 0);
    EXPECT_NE(path.find("host_test"), std::string::npos);
}

} // namespace

// The test runner gives every test a home of its own, so a suite that never
// sets one still cannot write into the real home.
TEST(TestEnvironment, HomeAndXdgFoldersAreTemporary) {
    const char* home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::string(home).find("/vexo-home-"), std::string::npos) << home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const char* value = getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(std::string(value).rfind(home, 0), 0u) << name << "=" << value;
    }
}
