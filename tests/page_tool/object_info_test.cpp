/*
 * Tests WM_PTM_OBJECT_INFO records: their defaults and child list, the byte layout each design
 * version reads and the layout they write, conversion of legacy button and label records, deep
 * copy and move, identifier searches through the child tree, and refusal of damaged input. Each
 * read first sets the global ptm_design_version, because the layout depends on it, and the fixture
 * restores the saved value afterwards. Byte sequences are built with DESIGN_BYTES, whose chained
 * calls append numbers and length-prefixed strings. Style, image and scrollbar references are
 * stored as positions in the design's lists, with -1 for none, and come back as pointers when
 * read.
 */
#include "design_bytes.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "foundation/owned_text.h"
#include "page_tool/app_info.h"
#include "page_tool/design_io.h"
#include "page_tool/object_info.h"
#include "test_support.h"
#include "wm/style_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ObjectRecords : public ::testing::Test {
protected:
    WM_PTM_APP_INFO app;
    // Captured when the fixture is built, before a test changes the global, so that TearDown can
    // put it back.
    INT_U16 saved_version = ptm_design_version;

    void SetUp() override {
        // Three style sets and one image give style positions 0 to 2 and image position 0
        // something to resolve to; style position 3 and above fall outside the lists.
        for (int i = 0; i < 3; ++i) app.add_style_set();
        app.add_image();
    }
    void TearDown() override { ptm_design_version = saved_version; }

    // A successful read must also stop exactly at the end of the bytes, so a layout with one field
    // too many or too few fails here even when every checked value matches.
    bool read(WM_PTM_OBJECT_INFO& record, int version, const std::vector<unsigned char>& bytes) {
        ptm_design_version = static_cast<INT_U16>(version);
        MEMORY_DATA_DEVICE device(bytes);
        bool ok = record.get_from_data_device(device);
        if (ok) {
            EXPECT_EQ(device.position, bytes.size()) << "version " << version;
        }
        return ok;
    }
};

// A record in the form of version v (8 and later) with fixed field values.
std::vector<unsigned char> record_bytes(int v, INT_U32 kind) {
    // Fields are appended in the order the reader takes them, and each version check adds or drops
    // only the fields that version carries.
    DESIGN_BYTES d;
    if (v >= 22) d.u8(1);
    // Version 27 stores the type as a 64-bit value, taken as written; older versions store a
    // 32-bit kind that the reader converts.
    if (v >= 27) d.u64(0x100000010ull);
    else d.u32(kind);
    // Action name, action id 7, user data 99, control name, control id 8, then the rectangle 1, 2,
    // 30, 40.
    d.str("AID_GO").u32(7).u32(99).str("CID_GO").u32(8).u16(1).u16(2).u16(30).u16(40);
    // Only versions 11 to 17 carry these four extra bytes; the full-consumption check in read
    // shows that the reader takes them there and nowhere else.
    if (v >= 11 && v <= 17) d.u32(0xDEADBEEF);
    d.u8(0).str("Caption");
    // Before version 26 there is no separate text, and the test expects the caption to be used as
    // the text.
    if (v >= 26) d.str("Text");
    // Style position 1, which resolves to app.style_sets[1] in every version.
    d.u32(1);
    if (v >= 21) d.u32(55);
    d.str("Hint").u8(0);
    // From version 12: notify 4, from 19 a shortcut flag 1 followed by key 65, then image_notify
    // 1; older versions hold two numbers instead, which read as notify 1 and image_notify 3.
    if (v >= 12) {
        d.u8(4);
        if (v >= 19) d.u8(1).u32(65);
        d.u8(1);
    } else {
        d.u32(0).u32(7);
    }
    d.u8(0);
    if (v >= 17) d.u32(0);
    // Grid fields from version 21: row height 25, column count 3, column widths "1,2,3" and
    // scrollbar style position 2.
    if (v >= 21) d.u16(25).u16(3).str("1,2,3").u32(2);
    // Grid cell row 2 and column 1, present from version 20.
    if (v >= 20) d.u16(2).u16(1);
    // Child count 0, which ends the record.
    d.u32(0);
    return d.b;
}

