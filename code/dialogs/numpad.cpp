/*
 * Runs a numeric keypad dialog bound to one PARAMETER. The constructor lays out labels and sixteen
 * NUMPAD_KEY buttons. Each button's event id is its key code. Both button releases and typed
 * characters from process_input go through key_event, which edits the right-aligned entry label.
 * OK calls store_entry, which checks the entry against the parameter's limits and then writes it
 * or shows "Out Of Range". ready ties drawing to input: draw_content loads the value and the
 * limits on the first draw after showing, and key_event ignores every key until that has happened.
 * check_value reloads the entry whenever the parameter changes behind the keypad's back.
 */
#include "dialogs/numpad.h"

#include "controls/button.h"
#include "controls/script.h"
#include "dialogs/dialog_result.h"
#include "platform/input.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const COLOUR INVISIBLE = COLOUR_INVISIBLE;

// The screen image's defaults; a stand-in with the built-in defaults when
// there is none.
INT_S16 measure(const char* text) {
    IMAGE* screen = wm_screen();
    if (screen) return screen->text_width(-1, -1, -1, text, -1, false);
    IMAGE scratch;
    return scratch.text_width(-1, -1, -1, text, -1, false);
}
INT_S16 default_glyph_width() {
    IMAGE* screen = wm_screen();
    if (screen) return screen->font_width;
    IMAGE scratch;
    return scratch.font_width;
}
INT_S16 default_glyph_height() {
    IMAGE* screen = wm_screen();
    if (screen) return screen->font_height;
    IMAGE scratch;
    return scratch.font_height;
}

// A key: a plain button from explicit values.
class NUMPAD_KEY : public WM_BUTTON {
public:
    // The face colour is given for all three of the button's colours, so a key does not change
    // colour between states.
    NUMPAD_KEY(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* face, const COLOUR* text,
               const char* caption, INT_S32 code, WM_NUMPAD* numpad)
        : WM_BUTTON(true, WM_NUMPAD::key_event, static_cast<PTR_INT_CAST>(code), numpad) {
        // Fires on press and on release; the handler acts on the release.
        init(x1, y1, x2, y2, caption, face, face, face, WM_BUTTON_AUTO_NORMAL, -1, -1, -1, -1, -1, -1, -1, -1, -1,
             WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
        // With a null text colour the button keeps the text colour its init chose.
        if (text) text_colour = *text;
    }
};

// Accepts only signed integers and the two floating types. Anything else makes bind clear the
// binding, so store_entry never meets an unsigned or other parameter through bind.
bool is_bindable(const PARAMETER* value) {
    if (!value) return false;
    switch (value->type) {
    case INT_S8_TYPE:
    case INT_S16_TYPE:
    case INT_S32_TYPE:
    case FLOAT_32_TYPE:
    case FLOAT_64_TYPE:
        return true;
    default:
        return false;
    }
}

// Text right-aligned in the entry's width.
void right_align(const char* text, char out[NUMPAD_ENTRY_LENGTH + 1]) {
    // "%*s" pads on the left to 14 characters, and the buffer size cuts longer text to its first
    // 14. For example, "3.5" becomes 11 blanks followed by "3.5".
    snprintf(out, NUMPAD_ENTRY_LENGTH + 1, "%*s", static_cast<int>(NUMPAD_ENTRY_LENGTH), text);
}

} // namespace

WM_NUMPAD::WM_NUMPAD(INT_S16 at_x, INT_S16 at_y, PARAMETER* value, const char* prompt, WM_EVENT_CALLBACK callback,
                     PTR_INT_CAST id, const COLOUR* a, const COLOUR* b, const COLOUR* c, const COLOUR* d,
                     const COLOUR* e, bool is_visible)
    : WM_NUMPAD([&] {
          // Packs the positional arguments into settings, so both constructors share the settings
          // constructor's body.
          WM_NUMPAD_SETTINGS s;
          s.x = at_x;
          s.y = at_y;
          s.value = value;
          s.prompt = prompt;
          s.callback = callback;
          s.event_id = id;
          s.a = a;
          s.b = b;
          s.c = c;
          s.d = d;
          s.e = e;
          s.visible = is_visible;
          return s;
      }()) {}

