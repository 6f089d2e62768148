// Package entries opened as data files through a temporary copy.
#include "foundation/package_data_file.h"

#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/last_error.h"
#include "foundation/package.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

// Each test gets its own temporary home and directory. SetUp packs a five-byte file as
// database.bin into p.pkg with 16-byte blocks; the file's leading 0 is its byte-order byte. SetUp
// also records where $TEMP points, so tests can count the temporary copies left there.
class PackageDataFileTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER folder;
    std::string temp_path;

    void SetUp() override {
        ASSERT_TRUE(folder.set_native(dir.path().c_str()));
        FOLDER temp;
        ASSERT_TRUE(temp.set("$TEMP"));
        temp_path = temp.path;
        ASSERT_TRUE(write_file_bytes(dir.file("db.src"), BYTES{0, 7, 0, 0, 0}));
        PACKAGE p(&folder, "p.pkg", true, 16, false, false);
        ASSERT_TRUE(p.pack(&folder, "db.src", "database.bin", false, nullptr, 0));
    }
    std::set<std::string> temp_files() {
        std::set<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(temp_path)) names.insert(e.path().filename().string());
        return names;
    }
    BYTES entry(PACKAGE& p, const char* name) {
        // The entry is extracted to entry.out. On failure the helper returns two marker bytes that
        // no expected content equals, so the comparison fails visibly.
        if (!p.extract(&folder, "entry.out", name, nullptr, 0)) return BYTES{0xDE, 0xAD};
        return read_file_bytes(dir.file("entry.out"));
    }
};

TEST_F(PackageDataFileTest, ReadingAnEntryLeavesThePackageUnchanged) {
    BYTES before = read_file_bytes(dir.file("p.pkg"));
    for (bool read_only : {true, false}) {
        PACKAGE p(&folder, "p.pkg", false, 0, true, read_only);
        // Mode 0 reads. With DATA_FILE_ORDER_BYTE the entry's first byte sets the byte order and
        // is not counted as data, so five stored bytes give a length of 4 and the int32 7.
        PACKAGE_DATA_FILE* f = p.open_data_file("database.bin", 0, DATA_FILE_ORDER_BYTE);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(temp_files().size(), 1u);
        EXPECT_EQ(f->length(), 4) << "the entry's first byte is its byte-order byte";
        INT_S32 value = 0;
        ASSERT_TRUE(f->read_int32(value));
        EXPECT_EQ(value, 7);
        // Closing deletes the temporary copy and nulls the caller's pointer.
        p.close_data_file(&f);
        EXPECT_EQ(f, nullptr);
        EXPECT_TRUE(temp_files().empty());
    }
    // Neither the read-only nor the writable open rewrote the package.
    EXPECT_EQ(read_file_bytes(dir.file("p.pkg")), before);
}

TEST_F(PackageDataFileTest, MissingEntryForReadingFailsAndLeavesNoCopy) {
    PACKAGE p(&folder, "p.pkg", false, 0, false, true);
    EXPECT_EQ(p.open_data_file("nothing.bin", 0, DATA_FILE_ORDER_BYTE), nullptr);
    EXPECT_EQ(p.open_data_file("nothing.bin", 0, 0), nullptr);
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(PackageDataFileTest, WritingAMissingEntryAddsIt) {
    struct CASE {
        INT_U8 order;
        BYTES expected;
    } cases[] = {{0, BYTES{'a', 'b', 'c'}}, {DATA_FILE_ORDER_BYTE, BYTES{0, 'a', 'b', 'c'}}};
    for (const CASE& c : cases) {
        for (bool cached : {false, true}) {
            PACKAGE p(&folder, "p.pkg", false, 0, cached, false);
            // Each round uses its own name, such as new0u or new1c, so every round adds a fresh
            // entry.
            std::string name = "new" + std::to_string(c.order) + (cached ? "c" : "u");
            // Mode 1 creates a missing entry; it is packed into the package when the file is
            // closed.
            PACKAGE_DATA_FILE* f = p.open_data_file(name.c_str(), 1, c.order);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->write("abc", 3), 3);
            p.close_data_file(&f);
            EXPECT_TRUE(temp_files().empty());
            PACKAGE_ENTRY e;
            ASSERT_TRUE(p.find_entry(name.c_str(), &e));
            EXPECT_EQ(e.size, c.expected.size());
            EXPECT_EQ(entry(p, name.c_str()), c.expected);
        }
    }
}

