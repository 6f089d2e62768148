/*
 * Reveals a label's text character by character. The complete text lives in full_text, while the
 * label's own text holds only the prefix shown so far. Every constructor ends in start_typing,
 * which sets the default delays and calls restart. restart empties the label and sets
 * pending_length, draw_content stamps the start time on the first drawing after that, and update
 * turns the elapsed time into a character count through delay_of. When that count reaches the end,
 * or a press lands on the label, complete puts the whole text back and report calls the event
 * callback.
 */
#include "controls/typing_script.h"

#include "platform/sound_buffer.h"
#include "wm/wm_platform.h"

#include <cstring>

WM_TYPING_SCRIPT::WM_TYPING_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style,
                                   const char* text_in)
    : WM_SCRIPT(x1, y1, x2, y2, style, text_in) {
    start_typing();
}

// Packs the explicit values into settings and delegates to the settings constructor, so
// start_typing runs exactly once.
WM_TYPING_SCRIPT::WM_TYPING_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text_in,
                                   INT_U8 font, INT_S16 gw, INT_S16 gh, const COLOUR* text_col,
                                   const COLOUR* background, INT_S16 left_gap, INT_S16 right_gap, INT_S16 top_gap,
                                   INT_S16 bottom_gap)
    : WM_TYPING_SCRIPT(script_settings(x1, y1, x2, y2, text_in, font, gw, gh, text_col, background, left_gap,
                                       right_gap, top_gap, bottom_gap, -1, -1, true)) {}

WM_TYPING_SCRIPT::WM_TYPING_SCRIPT(const WM_SCRIPT_SETTINGS& settings) : WM_SCRIPT(settings) { start_typing(); }

void WM_TYPING_SCRIPT::start_typing() {
    // Cleared while pending_length is still 0, so the restart below copies the label's text into
    // it afresh.
    full_text.clear();
    start_delay = 0;
    character_delay = 20;
    line_delay = 0;
    restart();
}

void WM_TYPING_SCRIPT::restart() {
    // While typing, the label holds only the part shown so far: the whole
    // text is the full text, which a restart must not lose.
    if (!pending_length) full_text.set(text.type == STRING_TYPE ? text.value.text : nullptr);
    // Zeroed so that the next draw_content stamps a fresh start time.
    start_time = 0;
    if (character_delay == 0) {
        pending_length = 0;
        // Typing off: the whole text stands (the label's own in the usual
        // case, where nothing changes).
        const char* now_shown = text.type == STRING_TYPE && text.value.text ? text.value.text : "";
        const char* whole = full_text.text ? full_text.text : "";
        if (strcmp(now_shown, whole) != 0) {
            if (visible) show(false);
            text.set_text(PARAMETER_VALUE, whole);
        }
        return;
    }
    // For example, a full text of "Hello" gives 5. The label is then emptied, and update fills it
    // back one character at a time.
    pending_length = full_text.text ? static_cast<INT_S32>(strlen(full_text.text)) : 0;
    if (visible) show(false);
    text.set_text(PARAMETER_VALUE, "");
}

INT_S32 WM_TYPING_SCRIPT::delay_of(INT_S32 index) const {
    // A line feed takes line_delay only when that is positive. Any other character, or an index at
    // or past the pending length, takes character_delay.
    const bool line_feed = index < pending_length && full_text.text && full_text.text[index] == '\n';
    return line_feed && line_delay > 0 ? line_delay : character_delay;
}

void WM_TYPING_SCRIPT::show_characters(INT_S32 count) {
    const char* shown = text.type == STRING_TYPE && text.value.text ? text.value.text : "";
    // The label is only redrawn when the count differs, so updates that fall within one
    // character's delay cost nothing.
    if (static_cast<INT_S32>(strlen(shown)) == count) return;
    if (visible) show(false);
    VEXO_STRING part = full_text.substring(0, count - 1);
    text.set_text(PARAMETER_VALUE, part.text ? part.text : "");
}

int WM_TYPING_SCRIPT::report() {
    if (!event_callback) return 0;
    // The click sound plays only when there is a callback to report to and the sound has loaded.
    if (click_sound && click_sound->loaded) click_sound->play();
    return event_callback(this, event_id, user_data);
}

int WM_TYPING_SCRIPT::complete() {
    pending_length = 0;
    if (visible) show(false);
    text.set_text(PARAMETER_VALUE, full_text.text ? full_text.text : "");
    return report();
}

void WM_TYPING_SCRIPT::draw_content() {
    if (pending_length && start_time == 0) {
        start_time = wm_get_tick_count() + start_delay;
        // 0 means "not started"; a start that lands on it waits one tick.
        if (start_time == 0) start_time = 1;
    }
    WM_SCRIPT::draw_content();
}

int WM_TYPING_SCRIPT::update(bool /*popups*/) {
    const INT_U32 now = wm_get_tick_count();
    // The signed difference keeps a start time that lies in the future (start_delay not yet over)
    // waiting, even across a wrap of the tick counter.
    if (pending_length && start_time && static_cast<INT_S32>(now - start_time) >= 0) {
        INT_S64 t = static_cast<INT_S64>(now - start_time);
        INT_S32 d = 0;
        if (character_delay <= 0) {
            // Without a positive delay nothing would ever pass: the rest
            // stands at once.
            d = pending_length;
        } else {
            // Each character's delay is subtracted from the elapsed time, and d counts the delays
            // passed with time to spare. With a delay of 20 and 50 ms elapsed: 50 becomes 30
            // (d=1), then 10 (d=2), then -10 and the loop stops. Three characters then show.
            while (t > 0 && d < pending_length) {
                t -= delay_of(d);
                if (t > 0) ++d;
            }
        }
        if (d < pending_length) {
            // This is d + 1 because the first character appears as soon as the start time is
            // reached: at t = 0 the loop is skipped and one character shows.
            show_characters(d + 1);
        } else {
            complete();
        }
    }
    // Flashing and the children, as a label does.
    return WM_SCRIPT::update(false);
}

int WM_TYPING_SCRIPT::process_input() {
    // A press of button bit 1 inside the label finishes the typing at once, and the press still
    // goes on to the label's own handling.
    if (pending_length && (wm_mouse_buttons() & 1) && point_in_rect(wm_mouse_x(), wm_mouse_y())) complete();
    return WM_SCRIPT::process_input();
}

void WM_TYPING_SCRIPT::set_text(const char* new_text, bool grow) {
    const char* now_full = full_text.text ? full_text.text : "";
    // The comparison is with full_text, not the label's text, because during typing the label
    // holds only a prefix.
    if (strcmp(now_full, new_text ? new_text : "") == 0) return;
    WM_SCRIPT::set_text(new_text, grow);
    // The new text replaces whatever was being typed.
    pending_length = 0;
    restart();
}