// The smallest version-27 record with n children following it.
DESIGN_BYTES& minimal_record(DESIGN_BYTES& d, INT_U32 children) {
    // Empty strings appear as a bare zero length, so this record is 8 bytes shorter than one with
    // text; references are 0xFFFFFFFF and resolve to nothing.
    d.u8(0).u64(PTM_TYPE_SCRIPT).u32(0).u32(0).u32(0).u32(0).u32(0).u16(0).u16(0).u16(0).u16(0);
    d.u8(0).u32(0).u32(0).u32(0xFFFFFFFF).u32(0).u32(0).u8(1).u8(2).u8(0).u8(2).u8(1).u32(0xFFFFFFFF);
    // The child count is the last field, so the next record the caller appends is read as this
    // record's first child.
    d.u16(20).u16(1).u32(0).u32(0xFFFFFFFF).u16(0xFFFF).u16(0xFFFF).u32(children);
    return d;
}

} // namespace

TEST_F(ObjectRecords, DefaultsAndChildNames) {
    WM_PTM_OBJECT_INFO r;
    EXPECT_EQ(r.width, -1);
    EXPECT_EQ(r.notify, 2);
    EXPECT_EQ(r.shortcut_key, -1);
    EXPECT_EQ(r.row_height, 20);
    EXPECT_EQ(r.grid_row, -1);
    ASSERT_TRUE(r.add_child(PTM_TYPE_BUTTON));
    ASSERT_TRUE(r.add_child(PTM_TYPE_IMAGE));
    ASSERT_TRUE(r.add_child(PTM_TYPE_SCRIPT));
    // New children are named by the list size after adding, so the third is "Object 3".
    EXPECT_STREQ(r.children[2].text.text, "Object 3");
    EXPECT_EQ(r.children[2].type, PTM_TYPE_SCRIPT);
    EXPECT_EQ(r.children[2].caption, nullptr);
    EXPECT_TRUE(r.remove_child(0));
    // After the removal only two children remain, so index 2 is out of range and, like -1, is
    // refused.
    EXPECT_FALSE(r.remove_child(2));
    EXPECT_FALSE(r.remove_child(-1));
    ASSERT_EQ(r.child_count, 2);
    // Names are not renumbered when an earlier child is removed.
    EXPECT_STREQ(r.children[0].text.text, "Object 2");
    EXPECT_EQ(r.children[0].type, PTM_TYPE_IMAGE);
}

TEST_F(ObjectRecords, Version27LayoutByteForByte) {
    WM_PTM_OBJECT_INFO r;
    r.no_widget = 1;
    r.type = 0x0102030405060708ull;
    r.action_name = text_copy("AID_A");
    r.action_id = 5;
    r.user_data = 6;
    r.control_id = 7;
    // Signed 16-bit coordinates are written as their two's-complement bit patterns: -2 becomes
    // 0xFFFE and the height of -1 becomes 0xFFFF.
    r.x = -2;
    r.y = 3;
    r.width = 100;
    r.height = -1;
    r.set_caption("Go");
    r.text.set("T");
    // Written as its position, 1, in the design's style-set list; the image and the scrollbar
    // style below become 0 and 2.
    r.style_ref = app.style_sets[1];
    r.extra_value = 9;
    r.enabled = 0;
    r.notify = 4;
    r.shortcut_key = 13;
    r.image_notify = 1;
    r.image_visible = 0;
    r.image_ref = app.images[0];
    r.row_height = 18;
    r.column_count = 2;
    r.set_column_widths("1,3");
    r.scrollbar_style_ref = app.style_sets[2];
    r.grid_row = 4;
    r.grid_column = 5;
    ASSERT_TRUE(r.add_child(PTM_TYPE_SCRIPT));

    DESIGN_BYTES d;
    d.u8(1).u64(0x0102030405060708ull).str("AID_A").u32(5).u32(6).u32(0).u32(7);
    // After the rectangle: own-style-set flag 0, caption, text, style position 1, extra 9, an
    // empty hint, enabled 0 and notify 4.
    d.u16(0xFFFE).u16(3).u16(100).u16(0xFFFF).u8(0).str("Go").str("T").u32(1).u32(9).u32(0).u8(0).u8(4);
    // Shortcut flag 1 with key 13, image_notify 1, image_visible 0, image position 0, grid fields,
    // cell 4,5, then one child.
    d.u8(1).u32(13).u8(1).u8(0).u32(0).u16(18).u16(2).str("1,3").u32(2).u16(4).u16(5).u32(1);
    // The child: defaults, its text "Object 1", no shortcut.
    d.u8(0).u64(PTM_TYPE_SCRIPT).u32(0).u32(0).u32(0).u32(0).u32(0).u16(0).u16(0).u16(0xFFFF).u16(0xFFFF);
    d.u8(0).u32(0).str("Object 1").u32(0xFFFFFFFF).u32(0).u32(0).u8(1).u8(2).u8(0).u8(2).u8(1);
    d.u32(0xFFFFFFFF).u16(20).u16(1).u32(0).u32(0xFFFFFFFF).u16(0xFFFF).u16(0xFFFF).u32(0);

    MEMORY_DATA_DEVICE out;
    ASSERT_TRUE(r.put_to_data_device(out));
    // Every byte must match, which pins both the field order and the field widths.
    EXPECT_EQ(out.bytes, d.b);

    WM_PTM_OBJECT_INFO back;
    // Read back at the same version, the positions resolve to the same pointers.
    ASSERT_TRUE(read(back, 27, out.bytes));
    EXPECT_EQ(back.type, r.type);
    EXPECT_STREQ(back.action_name, "AID_A");
    EXPECT_EQ(back.style_ref, app.style_sets[1]);
    EXPECT_EQ(back.scrollbar_style_ref, app.style_sets[2]);
    EXPECT_EQ(back.image_ref, app.images[0]);
    EXPECT_EQ(back.shortcut_key, 13);
    EXPECT_STREQ(back.text.text, "T");
    EXPECT_STREQ(back.column_widths, "1,3");
    ASSERT_EQ(back.child_count, 1);
    EXPECT_STREQ(back.children[0].text.text, "Object 1");
}

