// The football pitch: a pitch seen from above with two teams of numbered
// markers and a ball. The grass, mowing pattern and lines are rendered once
// per layout into the turf picture; markers and ball are drawn over it on
// every draw and glide to their targets on the frame clock.
//
// Units: pitch sizes in yards; positions given by callers in tenths of a
// yard (x along the length from the first goal line, y across from the
// first touchline); stored positions in pixels relative to the widget;
// durations in milliseconds of frame_tick.
#ifndef VEXO_FOOTBALL_PITCH_H
#define VEXO_FOOTBALL_PITCH_H

#include "common/vexo_types.h"
#include "foundation/colour.h"
#include "graphics/image.h"
#include "wm/screen_object.h"

const INT_U64 WM_KIND_FOOTBALL_PITCH = 0x40000000;

// pitch_flags
const INT_U16 PITCH_BOX_FIRST = 0x0001;
const INT_U16 PITCH_BOX_SECOND = 0x0002;
const INT_U16 PITCH_BOX_SIZES = 0x0004;
const INT_U16 PITCH_ALIGN_TOP = 0x0008;
const INT_U16 PITCH_ALIGN_BOTTOM = 0x0010;
const INT_U16 PITCH_ALIGN_LEFT = 0x0020;
const INT_U16 PITCH_ALIGN_RIGHT = 0x0040;
const INT_U16 PITCH_SHOW_DIRECTION = 0x0080;
const INT_U16 PITCH_FORCE_VERTICAL = 0x0100;
const INT_U16 PITCH_FORCE_HORIZONTAL = 0x0200;

// pattern_flags
const INT_U8 PITCH_STRIPES_ALONG = 0x01;
const INT_U8 PITCH_STRIPES_ACROSS = 0x02;
const INT_U8 PITCH_RINGS = 0x04;

// A marker or ball that is not on the pitch.
const INT_S16 PITCH_NO_POSITION = -32768;

// Marker kinds: first team, second team, and their alternates.
const int PITCH_MARKER_KINDS = 4;
// Per kind: fill, text, ring.
const int PITCH_MARKER_FILL = 0;
const int PITCH_MARKER_TEXT = 1;
const int PITCH_MARKER_RING = 2;

struct PITCH_SETTINGS {
    INT_U16 pitch_flags;
    INT_S16 pitch_length;       // yards, goal line to goal line
    INT_S16 pitch_width;        // yards, touchline to touchline
    INT_S16 pitch_margin;       // yards of turf outside the lines
    INT_S16 goal_depth;         // yards; 0 = no goals drawn
    INT_S16 goal_width;         // yards
    INT_S16 line_thickness;     // tenths of a yard
    INT_S16 marker_size;        // pixels
    INT_S16 ball_size;          // pixels
    INT_S8 label_font;          // -1 = the screen's font
    INT_S16 label_glyph_width;
    INT_S16 label_glyph_height;
    INT_U8 turf_flags;          // grass colour set, stripe alpha, line colour choice
    INT_U8 pattern_flags;
    COLOUR line_colour;
    COLOUR alt_line_colour;     // turf bit 0x10
    COLOUR third_line_colour;
    COLOUR label_second_colour;
    COLOUR marker_colours[PITCH_MARKER_KINDS][3];
    COLOUR ball_colour;
    INT_S16 ball_roll_step;     // pixels per roll frame
    INT_S16 ball_max_height;    // pixels
    INT_S16 ball_max_lift;      // pixels of shadow offset at ball_max_height
    INT_S16 shadow_strength;    // percent
    INT_U8 small_sided;
    INT_S16 small_area_radius;  // yards
    INT_U8 small_halfway;
};

// Settings a pitch built without a record starts from: a full-size pitch,
// red and blue teams, a white ball.
void pitch_default_settings(PITCH_SETTINGS* settings);

struct PITCH_PLAYER {
    INT_S16 x;                  // widget pixels of the centre; PITCH_NO_POSITION = off
    INT_S16 y;
    INT_U8 alternate;
    INT_U8 opacity;
    INT_S16 direction;          // degrees clockwise from screen-up
    INT_S16 start_x;
    INT_S16 start_y;
    INT_S16 target_x;
    INT_S16 target_y;
    INT_S32 duration;           // 0 = not gliding
    INT_U32 start_tick;
    INT_S16 number;             // -1 = none
};

class WM_FOOTBALL_PITCH : public WM_SCREEN_OBJECT {
public:
    PITCH_SETTINGS settings;

