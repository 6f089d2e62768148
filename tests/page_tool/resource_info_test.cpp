/*
 * Tests the design's colour, font, image, constant and dialog entries: their byte layouts across
 * versions, fixed-size folder fields, the choice of font slot, file names confined to their
 * folder, pictures shared through the image cache, and how constants take their parameter type.
 * SetUp reads at version 27, binds "$PTMTEST" to a temporary folder and routes picture loads to a
 * counting fake loader. TearDown undoes each of these and stops the font system. read() checks
 * that a successful read used every byte, and written() returns what an entry writes. Font tests
 * call start_fonts to copy a real font file into the temporary folder as "f.ttf".
 */
#include "design_bytes.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "page_tool/app_info.h"
#include "page_tool/resource_info.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string font_data_path() {
    FOLDER f("");
    f.set("$FONTDATA");
    // The folder "$FONTDATA" resolves to; start_fonts copies its font file from there.
    return f.path;
}

// Counts every call of the fake loader, failed ones included; SetUp resets it to 0.
int loads = 0;

bool fake_load(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    ++loads;
    // Only "pic.png" loads, as a 3 by 2 picture.
    if (strcmp(name, "pic.png") != 0) return false;
    image->set_size(3, 2);
    return true;
}

class Resources : public ::testing::Test {
protected:
    INT_U16 saved_version = ptm_design_version;
    TEMP_DIR dir;

    void SetUp() override {
        ptm_design_version = 27;
        FOLDER here(dir.path().c_str());
        define_path_variable("$PTMTEST", &here);
        loads = 0;
        image_cache_loader = fake_load;
    }
    void TearDown() override {
        ptm_design_version = saved_version;
        remove_path_variable("$PTMTEST");
        image_cache_loader = nullptr;
        font_system_stop();
    }

    template <typename T>
    bool read(T& entry, int version, const std::vector<unsigned char>& bytes) {
        ptm_design_version = static_cast<INT_U16>(version);
        MEMORY_DATA_DEVICE device(bytes);
        bool ok = entry.get_from_data_device(device);
        if (ok) {
            EXPECT_EQ(device.position, bytes.size()) << "version " << version;
        }
        return ok;
    }
    template <typename T>
    std::vector<unsigned char> written(T& entry) {
        MEMORY_DATA_DEVICE out;
        EXPECT_TRUE(entry.put_to_data_device(out));
        return out.bytes;
    }
    void start_fonts() {
        font_skip_builtin_fonts();
        // Built-in fonts are skipped before start.
        font_system_start();
        ASSERT_TRUE(write_file_bytes(dir.file("f.ttf"), read_file_bytes(font_data_path() + "/BabelSans.ttf")));
    }
    std::vector<unsigned char> font_bytes(INT_U8 slot, const std::string& file = "f.ttf") {
        // An entry named "Body" with the given file in "$PTMTEST", then the requested slot byte.
        return DESIGN_BYTES().str("Body").str(file).folder_field("$PTMTEST").u8(slot).b;
    }
};

} // namespace

TEST_F(Resources, EntriesOfVersion7AndOlderCarryNothing) {
    WM_PTM_COLOUR_INFO colour;
    WM_PTM_FONT_INFO font;
    WM_PTM_IMAGE_INFO image;
    WM_PTM_CONSTANT_INFO constant;
    // At these versions no bytes are read from empty input, and every entry keeps its defaults.
    EXPECT_TRUE(read(colour, 7, {}));
    EXPECT_TRUE(read(font, 7, {}));
    EXPECT_TRUE(read(image, 0, {}));
    EXPECT_TRUE(read(constant, 7, {}));
    EXPECT_EQ(colour.colour, 0xFF000000u);
    EXPECT_STREQ(font.folder, "$DATA/fonts");
    EXPECT_EQ(font.font_id, 255);
    EXPECT_STREQ(image.folder, "$DATA/images");
    EXPECT_EQ(constant.name, nullptr);
}

