#include "foundation/folder.h"
#include "graphics/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string font_data_path() {
    FOLDER f("");
    f.set("$FONTDATA");
    return f.path;
}

class Fonts : public ::testing::Test {
protected:
    TEMP_DIR dir;
    FOLDER folder{dir.path().c_str()};

    void SetUp() override {
        load_builtin_fonts = 1;
        font_slot_reuse_off = 0;
    }
    void TearDown() override { font_system_stop(); }

    // A copy of a real font under another name in the temporary folder.
    void copy_font(const std::string& name) {
        ASSERT_TRUE(write_file_bytes(dir.file(name), read_file_bytes(font_data_path() + "/BabelSans.ttf")));
    }
};

} // namespace

// The build puts a real font under every name of the table, and start-up
// loads each into its slot.
TEST_F(Fonts, EveryBuiltinSlotLoadsARealFont) {
    font_system_start();
    ASSERT_TRUE(font_system_started());
    ASSERT_EQ(font_count, BUILTIN_FONT_COUNT);
    for (INT_S32 slot = 0; slot < BUILTIN_FONT_COUNT; ++slot) {
        SCOPED_TRACE(builtin_font_file_name(static_cast<INT_U8>(slot)));
        FONT_ENTRY* row = font_slot_entry(static_cast<INT_S8>(slot));
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, builtin_font_display_name(static_cast<INT_U8>(slot)));
        EXPECT_EQ(row->grey_max, 255);
        GLYPH_ENTRY g = {};
        render_glyph(&g, 'W', static_cast<INT_S8>(slot), 15, 15);
        EXPECT_GT(g.advance, 3);
        EXPECT_GT(g.bitmap_rows, 5);
        EXPECT_LT(g.face_descender, 0);
        INT_S32 ink = 0;
        for (INT_S32 i = 0; i < g.bitmap_rows * g.pitch; ++i) ink += g.bitmap[i] > 128;
        EXPECT_GT(ink, 10);
        free(g.bitmap);
    }
    FONT_ENTRY* before = font_table;
    font_system_start();
    EXPECT_EQ(font_table, before);
    font_system_stop();
    EXPECT_FALSE(font_system_started());
    EXPECT_EQ(font_table, nullptr);
    EXPECT_EQ(font_count, 0);
    font_system_stop();
}

TEST_F(Fonts, FreeSlotsAreReusedUnlessReuseIsOff) {
    font_system_start();
    copy_font("extra.ttf");
    EXPECT_EQ(font_load("extra.ttf", "Extra", -1, &folder), 23);
    EXPECT_STREQ(font_slot_entry(23)->name, "Extra");
    for (INT_S32 slot = 24; slot <= 30; ++slot) EXPECT_EQ(font_load("extra.ttf", nullptr, -1, &folder), slot);
    EXPECT_STREQ(font_slot_entry(30)->name, "extra.ttf");
    font_unload(25);
    EXPECT_FALSE(font_slot_loaded(25));
    EXPECT_EQ(font_load("extra.ttf", nullptr, -1, &folder), 25);
    font_unload(25);
    font_slot_reuse_off = 1;
    EXPECT_EQ(font_load("extra.ttf", nullptr, -1, &folder), 31);
    font_allow_slot_reuse();
    EXPECT_EQ(font_slot_reuse_off, 0);
    EXPECT_EQ(font_load("extra.ttf", nullptr, -1, &folder), 25);

    // Nothing changes for a missing file or a slot that is taken.
    INT_S16 count = font_count;
    EXPECT_EQ(font_load("missing.ttf", nullptr, -1, &folder), -1);
    EXPECT_EQ(font_load("extra.ttf", nullptr, 24, &folder), -1);
    EXPECT_EQ(font_count, count);
}

