// Floating menus: construction, items, separators and submenus, the layout
// that sizes the menu to its items and fits it into the popup area, the
// scroll buttons, the input pass (keys, type-ahead, clicks) and the submenu
// tree operations.
#include "controls/floating_menu.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/menu.h"
#include "controls/script.h"
#include "graphics/image.h"
#include "platform/input.h"
#include "wm/wm_platform.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

// Fades in, out, down and up, with 200 ms delays and alpha 0xE0 while dragged; the constructor
// falls back to it when no effect is passed.
DIALOG_EFFECT floating_menu_effect = {
    DIALOG_EFFECT_FADE_IN | DIALOG_EFFECT_FADE_OUT | DIALOG_EFFECT_FADE_DOWN | DIALOG_EFFECT_FADE_UP, 200, 200, 0xE0};

namespace {

// Every floating menu alive, so that a departing owner can be forgotten.
// Never freed: menus may still be deleted while globals are torn down.
std::vector<WM_FLOATING_MENU*>& live_menus() {
    // Each constructor appends its menu and each destructor erases it, so the list holds exactly
    // the menus that currently exist.
    static std::vector<WM_FLOATING_MENU*>* menus = new std::vector<WM_FLOATING_MENU*>();
    return *menus;
}

// A negative gap counts as no gap.
INT_S16 gap0(INT_S16 gap) { return gap < 0 ? 0 : gap; }

// Border and cell gaps left and right of the background style: what the
// item column loses to the menu's frame.
INT_S16 side_gaps(const WM_STYLE_SET& style) {
    // For example, border gaps 2 and 2 with cell gaps 1 and -1 give 2 + 2 + 1 + 0 = 5.
    return static_cast<INT_S16>(gap0(style.border_left_gap) + gap0(style.border_right_gap) +
                                gap0(style.cell_left_gap) + gap0(style.cell_right_gap));
}

INT_S16 item_border_gap(const WM_STYLE_SET& style, INT_S16 gap) {
    // A negative item border gap stands for the frame width of the item style's shading type.
    return gap < 0 ? frame_style_width(style.shading_type) : gap;
}

// The text a row shows: a button's caption or a label's text.
const char* row_text(WM_SCREEN_OBJECT* object) {
    if (!object) return "";
    if (object->kind_mask & WM_KIND_BUTTON) {
        const char* caption = static_cast<WM_BUTTON*>(object)->caption;
        return caption ? caption : "";
    }
    if (object->kind_mask & WM_KIND_SCRIPT) return static_cast<WM_SCRIPT*>(object)->shown_text();
    return "";
}

// Any script object counts as a separator, because add_separator inserts WM_SCRIPT labels while
// items and submenus are buttons.
bool is_separator(WM_SCREEN_OBJECT* object) { return object && (object->kind_mask & WM_KIND_SCRIPT); }

// Arrows plus the four paging keys; is_page_key below is the paging subset.
bool is_nav_key(INT_S32 key) {
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_PRIOR ||
           key == VK_NEXT || key == VK_HOME || key == VK_END;
}

bool is_page_key(INT_S32 key) { return key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END; }

} // namespace

// Zeroes every press, hold, hover and repeat field and redraws a visible button, so it looks
// released and stops repeating.
void clear_button_press(WM_BUTTON* button) {
    if (!button) return;
    button->down = 0;
    button->held = 0;
    button->armed = 0;
    button->hover = 0;
    button->repeating = 0;
    button->repeat_time = 0;
    if (button->visible) button->refresh();
}

// Packs the positional arguments into a settings struct and delegates to the settings constructor.
WM_FLOATING_MENU::WM_FLOATING_MENU(INT_S16 at_x, INT_S16 at_y, const char* title_text, WM_STYLE_SET* background,
                                   WM_STYLE_SET* title_set, WM_STYLE_SET* item_style,
                                   WM_STYLE_SET* alternative_style, bool draggable_menu, bool is_persistent,
                                   WM_STYLE_SET* separator, WM_STYLE_SET* scroll_up, WM_STYLE_SET* scroll_down,
                                   const DIALOG_EFFECT* effect_settings, WM_STYLE_SET* submenu_background)
    : WM_FLOATING_MENU(WM_FLOATING_MENU_SETTINGS{at_x, at_y, title_text, background, title_set, item_style,
                                                 alternative_style, draggable_menu, is_persistent, separator,
                                                 scroll_up, scroll_down, effect_settings, submenu_background}) {}

