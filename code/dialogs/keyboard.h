// The on-screen keyboard: a grid of push buttons built from a static layout
// that types into the shared keyboard input (the buffer of typed characters
// and the last key code) as a real keyboard would, so whatever reads the
// keyboard cannot tell the two apart. Shift, caps lock and Ext are toggles
// of the widget itself; changing one relabels every key. A fired key is
// delivered in the following frame.
#ifndef VEXO_KEYBOARD_H
#define VEXO_KEYBOARD_H

#include "platform/input.h"
#include "wm/screen_object.h"

class WM_BUTTON;
class WM_GRID;
class WM_STYLE_SET;

const INT_S16 KEYBOARD_MAX_ROWS = 5;
const INT_S16 KEYBOARD_MAX_KEYS = 15;

// Indices of KEYBOARD_LAYOUT::labels.
enum KEYBOARD_LABEL : INT_S32 {
    KEY_LABEL_BACKSPACE,
    KEY_LABEL_TAB,
    KEY_LABEL_SHIFT,
    KEY_LABEL_CAPS,
    KEY_LABEL_EXT,
    KEY_LABEL_SPACE,
    KEY_LABEL_RETURN,
    KEY_LABEL_LEFT,
    KEY_LABEL_DOWN,
    KEY_LABEL_UP,
    KEY_LABEL_RIGHT,
    KEY_LABEL_COUNT
};

// A static record, never written at run time.
struct KEYBOARD_LAYOUT {
    INT_S16 row_count;
    struct ROW {
        INT_S16 key_count;
        // Relative: the row's keys share the keyboard's width in proportion.
        INT_S16 widths[KEYBOARD_MAX_KEYS];
    } rows[KEYBOARD_MAX_ROWS];
    const char* labels[KEY_LABEL_COUNT];
    // keys[state][row]: one byte per key, key_count bytes (0 is a hidden key,
    // not an end). States: 0 plain, 1 shifted, 2 Ext, 3 Ext shifted.
    const char* keys[4][KEYBOARD_MAX_ROWS];
};

// The byte of a key table that makes a special key.
enum KEYBOARD_KEY_BYTE : INT_U8 {
    KEY_BYTE_HIDDEN = 0x00,
    KEY_BYTE_SHIFT = 0x02,
    KEY_BYTE_CAPS = 0x03,
    KEY_BYTE_EXT = 0x04,
    KEY_BYTE_RETURN = 0x05,
    KEY_BYTE_BACKSPACE = 0x08,
    KEY_BYTE_TAB = 0x09,
    KEY_BYTE_LEFT = 0x0C,
    KEY_BYTE_DOWN = 0x0D,
    KEY_BYTE_UP = 0x0E,
    KEY_BYTE_RIGHT = 0x0F,
    KEY_BYTE_SPACE = 0x20,
};

// A key's kind, kept as its button's event id.
enum WM_KEY_KIND : INT_S32 {
    WM_KEY_CHAR = 1,
    WM_KEY_BACKSPACE = 2,
    WM_KEY_TAB = 3,
    WM_KEY_RETURN = 4,
    WM_KEY_LEFT = 5,
    WM_KEY_DOWN = 6,
    WM_KEY_UP = 7,
    WM_KEY_RIGHT = 8,
    WM_KEY_CAPS = 9,
    WM_KEY_SHIFT = 10,
    WM_KEY_EXT = 11,
};

extern const KEYBOARD_LAYOUT keyboard_layout_compact;
extern const KEYBOARD_LAYOUT keyboard_layout_pc;
// The layout text edits give their keyboard dialog (kept with the text
// edits; the keyboard dialog's installer points it at the PC layout).
extern const KEYBOARD_LAYOUT* default_keyboard_layout;

class WM_KEYBOARD : public WM_SCREEN_OBJECT {
public:
    // Not owned.
    const KEYBOARD_LAYOUT* layout = nullptr;
    // A child, owned through the child list.
    WM_GRID* grid = nullptr;
    // Held for the widget's lifetime, so the shared buffer lives as long.
    KEYBOARD keyboard;
    // -1 = none.
    INT_S32 pending_key = -1;
    // 0 = none.
    INT_U8 pending_char = 0;
    INT_U8 shift = 0;
    INT_U8 caps = 0;
    INT_U8 ext = 0;
    INT_U8 slide_press = 0;
    // -1 = not yet chosen.
    INT_S16 highlight_row = -1;
    INT_S16 highlight_column = -1;
    // Given to every key button.
    INT_U8 notify = 0;
    // Key buttons show their caption as a hint above them while pressed.
    INT_U8 key_preview = 0;

    // Inclusive corners.
    WM_KEYBOARD(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* key_style,
                const KEYBOARD_LAYOUT* layout, INT_U8 notify, INT_U8 slide_press, INT_U8 key_preview);
    ~WM_KEYBOARD() override;

    int process_input() override;

    // Every key takes the kind, character and caption of the current state.
    void relabel();
    void set_return_enabled(bool on);
    bool is_return_enabled() const;
    // The key button in a cell; null when the cell holds none.
    WM_BUTTON* key_at(INT_S16 column, INT_S16 row) const;
    // The state whose table is shown: shift and caps lock cancel each other.
    INT_S32 table_state() const { return 2 * (ext ? 1 : 0) + ((shift != 0) != (caps != 0) ? 1 : 0); }

    static int key_event(WM_SCREEN_OBJECT* button, PTR_INT_CAST id, void* user);
    static bool key_active(WM_BUTTON* button, void* user);
};

#endif
