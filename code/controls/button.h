// Buttons: the push button of the widget set and the base of menus and list
// boxes. A button shows a caption, optionally an icon, arrows and a short
// active mark, drawn from colours and a bevel or from up to eleven skin
// frames, one per state. It reacts to the left and right mouse buttons, to
// the confirm key while it has the focus, to its own shortcut key and to the
// pointer hovering over it; it reports a press, a release, auto-repeat ticks
// and a release outside through its event callback as its notify byte
// selects; it can be dragged and dropped, show a hint popup, and let an
// owner's query decide its active state.
//
// The style of every button hint travels with the installation database and
// with skins.
#ifndef VEXO_BUTTON_H
#define VEXO_BUTTON_H

#include "controls/script.h"
#include "foundation/parameter.h"
#include "graphics/image.h"
#include "graphics/skin_frame.h"
#include "wm/screen_object.h"
#include "wm/style_set.h"

class FOLDER;
class WM_BUTTON;
struct BUTTON_INPUT;
struct BUTTON_PAINT;

// Styles every button hint; button_hint_style_ready keeps the built-in look
// from overwriting a loaded one.
extern WM_STYLE_SET button_hint_style;
extern INT_U8 button_hint_style_ready;

// Which events call the event callback (the notify byte).
enum WM_BUTTON_NOTIFY : INT_U8 {
    WM_BUTTON_NOTIFY_PRESS = 0x1,
    WM_BUTTON_NOTIFY_RELEASE = 0x2,
    // First after 300 ms held, then every 30 ms.
    WM_BUTTON_NOTIFY_REPEAT = 0x4,
    WM_BUTTON_NOTIFY_RELEASE_OUTSIDE = 0x8,
};

enum WM_BUTTON_AUTO_MODE : INT_S32 {
    // The down look follows the held button.
    WM_BUTTON_AUTO_NORMAL = 0,
    // The down look follows the pointer being inside.
    WM_BUTTON_AUTO_DEPRESS = 1,
    // Entering counts as a press, leaving as a release.
    WM_BUTTON_AUTO_ACTIVATE = 2,
};

// WM_BUTTON::flags.
enum WM_BUTTON_FLAGS : INT_U32 {
    WM_BUTTON_LEFT_JUSTIFY = 0x1,
    WM_BUTTON_RIGHT_JUSTIFY = 0x2,
    WM_BUTTON_TOP_ALIGN = 0x4,
    WM_BUTTON_BOTTOM_ALIGN = 0x8,
    WM_BUTTON_LEFT_ARROW = 0x10,
    WM_BUTTON_RIGHT_ARROW = 0x20,
    WM_BUTTON_UP_ARROW = 0x40,
    WM_BUTTON_DOWN_ARROW = 0x80,
    WM_BUTTON_DARKENED = 0x100,
    // The indented bit of the frame word is the constructor's, not the state's.
    WM_BUTTON_FIXED_BEVEL = 0x200,
    WM_BUTTON_HFADING = 0x400,
    WM_BUTTON_VFADING = 0x800,
    WM_BUTTON_INVERT_VFADING_ON_PRESS = 0x1000,
    WM_BUTTON_TEXT_COLOUR_OUTLINE = 0x2000,
    WM_BUTTON_SHADOW_TEXT = 0x4000,
    WM_BUTTON_INSET_TEXT = 0x8000,
    WM_BUTTON_CHISELED_TEXT = 0x10000,
    WM_BUTTON_ICON_LEFT = 0x20000,
    WM_BUTTON_ICON_RIGHT = 0x40000,
    WM_BUTTON_ICON_TOP = 0x80000,
    WM_BUTTON_ICON_BOTTOM = 0x100000,
    WM_BUTTON_ICON_ATTACH = 0x200000,
    WM_BUTTON_WRAP_TEXT = 0x400000,
    WM_BUTTON_DONT_RESIZE_IMAGE = 0x800000,
    WM_BUTTON_DONT_MASK_CLICK = 0x1000000,
    WM_BUTTON_REFLECT_TEXT = 0x2000000,
};

