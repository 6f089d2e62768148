/*
 * Tests the page-object layer, where a WM_PAGE_BASE subclass handed to page_base_request becomes a
 * screen's page. It also tests the splash screen, built either from pictures in memory or from a
 * picture file. Test pages append build, refresh and delete lines to the shared events vector,
 * which each fixture clears, so a test can compare the whole order of those calls at once. Splash
 * tests end through splash_done, which counts its calls, requests page id 77 on screen 0 and
 * returns done_answer. A test can then see both when the splash finished and what the frame
 * reported afterwards.
 */
#include "wm/page_base.h"

#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "graphics/raw_image.h"
#include "test_support.h"

#include "wm/splash.h"
#include "wm/wm_system.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Log of page hooks in call order, shared by every test in the file and cleared by the fixtures'
// constructors.
std::vector<std::string> events;

// Page that logs build, refresh and deletion under its name, and whose tick returns whatever the
// test stores in tick_answer.
class PLAIN_PAGE : public WM_PAGE_BASE {
public:
    std::string name;
    int tick_answer = 0;
    explicit PLAIN_PAGE(const char* n) : name(n) {}
    ~PLAIN_PAGE() override { events.push_back("delete " + name); }
    void build(WM_SYSTEM* s) override {
        // Compares the system handed in with the global wm_system, so a mismatch shows up inside
        // the logged string and fails the events comparison.
        events.push_back("build " + name + (s == wm_system ? "" : " (wrong system)"));
        // On the 40 by 30 harness the box is 20 by 15, so pixels (0,0) to (19,14) are green and
        // (20,15) is not.
        add_object(new TEST_BOX(0, 0, screen_width() / 2, screen_height() / 2, 0xFF00FF00), false);
    }
    int tick() override { return tick_answer; }
    void refresh() override { events.push_back("refresh " + name); }
};

class SYSTEM_PAGE : public PLAIN_PAGE {
public:
    using PLAIN_PAGE::PLAIN_PAGE;
    // Only this hook is overridden; the first test expects no "build sys" line, so build is not
    // called for this page.
    void build_with_system(WM_SYSTEM*) override { events.push_back("build_with_system " + name); }
};

struct PageObjects : ::testing::Test {
    // A 40 by 30 window with one screen, which is screens[0] below.
    WM_HARNESS h{40, 30, 1};
    WM_MANAGER* screen = h.wm().screens[0];
    PageObjects() { events.clear(); }
};

