/*
 * Implements the pitch widget. init sizes the widget, picks the orientation, allocates both teams'
 * players and calls layout. layout fits the pitch and its margin into the widget, draws the turf
 * and markings, and builds the ball and marker pictures. Positions are given in tenths of a pitch
 * unit. pitch_to_widget turns them into widget pixels, rotating them on a vertical pitch.
 * set_player and set_ball either jump, invalidating the old and new areas, or start a glide
 * stamped with frame_tick, which update then advances on each frame. The getters return screen
 * coordinates, or -1 for no position.
 */
#include "dialogs/football_pitch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Truncates toward zero through 32 bits before narrowing to 16.
INT_S16 trunc16(double v) { return static_cast<INT_S16>(static_cast<INT_S32>(v)); }

// The step of a glide at e of duration ms, computed wide so that long
// glides over long distances cannot overflow.
INT_S16 glide(INT_S16 start, INT_S16 target, INT_U32 e, INT_S32 duration) {
    INT_S64 d = static_cast<INT_S64>(target) - start;
    return static_cast<INT_S16>(start + d * static_cast<INT_S64>(static_cast<INT_S32>(e)) / duration);
}

// The glide is over once now reaches start_tick plus duration, computed in 32-bit unsigned
// arithmetic.
bool arrived(INT_U32 start_tick, INT_S32 duration, INT_U32 now) {
    return static_cast<INT_U32>(start_tick + static_cast<INT_U32>(duration)) <= now;
}

} // namespace

void pitch_default_settings(PITCH_SETTINGS* s) {
    // Everything is zeroed first, then given its default; the marker colour table is copied as one
    // block of four kinds by three colours.
    std::memset(s, 0, sizeof(*s));
    s->pitch_flags = 0;
    s->pitch_length = 110;
    s->pitch_width = 70;
    s->pitch_margin = 4;
    s->goal_depth = 2;
    s->goal_width = 8;
    s->line_thickness = 4;
    s->marker_size = 16;
    s->ball_size = 8;
    s->label_font = -1;
    s->label_glyph_width = 10;
    s->label_glyph_height = 10;
    s->turf_flags = 0;
    s->pattern_flags = PITCH_STRIPES_ACROSS;
    s->line_colour = 0xFFFFFFFF;
    s->alt_line_colour = 0xFFFFFFFF;
    s->third_line_colour = 0x80FFFFFF;
    s->label_second_colour = COLOUR_INVISIBLE;
    const COLOUR kinds[PITCH_MARKER_KINDS][3] = {{0xFFD02020, 0xFFFFFFFF, 0xFF400000},
                                                 {0xFF2040D0, 0xFFFFFFFF, 0xFF000040},
                                                 {0xFFF0A0A0, 0xFF000000, 0xFF400000},
                                                 {0xFFA0B0F0, 0xFF000000, 0xFF000040}};
    std::memcpy(s->marker_colours, kinds, sizeof(kinds));
    s->ball_colour = 0xFFFFFFFF;
    s->ball_roll_step = 4;
    s->ball_max_height = 40;
    s->ball_max_lift = 8;
    s->shadow_strength = 40;
    s->small_sided = 0;
    s->small_area_radius = 6;
    s->small_halfway = 0;
}

WM_FOOTBALL_PITCH::WM_FOOTBALL_PITCH(bool is_visible) : WM_SCREEN_OBJECT(is_visible, nullptr, 0, nullptr) {
    pitch_default_settings(&settings);
    set_kind(WM_KIND_FOOTBALL_PITCH);
}

WM_FOOTBALL_PITCH::WM_FOOTBALL_PITCH(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const PITCH_SETTINGS* s,
                                     INT_U8 thirds, INT_S16 players, bool is_visible)
    : WM_FOOTBALL_PITCH(is_visible) {
    init(x0, y0, x1, y1, s, thirds, players);
}

