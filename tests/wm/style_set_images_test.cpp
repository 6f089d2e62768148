/*
 * Checks how a style set fills its frame slots from the image cache. tiny_loader is installed as
 * image_cache_loader: it answers only names placed in known, with a 2 x 2 picture, and records
 * every name it is asked for in asked. The fixture resets both lists before each test, then
 * empties the global cache and restores the default flags afterwards, so every test starts with an
 * empty cache. Each test names the set with name_it, calls load_images, and then inspects the
 * frames, the cache's entries and their reference counts.
 */
#include "graphics/image_cache.h"
#include "graphics/skin_frame.h"
#include "wm/style_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Names the test loader knows; each is a 2 x 2 opaque picture.
std::set<std::string> known;
// Every name the loader was called with, misses included, in call order; tests use it to prove
// which suffixes were or were not tried.
std::vector<std::string> asked;

// Returning false for an unknown name is the only way a lookup fails here; with
// IMAGE_CACHE_NULL_ON_FAILURE the slot then stays null.
bool tiny_loader(IMAGE* image, FOLDER*, const char* name, INT_S16, INT_S16) {
    asked.push_back(name);
    if (!known.count(name)) return false;
    image->set_size(2, 2);
    // i / 2 picks the row and i % 2 the column, so i = 3 writes pixels[stride + 1], the
    // bottom-right pixel.
    for (int i = 0; i < 4; i++) image->pixels[i / 2 * image->stride + i % 2] = 0xFF123456;
    return true;
}

class StyleSetImages : public ::testing::Test {
protected:
    void SetUp() override {
        known.clear();
        asked.clear();
        image_cache_loader = tiny_loader;
        // Set again in TearDown so a test that changes the flags, as the look-up-only test does,
        // cannot carry its setting into the next test.
        style_set_image_flags = IMAGE_CACHE_NULL_ON_FAILURE;
    }
    void TearDown() override {
        // Clearing here keeps the entry count seen by cached() and the reference counts from
        // carrying over between tests.
        global_image_cache.clear();
        image_cache_loader = nullptr;
        style_set_image_flags = IMAGE_CACHE_NULL_ON_FAILURE;
    }
    // The entry pointer is dereferenced unchecked, so the image must still have an entry; the copy
    // test relies on an entry staying in the cache at a count of zero after its last user lets go.
    static INT_S16 refs(IMAGE* image) { return global_image_cache.entry_of(image)->reference_count; }
    static int cached() { return static_cast<int>(global_image_cache.entries.count); }
};

// The folder is set before the filename so load_images looks every name up under "$APP", the
// folder later read back from the cache entry.
void name_it(WM_STYLE_SET& s, const char* image_name) {
    strcpy(s.image_path, "$APP");
    s.set_image_filename(image_name);
}

} // namespace

TEST_F(StyleSetImages, SlotsTakeTheFramesTheirNamesFind) {
    // From these names exactly slots 0, 1, 11 and 31 are expected to fill; the loop checks every
    // other slot stays null.
    known = {"btn", "btn_up_left", "btn_up_mid", "btn_up_right", "btn_alternate", "btn_alt", "btn_more_over"};
    WM_STYLE_SET s;
    name_it(s, "btn");
    s.load_images();
    EXPECT_TRUE(s.has_images());
    for (int slot = 0; slot < STYLE_SET_FRAME_COUNT; slot++) {
        bool filled = slot == 0 || slot == 1 || slot == 11 || slot == 31;
        EXPECT_EQ(s.frames[slot] != nullptr, filled) << slot;
    }
    // Slot 1 is a three-piece frame; slot 11 prefers "_alternate".
    EXPECT_NE(s.frames[1]->piece(SKIN_MID_LEFT), nullptr);
    IMAGE* alternate = s.frames[11]->piece(SKIN_MID_MID);
    EXPECT_STREQ(global_image_cache.entry_of(alternate)->name, "btn_alternate");
    EXPECT_STREQ(global_image_cache.entry_of(alternate)->folder, "$APP");
    // "_alt" is never asked for when "_alternate" gives a picture.
    for (const std::string& n : asked) EXPECT_NE(n, "btn_alt");
    // With failures not remembered, the cache holds only the pictures found.
    EXPECT_EQ(cached(), 6);

    // The frames are freed and the cache cleared so the earlier "btn_alternate" entry cannot
    // answer; the second load must then fall back to "btn_alt" for slot 11.
    known.erase("btn_alternate");
    s.free_images();
    global_image_cache.clear();
    s.load_images();
    ASSERT_NE(s.frames[11], nullptr);
    EXPECT_STREQ(global_image_cache.entry_of(s.frames[11]->piece(SKIN_MID_MID))->name, "btn_alt");
}

