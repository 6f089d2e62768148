/*
 * Shows text in a window as word-wrapped rows, with an optional scroll bar, drag selection and
 * clickable lines. Each added line is copied into a fixed ring of lines, and add_row cuts it into
 * rows kept in a second ring of the same capacity; rows point into their line's copy and own
 * nothing. When the rows first outnumber those the height shows, a scroll bar child is made on the
 * right, every row is rebuilt for the narrower width, and scroll_position then picks which rows
 * draw_content shows, with 0 showing the newest. Resizing or rebuilding drops the selection and
 * rewraps every line from the oldest. A click on a row whose line has a non-empty attachment runs
 * the callback while clicked_attachment points at that attachment.
 */
#include "controls/text_win.h"

#include "controls/button.h"
#include "controls/scrollbar.h"
#include "foundation/error_report.h"
#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "foundation/text_file.h"
#include "graphics/clip_scope.h"
#include "platform/sound_buffer.h"
#include "wm/frames.h"
#include "wm/wm_platform.h"

#include <cstring>
#include <new>
#include <string>

namespace {

const INT_S32 FATAL_TEXT_WIN_ROWS = 0x90;
const INT_S32 FATAL_TEXT_WIN_LINES = 0x91;
// Size of the buffer each line is read into by load_file.
const INT_S32 LOAD_LINE_SIZE = 1024;
// Widths are measured in pieces of this many characters, so that a long
// line's width cannot overflow the 16-bit measure.
const INT_S32 MEASURE_PIECE = 128;

// True for every colour except the invisible one.
bool has_alpha(COLOUR c) { return !colour_is_invisible(c); }

// Packs the argument-list constructor's values so that it can delegate to the settings
// constructor.
WM_TEXT_WIN_SETTINGS text_win_settings(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 extra_margin,
                                       INT_S16 capacity, INT_S16 scroll_width, const COLOUR* scroll_active,
                                       const COLOUR* scroll_background, const COLOUR* scroll_foreground,
                                       bool selectable, bool visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                                       void* user) {
    WM_TEXT_WIN_SETTINGS s;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.extra_margin = extra_margin;
    s.capacity = capacity;
    s.scroll_bar_width = scroll_width;
    s.scroll_bar_active_colour = scroll_active;
    s.scroll_bar_background_colour = scroll_background;
    s.scroll_bar_foreground_colour = scroll_foreground;
    s.selectable = selectable;
    s.visible = visible;
    s.callback = callback;
    s.event_id = id;
    s.user_data = user;
    return s;
}

} // namespace

// ---- construction

WM_TEXT_WIN::WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* text_style,
                         WM_STYLE_SET* scroll_style, INT_S16 ring_size, bool can_select, WM_EVENT_CALLBACK callback,
                         PTR_INT_CAST id, void* user)
    : WM_SCREEN_OBJECT(text_style ? text_style->visible != 0 : true, callback, id, user),
      scroll_position(INT_S32_TYPE, 0, 0, 1) {
    // A missing style is read as a default-constructed style set.
    WM_STYLE_SET defaults;
    const WM_STYLE_SET& s = text_style ? *text_style : defaults;
    frame_style = s.shading_type;
    const INT_U32 f = s.drawing_flags;
    INT_U16 bits = 0;
    // A border needs the draw-border flag together with indent or outstanding; both bits can end
    // up set, and draw_content then uses the sunken one.
    if ((f & ssf_draw_border) && (f & ssf_indent_border)) bits |= TEXT_WIN_SUNKEN_BORDER;
    if ((f & ssf_draw_border) && (f & ssf_outstanding_border)) bits |= TEXT_WIN_RAISED_BORDER;
    if (f & ssf_left_justify_text) bits |= TEXT_WIN_LEFT;
    if (f & ssf_right_justify_text) bits |= TEXT_WIN_RIGHT;
    if (f & ssf_top_align_text) bits |= TEXT_WIN_TOP;
    if (f & ssf_bottom_align_text) bits |= TEXT_WIN_BOTTOM;
    if (f & ssf_darkened_background) bits |= TEXT_WIN_DARKENED;
    if (f & ssf_hfading) bits |= TEXT_WIN_HFADING;
    if (f & ssf_vfading) bits |= TEXT_WIN_VFADING;
    if (f & ssf_shadow_text) bits |= TEXT_WIN_SHADOW;
    if (f & ssf_inset_text) bits |= TEXT_WIN_INSET;
    if (f & ssf_chiseled_text) bits |= TEXT_WIN_CHISELED;
    if (f & ssf_reflect_text) bits |= TEXT_WIN_REFLECT;
    // The frame mask keeps the low fifteen bits of the style's shading flags and is marked
    // indented for a sunken border.
    INT_U16 mask = static_cast<INT_U16>(s.shading_flags & 0x7FFF);
    if ((f & ssf_draw_border) && (f & ssf_indent_border)) mask |= FRAME_INDENTED;
    setup(x1, y1, x2, y2, ring_size, can_select, &s.bg_colour, &s.fading_colour, s.font_id, s.font_x_sz, s.font_y_sz,
          bits, mask, scroll_style, s.border_left_gap, s.border_right_gap, s.border_top_gap, s.border_bottom_gap);
    // A style holding images gives its first frame as the skin; otherwise the named file is
    // loaded.
    if (s.image_filename && s.image_filename[0]) {
        if (s.has_images()) {
            if (s.frames[0]) background_skin.copy(*s.frames[0]);
        } else {
            background_skin.load(s.image_path, s.image_filename, 0);
        }
    }
}

