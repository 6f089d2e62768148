/*
 * Shows one splash page at a time. splash_show_image or splash_show_images fills splash_image,
 * then request_splash asks the window system for a page built by splash_build and driven by
 * splash_tick. splash_build centres splash_image in window 0's background image and draws any
 * caption over it. splash_tick counts down the display time and calls the progress callback while
 * it waits. When the time is up or the left button is down, it empties the picture and returns the
 * completion callback's answer. All state is held in file-level variables, so a new show call or
 * splash_reset overwrites what an earlier splash left.
 */
#include "wm/splash.h"

#include "graphics/image_cache.h"
#include "wm/screen_object.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

#include <cstring>

IMAGE splash_image;

namespace {

SPLASH_DONE_CALLBACK done_callback = nullptr;
INT_S32 display_seconds = 0;
// Transition duration handed to the window system when the splash ends; 0 leaves the system's
// value alone.
INT_U32 duration_after = 0;
// start_over does not clear it, so it carries across splashes until it is replaced or splash_reset
// runs.
SPLASH_PROGRESS_CALLBACK progress_callback = nullptr;

char caption_text[SPLASH_CAPTION_LENGTH + 1] = {0};
INT_S16 caption_x = 0;
INT_S16 caption_y = 0;
COLOUR caption_colour = COLOUR_INVISIBLE;
INT_S8 caption_font = -1;
INT_S16 caption_glyph_width = -1;
INT_S16 caption_glyph_height = -1;

// The display time runs on the millisecond clock, measured by differences,
// so that the splash ends on time across a wrap of the counter and follows
// a driven clock.
INT_U32 end_time = 0;
// Set by the first tick, which also fixes end_time from that tick's clock reading.
INT_U8 started = 0;
// Set by each waiting tick, and the time-out is checked only once this is set. The page therefore
// gets at least one waiting tick, with its progress call, before it can end.
INT_U8 armed = 0;

// Every splash runs its own display time.
void start_over(SPLASH_DONE_CALLBACK done, INT_S32 seconds) {
    done_callback = done;
    display_seconds = seconds;
    end_time = 0;
    started = 0;
    armed = 0;
}

// The request of the splash page.
void request_splash(WM_SYSTEM* system, INT_U32 fade_in_ms, INT_U32 after) {
    // A zero fade leaves the system's fade settings as they were.
    if (fade_in_ms != 0) {
        system->fade_in_first_page = 1;
        system->transition_duration = fade_in_ms;
    }
    duration_after = after;
    // The new page in the current screen uses splash_build and splash_tick as its functions.
    system->request_page(system->current_index, splash_build, nullptr, nullptr, splash_tick, 0, 0, nullptr);
}

} // namespace

int splash_show_image(WM_SYSTEM* system, FOLDER* folder, const char* name, SPLASH_DONE_CALLBACK done,
                      INT_S32 seconds, INT_U32 fade_in_ms, INT_U32 after, bool scale_to_screen) {
    // Emptied first, so a failed lookup and load leave width <= 0 and the splash ends at once.
    splash_image.set_size(-1, -1);
    start_over(done, seconds);
    const INT_S16 w = scale_to_screen ? wm_get_screen_width(0) : static_cast<INT_S16>(-1);
    const INT_S16 h = scale_to_screen ? wm_get_screen_height(0) : static_cast<INT_S16>(-1);
    // Only an existing cache entry is used. Its pixels are blitted into splash_image, so the entry
    // can be released straight away.
    IMAGE* cached = name ? global_image_cache.get(folder, name, w, h, IMAGE_CACHE_LOOK_UP_ONLY) : nullptr;
    if (cached) {
        splash_image.set_size(cached->width, cached->height);
        splash_image.blit(cached, 0, 0, 0, 0, cached->width, cached->height, BLIT_COPY);
        global_image_cache.release(global_image_cache.entry_of(cached));
    } else if (name) {
        splash_image.load(folder, name, w, h);
    }
    // With no picture or no system there is no page to show: the callback runs now and its answer
    // goes back to the caller.
    if (splash_image.width <= 0 || !system) {
        splash_image.set_size(-1, -1);
        return done ? done() : 0;
    }
    request_splash(system, fade_in_ms, after);
    return 0;
}

int splash_show_images(WM_SYSTEM* system, SPLASH_PICTURE* pictures, INT_S16 count, const COLOUR* background,
                       SPLASH_DONE_CALLBACK done, INT_S32 seconds, INT_U32 fade_in_ms, INT_U32 after) {
    // Unlike splash_show_image, a null system returns 0 without calling the completion callback.
    start_over(done, seconds);
    if (!system) return 0;
    const INT_S16 sw = wm_get_screen_width(0);
    const INT_S16 sh = wm_get_screen_height(0);
    // A background with alpha 250 or more counts as opaque and fills a screen-sized image.
    // Anything less shows window 0's current background under the pictures.
    if (background && colour_alpha(*background) >= 250) {
        splash_image.set_size(sw, sh);
        splash_image.clear(background, true);
    } else {
        system->screens[0]->invalidate_screen();
        IMAGE& window = system->window_images[0];
        if (window.width != sw || window.height != sh) window.set_size(sw, sh);
        // splash_image is assigned window 0's background image, which is sized to the screen
        // first.
        splash_image = window;
    }
    for (INT_S16 i = 0; pictures && i < count; ++i) {
        SPLASH_PICTURE& p = pictures[i];
        const INT_S16 pw = p.picture.width, ph = p.picture.height;
        if (pw <= 0) continue;
        INT_S16 px, py;
        // Example on a 320-wide screen with a 100-wide picture and offset 10: SPLASH_LEFT gives
        // 10, SPLASH_RIGHT gives 320 - 1 - 100 - 10 = 209, and no horizontal bit gives (320 - 100)
        // / 2 = 110. LEFT wins when both bits are set.
        if (p.flags & SPLASH_LEFT)
            px = p.offset;
        else if (p.flags & SPLASH_RIGHT)
            px = static_cast<INT_S16>(sw - 1 - pw - p.offset);
        else
            px = static_cast<INT_S16>((sw - pw) / 2);
        if (p.flags & SPLASH_TOP)
            py = p.offset;
        else if (p.flags & SPLASH_BOTTOM)
            py = static_cast<INT_S16>(sh - 1 - ph - p.offset);
        else
            py = static_cast<INT_S16>((sh - ph) / 2);
        if (colour_alpha(p.box) != 0)
            splash_image.fill_rect(px, py, static_cast<INT_S16>(px + pw), static_cast<INT_S16>(py + ph), &p.box,
                                   true);
        splash_image.blit(&p.picture, 0, 0, px, py, pw, ph, BLIT_BLEND);
    }
    request_splash(system, fade_in_ms, after);
    return 0;
}

