// The TCP/IP layer: a fixed number of connection slots, each with its own
// receive buffer and queue of bytes still to send, TCP listen groups and UDP
// groups, all on non-blocking POSIX sockets that the application polls once
// per frame. Every transfer that moves data sets activity_flag so that the
// frame loop does not sleep while traffic flows. Sending never raises
// SIGPIPE.
//
// Addresses are IPv4 values of 32 bits in network order: the first number
// of the dotted text is the lowest byte.
#ifndef VEXO_TCPIP_H
#define VEXO_TCPIP_H

#include "common/vexo_types.h"

// Socket kinds of TCPIP::open_socket.
enum TCPIP_SOCKET_KIND { TCPIP_CONNECT = 0, TCPIP_DATAGRAM = 1, TCPIP_LISTEN = 2 };

// Results of the slot transfers besides a count of bytes.
const int TCPIP_INVALID_CALL = -1;  // bad or free slot, no data or buffer, length <= 0
const int TCPIP_CONNECTION_LOST = -2;  // the slot has been closed and is free

// A slot queues at most this many bytes for sending.
const INT_S32 TCPIP_PENDING_LIMIT = 32767;
// Datagrams longer than this are not delivered.
const INT_S32 TCPIP_DATAGRAM_LIMIT = 32767;

struct TCPIP_GROUP {
    INT_S32* sockets;      // null = the group is free; -1 = not open
    INT_S16 socket_count;
    INT_U16 port;
};

struct TCPIP_SLOT {
    INT_S32 socket;        // -1 = the slot is free
    char* receive_buffer;  // buffer size bytes
    // Bytes gathered towards a message; up to the buffer size, which can be
    // larger than 16 bits hold.
    INT_S32 receive_fill;
    char* pending_data;    // null = nothing queued
    INT_S16 pending_length;
};

struct TCPIP_SOCKETS {
    TCPIP_GROUP* listen_groups;
    INT_S16 listen_group_count;
    TCPIP_GROUP* udp_groups;
    INT_S16 udp_group_count;
    TCPIP_SLOT* slots;
    INT_U16 slot_count;    // also the backlog of every listening socket
};

class TCPIP {
public:
    TCPIP_SOCKETS* sockets;
    // Each slot's receive buffer: the most one receive takes. The sockets'
    // own buffers are left to the system.
    INT_U32 buffer_size;

    // A buffer size of 0 is fatal error 0x000A, a failed allocation 0x000B.
    TCPIP(INT_U16 slots, INT_S16 listen_groups, INT_S16 udp_groups, INT_U16 buffer_size);
    ~TCPIP();
    TCPIP(const TCPIP&) = delete;
    TCPIP& operator=(const TCPIP&) = delete;

    // Connections. connect_slot blocks until the connection is made or
    // refused; the slot number, or -1.
    INT_S16 connect_slot(const char* host, INT_U16 port);
    // One waiting connection from any listen group into the first free slot.
    bool accept_connection(INT_S16* slot_out, INT_U16* port_out);
    bool slot_connected(INT_S16 slot) const;
    // -1 closes every slot.
    void close_slot(INT_S16 slot);
    // "address:port" of the peer (static buffer); "" for a free or bad slot.
    const char* peer_address(INT_S16 slot) const;

    // Transfers: bytes moved, 0 = nothing could move now, TCPIP_INVALID_CALL
    // or TCPIP_CONNECTION_LOST.
    int send_all(INT_S16 slot, const char* data, int length);
    int send_some(INT_S16 slot, const char* data, int length);
    // Appends to the slot's queue; false (nothing queued) for an invalid
    // call, when the queue would pass TCPIP_PENDING_LIMIT or memory runs out.
    bool queue_send(INT_S16 slot, const void* data, int length);
    // Sends what each slot has queued; a slot whose send fails is closed.
    void flush_pending_sends();
    int receive_some(INT_S16 slot, char* buffer, int size);
    // Gathers exactly length bytes (at most the buffer size) across calls:
    // 0 until they are there, then their count, copied to message.
    int receive_message(INT_S16 slot, void* message, int length);
    // Waits at most ms milliseconds for the slot to have bytes (or news of
    // its end) to receive; false when the time ran out or the slot is free.
    bool wait_for_data(INT_S16 slot, INT_S32 ms) const;

    // Groups. Without an address a group has a socket on every address of
    // the local host (a listen group also one on 127.0.0.1); with one it has
    // a single socket bound to that address only, and an address that does
    // not resolve opens nothing. Port 0 takes a free port, which the group
    // then keeps.
    bool open_listen_group(INT_U16 port, const char* address = nullptr);
    bool open_udp_group(INT_U16 port, const char* address = nullptr);
    // Port 0 closes every group of the kind.
    void close_listen_group(INT_U16 port);
    void close_udp_group(INT_U16 port);
    // The port of the open group at that index; 0 for a free or bad index.
    INT_U16 listen_group_port(INT_S16 group) const;
    INT_U16 udp_group_port(INT_S16 group) const;
    // Sends the datagram from every open socket of the groups on group_port;
    // a null or empty address is the broadcast address.
    void udp_send(INT_U16 group_port, const char* data, int length, const char* address, INT_U16 port);
    // One datagram from any UDP group: its length, 0 when none is waiting,
    // -1 when it was longer than size (the buffer then holds its first size
    // bytes and the rest is lost).
    int udp_receive(char* buffer, int size, const char** sender_out, INT_U16* sender_port_out,
                    INT_U16* group_port_out);

    // Socket set-up; on failure the socket is closed and *socket_out is -1.
    bool open_socket(INT_S32* socket_out, INT_S32 kind, const char* address, INT_U16 port);
    static void close_socket(INT_S32* socket);

private:
    bool open_group(TCPIP_GROUP* groups, INT_S16 count, INT_S32 kind, INT_U16 port, const char* address);
    void close_groups(TCPIP_GROUP* groups, INT_S16 count, INT_U16 port);
    void set_tcp_options(INT_S32 socket);
};

// The socket library: nothing to start on this host, but the flag and the
// count of live TCPIP objects are kept so that the life cycle is the same.
extern INT_U8 winsock_started;
bool winsock_start();
bool winsock_ensure();
INT_S16 tcpip_live_objects();

// Where the group operations learn the local host's addresses; at most max
// written, the count returned. The default looks the host name up. Tests
// put a fixed list in its place; null restores the default.
typedef INT_S32 (*TCPIP_LOCAL_ADDRESS_SOURCE)(INT_U32* addresses, INT_S32 max);
void set_local_address_source(TCPIP_LOCAL_ADDRESS_SOURCE source);

// Lookups. Each returns a static buffer that the next call overwrites.
const char* local_host_name();
// The first IPv4 address of the name as dotted text; "" when none.
const char* resolve_host(const char* name);
// A dotted address (four numbers 0..255) or else a host name; 0 when
// neither works or text is null.
INT_U32 parse_address(const char* text);
const char* address_text(INT_U32 address);
// A reverse lookup of the address finds a host.
bool host_address_known(const char* text);
// Where udp_send sends for the given address: the broadcast address
// 255.255.255.255 for a null or empty one.
INT_U32 udp_destination(const char* address);

#endif
