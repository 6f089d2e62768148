/*
 * Builds, lays out and paints text labels, handles their hit testing, hover reports and flashing,
 * and sizes a text for a style set. A label is set up by init, either straight from a
 * WM_SCRIPT_SETTINGS record or, in the style-set constructor, after the style's drawing bits are
 * mapped to WM_SCRIPT flags; the fields init resets (frame_word and the colours) are overridden
 * only after it has run. draw_content paints the skin, or else the fill and border, computes a
 * TEXT_PLACE, lets an icon shift it, narrows the clip to the text box and then draws the text.
 * update switches flash_on from flash_phase and flash_mask while a flash text exists, and the skin
 * loaders fill skin and flash_skin from a style's frames or from named pictures.
 */
#include "controls/script.h"

#include "foundation/error_report.h"
#include "foundation/folder.h"
#include "graphics/clip_scope.h"
#include "graphics/text.h"
#include "wm/frames.h"
#include "wm/style_set.h"
#include "wm/wm_platform.h"

#include <cstdio>

namespace {

// "<name><suffix>" into a name buffer; a name that does not fit is refused
// with a warning rather than cut into another name.
bool compose_skin_name(char* out, const char* name, const char* suffix) {
    // snprintf returns the length the full name would need, or a negative value on error. For
    // example, a 265-character name with "_up" needs 268 characters, and that is not below the
    // 268-byte buffer, which holds 267 plus the terminator, so the name is refused.
    int n = snprintf(out, WM_SCRIPT_NAME_SIZE, "%s%s", name, suffix);
    if (n >= 0 && n < WM_SCRIPT_NAME_SIZE) return true;
    warning(0x0000, "Skin name too long for a label");
    // The buffer is left empty rather than holding the cut-off name.
    out[0] = 0;
    return false;
}

// Maps a style set's drawing bits to WM_SCRIPT flags. Most bits map one to one through the table,
// but the two border flags are set only when ssf_draw_border is also present.
INT_U32 flags_from_style(INT_U32 d) {
    struct MAP {
        INT_U32 from, to;
    };
    static const MAP map[] = {
        {ssf_left_justify_text, WM_SCRIPT_LEFT_JUSTIFY},
        {ssf_right_justify_text, WM_SCRIPT_RIGHT_JUSTIFY},
        {ssf_top_align_text, WM_SCRIPT_TOP_ALIGN},
        {ssf_bottom_align_text, WM_SCRIPT_BOTTOM_ALIGN},
        {ssf_darkened_background, WM_SCRIPT_DARKENED},
        {ssf_hfading, WM_SCRIPT_HFADING},
        {ssf_vfading, WM_SCRIPT_VFADING},
        {ssf_use_text_colour_for_outline, WM_SCRIPT_TEXT_COLOUR_OUTLINE},
        {ssf_shadow_text, WM_SCRIPT_SHADOW_TEXT},
        {ssf_inset_text, WM_SCRIPT_INSET_TEXT},
        {ssf_chiseled_text, WM_SCRIPT_CHISELED_TEXT},
        {ssf_icon_left, WM_SCRIPT_ICON_LEFT},
        {ssf_icon_right, WM_SCRIPT_ICON_RIGHT},
        {ssf_icon_top, WM_SCRIPT_ICON_TOP},
        {ssf_icon_bottom, WM_SCRIPT_ICON_BOTTOM},
        {ssf_icon_attach_to_text, WM_SCRIPT_ICON_ATTACHED},
        {ssf_wrap_text, WM_SCRIPT_WRAP},
        {ssf_dont_resize_image, WM_SCRIPT_DONT_RESIZE_IMAGE},
        {ssf_reflect_text, WM_SCRIPT_REFLECT},
    };
    INT_U32 flags = 0;
    // An ssf_indent_border or ssf_outstanding_border without ssf_draw_border gives no border flag
    // at all.
    if (d & ssf_draw_border) {
        if (d & ssf_indent_border) flags |= WM_SCRIPT_INDENTED_BORDER;
        if (d & ssf_outstanding_border) flags |= WM_SCRIPT_OUTSTANDING_BORDER;
    }
    for (const MAP& m : map)
        if (d & m.from) flags |= m.to;
    return flags;
}

} // namespace

