/*
 * Draws a progress bar control: an optional label, a trough, a fill in proportion to value over
 * range, and a percentage or caller text, painted either from colours or from four skin frames
 * (background, empty, full, alternate). The style constructor turns style flags into
 * PROGRESS_BAR_* bits and calls init, and load_frames then takes frames from the style's images or
 * loads them by name. draw_content fills one PROGRESS_PAINT and passes it through draw_surround,
 * measure_fill, the horizontal or vertical fill and draw_bar_text, each step moving the bar's
 * place or fill for the next. set_text, tick and update also scroll the full frame's overlay
 * pieces; set_text and tick run the message pump through serve_events.
 */
#include "controls/progress_bar.h"

#include "foundation/error_report.h"
#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "graphics/geometry.h"
#include "graphics/image_cache.h"
#include "platform/startup.h"
#include "wm/frames.h"
#include "wm/wm_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The wall-clock second in which serve_events last ran the pump; all bars share it, so the pump
// runs at most once per second however many bars call it.
INT_S64 progress_bar_pump_second = 0;
// The pump serve_events calls; setting it to null stops the pumping and keeps the once-per-second
// clock.
INT_S32 (*progress_bar_message_pump)() = message_pump;

namespace {

// Passed to fatal_error when copying the label or the text fails.
const INT_S32 FATAL_PROGRESS_BAR_TITLE_MEMORY = 0x111;

// True for every colour except an invisible one, so invisible colours are never filled or written.
bool has_alpha(COLOUR c) { return !colour_is_invisible(c); }

INT_S32 max32(INT_S32 a, INT_S32 b) { return a > b ? a : b; }
INT_S32 min32(INT_S32 a, INT_S32 b) { return a < b ? a : b; }

// A missing piece counts as 0, so a frame without pieces has a natural size of 0.
INT_S32 own_width(IMAGE* piece) { return piece ? global_image_cache.original_width(piece) : 0; }
INT_S32 own_height(IMAGE* piece) { return piece ? global_image_cache.original_height(piece) : 0; }

// The natural length of a frame's pieces across (left, middle, right) or
// down (top, middle, bottom) the bar.
INT_S32 natural_width(const SKIN_FRAME& frame) {
    return own_width(frame.piece(SKIN_MID_LEFT)) + own_width(frame.piece(SKIN_MID_MID)) +
           own_width(frame.piece(SKIN_MID_RIGHT));
}
INT_S32 natural_height(const SKIN_FRAME& frame) {
    return own_height(frame.piece(SKIN_TOP_MID)) + own_height(frame.piece(SKIN_MID_MID)) +
           own_height(frame.piece(SKIN_BOTTOM_MID));
}

// Runs the pump only when the second has changed; 50 calls within one second run it once, and the
// first call always runs it, since its second differs from the starting 0.
void serve_events() {
    const INT_S64 second = static_cast<INT_S64>(time(nullptr));
    if (second == progress_bar_pump_second) return;
    progress_bar_pump_second = second;
    if (progress_bar_message_pump) progress_bar_message_pump();
}

} // namespace

// Builds only the visible base; the bar's place, range and colours come from a later init.
WM_PROGRESS_BAR::WM_PROGRESS_BAR() : WM_SCREEN_OBJECT(true, nullptr, 0, nullptr) {}

