/*
 * Fills an IMAGE from a byte array that gives a 16-bit big-endian width and height in bytes 1 to
 * 4, followed by each row's pixels as four bytes, lowest first.
 */
#include "graphics/raw_image.h"

bool image_load_from_array(IMAGE& image, const INT_U8* bytes) {
    // Only a null array fails; a size of zero or less still returns true.
    if (!bytes) return false;
    INT_S16 w = static_cast<INT_S16>((bytes[1] << 8) | bytes[2]);
    INT_S16 h = static_cast<INT_S16>((bytes[3] << 8) | bytes[4]);
    image.set_size(w, h);
    // A fixed buffer of another size keeps its pixels.
    if (h <= 0 || w <= 0 || !image.pixels || image.width != w || image.height != h) return true;
    const INT_U8* p = bytes + 5;
    for (INT_S32 row = 0; row < h; ++row) {
        INT_U32* out = image.pixels + static_cast<INT_S64>(row) * image.stride;
        // Pixels are packed tightly in the array but written at the image's stride.
        for (INT_S32 i = 0; i < w; ++i, p += 4)
            out[i] = static_cast<INT_U32>(p[0]) | static_cast<INT_U32>(p[1]) << 8 |
                     static_cast<INT_U32>(p[2]) << 16 | static_cast<INT_U32>(p[3]) << 24;
    }
    return true;
}
