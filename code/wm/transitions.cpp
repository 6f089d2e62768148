/*
 * Animates a page change on the screen image. Each effect copies the transition area into snapshot
 * images, usually once before switch_pages and once after, then redraws them step by step: blended
 * by alpha, greyed pixel by pixel, or moved. Every step is presented until the duration has
 * passed. The "through" effects run an out effect and an in effect with half the duration each,
 * then restore the duration. The area comes from transition_rect and falls back to the whole
 * screen.
 */
#include "wm/transitions.h"

#include "graphics/clip_scope.h"
#include "graphics/image.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

// Starts unset, so transitions cover the whole screen until a caller sets all four edges.
INT_S16 transition_rect[4] = {-1, -1, -1, -1};

namespace {

// The transition rectangle, or the whole screen while any edge is unset.
RECT transition_area(const IMAGE* screen) {
    if (transition_rect[0] == -1 || transition_rect[1] == -1 || transition_rect[2] == -1 ||
        transition_rect[3] == -1)
        return RECT::from_size(0, 0, screen->width, screen->height);
    return RECT{transition_rect[0], transition_rect[1], transition_rect[2], transition_rect[3]};
}

// The area of the screen image as it stands, at the snapshot's origin 0, 0.
void take_snapshot(IMAGE& snapshot, IMAGE* screen, const RECT& a) {
    snapshot.set_size(narrow16(a.width()), narrow16(a.height()));
    snapshot.blit(screen, narrow16(a.x0), narrow16(a.y0), 0, 0, narrow16(a.width()), narrow16(a.height()), BLIT_COPY);
}

// Drawn with BLIT_BLEND, so the snapshot's own alpha, which the callers set, decides how much of
// what lies beneath shows through.
void put_snapshot(IMAGE* screen, const IMAGE& snapshot, INT_S32 at_x, INT_S32 at_y) {
    screen->blit(&snapshot, 0, 0, narrow16(at_x), narrow16(at_y), snapshot.width, snapshot.height, BLIT_BLEND);
}

void fill_black(IMAGE* screen, const RECT& a) {
    const COLOUR black = colour_black;
    screen->fill_rect(narrow16(a.x0), narrow16(a.y0), narrow16(a.x1), narrow16(a.y1), &black, false);
}

void present() { wm_swap_screens(-1); }

// Steps with a = 0..255 over the duration until the step drawn with 255; a
// clock that went back restarts the timing.
template <typename STEP> void alpha_steps(INT_U32 duration, STEP step) {
    INT_U32 start = wm_get_tick_count();
    for (;;) {
        INT_U32 now = wm_get_tick_count();
        if (now < start) start = now;
        // Elapsed time is scaled to 0..255 in 64 bits. With duration 700 and 350 ms gone, a =
        // 350*255/700 = 127. A duration of 0 goes straight to a single step at 255.
        INT_U64 a = duration == 0 ? 255 : static_cast<INT_U64>(now - start) * 255 / duration;
        if (a > 255) a = 255;
        step(static_cast<INT_U8>(a));
        present();
        // The step at 255 is always drawn and presented before the loop ends, so each effect
        // finishes on its end picture.
        if (a == 255) break;
    }
}

INT_U32 grey_of(INT_U32 pixel) {
    INT_U32 r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // For r 100, g 200, b 50, the average gives 116 and the weighted sum gives 15350/100 = 153.
    return greyscale_by_average ? (r + g + b) / 3 : (30 * r + 59 * g + 11 * b) / 100;
}

// to_grey: colour towards grey; else grey towards colour; t of duration.
void grey_step(IMAGE* screen, const IMAGE& snapshot, const RECT& a, INT_U32 t, INT_U32 duration, bool to_grey) {
    // With duration 0, tt/d is 1, so the single step drawn is already the end picture.
    const INT_S64 d = duration == 0 ? 1 : duration;
    const INT_S64 tt = duration == 0 ? 1 : t;
    const INT_S32 width = a.width(), height = a.height();
    for (INT_S32 row = 0; row < height; ++row) {
        INT_S32 py = a.y0 + row;
        // Rows and columns outside the inclusive clip rectangle or outside the image are skipped,
        // so only pixels that exist and may be drawn are written.
        if (py < screen->clip_y0 || py > screen->clip_y1 || py < screen->y || py >= screen->y + screen->height)
            continue;
        for (INT_S32 col = 0; col < width; ++col) {
            INT_S32 px = a.x0 + col;
            if (px < screen->clip_x0 || px > screen->clip_x1 || px < screen->x || px >= screen->x + screen->width)
                continue;
            INT_U32 c = *snapshot.pixel_at(col, row);
            INT_S64 grey = grey_of(c);
            INT_U32 out = 0xFF000000;
            for (int shift = 16; shift >= 0; shift -= 8) {
                INT_S64 ch = (c >> shift) & 0xFF;
                // Each channel moves linearly between its own value and the grey. Going to grey, a
                // channel of 200 with grey 120 at t 350 of 700 becomes 200 + (120-200)*350/700 =
                // 160. The output is always fully opaque.
                INT_S64 v = to_grey ? ch + (grey - ch) * tt / d : grey + (ch - grey) * tt / d;
                out |= static_cast<INT_U32>(v) << shift;
            }
            *screen->pixel_at(px, py) = out;
        }
    }
    // The pixels were written directly, so the area is marked dirty here for the present to pick
    // up.
    screen->add_dirty(narrow16(a.x0), narrow16(a.y0), narrow16(a.x1), narrow16(a.y1));
}

void grey_steps(IMAGE* screen, const IMAGE& snapshot, const RECT& a, INT_U32 duration, bool to_grey) {
    INT_U32 start = wm_get_tick_count();
    for (;;) {
        INT_U32 t = wm_get_tick_count() - start;
        // t is capped at the duration, so the final step draws the end picture and ends the loop.
        if (t > duration) t = duration;
        grey_step(screen, snapshot, a, t, duration, to_grey);
        present();
        if (t == duration) break;
    }
}

} // namespace

