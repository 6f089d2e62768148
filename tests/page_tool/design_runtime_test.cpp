/*
 * Tests the runtime side of a design. They cover apply() copying settings into toolkit globals and
 * the window manager, page setting and name lookup by area, rescale(), full-screen toggling and
 * display mode. They also cover the logo splash, which ends by centring the screens in the window
 * and calling a done hook. The fixture keeps one design marked loaded and restores
 * APP_DESCRIPTION.app_name afterwards. Tests that apply the design to a harness's system call
 * release() before the harness goes, so that only the harness holds that system.
 */
#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/dialog_effect.h"
#include "controls/list_box.h"
#include "controls/menu.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "graphics/raw_image.h"
#include "page_tool/app_info.h"
#include "page_tool/runtime.h"
#include "platform/app_description.h"
#include "window/main_window.h"
#include "wm/page_history.h"
#include "wm/splash.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts calls to count_hook, the done hook handed to the logo code; SetUp zeroes it for each
// test.
int hook_calls = 0;
int count_hook() {
    ++hook_calls;
    return 0;
}

class DesignRuntime : public ::testing::Test {
protected:
    WM_PTM_APP_INFO app;
    // Taken when the fixture is built, before any apply() can overwrite the global name, so
    // TearDown can put it back.
    const char* saved_name = APP_DESCRIPTION.app_name;

    void SetUp() override {
        hook_calls = 0;
        // ptm_logo_shown lives for the whole process, so each test starts as if no splash had been
        // shown yet.
        ptm_logo_shown = 0;
        // apply, rescale, toggle_full_screen and set_display_mode do nothing on an unloaded
        // design, so tests start loaded and unload only to check that.
        app.loaded = 1;
    }
    void TearDown() override { APP_DESCRIPTION.app_name = saved_name; }

    // A design of two areas over a harness's system, which the harness keeps.
    void two_areas(WM_HARNESS& h) {
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(app.add_area());
        // Both areas take the design's default 800x600, so in a 1024x768 window the first is
        // centred at (1024-800)/2 = 112 and (768-600)/2 = 84.
        app.areas[0].width = app.areas[1].width = 800;
        app.areas[0].height = app.areas[1].height = 600;
        app.apply(&h.wm());
    }
    // Dropping the pointer leaves the harness as the only holder of its system.
    void release(WM_HARNESS&) { app.window_manager = nullptr; }
};

// Writes an 8x6 PNG filled with opaque green, named "logo", into the folder that the given
// variable names.
void write_logo(const char* variable) {
    FOLDER folder;
    ASSERT_TRUE(folder.set(variable, true));
    IMAGE logo;
    logo.set_size(8, 6);
    const COLOUR green = 0xFF00FF00;
    logo.clear(&green, true);
    DATA_FILE* file = data_file_open(&folder, "logo", 1, 0, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(image_write_png(logo, file));
    // The file is closed before show_logo tries to read it.
    data_file_close(&file);
}

}  // namespace

TEST_F(DesignRuntime, ApplyNeedsALoadedDesign) {
    app.loaded = 0;
    app.default_frame_style = 3;
    const INT_S32 before = default_frame_style;
    // An unloaded design returns null and changes nothing: no system is taken, and the frame style
    // and app name keep their earlier values.
    EXPECT_EQ(app.apply(nullptr), nullptr);
    EXPECT_EQ(app.window_manager, nullptr);
    EXPECT_EQ(default_frame_style, before);
    EXPECT_EQ(APP_DESCRIPTION.app_name, saved_name);
}