TEST_F(PackageDataFileTest, UpdateAppendsAndReplacesTheEntry) {
    {
        PACKAGE p(&folder, "p.pkg", false, 0, false, false);
        // Mode 2 opens for update at the end of the content; tell() is 4 because the order byte is
        // not counted.
        PACKAGE_DATA_FILE* f = p.open_data_file("database.bin", 2, DATA_FILE_ORDER_BYTE);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->tell(), 4);
        ASSERT_TRUE(f->write_int32(9));
        // Until the close, readers of the package see the old content.
        EXPECT_EQ(entry(p, "database.bin"), (BYTES{0, 7, 0, 0, 0}));
        p.close_data_file(&f);
        // After the close the entry holds the old five bytes followed by the appended 9, written
        // little-endian.
        EXPECT_EQ(entry(p, "database.bin"), (BYTES{0, 7, 0, 0, 0, 9, 0, 0, 0}));
    }
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(PackageDataFileTest, TwoOpenEntriesGetTheirOwnCopies) {
    PACKAGE p(&folder, "p.pkg", false, 0, true, false);
    PACKAGE_DATA_FILE* a = p.open_data_file("database.bin", 0, DATA_FILE_ORDER_BYTE);
    PACKAGE_DATA_FILE* b = p.open_data_file("other.bin", 1, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each open file gets its own temporary name, so two entries open at once do not share a copy.
    EXPECT_STRNE(a->temp_name, b->temp_name);
    EXPECT_EQ(temp_files().size(), 2u);
    p.close_data_file(&a);
    p.close_data_file(&b);
    EXPECT_TRUE(temp_files().empty());
    PACKAGE_DATA_FILE* none = nullptr;
    // Closing a null file pointer is accepted and does nothing.
    p.close_data_file(&none);
}

TEST_F(PackageDataFileTest, WritableEntryOfAReadOnlyPackageIsRefused) {
    BYTES before = read_file_bytes(dir.file("p.pkg"));
    {
        PACKAGE p(&folder, "p.pkg", false, 0, true, true);
        // Modes 1 and 2 are both refused on a read-only package. The data-file open sets
        // ERROR_PACKAGE_OPEN_APPEND, and the package bytes stay as they were.
        for (INT_S32 mode : {1, 2}) {
            EXPECT_EQ(p.open_data_file("database.bin", mode, DATA_FILE_ORDER_BYTE), nullptr) << mode;
            EXPECT_EQ(last_error_code, ERROR_PACKAGE_OPEN_APPEND);
            EXPECT_EQ(p.open_text_file("notes.txt", mode, false), nullptr) << mode;
        }
        EXPECT_TRUE(temp_files().empty());
    }
    EXPECT_EQ(read_file_bytes(dir.file("p.pkg")), before);
}

}  // namespace

namespace {

TEST_F(PackageDataFileTest, AnEntryThatCannotBeCopiedOutIsNotUpdatedFromAPartOfIt) {
    BYTES forty(40);
    for (size_t i = 0; i < forty.size(); ++i) forty[i] = static_cast<unsigned char>(i);
    ASSERT_TRUE(write_file_bytes(dir.file("big.src"), forty));
    {
        PACKAGE p(&folder, "d.pkg", true, 16, false, false);
        ASSERT_TRUE(p.pack(&folder, "big.src", "big", false, nullptr, 0));
    }
    // The first block's link (after the byte-order byte, header, root and the
    // 23-byte entry record) now points past the end of the file.
    BYTES damaged = read_file_bytes(dir.file("d.pkg"));
    ASSERT_GT(damaged.size(), 82u);
    // These four bytes are the first block's next link, stored little-endian; the new value lies
    // far past the end of the file.
    damaged[78] = 0xF0;
    damaged[79] = 0xFF;
    damaged[80] = 0xFF;
    damaged[81] = 0x7F;
    ASSERT_TRUE(write_file_bytes(dir.file("d.pkg"), damaged));
    {
        PACKAGE p(&folder, "d.pkg", false, 0, false, false);
        // Update, read and text update all fail, because the entry's chain cannot be read to its
        // end. The damaged package is left byte for byte as it was, and no temporary copy remains.
        EXPECT_EQ(p.open_data_file("big", 2, 0), nullptr);
        EXPECT_EQ(p.open_data_file("big", 0, 0), nullptr);
        PACKAGE_TEXT_FILE* text = p.open_text_file("big", 2, false);
        EXPECT_EQ(text, nullptr);
        if (text) p.close_text_file(&text);
    }
    EXPECT_EQ(read_file_bytes(dir.file("d.pkg")), damaged);
    EXPECT_TRUE(temp_files().empty());
}

} // namespace
