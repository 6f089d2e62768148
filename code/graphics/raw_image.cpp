/*
 * Reads and writes an IMAGE as the raw record described in the header. The reader checks the
 * magic, version and sizes, then checks that the device holds enough bytes, all before set_size is
 * called. It then reads row by row at the image's stride. The writer emits the same fields and
 * rows, and both directions reverse each pixel's bytes when the device's swap_bytes is set.
 */
#include "graphics/raw_image.h"

#include <cstring>

const char VEXO_RAW_IMAGE_MAGIC[11] = "vexorawimg";

namespace {

void swap_pixels(INT_U32* p, INT_S32 count) {
    for (INT_S32 i = 0; i < count; ++i) {
        INT_U32 v = p[i];
        // Reverses the four bytes: 0xAARRGGBB becomes 0xBBGGRRAA.
        p[i] = (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
    }
}

} // namespace

INT_S64 data_device_bytes_left(DATA_DEVICE& device) {
    // The probe seeks only to measure, so any error those seeks set is put back to what it was.
    INT_U8 saved_error = device.error;
    INT_S32 at = device.tell();
    if (at < 0) return -1;
    device.seek(0, true);
    INT_S32 end = device.tell();
    device.seek(static_cast<INT_U32>(at), false);
    device.error = saved_error;
    // An end before the position counts as unknown.
    if (end < at) return -1;
    return static_cast<INT_S64>(end) - at;
}

bool IMAGE::get_from_data_device(DATA_DEVICE& device) {
    char magic[VEXO_RAW_IMAGE_MAGIC_SIZE];
    if (device.read(magic, VEXO_RAW_IMAGE_MAGIC_SIZE) != VEXO_RAW_IMAGE_MAGIC_SIZE ||
        memcmp(magic, VEXO_RAW_IMAGE_MAGIC, VEXO_RAW_IMAGE_MAGIC_SIZE) != 0) {
        device.error = 1;
        return false;
    }
    INT_U8 version = 0;
    if (!device.read_uint8(version)) return false;
    if (version != VEXO_RAW_IMAGE_VERSION) {
        device.error = 1;
        return false;
    }
    INT_U16 w = 0, h = 0;
    if (!device.read_uint16(w) || !device.read_uint16(h)) return false;

    // Refused before the image is touched: sides the image cannot hold, and
    // pixels the device does not have.
    if (w > VEXO_RAW_IMAGE_MAX_SIDE || h > VEXO_RAW_IMAGE_MAX_SIDE) {
        device.error = 1;
        return false;
    }
    // Worked in 64 bits: 32767 x 32767 x 4 is about 4.3e9, which does not fit in 32 bits.
    INT_U64 pixel_bytes = static_cast<INT_U64>(w) * h * 4;
    if (pixel_bytes > 0) {
        INT_S64 left = data_device_bytes_left(device);
        // When the device cannot tell (left is -1), this check is skipped, and a short device is
        // still caught by the per-row reads.
        if (left >= 0 && pixel_bytes > static_cast<INT_U64>(left)) {
            device.error = 1;
            return false;
        }
    }
    // A fixed buffer keeps its size whatever set_size is asked; reading
    // another size into it would write past its rows.
    if (fixed_buffer && (w != width || h != height)) {
        device.error = 1;
        return false;
    }

    set_size(static_cast<INT_S16>(w), static_cast<INT_S16>(h));
    // A zero side gives a resized, empty image with no pixel read.
    if (w == 0 || h == 0) return true;

    INT_S32 row_bytes = static_cast<INT_S32>(w) * 4;
    for (INT_S32 row = 0; row < h; ++row) {
        // Rows are stride pixels apart, which may be more than w.
        INT_U32* p = pixels + static_cast<INT_S64>(row) * stride;
        if (device.read(p, row_bytes) != row_bytes) {
            device.error = 1;
            return false;
        }
        if (device.swap_bytes) swap_pixels(p, w);
    }
    // Success clears any error left by earlier reads.
    device.error = 0;
    return true;
}

bool IMAGE::put_to_data_device(DATA_DEVICE& device) {
    device.error = device.write(VEXO_RAW_IMAGE_MAGIC, VEXO_RAW_IMAGE_MAGIC_SIZE) != VEXO_RAW_IMAGE_MAGIC_SIZE;
    if (device.error) return false;
    // Negative sizes are written as 0.
    INT_U16 w = width > 0 ? static_cast<INT_U16>(width) : 0;
    INT_U16 h = height > 0 ? static_cast<INT_U16>(height) : 0;
    if (!device.write_uint8(VEXO_RAW_IMAGE_VERSION) || !device.write_uint16(w) || !device.write_uint16(h))
        return false;
    if (h == 0 || w == 0 || !pixels) return true;

    INT_S32 row_bytes = static_cast<INT_S32>(w) * 4;
    INT_U32* swapped = nullptr;
    // One row of scratch space, so the image's own pixels are never swapped in place.
    if (device.swap_bytes) swapped = new INT_U32[w];
    bool ok = true;
    // Writing stops at the first short write, and that failure becomes the device error.
    for (INT_S32 row = 0; row < h && ok; ++row) {
        const INT_U32* p = pixels + static_cast<INT_S64>(row) * stride;
        if (swapped) {
            memcpy(swapped, p, static_cast<size_t>(row_bytes));
            swap_pixels(swapped, w);
            p = swapped;
        }
        ok = device.write(p, row_bytes) == row_bytes;
    }
    delete[] swapped;
    device.error = !ok;
    return ok;
}
