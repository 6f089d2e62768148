/*
 * Lays out and drives a progress dialog. build sizes a message label and a progress bar from the
 * dialog's style metrics and adds them as children. Each setter changes the bar or the text, then
 * either lets the normal drawing show it or, when "now" is set, redraws and swaps that part of the
 * screen at once. run() shows the dialog and loops, pumping messages and passing input to the
 * dialog's children, until stop_event or a quit request changes result from
 * PROGRESS_DIALOG_RUNNING. Immediate mode draws and presents the dialog as soon as it is built,
 * and again when it is destroyed.
 */
#include "dialogs/progress_dialog.h"

#include "controls/animation.h"
#include "controls/progress_bar.h"
#include "controls/script.h"
#include "dialogs/confirm.h"
#include "graphics/image.h"
#include "host/host.h"
#include "platform/startup.h"
#include "wm/wm_platform.h"

// run() skips the call when this is null.
INT_S32 (*progress_dialog_message_pump)() = message_pump;

WM_PROGRESS_BAR_DIALOG::WM_PROGRESS_BAR_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h,
                                               const char* title_text, WM_STYLE_SET* background,
                                               WM_STYLE_SET* title_set, WM_STYLE_SET* button_set,
                                               const DIALOG_EFFECT* effect_settings)
    : WM_DIALOG(at_x, at_y, w, h, title_text, background, title_set, button_set, effect_settings) {}

WM_PROGRESS_BAR_DIALOG::~WM_PROGRESS_BAR_DIALOG() {
    if (immediate) {
        // The base destructor then invalidates what lies under the dialog.
        visible = 1;
        present();
    }
}

// Swaps the screens of the window that holds the dialog's top-left corner.
void WM_PROGRESS_BAR_DIALOG::present() { wm_swap_screens(wm_window_of_position(x, y)); }

void WM_PROGRESS_BAR_DIALOG::show_now() {
    // Only marks the dialog for drawing. Callers that need it on screen at once redraw and present
    // themselves.
    visible = 1;
    needs_draw = 1;
}