// Fades the current picture to black: black goes under the snapshot, whose alpha falls from 255 to
// 0. No page switch happens here.
void WM_SYSTEM::fade_to_colour() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    RECT a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    alpha_steps(transition_duration, [&](INT_U8 alpha) {
        fill_black(screen, a);
        old_page.set_alpha(static_cast<INT_U8>(255 - alpha), false, false);
        put_snapshot(screen, old_page, a.x0, a.y0);
    });
}

// Switches pages first, takes a snapshot of the new picture, and brings it up from black as its
// alpha rises.
void WM_SYSTEM::fade_in(INT_S32 first) {
    switch_pages(first);
    IMAGE* screen = wm_screen();
    if (!screen) return;
    RECT a = transition_area(screen);
    IMAGE new_page;
    take_snapshot(new_page, screen, a);
    alpha_steps(transition_duration, [&](INT_U8 alpha) {
        fill_black(screen, a);
        new_page.set_alpha(alpha, false, false);
        put_snapshot(screen, new_page, a.x0, a.y0);
    });
}

// Without a screen image the pages still switch, with no effect. The old page is made fully opaque
// and redrawn at every step as the base, so the new page's rising alpha blends over it and not
// over what the last step left.
void WM_SYSTEM::cross_fade(INT_S32 first) {
    IMAGE* screen = wm_screen();
    if (!screen) {
        switch_pages(first);
        return;
    }
    RECT a = transition_area(screen);
    IMAGE old_page, new_page;
    take_snapshot(old_page, screen, a);
    old_page.set_alpha(255, false, false);
    switch_pages(first);
    take_snapshot(new_page, screen, a);
    alpha_steps(transition_duration, [&](INT_U8 alpha) {
        put_snapshot(screen, old_page, a.x0, a.y0);
        new_page.set_alpha(alpha, false, false);
        put_snapshot(screen, new_page, a.x0, a.y0);
    });
}

void WM_SYSTEM::fade_to_grey() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    RECT a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    grey_steps(screen, old_page, a, transition_duration, true);
}

void WM_SYSTEM::grey_in(INT_S32 first) {
    switch_pages(first);
    IMAGE* screen = wm_screen();
    if (!screen) return;
    RECT a = transition_area(screen);
    IMAGE new_page;
    take_snapshot(new_page, screen, a);
    grey_steps(screen, new_page, a, transition_duration, false);
}

