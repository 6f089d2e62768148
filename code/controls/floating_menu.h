// Floating menus: the popup menu of the widget set. A dialog that shows one
// column of items in its item grid and closes when one is chosen, when
// Escape (or its close key) is pressed or when the user clicks elsewhere.
// Items are buttons reporting to their own callbacks, submenu items are
// menus (menu.h) opening a further floating menu beside themselves, and
// separators are labels. Consecutive items alternate between two styles.
// When the items are taller than the popup area, scroll buttons take the
// places of the first and last visible rows and scroll while the pointer
// rests on them. Keys: Page Up/Down, Home, End, type-ahead by the first
// letters of the captions, Return and Escape.
#ifndef VEXO_FLOATING_MENU_H
#define VEXO_FLOATING_MENU_H

#include "controls/dialog.h"

class WM_BUTTON;
class WM_GRID;
class WM_MENU;

// Fade in and out in 200 ms, never slide; for menus built without an effect.
extern DIALOG_EFFECT floating_menu_effect;

// The values of the constructor, by name; every style after the first three
// may be null.
struct WM_FLOATING_MENU_SETTINGS {
    INT_S16 x = 0;
    INT_S16 y = 0;
    const char* title_text = nullptr;
    WM_STYLE_SET* background = nullptr;
    WM_STYLE_SET* title_set = nullptr;
    WM_STYLE_SET* item_style = nullptr;
    // Null = the dialog's button style.
    WM_STYLE_SET* alternative_style = nullptr;
    bool draggable = false;
    bool persistent = false;
    WM_STYLE_SET* separator = nullptr;
    WM_STYLE_SET* scroll_up = nullptr;
    WM_STYLE_SET* scroll_down = nullptr;
    // Null = floating_menu_effect.
    const DIALOG_EFFECT* effect_settings = nullptr;
    WM_STYLE_SET* submenu_background = nullptr;
};

class WM_FLOATING_MENU : public WM_DIALOG {
public:
    // Rows of the item grid: items, submenu items and separators.
    INT_S16 row_count = 0;
    // Items and submenu items (not separators); its lowest bit picks the
    // style of the next one.
    INT_S16 item_count = 0;
    INT_S16 first_visible_row = 0;
    // Total height of the rows scrolled out above.
    INT_S32 hidden_height = 0;
    INT_S16 last_visible_row = 0;
    // Smallest width of the item column, set by the owner.
    INT_S16 minimum_item_width = 0;
    // Cell and row style of the item grid: no background, no scroll bar.
    WM_STYLE_SET menu_style;
    // Not owned: the given set or button_style.
    WM_STYLE_SET* alternative_item_style = nullptr;
    // Owned copies; null = built-in separator, the item style, the
    // background style.
    WM_STYLE_SET* separator_style = nullptr;
    WM_STYLE_SET* scroll_up_style = nullptr;
    WM_STYLE_SET* scroll_down_style = nullptr;
    WM_STYLE_SET* submenu_background_style = nullptr;
    INT_U8 buttons_were_down = 0;
    INT_U8 escape_was_down = 0;
    INT_U8 confirm_was_down = 0;
    // From becoming visible until both mouse buttons are up.
    INT_U8 just_opened = 1;
    INT_U8 was_visible = 0;
    INT_U8 menu_draggable = 0;
    // The next input pass answers WM_RESULT_CLOSE.
    INT_U8 close_pending = 0;
    // Items the scroll buttons stand in for; null = none.
    WM_SCREEN_OBJECT* item_under_up = nullptr;
    WM_SCREEN_OBJECT* item_under_down = nullptr;
    // Owned; made on first need.
    WM_BUTTON* up_button = nullptr;
    WM_BUTTON* down_button = nullptr;
    INT_S16 up_button_row = 0;
    INT_S16 down_button_row = 0;
    // The menu whose floating menu this is; null for a stand-alone menu.
    WM_SCREEN_OBJECT* owner = nullptr;
    // Closes like Escape; -1 = none.
    INT_S32 close_key = -1;
    // From opening until the close key is seen up.
    INT_U8 close_key_latched = 1;
    INT_U32 last_type_time = 0;
    char type_buffer[6] = {0, 0, 0, 0, 0, 0};