TEST_F(Resources, LayoutsByteForByte) {
    WM_PTM_COLOUR_INFO colour;
    colour.set_name("Red");
    colour.colour = 0xFFFF0000;
    EXPECT_EQ(written(colour), DESIGN_BYTES().str("Red").u32(0xFFFF0000).b);

    WM_PTM_IMAGE_INFO image;
    image.set_name("logo");
    image.set_file_name("logo.png");
    EXPECT_EQ(written(image), DESIGN_BYTES().str("logo").str("logo.png").folder_field("$DATA/images").b);

    WM_PTM_FONT_INFO font;
    EXPECT_EQ(written(font), DESIGN_BYTES().str("").str("").folder_field("$DATA/fonts").u8(255).b);

    WM_PTM_CONSTANT_INFO constant;
    constant.set_name("c");
    constant.value = PARAMETER(INT_S32_TYPE, 5, 0, 9);
    // Type byte, then value 5, low bound 0 and high bound 9 as 32-bit numbers.
    EXPECT_EQ(written(constant), DESIGN_BYTES().str("c").u8(4).u32(5).u32(0).u32(9).b);

    WM_PTM_DIALOG_INFO dialog;
    dialog.set_name("Ask");
    dialog.set_title("Sure?");
    EXPECT_EQ(written(dialog),
              DESIGN_BYTES().str("Ask").str("Sure?").u16(0xFFFF).u16(0xFFFF).u16(200).u16(200).u32(0).b);
}

TEST_F(Resources, FolderFieldsAreTerminatedAndZeroFilled) {
    // Bytes after the text, and a field without any terminator.
    DESIGN_BYTES d;
    d.str("n").str("x.png").folder_field("$DATA/pics");
    // Offset 26 = two length prefixes 8, "n" 1 and "x.png" 5, then 12 bytes into the folder field,
    // beyond the terminator of the 10-character "$DATA/pics".
    d.b[8 + 1 + 5 + 12] = 'Z';
    WM_PTM_IMAGE_INFO image;
    ASSERT_TRUE(read(image, 27, d.b));
    EXPECT_STREQ(image.folder, "$DATA/pics");
    // Reading stops at the terminator, and writing fills the rest of the field with zeros again,
    // so the 'Z' is gone.
    EXPECT_EQ(written(image), DESIGN_BYTES().str("n").str("x.png").folder_field("$DATA/pics").b);

    std::vector<unsigned char> full = DESIGN_BYTES().str("").str("").b;
    // 2048 bytes with no terminator; only 2047 characters are kept.
    full.insert(full.end(), 2048, 'a');
    ASSERT_TRUE(read(image, 27, full));
    EXPECT_EQ(strlen(image.folder), 2047u);
}

TEST_F(Resources, FontsLoadIntoTheirSlotOrTheFirstFreeOne) {
    start_fonts();
    WM_PTM_FONT_INFO a, b, c, missing;
    ASSERT_TRUE(read(a, 27, font_bytes(30)));
    EXPECT_EQ(a.font_id, 30);
    EXPECT_STREQ(a.file_name, "f.ttf");
    // Slot 30 is taken now: the next free one from 23.
    ASSERT_TRUE(read(b, 27, font_bytes(30)));
    EXPECT_EQ(b.font_id, 23);
    // A built-in slot needs that slot's own file.
    ASSERT_TRUE(read(c, 27, font_bytes(5)));
    // Slot 5 would need its own file, so the font goes to the next free slot after 23, which is
    // 24.
    EXPECT_EQ(c.font_id, 24);
    EXPECT_TRUE(read(missing, 27, font_bytes(31, "none.ttf")));
    // A file that is not there loads nowhere, and the read still succeeds.
    EXPECT_EQ(missing.font_id, 255);

    // Reading over an entry that holds a font frees its slot first.
    ASSERT_TRUE(read(b, 27, font_bytes(255, "none.ttf")));
    EXPECT_FALSE(font_slot_loaded(23));
    a.reset();
    EXPECT_FALSE(font_slot_loaded(30));
    // Releases slot 24 before TearDown stops the font system.
    c.reset();
}

