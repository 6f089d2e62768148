/*
 * Drives the sound layer on the headless audio back end. Each test writes WAV files into a
 * temporary folder and loads them into SOUND_BUFFER or SOUND_MANAGER objects. It then pulls frames
 * from the device stream and checks the mixed interleaved samples. The fixture requires that no
 * buffer exists and the device is closed when a test starts, so every test destroys its buffers
 * before it returns. The device opens with the first live buffer and closes with the last. Debug
 * output and warning boxes are captured so the tests can check what the layer reports.
 */
#include "platform/sound_buffer.h"
#include "platform/sound_manager.h"
#include "platform/sound_mixer.h"

#include "foundation/data_file.h"
#include "foundation/debug_stream.h"
#include "foundation/folder.h"
#include "host/host.h"
#include "host/host_audio.h"
#include "test_support.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class Sound : public ::testing::Test {
protected:
    TEMP_DIR dir;
    FOLDER folder{dir.path().c_str()};

    void SetUp() override {
        // Presence is set before any buffer exists, because constructing a buffer opens the
        // device. Clearing the boxes lets each test count only its own warnings.
        headless_audio_set_present(true);
        headless_clear_boxes();
        // A buffer left alive by an earlier test would keep the device open and shift every count
        // in this test.
        ASSERT_EQ(sound_buffer_count(), 0);
        ASSERT_FALSE(headless_audio_is_open());
    }
    void TearDown() override {
        // The debug flags are global. Resetting them here keeps console output off for the next
        // test, even if this one failed before resetting them itself.
        headless_audio_set_present(false);
        debug_sound_manager.flags = 0;
    }

    void write(const char* name, const std::vector<unsigned char>& bytes) {
        ASSERT_TRUE(write_file_bytes(dir.file(name), bytes));
    }
    // Interleaved left/right samples of the next frames of the device stream.
    static std::vector<INT_S16> pull(INT_S32 frames) {
        // Every sample is first set to 12345, so any sample the mixer leaves unwritten shows up as
        // nonzero. The pull must return every frame asked for.
        std::vector<INT_S16> out(static_cast<size_t>(frames) * 2, 12345);
        EXPECT_EQ(headless_audio_pull(out.data(), frames), frames);
        return out;
    }
    static bool silent(const std::vector<INT_S16>& s) {
        for (INT_S16 v : s)
            if (v != 0) return false;
        return true;
    }
};

TEST_F(Sound, VolumeAndPanBecomeAttenuations) {
    SOUND_BUFFER b;
    EXPECT_EQ(b.get_volume(), 0);
    EXPECT_EQ(b.get_pan(), 0);
    // Volume becomes hundredths of a dB as (v - 100) * 50, clamped to 0 above 100 and to -10000 at
    // 0 or below. For example, 60 gives (60 - 100) * 50 = -2000 and 1 gives -4950.
    struct { INT_S32 in, out; } volumes[] = {{-5, -10000}, {0, -10000}, {1, -4950}, {60, -2000}, {100, 0}, {150, 0}};
    for (auto v : volumes) {
        b.set_volume(v.in);
        EXPECT_EQ(b.get_volume(), v.out) << v.in;
    }
    // Pan is the value times 100, clamped to plus or minus 10000. For example, -7 gives -700 and
    // 101 gives 10000.
    struct { INT_S32 in, out; } pans[] = {{-101, -10000}, {-100, -10000}, {-7, -700}, {50, 5000}, {101, 10000}};
    for (auto p : pans) {
        b.set_pan(p.in);
        EXPECT_EQ(b.get_pan(), p.out) << p.in;
    }
}

