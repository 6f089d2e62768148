/*
 * Checks page_tool area and page records against exact byte layouts, covering how they are
 * written, how they are read back under a chosen design version, and which fields each version
 * carries. read sets the global ptm_design_version for one read, restores it and reports how many
 * bytes were consumed, while written serializes a record into a fresh memory device. A page's
 * background is stored as a position in the app's image list, while older versions name it by file
 * and the read creates the image entry.
 */
#include "design_bytes.h"
#include "foundation/memory_device.h"
#include "page_tool/app_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// get_from_data_device consults the global ptm_design_version. It is restored before returning, on
// failure too, so the version never leaks into later tests. The device position gives the number
// of bytes consumed.
template <typename T>
bool read(T& record, int version, const std::vector<unsigned char>& bytes, size_t* used = nullptr) {
    INT_U16 saved = ptm_design_version;
    ptm_design_version = static_cast<INT_U16>(version);
    MEMORY_DATA_DEVICE device(bytes);
    bool ok = record.get_from_data_device(device);
    ptm_design_version = saved;
    if (used) *used = device.position;
    return ok;
}

// A failed put fails the test, and the bytes written so far are still returned.
template <typename T>
std::vector<unsigned char> written(T& record) {
    MEMORY_DATA_DEVICE out;
    EXPECT_TRUE(record.put_to_data_device(out));
    return out.bytes;
}

} // namespace

TEST(AreaRecords, ResetAndRoundTrip) {
    WM_PTM_AREA_INFO area;
    // A fresh area is 800 by 600 with user_value -1 and no name.
    EXPECT_EQ(area.width, 800);
    EXPECT_EQ(area.height, 600);
    EXPECT_EQ(area.user_value, -1);
    EXPECT_EQ(area.name, nullptr);
    // An empty name is written as an empty string and reads back as no name at all.
    area.set_name("");
    area.x = 3;
    area.user_value = 9;
    area.set_page_count(1);
    area.pages[0].page_id = 0x1234;
    area.pages[0].set_name("Start");
    area.pages[0].page_setting = 2;
    area.pages[0].title.set("Hi");
    // Without a design the background is written as -1.
    DESIGN_BYTES d;
    // The expected layout is the name, two 16-bit positions, width, height, the 32-bit user value
    // and the page count. Each page then holds its id, name, background, setting, title and object
    // count.
    d.str("").u16(3).u16(0).u16(800).u16(600).u32(9).u32(1);
    d.u32(0x1234).str("Start").u32(0xFFFFFFFF).u32(2).str("Hi").u32(0);
    EXPECT_EQ(written(area), d.b);

    WM_PTM_AREA_INFO back;
    ASSERT_TRUE(read(back, 27, d.b));
    EXPECT_EQ(back.name, nullptr);
    EXPECT_EQ(back.x, 3);
    EXPECT_EQ(back.user_value, 9);
    ASSERT_EQ(back.page_count, 1);
    EXPECT_STREQ(back.pages[0].name, "Start");
    EXPECT_STREQ(back.pages[0].title.text, "Hi");
}

TEST(AreaRecords, VersionsEightToSeventeenEndWithTwoBytes) {
    DESIGN_BYTES d;
    d.str("A").u16(0).u16(0).u16(10).u16(10).u32(0).u32(0).u8(7).u8(7);
    for (int v : {8, 12, 17, 18}) {
        WM_PTM_AREA_INFO area;
        size_t used = 0;
        ASSERT_TRUE(read(area, v, d.b, &used)) << v;
        // Versions 8 through 17 consume two extra bytes after the page count, while version 18
        // stops two bytes short of the end.
        EXPECT_EQ(used, v <= 17 ? d.b.size() : d.b.size() - 2) << v;
    }
    // Dropping the last of those two bytes makes a version 12 read fail.
    std::vector<unsigned char> cut(d.b.begin(), d.b.end() - 1);
    WM_PTM_AREA_INFO area;
    EXPECT_FALSE(read(area, 12, cut));
}

TEST(AreaRecords, BackgroundIsAPositionInTheImageList) {
    WM_PTM_APP_INFO app;
    for (int i = 0; i < 3; ++i) app.add_image();
    WM_PTM_PAGE_INFO page;
    page.background_image = app.images[2];
    std::vector<unsigned char> bytes = written(page);
    INT_S32 position = 0;
    // The four bytes at offset 8, after the page id and the empty name, hold the position 2.
    memcpy(&position, &bytes[8], 4);
    EXPECT_EQ(position, 2);
    ASSERT_TRUE(read(page, 27, bytes));
    EXPECT_EQ(page.background_image, app.images[2]);
    // Once image 2 is removed, the same bytes resolve to no background.
    ASSERT_TRUE(app.remove_image(2));
    ASSERT_TRUE(read(page, 27, bytes));
    EXPECT_EQ(page.background_image, nullptr);
}

TEST(AreaRecords, OlderPagesNameTheirBackgroundByFile) {
    WM_PTM_APP_INFO app;
    WM_PTM_PAGE_INFO page;
    page.title.set("kept");
    // The version 16 layout holds an id, a name, a background file name and an object count, with
    // no setting or title. Reading it adds one image, named Page 1a for id 0x1A, in the
    // $DATA/images folder.
    ASSERT_TRUE(read(page, 16, DESIGN_BYTES().u32(0x1A).str("P").str("bg.png").u32(0).b));
    ASSERT_EQ(app.image_count, 1);
    EXPECT_EQ(page.background_image, app.images[0]);
    EXPECT_STREQ(app.images[0]->name, "Page 1a");
    EXPECT_STREQ(app.images[0]->file_name, "bg.png");
    EXPECT_STREQ(app.images[0]->folder, "$DATA/images");
    // The setting is reset to 0, but the title is left as it was because this layout has none.
    EXPECT_EQ(page.page_setting, 0u);
    EXPECT_STREQ(page.title.text, "kept");  // no title in the file
    // An empty file name gives no background and adds no image.
    ASSERT_TRUE(read(page, 16, DESIGN_BYTES().u32(2).str("P").str("").u32(0).b));
    EXPECT_EQ(page.background_image, nullptr);
    EXPECT_EQ(app.image_count, 1);
}

TEST(AreaRecords, DamagedCountsFail) {
    WM_PTM_AREA_INFO area;
    // A page count of 0x7FFFFFFF or 0xFFFFFFFF is rejected, and the area keeps no pages.
    EXPECT_FALSE(read(area, 27, DESIGN_BYTES().str("").u16(0).u16(0).u16(0).u16(0).u32(0).u32(0x7FFFFFFF).b));
    EXPECT_FALSE(read(area, 27, DESIGN_BYTES().str("").u16(0).u16(0).u16(0).u16(0).u32(0).u32(0xFFFFFFFF).b));
    EXPECT_EQ(area.page_count, 0);
    WM_PTM_PAGE_INFO page;
    // An object count of 0x10000000 is rejected.
    EXPECT_FALSE(read(page, 27, DESIGN_BYTES().u32(1).str("").u32(0).u32(0).str("").u32(0x10000000).b));
    // Here the title is left out, so 0x80000000 is read in its place, and that read fails too.
    EXPECT_FALSE(read(page, 27, DESIGN_BYTES().u32(1).str("").u32(0).u32(0).u32(0x80000000).b));
    EXPECT_EQ(page.object_count, 0);
}