void WM_PROGRESS_BAR_DIALOG::build(const char* message_text, INT_S32 range, const COLOUR* fill, bool immediate_mode,
                                   WM_STYLE_SET* bar_style, bool wrap) {
    animation = nullptr;
    immediate = immediate_mode ? 1 : 0;
    IMAGE* screen = wm_screen();
    const INT_S16 glyph_x = screen ? screen->font_width : 0;
    const WM_STYLE_SET& bg = background_style;
    const WM_STYLE_SET& button = button_style;
    const INT_S32 content_w = dialog_content_width(this);
    const INT_S16 fw = frame_width(1);
    // available is the content height left after the content top and the bottom gaps.
    const INT_S32 available = height - content_top() - style_gap(bg, bg.border_bottom_gap) - bg.cell_bottom_gap;
    const INT_S32 fy = style_font_height(button);
    // With a message, the free space is split into three gaps around two font-height rows. Without
    // one, it is split into two gaps around the bar. For example, with available 100 and fy 16,
    // the gap is 22 with a message and 42 without.
    const INT_S32 gap = message_text ? (available - 2 * fy) / 3 : (available - fy) / 2;

    INT_U32 label_flags = 0;
    // Each of the eight bits of the button style's text flags turns on the matching label flag.
    const INT_U8 effects = button.text_flags();
    if (effects & 0x01) label_flags |= WM_SCRIPT_SHADOW_TEXT;
    if (effects & 0x02) label_flags |= WM_SCRIPT_INSET_TEXT;
    if (effects & 0x04) label_flags |= WM_SCRIPT_CHISELED_TEXT;
    if (effects & 0x08) label_flags |= WM_SCRIPT_TOP_ALIGN;
    if (effects & 0x10) label_flags |= WM_SCRIPT_BOTTOM_ALIGN;
    if (effects & 0x20) label_flags |= WM_SCRIPT_LEFT_JUSTIFY;
    if (effects & 0x40) label_flags |= WM_SCRIPT_RIGHT_JUSTIFY;
    if (effects & 0x80) label_flags |= WM_SCRIPT_REFLECT;
    if (wrap || (button.drawing_flags & ssf_wrap_text)) label_flags |= WM_SCRIPT_WRAP;

    INT_S32 bar_y = gap;
    if (message_text) {
        // The label runs from the top to y2, so it takes the gaps above and below its text. For
        // example, top and bottom gaps of 2 with gap 22 and fy 16 give y2 64, where the bar then
        // starts.
        const INT_S32 y2 = style_gap(button, button.border_top_gap) + 2 * gap +
                           style_gap(button, button.border_bottom_gap) + fy;
        // Inset by half a glyph width on each side.
        WM_SCRIPT* label = new WM_SCRIPT(static_cast<INT_S16>(glyph_x / 2), 0,
                                         static_cast<INT_S16>(content_w - glyph_x / 2), static_cast<INT_S16>(y2),
                                         message_text, button.font_id, button.font_x_sz, button.font_y_sz,
                                         &bg.fg_colour, &bg.bg_colour, -1, -1, -1, -1, -1, -1);
        label->flags = label_flags;
        message = label;
        add_child(label, true);
        bar_y = y2;
    }

    // The bar fills the content width, less the frame width on each side.
    const INT_S16 bar_width = static_cast<INT_S16>(content_w - 2 * fw);
    WM_PROGRESS_BAR* made;
    if (bar_style) {
        INT_S32 h = style_gap(*bar_style, bar_style->border_top_gap) +
                    style_gap(*bar_style, bar_style->border_bottom_gap) + style_font_height(*bar_style);
        // A positive y_spacing adds that spacing above and below the bar's text.
        if (bar_style->y_spacing > 0) h += 2 * bar_style->y_spacing;
        made = new WM_PROGRESS_BAR(fw, static_cast<INT_S16>(bar_y), bar_width, static_cast<INT_S16>(h), nullptr,
                                   range, bar_style);
    } else {
        const INT_S32 h = style_gap(button, button.border_top_gap) + style_gap(button, button.border_bottom_gap) + fy;
        made = new WM_PROGRESS_BAR();
        made->init(fw, static_cast<INT_S16>(bar_y), bar_width, static_cast<INT_S16>(h), nullptr, range,
                   &bg.bg_colour, &button.highlight_text_colour, fill, PROGRESS_BAR_NO_BORDER, 255, -1, -1, -1, -1,
                   -1, -1);
    }
    bar = made;
    add_child(made, true);

    set_kind(WM_KIND_PROGRESS_BAR_DIALOG);
    // The hook runs after the message and the bar exist, so it can reach them.
    if (create_hook) create_hook(this, create_hook_arg);

    if (immediate) {
        show_now();
        redraw();
        present();
    }
}

void WM_PROGRESS_BAR_DIALOG::bar_changed(bool now) {
    if (bar) {
        if (!now) {
            // Without "now", the bar is only shown through normal drawing, and only if it is
            // visible.
            if (bar->visible) bar->show(false);
        } else {
            bar->redraw();
            wm_swap_screens(wm_window_of_position(bar->x, bar->y));
            // The animation advances only on immediate updates.
            bar->tick();
        }
    }
    if (now && animation) animation->update(false);
}

void WM_PROGRESS_BAR_DIALOG::set_value(INT_S32 v, bool now) {
    if (now && !visible) show_now();
    // A value outside 0 to range is ignored, but the bar is still refreshed.
    if (bar && v >= 0 && v <= bar->range) bar->value = v;
    bar_changed(now);
}

void WM_PROGRESS_BAR_DIALOG::increment(bool now) {
    if (now && !visible) show_now();
    // Stops at range; decrement stops at 0.
    if (bar && bar->value < bar->range) ++bar->value;
    bar_changed(now);
}

void WM_PROGRESS_BAR_DIALOG::decrement(bool now) {
    if (now && !visible) show_now();
    if (bar && bar->value > 0) --bar->value;
    bar_changed(now);
}

void WM_PROGRESS_BAR_DIALOG::set_maximum(INT_S32 maximum, bool now) {
    if (now && !visible) show_now();
    // A negative maximum is ignored. A lower one clamps the value, so range 100 with value 80 set
    // to 50 leaves value 50.
    if (bar && maximum >= 0) {
        bar->range = maximum;
        if (bar->value > maximum) bar->value = maximum;
    }
    bar_changed(now);
}

