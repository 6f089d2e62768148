/*
 * Tests that a DATABASE survives being written to and read back from a data device. The round
 * trips cover both byte orders, a package entry, and every older format version from 1 to 18 with
 * the defaults each must fill in. Cut, oversized and damaged input must be rejected. fill builds a
 * database with every stored item set, and write_db and read_db wrap a MEMORY_DEVICE around it.
 * write_old rebuilds older layouts by walking a table of items, kept in file order, each tagged
 * with the versions that store it. The fixture restores the dialog effect defaults, the image
 * cache and style_set_image_flags after each test, because reading a database changes those
 * globals.
 */
#include "engine/database.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/dialog_effect.h"
#include "engine/page_flow.h"
#include "foundation/data_file.h"
#include "foundation/package.h"
#include "foundation/package_data_file.h"
#include "graphics/image_cache.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

// Derives three style fields from one seed so that every style set in a filled database differs
// from the others. For example, seed 0x105 gives fg_colour 0xFF000105, grid_two_tone_value 0x105
// and drawing_flags 0x105.
void fill_style(WM_STYLE_SET& s, INT_U32 seed) {
    s.fg_colour = 0xFF000000u | seed;
    s.grid_two_tone_value = static_cast<INT_S16>(seed & 0x7FFF);
    s.drawing_flags = seed;
}

// A database with something in every stored item.
void fill(DATABASE& db) {
    db.database_number = 77;
    db.show_frame_rate = 1;
    db.show_filenames = 0;
    db.show_filepaths = 0;
    db.file_cache_sz = 65536;
    // Matches the name of languages[1], so a read-back database selects settings.language 1.
    strcpy(db.default_language_name, "Deutsch");
    db.window = {640, 480, 1, 1};
    db.dialog = {5, 6, 320, 240, 8, 0};
    db.exit = {1, 2, 250, 120, 0};
    db.error = {3, 4, 410, 310, 0};
    db.file_select = {7, 8, 500, 400, 1, 0};
    db.about = {9, 10, 300, 200, 0};
    strcpy(db.background.path, "$APP/bg");
    strcpy(db.background.filename, "back.png");
    db.background.speed = 0;
    db.background.width = 640;
    db.background.height = 480;
    db.background.start_offset_ms = 250;
    strcpy(db.log.dest_path_from_inst_loc, "logs");
    strcpy(db.log.system_dest_path_from_inst_loc, "syslogs");
    strcpy(db.patch.dest_path_from_inst_loc, "old");
    strcpy(db.patch.system_dest_path_from_inst_loc, "sysold");
    db.patch.do_check = 1;
    // Seeds run 0x100, 0x101, and so on, so a style set read into the wrong slot shows up as a
    // wrong colour.
    for (INT_S32 i = 0; i < DATABASE_STYLE_SET_COUNT; ++i) fill_style(*db.style_set(i), 0x100u + i);
    db.title_style.set_name("title");
    // Only icons 0 and 23 get pixels; the rest stay empty images, which keeps the empty and
    // non-empty image paths both in use.
    db.icons[0].init(2, 1);
    db.icons[0].pixels[0] = 0xFF112233;
    db.icons[23].init(1, 1);
    db.background_image.init(1, 2);
    db.background_image.pixels[1] = 0x80FFFFFF;
    db.progress_bar_animation_x_rate = 2;
    db.progress_bar_animation_y_rate = 3;
    db.progress_bar_animation_update_rate = 40;
    strcpy(db.application.version, "1.2");
    db.application.build_number = 345;
    strcpy(db.application.app_string, "demo");
    db.build_stamp = 1234567890;
    db.check_desktop_size = {1024, 768};

    // Installation i gets i + 1 files, so installation 1 has two. File 0 is "linux" and file 1 is
    // "windows", so both old one-byte platform codes are exercised.
    db.installations = new INSTALLATION[2];
    db.installation_count = 2;
    for (int i = 0; i < 2; ++i) {
        INSTALLATION& in = db.installations[i];
        in.name.set(("type " + std::to_string(i)).c_str());
        in.default_path.set("$PROGRAMS/demo");
        in.allow_system_paths = 1;
        in.files = new INSTALL_FILE[i + 1];
        in.file_count = static_cast<INT_S16>(i + 1);
        for (int j = 0; j <= i; ++j) {
            INSTALL_FILE& f = in.files[j];
            f.src_name.set(("file" + std::to_string(j)).c_str());
            f.src_path_from_xml.set("src");
            f.dest_path_from_inst_loc.set("bin");
            f.platform.set(j ? "windows" : "linux");
            f.dest_name.set("dest");
            f.system_dest_path_from_inst_loc.set("sysbin");
            f.stamp = 1;
            f.switch_user = 1;
            f.overwrite = 2;
            f.packed_name.set(("packed" + std::to_string(i) + "-" + std::to_string(j)).c_str());
        }
        in.shortcuts = new INSTALL_SHORTCUT[1];
        in.shortcut_count = 1;
        INSTALL_SHORTCUT& s = in.shortcuts[0];
        s.type = 1;
        s.target_name.set("demo");
        s.link_name.set("Demo");
        // Installation 0 gets an empty menu folder, so an empty text is stored as well as a filled
        // one.
        s.menu_folder.set(i ? "Demo" : "");
        s.platform.set("windows");
        s.arguments.set("-x");
        s.path.set("p");
        s.system_path.set("sp");
        s.extra_text.set("extra");
        s.target_folder.set("tf");
        s.system_target_folder.set("stf");
        in.uninstaller_name.set("Demo");
        in.uninstaller_filename.set("uninstall");
        in.uninstaller_path.set("u");
        in.uninstaller_syspath.set("su");
    }
    db.languages = new INSTALL_LANGUAGE[2];
    db.language_count = 2;
    const char* names[2] = {"English", "Deutsch"};
    for (int i = 0; i < 2; ++i) {
        INSTALL_LANGUAGE& l = db.languages[i];
        // Every slot gets a text naming its language and slot, for example "L1 S61", so a test can
        // tell exactly which slot a stored text landed in.
        for (int s = 0; s < LANGUAGE_SLOT_COUNT; ++s) snprintf(l.text[s], DATABASE_TEXT_SIZE, "L%d S%d", i, s);
        strcpy(l.text[LANGUAGE_NAME], names[i]);
        strcpy(l.text[LANGUAGE_TITLE], names[i]); // older files take the name from the title
        // One display name per installation; the writer stores exactly installation_count of them
        // for each language.
        l.installation_names = new char[2][DATABASE_TEXT_SIZE];
        strcpy(l.installation_names[0], "Full");
        strcpy(l.installation_names[1], "Small");
        strcpy(l.licence.path, "lic");
        strcpy(l.licence.filename, "licence.txt");
        strcpy(l.readme.path, "rd");
        strcpy(l.readme.filename, "readme.txt");
        l.readme.lines = 12;
        strcpy(l.release_notes.path, "rn");
        strcpy(l.release_notes.filename, "notes.txt");
        l.release_notes.lines = 7;
    }
    strcpy(db.skin.path, "$APP/skins/blue");
    db.installer_clients = new INSTALLER_CLIENT*[1];
    db.installer_clients[0] = new INSTALLER_CLIENT;
    db.installer_client_count = 1;
    db.installer_clients[0]->platform.set("linux");
    db.installer_clients[0]->filename.set("installer");
    db.installer_clients[0]->destname.set("setup");
    db.installer_clients[0]->compress_data = 1;
}

