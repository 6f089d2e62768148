/*
 * Sends one HTTP/1.0 request over a TCPIP connection and gathers the reply body into a single
 * shared string. http_request checks the URL, splits it with http_split_address, builds the
 * request text with build_request, sends it and then loops on receive. Each received piece goes to
 * an HTTP_REPLY_READER, which holds the headers in its fixed buffer until the blank line, reads
 * Content-Length and then appends body pieces through append_limited. The loop ends when the
 * length is reached, the server closes, the limit is passed or the deadline comes. Every exit goes
 * through finish, which records the outcome for http_request_result and returns the same reply
 * string.
 */
#include "platform/http_client.h"

#include "foundation/debug_stream.h"
#include "platform/os_services.h"
#include "platform/tcpip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const AGENT_NAME = "Vexo";
const INT_U16 RECEIVE_BUFFER_SIZE = 2048;
// The longest wait between two looks at the clock while nothing arrives.
const INT_S32 POLL_SLICE_MS = 20;

// Shared by all requests and written only by finish; it stays HTTP_RESULT_NONE until the first
// request ends.
HTTP_RESULT last_result = HTTP_RESULT_NONE;

// A function-local static, so the string is built on first use and every request then reuses and
// overwrites it.
VEXO_STRING& http_reply() {
    static VEXO_STRING reply;
    return reply;
}

void trace(const char* text) {
    // The flag test lives here, so callers can trace without checking the flag first.
    if (debug_http_request_trace.flags) debug_stream_write(&debug_http_request_trace, nullptr, 0, text, false);
}

// A byte that would let the text end a header line or the request line.
bool has_control_characters(const char* text) {
    // The scan stops at the terminating NUL; bytes from 0x80 up are not treated as control
    // characters.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
        if (*p < 0x20 || *p == 0x7F) return true;
    return false;
}

// The request; for the trace the credentials are left out and only their
// presence is shown.
VEXO_STRING build_request(const HTTP_ADDRESS& address, const char* post_data, const char* user, const char* password,
                          bool for_trace) {
    VEXO_STRING request;
    request.set(post_data ? "POST " : "GET ");
    request.append(address.path.c_str());
    request.append(" HTTP/1.0\r\n");
    request.append("Host: ");
    request.append(address.host.c_str());
    request.append("\r\n");
    request.append("Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n");
    request.append("User-Agent: ");
    request.append(AGENT_NAME);
    request.append(" Browser (compatible; MSIE 5.01; Windows NT 5.0)\r\n");
    // The header is sent only when both are given; if either is null, no Authorization line is
    // written.
    if (user && password) {
        request.append("Authorization: Basic ");
        if (for_trace) {
            request.append("(credentials not shown)");
        } else {
            VEXO_STRING pair(user);
            pair.append(":");
            pair.append(password);
            VEXO_STRING encoded;
            encoded.set_base64(pair.c_str(), pair.length());
            request.append(encoded.c_str());
            // The clear pair leaves no copy behind in freed memory.
            if (pair.text) memset(pair.text, 0, size_t(pair.capacity));
        }
        request.append("\r\n");
    }
    if (post_data) {
        request.append("Content-Type: application/x-www-form-urlencoded\r\n");
        request.append("Content-Length: ");
        // The length counts the bytes of post_data up to its NUL, so "a=1&b=2" gives 7.
        request.append_int(static_cast<INT_S32>(strlen(post_data)));
        request.append("\r\n");
    }
    // The blank line ends the headers, and the body follows directly after it.
    request.append("\r\n");
    if (post_data) request.append(post_data);
    return request;
}

VEXO_STRING* finish(HTTP_RESULT result) {
    last_result = result;
    return &http_reply();
}

// Wrap-safe: the 32-bit tick count passes 0 every 49 days.
bool reached(INT_U32 now, INT_U32 deadline) { return static_cast<INT_S32>(now - deadline) >= 0; }

} // namespace

