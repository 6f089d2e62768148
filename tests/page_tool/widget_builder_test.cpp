/*
 * Tests the widget builder, which turns object records into screen widgets, and the helpers that
 * make and number identifiers. The fixture installs a fake picture loader, so image records
 * resolve to small solid pictures without any files. After each test it resets the loader, the
 * image cache and the factory hook, so no global state carries over to the next test. Widgets from
 * build_object and new_dialog are deleted by the test itself, while those built onto a screen are
 * freed by clearing that screen. Callback reports go into a global list so a test can check their
 * order and content.
 */
#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/dialog.h"
#include "controls/grid.h"
#include "controls/image_widget.h"
#include "controls/script.h"
#include "controls/typing_script.h"
#include "foundation/owned_text.h"
#include "graphics/image_cache.h"
#include "page_tool/app_info.h"
#include "page_tool/widget_builder.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const COLOUR RED = 0xFFFF0000;
// Reads one pixel: rows are stride pixels apart, so (7, 3) in a stride-8 image is index 31.
COLOUR px(const IMAGE& image, int x, int y) { return image.pixels[y * image.stride + x]; }
const COLOUR BLUE = 0xFF0000FF;

// Pictures by name: "red" 4 x 2 red, "blue" 2 x 2 blue; anything else fails.
bool fake_load(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    // Any name other than the two known files returns false, so the cached entry keeps a null
    // image and tests can cover the missing-picture path.
    const bool red = std::strcmp(name, "red.png") == 0;
    if (!red && std::strcmp(name, "blue.png") != 0) return false;
    image->set_size(red ? 4 : 2, 2);
    image->clear(red ? &RED : &BLUE, true);
    return true;
}

// One entry per callback call; children_then snapshots the widget's child count at report time, or
// -1 for a null widget, to show whether children existed yet.
struct REPORT {
    WM_SCREEN_OBJECT* widget;
    PTR_INT_CAST id;
    PTR_INT_CAST user;
    INT_S32 children_then;
};
// Global because the callback is a plain function; SetUp empties it for each test.
std::vector<REPORT> reports;

int record_report(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* user) {
    // The user pointer is stored as an integer so tests can compare it with the numeric user_data
    // they set.
    reports.push_back({widget, id, reinterpret_cast<PTR_INT_CAST>(user), widget ? widget->children.count : -1});
    return 0;
}

class WidgetBuilder : public ::testing::Test {
protected:
    WM_PTM_APP_INFO app;
    // Each test starts with no reports and with every picture fetch routed through fake_load.
    void SetUp() override {
        reports.clear();
        image_cache_loader = fake_load;
        app.loaded = 1;
    }
    // Clears every global the tests touch, so a hook or cached picture from one test cannot change
    // the next.
    void TearDown() override {
        app.clear();
        global_image_cache.clear();
        image_cache_loader = nullptr;
        ptm_object_factory_hook = nullptr;
        ptm_object_factory_hook_data = nullptr;
    }
    // Only the type and rectangle are set; all other record fields keep their defaults.
    static void shape(WM_PTM_OBJECT_INFO& r, PTM_OBJECT_TYPE type, INT_S16 x, INT_S16 y, INT_S16 w, INT_S16 h) {
        r.type = type;
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
    }
    // Appends an image entry and fetches it through the fake loader; the entry's image stays null
    // when the name is unknown.
    WM_PTM_IMAGE_INFO* picture(const char* file) {
        app.add_image();
        WM_PTM_IMAGE_INFO* entry = app.images[app.image_count - 1];
        entry->set_folder("$APP");
        entry->set_file_name(file);
        entry->fetch();
        return entry;
    }
};

}  // namespace