// The width is four key columns plus 20, and the height is 10 glyph rows plus 110. For example, a
// glyph width of 8 and a "Cancel" width of 48 give 56-pixel columns and a width of 244. A glyph
// height of 16 gives a height of 270.
WM_NUMPAD::WM_NUMPAD(const WM_NUMPAD_SETTINGS& s)
    : WM_DIALOG(s.x, s.y, static_cast<INT_S16>(4 * (default_glyph_width() + measure("Cancel")) + 20),
                static_cast<INT_S16>(10 * default_glyph_height() + 110), "Numeric Keypad", s.a, s.d, s.b, s.c, s.a,
                &INVISIBLE, s.e, &INVISIBLE, s.visible ? 1 : 0, nullptr) {
    const INT_S16 gh = glyph_height();
    const INT_S16 P = column_width();
    // The value labels take colour A as their background, or are unfilled when A is null.
    const COLOUR values_background = s.a ? *s.a : COLOUR_INVISIBLE;

    // The labels: sized to their text, default font, no border gaps.
    auto label = [this](INT_S16 lx, INT_S16 ly, const char* text, COLOUR fg, COLOUR bg) {
        WM_SCRIPT* l = new WM_SCRIPT(lx, ly, -1, -1, text, 255, -1, -1, &fg, &bg, 0, 0, 0, 0, -1, -1);
        add_child(l, true);
        return l;
    };
    // Prompt and values use the background style's text on its body colour; the three captions use
    // the button highlight colour.
    const COLOUR text = background_style.fg_colour, body = background_style.bg_colour;
    const COLOUR caption = button_style.highlight_colour;
    label(10, 10, s.prompt ? s.prompt : "", text, body);
    label(20, static_cast<INT_S16>(gh + 10), "Upper Limit", caption, body);
    label(20, static_cast<INT_S16>(2 * gh + 10), "Lower Limit", caption, body);
    label(20, static_cast<INT_S16>(3 * gh + 10), "Current Value", caption, body);
    // The value labels start empty at the limits column. draw_content fills them, and place_value
    // later right-aligns them.
    upper_label = label(static_cast<INT_S16>(4 * P), static_cast<INT_S16>(gh + 10), "", text, values_background);
    lower_label = label(static_cast<INT_S16>(4 * P), static_cast<INT_S16>(2 * gh + 10), "", text, values_background);
    entry_label = label(static_cast<INT_S16>(4 * P), static_cast<INT_S16>(3 * gh + 10), "", text, values_background);

    // The keys, by (caption, code, column, row).
    struct KEY {
        const char* caption;
        INT_S32 code;
        INT_S16 column, row;
    };
    // Digits are laid out as on a phone keypad, 7-8-9 on the top row. The command keys fill column
    // 3, and sign, 0 and point fill the bottom row.
    static const KEY keys[] = {
        {"0", '0', 1, 3},      {"1", '1', 0, 2},          {"2", '2', 1, 2},          {"3", '3', 2, 2},
        {"4", '4', 0, 1},      {"5", '5', 1, 1},          {"6", '6', 2, 1},          {"7", '7', 0, 0},
        {"8", '8', 1, 0},      {"9", '9', 2, 0},          {"OK", NUMPAD_OK, 3, 3},   {".", NUMPAD_POINT, 2, 3},
        {"+/-", NUMPAD_SIGN, 0, 3}, {"Cancel", NUMPAD_CANCEL, 3, 2}, {"Clear", NUMPAD_CLEAR, 3, 1},
        {"Back", NUMPAD_BACK, 3, 0},
    };
    const COLOUR face = button_style.bg_colour, key_text = button_style.fg_colour;
    for (const KEY& k : keys) {
        const INT_S16 x1 = static_cast<INT_S16>(k.column * P + 10);
        // Each row is gh+15 pixels from the next, and a key spans gh+14 of them, so the rows
        // adjoin. For example, with gh 16, row 0 spans 105 to 135 and row 1 starts at 136.
        const INT_S16 y1 = static_cast<INT_S16>((5 + k.row) * gh + 25 + 15 * k.row);
        add_key(x1, y1, static_cast<INT_S16>(x1 + P - 1), static_cast<INT_S16>((6 + k.row) * gh + 39 + 15 * k.row),
                &face, &key_text, k.caption, k.code);
    }

    // bind refuses while visible, so a keypad built visible starts with no value and ignores every
    // key until bind is called while it is hidden.
    if (!s.visible) bind(s.value);
    ready = 0;
    event_callback = s.callback;
    event_id = s.event_id;
    set_kind(WM_KIND_NUMPAD);
    shown_int = 0;
    shown_double = 0.0;
}

