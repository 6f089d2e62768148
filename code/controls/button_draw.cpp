// Painting a button: one face colour and one text colour from its state, the
// face from a state frame or by shading with a bevel, then the icon, the
// caption, the active mark, the arrows and, while dragged, its copy at the
// pointer.
#include "controls/button.h"

#include "graphics/clip_scope.h"
#include "wm/frames.h"

// What one drawing works out before and while it paints, in the names the
// layout rules use: X, Y, W, H the rectangle, L, R, T, B the gaps, SX, SY the
// spacing, F and C the face and text colours, E the text effects, p the
// press offset.
struct BUTTON_PAINT {
    IMAGE* screen = nullptr;
    INT_S32 X = 0, Y = 0, W = 0, H = 0;
    INT_S32 L = 0, R = 0, T = 0, B = 0;
    INT_S32 SX = 0, SY = 0;
    bool hot = false;
    bool down = false;
    bool active = false;
    // The active mark is empty.
    bool no_mark = true;
    // Starts at 20; start_paint halves the radius from IMAGE::default_corner_radius when that is
    // 39 or less, so 30 gives 15 and 40 keeps 20.
    INT_S32 corner_radius = 20;
    // choose_colours fills F and C; frame_colours derives dark and light from F, and they draw the
    // raised pair of a disabled mark or arrow.
    COLOUR F = 0, dark = 0, light = 0, C = 0;
    // Frame-word bit 15 once the state has set it.
    bool indented = false;
    // Bits as choose_text_effects sets them: 0x01 shadow, 0x02 inset, 0x04 chiseled, 0x08 top,
    // 0x10 bottom, 0x20 left, 0x40 right, 0x80 reflect.
    INT_U8 E = 0;
    // 0 or 1; added to the icon, caption, mark and arrow positions so the content moves with an
    // indented bevel.
    INT_S32 p = 0;
    const char* text = "";
    // tw is the measured width of the drawn text; gh is glyph_height, or the screen's font height
    // when glyph_height is negative.
    INT_S32 tw = 0, gh = 0;
    // The caption area (exclusive right and bottom), less any icon strip.
    INT_S32 AL = 0, AR = 0, AT = 0, AB = 0;
    // The caption area before an icon took a strip of it, inclusive.
    RECT unstripped;
    // Top-left of the unwrapped caption; place_caption sets it, and an attached icon beside the
    // caption moves it aside.
    INT_S32 tx = 0, ty = 0;
    // The icon drawn, or null; and its size.
    IMAGE* icon = nullptr;
    INT_S32 iw = 0, ih = 0;

    RECT area() const { return RECT::from_size(X, Y, W, H); }
};

