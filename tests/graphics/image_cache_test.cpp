/*
 * Tests the image cache against a fake loader that serves a small table of named pictures, fills
 * them with a position-coded pattern and counts its calls. The fixture resets the table and
 * counter before each test and installs the fake as the cache's loader hook, clearing the hook
 * afterwards. Tests cover sharing and reference counts, sizes scaled from a loaded copy, failed
 * and look-up-only requests, private copies before modification, resizing and purging. They also
 * cover the saved list, whose expected bytes are rebuilt here field by field with little-endian
 * helpers, and the committed fuzz seeds, which must match the writer's output.
 */
#include "foundation/folder.h"
#include "graphics/image.h"
#include "graphics/image_cache.h"
#include "graphics/raw_image.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

// Pictures the fake loader knows, by name: their size on "disk".
std::map<std::string, std::pair<INT_S16, INT_S16>> pictures;
// Counts every call of fake_load, including calls for unknown names, so a test can tell a cache
// hit from a fresh read.
int loads = 0;

// Opaque colour whose low bytes hold x shifted left by 8 ORed with y, so each pixel records its
// own position: pattern(2, 2) is 0xFF000202. Scaling tests use this to see which source pixel
// landed where.
INT_U32 pattern(INT_S32 x, INT_S32 y) { return 0xFF000000u | static_cast<INT_U32>(x << 8 | y); }

// Ignores the folder argument. An unknown name fails after being counted. A known picture is
// filled at its table size and then scaled to the requested width and height with filtering off.
bool fake_load(IMAGE* image, FOLDER*, const char* name, INT_S16 width, INT_S16 height) {
    ++loads;
    auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    image->set_size(it->second.first, it->second.second);
    // Pixels are indexed through stride rather than width, since rows may be longer than the
    // visible width.
    for (INT_S32 y = 0; y < image->height; ++y)
        for (INT_S32 x = 0; x < image->width; ++x) image->pixels[y * image->stride + x] = pattern(x, y);
    image->scale(width, height, false);
    return true;
}

// Fixture owning one cache per test; the loader hook and the picture table are globals, so SetUp
// and TearDown reset them around each test.
class ImageCache : public ::testing::Test {
protected:
    IMAGE_CACHE cache;
    void SetUp() override {
        // Rebuilt each time because tests add names to the table, as the missing.png retry does.
        pictures = {{"logo.png", {64, 32}}, {"edge.png", {4, 6}}, {"corner.png", {3, 3}}};
        loads = 0;
        image_cache_loader = fake_load;
    }
    // Clears the global hook so no later test calls fake_load by accident.
    void TearDown() override { image_cache_loader = nullptr; }

    // Every request through this helper uses the "$APP" folder text.
    IMAGE* get(const char* name, INT_S16 w = -1, INT_S16 h = -1, INT_U8 flags = 0) {
        return cache.get("$APP", name, w, h, flags);
    }
    // Only for images that belong to this cache: entry_of gives null for a loose image, as the
    // purge test shows.
    INT_S16 refs(IMAGE* image) { return cache.entry_of(image)->reference_count; }
};

// Walks the cache's linked list from first to last. Each node's data holds an entry pointer as raw
// bytes, so it is copied out with memcpy instead of being cast. Tests take back() as the most
// recently added entry.
std::vector<IMAGE_CACHE_ENTRY*> entries_of(IMAGE_CACHE& cache) {
    std::vector<IMAGE_CACHE_ENTRY*> out;
    for (LLIST_NODE* n = cache.entries.first; n; n = n->next) {
        IMAGE_CACHE_ENTRY* e = nullptr;
        memcpy(&e, n->data, sizeof e);
        out.push_back(e);
    }
    return out;
}

