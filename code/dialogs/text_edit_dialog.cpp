/*
 * Builds a dialog with a wrapping message label, a text edit field and OK and Cancel buttons, and
 * turns their events into a dialog result. The positional constructors pass their arguments on to
 * the settings constructor or fill in defaults themselves, and every constructor ends in build.
 * build fits the dialog on the screen, lays the buttons along the bottom and centres the label and
 * field above them. text_edit_dialog_event receives the buttons' and the field's reports, with the
 * dialog as user data, and reports 1 for accept and 0 for cancel.
 */
#include "dialogs/text_edit_dialog.h"

#include "controls/button.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/confirm.h"
#include "dialogs/dialog_result.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "wm/wm_platform.h"

namespace {

// Used when a settings width or height is -1, and by the constructor that takes no size.
const INT_S16 DEFAULT_WIDTH = 450;
const INT_S16 DEFAULT_HEIGHT = 180;

} // namespace

// Same as the constructor below, with a one-line message label.
WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, WM_STYLE_SET* edit_style,
                                         bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                                         const char* accept_caption, const char* cancel_caption, const char* title_text,
                                         INT_S16 maximum_length)
    : WM_TEXT_EDIT_DIALOG(at_x, at_y, w, h, 1, edit_style, is_visible, callback, id, accept_caption, cancel_caption,
                          title_text, maximum_length) {}

// Packs the arguments into a settings structure so that only the settings constructor does the
// work.
WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, INT_S16 lines,
                                         WM_STYLE_SET* edit_style, bool is_visible, WM_EVENT_CALLBACK callback,
                                         PTR_INT_CAST id, const char* accept_caption, const char* cancel_caption,
                                         const char* title_text, INT_S16 maximum_length)
    : WM_TEXT_EDIT_DIALOG([&] {
          WM_TEXT_EDIT_DIALOG_SETTINGS s;
          s.x = at_x;
          s.y = at_y;
          s.width = w;
          s.height = h;
          s.lines = lines;
          s.edit_style = edit_style;
          s.visible = is_visible;
          s.callback = callback;
          s.id = id;
          s.accept_caption = accept_caption;
          s.cancel_caption = cancel_caption;
          s.title = title_text;
          s.maximum_length = maximum_length;
          return s;
      }()) {}

// A -1 width or height takes the default size, and a null title becomes empty. message_lines must
// be set before build, which sizes the label from it.
WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(const WM_TEXT_EDIT_DIALOG_SETTINGS& s)
    : WM_DIALOG(s.x, s.y, s.width == -1 ? DEFAULT_WIDTH : s.width, s.height == -1 ? DEFAULT_HEIGHT : s.height,
                s.title ? s.title : "", nullptr, nullptr, nullptr, nullptr) {
    message_lines = s.lines;
    build(s.edit_style, s.visible, s.callback, s.id, s.accept_caption, s.cancel_caption, s.maximum_length);
}

WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 at_x, INT_S16 at_y, bool is_visible, WM_EVENT_CALLBACK callback,
                                         PTR_INT_CAST id, const char* accept_caption, const char* cancel_caption,
                                         const char* title_text, INT_S16 maximum_length)
    : WM_DIALOG(at_x, at_y, DEFAULT_WIDTH, DEFAULT_HEIGHT, title_text ? title_text : "", nullptr, nullptr, nullptr,
                nullptr) {
    // Lives only while the edit copies it.
    WM_STYLE_SET edit_style;
    // Starts from the dialog's button style and turns it into a bordered, indented field with no
    // image.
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
    // Never larger than the screen.
    const INT_S16 screen_w = wm_get_screen_width(0);
    const INT_S16 screen_h = wm_get_screen_height(0);
    INT_S16 new_x = x, new_y = y, new_w = width, new_h = height;
    // A screen size of 0 or less leaves the size alone. Otherwise a dimension larger than the
    // screen is cut to the screen's size, and its position goes to 0 so the dialog starts at the
    // screen's edge.
    if (screen_w > 0 && new_w > screen_w) {
        new_w = screen_w;
        new_x = 0;
    }
    if (screen_h > 0 && new_h > screen_h) {
        new_h = screen_h;
        new_y = 0;
    }
    // The dialog is resized and moved only when the clamping changed a size.
    if (new_w != width || new_h != height) {
        resize(new_w, new_h, true);
        move_to(new_x, new_y);
    }
    event_callback = callback;
    event_id = id;
    // Null captions take these defaults.
    if (!accept_caption) accept_caption = "OK";
    if (!cancel_caption) cancel_caption = "Cancel";
    const INT_S16 wc = dialog_content_width(this);
    const INT_S16 hc = dialog_content_height(this);
    ok_button = new WM_BUTTON(0, 0, -1, -1, &button_style, accept_caption, nullptr, text_edit_dialog_event,
                              DIALOG_ACCEPT_ID, this, WM_BUTTON_NOTIFY_RELEASE);
    // Half the OK button's height is the gap used throughout, and the button row sits 2g above the
    // content's bottom. For example, a 24-high button gives g = 12, and with 150 of content height
    // row_y = 126.
    const INT_S16 g = narrow16(ok_button->height / 2);
    const INT_S16 row_y = narrow16(hc - 2 * g);
    ok_button->move_to(narrow16(wc - ok_button->width - g), row_y);
    ok_button->focusable = 1;
    cancel_button = new WM_BUTTON(0, 0, -1, -1, &button_style, cancel_caption, nullptr, text_edit_dialog_event,
                                  DIALOG_CANCEL_ID, this, WM_BUTTON_NOTIFY_RELEASE);
    // Cancel sits left of OK with g between them, while OK keeps g from the right edge.
    cancel_button->move_to(narrow16(wc - 2 * g - cancel_button->width - ok_button->width), row_y);
    cancel_button->focusable = 1;
    IMAGE* screen = wm_screen();
    const INT_S16 font_height = screen ? screen->font_height : 0;
    // The label's height fits message_lines rows of the screen font plus g. With no screen the
    // font height counts as 0.
    message_label = new WM_SCRIPT(g, g, narrow16(wc - g), narrow16(message_lines * font_height + g), "Enter Text", 255,
                                  -1, -1, &background_style.fg_colour, &COLOUR_INVISIBLE, -1, -1, -1, -1, -1, -1);
    message_label->flags = WM_SCRIPT_LEFT_JUSTIFY | WM_SCRIPT_WRAP;
    message_label->border_left_gap = message_label->border_right_gap = 0;
    message_label->border_top_gap = message_label->border_bottom_gap = 0;
    // The label starts hidden.
    if (message_label->visible) message_label->show(false);
    // The field reports under the accept id, so its event accepts the dialog just as OK does.
    edit_field = new WM_TEXT_EDIT(0, 0, narrow16(wc - 2 * g), maximum_length, "", edit_style, text_edit_dialog_event,
                                  DIALOG_ACCEPT_ID, this);
    // Default place: g above the button row, kept when there is no spare room for centring.
    edit_field->move_to(g, narrow16(row_y - g - edit_field->height));
    // Label and field as one block in the middle of the space above the row.
    const INT_S32 free_height = hc - 5 * g;
    const INT_S32 block = message_label->height + edit_field->height + g;
    if (free_height > block) {
        message_label->move_to(g, narrow16(g + (free_height - block) / 2));
        edit_field->move_to(g, narrow16(message_label->height + (free_height - block) / 2 + 2 * g));
    }
    add_child(message_label, true);
    add_child(edit_field, true);
    add_child(ok_button, true);
    add_child(cancel_button, true);
    set_kind(WM_KIND_TEXT_EDIT_DIALOG);
}

int text_edit_dialog_event(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void* user) {
    // user is the dialog that made the buttons and the field, and the sending object is not used.
    WM_SCREEN_OBJECT* dialog = static_cast<WM_SCREEN_OBJECT*>(user);
    if (!dialog) return WM_RESULT_NONE;
    // Accept, from OK or the field, reports 1 and Cancel reports 0; any other id reports nothing.
    if (id == DIALOG_ACCEPT_ID) return report_dialog_result(dialog, 1);
    if (id == DIALOG_CANCEL_ID) return report_dialog_result(dialog, 0);
    return WM_RESULT_NONE;
}