WM_TEXT_WIN::WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 extra_margin, INT_S16 ring_size,
                         INT_S16 scroll_width, const COLOUR* scroll_active, const COLOUR* scroll_background,
                         const COLOUR* scroll_foreground, bool can_select, bool is_visible,
                         WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_TEXT_WIN(text_win_settings(x1, y1, x2, y2, extra_margin, ring_size, scroll_width, scroll_active,
                                    scroll_background, scroll_foreground, can_select, is_visible, callback, id,
                                    user)) {}

WM_TEXT_WIN::WM_TEXT_WIN(const WM_TEXT_WIN_SETTINGS& settings)
    : WM_SCREEN_OBJECT(settings.visible, settings.callback, settings.event_id, settings.user_data),
      scroll_position(INT_S32_TYPE, 0, 0, 1) {
    // A local style set is enough, because setup copies it into scrollbar_style.
    WM_STYLE_SET bar_style;
    bar_style.drawing_flags = 0x400;
    // Only the scroll bar colours that are given replace the default style's colours.
    if (settings.scroll_bar_active_colour) bar_style.active_colour = *settings.scroll_bar_active_colour;
    if (settings.scroll_bar_background_colour) bar_style.bg_colour = *settings.scroll_bar_background_colour;
    if (settings.scroll_bar_foreground_colour) bar_style.fg_colour = *settings.scroll_bar_foreground_colour;
    bar_style.scrollbar_button_width = bar_style.scrollbar_slider_width = settings.scroll_bar_width;
    // Every margin is one frame width plus the extra margin; the background stays invisible and
    // the text left-aligned in a sunken border.
    const INT_S16 margin = static_cast<INT_S16>(frame_width(1) + settings.extra_margin);
    WM_TEXT_WIN_SETUP values;
    values.x1 = settings.x1;
    values.y1 = settings.y1;
    values.x2 = settings.x2;
    values.y2 = settings.y2;
    values.capacity = settings.capacity;
    values.selectable = settings.selectable;
    values.background_colour = &COLOUR_INVISIBLE;
    values.second_colour = &COLOUR_INVISIBLE;
    values.style = TEXT_WIN_SUNKEN_BORDER | TEXT_WIN_LEFT;
    values.frame_mask = FRAME_EDGES;
    values.scroll_bar_style = &bar_style;
    values.left_margin = values.right_margin = values.top_margin = values.bottom_margin = margin;
    setup(values);
}

// clear frees the texts held by the lines, free_rings frees both arrays, and the skin is released
// last.
WM_TEXT_WIN::~WM_TEXT_WIN() {
    clear();
    free_rings();
    background_skin.release();
}

void WM_TEXT_WIN::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 ring_size, bool can_select,
                        const COLOUR* background, const COLOUR* second, INT_U8 font, INT_S16 glyph_w,
                        INT_S16 glyph_h, INT_U16 window_style, INT_U16 mask, WM_STYLE_SET* scroll_style,
                        INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom) {
    WM_TEXT_WIN_SETUP values;
    values.x1 = x1;
    values.y1 = y1;
    values.x2 = x2;
    values.y2 = y2;
    values.capacity = ring_size;
    values.selectable = can_select;
    values.background_colour = background;
    values.second_colour = second;
    values.font_id = font;
    values.glyph_width = glyph_w;
    values.glyph_height = glyph_h;
    values.style = window_style;
    values.frame_mask = mask;
    values.scroll_bar_style = scroll_style;
    values.left_margin = left;
    values.right_margin = right;
    values.top_margin = top;
    values.bottom_margin = bottom;
    setup(values);
}