// Writes into a fresh memory device, with swap_bytes selecting the reversed byte order. The write
// itself must succeed for the test to pass.
BYTES write_db(DATABASE& db, bool swap = false) {
    MEMORY_DEVICE d;
    d.swap_bytes = swap;
    EXPECT_TRUE(db.put_to_data_device(d));
    return d.bytes;
}

// Reads from a memory device holding the given bytes and returns whatever get_from_data_device
// reports.
bool read_db(DATABASE& db, const BYTES& bytes, bool swap = false) {
    MEMORY_DEVICE d(bytes);
    d.swap_bytes = swap;
    return db.get_from_data_device(d);
}

// --- Writer of older versions, one row per stored item ---

struct OLD_WRITER {
    // d collects the bytes and v is the version being written. Fields that depend on the version
    // test v.
    MEMORY_DEVICE d;
    INT_S32 v;
    void u8(INT_U8 x) { d.write_uint8(x); }
    void i16(INT_S16 x) { d.write_int16(x); }
    void i32(INT_S32 x) { d.write_int32(x); }
    void text(const char* t) { d.write_string(t); }
    // From version 16 a platform is stored as text. Before that it is one byte: 33 for "windows",
    // 1 for "linux" and 0 for anything else, so any other name comes back empty.
    void platform(const VEXO_STRING& p) {
        if (v >= 16) {
            text(p.c_str());
        } else {
            u8(strcmp(p.c_str(), "windows") == 0 ? 33 : strcmp(p.c_str(), "linux") == 0 ? 1 : 0);
        }
    }
};

// A row is written for versions from through to, inclusive. write appends that row's bytes for the
// given database.
struct ITEM {
    INT_S32 from, to;
    std::function<void(OLD_WRITER&, DATABASE&)> write;
};

// Upper bound for rows still stored in the newest version; it lies past every version the tests
// write.
const INT_S32 ALL = 99;