WM_PROGRESS_BAR::WM_PROGRESS_BAR(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, const char* label_text,
                                 INT_S32 full_range, WM_STYLE_SET* style)
    : WM_SCREEN_OBJECT(style ? style->visible != 0 : true, nullptr, 0, nullptr) {
    // A null style is read as a default-built style set, so every field below has a value.
    WM_STYLE_SET defaults;
    const WM_STYLE_SET& s = style ? *style : defaults;
    // The border bit is inverted: a style without ssf_draw_border gives PROGRESS_BAR_NO_BORDER.
    frame_style = s.shading_type;
    INT_U8 f = 0;
    if (!(s.drawing_flags & ssf_draw_border)) f |= PROGRESS_BAR_NO_BORDER;
    if (s.drawing_flags & ssf_dont_resize_image) f |= PROGRESS_BAR_DONT_RESIZE;
    if (s.extended_flags & ssef_pb_only_draw_bar) f |= PROGRESS_BAR_ONLY_BAR;
    if (s.extended_flags & ssef_pb_vertical) f |= PROGRESS_BAR_VERTICAL;
    if (s.extended_flags & ssef_pb_no_shading) f |= PROGRESS_BAR_NO_SHADING;
    if (s.extended_flags & ssef_pb_position_text_on_bar) f |= PROGRESS_BAR_TEXT_ON_BAR;
    if (s.extended_flags & ssef_pb_draw_alt_percentage) f |= PROGRESS_BAR_ALT_PERCENTAGE;
    init(at_x, at_y, w, h, label_text, full_range, &s.bg_colour, &s.fg_colour, &s.highlight_colour, f, s.font_id,
         s.font_x_sz, s.font_y_sz, s.border_left_gap, s.border_right_gap, s.border_top_gap, s.border_bottom_gap);
    // Set after init, because init makes text_colour equal to the label colour.
    text_colour = s.active_colour;
    // Frames are loaded after init so the redraw in load_frames uses the new place and size.
    if (s.image_filename && s.image_filename[0]) load_frames(s.image_path, s.image_filename, style);
    // The shading base colour replaces the inherited colour only when it is visible.
    if (has_alpha(s.shading_base_colour)) colour = s.shading_base_colour;
}

// Frees both strings and releases all four frames.
WM_PROGRESS_BAR::~WM_PROGRESS_BAR() {
    text_free(label);
    text_free(text);
    background_frame.release();
    empty_frame.release();
    full_frame.release();
    alt_frame.release();
}

void WM_PROGRESS_BAR::init(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, const char* label_text,
                           INT_S32 full_range, const COLOUR* background, const COLOUR* label_col, const COLOUR* bar,
                           INT_U8 bar_flags, INT_U8 font, INT_S16 font_x, INT_S16 font_y, INT_S16 left,
                           INT_S16 right, INT_S16 top, INT_S16 bottom) {
    init(WM_PROGRESS_BAR_SETTINGS{at_x, at_y, w, h, label_text, full_range, background, label_col, bar, bar_flags,
                                  font, font_x, font_y, left, right, top, bottom});
}

// Values of 255 for the font and -1 for font sizes and gaps mean "work it out"; the screen's font
// is used when there is a screen, and otherwise they stay as given.
void WM_PROGRESS_BAR::init(const WM_PROGRESS_BAR_SETTINGS& settings) {
    INT_U8 font = settings.font;
    INT_S16 font_x = settings.font_x, font_y = settings.font_y;
    INT_S16 left = settings.left, right = settings.right, top = settings.top, bottom = settings.bottom;
    const INT_S16 h = settings.height;
    IMAGE* screen = wm_screen();
    if (font == 255) font = screen ? screen->font_index : 255;
    if (font_x == -1 && screen) font_x = screen->font_width;
    if (font_y == -1 && screen) font_y = screen->font_height;
    // Side gaps are half the font width: a width of 8 gives 4 on each side.
    if (left == -1) left = static_cast<INT_S16>(font_x / 2);
    if (right == -1) right = static_cast<INT_S16>(font_x / 2);
    // Height 20 and font height 12 leave 8 spare, so top and bottom get 4 each; a font taller than
    // the bar gives 0, and a spare of -1 also gives 0 because the division truncates.
    const INT_S32 spare = h - font_y;
    if (top == -1) top = static_cast<INT_S16>(spare < -1 ? 0 : spare / 2);
    if (bottom == -1) bottom = static_cast<INT_S16>(spare < -1 ? 0 : spare / 2);

    x = settings.x;
    y = settings.y;
    width = settings.width;
    height = settings.height;
    range = settings.range;
    value = 0;
    background_colour = settings.background ? *settings.background : COLOUR_INVISIBLE;
    label_colour = settings.label_colour ? *settings.label_colour : COLOUR_INVISIBLE;
    bar_colour = settings.bar ? *settings.bar : COLOUR_INVISIBLE;
    text_colour = remaining_text_colour = label_colour;
    remaining_colour = COLOUR_INVISIBLE;
    font_id = font;
    font_x_sz = font_x;
    font_y_sz = font_y;
    left_gap = left;
    right_gap = right;
    top_gap = top;
    bottom_gap = bottom;
    flags = settings.flags;
    // Both animation clocks start now with rates of 0, so animate moves nothing until a rate is
    // set.
    animation_x_time = animation_y_time = wm_get_tick_count();
    animation_x_rate = animation_y_rate = 0;
    // The least tick gap between two overlay moves in animate.
    animation_update_rate = 300;
    trough_style = 6;
    // A bar reaching past the screen's edge is drawn clipped there rather
    // than ending the program.
    text_free(label);
    // The old label is freed first, so calling init again on the same bar leaks nothing.
    label = nullptr;
    // Only a horizontal bar keeps a label; a vertical bar gets none, so draw_surround never takes
    // space for one.
    if (settings.label_text && !(flags & PROGRESS_BAR_VERTICAL)) {
        label = text_copy(settings.label_text);
        // A failed copy ends the program.
        if (!label) fatal_error(FATAL_PROGRESS_BAR_TITLE_MEMORY, nullptr);
    }
    set_kind(WM_KIND_PROGRESS_BAR);
}