// Copies each positional argument into the record field of the same role. This lets the positional
// constructor and the positional init both go through init(const WM_SCRIPT_SETTINGS&).
WM_SCRIPT_SETTINGS script_settings(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_U8 font,
                                   INT_S16 glyph_width, INT_S16 glyph_height, const COLOUR* text_colour,
                                   const COLOUR* background_colour, INT_S16 left_gap, INT_S16 right_gap,
                                   INT_S16 top_gap, INT_S16 bottom_gap, INT_S16 x_spacing, INT_S16 y_spacing,
                                   bool visible) {
    WM_SCRIPT_SETTINGS s;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.text = text;
    s.font_id = font;
    s.glyph_width = glyph_width;
    s.glyph_height = glyph_height;
    s.text_colour = text_colour;
    s.background_colour = background_colour;
    s.left_gap = left_gap;
    s.right_gap = right_gap;
    s.top_gap = top_gap;
    s.bottom_gap = bottom_gap;
    s.x_spacing = x_spacing;
    s.y_spacing = y_spacing;
    s.visible = visible;
    return s;
}

WM_SCRIPT::WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style, const char* initial)
    : WM_SCREEN_OBJECT(style ? style->visible != 0 : true, nullptr, 0, nullptr), text(initial), flash_text("") {
    // With no style given, a default-constructed style set supplies every value.
    WM_STYLE_SET defaults;
    if (!style) style = &defaults;
    frame_style = style->shading_type;
    const INT_U32 d = style->drawing_flags;
    // The style's own indent bit is dropped and set again only when the drawing bits ask for an
    // indented border, so the frame word agrees with the flags.
    INT_U16 word = static_cast<INT_U16>(style->shading_flags & ~FRAME_INDENTED);
    if ((d & ssf_draw_border) && (d & ssf_indent_border)) word |= FRAME_INDENTED;
    flags = flags_from_style(d);
    draw_background = 1;
    // The text is passed to init only for measuring an auto-sized label; the stored text comes
    // from the member initialiser.
    init(x1, y1, x2, y2, initial, style->font_id, style->font_x_sz, style->font_y_sz, &style->fg_colour,
         &style->bg_colour, style->border_left_gap, style->border_right_gap, style->border_top_gap,
         style->border_bottom_gap, style->x_spacing, style->y_spacing);
    // This must follow init, which resets frame_word to 0x000F. Assigned before it, the style's
    // corners and indent would be lost.
    frame_word = word;

    // These overrides also come after init, because init resets fading_colour, third_colour and
    // flash_text_colour. Invisible style colours leave init's values in place.
    if (!colour_is_invisible(style->fading_colour)) fading_colour = style->fading_colour;
    if (style->image_filename) load_skin(style->image_path, style->image_filename, style);
    if (!colour_is_invisible(style->shading_base_colour)) colour = style->shading_base_colour;
    if (!colour_is_invisible(style->flashing_text_colour)) {
        if (visible) show(false);
        flash_text_colour = style->flashing_text_colour;
    }
    if (!colour_is_invisible(style->underline_colour)) {
        if (visible) show(false);
        third_colour = style->underline_colour;
    }
}

WM_SCRIPT::WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* initial, INT_U8 font,
                     INT_S16 width_of_glyph, INT_S16 height_of_glyph, const COLOUR* text_col, const COLOUR* back_col,
                     INT_S16 left_gap, INT_S16 right_gap, INT_S16 top_gap, INT_S16 bottom_gap, INT_S16 xs,
                     INT_S16 ys, bool is_visible)
    : WM_SCRIPT(script_settings(x1, y1, x2, y2, initial, font, width_of_glyph, height_of_glyph, text_col, back_col,
                                left_gap, right_gap, top_gap, bottom_gap, xs, ys, is_visible)) {}

// Goes through init alone, so flags stay 0 and no skin is loaded.
WM_SCRIPT::WM_SCRIPT(const WM_SCRIPT_SETTINGS& settings)
    : WM_SCREEN_OBJECT(settings.visible, nullptr, 0, nullptr), text(settings.text), flash_text("") {
    init(settings);
}

WM_SCRIPT::~WM_SCRIPT() {
    flash_skin.release();
    skin.release();
}

// The visible value passed here is ignored, since init does not read it.
void WM_SCRIPT::init(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* measured, INT_U8 font,
                     INT_S16 width_of_glyph, INT_S16 height_of_glyph, const COLOUR* text_col, const COLOUR* back_col,
                     INT_S16 left_gap, INT_S16 right_gap, INT_S16 top_gap, INT_S16 bottom_gap, INT_S16 xs,
                     INT_S16 ys) {
    init(script_settings(x1, y1, x2, y2, measured, font, width_of_glyph, height_of_glyph, text_col, back_col, left_gap,
                         right_gap, top_gap, bottom_gap, xs, ys, true));
}