namespace {

const COLOUR OPAQUE_BLACK = 0xFF000000;
const COLOUR NO_COLOUR = COLOUR_INVISIBLE;

// 0 while the dragged copy is being rendered, so the copy draws no copy.
INT_U8 drag_copy_guard = 1;

bool is_visible_colour(const COLOUR& c) { return !colour_is_invisible(c); }

// An icon's box along one axis, and whether the clip follows it there.
struct ICON_SPAN {
    // from and to are inclusive; with clip false the icon keeps the current clip on that axis and
    // is only centred within the span.
    INT_S32 from = 0, to = 0;
    bool clip = true;
};

// The icon's box across: beside the caption area when not attached, else
// next to the caption (moving it aside) or in a strip of its area.
ICON_SPAN icon_span_x(INT_U32 flags, BUTTON_PAINT& paint) {
    ICON_SPAN span;
    const INT_S32 X = paint.X, W = paint.W, iw = paint.iw, SX = paint.SX;
    INT_S32& AL = paint.AL;
    INT_S32& AR = paint.AR;
    INT_S32& tx = paint.tx;
    // A detached icon sits in the left or right gap (from the button edge to the caption area) and
    // clips to it; otherwise it is centred over the caption area.
    if (!(flags & WM_BUTTON_ICON_ATTACH)) {
        if (flags & WM_BUTTON_ICON_LEFT)
            span = ICON_SPAN{X, AL, true};
        else if (flags & WM_BUTTON_ICON_RIGHT)
            span = ICON_SPAN{AR - 1, X + W - 1, true};
        else
            span = ICON_SPAN{AL, AR - 1, false};
        return span;
    }
    // With wrapped text the icon takes a strip of the caption area and the area shrinks by it, so
    // the text box wraps beside the icon: AL=10, iw=16, SX=4 gives a span of 10..30 and AL becomes
    // 30.
    const bool strip = (flags & WM_BUTTON_WRAP_TEXT) != 0;
    const bool centred = !(flags & (WM_BUTTON_LEFT_JUSTIFY | WM_BUTTON_RIGHT_JUSTIFY));
    if (flags & WM_BUTTON_ICON_LEFT) {
        if (strip) {
            span = ICON_SPAN{AL, AL + iw + SX, true};
            AL = AL + iw + SX;
        } else {
            // A centred caption moves by half of the icon and spacing, a left-justified one by all
            // of it, and a right-justified one stays. For tx=50, iw=16, SX=4 centred, tx becomes
            // 60 and the icon spans 40..56.
            if (centred)
                tx += (iw + SX) / 2;
            else if (flags & WM_BUTTON_LEFT_JUSTIFY)
                tx += iw + SX;
            span = ICON_SPAN{tx - SX - iw, tx - SX, true};
        }
    } else if (flags & WM_BUTTON_ICON_RIGHT) {
        if (strip) {
            span = ICON_SPAN{AR - SX - iw, AR, true};
            AR = AR - SX - iw;
        } else {
            if (centred)
                tx -= (iw + SX) / 2;
            else if (flags & WM_BUTTON_RIGHT_JUSTIFY)
                tx -= iw + SX;
            // The icon starts SX past the caption's last column, tx+tw-1.
            span = ICON_SPAN{tx + paint.tw + SX - 1, tx + paint.tw + SX - 1 + iw, true};
        }
    } else {
        // With no side chosen the icon is centred over the caption's own width, unclipped across.
        span = ICON_SPAN{tx, tx + paint.tw - 1, false};
    }
    return span;
}

// The icon's box down, by the same rules as across.
ICON_SPAN icon_span_y(INT_U32 flags, BUTTON_PAINT& paint) {
    ICON_SPAN span;
    const INT_S32 Y = paint.Y, H = paint.H, ih = paint.ih, SY = paint.SY;
    INT_S32& AT = paint.AT;
    INT_S32& AB = paint.AB;
    INT_S32& ty = paint.ty;
    if (!(flags & WM_BUTTON_ICON_ATTACH)) {
        // Same as across, with top and bottom in place of left and right, and ih, SY and gh in
        // place of iw, SX and tw.
        if (flags & WM_BUTTON_ICON_TOP)
            span = ICON_SPAN{Y, AT, true};
        else if (flags & WM_BUTTON_ICON_BOTTOM)
            span = ICON_SPAN{AB - 1, Y + H - 1, true};
        else
            span = ICON_SPAN{AT, AB - 1, false};
        return span;
    }
    const bool strip = (flags & WM_BUTTON_WRAP_TEXT) != 0;
    const bool centred = !(flags & (WM_BUTTON_TOP_ALIGN | WM_BUTTON_BOTTOM_ALIGN));
    if (flags & WM_BUTTON_ICON_TOP) {
        if (strip) {
            span = ICON_SPAN{AT, AT + SY + ih, true};
            AT = AT + SY + ih;
        } else {
            if (centred)
                ty += (ih + SY) / 2;
            else if (flags & WM_BUTTON_TOP_ALIGN)
                ty += ih + SY;
            span = ICON_SPAN{ty - SY - ih, ty - SY, true};
        }
    } else if (flags & WM_BUTTON_ICON_BOTTOM) {
        if (strip) {
            span = ICON_SPAN{AB - SY - ih, AB, true};
            AB = AB - SY - ih;
        } else {
            if (centred)
                ty -= (ih + SY) / 2;
            else if (flags & WM_BUTTON_BOTTOM_ALIGN)
                ty -= ih + SY;
            span = ICON_SPAN{ty + paint.gh + SY - 1, ty + paint.gh + SY - 1 + ih, true};
        }
    } else {
        span = ICON_SPAN{ty, ty + paint.gh - 1, false};
    }
    return span;
}

} // namespace

