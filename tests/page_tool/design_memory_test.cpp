// Memory taken while a design is read. This suite replaces the global
// allocation operators with counting ones, so it stands alone.
#include "design_bytes.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "page_tool/app_info.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

size_t live_bytes = 0;
size_t peak_bytes = 0;

// Each block carries its size in front of it.
const size_t HEADER = 16;

void* counted_alloc(size_t size) {
    unsigned char* p = static_cast<unsigned char*>(std::malloc(size + HEADER));
    if (!p) return nullptr;
    *reinterpret_cast<size_t*>(p) = size;
    live_bytes += size;
    if (live_bytes > peak_bytes) peak_bytes = live_bytes;
    return p + HEADER;
}

void counted_free(void* block) {
    if (!block) return;
    unsigned char* p = static_cast<unsigned char*>(block) - HEADER;
    live_bytes -= *reinterpret_cast<size_t*>(p);
    std::free(p);
}

void* counted_new(size_t size) {
    void* p = counted_alloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(size_t size) { return counted_new(size); }
void* operator new[](size_t size) { return counted_new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

namespace {

typedef std::vector<unsigned char> BYTES;

// A version-27 design file whose one page holds objects nested `levels`
// deep, every level's count as large as the bytes left after it allow,
// padded with zeros to `size` bytes. *first is where the first record starts.
BYTES greedy_design(size_t size, int levels, size_t* first) {
    WM_PTM_APP_INFO app;
    app.add_area();
    app.areas[0].add_page();
    MEMORY_DATA_DEVICE record;
    EXPECT_TRUE(app.put_to_data_device(record));
    WM_PTM_OBJECT_INFO object;
    MEMORY_DATA_DEVICE one;
    EXPECT_TRUE(object.put_to_data_device(one));

    DESIGN_BYTES d;
    d.u8(0).u16(PTM_DESIGN_VERSION).u8(0);
    // The page's object count closes the record.
    d.b.insert(d.b.end(), record.bytes.begin(), record.bytes.end() - 4);
    *first = d.b.size() + 4;
    for (int level = 0; level < levels; ++level) {
        d.u32(static_cast<INT_U32>((size - d.b.size() - 4) / PTM_OBJECT_MIN_BYTES));
        // The record up to its child count.
        d.b.insert(d.b.end(), one.bytes.begin(), one.bytes.end() - 4);
    }
    d.u32(0);
    if (d.b.size() < size) d.zeros(size - d.b.size());
    return d.b;
}

// A design whose page holds a chain `levels` deep, every record on it with
// two more siblings after it.
void chain_design(WM_PTM_APP_INFO& app, int levels) {
    app.add_area();
    app.areas[0].add_page();
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    for (int i = 0; i < 3; ++i) page.add_object(PTM_TYPE_SCRIPT);
    WM_PTM_OBJECT_INFO* at = &page.objects[0];
    for (int level = 1; level < levels; ++level) {
        for (int i = 0; i < 3; ++i) at->add_child(PTM_TYPE_SCRIPT);
        at->children[2].user_data = static_cast<INT_U32>(level);
        at = &at->children[0];
    }
}

} // namespace

// However deep the counts nest, the records made before they are read stay
// in proportion to the file: read from a file and read as a bare record.
TEST(DesignMemory, NestedCountsTakeMemoryInProportionToTheFile) {
    const size_t size = 256 * 1024;
    size_t first = 0;
    const BYTES file = greedy_design(size, PTM_MAX_OBJECT_DEPTH - 1, &first);
    ASSERT_EQ(file.size(), size);
    TEMP_DIR dir;
    ASSERT_TRUE(write_file_bytes(dir.file("d.bin"), file));
    FOLDER folder(dir.path().c_str());
    {
        WM_PTM_APP_INFO app;
        peak_bytes = live_bytes;
        const size_t before = live_bytes;
        app.load(&folder, "d.bin", nullptr);
        EXPECT_LT(peak_bytes - before, 64 * size);
    }
    {
        // The same records from the page's first object on.
        MEMORY_DATA_DEVICE device;
        device.bytes = file;
        device.position = first;
        WM_PTM_OBJECT_INFO object;
        peak_bytes = live_bytes;
        const size_t before = live_bytes;
        object.get_from_data_device(device);
        EXPECT_LT(peak_bytes - before, 64 * size);
    }
}

// Records still to come at every level leave valid files whole.
TEST(DesignMemory, DeepChainsWithSiblingsAtEveryLevelReadBack) {
    WM_PTM_APP_INFO app;
    chain_design(app, PTM_MAX_OBJECT_DEPTH);
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    ASSERT_TRUE(app.save(&folder, "d.bin", 0));
    MEMORY_DATA_DEVICE saved;
    ASSERT_TRUE(app.put_to_data_device(saved));
    app.clear();
    ASSERT_TRUE(app.load(&folder, "d.bin", nullptr));
    const WM_PTM_OBJECT_INFO* at = &app.areas[0].pages[0].objects[0];
    for (int level = 1; level < PTM_MAX_OBJECT_DEPTH; ++level) {
        ASSERT_EQ(at->child_count, 3);
        EXPECT_EQ(at->children[2].user_data, static_cast<INT_U32>(level));
        at = &at->children[0];
    }
    MEMORY_DATA_DEVICE again;
    ASSERT_TRUE(app.put_to_data_device(again));
    EXPECT_EQ(again.bytes, saved.bytes);
}
