// Splash pages: one picture, or a composition of pictures, shown in the
// background image of window 0 for a number of seconds as a page of the
// current screen, optionally with a caption; then a completion callback
// requests the next page and answers the result code that shows it. One
// splash at a time: a second request replaces the first.
#ifndef VEXO_SPLASH_H
#define VEXO_SPLASH_H

#include "foundation/colour.h"
#include "graphics/image.h"

class WM_SYSTEM;
class FOLDER;

// Answers a screen result code.
typedef int (*SPLASH_DONE_CALLBACK)();
typedef void (*SPLASH_PROGRESS_CALLBACK)();

enum SPLASH_PICTURE_FLAGS : INT_U8 {
    SPLASH_LEFT = 0x1,
    SPLASH_RIGHT = 0x2,
    SPLASH_TOP = 0x4,
    SPLASH_BOTTOM = 0x8,
};

struct SPLASH_PICTURE {
    IMAGE picture;
    // SPLASH_PICTURE_FLAGS; without a bit for an axis the picture is centred
    // on it.
    INT_U8 flags = 0;
    // Distance from the chosen edge.
    INT_S16 offset = 0;
    // Alpha not 0: a box of this colour behind the picture.
    COLOUR box = COLOUR_INVISIBLE;
};

const INT_S32 SPLASH_CAPTION_LENGTH = 24;

// The picture being shown; emptied when the splash ends.
extern IMAGE splash_image;

// Shows the picture (scaled to the screen on request) for display seconds.
// Without a picture the completion callback runs at once and its answer is
// returned; otherwise 0.
int splash_show_image(WM_SYSTEM* system, FOLDER* folder, const char* name, SPLASH_DONE_CALLBACK done,
                      INT_S32 display_seconds, INT_U32 fade_in_ms, INT_U32 duration_after, bool scale_to_screen);
// Composes the pictures over the background colour (or, when that is not
// opaque, over window 0's background image); returns 0.
int splash_show_images(WM_SYSTEM* system, SPLASH_PICTURE* pictures, INT_S16 count, const COLOUR* background,
                       SPLASH_DONE_CALLBACK done, INT_S32 display_seconds, INT_U32 fade_in_ms,
                       INT_U32 duration_after);
// At most 24 characters; x -1 centres across, y -1 down.
void splash_set_caption(INT_S16 x, INT_S16 y, const char* text, const COLOUR* colour, INT_S8 font,
                        INT_S16 glyph_width, INT_S16 glyph_height);
void splash_set_progress_callback(SPLASH_PROGRESS_CALLBACK callback);

// The page functions of the splash request.
void splash_build(WM_SYSTEM* system);
int splash_tick();

// The caption as stored (for tests and callers that show it elsewhere).
const char* splash_caption_text();
INT_S16 splash_caption_x();
INT_S16 splash_caption_y();

// Forgets every splash setting, the caption included.
void splash_reset();

#endif
