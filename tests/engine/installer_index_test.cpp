/*
 * Tests save_installer_index and load_installer_index, which keep the database in "installer.idx"
 * inside its data folder as a single byte-order byte followed by the database's stored form. fill
 * gives a DATABASE distinctive values in many parts. stored_form serialises a database into a
 * MEMORY_DEVICE, in native or swapped order. Comparing stored forms checks every written field at
 * once. The three tests cover a round trip, reading an index written in the other byte order, and
 * the failure cases.
 */
#include "engine/installer_index.h"

#include "engine/database.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

// Each value differs from a default, so a field the writer or reader drops shows up as a mismatch
// in the stored forms.
void fill(DATABASE& db) {
    db.database_number = 4242;
    db.window = {800, 600, 0, 1};
    db.file_select = {7, 8, 500, 400, 1, 0};
    strcpy(db.default_language_name, "Deutsch");
    db.title_style.set_name("title");
    db.icons[3].init(2, 1);
    db.icons[3].pixels[1] = 0xFF102030;
    db.build_stamp = 1234567890;
    db.installations = new INSTALLATION[1];
    db.installation_count = 1;
    INSTALLATION& in = db.installations[0];
    in.name.set("Full");
    in.default_path.set("$PROGRAMS/demo");
    in.files = new INSTALL_FILE[1];
    in.file_count = 1;
    in.files[0].src_name.set("readme.txt");
    in.files[0].packed_name.set("p0");
    in.files[0].platform.set("linux");
    db.languages = new INSTALL_LANGUAGE[2];
    db.language_count = 2;
    const char* names[2] = {"English", "Deutsch"};
    for (int i = 0; i < 2; ++i) {
        INSTALL_LANGUAGE& l = db.languages[i];
        // Every slot gets a text of its own, "L<language> S<slot>", and then the LANGUAGE_NAME
        // slot is overwritten with the real name.
        for (int s = 0; s < LANGUAGE_SLOT_COUNT; ++s) snprintf(l.text[s], DATABASE_TEXT_SIZE, "L%d S%d", i, s);
        strcpy(l.text[LANGUAGE_NAME], names[i]);
        // One shown name per installation, matching installation_count of 1.
        l.installation_names = new char[1][DATABASE_TEXT_SIZE];
        strcpy(l.installation_names[0], "Full");
    }
    strcpy(db.skin.path, "$APP/skins/blue");
}

// Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's fatal assertions only compile in
// functions that return void.
BYTES stored_form(DATABASE& db, bool swap) {
    MEMORY_DEVICE d;
    d.swap_bytes = swap;
    EXPECT_TRUE(db.put_to_data_device(d));
    return d.bytes;
}

// Both members live for the whole test, so each test has its own home and scratch folder.
class InstallerIndex : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
};

TEST_F(InstallerIndex, IsTheOrderByteThenTheDatabaseAndReadsBackTheSameFields) {
    DATABASE a;
    fill(a);
    a.data_folder = FOLDER(dir.path().c_str());
    ASSERT_TRUE(save_installer_index(&a));

    BYTES expected = stored_form(a, false);
    // The index is the order byte 0 followed by the unswapped stored form, byte for byte.
    expected.insert(expected.begin(), 0);
    EXPECT_EQ(read_file_bytes(dir.file("installer.idx")), expected);

    DATABASE b;
    b.data_folder = a.data_folder;
    ASSERT_TRUE(load_installer_index(&b));
    // Re-serialising the loaded copy and comparing it covers every stored field. The checks below
    // spot-check nested records.
    EXPECT_EQ(stored_form(b, false), stored_form(a, false));
    EXPECT_EQ(b.database_number, 4242);
    ASSERT_EQ(b.installation_count, 1);
    EXPECT_STREQ(b.installations[0].files[0].src_name.c_str(), "readme.txt");
    ASSERT_EQ(b.language_count, 2);
    // The expected "L1 S61" is what fill wrote into slot PATCH_MSG of language 1.
    EXPECT_STREQ(b.languages[1].text[PATCH_MSG], "L1 S61");
    // fill never sets settings.language. The expected 1 is the index of "Deutsch", which is
    // default_language_name.
    EXPECT_EQ(b.settings.language, 1);
    EXPECT_EQ(b.icons[3].pixels[1], 0xFF102030u);
}

TEST_F(InstallerIndex, AnIndexWrittenInTheOtherByteOrderReadsTheSame) {
    DATABASE a;
    fill(a);
    BYTES swapped = stored_form(a, true);
    // The leading 1 marks the swapped stream that follows, and the load must give the same
    // database as native order.
    swapped.insert(swapped.begin(), 1);
    ASSERT_TRUE(write_file_bytes(dir.file("installer.idx"), swapped));

    DATABASE b;
    b.data_folder = FOLDER(dir.path().c_str());
    ASSERT_TRUE(load_installer_index(&b));
    EXPECT_EQ(stored_form(b, false), stored_form(a, false));
}

TEST_F(InstallerIndex, MissingDamagedAndUnwritableIndexesFail) {
    DATABASE db;
    db.data_folder = FOLDER(dir.path().c_str());
    // The folder is still empty, so there is no index to load.
    EXPECT_FALSE(load_installer_index(&db));

    // cut short in the middle of the database
    DATABASE a;
    fill(a);
    BYTES cut = stored_form(a, false);
    // Halving the stored form ends the file partway through the database records, after a valid
    // order byte.
    cut.resize(cut.size() / 2);
    cut.insert(cut.begin(), 0);
    ASSERT_TRUE(write_file_bytes(dir.file("installer.idx"), cut));
    EXPECT_FALSE(load_installer_index(&db));

    // a folder that does not exist takes no index
    a.data_folder = FOLDER((dir.path() + "/missing").c_str());
    EXPECT_FALSE(save_installer_index(&a));
    // A null database fails for both calls rather than being dereferenced.
    EXPECT_FALSE(load_installer_index(nullptr));
    EXPECT_FALSE(save_installer_index(nullptr));
}

} // namespace
