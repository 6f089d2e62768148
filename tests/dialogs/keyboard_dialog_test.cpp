// The keyboard dialog opened by a text edit on a machine without a hardware
// keyboard: typing on its keys reaches the field, Return and Close end it,
// only one is ever open, a password stays masked, and a deleted dialog is
// forgotten.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/text_edit.h"
#include "dialogs/keyboard_dialog.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const COLOUR INK = 0xFFFFFFFF, PAPER = 0xFF102040;

struct EVENTS {
    int calls = 0;
    std::string last_text;
};

int record_change(WM_SCREEN_OBJECT* object, PTR_INT_CAST, void* user) {
    EVENTS* e = static_cast<EVENTS*>(user);
    ++e->calls;
    e->last_text = static_cast<WM_TEXT_EDIT*>(object)->text.c_str();
    return 0;
}

class KeyboardDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    EVENTS events;

    void SetUp() override {
        dialog_effect_defaults.flags = 0;
        reset_text_edit_globals();
        // No hardware keyboard: the on-screen one is needed.
        keyboard_dialog_switch = 1;
        keyboard_dialog_install();
    }
    void TearDown() override {
        dialog_effect_defaults = saved_effect;
        reset_text_edit_globals();
    }

    WM_TEXT_EDIT* field(WM_HARNESS& h, const char* text, INT_U16 flags = 0) {
        WM_TEXT_EDIT* e = new WM_TEXT_EDIT(10, 5, 200, 12, text, &INK, &PAPER, -1, -1, -1, 2, 2, 2, 2,
                                           record_change, 0, &events);
        e->notify_changes = 1;
        e->flags |= flags;
        h.wm().screens[0]->add_child(e, false);
        h.frame();
        return e;
    }

    // Clicks the field and runs frames until its dialog is drawn.
    WM_KEYBOARD_DIALOG* open(WM_HARNESS& h, WM_TEXT_EDIT* e) {
        h.click(static_cast<INT_S16>(e->x + 5), static_cast<INT_S16>(e->y + 3), 1);
        WM_DIALOG* d = current_keyboard_dialog;
        if (!d) return nullptr;
        for (int i = 0; i < 50 && !d->drawn; ++i) h.frame();
        return static_cast<WM_KEYBOARD_DIALOG*>(d);
    }

    static void press(WM_HARNESS& h, WM_BUTTON* key) {
        h.click(static_cast<INT_S16>(key->x + key->width / 2), static_cast<INT_S16>(key->y + key->height / 2), 1);
    }
    // The key showing the caption.
    static WM_BUTTON* key(WM_KEYBOARD_DIALOG* d, const char* caption) {
        for (INT_S16 r = 0; r < d->keyboard->layout->row_count; ++r)
            for (INT_S16 c = 0; c < d->keyboard->layout->rows[r].key_count; ++c) {
                WM_BUTTON* b = d->keyboard->key_at(c, r);
                if (b && b->visible && std::string(b->caption) == caption) return b;
            }
        return nullptr;
    }
};

