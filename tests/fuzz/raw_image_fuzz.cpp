// Fuzz target: a raw image record from the input. The first byte chooses the
// reader's byte order (bit 0 set: swap); the record follows it. A record that
// reads is written back and read again.
#include "image.h"
#include "raw_image.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class BYTES_DEVICE : public DATA_DEVICE {
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;

    INT_S32 tell() override { return static_cast<INT_S32>(position); }
    void seek(INT_U32 offset, bool from_end) override {
        position = from_end ? static_cast<size_t>(static_cast<INT_U32>(bytes.size()) + offset) : offset;
    }
    INT_S32 read(void* buffer, INT_S32 length) override {
        if (length <= 0 || position >= bytes.size()) return 0;
        size_t n = bytes.size() - position;
        if (n > static_cast<size_t>(length)) n = static_cast<size_t>(length);
        memcpy(buffer, bytes.data() + position, n);
        position += n;
        return static_cast<INT_S32>(n);
    }
    INT_S32 write(const void* buffer, INT_S32 length) override {
        if (length <= 0) return 0;
        if (position + static_cast<size_t>(length) > bytes.size()) bytes.resize(position + static_cast<size_t>(length));
        memcpy(bytes.data() + position, buffer, static_cast<size_t>(length));
        position += static_cast<size_t>(length);
        return length;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    BYTES_DEVICE in;
    in.swap_bytes = data[0] & 1;
    in.bytes.assign(data + 1, data + size);
    IMAGE image;
    if (!image.get_from_data_device(in)) return 0;

    BYTES_DEVICE out;
    out.swap_bytes = in.swap_bytes;
    if (!image.put_to_data_device(out)) __builtin_trap();
    out.position = 0;
    IMAGE again;
    if (!again.get_from_data_device(out) || again.width != image.width || again.height != image.height)
        __builtin_trap();
    return 0;
}
