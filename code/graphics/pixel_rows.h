// Row workers beyond the ones image.h declares, and the choice of their
// vector code.
#ifndef VEXO_GRAPHICS_PIXEL_ROWS_H
#define VEXO_GRAPHICS_PIXEL_ROWS_H

#include "graphics/image.h"

// The alpha of n pixels from p: scaled by alpha / 255 (truncated), or else
// set to alpha, on every pixel or only where it is not 0. RGB kept.
void pixel_row_set_alpha(INT_U32* p, INT_S32 n, INT_U8 alpha, bool scale, bool visible_only);

// Which vector code the row workers run. They use the best level the
// processor has; tests and benchmarks pick lower ones to run the others.
enum PIXEL_ROWS_LEVEL { PIXEL_ROWS_PLAIN = 0, PIXEL_ROWS_SSE2 = 1, PIXEL_ROWS_AVX2 = 2 };
PIXEL_ROWS_LEVEL pixel_rows_best_level();
// False, with nothing changed, when the processor lacks the level.
bool pixel_rows_use_level(PIXEL_ROWS_LEVEL level);
// The level in use; the bilinear scaler's 256-bit kernels follow it too.
PIXEL_ROWS_LEVEL pixel_rows_level();

#endif