WM_NUMPAD::~WM_NUMPAD() = default;

void WM_NUMPAD::hide(bool popups, bool children) {
    ready = 0;
    WM_DIALOG::hide(popups, children);
}

WM_BUTTON* WM_NUMPAD::add_key(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const COLOUR* face,
                              const COLOUR* text, const char* caption, INT_S32 code) {
    WM_BUTTON* key = new NUMPAD_KEY(x1, y1, x2, y2, face, text, caption, code, this);
    add_child(key, true);
    return key;
}

INT_S16 WM_NUMPAD::column_width() const {
    return static_cast<INT_S16>(default_glyph_width() + measure("Cancel"));
}
INT_S16 WM_NUMPAD::glyph_height() const { return default_glyph_height(); }

// Takes effect only while the keypad is hidden, so the value cannot change under an entry being
// typed.
void WM_NUMPAD::bind(PARAMETER* value) {
    if (visible) return;
    bound_value = is_bindable(value) ? value : nullptr;
}

bool WM_NUMPAD::is_floating() const {
    return bound_value && (bound_value->type == FLOAT_32_TYPE || bound_value->type == FLOAT_64_TYPE);
}

const char* WM_NUMPAD::entry() const {
    // A missing label or label text reads as an empty entry.
    const char* text = entry_label ? entry_label->text.value.text : nullptr;
    return text ? text : "";
}

// The value labels stand on the rows of their captions, right-aligned to
// the limits column.
void WM_NUMPAD::place_value(WM_SCRIPT* label, INT_S32 row) {
    if (!label) return;
    const char* text = label->text.value.text ? label->text.value.text : "";
    // The label is resized to its text's measured width, and its right edge is set on the limits
    // column. For example, a width of 24 with 56-pixel columns puts its left edge at cx+200.
    const INT_S16 w = measure(text);
    const INT_S16 cx = content ? content->x : x, cy = content ? content->y : y;
    // Resizes only when the width differs, to avoid a resize on every key.
    if (label->width != w) label->resize(w, label->height, false);
    label->move_to(static_cast<INT_S16>(cx + 4 * column_width() - w),
                   static_cast<INT_S16>(cy + row * glyph_height() + 10));
}

void WM_NUMPAD::set_value_text(WM_SCRIPT* label, INT_S32 row, const char* text) {
    if (!label) return;
    label->set_text(text, false);
    place_value(label, row);
}

void WM_NUMPAD::set_entry(const char* text) {
    char aligned[NUMPAD_ENTRY_LENGTH + 1];
    right_align(text, aligned);
    // Row 3 is the "Current Value" row.
    set_value_text(entry_label, 3, aligned);
}

void WM_NUMPAD::show_entry() {
    // Nothing is drawn while the dialog is being dragged.
    if (dragging || !entry_label) return;
    IMAGE* screen = wm_screen();
    const INT_S16 gh = glyph_height();
    const INT_S16 cx = content ? content->x : x, cy = content ? content->y : y;
    if (screen) {
        const COLOUR fill = background_style.bg_colour;
        // Clears the whole entry row, from past the "Current Value" caption to the limits column,
        // so that nothing of the old text stays outside the new text's narrower or shifted area.
        screen->fill_rect(static_cast<INT_S16>(cx + measure("Current Value") + 20), static_cast<INT_S16>(cy + 3 * gh + 10),
                          static_cast<INT_S16>(cx + 4 * column_width()), static_cast<INT_S16>(cy + 4 * gh + 10), &fill,
                          true);
    }
    entry_label->show(false);
}