// The steps share one BUTTON_PAINT, so their order matters. The bevel step writes indented before
// the face and the press offset read it. place_caption needs p. draw_icon narrows the caption area
// and moves tx or ty before draw_caption uses them.
void WM_BUTTON::draw_content() {
    IMAGE* screen = wm_screen();
    // Without a screen nothing is drawn.
    if (!screen) return;
    BUTTON_PAINT paint = start_paint(screen);
    // Every step below is clipped to the button's rectangle; the scope's end restores the clip.
    CLIP_SCOPE clip(screen, paint.area());
    choose_colours(paint);
    follow_press_in_bevel(paint);
    if (button_has_images(this))
        draw_face_from_frames(paint);
    else
        draw_shaded_face(paint);
    choose_text_effects(paint);
    place_caption(paint);
    if (paint.icon) draw_icon(paint);
    draw_caption(paint);
    if (paint.active && !paint.no_mark) draw_active_mark(paint);
    draw_arrows(paint);
    // Only once the pointer has moved since the drag press, not on the press alone.
    if (drag_started) draw_drag_copy(paint);
}

BUTTON_PAINT WM_BUTTON::start_paint(IMAGE* screen) const {
    BUTTON_PAINT paint;
    paint.screen = screen;
    paint.X = x;
    paint.Y = y;
    paint.W = width;
    paint.H = height;
    paint.L = left_gap;
    paint.R = right_gap;
    paint.T = top_gap;
    paint.B = bottom_gap;
    paint.SX = x_spacing;
    paint.SY = y_spacing;
    paint.hot = hot();
    paint.down = down != 0;
    paint.active = active != 0;
    paint.no_mark = active_mark[0] == 0;
    const RECT area = paint.area();
    // narrow16 converts each corner to the 16-bit coordinates the image calls take.
    const INT_S32 d =
        IMAGE::default_corner_radius(narrow16(area.x0), narrow16(area.y0), narrow16(area.x1), narrow16(area.y1));
    if (d <= 39) paint.corner_radius = d / 2;
    return paint;
}

void WM_BUTTON::choose_colours(BUTTON_PAINT& paint) const {
    const bool is_hot = paint.hot, is_down = paint.down, is_active = paint.active, no_mark = paint.no_mark;
    // Face colour; later rules win.
    COLOUR F = is_hot && is_visible_colour(mouse_over_colour) ? mouse_over_colour : background_colour;
    // Only without an active mark, and with no visibility check; a button with a mark keeps its
    // background while active.
    if (is_active && no_mark) F = active_colour;
    if (is_down && is_visible_colour(highlight_colour)) F = highlight_colour;
    if (flash_on && is_visible_colour(flashing_colour)) F = flashing_colour;
    if (!enabled && is_visible_colour(disabled_colour)) F = disabled_colour;
    paint.F = F;

    frame_colours(&paint.F, &paint.dark, &paint.light);

    // Text colour; later rules win.
    COLOUR C = is_active && no_mark && is_visible_colour(active_text_colour) ? active_text_colour : text_colour;
    if (is_down && is_visible_colour(highlight_text_colour)) C = highlight_text_colour;
    if (flash_on && is_visible_colour(flashing_text_colour)) C = flashing_text_colour;
    // Hover text wins over pressed and flashing text, unlike the face order, where hover has the
    // lowest rank.
    if (is_hot && is_visible_colour(mouse_over_text_colour)) C = mouse_over_text_colour;
    // Applied whether or not disabled_text_colour is visible, unless keep_text_colour is set.
    if (!enabled && !keep_text_colour) C = disabled_text_colour;
    paint.C = C;
}

