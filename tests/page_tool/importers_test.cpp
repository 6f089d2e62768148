/*
 * Tests of the importers that walk a folder tree and add fonts, colours, images, constants and
 * style sets to a design. Each test gets a temporary directory, a progress hook that adds 1 per
 * call, and an image loader that only knows "red.png". TearDown removes the hooks and clears the
 * design, the image cache and the font system. The tests check the resulting lists and progress
 * counts. They also check that ptm_import_folder is null after an import, that symbolic-link loops
 * end, and that style sets can be rewritten in place.
 */
#include "foundation/config_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "page_tool/app_info.h"
#include "page_tool/importers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

int progress_calls = 0;
// Adds the hook data, which SetUp sets to 1, so progress_calls counts the calls.
void count_progress(PTR_INT_CAST data) { progress_calls += static_cast<int>(data); }

// Stands in for the image cache's loader: only "red.png" succeeds and gets a 3x2 size, and any
// other name fails, leaving no image.
bool fake_load(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    if (std::strcmp(name, "red.png") != 0) return false;
    image->set_size(3, 2);
    return true;
}

// The bytes of the text without its terminating NUL, as written to a file.
std::vector<unsigned char> bytes_of(const char* text) { return std::vector<unsigned char>(text, text + std::strlen(text)); }

class Importers : public ::testing::Test {
protected:
    TEMP_DIR dir;
    WM_PTM_APP_INFO app;

    void SetUp() override {
        progress_calls = 0;
        ptm_progress_hook = count_progress;
        ptm_progress_hook_data = 1;
        image_cache_loader = fake_load;
    }
    void TearDown() override {
        ptm_progress_hook = nullptr;
        ptm_progress_hook_data = 0;
        app.clear();
        global_image_cache.clear();
        image_cache_loader = nullptr;
        font_system_stop();
    }
    // Makes a directory inside the temporary one and returns its native path.
    std::string sub(const std::string& name) {
        const std::string path = dir.file(name);
        mkdir(path.c_str(), 0700);
        return path;
    }
    void put(const std::string& path, const char* text) { ASSERT_TRUE(write_file_bytes(path, bytes_of(text))); }
    // The form stored in the folder fields of imported entries: native path to internal, then to
    // portable.
    static std::string portable(const std::string& native) {
        FOLDER f(native_to_internal(native.c_str()).c_str());
        char buffer[FOLDER_PATH_SIZE];
        f.get_portable_path(buffer, nullptr);
        return buffer;
    }
    std::vector<std::string> names_in(const std::string& path) {
        std::vector<std::string> out;
        DIR* d = opendir(path.c_str());
        while (dirent* e = readdir(d)) {
            // Keeps dot files such as ".c.ttf" and drops only "." and "..".
            if (e->d_name[0] != '.' || (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))) {
                out.push_back(e->d_name);
            }
        }
        closedir(d);
        return out;
    }
};

// Every font file in these tests is a copy of this one font.
std::string font_file() {
    FOLDER f("");
    f.set("$FONTDATA");
    return std::string(f.path) + "/BabelSans.ttf";
}

}  // namespace

TEST_F(Importers, FontsFromATree) {
    font_skip_builtin_fonts();
    font_system_start();
    const std::vector<unsigned char> font = read_file_bytes(font_file());
    ASSERT_FALSE(font.empty());
    const std::string top = dir.path();
    const std::string inner = sub("sub");
    const std::string odd = sub("x.otf");
    for (const std::string& path :
         {top + "/a.ttf", inner + "/b.otf", top + "/A.TTF", top + "/.c.ttf", top + "/.ttf", odd + "/d.ttf"}) {
        ASSERT_TRUE(write_file_bytes(path, font));
    }
    // An entry already in the list is loaded again with the others.
    ASSERT_TRUE(app.add_font());
    app.fonts[0]->set_name("zz");
    app.fonts[0]->set_file_name("a.ttf");
    app.fonts[0]->set_folder(portable(top).c_str());

    FOLDER folder(top.c_str());
    app.import_fonts(&folder);
    // One progress call for each of the five font files that become entries; the existing entry
    // adds none.
    EXPECT_EQ(progress_calls, 5);
    ASSERT_EQ(app.font_count, 6);
    // The list comes back sorted by name, and the name is the file name without its last
    // extension, so ".ttf" gives "" and ".c.ttf" gives ".c". A.TTF gives no entry. The directory
    // named "x.otf" is walked, which yields d.ttf.
    const char* expected[][2] = {{"", ".ttf"}, {".c", ".c.ttf"}, {"a", "a.ttf"},
                                 {"b", "b.otf"}, {"d", "d.ttf"},  {"zz", "a.ttf"}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(app.fonts[i]->name, expected[i][0]) << i;
        EXPECT_STREQ(app.fonts[i]->file_name, expected[i][1]) << i;
        // 255 is the id that ptm_font_id_by_name returns for a name it does not find.
        EXPECT_NE(app.fonts[i]->font_id, 255) << i;
    }
    EXPECT_EQ(std::string(app.fonts[2]->folder), portable(top));
    EXPECT_EQ(std::string(app.fonts[3]->folder), portable(inner));
    EXPECT_EQ(std::string(app.fonts[4]->folder), portable(odd));
    // The import does not leave its current folder set once it is done.
    EXPECT_EQ(ptm_import_folder, nullptr);

    // A folder that cannot be listed adds nothing but still loads the list.
    FOLDER missing((top + "/none").c_str());
    app.import_fonts(&missing);
    EXPECT_EQ(app.font_count, 6);
}

