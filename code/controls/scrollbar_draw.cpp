// Drawing a scroll bar: from its skin frames when the skin is complete,
// else with colours in a shaded or a flat look. Colours without alpha draw
// nothing.
#include "controls/scrollbar.h"

#include "graphics/clip_scope.h"
#include "graphics/image.h"
#include "wm/frames.h"

namespace {

// Second colour of the shaded boxes and gradients for track, slider and buttons, and the colour a
// held button's face starts from.
const COLOUR black = 0xFF000000;

// True unless colour_is_invisible says the colour draws nothing. Most drawing below is gated on
// it, so a part whose colour fails it is simply skipped.
bool has_alpha(const COLOUR& c) { return !colour_is_invisible(c); }

// Fills the rectangle between b's corner coordinates, each narrowed to 16 bits. Nothing is drawn
// when the colour has no alpha.
void fill(IMAGE* s, const RECT& b, const COLOUR& c) {
    if (has_alpha(c)) s->fill_rect(narrow16(b.x0), narrow16(b.y0), narrow16(b.x1), narrow16(b.y1), &c, true);
}

// Slider and button faces of the flat look: a gradient towards the second
// colour, or a plain fill of the first.
void fill_face(IMAGE* s, const RECT& b, const COLOUR& first, const COLOUR& second, INT_U8 flags) {
    // If either colour lacks alpha, the face falls back to a plain fill of whichever one has it:
    // first when visible, else second. fill then skips that too if it also lacks alpha.
    if (!has_alpha(first) || !has_alpha(second)) {
        fill(s, b, has_alpha(first) ? first : second);
        return;
    }
    // The vertical gradient wins when both gradient flags are set. With neither set, the face is a
    // plain fill of first.
    if (flags & WM_SCROLLBAR_VERTICAL_GRADIENT)
        s->fill_vertical_gradient(narrow16(b.x0), narrow16(b.y0), narrow16(b.x1), narrow16(b.y1), &first, &second,
                                  true);
    else if (flags & WM_SCROLLBAR_HORIZONTAL_GRADIENT)
        s->fill_horizontal_gradient(narrow16(b.x0), narrow16(b.y0), narrow16(b.x1), narrow16(b.y1), &first, &second,
                                    true);
    else
        fill(s, b, first);
}

// Skipped entirely when first is invisible. An invisible second is replaced by first, so the box
// still draws in one colour. type carries the gradient code that draw_looks derives from its
// flags.
void shaded(IMAGE* s, const RECT& b, const COLOUR& first, const COLOUR& second, INT_U8 type) {
    if (!has_alpha(first)) return;
    const COLOUR& other = has_alpha(second) ? second : first;
    s->draw_shaded_box(narrow16(b.x0), narrow16(b.y0), narrow16(b.x1), narrow16(b.y1), -1, 15, &first, &other, 0, type);
}

} // namespace

// Does nothing without a screen or with a non-positive size, and clips all drawing to the bar's
// rectangle while clip lives. With inverted set, the value is mirrored within its range before it
// becomes a slider position: for minimum 0, maximum 100 and value 30, the slider is placed as for
// 70.
void WM_SCROLLBAR::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen || width <= 0 || height <= 0) return;
    CLIP_SCOPE clip(screen, RECT::from_size(x, y, width, height));
    INT_S32 v = value->get_value();
    if (inverted) v = value->get_minimum() + value->get_maximum() - v;
    const INT_S32 p = slider_position(v);
    // Takes the skinned path only when has_complete_skin holds; otherwise the colour looks are
    // drawn.
    if (has_complete_skin())
        draw_skinned(p);
    else
        draw_looks(p);
}

