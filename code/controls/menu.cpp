// Menus: the button that opens its floating menu, placement beside the
// button with the side flipped when the menu fits better on the other one,
// rings of menus (menu bars) and closing when the pointer leaves.
#include "controls/menu.h"

#include "controls/grid.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

// set_up reads this: 1 makes the button WM_BUTTON_AUTO_NORMAL, and 2 makes it
// WM_BUTTON_AUTO_ACTIVATE, which closes the menu when the pointer leaves. Any other value keeps
// the button's default.
INT_S32 menu_auto_mode_override = 0;
// set_up uses this when a menu is given no effect of its own.
DIALOG_EFFECT menu_default_effect = {DIALOG_EFFECT_SLIDE_CLOSE | DIALOG_EFFECT_TOP, 100, 200, 0xE0};

namespace {

// Negative gaps count as 0.
INT_S16 gap0(INT_S16 gap) { return gap < 0 ? 0 : gap; }

// Button width less the floating menu's border and cell gaps on both sides: width 100 with gaps 2,
// 2, 3 and 3 gives 90. floating_menu must exist.
INT_S16 item_width_for(const WM_MENU* menu) {
    const WM_STYLE_SET& style = menu->floating_menu->background_style;
    return static_cast<INT_S16>(menu->width - gap0(style.border_left_gap) - gap0(style.border_right_gap) -
                                gap0(style.cell_left_gap) - gap0(style.cell_right_gap));
}

} // namespace

WM_MENU::WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* caption_text, INT_S32 menu_side,
                 WM_STYLE_SET* button_style_set, WM_STYLE_SET* background_style, WM_STYLE_SET* item_style,
                 WM_STYLE_SET* alternative_item_style, WM_STYLE_SET* separator_style, WM_STYLE_SET* scroll_up_style,
                 WM_STYLE_SET* scroll_down_style, const DIALOG_EFFECT* effect_settings,
                 WM_STYLE_SET* submenu_background_style)
    : WM_MENU(WM_MENU_SETTINGS{x1, y1, x2, y2, caption_text, menu_side, button_style_set, background_style,
                               item_style, alternative_item_style, separator_style, scroll_up_style,
                               scroll_down_style, effect_settings, submenu_background_style}) {}

// The button's callback is menu_button_event, which finds the menu through event_id, so event_id
// is set to the menu itself.
WM_MENU::WM_MENU(const WM_MENU_SETTINGS& settings)
    : WM_BUTTON(WM_BUTTON_SETTINGS{settings.x1, settings.y1, settings.x2, settings.y2, settings.button_style,
                                   settings.caption, nullptr, menu_button_event, 0, nullptr,
                                   WM_BUTTON_NOTIFY_PRESS}) {
    event_id = reinterpret_cast<PTR_INT_CAST>(this);
    set_up(settings.side, settings.background_style, settings.item_style, settings.alternative_item_style,
           settings.separator_style, settings.scroll_up_style, settings.scroll_down_style, settings.effect_settings,
           settings.submenu_background_style);
    // The gaps are taken after set_up, which sets them to 0, so the placement set_up made used
    // zero gaps.
    if (settings.button_style) {
        x_gap = settings.button_style->x_spacing;
        y_gap = settings.button_style->y_spacing;
    }
}

WM_MENU::WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* background, const COLOUR* text,
                 const COLOUR* highlight, const COLOUR* highlight_text, const char* caption_text, bool is_visible,
                 INT_S32 menu_side, const DIALOG_EFFECT* effect_settings)
    : WM_MENU(WM_MENU_COLOUR_SETTINGS{x1, y1, x2, y2, background, text, highlight, highlight_text, caption_text,
                                      is_visible, menu_side, effect_settings}) {}

