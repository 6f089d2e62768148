/*
 * Runs two kinds of message strip. The ticker keeps a list of owned messages; on each update it
 * slides the current one from the right edge to past the left edge over a time worked out from its
 * pixel width, then moves to the next. After the last message, end_cycle drops messages whose
 * repeats are used up and calls the cycle callback. With a separator set, all messages are joined
 * into one text that scrolls as a single item. The vidiprinter reuses the list and the cycle but
 * reveals each message a character at a time from the left, then holds it; start_time and
 * paused_at use 0 for "not set", so a tick of 0 is stored there as 1.
 */
#include "controls/ticker.h"

#include "foundation/owned_text.h"
#include "graphics/clip_scope.h"
#include "graphics/image.h"
#include "platform/sound_buffer.h"
#include "wm/wm_platform.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const COLOUR NO_COLOUR = COLOUR_INVISIBLE;

// Frees a message and its text; null is ignored.
void free_message(TICKER_MESSAGE* m) {
    if (!m) return;
    text_free(m->text);
    free(m);
}

// Copies the argument-list form of setup into a settings block, shared by the ticker's and the
// vidiprinter's argument-list setups.
void fill_ticker_settings(WM_TICKER_SETTINGS* s, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 speed,
                          INT_S16 maximum, const COLOUR* colour, INT_U8 font, INT_S16 gw, INT_S16 gh, INT_S16 effects,
                          INT_S32 mode) {
    s->x1 = x1;
    s->y1 = y1;
    s->x2 = x2;
    s->y2 = y2;
    s->speed = speed;
    s->maximum_messages = maximum;
    s->text_colour = colour;
    s->font_id = font;
    s->glyph_width = gw;
    s->glyph_height = gh;
    s->effect_flags = effects;
    s->click_mode = mode;
}

} // namespace

WM_TICKER::WM_TICKER(bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_SCREEN_OBJECT(is_visible, callback, id, user) {}

// clear frees every message before the list itself is cleared.
WM_TICKER::~WM_TICKER() {
    clear();
    messages.clear();
}

void WM_TICKER::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 new_speed, INT_S16 maximum,
                      const COLOUR* colour_in, INT_U8 font, INT_S16 gw, INT_S16 gh, INT_S16 effects,
                      INT_S32 mode) {
    WM_TICKER_SETTINGS settings;
    fill_ticker_settings(&settings, x1, y1, x2, y2, new_speed, maximum, colour_in, font, gw, gh, effects, mode);
    setup(settings);
}

void WM_TICKER::setup(const WM_TICKER_SETTINGS& settings) {
    x = settings.x1;
    y = settings.y1;
    // Corners are inclusive: x1 0 and x2 199 give width 200.
    width = narrow16(settings.x2 - settings.x1 + 1);
    height = narrow16(settings.y2 - settings.y1 + 1);
    speed = settings.speed;
    // A negative maximum is stored as 0, which add_message treats as no limit.
    maximum_messages = settings.maximum_messages < 0 ? 0 : settings.maximum_messages;
    text_colour = settings.text_colour ? *settings.text_colour : COLOUR_INVISIBLE;
    IMAGE* screen = wm_screen();
    // 255 and -1 take the screen's current font values, but only while a screen exists; otherwise
    // they are stored as given.
    font_id = settings.font_id == 255 && screen ? screen->font_index : settings.font_id;
    glyph_width = settings.glyph_width == -1 && screen ? screen->font_width : settings.glyph_width;
    glyph_height = settings.glyph_height == -1 && screen ? screen->font_height : settings.glyph_height;
    effect_flags = settings.effect_flags;
    // Setup starts from a blank state: separator, joined text, cycle callback and click state are
    // reset, and clear below frees every message.
    text_free(separator);
    separator = nullptr;
    text_free(joined_text);
    joined_text = nullptr;
    cycle_callback = nullptr;
    cycle_user = nullptr;
    centred = 0;
    button_was_down = 0;
    click_x = click_y = -1;
    repeat_while_held = 0;
    frame_word = 0;
    click_mode = settings.click_mode;
    set_kind(WM_KIND_TICKER);
    clear();
}

// An index out of range, including -1, gives null.
TICKER_MESSAGE* WM_TICKER::message(INT_S32 index) const {
    if (index < 0 || index >= messages.count) return nullptr;
    return static_cast<TICKER_MESSAGE*>(messages.items[index]);
}

const char* WM_TICKER::current_text() const {
    // A vidiprinter always shows single messages, even when a separator has built a joined text.
    if (joined_text && !(kind_mask & WM_KIND_VIDIPRINTER)) return joined_text;
    TICKER_MESSAGE* m = message(current);
    return m ? m->text : nullptr;
}