TEST_F(KeyboardDialogTest, TypingOnTheKeysFillsTheFieldAndReturnCloses) {
    WM_HARNESS h(640, 320);
    WM_TEXT_EDIT* e = field(h, "ab");
    WM_KEYBOARD_DIALOG* d = open(h, e);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->kind_mask & WM_KIND_KEYBOARD_DIALOG, 0u);
    EXPECT_STREQ(d->get_title(), "Keyboard");
    EXPECT_EQ(std::string(d->edit->text.c_str()), "ab");
    EXPECT_EQ(d->edit->max_length, 12);
    EXPECT_EQ(d->keyboard->layout, &keyboard_layout_pc);
    EXPECT_EQ(d->keyboard->notify, 5) << "on press, repeating while held";
    EXPECT_EQ(d->get_x(), (640 - d->width) / 2);

    // Geometry: the edit across the top, the keyboard below, Close at the
    // bottom right, all inside the dialog.
    EXPECT_EQ(d->edit->y, d->content->y);
    EXPECT_GT(d->keyboard->y, d->edit->y + d->edit->height - 1);
    EXPECT_GT(d->close_button->y, d->keyboard->y + d->keyboard->height - 1);
    EXPECT_EQ(d->close_button->x + d->close_button->width, d->content->x + d->content->width);
    EXPECT_LE(d->close_button->y + d->close_button->height, d->y + d->height);

    // A key press reaches the dialog's edit and the field in the same frame.
    press(h, key(d, "c"));
    h.frame();
    EXPECT_EQ(std::string(d->edit->text.c_str()), "abc");
    EXPECT_EQ(std::string(e->text.c_str()), "abc");
    EXPECT_EQ(events.last_text, "abc");
    press(h, key(d, "SHIFT"));
    press(h, key(d, "D"));
    h.frame();
    press(h, key(d, "<-"));
    h.frame();
    press(h, key(d, "d"));
    h.frame();
    EXPECT_EQ(std::string(e->text.c_str()), "abcd");

    // No second dialog while one is open, not even from the dialog's own edit.
    e->open_keyboard_dialog();
    d->edit->open_keyboard_dialog();
    EXPECT_EQ(current_keyboard_dialog, d);

    // Return closes it for removal and leaves the text in the field.
    const int before = events.calls;
    press(h, key(d, "Enter"));
    h.frames(3);
    EXPECT_EQ(current_keyboard_dialog, nullptr);
    for (int i = 0; i < 50 && find_popup(WM_KIND_KEYBOARD_DIALOG); ++i) h.frame();
    EXPECT_EQ(find_popup(WM_KIND_KEYBOARD_DIALOG), nullptr) << "deleted once closed";
    EXPECT_EQ(std::string(e->text.c_str()), "abcd");
    EXPECT_GT(events.calls, before);
}

TEST_F(KeyboardDialogTest, CloseHidesAndTheNextEditRemovesIt) {
    WM_HARNESS h(640, 320);
    WM_TEXT_EDIT* e = field(h, "");
    WM_KEYBOARD_DIALOG* d = open(h, e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->close_button->event_id, static_cast<PTR_INT_CAST>(WM_RESULT_CLOSE_DIALOG));
    // Close hides it (the press's release frame); the field's next input
    // pass finds it hidden and takes it away.
    WM_BUTTON* close = d->close_button;
    h.mouse_move(static_cast<INT_S16>(close->x + 3), static_cast<INT_S16>(close->y + 3));
    h.mouse_down(1);
    h.frame();
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(current_keyboard_dialog, d) << "only hidden by its button";
    for (int i = 0; i < 10 && is_open_popup(d) && d->visible; ++i) h.frame();
    h.frames(2);
    EXPECT_EQ(current_keyboard_dialog, nullptr);
    EXPECT_EQ(find_popup(WM_KIND_KEYBOARD_DIALOG), nullptr);
    // Then a press opens a new one.
    WM_KEYBOARD_DIALOG* again = open(h, e);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->visible);
}

TEST_F(KeyboardDialogTest, PasswordFieldsStayMaskedAndDeletedDialogsAreForgotten) {
    WM_HARNESS h(640, 320);
    keyboard_key_preview = 1;
    WM_TEXT_EDIT* e = field(h, "secret", TEXT_EDIT_PASSWORD);
    WM_KEYBOARD_DIALOG* d = open(h, e);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->edit->is_password());
    EXPECT_EQ(d->keyboard->key_preview, 0) << "no key shows what is typed";
    EXPECT_EQ(d->keyboard->key_at(1, 1)->hint, nullptr);

    // Deleting the dialog clears the record, so no edit follows a stale
    // pointer.
    popup_list_remove(d);
    delete d;
    EXPECT_EQ(current_keyboard_dialog, nullptr);
    h.frames(2);
    EXPECT_NE(open(h, e), nullptr);

    // With close removes Close deletes the dialog at once.
    WM_KEYBOARD_DIALOG* direct = new WM_KEYBOARD_DIALOG(-1, -1, 400, 200, "Keys", "x", 5, nullptr, 0, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        &keyboard_layout_compact, 2, 1, 0, 0);
    EXPECT_EQ(direct->close_button->event_id, static_cast<PTR_INT_CAST>(WM_RESULT_CLOSE));
    EXPECT_EQ(WM_KEYBOARD_DIALOG::close_pressed(direct->close_button, WM_RESULT_CLOSE, nullptr), WM_RESULT_CLOSE);
    delete direct;
}

} // namespace
