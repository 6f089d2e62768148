// The shared keyboard and mouse state, the pointer's shapes and the
// joysticks.
#include "platform/input.h"

#include "platform/os_services.h"
#include "platform/startup.h"
#include "platform/window_procedure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// -1 means no key. key_pressed sets it, and get_key reads it and clears it.
INT_S32 last_key = -1;
// Seconds from time(), not ticks. time_of_last_input compares it with the mouse time.
INT_S64 last_key_time = 0;
// A first-in first-out queue of typed characters. key_buffer_last is the index of the newest
// character, and -1 means empty.
INT_U8* key_buffer = nullptr;
INT_S32 key_buffer_capacity = 0;
INT_S32 key_buffer_last = -1;
INT_U8 last_char = 0;
// The number of live KEYBOARD objects. The buffer is freed when this count drops to zero.
INT_S16 keyboard_count = 0;

// The position the current frame reports. It can lag behind mouse_live_x/y while queued button
// changes are being shown, and it is -1 after the pointer leaves the window.
INT_S16 mouse_x = -1, mouse_y = -1;
INT_S16 mouse_live_x = -1, mouse_live_y = -1;
INT_U32 mouse_buttons_down = 0;
INT_S32 mouse_wheel_count = 0;
INT_S32 mouse_wheel_remainder = 0;
INT_U8 mouse_double_click = 0;
// The largest tick gap, in milliseconds, between two left presses that still counts as a double
// click.
INT_U32 double_click_ms = 1000;
INT_U32 left_press_tick = 0;
INT_S64 last_mouse_event_time = 0;
INT_S64 last_button_event_time = 0, button_event_interval = 0;
INT_S64 left_press_time = 0, left_press_interval = 0;
INT_S64 left_release_time = 0, left_release_interval = 0;
// Index 0 counts left releases and index 1 counts button-2 releases. A release is counted only
// when that button was down.
INT_U32 mouse_release_count[2] = {0, 0};
MOUSE_FRAME_VIEW mouse_frame_view = {};

// 255 is the value set_cursor_shape treats as the start cursor, with the loaded shapes freed.
INT_U8 current_cursor_shape = 255;
INT_U8 cursor_visible = 1;
// Pairs show_mouse_cursor with hide_mouse_cursor, so repeated calls of the same one do nothing.
INT_U8 cursor_shown_once = 1;

namespace {

INT_S16 known_button_count = 0;

INT_S64 now_seconds() { return static_cast<INT_S64>(time(nullptr)); }

// Every code maps to itself; the table is where a translation would go.
struct CHARACTER_TABLE {
    INT_U8 map[256];
    CHARACTER_TABLE() {
        for (int i = 0; i < 256; i++) map[i] = static_cast<INT_U8>(i);
    }
};
const CHARACTER_TABLE character_table;

// The static handles: the buffer exists from the start, and the window
// procedure is the handler of whatever input the host delivers.
struct STATIC_HANDLES {
    MOUSE mouse;
    KEYBOARD keyboard;
    // Runs after the mouse and keyboard members are built. The keyboard's constructor has already
    // allocated the 10-byte queue by then.
    STATIC_HANDLES() { window_procedure_install(); }
};
STATIC_HANDLES static_handles;

// The startup hooks: record the shape, then select it.
INT_U8 hook_get_cursor_shape() { return current_cursor_shape; }
// The shape is recorded before the attempt, so the getter returns the requested shape even when
// setting it fails.
bool hook_set_cursor_shape(INT_U8 shape, INT_U8 only_load) {
    current_cursor_shape = shape;
    return set_cursor_shape(shape, only_load);
}
struct CURSOR_HOOKS {
    CURSOR_HOOKS() {
        platform_module_hooks.get_cursor_shape = hook_get_cursor_shape;
        platform_module_hooks.set_cursor_shape = hook_set_cursor_shape;
    }
};
CURSOR_HOOKS cursor_hooks;

} // namespace

// Only a KEYBOARD built while no buffer exists allocates the 10-byte default; a size set earlier
// is kept.
KEYBOARD::KEYBOARD() {
    if (!key_buffer) set_buffer_size(10);
    keyboard_count++;
}

KEYBOARD::~KEYBOARD() {
    keyboard_count--;
    // The clamp keeps the count from going negative. At zero, the queue is freed and reset to
    // empty.
    if (keyboard_count <= 0) {
        keyboard_count = 0;
        free(key_buffer);
        key_buffer = nullptr;
        key_buffer_capacity = 0;
        key_buffer_last = -1;
    }
}

void KEYBOARD::key_pressed(INT_S32 key) {
    last_key = key;
    last_key_time = now_seconds();
}

