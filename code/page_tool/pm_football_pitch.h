// The football pitch dressed with pictures of the page tool manager's
// design: a turf tile, a numbered series of ball pictures and a marker
// picture, found by name in the design's picture list. Each that is not
// found keeps the plain drawn picture.
#ifndef VEXO_PM_FOOTBALL_PITCH_H
#define VEXO_PM_FOOTBALL_PITCH_H

#include "dialogs/football_pitch.h"

// Everything the pitch is made with, in the constructor's order.
struct WM_PM_FOOTBALL_PITCH_SETTINGS {
    INT_S16 x0 = 0;  // inclusive corners
    INT_S16 y0 = 0;
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    const PITCH_SETTINGS* settings = nullptr;  // null keeps the default settings
    INT_U8 show_thirds = 0;
    INT_S16 players_per_team = 0;
    const char* turf_name = nullptr;
    const char* ball_name = nullptr;
    INT_S16 ball_frames = 0;
    INT_S16 ball_count = 0;
    const char* marker_name = nullptr;
    INT_S16 marker_frames = 0;
    bool visible = true;
};

class WM_PM_FOOTBALL_PITCH : public WM_FOOTBALL_PITCH {
public:
    // Made by text_copy; null only when memory ran out.
    char* turf_image_name = nullptr;    // owned
    char* ball_image_name = nullptr;    // owned; prefix of "<prefix>1", "<prefix>2", ...
    char* marker_image_name = nullptr;  // owned
    // Frames side by side in the marker picture and in each ball picture;
    // 0 reads as one frame.
    INT_S16 named_marker_frames = 0;
    INT_S16 named_ball_frames = 0;
    INT_S16 named_ball_count = 0;
    // Given to the marker picture's blue channel: blue parts vanish.
    COLOUR blue_channel_colour = COLOUR_INVISIBLE;

    WM_PM_FOOTBALL_PITCH(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const PITCH_SETTINGS* settings,
                         INT_U8 show_thirds, INT_S16 players_per_team, const char* turf_name, const char* ball_name,
                         INT_S16 ball_frames, INT_S16 ball_count, const char* marker_name, INT_S16 marker_frames,
                         bool visible = true);
    explicit WM_PM_FOOTBALL_PITCH(const WM_PM_FOOTBALL_PITCH_SETTINGS& made_with);
    ~WM_PM_FOOTBALL_PITCH() override;

    // Null names are stored empty, negative counts as 0.
    void set_image_names(const char* turf_name, const char* ball_name, INT_S16 ball_frames, INT_S16 ball_count,
                         const char* marker_name, INT_S16 marker_frames);

    void draw_turf() override;
    void make_ball_images() override;
    void make_marker_images() override;

private:
    void free_names();
};

#endif
