/*
 * Draws bevelled frames and arrow triangles into the screen image for screen objects. draw_frame
 * first settles the style (1 falls back to the object's frame_style, then to default_frame_style),
 * takes a dark and a light shade from frame_colours, and reads that style's layer table; layer k
 * is a line drawn k pixels in from the box. Square frames draw whole edges, while rounded frames
 * shorten each edge at a flagged corner and close it with an arc per layer. draw_arrow uses the
 * direction's picture from arrow_images when one is loaded, else it fills a triangle with lines
 * fanned from a base to an apex. A shade with alpha 0 is skipped.
 */
#include "wm/frames.h"

#include "graphics/image.h"

// Indexed by the ARROW_* direction; draw_arrow checks that the direction lies in 0..3 before it
// indexes.
IMAGE arrow_images[4];

namespace {

// Light and dark map to the shades from frame_colours and swap under FRAME_INDENTED; outline maps
// to outline_colour, and line maps to frame_line_colour.
enum SHADE : INT_U8 { SHADE_LIGHT, SHADE_DARK, SHADE_OUTLINE, SHADE_LINE };

// Only the first width entries of each array are read, because every loop stops at k < width; the
// unused entries stay zero (SHADE_LIGHT) and are never reached.
struct FRAME_LAYERS {
    INT_U8 width;
    SHADE top_left[4];
    SHADE bottom_right[4];
};

// Styles 2 to 9, layer 0 outermost.
const FRAME_LAYERS STYLE_LAYERS[8] = {
    {3, {SHADE_DARK, SHADE_OUTLINE, SHADE_LIGHT}, {SHADE_LIGHT, SHADE_OUTLINE, SHADE_DARK}},
    {1, {SHADE_LINE}, {SHADE_LINE}},
    {1, {SHADE_LIGHT}, {SHADE_DARK}},
    {2, {SHADE_LINE, SHADE_LIGHT}, {SHADE_LINE, SHADE_DARK}},
    {2, {SHADE_LIGHT, SHADE_LIGHT}, {SHADE_DARK, SHADE_DARK}},
    {3, {SHADE_LINE, SHADE_LIGHT, SHADE_LIGHT}, {SHADE_LINE, SHADE_DARK, SHADE_DARK}},
    {3, {SHADE_LIGHT, SHADE_LIGHT, SHADE_LIGHT}, {SHADE_DARK, SHADE_DARK, SHADE_DARK}},
    {4, {SHADE_LINE, SHADE_LIGHT, SHADE_LIGHT, SHADE_LIGHT}, {SHADE_LINE, SHADE_DARK, SHADE_DARK, SHADE_DARK}},
};

// The global shade when it has a colour, else the base or frame_base_colour
// darkened (lightened for a negative percent), else the fallback.
COLOUR pick_shade(COLOUR global, const COLOUR* base, INT_S8 percent, COLOUR fallback) {
    // A visible global shade wins even when the caller passes a base colour; only after that do
    // the base, frame_base_colour and the fallback follow in that order.
    if (!colour_is_invisible(global)) return global;
    COLOUR c;
    if (base && !colour_is_invisible(*base))
        c = *base;
    else if (!colour_is_invisible(frame_base_colour))
        c = frame_base_colour;
    else
        return fallback;
    colour_darken(&c, percent);
    return c;
}

// A colour of alpha 0 (a skin's or style set's "no line") draws nothing.
void frame_line(IMAGE* screen, INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, COLOUR c) {
    if (colour_is_invisible(c)) return;
    screen->draw_line(static_cast<INT_S16>(x0), static_cast<INT_S16>(y0), static_cast<INT_S16>(x1),
                      static_cast<INT_S16>(y1), &c, 1, true);
}

void frame_arc(IMAGE* screen, INT_S32 x, INT_S32 y, INT_S32 r, INT_U8 corner, COLOUR c) {
    if (colour_is_invisible(c)) return;
    screen->draw_corner_arc(static_cast<INT_S16>(x), static_cast<INT_S16>(y), static_cast<INT_S16>(r), corner, &c);
}

} // namespace

