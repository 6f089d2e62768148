// The about box: its size, the places of its picture, text and Close button,
// closing on a notification only, and the build's web address opened as one
// argument of the opener.
#include "test_support.h"
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/scrollbar.h"
#include "controls/image_widget.h"
#include "controls/text_win.h"
#include "dialogs/about.h"
#include "dialogs/confirm.h"
#include "graphics/about_text.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "platform/os_services.h"

#include <gtest/gtest.h>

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

// Pictures of one colour each for the scroll bar's skin.
bool bar_picture(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    const std::string n = name;
    const COLOUR colour = n == "sb_bar" ? 0xFF112233 : n == "sb_slider_up" ? 0xFF445566 : 0xFF778899;
    if (n != "sb_bar" && n != "sb_slider_up" && n != "sb_slider_down") return false;
    image->set_size(4, 4);
    for (int i = 0; i < 16; ++i) image->pixels[(i / 4) * image->stride + i % 4] = colour;
    return true;
}

TEST_F(AboutTest, OpensAtTheFirstLineWithTheScrollBarOfTheGivenStyle) {
    image_cache_loader = bar_picture;
    WM_STYLE_SET bar_style;
    strcpy(bar_style.image_path, "$APP");
    bar_style.set_image_filename("sb");
    bar_style.scrollbar_button_width = bar_style.scrollbar_slider_width = 12;
    for (WM_STYLE_SET* scroll : {static_cast<WM_STYLE_SET*>(nullptr), &bar_style}) {
        SCOPED_TRACE(scroll ? "skinned bar" : "the text's bar");
        // Low enough that the text overflows.
        WM_ABOUT* d = new WM_ABOUT(-1, -1, -1, 180, scroll);
        WM_TEXT_WIN* text = child_of_kind<WM_TEXT_WIN>(d, WM_KIND_TEXT_WIN);
        ASSERT_NE(text->scroll_bar, nullptr);
        h.wm().screens[0]->add_popup(d, false);
        h.set_step(20);
        for (int i = 0; i < 100 && (!d->drawn || d->effect_running()); ++i) h.frame();
        h.frame();
        EXPECT_EQ(text->rows[text->first_shown_row()].text, text->lines[0].text) << "the first line at the top";
        EXPECT_EQ(text->scroll_position.get_value(), text->scroll_position.get_maximum());
        WM_SCROLLBAR* bar = text->scroll_bar;
        const INT_S16 mid = static_cast<INT_S16>(bar->x + bar->width / 2);
        if (scroll) {
            EXPECT_EQ(bar->width, 12 - 2) << "the style's width, within the window's border";
            EXPECT_EQ(h.pixel(mid, static_cast<INT_S16>(bar->y + 2)), 0xFF445566u) << "the slider, at the top";
            EXPECT_EQ(h.pixel(mid, static_cast<INT_S16>(bar->y + bar->height - 3)), 0xFF112233u) << "the track";
        }
        h.wm().screens[0]->remove_popup(d, true, true);
        h.frame();
    }
    global_image_cache.clear();
    image_cache_loader = nullptr;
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
    for (int i = 0; i < 200 && read_file_text(out).empty(); ++i) usleep(10000);
    EXPECT_EQ(read_file_text(out), std::string(maker_web_address) + "\n");
    // Any other id does nothing.
    EXPECT_EQ(about_event(text, 3, nullptr), WM_RESULT_NONE);
    set_main_window_exists(false);
    set_shell_open_program(nullptr);
    delete d;
}
