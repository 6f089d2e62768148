// Painting a button: one face colour and one text colour from its state, the
// face from a state frame or by shading with a bevel, then the icon, the
// caption, the active mark, the arrows and, while dragged, its copy at the
// pointer.
#include "controls/button.h"

#include "wm/frames.h"

namespace {

const COLOUR OPAQUE_BLACK = 0xFF000000;
const COLOUR NO_COLOUR = COLOUR_INVISIBLE;

// 0 while the dragged copy is being rendered, so the copy draws no copy.
INT_U8 drag_copy_guard = 1;

bool is_visible_colour(const COLOUR& c) { return !colour_is_invisible(c); }

struct CLIP {
    INT_S16 x0, y0, x1, y1;
    static CLIP of(const IMAGE& image) { return CLIP{image.clip_x0, image.clip_y0, image.clip_x1, image.clip_y1}; }
    // The four fields as they were, without the clamping set_clip does.
    void restore(IMAGE& image) const {
        image.clip_x0 = x0;
        image.clip_y0 = y0;
        image.clip_x1 = x1;
        image.clip_y1 = y1;
    }
};

INT_S16 s16(INT_S32 v) { return static_cast<INT_S16>(v); }

} // namespace

void WM_BUTTON::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const INT_S32 X = x, Y = y, W = width, H = height;
    const INT_S32 L = left_gap, R = right_gap, T = top_gap, B = bottom_gap;
    const INT_S32 SX = x_spacing, SY = y_spacing;
    const bool is_hot = hot();
    const bool is_down = down != 0;
    const bool is_active = active != 0;
    const bool no_mark = active_mark[0] == 0;

    // 1. Corner radius.
    INT_S32 r = 20;
    INT_S32 d = IMAGE::default_corner_radius(s16(X), s16(Y), s16(X + W - 1), s16(Y + H - 1));
    if (d <= 39) r = d / 2;

    // 2.
    CLIP saved = CLIP::of(*screen);
    screen->intersect_clip(s16(X), s16(Y), s16(X + W - 1), s16(Y + H - 1));
    CLIP own = CLIP::of(*screen);

    // 3. Face colour; later rules win.
    COLOUR F = is_hot && is_visible_colour(mouse_over_colour) ? mouse_over_colour : background_colour;
    if (is_active && no_mark) F = active_colour;
    if (is_down && is_visible_colour(highlight_colour)) F = highlight_colour;
    if (flash_on && is_visible_colour(flashing_colour)) F = flashing_colour;
    if (!enabled && is_visible_colour(disabled_colour)) F = disabled_colour;

    // 4.
    COLOUR dark = 0, light = 0;
    frame_colours(&F, &dark, &light);

    // 5. Text colour; later rules win.
    COLOUR C = is_active && no_mark && is_visible_colour(active_text_colour) ? active_text_colour : text_colour;
    if (is_down && is_visible_colour(highlight_text_colour)) C = highlight_text_colour;
    if (flash_on && is_visible_colour(flashing_text_colour)) C = flashing_text_colour;
    if (is_hot && is_visible_colour(mouse_over_text_colour)) C = mouse_over_text_colour;
    if (!enabled && !keep_text_colour) C = disabled_text_colour;

    // 6. The indented bit follows the state unless the bevel is fixed.
    if (!(flags & WM_BUTTON_FIXED_BEVEL)) {
        if (is_down || (indent_when_active && is_active))
            frame_word |= FRAME_INDENTED;
        else
            frame_word &= static_cast<INT_U16>(~FRAME_INDENTED);
    }
    const bool indented = (frame_word & FRAME_INDENTED) != 0;

    if (button_has_images(this)) {
        // 7. The first rule whose frame has an image picks it.
        SKIN_FRAME* face = nullptr;
        auto consider = [&](INT_S32 f) {
            if (!face && state_frames[f].has_image()) face = &state_frames[f];
        };
        if (flash_on) consider(BUTTON_FRAME_FLASHING);
        if (is_down) consider(BUTTON_FRAME_HIGHLIGHTED);
        // A fixed bevel (a check box's tick) is indented for good, not
        // pressed: there the hot look comes first, or it could never show.
        const bool hot_first = is_hot && enabled && (flags & WM_BUTTON_FIXED_BEVEL);
        if (is_active) {
            if (!enabled) {
                consider(BUTTON_FRAME_ACTIVE_DISABLED);
            } else {
                if (hot_first) consider(BUTTON_FRAME_ACTIVE_OVER);
                if (indented)
                    consider(BUTTON_FRAME_ACTIVE_DOWN);
                else if (is_hot)
                    consider(BUTTON_FRAME_ACTIVE_OVER);
                else
                    consider(BUTTON_FRAME_ACTIVE_UP);
            }
        }
        if (!enabled) consider(BUTTON_FRAME_DISABLED);
        if (hot_first) consider(BUTTON_FRAME_OVER);
        if (indented) consider(BUTTON_FRAME_DOWN);
        if (is_hot) consider(BUTTON_FRAME_OVER);
        consider(BUTTON_FRAME_UP);
        face->draw(s16(X), s16(Y), s16(X + W - 1), s16(Y + H - 1), !(flags & WM_BUTTON_DONT_RESIZE_IMAGE), screen,
                   BLIT_BLEND, false);
    } else {
        // 8. Shaded face and bevel.
        INT_U8 corners = static_cast<INT_U8>((frame_word >> 4) & 0x0F);
        INT_S16 x0 = s16(X), y0 = s16(Y), x1 = s16(X + W - 1), y1 = s16(Y + H - 1);
        bool pressed_highlight = is_down && is_visible_colour(highlight_colour);
        if ((flags & WM_BUTTON_DARKENED) && !(flash_on && is_visible_colour(flashing_colour))) {
            if (corners)
                screen->draw_shaded_box(x0, y0, x1, y1, s16(r), corners, &OPAQUE_BLACK, &OPAQUE_BLACK, 50,
                                        SHADING_DARKEN);
            else
                screen->darken(x0, y0, x1, y1, 50);
        } else if (is_visible_colour(F)) {
            enum { HORIZONTAL, FLAT, VERTICAL_INVERTED, VERTICAL } fill;
            if ((flags & WM_BUTTON_HFADING) && !pressed_highlight)
                fill = HORIZONTAL;
            else if (!(flags & WM_BUTTON_VFADING) || pressed_highlight)
                fill = FLAT;
            else if (indented && (flags & WM_BUTTON_INVERT_VFADING_ON_PRESS))
                fill = VERTICAL_INVERTED;
            else
                fill = VERTICAL;
            if (corners) {
                switch (fill) {
                case HORIZONTAL:
                    screen->draw_shaded_box(x0, y0, x1, y1, s16(r), corners, &F, &fading_colour, 0,
                                            SHADING_HORIZONTAL_GRADIENT);
                    break;
                case FLAT:
                    screen->draw_shaded_box(x0, y0, x1, y1, s16(r), corners, &F, &OPAQUE_BLACK, 0, SHADING_FLAT);
                    break;
                case VERTICAL_INVERTED:
                    screen->draw_shaded_box(x0, y0, x1, y1, s16(r), corners, &fading_colour, &F, 0,
                                            SHADING_VERTICAL_GRADIENT);
                    break;
                case VERTICAL:
                    screen->draw_shaded_box(x0, y0, x1, y1, s16(r), corners, &F, &fading_colour, 0,
                                            SHADING_VERTICAL_GRADIENT);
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
        COLOUR saved_line = frame_line_colour;
        if (flags & WM_BUTTON_TEXT_COLOUR_OUTLINE) frame_line_colour = text_colour;
        draw_frame(x0, y0, x1, y1, frame_word, &F, 1, s16(r));
        frame_line_colour = saved_line;
    }

    // 9. Text effects and layout bits.
    INT_U8 E = 0;
    if (flags & WM_BUTTON_LEFT_JUSTIFY) E |= 0x20;
    if (flags & WM_BUTTON_RIGHT_JUSTIFY) E |= 0x40;
    if (flags & WM_BUTTON_TOP_ALIGN) E |= 0x08;
    if (flags & WM_BUTTON_BOTTOM_ALIGN) E |= 0x10;
    if (flags & WM_BUTTON_SHADOW_TEXT) E |= 0x01;
    if (flags & WM_BUTTON_INSET_TEXT) E |= 0x02;
    if (flags & WM_BUTTON_CHISELED_TEXT) E |= 0x04;
    if (flags & WM_BUTTON_REFLECT_TEXT) E |= 0x80;

    // 10. Press offset.
    INT_S32 p;
    if (flags & WM_BUTTON_FIXED_BEVEL)
        p = indented ? 1 : 0;
    else
        p = (is_down || (indent_when_active && is_active)) ? 1 : 0;
    if ((frame_word & 0x000F) == 0) p = 0;
    if (!enabled) {
        p = 0;
        if (!keep_text_colour) E = static_cast<INT_U8>((E & ~0x07) | (is_visible_colour(C) ? 0x02 : 0x04));
    }

    // 11.
    const char* text = caption ? caption : "";
    if (flash_on) text = flash_text.type == STRING_TYPE && flash_text.value.text ? flash_text.value.text : "";
    INT_S32 tw = screen->text_width(font_id, glyph_width, glyph_height, text, -1, false);
    INT_S32 gh = glyph_height < 0 ? screen->font_height : glyph_height;

    // 12. Caption area and position.
    INT_S32 AL = X + L, AR = X + W - R, AT = Y + T, AB = Y + H - B;
    const INT_S32 AL0 = AL, AR0 = AR, AT0 = AT, AB0 = AB;
    INT_S32 tx, ty;
    if (flags & WM_BUTTON_LEFT_JUSTIFY)
        tx = X + L + p;
    else if (flags & WM_BUTTON_RIGHT_JUSTIFY)
        tx = X + W - R + p - 1 - tw;
    else
        tx = X + L + (W - L - R - tw) / 2;
    if (flags & WM_BUTTON_TOP_ALIGN)
        ty = Y + T;
    else if (flags & WM_BUTTON_BOTTOM_ALIGN)
        ty = Y + H - B - 1 - gh;
    else
        ty = Y + T + (H - T - B - gh) / 2;

    // 13. Icon.
    IMAGE* I = is_hot && hover_icon.width != 0 ? &hover_icon : &icon;
    const bool has_icon = I->width != 0;
    INT_S32 iw = I->width, ih = I->height;
    if (has_icon) {
        INT_S32 bx0, bx1, by0, by1;
        bool clip_x = true, clip_y = true;
        const bool strip = (flags & WM_BUTTON_WRAP_TEXT) != 0;
        const bool centred_x = !(flags & (WM_BUTTON_LEFT_JUSTIFY | WM_BUTTON_RIGHT_JUSTIFY));
        const bool centred_y = !(flags & (WM_BUTTON_TOP_ALIGN | WM_BUTTON_BOTTOM_ALIGN));
        if (!(flags & WM_BUTTON_ICON_ATTACH)) {
            if (flags & WM_BUTTON_ICON_LEFT) {
                bx0 = X;
                bx1 = AL;
            } else if (flags & WM_BUTTON_ICON_RIGHT) {
                bx0 = AR - 1;
                bx1 = X + W - 1;
            } else {
                bx0 = AL;
                bx1 = AR - 1;
                clip_x = false;
            }
            if (flags & WM_BUTTON_ICON_TOP) {
                by0 = Y;
                by1 = AT;
            } else if (flags & WM_BUTTON_ICON_BOTTOM) {
                by0 = AB - 1;
                by1 = Y + H - 1;
            } else {
                by0 = AT;
                by1 = AB - 1;
                clip_y = false;
            }
        } else {
            if (flags & WM_BUTTON_ICON_LEFT) {
                if (strip) {
                    bx0 = AL;
                    bx1 = AL + iw + SX;
                    AL = AL + iw + SX;
                } else {
                    if (centred_x)
                        tx += (iw + SX) / 2;
                    else if (flags & WM_BUTTON_LEFT_JUSTIFY)
                        tx += iw + SX;
                    bx0 = tx - SX - iw;
                    bx1 = tx - SX;
                }
            } else if (flags & WM_BUTTON_ICON_RIGHT) {
                if (strip) {
                    bx0 = AR - SX - iw;
                    bx1 = AR;
                    AR = AR - SX - iw;
                } else {
                    if (centred_x)
                        tx -= (iw + SX) / 2;
                    else if (flags & WM_BUTTON_RIGHT_JUSTIFY)
                        tx -= iw + SX;
                    bx0 = tx + tw + SX - 1;
                    bx1 = bx0 + iw;
                }
            } else {
                bx0 = tx;
                bx1 = tx + tw - 1;
                clip_x = false;
            }
            if (flags & WM_BUTTON_ICON_TOP) {
                if (strip) {
                    by0 = AT;
                    by1 = AT + SY + ih;
                    AT = AT + SY + ih;
                } else {
                    if (centred_y)
                        ty += (ih + SY) / 2;
                    else if (flags & WM_BUTTON_TOP_ALIGN)
                        ty += ih + SY;
                    by0 = ty - SY - ih;
                    by1 = ty - SY;
                }
            } else if (flags & WM_BUTTON_ICON_BOTTOM) {
                if (strip) {
                    by0 = AB - SY - ih;
                    by1 = AB;
                    AB = AB - SY - ih;
                } else {
                    if (centred_y)
                        ty -= (ih + SY) / 2;
                    else if (flags & WM_BUTTON_BOTTOM_ALIGN)
                        ty -= ih + SY;
                    by0 = ty + gh + SY - 1;
                    by1 = by0 + ih;
                }
            } else {
                by0 = ty;
                by1 = ty + gh - 1;
                clip_y = false;
            }
        }
        screen->intersect_clip(clip_x ? s16(bx0) : screen->clip_x0, clip_y ? s16(by0) : screen->clip_y0,
                               clip_x ? s16(bx1) : screen->clip_x1, clip_y ? s16(by1) : screen->clip_y1);
        INT_S16 ix = s16(bx0 + (bx1 - bx0 - iw) / 2 + p);
        INT_S16 iy = s16(by0 + (by1 - by0 - ih) / 2 + p);
        if (enabled || keep_text_colour) {
            I->draw(ix, iy, screen, BLIT_BLEND);
        } else {
            // Faded: the icon over what lies there, at 208/255.
            IMAGE faded;
            faded.set_size(s16(iw), s16(ih));
            faded.grab(ix, iy, screen, BLIT_COPY);
            I->draw(0, 0, &faded, BLIT_BLEND);
            faded.set_alpha(208, true, false);
            faded.draw(ix, iy, screen, BLIT_BLEND);
        }
        own.restore(*screen);
    }

    // 14. Caption clip.
    INT_S32 cx0 = AL0, cx1 = AR0 - 1;
    if (has_icon && (flags & WM_BUTTON_ICON_ATTACH) && (flags & WM_BUTTON_ICON_LEFT)) {
        cx0 = X + L + (iw + SX) / 2;
        cx1 = X + W + SX + iw / 2 - R - 1;
    } else if (has_icon && (flags & WM_BUTTON_ICON_ATTACH) && (flags & WM_BUTTON_ICON_RIGHT)) {
        cx0 = X + L - (iw + SX) / 2;
        cx1 = X + W - 1 - SX - R - iw / 2;
    }
    screen->intersect_clip(s16(cx0), s16(AT0), s16(cx1), s16(AB0 - 1));

    // 15. Caption, when any state has a visible text colour.
    if (is_visible_colour(text_colour) || is_visible_colour(active_text_colour) ||
        is_visible_colour(highlight_text_colour) || is_visible_colour(mouse_over_text_colour) ||
        is_visible_colour(flashing_text_colour) || is_visible_colour(disabled_text_colour)) {
        if (flags & WM_BUTTON_WRAP_TEXT)
            screen->draw_text_box(s16(AL + p), s16(AT + p), s16(AR - 1 + p), s16(AB - 1 + p), &C, &NO_COLOUR,
                                  &underline_colour, font_id, glyph_width, glyph_height, text, E);
        else
            screen->draw_text(s16(tx + p), s16(ty + p), &C, &NO_COLOUR, &underline_colour, font_id, glyph_width,
                              glyph_height, text, E, -1, false);
    }
    own.restore(*screen);

    // 16. Active mark in the left gap; kept inside the clip the button was
    // given, so it never paints over what lies above the button.
    if (is_active && !no_mark) {
        screen->intersect_clip(s16(X), s16(Y), s16(X + L), s16(Y + H - 1));
        INT_S32 mw = screen->text_width(font_id, glyph_width, glyph_height, active_mark, -1, false);
        if (enabled) {
            if (is_visible_colour(C))
                screen->draw_text_format(s16(X + (L + p - mw) / 2), s16(Y + p + (H - gh) / 2 - B), &C, &NO_COLOUR,
                                         font_id, glyph_width, glyph_height, "%s", active_mark);
        } else {
            screen->draw_text_format(s16(X + (L - mw + 1) / 2), s16(Y + (H - gh) / 2 - B + 1), &light, &NO_COLOUR,
                                     font_id, glyph_width, glyph_height, "%s", active_mark);
            screen->draw_text_format(s16(X + (L - mw) / 2), s16(Y + (H - gh) / 2 - B), &dark, &NO_COLOUR, font_id,
                                     glyph_width, glyph_height, "%s", active_mark);
        }
        own.restore(*screen);
    }

    // 17. Arrows.
    static const struct {
        INT_U32 flag;
        INT_S32 direction;
    } arrows[] = {{WM_BUTTON_LEFT_ARROW, ARROW_LEFT},
                  {WM_BUTTON_RIGHT_ARROW, ARROW_RIGHT},
                  {WM_BUTTON_UP_ARROW, ARROW_UP},
                  {WM_BUTTON_DOWN_ARROW, ARROW_DOWN}};
    INT_S32 fw = frame_width(1);
    for (const auto& a : arrows) {
        if (!(flags & a.flag)) continue;
        INT_S32 x0 = a.flag == WM_BUTTON_LEFT_ARROW ? X : X + W - H;
        auto arrow = [&](INT_S32 shift, const COLOUR* c) {
            draw_arrow(s16(x0 + fw + p + shift), s16(Y + fw + p + shift), s16(x0 + H - 1 - fw + p + shift),
                       s16(Y + H - 1 - fw + p + shift), c, a.direction, -1, -1);
        };
        if (enabled) {
            arrow(0, &C);
        } else {
            arrow(1, &light);
            arrow(0, &dark);
        }
    }

    // 18. The dragged copy at the pointer.
    if (drag_started) {
        screen->set_clip(0, 0, s16(screen->width - 1), s16(screen->height - 1));
        INT_S16 dx = s16(drag_x + drag_offset_x), dy = s16(drag_y + drag_offset_y);
        if (drag_image.width != 0) {
            drag_image.draw(dx, dy, screen, BLIT_BLEND);
        } else if (state_frames[BUTTON_FRAME_DRAGGING].has_image()) {
            state_frames[BUTTON_FRAME_DRAGGING].draw(dx, dy, s16(dx + W - 1), s16(dy + H - 1),
                                                     !(flags & WM_BUTTON_DONT_RESIZE_IMAGE), screen, BLIT_BLEND,
                                                     false);
        } else if (drag_copy_guard == 1) {
            drag_copy_guard = 0;
            IMAGE under;
            under.set_size(s16(W), s16(H));
            under.grab(dx, dy, screen, BLIT_COPY);
            INT_S16 home_x = x, home_y = y;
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

    // 19.
    saved.restore(*screen);
}
