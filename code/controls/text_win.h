// Text windows: a read-only, word-wrapped, scrolling view of the last lines
// it was given. Lines (each a text, an attached string and a colour) are kept
// in a ring; each is wrapped at once into display rows, kept in a second ring
// of the same size, that point into the line's text. A vertical scroll bar
// grows at the right edge once the rows no longer fit. With selection on, a
// drag selects characters across rows; a click on a row whose line carries
// an attached string reports that string through the event callback.
#ifndef VEXO_TEXT_WIN_H
#define VEXO_TEXT_WIN_H

#include "foundation/parameter.h"
#include "graphics/skin_frame.h"
#include "wm/screen_object.h"
#include "wm/style_set.h"

#include <cstdint>

class FOLDER;
class WM_SCROLLBAR;

struct TEXT_WIN_LINE {
    // Owned copies; null while the slot is empty. The attachment is "" when
    // none was given.
    char* text;
    char* attachment;
    COLOUR colour;
};

struct TEXT_WIN_ROW {
    // Into the line's text where the row starts; null = empty slot.
    const char* text;
    const char* attachment;
    COLOUR colour;
    INT_S16 length;
};

// WM_TEXT_WIN_FLAGS, and the style-set bit each comes from.
const INT_U16 TEXT_WIN_SUNKEN_BORDER = 0x1;   // ssf_draw_border with ssf_indent_border
const INT_U16 TEXT_WIN_RAISED_BORDER = 0x2;   // ssf_draw_border with ssf_outstanding_border
const INT_U16 TEXT_WIN_LEFT = 0x4;            // ssf_left_justify_text
const INT_U16 TEXT_WIN_RIGHT = 0x8;           // ssf_right_justify_text (neither: centred)
const INT_U16 TEXT_WIN_TOP = 0x10;            // ssf_top_align_text
const INT_U16 TEXT_WIN_BOTTOM = 0x20;         // ssf_bottom_align_text (neither: centred)
const INT_U16 TEXT_WIN_DARKENED = 0x40;       // ssf_darkened_background
const INT_U16 TEXT_WIN_HFADING = 0x80;        // ssf_hfading
const INT_U16 TEXT_WIN_VFADING = 0x100;       // ssf_vfading
const INT_U16 TEXT_WIN_SHADOW = 0x200;        // ssf_shadow_text
const INT_U16 TEXT_WIN_INSET = 0x400;         // ssf_inset_text
const INT_U16 TEXT_WIN_CHISELED = 0x800;      // ssf_chiseled_text
const INT_U16 TEXT_WIN_REFLECT = 0x1000;      // ssf_reflect_text

// The explicit form of a text window: a sunken, left-justified window with
// a plain vertical scroll bar of the given width and colours (null: the
// style set's defaults).
struct WM_TEXT_WIN_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    // Added to the frame width on every side.
    INT_S16 extra_margin = 0;
    INT_S16 capacity = 0;
    INT_S16 scroll_bar_width = 0;
    const COLOUR* scroll_bar_active_colour = nullptr;
    const COLOUR* scroll_bar_background_colour = nullptr;
    const COLOUR* scroll_bar_foreground_colour = nullptr;
    bool selectable = false;
    bool visible = true;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    void* user_data = nullptr;
};

// The values of WM_TEXT_WIN::setup; -1, or 255 for the font, stands for the
// default, null colours for none.
struct WM_TEXT_WIN_SETUP {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    INT_S16 capacity = 0;
    bool selectable = false;
    const COLOUR* background_colour = nullptr;
    const COLOUR* second_colour = nullptr;
    INT_U8 font_id = 255;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    // WM_TEXT_WIN_FLAGS.
    INT_U16 style = 0;
    INT_U16 frame_mask = 0;
    // Copied; null keeps the current one.
    WM_STYLE_SET* scroll_bar_style = nullptr;
    INT_S16 left_margin = -1;
    INT_S16 right_margin = -1;
    INT_S16 top_margin = -1;
    INT_S16 bottom_margin = -1;
};

