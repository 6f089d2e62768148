// Skins: the folder tree read into the database and the dialog defaults, the
// skin file byte for byte in both byte orders, cut files, the appended
// form, and "-s" run as a process.
#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/dialog_effect.h"
#include "engine/database.h"
#include "engine/package_loading.h"
#include "foundation/folder.h"
#include "graphics/image_cache.h"
#include "installer_process.h"
#include "test_support.h"
#include "wizard/skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string DEMO_SKIN = std::string(VEXO_TEST_FIXTURES) + "/demo_skin";

std::vector<unsigned char> record(WM_STYLE_SET& s) {
    MEMORY_DATA_DEVICE d;
    EXPECT_TRUE(s.put_to_data_device(d));
    return d.bytes;
}

bool same_image(const IMAGE& a, const IMAGE& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (INT_S16 y = 0; y < a.height; ++y)
        for (INT_S16 x = 0; x < a.width; ++x)
            if (a.pixels[y * a.stride + x] != b.pixels[y * b.stride + x]) return false;
    return true;
}

WM_STYLE_SET* global_style(int i) {
    WM_STYLE_SET* sets[4] = {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style};
    return sets[i];
}

void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(write_file_bytes(path, std::vector<unsigned char>(text.begin(), text.end())));
}

// Everything a skin sets, to compare before and after.
struct SKIN_STATE {
    std::vector<std::vector<unsigned char>> styles;   // the database's 14, then the 4 globals
    std::vector<IMAGE> icons;
    DIALOG_EFFECT effect{};
    INT_S16 rates[3] = {0, 0, 0};
    INT_U8 hint_ready = 0;

    explicit SKIN_STATE(DATABASE* db) : icons(DATABASE_ICON_COUNT) {
        for (int i = 0; i < SKIN_STYLE_COUNT; ++i) styles.push_back(record(*db->style_set(i)));
        for (int i = 0; i < 4; ++i) styles.push_back(record(*global_style(i)));
        for (int i = 0; i < DATABASE_ICON_COUNT; ++i) icons[i] = db->icons[i];
        effect = dialog_effect_defaults;
        rates[0] = db->progress_bar_animation_x_rate;
        rates[1] = db->progress_bar_animation_y_rate;
        rates[2] = db->progress_bar_animation_update_rate;
        hint_ready = button_hint_style_ready;
    }
};

void expect_same_globals(const SKIN_STATE& a, const SKIN_STATE& b) {
    for (int i = SKIN_STYLE_COUNT; i < SKIN_STYLE_COUNT + 4; ++i) EXPECT_EQ(a.styles[i], b.styles[i]) << "global " << i;
    EXPECT_EQ(a.effect.flags, b.effect.flags);
    EXPECT_EQ(a.effect.open_delay, b.effect.open_delay);
    EXPECT_EQ(a.effect.display_delay, b.effect.display_delay);
    EXPECT_EQ(a.effect.dragging_alpha, b.effect.dragging_alpha);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.rates[i], b.rates[i]) << "rate " << i;
}

void expect_same(const SKIN_STATE& a, const SKIN_STATE& b) {
    for (int i = 0; i < SKIN_STYLE_COUNT; ++i) EXPECT_EQ(a.styles[i], b.styles[i]) << "style set " << i;
    for (int i = 0; i < DATABASE_ICON_COUNT; ++i) EXPECT_TRUE(same_image(a.icons[i], b.icons[i])) << "icon " << i;
    expect_same_globals(a, b);
}