TEST_F(DesignRuntime, ApplyHandsTheSettingsOver) {
    WM_HARNESS h;
    // 300 characters, of which the app name keeps only the first 255 (checked below).
    app.set_title(std::string(300, 'T').c_str());
    app.default_frame_style = 3;
    app.frame_shadow_colour = 0xFF111111;
    app.frame_highlight_colour = 0xFF222222;
    app.frame_line_colour = 0xFF333333;
    app.frame_border_colour = 0xFF444444;
    app.toolkit_short_setting = 77;
    app.first_page_fade = 1;
    app.transition_duration = 1234;
    app.menu_auto_mode = 2;
    app.menu_effect.open_delay = 11;
    app.list_box_effect.open_delay = 12;
    app.dialog_effect.open_delay = 13;
    app.button_hint_style_set.fg_colour = 0xFF010203;
    app.dialog_background_style_set.bg_colour = 0xFF040506;
    app.dialog_title_style_set.bg_colour = 0xFF070809;
    app.button_style_set.bg_colour = 0xFF0A0B0C;
    app.dialog_grey_background = 1;
    app.dialog_draggable = 0;

    EXPECT_EQ(app.apply(&h.wm()), &h.wm());
    EXPECT_EQ(std::string(APP_DESCRIPTION.app_name), std::string(255, 'T'));
    EXPECT_EQ(default_frame_style, 3);
    // The design's names differ from the globals': shadow goes to frame_dark, highlight to
    // frame_light, line to outline and border to frame_line.
    EXPECT_EQ(frame_dark_colour, 0xFF111111u);
    EXPECT_EQ(frame_light_colour, 0xFF222222u);
    EXPECT_EQ(outline_colour, 0xFF333333u);
    EXPECT_EQ(frame_line_colour, 0xFF444444u);
    EXPECT_EQ(toolkit_short_setting, 77);
    EXPECT_EQ(h.wm().fade_in_first_page, 1);
    EXPECT_EQ(h.wm().transition_duration, 1234u);
    EXPECT_EQ(menu_auto_mode_override, 2);
    EXPECT_EQ(menu_default_effect.open_delay, 11u);
    EXPECT_EQ(list_box_default_effect.open_delay, 12u);
    EXPECT_EQ(dialog_effect_defaults.open_delay, 13u);
    EXPECT_EQ(button_hint_style.fg_colour, 0xFF010203u);
    EXPECT_EQ(button_hint_style_ready, 1);
    EXPECT_EQ(dialog_background_style.bg_colour, 0xFF040506u);
    EXPECT_EQ(dialog_title_style.bg_colour, 0xFF070809u);
    EXPECT_EQ(dialog_button_style.bg_colour, 0xFF0A0B0C);
    EXPECT_EQ(dialog_grey_background, 1);
    EXPECT_EQ(dialog_draggable_default, 0);
    // The page-history dump can name pages now.
    EXPECT_NE(page_name_lookup, nullptr);
    // A cleared design starts from the toolkit's menu and list-box effects.
    app.clear();
    // After apply() the toolkit's menu and list-box effects hold 11 and 12, and clear() copies
    // them back into the design.
    EXPECT_EQ(app.menu_effect.open_delay, 11u);
    EXPECT_EQ(app.list_box_effect.open_delay, 12u);
    // Moves the globals off 11 and 12 so later tests do not inherit them.
    menu_default_effect.open_delay = list_box_default_effect.open_delay = 100;
    release(h);
    // Undoes the dialog defaults that apply() changed.
    reset_dialog_globals();
}

TEST_F(DesignRuntime, ApplyBuildsOneScreenPerAreaAndKeepsIt) {
    // With a null argument apply() builds its own system, so the window-manager globals are reset
    // first.
    wm_reset_globals();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.add_area());
    WM_SYSTEM* made = app.apply(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->screen_count, 3);
    // A second apply(nullptr) returns the system already held instead of building another.
    EXPECT_EQ(app.apply(nullptr), made);
    // The design deletes it (the sanitizer build sees a leak otherwise).
}

TEST_F(DesignRuntime, PageSettingAndName) {
    WM_HARNESS h(64, 48, 2);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(app.add_area());
    app.apply(&h.wm());
    for (int p = 0; p < 2; ++p) ASSERT_TRUE(app.areas[1].add_page());
    app.areas[1].pages[0].page_id = 5;
    app.areas[1].pages[0].page_setting = 0;
    app.areas[1].pages[0].set_name("Start");
    app.areas[1].pages[1].page_id = 6;
    app.areas[1].pages[1].page_setting = 3;
    app.areas[1].pages[1].set_name(nullptr);
    app.default_page_setting = 10;
    // Each row gives a page id, an area, the expected setting and the expected name. Page 5 has
    // setting 0 and falls back to default_page_setting (10). Page 6 keeps its own 3. Page 7 does
    // not exist, area 0 has no pages, and area 5 is out of range, so each of those gives 10 and no
    // name. Area -1 means the selected screen's area; screen 0 is selected at first, so area 0
    // answers.
    struct CASE {
        INT_U32 id;
        INT_S16 area;
        INT_U32 setting;
        const char* name;
    } cases[] = {{5, 1, 10, "Start"}, {6, 1, 3, nullptr}, {7, 1, 10, nullptr},
                 {5, 0, 10, nullptr}, {5, 5, 10, nullptr}, {5, -1, 10, nullptr}};
    for (const CASE& c : cases) {
        EXPECT_EQ(app.get_page_setting(c.id, c.area), c.setting) << c.id << "/" << c.area;
        const char* name = app.get_page_name(c.id, c.area);
        // Null names become "(null)" so that both sides compare as strings.
        EXPECT_EQ(name ? std::string(name) : "(null)", c.name ? c.name : "(null)") << c.id << "/" << c.area;
    }
    h.wm().select_screen(1);
    // With screen 1 selected, area -1 resolves to area 1, where page 5 is "Start".
    EXPECT_STREQ(app.get_page_name(5, -1), "Start");
    EXPECT_STREQ(ptm_get_page_name(&app, 5, -1), "Start");
    release(h);
}

