// The text entry dialog: default size and screen fit, where the label and
// the edit sit, accept by button or Return, cancel, and the derived edit
// style of the plain form.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/confirm.h"
#include "dialogs/text_edit_dialog.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One entry per callback call; text copies the edit's contents at report time, so later typing or
// set_text calls leave earlier entries unchanged.
struct REPORT {
    WM_SCREEN_OBJECT* dialog;
    PTR_INT_CAST id;
    PTR_INT_CAST result;
    std::string text;
};
// Shared by record and every test, and emptied in SetUp so each test counts only its own reports.
std::vector<REPORT> reports;

// Owner callback given to each dialog: it casts the sender to the text dialog to read its edit,
// and stores the result pointer as a number (1 for accept, 0 for cancel in the tests). Returning
// WM_RESULT_NONE leaves the dialog open, as AcceptByButtonOrReturnAndCancel checks.
int record(WM_SCREEN_OBJECT* dialog, PTR_INT_CAST id, void* result) {
    WM_TEXT_EDIT_DIALOG* d = static_cast<WM_TEXT_EDIT_DIALOG*>(dialog);
    reports.push_back({dialog, id, reinterpret_cast<PTR_INT_CAST>(result), d->edit_field->text.c_str()});
    return WM_RESULT_NONE;
}

class TextEditDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before font_system_start so the start sees it; fonts are started once for the suite,
        // not per test.
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }
    void SetUp() override {
        reports.clear();
        // A 12-pixel font makes label heights predictable: eight lines give 8 * 12 + 1 = 97 in
        // ManyMessageLinesKeepTheirPlaces.
        h.screen().font_width = h.screen().font_height = 12;
        // Rebuilt per test because PlainFormEditHasAnIndentedBorderAndNoSkin changes
        // dialog_button_style.
        init_dialog_style_sets();
    }
    void TearDown() override {
        close_dialogs(true);
        h.frames(2);
    }
    void open(WM_DIALOG* d) {
        h.wm().screens[0]->add_popup(d, false);
        h.set_step(20);
        // A step of 20 hurries the opening effect; at most 100 frames are run until the dialog is
        // drawn and its effect has stopped.
        for (int i = 0; i < 100 && (!d->drawn || d->effect_running()); ++i) h.frame();
        h.set_step(1);
    }
    int click(WM_SCREEN_OBJECT* b) {
        // Clicks the object's centre, so the hit lands inside it whatever its size.
        return h.click(static_cast<INT_S16>(b->x + b->width / 2), static_cast<INT_S16>(b->y + b->height / 2), 1);
    }

    WM_HARNESS h{640, 480};
};

} // namespace

TEST_F(TextEditDialogTest, DefaultSizeCentredAndShrunkToTheScreen) {
    // Sizes and position of -1 take the default 450 by 180, centred: x = (640 - 450) / 2 = 95, y =
    // (480 - 180) / 2 = 150.
    WM_TEXT_EDIT_DIALOG* d = new WM_TEXT_EDIT_DIALOG(-1, -1, -1, -1, nullptr, true, record, 3, nullptr, nullptr,
                                                     "Name", 20);
    EXPECT_EQ(d->width, 450);
    EXPECT_EQ(d->height, 180);
    EXPECT_EQ(d->get_x(), (640 - 450) / 2);
    EXPECT_EQ(d->get_y(), (480 - 180) / 2);
    EXPECT_STREQ(d->ok_button->caption, "OK");
    EXPECT_STREQ(d->cancel_button->caption, "Cancel");
    EXPECT_STREQ(d->message_label->text.value.text, "Enter Text");
    EXPECT_EQ(d->message_lines, 1);
    EXPECT_TRUE(d->kind_mask & WM_KIND_TEXT_EDIT_DIALOG);
    // Cancel, g, OK, g from the right edge.
    const INT_S16 g = static_cast<INT_S16>(d->ok_button->height / 2);
    const INT_S16 right = static_cast<INT_S16>(d->content->x + d->content->width);
    EXPECT_EQ(d->ok_button->x + d->ok_button->width + g, right);
    EXPECT_EQ(d->cancel_button->x + d->cancel_button->width + g, d->ok_button->x);
    // Label and field sit together, centred in the space above the buttons.
    const INT_S16 hc = dialog_content_height(d);
    // Label offset is g plus half the spare height: the label, edit and the g between them form
    // the block centred in free_height.
    const INT_S32 free_height = hc - 5 * g;
    const INT_S32 block = d->message_label->height + d->edit_field->height + g;
    ASSERT_GT(free_height, block);
    EXPECT_EQ(d->message_label->y - d->content->y, g + (free_height - block) / 2);
    EXPECT_EQ(d->edit_field->y - (d->message_label->y + d->message_label->height), g);
    EXPECT_EQ(d->edit_field->width, d->content->width - 2 * g);
    delete d;

    // A requested 900 by 700 exceeds the 640 by 480 screen, so the dialog takes the whole screen
    // at 0, 0 whatever x and y were asked.
    WM_TEXT_EDIT_DIALOG* big = new WM_TEXT_EDIT_DIALOG(30, 40, 900, 700, nullptr, true, record, 3, "Go", "Stop",
                                                       nullptr, 20);
    EXPECT_EQ(big->width, 640);
    EXPECT_EQ(big->height, 480);
    EXPECT_EQ(big->get_x(), 0);
    EXPECT_EQ(big->get_y(), 0);
    EXPECT_STREQ(big->get_title(), "");
    delete big;
}

