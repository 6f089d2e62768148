// Menus: a button that owns a floating menu and opens it beside itself, on
// a chosen side, when pressed; a second press closes it. Menus side by side
// can be linked into a ring (a menu bar): while one of the ring is open,
// moving the pointer onto another closes the first and opens the second. In
// auto mode 2 a menu closes by itself when the pointer leaves both the
// button and its floating menu.
#ifndef VEXO_MENU_H
#define VEXO_MENU_H

#include "controls/button.h"
#include "controls/floating_menu.h"

class WM_MENU;

enum WM_MENU_SIDE : INT_S32 { WM_MENU_BELOW = 0, WM_MENU_ABOVE = 1, WM_MENU_LEFT = 2, WM_MENU_RIGHT = 3 };

typedef void (*WM_MENU_OPEN_CALLBACK)(WM_MENU* menu, void* open_user, void* open_extra);

// 1: menus built afterwards use auto mode 0; 2: auto mode 2.
extern INT_S32 menu_auto_mode_override;
// The floating menu's effect of a menu built without one: opens at once,
// slides up through its own top edge in 100 ms when it closes.
extern DIALOG_EFFECT menu_default_effect;

// The values of the style-set constructor, by name; a null style takes the
// defaults.
struct WM_MENU_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    const char* caption = nullptr;
    INT_S32 side = WM_MENU_BELOW;
    WM_STYLE_SET* button_style = nullptr;
    WM_STYLE_SET* background_style = nullptr;
    WM_STYLE_SET* item_style = nullptr;
    WM_STYLE_SET* alternative_item_style = nullptr;
    WM_STYLE_SET* separator_style = nullptr;
    WM_STYLE_SET* scroll_up_style = nullptr;
    WM_STYLE_SET* scroll_down_style = nullptr;
    // Null = menu_default_effect.
    const DIALOG_EFFECT* effect_settings = nullptr;
    WM_STYLE_SET* submenu_background_style = nullptr;
};

// The values of the explicit-colour constructor, by name; the colours are
// required.
struct WM_MENU_COLOUR_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    const COLOUR* background = nullptr;
    const COLOUR* text = nullptr;
    const COLOUR* highlight = nullptr;
    const COLOUR* highlight_text = nullptr;
    const char* caption = nullptr;
    bool visible = true;
    INT_S32 side = WM_MENU_BELOW;
    const DIALOG_EFFECT* effect_settings = nullptr;
};

class WM_MENU : public WM_BUTTON {
public:
    // Owned; persistent, so closing it never deletes it.
    WM_FLOATING_MENU* floating_menu = nullptr;
    INT_S32 side = WM_MENU_BELOW;
    // The button put the floating menu into the popup list.
    INT_U8 open = 0;
    // For a submenu item: the menu whose floating menu holds it, or that
    // floating menu.
    WM_SCREEN_OBJECT* parent_menu = nullptr;
    WM_MENU_OPEN_CALLBACK open_callback = nullptr;
    void* open_user = nullptr;
    void* open_extra = nullptr;
    INT_S16 x_gap = 0;
    INT_S16 y_gap = 0;
    // Neighbours in the ring; both null outside a ring.
    WM_MENU* ring_next = nullptr;
    WM_MENU* ring_previous = nullptr;

    WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* caption, INT_S32 side,
            WM_STYLE_SET* button_style, WM_STYLE_SET* background_style, WM_STYLE_SET* item_style,
            WM_STYLE_SET* alternative_item_style, WM_STYLE_SET* separator_style, WM_STYLE_SET* scroll_up_style,
            WM_STYLE_SET* scroll_down_style, const DIALOG_EFFECT* effect_settings,
            WM_STYLE_SET* submenu_background_style);
    WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* background, const COLOUR* text,
            const COLOUR* highlight, const COLOUR* highlight_text, const char* caption, bool is_visible,
            INT_S32 side, const DIALOG_EFFECT* effect_settings);
    explicit WM_MENU(const WM_MENU_SETTINGS& settings);
    explicit WM_MENU(const WM_MENU_COLOUR_SETTINGS& settings);
    ~WM_MENU() override;

    void hide(bool popups, bool children) override;
    int process_input() override;
    int update(bool popups) override;
    void move_to(INT_S16 new_x, INT_S16 new_y) override;
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    void set_layer(INT_S16 new_layer) override;
    void set_shortcut_key(INT_S32 virtual_key) override;

    // Moves the floating menu beside the button, flipping the side when it
    // fits better on the other one.
    void place_menu();
    void link_ring(WM_MENU* other);
    void unlink_ring();
    WM_MENU* ring_menu_at(INT_S16 px, INT_S16 py);
    // Clears down, held, armed, hover, repeating and the repeat time.
    void clear_press_state();

protected:
    void set_up(INT_S32 side, WM_STYLE_SET* background_style, WM_STYLE_SET* item_style,
                WM_STYLE_SET* alternative_item_style, WM_STYLE_SET* separator_style, WM_STYLE_SET* scroll_up_style,
                WM_STYLE_SET* scroll_down_style, const DIALOG_EFFECT* effect_settings,
                WM_STYLE_SET* submenu_background_style);

private:
    // Ring switch and auto-close: the floating menu closes and the button
    // state is cleared.
    void close_for_switch(bool at_once);
};

// The menu button's callback: opens and closes the floating menu.
int menu_button_event(WM_SCREEN_OBJECT* button, PTR_INT_CAST id, void* user);
// Clears a button's press state and redraws it.
void clear_button_press(WM_BUTTON* button);

#endif