TEST_F(Resources, FontOfVersion12HasAFolderRecordAndNoSlot) {
    start_fonts();
    FOLDER where(dir.path().c_str());
    MEMORY_DATA_DEVICE folder_record;
    // Version 12 stores the folder as a full FOLDER record rather than a fixed-size field.
    ASSERT_TRUE(where.put_to_data_device(folder_record));
    DESIGN_BYTES d;
    d.str("Old").str("f.ttf").append(folder_record.bytes);
    WM_PTM_FONT_INFO font;
    ASSERT_TRUE(read(font, 12, d.b));
    // With no slot byte, the font takes the first free slot, 23.
    EXPECT_EQ(font.font_id, 23);
    font.reset();
    // Version 9 has no folder: the default stays.
    ASSERT_TRUE(read(font, 9, DESIGN_BYTES().str("Old").str("f.ttf").b));
    EXPECT_STREQ(font.folder, "$DATA/fonts");
}

TEST_F(Resources, FileNamesMustStayInsideTheirFolder) {
    start_fonts();
    FOLDER inner(dir.path().c_str());
    ASSERT_TRUE(inner.enter("inner", true));
    // Each name climbs out of the folder or starts from a root.
    for (const char* name : {"../f.ttf", "sub/../../f.ttf", "..\\f.ttf", "/etc/passwd", "\\f.ttf"}) {
        SCOPED_TRACE(name);
        WM_PTM_FONT_INFO font;
        auto bytes = DESIGN_BYTES().str("Body").str(name).folder_field("$PTMTEST/inner").u8(255).b;
        ASSERT_TRUE(read(font, 27, bytes));
        EXPECT_EQ(font.font_id, 255);
        // Loading is refused, but the name is kept as read.
        EXPECT_STREQ(font.file_name, name);  // kept, so a save loses nothing
        WM_PTM_IMAGE_INFO image;
        ASSERT_TRUE(read(image, 27, DESIGN_BYTES().str("i").str(name).folder_field("$PTMTEST/inner").b));
        EXPECT_EQ(image.image, nullptr);
    }
    // A folder whose variable this program does not know loads nothing
    // and does not end the program.
    WM_PTM_FONT_INFO unknown;
    ASSERT_TRUE(read(unknown, 27, DESIGN_BYTES().str("u").str("f.ttf").folder_field("$NOPE/x").u8(255).b));
    EXPECT_EQ(unknown.font_id, 255);
    WM_PTM_IMAGE_INFO unknown_image;
    ASSERT_TRUE(read(unknown_image, 27, DESIGN_BYTES().str("u").str("pic.png").folder_field("$NOPE").b));
    EXPECT_EQ(unknown_image.image, nullptr);
    // The loader is never reached for any of the refused names or the unknown folder.
    EXPECT_EQ(loads, 0);
    // The same font one level down is a plain name and loads.
    WM_PTM_FONT_INFO font;
    // f.ttf lies in "$PTMTEST" itself, so "../f.ttf" from "inner" would have reached a real file;
    // the refusal above comes from the name check, not from a missing file.
    ASSERT_TRUE(read(font, 27, DESIGN_BYTES().str("Body").str("f.ttf").folder_field("$PTMTEST").u8(255).b));
    EXPECT_NE(font.font_id, 255);
}

TEST_F(Resources, PicturesAreSharedThroughTheCache) {
    auto bytes = DESIGN_BYTES().str("a").str("pic.png").folder_field("$PTMTEST").b;
    WM_PTM_IMAGE_INFO a, b, none;
    ASSERT_TRUE(read(a, 27, bytes));
    ASSERT_TRUE(read(b, 27, bytes));
    ASSERT_NE(a.image, nullptr);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.image->width, 3);
    // The second entry reuses the cached picture rather than loading it again.
    EXPECT_EQ(loads, 1);
    IMAGE_CACHE_ENTRY* entry = global_image_cache.entry_of(a.image);
    EXPECT_EQ(entry->reference_count, 2);
    b.reset();
    // Resetting an entry gives back its reference to the cache.
    EXPECT_EQ(entry->reference_count, 1);
    EXPECT_TRUE(read(none, 27, DESIGN_BYTES().str("n").str("").folder_field("$PTMTEST").b));
    EXPECT_EQ(none.image, nullptr);
    a.reset();
    // a releases the last reference before the cache is emptied.
    global_image_cache.clear();
}

