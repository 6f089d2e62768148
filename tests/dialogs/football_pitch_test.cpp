// The football pitch on a small headless screen: layout and scale, pitch
// features, placing and gliding markers and the ball on the driven clock,
// and what is drawn (grass, pattern, markings, markers, boxes, ball).
#include "dialogs/football_pitch.h"

#include "graphics/font.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const COLOUR BG = 0xFF000000;
const COLOUR WHITE = 0xFFFFFFFF;
const COLOUR RED = 0xFFFF0000;
const COLOUR BLUE = 0xFF0000FF;
const COLOUR YELLOW = 0xFFFFFF00;

// A 100 x 60 yard pitch with 2 yards of margin, drawn at one pixel per
// yard in a 104 x 64 widget: the lines run from (2, 2) to (101, 61), the
// centre is (52, 32).
PITCH_SETTINGS small_pitch() {
    PITCH_SETTINGS s;
    pitch_default_settings(&s);
    s.pitch_length = 100;
    s.pitch_width = 60;
    s.pitch_margin = 2;
    s.goal_depth = 2;
    s.goal_width = 8;
    s.line_thickness = 10;
    s.marker_size = 8;
    s.ball_size = 6;
    s.label_glyph_width = 0; // numbers off unless a test wants them
    s.label_glyph_height = 0;
    s.pattern_flags = 0;
    s.line_colour = WHITE;
    s.ball_colour = YELLOW;
    s.marker_colours[0][PITCH_MARKER_FILL] = RED;
    s.marker_colours[0][PITCH_MARKER_RING] = RED;
    s.marker_colours[1][PITCH_MARKER_FILL] = BLUE;
    s.marker_colours[1][PITCH_MARKER_RING] = BLUE;
    s.ball_roll_step = 4;
    s.ball_max_height = 20;
    s.ball_max_lift = 6;
    s.shadow_strength = 50;
    return s;
}

// Line ink: white, or the smoothed edge of a white disc or ring over the
// grass (every grass channel stays below 0xA0).
bool is_line(COLOUR c) { return ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0; }

struct Pitch : ::testing::Test {
    WM_HARNESS h{120, 80, 1, 0};
    WM_FOOTBALL_PITCH* pitch = nullptr;

    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    Pitch() {
        h.set_background(BG);
        h.set_time(5000);
        h.frame();
    }
    WM_FOOTBALL_PITCH* add(const PITCH_SETTINGS& s, INT_S16 x0 = 0, INT_S16 y0 = 0, INT_S16 x1 = 103,
                           INT_S16 y1 = 63, INT_S16 players = 3, INT_U8 thirds = 0) {
        pitch = new WM_FOOTBALL_PITCH(x0, y0, x1, y1, &s, thirds, players);
        h.wm().screens[0]->add_child(pitch, false);
        pitch->invalidate();
        h.frame();
        return pitch;
    }
    COLOUR turf(INT_S32 px, INT_S32 py) const { return *pitch->turf.pixel_at(px, py); }
    INT_S32 white_in_column(INT_S32 col, INT_S32 y0, INT_S32 y1) const {
        INT_S32 n = 0;
        for (INT_S32 r = y0; r <= y1; ++r) n += is_line(turf(col, r));
        return n;
    }
    INT_S32 white_in_row(INT_S32 row, INT_S32 x0, INT_S32 x1) const {
        INT_S32 n = 0;
        for (INT_S32 c = x0; c <= x1; ++c) n += is_line(turf(c, row));
        return n;
    }
};

