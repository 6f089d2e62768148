// The on-screen keyboard: its layouts, the keys typing into the shared
// keyboard input one frame after they fire, the shift, caps and Ext states,
// and the highlight that the arrow keys move.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "dialogs/keyboard.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const COLOUR FACE = 0xFF3060C0, TEXT = 0xFFFFFF00;

class KeyboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    WM_STYLE_SET keys;
    KEYBOARD reader;

    void SetUp() override {
        keys.shading_type = 4;
        keys.shading_flags = 0x0F;
        keys.drawing_flags = ssf_draw_border;
        keys.bg_colour = FACE;
        keys.fg_colour = TEXT;
        keys.font_id = 10;
        keys.font_x_sz = 8;
        keys.font_y_sz = 10;
        reader.set_buffer_size(0);
        reader.set_buffer_size(16);
        reader.get_key();
    }

    WM_KEYBOARD* make(WM_HARNESS& h, const KEYBOARD_LAYOUT* layout, INT_U8 notify = 2) {
        WM_KEYBOARD* board =
            new WM_KEYBOARD(0, 0, static_cast<INT_S16>(h.screen().width - 1),
                            static_cast<INT_S16>(h.screen().height - 1), &keys, layout, notify, 0, 0);
        h.wm().screens[0]->add_child(board, false);
        h.wm().screens[0]->invalidate();
        h.frame();
        return board;
    }

    // Clicks a key (press, frame, release, frame): with notify 2 it fires on
    // the release.
    static void press(WM_HARNESS& h, WM_BUTTON* key) {
        ASSERT_NE(key, nullptr);
        h.click(static_cast<INT_S16>(key->x + key->width / 2), static_cast<INT_S16>(key->y + key->height / 2), 1);
    }

    // Everything the keyboard input holds now.
    std::string typed() {
        std::string s;
        while (INT_U8 c = reader.get_char()) s.push_back(static_cast<char>(c));
        return s;
    }
};

TEST_F(KeyboardTest, LayoutTablesHaveOneByteForEveryKey) {
    // Each row's table is read for key_count bytes, a zero among them a
    // hidden key; the tables end where the next row begins.
    struct EXPECTED {
        const KEYBOARD_LAYOUT* layout;
        INT_S16 rows;
        INT_S16 counts[5];
    };
    for (const EXPECTED& e : {EXPECTED{&keyboard_layout_compact, 4, {10, 11, 9, 3, 0}},
                              EXPECTED{&keyboard_layout_pc, 5, {14, 15, 13, 14, 7}}}) {
        ASSERT_EQ(e.layout->row_count, e.rows);
        for (int r = 0; r < e.rows; ++r) {
            EXPECT_EQ(e.layout->rows[r].key_count, e.counts[r]);
            for (int state = 0; state < 4; ++state) {
                const char* t = e.layout->keys[state][r];
                ASSERT_NE(t, nullptr);
                // The literal's own terminator follows the last key.
                EXPECT_EQ(t[e.counts[r]], 0) << "state " << state << " row " << r;
            }
        }
    }
    // The PC layout's hidden keys and a few bytes given by value.
    const KEYBOARD_LAYOUT& pc = keyboard_layout_pc;
    EXPECT_EQ(pc.keys[0][1][14], 0);
    EXPECT_EQ(pc.keys[0][3][13], 0);
    EXPECT_EQ(pc.keys[0][4][1], 0);
    EXPECT_EQ(pc.keys[0][4][3], 0);
    EXPECT_EQ(static_cast<INT_U8>(pc.keys[1][0][3]), 0xA3);
    EXPECT_EQ(pc.keys[0][2][0], KEY_BYTE_CAPS);
    EXPECT_EQ(pc.keys[0][2][1], 'a');
    EXPECT_EQ(static_cast<INT_U8>(pc.keys[3][3][10]), 0xFE);
    EXPECT_EQ(keyboard_layout_compact.keys[3][1][10], '\n');
}

TEST_F(KeyboardTest, KeysTypeIntoTheKeyboardInputOneFrameLater) {
    WM_HARNESS h(320, 120);
    WM_KEYBOARD* board = make(h, &keyboard_layout_pc);
    WM_BUTTON* q = board->key_at(1, 1);
    ASSERT_STREQ(q->caption, "q");
    h.mouse_move(static_cast<INT_S16>(q->x + 3), static_cast<INT_S16>(q->y + 3));
    h.mouse_down(1);
    h.frame();
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(board->pending_char, 'q') << "fired on release, not yet delivered";
    EXPECT_EQ(typed(), "");
    h.frame();
    EXPECT_EQ(typed(), "q");
    EXPECT_EQ(board->pending_char, 0);

    // Return gives key code 13 and a line feed in the same frame; backspace
    // and tab give their code as key and as character.
    struct CASE {
        INT_S16 column, row;
        INT_S32 key;
        const char* chars;
    };
    for (const CASE& c : {CASE{12, 2, 13, "\n"}, CASE{13, 0, 8, "\b"}, CASE{0, 1, 9, "\t"}, CASE{4, 4, 37, ""},
                          CASE{12, 3, 38, ""}, CASE{6, 4, 39, ""}}) {
        press(h, board->key_at(c.column, c.row));
        // The arrows are taken by the keyboard itself when they arrive; read
        // the key in the delivering frame's place instead.
        board->process_input();
        EXPECT_EQ(reader.get_key(), c.key);
        EXPECT_EQ(typed(), c.chars);
    }
}

