// List boxes: entries as floating-menu items, the chosen index and its
// caption cut to fit, the wheel over the box, the once-per-pass change
// report, and the grid's list-box cell factory.
#include "controls/list_box.h"

#include "controls/grid.h"
#include "graphics/image.h"
#include "platform/input.h"
#include "wm/wm_platform.h"

#include <cstdint>
#include <cstring>
#include <string>

// Each box built without an effect is given this record's address, so values set here before
// building apply to those boxes.
DIALOG_EFFECT list_box_default_effect = {DIALOG_EFFECT_SLIDE_CLOSE | DIALOG_EFFECT_TOP, 100, 200, 0xE0};

namespace {

const DIALOG_EFFECT* effect_or_default(const DIALOG_EFFECT* effect) {
    return effect ? effect : &list_box_default_effect;
}

// Entry values travel in the item's user_data pointer, and update_caption and select_value read
// them back through intptr_t as INT_S32.
void* value_word(INT_S32 value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

} // namespace

WM_LIST_BOX::WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 entry_count,
                         const char* const* texts, INT_S16 chosen, WM_STYLE_SET* button_style,
                         WM_STYLE_SET* background_style, WM_STYLE_SET* item_style,
                         WM_LIST_BOX_CHANGE_CALLBACK callback, void* user, void* extra,
                         WM_STYLE_SET* alternative_item_style, const DIALOG_EFFECT* effect_settings)
    : WM_LIST_BOX(WM_LIST_BOX_SETTINGS{x1, y1, x2, y2, entry_count, texts, chosen, button_style, background_style,
                                       item_style, alternative_item_style, nullptr, nullptr, callback, user, extra,
                                       effect_settings}) {}

// Both unnamed INT_S32 arguments are ignored.
WM_LIST_BOX::WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32, INT_S16 entry_count,
                         const char* const* texts, INT_S16 chosen, WM_STYLE_SET* button_style,
                         WM_STYLE_SET* background_style, INT_S32, WM_STYLE_SET* item_style,
                         WM_STYLE_SET* alternative_item_style, WM_STYLE_SET* scroll_up_style,
                         WM_STYLE_SET* scroll_down_style, WM_LIST_BOX_CHANGE_CALLBACK callback, void* user,
                         void* extra, const DIALOG_EFFECT* effect_settings)
    : WM_LIST_BOX(WM_LIST_BOX_SETTINGS{x1, y1, x2, y2, entry_count, texts, chosen, button_style, background_style,
                                       item_style, alternative_item_style, scroll_up_style, scroll_down_style,
                                       callback, user, extra, effect_settings}) {}

// set_entries runs after WM_MENU's constructor has made the floating menu it fills; without a
// floating menu the box stays empty.
WM_LIST_BOX::WM_LIST_BOX(const WM_LIST_BOX_SETTINGS& settings)
    : WM_MENU(WM_MENU_SETTINGS{settings.x1, settings.y1, settings.x2, settings.y2, "", WM_MENU_BELOW,
                               settings.button_style, settings.background_style, settings.item_style,
                               settings.alternative_item_style, nullptr, settings.scroll_up_style,
                               settings.scroll_down_style, effect_or_default(settings.effect_settings), nullptr}) {
    change_callback = settings.callback;
    change_user = settings.user;
    change_extra = settings.extra;
    set_entries(settings.entry_count, settings.texts, settings.chosen);
}

WM_LIST_BOX::WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32, INT_S16 entry_count,
                         const char* const* texts, INT_S16 chosen, const COLOUR* background, const COLOUR* text,
                         const COLOUR* highlight, bool is_visible, WM_LIST_BOX_CHANGE_CALLBACK callback, void* user,
                         void* extra, const DIALOG_EFFECT* effect_settings)
    : WM_LIST_BOX(WM_LIST_BOX_COLOUR_SETTINGS{x1, y1, x2, y2, entry_count, texts, chosen, background, text,
                                              highlight, is_visible, callback, user, extra, effect_settings}) {}

WM_LIST_BOX::WM_LIST_BOX(const WM_LIST_BOX_COLOUR_SETTINGS& settings)
    : WM_MENU(WM_MENU_COLOUR_SETTINGS{settings.x1, settings.y1, settings.x2, settings.y2, settings.background,
                                      settings.text, settings.highlight, settings.text, "", settings.visible,
                                      WM_MENU_BELOW, effect_or_default(settings.effect_settings)}) {
    // Left-justified caption and a down arrow.
    flags = WM_BUTTON_LEFT_JUSTIFY | WM_BUTTON_DOWN_ARROW;
    change_callback = settings.callback;
    change_user = settings.user;
    change_extra = settings.extra;
    set_entries(settings.entry_count, settings.texts, settings.chosen);
}

