// The shared input state that the window procedure writes and widgets poll
// once per frame, through handles that hold no data of their own: the last
// key, the typed-character buffer, the pointer, its buttons and wheel; the
// pointer's shapes; and the joysticks.
#ifndef VEXO_INPUT_H
#define VEXO_INPUT_H

#include "common/vexo_types.h"
#include "host/host_window.h"

// Keyboard state shared by every KEYBOARD handle.
extern INT_S32 last_key;          // virtual key of the last press; -1 none
extern INT_S64 last_key_time;     // seconds since 1970 of the last key or character
extern INT_U8* key_buffer;        // typed characters, oldest first
extern INT_S32 key_buffer_capacity;
extern INT_S32 key_buffer_last;   // index of the newest character; -1 empty
extern INT_U8 last_char;          // the last character typed, kept also when the buffer was full
extern INT_S16 keyboard_count;    // live KEYBOARD handles

// Results of KEYBOARD::read_line.
enum READ_LINE_RESULT { READ_LINE_STOPPED = 1, READ_LINE_DONE = 2, READ_LINE_NOTHING = 3, READ_LINE_TOOK_ONE = 4 };
// Events given to read_line's callback: 0 waiting, 1 the line changed.
typedef bool (*READ_LINE_CALLBACK)(INT_S32 event, INT_U8* line, void* user);

class KEYBOARD {
public:
    // The first handle makes a buffer of 10 characters; the last one frees it.
    KEYBOARD();
    ~KEYBOARD();
    KEYBOARD(const KEYBOARD&) = delete;
    KEYBOARD& operator=(const KEYBOARD&) = delete;

    // The window procedure's two writers; they touch only the shared state.
    static void key_pressed(INT_S32 key);
    // The last key, which each read clears to -1.
    INT_S32 get_key();
    // The oldest buffered character, removed; 0 when there is none.
    INT_U8 get_char();
    // Negative: nothing; the current capacity: only empties the buffer;
    // otherwise a new empty buffer of n (none for 0).
    void set_buffer_size(INT_S32 n);
    static INT_U8 char_typed(INT_U32 code);
    // Edits line (cursor at its end) from the buffer; a READ_LINE_RESULT.
    INT_S32 read_line(INT_U8 wait, INT_S16* cursor, INT_U8* line, INT_S16 line_size, READ_LINE_CALLBACK callback,
                      void* user);
    // False unless the main window has the keyboard focus.
    bool is_key_down(INT_S32 virtual_key);
    // The character the key gives on a US layout, with or without Shift; 0
    // when it gives none.
    INT_U8 key_to_char(INT_S32 virtual_key, INT_U8 shift);
    // The key's name, empty when it has none (a static buffer).
    const char* key_name(INT_S32 virtual_key);
    INT_S64 time_of_last_key();
    INT_S64 time_of_last_input();
};

// Mouse state shared by every MOUSE handle.
extern INT_S16 mouse_x, mouse_y;        // client position; -1 after the pointer left
extern INT_U32 mouse_buttons_down;      // bit n-1 while button n is held
extern INT_S32 mouse_wheel_count;       // whole notches, positive away from the user; readers take it
extern INT_S32 mouse_wheel_remainder;   // 1/120 notch units not yet a notch
extern INT_U8 mouse_double_click;
extern INT_U32 double_click_ms;         // 1000
extern INT_U32 left_press_tick;
extern INT_S64 last_mouse_event_time;
extern INT_S64 last_button_event_time, button_event_interval;
extern INT_S64 left_press_time, left_press_interval;
extern INT_S64 left_release_time, left_release_interval;
// Releases of the left and the right button so far (wrapping): a widget
// that missed a frame's input tells a new press from a held button by them.
extern INT_U32 mouse_release_count[2];