TEST_F(Sound, FirstBufferOpensTheDeviceAndTheLastClosesIt) {
    INT_S32 opens = headless_audio_open_count();
    // The debug stream writes to stdout only while this flag is set. The text checked below is its
    // exact output.
    debug_sound_manager.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    {
        SOUND_BUFFER one;
        EXPECT_TRUE(headless_audio_is_open());
        HOST_AUDIO_FORMAT f;
        ASSERT_TRUE(headless_audio_format(&f));
        EXPECT_EQ(f.rate, SOUND_DEVICE_RATE);
        EXPECT_EQ(f.channels, 2);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Buffer index 0 created\nBuffer index 0 destoyed\n");
    debug_sound_manager.flags = 0;
    EXPECT_FALSE(headless_audio_is_open());
    // Each open from the closed state adds one to the count. The two buffers in the next scope
    // share a single open, which brings the total to opens + 2.
    EXPECT_EQ(headless_audio_open_count(), opens + 1);
    {
        SOUND_BUFFER a, b;
        EXPECT_EQ(sound_buffer_count(), 2);
    }
    EXPECT_EQ(headless_audio_open_count(), opens + 2);
    EXPECT_FALSE(headless_audio_is_open());
}

TEST_F(Sound, KnownToneMixesAtItsVolumeAndPan) {
    std::vector<int16_t> tone;
    // The 300 samples form a sine wave peaking at 20000, written mono at the device rate so that
    // no rate conversion applies.
    for (int i = 0; i < 300; i++) tone.push_back(static_cast<int16_t>(20000 * sin(i * 0.1)));
    write("tone.wav", pcm_wav(1, SOUND_DEVICE_RATE, 16, s16_bytes(tone)));
    SOUND_BUFFER b;
    ASSERT_TRUE(b.load(&folder, "tone.wav"));
    EXPECT_EQ(b.loaded, 1);
    // A loaded buffer adds nothing to the mix until play() is called.
    EXPECT_TRUE(silent(pull(64))) << "loaded is not playing";
    b.set_volume(60);  // -20 dB: a tenth
    b.set_pan(-10);    // right side a further -10 dB
    b.play();
    EXPECT_TRUE(b.is_playing());
    std::vector<INT_S16> out = pull(400);
    // Pan -10 becomes -1000, which cuts the right channel a further 10 dB: a factor of 10^-0.5,
    // about 0.316, on top of the 0.1 from volume. The left channel keeps just 0.1.
    const double right = pow(10.0, -0.5);
    for (int i = 0; i < 300; i++) {
        ASSERT_NEAR(out[2 * i], tone[i] * 0.1, 1.0) << i;
        ASSERT_NEAR(out[2 * i + 1], tone[i] * 0.1 * right, 1.0) << i;
    }
    // Frames 300 to 399 fall after the sound ended. A non-looping buffer stops by itself instead
    // of repeating.
    EXPECT_TRUE(silent(std::vector<INT_S16>(out.begin() + 600, out.end())));
    EXPECT_FALSE(b.is_playing());

    // A finished sound plays again from its start; the pan may go the other
    // way, and the full volume gives the samples back as they are.
    b.set_volume(100);
    // Pan 100 becomes +10000. The left channel at -100 dB rounds to 0, and the right channel
    // passes the samples through unchanged.
    b.set_pan(100);
    b.play();
    out = pull(2);
    EXPECT_EQ(out[0], 0);  // left at -100 dB is silence
    EXPECT_EQ(out[1], tone[0]);
    EXPECT_EQ(out[3], tone[1]);
}

TEST_F(Sound, EightBitStereoAtHalfTheRateFillsTwiceTheFrames) {
    // Left +100, right -100 (in 8-bit steps); 10 frames at 22050 Hz.
    std::vector<unsigned char> data;
    // Unsigned 8-bit samples center on 128, so 228 is +100 and 28 is -100. Scaling by 256 gives
    // 25600 and -25600.
    for (int i = 0; i < 10; i++) data.insert(data.end(), {228, 28});
    write("s8.wav", pcm_wav(2, SOUND_DEVICE_RATE / 2, 8, data));
    SOUND_BUFFER b;
    ASSERT_TRUE(b.load(&folder, "s8.wav"));
    b.play();
    // At half the rate each source frame covers two device frames. The 10 frames therefore fill
    // 20, and frames 20 to 23 are silence.
    std::vector<INT_S16> out = pull(24);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(out[2 * i], 25600) << i;
        EXPECT_EQ(out[2 * i + 1], -25600) << i;
    }
    for (int i = 20; i < 24; i++) EXPECT_EQ(out[2 * i], 0) << i;
}

TEST_F(Sound, RateConversionInterpolates) {
    write("ramp.wav", pcm_wav(1, SOUND_DEVICE_RATE / 2, 16, s16_bytes({0, 1000, 2000})));
    SOUND_BUFFER b;
    ASSERT_TRUE(b.load(&folder, "ramp.wav"));
    b.play();
    std::vector<INT_S16> out = pull(7);
    // Half the rate puts an interpolated midpoint between neighbouring samples: 0, 500, 1000,
    // 1500, 2000. The last sample has no successor, so it is held for its second frame before
    // silence.
    const INT_S16 left[] = {0, 500, 1000, 1500, 2000, 2000, 0};
    for (int i = 0; i < 7; i++) EXPECT_EQ(out[2 * i], left[i]) << i;
}

