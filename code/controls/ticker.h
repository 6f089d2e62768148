// News tickers and vidiprinters over a list of messages. A ticker scrolls
// each message, or all of them joined by a separator, from right to left
// through a one-line strip; messages repeat a given number of times or
// forever, can be kept from being pushed out of a full list, and carry an
// owner's word. A vidiprinter does not scroll: it prints the current
// message one character at a time, holds it, and goes on with the next.
#ifndef VEXO_TICKER_H
#define VEXO_TICKER_H

#include "foundation/ptrarray.h"
#include "wm/screen_object.h"

#include <cstddef>

struct TICKER_MESSAGE {
    // One line, owned.
    char* text;
    INT_S32 user_word;
    // Non-zero: not pushed out when the list is full.
    INT_U8 keep;
    // Negative = forever; otherwise the further end-of-cycle passes the
    // message survives.
    INT_S16 repeats;
};

typedef void (*WM_TICKER_CYCLE_CALLBACK)(void* cycle_user);

// The values of WM_TICKER::setup; 255 and -1 stand for the screen's font and
// sizes.
struct WM_TICKER_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    INT_S16 speed = 0;
    // 0 = no limit.
    INT_S16 maximum_messages = 0;
    // Null = no colour.
    const COLOUR* text_colour = nullptr;
    INT_U8 font_id = 255;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    INT_S16 effect_flags = 0;
    INT_S32 click_mode = 0;
};

// A vidiprinter's: a ticker's, the time a printed message stays, and
// whether it is printed where the whole of it will stand.
struct WM_VIDIPRINTER_SETTINGS : WM_TICKER_SETTINGS {
    INT_S16 hold = 0;
    INT_U8 centred = 0;
};

class WM_TICKER : public WM_SCREEN_OBJECT {
public:
    // TICKER_MESSAGE pointers in order of addition.
    PTRARRAY messages;
    // The message being shown; -1 = none.
    INT_S16 current = -1;
    // Screen x of the text; -1 = none.
    INT_S32 text_x = -1;
    // Ticker: pixel width of the scrolling text; vidiprinter: characters of
    // the current message; -1 = none.
    INT_S32 current_length = -1;
    // 0 = no limit.
    INT_S16 maximum_messages = 0;
    COLOUR text_colour = COLOUR_INVISIBLE;
    INT_U8 font_id = 255;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    // TEXT_EFFECT bits.
    INT_S16 effect_flags = 0;
    // With a separator the messages scroll as one joined text; owned.
    char* separator = nullptr;
    // separator + message + separator + ... ; owned.
    char* joined_text = nullptr;
    WM_TICKER_CYCLE_CALLBACK cycle_callback = nullptr;
    void* cycle_user = nullptr;
    // Each text is shown centred and still for its time.
    INT_U8 centred = 0;
    INT_U8 button_was_down = 0;
    // A held press is reported on every input pass.
    INT_U8 repeat_while_held = 0;
    // Relative to the ticker while the event callback runs; -1 otherwise.
    INT_S16 click_x = -1;
    INT_S16 click_y = -1;
    // Ticker: ms the text takes to travel one ticker width; vidiprinter:
    // ms per character.
    INT_S16 speed = 0;
    // frame_tick when the current text started; 0 = none.
    INT_U32 start_time = 0;
    INT_U32 duration = 0;
    // get_tick_count when paused; 0 = running.
    INT_U32 paused_at = 0;
    // Edges of the frame drawn around the ticker; 0 = none.
    INT_U16 frame_word = 0;
    // 0 report presses, 1 releases, 2 both.
    INT_S32 click_mode = 0;

    WM_TICKER(bool visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data);
    ~WM_TICKER() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 speed, INT_S16 maximum_messages,
               const COLOUR* text_colour, INT_U8 font_id, INT_S16 glyph_width, INT_S16 glyph_height,
               INT_S16 effect_flags, INT_S32 click_mode);
    void setup(const WM_TICKER_SETTINGS& settings);

    int process_input() override;
    int update(bool popups) override;
    bool can_take_focus() override { return false; }
    void draw_content() override;

    // Line breaks split the text into several messages. The index of the
    // last added message, -1 when memory runs out.
    INT_S32 add_message(const char* text, INT_S32 user_word, INT_U8 keep, INT_S16 repeats);
    void remove_message(INT_S32 index);
    void clear();
    // Null = none.
    void set_separator(const char* text);
    void rejoin();
    void pause(bool on);

    INT_S32 message_count() const { return messages.count; }
    TICKER_MESSAGE* message(INT_S32 index) const;
    // The text drawn now: the joined text, else the current message's.
    const char* current_text() const;

protected:
    void drop_message(INT_S32 index);
    void end_cycle();
    bool current_valid() const { return current >= 0 && current < messages.count; }
    // Characters of the current text to draw; -1 = all.
    virtual INT_S32 drawn_characters() const { return -1; }
    INT_S32 measure(const char* text, INT_S32 count) const;
    // Duration of the current text at the ticker's speed.
    void time_current_text();
    // After the joined text changed: a running text keeps its place.
    virtual void retime_running_text();
};

class WM_VIDIPRINTER : public WM_TICKER {
public:
    // Characters of the current message printed so far; -1 = none. The
    // message is drawn as that many characters: its text is never cut.
    INT_S32 cut = -1;
    // ms a fully printed message stays before the next one.
    INT_S16 hold = 0;
    // The message is printed at the place the whole of it will take.
    INT_U8 print_centred = 0;

    WM_VIDIPRINTER(bool visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data);

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 speed, INT_S16 hold,
               INT_S16 maximum_messages, const COLOUR* text_colour, INT_U8 font_id, INT_S16 glyph_width,
               INT_S16 glyph_height, INT_S16 effect_flags, INT_S32 click_mode, INT_U8 centred);
    void setup(const WM_VIDIPRINTER_SETTINGS& settings);

    int update(bool popups) override;

protected:
    INT_S32 drawn_characters() const override { return cut < 0 ? 0 : cut; }
    // A vidiprinter prints messages one by one, never the joined text.
    void retime_running_text() override {}
};

#endif