// Each frame showing a picture holds one reference on its cache entry: copy builds new frames that
// share the same image, taking the count to 2, and freeing or destroying either set drops its
// share.
TEST_F(StyleSetImages, CopyShareAndFreeHandTheReferencesBack) {
    known = {"b", "b_down"};
    IMAGE* b = nullptr;
    {
        WM_STYLE_SET s;
        name_it(s, "b");
        s.load_images();
        b = s.frames[0]->piece(SKIN_MID_MID);
        EXPECT_EQ(refs(b), 1);

        WM_STYLE_SET t;
        t.copy(s);
        EXPECT_TRUE(t.has_images());
        ASSERT_NE(t.frames[2], nullptr);
        // Different frame objects but the same IMAGE pointer: frames are duplicated, pictures are
        // shared.
        EXPECT_NE(t.frames[0], s.frames[0]);
        EXPECT_EQ(t.frames[0]->piece(SKIN_MID_MID), b);
        EXPECT_EQ(refs(b), 2);

        s.free_images();
        EXPECT_FALSE(s.has_images());
        for (SKIN_FRAME* f : s.frames) EXPECT_EQ(f, nullptr);
        EXPECT_EQ(refs(b), 1);
        // t's destructor gives its references back.
    }
    EXPECT_EQ(refs(b), 0);

    // set_defaults frees the frames too.
    WM_STYLE_SET s;
    name_it(s, "b");
    s.load_images();
    EXPECT_EQ(refs(b), 1);
    s.set_defaults();
    EXPECT_EQ(refs(b), 0);
}

// With IMAGE_CACHE_LOOK_UP_ONLY the loader is never called and slots fill only from entries
// already cached; has_images is true even with every slot empty, so it reports that loading ran,
// not that anything was found.
TEST_F(StyleSetImages, LookUpOnlyFindsWhatTheCacheHolds) {
    known = {"x", "x_up"};
    style_set_image_flags = IMAGE_CACHE_LOOK_UP_ONLY;
    WM_STYLE_SET s;
    name_it(s, "x");
    s.load_images();
    EXPECT_TRUE(s.has_images());
    EXPECT_TRUE(asked.empty());
    for (SKIN_FRAME* f : s.frames) EXPECT_EQ(f, nullptr);

    // Getting "x_up" straight from the cache with flags 0 calls the loader once, which is the
    // single name the final check counts; the second load_images then finds it without another
    // call.
    IMAGE* held = global_image_cache.get("$APP", "x_up", -1, -1, 0);
    ASSERT_NE(held, nullptr);
    s.load_images();
    EXPECT_EQ(s.frames[0], nullptr);
    ASSERT_NE(s.frames[1], nullptr);
    EXPECT_EQ(s.frames[1]->piece(SKIN_MID_MID), held);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(StyleSetImages, NoOrOverlongImageNameLoadsNothing) {
    known = {"anything"};
    WM_STYLE_SET s;
    s.load_images();
    EXPECT_TRUE(s.has_images());
    EXPECT_TRUE(asked.empty());

    // Names that do not fit the name buffers are not looked up cut short.
    std::string long_name(251, 'n');
    known.insert(long_name);
    known.insert(long_name + "_up");
    name_it(s, long_name.c_str());
    s.load_images();
    EXPECT_TRUE(s.has_images());
    for (int slot = 0; slot < STYLE_SET_FRAME_COUNT; slot++) EXPECT_EQ(s.frames[slot] != nullptr, slot < 2) << slot;
    for (const std::string& n : asked) EXPECT_LT(n.size(), static_cast<size_t>(SKIN_FRAME_NAME_SIZE));
}