// Style images come first, a file name second; with neither, three frames are released and the
// alternate frame is kept. A visible bar is redrawn, and the result says whether the bar is now
// skinned.
bool WM_PROGRESS_BAR::load_frames(const char* folder_text, const char* name, WM_STYLE_SET* style) {
    if (style && style->has_images()) {
        // The style's "%s_bg", "%s_empty", "%s_full" and "%s_alternate" (or
        // "%s_alt") slots; an empty slot leaves its frame as it is.
        const int slots[4] = {14, 15, 16, 11};
        // Lines up with slots, so background, empty, full and alternate each take the style frame
        // at the same index.
        SKIN_FRAME* frames[4] = {&background_frame, &empty_frame, &full_frame, &alt_frame};
        for (int i = 0; i < 4; ++i)
            if (style->frames[slots[i]]) frames[i]->copy(*style->frames[slots[i]]);
    } else if (name) {
        // snprintf cuts a long name to fit the buffer and always ends it with a terminator.
        char piece[SKIN_FRAME_NAME_SIZE];
        // A null folder becomes an empty path.
        const char* folder = folder_text ? folder_text : "";
        snprintf(piece, sizeof piece, "%s_bg", name);
        background_frame.load(folder, piece, 0);
        snprintf(piece, sizeof piece, "%s_empty", name);
        empty_frame.load(folder, piece, 0);
        snprintf(piece, sizeof piece, "%s_full", name);
        full_frame.load(folder, piece, 0);
        snprintf(piece, sizeof piece, "%s_alt", name);
        alt_frame.load(folder, piece, 0);
    } else {
        background_frame.release();
        empty_frame.release();
        full_frame.release();
    }
    if (visible) show(false);
    return is_skinned();
}

// Turns the folder into its portable path, which stays empty for a null folder, and goes on as the
// path overload.
bool WM_PROGRESS_BAR::load_frames(const FOLDER* folder, const char* name, WM_STYLE_SET* style) {
    char path[FOLDER_PATH_SIZE];
    path[0] = 0;
    if (folder) folder->get_portable_path(path, nullptr);
    return load_frames(path, name, style);
}

// Releases three frames; alt_frame stays until load_frames replaces it or the destructor releases
// it.
void WM_PROGRESS_BAR::release_frames() {
    background_frame.release();
    empty_frame.release();
    full_frame.release();
}

