// Screen objects: the base of every widget, screen and dialog. A rectangle in
// absolute screen coordinates with a visibility state, owned children (later
// ones lie above earlier ones), a layer naming the screen or popup layer it
// belongs to, kind bits in place of run-time type tests, and callbacks. Also
// the one list of open popups, the focus and capture globals and the frame
// clock that widgets read.
#ifndef VEXO_SCREEN_OBJECT_H
#define VEXO_SCREEN_OBJECT_H

#include "common/vexo_types.h"
#include "foundation/colour.h"
#include "foundation/llist.h"

class WM_SCREEN_OBJECT;
class IMAGE;
class SOUND_BUFFER;

// Kind bits, one per class of an object's class chain.
const INT_U64 WM_KIND_MANAGER = 0x1;
const INT_U64 WM_KIND_BUTTON = 0x2;
const INT_U64 WM_KIND_MENU = 0x4;
const INT_U64 WM_KIND_IMAGE = 0x8;
const INT_U64 WM_KIND_SCRIPT = 0x10;
const INT_U64 WM_KIND_DIALOG = 0x20;
const INT_U64 WM_KIND_ABOUT = 0x40;
const INT_U64 WM_KIND_SCROLLBAR = 0x80;
const INT_U64 WM_KIND_NUMPAD = 0x100;
const INT_U64 WM_KIND_FILE_SELECT = 0x200;
const INT_U64 WM_KIND_COLOUR_SELECT = 0x400;
const INT_U64 WM_KIND_FLAGS_SELECT = 0x800;
const INT_U64 WM_KIND_GRID = 0x1000;
const INT_U64 WM_KIND_LIST_BOX = 0x2000;
const INT_U64 WM_KIND_CONFIRM = 0x4000;
const INT_U64 WM_KIND_TEXT_EDIT = 0x8000;
const INT_U64 WM_KIND_TEXT_WIN = 0x10000;
const INT_U64 WM_KIND_PROGRESS_BAR = 0x20000;
const INT_U64 WM_KIND_PROGRESS_BAR_DIALOG = 0x40000;
const INT_U64 WM_KIND_ANIMATION = 0x80000;
const INT_U64 WM_KIND_TICKER = 0x100000;
const INT_U64 WM_KIND_VIDIPRINTER = 0x200000;
const INT_U64 WM_KIND_FLOATING_MENU = 0x400000;
const INT_U64 WM_KIND_KEYBOARD = 0x800000;
const INT_U64 WM_KIND_KEYBOARD_DIALOG = 0x1000000;
const INT_U64 WM_KIND_RANGE_SELECTOR = 0x2000000;
const INT_U64 WM_KIND_TEXT_EDIT_DIALOG = 0x4000000;
const INT_U64 WM_KIND_CHECK_BOX = 0x8000000;

// Screen result codes: the answer of every callback, walk and page tick.
enum WM_RESULT : int {
    WM_RESULT_QUIT = -1,
    WM_RESULT_NONE = 0,
    WM_RESULT_HANDLED = 1,
    WM_RESULT_CLOSE_DIALOG = 2,
    WM_RESULT_CLOSE_DIALOGS = 3,
    WM_RESULT_CLOSE = 4,
    WM_RESULT_REBUILD_KEEP_POPUPS = 5,
    WM_RESULT_REBUILD_ALL = 6,
    WM_RESULT_REBUILD = 7,
    WM_RESULT_REBUILD_ALL_CLOSE_POPUPS = 8,
    WM_RESULT_CLOSE_POPUPS = 9,
    WM_RESULT_SWITCH = 10,
    WM_RESULT_CROSS_FADE = 11,
    WM_RESULT_FADE_IN = 12,
    WM_RESULT_GREY_IN = 13,
    WM_RESULT_FADE_THROUGH = 14,
    WM_RESULT_GREY_THROUGH = 15,
    WM_RESULT_FADE_TO_COLOUR = 16,
    WM_RESULT_FADE_TO_GREY = 17,
    // 18-32: direction (code - 18) % 5 (0 random), mode (code - 18) / 5.
    WM_RESULT_SLIDE = 18,
    WM_RESULT_SLIDE_LAST = 32,
    WM_RESULT_CLOSE_DIALOG_REBUILD = 33,
    WM_RESULT_REBUILD_CLOSE_DIALOGS = 34,
    WM_RESULT_CLOSE_DIALOG_REBUILD_ALL = 35,
    WM_RESULT_REBUILD_ALL_CLOSE_DIALOGS = 36,
};

