// A design assembled from a folder tree by the importers, saved, loaded,
// applied and built into a page on a headless screen.
#include "controls/button.h"
#include "controls/script.h"
#include "foundation/config_file.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "graphics/raw_image.h"
#include "page_tool/app_info.h"
#include "test_support.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The colour that fills the 4 x 4 backdrop picture.
const COLOUR BLUE = 0xFF0000FF;
// The label style's background, checked inside the label's bounds.
const COLOUR LABEL_BG = 0xFF20C040;

struct REPORT {
    WM_SCREEN_OBJECT* widget;
    PTR_INT_CAST id;
};
std::vector<REPORT> reports;
// The callback passed to build_page. It records each widget it is given and its id, in the order
// of the calls.
int note(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void*) {
    reports.push_back({widget, id});
    return 0;
}

void text_file(const std::string& path, const char* text) {
    // On failure the ASSERT returns only from this helper and marks the test failed.
    ASSERT_TRUE(write_file_bytes(path, std::vector<unsigned char>(text, text + std::strlen(text))));
}

// The tree: fonts/body.ttf, styles/label.ss, config/{pictures,colours,
// values}.cfg and config/blue.png.
void make_tree(const TEMP_DIR& dir) {
    for (const char* sub : {"fonts", "styles", "config"}) mkdir(dir.file(sub).c_str(), 0700);
    FOLDER fonts("");
    fonts.set("$FONTDATA");
    // The test font is copied from the folder named by the $FONTDATA variable.
    ASSERT_TRUE(write_file_bytes(dir.file("fonts/body.ttf"), read_file_bytes(std::string(fonts.path) + "/BabelSans.ttf")));
    {
        WM_STYLE_SET style;
        style.set_name("Label");
        style.bg_colour = LABEL_BG;
        style.fg_colour = 0xFFFFFFFF;
        FOLDER styles(dir.file("styles").c_str());
        CONFIG_FILE config("label.ss", true);
        // The callback names the style's font "body", which is the name looked up after the design
        // loads.
        ASSERT_TRUE(style.write_ss(&config, [](INT_S32, void*) -> const char* { return "body"; }, nullptr, &styles));
    }
    FOLDER config(dir.file("config").c_str());
    IMAGE blue;
    blue.set_size(4, 4);
    blue.clear(&BLUE, true);
    DATA_FILE* file = data_file_open(&config, "blue.png", 1, 0, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(image_write_png(blue, file));
    ASSERT_TRUE(data_file_close(&file));
    // Name and file on alternate lines. values.cfg is empty but is still read by each config
    // importer.
    text_file(dir.file("config/pictures.cfg"), "backdrop\nblue.png\n");
    text_file(dir.file("config/colours.cfg"), "ink\n#FF102030\n");
    text_file(dir.file("config/values.cfg"), "");
}

}  // namespace

