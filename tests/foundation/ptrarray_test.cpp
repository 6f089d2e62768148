/*
 * Tests for PTRARRAY, a growable array of `void*` items. It grows by `grow_step` after a first
 * allocation sized by `initial_capacity`, and it can hand removed items to `item_free_callback`.
 * Items here are small integers carried in the pointers themselves, and a shared record of freed
 * pointers shows which removals reach the callback, and in what order. The tests cover growth and
 * the clamping of the global defaults, ordered versus swap removal, clearing, destruction, sorting
 * and finding with a user value passed through to the compare, and `resize` with a fill item.
 */
#include "foundation/ptrarray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects every pointer handed to the free callback, in call order. Tests clear it before they
// check it.
std::vector<void*> freed;
void record(void* item) { freed.push_back(item); }

// Items are small integers carried in the pointer.
void* item(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t value(void* p) { return reinterpret_cast<intptr_t>(p); }

// Returns the sign of a-b multiplied by `user`, so a user value of -1 reverses the order. Equal
// items give 0 whatever the user value.
INT_S16 by_value(void* a, void* b, INT_S32 user) {
    intptr_t d = value(a) - value(b);
    if (d == 0) return 0;
    return static_cast<INT_S16>((d < 0 ? -1 : 1) * user);
}

// Reads only the first `count` items, not the unused capacity.
std::vector<intptr_t> contents(const PTRARRAY& a) {
    std::vector<intptr_t> out;
    for (INT_S32 i = 0; i < a.count; ++i) out.push_back(value(a.items[i]));
    return out;
}

typedef std::vector<intptr_t> VALUES;

} // namespace

TEST(Ptrarray, GrowsInSteps) {
    PTRARRAY a;
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.grow_step, 10);
    EXPECT_EQ(a.initial_capacity, 0);
    ASSERT_TRUE(a.append(item(1)));
    // With an initial capacity of 0, the first append allocates one grow step of 10. The eleventh
    // append grows the array by another 10.
    EXPECT_EQ(a.capacity, 10);
    for (int i = 2; i <= 11; ++i) ASSERT_TRUE(a.append(item(i)));
    EXPECT_EQ(a.capacity, 20);
    EXPECT_EQ(a.count, 11);
    // The slots past `count` in the grown storage are null.
    for (int i = 11; i < 20; ++i) EXPECT_EQ(a.items[i], nullptr);
}

TEST(Ptrarray, DefaultsAreClamped) {
    INT_S16 saved_step = ptrarray_default_grow_step;
    INT_S32 saved_initial = ptrarray_default_initial_capacity;
    // A grow step of 5000 is clamped to 1024, and a negative initial capacity to 0. The saved
    // defaults are restored at the end so later tests see the usual values.
    ptrarray_default_grow_step = 5000;
    ptrarray_default_initial_capacity = -3;
    {
        PTRARRAY a;
        EXPECT_EQ(a.grow_step, 1024);
        EXPECT_EQ(a.initial_capacity, 0);
    }
    ptrarray_default_grow_step = 4;
    ptrarray_default_initial_capacity = 25;
    {
        // The first allocation takes the larger of the two.
        PTRARRAY a;
        a.append(item(1));
        EXPECT_EQ(a.capacity, 25);
        // This makes 26 items in all, one past the initial 25, so the array grows by the step of 4
        // to 29.
        for (int i = 0; i < 25; ++i) a.append(item(i));
        EXPECT_EQ(a.capacity, 29);
    }
    ptrarray_default_grow_step = saved_step;
    ptrarray_default_initial_capacity = saved_initial;
}

TEST(Ptrarray, ZeroGrowStepRefusesWhenFull) {
    PTRARRAY none;
    none.grow_step = 0;
    // With no room and no grow step, append fails without allocating anything.
    EXPECT_FALSE(none.append(item(1)));
    EXPECT_EQ(none.items, nullptr);
    EXPECT_EQ(none.count, 0);

    PTRARRAY three;
    three.grow_step = 0;
    three.initial_capacity = 3;
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(three.append(item(i)));
    EXPECT_FALSE(three.append(item(4)));
    EXPECT_EQ(three.capacity, 3);
    EXPECT_EQ(contents(three), (VALUES{1, 2, 3}));
}

