#include "dialogs/text_edit_dialog.h"

#include "controls/button.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/confirm.h"
#include "dialogs/dialog_result.h"
#include "graphics/image.h"
#include "wm/wm_platform.h"

namespace {

const INT_S16 DEFAULT_WIDTH = 450;
const INT_S16 DEFAULT_HEIGHT = 180;

INT_S16 s16(INT_S32 value) { return static_cast<INT_S16>(value); }

} // namespace

WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, WM_STYLE_SET* edit_style,
                                         bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                                         const char* accept_caption, const char* cancel_caption,
                                         const char* title_text, INT_S16 maximum_length)
    : WM_DIALOG(at_x, at_y, w == -1 ? DEFAULT_WIDTH : w, h == -1 ? DEFAULT_HEIGHT : h, title_text ? title_text : "",
                nullptr, nullptr, nullptr, nullptr) {
    build(edit_style, is_visible, callback, id, accept_caption, cancel_caption, maximum_length);
}

WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, INT_S16 lines,
                                         WM_STYLE_SET* edit_style, bool is_visible, WM_EVENT_CALLBACK callback,
                                         PTR_INT_CAST id, const char* accept_caption, const char* cancel_caption,
                                         const char* title_text, INT_S16 maximum_length)
    : WM_DIALOG(at_x, at_y, w == -1 ? DEFAULT_WIDTH : w, h == -1 ? DEFAULT_HEIGHT : h, title_text ? title_text : "",
                nullptr, nullptr, nullptr, nullptr) {
    message_lines = lines;
    build(edit_style, is_visible, callback, id, accept_caption, cancel_caption, maximum_length);
}

WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 at_x, INT_S16 at_y, bool is_visible, WM_EVENT_CALLBACK callback,
                                         PTR_INT_CAST id, const char* accept_caption, const char* cancel_caption,
                                         const char* title_text, INT_S16 maximum_length)
    : WM_DIALOG(at_x, at_y, DEFAULT_WIDTH, DEFAULT_HEIGHT, title_text ? title_text : "", nullptr, nullptr, nullptr,
                nullptr) {
    // Lives only while the edit copies it.
    WM_STYLE_SET edit_style;
    edit_style.copy(button_style);
    edit_style.drawing_flags |= ssf_draw_border | ssf_indent_border;
    edit_style.set_image_filename(nullptr);
    edit_style.shading_type = 4;
    build(&edit_style, is_visible, callback, id, accept_caption, cancel_caption, maximum_length);
}

WM_TEXT_EDIT_DIALOG::~WM_TEXT_EDIT_DIALOG() = default;

void WM_TEXT_EDIT_DIALOG::build(WM_STYLE_SET* edit_style, bool is_visible, WM_EVENT_CALLBACK callback,
                                PTR_INT_CAST id, const char* accept_caption, const char* cancel_caption,
                                INT_S16 maximum_length) {
    invalidate();
    visible = is_visible ? 1 : 0;
    needs_draw = visible;
    // 1. Never larger than the screen.
    const INT_S16 screen_w = wm_get_screen_width(0);
    const INT_S16 screen_h = wm_get_screen_height(0);
    INT_S16 new_x = x, new_y = y, new_w = width, new_h = height;
    if (screen_w > 0 && new_w > screen_w) {
        new_w = screen_w;
        new_x = 0;
    }
    if (screen_h > 0 && new_h > screen_h) {
        new_h = screen_h;
        new_y = 0;
    }
    if (new_w != width || new_h != height) {
        resize(new_w, new_h, true);
        move_to(new_x, new_y);
    }
    // 2.
    event_callback = callback;
    event_id = id;
    if (!accept_caption) accept_caption = "OK";
    if (!cancel_caption) cancel_caption = "Cancel";
    const INT_S16 wc = dialog_content_width(this);
    const INT_S16 hc = dialog_content_height(this);
    // 3.
    ok_button = new WM_BUTTON(0, 0, -1, -1, &button_style, accept_caption, nullptr, text_edit_dialog_event,
                              DIALOG_ACCEPT_ID, this, WM_BUTTON_NOTIFY_RELEASE);
    const INT_S16 g = s16(ok_button->height / 2);
    const INT_S16 row_y = s16(hc - 2 * g);
    ok_button->move_to(s16(wc - ok_button->width - g), row_y);
    ok_button->focusable = 1;
    // 4.
    cancel_button = new WM_BUTTON(0, 0, -1, -1, &button_style, cancel_caption, nullptr, text_edit_dialog_event,
                                  DIALOG_CANCEL_ID, this, WM_BUTTON_NOTIFY_RELEASE);
    cancel_button->move_to(s16(wc - 2 * g - cancel_button->width - ok_button->width), row_y);
    cancel_button->focusable = 1;
    // 5.
    IMAGE* screen = wm_screen();
    const INT_S16 font_height = screen ? screen->font_height : 0;
    message_label = new WM_SCRIPT(g, g, s16(wc - g), s16(message_lines * font_height + g), "Enter Text", 255, -1, -1,
                                  &background_style.fg_colour, &COLOUR_INVISIBLE, -1, -1, -1, -1, -1, -1);
    message_label->flags = WM_SCRIPT_LEFT_JUSTIFY | WM_SCRIPT_WRAP;
    message_label->border_left_gap = message_label->border_right_gap = 0;
    message_label->border_top_gap = message_label->border_bottom_gap = 0;
    if (message_label->visible) message_label->show(false);
    // 6.
    edit_field = new WM_TEXT_EDIT(0, 0, s16(wc - 2 * g), maximum_length, "", edit_style, text_edit_dialog_event,
                                  DIALOG_ACCEPT_ID, this);
    edit_field->move_to(g, s16(row_y - g - edit_field->height));
    // 7. Label and field as one block in the middle of the space above the row.
    const INT_S32 free_height = hc - 5 * g;
    const INT_S32 block = message_label->height + edit_field->height + g;
    if (free_height > block) {
        message_label->move_to(g, s16(g + (free_height - block) / 2));
        edit_field->move_to(g, s16(message_label->height + (free_height - block) / 2 + 2 * g));
    }
    // 8.
    add_child(message_label, true);
    add_child(edit_field, true);
    add_child(ok_button, true);
    add_child(cancel_button, true);
    set_kind(WM_KIND_TEXT_EDIT_DIALOG);
}

int text_edit_dialog_event(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void* user) {
    WM_SCREEN_OBJECT* dialog = static_cast<WM_SCREEN_OBJECT*>(user);
    if (!dialog) return WM_RESULT_NONE;
    if (id == DIALOG_ACCEPT_ID) return report_dialog_result(dialog, 1);
    if (id == DIALOG_CANCEL_ID) return report_dialog_result(dialog, 0);
    return WM_RESULT_NONE;
}