TEST_F(Pitch, LayoutFitsThePitchAndPicksItsOrientation) {
    struct CASE {
        INT_S16 w, h;
        INT_U16 flags;
        INT_U8 vertical;
        INT_S16 px_w, px_h;
    } cases[] = {
        {104, 64, 0, 0, 104, 64},
        {64, 104, 0, 1, 64, 104},
        // A square widget lies horizontally unless forced.
        {80, 80, 0, 0, 80, 49},
        {80, 80, PITCH_FORCE_VERTICAL, 1, 49, 80},
        {64, 104, PITCH_FORCE_HORIZONTAL, 0, 64, 39},
        // Wider than the pitch's aspect: the full height, a narrower pitch.
        {118, 64, 0, 0, 104, 64},
    };
    for (const CASE& c : cases) {
        PITCH_SETTINGS s = small_pitch();
        s.pitch_flags = c.flags;
        WM_FOOTBALL_PITCH p(0, 0, static_cast<INT_S16>(c.w - 1), static_cast<INT_S16>(c.h - 1), &s, 0, 0, false);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        EXPECT_EQ(p.vertical, c.vertical);
        EXPECT_EQ(p.pitch_px_width, c.px_w);
        EXPECT_EQ(p.pitch_px_height, c.px_h);
        EXPECT_EQ(p.turf.width, c.w);
        EXPECT_EQ(p.turf.height, c.h);
        EXPECT_EQ(p.kind_mask & WM_KIND_FOOTBALL_PITCH, WM_KIND_FOOTBALL_PITCH);
        EXPECT_FALSE(p.can_take_focus());
    }

    // The narrower pitch is placed by the alignment bits.
    for (INT_U16 align : {INT_U16(0), PITCH_ALIGN_LEFT, PITCH_ALIGN_RIGHT}) {
        PITCH_SETTINGS s = small_pitch();
        s.pitch_flags = align;
        WM_FOOTBALL_PITCH p(0, 0, 117, 63, &s, 0, 0, false);
        INT_S16 fx, fy;
        p.get_feature_position(1, &fx, &fy);
        EXPECT_EQ(fx, align == PITCH_ALIGN_LEFT ? 2 : align == PITCH_ALIGN_RIGHT ? 15 : 9);
        EXPECT_EQ(fy, 2);
        EXPECT_EQ(p.origin_x, fx);
    }
}

TEST_F(Pitch, FeaturePositionsInBothOrientations) {
    PITCH_SETTINGS s = small_pitch();
    WM_FOOTBALL_PITCH across(0, 0, 103, 63, &s, 0, 0, false);
    WM_FOOTBALL_PITCH down(0, 0, 63, 103, &s, 0, 0, false);
    struct CASE {
        INT_U8 feature;
        INT_S16 hx, hy, vx, vy;
    } cases[] = {
        {0, 0, 0, 0, 0},       {1, 2, 2, 2, 2},       {2, 101, 61, 61, 101}, {3, 52, 32, 32, 52},
        {4, 2, 10, 10, 2},     {5, 20, 54, 54, 20},   {6, 2, 22, 22, 2},     {7, 8, 42, 42, 8},
        {8, 14, 32, 32, 14},   {9, 83, 10, 10, 83},   {10, 101, 54, 54, 101}, {11, 95, 22, 22, 95},
        {12, 101, 42, 42, 101}, {13, 89, 32, 32, 89}, {14, 0, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        INT_S16 fx = 7, fy = 7;
        across.get_feature_position(c.feature, &fx, &fy);
        EXPECT_EQ(fx, c.hx) << int(c.feature);
        EXPECT_EQ(fy, c.hy) << int(c.feature);
        down.get_feature_position(c.feature, &fx, &fy);
        EXPECT_EQ(fx, c.vx) << int(c.feature);
        EXPECT_EQ(fy, c.vy) << int(c.feature);
    }
}

TEST_F(Pitch, PlayersArePlacedByPitchPositionWithTheirDirection) {
    add(small_pitch(), 10, 6, 113, 69);
    INT_S16 px, py;
    // 25 yards along, 10 across: widget (2 + 25, 2 + 10), screen + (10, 6).
    pitch->set_player(0, 0, 250, 100, 0, 0, 0);
    pitch->get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, 37);
    EXPECT_EQ(py, 18);
    // 0 faces along the length: screen-right on a horizontal pitch.
    EXPECT_EQ(pitch->teams[0][0].direction, 90);
    EXPECT_EQ(pitch->teams[0][0].number, 1);
    EXPECT_EQ(pitch->teams[1][2].number, 3);

    struct DIR {
        INT_S16 given, horizontal, vertical;
    } dirs[] = {{0, 90, 0}, {400, 89, 359}, {300, 30, 300}, {-100, -10, -100}};
    PITCH_SETTINGS s = small_pitch();
    WM_FOOTBALL_PITCH down(0, 0, 63, 103, &s, 0, 1, false);
    for (const DIR& d : dirs) {
        pitch->set_player(1, 0, 500, 300, d.given, 0, 0);
        down.set_player(1, 0, 500, 300, d.given, 0, 0);
        EXPECT_EQ(pitch->teams[1][0].direction, d.horizontal) << d.given;
        EXPECT_EQ(down.teams[1][0].direction, d.vertical) << d.given;
    }
    // Vertically the first goal line lies at the bottom.
    down.set_player(0, 0, 100, 50, 0, 0, 0);
    down.get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, 2 + 5);
    EXPECT_EQ(py, 2 + 90);

    // The allowed area reaches margin + goal depth (4 yards) beyond the lines.
    pitch->set_player(0, 1, -40, -40, 0, 0, 0);
    pitch->get_player_position(0, 1, &px, &py, false);
    EXPECT_EQ(px, 10 + 2 - 4);
    EXPECT_EQ(py, 6 + 2 - 4);
    pitch->set_player(0, 1, 1040, 0, 0, 0, 0);
    pitch->get_player_position(0, 1, &px, &py, false);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
    EXPECT_EQ(pitch->teams[0][1].x, PITCH_NO_POSITION);

    // Invalid teams and indices are ignored; getters say -1 and 255.
    pitch->set_player(2, 0, 100, 100, 0, 0, 0);
    pitch->set_player(0, 3, 100, 100, 0, 0, 0);
    pitch->set_player(0, -1, 100, 100, 0, 0, 0);
    pitch->set_player_opacity(5, 0, 10);
    pitch->get_player_position(0, 3, &px, &py, false);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(pitch->get_player_opacity(0, 7), 255);
    EXPECT_EQ(pitch->get_player_opacity(1, 0), 255);
}