// Compares dimensions, then only the visible pixels, each image read through its own stride, so
// padding and stride differences are ignored.
bool same_pixels(const IMAGE& a, const IMAGE& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (INT_S32 y = 0; y < a.height; ++y)
        for (INT_S32 x = 0; x < a.width; ++x)
            if (a.pixels[y * a.stride + x] != b.pixels[y * b.stride + x]) return false;
    return true;
}

} // namespace

TEST_F(ImageCache, SameKeySharesOneImageWithReferenceCounts) {
    IMAGE* a = get("logo.png");
    ASSERT_NE(a, nullptr);
    IMAGE* b = get("logo.png");
    EXPECT_EQ(a, b);
    EXPECT_EQ(refs(a), 2);
    // One loader call proves the second get was a cache hit.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(cache.original_width(a), 64);
    EXPECT_EQ(cache.original_height(a), 32);
    // Releasing one of two references leaves the entry listed with a count of 1.
    cache.release(cache.entry_of(b));
    EXPECT_EQ(refs(a), 1);
    EXPECT_EQ(cache.entries.count, 1);
    // add_reference hands back the same image pointer it was given.
    EXPECT_EQ(cache.add_reference(a), a);
    EXPECT_EQ(refs(a), 2);

    // Another folder text is another picture.
    IMAGE* other = cache.get("$ROOT0", "logo.png", -1, -1, 0);
    // The folder text is part of the key, so "$ROOT0" makes a separate entry and calls the loader
    // again.
    EXPECT_NE(other, a);
    EXPECT_EQ(loads, 2);
}

TEST_F(ImageCache, OtherSizeIsScaledFromTheLoadedCopy) {
    IMAGE* native = get("logo.png");
    ASSERT_NE(native, nullptr);
    IMAGE* small = get("logo.png", 32, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, native);
    EXPECT_EQ(loads, 1); // not read again
    EXPECT_EQ(small->width, 32);
    EXPECT_EQ(small->height, 16);
    // Both axes are halved, so pixel (1, 1) of the copy is expected to come from source pixel (2,
    // 2).
    EXPECT_EQ(small->pixels[1 * small->stride + 1], pattern(2, 2)); // nearest neighbour
    // A scaled entry still reports the size of the picture as loaded.
    EXPECT_EQ(cache.original_width(small), 64);
    EXPECT_EQ(cache.original_height(small), 32);
    // One native-size entry plus one 32x16 entry.
    EXPECT_EQ(cache.entries.count, 2);
    // Asking for the same size again returns the existing scaled entry.
    EXPECT_EQ(get("logo.png", 32, 16), small);

    // Flag 4 gives the native-size entry itself, even with other sizes cached.
    IMAGE* again = get("logo.png", 10, 10, IMAGE_CACHE_NATIVE_SIZE);
    EXPECT_EQ(again, native);
    // The native-size request added a reference to the native entry rather than making a new one.
    EXPECT_EQ(refs(native), 2);
}

TEST_F(ImageCache, RequestAtASizeLoadsTwiceWithoutACopy) {
    IMAGE* image = get("edge.png", 8, 12);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(loads, 2); // at its own size, then at the size asked for
    EXPECT_EQ(image->width, 8);
    IMAGE_CACHE_ENTRY* e = cache.entry_of(image);
    // The entry records both the loaded size and the size that was asked for.
    EXPECT_EQ(e->native_width, 4);
    EXPECT_EQ(e->native_height, 6);
    EXPECT_EQ(e->requested_width, 8);
}

