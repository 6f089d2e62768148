// Dialogs: framed, movable windows shown over the pages as popups. A dialog
// has an optional title label, a content container that holds its widgets,
// three style sets (body, title, buttons of subclasses), an optional skin for
// its body, and open, close and drag effects (dialog_effect.h): it fades
// between opacities and slides between its resting place and a place beyond
// an edge. Every dialog class derives from it.
//
// Its three default style sets travel with the installation database and
// with skins.
#ifndef VEXO_DIALOG_H
#define VEXO_DIALOG_H

#include "controls/dialog_effect.h"
#include "graphics/image.h"
#include "graphics/skin_frame.h"
#include "wm/style_set.h"
#include "wm/wm_system.h"

class FOLDER;
class WM_GRID;
class WM_SCRIPT;

// The values of the explicit-colour constructor, by name; a null colour, or
// one without alpha, keeps the default set's.
struct WM_DIALOG_SETTINGS {
    // -1 centres.
    INT_S16 x = -1;
    INT_S16 y = -1;
    INT_S16 width = 0;
    INT_S16 height = 0;
    const char* title_text = nullptr;
    const COLOUR* body_background = nullptr;
    const COLOUR* body_text = nullptr;
    const COLOUR* title_background = nullptr;
    const COLOUR* title_text_colour = nullptr;
    const COLOUR* button_background = nullptr;
    const COLOUR* button_text = nullptr;
    const COLOUR* button_highlight = nullptr;
    const COLOUR* button_highlight_text = nullptr;
    INT_U8 visible = 1;
    const DIALOG_EFFECT* effect_settings = nullptr;
};

class WM_DIALOG : public WM_SCREEN_OBJECT {
public:
    INT_U8 dragging = 0;
    // A left press outside the dialog closes it.
    INT_U8 close_on_click_outside = 0;
    WM_STYLE_SET background_style;
    WM_STYLE_SET title_style;
    // Only kept here, for the buttons of subclasses.
    WM_STYLE_SET button_style;
    // A child of the dialog; null without a title.
    WM_SCRIPT* title = nullptr;
    // Dialog position minus pointer position when a drag started.
    INT_S16 drag_offset_x = 0;
    INT_S16 drag_offset_y = 0;
    // Where the dragged dialog lands (the outline's top-left corner).
    INT_S16 drag_x = 0;
    INT_S16 drag_y = 0;
    // A child of the dialog; the widgets added to the dialog go in here.
    WM_MANAGER* content = nullptr;
    INT_U8 draggable = 1;
    INT_U8 button_was_down = 0;
    // 1 when the next update may take an effect step.
    INT_U8 effect_step = 1;
    INT_U8 discard_key_on_hide = 0;
    // Relative to the top-left corner, inclusive; -1 each = none.
    INT_S16 no_drag_left = -1;
    INT_S16 no_drag_top = -1;
    INT_S16 no_drag_right = -1;
    INT_S16 no_drag_bottom = -1;
    SKIN_FRAME background_frame;
    DIALOG_EFFECT effect;
    // Of the running fade or slide.
    INT_S32 effect_duration = 0;
    // frame_tick at its first step; 0 = not begun.
    INT_U32 effect_start = 0;
    INT_U8 remove_when_closed = 0;
    // The next open or close happens at once.
    INT_U8 skip_effect = 0;
    INT_U8 alpha = 0;
    INT_U8 alpha_start = 0;
    INT_U8 alpha_target = 0;
    // The drawn dialog while it is drawn translucent.
    IMAGE image;
    // The dialog moves from slide_from towards slide_to.
    INT_S16 slide_from_x = 0;
    INT_S16 slide_from_y = 0;
    INT_S16 slide_to_x = 0;
    INT_S16 slide_to_y = 0;
    // 1 while opening or open (resting at slide_to), 0 from the start of a
    // close (resting at slide_from).
    INT_U8 shown = 1;
    // Floating menus only; not owned.
    WM_GRID* item_grid = nullptr;

