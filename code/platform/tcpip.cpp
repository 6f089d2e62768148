/*
 * Wraps POSIX IPv4 sockets for the framework: a TCPIP object owns a fixed table of connection
 * slots, listen groups and UDP groups, all sized at construction and released by the destructor.
 * Connections enter a slot through connect_slot or through accept_connection, which polls the
 * listen groups' non-blocking sockets. Transfers then go through the slot: receive_message gathers
 * partial reads in the slot's buffer, and queue_send holds bytes until flush_pending_sends can
 * write them. A group binds one socket per local address, so a listener or UDP port covers every
 * address the host name resolves to; listeners also cover loopback. Address values are 32-bit with
 * the first dotted number in the lowest byte, and several lookups return text in shared static
 * buffers that the next call overwrites.
 */
#include "platform/tcpip.h"

#include "foundation/error_report.h"
#include "host/host.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Set by winsock_start and cleared by the destructor of the last live TCPIP object.
INT_U8 winsock_started = 0;

namespace {

// Counts the TCPIP objects now alive; the destructor uses it to spot the last one.
INT_S16 live_objects = 0;
// Null means open_group falls back to host_name_addresses.
TCPIP_LOCAL_ADDRESS_SOURCE local_address_source = nullptr;

// Shared by address_text, resolve_host and peer_address's work.
char address_buffer[16];
char peer_buffer[32];
char host_name_buffer[100];
char sender_buffer[16];

const INT_U32 LOOPBACK_ADDRESS = 0x0100007F;  // 127.0.0.1, lowest byte first
const INT_U32 BROADCAST_ADDRESS = 0xFFFFFFFF;
const INT_S32 MAX_LOCAL_ADDRESSES = 32;

// Our address values keep the first dotted number in the lowest byte; the
// socket structures keep the bytes in text order whatever the machine.
in_addr to_in_addr(INT_U32 address) {
    INT_U8 bytes[4] = {INT_U8(address), INT_U8(address >> 8), INT_U8(address >> 16), INT_U8(address >> 24)};
    in_addr a;
    memcpy(&a.s_addr, bytes, 4);
    return a;
}

INT_U32 from_in_addr(const in_addr& a) {
    INT_U8 bytes[4];
    memcpy(bytes, &a.s_addr, 4);
    return INT_U32(bytes[0]) | INT_U32(bytes[1]) << 8 | INT_U32(bytes[2]) << 16 | INT_U32(bytes[3]) << 24;
}

sockaddr_in make_sockaddr(INT_U32 address, INT_U16 port) {
    sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr = to_in_addr(address);
    return sa;
}

// EINTR is grouped with the would-block codes, so a send or receive cut by a signal is retried or
// reported as no data instead of closing the slot.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

bool dotted_address(const char* text, INT_U32* out) {
    in_addr a;
    // inet_pton accepts only the four-number dotted form, so names fall through to a lookup in the
    // callers.
    if (!text || inet_pton(AF_INET, text, &a) != 1) return false;
    *out = from_in_addr(a);
    return true;
}

// The IPv4 addresses of a host name, at most max, without repeats.
INT_S32 lookup_addresses(const char* name, INT_U32* out, INT_S32 max) {
    if (!name || !*name || max <= 0) return 0;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing each address once per type; the inner
    // loop still drops any repeats it gives.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return 0;
    INT_S32 count = 0;
    for (addrinfo* a = found; a && count < max; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        INT_U32 value = from_in_addr(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
        bool seen = false;
        for (INT_S32 i = 0; i < count; i++) seen = seen || out[i] == value;
        if (!seen) out[count++] = value;
    }
    freeaddrinfo(found);
    return count;
}

// Default address source for open_group: the IPv4 addresses of this machine's own host name, none
// when the name is empty or does not resolve.
INT_S32 host_name_addresses(INT_U32* addresses, INT_S32 max) {
    const char* name = local_host_name();
    return lookup_addresses(name, addresses, max);
}

// A text address for a bound socket: a null one is every address; any other
// must resolve, so that a name that does not resolve never widens the
// binding to every address.
bool bind_address(const char* text, INT_U32* out) {
    if (!text) {
        *out = 0;
        return true;
    }
    if (dotted_address(text, out)) return true;
    *out = parse_address(text);
    return *out != 0;
}

void set_int_option(int fd, int level, int name, int value) {
    // Options other than those the callers check are best effort (SO_DEBUG
    // needs privileges that a user lacks).
    (void)setsockopt(fd, level, name, &value, sizeof value);
}

bool set_non_blocking(int fd) {
    // Adds O_NONBLOCK to the existing flags rather than replacing them; false when either fcntl
    // call fails.
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// connect() as a blocking call that survives signals: an interrupted
// connect goes on in the background, so its end is awaited with poll.
bool connect_blocking(int fd, const sockaddr_in& sa) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
    // EINPROGRESS is accepted as well as EINTR, so any connect still under way is waited out the
    // same way.
    if (errno != EINTR && errno != EINPROGRESS) return false;
    for (;;) {
        pollfd p = {fd, POLLOUT, 0};
        // No timeout: this waits as long as the system's own connect attempt lasts, and a writable
        // socket means the attempt has ended, either way.
        int r = poll(&p, 1, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the background connect; zero means it succeeded.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

bool winsock_start() {
    // POSIX sockets need no start-up; the flag keeps the life cycle visible.
    winsock_started = 1;
    return true;
}

// Every entry point calls this, so start-up happens on first use even without an explicit
// winsock_start.
bool winsock_ensure() { return winsock_started ? true : winsock_start(); }

INT_S16 tcpip_live_objects() { return live_objects; }

void set_local_address_source(TCPIP_LOCAL_ADDRESS_SOURCE source) { local_address_source = source; }

TCPIP::TCPIP(INT_U16 slots, INT_S16 listen_groups, INT_S16 udp_groups, INT_U16 size) {
    // A zero size is fatal, since each slot's receive buffer is malloc'd at this size and
    // receive_message reads up to it.
    if (size == 0) fatal_error(0x000A, nullptr);
    buffer_size = size;
    if (listen_groups < 0) listen_groups = 0;
    if (udp_groups < 0) udp_groups = 0;
    // calloc leaves every group with null sockets and zero counts, which open_group and
    // close_groups read as unused.
    sockets = static_cast<TCPIP_SOCKETS*>(calloc(1, sizeof(TCPIP_SOCKETS)));
    if (!sockets) fatal_error(0x000B, nullptr);
    sockets->listen_group_count = listen_groups;
    sockets->udp_group_count = udp_groups;
    sockets->slot_count = slots;
    // Each table gets one zeroed entry beyond its count.
    sockets->listen_groups = static_cast<TCPIP_GROUP*>(calloc(size_t(listen_groups) + 1, sizeof(TCPIP_GROUP)));
    sockets->udp_groups = static_cast<TCPIP_GROUP*>(calloc(size_t(udp_groups) + 1, sizeof(TCPIP_GROUP)));
    sockets->slots = static_cast<TCPIP_SLOT*>(calloc(size_t(slots) + 1, sizeof(TCPIP_SLOT)));
    if (!sockets->listen_groups || !sockets->udp_groups || !sockets->slots) fatal_error(0x000B, nullptr);
    for (INT_U16 i = 0; i < slots; i++) {
        TCPIP_SLOT& slot = sockets->slots[i];
        // -1 marks a free slot throughout; connect_slot and accept_connection look for it.
        slot.socket = -1;
        slot.receive_buffer = static_cast<char*>(malloc(size));
        if (!slot.receive_buffer) fatal_error(0x000B, nullptr);
    }
    live_objects++;
}

TCPIP::~TCPIP() {
    // Closing every slot and both group kinds (port 0 means any port) comes before the tables are
    // freed, since those calls walk them.
    close_slot(-1);
    close_listen_group(0);
    close_udp_group(0);
    live_objects--;
    // The last object to go clears the start-up flag, so a later object starts again through
    // winsock_ensure.
    if (live_objects == 0 && winsock_started) winsock_started = 0;
    for (INT_U16 i = 0; i < sockets->slot_count; i++) free(sockets->slots[i].receive_buffer);
    free(sockets->slots);
    free(sockets->listen_groups);
    free(sockets->udp_groups);
    free(sockets);
}

// ---- Connections

INT_S16 TCPIP::connect_slot(const char* host, INT_U16 port) {
    if (!winsock_ensure()) return -1;
    for (INT_U16 i = 0; i < sockets->slot_count; i++) {
        TCPIP_SLOT& slot = sockets->slots[i];
        if (slot.socket != -1) continue;
        INT_S32 fd = -1;
        // The connect blocks until it ends; a failure returns -1 without trying another slot, and
        // the slot stays free.
        if (!open_socket(&fd, TCPIP_CONNECT, host, port)) return -1;
        slot.socket = fd;
        slot.receive_fill = 0;
        // Drops anything still queued from the slot's previous connection.
        free(slot.pending_data);
        slot.pending_data = nullptr;
        slot.pending_length = 0;
        activity_flag = 1;
        return static_cast<INT_S16>(i);
    }
    return -1;
}

bool TCPIP::accept_connection(INT_S16* slot_out, INT_U16* port_out) {
    if (slot_out) *slot_out = -1;
    if (port_out) *port_out = 0;
    // Groups and their sockets are scanned in order and the first pending connection wins; a call
    // accepts at most one.
    for (INT_S16 g = 0; g < sockets->listen_group_count; g++) {
        TCPIP_GROUP& group = sockets->listen_groups[g];
        if (!group.sockets) continue;
        for (INT_S16 s = 0; s < group.socket_count; s++) {
            if (group.sockets[s] == -1) continue;
            // accept4 hands back the connection already non-blocking and close-on-exec; a listen
            // socket with nothing waiting fails here and is skipped.
            int fd = accept4(group.sockets[s], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) continue;
            INT_S16 free_slot = -1;
            for (INT_U16 i = 0; i < sockets->slot_count && free_slot < 0; i++)
                if (sockets->slots[i].socket == -1) free_slot = static_cast<INT_S16>(i);
            // With every slot in use the new connection is closed at once, so the peer sees it
            // dropped instead of waiting in the backlog.
            if (free_slot < 0) {
                close(fd);
                continue;
            }
            set_tcp_options(fd);
            TCPIP_SLOT& slot = sockets->slots[free_slot];
            slot.socket = fd;
            slot.receive_fill = 0;
            activity_flag = 1;
            if (slot_out) *slot_out = free_slot;
            // The port reported is the group's bound port, which tells the caller which listener
            // took the connection.
            if (port_out) *port_out = group.port;
            return true;
        }
    }
    return false;
}

bool TCPIP::slot_connected(INT_S16 slot) const {
    return slot >= 0 && slot < sockets->slot_count && sockets->slots[slot].socket != -1;
}

void TCPIP::close_slot(INT_S16 slot) {
    // -1 closes every slot; other out-of-range numbers are ignored.
    if (slot == -1) {
        for (INT_U16 i = 0; i < sockets->slot_count; i++) close_slot(static_cast<INT_S16>(i));
        return;
    }
    if (slot < 0 || slot >= sockets->slot_count) return;
    TCPIP_SLOT& s = sockets->slots[slot];
    // close_socket leaves -1 behind, which frees the slot for reuse.
    close_socket(&s.socket);
    free(s.pending_data);
    s.pending_data = nullptr;
    s.pending_length = 0;
    // A slot filled again must not deliver the old connection's bytes.
    s.receive_fill = 0;
}

const char* TCPIP::peer_address(INT_S16 slot) const {
    // Empty text on any failure; the returned text lives in a static buffer until the next call.
    peer_buffer[0] = 0;
    if (!slot_connected(slot)) return peer_buffer;
    sockaddr_in sa;
    socklen_t length = sizeof sa;
    memset(&sa, 0, sizeof sa);
    if (getpeername(sockets->slots[slot].socket, reinterpret_cast<sockaddr*>(&sa), &length) != 0 ||
        sa.sin_family != AF_INET)
        return peer_buffer;
    snprintf(peer_buffer, sizeof peer_buffer, "%s:%d", address_text(from_in_addr(sa.sin_addr)),
             int(ntohs(sa.sin_port)));
    return peer_buffer;
}

// ---- Transfers

int TCPIP::send_all(INT_S16 slot, const char* data, int length) {
    // Returns length on success, otherwise a negative TCPIP code; on a lost connection the slot is
    // already closed.
    if (!slot_connected(slot) || !data || length <= 0) return TCPIP_INVALID_CALL;
    int fd = sockets->slots[slot].socket;
    int sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error here instead of a
        // SIGPIPE that would end the process.
        ssize_t n = send(fd, data + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += int(n);
        } else if (n < 0 && would_block(errno)) {
            // Yield until the socket takes more rather than spinning.
            pollfd p = {fd, POLLOUT, 0};
            (void)poll(&p, 1, 10);
        } else if (n < 0) {
            // A hard error drops the slot, and the count of bytes sent before it is not returned.
            close_slot(slot);
            return TCPIP_CONNECTION_LOST;
        }
    }
    activity_flag = 1;
    return length;
}

int TCPIP::send_some(INT_S16 slot, const char* data, int length) {
    if (!slot_connected(slot) || !data || length <= 0) return TCPIP_INVALID_CALL;
    // One send of whatever the socket takes now, which may be fewer than length bytes.
    ssize_t n = send(sockets->slots[slot].socket, data, size_t(length), MSG_NOSIGNAL);
    if (n < 0 && !would_block(errno)) {
        close_slot(slot);
        return TCPIP_CONNECTION_LOST;
    }
    activity_flag = 1;
    // A full socket buffer gives 0, not an error, so callers keep the rest and try later.
    return n < 0 ? 0 : int(n);
}

bool TCPIP::queue_send(INT_S16 slot, const void* data, int length) {
    if (!slot_connected(slot) || !data || length <= 0) return false;
    TCPIP_SLOT& s = sockets->slots[slot];
    // Example: with 100 bytes pending, 50 more must bring the total within TCPIP_PENDING_LIMIT;
    // over it the call refuses all 50 and queues nothing.
    if (INT_S32(s.pending_length) + length > TCPIP_PENDING_LIMIT) return false;
    // realloc keeps the old block when it fails, so pending_data stays valid on a false return.
    char* grown = static_cast<char*>(realloc(s.pending_data, size_t(s.pending_length) + size_t(length)));
    if (!grown) return false;
    memcpy(grown + s.pending_length, data, size_t(length));
    s.pending_data = grown;
    s.pending_length = static_cast<INT_S16>(s.pending_length + length);
    return true;
}

void TCPIP::flush_pending_sends() {
    for (INT_U16 i = 0; i < sockets->slot_count; i++) {
        TCPIP_SLOT& s = sockets->slots[i];
        if (s.socket == -1 || !s.pending_data) continue;
        // Writes as much as the socket accepts now; the rest stays queued for the next call.
        int n = send_some(static_cast<INT_S16>(i), s.pending_data, s.pending_length);
        if (n < 0) {
            // A negative result means send_some found the connection lost and already closed the
            // slot, so this finds nothing more to free.
            close_slot(static_cast<INT_S16>(i));
        } else if (n > 0) {
            // Example: 150 pending and 60 sent: the last 90 bytes move to the front and
            // pending_length becomes 90.
            memmove(s.pending_data, s.pending_data + n, size_t(s.pending_length - n));
            s.pending_length = static_cast<INT_S16>(s.pending_length - n);
            if (s.pending_length == 0) {
                free(s.pending_data);
                s.pending_data = nullptr;
            }
        }
    }
}

int TCPIP::receive_some(INT_S16 slot, char* buffer, int size) {
    if (!slot_connected(slot) || !buffer || size <= 0) return TCPIP_INVALID_CALL;
    // recv returning 0 means the peer closed the connection; that and any hard error fall through
    // to closing the slot.
    ssize_t n = recv(sockets->slots[slot].socket, buffer, size_t(size), 0);
    if (n > 0) {
        activity_flag = 1;
        return int(n);
    }
    // No data waiting on the non-blocking socket is reported as 0, not as a loss.
    if (n < 0 && would_block(errno)) return 0;
    close_slot(slot);
    return TCPIP_CONNECTION_LOST;
}

int TCPIP::receive_message(INT_S16 slot, void* message, int length) {
    if (!slot_connected(slot) || !message || length <= 0) return TCPIP_INVALID_CALL;
    TCPIP_SLOT& s = sockets->slots[slot];
    // A message is gathered whole in the slot's buffer, so at most buffer_size bytes are awaited.
    INT_S32 want = length < INT_S32(buffer_size) ? length : INT_S32(buffer_size);
    // Example: length 8 with 3 bytes held asks recv for 5 more; if only 2 arrive, fill is 5 and
    // the call returns 0, keeping them for the next call.
    if (s.receive_fill < want) {
        int n = receive_some(slot, s.receive_buffer + s.receive_fill, want - s.receive_fill);
        if (n < 0) return n;
        s.receive_fill += n;
    }
    if (s.receive_fill < want) return 0;
    // Fill can exceed length when an earlier call asked for more: 12 held and 8 asked hands over 8
    // and keeps 4.
    INT_S32 count = length < s.receive_fill ? length : s.receive_fill;
    memcpy(message, s.receive_buffer, size_t(count));
    // Bytes beyond this message (gathered for a longer one asked before)
    // stay for the next.
    memmove(s.receive_buffer, s.receive_buffer + count, size_t(s.receive_fill - count));
    s.receive_fill -= count;
    return count;
}

bool TCPIP::wait_for_data(INT_S16 slot, INT_S32 ms) const {
    if (!slot_connected(slot)) return false;
    pollfd p = {sockets->slots[slot].socket, POLLIN, 0};
    // A negative wait becomes 0, a plain check rather than poll's endless wait; r counts ready
    // descriptors, so a hang-up or error also gives true and the next receive reports it.
    int r = poll(&p, 1, ms < 0 ? 0 : ms);
    return r > 0;
}

// ---- Groups

bool TCPIP::open_group(TCPIP_GROUP* groups, INT_S16 count, INT_S32 kind, INT_U16 port, const char* address) {
    if (!winsock_ensure()) return false;
    TCPIP_GROUP* group = nullptr;
    // Takes the first unused entry of the table; with none free the open fails.
    for (INT_S16 g = 0; g < count && !group; g++)
        if (!groups[g].sockets) group = &groups[g];
    if (!group) return false;

    // One entry beyond MAX_LOCAL_ADDRESSES leaves room for the loopback address added below.
    INT_U32 addresses[MAX_LOCAL_ADDRESSES + 1];
    INT_S32 n = 0;
    if (address) {
        if (!bind_address(address, &addresses[0])) return false;
        n = 1;
    } else {
        // A source set by set_local_address_source replaces the host-name lookup; its count is
        // clamped to 0..MAX_LOCAL_ADDRESSES.
        TCPIP_LOCAL_ADDRESS_SOURCE source = local_address_source ? local_address_source : host_name_addresses;
        n = source(addresses, MAX_LOCAL_ADDRESSES);
        if (n < 0) n = 0;
        if (n > MAX_LOCAL_ADDRESSES) n = MAX_LOCAL_ADDRESSES;
        if (kind == TCPIP_LISTEN) {
            bool seen = false;
            for (INT_S32 i = 0; i < n; i++) seen = seen || addresses[i] == LOOPBACK_ADDRESS;
            if (!seen) addresses[n++] = LOOPBACK_ADDRESS;
        }
    }
    if (n == 0) return false;

    INT_S32* handles = static_cast<INT_S32*>(malloc(sizeof(INT_S32) * size_t(n)));
    if (!handles) return false;
    INT_U16 bound_port = port;
    INT_S32 opened = 0;
    for (INT_S32 i = 0; i < n; i++) {
        handles[i] = -1;
        char text[16];
        // The address goes back to text because open_socket takes text, copied out of the shared
        // address_buffer first.
        snprintf(text, sizeof text, "%s", address_text(addresses[i]));
        // A socket that fails leaves -1 in its place while the rest still open; the group keeps
        // all n entries, and the loops that use it skip -1.
        if (!open_socket(&handles[i], kind, text, bound_port)) continue;
        opened++;
        // Example: port 0 with addresses A and B: A binds to a port the system picks, say 49200,
        // and B is then opened on 49200 as well.
        if (bound_port == 0) {
            // A free port was asked for: the group's other sockets take the
            // same one.
            sockaddr_in sa;
            socklen_t length = sizeof sa;
            if (getsockname(handles[i], reinterpret_cast<sockaddr*>(&sa), &length) == 0) bound_port = ntohs(sa.sin_port);
        }
    }
    // The group entry is taken only if at least one socket opened.
    if (opened == 0) {
        free(handles);
        return false;
    }
    group->sockets = handles;
    group->socket_count = static_cast<INT_S16>(n);
    group->port = bound_port;
    activity_flag = 1;
    return true;
}

void TCPIP::close_groups(TCPIP_GROUP* groups, INT_S16 count, INT_U16 port) {
    for (INT_S16 g = 0; g < count; g++) {
        TCPIP_GROUP& group = groups[g];
        // Port 0 closes every open group; any other port closes only groups bound to it.
        if (!group.sockets || (port != 0 && group.port != port)) continue;
        for (INT_S16 s = 0; s < group.socket_count; s++) close_socket(&group.sockets[s]);
        free(group.sockets);
        group.sockets = nullptr;
        group.socket_count = 0;
        group.port = 0;
    }
}

bool TCPIP::open_listen_group(INT_U16 port, const char* address) {
    return open_group(sockets->listen_groups, sockets->listen_group_count, TCPIP_LISTEN, port, address);
}

bool TCPIP::open_udp_group(INT_U16 port, const char* address) {
    return open_group(sockets->udp_groups, sockets->udp_group_count, TCPIP_DATAGRAM, port, address);
}

void TCPIP::close_listen_group(INT_U16 port) { close_groups(sockets->listen_groups, sockets->listen_group_count, port); }

void TCPIP::close_udp_group(INT_U16 port) { close_groups(sockets->udp_groups, sockets->udp_group_count, port); }

INT_U16 TCPIP::listen_group_port(INT_S16 group) const {
    // 0 for a group number out of range or an entry with nothing open.
    if (group < 0 || group >= sockets->listen_group_count || !sockets->listen_groups[group].sockets) return 0;
    return sockets->listen_groups[group].port;
}

INT_U16 TCPIP::udp_group_port(INT_S16 group) const {
    if (group < 0 || group >= sockets->udp_group_count || !sockets->udp_groups[group].sockets) return 0;
    return sockets->udp_groups[group].port;
}

void TCPIP::udp_send(INT_U16 group_port, const char* data, int length, const char* address, INT_U16 port) {
    if (!winsock_ensure()) return;
    // A null or empty address gives the broadcast address.
    INT_U32 destination = udp_destination(address);
    // An address that does not resolve sends nothing (0.0.0.0 would reach
    // this host).
    if (length > 0 && data && destination != 0) {
        sockaddr_in sa = make_sockaddr(destination, port);
        // The datagram goes out of every open socket of each group bound to group_port, one copy
        // per local address; send errors are ignored.
        for (INT_S16 g = 0; g < sockets->udp_group_count; g++) {
            TCPIP_GROUP& group = sockets->udp_groups[g];
            if (!group.sockets || group.port != group_port) continue;
            for (INT_S16 s = 0; s < group.socket_count; s++) {
                if (group.sockets[s] == -1) continue;
                (void)sendto(group.sockets[s], data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa),
                             sizeof sa);
            }
        }
    }
    activity_flag = 1;
}

int TCPIP::udp_receive(char* buffer, int size, const char** sender_out, INT_U16* sender_port_out,
                       INT_U16* group_port_out) {
    // sender_out always gets the static buffer, empty when nothing arrives; its text lasts until
    // the next call.
    sender_buffer[0] = 0;
    if (sender_out) *sender_out = sender_buffer;
    if (!winsock_ensure() || !buffer || size <= 0) return 0;
    for (INT_S16 g = 0; g < sockets->udp_group_count; g++) {
        TCPIP_GROUP& group = sockets->udp_groups[g];
        if (!group.sockets) continue;
        // Returns the first datagram found on any socket; a non-blocking recvfrom with nothing
        // waiting fails and is skipped.
        for (INT_S16 s = 0; s < group.socket_count; s++) {
            if (group.sockets[s] == -1) continue;
            sockaddr_in from;
            socklen_t from_length = sizeof from;
            memset(&from, 0, sizeof from);
            // MSG_TRUNC: the datagram's whole length, even when the buffer
            // took less of it.
            ssize_t n = recvfrom(group.sockets[s], buffer, size_t(size), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                                 &from_length);
            // A datagram over TCPIP_DATAGRAM_LIMIT is already taken off the socket, so it is
            // dropped and the scan goes on.
            if (n < 0 || n > TCPIP_DATAGRAM_LIMIT) continue;
            snprintf(sender_buffer, sizeof sender_buffer, "%s", address_text(from_in_addr(from.sin_addr)));
            if (sender_port_out) *sender_port_out = ntohs(from.sin_port);
            if (group_port_out) *group_port_out = group.port;
            activity_flag = 1;
            // -1 tells the caller the buffer holds only the first size bytes; the sender fields
            // are set even then.
            return n > size ? -1 : int(n);
        }
    }
    return 0;
}

// ---- Socket set-up

void TCPIP::set_tcp_options(INT_S32 fd) {
    // Connected and listening TCP sockets become non-blocking, which accept_connection and the
    // receive calls depend on.
    set_non_blocking(fd);
    // l_onoff 0 leaves close() to the default: it returns at once and the system still sends what
    // remains.
    linger off = {0, 0};
    (void)setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    set_int_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    set_int_option(fd, SOL_SOCKET, SO_DEBUG, 1);
    // The socket's own buffers stay as the system sizes them: shrunk to one
    // receive's size, the window stalls a stream to a few KB a second.
}

bool TCPIP::open_socket(INT_S32* socket_out, INT_S32 kind, const char* address, INT_U16 port) {
    if (!socket_out) return false;
    *socket_out = -1;
    if (!winsock_ensure()) return false;
    INT_U32 target = 0;
    if (kind == TCPIP_CONNECT) {
        // 0.0.0.0 would reach this host: a failed lookup connects nowhere.
        target = parse_address(address);
        if (target == 0) return false;
    } else if (!bind_address(address, &target)) {
        return false;
    }
    sockaddr_in sa = make_sockaddr(target, port);

    if (kind == TCPIP_DATAGRAM) {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        int on = 1;
        if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            close(fd);
            return false;
        }
        set_non_blocking(fd);
        // Linger on with zero time: closing the socket discards anything unsent at once.
        linger now = {1, 0};
        (void)setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        set_int_option(fd, SOL_SOCKET, SO_DEBUG, 1);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
            close(fd);
            return false;
        }
        *socket_out = fd;
        return true;
    }

    if (kind != TCPIP_CONNECT && kind != TCPIP_LISTEN) return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int on = 1;
    // SO_REUSEADDR lets a listener rebind a port still held by closed connections in TIME_WAIT.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        close(fd);
        return false;
    }
    if (kind == TCPIP_LISTEN) {
        set_tcp_options(fd);
        // The backlog equals the slot count.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, sockets->slot_count) != 0) {
            close(fd);
            return false;
        }
    } else {
        // The connect runs while the socket still blocks; it turns non-blocking only once
        // connected.
        if (!connect_blocking(fd, sa)) {
            close(fd);
            return false;
        }
        set_tcp_options(fd);
    }
    *socket_out = fd;
    return true;
}

