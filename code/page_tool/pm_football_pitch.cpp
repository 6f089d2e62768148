/*
 * Decorates the football pitch with pictures from the loaded design, which are looked up by name
 * in `ptm_app_info`. The constructor stores the three names and the frame and count numbers before
 * it calls `init`, so that any of this class's overrides that `init` reaches already see them.
 * Each override (turf, balls, markers) uses the design picture when it is usable. Otherwise it
 * falls through to the base pitch's own version, so a missing picture only loses that one
 * decoration.
 */
#include "page_tool/pm_football_pitch.h"

#include "foundation/owned_text.h"
#include "page_tool/app_info.h"

#include <new>
#include <string>

namespace {

// The design's loaded picture of the name; null when there is none.
const IMAGE* design_picture(const char* name) {
    // Null is returned both when no design is loaded and when a name is null, so callers treat
    // both like a picture that is not found.
    if (!ptm_app_info || !name) return nullptr;
    WM_PTM_IMAGE_INFO* entry = ptm_app_info->find_image(name, nullptr);
    return entry ? entry->image : nullptr;
}

// The target is resized to the source first, so the whole-picture `BLIT_COPY` at origin 0,0 fills
// the target exactly.
void copy_picture(IMAGE& target, const IMAGE& source) {
    target.set_size(source.width, source.height);
    target.blit(&source, 0, 0, 0, 0, source.width, source.height, BLIT_COPY);
}

// A count of 0 or below means a single frame; for example, -3 gives 1.
INT_S16 frames_of(INT_S16 count) { return count > 0 ? count : 1; }

}  // namespace

WM_PM_FOOTBALL_PITCH::WM_PM_FOOTBALL_PITCH(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const PITCH_SETTINGS* s,
                                           INT_U8 thirds, INT_S16 players, const char* turf_name,
                                           const char* ball_name, INT_S16 ball_frames_given, INT_S16 ball_count,
                                           const char* marker_name, INT_S16 marker_frames_given, bool is_visible)
    : WM_PM_FOOTBALL_PITCH(WM_PM_FOOTBALL_PITCH_SETTINGS{x0, y0, x1, y1, s, thirds, players, turf_name, ball_name,
                                                         ball_frames_given, ball_count, marker_name,
                                                         marker_frames_given, is_visible}) {}

// The names go in before init, which builds the pictures from them.
WM_PM_FOOTBALL_PITCH::WM_PM_FOOTBALL_PITCH(const WM_PM_FOOTBALL_PITCH_SETTINGS& m)
    : WM_FOOTBALL_PITCH(m.visible) {
    // Must run before `init`: the image builders read these names and counts.
    set_image_names(m.turf_name, m.ball_name, m.ball_frames, m.ball_count, m.marker_name, m.marker_frames);
    init(m.x0, m.y0, m.x1, m.y1, m.settings, m.show_thirds, m.players_per_team);
}

WM_PM_FOOTBALL_PITCH::~WM_PM_FOOTBALL_PITCH() { free_names(); }

void WM_PM_FOOTBALL_PITCH::free_names() {
    text_free(turf_image_name);
    text_free(ball_image_name);
    text_free(marker_image_name);
    turf_image_name = ball_image_name = marker_image_name = nullptr;
}

void WM_PM_FOOTBALL_PITCH::set_image_names(const char* turf_name, const char* ball_name, INT_S16 ball_frames_given,
                                           INT_S16 ball_count, const char* marker_name,
                                           INT_S16 marker_frames_given) {
    // Frees any earlier names so that a second call does not leak them.
    free_names();
    turf_image_name = text_copy(turf_name ? turf_name : "");
    ball_image_name = text_copy(ball_name ? ball_name : "");
    marker_image_name = text_copy(marker_name ? marker_name : "");
    named_marker_frames = marker_frames_given > 0 ? marker_frames_given : 0;
    named_ball_frames = ball_frames_given > 0 ? ball_frames_given : 0;
    named_ball_count = ball_count > 0 ? ball_count : 0;
    blue_channel_colour = COLOUR_INVISIBLE;
}

void WM_PM_FOOTBALL_PITCH::draw_turf() {
    // Falls back to the base turf when the tile is missing or has no size. A zero width or height
    // would otherwise make the tiling loops below step by 0 and never end.
    const IMAGE* tile = design_picture(turf_image_name);
    if (!tile || tile->width <= 0 || tile->height <= 0) {
        WM_FOOTBALL_PITCH::draw_turf();
        return;
    }
    // The cast is needed because `draw` is called through a non-const `IMAGE`.
    IMAGE& source = const_cast<IMAGE&>(*tile);
    // Tiles from the top-left corner in whole tile steps. For a turf 100 wide and a tile 40 wide,
    // tiles start at x = 0, 40 and 80, and the last one runs past the edge.
    for (INT_S32 x = 0; x < turf.width; x += tile->width) {
        for (INT_S32 y = 0; y < turf.height; y += tile->height) {
            source.draw(static_cast<INT_S16>(x), static_cast<INT_S16>(y), &turf, BLIT_BLEND);
        }
    }
}

void WM_PM_FOOTBALL_PITCH::make_ball_images() {
    if (ball_image_name && ptm_app_info) {
        free_ball_images();
        // At least one element is allocated, but `ball_image_count` stays at `named_ball_count`.
        // With a count of 0 the loop does not run, `found` stays 0, and the base balls are made
        // instead.
        ball_images = new (std::nothrow) IMAGE[named_ball_count > 0 ? named_ball_count : 1];
        ball_image_count = ball_images ? named_ball_count : 0;
        INT_S16 found = 0;
        for (INT_S16 i = 1; i <= ball_image_count; ++i) {
            // Picture names are the prefix plus a 1-based number; for prefix "ball" and count 3
            // they are "ball1", "ball2" and "ball3".
            const std::string name = ball_image_name + std::to_string(i);
            const IMAGE* picture = design_picture(name.c_str());
            if (!picture) continue;
            copy_picture(ball_images[i - 1], *picture);
            // The first picture sets `ball_size` and later ones can only raise it, so it ends as
            // the tallest height found.
            if (i == 1 || picture->height > settings.ball_size) settings.ball_size = picture->height;
            ++found;
        }
        // All named pictures must be found. If "ball2" of three is missing, `found` is 2, not 3,
        // and the base pitch's balls are made instead.
        if (found > 0 && found == named_ball_count) {
            ball_frames = frames_of(named_ball_frames);
            return;
        }
    }
    WM_FOOTBALL_PITCH::make_ball_images();
}

void WM_PM_FOOTBALL_PITCH::make_marker_images() {
    const IMAGE* picture = design_picture(marker_image_name);
    if (!picture) {
        WM_FOOTBALL_PITCH::make_marker_images();
        return;
    }
    // Each marker kind gets its own copy of the one picture. It is recoloured with that kind's
    // fill and text colours and with `blue_channel_colour`, passed in that order.
    for (int kind = 0; kind < PITCH_MARKER_KINDS; ++kind) {
        IMAGE& marker = marker_images[kind];
        copy_picture(marker, *picture);
        marker.recolour_channels(&settings.marker_colours[kind][PITCH_MARKER_FILL],
                                 &settings.marker_colours[kind][PITCH_MARKER_TEXT], &blue_channel_colour, true);
    }
    settings.marker_size = picture->height;
    marker_frames = frames_of(named_marker_frames);
}