TEST_F(ObjectRecords, OwnStyleSetTravelsWithTheRecord) {
    WM_PTM_OBJECT_INFO r;
    // Gives the record a style set of its own, which is written inline, not as a position.
    r.create_style_set();
    r.style_set->fg_colour = 0xFF123456;
    r.style_set->set_name("own");
    MEMORY_DATA_DEVICE out;
    ASSERT_TRUE(r.put_to_data_device(out));
    // Flag byte at offset 37 (after no_widget, type, two empty strings,
    // three numbers and the rectangle), then the style set's own record.
    ASSERT_GT(out.bytes.size(), 38u);
    EXPECT_EQ(out.bytes[37], 1);
    // The record is 38 bytes up to the flag, then the style set's fixed part, 3 more bytes that
    // come with the name "own", and 49 for the rest of the record: five 4-byte fields (caption,
    // text, style, extra, hint), five flag bytes, image position 4, row height and column count
    // 2+2, widths 4, scrollbar 4, grid cell 2+2 and child count 4, which totals 49.
    EXPECT_EQ(out.bytes.size(), 38u + STYLE_SET_RECORD_FIXED_SIZE + 3 + 49);
    WM_PTM_OBJECT_INFO back;
    ASSERT_TRUE(read(back, 27, out.bytes));
    ASSERT_NE(back.style_set, nullptr);
    EXPECT_EQ(back.style_set->fg_colour, 0xFF123456u);
    EXPECT_STREQ(back.style_set->name, "own");
}

