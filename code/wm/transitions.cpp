#include "wm/transitions.h"

#include "graphics/image.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

INT_S16 transition_rect[4] = {-1, -1, -1, -1};

namespace {

struct AREA {
    INT_S16 x = 0, y = 0, w = 0, h = 0;
};

AREA transition_area(const IMAGE* screen) {
    AREA a;
    if (transition_rect[0] == -1 || transition_rect[1] == -1 || transition_rect[2] == -1 ||
        transition_rect[3] == -1) {
        a.w = screen->width;
        a.h = screen->height;
        return a;
    }
    a.x = transition_rect[0];
    a.y = transition_rect[1];
    a.w = static_cast<INT_S16>(transition_rect[2] - transition_rect[0] + 1);
    a.h = static_cast<INT_S16>(transition_rect[3] - transition_rect[1] + 1);
    return a;
}

// The area of the screen image as it stands, at the snapshot's origin 0, 0.
void take_snapshot(IMAGE& snapshot, IMAGE* screen, const AREA& a) {
    snapshot.set_size(a.w, a.h);
    snapshot.blit(screen, a.x, a.y, 0, 0, a.w, a.h, BLIT_COPY);
}

void put_snapshot(IMAGE* screen, const IMAGE& snapshot, INT_S32 at_x, INT_S32 at_y) {
    screen->blit(&snapshot, 0, 0, static_cast<INT_S16>(at_x), static_cast<INT_S16>(at_y), snapshot.width,
                 snapshot.height, BLIT_BLEND);
}

void fill_black(IMAGE* screen, const AREA& a) {
    const COLOUR black = colour_black;
    screen->fill_rect(a.x, a.y, static_cast<INT_S16>(a.x + a.w - 1), static_cast<INT_S16>(a.y + a.h - 1), &black,
                      false);
}

void present() { wm_swap_screens(-1); }

// Steps with a = 0..255 over the duration until the step drawn with 255; a
// clock that went back restarts the timing.
template <typename STEP> void alpha_steps(INT_U32 duration, STEP step) {
    INT_U32 start = wm_get_tick_count();
    for (;;) {
        INT_U32 now = wm_get_tick_count();
        if (now < start) start = now;
        INT_U64 a = duration == 0 ? 255 : static_cast<INT_U64>(now - start) * 255 / duration;
        if (a > 255) a = 255;
        step(static_cast<INT_U8>(a));
        present();
        if (a == 255) break;
    }
}

INT_U32 grey_of(INT_U32 pixel) {
    INT_U32 r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return greyscale_by_average ? (r + g + b) / 3 : (30 * r + 59 * g + 11 * b) / 100;
}

// to_grey: colour towards grey; else grey towards colour; t of duration.
void grey_step(IMAGE* screen, const IMAGE& snapshot, const AREA& a, INT_U32 t, INT_U32 duration, bool to_grey) {
    const INT_S64 d = duration == 0 ? 1 : duration;
    const INT_S64 tt = duration == 0 ? 1 : t;
    for (INT_S32 row = 0; row < a.h; ++row) {
        INT_S32 py = a.y + row;
        if (py < screen->clip_y0 || py > screen->clip_y1 || py < screen->y || py >= screen->y + screen->height)
            continue;
        for (INT_S32 col = 0; col < a.w; ++col) {
            INT_S32 px = a.x + col;
            if (px < screen->clip_x0 || px > screen->clip_x1 || px < screen->x || px >= screen->x + screen->width)
                continue;
            INT_U32 c = *snapshot.pixel_at(col, row);
            INT_S64 grey = grey_of(c);
            INT_U32 out = 0xFF000000;
            for (int shift = 16; shift >= 0; shift -= 8) {
                INT_S64 ch = (c >> shift) & 0xFF;
                INT_S64 v = to_grey ? ch + (grey - ch) * tt / d : grey + (ch - grey) * tt / d;
                out |= static_cast<INT_U32>(v) << shift;
            }
            *screen->pixel_at(px, py) = out;
        }
    }
    screen->add_dirty(a.x, a.y, static_cast<INT_S16>(a.x + a.w - 1), static_cast<INT_S16>(a.y + a.h - 1));
}

void grey_steps(IMAGE* screen, const IMAGE& snapshot, const AREA& a, INT_U32 duration, bool to_grey) {
    INT_U32 start = wm_get_tick_count();
    for (;;) {
        INT_U32 t = wm_get_tick_count() - start;
        if (t > duration) t = duration;
        grey_step(screen, snapshot, a, t, duration, to_grey);
        present();
        if (t == duration) break;
    }
}

} // namespace

void WM_SYSTEM::fade_to_colour() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    AREA a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    alpha_steps(transition_duration, [&](INT_U8 alpha) {
        fill_black(screen, a);
        old_page.set_alpha(static_cast<INT_U8>(255 - alpha), false, false);
        put_snapshot(screen, old_page, a.x, a.y);
    });
}