TEST_F(KeyboardTest, ShiftLatchesForOneCharacterAndCancelsCapsLock) {
    WM_HARNESS h(320, 120);
    WM_KEYBOARD* board = make(h, &keyboard_layout_pc);
    WM_BUTTON* shift = board->key_at(0, 3);
    WM_BUTTON* caps = board->key_at(0, 2);
    WM_BUTTON* a = board->key_at(1, 2);
    ASSERT_STREQ(shift->caption, "SHIFT");
    ASSERT_STREQ(caps->caption, "CAPS");

    press(h, shift);
    EXPECT_STREQ(a->caption, "A");
    EXPECT_EQ(shift->active, 1) << "the toggle is drawn active";
    h.frame();
    EXPECT_EQ(reader.get_key(), 160);
    press(h, a);
    h.frame();
    EXPECT_EQ(typed(), "A");
    EXPECT_EQ(board->shift, 0);
    EXPECT_STREQ(a->caption, "a");
    h.frame();
    EXPECT_EQ(shift->active, 0) << "asked again at the key's next input pass";

    press(h, caps);
    h.frame();
    EXPECT_EQ(reader.get_key(), 20);
    EXPECT_STREQ(a->caption, "A");
    press(h, shift);
    EXPECT_STREQ(a->caption, "a") << "shift under caps lock shows the plain table";
    h.frame();
    press(h, a);
    h.frame();
    EXPECT_EQ(typed(), "a");
    EXPECT_STREQ(a->caption, "A") << "the caps table is back";
    EXPECT_EQ(board->caps, 1);
}

TEST_F(KeyboardTest, ExtShowsTheAccentedLettersAndHiddenKeysStayHidden) {
  {
    WM_HARNESS h(320, 120);
    WM_KEYBOARD* board = make(h, &keyboard_layout_pc);
    WM_BUTTON* ext = board->key_at(0, 4);
    press(h, ext);
    EXPECT_EQ(static_cast<INT_U8>(board->key_at(1, 1)->caption[0]), 0xE0);
    EXPECT_EQ(static_cast<INT_U8>(board->key_at(10, 3)->caption[0]), 0xFE);
    EXPECT_STREQ(board->key_at(1, 0)->caption, "1") << "the digits stay";
    press(h, board->key_at(1, 1));
    h.frame();
    EXPECT_EQ(typed(), "\xE0") << "bytes above 127 reach the input unchanged";
    board->caps = 1;
    board->relabel();
    EXPECT_EQ(static_cast<INT_U8>(board->key_at(1, 1)->caption[0]), 0xC0);
    EXPECT_EQ(static_cast<INT_U8>(board->key_at(9, 3)->caption[0]), 0xDD);
    EXPECT_EQ(static_cast<INT_U8>(board->key_at(10, 3)->caption[0]), 0xFE);
    EXPECT_FALSE(board->key_at(14, 1)->visible);
    EXPECT_FALSE(board->key_at(1, 4)->visible);
    EXPECT_TRUE(board->key_at(2, 4)->visible);
    EXPECT_STREQ(board->key_at(2, 4)->caption, "Space");
    // The keys right of a hidden one keep their place.
    EXPECT_GT(board->key_at(2, 4)->x, board->key_at(0, 4)->x + board->key_at(0, 4)->width * 2 - 2);
  }
    WM_HARNESS h2(240, 80);
    WM_KEYBOARD* compact = make(h2, &keyboard_layout_compact);
    WM_BUTTON* last = compact->key_at(10, 1);
    EXPECT_FALSE(last->visible);
    compact->ext = 1;
    compact->relabel();
    EXPECT_STREQ(last->caption, "@") << "Ext gives it a character";
    EXPECT_FALSE(last->visible) << "relabelling never shows a key";
}

