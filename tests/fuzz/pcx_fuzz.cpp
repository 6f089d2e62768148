// Fuzz target: a PCX file from the input, read through a memory device. A
// picture that reads has a usable size (or none at all), opaque pixels
// except the transparent key colour.
#include "foundation/memory_device.h"
#include "graphics/image.h"
#include "graphics/image_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    MEMORY_DATA_DEVICE in;
    if (size > 0) in.bytes.assign(data, data + size);
    IMAGE image;
    if (!image.read_pcx(&in)) return 0;
    if (image.width == 0) return 0;
    if (!image_file_size_ok(image.width, image.height)) __builtin_trap();
    for (INT_S32 r = 0; r < image.height; ++r)
        for (INT_S32 c = 0; c < image.width; ++c) {
            INT_U32 p = image.pixels[r * image.stride + c];
            if ((p >> 24) != 0xFF && p != pcx_transparent_key) __builtin_trap();
        }
    return 0;
}
