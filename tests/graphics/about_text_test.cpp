#include "graphics/about_text.h"
#include "graphics/image.h"
#include "graphics/raw_image.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

INT_S64 fake_now = 1000;
INT_S64 fake_clock() { return fake_now; }

class FrameRate : public ::testing::Test {
protected:
    void SetUp() override {
        fake_now = 1000;
        set_frame_rate_clock(fake_clock);
        frame_rate_meter_reset();
    }
    void TearDown() override { set_frame_rate_clock(nullptr); }

    // frames - 1 calls in the current second, then the first call of the next.
    INT_U32 second_of(int frames, INT_U32* mn, INT_U32* mx, INT_U32* avg) {
        for (int i = 1; i < frames; ++i) frame_rate_meter(nullptr, nullptr, nullptr);
        ++fake_now;
        return frame_rate_meter(mn, mx, avg);
    }
};

const char* const BUILD_LINE = "Built on [A-Z][a-z]{2} [0-3][0-9] [0-9]{4} at [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n\n";

} // namespace

TEST(AboutText, PartsInOrderWithAndWithoutTheMakerCredit) {
    about_app_name = "Installer 1.14";
    std::string plain = about_text(false);
    std::string credited = about_text(true);
    about_app_name = nullptr;

    std::regex without(std::string("Installer 1\\.14\n") + BUILD_LINE +
                       "This program was developed using the V\\.E\\.X\\.O\\. Development Libraries\\.\n\n"
                       "[^\n]+\n\n[^\n]+");
    EXPECT_TRUE(std::regex_match(plain, without)) << plain;
    std::regex with(std::string("Installer 1\\.14\n") + BUILD_LINE +
                    "This program was developed by [^\n]+ using the V\\.E\\.X\\.O\\. Development Libraries\\.\n\n"
                    "[^\n]+\n\n[^\n]+");
    EXPECT_TRUE(std::regex_match(credited, with)) << credited;
    // The stamp is this build's.
    EXPECT_NE(plain.find(std::string(__DATE__).substr(0, 3)), std::string::npos);
}

TEST(AboutText, LongNameIsCutToFitTheBuffer) {
    std::string name(3000, 'n');
    about_app_name = name.c_str();
    std::string text = about_text(true);
    about_app_name = nullptr;
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.find("\nBuilt on "), text.find_first_not_of('n'));
    EXPECT_NE(text.find("Development Libraries."), std::string::npos);
}

TEST(BuiltInLogos, SizesAndPixels) {
    IMAGE small, wide;
    ASSERT_TRUE(load_small_logo(small));
    ASSERT_TRUE(load_wide_logo(wide));
    EXPECT_EQ(small.width, SMALL_LOGO_WIDTH);
    EXPECT_EQ(small.height, SMALL_LOGO_HEIGHT);
    EXPECT_EQ(wide.width, WIDE_LOGO_WIDTH);
    EXPECT_EQ(wide.height, WIDE_LOGO_HEIGHT);
    // Transparent outside the badge, white at its centre, a ring around it.
    EXPECT_EQ(small.pixels[0], 0x00000000u);
    EXPECT_EQ(small.pixels[37 * small.stride + 40], 0xFFFFFFFFu);
    EXPECT_EQ(small.pixels[37 * small.stride + 40 + 20], 0xFFFAFAF5u);
    EXPECT_EQ(small.pixels[20 * small.stride + 57], 0xFFFF961Eu);
    // The wide logo: transparent corner, the first block of the "V", the bar.
    EXPECT_EQ(wide.pixels[0], 0x00000000u);
    EXPECT_EQ(wide.pixels[14 * wide.stride + 80], 0xFF28283Cu);
    EXPECT_EQ(wide.pixels[70 * wide.stride + 76], 0xFF3C6EDCu);
}

TEST_F(FrameRate, FirstCallAndTheSameSecond) {
    INT_U32 mn = 9, mx = 9, avg = 9;
    EXPECT_EQ(frame_rate_meter(&mn, &mx, &avg), 1u);
    EXPECT_EQ(mn, 1u);
    EXPECT_EQ(mx, 1u);
    EXPECT_EQ(avg, 1u);

    frame_rate_meter_reset();
    EXPECT_STREQ(frame_rate_text(nullptr), "Frame Rate: 1hz (Min 1hz, Max 1hz, Avg 1hz)");
    const char* text = nullptr;
    EXPECT_FALSE(frame_rate_text_if_changed(&text, nullptr));
    EXPECT_STREQ(text, "Frame Rate: 1hz (Min 1hz, Max 1hz, Avg 1hz)");
    EXPECT_EQ(frame_rate_meter(nullptr, nullptr, nullptr), 1u);

    // A new second rebuilds the text with the label.
    for (int i = 0; i < 2; ++i) frame_rate_meter(nullptr, nullptr, nullptr);
    ++fake_now;
    EXPECT_TRUE(frame_rate_text_if_changed(&text, "FPS"));
    // Four more frames after the first second, and this one.
    EXPECT_STREQ(text, "FPS: 5hz (Min 1hz, Max 5hz, Avg 3hz)");
}

TEST_F(FrameRate, StatisticsAndRestarts) {
    INT_U32 mn = 0, mx = 0, avg = 0;
    frame_rate_meter(nullptr, nullptr, nullptr); // second 1000: rate 1
    // 7 frames in the first full second: 1 is below half of 4, a restart.
    EXPECT_EQ(second_of(7, &mn, &mx, &avg), 7u);
    EXPECT_EQ(mn, 0u);
    EXPECT_EQ(mx, 0u);
    EXPECT_EQ(avg, 0u);

    EXPECT_EQ(second_of(30, &mn, &mx, &avg), 30u);
    EXPECT_EQ(second_of(40, &mn, &mx, &avg), 40u);
    EXPECT_EQ(mn, 30u);
    EXPECT_EQ(mx, 40u);
    EXPECT_EQ(avg, 35u);
    // 5 frames: the average 25 halves to 12, above 5: restart.
    EXPECT_EQ(second_of(5, &mn, &mx, &avg), 5u);
    EXPECT_EQ(mn, 0u);
    EXPECT_EQ(avg, 0u);
    // Calls within the second keep returning the last whole second's rate.
    EXPECT_EQ(frame_rate_meter(nullptr, nullptr, nullptr), 5u);
}

TEST_F(FrameRate, SixFramesAfterTheFirstDoNotRestart) {
    INT_U32 mn = 0, mx = 0, avg = 0;
    frame_rate_meter(nullptr, nullptr, nullptr);
    EXPECT_EQ(second_of(6, &mn, &mx, &avg), 6u);
    EXPECT_EQ(mn, 1u);
    EXPECT_EQ(mx, 6u);
    EXPECT_EQ(avg, 3u);
}
