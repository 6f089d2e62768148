/*
 * Builds design files byte by byte in the layout of each version, then checks how the model loads
 * and saves them. record_bytes writes a bare application record field by field, branching on the
 * version, and file_bytes puts the header in front of it. The fixture gives each test a temporary
 * folder, a FOLDER on it and a fresh WM_PTM_APP_INFO. Tests change the globals ptm_progress_hook
 * and ptm_design_version, and TearDown puts both back so later tests start from the defaults.
 */
#include "design_bytes.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"
#include "page_tool/app_info.h"
#include "page_tool/design_io.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

int progress_calls = 0;
// Adds the hook's data on each call, so with ptm_progress_hook_data set to 1 the total is the
// number of progress reports.
void count_progress(PTR_INT_CAST data) { progress_calls += static_cast<int>(data); }

// Serialises a default style set, in swapped order if asked; record_bytes places four of these
// copies where a record holds its style sets.
BYTES style_set_bytes(bool swap = false) {
    WM_STYLE_SET set;
    MEMORY_DATA_DEVICE out;
    out.swap_bytes = swap;
    set.put_to_data_device(out);
    return out.bytes;
}

// One effect: u16 flags, u32 open delay, u32 display time and u8 alpha, 11 bytes in all.
DESIGN_BYTES& effect(DESIGN_BYTES& d, unsigned flags, INT_U32 open, INT_U32 display, unsigned alpha) {
    return d.u16(flags).u32(open).u32(display).u8(alpha);
}

// One area holding one page with id 0x1A, in the form of version v.
void area_list(DESIGN_BYTES& d, int v, INT_U32 count = 1) {
    // After the area count come the name, four u16 values, 77 and a page count of 1; the tests
    // read the fourth u16 back as the area height (200) and 77 as user_value.
    d.u32(count).str("A").u16(5).u16(6).u16(320).u16(200).u32(77).u32(1);
    d.u32(0x1A).str("P");
    // Up to version 16 a page names its background by file. From 17 it holds a picture index (0,
    // the "back" entry) and page_setting 3, and from 26 also a title.
    if (v <= 16) {
        d.str("bg.png");
    } else {
        d.u32(0).u32(3);
        if (v >= 26) d.str("Title");
    }
    // The page's object count: no objects.
    d.u32(0);
    // Only versions 8 to 17 carry these two extra bytes after the page.
    if (v >= 8 && v <= 17) d.u8(0xEE).u8(0xEE);
}