// Reads the key and clears it: a second call without a new press returns -1.
INT_S32 KEYBOARD::get_key() {
    INT_S32 key = last_key;
    last_key = -1;
    return key;
}

// Pops the oldest character and shifts the rest down. With "ab" queued, it returns 'a' and leaves
// "b" at index 0 with key_buffer_last 0. It returns 0 when the queue is empty.
INT_U8 KEYBOARD::get_char() {
    if (!key_buffer || key_buffer_last < 0) return 0;
    INT_U8 c = key_buffer[0];
    if (key_buffer_last > 0) memmove(key_buffer, key_buffer + 1, static_cast<size_t>(key_buffer_last));
    key_buffer_last--;
    return c;
}

// A negative size is ignored. Any other call discards pending characters, even when the size is
// unchanged. Size 0, or a failed malloc, leaves no buffer, so typed characters are dropped.
void KEYBOARD::set_buffer_size(INT_S32 n) {
    if (n < 0) return;
    key_buffer_last = -1;
    if (n == key_buffer_capacity) return;
    free(key_buffer);
    key_buffer = nullptr;
    key_buffer_capacity = 0;
    if (n > 0) {
        key_buffer = static_cast<INT_U8*>(malloc(static_cast<size_t>(n)));
        if (key_buffer) key_buffer_capacity = n;
    }
}

INT_U8 KEYBOARD::char_typed(INT_U32 code) {
    last_key_time = now_seconds();
    INT_U8 c;
    // Codes 256 to 0xFFFFFF7F become '?'. Codes above that range go through the table by their low
    // byte, so 0xFFFFFFE9 uses map[0xE9].
    if (code >= 256 && code <= 0xFFFFFF7Fu) c = '?';
    else c = character_table.map[code & 0xFF];
    last_char = c;
    // 0 is never queued, because get_char uses 0 to mean empty. When the queue is full, the
    // character is dropped but still returned.
    if (c != 0 && key_buffer && key_buffer_last + 1 < key_buffer_capacity) key_buffer[++key_buffer_last] = c;
    return c;
}

// Edits line at *cursor one character at a time. The callback gets 0 on each idle pass while
// waiting and 1 after each accepted change or at the end, and a false return stops the read.
INT_S32 KEYBOARD::read_line(INT_U8 wait, INT_S16* cursor, INT_U8* line, INT_S16 line_size, READ_LINE_CALLBACK callback,
                            void* user) {
    for (;;) {
        INT_U8 c = get_char();
        if (c == 0) {
            if (!wait) return READ_LINE_NOTHING;
            // Pumping messages lets char_typed fill the queue while the read waits.
            message_pump();
            if (callback && !callback(0, line, user)) return READ_LINE_STOPPED;
            continue;
        }
        if (c == 10) {
            // When text lies at the cursor, the line is cut there and the cursor steps past the
            // new terminator.
            if (line[*cursor] != 0) {
                line[*cursor] = 0;
                (*cursor)++;
            }
            if (callback && !callback(1, line, user)) return READ_LINE_STOPPED;
            return READ_LINE_DONE;
        }
        bool accepted = false;
        // Backspace removes the character before the cursor and ends the line there, dropping
        // anything after it.
        if (c == 8) {
            if (*cursor > 0) {
                (*cursor)--;
                line[*cursor] = 0;
                accepted = true;
            }
        } else if (c >= 32 && *cursor < line_size - 1) {
            line[*cursor] = c;
            (*cursor)++;
            line[*cursor] = 0;
            accepted = true;
        }
        if (accepted && callback && !callback(1, line, user)) return READ_LINE_STOPPED;
        // Without waiting, each call consumes exactly one character, whether or not it was
        // accepted.
        if (!wait) return READ_LINE_TOOK_ONE;
    }
}

bool KEYBOARD::is_key_down(INT_S32 virtual_key) { return host_window()->key_is_down(virtual_key); }

