// Confirmation dialogs in their four forms: sizes, button rows, the message
// window, answers through clicks, and the accept/cancel result report.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/script.h"
#include "controls/text_win.h"
#include "dialogs/confirm.h"
#include "dialogs/dialog_result.h"
#include "foundation/folder.h"
#include "graphics/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One effect record handed to every dialog built in this file.
const DIALOG_EFFECT NO_EFFECT = {0, 0, 0, 255};

// One answer as record saw it: the sending widget, its id, and the user pointer turned back into
// an integer.
struct ANSWER {
    WM_SCREEN_OBJECT* widget;
    PTR_INT_CAST id;
    PTR_INT_CAST user;
};
// A global shared by all tests in the file. The fixture clears it in SetUp, and the DialogResult
// test, which runs without the fixture, clears it itself.
std::vector<ANSWER> answers;

// Returns WM_RESULT_NONE, so no answer closes a dialog by itself.
int record(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* user) {
    answers.push_back({widget, id, reinterpret_cast<PTR_INT_CAST>(user)});
    return WM_RESULT_NONE;
}

class ConfirmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }
    void SetUp() override {
        answers.clear();
        // A 12-pixel font on the screen; the list-form test counts rows in steps of 12.
        h.screen().font_width = h.screen().font_height = 12;
    }
    void TearDown() override {
        // Closes the dialogs a test opened, then runs two frames so they are removed before the
        // harness goes away. Dialogs that were never shown are deleted by their own tests.
        close_dialogs(true);
        h.frames(2);
    }

    WM_HARNESS h{400, 300};

    // Adds the dialog as a popup and runs three frames, so it is laid out and drawn before any
    // click.
    void open(WM_DIALOG* d) {
        h.wm().screens[0]->add_popup(d, false);
        h.frames(3);
    }
    // Clicks the centre of the button with mouse button 1.
    void click(WM_BUTTON* b) { h.click(static_cast<INT_S16>(b->x + b->width / 2), static_cast<INT_S16>(b->y + b->height / 2), 1); }
    // Text width in a style's font, used to work out the expected widths below.
    static INT_S16 tw(WM_STYLE_SET& s, const char* text) { return style_text_width(s, text); }
};

} // namespace

TEST_F(ConfirmTest, YesNoAndCloseAnswerThroughOneCallback) {
    // The single-callback form: width 300, height 150, id 42, x and y -1. The false asks for Yes
    // and No, while the true passed to the second dialog gives a single Close button. 10 is the
    // line capacity.
    WM_CONFIRM* d = new WM_CONFIRM(300, 150, "Question", true, record, 42, -1, -1, false, 10, &NO_EFFECT, nullptr,
                                   0, nullptr);
    open(d);
    ASSERT_NE(d->first_button, nullptr);
    ASSERT_NE(d->second_button, nullptr);
    EXPECT_EQ(d->third_button, nullptr);
    EXPECT_STREQ(d->first_button->caption, "Yes");
    EXPECT_STREQ(d->second_button->caption, "No");
    // Three equal gaps across the content width.
    const INT_S32 left = d->first_button->x - d->content->x;
    const INT_S32 between = d->second_button->x - (d->first_button->x + d->first_button->width);
    const INT_S32 right = d->content->x + d->content->width - (d->second_button->x + d->second_button->width);
    // The gaps may differ by up to 2 pixels, allowing for rounding when the spare width is split
    // three ways.
    EXPECT_NEAR(left, between, 2);
    EXPECT_NEAR(right, between, 2);
    // The row lies along the bottom of the content.
    EXPECT_EQ(d->first_button->y + d->first_button->height - 1, d->content->y + d->content->height);
    click(d->first_button);
    click(d->second_button);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].id, 42u);
    // Yes answers 1 and No answers 0, both with the dialog's id.
    EXPECT_EQ(answers[0].user, 1u);
    EXPECT_EQ(answers[1].user, 0u);
    // The dialog never closes itself.
    EXPECT_TRUE(d->visible);

    // Close-only form with id 7: a lone Close button, centred to within a pixel, that answers 1.
    WM_CONFIRM* c = new WM_CONFIRM(300, 150, "Notice", true, record, 7, -1, -1, true, 10, &NO_EFFECT, nullptr, 0,
                                   nullptr);
    open(c);
    EXPECT_EQ(c->second_button, nullptr);
    EXPECT_STREQ(c->first_button->caption, "Close");
    EXPECT_NEAR(c->first_button->x - c->content->x,
                c->content->x + c->content->width - (c->first_button->x + c->first_button->width), 1);
    click(c->first_button);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].user, 1u);
    // The dialog carries both the confirm kind and the general dialog kind.
    EXPECT_TRUE(c->kind_mask & WM_KIND_CONFIRM);
    EXPECT_TRUE(c->kind_mask & WM_KIND_DIALOG);
}