void splash_set_caption(INT_S16 x, INT_S16 y, const char* text, const COLOUR* colour, INT_S8 font,
                        INT_S16 glyph_width, INT_S16 glyph_height) {
    // Zeroing the whole buffer keeps a terminator after at most 24 copied characters. A null text
    // leaves the caption empty, and splash_build then draws none.
    memset(caption_text, 0, sizeof caption_text);
    if (text) strncpy(caption_text, text, SPLASH_CAPTION_LENGTH);
    caption_colour = colour ? *colour : COLOUR_INVISIBLE;
    caption_font = font;
    caption_glyph_width = glyph_width;
    caption_glyph_height = glyph_height;
    IMAGE* screen = wm_screen();
    // Centring measures the stored, possibly cut, text, which counts as 0 wide without a screen. A
    // 320 screen and a 100-wide text give x = 110.
    if (x == -1) {
        const INT_S16 tw = screen ? screen->text_width(font, glyph_width, glyph_height, caption_text, -1, false) : 0;
        x = static_cast<INT_S16>((wm_get_screen_width(0) - tw) / 2);
    }
    if (y == -1) {
        const INT_S16 gh = glyph_height == -1 ? (screen ? screen->font_height : 0) : glyph_height;
        y = static_cast<INT_S16>((wm_get_screen_height(0) - gh) / 2);
    }
    caption_x = x;
    caption_y = y;
}

void splash_set_progress_callback(SPLASH_PROGRESS_CALLBACK callback) { progress_callback = callback; }

void splash_build(WM_SYSTEM* system) {
    if (!system) return;
    const INT_S16 sw = wm_get_screen_width(0);
    const INT_S16 sh = wm_get_screen_height(0);
    // A picture wider or taller than the screen gets a negative offset, so it stays centred.
    const INT_S16 x = static_cast<INT_S16>((sw - splash_image.width) / 2);
    const INT_S16 y = static_cast<INT_S16>((sh - splash_image.height) / 2);
    system->screens[0]->invalidate_screen();
    IMAGE& window = system->window_images[0];
    // A window image that had no width yet is cleared to opaque black, so the blended splash lands
    // on a known background.
    const bool had_width = window.width > 0;
    if (window.width != sw || window.height != sh) window.set_size(sw, sh);
    if (!had_width) {
        const COLOUR black = 0xFF000000;
        window.clear(&black, true);
    }
    if (splash_image.width > 0) splash_image.draw(x, y, &window, BLIT_BLEND);
    if (caption_text[0]) {
        system->screens[0]->invalidate_screen();
        window.draw_text(caption_x, caption_y, &caption_colour, nullptr, nullptr, caption_font,
                         caption_glyph_width, caption_glyph_height, caption_text, 0, -1, false);
    }
}

int splash_tick() {
    const INT_U32 now = wm_get_tick_count();
    // The first tick only fixes the end time: 3 seconds read at clock 5000 gives end_time 8000.
    if (!started) {
        started = 1;
        end_time = now + static_cast<INT_U32>(display_seconds) * 1000u;
        return 0;
    }
    // The signed difference stays right across a counter wrap. With end_time 0xFFFFFF00 and now
    // 0x10 it is 0x110, which is positive, so the splash ends.
    if (armed && static_cast<INT_S32>(now - end_time) > 0) {
        splash_image.set_size(-1, -1);
        const int answer = done_callback ? done_callback() : 0;
        // The after duration applies to the transition into the page the callback requested.
        if (duration_after != 0 && wm_system) wm_system->transition_duration = duration_after;
        // The page stays until the callback's request replaces it; it ends once.
        armed = 0;
        started = 0;
        end_time = 0;
        done_callback = nullptr;
        return answer;
    }
    if (progress_callback) progress_callback();
    // A left button press moves the end just behind now, so the next tick ends the splash.
    if (wm_mouse_buttons() & 1) end_time = now - 1;
    armed = 1;
    return 0;
}

const char* splash_caption_text() { return caption_text; }
INT_S16 splash_caption_x() { return caption_x; }
INT_S16 splash_caption_y() { return caption_y; }

// Unlike start_over, this also forgets the progress callback, the after duration and the caption.
void splash_reset() {
    splash_image.set_size(-1, -1);
    start_over(nullptr, 0);
    duration_after = 0;
    progress_callback = nullptr;
    memset(caption_text, 0, sizeof caption_text);
    caption_x = caption_y = 0;
    caption_colour = COLOUR_INVISIBLE;
    caption_font = -1;
    caption_glyph_width = caption_glyph_height = -1;
}
