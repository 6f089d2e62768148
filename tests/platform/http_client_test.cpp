// The server runs in a thread of this process on 127.0.0.1; every wait on
// either side is bounded.
#include "foundation/debug_stream.h"
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Fixed header lines the client sends after Host, compared byte for byte with what the server
// received.
const char* const ACCEPT_LINE = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
const char* const AGENT_LINE = "User-Agent: Vexo Browser (compatible; MSIE 5.01; Windows NT 5.0)\r\n";

// One connection: reads the request, sends the pieces with a pause before
// each, then closes or holds the connection until the client closes it.
class TEST_SERVER {
public:
    // A pause in milliseconds, slept before the bytes are sent.
    struct PIECE {
        int pause_ms;
        std::string bytes;
    };
    std::vector<PIECE> pieces;
    // When false, the server keeps the connection after its last piece until the client closes it
    // or hold_ms passes. A test can then tell a call ended by Content-Length from one ended by the
    // server closing.
    bool close_after = true;
    int hold_ms = 3000;
    // Filled only by the server thread; read it after finish() has joined that thread.
    std::string request;  // as received

    // Binds loopback port 0 so the system picks a free port, then reads it back with getsockname.
    // If any step fails, port stays 0.
    TEST_SERVER() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof sa;
        if (bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(listener, 4) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &length) == 0)
            port = ntohs(sa.sin_port);
    }
    // Joins first, so the serving thread has ended before the listener it polls is closed.
    ~TEST_SERVER() {
        if (thread.joinable()) thread.join();
        close(listener);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Serves one connection on its own thread. Call start only after pieces and the flags are set,
    // since the thread reads them.
    void start() { thread = std::thread([this] { serve(); }); }
    void finish() {
        if (thread.joinable()) thread.join();
    }

private:
    int listener = -1;
    INT_U16 port = 0;
    std::thread thread;

    // True only when poll reports the descriptor ready within ms; a time-out or an error gives
    // false.
    static bool readable(int fd, int ms) {
        pollfd p = {fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }

    // Reads until the header block and any Content-Length body are in, the peer closes, or 3
    // seconds pass. The length counts only if the field lies before the blank line; 16 is the
    // length of "Content-Length: ". For the POST body "a=1&b=hello", 11 bytes, reading stops once
    // request.size() reaches blank + 4 + 11.
    void read_request(int fd) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        char buffer[1024];
        while (std::chrono::steady_clock::now() < end) {
            if (!readable(fd, 100)) continue;
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
            size_t blank = request.find("\r\n\r\n");
            if (blank == std::string::npos) continue;
            size_t field = request.find("Content-Length: ");
            size_t body = field == std::string::npos || field > blank ? 0 : std::stoul(request.substr(field + 16));
            if (request.size() >= blank + 4 + body) break;
        }
    }

    // Waits at most 3 seconds for the client, handles one connection, and sends each piece after
    // its pause. MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
    // SIGPIPE in the test process, and the first failed send stops the rest.
    void serve() {
        if (!readable(listener, 3000)) return;
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        read_request(fd);
        for (const PIECE& piece : pieces) {
            std::this_thread::sleep_for(std::chrono::milliseconds(piece.pause_ms));
            if (send(fd, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) < 0) break;
        }
        if (!close_after) {
            // Until the client closes its end, at most hold_ms.
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold_ms);
            char buffer[256];
            while (std::chrono::steady_clock::now() < end)
                if (readable(fd, 20) && recv(fd, buffer, sizeof buffer, 0) <= 0) break;
        }
        close(fd);
    }
};

class HttpClientTest : public ::testing::Test {
protected:
    std::string trace;

    // Trace output goes to the console, so capturing stdout around a call collects it. TearDown
    // switches it off for other tests.
    void SetUp() override { debug_http_request_trace.flags = DEBUG_WRITE_TO_CONSOLE; }
    void TearDown() override { debug_http_request_trace.flags = 0; }

