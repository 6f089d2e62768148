#include "foundation/debug_stream.h"
#include "foundation/folder.h"
#include "graphics/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Everything a rendering puts into an entry, bitmap included.
struct RENDERED {
    INT_S16 width, height, advance, left, top, bitmap_width, rows, pitch, face_height, face_descender;
    std::vector<INT_U8> bitmap;
    bool operator==(const RENDERED& o) const {
        return width == o.width && height == o.height && advance == o.advance && left == o.left && top == o.top &&
               bitmap_width == o.bitmap_width && rows == o.rows && pitch == o.pitch &&
               face_height == o.face_height && face_descender == o.face_descender && bitmap == o.bitmap;
    }
    bool operator!=(const RENDERED& o) const { return !(*this == o); }
};

RENDERED rendered(const GLYPH_ENTRY& g) {
    return {g.rendered_width, g.rendered_height, g.advance, g.bitmap_left, g.bitmap_top, g.bitmap_width,
            g.bitmap_rows, g.pitch, g.face_height, g.face_descender,
            std::vector<INT_U8>(g.bitmap, g.bitmap + g.bitmap_rows * g.pitch)};
}

// The rendering of code a zeroed entry gets, as the text code's temporary
// entries get it.
RENDERED render_fresh(INT_U32 code, INT_S8 slot, INT_S16 width, INT_S16 height) {
    GLYPH_ENTRY g = {};
    render_glyph(&g, code, slot, width, height);
    RENDERED r = rendered(g);
    free(g.bitmap);
    return r;
}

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

// A program without a fonts folder (a one-file installer) draws each
// built-in slot with the system's font of the same family and style: the
// very face the fonts folder holds where the Debian font packages are in.
TEST_F(Fonts, FreeBuiltinSlotsDrawWithTheSystemsFontOfTheirFamily) {
    font_skip_builtin_fonts();
    font_system_start();
    FOLDER build_fonts(font_data_path().c_str());
    for (INT_S8 slot = 0; slot < BUILTIN_FONT_COUNT; ++slot) {
        const char* name = builtin_font_file_name(static_cast<INT_U8>(slot));
        SCOPED_TRACE(name);
        ASSERT_FALSE(font_slot_loaded(slot));
        FONT_ENTRY* row = font_entry_for_text(slot);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(font_slot_substituted(slot));
        EXPECT_STREQ(row->name, builtin_font_display_name(static_cast<INT_U8>(slot)));
        ASSERT_EQ(font_load(name, nullptr, 60, &build_fonts), 60);
        GLYPH_ENTRY system = {}, own = {};
        render_glyph(&system, 'g', slot, 17, 17);
        render_glyph(&own, 'g', 60, 17, 17);
        ASSERT_GT(system.bitmap_rows * system.pitch, 0);
        ASSERT_EQ(system.bitmap_rows * system.pitch, own.bitmap_rows * own.pitch);
        EXPECT_EQ(memcmp(system.bitmap, own.bitmap, static_cast<size_t>(own.bitmap_rows * own.pitch)), 0);
        EXPECT_EQ(system.advance, own.advance);
        free(system.bitmap);
        free(own.bitmap);
        font_unload(60);
    }
    // Only built-in slots stand for a font of their own.
    EXPECT_EQ(font_entry_for_text(61), nullptr);
    EXPECT_EQ(font_entry_for_text(-1), nullptr);
}

// The package's copy of the slot's own file takes over from the stand-in,
// with the stand-in's glyphs gone; a slot that holds its own file is not
// replaced.
TEST_F(Fonts, TheSlotsOwnFileReplacesTheSystemsStandIn) {
    font_skip_builtin_fonts();
    font_system_start();
    copy_font("BabelSans.ttf");
    FONT_ENTRY* row = font_entry_for_text(10);
    ASSERT_NE(row, nullptr);
    row->glyphs[static_cast<unsigned char>('A')] = static_cast<GLYPH_ENTRY*>(calloc(1, sizeof(GLYPH_ENTRY)));
    void* stand_in = row->face;
    EXPECT_EQ(font_load("BabelSans.ttf", "Packaged", 10, &folder), 10);
    EXPECT_FALSE(font_slot_substituted(10));
    EXPECT_NE(font_table[10].face, stand_in);
    EXPECT_EQ(font_table[10].glyphs[static_cast<unsigned char>('A')], nullptr);
    EXPECT_STREQ(font_table[10].name, "Packaged");
    EXPECT_EQ(font_entry_for_text(10), &font_table[10]);
    EXPECT_EQ(font_load("BabelSans.ttf", nullptr, 10, &folder), -1);
}

