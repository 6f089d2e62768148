// The numeric keypad driven as a user would: keys clicked and typed, the
// entry as it is shown, the limits that OK checks, and what the owner hears.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/script.h"
#include "dialogs/numpad.h"
#include "graphics/font.h"
#include "wm/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const COLOUR A = 0xFF203040, B = 0xFF102030, C = 0xFFFFFFFF, D = 0xFFE0E0E0, E = 0xFFFFC000;

struct REPORTS {
    std::vector<int> results;
};

// The result word is the third argument, so the record rides in a global.
REPORTS* current_reports = nullptr;

int record_result(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void* result) {
    EXPECT_EQ(id, 77u);
    current_reports->results.push_back(static_cast<int>(reinterpret_cast<PTR_INT_CAST>(result)));
    return WM_RESULT_NONE;
}

std::string aligned(const std::string& s) { return std::string(14 - s.size(), ' ') + s; }

class NumpadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    REPORTS reports;
    PARAMETER value{INT_S32_TYPE, 7, -50, 100};

    void SetUp() override {
        dialog_effect_defaults.flags = 0;
        current_reports = &reports;
    }
    void TearDown() override {
        dialog_effect_defaults = saved_effect;
        current_reports = nullptr;
    }

    // Built hidden, bound, shown and drawn once.
    WM_NUMPAD* open(WM_HARNESS& h, PARAMETER* bound, bool with_callback = true) {
        WM_NUMPAD* pad = new WM_NUMPAD(-1, -1, bound, "How many?", with_callback ? record_result : nullptr, 77, &A,
                                       &B, &C, &D, &E, false);
        h.wm().screens[0]->add_popup(pad, false);
        pad->show(true);
        for (int i = 0; i < 50 && !pad->drawn; ++i) h.frame();
        h.frame();
        return pad;
    }

    static WM_BUTTON* key(WM_NUMPAD* pad, const char* caption) {
        for (LLIST_NODE* n = pad->content->children.first; n; n = n->next) {
            WM_SCREEN_OBJECT* o = object_of(n);
            if ((o->kind_mask & WM_KIND_BUTTON) && std::string(static_cast<WM_BUTTON*>(o)->caption) == caption)
                return static_cast<WM_BUTTON*>(o);
        }
        return nullptr;
    }

    static void click(WM_HARNESS& h, WM_NUMPAD* pad, const char* caption) {
        WM_BUTTON* b = key(pad, caption);
        ASSERT_NE(b, nullptr) << caption;
        h.click(static_cast<INT_S16>(b->x + b->width / 2), static_cast<INT_S16>(b->y + b->height / 2), 1);
    }

    // One typed character per frame.
    static void type(WM_HARNESS& h, const std::string& text) {
        for (char c : text) {
            h.type(std::string(1, c).c_str());
            h.frame();
        }
    }
};

TEST_F(NumpadTest, EntryEditingByKeyboardAndKeys) {
    WM_HARNESS h(480, 360);
    WM_NUMPAD* pad = open(h, &value);
    ASSERT_EQ(pad->ready, 1);
    EXPECT_EQ(pad->entry(), aligned("7"));
    EXPECT_STREQ(pad->upper_label->text.value.text, "100");
    EXPECT_STREQ(pad->lower_label->text.value.text, "-50");

    // The first key replaces the loaded value; a minus first does nothing.
    type(h, "-3");
    EXPECT_EQ(pad->entry(), aligned("3"));

    struct CASE {
        const char* typed;
        const char* shown;
    };
    for (const CASE& c : {CASE{"123456789012345", "23456789012345"}, CASE{"12-", "-12"}, CASE{"12--", "12"},
                          CASE{"12345678901234-", "12345678901234"}, CASE{"12345678\b", "1234567"},
                          CASE{"5.", "5"}}) {
        click(h, pad, "Clear");
        type(h, c.typed);
        EXPECT_EQ(pad->entry(), aligned(c.shown)) << c.typed;
    }
    // A click acts once, on its release.
    click(h, pad, "Clear");
    click(h, pad, "4");
    click(h, pad, "2");
    click(h, pad, "+/-");
    EXPECT_EQ(pad->entry(), aligned("-42"));
    click(h, pad, "Back");
    EXPECT_EQ(pad->entry(), aligned("-4"));
    // The entry label ends at the limits column and stands on its caption's row.
    EXPECT_EQ(pad->entry_label->x + pad->entry_label->width, pad->upper_label->x + pad->upper_label->width);
}