void WM_BUTTON::follow_press_in_bevel(BUTTON_PAINT& paint) {
    // The indented bit follows the state unless the bevel is fixed.
    if (!(flags & WM_BUTTON_FIXED_BEVEL)) {
        if (paint.down || (indent_when_active && paint.active))
            frame_word |= FRAME_INDENTED;
        else
            frame_word &= static_cast<INT_U16>(~FRAME_INDENTED);
    }
    paint.indented = (frame_word & FRAME_INDENTED) != 0;
}

void WM_BUTTON::draw_face_from_frames(BUTTON_PAINT& paint) {
    const bool is_hot = paint.hot, indented = paint.indented;
    // The first rule whose frame has an image picks it.
    SKIN_FRAME* face = nullptr;
    // Only the first consider that finds an image sets face. The priority runs flashing, pressed
    // highlight, the active variant, disabled, indented, hover and then up. An active, enabled,
    // hot button without an ACTIVE_OVER image falls through to OVER, and then to UP.
    auto consider = [&](INT_S32 f) {
        if (!face && state_frames[f].has_image()) face = &state_frames[f];
    };
    if (flash_on) consider(BUTTON_FRAME_FLASHING);
    if (paint.down) consider(BUTTON_FRAME_HIGHLIGHTED);
    if (paint.active) {
        if (!enabled)
            consider(BUTTON_FRAME_ACTIVE_DISABLED);
        else if (indented)
            consider(BUTTON_FRAME_ACTIVE_DOWN);
        else if (is_hot)
            consider(BUTTON_FRAME_ACTIVE_OVER);
        else
            consider(BUTTON_FRAME_ACTIVE_UP);
    }
    if (!enabled) consider(BUTTON_FRAME_DISABLED);
    if (indented) consider(BUTTON_FRAME_DOWN);
    if (is_hot) consider(BUTTON_FRAME_OVER);
    // UP is the last fallback for any state.
    consider(BUTTON_FRAME_UP);
    const RECT area = paint.area();
    // Unless WM_BUTTON_DONT_RESIZE_IMAGE is set, the frame is drawn resized to the rectangle.
    face->draw(narrow16(area.x0), narrow16(area.y0), narrow16(area.x1), narrow16(area.y1),
               !(flags & WM_BUTTON_DONT_RESIZE_IMAGE), paint.screen, BLIT_BLEND, false);
}

