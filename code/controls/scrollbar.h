// Scroll bars. A bar shows and edits one integer PARAMETER that it does not
// own: the value, between the minimum and the maximum, is the position of a
// slider along a track. Horizontal bars grow to the right; vertical bars grow
// upwards (the maximum puts the slider at the top, the more button is the
// upper one). The user drags the slider, pages on the track, steps with the
// buttons (held buttons repeat), turns the wheel or presses keys; every
// change of the value is reported through the event callback at the input
// pass that notices it, also when the owner changed the value itself.
#ifndef VEXO_SCROLLBAR_H
#define VEXO_SCROLLBAR_H

#include "foundation/parameter.h"
#include "graphics/skin_frame.h"
#include "wm/screen_object.h"

class WM_STYLE_SET;
class FOLDER;

enum WM_SCROLLBAR_KIND : INT_S32 {
    WM_SCROLLBAR_HORIZONTAL = 0,
    // Less button at the left end, more button at the right end.
    WM_SCROLLBAR_HORIZONTAL_BUTTONS = 1,
    WM_SCROLLBAR_VERTICAL = 2,
    // More button at the top, less button at the bottom.
    WM_SCROLLBAR_VERTICAL_BUTTONS = 3,
};

// What a press holds and what a step is asked for.
enum WM_SCROLLBAR_PART : INT_S32 {
    WM_SCROLLBAR_NO_PART = 0,
    WM_SCROLLBAR_MORE_BUTTON = 1,
    WM_SCROLLBAR_LESS_BUTTON = 2,
    // Track on the more side of the slider (right of it, or above it).
    WM_SCROLLBAR_PAGE_MORE = 3,
    WM_SCROLLBAR_PAGE_LESS = 4,
};

// Look flags.
const INT_U8 WM_SCROLLBAR_SHADED = 0x1;
const INT_U8 WM_SCROLLBAR_VERTICAL_GRADIENT = 0x2;
const INT_U8 WM_SCROLLBAR_HORIZONTAL_GRADIENT = 0x4;
const INT_U8 WM_SCROLLBAR_NATURAL_SIZE = 0x10;
// At set-up: adds 0x3 to a horizontal bar, 0x5 to a vertical one.
const INT_U8 WM_SCROLLBAR_GRADIENT_ACROSS = 0x80;

// The skin frames, in order; each is loaded as "<base><suffix>".
enum WM_SCROLLBAR_FRAME : INT_S32 {
    SB_FRAME_BAR,
    SB_FRAME_BAR_DISABLED,
    SB_FRAME_BAR_OVER,
    SB_FRAME_SLIDER_UP,
    SB_FRAME_SLIDER_DOWN,
    SB_FRAME_SLIDER_DISABLED,
    SB_FRAME_SLIDER_OVER,
    SB_FRAME_LESS_UP,
    SB_FRAME_LESS_DOWN,
    SB_FRAME_LESS_DISABLED,
    SB_FRAME_LESS_OVER,
    SB_FRAME_MORE_UP,
    SB_FRAME_MORE_DOWN,
    SB_FRAME_MORE_DISABLED,
    SB_FRAME_MORE_OVER,
    SB_FRAME_COUNT
};
// The style-set frame slot of skin frame 0; the others follow in order.
const INT_S32 SB_FIRST_STYLE_SLOT = 17;

class WM_SCROLLBAR;
// Supplies the step of a part (1 to 4) in place of line step and page step.
typedef INT_S32 (*WM_SCROLLBAR_STEP_CALLBACK)(WM_SCROLLBAR* bar, INT_S32 part);

// The wait before a held part repeats the first time, and between repeats.
extern INT_S32 scrollbar_repeat_delay;
extern INT_S32 scrollbar_repeat_interval;

// The values of the explicit constructor, by name; setup takes the same
// record and reads all but the last four.
struct WM_SCROLLBAR_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = 0;
    INT_S16 y2 = 0;
    // Lengths of the slider and of each button.
    INT_S16 slider = 0;
    INT_S16 button = 0;
    // The value the bar shows and changes; required.
    PARAMETER* parameter = nullptr;
    INT_S32 bar_kind = WM_SCROLLBAR_VERTICAL;
    // Look flags (WM_SCROLLBAR_SHADED, ...).
    INT_U8 look = 0;
    // Null = COLOUR_INVISIBLE.
    const COLOUR* track = nullptr;
    const COLOUR* slider_colour = nullptr;
    const COLOUR* button_colour = nullptr;
    const COLOUR* arrow = nullptr;
    bool visible = true;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST id = 0;
    void* user = nullptr;
};