WM_FOOTBALL_PITCH::~WM_FOOTBALL_PITCH() {
    // Deletes both team arrays and frees the ball pictures.
    delete[] teams[0];
    delete[] teams[1];
    free_ball_images();
}

void WM_FOOTBALL_PITCH::free_ball_images() {
    delete[] ball_images;
    ball_images = nullptr;
    ball_image_count = 0;
}

void WM_FOOTBALL_PITCH::init(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const PITCH_SETTINGS* s,
                             INT_U8 thirds, INT_S16 players) {
    x = x0;
    y = y0;
    // The corners are inclusive: x0 0 and x1 99 give a width of 100.
    width = static_cast<INT_S16>(x1 - x0 + 1);
    height = static_cast<INT_S16>(y1 - y0 + 1);

    origin_x = origin_y = 0;
    show_thirds = thirds;
    // A negative count holds no players.
    players_per_team = std::max<INT_S16>(players, 0);
    // The old players are dropped before reallocation, so init clears every position, glide and
    // opacity.
    delete[] teams[0];
    delete[] teams[1];
    teams[0] = teams[1] = nullptr;
    free_ball_images();

    // A null s keeps the current settings.
    if (s) settings = *s;

    // The forcing flags win, vertical first; otherwise a widget taller than wide gets a vertical
    // pitch.
    if (settings.pitch_flags & PITCH_FORCE_VERTICAL)
        vertical = 1;
    else if (settings.pitch_flags & PITCH_FORCE_HORIZONTAL)
        vertical = 0;
    else
        vertical = width < height ? 1 : 0;

    if (players_per_team != 0) {
        for (int t = 0; t < 2; ++t) {
            teams[t] = new PITCH_PLAYER[players_per_team];
            for (INT_S16 i = 0; i < players_per_team; ++i) {
                PITCH_PLAYER& p = teams[t][i];
                std::memset(&p, 0, sizeof(p));
                // Players start with no position, fully opaque, numbered from 1.
                p.x = p.y = PITCH_NO_POSITION;
                p.opacity = 255;
                p.number = static_cast<INT_S16>(i + 1);
            }
        }
    }
    layout();
}

void WM_FOOTBALL_PITCH::layout() {
    pitch_px_width = width;
    // With the defaults on a horizontal pitch, a = 118 and d = 78. A 236x200 widget gives 236x156;
    // a 236x100 widget caps the height at 100 and gives a width of 118*100/78 = 151.
    INT_S32 a = settings.pitch_length + 2 * settings.pitch_margin;
    INT_S32 d = settings.pitch_width + 2 * settings.pitch_margin;
    if (vertical) std::swap(a, d);
    if (a > 0 && d > 0 && width > 0 && height > 0) {
        pitch_px_height = static_cast<INT_S16>(d * width / a);
        if (height < pitch_px_height) {
            pitch_px_height = height;
            pitch_px_width = static_cast<INT_S16>(a * height / d);
        }
    } else {
        // No usable size: grass only, every position at the origin.
        pitch_px_width = pitch_px_height = 0;
    }
    // The turf covers the whole widget even when the pitch is smaller.
    turf.set_size(width, height);
    draw_turf();
    if (pitch_px_width > 0 && pitch_px_height > 0) {
        draw_turf_pattern();
        draw_markings();
    }
    make_ball_images();
    make_marker_images();
}

double WM_FOOTBALL_PITCH::scale() const {
    // Pixels per unit along the widget's x. The defaults in a 236-pixel-wide pitch give 236/118 =
    // 2.0; 0 when there is no usable size.
    INT_S32 u = vertical ? settings.pitch_width : settings.pitch_length;
    INT_S32 across = u + 2 * settings.pitch_margin;
    if (across <= 0 || pitch_px_width <= 0) return 0.0;
    return static_cast<double>(pitch_px_width) / across;
}