// Each known type must yield a widget of the listed kind. Typing-script and hook records both give
// a script widget here because no factory hook is installed; the two unlisted type codes give
// nothing.
TEST_F(WidgetBuilder, TypesMakeTheirWidgetsAndUnknownOnesNothing) {
    WM_HARNESS h(160, 120);
    struct CASE {
        PTM_OBJECT_TYPE type;
        INT_U64 kind;  // 0 = no widget
    } cases[] = {{PTM_TYPE_SCRIPT, WM_KIND_SCRIPT},   {PTM_TYPE_BUTTON, WM_KIND_BUTTON},
                 {PTM_TYPE_IMAGE, WM_KIND_IMAGE},     {PTM_TYPE_GRID, WM_KIND_GRID},
                 {PTM_TYPE_CHECK_BOX, WM_KIND_CHECK_BOX}, {PTM_TYPE_TYPING_SCRIPT, WM_KIND_SCRIPT},
                 {PTM_TYPE_HOOK, WM_KIND_SCRIPT},     {0x12, 0},
                 {0x4, 0}};
    for (const CASE& c : cases) {
        WM_PTM_OBJECT_INFO r; shape(r, c.type, 4, 6, 40, 20);
        r.set_caption("Hi");
        r.action_id = 9;
        r.user_data = 5;
        // The builder copies position, action_id as event_id, user_data and a back pointer to the
        // record into the widget.
        WM_SCREEN_OBJECT* w = app.build_object(&r, record_report);
        if (!c.kind) {
            EXPECT_EQ(w, nullptr) << std::hex << c.type;
            continue;
        }
        ASSERT_NE(w, nullptr) << std::hex << c.type;
        EXPECT_TRUE(w->kind_mask & c.kind) << std::hex << c.type;
        EXPECT_EQ(w->source, &r);
        EXPECT_EQ(w->event_id, 9u) << std::hex << c.type;
        EXPECT_EQ(reinterpret_cast<PTR_INT_CAST>(w->user_data), 5u) << std::hex << c.type;
        EXPECT_EQ(w->x, 4);
        EXPECT_EQ(w->y, 6);
        // A widget from build_object is not attached anywhere, so the test owns and deletes it.
        delete w;
    }
    WM_PTM_OBJECT_INFO hidden; shape(hidden, PTM_TYPE_BUTTON, 0, 0, 10, 10);
    // no_widget suppresses the widget even for a type that would otherwise build one.
    hidden.no_widget = 1;
    EXPECT_EQ(app.build_object(&hidden, nullptr), nullptr);
    // Earlier builds were passed record_report, yet build_object alone invoked no callback.
    EXPECT_TRUE(reports.empty());  // building alone reports nothing
}

TEST_F(WidgetBuilder, CornerRectangleAndSelfSizing) {
    WM_HARNESS h(160, 120);
    WM_PTM_OBJECT_INFO sized; shape(sized, PTM_TYPE_SCRIPT, 10, 20, 100, 30);
    sized.set_caption("Text");
    WM_SCREEN_OBJECT* a = app.build_object(&sized, nullptr);
    ASSERT_NE(a, nullptr);
    // The record's width is the span, so the right edge is 10 + 100 - 1 = 109 and the bottom edge
    // is 20 + 30 - 1 = 49.
    EXPECT_EQ(a->x + a->width - 1, 109);
    EXPECT_EQ(a->y + a->height - 1, 49);

    // A size of -1 lets a script size itself from its caption while keeping the given corner.
    WM_PTM_OBJECT_INFO free_size; shape(free_size, PTM_TYPE_SCRIPT, 10, 20, -1, -1);
    free_size.set_caption("Text");
    WM_SCRIPT* b = static_cast<WM_SCRIPT*>(app.build_object(&free_size, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 10);
    EXPECT_EQ(b->y, 20);
    EXPECT_GT(b->width, 0);  // sized from its text
    EXPECT_GT(b->height, 0);
    EXPECT_LT(b->width, 100);
    delete a;
    delete b;
}

TEST_F(WidgetBuilder, ButtonEnabledAndShortcut) {
    WM_HARNESS h(160, 120);
    WM_PTM_OBJECT_INFO r; shape(r, PTM_TYPE_BUTTON, 0, 0, 50, 20);
    r.enabled = 0;
    // Both fields are copied as given, including -1 and the disabled state.
    r.shortcut_key = -1;
    WM_BUTTON* off = static_cast<WM_BUTTON*>(app.build_object(&r, nullptr));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->enabled, 0);
    EXPECT_EQ(off->shortcut_key, -1);
    r.enabled = 1;
    r.shortcut_key = 'Q';
    WM_BUTTON* on = static_cast<WM_BUTTON*>(app.build_object(&r, nullptr));
    EXPECT_EQ(on->enabled, 1);
    EXPECT_EQ(on->shortcut_key, 'Q');
    delete off;
    delete on;
}

