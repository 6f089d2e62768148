// Single-line text edits: one 8-bit text with a cursor, a selection, a
// maximum length and an optional character filter, shown plainly or as stars
// (password display), styled from a style set (colours, font, gaps, border or
// skin). Changes and the Enter key reach the owner through the event
// callback; Control+A/C/V/X/Z work with the system clipboard. On a machine
// without a hardware keyboard a press opens the on-screen keyboard dialog
// (keyboard_dialog.h), whose own edit feeds this one.
//
// Selected characters run from min(anchor, end) to max(anchor, end) - 1; a
// selection whose ends meet is dropped at once. The text never holds more
// than the maximum length, and the cursor and selection always lie inside it.
#ifndef VEXO_TEXT_EDIT_H
#define VEXO_TEXT_EDIT_H

#include "common/vexo_types.h"
#include "foundation/vexo_string.h"
#include "graphics/image.h"
#include "graphics/skin_frame.h"
#include "wm/screen_object.h"
#include "wm/style_set.h"

class FOLDER;
class WM_DIALOG;
struct KEYBOARD_LAYOUT;

// True when the character is accepted.
typedef bool (*WM_CHAR_FILTER)(INT_U16 character);

// Letters, digits, space and @ ! # $ % ( ) + - . : ; = [ ] _ { } ~
bool is_file_name_char(INT_U16 character);
// Digits and . + -
bool is_number_char(INT_U16 character);
// Letters, space, apostrophe, hyphen and 127.
bool is_name_char(INT_U16 character);
// Letters, apostrophe, hyphen and 127.
bool is_word_char(INT_U16 character);
// Letters, digits, space, apostrophe, hyphen and 127.
bool is_name_or_digit_char(INT_U16 character);

// WM_TEXT_EDIT_FLAGS, from the style set's bits.
const INT_U16 TEXT_EDIT_SUNKEN_BORDER = 0x1;     // ssf_draw_border with ssf_indent_border
const INT_U16 TEXT_EDIT_RAISED_BORDER = 0x2;     // ssf_draw_border with ssf_outstanding_border
const INT_U16 TEXT_EDIT_PASSWORD = 0x4;          // ssef_te_password
const INT_U16 TEXT_EDIT_ICON_LEFT = 0x8;         // ssf_icon_left
const INT_U16 TEXT_EDIT_ICON_RIGHT = 0x10;       // ssf_icon_right
const INT_U16 TEXT_EDIT_ICON_TOP = 0x20;         // ssf_icon_top
const INT_U16 TEXT_EDIT_ICON_BOTTOM = 0x40;      // ssf_icon_bottom
const INT_U16 TEXT_EDIT_DONT_RESIZE_IMAGE = 0x80; // ssf_dont_resize_image
const INT_U16 TEXT_EDIT_DARKENED = 0x100;        // ssf_darkened_background

// The explicit values a text edit is built from (init and the explicit
// constructor); -1 stands for the default, null colours for none.
struct WM_TEXT_EDIT_SETTINGS {
    INT_S16 x = 0;
    INT_S16 y = 0;
    INT_S16 width = 0;
    INT_S16 maximum_length = 0;
    const char* text = nullptr;
    const COLOUR* text_colour = nullptr;
    const COLOUR* background_colour = nullptr;
    INT_S8 font_id = -1;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    INT_S16 left_gap = -1;
    INT_S16 right_gap = -1;
    INT_S16 top_gap = -1;
    INT_S16 bottom_gap = -1;
    // Not used by init.
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    void* user_data = nullptr;
};

// The record of the explicit values, in the order of the positional forms.
WM_TEXT_EDIT_SETTINGS text_edit_settings(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 maximum_length,
                                         const char* text, const COLOUR* text_colour, const COLOUR* background_colour,
                                         INT_S8 font, INT_S16 glyph_width, INT_S16 glyph_height, INT_S16 left,
                                         INT_S16 right, INT_S16 top, INT_S16 bottom, WM_EVENT_CALLBACK callback,
                                         PTR_INT_CAST id, void* user);

class WM_TEXT_EDIT : public WM_SCREEN_OBJECT {
public:
    VEXO_STRING text;
    // Drawn in relief while the text is empty.
    VEXO_STRING hint;
    // The text when the edit last took the focus; Control+Z restores it.
    VEXO_STRING saved_text;
    INT_S16 max_length = 1;
    // Index 0..length before which the cursor stands.
    INT_S16 cursor = 0;
    // 1 only while the event callback runs for the Enter key.
    INT_U8 enter_pressed = 0;
    WM_CHAR_FILTER char_filter = nullptr;
    INT_U8 read_only = 0;
    // 0: no input, no focus, text in relief.
    INT_U8 enabled = 1;
    COLOUR text_colour = 0;
    // Fill, border base and the stars' second colour.
    COLOUR background_colour = 0;
    COLOUR cursor_colour = 0;
    COLOUR selection_colour = 0;
    // The left button as the previous input pass saw it.
    INT_U8 button_down = 0;
    // 1: every change of the text calls notify.
    INT_U8 notify_changes = 0;
    INT_S8 font_id = -1;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    INT_S16 left_gap = 0;
    INT_S16 right_gap = 0;
    INT_S16 top_gap = 0;
    INT_S16 bottom_gap = 0;
    // -1, -1 = no selection.
    INT_S16 selection_anchor = -1;
    INT_S16 selection_end = -1;
    // Where the current press began; -1, -1 = none.
    INT_S16 drag_x = -1;
    INT_S16 drag_y = -1;
    // The edit's own copy of its style set.
    WM_STYLE_SET style;
    INT_U8 has_style = 0;
    // WM_TEXT_EDIT_FLAGS.
    INT_U16 flags = 0;
    // Drawn inside the rectangle when not empty; owners fill it.
    IMAGE icon;
    // Drawn instead of background and border when it has an image.
    SKIN_FRAME skin;

