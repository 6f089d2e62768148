// What the pitch paints: grass, mowing pattern and markings into the turf
// at layout; turf, markers, team boxes and ball onto the screen per draw.
#include "dialogs/football_pitch.h"

#include "foundation/random.h"
#include "graphics/clip_scope.h"
#include "graphics/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One grass colour set. Each channel of a turf pixel is the shared base plus the rule's
// brightness, plus the channel's own offset, plus a random amount from 0 to the channel's spread.
struct GRASS {
    INT_S32 base, red, red_spread, green, green_spread, blue, blue_spread;
};
const GRASS GRASS_A = {30, 47, 31, 84, 24, 33, 0};
const GRASS GRASS_B = {43, 35, 20, 47, 35, 33, 25};
const GRASS GRASS_LIGHT = {118, 80, 20, 77, 35, 75, 35};
const GRASS GRASS_PALE = {102, 41, 29, 55, 43, 31, 0};

// What select_turf picks: the grass set, an extra brightness added to that set's base, and the
// alpha that draw_turf_pattern puts into the top byte of its stripe and ring colour.
struct TURF_RULE {
    const GRASS* grass;
    INT_S32 brightness;
    INT_U32 pattern_alpha;
};

// The first selection rule that applies; rule 3 draws its own number, so
// the grass and the pattern may each land on a different rule.
TURF_RULE select_turf(INT_U8 flags) {
    // Bit 0x01 wins over everything. For example, flags 0x0C go to the second rule only when the
    // draw is above 5, giving GRASS_B, 1, 19; otherwise they fall through to the 0x08 rule, giving
    // GRASS_A, 2, 18.
    if (flags & 0x01) return {&GRASS_A, 2, 18};
    if ((flags & 0x02) || ((flags & 0x04) && global_random_below(10) > 5))
        return {(flags & 0x08) ? &GRASS_B : &GRASS_A, 1, 19};
    if (flags & 0x08) return {&GRASS_A, 2, 18};
    if (flags & 0x10) return {&GRASS_LIGHT, 0, 20};
    if (flags & 0x20) return {&GRASS_PALE, 0, 20};
    return {&GRASS_A, 5, 15};
}

} // namespace