class WM_TEXT_WIN : public WM_SCREEN_OBJECT {
public:
    // Rings of capacity entries, owned.
    TEXT_WIN_LINE* lines = nullptr;
    TEXT_WIN_ROW* rows = nullptr;
    // A child; made when the rows first overflow, deleted by resize and clear.
    WM_SCROLLBAR* scroll_bar = nullptr;
    // Rows scrolled back from the newest; bound to the scroll bar.
    PARAMETER scroll_position;
    double slider_scale = 1.0;
    INT_S16 next_row = 0;
    INT_S16 row_count = 0;
    INT_S16 next_line = 0;
    INT_S16 line_count = 0;
    // Pixels the slider loses per row held beyond the window.
    double slider_shrink = 0.0;
    // Whole rows shown, minus 1.
    INT_S16 last_row = 0;
    INT_S16 capacity = 0;
    // The clicked row's attachment while the event callback runs.
    const char* clicked_attachment = nullptr;
    // Owners set it: the view stays on the oldest row.
    INT_U8 keep_top = 0;
    INT_U8 selectable = 0;
    INT_U8 left_down = 0;
    INT_U8 right_down = 0;
    INT_U8 left_click = 0;
    INT_U8 right_click = 0;
    INT_S16 press_x = 0;
    INT_S16 press_y = 0;
    // -1 once a drag started the selection.
    INT_S16 press_row = 0;
    // Inclusive; rows are ring indices; -1 = no selection.
    INT_S16 selection_start_row = -1;
    INT_S16 selection_start_column = -1;
    INT_S16 selection_end_row = -1;
    INT_S16 selection_end_column = -1;
    INT_S16 anchor_row = 0;
    INT_S16 anchor_column = 0;
    COLOUR background_colour = COLOUR_INVISIBLE;
    COLOUR second_colour = COLOUR_INVISIBLE;
    INT_U8 font_id = 255;
    INT_S16 glyph_width = -1;
    // Also the row height.
    INT_S16 glyph_height = -1;
    INT_S16 left_margin = -1;
    INT_S16 right_margin = -1;
    INT_S16 top_margin = -1;
    INT_S16 bottom_margin = -1;
    INT_U16 style = 0;
    // Edge mask of the border; bits 4 to 7 round the background's corners.
    INT_U16 frame_mask = 0;
    SKIN_FRAME background_skin;
    // Its scrollbar_button_width is the scroll bar's width.
    WM_STYLE_SET scrollbar_style;

    // From style sets.
    WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* text_style,
                WM_STYLE_SET* scroll_style, INT_S16 capacity, bool selectable, WM_EVENT_CALLBACK callback,
                PTR_INT_CAST id, void* user);
    // From explicit values: a sunken, left-justified window with a plain
    // vertical scroll bar of the given width and colours.
    WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 extra_margin, INT_S16 capacity,
                INT_S16 scroll_width, const COLOUR* scroll_active, const COLOUR* scroll_background,
                const COLOUR* scroll_foreground, bool selectable, bool is_visible, WM_EVENT_CALLBACK callback,
                PTR_INT_CAST id, void* user);
    explicit WM_TEXT_WIN(const WM_TEXT_WIN_SETTINGS& settings);
    ~WM_TEXT_WIN() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 capacity, bool selectable,
               const COLOUR* background, const COLOUR* second, INT_U8 font, INT_S16 glyph_w, INT_S16 glyph_h,
               INT_U16 style, INT_U16 frame_mask, WM_STYLE_SET* scroll_style, INT_S16 left, INT_S16 right,
               INT_S16 top, INT_S16 bottom);
    void setup(const WM_TEXT_WIN_SETUP& values);

    int process_input() override;
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    bool can_take_focus() override { return false; }
    void draw_content() override;

    // Adds the text as one line per "\n" (else per "\r"). With allow_scroll
    // false, false means the text no longer fits.
    bool add_text(const char* text, const char* attachment, const COLOUR* colour, bool redraw, bool allow_scroll);
    // Every line of a text file; true when at least one was read.
    bool load_file(const FOLDER* folder, const char* name, const COLOUR* colour);
    void clear();
    void set_colour(const COLOUR* colour);
    void clear_selection();
    // The selected characters, each row's piece followed by a space, as far
    // as size - 1 characters go; always terminated.
    void copy_selection(char* buffer, INT_S16 size);
    bool load_skin(const char* folder_text, const char* name, WM_STYLE_SET* style);
    bool load_skin_in_folder(const FOLDER* folder, const char* name, WM_STYLE_SET* style);
    void release_skin();
    bool has_skin() const { return background_skin.has_image(); }

    // Wrapping: every line again from the oldest, and one line's rows.
    void rewrap();
    bool add_row(const char* text, const char* attachment, const COLOUR* colour, bool allow_scroll);
    // The column under the pointer's x in a row.
    INT_S16 column_at(INT_S16 row, INT_S16 px);
    // The ring index of the first row shown.
    INT_S16 first_shown_row() const;
    // Width a row may take.
    INT_S32 available_width() const;

    static int scrollbar_changed(WM_SCREEN_OBJECT* bar, PTR_INT_CAST id, void* user);

private:
    void free_rings();
    void delete_scroll_bar();
    void update_slider();
    // Characters of the next row of text, and where the row after it starts.
    INT_S32 break_row(const char* text, INT_S32 length, INT_S32 available, INT_S32* next_start);
    // Width of the first count characters; measuring stops once it reaches
    // stop_at (widths never shrink as characters are added), so only the
    // comparison with stop_at is exact.
    INT_S32 prefix_width(const char* text, INT_S32 count, INT_S32 stop_at = INT32_MAX);
    INT_S16 row_under(INT_S16 py) const;
    bool row_selected(INT_S16 row) const;
};

// An event callback for a button: closes its dialog when the button reports
// a release (a press alone leaves it open).
int button_close_callback(WM_SCREEN_OBJECT* button, PTR_INT_CAST id, void* user);

#endif
