// Progress bars: the texts for a value, where the fill lies at chosen values
// (colours and skins, across and upright), labels, clipping at the screen's
// edge, the overlay animation and the event service of long tasks.
#include "wm_harness.h"

#include "controls/progress_bar.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>

namespace {

const COLOUR GREY = 0xFF808080;
const COLOUR BLUE = 0xFF0000FF;
const COLOUR GREEN = 0xFF00FF00;
const COLOUR RED = 0xFFFF0000;
const COLOUR WHITE = 0xFFFFFFFF;
const COLOUR BACK = 0xFF102030;

// Pictures the cache loader hands out by name: solid colour, given size.
struct PICTURE {
    INT_S16 w, h;
    COLOUR c;
};
std::map<std::string, PICTURE> pictures;

bool test_loader(IMAGE* image, FOLDER*, const char* name, INT_S16 w, INT_S16 h) {
    auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    image->set_size(it->second.w, it->second.h);
    for (INT_S32 i = 0; i < it->second.h * image->stride; ++i) image->pixels[i] = it->second.c;
    if (w != -1 || h != -1) image->scale(w, h, false);
    return true;
}

int pumps = 0;
INT_S32 count_pump() { return ++pumps; }

class ProgressBar : public ::testing::Test {
protected:
    WM_HARNESS h{160, 60};
    IMAGE_CACHE_LOADER saved_loader = image_cache_loader;

    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    ProgressBar() {
        h.set_background(BACK);
        pictures.clear();
        image_cache_loader = test_loader;
    }
    ~ProgressBar() override {
        h.wm().screens[0]->clear(true, true);
        global_image_cache.clear();
        image_cache_loader = saved_loader;
        progress_bar_message_pump = message_pump_of_platform;
    }

    // A plain bar of colours: gaps 2, trough style 6 (2 pixels), no bevel on
    // the fill, no text.
    WM_PROGRESS_BAR* plain(INT_S16 x, INT_S16 y, INT_S16 w, INT_S16 hh, INT_S32 range, INT_U8 flags,
                           const char* label = nullptr) {
        WM_PROGRESS_BAR* bar = new WM_PROGRESS_BAR();
        bar->init(x, y, w, hh, label, range, &GREY, &WHITE, &BLUE, static_cast<INT_U8>(flags | 0x10), 255, -1, -1, 2,
                  2, 2, 2);
        bar->text_colour = COLOUR_INVISIBLE;
        h.wm().screens[0]->add_child(bar, false);
        return bar;
    }

    // The last column from x0 on row y that shows the colour.
    INT_S32 last_column(INT_S16 x0, INT_S16 y, COLOUR c) {
        INT_S32 last = -1;
        for (INT_S16 px = x0; px < h.screen().width; ++px)
            if (h.pixel(px, y) == c) last = px;
        return last;
    }

