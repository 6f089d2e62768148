/*
 * Lays out the about dialog in its constructor. A Close button is centred at the bottom of the
 * content area, and the small logo sits at the left edge a quarter of the spare height down. A
 * text window fills the space to the right of the logo and above the button. The button and the
 * text window share about_event and are told apart by their ids; the picture gets no callback.
 */
#include "dialogs/about.h"

#include "controls/button.h"
#include "controls/image_widget.h"
#include "controls/text_win.h"
#include "dialogs/confirm.h"
#include "graphics/about_text.h"
#include "graphics/geometry.h"
#include "platform/os_services.h"

#ifndef VEXO_MAKER_WEB_ADDRESS
#define VEXO_MAKER_WEB_ADDRESS "https://vexo.example.org/"
#endif

// The macro can be defined at build time in place of the default. The pointer is exported so other
// code can open the same page.
const char* const maker_web_address = VEXO_MAKER_WEB_ADDRESS;

namespace {
const PTR_INT_CAST ABOUT_CLOSE_ID = 1;
const PTR_INT_CAST ABOUT_TEXT_ID = 2;
} // namespace

WM_ABOUT::WM_ABOUT(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h)
    : WM_DIALOG(at_x, at_y, w == -1 ? 440 : w, h == -1 ? 320 : h, "About", nullptr, nullptr, nullptr, nullptr) {
    const INT_S16 cw = dialog_content_width(this);
    const INT_S16 ch = dialog_content_height(this);
    // The text's look: left-justified in the buttons' font and colour.
    WM_STYLE_SET text_style;
    text_style.drawing_flags = 0x40;
    text_style.font_id = button_style.font_id;
    text_style.font_x_sz = button_style.font_x_sz;
    text_style.font_y_sz = button_style.font_y_sz;
    text_style.fg_colour = button_style.fg_colour;
    text_style.bg_colour = COLOUR_INVISIBLE;
    close_button = new WM_BUTTON(0, 0, -1, -1, &button_style, "Close", nullptr, about_event, ABOUT_CLOSE_ID, nullptr,
                                 WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    // Placed after construction because the button sizes itself from its caption (-1 sizes). It is
    // centred across the content and flush with its bottom.
    close_button->move_to(narrow16((cw - close_button->width) / 2), narrow16(ch - close_button->height));
    add_child(close_button, true);
    // The widget takes the picture's size, or it would show nothing.
    WM_IMAGE* picture = new WM_IMAGE(0, 0, 0, 0, true, nullptr, 0, nullptr,
                                     WM_IMAGE_REPORT_PRESS | WM_IMAGE_REPORT_RELEASE);
    load_small_logo(picture->image);
    picture->width = picture->image.width;
    picture->height = picture->image.height;
    // The logo is set a quarter of the spare height down: with ch 280 and an 80-pixel picture, y
    // is 50.
    picture->move_to(0, narrow16((ch - picture->height) / 4));
    add_child(picture, true);
    // Spans from the logo's right edge to the last content column, stopping one pixel above the
    // Close button.
    WM_TEXT_WIN* text =
        new WM_TEXT_WIN(picture->width, 0, narrow16(cw - 1), narrow16(ch - close_button->height - 1), &text_style,
                        &text_style, 50, false, about_event, ABOUT_TEXT_ID, nullptr);
    add_child(text, true);
    text->add_text(about_text(true), "credits", &background_style.fg_colour, visible != 0, true);
    set_kind(WM_KIND_ABOUT);
}

WM_ABOUT::~WM_ABOUT() = default;

int about_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void*) {
    if (id == ABOUT_CLOSE_ID)
        return static_cast<WM_BUTTON*>(widget)->releasing ? WM_RESULT_CLOSE_DIALOG : WM_RESULT_NONE;
    // Any event from the text window, whichever line it concerns, opens the same page.
    if (id == ABOUT_TEXT_ID) shell_open(maker_web_address);
    return WM_RESULT_NONE;
}
