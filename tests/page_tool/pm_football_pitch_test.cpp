// The pitch dressed with a design's pictures: each found by name in the
// design's picture list, the plain pictures where a lookup fails.
#include "page_tool/pm_football_pitch.h"
#include "graphics/image_cache.h"
#include "page_tool/app_info.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

const COLOUR RED = 0xFFFF0000;
const COLOUR GREEN = 0xFF00FF00;
const COLOUR BLUE = 0xFF0000FF;
const COLOUR YELLOW = 0xFFFFFF00;

// "turf.png" 3 x 2, its first column red and the rest green;
// "ballN.png" 4N+12 high and 2 frames of that size wide; "marker.png" 8
// frames of 32 x 32, red with a blue first column and a green last one.
bool fake_load(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    // Names are matched exactly; any other name, such as a missing ballN or "nothing", fails to
    // load.
    const std::string n = name;
    if (n == "turf.png") {
        image->set_size(3, 2);
        image->clear(&GREEN, true);
        // Rectangle corners are inclusive: (0,0) to (0,1) is column 0 over both rows.
        image->fill_rect(0, 0, 0, 1, &RED, false);
        return true;
    }
    // "ballN.png" is exactly 9 characters, and its one digit N gives the height: ball1 is 16,
    // ball2 20, ball3 24, each twice as wide for its two square frames.
    if (n.rfind("ball", 0) == 0 && n.size() == 9) {
        const INT_S16 h = static_cast<INT_S16>(4 * (n[4] - '0') + 12);
        image->set_size(static_cast<INT_S16>(2 * h), h);
        image->clear(&YELLOW, true);
        return true;
    }
    if (n == "marker.png") {
        // Eight 32-pixel frames side by side make it 256 wide; columns 0 and 255 are the blue and
        // green edges.
        image->set_size(256, 32);
        image->clear(&RED, true);
        image->fill_rect(0, 0, 0, 31, &BLUE, false);
        image->fill_rect(255, 0, 255, 31, &GREEN, false);
        return true;
    }
    return false;
}

PITCH_SETTINGS settings() {
    PITCH_SETTINGS s;
    pitch_default_settings(&s);
    // These sizes are used wherever no picture is found: a marker of 8 and a ball of 6.
    s.pitch_length = 100;
    s.pitch_width = 60;
    s.pitch_margin = 2;
    s.marker_size = 8;
    s.ball_size = 6;
    s.label_glyph_width = s.label_glyph_height = 0;
    s.pattern_flags = 0;
    // The recolouring of the marker picture uses the colours of marker kind 0.
    s.marker_colours[0][PITCH_MARKER_FILL] = 0xFF112233;
    s.marker_colours[0][PITCH_MARKER_TEXT] = 0xFF445566;
    return s;
}

class PmPitch : public ::testing::Test {
protected:
    WM_HARNESS h{120, 80};
    std::unique_ptr<WM_PTM_APP_INFO> app{new WM_PTM_APP_INFO};

    // Every picture the cache fetches comes from fake_load.
    void SetUp() override { image_cache_loader = fake_load; }
    void TearDown() override {
        app.reset();
        global_image_cache.clear();
        image_cache_loader = nullptr;
    }
    void picture(const char* name, const char* file) {
        ASSERT_TRUE(app->add_image());
        // The new entry is the last in the list until sort_images reorders it, so its pointer is
        // taken before sorting.
        WM_PTM_IMAGE_INFO* entry = app->images[app->image_count - 1];
        entry->set_name(name);
        entry->set_folder("$APP");
        entry->set_file_name(file);
        // Loads the file through the cache now, so the pitch finds a loaded picture.
        entry->fetch();
        app->sort_images();
    }
    std::unique_ptr<WM_PM_FOOTBALL_PITCH> make(const char* turf, const char* ball, INT_S16 ball_frames,
                                               INT_S16 ball_count, const char* marker, INT_S16 marker_frames) {
        const PITCH_SETTINGS s = settings();
        WM_PM_FOOTBALL_PITCH_SETTINGS made;
        // Inclusive corners: 103 by 63 gives 104 by 64, the 100 by 60 pitch plus a margin of 2 on
        // each side.
        made.x1 = 103;
        made.y1 = 63;
        // s is a local that is gone once make returns, yet the tests read pitch->settings
        // afterwards, so the pitch holds its own copy.
        made.settings = &s;
        made.players_per_team = 2;
        made.turf_name = turf;
        made.ball_name = ball;
        made.ball_frames = ball_frames;
        made.ball_count = ball_count;
        made.marker_name = marker;
        made.marker_frames = marker_frames;
        return std::unique_ptr<WM_PM_FOOTBALL_PITCH>(new WM_PM_FOOTBALL_PITCH(made));
    }
};

COLOUR at(const IMAGE& image, int x, int y) { return *image.pixel_at(x, y); }

}  // namespace