// Examples: "host:8080/x" gives host "host", port 8080 and path "/x". "host" gives host "host",
// port 80 and path "/".
bool http_split_address(const char* text, HTTP_ADDRESS* address) {
    if (!text || !address) return false;
    const char* slash = strchr(text, '/');
    const char* end = slash ? slash : text + strlen(text);
    const char* colon = nullptr;
    // The last colon before the slash is the one kept, so in "a:b:81" the host is "a:b" and the
    // port is 81.
    for (const char* p = text; p < end; p++)
        if (*p == ':') colon = p;

    VEXO_STRING whole(text);
    INT_S32 host_end = static_cast<INT_S32>((colon ? colon : end) - text);
    // An empty host, from text that begins with ':' or '/', gives an empty string rather than a
    // substring call.
    address->host = host_end > 0 ? whole.substring(0, host_end - 1) : VEXO_STRING("");
    address->port = 80;
    if (colon) {
        // Leading blanks and digits, as a number reader takes them; nothing
        // but a port from 1 to 65535 is accepted.
        const char* p = colon + 1;
        while (*p == ' ' || *p == '\t') p++;
        long port = 0;
        const char* digits = p;
        while (p < end && *p >= '0' && *p <= '9' && port <= 65535) port = port * 10 + (*p++ - '0');
        // A colon with no digits after it, as in "host:" or "host:x", is rejected.
        if (p == digits || port < 1 || port > 65535) return false;
        address->port = static_cast<INT_U16>(port);
    }
    // The path is copied from the slash to the end, including any query text.
    address->path.set(slash ? slash : "/");
    return true;
}

HTTP_REPLY_READER::HTTP_REPLY_READER(VEXO_STRING* reply_string, INT_S32 reply_limit)
    : fill(0), headers_done(false), expected(0), reply(reply_string), reply_length(0), limit(reply_limit),
      cut(false) {
    buffer[0] = 0;
    if (limit < 1) limit = HTTP_DEFAULT_REPLY_LIMIT;
}

// Clips each piece to the space left under the limit and marks the reply as cut. With a limit of
// 10, a length of 8 and a 5-byte piece, 2 bytes are kept and cut is set.
void HTTP_REPLY_READER::append_limited(const char* text) {
    INT_S32 length = static_cast<INT_S32>(strlen(text));
    INT_S32 space_left = limit - reply_length;
    if (length > space_left) {
        length = space_left > 0 ? space_left : 0;
        cut = true;
    }
    if (length <= 0) return;
    // The buffer at least doubles when it grows, so a long reply is copied
    // a few times in all, not once per piece.
    INT_S64 needed = INT_S64(reply_length) + length + 1;
    if (reply->capacity < needed) {
        // Growth example: a capacity of 100 with 150 needed gives a target of 200, capped at limit
        // + 1 so the terminator fits.
        INT_S64 target = INT_S64(reply->capacity) * 2;
        if (target > INT_S64(limit) + 1) target = INT_S64(limit) + 1;
        if (target < needed) target = needed;
        // When the target is too large or reserve fails, the piece is dropped and the reply counts
        // as cut, so the request ends as too large rather than failing.
        if (target > 0x7FFFFFFF || !reply->reserve(static_cast<INT_S32>(target))) {
            cut = true;
            return;
        }
    }
    memcpy(reply->text + reply_length, text, size_t(length));
    reply_length += length;
    // Re-terminates after each piece, because the length is tracked in reply_length rather than
    // measured.
    reply->text[reply_length] = 0;
}

HTTP_READ_STATE HTTP_REPLY_READER::take(INT_S32 count) {
    // The count is clamped to [0, room()], so a bad count cannot push fill past the buffer.
    if (count < 0) count = 0;
    if (count > room()) count = room();
    fill += count;
    // The terminator lets strstr, trace and strlen treat the buffer as a C string. A body piece
    // therefore ends at its first NUL byte.
    buffer[fill] = 0;
    if (!headers_done) {
        char* blank = strstr(buffer, "\r\n\r\n");
        if (!blank) return HTTP_READ_MORE;
        if (debug_http_request_trace.flags) {
            trace("\nGot:\n");
            trace(buffer);
        }
        headers_done = true;
        // Only the header block is searched: a body may say anything.
        *blank = 0;
        // The match is case-sensitive, so a "content-length:" header is not found and the reply is
        // read as if the length were missing.
        const char* field = strstr(buffer, "Content-Length:");
        if (field) {
            const char* p = field + strlen("Content-Length:");
            while (*p == ' ' || *p == '\t') p++;
            long long value = 0;
            while (*p >= '0' && *p <= '9' && value <= 0x7FFFFFFF) value = value * 10 + (*p++ - '0');
            // The value saturates: a longer digit run stops past 0x7FFFFFFF and is clamped to that
            // value.
            expected = value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT_S32>(value);
        } else {
            expected = 0;
            trace("\nWARNING: Content-Length was missing in return header\n");
        }
        // The reply is emptied only here, when the headers end. Bytes that arrived with the
        // headers become the start of the body.
        reply->set("");
        reply_length = 0;
        append_limited(blank + 4);
    } else {
        trace(buffer);
        append_limited(buffer);
    }
    // The buffer is reused for every piece, and the header text is dropped once it has been
    // parsed.
    fill = 0;
    buffer[0] = 0;
    if (cut) return HTTP_READ_TOO_LARGE;
    // With expected at 0 this never reports finished, so only a close, the limit or the deadline
    // ends the request.
    if (expected >= 1 && reply_length >= expected) return HTTP_READ_FINISHED;
    return HTTP_READ_MORE;
}