void WM_PROGRESS_BAR::set_text(const char* new_text, bool now) {
    // The new text is copied before the old one is freed, so passing the bar's own text works;
    // null clears it and the percentage is shown again.
    char* copy = new_text ? text_copy(new_text) : nullptr;
    if (new_text && !copy) fatal_error(FATAL_PROGRESS_BAR_TITLE_MEMORY, nullptr);
    text_free(text);
    text = copy;
    // When not now, a visible bar is only redrawn through show. With now, it draws at once, swaps
    // the screens of the window at the bar's corner, moves the overlays and runs the pump, for use
    // inside long loops.
    if (!now) {
        if (visible) show(false);
        return;
    }
    redraw();
    wm_swap_screens(wm_window_of_position(x, y));
    if (animation_x_rate || animation_y_rate) animate();
    serve_events();
}

// Lets a long loop keep the overlays moving and events served without changing the text.
void WM_PROGRESS_BAR::tick() {
    if (animation_x_rate || animation_y_rate) animate();
    serve_events();
}

void WM_PROGRESS_BAR::animate() {
    const INT_U32 now = wm_get_tick_count();
    // The horizontal span is the widest of these three overlays and the vertical span the tallest;
    // with none, that axis never moves.
    IMAGE* overlays[3] = {full_frame.piece(SKIN_COLAY), full_frame.piece(SKIN_SOLAY), full_frame.piece(SKIN_TOLAY)};
    for (int axis = 0; axis < 2; ++axis) {
        INT_S32 span = 0;
        for (IMAGE* overlay : overlays)
            if (overlay) span = max32(span, axis == 0 ? overlay->width : overlay->height);
        const INT_S32 rate = axis == 0 ? animation_x_rate : animation_y_rate;
        INT_U32& last = axis == 0 ? animation_x_time : animation_y_time;
        INT_S16& offset = axis == 0 ? full_frame.overlay_x_offset : full_frame.overlay_y_offset;
        const INT_U32 elapsed = now - last;
        if (span == 0 || rate == 0 || elapsed == 0) continue;
        if (!(now > last + static_cast<INT_U32>(animation_update_rate))) continue;
        // The rate is ticks per pixel and the move wraps at the span: rate -20, 350 ticks elapsed
        // and span 64 give 17 steps, so offset 10 becomes -7 and then 57.
        const INT_U32 steps = (elapsed / static_cast<INT_U32>(abs(rate))) % static_cast<INT_U32>(span);
        INT_S32 moved = offset + (rate < 0 ? -static_cast<INT_S32>(steps) : static_cast<INT_S32>(steps));
        if (moved > span) moved -= span;
        if (moved < 0) moved += span;
        // Marks the frame stale only when the offset really changed, then redraws and restarts the
        // clock for that axis.
        if (moved != offset) full_frame.stale = 1;
        offset = static_cast<INT_S16>(moved);
        show(false);
        last = now;
    }
}

// Moves the overlays before the base update draws.
int WM_PROGRESS_BAR::update(bool popups) {
    if (animation_x_rate || animation_y_rate) animate();
    return WM_SCREEN_OBJECT::update(popups);
}

void WM_PROGRESS_BAR::percent_texts(char* done, char* left, INT_S32 size) const {
    // With a range of 0 the bar is shown full.
    if (range == 0) {
        snprintf(done, static_cast<size_t>(size), "100%%");
        snprintf(left, static_cast<size_t>(size), "0%%");
        return;
    }
    // Values outside 0 .. range are shown as the nearer end.
    const INT_S64 r = range;
    INT_S64 v = value;
    if (r > 0) v = v < 0 ? 0 : (v > r ? r : v);
    // Computed in 64 bits and truncated: range 3 and value 1 give 33% and 66%; range 200 and value
    // 50 give 25% and 75%. A negative range skips the clamping.
    snprintf(done, static_cast<size_t>(size), "%lld%%", static_cast<long long>(v * 100 / r));
    snprintf(left, static_cast<size_t>(size), "%lld%%", static_cast<long long>((r - v) * 100 / r));
}

