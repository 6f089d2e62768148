// Tickers and vidiprinters on a headless screen with the clock driven by
// hand: splitting and dropping messages, scroll positions over time, cycles
// and repeats, joined texts, pausing, click reports and printing.
#include "controls/ticker.h"

#include "graphics/font.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every pixel the ticker does not ink stays BG, which ink_columns relies on to find the text.
const COLOUR BG = 0xFF000000;
const COLOUR INK = 0xFFFFFFFF;

// Counts cycle_callback calls; the fixture constructor zeroes it because this one global serves
// every test.
int cycles = 0;
void count_cycle(void* user) {
    // Each ticker is given &cycles as cycle_user, so any other pointer means the callback got the
    // wrong user data.
    EXPECT_EQ(user, &cycles);
    ++cycles;
}

struct CLICK {
    INT_S16 x, y;
};
// Filled by on_click with the place the ticker reports, relative to its top-left corner: a press
// at screen (50, 15) on the ticker at (20, 10) arrives as (30, 5).
std::vector<CLICK> clicks;
int on_click(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void*) {
    WM_TICKER* t = static_cast<WM_TICKER*>(object);
    clicks.push_back({t->click_x, t->click_y});
    return 0;
}

// The fixture uses a 240 by 40 headless screen and starts the fonts once per suite; each test
// begins from a drawn BG background with the globals reset.
struct Tickers : ::testing::Test {
    WM_HARNESS h{240, 40, 1, 0};
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }
    Tickers() {
        cycles = 0;
        clicks.clear();
        h.set_background(BG);
        h.frame();
    }
    // 200 wide from x 20, 20 high from y 10.
    WM_TICKER* ticker(INT_S16 speed = 4000, INT_S16 maximum = 0) {
        WM_TICKER* t = new WM_TICKER(true, on_click, 7, nullptr);
        // Corners are inclusive, so 20..219 by 10..29 gives the 200 by 20 strip the later checks
        // assume; speed is the time in ms a text takes to cross that width, and maximum is the
        // list cap used by the drop test.
        t->setup(20, 10, 219, 29, speed, maximum, &INK, 255, 12, 12, 0, 0);
        t->cycle_callback = count_cycle;
        t->cycle_user = &cycles;
        h.wm().screens[0]->add_child(t, false);
        return t;
    }
    static std::string texts(WM_TICKER* t) {
        std::string s;
        // Joins the messages with '|', so an empty message shows as two adjacent bars, as in
        // "one||two".
        for (INT_S32 i = 0; i < t->message_count(); ++i) s += std::string(i ? "|" : "") + t->message(i)->text;
        return s;
    }
    // Runs until the next text starts; the text.
    std::string next_text(WM_TICKER* t) {
        // One ms past duration ends the current pass, and the frame lets the ticker pick its next
        // text.
        h.advance(t->duration + 1);
        h.frame();
        const char* text = t->current_text();
        return text ? text : "(none)";
    }
    // Ink columns: first and last column with ink in the strip, -1 when none.
    std::pair<int, int> ink_columns(INT_S16 x0, INT_S16 x1) const {
        int first = -1, last = -1;
        for (INT_S16 x = x0; x <= x1; ++x) {
            // A column counts as inked when fewer than all 40 of its pixels are BG.
            if (h.count(x, 0, x, 39, BG) < 40) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return {first, last};
    }
};

