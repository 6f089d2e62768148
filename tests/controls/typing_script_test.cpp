// Typing labels on a headless screen with the clock driven by hand: when
// each character appears, line pauses, the start on first drawing, clicks
// and the one completion report.
#include "controls/typing_script.h"

#include "graphics/font.h"
#include "wm/style_set.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const COLOUR BG = 0xFF102030;
const COLOUR INK = 0xFFFFFF00;
const COLOUR FILL = 0xFF3050A0;

// Counts completion reports; on_complete checks that each carries the event id 42 the label is
// given.
int reports = 0;
int on_complete(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void*) {
    EXPECT_EQ(id, 42u);
    ++reports;
    return 0;
}

// The fixture uses a 96 by 32 headless screen, and each test starts drawn in BG with the report
// count reset.
struct Typing : ::testing::Test {
    // The clock moves only when the test moves it.
    WM_HARNESS h{96, 32, 1, 0};
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }
    Typing() {
        reports = 0;
        h.set_background(BG);
        h.frame();
    }
    WM_TYPING_SCRIPT* label(const char* text, bool show = true) {
        // The box 2..93 by 4..27 is 92 by 24 pixels, filled with FILL, with INK text in 10 by 10
        // glyphs.
        WM_TYPING_SCRIPT* s = new WM_TYPING_SCRIPT(2, 4, 93, 27, text, 255, 10, 10, &INK, &FILL, 2, 2, 2, 2);
        s->flags = WM_SCRIPT_LEFT_JUSTIFY;
        s->event_callback = on_complete;
        s->event_id = 42;
        // The label is hidden before it is added, so its first drawing, and with it the start of
        // typing, waits for show.
        if (!show) s->hide(false, false);
        h.wm().screens[0]->add_child(s, false);
        return s;
    }
    // A null shown text reads as empty.
    static std::string shown(WM_TYPING_SCRIPT* s) { return s->text.value.text ? s->text.value.text : ""; }
    // A frame at a time after the start.
    void at(INT_U32 start, INT_U32 ms) {
        h.set_time(start + ms);
        h.frame();
    }
    // Inked pixels are those in the 92 by 24 box that are not FILL.
    INT_S32 ink() const { return 92 * 24 - h.count(2, 4, 93, 27, FILL); }
};

TEST_F(Typing, CharactersAppearOneDelayApartAndTheEndIsReportedOnce) {
    WM_TYPING_SCRIPT* s = label("abcdefghij");
    EXPECT_EQ(shown(s), "");
    // pending_length counts the characters still to appear: all ten before the start, none at the
    // end.
    EXPECT_EQ(s->pending_length, 10);
    h.frame(); // first drawing: the clock starts
    const INT_U32 start = s->start_time;
    // The clock starts at the first drawing, not at construction.
    ASSERT_EQ(start, h.now());
    struct {
        INT_U32 ms;
        const char* text;
        int reports;
    } steps[] = {{0, "a", 0},           {20, "a", 0},           {21, "ab", 0},
                 {180, "abcdefghi", 0}, {181, "abcdefghij", 0}, {200, "abcdefghij", 0},
                 {201, "abcdefghij", 1}, {400, "abcdefghij", 1}};
    INT_S32 last_ink = 0;
    for (const auto& step : steps) {
        // With the default 20 ms delay, a character appears once more than 20 ms have passed since
        // the previous one: b at 21 and j at 181. The completion report comes one delay later, at
        // 201, and only once.
        at(start, step.ms);
        EXPECT_EQ(shown(s), step.text) << step.ms << " ms";
        EXPECT_EQ(reports, step.reports) << step.ms << " ms";
        // The text grows to the right on the screen too.
        EXPECT_GE(ink(), last_ink) << step.ms << " ms";
        last_ink = ink();
    }
    EXPECT_EQ(s->pending_length, 0);
    EXPECT_GT(last_ink, 40);
}

TEST_F(Typing, ALineFeedTakesTheLineDelay) {
    WM_TYPING_SCRIPT* s = label("ab\ncd");
    s->line_delay = 500;
    h.frame();
    const INT_U32 start = s->start_time;
    at(start, 41);
    // The line feed comes at 41 like any character. The next character then waits the 500 ms line
    // delay, so c appears at 541, d at 561 and the report at 581.
    EXPECT_EQ(shown(s), "ab\n");
    at(start, 540);
    EXPECT_EQ(shown(s), "ab\n");
    at(start, 541);
    EXPECT_EQ(shown(s), "ab\nc");
    at(start, 561);
    EXPECT_EQ(shown(s), "ab\ncd");
    EXPECT_EQ(reports, 0);
    at(start, 581);
    EXPECT_EQ(reports, 1);
}