    // The height follows from the font and the gaps.
    WM_TEXT_EDIT(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 maximum_length, const char* initial,
                 WM_STYLE_SET* style_set, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user);
    // From explicit values (-1 = default), as init.
    WM_TEXT_EDIT(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 maximum_length, const char* initial,
                 const COLOUR* text_col, const COLOUR* background_col, INT_S8 font, INT_S16 font_width,
                 INT_S16 font_height, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
                 WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user);
    explicit WM_TEXT_EDIT(const WM_TEXT_EDIT_SETTINGS& settings);
    // Releases the skin and wipes every copy of the text it held.
    ~WM_TEXT_EDIT() override;

    int process_input() override;
    bool can_take_focus() override;
    void take_focus() override;
    void draw_content() override;
    // Null = ""; cut to the maximum length; the cursor goes to the end.
    virtual void set_text(const char* new_text);
    // The character index under a point; the single-line edit reads x only.
    virtual INT_S16 index_at(INT_S16 px, INT_S16 py);

    // Every field from explicit values; -1 = default.
    void init(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 maximum_length, const char* initial,
              const COLOUR* text_col, const COLOUR* background_col, INT_S8 font, INT_S16 font_width,
              INT_S16 font_height, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom);
    void init(const WM_TEXT_EDIT_SETTINGS& settings);
    // n < 1 is ignored; a longer text is cut.
    void set_max_length(INT_S16 n);
    void select_all();
    void clear_selection();
    bool has_selection() const { return selection_anchor >= 0 && selection_end >= 0; }
    bool is_password() const { return (flags & TEXT_EDIT_PASSWORD) != 0; }

    bool load_skin(const char* folder_text, const char* name, WM_STYLE_SET* style_set);
    bool load_skin_in_folder(const FOLDER* folder, const char* name, WM_STYLE_SET* style_set);
    void release_skin();
    bool has_skin() const { return skin.has_image(); }

    // Plays click_sound, then the event callback; its result (0 without).
    int notify();

    // The on-screen keyboard link.
    void open_keyboard_dialog();
    void close_keyboard_dialog();
    // Event callback of the keyboard dialog's own edit; id carries the
    // edit that opened the dialog.
    static int keyboard_text_changed(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user);

    // The first character drawn, so that the cursor stays in view.
    INT_S16 first_visible();

protected:
    // Whether a typed or pasted character may enter the text (the printable
    // range and the filter).
    virtual bool accepts_character(INT_U8 c) const;
    // Font values with -1 resolved to the screen image's.
    INT_S16 font_slot() const;
    INT_S16 font_height_pixels() const;
    INT_S16 width_of(const char* s, INT_S32 count);
    // The removal step of Delete, Backspace, cut, typing and paste.
    void remove_selection();
    // Every typed-character and key step notification goes through here, so
    // the pass can answer the last result.
    void notify_change();
    void notify_if_wanted() {
        if (notify_changes) notify_change();
    }
    // Characters in place: old bytes are wiped, never left in freed memory.
    void insert_chars(INT_S32 position, const char* chars, INT_S32 count);
    void remove_chars(INT_S32 first, INT_S32 count);
    // Cursor and selection back inside the text.
    void keep_inside();
    // Draws the background, border and icon (shared with the box).
    void draw_background(bool darkened_allowed);

    int pass_result = 0;

private:
    void construct_from_style(WM_STYLE_SET* style_set);
    void drag_step(INT_S16 px, INT_S16 py);
    void key_step();
    void char_step();
    void paste();
    void move_cursor_key(INT_S32 key, bool shift, bool control);
};

// State shared by every text edit.
// The open on-screen keyboard dialog; at most one exists.
extern WM_DIALOG* current_keyboard_dialog;
// 0xFF not yet asked, 1 the machine has no hardware keyboard (the on-screen
// keyboard is needed), 0 it has one.
extern INT_U8 keyboard_dialog_switch;
// Handed to the keyboard dialog; null until the on-screen keyboard supplies
// the full five-row PC layout.
extern const KEYBOARD_LAYOUT* default_keyboard_layout;
// Choose the keyboard flags handed to the dialog: notify 5 without slide
// mode, else 2 with slide press on; key preview as set.
extern INT_U8 keyboard_slide_mode;
extern INT_U8 keyboard_key_preview;
// Drawn by an empty edit whose own hint is empty.
extern VEXO_STRING text_edit_default_hint;

// The keyboard dialog calls this from its destructor, so no edit keeps a
// pointer to it.
void text_edit_keyboard_dialog_destroyed(WM_SCREEN_OBJECT* dialog);
// The shared state back to its start values (the dialog, if any, is only
// forgotten). For tests.
void reset_text_edit_globals();

#endif
