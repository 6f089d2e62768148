// Style sets in their ".ss" text form: the writer's keys and values, the
// round trip, the reader's defaults, legacy keys and "$HERE" folders.
#include "wm/style_set.h"

#include "foundation/config_file.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Every key in the order the writer writes it.
const char* const KEY_ORDER[] = {
    "name", "image_filename", "image_path", "shading_type", "fg_colour", "bg_colour", "fading_colour",
    "highlight_colour", "highlight_text_colour", "active_colour", "active_text_colour", "shading_base_colour",
    "mouse_over_colour", "mouse_over_text_colour", "flashing_colour", "flashing_text_colour", "disabled_colour",
    "disabled_text_colour", "underline_colour", "visible", "shading_flags", "font_id", "font_x_sz", "font_y_sz",
    "font_name", "border_left_gap", "border_right_gap", "border_top_gap", "border_bottom_gap", "cell_left_gap",
    "cell_right_gap", "cell_top_gap", "cell_bottom_gap", "x_spacing", "y_spacing", "scrollbar_button_width",
    "scrollbar_slider_width", "grid_scrollbar_width", "grid_two_tone_value",
    // drawing
    "ssf_draw_border", "ssf_indent_border", "ssf_outstanding_border", "ssf_hfading", "ssf_vfading",
    "ssf_darkened_background", "ssf_left_justify_text", "ssf_right_justify_text", "ssf_top_align_text",
    "ssf_bottom_align_text", "ssf_use_text_colour_for_outline", "ssf_shadow_text", "ssf_inset_text",
    "ssf_chiseled_text", "ssf_disabled", "ssf_icon_left", "ssf_icon_right", "ssf_icon_top", "ssf_icon_bottom",
    "ssf_icon_attach_to_text", "ssf_wrap_text", "ssf_dont_resize_image", "ssf_reflect_text",
    // extended
    "ssef_invert_vfading_on_press", "ssef_indent_when_active", "ssef_left_arrow", "ssef_right_arrow",
    "ssef_up_arrow", "ssef_down_arrow", "ssef_auto_depress", "ssef_auto_actiavte", "ssef_dont_mask_click",
    "ssef_sb_horizontal", "ssef_sb_with_buttons", "ssef_te_password", "ssef_grid_fix_top_row",
    "ssef_grid_two_tone", "ssef_grid_type_lines", "ssef_grid_type_cells", "ssef_grid_scroll_by_line",
    "ssef_grid_no_scrollbar", "ssef_grid_only_draw_used_lines", "ssef_grid_dont_shorten_scrollbar",
    "ssef_grid_dont_pad_odd_space", "ssef_grid_underline_y_spacing", "ssef_pb_only_draw_bar", "ssef_pb_vertical",
    "ssef_pb_no_shading", "ssef_pb_position_text_on_bar", "ssef_pb_draw_alt_percentage",
    "ssef_fm_hide_scrolling_arrows",
    // scale
    "sssf_retain_width", "sssf_retain_left_border", "sssf_retain_right_border", "sssf_retain_x_font_size",
    "sssf_retain_height", "sssf_retain_top_border", "sssf_retain_bottom_border", "sssf_retain_y_font_size",
};

// put writes keys in this map's sorted order, not the writer's order, so reading must find keys
// wherever they appear in the file.
typedef std::map<std::string, std::string> KEYS;

// The required keys, with values unlike the defaults.
KEYS required() {
    // The required keys; values differ from the defaults so a value not read would show.
    KEYS k = {{"image_filename", "btn"},  {"image_path", "$APP/skin"}, {"shading_type", "7"},
              {"fg_colour", "#FF112233"}, {"bg_colour", "#FF445566"}, {"fading_colour", "#80778899"},
              {"highlight_colour", "#FFAABBCC"}, {"highlight_text_colour", "#FFDDEEFF"},
              {"active_colour", "#FF010203"}, {"visible", "1"}, {"shading_flags", "15"}, {"font_id", "3"},
              {"font_x_sz", "12"}, {"font_y_sz", "14"}};
    const char* gaps[] = {"border_left_gap", "border_right_gap", "border_top_gap", "border_bottom_gap",
                          "cell_left_gap", "cell_right_gap", "cell_top_gap", "cell_bottom_gap", "x_spacing",
                          "y_spacing", "scrollbar_button_width", "scrollbar_slider_width", "grid_scrollbar_width",
                          "grid_two_tone_value"};
    // Counting from 2 gives border_left_gap 2 up to grid_two_tone_value 15, the value the flag-key
    // test expects.
    int n = 2;
    for (const char* g : gaps) k[g] = std::to_string(n++);
    return k;
}