    // Null style sets and effect mean the defaults, a null title no title
    // bar; x or y -1 centres the dialog.
    WM_DIALOG(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, const char* title_text,
              WM_STYLE_SET* background, WM_STYLE_SET* title_set, WM_STYLE_SET* button_set,
              const DIALOG_EFFECT* effect_settings);
    // Explicit colours over the default sets; each colour with alpha
    // replaces its style colour. No skin.
    WM_DIALOG(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, const char* title_text,
              const COLOUR* body_background, const COLOUR* body_text, const COLOUR* title_background,
              const COLOUR* title_text_colour, const COLOUR* button_background, const COLOUR* button_text,
              const COLOUR* button_highlight, const COLOUR* button_highlight_text, INT_U8 is_visible,
              const DIALOG_EFFECT* effect_settings);
    explicit WM_DIALOG(const WM_DIALOG_SETTINGS& settings);
    ~WM_DIALOG() override;

    void hide(bool popups, bool children) override;
    int process_input() override;
    int update(bool popups) override;
    // The new resting position; -1 centres on window 0.
    void move_to(INT_S16 new_x, INT_S16 new_y) override;
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    // Both go to the content container.
    void add_child(WM_SCREEN_OBJECT* child, bool relative) override;
    void remove_child(WM_SCREEN_OBJECT* child, bool destroy, bool make_relative) override;
    bool can_take_focus() override;
    // The resting position, not where a slide has got to.
    INT_S16 get_x() override;
    INT_S16 get_y() override;
    INT_S16 get_width() override;
    INT_S16 get_height() override;
    void draw() override;
    void draw_content() override;
    virtual bool title_contains_point(INT_S16 px, INT_S16 py);
    virtual void set_title(const char* text);
    // "" without a title.
    virtual const char* get_title();

    void layout(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, const char* title_text,
                const DIALOG_EFFECT* effect_settings);
    // Top edge to content: border top gap, plus title height and cell top
    // gap with a title.
    INT_S16 content_top();
    // Starts the close effect; with remove the dialog leaves the popup list
    // and is deleted when it ends.
    void close(bool remove);
    bool is_drag_point(INT_S16 px, INT_S16 py);
    // XOR outline: drawn twice at one place it leaves the screen as it was.
    void draw_drag_outline(INT_S16 at_x, INT_S16 at_y);
    void draw_title();
    bool set_background_skin(const FOLDER* folder, const char* name, WM_STYLE_SET* style);
    bool set_background_skin(const char* path, const char* name, WM_STYLE_SET* style);
    void release_background_skin();
    bool has_background_skin() const;

    // Effects (dialog_effect.h).
    void set_alpha(INT_U8 target);
    void start_slide(bool opening);
    void restart_slide(bool opening);

    // The resting position and the effect's state.
    INT_S16 resting_x() const { return shown ? slide_to_x : slide_from_x; }
    INT_S16 resting_y() const { return shown ? slide_to_y : slide_from_y; }
    bool at_slide_to() const { return x == slide_to_x && y == slide_to_y; }
    bool effect_running() const { return alpha != alpha_target || !at_slide_to(); }
    bool close_running() const {
        return (slide_from_x != slide_to_x || slide_from_y != slide_to_y) && !shown;
    }

private:
    // The content area's size for the dialog's size.
    INT_S16 content_width();
    INT_S16 content_height();
    // Title and content back in place for the dialog's size and position.
    void place_children(bool move_content);
    // The end of a slide beyond an edge, by the side flags; coordinates the
    // flags do not name are left as they are.
    void outer_end(INT_S16* end_x, INT_S16* end_y);
    // Both slide ends at the momentary position.
    void settle();
    // The open effect of the first drawing.
    void open_effect();
    void draw_border();
};

extern WM_STYLE_SET dialog_background_style;
extern WM_STYLE_SET dialog_title_style;
extern WM_STYLE_SET dialog_button_style;
extern INT_U8 dialog_style_sets_ready;
extern INT_U8 dialog_draggable_default;
// 1: a dragged dialog follows the pointer; 0: an outline does and the dialog
// jumps there on release.
extern INT_U8 dialog_solid_drag;
extern INT_U8 dialog_grey_background;
extern INT_U8 dialog_darken_background;
// Area in which a dialog placed at -1 is centred; used only when none is -1.
extern INT_S16 dialog_centre_left;
extern INT_S16 dialog_centre_top;
extern INT_S16 dialog_centre_right;
extern INT_S16 dialog_centre_bottom;
// The dialog whose children are taking input.
extern WM_DIALOG* current_dialog;

// First call only: gives the three dialog style sets their built-in look.
void init_dialog_style_sets();
// The dialog globals back to their start values (not the style sets). For
// tests.
void reset_dialog_globals();

#endif
