// Drawing and hit testing of the single-line text edit. Nothing is cached:
// the first visible character and every width are measured again each time.
#include "controls/text_edit.h"

#include "graphics/text.h"
#include "wm/frames.h"
#include "wm/wm_platform.h"

namespace {

INT_S16 s16(INT_S32 v) { return static_cast<INT_S16>(v); }

// The screen's clip, put back when the scope ends.
struct CLIP_KEEPER {
    IMAGE* image;
    INT_S16 x0, y0, x1, y1;
    explicit CLIP_KEEPER(IMAGE* s) : image(s), x0(s->clip_x0), y0(s->clip_y0), x1(s->clip_x1), y1(s->clip_y1) {}
    ~CLIP_KEEPER() {
        image->clip_x0 = x0;
        image->clip_y0 = y0;
        image->clip_x1 = x1;
        image->clip_y1 = y1;
    }
};

const COLOUR NO_COLOUR = COLOUR_INVISIBLE;

} // namespace

INT_S16 WM_TEXT_EDIT::font_slot() const { return font_id; }

INT_S16 WM_TEXT_EDIT::font_height_pixels() const {
    if (glyph_height != -1) return glyph_height;
    IMAGE* screen = wm_screen();
    return screen ? screen->font_height : 0;
}

INT_S16 WM_TEXT_EDIT::width_of(const char* s, INT_S32 count) {
    IMAGE* screen = wm_screen();
    if (!screen || count == 0) return 0;
    return screen->text_width(font_slot(), glyph_width, glyph_height, s, count, false);
}

INT_S16 WM_TEXT_EDIT::first_visible() {
    const INT_S32 avail = width - left_gap - right_gap - 1;
    const INT_S32 w = width_of("W", -1);
    const INT_S32 n = w > 0 ? avail / w : 0;
    if (cursor <= n) return 0;
    const INT_S32 last = cursor - n;
    for (INT_S32 t = 0; t < last; ++t)
        if (width_of(text.c_str() + t, -1) <= avail) return s16(t);
    return s16(last);
}

INT_S16 WM_TEXT_EDIT::index_at(INT_S16 px, INT_S16 /*py*/) {
    const INT_S32 len = text.length();
    const INT_S32 text_left = x + left_gap;
    if (px < text_left) return 0;
    if (px >= x + width - right_gap) return s16(len);
    const INT_S32 dx = px - text_left;
    const INT_S16 f = first_visible();
    const INT_S32 count = len - f;
    if (count <= 0 || dx == 0) return f;
    const char* from = text.c_str() + f;
    INT_S32 o = count;
    for (INT_S32 k = 1; k <= count; ++k) {
        if (width_of(from, k) >= dx) {
            o = k;
            break;
        }
    }
    // The nearer boundary: before or after character o - 1.
    const INT_S32 before = width_of(from, o - 1);
    const INT_S32 after = width_of(from, o);
    return s16(dx - before < after - dx ? f + o - 1 : f + o);
}

void WM_TEXT_EDIT::draw_background(bool darkened_allowed) {
    IMAGE* screen = wm_screen();
    const INT_S16 x1 = s16(x + width - 1);
    const INT_S16 y1 = s16(y + height - 1);
    // 1.
    if (skin.has_image()) {
        skin.draw(x, y, x1, y1, !(flags & TEXT_EDIT_DONT_RESIZE_IMAGE), nullptr, 0, false);
    } else {
        if (darkened_allowed && (flags & TEXT_EDIT_DARKENED))
            screen->darken(x, y, x1, y1, 50);
        else if (!colour_is_invisible(background_colour))
            screen->fill_rect(x, y, x1, y1, &background_colour, true);
        if (flags & TEXT_EDIT_SUNKEN_BORDER)
            draw_frame(x, y, x1, y1, FRAME_INDENTED | FRAME_EDGES, &background_colour, 1, -1);
        else if (flags & TEXT_EDIT_RAISED_BORDER)
            draw_frame(x, y, x1, y1, FRAME_EDGES, &background_colour, 1, -1);
    }
    // 2.
    if (icon.width != 0) {
        INT_S32 ax0 = x, ax1 = x1, ay0 = y, ay1 = y1;
        if (flags & TEXT_EDIT_ICON_LEFT) {
            ax1 = x + left_gap;
        } else if (flags & TEXT_EDIT_ICON_RIGHT) {
            ax0 = x + width - right_gap - 1;
        }
        if (flags & TEXT_EDIT_ICON_TOP) {
            ay1 = y + top_gap;
        } else if (flags & TEXT_EDIT_ICON_BOTTOM) {
            ay0 = y + height - bottom_gap - 1;
        }
        CLIP_KEEPER keep(screen);
        screen->intersect_clip(s16(ax0), s16(ay0), s16(ax1), s16(ay1));
        const INT_S32 aw = ax1 - ax0 + 1;
        const INT_S32 ah = ay1 - ay0 + 1;
        icon.draw(s16(ax0 + (aw - icon.width) / 2), s16(ay0 + (ah - icon.height) / 2), screen, 0);
    }
}