    // Captures the trace of one call into trace and returns the reply text as a std::string.
    std::string request(const std::string& url, const char* post = nullptr, INT_S16 timeout_ms = 3000,
                        const char* user = nullptr, const char* password = nullptr,
                        INT_S32 limit = HTTP_DEFAULT_REPLY_LIMIT) {
        testing::internal::CaptureStdout();
        VEXO_STRING* reply = http_request(url.c_str(), post, timeout_ms, user, password, limit);
        trace = testing::internal::GetCapturedStdout();
        return reply->c_str();
    }
};

// The last colon before the first slash starts the port, so "h:1:81" has host "h:1", while a colon
// after a slash belongs to the path. Port defaults to 80 and path to "/". An empty or non-digit
// port, 0, and values above 65535 are refused.
TEST(HttpAddress, SplitsHostPortAndPath) {
    struct CASE {
        const char* text;
        bool ok;
        const char* host;
        INT_U16 port;
        const char* path;
    } cases[] = {
        {"h:8080/a/b", true, "h", 8080, "/a/b"},
        {"h", true, "h", 80, "/"},
        {"h:1:81", true, "h:1", 81, "/"},
        {"h/p:9", true, "h", 80, "/p:9"},
        {"h:65535", true, "h", 65535, "/"},
        {"", true, "", 80, "/"},
        {"h:/x", false, "", 0, ""},
        {"h:0", false, "", 0, ""},
        {"h:70000", false, "", 0, ""},
        {"h:x1", false, "", 0, ""},
    };
    for (const CASE& c : cases) {
        HTTP_ADDRESS a;
        ASSERT_EQ(http_split_address(c.text, &a), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_STREQ(a.host.c_str(), c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
        EXPECT_STREQ(a.path.c_str(), c.path) << c.text;
    }
}

// Bytes are written into space(), then take(n) counts them. Content-Length is honoured only inside
// the header block, only with this capitalisation, and after spaces or a tab. A negative value
// means none (0), and one past 2147483647 is held at 0x7FFFFFFF. The reply gets only the body,
// replacing "old".
TEST(HttpReplyReader, HeadersAcrossPiecesAndTheLength) {
    struct CASE {
        std::vector<std::string> pieces;
        HTTP_READ_STATE state;
        const char* reply;
        INT_S32 expected;
    } cases[] = {
        {{"HTTP/1.0 200 OK\r\nContent-Le", "ngth: 3\r\n\r\nab", "c"}, HTTP_READ_FINISHED, "abc", 3},
        {{"HTTP/1.0 200 OK\r\nContent-Length:\t 2\r\n\r\nxy"}, HTTP_READ_FINISHED, "xy", 2},
        // Only the header block counts, and a negative length is none.
        {{"HTTP/1.0 200 OK\r\n\r\nContent-Length: 2\r\n\r\n"}, HTTP_READ_MORE, "Content-Length: 2\r\n\r\n", 0},
        {{"HTTP/1.0 200 OK\r\nContent-Length: -4\r\n\r\nab"}, HTTP_READ_MORE, "ab", 0},
        {{"HTTP/1.0 200 OK\r\ncontent-length: 2\r\n\r\nab"}, HTTP_READ_MORE, "ab", 0},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999\r\n\r\nab"}, HTTP_READ_MORE, "ab", 0x7FFFFFFF},
        // Body text ends at a NUL byte.
        {{std::string("HTTP/1.0 200 OK\r\n\r\nab\0cd", 25)}, HTTP_READ_MORE, "ab", 0},
    };
    for (const CASE& c : cases) {
        VEXO_STRING reply("old");
        HTTP_REPLY_READER reader(&reply, 100);
        HTTP_READ_STATE state = HTTP_READ_MORE;
        for (const std::string& piece : c.pieces) {
            // Each piece must fit the room left.
            ASSERT_LE(INT_S32(piece.size()), reader.room());
            memcpy(reader.space(), piece.data(), piece.size());
            state = reader.take(INT_S32(piece.size()));
        }
        // FINISHED only when the stated length has arrived, as in the first two cases.
        EXPECT_EQ(state, c.state) << c.pieces[0];
        EXPECT_TRUE(reader.headers_complete());
        EXPECT_STREQ(reply.c_str(), c.reply) << c.pieces[0];
        EXPECT_EQ(reader.expected_length(), c.expected) << c.pieces[0];
    }
}

// With a limit of 4, "abc" then "defg" comes to 7 bytes: the reply is cut to "abcd" and the state
// turns TOO_LARGE. Before the headers end, the reader offers 1023 bytes of room. 1023 bytes with
// no blank line fill it to 0, with the headers still incomplete.
TEST(HttpReplyReader, TheLimitCutsTheBodyAndHeadersHaveABoundedRoom) {
    VEXO_STRING reply;
    HTTP_REPLY_READER reader(&reply, 4);
    const std::string head = "HTTP/1.0 200 OK\r\n\r\nabc";
    memcpy(reader.space(), head.data(), head.size());
    EXPECT_EQ(reader.take(INT_S32(head.size())), HTTP_READ_MORE);
    memcpy(reader.space(), "defg", 4);
    EXPECT_EQ(reader.take(4), HTTP_READ_TOO_LARGE);
    EXPECT_STREQ(reply.c_str(), "abcd");

    HTTP_REPLY_READER headers(&reply, 4);
    EXPECT_EQ(headers.room(), 1023);
    std::string lines(1023, 'h');
    memcpy(headers.space(), lines.data(), lines.size());
    EXPECT_EQ(headers.take(1023), HTTP_READ_MORE);
    EXPECT_EQ(headers.room(), 0);
    EXPECT_FALSE(headers.headers_complete());
}

TEST_F(HttpClientTest, RefusedUrlsSendNothing) {
    struct CASE {
        const char* url;
        const char* trace;
    } cases[] = {
        {nullptr, "Starting http request\nURL was null\n"},
        {"HTTP://127.0.0.1/", "Starting http request\nURL does not start http://\n"},
        {"ftp://127.0.0.1/", "Starting http request\nURL does not start http://\n"},
        {"http://127.0.0.1/a\r\nX-Injected: 1", "Starting http request\nURL holds control characters\n"},
        {"http://127.0.0.1\n/a", "Starting http request\nURL holds control characters\n"},
        {"http://127.0.0.1:99999/", "Starting http request\nURL has no valid port\n"},
    };
    for (const CASE& c : cases) {
        testing::internal::CaptureStdout();
        VEXO_STRING* reply = http_request(c.url, nullptr, 100, nullptr, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.trace);
        EXPECT_STREQ(reply->c_str(), "");
        EXPECT_EQ(http_request_result(), HTTP_RESULT_BAD_URL);
    }
}

TEST_F(HttpClientTest, GetReturnsTheBodyOnceItsLengthArrived) {
    TEST_SERVER server;
    server.pieces = {{0, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhe"}, {50, "llo"}};
    // The length, not the close, ends the call: waiting for the close
    // would have ended by the time-out first.
    server.close_after = false;
    server.hold_ms = 10000;
    server.start();
    std::string reply = request(server.url("/a/b"));
    server.finish();

    EXPECT_EQ(reply, "hello");
    EXPECT_EQ(http_request_result(), HTTP_RESULT_FINISHED);
    // A GET carries the path, a Host field without the port, the fixed lines and a blank line,
    // with no body.
    std::string sent = std::string("GET /a/b HTTP/1.0\r\nHost: 127.0.0.1\r\n") + ACCEPT_LINE + AGENT_LINE + "\r\n";
    EXPECT_EQ(server.request, sent);
    // The port the system chose, cut from the server's URL.
    std::string port = server.url("").substr(std::string("http://127.0.0.1:").size());
    // The trace shows the request, then the received bytes as they came, then the reply.
    EXPECT_EQ(trace, "Starting http request\nConnecting to host 127.0.0.1:" + port + "\nSending:\n" + sent +
                         "\nGot:\nHTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhe" + "llo" +
                         "\nFinished http request, returning:\nhello\n");
}

TEST_F(HttpClientTest, PostWithAuthorizationHidesTheCredentialsFromTheTrace) {
    const std::string head = "HTTP/1.0 200 OK\r\nServer: t\r\n\r\n";
    // The body in two pieces may still arrive in one read: both ways give
    // the same trace but for where the warning falls within the body.
    const std::vector<std::vector<TEST_SERVER::PIECE>> deliveries = {
        {{0, head + "bo"}, {30, "dy"}},
        {{0, head + "body"}},
    };
    for (const std::vector<TEST_SERVER::PIECE>& pieces : deliveries) {
        SCOPED_TRACE(pieces.size());
        TEST_SERVER server;
        server.pieces = pieces;
        server.start();
        std::string reply = request(server.url("/form"), "a=1&b=hello", 3000, "user", "secret");
        server.finish();

        EXPECT_EQ(reply, "body");
        // This reply has no Content-Length, so the server's close ends the call and the result is
        // CLOSED.
        EXPECT_EQ(http_request_result(), HTTP_RESULT_CLOSED);
        // Content-Length 11 is the length of "a=1&b=hello". The Authorization field reaches the
        // server as is.
        const std::string fields = std::string("POST /form HTTP/1.0\r\nHost: 127.0.0.1\r\n") + ACCEPT_LINE +
                                   AGENT_LINE + "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n" +
                                   "Content-Type: application/x-www-form-urlencoded\r\n" +
                                   "Content-Length: 11\r\n\r\na=1&b=hello";
        EXPECT_EQ(server.request, fields);
        EXPECT_EQ(trace.find("dXNlcjpzZWNyZXQ="), std::string::npos);
        EXPECT_EQ(trace.find("secret"), std::string::npos);

        // The warning follows the header block and the body bytes of the
        // same read; without it the trace is the same however the reads fell.
        const std::string warning = "\nWARNING: Content-Length was missing in return header\n";
        const size_t at = trace.find(warning);
        ASSERT_NE(at, std::string::npos) << trace;
        std::string port = server.url("").substr(std::string("http://127.0.0.1:").size());
        std::string sent = fields;
        // In the trace, the 16 characters of encoded credentials are replaced by a fixed notice.
        sent.replace(sent.find("dXNlcjpzZWNyZXQ="), 16, "(credentials not shown)");
        const std::string before_body =
            "Starting http request\nConnecting to host 127.0.0.1:" + port + "\nSending:\n" + sent + "\nGot:\n" + head;
        EXPECT_EQ(trace.substr(0, at) + trace.substr(at + warning.size()),
                  before_body + "body\nConnection closed by server, returning:\nbody\n");
        // The warning may fall anywhere from the start of the 4 body bytes to just after them.
        EXPECT_GE(at, before_body.size()) << trace;
        EXPECT_LE(at, before_body.size() + 4) << trace;
    }
}

TEST_F(HttpClientTest, AUserWithoutPasswordSendsNoAuthorization) {
    TEST_SERVER server;
    server.pieces = {{0, "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nk"}};
    server.start();
    // A non-null but empty post still makes a POST, with Content-Length 0. A user with no password
    // adds no Authorization.
    EXPECT_EQ(request(server.url(""), "", 3000, "user", nullptr), "k");
    server.finish();
    EXPECT_EQ(server.request.find("Authorization"), std::string::npos);
    EXPECT_NE(server.request.find("POST / HTTP/1.0\r\n"), std::string::npos);
    EXPECT_NE(server.request.find("Content-Length: 0\r\n\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, TheDeadlineReturnsWhatArrived) {
    TEST_SERVER server;
    server.pieces = {{0, "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"}};
    // Held open past the deadline, which leaves time enough for the first
    // piece to come on a busy machine.
    server.close_after = false;
    server.hold_ms = 10000;
    server.start();
    auto begin = std::chrono::steady_clock::now();
    // A 1000 ms deadline while 10 bytes are promised and only 3 sent: the call returns the 3 it
    // has, with TIMED_OUT.
    std::string reply = request(server.url("/slow"), nullptr, 1000);
    auto took = std::chrono::steady_clock::now() - begin;
    server.finish();

    EXPECT_EQ(reply, "abc");
    EXPECT_EQ(http_request_result(), HTTP_RESULT_TIMED_OUT);
    // 990 rather than 1000 leaves 10 ms of timer slack.
    EXPECT_GE(took, std::chrono::milliseconds(990));
    const std::string tail = "\nDid not get all the return data, returning:\nabc\n";
    ASSERT_GE(trace.size(), tail.size());
    EXPECT_EQ(trace.substr(trace.size() - tail.size()), tail);
}

// Megabytes on loopback take moments; a socket buffer shrunk to one receive's
// size would stall them to some KB a second, far past this time-out.
TEST_F(HttpClientTest, ALargeReplyArrivesWellWithinTheTimeOut) {
    // Tracing is off so the 4 MB body is not written to stdout.
    debug_http_request_trace.flags = 0;
    // 4 << 20 is 4,194,304 bytes. The last byte 'y' checks that the end arrived in its place.
    const size_t size = 4u << 20;
    std::string body(size, 'x');
    body[size - 1] = 'y';
    TEST_SERVER server;
    server.pieces = {{0, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + body}};
    server.close_after = false;
    server.start();
    auto begin = std::chrono::steady_clock::now();
    // The timeout is an INT_S16, so 20000 ms fits under its 32767 maximum.
    VEXO_STRING* reply = http_request(server.url("/big").c_str(), nullptr, 20000, nullptr, nullptr);
    auto took = std::chrono::steady_clock::now() - begin;
    server.finish();
    EXPECT_EQ(http_request_result(), HTTP_RESULT_FINISHED);
    ASSERT_EQ(size_t(reply->length()), size);
    EXPECT_EQ(reply->text[size - 1], 'y');
    EXPECT_LT(took, std::chrono::seconds(15));
}

TEST_F(HttpClientTest, EarlyCloseAndOverlongHeadersGiveAnEmptyReply) {
    // Two answers: a close with nothing sent, and 1100 header bytes with no blank line, more than
    // the 1023 bytes of header room, held open. Both give an empty reply and CLOSED, and no "Got:"
    // appears in the trace.
    for (const std::string& answer : {std::string(), std::string(1100, 'h')}) {
        TEST_SERVER server;
        if (!answer.empty()) server.pieces = {{0, answer}};
        server.close_after = answer.empty();
        server.start();
        EXPECT_EQ(request(server.url("/"), nullptr, 3000), "");
        server.finish();
        EXPECT_EQ(http_request_result(), HTTP_RESULT_CLOSED);
        EXPECT_NE(trace.find("\nConnection closed by server, returning:\n\n"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("Got:"), std::string::npos);
    }
}

TEST_F(HttpClientTest, ARefusedConnectionIsReported) {
    // Binds a free port and closes it without listening, so a connection to it is refused.
    INT_U16 port = 0;
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof sa;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length), 0);
        port = ntohs(sa.sin_port);
        close(fd);
    }
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_EQ(request(url), "");
    EXPECT_EQ(http_request_result(), HTTP_RESULT_NO_CONNECTION);
    EXPECT_EQ(trace, "Starting http request\nConnecting to host 127.0.0.1:" + std::to_string(port) +
                         "\nUnable to contact server\n");
}

TEST_F(HttpClientTest, ABodyPastTheLimitIsCut) {
    TEST_SERVER server;
    server.pieces = {{0, "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + std::string(3000, 'b')}};
    server.start();
    // A limit of 1500 against a 3000-byte body: the reply holds the first 1500 bytes and the
    // result is TOO_LARGE.
    std::string reply = request(server.url("/big"), nullptr, 3000, nullptr, nullptr, 1500);
    server.finish();
    EXPECT_EQ(reply, std::string(1500, 'b'));
    EXPECT_EQ(http_request_result(), HTTP_RESULT_TOO_LARGE);
    EXPECT_NE(trace.find("\nReply larger than the limit, returning:\n"), std::string::npos);
}

TEST_F(HttpClientTest, SilentTraceWritesNothing) {
    // With the channel off, nothing reaches stdout, credentials included.
    debug_http_request_trace.flags = 0;
    TEST_SERVER server;
    server.pieces = {{0, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}};
    server.start();
    EXPECT_EQ(request(server.url("/"), nullptr, 3000, "u", "p"), "ok");
    server.finish();
    EXPECT_EQ(trace, "");
}

} // namespace