void WM_SCRIPT::init(const WM_SCRIPT_SETTINGS& settings) {
    IMAGE* screen = wm_screen();
    font_id = settings.font_id;
    glyph_width = settings.glyph_width;
    glyph_height = settings.glyph_height;
    // Without a screen, the 255 font and the -1 glyph sizes stay unresolved.
    if (screen) {
        if (font_id == 255) font_id = screen->font_index;
        if (glyph_width == -1) glyph_width = screen->font_width;
        if (glyph_height == -1) glyph_height = screen->font_height;
    }
    // Each -1 gap falls back to frame_width(1). Each -1 spacing then falls back to the left or top
    // gap after that gap has been resolved.
    const INT_S16 fw = frame_width(1);
    border_left_gap = settings.left_gap == -1 ? fw : settings.left_gap;
    border_right_gap = settings.right_gap == -1 ? fw : settings.right_gap;
    border_top_gap = settings.top_gap == -1 ? fw : settings.top_gap;
    border_bottom_gap = settings.bottom_gap == -1 ? fw : settings.bottom_gap;
    x_spacing = settings.x_spacing == -1 ? border_left_gap : settings.x_spacing;
    y_spacing = settings.y_spacing == -1 ? border_top_gap : settings.y_spacing;

    x = settings.x1;
    y = settings.y1;
    // Resets the frame word to the four edges with no rounded corners and no indent.
    frame_word = 0x000F;
    width = narrow16(settings.x2 - settings.x1 + 1);
    // x2 < x1 gives a width of 0 or less, and the label is then sized from the text. For example,
    // a text 40 wide with gaps of 2 and 2 gives a width of 44.
    if (width <= 0) {
        const char* measured = settings.text ? settings.text : "";
        INT_S16 tw = screen ? screen->text_width(font_id, glyph_width, glyph_height, measured, -1, false) : 0;
        width = narrow16(tw + border_right_gap + border_left_gap);
    }
    height = narrow16(settings.y2 - settings.y1 + 1);
    if (height <= 0) height = narrow16(glyph_height + border_bottom_gap + border_top_gap);

    text_colour = settings.text_colour ? *settings.text_colour : COLOUR_INVISIBLE;
    background_colour = settings.background_colour ? *settings.background_colour : COLOUR_INVISIBLE;
    third_colour = COLOUR_INVISIBLE;
    flash_text_colour = COLOUR_INVISIBLE;
    // Opaque black is the default second colour of a gradient.
    fading_colour = 0xFF000000;
    enabled = 1;
    flash_on = 0;
    // flash_on will follow bit 0x20 of flash_phase, as read in update.
    flash_mask = 0x20;
    hint_child = nullptr;
    hover_callback = nullptr;
    last_inside = 0;
    set_kind(WM_KIND_SCRIPT);
}

const char* WM_SCRIPT::shown_text() const {
    const PARAMETER& p = flash_on ? flash_text : text;
    // Returns "" for a non-string or null value, so drawing code can read shown[0] without a null
    // check.
    if (p.type != STRING_TYPE || !p.value.text) return "";
    return p.value.text;
}

INT_U8 WM_SCRIPT::text_effects() const {
    INT_U8 e = 0;
    if (flags & WM_SCRIPT_LEFT_JUSTIFY) e |= TEXT_EFFECT_LEFT;
    if (flags & WM_SCRIPT_RIGHT_JUSTIFY) e |= TEXT_EFFECT_RIGHT;
    if (flags & WM_SCRIPT_TOP_ALIGN) e |= TEXT_EFFECT_TOP;
    if (flags & WM_SCRIPT_BOTTOM_ALIGN) e |= TEXT_EFFECT_BOTTOM;
    // A disabled label loses shadow and inset and is always drawn chiseled; justification and
    // reflection apply whatever the state.
    if (enabled && (flags & WM_SCRIPT_SHADOW_TEXT)) e |= TEXT_EFFECT_SHADOW;
    if (enabled && (flags & WM_SCRIPT_INSET_TEXT)) e |= TEXT_EFFECT_INSET;
    if (!enabled || (flags & WM_SCRIPT_CHISELED_TEXT)) e |= TEXT_EFFECT_CHISELED;
    if (flags & WM_SCRIPT_REFLECT) e |= TEXT_EFFECT_REFLECTION;
    return e;
}