void WM_FOOTBALL_PITCH::line_rect(INT_S32* left, INT_S32* top, INT_S32* right, INT_S32* bottom) const {
    const double k = scale();
    INT_S32 ox, oy;
    // Aligned left, aligned right or centred on each axis. With k = 2 and margin 4, m = 8, so a
    // centred 236-wide pitch has its lines at left 8 and right 227.
    if (settings.pitch_flags & PITCH_ALIGN_LEFT)
        ox = 0;
    else if (settings.pitch_flags & PITCH_ALIGN_RIGHT)
        ox = turf.width - pitch_px_width - 1;
    else
        ox = (turf.width - pitch_px_width) / 2;
    if (settings.pitch_flags & PITCH_ALIGN_TOP)
        oy = 0;
    else if (settings.pitch_flags & PITCH_ALIGN_BOTTOM)
        oy = turf.height - pitch_px_height - 1;
    else
        oy = (turf.height - pitch_px_height) / 2;
    const double m = settings.pitch_margin * k;
    *left = static_cast<INT_S32>(m + ox);
    *top = static_cast<INT_S32>(m + oy);
    *right = static_cast<INT_S32>(pitch_px_width - m - 1 + ox);
    *bottom = static_cast<INT_S32>(pitch_px_height - m - 1 + oy);
}

// Input is in tenths of a unit. On a vertical pitch, sx = py and sy = length*10 - px, so the
// pitch's length runs up the screen. Horizontally with k = 2, px 550 gives 110 plus origin_x.
void WM_FOOTBALL_PITCH::pitch_to_widget(INT_S16 px, INT_S16 py, INT_S16* out_x, INT_S16* out_y) const {
    const double k = scale();
    INT_S32 sx = px, sy = py;
    if (vertical) {
        sx = py;
        sy = settings.pitch_length * 10 - px;
    }
    *out_x = static_cast<INT_S16>(static_cast<INT_S32>(k * sx / 10) + origin_x);
    *out_y = static_cast<INT_S16>(static_cast<INT_S32>(k * sy / 10) + origin_y);
}

// Features 1 to 3 are the line rectangle's corners and its centre. Features 4 to 8 belong to the
// first end and 9 to 13 to the second: opposite corners of rectangles 18 by 44 and 6 by 20 units,
// and a point 12 units out from the goal line. Any other number gives 0,0.
void WM_FOOTBALL_PITCH::get_feature_position(INT_U8 feature, INT_S16* fx, INT_S16* fy) const {
    *fx = *fy = 0;
    if (feature == 0 || feature > 13) return;
    const double k = scale();
    INT_S32 left, top, right, bottom;
    line_rect(&left, &top, &right, &bottom);
    const INT_S32 cx = left + (right - left + 1) / 2, cy = top + (bottom - top + 1) / 2;
    // Units become pixels at the current scale, truncated.
    auto n = [k](int yards) { return static_cast<INT_S32>(yards * k); };
    INT_S32 px = 0, py = 0;
    // Horizontal positions; a vertical pitch swaps the roles of the axes.
    struct END {
        INT_S32 goal;
        int into; // +1 into the pitch from the goal line, -1 from the far one
    };
    const END first = {vertical ? top : left, 1}, second = {vertical ? bottom : right, -1};
    const INT_S32 mid = vertical ? cx : cy;
    INT_S32 along = 0, across = 0;
    switch (feature) {
    case 1: px = left, py = top; break;
    case 2: px = right, py = bottom; break;
    case 3: px = cx, py = cy; break;
    case 4: along = first.goal, across = mid - n(22); break;
    case 5: along = first.goal + n(18), across = mid + n(22); break;
    case 6: along = first.goal, across = mid - n(10); break;
    case 7: along = first.goal + n(6), across = mid + n(10); break;
    case 8: along = first.goal + n(12), across = mid; break;
    case 9: along = second.goal - n(18), across = mid - n(22); break;
    case 10: along = second.goal, across = mid + n(22); break;
    case 11: along = second.goal - n(6), across = mid - n(10); break;
    case 12: along = second.goal, across = mid + n(10); break;
    case 13: along = second.goal - n(12), across = mid; break;
    }
    // For features 4 and up, along and across are mapped to x and y by orientation.
    if (feature >= 4) {
        px = vertical ? across : along;
        py = vertical ? along : across;
    }
    *fx = static_cast<INT_S16>(px);
    *fy = static_cast<INT_S16>(py);
}