    INT_S32 (*message_pump_of_platform)() = progress_bar_message_pump;
};

TEST_F(ProgressBar, TextsForValueAndRange) {
    struct CASE {
        INT_S32 range, value;
        const char* done;
        const char* left;
    } cases[] = {
        {100, 0, "0%", "100%"},   {100, 50, "50%", "50%"},  {100, 100, "100%", "0%"},
        {200, 50, "25%", "75%"},  {200, 150, "75%", "25%"}, {0, 7, "100%", "0%"},
        {200, 250, "100%", "0%"}, {200, -10, "0%", "100%"},
    };
    WM_PROGRESS_BAR bar;
    for (const CASE& c : cases) {
        bar.range = c.range;
        bar.value = c.value;
        char done[24], left[24];
        bar.percent_texts(done, left, sizeof done);
        EXPECT_STREQ(done, c.done) << c.range << " " << c.value;
        EXPECT_STREQ(left, c.left) << c.range << " " << c.value;
    }
}

TEST_F(ProgressBar, SettingsRecordDefaultsAreThePositionalDefaults) {
    // 255 font and -1 sizes and gaps: the screen's font, half the glyph
    // width at the sides, the spare height split above and below.
    WM_PROGRESS_BAR positional;
    positional.init(10, 10, 100, 40, "Copy", 100, &GREY, &WHITE, &BLUE, 0, 255, -1, -1, -1, -1, -1, -1);
    WM_PROGRESS_BAR recorded;
    WM_PROGRESS_BAR_SETTINGS settings;
    settings.x = settings.y = 10;
    settings.width = 100;
    settings.height = 40;
    settings.label_text = "Copy";
    settings.range = 100;
    settings.background = &GREY;
    settings.label_colour = &WHITE;
    settings.bar = &BLUE;
    recorded.init(settings);
    EXPECT_EQ(recorded.font_id, positional.font_id);
    EXPECT_EQ(recorded.font_x_sz, positional.font_x_sz);
    EXPECT_EQ(recorded.font_y_sz, positional.font_y_sz);
    EXPECT_EQ(recorded.left_gap, positional.left_gap);
    EXPECT_EQ(recorded.right_gap, positional.right_gap);
    EXPECT_EQ(recorded.top_gap, positional.top_gap);
    EXPECT_EQ(recorded.bottom_gap, positional.bottom_gap);
    EXPECT_EQ(recorded.bar_colour, BLUE);
    EXPECT_EQ(recorded.label_colour, WHITE);
    EXPECT_STREQ(recorded.label, "Copy");
    ASSERT_GT(40, positional.font_y_sz);
    EXPECT_EQ(positional.top_gap, (40 - positional.font_y_sz) / 2);
}

TEST_F(ProgressBar, FillFollowsTheValueAcross) {
    // 100 x 20 at (10, 10): the bar is 95 wide from x 12, the trough 2 thick,
    // so the fill runs from x 14 to 12 + 95 * value / range + 1.
    struct CASE {
        INT_S32 range, value, last;
    } cases[] = {
        {100, 0, 12 + 5},   // at least 2d + 1
        {100, 50, 12 + 48}, // 95 * 50 / 100 + 1
        {200, 100, 12 + 48},
        {100, 100, 12 + 93}, // stops at the trough's inner edge
        {0, 0, 12 + 93},     // no range: full
        {100, 150, 12 + 93}, // beyond the range: shown full
    };
    for (const CASE& c : cases) {
        WM_PROGRESS_BAR* bar = plain(10, 10, 100, 20, c.range, 0);
        bar->value = c.value;
        h.frames(2);
        EXPECT_EQ(h.pixel(14, 20), BLUE) << c.value;
        EXPECT_EQ(last_column(14, 20, BLUE), c.last) << c.range << " " << c.value;
        EXPECT_EQ(h.pixel(9, 20), BACK);
        h.wm().screens[0]->remove_child(bar, true, false);
        h.frame();
    }
}

TEST_F(ProgressBar, RemainingPartAndUprightBars) {
    WM_PROGRESS_BAR* bar = plain(10, 10, 100, 20, 100, 0);
    bar->remaining_colour = RED;
    bar->value = 25;
    h.frames(2);
    const INT_S32 end = 12 + 95 * 25 / 100 + 1;
    // The remaining part starts on the fill's last column.
    EXPECT_EQ(last_column(14, 20, BLUE), end - 1);
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(end), 20), RED);
    EXPECT_EQ(last_column(14, 20, RED), 12 + 95 - 2);
    h.wm().screens[0]->remove_child(bar, true, false);

    // Upright, 20 x 50 at (120, 5): the bar is 45 high from y 7 and fills
    // from the bottom; a label is not kept.
    WM_PROGRESS_BAR* up = plain(120, 5, 20, 50, 100, 0x8, "Label");
    EXPECT_EQ(up->label, nullptr);
    up->value = 50;
    h.frames(2);
    const INT_S32 top = 7 + (45 - (45 * 50 / 100 + 1));
    EXPECT_EQ(h.pixel(130, static_cast<INT_S16>(top)), BLUE);
    EXPECT_NE(h.pixel(130, static_cast<INT_S16>(top - 1)), BLUE);
    EXPECT_EQ(h.pixel(130, 7 + 45 - 2), BLUE);
}

TEST_F(ProgressBar, LabelShiftsTheBarRight) {
    WM_PROGRESS_BAR* empty = plain(10, 5, 100, 20, 100, 0, "");
    empty->value = 100;
    WM_PROGRESS_BAR* named = plain(10, 30, 140, 20, 100, 0, "Go");
    named->value = 100;
    h.frames(2);
    // "" still moves the bar right by the left gap.
    EXPECT_EQ(h.pixel(14, 15), GREY);
    EXPECT_EQ(h.pixel(16, 15), BLUE);
    const INT_S32 lw = h.screen().text_width(named->font_id, named->font_x_sz, named->font_y_sz, "Go", -1, false);
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(12 + lw + 2 + 2), 40), BLUE);
    EXPECT_NE(h.pixel(static_cast<INT_S16>(12 + lw + 2 + 1), 40), BLUE);
    // The label's ink lies left of the bar.
    EXPECT_GT(h.count(12, 32, static_cast<INT_S16>(12 + lw), 47, WHITE), 0);
}

TEST_F(ProgressBar, PartlyOffTheScreenIsClipped) {
    // Reaches 40 pixels past the right edge: drawn up to it, nothing more.
    WM_PROGRESS_BAR* bar = plain(100, 10, 100, 20, 100, 0);
    bar->value = 100;
    h.frames(2);
    EXPECT_EQ(h.pixel(159, 20), BLUE);
    EXPECT_EQ(h.pixel(104, 20), BLUE);
}

