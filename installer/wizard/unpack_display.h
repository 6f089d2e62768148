// What a one-file installer shows while it unpacks its appended package:
// the splash (a captioned window of its own, or the "Please Wait" window)
// with a progress bar, presented after every chunk because the frame loop
// is not running yet.
#ifndef VEXO_UNPACK_DISPLAY_H
#define VEXO_UNPACK_DISPLAY_H

#include "engine/appended_data.h"

extern const APPENDED_DATA_DISPLAY unpack_display;

#endif