// An application record of version v with distinctive values, one colour
// entry, one image entry (from 17, as the page's background) and, from 24,
// one dialog.
// With bad_list 0 to 6 that list's count is bad_count instead.
BYTES record_bytes(int v, int bad_list = -1, INT_U32 bad_count = 0) {
    // Lists are numbered 0 to 6 in the order they are written, with 2 colours, 3 images, 5 dialogs
    // and 6 areas. For example, record_bytes(27, 2, 2) writes a colour count of 2, but only one
    // colour follows it.
    auto count = [&](int list, INT_U32 n) { return list == bad_list ? bad_count : n; };
    DESIGN_BYTES d;
    // Title "T", 640 x 480, two one-byte fields set to 1, and a transition duration of 300.
    d.str("T").u16(640).u16(480).u8(1).u8(1).u32(300);
    // Older versions have no default page setting, and the load gives them 10 instead of 12.
    if (v >= 17) d.u32(12);
    d.u32(0xFF010101).u32(0xFF020202).u32(0xFF030303);
    // Versions up to 7 end here. Eight colours go into the built-in style sets, and from version 1
    // a trailing 3 follows the area list. The tests expect default_frame_style 3 for versions 1 to
    // 7 and 6 for version 0, which lacks it.
    if (v <= 7) {
        for (INT_U32 c = 0xFF0000A1; c <= 0xFF0000A8; ++c) d.u32(c);
        d.u8(0);
        area_list(d, v);
        if (v >= 1) d.u32(3);
        return d.b;
    }
    // From version 8 on this byte comes back as logo_enabled 1.
    d.u8(1);
    // The two bytes added in version 23; older files load with app_switch_1 set to 1.
    if (v >= 23) d.u8(0).u8(0);
    // 123 comes back as toolkit_short_setting and 0xFF050505 as frame_border_colour.
    d.u16(123).u32(4).u32(0xFF040404).u32(0xFF050505);
    if (v <= 17) d.u8(9).u8(9);
    // The test reads this back as menu_auto_mode 2.
    d.u32(2);
    // From 25 the menu and list box have full effects. Older versions have eight one-byte switches
    // instead, and the tests expect them to load with the same flags but the default open delay of
    // 100.
    if (v >= 25) {
        effect(d, 0x11, 1, 2, 3);
        effect(d, 0x22, 4, 5, 6);
    } else {
        d.u8(1).u8(0).u8(1).u8(0).u8(0).u8(1).u8(0).u8(1);
    }
    d.append(style_set_bytes());
    // The dialog effect exists only from version 25; earlier files get dialog_effect_defaults.
    if (v >= 25) effect(d, 0x33, 7, 8, 9);
    d.append(style_set_bytes()).append(style_set_bytes()).append(style_set_bytes());
    d.u8(0);
    if (v >= 25) d.u8(0);
    d.u8(0);
    // From 18 this byte sets dialog_darken_background.
    if (v >= 18) d.u8(1);
    // Version 8 alone writes its areas before the named lists; from 9 they come last (below).
    if (v == 8) area_list(d, v, count(6, 1));
    // Lists 0 and 1 are empty.
    d.u32(count(0, 0)).u32(count(1, 0));
    d.u32(count(2, 1)).str("Red").u32(0xFFFF0000);
    if (v >= 17) {
        // One picture entry, "back", with an empty file name and a 2048-byte folder field.
        d.u32(count(3, 1)).str("back").str("");
        if (v >= 16) d.folder_field("$DATA/images");
    } else {
        // Before 17 the picture list is empty; the page's "bg.png" becomes an entry only while
        // loading.
        d.u32(count(3, 0));
    }
    d.u32(count(4, 0));
    // One dialog, "Ask", with four u16 values and no objects.
    if (v >= 24) d.u32(count(5, 1)).str("Ask").str("").u16(1).u16(2).u16(3).u16(4).u32(0);
    if (v >= 9) area_list(d, v, count(6, 1));
    return d.b;
}

BYTES file_bytes(int v, const BYTES& record) {
    DESIGN_BYTES d;
    // The header: a leading 0 byte, the u16 version and, from version 15, one byte that the load
    // reports through its flag argument.
    d.u8(0).u16(static_cast<unsigned>(v));
    if (v >= 15) d.u8(0);
    return d.append(record).b;
}

class DesignFile : public ::testing::Test {
protected:
    TEMP_DIR dir;
    FOLDER folder{dir.path().c_str()};
    WM_PTM_APP_INFO app;

    void TearDown() override {
        ptm_progress_hook = nullptr;
        ptm_design_version = PTM_DESIGN_VERSION;
    }
    // Writes the bytes to d.bin and loads them; flag, when given, receives the header's flag byte.
    bool load_bytes(const BYTES& bytes, INT_U8* flag = nullptr) {
        EXPECT_TRUE(write_file_bytes(dir.file("d.bin"), bytes));
        return app.load(&folder, "d.bin", flag);
    }
    // The bare record with no header, so the tests can compare models byte by byte.
    BYTES record_of_app() {
        MEMORY_DATA_DEVICE out;
        EXPECT_TRUE(app.put_to_data_device(out));
        return out.bytes;
    }
    // Fills the model with one entry of every list, each name already in
    // sorted position, and references between them.
    void fill() {
        app.set_title("Game");
        app.width = 1024;
        app.logo_enabled = 1;
        app.menu_effect.flags = 0x13;
        app.dialog_darken_background = 1;
        app.button_hint_style_set.font_id = 40;
        app.add_style_set();
        app.add_font();
        app.fonts[0]->set_file_name("body.ttf");
        app.add_colour();
        app.colours[0]->colour = 0xFF00FF00;
        app.add_image();
        app.add_image();
        app.add_constant();
        app.constants[0]->value.set_text(PARAMETER_VALUE, "text");
        app.add_dialog();
        app.dialogs[0]->add_object(PTM_TYPE_BUTTON);
        app.add_area();
        app.areas[0].add_page();
        WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
        page.background_image = app.images[1];
        page.title.set("Home");
        page.add_object(PTM_TYPE_GRID);
        page.objects[0].style_ref = app.style_sets[0];
        page.objects[0].image_ref = app.images[0];
        page.objects[0].add_child(PTM_TYPE_SCRIPT);
    }
};

} // namespace