void WM_SYSTEM::fade_through(INT_S32 first) {
    IMAGE* screen = wm_screen();
    if (!screen) {
        switch_pages(first);
        return;
    }
    RECT a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    // Each half gets half the duration, so 700 becomes 350 for the fade out and 350 for the fade
    // in. transition_duration is restored afterwards because both halves read it.
    const INT_U32 duration = transition_duration;
    transition_duration = duration >> 1;
    fade_to_colour();
    // The old picture goes back under the page change, whose redraw covers
    // only what changed.
    put_snapshot(screen, old_page, a.x0, a.y0);
    fade_in(first);
    transition_duration = duration;
}

// Same shape as fade_through, using the grey effects; the old picture is put back before grey_in
// switches pages.
void WM_SYSTEM::grey_through(INT_S32 first) {
    IMAGE* screen = wm_screen();
    if (!screen) {
        switch_pages(first);
        return;
    }
    RECT a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    const INT_U32 duration = transition_duration;
    transition_duration = duration >> 1;
    fade_to_grey();
    put_snapshot(screen, old_page, a.x0, a.y0);
    grey_in(first);
    transition_duration = duration;
}

void WM_SYSTEM::slide(INT_S32 first, INT_S32 direction, INT_S32 mode) {
    IMAGE* screen = wm_screen();
    if (!screen) {
        switch_pages(first);
        return;
    }
    RECT a = transition_area(screen);
    IMAGE old_page, new_page;
    take_snapshot(old_page, screen, a);
    old_page.set_alpha(255, false, false);
    switch_pages(first);
    take_snapshot(new_page, screen, a);

    // Drawing is clipped to the area, so the parts of the snapshots moved outside it do not show.
    CLIP_SCOPE clip(screen);
    clip.set(a);
    // wm_random_range(1, 5) gives 1 to 4, which are the four actual directions.
    if (direction == SLIDE_RANDOM) direction = wm_random_range(1, 5);

    const INT_U32 duration = transition_duration;
    const INT_U32 start = wm_get_tick_count();
    for (;;) {
        const INT_U32 now = wm_get_tick_count();
        INT_U32 t = now - start;
        // last_step is decided before t is capped, so the final frame is drawn at the full
        // distance and the loop then ends.
        const bool last_step = t >= duration;
        if (t > duration) t = duration;
        const INT_S64 span = (direction == SLIDE_LEFT || direction == SLIDE_RIGHT) ? a.width() : a.height();
        // d runs from 0 to the full width or height; a duration of 0 gives the full distance at
        // once.
        const INT_S32 d = duration == 0 ? static_cast<INT_S32>(span) : static_cast<INT_S32>(t * span / duration);
        INT_S32 old_x = a.x0, old_y = a.y0, new_x = a.x0, new_y = a.y0;
        switch (direction) {
        // The new page comes in from the right edge. With width 400 and d 100, it sits at x0+300
        // and the old page at x0-100, their edges touching.
        case SLIDE_LEFT:
            new_x = a.x0 + a.width() - d;
            old_x = new_x - a.width();
            break;
        case SLIDE_RIGHT:
            old_x = a.x0 + d;
            new_x = old_x - a.width();
            break;
        case SLIDE_UP:
            new_y = a.y0 + a.height() - d;
            old_y = new_y - a.height();
            break;
        // SLIDE_DOWN and any other value take this branch.
        default:
            old_y = a.y0 + d;
            new_y = old_y - a.height();
            break;
        }
        // Cover keeps the old page still and moves the new one over it. Uncover keeps the new page
        // still and moves the old one off. Any other mode moves both together.
        if (mode == SLIDE_COVER) {
            put_snapshot(screen, old_page, a.x0, a.y0);
            put_snapshot(screen, new_page, new_x, new_y);
        } else if (mode == SLIDE_UNCOVER) {
            put_snapshot(screen, new_page, a.x0, a.y0);
            put_snapshot(screen, old_page, old_x, old_y);
        } else {
            put_snapshot(screen, old_page, old_x, old_y);
            put_snapshot(screen, new_page, new_x, new_y);
        }
        present();
        if (last_step) break;
    }
}

// All four edges go back to -1, which means the whole screen.
void reset_transition_globals() {
    for (INT_S16& v : transition_rect) v = -1;
}
