// The arrays of records held by value (areas, pages): allocated for exactly
// their element count and replaced by a new array on every addition or
// removal, the elements moving over with their move_from.
#ifndef VEXO_VALUE_ARRAY_H
#define VEXO_VALUE_ARRAY_H

#include "common/vexo_types.h"

#include <new>

template <typename T>
T* ptm_new_array(INT_S32 n) {
    if (n <= 0) return nullptr;
    return new (std::nothrow) T[static_cast<size_t>(n)];
}

template <typename T>
void ptm_array_set_count(T** array, INT_S32* count, INT_S32 n) {
    delete[] *array;
    *array = nullptr;
    *count = 0;
    if (n <= 0) return;
    *array = ptm_new_array<T>(n);
    if (*array) *count = n;
}

// Appends one default element; false and nothing changed without memory.
template <typename T>
bool ptm_array_add(T** array, INT_S32* count) {
    INT_S32 c = *count;
    T* grown = ptm_new_array<T>(c + 1);
    if (!grown) return false;
    for (INT_S32 i = 0; i < c; ++i) grown[i].move_from((*array)[i]);
    delete[] *array;
    *array = grown;
    *count = c + 1;
    return true;
}

template <typename T>
bool ptm_array_remove(T** array, INT_S32* count, INT_S32 index) {
    INT_S32 c = *count;
    if (index < 0 || index >= c) return false;
    T* shrunk = nullptr;
    if (c > 1) {
        shrunk = ptm_new_array<T>(c - 1);
        if (!shrunk) return false;
        for (INT_S32 i = 0, j = 0; i < c; ++i)
            if (i != index) shrunk[j++].move_from((*array)[i]);
    }
    delete[] *array;
    *array = shrunk;
    *count = c - 1;
    return true;
}

#endif