// Rows are in file order, beginning with the version byte, and each from is the version that first
// stores the item. The {1, 3} row holds the exit and error sizes that version 4 replaced with full
// boxes.
const std::vector<ITEM>& items() {
    static const std::vector<ITEM> table = {
        {1, ALL, [](OLD_WRITER& w, DATABASE&) { w.u8(static_cast<INT_U8>(w.v)); }},
        {1, ALL, [](OLD_WRITER& w, DATABASE&) { global_image_cache.put_to_data_device(w.d); }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) { db.background_image.put_to_data_device(w.d); }},
        {10, ALL, [](OLD_WRITER& w, DATABASE& db) { w.i32(db.database_number); }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) { w.u8(db.show_frame_rate); }},
        {2, ALL, [](OLD_WRITER& w, DATABASE& db) { w.u8(db.show_filenames); }},
        {3, ALL, [](OLD_WRITER& w, DATABASE& db) { w.u8(db.show_filepaths); }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) {
             // Cache size, default language name, window and the five dialog shorts are stored in
             // every version.
             w.i32(db.file_cache_sz);
             w.text(db.default_language_name);
             w.i16(db.window.width);
             w.i16(db.window.height);
             w.u8(db.window.fullscreen);
             w.u8(db.window.show_bg_title);
             for (INT_S16 x : {db.dialog.x, db.dialog.y, db.dialog.width, db.dialog.height, db.dialog.button_gap})
                 w.i16(x);
         }},
        {4, ALL, [](OLD_WRITER& w, DATABASE& db) {
             // From version 4: dialog dragging, then the exit, error, file select and about boxes,
             // each with position, size and drag flag.
             w.u8(db.dialog.can_drag);
             for (DATABASE_BOX* b : {&db.exit, &db.error}) {
                 for (INT_S16 x : {b->x, b->y, b->width, b->height}) w.i16(x);
                 w.u8(b->can_drag);
             }
             for (INT_S16 x : {db.file_select.x, db.file_select.y, db.file_select.width, db.file_select.height})
                 w.i16(x);
             w.u8(db.file_select.new_folder_too);
             w.u8(db.file_select.can_drag);
             for (INT_S16 x : {db.about.x, db.about.y, db.about.width, db.about.height}) w.i16(x);
             w.u8(db.about.can_drag);
         }},
        {1, 3, [](OLD_WRITER& w, DATABASE& db) {
             // Versions 1 to 3 keep only these four sizes. The reader must default the positions
             // to -1 and can_drag to 1, as the old-version test expects.
             for (INT_S16 x : {db.exit.width, db.exit.height, db.error.width, db.error.height}) w.i16(x);
         }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) {
             w.text(db.background.path);
             w.text(db.background.filename);
             w.i32(db.background.speed);
             w.i16(db.background.width);
             w.i16(db.background.height);
             w.i16(db.background.start_offset_ms);
             w.text(db.log.dest_path_from_inst_loc);
             w.text(db.log.system_dest_path_from_inst_loc);
         }},
        {13, ALL, [](OLD_WRITER& w, DATABASE& db) {
             w.text(db.patch.dest_path_from_inst_loc);
             w.text(db.patch.system_dest_path_from_inst_loc);
             w.u8(db.patch.do_check);
         }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) {
             // The order of the fourteen per-database style sets is fixed; the reader must take
             // them back in the same order.
             WM_STYLE_SET* order[] = {&db.check_box_style,      &db.progress_bar_style,  &db.progress_bar_script_style,
                                      &db.menu_dropdown_style,  &db.menu_button_style,   &db.menu_item_style,
                                      &db.menu_alt_item_style,  &db.dialog_text_style,   &db.scrollbar_style,
                                      &db.text_win_title_style, &db.text_win_text_style, &db.title_style,
                                      &db.options_style,        &db.list_row_style};
             for (WM_STYLE_SET* s : order) s->put_to_data_device(w.d);
             for (IMAGE& icon : db.icons) icon.put_to_data_device(w.d);
             // The four global dialog style sets follow the icons. They are not part of DATABASE,
             // so reading them overwrites the globals.
             for (WM_STYLE_SET* s :
                  {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style})
                 s->put_to_data_device(w.d);
         }},
        {4, ALL, [](OLD_WRITER& w, DATABASE&) {
             // From version 4 the global dialog effect defaults are stored. Before that, reading
             // leaves the global as it was.
             w.d.write_uint16(dialog_effect_defaults.flags);
             w.i32(dialog_effect_defaults.open_delay);
             w.i32(dialog_effect_defaults.display_delay);
             w.u8(dialog_effect_defaults.dragging_alpha);
         }},
        {5, ALL, [](OLD_WRITER& w, DATABASE& db) {
             w.i16(db.progress_bar_animation_x_rate);
             w.i16(db.progress_bar_animation_y_rate);
             w.i16(db.progress_bar_animation_update_rate);
         }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) {
             w.text(db.application.version);
             w.i32(db.application.build_number);
             w.text(db.application.app_string);
         }},
        {8, ALL, [](OLD_WRITER& w, DATABASE& db) { w.i32(db.build_stamp); }},
        {9, ALL, [](OLD_WRITER& w, DATABASE& db) {
             w.i16(db.check_desktop_size.width);
             w.i16(db.check_desktop_size.height);
         }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) {
             // Installation fields added later: default path from 7, overwrite from 8, uninstaller
             // texts from 9, switch_user from 18.
             const INT_S32 v = w.v;
             w.i16(db.installation_count);
             for (int i = 0; i < db.installation_count; ++i) {
                 INSTALLATION& in = db.installations[i];
                 w.text(in.name);
                 w.u8(in.allow_system_paths);
                 if (v >= 7) w.text(in.default_path);
                 w.i16(in.file_count);
                 for (int j = 0; j < in.file_count; ++j) {
                     INSTALL_FILE& f = in.files[j];
                     w.text(f.src_name);
                     w.text(f.src_path_from_xml);
                     w.text(f.dest_path_from_inst_loc);
                     w.platform(f.platform);
                     w.text(f.dest_name);
                     w.text(f.system_dest_path_from_inst_loc);
                     w.u8(f.stamp);
                     if (v >= 18) w.u8(f.switch_user);
                     if (v >= 8) w.u8(f.overwrite);
                     w.text(f.packed_name);
                 }
                 w.i16(in.shortcut_count);
                 for (int j = 0; j < in.shortcut_count; ++j) {
                     INSTALL_SHORTCUT& s = in.shortcuts[j];
                     w.u8(s.type);
                     w.text(s.target_name);
                     w.text(s.link_name);
                     w.text(s.menu_folder);
                     w.platform(s.platform);
                     for (const char* t : {s.arguments, s.path, s.system_path, s.extra_text, s.target_folder,
                                           s.system_target_folder})
                         w.text(t);
                 }
                 if (v >= 9)
                     for (const char* t : {in.uninstaller_name, in.uninstaller_filename, in.uninstaller_path,
                                           in.uninstaller_syspath})
                         w.text(t);
             }
         }},
        {1, ALL, [](OLD_WRITER& w, DATABASE& db) {
             const INT_S32 v = w.v;
             w.i16(db.language_count);
             for (int i = 0; i < db.language_count; ++i) {
                 INSTALL_LANGUAGE& l = db.languages[i];
                 // Slot 1 is written before slot 0, and slot 0 only from version 6. A version 5
                 // file therefore has no stored language name.
                 w.text(l.text[1]);
                 if (v >= 6) w.text(l.text[0]);
                 for (int s = 2; s < LANGUAGE_SLOT_COUNT; ++s) {
                     // Slots absent from older versions are skipped; for example, a version 16
                     // file has no slots 7 to 9, and a version 13 file also lacks 61 and 33.
                     if ((s >= 7 && s <= 9 && v < 17) || (s == 33 && v < 15) || ((s == 43 || s == 44) && v < 3) ||
                         ((s == 59 || s == 60) && v < 9) || (s == 61 && v < 14))
                         continue;
                     w.text(l.text[s]);
                 }
                 // Per-language display names, one per installation, so the installations must be
                 // read before the languages.
                 for (int j = 0; j < db.installation_count; ++j) w.text(l.installation_names[j]);
                 w.text(l.licence.path);
                 w.text(l.licence.filename);
                 w.text(l.readme.path);
                 w.text(l.readme.filename);
                 w.i16(l.readme.lines);
                 if (v >= 15) {
                     w.text(l.release_notes.path);
                     w.text(l.release_notes.filename);
                     w.i16(l.release_notes.lines);
                 }
             }
         }},
        {11, ALL, [](OLD_WRITER& w, DATABASE& db) { w.text(db.skin.path); }},
        {12, ALL, [](OLD_WRITER& w, DATABASE& db) {
             w.i16(db.installer_client_count);
             for (int i = 0; i < db.installer_client_count; ++i) {
                 INSTALLER_CLIENT& c = *db.installer_clients[i];
                 w.platform(c.platform);
                 c.path.put_to_data_device(w.d);
                 w.text(c.filename.c_str());
                 w.text(c.destname.c_str());
                 w.u8(c.compress_data);
             }
         }},
    };
    return table;
}