INT_S32 WM_TICKER::measure(const char* text, INT_S32 count) const {
    IMAGE* screen = wm_screen();
    if (!screen || !text) return 0;
    // Callers pass a count of -1 to measure the whole text.
    return screen->text_width(font_id, glyph_width, glyph_height, text, count, false);
}

void WM_TICKER::time_current_text() {
    // A ticker without width would divide by nothing; a text without time
    // would never move: each takes at least one unit.
    const INT_S64 across = width > 0 ? width : 1;
    // speed is the time to cross the width once, and the text travels the width plus its own
    // length: speed 1000, width 200 and length 300 give 1000 * 500 / 200 = 2500; the result is
    // kept within 1 to 0x7FFFFFFF.
    INT_S64 d = static_cast<INT_S64>(speed) * (across + current_length) / across;
    duration = d > 0 ? static_cast<INT_U32>(d > 0x7FFFFFFF ? 0x7FFFFFFF : d) : 1;
}

void WM_TICKER::retime_running_text() {
    // Only a running joined text is retimed. Since update's travelled works out to elapsed * width
    // / speed whatever the length, the text keeps its place and only its end moves.
    if (start_time == 0 || !joined_text) return;
    current_length = measure(joined_text, -1);
    time_current_text();
}

INT_S32 WM_TICKER::add_message(const char* text, INT_S32 user_word, INT_U8 keep, INT_S16 repeats) {
    const char* rest = text ? text : "";
    // Each text before a "\n" (or, with none left, a "\r") becomes its own message, and the
    // remainder becomes the last one, whose index is returned: "a\nb" adds "a" then "b".
    for (;;) {
        const char* line_break = strchr(rest, '\n');
        if (!line_break) line_break = strchr(rest, '\r');
        if (!line_break) break;
        char* part = text_copy_n(rest, static_cast<size_t>(line_break - rest));
        if (!part) return 0;
        // The part may still hold carriage returns of its own.
        add_message(part, user_word, keep, repeats);
        text_free(part);
        rest = line_break + 1;
    }
    // At the limit the oldest message without keep is dropped; if every message is kept, drop
    // stays 0 and the oldest goes anyway.
    if (maximum_messages > 0 && messages.count >= maximum_messages) {
        INT_S32 drop = 0;
        for (INT_S32 i = 0; i < messages.count; ++i) {
            if (!message(i)->keep) {
                drop = i;
                break;
            }
        }
        drop_message(drop);
    }
    // Returns -1 with nothing added when allocating or appending fails.
    TICKER_MESSAGE* m = static_cast<TICKER_MESSAGE*>(malloc(sizeof(TICKER_MESSAGE)));
    if (!m) return -1;
    m->text = text_copy(rest);
    m->user_word = user_word;
    m->keep = keep;
    m->repeats = repeats;
    if (!m->text || !messages.append(m)) {
        free_message(m);
        return -1;
    }
    // With a separator, the joined text is rebuilt to include the new message.
    if (separator) rejoin();
    return messages.count - 1;
}

void WM_TICKER::drop_message(INT_S32 index) {
    TICKER_MESSAGE* m = message(index);
    if (!m) return;
    free_message(m);
    messages.remove(index);
    // Keeps current on the same message after the list shifts down; if the current one itself
    // went, current becomes -1.
    if (index == current)
        current = -1;
    else if (index < current)
        --current;
    // rejoin rebuilds the joined text, or only frees it when there is no separator.
    if (messages.count > 0) {
        rejoin();
        return;
    }
    current = -1;
    text_x = -1;
    current_length = -1;
    start_time = 0;
    paused_at = 0;
    // An empty ticker falls idle instead of ending a cycle on every frame.
    text_free(joined_text);
    joined_text = nullptr;
}

void WM_TICKER::remove_message(INT_S32 index) {
    if (index < 0 || index >= messages.count) return;
    drop_message(index);
}

void WM_TICKER::clear() {
    // Removes from the end, so no item shifts while the list is emptied.
    while (messages.count > 0) {
        free_message(message(messages.count - 1));
        messages.remove(messages.count - 1);
    }
    text_free(separator);
    separator = nullptr;
    text_free(joined_text);
    joined_text = nullptr;
    current = -1;
    text_x = -1;
    current_length = -1;
    start_time = 0;
    paused_at = 0;
    if (visible) show(false);
}

void WM_TICKER::set_separator(const char* text) {
    text_replace(&separator, text);
    rejoin();
}