// The binary record compares two sets in every field at once.
std::string record_of(WM_STYLE_SET& s) {
    MEMORY_DATA_DEVICE d;
    s.put_to_data_device(d);
    return std::string(d.bytes.begin(), d.bytes.end());
}

// Counts its calls through user and maps "serif" to 7 and every other name to 9.
INT_S32 font_by_name(const char* name, void* user) {
    ++*static_cast<int*>(user);
    return std::string(name) == "serif" ? 7 : 9;
}
// Knows only 7, as "serif", and -1, as "default"; font_id 255 reaches it as -1.
const char* name_of_font(INT_S32 id, void*) { return id == 7 ? "serif" : id == -1 ? "default" : nullptr; }

struct StyleSetText : ::testing::Test {
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER folder;
    // Auto loading is off so reads never touch the image cache; the destructor turns it back on
    // for other tests.
    StyleSetText() {
        folder.set_native(dir.path().c_str());
        style_set_auto_load_images = 0;
    }
    ~StyleSetText() override { style_set_auto_load_images = 1; }
    // Each key goes on its own line and its value on the next after a tab, with CRLF endings, the
    // layout the writer produces and the first test parses.
    void put(const KEYS& keys, const char* file = "test.ss") {
        std::string text;
        for (const auto& kv : keys) text += kv.first + "\r\n\t" + kv.second + "\r\n";
        ASSERT_TRUE(write_file_bytes(dir.file(file), std::vector<unsigned char>(text.begin(), text.end())));
    }
    // in is the folder "$HERE" resolves against; config.folder only says where test.ss is found.
    bool read(WM_STYLE_SET& s, const FOLDER* in, bool cached = true) {
        CONFIG_FILE config("test.ss", cached);
        config.folder = folder;
        return s.read_ss(&config, nullptr, nullptr, in);
    }
};

TEST_F(StyleSetText, TheWriterWritesEveryKeyInOrderAndTheReaderTakesThemBack) {
    WM_STYLE_SET s;
    s.set_name("Buttons");
    s.set_image_filename("button");
    strcpy(s.image_path, "$APP/skins/blue");
    s.shading_type = 9;
    COLOUR* colours[] = {&s.fg_colour, &s.bg_colour, &s.fading_colour, &s.highlight_colour,
                         &s.highlight_text_colour, &s.active_colour, &s.active_text_colour, &s.shading_base_colour,
                         &s.mouse_over_colour, &s.mouse_over_text_colour, &s.flashing_colour,
                         &s.flashing_text_colour, &s.disabled_colour, &s.disabled_text_colour, &s.underline_colour};
    // i = 0 gives 0x10203040 + 0x0A0B0C0D = 0x1A2B3C4D, the fg_colour text checked below.
    for (int i = 0; i < 15; i++) *colours[i] = 0x10203040u * (i + 1) + 0x0A0B0C0Du;
    s.visible = 0;
    // The masks keep the values inside the 23 drawing and 28 extended bits that have keys. The low
    // bits of 0x5A are 0 then 1, so draw_border and retain_width read "0" while indent_border and
    // retain_left_border read "1".
    s.drawing_flags = 0x7FFFFF & 0x5A5A5A;
    s.extended_flags = 0x0FFFFFFF & 0x0A5A5A5A;
    s.scale_flags = 0x5A;
    // 0x80F3 is written unsigned as 33011.
    s.shading_flags = 0x80F3;
    s.font_id = 255;
    s.font_x_sz = -1;
    s.font_y_sz = 300;
    s.border_left_gap = -1;
    s.grid_two_tone_value = -7;
    s.x_spacing = 32767;

    CONFIG_FILE writer("out.ss", true);
    ASSERT_TRUE(s.write_ss(&writer, name_of_font, nullptr, &folder));
    std::string text = read_file_text(dir.file("out.ss"));
    std::vector<std::string> keys, values;
    size_t pos = 0;
    // Unindented lines are keys and tab-indented lines are values; a trailing CR is dropped from
    // each.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '\t')
            values.push_back(line.substr(1));
        else if (!line.empty())
            keys.push_back(line);
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    ASSERT_EQ(keys.size(), sizeof KEY_ORDER / sizeof KEY_ORDER[0]);
    ASSERT_EQ(values.size(), keys.size());
    for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(keys[i], KEY_ORDER[i]) << i;
    auto value = [&](const std::string& key) {
        for (size_t i = 0; i < keys.size(); i++)
            if (keys[i] == key) return values[i];
        return std::string("<none>");
    };
    EXPECT_EQ(value("name"), "Buttons");
    EXPECT_EQ(value("fg_colour"), "#1A2B3C4D");
    EXPECT_EQ(value("visible"), "0");
    EXPECT_EQ(value("shading_flags"), "33011"); // unsigned
    EXPECT_EQ(value("font_id"), "-1");          // 255 as a signed byte
    EXPECT_EQ(value("font_name"), "default");
    EXPECT_EQ(value("font_y_sz"), "300");
    EXPECT_EQ(value("grid_two_tone_value"), "-7");
    EXPECT_EQ(value("ssf_draw_border"), "0");
    EXPECT_EQ(value("ssf_indent_border"), "1");
    EXPECT_EQ(value("sssf_retain_width"), "0");
    EXPECT_EQ(value("sssf_retain_left_border"), "1");

    WM_STYLE_SET back;
    CONFIG_FILE reader("out.ss", true);
    ASSERT_TRUE(back.read_ss(&reader, nullptr, nullptr, &folder));
    EXPECT_EQ(record_of(back), record_of(s));
    // The byte 255 is written as "-1" and read back as 255.
    EXPECT_EQ(back.font_id, 255);

    // Without a name and with an unwritable folder.
    s.set_name(nullptr);
    CONFIG_FILE again("again.ss", false);
    // With no name the write still succeeds; into a folder that does not exist it returns false.
    ASSERT_TRUE(s.write_ss(&again, nullptr, nullptr, &folder));
    FOLDER missing("/nonexistent/vexo/skin");
    EXPECT_FALSE(s.write_ss(&again, nullptr, nullptr, &missing));
    WM_STYLE_SET third;
    third.set_name("keep");
    CONFIG_FILE uncached("again.ss", false);
    ASSERT_TRUE(third.read_ss(&uncached, nullptr, nullptr, &folder));
    EXPECT_EQ(third.name, nullptr); // the empty value leaves no name
    EXPECT_EQ(value("font_name"), "default");
}

