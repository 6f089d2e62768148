// Single-line text edits driven as a user would through the window-manager
// harness: typing, selection, word moves, filters, the clipboard, the
// maximum length, password display, drawing and the on-screen keyboard link.
#include "wm_harness.h"

#include "controls/dialog.h"
#include "controls/keyboard_dialog.h"
#include "controls/text_edit.h"
#include "foundation/vexo_string.h"
#include "graphics/font.h"
#include "host/host.h"
#include "platform/input.h"
#include "platform/system_info.h"
#include "wm/style_set.h"
#include "wm/wm_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The built-in fonts, so that widths are real glyph advances.
struct FONTS : ::testing::Environment {
    void SetUp() override {
        load_builtin_fonts = 1;
        font_system_start();
    }
    void TearDown() override { font_system_stop(); }
};
const ::testing::Environment* const fonts = ::testing::AddGlobalTestEnvironment(new FONTS);

const COLOUR INK = 0xFFFFFFFF;
const COLOUR PAPER = 0xFF102040;
const COLOUR CURSOR = 0xFFFF2020;
const COLOUR SELECTION = 0xFF20C020;

struct EVENTS {
    int calls = 0;
    int enter_calls = 0;
    std::string last_text;
};

int record_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void* user) {
    EVENTS* e = static_cast<EVENTS*>(user);
    WM_TEXT_EDIT* edit = static_cast<WM_TEXT_EDIT*>(object);
    ++e->calls;
    if (edit->enter_pressed) ++e->enter_calls;
    e->last_text = edit->text.c_str();
    return 0;
}

void set_clipboard(const char* text) { host_backend()->clipboard_set(text); }

std::string clipboard() {
    char* t = host_backend()->clipboard_get();
    std::string s = t ? t : "";
    free(t);
    return s;
}

void set_hardware_keyboard(INT_U8 present) {
    SYS_INFO info;
    memset(&info, 0, sizeof info);
    get_sys_info(&info);
    info.hardware_keyboard = present;
    set_sys_info(&info);
    free_sys_info(&info);
}

// One edit at (10, 5), 180 wide, on a 200 x 40 screen.
struct EDIT_FIXTURE {
    WM_HARNESS h{200, 40, 1, 20};
    EVENTS events;
    WM_TEXT_EDIT* edit = nullptr;

    explicit EDIT_FIXTURE(const char* initial = "", INT_S16 max_length = 20, INT_U16 flags = 0,
                          INT_S16 width = 180) {
        reset_text_edit_globals();
        set_hardware_keyboard(1);
        WM_TEXT_EDIT_SETTINGS settings;
        settings.x = 10;
        settings.y = 5;
        settings.width = width;
        settings.maximum_length = max_length;
        settings.text = initial;
        settings.text_colour = &INK;
        settings.background_colour = &PAPER;
        settings.left_gap = settings.right_gap = settings.top_gap = settings.bottom_gap = 2;
        settings.callback = record_event;
        settings.user_data = &events;
        edit = new WM_TEXT_EDIT(settings);
        edit->flags |= flags;
        edit->cursor_colour = CURSOR;
        edit->selection_colour = SELECTION;
        h.wm().screens[0]->add_child(edit, false);
        h.frame();
    }
    ~EDIT_FIXTURE() {
        set_sys_info(nullptr);
        reset_text_edit_globals();
    }
    std::string text() const { return edit->text.c_str(); }
    // A click inside the edit: the first one gives it the focus.
    void click_at(INT_S16 px) { h.click(px, 15, 1); }
    void focus_at_end() {
        click_at(12);
        h.key(VK_END);
        h.frame();
    }
    // One character per frame, as the edit takes them.
    void type(const char* s) {
        for (const char* p = s; *p; ++p) {
            char one[2] = {*p, 0};
            h.type(one);
            h.frame();
        }
    }
    void key(INT_S32 vk) {
        h.key(vk);
        h.frame();
    }
    void with(INT_S32 modifier, INT_S32 vk) {
        h.key_down(modifier);
        h.key(vk);
        h.frame();
        h.key_up(modifier);
    }
    // Control+letter as the platform delivers it.
    void control(char letter) {
        h.key_down(VK_LCONTROL);
        char code[2] = {static_cast<char>(letter - 96), 0};
        h.type(code);
        h.frame();
        h.key_up(VK_LCONTROL);
        h.frame();
    }
};