TEST(DesignEndToEnd, ImportedSavedLoadedAndShown) {
    font_skip_builtin_fonts();
    font_system_start();
    TEMP_DIR dir;
    make_tree(dir);
    WM_HARNESS h(64, 48);
    {
        WM_PTM_APP_INFO app;
        FOLDER root(dir.path().c_str());
        app.import_fonts(&root);
        app.import_style_sets(&root, 0);
        FOLDER config(dir.file("config").c_str());
        app.import_images(&config);
        app.import_colours(&config);
        app.sort_images();
        app.sort_style_sets();
        ASSERT_EQ(app.font_count, 1);
        ASSERT_EQ(app.style_set_count, 1);
        // Every ".cfg" file feeds each config importer: one entry per pair.
        ASSERT_EQ(app.image_count, 2);
        ASSERT_EQ(app.colour_count, 2);

        ASSERT_TRUE(app.add_area());
        WM_PTM_AREA_INFO& area = app.areas[0];
        area.width = 64;
        area.height = 48;
        ASSERT_TRUE(area.add_page());
        WM_PTM_PAGE_INFO& page = area.pages[0];
        page.page_id = 41;
        page.set_name("Home");
        // The entry named "backdrop" comes from pictures.cfg, and its picture is already loaded.
        page.background_image = app.find_image("backdrop", nullptr);
        ASSERT_NE(page.background_image->image, nullptr);
        ASSERT_TRUE(page.add_object(PTM_TYPE_SCRIPT));
        ASSERT_TRUE(page.add_object(PTM_TYPE_BUTTON));
        WM_PTM_OBJECT_INFO& label = page.objects[0];
        label.x = 4;
        label.y = 6;
        label.width = 20;
        label.height = 10;
        label.style_ref = app.find_style_set("Label", nullptr);
        // Ids follow the order of assignment: the label's control id is 1, then the button takes 2
        // for its action and 3 for its control.
        label.assign_identifiers(nullptr, "title", &page);
        WM_PTM_OBJECT_INFO& button = page.objects[1];
        button.x = 30;
        button.y = 20;
        button.width = 30;
        button.height = 16;
        button.set_caption("Go");
        button.assign_identifiers("Go", "Go button", &page);
        EXPECT_EQ(label.control_id, 1u);
        EXPECT_EQ(button.action_id, 2u);
        EXPECT_EQ(button.control_id, 3u);

        // The design is saved here, and only the reloaded copy is used below.
        FOLDER out(dir.path().c_str());
        ASSERT_TRUE(app.save(&out, "design.bin", 0));
    }

    WM_PTM_APP_INFO app;
    FOLDER in(dir.path().c_str());
    ASSERT_TRUE(app.load(&in, "design.bin", nullptr));
    ASSERT_EQ(app.loaded, 1);
    ASSERT_EQ(app.area_count, 1);
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    ASSERT_EQ(page.object_count, 2);
    // The stored names come from the texts given: "title" becomes CID_TITLE, "Go button" becomes
    // CID_GO_BUTTON and "Go" becomes AID_GO.
    EXPECT_STREQ(page.objects[0].control_name, "CID_TITLE");
    EXPECT_STREQ(page.objects[1].action_name, "AID_GO");
    EXPECT_STREQ(page.objects[1].control_name, "CID_GO_BUTTON");
    ASSERT_NE(page.objects[0].style_ref, nullptr);
    EXPECT_STREQ(page.objects[0].style_ref->name, "Label");
    // 255 is the id of a font entry that has not been loaded.
    EXPECT_NE(app.find_font("body", nullptr)->font_id, 255);
    ASSERT_NE(page.background_image, nullptr);
    ASSERT_NE(page.background_image->image, nullptr);

    // apply returns the window manager it was given.
    ASSERT_EQ(app.apply(&h.wm()), &h.wm());
    reports.clear();
    // Builds the page with id 41, calling note once for each object that has a control id, in page
    // order.
    ASSERT_TRUE(app.build_page(41, note, -1));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].id, 1u);
    EXPECT_EQ(reports[1].id, 3u);
    // The second report is the button, so this cast matches it.
    WM_BUTTON* go = static_cast<WM_BUTTON*>(reports[1].widget);
    EXPECT_EQ(go->event_id, 2u);
    EXPECT_EQ(go->x, 30);
    EXPECT_EQ(go->width, 30);
    h.frame();
    // The 4 x 4 picture stretched over 64 x 48 reaches every corner.
    EXPECT_EQ(h.pixel(0, 0), BLUE);      // the page background, scaled
    EXPECT_EQ(h.pixel(63, 0), BLUE);
    // (5, 7) lies inside the label, which covers x 4 to 23 and y 6 to 15.
    EXPECT_EQ(h.pixel(5, 7), LABEL_BG);  // the label in its style set
    EXPECT_STREQ(app.get_page_name(h.wm().current_screen->current_entry().page_id, -1), "Home");

    // The screen's objects saved as a new page of label records.
    FOLDER out(dir.path().c_str());
    ASSERT_TRUE(app.save_with_screen_page(&out, "captured.bin", -1, 0));
    // The capture is added to area 0 as a second page.
    ASSERT_EQ(app.areas[0].page_count, 2);
    EXPECT_EQ(app.areas[0].pages[1].object_count, 2);
    EXPECT_EQ(app.areas[0].pages[1].objects[1].type, PTM_TYPE_SCRIPT);

    // Rescaled to twice the size, the page builds twice as large.
    app.width = 64;
    app.height = 48;
    // Going from 64 x 48 to 128 x 96 doubles every value: the button's x and width of 30 become
    // 60.
    app.rescale(128, 96, true);
    const WM_PTM_OBJECT_INFO& scaled = app.areas[0].pages[0].objects[1];  // the pages moved
    EXPECT_EQ(scaled.x, 60);
    EXPECT_EQ(scaled.width, 60);

    // Screen objects are cleared before the fonts and cached images they use are released.
    h.wm().current_screen->clear(true, true);
    app.window_manager = nullptr;  // the harness keeps its system
    global_image_cache.clear();
    font_system_stop();
}