// Where the text goes: the text box (left .. right_end - 1, top ..
// bottom_end - 1), the unwrapped text's place and size, and the box a
// wrapped text fills. An attached icon moves the place and the wrap box.
struct WM_SCRIPT::TEXT_PLACE {
    INT_S32 left = 0, top = 0, right_end = 0, bottom_end = 0;
    INT_S32 tx = 0, ty = 0;
    // tw and gh measure the shown text as one unwrapped line. gh falls back to the screen's font
    // height when glyph_height is -1.
    INT_S32 tw = 0, gh = 0;
    RECT wrap_box;
};

void WM_SCRIPT::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const RECT area = RECT::from_size(x, y, width, height);
    // The corner radius is half the default radius below 40 and capped at 20. For example, 30
    // gives 15 and 50 gives 20.
    const INT_S32 default_radius = IMAGE::default_corner_radius(x, y, narrow16(area.x1), narrow16(area.y1));
    const INT_S16 radius = narrow16(default_radius < 40 ? default_radius / 2 : 20);
    CLIP_SCOPE saved(screen, area);

    // The flash background colour is used only while flashing and only when it has alpha.
    const bool flash_background = flash_on && !colour_is_invisible(flash_background_colour);
    const COLOUR back = flash_background ? flash_background_colour : background_colour;
    // A skin replaces both the fill and the border. The flash skin is drawn only while flashing
    // and only when it is loaded, and the skin is stretched to the label unless
    // WM_SCRIPT_DONT_RESIZE_IMAGE is set.
    if (skin.has_image()) {
        SKIN_FRAME& frame = flash_on && flash_skin.has_image() ? flash_skin : skin;
        frame.draw(x, y, narrow16(area.x1), narrow16(area.y1), !(flags & WM_SCRIPT_DONT_RESIZE_IMAGE), screen,
                   BLIT_BLEND, false);
    } else {
        // With draw_background at 0 the fill is skipped but the border is still drawn.
        if (draw_background) fill_background(screen, area, back, flash_background, radius);
        draw_border(area, back, radius);
    }

    const char* shown = shown_text();
    const INT_U8 effects = text_effects();
    TEXT_PLACE place = place_text(screen, shown);
    // The icon is drawn before the clip is narrowed, so it may sit in the gaps; an attached icon
    // also moves place.
    if (icon.width != 0) draw_icon(screen, &place);
    // From here on the text cannot spill past the gaps into the border.
    saved.intersect(RECT{place.left, place.top, place.right_end - 1, place.bottom_end - 1});
    draw_shown_text(screen, place, shown, effects);
}

void WM_SCRIPT::fill_background(IMAGE* screen, const RECT& area, COLOUR back, bool flash_background,
                                INT_S16 radius) {
    const INT_S16 x2 = narrow16(area.x1), y2 = narrow16(area.y1);
    // Bits 4-7 of frame_word pick the rounded corners. init leaves them at 0, so a box is square
    // unless the style's shading flags set them.
    INT_U8 corners = static_cast<INT_U8>((frame_word >> 4) & 0xF);
    // A box too small for a radius of 1 is filled square rather than not at all.
    if (radius < 1) corners = 0;
    const COLOUR black = 0xFF000000;
    // Darkening by 50 ignores the background colour, but it gives way to a flash background.
    if ((flags & WM_SCRIPT_DARKENED) && !flash_background) {
        if (!corners)
            screen->darken(x, y, x2, y2, 50);
        else
            screen->draw_shaded_box(x, y, x2, y2, radius, corners, &black, &black, 50, SHADING_DARKEN);
        return;
    }
    if (colour_is_invisible(back)) return;
    if (!corners) {
        // Horizontal fading takes precedence when both fading flags are set.
        if (flags & WM_SCRIPT_HFADING)
            screen->fill_horizontal_gradient(x, y, x2, y2, &back, &fading_colour, true);
        else if (flags & WM_SCRIPT_VFADING)
            screen->fill_vertical_gradient(x, y, x2, y2, &back, &fading_colour, true);
        else
            screen->fill_rect(x, y, x2, y2, &back, true);
        return;
    }
    const COLOUR* second = &black;
    INT_U8 type = SHADING_FLAT;
    if (flags & WM_SCRIPT_HFADING) {
        second = &fading_colour;
        type = SHADING_HORIZONTAL_GRADIENT;
    } else if (flags & WM_SCRIPT_VFADING) {
        second = &fading_colour;
        type = SHADING_VERTICAL_GRADIENT;
    }
    screen->draw_shaded_box(x, y, x2, y2, radius, corners, &back, second, 0, type);
}

