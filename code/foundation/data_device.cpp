#include "foundation/data_device.h"

#include "foundation/owned_text.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

void reverse_bytes(void* p, INT_S32 width) {
    unsigned char* b = static_cast<unsigned char*>(p);
    for (INT_S32 i = 0, j = width - 1; i < j; ++i, --j) {
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

// Strings of 2^31 bytes or more are refused.
const INT_U32 STRING_LENGTH_LIMIT = 0x80000000u;

} // namespace

// A fixed-width value moved only in part is a failure: only variable-length
// byte transfers may be short.
bool DATA_DEVICE::write_fixed(const void* value, INT_S32 width) {
    unsigned char copy[8];
    memcpy(copy, value, static_cast<size_t>(width));
    if (swap_bytes) reverse_bytes(copy, width);
    error = write(copy, width) != width;
    return !error;
}

// A field cut short by the end of the data keeps its value.
bool DATA_DEVICE::read_fixed(void* value, INT_S32 width) {
    unsigned char copy[8];
    error = read(copy, width) != width;
    if (error) return false;
    if (swap_bytes) reverse_bytes(copy, width);
    memcpy(value, copy, static_cast<size_t>(width));
    return true;
}

bool DATA_DEVICE::write_int32(INT_S32 value) { return write_fixed(&value, 4); }
bool DATA_DEVICE::write_uint32(INT_U32 value) { return write_fixed(&value, 4); }
bool DATA_DEVICE::write_uint32_ref(const INT_U32& value) { return write_fixed(&value, 4); }
bool DATA_DEVICE::write_int16(INT_S16 value) { return write_fixed(&value, 2); }
bool DATA_DEVICE::write_uint16(INT_U16 value) { return write_fixed(&value, 2); }
bool DATA_DEVICE::write_uint8(INT_U8 value) { return write_fixed(&value, 1); }
bool DATA_DEVICE::read_int32(INT_S32& value) { return read_fixed(&value, 4); }
bool DATA_DEVICE::read_uint32(INT_U32& value) { return read_fixed(&value, 4); }
bool DATA_DEVICE::read_long(INT_S32& value) { return read_fixed(&value, 4); }
bool DATA_DEVICE::read_int16(INT_S16& value) { return read_fixed(&value, 2); }
bool DATA_DEVICE::read_uint16(INT_U16& value) { return read_fixed(&value, 2); }
bool DATA_DEVICE::read_uint8(INT_U8& value) { return read_fixed(&value, 1); }

bool DATA_DEVICE::write_string(const char* text) {
    size_t n = text ? strlen(text) : 0;
    if (n >= STRING_LENGTH_LIMIT) {
        error = 1;
        return false;
    }
    INT_U32 length = static_cast<INT_U32>(n);
    if (!write_uint32(length)) return false;
    // A string cut short would leave a record the reader misparses.
    if (length != 0) error = write(text, static_cast<INT_S32>(length)) != static_cast<INT_S32>(length);
    return !error;
}

bool DATA_DEVICE::read_string(char* buffer, INT_S32 size) {
    INT_U32 length = 0;
    if (!read_uint32(length)) return false;
    if (length >= STRING_LENGTH_LIMIT) {
        error = 1;
        return false;
    }
    if (!buffer || size < 1) {
        // No room at all: still consume the string so the next field reads right.
        size = 1;
        buffer = nullptr;
    }
    if (length == 0) {
        if (buffer) buffer[0] = 0;
        return true;
    }
    INT_U32 n = length < static_cast<INT_U32>(size - 1) ? length : static_cast<INT_U32>(size - 1);
    if (n > 0) {
        // A string cut short by the end of the data is a failure; keep only
        // the bytes that arrived, never stale ones from the buffer.
        INT_S32 got = read(buffer, static_cast<INT_S32>(n));
        if (got != static_cast<INT_S32>(n)) {
            buffer[got > 0 && got < static_cast<INT_S32>(n) ? got : 0] = 0;
            error = 1;
            return false;
        }
    }
    if (buffer) buffer[n] = 0;
    // The rest of a long string is read and dropped.
    char skip[4096];
    INT_U32 left = length - n;
    while (left > 0) {
        INT_S32 chunk = left < sizeof skip ? static_cast<INT_S32>(left) : static_cast<INT_S32>(sizeof skip);
        INT_S32 got = read(skip, chunk);
        if (got <= 0) {
            error = 1;
            break;
        }
        error = 0;
        left -= static_cast<INT_U32>(got);
    }
    return !error;
}

bool DATA_DEVICE::read_new_string(char** result) {
    *result = nullptr;
    INT_U32 length = 0;
    if (!read_uint32(length)) return false;
    if (length >= STRING_LENGTH_LIMIT) {
        error = 1;
        return false;
    }
    if (length == 0) return true;
    // The stored length may be damaged: the buffer grows with the bytes
    // that actually arrive, never ahead of them.
    std::vector<char> bytes;
    if (!read_growing(*this, length, &bytes)) return false;
    *result = text_copy_n(bytes.data(), length);
    if (!*result) {
        error = 1;
        return false;
    }
    return true;
}

// Short is a failure: the missing bytes were never read.
bool read_growing(DATA_DEVICE& device, INT_U32 length, std::vector<char>* out) {
    out->clear();
    INT_U32 done = 0;
    while (done < length) {
        INT_U32 step = length - done;
        INT_U32 allowed = done < DATA_DEVICE_READ_STEP ? DATA_DEVICE_READ_STEP : done;
        if (step > allowed) step = allowed;
        try {
            out->resize(static_cast<size_t>(done) + step);
        } catch (const std::bad_alloc&) {
            device.error = 1;
            return false;
        }
        if (device.read(out->data() + done, static_cast<INT_S32>(step)) != static_cast<INT_S32>(step)) {
            device.error = 1;
            out->clear();
            return false;
        }
        done += step;
    }
    return true;
}
