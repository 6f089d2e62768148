// Progress bars: a horizontal or vertical bar filled in proportion to a value
// out of a range, with an optional label at its left and a text over the bar
// (the percentage, or a text the owner sets). Drawn from colours with
// bevelled frames, or from four skin frames ("%s_bg", "%s_empty", "%s_full",
// "%s_alt"), whose full part may carry a scrolling overlay. Long tasks that
// run outside the frame loop redraw and present it at once and keep the
// window's events served through it.
#ifndef VEXO_PROGRESS_BAR_H
#define VEXO_PROGRESS_BAR_H

#include "graphics/skin_frame.h"
#include "wm/screen_object.h"
#include "wm/style_set.h"

class FOLDER;
struct PROGRESS_PAINT;
struct RECT;

// WM_PROGRESS_BAR_FLAGS, and the style-set bit each comes from.
const INT_U8 PROGRESS_BAR_NO_BORDER = 0x1;        // ssf_draw_border clear
const INT_U8 PROGRESS_BAR_DONT_RESIZE = 0x2;      // ssf_dont_resize_image
const INT_U8 PROGRESS_BAR_ONLY_BAR = 0x4;         // ssef_pb_only_draw_bar
const INT_U8 PROGRESS_BAR_VERTICAL = 0x8;         // ssef_pb_vertical: fills upwards, no label
const INT_U8 PROGRESS_BAR_NO_SHADING = 0x10;      // ssef_pb_no_shading
const INT_U8 PROGRESS_BAR_TEXT_ON_BAR = 0x20;     // ssef_pb_position_text_on_bar
const INT_U8 PROGRESS_BAR_ALT_PERCENTAGE = 0x40;  // ssef_pb_draw_alt_percentage

// The values of WM_PROGRESS_BAR::init, by name: 255 font, -1 sizes and gaps
// take the defaults.
struct WM_PROGRESS_BAR_SETTINGS {
    INT_S16 x = 0;
    INT_S16 y = 0;
    INT_S16 width = 0;
    INT_S16 height = 0;
    const char* label_text = nullptr;
    INT_S32 range = 0;
    // Null = COLOUR_INVISIBLE.
    const COLOUR* background = nullptr;
    const COLOUR* label_colour = nullptr;
    const COLOUR* bar = nullptr;
    INT_U8 flags = 0;
    INT_U8 font = 255;
    INT_S16 font_x = -1;
    INT_S16 font_y = -1;
    INT_S16 left = -1;
    INT_S16 right = -1;
    INT_S16 top = -1;
    INT_S16 bottom = -1;
};

class WM_PROGRESS_BAR : public WM_SCREEN_OBJECT {
public:
    // Owned (text_copy); null = none. The label is never kept for a vertical bar.
    char* label = nullptr;
    // Shown over the bar instead of the percentage.
    char* text = nullptr;
    // The value that means complete; 0 shows "100%".
    INT_S32 range = 0;
    // Set by the owner; shown clamped into 0 .. range.
    INT_S32 value = 0;
    COLOUR background_colour = COLOUR_INVISIBLE;
    COLOUR label_colour = COLOUR_INVISIBLE;
    COLOUR bar_colour = COLOUR_INVISIBLE;
    COLOUR text_colour = COLOUR_INVISIBLE;
    // The part not yet done; drawn only when it has alpha.
    COLOUR remaining_colour = COLOUR_INVISIBLE;
    COLOUR remaining_text_colour = COLOUR_INVISIBLE;
    INT_U8 font_id = 255;
    INT_S16 font_x_sz = -1;
    INT_S16 font_y_sz = -1;
    INT_S16 left_gap = -1;
    INT_S16 right_gap = -1;
    INT_S16 top_gap = -1;
    INT_S16 bottom_gap = -1;
    INT_U8 flags = 0;
    // Tick of the last animation step per axis.
    INT_U32 animation_x_time = 0;
    INT_U32 animation_y_time = 0;
    // Milliseconds per pixel of the overlay scroll; the sign is the
    // direction, 0 still.
    INT_S16 animation_x_rate = 0;
    INT_S16 animation_y_rate = 0;
    // Least milliseconds between two steps.
    INT_S16 animation_update_rate = 300;
    // Frame style of the trough and of the fill's bevel.
    INT_S32 trough_style = 6;
    SKIN_FRAME background_frame;
    SKIN_FRAME empty_frame;
    SKIN_FRAME full_frame;
    SKIN_FRAME alt_frame;

    // Styled by a style set (colours, flags, font, gaps, skin).
    WM_PROGRESS_BAR(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, const char* label_text, INT_S32 range,
                    WM_STYLE_SET* style);
    // An unset bar for init.
    WM_PROGRESS_BAR();
    ~WM_PROGRESS_BAR() override;

    // The explicit set-up (255 font, -1 sizes and gaps = defaults). A bar
    // partly or wholly off the screen is drawn clipped.
    void init(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, const char* label_text, INT_S32 range,
              const COLOUR* background, const COLOUR* label_col, const COLOUR* bar, INT_U8 flags, INT_U8 font,
              INT_S16 font_x, INT_S16 font_y, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom);
    void init(const WM_PROGRESS_BAR_SETTINGS& settings);
    // From a style set's images, else the named pictures in the folder; true
    // when the empty and full frames both have a picture.
    bool load_frames(const char* folder_text, const char* name, WM_STYLE_SET* style);
    bool load_frames(const FOLDER* folder, const char* name, WM_STYLE_SET* style);
    void release_frames();
    bool is_skinned() const { return empty_frame.has_image() && full_frame.has_image(); }

    // Null = back to the percentage. With now: drawn and presented at once,
    // one animation step, and the window's events served.
    void set_text(const char* new_text, bool now);
    // For long tasks, once per step: one animation step, and the window's
    // events served at most once per wall-clock second.
    void tick();
    // One animation step per axis when due.
    void animate();

    int update(bool popups) override;
    bool can_take_focus() override { return false; }
    void draw_content() override;

    // The texts the bar shows for its value: "NN%" done and "NN%" left.
    void percent_texts(char* done, char* left, INT_S32 size) const;

private:
    // The steps of draw_content, in the order they paint.
    // Background, border, label and trough.
    void draw_surround(PROGRESS_PAINT& paint);
    void measure_fill(PROGRESS_PAINT& paint) const;
    void draw_horizontal_fill(PROGRESS_PAINT& paint);
    void draw_vertical_fill(PROGRESS_PAINT& paint);
    void draw_bar_text(PROGRESS_PAINT& paint);
    void draw_bevelled(IMAGE* screen, const RECT& part, const COLOUR* colour);
};

// Wall-clock second of the last event service by tick or set_text.
extern INT_S64 progress_bar_pump_second;
// How a bar serves the window's events; the platform's message pump unless
// a test puts its own here.
extern INT_S32 (*progress_bar_message_pump)();

#endif
