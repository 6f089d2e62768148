// Text windows: lines into wrapped rows, the ring of lines, the scroll bar
// and its slider, the view, selection by dragging, clicks on attached
// strings, copying, loading files and drawing.
#include "wm_harness.h"

#include "controls/scrollbar.h"
#include "controls/text_win.h"
#include "foundation/folder.h"
#include "wm/frames.h"
#include "graphics/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const COLOUR BLACK = 0xFF000000;
const COLOUR WHITE = 0xFFFFFFFF;
const COLOUR BLUE = 0xFF0000FF;

struct TextWin : ::testing::Test {
    WM_HARNESS h{200, 140};
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    TextWin() { h.set_background(WHITE); }

    // A plain window: no border, left-justified top rows, margins m, glyph
    // height 20 (the row height), the screen's font.
    WM_TEXT_WIN* window(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 capacity, INT_S16 m = 7,
                        bool selectable = false, WM_EVENT_CALLBACK callback = nullptr) {
        WM_STYLE_SET text_style;
        text_style.drawing_flags = ssf_left_justify_text | ssf_top_align_text;
        text_style.bg_colour = WHITE;
        text_style.font_x_sz = 16;
        text_style.font_y_sz = 20;
        text_style.border_left_gap = text_style.border_right_gap = m;
        text_style.border_top_gap = text_style.border_bottom_gap = m;
        text_style.shading_flags = 0;
        WM_STYLE_SET bar_style;
        WM_TEXT_WIN* w = new WM_TEXT_WIN(x1, y1, x2, y2, &text_style, &bar_style, capacity, selectable, callback,
                                         7, nullptr);
        h.wm().screens[0]->add_child(w, false);
        return w;
    }

    INT_S32 width_of(WM_TEXT_WIN* w, const char* text, INT_S32 count = -1) {
        return h.screen().text_width(w->font_id, w->glyph_width, w->glyph_height, text, count, false);
    }

    // The rows in ring order from the oldest, as texts.
    static std::vector<std::string> rows_of(WM_TEXT_WIN* w) {
        std::vector<std::string> out;
        const INT_S16 first = w->row_count == w->capacity ? w->next_row : 0;
        for (INT_S16 k = 0; k < w->row_count; ++k) {
            const TEXT_WIN_ROW& r = w->rows[(first + k) % w->capacity];
            out.push_back(r.text ? std::string(r.text, static_cast<size_t>(r.length)) : "<null>");
        }
        return out;
    }

    // Middle of the r-th shown row, near the left margin.
    static INT_S16 row_y(WM_TEXT_WIN* w, int r) {
        return static_cast<INT_S16>(w->y + w->top_margin + r * w->glyph_height + w->glyph_height / 2);
    }
};

TEST_F(TextWin, RowsShownAndTheScrollBarOnOverflow) {
    // 100 high, margins 7, rows of 20: last row (100 - 2 - 14) / 20 - 1 = 3.
    WM_TEXT_WIN* w = window(10, 10, 189, 109, 50);
    EXPECT_EQ(w->last_row, 3);
    for (const char* line : {"one", "two", "three", "four"}) EXPECT_TRUE(w->add_text(line, nullptr, &BLACK, true, false));
    EXPECT_EQ(w->scroll_bar, nullptr);
    // Without a scroll bar allowed, a fifth row does not fit.
    EXPECT_FALSE(w->add_text("five", nullptr, &BLACK, true, false));
    EXPECT_EQ(w->scroll_bar, nullptr);
    EXPECT_TRUE(w->add_text("six", nullptr, &BLACK, true, true));
    ASSERT_NE(w->scroll_bar, nullptr);
    EXPECT_EQ(w->scroll_bar->parent(), w);
    EXPECT_EQ(w->scroll_position.get_maximum(), 6 - 1 - 3);
    // The view stays on the newest rows.
    EXPECT_EQ(w->scroll_position.get_value(), 0);
    EXPECT_EQ(w->first_shown_row(), 2);
    // The wheel moves the view back through the window's scroll bar.
    h.frame();
    h.mouse_move(50, 50);
    h.wheel(120);
    h.frames(2);
    EXPECT_EQ(w->scroll_position.get_value(), 1);
    EXPECT_EQ(w->first_shown_row(), 1);
    w->scroll_position.set_value(2);
    EXPECT_EQ(w->first_shown_row(), 0);

    // With keep top the view goes to the oldest row after every row.
    WM_TEXT_WIN* top = window(10, 10, 189, 109, 50);
    top->keep_top = 1;
    for (int i = 0; i < 9; ++i) top->add_text("line", nullptr, &BLACK, false, true);
    EXPECT_EQ(top->scroll_position.get_value(), 9 - 1 - 3);
    EXPECT_EQ(top->first_shown_row(), 0);
}