// The 50x50 size is provisional: the layout call at the end resizes the menu to fit its title and
// items.
WM_FLOATING_MENU::WM_FLOATING_MENU(const WM_FLOATING_MENU_SETTINGS& settings)
    : WM_DIALOG(settings.x, settings.y, 50, 50, settings.title_text, settings.background, settings.title_set,
                settings.item_style, settings.effect_settings ? settings.effect_settings : &floating_menu_effect) {
    // The item grid's own style is transparent, scrolls by whole lines and shows no scrollbar; the
    // scroll buttons take its place.
    menu_style.bg_colour = COLOUR_INVISIBLE;
    menu_style.drawing_flags = 0;
    menu_style.extended_flags = ssef_grid_scroll_by_line | ssef_grid_no_scrollbar;
    menu_style.y_spacing = 0;
    item_grid = nullptr;
    // Without an alternative style, odd rows use button_style too, so every row looks the same.
    alternative_item_style = settings.alternative_style ? settings.alternative_style : &button_style;
    persistent = settings.persistent ? 1 : 0;
    menu_draggable = settings.draggable ? 1 : 0;
    // The four optional styles are copied onto the heap so the menu owns them; the destructor
    // deletes each copy.
    auto copy_of = [](WM_STYLE_SET* style) -> WM_STYLE_SET* {
        if (!style) return nullptr;
        WM_STYLE_SET* copy = new WM_STYLE_SET();
        copy->copy(*style);
        return copy;
    };
    separator_style = copy_of(settings.separator);
    scroll_up_style = copy_of(settings.scroll_up);
    scroll_down_style = copy_of(settings.scroll_down);
    submenu_background_style = copy_of(settings.submenu_background);
    IMAGE* screen = wm_screen();
    // Row height is the font height plus the cell top and bottom gaps and a non-negative
    // y_spacing. For example, font 12, gaps 2 and 2 and spacing 1 give 17.
    INT_S32 h = background_style.font_y_sz >= 0 ? background_style.font_y_sz : (screen ? screen->font_height : 0);
    h += gap0(background_style.cell_top_gap) + gap0(background_style.cell_bottom_gap);
    if (background_style.y_spacing >= 0) h += background_style.y_spacing;
    WM_GRID* grid = new WM_GRID(menu_style.visible != 0);
    grid->setup(0, 0, 50, 50, 1, nullptr, &menu_style, &menu_style);
    grid->rows_per_view = 0;
    // If nothing gives a height, the grid's default row height is used; the stored height
    // subtracts the cell spacing and is at least 1.
    if (h == 0) h = grid_row_height(&grid->cell_style, nullptr);
    grid->row_height = static_cast<INT_S16>(std::max<INT_S32>(1, h - grid->cell_style.y_spacing));
    // Arrow keys stay off until key_input sees the first navigation key.
    grid->arrow_keys = 0;
    item_grid = grid;
    add_child(grid, true);
    // The menu is registered before the first layout, so floating_menu_owner_gone can already
    // reach it.
    live_menus().push_back(this);
    floating_menu_layout(this);
    set_kind(WM_KIND_FLOATING_MENU);
}

WM_FLOATING_MENU::~WM_FLOATING_MENU() {
    auto& menus = live_menus();
    // The menu leaves the registry first, so floating_menu_owner_gone can never reach a
    // half-destroyed menu.
    menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
    WM_DIALOG::hide(false, false);
    set_items_focusable(false);
    delete separator_style;
    delete scroll_up_style;
    delete scroll_down_style;
    separator_style = scroll_up_style = scroll_down_style = nullptr;
    // The displaced items return to their rows before clear_rows. After that the scroll buttons
    // sit in no row and are deleted separately below.
    remove_scroll_buttons();
    if (item_grid) item_grid->clear_rows(true);
    row_count = item_count = 0;
    buttons_were_down = escape_was_down = confirm_was_down = 0;
    delete up_button;
    delete down_button;
    up_button = down_button = nullptr;
    delete submenu_background_style;
    submenu_background_style = nullptr;
}

void WM_FLOATING_MENU::hide(bool popups, bool children) {
    WM_DIALOG::hide(popups, children);
    set_items_focusable(false);
}

// The requested size is ignored. Any real change just reruns the layout, which derives the size
// from the title and items.
void WM_FLOATING_MENU::resize(INT_S16 new_width, INT_S16 new_height, bool) {
    if (new_width == width && new_height == height) return;
    floating_menu_layout(this);
}

void WM_FLOATING_MENU::set_title(const char* text) {
    WM_DIALOG::set_title(text);
    floating_menu_layout(this);
}

WM_SCREEN_OBJECT* WM_FLOATING_MENU::row_object(INT_S16 row) {
    if (!item_grid) return nullptr;
    return item_grid->get_cell(0, row);
}

// Rows outside the grid report a height of 0.
INT_S16 WM_FLOATING_MENU::row_height_of(INT_S16 row) {
    if (!item_grid || row < 0 || row >= item_grid->row_count) return 0;
    return item_grid->rows[static_cast<size_t>(row)]->height;
}

// A row covered by a scroll button reports the item hidden under it. Separators and other
// non-buttons give null, so callers can skip them.
WM_BUTTON* WM_FLOATING_MENU::get_item(INT_S16 row) {
    if (row < 0 || row >= row_count) return nullptr;
    WM_SCREEN_OBJECT* object = nullptr;
    if (item_under_up && row == up_button_row)
        object = item_under_up;
    else if (item_under_down && row == down_button_row)
        object = item_under_down;
    else
        object = row_object(row);
    if (!object || !(object->kind_mask & WM_KIND_BUTTON)) return nullptr;
    return static_cast<WM_BUTTON*>(object);
}

// A submenu is a button that also carries the menu kind bit.
WM_MENU* WM_FLOATING_MENU::get_submenu_item(INT_S16 row) {
    WM_BUTTON* item = get_item(row);
    if (!item || !(item->kind_mask & WM_KIND_MENU)) return nullptr;
    return static_cast<WM_MENU*>(item);
}