TEST_F(TextEditDialogTest, ManyMessageLinesKeepTheirPlaces) {
    // Eight message lines leave no spare height, so the label starts g below the content top and
    // the edit ends g above the buttons.
    WM_TEXT_EDIT_DIALOG* d = new WM_TEXT_EDIT_DIALOG(-1, -1, -1, -1, 8, nullptr, true, record, 3, nullptr, nullptr,
                                                     "Name", 20);
    const INT_S16 g = static_cast<INT_S16>(d->ok_button->height / 2);
    EXPECT_EQ(d->message_label->y - d->content->y, g);
    EXPECT_EQ(d->message_label->height, 8 * 12 + 1);
    EXPECT_EQ(d->edit_field->y + d->edit_field->height + g, d->ok_button->y);
    delete d;
}

TEST_F(TextEditDialogTest, AcceptByButtonOrReturnAndCancel) {
    WM_TEXT_EDIT_DIALOG* d = new WM_TEXT_EDIT_DIALOG(-1, -1, true, record, 77, nullptr, nullptr, "Folder", 10);
    open(d);
    click(d->edit_field);
    for (const char* c : {"a", "b", "c"}) {
        h.type(c);
        h.frame();
    }
    // Return (13) accepts like OK: one report with result 1 and the typed text.
    h.key(13);
    h.frames(2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].dialog, d);
    EXPECT_EQ(reports[0].id, 77u);
    EXPECT_EQ(reports[0].result, 1u);
    EXPECT_EQ(reports[0].text, "abc");
    click(d->ok_button);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].result, 1u);
    click(d->cancel_button);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].result, 0u);
    // While a callback is set, the result goes to the callback and user_data stays null.
    EXPECT_EQ(d->user_data, nullptr);
    // The dialog stays open for its owner to close.
    EXPECT_TRUE(d->visible);

    // Without an owner callback nothing is reported.
    d->event_callback = nullptr;
    click(d->ok_button);
    EXPECT_EQ(reports.size(), 3u);
    // With no callback, the result is stored in user_data instead.
    EXPECT_EQ(d->user_data, reinterpret_cast<void*>(1));
    // The edit holds at most its maximum length.
    d->edit_field->set_text("0123456789ABC");
    // The maximum length of 10 given to the constructor cuts the 13 characters to the first 10.
    EXPECT_STREQ(d->edit_field->text.c_str(), "0123456789");
}

TEST_F(TextEditDialogTest, PlainFormEditHasAnIndentedBorderAndNoSkin) {
    // The skin is set only around construction; the edit still ends with no image while the style
    // had one.
    dialog_button_style.set_image_filename("button_skin");
    WM_TEXT_EDIT_DIALOG* d = new WM_TEXT_EDIT_DIALOG(-1, -1, true, record, 1, nullptr, nullptr, nullptr, 10);
    dialog_button_style.set_image_filename(nullptr);
    ASSERT_TRUE(d->edit_field->has_style);
    EXPECT_TRUE(d->edit_field->style.drawing_flags & ssf_draw_border);
    EXPECT_TRUE(d->edit_field->style.drawing_flags & ssf_indent_border);
    EXPECT_EQ(d->edit_field->style.shading_type, 4);
    EXPECT_EQ(d->edit_field->style.image_filename, nullptr);
    // A text dialog's report is told apart by its kind.
    EXPECT_EQ(text_edit_dialog_event(d->ok_button, 5, d), WM_RESULT_NONE);
    delete d;
}