// --- invalidation ---

void WM_FOOTBALL_PITCH::invalidate_marker(const PITCH_PLAYER& p) {
    // The area reaches one pixel past half the marker size: a size of 16 covers X-9 to X+9.
    const INT_S32 h = settings.marker_size / 2;
    const INT_S32 X = x + p.x, Y = y + p.y;
    invalidate_rect(static_cast<INT_S16>(X - h - 1), static_cast<INT_S16>(Y - h - 1), static_cast<INT_S16>(X + h + 1),
                    static_cast<INT_S16>(Y + h + 1));
}

INT_S32 WM_FOOTBALL_PITCH::ball_lift() const {
    // No height range: the ball never lifts.
    if (settings.ball_max_height <= 0) return 0;
    // The height is capped at the range and the lift is proportional: with the defaults 40 and 8,
    // a height of 20 lifts 4 and a height of 100 lifts 8.
    const INT_S32 hc = std::min(ball_height, settings.ball_max_height);
    return hc * settings.ball_max_lift / settings.ball_max_height;
}

void WM_FOOTBALL_PITCH::invalidate_ball() {
    const INT_S32 b = settings.ball_size / 2;
    const INT_S32 X = x + ball_x, Y = y + ball_y;
    // Both areas are invalidated: the one at the ball's spot and the one shifted by the lift on
    // both axes.
    for (INT_S32 lift : {0, ball_lift()})
        invalidate_rect(static_cast<INT_S16>(X - b - 1 + lift), static_cast<INT_S16>(Y - b - 1 + lift),
                        static_cast<INT_S16>(X + b + 1 + lift), static_cast<INT_S16>(Y + b + 1 + lift));
}

void WM_FOOTBALL_PITCH::refresh_box(INT_U16 team) {
    // Acts only when that team's box flag is set and the team exists; it invalidates each placed
    // marker that is not alternate.
    const INT_U16 flag = team == 0 ? PITCH_BOX_FIRST : PITCH_BOX_SECOND;
    if (!(settings.pitch_flags & flag) || !teams[team]) return;
    for (INT_S16 i = 0; i < players_per_team; ++i) {
        const PITCH_PLAYER& p = teams[team][i];
        if (p.x != PITCH_NO_POSITION && !p.alternate) invalidate_marker(p);
    }
}

// --- markers ---

void WM_FOOTBALL_PITCH::set_player(INT_U16 team, INT_S16 index, INT_S16 px, INT_S16 py, INT_S16 direction,
                                   INT_U8 alternate, INT_S32 duration) {
    // The index check also covers teams that were never allocated, because players_per_team is 0
    // then.
    if (team > 1 || index < 0 || index >= players_per_team) return;
    PITCH_PLAYER& p = teams[team][index];

    // The limit is margin plus goal depth, in tenths: the defaults give 60, so px from -60 to 1159
    // is accepted on a 110-unit pitch.
    const INT_S32 l = (settings.pitch_margin + settings.goal_depth) * 10;
    if (px < -l || px >= settings.pitch_length * 10 + l || py < -l || py >= settings.pitch_width * 10 + l) {
        if (p.x != PITCH_NO_POSITION) invalidate_marker(p);
        p.x = p.y = PITCH_NO_POSITION;
        // A removal ends the glide too, so the next update cannot bring the
        // marker back.
        p.duration = 0;
        p.start_tick = 0;
        return;
    }

    // The direction is capped at 359. A horizontal pitch turns it by 90 with wrap-around, so 300
    // becomes 30.
    const INT_S32 d = std::min<INT_S32>(direction, 359);
    INT_S32 stored = d;
    if (!vertical) stored = d + 90 > 359 ? d - 270 : d + 90;

    INT_S16 nx, ny;
    pitch_to_widget(px, py, &nx, &ny);

    // The same position and direction change nothing, but refresh_box still runs.
    if (nx != p.x || ny != p.y || stored != p.direction) {
        const bool had_position = p.x != PITCH_NO_POSITION;
        const bool only_direction = nx == p.x && ny == p.y;
        p.direction = static_cast<INT_S16>(stored);
        // It jumps with no duration, with no earlier position, or when only the direction changed.
        // Otherwise p.x stays put and update moves the marker, so nothing is invalidated here.
        if (duration == 0 || !had_position || only_direction) {
            if (had_position) invalidate_marker(p);
            p.x = nx;
            p.y = ny;
            p.alternate = alternate;
            p.duration = 0;
            p.start_tick = 0;
            invalidate_marker(p);
        } else {
            p.start_x = p.x;
            p.start_y = p.y;
            p.target_x = nx;
            p.target_y = ny;
            p.start_tick = frame_tick;
            p.duration = duration;
            p.alternate = alternate;
        }
    }
    refresh_box(team);
}