// Writes every row whose range holds the version. For version 3, rows starting at 4 or later are
// skipped and the {1, 3} row is included. At version 18 the result must equal write_db's, which
// the old-version test checks.
BYTES write_old(DATABASE& db, INT_S32 version) {
    OLD_WRITER w;
    w.v = version;
    for (const ITEM& item : items())
        if (version >= item.from && version <= item.to) item.write(w, db);
    return w.d.bytes;
}

} // namespace

class DatabaseFile : public ::testing::Test {
protected:
    // saved_effect copies the global dialog effect defaults when the fixture is built, before a
    // test changes them.
    TEMP_HOME home;
    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    void TearDown() override {
        dialog_effect_defaults = saved_effect;
        global_image_cache.clear();
        // Reading a database sets this flag to IMAGE_CACHE_LOOK_UP_ONLY, so it goes back to 1 for
        // the next test.
        style_set_image_flags = 1;
    }
};

TEST_F(DatabaseFile, MinimalFileHasTheExactSizeAndLeadingBytes) {
    DATABASE db;
    BYTES bytes = write_db(db);
    // Byte sizes of an empty image cache block, an empty image and one default style set.
    const size_t cache = 5, empty_image = 15, style = 2169;
    // Everything before the first style set: version byte, cache, background image,
    // database_number, three flags, cache size, a 4-byte empty language name, window 2+2+1+1, five
    // dialog shorts, the 38-byte box block (1 + 2 × 9 + 10 + 9), background 18, two empty log
    // texts and PATCH 4+4+1.
    const size_t head = 1 + cache + empty_image + 4 + 3 + 4 + 4 + 6 + 10 + 38 + 18 + 8 + 9;
    // After the icons: dialog effect 2+4+4+1, three progress rates, application 4+4+4, build
    // stamp, desktop size, installation count, language count, empty skin path, client count.
    const size_t tail = 11 + 6 + 12 + 4 + 4 + 2 + 2 + 4 + 2;
    // 18 style sets are 14 per database plus 4 global dialog sets; 24 empty images are the icons.
    EXPECT_EQ(bytes.size(), head + 18 * style + 24 * empty_image + tail);
    // Covers the version byte 18, the 5-byte cache block and the whole 15-byte empty background
    // image.
    const unsigned char lead[] = {18, 2, 0, 0, 0, 0, 'v', 'e', 'x', 'o', 'r', 'a', 'w', 'i', 'm', 'g', 1, 0, 0, 0, 0};
    ASSERT_GE(bytes.size(), sizeof lead);
    EXPECT_EQ(0, memcmp(bytes.data(), lead, sizeof lead));
    // database_number 0, then the three display flags 0, 1, 1 and the cache size
    const unsigned char next[] = {0, 0, 0, 0, 0, 1, 1, 0x00, 0x00, 0x10, 0x00};
    // Read as little-endian, the cache size bytes are 0x00100000.
    EXPECT_EQ(0, memcmp(bytes.data() + 21, next, sizeof next));
    // first style set starts after the log strings and PATCH
    EXPECT_EQ(bytes[head], 9);
    // the end: language count 0, skin path "", installer clients 0
    const unsigned char end[] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Language count 0 (2 bytes), skin path length 0 (4 bytes), client count 0 (2 bytes).
    EXPECT_EQ(0, memcmp(bytes.data() + bytes.size() - 8, end, sizeof end));
}