TEST_F(PmPitch, BallSeriesWholeOrThePlainDisc) {
    picture("ball1", "ball1.png");
    picture("ball2", "ball2.png");
    picture("ball3", "ball3.png");
    auto whole = make("", "ball", 2, 3, "", 0);
    EXPECT_EQ(whole->ball_image_count, 3);
    // The largest of the three pictures, ball3 at 24, sets the ball size.
    EXPECT_EQ(whole->settings.ball_size, 24);
    EXPECT_EQ(whole->ball_frames, 2);
    EXPECT_EQ(whole->ball_images[2].height, 24);
    IMAGE frame;
    whole->get_ball_image(&frame);
    // ball1 is 32 wide with two frames, so one frame is 16.
    EXPECT_EQ(frame.width, 16);  // one frame of picture 1
    EXPECT_EQ(at(frame, 0, 0), YELLOW);

    // One picture short: the plain disc, sized by the pictures found.
    auto partial = make("", "ball", 2, 4, "", 0);
    EXPECT_EQ(partial->ball_image_count, 1);
    EXPECT_EQ(partial->ball_frames, 1);
    EXPECT_EQ(partial->settings.ball_size, 24);
    EXPECT_EQ(partial->ball_images[0].width, 24);

    for (INT_S16 count : {0, -3}) {
        auto none = make("", "ball", 2, count, "", 0);
        EXPECT_EQ(none->named_ball_count, 0);
        EXPECT_EQ(none->ball_image_count, 1);
        // With zero or negative counts nothing is looked up, and the size of 6 from the settings
        // stays.
        EXPECT_EQ(none->settings.ball_size, 6);
    }
}

TEST_F(PmPitch, MarkerFramesRecolouredByChannel) {
    picture("marker", "marker.png");
    auto pitch = make(nullptr, nullptr, 0, 0, "marker", 8);
    EXPECT_STREQ(pitch->turf_image_name, "");
    // One frame of the 256-wide picture with 8 frames is 32, which replaces the settings' 8.
    EXPECT_EQ(pitch->settings.marker_size, 32);
    EXPECT_EQ(pitch->marker_frames, 8);
    const IMAGE& m = pitch->marker_images[0];
    ASSERT_EQ(m.width, 256);
    // Pixels are recoloured by channel: red takes the kind's fill colour, green its text colour,
    // and blue becomes fully transparent.
    EXPECT_EQ(at(m, 10, 10), 0xFF112233u);  // red: the kind's fill
    EXPECT_EQ(at(m, 255, 10), 0xFF445566u); // green: the kind's text colour
    EXPECT_EQ(at(m, 0, 10) >> 24, 0u);      // blue: transparent
    IMAGE frame;
    pitch->get_marker_image_0(&frame, -1);
    EXPECT_EQ(frame.width, 32);
    EXPECT_EQ(frame.height, 32);

    // Zero frames read as one.
    auto single = make(nullptr, nullptr, 0, 0, "marker", 0);
    EXPECT_EQ(single->marker_frames, 1);
    // Not in the list: the plain marker of the settings' size.
    auto plain = make(nullptr, nullptr, 0, 0, "nothing", 8);
    // Without a picture the marker is drawn at the settings' size of 8.
    EXPECT_EQ(plain->marker_images[0].width, 8);
}

TEST_F(PmPitch, TurfTileRepeatsFromTheCorner) {
    picture("turf", "turf.png");
    auto pitch = make("turf", nullptr, 0, 0, nullptr, 0);
    // A 7 by 5 target is larger than the 3 by 2 tile in both directions, so the tile repeats.
    pitch->turf.set_size(7, 5);
    pitch->turf.set_clip(0, 0, 6, 4);
    const COLOUR black = 0xFF000000;
    pitch->turf.clear(&black, true);
    pitch->draw_turf();
    for (int x = 0; x < 7; ++x) {
        // The tile starts at x 0, so columns 0, 3 and 6 are red; for example, x 4 gives 4 % 3 = 1,
        // which is green.
        for (int y = 0; y < 5; ++y) EXPECT_EQ(at(pitch->turf, x, y), x % 3 == 0 ? RED : GREEN) << x << "," << y;
    }
    // Without the design's record the grass is drawn.
    app.reset();
    pitch->turf.clear(&black, true);
    pitch->draw_turf();
    EXPECT_NE(at(pitch->turf, 0, 0), RED);
    EXPECT_NE(at(pitch->turf, 1, 0), GREEN);
}

TEST_F(PmPitch, PositionalConstructorMakesTheSamePitch) {
    picture("ball1", "ball1.png");
    const PITCH_SETTINGS s = settings();
    // The same pitch built from arguments: turf null, ball "ball" with 2 frames and 1 picture,
    // marker "marker" with -4 frames (not in the design's list here), and not visible.
    WM_PM_FOOTBALL_PITCH positional(0, 0, 103, 63, &s, 1, 2, nullptr, "ball", 2, 1, "marker", -4, false);
    auto made = make(nullptr, "ball", 2, 1, "marker", -4);
    EXPECT_STREQ(positional.turf_image_name, "");
    EXPECT_STREQ(positional.ball_image_name, "ball");
    EXPECT_STREQ(positional.marker_image_name, "marker");
    // A negative frame count is kept as 0.
    EXPECT_EQ(positional.named_marker_frames, 0);
    EXPECT_EQ(positional.show_thirds, 1);
    EXPECT_FALSE(positional.visible);
    EXPECT_TRUE(made->visible);
    EXPECT_EQ(positional.players_per_team, made->players_per_team);
    EXPECT_EQ(positional.ball_image_count, made->ball_image_count);
    EXPECT_EQ(positional.ball_frames, made->ball_frames);
    EXPECT_EQ(positional.settings.ball_size, made->settings.ball_size);
    EXPECT_EQ(positional.turf.width, made->turf.width);
    EXPECT_EQ(positional.turf.height, made->turf.height);
}