void WM_TEXT_WIN::setup(const WM_TEXT_WIN_SETUP& values) {
    const INT_S16 x1 = values.x1, y1 = values.y1, x2 = values.x2, y2 = values.y2;
    INT_U8 font = values.font_id;
    INT_S16 glyph_w = values.glyph_width, glyph_h = values.glyph_height;
    INT_S16 left = values.left_margin, right = values.right_margin;
    INT_S16 top = values.top_margin, bottom = values.bottom_margin;
    const INT_S16 ring_size = values.capacity;
    // Defaults.
    IMAGE* screen = wm_screen();
    // A font of 255 and glyph sizes of -1 take the screen's values when there is a screen; margins
    // of -1 take one frame width plus 5.
    if (font == 255 && screen) font = screen->font_index;
    if (glyph_w == -1 && screen) glyph_w = screen->font_width;
    if (glyph_h == -1 && screen) glyph_h = screen->font_height;
    const INT_S16 margin = static_cast<INT_S16>(frame_width(1) + 5);
    if (left == -1) left = margin;
    if (right == -1) right = margin;
    if (top == -1) top = margin;
    if (bottom == -1) bottom = margin;

    // State.
    clear();
    free_rings();
    capacity = ring_size < 0 ? 0 : ring_size;
    selectable = values.selectable ? 1 : 0;
    slider_scale = 1.0;
    slider_shrink = 0.0;
    next_row = row_count = next_line = line_count = 0;
    keep_top = left_down = right_down = 0;
    clicked_attachment = nullptr;
    if (values.scroll_bar_style) scrollbar_style.copy(*values.scroll_bar_style);
    background_colour = values.background_colour ? *values.background_colour : COLOUR_INVISIBLE;
    second_colour = values.second_colour ? *values.second_colour : COLOUR_INVISIBLE;
    font_id = font;
    glyph_width = glyph_w;
    // Held at 1 or more because resize divides by the glyph height.
    glyph_height = glyph_h < 1 ? 1 : glyph_h;
    left_margin = left;
    right_margin = right;
    top_margin = top;
    bottom_margin = bottom;
    style = values.style;
    frame_mask = values.frame_mask;
    selection_start_row = selection_start_column = selection_end_row = selection_end_column = -1;

    if (visible) show(false);

    // The rings, every entry empty and black.
    if (capacity > 0) {
        // Both rings share one capacity; a failed allocation reports a fatal error. A capacity of
        // 0 leaves them null, and add_text then refuses every line.
        rows = new (std::nothrow) TEXT_WIN_ROW[static_cast<size_t>(capacity)];
        if (!rows) fatal_error(FATAL_TEXT_WIN_ROWS, nullptr);
        lines = new (std::nothrow) TEXT_WIN_LINE[static_cast<size_t>(capacity)];
        if (!lines) fatal_error(FATAL_TEXT_WIN_LINES, nullptr);
        for (INT_S16 i = 0; i < capacity; ++i) {
            rows[i] = TEXT_WIN_ROW{nullptr, nullptr, 0xFF000000, 0};
            lines[i] = TEXT_WIN_LINE{nullptr, nullptr, 0xFF000000};
        }
    }

    // Placed and sized; the size gives the rows shown.
    move_to(x1, y1);
    // Zeroing the size first keeps resize from returning early, so the row count and the wrapping
    // are always worked out.
    width = height = 0;
    resize(static_cast<INT_S16>(x2 - x1 + 1), static_cast<INT_S16>(y2 - y1 + 1), true);

    set_kind(WM_KIND_TEXT_WIN);
}

// Only the lines own strings; each row's text and attachment point into a line, so rows are
// deleted without freeing anything.
void WM_TEXT_WIN::free_rings() {
    if (lines) {
        for (INT_S16 i = 0; i < capacity; ++i) {
            text_free(lines[i].text);
            text_free(lines[i].attachment);
        }
    }
    delete[] lines;
    delete[] rows;
    lines = nullptr;
    rows = nullptr;
}

void WM_TEXT_WIN::delete_scroll_bar() {
    if (!scroll_bar) return;
    WM_SCROLLBAR* bar = scroll_bar;
    scroll_bar = nullptr;
    remove_child(bar, true, false);
}

// ---- lines and rows

bool WM_TEXT_WIN::add_text(const char* text, const char* attachment, const COLOUR* colour, bool redraw,
                           bool allow_scroll) {
    // Fails without rings, with the write slot out of range, or with no text; a null attachment is
    // stored as an empty one.
    if (!lines || next_line < 0 || next_line >= capacity || !text) return false;
    if (!attachment) attachment = "";
    const COLOUR line_colour = colour ? *colour : 0xFF000000;

    // One line per "\n", else per "\r"; a text ending in a line end adds
    // an empty line last.
    const char* end = strchr(text, '\n');
    // A carriage return is looked for only when there is no line feed, and pieces are split again
    // as they recurse. Example: "a\r\nb" splits into "a\r" and "b", and "a\r" then splits into "a"
    // and "", which gives three lines: "a", "", "b". Only the last piece's result is returned.
    if (!end) end = strchr(text, '\r');
    if (end) {
        char* first = text_copy_n(text, static_cast<size_t>(end - text));
        if (!first) return false;
        add_text(first, attachment, &line_colour, redraw, allow_scroll);
        text_free(first);
        return add_text(end + 1, attachment, &line_colour, redraw, allow_scroll);
    }

    // The oldest line gives way once the ring is full.
    TEXT_WIN_LINE& line = lines[next_line];
    // Both copies are made before the slot's old strings are freed, so a failed copy leaves the
    // slot as it was.
    char* line_text = text_copy(text);
    char* attachment_copy = text_copy(attachment);
    if (!line_text || !attachment_copy) {
        text_free(line_text);
        text_free(attachment_copy);
        return false;
    }
    text_free(line.text);
    text_free(line.attachment);
    line.text = line_text;
    line.attachment = attachment_copy;
    line.colour = line_colour;
    // The write slot wraps to 0, and the line count stops rising at the capacity.
    next_line = static_cast<INT_S16>(next_line + 1 >= capacity ? 0 : next_line + 1);
    if (line_count < capacity) ++line_count;
    const bool overflowed = add_row(line.text, line.attachment, &line.colour, allow_scroll);
    if (redraw) show(false);
    // With scrolling allowed the result is true; otherwise it is false when the rows overflowed
    // without a scroll bar.
    return allow_scroll || !overflowed;
}

INT_S32 WM_TEXT_WIN::available_width() const {
    // The room a row may take: the width less both margins and 2 more pixels, and less the button
    // width once a scroll bar exists.
    INT_S32 available = width - left_margin - right_margin - 2;
    if (scroll_bar) available -= scrollbar_style.scrollbar_button_width;
    return available;
}

