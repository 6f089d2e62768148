/*
 * Gives the base behaviour of screen objects and the globals they share. Objects form trees
 * through their child lists. The input and update walks recurse through those trees, while open
 * popups in the global popup_list take input ahead of the tree and are updated by a separate popup
 * pass. Focus, mouse capture and the scroll target are single global pointers, and the destructor
 * clears any that name the dying object. The outermost update call samples the tick clock and
 * derives the flash phase from it once per frame. reset_screen_object_globals returns all of this
 * state to its start values.
 */
#include "wm/screen_object.h"

#include "graphics/image.h"
#include "platform/sound_buffer.h"
#include "wm/dirty_rects.h"
#include "wm/object_list.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

PTRLLIST popup_list;
WM_SCREEN_OBJECT* focus_object = nullptr;
WM_SCREEN_OBJECT* captured_object = nullptr;
WM_SCREEN_OBJECT* scroll_target = nullptr;
INT_U8 focus_reached = 0;
INT_U32 frame_tick = 0;
INT_U8 flash_phase = 0;
INT_U8 popup_input_enabled = 1;
INT_U8 input_skip_offscreen = 1;
INT_U8 update_skip_offscreen = 1;
INT_S32 confirm_key = VK_RETURN;
INT_S32 default_frame_style = 6;
SOUND_BUFFER* click_sound = nullptr;
void (*click_sound_free)(SOUND_BUFFER* sound) = sound_buffer_delete;
WM_CREATE_HOOK create_hook = nullptr;
void* create_hook_arg = nullptr;
WM_DESTROY_HOOK destroy_hook = nullptr;
void* destroy_hook_arg = nullptr;

// Start values. reset_screen_object_globals writes the same literals back, so the two places must
// change together.
COLOUR frame_dark_colour = 0xFF808080;
COLOUR frame_light_colour = 0xFFFFFFFF;
COLOUR outline_colour = 0xFF000000;
COLOUR frame_line_colour = 0xFFFFFF00;
COLOUR frame_base_colour = COLOUR_INVISIBLE;

namespace {

// Nesting of update calls: only the outermost one reads the clock.
INT_S32 update_depth = 0;

// Either control key counts.
bool is_control_down() { return wm_is_key_down(VK_LCONTROL) || wm_is_key_down(VK_RCONTROL); }

// A child wholly outside the current screen is skipped by the walks.
bool outside_current_screen(WM_SCREEN_OBJECT* child) {
    // Objects on no screen or on a popup layer are never skipped, and nothing is skipped without a
    // current screen. The comparisons are strict, so a child touching the screen edge is kept:
    // with a screen at x 0 and width 800, a child at x 800 is walked but one at x 801 is skipped.
    if (child->layer < 0 || !wm_system || !wm_system->current_screen) return false;
    WM_MANAGER* screen = wm_system->current_screen;
    INT_S32 sx = screen->get_x();
    INT_S32 sy = screen->get_y();
    INT_S32 sw = screen->get_width();
    INT_S32 sh = screen->get_height();
    return child->get_x() > sx + sw || child->get_y() > sy + sh || child->get_x() + child->get_width() < sx ||
           child->get_y() + child->get_height() < sy;
}

// The screen index a popup layer -2 - i names; 0 for any other layer.
INT_S16 screen_of_layer(INT_S16 layer) { return layer <= -2 ? static_cast<INT_S16>(-2 - layer) : 0; }

} // namespace

// Screen image 0 of the platform layer.
IMAGE* wm_screen() { return wm_get_screen_image(0); }

INT_U8 flash_phase_of(INT_U32 tick) {
    static const INT_U32 periods[8] = {50, 125, 250, 500, 1000, 2000, 4000, 8000};
    INT_U8 phase = 0;
    // Bit k flips every periods[k] ticks. Example: tick 1100 gives 22, 8, 4 and 2 (all even) for
    // the first four periods, then 1 for 1000 and 0 for the rest, so the phase is 0x10.
    for (int k = 0; k < 8; ++k) phase |= static_cast<INT_U8>(((tick / periods[k]) & 1) << k);
    return phase;
}