void WM_BUTTON::draw_shaded_face(BUTTON_PAINT& paint) {
    IMAGE* screen = paint.screen;
    COLOUR& F = paint.F;
    const INT_S16 r = narrow16(paint.corner_radius);
    // Bits 4-7 of the frame word choose the rounded corners; zero means plain rectangular fills.
    const INT_U8 corners = static_cast<INT_U8>((frame_word >> 4) & 0x0F);
    const RECT area = paint.area();
    const INT_S16 x0 = narrow16(area.x0), y0 = narrow16(area.y0), x1 = narrow16(area.x1), y1 = narrow16(area.y1);
    const bool pressed_highlight = paint.down && is_visible_colour(highlight_colour);
    // A darkened button darkens what lies beneath it by 50 instead of filling, except while
    // flashing with a visible flashing colour.
    if ((flags & WM_BUTTON_DARKENED) && !(flash_on && is_visible_colour(flashing_colour))) {
        if (corners)
            screen->draw_shaded_box(x0, y0, x1, y1, r, corners, &OPAQUE_BLACK, &OPAQUE_BLACK, 50, SHADING_DARKEN);
        else
            screen->darken(x0, y0, x1, y1, 50);
    } else if (is_visible_colour(F)) {
        enum { HORIZONTAL, FLAT, VERTICAL_INVERTED, VERTICAL } fill;
        // A pressed button with a visible highlight colour always gets a flat fill, so the
        // highlight shows solid. Horizontal fading comes next, then vertical fading, which is
        // reversed when indented and WM_BUTTON_INVERT_VFADING_ON_PRESS is set.
        if ((flags & WM_BUTTON_HFADING) && !pressed_highlight)
            fill = HORIZONTAL;
        else if (!(flags & WM_BUTTON_VFADING) || pressed_highlight)
            fill = FLAT;
        else if (paint.indented && (flags & WM_BUTTON_INVERT_VFADING_ON_PRESS))
            fill = VERTICAL_INVERTED;
        else
            fill = VERTICAL;
        if (corners) {
            switch (fill) {
            case HORIZONTAL:
                screen->draw_shaded_box(x0, y0, x1, y1, r, corners, &F, &fading_colour, 0,
                                        SHADING_HORIZONTAL_GRADIENT);
                break;
            // The second colour is only a placeholder for the flat mode.
            case FLAT: screen->draw_shaded_box(x0, y0, x1, y1, r, corners, &F, &OPAQUE_BLACK, 0, SHADING_FLAT); break;
            case VERTICAL_INVERTED:
                screen->draw_shaded_box(x0, y0, x1, y1, r, corners, &fading_colour, &F, 0, SHADING_VERTICAL_GRADIENT);
                break;
            case VERTICAL:
                screen->draw_shaded_box(x0, y0, x1, y1, r, corners, &F, &fading_colour, 0, SHADING_VERTICAL_GRADIENT);
                break;
            }
        } else {
            switch (fill) {
            case HORIZONTAL: screen->fill_horizontal_gradient(x0, y0, x1, y1, &F, &fading_colour, true); break;
            case FLAT: screen->fill_rect(x0, y0, x1, y1, &F, true); break;
            case VERTICAL_INVERTED: screen->fill_vertical_gradient(x0, y0, x1, y1, &fading_colour, &F, true); break;
            case VERTICAL: screen->fill_vertical_gradient(x0, y0, x1, y1, &F, &fading_colour, true); break;
            }
        }
    }
    // frame_line_colour is shared by every frame drawing, so it is swapped only for this
    // draw_frame call and then put back.
    COLOUR saved_line = frame_line_colour;
    if (flags & WM_BUTTON_TEXT_COLOUR_OUTLINE) frame_line_colour = text_colour;
    // draw_frame takes the edge mask and the indented bit from frame_word.
    draw_frame(x0, y0, x1, y1, frame_word, &F, 1, r);
    frame_line_colour = saved_line;
}

void WM_BUTTON::choose_text_effects(BUTTON_PAINT& paint) const {
    // Text effects and layout bits.
    INT_U8 E = 0;
    // Each flag sets its bit; SHADOW with LEFT_JUSTIFY gives 0x21.
    if (flags & WM_BUTTON_LEFT_JUSTIFY) E |= 0x20;
    if (flags & WM_BUTTON_RIGHT_JUSTIFY) E |= 0x40;
    if (flags & WM_BUTTON_TOP_ALIGN) E |= 0x08;
    if (flags & WM_BUTTON_BOTTOM_ALIGN) E |= 0x10;
    if (flags & WM_BUTTON_SHADOW_TEXT) E |= 0x01;
    if (flags & WM_BUTTON_INSET_TEXT) E |= 0x02;
    if (flags & WM_BUTTON_CHISELED_TEXT) E |= 0x04;
    if (flags & WM_BUTTON_REFLECT_TEXT) E |= 0x80;

    // Press offset.
    INT_S32 p;
    // A fixed bevel offsets by its stored indented bit. Otherwise the offset uses the same
    // condition that follow_press_in_bevel uses for the bit.
    if (flags & WM_BUTTON_FIXED_BEVEL)
        p = paint.indented ? 1 : 0;
    else
        p = (paint.down || (indent_when_active && paint.active)) ? 1 : 0;
    // With no frame edges drawn the content never moves.
    if ((frame_word & 0x000F) == 0) p = 0;
    if (!enabled) {
        p = 0;
        // Bits 0x01-0x07 become inset (0x02) when the text colour is visible, or chiseled (0x04)
        // otherwise; 0x21 turns into 0x22.
        if (!keep_text_colour) E = static_cast<INT_U8>((E & ~0x07) | (is_visible_colour(paint.C) ? 0x02 : 0x04));
    }
    paint.E = E;
    paint.p = p;
}

