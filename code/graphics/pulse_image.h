// A fixed-size view onto a larger picture that sweeps over it with time:
// across and back, and up and down through the middle, once per period.
#ifndef VEXO_PULSE_IMAGE_H
#define VEXO_PULSE_IMAGE_H

#include "common/vexo_types.h"

class FOLDER;
class IMAGE;
class IMAGE_CACHE;

class PULSE_IMAGE {
public:
    // Where the view is drawn on the screen, and its size.
    INT_S16 x = 0;
    INT_S16 y = 0;
    INT_S16 view_width = 0;
    INT_S16 view_height = 0;
    // The view's top-left corner inside the picture.
    INT_S16 source_x = 0;
    INT_S16 source_y = 0;
    INT_S16 picture_width = 0;
    INT_S16 picture_height = 0;
    // Milliseconds per sweep; below 2 the picture stands still.
    INT_S32 period = 0;
    // Tick count at which the current sweep began.
    INT_U32 start_tick = 0;
    IMAGE* picture = nullptr;
    // The cache holding the picture; null when the pulse image owns it.
    IMAGE_CACHE* cache = nullptr;

    PULSE_IMAGE() = default;
    ~PULSE_IMAGE();
    PULSE_IMAGE(const PULSE_IMAGE&) = delete;
    PULSE_IMAGE& operator=(const PULSE_IMAGE&) = delete;

    // Loads its own picture at picture_width (2 x the view width when not
    // above 0) by twice the view height; keeps an empty picture when the
    // file cannot be read.
    void init(INT_S16 x, INT_S16 y, FOLDER* folder, const char* name, INT_S16 view_width, INT_S16 view_height,
              INT_S32 period, INT_S16 picture_width);
    // Takes the picture from the cache (sizes not above 0 are twice the
    // view's); returns it, or null when there is none.
    IMAGE* init_cached(INT_S16 x, INT_S16 y, IMAGE_CACHE* cache, const char* folder_text, const char* name,
                       INT_S16 view_width, INT_S16 view_height, INT_S32 period, INT_S16 picture_width,
                       INT_S16 picture_height);
    void release();
    // Moves the view to where the current tick count puts it; true when it
    // moved.
    bool animate();
    // The view at (x, y) onto the target (null = the screen image), blended.
    void draw(IMAGE* target = nullptr);
    // A new sweep from now.
    void restart();

private:
    void start_offsets();
};

#endif
