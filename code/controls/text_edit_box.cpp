/*
 * Multi-line text box built on the single-line text edit: it keeps the same text, cursor, filter
 * and maximum length, but wraps the text into lines at spaces and line feeds, scrolls them through
 * a scroll parameter, and adds line feeds, Page Up/Down, Home/End and Up/Down, plus loading and
 * saving text files. build_lines recomputes the line table, the cursor's line and column and the
 * scroll maximum from the text. draw_content calls it on each draw and then moves a line's start
 * past a leading line feed; index_at and the line keys read that adjusted table. process_input
 * handles the line feed and the line keys first, then runs the base pass and drops any selection
 * it made.
 */
#include "controls/text_edit_box.h"

#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/text_file.h"
#include "foundation/whole_file.h"
#include "graphics/clip_scope.h"
#include "graphics/text.h"
#include "platform/input.h"
#include "wm/wm_platform.h"

#include <cstdlib>

namespace {

const COLOUR NO_COLOUR = COLOUR_INVISIBLE;

// The shared one-character text a typed line feed inserts.
const char LINE_FEED[] = "\n";

const INT_S32 VK_PAGE_UP = 33;
const INT_S32 VK_PAGE_DOWN = 34;

// Copies every base field through the record's base part, then adds height and spacing, so the
// positional constructor can delegate to the record constructor.
WM_TEXT_EDIT_BOX_SETTINGS box_settings(const WM_TEXT_EDIT_SETTINGS& edit, INT_S16 height, INT_S32 spacing) {
    WM_TEXT_EDIT_BOX_SETTINGS s;
    static_cast<WM_TEXT_EDIT_SETTINGS&>(s) = edit;
    s.height = height;
    s.line_spacing = spacing;
    return s;
}

} // namespace

