// The colour picker: a "Select a Colour" dialog in which a 32-bit colour is
// chosen from a palette of sixteen, on a hue/saturation square and a level
// strip, by typing red, green, blue, hue, saturation, level, alpha or a hex
// text, or with an alpha scrollbar. The colour is held as alpha, hue,
// saturation and level; red, green and blue are derived. "OK" and "Cancel"
// report 1 or 0 to the owner through the accept/cancel result report; the
// owner reads the colour and closes the dialog.
#ifndef VEXO_COLOUR_SELECT_H
#define VEXO_COLOUR_SELECT_H

#include "controls/dialog.h"
#include "foundation/parameter.h"

class WM_BUTTON;
class WM_IMAGE;
class WM_TEXT_EDIT;

// Child event ids; a palette button's id is its colour.
enum COLOUR_SELECT_EVENT : INT_S32 {
    COLOUR_SELECT_OK = 1,
    COLOUR_SELECT_CANCEL = 2,
    COLOUR_SELECT_SQUARE = 3,
    COLOUR_SELECT_STRIP = 4,
    COLOUR_SELECT_RED = 5,
    COLOUR_SELECT_HUE = 6,
    COLOUR_SELECT_GREEN = 7,
    COLOUR_SELECT_SATURATION = 8,
    COLOUR_SELECT_BLUE = 9,
    COLOUR_SELECT_LEVEL = 10,
    COLOUR_SELECT_ALPHA = 11,
    COLOUR_SELECT_ALPHA_BAR = 12,
    COLOUR_SELECT_HEX = 13,
};

extern const COLOUR colour_select_palette[16];

class WM_COLOUR_SELECT : public WM_DIALOG {
public:
    // 0..1 each; hue 0 and 1 are red.
    double hue = 0;
    double saturation = 0;
    double level = 0;
    // 0..255, clamped on every set.
    PARAMETER alpha{INT_S16_TYPE, 0, 0, 255};
    // Children of the content area.
    WM_BUTTON* ok_button = nullptr;
    WM_BUTTON* cancel_button = nullptr;
    WM_IMAGE* hue_saturation_image = nullptr;
    WM_IMAGE* level_image = nullptr;
    WM_IMAGE* preview_image = nullptr;
    WM_TEXT_EDIT* red_edit = nullptr;
    WM_TEXT_EDIT* green_edit = nullptr;
    WM_TEXT_EDIT* blue_edit = nullptr;
    WM_TEXT_EDIT* hue_edit = nullptr;
    WM_TEXT_EDIT* saturation_edit = nullptr;
    WM_TEXT_EDIT* level_edit = nullptr;
    WM_TEXT_EDIT* alpha_edit = nullptr;
    WM_TEXT_EDIT* hex_edit = nullptr;

    // x or y -1 centres. The style sets are only read.
    WM_COLOUR_SELECT(INT_S16 x, INT_S16 y, WM_STYLE_SET* label_style, WM_STYLE_SET* edit_style,
                     WM_STYLE_SET* scrollbar_style, WM_EVENT_CALLBACK callback, PTR_INT_CAST id);
    // With label, edit and scrollbar styles of its own.
    WM_COLOUR_SELECT(INT_S16 x, INT_S16 y, WM_EVENT_CALLBACK callback, PTR_INT_CAST id);
    ~WM_COLOUR_SELECT() override;

    void build(WM_STYLE_SET* label_style, WM_STYLE_SET* edit_style, WM_STYLE_SET* scrollbar_style,
               WM_EVENT_CALLBACK callback, PTR_INT_CAST id);
    COLOUR get_colour(COLOUR* out = nullptr) const;
    void set_colour(COLOUR colour);
    void refresh_controls();

    static int control_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* dialog);

private:
    void draw_square();
    void draw_strip();
    void draw_preview();
    void set_from(COLOUR colour, bool take_alpha);
    INT_S16 inner_margin() const;
};

#endif
