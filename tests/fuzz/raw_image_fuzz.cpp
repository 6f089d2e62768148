// Fuzz target: a raw image record from the input. The first byte chooses the
// reader's byte order (bit 0 set: swap); the record follows it. A record that
// reads is written back and read again.
#include "foundation/memory_device.h"
#include "graphics/image.h"
#include "graphics/raw_image.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    MEMORY_DATA_DEVICE in;
    in.swap_bytes = data[0] & 1;
    in.bytes.assign(data + 1, data + size);
    IMAGE image;
    if (!image.get_from_data_device(in)) return 0;

    MEMORY_DATA_DEVICE out;
    out.swap_bytes = in.swap_bytes;
    if (!image.put_to_data_device(out)) __builtin_trap();
    out.position = 0;
    IMAGE again;
    if (!again.get_from_data_device(out) || again.width != image.width || again.height != image.height)
        __builtin_trap();
    return 0;
}