// Resets the box's state, then fills the floating menu with one item per text, each carrying the
// box as its id and its row index as its value. A count of 0 or less, null texts or no floating
// menu leaves the box with no rows and chosen_index -1.
void WM_LIST_BOX::set_entries(INT_S16 entry_count, const char* const* texts, INT_S16 chosen) {
    set_kind(WM_KIND_LIST_BOX);
    copy_icon = 1;
    row_count = 0;
    caption_dirty = 0;
    pointer_inside = 0;
    chosen_index = -1;
    reported_index = -1;
    if (entry_count <= 0 || !texts || !floating_menu) return;
    // Laid out and placed once, after the last entry: the same result as
    // after each one, without a fill that grows with the square.
    ++floating_menu->layout_held;
    for (INT_S16 i = 0; i < entry_count; ++i) {
        floating_menu->add_item(texts[i], list_box_item_event, reinterpret_cast<PTR_INT_CAST>(this), value_word(i),
                                false);
        row_count = static_cast<INT_S16>(i + 1);
    }
    --floating_menu->layout_held;
    floating_menu_layout(floating_menu);
    place_menu();
    if (row_count <= 0) return;
    // The chosen index is clamped: with 3 entries, -4 gives 0 and 7 gives 2.
    INT_S16 index = chosen < 0 ? 0 : chosen;
    if (index >= row_count) index = static_cast<INT_S16>(row_count - 1);
    if (index != chosen_index) {
        chosen_index = index;
        update_caption();
        if (visible) refresh();
        // This is not a user change, so no callback runs. reported_index is still -1, so the next
        // input pass refits the caption and records the index without calling back.
        changed_by_user = 0;
    }
}

// Submenu items are made without the box's item callback, so choosing inside them leaves the
// chosen index alone, yet each still adds one to row_count.
WM_BUTTON* WM_LIST_BOX::add_entry(const char* text, INT_S32 value, bool submenu, bool keep_value,
                                  bool separator_first) {
    if (!text || !floating_menu) return nullptr;
    WM_BUTTON* item = nullptr;
    if (submenu) {
        item = floating_menu_add_submenu(floating_menu, text, separator_first, true, nullptr, nullptr);
    } else {
        // The separator takes a row of its own: with 3 rows, separator_first puts the separator at
        // row 3 and the entry at row 4, whose default value is then 4.
        if (separator_first) ++row_count;
        if (!keep_value) value = row_count;
        item = floating_menu->add_item(text, list_box_item_event, reinterpret_cast<PTR_INT_CAST>(this),
                                       value_word(value), separator_first);
    }
    place_menu();
    // The caption is refitted when the row just added, or the separator before it, is the chosen
    // index.
    if (row_count == chosen_index || (separator_first && row_count - 1 == chosen_index)) update_caption();
    ++row_count;
    return item;
}

// Unlike set_index, this refreshes even when hidden, and it marks the change as the user's so the
// next input pass calls the change callback.
void WM_LIST_BOX::choose(INT_S16 index) {
    if (row_count <= 0) return;
    if (index < 0) index = 0;
    if (index >= row_count) index = static_cast<INT_S16>(row_count - 1);
    if (index == chosen_index) return;
    chosen_index = index;
    update_caption();
    refresh();
    changed_by_user = 1;
}

// id is the box the item was added with. The item is found by pointer among the first row_count
// rows, and an item not found there changes nothing.
int list_box_item_event(WM_SCREEN_OBJECT* item, PTR_INT_CAST id, void*) {
    WM_LIST_BOX* box = reinterpret_cast<WM_LIST_BOX*>(id);
    if (!box || !box->floating_menu) return WM_RESULT_NONE;
    for (INT_S16 row = 0; row < box->row_count; ++row) {
        if (box->floating_menu->get_item(row) == item) {
            box->choose(row);
            break;
        }
    }
    // The floating menu's own handling closes it.
    return WM_RESULT_NONE;
}

void WM_LIST_BOX::set_index(INT_S16 index, bool silent) {
    if (row_count <= 0) return;
    if (index < 0) index = 0;
    if (index >= row_count) index = static_cast<INT_S16>(row_count - 1);
    if (index == chosen_index) return;
    chosen_index = index;
    update_caption();
    if (visible) refresh();
    // A silent change is still recorded as reported at the next input pass, but without the
    // callback.
    changed_by_user = silent ? 0 : 1;
}

// The first row whose stored value equals value is chosen; with no match nothing changes.
void WM_LIST_BOX::select_value(INT_S32 value, bool silent) {
    if (!floating_menu) return;
    for (INT_S16 row = 0; row < row_count; ++row) {
        WM_BUTTON* item = floating_menu->get_item(row);
        if (item && static_cast<INT_S32>(reinterpret_cast<intptr_t>(item->user_data)) == value) {
            set_index(row, silent);
            return;
        }
    }
}

void WM_LIST_BOX::update_caption() {
    // With no item at chosen_index the caption becomes empty and chosen_value keeps its old value.
    WM_BUTTON* item = floating_menu ? floating_menu->get_item(chosen_index) : nullptr;
    const char* text = "";
    if (item) {
        chosen_value = static_cast<INT_S32>(reinterpret_cast<intptr_t>(item->user_data));
        if (item->caption) text = item->caption;
        // The box's icon becomes a copy of the item's icon, or is emptied when the item has none.
        if (copy_icon) {
            if (item->icon.width > 0 && item->icon.height > 0) {
                icon.set_size(item->icon.width, item->icon.height);
                icon.blit(&item->icon, 0, 0, 0, 0, item->icon.width, item->icon.height, 1);
            } else {
                icon.set_size(0, 0);
            }
            if (visible) refresh();
        }
    }
    list_box_fit_caption(this, text);
}