TEST_F(DesignRuntime, RescaleScalesAreasObjectsAndStyleSets) {
    app.width = 800;
    app.height = 600;
    ASSERT_TRUE(app.add_area());
    app.areas[0].width = 800;
    app.areas[0].height = 600;
    ASSERT_TRUE(app.areas[0].add_page());
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    ASSERT_TRUE(page.add_object(PTM_TYPE_BUTTON));
    WM_PTM_OBJECT_INFO& o = page.objects[0];
    o.x = 100;
    o.y = 50;
    o.width = 200;
    o.height = 30;
    ASSERT_TRUE(o.add_child(PTM_TYPE_SCRIPT));
    o.children[0].width = -1;
    o.children[0].height = 400;
    ASSERT_TRUE(app.add_style_set());
    app.style_sets[0]->scale_flags = 0;
    app.style_sets[0]->border_left_gap = 10;
    ASSERT_TRUE(app.add_dialog());
    ASSERT_TRUE(app.dialogs[0]->add_object(PTM_TYPE_BUTTON));
    app.dialogs[0]->objects[0].x = 100;

    // Both factors are 1.28. Object x 100 becomes 128, y 50 becomes 64, width 200 becomes 256,
    // height 30 becomes 38.4 and truncates to 38, and the child's height 400 becomes 512.
    app.rescale(1024, 768, true);
    EXPECT_EQ(app.width, 1024);
    EXPECT_EQ(app.height, 768);
    EXPECT_EQ(app.areas[0].width, 1024);
    EXPECT_EQ(app.areas[0].height, 768);
    EXPECT_EQ(o.x, 128);
    EXPECT_EQ(o.y, 64);
    EXPECT_EQ(o.width, 256);
    EXPECT_EQ(o.height, 38);
    EXPECT_EQ(o.children[0].width, -1);  // factor below 2 keeps -1
    EXPECT_EQ(o.children[0].height, 512);
    EXPECT_NE(app.style_sets[0]->border_left_gap, 10);
    EXPECT_EQ(app.dialogs[0]->objects[0].x, 100);  // dialogs are not scaled

    // The factor is now 640/1024 = 0.625, so o.x 128 becomes 80.
    app.rescale(640, 480, true);
    EXPECT_EQ(o.children[0].width, 0);  // -1 x 640 / 1024 truncates to 0

    // -1 for both sizes means the desktop size; objects are expected to stay as they were, with
    // o.x still 80.
    app.rescale(-1, -1, false);
    EXPECT_EQ(app.width, get_desktop_width());
    EXPECT_EQ(app.height, get_desktop_height());
    EXPECT_EQ(o.x, 80);

    app.loaded = 0;
    // An unloaded design ignores rescale(), so the desktop width from the previous step remains.
    app.rescale(10, 10, true);
    EXPECT_EQ(app.width, get_desktop_width());
}

TEST_F(DesignRuntime, RescaleFromNoSizeOnlyTakesTheNewSize) {
    app.width = 0;
    app.height = 600;
    ASSERT_TRUE(app.add_area());
    app.areas[0].x = 30;
    app.areas[0].width = 300;
    // With a width of 0 there is no factor to scale by, so only the design size changes and the
    // area keeps x 30 and width 300.
    app.rescale(1024, 768, true);
    EXPECT_EQ(app.width, 1024);
    EXPECT_EQ(app.height, 768);
    EXPECT_EQ(app.areas[0].x, 30);
    EXPECT_EQ(app.areas[0].width, 300);
}

TEST_F(DesignRuntime, ToggleFullScreen) {
    // With the main window closed, toggling only flips the flag and reports success, and no window
    // is opened.
    close_main_window();
    app.full_screen = 0;
    EXPECT_TRUE(app.toggle_full_screen());  // no window: only the flag
    EXPECT_EQ(app.full_screen, 1);
    EXPECT_FALSE(graphics_open(0));
    app.loaded = 0;
    EXPECT_FALSE(app.toggle_full_screen());
    EXPECT_EQ(app.full_screen, 1);
}

TEST_F(DesignRuntime, DisplayModeOpensTheWindowAtTheDesignSize) {
    WM_HARNESS h(64, 48);
    app.apply(&h.wm());
    app.width = 100;
    app.height = 80;
    app.background_colour = 0xFF123456;
    // Opens window 0 at the design size rather than the harness's 64x48 and fills the backdrop
    // with background_colour.
    EXPECT_TRUE(app.set_display_mode());
    EXPECT_TRUE(graphics_open(0));
    EXPECT_EQ(get_screen_width(0), 100);
    EXPECT_EQ(get_screen_height(0), 80);
    IMAGE& backdrop = h.wm().window_images[0];
    ASSERT_EQ(backdrop.width, 100);
    ASSERT_EQ(backdrop.height, 80);
    // The bottom-right pixel (row 79, column 99) shows that the whole backdrop was filled.
    EXPECT_EQ(backdrop.pixels[79 * backdrop.stride + 99], 0xFF123456u);
    app.loaded = 0;
    EXPECT_FALSE(app.set_display_mode());
    release(h);
}