void WM_TICKER::rejoin() {
    text_free(joined_text);
    joined_text = nullptr;
    if (!separator || messages.count == 0) return;
    // The separator goes before every message and after the last: " * " with "A" and "B" gives " *
    // A * B * ".
    std::string joined(separator);
    for (INT_S32 i = 0; i < messages.count; ++i) {
        joined += message(i)->text;
        joined += separator;
    }
    joined_text = text_copy_n(joined.data(), joined.size());
    // Without memory the messages scroll one by one.
    if (!joined_text) return;
    retime_running_text();
}

void WM_TICKER::pause(bool on) {
    const INT_U32 now = wm_get_tick_count();
    if (on) {
        // paused_at 0 means not paused, so a tick of 0 is stored as 1; a second pause keeps the
        // first time.
        if (!paused_at) paused_at = now ? now : 1;
    } else if (paused_at) {
        // Resuming moves start_time forward by the pause length, so the text goes on from where it
        // stopped instead of jumping.
        start_time += now - paused_at;
        paused_at = 0;
    }
}

void WM_TICKER::end_cycle() {
    // i advances only past messages that stay, since a drop shifts the next one into i. repeats 0
    // drops the message, a positive count is spent by one, and a negative count never runs out.
    for (INT_S32 i = 0; i < messages.count;) {
        TICKER_MESSAGE* m = message(i);
        if (m->repeats == 0) {
            drop_message(i);
            continue;
        }
        if (m->repeats > 0) --m->repeats;
        ++i;
    }
    if (cycle_callback) cycle_callback(cycle_user);
}

int WM_TICKER::update(bool /*popups*/) {
    if (!visible || paused_at) return 0;
    // Without a valid current message the timing is reset, so the code below starts the next one.
    if (!current_valid()) {
        if (messages.count == 0 && !joined_text) return 0;
        start_time = 0;
        duration = 0;
    }
    const INT_U32 now = frame_tick;
    // Within its time the pixel distance is worked from elapsed time: width 200, length 300,
    // duration 2500 and 1250 gone give 250, so the left edge is at x - 50; at the full duration it
    // is at x - 300, just past the left edge.
    if (current_valid() && start_time != 0 && now - start_time <= duration) {
        INT_S32 new_x;
        if (centred) {
            new_x = x + (width - current_length) / 2;
        } else {
            const INT_S64 travelled =
                static_cast<INT_S64>(now - start_time) * (width + current_length) / static_cast<INT_S64>(duration);
            new_x = static_cast<INT_S32>(x + width - travelled);
        }
        // Redraws only when the position has changed by a whole pixel.
        if (new_x == text_x) return 0;
        text_x = new_x;
        show(false);
        // A step answers nothing: an answer would end the update walk here,
        // and a ticker that moves every frame would freeze every widget
        // after it.
        return WM_RESULT_NONE;
    }
    // Time is up: move to the next message, or after the last end the cycle and start again at 0.
    // A joined text ends a cycle on every pass, as it holds all the messages.
    ++current;
    const char* text;
    if (current >= messages.count || joined_text) {
        end_cycle();
        if (messages.count == 0) {
            current = -1;
            return 0;
        }
        current = 0;
        text = joined_text ? joined_text : message(0)->text;
    } else {
        text = message(current)->text;
    }
    // The new text starts just beyond the right edge; start_time 0 would read as not running, so
    // it becomes 1.
    text_x = x + width;
    current_length = measure(text, -1);
    start_time = now ? now : 1;
    time_current_text();
    return 0;
}

void WM_TICKER::draw_content() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const char* text = current_valid() ? current_text() : nullptr;
    // text_x must fit a 16-bit draw position, so text scrolled further off is skipped, as is a
    // colour with zero alpha.
    if (text && colour_alpha(text_colour) != 0 && text_x >= -32768 && text_x <= 32767) {
        CLIP_SCOPE clip(screen, RECT::from_size(x, y, width, height));
        // Clipped to the strip and centred vertically in it.
        screen->draw_text(narrow16(text_x), narrow16(y + (height - glyph_height) / 2), &text_colour, &NO_COLOUR,
                          &NO_COLOUR, font_id, glyph_width, glyph_height, text, static_cast<INT_U8>(effect_flags),
                          drawn_characters(), false);
    }
    draw_frame(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1), frame_word,
               &NO_COLOUR, 1, -1);
}