TEST_F(ConfirmTest, ButtonsAreNeverNarrowerThanClose) {
    // The two-callback form with captions "OK" and a long one. Both buttons take the width of the
    // wider caption.
    WM_CONFIRM* d = new WM_CONFIRM(300, 150, "T", "OK", "A much longer caption", true, record, 1, nullptr, record, 2,
                                   nullptr, -1, -1, false, 10, &NO_EFFECT, nullptr, 0, nullptr);
    WM_STYLE_SET& bs = d->button_style;
    // The button style's left and right border gaps added together.
    const INT_S16 lr = static_cast<INT_S16>(style_gap(bs, bs.border_left_gap) + style_gap(bs, bs.border_right_gap));
    // Both buttons share the widest width; "OK" alone would be narrower than "Close".
    EXPECT_EQ(d->first_button->width, d->second_button->width);
    // The border gaps plus the text alone are not enough; the cell gaps and the inclusive corner
    // add more.
    EXPECT_GT(d->first_button->width, lr + tw(bs, "A much longer caption"));
    WM_CONFIRM* ok = new WM_CONFIRM(300, 150, "T", "OK", nullptr, true, record, 1, nullptr, nullptr, 0, nullptr, -1,
                                    -1, true, 10, &NO_EFFECT, nullptr, 0, nullptr);
    WM_CONFIRM* close = new WM_CONFIRM(300, 150, "T", "Close", nullptr, true, record, 1, nullptr, nullptr, 0,
                                       nullptr, -1, -1, true, 10, &NO_EFFECT, nullptr, 0, nullptr);
    // "OK" gets the width of the word "Close"; a caption's own width adds
    // its cell gaps.
    EXPECT_EQ(ok->first_button->width, lr + tw(bs, "Close") + 1);
    EXPECT_GE(close->first_button->width, ok->first_button->width);
    delete d;
    delete ok;
    delete close;
}

TEST_F(ConfirmTest, AWideTitleWidensAndRecentresTheDialog) {
    const char* title = "A title far wider than the narrow dialog it belongs to";
    // Width 80 cannot hold this title, x -1 asks for centring, and y is 20.
    WM_CONFIRM* d = new WM_CONFIRM(80, 120, title, true, record, 1, -1, 20, true, 10, &NO_EFFECT, nullptr, 0,
                                   nullptr);
    WM_STYLE_SET& ts = d->title_style;
    // The width needed is the title's border gaps plus the title text plus the background's left
    // and right border gaps.
    const INT_S32 need = style_gap(ts, ts.border_left_gap) + style_gap(ts, ts.border_right_gap) + tw(ts, title) +
                         d->background_style.border_left_gap + d->background_style.border_right_gap;
    EXPECT_EQ(d->width, need);
    EXPECT_EQ(d->height, 120);
    // Centred on the 400-pixel screen using the widened width; y and height are kept.
    EXPECT_EQ(d->x, (400 - d->width) / 2);
    EXPECT_EQ(d->y, 20);
    // A narrow title keeps the given width.
    WM_CONFIRM* wide = new WM_CONFIRM(350, 120, "T", true, record, 1, 5, 6, true, 10, &NO_EFFECT, nullptr, 0,
                                      nullptr);
    EXPECT_EQ(wide->width, 350);
    EXPECT_EQ(wide->x, 5);
    delete d;
    delete wide;
}

