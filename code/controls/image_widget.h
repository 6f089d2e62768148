// Image widgets: a picture of the widget's own that its creator draws into,
// shown centred in the widget's rectangle (scaled to it), with an optional
// frame and highlight, reporting presses and releases to an event callback.
#ifndef VEXO_IMAGE_WIDGET_H
#define VEXO_IMAGE_WIDGET_H

#include "common/vexo_types.h"
#include "graphics/image.h"
#include "wm/screen_object.h"

// WM_IMAGE_FLAGS
const INT_U8 WM_IMAGE_REPORT_PRESS = 0x1;
const INT_U8 WM_IMAGE_REPORT_RELEASE = 0x2;

// New image widgets change the pointer shape while pressed (off; nothing in
// this system turns it on).
extern INT_U8 image_change_cursor;

class WM_IMAGE : public WM_SCREEN_OBJECT {
public:
    // The picture, made the widget's size at construction.
    IMAGE image;
    // Button (or confirm key) state seen in the last frame.
    INT_U8 pressed = 0;
    // Report a press on every frame while held over the widget.
    INT_U8 repeat_while_held = 0;
    // The press relative to the widget while the callback runs; -1 otherwise.
    INT_S16 press_x = 0;
    INT_S16 press_y = 0;
    // Edge mask of a frame around the picture; 0 = none.
    INT_U16 frame_edges = 0;
    INT_U8 flags = 0;
    INT_U8 hovered = 0;
    // Blended over the picture while focused or hovered.
    COLOUR highlight_colour = COLOUR_INVISIBLE;
    INT_U8 key_down = 0;
    INT_U8 change_cursor = 0;
    // Draw the widget and its children clipped to its rectangle.
    INT_U8 clip_to_rect = 0;

    WM_IMAGE(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, bool visible, WM_EVENT_CALLBACK callback,
             PTR_INT_CAST event_id, void* user_data, INT_U8 flags);
    ~WM_IMAGE() override = default;

    int process_input() override;
    // Rescales the picture when the size changes.
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    void draw() override;
    void draw_content() override;
};

#endif