void WM_FOOTBALL_PITCH::get_player_position(INT_U16 team, INT_S16 index, INT_S16* px, INT_S16* py,
                                            bool target) const {
    *px = *py = -1;
    if (team > 1 || index < 0 || index >= players_per_team) return;
    const PITCH_PLAYER& p = teams[team][index];
    // During a glide the target can be asked for; otherwise the current spot is returned, and -1
    // where there is no position.
    if (target && p.duration != 0) {
        *px = static_cast<INT_S16>(x + p.target_x);
        *py = static_cast<INT_S16>(y + p.target_y);
        return;
    }
    if (p.x != PITCH_NO_POSITION) *px = static_cast<INT_S16>(x + p.x);
    if (p.y != PITCH_NO_POSITION) *py = static_cast<INT_S16>(y + p.y);
}

void WM_FOOTBALL_PITCH::set_player_opacity(INT_U16 team, INT_S16 index, INT_U8 opacity) {
    if (team > 1 || index < 0 || index >= players_per_team) return;
    PITCH_PLAYER& p = teams[team][index];
    // Setting the same opacity again invalidates nothing.
    if (p.opacity == opacity) return;
    p.opacity = opacity;
    if (p.x != PITCH_NO_POSITION) invalidate_marker(p);
}

INT_U8 WM_FOOTBALL_PITCH::get_player_opacity(INT_U16 team, INT_S16 index) const {
    // An out-of-range player reads as fully opaque.
    if (team > 1 || index < 0 || index >= players_per_team) return 255;
    return teams[team][index].opacity;
}

// --- ball ---

void WM_FOOTBALL_PITCH::set_ball(INT_S16 px, INT_S16 py, INT_S16 h, INT_S32 duration) {
    // The ball may pass the goal lines by the goal depth and the side lines by the margin: the
    // defaults allow px from -20 to 1119 and py from -40 to 739.
    const INT_S32 gd = settings.goal_depth * 10, m = settings.pitch_margin * 10;
    if (px < -gd || px >= settings.pitch_length * 10 + gd || py < -m || py >= settings.pitch_width * 10 + m) {
        if (ball_x != PITCH_NO_POSITION) invalidate_ball();
        ball_x = ball_y = PITCH_NO_POSITION;
        ball_duration = 0;
        ball_start_tick = 0;
        return;
    }
    INT_S16 nx, ny;
    pitch_to_widget(px, py, &nx, &ny);
    // The height is scaled like the positions.
    const INT_S16 nh = trunc16(scale() * h / 10);
    // A call for the current spot returns here, so the height is not changed either.
    if (nx == ball_x && ny == ball_y) return;
    // The same choice as for players: jump with no duration or no earlier position, otherwise
    // start a glide for update to advance.
    if (duration == 0 || ball_x == PITCH_NO_POSITION) {
        if (ball_x != PITCH_NO_POSITION) invalidate_ball();
        ball_x = nx;
        ball_y = ny;
        ball_height = nh;
        ball_duration = 0;
        ball_start_tick = 0;
        invalidate_ball();
        return;
    }
    ball_start_x = ball_x;
    ball_start_y = ball_y;
    ball_start_height = ball_height;
    ball_target_x = nx;
    ball_target_y = ny;
    ball_target_height = nh;
    ball_duration = duration;
    ball_start_tick = frame_tick;
}