void WM_SCRIPT::draw_border(const RECT& area, COLOUR back, INT_S16 radius) {
    // If both border flags are set, the indented one wins in the frame word below.
    if (!(flags & (WM_SCRIPT_INDENTED_BORDER | WM_SCRIPT_OUTSTANDING_BORDER))) return;
    // The line colour is restored after the frame, so the text-colour outline lasts only for this
    // border.
    const COLOUR saved_line = frame_line_colour;
    if (flags & WM_SCRIPT_TEXT_COLOUR_OUTLINE) frame_line_colour = text_colour;
    const INT_U16 word = (flags & WM_SCRIPT_INDENTED_BORDER) ? INT_U16(frame_word | FRAME_INDENTED)
                                                             : INT_U16(frame_word & ~FRAME_INDENTED);
    draw_frame(x, y, narrow16(area.x1), narrow16(area.y1), word, &back, 1, radius);
    frame_line_colour = saved_line;
}

WM_SCRIPT::TEXT_PLACE WM_SCRIPT::place_text(IMAGE* screen, const char* shown) const {
    TEXT_PLACE p;
    p.tw = screen->text_width(font_id, glyph_width, glyph_height, shown, -1, false);
    p.gh = glyph_height == -1 ? screen->font_height : glyph_height;
    p.left = x + border_left_gap;
    p.right_end = x + width - border_right_gap;
    p.top = y + border_top_gap;
    p.bottom_end = y + height - border_bottom_gap;
    // Worked example with x=10, width=100, gaps of 4 and 4, and tw=40. Centred gives tx = 14 +
    // (100-8-40)/2 = 40, and right-justified gives 10+100-4-1-40 = 65. A text wider than the box
    // gives a negative offset, so it overhangs both sides and is clipped.
    if (flags & WM_SCRIPT_LEFT_JUSTIFY)
        p.tx = p.left;
    else if (flags & WM_SCRIPT_RIGHT_JUSTIFY)
        p.tx = x + width - border_right_gap - 1 - p.tw;
    else
        p.tx = p.left + (width - border_left_gap - border_right_gap - p.tw) / 2;
    if (flags & WM_SCRIPT_TOP_ALIGN)
        p.ty = p.top;
    else if (flags & WM_SCRIPT_BOTTOM_ALIGN)
        p.ty = y + height - border_bottom_gap - 1 - p.gh;
    else
        p.ty = p.top + (height - border_top_gap - border_bottom_gap - p.gh) / 2;
    p.wrap_box = RECT{p.left, p.top, p.right_end - 1, p.bottom_end - 1};
    return p;
}

void WM_SCRIPT::draw_icon(IMAGE* screen, TEXT_PLACE* place) {
    // The box the icon is centred in, and its clip.
    RECT box, clip;
    // An attached icon sets the x half of its box and clip across and the y half down, and each
    // step may shift the text. A free icon is clipped to its own box.
    if (flags & WM_SCRIPT_ICON_ATTACHED) {
        attach_icon_across(place, &box, &clip);
        attach_icon_down(place, &box, &clip);
    } else {
        box = free_icon_box(*place);
        clip = box;
    }
    CLIP_SCOPE icon_clip(screen, clip);
    // The icon is centred in its box. For example, a box running from 10 to 50 with an icon 20
    // wide gives x = (40-20)/2 + 10 = 20.
    icon.draw(narrow16((box.x1 - box.x0 - icon.width) / 2 + box.x0),
              narrow16((box.y1 - box.y0 - icon.height) / 2 + box.y0), screen, BLIT_BLEND);
}

// An icon that is not attached sits in a margin (or the whole label) and
// moves no text.
RECT WM_SCRIPT::free_icon_box(const TEXT_PLACE& place) const {
    // Starts from the whole label and narrows to the margin on each side named. For example,
    // ICON_LEFT leaves the strip from x to place.left.
    RECT box{x, y, x + width - 1, y + height - 1};
    if (flags & WM_SCRIPT_ICON_LEFT)
        box.x1 = place.left;
    else if (flags & WM_SCRIPT_ICON_RIGHT)
        box.x0 = place.right_end - 1;
    if (flags & WM_SCRIPT_ICON_TOP)
        box.y1 = place.top;
    else if (flags & WM_SCRIPT_ICON_BOTTOM)
        box.y0 = place.bottom_end - 1;
    return box;
}

