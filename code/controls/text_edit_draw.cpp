// Drawing and hit testing of the single-line text edit. Nothing is cached:
// the first visible character and every width are measured again each time.
#include "controls/text_edit.h"

#include "graphics/clip_scope.h"
#include "graphics/text.h"
#include "wm/frames.h"
#include "wm/wm_platform.h"

namespace {

// Passed wherever draw_text is given a colour it should leave unpainted: the background of
// unselected text, the hint and the shadow of every call here.
const COLOUR NO_COLOUR = COLOUR_INVISIBLE;

} // namespace

INT_S16 WM_TEXT_EDIT::font_slot() const { return font_id; }

// A glyph height of -1 takes the screen font's height; without a screen the height is 0.
INT_S16 WM_TEXT_EDIT::font_height_pixels() const {
    if (glyph_height != -1) return glyph_height;
    IMAGE* screen = wm_screen();
    return screen ? screen->font_height : 0;
}

// A count of 0, or no screen, gives 0 without measuring; the callers here pass -1 to measure a
// whole string.
INT_S16 WM_TEXT_EDIT::width_of(const char* s, INT_S32 count) {
    IMAGE* screen = wm_screen();
    if (!screen || count == 0) return 0;
    return screen->text_width(font_slot(), glyph_width, glyph_height, s, count, false);
}

// n is how many "W" widths fit in the room left by the gaps and one spare pixel. A cursor within n
// characters of the start shows the text from 0. Otherwise the smallest t below cursor - n whose
// whole remaining text fits is used, else cursor - n itself. Example: room 100, "W" 10 wide, so n
// = 10; with the cursor at 25, t runs 0 to 14, and 15 is the fallback. A zero "W" width makes n 0.
INT_S16 WM_TEXT_EDIT::first_visible() {
    const INT_S32 avail = width - left_gap - right_gap - 1;
    const INT_S32 w = width_of("W", -1);
    const INT_S32 n = w > 0 ? avail / w : 0;
    if (cursor <= n) return 0;
    const INT_S32 last = cursor - n;
    for (INT_S32 t = 0; t < last; ++t)
        if (width_of(text.c_str() + t, -1) <= avail) return narrow16(t);
    return narrow16(last);
}

// Positions left of the text area give 0 and positions at or past its right gap give the text's
// length; between them the index counts from the first visible character, and py is not read.
INT_S16 WM_TEXT_EDIT::index_at(INT_S16 px, INT_S16 /*py*/) {
    const INT_S32 len = text.length();
    const INT_S32 text_left = x + left_gap;
    if (px < text_left) return 0;
    if (px >= x + width - right_gap) return narrow16(len);
    const INT_S32 dx = px - text_left;
    const INT_S16 f = first_visible();
    const INT_S32 count = len - f;
    if (count <= 0 || dx == 0) return f;
    const char* from = text.c_str() + f;
    INT_S32 o = count;
    // Finds the first prefix of the visible text that reaches dx; when none does, o stays at the
    // whole visible count.
    for (INT_S32 k = 1; k <= count; ++k) {
        if (width_of(from, k) >= dx) {
            o = k;
            break;
        }
    }
    // The nearer boundary: before or after character o - 1.
    const INT_S32 before = width_of(from, o - 1);
    const INT_S32 after = width_of(from, o);
    // Ties go to the later boundary. Example: 8-pixel characters and dx 13 give o = 2, before 8
    // and after 16; 5 < 3 fails, so the result is f + 2.
    return narrow16(dx - before < after - dx ? f + o - 1 : f + o);
}

void WM_TEXT_EDIT::draw_background(bool darkened_allowed) {
    IMAGE* screen = wm_screen();
    const INT_S16 x1 = narrow16(x + width - 1);
    const INT_S16 y1 = narrow16(y + height - 1);
    // A skin replaces the darkening, the fill and the border; the icon is drawn either way.
    if (skin.has_image()) {
        skin.draw(x, y, x1, y1, !(flags & TEXT_EDIT_DONT_RESIZE_IMAGE), nullptr, 0, false);
    } else {
        // Darkening outranks the background colour, and only when the caller allows it.
        if (darkened_allowed && (flags & TEXT_EDIT_DARKENED))
            screen->darken(x, y, x1, y1, 50);
        else if (!colour_is_invisible(background_colour))
            screen->fill_rect(x, y, x1, y1, &background_colour, true);
        if (flags & TEXT_EDIT_SUNKEN_BORDER)
            draw_frame(x, y, x1, y1, FRAME_INDENTED | FRAME_EDGES, &background_colour, 1, -1);
        else if (flags & TEXT_EDIT_RAISED_BORDER)
            draw_frame(x, y, x1, y1, FRAME_EDGES, &background_colour, 1, -1);
    }
    if (icon.width != 0) {
        INT_S32 ax0 = x, ax1 = x1, ay0 = y, ay1 = y1;
        // The icon's area is the whole rectangle unless a side flag narrows it to that side's gap
        // strip; left is tested before right and top before bottom, so those win when both are
        // set.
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
        // The icon is clipped to its area and centred in it.
        CLIP_SCOPE keep(screen, RECT{ax0, ay0, ax1, ay1});
        const INT_S32 aw = ax1 - ax0 + 1;
        const INT_S32 ah = ay1 - ay0 + 1;
        icon.draw(narrow16(ax0 + (aw - icon.width) / 2), narrow16(ay0 + (ah - icon.height) / 2), screen, 0);
    }
}