class Skin : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    std::unique_ptr<DATABASE> db{new DATABASE};
    WM_STYLE_SET saved[4];
    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    INT_U8 saved_ready = button_hint_style_ready;

    void SetUp() override {
        init_dialog_style_sets();
        for (int i = 0; i < 4; ++i) saved[i].copy(*global_style(i));
        global_image_cache.clear();
        package_load_hooks.copy_file_select_icons = nullptr;
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) global_style(i)->copy(saved[i]);
        dialog_effect_defaults = saved_effect;
        button_hint_style_ready = saved_ready;
        package_load_hooks.copy_file_select_icons = nullptr;
        db.reset();
        global_image_cache.clear();
    }

    void load(const std::string& native_folder) {
        db->data_folder = FOLDER(native_folder.c_str());
        load_skin_folder(db.get(), "$HERE");
    }
    std::vector<unsigned char> written(INT_U8 swap = 0) {
        MEMORY_DATA_DEVICE d;
        d.swap_bytes = swap;
        EXPECT_TRUE(write_skin(db.get(), &d));
        EXPECT_EQ(d.error, 0);
        return d.bytes;
    }
    // The globals and the database's skin moved away from anything a skin sets.
    void scramble() {
        reset_database(db.get());
        for (int i = 0; i < 4; ++i) {
            global_style(i)->set_defaults();
            global_style(i)->set_name("scrambled");
            global_style(i)->fg_colour = 0xFF123456;
        }
        dialog_effect_defaults = {0x1234, 1, 2, 3};
        db->progress_bar_animation_x_rate = 77;
        db->progress_bar_animation_y_rate = 78;
        db->progress_bar_animation_update_rate = 79;
    }
};

TEST_F(Skin, DemoSkinLoadsEveryPartAndItsPictures) {
    load(DEMO_SKIN);
    EXPECT_STREQ(db->skin.path, "$HERE");
    // Each ".ss" lands in its place, named as the file names it.
    const struct {
        INT_S32 index;
        const char* name;
    } styles[] = {
        {SKIN_STYLE_TITLE, "demo page title"},        {SKIN_STYLE_DIALOG_TEXT, "demo dialog text"},
        {SKIN_STYLE_OPTIONS, "demo options"},         {SKIN_STYLE_TEXT_TITLE, "demo text title"},
        {SKIN_STYLE_TEXT, "demo text"},               {SKIN_STYLE_SCROLLBAR, "demo scroll bar"},
        {SKIN_STYLE_CHECK_BOX, "demo check box"},     {SKIN_STYLE_PROGRESS_BAR, "demo progress bar"},
        {SKIN_STYLE_PROGRESS_TEXT, "demo progress text"}, {SKIN_STYLE_MENU_DROPDOWN, "demo menu item"},
        {SKIN_STYLE_MENU_BUTTON, "demo menu button"}, {SKIN_STYLE_MENU_ITEM, "demo menu"},
        {SKIN_STYLE_MENU_ALT_ITEM, "demo menu alt item"},
    };
    for (const auto& s : styles) {
        ASSERT_NE(db->style_set(s.index)->name, nullptr) << s.name;
        EXPECT_STREQ(db->style_set(s.index)->name, s.name);
    }
    EXPECT_EQ(db->style_set(SKIN_STYLE_GRID_SCROLLBAR)->name, nullptr);
    EXPECT_STREQ(dialog_background_style.name, "demo dialog");
    EXPECT_STREQ(dialog_title_style.name, "demo dialog title");
    EXPECT_STREQ(dialog_button_style.name, "demo button");
    EXPECT_STREQ(button_hint_style.name, "demo hint");
    EXPECT_EQ(button_hint_style_ready, 1);
    // Pictures: the button's four states, the progress bar's three, the icons.
    for (int slot : {1, 2, 3, 4}) EXPECT_NE(dialog_button_style.frames[slot], nullptr) << slot;
    for (int slot : {14, 15, 16}) EXPECT_NE(db->progress_bar_style.frames[slot], nullptr) << slot;
    for (int slot : {17, 20}) EXPECT_NE(db->scrollbar_style.frames[slot], nullptr) << slot;
    EXPECT_NE(dialog_background_style.frames[0], nullptr);
    for (int i = 0; i < DATABASE_ICON_COUNT; ++i) {
        EXPECT_EQ(db->icons[i].width, 20) << database_icon_names[i];
        EXPECT_EQ(db->icons[i].height, 20) << database_icon_names[i];
    }
    EXPECT_EQ(dialog_effect_defaults.flags, 0x7F);
    EXPECT_EQ(dialog_effect_defaults.open_delay, 220);
    EXPECT_EQ(dialog_effect_defaults.display_delay, 400);
    EXPECT_EQ(dialog_effect_defaults.dragging_alpha, 208);
    EXPECT_EQ(db->progress_bar_animation_x_rate, 40);
    EXPECT_EQ(db->progress_bar_animation_y_rate, 0);
    EXPECT_EQ(db->progress_bar_animation_update_rate, 40);
}