void WM_FOOTBALL_PITCH::draw_turf() {
    RANDOM_GENERATOR generator;
    // The fixed seed makes every redraw of a turf of the same size produce the same noise, pixel
    // for pixel.
    random_seed(&generator, 0);
    const TURF_RULE rule = select_turf(settings.turf_flags);
    const GRASS& g = *rule.grass;
    const INT_S32 base = g.base + rule.brightness;
    for (INT_S32 row = 0; row < turf.height; ++row) {
        for (INT_S32 col = 0; col < turf.width; ++col) {
            // Drawn for every pixel, inside the clip or not, so the grass
            // does not depend on the clip.
            const INT_S32 b = random_range(&generator, 0, g.blue_spread);
            // The draw order (blue, then green, then red) is part of the result: reordering it
            // changes every pixel's colour.
            const INT_S32 gr = random_range(&generator, 0, g.green_spread);
            const INT_S32 r = random_range(&generator, 0, g.red_spread);
            // The clip bounds are inclusive on both sides.
            if (col < turf.clip_x0 || col > turf.clip_x1 || row < turf.clip_y0 || row > turf.clip_y1) continue;
            // The 0xFF mask wraps any channel sum above 255 instead of saturating it.
            const INT_U32 red = static_cast<INT_U32>(base + g.red + r) & 0xFF;
            const INT_U32 green = static_cast<INT_U32>(base + g.green + gr) & 0xFF;
            const INT_U32 blue = static_cast<INT_U32>(base + g.blue + b) & 0xFF;
            *turf.pixel_at(col, row) = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
}

void WM_FOOTBALL_PITCH::draw_turf_pattern() {
    // The colour has zero RGB, so the stripes and rings are a black of the rule's alpha blended
    // over the grass.
    const COLOUR colour = select_turf(settings.turf_flags).pattern_alpha << 24;
    const INT_U8 along = settings.pattern_flags & PITCH_STRIPES_ALONG, across = settings.pattern_flags & PITCH_STRIPES_ACROSS;
    // In the vertical layout the pitch's length runs down the screen, so stripes along the length
    // become columns and stripes across become rows.
    const bool rows = vertical ? across != 0 : along != 0;
    const bool columns = vertical ? along != 0 : across != 0;
    // The 17 bands of a side S pixels long; the even ones are filled.
    auto bands = [&](bool horizontal) {
        const INT_S32 s = horizontal ? turf.height : turf.width;
        // Splits the side into 17 bands of q pixels. The first band gets the extra r2 pixels and
        // the last gets r1. For s = 100: q = 5, r = 15, r1 = 7, r2 = 8. Band 0 is passed as 0 to
        // 13, band 2 as 18 to 23, and band 16 as 88 to 100.
        const INT_S32 q = s / 17, r = s % 17, r1 = r / 2, r2 = r - r1;
        for (INT_S32 i = 0; i <= 16; i += 2) {
            const INT_S32 from = i == 0 ? 0 : i * q + r2;
            const INT_S32 to = i == 0 ? q + r2 : i == 16 ? 17 * q + r2 + r1 : (i + 1) * q + r2;
            if (horizontal)
                turf.fill_rect(0, narrow16(from), narrow16(turf.width - 1), narrow16(to), &colour, true);
            else
                turf.fill_rect(narrow16(from), 0, narrow16(to), narrow16(turf.height - 1), &colour, true);
        }
    };
    // When both flags apply, rows are filled first and the columns are filled over them.
    if (rows) bands(true);
    if (columns) bands(false);

    // The rings are built in a scratch picture: red background and nested discs drawn largest
    // first, alternating white and red. The red is then made invisible and the white becomes the
    // pattern colour before the picture is blended onto the turf.
    if (settings.pattern_flags & PITCH_RINGS) {
        const INT_S32 m = std::max(turf.width, turf.height);
        const COLOUR red = 0xFFFF0000, white = 0xFFFFFFFF, none = COLOUR_INVISIBLE;
        IMAGE rings;
        rings.set_size(turf.width, turf.height);
        // If the scratch picture could not be allocated, the rings are left out; any stripes are
        // already drawn.
        if (!rings.pixels) return;
        rings.clear(&red, true);
        for (INT_S32 i = 17; i >= 0; --i) {
            // Example: m = 340 gives radius i*20 - 10. Every i above 11 exceeds 2m/3 = 226 and is
            // skipped, so the outermost disc drawn is i = 11 (red, radius 210), then i = 10
            // (white, radius 190).
            const INT_S32 radius = i * m / 17 - m / 34;
            if (radius > 2 * m / 3) continue;
            rings.draw_circle(narrow16(turf.width / 2), narrow16(turf.height / 2), narrow16(radius),
                              i % 2 == 0 ? &white : &red, 0, CIRCLE_DISC, 0, false);
        }
        rings.replace_colour(&red, &none, false);
        rings.replace_colour(&white, &colour, false);
        rings.draw(0, 0, &turf, BLIT_BLEND);
    }
}

namespace {

// The pen and the line rectangle that every marking is measured from; all
// positions are turf pixels.
class PITCH_MARKINGS {
public:
    // cx and cy round up on even spans: left 10, right 109 gives cx = 10 + 50 = 60.
    PITCH_MARKINGS(WM_FOOTBALL_PITCH& pitch, INT_S32 left, INT_S32 top, INT_S32 right, INT_S32 bottom)
        : pitch(pitch), turf(pitch.turf), settings(pitch.settings), vertical(pitch.vertical != 0), k(pitch.scale()),
          left(left), top(top), right(right), bottom(bottom), cx(left + (right - left + 1) / 2),
          cy(top + (bottom - top + 1) / 2), far_x(turf.width - 1), far_y(turf.height - 1) {
        line = settings.line_colour;
        // Turf bit 0x10 takes the alternate line colour. Otherwise bit 0x01 keeps the line's RGB
        // and scales its alpha to two thirds, so 255 becomes 170.
        if (settings.turf_flags & 0x10)
            line = settings.alt_line_colour;
        else if (settings.turf_flags & 0x01)
            line = (line & 0x00FFFFFF) | ((line >> 24) * 2 / 3) << 24;
        // An invisible line colour draws nothing (rather than ending the
        // program, which the outline and line primitives do for alpha 0).
        lines_visible = !colour_is_invisible(line);
        // Thickness goes from tenths of a yard to pixels and is never below 1. For example, 4
        // tenths at 5 pixels per yard gives 2.
        t = std::max<INT_S32>(1, static_cast<INT_S32>(settings.line_thickness * k / 10));
    }

    void draw_boundary() { rect(left, top, right, bottom, EDGE_ALL); }

    void draw_halfway_line() {
        // A small-sided pitch shows its halfway line only when small_halfway is set.
        const bool halfway = !settings.small_sided || settings.small_halfway;
        if (!halfway || !lines_visible) return;
        if (vertical)
            turf.draw_line(narrow16(left), narrow16(cy), narrow16(right), narrow16(cy), &line, narrow16(t), true);
        else
            turf.draw_line(narrow16(cx), narrow16(top), narrow16(cx), narrow16(bottom), &line, narrow16(t), true);
    }

    void draw_centre_spot() {
        // When the thickness is even, a second disc one pixel back along the length widens the
        // spot.
        disc(cx, cy, t);
        if (t % 2 == 0) vertical ? disc(cx, cy - 1, t) : disc(cx - 1, cy, t);
    }

    void draw_centre_circle() {
        // The centre circle is 10 yards on a full pitch and 5 yards on a small-sided pitch with a
        // halfway line; otherwise there is none.
        if (!settings.small_sided)
            ring(cx, cy, yards(10));
        else if (settings.small_halfway)
            ring(cx, cy, yards(5));
    }

    void draw_thirds() {
        // The thirds use their own colour at one pixel wide, whatever the main line colour is.
        if (!pitch.show_thirds || colour_is_invisible(settings.third_line_colour)) return;
        const COLOUR* c = &settings.third_line_colour;
        if (vertical) {
            // Example: top 10, bottom 109 puts the lines at 43 and 76.
            for (INT_S32 ty : {top + (bottom - top) / 3, top + 2 * (bottom - top) / 3})
                turf.draw_line(narrow16(left), narrow16(ty), narrow16(right), narrow16(ty), c, 1, true);
        } else {
            for (INT_S32 tx : {left + (right - left) / 3, left + 2 * (right - left) / 3})
                turf.draw_line(narrow16(tx), narrow16(top), narrow16(tx), narrow16(bottom), c, 1, true);
        }
    }

    // Both ends: the left or top one first.
    void draw_ends() {
        for (int end = 0; end < 2; ++end) {
            // Each end gets either a standard or a small-sided area, then its corner arcs and its
            // goal.
            const END e = end_of(end);
            if (!settings.small_sided)
                draw_standard_end(e);
            else
                draw_small_sided_end(e);
            draw_corner_arcs(e);
            draw_goal(e);
        }
    }

private:
    // g is the goal line, dir the way into the pitch, mid the halfway
    // position and axis the pitch's long axis.
    struct END {
        int index;
        INT_S32 dir, g, mid, axis;
    };

    // The first end faces +1 from the top or left line; the second faces -1 from the bottom or
    // right line.
    END end_of(int end) const {
        END e;
        e.index = end;
        e.dir = end == 0 ? 1 : -1;
        e.g = vertical ? (end == 0 ? top : bottom) : (end == 0 ? left : right);
        e.mid = vertical ? cy : cx;
        e.axis = vertical ? cx : cy;
        return e;
    }

    void draw_standard_end(const END& e) {
        // The six-yard box is 6 yards deep and 10 yards either side of the axis, shifted half a
        // line thickness across when horizontal. The 18-yard box is 22 yards either side.
        end_box(e, 6, 10, vertical ? 0 : t / 2);
        end_box(e, 18, 22, 0);
        const INT_S32 spot = at(e.g, e.dir * 12.0);
        spot_at(e, spot, t);
        const INT_S32 front = at(e.g, e.dir * 18.0);
        // The penalty arc is a 10-yard ring around the spot, clipped to the band from the 18-yard
        // line to halfway. For example, with k = 5 and g = 10, the spot is at 70, the front at
        // 100, and only the part from 100 onwards shows.
        vertical ? banded_ring(e.axis, spot, yards(10), front, e.mid)
                 : banded_ring(spot, e.axis, yards(10), front, e.mid);
    }

    void draw_small_sided_end(const END& e) {
        // The small-sided spot sits 8 yards in. The area is a ring of small_area_radius yards
        // centred on the goal line, clipped to the pitch side between the goal line and halfway.
        const INT_S32 spot = vertical ? e.g + e.dir * yards(8) : at(e.g, e.dir * 8.0);
        spot_at(e, spot, t);
        const INT_S32 radius = yards(settings.small_area_radius);
        vertical ? banded_ring(e.axis, e.g, radius, e.g, e.mid) : banded_ring(e.g, e.axis, radius, e.g, e.mid);
    }

    // The upper (horizontal) or left (vertical) arc first, each kept to the
    // pitch side of both lines.
    void draw_corner_arcs(const END& e) {
        if (vertical) {
            for (INT_S32 corner : {left, right}) {
                // The clip covers the full width between the goal line and halfway, so each 1-yard
                // ring at a corner shows only its quarter inside the lines. Each corner gets its
                // own clip.
                CLIP_SCOPE band(&turf, sorted(left, e.g, right, e.mid));
                ring(corner, e.g, yards(1));
            }
        } else {
            for (INT_S32 corner : {top, bottom}) {
                CLIP_SCOPE band(&turf, sorted(e.g, top, e.mid, bottom));
                ring(e.g, corner, yards(1));
            }
        }
    }

    void draw_goal(const END& e) {
        if (settings.goal_depth == 0 || !lines_visible) return;
        // The half width is in whole yards, so a goal_width of 7 gives 3. With k = 5 and the axis
        // at 200, the goal spans 185 to 215.
        const INT_S32 hw = settings.goal_width / 2;
        const INT_S32 a0 = at(e.axis, -hw), a1 = at(e.axis, hw);
        // The goal starts one pixel outside the goal line and reaches goal_depth yards further
        // out.
        const INT_S32 near = e.g - e.dir, deep = at(e.g, -e.dir * static_cast<double>(settings.goal_depth));
        if (vertical)
            turf.fill_rect(narrow16(a0), narrow16(near), narrow16(a1), narrow16(deep), &line, true);
        else
            turf.fill_rect(narrow16(near), narrow16(a0), narrow16(deep), narrow16(a1), &line, true);
    }

    // A box from the goal line to `depth` yards in, `half` yards either side
    // of the axis, shifted across by `shift`, no edge on the goal line.
    void end_box(const END& e, double depth, double half, INT_S32 shift) {
        // Example: first end, horizontal, g = 10, k = 5, depth 18 gives inner = 100. The box runs
        // from x 10 to 100 with its top, bottom and right edges drawn.
        const INT_S32 inner = at(e.g, e.dir * depth);
        const INT_S32 a0 = at(e.axis, -half) + shift, a1 = at(e.axis, half) + shift;
        if (vertical)
            rect(a0, std::min(e.g, inner), a1, std::max(e.g, inner),
                 static_cast<INT_U8>(EDGE_LEFT | EDGE_RIGHT | (e.index == 0 ? EDGE_BOTTOM : EDGE_TOP)));
        else
            rect(std::min(e.g, inner), a0, std::max(e.g, inner), a1,
                 static_cast<INT_U8>(EDGE_TOP | EDGE_BOTTOM | (e.index == 0 ? EDGE_RIGHT : EDGE_LEFT)));
    }

    // A ring clipped to the band between two positions along the length.
    void banded_ring(INT_S32 px, INT_S32 py, INT_S32 radius, INT_S32 from, INT_S32 to) {
        // The band spans the whole turf across the pitch and lies between from and to along it.
        CLIP_SCOPE band(&turf, vertical ? sorted(0, from, far_x, to) : sorted(from, 0, to, far_y));
        ring(px, py, radius);
    }

    void spot_at(const END& e, INT_S32 along, INT_S32 radius) {
        vertical ? disc(e.axis, along, radius) : disc(along, e.axis, radius);
    }

    // The bands' corners come in either order.
    static RECT sorted(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1) {
        // At the second end dir is -1, so the inner line lies before the goal line and the corners
        // arrive reversed.
        return RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }
    // p + n yards, truncated as a whole; a radius of n yards.
    INT_S32 at(INT_S32 p, double n) const { return static_cast<INT_S32>(p + n * k); }
    INT_S32 yards(double n) const { return static_cast<INT_S32>(n * k); }

    void rect(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, INT_U8 edges) {
        if (lines_visible)
            turf.draw_rect(narrow16(x0), narrow16(y0), narrow16(x1), narrow16(y1), &line, narrow16(t), edges);
    }
    void disc(INT_S32 px, INT_S32 py, INT_S32 radius) {
        turf.draw_circle(narrow16(px), narrow16(py), narrow16(radius), &line, 0, CIRCLE_DISC, 0, true);
    }
    void ring(INT_S32 px, INT_S32 py, INT_S32 radius) {
        turf.draw_circle(narrow16(px), narrow16(py), narrow16(radius), &line, 0, CIRCLE_RING, narrow16(t), true);
    }

    WM_FOOTBALL_PITCH& pitch;
    IMAGE& turf;
    const PITCH_SETTINGS& settings;
    const bool vertical;
    const double k;
    const INT_S32 left, top, right, bottom, cx, cy, far_x, far_y;
    COLOUR line;
    bool lines_visible;
    INT_S32 t;
};

} // namespace

void WM_FOOTBALL_PITCH::draw_markings() {
    INT_S32 left, top, right, bottom;
    line_rect(&left, &top, &right, &bottom);
    // The line rectangle's top-left corner becomes the pitch origin each time the markings are
    // drawn.
    origin_x = narrow16(left);
    origin_y = narrow16(top);
    PITCH_MARKINGS markings(*this, left, top, right, bottom);
    // Later markings paint over earlier ones, so the areas and goals land on top of the boundary.
    markings.draw_boundary();
    markings.draw_halfway_line();
    markings.draw_centre_spot();
    markings.draw_centre_circle();
    markings.draw_thirds();
    markings.draw_ends();
}

void WM_FOOTBALL_PITCH::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    // The turf goes down first, then the markers, then the ball, so the ball is drawn over every
    // marker.
    turf.draw(x, y, screen, BLIT_BLEND);
    draw_players();
    draw_ball();
}

void WM_FOOTBALL_PITCH::draw_players() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const double k = scale();
    const INT_S32 size = settings.marker_size, h = size / 2;
    const INT_S16 slot = label_slot();
    const INT_S16 gw = settings.label_glyph_width, gh = settings.label_glyph_height;
    const bool labels = gw > 0 && gh > 0;
    const COLOUR none = COLOUR_INVISIBLE;
    const INT_S32 frames = std::max<INT_S16>(marker_frames, 1);

    for (INT_U16 team = 0; team < 2; ++team) {
        // Only markers that are placed and not alternates widen the team's box; these start values
        // mean nothing was counted yet.
        INT_S32 min_x = 32767, min_y = 32767, max_x = -1, max_y = -1;
        bool counted = false;
        const COLOUR* plain = settings.marker_colours[team];
        for (INT_S16 i = 0; i < players_per_team; ++i) {
            const PITCH_PLAYER& p = teams[team][i];
            if (p.x == PITCH_NO_POSITION) continue;
            const INT_S32 X = x + p.x, Y = y + p.y;
            // Team 0 uses kinds 0 and 2, team 1 uses kinds 1 and 3; the alternate adds 2.
            const int kind = team + (p.alternate ? 2 : 0);
            const COLOUR* c = settings.marker_colours[kind];
            IMAGE beneath;
            // Partial opacity: the pixels under the marker are saved, the marker is drawn fully
            // opaque, and then the saved pixels are blended back with alpha 255 minus opacity.
            // With opacity 64, the restored pixels carry alpha 191.
            if (p.opacity != 255) {
                beneath.set_size(narrow16(size), narrow16(size));
                beneath.grab(narrow16(X - h), narrow16(Y - h), screen, BLIT_COPY);
            }
            // Directions outside 0-359 pick the frame of the same angle.
            const INT_S32 angle = ((p.direction % 360) + 360) % 360;
            // The marker picture is a strip of frames each size pixels wide. With 8 frames, a
            // direction of -90 becomes 270 and picks frame 6, read from x = 6 * size.
            const INT_S32 f = angle * frames / 360;
            marker_images[kind].draw_part(narrow16(X - h), narrow16(Y - h), narrow16(f * size), 0, narrow16(size),
                                          narrow16(size), screen, BLIT_BLEND);
            // Numbers are drawn only when both glyph sizes are positive, in the text colour of the
            // marker's own kind.
            if (p.number != -1 && labels) {
                char text[8];
                std::snprintf(text, sizeof(text), "%hd", static_cast<short>(p.number));
                screen->draw_text_box(narrow16(X - h), narrow16(Y - h), narrow16(X + h - 1), narrow16(Y + h - 1),
                                      &c[PITCH_MARKER_TEXT], &none, &none, slot, gw, gh, text, 0);
            }
            // The facing line always uses the team's plain text colour, even for alternates.
            const COLOUR* facing = &plain[PITCH_MARKER_TEXT];
            if ((settings.pitch_flags & PITCH_SHOW_DIRECTION) && !colour_is_invisible(*facing)) {
                const double a = p.direction * 2 * 3.14159265358979323846 / 360;
                // Zero degrees points up and angles run clockwise: 90 gives sin 1 and -cos 0, a
                // line h pixels to the right.
                screen->draw_line(narrow16(X), narrow16(Y), narrow16(X + static_cast<INT_S32>(std::sin(a) * h)),
                                  narrow16(Y + static_cast<INT_S32>(-std::cos(a) * h)), facing, 2, true);
            }
            if (p.opacity != 255 && beneath.pixels) {
                beneath.set_alpha(static_cast<INT_U8>(255 - p.opacity), false, false);
                beneath.draw(narrow16(X - h), narrow16(Y - h), screen, BLIT_BLEND);
            }
            if (!p.alternate) {
                counted = true;
                min_x = std::min(min_x, X - h);
                min_y = std::min(min_y, Y - h);
                max_x = std::max(max_x, X + h);
                max_y = std::max(max_y, Y + h);
            }
        }

        // The box is a one-pixel outline around the counted markers, in the team's plain fill
        // colour.
        const INT_U16 flag = team == 0 ? PITCH_BOX_FIRST : PITCH_BOX_SECOND;
        // With no counted marker there is no box and no label.
        if (!(settings.pitch_flags & flag) || !counted) continue;
        const COLOUR* fill = &plain[PITCH_MARKER_FILL];
        if (!colour_is_invisible(*fill))
            screen->draw_rect(narrow16(min_x), narrow16(min_y), narrow16(max_x), narrow16(max_y), fill, 1, EDGE_ALL);
        if (!(settings.pitch_flags & PITCH_BOX_SIZES) || !labels) continue;
        // The sizes are converted from pixels to yards. For example, a box 100 pixels wide at 5
        // pixels per yard reads "Width: 20.0".
        const INT_S32 w = max_x - min_x, v = max_y - min_y;
        const INT_S32 lh = gh == -1 ? screen->font_height : gh;
        char text[48];
        std::snprintf(text, sizeof(text), "Width: %2.1lf", k > 0 ? w / k : 0.0);
        const INT_S32 tw = screen->text_width(slot, gw, gh, text, -1, false);
        // The width label is centred on the box's top edge; the height label below sits on its
        // left edge, centred down it.
        const INT_S32 lx = min_x + (w - tw) / 2;
        screen->draw_text_box(narrow16(lx - 2), narrow16(min_y), narrow16(lx + tw + 2), narrow16(min_y + lh + 4), fill,
                              &settings.label_second_colour, &none, slot, gw, gh, text, 0);
        std::snprintf(text, sizeof(text), "Height: %2.1lf", k > 0 ? v / k : 0.0);
        const INT_S32 th = screen->text_width(slot, gw, gh, text, -1, false);
        const INT_S32 ly = min_y + (v - lh) / 2;
        screen->draw_text_box(narrow16(min_x), narrow16(ly - 2), narrow16(min_x + th + 4), narrow16(ly + lh + 2), fill,
                              &settings.label_second_colour, &none, slot, gw, gh, text, 0);
    }
}

