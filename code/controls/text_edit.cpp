/*
 * Implements a one-line text edit control whose text, saved copy and hint are kept in string
 * buffers that are zeroed before they are freed. Every constructor funnels into init, which
 * resolves -1 font and gap values, cuts the initial text to max_length and derives the height.
 * Each frame, process_input handles mouse clicks and drag selection, then key_step handles
 * navigation, Delete and Enter, and char_step handles typed characters and Control shortcuts. When
 * the system reports no hardware keyboard, input goes through an on-screen keyboard dialog that is
 * shared by all edits through current_keyboard_dialog and keyboard_dialog_owner.
 * keyboard_text_changed copies that dialog's edit text back into its owner. A selection is a pair
 * of anchor and end indices, with -1 in both meaning none.
 */
#include "controls/text_edit.h"

#include "controls/dialog.h"
#include "controls/keyboard_dialog.h"
#include "foundation/colour.h"
#include "foundation/folder.h"
#include "foundation/text_utils.h"
#include "graphics/geometry.h"
#include "platform/input.h"
#include "platform/sound_buffer.h"
#include "platform/system_info.h"
#include "wm/frame_update.h"
#include "wm/frames.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// At most one keyboard dialog is tracked for all edits. It is set when open_keyboard_dialog
// succeeds and cleared by close_keyboard_dialog, by text_edit_keyboard_dialog_destroyed or by
// reset_text_edit_globals.
WM_DIALOG* current_keyboard_dialog = nullptr;
// 0xFF means not yet asked. init sets it to 1 when get_sys_info reports no hardware keyboard, and
// to 0 otherwise; 1 routes typing and Enter through the on-screen keyboard.
INT_U8 keyboard_dialog_switch = 0xFF;
const KEYBOARD_LAYOUT* default_keyboard_layout = nullptr;
INT_U8 keyboard_slide_mode = 0;
INT_U8 keyboard_key_preview = 0;
VEXO_STRING text_edit_default_hint;
// Builds the keyboard dialog from a request; while it is null, open_keyboard_dialog does nothing.
KEYBOARD_DIALOG_MAKER keyboard_dialog_maker = nullptr;

