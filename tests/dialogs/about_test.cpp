// The about box: its size, the places of its picture, text and Close button,
// closing on a notification only, and the build's web address opened as one
// argument of the opener.
#include "test_support.h"
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/image_widget.h"
#include "controls/text_win.h"
#include "dialogs/about.h"
#include "dialogs/confirm.h"
#include "graphics/about_text.h"
#include "graphics/font.h"
#include "platform/os_services.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AboutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }
    void SetUp() override { h.screen().font_width = h.screen().font_height = 12; }

    WM_HARNESS h{640, 480};

    template <class T>
    T* child_of_kind(WM_DIALOG* d, INT_U64 kind) {
        for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = d->content->nth_child(i); ++i)
            if (o->kind_mask & kind) return static_cast<T*>(o);
        return nullptr;
    }
};

} // namespace

TEST_F(AboutTest, DefaultSizeAndLayout) {
    for (INT_S16 w : {-1, 300, 517}) {
        SCOPED_TRACE(w);
        WM_ABOUT* d = new WM_ABOUT(-1, -1, w, -1);
        EXPECT_EQ(d->width, w == -1 ? 440 : w);
        EXPECT_EQ(d->height, 320);
        EXPECT_STREQ(d->get_title(), "About");
        EXPECT_TRUE(d->kind_mask & WM_KIND_ABOUT);
        const INT_S16 cw = dialog_content_width(d), ch = dialog_content_height(d);
        WM_BUTTON* close = d->close_button;
        ASSERT_NE(close, nullptr);
        EXPECT_STREQ(close->caption, "Close");
        EXPECT_EQ(close->x - d->content->x, (cw - close->width) / 2);
        EXPECT_EQ(close->y - d->content->y + close->height, ch);
        WM_IMAGE* picture = child_of_kind<WM_IMAGE>(d, WM_KIND_IMAGE);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, SMALL_LOGO_WIDTH);
        EXPECT_EQ(picture->y - d->content->y, (ch - SMALL_LOGO_HEIGHT) / 4);
        WM_TEXT_WIN* text = child_of_kind<WM_TEXT_WIN>(d, WM_KIND_TEXT_WIN);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->x - d->content->x, SMALL_LOGO_WIDTH);
        EXPECT_GT(text->line_count, 0);
        EXPECT_STREQ(text->lines[0].attachment, "credits");
        delete d;
    }
}

// Low enough that the text overflows: the view stays on the newest rows, and
// the scroll bar is drawn in the text's own look.
TEST_F(AboutTest, FollowsTheNewestRowsWithTheTextsOwnScrollBarStyle) {
    WM_ABOUT* d = new WM_ABOUT(-1, -1, -1, 180);
    WM_TEXT_WIN* text = child_of_kind<WM_TEXT_WIN>(d, WM_KIND_TEXT_WIN);
    ASSERT_NE(text->scroll_bar, nullptr);
    h.wm().screens[0]->add_popup(d, false);
    h.set_step(20);
    for (int i = 0; i < 100 && (!d->drawn || d->effect_running()); ++i) h.frame();
    h.frame();
    EXPECT_EQ(text->keep_top, 0);
    EXPECT_EQ(text->scroll_position.get_value(), 0);
    EXPECT_GT(text->scroll_position.get_maximum(), 0);
    const INT_S16 newest = static_cast<INT_S16>((text->next_row - 1 + text->capacity) % text->capacity);
    EXPECT_EQ((text->first_shown_row() + text->last_row) % text->capacity, newest) << "the newest row at the bottom";
    EXPECT_EQ(text->scrollbar_style.drawing_flags, 0x40u);
    EXPECT_EQ(text->scrollbar_style.fg_colour, d->button_style.fg_colour);
    EXPECT_EQ(text->scrollbar_style.bg_colour, COLOUR_INVISIBLE);
    if (const char* out = getenv("VEXO_ABOUT_PNG")) h.save_png(out);
    h.wm().screens[0]->remove_popup(d, true, true);
    h.frame();
}

TEST_F(AboutTest, ClosesOnTheButtonsReleaseOnly) {
    WM_ABOUT* d = new WM_ABOUT(-1, -1, -1, -1);
    h.wm().screens[0]->add_popup(d, false);
    h.set_step(20);
    for (int i = 0; i < 100 && (!d->drawn || d->effect_running()); ++i) h.frame();
    ASSERT_FALSE(d->effect_running());
    // A report without a notification leaves the dialog open.
    EXPECT_EQ(about_event(d->close_button, 1, nullptr), WM_RESULT_NONE);
    d->close_button->releasing = 1;
    EXPECT_EQ(about_event(d->close_button, 1, nullptr), WM_RESULT_CLOSE_DIALOG);
    d->close_button->releasing = 0;
    WM_BUTTON* close = d->close_button;
    h.click(static_cast<INT_S16>(close->x + close->width / 2), static_cast<INT_S16>(close->y + close->height / 2), 1);
    for (int i = 0; i < 100 && d->visible; ++i) h.frame();
    // Closed with its effect; it stays in the list, hidden.
    EXPECT_FALSE(d->visible);
}

TEST_F(AboutTest, ChoosingTheTextOpensTheBuildsAddressAsOneArgument) {
    TEMP_DIR dir;
    const std::string opener = dir.file("opener.sh");
    const std::string out = dir.file("args.txt");
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n";
    write_file_bytes(opener, std::vector<unsigned char>(script.begin(), script.end()));
    chmod(opener.c_str(), 0700);
    set_shell_open_program(opener.c_str());
    set_main_window_exists(true);
    WM_ABOUT* d = new WM_ABOUT(-1, -1, -1, -1);
    WM_TEXT_WIN* text = child_of_kind<WM_TEXT_WIN>(d, WM_KIND_TEXT_WIN);
    // The text window reports a chosen line with event id 2.
    EXPECT_EQ(text->event_id, 2u);
    EXPECT_EQ(about_event(text, 2, nullptr), WM_RESULT_NONE);
    // The opener is our child: once it has ended its output is whole, however
    // long a busy machine took to start it.
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    EXPECT_EQ(read_file_text(out), std::string(maker_web_address) + "\n");
    // Any other id does nothing.
    EXPECT_EQ(about_event(text, 3, nullptr), WM_RESULT_NONE);
    set_main_window_exists(false);
    set_shell_open_program(nullptr);
    delete d;
}
