/*
 * Tests for WM_PTM_APP_INFO as a plain data model. A new instance records itself in both
 * ptm_app_info and ptm_object_app_info and starts with the fixed defaults listed in the first
 * test. clear() puts those defaults back but leaves loaded and any style-set field it has no
 * default for. set_title keeps the same buffer when the text is equal. A second live instance ends
 * the process, and destroying the only one clears both globals.
 */
#include "controls/dialog_effect.h"
#include "page_tool/app_info.h"

#include <gtest/gtest.h>

TEST(DesignModel, NewInstanceHoldsTheDefaults) {
    WM_PTM_APP_INFO app;
    // Both globals point at the newest instance, which is why the death test below allows only one
    // at a time.
    EXPECT_EQ(ptm_app_info, &app);
    EXPECT_EQ(ptm_object_app_info, &app);
    EXPECT_EQ(app.title, nullptr);
    EXPECT_EQ(app.width, 800);
    EXPECT_EQ(app.height, 600);
    EXPECT_EQ(app.full_screen, 0);
    EXPECT_EQ(app.logo_enabled, 0);
    EXPECT_EQ(app.app_switch_1, 1);
    EXPECT_EQ(app.background_colour, 0xFFC0C0C0u);
    EXPECT_EQ(app.toolkit_short_setting, 200);
    EXPECT_EQ(app.default_frame_style, 6);
    EXPECT_EQ(app.frame_shadow_colour, 0xFF808080u);
    EXPECT_EQ(app.frame_border_colour, 0xFFFFFF00u);
    EXPECT_EQ(app.transition_duration, 700u);
    EXPECT_EQ(app.default_page_setting, 10u);
    EXPECT_EQ(app.menu_auto_mode, 0);
    EXPECT_EQ(app.menu_effect.flags, 0x0060);
    EXPECT_EQ(app.list_box_effect.display_delay, 200);
    EXPECT_EQ(app.dialog_effect.flags, dialog_effect_defaults.flags);
    EXPECT_EQ(app.dialog_grey_background, 1);
    EXPECT_EQ(app.dialog_darken_background, 0);
    EXPECT_EQ(app.dialog_solid_drag, 1);
    EXPECT_EQ(app.dialog_draggable, 1);
    EXPECT_EQ(app.button_hint_style_set.drawing_flags, 0x010Bu);
    EXPECT_EQ(app.button_hint_style_set.bg_colour, 0xFFFFD000u);
    EXPECT_EQ(app.dialog_background_style_set.fg_colour, 0xFF0000FFu);
    EXPECT_EQ(app.button_style_set.highlight_colour, 0xFFFF0000u);
    // One sum checks the seven collection counts together.
    EXPECT_EQ(app.area_count + app.style_set_count + app.font_count + app.colour_count + app.image_count +
                  app.constant_count + app.dialog_count,
              0);
    EXPECT_EQ(app.loaded, 0);
    EXPECT_EQ(app.window_manager, nullptr);
}

TEST(DesignModel, ClearRestoresTheDefaultsButKeepsOtherStyleSetFields) {
    WM_PTM_APP_INFO app;
    app.set_title("Game");
    app.width = 320;
    app.button_hint_style_set.font_id = 40;
    app.button_hint_style_set.bg_colour = 1;
    app.add_font();
    app.add_area();
    app.loaded = 1;
    // clear() is expected to reset bg_colour to its default but leave font_id at 40, and to leave
    // loaded at 1 rather than resetting it.
    app.clear();
    EXPECT_EQ(app.title, nullptr);
    EXPECT_EQ(app.width, 800);
    EXPECT_EQ(app.button_hint_style_set.font_id, 40);
    EXPECT_EQ(app.button_hint_style_set.bg_colour, 0xFFFFD000u);
    EXPECT_EQ(app.font_count, 0);
    EXPECT_EQ(app.areas, nullptr);
    EXPECT_EQ(app.loaded, 1);
}

TEST(DesignModel, SetTitleKeepsAnEqualCopy) {
    WM_PTM_APP_INFO app;
    app.set_title("Game");
    const char* first = app.title;
    app.set_title("Game");
    // Equal text keeps the existing pointer, so a caller holding the old title pointer still sees
    // the same buffer.
    EXPECT_EQ(app.title, first);
    app.set_title("Other");
    EXPECT_STREQ(app.title, "Other");
    // A null title frees back to nullptr rather than storing an empty string.
    app.set_title(nullptr);
    EXPECT_EQ(app.title, nullptr);
}

TEST(DesignModelDeathTest, OnlyOneInstanceAtATime) {
    {
        WM_PTM_APP_INFO first;
        // EXPECT_EXIT runs the block in a child process; constructing a second instance there must
        // exit with code 1 and print text matching this pattern.
        EXPECT_EXIT({ WM_PTM_APP_INFO second; }, ::testing::ExitedWithCode(1),
                    "ERROR: 006C:.Two page tool managers declared");
    }
    // Leaving the scope destroys first, and that must null both globals so a later instance can be
    // built.
    EXPECT_EQ(ptm_app_info, nullptr);
    EXPECT_EQ(ptm_object_app_info, nullptr);
    WM_PTM_APP_INFO again;
    EXPECT_EQ(ptm_app_info, &again);
}