namespace {

// The edit whose text the keyboard dialog's edit feeds; cleared when that
// edit is destroyed, so the dialog never calls back into a dead one.
WM_TEXT_EDIT* keyboard_dialog_owner = nullptr;

bool is_letter(INT_U16 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(INT_U16 c) { return c >= '0' && c <= '9'; }

// Zeroes a string's whole buffer, then frees it.
void wipe_string(VEXO_STRING* s) {
    // Zeroes the full capacity, not just the text's length, so bytes of any earlier, longer text
    // are cleared too.
    if (s->text && s->capacity > 0) memset(s->text, 0, static_cast<size_t>(s->capacity));
    s->clear();
}

// Room for count characters and a terminator; a moved buffer is wiped
// before it is freed.
bool string_room(VEXO_STRING* s, INT_S32 count) {
    // needed counts the terminator and is raised to minimum_allocation; for example count 5 and
    // minimum 16 give 16. A big enough existing buffer is kept. A new one starts zeroed and takes
    // the old text before the old buffer is wiped. If allocation fails, the string is unchanged
    // and false is returned.
    INT_S32 needed = count + 1;
    if (needed < s->minimum_allocation) needed = s->minimum_allocation;
    if (s->text && s->capacity >= needed) return true;
    char* grown = static_cast<char*>(malloc(static_cast<size_t>(needed)));
    if (!grown) return false;
    memset(grown, 0, static_cast<size_t>(needed));
    if (s->text) memcpy(grown, s->text, strlen(s->text) + 1);
    wipe_string(s);
    s->text = grown;
    s->capacity = needed;
    return true;
}

// s = the first count characters of src, in place where they fit.
void assign_string(VEXO_STRING* s, const char* src, INT_S32 count) {
    // memmove lets src overlap s's own buffer. Everything from count to capacity is zeroed, so the
    // string ends at count. Nothing changes when room cannot be made.
    if (!string_room(s, count)) return;
    memmove(s->text, src, static_cast<size_t>(count));
    memset(s->text + count, 0, static_cast<size_t>(s->capacity - count));
}

bool control_down(KEYBOARD& keyboard) {
    return keyboard.is_key_down(VK_LCONTROL) || keyboard.is_key_down(VK_RCONTROL);
}

bool shift_down(KEYBOARD& keyboard) {
    return keyboard.is_key_down(VK_LSHIFT) || keyboard.is_key_down(VK_RSHIFT);
}

bool alt_down(KEYBOARD& keyboard) {
    // The generic Alt key and both side-specific ones count.
    return keyboard.is_key_down(VK_MENU) || keyboard.is_key_down(VK_LMENU) || keyboard.is_key_down(VK_RMENU);
}

// A gap of -1 means the frame style width of the set's shading type.
INT_S16 gap_of(INT_S16 gap, const WM_STYLE_SET& set) {
    return gap == -1 ? frame_style_width(set.shading_type) : gap;
}

// A font height of -1 means the screen's current font height.
INT_S16 glyph_height_of(const WM_STYLE_SET& set, IMAGE* screen) {
    return set.font_y_sz == -1 ? screen->font_height : set.font_y_sz;
}

} // namespace

// Only packs the arguments. -1 font and gap values stay as given and are resolved later by init.
WM_TEXT_EDIT_SETTINGS text_edit_settings(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 maximum_length,
                                         const char* text, const COLOUR* text_colour, const COLOUR* background_colour,
                                         INT_S8 font, INT_S16 glyph_width, INT_S16 glyph_height, INT_S16 left,
                                         INT_S16 right, INT_S16 top, INT_S16 bottom, WM_EVENT_CALLBACK callback,
                                         PTR_INT_CAST id, void* user) {
    WM_TEXT_EDIT_SETTINGS s;
    s.x = x;
    s.y = y;
    s.width = width;
    s.maximum_length = maximum_length;
    s.text = text;
    s.text_colour = text_colour;
    s.background_colour = background_colour;
    s.font_id = font;
    s.glyph_width = glyph_width;
    s.glyph_height = glyph_height;
    s.left_gap = left;
    s.right_gap = right;
    s.top_gap = top;
    s.bottom_gap = bottom;
    s.callback = callback;
    s.event_id = id;
    s.user_data = user;
    return s;
}

// c != 0 stops strchr from matching the list's terminator, and c < 128 keeps wide values from
// matching after conversion to char.
bool is_file_name_char(INT_U16 c) {
    return is_letter(c) || is_digit(c) || (c != 0 && c < 128 && strchr(" @!#$%()+-.:;=[]_{}~", c) != nullptr);
}

bool is_number_char(INT_U16 c) { return is_digit(c) || c == '.' || c == '+' || c == '-'; }

bool is_name_char(INT_U16 c) { return is_letter(c) || c == ' ' || c == '\'' || c == '-' || c == 127; }

bool is_word_char(INT_U16 c) { return is_letter(c) || c == '\'' || c == '-' || c == 127; }

bool is_name_or_digit_char(INT_U16 c) { return is_name_char(c) || is_digit(c); }

// Construction --------------------------------------------------------------

WM_TEXT_EDIT::WM_TEXT_EDIT(INT_S16 x_, INT_S16 y_, INT_S16 width_, INT_S16 maximum_length, const char* initial,
                           WM_STYLE_SET* style_set, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_SCREEN_OBJECT(style_set ? style_set->visible != 0 : true, callback, id, user) {
    // Without a style set, a default-built set supplies every value and the edit is visible.
    WM_STYLE_SET defaults;
    WM_STYLE_SET* s = style_set ? style_set : &defaults;
    frame_style = s->shading_type;
    const INT_U32 d = s->drawing_flags;
    // A border is recorded only when drawing a border is on together with indent (sunken) or
    // outstanding (raised).
    if ((d & ssf_draw_border) && (d & ssf_indent_border)) flags |= TEXT_EDIT_SUNKEN_BORDER;
    if ((d & ssf_draw_border) && (d & ssf_outstanding_border)) flags |= TEXT_EDIT_RAISED_BORDER;
    if (s->extended_flags & ssef_te_password) flags |= TEXT_EDIT_PASSWORD;
    if (d & ssf_icon_left) flags |= TEXT_EDIT_ICON_LEFT;
    if (d & ssf_icon_right) flags |= TEXT_EDIT_ICON_RIGHT;
    if (d & ssf_icon_top) flags |= TEXT_EDIT_ICON_TOP;
    if (d & ssf_icon_bottom) flags |= TEXT_EDIT_ICON_BOTTOM;
    if (d & ssf_dont_resize_image) flags |= TEXT_EDIT_DONT_RESIZE_IMAGE;
    if (d & ssf_darkened_background) flags |= TEXT_EDIT_DARKENED;
    // init runs before construct_from_style, whose visible colours then replace what init derived.
    // For example, cursor_colour starts as the text colour and becomes the active text colour only
    // when that colour has alpha.
    init(x_, y_, width_, maximum_length, initial, &s->fg_colour, &s->bg_colour, static_cast<INT_S8>(s->font_id),
         s->font_x_sz, s->font_y_sz, s->border_left_gap, s->border_right_gap, s->border_top_gap,
         s->border_bottom_gap);
    construct_from_style(s);
    // Only a caller-given set is kept. has_style then makes the keyboard dialog's edit use it.
    if (style_set) {
        style.copy(*style_set);
        has_style = 1;
    }
}

// A set that already carries images lends its first frame; otherwise the skin is loaded from the
// set's path and file name. Nothing is loaded without an image file name.
void WM_TEXT_EDIT::construct_from_style(WM_STYLE_SET* s) {
    if (s->image_filename) {
        if (s->has_images()) {
            if (s->frames[0]) skin.copy(*s->frames[0]);
        } else {
            skin.load(s->image_path, s->image_filename, 0);
        }
    }
    if (!colour_is_invisible(s->shading_base_colour)) colour = s->shading_base_colour;
    if (!colour_is_invisible(s->active_text_colour)) cursor_colour = s->active_text_colour;
    if (!colour_is_invisible(s->highlight_colour)) selection_colour = s->highlight_colour;
}

WM_TEXT_EDIT::WM_TEXT_EDIT(INT_S16 x_, INT_S16 y_, INT_S16 width_, INT_S16 maximum_length, const char* initial,
                           const COLOUR* text_col, const COLOUR* background_col, INT_S8 font, INT_S16 font_width,
                           INT_S16 font_height, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
                           WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_TEXT_EDIT(text_edit_settings(x_, y_, width_, maximum_length, initial, text_col, background_col, font,
                                      font_width, font_height, left, right, top, bottom, callback, id, user)) {}

// Edits built from settings are always created visible.
WM_TEXT_EDIT::WM_TEXT_EDIT(const WM_TEXT_EDIT_SETTINGS& settings)
    : WM_SCREEN_OBJECT(true, settings.callback, settings.event_id, settings.user_data) {
    init(settings);
}

void WM_TEXT_EDIT::init(INT_S16 x_, INT_S16 y_, INT_S16 width_, INT_S16 maximum_length, const char* initial,
                        const COLOUR* text_col, const COLOUR* background_col, INT_S8 font, INT_S16 font_width,
                        INT_S16 font_height, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom) {
    // Callback, id and user data are left blank here, since the constructors already handed them
    // to the base object.
    init(text_edit_settings(x_, y_, width_, maximum_length, initial, text_col, background_col, font, font_width,
                            font_height, left, right, top, bottom, nullptr, 0, nullptr));
}

void WM_TEXT_EDIT::init(const WM_TEXT_EDIT_SETTINGS& settings) {
    // Asked once per run.
    if (keyboard_dialog_switch == 0xFF) {
        SYS_INFO info;
        memset(&info, 0, sizeof info);
        get_sys_info(&info);
        // Decided once from the system info. No hardware keyboard turns the on-screen keyboard on
        // for every edit initialised afterwards.
        keyboard_dialog_switch = info.hardware_keyboard == 0 ? 1 : 0;
        free_sys_info(&info);
    }
    IMAGE* screen = wm_screen();
    // A -1 font value takes the screen's current font only when a screen exists; without one, -1
    // is stored as is.
    font_id = settings.font_id == -1 && screen ? static_cast<INT_S8>(screen->font_index) : settings.font_id;
    glyph_width = settings.glyph_width == -1 && screen ? screen->font_width : settings.glyph_width;
    glyph_height = settings.glyph_height == -1 && screen ? screen->font_height : settings.glyph_height;
    // A -1 gap becomes frame_width(1).
    left_gap = settings.left_gap == -1 ? frame_width(1) : settings.left_gap;
    right_gap = settings.right_gap == -1 ? frame_width(1) : settings.right_gap;
    top_gap = settings.top_gap == -1 ? frame_width(1) : settings.top_gap;
    bottom_gap = settings.bottom_gap == -1 ? frame_width(1) : settings.bottom_gap;
    x = settings.x;
    y = settings.y;
    width = settings.width;
    // Height is derived rather than given: the top and bottom gaps plus font_height_pixels().
    height = narrow16(top_gap + bottom_gap + font_height_pixels());
    // A negative maximum would cut texts to a negative length.
    read_only = 0;
    // max_length must be set before set_text, which cuts the initial text to it.
    max_length = settings.maximum_length < 0 ? 0 : settings.maximum_length;
    enter_pressed = 0;
    enabled = 1;
    char_filter = nullptr;
    has_style = 0;
    selection_anchor = selection_end = -1;
    set_text(settings.text);
    wipe_string(&hint);
    hint.set("");
    // A missing colour pointer gives colour 0.
    text_colour = settings.text_colour ? *settings.text_colour : 0;
    cursor_colour = text_colour;
    background_colour = settings.background_colour ? *settings.background_colour : 0;
    // The selection colour is made to contrast with the text, and distinct from the background
    // only when that background has alpha.
    colour_contrast(&selection_colour, &text_colour);
    if (!colour_is_invisible(background_colour)) colour_make_distinct(&selection_colour, &background_colour, false);
    button_down = 0;
    drag_x = drag_y = -1;
    notify_changes = 0;
    focusable = 1;
    // The key that led to the edit's creation does not act on it.
    const INT_S32 pending = last_key;
    if (pending == VK_RETURN || pending == VK_END || pending == VK_HOME || pending == VK_LEFT ||
        pending == VK_RIGHT || pending == VK_DELETE) {
        KEYBOARD keyboard;
        keyboard.get_key();
    }
    set_kind(WM_KIND_TEXT_EDIT);
}

// Closes the dialog and then clears ownership, so keyboard_text_changed rejects any later call
// carrying this edit's id. Only the owning edit does this.
WM_TEXT_EDIT::~WM_TEXT_EDIT() {
    if (keyboard_dialog_owner == this) {
        close_keyboard_dialog();
        keyboard_dialog_owner = nullptr;
    }
    skin.release();
    // Text, saved text and hint are zeroed before release.
    wipe_string(&text);
    wipe_string(&saved_text);
    wipe_string(&hint);
    icon.set_size(0, 0);
}

// Text ---------------------------------------------------------------------

void WM_TEXT_EDIT::set_text(const char* new_text) {
    // Null empties the text and puts the cursor at 0. Otherwise the text is cut to max_length and
    // the cursor goes to its end; max 5 and "abcdefg" give "abcde" with cursor 5. keep_inside then
    // clamps any selection to the new length.
    if (!new_text) {
        assign_string(&text, "", 0);
        cursor = 0;
    } else {
        INT_S32 n = static_cast<INT_S32>(strlen(new_text));
        if (n > max_length) n = max_length;
        assign_string(&text, new_text, n);
        cursor = narrow16(text.length());
    }
    keep_inside();
    show(false);
}

// Values below 1 are ignored. A smaller limit cuts off the tail and moves the cursor to the new
// end.
void WM_TEXT_EDIT::set_max_length(INT_S16 n) {
    if (n < 1) return;
    max_length = n;
    if (text.length() > n) {
        remove_chars(n, text.length() - n);
        cursor = n;
    }
    keep_inside();
    show(false);
}

// Clamps the cursor to 0..length and both selection ends to length. A selection whose ends meet
// becomes -1,-1, the no-selection state.
void WM_TEXT_EDIT::keep_inside() {
    const INT_S16 len = narrow16(text.length());
    if (cursor > len) cursor = len;
    if (cursor < 0) cursor = 0;
    if (has_selection()) {
        if (selection_anchor > len) selection_anchor = len;
        if (selection_end > len) selection_end = len;
        if (selection_anchor == selection_end) selection_anchor = selection_end = -1;
    }
}

// position may equal the length, which appends. The memmove shifts the tail, terminator included,
// by count. Only room is checked here; the length limit is left to the callers, char_step and
// paste, which check max_length first.
void WM_TEXT_EDIT::insert_chars(INT_S32 position, const char* chars, INT_S32 count) {
    const INT_S32 len = text.length();
    if (count <= 0 || position < 0 || position > len) return;
    if (!string_room(&text, len + count)) return;
    memmove(text.text + position + count, text.text + position, static_cast<size_t>(len - position + 1));
    memcpy(text.text + position, chars, static_cast<size_t>(count));
}

// The range must lie inside the text. For example "abcdef" with first 1 and count 2 gives "adef",
// and the two old trailing bytes are zeroed.
void WM_TEXT_EDIT::remove_chars(INT_S32 first, INT_S32 count) {
    const INT_S32 len = text.length();
    if (count <= 0 || first < 0 || first + count > len) return;
    memmove(text.text + first, text.text + first + count, static_cast<size_t>(len - first - count + 1));
    // The bytes behind the new end held characters.
    memset(text.text + len - count, 0, static_cast<size_t>(count));
}

// Does nothing on an empty text or when the whole text is already selected.
void WM_TEXT_EDIT::select_all() {
    const INT_S16 len = narrow16(text.length());
    if (len == 0 || (selection_anchor == 0 && selection_end == len)) return;
    selection_anchor = 0;
    selection_end = len;
    show(false);
}

void WM_TEXT_EDIT::clear_selection() {
    if (!has_selection()) return;
    show(false);
    selection_anchor = selection_end = -1;
}

// lo and hi order the two ends whatever the drag direction. A cursor past lo moves left by the
// part of the selection before it: selection 2..6 with cursor 6 leaves cursor 2, and cursor 8
// becomes 4.
void WM_TEXT_EDIT::remove_selection() {
    if (!has_selection()) return;
    const INT_S16 lo = selection_anchor < selection_end ? selection_anchor : selection_end;
    const INT_S16 hi = selection_anchor < selection_end ? selection_end : selection_anchor;
    remove_chars(lo, hi - lo);
    if (cursor > lo) cursor = narrow16(cursor - ((cursor < hi ? cursor : hi) - lo));
    clear_selection();
    keep_inside();
}

// Control codes and 127 are always refused; the filter, when set, decides the rest.
bool WM_TEXT_EDIT::accepts_character(INT_U8 c) const {
    if (c < 32 || c == 127) return false;
    return !char_filter || char_filter(c);
}

// Notification ---------------------------------------------------------------

int WM_TEXT_EDIT::notify() {
    // Returns 0 without a callback. Otherwise it plays the click sound when loaded and returns the
    // callback's result.
    if (!event_callback) return 0;
    if (click_sound && click_sound->loaded) click_sound->play();
    return event_callback(this, event_id, user_data);
}

// The result is kept in pass_result, which process_input returns at its end.
void WM_TEXT_EDIT::notify_change() { pass_result = notify(); }

// Focus --------------------------------------------------------------------

bool WM_TEXT_EDIT::can_take_focus() { return enabled && focusable; }

// Acts only on a fresh gain of focus. It selects all unless the on-screen keyboard is wanted but
// not open, and records the text in saved_text for Control+Z to restore.
void WM_TEXT_EDIT::take_focus() {
    const bool was_focus = focus_object == this;
    WM_SCREEN_OBJECT::take_focus();
    if (was_focus || focus_object != this) return;
    // Typing then replaces the whole text.
    if (!(keyboard_dialog_switch == 1 && !current_keyboard_dialog)) select_all();
    assign_string(&saved_text, text.c_str(), text.length());
}

// Input --------------------------------------------------------------------

int WM_TEXT_EDIT::process_input() {
    pass_result = 0;
    // The dialog hid itself with its own Close button.
    if (current_keyboard_dialog && !current_keyboard_dialog->visible) close_keyboard_dialog();
    // The selection is dropped for password edits and for edits without focus.
    if (has_selection() && (is_password() || focus_object != this)) clear_selection();
    if (!enabled || !visible) {
        drag_x = drag_y = -1;
        return 0;
    }
    // A non-zero result from the base class ends processing here.
    const int base = WM_SCREEN_OBJECT::process_input();
    if (base != 0) return base;
    const INT_S16 px = mouse_x;
    const INT_S16 py = mouse_y;
    const INT_U8 left = (wm_mouse_buttons() & 1) ? 1 : 0;
    KEYBOARD keyboard;
    // Only a change of the left button acts. A release ends a drag. A press inside takes focus,
    // and if the edit already had focus and was writable, the cursor moves to the click point. On
    // an unfocused edit, take_focus's select-all stays in place.
    if (left != button_down) {
        button_down = left;
        if (!left) {
            drag_x = drag_y = -1;
        } else if (contains_point(px, py)) {
            const bool was_editing = !read_only && focus_object == this;
            take_focus();
            if (was_editing) {
                clear_selection();
                cursor = index_at(px, py);
                show(false);
            }
            key_buffer_last = -1;
            if (keyboard_dialog_switch == 1 && !current_keyboard_dialog) open_keyboard_dialog();
        }
    }
    // 7.-10.
    if (focus_object == this) {
        // Read-only edits still get char_step, so copy and select-all work there; char_step itself
        // refuses edits.
        if (!read_only) {
            if (left) drag_step(px, py);
            key_step();
        }
        char_step();
    }
    // The cursor shape is recorded in wm_system only when wm_set_cursor_shape reports success.
    if (contains_point(px, py) && cursor_shapes_enabled && wm_system && wm_set_cursor_shape(5, true))
        wm_system->cursor_shape = 5;
    return pass_result;
}

// The first in-bounds point of a drag becomes its origin. Movement selects from the origin's index
// to the current one and puts the cursor there. Coming back to the origin's index clears the
// selection.
void WM_TEXT_EDIT::drag_step(INT_S16 px, INT_S16 py) {
    if (!contains_point(px, py)) return;
    if (drag_x == -1 && drag_y == -1) {
        drag_x = px;
        drag_y = py;
    }
    if (px == drag_x && py == drag_y) return;
    if (!has_selection()) selection_anchor = index_at(drag_x, drag_y);
    selection_end = cursor = index_at(px, py);
    if (selection_end == selection_anchor) selection_anchor = selection_end = -1;
    show(false);
}

// With shift, the anchor is taken from the cursor before it moves; without shift, any selection is
// dropped. Control+Left in "ab cd" from 5 steps to 4, then on to 2, the space. Control+Right from
// 0 stops at 2.
void WM_TEXT_EDIT::move_cursor_key(INT_S32 key, bool shift, bool control) {
    const INT_S16 len = narrow16(text.length());
    if (shift && !has_selection()) selection_anchor = cursor;
    if (key == VK_HOME || key == VK_END) {
        cursor = key == VK_HOME ? 0 : len;
    } else if (key == VK_LEFT) {
        if (control) {
            // At least one step, then on to just before a space.
            if (cursor > 0)
                do --cursor;
                while (cursor > 0 && text.text[cursor] != ' ');
        } else if (cursor > 0) {
            --cursor;
        }
    } else {
        if (control) {
            if (cursor < len)
                do ++cursor;
                while (cursor < len && text.text[cursor] != ' ');
        } else if (cursor < len) {
            ++cursor;
        }
    }
    if (shift) {
        selection_end = cursor;
        if (selection_end == selection_anchor) selection_anchor = selection_end = -1;
    } else {
        clear_selection();
    }
}

// Only the four navigation keys, Delete and Enter are consumed with get_key; other keys are not
// consumed here.
void WM_TEXT_EDIT::key_step() {
    const INT_S32 key = last_key;
    KEYBOARD keyboard;
    switch (key) {
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
        keyboard.get_key();
        // Password edits consume navigation keys without moving the cursor.
        if (is_password()) return;
        move_cursor_key(key, shift_down(keyboard), control_down(keyboard));
        show(false);
        return;
    case VK_DELETE:
        keyboard.get_key();
        // While the on-screen keyboard is wanted but not open, Delete is consumed and ignored.
        if (keyboard_dialog_switch == 1 && !current_keyboard_dialog) return;
        if (has_selection()) {
            remove_selection();
        } else if (cursor < text.length()) {
            remove_chars(cursor, 1);
        } else {
            return;
        }
        notify_if_wanted();
        show(false);
        return;
    case VK_RETURN:
        // Acts once the key is up again.
        if (keyboard.is_key_down(VK_RETURN)) return;
        keyboard.get_key();
        // With the on-screen keyboard in use, the first Enter opens it. An Enter while it is open
        // closes it and is then reported as Enter.
        if (keyboard_dialog_switch == 1) {
            if (!current_keyboard_dialog) {
                open_keyboard_dialog();
                return;
            }
            close_keyboard_dialog();
        }
        // enter_pressed is set only during the callback, so the callback can tell Enter apart from
        // a text change.
        enter_pressed = 1;
        notify_change();
        enter_pressed = 0;
        show(false);
        return;
    default:
        return;
    }
}

void WM_TEXT_EDIT::char_step() {
    KEYBOARD keyboard;
    const INT_U8 c = keyboard.get_char();
    if (c == 0) return;
    // While the on-screen keyboard is wanted but not open, typed characters are dropped.
    if (keyboard_dialog_switch == 1 && !current_keyboard_dialog) return;
    const bool editable = !read_only;
    const bool control = control_down(keyboard);
    // Backspace removes the selection, or else the character before the cursor. At position 0 with
    // no selection, nothing happens and nothing is notified.
    if (c == 8) {
        if (!editable) return;
        if (has_selection()) {
            remove_selection();
        } else if (cursor > 0) {
            remove_chars(cursor - 1, 1);
            --cursor;
        } else {
            return;
        }
        notify_if_wanted();
        show(false);
        return;
    }
    if (control && c >= 'a' && c <= 'z' && !alt_down(keyboard)) {
        // Control+letter arrives as the letter: only the shortcuts act, no
        // letter is typed.
        switch (c) {
        case 'c':
        case 'x': {
            // A password never reaches the clipboard.
            if (!has_selection() || is_password()) return;
            if (c == 'x' && !editable) return;
            const INT_S16 lo = selection_anchor < selection_end ? selection_anchor : selection_end;
            const INT_S16 hi = selection_anchor < selection_end ? selection_end : selection_anchor;
            VEXO_STRING selected = text.substring(lo, hi - 1);
            selected.copy_to_clipboard();
            if (c == 'x') {
                remove_selection();
                notify_if_wanted();
                show(false);
            }
            return;
        }
        case 'v':
            if (editable) paste();
            return;
        case 'a':
            select_all();
            show(false);
            return;
        case 'z':
            if (!editable) return;
            {
                // saved_text is replaced when set_text shows the edit; copy it.
                VEXO_STRING restore;
                assign_string(&restore, saved_text.c_str(), saved_text.length());
                set_text(restore.c_str());
                wipe_string(&restore);
            }
            select_all();
            notify_if_wanted();
            show(false);
            return;
        default:
            return;
        }
    }
    if (!editable || c < 32 || c == 127) return;
    // Insert.
    if (char_filter && !char_filter(c)) return;
    // The selection is replaced before the length check, so typing over a selection in a full edit
    // removes it even when the character then does not fit.
    if (has_selection()) {
        remove_selection();
        show(false);
    }
    // A full text drops the character.
    if (text.length() >= max_length) return;
    const char one = static_cast<char>(c);
    insert_chars(cursor, &one, 1);
    ++cursor;
    notify_if_wanted();
    show(false);
}

// Removes the selection first. Notifies if a selection was removed or characters were added, even
// when the clipboard is empty.
void WM_TEXT_EDIT::paste() {
    const bool had_selection = has_selection();
    remove_selection();
    VEXO_STRING clip;
    INT_S32 added = 0;
    if (clip.paste_from_clipboard()) {
        // Pasted characters meet the rules of typed ones. A line holds 8-bit
        // characters only, so one beyond them (a wide-character run of the
        // pasted text) is dropped like any other character it refuses.
        INT_S32 kept = 0;
        std::vector<INT_U32> characters = internal_text_characters(clip.text);
        for (INT_U32 character : characters) {
            if (character > 0xFF) continue;
            const INT_U8 c = static_cast<INT_U8>(character);
            if (accepts_character(c)) clip.text[kept++] = static_cast<char>(c);
        }
        // The decoded characters are zeroed before the vector is freed.
        std::fill(characters.begin(), characters.end(), 0u);
        const INT_S32 room = max_length - text.length();
        // added is the number kept, clipped to the room left and never negative: max 10, length 8
        // and kept 5 give 2.
        added = kept < room ? kept : (room > 0 ? room : 0);
        insert_chars(cursor, clip.text, added);
        cursor = narrow16(cursor + added);
        wipe_string(&clip);
    }
    if (had_selection || added > 0) notify_if_wanted();
    show(false);
}

// The on-screen keyboard ---------------------------------------------------

void WM_TEXT_EDIT::open_keyboard_dialog() {
    // The dialog is sized for 22 key widths across and 8 key rows plus a title row. Each key is as
    // wide as "W" plus its gaps, with the background's border and cell gaps around them. A key
    // font id of 255 is passed as -1.
    if (current_keyboard_dialog || keyboard_dialog_switch != 1 || !keyboard_dialog_maker) return;
    if (!wm_system || !wm_system->current_screen) return;
    IMAGE* screen = wm_screen();
    if (!screen) return;
    init_dialog_style_sets();
    WM_STYLE_SET key_style;
    key_style.copy(dialog_button_style);
    const WM_STYLE_SET& b = dialog_background_style;
    const WM_STYLE_SET& t = dialog_title_style;
    const WM_STYLE_SET& k = key_style;
    const INT_S32 w_key = screen->text_width(k.font_id == 255 ? -1 : k.font_id, k.font_x_sz, k.font_y_sz, "W", -1,
                                             false);
    INT_S32 w = b.border_left_gap + b.border_right_gap + b.cell_left_gap + b.cell_right_gap +
                22 * (gap_of(k.border_left_gap, k) + gap_of(k.border_right_gap, k) + w_key);
    INT_S32 h = b.border_bottom_gap + b.cell_bottom_gap +
                8 * (gap_of(k.border_top_gap, k) + gap_of(k.border_bottom_gap, k) + glyph_height_of(k, screen)) +
                gap_of(t.border_top_gap, t) + gap_of(t.border_bottom_gap, t) + glyph_height_of(t, screen);
    // The size is at least the edit's own and at most the screen's.
    if (w < width) w = width;
    const INT_S16 screen_w = wm_system->current_screen->get_width();
    const INT_S16 screen_h = wm_system->current_screen->get_height();
    if (w >= screen_w) w = screen_w;
    if (h < height) h = height;
    if (h >= screen_h) h = screen_h;

    KEYBOARD_DIALOG_REQUEST request;
    request.x = request.y = -1;
    request.width = narrow16(w);
    request.height = narrow16(h);
    request.title = "Keyboard";
    request.initial_text = text.c_str();
    request.max_length = max_length;
    request.edit_callback = keyboard_text_changed;
    // This edit travels as the edit id, so keyboard_text_changed can find its owner.
    request.edit_id = reinterpret_cast<PTR_INT_CAST>(this);
    request.edit_user = nullptr;
    request.key_style = &key_style;
    // The dialog's edit uses this edit's style when it has one, else the key style.
    request.edit_style = has_style ? &style : &key_style;
    request.layout = default_keyboard_layout;
    request.notify = keyboard_slide_mode ? 2 : 5;
    request.close_removes = 0;
    request.slide_press = keyboard_slide_mode;
    request.key_preview = keyboard_key_preview;
    request.password = is_password() ? 1 : 0;
    WM_DIALOG* dialog = keyboard_dialog_maker(request);
    // If no dialog is made, the globals stay untouched.
    if (!dialog) return;
    current_keyboard_dialog = dialog;
    keyboard_dialog_owner = this;
    wm_system->current_screen->add_popup(dialog, false);
}

void WM_TEXT_EDIT::close_keyboard_dialog() {
    // The global is cleared before anything else. A dialog no longer among the open popups is left
    // alone.
    WM_DIALOG* dialog = current_keyboard_dialog;
    if (!dialog) return;
    current_keyboard_dialog = nullptr;
    if (!is_open_popup(dialog)) return;
    if (dialog->visible) {
        dialog->close(true);
    } else if (popup_list_remove(dialog)) {
        // Hidden by its own button: a close would find nothing to do, so it
        // leaves the list here.
        if (!dialog->persistent) delete dialog;
    }
}

// Rejects calls for any edit other than the current owner, so an id from a destroyed edit is
// ignored. Only a text edit sender's text is copied, and set_text cuts it to the owner's
// max_length. The owner's callback runs only with notify_changes set.
int WM_TEXT_EDIT::keyboard_text_changed(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* /*user*/) {
    WM_TEXT_EDIT* owner = reinterpret_cast<WM_TEXT_EDIT*>(id);
    if (!owner || owner != keyboard_dialog_owner) return 0;
    if (!object || !(object->kind_mask & WM_KIND_TEXT_EDIT)) return 0;
    owner->set_text(static_cast<WM_TEXT_EDIT*>(object)->text.c_str());
    return owner->notify_changes ? owner->notify() : 0;
}

void text_edit_keyboard_dialog_destroyed(WM_SCREEN_OBJECT* dialog) {
    if (dialog && dialog == current_keyboard_dialog) current_keyboard_dialog = nullptr;
}

// Setting keyboard_dialog_switch back to 0xFF makes the next init ask the system again.
void reset_text_edit_globals() {
    current_keyboard_dialog = nullptr;
    keyboard_dialog_owner = nullptr;
    keyboard_dialog_switch = 0xFF;
    keyboard_slide_mode = 0;
    keyboard_key_preview = 0;
    text_edit_default_hint.set("");
}

// Skins --------------------------------------------------------------------

bool WM_TEXT_EDIT::load_skin(const char* folder_text, const char* name, WM_STYLE_SET* style_set) {
    // Images in a style set take precedence over folder and name. A null name releases the skin
    // and reports false. Otherwise the result is whether the skin ended up with an image.
    if (style_set && style_set->has_images()) {
        skin.release();
        if (style_set->frames[0]) skin.copy(*style_set->frames[0]);
        return skin.has_image();
    }
    if (!name) {
        release_skin();
        return false;
    }
    skin.load(folder_text, name, 0);
    return skin.has_image();
}

// Without a folder, the null folder text is passed on. Otherwise the folder's portable path is
// written into a 2049-byte buffer first.
bool WM_TEXT_EDIT::load_skin_in_folder(const FOLDER* folder, const char* name, WM_STYLE_SET* style_set) {
    if (!folder) return load_skin(nullptr, name, style_set);
    char path[2049];
    folder->get_portable_path(path);
    return load_skin(path, name, style_set);
}

void WM_TEXT_EDIT::release_skin() { skin.release(); }
