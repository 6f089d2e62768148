/*
 * Tests the page history that each WM_MANAGER screen keeps. request_page stores one pending
 * request, and switch_pages or a frame applies it; the tests then check case by case when entries
 * are kept, replaced, dropped or left. Pages are plain functions: build_page logs and adds one red
 * 8 by 8 box carrying the page's name as user_data, while leave_page and refresh_page only log.
 * The name passed as page data tells the entries apart. The helpers request and go wrap
 * request_page, and history prints the entries as a comma list with the current one starred.
 */
#include "wm/wm_system.h"

#include "platform/startup.h"
#include "wm/dirty_rects.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const COLOUR RED = 0xFFFF0000;

// Pages are told apart by their data: a name.
std::vector<std::string> events;
// Null data prints as "?", so entries without a name still show in history.
std::string name_of(void* data) { return data ? static_cast<const char*>(data) : "?"; }

void build_page(WM_SYSTEM* system) {
    // Reads the data of the entry being built, so the entry must already be current when build
    // runs.
    void* data = system->current_screen->current_entry().data;
    events.push_back("build " + name_of(data));
    TEST_BOX* box = new TEST_BOX(0, 0, 8, 8, RED);
    box->user_data = data;
    system->current_screen->add_child(box, false);
}
// The leave function receives a pointer to the entry's data pointer.
void leave_page(void** data) { events.push_back("leave " + name_of(*data)); }
void refresh_page() { events.push_back("refresh"); }

struct Pages : ::testing::Test {
    WM_HARNESS h{64, 48, 1};
    WM_MANAGER* screen = h.wm().screens[0];
    Pages() { events.clear(); }

    // keep decides whether the entry stays when another page follows it; on selects the screen, 0
    // by default.
    void request(const char* name, INT_U8 keep, INT_U32 id, INT_S32 on = 0) {
        h.wm().request_page(on, build_page, leave_page, const_cast<char*>(name), nullptr, keep, id, refresh_page);
    }
    // Request and apply.
    void go(const char* name, INT_U8 keep, INT_U32 id) {
        request(name, keep, id);
        h.wm().switch_pages(0);
    }
    // Example: entries A and B with B current give "A,B*".
    std::string history() const {
        std::string s;
        for (INT_S32 i = 0; i < screen->count; ++i) {
            if (i) s += ",";
            s += name_of(screen->history[i].data);
            if (i == screen->current) s += "*";
        }
        return s;
    }
};

TEST_F(Pages, KeptPagesStackAndUnkeptOnesAreReplaced) {
    go("A", 1, 1);
    go("B", 0, 2);
    EXPECT_EQ(history(), "A,B*");
    go("C", 1, 3);
    EXPECT_EQ(history(), "A,C*");
    // Leaving the kept page A only refreshes it. Leaving the unkept page B refreshes it, then
    // calls its leave, and C takes B's place.
    EXPECT_EQ(events, (std::vector<std::string>{"build A", "refresh", "build B", "refresh", "leave B", "build C"}));
    // The page's objects replace the old page's.
    ASSERT_EQ(screen->children.count, 1);
    EXPECT_EQ(name_of(screen->nth_child(0)->user_data), "C");
}

TEST_F(Pages, AnEqualRequestReplacesTheCurrentEntry) {
    go("A", 1, 1);
    // Same functions, data and page id as the current entry, so the entry is replaced and history
    // stays "A*".
    go("A", 1, 1);
    EXPECT_EQ(history(), "A*");
    // The same functions with another page id stack.
    go("A", 1, 2);
    EXPECT_EQ(history(), "A,A*");
}

TEST_F(Pages, TheTwentyFirstKeptPageDropsTheOldest) {
    static const char* names[21] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10",
                                    "p11", "p12", "p13", "p14", "p15", "p16", "p17", "p18", "p19", "p20"};
    // The history holds 20 entries, so the twenty-first kept page leaves and drops p0 and the rest
    // move down one place.
    for (INT_U32 i = 0; i < 21; ++i) go(names[i], 1, 100 + i);
    EXPECT_EQ(screen->count, 20);
    EXPECT_EQ(screen->current, 19);
    EXPECT_EQ(name_of(screen->history[0].data), "p1");
    EXPECT_EQ(name_of(screen->history[19].data), "p20");
    EXPECT_NE(std::find(events.begin(), events.end(), "leave p0"), events.end());
}