void TCPIP::close_socket(INT_S32* socket) {
    // Null or an already closed -1 does nothing, so closing twice has no effect.
    if (!socket || *socket == -1) return;
    close(*socket);
    *socket = -1;
}

// ---- Lookups

const char* local_host_name() {
    host_name_buffer[0] = 0;
    if (!winsock_ensure()) return host_name_buffer;
    if (gethostname(host_name_buffer, sizeof host_name_buffer) != 0) host_name_buffer[0] = 0;
    // gethostname may leave a cut name without its terminator, so the last byte is forced to 0.
    host_name_buffer[sizeof host_name_buffer - 1] = 0;
    return host_name_buffer;
}

const char* resolve_host(const char* name) {
    INT_U32 found = 0;
    // Only the first IPv4 address counts; failure gives empty text in address_buffer.
    if (!name || !winsock_ensure() || lookup_addresses(name, &found, 1) != 1) {
        address_buffer[0] = 0;
        return address_buffer;
    }
    // The result shares address_buffer with address_text, so the next such call overwrites it.
    return address_text(found);
}

INT_U32 parse_address(const char* text) {
    if (!text) return 0;
    INT_U32 value = 0;
    // Dotted text skips the lookup; 0 doubles as the failure value.
    if (dotted_address(text, &value)) return value;
    if (!winsock_ensure() || lookup_addresses(text, &value, 1) != 1) return 0;
    return value;
}

const char* address_text(INT_U32 address) {
    snprintf(address_buffer, sizeof address_buffer, "%d.%d.%d.%d", int(address & 0xFF), int((address >> 8) & 0xFF),
             int((address >> 16) & 0xFF), int((address >> 24) & 0xFF));
    return address_buffer;
}

bool host_address_known(const char* text) {
    if (!text || !winsock_ensure()) return false;
    sockaddr_in sa = make_sockaddr(parse_address(text), 0);
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes getnameinfo fail unless a host name is found, so a bare numeric answer
    // counts as unknown.
    return getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                       NI_NAMEREQD) == 0;
}

INT_U32 udp_destination(const char* address) {
    if (!address || !*address) return BROADCAST_ADDRESS;
    return parse_address(address);
}
