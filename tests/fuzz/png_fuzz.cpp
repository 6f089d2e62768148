// Fuzz target: a PNG file from the input, read through a memory device. A
// picture that reads must have a usable size and every row in place.
#include "foundation/memory_device.h"
#include "graphics/image.h"
#include "graphics/image_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    MEMORY_DATA_DEVICE in;
    if (size > 0) in.bytes.assign(data, data + size);
    IMAGE image;
    if (!image.read_png(&in)) return 0;
    if (!image_file_size_ok(image.width, image.height) || !image.pixels) __builtin_trap();
    // Every pixel is readable (the sanitizers check the bounds).
    volatile INT_U32 sum = 0;
    for (INT_S32 r = 0; r < image.height; ++r) sum = sum + image.pixels[r * image.stride + image.width - 1];
    return 0;
}