void WM_FOOTBALL_PITCH::get_ball_position(INT_S16* px, INT_S16* py, bool target) const {
    if (target && ball_duration != 0) {
        *px = static_cast<INT_S16>(x + ball_target_x);
        *py = static_cast<INT_S16>(y + ball_target_y);
        return;
    }
    *px = ball_x == PITCH_NO_POSITION ? -1 : static_cast<INT_S16>(x + ball_x);
    *py = ball_y == PITCH_NO_POSITION ? -1 : static_cast<INT_S16>(y + ball_y);
}

void WM_FOOTBALL_PITCH::set_ball_opacity(INT_U8 opacity) {
    if (opacity == ball_opacity) return;
    ball_opacity = opacity;
    if (ball_x != PITCH_NO_POSITION) invalidate_ball();
}

// --- motion ---

int WM_FOOTBALL_PITCH::update(bool popups) {
    // The base update runs first; a non-zero result is returned at once, and no glide advances on
    // that frame.
    int r = WM_SCREEN_OBJECT::update(popups);
    if (r != 0) return r;
    const INT_U32 now = frame_tick;
    for (INT_U16 team = 0; team < 2; ++team) {
        bool moved = false;
        for (INT_S16 i = 0; i < players_per_team; ++i) {
            PITCH_PLAYER& p = teams[team][i];
            if (p.duration == 0) continue;
            INT_S16 nx, ny;
            // An arrived glide snaps to its target and ends; otherwise the position comes from the
            // ticks elapsed since the start.
            if (arrived(p.start_tick, p.duration, now)) {
                nx = p.target_x;
                ny = p.target_y;
                p.duration = 0;
                p.start_tick = 0;
            } else {
                const INT_U32 e = now - p.start_tick;
                nx = glide(p.start_x, p.target_x, e, p.duration);
                ny = glide(p.start_y, p.target_y, e, p.duration);
            }
            // Only a real move invalidates, covering both the old and the new area.
            if (nx != p.x || ny != p.y) {
                invalidate_marker(p);
                p.x = nx;
                p.y = ny;
                invalidate_marker(p);
                moved = true;
            }
        }
        // The team's box is refreshed at most once per frame.
        if (moved) refresh_box(team);
    }
    if (ball_duration != 0) {
        INT_S16 nx, ny, nh;
        if (arrived(ball_start_tick, ball_duration, now)) {
            nx = ball_target_x;
            ny = ball_target_y;
            nh = ball_target_height;
            ball_duration = 0;
            ball_start_tick = 0;
        } else {
            const INT_U32 e = now - ball_start_tick;
            nx = glide(ball_start_x, ball_target_x, e, ball_duration);
            ny = glide(ball_start_y, ball_target_y, e, ball_duration);
            nh = glide(ball_start_height, ball_target_height, e, ball_duration);
        }
        if (nx != ball_x || ny != ball_y || nh != ball_height) {
            invalidate_ball();
            ball_x = nx;
            ball_y = ny;
            ball_height = nh;
            invalidate_ball();
        }
    }
    return 0;
}

// --- pictures ---