// A link back to the folder being walked or to one above it is passed
// over, so a loop ends; any other folder is walked every time the tree
// reaches it, under the name it is reached by.
TEST_F(Importers, LinksLeadingBackAreNotWalkedAgain) {
    font_skip_builtin_fonts();
    font_system_start();
    const std::vector<unsigned char> font = read_file_bytes(font_file());
    ASSERT_FALSE(font.empty());
    // Each row: fonts/a.ttf, fonts/下载/c.ttf, elsewhere/b.ttf and
    // elsewhere/back -> ../fonts, plus the row's links below fonts.
    const struct {
        std::vector<std::pair<const char*, const char*>> links;  // name, target
        std::vector<std::string> found;                          // font name, a space, its folder below the row
    } cases[] = {
        {{{"loop", "."}}, {"a fonts", "c fonts/下载"}},
        {{{"loop1", "."}, {"loop2", "."}}, {"a fonts", "c fonts/下载"}},
        {{{"下载/up", ".."}, {"下载/top", "../.."}}, {"a fonts", "b fonts/下载/top/elsewhere", "c fonts/下载"}},
        // Two links to one shared folder: walked under each.
        {{{"other", "../elsewhere"}, {"again", "../elsewhere"}},
         {"a fonts", "b fonts/again", "b fonts/other", "c fonts/下载"}},
        // A real folder and a link to it beside it, or further down.
        {{{"to", "下载"}}, {"a fonts", "c fonts/to", "c fonts/下载"}},
        {{{"b/toa", "../下载"}}, {"a fonts", "c fonts/b/toa", "c fonts/下载"}},
    };
    // Each row builds its own "café n" tree, so paths with non-ASCII names are walked too.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::string row = sub("café " + std::to_string(n++));
        const std::string fonts = row + "/fonts";
        for (const std::string& made : {fonts, fonts + "/下载", row + "/elsewhere"}) mkdir(made.c_str(), 0700);
        ASSERT_TRUE(write_file_bytes(fonts + "/a.ttf", font));
        ASSERT_TRUE(write_file_bytes(fonts + "/下载/c.ttf", font));
        ASSERT_TRUE(write_file_bytes(row + "/elsewhere/b.ttf", font));
        // The link back to fonts is only reached through the "下载/top" row. That row walks the row
        // folder and finds b.ttf, but it passes over fonts itself and this link.
        ASSERT_EQ(symlink("../fonts", (row + "/elsewhere/back").c_str()), 0);
        for (const auto& link : c.links) {
            const std::string at = fonts + "/" + link.first;
            // Creates the parent of a link such as "b/toa", so that fonts/b exists before the link
            // is made.
            mkdir(at.substr(0, at.rfind('/')).c_str(), 0700);
            ASSERT_EQ(symlink(link.second, at.c_str()), 0);
        }

        // Each row starts from an empty list.
        app.clear();
        FOLDER folder(native_to_internal(fonts.c_str()).c_str());
        app.import_fonts(&folder);
        std::vector<std::string> found, expected;
        for (INT_S32 i = 0; i < app.font_count; ++i) {
            found.push_back(std::string(app.fonts[i]->name) + " " + app.fonts[i]->folder);
        }
        for (const std::string& e : c.found) {
            const size_t space = e.find(' ');
            // An expected entry is its name, a space, and the portable path of the row-relative
            // folder.
            expected.push_back(e.substr(0, space + 1) + portable(row + "/" + e.substr(space + 1)));
        }
        // The walk follows the file system's order, so both lists are sorted before they are
        // compared.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        EXPECT_EQ(ptm_import_folder, nullptr);
    }

    // The config importers walk the same way.
    const std::string pairs = sub("pairs");
    const std::string more = sub("pairs/更多");
    put(pairs + "/colours.cfg", "red\n#FF0000\n");
    put(more + "/colours.cfg", "green\n#00FF00\n");
    // The links are loop1 and loop2 back to pairs, 更多/up to pairs, and "again" to 更多. Only "again"
    // is walked, so green comes twice and red once.
    for (const auto& link : {std::make_pair(".", "/loop1"), std::make_pair(".", "/loop2"),
                             std::make_pair("..", "/更多/up"), std::make_pair("更多", "/again")}) {
        ASSERT_EQ(symlink(link.first, (pairs + link.second).c_str()), 0);
    }
    FOLDER folder(native_to_internal(pairs.c_str()).c_str());
    app.import_colours(&folder);
    std::vector<std::string> colours;
    for (INT_S32 i = 0; i < app.colour_count; ++i) colours.push_back(app.colours[i]->name);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<std::string>{"green", "green", "red"}));
}