// The eleven state frames, in the order they are kept.
enum WM_BUTTON_FRAME : INT_S32 {
    BUTTON_FRAME_UP = 0,
    BUTTON_FRAME_DOWN,
    BUTTON_FRAME_DISABLED,
    BUTTON_FRAME_OVER,
    BUTTON_FRAME_ACTIVE_UP,
    BUTTON_FRAME_ACTIVE_DOWN,
    BUTTON_FRAME_ACTIVE_DISABLED,
    BUTTON_FRAME_ACTIVE_OVER,
    BUTTON_FRAME_HIGHLIGHTED,
    BUTTON_FRAME_FLASHING,
    BUTTON_FRAME_DRAGGING,
    BUTTON_FRAME_COUNT
};

// Events of WM_DRAG_CALLBACK (and bits of drag_events).
enum WM_DRAG_EVENT : INT_S32 {
    WM_DRAG_STARTED = 1,
    // Dropped back on the press point.
    WM_DRAG_DROPPED_BACK = 2,
    WM_DRAG_DROPPED_ON_OBJECT = 4,
    WM_DRAG_DROPPED_ON_SELF = 8,
};

// The answer becomes the button's active field.
typedef bool (*WM_BUTTON_ACTIVE_QUERY)(WM_BUTTON* button, void* user);
typedef void (*WM_BUTTON_HOVER_CALLBACK)(WM_BUTTON* button, INT_U8 inside, void* hover_user, void* hover_extra);
// A non-zero answer is returned as the input result.
typedef int (*WM_DRAG_CALLBACK)(WM_BUTTON* button, WM_SCREEN_OBJECT* target, int x, int y, int event,
                                void* drag_user, void* drag_extra);

// The values of the style-set constructor, by name.
struct WM_BUTTON_SETTINGS {
    // x2 < x1 or y2 < y1 sizes the button from its caption.
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    // Null = the style set's defaults.
    WM_STYLE_SET* style = nullptr;
    const char* caption = nullptr;
    // Null or "" = no hint.
    const char* hint_text = nullptr;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    void* user_data = nullptr;
    INT_U8 notify = 0;
};

// The values of WM_BUTTON::init, by name; -1 takes the default as init
// describes.
struct WM_BUTTON_INIT_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    const char* caption = nullptr;
    // Null = COLOUR_INVISIBLE.
    const COLOUR* background = nullptr;
    const COLOUR* active = nullptr;
    const COLOUR* highlight = nullptr;
    INT_S32 auto_mode = WM_BUTTON_AUTO_NORMAL;
    INT_S8 font_id = -1;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    INT_S16 left_gap = -1;
    INT_S16 right_gap = -1;
    INT_S16 top_gap = -1;
    INT_S16 bottom_gap = -1;
    INT_S16 x_spacing = -1;
    INT_S16 y_spacing = -1;
    INT_U8 notify = 0;
};