void WM_NUMPAD::draw_content() {
    // An unbound keypad draws none of its children or frame here.
    if (!bound_value) return;
    // The first draw after showing loads the value and the limits.
    if (!ready) {
        ready = 1;
        // 15 bytes hold the 14-character entry and its terminator.
        char text[15];
        bound_value->format(PARAMETER_VALUE, text, sizeof text);
        set_entry(text);
        bound_value->format(PARAMETER_MINIMUM, text, sizeof text);
        set_value_text(lower_label, 2, text);
        bound_value->format(PARAMETER_MAXIMUM, text, sizeof text);
        set_value_text(upper_label, 1, text);
        // The loaded value is replaced, not extended, by the next key.
        replace_entry = 1;
        // The value check must not load it a second time over the first key.
        shown_int = bound_value->get_int(PARAMETER_VALUE);
        shown_double = bound_value->get_double(PARAMETER_VALUE);
    } else {
        place_value(entry_label, 3);
    }
    WM_DIALOG::draw_content();
    const INT_S16 gh = glyph_height(), P = column_width();
    const COLOUR base = background_style.bg_colour;
    draw_frame(static_cast<INT_S16>(x + 10), static_cast<INT_S16>(y + static_cast<INT_S32>(1.5 * gh + 10)),
               static_cast<INT_S16>(x + 4 * P + 10), static_cast<INT_S16>(y + static_cast<INT_S32>(5.5 * gh + 10)),
               0x800F, &base, 1, 0);
}

// Reads the entry. Nothing that is not a number, or a number the type
// cannot hold, is ever stored: both count as out of range.
int WM_NUMPAD::store_entry() {
    // strtod and strtoll skip the entry's leading blanks. "Out Of Range" and an empty entry parse
    // nothing, so end equals text and they fail the check.
    const char* text = entry();
    char* end = nullptr;
    bool in_range = false;
    if (is_floating()) {
        // errno is cleared first, so that only an overflow in this conversion marks the entry as
        // unusable.
        errno = 0;
        const double v = strtod(text, &end);
        if (end != text && errno == 0 && v >= bound_value->get_double(PARAMETER_MINIMUM) &&
            v <= bound_value->get_double(PARAMETER_MAXIMUM)) {
            bound_value->set_double(PARAMETER_VALUE, v);
            in_range = true;
        }
    } else {
        errno = 0;
        const long long v = strtoll(text, &end, 10);
        if (end != text && errno == 0 && v >= bound_value->get_int(PARAMETER_MINIMUM) &&
            v <= bound_value->get_int(PARAMETER_MAXIMUM)) {
            // The range check against the 32-bit limits comes before this narrowing.
            bound_value->set_int(PARAMETER_VALUE, static_cast<INT_S32>(v));
            in_range = true;
        }
    }
    if (!in_range) {
        set_entry("Out Of Range");
        // The next key starts a fresh entry in place of the message.
        replace_entry = 1;
        return WM_RESULT_NONE;
    }
    // A keypad without a callback asks to be closed. With a callback, the owner's reaction to
    // result 1 decides.
    if (!event_callback) return WM_RESULT_CLOSE_DIALOG;
    return report_dialog_result(this, 1);
}

