// The one-file installer has no fonts folder beside it: its built-in font
// slots stay free at start-up, the package's copy of the skin's font fills
// its slot and the system's fonts stand in for the rest. Its first page must
// show what the installer beside its data folder shows, text and all.
#include "engine/package_loading.h"
#include "foundation/package.h"
#include "graphics/font.h"
#include "test_support.h"
#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct PICTURE {
    INT_S16 width = 0, height = 0;
    std::vector<COLOUR> pixels;
};

enum FONT_SOURCE { FONTS_FOLDER, NO_FONTS_FOLDER, NO_FONTS_FOLDER_NOR_PACKAGE_FONT, NO_FONT_ANYWHERE };

class FirstPageFonts : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR data;
    TEMP_DIR empty;

    void SetUp() override {
        std::string out, err;
        ASSERT_EQ(run_process({VEXO_MAKE_DEMO_PACKAGE_EXE, data.path()}, {}, &out, &err), 0) << err;
        // A system with no fonts at all, for the picture without any text.
        const std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + empty.file("none") +
                                 "</dir><cachedir>" + empty.file("cache") + "</cachedir></fontconfig>\n";
        ASSERT_TRUE(write_file_bytes(empty.file("fonts.conf"), std::vector<unsigned char>(conf.begin(), conf.end())));
    }
    void TearDown() override { package_load_hooks.load_fonts = nullptr; }

    PICTURE first_page(FONT_SOURCE source, const char* png) {
        PICTURE p;
        if (source == NO_FONT_ANYWHERE) setenv("FONTCONFIG_FILE", empty.file("fonts.conf").c_str(), 1);
        load_builtin_fonts = source == FONTS_FOLDER;
        // The installer's own hook, as its main sets it.
        package_load_hooks.load_fonts = source == FONTS_FOLDER || source == NO_FONTS_FOLDER ? load_package_fonts : nullptr;
        font_system_start();
        {
            WIZARD_DRIVER wizard(data.path());
            EXPECT_TRUE(wizard.loaded());
            if (wizard.loaded()) {
                wizard.settle();
                wizard.save_png(home.path() + "/" + png);
                p.width = wizard.wm().screen().width;
                p.height = wizard.wm().screen().height;
                for (INT_S16 y = 0; y < p.height; ++y)
                    for (INT_S16 x = 0; x < p.width; ++x) p.pixels.push_back(wizard.wm().pixel(x, y));
            }
        }
        EXPECT_EQ(font_slot_substituted(FONT_DEFAULT_SLOT), source == NO_FONTS_FOLDER_NOR_PACKAGE_FONT);
        font_system_stop();
        unsetenv("FONTCONFIG_FILE");
        load_builtin_fonts = 1;
        return p;
    }
};

INT_S32 differing(const PICTURE& a, const PICTURE& b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    INT_S32 n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

} // namespace

TEST_F(FirstPageFonts, AOneFileInstallerShowsTheSameFirstPageAsOneBesideItsFontsFolder) {
    const PICTURE beside = first_page(FONTS_FOLDER, "beside.png");
    const PICTURE alone = first_page(NO_FONTS_FOLDER, "alone.png");
    const PICTURE system = first_page(NO_FONTS_FOLDER_NOR_PACKAGE_FONT, "system.png");
    const PICTURE blank = first_page(NO_FONT_ANYWHERE, "blank.png");
    ASSERT_GT(beside.width, 0);
    // Without any font the page lacks its title, licence and captions: that
    // much of the page is text.
    EXPECT_GT(differing(beside, blank), 2000);
    EXPECT_EQ(differing(beside, alone), 0) << "the package's font";
    EXPECT_EQ(differing(beside, system), 0) << "the system's font of the same family";
}