INT_S32 WM_TEXT_WIN::prefix_width(const char* text, INT_S32 count, INT_S32 stop_at) {
    IMAGE* screen = wm_screen();
    // Without a screen each character counts as one pixel.
    if (!screen) return count;
    INT_S32 total = 0;
    // Measuring stops once the total reaches stop_at, so a long prefix may be reported short of
    // its full width, though already at least stop_at.
    for (INT_S32 done = 0; done < count && total < stop_at; done += MEASURE_PIECE) {
        const INT_S32 piece = count - done < MEASURE_PIECE ? count - done : MEASURE_PIECE;
        total += screen->text_width(font_id, glyph_width, glyph_height, text + done, piece, false);
    }
    return total;
}

INT_S32 WM_TEXT_WIN::break_row(const char* text, INT_S32 length, INT_S32 available, INT_S32* next_start) {
    // n: the shortest prefix at least as wide as the room (widths grow with
    // the prefix, so it is bracketed by doubling, then searched by halves);
    // the whole text when every shorter prefix is narrower. Doubling first
    // keeps a long line's rows from each measuring the whole rest of it.
    INT_S32 low = 0, high = 0;
    bool reached = false;
    // Probes go 1, 2, 4 and so on, and jump to the whole length once doubling would pass it.
    // Example: length 10 probes 1, 2, 4, 8, 10; if 8 is narrower and 10 is not, the halving search
    // runs between 9 and 10.
    for (INT_S32 probe = length < 1 ? length : 1;; probe = probe > length / 2 ? length : probe * 2) {
        if (prefix_width(text, probe, available) >= available) {
            high = probe;
            reached = true;
            break;
        }
        low = probe + 1;
        if (probe >= length) break;
    }
    INT_S32 held;
    if (!reached) {
        held = length;
    } else {
        while (low < high) {
            const INT_S32 mid = low + (high - low) / 2;
            if (prefix_width(text, mid, available) >= available)
                high = mid;
            else
                low = mid + 1;
        }
        const INT_S32 n = low;
        // m is one short of n, which is the longest prefix still narrower than the room when n is
        // not the whole text.
        const INT_S32 m = n < length ? n - 1 : n;
        held = m;
        // The row breaks at a space at m, or else at the last space from index 1 up to m - 1, or
        // else at m. Example: "hello world" with room for seven characters gives n 8 and m 7
        // ('o'); the search back finds the space at 5, so the row is "hello".
        if (m >= 0 && m < length && text[m] == ' ') {
            held = m;
        } else {
            for (INT_S32 s = m - 1; s >= 1; --s) {
                if (text[s] == ' ') {
                    held = s;
                    break;
                }
            }
        }
        // Even a window narrower than one character shows one per row.
        if (held < 1) held = length > 0 ? 1 : 0;
    }
    INT_S32 next = held;
    while (next < length && text[next] == ' ') ++next;
    *next_start = next;
    return held;
}

bool WM_TEXT_WIN::add_row(const char* text, const char* attachment, const COLOUR* colour, bool allow_scroll) {
    // Fails without rings, with the write slot out of range, or with no text.
    if (!rows || next_row < 0 || next_row >= capacity || !text) return false;
    const COLOUR row_colour = colour ? *colour : 0xFF000000;

    // One row per piece of the line; an empty line is one empty row.
    const INT_S32 length = static_cast<INT_S32>(strlen(text));
    INT_S32 start = 0;
    do {
        TEXT_WIN_ROW& row = rows[next_row];
        // Overwriting the row where the selection starts drops the selection.
        if (next_row == selection_start_row) selection_start_row = selection_end_row = -1;
        INT_S32 next = length;
        // Each row's length is at least 1 while characters remain, so the loop always moves
        // forward; rows past the capacity overwrite the oldest.
        const INT_S32 held = break_row(text + start, length - start, available_width(), &next);
        row.text = text + start;
        row.attachment = attachment;
        row.colour = row_colour;
        row.length = static_cast<INT_S16>(held > 32767 ? 32767 : held);
        next_row = static_cast<INT_S16>(next_row + 1 >= capacity ? 0 : next_row + 1);
        if (row_count < capacity) ++row_count;
        start += next;
    } while (start < length);

    // The scroll bar, the first time the rows overflow.
    if (!scroll_bar) {
        // Without a scroll bar, rows that fit give false. Rows that overflow with scrolling not
        // allowed give true and make no bar.
        if (row_count <= last_row + 1) return false;
        slider_shrink = 0.0;
        if (!allow_scroll) return true;
        const INT_S16 b = scrollbar_style.scrollbar_button_width;
        // The bar runs down the inside right edge; its event id carries this window, which
        // scrollbar_changed reads back.
        WM_SCROLLBAR* bar = new (std::nothrow) WM_SCROLLBAR(
            static_cast<INT_S16>(x + width - 1 - b), static_cast<INT_S16>(y + 3), static_cast<INT_S16>(x + width - 4),
            static_cast<INT_S16>(y + height - 4), &scroll_position, &scrollbar_style, scrollbar_changed,
            reinterpret_cast<PTR_INT_CAST>(this), nullptr);
        if (!bar) return false;
        bar->visible = bar->needs_draw = visible;
        bar->invalidate();
        scroll_bar = bar;
        // Called after scroll_bar is set, so every line is rewrapped for the width less the bar,
        // and the inner add_row calls take the update path instead of making a second bar.
        rewrap();
        scroll_position.set_int(PARAMETER_MAXIMUM, row_count - 1 - last_row);
        // keep_top holds the value at the maximum, which shows the oldest rows, as first_shown_row
        // works out; otherwise 0 shows the newest.
        scroll_position.set_value(keep_top ? scroll_position.get_maximum() : 0);
        const INT_S32 spare_rows = capacity - last_row - 1;
        // The pixels the slider gives up for each row beyond the view. Example: a 200-pixel track,
        // a 16-pixel button, capacity 100 and last_row 7 give 92 spare rows and 2.0 pixels each,
        // times slider_scale.
        slider_shrink = spare_rows > 0 ? (bar->track_length() - b) / static_cast<double>(spare_rows) * slider_scale : 0.0;
        add_child(bar, false);
        update_slider();
        return true;
    }

    update_slider();
    return false;
}