TEST_F(DatabaseFile, WrittenAndReadBackIsEqual) {
    // Runs the same round trip in both byte orders.
    for (bool swap : {false, true}) {
        DATABASE a;
        fill(a);
        // The global dialog styles and effects are set before writing and cleared after it. Their
        // values after the read must then have come from the bytes.
        init_dialog_style_sets();
        dialog_button_style.set_name("buttons");
        button_hint_style.fg_colour = 0xFF445566;
        dialog_effect_defaults = {0x0011, 123, 456, 0x78};
        BYTES bytes = write_db(a, swap);
        if (swap) {
            EXPECT_EQ(bytes[0], 18);
            // database_number 77 lies reversed after the cache block and the 1 x 2 image
            EXPECT_EQ(bytes[1 + 5 + 15 + 8 + 3], 77);
        }
        button_hint_style.fg_colour = 0;
        button_hint_style_ready = 0;
        dialog_effect_defaults = saved_effect;

        DATABASE b;
        ASSERT_TRUE(read_db(b, bytes, swap));
        // Writing the read database again must give the same bytes, which shows every stored item
        // was read back in place.
        EXPECT_EQ(write_db(b, swap), bytes);
        EXPECT_EQ(button_hint_style.fg_colour, 0xFF445566u);
        EXPECT_EQ(button_hint_style_ready, 1);
        EXPECT_EQ(dialog_effect_defaults.open_delay, 123);
        EXPECT_STREQ(dialog_button_style.name, "buttons");
        EXPECT_EQ(style_set_image_flags, IMAGE_CACHE_LOOK_UP_ONLY);

        EXPECT_EQ(b.database_number, 77);
        EXPECT_EQ(b.exit.width, 250);
        EXPECT_EQ(b.file_select.new_folder_too, 1);
        EXPECT_STREQ(b.title_style.name, "title");
        EXPECT_EQ(b.menu_alt_item_style.fg_colour, a.menu_alt_item_style.fg_colour);
        EXPECT_EQ(b.list_row_style.drawing_flags, a.list_row_style.drawing_flags);
        EXPECT_EQ(b.icons[0].width, 2);
        EXPECT_EQ(b.icons[0].pixels[0], 0xFF112233u);
        EXPECT_EQ(b.background_image.pixels[1], 0x80FFFFFFu);
        ASSERT_EQ(b.installation_count, 2);
        EXPECT_EQ(b.installations[1].file_count, 2);
        EXPECT_STREQ(b.installations[1].files[1].packed_name, "packed1-1");
        EXPECT_STREQ(b.installations[1].files[1].platform.c_str(), "windows");
        EXPECT_EQ(b.installations[1].files[1].switch_user, 1);
        EXPECT_STREQ(b.installations[1].shortcuts[0].menu_folder, "Demo");
        EXPECT_STREQ(b.installations[0].uninstaller_syspath, "su");
        ASSERT_EQ(b.language_count, 2);
        EXPECT_STREQ(b.languages[1].text[PATCH_MSG], "L1 S61");
        EXPECT_STREQ(b.languages[0].installation_names[1], "Small");
        EXPECT_EQ(b.languages[1].release_notes.lines, 7);
        // The default language name "Deutsch" matches languages[1].
        EXPECT_EQ(b.settings.language, 1); // "Deutsch"
        EXPECT_STREQ(b.skin.path, "$APP/skins/blue");
        ASSERT_EQ(b.installer_client_count, 1);
        EXPECT_STREQ(b.installer_clients[0]->destname.c_str(), "setup");
        EXPECT_EQ(b.build_stamp, 1234567890);
        // two languages: the wizard opens on the language page
        EXPECT_EQ(b.settings.page, PAGE_SELECT_LANGUAGE);
        // Empties the global image cache before the second byte order, so both passes start alike.
        global_image_cache.clear();
    }
}

TEST_F(DatabaseFile, ThroughAPackageEntryWithItsByteOrderByte) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    DATABASE a;
    fill(a);
    BYTES body = write_db(a);
    // The package entry is a zero byte-order byte followed by the body. The data file opened from
    // the package is handed straight to get_from_data_device, which must get the same database.
    BYTES entry(1, 0);
    entry.insert(entry.end(), body.begin(), body.end());
    ASSERT_TRUE(write_file_bytes(dir.file("database.bin"), entry));
    {
        // The writing package is closed at the end of this scope, before it is opened again for
        // reading.
        PACKAGE package(&folder, "installer.pkg", true, 4096, true, false);
        ASSERT_NE(package.file, nullptr);
        ASSERT_TRUE(package.pack(&folder, "database.bin", nullptr, false, nullptr, 0));
    }
    PACKAGE package(&folder, "installer.pkg", false, 0, true, true);
    PACKAGE_DATA_FILE* file = package.open_data_file("database.bin", 0, 255);
    ASSERT_NE(file, nullptr);
    DATABASE b;
    EXPECT_TRUE(b.get_from_data_device(*file));
    package.close_data_file(&file);
    EXPECT_EQ(write_db(b), body);
}