// The object's own colour, when visible, overrides base and every global: dark is it darkened 30
// percent and light is it lightened 30 percent. Otherwise each shade is picked separately, so dark
// may come from frame_dark_colour while light comes from the base.
void WM_SCREEN_OBJECT::frame_colours(const COLOUR* base, COLOUR* dark, COLOUR* light) const {
    if (!colour_is_invisible(colour)) {
        *dark = colour;
        colour_darken(dark, 30);
        *light = colour;
        colour_darken(light, -30);
        return;
    }
    *dark = pick_shade(frame_dark_colour, base, 30, 0xFF808080);
    *light = pick_shade(frame_light_colour, base, -30, 0xFFFFFFFF);
}

void WM_SCREEN_OBJECT::draw_frame(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_U16 flags, const COLOUR* base,
                                  INT_S32 style, INT_S16 radius) const {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    // Style 1 resolves first to frame_style and then to default_frame_style; whatever remains
    // outside 2..9, including 0 or a default that is itself 1, draws nothing.
    if (style == 1) style = frame_style;
    if (style == 1) style = default_frame_style;
    if (style < 2 || style > 9) return;
    COLOUR dark, light;
    frame_colours(base, &dark, &light);

    // Style 2 reads entry 0 and style 9 reads entry 7.
    const FRAME_LAYERS& layers = STYLE_LAYERS[style - 2];
    const bool indented = (flags & FRAME_INDENTED) != 0;
    const bool rounded = (flags & FRAME_CORNERS) != 0;
    // The colour of layer k on the top and left (or bottom and right) side.
    auto layer_colour = [&](bool top_left, int k) -> COLOUR {
        // The groove's outer layer never exchanges; rounded it is dark all round.
        if (style == 2 && k == 0) return (rounded || top_left) ? dark : light;
        // Every layer except the outer layer of style 2 takes its colour from the table for the
        // side being drawn.
        switch (top_left ? layers.top_left[k] : layers.bottom_right[k]) {
        case SHADE_LIGHT:
            return indented ? dark : light;
        case SHADE_DARK:
            return indented ? light : dark;
        case SHADE_OUTLINE:
            return outline_colour;
        default:
            return frame_line_colour;
        }
    };
    const int w = layers.width;

    // Each layer is inset k on both ends, so the bevel meets diagonally at the corners. For style
    // 5 with box (10,20)-(50,40), layer 0 of the top edge runs along y=20 from x=10 to 50, and
    // layer 1 runs along y=21 from x=11 to 49.
    if (!rounded) {
        // Top, left, bottom, right: each corner pixel belongs to the edge drawn last.
        for (int k = 0; k < w; k++)
            if (flags & FRAME_TOP) frame_line(screen, x1 + k, y1 + k, x2 - k, y1 + k, layer_colour(true, k));
        for (int k = 0; k < w; k++)
            if (flags & FRAME_LEFT) frame_line(screen, x1 + k, y1 + k, x1 + k, y2 - k, layer_colour(true, k));
        for (int k = 0; k < w; k++)
            if (flags & FRAME_BOTTOM) frame_line(screen, x1 + k, y2 - k, x2 - k, y2 - k, layer_colour(false, k));
        for (int k = 0; k < w; k++)
            if (flags & FRAME_RIGHT) frame_line(screen, x2 - k, y1 + k, x2 - k, y2 - k, layer_colour(false, k));
        return;
    }

    // A radius of -1 asks IMAGE for a default radius from the rectangle; a negative result becomes
    // 0.
    INT_S32 r = radius == -1 ? IMAGE::default_corner_radius(x1, y1, x2, y2) : radius;
    if (r < 0) r = 0;
    const bool tl = flags & FRAME_CORNER_TOP_LEFT, tr = flags & FRAME_CORNER_TOP_RIGHT;
    const bool bl = flags & FRAME_CORNER_BOTTOM_LEFT, br = flags & FRAME_CORNER_BOTTOM_RIGHT;
    // An edge stops r pixels short of a rounded corner and reaches the box corner otherwise. With
    // r=4 and only the top-left corner rounded, the top edge starts at x1+4 and the left edge at
    // y1+4, while the right edge still starts at y1.
    const INT_S32 xa = tl ? x1 + r : x1, xb = tr ? x2 - r : x2;
    const INT_S32 ya = tl ? y1 + r : y1, yb = bl ? y2 - r : y2;
    const INT_S32 yc = tr ? y1 + r : y1, yd = br ? y2 - r : y2;
    const INT_S32 xc = bl ? x1 + r : x1, xd = br ? x2 - r : x2;
    // Arcs are drawn whether or not their neighbouring edges are.
    for (int k = 0; k < w; k++)
        if (flags & FRAME_TOP) frame_line(screen, xa + k, y1 + k, xb - k, y1 + k, layer_colour(true, k));
    for (int k = 0; k < w; k++)
        if (flags & FRAME_LEFT) frame_line(screen, x1 + k, yb - k, x1 + k, ya + k, layer_colour(true, k));
    // Each layer's arc keeps the same radius r and is placed at the corner point moved k pixels
    // inward.
    for (int k = 0; k < w; k++)
        if (tl) frame_arc(screen, x1 + k, y1 + k, r, CORNER_TOP_LEFT, layer_colour(true, k));
    // The top-right arc takes the top-and-left colours, although the right edge below it takes the
    // bottom-and-right ones; the same split holds at the bottom-left corner.
    for (int k = 0; k < w; k++)
        if (tr) frame_arc(screen, x2 - k, y1 + k, r, CORNER_TOP_RIGHT, layer_colour(true, k));
    for (int k = 0; k < w; k++)
        if (flags & FRAME_RIGHT) frame_line(screen, x2 - k, yc + k, x2 - k, yd - k, layer_colour(false, k));
    for (int k = 0; k < w; k++)
        if (flags & FRAME_BOTTOM) frame_line(screen, xd - k, y2 - k, xc + k, y2 - k, layer_colour(false, k));
    for (int k = 0; k < w; k++)
        if (bl) frame_arc(screen, x1 + k, y2 - k, r, CORNER_BOTTOM_LEFT, layer_colour(false, k));
    for (int k = 0; k < w; k++)
        if (br) frame_arc(screen, x2 - k, y2 - k, r, CORNER_BOTTOM_RIGHT, layer_colour(false, k));
}

