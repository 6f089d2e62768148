// The flags chooser: a dialog titled "Select Flags" in which up to 64 named
// flags are switched on and off, one check box each in a scrolling
// one-column grid, with OK and "Cancel" below. The state is one 64-bit mask,
// bit n for flag n. OK and Cancel report 1 or 0 through the dialog's event
// callback (the result also left in its user data) and leave closing to the
// owner. Setting the flags fits the dialog to its contents and, when the
// size changed, centres it on the screen.
#ifndef VEXO_FLAGS_SELECT_H
#define VEXO_FLAGS_SELECT_H

#include "controls/dialog.h"

class WM_BUTTON;
class WM_GRID;

const INT_S16 FLAGS_SELECT_MAX = 64;
// More named flags than this scroll.
const INT_S16 FLAGS_SELECT_ROWS_SHOWN = 10;

// Child event ids.
enum FLAGS_SELECT_EVENT : INT_S32 {
    FLAGS_SELECT_OK = 1,
    FLAGS_SELECT_CANCEL = 2,
    FLAGS_SELECT_BOX = 3,
};

class WM_FLAGS_SELECT : public WM_DIALOG {
public:
    // Bit n is flag n.
    INT_U64 flags = 0;
    // Children of the content area.
    WM_BUTTON* ok_button = nullptr;
    WM_BUTTON* cancel_button = nullptr;
    // Row r holds the check box of the r-th named flag.
    WM_GRID* grid = nullptr;
    // Owned copies, one slot per flag; a null slot has no check box.
    char** names = nullptr;
    INT_S16 name_count = 0;
    INT_S16 names_copied = 0;
    WM_STYLE_SET check_box_style;
    INT_U8 has_check_box_style = 0;

    // Check-box and scroll-bar styles may be null.
    WM_FLAGS_SELECT(WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, WM_STYLE_SET* check_style,
                    WM_STYLE_SET* scroll_style);
    ~WM_FLAGS_SELECT() override;

    void build(WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, WM_STYLE_SET* check_style,
               WM_STYLE_SET* scroll_style);
    // Keeps the first 64 names; lays the dialog out again.
    void set_flags(INT_U64 mask, const char* const* flag_names, INT_S16 count);
    void get_flags(INT_U64* out) const;
    // Shows the flag's bit on the check box in that grid row, without a report.
    void refresh_box(INT_S16 flag, INT_S16 row);
    void free_names();
    void layout();

private:
    INT_S16 button_width();
    INT_S16 button_height();
    INT_S16 background_gaps() const;
    void place_buttons();
};

int flags_select_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* dialog);
void setup_flags_grid(WM_GRID* grid, INT_S16 x2, INT_S16 y2, const COLOUR* background);

#endif