TEST(TextEditFilters, AcceptTheirCharacterClasses) {
    struct CASE {
        WM_CHAR_FILTER filter;
        const char* accepted;
        const char* refused;
    } cases[] = {
        {is_file_name_char, "aZ09 @!#$%()+-.:;=[]_{}~", "/\\*?\"<>|,'&^`"},
        {is_number_char, "0123456789.+-", "aE, e/"},
        {is_name_char, "aZ '-\x7F", "0_.\xE9"},
        {is_word_char, "aZ'-\x7F", " 0_"},
        {is_name_or_digit_char, "aZ09 '-\x7F", "_.,"},
    };
    for (const CASE& c : cases) {
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(c.filter(static_cast<INT_U8>(*p))) << "'" << *p << "' in " << c.accepted;
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(c.filter(static_cast<INT_U8>(*p))) << "'" << *p << "' in " << c.refused;
    }
}

TEST(TextEdit, StyleSetGivesFlagsColoursFontAndGaps) {
    EDIT_FIXTURE f("");
    WM_STYLE_SET st;
    st.drawing_flags = ssf_draw_border | ssf_indent_border | ssf_icon_left | ssf_dont_resize_image;
    st.extended_flags = ssef_te_password;
    st.shading_type = 2;
    st.fg_colour = INK;
    st.bg_colour = PAPER;
    st.highlight_colour = SELECTION;
    st.active_text_colour = CURSOR;
    st.font_y_sz = 12;
    st.border_top_gap = 3;
    st.border_bottom_gap = 4;
    auto* e = new WM_TEXT_EDIT(10, 5, 100, 10, "pw", &st, record_event, 0, &f.events);
    EXPECT_EQ(e->flags, TEXT_EDIT_SUNKEN_BORDER | TEXT_EDIT_PASSWORD | TEXT_EDIT_ICON_LEFT |
                            TEXT_EDIT_DONT_RESIZE_IMAGE);
    EXPECT_EQ(e->height, 3 + 4 + 12);
    // A gap of -1 is the width of the edit's own frame style.
    EXPECT_EQ(e->left_gap, 3);
    EXPECT_EQ(e->selection_colour, SELECTION);
    EXPECT_EQ(e->cursor_colour, CURSOR);
    EXPECT_EQ(e->text_colour, INK);
    EXPECT_EQ(e->has_style, 1);
    EXPECT_EQ(e->style.highlight_colour, SELECTION);
    EXPECT_EQ(e->kind_mask & WM_KIND_TEXT_EDIT, WM_KIND_TEXT_EDIT);
    // Without style colours the selection contrasts with the text.
    WM_STYLE_SET plain;
    plain.fg_colour = 0xFF000000;
    plain.bg_colour = 0xFFFFFFFF;
    WM_TEXT_EDIT dark(0, 0, 50, 5, "", &plain, nullptr, 0, nullptr);
    EXPECT_EQ(dark.cursor_colour, 0xFF000000u);
    EXPECT_NE(dark.selection_colour, 0xFFFFFFFFu);
    // The sunken border lies on the edge, the fill inside it.
    f.h.wm().screens[0]->remove_child(f.edit, true, false);
    f.edit = e;
    f.h.wm().screens[0]->add_child(e, false);
    f.h.wm().screens[0]->invalidate();
    f.h.frames(2);
    EXPECT_NE(f.h.pixel(10, 5), PAPER);
    EXPECT_NE(f.h.pixel(109, 23), PAPER);
    EXPECT_EQ(f.h.pixel(13, 8), PAPER);
}