void WM_PROGRESS_BAR_DIALOG::set_colours(const COLOUR* background, const COLOUR* text, const COLOUR* fill, bool now) {
    if (now && !visible) show_now();
    if (bar) {
        // A null pointer leaves that colour as it was.
        if (background) bar->background_colour = *background;
        if (text) bar->label_colour = *text;
        if (fill) bar->bar_colour = *fill;
    }
    bar_changed(now);
}

void WM_PROGRESS_BAR_DIALOG::set_bar_text(const char* text, bool now) {
    if (now && !visible) show_now();
    // The bar draws the text itself when now is set.
    if (bar) bar->set_text(text, now);
    if (now && animation) animation->update(false);
}

static void after_text_change(WM_PROGRESS_BAR_DIALOG* dialog, bool now) {
    // Redraws the whole dialog at once, since a title or message change can touch more than the
    // bar. Without now, a visible dialog is shown through normal drawing.
    if (now) {
        dialog->visible = 1;
        dialog->needs_draw = 1;
        dialog->redraw();
        wm_swap_screens(wm_window_of_position(dialog->x, dialog->y));
    } else if (dialog->visible) {
        dialog->show(false);
    }
}

void WM_PROGRESS_BAR_DIALOG::set_message(const char* text, bool now) {
    // No-op for null text or a dialog built without a message.
    if (!text || !message) return;
    message->set_text(text, false);
    after_text_change(this, now);
}

void WM_PROGRESS_BAR_DIALOG::set_title(const char* text) { set_title(text, immediate != 0); }

void WM_PROGRESS_BAR_DIALOG::set_title(const char* text, bool now) {
    if (!text) return;
    // The redraw runs even when there is no title bar to change.
    if (title) WM_DIALOG::set_title(text);
    after_text_change(this, now);
}

void WM_PROGRESS_BAR_DIALOG::add_animation(IMAGE* frames, INT_S16 count, INT_S16 delay) {
    // The animation sits at the content's top-left corner.
    WM_ANIMATION* made = new WM_ANIMATION(0, 0, frames, count, delay, 1, nullptr, 0, nullptr, 2);
    made->immediate = 1;
    animation = made;
    add_child(made, true);
}

static bool needs_drawing(const WM_SCREEN_OBJECT* object) { return object && object->needs_draw; }

INT_U8 WM_PROGRESS_BAR_DIALOG::run() {
    show_now();
    // The dialog cannot be dragged while it runs.
    draggable = 0;
    redraw();
    present();
    result = PROGRESS_DIALOG_RUNNING;
    while (result == PROGRESS_DIALOG_RUNNING) {
        if (progress_dialog_message_pump) progress_dialog_message_pump();
        // Nothing else would ever end the loop once the window is gone.
        if (quit_requested) {
            // A quit request ends the loop with 0.
            result = 0;
            break;
        }
        const INT_U8 saved = popup_input_enabled;
        // The flag is turned off for the pass and restored after it, so it is unchanged when run()
        // returns.
        popup_input_enabled = 0;
        WM_DIALOG::update(false);
        WM_DIALOG::process_input();
        popup_input_enabled = saved;
        // The loop redraws and presents only when a child asks to be drawn.
        if (needs_drawing(message) || needs_drawing(bar) || needs_drawing(animation)) {
            redraw();
            present();
        }
    }
    // The dialog is closed, drawn and presented once more after the loop.
    close(false);
    redraw();
    present();
    return result;
}

int WM_PROGRESS_BAR_DIALOG::stop_event(WM_SCREEN_OBJECT*, PTR_INT_CAST dialog, void* value) {
    // The event id carries the dialog's pointer, and a non-null user pointer means 1. For example,
    // a button whose user data is null makes run() return 0.
    WM_PROGRESS_BAR_DIALOG* target = reinterpret_cast<WM_PROGRESS_BAR_DIALOG*>(dialog);
    if (target) target->result = value ? 1 : 0;
    return WM_RESULT_NONE;
}