TEST_F(StyleSetText, FontNamesGoThroughTheCallersFunction) {
    WM_STYLE_SET s;
    s.set_image_filename("x");
    s.font_id = 7;
    CONFIG_FILE writer("font.ss", true);
    ASSERT_TRUE(s.write_ss(&writer, name_of_font, nullptr, &folder));
    // font_id 7 is turned into a name through name_of_font.
    EXPECT_NE(read_file_text(dir.file("font.ss")).find("font_name\r\n\tserif\r\n"), std::string::npos);

    KEYS k = required();
    k["font_id"] = "3";
    k["font_name"] = "serif";
    put(k);
    int calls = 0;
    WM_STYLE_SET a;
    CONFIG_FILE config("test.ss", true);
    config.folder = folder;
    // The looked-up name wins: "serif" gives 7 over the font_id 3 in the file, after one call.
    ASSERT_TRUE(a.read_ss(&config, font_by_name, &calls, nullptr));
    EXPECT_EQ(a.font_id, 7);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(a.read_ss(&config, nullptr, nullptr, nullptr));
    EXPECT_EQ(a.font_id, 3); // no function: the id as read
    k["font_name"] = "";
    k["font_id"] = "-1";
    put(k);
    CONFIG_FILE fresh("test.ss", true);
    fresh.folder = folder;
    // An empty font_name is not looked up, so font_id -1 is kept as the byte 255.
    ASSERT_TRUE(a.read_ss(&fresh, font_by_name, &calls, nullptr));
    EXPECT_EQ(a.font_id, 255);
    EXPECT_EQ(calls, 1); // an empty name is not looked up
}

// The reader clears drawing and extended flags before the flag keys, so they end at 0 rather than
// their defaults, while scale_flags keeps 0xEE. Optional colours without a key come out
// COLOUR_INVISIBLE.
TEST_F(StyleSetText, WithoutFlagKeysTheFlagsStartClearedNotAtTheirDefaults) {
    put(required());
    WM_STYLE_SET s;
    ASSERT_TRUE(read(s, nullptr));
    EXPECT_EQ(s.drawing_flags, 0u);
    EXPECT_EQ(s.extended_flags, 0u);
    EXPECT_EQ(s.scale_flags, 0xEE);
    EXPECT_EQ(s.shading_type, 7);
    EXPECT_EQ(s.fading_colour, 0x80778899u);
    EXPECT_EQ(s.active_text_colour, COLOUR_INVISIBLE);
    EXPECT_EQ(s.underline_colour, COLOUR_INVISIBLE);
    EXPECT_EQ(s.grid_two_tone_value, 15);
    EXPECT_STREQ(s.image_filename, "btn");
    EXPECT_STREQ(s.image_path, "$APP/skin");
}

