/*
 * Tests the event queue. A client registers itself in construction order and leaves when
 * destroyed. send_event delivers at once to every registered client, while post_event only queues
 * the event until process_events runs. With the owned flag set, the event's release function is
 * called with its user value after delivery. All handlers and releases write into one journal, so
 * each test checks the exact order.
 */
#include "platform/event_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> journal;

struct RECORDER : VEXO_EVENT_CLIENT {
    std::string name;
    // Optional action run inside delivery, so a test can post, pump, send or delete clients from
    // within a handler.
    std::function<void(VEXO_EVENT*)> also;
    explicit RECORDER(const char* n) : name(n) {}
    void handle_event(VEXO_EVENT* e) override {
        journal.push_back(name + ":" + (e ? std::to_string(e->code) : std::string("null")));
        if (also) also(e);
    }
};

void note_release(VEXO_EVENT* e, PTR_INT_CAST user) {
    journal.push_back("release:" + std::to_string(e->code) + "/" + std::to_string(user));
}

// Heap event whose release entry records code and user value in the journal.
VEXO_EVENT* make_event(INT_S32 code, PTR_INT_CAST user = 0) { return new VEXO_EVENT{code, user, note_release}; }

class EventQueue : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // Asserts that no earlier test left events or clients behind.
        ASSERT_EQ(event_queue().count, 0);
        ASSERT_EQ(event_clients().count, 0);
    }
    // Drains anything still queued so the next test's SetUp finds an empty queue.
    void TearDown() override { process_events(); }
};

TEST_F(EventQueue, ClientsRegisterInOrderAndLeave) {
    RECORDER a("a");
    {
        RECORDER b("b");
        EXPECT_EQ(event_clients().count, 2);
        send_event(make_event(1, 9), 1);
    }
    EXPECT_EQ(event_clients().count, 1);
    VEXO_EVENT kept{2, 0, note_release};
    // An owned flag of 0 delivers the stack event without releasing it, so no "release:2" line
    // appears.
    send_event(&kept, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1", "release:1/9", "a:2"}));
}

TEST_F(EventQueue, PostedEventsWaitForProcessing) {
    RECORDER a("a");
    // Posting succeeds but delivers nothing until process_events.
    EXPECT_TRUE(post_event(make_event(1), 1));
    EXPECT_TRUE(post_event(make_event(2), 1));
    EXPECT_TRUE(journal.empty());
    process_events();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "release:1/0", "a:2", "release:2/0"}));
    EXPECT_EQ(event_queue().count, 0);
    journal.clear();
    process_events(); // empty queue
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventQueue, EventPostedDuringDeliveryWaitsForTheNextCall) {
    RECORDER a("a");
    a.also = [](VEXO_EVENT* e) {
        if (e && e->code == 1) post_event(make_event(2), 1);
    };
    post_event(make_event(1), 1);
    process_events();
    // The event posted while event 1 was delivered is not delivered in the same call; it waits in
    // the queue.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "release:1/0"}));
    EXPECT_EQ(event_queue().count, 1);
    process_events();
    EXPECT_EQ(journal.back(), "release:2/0");
}

TEST_F(EventQueue, WithoutClientsAnOwnedEventIsStillReleased) {
    post_event(make_event(4, 5), 1);
    process_events();
    EXPECT_EQ(journal, (std::vector<std::string>{"release:4/5"}));
}

TEST_F(EventQueue, NullOwnedEventIsDeliveredAndNothingReleased) {
    RECORDER a("a");
    post_event(nullptr, 1);
    send_event(nullptr, 1);
    process_events();
    // A null event reaches the client as null in both the posted and sent paths, and has no
    // release.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:null", "a:null"}));
}

// A handler that pumps events again must not see the entry being delivered
// a second time, nor release it twice.
TEST_F(EventQueue, NestedProcessingDeliversEachEventOnce) {
    RECORDER a("a");
    a.also = [](VEXO_EVENT* e) {
        if (e && e->code == 1) process_events();
    };
    post_event(make_event(1), 1);
    post_event(make_event(2), 1);
    process_events();
    // The nested call delivers and releases event 2 before the outer call releases event 1.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "a:2", "release:2/0", "release:1/0"}));
}

// A nested send reaches every client, and so does the outer one.
TEST_F(EventQueue, NestedSendReachesEveryClient) {
    RECORDER a("a"), b("b");
    a.also = [](VEXO_EVENT* e) {
        if (e && e->code == 1) send_event(make_event(2), 1);
    };
    send_event(make_event(1), 1);
    // Client a's nested send reaches both clients and is released before the outer send goes on to
    // b.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "a:2", "b:2", "release:2/0", "b:1", "release:1/0"}));
}

TEST_F(EventQueue, ClientDestroyedDuringDeliveryIsSkipped) {
    RECORDER* b = nullptr;
    RECORDER a("a");
    b = new RECORDER("b");
    a.also = [&b](VEXO_EVENT*) {
        delete b;
        b = nullptr;
    };
    send_event(make_event(1), 1);
    // b is deleted inside a's handler, so it is not called and only a's line appears.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "release:1/0"}));
}

} // namespace
