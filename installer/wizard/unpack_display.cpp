#include "wizard/unpack_display.h"

#include "controls/progress_bar.h"
#include "platform/window_procedure.h"
#include "window/main_window.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

namespace {

WM_PROGRESS_BAR* bar = nullptr;

void present_bar() {
    bar->redraw();
    swap_screens(window_of_position(static_cast<INT_U16>(bar->x), static_cast<INT_U16>(bar->y)));
    bar->tick();
}

// A window of the picture's size whose closing quits at once; the picture
// also becomes window 0's background, so the bar's redraws keep it.
bool open_splash_window(WM_SYSTEM* system, IMAGE* picture, const char* title) {
    SCREEN_MODE mode = {title, picture->width, picture->height, 0, -1, -1, -1, -1, 0, -1, -1};
    if (!OpenGraphics(&mode, 0)) return false;
    set_close_request_handler(default_close_request_handler);
    const INT_S16 width = get_screen_width(0);
    const INT_S16 height = get_screen_height(0);
    IMAGE& background = system->window_images[0];
    const INT_S16 old_width = background.width;
    system->screens[0]->invalidate_rect(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1));
    background.set_size(width, height);
    if (old_width == 0) {
        COLOUR black = 0xFF000000;
        background.clear(&black, false);
    }
    picture->draw(0, 0, &background, BLIT_BLEND);
    screen_image.set_clip(0, 0, static_cast<INT_S16>(screen_image.width - 1),
                          static_cast<INT_S16>(screen_image.height - 1));
    picture->draw(0, 0, &screen_image, BLIT_COPY);
    swap_screens(-1);
    return true;
}

void begin(const APPENDED_SPLASH* splash, bool* splash_window_open) {
    // The bar redraws through the window manager, which the wizard's window
    // then takes over.
    if (!wm_system) installer_wm_system = new WM_SYSTEM(1, -1);
    WM_SYSTEM* system = wm_system;
    IMAGE picture;
    const char* title = splash->title.c_str();
    if (!splash->has_splash) {
        make_start_picture(&picture, "Starting the installer...");
        show_please_wait(&picture);
    } else {
        picture = splash->picture;
        if (title[0]) {
            if (open_splash_window(system, &picture, title) && splash_window_open) *splash_window_open = true;
        } else {
            show_please_wait(&picture);
        }
    }

    delete bar;
    if (splash->has_splash) {
        // The bar only reads its style set.
        bar = new WM_PROGRESS_BAR(splash->bar_x, splash->bar_y, splash->bar_width, splash->bar_height, nullptr, 100,
                                  const_cast<WM_STYLE_SET*>(&splash->bar_style));
    } else {
        bar = new WM_PROGRESS_BAR();
        COLOUR blue = 0xFF0000FF;
        bar->init(110, 122, 220, 10, nullptr, 100, nullptr, nullptr, &blue, 0x11, 255, -1, -1, -1, -1, -1, -1);
    }
    bar->colour = 0xFF0000FF;
    bar->trough_style = 4;
    if (bar->range >= 0) bar->value = 0;
    present_bar();
}

void progress(INT_S32 percent) {
    if (!bar || percent > bar->range) return;
    bar->value = percent;
    present_bar();
}

void end(bool unpacked, bool* splash_window_open) {
    if (bar && unpacked) {
        // The length fields count in the total, so the last chunk leaves the
        // bar short of full; a whole package shows full.
        bar->value = bar->range;
        present_bar();
    }
    delete bar;
    bar = nullptr;
    if (!unpacked && splash_window_open && *splash_window_open) {
        close_graphics(0);
        *splash_window_open = false;
    }
}

} // namespace

const APPENDED_DATA_DISPLAY unpack_display = {begin, progress, end};