TEST_F(ImageCache, LookUpOnlyAndMissingPictures) {
    // A look-up-only miss neither creates an entry nor calls the loader.
    EXPECT_EQ(get("logo.png", -1, -1, IMAGE_CACHE_LOOK_UP_ONLY), nullptr);
    EXPECT_EQ(cache.entries.count, 0);
    EXPECT_EQ(loads, 0);

    // Remembered as failed: the second request does not ask the disk.
    EXPECT_EQ(get("missing.png"), nullptr);
    // The failed load is still kept as an entry, and the caller holds a reference to it.
    ASSERT_EQ(cache.entries.count, 1);
    IMAGE_CACHE_ENTRY* failed = entries_of(cache)[0];
    EXPECT_EQ(failed->reference_count, 1);
    EXPECT_EQ(get("missing.png"), nullptr);
    // The repeat request takes another reference on the same failed entry.
    EXPECT_EQ(failed->reference_count, 2);
    EXPECT_EQ(loads, 1);

    // Flag 1: nothing is kept.
    EXPECT_EQ(get("gone.png", -1, -1, IMAGE_CACHE_NULL_ON_FAILURE), nullptr);
    // Still one entry: the failed gone.png was not kept.
    EXPECT_EQ(cache.entries.count, 1);
    // Flag 2 retries from the file.
    pictures["missing.png"] = {2, 2};
    // The reload refills the existing failed entry; its count reaching 3 shows no new entry was
    // made.
    IMAGE* found = get("missing.png", -1, -1, IMAGE_CACHE_RELOAD);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width, 2);
    EXPECT_EQ(failed->reference_count, 3);

    // With free_when_unreferenced set, the failed other_missing.png entry is not left in the list,
    // so the count stays 1.
    cache.free_when_unreferenced = 1;
    EXPECT_EQ(get("other_missing.png"), nullptr);
    EXPECT_EQ(cache.entries.count, 1);
}

TEST_F(ImageCache, FolderArgumentKeysByPortableText) {
    TEMP_HOME home;
    FOLDER app; // "$APP"
    char text[FOLDER_PATH_SIZE];
    app.get_portable_path(text);
    // An entry made from a FOLDER is keyed by the folder's portable path text, so a later request
    // using that text finds the same entry.
    IMAGE* by_folder = cache.get(&app, "corner.png", -1, -1, 0);
    ASSERT_NE(by_folder, nullptr);
    EXPECT_STREQ(cache.entry_of(by_folder)->folder, text);
    EXPECT_EQ(cache.get(text, "corner.png", -1, -1, 0), by_folder);

    // A folder text of IMAGE_CACHE_FOLDER_SIZE characters leaves no room for the terminator in the
    // field, and the request returns null.
    std::string long_text(IMAGE_CACHE_FOLDER_SIZE, 'a');
    EXPECT_EQ(cache.get(long_text.c_str(), "corner.png", -1, -1, 0), nullptr);
    // A null name returns null.
    EXPECT_EQ(cache.get("$APP", nullptr, -1, -1, 0), nullptr);
}

TEST_F(ImageCache, MakePrivateCopiesOnlyWhenShared) {
    IMAGE* native = get("logo.png");
    IMAGE* sized = get("logo.png", 32, 16);
    ASSERT_NE(sized, nullptr);

    // Held once and not the native copy: marked in place.
    IMAGE* mine = sized;
    // The image is held once and is not the native copy, so it is marked modified in place and the
    // pointer is unchanged.
    cache.make_private(&mine);
    EXPECT_EQ(mine, sized);
    EXPECT_TRUE(cache.entry_of(mine)->modified);
    // A modified entry is never found again.
    IMAGE* fresh = get("logo.png", 32, 16);
    EXPECT_NE(fresh, sized);

    // Shared: the user gets a copy; the other user keeps the shared entry.
    // (-1, -1) would match the newest entry of any size.
    IMAGE* other = get("logo.png", 64, 32);
    // An explicit 64x32 request matches the native entry and adds a second reference to it.
    ASSERT_EQ(other, native);
    IMAGE* recoloured = other;
    COLOUR red = 0xFFFF0000;
    // With two references, tinting makes a separate copy for this caller. The caller's reference
    // moves to the copy, so the native entry drops to 1.
    cache.tint_private(&recoloured, &red);
    EXPECT_NE(recoloured, native);
    EXPECT_EQ(refs(native), 1);
    EXPECT_EQ(refs(recoloured), 1);
    EXPECT_TRUE(cache.entry_of(recoloured)->modified);
    EXPECT_FALSE(cache.entry_of(native)->modified);
    // The shared entry's pixels are left untouched.
    EXPECT_EQ(native->pixels[0], pattern(0, 0));
    EXPECT_FALSE(same_pixels(*recoloured, *native));
    // The copy still reports the size of the picture it came from.
    EXPECT_EQ(cache.original_width(recoloured), 64);

    // A native-size entry held once is copied as well.
    IMAGE* native_mine = native;
    // Even though native is now held once, greyscaling it gives a new entry rather than changing
    // the native one.
    cache.greyscale_private(&native_mine);
    EXPECT_NE(native_mine, native);
}