TEST_F(DesignFile, FreshModelSavesToItsExactBytes) {
    ASSERT_TRUE(app.save(&folder, "fresh.bin", 0));
    BYTES bytes = read_file_bytes(dir.file("fresh.bin"));
    // Header, then the record: 30 bytes of title to highlight, 17 more
    // fixed fields, three effects, four style sets, four switches and seven
    // empty lists.
    ASSERT_EQ(bytes.size(), 4u + 30 + 3 + 2 + 4 + 8 + 4 + 33 + 4 * STYLE_SET_RECORD_FIXED_SIZE + 4 + 28);
    INT_U16 version = 27;
    EXPECT_EQ(bytes[0], 0);
    // The version sits in this machine's order at bytes 1 and 2.
    EXPECT_EQ(memcmp(&bytes[1], &version, 2), 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(BYTES(bytes.begin() + 4, bytes.end()), record_of_app());
    // The record begins with the empty title and 800 x 600.
    EXPECT_EQ(BYTES(bytes.begin() + 4, bytes.begin() + 12), (BYTES{0, 0, 0, 0, 0x20, 0x03, 0x58, 0x02}));

    // Saving with 1 sets header byte 3 and puts a cache block in front of an unchanged record.
    ASSERT_TRUE(app.save(&folder, "cache.bin", 1));
    BYTES cached = read_file_bytes(dir.file("cache.bin"));
    EXPECT_EQ(cached[3], 1);
    EXPECT_EQ(BYTES(cached.begin() + 4, cached.begin() + 9), (BYTES{2, 0, 0, 0, 0}));  // the empty cache
    EXPECT_EQ(BYTES(cached.begin() + 9, cached.end()), BYTES(bytes.begin() + 4, bytes.end()));

    INT_U8 flag = 0;
    // A load reports the header flag and sets style_set_image_flags: 8 with a cache and 1 without.
    EXPECT_TRUE(app.load(&folder, "cache.bin", &flag));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(style_set_image_flags, 8);
    EXPECT_TRUE(app.load(&folder, "fresh.bin", &flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(style_set_image_flags, 1);
    EXPECT_EQ(app.loaded, 1);
}

TEST_F(DesignFile, SavedAndLoadedModelIsEqualFieldByField) {
    fill();
    BYTES before = record_of_app();
    // Saving leaves this global as it was; a load sets it to the file's version.
    ptm_design_version = 12;
    ASSERT_TRUE(app.save(&folder, "d.bin", 0));
    EXPECT_EQ(ptm_design_version, 12);
    app.clear();
    progress_calls = 0;
    // The hook stays installed until TearDown clears it.
    ptm_progress_hook = count_progress;
    ptm_progress_hook_data = 1;
    ASSERT_TRUE(app.load(&folder, "d.bin", nullptr));
    EXPECT_GT(progress_calls, 8);
    EXPECT_EQ(app.loaded, 1);
    EXPECT_STREQ(app.title, "Game");
    EXPECT_EQ(app.width, 1024);
    EXPECT_EQ(app.menu_effect.flags, 0x13);
    EXPECT_EQ(app.button_hint_style_set.font_id, 40);
    ASSERT_EQ(app.area_count, 1);
    ASSERT_EQ(app.areas[0].page_count, 1);
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    EXPECT_EQ(page.background_image, app.images[1]);
    EXPECT_STREQ(page.title.text, "Home");
    ASSERT_EQ(page.object_count, 1);
    EXPECT_EQ(page.objects[0].style_ref, app.style_sets[0]);
    EXPECT_EQ(page.objects[0].image_ref, app.images[0]);
    EXPECT_EQ(page.objects[0].child_count, 1);
    EXPECT_STREQ(app.fonts[0]->file_name, "body.ttf");
    EXPECT_EQ(app.dialogs[0]->object_count, 1);
    // Every field: the record written again is the same.
    EXPECT_EQ(record_of_app(), before);
}

TEST_F(DesignFile, AFailedSaveKeepsTheEarlierDesign) {
    fill();
    ASSERT_TRUE(app.save(&folder, "d.bin", 0));
    BYTES earlier = read_file_bytes(dir.file("d.bin"));
    // Objects nested deeper than a design may hold cannot be written: the
    // save fails part way through the record.
    WM_PTM_OBJECT_INFO* at = &app.areas[0].pages[0].objects[0];
    // 70 levels of children under the first object.
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(at->add_child(PTM_TYPE_SCRIPT));
        at = &at->children[at->child_count - 1];
    }
    EXPECT_FALSE(app.save(&folder, "d.bin", 0));
    EXPECT_EQ(read_file_bytes(dir.file("d.bin")), earlier);
    // The failed save leaves no other file behind in the folder.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"d.bin"});
}

TEST_F(DesignFile, EveryVersionReadsWithItsUpgrades) {
    // These versions sit on each side of every point where record_bytes branches.
    for (int v : {0, 1, 7, 8, 9, 14, 15, 16, 17, 18, 20, 23, 24, 25, 26, 27}) {
        SCOPED_TRACE(v);
        // Set to 8 first, so reading 1 afterwards shows that each load resets it.
        style_set_image_flags = 8;
        ASSERT_TRUE(load_bytes(file_bytes(v, record_bytes(v))));
        EXPECT_EQ(ptm_design_version, v);
        EXPECT_EQ(style_set_image_flags, 1);
        EXPECT_STREQ(app.title, "T");
        EXPECT_EQ(app.height, 480);
        EXPECT_EQ(app.transition_duration, 300u);
        EXPECT_EQ(app.default_page_setting, v >= 17 ? 12u : 10u);
        EXPECT_EQ(app.frame_highlight_colour, 0xFF030303u);
        EXPECT_EQ(app.default_frame_style, v == 0 ? 6 : v <= 7 ? 3 : 4);
        if (v <= 7) {
            EXPECT_EQ(app.dialog_background_style_set.bg_colour, 0xFF0000A1u);
            EXPECT_EQ(app.button_style_set.highlight_text_colour, 0xFF0000A8u);
            EXPECT_EQ(app.button_style_set.drawing_flags, ssf_draw_border);
            EXPECT_EQ(app.logo_enabled, 0);
            EXPECT_EQ(app.colour_count, 0);
        } else {
            EXPECT_EQ(app.logo_enabled, 1);
            EXPECT_EQ(app.toolkit_short_setting, 123);
            EXPECT_EQ(app.frame_border_colour, 0xFF050505u);
            EXPECT_EQ(app.menu_auto_mode, 2);
            ASSERT_EQ(app.colour_count, 1);
            EXPECT_STREQ(app.colours[0]->name, "Red");
        }
        EXPECT_EQ(app.app_switch_1, v >= 23 ? 0 : 1);
        EXPECT_EQ(app.menu_effect.flags, v >= 25 ? 0x11 : v >= 8 ? 0x11 : 0x60);
        EXPECT_EQ(app.list_box_effect.flags, v >= 25 ? 0x22 : v >= 8 ? 0x22 : 0x60);
        EXPECT_EQ(app.menu_effect.open_delay, v >= 25 ? 1 : 100);
        EXPECT_EQ(app.dialog_effect.flags, v >= 25 ? 0x33 : dialog_effect_defaults.flags);
        EXPECT_EQ(app.dialog_solid_drag, v >= 8 ? 0 : 1);
        EXPECT_EQ(app.dialog_draggable, v >= 25 ? 0 : 1);
        EXPECT_EQ(app.dialog_grey_background, 0);
        EXPECT_EQ(app.dialog_darken_background, v >= 18 ? 1 : 0);
        EXPECT_EQ(app.dialog_count, v >= 24 ? 1 : 0);

        ASSERT_EQ(app.area_count, 1);
        WM_PTM_AREA_INFO& area = app.areas[0];
        EXPECT_EQ(area.height, 200);
        EXPECT_EQ(area.user_value, 77);
        ASSERT_EQ(area.page_count, 1);
        WM_PTM_PAGE_INFO& page = area.pages[0];
        EXPECT_EQ(page.page_id, 0x1Au);
        // Older files name the background by file: it became a picture
        // entry of the design, also in version 8 where the areas come first.
        ASSERT_NE(page.background_image, nullptr);
        INT_S32 at = -1;
        if (v <= 16) {
            // The entry made from the file is named after the page id in hex: 0x1A gives "Page
            // 1a".
            EXPECT_EQ(app.find_image("Page 1a", &at), page.background_image);
            EXPECT_STREQ(page.background_image->file_name, "bg.png");
            EXPECT_EQ(page.page_setting, 0u);
        } else {
            EXPECT_EQ(app.find_image("back", &at), page.background_image);
            EXPECT_EQ(page.page_setting, 3u);
        }
        EXPECT_STREQ(page.title.text ? page.title.text : "", v >= 26 ? "Title" : "");
    }
}

TEST_F(DesignFile, NewerVersionsAndBrokenHeadersLeaveTheModelUntouched) {
    fill();
    app.loaded = 1;
    ptm_design_version = 20;
    // In order: a newer version, a version with the top bit set, a header with no flag byte, an
    // empty file, and a valid header followed by too few bytes for a record.
    for (const BYTES& bytes : {file_bytes(28, record_bytes(27)), file_bytes(0x8000, record_bytes(27)),
                               BYTES{0, 27}, BYTES{}, BYTES{0, 27, 0, 1, 2}}) {
        EXPECT_FALSE(load_bytes(bytes));
        EXPECT_STREQ(app.title, "Game");
        EXPECT_EQ(app.area_count, 1);
        EXPECT_EQ(app.loaded, 1);
    }
    EXPECT_FALSE(app.load(&folder, "missing.bin", nullptr));
    EXPECT_STREQ(app.title, "Game");
}

TEST_F(DesignFile, TruncatedFilesFailAndKeepWhatWasRead) {
    fill();
    app.colours[0]->set_name("b");
    app.add_colour();
    app.colours[1]->set_name("a");
    ASSERT_TRUE(app.save(&folder, "full.bin", 0));
    BYTES full = read_file_bytes(dir.file("full.bin"));
    // Cuts every 97 bytes, starting with the empty file; every prefix must fail.
    for (size_t cut = 0; cut < full.size(); cut += 97) {
        BYTES part(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_FALSE(load_bytes(part)) << cut;
    }
    // Cut inside the areas: the lists before them are read and sorted.
    BYTES part(full.begin(), full.end() - 10);
    EXPECT_FALSE(load_bytes(part));
    EXPECT_EQ(app.loaded, 0);
    ASSERT_EQ(app.colour_count, 2);
    EXPECT_STREQ(app.colours[0]->name, "a");
    EXPECT_EQ(app.dialog_count, 1);
}

TEST_F(DesignFile, CountsBeyondTheDataAreRefusedBeforeAllocating) {
    for (int v : {8, 27})
        for (int list = 0; list < 7; ++list)
            for (INT_U32 count : {0x7FFFFFFFu, 0x80000000u, 0x10000000u, 2u}) {
                if (v == 8 && list == 5) continue;  // no dialogs yet
                EXPECT_FALSE(load_bytes(file_bytes(v, record_bytes(v, list, count)))) << v << " " << list;
                EXPECT_EQ(app.loaded, 0);
            }
    EXPECT_TRUE(load_bytes(file_bytes(27, record_bytes(27))));
}

TEST_F(DesignFile, OtherByteOrderReadsTheSameValues) {
    fill();
    MEMORY_DATA_DEVICE swapped;
    swapped.swap_bytes = 1;
    // A first byte of 1 marks the rest of the file as swapped.
    ASSERT_TRUE(swapped.write_uint16(27));
    ASSERT_TRUE(swapped.write_uint8(0));
    ASSERT_TRUE(app.put_to_data_device(swapped));
    BYTES file{1};
    file.insert(file.end(), swapped.bytes.begin(), swapped.bytes.end());
    BYTES native = record_of_app();
    app.clear();
    ASSERT_TRUE(load_bytes(file));
    EXPECT_EQ(app.width, 1024);
    EXPECT_EQ(app.areas[0].pages[0].objects[0].type, PTM_TYPE_GRID);
    // Read in the swapped order, the model writes the same native record as before.
    EXPECT_EQ(record_of_app(), native);
}

// A style set whose pictures lie under an unknown variable loads without
// them instead of ending the program.
TEST_F(DesignFile, UnknownFolderVariablesAreNotFatal) {
    app.add_style_set();
    ptm_set_folder_field(app.style_sets[0]->image_path, "$NOPE/skins");
    app.style_sets[0]->set_image_filename("button");
    app.button_style_set.set_image_filename("button");
    ptm_set_folder_field(app.button_style_set.image_path, "$NOPE");
    ASSERT_TRUE(app.save(&folder, "d.bin", 0));
    // The load keeps both the unknown path text and the picture name.
    ASSERT_TRUE(app.load(&folder, "d.bin", nullptr));
    ASSERT_EQ(app.style_set_count, 1);
    EXPECT_STREQ(app.style_sets[0]->image_filename, "button");
    EXPECT_STREQ(app.style_sets[0]->image_path, "$NOPE/skins");
    global_image_cache.clear();
}

// The fuzz seeds are real designs of several versions: each loads whole.
TEST_F(DesignFile, FuzzSeedsLoad) {
    // No image loader is set while the seeds are read.
    image_cache_loader = nullptr;
    FOLDER seeds(VEXO_FUZZ_CORPUS "/design");
    for (const char* name : {"v0.bin", "v6_legacy.bin", "v7.bin", "v8.bin", "v14.bin", "v17.bin", "v20.bin",
                             "v24.bin", "v27.bin", "full.bin", "with_cache.bin"}) {
        EXPECT_TRUE(app.load(&seeds, name, nullptr)) << name;
    }
    // These checks apply to the last seed loaded, with_cache.bin.
    ASSERT_EQ(app.area_count, 1);
    EXPECT_EQ(app.areas[0].pages[0].objects[0].children[0].child_count, 1);
    // The legacy seed is read again to check how an old button is upgraded.
    ASSERT_TRUE(app.load(&seeds, "v6_legacy.bin", nullptr));
    WM_PTM_OBJECT_INFO& button = app.areas[0].pages[0].objects[0];
    EXPECT_EQ(button.type, PTM_TYPE_BUTTON);
    EXPECT_STREQ(button.caption, "OK");
    EXPECT_EQ(button.style_set->extended_flags, ssef_indent_when_active | ssef_left_arrow);
    EXPECT_EQ(button.child_count, 1);
    EXPECT_EQ(app.default_frame_style, 6);
    global_image_cache.clear();
}