WM_BUTTON* WM_FLOATING_MENU::add_item(const char* caption_text, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                                      void* user, bool separator_first) {
    if (!caption_text || !item_grid) return nullptr;
    if (separator_first) add_separator();
    // The style alternates by item_count, which separators do not raise. For example, item,
    // separator, item gives the second item count 1 and so the alternative style.
    WM_STYLE_SET* style = (item_count & 1) ? alternative_item_style : &button_style;
    WM_BUTTON* button = new WM_BUTTON(0, 0, 9, static_cast<INT_S16>(item_grid->row_height - 1), style, caption_text,
                                      nullptr, callback, id, user, WM_BUTTON_NOTIFY_RELEASE);
    button->menu_item = 1;
    // Items take no keyboard focus until set_items_focusable(true) switches the keyboard on.
    button->focusable = 0;
    // A row the grid refuses keeps nothing.
    if (!item_grid->set_cell(0, row_count, button)) {
        delete button;
        return nullptr;
    }
    ++row_count;
    ++item_count;
    floating_menu_layout(this);
    return button;
}

void WM_FLOATING_MENU::add_separator() {
    if (!item_grid) return;
    WM_SCRIPT* label = nullptr;
    INT_S32 h = 0;
    if (separator_style) {
        label = new WM_SCRIPT(0, 0, -1, -1, separator_style, "");
        // A styled separator is as tall as its middle, top and bottom skin pieces together.
        for (SKIN_PIECE piece : {SKIN_MID_MID, SKIN_TOP_MID, SKIN_BOTTOM_MID})
            if (IMAGE* image = label->skin.piece(piece)) h += image->height;
        if (h == 0) h = grid_row_height(&item_grid->cell_style, nullptr);
    } else {
        const COLOUR none = menu_style.bg_colour;
        // Without a separator style, a 3-pixel indented line is drawn in the grid's background
        // colour.
        label = new WM_SCRIPT(0, 0, -1, 3, "", 255, -1, -1, &none, &none, -1, -1, -1, -1, -1, -1, true);
        label->flags = WM_SCRIPT_INDENTED_BORDER;
        label->draw_background = 1;
        label->frame_word = 0x00FF;
        label->frame_style = 4;
        h = 3;
    }
    // row_height is swapped only while set_cell creates the row, so the separator row gets its own
    // height. A saved 0 falls back to the grid default.
    const INT_S16 saved = item_grid->row_height;
    item_grid->row_height = static_cast<INT_S16>(std::max<INT_S32>(1, h - item_grid->cell_style.y_spacing));
    const INT_S16 row = row_count++;
    if (!item_grid->set_cell(0, row, label)) delete label;
    item_grid->row_height = saved != 0 ? saved : grid_row_height(&item_grid->cell_style, nullptr);
    floating_menu_layout(this);
}

// Adds a submenu button with the same odd/even style choice as add_item. On an odd row it uses the
// alternative style and passes its own popup the two item styles in swapped order.
WM_MENU* floating_menu_add_submenu(WM_FLOATING_MENU* menu, const char* caption_text, bool separator_first,
                                   bool arrow, WM_STYLE_SET* first_style, WM_STYLE_SET* second_style) {
    if (!menu || !caption_text || !menu->item_grid) return nullptr;
    if (separator_first) menu->add_separator();
    WM_STYLE_SET* item_style = &menu->button_style;
    WM_STYLE_SET* alternative = menu->alternative_item_style;
    const bool odd = (menu->item_count & 1) != 0;
    WM_STYLE_SET* background =
        menu->submenu_background_style ? menu->submenu_background_style : &menu->background_style;
    WM_STYLE_SET* first = first_style ? first_style : item_style;
    WM_STYLE_SET* second = second_style ? second_style : alternative;
    WM_GRID* grid = menu->item_grid;
    WM_MENU* sub = new WM_MENU(0, 0, 9, static_cast<INT_S16>(grid->row_height - 1), caption_text, WM_MENU_RIGHT,
                               odd ? alternative : item_style, background, odd ? second : first,
                               odd ? first : second, menu->separator_style, menu->scroll_up_style,
                               menu->scroll_down_style, nullptr, nullptr);
    sub->focusable = 0;
    if (arrow) {
        if (sub->visible) sub->refresh();
        sub->flags |= WM_BUTTON_RIGHT_ARROW;
    }
    // Nested submenus point back at the WM_MENU that owns this popup, and top-level ones at this
    // menu; close_parents and hide_parents walk this link.
    sub->parent_menu = (menu->owner && (menu->owner->kind_mask & WM_KIND_MENU)) ? menu->owner : menu;
    sub->auto_mode = WM_BUTTON_AUTO_ACTIVATE;
    const INT_S16 row = menu->row_count++;
    if (!grid->set_cell(0, row, sub)) {
        delete sub;
        return nullptr;
    }
    ++menu->item_count;
    // The submenu's popup is made at least as wide as this menu's item grid; the layout adds the
    // frame gaps on top.
    if (sub->floating_menu) sub->floating_menu->minimum_item_width = grid->width;
    // The popup is placed and laid out, then hidden and its button released, so a new submenu
    // starts closed.
    sub->place_menu();
    floating_menu_layout(menu);
    if (sub->floating_menu) sub->floating_menu->hide(false, false);
    clear_button_press(sub);
    sub->refresh();
    return sub;
}