TEST_F(Pitch, NoPlayersMeansNothingIsAllocatedOrDrawn) {
    PITCH_SETTINGS s = small_pitch();
    add(s, 0, 0, 103, 63, 0);
    EXPECT_EQ(pitch->teams[0], nullptr);
    EXPECT_EQ(pitch->teams[1], nullptr);
    pitch->set_player(0, 0, 500, 300, 0, 0, 0);
    INT_S16 px, py;
    pitch->get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, -1);
    h.frame();
    EXPECT_EQ(h.count(0, 0, 103, 63, RED), 0);
}

TEST_F(Pitch, MarkersGlideToTheirTargetsOnTheFrameClock) {
    add(small_pitch());
    INT_S16 px, py;
    // An unplaced marker given a duration is placed at once.
    pitch->set_player(0, 0, 100, 100, 0, 0, 1000);
    EXPECT_EQ(pitch->teams[0][0].duration, 0);
    pitch->get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, 12);
    EXPECT_EQ(py, 12);

    // From (12, 12) to (52, 32) over 1000 ms from the frame tick 5001.
    h.set_time(5001);
    h.frame();
    pitch->set_player(0, 0, 500, 300, 0, 0, 1000);
    pitch->get_player_position(0, 0, &px, &py, true);
    EXPECT_EQ(px, 52);
    EXPECT_EQ(py, 32);
    struct AT {
        INT_U32 t;
        INT_S16 x, y;
    } path[] = {{5001, 12, 12}, {5251, 22, 17}, {5501, 32, 22}, {6000, 51, 31}, {6001, 52, 32}, {9000, 52, 32}};
    for (const AT& a : path) {
        h.set_time(a.t);
        h.frame();
        pitch->get_player_position(0, 0, &px, &py, false);
        EXPECT_EQ(px, a.x) << a.t;
        EXPECT_EQ(py, a.y) << a.t;
    }
    EXPECT_EQ(pitch->teams[0][0].duration, 0);
    // The marker is drawn where it arrived, and not where it began.
    EXPECT_EQ(h.pixel(52, 32), RED);
    EXPECT_NE(h.pixel(12, 12), RED);

    // A new direction at the same position redraws at once and ends a glide.
    pitch->set_player(0, 0, 100, 300, 0, 0, 1000);
    h.set_time(9500);
    h.frame();
    pitch->get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, 32);
    // The current pixel (32, 32) is 30 yards along and across.
    pitch->set_player(0, 0, 300, 300, 180, 0, 1000);
    EXPECT_EQ(pitch->teams[0][0].duration, 0);
    EXPECT_EQ(pitch->teams[0][0].direction, 270);
    h.set_time(11000);
    h.frame();
    pitch->get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, 32);
    EXPECT_EQ(py, 32);

    // Removing a gliding marker ends its glide: it stays off the pitch.
    pitch->set_player(0, 0, 800, 300, 0, 0, 1000);
    pitch->set_player(0, 0, 2000, 300, 0, 0, 0);
    h.set_time(11500);
    h.frame();
    pitch->get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, -1);
}