TEST_F(ObjectRecords, OlderVersionsReadWithTheirUpgrades) {
    // Each row is a version, the 32-bit kind written before version 27, and the values reading
    // must yield. Kind 9 becomes a script object at version 12 but stays 9 at 13, kind 0x1000 at
    // 17 becomes a grid, and at 27 the kind is unused. The other columns follow the field gates in
    // record_bytes: no_widget from 22, separate text from 26, extra value and grid from 21, grid
    // cell from 20, shortcut from 19, image position from 17.
    struct CASE {
        int version;
        INT_U32 kind;
        INT_U8 no_widget;
        PTM_OBJECT_TYPE type;
        const char* text;
        INT_U8 notify, image_notify;
        INT_S32 shortcut;
        INT_U32 extra;
        bool image_ref, grid, cell;
    } cases[] = {
        {8, 4, 0, PTM_TYPE_IMAGE, "Caption", 1, 3, -1, 0, false, false, false},
        {10, 2, 0, PTM_TYPE_BUTTON, "Caption", 1, 3, -1, 0, false, false, false},
        {12, 9, 0, PTM_TYPE_SCRIPT, "Caption", 4, 1, -1, 0, false, false, false},
        {13, 9, 0, 9, "Caption", 4, 1, -1, 0, false, false, false},
        {17, 0x1000, 0, PTM_TYPE_GRID, "Caption", 4, 1, -1, 0, true, false, false},
        {18, 2, 0, PTM_TYPE_BUTTON, "Caption", 4, 1, -1, 0, true, false, false},
        {19, 2, 0, PTM_TYPE_BUTTON, "Caption", 4, 1, 65, 0, true, false, false},
        {20, 2, 0, PTM_TYPE_BUTTON, "Caption", 4, 1, 65, 0, true, false, true},
        {21, 2, 0, PTM_TYPE_BUTTON, "Caption", 4, 1, 65, 55, true, true, true},
        {22, 2, 1, PTM_TYPE_BUTTON, "Caption", 4, 1, 65, 55, true, true, true},
        {25, 2, 1, PTM_TYPE_BUTTON, "Caption", 4, 1, 65, 55, true, true, true},
        {26, 2, 1, PTM_TYPE_BUTTON, "Text", 4, 1, 65, 55, true, true, true},
        {27, 0, 1, 0x100000010ull, "Text", 4, 1, 65, 55, true, true, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.version);
        WM_PTM_OBJECT_INFO r;
        ASSERT_TRUE(read(r, c.version, record_bytes(c.version, c.kind)));
        EXPECT_EQ(r.no_widget, c.no_widget);
        EXPECT_EQ(r.type, c.type);
        EXPECT_STREQ(r.action_name, "AID_GO");
        EXPECT_EQ(r.user_data, 99u);
        EXPECT_EQ(r.height, 40);
        EXPECT_STREQ(r.caption, "Caption");
        EXPECT_STREQ(r.text.text, c.text);
        // Style position 1 resolves the same way in every version.
        EXPECT_EQ(r.style_ref, app.style_sets[1]);
        EXPECT_EQ(r.extra_value, c.extra);
        EXPECT_STREQ(r.hint, "Hint");
        EXPECT_EQ(r.enabled, 0);
        EXPECT_EQ(r.notify, c.notify);
        EXPECT_EQ(r.image_notify, c.image_notify);
        EXPECT_EQ(r.shortcut_key, c.shortcut);
        EXPECT_EQ(r.image_visible, 0);
        EXPECT_EQ(r.image_ref, c.image_ref ? app.images[0] : nullptr);
        EXPECT_EQ(r.row_height, c.grid ? 25 : 20);
        EXPECT_EQ(r.column_count, c.grid ? 3 : 1);
        EXPECT_EQ(r.scrollbar_style_ref, c.grid ? app.style_sets[2] : nullptr);
        EXPECT_EQ(r.grid_row, c.cell ? 2 : -1);
    }
}

TEST_F(ObjectRecords, Version19ShortcutByteZeroHasNoKey) {
    DESIGN_BYTES d;
    // A version 19 record with no strings; the shortcut flag byte (the third of the five bytes on
    // the next line) is 0.
    d.u32(2).str("").u32(0).u32(0).str("").u32(0).u16(0).u16(0).u16(0).u16(0).u8(0).str("").u32(0xFFFFFFFF);
    d.str("").u8(1).u8(2).u8(0).u8(2).u8(1).u32(0xFFFFFFFF).u32(0);
    WM_PTM_OBJECT_INFO r;
    ASSERT_TRUE(read(r, 19, d.b));
    // With flag 0 no key follows; read's full-consumption check confirms that none is read, and
    // the key keeps its default of -1.
    EXPECT_EQ(r.shortcut_key, -1);
    EXPECT_STREQ(r.text.text, "");
}