// Readies a persistent menu for its next opening: item presses are dropped, the opening click and
// held close key are latched, and type-ahead is cleared.
void WM_FLOATING_MENU::reset_items() {
    for (INT_S16 row = 0; row < row_count; ++row) {
        WM_BUTTON* item = get_item(row);
        if (!item) continue;
        item->down = item->held = item->armed = item->hover = item->repeating = 0;
        item->repeat_time = 0;
        if (item->visible) item->refresh();
    }
    just_opened = 1;
    close_key_latched = 1;
    buttons_were_down = escape_was_down = confirm_was_down = 0;
    was_visible = 0;
    close_pending = 0;
    std::memset(type_buffer, 0, sizeof type_buffer);
    last_type_time = 0;
}

// Besides the grid cells, this covers the grid's arrow keys, the scroll buttons and the items
// currently hidden under them.
void WM_FLOATING_MENU::set_items_focusable(bool on) {
    const INT_U8 value = on ? 1 : 0;
    if (item_grid) {
        for (INT_S16 row = 0; row < item_grid->row_count; ++row) {
            WM_SCREEN_OBJECT* object = item_grid->get_cell(0, row);
            if (object && (object->kind_mask & WM_KIND_BUTTON)) object->focusable = value;
        }
        item_grid->arrow_keys = value;
    }
    if (item_under_up) item_under_up->focusable = value;
    if (item_under_down) item_under_down->focusable = value;
    if (up_button) up_button->focusable = value;
    if (down_button) down_button->focusable = value;
}

// Sizes the menu to its title and the widest row text, counts rows scrolled out above, and grows
// the height row by row until the popup area is full. It then resizes the dialog and grid,
// restores the scroll offset, keeps the menu inside the area and places the scroll buttons.
// Nothing happens while layout_held is positive.
void floating_menu_layout(WM_FLOATING_MENU* menu) {
    WM_GRID* grid = menu ? menu->item_grid : nullptr;
    if (!grid || menu->layout_held > 0) return;
    INT_S16 ax1, ay1, ax2, ay2;
    popup_area_rect(&ax1, &ay1, &ax2, &ay2);
    const WM_STYLE_SET& background = menu->background_style;
    const WM_STYLE_SET& items = menu->button_style;
    const INT_S16 frame_gaps = side_gaps(background);
    IMAGE* screen = wm_screen();

    INT_S32 minimum_width = 0;
    if (menu->title) {
        INT_U16 gaps[2] = {0, 0};
        style_set_horizontal_gaps(&menu->title_style, gaps);
        const INT_S16 text = screen ? screen->text_width(menu->title_style.font_id, menu->title_style.font_x_sz,
                                                         menu->title_style.font_y_sz, menu->get_title(), -1, false)
                                    : 0;
        minimum_width = gaps[0] + gaps[1] + text + gap0(background.border_left_gap) + gap0(background.border_right_gap);
    }
    // u starts as everything above and below the rows: the content top, the grid border and the
    // background's bottom border gap.
    INT_S32 u = menu->content_top() + style_set_border_height(&menu->menu_style) + gap0(background.border_bottom_gap);
    // s is the grid's scroll offset in pixels. Rows are consumed from it while more than 2 pixels
    // remain. For example, s = 40 with 17-pixel rows hides rows 0, 1 and 2 (40, 23, 6) and gives
    // hidden_height 51.
    INT_S32 s = grid->is_scrolling() ? grid->scroll_pos() : 0;
    menu->hidden_height = 0;
    menu->first_visible_row = 0;
    const INT_S32 area_height = ay2 - ay1;
    const INT_S32 fixed_need = item_border_gap(items, items.border_left_gap) +
                               item_border_gap(items, items.border_right_gap) +
                               style_set_border_width(&menu->menu_style) +
                               style_set_cell_gap_width(&menu->menu_style) + frame_gaps;
    bool last_found = false;
    INT_S16 last = 0;
    for (INT_S16 i = 0; i < grid->row_count; ++i) {
        WM_SCREEN_OBJECT* object = grid->get_cell(0, i);
        if (i == menu->up_button_row && menu->item_under_up) object = menu->item_under_up;
        if (i == menu->down_button_row && menu->item_under_down) object = menu->item_under_down;
        const INT_S32 h = menu->row_height_of(i);
        bool scrolled_out = false;
        if (s > 2) {
            menu->hidden_height += h;
            ++menu->first_visible_row;
            s -= h;
            scrolled_out = true;
        }
        const INT_S16 text = screen ? screen->text_width(items.font_id, items.font_x_sz, items.font_y_sz,
                                                         row_text(object), -1, false)
                                    : 0;
        minimum_width = std::max<INT_S32>(minimum_width, text + fixed_need);
        if (!scrolled_out && !last_found) {
            // The first row that would overflow the area ends the view. Trailing separators are
            // dropped from the bottom, and their height is taken back out of u.
            if (u + h > area_height) {
                last = static_cast<INT_S16>(i - 1);
                while (last > menu->first_visible_row && is_separator(grid->get_cell(0, last))) {
                    u -= menu->row_height_of(last);
                    --last;
                }
                last_found = true;
            } else {
                u += h;
            }
        }
    }
    // When every remaining row fits, the view runs to the end, and only rows hidden above can make
    // the menu scroll.
    if (!last_found) last = grid->row_count;
    const bool more = menu->first_visible_row > 0 || last < grid->row_count;
    // The result is clamped to a valid row. If even the first row overflows, last becomes -1 and
    // is clamped to 0; an empty grid also gives 0.
    menu->last_visible_row = std::max<INT_S16>(0, std::min<INT_S16>(last, static_cast<INT_S16>(grid->row_count - 1)));
    minimum_width = std::max<INT_S32>(minimum_width, menu->minimum_item_width + frame_gaps);
    // A separator never starts the view.
    if (more) {
        if (menu->first_visible_row < grid->row_count && is_separator(grid->get_cell(0, menu->first_visible_row))) {
            const INT_S16 h = menu->row_height_of(menu->first_visible_row);
            // The grid's scroll value counts down from its maximum, so subtracting h moves the
            // view one row further down, past the separator.
            grid->scroll.set_value(grid->scroll.get_value() - h);
            if (grid->visible) grid->sync_scroll();
            menu->hidden_height += h;
            ++menu->first_visible_row;
            u -= h;
        }
        s = grid->scroll_pos();
    }
    // The base resize is called directly, because this class's own resize would run this layout
    // again.
    menu->WM_DIALOG::resize(static_cast<INT_S16>(minimum_width), static_cast<INT_S16>(u), true);
    const INT_S16 grid_width = static_cast<INT_S16>(menu->width - frame_gaps);
    const INT_S16 grid_height = static_cast<INT_S16>(menu->height - menu->content_top() -
                                                     gap0(background.border_bottom_gap) -
                                                     gap0(background.cell_bottom_gap));
    grid->resize(grid_width, grid_height, true);
    if (more) {
        // The resize can change the scroll maximum, so the offset s is reapplied as maximum minus
        // s.
        grid->scroll.set_value(grid->scroll.get_maximum() - s);
        if (grid->visible) grid->sync_scroll();
    }
    // Inside the popup area; one wider than the area ends flush right.
    INT_S16 nx = std::max<INT_S16>(ax1, menu->get_x());
    INT_S16 ny = std::max<INT_S16>(ay1, menu->get_y());
    if (nx + menu->width - 1 > ax2) nx = static_cast<INT_S16>(ax2 + 1 - menu->width);
    if (ny + menu->height - 1 > ay2) ny = static_cast<INT_S16>(ay2 + 1 - menu->height);
    if (nx != menu->get_x() || ny != menu->get_y()) menu->move_to(nx, ny);
    // Scroll buttons go last, because they depend on the first and last visible rows just
    // computed.
    menu->place_scroll_buttons();
}