void WM_FOOTBALL_PITCH::make_marker_images() {
    // Each marker is s wide and 2s tall. A disc and then a ring 2 wide are drawn about s/2,s/2
    // with radius s/2-1, so s = 16 gives centre 8,8 and radius 7. A marker with no pixels is
    // skipped.
    marker_frames = 1;
    const INT_S16 s = settings.marker_size;
    const COLOUR none = COLOUR_INVISIBLE;
    for (int kind = 0; kind < PITCH_MARKER_KINDS; ++kind) {
        IMAGE& m = marker_images[kind];
        m.set_size(s, static_cast<INT_S16>(2 * s));
        if (!m.pixels) continue;
        m.clear(&none, true);
        const COLOUR* c = settings.marker_colours[kind];
        m.draw_circle(static_cast<INT_S16>(s / 2), static_cast<INT_S16>(s / 2), static_cast<INT_S16>(s / 2 - 1),
                      &c[PITCH_MARKER_FILL], 0, CIRCLE_DISC, 0, true);
        m.draw_circle(static_cast<INT_S16>(s / 2), static_cast<INT_S16>(s / 2), static_cast<INT_S16>(s / 2 - 1),
                      &c[PITCH_MARKER_RING], 0, CIRCLE_RING, 2, true);
    }
}

void WM_FOOTBALL_PITCH::make_ball_images() {
    // The previous picture is freed and a single one-frame picture is made.
    free_ball_images();
    ball_frames = 1;
    ball_image_count = 1;
    ball_images = new IMAGE[1];
    const INT_S16 s = settings.ball_size;
    IMAGE& b = ball_images[0];
    b.set_size(s, s);
    if (!b.pixels) return;
    const COLOUR none = COLOUR_INVISIBLE;
    b.clear(&none, true);
    b.draw_circle(static_cast<INT_S16>(s / 2), static_cast<INT_S16>(s / 2), static_cast<INT_S16>(s / 2 - 1),
                  &settings.ball_colour, 0, CIRCLE_DISC, 0, true);
}

void WM_FOOTBALL_PITCH::get_ball_image(IMAGE* out) const {
    if (!out || ball_image_count < 1 || !ball_images) return;
    const IMAGE& p = ball_images[0];
    // The frame width is the picture's width over the frame count, taken as at least 1; the copy
    // is fw square.
    const INT_S16 fw = static_cast<INT_S16>(p.width / std::max<INT_S16>(ball_frames, 1));
    out->set_size(fw, fw);
    if (!out->pixels) return;
    // A copy: nothing of an earlier picture of the same size shows through.
    const COLOUR none = COLOUR_INVISIBLE;
    out->clear(&none, true);
    // The const_cast lets draw_part be called on the stored picture.
    const_cast<IMAGE&>(p).draw_part(0, 0, 0, 0, fw, fw, out, BLIT_BLEND);
}

INT_S16 WM_FOOTBALL_PITCH::label_slot() const {
    // A label font of -1 means the screen's font index, or -1 when there is no screen.
    if (settings.label_font != -1) return settings.label_font;
    IMAGE* screen = wm_screen();
    return screen ? screen->font_index : -1;
}

void WM_FOOTBALL_PITCH::marker_image(int kind, IMAGE* out, INT_S16 index) const {
    // An index of -1 gives a marker with no number. A label is drawn only for a valid index and
    // positive glyph sizes, as index+1 in the kind's text colour.
    if (!out || index < -1 || index >= players_per_team) return;
    const IMAGE& m = marker_images[kind];
    const INT_S16 fw = static_cast<INT_S16>(m.width / std::max<INT_S16>(marker_frames, 1));
    out->set_size(fw, fw);
    if (!out->pixels) return;
    const COLOUR none = COLOUR_INVISIBLE;
    out->clear(&none, true);
    const_cast<IMAGE&>(m).draw_part(0, 0, 0, 0, fw, fw, out, BLIT_BLEND);
    if (index < 0 || settings.label_glyph_width <= 0 || settings.label_glyph_height <= 0) return;
    char text[8];
    std::snprintf(text, sizeof(text), "%hd", static_cast<short>(index + 1));
    out->draw_text_box(0, 0, fw, fw, &settings.marker_colours[kind][PITCH_MARKER_TEXT], &none, &none, label_slot(),
                       settings.label_glyph_width, settings.label_glyph_height, text, 0);
}