TEST_F(Tickers, LineBreaksSplitMessages) {
    WM_TICKER* t = ticker();
    struct {
        const char* text;
        INT_S32 index;
        const char* messages;
    } cases[] = {
        {"one\ntwo", 1, "one|two"},
        {"one\r\ntwo", 2, "one||two"},
        {"end\n", 1, "end|"},
        {"a\rb", 1, "a|b"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        t->clear();
        // add_message returns the index of the last message it made: "\r\n" breaks twice and so
        // makes an empty middle message, a trailing break makes an empty last one, and a lone "\r"
        // also breaks.
        EXPECT_EQ(t->add_message(c.text, 5, 0, -1), c.index) << c.text;
        EXPECT_EQ(texts(t), c.messages) << c.text;
    }
    // The loop ends on the empty text, which still makes one message, so message 0 exists here and
    // carries the user word 5.
    EXPECT_EQ(t->message(0)->user_word, 5);
}

TEST_F(Tickers, AFullListDropsTheOldestMessageWithoutKeep) {
    // The cap is 3, and the third add_message argument marks a message as kept. With A and C kept,
    // adding D drops B, the oldest unkept, and D lands at index 2.
    WM_TICKER* t = ticker(4000, 3);
    t->add_message("A", 0, 1, -1);
    t->add_message("B", 0, 0, -1);
    t->add_message("C", 0, 1, -1);
    EXPECT_EQ(t->add_message("D", 0, 1, -1), 2);
    EXPECT_EQ(texts(t), "A|C|D");
    // Every one kept: message 0 goes.
    t->add_message("E", 0, 0, -1);
    EXPECT_EQ(texts(t), "C|D|E");
    // The newest is the only one without keep: it goes, and no other.
    t->add_message("F", 0, 1, -1);
    EXPECT_EQ(texts(t), "C|D|F");
    // Indices outside the list are ignored.
    t->remove_message(7);
    t->remove_message(-1);
    EXPECT_EQ(texts(t), "C|D|F");
    t->remove_message(1);
    EXPECT_EQ(texts(t), "C|F");
}

TEST_F(Tickers, TextScrollsFromTheRightEdgeOutOfTheLeftInItsTime) {
    WM_TICKER* t = ticker(4000);
    t->add_message("Scrolling news", 0, 0, -1);
    h.frame(); // the text starts
    const INT_U32 start = t->start_time;
    const INT_S32 len = t->current_length;
    ASSERT_GT(len, 20);
    // Duration covers the width plus the text's length, at speed ms per 200 pixels: a 60 pixel
    // text at 4000 gives 4000 * 260 / 200 = 5200 ms.
    EXPECT_EQ(t->duration, static_cast<INT_U32>(4000 * (200 + len) / 200));
    // The text starts just outside the right edge, one past column 219.
    EXPECT_EQ(t->text_x, 220);
    struct {
        INT_U32 ms;
    } times[] = {{0}, {1000}, {3000}, {5000}, {t->duration}};
    for (const auto& step : times) {
        h.set_time(start + step.ms);
        h.frame();
        // The left edge moves linearly by width plus length over the duration, so at duration it
        // stands at 20 - len, wholly past the left edge.
        const INT_S32 expected = 220 - static_cast<INT_S32>(static_cast<INT_S64>(step.ms) * (200 + len) / t->duration);
        EXPECT_EQ(t->text_x, expected) << step.ms;
        // Ink only inside the strip, and where the text stands.
        const auto ink = ink_columns(0, 239);
        // Ink can show only when the text overlaps the strip, and then only inside both.
        if (expected < 219 && expected + len > 20) {
            EXPECT_GE(ink.first, std::max(20, expected)) << step.ms;
            EXPECT_LE(ink.second, std::min(219, expected + len)) << step.ms;
        } else {
            EXPECT_EQ(ink.first, -1) << step.ms;
        }
    }
    EXPECT_EQ(t->text_x, 20 - len);
    // Time over: the cycle ends and the message starts again.
    EXPECT_EQ(next_text(t), "Scrolling news");
    // Ending the pass calls cycle_callback once and restarts the only message from the right edge.
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(t->text_x, 220);
}

TEST_F(Tickers, ACentredTextStandsStillForItsTime) {
    WM_TICKER* t = ticker(4000);
    t->centred = 1;
    t->add_message("Still", 0, 0, -1);
    h.frame();
    const INT_S32 len = t->current_length;
    const INT_U32 start = t->start_time;
    for (INT_U32 ms : {1u, 2000u, t->duration}) {
        h.set_time(start + ms);
        h.frame();
        // Centring fixes the left edge at 20 + (200 - len) / 2 for the whole duration: a 50 pixel
        // text stands at 95.
        EXPECT_EQ(t->text_x, 20 + (200 - len) / 2) << ms;
    }
    const auto ink = ink_columns(0, 239);
    EXPECT_GE(ink.first, 20 + (200 - len) / 2);
    EXPECT_LE(ink.second, 20 + (200 + len) / 2);
}

TEST_F(Tickers, RepeatsCountEndsOfCycles) {
    // Without a separator each message scrolls on its own: repeats n shows
    // it n + 1 times.
    WM_TICKER* t = ticker(400);
    // The last add_message argument is the repeat count, and -1 keeps the message forever. Each
    // message is removed once its repeats are used up, which leaves only "always".
    t->add_message("once", 0, 0, 0);
    t->add_message("twice", 0, 0, 1);
    t->add_message("always", 0, 0, -1);
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) shown.push_back(next_text(t));
    EXPECT_EQ(shown, (std::vector<std::string>{"once", "twice", "always", "twice", "always", "always", "always",
                                               "always"}));
    EXPECT_EQ(texts(t), "always");

    // With a separator the cycle ends before every pass, the first included:
    // repeats 0 is never shown, repeats n n times.
    t->clear();
    t->add_message("never", 0, 0, 0);
    t->add_message("one", 0, 0, 1);
    t->set_separator(" * ");
    // The joined text puts the separator before, between and after the messages.
    EXPECT_STREQ(t->joined_text, " * never * one * ");
    // The first cycle end comes before any pass: "never" is removed and "one" uses its one
    // showing, leaving a join of just "one".
    EXPECT_EQ(next_text(t), " * one * ");
    EXPECT_EQ(texts(t), "one");
    // The last message goes: the ticker falls idle instead of cycling.
    EXPECT_EQ(next_text(t), "(none)");
    const int cycles_then = cycles;
    h.advance(5000);
    h.frames(4);
    // With no messages left, passing time calls no cycle_callback, the joined text is gone and the
    // strip stays blank.
    EXPECT_EQ(cycles, cycles_then);
    EXPECT_EQ(t->joined_text, nullptr);
    EXPECT_EQ(ink_columns(0, 239).first, -1);
}