TEST_F(Fonts, BuiltinSlotsTakeOnlyTheirOwnFileWhileFree) {
    font_system_start();
    copy_font("Achafsex.ttf");
    copy_font("other.ttf");
    EXPECT_EQ(font_load("other.ttf", nullptr, 5, &folder), -1);
    EXPECT_EQ(font_load("Achafsex.ttf", nullptr, 5, &folder), -1); // start-up filled it
    font_unload(5);
    EXPECT_STREQ(font_table[5].name, "Charming Font Super Extended"); // the name stays
    EXPECT_EQ(font_load("Achafsex.ttf", "Packaged", 5, &folder), 5);
    EXPECT_STREQ(font_slot_entry(5)->name, "Packaged");
}

TEST_F(Fonts, DistantSlotsGrowTheTableWithFreeRows) {
    font_skip_builtin_fonts();
    font_system_start();
    EXPECT_EQ(font_count, 0);
    copy_font("a.ttf");
    EXPECT_EQ(font_load("a.ttf", nullptr, 40, &folder), 40);
    EXPECT_EQ(font_count, 41);
    for (INT_S8 slot = 0; slot < 40; ++slot) EXPECT_FALSE(font_slot_loaded(slot));
    EXPECT_EQ(font_load("a.ttf", nullptr, 127, &folder), 127);
    font_slot_reuse_off = 1;
    // Slot 128 cannot be named by a signed 8-bit slot.
    EXPECT_EQ(font_load("a.ttf", nullptr, -1, &folder), -1);
    EXPECT_EQ(font_load("a.ttf", nullptr, -2, &folder), -1);
    EXPECT_EQ(font_count, 128);

    font_unload(-1);
    EXPECT_EQ(font_count, 128);
    EXPECT_FALSE(font_slot_loaded(40));
    EXPECT_STREQ(font_table[40].name, "a.ttf");
}

TEST_F(Fonts, NamesOfTheTableAndLoadsBeforeStart) {
    EXPECT_STREQ(builtin_font_file_name(10), "BabelSans.ttf");
    EXPECT_STREQ(builtin_font_display_name(22), "Libertine Regular");
    EXPECT_EQ(builtin_font_file_name(23), nullptr);
    EXPECT_EQ(builtin_font_display_name(255), nullptr);
    copy_font("early.ttf");
    EXPECT_EQ(font_load("early.ttf", nullptr, -1, &folder), -1);
}

// A built-in font missing from "$FONTDATA" leaves its slot free; the rest
// still load.
TEST_F(Fonts, MissingBuiltinFileLeavesItsSlotFree) {
    std::string build_fonts = font_data_path();
    TEMP_HOME home;
    FOLDER user("");
    ASSERT_TRUE(user.set("$USERDATA", true, nullptr, true));
    ASSERT_TRUE(user.enter("fonts", true));
    for (INT_S32 slot = 0; slot < BUILTIN_FONT_COUNT; ++slot) {
        if (slot == 3) continue;
        std::string name = builtin_font_file_name(static_cast<INT_U8>(slot));
        ASSERT_TRUE(write_file_bytes(std::string(user.path) + "/" + name, read_file_bytes(build_fonts + "/" + name)));
    }
    ASSERT_EQ(font_data_path(), std::string(user.path));
    font_system_start();
    EXPECT_EQ(font_count, BUILTIN_FONT_COUNT);
    EXPECT_FALSE(font_slot_loaded(3));
    for (INT_S8 slot = 0; slot < BUILTIN_FONT_COUNT; ++slot) {
        EXPECT_EQ(font_slot_loaded(slot), slot != 3) << int(slot);
    }
    font_system_stop();
}

TEST_F(Fonts, GlyphsAreRenderedOncePerSize) {
    font_system_start();
    GLYPH_ENTRY g = {};
    render_glyph(&g, 'g', 10, 15, 15);
    INT_U8* first = g.bitmap;
    INT_S16 rows = g.bitmap_rows;
    render_glyph(&g, 'g', 10, 15, 15);
    EXPECT_EQ(g.bitmap, first);
    render_glyph(&g, 'g', 10, 31, 31);
    EXPECT_EQ(g.rendered_width, 31);
    EXPECT_GT(g.bitmap_rows, rows);
    EXPECT_GT(g.bitmap_rows - g.bitmap_top, 0); // 'g' reaches below the baseline
    free(g.bitmap);
}