void WM_BUTTON::place_caption(BUTTON_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const char* text = caption ? caption : "";
    // In the flash-on phase only a string-type flash_text with text is shown; any other value
    // shows nothing.
    if (flash_on) text = flash_text.type == STRING_TYPE && flash_text.value.text ? flash_text.value.text : "";
    paint.text = text;
    paint.tw = screen->text_width(font_id, glyph_width, glyph_height, text, -1, false);
    paint.gh = glyph_height < 0 ? screen->font_height : glyph_height;

    const INT_S32 X = paint.X, Y = paint.Y, W = paint.W, H = paint.H;
    const INT_S32 L = paint.L, R = paint.R, T = paint.T, B = paint.B;
    // AR and AB are exclusive; unstripped holds the same area with inclusive bounds.
    paint.AL = X + L;
    paint.AR = X + W - R;
    paint.AT = Y + T;
    paint.AB = Y + H - B;
    paint.unstripped = RECT{paint.AL, paint.AT, paint.AR - 1, paint.AB - 1};
    // A justified caption adds p here as well as in draw_caption; a centred one adds it only
    // there. Centred, X=0, W=100, L=R=4 and tw=40 give tx = 4 + (92 - 40) / 2 = 30.
    if (flags & WM_BUTTON_LEFT_JUSTIFY)
        paint.tx = X + L + paint.p;
    else if (flags & WM_BUTTON_RIGHT_JUSTIFY)
        paint.tx = X + W - R + paint.p - 1 - paint.tw;
    else
        paint.tx = X + L + (W - L - R - paint.tw) / 2;
    if (flags & WM_BUTTON_TOP_ALIGN)
        paint.ty = Y + T;
    else if (flags & WM_BUTTON_BOTTOM_ALIGN)
        paint.ty = Y + H - B - 1 - paint.gh;
    else
        paint.ty = Y + T + (H - T - B - paint.gh) / 2;

    // An image with zero width counts as none, so the hover icon is used only when hot and loaded,
    // and the plain icon only when loaded.
    IMAGE* I = paint.hot && hover_icon.width != 0 ? &hover_icon : &icon;
    if (I->width != 0) {
        paint.icon = I;
        paint.iw = I->width;
        paint.ih = I->height;
    }
}

void WM_BUTTON::draw_icon(BUTTON_PAINT& paint) {
    IMAGE* screen = paint.screen;
    IMAGE* I = paint.icon;
    const INT_S32 iw = paint.iw, ih = paint.ih, p = paint.p;
    // These calls also change the caption area and tx or ty in paint, which draw_caption later
    // reads.
    const ICON_SPAN across = icon_span_x(flags, paint);
    const ICON_SPAN down_span = icon_span_y(flags, paint);
    // The clip goes back to the button's own when the icon is drawn.
    CLIP_SCOPE clip(screen);
    // On an axis whose span does not clip, the current clip bounds stand in for it.
    const RECT now = image_clip(*screen);
    clip.intersect(RECT{across.clip ? across.from : now.x0, down_span.clip ? down_span.from : now.y0,
                        across.clip ? across.to : now.x1, down_span.clip ? down_span.to : now.y1});
    // The icon is centred in its span plus p: a span of 40..56 with iw=16 gives ix = 40 + 0 + p.
    const INT_S16 ix = narrow16(across.from + (across.to - across.from - iw) / 2 + p);
    const INT_S16 iy = narrow16(down_span.from + (down_span.to - down_span.from - ih) / 2 + p);
    if (enabled || keep_text_colour) {
        I->draw(ix, iy, screen, BLIT_BLEND);
    } else {
        // Faded: the icon over what lies there, at 208/255.
        IMAGE faded;
        faded.set_size(narrow16(iw), narrow16(ih));
        faded.grab(ix, iy, screen, BLIT_COPY);
        I->draw(0, 0, &faded, BLIT_BLEND);
        faded.set_alpha(208, true, false);
        faded.draw(ix, iy, screen, BLIT_BLEND);
    }
}