TEST_F(Pages, ASecondRequestReleasesTheFirstAndOnlyTheSecondIsApplied) {
    go("A", 1, 1);
    events.clear();
    request("B", 1, 2);
    // The new request releases the pending one through its leave function before any switch
    // happens.
    request("C", 1, 3);
    EXPECT_EQ(events, (std::vector<std::string>{"leave B"}));
    h.wm().switch_pages(0);
    EXPECT_EQ(history(), "A,C*");
    // Requests for screens that do not exist, or without a build, are ignored
    // and say so.
    EXPECT_FALSE(h.wm().request_page(1, build_page, leave_page, nullptr, nullptr, 1, 9, nullptr));
    EXPECT_FALSE(h.wm().request_page(-1, build_page, leave_page, nullptr, nullptr, 1, 9, nullptr));
    EXPECT_FALSE(h.wm().request_page(0, nullptr, leave_page, nullptr, nullptr, 1, 9, nullptr));
    EXPECT_EQ(screen->pending.build, nullptr);
    // A null leave function is accepted.
    EXPECT_TRUE(h.wm().request_page(0, build_page, nullptr, nullptr, nullptr, 1, 9, nullptr));
    EXPECT_EQ(screen->pending.build, build_page);
}

TEST_F(Pages, AKeptEntryOverwrittenAfterGoingBackIsLeftFirst) {
    go("A", 1, 1);
    go("B", 1, 2);
    go("C", 1, 3);
    // Setting requested to an earlier index moves back on the next switch, without a new request.
    screen->requested = 0; // back to A
    h.wm().switch_pages(0);
    EXPECT_EQ(history(), "A*,B,C");
    events.clear();
    go("D", 1, 4);
    EXPECT_EQ(history(), "A,D*");
    // From A, with B and C ahead, a new kept page first refreshes A, then leaves B and C in order,
    // and D follows A.
    EXPECT_EQ(events, (std::vector<std::string>{"refresh", "leave B", "leave C", "build D"}));
}

TEST_F(Pages, LeavingAnUnkeptPageInTheMiddleKeepsTheLaterEntries) {
    go("A", 1, 1);
    go("B", 1, 2);
    go("C", 1, 3);
    screen->requested = 1;
    h.wm().switch_pages(0);
    // With B made unkept while current, moving forward leaves B and removes its entry, and C
    // follows A.
    screen->history[1].keep = 0; // B is no longer kept
    screen->requested = 2;       // forward to C
    h.wm().switch_pages(0);
    EXPECT_EQ(history(), "A,C*");
    EXPECT_EQ(name_of(screen->current_entry().data), "C");
}

TEST_F(Pages, TheFirstPageAppearsInTheFrameThatFindsIt) {
    request("A", 1, 1);
    // The request is applied in the frame that finds it, which reports WM_RESULT_SWITCH and draws
    // the red box; the next frame has nothing to do.
    EXPECT_EQ(h.frame(), WM_RESULT_SWITCH);
    EXPECT_EQ(history(), "A*");
    EXPECT_EQ(h.pixel(0, 0), RED);
    EXPECT_EQ(h.frame(), WM_RESULT_NONE);
}

TEST_F(Pages, ShutdownThroughThePlatformHookLeavesEveryPage) {
    go("A", 1, 1);
    go("B", 1, 2);
    h.frame();
    events.clear();
    // The harness's system installed wm_shutdown as the platform exit hook.
    ASSERT_EQ(exit_callback, wm_shutdown);
    exit_callback();
    // Only the current page is left; kept entries wait for the destructor.
    EXPECT_EQ(events, (std::vector<std::string>{"refresh", "leave B"}));
    EXPECT_EQ(screen->children.count, 0);
    // The last picture stays as window 0's background.
    EXPECT_EQ(*h.wm().window_images[0].pixel_at(0, 0), RED);
}

TEST_F(Pages, RefreshAndResetRequests) {
    go("A", 1, 1);
    go("B", 1, 2);
    h.frame();
    events.clear();
    // A refresh request refreshes and rebuilds the current page B in one frame without leaving it,
    // then clears itself.
    screen->refresh_request = 1;
    EXPECT_EQ(h.frame(), WM_RESULT_NONE);
    EXPECT_EQ(events, (std::vector<std::string>{"refresh", "build B"}));
    EXPECT_EQ(screen->refresh_request, 0);

    events.clear();
    // A reset request leaves every entry, oldest first, and keeps one empty entry with no build
    // and no children.
    screen->reset_request = 1;
    h.wm().switch_pages(0);
    EXPECT_EQ(events, (std::vector<std::string>{"refresh", "leave A", "leave B"}));
    EXPECT_EQ(screen->count, 1);
    EXPECT_EQ(screen->current_entry().build, nullptr);
    EXPECT_EQ(screen->children.count, 0);
    // Released entries never share a page id.
    EXPECT_NE(screen->history[0].page_id, screen->history[1].page_id);
}