void WM_FOOTBALL_PITCH::draw_ball() {
    IMAGE* screen = wm_screen();
    // Nothing is drawn for an unplaced ball or when there are no ball pictures.
    if (!screen || ball_x == PITCH_NO_POSITION || ball_image_count < 1 || !ball_images) return;
    const INT_S32 X = x + ball_x, Y = y + ball_y, b = settings.ball_size / 2;

    IMAGE beneath;
    if (ball_opacity != 255) {
        beneath.set_size(settings.ball_size, settings.ball_size);
        beneath.grab(narrow16(X - b), narrow16(Y - b), screen, BLIT_COPY);
    }

    // No height range (max height 0): the first picture, no lift.
    const INT_S32 n = ball_image_count, max_h = settings.ball_max_height;
    const INT_S32 hc = max_h > 0 ? std::min<INT_S32>(ball_height, max_h) : 0;
    // A ball below the ground uses the first picture.
    const INT_S32 i = max_h > 0 ? std::clamp<INT_S32>(n * hc / max_h, 0, n - 1) : 0;
    const INT_S32 lift = ball_lift();
    // The shadow weakens with the ball's opacity. For example, a strength of 60 at opacity 128
    // gives 30.
    const INT_S32 s = ball_opacity * settings.shadow_strength / 255;
    IMAGE& picture = ball_images[i];
    const INT_S32 frames = std::max<INT_S16>(ball_frames, 1);
    // Each picture is a strip of square frames, fw pixels each, and the ball is drawn fw square
    // around its centre.
    const INT_S32 fw = picture.width / frames;

    // The shadow appears only once the lift exceeds a sixth of the frame width. It is offset down
    // and right by the lift, with radius five sixths of half the frame. For fw 24, it needs a lift
    // of 5 or more and has radius 10.
    if (fw / 6 < lift && s != 0) {
        const COLOUR black = 0xFF000000;
        screen->draw_circle(narrow16(X + lift), narrow16(Y + lift), narrow16(5 * (fw / 2) / 6), &black, narrow16(s),
                            CIRCLE_SHADED_DISC, 1, true);
    }

    // The roll frame turns with the travel along the length; no roll step
    // means no roll.
    const INT_S32 d = vertical ? Y : X;
    const INT_S32 step = settings.ball_roll_step;
    // The frame counts down as the screen coordinate grows. With 8 frames and a step of 3, X = 50
    // gives turn 0 and frame 7, and X = 53 gives frame 6. For d = -5, the turn is -1, corrected to
    // 7, which gives frame 0.
    INT_S32 turn = step != 0 ? (d / step) % frames : 0;
    if (turn < 0) turn += frames;
    const INT_S32 frame = frames - 1 - turn;
    picture.draw_part(narrow16(X - fw / 2), narrow16(Y - fw / 2), narrow16(frame * fw), 0, narrow16(fw), narrow16(fw),
                      screen, BLIT_BLEND);

    // The same restore as for the markers, but over a ball_size square rather than the frame
    // width.
    if (ball_opacity != 255 && beneath.pixels) {
        beneath.set_alpha(static_cast<INT_U8>(255 - ball_opacity), false, false);
        beneath.draw(narrow16(X - b), narrow16(Y - b), screen, BLIT_BLEND);
    }
}