    // Every style after the first three may be null.
    WM_FLOATING_MENU(INT_S16 x, INT_S16 y, const char* title_text, WM_STYLE_SET* background,
                     WM_STYLE_SET* title_set, WM_STYLE_SET* item_style, WM_STYLE_SET* alternative_style,
                     bool draggable, bool persistent, WM_STYLE_SET* separator, WM_STYLE_SET* scroll_up,
                     WM_STYLE_SET* scroll_down, const DIALOG_EFFECT* effect_settings,
                     WM_STYLE_SET* submenu_background);
    explicit WM_FLOATING_MENU(const WM_FLOATING_MENU_SETTINGS& settings);
    ~WM_FLOATING_MENU() override;

    void hide(bool popups, bool children) override;
    int process_input() override;
    // Any new size lays the menu out again; the size asked for is ignored.
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    void set_title(const char* text) override;

    // Null for a null caption.
    WM_BUTTON* add_item(const char* caption, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user,
                        bool separator_first);
    void add_separator();
    // The item (or submenu item) in a row, never a scroll button.
    WM_BUTTON* get_item(INT_S16 row);
    WM_MENU* get_submenu_item(INT_S16 row);
    void reset_items();
    void set_items_focusable(bool on);
    void place_scroll_buttons();
    void remove_scroll_buttons();

    bool point_in_submenus(INT_S16 px, INT_S16 py);
    bool point_in_tree(INT_S16 px, INT_S16 py);
    void hide_tree();
    void hide_parents(bool all);
    void close_parents(bool all);

    // The object in a row as the grid holds it (a scroll button included).
    WM_SCREEN_OBJECT* row_object(INT_S16 row);
    INT_S16 row_height_of(INT_S16 row);

    // Set while process_input runs; an owner destroyed meanwhile leaves the
    // deletion to the end of the pass.
    INT_S16 input_depth = 0;
    INT_U8 delete_when_idle = 0;
    // While non-zero, floating_menu_layout waits: a fill of many items is
    // laid out once at its end.
    INT_S16 layout_held = 0;

private:
    // Escape's close: non-persistent menus leave when the effect ends,
    // persistent ones are reset.
    void close_as_escape();
    // A chosen item or a confirmed focus: hidden at once with the menus
    // above it; the owner's press state cleared.
    void hide_chosen();
    void clear_owner_press();
    void scroll_one_row(bool up);
    void type_ahead(INT_U8 character);
    // One input pass, in its steps.
    int input_pass();
    // Navigation keys and type-ahead.
    void key_input();
    // The dialog's own pass (items, title, dragging); a scroll by the items
    // lays the menu out again.
    int items_input(INT_U32 buttons);
    void close_on_released_keys(bool escape, bool confirm);
    // A click ended: on an item it chooses it, outside the menus it closes
    // them.
    void click_released(INT_S16 px, INT_S16 py);
};

WM_MENU* floating_menu_add_submenu(WM_FLOATING_MENU* menu, const char* caption, bool separator_first, bool arrow,
                                   WM_STYLE_SET* first_style, WM_STYLE_SET* second_style);
// Sizes the menu to its items, fits it into the popup area and places the
// scroll buttons.
void floating_menu_layout(WM_FLOATING_MENU* menu);
// The scroll buttons' callback: user 1 scrolls up one row, 0 down.
int floating_menu_scroll_event(WM_SCREEN_OBJECT* button, PTR_INT_CAST id, void* user);

// An owner is going away: every floating menu it owns (or that names it as
// the parent of its submenu) forgets it and closes at once, calling nothing
// of it. Menus call it from their destructors; other owners of stand-alone
// floating menus must too.
void floating_menu_owner_gone(WM_SCREEN_OBJECT* owner);

#endif