TEST_F(PageObjects, BuildCallsTheOverriddenHookOnly) {
    // The last argument becomes the page's type_id, which the later tests compare as the entry's
    // page id.
    page_base_request(new PLAIN_PAGE("plain"), -1, &h.wm(), 1, false, 7);
    // The frame applies the pending request, and that is when build runs.
    h.frame();
    EXPECT_EQ(events, std::vector<std::string>{"build plain"});
    // The page's object covers the top-left quarter of the screen.
    EXPECT_EQ(h.pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(h.pixel(19, 14), 0xFF00FF00u);
    EXPECT_NE(h.pixel(20, 15), 0xFF00FF00u);

    events.clear();
    page_base_request(new SYSTEM_PAGE("sys"), 0, &h.wm(), 1, false, 8);
    h.wm().switch_pages(0);
    // Switching first refreshes the current page, then builds the new one; the plain page was
    // requested with keep 1, so both entries stay in history.
    EXPECT_EQ(events, (std::vector<std::string>{"refresh plain", "build_with_system sys"}));
    EXPECT_EQ(screen->count, 2);
}

TEST_F(PageObjects, TheSamePageAgainReplacesTheEntryAndDeletesTheFirstObject) {
    page_base_request(new PLAIN_PAGE("first"), -1, &h.wm(), 1, false, 3);
    h.frame();
    // Same type id 3 as the current page: on the switch the first page object is refreshed,
    // deleted and replaced, so only one entry remains.
    page_base_request(new PLAIN_PAGE("second"), -1, &h.wm(), 1, false, 3);
    events.clear();
    h.wm().switch_pages(0);
    EXPECT_EQ(events, (std::vector<std::string>{"refresh first", "delete first", "build second"}));
    EXPECT_EQ(screen->count, 1);

    // Another id stacks; a reset deletes every page object.
    page_base_request(new PLAIN_PAGE("third"), -1, &h.wm(), 1, false, 4);
    h.wm().switch_pages(0);
    EXPECT_EQ(screen->count, 2);
    events.clear();
    // The reset refreshes the current page, then deletes the page objects in history order, oldest
    // first.
    screen->reset();
    EXPECT_EQ(events, (std::vector<std::string>{"refresh third", "delete second", "delete third"}));
}

TEST_F(PageObjects, TickAndEventTrampolinesReachTheCurrentPage) {
    // With no current page object, both trampolines return 0.
    EXPECT_EQ(page_base_tick(), 0);
    EXPECT_EQ(page_base_handle_event(1, 2, 3), 0);
    PLAIN_PAGE* page = new PLAIN_PAGE("ticking");
    page_base_request(page, -1, &h.wm(), 1, true, 5);
    EXPECT_EQ(page->type_id, 5u);
    // The screen argument is stored as given, -1 included.
    EXPECT_EQ(page->screen, -1);
    EXPECT_EQ(page->system, &h.wm());
    h.frame();
    page->tick_answer = WM_RESULT_QUIT;
    // The frame returns what the current page's tick returns.
    EXPECT_EQ(h.frame(), WM_RESULT_QUIT);

    // A request for a screen that does not exist deletes the page handed over.
    events.clear();
    // The harness has one screen, so screen 3 does not exist; the page is deleted at once and is
    // never built.
    page_base_request(new PLAIN_PAGE("nowhere"), 3, &h.wm(), 1, false, 6);
    EXPECT_EQ(events, std::vector<std::string>{"delete nowhere"});
    // Asking for the pending object again keeps it alive.
    PLAIN_PAGE* again = new PLAIN_PAGE("again");
    page_base_request(again, 0, &h.wm(), 1, false, 9);
    // Requesting the pending object a second time must not delete it as a replaced request; events
    // keeps its single line until the switch builds it.
    page_base_request(again, 0, &h.wm(), 1, false, 9);
    EXPECT_TRUE(events.size() == 1);
    h.wm().switch_pages(0);
    EXPECT_EQ(events.back(), "build again");
}

// ---- splash pages

int done_calls = 0;
// What splash_done returns; the fixtures and tests set it to choose what the frame reports once
// the splash ends.
int done_answer = 0;
const char* next_page = "after";
// Build function of the page that splash_done requests. It adds a blue 4 by 4 box at the origin,
// which shows that this page replaced the splash.
void build_next(WM_SYSTEM* system) {
    system->current_screen->add_child(new TEST_BOX(0, 0, 4, 4, 0xFF0000FF), false);
}
int splash_done() {
    ++done_calls;
    // The request is made only while wm_system is set; the tests look for page id 77 in the
    // current or the pending entry.
    if (wm_system) wm_system->request_page(0, build_next, nullptr, const_cast<char*>(next_page), nullptr, 1, 77,
                                           nullptr);
    return done_answer;
}

struct Splash : ::testing::Test {
    WM_HARNESS h{64, 48, 1, 0};
    WM_MANAGER* screen = h.wm().screens[0];
    Splash() {
        done_calls = 0;
        done_answer = WM_RESULT_SWITCH;
    }
    // One picture of a colour.
    static void fill(SPLASH_PICTURE& p, INT_S16 w, INT_S16 hgt, COLOUR c) {
        // Sets the size and fills the whole picture with one colour; flags, offset and box stay as
        // the test sets them.
        p.picture.set_size(w, hgt);
        p.picture.clear(&c, true);
    }
};

TEST_F(Splash, PicturesAreComposedByTheirEdgeFlags) {
    const COLOUR grey = 0xFF404040, red = 0xFFFF0000, green = 0xFF00FF00, box = 0xFFFFFF00;
    SPLASH_PICTURE pictures[3];
    fill(pictures[0], 6, 4, red);
    pictures[0].flags = SPLASH_RIGHT | SPLASH_BOTTOM;
    pictures[0].offset = 10;
    fill(pictures[1], 5, 5, green);
    pictures[1].flags = SPLASH_LEFT | SPLASH_TOP;
    pictures[1].offset = 10;
    pictures[1].box = box;
    fill(pictures[2], 4, 2, red);
    // The sixth argument, 2, is the display time that the next test measures as 2000 ms.
    splash_show_images(&h.wm(), pictures, 3, &grey, splash_done, 2, 0, 0);
    h.frame();
    // Right and bottom: 11 columns and 11 rows stay free beyond the picture.
    EXPECT_EQ(h.pixel(47, 33), red);
    EXPECT_EQ(h.pixel(52, 36), red);
    EXPECT_EQ(h.count(53, 0, 63, 47, grey), 11 * 48);
    EXPECT_EQ(h.count(0, 37, 63, 47, grey), 64 * 11);
    // Left and top start at the offset; the box reaches one pixel beyond.
    EXPECT_EQ(h.pixel(10, 10), green);
    EXPECT_EQ(h.pixel(14, 14), green);
    EXPECT_EQ(h.pixel(15, 15), box);
    EXPECT_EQ(h.pixel(9, 9), grey);
    // No flags: centred.
    EXPECT_EQ(h.pixel(30, 23), red);
    EXPECT_EQ(h.pixel(29, 23), grey);
    EXPECT_EQ(h.pixel(33, 24), red);
    EXPECT_EQ(h.pixel(34, 24), grey);
}

TEST_F(Splash, EndsAtTheFirstTickMoreThanItsTimeAfterTheFirst) {
    SPLASH_PICTURE picture;
    fill(picture, 8, 8, 0xFFFFFFFF);
    // The last argument, 450, later shows up as the transition duration.
    splash_show_images(&h.wm(), &picture, 1, nullptr, splash_done, 2, 0, 450);
    h.frame(); // the splash shows
    h.advance(10);
    h.frame(); // first tick: the display time starts
    const INT_U32 start = h.now();
    h.set_time(start + 1000);
    h.frame();
    h.set_time(start + 2000);
    h.frame();
    EXPECT_EQ(done_calls, 0);
    EXPECT_EQ(h.pixel(31, 23), 0xFFFFFFFFu);
    h.set_time(start + 2001);
    // Nothing ends at start+2000; at start+2001 the splash ends, so more than 2000 ms must pass
    // after the first tick.
    EXPECT_EQ(h.frame(), WM_RESULT_SWITCH);
    EXPECT_EQ(done_calls, 1);
    // Once finished, the splash image is cleared to width 0.
    EXPECT_EQ(splash_image.width, 0);
    EXPECT_EQ(h.wm().transition_duration, 450u);
    // The callback's request was applied in the same frame: page 77 is current and its blue box is
    // drawn.
    EXPECT_EQ(screen->current_entry().page_id, 77u);
    EXPECT_EQ(h.pixel(0, 0), 0xFF0000FFu);
}

int progress_calls = 0;
void count_progress() { ++progress_calls; }

TEST_F(Splash, APressEndsItAtTheNextTick) {
    SPLASH_PICTURE picture;
    fill(picture, 8, 8, 0xFFFFFFFF);
    progress_calls = 0;
    splash_set_progress_callback(count_progress);
    splash_show_images(&h.wm(), &picture, 1, nullptr, splash_done, 30, 0, 0);
    // The first frame shows the splash, the second is its first tick and the third is the only
    // progress report.
    h.frames(3);
    // The first tick starts the clock; every later one reports progress.
    EXPECT_EQ(progress_calls, 1);
    h.mouse_move(1, 1);
    h.mouse_down(1);
    // A press alone does not end the splash; the release does, in the next frame.
    h.frame();
    EXPECT_EQ(done_calls, 0);
    h.mouse_up(1);
    h.frame();
    EXPECT_EQ(done_calls, 1);
    // It ends once, even when the callback shows nothing new.
    done_answer = 0;
    h.frames(3);
    EXPECT_EQ(done_calls, 1);
}

TEST_F(Splash, AMissingPictureCallsTheCallbackAtOnce) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    done_answer = WM_RESULT_CROSS_FADE;
    // The temporary folder is empty, so the file is missing; the callback runs at once, its answer
    // is returned and no fade-in is set.
    EXPECT_EQ(splash_show_image(&h.wm(), &folder, "no_such_picture.png", splash_done, 2, 300, 0, false),
              WM_RESULT_CROSS_FADE);
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(h.wm().fade_in_first_page, 0);
    // Only the callback's own request waits.
    EXPECT_EQ(screen->pending.page_id, 77u);
}