TEST_F(Typing, WithoutACharacterDelayTheTextStandsAtOnceAndIsNeverReported) {
    // Typing turned off and restarted while under way: the whole text stands.
    WM_TYPING_SCRIPT* s = label("whole");
    // A zero delay plus restart shows the whole text at once with nothing pending, and set_text
    // then does the same.
    s->character_delay = 0;
    s->restart();
    EXPECT_EQ(shown(s), "whole");
    EXPECT_EQ(s->pending_length, 0);
    s->set_text("whole again", false);
    EXPECT_EQ(shown(s), "whole again");
    h.advance(1000);
    h.frames(3);
    // Text that stands at once never sends a completion report.
    EXPECT_EQ(reports, 0);
    // A delay taken away during typing shows the rest at the next update.
    WM_TYPING_SCRIPT* t = label("second");
    h.frame();
    h.advance(25);
    h.frame();
    ASSERT_EQ(shown(t), "se");
    // A negative delay acts as none: the rest appears at the next frame, and because typing was
    // under way the end is reported once.
    t->character_delay = -5;
    h.frame();
    EXPECT_EQ(shown(t), "second");
    EXPECT_EQ(reports, 1);
}

TEST_F(Typing, APressShowsTheWholeTextAndReportsOnce) {
    WM_TYPING_SCRIPT* s = label("click me");
    h.frame();
    h.advance(30);
    h.frame();
    ASSERT_EQ(shown(s), "cl");
    // A press outside changes nothing.
    h.click(1, 1, 1);
    EXPECT_EQ(shown(s), "cl");
    // A press inside the label finishes the text and reports it; later frames do not report again.
    h.click(20, 10, 1);
    EXPECT_EQ(shown(s), "click me");
    EXPECT_EQ(reports, 1);
    h.advance(1000);
    h.frames(2);
    EXPECT_EQ(reports, 1);
}

TEST_F(Typing, AHiddenLabelStartsAtItsFirstDrawingAfterTheStartDelay) {
    WM_TYPING_SCRIPT* s = label("late", false);
    s->start_delay = 300;
    h.advance(5000);
    h.frames(3);
    // While the label is hidden it is not drawn, so start_time stays 0.
    EXPECT_EQ(s->start_time, 0u);
    EXPECT_EQ(shown(s), "");
    const INT_U32 shown_at = h.now();
    s->show(false);
    h.frame();
    // At the first drawing start_time is set to now plus start_delay.
    EXPECT_EQ(s->start_time, shown_at + 300);
    at(shown_at, 299);
    EXPECT_EQ(shown(s), "");
    at(shown_at, 300);
    // The first character appears at exactly start_time, 300 ms after showing.
    EXPECT_EQ(shown(s), "l");
}

TEST_F(Typing, OnlyANewTextRestarts) {
    WM_TYPING_SCRIPT* s = label("first");
    h.frame();
    h.advance(45);
    h.frame();
    ASSERT_EQ(shown(s), "fir");
    // Setting the same text keeps the typing where it was.
    s->set_text("first", false);
    EXPECT_EQ(shown(s), "fir");
    EXPECT_EQ(s->pending_length, 5);
    s->set_text("other text", false);
    EXPECT_EQ(shown(s), "");
    EXPECT_EQ(s->pending_length, 10);
    // A different text empties the shown text, puts its ten characters in pending and clears
    // start_time until the next drawing, while full_text holds all of it.
    EXPECT_EQ(s->start_time, 0u);
    EXPECT_STREQ(s->full_text.text, "other text");
    h.frames(2);
    EXPECT_EQ(shown(s), "o");
}

TEST_F(Typing, AStyledLabelTypesWithTheDefaultDelays) {
    WM_STYLE_SET style;
    style.fg_colour = INK;
    WM_TYPING_SCRIPT* s = new WM_TYPING_SCRIPT(2, 4, 93, 27, &style, "styled");
    h.wm().screens[0]->add_child(s, false);
    EXPECT_TRUE(s->kind_mask & WM_KIND_SCRIPT);
    // The style constructor takes 20 ms per character and no line or start delay.
    EXPECT_EQ(s->character_delay, 20);
    EXPECT_EQ(s->line_delay, 0);
    EXPECT_EQ(s->start_delay, 0);
    EXPECT_EQ(shown(s), "");
    EXPECT_STREQ(s->full_text.text, "styled");
    h.frame();
    h.advance(41);
    h.frame();
    // 41 ms shows three characters, at 0, 21 and 41.
    EXPECT_EQ(shown(s), "sty");
}

TEST_F(Typing, ALabelRecordMakesATypingLabelThatTypes) {
    WM_SCRIPT_SETTINGS settings;
    settings.x1 = 2;
    settings.y1 = 4;
    settings.x2 = 93;
    settings.y2 = 27;
    settings.text = "Hi";
    settings.glyph_width = settings.glyph_height = 10;
    settings.text_colour = &INK;
    settings.background_colour = &FILL;
    WM_TYPING_SCRIPT* s = new WM_TYPING_SCRIPT(settings);
    h.wm().screens[0]->add_child(s, false);
    EXPECT_EQ(shown(s), "") << "typing starts from nothing";
    EXPECT_STREQ(s->full_text.text, "Hi");
    EXPECT_EQ(s->x_spacing, s->border_left_gap);
}

} // namespace