TEST_F(Resources, Constants) {
    WM_PTM_CONSTANT_INFO c;
    // A new constant holds a text value.
    EXPECT_EQ(c.value.type, STRING_TYPE);
    // Version 16 has no type byte, so the number is read into the existing text value and formats
    // as "42".
    ASSERT_TRUE(read(c, 16, DESIGN_BYTES().str("n").u32(42).b));
    char text[16];
    c.value.format(PARAMETER_VALUE, text, sizeof text);
    EXPECT_STREQ(text, "42");

    // Type byte, then value 70 with bounds 0 and 50, so the value becomes 50.
    ASSERT_TRUE(read(c, 27, DESIGN_BYTES().str("n").u8(INT_S16_TYPE).u16(70).u16(0).u16(50).b));
    EXPECT_EQ(c.value.type, INT_S16_TYPE);
    EXPECT_EQ(c.value.get_value(), 50);  // clamped into the stored bounds
    // From version 16 on the parameter's type decides how the number lands.
    ASSERT_TRUE(read(c, 16, DESIGN_BYTES().str("n").u32(7).b));
    EXPECT_EQ(c.value.get_value(), 7);

    WM_PTM_CONSTANT_INFO s;
    s.value.set_text(PARAMETER_VALUE, "hello");
    auto bytes = written(s);
    WM_PTM_CONSTANT_INFO back;
    ASSERT_TRUE(read(back, 27, bytes));
    back.value.format(PARAMETER_VALUE, text, sizeof text);
    EXPECT_STREQ(text, "hello");

    // A stored text longer than the data is refused before it is allocated.
    EXPECT_FALSE(read(back, 27, DESIGN_BYTES().str("n").u8(STRING_TYPE).u32(0x7FFFFFF0).b));
}

TEST_F(Resources, DialogObjects) {
    WM_PTM_DIALOG_INFO d;
    ASSERT_TRUE(d.add_object(PTM_TYPE_BUTTON));
    ASSERT_TRUE(d.add_object(PTM_TYPE_SCRIPT));
    // New objects are named by the list size after adding.
    EXPECT_STREQ(d.objects[0].text.text, "Object 1");
    EXPECT_STREQ(d.objects[1].text.text, "Object 2");
    ASSERT_TRUE(d.remove_object(0));
    ASSERT_EQ(d.object_count, 1);
    EXPECT_STREQ(d.objects[0].text.text, "Object 2");
    // Only one object remains, so index 1 is out of range.
    EXPECT_FALSE(d.remove_object(1));

    d.x = 10;
    auto bytes = written(d);
    WM_PTM_DIALOG_INFO back;
    ASSERT_TRUE(read(back, 27, bytes));
    EXPECT_EQ(back.x, 10);
    ASSERT_EQ(back.object_count, 1);
    EXPECT_EQ(back.objects[0].type, PTM_TYPE_SCRIPT);

    WM_PTM_DIALOG_INFO empty;
    ASSERT_TRUE(read(back, 27, written(empty)));
    // Reading over a dialog that had one object leaves no list and a count of 0.
    EXPECT_EQ(back.objects, nullptr);
    EXPECT_EQ(back.object_count, 0);

    // An object count the data cannot hold.
    EXPECT_FALSE(read(back, 27, DESIGN_BYTES().str("").str("").u32(0).u32(0).u32(0x40000000).b));
    EXPECT_EQ(back.object_count, 0);
}

TEST_F(Resources, SettersKeepAnEqualText) {
    WM_PTM_COLOUR_INFO c;
    c.set_name("Blue");
    const char* first = c.name;
    c.set_name("Blue");
    // An equal text keeps the same buffer rather than a new copy.
    EXPECT_EQ(c.name, first);
    c.set_name(nullptr);
    EXPECT_EQ(c.name, nullptr);
}