// While rows are hidden above, the up button takes the first visible row's cell. While the scroll
// value is not 0, meaning rows remain below, the down button takes the last visible row's cell.
// The displaced objects are kept in item_under_up and item_under_down, and the two buttons never
// share a row.
void WM_FLOATING_MENU::place_scroll_buttons() {
    WM_GRID* grid = item_grid;
    if (!grid) return;
    if (grid->row_count <= 0 || !grid->is_scrolling()) {
        remove_scroll_buttons();
        return;
    }
    // Buttons notify on press and on repeat. The menu pointer travels as the id, and a non-null
    // user value means up.
    auto make = [this, grid](WM_STYLE_SET* style, const char* arrow, void* up) {
        WM_STYLE_SET* used = style ? style : &button_style;
        // A style flag can suppress the arrow text and leave only the skin.
        const char* text = (used->extended_flags & ssef_fm_hide_scrolling_arrows) ? "" : arrow;
        WM_BUTTON* button = new WM_BUTTON(0, 0, 9, static_cast<INT_S16>(grid->row_height - 1), used, text, nullptr,
                                          floating_menu_scroll_event, reinterpret_cast<PTR_INT_CAST>(this), up,
                                          WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_REPEAT);
        button->auto_mode = WM_BUTTON_AUTO_ACTIVATE;
        button->focusable = grid->arrow_keys ? 1 : 0;
        return button;
    };
    if (!item_under_up && first_visible_row > 0) {
        WM_SCREEN_OBJECT* item = grid->get_cell(0, first_visible_row);
        if (item) {
            grid->rows[static_cast<size_t>(first_visible_row)]->put(0, nullptr, false);
            item_under_up = item;
            up_button_row = first_visible_row;
            // Each scroll button is created once and reused on later layouts until the destructor
            // deletes it.
            if (!up_button) up_button = make(scroll_up_style, "^", reinterpret_cast<void*>(1));
            grid->set_cell(0, up_button_row, up_button);
            up_button->refresh();
        }
    }
    if (!item_under_down && grid->scroll.get_value() != 0 &&
        !(item_under_up && up_button_row == last_visible_row)) {
        WM_SCREEN_OBJECT* item = grid->get_cell(0, last_visible_row);
        if (item) {
            grid->rows[static_cast<size_t>(last_visible_row)]->put(0, nullptr, false);
            item_under_down = item;
            down_button_row = last_visible_row;
            if (!down_button) down_button = make(scroll_down_style, "v", nullptr);
            grid->set_cell(0, down_button_row, down_button);
            down_button->refresh();
        }
    }
}

// Each displaced item goes back into its row if that row still exists. In either case the record
// is cleared and its row reset to 0.
void WM_FLOATING_MENU::remove_scroll_buttons() {
    WM_GRID* grid = item_grid;
    auto put_back = [grid](WM_SCREEN_OBJECT*& item, INT_S16& row) {
        if (!item) return;
        if (grid && row >= 0 && row < grid->row_count) {
            grid->rows[static_cast<size_t>(row)]->put(0, item, false);
            item->show(false);
        }
        item = nullptr;
        row = 0;
    };
    put_back(item_under_up, up_button_row);
    put_back(item_under_down, down_button_row);
}