TEST_F(ProgressBar, TextOverTheBarAndOwnText) {
    WM_PROGRESS_BAR* bar = plain(10, 10, 140, 30, 100, 0);
    bar->text_colour = WHITE;
    bar->value = 40;
    h.frames(2);
    const INT_S32 percent_ink = h.count(14, 14, 145, 35, WHITE);
    EXPECT_GT(percent_ink, 0);
    bar->set_text("Copying files", false);
    h.frames(2);
    const INT_S32 text_ink = h.count(14, 14, 145, 35, WHITE);
    EXPECT_GT(text_ink, percent_ink);
    EXPECT_STREQ(bar->text, "Copying files");
    bar->set_text(nullptr, false);
    h.frames(2);
    EXPECT_EQ(h.count(14, 14, 145, 35, WHITE), percent_ink);

    // Text on the bar: the percentage follows the fill's end, the remaining
    // percentage stands in the part not yet done.
    bar->flags |= 0x60;
    bar->remaining_text_colour = RED;
    bar->value = 50;
    bar->show(false);
    h.frames(2);
    const INT_S16 fill_end = static_cast<INT_S16>(12 + 135 * 50 / 100 + 1);
    EXPECT_GT(h.count(14, 14, fill_end, 35, WHITE), 0);
    EXPECT_EQ(h.count(static_cast<INT_S16>(fill_end + 1), 14, 145, 35, WHITE), 0);
    EXPECT_GT(h.count(static_cast<INT_S16>(fill_end + 1), 14, 147, 35, RED), 0);
}

TEST_F(ProgressBar, SkinnedFullAndAlternativeFrames) {
    pictures["bar_bg"] = {4, 4, GREY};
    pictures["bar_empty"] = {4, 4, WHITE};
    pictures["bar_full"] = {4, 4, BLUE};
    pictures["bar_alt"] = {4, 4, RED};
    struct CASE {
        INT_S32 range, value;
        bool full_drawn, alt_drawn;
    } cases[] = {
        {100, 0, false, true},
        {200, 100, true, true},
        {200, 200, true, false}, // complete in its own range: no alternative part
        {100, 100, true, false},
    };
    for (const CASE& c : cases) {
        WM_PROGRESS_BAR* bar = plain(10, 10, 100, 20, c.range, 0);
        ASSERT_TRUE(bar->load_frames("$APP", "bar", nullptr));
        ASSERT_TRUE(bar->is_skinned());
        bar->value = c.value;
        h.frames(2);
        EXPECT_EQ(h.count(10, 10, 109, 29, BLUE) > 0, c.full_drawn) << c.range << " " << c.value;
        EXPECT_EQ(h.count(10, 10, 109, 29, RED) > 0, c.alt_drawn) << c.range << " " << c.value;
        if (c.value == 100 && c.range == 200) {
            EXPECT_EQ(last_column(10, 20, BLUE), 12 + 48 - 1); // the alternative part starts on its end
        }
        h.wm().screens[0]->remove_child(bar, true, false);
        h.frame();
    }
}

TEST_F(ProgressBar, OverlayScrollsBackAndWraps) {
    pictures["anim_empty"] = {4, 4, WHITE};
    pictures["anim_full"] = {4, 4, BLUE};
    pictures["anim_full_tolay"] = {64, 4, GREEN};
    WM_PROGRESS_BAR* bar = plain(10, 10, 100, 20, 100, 0);
    ASSERT_TRUE(bar->load_frames("$APP", "anim", nullptr));
    bar->animation_x_rate = -40;
    bar->full_frame.overlay_x_offset = 10;
    h.set_time(5000);
    bar->animation_x_time = 4000;
    bar->animate();
    // 1000 ms at 40 ms a pixel: 25 back from 10, wrapped by adding 64.
    EXPECT_EQ(bar->full_frame.overlay_x_offset, 10 - 25 + 64);
    EXPECT_EQ(bar->full_frame.stale, 1);
    // Not again before the update rate has passed.
    h.set_time(5200);
    bar->animate();
    EXPECT_EQ(bar->full_frame.overlay_x_offset, 49);
    EXPECT_EQ(bar->animation_x_time, 5000u);
}

TEST_F(ProgressBar, LongTasksServeEventsOncePerSecond) {
    WM_PROGRESS_BAR* bar = plain(10, 10, 100, 20, 100, 0);
    progress_bar_message_pump = count_pump;
    pumps = 0;
    // Two ticks within one wall-clock second serve the events once.
    for (int tries = 0; tries < 5; ++tries) {
        pumps = 0;
        progress_bar_pump_second = 0;
        const time_t before = time(nullptr);
        bar->tick();
        bar->tick();
        if (time(nullptr) == before) break;
    }
    EXPECT_EQ(pumps, 1);
    // Drawn and presented at once with set_text(now).
    bar->value = 100;
    const INT_S32 presents = h.present_count();
    bar->set_text("Done", true);
    EXPECT_EQ(h.present_count(), presents + 1);
    EXPECT_EQ(h.pixel(50, 20), BLUE);
}

} // namespace
