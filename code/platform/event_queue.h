// Publish and subscribe: every VEXO_EVENT_CLIENT receives every event that
// is sent (delivered at once) or posted (delivered by process_events).
#ifndef VEXO_EVENT_QUEUE_H
#define VEXO_EVENT_QUEUE_H

#include "common/vexo_types.h"
#include "foundation/llist.h"

struct VEXO_EVENT;
typedef void (*VEXO_EVENT_RELEASE)(VEXO_EVENT* event, PTR_INT_CAST user_value);

// Allocated by the poster with new.
struct VEXO_EVENT {
    INT_S32 code;                  // not interpreted here
    PTR_INT_CAST user_value;
    VEXO_EVENT_RELEASE release;    // may be null
};

struct EVENT_QUEUE_ENTRY {
    VEXO_EVENT* event;
    INT_U8 owned;                  // released and deleted after delivery
};

// Registers itself on construction, in order, and leaves on destruction.
class VEXO_EVENT_CLIENT {
public:
    VEXO_EVENT_CLIENT();
    virtual ~VEXO_EVENT_CLIENT();
    virtual void handle_event(VEXO_EVENT* event) = 0;

    VEXO_EVENT_CLIENT(const VEXO_EVENT_CLIENT&) = delete;
    VEXO_EVENT_CLIENT& operator=(const VEXO_EVENT_CLIENT&) = delete;
};

// Queues the event; when it cannot be queued it is sent at once and the
// result is false.
bool post_event(VEXO_EVENT* event, INT_U8 owned);
// Every client in order, then an owned event is released.
void send_event(VEXO_EVENT* event, INT_U8 owned);
// Delivers the events queued when the call began; those posted meanwhile
// wait for the next call.
void process_events();
// Calls the event's release callback with its user value, then deletes it.
void release_event(VEXO_EVENT* event);

// The registered clients (in order) and the queue (oldest first).
PTRLLIST& event_clients();
PTRLLIST& event_queue();

#endif