TEST_F(Pages, PageDataAndThePopupArea) {
    static char data_a[] = "A";
    static char data_b[] = "B";
    h.wm().request_page(0, build_page, nullptr, data_a, nullptr, 1, 1, nullptr);
    EXPECT_TRUE(h.wm().find_page_data(data_a)); // pending
    h.wm().switch_pages(0);
    h.wm().request_page(0, build_page, nullptr, data_b, nullptr, 1, 2, nullptr);
    EXPECT_TRUE(h.wm().find_page_data(data_a)); // in the history
    EXPECT_TRUE(h.wm().find_page_data(data_b));
    EXPECT_FALSE(h.wm().find_page_data(nullptr));
    static char other[] = "C";
    EXPECT_FALSE(h.wm().find_page_data(other));

    INT_S16 x1, y1, x2, y2;
    // With popup_area unset, the rectangle is the whole 64 by 48 screen, bounds inclusive.
    popup_area_rect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 63);
    EXPECT_EQ(y2, 47);
    // Index 0 sets the left edge and index 3 the bottom; the right edge stays 63.
    popup_area[0] = 5;
    popup_area[3] = 30;
    popup_area_rect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y2, 30);
    EXPECT_EQ(x2, 63);
}

TEST_F(Pages, ClosingDialogsUsesTheDialogModuleWhenThereIsOne) {
    TEST_BOX* dialog = new TEST_BOX(0, 0, 5, 5, RED, true, WM_KIND_DIALOG);
    TEST_BOX* hint = new TEST_BOX(0, 0, 5, 5, RED);
    screen->add_popup(dialog, false);
    screen->add_popup(hint, false);
    // Without dialog_close_hook, only the dialog-kind popup closes and the plain hint stays open.
    close_all_dialogs();
    EXPECT_FALSE(is_open_popup(dialog));
    EXPECT_TRUE(is_open_popup(hint));

    static std::vector<bool> effects_skipped;
    // Once set, the hook does the closing and must unlink and delete the popup itself; the flag
    // given to close_dialogs reaches it as skip.
    dialog_close_hook = [](WM_SCREEN_OBJECT* d, bool skip) {
        effects_skipped.push_back(skip);
        popup_list_remove(d);
        delete d;
    };
    screen->add_popup(new TEST_BOX(0, 0, 5, 5, RED, true, WM_KIND_DIALOG), false);
    screen->add_popup(new TEST_BOX(0, 0, 5, 5, RED, true, WM_KIND_DIALOG | WM_KIND_FLOATING_MENU), false);
    close_dialogs(true);
    EXPECT_EQ(effects_skipped, (std::vector<bool>{true, true}));
    // Both dialogs, including the one also marked as a floating menu, went through the hook, so
    // only the hint remains.
    EXPECT_EQ(popup_list.count, 1);
}

TEST_F(Pages, ScreensTakeTheScreenSizeAndAnswerHitTests) {
    // A width of 0 is replaced by the screen width on the first call to get_width.
    screen->width = 0; // as built before the window opened
    EXPECT_EQ(screen->get_width(), 64);
    EXPECT_EQ(screen->width, 64);
    EXPECT_EQ(h.wm().object_at(30, 30), screen);
    EXPECT_EQ(h.wm().object_at(100, 30), nullptr);
}

TEST(PagesTwoScreens, TheHigherScreensWidgetWins) {
    WM_HARNESS h(64, 48, 2);
    TEST_BOX* low = new TEST_BOX(0, 0, 20, 20, RED);
    TEST_BOX* high = new TEST_BOX(10, 10, 20, 20, RED);
    h.wm().screens[0]->add_child(low, false);
    h.wm().screens[1]->add_child(high, false);
    // Where boxes from both screens overlap, screen 1's box wins; where no box lies, screen 1
    // itself is returned, and its objects take layer 1.
    EXPECT_EQ(h.wm().object_at(15, 15), high);
    EXPECT_EQ(h.wm().object_at(5, 5), low);
    EXPECT_EQ(h.wm().object_at(50, 40), h.wm().screens[1]);
    EXPECT_EQ(h.wm().screens[1]->layer, 1);
    EXPECT_EQ(high->layer, 1);
}

TEST(PagesDeathTest, ConstructionFailuresAreFatal) {
    // A system with zero screens must die with 0069 in the message, and a second system built
    // while the first exists must die with 006A.
    EXPECT_DEATH(WM_SYSTEM(0, -1), "0069");
    EXPECT_DEATH(
        {
            WM_SYSTEM first(1, -1);
            WM_SYSTEM second(1, -1);
        },
        "006A");
}

} // namespace