TEST(TextEdit, ARecordOfDefaultsBuildsWhatTheDefaultArgumentsBuild) {
    WM_HARNESS h{200, 40};
    reset_text_edit_globals();
    EVENTS events;
    WM_TEXT_EDIT_SETTINGS settings;
    settings.x = 10;
    settings.y = 5;
    settings.width = 100;
    settings.maximum_length = 8;
    settings.text = "abc";
    settings.callback = record_event;
    settings.event_id = 9;
    settings.user_data = &events;
    WM_TEXT_EDIT* from_record = new WM_TEXT_EDIT(settings);
    h.wm().screens[0]->add_child(from_record, false);
    WM_TEXT_EDIT* positional = new WM_TEXT_EDIT(10, 5, 100, 8, "abc", nullptr, nullptr, -1, -1, -1, -1, -1, -1, -1,
                                                record_event, 9, &events);
    h.wm().screens[0]->add_child(positional, false);
    for (WM_TEXT_EDIT* e : {from_record, positional}) {
        EXPECT_EQ(e->font_id, static_cast<INT_S8>(h.screen().font_index));
        EXPECT_EQ(e->glyph_height, h.screen().font_height);
        EXPECT_EQ(e->left_gap, e->frame_width(1));
        EXPECT_EQ(e->bottom_gap, e->frame_width(1));
        EXPECT_EQ(e->height, 2 * e->frame_width(1) + h.screen().font_height);
        EXPECT_EQ(e->max_length, 8);
        EXPECT_EQ(std::string(e->text.c_str()), "abc");
        EXPECT_EQ(e->event_id, 9u);
        EXPECT_EQ(e->user_data, &events);
    }
    // init from a record sets the fields again, as the positional init does.
    WM_TEXT_EDIT_SETTINGS again;
    again.width = 60;
    again.text = "xyz";
    again.left_gap = 5;
    from_record->init(again);
    positional->init(0, 0, 60, 0, "xyz", nullptr, nullptr, -1, -1, -1, 5, -1, -1, -1);
    for (WM_TEXT_EDIT* e : {from_record, positional}) {
        EXPECT_EQ(e->left_gap, 5);
        EXPECT_EQ(e->right_gap, e->frame_width(1));
        EXPECT_EQ(e->width, 60);
        EXPECT_EQ(e->max_length, 0);
        EXPECT_EQ(std::string(e->text.c_str()), "");
    }
    reset_text_edit_globals();
}

TEST(TextEdit, TypingStopsAtTheMaximumAndReplacesASelection) {
    EDIT_FIXTURE f("", 5);
    f.edit->notify_changes = 1;
    f.focus_at_end();
    f.type("abcdefg");
    EXPECT_EQ(f.text(), "abcde");
    EXPECT_EQ(f.edit->cursor, 5);
    EXPECT_EQ(f.events.calls, 5);
    // Control characters, 127 and the line feed of Enter are not typed.
    f.type("\t\x7F\x1B\n");
    EXPECT_EQ(f.text(), "abcde");
    f.control('a');
    f.type("x");
    EXPECT_EQ(f.text(), "x");
    EXPECT_EQ(f.edit->cursor, 1);
    EXPECT_FALSE(f.edit->has_selection());
    // Backspace at 0 and Delete at the end do nothing.
    f.type("\b\b");
    EXPECT_EQ(f.text(), "");
    f.key(VK_DELETE);
    EXPECT_EQ(f.text(), "");
}

TEST(TextEdit, AControlLetterThatIsNoShortcutTypesNothing) {
    EDIT_FIXTURE f("");
    f.focus_at_end();
    f.control('s');
    f.control('b');
    EXPECT_EQ(f.text(), "");
    f.type("s");
    EXPECT_EQ(f.text(), "s");
}

TEST(TextEdit, PasteMeetsTheRulesOfTypedCharacters) {
    struct CASE {
        INT_S16 max_length;
        WM_CHAR_FILTER filter;
        const char* initial;
        const char* clip;
        const char* expected;
        INT_S16 cursor;
    } cases[] = {
        {4, nullptr, "", "abcdef", "abcd", 4},
        {20, is_number_char, "", "1a2", "12", 2},
        // Control bytes, 127 and line ends never enter a single-line text,
        // whatever the filter says.
        {20, nullptr, "", "a\tb\r\nc\x7F\x01" "d", "abcd", 4},
        {6, nullptr, "xyz", "12345", "xyz123", 6},
        // The clipboard holds UTF-8: an accented letter arrives as one 8-bit
        // character, one beyond them is dropped.
        {20, nullptr, "", "caf\xC3\xA9 \xE2\x82\xAC" "1", "caf\xE9 1", 6},
    };
    for (const CASE& c : cases) {
        EDIT_FIXTURE f(c.initial, c.max_length);
        f.edit->char_filter = c.filter;
        f.focus_at_end();
        set_clipboard(c.clip);
        f.control('v');
        EXPECT_EQ(f.text(), c.expected) << c.clip;
        EXPECT_EQ(f.edit->cursor, c.cursor) << c.clip;
    }
}