TEST_F(ObjectRecords, PositionsOutsideTheListsResolveToNothing) {
    for (INT_U32 p : {3u, 5u, 0xFFFFFFFFu, 0x80000000u}) {
        auto bytes = record_bytes(27, 0);
        // The style position sits after the text.
        size_t at = 1 + 8 + 10 + 4 + 4 + 10 + 4 + 8 + 1 + 11 + 8;
        memcpy(&bytes[at], &p, 4);
        WM_PTM_OBJECT_INFO r;
        ASSERT_TRUE(read(r, 27, bytes));
        EXPECT_EQ(r.style_ref, nullptr) << p;
    }
    // Without a design to resolve against, nothing resolves and nothing is
    // written but -1.
    ptm_object_app_info = nullptr;
    WM_PTM_OBJECT_INFO r;
    EXPECT_TRUE(read(r, 27, record_bytes(27, 0)));
    EXPECT_EQ(r.style_ref, nullptr);
    ptm_object_app_info = &app;
}

TEST_F(ObjectRecords, LegacyButtonBecomesAStyleSet) {
    auto button = [](int v, INT_U32 flags, INT_U16 shading) {
        DESIGN_BYTES d;
        d.u32(2).u32(5).u32(11).u32(12).u32(13).u8(1).u16(10).u16(20).u16(30).u16(40);
        if (v >= 2) d.str("AID_B").str("CID_B");
        d.str("Press");
        if (v == 7) d.str("a hint");
        d.u32(0xFF000001).u32(0xFF000002).u32(0xFF000003).u32(0xFF000004).u32(0xFF000005).u32(0xFF000006);
        d.u32(0);
        if (v >= 5) d.u32(flags);
        else d.u16(flags);
        d.u16(shading).u8(0).u8(1);
        if (v >= 3) d.str(std::string(300, 'p'));
        if (v >= 4) d.u8(0);
        if (v >= 6) d.u8(30).u16(12).u16(14);
        d.u32(0);
        return d.b;
    };
    WM_PTM_OBJECT_INFO r;
    // Version 3: 16-bit flags and the 300-character image name, but no font field yet.
    ASSERT_TRUE(read(r, 3, button(3, 0x1 | 0x200 | 0x1000 | 0x10, 0x8000)));
    EXPECT_EQ(r.type, PTM_TYPE_BUTTON);
    EXPECT_EQ(r.action_id, 11u);
    EXPECT_EQ(r.control_id, 13u);
    EXPECT_STREQ(r.control_name, "CID_B");
    EXPECT_STREQ(r.caption, "Press");
    EXPECT_EQ(r.enabled, 1);
    ASSERT_NE(r.style_set, nullptr);
    EXPECT_EQ(r.style_set->shading_type, 5);
    EXPECT_EQ(r.style_set->bg_colour, 0xFF000001u);
    EXPECT_EQ(r.style_set->highlight_text_colour, 0xFF000006u);
    // The legacy flags are converted into the style set's drawing and extended flags instead of
    // being kept as they were.
    EXPECT_EQ(r.style_set->drawing_flags, 0x43u);
    EXPECT_EQ(r.style_set->extended_flags, ssef_indent_when_active | ssef_left_arrow);
    ASSERT_NE(r.style_set->image_filename, nullptr);
    // The 300-character name is cut to 255 characters.
    EXPECT_EQ(strlen(r.style_set->image_filename), 255u);
    // Versions before 6 carry no font field, so the font stays 255.
    EXPECT_EQ(r.style_set->font_id, 255);
    {
        FOLDER data;
        data.set("$DATA");
        char expected[FOLDER_PATH_SIZE];
        data.get_portable_path(expected, nullptr);
        EXPECT_STREQ(r.style_set->image_path, expected);  // no "buttons" folder there
    }
    {
        // With a "buttons" folder in "$DATA" the pictures come from it.
        TEMP_DIR base;
        FOLDER app_folder(base.path().c_str());
        FOLDER buttons = app_folder;
        ASSERT_TRUE(buttons.enter("data", true));
        ASSERT_TRUE(buttons.enter("buttons", true));
        // The temporary folder becomes the base path, so that "$DATA" points at the "data" folder
        // just created in it.
        set_base_path(&app_folder, "ptm");
        WM_PTM_OBJECT_INFO with_folder;
        bool ok = read(with_folder, 3, button(3, 0, 0));
        // Cleared before the result is asserted, so that a failed read does not leave the base
        // path set for later tests.
        clear_base_path();
        ASSERT_TRUE(ok);
        std::string path = with_folder.style_set->image_path;
        EXPECT_EQ(path.substr(path.size() - 8), "/buttons") << path;
    }

    // Version 7 has the hint and 32-bit flags; reading into r again replaces the values from the
    // first read.
    ASSERT_TRUE(read(r, 7, button(7, 0x200 | 0x400000, 0x0001)));
    EXPECT_STREQ(r.hint, "a hint");
    EXPECT_EQ(r.enabled, 0);
    EXPECT_EQ(r.style_set->drawing_flags, 0x5u | ssf_wrap_text);
    EXPECT_EQ(r.style_set->font_id, 30);
    EXPECT_EQ(r.style_set->font_y_sz, 14);
}

