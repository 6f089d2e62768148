// Fuzz target: a JPEG file from the input. The first byte picks the size it
// is decoded at (its own, halved, doubled or 7 x 5); the rest is read
// through a memory device and through the memory source, which must agree
// on the size.
#include "foundation/memory_device.h"
#include "graphics/image.h"
#include "graphics/image_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 22)) return 0;
    MEMORY_DATA_DEVICE in;
    in.bytes.assign(data + 1, data + size);
    IMAGE native;
    if (!native.read_jpeg(&in, -1, -1)) return 0;
    if (!image_file_size_ok(native.width, native.height)) __builtin_trap();
    INT_S16 w = -1, h = -1;
    switch (data[0] & 3) {
    case 1: w = static_cast<INT_S16>(native.width / 2 + 1), h = static_cast<INT_S16>(native.height / 2 + 1); break;
    case 2: w = static_cast<INT_S16>(native.width > 2000 ? 2000 : native.width * 2),
            h = static_cast<INT_S16>(native.height > 2000 ? 2000 : native.height * 2); break;
    case 3: w = 7, h = 5; break;
    default: break;
    }
    IMAGE sized;
    if (!sized.load_jpeg_memory(data + 1, static_cast<INT_S32>(size - 1), w, h)) return 0;
    if (sized.width != (w > 0 ? w : native.width) || sized.height != (h > 0 ? h : native.height)) __builtin_trap();
    return 0;
}