TEST_F(Skin, EmptyFolderChangesNothingButTheRatesAndGivesTheImpliedSize) {
    db->progress_bar_animation_x_rate = 5;
    db->progress_bar_animation_update_rate = 6;
    db->title_style.fg_colour = 0xFF010203;
    SKIN_STATE before(db.get());
    load(dir.path());
    SKIN_STATE after(db.get());
    for (int i = 0; i < SKIN_STYLE_COUNT + 4; ++i) EXPECT_EQ(before.styles[i], after.styles[i]) << i;
    EXPECT_EQ(after.rates[0], 0);
    EXPECT_EQ(after.rates[1], 0);
    EXPECT_EQ(after.rates[2], 0);
    EXPECT_EQ(after.effect.flags, before.effect.flags);
    EXPECT_EQ(after.effect.open_delay, before.effect.open_delay);

    // Empty cache list (version, count), 14 bare style-set records, 24 empty
    // raw images, the 4 globals with their texts, 2 + 4 + 4 + 1 + 3 x 2.
    size_t globals = 0;
    for (int i = 0; i < 4; ++i) {
        const WM_STYLE_SET& s = *global_style(i);
        globals += STYLE_SET_RECORD_FIXED_SIZE + (s.image_filename ? strlen(s.image_filename) : 0) +
                   (s.name ? strlen(s.name) : 0);
    }
    EXPECT_EQ(written().size(), 5u + 14u * STYLE_SET_RECORD_FIXED_SIZE + 24u * 15u + globals + 17u);
}

TEST_F(Skin, FolderToFileToDatabaseEqualFieldByField) {
    load(DEMO_SKIN);
    SKIN_STATE loaded(db.get());
    std::vector<unsigned char> bytes = written();
    ASSERT_GT(global_image_cache.entries.count, 20);

    // The tail: the effect and the rates in the writer's order.
    const std::vector<unsigned char> tail = {0x7F, 0x00, 220, 0, 0, 0, 0x90, 0x01, 0, 0, 208, 40, 0, 0, 0, 40, 0};
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 17, bytes.end()), tail);

    scramble();
    global_image_cache.clear();
    MEMORY_DATA_DEVICE in(bytes);
    ASSERT_TRUE(read_skin(db.get(), &in));
    EXPECT_EQ(in.position, bytes.size());
    EXPECT_EQ(button_hint_style_ready, 1);
    expect_same(loaded, SKIN_STATE(db.get()));
    // The pictures come back from the cache the file carried.
    EXPECT_NE(db->progress_bar_style.frames[16], nullptr);
    EXPECT_NE(dialog_button_style.frames[1], nullptr);
}

TEST_F(Skin, TheOtherByteOrderReadsIdentically) {
    load(DEMO_SKIN);
    SKIN_STATE loaded(db.get());
    std::vector<unsigned char> native = written(0);
    std::vector<unsigned char> swapped = written(1);
    ASSERT_EQ(native.size(), swapped.size());
    EXPECT_NE(native, swapped);
    const std::vector<unsigned char> tail = {0x00, 0x7F, 0, 0, 0, 220, 0, 0, 0x01, 0x90, 208, 0, 40, 0, 0, 0, 40};
    EXPECT_EQ(std::vector<unsigned char>(swapped.end() - 17, swapped.end()), tail);

    scramble();
    global_image_cache.clear();
    MEMORY_DATA_DEVICE in(swapped);
    in.swap_bytes = 1;
    ASSERT_TRUE(read_skin(db.get(), &in));
    expect_same(loaded, SKIN_STATE(db.get()));
}