// text, background, highlight and highlight_text are all dereferenced here and must not be null.
WM_MENU::WM_MENU(const WM_MENU_COLOUR_SETTINGS& settings)
    : WM_BUTTON(settings.visible, menu_button_event, 0, nullptr) {
    WM_BUTTON_INIT_SETTINGS button;
    button.x1 = settings.x1;
    button.y1 = settings.y1;
    button.x2 = settings.x2;
    button.y2 = settings.y2;
    button.caption = settings.caption;
    // The button looks the same in all three states.
    button.background = button.active = button.highlight = settings.background;
    button.notify = WM_BUTTON_NOTIFY_PRESS;
    init(button);
    frame_word = 0x000F;
    flags = 0;
    text_colour = *settings.text;
    event_id = reinterpret_cast<PTR_INT_CAST>(this);
    // A default style carrying the given colours becomes the floating menu's background style.
    WM_STYLE_SET scratch;
    scratch.set_defaults();
    scratch.shading_flags = 15;
    scratch.drawing_flags = 5;
    scratch.fg_colour = *settings.text;
    scratch.bg_colour = *settings.background;
    scratch.highlight_colour = *settings.highlight;
    scratch.highlight_text_colour = *settings.highlight_text;
    scratch.visible = settings.visible ? 1 : 0;
    set_up(settings.side, &scratch, nullptr, nullptr, nullptr, nullptr, nullptr, settings.effect_settings, nullptr);
}

// Puts the menu in its closed state and out of any ring, then builds its floating menu. With no
// item style, items are left-justified, depress automatically, and take the background style's
// colours and font.
void WM_MENU::set_up(INT_S32 menu_side, WM_STYLE_SET* background_style, WM_STYLE_SET* item_style,
                     WM_STYLE_SET* alternative_item_style, WM_STYLE_SET* separator_style,
                     WM_STYLE_SET* scroll_up_style, WM_STYLE_SET* scroll_down_style,
                     const DIALOG_EFFECT* effect_settings, WM_STYLE_SET* submenu_background_style) {
    side = menu_side;
    open = 0;
    parent_menu = nullptr;
    open_callback = nullptr;
    open_user = open_extra = nullptr;
    x_gap = y_gap = 0;
    ring_next = ring_previous = nullptr;
    WM_STYLE_SET items;
    if (item_style) {
        items.copy(*item_style);
    } else {
        items.set_defaults();
        items.drawing_flags = ssf_left_justify_text;
        items.extended_flags = ssef_auto_depress;
        if (background_style) {
            items.fg_colour = background_style->fg_colour;
            items.bg_colour = background_style->bg_colour;
            items.highlight_colour = background_style->highlight_colour;
            items.highlight_text_colour = background_style->highlight_text_colour;
            items.font_id = background_style->font_id;
            items.font_x_sz = background_style->font_x_sz;
            items.font_y_sz = background_style->font_y_sz;
        }
    }
    // The floating menu is made at the button's corner, and the place_menu call at the end moves
    // it beside the button.
    floating_menu = new WM_FLOATING_MENU(x, y, nullptr, background_style, background_style, &items,
                                         alternative_item_style, false, true, separator_style, scroll_up_style,
                                         scroll_down_style, effect_settings ? effect_settings : &menu_default_effect,
                                         submenu_background_style);
    // Never narrower than the button.
    floating_menu->owner = this;
    floating_menu->minimum_item_width = item_width_for(this);
    floating_menu->persistent = 1;
    // Created hidden; the button shows it.
    floating_menu->WM_DIALOG::hide(false, false);
    if (menu_auto_mode_override == 1) {
        auto_mode = WM_BUTTON_AUTO_NORMAL;
    } else if (menu_auto_mode_override == 2) {
        if (visible) refresh();
        auto_mode = WM_BUTTON_AUTO_ACTIVATE;
    }
    set_kind(WM_KIND_MENU);
    place_menu();
}

WM_MENU::~WM_MENU() {
    // The menu leaves the ring first so that no other member keeps a link to it.
    unlink_ring();
    if (floating_menu) {
        WM_FLOATING_MENU* menu = floating_menu;
        floating_menu = nullptr;
        // Whatever happens next calls nothing of this menu.
        menu->owner = nullptr;
        menu->hide_tree();
        if (is_open_popup(menu)) remove_popup(menu, true, false);
        // While the floating menu is inside its own input pass, it is flagged for deletion later
        // instead of being deleted now.
        if (menu->input_depth > 0)
            menu->delete_when_idle = 1;
        else
            delete menu;
    }
    floating_menu_owner_gone(this);
}

void WM_MENU::clear_press_state() {
    down = held = armed = hover = repeating = 0;
    repeat_time = 0;
}

