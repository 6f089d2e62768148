/*
 * Exercises the doubly linked list. LLIST copies each inserted item into its node, while PTRLLIST
 * stores the pointer itself. Both share a cursor: insert puts the new node before the cursor, or
 * at the end when the cursor is null, and get_next returns the cursor's data and moves the cursor
 * on. remove unlinks a node by its data pointer and nulls the cursor when the cursor stood on that
 * node. item_free_callback is called for each item dropped by remove, clear or destruction, and
 * the helpers below record those calls and check the links.
 */
#include "foundation/llist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<void*> freed;
void record_pointer(void* item) { freed.push_back(item); }

std::vector<int> freed_values;
// The copy is read with memcpy, so nothing is assumed about the alignment of the node's copy.
void record_int_copy(void* item) {
    int v;
    memcpy(&v, item, sizeof v);
    freed_values.push_back(v);
}

// These are used only for their distinct addresses.
int A, B, C, D;

// The cursor is reset to first, and items are collected until get_next returns null. A null item
// therefore ends the walk early, as the NullPointerEndsAWalk test relies on.
std::vector<void*> walk_forward(PTRLLIST& list) {
    std::vector<void*> out;
    list.cursor = list.first;
    while (void* p = list.get_next()) out.push_back(p);
    return out;
}

// The links must agree in both directions.
void expect_consistent(const LLIST& list) {
    // Walks first to last, checking that each node's prev is the node before it, that last is the
    // final node and that count matches.
    int n = 0;
    LLIST_NODE* prev = nullptr;
    for (LLIST_NODE* node = list.first; node; node = node->next) {
        EXPECT_EQ(node->prev, prev);
        prev = node;
        ++n;
    }
    EXPECT_EQ(list.last, prev);
    EXPECT_EQ(list.count, n);
}

typedef std::vector<void*> PTRS;

} // namespace

TEST(Ptrllist, AppendsInOrderWithoutCursor) {
    PTRLLIST list;
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.get_next(), nullptr);
    ASSERT_TRUE(list.insert(&A));
    ASSERT_TRUE(list.insert(&B));
    ASSERT_TRUE(list.insert(&C));
    EXPECT_EQ(walk_forward(list), (PTRS{&A, &B, &C}));
    // Walking past the last node leaves the cursor null, so a further get_next keeps returning
    // null.
    EXPECT_EQ(list.cursor, nullptr);
    EXPECT_EQ(list.get_next(), nullptr);
    expect_consistent(list);

    // Backwards from last.
    PTRS back;
    list.cursor = list.last;
    LLIST_NODE* node = nullptr;
    while (void* p = list.get_prev(&node)) back.push_back(p);
    EXPECT_EQ(back, (PTRS{&C, &B, &A}));
    EXPECT_EQ(node, list.first);
}

TEST(Ptrllist, InsertGoesBeforeCursor) {
    PTRLLIST list;
    list.insert(&A);
    list.insert(&B);
    list.insert(&C);
    list.cursor = list.first;
    // The cursor stands on A, so D becomes the new first node and the cursor stays on A.
    list.insert(&D);
    EXPECT_EQ(list.first->next, list.cursor);
    EXPECT_EQ(walk_forward(list), (PTRS{&D, &A, &B, &C}));

    PTRLLIST k;
    k.insert(&A);
    k.insert(&B);
    k.insert(&C);
    LLIST_NODE* third = k.last;
    k.cursor = third;
    // The cursor stands on C, so D goes between B and C, and the cursor still points at the same
    // node.
    ASSERT_TRUE(k.insert(&D));
    EXPECT_EQ(k.count, 4);
    EXPECT_EQ(k.cursor, third);
    expect_consistent(k);
    EXPECT_EQ(walk_forward(k), (PTRS{&A, &B, &D, &C}));
}

TEST(Ptrllist, WalkEditing) {
    PTRLLIST list;
    list.insert(&A);
    list.insert(&B);
    list.insert(&C);

    // Removing the item just returned keeps the walk going; inserting puts
    // the new item behind it, where the walk does not see it.
    PTRS seen;
    list.cursor = list.first;
    while (void* p = list.get_next()) {
        seen.push_back(p);
        if (p == &A) {
            // By the time A is returned the cursor has already moved to B, so removing A does not
            // disturb the walk.
            EXPECT_TRUE(list.remove(&A));
        }
        if (p == &B) {
            // The cursor already stands on C, so D lands before C, behind the walk's position, and
            // is never returned.
            EXPECT_TRUE(list.insert(&D));
        }
    }
    EXPECT_EQ(seen, (PTRS{&A, &B, &C}));
    EXPECT_EQ(walk_forward(list), (PTRS{&B, &D, &C}));
    expect_consistent(list);

    // Removing the cursor's node ends the walk.
    list.cursor = list.first->next;
    EXPECT_TRUE(list.remove(&D));
    EXPECT_EQ(list.cursor, nullptr);
    // D is already gone and A was removed during the walk, so both calls find no node and return
    // false.
    EXPECT_FALSE(list.remove(&D));
    EXPECT_FALSE(list.remove(&A));

    EXPECT_TRUE(list.remove(&B));
    EXPECT_TRUE(list.remove(&C));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.cursor, nullptr);
}

