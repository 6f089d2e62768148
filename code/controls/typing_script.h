// Typing text: a label whose text appears character by character, as if
// typed, at a fixed delay per character with an optional longer pause after
// each line feed, starting a set time after the label is first drawn. A
// press on it shows the whole text at once. When the whole text stands the
// label reports once to its event callback.
#ifndef VEXO_TYPING_SCRIPT_H
#define VEXO_TYPING_SCRIPT_H

#include "controls/script.h"
#include "foundation/vexo_string.h"

class WM_TYPING_SCRIPT : public WM_SCRIPT {
public:
    // The complete text; the label's own text holds the part shown so far.
    VEXO_STRING full_text;
    // Length of the full text while typing is under way; 0 = nothing
    // pending. A size, so that long texts never wrap it.
    INT_S32 pending_length = 0;
    // get_tick_count at which the first character is due; 0 = not drawn
    // since the last restart.
    INT_U32 start_time = 0;
    // Per character; 0 = typing off (the text stands whole). A delay that an
    // owner sets to 0 or less while typing shows the rest at once.
    INT_S32 character_delay = 20;
    // Taken by a line feed instead of the character delay; 0 = the
    // character delay.
    INT_S32 line_delay = 0;
    // Between the first drawing and the first character.
    INT_U16 start_delay = 0;

    WM_TYPING_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style, const char* text);
    // From explicit values, as the label's own explicit constructor.
    WM_TYPING_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_U8 font_id,
                     INT_S16 glyph_width, INT_S16 glyph_height, const COLOUR* text_colour,
                     const COLOUR* background_colour, INT_S16 left_gap, INT_S16 right_gap, INT_S16 top_gap,
                     INT_S16 bottom_gap);
    explicit WM_TYPING_SCRIPT(const WM_SCRIPT_SETTINGS& settings);

    int process_input() override;
    int update(bool popups) override;
    void draw_content() override;
    // A text other than the full text restarts the typing; the same text
    // changes nothing.
    void set_text(const char* new_text, bool grow) override;

    // Starts typing the label's current text (the full text while typing is
    // under way).
    void restart();
    // Shows the whole text and reports; the callback's answer (0 without).
    int complete();

private:
    void start_typing();
    // The delay of character index of the full text.
    INT_S32 delay_of(INT_S32 index) const;
    // Shows the first count characters of the full text.
    void show_characters(INT_S32 count);
    int report();
};

#endif