TEST(TextEdit, PasteReplacesTheSelectionAndAnEmptyClipboardOnlyRemovesIt) {
    EDIT_FIXTURE f("hello", 20);
    f.focus_at_end();
    f.control('a');
    ASSERT_TRUE(f.edit->has_selection());
    set_clipboard("hi");
    f.control('v');
    EXPECT_EQ(f.text(), "hi");
    f.control('a');
    set_clipboard("");
    f.control('v');
    EXPECT_EQ(f.text(), "");
}

TEST(TextEdit, SetTextAndMaxLengthKeepCursorAndSelectionInside) {
    EDIT_FIXTURE f("", 5);
    f.edit->set_text("abcdefg");
    EXPECT_EQ(f.text(), "abcde");
    EXPECT_EQ(f.edit->cursor, 5);
    f.edit->select_all();
    f.edit->set_max_length(3);
    EXPECT_EQ(f.text(), "abc");
    EXPECT_EQ(f.edit->cursor, 3);
    EXPECT_EQ(f.edit->selection_anchor, 0);
    EXPECT_EQ(f.edit->selection_end, 3);
    f.edit->set_max_length(0);
    EXPECT_EQ(f.edit->max_length, 3);
    // A shorter text leaves no selection reaching past its end.
    f.edit->set_text("");
    EXPECT_FALSE(f.edit->has_selection());
    EXPECT_EQ(f.edit->cursor, 0);
    f.edit->set_text(nullptr);
    EXPECT_EQ(f.text(), "");
    // A negative maximum holds nothing rather than cutting to below zero.
    WM_TEXT_EDIT none(0, 0, 50, -5, "text", &INK, &PAPER, -1, -1, -1, 0, 0, 0, 0, nullptr, 0, nullptr);
    EXPECT_EQ(std::string(none.text.c_str()), "");
    EXPECT_EQ(none.cursor, 0);
    // Drawing and removal over what is left stay within the text.
    f.focus_at_end();
    f.type("\b");
    f.h.frame();
}

TEST(TextEdit, WordMovesStopBeforeSpaces) {
    EDIT_FIXTURE f("ab cd");
    f.focus_at_end();
    f.key(VK_HOME);
    ASSERT_EQ(f.edit->cursor, 0);
    const INT_S16 right[] = {2, 5, 5};
    for (INT_S16 expected : right) {
        f.with(VK_LCONTROL, VK_RIGHT);
        EXPECT_EQ(f.edit->cursor, expected);
    }
    const INT_S16 left[] = {2, 0, 0};
    for (INT_S16 expected : left) {
        f.with(VK_LCONTROL, VK_LEFT);
        EXPECT_EQ(f.edit->cursor, expected);
    }
}

TEST(TextEdit, ShiftKeysSelectFromTheAnchor) {
    EDIT_FIXTURE f("abcde");
    f.focus_at_end();
    f.key(VK_LEFT);
    f.key(VK_LEFT);
    ASSERT_EQ(f.edit->cursor, 3);
    f.with(VK_LSHIFT, VK_HOME);
    EXPECT_EQ(f.edit->selection_anchor, 3);
    EXPECT_EQ(f.edit->selection_end, 0);
    EXPECT_EQ(f.edit->cursor, 0);
    f.with(VK_LSHIFT, VK_END);
    EXPECT_EQ(f.edit->selection_anchor, 3);
    EXPECT_EQ(f.edit->selection_end, 5);
    // Shift+Left back onto the anchor leaves no empty selection.
    f.with(VK_LSHIFT, VK_LEFT);
    f.with(VK_LSHIFT, VK_LEFT);
    EXPECT_FALSE(f.edit->has_selection());
    f.with(VK_LSHIFT, VK_RIGHT);
    EXPECT_TRUE(f.edit->has_selection());
    f.key(VK_HOME);
    EXPECT_FALSE(f.edit->has_selection());
    EXPECT_EQ(f.edit->cursor, 0);
    // Delete takes the selection, the cursor moves by what stood before it.
    f.with(VK_LSHIFT, VK_END);
    f.key(VK_LEFT);
    f.with(VK_LSHIFT, VK_LEFT);
    f.with(VK_LSHIFT, VK_LEFT);
    f.key(VK_DELETE);
    EXPECT_EQ(f.text(), "abe");
    EXPECT_EQ(f.edit->cursor, 2);
}