// What one drawing works out as it goes: the bar's place (bw, bh from bx,
// by), the inset d of the trough, and the fill.
struct PROGRESS_PAINT {
    IMAGE* screen = nullptr;
    bool skinned = false;
    bool vertical = false;
    bool stretch = true;
    INT_S32 bw = 0, bh = 0, bx = 0, by = 0, d = 0;
    // The value clamped into 0 .. range (0 for a range of 0).
    INT_S64 v = 0;
    // Set when the value reaches the range or the range is 0; a full bar has no alternate frame
    // drawn.
    bool full = false;
    // Length of the fill along the axis; for a vertical bar, the top of the
    // filled part.
    INT_S32 fill = 0;
    INT_S32 fill_top = 0;
    // Room enough for any "%lld%%" result.
    char done_text[24] = "";
    char left_text[24] = "";
};

// Marks the bar visible as a side effect. The order matters: draw_surround moves the bar right
// past the label and sets the inset d, which measure_fill then needs.
void WM_PROGRESS_BAR::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    visible = 1;
    PROGRESS_PAINT paint;
    paint.screen = screen;
    paint.skinned = is_skinned();
    paint.vertical = (flags & PROGRESS_BAR_VERTICAL) != 0;
    paint.stretch = !(flags & PROGRESS_BAR_DONT_RESIZE);
    // With only the bar, this is its place and d is 0.
    paint.bw = width - 1 - left_gap - right_gap;
    paint.bh = height - 1 - top_gap - bottom_gap;
    paint.bx = x + left_gap;
    paint.by = y + top_gap;
    if (!(flags & PROGRESS_BAR_ONLY_BAR)) draw_surround(paint);
    measure_fill(paint);
    // The vertical skinned fill may move fill_top again before the text is drawn.
    paint.fill_top = paint.by + (paint.bh - paint.fill);
    if (!paint.vertical)
        draw_horizontal_fill(paint);
    else
        draw_vertical_fill(paint);
    draw_bar_text(paint);
}

// Without skins the inset d is the trough frame's width; with skins it stays 0.
void WM_PROGRESS_BAR::draw_surround(PROGRESS_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const INT_S32 w = width, h = height, L = left_gap, T = top_gap, B = bottom_gap;
    const RECT whole = RECT::from_size(x, y, w, h);
    // Background and border.
    if (!paint.skinned) {
        if (has_alpha(background_colour))
            screen->fill_rect(x, y, narrow16(whole.x1), narrow16(whole.y1), &background_colour, true);
        if (!(flags & PROGRESS_BAR_NO_BORDER))
            draw_frame(x, y, narrow16(whole.x1), narrow16(whole.y1), FRAME_EDGES, &background_colour, 1, -1);
        paint.d = frame_style_width(trough_style);
    } else {
        background_frame.draw(x, y, narrow16(whole.x1), narrow16(whole.y1), paint.stretch, screen, BLIT_BLEND, false);
    }
    // The label, left of the bar.
    if (label && !paint.vertical) {
        const INT_S32 lw = screen->text_width(font_id, font_x_sz, font_y_sz, label, -1, false);
        // Space for the label is taken even when the label is not drawn: with lw 40 and L 4 the
        // bar starts 44 further right and is 44 narrower.
        paint.bx += lw + L;
        paint.bw -= lw + L;
        if (has_alpha(label_colour) && label[0])
            screen->draw_text_box(narrow16(x + L), narrow16(y + T), narrow16(x + L + lw), narrow16(y + h - 1 - B),
                                  &label_colour, &COLOUR_INVISIBLE, &COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz,
                                  label, 0);
    }
    // The trough.
    const RECT bar{paint.bx, paint.by, paint.bx + paint.bw, paint.by + paint.bh};
    if (!paint.skinned)
        draw_frame(narrow16(bar.x0), narrow16(bar.y0), narrow16(bar.x1), narrow16(bar.y1),
                   static_cast<INT_U16>(FRAME_INDENTED | FRAME_EDGES), &background_colour, trough_style, -1);
    else
        empty_frame.draw(narrow16(bar.x0), narrow16(bar.y0), narrow16(bar.x1), narrow16(bar.y1), paint.stretch,
                         screen, BLIT_BLEND, false);
}

