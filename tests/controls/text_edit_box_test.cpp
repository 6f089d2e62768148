// Multi-line text edits through the window-manager harness: line building
// and wrapping, the scroll range, typed line feeds, the line keys, hit
// testing, drawing, and loading and saving text files.
#include "test_support.h"
#include "wm_harness.h"

#include "controls/text_edit_box.h"
#include "foundation/folder.h"
#include "graphics/font.h"
#include "host/host.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

struct FONTS : ::testing::Environment {
    void SetUp() override {
        load_builtin_fonts = 1;
        font_system_start();
    }
    void TearDown() override { font_system_stop(); }
};
const ::testing::Environment* const fonts = ::testing::AddGlobalTestEnvironment(new FONTS);

const COLOUR INK = 0xFFFFFFFF;
const COLOUR PAPER = 0xFF203010;
const COLOUR CURSOR = 0xFFFF2020;

struct EVENTS {
    int calls = 0;
};

int count_event(WM_SCREEN_OBJECT*, PTR_INT_CAST, void* user) {
    ++static_cast<EVENTS*>(user)->calls;
    return 0;
}

// A box at (10, 10) with 10-pixel glyphs and no gaps, on a 200 x 100 screen.
struct BOX_FIXTURE {
    WM_HARNESS h{200, 100, 1, 20};
    EVENTS events;
    WM_TEXT_EDIT_BOX* box = nullptr;

    BOX_FIXTURE(const char* initial, INT_S16 width = 150, INT_S16 height = 25, INT_S16 max_length = 200) {
        reset_text_edit_globals();
        WM_TEXT_EDIT_BOX_SETTINGS settings;
        settings.x = 10;
        settings.y = 10;
        settings.width = width;
        settings.height = height;
        settings.maximum_length = max_length;
        settings.text = initial;
        settings.text_colour = &INK;
        settings.background_colour = &PAPER;
        settings.glyph_width = settings.glyph_height = 10;
        settings.left_gap = settings.right_gap = settings.top_gap = settings.bottom_gap = 0;
        settings.callback = count_event;
        settings.user_data = &events;
        box = new WM_TEXT_EDIT_BOX(settings);
        box->cursor_colour = CURSOR;
        h.wm().screens[0]->add_child(box, false);
        h.frame();
        focus_object = box;
        h.frame();
    }
    ~BOX_FIXTURE() { reset_text_edit_globals(); }
    std::string text() const { return box->text.c_str(); }
    std::vector<std::string> shown_lines() const {
        std::vector<std::string> out;
        for (const TEXT_EDIT_LINE& l : box->lines) out.push_back(std::string(box->text.c_str() + l.start, l.length));
        return out;
    }
    void key(INT_S32 vk) {
        h.key(vk);
        h.frame();
    }
    void with_control(INT_S32 vk) {
        h.key_down(VK_LCONTROL);
        h.key(vk);
        h.frame();
        h.key_up(VK_LCONTROL);
    }
    INT_S16 width_of(const char* s, INT_S32 n = -1) { return h.screen().text_width(box->font_id, 10, 10, s, n, false); }
};