// Scroll buttons are removed first so the layout sees the real rows. The new offset hides one row
// fewer or one row more. For example, with hidden_height 34, 17-pixel rows and up pressed, the
// offset becomes 34 - 17 + 1 = 18, and the layout then hides exactly one row, since the leftover 1
// is within its 2-pixel tolerance.
int floating_menu_scroll_event(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void* user) {
    WM_FLOATING_MENU* menu = reinterpret_cast<WM_FLOATING_MENU*>(id);
    WM_GRID* grid = menu ? menu->item_grid : nullptr;
    if (!grid) return WM_RESULT_NONE;
    const bool up = user != nullptr;
    menu->remove_scroll_buttons();
    const INT_S32 maximum = grid->scroll.get_maximum();
    INT_S32 value;
    if (up)
        value = maximum - (menu->hidden_height - menu->row_height_of(static_cast<INT_S16>(menu->first_visible_row - 1))) - 1;
    else
        value = maximum - (menu->hidden_height + menu->row_height_of(menu->first_visible_row));
    grid->scroll.set_value(value);
    if (grid->visible) grid->sync_scroll();
    floating_menu_layout(menu);
    // At either end of the scroll range, the matching button's press is cleared so it stops
    // repeating.
    if (grid->scroll.get_value() == grid->scroll.get_maximum() && menu->up_button) clear_button_press(menu->up_button);
    if (grid->scroll.get_value() == 0 && menu->down_button) clear_button_press(menu->down_button);
    return WM_RESULT_NONE;
}

void WM_FLOATING_MENU::scroll_one_row(bool up) {
    floating_menu_scroll_event(up ? up_button : down_button, reinterpret_cast<PTR_INT_CAST>(this),
                               up ? reinterpret_cast<void*>(1) : nullptr);
}

// Keys within 400 ticks of the last one extend the prefix up to five characters; a longer pause
// starts over. The search runs from the row after the focused one and wraps. It matches captions
// case-insensitively and skips rows without a button.
void WM_FLOATING_MENU::type_ahead(INT_U8 character) {
    const INT_U32 now = wm_get_tick_count();
    const size_t length = std::strlen(type_buffer);
    if (length == 0 || now - last_type_time > 400) {
        type_buffer[0] = static_cast<char>(character);
        type_buffer[1] = 0;
    } else if (length < 5) {
        type_buffer[length] = static_cast<char>(character);
        type_buffer[length + 1] = 0;
    }
    last_type_time = now;
    if (!item_grid || row_count <= 0) return;
    INT_S16 focus_column = 0, focus_row = -1;
    const INT_S16 start =
        item_grid->find_focus_cell(&focus_column, &focus_row, true) ? static_cast<INT_S16>(focus_row + 1) : 0;
    const size_t prefix = std::strlen(type_buffer);
    for (INT_S16 k = 0; k < row_count; ++k) {
        const INT_S16 row = static_cast<INT_S16>((start + k) % row_count);
        WM_BUTTON* item = get_item(row);
        if (!item || !item->caption || strncasecmp(item->caption, type_buffer, prefix) != 0) continue;
        // A type-ahead match also switches on the keyboard, then focuses the row with the scroll
        // buttons out of the way and lays the menu out again.
        if (!item_grid->arrow_keys) set_items_focusable(true);
        remove_scroll_buttons();
        item_grid->focus_cell(0, row);
        floating_menu_layout(this);
        return;
    }
}

void WM_FLOATING_MENU::clear_owner_press() {
    if (owner && (owner->kind_mask & WM_KIND_BUTTON)) clear_button_press(static_cast<WM_BUTTON*>(owner));
}

void WM_FLOATING_MENU::close_as_escape() {
    // A persistent menu is closed with false and then reset so it can open again; others are
    // closed with true.
    close(!persistent);
    if (persistent) reset_items();
}

// Hides this menu and every menu above it in the chain and releases the owner's press.
void WM_FLOATING_MENU::hide_chosen() {
    hide(false, false);
    hide_parents(true);
    // A menu nobody keeps leaves the popup list at once.
    if (remove_when_closed || !persistent) close_pending = 1;
    clear_owner_press();
}

// input_depth counts nested passes. Deleting waits until the outermost pass returns, so no pass
// keeps using a deleted menu.
int WM_FLOATING_MENU::process_input() {
    ++input_depth;
    const int result = input_pass();
    --input_depth;
    if (delete_when_idle && input_depth == 0) {
        // The owner went away during the pass and left the deletion to us.
        delete this;
        return WM_RESULT_NONE;
    }
    return result;
}