TEST_F(ImageCache, ResizeSharesScalesOrCopies) {
    IMAGE* native = get("logo.png");
    IMAGE* image = native;
    // A -1 width leaves the pointer on the native entry, and no entry is added.
    cache.resize(&image, -1, 5, false);
    EXPECT_EQ(image, native);
    cache.resize(&image, 64, 32, false); // its requested size
    EXPECT_EQ(image, native);
    EXPECT_EQ(cache.entries.count, 1);

    // The native entry is never scaled: a copy is.
    cache.resize(&image, 16, 8, false);
    ASSERT_NE(image, native);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(native->width, 64);
    // The caller's reference moved to the scaled copy, leaving the native entry listed at zero.
    EXPECT_EQ(refs(native), 0);
    EXPECT_EQ(cache.entry_of(image)->requested_width, 16);
    // The copy records the new requested width and keeps the native width.
    EXPECT_EQ(cache.entry_of(image)->native_width, 64);

    // A private, unshared entry is scaled in place.
    IMAGE* before = image;
    cache.resize(&image, 20, 10, false);
    EXPECT_EQ(image, before);
    EXPECT_EQ(image->width, 20);

    // An entry of that size already there is shared.
    IMAGE* other = get("logo.png", 8, 4);
    IMAGE* mine = image;
    // An 8x4 entry already exists, so the caller is moved onto it: its count becomes 2 and the
    // private entry's drops to 0.
    cache.resize(&mine, 8, 4, false);
    EXPECT_EQ(mine, other);
    EXPECT_EQ(refs(other), 2);
    EXPECT_EQ(refs(before), 0);

    // force_copy leaves the original untouched.
    IMAGE* forced = other;
    // With force_copy, a new entry is scaled and the shared 8x4 entry keeps its size.
    cache.resize(&forced, 2, 2, true);
    EXPECT_NE(forced, other);
    EXPECT_EQ(other->width, 8);
}