TEST_F(WidgetBuilder, ImagePictureScaledOrEmpty) {
    WM_HARNESS h(160, 120);
    WM_PTM_OBJECT_INFO r; shape(r, PTM_TYPE_IMAGE, 2, 3, 8, 4);
    r.image_ref = picture("red.png");
    ASSERT_NE(r.image_ref->image, nullptr);
    // The 4 x 2 picture is scaled to the record's 8 x 4, so the bottom-right pixel (7, 3) is still
    // red.
    WM_IMAGE* full = static_cast<WM_IMAGE*>(app.build_object(&r, nullptr));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->image.width, 8);
    EXPECT_EQ(full->image.height, 4);
    EXPECT_EQ(px(full->image, 7, 3), RED);

    r.image_ref = picture("missing.png");
    EXPECT_EQ(r.image_ref->image, nullptr);
    // A record whose picture failed to load still builds an image widget of the record's size; its
    // pixels are not the picture's.
    WM_IMAGE* empty = static_cast<WM_IMAGE*>(app.build_object(&r, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->width, 8);
    EXPECT_EQ(empty->height, 4);
    EXPECT_NE(px(empty->image, 0, 0), RED);
    delete full;
    delete empty;
}

TEST_F(WidgetBuilder, GridColumnsRowHeightAndCells) {
    WM_HARNESS h(160, 120);
    struct CASE {
        const char* widths;
        std::vector<INT_S16> expected;
    } cases[] = {{"1,2,1", {1, 2, 1}}, {"1,2", {1, 1, 1}}, {nullptr, {1, 1, 1}}};
    for (const CASE& c : cases) {
        WM_PTM_OBJECT_INFO r; shape(r, PTM_TYPE_GRID, 0, 0, 120, 90);
        r.column_count = 3;
        r.set_column_widths(c.widths);
        // A row height of 0 means derive it from the cell style: the style's row height minus
        // y_spacing, raised to at least 1.
        r.row_height = 0;
        WM_GRID* grid = static_cast<WM_GRID*>(app.build_object(&r, nullptr));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->column_widths, c.expected) << (c.widths ? c.widths : "none");
        const INT_S32 from_style = grid_row_height(&grid->cell_style, nullptr) - grid->cell_style.y_spacing;
        EXPECT_EQ(grid->row_height, from_style < 1 ? 1 : from_style);
        delete grid;
    }
    WM_PTM_OBJECT_INFO r; shape(r, PTM_TYPE_GRID, 10, 10, 120, 90);
    r.column_count = 2;
    r.row_height = 25;
    ASSERT_TRUE(r.add_child(PTM_TYPE_SCRIPT));
    ASSERT_TRUE(r.add_child(PTM_TYPE_SCRIPT));
    // This child takes a grid cell, looked up below as get_cell(0, 1), and cell (0, 0) stays
    // empty.
    r.children[0].grid_row = 1;
    r.children[0].grid_column = 0;
    // A grid_row of -1 makes a plain child, positioned by its own x and y.
    r.children[1].grid_row = -1;
    r.children[1].grid_column = 0;
    r.children[1].x = 5;
    r.children[1].y = 5;
    r.children[1].width = 10;
    r.children[1].height = 10;
    // Building onto the screen attaches the grid as its first child, so it can be found with
    // nth_child(0).
    app.build_objects(h.wm().current_screen, nullptr, &r, 1);
    WM_GRID* grid = static_cast<WM_GRID*>(h.wm().current_screen->nth_child(0));
    ASSERT_NE(grid, nullptr);
    // An explicit row height of 25 is also reduced by the cell style's y_spacing.
    EXPECT_EQ(grid->row_height, 25 - grid->cell_style.y_spacing);
    WM_SCREEN_OBJECT* cell = grid->get_cell(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->source, &r.children[0]);
    EXPECT_EQ(grid->get_cell(0, 0), nullptr);
    // The plain child was placed relative to the grid.
    bool found = false;
    for (LLIST_NODE* n = grid->children.first; n; n = n->next) {
        WM_SCREEN_OBJECT* child = static_cast<WM_SCREEN_OBJECT*>(stored_pointer(n));
        if (child->source == &r.children[1]) {
            found = true;
            // Offsets are added to the grid's corner: 10 + 5 = 15 on both axes.
            EXPECT_EQ(child->x, 15);
            EXPECT_EQ(child->y, 15);
        }
    }
    EXPECT_TRUE(found);
    // Clearing the screen frees the grid and everything built under it.
    h.wm().current_screen->clear(true, true);
}

