/*
 * Gives the three dialog style sets their built-in look on the first call; fields not named here
 * keep whatever the sets already held, and the button gaps and both shading flag fields are
 * changed relative to those values.
 */
#include "wm/dialog.h"

WM_STYLE_SET dialog_background_style;
WM_STYLE_SET dialog_title_style;
WM_STYLE_SET dialog_button_style;
INT_U8 dialog_style_sets_ready = 0;

void init_dialog_style_sets() {
    if (dialog_style_sets_ready) return;
    // The flag is set before any field is written, so every later call returns at once and the
    // relative changes below, such as the gaps growing by 5, are applied only once.
    dialog_style_sets_ready = 1;

    dialog_background_style.fg_colour = 0xFF0000FF;
    dialog_background_style.bg_colour = 0xFFC0C0C0;
    dialog_background_style.shading_type = 4;
    dialog_background_style.shading_flags &= static_cast<INT_U16>(~0xF0u);

    dialog_title_style.fg_colour = 0xFF000000;
    dialog_title_style.bg_colour = 0xFFFF0000;
    dialog_title_style.shading_type = 4;

    dialog_button_style.fg_colour = 0xFF000000;
    dialog_button_style.bg_colour = 0xFFC0C0C0;
    dialog_button_style.highlight_colour = 0xFFFF0000;
    dialog_button_style.highlight_text_colour = 0xFF000000;
    dialog_button_style.drawing_flags = ssf_draw_border;
    dialog_button_style.shading_flags |= 0xF0;
    dialog_button_style.border_left_gap += 5;
    dialog_button_style.border_right_gap += 5;
    dialog_button_style.border_top_gap += 5;
    dialog_button_style.border_bottom_gap += 5;
    dialog_button_style.shading_type = 4;
}
