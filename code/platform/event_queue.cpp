#include "platform/event_queue.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

bool client_registered(const VEXO_EVENT_CLIENT* client) {
    for (LLIST_NODE* node = event_clients().first; node; node = node->next) {
        if (stored_pointer(node) == client) return true;
    }
    return false;
}

// A handler may send events, or create and destroy clients, while this runs,
// so the list is not walked with its own cursor: the clients are taken as
// they are now, and one that has gone meanwhile is skipped.
void deliver(VEXO_EVENT* event) {
    std::vector<VEXO_EVENT_CLIENT*> clients;
    clients.reserve(static_cast<size_t>(event_clients().count));
    for (LLIST_NODE* node = event_clients().first; node; node = node->next) {
        clients.push_back(static_cast<VEXO_EVENT_CLIENT*>(stored_pointer(node)));
    }
    for (VEXO_EVENT_CLIENT* client : clients) {
        if (client_registered(client)) client->handle_event(event);
    }
}

} // namespace

// Built on first use, so clients that are themselves static objects find
// the list ready and outlive it in the right order.
PTRLLIST& event_clients() {
    static PTRLLIST clients;
    return clients;
}

namespace {
// Events still queued when the process ends are released with the queue.
struct EVENT_QUEUE_HOLDER {
    PTRLLIST list;
    ~EVENT_QUEUE_HOLDER() {
        while (list.first) {
            EVENT_QUEUE_ENTRY* entry = static_cast<EVENT_QUEUE_ENTRY*>(stored_pointer(list.first));
            list.remove_node(list.first);
            if (entry && entry->owned) release_event(entry->event);
            delete entry;
        }
    }
};
} // namespace

PTRLLIST& event_queue() {
    static EVENT_QUEUE_HOLDER queue;
    return queue.list;
}

VEXO_EVENT_CLIENT::VEXO_EVENT_CLIENT() {
    event_clients().cursor = nullptr;
    event_clients().insert(static_cast<const void*>(this));
}

VEXO_EVENT_CLIENT::~VEXO_EVENT_CLIENT() { event_clients().remove(static_cast<const void*>(this)); }

void release_event(VEXO_EVENT* event) {
    if (!event) return;
    if (event->release) event->release(event, event->user_value);
    delete event;
}

void send_event(VEXO_EVENT* event, INT_U8 owned) {
    deliver(event);
    if (owned) release_event(event);
}

bool post_event(VEXO_EVENT* event, INT_U8 owned) {
    EVENT_QUEUE_ENTRY* entry = new (std::nothrow) EVENT_QUEUE_ENTRY{event, owned};
    if (entry) {
        event_queue().cursor = nullptr; // append, oldest first
        if (event_queue().insert(static_cast<const void*>(entry))) return true;
        delete entry;
    }
    send_event(event, owned);
    return false;
}

void process_events() {
    INT_S32 pending = event_queue().count;
    while (pending-- > 0 && event_queue().first) {
        LLIST_NODE* node = event_queue().first;
        EVENT_QUEUE_ENTRY* entry = static_cast<EVENT_QUEUE_ENTRY*>(stored_pointer(node));
        // Out of the queue before delivery, so a handler that pumps messages
        // (and so runs this again) cannot deliver or release it a second time.
        event_queue().remove_node(node);
        if (entry) {
            deliver(entry->event);
            if (entry->owned) release_event(entry->event);
            delete entry;
        }
    }
}