TEST_F(Skin, FolderTextsAreZeroFilledInTheFile) {
    // A longer path once held by the buffers, then a shorter one over it.
    memset(db->check_box_style.image_path, 'x', sizeof db->check_box_style.image_path - 1);
    strcpy(db->check_box_style.image_path, "$APP/skin");
    memset(dialog_button_style.image_path, 'y', sizeof dialog_button_style.image_path - 1);
    strcpy(dialog_button_style.image_path, "$APP/b");
    std::vector<unsigned char> bytes = written();
    MEMORY_DATA_DEVICE in(bytes);
    IMAGE_CACHE cache;
    ASSERT_TRUE(cache.get_from_data_device(in));
    // The check box is the first record, without texts: the path follows
    // version and the two zero lengths.
    const size_t path_at = in.position + 12;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[path_at])), "$APP/skin");
    for (size_t i = path_at + 9; i < path_at + STYLE_SET_PATH_SIZE; ++i) ASSERT_EQ(bytes[i], 0) << i - path_at;
    // No byte of the old texts anywhere.
    EXPECT_EQ(std::search_n(bytes.begin(), bytes.end(), 8, 'x'), bytes.end());
    EXPECT_EQ(std::search_n(bytes.begin(), bytes.end(), 8, 'y'), bytes.end());
}

TEST_F(Skin, CutFileFailsAndLeavesTheGlobalsUnchanged) {
    load(DEMO_SKIN);
    std::vector<unsigned char> bytes = written();
    // Where the four global records begin: after the cache, 14 records, 24 icons.
    MEMORY_DATA_DEVICE probe(bytes);
    {
        IMAGE_CACHE cache;
        ASSERT_TRUE(cache.get_from_data_device(probe));
        WM_STYLE_SET s;
        for (int i = 0; i < SKIN_STYLE_COUNT; ++i) ASSERT_TRUE(s.get_from_data_device(probe));
        IMAGE icon;
        for (int i = 0; i < DATABASE_ICON_COUNT; ++i) ASSERT_TRUE(icon.get_from_data_device(probe));
    }
    const size_t after_icons = probe.position;
    const size_t cuts[] = {after_icons, after_icons + 100, bytes.size() - 17, bytes.size() - 10, bytes.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        scramble();
        SKIN_STATE before(db.get());
        MEMORY_DATA_DEVICE in(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(read_skin(db.get(), &in));
        EXPECT_EQ(in.error, 1);
        expect_same_globals(before, SKIN_STATE(db.get()));
    }
    // Cut inside the database's parts: what was read stays, the globals do not move.
    scramble();
    SKIN_STATE before(db.get());
    MEMORY_DATA_DEVICE in(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40));
    EXPECT_FALSE(read_skin(db.get(), &in));
    expect_same_globals(before, SKIN_STATE(db.get()));
}

TEST_F(Skin, FileChooserPicturesAreHandedOverBeforeTheEffect) {
    load(DEMO_SKIN);
    std::vector<unsigned char> bytes = written();
    static int calls;
    static INT_U16 flags_seen;
    calls = 0;
    package_load_hooks.copy_file_select_icons = [](DATABASE*) {
        ++calls;
        flags_seen = dialog_effect_defaults.flags;
    };
    scramble();
    MEMORY_DATA_DEVICE in(std::vector<unsigned char>(bytes.begin(), bytes.end() - 17));
    EXPECT_FALSE(read_skin(db.get(), &in));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(flags_seen, 0x1234);
}