TEST(Ptrllist, NullPointerEndsAWalk) {
    PTRLLIST list;
    list.insert(&A);
    // The null item is stored and counted like any other item.
    list.insert(nullptr);
    list.insert(&B);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(walk_forward(list), (PTRS{&A}));
    // get_next returned the middle node's null data and still advanced, so the cursor ends on B's
    // node, the last one.
    EXPECT_EQ(list.cursor, list.last);
    // remove compares data pointers, so a null pointer matches the node that stores null.
    EXPECT_TRUE(list.remove(nullptr));
    EXPECT_EQ(walk_forward(list), (PTRS{&A, &B}));
}

TEST(Ptrllist, CallbackOnClearAndDestroy) {
    freed.clear();
    {
        PTRLLIST list;
        list.item_free_callback = record_pointer;
        list.insert(&A);
        list.insert(&B);
        // clear calls the callback for each item in list order, empties the list and keeps the
        // callback for later use.
        list.clear();
        EXPECT_EQ(freed, (PTRS{&A, &B}));
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.item_free_callback, record_pointer);

        freed.clear();
        list.insert(&C);
        list.insert(&D);
        list.remove(&C);
        EXPECT_EQ(freed, (PTRS{&C}));
        freed.clear();
    }
    EXPECT_EQ(freed, (PTRS{&D}));

    // Through the base class the list still stores and hands back pointers.
    freed.clear();
    LLIST* base = new PTRLLIST;
    base->item_free_callback = record_pointer;
    // PTRLLIST ignores the length argument (999 and 1 here) and stores the pointer, as get_next
    // handing back &A shows.
    EXPECT_TRUE(base->insert(&A, 999));
    EXPECT_TRUE(base->insert(&B, 1));
    base->cursor = base->first;
    EXPECT_EQ(base->get_next(), &A);
    EXPECT_TRUE(base->remove(&A));
    // Deleting through the base pointer still frees B through the callback; A was already reported
    // by remove.
    delete base;
    EXPECT_EQ(freed, (PTRS{&A, &B}));
}

TEST(Llist, CopiesItems) {
    LLIST list;
    int one = 1, two = 2;
    ASSERT_TRUE(list.insert(&one, sizeof one));
    ASSERT_TRUE(list.insert(&two, sizeof two));
    // Changing the original after the insert leaves the stored copy at 1.
    one = 100;
    list.cursor = list.first;
    void* first_copy = list.get_next();
    ASSERT_NE(first_copy, &one);
    int v;
    memcpy(&v, first_copy, sizeof v);
    EXPECT_EQ(v, 1);

    // remove compares data pointers, never contents.
    int equal = 2;
    EXPECT_FALSE(list.remove(&equal));
    EXPECT_TRUE(list.remove(first_copy));
    EXPECT_EQ(list.count, 1);

    // Empty item: a node with an empty copy that can still be removed.
    ASSERT_TRUE(list.insert("", 0));
    EXPECT_EQ(list.count, 2);
    ASSERT_NE(list.last->data, nullptr);
    EXPECT_TRUE(list.remove(list.last->data));

    // A negative length is refused and changes nothing.
    LLIST_NODE* before_last = list.last;
    EXPECT_FALSE(list.insert(&one, -1));
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.last, before_last);
    expect_consistent(list);

    // Largest item.
    std::vector<char> big(32767, 'b');
    // 32767 bytes is accepted and copied in full.
    ASSERT_TRUE(list.insert(big.data(), 32767));
    EXPECT_EQ(memcmp(list.last->data, big.data(), big.size()), 0);
}

TEST(Llist, CallbackReceivesCopiesInOrder) {
    freed_values.clear();
    {
        LLIST list;
        list.item_free_callback = record_int_copy;
        // Each pass copies the current value of i, so the copies hold 1, 2 and 3 even though i
        // keeps changing.
        for (int i = 1; i <= 3; ++i) list.insert(&i, sizeof i);
        list.clear();
        EXPECT_EQ(freed_values, (std::vector<int>{1, 2, 3}));
        freed_values.clear();
        int last = 9;
        list.insert(&last, sizeof last);
    }
    EXPECT_EQ(freed_values, (std::vector<int>{9}));
}