TEST_F(DatabaseFile, OldVersionsReadWithTheirDefaults) {
    DATABASE src;
    fill(src);
    DATABASE reset;
    for (INT_S32 v = 1; v <= 18; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        init_dialog_style_sets();
        // The effect item writes the globals, so they are set just for the write. They are
        // restored at once, so the read shows whether this version stores them.
        dialog_effect_defaults = {0x0123, 111, 222, 0x33};
        BYTES bytes = write_old(src, v);
        dialog_effect_defaults = saved_effect;
        // Version 18 is current, so the old writer must match the real writer byte for byte; this
        // keeps the table in step with the format.
        if (v == 18) {
            dialog_effect_defaults = {0x0123, 111, 222, 0x33};
            EXPECT_EQ(bytes, write_db(src));
            dialog_effect_defaults = saved_effect;
        }
        DATABASE b;
        ASSERT_TRUE(read_db(b, bytes));
        // Expected value by version: stored when v >= from, the default otherwise. For example, at
        // v = 9 database_number expects pick(10, 77, 0), which gives 0.
        auto pick = [&](INT_S32 from, auto stored, auto absent) { return v >= from ? stored : absent; };
        EXPECT_EQ(b.database_number, pick(10, 77, 0));
        EXPECT_EQ(b.show_filenames, pick(2, 0, 1));
        EXPECT_EQ(b.show_filepaths, pick(3, 0, 1));
        // Exit and error sizes are stored in every version, in the {1, 3} row before 4 and in the
        // boxes from 4.
        EXPECT_EQ(b.exit.width, 250);
        EXPECT_EQ(b.error.height, 310);
        EXPECT_EQ(b.exit.x, pick(4, 1, -1));
        EXPECT_EQ(b.exit.can_drag, pick(4, 0, 1));
        EXPECT_EQ(b.dialog.can_drag, pick(4, 0, 1));
        EXPECT_EQ(b.file_select.width, pick(4, 500, -1));
        EXPECT_EQ(b.about.x, pick(4, 9, -1));
        EXPECT_EQ(b.patch.do_check, pick(13, 1, 0));
        EXPECT_STREQ(b.patch.dest_path_from_inst_loc, pick(13, "old", ""));
        EXPECT_EQ(dialog_effect_defaults.open_delay, pick(4, 111, saved_effect.open_delay));
        dialog_effect_defaults = saved_effect;
        EXPECT_EQ(b.progress_bar_animation_update_rate, pick(5, 40, 0));
        // Only equality is tested, since the default build stamp is not fixed here.
        EXPECT_EQ(b.build_stamp == 1234567890, v >= 8);
        EXPECT_EQ(b.check_desktop_size.width, pick(9, 1024, -1));
        ASSERT_EQ(b.installation_count, 2);
        EXPECT_STREQ(b.installations[0].default_path, pick(7, "$PROGRAMS/demo", ""));
        EXPECT_STREQ(b.installations[0].uninstaller_name, pick(9, "Demo", ""));
        EXPECT_EQ(b.installations[1].files[0].overwrite, pick(8, 2, 0));
        EXPECT_EQ(b.installations[1].files[0].switch_user, pick(18, 1, 0));
        // Platforms come back the same whether stored as one-byte codes (before 16) or as texts.
        EXPECT_STREQ(b.installations[1].files[0].platform.c_str(), "linux");
        EXPECT_STREQ(b.installations[1].files[1].platform.c_str(), "windows");
        EXPECT_STREQ(b.installations[1].shortcuts[0].platform.c_str(), "windows");
        ASSERT_EQ(b.language_count, 2);
        const INSTALL_LANGUAGE& l = b.languages[1];
        EXPECT_STREQ(l.text[LANGUAGE_NAME], "Deutsch");
        EXPECT_STREQ(l.text[PATH_ERROR_MSG], pick(17, "L1 S8", ""));
        EXPECT_STREQ(l.text[RELEASE_NOTES_TITLE], pick(15, "L1 S33", ""));
        EXPECT_STREQ(l.text[INITIALIZING_STRING], pick(3, "L1 S44", ""));
        EXPECT_STREQ(l.text[CHECK_DESKTOP_FAILED], pick(9, "L1 S60", ""));
        EXPECT_STREQ(l.text[PATCH_MSG], pick(14, "L1 S61", ""));
        // Slot 58 is stored in every version, so it keeps its text throughout.
        EXPECT_STREQ(l.text[NEW_FOLDER_MSG], "L1 S58");
        EXPECT_EQ(l.release_notes.lines, pick(15, 7, 0));
        EXPECT_EQ(l.readme.lines, 12);
        EXPECT_STREQ(b.skin.path, pick(11, "$APP/skins/blue", ""));
        EXPECT_EQ(b.installer_client_count, pick(12, 1, 0));
        EXPECT_EQ(b.settings.language, 1);
    }
}

