/*
 * Checks the host layer as it runs under tests without a display: clipboard copies are cut to the
 * buffer, the tick counter can be driven by hand, yes/no answers can be scripted, and printing
 * adds no newline.
 */
#include "host.h"
#include "os_services.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Host, TestsRunHeadless) { EXPECT_TRUE(host_is_headless()); }

TEST(Host, ClipboardTextIsCutAndTerminated) {
    EXPECT_FALSE(set_clipboard_text(nullptr));
    ASSERT_TRUE(set_clipboard_text("hello world"));
    EXPECT_TRUE(clipboard_has_text());
    EXPECT_EQ(clipboard_text_length(), 11);
    char small[6];
    // A 6-byte buffer gets the first 5 characters and the terminator, and the call still reports
    // success.
    EXPECT_TRUE(get_clipboard_text(small, sizeof small));
    EXPECT_STREQ(small, "hello");
    char one[1] = {'x'};
    EXPECT_TRUE(get_clipboard_text(one, 1));
    EXPECT_EQ(one[0], 0);
}

TEST(Host, DrivenTicksWrapAt32Bits) {
    // 0xFFFFFFFF plus the 2 ms slept wraps to 1, so the driven counter is 32 bits and sleep_ms
    // advances it.
    headless_set_ticks(0xFFFFFFFFull);
    EXPECT_EQ(get_tick_count(), 0xFFFFFFFFu);
    sleep_ms(2);
    EXPECT_EQ(get_tick_count(), 1u);
    headless_use_real_ticks();
}

TEST(Host, YesNoBoxAnswersNoUnlessScripted) {
    headless_clear_answers();
    EXPECT_FALSE(message_box_yes_no("c", "t"));
    headless_queue_answer(HOST_ANSWER_YES);
    EXPECT_TRUE(message_box_yes_no("c", "t"));
}

TEST(Host, ConsolePrintAddsNoNewline) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(console_print("abc"), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abc");
}

} // namespace