TEST_F(Pitch, TheBallGlidesWithItsHeightAndCastsAShadowWhenHigh) {
    add(small_pitch());
    INT_S16 px, py;
    pitch->set_ball(500, 300, 0, 0);
    pitch->get_ball_position(&px, &py, false);
    EXPECT_EQ(px, 52);
    EXPECT_EQ(py, 32);
    h.frame();
    EXPECT_EQ(h.pixel(52, 32), YELLOW);
    // The same pixel with another height changes nothing.
    pitch->set_ball(500, 300, 150, 1000);
    EXPECT_EQ(pitch->ball_height, 0);
    EXPECT_EQ(pitch->ball_duration, 0);

    // Up to 30 pixels (past the 20 of full lift) while moving 20 yards.
    h.set_time(6000);
    h.frame();
    pitch->set_ball(700, 300, 300, 1000);
    pitch->get_ball_position(&px, &py, true);
    EXPECT_EQ(px, 72);
    h.set_time(6500);
    h.frame();
    pitch->get_ball_position(&px, &py, false);
    EXPECT_EQ(px, 62);
    EXPECT_EQ(pitch->ball_height, 15);
    h.set_time(7000);
    h.frame();
    pitch->get_ball_position(&px, &py, false);
    EXPECT_EQ(px, 72);
    EXPECT_EQ(pitch->ball_height, 30);
    EXPECT_EQ(pitch->ball_lift(), 6);
    // The shadow lies down and to the right by the full lift, darker than
    // the grass beside it.
    const COLOUR shade = h.pixel(78, 38), grass = turf(78, 38);
    EXPECT_LT(shade & 0xFF00, grass & 0xFF00);
    EXPECT_EQ(h.pixel(72, 32), YELLOW);

    // Low: a lift of at most fw / 6 casts no shadow.
    pitch->set_ball(700, 200, 10, 0);
    h.frame();
    EXPECT_EQ(pitch->ball_lift(), 0);
    EXPECT_EQ(h.pixel(78, 28), turf(78, 28));

    // Outside its area (goal depth along, margin across) the ball goes.
    pitch->set_ball(-20, 300, 0, 0);
    pitch->get_ball_position(&px, &py, false);
    EXPECT_EQ(px, 52 - 50 - 2);
    pitch->set_ball(-21, 300, 0, 0);
    pitch->get_ball_position(&px, &py, false);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
    h.frame();
    EXPECT_EQ(h.count(0, 0, 103, 63, YELLOW), 0);
}

TEST_F(Pitch, ZeroCountsFromDataMeanNoMovement) {
    PITCH_SETTINGS s = small_pitch();
    s.ball_max_height = 0;
    s.ball_roll_step = 0;
    add(s);
    pitch->ball_frames = 0;
    pitch->marker_frames = 0;
    pitch->set_ball(500, 300, 100, 0);
    pitch->set_player(0, 0, 300, 300, 45, 0, 0);
    h.frame();
    EXPECT_EQ(pitch->ball_lift(), 0);
    EXPECT_EQ(h.pixel(52, 32), YELLOW);
    EXPECT_EQ(h.pixel(32, 32), RED);
    IMAGE out;
    pitch->get_ball_image(&out);
    EXPECT_EQ(out.width, 6);
    pitch->get_marker_image_0(&out, 0);
    EXPECT_EQ(out.width, 8);
}

TEST_F(Pitch, OpacityAndRemovalRepaintWhatLayBeneath) {
    add(small_pitch());
    pitch->set_player(0, 0, 300, 300, 0, 0, 0);
    pitch->set_ball(700, 300, 0, 0);
    h.frame();
    EXPECT_EQ(h.pixel(32, 32), RED);
    pitch->set_player_opacity(0, 0, 0);
    pitch->set_ball_opacity(0);
    EXPECT_EQ(pitch->get_player_opacity(0, 0), 0);
    h.frame();
    for (INT_S16 dy = -3; dy <= 3; ++dy) {
        EXPECT_EQ(h.pixel(32, static_cast<INT_S16>(32 + dy)), turf(32, 32 + dy));
        EXPECT_EQ(h.pixel(72, static_cast<INT_S16>(32 + dy)), turf(72, 32 + dy));
    }
    // Half: a mix of the marker and the grass.
    pitch->set_player_opacity(0, 0, 128);
    h.frame();
    const COLOUR half = h.pixel(32, 33);
    EXPECT_GT((half >> 16) & 0xFF, (turf(32, 33) >> 16) & 0xFF);
    EXPECT_LT((half >> 16) & 0xFF, 0xFFu);
    pitch->set_player(0, 0, 5000, 300, 0, 0, 0);
    h.frame();
    EXPECT_EQ(h.count(28, 28, 36, 36, RED), 0);
    EXPECT_EQ(h.pixel(32, 33), turf(32, 33));
}