TEST(TextEdit, CutAndCopyGoThroughTheClipboard) {
    EDIT_FIXTURE f("one two");
    f.edit->notify_changes = 1;
    f.focus_at_end();
    set_clipboard("none");
    f.control('c');  // no selection: nothing
    EXPECT_EQ(clipboard(), "none");
    f.with(VK_LSHIFT, VK_HOME);
    f.with(VK_LCONTROL, VK_RIGHT);  // moves without Shift: the selection goes
    f.with(VK_LSHIFT, VK_END);
    f.control('x');
    EXPECT_EQ(clipboard(), " two");
    EXPECT_EQ(f.text(), "one");
    EXPECT_EQ(f.events.last_text, "one");
    f.key(VK_HOME);
    f.control('v');
    EXPECT_EQ(f.text(), " twoone");
}

TEST(TextEdit, PasswordEditNeverExposesItsText) {
    EDIT_FIXTURE f("secret", 20, TEXT_EDIT_PASSWORD);
    set_clipboard("clip");
    // The click selects all, and Control+C arrives in the same pass.
    f.h.mouse_move(12, 15);
    f.h.mouse_down(1);
    f.h.key_down(VK_LCONTROL);
    f.h.type("\x03");
    f.h.frame();
    f.h.key_up(VK_LCONTROL);
    f.h.mouse_up(1);
    f.h.frame();
    EXPECT_EQ(clipboard(), "clip");
    f.control('a');
    f.control('x');
    EXPECT_EQ(clipboard(), "clip");
    EXPECT_EQ(f.text(), "secret");
    // No cursor keys, and no selection survives a pass.
    const INT_S16 at = f.edit->cursor;
    f.key(VK_HOME);
    f.key(VK_LEFT);
    EXPECT_EQ(f.edit->cursor, at);
    f.h.mouse_move(20, 15);
    f.h.mouse_down(1);
    f.h.frame();
    f.h.mouse_move(60, 15);
    f.h.frame();
    f.h.frame();
    f.h.mouse_up(1);
    f.h.frame();
    EXPECT_FALSE(f.edit->has_selection());
}

TEST(TextEdit, EnterNotifiesOnceWhenReleased) {
    EDIT_FIXTURE f("go");
    f.focus_at_end();
    f.h.key_down(VK_RETURN);
    f.h.frames(3);
    EXPECT_EQ(f.events.calls, 0);
    f.h.key_up(VK_RETURN);
    f.h.frames(2);
    EXPECT_EQ(f.events.calls, 1);
    EXPECT_EQ(f.events.enter_calls, 1);
    EXPECT_EQ(f.edit->enter_pressed, 0);
}

TEST(TextEdit, ReadOnlyEditSelectsAndCopiesOnly) {
    EDIT_FIXTURE f("fixed");
    f.edit->read_only = 1;
    f.focus_at_end();
    f.type("x\b");
    f.key(VK_DELETE);
    f.key(VK_HOME);
    EXPECT_EQ(f.text(), "fixed");
    EXPECT_EQ(f.edit->cursor, 5);
    f.control('a');
    f.control('c');
    EXPECT_EQ(clipboard(), "fixed");
    f.control('x');
    f.control('v');
    EXPECT_EQ(f.text(), "fixed");
    // No cursor line is drawn.
    EXPECT_EQ(f.h.count(10, 5, 189, 30, CURSOR), 0);
}

TEST(TextEdit, FocusByTraversalSelectsAllAndControlZRestores) {
    EDIT_FIXTURE f("start");
    f.edit->notify_changes = 1;
    ASSERT_TRUE(f.h.wm().focus_next());
    EXPECT_EQ(focus_object, f.edit);
    EXPECT_EQ(f.edit->selection_anchor, 0);
    EXPECT_EQ(f.edit->selection_end, 5);
    f.h.frame();
    f.type("new");
    EXPECT_EQ(f.text(), "new");
    f.control('z');
    EXPECT_EQ(f.text(), "start");
    EXPECT_EQ(f.edit->selection_anchor, 0);
    EXPECT_EQ(f.edit->selection_end, 5);
    EXPECT_EQ(f.events.last_text, "start");
}