TEST_F(Tickers, PausingKeepsThePlace) {
    WM_TICKER* t = ticker(4000);
    t->add_message("Paused text", 0, 0, -1);
    h.frame();
    h.advance(1000);
    h.frame();
    const INT_S32 at = t->text_x;
    t->pause(true);
    h.advance(3000);
    h.frames(2);
    // While paused, text_x does not move however much time passes.
    EXPECT_EQ(t->text_x, at);
    t->pause(false);
    h.frame();
    EXPECT_EQ(t->text_x, at);
    h.advance(1000);
    h.frame();
    // Paused time is not counted: 1000 ms before and 1000 ms after the pause put the text where
    // 2000 ms of running does.
    EXPECT_EQ(t->text_x, 220 - static_cast<INT_S32>(2000LL * (200 + t->current_length) / t->duration));
}

TEST_F(Tickers, ClicksAreReportedWithTheirPlace) {
    WM_TICKER* t = ticker(4000);
    t->add_message("Click", 0, 0, -1);
    h.frame();
    // Mode 0: presses only.
    h.click(50, 15, 1);
    // Outside the ticker, so not reported.
    h.click(5, 15, 1);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].x, 30);
    EXPECT_EQ(clicks[0].y, 5);
    // click_x is back to -1 once the report is made.
    EXPECT_EQ(t->click_x, -1);
    // Mode 1: releases only; mode 2: both.
    t->click_mode = 1;
    h.click(60, 20, 1);
    // Mode 1 reports once per click, on the release; mode 2 reports both press and release, two
    // more.
    EXPECT_EQ(clicks.size(), 2u);
    t->click_mode = 2;
    h.click(60, 20, 1);
    EXPECT_EQ(clicks.size(), 4u);
    // A held press counts on every pass with repeat while held.
    t->click_mode = 0;
    t->repeat_while_held = 1;
    h.mouse_move(70, 15);
    h.mouse_down(1);
    h.frames(3);
    h.mouse_up(1);
    h.frame();
    // Three held frames add three reports, from 4 to 7.
    EXPECT_EQ(clicks.size(), 7u);
    // A joined text reports nothing.
    t->set_separator(" - ");
    h.click(50, 15, 1);
    // With a separator set the ticker shows the joined text, and presses on it reach no on_click.
    EXPECT_EQ(clicks.size(), 7u);
}