void WM_BUTTON::draw_caption(BUTTON_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const INT_S32 X = paint.X, W = paint.W, L = paint.L, R = paint.R, SX = paint.SX, iw = paint.iw, p = paint.p;
    // An attached icon beside the caption moves its clip with it; the strips
    // an icon took are still inside.
    RECT area = paint.unstripped;
    // An attached left or right icon moves the clip horizontally by half the icon and spacing, in
    // step with the caption.
    if (paint.icon && (flags & WM_BUTTON_ICON_ATTACH) && (flags & WM_BUTTON_ICON_LEFT)) {
        area.x0 = X + L + (iw + SX) / 2;
        area.x1 = X + W + SX + iw / 2 - R - 1;
    } else if (paint.icon && (flags & WM_BUTTON_ICON_ATTACH) && (flags & WM_BUTTON_ICON_RIGHT)) {
        area.x0 = X + L - (iw + SX) / 2;
        area.x1 = X + W - 1 - SX - R - iw / 2;
    }
    CLIP_SCOPE clip(screen, area);

    // Drawn when any state has a visible text colour.
    if (!(is_visible_colour(text_colour) || is_visible_colour(active_text_colour) ||
          is_visible_colour(highlight_text_colour) || is_visible_colour(mouse_over_text_colour) ||
          is_visible_colour(flashing_text_colour) || is_visible_colour(disabled_text_colour)))
        return;
    // Wrapped text fills the caption area, which an icon strip may have narrowed; otherwise a
    // single line is drawn at tx, ty. Both are shifted by p.
    if (flags & WM_BUTTON_WRAP_TEXT)
        screen->draw_text_box(narrow16(paint.AL + p), narrow16(paint.AT + p), narrow16(paint.AR - 1 + p),
                              narrow16(paint.AB - 1 + p), &paint.C, &NO_COLOUR, &underline_colour, font_id,
                              glyph_width, glyph_height, paint.text, paint.E);
    else
        screen->draw_text(narrow16(paint.tx + p), narrow16(paint.ty + p), &paint.C, &NO_COLOUR, &underline_colour,
                          font_id, glyph_width, glyph_height, paint.text, paint.E, -1, false);
}

void WM_BUTTON::draw_active_mark(BUTTON_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const INT_S32 X = paint.X, Y = paint.Y, H = paint.H, L = paint.L, B = paint.B, p = paint.p, gh = paint.gh;
    // In the left gap, kept inside the clip the button was given, so it
    // never paints over what lies above the button.
    CLIP_SCOPE clip(screen, RECT{X, Y, X + L, Y + H - 1});
    // The mark is centred in the left gap at width mw; while enabled it moves with p, and it is
    // skipped when C is invisible.
    const INT_S32 mw = screen->text_width(font_id, glyph_width, glyph_height, active_mark, -1, false);
    if (enabled) {
        if (is_visible_colour(paint.C))
            screen->draw_text_format(narrow16(X + (L + p - mw) / 2), narrow16(Y + p + (H - gh) / 2 - B), &paint.C,
                                     &NO_COLOUR, font_id, glyph_width, glyph_height, "%s", active_mark);
    } else {
        // Disabled: a light copy one pixel right and down under a dark one gives a raised look; p
        // is not used.
        screen->draw_text_format(narrow16(X + (L - mw + 1) / 2), narrow16(Y + (H - gh) / 2 - B + 1), &paint.light,
                                 &NO_COLOUR, font_id, glyph_width, glyph_height, "%s", active_mark);
        screen->draw_text_format(narrow16(X + (L - mw) / 2), narrow16(Y + (H - gh) / 2 - B), &paint.dark,
                                 &NO_COLOUR, font_id, glyph_width, glyph_height, "%s", active_mark);
    }
}

