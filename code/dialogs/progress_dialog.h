// The progress dialog: an optional message over a progress bar, and an
// optional animation, for long work that runs outside the frame loop. Every
// setter can draw the changed part and present it at once ("now"), and run()
// keeps a modal loop of its own until stop_event sets the result.
//
// Construct it as a WM_DIALOG at its final size, then build() lays the
// message and the bar out inside it.
#ifndef VEXO_PROGRESS_DIALOG_H
#define VEXO_PROGRESS_DIALOG_H

#include "controls/dialog.h"

class IMAGE;
class WM_ANIMATION;
class WM_PROGRESS_BAR;
class WM_SCRIPT;

// The result while run() runs.
const INT_U8 PROGRESS_DIALOG_RUNNING = 255;

class WM_PROGRESS_BAR_DIALOG : public WM_DIALOG {
public:
    // Children of the content area; null when missing.
    WM_SCRIPT* message = nullptr;
    WM_PROGRESS_BAR* bar = nullptr;
    INT_U8 immediate = 0;
    WM_ANIMATION* animation = nullptr;
    INT_U8 result = 0;

    // As WM_DIALOG: null style sets take the dialog defaults, x or y -1 centres.
    WM_PROGRESS_BAR_DIALOG(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, const char* title_text,
                           WM_STYLE_SET* background, WM_STYLE_SET* title_set, WM_STYLE_SET* button_set,
                           const DIALOG_EFFECT* effect_settings);
    ~WM_PROGRESS_BAR_DIALOG() override;

    // Message null = none; fill colour is used without a bar style.
    void build(const char* message_text, INT_S32 range, const COLOUR* fill, bool immediate_mode,
               WM_STYLE_SET* bar_style, bool wrap);

    void set_value(INT_S32 value, bool now);
    void increment(bool now);
    void decrement(bool now);
    void set_maximum(INT_S32 maximum, bool now);
    // Background, text and fill, in the order the bar's init takes them.
    void set_colours(const COLOUR* background, const COLOUR* text, const COLOUR* fill, bool now);
    void set_bar_text(const char* text, bool now);
    void set_message(const char* text, bool now);
    // The virtual form draws at once in immediate mode.
    void set_title(const char* text) override;
    void set_title(const char* text, bool now);
    void add_animation(IMAGE* frames, INT_S16 count, INT_S16 delay);

    // Runs until stop_event sets the result (or the window is asked to
    // close, which gives 0); the dialog is closed, not removed.
    INT_U8 run();

    // An event callback whose id is the progress dialog: ends run() with 1
    // for a non-zero value, else 0.
    static int stop_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST dialog, void* value);

private:
    void show_now();
    void present();
    void bar_changed(bool now);
};

// What run() calls before each pass; tests replace it.
extern INT_S32 (*progress_dialog_message_pump)();

#endif