TEST_F(DatabaseFile, Version5LanguageNameIsItsTitleAndOldPlatformCodes) {
    DATABASE src;
    fill(src);
    strcpy(src.languages[0].text[LANGUAGE_NAME], "ignored");
    strcpy(src.languages[0].text[LANGUAGE_TITLE], "Titled");
    // An empty platform is stored as code 0 before version 16 and must read back empty.
    src.installations[0].files[0].platform.set("");
    DATABASE b;
    // Version 5 stores no name slot, so the name is taken from the title.
    ASSERT_TRUE(read_db(b, write_old(src, 5)));
    EXPECT_STREQ(b.languages[0].text[LANGUAGE_NAME], "Titled");
    ASSERT_TRUE(read_db(b, write_old(src, 15)));
    EXPECT_STREQ(b.installations[0].files[0].platform.c_str(), "");
    EXPECT_STREQ(b.installations[1].files[1].platform.c_str(), "windows");
}

TEST_F(DatabaseFile, NoInstallationsMeansNoDisplayNamesAndLastMatchingLanguageWins) {
    DATABASE src;
    fill(src);
    // With no installations, each language stores no display names and reads back a null array.
    delete[] src.installations;
    src.installations = nullptr;
    src.installation_count = 0;
    // Both languages are now named "Deutsch" and language 1 is chosen, so the last matching
    // language wins.
    strcpy(src.languages[0].text[LANGUAGE_NAME], "Deutsch");
    BYTES bytes = write_db(src);
    DATABASE b;
    ASSERT_TRUE(read_db(b, bytes));
    EXPECT_EQ(b.languages[0].installation_names, nullptr);
    EXPECT_EQ(b.settings.language, 1);
    // No language matches, so the selection falls back to language 0.
    strcpy(src.default_language_name, "none");
    ASSERT_TRUE(read_db(b, write_db(src)));
    EXPECT_EQ(b.settings.language, 0);
}

TEST_F(DatabaseFile, LongTextsAreCutAndTheRestSkipped) {
    DATABASE src;
    fill(src);
    BYTES bytes = write_db(src);
    // Rewrite with a 1500-character version text by hand.
    DATABASE probe;
    fill(probe);
    // A four-character marker lets the version text be found by its 4-byte length 4 followed by
    // its characters.
    strcpy(probe.application.version, "@@@@");
    BYTES marked = write_db(probe);
    size_t at = 0;
    for (size_t i = 0; i + 8 <= marked.size(); ++i)
        if (memcmp(&marked[i], "\x04\0\0\0@@@@", 8) == 0) at = i;
    ASSERT_NE(at, 0u);
    BYTES longer(marked.begin(), marked.begin() + static_cast<long>(at));
    INT_U32 n = 1500;
    // The new length 1500 is copied in the host's byte order, the same way the unswapped device
    // wrote the old one.
    longer.insert(longer.end(), reinterpret_cast<unsigned char*>(&n), reinterpret_cast<unsigned char*>(&n) + 4);
    longer.insert(longer.end(), 1500, 'x');
    longer.insert(longer.end(), marked.begin() + static_cast<long>(at) + 8, marked.end());
    DATABASE b;
    ASSERT_TRUE(read_db(b, longer));
    // The reader keeps 1023 characters and skips the other 477. build_number and the installations
    // after it are still read from the right place.
    EXPECT_EQ(strlen(b.application.version), 1023u);
    EXPECT_EQ(b.application.build_number, 345);
    EXPECT_EQ(b.installation_count, 2);
}

TEST_F(DatabaseFile, RecordTextsAreHeldByLengthAndWhole) {
    // 32,767 file records with short texts: the database in memory stays
    // within a few times its stored size.
    DATABASE src;
    fill(src);
    INSTALLATION& in = src.installations[0];
    delete[] in.files;
    // 32767 is the largest count an INT_S16 can hold.
    in.file_count = 32767;
    in.files = new INSTALL_FILE[in.file_count];
    for (INT_S32 i = 0; i < in.file_count; ++i) {
        INSTALL_FILE& f = in.files[i];
        f.src_name.set(("file" + std::to_string(i) + ".dat").c_str());
        f.dest_path_from_inst_loc.set("$APP/data");
        f.packed_name.set(("p" + std::to_string(i)).c_str());
    }
    std::string long_path = "$APP/" + std::string(1500, 'd');
    in.files[0].dest_path_from_inst_loc.set(long_path.c_str());
    BYTES bytes = write_db(src);

    // Heap in use is measured around the read only, so the limit applies to what reading
    // allocates.
    struct mallinfo2 before = mallinfo2();
    std::unique_ptr<DATABASE> b(new DATABASE);
    ASSERT_TRUE(read_db(*b, bytes));
    struct mallinfo2 after = mallinfo2();
    // Allocators that do not report (the sanitizers') leave both at 0.
    if (after.uordblks > before.uordblks) {
        // Allowance is eight times the stored size.
        EXPECT_LT(after.uordblks - before.uordblks, 8 * bytes.size()) << "stored " << bytes.size() << " bytes";
    }
    // A file record must stay small, because 32,767 of them are held at once.
    EXPECT_LT(sizeof(INSTALL_FILE), 256u);
    ASSERT_EQ(b->installations[0].file_count, 32767);
    EXPECT_STREQ(b->installations[0].files[32766].src_name, "file32766.dat");
    // A long folder text is kept whole: cut, it would name another folder.
    EXPECT_EQ(std::string(b->installations[0].files[0].dest_path_from_inst_loc), long_path);
    EXPECT_EQ(write_db(*b), bytes);
}

