#include "engine/package_loading.h"
#include "foundation/folder.h"
#include "foundation/package.h"
#include "graphics/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The package's copy of a built-in font fills its slot only while
// start-up left it free; the temporary copy never stays behind.
TEST(PackageFonts, PackagedBuiltinFontFillsOnlyAFreeSlot) {
    FOLDER font_data("");
    font_data.set("$FONTDATA");
    std::string source = std::string(font_data.path) + "/BabelSans.ttf";
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    const char* name = builtin_font_file_name(22);
    ASSERT_TRUE(write_file_bytes(dir.file(name), read_file_bytes(source)));
    {
        PACKAGE package(&folder, "installer.pkg", true, 4096, true, false);
        ASSERT_NE(package.file, nullptr);
        ASSERT_TRUE(package.pack(&folder, name, nullptr, false, nullptr, 0));
    }
    PACKAGE package(&folder, "installer.pkg", false, 0, true, true);
    ASSERT_NE(package.file, nullptr);
    FOLDER temp("");
    ASSERT_TRUE(temp.set("$TEMP"));

    font_system_start();
    ASSERT_TRUE(font_slot_loaded(22));
    void* face = font_slot_entry(22)->face;
    load_package_fonts(&package);
    EXPECT_EQ(font_slot_entry(22)->face, face);
    EXPECT_FALSE(temp.file_exists(name));

    font_unload(22);
    load_package_fonts(&package);
    ASSERT_TRUE(font_slot_loaded(22));
    EXPECT_STREQ(font_slot_entry(22)->name, "Libertine Regular");
    EXPECT_FALSE(temp.file_exists(name));
    // The face still renders once its temporary file is gone.
    GLYPH_ENTRY g = {};
    render_glyph(&g, 'M', 22, 20, 20);
    EXPECT_GT(g.advance, 5);
    free(g.bitmap);
    // Slots whose fonts the package does not carry are left as they were.
    font_unload(3);
    load_package_fonts(&package);
    EXPECT_FALSE(font_slot_loaded(3));
    font_system_stop();
}