// With no font on the system at all the text stays undrawn, and the image
// channel says why, once.
TEST_F(Fonts, ASystemWithoutFontsIsReportedOnTheImageChannel) {
    TEMP_DIR empty;
    const std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + empty.file("none") + "</dir><cachedir>" +
                             empty.file("cache") + "</cachedir></fontconfig>\n";
    ASSERT_TRUE(write_file_bytes(empty.file("fonts.conf"), std::vector<unsigned char>(conf.begin(), conf.end())));
    const char* before = getenv("FONTCONFIG_FILE");
    std::string saved = before ? before : "";
    setenv("FONTCONFIG_FILE", empty.file("fonts.conf").c_str(), 1);
    font_skip_builtin_fonts();
    font_system_start();
    INT_U16 flags = debug_image_class.flags;
    debug_image_class.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    EXPECT_EQ(font_entry_for_text(10), nullptr);
    EXPECT_EQ(font_entry_for_text(10), nullptr);
    std::string said = testing::internal::GetCapturedStdout();
    debug_image_class.flags = flags;
    font_system_stop();
    if (before) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    EXPECT_NE(said.find("no font for \"Babel Sans\""), std::string::npos) << said;
    EXPECT_EQ(said.find("no font", said.find("no font") + 1), std::string::npos) << said;
}

// Going back to a size rendered before asks FreeType nothing and gives what
// a freshly loaded font gives, for an entry that changes size and for a
// zeroed one (as code points above 255 get).
TEST_F(Fonts, SizesRenderedBeforeComeBackWithoutFreeType) {
    font_system_start();
    for (INT_U32 code : {static_cast<INT_U32>('g'), 0x0394u}) {
        SCOPED_TRACE(code);
        GLYPH_ENTRY g = {};
        render_glyph(&g, code, 10, 15, 15);
        render_glyph(&g, code, 10, 31, 29);
        INT_U64 renders = font_render_count();
        render_glyph(&g, code, 10, 15, 15);
        RENDERED small = rendered(g);
        RENDERED large = render_fresh(code, 10, 31, 29);
        EXPECT_EQ(font_render_count(), renders);
        free(g.bitmap);

        font_unload(10);
        ASSERT_EQ(font_load_builtin("BabelSans.ttf", "Babel Sans", 10), 10);
        RENDERED cold_small = render_fresh(code, 10, 15, 15);
        EXPECT_EQ(font_render_count(), renders + 1);
        EXPECT_EQ(render_fresh(code, 10, 31, 29), large);
        EXPECT_EQ(cold_small, small);
        EXPECT_GT(small.rows, 5);
        EXPECT_EQ(small.width, 15);
    }
}

// A slot freed and loaded with another font renders that font's glyphs.
TEST_F(Fonts, AReusedSlotRendersItsNewFont) {
    font_skip_builtin_fonts();
    font_system_start();
    FOLDER build_fonts(font_data_path().c_str());
    const char* serif = "LinLibertine_Re-4.4.1.ttf";
    ASSERT_EQ(font_load("BabelSans.ttf", nullptr, 40, &build_fonts), 40);
    ASSERT_EQ(font_load(serif, nullptr, 41, &build_fonts), 41);
    RENDERED sans_g = render_fresh('g', 40, 17, 17), serif_g = render_fresh('g', 41, 17, 17);
    ASSERT_NE(sans_g, serif_g);
    font_unload(40);
    ASSERT_EQ(font_load(serif, nullptr, 40, &build_fonts), 40);
    EXPECT_EQ(render_fresh('g', 40, 17, 17), serif_g);
    // So does every slot after the font system started again.
    font_system_stop();
    font_system_start();
    ASSERT_EQ(font_load(serif, nullptr, 40, &build_fonts), 40);
    EXPECT_EQ(render_fresh('g', 40, 17, 17), serif_g);
}

// The renderings kept are bounded; the one used least recently goes first.
TEST_F(Fonts, TheLeastRecentlyUsedRenderingMakesRoom) {
    font_system_start();
    render_fresh('a', 10, 9, 9);
    render_fresh('b', 10, 9, 9);
    // Small glyphs of every code from 33 at widths 2 to 22: keys enough to
    // fill the cache, none of them 'a' or 'b' at 9 x 9.
    for (INT_S32 i = 0; i < FONT_RENDERING_CACHE - 1; ++i) {
        if (i == FONT_RENDERING_CACHE / 2) render_fresh('b', 10, 9, 9);
        render_fresh(static_cast<INT_U32>(33 + i % 200), 10, static_cast<INT_S16>(2 + i / 200), 6);
    }
    INT_U64 renders = font_render_count();
    render_fresh('b', 10, 9, 9);
    EXPECT_EQ(font_render_count(), renders);
    render_fresh('a', 10, 9, 9);
    EXPECT_EQ(font_render_count(), renders + 1);
}