// The callback runs for a record only after its children are built, and only for records with a
// nonzero control_id that produce a widget.
TEST_F(WidgetBuilder, ControlIdsAreReportedAfterTheChildren) {
    WM_HARNESS h(160, 120);
    WM_PTM_OBJECT_INFO records[3];
    for (auto& r : records) {
        r.type = PTM_TYPE_SCRIPT;
        r.width = r.height = 10;
    }
    records[0].control_id = 7;
    records[0].user_data = 3;
    ASSERT_TRUE(records[0].add_child(PTM_TYPE_SCRIPT));
    records[0].children[0].control_id = 8;
    records[1].control_id = 0;
    // This type builds no widget, so its control_id is not reported and it adds no screen child.
    records[2].type = 0x12;  // skipped with its report
    records[2].control_id = 9;
    app.build_objects(h.wm().current_screen, record_report, records, 3);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].id, 8u);  // the child first
    EXPECT_EQ(reports[1].id, 7u);
    EXPECT_EQ(reports[1].user, 3u);
    // The parent's report already sees its one built child.
    EXPECT_EQ(reports[1].children_then, 1);
    EXPECT_EQ(reports[1].widget->source, &records[0]);
    // Records 0 and 1 each add a widget; record 2 adds none.
    EXPECT_EQ(h.wm().current_screen->children.count, 2);
    h.wm().current_screen->clear(true, true);
}

namespace {
WM_SCREEN_OBJECT* hook_result = nullptr;
int hook_calls = 0;
// Each call adds the weight passed as hook data, so hook_calls counts how often the hook was
// consulted.
WM_SCREEN_OBJECT* factory(WM_PTM_OBJECT_INFO*, WM_EVENT_CALLBACK, void* data) {
    hook_calls += *static_cast<int*>(data);
    return hook_result;
}
}  // namespace

// A hook record first asks the factory hook. The hook's widget is returned and gets the record's
// user_data; it also gets the record's action_id unless it is a list box.
TEST_F(WidgetBuilder, FactoryHookMakesHookRecords) {
    WM_HARNESS h(160, 120);
    int weight = 1;
    ptm_object_factory_hook = factory;
    ptm_object_factory_hook_data = &weight;
    hook_calls = 0;
    WM_PTM_OBJECT_INFO r; shape(r, PTM_TYPE_HOOK, 0, 0, 30, 10);
    r.action_id = 12;
    r.user_data = 4;
    WM_SCREEN_OBJECT* list_like = new WM_SCREEN_OBJECT(true, nullptr, 77, nullptr);
    list_like->kind_mask |= WM_KIND_LIST_BOX;
    hook_result = list_like;
    EXPECT_EQ(app.build_object(&r, nullptr), list_like);
    EXPECT_EQ(list_like->event_id, 77u);  // a list box keeps its own id
    EXPECT_EQ(reinterpret_cast<PTR_INT_CAST>(list_like->user_data), 4u);
    delete list_like;
    WM_SCREEN_OBJECT* other = new WM_SCREEN_OBJECT(true, nullptr, 77, nullptr);
    hook_result = other;
    app.build_object(&r, nullptr);
    EXPECT_EQ(other->event_id, 12u);
    delete other;
    // With the hook returning null, the builder falls back to a script widget; the hook is still
    // called, which makes three calls in all.
    hook_result = nullptr;
    WM_SCREEN_OBJECT* label = app.build_object(&r, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->kind_mask & WM_KIND_SCRIPT);
    EXPECT_EQ(hook_calls, 3);
    delete label;
}

