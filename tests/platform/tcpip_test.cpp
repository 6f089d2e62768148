// Every socket here is bound to or connects to 127.0.0.1, and every wait is
// bounded.
#include "host/host.h"
#include "platform/tcpip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const LOOPBACK = "127.0.0.1";

// Polls the condition every millisecond for at most ms milliseconds.
template <class F> bool eventually(F condition, int ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// A loopback port with nothing listening on it.
INT_U16 unused_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof sa;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        sa.sin_port = 0;
    close(fd);
    return ntohs(sa.sin_port);
}

int open_descriptors() {
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) count++;
        closedir(d);
    }
    return count;
}

// A listening object and a connecting object joined by one connection.
struct PAIR {
    TCPIP server;
    TCPIP client;
    INT_S16 server_slot = -1;
    INT_S16 client_slot = -1;
    INT_U16 port = 0;

    PAIR(INT_U16 server_slots, INT_U16 server_buffer, INT_U16 client_slots = 1)
        : server(server_slots, 1, 0, server_buffer), client(client_slots, 0, 0, 256) {}

    ::testing::AssertionResult join() {
        if (!server.open_listen_group(0, LOOPBACK)) return ::testing::AssertionFailure() << "no listen group";
        port = server.listen_group_port(0);
        client_slot = client.connect_slot(LOOPBACK, port);
        if (client_slot < 0) return ::testing::AssertionFailure() << "connect failed";
        INT_U16 accepted_port = 0;
        if (!eventually([&] { return server.accept_connection(&server_slot, &accepted_port); }))
            return ::testing::AssertionFailure() << "nothing accepted";
        if (accepted_port != port) return ::testing::AssertionFailure() << "port " << accepted_port;
        return ::testing::AssertionSuccess();
    }

    // Everything the server slot receives within the time, as text.
    std::string drain(size_t want, int ms = 3000) {
        std::string got;
        char buffer[512];
        eventually([&] {
            int n = server.receive_some(server_slot, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, size_t(n));
            return got.size() >= want || n < 0;
        }, ms);
        return got;
    }
};