TEST_F(Pitch, TeamBoxesSurroundTheCountedMarkers) {
    PITCH_SETTINGS s = small_pitch();
    s.pitch_flags = PITCH_BOX_FIRST | PITCH_BOX_SECOND | PITCH_BOX_SIZES;
    s.label_glyph_width = 8;
    s.label_glyph_height = 8;
    s.marker_colours[0][PITCH_MARKER_TEXT] = WHITE;
    add(s);
    pitch->set_player(0, 0, 200, 200, 0, 0, 0);
    pitch->set_player(0, 1, 600, 400, 0, 0, 0);
    // An alternate marker lies outside the box.
    pitch->set_player(0, 2, 900, 100, 0, 1, 0);
    // The second team has only an alternate: no box at all.
    pitch->set_player(1, 0, 800, 500, 0, 1, 0);
    h.frame();
    // Markers at (22, 22) and (62, 42), h = 4: the box runs (18, 18)-(66, 46).
    EXPECT_EQ(h.pixel(40, 46), RED);
    EXPECT_EQ(h.pixel(66, 30), RED);
    EXPECT_NE(h.pixel(40, 47), RED);
    EXPECT_NE(h.pixel(67, 30), RED);
    EXPECT_NE(h.pixel(92, 12), RED);
    // Nothing of blue but the alternate marker's picture.
    EXPECT_EQ(h.count(0, 0, 103, 63, BLUE), 0);
    // The size labels draw in the box colour along the top and left edges.
    EXPECT_GT(h.count(19, 9, 65, 26, RED), 0);
    EXPECT_GT(h.count(18, 19, 60, 45, RED), 50);
    // A marker number in its text colour.
    EXPECT_GT(h.count(18, 18, 25, 25, WHITE), 0);

    // Moving a boxed marker moves the box with it.
    pitch->set_player(0, 1, 700, 400, 0, 0, 0);
    h.frame();
    EXPECT_EQ(h.pixel(76, 30), RED);
    EXPECT_NE(h.pixel(66, 30), RED);
}

TEST_F(Pitch, FacingLinesAndDirectionFrames) {
    PITCH_SETTINGS s = small_pitch();
    s.pitch_flags = PITCH_SHOW_DIRECTION;
    s.marker_size = 12;
    s.marker_colours[0][PITCH_MARKER_TEXT] = WHITE;
    add(s);
    // 0 faces screen-right on a horizontal pitch: a line from the centre 6
    // pixels right.
    pitch->set_player(0, 0, 300, 300, 0, 0, 0);
    h.frame();
    EXPECT_TRUE(is_line(h.pixel(36, 32)));
    EXPECT_FALSE(is_line(h.pixel(28, 32)));

    // A picture of eight direction frames: 45 degrees picks frame 1.
    IMAGE strip;
    strip.set_size(96, 12);
    for (INT_S16 f = 0; f < 8; ++f) {
        const COLOUR c = 0xFF000010u * static_cast<COLOUR>(f + 1) | 0xFF000000u;
        strip.fill_rect(static_cast<INT_S16>(f * 12), 0, static_cast<INT_S16>(f * 12 + 11), 11, &c, false);
    }
    pitch->marker_images[0] = strip;
    pitch->marker_frames = 8;
    pitch->set_player(0, 0, 300, 300, 315, 0, 0); // stored 45 horizontally
    h.frame();
    EXPECT_EQ(pitch->teams[0][0].direction, 45);
    EXPECT_EQ(h.pixel(27, 27), 0xFF000020u);
}

TEST_F(Pitch, MarkingsOfAStandardPitch) {
    add(small_pitch(), 0, 0, 103, 63, 0);
    // Boundary, one pixel thick at one pixel per yard.
    EXPECT_EQ(white_in_column(2, 2, 61), 60);
    EXPECT_EQ(white_in_row(2, 2, 101), 100);
    EXPECT_EQ(white_in_column(101, 2, 61), 60);
    EXPECT_FALSE(is_line(turf(1, 20)));
    EXPECT_FALSE(is_line(turf(3, 20)));
    // Halfway line and centre spot.
    EXPECT_EQ(white_in_column(52, 2, 61), 60);
    EXPECT_TRUE(is_line(turf(53, 32)));
    // Penalty area front at 18 yards, 22 either side of the axis.
    EXPECT_TRUE(is_line(turf(20, 10)));
    EXPECT_TRUE(is_line(turf(20, 54)));
    EXPECT_FALSE(is_line(turf(20, 8)));
    EXPECT_TRUE(is_line(turf(83, 30)));
    // Goal area front at 6 yards.
    EXPECT_TRUE(is_line(turf(8, 30)));
    EXPECT_TRUE(is_line(turf(95, 30)));
    // Penalty spots at 12 yards.
    EXPECT_TRUE(is_line(turf(14, 32)));
    EXPECT_TRUE(is_line(turf(89, 32)));
    // Centre circle: 10 yards out along the axis, not inside it.
    EXPECT_NE(turf(42, 32), turf(46, 32));
    EXPECT_FALSE(is_line(turf(46, 32)));
    // Penalty arc only in front of the area: beyond 20, not behind it.
    EXPECT_GT(white_in_column(22, 25, 39), 0);
    EXPECT_EQ(white_in_column(10, 12, 52), 0);
    // Goals: behind the lines from one pixel out, 4 yards either side.
    EXPECT_TRUE(is_line(turf(1, 32)));
    EXPECT_TRUE(is_line(turf(0, 28)));
    EXPECT_TRUE(is_line(turf(102, 36)));
    EXPECT_FALSE(is_line(turf(1, 27)));
    EXPECT_FALSE(is_line(turf(1, 37)));
    EXPECT_EQ(pitch->origin_x, 2);
    EXPECT_EQ(pitch->origin_y, 2);
    // The screen shows the turf.
    EXPECT_EQ(h.pixel(2, 30), WHITE);
    EXPECT_EQ(h.pixel(30, 30), turf(30, 30));
}