void WM_SYSTEM::fade_in(INT_S32 first) {
    switch_pages(first);
    IMAGE* screen = wm_screen();
    if (!screen) return;
    AREA a = transition_area(screen);
    IMAGE new_page;
    take_snapshot(new_page, screen, a);
    alpha_steps(transition_duration, [&](INT_U8 alpha) {
        fill_black(screen, a);
        new_page.set_alpha(alpha, false, false);
        put_snapshot(screen, new_page, a.x, a.y);
    });
}

void WM_SYSTEM::cross_fade(INT_S32 first) {
    IMAGE* screen = wm_screen();
    if (!screen) {
        switch_pages(first);
        return;
    }
    AREA a = transition_area(screen);
    IMAGE old_page, new_page;
    take_snapshot(old_page, screen, a);
    old_page.set_alpha(255, false, false);
    switch_pages(first);
    take_snapshot(new_page, screen, a);
    alpha_steps(transition_duration, [&](INT_U8 alpha) {
        put_snapshot(screen, old_page, a.x, a.y);
        new_page.set_alpha(alpha, false, false);
        put_snapshot(screen, new_page, a.x, a.y);
    });
}

void WM_SYSTEM::fade_to_grey() {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    AREA a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    grey_steps(screen, old_page, a, transition_duration, true);
}

void WM_SYSTEM::grey_in(INT_S32 first) {
    switch_pages(first);
    IMAGE* screen = wm_screen();
    if (!screen) return;
    AREA a = transition_area(screen);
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
    AREA a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    const INT_U32 duration = transition_duration;
    transition_duration = duration >> 1;
    fade_to_colour();
    // The old picture goes back under the page change, whose redraw covers
    // only what changed.
    put_snapshot(screen, old_page, a.x, a.y);
    fade_in(first);
    transition_duration = duration;
}

void WM_SYSTEM::grey_through(INT_S32 first) {
    IMAGE* screen = wm_screen();
    if (!screen) {
        switch_pages(first);
        return;
    }
    AREA a = transition_area(screen);
    IMAGE old_page;
    take_snapshot(old_page, screen, a);
    const INT_U32 duration = transition_duration;
    transition_duration = duration >> 1;
    fade_to_grey();
    put_snapshot(screen, old_page, a.x, a.y);
    grey_in(first);
    transition_duration = duration;
}

void WM_SYSTEM::slide(INT_S32 first, INT_S32 direction, INT_S32 mode) {
    IMAGE* screen = wm_screen();
    if (!screen) {
        switch_pages(first);
        return;
    }
    AREA a = transition_area(screen);
    IMAGE old_page, new_page;
    take_snapshot(old_page, screen, a);
    old_page.set_alpha(255, false, false);
    switch_pages(first);
    take_snapshot(new_page, screen, a);

    const INT_S16 cx0 = screen->clip_x0, cy0 = screen->clip_y0, cx1 = screen->clip_x1, cy1 = screen->clip_y1;
    screen->set_clip(a.x, a.y, static_cast<INT_S16>(a.x + a.w - 1), static_cast<INT_S16>(a.y + a.h - 1));
    if (direction == SLIDE_RANDOM) direction = wm_random_range(1, 5);

    const INT_U32 duration = transition_duration;
    const INT_U32 start = wm_get_tick_count();
    for (;;) {
        const INT_U32 now = wm_get_tick_count();
        INT_U32 t = now - start;
        const bool last_step = t >= duration;
        if (t > duration) t = duration;
        const INT_S64 span = (direction == SLIDE_LEFT || direction == SLIDE_RIGHT) ? a.w : a.h;
        const INT_S32 d = duration == 0 ? static_cast<INT_S32>(span) : static_cast<INT_S32>(t * span / duration);
        INT_S32 old_x = a.x, old_y = a.y, new_x = a.x, new_y = a.y;
        switch (direction) {
        case SLIDE_LEFT:
            new_x = a.x + a.w - d;
            old_x = new_x - a.w;
            break;
        case SLIDE_RIGHT:
            old_x = a.x + d;
            new_x = old_x - a.w;
            break;
        case SLIDE_UP:
            new_y = a.y + a.h - d;
            old_y = new_y - a.h;
            break;
        default:
            old_y = a.y + d;
            new_y = old_y - a.h;
            break;
        }
        if (mode == SLIDE_COVER) {
            put_snapshot(screen, old_page, a.x, a.y);
            put_snapshot(screen, new_page, new_x, new_y);
        } else if (mode == SLIDE_UNCOVER) {
            put_snapshot(screen, new_page, a.x, a.y);
            put_snapshot(screen, old_page, old_x, old_y);
        } else {
            put_snapshot(screen, old_page, old_x, old_y);
            put_snapshot(screen, new_page, new_x, new_y);
        }
        present();
        if (last_step) break;
    }
    screen->clip_x0 = cx0;
    screen->clip_y0 = cy0;
    screen->clip_x1 = cx1;
    screen->clip_y1 = cy1;
}

void reset_transition_globals() {
    for (INT_S16& v : transition_rect) v = -1;
}