TEST_F(KeyboardTest, HighlightStartsOnReturnAndFollowsTheArrowKeys) {
  {
    WM_HARNESS h(320, 120);
    WM_KEYBOARD* board = make(h, &keyboard_layout_pc);
    EXPECT_EQ(board->highlight_row, 2);
    EXPECT_EQ(board->highlight_column, 12);
    EXPECT_EQ(board->key_at(12, 2)->treat_as_focused, 1);

    h.key(38); // up
    h.frame();
    EXPECT_EQ(last_key, -1) << "the arrow is taken";
    EXPECT_EQ(board->highlight_row, 1);
    EXPECT_EQ(board->highlight_column, 12);
    EXPECT_EQ(board->key_at(12, 2)->treat_as_focused, 0);
    EXPECT_EQ(board->key_at(12, 1)->treat_as_focused, 1);
    h.key(38);
    h.frame();
    h.key(38); // nothing above row 0: consumed, highlight kept
    h.frame();
    EXPECT_EQ(last_key, -1);
    EXPECT_EQ(board->highlight_row, 0);

    // Enter on the real keyboard presses the highlighted key.
    h.key_down(confirm_key);
    h.frame();
    h.key_up(confirm_key);
    h.frame();
    h.frame();
    EXPECT_EQ(typed(), "=");
  }
    // A layout without a return key starts on the first key.
    WM_HARNESS h2(240, 80);
    WM_KEYBOARD* compact = make(h2, &keyboard_layout_compact);
    EXPECT_EQ(compact->highlight_row, 3);
    EXPECT_EQ(compact->highlight_column, 2);
    compact->set_return_enabled(false);
    EXPECT_FALSE(compact->is_return_enabled());
    compact->set_return_enabled(true);
    EXPECT_TRUE(compact->is_return_enabled());
}

TEST_F(KeyboardTest, RowsShareTheHeightAndKeysTheirRelativeWidths) {
    WM_HARNESS h(320, 120);
    WM_KEYBOARD* board = make(h, &keyboard_layout_pc);
    // Five rows of equal height.
    INT_S16 first = board->key_at(0, 0)->height;
    for (INT_S16 r = 1; r < 5; ++r) EXPECT_NEAR(board->key_at(0, r)->height, first, 1);
    // Space is three times as wide as the Ext key.
    EXPECT_NEAR(board->key_at(2, 4)->width, 3 * board->key_at(0, 4)->width, 4);
    // Each key draws its face and its caption inside the keyboard.
    WM_BUTTON* w = board->key_at(2, 1);
    INT_S32 face = h.count(w->x, w->y, static_cast<INT_S16>(w->x + w->width - 1),
                           static_cast<INT_S16>(w->y + w->height - 1), FACE);
    EXPECT_GT(face, w->width * w->height / 3);
    int ink = 0;
    for (INT_S16 py = w->y; py < w->y + w->height; ++py)
        for (INT_S16 px = w->x; px < w->x + w->width; ++px) {
            COLOUR c = h.pixel(px, py);
            if (((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) > 160 && (c & 0xFF) < 120) ++ink;
        }
    EXPECT_GT(ink, 3) << "the caption in the key's text colour";
}

TEST_F(KeyboardTest, SlidePressFiresTheKeyUnderTheReleaseAndPreviewsShowCaptions) {
    WM_HARNESS h(320, 120);
    WM_KEYBOARD* board = new WM_KEYBOARD(0, 0, 319, 119, &keys, &keyboard_layout_pc, 2, 1, 1);
    h.wm().screens[0]->add_child(board, false);
    h.frame();
    WM_BUTTON* q = board->key_at(1, 1);
    WM_BUTTON* w = board->key_at(2, 1);
    EXPECT_EQ(q->slide_press, 1);
    ASSERT_NE(q->hint, nullptr) << "key preview";
    EXPECT_EQ(q->hint_while_down, 1);
    h.mouse_move(static_cast<INT_S16>(q->x + 3), static_cast<INT_S16>(q->y + 3));
    h.mouse_down(1);
    h.frame();
    EXPECT_EQ(q->down, 1);
    h.mouse_move(static_cast<INT_S16>(w->x + 3), static_cast<INT_S16>(w->y + 3));
    h.frame();
    EXPECT_EQ(q->down, 0) << "left behind";
    EXPECT_EQ(w->down, 1) << "pressed by sliding onto it";
    h.mouse_up(1);
    // The release, the preview closing (the open preview takes the input
    // meanwhile), the delivery.
    h.frames(3);
    EXPECT_EQ(typed(), "w");
}

TEST_F(KeyboardTest, RowsOfMoreThanFifteenKeysGetFifteenButtons) {
    KEYBOARD_LAYOUT wide = {};
    wide.row_count = 1;
    wide.rows[0].key_count = 17;
    for (int i = 0; i < 15; ++i) wide.rows[0].widths[i] = 1;
    for (int i = 0; i < KEY_LABEL_COUNT; ++i) wide.labels[i] = "";
    const char* letters = "abcdefghijklmnopq";
    for (int s = 0; s < 4; ++s) wide.keys[s][0] = letters;
    WM_HARNESS h(200, 20);
    WM_KEYBOARD* board = make(h, &wide);
    EXPECT_EQ(board->grid->rows[0]->cell_count, 15);
    EXPECT_STREQ(board->key_at(14, 0)->caption, "o");
    EXPECT_EQ(board->key_at(15, 0), nullptr);
    board->relabel();
}

} // namespace