void WM_SCRIPT::attach_icon_across(TEXT_PLACE* p, RECT* box, RECT* clip) const {
    const INT_S32 ix = icon.width, xs = x_spacing;
    const bool left_just = flags & WM_SCRIPT_LEFT_JUSTIFY, right_just = flags & WM_SCRIPT_RIGHT_JUSTIFY;
    const bool strip = (flags & WM_SCRIPT_ICON_STRIP) != 0;
    // A centred text shifts right by half the icon and spacing so the pair stays centred, and a
    // left-justified text shifts by all of it. For example, ix=16 and xs=4 give +10 or +20, while
    // a right-justified text stays put with the icon to its left.
    if (flags & WM_SCRIPT_ICON_LEFT) {
        if (!left_just && !right_just)
            p->tx += (ix + xs) / 2;
        else if (left_just)
            p->tx += ix + xs;
        // A strip icon takes a fixed column at the left of the text box, and a wrapped text starts
        // after that column.
        if (strip) {
            box->x0 = p->left;
            box->x1 = p->left + ix + xs;
            p->wrap_box.x0 = p->left + ix + xs;
        } else {
            // Without a strip, the icon's box ends xs before the text's new start.
            box->x0 = p->tx - xs - ix;
            box->x1 = p->tx - xs;
        }
        clip->x0 = box->x0, clip->x1 = box->x1;
    } else if (flags & WM_SCRIPT_ICON_RIGHT) {
        if (!left_just && !right_just)
            p->tx -= (ix + xs) / 2;
        else if (right_just)
            p->tx -= ix + xs;
        if (strip) {
            box->x0 = p->right_end - xs - ix;
            box->x1 = p->right_end;
            p->wrap_box.x1 = p->right_end - xs - ix - 1;
        } else {
            // Without a strip, the icon's box starts just after the text's end plus the spacing.
            box->x0 = p->tx + p->tw + xs - 1;
            box->x1 = box->x0 + ix;
        }
        clip->x0 = box->x0, clip->x1 = box->x1;
    } else {
        // With no side named, the box spans the text's columns and the clip spans the label's
        // whole width, so the icon is centred across the text.
        box->x0 = p->tx;
        box->x1 = p->tx + p->tw - 1;
        clip->x0 = x;
        clip->x1 = x + width - 1;
    }
}

void WM_SCRIPT::attach_icon_down(TEXT_PLACE* p, RECT* box, RECT* clip) const {
    const INT_S32 iy = icon.height, ys = y_spacing;
    const bool top_al = flags & WM_SCRIPT_TOP_ALIGN, bottom_al = flags & WM_SCRIPT_BOTTOM_ALIGN;
    const bool strip = (flags & WM_SCRIPT_ICON_STRIP) != 0;
    if (flags & WM_SCRIPT_ICON_TOP) {
        // This mirrors attach_icon_across vertically. For example, iy=16 and ys=4 move a centred
        // text down by 10 and a top-aligned text down by 20.
        if (!top_al && !bottom_al)
            p->ty += (iy + ys) / 2;
        else if (top_al)
            p->ty += iy + ys;
        if (strip) {
            box->y0 = p->top;
            box->y1 = p->top + ys + iy;
            p->wrap_box.y0 = p->top + ys + iy;
        } else {
            box->y0 = p->ty - ys - iy;
            box->y1 = p->ty - ys;
        }
        clip->y0 = box->y0, clip->y1 = box->y1;
    } else if (flags & WM_SCRIPT_ICON_BOTTOM) {
        if (!top_al && !bottom_al)
            p->ty -= (iy + ys) / 2;
        else if (bottom_al)
            p->ty -= iy + ys;
        if (strip) {
            box->y0 = p->bottom_end - ys - iy;
            box->y1 = p->bottom_end;
            p->wrap_box.y1 = p->bottom_end - ys - iy - 1;
        } else {
            box->y0 = p->ty + p->gh + ys - 1;
            box->y1 = box->y0 + iy;
        }
        clip->y0 = box->y0, clip->y1 = box->y1;
    } else {
        // With no top or bottom named, the box spans the text's line, so the icon is centred on it
        // vertically.
        box->y0 = p->ty;
        box->y1 = p->ty + p->gh - 1;
        clip->y0 = y;
        clip->y1 = y + height - 1;
    }
}

