// The about text (application name, build stamp, the framework's credit),
// the two pictures compiled into the program, and the frame-rate meter.
#ifndef VEXO_ABOUT_TEXT_H
#define VEXO_ABOUT_TEXT_H

#include "common/vexo_types.h"
#include "graphics/image.h"

// The application's name as the about text shows it; the application sets
// it with its description. Null shows no name.
extern const char* about_app_name;

// Static 1024-byte buffer, rebuilt on every call. with_maker_credit adds the
// maker's company to the credit line (the about dialog); the exit message
// goes without it.
const char* about_text(bool with_maker_credit);

const INT_S16 SMALL_LOGO_WIDTH = 80;
const INT_S16 SMALL_LOGO_HEIGHT = 75;
const INT_S16 WIDE_LOGO_WIDTH = 195;
const INT_S16 WIDE_LOGO_HEIGHT = 80;

// The about dialog's picture.
bool load_small_logo(IMAGE& image);
// The installer's logo until its database brings one.
bool load_wide_logo(IMAGE& image);

// Counts one frame; returns the rate of the last whole second and stores the
// statistics through the pointers that are not null (minimum 0 while none
// is known).
INT_U32 frame_rate_meter(INT_U32* minimum, INT_U32* maximum, INT_U32* average);
// "%s: %dhz (Min %dhz, Max %dhz, Avg %dhz)"; label null is "Frame Rate".
// Static buffer, rebuilt only when the rate changes.
const char* frame_rate_text(const char* label);
// Stores the text buffer in text_out, then as frame_rate_text; true only
// when the text was rebuilt.
bool frame_rate_text_if_changed(const char** text_out, const char* label);

// The calendar second the meter counts in; tests substitute their own.
typedef INT_S64 (*FRAME_RATE_CLOCK)();
void set_frame_rate_clock(FRAME_RATE_CLOCK clock);
// Back to the state of a fresh run.
void frame_rate_meter_reset();

#endif