INT_U8 KEYBOARD::key_to_char(INT_S32 vk, INT_U8 shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<INT_U8>(shift ? vk : vk + 32);
    // With shift, digit keys give the symbol at their index, so '2' becomes '@'. Numeric keypad
    // digits ignore shift.
    if (vk >= '0' && vk <= '9') return shift ? static_cast<INT_U8>(")!@#$%^&*("[vk - '0']) : static_cast<INT_U8>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<INT_U8>('0' + vk - VK_NUMPAD0);
    struct PAIR {
        INT_S32 key;
        char plain, shifted;
    };
    static const PAIR pairs[] = {
        {VK_SPACE, ' ', ' '},       {VK_RETURN, 13, 13},        {VK_BACK, 8, 8},          {VK_TAB, 9, 9},
        {VK_ESCAPE, 27, 27},        {VK_OEM_1, ';', ':'},       {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'},   {VK_OEM_PERIOD, '.', '>'},  {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},       {VK_OEM_5, '\\', '|'},      {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
        {VK_OEM_102, '\\', '|'},    {VK_MULTIPLY, '*', '*'},    {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'},     {VK_DIVIDE, '/', '/'},
    };
    for (const PAIR& p : pairs)
        if (p.key == vk) return static_cast<INT_U8>(shift ? p.shifted : p.plain);
    // Keys that are not in the table give 0.
    return 0;
}

const char* KEYBOARD::key_name(INT_S32 vk) {
    // A static buffer, so each call overwrites the previous name. An unknown key gives the empty
    // string.
    static char name[257];
    name[0] = 0;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        name[0] = static_cast<char>(vk);
        name[1] = 0;
        return name;
    }
    if (vk >= VK_F1 && vk <= VK_F24) {
        snprintf(name, sizeof name, "F%d", vk - VK_F1 + 1);
        return name;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        snprintf(name, sizeof name, "Num %d", vk - VK_NUMPAD0);
        return name;
    }
    struct NAMED {
        INT_S32 key;
        const char* name;
    };
    static const NAMED names[] = {
        {VK_BACK, "Backspace"}, {VK_TAB, "Tab"},         {VK_RETURN, "Enter"},       {VK_SHIFT, "Shift"},
        {VK_CONTROL, "Ctrl"},   {VK_MENU, "Alt"},        {VK_PAUSE, "Pause"},        {VK_CAPITAL, "Caps Lock"},
        {VK_ESCAPE, "Esc"},     {VK_SPACE, "Space"},     {VK_PRIOR, "Page Up"},      {VK_NEXT, "Page Down"},
        {VK_END, "End"},        {VK_HOME, "Home"},       {VK_LEFT, "Left"},          {VK_UP, "Up"},
        {VK_RIGHT, "Right"},    {VK_DOWN, "Down"},       {VK_INSERT, "Insert"},      {VK_DELETE, "Delete"},
        {VK_MULTIPLY, "Num *"}, {VK_ADD, "Num +"},       {VK_SUBTRACT, "Num -"},     {VK_DECIMAL, "Num Del"},
        {VK_DIVIDE, "Num /"},   {VK_NUMLOCK, "Num Lock"}, {VK_SCROLL, "Scroll Lock"}, {VK_LSHIFT, "Shift"},
        {VK_RSHIFT, "Right Shift"}, {VK_LCONTROL, "Ctrl"}, {VK_RCONTROL, "Right Ctrl"}, {VK_LMENU, "Alt"},
        {VK_RMENU, "Right Alt"}, {VK_OEM_1, ";"},        {VK_OEM_PLUS, "="},         {VK_OEM_COMMA, ","},
        {VK_OEM_MINUS, "-"},    {VK_OEM_PERIOD, "."},    {VK_OEM_2, "/"},            {VK_OEM_3, "`"},
        {VK_OEM_4, "["},        {VK_OEM_5, "\\"},        {VK_OEM_6, "]"},            {VK_OEM_7, "'"},
    };
    for (const NAMED& n : names)
        if (n.key == vk) {
            snprintf(name, sizeof name, "%s", n.name);
            break;
        }
    return name;
}

INT_S64 KEYBOARD::time_of_last_key() { return last_key_time; }

// Both times are in seconds, and the later of the two is returned.
INT_S64 KEYBOARD::time_of_last_input() {
    return last_key_time > last_mouse_event_time ? last_key_time : last_mouse_event_time;
}

namespace {

// Two quick clicks between frames still reach the widgets as two; beyond
// three, pairs are dropped so the widgets do not lag behind the hand.
void note_button_changes(INT_U32 before) {
    // The XOR leaves exactly the buttons whose state changed. The loop stops once no changed bit
    // remains.
    INT_U32 changed = before ^ mouse_buttons_down;
    for (int b = 0; changed; ++b, changed >>= 1) {
        if (!(changed & 1u)) continue;
        // unseen[b] counts the changes the frames have not yet shown, and made_at keeps the live
        // pointer position at each change.
        INT_U8& n = mouse_frame_view.unseen[b];
        mouse_frame_view.made_at[b][n] = MOUSE_POINT{mouse_live_x, mouse_live_y};
        n = static_cast<INT_U8>(n + 1);
        // When the count passes the limit, it drops by two: the two newest changes are forgotten.
        // This keeps the count even or odd as before, so the frames still end on the live up or
        // down state.
        if (n > MOUSE_MOST_UNSEEN_CHANGES) n = static_cast<INT_U8>(n - 2);
    }
}

void set_frame_pointer(INT_S16 x, INT_S16 y) {
    mouse_x = x;
    mouse_y = y;
}

} // namespace

// Call once per frame. Each button with queued changes shows its oldest one. Where more remain,
// the button is latched to the flipped bit, so the frame shows that change rather than the live
// state. A button whose last change is being shown goes unlatched and reports live.
void mouse_latch_frame() {
    MOUSE_FRAME_VIEW& v = mouse_frame_view;
    v.latched = 0;
    v.value = 0;
    bool shows_change = false;
    for (int b = 0; b < 32; ++b) {
        if (v.unseen[b] == 0) continue;
        const INT_U32 bit = 1u << b;
        // The flip of what was last reported: a button reported up (bit clear) is latched down
        // (bit set).
        const INT_U32 next = (v.reported & bit) ^ bit;
        // Only the first button with changes, the lowest numbered, moves the frame pointer to
        // where its change happened.
        if (!shows_change) set_frame_pointer(v.made_at[b][0].x, v.made_at[b][0].y);
        shows_change = true;
        --v.unseen[b];
        for (int i = 0; i < v.unseen[b]; ++i) v.made_at[b][i] = v.made_at[b][i + 1];
        // With more to come the frame shows this change, not the live state.
        if (v.unseen[b] != 0) {
            v.latched |= bit;
            v.value |= next;
        }
    }
    // On the first frame with nothing queued, the pointer catches up with the live position held
    // back by pointer_held.
    if (!shows_change && v.pointer_held) set_frame_pointer(mouse_live_x, mouse_live_y);
    v.pointer_held = shows_change ? 1 : 0;
    // Unlatched bits come from the live buttons, and latched bits come from value.
    v.reported = (mouse_buttons_down & ~v.latched) | (v.value & v.latched);
}

INT_U32 mouse_frame_buttons() {
    MOUSE_FRAME_VIEW& v = mouse_frame_view;
    for (int b = 0; b < 32; ++b) {
        // Changes that arrived since the latch are dropped for unlatched buttons, because their
        // live state is reported now.
        if (!(v.latched & (1u << b))) v.unseen[b] = 0;
    }
    v.reported = (mouse_buttons_down & ~v.latched) | (v.value & v.latched);
    return v.reported;
}

// Pins the masked bits to value until the next mouse_latch_frame clears latched.
void mouse_frame_force(INT_U32 mask, INT_U32 value) {
    mouse_frame_view.latched |= mask;
    mouse_frame_view.value = (mouse_frame_view.value & ~mask) | (value & mask);
}

namespace {

// The state the window procedure records for one press or release.
void record_button_event(INT_S16 button, INT_U8 down) {
    // Times are in seconds from time(), so each interval is a difference in whole seconds.
    INT_S64 now = now_seconds();
    last_mouse_event_time = now;
    button_event_interval = now - last_button_event_time;
    last_button_event_time = now;
    if (button == 1) {
        if (down) {
            INT_U32 tick = get_tick_count();
            // The unsigned tick difference survives wrap-around. A press 300 ms after the last one
            // sets the flag when double_click_ms is 1000.
            mouse_double_click = static_cast<INT_U32>(tick - left_press_tick) < double_click_ms;
            left_press_tick = tick;
            left_press_interval = now - left_press_time;
            left_press_time = now;
            mouse_buttons_down |= 1u;
        } else {
            left_release_interval = now - left_release_time;
            left_release_time = now;
            if (mouse_buttons_down & 1u) ++mouse_release_count[0];
            mouse_buttons_down &= ~1u;
        }
        return;
    }
    // Button n maps to bit n - 1. Numbers outside 1 to 32 change no bits but still update the
    // event times.
    if (button >= 2 && button <= 32) {
        INT_U32 bit = 1u << (button - 1);
        if (down) {
            mouse_buttons_down |= bit;
        } else {
            if (button == 2 && (mouse_buttons_down & bit)) ++mouse_release_count[1];
            mouse_buttons_down &= ~bit;
        }
    }
}

} // namespace

void MOUSE::button_event(INT_S16 button, INT_U8 down) {
    // The state is captured before recording, so that note_button_changes queues only a real
    // change. A press of a button already held queues nothing.
    const INT_U32 before = mouse_buttons_down;
    record_button_event(button, down);
    note_button_changes(before);
}

void MOUSE::moved(INT_S16 x, INT_S16 y) {
    mouse_live_x = x;
    mouse_live_y = y;
    // While a queued change holds the frame pointer, a move updates only the live position.
    if (!mouse_frame_view.pointer_held) set_frame_pointer(x, y);
}

void MOUSE::left_window() {
    moved(-1, -1);
    // Nothing held outside is reported: a button still held is let go
    // there, after whatever the hand did inside.
    const INT_U32 before = mouse_buttons_down;
    mouse_buttons_down = 0;
    note_button_changes(before);
}

void MOUSE::set_position(INT_S16 x, INT_S16 y) {
    host_window()->warp_mouse(x, y);
    activity_flag = 1;
}

INT_S16 mouse_button_count() {
    // Cached after the first nonzero answer. A 0 answer is asked again on the next call.
    if (known_button_count == 0) known_button_count = static_cast<INT_S16>(host_window()->mouse_button_count());
    return known_button_count;
}

bool set_cursor_visible(INT_U8 show) {
    activity_flag = 1;
    show = show ? 1 : 0;
    // The host is called only when visibility actually changes. The function always returns true.
    if (show != cursor_visible) host_window()->cursor_show(show != 0);
    cursor_visible = show;
    return true;
}

void show_mouse_cursor() {
    if (!cursor_shown_once) {
        set_cursor_visible(1);
        cursor_shown_once = 1;
    }
}

void hide_mouse_cursor() {
    if (cursor_shown_once) {
        set_cursor_visible(0);
        cursor_shown_once = 0;
    }
}

namespace {

// Selects a shape (-1 the start cursor) hidden while it changes, then lets
// pending input through.
void select_cursor(INT_S32 shape) {
    // When the cursor is visible, it is hidden while the shape changes and then shown again.
    // Pending input is pumped afterward.
    const HOST_WINDOW_OPS* w = host_window();
    if (cursor_visible) {
        w->cursor_show(false);
        w->cursor_select(shape);
        w->cursor_show(true);
    } else {
        w->cursor_select(shape);
    }
    message_pump();
}

} // namespace

bool set_cursor_shape(INT_U8 shape, INT_U8 only_load) {
    // Without a main window, only 255 goes ahead.
    if (!main_window_exists() && shape != 255) return false;
    const HOST_WINDOW_OPS* w = host_window();
    if (shape < HOST_CURSOR_SHAPES) {
        if (!w->cursor_load(shape)) return false;
        // With only_load set, the shape is loaded but the current cursor stays.
        if (only_load) return true;
        select_cursor(shape);
        return true;
    }
    if (shape == 255) {
        if (main_window_exists()) select_cursor(-1);
        // Frees the loaded shapes from 1 up to HOST_CURSOR_SHAPES - 1; shape 0 is left loaded.
        for (INT_S32 s = 1; s < HOST_CURSOR_SHAPES; s++) w->cursor_free(s);
        return true;
    }
    // Values from HOST_CURSOR_SHAPES to 254 are rejected.
    return false;
}

bool joystick_get_caps(JOYSTICK* joystick, JOYSTICK_CAPS* caps) {
    // Only joysticks 1 and 2 are accepted; the host index is number - 1.
    if (!joystick || !caps || (joystick->number != 1 && joystick->number != 2)) return false;
    HOST_JOYSTICK_CAPS host = {};
    if (!host_window()->joystick_caps(joystick->number - 1, &host)) return false;
    caps->button_count = host.buttons;
    // Every axis gets the same minimum and maximum from the host.
    caps->x_min = caps->y_min = caps->z_min = caps->r_min = caps->u_min = caps->v_min = host.axis_min;
    caps->x_max = caps->y_max = caps->z_max = caps->r_max = caps->u_max = caps->v_max = host.axis_max;
    // The host's axis count decides which extra axes are reported: z from 3 axes, r from 4, u from
    // 5 and v from 6.
    caps->has_z = host.axes > 2;
    caps->has_r = host.axes > 3;
    caps->has_u = host.axes > 4;
    caps->has_v = host.axes > 5;
    caps->has_point_of_view = host.has_pov;
    return true;
}

bool joystick_read(JOYSTICK* joystick) {
    if (!joystick || (joystick->number != 1 && joystick->number != 2)) return false;
    HOST_JOYSTICK_STATE host = {};
    if (!host_window()->joystick_read(joystick->number - 1, &host)) return false;
    joystick->buttons = host.buttons;
    joystick->x = host.axis[0];
    joystick->y = host.axis[1];
    joystick->z = host.axis[2];
    joystick->r = host.axis[3];
    joystick->u = host.axis[4];
    joystick->v = host.axis[5];
    // The host value is divided by 100, so 9000 becomes 90.
    joystick->point_of_view = static_cast<INT_U16>(host.pov / 100);
    return true;
}
