// Small screen objects for window-manager tests: a box that fills its
// rectangle with its colour and counts its draws.
#ifndef VEXO_WM_TEST_OBJECTS_H
#define VEXO_WM_TEST_OBJECTS_H

#include "graphics/image.h"
#include "wm/screen_object.h"

class TEST_BOX : public WM_SCREEN_OBJECT {
public:
    INT_S32 draws = 0;
    INT_S32 updates = 0;
    // Answer of the next update walk (then 0 again).
    int update_answer = 0;
    // Answer of every input walk.
    int input_answer = 0;
    INT_S32 inputs = 0;

    TEST_BOX(INT_S16 bx, INT_S16 by, INT_S16 bw, INT_S16 bh, COLOUR fill, bool is_visible = true,
             INT_U64 kind = 0)
        : WM_SCREEN_OBJECT(is_visible, nullptr, 0, nullptr) {
        x = bx;
        y = by;
        width = bw;
        height = bh;
        colour = fill;
        set_kind(kind);
    }

    void draw_content() override {
        ++draws;
        IMAGE* screen = wm_screen();
        if (screen && !colour_is_invisible(colour))
            screen->fill_rect(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1),
                              &colour, false);
    }

    int update(bool popups) override {
        ++updates;
        int answer = WM_SCREEN_OBJECT::update(popups);
        if (answer == 0 && update_answer != 0) {
            answer = update_answer;
            update_answer = 0;
        }
        return answer;
    }

    int process_input() override {
        ++inputs;
        int answer = WM_SCREEN_OBJECT::process_input();
        return answer != 0 ? answer : input_answer;
    }
};

#endif
