// Multi-line text edits: the text edit's text, cursor, maximum length,
// filter, colours, gaps, skin and callback, word-wrapped into lines inside
// the rectangle. Typed line feeds start new lines; the view scrolls
// vertically by whole line heights through an integer parameter (pixels,
// from 0) that a scroll bar may share; the text loads from and saves to
// text files. No selection is kept and there is no password display.
//
// The line table describes the text as it stood at the last set_text or
// draw; the keys that move between lines read it as it stands.
#ifndef VEXO_TEXT_EDIT_BOX_H
#define VEXO_TEXT_EDIT_BOX_H

#include "controls/text_edit.h"
#include "foundation/parameter.h"

#include <vector>

class FOLDER;

struct TEXT_EDIT_LINE {
    // Index of the line's first character.
    INT_S16 start;
    // Characters in the line, trailing spaces included.
    INT_S16 length;
};

// The explicit values of a multi-line edit: those of a text edit, the
// height and the spacing between lines (0 for a negative one).
struct WM_TEXT_EDIT_BOX_SETTINGS : WM_TEXT_EDIT_SETTINGS {
    INT_S16 height = 0;
    INT_S32 line_spacing = 0;
};

class WM_TEXT_EDIT_BOX : public WM_TEXT_EDIT {
public:
    // In order. A line ending at a line feed is followed by one starting at
    // it; a draw moves such a start past the line feed.
    std::vector<TEXT_EDIT_LINE> lines;
    INT_S16 cursor_line = 0;
    // Characters between the start of the cursor's line and the cursor.
    INT_S16 cursor_column = 0;
    // Pixels added to the glyph height.
    INT_S32 line_spacing = 0;
    // Vertical offset in pixels; the maximum follows the lines.
    PARAMETER scroll{INT_S32_TYPE, 0, 0, 0};
    // The scroll value of the last draw.
    INT_S32 drawn_scroll = 0;
    INT_S16 visible_height = 0;
    INT_S16 line_height = 0;

    // Styled as a text edit; the line spacing is the style's y spacing (0
    // for -1).
    WM_TEXT_EDIT_BOX(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, INT_S16 maximum_length,
                     const char* initial, WM_STYLE_SET* style_set, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                     void* user);
    // From explicit values (-1 = default), as WM_TEXT_EDIT::init.
    WM_TEXT_EDIT_BOX(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, INT_S16 maximum_length,
                     const char* initial, const COLOUR* text_col, const COLOUR* background_col, INT_S8 font,
                     INT_S16 font_width, INT_S16 font_height, INT_S16 left, INT_S16 right, INT_S16 top,
                     INT_S16 bottom, INT_S32 spacing, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user);
    explicit WM_TEXT_EDIT_BOX(const WM_TEXT_EDIT_BOX_SETTINGS& settings);

    int process_input() override;
    void draw_content() override;
    void set_text(const char* new_text) override;
    INT_S16 index_at(INT_S16 px, INT_S16 py) override;

    // Rebuilds the lines, the cursor's line and column, and the scroll
    // maximum.
    void build_lines();
    // Each line of the file followed by a line feed, after the current text
    // with append; false when the file cannot be opened.
    bool load_text(const FOLDER* folder, const char* name, bool append);
    // The whole text, line feeds as CR LF, written whole or not at all: a
    // failed save leaves the old file as it was. The name is one plain name.
    bool save_text(const FOLDER* folder, const char* name);

protected:
    bool accepts_character(INT_U8 c) const override;

private:
    void finish_construction(INT_S16 box_height);
    // Moves the scroll by lines while the condition holds; stops where the
    // parameter's limits hold it.
    void scroll_to(INT_S32 value);
    void line_key_step();
};

#endif