TEST(TextEdit, ClickInAScrolledTextCountsFromItsStart) {
    EDIT_FIXTURE f("", 60, 0, 80);
    f.focus_at_end();
    f.type("0123456789abcdefghij");
    const INT_S16 first = f.edit->first_visible();
    ASSERT_GT(first, 0);
    // Press well inside the text area: the index is beyond the first
    // visible character, and the cursor lands there.
    f.click_at(50);
    const INT_S16 at = f.edit->cursor;
    EXPECT_GT(at, first);
    EXPECT_EQ(at, f.edit->index_at(50, 15));
    // Left of the text and right of it.
    EXPECT_EQ(f.edit->index_at(5, 15), 0);
    EXPECT_EQ(f.edit->index_at(89, 15), 20);
}

TEST(TextEdit, RemovedCharactersLeaveNoCopyInTheBuffer) {
    EDIT_FIXTURE f("secret", 20, TEXT_EDIT_PASSWORD);
    // Focused by the frame update, cursor at the end, selection dropped.
    ASSERT_EQ(focus_object, f.edit);
    f.h.frame();
    f.type("\b\b\b");
    EXPECT_EQ(f.text(), "sec");
    const VEXO_STRING& t = f.edit->text;
    for (INT_S32 i = 3; i < t.capacity; ++i) EXPECT_EQ(t.text[i], 0) << i;
    f.edit->set_text("ab");
    for (INT_S32 i = 2; i < t.capacity; ++i) EXPECT_EQ(t.text[i], 0) << i;
    // The pointer over the edit asks for the I-beam.
    f.h.mouse_move(40, 15);
    f.h.frame();
    EXPECT_EQ(wm_current_cursor_shape(), 5);
}

TEST(TextEdit, DragSelectsBetweenPressAndPointer) {
    EDIT_FIXTURE f("abcdefgh");
    f.focus_at_end();
    f.h.mouse_move(13, 15);
    f.h.mouse_down(1);
    f.h.frame();
    f.h.mouse_move(70, 15);
    f.h.frame();
    EXPECT_TRUE(f.edit->has_selection());
    EXPECT_EQ(f.edit->selection_anchor, f.edit->index_at(13, 15));
    EXPECT_EQ(f.edit->selection_end, f.edit->index_at(70, 15));
    EXPECT_EQ(f.edit->cursor, f.edit->selection_end);
    // Outside the edit nothing changes.
    const INT_S16 end = f.edit->selection_end;
    f.h.mouse_move(150, 38);
    f.h.frame();
    EXPECT_EQ(f.edit->selection_end, end);
    f.h.mouse_up(1);
    f.h.frame();
    EXPECT_EQ(f.edit->drag_x, -1);
}

// Columns with ink of a colour inside rows y0..y1.
std::vector<INT_S16> ink_columns(const WM_HARNESS& h, INT_S16 x0, INT_S16 x1, INT_S16 y0, INT_S16 y1,
                                 COLOUR colour) {
    std::vector<INT_S16> out;
    for (INT_S16 x = x0; x <= x1; ++x)
        if (h.count(x, y0, x, y1, colour) > 0) out.push_back(x);
    return out;
}

TEST(TextEditDrawing, TextCursorAndSelectionLieWhereTheyBelong) {
    EDIT_FIXTURE f("abc");
    f.focus_at_end();
    IMAGE& screen = f.h.screen();
    const INT_S16 text_x = 12;
    const INT_S16 text_y = 7;
    const INT_S16 font_h = f.edit->glyph_height;
    // Background fills the rectangle, text ink stays in the text area.
    EXPECT_EQ(f.h.pixel(10, 5), PAPER);
    EXPECT_EQ(f.h.pixel(189, 5 + f.edit->height - 1), PAPER);
    const INT_S16 w_abc = screen.text_width(f.edit->font_id, -1, -1, "abc", -1, false);
    // The cursor: one column of cursor colour after the text, font_h rows.
    EXPECT_EQ(f.h.count(text_x + w_abc, text_y, text_x + w_abc, text_y + font_h - 1, CURSOR), font_h);
    EXPECT_EQ(f.h.count(10, 5, 189, 30, CURSOR), font_h);
    EXPECT_GT(f.h.count(text_x, text_y, text_x + w_abc - 1, text_y + font_h - 1, INK), 0);
    // A selection of "bc" is filled from w("a") - 1 to w("abc") - 1.
    f.with(VK_LSHIFT, VK_LEFT);
    f.with(VK_LSHIFT, VK_LEFT);
    const INT_S16 w_a = screen.text_width(f.edit->font_id, -1, -1, "a", -1, false);
    std::vector<INT_S16> sel = ink_columns(f.h, 10, 189, text_y, text_y + font_h - 1, SELECTION);
    ASSERT_FALSE(sel.empty());
    EXPECT_EQ(sel.front(), text_x + w_a - 1);
    EXPECT_EQ(sel.back(), text_x + w_abc - 1);
    // Unfocused: no cursor, no selection.
    f.edit->focusable = 0;
    focus_object = nullptr;
    f.edit->show(false);
    f.h.frames(2);
    EXPECT_EQ(f.h.count(10, 5, 189, 30, CURSOR), 0);
    EXPECT_EQ(f.h.count(10, 5, 189, 30, SELECTION), 0);
}