void WM_TEXT_WIN::update_slider() {
    if (!scroll_bar) return;
    if (slider_shrink != 0.0) {
        // Example, continuing: 30 rows give 22 beyond the view, so the slider is 200 - 44 = 156
        // pixels; it is never shorter than the bar's width.
        INT_S32 slider = static_cast<INT_S32>(scroll_bar->track_length() - (row_count - last_row - 1) * slider_shrink);
        if (slider < scroll_bar->get_width()) slider = scroll_bar->get_width();
        scroll_bar->slider_length = static_cast<INT_S16>(slider);
        scroll_bar->update_geometry();
        if (scroll_bar->visible) scroll_bar->show(false);
    }
    const INT_S32 maximum = row_count - 1 - last_row;
    // A negative maximum, meaning the rows fit, is stored as 0.
    scroll_position.set_int(PARAMETER_MAXIMUM, maximum < 0 ? 0 : maximum);
    if (keep_top) scroll_position.set_value(scroll_position.get_maximum());
}

void WM_TEXT_WIN::rewrap() {
    selection_start_row = selection_start_column = selection_end_row = selection_end_column = -1;
    if (visible) show(false);
    if (rows) {
        for (INT_S16 i = 0; i < capacity; ++i) {
            rows[i].text = nullptr;
            rows[i].attachment = nullptr;
            rows[i].length = 0;
        }
    }
    next_row = row_count = 0;
    if (!lines) return;
    // Oldest line first; a scroll bar made on the way has rebuilt
    // every row itself.
    const bool had_bar = scroll_bar != nullptr;
    // With a full ring the oldest line sits at next_line; otherwise the lines start at 0.
    const INT_S16 first = line_count == capacity ? next_line : 0;
    for (INT_S16 k = 0; k < line_count; ++k) {
        const TEXT_WIN_LINE& line = lines[(first + k) % capacity];
        if (!line.text) continue;
        // True only when this call made the scroll bar, and that call has already rebuilt every
        // row, so the loop stops.
        if (add_row(line.text, line.attachment, &line.colour, true)) break;
        if (!had_bar && scroll_bar) break;
    }
}

void WM_TEXT_WIN::resize(INT_S16 new_width, INT_S16 new_height, bool children) {
    if (new_width == width && new_height == height) return;
    WM_SCREEN_OBJECT::resize(new_width, new_height, children);
    // The bar is dropped so that rewrap can make a new one that fits the new size, if the rows
    // still overflow.
    delete_scroll_bar();
    // last_row is the index of the last row the inner height holds. Example: height 100, margins
    // 10 and 10, glyph height 16 give (100 - 2 - 20) / 16 - 1 = 3, which is four rows; a window
    // too small for one row gives -1.
    last_row = static_cast<INT_S16>((height - 2 - top_margin - bottom_margin) / glyph_height - 1);
    rewrap();
}

void WM_TEXT_WIN::clear() {
    selection_start_row = selection_start_column = selection_end_row = selection_end_column = -1;
    if (visible) show(false);
    if (lines) {
        for (INT_S16 i = 0; i < capacity; ++i) {
            text_free(lines[i].text);
            text_free(lines[i].attachment);
            lines[i].text = lines[i].attachment = nullptr;
            // Rows are cleared in the same loop as lines, since both arrays are allocated
            // together.
            rows[i].text = rows[i].attachment = nullptr;
            rows[i].length = 0;
        }
    }
    next_row = row_count = next_line = line_count = 0;
    delete_scroll_bar();
}

bool WM_TEXT_WIN::load_file(const FOLDER* folder, const char* name, const COLOUR* colour) {
    TEXT_FILE* file = text_file_open(folder, name, TEXT_FILE_READ, false);
    if (!file) return false;
    char line[LOAD_LINE_SIZE];
    bool any = false;
    // Every line read is added with an empty attachment, and redrawn when the window is visible.
    // The result is true only when at least one line was read, so an empty file gives false.
    while (file->read_line(line, true, LOAD_LINE_SIZE)) {
        add_text(line, "", colour, visible != 0, true);
        any = true;
    }
    text_file_close(&file);
    return any;
}

void WM_TEXT_WIN::set_colour(const COLOUR* colour) {
    if (!colour) return;
    // Every entry takes the colour, empty ones included; a null colour changes nothing.
    for (INT_S16 i = 0; i < capacity && lines; ++i) {
        lines[i].colour = *colour;
        rows[i].colour = *colour;
    }
    if (visible) show(false);
}

