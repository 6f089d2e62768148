// Check boxes: a two-state option made of a small square tick box and a text
// label, both ordinary buttons owned as children. Clicking either flips the
// state, updates the tick ("X" or " ", or its active skin frames) and calls
// the check box's own event callback.
#ifndef VEXO_CHECK_BOX_H
#define VEXO_CHECK_BOX_H

#include "controls/button.h"

// The values of the explicit-colour constructor, by name; -1 for the font
// and the glyph sizes takes the screen's.
struct WM_CHECK_BOX_SETTINGS {
    INT_S16 x = 0;
    INT_S16 y = 0;
    const COLOUR* background = nullptr;
    const COLOUR* text = nullptr;
    const char* label_text = nullptr;
    INT_S8 font_id = -1;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    void* user_data = nullptr;
    bool visible = true;
};

class WM_CHECK_BOX : public WM_SCREEN_OBJECT {
public:
    // Space between tick box and label: half the glyph width.
    INT_S16 gap = 0;
    // The state; owners read it directly.
    INT_U8 checked = 0;
    // Children, deleted with the check box.
    WM_BUTTON* tick = nullptr;
    WM_BUTTON* label = nullptr;

    // Sized from the label and the font.
    WM_CHECK_BOX(INT_S16 x, INT_S16 y, WM_STYLE_SET* style, const char* label_text, WM_EVENT_CALLBACK callback,
                 PTR_INT_CAST event_id, void* user_data);
    // Within the given rectangle: the tick is a square of its height.
    WM_CHECK_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style, const char* label_text,
                 WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data);
    // Explicit colours and font, no style set.
    WM_CHECK_BOX(INT_S16 x, INT_S16 y, const COLOUR* background, const COLOUR* text, const char* label_text,
                 INT_S8 font_id, INT_S16 glyph_width, INT_S16 glyph_height, WM_EVENT_CALLBACK callback,
                 PTR_INT_CAST event_id, void* user_data, bool visible);
    explicit WM_CHECK_BOX(const WM_CHECK_BOX_SETTINGS& settings);
    // The buttons are deleted by the base destructor, the box no longer whole.
    ~WM_CHECK_BOX() override;

    // Redrawn with its tick and label, whose looks follow its state and focus;
    // the label may reach past the box's own rectangle after a resize.
    void show(bool recursive) override;
    void hide(bool popups, bool children) override;
    // The check box itself, never one of its buttons.
    WM_SCREEN_OBJECT* object_at(INT_S16 px, INT_S16 py) override;
    // Keeps its own size; the tick and the label take the new one.
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    bool can_take_focus() override;
    // The buttons draw themselves.
    void draw_content() override {}

    // The builder every constructor calls after the base constructor; x2 or
    // y2 of -1 sizes from the font and the label.
    void build(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* background, const COLOUR* text,
               const char* label_text, INT_S8 font_id, INT_S16 glyph_width, INT_S16 glyph_height);
    // Sets the state without calling the event callback.
    void set_checked(bool value);

    // The tick's caption for the state (unless skinned), then a redraw.
    void show_state();

private:
    void from_style(WM_STYLE_SET* style);
};

// The event callback of both buttons: toggles the check box (the event id).
int check_box_button_event(WM_SCREEN_OBJECT* button, PTR_INT_CAST check_box, void* user);
// Whether a button shows its check box's focus: the tick and the label do
// while the check box or its tick has the focus, as the check box draws
// nothing of its own.
bool check_box_shows_focus(const WM_BUTTON* button);
// The tick's active query: the check box's state.
bool check_box_active_query(WM_BUTTON* tick, void* check_box);

#endif