// A drawing_flags key holds both words, 0x00010005 giving drawing 5 and extended 1, and later flag
// keys override single bits. An ssf_ spelling of an extended flag still reaches extended_flags:
// te_password is bit 11 and grid_type_cells bit 15, so together 0x8800. A value of 256 leaves its
// flag clear while 2 sets one, so being nonzero is not what counts. drawing_flags -1 sets the low
// 16 bits of both, and dont_mask_click 0 then clears bit 8, leaving 0xFEFF. retain_width 1 and y
// font 0 turn 0xEE into 0x6F.
TEST_F(StyleSetText, LegacyKeysAndTheirOverrides) {
    struct CASE {
        KEYS extra;
        INT_U32 drawing, extended;
        INT_U8 scale;
    };
    const CASE cases[] = {
        {{{"drawing_flags", std::to_string(0x00010005)}}, 5, 1, 0xEE},
        {{{"drawing_flags", std::to_string(0x00010005)}, {"ssf_draw_border", "0"}}, 4, 1, 0xEE},
        {{{"ssf_te_password", "1"}, {"ssef_te_password", "0"}}, 0, 0, 0xEE},
        {{{"ssf_te_password", "1"}, {"ssf_grid_type_cells", "1"}}, 0, 0x8800, 0xEE},
        {{{"ssf_wrap_text", "256"}, {"ssf_shadow_text", "2"}}, ssf_shadow_text, 0, 0xEE},
        {{{"sssf_retain_width", "1"}, {"sssf_retain_y_font_size", "0"}}, 0, 0, 0x6F},
        {{{"drawing_flags", "-1"}, {"ssef_dont_mask_click", "0"}}, 0xFFFF, 0xFEFF, 0xEE},
    };
    for (const CASE& c : cases) {
        KEYS k = required();
        for (const auto& kv : c.extra) k[kv.first] = kv.second;
        put(k);
        WM_STYLE_SET s;
        ASSERT_TRUE(read(s, nullptr));
        EXPECT_EQ(s.drawing_flags, c.drawing) << c.extra.begin()->first;
        EXPECT_EQ(s.extended_flags, c.extended) << c.extra.begin()->first;
        EXPECT_EQ(s.scale_flags, c.scale) << c.extra.begin()->first;
    }
}

TEST_F(StyleSetText, AMissingRequiredKeyEndsTheReadKeepingWhatCameBefore) {
    for (const char* key : {"image_filename", "image_path", "shading_type", "fading_colour", "active_colour",
                            "visible", "font_y_sz", "grid_two_tone_value"}) {
        KEYS k = required();
        k.erase(key);
        k["ssf_draw_border"] = "1";
        put(k);
        WM_STYLE_SET s;
        s.set_name("before");
        EXPECT_FALSE(read(s, nullptr)) << key;
        EXPECT_EQ(s.drawing_flags, 0u) << key; // step one's clear stands, the flag keys are not reached
        if (std::string(key) == "fading_colour") {
            // Keys read before the missing one keep their values.
            EXPECT_EQ(s.bg_colour, 0xFF445566u);
        }
    }
    // Optional keys and values the reader does not take.
    KEYS k = required();
    k["name"] = "Named";
    // A value that is not a colour leaves bg_colour at its default, and "#FF0000" with six digits
    // reads as opaque red.
    k["bg_colour"] = "nonsense";
    k["fg_colour"] = "#FF0000";
    // A shading_type that is not a number leaves the default 1.
    k["shading_type"] = "x";
    k["font_x_sz"] = "65537"; // low 16 bits
    put(k);
    WM_STYLE_SET s;
    ASSERT_TRUE(read(s, nullptr));
    EXPECT_STREQ(s.name, "Named");
    EXPECT_EQ(s.bg_colour, 0xFF000000u); // as it was
    EXPECT_EQ(s.fg_colour, 0xFFFF0000u);
    EXPECT_EQ(s.shading_type, 1);
    EXPECT_EQ(s.font_x_sz, 1);
}