// Event ids and user data are pointer-sized: callers pass object pointers.
typedef int (*WM_EVENT_CALLBACK)(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user);
typedef int (*WM_CLICK_CALLBACK)(WM_SCREEN_OBJECT* object, void* first, void* second);
typedef void (*WM_FOCUS_CALLBACK)(WM_SCREEN_OBJECT* object, void* user);
typedef void (*WM_CREATE_HOOK)(WM_SCREEN_OBJECT* object, void* arg);
typedef void (*WM_DESTROY_HOOK)(WM_SCREEN_OBJECT* object, void* arg);

class WM_SCREEN_OBJECT {
public:
    INT_S16 x = 0;
    INT_S16 y = 0;
    INT_S16 width = 0;
    INT_S16 height = 0;
    INT_U8 active = 0;
    INT_U8 visible;
    // Set by show, cleared once drawn.
    INT_U8 needs_draw;
    // Set by the draw walk, cleared by hide.
    INT_U8 drawn = 0;
    // Never deleted by a parent, the popup list or a close: hidden and
    // unlinked instead; its creator deletes it.
    INT_U8 persistent = 0;
    COLOUR colour = COLOUR_INVISIBLE;
    PTRLLIST children;
    INT_U8 fixed_size = 0;
    // -1 on no screen; i = screen i; -2 - i = popup layer of screen i.
    INT_S16 layer = -1;
    INT_U64 kind_mask = 0;
    INT_S32 frame_style = 1;
    WM_EVENT_CALLBACK event_callback;
    WM_CLICK_CALLBACK click_callback = nullptr;
    // 0 call on press, 1 on release inside, 2 both.
    INT_S32 click_mode = 2;
    PTR_INT_CAST event_id;
    void* user_data;
    void* click_arg1 = nullptr;
    void* click_arg2 = nullptr;
    // Whether the confirm key was down at the last input walk.
    INT_U8 key_held = 0;
    // The design object an interface builder made this from.
    void* source = nullptr;
    WM_FOCUS_CALLBACK focus_callback = nullptr;
    void* focus_user = nullptr;
    INT_U8 focusable = 0;

    WM_SCREEN_OBJECT(bool visible, WM_EVENT_CALLBACK event_callback, PTR_INT_CAST event_id, void* user_data);
    virtual ~WM_SCREEN_OBJECT();

    virtual void show(bool recursive);
    virtual void hide(bool popups, bool children);
    virtual int process_input();
    virtual int update(bool popups);
    virtual bool contains_point(INT_S16 px, INT_S16 py);
    virtual bool point_in_rect(INT_S16 px, INT_S16 py);
    virtual bool point_in_child(INT_S16 px, INT_S16 py);
    virtual WM_SCREEN_OBJECT* object_at(INT_S16 px, INT_S16 py);
    virtual void move_to(INT_S16 new_x, INT_S16 new_y);
    virtual void resize(INT_S16 new_width, INT_S16 new_height, bool children);
    virtual void set_layer(INT_S16 new_layer);
    virtual void add_child(WM_SCREEN_OBJECT* child, bool relative);
    virtual void remove_child(WM_SCREEN_OBJECT* child, bool destroy, bool make_relative);
    virtual bool can_take_focus();
    virtual void take_focus();
    virtual void set_active(bool on);
    virtual INT_S16 get_x();
    virtual INT_S16 get_y();
    virtual INT_S16 get_width();
    virtual INT_S16 get_height();
    virtual void draw();
    virtual void draw_popups();
    virtual void draw_content();