WM_TEXT_EDIT_BOX::WM_TEXT_EDIT_BOX(INT_S16 x_, INT_S16 y_, INT_S16 width_, INT_S16 height_,
                                   INT_S16 maximum_length, const char* initial, WM_STYLE_SET* style_set,
                                   WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_TEXT_EDIT(x_, y_, width_, maximum_length, initial, style_set, callback, id, user) {
    // Only a positive y_spacing counts; without a style set, or with zero or negative spacing,
    // lines sit directly below each other.
    line_spacing = style_set && style_set->y_spacing > 0 ? style_set->y_spacing : 0;
    finish_construction(height_);
}

WM_TEXT_EDIT_BOX::WM_TEXT_EDIT_BOX(INT_S16 x_, INT_S16 y_, INT_S16 width_, INT_S16 height_,
                                   INT_S16 maximum_length, const char* initial, const COLOUR* text_col,
                                   const COLOUR* background_col, INT_S8 font, INT_S16 font_width,
                                   INT_S16 font_height, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
                                   INT_S32 spacing, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_TEXT_EDIT_BOX(box_settings(text_edit_settings(x_, y_, width_, maximum_length, initial, text_col,
                                                       background_col, font, font_width, font_height, left, right,
                                                       top, bottom, callback, id, user),
                                    height_, spacing)) {}

WM_TEXT_EDIT_BOX::WM_TEXT_EDIT_BOX(const WM_TEXT_EDIT_BOX_SETTINGS& settings) : WM_TEXT_EDIT(settings) {
    line_spacing = settings.line_spacing > 0 ? settings.line_spacing : 0;
    finish_construction(settings.height);
}

// The requested height can only grow the one-line height: asking for 10 when the font needs 20
// keeps 20.
void WM_TEXT_EDIT_BOX::finish_construction(INT_S16 box_height) {
    // The text edit sized itself for one line.
    if (box_height > height) height = box_height;
    // A box keeps no password display.
    flags = static_cast<INT_U16>(flags & ~TEXT_EDIT_PASSWORD);
    // The base constructor stored the text without lines.
    build_lines();
}

// The base moves the cursor to the end, so the line table and the cursor's line must be rebuilt to
// match.
void WM_TEXT_EDIT_BOX::set_text(const char* new_text) {
    WM_TEXT_EDIT::set_text(new_text);
    build_lines();
}

bool WM_TEXT_EDIT_BOX::accepts_character(INT_U8 c) const {
    // The base accepts only the printable range, so a line feed is let through here, still subject
    // to the filter.
    if (c == '\n') return !char_filter || char_filter(c);
    return WM_TEXT_EDIT::accepts_character(c);
}

void WM_TEXT_EDIT_BOX::build_lines() {
    lines.clear();
    const char* t = text.c_str();
    const INT_S32 len = text.length();
    // One line holding the whole text; each break overwrites its length, so the last line keeps
    // the remainder.
    lines.push_back({0, narrow16(len)});
    cursor_line = 0;
    cursor_column = 0;
    const INT_S32 avail = width - left_gap - right_gap - 1;
    INT_S32 i = 0;
    while (i < len) {
        TEXT_EDIT_LINE& line = lines.back();
        const bool line_feed = t[i] == '\n';
        // A character stays on the line while the characters before it are narrower than the inner
        // width. cursor_column counts those before the cursor.
        if (!line_feed && width_of(t + line.start, i - line.start) < avail) {
            if (i < cursor) ++cursor_column;
            ++i;
            continue;
        }
        INT_S32 b = i;
        if (!line_feed) {
            // Back to the last space that fits; the spaces stay on this line.
            for (INT_S32 j = i; j >= line.start; --j) {
                if (t[j] == ' ') {
                    b = j;
                    break;
                }
            }
            while (b < len && t[b] == ' ') ++b;
        }
        line.length = narrow16(b - line.start);
        // For a line feed, b is the '\n' itself: the line above excludes it and the new line
        // starts on it.
        lines.push_back({narrow16(b), narrow16(len - b)});
        if (cursor > b) {
            ++cursor_line;
            // The character at b is the new line's first, so it counts as column 1, unless it is
            // the line feed that draw_content hides. A cursor equal to b stays at the end of the
            // line above.
            cursor_column = (t[b] != '\n') ? 1 : 0;
        }
        // Scanning restarts after b, so characters after a backtracked break are counted again for
        // the new line.
        i = b + 1;
    }
    visible_height = narrow16(height - top_gap - bottom_gap);
    line_height = narrow16(font_height_pixels() + line_spacing);
    // One spare line of room: with 18-pixel lines, 5 lines and 80 visible pixels, the maximum is
    // 18*6-80 = 28.
    INT_S32 maximum = line_height * (static_cast<INT_S32>(lines.size()) + 1) - visible_height;
    scroll.set_int(PARAMETER_MAXIMUM, maximum > 0 ? maximum : 0);
}

void WM_TEXT_EDIT_BOX::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    // The multi-line edit draws no darkened background.
    draw_background(false);
    // Rebuilt on each draw, so the table follows any change the base pass made to the text.
    build_lines();
    CLIP_SCOPE keep(screen, RECT{x + left_gap, y + top_gap, x + width - 1 - right_gap, y + height - bottom_gap - 1});
    const INT_S16 text_x = narrow16(x + left_gap);
    const INT_S32 value = scroll.get_value();
    const INT_U8 relief = enabled ? 0 : TEXT_EFFECT_CHISELED;
    for (size_t k = 0; k < lines.size(); ++k) {
        TEXT_EDIT_LINE& line = lines[k];
        // Changes the stored table, so the cursor column, index_at and the line keys all measure
        // from after the line feed.
        if (line.start < text.length() && text.text[line.start] == '\n') {
            ++line.start;
            if (line.length > 0) --line.length;
        }
        const INT_S32 line_y = y + top_gap - value + static_cast<INT_S32>(k) * line_height;
        if (line.length <= 0 || colour_is_invisible(text_colour)) continue;
        // Only lines that touch the box vertically are drawn; the clip cuts partly visible ones.
        if (line_y + line_height < y || line_y > y + height) continue;
        screen->draw_text(text_x, narrow16(line_y), &text_colour, &NO_COLOUR, &NO_COLOUR, font_slot(), glyph_width,
                          glyph_height, text.c_str() + line.start, relief, line.length, false);
    }
    // Drawn whatever the keyboard state.
    if (cursor_line < static_cast<INT_S32>(lines.size()) && !read_only && focus_object == this &&
        !colour_is_invisible(cursor_colour)) {
        const TEXT_EDIT_LINE& line = lines[static_cast<size_t>(cursor_line)];
        // The cursor's x is the width of the line's first cursor_column characters.
        const INT_S16 cx = narrow16(text_x + width_of(text.c_str() + line.start, cursor_column));
        const INT_S16 cy = narrow16(y + top_gap + cursor_line * line_height - value);
        screen->draw_line(cx, cy, cx, narrow16(cy + font_height_pixels() - 1), &cursor_colour, 1, true);
    }
    // process_input compares this with the parameter's current value to redraw after an outside
    // scroll.
    drawn_scroll = value;
}

INT_S16 WM_TEXT_EDIT_BOX::index_at(INT_S16 px, INT_S16 py) {
    if (line_height <= 0) return 0;
    // Vertical offset into the text, in pixels, counting the scroll. A point above the text, below
    // the last line or with no line height gives index 0.
    const INT_S32 offset = py - top_gap - y + scroll.get_value();
    if (offset < 0) return 0;
    const size_t n = static_cast<size_t>(offset / line_height);
    if (n >= lines.size()) return 0;
    const TEXT_EDIT_LINE& line = lines[n];
    if (line.length <= 0) return line.start;
    const INT_S32 dx = px - x - left_gap;
    INT_S32 count = 0;
    // Counts the prefixes narrower than dx. With 8-pixel characters and dx = 20, the widths 0, 8
    // and 16 count, so the index falls before the fourth character.
    for (INT_S32 c = 0; c < line.length; ++c)
        if (width_of(text.c_str() + line.start, c) < dx) ++count;
    return narrow16(line.start + count);
}

void WM_TEXT_EDIT_BOX::scroll_to(INT_S32 value) { scroll.set_value(value); }

int WM_TEXT_EDIT_BOX::process_input() {
    int result = 0;
    // Another widget may move the shared parameter.
    if (scroll.get_value() != drawn_scroll) show(false);
    if (!read_only && focus_object == this && !lines.empty()) {
        // The line feed is taken from the buffer here, so the base character step never sees it.
        // Notification follows even when the filter or the maximum length refused it.
        if (key_buffer && key_buffer_last >= 0 && key_buffer[0] == '\n') {
            KEYBOARD keyboard;
            keyboard.get_char();
            if ((!char_filter || char_filter('\n')) && text.length() < max_length) {
                insert_chars(cursor, LINE_FEED, 1);
                ++cursor;
                const INT_S32 value = scroll.get_value();
                // cursor_line still names the old line. The new line's bottom is at (cursor_line +
                // 2) line heights, so the box scrolls one line when that passes the visible
                // height.
                if ((cursor_line + 2) * line_height - value > visible_height) scroll_to(value + line_height);
            }
            if (notify_changes) result = notify();
            show(false);
        }
        line_key_step();
        if (result != 0) return result;
    }
    // Its result is not passed on.
    WM_TEXT_EDIT::process_input();
    // A box keeps no selection: whatever the base pass selected is dropped and redrawn.
    if (has_selection()) {
        show(false);
        selection_anchor = selection_end = -1;
    }
    return 0;
}

void WM_TEXT_EDIT_BOX::line_key_step() {
    // Only these six keys are taken from the keyboard before the base pass runs; others are left
    // to it.
    const INT_S32 key = last_key;
    if (key != VK_PAGE_UP && key != VK_PAGE_DOWN && key != VK_END && key != VK_HOME && key != VK_UP &&
        key != VK_DOWN)
        return;
    KEYBOARD keyboard;
    keyboard.get_key();
    const INT_S32 count = static_cast<INT_S32>(lines.size());
    // Keys that need a line do nothing without the cursor's.
    if (cursor_line < 0 || cursor_line >= count) return;
    const bool control = keyboard.is_key_down(VK_LCONTROL) || keyboard.is_key_down(VK_RCONTROL);
    const INT_S32 lh = line_height;
    // Whole lines visible: 80 pixels at 18 per line gives 4.
    const INT_S32 rows = lh > 0 ? visible_height / lh : 0;
    INT_S32 value = scroll.get_value();
    // Each loop stops where the parameter's limits hold the scroll.
    auto scroll_up_while = [&](INT_S32 limit) {
        while (value > 0 && value > limit) {
            scroll_to(value - lh);
            if (scroll.get_value() == value) break;
            value = scroll.get_value();
        }
    };
    auto scroll_down_while = [&](INT_S32 n) {
        // Scrolls until line n + 1 ends inside the view. For Down that is the destination line;
        // for Page Down it is the line after the target.
        while ((n + 2) * lh - value > visible_height) {
            scroll_to(value + lh);
            if (scroll.get_value() == value) break;
            value = scroll.get_value();
        }
    };
    const TEXT_EDIT_LINE& here = lines[static_cast<size_t>(cursor_line)];
    switch (key) {
    case VK_PAGE_UP: {
        const INT_S32 n = cursor_line - rows > 0 ? cursor_line - rows : 0;
        scroll_up_while((n - 1) * lh);
        cursor = lines[static_cast<size_t>(n)].start;
        break;
    }
    case VK_PAGE_DOWN: {
        INT_S32 n = cursor_line + rows;
        if (n > count - 1) n = count - 1;
        scroll_down_while(n);
        cursor = lines[static_cast<size_t>(n)].start;
        break;
    }
    case VK_END:
        if (control) {
            cursor = narrow16(text.length());
            scroll_to(scroll.get_maximum());
        } else {
            // The line's end is the next line's start; build_lines keeps a cursor there on this
            // line.
            cursor = narrow16(here.start + here.length);
        }
        break;
    case VK_HOME:
        if (control) {
            cursor = 0;
            scroll_to(0);
        } else {
            cursor = here.start;
        }
        break;
    case VK_UP:
        scroll_up_while((cursor_line - 1) * lh);
        if (cursor_line > 0) {
            const TEXT_EDIT_LINE& above = lines[static_cast<size_t>(cursor_line - 1)];
            // Keeps the column, cut to the shorter neighbour's length.
            cursor = narrow16(above.start + (above.length >= cursor_column ? cursor_column : above.length));
        }
        break;
    case VK_DOWN:
        scroll_down_while(cursor_line);
        if (cursor_line + 1 < count) {
            const TEXT_EDIT_LINE& below = lines[static_cast<size_t>(cursor_line + 1)];
            cursor = narrow16(below.start + (below.length >= cursor_column ? cursor_column : below.length));
        }
        break;
    default:
        break;
    }
    keep_inside();
    show(false);
}

bool WM_TEXT_EDIT_BOX::load_text(const FOLDER* folder, const char* name, bool append) {
    TEXT_FILE* file = text_file_open(folder, name, TEXT_FILE_READ, false);
    if (!file) return false;
    file->line_buffer_size = 1024;
    char line[1024];
    VEXO_STRING loaded;
    loaded.set(append ? text.c_str() : "");
    while (file->read_line(line, true, static_cast<INT_S16>(file->line_buffer_size))) {
        loaded.append(line);
        // Each line read gets a line feed, the last one included. set_text then cuts the result to
        // the maximum length.
        loaded.append(LINE_FEED);
    }
    set_text(loaded.c_str());
    text_file_close(&file);
    return true;
}

bool WM_TEXT_EDIT_BOX::save_text(const FOLDER* folder, const char* name) {
    if (!folder || !name || !name[0]) return false;
    char* bytes = nullptr;
    size_t size = 0;
    TEXT_FILE out;
    if (!out.open_memory(&bytes, &size)) return false;
    bool ok = out.write_string(text.c_str());
    ok = out.close() && ok;
    // A file saved over keeps its mode; a new one gets the usual mode.
    int mode = regular_file_permissions(folder, name);
    if (mode < 0) mode = static_cast<int>(0666 & ~current_umask());
    // Any failure in writing to memory, closing or writing the file makes the result false; the
    // buffer is freed either way.
    ok = ok && write_file_whole(folder, name, bytes ? bytes : "", size, mode);
    free(bytes);
    return ok;
}
