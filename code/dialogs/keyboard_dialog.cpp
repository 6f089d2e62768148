/*
 * Builds a dialog that stacks a text edit, an on-screen keyboard and a right-aligned Close button
 * in the area below the title. Keys typed on the keyboard reach the edit through the shared
 * keyboard input, and the edit reports every change to the caller's callback. make_keyboard_dialog
 * turns a request into settings: it applies the PC layout when none is given and sets the password
 * options. A static object calls keyboard_dialog_install while the program starts, which registers
 * the maker with the text edits.
 */
#include "dialogs/keyboard_dialog.h"

#include "controls/button.h"
#include "controls/text_edit.h"
#include "wm/wm_platform.h"

namespace {

// The -1 rule of a style set: gaps count the frame width of its shading
// type, a font height the screen image's default.
INT_S16 gap_of(const WM_STYLE_SET& s, INT_S16 gap) { return gap == -1 ? frame_style_width(s.shading_type) : gap; }

// The font height falls back from the style's own size to the screen image and then to a default
// IMAGE.
INT_S16 font_height_of(const WM_STYLE_SET& s) {
    if (s.font_y_sz != -1) return s.font_y_sz;
    IMAGE* screen = wm_screen();
    if (screen) return screen->font_height;
    IMAGE scratch;
    return scratch.font_height;
}

// A font_id of 255 is passed as -1, the same marker the keyboard's cells use.
INT_S16 text_width_in(const WM_STYLE_SET& s, const char* text) {
    const INT_S16 font = s.font_id == 255 ? -1 : s.font_id;
    IMAGE* screen = wm_screen();
    if (screen) return screen->text_width(font, s.font_x_sz, s.font_y_sz, text, -1, false);
    IMAGE scratch;
    return scratch.text_width(font, s.font_x_sz, s.font_y_sz, text, -1, false);
}

// Any program that links the dialog lets its text edits open it.
struct AUTO_INSTALL {
    // Runs during static initialisation, so the maker is registered without any explicit call.
    AUTO_INSTALL() { keyboard_dialog_install(); }
} auto_install;

} // namespace

// Packs its arguments into settings and delegates, so both constructors build the dialog the same
// way.
WM_KEYBOARD_DIALOG::WM_KEYBOARD_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, const char* title_text,
                                       const char* initial_text, INT_S16 max_length, WM_EVENT_CALLBACK edit_callback,
                                       PTR_INT_CAST edit_id, void* edit_user, WM_STYLE_SET* key_style,
                                       WM_STYLE_SET* edit_style, WM_STYLE_SET* background_set, WM_STYLE_SET* title_set,
                                       WM_STYLE_SET* button_set, const KEYBOARD_LAYOUT* layout, INT_U8 notify,
                                       INT_U8 close_removes, INT_U8 slide_press, INT_U8 key_preview)
    : WM_KEYBOARD_DIALOG([&] {
          WM_KEYBOARD_DIALOG_SETTINGS s;
          s.x = at_x;
          s.y = at_y;
          s.width = w;
          s.height = h;
          s.title = title_text;
          s.initial_text = initial_text;
          s.max_length = max_length;
          s.edit_callback = edit_callback;
          s.edit_id = edit_id;
          s.edit_user = edit_user;
          s.key_style = key_style;
          s.edit_style = edit_style;
          s.background_style = background_set;
          s.title_style = title_set;
          s.button_style = button_set;
          s.layout = layout;
          s.notify = notify;
          s.close_removes = close_removes;
          s.slide_press = slide_press;
          s.key_preview = key_preview;
          return s;
      }()) {}