TEST(Ptrarray, RemoveKeepsOrUnordered) {
    freed.clear();
    PTRARRAY a;
    a.item_free_callback = record;
    for (int i = 1; i <= 3; ++i) a.append(item(i));
    // An ordered remove shifts the later items down and nulls the vacated slot.
    EXPECT_TRUE(a.remove(0));
    EXPECT_EQ(contents(a), (VALUES{2, 3}));
    EXPECT_EQ(a.items[2], nullptr);

    PTRARRAY b;
    b.item_free_callback = record;
    for (int i = 1; i <= 3; ++i) b.append(item(i));
    // An unordered remove moves the last item into the gap: {1,2,3} becomes {3,2}.
    EXPECT_TRUE(b.remove_unordered(0));
    EXPECT_EQ(contents(b), (VALUES{3, 2}));
    EXPECT_TRUE(b.remove_unordered(1));
    EXPECT_EQ(contents(b), (VALUES{3}));
    EXPECT_EQ(freed, (std::vector<void*>{item(1), item(1), item(2)}));

    freed.clear();
    for (PTRARRAY* p : {&a, &b}) {
        // An index of `count` or -1 is refused, and nothing reaches the callback.
        EXPECT_FALSE(p->remove(p->count));
        EXPECT_FALSE(p->remove(-1));
        EXPECT_FALSE(p->remove_unordered(p->count));
        EXPECT_FALSE(p->remove_unordered(-1));
    }
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(contents(a), (VALUES{2, 3}));
    // The callback is cleared so that destroying b hands nothing to `record`.
    b.item_free_callback = nullptr;
}

TEST(Ptrarray, ClearRemoveAllAndDestroy) {
    freed.clear();
    PTRARRAY a;
    a.item_free_callback = record;
    for (int i = 1; i <= 3; ++i) a.append(item(i));
    // `remove_all` frees each item in order but keeps the allocation for reuse.
    a.remove_all();
    EXPECT_EQ(freed, (std::vector<void*>{item(1), item(2), item(3)}));
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 10);
    EXPECT_NE(a.items, nullptr);

    freed.clear();
    a.append(item(7));
    a.append(item(8));
    // `clear` also releases the storage, but keeps the settings and the callback.
    a.clear();
    EXPECT_EQ(freed, (std::vector<void*>{item(7), item(8)}));
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.grow_step, 10);
    EXPECT_EQ(a.item_free_callback, record);

    // Without a callback nothing is handed anywhere.
    freed.clear();
    a.item_free_callback = nullptr;
    a.append(item(5));
    a.clear();
    EXPECT_TRUE(freed.empty());

    {
        PTRARRAY* d = new PTRARRAY;
        d->item_free_callback = record;
        d->append(item(4));
        // Deleting the array hands any remaining items to the callback.
        delete d;
    }
    EXPECT_EQ(freed, (std::vector<void*>{item(4)}));
}

TEST(Ptrarray, SortAndFind) {
    PTRARRAY a;
    // Finding in an empty array gives -1.
    EXPECT_EQ(a.find(item(1), by_value, 1), -1);
    for (intptr_t v : {5, 1, 3}) a.append(item(v));
    a.sort(by_value, 1);
    EXPECT_EQ(contents(a), (VALUES{1, 3, 5}));
    EXPECT_EQ(a.find(item(3), by_value, 1), 1);
    EXPECT_EQ(a.find(item(4), by_value, 1), -1);
    EXPECT_EQ(a.find(item(5), by_value, 1), 2);

    // The user value reaches the compare: -1 sorts descending.
    a.sort(by_value, -1);
    EXPECT_EQ(contents(a), (VALUES{5, 3, 1}));
    EXPECT_EQ(a.find(item(1), by_value, -1), 2);

    PTRARRAY many;
    // The 100 even values 200 down to 2 are sorted ascending, so value 2v lands at index v-1. The
    // odd value 3 is absent.
    for (intptr_t v = 100; v > 0; --v) many.append(item(v * 2));
    many.sort(by_value, 1);
    for (intptr_t v = 1; v <= 100; ++v) EXPECT_EQ(many.find(item(v * 2), by_value, 1), v - 1);
    EXPECT_EQ(many.find(item(3), by_value, 1), -1);
}

TEST(Ptrarray, Resize) {
    PTRARRAY a;
    int fill;
    // 25 rounds up to a capacity of 30, the next multiple of the step of 10. Every slot up to the
    // capacity receives the fill item, not only the first 25.
    ASSERT_TRUE(a.resize(25, &fill));
    EXPECT_EQ(a.capacity, 30);
    EXPECT_EQ(a.count, 25);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(a.items[i], &fill);

    // Enough room already: nothing changes.
    EXPECT_TRUE(a.resize(5, nullptr));
    EXPECT_EQ(a.count, 25);
    EXPECT_EQ(a.capacity, 30);

    // Growing to 31 gives a capacity of 40. Old slots keep their fill item, and the new ones take
    // the null fill.
    ASSERT_TRUE(a.resize(31, nullptr));
    EXPECT_EQ(a.capacity, 40);
    EXPECT_EQ(a.items[29], &fill);
    EXPECT_EQ(a.items[30], nullptr);

    PTRARRAY fixed;
    fixed.grow_step = 0;
    fixed.initial_capacity = 4;
    // With a step of 0, only the initial capacity of 4 is available. 5 and a negative size are
    // refused, and the capacity stays at 4.
    EXPECT_TRUE(fixed.resize(4, nullptr));
    EXPECT_EQ(fixed.capacity, 4);
    EXPECT_FALSE(fixed.resize(5, nullptr));
    EXPECT_EQ(fixed.capacity, 4);
    EXPECT_FALSE(fixed.resize(-1, nullptr));
}