TEST_F(ObjectRecords, LegacyLabelAndImage) {
    DESIGN_BYTES d;
    // Kind 1 at version 6 is a label; its caption is "Hello", followed by three colours, 16-bit
    // flags and more fields of its own.
    d.u32(1).u32(2).u32(0).u32(0).u32(0).u8(0).u16(0).u16(0).u16(5).u16(5).str("").str("").str("Hello");
    d.u32(0xFF111111).u32(0xFF222222).u32(0xFF333333).u16(0x0003 | 0x200 | 0x2000).u16(7).u8(1).u16(9).u16(9);
    // One child: an image, kind 4, which has no part of its own.
    d.u32(1).u32(4).u32(0).u32(0).u32(0).u32(0).u8(1).u16(0).u16(0).u16(1).u16(1).str("").str("").u32(0);
    WM_PTM_OBJECT_INFO r;
    ASSERT_TRUE(read(r, 6, d.b));
    EXPECT_EQ(r.type, PTM_TYPE_SCRIPT);
    EXPECT_STREQ(r.caption, "Hello");
    EXPECT_EQ(r.style_set->visible, 0);
    // The label's flags come through as drawing flags with icon-left added, and none as extended
    // flags.
    EXPECT_EQ(r.style_set->drawing_flags, 0x7u | ssf_icon_left);
    EXPECT_EQ(r.style_set->extended_flags, 0u);
    EXPECT_EQ(r.style_set->fading_colour, 0xFF333333u);
    ASSERT_EQ(r.child_count, 1);
    EXPECT_EQ(r.children[0].type, PTM_TYPE_IMAGE);
    // Even the image child, which carries no fields of its own, gets a style set.
    EXPECT_NE(r.children[0].style_set, nullptr);
}

TEST_F(ObjectRecords, CopyIsDeepAndMoveEmptiesTheSource) {
    WM_PTM_OBJECT_INFO a;
    a.create_style_set();
    a.style_set->fg_colour = 0xFF010203;
    a.set_caption("cap");
    a.text.set("words");
    a.style_ref = app.style_sets[0];
    ASSERT_TRUE(a.add_child(PTM_TYPE_BUTTON));
    a.children[0].set_hint("h");

    WM_PTM_OBJECT_INFO b;
    b.copy_from(a);
    // Resetting the source after the copy shows that the copy shares none of its text, style set
    // or children.
    a.reset();
    ASSERT_NE(b.style_set, nullptr);
    EXPECT_EQ(b.style_set->fg_colour, 0xFF010203u);
    EXPECT_STREQ(b.caption, "cap");
    EXPECT_STREQ(b.text.text, "words");
    // The reference into the design's list is copied as the same pointer.
    EXPECT_EQ(b.style_ref, app.style_sets[0]);
    ASSERT_EQ(b.child_count, 1);
    EXPECT_STREQ(b.children[0].hint, "h");

    WM_PTM_OBJECT_INFO c;
    c.move_from(b);
    EXPECT_EQ(b.style_set, nullptr);
    EXPECT_EQ(b.caption, nullptr);
    EXPECT_EQ(b.child_count, 0);
    // After a move the source text may be null or empty, and either is accepted.
    EXPECT_STREQ(b.text.text ? b.text.text : "", "");
    EXPECT_STREQ(c.caption, "cap");
    EXPECT_STREQ(c.text.text, "words");
    EXPECT_EQ(c.child_count, 1);
}

