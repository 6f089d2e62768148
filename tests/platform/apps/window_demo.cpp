// A small program that opens the main window and shows the screen image: a
// colour ramp with a bar that moves each frame. It runs until the window is
// closed, or for the number of frames given as its first argument. With a
// second argument it saves what the window shows there as a PNG before it
// ends. Run on a display (or under xvfb-run with VEXO_HEADLESS=0).
#include "host/host.h"
#include "platform/os_services.h"
#include "platform/startup.h"
#include "platform/window_procedure.h"
#include "window/main_window.h"

#include <cstdio>
#include <cstdlib>

namespace {

const INT_S16 W = 320, H = 200;
INT_S32 frames_left = -1;
INT_S32 frame_number = 0;
const char* png_path = nullptr;

INT_S32 demo_main(INT_S32 count, char** vector) {
    if (count > 1) frames_left = atoi(vector[1]);
    if (count > 2) png_path = vector[2];
    set_close_request_handler(default_close_request_handler);
    if (!open_window("Window demo", W, H, 0, 0)) return 1;
    for (INT_S32 r = 0; r < H; r++)
        for (INT_S32 c = 0; c < W; c++)
            screen_image.pixels[r * screen_image.stride + c] =
                0xFF000000u | static_cast<INT_U32>(c * 255 / W) << 16 | static_cast<INT_U32>(r * 255 / H) << 8 | 0x60;
    screen_image.add_dirty(0, 0, W - 1, H - 1);
    return 0;
}

bool demo_frame() {
    if (!graphics_open(0)) return false;
    // The bar moves one column a frame; the column it left gets its ramp back.
    INT_S32 x = frame_number % W, previous = (frame_number + W - 1) % W;
    for (INT_S32 r = 0; r < H; r++) {
        screen_image.pixels[r * screen_image.stride + previous] =
            0xFF000000u | static_cast<INT_U32>(previous * 255 / W) << 16 | static_cast<INT_U32>(r * 255 / H) << 8 | 0x60;
        screen_image.pixels[r * screen_image.stride + x] = 0xFFFFFFFF;
    }
    screen_image.add_dirty(static_cast<INT_S16>(previous < x ? previous : x), 0, static_cast<INT_S16>(previous > x ? previous : x), H - 1);
    swap_screens(0);
    frame_number++;
    if (frames_left > 0 && --frames_left == 0) {
        if (png_path && !save_window_png(png_path)) fprintf(stderr, "could not save %s\n", png_path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    APP_HOOKS hooks = {demo_main, demo_frame, nullptr, nullptr, nullptr};
    platform_main(argc, argv, hooks);
    printf("window demo: %d frames\n", frame_number);
    return 0;
}