TEST_F(ConfirmTest, ThreeButtonRowAndItsFixedHeight) {
    WM_CONFIRM_SETTINGS three;
    three.form = CONFIRM_THREE_BUTTONS;
    // The height of 500 is ignored; the content takes its height from the buttons.
    three.height = 500;
    three.title = "Three";
    three.first_caption = "Retry";
    three.second_caption = "Ignore";
    three.third_caption = "Abort";
    three.first_callback = three.second_callback = three.third_callback = record;
    three.first_id = 1;
    three.second_id = 2;
    three.third_id = 3;
    three.button_count = 3;
    three.line_capacity = 10;
    three.effect = &NO_EFFECT;
    WM_CONFIRM* d = new WM_CONFIRM(three);
    WM_STYLE_SET& bs = d->button_style;
    // The height of one button: top and bottom border gaps plus the font height.
    const INT_S16 hb = static_cast<INT_S16>(style_gap(bs, bs.border_top_gap) + style_gap(bs, bs.border_bottom_gap) +
                                            style_font_height(bs));
    const INT_S16 lr = static_cast<INT_S16>(style_gap(bs, bs.border_left_gap) + style_gap(bs, bs.border_right_gap));
    // Four button heights of content, whatever height was given.
    EXPECT_EQ(dialog_content_height(d), 4 * hb);
    const INT_S16 cx = d->content->x, cw = d->content->width;
    // Abort, the third button, sits 10 pixels from the content's left edge.
    EXPECT_EQ(d->third_button->x - cx, 10);
    // The second button's last pixel is 10 pixels in from the content's right edge.
    EXPECT_EQ(cx + cw - 11, d->second_button->x + d->second_button->width - 1);
    // Retry and Ignore sit side by side with a gap of lr - 1 between them.
    EXPECT_EQ(d->second_button->x - (d->first_button->x + d->first_button->width), lr - 1);
    EXPECT_STREQ(d->third_button->caption, "Abort");

    // Any other count: the first caption alone, centred; the width still
    // counts every caption.
    for (INT_S16 count : {1, 4, 9}) {
        WM_CONFIRM* one = new WM_CONFIRM(-1, -1, "One", "Retry", "Ignore", "A very long third caption", true, record,
                                         1, nullptr, record, 2, nullptr, record, 3, nullptr, -1, -1, count, 10,
                                         &NO_EFFECT, nullptr, 0, nullptr);
        EXPECT_EQ(one->second_button, nullptr);
        EXPECT_EQ(one->third_button, nullptr);
        EXPECT_NEAR(one->first_button->x - one->content->x,
                    one->content->x + one->content->width - (one->first_button->x + one->first_button->width), 1);
        // The dialog stays wide enough for three cells of the longest caption, whatever the count.
        EXPECT_GE(one->width, 3 * (lr + tw(bs, "A very long third caption")));
        // Its button fits the captions the count covers: only the first for
        // a count of 1, all three for 4 or more.
        auto cell = [](INT_S16 gap) { return gap == -1 ? 1 : gap; };
        const INT_S32 cells = cell(bs.cell_left_gap) + cell(bs.cell_right_gap);
        const INT_S16 caption = tw(bs, count == 1 ? "Retry" : "A very long third caption");
        // The button's corners are inclusive: one more than the rule's width.
        EXPECT_EQ(one->first_button->width, std::max<INT_S32>(lr + caption + cells, lr + tw(bs, "Close")) + 1)
            << count;
        delete one;
    }
    delete d;
}