void WM_SCREEN_OBJECT::draw_arrow(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* colour,
                                  INT_S32 direction, INT_S16 x_inset, INT_S16 y_inset) const {
    IMAGE* screen = wm_screen();
    // An out-of-range direction returns here, before arrow_images is indexed.
    if (!screen || direction < ARROW_UP || direction > ARROW_RIGHT) return;
    // An inset of -1 means a third of the box. For the box x 0..29, xi is 10 and cx is 15.
    const INT_S32 xi = x_inset == -1 ? (x2 - x1 + 1) / 3 : x_inset;
    const INT_S32 yi = y_inset == -1 ? (y2 - y1 + 1) / 3 : y_inset;
    const INT_S32 cx = x1 + (x2 - x1 + 1) / 2, cy = y1 + (y2 - y1 + 1) / 2;

    IMAGE& picture = arrow_images[direction];
    // A loaded picture is blended and centred in the box; the colour and insets are ignored.
    if (picture.width != 0) {
        picture.draw(static_cast<INT_S16>(x1 + (x2 - x1 - picture.width) / 2),
                     static_cast<INT_S16>(y1 + (y2 - y1 - picture.height) / 2), screen, BLIT_BLEND);
        return;
    }
    if (!colour || colour_is_invisible(*colour)) return;
    const COLOUR c = *colour;
    switch (direction) {
    case ARROW_UP:
        // Lines run from each base point on y2-yi, with x from x1+xi to x2-xi, up to the apex (cx,
        // y1+yi). In the 0..29 box the base spans x 10..19 at y=19 and the apex is (15,10).
        for (INT_S32 x = x1 + xi; x <= x2 - xi; x++) frame_line(screen, x, y2 - yi, cx, y1 + yi, c);
        break;
    case ARROW_DOWN:
        // The apex lies at the bottom (cx, y2-yi), and the base runs along y1+yi.
        for (INT_S32 x = x1 + xi; x <= x2 - xi; x++) frame_line(screen, cx, y2 - yi, x, y1 + yi, c);
        break;
    case ARROW_LEFT:
        // The apex lies at the left (x1+xi, cy), and the base is the column x2-xi.
        for (INT_S32 y = y1 + yi; y <= y2 - yi; y++) frame_line(screen, x1 + xi, cy, x2 - xi, y, c);
        break;
    default:
        // Only ARROW_RIGHT reaches this branch after the range check, so the apex lies at (x2-xi,
        // cy).
        for (INT_S32 y = y1 + yi; y <= y2 - yi; y++) frame_line(screen, x1 + xi, y, x2 - xi, cy, c);
        break;
    }
}