TEST_F(Tickers, JoinedTextLengthsAreSizes) {
    WM_TICKER* t = ticker(4000);
    const std::string line(250, 'x');
    for (int i = 0; i < 300; ++i) t->add_message(line.c_str(), 0, 0, -1);
    t->set_separator("--");
    ASSERT_NE(t->joined_text, nullptr);
    // 300 texts of 250 characters plus 301 separators of 2 give 75602 characters, beyond the range
    // of a 16-bit signed length.
    EXPECT_EQ(strlen(t->joined_text), 300u * 250u + 2u * 301u);
}

// ---- vidiprinters

struct Vidiprinters : Tickers {
    WM_VIDIPRINTER* printer(INT_U8 centred) {
        WM_VIDIPRINTER* v = new WM_VIDIPRINTER(true, nullptr, 0, nullptr);
        // Speed 50 is ms per character and 200 is the hold after a message is fully printed; the
        // last argument chooses centring.
        v->setup(20, 10, 219, 29, 50, 200, 0, &INK, 255, 12, 12, 0, 0, centred);
        v->cycle_callback = count_cycle;
        v->cycle_user = &cycles;
        h.wm().screens[0]->add_child(v, false);
        return v;
    }
};

TEST_F(Vidiprinters, PrintsCharacterByCharacterHoldsAndGoesOn) {
    WM_VIDIPRINTER* v = printer(0);
    EXPECT_TRUE(v->kind_mask & WM_KIND_VIDIPRINTER);
    // A vidiprinter also carries the ticker kind bit.
    EXPECT_TRUE(v->kind_mask & WM_KIND_TICKER);
    v->add_message("0123456789", 0, 0, -1);
    v->add_message("next", 0, 0, -1);
    h.frame();
    const INT_U32 start = v->start_time;
    // Ten characters at 50 ms each.
    EXPECT_EQ(v->duration, 500u);
    EXPECT_EQ(v->cut, 0);
    int last_ink = -1;
    struct {
        INT_U32 ms;
        INT_S32 printed;
    } steps[] = {{1, 0}, {100, 2}, {250, 5}, {499, 9}, {500, 10}, {700, 10}};
    for (const auto& step : steps) {
        h.set_time(start + step.ms);
        h.frame();
        EXPECT_EQ(v->current, 0) << step.ms;
        // cut counts the printed characters, ms / 50 rounded down, and stays at 10 through the
        // hold up to 700 ms.
        EXPECT_EQ(v->cut, step.printed) << step.ms;
        // The message itself is never cut.
        EXPECT_STREQ(v->message(0)->text, "0123456789");
        const int ink = ink_columns(0, 239).second;
        // The rightmost ink never moves left as characters are added.
        EXPECT_GE(ink, last_ink) << step.ms;
        last_ink = ink;
    }
    EXPECT_EQ(ink_columns(0, 239).first >= 20, true);
    // After the hold the next message starts from its first character.
    h.set_time(start + 701);
    h.frame();
    // At 701 ms, past the 200 ms hold, message 1 is current with nothing printed yet, and its
    // duration is 4 characters at 50 ms.
    EXPECT_EQ(v->current, 1);
    EXPECT_EQ(v->cut, 0);
    EXPECT_EQ(ink_columns(0, 239).first, -1);
    EXPECT_EQ(v->duration, 200u);
}