void WM_TEXT_EDIT::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    draw_background(true);

    const INT_S16 font_h = font_height_pixels();
    // Everything drawn after this, hint and cursor included, is clipped to the rectangle inside
    // the four gaps.
    CLIP_SCOPE keep(screen, RECT{x + left_gap, y + top_gap, x + width - 1 - right_gap, y + height - bottom_gap - 1});
    // The font is centred between the top and bottom gaps; a negative result puts the text at y
    // itself.
    INT_S32 middle = top_gap + (height - top_gap - bottom_gap - font_h) / 2;
    const INT_S16 text_y = narrow16(y + (middle > 0 ? middle : 0));
    const INT_S16 text_x = narrow16(x + left_gap);
    // A disabled edit draws its text chiselled.
    const INT_U8 relief = enabled ? 0 : TEXT_EFFECT_CHISELED;
    // An invisible text colour skips the stars and the text, but the cursor position is still
    // worked out.
    const bool ink = !colour_is_invisible(text_colour);
    const INT_S32 len = text.length();
    INT_S32 cursor_x = text_x;

    if (is_password()) {
        // As many stars as fit strictly inside the text area.
        const INT_S32 s = width_of("*", -1);
        const INT_S32 room = width - left_gap - right_gap;
        INT_S32 shown = len;
        // Example: room 50 and 8-pixel stars with 10 characters gives 80 >= 50, so (50 - 1) / 8 =
        // 6 stars are shown.
        if (s > 0 && len * s >= room) shown = room > 0 ? (room - 1) / s : 0;
        for (INT_S32 i = 0; ink && i < shown; ++i)
            screen->draw_text(narrow16(text_x + i * s), text_y, &text_colour, &background_colour, &NO_COLOUR,
                              font_slot(), glyph_width, glyph_height, "*", relief, -1, false);
        // The cursor follows at most the stars shown, plus one pixel.
        cursor_x = text_x + (cursor < shown ? cursor : shown) * s + 1;
    } else if (len > 0) {
        const INT_S16 f = first_visible();
        // The text is drawn from the first visible character to its end; the clip cuts what
        // overflows.
        const char* from = text.c_str() + f;
        if (has_selection() && !colour_is_invisible(selection_colour)) {
            const INT_S32 lo = selection_anchor < selection_end ? selection_anchor : selection_end;
            const INT_S32 hi = selection_anchor < selection_end ? selection_end : selection_anchor;
            // Selection edges before the first visible character fall at the left of the text
            // area; both edges sit one pixel left of their boundary, and an empty width draws
            // nothing.
            const INT_S32 sx0 = text_x + (lo > f ? width_of(from, lo - f) : 0) - 1;
            const INT_S32 sx1 = text_x + (hi > f ? width_of(from, hi - f) : 0) - 1;
            if (sx1 > sx0)
                screen->fill_rect(narrow16(sx0), text_y, narrow16(sx1), narrow16(text_y + font_h - 1), &selection_colour, true);
        }
        if (ink)
            screen->draw_text(text_x, text_y, &text_colour, &NO_COLOUR, &NO_COLOUR, font_slot(), glyph_width,
                              glyph_height, from, relief, -1, false);
        cursor_x = text_x + (cursor > f ? width_of(from, cursor - f) : 0);
    } else if (!read_only && ink) {
        // The hint shows only for empty, editable text: the edit's own hint when set, otherwise
        // the shared default; it is always chiselled.
        const char* shown_hint = hint.length() > 0 ? hint.c_str() : text_edit_default_hint.c_str();
        if (shown_hint[0])
            screen->draw_text(text_x, text_y, &text_colour, &NO_COLOUR, &NO_COLOUR, font_slot(), glyph_width,
                              glyph_height, shown_hint, TEXT_EFFECT_CHISELED, -1, false);
    }
    // The cursor does not blink.
    if (!read_only && focus_object == this && (keyboard_dialog_switch == 0 || current_keyboard_dialog) &&
        !colour_is_invisible(cursor_colour))
        screen->draw_line(narrow16(cursor_x), text_y, narrow16(cursor_x), narrow16(text_y + font_h - 1), &cursor_colour, 1, true);
}