TEST_F(TextWin, LinesSplitAtLineEnds) {
    WM_TEXT_WIN* w = window(0, 0, 199, 139, 20);
    w->add_text("A\nB", nullptr, &BLACK, false, true);
    w->add_text("C\r\nD", nullptr, &BLACK, false, true);
    w->add_text("E\n", nullptr, &BLACK, false, true);
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"A", "B", "C", "", "D", "E", ""}));
    EXPECT_EQ(w->line_count, 7);
    EXPECT_FALSE(w->add_text(nullptr, nullptr, &BLACK, false, true));
}

TEST_F(TextWin, OldestLineGivesWayAndResizeRewraps) {
    WM_TEXT_WIN* w = window(0, 0, 199, 139, 5);
    for (const char* line : {"1", "2", "3", "4", "5", "6"}) w->add_text(line, nullptr, &BLACK, false, true);
    EXPECT_EQ(w->line_count, 5);
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
    w->resize(150, 120, true);
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
    EXPECT_EQ(w->last_row, (120 - 2 - 14) / 20 - 1);
}

TEST_F(TextWin, WrapsAtTheLastSpaceAndCutsLongWords) {
    WM_TEXT_WIN* w = window(0, 0, 199, 139, 40);
    const INT_S32 room = w->available_width();
    // Words until one no longer fits: the break falls before it, the spaces
    // at the break are dropped.
    std::string line;
    std::string fits;
    while (width_of(w, (line + "word ").c_str()) < room) line += "word ";
    fits = line.substr(0, line.size() - 1);
    line += "next  tail";
    w->add_text(line.c_str(), nullptr, &BLACK, false, true);
    EXPECT_EQ(rows_of(w)[0], fits);
    EXPECT_EQ(rows_of(w)[1], "next  tail");

    // One word wider than the window: cut after its longest prefix that is
    // narrower than the room.
    w->clear();
    const std::string word(200, 'm');
    w->add_text(word.c_str(), nullptr, &BLACK, false, true);
    // The rows overflowed: a scroll bar narrowed the room.
    ASSERT_NE(w->scroll_bar, nullptr);
    const INT_S32 narrower = w->available_width();
    const std::string first = rows_of(w)[0];
    EXPECT_LT(width_of(w, first.c_str()), narrower);
    EXPECT_GE(width_of(w, (first + "m").c_str()), narrower);
    std::string joined;
    for (const std::string& r : rows_of(w)) joined += r;
    EXPECT_EQ(joined, word);
}

TEST_F(TextWin, TextExactlyAsWideAsTheRoomIsBroken) {
    WM_TEXT_WIN* probe = window(0, 0, 199, 139, 10);
    // Find a window width whose room equals the width of "aa bb".
    const INT_S32 text_w = width_of(probe, "aa bb");
    const INT_S16 win_w = static_cast<INT_S16>(text_w + 7 + 7 + 2);
    WM_TEXT_WIN* w = window(0, 0, static_cast<INT_S16>(win_w - 1), 139, 10);
    ASSERT_EQ(w->available_width(), text_w);
    w->add_text("aa bb", nullptr, &BLACK, false, true);
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"aa", "bb"}));
    WM_TEXT_WIN* wider = window(0, 0, win_w, 139, 10);
    wider->add_text("aa bb", nullptr, &BLACK, false, true);
    EXPECT_EQ(rows_of(wider), (std::vector<std::string>{"aa bb"}));
}