TEST_F(Skin, FolderEdgeCases) {
    // Only dialog_effects.cfg: flags 0, dragging_alpha 300 keeps its low byte,
    // unnamed values stay, one rate named.
    dialog_effect_defaults = {0x047C, 300, 1000, 0xC0};
    write_text(dir.file("a/dialog_effects.cfg"), "flags\n\t0\ndragging_alpha\n\t300\nprogress_bar_animation_y_rate\n\t-7\n");
    load(dir.file("a"));
    EXPECT_EQ(dialog_effect_defaults.flags, 0);
    EXPECT_EQ(dialog_effect_defaults.dragging_alpha, 44);
    EXPECT_EQ(dialog_effect_defaults.open_delay, 300);
    EXPECT_EQ(dialog_effect_defaults.display_delay, 1000);
    EXPECT_EQ(db->progress_bar_animation_x_rate, 0);
    EXPECT_EQ(db->progress_bar_animation_y_rate, -7);

    // A hints file that lacks required keys leaves the hint style; the button
    // style is replaced all the same.
    fs::create_directories(dir.file("b/button"));
    fs::copy_file(DEMO_SKIN + "/button/button.ss", dir.file("b/button/button.ss"));
    write_text(dir.file("b/button/button_hints.ss"), "name\n\tbroken\nimage_filename\n\t\n");
    std::vector<unsigned char> hint_before = record(button_hint_style);
    db->list_row_style.fg_colour = 0xFF0A0B0C;
    std::vector<unsigned char> grid_before = record(db->list_row_style);
    load(dir.file("b"));
    EXPECT_EQ(record(button_hint_style), hint_before);
    EXPECT_STREQ(dialog_button_style.name, "demo button");
    EXPECT_EQ(record(db->list_row_style), grid_before);

    // A picture name that leaves its folder is dropped, nothing is loaded.
    fs::create_directories(dir.file("c/check_box"));
    std::string ss = read_file_text(DEMO_SKIN + "/check_box/check_box.ss");
    std::string name_line = "image_filename\r\n\tcheck\r\n";
    ASSERT_NE(ss.find(name_line), std::string::npos);
    ss.replace(ss.find(name_line), name_line.size(), "image_filename\r\n\t../../check_box/check\r\n");
    write_text(dir.file("c/check_box/check_box.ss"), ss);
    load(dir.file("c"));
    EXPECT_STREQ(db->check_box_style.name, "demo check box");
    EXPECT_EQ(db->check_box_style.image_filename, nullptr);
    for (SKIN_FRAME* f : db->check_box_style.frames) EXPECT_EQ(f, nullptr);

    // A folder that does not exist reads nothing, not the sub-folders of the
    // folder its walk stopped at.
    fs::create_directories(dir.file("d/options"));
    fs::copy_file(DEMO_SKIN + "/options/options.ss", dir.file("d/options/options.ss"));
    db->data_folder = FOLDER(dir.file("d").c_str());
    std::vector<unsigned char> options_before = record(db->options_style);
    load_skin_folder(db.get(), "$HERE/missing");
    EXPECT_EQ(record(db->options_style), options_before);
    EXPECT_STREQ(db->skin.path, "$HERE/missing");
}

