// Walking and changing the object lists (children, popups) while code run by
// the walk may add, remove or delete objects: every walk in progress is
// known, and a removal moves any walk that stands before the removed node
// on to the node after it, so no walk ever reads a freed node.
#ifndef VEXO_OBJECT_LIST_H
#define VEXO_OBJECT_LIST_H

#include "foundation/llist.h"

class WM_SCREEN_OBJECT;

class WM_LIST_WALK {
public:
    // Oldest first, or newest first with backwards.
    explicit WM_LIST_WALK(PTRLLIST& list, bool backwards = false);
    ~WM_LIST_WALK();
    // The next object, null at the end.
    WM_SCREEN_OBJECT* next();

    WM_LIST_WALK(const WM_LIST_WALK&) = delete;
    WM_LIST_WALK& operator=(const WM_LIST_WALK&) = delete;

private:
    friend void object_list_before_remove(PTRLLIST& list, LLIST_NODE* node);
    friend void object_list_before_clear(PTRLLIST& list);
    PTRLLIST* list;
    LLIST_NODE* at;
    bool backwards;
    WM_LIST_WALK* outer;
};

WM_SCREEN_OBJECT* object_of(const LLIST_NODE* node);
LLIST_NODE* object_list_find(const PTRLLIST& list, const WM_SCREEN_OBJECT* object);
void object_list_append(PTRLLIST& list, WM_SCREEN_OBJECT* object);
// False when the object is not in the list.
bool object_list_remove(PTRLLIST& list, const WM_SCREEN_OBJECT* object);
// Empties the list (the objects are not touched).
void object_list_clear(PTRLLIST& list);
void object_list_before_remove(PTRLLIST& list, LLIST_NODE* node);
void object_list_before_clear(PTRLLIST& list);

#endif