TEST(TcpipAddress, DottedTextAndValues) {
    EXPECT_EQ(parse_address("127.0.0.1"), 0x0100007Fu);  // 127 in the lowest byte
    EXPECT_STREQ(address_text(0x0100007Fu), "127.0.0.1");
    EXPECT_EQ(parse_address("10.20.30.40"), 0x281E140Au);
    EXPECT_STREQ(address_text(0x281E140Au), "10.20.30.40");
    EXPECT_EQ(parse_address(nullptr), 0u);
    EXPECT_EQ(parse_address(""), 0u);
    EXPECT_STREQ(resolve_host(nullptr), "");
    EXPECT_STREQ(resolve_host("127.0.0.1"), "127.0.0.1");
    EXPECT_FALSE(host_address_known(nullptr));

    // Broadcast for no address; a given one as it reads.
    EXPECT_EQ(udp_destination(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(udp_destination(""), 0xFFFFFFFFu);
    EXPECT_EQ(udp_destination("127.0.0.1"), 0x0100007Fu);
}

TEST(TcpipLifecycle, BufferSizeZeroIsFatal) {
    EXPECT_EXIT({ TCPIP t(1, 0, 0, 0); }, ::testing::ExitedWithCode(1), "ERROR: 000A:");
}

TEST(TcpipLifecycle, LibraryStopsWithTheLastObject) {
    INT_S16 before = tcpip_live_objects();
    {
        TCPIP a(1, 0, 0, 16);
        TCPIP b(1, 0, 0, 16);
        EXPECT_EQ(tcpip_live_objects(), before + 2);
        EXPECT_STREQ(a.peer_address(0), "");
        EXPECT_FALSE(a.slot_connected(0));
        EXPECT_FALSE(a.slot_connected(1));
        EXPECT_FALSE(a.slot_connected(-1));
        EXPECT_TRUE(winsock_ensure());
        EXPECT_EQ(winsock_started, 1);
    }
    EXPECT_EQ(tcpip_live_objects(), before);
    if (before == 0) {
        EXPECT_EQ(winsock_started, 0);
    }
}

TEST(TcpipConnection, TransfersBothWaysAndReportsThePeer) {
    PAIR p(2, 64);
    ASSERT_TRUE(p.join());
    EXPECT_TRUE(p.client.slot_connected(p.client_slot));
    EXPECT_TRUE(p.server.slot_connected(p.server_slot));
    std::string peer = p.server.peer_address(p.server_slot);
    EXPECT_EQ(peer.rfind("127.0.0.1:", 0), 0u) << peer;
    EXPECT_EQ(std::string(p.client.peer_address(p.client_slot)), "127.0.0.1:" + std::to_string(p.port));

    activity_flag = 0;
    EXPECT_EQ(p.client.send_all(p.client_slot, "hello", 5), 5);
    EXPECT_EQ(activity_flag, 1);
    EXPECT_EQ(p.drain(5), "hello");

    // Nothing waiting is 0, not an error.
    char buffer[8];
    EXPECT_EQ(p.client.receive_some(p.client_slot, buffer, sizeof buffer), 0);
    EXPECT_EQ(p.server.send_some(p.server_slot, "back", 4), 4);
    std::string back;
    EXPECT_TRUE(eventually([&] {
        int n = p.client.receive_some(p.client_slot, buffer, sizeof buffer);
        if (n > 0) back.append(buffer, size_t(n));
        return back.size() >= 4 || n < 0;
    }));
    EXPECT_EQ(back, "back");

    // Invalid calls.
    const INT_S16 bad[] = {-1, 1, 99};
    for (INT_S16 slot : bad) {
        EXPECT_EQ(p.client.send_all(slot, "x", 1), TCPIP_INVALID_CALL) << slot;
        EXPECT_EQ(p.client.send_some(slot, "x", 1), TCPIP_INVALID_CALL) << slot;
        EXPECT_EQ(p.client.receive_some(slot, buffer, 1), TCPIP_INVALID_CALL) << slot;
        EXPECT_EQ(p.client.receive_message(slot, buffer, 1), TCPIP_INVALID_CALL) << slot;
    }
    EXPECT_EQ(p.client.send_all(p.client_slot, nullptr, 1), TCPIP_INVALID_CALL);
    EXPECT_EQ(p.client.send_some(p.client_slot, "x", 0), TCPIP_INVALID_CALL);
    EXPECT_EQ(p.client.receive_some(p.client_slot, nullptr, 4), TCPIP_INVALID_CALL);
    EXPECT_EQ(p.client.receive_some(p.client_slot, buffer, 0), TCPIP_INVALID_CALL);
    EXPECT_TRUE(p.client.slot_connected(p.client_slot));
}

TEST(TcpipConnection, PeerClosingFreesTheSlot) {
    PAIR p(1, 64);
    ASSERT_TRUE(p.join());
    p.client.close_slot(p.client_slot);
    EXPECT_FALSE(p.client.slot_connected(p.client_slot));
    char buffer[8];
    int n = 0;
    EXPECT_TRUE(eventually([&] { return (n = p.server.receive_some(p.server_slot, buffer, sizeof buffer)) != 0; }));
    EXPECT_EQ(n, TCPIP_CONNECTION_LOST);
    EXPECT_FALSE(p.server.slot_connected(p.server_slot));
    EXPECT_STREQ(p.server.peer_address(p.server_slot), "");
    // Sending into a dead slot is an invalid call now, and no SIGPIPE came.
    EXPECT_EQ(p.server.send_all(p.server_slot, "x", 1), TCPIP_INVALID_CALL);
}

TEST(TcpipConnection, SendingToAClosedPeerReportsTheLossWithoutASignal) {
    PAIR p(1, 64);
    ASSERT_TRUE(p.join());
    p.client.close_slot(p.client_slot);
    // The first send may still be taken; the reset that answers it makes a
    // later one fail, which would raise SIGPIPE if it were allowed to.
    int result = 0;
    EXPECT_TRUE(eventually([&] { return (result = p.server.send_some(p.server_slot, "data", 4)) < 0; }));
    EXPECT_EQ(result, TCPIP_CONNECTION_LOST);
    EXPECT_FALSE(p.server.slot_connected(p.server_slot));
}

TEST(TcpipConnection, RefusedAndFullConnectionsOpenNothing) {
    TCPIP client(1, 0, 0, 64);
    INT_U16 port = unused_port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(client.connect_slot(LOOPBACK, port), -1);
    EXPECT_FALSE(client.slot_connected(0));
    EXPECT_EQ(client.connect_slot(nullptr, port), -1);
    EXPECT_EQ(client.connect_slot("", port), -1);

    PAIR p(1, 64);
    ASSERT_TRUE(p.join());
    int before = open_descriptors();
    EXPECT_EQ(p.client.connect_slot(LOOPBACK, p.port), -1);
    EXPECT_EQ(open_descriptors(), before);
}

TEST(TcpipConnection, AConnectionWithoutAFreeSlotIsClosedAtOnce) {
    TCPIP server(1, 1, 0, 64);
    ASSERT_TRUE(server.open_listen_group(0, LOOPBACK));
    INT_U16 port = server.listen_group_port(0);
    TCPIP first(1, 0, 0, 64), second(1, 0, 0, 64);
    ASSERT_EQ(first.connect_slot(LOOPBACK, port), 0);
    INT_S16 slot = -1;
    INT_U16 group_port = 0;
    ASSERT_TRUE(eventually([&] { return server.accept_connection(&slot, &group_port); }));
    EXPECT_EQ(slot, 0);
    ASSERT_EQ(second.connect_slot(LOOPBACK, port), 0);
    // The second is taken off the queue and closed; nothing is reported.
    // It may reach the queue only after connect returned, so the server
    // keeps looking until the second sees its end.
    bool reported = false;
    char buffer[4];
    int n = 0;
    EXPECT_TRUE(eventually([&] {
        reported = server.accept_connection(&slot, &group_port) || reported;
        return (n = second.receive_some(0, buffer, sizeof buffer)) != 0;
    }));
    EXPECT_FALSE(reported);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(group_port, 0);
    EXPECT_EQ(n, TCPIP_CONNECTION_LOST);
}

TEST(TcpipConnection, ReceiveMessageGathersAcrossCalls) {
    // Buffer larger than the message: 4 then 6 bytes give 0, then 10.
    PAIR p(1, 64);
    ASSERT_TRUE(p.join());
    char message[16] = {};
    ASSERT_EQ(p.client.send_all(p.client_slot, "abcd", 4), 4);
    int n = 0;
    EXPECT_TRUE(eventually([&] {
        n = p.server.receive_message(p.server_slot, message, 10);
        return n != 0 || p.server.sockets->slots[p.server_slot].receive_fill == 4;
    }));
    EXPECT_EQ(n, 0);
    ASSERT_EQ(p.client.send_all(p.client_slot, "efghij", 6), 6);
    EXPECT_TRUE(eventually([&] { return (n = p.server.receive_message(p.server_slot, message, 10)) != 0; }));
    EXPECT_EQ(n, 10);
    EXPECT_EQ(std::string(message, 10), "abcdefghij");

    // Buffer of 8: a message of 10 is cut to 8 as soon as 8 are there.
    PAIR small(1, 8);
    ASSERT_TRUE(small.join());
    ASSERT_EQ(small.client.send_all(small.client_slot, "0123456789", 10), 10);
    EXPECT_TRUE(eventually([&] { return (n = small.server.receive_message(small.server_slot, message, 10)) != 0; }));
    EXPECT_EQ(n, 8);
    EXPECT_EQ(std::string(message, 8), "01234567");
    EXPECT_TRUE(eventually([&] { return (n = small.server.receive_message(small.server_slot, message, 2)) != 0; }));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(std::string(message, 2), "89");
}

TEST(TcpipConnection, QueuedBytesLeaveInOrderEvenWhenTheSocketIsFull) {
    // The sockets keep the system's buffer sizes, so filling one takes
    // megabytes and draining it takes many receives.
    PAIR p(1, 32768);
    ASSERT_TRUE(p.join());
    EXPECT_FALSE(p.client.queue_send(p.client_slot, "x", 0));
    EXPECT_FALSE(p.client.queue_send(5, "x", 1));
    std::string expected;
    for (int i = 0; i < 100; i++) expected += char('A' + i % 26);
    ASSERT_TRUE(p.client.queue_send(p.client_slot, expected.data(), 60));
    ASSERT_TRUE(p.client.queue_send(p.client_slot, expected.data() + 60, 40));
    EXPECT_EQ(p.client.sockets->slots[p.client_slot].pending_length, 100);
    p.client.flush_pending_sends();
    EXPECT_EQ(p.client.sockets->slots[p.client_slot].pending_length, 0);
    EXPECT_EQ(p.client.sockets->slots[p.client_slot].pending_data, nullptr);
    EXPECT_EQ(p.drain(100), expected);

    // The queue is bounded: what would pass the limit is refused whole.
    std::string big(TCPIP_PENDING_LIMIT, 'q');
    ASSERT_TRUE(p.client.queue_send(p.client_slot, big.data(), TCPIP_PENDING_LIMIT - 1));
    EXPECT_FALSE(p.client.queue_send(p.client_slot, "ab", 2));
    EXPECT_TRUE(p.client.queue_send(p.client_slot, "a", 1));
    EXPECT_EQ(p.client.sockets->slots[p.client_slot].pending_length, TCPIP_PENDING_LIMIT);

    // Fill the socket until it takes nothing more; the queue then flushes a
    // part at a time and everything arrives in order. Acknowledgements still
    // on their way may free room after the socket refused: it is filled
    // again, whatever a flush took meanwhile counted in its place, until a
    // flush finds no room at all.
    const std::string queued = big.substr(0, TCPIP_PENDING_LIMIT - 1) + "a";
    std::string stuffed;  // what the socket took, in order
    size_t flushed = 0;
    const std::string chunk(4096, 's');
    INT_S32 taken = -1;
    for (int round = 0; round < 100 && taken != 0; round++) {
        // The last send may take only part of a chunk.
        for (int i = 0, n; i < 4096 && (n = p.client.send_some(p.client_slot, chunk.data(), int(chunk.size()))) > 0;
             i++)
            stuffed.append(chunk, 0, size_t(n));
        const INT_S32 before = p.client.sockets->slots[p.client_slot].pending_length;
        p.client.flush_pending_sends();
        taken = before - p.client.sockets->slots[p.client_slot].pending_length;
        stuffed.append(queued, flushed, size_t(taken));
        flushed += size_t(taken);
    }
    EXPECT_EQ(taken, 0) << "the socket never stayed full";
    ASSERT_GT(p.client.sockets->slots[p.client_slot].pending_length, 0) << "the queue left before the socket filled";
    EXPECT_EQ(size_t(p.client.sockets->slots[p.client_slot].pending_length), queued.size() - flushed);
    std::string received;
    char buffer[4096];
    size_t total = stuffed.size() + queued.size() - flushed;
    EXPECT_TRUE(eventually([&] {
        p.client.flush_pending_sends();
        for (int n; (n = p.server.receive_some(p.server_slot, buffer, sizeof buffer)) > 0;)
            received.append(buffer, size_t(n));
        return received.size() >= total;
    }, 10000));
    ASSERT_EQ(received.size(), total);
    const std::string in_order = stuffed + queued.substr(flushed);
    EXPECT_TRUE(received == in_order) << "first difference at byte "
                                      << std::mismatch(received.begin(), received.end(), in_order.begin()).first -
                                             received.begin();
    EXPECT_EQ(p.client.sockets->slots[p.client_slot].pending_length, 0);
}

TEST(TcpipGroups, ClosingPortZeroClosesEveryListenGroup) {
    TCPIP server(2, 2, 0, 64);
    ASSERT_TRUE(server.open_listen_group(0, LOOPBACK));
    ASSERT_TRUE(server.open_listen_group(0, LOOPBACK));
    EXPECT_FALSE(server.open_listen_group(0, LOOPBACK));  // no free group
    INT_U16 a = server.listen_group_port(0), b = server.listen_group_port(1);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);

    server.close_listen_group(a);
    EXPECT_EQ(server.listen_group_port(0), 0);
    EXPECT_EQ(server.listen_group_port(1), b);
    ASSERT_TRUE(server.open_listen_group(0, LOOPBACK));
    server.close_listen_group(0);
    EXPECT_EQ(server.listen_group_port(0), 0);
    EXPECT_EQ(server.listen_group_port(1), 0);
    TCPIP client(1, 0, 0, 64);
    EXPECT_EQ(client.connect_slot(LOOPBACK, b), -1);
}

TEST(TcpipGroups, ABindingNeverWidensBeyondItsAddress) {
    TCPIP server(1, 1, 1, 64);
    // An address that does not resolve opens nothing rather than every
    // address.
    EXPECT_FALSE(server.open_listen_group(0, ""));
    EXPECT_FALSE(server.open_udp_group(0, ""));
    ASSERT_TRUE(server.open_listen_group(0, LOOPBACK));
    TCPIP_GROUP& group = server.sockets->listen_groups[0];
    ASSERT_EQ(group.socket_count, 1);
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    ASSERT_EQ(getsockname(group.sockets[0], reinterpret_cast<sockaddr*>(&sa), &length), 0);
    EXPECT_EQ(sa.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
}

INT_S32 no_local_addresses(INT_U32*, INT_S32) { return 0; }

TEST(TcpipGroups, AHostWithoutAddressesStillListensOnLoopback) {
    set_local_address_source(no_local_addresses);
    TCPIP server(1, 1, 1, 64);
    EXPECT_TRUE(server.open_listen_group(0));
    // A datagram group has no loopback socket of its own.
    EXPECT_FALSE(server.open_udp_group(0));
    set_local_address_source(nullptr);
    ASSERT_EQ(server.sockets->listen_groups[0].socket_count, 1);
    INT_U16 port = server.listen_group_port(0);
    TCPIP client(1, 0, 0, 64);
    ASSERT_EQ(client.connect_slot(LOOPBACK, port), 0);
    INT_S16 slot = -1;
    INT_U16 reported = 0;
    EXPECT_TRUE(eventually([&] { return server.accept_connection(&slot, &reported); }));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(reported, port);
}

TEST(TcpipGroups, DatagramsTravelOnLoopback) {
    TCPIP a(0, 0, 1, 512), b(0, 0, 2, 512);
    ASSERT_TRUE(a.open_udp_group(0, LOOPBACK));
    ASSERT_TRUE(b.open_udp_group(0, LOOPBACK));
    INT_U16 a_port = a.udp_group_port(0), b_port = b.udp_group_port(0);

    char buffer[64];
    const char* sender = nullptr;
    INT_U16 sender_port = 0, group_port = 0;
    EXPECT_EQ(b.udp_receive(buffer, sizeof buffer, &sender, &sender_port, &group_port), 0);
    ASSERT_NE(sender, nullptr);

    // Sent from a group with another port: nothing leaves.
    a.udp_send(INT_U16(a_port + 1), "none", 4, LOOPBACK, b_port);
    activity_flag = 0;
    a.udp_send(a_port, "ping", 4, LOOPBACK, b_port);
    EXPECT_EQ(activity_flag, 1);
    int n = 0;
    EXPECT_TRUE(eventually([&] { return (n = b.udp_receive(buffer, sizeof buffer, &sender, &sender_port, &group_port)) != 0; }));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_STREQ(sender, "127.0.0.1");
    EXPECT_EQ(sender_port, a_port);
    EXPECT_EQ(group_port, b_port);
    EXPECT_EQ(b.udp_receive(buffer, sizeof buffer, &sender, &sender_port, &group_port), 0);

    // A datagram longer than the buffer is cut there and reported as an
    // error; the bytes past the buffer are untouched.
    std::string big(40, 'z');
    a.udp_send(a_port, big.data(), int(big.size()), LOOPBACK, b_port);
    memset(buffer, '.', sizeof buffer);
    EXPECT_TRUE(eventually([&] { return (n = b.udp_receive(buffer, 16, &sender, &sender_port, &group_port)) != 0; }));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(std::string(buffer, 17), std::string(16, 'z') + ".");

    b.close_udp_group(0);
    EXPECT_EQ(b.udp_group_port(0), 0);
    EXPECT_EQ(b.udp_receive(buffer, sizeof buffer, &sender, &sender_port, &group_port), 0);
}

} // namespace