TEST_F(ConfirmTest, ListFormCentresItsLinesAndHasNoMessageWindow) {
    const char* lines[] = {"First line", "Second, longer line"};
    // The list form with two lines, id 5, and true for a single Close button.
    WM_CONFIRM* d = new WM_CONFIRM(-1, -1, "List", lines, 2, true, record, 5, true, &NO_EFFECT);
    EXPECT_EQ(d->text_win, nullptr);
    // A list dialog has no message window, so loading a message fails.
    EXPECT_FALSE(d->load_text(nullptr, "anything.txt"));
    INT_S32 labels = 0;
    for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = d->content->nth_child(i); ++i) {
        // Only script objects that are not buttons are the line labels.
        if (!(o->kind_mask & WM_KIND_SCRIPT) || (o->kind_mask & WM_KIND_BUTTON)) continue;
        ++labels;
        const char* line = static_cast<WM_SCRIPT*>(o)->text.value.text;
        EXPECT_EQ(o->x - d->content->x, (d->content->width - tw(d->background_style, line)) / 2);
        // Label k sits at k * 12: row 1 and row 2, below one empty row.
        EXPECT_EQ(o->y - d->content->y, labels * 12);
    }
    EXPECT_EQ(labels, 2);
    // The button sits at row 4 (48 pixels), leaving one empty row after the last line.
    EXPECT_EQ(d->first_button->y - d->content->y, 4 * 12);
    WM_CONFIRM* empty = new WM_CONFIRM(-1, -1, "Empty", nullptr, 0, true, record, 5, false, &NO_EFFECT);
    // With no lines the button sits at row 2. Here false gives Yes and No, so the second caption
    // is "No".
    EXPECT_EQ(empty->first_button->y - empty->content->y, 2 * 12);
    EXPECT_STREQ(empty->second_button->caption, "No");
    delete d;
    delete empty;
}

TEST_F(ConfirmTest, LongMessageScrollsAndShowsItsFirstLine) {
    // Line capacity 100 holds all 40 lines that are added below.
    WM_CONFIRM* d = new WM_CONFIRM(300, 150, "Long", true, record, 1, -1, -1, true, 100, &NO_EFFECT, nullptr, 0,
                                   nullptr);
    for (int i = 0; i < 40; ++i)
        d->text_win->add_text(("Line " + std::to_string(i)).c_str(), "", &d->background_style.fg_colour, true, true);
    open(d);
    ASSERT_NE(d->text_win->scroll_bar, nullptr);
    // The scroll bar exists because 40 lines overflow the window. Its position is at the maximum,
    // which is where the first line shows.
    EXPECT_EQ(d->text_win->scroll_position.get_value(), d->text_win->scroll_position.get_maximum());
    EXPECT_EQ(d->text_win->style, TEXT_WIN_LEFT | TEXT_WIN_TOP);
    // The window keeps 10 pixels off the content edges and the button row.
    EXPECT_EQ(d->text_win->x - d->content->x, 10);
    // The message window ends 10 pixels above the button row.
    EXPECT_EQ(d->first_button->y - (d->text_win->y + d->text_win->height - 1), 10);

    // A message from a file, in the body's text colour; a missing file reads nothing.
    TEMP_DIR dir;
    // One line ends in CR LF and one in LF alone; both end a line, and no CR is kept in the text.
    write_file_bytes(dir.file("msg.txt"), {'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\n'});
    FOLDER folder(dir.path().c_str());
    WM_CONFIRM* f = new WM_CONFIRM(300, 150, "File", true, record, 1, -1, -1, true, 10, &NO_EFFECT, nullptr, 0,
                                   nullptr);
    // A missing file returns false and adds no lines.
    EXPECT_FALSE(f->load_text(&folder, "absent.txt"));
    ASSERT_TRUE(f->load_text(&folder, "msg.txt"));
    EXPECT_EQ(f->text_win->line_count, 2);
    EXPECT_STREQ(f->text_win->lines[0].text, "one");
    // Lines loaded from a file use the background style's text colour.
    EXPECT_EQ(f->text_win->lines[1].colour, f->background_style.fg_colour);
    delete f;
}

// report_dialog_result stores the answer as the dialog's user_data and calls the dialog's own
// callback with its id. It returns WM_RESULT_NONE either way.
TEST(DialogResult, ReportsToTheOwnerAndStoresTheAnswer) {
    WM_HARNESS h(200, 100);
    answers.clear();
    // A plain dialog with no title or styles given, used only for its callback, id and user_data.
    WM_DIALOG* d = new WM_DIALOG(0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr, &NO_EFFECT);
    d->event_callback = record;
    d->event_id = 9;
    EXPECT_EQ(report_dialog_result(d, 1), WM_RESULT_NONE);
    EXPECT_EQ(d->user_data, reinterpret_cast<void*>(1));
    EXPECT_EQ(report_dialog_result(d, 0), WM_RESULT_NONE);
    EXPECT_EQ(d->user_data, nullptr);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].widget, d);
    EXPECT_EQ(answers[0].id, 9u);
    EXPECT_EQ(answers[0].user, 1u);
    EXPECT_EQ(answers[1].user, 0u);
    // Without a callback nothing is called; the answer is still kept.
    d->event_callback = nullptr;
    EXPECT_EQ(report_dialog_result(d, 1), WM_RESULT_NONE);
    // Still two answers, so nothing was called, yet user_data changed to 1.
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(d->user_data, reinterpret_cast<void*>(1));
    delete d;
}