// Draws the buttons, then the track, then the slider on top, each from the frame that matches its
// state. p is one past the slider's right edge on a horizontal bar and its top row on a vertical
// one; frames are stretched unless the natural-size flag is set.
void WM_SCROLLBAR::draw_skinned(INT_S32 p) {
    const bool stretch = (flags & WM_SCROLLBAR_NATURAL_SIZE) == 0;
    const bool focused = focus_object == this;
    const INT_S32 B = button_length;
    const INT_S32 S = slider_length;
    // Picks by priority. Disabled comes first, but only if that frame has an image. Next is down,
    // whenever the part is held. Then over, when the bar is focused or the part hovered and the
    // over frame has an image. Otherwise up.
    auto pick = [&](INT_S32 up, INT_S32 down, INT_S32 disabled, INT_S32 over, bool held, bool hovered) -> SKIN_FRAME& {
        if (!enabled && frames[disabled].has_image()) return frames[disabled];
        if (held) return frames[down];
        if ((focused || hovered) && frames[over].has_image()) return frames[over];
        return frames[up];
    };
    auto draw_frame_at = [&](SKIN_FRAME& f, INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2) {
        f.draw(narrow16(x1), narrow16(y1), narrow16(x2), narrow16(y2), stretch, nullptr, 0, false);
    };
    // r and b are the last column and row inside the bar; for example x 10 and width 20 give r 29.
    const INT_S32 r = x + width - 1;
    const INT_S32 b = y + height - 1;
    if (has_buttons()) {
        SKIN_FRAME& less = pick(SB_FRAME_LESS_UP, SB_FRAME_LESS_DOWN, SB_FRAME_LESS_DISABLED, SB_FRAME_LESS_OVER,
                                held_part == WM_SCROLLBAR_LESS_BUTTON, hover_less != 0);
        SKIN_FRAME& more = pick(SB_FRAME_MORE_UP, SB_FRAME_MORE_DOWN, SB_FRAME_MORE_DISABLED, SB_FRAME_MORE_OVER,
                                held_part == WM_SCROLLBAR_MORE_BUTTON, hover_more != 0);
        // Horizontal bars put less on the left and more on the right. Vertical bars put more at
        // the top and less at the bottom. Each button is B pixels long and spans the bar's full
        // breadth.
        if (is_horizontal()) {
            draw_frame_at(less, x, y, x + B - 1, b);
            draw_frame_at(more, x + width - B, y, r, b);
        } else {
            draw_frame_at(more, x, y, r, y + B - 1);
            draw_frame_at(less, x, y + height - B, r, b);
        }
    }
    // Follows the same priority as pick without a held state: disabled, then over on focus or
    // hover_bar, each only when its frame has an image.
    SKIN_FRAME* track = &frames[SB_FRAME_BAR];
    if (!enabled && frames[SB_FRAME_BAR_DISABLED].has_image())
        track = &frames[SB_FRAME_BAR_DISABLED];
    else if ((focused || hover_bar) && frames[SB_FRAME_BAR_OVER].has_image())
        track = &frames[SB_FRAME_BAR_OVER];
    INT_S32 tx1, ty1, tx2, ty2;
    track_rect(tx1, ty1, tx2, ty2);
    draw_frame_at(*track, tx1, ty1, tx2, ty2);
    // The slider counts as held while dragging is non-zero.
    SKIN_FRAME& slider = pick(SB_FRAME_SLIDER_UP, SB_FRAME_SLIDER_DOWN, SB_FRAME_SLIDER_DISABLED,
                              SB_FRAME_SLIDER_OVER, dragging != 0, hover_slider != 0);
    if (is_horizontal())
        draw_frame_at(slider, p - S, y, p - 1, b);
    else
        draw_frame_at(slider, x, p, r, p + S - 1);
}