void WM_TEXT_EDIT::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    draw_background(true);

    const INT_S16 font_h = font_height_pixels();
    CLIP_KEEPER keep(screen);
    // 3.
    screen->intersect_clip(s16(x + left_gap), s16(y + top_gap), s16(x + width - 1 - right_gap),
                           s16(y + height - bottom_gap - 1));
    INT_S32 middle = top_gap + (height - top_gap - bottom_gap - font_h) / 2;
    const INT_S16 text_y = s16(y + (middle > 0 ? middle : 0));
    const INT_S16 text_x = s16(x + left_gap);
    const INT_U8 relief = enabled ? 0 : TEXT_EFFECT_CHISELED;
    const bool ink = !colour_is_invisible(text_colour);
    const INT_S32 len = text.length();
    INT_S32 cursor_x = text_x;

    if (is_password()) {
        // 4. As many stars as fit strictly inside the text area.
        const INT_S32 s = width_of("*", -1);
        const INT_S32 room = width - left_gap - right_gap;
        INT_S32 shown = len;
        if (s > 0 && len * s >= room) shown = room > 0 ? (room - 1) / s : 0;
        for (INT_S32 i = 0; ink && i < shown; ++i)
            screen->draw_text(s16(text_x + i * s), text_y, &text_colour, &background_colour, &NO_COLOUR,
                              font_slot(), glyph_width, glyph_height, "*", relief, -1, false);
        cursor_x = text_x + (cursor < shown ? cursor : shown) * s + 1;
    } else if (len > 0) {
        // 5.
        const INT_S16 f = first_visible();
        const char* from = text.c_str() + f;
        if (has_selection() && !colour_is_invisible(selection_colour)) {
            const INT_S32 lo = selection_anchor < selection_end ? selection_anchor : selection_end;
            const INT_S32 hi = selection_anchor < selection_end ? selection_end : selection_anchor;
            const INT_S32 sx0 = text_x + (lo > f ? width_of(from, lo - f) : 0) - 1;
            const INT_S32 sx1 = text_x + (hi > f ? width_of(from, hi - f) : 0) - 1;
            if (sx1 > sx0)
                screen->fill_rect(s16(sx0), text_y, s16(sx1), s16(text_y + font_h - 1), &selection_colour, true);
        }
        if (ink)
            screen->draw_text(text_x, text_y, &text_colour, &NO_COLOUR, &NO_COLOUR, font_slot(), glyph_width,
                              glyph_height, from, relief, -1, false);
        cursor_x = text_x + (cursor > f ? width_of(from, cursor - f) : 0);
    } else if (!read_only && ink) {
        // 6.
        const char* shown_hint = hint.length() > 0 ? hint.c_str() : text_edit_default_hint.c_str();
        if (shown_hint[0])
            screen->draw_text(text_x, text_y, &text_colour, &NO_COLOUR, &NO_COLOUR, font_slot(), glyph_width,
                              glyph_height, shown_hint, TEXT_EFFECT_CHISELED, -1, false);
    }
    // 7. The cursor does not blink.
    if (!read_only && focus_object == this && (keyboard_dialog_switch == 0 || current_keyboard_dialog) &&
        !colour_is_invisible(cursor_colour))
        screen->draw_line(s16(cursor_x), text_y, s16(cursor_x), s16(text_y + font_h - 1), &cursor_colour, 1, true);
}