void WM_BUTTON::draw_arrows(BUTTON_PAINT& paint) {
    static const struct {
        INT_U32 flag;
        INT_S32 direction;
    } arrows[] = {{WM_BUTTON_LEFT_ARROW, ARROW_LEFT},
                  {WM_BUTTON_RIGHT_ARROW, ARROW_RIGHT},
                  {WM_BUTTON_UP_ARROW, ARROW_UP},
                  {WM_BUTTON_DOWN_ARROW, ARROW_DOWN}};
    const INT_S32 X = paint.X, Y = paint.Y, W = paint.W, H = paint.H, p = paint.p;
    const INT_S32 fw = frame_width(1);
    // Each set flag draws an arrow in an H by H square inset by the frame width. The left arrow
    // uses the left end and every other direction the right end: X=0, W=100 and H=20 give columns
    // 80..99.
    for (const auto& a : arrows) {
        if (!(flags & a.flag)) continue;
        const INT_S32 x0 = a.flag == WM_BUTTON_LEFT_ARROW ? X : X + W - H;
        auto arrow = [&](INT_S32 shift, const COLOUR* c) {
            draw_arrow(narrow16(x0 + fw + p + shift), narrow16(Y + fw + p + shift),
                       narrow16(x0 + H - 1 - fw + p + shift), narrow16(Y + H - 1 - fw + p + shift), c, a.direction,
                       -1, -1);
        };
        if (enabled) {
            arrow(0, &paint.C);
        } else {
            arrow(1, &paint.light);
            arrow(0, &paint.dark);
        }
    }
}

void WM_BUTTON::draw_drag_copy(BUTTON_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const INT_S32 W = paint.W, H = paint.H;
    CLIP_SCOPE clip(screen);
    // The clip opens to the whole screen, so the copy can appear away from the button.
    clip.set(RECT{0, 0, screen->width - 1, screen->height - 1});
    // The copy keeps the offset between the button and the pointer that was taken at the press.
    const INT_S16 dx = narrow16(drag_x + drag_offset_x), dy = narrow16(drag_y + drag_offset_y);
    if (drag_image.width != 0) {
        drag_image.draw(dx, dy, screen, BLIT_BLEND);
    } else if (state_frames[BUTTON_FRAME_DRAGGING].has_image()) {
        state_frames[BUTTON_FRAME_DRAGGING].draw(dx, dy, narrow16(dx + W - 1), narrow16(dy + H - 1),
                                                 !(flags & WM_BUTTON_DONT_RESIZE_IMAGE), screen, BLIT_BLEND, false);
    } else if (drag_copy_guard == 1) {
        drag_copy_guard = 0;
        IMAGE under;
        under.set_size(narrow16(W), narrow16(H));
        // The screen under the copy is grabbed before the copy is drawn, so it can be blended back
        // over it afterwards.
        under.grab(dx, dy, screen, BLIT_COPY);
        const INT_S16 home_x = x, home_y = y;
        // x and y are moved only while the copy draws and restored right after, so layout and hit
        // tests keep the real position.
        x = dx;
        y = dy;
        draw_content();
        x = home_x;
        y = home_y;
        // The old background at alpha 160 over the fresh copy.
        under.set_alpha(160, false, false);
        under.draw(dx, dy, screen, BLIT_BLEND);
        drag_copy_guard = 1;
    }
}