void WM_TEXT_WIN::clear_selection() {
    selection_start_row = selection_start_column = selection_end_row = selection_end_column = -1;
    if (visible) show(false);
}

bool WM_TEXT_WIN::load_skin(const char* folder_text, const char* name, WM_STYLE_SET* set) {
    // Images in the style set come first, then a named file; with neither, the skin is released
    // and false is returned.
    if (set && set->has_images()) {
        if (set->frames[0]) background_skin.copy(*set->frames[0]);
    } else if (name) {
        background_skin.load(folder_text ? folder_text : "", name, 0);
    } else {
        background_skin.release();
        return false;
    }
    if (visible) show(false);
    return has_skin();
}

bool WM_TEXT_WIN::load_skin_in_folder(const FOLDER* folder, const char* name, WM_STYLE_SET* set) {
    char path[2060];
    path[0] = 0;
    // Without a folder the path stays empty.
    if (folder) folder->get_portable_path(path, nullptr);
    return load_skin(path, name, set);
}

void WM_TEXT_WIN::release_skin() { background_skin.release(); }

int WM_TEXT_WIN::scrollbar_changed(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void*) {
    // The id is the window pointer given to the scroll bar in add_row.
    WM_TEXT_WIN* window = reinterpret_cast<WM_TEXT_WIN*>(id);
    if (window) window->show(false);
    return WM_RESULT_NONE;
}

INT_S16 WM_TEXT_WIN::first_shown_row() const {
    // Before the rows fill the view no row has wrapped, so they start at 0.
    if (row_count <= last_row) return 0;
    // The newest row is next_row - 1; the view ends there when the value is 0, and each step of
    // the value moves it one row older. Example: capacity 50, next_row 10, last_row 3 and value 0
    // show rows 6 to 9; value 8 gives -2, which wraps to 48.
    INT_S32 first = next_row - 1 - last_row - scroll_position.get_value();
    while (first < 0) first += capacity;
    return static_cast<INT_S16>(first % (capacity > 0 ? capacity : 1));
}

// ---- drawing

bool WM_TEXT_WIN::row_selected(INT_S16 row) const {
    if (selection_start_row < 0 || selection_end_row < 0) return false;
    // Bounds are ring indices and inclusive; an end below the start means the range wraps past the
    // ring's last entry.
    if (selection_end_row >= selection_start_row) return row >= selection_start_row && row <= selection_end_row;
    // The selection wraps around the ring.
    return row >= selection_start_row || row <= selection_end_row;
}

