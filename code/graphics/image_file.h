// Reading picture files: the limits every reader checks before it
// allocates, the transparent colour of PCX pictures, the numbered strips,
// and the loader that the image cache uses.
//
// PCX as read: a 128-byte header (u8 manufacturer 10, version, encoding,
// bits per pixel; u16 xmin, ymin, xmax, ymax, horizontal and vertical
// resolution; 48-byte colour map; u8 reserved, planes; u16 bytes per line,
// palette information; 58 filler bytes), run-length coded palette indices
// (a byte with both top bits set is a run of its low 6 bits of the next
// byte), and at the end the byte 12 and 256 palette entries of R, G, B.
#ifndef VEXO_IMAGE_FILE_H
#define VEXO_IMAGE_FILE_H

#include "common/vexo_types.h"
#include "graphics/image.h"

class FOLDER;

// Each side of a decoded picture, and of a requested size, lies in 1..32767;
// width x height stays within the pixel budget (256 MiB of pixels).
const INT_S32 IMAGE_FILE_MAX_SIDE = 32767;
const INT_S64 IMAGE_FILE_PIXEL_BUDGET = 64LL * 1024 * 1024;
// Names are built in a buffer of this size; a name with its suffix that
// would not fit is refused.
const INT_S32 IMAGE_FILE_NAME_SIZE = 256;

// A PCX palette colour of this value is stored fully transparent.
const COLOUR pcx_transparent_key = 0x008B9A25;

// True when a picture of w x h may be allocated.
bool image_file_size_ok(INT_S64 w, INT_S64 h);

// Loads pictures named by format (printf, one int) for first, first + 1, ...
// up to last (-1: until the first that fails) and lays them side by side,
// the last rightmost, on a transparent target as wide as their sum and as
// high as the tallest. The target becomes empty when none loads.
void image_load_strip(IMAGE* target, FOLDER* folder, const char* format, INT_S32 first, INT_S32 last);

// The image cache's picture loader: IMAGE::load.
bool image_file_load(IMAGE* image, FOLDER* folder, const char* name, INT_S16 width, INT_S16 height);

#endif
