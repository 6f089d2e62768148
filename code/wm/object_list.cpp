/*
 * Keeps every live WM_LIST_WALK on a chain through outer, innermost first, so that removing or
 * clearing a list can correct the walks on it. A walk holds the node it will return next. Removing
 * the object just returned therefore needs nothing, while removing the next one advances the walk
 * past it. This protection holds only for changes made through object_list_remove and
 * object_list_clear, or after calling the before_ functions.
 */
#include "wm/object_list.h"

#include <cstring>

namespace {
WM_LIST_WALK* innermost_walk = nullptr;
} // namespace

WM_LIST_WALK::WM_LIST_WALK(PTRLLIST& walked, bool walk_backwards)
    : list(&walked), at(walk_backwards ? walked.last : walked.first), backwards(walk_backwards),
      outer(innermost_walk) {
    innermost_walk = this;
}

WM_LIST_WALK::~WM_LIST_WALK() {
    // Walks end in the reverse order of their start (they live on the stack).
    innermost_walk = outer;
}

// The walk steps on before it returns, so the caller may remove or delete the object it gets back.
WM_SCREEN_OBJECT* WM_LIST_WALK::next() {
    if (!at) return nullptr;
    LLIST_NODE* node = at;
    at = backwards ? node->prev : node->next;
    return object_of(node);
}

WM_SCREEN_OBJECT* object_of(const LLIST_NODE* node) {
    WM_SCREEN_OBJECT* object = nullptr;
    memcpy(&object, node->data, sizeof object);
    return object;
}

LLIST_NODE* object_list_find(const PTRLLIST& list, const WM_SCREEN_OBJECT* object) {
    for (LLIST_NODE* node = list.first; node; node = node->next) {
        if (object_of(node) == object) return node;
    }
    return nullptr;
}

void object_list_append(PTRLLIST& list, WM_SCREEN_OBJECT* object) {
    // The list's cursor is set aside during insert and restored afterwards, so appending leaves it
    // where it was.
    LLIST_NODE* saved = list.cursor;
    list.cursor = nullptr;
    list.insert(static_cast<const void*>(object));
    list.cursor = saved;
}

void object_list_before_remove(PTRLLIST& list, LLIST_NODE* node) {
    for (WM_LIST_WALK* walk = innermost_walk; walk; walk = walk->outer) {
        if (walk->list == &list && walk->at == node) walk->at = walk->backwards ? node->prev : node->next;
    }
}

void object_list_before_clear(PTRLLIST& list) {
    for (WM_LIST_WALK* walk = innermost_walk; walk; walk = walk->outer) {
        if (walk->list == &list) walk->at = nullptr;
    }
}

bool object_list_remove(PTRLLIST& list, const WM_SCREEN_OBJECT* object) {
    LLIST_NODE* node = object_list_find(list, object);
    if (!node) return false;
    object_list_before_remove(list, node);
    return list.remove_node(node);
}

void object_list_clear(PTRLLIST& list) {
    object_list_before_clear(list);
    list.clear();
}
