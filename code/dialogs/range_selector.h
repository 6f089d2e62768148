// The range selector: a pager bound to an integer PARAMETER that it steps
// between the parameter's minimum and maximum. One row of five cells: "<<"
// (to the minimum), "<" (one less), a label with the value and the limits,
// ">" (one more) and ">>" (to the maximum). A button writes its target into
// the parameter and tells the owner; a change made elsewhere shows in the
// next frame without a report.
//
// Label format: "%l" is the minimum, "%c" the value, "%u" the maximum, each
// "%d"; "%" before any other character gives that character, and a "%" at
// the very end ends the text.
#ifndef VEXO_RANGE_SELECTOR_H
#define VEXO_RANGE_SELECTOR_H

#include "foundation/parameter.h"
#include "wm/screen_object.h"

class WM_BUTTON;
class WM_GRID;
class WM_SCRIPT;
class WM_STYLE_SET;

// The label text is cut at this size (terminator included).
const INT_S32 RANGE_LABEL_SIZE = 256;

// The cells by column.
enum RANGE_SELECTOR_CELL : INT_S16 {
    RANGE_CELL_FIRST = 0,
    RANGE_CELL_LESS = 1,
    RANGE_CELL_LABEL = 2,
    RANGE_CELL_MORE = 3,
    RANGE_CELL_LAST = 4,
};

enum WM_RANGE_SELECTOR_FORM : INT_U8 {
    // Each cell with its own style; buttons fire on release.
    RANGE_SELECTOR_STYLED,
    // Every cell in one text and background colour; buttons fire on press.
    RANGE_SELECTOR_COLOURED,
};

// The construction values of both forms; each form reads the fields its
// positional constructor takes.
struct WM_RANGE_SELECTOR_SETTINGS {
    WM_RANGE_SELECTOR_FORM form = RANGE_SELECTOR_STYLED;
    // Inclusive, absolute corners.
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = 0;
    INT_S16 y2 = 0;
    PARAMETER* value = nullptr;
    WM_STYLE_SET* first_style = nullptr;
    WM_STYLE_SET* less_style = nullptr;
    WM_STYLE_SET* label_style = nullptr;
    WM_STYLE_SET* more_style = nullptr;
    WM_STYLE_SET* last_style = nullptr;
    const COLOUR* text = nullptr;
    const COLOUR* background = nullptr;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    void* user_data = nullptr;
    // Five relative column widths; null = 1, 1, 5, 1, 1.
    const INT_S16* widths = nullptr;
};

// setup_grid's values; the defaults are those the styled selector uses.
struct WM_RANGE_SELECTOR_GRID_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = 0;
    INT_S16 y2 = 0;
    INT_S16 columns = 5;
    const INT_S16* widths = nullptr;
    INT_S16 fit_rows = 1;
    // Null = invisible.
    const COLOUR* background = nullptr;
    INT_U32 style_bits = 0;
    INT_S16 slider_width = 25;
    INT_U8 font_id = 255;
    INT_S16 font_width = -1;
    INT_S16 font_height = -1;
    INT_S16 border_left = -1;
    INT_S16 border_right = -1;
    INT_S16 border_top = -1;
    INT_S16 border_bottom = -1;
    INT_S16 cell_left = -1;
    INT_S16 cell_right = -1;
    INT_S16 cell_top = -1;
    INT_S16 cell_bottom = -1;
    INT_S16 x_spacing = 1;
    INT_S16 y_spacing = 1;
};

class WM_RANGE_SELECTOR : public WM_SCREEN_OBJECT {
public:
    // Not owned.
    PARAMETER* bound_value = nullptr;
    // Value, minimum and maximum as last shown.
    PARAMETER shown_copy{INT_S32_TYPE, 0, 0, 0};
    // A child of the selector.
    WM_GRID* grid = nullptr;
    // Owned; "%l<%c<%u" unless the owner replaces it (then it calls
    // update_label).
    char* label_format = nullptr;

    // Each cell with its own style; widths are five relative column widths
    // (null = 1, 1, 5, 1, 1). Corners are inclusive and absolute.
    WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* value, WM_STYLE_SET* first_style,
                      WM_STYLE_SET* less_style, WM_STYLE_SET* label_style, WM_STYLE_SET* more_style,
                      WM_STYLE_SET* last_style, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data,
                      const INT_S16* widths);
    // Every cell in one text and background colour, default font, no gaps.
    WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* value, const COLOUR* text,
                      const COLOUR* background, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data,
                      const INT_S16* widths);
    explicit WM_RANGE_SELECTOR(const WM_RANGE_SELECTOR_SETTINGS& settings);
    ~WM_RANGE_SELECTOR() override;

    int process_input() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* value);
    // Sets the grid up with one style set built from these values; style
    // bits: 0x1 darkened, 0x2 raised border, 0x4 sunken border, 0x8 fixed
    // top row, 0x10 two-tone, 0x20 images unscaled.
    static void setup_grid(WM_GRID* grid, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns,
                           const INT_S16* widths, INT_S16 fit_rows, const COLOUR* background, INT_U32 style_bits,
                           INT_S16 slider_width, INT_U8 font_id, INT_S16 font_width, INT_S16 font_height,
                           INT_S16 border_left, INT_S16 border_right, INT_S16 border_top, INT_S16 border_bottom,
                           INT_S16 cell_left, INT_S16 cell_right, INT_S16 cell_top, INT_S16 cell_bottom,
                           INT_S16 x_spacing, INT_S16 y_spacing);
    static void setup_grid(WM_GRID* grid, const WM_RANGE_SELECTOR_GRID_SETTINGS& settings);
    void update_buttons();
    void update_label();
    // Replaces the format with a copy (null = the default) and shows it.
    void set_label_format(const char* format);

    WM_BUTTON* button(INT_S16 column) const;
    WM_SCRIPT* label() const;

    static int button_event(WM_SCREEN_OBJECT* button, PTR_INT_CAST selector, void* target);
};

// The label format expanded into out (cut to size - 1 characters).
void range_label_text(const char* format, INT_S32 minimum, INT_S32 value, INT_S32 maximum, char* out, INT_S32 size);

#endif
