// Growable array of pointers with sort, binary search and an optional item
// free callback.
#ifndef VEXO_PTRARRAY_H
#define VEXO_PTRARRAY_H

#include "common/vexo_types.h"

// Negative, zero or positive as a sorts before, with or after b.
typedef INT_S16 (*PTRARRAY_COMPARE)(void* a, void* b, INT_S32 user);
typedef void (*PTRARRAY_ITEM_FREE)(void* item);

// Defaults taken by every new array, clamped to 0..PTRARRAY_MAX_STEP.
extern INT_S16 ptrarray_default_grow_step;
extern INT_S32 ptrarray_default_initial_capacity;
const INT_S32 PTRARRAY_MAX_STEP = 1024;

class PTRARRAY {
public:
    // Cells from count up to capacity made by growth are null.
    void** items;
    INT_S32 capacity;
    INT_S32 count;
    INT_S16 grow_step;
    INT_S32 initial_capacity;
    // Receives each item removed or cleared; null = items are never released.
    PTRARRAY_ITEM_FREE item_free_callback;

    PTRARRAY();
    virtual ~PTRARRAY();

    bool append(void* item);
    bool remove(INT_S32 index);
    bool remove_unordered(INT_S32 index);
    // Releases the items (through the callback) and the storage.
    void clear();
    // Releases the items but keeps the storage.
    void remove_all();
    bool resize(INT_S32 count, void* fill);
    virtual void delete_item(INT_S32 index);
    // Not re-entrant: the compare must not sort or search a PTRARRAY.
    void sort(PTRARRAY_COMPARE compare, INT_S32 user);
    // Index of an item equal to key in a sorted array, else -1.
    INT_S32 find(void* key, PTRARRAY_COMPARE compare, INT_S32 user);

    PTRARRAY(const PTRARRAY&) = delete;
    PTRARRAY& operator=(const PTRARRAY&) = delete;
};

#endif