    WM_SCREEN_OBJECT* nth_child(INT_S16 n) const;
    void clear(bool popups, bool children);
    void add_popup(WM_SCREEN_OBJECT* popup, bool relative);
    void remove_popup(WM_SCREEN_OBJECT* popup, bool destroy, bool make_relative);
    INT_S16 frame_width(INT_S32 style) const;

    // Frames and arrows (frames.cpp, constants in wm/frames.h). Only the
    // object's colour and frame style are read.
    void frame_colours(const COLOUR* base, COLOUR* dark, COLOUR* light) const;
    void draw_frame(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_U16 flags, const COLOUR* base, INT_S32 style,
                    INT_S16 radius) const;
    void draw_arrow(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* colour, INT_S32 direction,
                    INT_S16 x_inset, INT_S16 y_inset) const;

    // Dirty rectangles and immediate redraw (dirty_rects.cpp).
    void invalidate();
    void invalidate_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
    void invalidate_screen();
    void invalidate_if_idle(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
    bool in_clip_rect() const;
    void redraw();

    // The object whose child list holds this one; null when none.
    WM_SCREEN_OBJECT* parent() const { return parent_object; }

    WM_SCREEN_OBJECT(const WM_SCREEN_OBJECT&) = delete;
    WM_SCREEN_OBJECT& operator=(const WM_SCREEN_OBJECT&) = delete;

protected:
    // Subclass constructors end with this: the kind bit, then the create hook.
    void set_kind(INT_U64 kind);

private:
    WM_SCREEN_OBJECT* parent_object = nullptr;
    // Unlinks a child from the list without touching it otherwise.
    bool unlink_child(WM_SCREEN_OBJECT* child);
    // Resets the layer of an object leaving this one (child or popup).
    void reset_leaving_layer(WM_SCREEN_OBJECT* object) const;
    friend void popup_list_unlink(WM_SCREEN_OBJECT* popup);
};

// Popups: open dialogs, floating menus and hints, oldest first.
extern PTRLLIST popup_list;
extern WM_SCREEN_OBJECT* focus_object;
extern WM_SCREEN_OBJECT* captured_object;
// The one grid or scroll bar that takes the wheel and the scroll keys.
extern WM_SCREEN_OBJECT* scroll_target;
extern INT_U8 focus_reached;
extern INT_U32 frame_tick;
extern INT_U8 flash_phase;
extern INT_U8 popup_input_enabled;
extern INT_U8 input_skip_offscreen;
extern INT_U8 update_skip_offscreen;
extern INT_S32 confirm_key;
extern INT_S32 default_frame_style;
extern SOUND_BUFFER* click_sound;
// Deletes click_sound; the sound module's delete unless replaced.
extern void (*click_sound_free)(SOUND_BUFFER* sound);
extern WM_CREATE_HOOK create_hook;
extern void* create_hook_arg;
extern WM_DESTROY_HOOK destroy_hook;
extern void* destroy_hook_arg;

extern COLOUR frame_dark_colour;
extern COLOUR frame_light_colour;
extern COLOUR outline_colour;
extern COLOUR frame_line_colour;
extern COLOUR frame_base_colour;

INT_S16 frame_style_width(INT_S32 style);

INT_S16 count_visible_popups();
INT_S16 first_popup_layer();
bool is_open_popup(WM_SCREEN_OBJECT* object);
WM_SCREEN_OBJECT* find_popup(INT_U64 kind_bits);
// Takes a popup out of popup_list without deleting it; false when it was no
// member.
bool popup_list_remove(WM_SCREEN_OBJECT* popup);

// Bit k of the flash phase for a tick: (tick / P_k) % 2.
INT_U8 flash_phase_of(INT_U32 tick);

// The screen image all window-manager drawing goes into; null without one.
IMAGE* wm_screen();

// Puts the globals of screen objects back to their start values, deleting
// what the popup list still holds. For tests and a second start.
void reset_screen_object_globals();

#endif