TEST_F(StyleSetText, HerePathsResolveAgainstTheGivenFolder) {
    mkdir(dir.file("skin").c_str(), 0700);
    mkdir(dir.file("skin/images").c_str(), 0700);
    mkdir(dir.file("images").c_str(), 0700);
    FOLDER skin, images, top, sibling;
    ASSERT_TRUE(skin.set_native(dir.file("skin").c_str()));
    ASSERT_TRUE(images.set_native(dir.file("skin/images").c_str()));
    ASSERT_TRUE(top.set_native(dir.path().c_str()));
    ASSERT_TRUE(sibling.set_native(dir.file("images").c_str()));
    char skin_text[FOLDER_PATH_SIZE], images_text[FOLDER_PATH_SIZE], top_text[FOLDER_PATH_SIZE],
        sibling_text[FOLDER_PATH_SIZE];
    skin.get_portable_path(skin_text);
    images.get_portable_path(images_text);
    top.get_portable_path(top_text);
    sibling.get_portable_path(sibling_text);

    struct CASE {
        const char* value;
        bool with_folder;
        std::string expected;
    };
    // "$HERE" is replaced by the folder argument, backslashes are taken as separators, ".." steps
    // up, and folders that do not yet exist are allowed. With no folder argument the value comes
    // out "$APPDATA/config". Only the exact, case-sensitive "$HERE" prefix is replaced; other
    // values are stored as given.
    const CASE cases[] = {
        {"$HERE/images", true, images_text},
        {"$HERE\\images\\", true, images_text},
        {"$HERE", true, skin_text},
        {"$HERE/images/../images", true, images_text},
        {"$HERE/new/sub", true, std::string(skin_text) + "/new/sub"}, // not made yet
        {"$HERE/../images/", true, sibling_text}, // as write_ss writes a sibling
        {"$HERE/..", true, top_text},
        {"$HERE/images/../../new", true, std::string(top_text) + "/new"},
        {"$HERE/images", false, "$APPDATA/config"},
        {"$HEREX/images", true, "$HEREX/images"}, // another variable: stored as given
        {"$here/images", true, "$here/images"},   // the test is case-sensitive
        {"$APP/../../outside", true, "$APP/../../outside"},
    };
    for (const CASE& c : cases) {
        KEYS k = required();
        k["image_path"] = c.value;
        put(k, "skin/test.ss");
        WM_STYLE_SET s;
        CONFIG_FILE config("test.ss", true);
        config.folder = skin;
        // config.folder is skin in every case, so only the last argument decides what "$HERE"
        // means.
        ASSERT_TRUE(s.read_ss(&config, nullptr, nullptr, c.with_folder ? &skin : nullptr)) << c.value;
        EXPECT_EQ(std::string(s.image_path), c.expected) << c.value;
    }

    // Written relative to the folder, read back to the same folder.
    WM_STYLE_SET s;
    s.set_image_filename("b");
    strcpy(s.image_path, images_text);
    mkdir(dir.file("skin2").c_str(), 0700);
    FOLDER other;
    ASSERT_TRUE(other.set_native(dir.file("skin2").c_str()));
    CONFIG_FILE w("rel.ss", true);
    // The writer stores the path relative to the folder it writes into, here from skin2 to
    // skin/images, ending with a slash.
    ASSERT_TRUE(s.write_ss(&w, nullptr, nullptr, &other));
    EXPECT_NE(read_file_text(dir.file("skin2/rel.ss")).find("image_path\r\n\t$HERE/../skin/images/\r\n"),
              std::string::npos);
    WM_STYLE_SET back;
    CONFIG_FILE r("rel.ss", true);
    ASSERT_TRUE(back.read_ss(&r, nullptr, nullptr, &other));
    EXPECT_STREQ(back.image_path, images_text);
}

// Images load as soon as the name and folder are read, and stay loaded when
// a later key is missing.
std::vector<std::string> asked;
// Records each name and always fails, so no picture is ever made.
bool note_loader(IMAGE*, FOLDER*, const char* name, INT_S16, INT_S16) {
    asked.push_back(name);
    return false;
}

// With auto loading on, images load once image_path is read, even though the missing
// grid_two_tone_value then makes the read fail.
TEST_F(StyleSetText, ImagesLoadRightAfterThePath) {
    style_set_auto_load_images = 1;
    image_cache_loader = note_loader;
    asked.clear();
    KEYS k = required();
    k.erase("grid_two_tone_value");
    k["image_path"] = "$APP";
    put(k);
    WM_STYLE_SET s;
    EXPECT_FALSE(read(s, nullptr));
    EXPECT_TRUE(s.has_images());
    EXPECT_FALSE(asked.empty());
    // A folder variable nobody knows finds no pictures and ends nothing.
    k = required();
    k["image_path"] = "$NOSUCHVARIABLE/images";
    put(k);
    asked.clear();
    WM_STYLE_SET t;
    EXPECT_TRUE(read(t, nullptr));
    EXPECT_TRUE(t.has_images());
    // A folder variable that is not known produces no lookups at all, and the read still succeeds.
    EXPECT_TRUE(asked.empty());
    // This fixture does not reset the loader or the cache itself, so the test does it before it
    // ends.
    image_cache_loader = nullptr;
    global_image_cache.clear();
}

} // namespace
