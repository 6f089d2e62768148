// The dialogs' default effect and style sets, before and after their first
// setup, in a process of their own so nothing has set them up yet.
#include "controls/dialog.h"
#include "controls/dialog_effect.h"

#include <gtest/gtest.h>

TEST(DialogDefaults, InitRunsOnce) {
    EXPECT_EQ(dialog_effect_defaults.flags, 0x047C);
    EXPECT_EQ(dialog_effect_defaults.open_delay, 300);
    EXPECT_EQ(dialog_effect_defaults.display_delay, 1000);
    EXPECT_EQ(dialog_effect_defaults.dragging_alpha, 0xC0);
    init_dialog_style_sets();
    EXPECT_EQ(dialog_background_style.fg_colour, 0xFF0000FFu);
    EXPECT_EQ(dialog_background_style.shading_flags, 0x0F);
    EXPECT_EQ(dialog_title_style.bg_colour, 0xFFFF0000u);
    EXPECT_EQ(dialog_button_style.border_left_gap, 4);
    EXPECT_EQ(dialog_button_style.drawing_flags, 1u);
    dialog_button_style.border_left_gap = 9;
    init_dialog_style_sets();
    EXPECT_EQ(dialog_button_style.border_left_gap, 9);
}