void WM_TEXT_WIN::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const INT_S16 x1 = narrow16(x + width - 1), y1 = narrow16(y + height - 1);
    CLIP_SCOPE clip(screen, RECT{x, y, x1, y1});
    const int corner = IMAGE::default_corner_radius(x, y, x1, y1);
    // Half the default corner radius, but 20 for any default radius of 40 or more.
    const INT_S16 radius = static_cast<INT_S16>(corner <= 39 ? corner / 2 : 20);

    // Background and border.
    if (background_skin.has_image()) {
        background_skin.draw(x, y, x1, y1, true, screen, BLIT_BLEND, false);
    } else {
        // Corners come from bits 4 to 7 of the frame mask; when there are none, plain fills are
        // used instead of shaded boxes.
        const INT_U8 corners = static_cast<INT_U8>((frame_mask >> 4) & 0xF);
        const COLOUR black = 0xFF000000;
        // Darkening outranks the background colour, and a horizontal fade outranks a vertical one.
        if (style & TEXT_WIN_DARKENED) {
            if (corners)
                screen->draw_shaded_box(x, y, x1, y1, radius, corners, &black, &black, 50, SHADING_DARKEN);
            else
                screen->darken(x, y, x1, y1, 50);
        } else if (has_alpha(background_colour)) {
            if (corners) {
                const bool h = (style & TEXT_WIN_HFADING) != 0, v = !h && (style & TEXT_WIN_VFADING) != 0;
                screen->draw_shaded_box(x, y, x1, y1, radius, corners, &background_colour,
                                        (h || v) ? &second_colour : &black, 0,
                                        h ? SHADING_HORIZONTAL_GRADIENT : v ? SHADING_VERTICAL_GRADIENT : SHADING_FLAT);
            } else if (style & TEXT_WIN_HFADING) {
                screen->fill_horizontal_gradient(x, y, x1, y1, &background_colour, &second_colour, true);
            } else if (style & TEXT_WIN_VFADING) {
                screen->fill_vertical_gradient(x, y, x1, y1, &background_colour, &second_colour, true);
            } else {
                screen->fill_rect(x, y, x1, y1, &background_colour, true);
            }
        }
        if (style & TEXT_WIN_SUNKEN_BORDER)
            draw_frame(x, y, x1, y1, static_cast<INT_U16>(frame_mask | FRAME_INDENTED), &background_colour, 1, radius);
        else if (style & TEXT_WIN_RAISED_BORDER)
            draw_frame(x, y, x1, y1, static_cast<INT_U16>(frame_mask & ~FRAME_INDENTED), &background_colour, 1, radius);
    }

    // Layout and effects of the rows.
    INT_U8 layout = 0;
    // The alignment and text-effect style flags are carried over into the layout byte that
    // draw_text_box takes.
    if (style & TEXT_WIN_LEFT) layout |= 0x20;
    if (style & TEXT_WIN_RIGHT) layout |= 0x40;
    if (style & TEXT_WIN_TOP) layout |= 0x08;
    if (style & TEXT_WIN_BOTTOM) layout |= 0x10;
    if (style & TEXT_WIN_SHADOW) layout |= 0x01;
    if (style & TEXT_WIN_INSET) layout |= 0x02;
    if (style & TEXT_WIN_CHISELED) layout |= 0x04;
    if (style & TEXT_WIN_REFLECT) layout |= 0x80;

    // The rows in view: last_row + 1 ring entries from the first shown,
    // empty ones skipped.
    INT_S16 shown[1024];
    INT_S32 k = 0;
    if (rows && capacity > 0) {
        const INT_S16 first = first_shown_row();
        // Empty entries are left out, so k can be below last_row + 1.
        for (INT_S32 i = 0; i <= last_row && i < capacity && k < 1024; ++i) {
            const INT_S16 r = static_cast<INT_S16>((first + i) % capacity);
            if (rows[r].text) shown[k++] = r;
        }
    }
    const INT_S32 spare = height - top_margin - bottom_margin - k * glyph_height;
    // Placement uses the k rows found: top-aligned rows start at the top margin, bottom-aligned
    // rows take all the spare height above them, and any other alignment splits it equally.
    const INT_S32 offset = (style & TEXT_WIN_TOP) ? 0 : (style & TEXT_WIN_BOTTOM) ? spare : spare / 2;

    // Each row; selected characters are cells filled in the row's
    // colour.
    std::string piece;
    for (INT_S32 i = 0; i < k; ++i) {
        const TEXT_WIN_ROW& row = rows[shown[i]];
        const INT_S32 top = y + top_margin + offset + i * glyph_height;
        piece.assign(row.text, static_cast<size_t>(row.length));
        const bool selected = row_selected(shown[i]);
        const bool edge = shown[i] == selection_start_row || shown[i] == selection_end_row;
        // Rows wholly inside the selection are drawn inverted: invisible ink on cells in the row's
        // colour.
        if (!selected || !edge) {
            const COLOUR* ink = selected ? &COLOUR_INVISIBLE : &row.colour;
            const COLOUR* cell = selected ? &row.colour : &COLOUR_INVISIBLE;
            if (has_alpha(*ink) || has_alpha(*cell))
                screen->draw_text_box(static_cast<INT_S16>(x + left_margin), static_cast<INT_S16>(top),
                                      static_cast<INT_S16>(x + width - 1 - right_margin),
                                      static_cast<INT_S16>(top + glyph_height), ink, cell, &COLOUR_INVISIBLE, font_id,
                                      glyph_width, glyph_height, piece.c_str(), layout);
            continue;
        }
        // The start and the end row of the selection, character by
        // character from the left margin.
        INT_S32 from = 0, to = row.length - 1;
        if (shown[i] == selection_start_row) from = selection_start_column;
        if (shown[i] == selection_end_row) to = selection_end_column;
        INT_S32 cx = x + left_margin;
        for (INT_S32 c = 0; c < row.length; ++c) {
            const bool in = c >= from && c <= to;
            screen->draw_char(static_cast<INT_S16>(cx), static_cast<INT_S16>(top), in ? &COLOUR_INVISIBLE : &row.colour,
                              in ? &row.colour : &COLOUR_INVISIBLE, &COLOUR_INVISIBLE, font_id, glyph_width,
                              glyph_height, row.text[c], 0);
            cx += screen->text_width(font_id, glyph_width, glyph_height, row.text + c, 1, false);
        }
    }

    // The scroll bar is drawn over the window.
    if (scroll_bar && scroll_bar->visible) scroll_bar->show(false);
}

// ---- pointer input and selection

INT_S16 WM_TEXT_WIN::row_under(INT_S16 py) const {
    // The offset from the first shown row is wrapped back into the ring once in either direction;
    // it is not checked against the rows held.
    INT_S32 row = first_shown_row() + (py - y - top_margin) / glyph_height;
    if (row < 0) row += capacity;
    if (row >= capacity) row -= capacity;
    return static_cast<INT_S16>(row);
}

INT_S16 WM_TEXT_WIN::column_at(INT_S16 row, INT_S16 px) {
    // An invalid, empty or blank row gives column 0.
    if (!rows || row < 0 || row >= capacity || !rows[row].text || rows[row].length == 0) return 0;
    const TEXT_WIN_ROW& r = rows[row];
    const INT_S32 room = px - x - left_margin;
    const INT_S32 length = r.length;
    // The result is the character whose cell holds px: one less than the first prefix wider than
    // the room. Example: 8-pixel characters and a room of 20 give i = 3 (24 > 20), so column 2.
    for (INT_S32 i = 0; i <= length; ++i) {
        if (prefix_width(r.text, i) > room) return static_cast<INT_S16>(i - 1 > 0 ? i - 1 : 0);
    }
    // Past the row's end: its last character (a wrapped row's line goes on,
    // but only the row's own characters can be selected).
    return static_cast<INT_S16>(length - 1);
}