// Skin pictures come from the program's folder tree (its folder, data and
// skin), judged by the real path the picture folder will be opened at: any
// variable and any ".." that stays inside is fine; an escaped "..", a link
// or a variable that leads out of it loads nothing.
TEST_F(Skin, PictureFoldersStayInsideTheProgramsFolders) {
    const std::string ss = read_file_text(DEMO_SKIN + "/check_box/check_box.ss");
    const std::string name_line = "image_filename\r\n\tcheck\r\n", here_line = "image_path\r\n\t$HERE\r\n";
    ASSERT_NE(ss.find(name_line), std::string::npos);
    ASSERT_NE(ss.find(here_line), std::string::npos);
    auto with = [&](const std::string& name, const std::string& path) {
        std::string text = ss;
        text.replace(text.find(here_line), here_line.size(), "image_path\r\n\t" + path + "\r\n");
        text.replace(text.find(name_line), name_line.size(), "image_filename\r\n\t" + name + "\r\n");
        return text;
    };
    // program/data/skin is the skin, program/data/images its pictures;
    // outside holds pictures of the same names beside the program.
    const std::string program = dir.file("program"), data = program + "/data";
    for (const std::string& to : {data + "/images", dir.file("outside")}) {
        fs::create_directories(to);
        for (const char* state : {"up", "down", "over"})
            fs::copy_file(DEMO_SKIN + "/check_box/check_" + state + ".png", to + "/check_" + state + ".png");
    }
    fs::copy_file(DEMO_SKIN + "/check_box/check_up.png", data + "/images/ch\xE2\x82\xAC" "ck_up.png");
    fs::create_directories(data + "/skin/check_box");
    fs::create_directory_symlink(dir.file("outside"), data + "/skin/linked");
    fs::create_directory_symlink("../images", data + "/skin/shared");
    FOLDER program_folder;
    ASSERT_TRUE(program_folder.set_native(program.c_str()));
    set_base_path(&program_folder, "");
    struct BASE_PATH_SCOPE {
        ~BASE_PATH_SCOPE() { clear_base_path(); }
    } base_path_scope;

    const std::string up = escaped(".."), up4 = up + "/" + up + "/" + up + "/" + up;
    const struct {
        std::string name, path;
        bool kept;
    } cases[] = {
        {"check", "$HERE/../../images/", true}, // as write_ss writes data/images from skin/check_box
        {"check", "$APPDATA/images", true},
        {"check", "$APP/data/images", true},
        {"check", "$ROOT0" + data + "/images", true},
        {"check", "$HERE/../shared", true},                 // a link that stays inside
        {"check", "$HERE/" + up + "/" + up + "/images", true}, // escaped, and inside
        {"ch\x01,20AC\x01" "ck", "$APPDATA/images", true},       // a wide character in the name
        {"check", "$ROOT0" + dir.file("outside"), false},
        {"check", "$HERE/../linked", false},
        {"check", "$HERE/../../../../outside", false},
        {"check", "$HERE/" + up4 + "/outside", false},
        {"check", "$HERE/" + escaped("../../../../outside"), false},
        {"check", "$NOSUCHVARIABLE/images", false},
        {escaped("../../../../outside/check"), "$HERE", false}, // the name climbs out
        // U+0000 would cut the folder short, to the images, and the name.
        {"check", "$APPDATA/images" + escaped(std::string(1, '\0') + "/../../../outside"), false},
        {"ch" + escaped(std::string(1, '\0')) + "eck", "$APPDATA/images", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " in " + c.path);
        global_image_cache.clear();
        reset_database(db.get());
        write_text(data + "/skin/check_box/check_box.ss", with(c.name, c.path));
        db->data_folder = FOLDER(data.c_str());
        load_skin_folder(db.get(), "$APPDATA/skin");
        const WM_STYLE_SET& box = db->check_box_style;
        EXPECT_STREQ(box.name, "demo check box");
        int loaded = 0;
        for (SKIN_FRAME* f : box.frames) loaded += f != nullptr;
        if (c.kept) {
            EXPECT_STREQ(box.image_filename, c.name.c_str());
            EXPECT_GT(loaded, 0);
        } else {
            EXPECT_EQ(box.image_filename, nullptr);
            EXPECT_EQ(loaded, 0);
        }
    }
}

TEST_F(Skin, AppendedSkinIsReadAtItsOffsetInItsOrder) {
    load(DEMO_SKIN);
    SKIN_STATE loaded(db.get());
    for (INT_U8 order : {0, 1}) {
        SCOPED_TRACE(order);
        std::vector<unsigned char> file(37, 0xEE);
        file.push_back(order);
        std::vector<unsigned char> block = written(order);
        file.insert(file.end(), block.begin(), block.end());
        file.insert(file.end(), {1, 2, 3});
        ASSERT_TRUE(write_file_bytes(dir.file("setup.bin"), file));

        std::string name = dir.file("setup.bin");
        db->skin_file_name = &name[0];
        scramble();
        global_image_cache.clear();
        db->skin_file_name = &name[0];
        EXPECT_FALSE(read_skin_from_named_file(db.get(), 0x10, 37));
        EXPECT_TRUE(read_skin_from_named_file(db.get(), 0x30, 37));
        expect_same(loaded, SKIN_STATE(db.get()));
        // One byte late finds no skin.
        EXPECT_FALSE(read_skin_from_named_file(db.get(), 0x20, 38));
        db->skin_file_name = nullptr;
    }
    std::string missing = dir.file("none.bin");
    db->skin_file_name = &missing[0];
    EXPECT_FALSE(read_skin_from_named_file(db.get(), 0x20, 0));
    db->skin_file_name = nullptr;
}