TEST(TextEditDrawing, PasswordStarsThatFitEachInTheirPlace) {
    // Room for a few stars only.
    EDIT_FIXTURE f("abcdefghijklmnop", 20, TEXT_EDIT_PASSWORD, 60);
    IMAGE& screen = f.h.screen();
    const INT_S16 s = screen.text_width(f.edit->font_id, -1, -1, "*", -1, false);
    ASSERT_GT(s, 0);
    const INT_S32 room = 60 - 4;
    const INT_S32 shown = (room - 1) / s;
    ASSERT_LT(shown, 16);
    const INT_S16 text_y = 7;
    const INT_S16 y1 = static_cast<INT_S16>(text_y + f.edit->glyph_height - 1);
    for (INT_S32 i = 0; i < shown; ++i) {
        const INT_S16 cell = static_cast<INT_S16>(12 + i * s);
        EXPECT_GT(f.h.count(cell, text_y, static_cast<INT_S16>(cell + s - 1), y1, INK), 0) << "star " << i;
    }
    // Nothing right of the last star that fits.
    EXPECT_EQ(f.h.count(static_cast<INT_S16>(12 + shown * s), text_y, 69, y1, INK), 0);
}

TEST(TextEditDrawing, EmptyEditShowsTheHintUnlessReadOnly) {
    EDIT_FIXTURE f("");
    // Unfocused, so no cursor line.
    f.edit->focusable = 0;
    focus_object = nullptr;
    f.edit->show(false);
    f.h.frame();
    const INT_S16 y1 = static_cast<INT_S16>(7 + f.edit->glyph_height - 1);
    EXPECT_EQ(f.h.count(12, 7, 187, y1, PAPER), 176 * f.edit->glyph_height);
    text_edit_default_hint.set("Name");
    f.edit->show(false);
    f.h.frame();
    const INT_S32 background = f.h.count(12, 7, 187, y1, PAPER);
    EXPECT_LT(background, 176 * f.edit->glyph_height);
    f.edit->read_only = 1;
    f.edit->show(false);
    f.h.frame();
    EXPECT_EQ(f.h.count(12, 7, 187, y1, PAPER), 176 * f.edit->glyph_height);
}

// The on-screen keyboard link, with a stand-in dialog holding one edit.
struct TEST_KEYBOARD_DIALOG : WM_DIALOG {
    WM_TEXT_EDIT* edit;
    KEYBOARD_DIALOG_REQUEST request;
    std::string initial;
    TEST_KEYBOARD_DIALOG(const KEYBOARD_DIALOG_REQUEST& r)
        : WM_DIALOG(r.x, r.y, r.width, r.height, r.title, nullptr, nullptr, nullptr, nullptr), request(r),
          initial(r.initial_text ? r.initial_text : "") {
        skip_effect = 1;
        edit = new WM_TEXT_EDIT(0, 0, 100, r.max_length, r.initial_text, r.edit_style, r.edit_callback, r.edit_id,
                                r.edit_user);
        if (r.password) edit->flags |= TEXT_EDIT_PASSWORD;
        edit->notify_changes = 1;
        add_child(edit, true);
        set_kind(WM_KIND_KEYBOARD_DIALOG);
    }
    ~TEST_KEYBOARD_DIALOG() override { text_edit_keyboard_dialog_destroyed(this); }
};

TEST_KEYBOARD_DIALOG* made = nullptr;
int made_count = 0;

WM_DIALOG* make_test_dialog(const KEYBOARD_DIALOG_REQUEST& r) {
    ++made_count;
    made = new TEST_KEYBOARD_DIALOG(r);
    return made;
}

