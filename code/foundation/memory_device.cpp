/*
 * Implements the in-memory device. Reads copy from bytes at position and stop at its end. Writes
 * overwrite in place and grow the vector as needed. seek only moves position, so a later write
 * past the end zero-fills the gap through resize.
 */
#include "foundation/memory_device.h"

#include <cstring>

INT_S32 MEMORY_DATA_DEVICE::tell() { return static_cast<INT_S32>(position); }

void MEMORY_DATA_DEVICE::seek(INT_U32 offset, bool from_end) {
    position = from_end ? static_cast<size_t>(static_cast<INT_U32>(bytes.size()) + offset) : offset;
}

INT_S32 MEMORY_DATA_DEVICE::read(void* buffer, INT_S32 length) {
    if (length <= 0 || position >= bytes.size()) return 0;
    size_t n = bytes.size() - position;
    if (n > static_cast<size_t>(length)) n = static_cast<size_t>(length);
    memcpy(buffer, bytes.data() + position, n);
    position += n;
    return static_cast<INT_S32>(n);
}

INT_S32 MEMORY_DATA_DEVICE::write(const void* buffer, INT_S32 length) {
    if (length <= 0) return 0;
    size_t end = position + static_cast<size_t>(length);
    if (end > bytes.size()) bytes.resize(end);
    memcpy(bytes.data() + position, buffer, static_cast<size_t>(length));
    position = end;
    return length;
}