// Order matters: a pending close is answered first, then keys, then the items, then key releases,
// then the mouse release, and the remembered key and button states are updated last.
int WM_FLOATING_MENU::input_pass() {
    if (close_pending) {
        close_pending = 0;
        return WM_RESULT_CLOSE;
    }
    if (delete_when_idle) return WM_RESULT_NONE;
    // On the pass where the menu first becomes visible, the held close key and the press that
    // opened it are latched so they do not close it again.
    if (visible && !was_visible) {
        close_key_latched = 1;
        just_opened = 1;
    }
    was_visible = visible;
    if (!visible) return WM_RESULT_NONE;

    if (item_grid) key_input();

    const bool escape =
        wm_is_key_down(VK_ESCAPE) || (close_key >= 0 && !close_key_latched && wm_is_key_down(close_key));
    const bool confirm = wm_is_key_down(confirm_key);
    const INT_U32 buttons = wm_mouse_buttons();
    const INT_S16 px = wm_mouse_x();
    const INT_S16 py = wm_mouse_y();

    const int result = items_input(buttons);
    // An item callback may have marked the menu for deletion, and then no further state is
    // touched.
    if (delete_when_idle) return WM_RESULT_NONE;
    // Closing acts on a key's release, comparing this pass with the states saved by the previous
    // one.
    close_on_released_keys(escape, confirm);
    // Only the two lowest mouse-button bits count as a press.
    const bool any_down = (buttons & 3) != 0;
    // just_opened clears only once no button is down, so releasing the opening click never counts
    // as a click.
    if (just_opened) {
        if (!any_down) just_opened = 0;
    } else if (!any_down && buttons_were_down) {
        click_released(px, py);
    }

    // The close-key latch lifts once the key is up, so the next press-and-release closes the menu.
    if (close_key_latched && !(close_key >= 0 && wm_is_key_down(close_key))) close_key_latched = 0;
    buttons_were_down = any_down ? 1 : 0;
    escape_was_down = escape ? 1 : 0;
    confirm_was_down = confirm ? 1 : 0;
    // A hidden popup gets no further input pass to answer its pending
    // close, so it leaves the popup list now (deleted once this pass ends).
    if (close_pending && !visible && popup_list_remove(this)) {
        close_pending = 0;
        if (!persistent) delete_when_idle = 1;
    }
    return result;
}

void WM_FLOATING_MENU::key_input() {
    WM_GRID* grid = item_grid;
    const INT_S32 key = wm_peek_key();
    INT_S16 focus_column = 0, focus_row = 0;
    // While the keyboard is off, the first navigation key is consumed and only makes the items
    // focusable.
    if (!grid->arrow_keys) {
        if (is_nav_key(key)) {
            // The first key only switches the keyboard on.
            wm_get_key();
            set_items_focusable(true);
        }
    } else if (is_page_key(key) && grid->find_focus_cell(&focus_column, &focus_row, false)) {
        remove_scroll_buttons();
        wm_get_key();
        INT_S32 target = focus_row;
        if (key == VK_NEXT) {
            target = focus_row + (last_visible_row - first_visible_row) - 1;
            if (target >= row_count) target = row_count - 1;
        } else if (key == VK_PRIOR) {
            target = std::max(focus_row + first_visible_row - last_visible_row, 0);
        } else if (key == VK_HOME) {
            target = 0;
        } else {
            target = row_count - 1;
        }
        grid->focus_cell(0, static_cast<INT_S16>(target));
        floating_menu_layout(this);
    } else if (!is_page_key(key)) {
        // The focus never rests on a scroll button: the menu scrolls
        // under it instead.
        if (up_button && focus_object == up_button && item_under_up && up_button_row == first_visible_row) {
            const INT_S16 old_row = first_visible_row;
            scroll_one_row(true);
            grid->focus_cell(0, old_row);
            floating_menu_layout(this);
        } else if (down_button && focus_object == down_button && item_under_down &&
                   down_button_row == last_visible_row) {
            const INT_S16 old_row = last_visible_row;
            scroll_one_row(false);
            grid->focus_cell(0, old_row);
            floating_menu_layout(this);
        }
    }
    KEYBOARD keyboard;
    // A typed character, if any, goes to the type-ahead search.
    if (const INT_U8 character = keyboard.get_char()) type_ahead(character);
}

int WM_FLOATING_MENU::items_input(INT_U32 buttons) {
    WM_GRID* grid = item_grid;
    // The press that opened the menu is not seen by the items.
    const INT_S32 value_before = grid ? grid->scroll.get_value() : 0;
    // Dragging is also off until the opening press is over; the mouse frame view saved before the
    // dialog pass is restored after it.
    const bool hide_press = just_opened && (buttons & 1);
    const MOUSE_FRAME_VIEW view = mouse_frame_view;
    if (hide_press) mouse_frame_force(1u, 0u);
    draggable = (menu_draggable && !just_opened) ? 1 : 0;
    const int result = WM_DIALOG::process_input();
    if (hide_press) mouse_frame_view = view;
    if (delete_when_idle) return result;

    // Scrolled by the items: laid out again around the new place.
    if (grid && grid->scroll.get_value() != value_before) {
        remove_scroll_buttons();
        floating_menu_layout(this);
        grid->scroll.set_value(grid->scroll.get_maximum() - hidden_height);
        grid->sync_scroll();
        floating_menu_layout(this);
    }
    return result;
}

void WM_FLOATING_MENU::close_on_released_keys(bool escape, bool confirm) {
    // Releasing Escape or the close key closes this menu and every parent.
    if (escape_was_down && !escape) {
        close_as_escape();
        close_parents(true);
    }
    // Releasing the confirm key picks the focused item, or closes everything like Escape when no
    // cell has focus.
    if (confirm_was_down && !confirm) {
        INT_S16 focus_column = 0, focus_row = 0;
        if (item_grid && item_grid->find_focus_cell(&focus_column, &focus_row, false)) {
            hide_chosen();
        } else {
            close_as_escape();
            close_parents(true);
        }
    }
}