HTTP_RESULT http_request_result() { return last_result; }

VEXO_STRING* http_request(const char* url, const char* post_data, INT_S16 timeout_ms, const char* user,
                          const char* password, INT_S32 reply_limit) {
    VEXO_STRING& reply = http_reply();
    reply.set("");
    trace("Starting http request\n");
    if (!url) {
        trace("URL was null\n");
        return finish(HTTP_RESULT_BAD_URL);
    }
    if (strncmp(url, "http://", 7) != 0) {
        trace("URL does not start http://\n");
        return finish(HTTP_RESULT_BAD_URL);
    }
    // A CR or LF in the host or path would let the address write headers
    // of its own.
    if (has_control_characters(url)) {
        trace("URL holds control characters\n");
        return finish(HTTP_RESULT_BAD_URL);
    }
    HTTP_ADDRESS address;
    if (!http_split_address(url + 7, &address)) {
        trace("URL has no valid port\n");
        return finish(HTTP_RESULT_BAD_URL);
    }
    if (debug_http_request_trace.flags)
        debug_stream_printf(&debug_http_request_trace, "Connecting to host %s:%d\n", address.host.c_str(),
                            int(address.port));
    TCPIP tcp(1, 0, 0, RECEIVE_BUFFER_SIZE);
    INT_S16 slot = tcp.connect_slot(address.host.c_str(), address.port);
    if (slot < 0) {
        trace("Unable to contact server\n");
        return finish(HTTP_RESULT_NO_CONNECTION);
    }
    VEXO_STRING request = build_request(address, post_data, user, password, false);
    if (debug_http_request_trace.flags) {
        trace("Sending:\n");
        // A second copy of the request, with the credentials hidden, is built only when tracing is
        // on.
        trace(build_request(address, post_data, user, password, true).c_str());
    }
    int sent = tcp.send_all(slot, request.c_str(), request.length());
    // The sent text holds the encoded credentials, so it is wiped whether or not the send
    // succeeded.
    if (request.text) memset(request.text, 0, size_t(request.capacity));
    if (sent == TCPIP_INVALID_CALL) {
        tcp.close_slot(slot);
        trace("\nSend failed\n");
        return finish(HTTP_RESULT_SEND_FAILED);
    }
    // timeout_ms is 16-bit, so the wait is at most 32767 ms. Zero or a negative value sign-extends
    // to a deadline that has already passed, so the first loop pass times out.
    INT_U32 deadline = get_tick_count() + static_cast<INT_U32>(static_cast<INT_S32>(timeout_ms));
    HTTP_REPLY_READER reader(&reply, reply_limit);
    HTTP_RESULT result = HTTP_RESULT_CLOSED;
    for (;;) {
        INT_U32 now = get_tick_count();
        // On a time-out, the partial body stays in the reply string.
        if (reached(now, deadline)) {
            trace("\nDid not get all the return data, returning:\n");
            trace(reply.c_str());
            trace("\n");
            tcp.close_slot(slot);
            return finish(HTTP_RESULT_TIMED_OUT);
        }
        int n = tcp.receive_some(slot, reader.space(), reader.room());
        // A negative count is taken as the close. This is the normal end of a reply that had no
        // Content-Length.
        if (n < 0) {
            trace("\nConnection closed by server, returning:\n");
            result = HTTP_RESULT_CLOSED;
            break;
        }
        if (n == 0) {
            // Nothing waiting: sleep until bytes come, within the deadline.
            INT_S32 left = static_cast<INT_S32>(deadline - now);
            // Here left is at least 1, because the deadline has not been reached. The wait is
            // capped at POLL_SLICE_MS so the deadline is checked again soon.
            tcp.wait_for_data(slot, left < POLL_SLICE_MS ? left : POLL_SLICE_MS);
            continue;
        }
        HTTP_READ_STATE state = reader.take(n);
        if (state == HTTP_READ_FINISHED) {
            tcp.close_slot(slot);
            trace("\nFinished http request, returning:\n");
            result = HTTP_RESULT_FINISHED;
            break;
        }
        if (state == HTTP_READ_TOO_LARGE) {
            tcp.close_slot(slot);
            trace("\nReply larger than the limit, returning:\n");
            result = HTTP_RESULT_TOO_LARGE;
            break;
        }
    }
    trace(reply.c_str());
    trace("\n");
    return finish(result);
}
