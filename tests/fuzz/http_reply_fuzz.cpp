// Fuzz target: an HTTP reply as it arrives from a server. The first byte
// chooses how the rest is cut into received pieces, the second the body
// limit; the reader must keep within its buffer and the limit.
#include "platform/http_client.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const size_t step = size_t(data[0] % 64) + 1;
    const INT_S32 limit = INT_S32(data[1]) * 16 + 1;
    data += 2;
    size -= 2;

    VEXO_STRING reply;
    HTTP_REPLY_READER reader(&reply, limit);
    size_t at = 0;
    HTTP_READ_STATE state = HTTP_READ_MORE;
    while (at < size && state == HTTP_READ_MORE) {
        INT_S32 room = reader.room();
        // A full header buffer ends the request as a lost connection.
        if (room <= 0) break;
        size_t n = size - at;
        if (n > step) n = step;
        if (n > size_t(room)) n = size_t(room);
        memcpy(reader.space(), data + at, n);
        at += n;
        state = reader.take(INT_S32(n));
        if (reply.length() > limit) __builtin_trap();
        if (!reader.headers_complete() && reply.length() != 0) __builtin_trap();
    }
    if (state == HTTP_READ_FINISHED && reply.length() < reader.expected_length()) __builtin_trap();
    return 0;
}