// A picture file; the clock steps on each read so that the fade runs.
struct SplashFile : ::testing::Test {
    static void SetUpTestSuite() {
        // The builtin fonts are started once for the whole suite, because the caption test draws
        // text.
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }
    TEMP_DIR dir;
    FOLDER folder{dir.path().c_str()};
    WM_HARNESS h{64, 48, 1};
    SplashFile() {
        done_calls = 0;
        done_answer = 0;
        IMAGE picture;
        picture.set_size(10, 6);
        const COLOUR magenta = 0xFFFF00FF;
        picture.clear(&magenta, true);
        // Each test starts with a 10 by 6 magenta PNG in its own temporary folder.
        DATA_FILE* file = data_file_open(&folder, "logo.png", DATA_FILE_WRITE, 0, false);
        EXPECT_TRUE(file && image_write_png(picture, file));
        data_file_close(&file);
    }
};

TEST_F(SplashFile, ThePictureFadesInCentredWithItsCaption) {
    const COLOUR white = 0xFFFFFFFF;
    splash_set_caption(-1, 2, "A caption longer than it may be", &white, -1, 8, 8);
    // The caption is cut to its first 24 characters.
    EXPECT_STREQ(splash_caption_text(), "A caption longer than it");
    splash_set_caption(2, 36, "Hi", &white, -1, 8, 8);
    // The 120 becomes the transition duration, and a fade-in of the first page is set.
    splash_show_image(&h.wm(), &folder, "logo.png", splash_done, 1, 120, 0, false);
    EXPECT_EQ(h.wm().fade_in_first_page, 1);
    EXPECT_EQ(h.wm().transition_duration, 120u);
    h.record(true);
    // One frame runs the whole fade and reports WM_RESULT_FADE_IN; recording keeps each step it
    // drew.
    EXPECT_EQ(h.frame(), WM_RESULT_FADE_IN);
    // The fade ran: its first step is darker than its last.
    ASSERT_GT(h.recorded().size(), 2u);
    EXPECT_NE(*h.recorded().front().image.pixel_at(30, 23), 0xFFFF00FFu);
    // The centred picture covers x=(64-10)/2=27 to 36 and y=(48-6)/2=21 to 26, with black around
    // it.
    EXPECT_EQ(h.pixel(27, 21), 0xFFFF00FFu);
    EXPECT_EQ(h.pixel(36, 26), 0xFFFF00FFu);
    EXPECT_EQ(h.pixel(26, 21), 0xFF000000u);
    EXPECT_EQ(h.pixel(37, 27), 0xFF000000u);
    // The caption stands in the background under the picture's rows.
    const COLOUR black = 0xFF000000;
    // The area 2..20 by 36..47 holds 19*12 pixels, and more than 10 of them must not be black,
    // which shows that the caption set at (2,36) was drawn.
    EXPECT_GT(19 * 12 - h.count(2, 36, 20, 47, black), 10);
    EXPECT_EQ(h.count(0, 0, 63, 35, white), 0);
}