// A new entry made from a picture someone holds is scaled straight from it:
// pixels and image fields as a whole copy scaled afterwards would have them.
TEST_F(ImageCache, SizesMadeFromAHeldPictureEqualACopyScaled) {
    // Saved because the loop changes the global no_filter; it is restored after the loop.
    const INT_U8 saved_no_filter = no_filter;
    // The sizes cover a shrink, an enlargement, extreme aspect ratios in both directions, a single
    // pixel and a zero width.
    const INT_S16 sizes[][2] = {{16, 8}, {100, 50}, {64, 5}, {3, 32}, {1, 1}, {0, 7}};
    // 2 filter settings × 6 sizes × 2 paths gives 24 runs.
    for (INT_U8 filter_off : {0, 1})
        for (const auto& size : sizes)
            for (bool by_resize : {true, false}) {
                SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << (filter_off ? " nearest" : " filtered")
                                                << (by_resize ? " resize" : " get"));
                no_filter = filter_off;
                // A fresh cache for each run, so no sized entry from an earlier run can be shared.
                IMAGE_CACHE local;
                IMAGE* native = local.get("$APP", "logo.png", -1, -1, 0);
                ASSERT_NE(native, nullptr);
                IMAGE* image = native;
                if (by_resize) {
                    // The extra reference keeps the native picture held, so resize has to make the
                    // new size from it.
                    local.add_reference(native);
                    local.resize(&image, size[0], size[1], false);
                } else {
                    image = local.get("$APP", "logo.png", size[0], size[1], 0);
                    if (!image) image = &entries_of(local).back()->image; // an empty picture is not handed out
                }
                ASSERT_NE(image, native);
                IMAGE expected;
                expected = *native;
                // Filtering is on in the reference copy exactly when no_filter is 0, matching the
                // setting the cache saw.
                expected.scale(size[0], size[1], filter_off == 0);
                EXPECT_EQ(image->width, expected.width);
                EXPECT_EQ(image->height, expected.height);
                // The buffer layout, dirty rectangle and clip edges must all match, not just the
                // pixels.
                EXPECT_EQ(image->stride, expected.stride);
                EXPECT_EQ(image->max_width, expected.max_width);
                EXPECT_EQ(image->dirty_x0, expected.dirty_x0);
                EXPECT_EQ(image->dirty_x1, expected.dirty_x1);
                EXPECT_EQ(image->dirty_y0, expected.dirty_y0);
                EXPECT_EQ(image->dirty_y1, expected.dirty_y1);
                EXPECT_EQ(image->clip_x1, expected.clip_x1);
                EXPECT_EQ(image->clip_y1, expected.clip_y1);
                EXPECT_TRUE(same_pixels(*image, expected));
                EXPECT_EQ(native->width, 64);
                EXPECT_EQ(local.entry_of(image)->requested_width, size[0]);
                EXPECT_EQ(local.entry_of(image)->native_width, 64);
            }
    no_filter = saved_no_filter;
}

TEST_F(ImageCache, PurgeFreesUnusedAndMarksUsed) {
    IMAGE* used = get("logo.png");
    IMAGE* unused = get("edge.png");
    cache.release(cache.entry_of(unused));
    // The purge frees edge.png, which has no references, and marks logo.png, which is still held.
    cache.purge();
    ASSERT_EQ(cache.entries.count, 1);
    IMAGE_CACHE_ENTRY* e = cache.entry_of(used);
    EXPECT_TRUE(e->delete_when_unreferenced);
    // Marked entries are not found.
    EXPECT_EQ(get("logo.png", -1, -1, IMAGE_CACHE_LOOK_UP_ONLY), nullptr);
    // Releasing the last reference to a marked entry removes it from the list.
    cache.release(e);
    EXPECT_EQ(cache.entries.count, 0);
    // Releasing nothing is harmless.
    cache.release(nullptr);
    IMAGE loose;
    // An image never handed out by the cache has no entry, and add_reference refuses it with null.
    EXPECT_EQ(cache.entry_of(&loose), nullptr);
    EXPECT_EQ(cache.add_reference(&loose), nullptr);
    // A null image reports width 0.
    EXPECT_EQ(cache.original_width(nullptr), 0);
}

// --- the saved list ---

