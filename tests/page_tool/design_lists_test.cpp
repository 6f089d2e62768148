/*
 * Exercises the list operations of the application model: adding, removing, resizing, sorting and
 * finding named entries, with areas, pages and objects nested inside. It also checks that removing
 * an entry clears every pointer to it, and how a font's file is looked up by id. Each test starts
 * from a fresh WM_PTM_APP_INFO in the fixture.
 */
#include "page_tool/app_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DesignLists : public ::testing::Test {
protected:
    WM_PTM_APP_INFO app;
};

// Collects entry names in list order, with "(none)" standing for a null name.
template <typename T>
std::vector<std::string> names(T** list, INT_S32 count) {
    std::vector<std::string> out;
    for (INT_S32 i = 0; i < count; ++i) out.push_back(list[i]->name ? list[i]->name : "(none)");
    return out;
}

} // namespace

TEST_F(DesignLists, DefaultNamesFollowTheCount) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.add_font());
    // A default name takes the count after adding. Once two fonts are removed, "Font 3" is left
    // alone, so the next added font becomes "Font 2".
    EXPECT_EQ(names(app.fonts, app.font_count), (std::vector<std::string>{"Font 1", "Font 2", "Font 3"}));
    ASSERT_TRUE(app.remove_font(0));
    ASSERT_TRUE(app.remove_font(0));
    EXPECT_EQ(app.fonts[1], nullptr);  // slots freed by a removal are cleared
    EXPECT_EQ(app.fonts[2], nullptr);
    ASSERT_TRUE(app.add_font());
    EXPECT_EQ(names(app.fonts, app.font_count), (std::vector<std::string>{"Font 3", "Font 2"}));

    ASSERT_TRUE(app.add_style_set());
    ASSERT_TRUE(app.add_colour());
    ASSERT_TRUE(app.add_constant());
    ASSERT_TRUE(app.add_dialog());
    EXPECT_STREQ(app.style_sets[0]->name, "Style Set 1");
    EXPECT_STREQ(app.colours[0]->name, "Colour 1");
    EXPECT_STREQ(app.constants[0]->name, "Constant 1");
    EXPECT_STREQ(app.dialogs[0]->name, "Dialog 1");
}

TEST_F(DesignLists, RemovingOutOfRangeChangesNothing) {
    app.add_colour();
    app.add_colour();
    // -1 lies below the range, 2 equals the colour count and 100 is far beyond it. Removing an
    // area or image fails when none exist.
    for (INT_S32 index : {-1, 2, 100}) {
        EXPECT_FALSE(app.remove_colour(index));
        EXPECT_FALSE(app.remove_area(index));
        EXPECT_FALSE(app.remove_image(index));
    }
    EXPECT_EQ(app.colour_count, 2);
    for (int i = 0; i < 3; ++i) app.add_image();
    WM_PTM_IMAGE_INFO* second = app.images[1];
    WM_PTM_IMAGE_INFO* third = app.images[2];
    // Removal shifts the later pointers down and keeps the same objects.
    ASSERT_TRUE(app.remove_image(0));
    EXPECT_EQ(app.image_count, 2);
    EXPECT_EQ(app.images[0], second);
    EXPECT_EQ(app.images[1], third);
}

TEST_F(DesignLists, SetCountMakesUnnamedDefaults) {
    // Entries made this way have no name and font_id 255, the id of a font not loaded.
    app.set_font_count(3);
    ASSERT_EQ(app.font_count, 3);
    for (INT_S32 i = 0; i < 3; ++i) {
        EXPECT_EQ(app.fonts[i]->name, nullptr);
        EXPECT_EQ(app.fonts[i]->font_id, 255);
    }
    // A count of 0 frees the array, and a negative count is treated as 0.
    app.set_font_count(0);
    EXPECT_EQ(app.font_count, 0);
    EXPECT_EQ(app.fonts, nullptr);
    app.set_area_count(2);
    EXPECT_EQ(app.area_count, 2);
    // New areas start with no pages.
    EXPECT_EQ(app.areas[1].pages, nullptr);
    app.set_constant_count(-1);
    EXPECT_EQ(app.constant_count, 0);
}

TEST_F(DesignLists, SortingAndFinding) {
    for (const char* n : {"b", "logo", "B", "a"}) {
        app.add_image();
        app.images[app.image_count - 1]->set_name(n);
    }
    // Sorting is by byte value, so uppercase "B" comes before the lowercase names.
    app.sort_images();
    EXPECT_EQ(names(app.images, app.image_count), (std::vector<std::string>{"B", "a", "b", "logo"}));
    // at starts at 99 so the test can see that find writes the index, and -1 on a miss.
    INT_S32 at = 99;
    EXPECT_EQ(app.find_image("logo", &at), app.images[3]);
    EXPECT_EQ(at, 3);
    EXPECT_EQ(app.find_image("missing", &at), nullptr);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(app.find_image("a", nullptr), app.images[1]);

    app.add_constant();
    app.add_constant();
    // The constant with a null name sorts first, and a null or empty search string finds it.
    app.constants[1]->set_name(nullptr);
    app.sort_constants();
    EXPECT_EQ(app.find_constant(nullptr, nullptr), app.constants[0]);
    EXPECT_EQ(app.find_constant("", nullptr), app.constants[0]);

    app.add_style_set();
    app.add_style_set();
    app.style_sets[0]->set_name("z");
    app.sort_style_sets();
    // "Style Set 2" now sorts before "z".
    EXPECT_STREQ(app.style_sets[0]->name, "Style Set 2");
    EXPECT_EQ(app.find_style_set("z", &at), app.style_sets[1]);
    EXPECT_EQ(at, 1);
}