class WM_BUTTON : public WM_SCREEN_OBJECT {
public:
    // The active state is drawn indented like the pressed state.
    INT_U8 indent_when_active = 0;
    // Bits 0-3 edge mask and bit 15 indented (for draw_frame), bits 4-7 the
    // rounded corners of the shaded face.
    INT_U16 frame_word = 0x000F;
    // Up to three characters drawn in the left gap while active; when set,
    // the active state keeps the background and text colours.
    char active_mark[4] = {0, 0, 0, 0};
    // Owned; never null after init.
    char* caption = nullptr;
    COLOUR background_colour = 0;
    COLOUR active_colour = 0;
    COLOUR active_text_colour = 0;
    COLOUR highlight_colour = 0;
    COLOUR text_colour = 0;
    COLOUR highlight_text_colour = 0;
    COLOUR fading_colour = 0;
    COLOUR mouse_over_colour = 0;
    COLOUR mouse_over_text_colour = 0;
    // Set only by owners.
    COLOUR flashing_colour = 0;
    COLOUR flashing_text_colour = 0;
    COLOUR disabled_colour = 0;
    COLOUR disabled_text_colour = 0;
    COLOUR underline_colour = 0;
    // Drawn pressed.
    INT_U8 down = 0;
    // Left button, confirm key or shortcut key held at the last input pass.
    INT_U8 held = 0;
    INT_U8 right_held = 0;
    // A press started on the button and has not ended.
    INT_U8 armed = 0;
    INT_U8 menu_item = 0;
    INT_U8 enabled = 1;
    // The pointer was inside at the last input pass.
    INT_U8 hover = 0;
    WM_BUTTON_ACTIVE_QUERY active_query = nullptr;
    void* active_query_user = nullptr;
    WM_BUTTON_HOVER_CALLBACK hover_callback = nullptr;
    void* hover_user = nullptr;
    void* hover_extra = nullptr;
    // The destructor reports the end of a hover still going on.
    INT_U8 report_hover_end = 0;
    INT_S32 auto_mode = WM_BUTTON_AUTO_NORMAL;
    INT_U32 flags = 0;
    INT_S8 font_id = -1;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    // Owned hint popup, styled by button_hint_style; null = none.
    WM_SCRIPT* hint = nullptr;
    // Whole seconds of the clock when the pointer entered or the button was
    // last held.
    INT_U32 hint_time = 0;
    // Pointer position remembered for the hint; -1 = none.
    INT_S16 hint_x = -1;
    INT_S16 hint_y = -1;
    // The hint shows only while drawn down, centred above the button.
    INT_U8 hint_while_down = 0;
    // While the left button is held the button is pressed whenever the
    // pointer is over it; a release over it fires it.
    INT_U8 slide_press = 0;
    WM_SCREEN_OBJECT* saved_focus = nullptr;
    INT_S16 left_gap = 0;
    INT_S16 right_gap = 0;
    INT_S16 top_gap = 0;
    INT_S16 bottom_gap = 0;
    INT_S16 x_spacing = 0;
    INT_S16 y_spacing = 0;
    INT_U8 notify = 0;
    // 1 while the event callback runs for a release-type event.
    INT_U8 releasing = 0;
    INT_U8 confirm_held = 0;
    // Virtual key that presses the button; -1 = none.
    INT_S32 shortcut_key = -1;
    INT_U8 shortcut_held = 0;
    // A disabled button keeps its text colour, icon and flat text.
    INT_U8 keep_text_colour = 0;
    // The confirm key and the hover looks act as if the button had the focus.
    INT_U8 treat_as_focused = 0;
    // Shown instead of the caption in the flash-on phase; the button flashes
    // only while this is a non-empty string.
    PARAMETER flash_text;
    INT_U8 flash_on = 0;
    INT_U8 flash_mask = 0x20;
    // frame_tick of the press or of the last auto-repeat.
    INT_U32 repeat_time = 0;
    INT_U8 repeating = 0;
    INT_U8 right_button_drags = 1;
    // The pointer moved since the drag press.
    INT_U8 drag_started = 0;
    // Pointer position of the drag; -1 = no drag.
    INT_S16 drag_x = -1;
    INT_S16 drag_y = -1;
    // Button position minus pointer position at the drag press.
    INT_S16 drag_offset_x = 0;
    INT_S16 drag_offset_y = 0;
    WM_DRAG_CALLBACK drag_callback = nullptr;
    void* drag_user = nullptr;
    void* drag_extra = nullptr;
    // WM_DRAG_EVENT bits that are reported.
    INT_U8 drag_events = 0;
    IMAGE icon;
    // Drawn instead of the icon while hovered or focused.
    IMAGE hover_icon;
    // Drawn at the pointer while dragging.
    IMAGE drag_image;
    SKIN_FRAME state_frames[BUTTON_FRAME_COUNT];
    // The mouse_release_count values at the last input pass.
    INT_U32 releases_seen[2] = {0, 0};

    WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style, const char* caption,
              const char* hint_text, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data,
              INT_U8 notify);
    explicit WM_BUTTON(const WM_BUTTON_SETTINGS& settings);
    ~WM_BUTTON() override;

    void hide(bool popups, bool children) override;
    int process_input() override;
    int update(bool popups) override;
    bool contains_point(INT_S16 px, INT_S16 py) override;
    bool can_take_focus() override;
    void draw_content() override;
    // Draws the button again (also makes a hidden one visible); every change
    // of look calls it.
    virtual void refresh();
    virtual void set_shortcut_key(INT_S32 virtual_key);

    // Sets every field from explicit values; -1 for a gap takes the frame
    // width, -1 for a spacing the left or top gap, x2 < x1 or y2 < y1 sizes
    // the button from its caption.
    void init(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* caption, const COLOUR* background,
              const COLOUR* active, const COLOUR* highlight, INT_S32 auto_mode, INT_S8 font_id,
              INT_S16 glyph_width, INT_S16 glyph_height, INT_S16 left_gap, INT_S16 right_gap, INT_S16 top_gap,
              INT_S16 bottom_gap, INT_S16 x_spacing, INT_S16 y_spacing, INT_U8 notify);
    void init(const WM_BUTTON_INIT_SETTINGS& settings);
    // False for a null text. With fit the button grows to the text, never
    // shrinks.
    bool set_caption(const char* text, bool fit);
    // Null or "" removes the hint.
    void set_hint(const char* text);
    // No change does nothing; disabling also lets go of a press and the hover.
    void set_enabled(bool on);
    void set_colours(const COLOUR* background, const COLOUR* text, const COLOUR* third, bool channels);

protected:
    // For builders without a style set (menus, check boxes, the keypad):
    // the base and the members; init follows.
    WM_BUTTON(bool visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data);

private:
    // One input pass, in its steps.
    int button_input();
    BUTTON_INPUT read_pointer();
    // False when the pass ends at once (auto-activate ignores a real press).
    bool let_keys_stand_in(BUTTON_INPUT& in);
    void follow_active_query();
    void follow_hover(const BUTTON_INPUT& in);
    int report_event(const BUTTON_INPUT& in, INT_U32 now);
    void hint_input(bool inside, bool left, INT_S16 px, INT_S16 py);
    void open_hint_at(INT_S16 hx, INT_S16 hy);
    void close_hint();
    bool hint_open() const;
    int drag_input(bool inside, bool left, bool right, INT_S16 px, INT_S16 py);
    void set_cursor(bool inside, bool left, bool right);
    bool hot() const;
    // The rectangle of the dragged copy.
    void invalidate_drag_copy();
    int fire(INT_U8 event_bit, INT_U8 release_type, bool left);

    // The steps of draw_content, in the order they paint.
    BUTTON_PAINT start_paint(IMAGE* screen) const;
    void choose_colours(BUTTON_PAINT& paint) const;
    // Writes the indented bit of the frame word.
    void follow_press_in_bevel(BUTTON_PAINT& paint);
    void draw_face_from_frames(BUTTON_PAINT& paint);
    void draw_shaded_face(BUTTON_PAINT& paint);
    void choose_text_effects(BUTTON_PAINT& paint) const;
    void place_caption(BUTTON_PAINT& paint);
    void draw_icon(BUTTON_PAINT& paint);
    void draw_caption(BUTTON_PAINT& paint);
    void draw_active_mark(BUTTON_PAINT& paint);
    void draw_arrows(BUTTON_PAINT& paint);
    void draw_drag_copy(BUTTON_PAINT& paint);
    friend class WM_CHECK_BOX;
};

// Loads the eleven state frames ("%s_up", "%s_down", ...) from the folder
// text or shares a loaded style's; true when the up and down frames both
// have an image (only then are frames drawn).
bool button_load_images(WM_BUTTON* button, const char* folder, const char* name, WM_STYLE_SET* style);
bool button_load_images_in_folder(WM_BUTTON* button, FOLDER* folder, const char* name, WM_STYLE_SET* style);
void button_release_images(WM_BUTTON* button);
bool button_has_images(WM_BUTTON* button);

// WM_BUTTON_FLAGS of a style set.
INT_U32 button_flags_of_style(const WM_STYLE_SET& style);

// Plays click_sound when it is set and holds a sound.
void play_click_sound();

#endif