void WM_SCRIPT::draw_shown_text(IMAGE* screen, const TEXT_PLACE& place, const char* shown, INT_U8 effects) const {
    // The flash text colour is used only while flashing and only when it has alpha.
    const COLOUR ink = flash_on && !colour_is_invisible(flash_text_colour) ? flash_text_colour : text_colour;
    const COLOUR no_background = COLOUR_INVISIBLE;
    // Nothing is drawn for invisible ink or empty text.
    if (colour_is_invisible(ink) || !shown[0]) return;
    const RECT& box = place.wrap_box;
    // A wrapped text fills the wrap box, which a strip icon may have shrunk. Otherwise the text is
    // drawn as one line at tx, ty, and an invisible background lets the painted background show.
    if (flags & WM_SCRIPT_WRAP)
        screen->draw_text_box(narrow16(box.x0), narrow16(box.y0), narrow16(box.x1), narrow16(box.y1), &ink,
                              &no_background, &third_colour, font_id, glyph_width, glyph_height, shown, effects);
    else
        screen->draw_text(narrow16(place.tx), narrow16(place.ty), &ink, &no_background, &third_colour, font_id,
                          glyph_width, glyph_height, shown, effects, -1, false);
}

int WM_SCRIPT::update(bool popups) {
    // A label flashes only while visible and while its flash text is a non-empty string. flash_on
    // then follows flash_phase ANDed with flash_mask, and it is acted on only when it changes.
    if (visible && flash_text.type == STRING_TYPE && flash_text.value.text && flash_text.value.text[0]) {
        const INT_U8 on = (flash_phase & flash_mask) != 0;
        if (on != flash_on) {
            flash_on = on;
            show(false);
        }
    }
    return WM_SCREEN_OBJECT::update(popups);
}

bool WM_SCRIPT::contains_point(INT_S16 px, INT_S16 py) {
    if (!visible) return false;
    // Children are tested before the label's own rectangle.
    if (point_in_child(px, py)) return true;
    if (!point_in_rect(px, py)) return false;
    // With a skin, the skin's pixel at the label-relative point decides the hit unless
    // WM_SCRIPT_DONT_MASK_CLICK is set.
    if (skin.has_image() && !(flags & WM_SCRIPT_DONT_MASK_CLICK))
        return skin.pixel_at(narrow16(px - x), narrow16(py - y), width, height);
    return true;
}

int WM_SCRIPT::process_input() {
    // The owner's hint child gets the input first, and the base class handles it only when the
    // child returns 0.
    int result = hint_child ? hint_child->process_input() : 0;
    // The hover callback runs whatever the child returned, but only when the mouse crosses the
    // label's edge.
    if (hover_callback) {
        const INT_U8 inside = contains_point(wm_mouse_x(), wm_mouse_y()) ? 1 : 0;
        if (inside != last_inside) {
            last_inside = inside;
            hover_callback(this, inside, hover_user, hover_extra);
        }
    }
    if (result == 0) result = WM_SCREEN_OBJECT::process_input();
    return result;
}

void WM_SCRIPT::set_text(const char* new_text, bool grow) {
    if (visible) show(false);
    text.set_text(PARAMETER_VALUE, new_text ? new_text : "");
    if (!grow) return;
    IMAGE* screen = wm_screen();
    if (!screen) return;
    // Measured in the default font (-1) plus 1, not in the label's own font. For example, a text
    // width of 59 makes w = 60, so a label 50 wide becomes 60.
    const INT_S32 w = screen->text_width(-1, -1, -1, new_text ? new_text : "", -1, false) + 1;
    if (width <= w) {
        width = narrow16(w);
        // The grown part must be drawn too.
        if (visible) invalidate();
    }
}

void WM_SCRIPT::set_colours(const COLOUR* background, const COLOUR* text_col, const COLOUR* third, bool channels) {
    if (background) background_colour = *background;
    if (text_col) text_colour = *text_col;
    if (skin.has_image()) {
        // With channels the skin is recoloured from all three colours. Otherwise it is tinted only
        // by a visible background.
        if (channels)
            skin.recolour_channels(background, text_col, third);
        else if (background && !colour_is_invisible(*background))
            skin.tint(background); // no colour: no tint, not a black skin
    }
    show(false);
}