TEST_F(DesignLists, AreasPagesAndObjects) {
    ASSERT_TRUE(app.add_area());
    WM_PTM_AREA_INFO& area = app.areas[0];
    EXPECT_STREQ(area.name, "Area 1");
    EXPECT_EQ(area.width, 800);
    EXPECT_EQ(area.height, 600);
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.user_value, -1);
    ASSERT_TRUE(area.add_page());
    ASSERT_TRUE(area.add_page());
    EXPECT_STREQ(area.pages[0].name, "Page 1");
    EXPECT_STREQ(area.pages[1].name, "Page 2");
    // Page ids are nonzero and grow with each page added.
    EXPECT_NE(area.pages[0].page_id, 0u);
    EXPECT_GT(area.pages[1].page_id, area.pages[0].page_id);

    // A moved page keeps its fields; a second area keeps the first intact.
    WM_PTM_PAGE_INFO& page = area.pages[1];
    page.title.set("Title");
    page.page_setting = 4;
    ASSERT_TRUE(page.add_object(PTM_TYPE_BUTTON));
    ASSERT_TRUE(page.add_object(PTM_TYPE_BUTTON));
    ASSERT_TRUE(page.add_object(PTM_TYPE_SCRIPT));
    // A new object's text defaults to "Object" and its position in the page.
    EXPECT_STREQ(page.objects[2].text.text, "Object 3");
    INT_U32 id = page.page_id;
    ASSERT_TRUE(area.remove_page(0));
    ASSERT_EQ(area.page_count, 1);
    EXPECT_EQ(area.pages[0].page_id, id);
    EXPECT_STREQ(area.pages[0].title.text, "Title");
    EXPECT_EQ(area.pages[0].object_count, 3);
    ASSERT_TRUE(app.add_area());
    EXPECT_STREQ(app.areas[1].name, "Area 2");
    EXPECT_EQ(app.areas[0].pages[0].object_count, 3);

    WM_PTM_PAGE_INFO copy;
    copy.copy_objects(app.areas[0].pages[0]);
    EXPECT_EQ(copy.object_count, 3);
    EXPECT_EQ(copy.objects[2].type, PTM_TYPE_SCRIPT);
    WM_PTM_PAGE_INFO none;
    // Copying from a page with no objects leaves the count at 0 and the array null.
    copy.copy_objects(none);
    EXPECT_EQ(copy.object_count, 0);
    EXPECT_EQ(copy.objects, nullptr);

    ASSERT_TRUE(app.remove_area(0));
    EXPECT_STREQ(app.areas[0].name, "Area 2");
}

TEST_F(DesignLists, RemovingAnEntryClearsEveryReferenceToIt) {
    app.add_image();
    app.add_image();
    app.add_style_set();
    app.add_style_set();
    app.add_dialog();
    app.add_area();
    app.areas[0].add_page();
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    page.background_image = app.images[1];
    page.add_object(PTM_TYPE_IMAGE);
    page.objects[0].add_child(PTM_TYPE_IMAGE);
    WM_PTM_OBJECT_INFO& child = page.objects[0].children[0];
    child.image_ref = app.images[1];
    child.style_ref = app.style_sets[0];
    child.scrollbar_style_ref = app.style_sets[0];
    page.objects[0].image_ref = app.images[0];
    app.dialogs[0]->add_object(PTM_TYPE_SCRIPT);
    app.dialogs[0]->objects[0].style_ref = app.style_sets[0];
    app.dialogs[0]->objects[0].scrollbar_style_ref = app.style_sets[1];

    // Only references to the removed entry are cleared; page.objects[0] still points at images[0].
    ASSERT_TRUE(app.remove_image(1));
    EXPECT_EQ(page.background_image, nullptr);
    EXPECT_EQ(child.image_ref, nullptr);
    EXPECT_EQ(page.objects[0].image_ref, app.images[0]);

    // References to style set 0 are cleared in pages and dialogs alike. Style set 1 moves to index
    // 0, and the scrollbar reference keeps pointing at it.
    ASSERT_TRUE(app.remove_style_set(0));
    EXPECT_EQ(child.style_ref, nullptr);
    EXPECT_EQ(child.scrollbar_style_ref, nullptr);
    EXPECT_EQ(app.dialogs[0]->objects[0].style_ref, nullptr);
    EXPECT_EQ(app.dialogs[0]->objects[0].scrollbar_style_ref, app.style_sets[0]);

    // Clearing the list clears every remaining picture reference.
    app.clear_images();
    EXPECT_EQ(page.objects[0].image_ref, nullptr);
}

TEST_F(DesignLists, FontFileById) {
    EXPECT_EQ(ptm_font_file_by_id(255, &app), nullptr);
    app.add_font();
    app.add_font();
    app.fonts[0]->font_id = 40;  // as if loaded there
    app.fonts[0]->set_file_name("a.ttf");
    app.fonts[1]->set_file_name("b.ttf");
    // Id 255 matches the second font, the first entry still holding 255. A null application always
    // gives null.
    EXPECT_STREQ(ptm_font_file_by_id(255, &app), "b.ttf");
    EXPECT_STREQ(ptm_font_file_by_id(40, &app), "a.ttf");
    EXPECT_EQ(ptm_font_file_by_id(41, &app), nullptr);
    EXPECT_EQ(ptm_font_file_by_id(40, nullptr), nullptr);
    // Put back to the unloaded id.
    app.fonts[0]->font_id = 255;
}