void list_box_fit_caption(WM_BUTTON* button, const char* text) {
    if (!button) return;
    if (!text) {
        button->set_caption("", false);
        return;
    }
    IMAGE* screen = wm_screen();
    // Uses the button's own font, else the screen's current one, else 10 when there is no screen.
    const INT_S16 font = button->font_id < 0 ? (screen ? screen->font_index : 10) : button->font_id;
    const INT_S16 available = static_cast<INT_S16>(button->width - button->left_gap - button->right_gap);
    // Without a screen, width is counted in bytes.
    auto width_of = [&](const std::string& t) -> INT_S32 {
        return screen ? screen->text_width(font, button->glyph_width, button->glyph_height, t.c_str(), -1, false)
                      : static_cast<INT_S32>(t.size());
    };
    std::string fitted(text);
    if (width_of(fitted) <= available) {
        button->set_caption(text, false);
        return;
    }
    // Cuts from the end until the text fits, possibly down to nothing. For example, ab followed by
    // a 0x01, xy and a closing 0x01 is cut back to ab in one step.
    while (!fitted.empty() && width_of(fitted) > available) {
        // A wide character (0x01 ... 0x01) goes as a whole, never half.
        const size_t open = fitted.size() >= 2 && fitted.back() == '\x01' ? fitted.rfind('\x01', fitted.size() - 2)
                                                                          : std::string::npos;
        if (open != std::string::npos) {
            fitted.erase(open);
        } else {
            fitted.pop_back();
        }
    }
    button->set_caption(fitted.c_str(), false);
}

int WM_LIST_BOX::process_input() {
    // The menu's own input runs first, and any result it returns ends the pass.
    int result = WM_MENU::process_input();
    if (result != WM_RESULT_NONE) return result;
    // The first wheel count after the pointer enters is not ours.
    const bool inside = contains_point(wm_mouse_x(), wm_mouse_y());
    if (!inside) {
        pointer_inside = 0;
    } else if (pointer_inside) {
        if (mouse_wheel_count != 0) {
            const INT_S32 wheel = mouse_wheel_count;
            mouse_wheel_count = 0;
            if (row_count > 0) {
                // A positive wheel count moves up the list: chosen 5 and a count of 2 give 3,
                // clamped to the rows.
                INT_S32 index = chosen_index - wheel;
                if (index < 0) index = 0;
                if (index >= row_count) index = row_count - 1;
                choose(static_cast<INT_S16>(index));
            }
        }
    } else {
        mouse_wheel_count = 0;
        pointer_inside = 1;
    }
    // Nothing is done when the index was already reported and no resize asked for a refit.
    if (chosen_index == reported_index && !caption_dirty) return WM_RESULT_NONE;
    caption_dirty = 0;
    update_caption();
    if (chosen_index == reported_index) return WM_RESULT_NONE;
    reported_index = chosen_index;
    // Changes not made by the user are settled here without a callback.
    if (changed_by_user) {
        changed_by_user = 0;
        if (change_callback) {
            const INT_U8 saved = held;
            // The callback runs with held set to 1, and the previous value is restored afterwards.
            held = 1;
            result = change_callback(this, change_user, change_extra);
            held = saved;
        }
    }
    return result;
}

void WM_LIST_BOX::resize(INT_S16 new_width, INT_S16 new_height, bool children) {
    if (new_width == width && new_height == height) return;
    WM_MENU::resize(new_width, new_height, children);
    // The new width changes what fits, so the caption is refitted at the next input pass.
    caption_dirty = 1;
}

// The three unnamed INT_S32 arguments are ignored. A row below 0, or at or past max_rows unless
// that is -1, gives null.
WM_LIST_BOX* WM_GRID::add_list_box(INT_S16 column, INT_S16 row, INT_S32, INT_S16 entry_count,
                                   const char* const* texts, INT_S16 chosen, WM_STYLE_SET* button_style, INT_S32,
                                   WM_STYLE_SET* background_style, INT_S32, WM_STYLE_SET* item_style,
                                   WM_LIST_BOX_CHANGE_CALLBACK callback, void* user, void* extra,
                                   WM_STYLE_SET* alternative_item_style) {
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    INT_S16 w, h;
    factory_cell_size(column, row, &w, &h);
    // Coordinates are inclusive, so an x2 of w - 1 makes the box exactly the cell's width w.
    WM_LIST_BOX* box = new WM_LIST_BOX(0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1), entry_count,
                                       texts, chosen, button_style, background_style, item_style, callback, user,
                                       extra, alternative_item_style, nullptr);
    // If the grid does not keep the box, the box is deleted and null is returned.
    if (set_cell(column, row, box) != box) {
        delete box;
        return nullptr;
    }
    return box;
}
