// Sprites and sprite animations. A SPRITE cuts one source image into N
// equal frames standing side by side and draws one of them at a position of
// a target image, keeping a copy of the pixels it covers so that they can be
// put back. WM_ANIMATION shows the frames one after the other, one every
// delay milliseconds, looping or once, and reports clicks to its owner.
#ifndef VEXO_ANIMATION_H
#define VEXO_ANIMATION_H

#include "graphics/image.h"
#include "wm/screen_object.h"

class SPRITE {
public:
    // The strip of frames; not owned.
    IMAGE* source;
    // Where frames are drawn; not owned.
    IMAGE* target;
    // The target pixels under the sprite; width 0 when nothing is saved.
    IMAGE saved_background;
    // 1 .. frame_count.
    INT_S16 current_frame = 1;
    INT_S16 frame_count;
    INT_S16 frame_height;
    // The source's width / N: leftover columns are never shown.
    INT_S16 frame_width;
    INT_S16 x = 0;
    INT_S16 y = 0;

    // A count below 1 and a null source are fatal.
    SPRITE(IMAGE* target, IMAGE* source, INT_S16 frame_count);

    // A frame outside 1 .. frame_count changes nothing.
    void set_frame(INT_S16 x, INT_S16 y, INT_S16 frame);
    void draw(bool save_background);
    // Only the width x height part of the current frame from (source x,
    // source y) inside it, drawn at the sprite's position.
    void draw_part(INT_S16 source_x, INT_S16 source_y, INT_S16 width, INT_S16 height, bool save_background);
    void restore_background();
    // Whether any pixel under the sprite is exactly the colour.
    bool background_has_colour(const COLOUR* colour);
    bool overlaps(const SPRITE& other) const;

    SPRITE(const SPRITE&) = delete;
    SPRITE& operator=(const SPRITE&) = delete;

private:
    void save_under(INT_S16 width, INT_S16 height);
};

// The values of the constructor, by name.
struct WM_ANIMATION_SETTINGS {
    INT_S16 x = 0;
    INT_S16 y = 0;
    // The frames side by side; not owned.
    IMAGE* source = nullptr;
    INT_S16 frame_count = 1;
    // ms between two frames.
    INT_S16 delay = 0;
    INT_U8 visible = 1;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    void* user_data = nullptr;
    // 0 fire on a press, 1 on a release, 2 on both.
    INT_S32 click_mode = 0;
};

class WM_ANIMATION : public WM_SCREEN_OBJECT {
public:
    SPRITE sprite;
    // Left button state seen by the previous input pass.
    INT_U8 button_down = 0;
    // 1: frames advance.
    INT_U8 running = 1;
    // 1: stop when the frames have wrapped back to frame 1.
    INT_U8 play_once = 0;
    // 1: a held button counts on every input pass.
    INT_U8 repeat_while_held = 0;
    // 1: the system's millisecond clock, drawing and presenting at once (for
    // loops that block the frame loop).
    INT_U8 immediate = 0;
    // Relative to the widget while its event callback runs for a click; -1
    // otherwise.
    INT_S16 click_x = -1;
    INT_S16 click_y = -1;
    // ms between two frames.
    INT_S16 delay;
    INT_U32 last_step = 0;
    // Frame flags of the frame drawn around the widget; 0 = none.
    INT_U16 frame_flags = 0;
    // 0 fire on a press, 1 on a release, 2 on both.
    INT_S32 click_mode;

    WM_ANIMATION(INT_S16 x, INT_S16 y, IMAGE* source, INT_S16 frame_count, INT_S16 delay, INT_U8 visible,
                 WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user_data, INT_S32 click_mode);
    explicit WM_ANIMATION(const WM_ANIMATION_SETTINGS& settings);

    int process_input() override;
    int update(bool popups) override;
    bool can_take_focus() override { return false; }
    void draw_content() override;
};

#endif