// The buttons as a frame sees them. The window procedure records each
// press and release at once in mouse_buttons_down; the frame loop shows
// them to the widgets one change per button and frame, so a press that was
// released before the next frame is still seen held for one frame and
// released at the next (one click), and no click between two frames is lost.
// A frame that shows a change sees the pointer where the change was made
// (mouse_x, mouse_y), not where the pointer went after it: a click that the
// hand ends by moving away, or out of the window, before the frame comes is
// still seen on what it clicked.
const INT_U8 MOUSE_MOST_UNSEEN_CHANGES = 6;
struct MOUSE_POINT {
    INT_S16 x, y;
};
struct MOUSE_FRAME_VIEW {
    INT_U32 latched;   // buttons the frame sees otherwise than they are now
    INT_U32 value;     // what it sees of them
    INT_U32 reported;  // the buttons as a reader last saw them
    INT_U8 unseen[32]; // changes of each button no reader has seen yet
    // Where the pointer was at each unseen change, oldest first.
    MOUSE_POINT made_at[32][MOUSE_MOST_UNSEEN_CHANGES + 1];
    // This frame shows a change: the pointer stays where it was made, and
    // moves reach mouse_x and mouse_y at the next frame.
    INT_U8 pointer_held;
};
extern MOUSE_FRAME_VIEW mouse_frame_view;
// The pointer as the window procedure last reported it (-1 outside).
extern INT_S16 mouse_live_x, mouse_live_y;
// At the start of a frame: every button with unseen changes shows the next,
// and the pointer is where the first of them was made, else where it is.
void mouse_latch_frame();
// The buttons for this frame, bit n-1 for button n. A button with nothing
// pending shows its live state, which counts as seen.
INT_U32 mouse_frame_buttons();
// Makes the frame see the buttons of mask as they are in value; saving
// mouse_frame_view before and putting it back after undoes it.
void mouse_frame_force(INT_U32 mask, INT_U32 value);

class MOUSE {
public:
    MOUSE() = default;
    // button 1 left, 2 right, 3 middle, up to 32.
    static void button_event(INT_S16 button, INT_U8 down);
    // The window procedure's pointer: a move within the window, and the
    // pointer leaving it, which lets go of every button held.
    static void moved(INT_S16 x, INT_S16 y);
    static void left_window();
    // Moves the pointer to a client position.
    static void set_position(INT_S16 x, INT_S16 y);
};

// Buttons the mouse has, read from the host on first use.
INT_S16 mouse_button_count();

// Cursor state. current_cursor_shape is what the callers last selected
// (255 = the system's own cursor restored); they read and write it.
extern INT_U8 current_cursor_shape;
extern INT_U8 cursor_visible;
extern INT_U8 cursor_shown_once;
bool set_cursor_visible(INT_U8 show);
void show_mouse_cursor();
void hide_mouse_cursor();
// 0 arrow, 1 and 2 hand, 3 and 4 size-all, 5 I-beam, 6 wait, 255 the
// cursor the program started with. With only_load the shape is loaded, not
// shown. False without a window (except 255) or when it cannot load.
bool set_cursor_shape(INT_U8 shape, INT_U8 only_load);

struct JOYSTICK {
    INT_U32 buttons;
    INT_U32 x, y, z, r, u, v;
    // Degrees (the device's hundredths / 100); 655 centred.
    INT_U16 point_of_view;
    // 1 or 2.
    INT_S16 number;
};

struct JOYSTICK_CAPS {
    INT_S32 button_count;
    INT_S32 x_min, x_max, y_min, y_max, z_min, z_max;
    INT_S32 r_min, r_max, u_min, u_max, v_min, v_max;
    INT_U8 has_z, has_r, has_u, has_v, has_point_of_view;
};

// Joysticks 1 and 2; false for other numbers or when none is attached
// (having none is a normal state).
bool joystick_get_caps(JOYSTICK* joystick, JOYSTICK_CAPS* caps);
bool joystick_read(JOYSTICK* joystick);

#endif