TEST_F(Pitch, MarkingVariants) {
    // No goals with goal depth 0; the areas are still drawn.
    {
        PITCH_SETTINGS s = small_pitch();
        s.goal_depth = 0;
        add(s, 0, 0, 103, 63, 0);
        EXPECT_FALSE(is_line(turf(1, 32)));
        EXPECT_TRUE(is_line(turf(20, 30)));
        delete pitch;
    }
    // Small-sided without the halfway option: no halfway line, no circle;
    // spots at 8 yards and the goal semicircles.
    {
        PITCH_SETTINGS s = small_pitch();
        s.small_sided = 1;
        s.small_area_radius = 6;
        add(s, 0, 0, 103, 63, 0);
        EXPECT_LT(white_in_column(52, 3, 60), 5);
        EXPECT_FALSE(is_line(turf(20, 30))); // no penalty area
        EXPECT_TRUE(is_line(turf(10, 32)));
        EXPECT_TRUE(is_line(turf(93, 32)));
        EXPECT_GT(white_in_column(7, 20, 44), 0);
        delete pitch;
    }
    {
        PITCH_SETTINGS s = small_pitch();
        s.small_sided = 1;
        s.small_halfway = 1;
        add(s, 0, 0, 103, 63, 0);
        EXPECT_EQ(white_in_column(52, 2, 61), 60);
        EXPECT_TRUE(is_line(turf(47, 32)));
        EXPECT_FALSE(is_line(turf(42, 32)));
        delete pitch;
    }
    // A thickness that scales below a pixel still draws one pixel wide.
    {
        PITCH_SETTINGS s = small_pitch();
        s.line_thickness = 3;
        add(s, 0, 0, 103, 63, 0);
        EXPECT_EQ(white_in_row(30, 0, 4), 3); // the goal's two columns and the line
        EXPECT_TRUE(is_line(turf(2, 30)));
        EXPECT_FALSE(is_line(turf(3, 30)));
        delete pitch;
    }
    // At two pixels per yard a 1-yard line is 2 thick, and the centre spot is
    // drawn twice, the second a pixel towards the left end.
    {
        PITCH_SETTINGS s = small_pitch();
        s.pitch_length = 50;
        s.pitch_width = 30;
        s.pitch_margin = 1;
        s.goal_depth = 0;
        add(s, 0, 0, 103, 63, 0);
        // k = 2: lines at 2 .. 101; the centre (52, 32).
        EXPECT_TRUE(is_line(turf(1, 20)));
        EXPECT_TRUE(is_line(turf(2, 20)));
        EXPECT_FALSE(is_line(turf(3, 20)));
        // The spot at 52 reaches 50; the second one, at 51, reaches 49.
        EXPECT_TRUE(is_line(turf(49, 32)));
        EXPECT_FALSE(is_line(turf(48, 32)));
        EXPECT_TRUE(is_line(turf(54, 32)));
        EXPECT_FALSE(is_line(turf(55, 32)));
        delete pitch;
    }
    // Thirds lines at a third of the line rectangle's length.
    {
        PITCH_SETTINGS s = small_pitch();
        s.third_line_colour = BLUE;
        add(s, 0, 0, 103, 63, 0, 1);
        EXPECT_EQ(turf(35, 40), BLUE);
        EXPECT_EQ(turf(68, 40), BLUE);
        EXPECT_NE(turf(36, 40), BLUE);
        delete pitch;
    }
    // A vertical pitch: goal lines at the top and bottom.
    {
        add(small_pitch(), 0, 0, 63, 103, 0);
        EXPECT_EQ(white_in_row(52, 2, 61), 60);
        EXPECT_TRUE(is_line(turf(32, 1)));
        EXPECT_TRUE(is_line(turf(32, 89)));
        delete pitch;
    }
    pitch = nullptr;
}

