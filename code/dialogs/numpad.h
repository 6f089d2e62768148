// The numeric keypad: a dialog that edits one number held in a PARAMETER
// (signed 8-, 16- or 32-bit, or floating) within the parameter's own
// limits. It shows a prompt, both limits and the entry being typed, and a
// keypad of sixteen keys; the real keyboard types into it too. OK stores an
// entry within the limits and reports acceptance, anything else shows
// "Out Of Range"; Cancel reports refusal. The owner hears of both through
// the dialog's event callback with 1 or 0 (also left in the user data); a
// keypad without a callback closes itself.
//
// The entry is at most 14 characters kept right-aligned (blanks on the
// left), so the newest character is always at the right edge.
#ifndef VEXO_NUMPAD_H
#define VEXO_NUMPAD_H

#include "controls/dialog.h"
#include "foundation/parameter.h"

class WM_SCRIPT;
class WM_BUTTON;

const INT_S32 NUMPAD_ENTRY_LENGTH = 14;

// Codes of the keys (their buttons' event ids); digits, point and sign are
// their characters.
enum NUMPAD_KEY_CODE : INT_S32 {
    NUMPAD_CANCEL = 0,
    NUMPAD_CLEAR = 1,
    NUMPAD_BACK = 8,
    NUMPAD_OK = 10,
    NUMPAD_SIGN = 45,
    NUMPAD_POINT = 46,
};

// The keypad's construction values.
struct WM_NUMPAD_SETTINGS {
    // -1 = centred.
    INT_S16 x = -1;
    INT_S16 y = -1;
    PARAMETER* value = nullptr;
    const char* prompt = nullptr;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    // A the background and key faces, B then C the title, D the
    // background's text, E the button highlight (the limit captions).
    const COLOUR* a = nullptr;
    const COLOUR* b = nullptr;
    const COLOUR* c = nullptr;
    const COLOUR* d = nullptr;
    const COLOUR* e = nullptr;
    bool visible = true;
};

class WM_NUMPAD : public WM_DIALOG {
public:
    // Drawn since last shown; keys are ignored while 0.
    INT_U8 ready = 0;
    // The entry shows what the next key replaces (the loaded value or
    // "Out Of Range").
    INT_U8 replace_entry = 0;
    // Not owned; null = none.
    PARAMETER* bound_value = nullptr;
    // Children of the content.
    WM_SCRIPT* upper_label = nullptr;
    WM_SCRIPT* lower_label = nullptr;
    WM_SCRIPT* entry_label = nullptr;
    // The value last loaded into the entry.
    INT_S32 shown_int = 0;
    FLOAT_64 shown_double = 0.0;

    // Colours A-E: A the background and key faces, B then C the title, D the
    // background's text, E the button highlight (the limit captions). Built
    // hidden it binds the value; built visible it starts unbound.
    WM_NUMPAD(INT_S16 x, INT_S16 y, PARAMETER* value, const char* prompt, WM_EVENT_CALLBACK callback,
              PTR_INT_CAST event_id, const COLOUR* a, const COLOUR* b, const COLOUR* c, const COLOUR* d,
              const COLOUR* e, bool visible);
    explicit WM_NUMPAD(const WM_NUMPAD_SETTINGS& settings);
    ~WM_NUMPAD() override;

    int process_input() override;
    void draw_content() override;
    // A hidden popup gets no input passes, so hiding itself clears ready:
    // the next showing loads the value and the limits afresh.
    void hide(bool popups, bool children) override;

    // Only while hidden: binds a signed integer or floating value; any
    // other type or null clears the binding.
    void bind(PARAMETER* value);
    // The entry as shown (14 characters).
    const char* entry() const;

    static int key_event(WM_SCREEN_OBJECT* button, PTR_INT_CAST code, void* numpad);
    WM_BUTTON* add_key(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* face, const COLOUR* text,
                       const char* caption, INT_S32 code);

private:
    // Width of one key column and the default glyph height.
    INT_S16 column_width() const;
    INT_S16 glyph_height() const;
    // Right-aligns a value label against the right edge of the limits column.
    void place_value(WM_SCRIPT* label, INT_S32 row);
    void set_value_text(WM_SCRIPT* label, INT_S32 row, const char* text);
    // Replaces the entry's text with text right-aligned in 14.
    void set_entry(const char* text);
    // Wipes the old entry from the screen and shows the new one.
    void show_entry();
    void check_value();
    int store_entry();
    bool is_floating() const;
};

#endif