TEST_F(Importers, ConfigPairsInNameOrderWithoutDuplicateChecks) {
    const std::string inner = sub("more");
    // The file uses CRLF line ends, a comment line and a blank line; it yields zeta and alpha,
    // which are added in name order.
    put(dir.file("colours.cfg"), "# comment\r\nzeta\r\n#FF0000\r\n\r\nalpha\r\n#00FF00\r\n");
    put(inner + "/other.cfg", "alpha\n#0000FF\n");
    put(dir.file("empty.cfg"), "");
    put(dir.file("skip.txt"), "beta\n#123456\n");
    FOLDER folder(dir.path().c_str());
    app.import_colours(&folder);
    // skip.txt is not a .cfg file and gives no pair.
    EXPECT_EQ(progress_calls, 3);
    ASSERT_EQ(app.colour_count, 3);
    // Files come in the file system's order; pairs within a file by name.
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) seen.push_back(app.colours[i]->name);
    const auto zeta = std::find(seen.begin(), seen.end(), "zeta") - seen.begin();
    ASSERT_LT(zeta, 3);
    // The second alpha, from more/other.cfg, is added even though its name is already in the list.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "alpha"), 2);
    for (int i = 0; i < 3; ++i) {
        const COLOUR c = app.colours[i]->colour;
        if (i == zeta) {
            EXPECT_EQ(c, 0xFFFF0000u);
            EXPECT_EQ(seen[i - 1], "alpha");  // alpha before zeta in the same file
        } else {
            EXPECT_TRUE(c == 0xFF00FF00u || c == 0xFF0000FFu) << std::hex << c;
        }
    }
}

TEST_F(Importers, PicturesAndConstants) {
    // Three pairs: logo loads through fake_load, missing names a file the loader refuses, and
    // escape names a file outside the folder.
    put(dir.file("pictures.cfg"), "logo\nred.png\nmissing\nnope.png\nescape\n../red.png\n");
    put(dir.file("values.cfg"), "speed\n12\n");
    FOLDER folder(dir.path().c_str());
    app.import_images(&folder);
    // values.cfg is read as pictures too, so speed becomes a fourth image entry.
    ASSERT_EQ(app.image_count, 4);  // values.cfg gives one too: speed -> "12"
    app.sort_images();
    WM_PTM_IMAGE_INFO* logo = app.find_image("logo", nullptr);
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->image, nullptr);
    EXPECT_EQ(logo->image->width, 3);
    EXPECT_EQ(std::string(logo->folder), portable(dir.path()));
    EXPECT_EQ(app.find_image("missing", nullptr)->image, nullptr);
    WM_PTM_IMAGE_INFO* escape = app.find_image("escape", nullptr);
    EXPECT_STREQ(escape->file_name, "../red.png");
    EXPECT_EQ(escape->image, nullptr);  // a picture outside the folder is not fetched

    app.import_constants(&folder);
    // Both .cfg files give constants as well: three from pictures.cfg and speed from values.cfg.
    ASSERT_EQ(app.constant_count, 4);
    app.sort_constants();
    WM_PTM_CONSTANT_INFO* speed = app.find_constant("speed", nullptr);
    ASSERT_NE(speed, nullptr);
    // The value "12" is kept as a string, not as a number.
    EXPECT_EQ(speed->value.type, STRING_TYPE);
    char text[16];
    speed->value.format(PARAMETER_VALUE, text, sizeof text);
    EXPECT_STREQ(text, "12");
}

