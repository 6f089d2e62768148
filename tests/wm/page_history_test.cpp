/*
 * Checks each screen's page history. Requesting pages pushes entries, while back, forward and go
 * only record a request that the next page change applies; remove, clear, data and dump read or
 * trim the entries. Pages carry C-string names as their data, and build_page and leave_page log
 * "build X" and "leave X" into events, so the order of builds and data releases can be compared.
 * After the first page, a page change happens only when the tick returns WM_RESULT_SWITCH, which
 * change() stages through next_tick_answer. history() renders the entries as a comma list with a
 * star on the current one.
 */
#include "wm/wm_system.h"

#include "foundation/debug_stream.h"
#include "wm/page_history.h"
#include "wm_harness.h"
#include "wm_test_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> events;
// Null page data prints as "?".
std::string name_of(void* data) { return data ? static_cast<const char*>(data) : "?"; }

void build_page(WM_SYSTEM* system) {
    events.push_back("build " + name_of(system->current_screen->current_entry().data));
    system->current_screen->add_child(new TEST_BOX(0, 0, 8, 8, 0xFFFF0000), false);
}
void leave_page(void** data) { events.push_back("leave " + name_of(*data)); }

// Answered by the page tick: the application starts the page change.
int next_tick_answer = 0;
int page_tick() {
    int answer = next_tick_answer;
    next_tick_answer = 0;
    return answer;
}

struct History : ::testing::Test {
    WM_HARNESS h{64, 48, 1};
    WM_MANAGER* screen = h.wm().screens[0];
    History() {
        events.clear();
        next_tick_answer = 0;
    }

    // keep marks whether the entry stays in the history once left; entries requested with the same
    // id count as the same page.
    void request(const char* name, INT_U8 keep, INT_U32 id) {
        h.wm().request_page(0, build_page, leave_page, const_cast<char*>(name), page_tick, keep, id, nullptr);
        // A screen's first page shows by itself; later ones at a page change.
        h.frame();
        if (screen->pending.build) change();
    }
    // The page change the application asks for through its tick.
    void change() {
        next_tick_answer = WM_RESULT_SWITCH;
        h.frame();
    }
    std::string history() const {
        std::string s;
        // Lists entries 0 to count - 1, oldest first.
        for (INT_S32 i = 0; i < screen->count; ++i) {
            if (i) s += ",";
            s += name_of(screen->history[i].data);
            if (i == screen->current) s += "*";
        }
        return s;
    }
};

TEST_F(History, BackAndForwardThroughKeptPages) {
    request("A", 1, 1);
    request("B", 1, 2);
    request("C", 1, 3);
    ASSERT_EQ(history(), "A,B,C*");
    EXPECT_TRUE(h.wm().can_go_back(-1));
    EXPECT_FALSE(h.wm().can_go_forward(-1));

    h.wm().history_back(-1);
    // Only a request: the page shows until the page change.
    EXPECT_EQ(screen->requested, 1);
    EXPECT_EQ(history(), "A,B,C*");
    events.clear();
    change();
    EXPECT_EQ(history(), "A,B*,C");
    // Going back rebuilds B alone; no leave is logged, because kept entries retain their data.
    EXPECT_EQ(events, std::vector<std::string>{"build B"});
    // Screen 0 and -1 both address this harness's single screen.
    EXPECT_TRUE(h.wm().can_go_forward(0));

    h.wm().history_forward(0);
    change();
    EXPECT_EQ(history(), "A,B,C*");
}

TEST_F(History, GoingBackFromAnUnkeptPageForgetsIt) {
    request("A", 1, 1);
    request("B", 1, 2);
    request("C", 0, 3);
    h.wm().history_back(-1);
    events.clear();
    change();
    EXPECT_EQ(history(), "A,B*");
    // The unkept C releases its data before B is built, and is dropped, so nothing lies ahead.
    EXPECT_EQ(events, (std::vector<std::string>{"leave C", "build B"}));
    EXPECT_FALSE(h.wm().can_go_forward(-1));
}

TEST_F(History, BackSkipsEntriesOfTheSamePage) {
    request("A", 1, 1);
    request("B1", 1, 2);
    request("B2", 1, 2);
    ASSERT_EQ(history(), "A,B1,B2*");
    h.wm().history_back(-1);
    // B1 shares page id 2 with B2, so back passes over it to A at index 0.
    EXPECT_EQ(screen->requested, 0);
    // An entry of the same page before the only other one: nothing to go to.
    h.wm().history_remove(0, -1);
    EXPECT_EQ(history(), "B1,B2*");
    EXPECT_FALSE(h.wm().can_go_back(-1));
    // Set by hand so a back that finds nothing can be seen to leave the request alone.
    screen->requested = -1;
    h.wm().history_back(-1);
    EXPECT_EQ(screen->requested, -1);
}