bool WM_SCRIPT::load_skin(const char* folder_text, const char* name, WM_STYLE_SET* style) {
    // A style's frames take precedence over named pictures: frames[0] is the skin, with frames[1]
    // as its fallback, and frames[12] is the flash skin. Both are released first so no old picture
    // remains.
    if (style && style->has_images()) {
        skin.release();
        flash_skin.release();
        if (style->frames[0]) skin.copy(*style->frames[0]);
        if (style->frames[12]) flash_skin.copy(*style->frames[12]);
        if (!skin.has_image() && style->frames[1]) skin.copy(*style->frames[1]);
        return skin.has_image();
    }
    // A null name clears both skins.
    if (!name) {
        release_skin();
        return false;
    }
    char composed[WM_SCRIPT_NAME_SIZE];
    skin.load(folder_text, name, 0);
    // "name_up" is tried only when "name" itself gives no picture. A name too long for the buffer
    // leaves the flash skin released.
    if (!skin.has_image() && compose_skin_name(composed, name, "_up")) skin.load(folder_text, composed, 0);
    if (compose_skin_name(composed, name, "_flashing"))
        flash_skin.load(folder_text, composed, 0);
    else
        flash_skin.release();
    return skin.has_image();
}

bool WM_SCRIPT::load_skin_in_folder(const FOLDER* folder, const char* name, WM_STYLE_SET* style) {
    // Without a folder, the name is loaded with no folder text.
    if (!folder) return load_skin(nullptr, name, style);
    char path[FOLDER_PATH_SIZE];
    folder->get_portable_path(path);
    return load_skin(path, name, style);
}

void WM_SCRIPT::release_skin() {
    skin.release();
    flash_skin.release();
}

void style_set_horizontal_gaps(const WM_STYLE_SET* style, INT_U16* out) {
    INT_S32 font_x = style->font_x_sz;
    if (font_x == -1) {
        IMAGE* screen = wm_screen();
        font_x = screen ? screen->font_width : 0;
    }
    const INT_S32 l = style->border_left_gap, r = style->border_right_gap;
    INT_S32 sum;
    // A -1 gap counts as half the font width. For example, with a font width of 8, l=-1 and r=3
    // give 7, and both at -1 give 8; with no screen and a -1 font width, the font width counts as
    // 0.
    if (l == -1 && r == -1)
        sum = font_x;
    else if (l == -1)
        sum = font_x / 2 + r;
    else if (r == -1)
        sum = font_x / 2 + l;
    else
        sum = l + r;
    *out = static_cast<INT_U16>(sum);
}

void style_set_vertical_gaps(const WM_STYLE_SET* style, INT_U16 fallback, INT_U16* out) {
    const INT_S32 t = style->border_top_gap, b = style->border_bottom_gap;
    INT_S32 sum;
    // A -1 gap counts as fallback. For example, a fallback of 2 with t=-1 and b=5 gives 7.
    if (t == -1 && b == -1)
        sum = 2 * fallback;
    else if (t == -1)
        sum = fallback + b;
    else if (b == -1)
        sum = fallback + t;
    else
        sum = t + b;
    *out = static_cast<INT_U16>(sum);
}

void style_set_text_size(const WM_STYLE_SET* style, const char* text, INT_U16* width_out, INT_U16* height_out) {
    IMAGE* screen = wm_screen();
    INT_U16 hgaps = 0, vgaps = 0;
    style_set_horizontal_gaps(style, &hgaps);
    // The vertical fallback is the frame width of the style's shading type.
    style_set_vertical_gaps(style, static_cast<INT_U16>(frame_style_width(style->shading_type)), &vgaps);
    INT_S32 tw = 0, gh = style->font_y_sz;
    if (screen) {
        // A 255 font is passed as -1.
        tw = screen->text_width(style->font_id == 255 ? -1 : style->font_id, style->font_x_sz, style->font_y_sz,
                                text ? text : "", -1, false);
        if (gh == -1) gh = screen->font_height;
    }
    // With no screen and a -1 font height, the height counts as 0.
    if (gh < 0) gh = 0;
    // Both sizes add 1 pixel. For example, gaps of 8 and a text 40 wide give a width of 49.
    if (width_out) *width_out = static_cast<INT_U16>(hgaps + tw + 1);
    if (height_out) *height_out = static_cast<INT_U16>(vgaps + gh + 1);
}
