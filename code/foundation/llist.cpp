/*
 * Implements the cursor list. insert copies each item into a new malloc'd buffer and links it
 * before the cursor, or at the tail when there is no cursor. get_next and get_prev hand out the
 * stored buffer and move the cursor. remove, remove_node and clear unlink nodes, pass each item to
 * free_item, then free the copy. PTRLLIST reuses this with the pointer value itself as the item's
 * bytes, so its walks and removal return and compare the stored pointer rather than the buffer
 * that holds it. Removing the cursor's node ends a walk.
 */
#include "foundation/llist.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The buffer holds the pointer as raw bytes, so it is copied out with memcpy. A null node or
// buffer gives null.
void* stored_pointer(const LLIST_NODE* node) {
    void* pointer = nullptr;
    if (node && node->data) memcpy(&pointer, node->data, sizeof pointer);
    return pointer;
}

LLIST::LLIST() : count(0), first(nullptr), last(nullptr), cursor(nullptr), item_free_callback(nullptr) {}

LLIST::~LLIST() { clear(); }

bool LLIST::insert(const void* item, INT_S16 length) {
    // The length is an INT_S16, so no item can be longer than 32767 bytes.
    if (length < 0) return false;
    LLIST_NODE* node = new (std::nothrow) LLIST_NODE;
    if (!node) return false;
    // An empty item still gets a buffer, so its data pointer is distinct and
    // can be found again by remove.
    node->data = malloc(length > 0 ? static_cast<size_t>(length) : 1);
    if (!node->data) {
        delete node;
        return false;
    }
    if (length > 0) memcpy(node->data, item, static_cast<size_t>(length));

    if (count == 0) {
        first = last = node;
    } else if (cursor) {
        node->next = cursor;
        node->prev = cursor->prev;
        if (cursor->prev)
            cursor->prev->next = node;
        else
            first = node;
        cursor->prev = node;
    } else {
        node->prev = last;
        last->next = node;
        last = node;
    }
    ++count;
    return true;
}

void* LLIST::get_next(LLIST_NODE** node_out) {
    if (!cursor) return nullptr;
    LLIST_NODE* node = cursor;
    if (node_out) *node_out = node;
    // The cursor moves past the node before it is returned, so the caller may remove that node
    // without ending the walk.
    cursor = node->next;
    return node->data;
}

void* LLIST::get_prev(LLIST_NODE** node_out) {
    if (!cursor) return nullptr;
    LLIST_NODE* node = cursor;
    if (node_out) *node_out = node;
    cursor = node->prev;
    return node->data;
}

bool LLIST::remove(const void* data) {
    for (LLIST_NODE* node = first; node; node = node->next) {
        if (node->data == data) return remove_node(node);
    }
    return false;
}

bool LLIST::remove_node(LLIST_NODE* node) {
    if (!node) return false;
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        last = node->prev;
    if (cursor == node) cursor = nullptr;
    // The callback sees the item while its buffer still exists. The buffer is freed right after.
    free_item(node);
    --count;
    free(node->data);
    delete node;
    return true;
}

void LLIST::clear() {
    LLIST_NODE* node = first;
    while (node) {
        LLIST_NODE* next = node->next;
        free_item(node);
        free(node->data);
        delete node;
        node = next;
    }
    count = 0;
    first = last = cursor = nullptr;
}

void LLIST::free_item(LLIST_NODE* node) {
    if (item_free_callback) item_free_callback(node->data);
}

PTRLLIST::~PTRLLIST() {
    // Cleared here so the callback still receives the stored pointers.
    clear();
}

bool PTRLLIST::insert(const void* pointer) {
    // The item is the parameter's own bytes, so the node stores the pointer value, not what it
    // points to.
    return LLIST::insert(&pointer, static_cast<INT_S16>(sizeof pointer));
}

bool PTRLLIST::insert(const void* item, INT_S16 /*length*/) { return insert(item); }

void* PTRLLIST::get_next(LLIST_NODE** node_out) {
    LLIST_NODE* node = nullptr;
    if (!LLIST::get_next(&node)) return nullptr;
    if (node_out) *node_out = node;
    return stored_pointer(node);
}

void* PTRLLIST::get_prev(LLIST_NODE** node_out) {
    LLIST_NODE* node = nullptr;
    if (!LLIST::get_prev(&node)) return nullptr;
    if (node_out) *node_out = node;
    return stored_pointer(node);
}

bool PTRLLIST::remove(const void* pointer) {
    for (LLIST_NODE* node = first; node; node = node->next) {
        if (stored_pointer(node) == pointer) return remove_node(node);
    }
    return false;
}

void PTRLLIST::free_item(LLIST_NODE* node) {
    // The callback gets the stored pointer, not the buffer that holds it.
    if (node->data && item_free_callback) item_free_callback(stored_pointer(node));
}
