// Doubly linked list with one cursor; every node holds its own copy of the
// item's bytes. PTRLLIST stores pointer values.
#ifndef VEXO_LLIST_H
#define VEXO_LLIST_H

#include "common/vexo_types.h"

struct LLIST_NODE {
    // The node's own copy of the item.
    void* data = nullptr;
    LLIST_NODE* next = nullptr;
    LLIST_NODE* prev = nullptr;
};

typedef void (*LLIST_ITEM_FREE)(void* item);

class LLIST {
public:
    INT_S32 count;
    LLIST_NODE* first;
    LLIST_NODE* last;
    // Node whose item the next get_next or get_prev returns; null = no walk.
    LLIST_NODE* cursor;
    // Receives each item as its node is freed; null = none.
    LLIST_ITEM_FREE item_free_callback;

    LLIST();
    virtual ~LLIST();
    virtual void* get_next(LLIST_NODE** node_out = nullptr);
    virtual void* get_prev(LLIST_NODE** node_out = nullptr);
    // Removes the node whose data pointer (as returned by a walk) is data.
    virtual bool remove(const void* data);
    // Before the cursor, or at the end when there is none. A negative length
    // is refused.
    virtual bool insert(const void* item, INT_S16 length);
    virtual void free_item(LLIST_NODE* node);

    bool remove_node(LLIST_NODE* node);
    void clear();

    LLIST(const LLIST&) = delete;
    LLIST& operator=(const LLIST&) = delete;
};

// The pointer a PTRLLIST node stores (its bytes are the pointer's).
void* stored_pointer(const LLIST_NODE* node);

class PTRLLIST : public LLIST {
public:
    ~PTRLLIST() override;
    void* get_next(LLIST_NODE** node_out = nullptr) override;
    void* get_prev(LLIST_NODE** node_out = nullptr) override;
    // Removes the first node that stores this pointer.
    bool remove(const void* pointer) override;
    // Through an LLIST pointer the length is ignored: the item is the pointer.
    bool insert(const void* item, INT_S16 length) override;
    bool insert(const void* pointer);
    void free_item(LLIST_NODE* node) override;
};

#endif