WM_KEYBOARD_DIALOG::WM_KEYBOARD_DIALOG(const WM_KEYBOARD_DIALOG_SETTINGS& s)
    : WM_DIALOG(s.x, s.y, s.width, s.height, s.title, s.background_style, s.title_style, s.button_style, nullptr) {
    const WM_STYLE_SET& b = background_style;
    const INT_S16 ys = b.y_spacing;
    const INT_S16 cw = static_cast<INT_S16>(width - b.border_left_gap - b.border_right_gap - b.cell_left_gap -
                                            b.cell_right_gap);
    // The content height is what remains below the title: a height of 200, content_top 20 and
    // bottom gaps of 2 and 3 give 175.
    const INT_S16 ch = static_cast<INT_S16>(height - content_top() - b.border_bottom_gap - b.cell_bottom_gap);
    // The Close button is as tall as its top and bottom gaps plus one line of its font.
    const INT_S16 bh = static_cast<INT_S16>(gap_of(button_style, button_style.border_top_gap) +
                                            gap_of(button_style, button_style.border_bottom_gap) +
                                            font_height_of(button_style));
    // Every change of the dialog's edit goes to the caller.
    edit = new WM_TEXT_EDIT(0, 0, static_cast<INT_S16>(cw - 1), s.max_length, s.initial_text, s.edit_style,
                            s.edit_callback, s.edit_id, s.edit_user);
    edit->notify_changes = 1;
    // The keyboard sits just below the edit and ends 2*ys+bh above the content's bottom. With ch =
    // 175, ys = 2 and bh = 20 it ends at y = 150, and the Close button spans y = 152 to 172.
    keyboard = new WM_KEYBOARD(0, static_cast<INT_S16>(edit->height + ys), static_cast<INT_S16>(cw - 1),
                               static_cast<INT_S16>(ch - 1 - 2 * ys - bh), s.key_style, s.layout, s.notify,
                               s.slide_press, s.key_preview);
    // The keyboard first: in every frame it hands its key to the input
    // before the edit reads it.
    add_child(keyboard, true);
    add_child(edit, true);
    // Fires on release.
    const INT_S16 close_w = static_cast<INT_S16>(gap_of(button_style, button_style.border_left_gap) +
                                                 gap_of(button_style, button_style.border_right_gap) +
                                                 text_width_in(button_style, "Close"));
    // The button is right-aligned and as wide as its caption plus its side gaps. Its event id is
    // the result close_pressed returns, so close_removes chooses between the two close results.
    close_button = new WM_BUTTON(static_cast<INT_S16>(cw - 1 - close_w), static_cast<INT_S16>(ch - 1 - ys - bh),
                                 static_cast<INT_S16>(cw - 1), static_cast<INT_S16>(ch - 1 - ys), &button_style,
                                 "Close", "", close_pressed, s.close_removes ? WM_RESULT_CLOSE : WM_RESULT_CLOSE_DIALOG,
                                 nullptr, WM_BUTTON_NOTIFY_RELEASE);
    add_child(close_button, true);
    // The edit reads the keys only while it has the focus.
    edit->take_focus();
    set_kind(WM_KIND_KEYBOARD_DIALOG);
}

// Lets the text edit code know that this dialog is gone.
WM_KEYBOARD_DIALOG::~WM_KEYBOARD_DIALOG() { text_edit_keyboard_dialog_destroyed(this); }

int WM_KEYBOARD_DIALOG::close_pressed(WM_SCREEN_OBJECT*, PTR_INT_CAST id, void*) { return static_cast<int>(id); }

WM_DIALOG* make_keyboard_dialog(const KEYBOARD_DIALOG_REQUEST& r) {
    WM_KEYBOARD_DIALOG_SETTINGS s = r;
    // A request without a layout gets the PC layout.
    if (!s.layout) s.layout = &keyboard_layout_pc;
    // Key previews would show each typed character of a password.
    if (r.password) s.key_preview = 0;
    WM_KEYBOARD_DIALOG* dialog = new WM_KEYBOARD_DIALOG(s);
    // A password is never shown in clear, not even on the on-screen keyboard.
    if (r.password) {
        dialog->edit->flags |= TEXT_EDIT_PASSWORD;
        dialog->edit->show(false);
    }
    return dialog;
}

void keyboard_dialog_install() {
    // Sets the default layout only when none is set, so an earlier choice is kept.
    keyboard_dialog_maker = make_keyboard_dialog;
    if (!default_keyboard_layout) default_keyboard_layout = &keyboard_layout_pc;
}