struct KEYBOARD_FIXTURE : EDIT_FIXTURE {
    explicit KEYBOARD_FIXTURE(INT_U16 flags = 0) : EDIT_FIXTURE("", 8, flags) {
        keyboard_dialog_switch = 0xFF;
        set_hardware_keyboard(0);
        keyboard_dialog_maker = make_test_dialog;
        made = nullptr;
        made_count = 0;
        // The first edit built after the change settles the state.
        WM_TEXT_EDIT probe(0, 0, 10, 1, "", &INK, &PAPER, -1, -1, -1, 0, 0, 0, 0, nullptr, 0, nullptr);
        EXPECT_EQ(keyboard_dialog_switch, 1);
    }
    ~KEYBOARD_FIXTURE() { keyboard_dialog_maker = nullptr; }
};

TEST(TextEditKeyboard, WithoutAHardwareKeyboardAPressOpensOneDialog) {
    KEYBOARD_FIXTURE f(TEXT_EDIT_PASSWORD);
    f.edit->text.set("");
    // Keys typed before the dialog is open are ignored.
    f.h.mouse_move(100, 38);
    f.h.frame();
    focus_object = f.edit;
    f.type("abc");
    EXPECT_EQ(f.text(), "");
    focus_object = nullptr;
    f.click_at(20);
    ASSERT_EQ(made_count, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(current_keyboard_dialog, made);
    EXPECT_TRUE(is_open_popup(made));
    EXPECT_STREQ(made->request.title, "Keyboard");
    EXPECT_EQ(made->request.max_length, 8);
    EXPECT_EQ(made->request.notify, 5);
    EXPECT_EQ(made->request.close_removes, 0);
    EXPECT_EQ(made->request.password, 1);
    EXPECT_GE(made->request.width, f.edit->width);
    EXPECT_LE(made->request.width, 200);
    EXPECT_LE(made->request.height, 40);
    // While it is open no edit opens a second one.
    f.edit->open_keyboard_dialog();
    EXPECT_EQ(made_count, 1);
}

TEST(TextEditKeyboard, TheDialogsEditFeedsTheFieldAndEnterClosesIt) {
    KEYBOARD_FIXTURE f;
    f.edit->notify_changes = 1;
    f.click_at(20);
    ASSERT_NE(made, nullptr);
    TEST_KEYBOARD_DIALOG* dialog = made;
    // The dialog is modal: its edit takes the typing and the field mirrors it.
    f.h.frames(60);
    dialog->edit->take_focus();
    f.type("hey");
    EXPECT_STREQ(dialog->edit->text.c_str(), "hey");
    EXPECT_EQ(f.text(), "hey");
    EXPECT_EQ(f.events.last_text, "hey");
    // Hidden by its own button: the next pass of any edit removes it.
    dialog->hide(false, false);
    f.h.frames(2);
    EXPECT_EQ(current_keyboard_dialog, nullptr);
    EXPECT_FALSE(is_open_popup(dialog));
    // Enter in the field opens it again; Enter again closes it, then
    // notifies with enter pressed.
    focus_object = f.edit;
    f.key(VK_RETURN);
    ASSERT_EQ(made_count, 2);
    EXPECT_NE(current_keyboard_dialog, nullptr);
    // The field's own pass with the dialog open (the dialog is modal, so
    // the field is run directly).
    focus_object = f.edit;
    f.h.key(VK_RETURN);
    f.edit->process_input();
    EXPECT_EQ(current_keyboard_dialog, nullptr);
    EXPECT_EQ(f.events.enter_calls, 1);
    f.h.frames(30);
}

TEST(TextEditKeyboard, ADestroyedFieldIsNeverCalledBack) {
    KEYBOARD_FIXTURE f;
    f.click_at(20);
    ASSERT_NE(made, nullptr);
    TEST_KEYBOARD_DIALOG* dialog = made;
    WM_TEXT_EDIT* dialog_edit = dialog->edit;
    // The field goes while its dialog is open: the dialog is closed and
    // its edit's reports reach nothing.
    f.h.wm().screens[0]->remove_child(f.edit, true, false);
    f.edit = nullptr;
    EXPECT_EQ(current_keyboard_dialog, nullptr);
    if (is_open_popup(dialog)) {
        EXPECT_EQ(WM_TEXT_EDIT::keyboard_text_changed(dialog_edit, dialog_edit->event_id, nullptr), 0);
    }
    f.h.frames(40);
    EXPECT_FALSE(is_open_popup(dialog));
}

} // namespace
