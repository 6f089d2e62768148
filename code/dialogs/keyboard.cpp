/*
 * Builds an on-screen keyboard from a static KEYBOARD_LAYOUT and feeds its presses into the shared
 * keyboard input. The constructor creates one grid of buttons, sized to the largest row count
 * allowed, and relabel then gives each button its kind, character and caption from the table
 * selected by table_state. A press runs key_event, which only records pending_key and pending_char
 * and flips the toggles. The following process_input call hands those values to KEYBOARD, one
 * delivery per call. When no press is pending, the last arrow key moves the highlighted key across
 * the grid.
 */
#include "dialogs/keyboard.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "wm/style_set.h"

#include <cstdint>

// Key tables are written as adjacent literals wherever a byte given by value
// is followed by a character that would continue its escape.
const KEYBOARD_LAYOUT keyboard_layout_compact = {
    4,
    {{10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
     {11, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
     {9, {5, 2, 2, 2, 2, 2, 2, 2, 5}},
     {3, {3, 5, 3}},
     {0, {0}}},
    {"<x", "", "Shift", "", ".?123", "space", "return", "", " ", " ", " "},
    {{"qwertyuiop", "\0asdfghjkl\0", "\x02" "zxcvbnm\x08", "\x04 \x05", nullptr},
     {"QWERTYUIOP", "\0ASDFGHJKL\0", "\x02" "ZXCVBNM\x08", "\x04 \x05", nullptr},
     {"1234567890", "\0-/:;()\xC2\xA3&@", "\x02\".,?!'~\x08", "\x04 \x05", nullptr},
     {"[]{}#%^*+=", "\0_\\|~<>\xA4$u\n", "\x02\xB7.,?!'`\x08", "\x04 \x05", nullptr}},
};

namespace {
// The same bottom row serves all four states of the PC layout, so its special keys stay put while
// the other rows change.
const char* const PC_ROW4 = "\x04" "\0" " " "\0" "\x0C" "\x0D" "\x0F";
// The plain and Ext states share this row, and the two shifted states share the next one.
const char* const PC_ROW0_PLAIN = "`1234567890-=\x08";
const char* const PC_ROW0_SHIFTED = "`!\"\xA3" "$%^&*()_+\x08";
} // namespace

const KEYBOARD_LAYOUT keyboard_layout_pc = {
    5,
    {{14, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4}},
     {15, {3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
     {13, {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4}},
     {14, {5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
     {7, {4, 4, 12, 4, 2, 2, 2}}},
    {"<-", "TAB", "SHIFT", "CAPS", "Ext", "Space", "Enter", "<-", "dn", "up", "->"},
    {{PC_ROW0_PLAIN, "\tqwertyuiop[]#" "\0", "\x03" "asdfghjkl;'\x05", "\x02" "zxcvbnm,./\\\x0E" "\0", PC_ROW4},
     {PC_ROW0_SHIFTED, "\tQWERTYUIOP{}~" "\0", "\x03" "ASDFGHJKL:@\x05", "\x02" "ZXCVBNM<>?|\x0E" "\0", PC_ROW4},
     {PC_ROW0_PLAIN, "\t\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9" "[]#" "\0",
      "\x03\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3" "'\x05",
      "\x02\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFE" "\\\x0E" "\0", PC_ROW4},
     {PC_ROW0_SHIFTED, "\t\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9" "{}~" "\0",
      "\x03\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3" "@\x05",
      "\x02\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD\xFE" "|\x0E" "\0", PC_ROW4}},
};

namespace {

// Kind and caption label of each special byte; WM_KEY_CHAR for the rest.
struct SPECIAL_KEY {
    // Compared with each byte of a key table; a byte not listed here is typed as itself.
    INT_U8 byte;
    WM_KEY_KIND kind;
    KEYBOARD_LABEL label;
};
// Each byte appears once here, so the lookup in relabel finds at most one entry.
const SPECIAL_KEY SPECIAL_KEYS[] = {
    {KEY_BYTE_SHIFT, WM_KEY_SHIFT, KEY_LABEL_SHIFT},     {KEY_BYTE_CAPS, WM_KEY_CAPS, KEY_LABEL_CAPS},
    {KEY_BYTE_EXT, WM_KEY_EXT, KEY_LABEL_EXT},           {KEY_BYTE_RETURN, WM_KEY_RETURN, KEY_LABEL_RETURN},
    {KEY_BYTE_BACKSPACE, WM_KEY_BACKSPACE, KEY_LABEL_BACKSPACE},
    {KEY_BYTE_TAB, WM_KEY_TAB, KEY_LABEL_TAB},           {KEY_BYTE_LEFT, WM_KEY_LEFT, KEY_LABEL_LEFT},
    {KEY_BYTE_DOWN, WM_KEY_DOWN, KEY_LABEL_DOWN},        {KEY_BYTE_UP, WM_KEY_UP, KEY_LABEL_UP},
    {KEY_BYTE_RIGHT, WM_KEY_RIGHT, KEY_LABEL_RIGHT},
};

// Clamps a layout's count to what the fixed arrays hold: a key_count of 20 gives 15, and -3 gives
// 0.
INT_S16 keys_in_row(const KEYBOARD_LAYOUT* layout, INT_S16 row) {
    INT_S16 n = layout->rows[row].key_count;
    if (n < 0) return 0;
    return n > KEYBOARD_MAX_KEYS ? KEYBOARD_MAX_KEYS : n;
}

// A null layout gives 0 rows, so the constructor builds no keys and relabel does nothing.
INT_S16 rows_in(const KEYBOARD_LAYOUT* layout) {
    if (!layout || layout->row_count < 0) return 0;
    return layout->row_count > KEYBOARD_MAX_ROWS ? KEYBOARD_MAX_ROWS : layout->row_count;
}

// The character a key holds: a signed byte widened, of which only the low
// byte counts.
void set_key_char(WM_BUTTON* button, INT_U8 byte) {
    // The byte is widened as signed, so 0xA3 is kept as -93; key_char masks with 0xFF and gets
    // 0xA3 back.
    button->click_arg1 = reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<INT_S16>(static_cast<INT_S8>(byte))));
}
INT_U8 key_char(WM_BUTTON* button) {
    return static_cast<INT_U8>(reinterpret_cast<intptr_t>(button->click_arg1) & 0xFF);
}

} // namespace

WM_KEYBOARD::WM_KEYBOARD(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* key_style,
                         const KEYBOARD_LAYOUT* key_layout, INT_U8 notify_bits, INT_U8 slide, INT_U8 preview)
    : WM_SCREEN_OBJECT(true, nullptr, 0, nullptr) {
    x = x1;
    y = y1;
    // The corners are inclusive, so x1 = 0 and x2 = 99 give a width of 100.
    width = static_cast<INT_S16>(x2 - x1 + 1);
    height = static_cast<INT_S16>(y2 - y1 + 1);
    layout = key_layout;
    notify = notify_bits;
    slide_press = slide;
    key_preview = preview;

    // The cells draw nothing of their own: the key buttons fill them.
    WM_STYLE_SET cells;
    cells.bg_colour = COLOUR_INVISIBLE;
    cells.shading_flags = 15;
    cells.font_id = 255;
    cells.font_x_sz = cells.font_y_sz = -1;
    cells.border_left_gap = cells.border_right_gap = cells.border_top_gap = cells.border_bottom_gap = -1;
    cells.cell_left_gap = cells.cell_right_gap = cells.cell_top_gap = cells.cell_bottom_gap = -1;
    cells.x_spacing = cells.y_spacing = 1;
    cells.scrollbar_slider_width = 25;
    cells.drawing_flags = 0;
    cells.extended_flags = 0;

    // The grid starts with row 0's column count and proportions, or with one column and no widths
    // when the layout has no rows.
    const INT_S16 row_total = rows_in(layout);
    grid = new WM_GRID(true);
    grid->setup(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1),
                row_total > 0 ? keys_in_row(layout, 0) : 1, row_total > 0 ? layout->rows[0].widths : nullptr, &cells,
                &cells);
    // The rows share the height equally; a changed width lays them out anew.
    grid->rows_per_view = row_total;
    // The grid is set one pixel narrower and then resized back to its own size, so resize sees a
    // change and spreads rows_per_view rows over the height.
    const INT_S16 grid_width = grid->width;
    grid->width = static_cast<INT_S16>(grid_width - 1);
    grid->resize(grid_width, grid->height, true);
    add_child(grid, true);

    for (INT_S16 r = 0; r < row_total; ++r) {
        const INT_S16 n = keys_in_row(layout, r);
        // A row with no keys gets no buttons and keeps whatever column widths were last set.
        if (n == 0) continue;
        // Every row has its own proportions.
        grid->set_column_widths(n, layout->rows[r].widths);
        for (INT_S16 j = 0; j < n; ++j) {
            WM_BUTTON* key = grid->add_button(j, r, "", key_style, key_event, WM_KEY_CHAR, this, notify);
            if (!key) continue;
            // This is a placeholder character; relabel, which runs after every button exists, sets
            // the real one.
            set_key_char(key, ' ');
            key->active_query = key_active;
            key->active_query_user = this;
            // Every button still has event_id WM_KEY_CHAR here, so key_active returns false and
            // each key starts inactive.
            key->active = key_active(key, this) ? 1 : 0;
            if (key->visible) key->refresh();
            key->slide_press = slide_press;
        }
    }
    // relabel needs every button in place, because it looks each one up through key_at.
    relabel();
    set_kind(WM_KIND_KEYBOARD);
}

// The keyboard handle is let go, then the base deletes the grid and keys.
WM_KEYBOARD::~WM_KEYBOARD() = default;

// Other objects in the grid are skipped, so callers only ever get a button or null.
WM_BUTTON* WM_KEYBOARD::key_at(INT_S16 column, INT_S16 row) const {
    if (!grid) return nullptr;
    WM_SCREEN_OBJECT* cell = grid->get_cell(column, row);
    if (!cell || !(cell->kind_mask & WM_KIND_BUTTON)) return nullptr;
    return static_cast<WM_BUTTON*>(cell);
}

void WM_KEYBOARD::relabel() {
    // The state picks one of the four tables: shift and caps both on give 0, and Ext with shift
    // alone gives 3.
    const INT_S32 state = table_state();
    const INT_S16 row_total = rows_in(layout);
    for (INT_S16 r = 0; r < row_total; ++r) {
        const char* table = layout->keys[state][r];
        const INT_S16 n = keys_in_row(layout, r);
        for (INT_S16 j = 0; j < n; ++j) {
            WM_BUTTON* key = key_at(j, r);
            if (!key) continue;
            key->notify = notify;
            key->slide_press = slide_press;
            // A null table reads as byte 0, so every key in that row is hidden.
            const INT_U8 byte = table ? static_cast<INT_U8>(table[j]) : 0;
            if (byte == KEY_BYTE_HIDDEN) {
                key->hide(false, false);
                key->event_id = WM_KEY_CHAR;
                // A hidden key keeps character 0, which process_input treats as no character if
                // the key ever fires.
                set_key_char(key, 0);
                key->set_caption("", false);
            } else {
                const SPECIAL_KEY* special = nullptr;
                for (const SPECIAL_KEY& s : SPECIAL_KEYS)
                    if (s.byte == byte) special = &s;
                if (special) {
                    key->event_id = special->kind;
                    const char* label = layout->labels[special->label];
                    key->set_caption(label ? label : "", false);
                } else {
                    key->event_id = WM_KEY_CHAR;
                    set_key_char(key, byte);
                    const char one[2] = {static_cast<char>(byte), 0};
                    const char* space = layout->labels[KEY_LABEL_SPACE];
                    // The space byte shows the layout's space label in place of a blank caption.
                    key->set_caption(byte == KEY_BYTE_SPACE ? (space ? space : "") : one, false);
                }
            }
            // Return fires on release, and the first return key found becomes the highlight unless
            // a highlight was already chosen; later relabels keep that highlight.
            if (key->event_id == WM_KEY_RETURN) {
                key->notify = WM_BUTTON_NOTIFY_RELEASE;
                if (highlight_column == -1) {
                    highlight_row = r;
                    highlight_column = j;
                }
            }
            if (key_preview) {
                key->set_hint(key->caption);
                key->hint_while_down = 1;
            }
        }
    }
    // When no key is a return key, the top-left cell is highlighted.
    if (highlight_column == -1) {
        highlight_row = 0;
        highlight_column = 0;
    }
    if (WM_BUTTON* lit = key_at(highlight_column, highlight_row)) lit->treat_as_focused = 1;
}

// Records the press for the next process_input call instead of typing at once, because the button
// calls this from inside its own input handling.
int WM_KEYBOARD::key_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user) {
    WM_KEYBOARD* board = static_cast<WM_KEYBOARD*>(user);
    if (!board || !object) return WM_RESULT_NONE;
    WM_BUTTON* button = static_cast<WM_BUTTON*>(object);
    // Shift holds for one character, backspace or tab.
    auto release_shift = [board]() {
        if (board->shift) {
            board->shift = 0;
            board->relabel();
        }
    };
    switch (id) {
    case WM_KEY_CHAR:
        board->pending_char = key_char(button);
        release_shift();
        break;
    case WM_KEY_BACKSPACE:
        board->pending_key = 8;
        board->pending_char = 8;
        release_shift();
        break;
    case WM_KEY_TAB:
        board->pending_key = 9;
        board->pending_char = 9;
        release_shift();
        break;
    // Return leaves shift on, unlike a character, backspace or tab.
    case WM_KEY_RETURN:
        board->pending_key = 13;
        board->pending_char = 10;
        break;
    case WM_KEY_LEFT:
        board->pending_key = 37;
        break;
    case WM_KEY_DOWN:
        board->pending_key = 40;
        break;
    case WM_KEY_UP:
        board->pending_key = 38;
        break;
    case WM_KEY_RIGHT:
        board->pending_key = 39;
        break;
    case WM_KEY_CAPS:
        board->pending_key = 20;
        board->caps = board->caps ? 0 : 1;
        board->relabel();
        break;
    case WM_KEY_SHIFT:
        board->pending_key = 160;
        board->shift = board->shift ? 0 : 1;
        board->relabel();
        break;
    // Ext sets no pending_key, so the shared input never sees it.
    case WM_KEY_EXT:
        board->ext = board->ext ? 0 : 1;
        board->relabel();
        break;
    default:
        break;
    }
    return WM_RESULT_NONE;
}

// Tells a key button whether to draw as active: only a caps, shift or Ext key can be active, and
// only while its toggle is on.
bool WM_KEYBOARD::key_active(WM_BUTTON* button, void* user) {
    const WM_KEYBOARD* board = static_cast<const WM_KEYBOARD*>(user);
    if (!board || !button) return false;
    switch (button->event_id) {
    case WM_KEY_CAPS:
        return board->caps != 0;
    case WM_KEY_SHIFT:
        return board->shift != 0;
    case WM_KEY_EXT:
        return board->ext != 0;
    default:
        return false;
    }
}

// Each call delivers at most one pending entry: a pending key together with its character, or a
// character alone, and only then falls back to normal processing.
int WM_KEYBOARD::process_input() {
    KEYBOARD held_keyboard;
    if (pending_key != -1) {
        KEYBOARD::key_pressed(pending_key);
        // The character is widened as a signed byte, so 0xA3 reaches char_typed as 0xFFFFFFA3
        // while ASCII bytes arrive unchanged.
        if (pending_char != 0) KEYBOARD::char_typed(static_cast<INT_U32>(static_cast<INT_S32>(static_cast<INT_S8>(pending_char))));
        pending_key = -1;
        pending_char = 0;
        return WM_RESULT_NONE;
    }
    if (pending_char != 0) {
        KEYBOARD::char_typed(static_cast<INT_U32>(static_cast<INT_S32>(static_cast<INT_S8>(pending_char))));
        pending_char = 0;
        return WM_RESULT_NONE;
    }

    int result = WM_SCREEN_OBJECT::process_input();
    INT_S32 direction;
    // Only the four codes that key_event queues for the arrow keys move the highlight; any other
    // last key returns the base result.
    switch (last_key) {
    case 37:
        direction = GRID_LEFT;
        break;
    case 39:
        direction = GRID_RIGHT;
        break;
    case 38:
        direction = GRID_UP;
        break;
    case 40:
        direction = GRID_DOWN;
        break;
    default:
        return result;
    }
    held_keyboard.get_key();
    if (!grid) return result;
    INT_S16 column = -1, row = -1;
    WM_SCREEN_OBJECT* found = grid->find_neighbour(direction, highlight_column, highlight_row, &column, &row, false);
    // The highlight moves only onto a button that is not already lit. At the grid's edge nothing
    // is found and the highlight stays put.
    if (found && (found->kind_mask & WM_KIND_BUTTON) && !static_cast<WM_BUTTON*>(found)->treat_as_focused) {
        WM_BUTTON* next = static_cast<WM_BUTTON*>(found);
        next->treat_as_focused = 1;
        if (next->visible) next->refresh();
        if (WM_BUTTON* old = key_at(highlight_column, highlight_row)) {
            old->treat_as_focused = 0;
            if (old->visible) old->refresh();
        }
        // The cell that find_neighbour reports becomes the new highlight, so the next arrow key
        // starts from there.
        highlight_row = row;
        highlight_column = column;
    }
    return result;
}

// Applies to every return key in the layout. The button is refreshed before its flag changes.
void WM_KEYBOARD::set_return_enabled(bool on) {
    const INT_S16 row_total = rows_in(layout);
    for (INT_S16 r = 0; r < row_total; ++r)
        for (INT_S16 j = 0; j < keys_in_row(layout, r); ++j) {
            WM_BUTTON* key = key_at(j, r);
            if (!key || key->event_id != WM_KEY_RETURN) continue;
            if (on && !key->enabled) {
                if (key->visible) key->refresh();
                key->enabled = 1;
            } else if (!on && key->enabled) {
                if (key->visible) key->refresh();
                // Clears down so that a return key disabled while pressed does not stay drawn as
                // pressed.
                key->down = 0;
                key->enabled = 0;
            }
        }
}

// True as soon as any one return key is enabled; a layout with no return key gives false.
bool WM_KEYBOARD::is_return_enabled() const {
    const INT_S16 row_total = rows_in(layout);
    for (INT_S16 r = 0; r < row_total; ++r)
        for (INT_S16 j = 0; j < keys_in_row(layout, r); ++j) {
            WM_BUTTON* key = key_at(j, r);
            if (key && key->event_id == WM_KEY_RETURN && key->enabled) return true;
        }
    return false;
}