TEST_F(DesignRuntime, PlaceScreensCentresTheAreasInTheWindow) {
    WM_HARNESS h(1024, 768, 2);
    two_areas(h);
    app.width = 800;
    app.height = 600;
    app.areas[1].x = 10;
    app.areas[1].y = 20;
    app.areas[1].width = 300;
    app.areas[1].height = 200;
    ptm_logo_design = &app;
    ptm_logo_done_hook = count_hook;
    app.loaded = 0;
    // ptm_logo_finished works on ptm_logo_design; unloaded, it returns WM_RESULT_NONE, moves no
    // screen and calls no hook.
    EXPECT_EQ(ptm_logo_finished(), WM_RESULT_NONE);
    EXPECT_EQ(h.wm().screens[0]->x, 0);
    EXPECT_EQ(hook_calls, 0);
    app.loaded = 1;
    // Loaded, it centres the screens, calls the done hook once and asks for a cross-fade.
    EXPECT_EQ(ptm_logo_finished(), WM_RESULT_CROSS_FADE);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(h.wm().screens[0]->x, 112);
    EXPECT_EQ(h.wm().screens[0]->y, 84);
    EXPECT_EQ(h.wm().screens[0]->get_width(), 800);
    // Area 1 at (10, 20) is offset by the same 112 and 84, giving (122, 104).
    EXPECT_EQ(h.wm().screens[1]->x, 122);
    EXPECT_EQ(h.wm().screens[1]->y, 104);
    EXPECT_EQ(h.wm().screens[1]->get_height(), 200);
    release(h);
}

TEST_F(DesignRuntime, LogoDisabledOrShownPlacesTheScreensAtOnce) {
    WM_HARNESS h(1024, 768, 2);
    two_areas(h);
    app.logo_enabled = 0;
    // With the logo disabled, the screens are placed and the hook is called at once, and
    // ptm_logo_shown stays 0.
    app.show_logo(count_hook);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(h.wm().screens[0]->x, 112);
    EXPECT_EQ(ptm_logo_shown, 0);
    app.logo_enabled = 1;
    ptm_logo_shown = 1;  // asked for earlier in the run
    app.show_logo(count_hook);
    EXPECT_EQ(hook_calls, 2);
    // Because a splash was already shown in this run, no splash image is loaded.
    EXPECT_EQ(splash_image.width, 0);
    app.show_logo(nullptr);  // no hook: placed, nothing called
    EXPECT_EQ(hook_calls, 2);
    release(h);
}

TEST_F(DesignRuntime, LogoFromAppDataShowsASplashThenPlacesTheScreens) {
    write_logo("$APPDATA");
    WM_HARNESS h(1024, 768, 2, 20);
    two_areas(h);
    app.logo_enabled = 1;
    app.show_logo(count_hook);
    // A splash is running, so the hook waits and the screens are not yet placed.
    EXPECT_EQ(ptm_logo_shown, 1);
    EXPECT_EQ(hook_calls, 0);
    EXPECT_EQ(splash_image.width, 1024);  // scaled to the screen
    EXPECT_EQ(h.wm().fade_in_first_page, 1);
    // The splash uses its own fade-in of 1500 rather than the design's transition settings.
    EXPECT_EQ(h.wm().transition_duration, 1500u);
    h.frames(3);
    // After a few frames the centre of the window shows the logo's green.
    EXPECT_EQ(h.pixel(512, 384), 0xFF00FF00u);
    EXPECT_EQ(hook_calls, 0);
    // Only after the splash time has passed and further frames have run does the hook fire and the
    // screens get placed.
    h.advance(2500);
    h.frames(200);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(h.wm().screens[0]->x, 112);
    // A second request in the same run shows no splash.
    app.show_logo(count_hook);
    EXPECT_EQ(hook_calls, 2);
    release(h);
}

TEST_F(DesignRuntime, MissingLogoEndsTheSplashAtOnce) {
    FOLDER appdata;
    ASSERT_TRUE(appdata.set("$APPDATA", true));
    // Removes any logo left by another test so that the load fails.
    appdata.delete_file("logo");
    WM_HARNESS h(1024, 768, 2);
    two_areas(h);
    app.logo_enabled = 1;
    app.show_logo(count_hook);
    // The splash still counts as shown, but with no image it ends at once, calling the hook and
    // placing the screens.
    EXPECT_EQ(ptm_logo_shown, 1);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(h.wm().screens[0]->x, 112);
    release(h);
}