TEST_F(DatabaseFile, DamagedFilesFailCleanly) {
    DATABASE src;
    fill(src);
    BYTES bytes = write_db(src);

    // Every cut fails; records held are whole ones and nothing leaks.
    for (size_t n = 0; n < bytes.size(); n += (n < 1000 ? 1 : 331)) {
        DATABASE b;
        BYTES cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_FALSE(read_db(b, cut)) << n;
        // After a failed read, any installation still held has its full file and shortcut counts,
        // so half-read records are not kept.
        for (int i = 0; i < b.installation_count; ++i) {
            EXPECT_EQ(b.installations[i].file_count, src.installations[i].file_count);
            EXPECT_EQ(b.installations[i].shortcut_count, 1);
        }
        EXPECT_LE(b.language_count, 2);
        global_image_cache.clear();
    }

    // A newer version, and version 0, are refused.
    for (unsigned char version : {19, 255, 0}) {
        BYTES v = bytes;
        v[0] = version;
        DATABASE b;
        EXPECT_FALSE(read_db(b, v)) << int(version);
    }

    // Counts that the rest of the file cannot hold are refused before
    // anything is allocated, and negative counts too.
    BYTES tail_only = write_old(src, 18);
    DATABASE empty;
    BYTES minimal = write_db(empty);
    // Offset from the end: client count 2, skin path 4, language count 2 and installation count 2
    // bytes.
    const size_t count_at = minimal.size() - 2 - 4 - 2 - 2; // installations, languages, skin, clients
    // -1 is negative, 32767 is more than the file could hold, and 3 needs more bytes than the
    // eight left after the count.
    for (INT_S16 count : {INT_S16(-1), INT_S16(32767), INT_S16(3)}) {
        BYTES m = minimal;
        memcpy(&m[count_at], &count, 2);
        DATABASE b;
        EXPECT_FALSE(read_db(b, m)) << count;
        EXPECT_EQ(b.installations, nullptr);
        EXPECT_EQ(b.installation_count, 0);
        // The installation count goes back to 0 and the same bad value goes into the language
        // count.
        memcpy(&m[count_at], "\0\0", 2);
        memcpy(&m[count_at + 2], &count, 2);
        EXPECT_FALSE(read_db(b, m)) << count;
        EXPECT_EQ(b.languages, nullptr);
    }
    // A string length beyond the end.
    {
        BYTES m = minimal;
        // The skin path's 4-byte length field, set far past the end of the data.
        const size_t skin_at = minimal.size() - 2 - 4;
        INT_U32 huge = 0x7FFFFFFF;
        memcpy(&m[skin_at], &huge, 4);
        DATABASE b;
        EXPECT_FALSE(read_db(b, m));
    }
    // A failing writer stops at once.
    MEMORY_DEVICE d;
    // The device fails once more than 3000 bytes would be written. The writer must return false
    // and must not go past the limit.
    d.limit = 3000;
    EXPECT_FALSE(src.put_to_data_device(d));
    EXPECT_LE(d.bytes.size(), 3000u);
}

TEST_F(DatabaseFile, OneLanguageOneInstallationOpensOnTheOptionsPage) {
    DATABASE src;
    BYTES bytes;
    {
        DATABASE one;
        one.installations = new INSTALLATION[1];
        one.installation_count = 1;
        // Zero-length arrays give a complete installation with no files or shortcuts.
        one.installations[0].files = new INSTALL_FILE[0];
        one.installations[0].shortcuts = new INSTALL_SHORTCUT[0];
        one.languages = new INSTALL_LANGUAGE[1];
        one.language_count = 1;
        // One zero-filled display name, for the single installation.
        one.languages[0].installation_names = new char[1][DATABASE_TEXT_SIZE]();
        bytes = write_db(one);
    }
    DATABASE b;
    ASSERT_TRUE(read_db(b, bytes));
    // With one language and one installation, the language page is skipped.
    EXPECT_EQ(b.settings.page, PAGE_SELECT_OPTIONS);
}

// The fuzz seeds: a minimal and a full "database.bin" entry, byte-order byte
// first. VEXO_WRITE_DATABASE_SEEDS=1 writes them again.
TEST_F(DatabaseFile, FuzzSeedsReadBack) {
    // Seed files are kept in the "database" folder of the fuzz corpus.
    const std::string dir = std::string(VEXO_FUZZ_CORPUS) + "/database/";
    DATABASE minimal, full;
    fill(full);
    const std::pair<const char*, DATABASE*> seeds[] = {{"minimal.bin", &minimal}, {"full.bin", &full}};
    for (const auto& seed : seeds) {
        BYTES entry(1, 0);
        BYTES body = write_db(*seed.second);
        entry.insert(entry.end(), body.begin(), body.end());
        // When the variable is set, the seeds are rewritten from the current writer before they
        // are read.
        if (getenv("VEXO_WRITE_DATABASE_SEEDS")) {
            ASSERT_TRUE(write_file_bytes(dir + seed.first, entry));
        }
        BYTES stored = read_file_bytes(dir + seed.first);
        ASSERT_FALSE(stored.empty()) << seed.first;
        DATABASE b;
        // The leading byte-order byte is stripped before the body is read.
        ASSERT_TRUE(read_db(b, BYTES(stored.begin() + 1, stored.end()))) << seed.first;
        EXPECT_EQ(b.installation_count, seed.second->installation_count);
    }
}
