/*
 * Drives a view that sweeps across a larger picture. init loads a picture the pulse image owns,
 * and init_cached borrows one from an IMAGE_CACHE; the cache field records which of the two it is,
 * and release frees the picture according to that field. animate turns the tick count into the
 * view's corner (source_x, source_y), draw blits that part of the picture blended, and restart
 * begins a new sweep from the starting corner.
 */
#include "graphics/pulse_image.h"

#include "graphics/image.h"
#include "graphics/image_cache.h"
#include "platform/os_services.h"

PULSE_IMAGE::~PULSE_IMAGE() { release(); }

void PULSE_IMAGE::start_offsets() {
    source_x = 0;
    // The sweep starts at the left, halfway down: for a view 50 high on a picture 100 high,
    // source_y is 25.
    source_y = static_cast<INT_S16>((picture_height - view_height) / 2);
}

void PULSE_IMAGE::init(INT_S16 x_, INT_S16 y_, FOLDER* folder, const char* name, INT_S16 view_width_,
                       INT_S16 view_height_, INT_S32 period_, INT_S16 picture_width_) {
    // Runs before the fields change, so the old picture is freed by the rule (cache or delete)
    // that fits how it was obtained.
    release();
    x = x_;
    y = y_;
    view_width = view_width_;
    view_height = view_height_;
    period = period_;
    picture_width = picture_width_ > 0 ? picture_width_ : static_cast<INT_S16>(2 * view_width);
    picture_height = static_cast<INT_S16>(2 * view_height);
    start_offsets();
    start_tick = 0;
    // A null cache marks the new picture as owned, so release will delete it.
    cache = nullptr;
    picture = new IMAGE;
    // The picture is kept, empty, when it cannot be read.
    if (image_cache_loader && folder && name)
        image_cache_loader(picture, folder, name, picture_width, picture_height);
}

IMAGE* PULSE_IMAGE::init_cached(INT_S16 x_, INT_S16 y_, IMAGE_CACHE* cache_, const char* folder_text,
                                const char* name, INT_S16 view_width_, INT_S16 view_height_, INT_S32 period_,
                                INT_S16 picture_width_, INT_S16 picture_height_) {
    release();
    x = x_;
    y = y_;
    view_width = view_width_;
    view_height = view_height_;
    period = period_;
    picture_width = picture_width_ > 0 ? picture_width_ : static_cast<INT_S16>(2 * view_width);
    picture_height = picture_height_ > 0 ? picture_height_ : static_cast<INT_S16>(2 * view_height);
    start_offsets();
    start_tick = 0;
    cache = cache_;
    picture = cache ? cache->get(folder_text, name, picture_width, picture_height, 0) : nullptr;
    return picture;
}

void PULSE_IMAGE::release() {
    if (cache) {
        // A cached picture goes back to the cache through its entry and is never deleted here.
        if (picture) cache->release(cache->entry_of(picture));
    } else {
        delete picture;
    }
    picture = nullptr;
}

bool PULSE_IMAGE::animate() {
    // 1: a period below 2 has no half to sweep through.
    if (period < 2) return false;
    // H is half a period. For example, with period 1000, view 100x50 and picture 200x100, dx is
    // 100 and dy is 50.
    INT_S64 P = period, H = P / 2;
    INT_S64 dx = picture_width - view_width, dy = picture_height - view_height;
    INT_U32 now = get_tick_count();
    // 2: a sweep long over, or a tick count that wrapped, starts anew.
    if (now < start_tick || static_cast<INT_S64>(now - start_tick) > P) start_tick = now;
    INT_S64 t = now - start_tick;
    INT_S64 new_x, new_y;
    if (t <= H) {
        // 3: the first half.
        new_x = dx * t / H;
        new_y = t * dy / H + dy / 2;
        if (new_y > dy) new_y = 2 * dy - new_y;
    } else {
        // 4: the second half, from the end backwards.
        INT_S64 r = P - t;
        // Here r counts down from H to 0. At t = 750, r = 250, so x is 50 and y is 25 - 25 = 0. At
        // t = 900, y is -15, which mirrors to 15, so y goes middle, top, middle.
        new_x = r * dx / H;
        new_y = r * dy / H - dy / 2;
        if (new_y < 0) new_y = -new_y;
    }
    // Compared before the new values are stored.
    bool moved = new_x != source_x || new_y != source_y;
    source_x = static_cast<INT_S16>(new_x);
    source_y = static_cast<INT_S16>(new_y);
    return moved;
}

void PULSE_IMAGE::draw(IMAGE* target) {
    if (!picture) return;
    picture->draw_part(x, y, source_x, source_y, view_width, view_height, target, BLIT_BLEND);
}

void PULSE_IMAGE::restart() {
    start_tick = get_tick_count();
    start_offsets();
}