TEST_F(ObjectRecords, IdentifierLookups) {
    WM_PTM_OBJECT_INFO root;
    root.action_name = text_copy("AID_ROOT");
    root.action_id = 1;
    root.control_id = 50;  // a number without a text
    // Return values are ignored here; the later lookups would fail if adding had failed.
    root.add_child(PTM_TYPE_BUTTON);
    root.add_child(PTM_TYPE_BUTTON);
    WM_PTM_OBJECT_INFO& a = root.children[0];
    WM_PTM_OBJECT_INFO& b = root.children[1];
    a.action_name = text_copy("AID_X");  // matches with number 0
    a.add_child(PTM_TYPE_SCRIPT);
    a.children[0].control_name = text_copy("CID_X");
    a.children[0].control_id = 9;
    b.control_name = text_copy("CID_X");
    b.control_id = 7;
    b.action_id = 3;
    b.action_name = text_copy("AID_B");

    EXPECT_EQ(root.find_id("AID_ROOT", nullptr), 1u);
    EXPECT_EQ(root.find_id(nullptr, nullptr), 0u);
    // The first child names AID_X with 0: the search goes on with the next.
    EXPECT_EQ(root.find_id("AID_X", nullptr), 0u);
    // The search reaches a's child (id 9) before the sibling b (id 7), so a's subtree is searched
    // before b.
    EXPECT_EQ(root.find_id("CID_X", nullptr), 9u);
    // The object passed as the second argument is skipped, so the search goes on to b.
    EXPECT_EQ(root.find_id("CID_X", &a.children[0]), 7u);
    EXPECT_EQ(root.find_id("AID_ROOT", &root), 0u);
    // Searches only below root, and finds b's action name.
    EXPECT_EQ(root.find_id_in_children("AID_B", nullptr), 3u);

    EXPECT_STREQ(root.find_name(3, nullptr), "AID_B");
    EXPECT_STREQ(root.find_name(9, nullptr), "CID_X");
    // Root has id 50 but no control name, so there is no name to return.
    EXPECT_EQ(root.find_name(50, nullptr), nullptr);
    EXPECT_EQ(root.find_name(1234, nullptr), nullptr);
    EXPECT_STREQ(root.find_name(1, &root), nullptr);
    // With b skipped, no other object holds id 3.
    EXPECT_STREQ(root.find_name(3, &b), nullptr);
}

TEST_F(ObjectRecords, DamagedRecordsFailCleanly) {
    // Set directly because this test reads through the device itself, not through read().
    ptm_design_version = 27;
    // Nesting: 64 levels read, 65 are refused; so is writing them.
    for (int levels : {64, 65}) {
        DESIGN_BYTES d;
        // Each record except the last announces one child, so the records nest levels deep.
        for (int i = 0; i < levels; ++i) minimal_record(d, i + 1 < levels ? 1 : 0);
        WM_PTM_OBJECT_INFO r;
        MEMORY_DATA_DEVICE device(d.b);
        EXPECT_EQ(r.get_from_data_device(device), levels == 64) << levels;
    }
    // deep plus 64 nested children makes 65 levels, one more than writing accepts.
    WM_PTM_OBJECT_INFO deep;
    WM_PTM_OBJECT_INFO* at = &deep;
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(at->add_child(PTM_TYPE_SCRIPT));
        at = &at->children[0];
    }
    MEMORY_DATA_DEVICE out;
    EXPECT_FALSE(deep.put_to_data_device(out));

    // Counts and lengths far beyond the bytes left are refused before any
    // allocation.
    DESIGN_BYTES huge, negative;
    // Each byte sequence promises more data than it holds: child counts of 0x7FFFFFFF and
    // 0x80000000 with nothing after them, a string length of 0x7FFFFFF0 right after the type, and
    // a type cut to 4 of its 8 bytes.
    struct { const char* what; std::vector<unsigned char> bytes; } damaged[] = {
        {"child count", minimal_record(huge, 0x7FFFFFFF).b},
        {"negative child count", minimal_record(negative, 0x80000000u).b},
        {"caption length", DESIGN_BYTES().u8(0).u64(0).u32(0x7FFFFFF0).b},
        {"cut in the type", DESIGN_BYTES().u8(0).u32(1).b},
    };
    for (auto& c : damaged) {
        WM_PTM_OBJECT_INFO r;
        MEMORY_DATA_DEVICE device(c.bytes);
        EXPECT_FALSE(r.get_from_data_device(device)) << c.what;
        // The device records the failure as well as the call returning false.
        EXPECT_TRUE(device.error) << c.what;
        // A failed read leaves no children behind.
        EXPECT_EQ(r.child_count, 0) << c.what;
    }
}