// new_dialog picks the first dialog with the given name: width 200 shows that dialogs[1] was used,
// not dialogs[2].
TEST_F(WidgetBuilder, NewDialogTakesTheFirstEntryOfTheName) {
    WM_HARNESS h(320, 240);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.add_dialog());
    app.dialogs[0]->set_name("Other");
    app.dialogs[1]->set_name("Ask");
    app.dialogs[2]->set_name("Ask");
    app.dialogs[1]->width = 200;
    app.dialogs[1]->height = 120;
    // A position of -1 centres the dialog on the screen: (320 - 200) / 2 = 60.
    app.dialogs[1]->x = app.dialogs[1]->y = -1;
    app.dialogs[1]->set_title("Question");
    ASSERT_TRUE(app.dialogs[1]->add_object(PTM_TYPE_BUTTON));
    app.dialogs[1]->objects[0].control_id = 2;
    app.dialogs[1]->objects[0].width = 40;
    app.dialogs[1]->objects[0].height = 16;
    app.dialogs[2]->width = 50;

    // An unknown name gives null.
    EXPECT_EQ(app.new_dialog("Missing", nullptr, 0, nullptr, nullptr), nullptr);
    WM_DIALOG* d = app.new_dialog("Ask", record_report, 31, &reports, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->width, 200);
    EXPECT_EQ(d->x, (320 - 200) / 2);
    EXPECT_EQ(d->event_id, 31u);
    EXPECT_EQ(d->user_data, &reports);
    // The dialog's one button is built into its content, and its control_id 2 is reported.
    EXPECT_EQ(d->content->children.count, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].id, 2u);
    // Building the dialog does not make it the current dialog.
    EXPECT_EQ(current_dialog, nullptr);
    delete d;
}

TEST_F(WidgetBuilder, BuildPageOnTheCurrentScreenWithItsBackground) {
    // The screen is 64 x 48, the same size as each area.
    WM_HARNESS h(64, 48, 2);
    ASSERT_TRUE(app.add_area());
    ASSERT_TRUE(app.add_area());
    for (int a = 0; a < 2; ++a) {
        app.areas[a].width = 64;
        app.areas[a].height = 48;
        ASSERT_TRUE(app.areas[a].add_page());
        ASSERT_TRUE(app.areas[a].add_page());
    }
    WM_PTM_PAGE_INFO& page = app.areas[1].pages[1];
    page.page_id = 500;
    page.set_name("Menu");
    page.background_image = picture("blue.png");
    ASSERT_TRUE(page.add_object(PTM_TYPE_SCRIPT));
    page.objects[0].width = page.objects[0].height = 8;
    // Page id 500 now exists in both areas, so the area argument decides which page is built.
    app.areas[0].pages[0].page_id = 500;  // same id in another area

    WM_MANAGER* screen = h.wm().current_screen;
    // An unknown id, an area past the last one, and -2 all fail, without adding children or
    // drawing a background.
    EXPECT_FALSE(app.build_page(501, nullptr, 1));
    EXPECT_FALSE(app.build_page(500, nullptr, 2));
    EXPECT_FALSE(app.build_page(500, nullptr, -2));
    EXPECT_EQ(screen->children.count, 0);
    EXPECT_EQ(h.wm().window_images[0].width, 0);

    // Area -1 is the current screen's: area 0, whose page has no objects.
    EXPECT_TRUE(app.build_page(500, nullptr, -1));
    EXPECT_EQ(screen->children.count, 0);

    // Area 1's page builds its one object, becomes the screen's current entry, and has its 2 x 2
    // blue background scaled over the full 64 x 48 window image.
    ASSERT_TRUE(app.build_page(500, nullptr, 1));
    EXPECT_EQ(screen->children.count, 1);
    EXPECT_EQ(screen->current_entry().page_id, 500u);
    IMAGE& backdrop = h.wm().window_images[0];
    ASSERT_EQ(backdrop.width, 64);
    ASSERT_EQ(backdrop.height, 48);
    EXPECT_EQ(px(backdrop, 0, 0), BLUE);
    EXPECT_EQ(px(backdrop, 63, 47), BLUE);
    screen->clear(true, true);
}

// The prefix is prepended and the text upper-cased; a space, hyphen or any other byte that is not
// a letter or digit becomes one underscore. Text that already starts with the prefix, in any case,
// does not get it twice, but "AiD" does because it lacks the underscore. The return value is the
// length of the result.
TEST(Identifiers, MadeFromTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"Go back!", "AID_GO_BACK_"}, {"aid_quit", "AID_QUIT"}, {"", "AID_"},
        {"AiD", "AID_AID"},           {"x y-1", "AID_X_Y_1"},   {"\xe9t\xe9", "AID__T_"}};
    for (const auto& c : cases) {
        char* out = nullptr;
        EXPECT_EQ(ptm_make_identifier(&out, c.first, "AID_"), static_cast<INT_S16>(std::strlen(c.second)));
        EXPECT_STREQ(out, c.second) << c.first;
        text_free(out);
    }
    // Long names keep every character.
    const std::string long_text(600, 'a');
    char* out = nullptr;
    // 600 characters plus the 4-character prefix give 604, with no truncation.
    EXPECT_EQ(ptm_make_identifier(&out, long_text.c_str(), "CID_"), 604);
    EXPECT_EQ(std::strlen(out), 604u);
    text_free(out);
}