TEST_F(History, GoRequestsAJumpOrARebuild) {
    request("A", 1, 1);
    request("B", 1, 2);
    // The current index only asks for a rebuild.
    h.wm().history_go(1, -1);
    EXPECT_EQ(screen->requested, -1);
    // Going to the current index sets rebuild_request rather than a jump.
    EXPECT_EQ(screen->rebuild_request, 1);
    events.clear();
    change();
    EXPECT_EQ(events, std::vector<std::string>{"build B"});
    EXPECT_EQ(history(), "A,B*");

    // Indices outside the history and screens that do not exist change nothing.
    h.wm().history_go(2, -1);
    h.wm().history_go(-1, -1);
    // The harness has only screen 0, so screen 1 does not exist.
    h.wm().history_go(0, 1);
    EXPECT_EQ(screen->requested, -1);

    // A jump drops an unapplied request, giving its data back.
    h.wm().request_page(0, build_page, leave_page, const_cast<char*>("P"), nullptr, 1, 9, nullptr);
    events.clear();
    h.wm().history_go(0, -1);
    // The dropped request's data goes to its leave callback, logging "leave P".
    EXPECT_EQ(events, std::vector<std::string>{"leave P"});
    EXPECT_EQ(screen->pending.build, nullptr);
    EXPECT_EQ(screen->requested, 0);
}

TEST_F(History, RemoveAndClearTrimTheHistory) {
    request("A", 1, 1);
    request("B", 1, 2);
    request("C", 1, 3);
    events.clear();
    h.wm().history_remove(0, -1);
    EXPECT_EQ(history(), "B,C*");
    // Removing an entry that is not current releases its data at once.
    EXPECT_EQ(events, std::vector<std::string>{"leave A"});
    EXPECT_EQ(name_of(h.wm().history_data(0, -1)), "B");
    EXPECT_EQ(h.wm().history_data(2, -1), nullptr);
    EXPECT_EQ(h.wm().history_data(-1, -1), nullptr);
    EXPECT_EQ(h.wm().history_data(0, 3), nullptr);

    // The current entry only loses its keep flag.
    h.wm().history_remove(1, -1);
    EXPECT_EQ(history(), "B,C*");
    // Removing the current entry keeps it, with keep cleared, so it is dropped when left.
    EXPECT_EQ(screen->history[1].keep, 0);
    h.wm().history_remove(5, -1);
    EXPECT_EQ(history(), "B,C*");

    request("D", 1, 4);
    request("E", 1, 5);
    ASSERT_EQ(history(), "B,D,E*");
    events.clear();
    h.wm().history_clear(-1);
    // Clear keeps only the current entry, moved to index 0, and releases the others in order.
    EXPECT_EQ(history(), "E*");
    EXPECT_EQ(screen->history[0].keep, 0);
    // The slot E used to occupy is emptied.
    EXPECT_EQ(screen->history[2].build, nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"leave B", "leave D"}));
}

// The page tool manager's record, as a test stands it in.
struct NAMES_STAND_IN {
    INT_U32 id;
    const char* name;
};
// Treats info as a NAMES_STAND_IN record and names only area 0 with the matching id; a null result
// makes the dump print the hex id.
const char* look_up(WM_PTM_APP_INFO* info, INT_U32 page_id, INT_S16 area) {
    const NAMES_STAND_IN* names = reinterpret_cast<const NAMES_STAND_IN*>(info);
    return area == 0 && page_id == names->id ? names->name : nullptr;
}

TEST_F(History, DumpListsTheEntriesNewestFirst) {
    request("A", 1, 0xA1);
    request("B", 0, 0xB2);
    // The dump writes through the debug stream, so console output is enabled and stdout captured
    // for the comparison.
    debug_modules.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    h.wm().history_dump(-1, nullptr);
    // Unknown screens write nothing.
    h.wm().history_dump(4, nullptr);
    NAMES_STAND_IN names{0xA1, "Title page"};
    page_name_lookup = look_up;
    h.wm().history_dump(0, reinterpret_cast<WM_PTM_APP_INFO*>(&names));
    std::string out = testing::internal::GetCapturedStdout();
    debug_modules.flags = 0;
    const std::string head = "Current Page History\n--------------------\n\n";
    // Entries run newest first with their index; the current one is marked, "(Don't Store)"
    // follows for keep 0, and the looked-up name replaces 0xA1 in the second dump.
    EXPECT_EQ(out, head + " 1 - 0xB2 <- Current Page (Don't Store)\n 0 - 0xA1\n\n" + head +
                       " 1 - 0xB2 <- Current Page (Don't Store)\n 0 - Title page\n\n");
}

} // namespace