// id is the menu that the constructors set as event_id. A press closes an open, drawn floating
// menu. Otherwise the open callback runs, the floating menu joins the popups if it is not there,
// its items are reset, and it is shown and then placed.
int menu_button_event(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void*) {
    WM_MENU* menu = reinterpret_cast<WM_MENU*>(id);
    if (!menu || !menu->floating_menu) return WM_RESULT_NONE;
    WM_FLOATING_MENU* floating = menu->floating_menu;
    // A second press closes it.
    if (is_open_popup(floating) && floating->drawn) {
        floating->close(!floating->persistent);
        return WM_RESULT_NONE;
    }
    if (menu->open_callback) menu->open_callback(menu, menu->open_user, menu->open_extra);
    if (!is_open_popup(floating)) menu->add_popup(floating, false);
    floating->reset_items();
    floating->show(false);
    menu->place_menu();
    menu->open = 1;
    return WM_RESULT_NONE;
}

// The menu goes below the button by default and beside it for the other sides. It is laid out at
// that spot, then its full extents on each side are tested against the popup area.
void WM_MENU::place_menu() {
    if (!floating_menu) return;
    WM_FLOATING_MENU* menu = floating_menu;
    const INT_S32 bx = x, by = y, bw = width, bh = height;
    const INT_S32 gx = x_gap, gy = y_gap;
    const INT_S32 mw = menu->get_width(), mh = menu->get_height();
    INT_S32 nx = bx, ny = by + bh + gy;
    switch (side) {
    case WM_MENU_ABOVE: ny = by - mh - gy; break;
    case WM_MENU_LEFT: nx = bx - mw - gx; ny = by; break;
    case WM_MENU_RIGHT: nx = bx + bw + gx; ny = by; break;
    default: break;
    }
    menu->move_to(static_cast<INT_S16>(nx), static_cast<INT_S16>(ny));
    floating_menu_layout(menu);
    INT_S16 ax1, ay1, ax2, ay2;
    popup_area_rect(&ax1, &ay1, &ax2, &ay2);
    // The two tests of a pair exclude each other: no flip back.
    const INT_S32 top = by - gy - mh, bottom = by + bh + gy + mh;
    const INT_S32 left = bx - mw - gx, right = bx + bw + gx + mw;
    INT_S32 flipped = -1;
    switch (side) {
    // BELOW flips when the menu passes the area's bottom but fits above. For example, button y
    // 400, height 20, gaps 0, menu height 100 and area 0 to 479 give bottom 520 past 479 and top
    // 300 inside, so side becomes ABOVE.
    case WM_MENU_BELOW:
        if (bottom > ay2 && top > ay1) flipped = WM_MENU_ABOVE;
        break;
    case WM_MENU_ABOVE:
        if (bottom < ay2 && top < ay1) flipped = WM_MENU_BELOW;
        break;
    case WM_MENU_LEFT:
        if (left < ax1 && right < ax2) flipped = WM_MENU_RIGHT;
        break;
    case WM_MENU_RIGHT:
        if (left > ax1 && right > ax2) flipped = WM_MENU_LEFT;
        break;
    default: break;
    }
    if (flipped >= 0) {
        // The flip is kept in side, so later placements start from the new side.
        side = flipped;
        place_menu();
    }
}

void WM_MENU::hide(bool popups, bool children) {
    WM_SCREEN_OBJECT::hide(popups, children);
    // The floating menu's whole tree hides with the button.
    if (floating_menu) floating_menu->hide_tree();
}

int WM_MENU::process_input() {
    // A floating menu hidden elsewhere while open is taken out of the popups, and the menu is
    // counted as closed, before the button's input runs.
    if (open && floating_menu && !floating_menu->visible) {
        remove_popup(floating_menu, false, false);
        open = 0;
    }
    return WM_BUTTON::process_input();
}

void WM_MENU::close_for_switch(bool at_once) {
    // floating_menu must exist. Setting skip_effect makes the close happen without its effect.
    if (at_once) floating_menu->skip_effect = 1;
    floating_menu->close(false);
    clear_press_state();
    if (visible) refresh();
}

