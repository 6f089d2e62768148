// The audio devices on their own. The SDL device runs on SDL's dummy driver,
// which pulls on its audio thread at the stream's pace and plays nothing.
#include "host/host.h"
#include "host/host_audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Each PULLS records what fill saw. calls and frames are atomic because the SDL device runs fill
// on its own audio thread while the test thread polls them.
struct PULLS {
    std::atomic<int> calls{0};
    std::atomic<int> frames{0};
    INT_S16 value = 0;
};

// Writes value into frames * 2 samples, two interleaved channels per frame, which matches every
// open here. It then stores the last frame count and counts the call.
void fill(void* user, INT_S16* samples, INT_S32 frames) {
    PULLS* p = static_cast<PULLS*>(user);
    for (INT_S32 i = 0; i < frames * 2; i++) samples[i] = p->value;
    p->frames = frames;
    p->calls++;
}

TEST(HostAudio, TestsGetTheHeadlessDeviceAbsentUntilAsked) {
    EXPECT_EQ(host_audio(), &headless_host_audio);
    HOST_AUDIO_FORMAT wanted = {22050, 2, 512};
    PULLS pulls;
    // Before any presence is set, opening the headless device fails.
    EXPECT_FALSE(headless_host_audio.open(&wanted, fill, &pulls));
}

TEST(HostAudio, HeadlessStreamIsPulledByTheCaller) {
    const HOST_AUDIO* a = &headless_host_audio;
    PULLS pulls;
    pulls.value = -7;
    HOST_AUDIO_FORMAT wanted = {22050, 2, 512};
    std::vector<INT_S16> out(20, 1);
    // A pull with no open stream returns 0 frames.
    EXPECT_EQ(headless_audio_pull(out.data(), 10), 0) << "nothing while closed";

    // With the device marked absent, open fails, leaves a non-empty error and keeps the stream
    // closed.
    headless_audio_set_present(false);
    EXPECT_FALSE(a->open(&wanted, fill, &pulls));
    EXPECT_STRNE(a->last_error(), "");
    EXPECT_FALSE(headless_audio_is_open());
    headless_audio_set_present(true);

    // Three channels are refused even while the device is present.
    HOST_AUDIO_FORMAT odd = {22050, 3, 512};
    EXPECT_FALSE(a->open(&odd, fill, &pulls));

    // The open count is compared relative to what earlier tests left behind.
    INT_S32 opens = headless_audio_open_count();
    ASSERT_TRUE(a->open(&wanted, fill, &pulls));
    EXPECT_EQ(headless_audio_open_count(), opens + 1);
    EXPECT_FALSE(a->open(&wanted, fill, &pulls)) << "one stream at a time";
    HOST_AUDIO_FORMAT got;
    ASSERT_TRUE(headless_audio_format(&got));
    EXPECT_EQ(got.rate, 22050);
    EXPECT_EQ(got.channels, 2);
    // Pulling 10 frames calls fill once with 10 and fills all 20 samples, 10 frames by 2 channels,
    // with -7.
    EXPECT_EQ(headless_audio_pull(out.data(), 10), 10);
    EXPECT_EQ(pulls.calls, 1);
    EXPECT_EQ(pulls.frames, 10);
    EXPECT_EQ(out, std::vector<INT_S16>(20, -7));
    a->close();
    EXPECT_FALSE(headless_audio_is_open());
    // After close, a pull returns 0 without calling fill, so calls stays at 1.
    EXPECT_EQ(headless_audio_pull(out.data(), 10), 0);
    EXPECT_EQ(pulls.calls, 1);
    // Leaves the device absent again for the tests that follow.
    headless_audio_set_present(false);
}

TEST(HostAudio, SdlStreamRunsOnTheDummyDriver) {
    // Set before open so SDL picks the dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const HOST_AUDIO* a = &sdl_host_audio;
    PULLS pulls;
    // A buffer of zero frames is refused.
    HOST_AUDIO_FORMAT bad = {44100, 2, 0};
    EXPECT_FALSE(a->open(&bad, fill, &pulls));

    HOST_AUDIO_FORMAT wanted = {44100, 2, 256};
    ASSERT_TRUE(a->open(&wanted, fill, &pulls)) << a->last_error();
    EXPECT_FALSE(a->open(&wanted, fill, &pulls)) << "one stream at a time";
    // Polls every 5 ms for up to five seconds until three callbacks arrive, so a slow machine
    // still passes but a stalled audio thread fails.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pulls.calls < 3 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(pulls.calls, 3);
    // Each callback asks for the 256 frames that were requested.
    EXPECT_EQ(pulls.frames, 256);
    a->close();
    // The count must not move during 30 ms after close, so close stops the callbacks.
    int after = pulls.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(pulls.calls, after) << "no pull after close";

    // Opens again after a close.
    ASSERT_TRUE(a->open(&wanted, fill, &pulls)) << a->last_error();
    a->close();
}

} // namespace