TEST_F(Sound, LoopingRepeatsUntilStoppedAndStopRewinds) {
    write("loop.wav", pcm_wav(1, SOUND_DEVICE_RATE, 16, s16_bytes({100, 200, 300})));
    SOUND_BUFFER b;
    ASSERT_TRUE(b.load(&folder, "loop.wav"));
    // looping is a plain field. Setting it before play() makes the three samples repeat until the
    // buffer is stopped.
    b.looping = 1;
    b.play();
    std::vector<INT_S16> out = pull(7);
    const INT_S16 left[] = {100, 200, 300, 100, 200, 300, 100};
    for (int i = 0; i < 7; i++) EXPECT_EQ(out[2 * i], left[i]) << i;
    EXPECT_TRUE(b.is_playing());
    b.stop();
    EXPECT_FALSE(b.is_playing());
    EXPECT_TRUE(silent(pull(4)));
    b.looping = 0;
    b.play();
    // Looping is cleared first so that this play makes a single pass. Its first frame is sample 0,
    // not the point where the loop was stopped.
    EXPECT_EQ(pull(1)[0], 100) << "stop rewinds to the start";
}

TEST_F(Sound, PlayingBuffersAddUpAndClip) {
    write("loud.wav", pcm_wav(1, SOUND_DEVICE_RATE, 16, s16_bytes({30000, -30000, 1000})));
    SOUND_BUFFER a, b;
    ASSERT_TRUE(a.load(&folder, "loud.wav"));
    ASSERT_TRUE(b.load(&folder, "loud.wav"));
    a.play();
    b.play();
    // The two buffers add. 30000 + 30000 clips to 32767, -60000 clips to -32768, and 1000 + 1000
    // stays 2000.
    std::vector<INT_S16> out = pull(3);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(out[4], 2000);
}

TEST_F(Sound, MoreThanTwoChannelsPlayTheFirstTwo) {
    // Four 16-bit channels: frames of 8 bytes.
    write("quad.wav", wav_file({{"fmt ", wav_format_block(1, 4, SOUND_DEVICE_RATE, SOUND_DEVICE_RATE * 8, 8, 16)},
                                {"data", s16_bytes({1, 2, 3, 4, 5, 6, 7, 8})}}));
    SOUND_BUFFER b;
    ASSERT_TRUE(b.load(&folder, "quad.wav"));
    // channels reports the two channels that are played. block_align keeps the file's 8-byte
    // frame, so the reader steps over channels 3 and 4.
    EXPECT_EQ(b.holder->channels, 2);
    EXPECT_EQ(b.holder->block_align, 8);
    b.play();
    std::vector<INT_S16> out = pull(2);
    // Frames (1,2,3,4) and (5,6,7,8) yield the left/right pairs 1,2 and 5,6.
    EXPECT_EQ(out, (std::vector<INT_S16>{1, 2, 5, 6}));
}

TEST_F(Sound, DataChunkLongerThanTheFileTakesWhatIsThere) {
    // Says a gigabyte, holds three frames and half of a fourth.
    write("cut.wav", wav_file({{"fmt ", wav_format_block(1, 1, SOUND_DEVICE_RATE, SOUND_DEVICE_RATE * 2, 2, 16)},
                               {"data", {10, 0, 20, 0, 30, 0, 40}, 1 << 30}}));
    SOUND_BUFFER b;
    ASSERT_TRUE(b.load(&folder, "cut.wav"));
    // Seven bytes hold three whole 2-byte frames. The odd byte is dropped, and the declared chunk
    // size is not used.
    EXPECT_EQ(b.holder->frames, 3u);
    b.play();
    std::vector<INT_S16> out = pull(4);
    // Mono samples go to both channels. The fourth frame lies past the data and is silent.
    EXPECT_EQ(out, (std::vector<INT_S16>{10, 10, 20, 20, 30, 30, 0, 0}));
}

