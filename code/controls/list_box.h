// List boxes: a drop-down choice. A menu whose floating menu holds one item
// per entry and whose button shows the caption of the chosen entry.
// Choosing an item, or turning the wheel over the box, changes the chosen
// index; a change made by the user calls the change callback once, from
// the box's next input pass. Grids build them in cells
// (WM_GRID::add_list_box).
#ifndef VEXO_LIST_BOX_H
#define VEXO_LIST_BOX_H

#include "controls/menu.h"

class WM_LIST_BOX;

// Its result is the list box's input result.
typedef int (*WM_LIST_BOX_CHANGE_CALLBACK)(WM_LIST_BOX* box, void* change_user, void* change_extra);

// The floating menu's effect of a list box built without one (the menu
// default's values in a record of its own).
extern DIALOG_EFFECT list_box_default_effect;

// The values of the style-set constructors, by name (the scroll-button
// styles are those of the longer form); a null style takes the defaults.
struct WM_LIST_BOX_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    INT_S16 entry_count = 0;
    const char* const* texts = nullptr;
    INT_S16 chosen = 0;
    WM_STYLE_SET* button_style = nullptr;
    WM_STYLE_SET* background_style = nullptr;
    WM_STYLE_SET* item_style = nullptr;
    WM_STYLE_SET* alternative_item_style = nullptr;
    WM_STYLE_SET* scroll_up_style = nullptr;
    WM_STYLE_SET* scroll_down_style = nullptr;
    WM_LIST_BOX_CHANGE_CALLBACK callback = nullptr;
    void* user = nullptr;
    void* extra = nullptr;
    // Null = list_box_default_effect.
    const DIALOG_EFFECT* effect_settings = nullptr;
};

// The values of the explicit-colour constructor, by name; the colours are
// required.
struct WM_LIST_BOX_COLOUR_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    INT_S16 entry_count = 0;
    const char* const* texts = nullptr;
    INT_S16 chosen = 0;
    const COLOUR* background = nullptr;
    const COLOUR* text = nullptr;
    const COLOUR* highlight = nullptr;
    bool visible = true;
    WM_LIST_BOX_CHANGE_CALLBACK callback = nullptr;
    void* user = nullptr;
    void* extra = nullptr;
    const DIALOG_EFFECT* effect_settings = nullptr;
};

class WM_LIST_BOX : public WM_MENU {
public:
    // -1 before any entry.
    INT_S16 chosen_index = -1;
    // The index the last input pass settled on.
    INT_S16 reported_index = -1;
    // The last change came from the user: the next input pass reports it.
    INT_U8 changed_by_user = 0;
    // The caption is fitted again at the next input pass.
    INT_U8 caption_dirty = 0;
    // The item user data of the chosen entry.
    INT_S32 chosen_value = 0;
    // The chosen item's icon is copied into the box's icon.
    INT_U8 copy_icon = 0;
    INT_U8 pointer_inside = 0;
    WM_LIST_BOX_CHANGE_CALLBACK change_callback = nullptr;
    void* change_user = nullptr;
    void* change_extra = nullptr;
    // Rows of the floating menu counted by the box (entries and separators).
    INT_S16 row_count = 0;

    // The form grids use.
    WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 entry_count, const char* const* texts,
                INT_S16 chosen, WM_STYLE_SET* button_style, WM_STYLE_SET* background_style,
                WM_STYLE_SET* item_style, WM_LIST_BOX_CHANGE_CALLBACK callback, void* user, void* extra,
                WM_STYLE_SET* alternative_item_style, const DIALOG_EFFECT* effect_settings);
    // With scroll-button styles.
    WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32 ignored, INT_S16 entry_count,
                const char* const* texts, INT_S16 chosen, WM_STYLE_SET* button_style,
                WM_STYLE_SET* background_style, INT_S32 ignored_too, WM_STYLE_SET* item_style,
                WM_STYLE_SET* alternative_item_style, WM_STYLE_SET* scroll_up_style,
                WM_STYLE_SET* scroll_down_style, WM_LIST_BOX_CHANGE_CALLBACK callback, void* user, void* extra,
                const DIALOG_EFFECT* effect_settings);
    // Explicit colours.
    WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32 ignored, INT_S16 entry_count,
                const char* const* texts, INT_S16 chosen, const COLOUR* background, const COLOUR* text,
                const COLOUR* highlight, bool is_visible, WM_LIST_BOX_CHANGE_CALLBACK callback, void* user,
                void* extra, const DIALOG_EFFECT* effect_settings);
    explicit WM_LIST_BOX(const WM_LIST_BOX_SETTINGS& settings);
    explicit WM_LIST_BOX(const WM_LIST_BOX_COLOUR_SETTINGS& settings);

    int process_input() override;
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;

    void set_entries(INT_S16 entry_count, const char* const* texts, INT_S16 chosen);
    WM_BUTTON* add_entry(const char* text, INT_S32 value, bool submenu, bool keep_value, bool separator_first);
    void set_index(INT_S16 index, bool silent);
    void select_value(INT_S32 value, bool silent);
    void update_caption();

    // An index chosen by the user's item or wheel.
    void choose(INT_S16 index);
};

// The caption cut from the end until it fits between the button's gaps.
void list_box_fit_caption(WM_BUTTON* button, const char* text);
// The items' callback: the item's row becomes the chosen index.
int list_box_item_event(WM_SCREEN_OBJECT* item, PTR_INT_CAST id, void* user);

#endif