TEST_F(NumpadTest, OkStoresWithinTheLimitsAndNothingElse) {
    WM_HARNESS h(480, 360);
    WM_NUMPAD* pad = open(h, &value);
    struct CASE {
        const char* typed;
        bool stored;
        INT_S32 value;
    };
    // The limits themselves store; one past them, nothing or a lone sign,
    // and a number too large for the type never do.
    for (const CASE& c : {CASE{"100", true, 100}, CASE{"50-", true, -50}, CASE{"101", false, 0},
                          CASE{"51-", false, 0}, CASE{"", false, 0}, CASE{"-", false, 0},
                          CASE{"99999999999", false, 0}}) {
        value.set_int(PARAMETER_VALUE, 7);
        h.frame();
        reports.results.clear();
        click(h, pad, "Clear");
        type(h, c.typed);
        type(h, "\n");
        if (c.stored) {
            EXPECT_EQ(value.get_value(), c.value) << c.typed;
            EXPECT_EQ(reports.results, std::vector<int>{1}) << c.typed;
            EXPECT_EQ(reinterpret_cast<PTR_INT_CAST>(pad->user_data), 1u);
        } else {
            EXPECT_EQ(value.get_value(), 7) << c.typed;
            EXPECT_TRUE(reports.results.empty()) << c.typed;
            EXPECT_EQ(pad->entry(), aligned("Out Of Range")) << c.typed;
            EXPECT_EQ(pad->replace_entry, 1);
        }
    }
    // After "Out Of Range" the next key starts a new entry.
    type(h, "8");
    EXPECT_EQ(pad->entry(), aligned("8"));
    // The point does nothing for an integer.
    type(h, ".");
    EXPECT_EQ(pad->entry(), aligned("8"));

    // Cancel reports 0; Space cancels only in a frame in which nothing that
    // has a key was typed.
    reports.results.clear();
    h.key_down(0x20);
    h.type("9");
    h.frame();
    EXPECT_TRUE(reports.results.empty());
    EXPECT_EQ(pad->entry(), aligned("89"));
    h.frame();
    h.key_up(0x20);
    EXPECT_EQ(reports.results, std::vector<int>{0});
    EXPECT_EQ(value.get_value(), 7);
    EXPECT_TRUE(pad->visible) << "the owner closes it";
}

TEST_F(NumpadTest, FloatingValuesTakeThePoint) {
    WM_HARNESS h(480, 360);
    PARAMETER real(FLOAT_64_TYPE);
    real.set_double(PARAMETER_MAXIMUM, 10.0);
    real.set_double(PARAMETER_MINIMUM, -1.0);
    real.set_double(PARAMETER_VALUE, 2.25);
    WM_NUMPAD* pad = open(h, &real);
    EXPECT_EQ(pad->entry(), aligned("2.25"));
    click(h, pad, "1");
    click(h, pad, ".");
    click(h, pad, "5");
    click(h, pad, "OK");
    EXPECT_DOUBLE_EQ(real.get_double(PARAMETER_VALUE), 1.5);
    EXPECT_EQ(reports.results, std::vector<int>{1});
    // Several points: read up to where it stops being a number.
    click(h, pad, "Clear");
    type(h, "2.5.3\n");
    EXPECT_DOUBLE_EQ(real.get_double(PARAMETER_VALUE), 2.5);
    // A point first replaces the loaded value.
    real.set_double(PARAMETER_VALUE, 3.0);
    h.frame();
    EXPECT_EQ(pad->entry(), aligned("3.00")) << "a change made elsewhere shows";
    type(h, ".7");
    EXPECT_EQ(pad->entry(), aligned(".7"));
}

TEST_F(NumpadTest, WithoutCallbackOkClosesAndUnboundTypesAreRefused) {
    WM_HARNESS h(480, 360);
    WM_NUMPAD* pad = open(h, &value, false);
    type(h, "42\n");
    EXPECT_EQ(value.get_value(), 42);
    EXPECT_FALSE(pad->visible) << "hidden by its own Enter";

    pad->bind(nullptr);
    EXPECT_EQ(pad->bound_value, nullptr);
    PARAMETER text("abc");
    pad->bind(&text);
    EXPECT_EQ(pad->bound_value, nullptr) << "a string is not a number";
    PARAMETER unsigned_value(INT_U8_TYPE, 1, 0, 9);
    pad->bind(&unsigned_value);
    EXPECT_EQ(pad->bound_value, nullptr);
    pad->show(true);
    h.frames(3);
    EXPECT_EQ(pad->ready, 0) << "an unbound keypad never becomes ready";
    type(h, "5\n");
    EXPECT_EQ(pad->entry(), aligned("42")) << "keys are ignored";
    EXPECT_EQ(value.get_value(), 42);
    pad->bind(&value);
    EXPECT_EQ(pad->bound_value, nullptr) << "binding only while hidden";
}

} // namespace