// Action and control ids share one number sequence per page, and children inside records count
// toward it.
TEST(Identifiers, NumberedAcrossAPage) {
    WM_PTM_APP_INFO app;
    ASSERT_TRUE(app.add_area());
    ASSERT_TRUE(app.areas[0].add_page());
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(page.add_object(PTM_TYPE_BUTTON));
    page.objects[0].assign_identifiers("first", nullptr, &page);
    page.objects[1].assign_identifiers(nullptr, "second", &page);
    EXPECT_STREQ(page.objects[0].action_name, "AID_FIRST");
    EXPECT_EQ(page.objects[0].action_id, 1u);
    EXPECT_EQ(page.objects[1].control_id, 2u);
    // A null action name leaves the name null and the action id 0.
    EXPECT_EQ(page.objects[1].action_name, nullptr);
    EXPECT_EQ(page.objects[1].action_id, 0u);
    // A child deep in a record holds 4.
    ASSERT_TRUE(page.objects[1].add_child(PTM_TYPE_SCRIPT));
    page.objects[1].children[0].assign_identifiers("ok", nullptr, &page);
    EXPECT_EQ(page.objects[1].children[0].action_id, 3u);
    // Setting the child's id by hand to 4 frees number 3 for the next new identifier.
    page.objects[1].children[0].action_id = 4;

    // The same text shares the number; new ones fill the gap, then skip.
    page.objects[2].assign_identifiers("Ok", nullptr, &page);
    EXPECT_EQ(page.objects[2].action_id, 4u);
    page.objects[2].assign_identifiers("new", "other", &page);
    // New texts take the lowest free number, 3, and then skip 4, which is in use, so "other" gets
    // 5.
    EXPECT_EQ(page.objects[2].action_id, 3u);
    EXPECT_EQ(page.objects[2].control_id, 5u);
    // Reassigning a record forgets its old numbers.
    page.objects[0].assign_identifiers("first", nullptr, &page);
    EXPECT_EQ(page.objects[0].action_id, 1u);

    WM_PTM_OBJECT_INFO alone;
    // With no page, numbering starts at 1 and uses only this record's new texts.
    alone.assign_identifiers("a", "b", static_cast<WM_PTM_PAGE_INFO*>(nullptr));
    EXPECT_EQ(alone.action_id, 1u);
    EXPECT_EQ(alone.control_id, 2u);
    // Empty text is treated like a null name: no identifier and id 0.
    alone.assign_identifiers("", nullptr, static_cast<WM_PTM_PAGE_INFO*>(nullptr));
    EXPECT_EQ(alone.action_name, nullptr);
    EXPECT_EQ(alone.action_id, 0u);
}

TEST(Identifiers, NumberedAcrossDialogs) {
    WM_PTM_APP_INFO app;
    ASSERT_TRUE(app.add_dialog());
    ASSERT_TRUE(app.add_dialog());
    ASSERT_TRUE(app.dialogs[0]->add_object(PTM_TYPE_BUTTON));
    ASSERT_TRUE(app.dialogs[1]->add_object(PTM_TYPE_BUTTON));
    // Numbering spans every dialog in the array passed with its count.
    app.dialogs[0]->objects[0].assign_identifiers("yes", nullptr, app.dialogs, 2);
    EXPECT_EQ(app.dialogs[0]->objects[0].action_id, 1u);
    app.dialogs[1]->objects[0].assign_identifiers("no", nullptr, app.dialogs, 2);
    EXPECT_EQ(app.dialogs[1]->objects[0].action_id, 2u);
    // Numbering in the second dialog alone does not see the first.
    app.dialogs[1]->objects[0].assign_identifiers("no", nullptr, app.dialogs + 1, 1);
    EXPECT_EQ(app.dialogs[1]->objects[0].action_id, 1u);
}