// Paints the track, slider, buttons, outline and outer frame in that order, so later parts cover
// earlier ones. gradient is 2 for the vertical flag, 1 for the horizontal one and 0 for neither,
// with vertical winning when both are set.
void WM_SCROLLBAR::draw_looks(INT_S32 p) {
    IMAGE* s = wm_screen();
    const bool focused = focus_object == this;
    const bool shade = (flags & WM_SCROLLBAR_SHADED) != 0;
    const INT_U8 gradient = (flags & WM_SCROLLBAR_VERTICAL_GRADIENT) ? 2
                            : (flags & WM_SCROLLBAR_HORIZONTAL_GRADIENT) ? 1
                                                                          : 0;
    // Hover colours replace part colours only when they have alpha. Focus counts as hover for
    // every part.
    const bool use_hover = has_alpha(hover_colour);
    const bool use_hover_arrow = has_alpha(hover_arrow_colour);
    auto part_colour = [&](const COLOUR& own, bool hovered) -> COLOUR {
        return ((focused || hovered) && use_hover) ? hover_colour : own;
    };
    const INT_S32 w = width, h = height, S = slider_length, B = button_length;
    const bool across = is_horizontal();
    const RECT whole{x, y, x + w - 1, y + h - 1};

    // Track.
    const COLOUR track = part_colour(track_colour, hover_bar != 0);
    if (shade)
        shaded(s, whole, track, black, 0);
    else
        fill(s, whole, track);

    // Slider.
    const COLOUR slider = part_colour(slider_colour, hover_slider != 0);
    if (shade) {
        // The shaded slider is inset 2 pixels from the bar's sides. It spans p-S+2 to p-2 along a
        // horizontal bar, or p+1 to p+S-2 down a vertical one; for example p 50 and S 10 across
        // give columns 42 to 48.
        const RECT box = across ? RECT{p - S + 2, y + 2, p - 2, y + h - 3} : RECT{x + 2, p + 1, x + w - 3, p + S - 2};
        shaded(s, box, slider, black, gradient);
        draw_frame(narrow16(box.x0), narrow16(box.y0), narrow16(box.x1), narrow16(box.y1), 0xFF, &slider, 1, -1);
    } else {
        // The flat face and its frame use different spans. Across, with p 50 and S 10, the face
        // covers columns 42 to 50 and the frame 42 to 49. Down, the face covers rows p to p+S-1
        // and the frame p+1 to p+S-2.
        const RECT face = across ? RECT{p - S + 2, y + 2, p, y + h - 3} : RECT{x + 2, p, x + w - 3, p + S - 1};
        fill_face(s, face, slider, black, flags);
        const RECT framed =
            across ? RECT{p - S + 2, y + 2, p - 1, y + h - 3} : RECT{x + 2, p + 1, x + w - 3, p + S - 2};
        draw_frame(narrow16(framed.x0), narrow16(framed.y0), narrow16(framed.x1), narrow16(framed.y1), FRAME_EDGES,
                   &slider, 4, -1);
        // The outline marks the slider's two ends across the inset breadth: columns p and p-S+1 on
        // a horizontal bar, rows p and p+S-1 on a vertical one.
        if (has_alpha(outline_colour)) {
            if (across) {
                s->draw_line(narrow16(p), narrow16(y + 2), narrow16(p), narrow16(y + h - 3), &outline_colour, 1, true);
                s->draw_line(narrow16(p - S + 1), narrow16(y + 2), narrow16(p - S + 1), narrow16(y + h - 3),
                             &outline_colour, 1, true);
            } else {
                s->draw_line(narrow16(x + 2), narrow16(p), narrow16(x + w - 3), narrow16(p), &outline_colour, 1, true);
                s->draw_line(narrow16(x + 2), narrow16(p + S - 1), narrow16(x + w - 3), narrow16(p + S - 1),
                             &outline_colour, 1, true);
            }
        }
    }

    // Buttons.
    if (has_buttons()) {
        // which 0 is the less button and 1 the more button; each is drawn fully before the next.
        for (INT_S32 which = 0; which < 2; ++which) {
            const bool is_less = which == 0;
            const bool held = held_part == (is_less ? WM_SCROLLBAR_LESS_BUTTON : WM_SCROLLBAR_MORE_BUTTON);
            const bool hovered = is_less ? hover_less != 0 : hover_more != 0;
            const COLOUR own = part_colour(button_colour, hovered);
            // A held button swaps its two colours, so its face runs from black to its own colour,
            // the reverse of an unheld one.
            const COLOUR first = held ? black : own;
            const COLOUR second = held ? own : black;
            RECT box;
            INT_S32 line;
            if (across) {
                // Boxes sit 2 pixels inside the bar, B long along it. Across with x 0, w 100 and B
                // 12, less spans 2 to 13 and more 85 to 97, and line, the separator on each
                // button's inner side, is 14 and 85.
                box = is_less ? RECT{x + 2, y + 2, x + B + 1, y + h - 3}
                              : RECT{x + w - B - 3, y + 2, x + w - 3, y + h - 3};
                line = is_less ? x + B + 2 : x + w - 3 - B;
            } else {
                box = is_less ? RECT{x + 2, y + h - B - 2, x + w - 3, y + h - 3}
                              : RECT{x + 2, y + 2, x + w - 3, y + B + 1};
                line = is_less ? y + h - B - 3 : y + B + 2;
            }
            // The more button of a horizontal bar is framed one column narrower.
            const INT_S32 frame_left = (across && !is_less) ? box.x0 + 1 : box.x0;
            if (shade) {
                shaded(s, box, first, second, gradient);
                draw_frame(narrow16(frame_left), narrow16(box.y0), narrow16(box.x1), narrow16(box.y1),
                           static_cast<INT_U16>(held ? 0x80FF : 0xFF), &own, 1, -1);
            } else {
                fill_face(s, box, first, second, flags);
                if (has_alpha(outline_colour)) {
                    if (across)
                        s->draw_line(narrow16(line), narrow16(y + 2), narrow16(line), narrow16(y + h - 3),
                                     &outline_colour, 1, true);
                    else
                        s->draw_line(narrow16(x + 2), narrow16(line), narrow16(x + w - 3), narrow16(line),
                                     &outline_colour, 1, true);
                }
                draw_frame(narrow16(frame_left), narrow16(box.y0), narrow16(box.x1), narrow16(box.y1),
                           static_cast<INT_U16>(held ? 0x800F : 0xF), &own, 4, -1);
            }
            // Switches to the hover arrow colour on focus or hover only if that colour has alpha.
            // Arrows are inset one pixel into the box and point away from the track, matching
            // where each button sits.
            const COLOUR arrow = ((focused || hovered) && use_hover_arrow) ? hover_arrow_colour : arrow_colour;
            if (has_alpha(arrow)) {
                const INT_S32 direction =
                    across ? (is_less ? ARROW_LEFT : ARROW_RIGHT) : (is_less ? ARROW_DOWN : ARROW_UP);
                draw_arrow(narrow16(box.x0 + 1), narrow16(box.y0 + 1), narrow16(box.x1 - 1), narrow16(box.y1 - 1),
                           &arrow, direction, narrow16(across ? 3 : 1), narrow16(across ? 1 : 3));
            }
        }
    }

    // Outline.
    if (has_alpha(outline_colour)) {
        // The outline sits one pixel inside the bar's edge: rounded in the shaded look, a plain
        // rectangle in the flat one.
        if (shade)
            s->draw_rounded_rect(narrow16(x + 1), narrow16(y + 1), narrow16(x + w - 2), narrow16(y + h - 2),
                                 &outline_colour, -1, 15);
        else
            s->draw_rect(narrow16(x + 1), narrow16(y + 1), narrow16(x + w - 2), narrow16(y + h - 2), &outline_colour, 1,
                         15);
    }

    // Outer frame.
    draw_frame(x, y, narrow16(x + w - 1), narrow16(y + h - 1), static_cast<INT_U16>(shade ? 0x80FF : 0x800F),
               &track_colour, shade ? 1 : 4, -1);
}