TEST_F(TextWin, NarrowerThanOneCharacterStillEnds) {
    // Room of 0 or less: one character a row, and the wrapping ends.
    WM_TEXT_WIN* w = window(0, 0, 15, 139, 30);
    ASSERT_LE(w->available_width(), 0);
    w->add_text("abc de", nullptr, &BLACK, false, true);
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(TextWin, SliderShrinksWithEachRowBeyondTheWindow) {
    // Track 200 (bar from y + 3 to y + h - 4), bar width 15, last row 3.
    WM_TEXT_WIN* w = window(0, 0, 199, 205, 100, 60);
    // The window is taller than the screen; only the sizes matter here.
    ASSERT_EQ(w->last_row, 3);
    for (int i = 0; i < 10; ++i) w->add_text("row", nullptr, &BLACK, false, true);
    ASSERT_NE(w->scroll_bar, nullptr);
    EXPECT_EQ(w->scroll_bar->track_length(), 200);
    EXPECT_DOUBLE_EQ(w->slider_shrink, 185.0 / 96.0);
    EXPECT_EQ(w->scroll_bar->slider_length, 188);
    // Rows wrap narrower once the bar is there.
    EXPECT_EQ(w->available_width(), 200 - 120 - 2 - 15);
}

TEST_F(TextWin, DragSelectsAndCopies) {
    WM_TEXT_WIN* w = window(10, 10, 189, 129, 20, 7, true);
    w->add_text("ab", nullptr, &BLACK, false, true);
    w->add_text("cd", nullptr, &BLACK, false, true);
    w->add_text("efgh", nullptr, &BLACK, false, true);
    h.frame();
    // Press on "a", drag to "d" on the next row, release: the selection
    // stays.
    const INT_S16 ax = static_cast<INT_S16>(w->x + w->left_margin + 1);
    const INT_S16 dx = static_cast<INT_S16>(w->x + w->left_margin + width_of(w, "c") + 1);
    h.mouse_move(ax, row_y(w, 0));
    h.mouse_down(1);
    h.frame();
    h.mouse_move(dx, row_y(w, 1));
    h.frame();
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(w->selection_start_row, 0);
    EXPECT_EQ(w->selection_start_column, 0);
    EXPECT_EQ(w->selection_end_row, 1);
    EXPECT_EQ(w->selection_end_column, 1);
    char small[4], large[7];
    w->copy_selection(small, sizeof small);
    EXPECT_STREQ(small, "ab ");
    w->copy_selection(large, sizeof large);
    EXPECT_STREQ(large, "ab cd ");
    w->copy_selection(nullptr, 10); // does nothing

    // A selected character is a cell filled in the row's colour.
    h.frame();
    EXPECT_EQ(h.pixel(static_cast<INT_S16>(w->x + w->left_margin), row_y(w, 0)), BLACK);

    // Dragging backwards within a row orders the columns.
    h.mouse_move(static_cast<INT_S16>(w->x + w->left_margin + width_of(w, "efg") + 1), row_y(w, 2));
    h.mouse_down(1);
    h.frame();
    h.mouse_move(static_cast<INT_S16>(w->x + w->left_margin + width_of(w, "e") + 1), row_y(w, 2));
    h.frame();
    h.mouse_up(1);
    h.frame();
    w->copy_selection(large, sizeof large);
    EXPECT_STREQ(large, "fgh ");

    // A press and release at one point is a click: the selection goes.
    h.click(ax, row_y(w, 0), 1);
    EXPECT_EQ(w->selection_start_row, -1);
    w->copy_selection(large, sizeof large);
    EXPECT_STREQ(large, "");
}

int clicks = 0;
std::string clicked;
int on_click(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void*) {
    ++clicks;
    clicked = static_cast<WM_TEXT_WIN*>(object)->clicked_attachment;
    return WM_RESULT_HANDLED;
}

TEST_F(TextWin, ClicksReportAttachedStrings) {
    clicks = 0;
    WM_TEXT_WIN* w = window(10, 10, 189, 129, 20, 7, false, on_click);
    w->add_text("plain", nullptr, &BLACK, false, true);
    w->add_text("link", "https://example.org", &BLUE, false, true);
    h.frame();
    const INT_S16 px = static_cast<INT_S16>(w->x + 20);
    h.click(px, row_y(w, 0), 1);
    EXPECT_EQ(clicks, 0);
    h.click(px, row_y(w, 1), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked, "https://example.org");
    EXPECT_EQ(w->clicked_attachment, nullptr);
    EXPECT_EQ(w->left_click, 1);

    // Not selectable: a drag is a click as well.
    h.mouse_move(px, row_y(w, 1));
    h.mouse_down(1);
    h.frame();
    h.mouse_move(static_cast<INT_S16>(px + 30), row_y(w, 1));
    h.frame();
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(w->selection_start_row, -1);

    // Released outside: reported once the pointer is back inside with the
    // buttons up.
    h.mouse_move(px, row_y(w, 1));
    h.mouse_down(1);
    h.frame();
    h.mouse_move(5, 5);
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(clicks, 2);
    h.mouse_move(px, row_y(w, 1));
    h.frame();
    EXPECT_EQ(clicks, 3);
}

TEST_F(TextWin, DraggingPastTheEdgesScrolls) {
    WM_TEXT_WIN* w = window(10, 10, 189, 109, 50, 7, true);
    for (int i = 0; i < 10; ++i) w->add_text("row", nullptr, &BLACK, false, true);
    ASSERT_NE(w->scroll_bar, nullptr);
    h.frame();
    h.mouse_move(40, row_y(w, 2));
    h.mouse_down(1);
    h.frame();
    // Above the first shown row: one row back per pass.
    h.mouse_move(40, static_cast<INT_S16>(w->y + 2));
    h.frames(3);
    EXPECT_EQ(w->scroll_position.get_value(), 3);
    h.mouse_move(40, static_cast<INT_S16>(w->y + w->height - 3));
    h.frames(2);
    EXPECT_EQ(w->scroll_position.get_value(), 1);
    h.mouse_up(1);
    h.frame();
}

TEST_F(TextWin, DrawsTheShownRowsInTheirColour) {
    WM_TEXT_WIN* w = window(10, 10, 189, 109, 50);
    for (int i = 0; i < 6; ++i) w->add_text(i == 5 ? "newest" : "old", nullptr, i == 5 ? &BLUE : &BLACK, false, true);
    h.frames(2);
    // The view shows the newest four rows; the last one in blue.
    EXPECT_GT(h.count(17, row_y(w, 3) - 10, 150, row_y(w, 3) + 10, BLUE), 0);
    EXPECT_EQ(h.count(17, 17, 150, row_y(w, 2) + 10, BLUE), 0);
    // Nothing of the text outside the window.
    EXPECT_EQ(h.count(0, 111, 199, 139, BLACK), 0);
    // Scrolled back to the top, the newest row is out of view.
    w->scroll_position.set_value(w->scroll_position.get_maximum());
    w->show(false);
    h.frames(2);
    EXPECT_EQ(h.count(11, 11, 170, 108, BLUE), 0);
}

TEST_F(TextWin, LoadsTextFiles) {
    TEMP_HOME home;
    TEMP_DIR dir;
    const std::string text = "first line\r\nsecond\r\n\r\nlast";
    ASSERT_TRUE(write_file_bytes(dir.file("readme.txt"), std::vector<unsigned char>(text.begin(), text.end())));
    FOLDER folder;
    ASSERT_TRUE(folder.set_native(dir.path().c_str()));
    WM_TEXT_WIN* w = window(0, 0, 199, 139, 20);
    EXPECT_TRUE(w->load_file(&folder, "readme.txt", &BLACK));
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"first line", "second", "", "last"}));
    EXPECT_FALSE(w->load_file(&folder, "missing.txt", &BLACK));
    EXPECT_EQ(w->line_count, 4);
}