int WM_TEXT_WIN::process_input() {
    int result = WM_SCREEN_OBJECT::process_input();
    // The base class's own result, or a hidden window, ends the pass here.
    if (result != WM_RESULT_NONE || !visible) return result;
    // A window that can no longer select drops any selection it still holds.
    if (!selectable && selection_start_row != -1) clear_selection();
    if (capacity <= 0 || !rows) return WM_RESULT_NONE;
    const INT_S16 px = wm_mouse_x(), py = wm_mouse_y();
    const INT_U32 buttons = wm_mouse_buttons();
    const bool left = (buttons & 0x1) != 0, right = (buttons & 0x2) != 0;
    if (right) right_down = 1;

    const INT_S32 b = scroll_bar ? scrollbar_style.scrollbar_button_width : 0;
    // The pointer must be strictly inside the window's border pixels and left of the scroll bar.
    const bool inside = x < px && px < x + width - 1 - b && y < py && py < y + height - 1;
    const INT_S16 row = row_under(py);

    // Press and drag.
    if (left && inside) {
        // The first pass with the button down records the press; the selection starts only once
        // the pointer leaves that spot.
        if (!left_down) {
            if (selectable) {
                press_x = px;
                press_y = py;
                press_row = row;
            }
            left_down = 1;
        } else if (selectable && (px != press_x || py != press_y)) {
            // press_row is set to -1 once used, so the anchor is set a single time for each drag.
            if (press_row != -1) {
                selection_start_row = selection_end_row = anchor_row = press_row;
                selection_start_column = selection_end_column = anchor_column = column_at(press_row, press_x);
                press_row = -1;
            }
            if (rows[row].text) {
                const INT_S16 c = column_at(row, px);
                // The anchor stays fixed, and the current point becomes the start or the end
                // according to which row is the lower ring index.
                if (row < anchor_row) {
                    selection_start_row = row;
                    selection_start_column = c;
                    selection_end_row = anchor_row;
                    selection_end_column = anchor_column;
                } else if (row > anchor_row) {
                    selection_start_row = anchor_row;
                    selection_start_column = anchor_column;
                    selection_end_row = row;
                    selection_end_column = c;
                } else {
                    selection_start_row = selection_end_row = row;
                    selection_start_column = c < anchor_column ? c : anchor_column;
                    selection_end_column = c < anchor_column ? anchor_column : c;
                }
            }
            // Dragging past the first or last shown row scrolls one row a pass.
            if (py < y + top_margin + glyph_height)
                scroll_position.set_value(scroll_position.get_value() + 1);
            else if (py > y + height - 1 - bottom_margin - glyph_height)
                scroll_position.set_value(scroll_position.get_value() - 1);
            show(false);
        }
    }

    // Release.
    if (((!left && left_down) || (!right && right_down)) && inside) {
        left_click = (!left && left_down) ? 1 : 0;
        right_click = (!right && right_down) ? 1 : 0;
        // A left release after the pointer moved keeps the selection and raises no click.
        if (selectable && left_click && (px != press_x || py != press_y)) {
            // A drag selection ends and stays.
            left_down = 0;
            return WM_RESULT_NONE;
        }
        clear_selection();
        const TEXT_WIN_ROW& clicked = rows[row];
        // Only rows whose line has a non-empty attachment raise the callback, and
        // clicked_attachment points at that attachment only while the callback runs.
        if (clicked.text && clicked.attachment && clicked.attachment[0]) {
            clicked_attachment = clicked.attachment;
            if (event_callback) {
                if (click_sound && click_sound->loaded) click_sound->play();
                result = event_callback(this, event_id, user_data);
            }
            clicked_attachment = nullptr;
        }
        // Each button's down mark follows its current state, so releasing one button leaves the
        // other marked if it is still held.
        left_down = left ? 1 : 0;
        right_down = right ? 1 : 0;
    }
    return result;
}

void WM_TEXT_WIN::copy_selection(char* buffer, INT_S16 size) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    if (selection_start_row < 0 || selection_end_row < 0 || !rows) return;
    INT_S32 held = 0;
    // One byte is kept for the terminator; text past size - 1 is dropped.
    const INT_S32 room = size - 1;
    INT_S16 r = selection_start_row;
    // The walk runs from the start row to the end row along the ring, visiting at most capacity
    // rows and skipping empty ones. Each row adds its selected characters and then a space.
    // Example: rows "ab" from column 1 and "cd" up to column 0 give "b c ".
    for (INT_S32 visited = 0; visited < capacity; ++visited) {
        const TEXT_WIN_ROW& row = rows[r];
        if (row.text && row.length > 0) {
            INT_S32 from = 0, to = row.length - 1;
            if (r == selection_start_row) from = selection_start_column;
            // The end column is held within the row.
            if (r == selection_end_row) to = selection_end_column < row.length - 1 ? selection_end_column : row.length - 1;
            for (INT_S32 c = from; c <= to && held < room; ++c) buffer[held++] = row.text[c];
            if (held < room) buffer[held++] = ' ';
        }
        if (r == selection_end_row) break;
        r = static_cast<INT_S16>(r + 1 >= capacity ? 0 : r + 1);
    }
    buffer[held] = 0;
}

int button_close_callback(WM_SCREEN_OBJECT* button, PTR_INT_CAST, void*) {
    // Closes the dialog only when the object is a button that is releasing; anything else, null
    // included, gives no result.
    if (!button || !(button->kind_mask & WM_KIND_BUTTON)) return WM_RESULT_NONE;
    return static_cast<WM_BUTTON*>(button)->releasing ? WM_RESULT_CLOSE_DIALOG : WM_RESULT_NONE;
}