// "-s" as a process: the skin folder in the program's data folder.
class CompileSkin : public INSTALLER_PROCESS_TEST {
protected:
    void SetUp() override {
        INSTALLER_PROCESS_TEST::SetUp();
        std::error_code ec;
        fs::copy(DEMO_SKIN, data_folder() + "/skin", fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
    }
};

TEST_F(CompileSkin, WritesTheFileWholeAndReportsFailures) {
    fs::create_directories(program.file("skins"));
    ASSERT_TRUE(write_file_bytes(program.file("skins/blue.skin"), {'o', 'l', 'd'}));
    RUN r = run({"-s", "skins/blue.skin"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    std::vector<unsigned char> bytes = read_file_bytes(program.file("skins/blue.skin"));
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_TRUE(names_in(program.file("skins")) == std::vector<std::string>{"blue.skin"});

    // Read back in this process: the same skin as the folder gives.
    TEMP_HOME inner;
    std::unique_ptr<DATABASE> db(new DATABASE);
    MEMORY_DATA_DEVICE in(std::vector<unsigned char>(bytes.begin() + 1, bytes.end()));
    EXPECT_TRUE(read_skin(db.get(), &in));
    EXPECT_EQ(in.position, bytes.size() - 1);
    EXPECT_STREQ(db->check_box_style.name, "demo check box");
    EXPECT_EQ(db->icons[ICON_FOLDER].width, 20);
    // The globals let go of the cached pictures before the cache goes.
    db.reset();
    for (int i = 0; i < 4; ++i) global_style(i)->set_defaults();
    global_image_cache.clear();

    // A dollar name is used as it stands.
    r = run({"-s", "$APPDATA/own.skin"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file_bytes(data_folder() + "/own.skin"), bytes);

    // A folder that is not there, a name that is no file name, a file that
    // cannot be written: exit 1, a line, the old file untouched.
    const std::vector<std::string> bad = {"nowhere/x.skin", "skins/", "skins/..", "skins/blue.skin/x"};
    for (const std::string& arg : bad) {
        SCOPED_TRACE(arg);
        r = run({"-s", arg});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("ERROR"), std::string::npos) << r.out;
    }
    EXPECT_EQ(read_file_bytes(program.file("skins/blue.skin")), bytes);
    EXPECT_FALSE(fs::exists(program.file("x.skin")));
}

// Without a skin folder "-s" names the one it reads, with a data folder
// beside the program and without one: once that folder is made, it is read.
TEST_F(CompileSkin, TheWarningNamesTheFolderItReads) {
    for (bool with_data : {true, false}) {
        SCOPED_TRACE(with_data);
        fs::remove_all(data_folder());
        if (with_data) fs::create_directories(data_folder());
        RUN r = run({"-s", "out.skin"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string head = "WARNING: no skin folder at ";
        ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
        const std::string named = r.out.substr(head.size(), r.out.find(';') - head.size());
        EXPECT_EQ(named, data_folder() + "/skin");
        fs::create_directories(named);
        r = run({"-s", "out.skin"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A program folder whose name holds "é", "下" and an escape sequence, C0 or
// C1 (U+009B is CSI to many terminals): the lines name it as the file system
// does, in UTF-8, and nothing in them acts on the terminal.
TEST_F(CompileSkin, ItsLinesNameTheProgramsFolderAsTheFileSystemDoes) {
    TEMP_DIR top; // away from the fixture's data folder, which it would find
    const struct {
        const char *folder, *shown;
    } cases[] = {
        {"caf\xC3\xA9\x1B[2J\tx", "caf\xC3\xA9?[2J?x"},
        {"\xE4\xB8\x8B\xC2\x9B" "2J\xC2\x9D" "0;t\xC2\x9C", "\xE4\xB8\x8B?2J?0;t?"},
    };
    const std::string installer = exe;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.folder)));
        const std::string folder = top.file(c.folder);
        const std::string shown = top.file(c.shown);
        fs::create_directories(folder + "/out");
        fs::copy_file(installer, folder + "/installer");
        exe = folder + "/installer";
        RUN r = run({"-s", "out.skin"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "WARNING: no skin folder at " + shown + "/data/skin; wrote an empty skin to " + shown +
                             "/out.skin\n");
        r = run({"-s", "out"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "ERROR: cannot write the skin file " + shown + "/out\n");
    }
}

// What "-s" compiles carries pictures from the program's folders only: a
// folder named with another variable loads, one reached through an escaped
// ".." beside the program leaves nothing in the file.
TEST_F(CompileSkin, CarriesPicturesFromTheProgramsFoldersOnly) {
    const std::string skin = data_folder() + "/skin", images = data_folder() + "/images";
    auto replace_in = [](const std::string& path, const std::string& from, const std::string& to) {
        std::string text = read_file_text(path);
        ASSERT_NE(text.find(from), std::string::npos) << path;
        text.replace(text.find(from), from.size(), to);
        write_text(path, text);
    };
    fs::create_directories(images);
    for (const auto& e : fs::directory_iterator(skin + "/button"))
        if (e.path().extension() == ".png") fs::rename(e.path(), images + "/" + e.path().filename().string());
    replace_in(skin + "/button/button.ss", "image_path\r\n\t$HERE\r\n", "image_path\r\n\t$APPDATA/images\r\n");

    TEMP_DIR outside;
    for (const char* state : {"up", "down", "over"})
        fs::copy_file(skin + "/check_box/check_" + state + ".png", outside.file(std::string("stolen_") + state + ".png"));
    const std::string climb = fs::path(outside.path()).lexically_relative(skin + "/check_box").string();
    ASSERT_EQ(climb.rfind("../", 0), 0u) << climb;
    replace_in(skin + "/check_box/check_box.ss", "image_filename\r\n\tcheck\r\n", "image_filename\r\n\tstolen\r\n");
    replace_in(skin + "/check_box/check_box.ss", "image_path\r\n\t$HERE\r\n",
               "image_path\r\n\t$HERE/" + escaped(climb) + "\r\n");

    RUN r = run({"-s", "blue.skin"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::vector<unsigned char> bytes = read_file_bytes(program.file("blue.skin"));
    ASSERT_GT(bytes.size(), 1u);

    TEMP_HOME inner;
    std::unique_ptr<DATABASE> db(new DATABASE);
    MEMORY_DATA_DEVICE in(std::vector<unsigned char>(bytes.begin() + 1, bytes.end()));
    EXPECT_TRUE(read_skin(db.get(), &in));
    int buttons = 0, stolen = 0;
    for (LLIST_NODE* n = global_image_cache.entries.first; n; n = n->next) {
        const IMAGE_CACHE_ENTRY* e = static_cast<const IMAGE_CACHE_ENTRY*>(stored_pointer(n));
        const std::string name = e->name ? e->name : "";
        buttons += name.rfind("button_", 0) == 0 && strcmp(e->folder, "$APPDATA/images") == 0;
        stolen += name.rfind("stolen", 0) == 0;
    }
    EXPECT_GT(buttons, 0);
    EXPECT_EQ(stolen, 0);
    EXPECT_STREQ(dialog_button_style.image_path, "$APPDATA/images");
    EXPECT_EQ(db->check_box_style.image_filename, nullptr);
    db.reset();
    for (int i = 0; i < 4; ++i) global_style(i)->set_defaults();
    global_image_cache.clear();
}

} // namespace