TEST(TextEditBox, LinesFollowLineFeedsAndSetTheScrollRange) {
    BOX_FIXTURE f("a\nb\nc");
    EXPECT_EQ(f.shown_lines(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.box->line_height, 10);
    EXPECT_EQ(f.box->visible_height, 25);
    EXPECT_EQ(f.box->scroll.get_maximum(), 15);
    // A short text scrolls nowhere.
    f.box->set_text("one");
    EXPECT_EQ(f.box->lines.size(), 1u);
    EXPECT_EQ(f.box->scroll.get_maximum(), 0);
    f.box->scroll.set_value(40);
    EXPECT_EQ(f.box->scroll.get_value(), 0);
}

TEST(TextEditBox, WrapsAtTheLastSpaceThatFitsOrAtTheCharacterThatDoesNot) {
    BOX_FIXTURE f("", 60);
    const INT_S32 avail = 60 - 1;
    // No spaces: the first line holds the characters that fit.
    f.box->set_text("abcdefghijklmnopqrstuvwxyz");
    INT_S32 fit = 0;
    while (fit < 26 && f.width_of("abcdefghijklmnopqrstuvwxyz", fit) < avail) ++fit;
    ASSERT_LT(fit, 26);
    ASSERT_GE(f.box->lines.size(), 2u);
    EXPECT_EQ(f.box->lines[0].length, fit);
    EXPECT_EQ(f.box->lines[1].start, f.box->lines[0].length);
    // With spaces: the break comes after the last space that fits, the
    // spaces staying at the end of the first line.
    f.box->set_text("ab cd  efghijklmnopq");
    ASSERT_GE(f.box->lines.size(), 2u);
    EXPECT_EQ(f.shown_lines()[0], "ab cd  ");
    EXPECT_EQ(f.box->lines[1].start, 7);
}

TEST(TextEditBox, ALineFeedBeyondTheMaximumIsDroppedButNotified) {
    BOX_FIXTURE f("abc", 150, 25, 3);
    f.box->notify_changes = 1;
    f.box->cursor = 3;
    f.h.type("\r");  // Enter's character arrives as a line feed
    f.h.frame();
    EXPECT_EQ(f.text(), "abc");
    EXPECT_EQ(f.events.calls, 1);
    f.box->set_max_length(10);
    f.h.type("\rd");
    f.h.frames(3);
    EXPECT_EQ(f.text(), "abc\nd");
    EXPECT_EQ(f.shown_lines(), (std::vector<std::string>{"abc", "d"}));
    EXPECT_EQ(f.box->cursor, 5);
}

TEST(TextEditBox, LineKeysMoveTheCursorAndTheScroll) {
    BOX_FIXTURE f("first line\nab\nthird\nfourth\nfifth");
    // Control+End: the end of the text, the scroll at its maximum.
    f.with_control(VK_END);
    EXPECT_EQ(f.box->cursor, f.box->text.length());
    EXPECT_EQ(f.box->scroll.get_value(), f.box->scroll.get_maximum());
    EXPECT_GT(f.box->scroll.get_maximum(), 0);
    // Control+Home, then Up on the first line: the top, cursor unmoved.
    f.with_control(VK_HOME);
    EXPECT_EQ(f.box->cursor, 0);
    f.box->scroll.set_value(20);
    f.box->cursor = 3;
    f.h.frame();
    f.key(VK_UP);
    EXPECT_EQ(f.box->scroll.get_value(), 0);
    EXPECT_EQ(f.box->cursor, 3);
    // Down from column 8 into a line of length 2: that line's end.
    f.box->cursor = 8;
    f.h.frame();
    f.key(VK_DOWN);
    EXPECT_EQ(f.box->cursor, 13);
    // End and Home within the line.
    f.key(VK_HOME);
    EXPECT_EQ(f.box->cursor, 11);
    f.key(VK_END);
    EXPECT_EQ(f.box->cursor, 13);
    // Page Down to the last line keeps it in view.
    f.key(VK_NEXT);
    f.key(VK_NEXT);
    EXPECT_EQ(f.box->cursor, 27);
    EXPECT_LE((f.box->cursor_line + 1) * 10 - f.box->scroll.get_value(), 25);
    f.key(VK_PRIOR);
    f.key(VK_PRIOR);
    f.key(VK_PRIOR);
    EXPECT_EQ(f.box->cursor, 0);
    EXPECT_EQ(f.box->scroll.get_value(), 0);
    // The box keeps no selection.
    f.h.key_down(VK_LSHIFT);
    f.key(VK_RIGHT);
    f.h.key_up(VK_LSHIFT);
    EXPECT_FALSE(f.box->has_selection());
}

TEST(TextEditBox, PointsMapToCharactersOfTheirLine) {
    BOX_FIXTURE f("hello\nworld");
    const INT_S16 w_h = f.width_of("h");
    // Inside the first character of the second line: after it.
    EXPECT_EQ(f.box->index_at(static_cast<INT_S16>(10 + w_h / 2), 15 + 10), 7);
    // At or left of the text's left edge: the line's start.
    EXPECT_EQ(f.box->index_at(10, 25), 6);
    EXPECT_EQ(f.box->index_at(2, 25), 6);
    // Below the last line: 0.
    EXPECT_EQ(f.box->index_at(20, 90), 0);
    // A click places the cursor there.
    f.h.click(static_cast<INT_S16>(10 + w_h / 2), 25, 1);
    f.h.click(static_cast<INT_S16>(10 + w_h / 2), 25, 1);
    EXPECT_EQ(f.box->cursor, 7);
}

TEST(TextEditBox, PastedLineFeedsStayAndCarriageReturnsGo) {
    BOX_FIXTURE f("");
    host_backend()->clipboard_set("one\r\ntwo\tthree");
    f.h.key_down(VK_LCONTROL);
    f.h.type("\x16");
    f.h.frame();
    f.h.key_up(VK_LCONTROL);
    f.h.frame();
    EXPECT_EQ(f.text(), "one\ntwothree");
}

TEST(TextEditBox, DrawsEachLineAtItsHeightAndTheCursorInItsLine) {
    BOX_FIXTURE f("ab\ncd\nef\ngh\nij", 150, 40);
    f.box->cursor = 4;
    f.box->show(false);
    f.h.frame();
    // Ink in the rows of each line, none below the box.
    EXPECT_GT(f.h.count(10, 10, 159, 19, INK), 0);
    EXPECT_GT(f.h.count(10, 20, 159, 29, INK), 0);
    EXPECT_GT(f.h.count(10, 30, 159, 39, INK), 0);
    EXPECT_EQ(f.h.count(0, 50, 199, 99, INK), 0);
    EXPECT_EQ(f.box->scroll.get_maximum(), 20);
    // The cursor after "c" on the second line.
    const INT_S16 cx = static_cast<INT_S16>(10 + f.width_of("c"));
    EXPECT_EQ(f.h.count(cx, 20, cx, 29, CURSOR), 10);
    EXPECT_EQ(f.h.count(10, 10, 159, 49, CURSOR), 10);
    // Scrolled by a line: the second line moves to the top.
    f.box->scroll.set_value(10);
    f.h.frames(2);
    EXPECT_EQ(f.box->drawn_scroll, 10);
    EXPECT_EQ(f.h.count(cx, 10, cx, 19, CURSOR), 10);
}

TEST(TextEditBox, ARecordGivesHeightAndSpacingAsTheArgumentsDo) {
    WM_HARNESS h{200, 100};
    reset_text_edit_globals();
    WM_TEXT_EDIT_BOX_SETTINGS settings;
    settings.width = 150;
    settings.height = 60;
    settings.maximum_length = 50;
    settings.text = "one\ntwo";
    settings.glyph_width = settings.glyph_height = 10;
    settings.line_spacing = -4;
    WM_TEXT_EDIT_BOX* from_record = new WM_TEXT_EDIT_BOX(settings);
    h.wm().screens[0]->add_child(from_record, false);
    WM_TEXT_EDIT_BOX* positional = new WM_TEXT_EDIT_BOX(0, 0, 150, 60, 50, "one\ntwo", nullptr, nullptr, -1, 10, 10,
                                                        -1, -1, -1, -1, -4, nullptr, 0, nullptr);
    h.wm().screens[0]->add_child(positional, false);
    for (WM_TEXT_EDIT_BOX* b : {from_record, positional}) {
        EXPECT_EQ(b->height, 60);
        EXPECT_EQ(b->line_spacing, 0) << "a negative spacing counts as none";
        EXPECT_EQ(b->line_height, 10);
        EXPECT_EQ(b->lines.size(), 2u);
        EXPECT_EQ(b->is_password(), false);
    }
    EXPECT_EQ(from_record->scroll.get_maximum(), positional->scroll.get_maximum());
    reset_text_edit_globals();
}

class TextEditBoxFiles : public ::testing::Test {
protected:
    TEMP_DIR dir;
    FOLDER folder;
    void SetUp() override { ASSERT_TRUE(folder.set_native(dir.path().c_str())); }
    std::string path(const char* name) const { return dir.file(name); }
    static void write(const std::string& p, const std::string& text) {
        ASSERT_TRUE(write_file_bytes(p, std::vector<unsigned char>(text.begin(), text.end())));
    }
};

TEST_F(TextEditBoxFiles, LoadingAppendsALineFeedToEveryLine) {
    write(path("two.txt"), "first\r\nsecond");
    BOX_FIXTURE f("");
    ASSERT_TRUE(f.box->load_text(&folder, "two.txt", false));
    EXPECT_EQ(f.text(), "first\nsecond\n");
    EXPECT_EQ(f.box->lines.size(), 3u);
    ASSERT_TRUE(f.box->load_text(&folder, "two.txt", true));
    EXPECT_EQ(f.text(), "first\nsecond\nfirst\nsecond\n");
    // A missing file changes nothing; a long file is cut to the maximum.
    EXPECT_FALSE(f.box->load_text(&folder, "missing.txt", false));
    EXPECT_EQ(f.text(), "first\nsecond\nfirst\nsecond\n");
    f.box->set_max_length(8);
    ASSERT_TRUE(f.box->load_text(&folder, "two.txt", false));
    EXPECT_EQ(f.text(), "first\nse");
}

TEST_F(TextEditBoxFiles, SavedTextRoundTripsWithCrLfLineEnds) {
    BOX_FIXTURE f("alpha\nbeta gamma\n\nend");
    ASSERT_TRUE(f.box->save_text(&folder, "out.txt"));
    EXPECT_EQ(read_file_text(path("out.txt")), "alpha\r\nbeta gamma\r\n\r\nend");
    WM_TEXT_EDIT_BOX* g = f.box;
    g->set_text("");
    ASSERT_TRUE(g->load_text(&folder, "out.txt", false));
    EXPECT_EQ(std::string(g->text.c_str()), "alpha\nbeta gamma\n\nend\n");
    // Saving over it replaces it whole and keeps its mode; nothing else is
    // left in the folder.
    ASSERT_EQ(chmod(path("out.txt").c_str(), 0600), 0);
    g->set_text("new");
    ASSERT_TRUE(g->save_text(&folder, "out.txt"));
    EXPECT_EQ(read_file_text(path("out.txt")), "new");
    struct stat st;
    ASSERT_EQ(stat(path("out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out.txt"}));
    // No folder to write in: false.
    FOLDER missing(dir.file("nowhere").c_str());
    EXPECT_FALSE(g->save_text(&missing, "x.txt"));
}

TEST_F(TextEditBoxFiles, AFailedSaveKeepsTheOldFile) {
    write(path("keep.txt"), "old contents");
    std::string big(4000, 'x');
    BOX_FIXTURE f("", 150, 25, 5000);
    f.box->set_text(big.c_str());
    // Writes past 1 KiB fail, as on a full disk.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved_ok = f.box->save_text(&folder, "keep.txt");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(read_file_text(path("keep.txt")), "old contents");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"keep.txt"}));
}

} // namespace