TEST_F(Vidiprinters, CentredMessagesStandWhereTheWholeWillBe) {
    WM_VIDIPRINTER* v = printer(1);
    v->add_message("Hello", 0, 0, -1);
    h.frame();
    const INT_S32 whole = h.screen().text_width(v->font_id, 12, 12, "Hello", -1, false);
    // The left edge is set for the whole text's width, so the partly printed text grows from where
    // the finished one starts.
    EXPECT_EQ(v->text_x, 20 + (200 - whole) / 2);
    h.advance(300);
    h.frame();
    const auto ink = ink_columns(0, 239);
    EXPECT_GE(ink.first, 20 + (200 - whole) / 2);
    EXPECT_LE(ink.second, 20 + (200 + whole) / 2);
}

TEST_F(Vidiprinters, APrintedPartWiderThanTheStripMovesLeft) {
    WM_VIDIPRINTER* v = printer(0);
    const std::string wide(60, 'W');
    v->add_message(wide.c_str(), 0, 0, -1);
    h.frame();
    h.advance(v->duration);
    h.frame();
    const INT_S32 printed = h.screen().text_width(v->font_id, 12, 12, wide.c_str(), -1, false);
    ASSERT_GT(printed, 200);
    // Once the printed part is wider than 200, it shifts left by the excess so that its right end
    // meets the strip's right end.
    EXPECT_EQ(v->text_x, 20 - (printed - 200));
    // The newest characters reach the strip's right end.
    EXPECT_GE(ink_columns(0, 239).second, 210);
    EXPECT_LE(ink_columns(0, 239).second, 219);
}

TEST_F(Tickers, ARecordOfDefaultsTakesTheScreensFontAsTheDefaultArgumentsDo) {
    WM_TICKER* from_record = new WM_TICKER(true, nullptr, 0, nullptr);
    WM_TICKER_SETTINGS settings;
    settings.x1 = 20;
    settings.y1 = 10;
    settings.x2 = 219;
    settings.y2 = 29;
    settings.speed = 4000;
    from_record->setup(settings);
    h.wm().screens[0]->add_child(from_record, false);
    WM_TICKER* positional = new WM_TICKER(true, nullptr, 0, nullptr);
    // A null colour and -1 glyph sizes take the same defaults that the record leaves in place.
    positional->setup(20, 10, 219, 29, 4000, 0, nullptr, 255, -1, -1, 0, 0);
    h.wm().screens[0]->add_child(positional, false);
    for (WM_TICKER* t : {from_record, positional}) {
        EXPECT_EQ(t->width, 200);
        EXPECT_EQ(t->height, 20);
        EXPECT_EQ(t->font_id, h.screen().font_index);
        EXPECT_EQ(t->glyph_width, h.screen().font_width);
        EXPECT_EQ(t->glyph_height, h.screen().font_height);
        // With no colour given, the text colour is COLOUR_INVISIBLE.
        EXPECT_EQ(t->text_colour, COLOUR_INVISIBLE);
        EXPECT_EQ(t->maximum_messages, 0);
    }
}

TEST_F(Vidiprinters, ARecordSetsHoldAndCentringAsTheArgumentsDo) {
    WM_VIDIPRINTER* v = new WM_VIDIPRINTER(true, nullptr, 0, nullptr);
    WM_VIDIPRINTER_SETTINGS settings;
    settings.x1 = 20;
    settings.y1 = 10;
    settings.x2 = 219;
    settings.y2 = 29;
    settings.speed = 50;
    settings.hold = 200;
    settings.text_colour = &INK;
    settings.glyph_width = settings.glyph_height = 12;
    settings.centred = 1;
    v->setup(settings);
    h.wm().screens[0]->add_child(v, false);
    EXPECT_EQ(v->hold, 200);
    EXPECT_EQ(v->print_centred, 1);
    // cut is -1 before any message has started printing.
    EXPECT_EQ(v->cut, -1);
    EXPECT_EQ(v->kind_mask & WM_KIND_VIDIPRINTER, WM_KIND_VIDIPRINTER);
    // The record's colour pointer is read into text_colour.
    EXPECT_EQ(v->text_colour, INK);
}

} // namespace