// Each positional form is its record with the form's fields filled: the
// same size, place and buttons.
TEST_F(ConfirmTest, PositionalFormsMatchTheirRecords) {
    const char* lines[] = {"One line", "Another line"};
    // two sets no form, so the record's default form is compared with the two-callback positional
    // constructor.
    WM_CONFIRM_SETTINGS two;
    two.width = 260;
    two.height = 140;
    two.title = "Two";
    two.first_caption = "Go on";
    two.second_caption = "Stop";
    two.first_callback = two.second_callback = record;
    two.first_id = 101;
    two.second_id = 100;
    two.x = 20;
    two.y = 30;
    two.line_capacity = 100;
    two.effect = &NO_EFFECT;
    WM_CONFIRM_SETTINGS one;
    one.form = CONFIRM_ONE_CALLBACK;
    one.width = 300;
    one.height = 150;
    one.title = "One";
    one.callback = record;
    one.id = 9;
    one.line_capacity = 100;
    one.effect = &NO_EFFECT;
    WM_CONFIRM_SETTINGS three;
    three.form = CONFIRM_THREE_BUTTONS;
    three.title = "Three";
    three.first_caption = "Retry";
    three.second_caption = "Ignore";
    three.third_caption = "Abort";
    three.line_capacity = 10;
    three.button_count = 3;
    three.effect = &NO_EFFECT;
    WM_CONFIRM_SETTINGS list;
    list.form = CONFIRM_LIST;
    list.title = "List";
    list.lines = lines;
    list.line_count = 2;
    list.callback = record;
    list.close_only = true;
    list.effect = &NO_EFFECT;
    struct CASE {
        WM_CONFIRM_SETTINGS settings;
        WM_CONFIRM* positional;
    } cases[] = {
        {two, new WM_CONFIRM(260, 140, "Two", "Go on", "Stop", true, record, 101, nullptr, record, 100, nullptr, 20, 30,
                             false, 100, &NO_EFFECT, nullptr, 0, nullptr)},
        {one, new WM_CONFIRM(300, 150, "One", true, record, 9, -1, -1, false, 100, &NO_EFFECT, nullptr, 0, nullptr)},
        {three, new WM_CONFIRM(-1, -1, "Three", "Retry", "Ignore", "Abort", true, nullptr, 0, nullptr, nullptr, 0,
                               nullptr, nullptr, 0, nullptr, -1, -1, 3, 10, &NO_EFFECT, nullptr, 0, nullptr)},
        {list, new WM_CONFIRM(-1, -1, "List", lines, 2, true, record, 0, true, &NO_EFFECT)},
    };
    // A missing object gives an empty vector, so a button that is absent in both forms compares
    // equal.
    auto place = [](const WM_SCREEN_OBJECT* o) {
        return o ? std::vector<INT_S32>{o->x, o->y, o->width, o->height} : std::vector<INT_S32>{};
    };
    for (CASE& c : cases) {
        SCOPED_TRACE(c.settings.title);
        WM_CONFIRM* from_record = new WM_CONFIRM(c.settings);
        // The dialog's rectangle must match between the two forms, and so must the rectangles of
        // its buttons and message window that follow.
        EXPECT_EQ(place(c.positional), place(from_record));
        EXPECT_EQ(place(c.positional->first_button), place(from_record->first_button));
        EXPECT_EQ(place(c.positional->second_button), place(from_record->second_button));
        EXPECT_EQ(place(c.positional->third_button), place(from_record->third_button));
        EXPECT_EQ(place(c.positional->text_win), place(from_record->text_win));
        EXPECT_NE(from_record->kind_mask & WM_KIND_CONFIRM, 0u);
        delete c.positional;
        delete from_record;
    }
}
