// A minimal HTTP/1.0 client: one call sends one GET or POST to the host of
// an "http://" address, optionally with Basic authorization, waits for the
// reply within a time-out and returns its body as text. Everything sent and
// received is traced on "HTTP Request Trace", except the credentials of the
// Authorization header.
#ifndef VEXO_HTTP_CLIENT_H
#define VEXO_HTTP_CLIENT_H

#include "common/vexo_types.h"
#include "foundation/vexo_string.h"

// How the last request ended. The reply is all a caller strictly needs;
// this tells a partial one from a whole one.
enum HTTP_RESULT {
    HTTP_RESULT_NONE = 0,
    HTTP_RESULT_FINISHED,       // the Content-Length bytes arrived
    HTTP_RESULT_CLOSED,         // the server closed (the normal end without a length) or an error
    HTTP_RESULT_TIMED_OUT,      // the deadline passed first
    HTTP_RESULT_TOO_LARGE,      // the body passed the caller's limit and was cut there
    HTTP_RESULT_BAD_URL,        // null, not "http://", control characters or a bad port
    HTTP_RESULT_NO_CONNECTION,  // the server could not be contacted
    HTTP_RESULT_SEND_FAILED,
};

// The largest body kept unless the caller gives its own limit.
const INT_S32 HTTP_DEFAULT_REPLY_LIMIT = 16 * 1024 * 1024;

// POST when post_data is given, else GET; Basic authorization when both
// user and password are given. Returns the shared reply string, which the
// next call overwrites: the body (as text, up to its first NUL byte, at
// most reply_limit characters; a limit below 1 is the default), empty when
// none arrived.
VEXO_STRING* http_request(const char* url, const char* post_data, INT_S16 timeout_ms, const char* user,
                          const char* password, INT_S32 reply_limit = HTTP_DEFAULT_REPLY_LIMIT);
HTTP_RESULT http_request_result();

// The text after "http://" taken apart: the host runs up to the last ':'
// before the first '/' (the port follows it) or else up to the first '/',
// with port 80; the path starts at the first '/' and is "/" without one.
// False for a port that is not a number from 1 to 65535.
struct HTTP_ADDRESS {
    VEXO_STRING host;
    INT_U16 port;
    VEXO_STRING path;
};
bool http_split_address(const char* text, HTTP_ADDRESS* address);

enum HTTP_READ_STATE { HTTP_READ_MORE, HTTP_READ_FINISHED, HTTP_READ_TOO_LARGE };

// Reads a reply as it arrives: the header block gathers in a 1024-byte
// buffer (1023 bytes of text and a terminator) until the blank line, then
// every piece is appended to the reply. The caller receives at most room()
// bytes into space() and hands their count to take(). room() is 0 when the
// headers outgrew the buffer.
class HTTP_REPLY_READER {
public:
    HTTP_REPLY_READER(VEXO_STRING* reply, INT_S32 reply_limit);
    char* space() { return buffer + fill; }
    INT_S32 room() const { return BUFFER_TEXT - fill; }
    HTTP_READ_STATE take(INT_S32 count);
    bool headers_complete() const { return headers_done; }
    // The Content-Length; 0 when it was missing or unusable.
    INT_S32 expected_length() const { return expected; }

private:
    static const INT_S32 BUFFER_TEXT = 1023;
    char buffer[BUFFER_TEXT + 1];
    INT_S32 fill;
    bool headers_done;
    INT_S32 expected;
    VEXO_STRING* reply;
    // The reply's length, kept so that a long reply is not measured again
    // for every piece.
    INT_S32 reply_length;
    INT_S32 limit;
    bool cut;

    void append_limited(const char* text);
};

#endif