class WM_SCROLLBAR : public WM_SCREEN_OBJECT {
public:
    INT_S32 kind = WM_SCROLLBAR_VERTICAL;
    // Not owned; must outlive the bar.
    PARAMETER* value = nullptr;
    // The value as last reported.
    INT_S32 last_value = 0;
    // Pixels the slider can move.
    INT_S32 travel = 0;
    // Pointer-to-slider offset taken when a drag starts.
    INT_S32 grab_offset = 0;
    // Slider position for the minimum (horizontal) or the maximum (vertical).
    INT_S32 track_start = 0;
    INT_S16 slider_length = 4;
    INT_S16 button_length = 0;
    COLOUR track_colour = COLOUR_INVISIBLE;
    COLOUR slider_colour = COLOUR_INVISIBLE;
    COLOUR button_colour = COLOUR_INVISIBLE;
    COLOUR arrow_colour = COLOUR_INVISIBLE;
    // With alpha: replaces the colour of a hovered part, or of every part
    // while the bar has the focus.
    COLOUR hover_colour = COLOUR_INVISIBLE;
    COLOUR hover_arrow_colour = COLOUR_INVISIBLE;
    INT_U8 dragging = 0;
    // The left button was down at the previous input pass.
    INT_U8 was_pressed = 0;
    INT_U8 flags = 0;
    INT_S32 page_step = 1;
    INT_S32 line_step = 1;
    // 0: no user input, the disabled images are shown.
    INT_U8 enabled = 1;
    // frame_tick of the last step of the held part.
    INT_U32 last_step_time = 0;
    INT_S32 held_part = WM_SCROLLBAR_NO_PART;
    // The first repeat delay of the held part has passed.
    INT_U8 repeating = 0;
    WM_SCROLLBAR_STEP_CALLBACK step_callback = nullptr;
    INT_S16 wheel_step = 1;
    INT_U8 hover_bar = 0;
    INT_U8 hover_slider = 0;
    INT_U8 hover_less = 0;
    INT_U8 hover_more = 0;
    // Keys are handled while the bar has the focus; also needed to take it.
    INT_U8 keys_enabled = 1;
    // The bar takes the wheel (becomes scroll_target).
    INT_U8 wheel_enabled = 1;
    // The bar works on the mirrored value (minimum + maximum - value).
    INT_U8 inverted = 0;
    SKIN_FRAME frames[SB_FRAME_COUNT];

    // From a style set: the form every caller uses.
    WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* parameter, WM_STYLE_SET* style,
                 WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user);
    // From explicit values.
    WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider, INT_S16 button,
                 PARAMETER* parameter, INT_S32 bar_kind, INT_U8 look, const COLOUR* track, const COLOUR* slider_c,
                 const COLOUR* button_c, const COLOUR* arrow, bool is_visible, WM_EVENT_CALLBACK callback,
                 PTR_INT_CAST id, void* user);
    explicit WM_SCROLLBAR(const WM_SCROLLBAR_SETTINGS& settings);
    ~WM_SCROLLBAR() override;

    int process_input() override;
    void move_to(INT_S16 new_x, INT_S16 new_y) override;
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    bool can_take_focus() override;
    void draw_content() override;

    // Checks and stores; a null parameter, a pointer parameter or a
    // minimum above the maximum is fatal.
    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider, INT_S16 button,
               PARAMETER* parameter, INT_S32 bar_kind, INT_U8 look, const COLOUR* track, const COLOUR* slider_c,
               const COLOUR* button_c, const COLOUR* arrow);
    void setup(const WM_SCROLLBAR_SETTINGS& settings);
    // Travel and track start from the rectangle and the two lengths. A bar
    // too short for its slider and buttons is laid out with shorter ones
    // (warning 32).
    void update_geometry();
    // Length along the axis without the buttons.
    INT_S32 track_length() const;
    bool load_skin(const char* folder_text, const char* base_name, WM_STYLE_SET* style);
    bool load_skin_in_folder(FOLDER* folder, const char* base_name, WM_STYLE_SET* style);
    void release_skin();
    bool has_complete_skin() const;
    INT_S32 step_for_part(INT_S32 part);

    bool is_horizontal() const { return kind == WM_SCROLLBAR_HORIZONTAL || kind == WM_SCROLLBAR_HORIZONTAL_BUTTONS; }
    bool has_buttons() const {
        return kind == WM_SCROLLBAR_HORIZONTAL_BUTTONS || kind == WM_SCROLLBAR_VERTICAL_BUTTONS;
    }
    // Slider position for a value: horizontal, the slider covers the
    // columns p - S to p - 1; vertical, the rows p to p + S - 1.
    INT_S32 slider_position(INT_S32 v) const;

private:
    // The along-axis coordinate of the pointer when the drag began: until
    // the pointer moves along the axis the drag leaves the value alone.
    INT_S32 drag_start_q = 0;
    void apply_inversion();
    void step_value(INT_S32 part);
    void update_hover(INT_S16 px, INT_S16 py);
    bool handle_key();
    INT_S32 classify_press(INT_S16 px, INT_S16 py) const;
    void start_drag(INT_S16 px, INT_S16 py);
    void drag_to(INT_S16 px, INT_S16 py);
    // Part rectangles (inclusive) as drawn; false when the kind has no such part.
    void track_rect(INT_S32& x1, INT_S32& y1, INT_S32& x2, INT_S32& y2) const;
    bool less_rect(INT_S32& x1, INT_S32& y1, INT_S32& x2, INT_S32& y2) const;
    bool more_rect(INT_S32& x1, INT_S32& y1, INT_S32& x2, INT_S32& y2) const;
    void draw_skinned(INT_S32 p);
    void draw_looks(INT_S32 p);
};

#endif