int WM_MENU::update(bool popups) {
    // A menu never flashes.
    if (!visible) return WM_RESULT_NONE;
    const int result = WM_SCREEN_OBJECT::update(popups);
    if (result != WM_RESULT_NONE) return result;
    // Only once the open effect has finished.
    WM_FLOATING_MENU* menu = floating_menu;
    if (!open || !menu || !menu->visible || menu->alpha != menu->alpha_target || menu->x != menu->slide_to_x ||
        menu->y != menu->slide_to_y)
        return result;
    const INT_S16 px = wm_mouse_x(), py = wm_mouse_y();
    // With the pointer over the button or any part of the menu tree, the menu stays open.
    if (WM_BUTTON::contains_point(px, py) || menu->point_in_tree(px, py)) return result;
    // Another member of the ring under the pointer takes over at once.
    for (WM_MENU* other = ring_next; other && other != this; other = other->ring_next) {
        if (!other->contains_point(px, py)) continue;
        // A disabled member, or one without a floating menu, under the pointer ends the search.
        if (!other->enabled || !other->floating_menu) break;
        // This menu closes without its effect. The other is placed, given its open callback, and
        // shown without an effect, then marked open and down.
        close_for_switch(true);
        WM_FLOATING_MENU* target = other->floating_menu;
        other->place_menu();
        if (other->open_callback) other->open_callback(other, other->open_user, other->open_extra);
        target->hide(false, false);
        target->reset_items();
        target->skip_effect = 1;
        if (!is_open_popup(target)) other->add_popup(target, false);
        target->show(false);
        other->open = 1;
        other->down = 1;
        other->refresh();
        return result;
    }
    // With the pointer away and no ring member taking over, only an auto-activate menu closes.
    if (auto_mode == WM_BUTTON_AUTO_ACTIVATE) close_for_switch(false);
    return result;
}

void WM_MENU::move_to(INT_S16 new_x, INT_S16 new_y) {
    // An unchanged position does no work, and any move places the floating menu again.
    if (new_x == x && new_y == y) return;
    WM_SCREEN_OBJECT::move_to(new_x, new_y);
    place_menu();
}

void WM_MENU::resize(INT_S16 new_width, INT_S16 new_height, bool children) {
    if (new_width == width && new_height == height) return;
    // Whether the floating menu was shown is taken before the base resize, and it is shown again
    // after its new layout.
    const bool was_shown = floating_menu && floating_menu->visible;
    WM_SCREEN_OBJECT::resize(new_width, new_height, children);
    if (floating_menu) {
        // The minimum item width follows the new button width.
        floating_menu->minimum_item_width = item_width_for(this);
        floating_menu_layout(floating_menu);
        if (was_shown) floating_menu->show(false);
    }
    place_menu();
}

void WM_MENU::set_layer(INT_S16 new_layer) {
    // The floating menu moves to the same layer as the button.
    if (floating_menu) floating_menu->set_layer(new_layer);
    WM_SCREEN_OBJECT::set_layer(new_layer);
}

void WM_MENU::set_shortcut_key(INT_S32 virtual_key) {
    WM_BUTTON::set_shortcut_key(virtual_key);
    // The same key also closes the floating menu.
    if (floating_menu) floating_menu->close_key = virtual_key;
}

// Takes this menu out of any ring, then inserts it just before other: with ring A, B, calling
// C.link_ring(A) gives A, B, C. If other is in no ring, the two form a ring of two.
void WM_MENU::link_ring(WM_MENU* other) {
    if (!other || other == this) return;
    unlink_ring();
    if (!other->ring_next) {
        other->ring_next = other->ring_previous = this;
        ring_next = ring_previous = other;
        return;
    }
    WM_MENU* before = other->ring_previous;
    before->ring_next = this;
    ring_previous = before;
    ring_next = other;
    other->ring_previous = this;
}

void WM_MENU::unlink_ring() {
    if (!ring_next) return;
    // In a ring of two, the partner is left in no ring at all.
    if (ring_next == ring_previous) {
        ring_next->ring_next = ring_next->ring_previous = nullptr;
    } else {
        ring_previous->ring_next = ring_next;
        ring_next->ring_previous = ring_previous;
    }
    ring_next = ring_previous = nullptr;
}

// Gives null for a menu in no ring, even with the pointer over it. This menu is tested first, then
// the others in ring order.
WM_MENU* WM_MENU::ring_menu_at(INT_S16 px, INT_S16 py) {
    if (!ring_next) return nullptr;
    if (contains_point(px, py)) return this;
    for (WM_MENU* other = ring_next; other && other != this; other = other->ring_next)
        if (other->contains_point(px, py)) return other;
    return nullptr;
}