TEST_F(Pitch, AnInvisibleLineColourDrawsNoLines) {
    PITCH_SETTINGS s = small_pitch();
    s.line_colour = 0x01FFFFFF; // two thirds of alpha 1 is 0 under turf bit 0x01
    s.turf_flags = 0x01;
    s.pitch_flags = PITCH_BOX_FIRST | PITCH_SHOW_DIRECTION;
    s.marker_colours[0][PITCH_MARKER_FILL] = COLOUR_INVISIBLE;
    s.marker_colours[0][PITCH_MARKER_TEXT] = COLOUR_INVISIBLE;
    add(s);
    pitch->set_player(0, 0, 300, 300, 0, 0, 0);
    h.frame();
    EXPECT_EQ(white_in_column(2, 0, 63), 0);
}

TEST_F(Pitch, GrassIsTheSameForTheSameSizeAndFollowsItsColourSet) {
    PITCH_SETTINGS s = small_pitch();
    WM_FOOTBALL_PITCH a(0, 0, 39, 29, &s, 0, 0, false), b(10, 10, 49, 39, &s, 0, 0, false);
    s.turf_flags = 0x20; // pale
    WM_FOOTBALL_PITCH pale(0, 0, 39, 29, &s, 0, 0, false);
    a.turf.set_size(40, 30);
    b.turf.set_size(40, 30);
    a.draw_turf();
    b.draw_turf();
    EXPECT_EQ(0, memcmp(a.turf.pixels, b.turf.pixels, 40 * 30 * 4));
    pale.turf.set_size(40, 30);
    pale.draw_turf();
    for (INT_S32 i = 0; i < 40 * 30; ++i) {
        // Set A, brightness 5; pale, brightness 0.
        const COLOUR g = a.turf.pixels[i], p = pale.turf.pixels[i];
        ASSERT_EQ(g >> 24, 0xFFu);
        ASSERT_GE((g >> 16) & 0xFF, 82u);
        ASSERT_LT((g >> 16) & 0xFF, 113u);
        ASSERT_GE((g >> 8) & 0xFF, 119u);
        ASSERT_LT((g >> 8) & 0xFF, 143u);
        ASSERT_EQ(g & 0xFF, 68u);
        ASSERT_GE((p >> 16) & 0xFF, 143u);
        ASSERT_EQ(p & 0xFF, 133u);
    }
    // Turf bit 0x10 picks the light set and the other line colour.
    s = small_pitch();
    s.turf_flags = 0x10;
    s.alt_line_colour = BLUE;
    WM_FOOTBALL_PITCH light(0, 0, 103, 63, &s, 0, 0, false);
    EXPECT_EQ(*light.turf.pixel_at(2, 30), BLUE);
    EXPECT_GE((*light.turf.pixel_at(30, 20) >> 16) & 0xFF, 198u);
}

TEST_F(Pitch, MowingPatternBandsAndRings) {
    PITCH_SETTINGS s = small_pitch();
    s.line_colour = 0x00FFFFFF; // no lines, to look at the pattern alone
    s.goal_depth = 0;
    WM_FOOTBALL_PITCH plain(0, 0, 103, 63, &s, 0, 0, false);
    s.pattern_flags = PITCH_STRIPES_ALONG | PITCH_STRIPES_ACROSS;
    WM_FOOTBALL_PITCH check(0, 0, 103, 63, &s, 0, 0, false);
    // 64 rows: q = 3, r2 = 7, band 0 is rows 0-10, band 1 rows 11-12, band 2
    // rows 13-16. 104 columns: q = 6, r = 2, r2 = 1; band 0 columns 0-7.
    auto darker = [&](INT_S32 px, INT_S32 py) {
        return (*check.turf.pixel_at(px, py) & 0xFF00) < (*plain.turf.pixel_at(px, py) & 0xFF00);
    };
    // How much the green channel lost.
    auto level = [&](INT_S32 px, INT_S32 py) {
        return static_cast<INT_S32>(*plain.turf.pixel_at(px, py) >> 8 & 0xFF) -
               static_cast<INT_S32>(*check.turf.pixel_at(px, py) >> 8 & 0xFF);
    };
    EXPECT_TRUE(darker(3, 5));   // crossing
    EXPECT_TRUE(darker(10, 5));  // a band across only
    EXPECT_TRUE(darker(3, 11) || darker(3, 12));
    EXPECT_FALSE(darker(10, 12)); // between bands both ways
    EXPECT_GT(level(3, 5), level(10, 5));

    s.pattern_flags = PITCH_RINGS;
    WM_FOOTBALL_PITCH rings(0, 0, 103, 63, &s, 0, 0, false);
    // m = 104: the centre disc (radius 3) is left clear, the next ring
    // darkened; beyond 2m/3 nothing.
    EXPECT_EQ(*rings.turf.pixel_at(52, 32), *plain.turf.pixel_at(52, 32));
    EXPECT_LT(*rings.turf.pixel_at(52 + 6, 32) & 0xFF00, *plain.turf.pixel_at(52 + 6, 32) & 0xFF00);
}