TEST_F(Sound, FormatsThatCannotPlayAreReported) {
    struct CASE {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* text;
    } cases[] = {
        {"compressed", wav_file({{"fmt ", wav_format_block(2, 1, 8000, 8000, 1, 8)}, {"data", {1, 2}}}),
         "DirectSound ERROR: Bad format"},
        {"24-bit", pcm_wav(1, 8000, 24, {1, 2, 3}), "DirectSound ERROR: Bad format"},
        {"no rate", wav_file({{"fmt ", wav_format_block(1, 1, 0, 0, 1, 8)}, {"data", {1, 2}}}),
         "DirectSound ERROR: Bad format"},
        {"frames smaller than their samples",
         wav_file({{"fmt ", wav_format_block(1, 2, 8000, 8000, 2, 16)}, {"data", {1, 2, 3, 4}}}),
         "DirectSound ERROR: Bad format"},
        {"no samples", pcm_wav(1, 8000, 16, {}), "DirectSound ERROR: Invalid parameter"},
        {"less than a frame", pcm_wav(1, 8000, 16, {7}), "DirectSound ERROR: Invalid parameter"},
    };
    write("good.wav", pcm_wav(1, 8000, 8, {1, 2}));
    SOUND_BUFFER b;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // A good sound is loaded at the start of each round to show that the failed load then
        // drops it.
        ASSERT_TRUE(b.load(&folder, "good.wav"));
        headless_clear_boxes();
        write("bad.wav", c.bytes);
        EXPECT_FALSE(b.load(&folder, "bad.wav"));
        EXPECT_EQ(b.loaded, 0);
        // When the format is rejected, the earlier sample data is released rather than kept.
        EXPECT_EQ(b.holder->data, nullptr) << "the old sound is gone";
        // Each rejection shows exactly one warning box, with the matching error text appended.
        ASSERT_EQ(headless_box_count(), 1);
        EXPECT_EQ(std::string(headless_box(0)),
                  std::string("Warning|WARNING: 0003:\nSound layer was unable to start ") + c.text);
    }
    headless_clear_boxes();
    // Not a WAV file, or no file: false, nothing shown; a file that does
    // not open leaves the sound that was loaded.
    ASSERT_TRUE(b.load(&folder, "good.wav"));
    // A missing file fails before anything is replaced, so loaded stays 1. A file that is not WAV
    // clears the buffer but shows no box.
    EXPECT_FALSE(b.load(&folder, "missing.wav"));
    EXPECT_EQ(b.loaded, 1);
    write("text.wav", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_FALSE(b.load(&folder, "text.wav"));
    EXPECT_EQ(b.loaded, 0);
    EXPECT_EQ(headless_box_count(), 0);
    EXPECT_STREQ(sound_error_text(0x8878000A), "DirectSound ERROR: Allocated");
    EXPECT_STREQ(sound_error_text(0x80004001), "DirectSound ERROR: Unsuppoerted");
    EXPECT_STREQ(sound_error_text(1), "Unknown sound error");
}

TEST_F(Sound, WithoutADeviceEverythingFailsQuietly) {
    // With no device, buffers still construct but the device never opens. Every call must fail or
    // do nothing, and no box may appear.
    headless_audio_set_present(false);
    write("tone.wav", pcm_wav(1, 8000, 8, {1, 2, 3}));
    SOUND_BUFFER b;
    EXPECT_FALSE(sound_device_is_open());
    EXPECT_FALSE(b.load(&folder, "tone.wav"));
    EXPECT_EQ(b.loaded, 0);
    b.play();
    EXPECT_FALSE(b.is_playing());
    b.set_volume(50);
    b.stop();
    SOUND_MANAGER manager;
    manager.start(3);
    EXPECT_EQ(manager.play(&folder, "tone.wav", 100, 0, 0), -1);
    manager.shutdown();
    EXPECT_EQ(headless_box_count(), 0);
}

TEST_F(Sound, PlaysThroughSdlOnItsDummyDriver) {
    // The environment variable is set before the SDL back end is installed, so SDL picks its dummy
    // driver, which needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host_set_audio(&sdl_host_audio);
    std::vector<int16_t> tone(4410, 1000);  // a tenth of a second
    write("tone.wav", pcm_wav(1, SOUND_DEVICE_RATE, 16, s16_bytes(tone)));
    {
        SOUND_MANAGER m;
        m.start(2);
        ASSERT_TRUE(sound_device_is_open());
        // A non-looping play at full volume takes buffer 0. The looping play at volume 40 takes
        // buffer 1.
        EXPECT_EQ(m.play(&folder, "tone.wav", 100, 0, 0), 0);
        EXPECT_EQ(m.play(&folder, "tone.wav", 40, 30, 1), 1);
        // The dummy driver pulls from its own thread, so the test polls with a ten-second limit.
        // The 4410 frames last a tenth of a second.
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m.is_playing(0) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(m.is_playing(0)) << "the device's thread played it to the end";
        // Buffer 1 loops, so it is still playing after buffer 0 has ended.
        EXPECT_TRUE(m.is_playing(1));
    }
    // Leaving the scope destroys the manager and its buffers, and with the last buffer the device
    // closes.
    EXPECT_FALSE(sound_device_is_open());
    host_set_audio(nullptr);
}

