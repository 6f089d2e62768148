// A package built with a skin folder carries the skin: loaded with the skin
// folder gone, the style sets find their pictures in the cache the database
// brought, and the icons, dialog defaults and background come along.
#include "controls/button.h"
#include "controls/dialog.h"
#include "engine/database.h"
#include "engine/package_loading.h"
#include "fixture_builder.h"
#include "foundation/folder.h"
#include "graphics/image_cache.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

TEST(DemoSkinPackage, CarriesTheSkinWithItsPictures) {
    TEMP_HOME home;
    TEMP_DIR dir;
    std::error_code ec;
    fs::copy(std::string(VEXO_TEST_FIXTURES) + "/demo_skin", dir.file("skin"), fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();

    FIXTURE_PACKAGE p;
    p.skin_folder = dir.file("skin");
    FIXTURE_FILE f;
    f.src_name = "readme.txt";
    f.contents = fixture_bytes("hello");
    p.files.push_back(f);
    std::string error;
    ASSERT_TRUE(fixture_write_package(p, dir.file("data"), &error)) << error;

    // Nothing of the build survives into the load: the folder, the cache and
    // the dialog defaults are gone.
    fs::remove_all(dir.file("skin"));
    global_image_cache.clear();
    for (WM_STYLE_SET* s : {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style})
        s->set_defaults();

    std::unique_ptr<DATABASE> db(new DATABASE);
    db->data_folder = FOLDER(dir.file("data").c_str());
    ASSERT_TRUE(load_installation_package(db.get(), "installer.pkg"));
    EXPECT_STREQ(dialog_button_style.name, "demo button");
    EXPECT_STREQ(dialog_background_style.name, "demo dialog");
    for (int slot : {1, 2, 3, 4}) EXPECT_NE(dialog_button_style.frames[slot], nullptr) << slot;
    EXPECT_NE(dialog_background_style.frames[0], nullptr);
    EXPECT_NE(dialog_title_style.frames[0], nullptr);
    for (int slot : {14, 15, 16}) EXPECT_NE(db->progress_bar_style.frames[slot], nullptr) << slot;
    EXPECT_NE(db->check_box_style.frames[1], nullptr);
    for (int i = 0; i < DATABASE_ICON_COUNT; ++i) EXPECT_EQ(db->icons[i].width, 20) << database_icon_names[i];
    EXPECT_EQ(db->background_image.width, 640);
    EXPECT_EQ(db->background_image.height, 480);
    EXPECT_EQ(db->progress_bar_animation_x_rate, 40);

    db.reset();
    for (WM_STYLE_SET* s : {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style})
        s->set_defaults();
    global_image_cache.clear();
}