    INT_S16 ball_frames = 1;
    INT_S16 marker_frames = 1;
    INT_S16 ball_image_count = 0;
    IMAGE turf;
    // ball_image_count pictures from new[]; free_ball_images releases them.
    IMAGE* ball_images = nullptr;
    IMAGE marker_images[PITCH_MARKER_KINDS];
    INT_U8 vertical = 0;
    INT_S16 pitch_px_width = 0;
    INT_S16 pitch_px_height = 0;
    INT_U8 show_thirds = 0;
    INT_S16 players_per_team = 0;
    PITCH_PLAYER* teams[2] = {nullptr, nullptr};
    INT_S16 ball_x = PITCH_NO_POSITION;
    INT_S16 ball_y = PITCH_NO_POSITION;
    INT_S16 ball_height = 0;
    INT_U8 ball_opacity = 255;
    INT_S16 ball_start_x = 0;
    INT_S16 ball_start_y = 0;
    INT_S16 ball_start_height = 0;
    INT_S16 ball_target_x = 0;
    INT_S16 ball_target_y = 0;
    INT_S16 ball_target_height = 0;
    INT_S32 ball_duration = 0;
    INT_U32 ball_start_tick = 0;
    INT_S16 origin_x = 0;
    INT_S16 origin_y = 0;

    // Inclusive corners; a null record keeps the default settings.
    WM_FOOTBALL_PITCH(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const PITCH_SETTINGS* settings,
                      INT_U8 show_thirds, INT_S16 players_per_team, bool visible = true);
    ~WM_FOOTBALL_PITCH() override;

    int update(bool popups) override;
    bool can_take_focus() override { return false; }
    void draw_content() override;

    // Picture makers a variant replaces.
    virtual void draw_turf();
    virtual void make_ball_images();
    virtual void make_marker_images();

    void init(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const PITCH_SETTINGS* settings, INT_U8 show_thirds,
              INT_S16 players_per_team);
    void layout();
    // Tenths of a yard to widget pixels.
    void pitch_to_widget(INT_S16 x, INT_S16 y, INT_S16* out_x, INT_S16* out_y) const;
    // Turf pixel of feature 1-13 (line corners, centre, areas, spots); 0, 0
    // for any other.
    void get_feature_position(INT_U8 feature, INT_S16* x, INT_S16* y) const;

    void set_player(INT_U16 team, INT_S16 index, INT_S16 x, INT_S16 y, INT_S16 direction, INT_U8 alternate,
                    INT_S32 duration);
    // Screen coordinates; -1 for none or an invalid player.
    void get_player_position(INT_U16 team, INT_S16 index, INT_S16* x, INT_S16* y, bool target) const;
    void set_player_opacity(INT_U16 team, INT_S16 index, INT_U8 opacity);
    INT_U8 get_player_opacity(INT_U16 team, INT_S16 index) const;
    // Height in tenths of a yard.
    void set_ball(INT_S16 x, INT_S16 y, INT_S16 height, INT_S32 duration);
    void get_ball_position(INT_S16* x, INT_S16* y, bool target) const;
    void set_ball_opacity(INT_U8 opacity);
    INT_U8 get_ball_opacity() const { return ball_opacity; }
    void get_ball_image(IMAGE* out) const;
    void get_marker_image_0(IMAGE* out, INT_S16 index) const { marker_image(0, out, index); }
    void get_marker_image_1(IMAGE* out, INT_S16 index) const { marker_image(1, out, index); }
    void get_marker_image_2(IMAGE* out, INT_S16 index) const { marker_image(2, out, index); }
    void get_marker_image_3(IMAGE* out, INT_S16 index) const { marker_image(3, out, index); }

    // Drawing (football_pitch_draw.cpp).
    void draw_turf_pattern();
    void draw_markings();
    void draw_players();
    void draw_ball();

    // Pixels per yard; 0 for a pitch without a usable size.
    double scale() const;
    // The line rectangle in turf pixels and its centre.
    void line_rect(INT_S32* left, INT_S32* top, INT_S32* right, INT_S32* bottom) const;
    // The pixel lift of the ball's shadow at its current height.
    INT_S32 ball_lift() const;

protected:
    // For variants that must set themselves up before init builds the
    // pictures: the base with the default settings and no layout; the
    // variant's constructor then calls init.
    explicit WM_FOOTBALL_PITCH(bool visible);

    void free_ball_images();
    void invalidate_marker(const PITCH_PLAYER& p);
    void invalidate_ball();
    // The box refresh: every counted marker of the side, when it has a box.
    void refresh_box(INT_U16 team);
    void marker_image(int kind, IMAGE* out, INT_S16 index) const;
    // The label font slot: -1 stands for the screen's font.
    INT_S16 label_slot() const;
};

#endif