TEST_F(Sound, ManagerClampsItsSizeAndPlaysInTheFirstFreeBuffer) {
    SOUND_MANAGER m;
    // start clamps the count to the range 1 to 20, so 0 becomes 1 and 50 becomes 20.
    m.start(0);
    EXPECT_EQ(m.buffer_count, 1);
    m.start(50);
    EXPECT_EQ(m.buffer_count, 20);
    EXPECT_EQ(sound_buffer_count(), 20);
    // Starting again replaces the whole set, so only two buffers remain.
    m.start(2);
    EXPECT_EQ(sound_buffer_count(), 2);

    write("a.wav", pcm_wav(1, SOUND_DEVICE_RATE, 16, s16_bytes({1000, 1000, 1000, 1000})));
    write("b.wav", pcm_wav(1, SOUND_DEVICE_RATE, 16, s16_bytes({7, 7})));
    // Out-of-range values clamp as they do in set_volume and set_pan: 150 gives 0 and -300 gives
    // -10000.
    EXPECT_EQ(m.play(&folder, "a.wav", 150, -300, 1), 0);
    EXPECT_EQ(m.get_buffer(0)->get_volume(), 0);
    EXPECT_EQ(m.get_buffer(0)->get_pan(), -10000);
    // A failed load returns -1 and leaves buffer 1 free, so the next play takes it.
    EXPECT_EQ(m.play(&folder, "missing.wav", 100, 0, 0), -1);
    EXPECT_EQ(m.play(&folder, "b.wav", 100, 0, 0), 1);
    EXPECT_TRUE(m.is_playing(0));
    EXPECT_TRUE(m.is_playing(1));

    // Every buffer busy: nothing is loaded.
    debug_sound_manager.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.play(&folder, "b.wav", 100, 0, 0), -1);
    // The search asks each buffer in index order and gives up once every buffer reports that it is
    // playing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "play() - looking for spare buffer\nis_playing() - buffer 0 ret 1\nis_playing() - buffer 1 ret 1\n");
    debug_sound_manager.flags = 0;
    // b.wav was not reloaded into buffer 1, which still holds its two frames.
    EXPECT_EQ(m.get_buffer(1)->holder->frames, 2u);

    // Buffer 0 loops at the left only; buffer 1 runs out after two frames.
    std::vector<INT_S16> out = pull(3);
    // Buffer 0 gives 1000 on the left only, and buffer 1 gives 7 on both sides, so the first two
    // frames are 1007/7. Then buffer 1 has ended and only 1000/0 remains.
    EXPECT_EQ(out, (std::vector<INT_S16>{1007, 7, 1007, 7, 1000, 0}));
    EXPECT_FALSE(m.is_playing(1));
    EXPECT_EQ(m.play(&folder, "b.wav", 50, 20, 0), 1);
    EXPECT_EQ(m.get_buffer(1)->get_volume(), -2500);
    EXPECT_EQ(m.get_buffer(1)->get_pan(), 2000);

    // The manager's setters clamp the same way: -4 gives -10000 and 1000 gives 10000.
    m.set_volume(0, -4);
    EXPECT_EQ(m.get_buffer(0)->get_volume(), -10000);
    m.set_pan(0, 1000);
    EXPECT_EQ(m.get_buffer(0)->get_pan(), 10000);
    // Index -1 stops every buffer.
    m.stop(-1);
    EXPECT_FALSE(m.is_playing(0));
    EXPECT_FALSE(m.is_playing(1));

    // Indexes outside the set do nothing.
    for (INT_S8 bad : {INT_S8(-2), INT_S8(2), INT_S8(100)}) {
        EXPECT_FALSE(m.is_playing(bad));
        EXPECT_EQ(m.get_buffer(bad), nullptr);
        m.set_volume(bad, 10);
        m.set_pan(bad, 10);
        m.stop(bad);
    }
    // -1 selects all buffers only in stop; get_buffer rejects it.
    EXPECT_EQ(m.get_buffer(-1), nullptr);
    m.shutdown();
    // After shutdown the manager holds no buffers, so play finds no free buffer and returns -1.
    EXPECT_EQ(m.buffer_count, 0);
    EXPECT_EQ(sound_buffer_count(), 0);
    EXPECT_EQ(m.play(&folder, "a.wav", 100, 0, 0), -1);
    EXPECT_FALSE(m.is_playing(0));
}

} // namespace