// Example: length 191, range 100, value 50 gives 96. The fill is then capped at length - d and
// raised to at least 2d + 1, so with d 2 an empty bar still shows 5 pixels, and when the two
// bounds cross, the lower one wins.
void WM_PROGRESS_BAR::measure_fill(PROGRESS_PAINT& paint) const {
    // A value outside 0 .. range is shown as the nearer end, and a full bar
    // stops at the trough's inner edge.
    const INT_S32 length = paint.vertical ? paint.bh : paint.bw;
    INT_S64 v = value;
    if (range == 0)
        v = 0;
    else if (range > 0)
        v = v < 0 ? 0 : (v > range ? range : v);
    INT_S32 fill = range == 0 ? length + 1 : static_cast<INT_S32>(length * v / range + 1);
    fill = min32(fill, length - paint.d);
    fill = max32(fill, 2 * paint.d + 1);
    paint.v = v;
    paint.fill = fill;
    paint.full = range == 0 || v == range;
    percent_texts(paint.done_text, paint.left_text, sizeof paint.done_text);
}

// The filled (or remaining) part from colours: a fill and, unless shading is
// off, a bevel on it.
void WM_PROGRESS_BAR::draw_bevelled(IMAGE* screen, const RECT& part, const COLOUR* colour) {
    // An invisible colour skips the fill but the bevel is still drawn unless shading is off.
    if (has_alpha(*colour))
        screen->fill_rect(narrow16(part.x0), narrow16(part.y0), narrow16(part.x1), narrow16(part.y1), colour, true);
    if (!(flags & PROGRESS_BAR_NO_SHADING))
        draw_frame(narrow16(part.x0), narrow16(part.y0), narrow16(part.x1), narrow16(part.y1), FRAME_EDGES, colour,
                   trough_style, -1);
}

void WM_PROGRESS_BAR::draw_horizontal_fill(PROGRESS_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const INT_S32 bx = paint.bx, by = paint.by, bw = paint.bw, bh = paint.bh, d = paint.d;
    // A reference, so widening the fill for the frames also moves the text boxes in draw_bar_text.
    INT_S32& fill = paint.fill;
    if (!paint.skinned) {
        draw_bevelled(screen, RECT{bx + d, by + d, bx + fill, by + bh - d}, &bar_colour);
        if (has_alpha(remaining_colour))
            draw_bevelled(screen, RECT{bx + fill, by + d, bx + bw - d, by + bh - d}, &remaining_colour);
        return;
    }
    // The full part is at least as wide as the full frame's own pieces, so they are never
    // squeezed; it is drawn only when the value is not 0 or the range is 0.
    fill = max32(fill, natural_width(full_frame));
    if (paint.v != 0 || range == 0)
        full_frame.draw(narrow16(bx), narrow16(by), narrow16(bx + fill), narrow16(by + bh), paint.stretch, screen,
                        BLIT_BLEND, false);
    if (alt_frame.has_image()) {
        // The alternate frame fills from the end of the full part to the end of the bar and is
        // skipped when the bar is full.
        fill = max32(fill, natural_width(alt_frame));
        if (!paint.full)
            alt_frame.draw(narrow16(bx + fill), narrow16(by), narrow16(bx + bw), narrow16(by + bh), paint.stretch,
                           screen, BLIT_BLEND, false);
    }
}