int WM_TICKER::process_input() {
    int result = WM_SCREEN_OBJECT::process_input();
    // Clicks are not reported while a joined text scrolls.
    if (result || !visible || joined_text) return result;
    const INT_S16 mx = wm_mouse_x(), my = wm_mouse_y();
    const bool inside = contains_point(mx, my);
    const INT_U8 left = (wm_mouse_buttons() & 1) ? 1 : 0;
    // Reacts to a change of the left button inside the strip, or on every call while it is held
    // when repeat_while_held is set; click_mode 0 fires on press, 1 on release, 2 on both.
    if (inside && ((repeat_while_held && left) || left != button_was_down)) {
        const bool fire = click_mode == 2 || (click_mode == 0 && left) || (click_mode == 1 && !left);
        if (fire) {
            // The callback can read the click relative to the strip; both values go back to -1
            // once it returns.
            click_x = static_cast<INT_S16>(mx - x);
            click_y = static_cast<INT_S16>(my - y);
            if (click_sound && click_sound->loaded && event_callback) click_sound->play();
            if (event_callback) result = event_callback(this, event_id, user_data);
            click_x = click_y = -1;
        }
    }
    // Recorded even outside the strip, so each edge is judged against the previous call.
    button_was_down = left;
    return result;
}

// ---- vidiprinter

WM_VIDIPRINTER::WM_VIDIPRINTER(bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user)
    : WM_TICKER(is_visible, callback, id, user) {}

void WM_VIDIPRINTER::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 new_speed, INT_S16 new_hold,
                           INT_S16 maximum, const COLOUR* colour_in, INT_U8 font, INT_S16 gw, INT_S16 gh,
                           INT_S16 effects, INT_S32 mode, INT_U8 is_centred) {
    WM_VIDIPRINTER_SETTINGS settings;
    fill_ticker_settings(&settings, x1, y1, x2, y2, new_speed, maximum, colour_in, font, gw, gh, effects, mode);
    settings.hold = new_hold;
    settings.centred = is_centred;
    setup(settings);
}

void WM_VIDIPRINTER::setup(const WM_VIDIPRINTER_SETTINGS& settings) {
    // The ticker setup runs first and resets everything; the vidiprinter's own fields and kind are
    // set after it.
    WM_TICKER::setup(static_cast<const WM_TICKER_SETTINGS&>(settings));
    print_centred = settings.centred;
    cut = -1;
    hold = settings.hold;
    set_kind(WM_KIND_VIDIPRINTER);
}

int WM_VIDIPRINTER::update(bool /*popups*/) {
    if (!visible || paused_at) return 0;
    // cut -1 forces the first frame of a new message to draw.
    if (start_time == 0) cut = -1;
    if (!current_valid()) {
        if (messages.count == 0) return 0;
        start_time = 0;
        duration = 0;
    }
    const INT_U32 now = frame_tick;
    // After all characters are out, the message stays for hold more ticks; a hold of 0 or less
    // means none.
    const INT_U64 held = hold > 0 ? static_cast<INT_U64>(hold) : 0;
    if (current_valid() && start_time != 0 && static_cast<INT_U64>(now - start_time) <= duration + held) {
        INT_S32 shown = current_length;
        if (duration != 0) {
            // Characters shown grow with elapsed time: length 20, duration 2000 and 500 gone give
            // 5.
            const INT_S64 g = static_cast<INT_S64>(now - start_time) * current_length / static_cast<INT_S64>(duration);
            if (g < shown) shown = static_cast<INT_S32>(g);
        }
        // Nothing to redraw until another character appears.
        if (shown == cut) return 0;
        cut = shown;
        const char* text = message(current)->text;
        // A printed part wider than the strip moves left, so that its newest
        // characters stay in sight.
        const INT_S32 printed = measure(text, cut);
        // A printed part 260 wide in a 200 strip starts at x - 60.
        text_x = x - (printed > width ? printed - width : 0);
        if (print_centred) {
            const INT_S32 whole = measure(text, -1);
            // Centring uses the whole message, so each character appears at its final place.
            if (whole < width) text_x += (width - whole) / 2;
        }
        show(false);
        // As the ticker's step: no answer, so later widgets still update.
        return WM_RESULT_NONE;
    }
    ++current;
    if (current >= messages.count) {
        end_cycle();
        if (messages.count == 0) {
            current = -1;
            return 0;
        }
        current = 0;
    }
    const char* text = message(current)->text;
    text_x = x;
    // Here length counts characters, not pixels, and speed is the time per character; a product of
    // 0 or less gives duration 0, which shows the whole text at once.
    current_length = static_cast<INT_S32>(strlen(text));
    start_time = now ? now : 1;
    const INT_S64 d = static_cast<INT_S64>(speed) * current_length;
    duration = d > 0 ? static_cast<INT_U32>(d > 0x7FFFFFFF ? 0x7FFFFFFF : d) : 0;
    if (print_centred) {
        const INT_S32 whole = measure(text, -1);
        if (whole < width) text_x += (width - whole) / 2;
    }
    // cut 0 matches the first frame's count, so that frame draws nothing new.
    cut = 0;
    // The strip shows the new message's empty start, not the old message
    // for one more character time.
    show(false);
    return 0;
}
