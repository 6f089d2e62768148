// The raw image record ("vexorawimg") that an image reads and writes as a
// data-device client, the writers for PCX, JPEG, PNG and C source arrays,
// and the reader of the embedded arrays that the C-array writer produces.
//
// VEXO_RAW_IMAGE, multi-byte fields in the writer's byte order:
//   0  10  magic "vexorawimg", no terminator
//  10   1  version 1
//  11   2  width (u16)
//  13   2  height (u16)
//  15   -  width x height u32 pixels 0xAARRGGBB, rows from the top
//
// Embedded array: byte 0 (1, not read), width and height as big-endian u16,
// then the pixels row by row, each as the bytes B, G, R, A.
#ifndef VEXO_RAW_IMAGE_H
#define VEXO_RAW_IMAGE_H

#include "common/vexo_types.h"
#include "graphics/image.h"

class DATA_FILE;
class TEXT_FILE;

// Ten characters; the record stores them without the terminator.
extern const char VEXO_RAW_IMAGE_MAGIC[11];
const INT_S32 VEXO_RAW_IMAGE_MAGIC_SIZE = 10;
const INT_U8 VEXO_RAW_IMAGE_VERSION = 1;
const INT_S32 VEXO_RAW_IMAGE_HEADER_SIZE = 15;
// Larger sides are refused: the image's sizes are signed 16-bit.
const INT_S32 VEXO_RAW_IMAGE_MAX_SIDE = 32767;

// Bytes between the device's position and its end; -1 when the device
// cannot tell. The position is left where it was.
INT_S64 data_device_bytes_left(DATA_DEVICE& device);

// The texts of the "Author" and "Website" chunks of written PNG files.
extern const char* png_text_author;
extern const char* png_text_website;

// 8-bit PCX with a palette of at most 255 colours (alpha dropped); false
// when any write failed.
bool image_write_pcx(const IMAGE& image, DATA_DEVICE* device);
// Baseline (or progressive) JPEG, quality 0..100; the alpha is dropped.
bool image_write_jpeg(const IMAGE& image, DATA_FILE* file, INT_U8 quality, bool progressive);
// 8-bit RGBA PNG with the two text chunks.
bool image_write_png(const IMAGE& image, DATA_FILE* file);
// "static INT_U8 <name>[<size>] =" and the embedded-array bytes.
bool image_write_c_array(const IMAGE& image, TEXT_FILE* file, const char* array_name);

// Fills the image from an embedded array; false only for null bytes. A
// height of 0 or with its top bit set gives an empty image.
bool image_load_from_array(IMAGE& image, const INT_U8* bytes);

#endif