void WM_PROGRESS_BAR::draw_vertical_fill(PROGRESS_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const INT_S32 bx = paint.bx, by = paint.by, bw = paint.bw, bh = paint.bh, d = paint.d;
    if (!paint.skinned) {
        draw_bevelled(screen, RECT{bx + d, paint.fill_top, bx + bw - d, by + bh - d}, &bar_colour);
        if (has_alpha(remaining_colour))
            draw_bevelled(screen, RECT{bx + d, by + d, bx + bw - d, paint.fill_top}, &remaining_colour);
        return;
    }
    // The full part is at least as tall as its pieces, as the horizontal
    // bar is at least as wide as them.
    INT_S32 offset = bh - paint.fill;
    offset = min32(offset, bh - natural_height(full_frame));
    if (paint.v != 0 || range == 0)
        full_frame.draw(narrow16(bx), narrow16(by + offset), narrow16(bx + bw), narrow16(by + bh), paint.stretch,
                        screen, BLIT_BLEND, false);
    if (alt_frame.has_image()) {
        offset = min32(offset, bh - natural_height(alt_frame));
        if (!paint.full)
            alt_frame.draw(narrow16(bx), narrow16(by), narrow16(bx + bw), narrow16(by + offset), paint.stretch,
                           screen, BLIT_BLEND, false);
    }
    // Hands the skinned top edge to draw_bar_text; paint.fill itself is left as measured.
    paint.fill_top = by + offset;
}

void WM_PROGRESS_BAR::draw_bar_text(PROGRESS_PAINT& paint) {
    IMAGE* screen = paint.screen;
    const INT_S32 bx = paint.bx, by = paint.by, bw = paint.bw, bh = paint.bh, d = paint.d, fill = paint.fill;
    const INT_S32 fill_top = paint.fill_top;
    const char* shown = text ? text : paint.done_text;
    const char* left_text = paint.left_text;
    const INT_S32 fy = font_y_sz;
    // Writes nothing for an invisible colour or an empty string.
    auto text_box = [&](INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1, const COLOUR* c, const char* t) {
        if (!has_alpha(*c) || !t[0]) return;
        screen->draw_text_box(narrow16(x0), narrow16(y0), narrow16(x1), narrow16(y1), c, &COLOUR_INVISIBLE,
                              &COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz, t, 0);
    };
    if (!(flags & PROGRESS_BAR_TEXT_ON_BAR)) {
        // Without text on the bar, one box covers the trough's inside, one pixel taller when bh is
        // odd.
        text_box(bx + d, by + d, bx + bw - d, by + bh - d + (bh % 2 ? 1 : 0), &text_colour, shown);
    } else if (!paint.vertical) {
        const INT_S32 tw = screen->text_width(font_id, font_x_sz, font_y_sz, shown, -1, false);
        if (flags & PROGRESS_BAR_ALT_PERCENTAGE) {
            const INT_S32 lw = screen->text_width(font_id, font_x_sz, font_y_sz, left_text, -1, false);
            // The remaining percentage starts where the fill ends, or is pushed back from the
            // bar's end when the space after the fill is not wider than the text: bw 191, fill 96
            // and lw 20 start it at bx + 96.
            const INT_S32 from = (bw - fill > lw) ? bx + fill : bx + bw - 1 - lw;
            text_box(from, by + d, bx + bw, by + bh - d, &remaining_text_colour, left_text);
        }
        // The done text's box ends at the fill, or is widened to the text's width when the fill is
        // narrower; it is drawn second, so it lies on top where the boxes overlap.
        const INT_S32 to = fill > tw ? bx + fill : bx + d + 1 + tw;
        text_box(bx + d, by + d, to, by + bh - d, &text_colour, shown);
    } else {
        if (flags & PROGRESS_BAR_ALT_PERCENTAGE) {
            // The remaining box runs down from the bar's top to the fill's top edge, and is at
            // least one line of text tall.
            const INT_S32 bottom_edge = max32(fill_top, by + fy + 1);
            text_box(bx + d, by, bx + bw - d, bottom_edge, &remaining_text_colour, left_text);
        }
        // The done box runs from the fill's top to the bottom, raised when the filled part is no
        // taller than the font.
        const INT_S32 top_edge = (by + bh - fill_top > fy) ? fill_top : by + bh - fy - 1;
        text_box(bx + d, top_edge, bx + bw - d, by + bh, &text_colour, shown);
    }
}