namespace {

// Writes the low byte first: 0x0203 becomes 03 02, and -1 becomes FF FF.
void put16(BYTES& b, INT_S16 v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(static_cast<INT_U16>(v) >> 8));
}
// Writes four bytes, lowest first.
void put32(BYTES& b, INT_U32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Builds one version-2 entry in the order the tests expect: the folder text zero-padded to
// IMAGE_CACHE_FOLDER_SIZE bytes, a 32-bit name length, the name without a terminator, requested
// width and height, native width and height, then the image's own serialised bytes.
BYTES list_entry(const std::string& folder, const std::string& name, INT_S16 rw, INT_S16 rh, INT_S16 nw,
                 INT_S16 nh, const IMAGE& image) {
    BYTES b(folder.begin(), folder.end());
    b.resize(IMAGE_CACHE_FOLDER_SIZE, 0);
    put32(b, static_cast<INT_U32>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    put16(b, rw);
    put16(b, rh);
    put16(b, nw);
    put16(b, nh);
    MEMORY_DEVICE raw;
    // put_to_data_device is called through a cast because the image is taken by const reference.
    const_cast<IMAGE&>(image).put_to_data_device(raw);
    b.insert(b.end(), raw.bytes.begin(), raw.bytes.end());
    return b;
}

// A list starts with a version byte followed by a 32-bit entry count.
BYTES list_head(INT_U8 version, INT_S32 count) {
    BYTES b = {version};
    put32(b, static_cast<INT_U32>(count));
    return b;
}

} // namespace

TEST_F(ImageCache, SavedListIsByteForByteAndSkipsModifiedEntries) {
    IMAGE* a = get("corner.png");
    IMAGE* b = get("edge.png", 2, 3);
    IMAGE* c = get("logo.png", 4, 4);
    // c becomes modified, so the writer leaves it out and the head counts 2 entries.
    cache.make_private(&c);
    ASSERT_TRUE(a && b && c);

    MEMORY_DEVICE out;
    ASSERT_TRUE(cache.put_to_data_device(out));
    BYTES expected = list_head(2, 2);
    // corner.png was asked for at its own size, so its requested and native sizes are both 3x3.
    BYTES ea = list_entry("$APP", "corner.png", 3, 3, 3, 3, *a);
    BYTES eb = list_entry("$APP", "edge.png", 2, 3, 4, 6, *b);
    expected.insert(expected.end(), ea.begin(), ea.end());
    expected.insert(expected.end(), eb.begin(), eb.end());
    EXPECT_EQ(out.bytes, expected);

    IMAGE_CACHE read;
    MEMORY_DEVICE in(out.bytes);
    ASSERT_TRUE(read.get_from_data_device(in));
    std::vector<IMAGE_CACHE_ENTRY*> got = entries_of(read);
    ASSERT_EQ(got.size(), 2u);
    for (IMAGE_CACHE_ENTRY* e : got) {
        // Entries read back start with no references, and each image points back to its entry.
        EXPECT_EQ(e->reference_count, 0);
        EXPECT_EQ(e->image.cache_entry, e);
    }
    // The list order is kept on reading, so the second entry is edge.png.
    EXPECT_STREQ(got[1]->name, "edge.png");
    EXPECT_EQ(got[1]->native_width, 4);
    EXPECT_TRUE(same_pixels(got[1]->image, *b));

    MEMORY_DEVICE again;
    ASSERT_TRUE(read.put_to_data_device(again));
    // Writing the read-back cache gives the same bytes again.
    EXPECT_EQ(again.bytes, out.bytes);

    // Found without loading, as the style sets look them up.
    IMAGE* hit = read.get("$APP", "edge.png", 2, 3, IMAGE_CACHE_LOOK_UP_ONLY);
    EXPECT_EQ(hit, &got[1]->image);
}

TEST_F(ImageCache, SwappedListReadsBack) {
    get("corner.png");
    MEMORY_DEVICE out;
    // With swap_bytes set, multibyte fields are written high byte first.
    out.swap_bytes = 1;
    ASSERT_TRUE(cache.put_to_data_device(out));
    // Byte 0 is the version and bytes 1 to 4 are the count, so a big-endian count of 1 puts the 1
    // at index 4.
    EXPECT_EQ(out.bytes[4], 1); // count 1, big-endian
    IMAGE_CACHE read;
    MEMORY_DEVICE in(out.bytes);
    in.swap_bytes = 1;
    ASSERT_TRUE(read.get_from_data_device(in));
    ASSERT_EQ(read.entries.count, 1);
    EXPECT_EQ(entries_of(read)[0]->requested_width, 3);
    // In the 3x3 picture, index 4 is pixel (1, 1).
    EXPECT_EQ(entries_of(read)[0]->image.pixels[4], pattern(1, 1));
}

TEST_F(ImageCache, FolderFieldIsTerminatedAndRewrittenZeroFilled) {
    IMAGE tiny;
    tiny.set_size(1, 1);
    BYTES list = list_head(2, 1);
    BYTES entry = list_entry("$APP", "x.png", 1, 1, 1, 1, tiny);
    // Text after the terminator, and no terminator at the end of the field.
    memset(&entry[10], 'q', IMAGE_CACHE_FOLDER_SIZE - 10);
    list.insert(list.end(), entry.begin(), entry.end());
    IMAGE_CACHE read;
    MEMORY_DEVICE in(list);
    ASSERT_TRUE(read.get_from_data_device(in));
    IMAGE_CACHE_ENTRY* e = entries_of(read)[0];
    // The folder text stops at the first terminator.
    EXPECT_STREQ(e->folder, "$APP");
    MEMORY_DEVICE out;
    ASSERT_TRUE(read.put_to_data_device(out));
    BYTES expected = list_head(2, 1);
    BYTES clean = list_entry("$APP", "x.png", 1, 1, 1, 1, tiny);
    expected.insert(expected.end(), clean.begin(), clean.end());
    // On writing, the field after the text is zero-filled again, so no 'q' bytes survive.
    EXPECT_EQ(out.bytes, expected);
}

TEST_F(ImageCache, BadListEntriesAreRefusedKeepingEarlierOnes) {
    IMAGE tiny;
    tiny.set_size(1, 1);
    BYTES good = list_entry("$APP", "a.png", 1, 1, 1, 1, tiny);
    // An entry with a zeroed folder, the given name length and 64 name bytes; the longer lengths
    // claim more bytes than follow.
    auto with_name_length = [&](INT_S32 length) {
        BYTES e(IMAGE_CACHE_FOLDER_SIZE, 0);
        put32(e, static_cast<INT_U32>(length));
        e.resize(e.size() + 64, 'n');
        return e;
    };
    BYTES cut = good;
    // Dropping the last two bytes ends the list partway through the pixel data.
    cut.resize(cut.size() - 2);
    BYTES big_image = good;
    big_image[big_image.size() - 8] = 0xFF; // width 0x7FFF... beyond the bytes left
    big_image[big_image.size() - 7] = 0x7F;
    struct CASE {
        const char* what;
        BYTES second;
    } cases[] = {
        {"negative name length", with_name_length(-5)},
        {"name longer than the rest", with_name_length(1000)},
        {"name above 32767", with_name_length(40000)},
        {"cut inside the pixels", cut},
        {"image beyond the bytes left", big_image},
        {"folder cut short", BYTES(100, 'x')},
    };
    for (const CASE& c : cases) {
        // The head claims two entries; only the first is valid.
        BYTES list = list_head(2, 2);
        list.insert(list.end(), good.begin(), good.end());
        list.insert(list.end(), c.second.begin(), c.second.end());
        IMAGE_CACHE read;
        MEMORY_DEVICE in(list);
        // The reader reports failure but keeps the entry it read before the bad one.
        EXPECT_FALSE(read.get_from_data_device(in)) << c.what;
        EXPECT_EQ(read.entries.count, 1) << c.what;
    }
    // A count of 0 or less, and an empty device.
    for (INT_S32 count : {0, -3}) {
        IMAGE_CACHE read;
        MEMORY_DEVICE in(list_head(2, count));
        // A count of zero or below reads as success with nothing added.
        EXPECT_TRUE(read.get_from_data_device(in));
        EXPECT_EQ(read.entries.count, 0);
    }
    IMAGE_CACHE read;
    MEMORY_DEVICE nothing;
    // A device with no bytes, not even a version byte, fails.
    EXPECT_FALSE(read.get_from_data_device(nothing));
}

TEST_F(ImageCache, LoadingAListPurgesFirst) {
    IMAGE* held = get("logo.png");
    IMAGE* unused = get("corner.png");
    cache.release(cache.entry_of(unused));
    // Even an empty list purges first, as the checks below show.
    MEMORY_DEVICE in(list_head(2, 0));
    ASSERT_TRUE(cache.get_from_data_device(in));
    // corner.png had no users and is gone; logo.png is marked.
    ASSERT_EQ(cache.entries.count, 1);
    EXPECT_EQ(entries_of(cache)[0], cache.entry_of(held));
    EXPECT_TRUE(cache.entry_of(held)->delete_when_unreferenced);
}

TEST_F(ImageCache, OldListsCarryAFolderRecord) {
    TEMP_HOME home;
    FOLDER app;
    MEMORY_DEVICE record;
    ASSERT_TRUE(app.put_to_data_device(record));
    char text[FOLDER_PATH_SIZE];
    app.get_portable_path(text);

    IMAGE tiny;
    tiny.set_size(1, 1);
    // In a version-1 list, a folder record written by FOLDER takes the place of the fixed folder
    // field after the head.
    BYTES list = list_head(1, 1);
    list.insert(list.end(), record.bytes.begin(), record.bytes.end());
    BYTES rest = list_entry("", "old.png", 1, 1, 1, 1, tiny);
    // The entry continues from its name length, so the built entry's folder field is skipped.
    list.insert(list.end(), rest.begin() + IMAGE_CACHE_FOLDER_SIZE, rest.end());
    IMAGE_CACHE read;
    MEMORY_DEVICE in(list);
    ASSERT_TRUE(read.get_from_data_device(in));
    ASSERT_EQ(read.entries.count, 1);
    // The folder text comes from the record's portable path.
    EXPECT_STREQ(entries_of(read)[0]->folder, text);
    EXPECT_STREQ(entries_of(read)[0]->name, "old.png");
}

TEST_F(ImageCache, SaveStopsAtTheFirstFailedWrite) {
    get("corner.png");
    // Each limit cuts the output at a different point, from the first byte to well inside the
    // entry.
    for (long limit : {0L, 3L, 100L, 2060L}) {
        MEMORY_DEVICE out;
        out.limit = limit;
        // Each cut makes the save fail and leaves the device's error flag set.
        EXPECT_FALSE(cache.put_to_data_device(out)) << limit;
        EXPECT_TRUE(out.error) << limit;
    }
}

// Seeds of the list fuzz target: a byte-order byte for the reader, then a list.
TEST_F(ImageCache, CommittedSeedsMatchTheWriter) {
    get("corner.png");
    get("edge.png", 2, 3);
    MEMORY_DEVICE two;
    ASSERT_TRUE(cache.put_to_data_device(two));
    MEMORY_DEVICE swapped;
    swapped.swap_bytes = 1;
    ASSERT_TRUE(cache.put_to_data_device(swapped));
    BYTES empty = list_head(2, 0);
    // The first 2100 bytes of the two-entry list make a truncated seed.
    BYTES cut(two.bytes.begin(), two.bytes.begin() + 2100);
    struct SEED {
        const char* name;
        INT_U8 order;
        BYTES bytes;
    } seeds[] = {
        {"two_entries.bin", 0, two.bytes},
        {"two_entries_swapped.bin", 1, swapped.bytes},
        {"empty.bin", 0, empty},
        {"cut_short.bin", 0, cut},
    };
    std::string dir = std::string(VEXO_FUZZ_CORPUS) + "/image_cache/";
    // Setting VEXO_UPDATE_SEEDS rewrites the seed files before the comparison; otherwise the
    // committed files must match the current writer.
    bool update = getenv("VEXO_UPDATE_SEEDS") != nullptr;
    for (SEED& s : seeds) {
        // The leading byte tells the fuzz reader which byte order the list uses.
        s.bytes.insert(s.bytes.begin(), s.order);
        if (update) {
            ASSERT_TRUE(write_file_bytes(dir + s.name, s.bytes));
        }
        EXPECT_EQ(read_file_bytes(dir + s.name), s.bytes) << s.name;
    }
}