INT_S16 frame_style_width(INT_S32 style) {
    static const INT_S16 widths[8] = {3, 1, 1, 2, 2, 3, 3, 4};
    // Style 1 stands for the global default. Styles 2 to 9 index the table, so style 6 gives
    // widths[4] = 2; every other style gives 0.
    if (style == 1) style = default_frame_style;
    if (style >= 2 && style <= 9) return widths[style - 2];
    return 0;
}

// A visible object starts out needing a draw; a hidden one does not.
WM_SCREEN_OBJECT::WM_SCREEN_OBJECT(bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : visible(is_visible ? 1 : 0), needs_draw(is_visible ? 1 : 0), event_callback(callback), event_id(id),
      user_data(user) {}

void WM_SCREEN_OBJECT::set_kind(INT_U64 kind) {
    kind_mask |= kind;
    // Each call fires the hook, with kind_mask holding every bit set so far.
    if (create_hook) create_hook(this, create_hook_arg);
}

WM_SCREEN_OBJECT::~WM_SCREEN_OBJECT() {
    // Capture and focus are dropped first. The focus callback therefore runs with focus_object
    // already null, and the destroy hook runs before any unlinking.
    if (captured_object == this) captured_object = nullptr;
    if (focus_object == this) {
        focus_object = nullptr;
        if (focus_callback) focus_callback(this, focus_user);
    }
    if (destroy_hook) destroy_hook(this, destroy_hook_arg);
    // Nothing may point at a freed object: whoever forgot to unlink it first,
    // it leaves the popup list, its parent and the scroll target here.
    if (scroll_target == this) scroll_target = nullptr;
    object_list_remove(popup_list, this);
    if (parent_object) parent_object->unlink_child(this);
    // Each child's parent pointer is cleared before it is deleted, so its destructor does not
    // unlink it from this list mid-walk. Persistent children are only hidden.
    WM_LIST_WALK walk(children, true);
    while (WM_SCREEN_OBJECT* child = walk.next()) {
        object_list_remove(popup_list, child);
        child->parent_object = nullptr;
        if (child->persistent)
            child->hide(false, false);
        else
            delete child;
    }
    object_list_clear(children);
    if (visible) invalidate();
}

bool WM_SCREEN_OBJECT::unlink_child(WM_SCREEN_OBJECT* child) {
    // Returns false for a non-child and then leaves the object untouched.
    if (!object_list_remove(children, child)) return false;
    child->parent_object = nullptr;
    return true;
}

void WM_SCREEN_OBJECT::reset_leaving_layer(WM_SCREEN_OBJECT* object) const {
    // Uses this object's layer. Leaving popup layer -2 - i returns the object to screen i, so -5
    // gives screen 3; any other layer gives screen 0.
    object->set_layer(layer <= -2 ? screen_of_layer(layer) : 0);
}

// Invalidates even when the object is already visible. With recursive set, every descendant is
// shown as well.
void WM_SCREEN_OBJECT::show(bool recursive) {
    needs_draw = 1;
    visible = 1;
    invalidate();
    if (!recursive) return;
    WM_LIST_WALK walk(children, true);
    while (WM_SCREEN_OBJECT* child = walk.next()) child->show(true);
}

void WM_SCREEN_OBJECT::hide(bool popups, bool with_children) {
    // The draw flags are cleared even when the object is already hidden; only the invalidate is
    // skipped.
    needs_draw = 0;
    drawn = 0;
    if (!visible) return;
    // This hides every open popup, not just those this object opened.
    if (popups) {
        WM_LIST_WALK walk(popup_list, true);
        while (WM_SCREEN_OBJECT* popup = walk.next()) popup->hide(false, false);
    }
    if (with_children) {
        WM_LIST_WALK walk(children, true);
        while (WM_SCREEN_OBJECT* child = walk.next()) child->hide(false, false);
    }
    visible = 0;
    invalidate();
}

int WM_SCREEN_OBJECT::process_input() {
    // Records that the input walk reached the focused object.
    if (focus_object == this) focus_reached = 1;

    // The first visible popup the walk yields takes the input instead of this object's own tree.
    if (popup_input_enabled && popup_list.count > 0) {
        WM_SCREEN_OBJECT* popup = nullptr;
        WM_LIST_WALK walk(popup_list, true);
        while (WM_SCREEN_OBJECT* candidate = walk.next()) {
            if (candidate->visible) {
                popup = candidate;
                break;
            }
        }
        if (popup) {
            // Cleared so that the popup's own walk does not send the input back into the popup
            // list.
            popup_input_enabled = 0;
            // A popup still on a screen layer joins this object's popup layer, so layer 1 becomes
            // -3.
            if (popup->layer >= 0) popup->set_layer(static_cast<INT_S16>(-2 - layer));
            int answer = popup->process_input();
            popup_input_enabled = 1;
            // Close is handled here and reported upward as NONE. Nothing is deleted when the popup
            // has already left the list.
            if (answer == WM_RESULT_CLOSE) {
                if (popup_list_remove(popup)) {
                    invalidate();
                    if (popup->persistent)
                        reset_leaving_layer(popup);
                    else
                        delete popup;
                }
                answer = WM_RESULT_NONE;
            }
            return answer;
        }
    }

    // Hidden objects skip their children and clicks; the popups above were handled regardless.
    if (!visible) return WM_RESULT_NONE;

    {
        WM_LIST_WALK walk(children);
        while (WM_SCREEN_OBJECT* child = walk.next()) {
            if (input_skip_offscreen && outside_current_screen(child)) continue;
            // The first child answer other than NONE ends the walk and is passed up.
            int answer = child->process_input();
            if (answer != WM_RESULT_NONE) return answer;
        }
    }

    if (!click_callback) return WM_RESULT_NONE;
    INT_S16 px = wm_mouse_x();
    INT_S16 py = wm_mouse_y();
    // Mouse button bit 0x2 counts as the press.
    bool down = (wm_mouse_buttons() & 0x2) != 0;
    bool confirm_down = wm_is_key_down(confirm_key);
    // Control with the confirm key clicks the focused object at its centre.
    if (focus_object == this && (confirm_down || key_held) && is_control_down()) {
        px = static_cast<INT_S16>(x + width / 2);
        py = static_cast<INT_S16>(y + height / 2);
        down = confirm_down;
    }
    // Remembers the confirm key for the next walk.
    key_held = confirm_down ? 1 : 0;
    if (down) {
        // A press captures only when nothing else is captured and the point lies in the object or
        // any child. Click modes 0 and 2 fire on the press.
        if (!captured_object && contains_point(px, py)) {
            captured_object = this;
            take_focus();
            if (click_mode == 0 || click_mode == 2) return click_callback(this, click_arg1, click_arg2);
        }
    } else if (captured_object == this) {
        captured_object = nullptr;
        if (contains_point(px, py) && (click_mode == 1 || click_mode == 2))
            return click_callback(this, click_arg1, click_arg2);
    }
    return WM_RESULT_NONE;
}

int WM_SCREEN_OBJECT::update(bool popups) {
    struct DEPTH {
        DEPTH() { ++update_depth; }
        ~DEPTH() { --update_depth; }
    };
    // Nested calls reuse the frame's tick, so every object sees the same flash phase.
    if (update_depth == 0) {
        frame_tick = wm_get_tick_count();
        flash_phase = flash_phase_of(frame_tick);
    }
    // The guard restores the depth on every return path below.
    DEPTH depth;

    // The popup pass does not walk this object's tree. A popup that closes is removed and the walk
    // continues; the first other answer ends it.
    if (popups) {
        WM_LIST_WALK walk(popup_list);
        while (WM_SCREEN_OBJECT* popup = walk.next()) {
            int answer = popup->update(false);
            if (answer == WM_RESULT_CLOSE) {
                if (popup_list_remove(popup)) {
                    invalidate();
                    if (popup->persistent)
                        reset_leaving_layer(popup);
                    else
                        delete popup;
                }
                continue;
            }
            if (answer != WM_RESULT_NONE) return answer;
        }
        return WM_RESULT_NONE;
    }

    if (!visible) return WM_RESULT_NONE;
    WM_LIST_WALK walk(children);
    while (WM_SCREEN_OBJECT* child = walk.next()) {
        if (update_skip_offscreen && outside_current_screen(child)) continue;
        int answer = child->update(false);
        if (answer != WM_RESULT_NONE) return answer;
    }
    return WM_RESULT_NONE;
}

bool WM_SCREEN_OBJECT::contains_point(INT_S16 px, INT_S16 py) {
    if (!visible) return false;
    return point_in_rect(px, py) || point_in_child(px, py);
}

bool WM_SCREEN_OBJECT::point_in_rect(INT_S16 px, INT_S16 py) {
    return visible && px >= x && px < x + width && py >= y && py < y + height;
}

bool WM_SCREEN_OBJECT::point_in_child(INT_S16 px, INT_S16 py) {
    WM_LIST_WALK walk(children);
    while (WM_SCREEN_OBJECT* child = walk.next()) {
        if (child->visible && child->contains_point(px, py)) return true;
    }
    return false;
}

// Children may lie outside this rectangle; contains_point counts their area too.
WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::object_at(INT_S16 px, INT_S16 py) {
    if (!visible || !contains_point(px, py)) return nullptr;
    WM_SCREEN_OBJECT* found = nullptr;
    WM_LIST_WALK walk(children);
    while (WM_SCREEN_OBJECT* child = walk.next()) {
        if (!child->visible) continue;
        // Later children overwrite earlier hits, so the topmost and deepest visible hit wins.
        if (WM_SCREEN_OBJECT* hit = child->object_at(px, py)) found = hit;
    }
    return found ? found : this;
}

void WM_SCREEN_OBJECT::move_to(INT_S16 new_x, INT_S16 new_y) {
    if (new_x == x && new_y == y) return;
    // Children move by the same delta before this object moves. For example, a move from (10,10)
    // to (15,8) takes a child at (20,30) to (25,28). The old and the new areas are both
    // invalidated.
    INT_S32 dx = new_x - x;
    INT_S32 dy = new_y - y;
    WM_LIST_WALK walk(children);
    while (WM_SCREEN_OBJECT* child = walk.next())
        child->move_to(static_cast<INT_S16>(child->get_x() + dx), static_cast<INT_S16>(child->get_y() + dy));
    if (visible) invalidate();
    x = new_x;
    y = new_y;
    if (visible) invalidate();
}

void WM_SCREEN_OBJECT::resize(INT_S16 new_width, INT_S16 new_height, bool with_children) {
    // A fixed size also blocks the resizing of children. Children grow by the same delta, so width
    // 100 to 120 takes a child of 50 to 70.
    if (fixed_size || (new_width == width && new_height == height)) return;
    if (visible) invalidate();
    if (with_children) {
        INT_S32 dw = new_width - width;
        INT_S32 dh = new_height - height;
        WM_LIST_WALK walk(children);
        while (WM_SCREEN_OBJECT* child = walk.next())
            child->resize(static_cast<INT_S16>(child->get_width() + dw), static_cast<INT_S16>(child->get_height() + dh),
                          true);
    }
    width = new_width;
    height = new_height;
    if (visible) invalidate();
}

void WM_SCREEN_OBJECT::set_layer(INT_S16 new_layer) {
    // The layer reaches every descendant.
    layer = new_layer;
    WM_LIST_WALK walk(children);
    while (WM_SCREEN_OBJECT* child = walk.next()) child->set_layer(new_layer);
}

void WM_SCREEN_OBJECT::add_child(WM_SCREEN_OBJECT* child, bool relative) {
    if (!child || child == this) return;
    // One owner only: an object adopted elsewhere leaves its old parent.
    if (child->parent_object) child->parent_object->unlink_child(child);
    // With relative set, the child's coordinates are offsets from this object and become absolute
    // here. The child redraws only if this object has already been drawn.
    if (relative) child->move_to(static_cast<INT_S16>(child->x + x), static_cast<INT_S16>(child->y + y));
    child->set_layer(layer);
    object_list_append(children, child);
    child->parent_object = this;
    if (child->visible && drawn) child->invalidate();
}

void WM_SCREEN_OBJECT::remove_child(WM_SCREEN_OBJECT* child, bool destroy, bool make_relative) {
    // A non-child is ignored. Persistent children are never deleted, even with destroy set.
    if (!child || !unlink_child(child)) return;
    child->hide(false, false);
    if (destroy && !child->persistent) {
        delete child;
        return;
    }
    reset_leaving_layer(child);
    if (make_relative) child->move_to(static_cast<INT_S16>(child->x - x), static_cast<INT_S16>(child->y - y));
}

bool WM_SCREEN_OBJECT::can_take_focus() { return focusable != 0; }

void WM_SCREEN_OBJECT::take_focus() {
    // Ignored for objects that cannot take focus, are already focused or are hidden. The previous
    // holder is marked for redraw and told of the change after focus_object has moved.
    if (!can_take_focus() || focus_object == this || !visible) return;
    WM_SCREEN_OBJECT* previous = focus_object;
    focus_object = this;
    if (previous) {
        if (previous->visible) previous->show(false);
        if (previous->focus_callback) previous->focus_callback(previous, previous->focus_user);
    }
    show(false);
    if (focus_callback) focus_callback(this, focus_user);
    focus_reached = 1;
}

void WM_SCREEN_OBJECT::set_active(bool on) {
    // The object is marked for redraw before its active flag changes.
    if (visible) show(false);
    active = on ? 1 : 0;
}

INT_S16 WM_SCREEN_OBJECT::get_x() { return x; }
INT_S16 WM_SCREEN_OBJECT::get_y() { return y; }
INT_S16 WM_SCREEN_OBJECT::get_width() { return width; }
INT_S16 WM_SCREEN_OBJECT::get_height() { return height; }

void WM_SCREEN_OBJECT::draw_popups() {
    if (!clip_rect_active()) return;
    WM_LIST_WALK walk(popup_list);
    while (WM_SCREEN_OBJECT* popup = walk.next()) {
        // Popups are given this object's popup layer before drawing, as in process_input.
        if (popup->layer >= 0) popup->set_layer(static_cast<INT_S16>(-2 - layer));
        popup->draw();
    }
}

void WM_SCREEN_OBJECT::draw_content() {}

WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::nth_child(INT_S16 n) const {
    // Counts from the first child; negative or too large values give null.
    if (n < 0) return nullptr;
    for (LLIST_NODE* node = children.first; node; node = node->next) {
        if (n-- == 0) return object_of(node);
    }
    return nullptr;
}

void WM_SCREEN_OBJECT::clear(bool popups, bool with_children) {
    if (popups) {
        WM_LIST_WALK walk(popup_list, true);
        while (WM_SCREEN_OBJECT* popup = walk.next()) {
            object_list_remove(popup_list, popup);
            if (popup->persistent)
                popup->hide(false, false);
            else
                delete popup;
        }
        object_list_clear(popup_list);
    }
    if (with_children) {
        WM_LIST_WALK walk(children, true);
        while (WM_SCREEN_OBJECT* child = walk.next()) {
            // When popups are kept, children still leave the popup list, so no entry there names a
            // deleted child.
            if (!popups) object_list_remove(popup_list, child);
            unlink_child(child);
            if (child->persistent)
                child->hide(false, false);
            else
                delete child;
        }
        object_list_clear(children);
    }
    if (visible) invalidate();
}

void WM_SCREEN_OBJECT::add_popup(WM_SCREEN_OBJECT* popup, bool relative) {
    if (!popup) return;
    // Opening an open popup again brings it to the top.
    object_list_remove(popup_list, popup);
    if (relative) popup->move_to(static_cast<INT_S16>(popup->x + x), static_cast<INT_S16>(popup->y + y));
    popup->set_layer(layer >= 0 ? static_cast<INT_S16>(-2 - layer) : layer);
    object_list_append(popup_list, popup);
    if (popup->visible && drawn) popup->invalidate();
}

void WM_SCREEN_OBJECT::remove_popup(WM_SCREEN_OBJECT* popup, bool destroy, bool make_relative) {
    if (!popup || !popup_list_remove(popup)) return;
    // This invalidates this object, not the popup's own area.
    invalidate();
    if (destroy && !popup->persistent) {
        delete popup;
        return;
    }
    reset_leaving_layer(popup);
    if (make_relative) popup->move_to(static_cast<INT_S16>(popup->x - x), static_cast<INT_S16>(popup->y - y));
}

INT_S16 WM_SCREEN_OBJECT::frame_width(INT_S32 style) const {
    // Style 1 means the object's own style; if that is also 1, frame_style_width applies the
    // global default.
    if (style == 1) style = frame_style;
    return frame_style_width(style);
}

bool popup_list_remove(WM_SCREEN_OBJECT* popup) { return object_list_remove(popup_list, popup); }

INT_S16 count_visible_popups() {
    INT_S16 n = 0;
    // Counts from the newest popup back to the oldest.
    for (LLIST_NODE* node = popup_list.last; node; node = node->prev) {
        if (object_of(node)->visible) ++n;
    }
    return n;
}

INT_S16 first_popup_layer() {
    // Gives -1 when no popup is visible.
    for (LLIST_NODE* node = popup_list.last; node; node = node->prev) {
        WM_SCREEN_OBJECT* popup = object_of(node);
        if (popup->visible) return popup->layer;
    }
    return -1;
}

bool is_open_popup(WM_SCREEN_OBJECT* object) { return object_list_find(popup_list, object) != nullptr; }

WM_SCREEN_OBJECT* find_popup(INT_U64 kind_bits) {
    for (LLIST_NODE* node = popup_list.last; node; node = node->prev) {
        WM_SCREEN_OBJECT* popup = object_of(node);
        // Every requested bit must be present, so kind_bits 0 matches the newest visible popup.
        if (popup->visible && (popup->kind_mask & kind_bits) == kind_bits) return popup;
    }
    return nullptr;
}

void reset_screen_object_globals() {
    // Whatever a test left open is deleted (kept popups only unlinked).
    WM_LIST_WALK walk(popup_list, true);
    while (WM_SCREEN_OBJECT* popup = walk.next()) {
        object_list_remove(popup_list, popup);
        // Persistent popups are only unlinked; their creators delete them.
        if (!popup->persistent) delete popup;
    }
    object_list_clear(popup_list);
    focus_object = nullptr;
    captured_object = nullptr;
    scroll_target = nullptr;
    focus_reached = 0;
    frame_tick = 0;
    flash_phase = 0;
    popup_input_enabled = 1;
    input_skip_offscreen = 1;
    update_skip_offscreen = 1;
    confirm_key = VK_RETURN;
    default_frame_style = 6;
    if (click_sound && click_sound_free) click_sound_free(click_sound);
    click_sound = nullptr;
    create_hook = nullptr;
    create_hook_arg = nullptr;
    destroy_hook = nullptr;
    destroy_hook_arg = nullptr;
    frame_dark_colour = 0xFF808080;
    frame_light_colour = 0xFFFFFFFF;
    outline_colour = 0xFF000000;
    frame_line_colour = 0xFFFFFF00;
    frame_base_colour = COLOUR_INVISIBLE;
    // Clears a depth left behind by an interrupted update.
    update_depth = 0;
}