int WM_NUMPAD::key_event(WM_SCREEN_OBJECT*, PTR_INT_CAST code_word, void* user) {
    WM_NUMPAD* pad = static_cast<WM_NUMPAD*>(user);
    // With no user pointer, there is no keypad to act on.
    if (!pad) return WM_RESULT_NONE;
    // A click acts once, on its release.
    if (!pad->ready || !pad->bound_value || (wm_mouse_buttons() & 0x1)) {
        pad->place_value(pad->entry_label, 3);
        return WM_RESULT_NONE;
    }
    // Only the low byte carries the code. All key codes, like the characters they stand for, fit
    // in it.
    const INT_S32 code = static_cast<INT_S32>(code_word & 0xFF);
    // entry is always 14 characters once set, because set_entry pads it.
    std::string entry = pad->entry();
    const std::string unchanged = entry;
    int result = WM_RESULT_NONE;
    auto add_char = [&](char c) {
        // Right after loading or "Out Of Range", the first character becomes the whole entry.
        if (pad->replace_entry) {
            pad->set_entry(std::string(1, c).c_str());
            pad->replace_entry = 0;
            return;
        }
        // The leftmost character drops out.
        std::string shifted = entry.size() >= static_cast<size_t>(NUMPAD_ENTRY_LENGTH) ? entry.substr(1) : entry;
        shifted.push_back(c);
        pad->set_entry(shifted.c_str());
    };
    switch (code) {
    case NUMPAD_CANCEL:
        // Cancel reports refusal (0) to the callback, or asks to close when there is none.
        result = pad->event_callback ? report_dialog_result(pad, 0) : WM_RESULT_CLOSE_DIALOG;
        break;
    case NUMPAD_CLEAR:
        pad->set_entry("");
        break;
    case NUMPAD_BACK:
        if (pad->replace_entry) {
            pad->set_entry("");
        } else {
            // Removes the rightmost character; set_entry re-pads on the left. For example, "12"
            // becomes "1".
            if (!entry.empty()) entry.pop_back();
            pad->set_entry(entry.c_str());
        }
        break;
    case NUMPAD_OK:
        result = pad->store_entry();
        break;
    case NUMPAD_SIGN:
        if (!pad->replace_entry) {
            // Scans from the right for the first '-' or blank. A '-' becomes a blank and a blank
            // becomes '-'. The first blank lies just left of the digits, so 12 blanks plus "12"
            // becomes 11 blanks plus "-12", and a second press restores it. A full entry with
            // neither character is left unchanged.
            for (INT_S32 i = static_cast<INT_S32>(entry.size()) - 1; i >= 0; --i) {
                if (entry[i] == '-') {
                    entry[i] = ' ';
                    break;
                }
                if (entry[i] == ' ') {
                    entry[i] = '-';
                    break;
                }
            }
            pad->set_entry(entry.c_str());
        }
        break;
    case NUMPAD_POINT:
        // Integer values ignore the point key.
        if (pad->is_floating()) {
            if (pad->replace_entry) {
                pad->set_entry("");
                pad->replace_entry = 0;
                entry = pad->entry();
            }
            add_char('.');
        }
        break;
    default:
        if (code >= '0' && code <= '9') add_char(static_cast<char>(code));
        break;
    }
    // Placing runs on every key, even on an ignored one. Drawing runs only when the text changed.
    pad->place_value(pad->entry_label, 3);
    if (unchanged != pad->entry()) pad->show_entry();
    return result;
}

void WM_NUMPAD::check_value() {
    // Keeps the entry in step when the parameter is changed elsewhere. Comparing with the last
    // shown value means the entry reloads only on a real change, which leaves typed text alone
    // otherwise.
    if (!bound_value) return;
    char text[15];
    if (is_floating()) {
        const FLOAT_64 v = bound_value->get_double(PARAMETER_VALUE);
        if (v == shown_double) return;
        shown_double = v;
    } else {
        const INT_S32 v = bound_value->get_int(PARAMETER_VALUE);
        if (v == shown_int) return;
        shown_int = v;
    }
    bound_value->format(PARAMETER_VALUE, text, sizeof text);
    set_entry(text);
    replace_entry = 1;
    show_entry();
}

int WM_NUMPAD::process_input() {
    KEYBOARD keyboard;
    // While hidden, ready is kept at 0, so the next showing reloads. The shown value also tracks
    // the parameter.
    if (!visible) {
        ready = 0;
        check_value();
        return WM_DIALOG::process_input();
    }
    // Typed characters that have a key.
    const INT_U8 typed = keyboard.get_char();
    INT_S32 code = -1;
    // Newline, '-' and '.' equal the codes of OK, sign and point, so these typed characters pass
    // straight through as key codes.
    if ((typed >= '0' && typed <= '9') || typed == 10 || typed == '.' || typed == '-')
        code = typed;
    // Keys that are held rather than typed.
    else if (keyboard.is_key_down(0x20))
        code = NUMPAD_CANCEL;
    else if (keyboard.is_key_down(0x2E))
        code = NUMPAD_CLEAR;
    else if (typed == 8)
        code = NUMPAD_BACK;
    if (code >= 0) {
        // Goes through the same checks as a button release. A held left mouse button, or a keypad
        // that is not ready, makes the key do nothing.
        const int result = key_event(nullptr, static_cast<PTR_INT_CAST>(code), this);
        // Only a keypad without a callback gets WM_RESULT_CLOSE_DIALOG here, and the keyboard path
        // hides it directly.
        if ((code == NUMPAD_OK || code == NUMPAD_CANCEL) && result == WM_RESULT_CLOSE_DIALOG)
            hide(false, false);
        // A handled key skips check_value and the base input for this pass.
        return result;
    }
    check_value();
    return WM_DIALOG::process_input();
}