TEST_F(Importers, StyleSetsReadAndWrittenBackWhole) {
    font_skip_builtin_fonts();
    font_system_start();
    ASSERT_TRUE(write_file_bytes(dir.file("body.ttf"), read_file_bytes(font_file())));
    FOLDER folder(dir.path().c_str());
    app.import_fonts(&folder);
    ASSERT_EQ(app.font_count, 1);
    const INT_U8 body = app.fonts[0]->font_id;
    ASSERT_NE(body, 255);

    // A style set in the writer's form naming the font by its entry name.
    {
        // set and config end with this block, before the file's bytes are read back below.
        WM_STYLE_SET set;
        set.set_name("Buttons");
        set.font_id = body;
        set.bg_colour = 0xFF102030;
        CONFIG_FILE config("buttons.ss", true);
        // The lambda names every font id "body", which is the entry name that the import gave
        // body.ttf.
        ASSERT_TRUE(set.write_ss(&config, [](INT_S32, void*) -> const char* { return "body"; }, nullptr, &folder));
    }
    const std::string inner = sub("deeper");
    put(inner + "/partial.ss", "name\nPartial\n");
    const std::vector<unsigned char> before = read_file_bytes(dir.file("buttons.ss"));
    const std::vector<unsigned char> partial = read_file_bytes(inner + "/partial.ss");

    progress_calls = 0;
    // With write-back off, both files are read and left byte for byte as they were.
    app.import_style_sets(&folder, 0);
    EXPECT_EQ(progress_calls, 2);
    ASSERT_EQ(app.style_set_count, 2);
    app.sort_style_sets();
    WM_STYLE_SET* buttons = app.find_style_set("Buttons", nullptr);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->font_id, body);
    EXPECT_EQ(buttons->bg_colour, 0xFF102030u);
    // partial.ss has only a name, yet its set is kept with what was read.
    EXPECT_NE(app.find_style_set("Partial", nullptr), nullptr);  // rejected files stay with what was read
    EXPECT_EQ(read_file_bytes(dir.file("buttons.ss")), before);
    EXPECT_EQ(read_file_bytes(inner + "/partial.ss"), partial);

    // Written back: the writer's form, naming the font as the reader finds it.
    app.import_style_sets(&folder, 1);
    EXPECT_EQ(ptm_import_write_back, 1);
    ASSERT_EQ(app.style_set_count, 4);
    const std::vector<unsigned char> rewritten = read_file_bytes(inner + "/partial.ss");
    EXPECT_NE(rewritten, partial);
    const std::string text(rewritten.begin(), rewritten.end());
    EXPECT_NE(text.find("shading_type"), std::string::npos);
    const std::vector<unsigned char> again = read_file_bytes(dir.file("buttons.ss"));
    const std::string buttons_text(again.begin(), again.end());
    EXPECT_NE(buttons_text.find("font_name\r\n\tbody\r\n"), std::string::npos) << buttons_text;
    // No temporary file is left beside them.
    EXPECT_EQ(names_in(dir.path()).size(), 3u);  // body.ttf, buttons.ss, deeper
    EXPECT_EQ(names_in(inner).size(), 1u);

    // Read once more, the font is found again.
    app.clear_style_sets();
    app.import_style_sets(&folder, 0);
    app.sort_style_sets();
    ASSERT_NE(app.find_style_set("Buttons", nullptr), nullptr);
    EXPECT_EQ(app.find_style_set("Buttons", nullptr)->font_id, body);
}

TEST_F(Importers, FontIdByName) {
    for (const char* name : {"b", "a"}) {
        ASSERT_TRUE(app.add_font());
        app.fonts[app.font_count - 1]->set_name(name);
    }
    // Set before any lookup, while "b" is still at index 0.
    app.fonts[0]->font_id = 7;  // "b"
    EXPECT_EQ(ptm_font_id_by_name("b", &app), 7);
    // The lookup sorts the font list by name before searching, so "a" moves to index 0.
    EXPECT_STREQ(app.fonts[0]->name, "a");  // the lookup sorted the list
    EXPECT_EQ(ptm_font_id_by_name("c", &app), 255);
    // A name not in the list, or a null design, gives 255.
    EXPECT_EQ(ptm_font_id_by_name("b", nullptr), 255);
}