TEST_F(Pitch, PicturesOfTheBallAndMarkers) {
    PITCH_SETTINGS s = small_pitch();
    s.marker_size = 16;
    s.label_glyph_width = 10;
    s.label_glyph_height = 10;
    s.marker_colours[2][PITCH_MARKER_TEXT] = WHITE;
    add(s);
    EXPECT_EQ(pitch->marker_images[0].width, 16);
    EXPECT_EQ(pitch->marker_images[0].height, 32);
    EXPECT_EQ(*pitch->marker_images[0].pixel_at(8, 20), COLOUR_INVISIBLE);
    IMAGE out;
    out.set_size(3, 3);
    pitch->get_marker_image_2(&out, 4); // no such player
    EXPECT_EQ(out.width, 3);
    pitch->get_marker_image_2(&out, -1);
    EXPECT_EQ(out.width, 16);
    EXPECT_EQ(*out.pixel_at(8, 8), s.marker_colours[2][PITCH_MARKER_FILL]);
    EXPECT_EQ(*out.pixel_at(0, 0), COLOUR_INVISIBLE);
    INT_S32 white = 0;
    pitch->get_marker_image_2(&out, 1); // "2"
    for (INT_S32 i = 0; i < 16 * 16; ++i) white += out.pixels[i] == WHITE;
    EXPECT_GT(white, 0);
    pitch->get_ball_image(&out);
    EXPECT_EQ(out.width, 6);
    EXPECT_EQ(*out.pixel_at(3, 3), YELLOW);
    EXPECT_EQ(*out.pixel_at(0, 0), COLOUR_INVISIBLE);
}

TEST_F(Pitch, MovingTheWidgetMovesEverythingWithIt) {
    add(small_pitch());
    pitch->set_player(0, 0, 300, 300, 0, 0, 0);
    h.frame();
    pitch->move_to(10, 10);
    h.wm().screens[0]->invalidate();
    h.frame();
    EXPECT_EQ(h.pixel(42, 42), RED);
    EXPECT_EQ(h.pixel(12, 40), WHITE);
    INT_S16 px, py;
    pitch->get_player_position(0, 0, &px, &py, false);
    EXPECT_EQ(px, 42);
}


TEST_F(Pitch, TheBallTurnsAsItTravelsAlongTheLength) {
    // Four roll frames of 6 x 6, one colour each; one frame per pixel.
    const COLOUR frame_colours[4] = {0xFF000011, 0xFF000022, 0xFF000033, 0xFF000044};
    auto roll = [&](WM_FOOTBALL_PITCH* p) {
        IMAGE strip;
        strip.set_size(24, 6);
        for (INT_S16 f = 0; f < 4; ++f)
            strip.fill_rect(static_cast<INT_S16>(f * 6), 0, static_cast<INT_S16>(f * 6 + 5), 5, &frame_colours[f], false);
        p->ball_images[0] = strip;
        p->ball_frames = 4;
        p->settings.ball_roll_step = 1;
    };
    add(small_pitch());
    roll(pitch);
    // frame = 3 - (X mod 4): X 52 shows frame 3, X 53 frame 2, X 55 frame 0.
    struct AT {
        INT_S16 tenths, x;
        int frame;
    } at[] = {{500, 52, 3}, {510, 53, 2}, {530, 55, 0}, {540, 56, 3}};
    for (const AT& a : at) {
        pitch->set_ball(a.tenths, 300, 0, 0);
        h.frame();
        EXPECT_EQ(h.pixel(a.x, 32), frame_colours[a.frame]) << a.x;
    }
    pitch->set_ball(5000, 300, 0, 0);
    // Left of the screen's edge the count runs on: X = -2 shows frame 1
    // (a remainder of -2 counts as 2), its right edge at column 0.
    pitch->move_to(-54, 0);
    h.wm().screens[0]->invalidate();
    pitch->set_ball(500, 300, 0, 0);
    h.frame();
    EXPECT_EQ(h.pixel(0, 32), frame_colours[1]);
}

} // namespace