TEST_F(SplashFile, ACachedPictureIsCopiedAndItsReferenceGivenBack) {
    // Takes a reference to the cached picture; the test gives it back with release at the end.
    IMAGE* cached = global_image_cache.get(&folder, "logo.png", -1, -1, 0);
    ASSERT_NE(cached, nullptr);
    IMAGE_CACHE_ENTRY* entry = global_image_cache.entry_of(cached);
    const INT_S16 references = entry->reference_count;
    // The cached picture is copied; the splash keeps no reference.
    COLOUR blue = 0xFF0000FF;
    // Recolouring the cached copy tells the sources apart: blue means the splash copied the cache,
    // magenta means it read the file.
    cached->clear(&blue, true);
    splash_show_image(&h.wm(), &folder, "logo.png", splash_done, 1, 0, 0, false);
    EXPECT_EQ(splash_image.width, 10);
    EXPECT_EQ(*splash_image.pixel_at(0, 0), blue);
    EXPECT_EQ(entry->reference_count, references);
    // Scaled to the screen: read from the file at the screen's size.
    splash_show_image(&h.wm(), &folder, "logo.png", splash_done, 1, 0, 0, true);
    EXPECT_EQ(splash_image.width, 64);
    EXPECT_EQ(*splash_image.pixel_at(0, 0), 0xFFFF00FFu);
    h.frame();
    EXPECT_EQ(h.pixel(63, 47), 0xFFFF00FFu);
    global_image_cache.release(entry);
}

} // namespace
