/*
 * Keeps an array of void pointers in realloc'd storage that grows by grow_step cells, with the
 * first growth able to jump straight to initial_capacity. Removing and clearing pass items to
 * item_free_callback, when one is set, through the virtual delete_item, so a subclass can release
 * items its own way. Sorting and searching hand the caller's compare to qsort and bsearch through
 * two file-level variables, so only one sort or search may run at a time.
 */
#include "foundation/ptrarray.h"

#include <cstdlib>
#include <cstring>

INT_S16 ptrarray_default_grow_step = 10;
INT_S32 ptrarray_default_initial_capacity = 0;

namespace {

// Keeps a step within 0..PTRARRAY_MAX_STEP, which also fits the INT_S16 grow_step.
INT_S32 clamp_step(INT_S32 value) {
    if (value < 0) return 0;
    return value > PTRARRAY_MAX_STEP ? PTRARRAY_MAX_STEP : value;
}

// qsort and bsearch take no user value, so the caller's compare and user
// value wait here for the length of one call.
PTRARRAY_COMPARE active_compare = nullptr;
INT_S32 active_user = 0;

int compare_cells(const void* a, const void* b) {
    void* item_a = *static_cast<void* const*>(a);
    void* item_b = *static_cast<void* const*>(b);
    return active_compare(item_a, item_b, active_user);
}

// The most cells whose byte size still fits in 31 bits, so neither the size passed to realloc nor
// the INT_S32 capacity can overflow.
const INT_S64 MAX_CELLS = 0x7FFFFFFF / static_cast<INT_S64>(sizeof(void*));

} // namespace

PTRARRAY::PTRARRAY()
    : items(nullptr),
      capacity(0),
      count(0),
      grow_step(static_cast<INT_S16>(clamp_step(ptrarray_default_grow_step))),
      initial_capacity(clamp_step(ptrarray_default_initial_capacity)),
      item_free_callback(nullptr) {}

PTRARRAY::~PTRARRAY() { clear(); }

bool PTRARRAY::append(void* item) {
    if (count >= capacity) {
        INT_S64 step = grow_step;
        // Only the very first growth may use initial_capacity. With grow_step 10 and
        // initial_capacity 25 the capacity goes 0, 25, 35, 45.
        if (!items && initial_capacity > step) step = initial_capacity;
        // A grow step of 0 never grows: a full array refuses the item.
        if (step <= 0 || capacity + step > MAX_CELLS) return false;
        INT_S32 new_capacity = static_cast<INT_S32>(capacity + step);
        void** grown = static_cast<void**>(realloc(items, static_cast<size_t>(new_capacity) * sizeof(void*)));
        if (!grown) return false;
        for (INT_S32 i = capacity; i < new_capacity; ++i) grown[i] = nullptr;
        items = grown;
        capacity = new_capacity;
    }
    items[count++] = item;
    return true;
}

bool PTRARRAY::remove(INT_S32 index) {
    if (index < 0 || index >= count) return false;
    delete_item(index);
    // Shifts the cells after index down by one to keep the order. The freed last cell is then
    // nulled, so the cells past count stay null.
    memmove(items + index, items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(void*));
    items[--count] = nullptr;
    return true;
}

bool PTRARRAY::remove_unordered(INT_S32 index) {
    if (index < 0 || index >= count) return false;
    delete_item(index);
    --count;
    // The last item fills the hole. When index is the last cell, this copies the cell onto itself
    // and the next line nulls it.
    items[index] = items[count];
    items[count] = nullptr;
    return true;
}

void PTRARRAY::clear() {
    if (item_free_callback) {
        for (INT_S32 i = 0; i < count; ++i) delete_item(i);
    }
    free(items);
    items = nullptr;
    capacity = 0;
    count = 0;
}

void PTRARRAY::remove_all() {
    if (item_free_callback) {
        for (INT_S32 i = 0; i < count; ++i) delete_item(i);
    }
    count = 0;
}

bool PTRARRAY::resize(INT_S32 new_count, void* fill) {
    if (new_count < 0) return false;
    // The target starts at the larger of grow_step and initial_capacity and rises in whole grow
    // steps. With grow_step 10, initial_capacity 0 and new_count 23, it is 10 + (13 + 9) / 10 * 10
    // = 30 cells.
    INT_S64 target = grow_step > initial_capacity ? grow_step : initial_capacity;
    if (target < new_count) {
        // Without a grow step the target could never be reached.
        if (grow_step <= 0) return false;
        target += (new_count - target + grow_step - 1) / grow_step * grow_step;
    }
    if (capacity >= target) return true;
    if (target > MAX_CELLS) return false;
    void** grown = static_cast<void**>(realloc(items, static_cast<size_t>(target) * sizeof(void*)));
    if (!grown) return false;
    // New cells from the old capacity upward get fill rather than null.
    for (INT_S64 i = capacity; i < target; ++i) grown[i] = fill;
    items = grown;
    capacity = static_cast<INT_S32>(target);
    count = new_count;
    return true;
}

void PTRARRAY::delete_item(INT_S32 index) {
    if (item_free_callback) item_free_callback(items[index]);
}

void PTRARRAY::sort(PTRARRAY_COMPARE compare, INT_S32 user) {
    if (count < 2 || !compare) return;
    active_compare = compare;
    active_user = user;
    // compare_cells unwraps each cell to the stored pointer before calling the caller's compare.
    qsort(items, static_cast<size_t>(count), sizeof(void*), compare_cells);
    active_compare = nullptr;
}

INT_S32 PTRARRAY::find(void* key, PTRARRAY_COMPARE compare, INT_S32 user) {
    if (count <= 0 || !items || !compare) return -1;
    active_compare = compare;
    active_user = user;
    // The key's address is passed so that compare_cells can unwrap it like a cell of the array.
    void** found = static_cast<void**>(bsearch(&key, items, static_cast<size_t>(count), sizeof(void*), compare_cells));
    active_compare = nullptr;
    return found ? static_cast<INT_S32>(found - items) : -1;
}