TEST_F(TextWin, RecordsBuildWhatTheExplicitArgumentsBuild) {
    const COLOUR active = 0xFF00FF00, back = 0xFF404040, fore = 0xFFC0C0C0;
    WM_TEXT_WIN_SETTINGS settings;
    settings.x1 = 10;
    settings.y1 = 10;
    settings.x2 = 109;
    settings.y2 = 69;
    settings.extra_margin = 3;
    settings.capacity = 6;
    settings.scroll_bar_width = 9;
    settings.scroll_bar_active_colour = &active;
    settings.scroll_bar_background_colour = &back;
    settings.scroll_bar_foreground_colour = &fore;
    settings.selectable = true;
    WM_TEXT_WIN* from_record = new WM_TEXT_WIN(settings);
    h.wm().screens[0]->add_child(from_record, false);
    WM_TEXT_WIN* positional = new WM_TEXT_WIN(10, 10, 109, 69, 3, 6, 9, &active, &back, &fore, true, true, nullptr,
                                              0, nullptr);
    h.wm().screens[0]->add_child(positional, false);
    for (WM_TEXT_WIN* w : {from_record, positional}) {
        EXPECT_EQ(w->left_margin, w->frame_width(1) + 3);
        EXPECT_EQ(w->bottom_margin, w->frame_width(1) + 3);
        EXPECT_EQ(w->style, TEXT_WIN_SUNKEN_BORDER | TEXT_WIN_LEFT);
        EXPECT_EQ(w->frame_mask, FRAME_EDGES);
        EXPECT_EQ(w->capacity, 6);
        EXPECT_EQ(w->selectable, 1);
        EXPECT_EQ(w->font_id, h.screen().font_index);
        EXPECT_EQ(w->scrollbar_style.scrollbar_slider_width, 9);
        EXPECT_EQ(w->scrollbar_style.active_colour, active);
        EXPECT_EQ(w->scrollbar_style.fg_colour, fore);
        EXPECT_EQ(w->width, 100);
        EXPECT_EQ(w->height, 60);
    }

    // setup from a record: -1 margins and sizes stand for the defaults.
    WM_TEXT_WIN_SETUP values;
    values.x1 = 0;
    values.y1 = 0;
    values.x2 = 79;
    values.y2 = 39;
    values.capacity = 3;
    values.background_colour = &BLUE;
    from_record->setup(values);
    positional->setup(0, 0, 79, 39, 3, false, &BLUE, nullptr, 255, -1, -1, 0, 0, nullptr, -1, -1, -1, -1);
    for (WM_TEXT_WIN* w : {from_record, positional}) {
        EXPECT_EQ(w->left_margin, w->frame_width(1) + 5);
        EXPECT_EQ(w->top_margin, w->frame_width(1) + 5);
        EXPECT_EQ(w->glyph_height, h.screen().font_height);
        EXPECT_EQ(w->background_colour, BLUE);
        EXPECT_EQ(w->second_colour, COLOUR_INVISIBLE);
        EXPECT_EQ(w->selectable, 0);
        EXPECT_EQ(w->capacity, 3);
        EXPECT_EQ(w->width, 80);
    }
}

} // namespace