// A release on a non-submenu row chooses it. That hides the menu, so visible is false and the
// check at the end also runs close_as_escape and close_parents. A release outside the menu and its
// open submenus closes the whole chain.
void WM_FLOATING_MENU::click_released(INT_S16 px, INT_S16 py) {
    if (title && title->contains_point(px, py)) return;
    if (owner && owner->contains_point(px, py) && !owner->point_in_rect(px, py)) return;
    if (item_grid) {
        for (INT_S16 row = 0; row < item_grid->row_count; ++row) {
            WM_SCREEN_OBJECT* object = item_grid->get_cell(0, row);
            if (!object || (object->kind_mask & WM_KIND_MENU)) continue;
            if (object->contains_point(px, py)) {
                hide_chosen();
                break;
            }
        }
    }
    if (!(visible && (contains_point(px, py) || point_in_submenus(px, py)))) {
        close_as_escape();
        close_parents(true);
    }
}

// Covers every row object, including submenu buttons, and recurses into each visible submenu
// popup.
bool WM_FLOATING_MENU::point_in_submenus(INT_S16 px, INT_S16 py) {
    if (!item_grid) return false;
    for (INT_S16 row = 0; row < item_grid->row_count; ++row) {
        WM_SCREEN_OBJECT* object = item_grid->get_cell(0, row);
        if (!object) continue;
        if (object->kind_mask & WM_KIND_MENU) {
            WM_MENU* sub = static_cast<WM_MENU*>(object);
            if (sub->WM_BUTTON::contains_point(px, py)) return true;
            WM_FLOATING_MENU* inner = sub->floating_menu;
            if (inner && inner->visible && (inner->contains_point(px, py) || inner->point_in_submenus(px, py)))
                return true;
        } else if (object->contains_point(px, py)) {
            return true;
        }
    }
    return false;
}

bool WM_FLOATING_MENU::point_in_tree(INT_S16 px, INT_S16 py) {
    if (!visible) return false;
    return contains_point(px, py) || point_in_submenus(px, py);
}

// Children are hidden before this menu, depth first.
void WM_FLOATING_MENU::hide_tree() {
    for (INT_S16 row = 0; row < row_count; ++row) {
        WM_MENU* sub = get_submenu_item(row);
        if (sub && sub->floating_menu) sub->floating_menu->hide_tree();
    }
    hide(false, false);
}

// With a WM_MENU parent, its popup is closed and the walk recurses with the same flag. With a
// floating menu parent, the recursion passes false, so it closes just one level more.
void WM_FLOATING_MENU::close_parents(bool all) {
    if (!owner || !(owner->kind_mask & WM_KIND_MENU)) return;
    WM_SCREEN_OBJECT* p = static_cast<WM_MENU*>(owner)->parent_menu;
    if (!p) return;
    if (p->kind_mask & WM_KIND_MENU) {
        WM_MENU* parent = static_cast<WM_MENU*>(p);
        if (parent->floating_menu) {
            parent->floating_menu->close(false);
            if (all) parent->floating_menu->close_parents(all);
        }
        clear_button_press(parent);
    } else if (p->kind_mask & WM_KIND_FLOATING_MENU) {
        WM_FLOATING_MENU* parent = static_cast<WM_FLOATING_MENU*>(p);
        parent->close(false);
        if (all) parent->close_parents(false);
    }
}

// Mirrors close_parents, but hides the menus instead of closing them.
void WM_FLOATING_MENU::hide_parents(bool all) {
    if (!owner || !(owner->kind_mask & WM_KIND_MENU)) return;
    WM_SCREEN_OBJECT* p = static_cast<WM_MENU*>(owner)->parent_menu;
    if (!p) return;
    if (p->kind_mask & WM_KIND_MENU) {
        WM_MENU* parent = static_cast<WM_MENU*>(p);
        if (parent->floating_menu) {
            parent->floating_menu->hide(false, false);
            if (all) parent->floating_menu->hide_parents(all);
        }
        clear_button_press(parent);
    } else if (p->kind_mask & WM_KIND_FLOATING_MENU) {
        WM_FLOATING_MENU* parent = static_cast<WM_FLOATING_MENU*>(p);
        parent->hide(false, false);
        if (all) parent->hide_parents(false);
    }
}

// Iterates over a copy, because deleting a menu erases it from the live list. Menus owned by the
// departed object lose their owner and are hidden. Those in the popup list are removed from it,
// and the non-persistent ones are deleted, or marked for deletion while inside an input pass.
void floating_menu_owner_gone(WM_SCREEN_OBJECT* gone) {
    if (!gone) return;
    const std::vector<WM_FLOATING_MENU*> menus = live_menus();
    for (WM_FLOATING_MENU* menu : menus) {
        if (menu->owner != gone) continue;
        menu->owner = nullptr;
        // Closed at once, without calling back into the departed owner.
        menu->hide(false, false);
        if (is_open_popup(menu)) {
            popup_list_remove(menu);
            if (!menu->persistent) {
                if (menu->input_depth > 0)
                    menu->delete_when_idle = 1;
                else
                    delete menu;
            }
        }
    }
}
