/*
 * Builds the message, question and list dialogs, plus sizing helpers that apply the style-set
 * rules for -1 gaps and default fonts. Each positional constructor packs its arguments into a
 * WM_CONFIRM_SETTINGS record in a lambda and delegates to the record constructor. That constructor
 * opens the dialog at an initial size, runs the one builder its form selects, then sets the window
 * kind. Every builder sizes the dialog and recentres it before adding any child, because the
 * message window and the button row are placed from the content width and height read after the
 * resize.
 */
#include "dialogs/confirm.h"

#include "controls/button.h"
#include "controls/script.h"
#include "controls/text_win.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

#include <algorithm>

namespace {

// The starting width of the list form, and of the three-button form when its width is -1; both
// builders also treat it as a minimum width.
const INT_S16 DEFAULT_WIDTH = 150;
// Also used as a measure: no button is narrower than "Close", and the list and three-button rows
// are at least three "Close" buttons wide.
const char* const CLOSE_CAPTION = "Close";

// Gives 0 while there is no screen image, so every height derived from it collapses to its gaps.
INT_S16 default_font_height() {
    IMAGE* screen = wm_screen();
    return screen ? screen->font_height : 0;
}

// A cell gap of -1 counting 1 (the button width and list rules).
INT_S16 cell_gap_or_one(INT_S16 gap) { return gap == -1 ? 1 : gap; }

} // namespace

// For example, if the frame width of the set's shading is 2, a gap of -1 gives 2; any other value,
// 0 included, is used as given.
INT_S16 style_gap(const WM_STYLE_SET& style, INT_S16 gap) {
    return gap == -1 ? frame_style_width(style.shading_type) : gap;
}

// Falls back to the screen font height only when font_y_sz is -1, so it is also 0 before a screen
// exists.
INT_S16 style_font_height(const WM_STYLE_SET& style) {
    return style.font_y_sz == -1 ? default_font_height() : style.font_y_sz;
}

INT_S16 style_text_width(const WM_STYLE_SET& style, const char* text) {
    IMAGE* screen = wm_screen();
    // Empty text also measures 0, as does any text before a screen exists.
    if (!text || !text[0] || !screen) return 0;
    // Font id 255 reaches text_width as slot -1.
    const INT_S16 slot = style.font_id == 255 ? -1 : style.font_id;
    return screen->text_width(slot, style.font_x_sz, style.font_y_sz, text, -1, false);
}

// Uses the raw background gaps without style_gap; for example, width 150 with border gaps 2 and
// cell gaps 3 on each side gives 140.
INT_S16 dialog_content_width(WM_DIALOG* dialog) {
    const WM_STYLE_SET& bg = dialog->background_style;
    return narrow16(dialog->width - bg.border_left_gap - bg.border_right_gap - bg.cell_left_gap - bg.cell_right_gap);
}

// Measured from content_top, so the space taken by the title is already excluded.
INT_S16 dialog_content_height(WM_DIALOG* dialog) {
    const WM_STYLE_SET& bg = dialog->background_style;
    return narrow16(dialog->height - dialog->content_top() - bg.border_bottom_gap - bg.cell_bottom_gap);
}

namespace {

// The two-callback and one-callback forms keep the given width here; fit_title may widen it later.
INT_S16 initial_width(const WM_CONFIRM_SETTINGS& s) {
    if (s.form == CONFIRM_LIST) return DEFAULT_WIDTH;
    if (s.form == CONFIRM_THREE_BUTTONS && s.width == -1) return DEFAULT_WIDTH;
    return s.width;
}

// The list form starts one font height tall, and build_list resizes it to its lines.
INT_S16 initial_height(const WM_CONFIRM_SETTINGS& s) {
    if (s.form == CONFIRM_LIST) return default_font_height();
    if (s.form == CONFIRM_THREE_BUTTONS && s.height == -1) return default_font_height();
    return s.height;
}

// The fields the three forms with a message window share.
WM_CONFIRM_SETTINGS message_form(WM_CONFIRM_FORM form, INT_S16 w, INT_S16 h, const char* title, bool visible, INT_S16 x,
                                 INT_S16 y, INT_S16 line_capacity, const DIALOG_EFFECT* effect,
                                 WM_EVENT_CALLBACK text_callback, PTR_INT_CAST text_id, void* text_user) {
    // Fields not set here keep the record's defaults, so lines stay null and line_count 0.
    WM_CONFIRM_SETTINGS s;
    s.form = form;
    s.width = w;
    s.height = h;
    s.title = title;
    s.visible = visible;
    s.x = x;
    s.y = y;
    s.line_capacity = line_capacity;
    s.effect = effect;
    s.text_callback = text_callback;
    s.text_id = text_id;
    s.text_user = text_user;
    return s;
}

// The first two buttons' captions and callbacks, as the two- and
// three-button forms both take them.
void set_first_two_buttons(WM_CONFIRM_SETTINGS& s, const char* first_caption, const char* second_caption,
                           WM_EVENT_CALLBACK first_callback, PTR_INT_CAST first_id, void* first_user,
                           WM_EVENT_CALLBACK second_callback, PTR_INT_CAST second_id, void* second_user) {
    s.first_caption = first_caption;
    s.second_caption = second_caption;
    s.first_callback = first_callback;
    s.first_id = first_id;
    s.first_user = first_user;
    s.second_callback = second_callback;
    s.second_id = second_id;
    s.second_user = second_user;
}

} // namespace

// The record is built in an immediately called lambda, because a delegating constructor can pass
// only one expression to the constructor it delegates to.
WM_CONFIRM::WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, const char* first_caption,
                       const char* second_caption, bool is_visible, WM_EVENT_CALLBACK first_callback,
                       PTR_INT_CAST first_id, void* first_user, WM_EVENT_CALLBACK second_callback,
                       PTR_INT_CAST second_id, void* second_user, INT_S16 at_x, INT_S16 at_y, bool single_button,
                       INT_S16 line_capacity, const DIALOG_EFFECT* effect_settings, WM_EVENT_CALLBACK text_callback,
                       PTR_INT_CAST text_id, void* text_user)
    : WM_CONFIRM([&] {
          WM_CONFIRM_SETTINGS s = message_form(CONFIRM_TWO_CALLBACKS, w, h, title_text, is_visible, at_x, at_y,
                                               line_capacity, effect_settings, text_callback, text_id, text_user);
          set_first_two_buttons(s, first_caption, second_caption, first_callback, first_id, first_user,
                                second_callback, second_id, second_user);
          // With single_button, add_buttons gets a count of 1 and shows only the first caption and
          // callback.
          s.single_button = single_button;
          return s;
      }()) {}

WM_CONFIRM::WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, bool is_visible, WM_EVENT_CALLBACK callback,
                       PTR_INT_CAST id, INT_S16 at_x, INT_S16 at_y, bool close_only, INT_S16 line_capacity,
                       const DIALOG_EFFECT* effect_settings, WM_EVENT_CALLBACK text_callback, PTR_INT_CAST text_id,
                       void* text_user)
    : WM_CONFIRM([&] {
          WM_CONFIRM_SETTINGS s = message_form(CONFIRM_ONE_CALLBACK, w, h, title_text, is_visible, at_x, at_y,
                                               line_capacity, effect_settings, text_callback, text_id, text_user);
          // Both buttons get this callback and id; only their user data tells them apart.
          s.callback = callback;
          s.id = id;
          s.close_only = close_only;
          return s;
      }()) {}

WM_CONFIRM::WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, const char* first_caption,
                       const char* second_caption, const char* third_caption, bool is_visible,
                       WM_EVENT_CALLBACK first_callback, PTR_INT_CAST first_id, void* first_user,
                       WM_EVENT_CALLBACK second_callback, PTR_INT_CAST second_id, void* second_user,
                       WM_EVENT_CALLBACK third_callback, PTR_INT_CAST third_id, void* third_user, INT_S16 at_x,
                       INT_S16 at_y, INT_S16 button_count, INT_S16 line_capacity, const DIALOG_EFFECT* effect_settings,
                       WM_EVENT_CALLBACK text_callback, PTR_INT_CAST text_id, void* text_user)
    : WM_CONFIRM([&] {
          WM_CONFIRM_SETTINGS s = message_form(CONFIRM_THREE_BUTTONS, w, h, title_text, is_visible, at_x, at_y,
                                               line_capacity, effect_settings, text_callback, text_id, text_user);
          set_first_two_buttons(s, first_caption, second_caption, first_callback, first_id, first_user,
                                second_callback, second_id, second_user);
          s.third_caption = third_caption;
          s.third_callback = third_callback;
          s.third_id = third_id;
          s.third_user = third_user;
          // Reaches add_buttons unchanged; any value other than 2 or 3 shows the first button
          // alone.
          s.button_count = button_count;
          return s;
      }()) {}

WM_CONFIRM::WM_CONFIRM(INT_S16 at_x, INT_S16 at_y, const char* title_text, const char* const* lines, INT_S16 line_count,
                       bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, bool close_only,
                       const DIALOG_EFFECT* effect_settings)
    : WM_CONFIRM([&] {
          // Takes no width or height; build_list derives both from the title, the lines and the
          // buttons.
          WM_CONFIRM_SETTINGS s;
          s.form = CONFIRM_LIST;
          s.x = at_x;
          s.y = at_y;
          s.title = title_text;
          s.lines = lines;
          s.line_count = line_count;
          s.visible = is_visible;
          s.callback = callback;
          s.id = id;
          s.close_only = close_only;
          s.effect = effect_settings;
          return s;
      }()) {}

// The switch has no default, so a form outside the four builds no children, though finish still
// runs.
WM_CONFIRM::WM_CONFIRM(const WM_CONFIRM_SETTINGS& s)
    : WM_DIALOG(s.x, s.y, initial_width(s), initial_height(s), s.title, nullptr, nullptr, nullptr, s.effect) {
    switch (s.form) {
    case CONFIRM_TWO_CALLBACKS: build_two_callbacks(s); break;
    case CONFIRM_ONE_CALLBACK: build_one_callback(s); break;
    case CONFIRM_THREE_BUTTONS: build_three_buttons(s); break;
    case CONFIRM_LIST: build_list(s); break;
    }
    finish();
}

// fit_title runs first so that the message window and the buttons are laid out at the final width.
void WM_CONFIRM::build_two_callbacks(const WM_CONFIRM_SETTINGS& s) {
    fit_title(s.title, s.width, s.height, s.x, s.y);
    begin(s.visible);
    add_text_win(s.line_capacity, s.text_callback, s.text_id, s.text_user);
    const BUTTON_SPEC specs[2] = {{s.first_caption, s.first_callback, s.first_id, s.first_user},
                                  {s.second_caption, s.second_callback, s.second_id, s.second_user}};
    // The row sits at content height minus one button height, flush with the bottom of the content
    // area; the message window stops 10 above it.
    add_buttons(s.single_button ? 1 : 2, specs, narrow16(dialog_content_height(this) - button_height()));
}

void WM_CONFIRM::build_one_callback(const WM_CONFIRM_SETTINGS& s) {
    fit_title(s.title, s.width, s.height, s.x, s.y);
    begin(s.visible);
    add_text_win(s.line_capacity, s.text_callback, s.text_id, s.text_user);
    // User data 1 carried as a pointer lets the shared callback tell "Yes" or "Close" (1) from
    // "No" (null).
    void* yes = reinterpret_cast<void*>(static_cast<PTR_INT_CAST>(1));
    const BUTTON_SPEC close_spec[1] = {{CLOSE_CAPTION, s.callback, s.id, yes}};
    const BUTTON_SPEC yes_no[2] = {{"Yes", s.callback, s.id, yes}, {"No", s.callback, s.id, nullptr}};
    const INT_S16 hb = button_height();
    add_buttons(s.close_only ? 1 : 2, s.close_only ? close_spec : yes_no, narrow16(dialog_content_height(this) - hb));
}

// Ignores the given height and never shrinks the dialog below its current width, which is 150 when
// the given width was -1.
void WM_CONFIRM::build_three_buttons(const WM_CONFIRM_SETTINGS& s) {
    const WM_STYLE_SET& bg = background_style;
    const INT_S16 L = style_gap(button_style, button_style.border_left_gap);
    const INT_S16 R = style_gap(button_style, button_style.border_right_gap);
    const INT_S16 hb = button_height();
    const INT_S16 tL = style_gap(title_style, title_style.border_left_gap);
    const INT_S16 tR = style_gap(title_style, title_style.border_right_gap);
    // The row must hold three of the widest caption.
    INT_S32 widest = 0;
    for (const char* caption : {s.first_caption, s.second_caption, s.third_caption})
        widest = std::max<INT_S32>(widest, L + R + style_text_width(button_style, caption));
    const INT_S32 minimum = std::max<INT_S32>(DEFAULT_WIDTH, 3 * (L + R + style_text_width(button_style, CLOSE_CAPTION)));
    // Example: L = R = 2 and a widest caption of 40 give widest 44; with every background gap 2,
    // row = 3 * (8 + 44) = 156.
    INT_S32 row = 3 * (bg.border_left_gap + bg.border_right_gap + bg.cell_left_gap + bg.cell_right_gap + widest);
    row = std::max(row, minimum);
    INT_S32 new_width = width;
    new_width = std::max<INT_S32>(new_width, tL + tR + style_text_width(title_style, s.title));
    // Continuing the example, new_width is at least 156 + 2 * (2 + 2) + 20 = 184.
    new_width = std::max<INT_S32>(new_width, row + 2 * (bg.border_left_gap + bg.border_right_gap) + 20);
    new_width = std::max<INT_S32>(new_width, tL + tR + style_text_width(title_style, get_title()) +
                                                 bg.border_left_gap + bg.border_right_gap);
    // Three button heights of message above the row.
    const INT_S32 new_height = content_top() + bg.border_bottom_gap + bg.cell_bottom_gap + 4 * hb;
    resize(narrow16(new_width), narrow16(new_height), true);
    // Recentring comes after the resize, since the centred position depends on the new size.
    recentre(s.x, s.y);
    begin(s.visible);
    add_text_win(s.line_capacity, s.text_callback, s.text_id, s.text_user);
    const BUTTON_SPEC specs[3] = {{s.first_caption, s.first_callback, s.first_id, s.first_user},
                                  {s.second_caption, s.second_callback, s.second_id, s.second_user},
                                  {s.third_caption, s.third_callback, s.third_id, s.third_user}};
    add_buttons(s.button_count, specs, narrow16(dialog_content_height(this) - hb));
}

void WM_CONFIRM::build_list(const WM_CONFIRM_SETTINGS& s) {
    const WM_STYLE_SET& bg = background_style;
    const INT_S16 L = style_gap(button_style, button_style.border_left_gap);
    const INT_S16 R = style_gap(button_style, button_style.border_right_gap);
    const INT_S16 hb = button_height();
    const INT_S16 tL = style_gap(title_style, title_style.border_left_gap);
    const INT_S16 tR = style_gap(title_style, title_style.border_right_gap);
    const char* const* lines = s.lines;
    INT_S16 line_count = s.line_count;
    // A negative count or a null array counts as no lines.
    if (line_count < 0 || !lines) line_count = 0;
    // The width starts from the title, so a dialog with no lines still fits it.
    INT_S32 widest = tL + tR + style_text_width(title_style, s.title);
    for (INT_S16 i = 0; i < line_count; ++i)
        widest = std::max<INT_S32>(widest, style_text_width(bg, lines[i]));
    // The 6 is fixed padding, and each cell gap of -1 counts as 1.
    INT_S32 need = widest + 6 + cell_gap_or_one(bg.cell_left_gap) + cell_gap_or_one(bg.cell_right_gap) +
                   bg.border_left_gap + bg.border_right_gap;
    need = std::max<INT_S32>(need, std::max<INT_S32>(DEFAULT_WIDTH,
                                                    3 * (L + R + style_text_width(button_style, CLOSE_CAPTION))));
    need = std::max<INT_S32>(need, tL + tR + style_text_width(title_style, get_title()) + bg.border_left_gap +
                                       bg.border_right_gap);
    // Labels take rows 1 to n, with one empty row above them and one below; for 3 lines at font
    // height 10, labels sit at y 10, 20 and 30 and the buttons at y 50.
    const INT_S32 row_y = (line_count + 2) * default_font_height();
    // The content height then equals row_y plus one button height, so the buttons end at the
    // bottom of the content area.
    resize(narrow16(std::max<INT_S32>(need, DEFAULT_WIDTH)),
           narrow16(row_y + content_top() + bg.border_bottom_gap + bg.cell_bottom_gap + hb), true);
    recentre(s.x, s.y);
    begin(s.visible);
    const INT_S16 content_w = dialog_content_width(this);
    const INT_S16 line_height = style_font_height(bg);
    for (INT_S16 i = 0; i < line_count; ++i) {
        const char* line = lines[i] ? lines[i] : "";
        WM_SCRIPT* label = new WM_SCRIPT(0, 0, -1, -1, line, bg.font_id, bg.font_x_sz, bg.font_y_sz, &bg.fg_colour,
                                         &COLOUR_INVISIBLE, -1, -1, -1, -1, -1, -1);
        // Centres each label horizontally in the content width; its y uses the background font
        // height, which equals row_y's spacing when that set's font_y_sz is -1.
        label->move_to(narrow16((content_w - style_text_width(bg, line)) / 2), narrow16((i + 1) * line_height));
        add_child(label, true);
    }
    void* yes = reinterpret_cast<void*>(static_cast<PTR_INT_CAST>(1));
    const BUTTON_SPEC close_spec[1] = {{CLOSE_CAPTION, s.callback, s.id, yes}};
    const BUTTON_SPEC yes_no[2] = {{"Yes", s.callback, s.id, yes}, {"No", s.callback, s.id, nullptr}};
    // row_y equals content height minus one button height because of the resize above, as in the
    // other forms.
    add_buttons(s.close_only ? 1 : 2, s.close_only ? close_spec : yes_no, narrow16(row_y));
}

WM_CONFIRM::~WM_CONFIRM() = default;

// needs_draw follows visibility, so a dialog built hidden is not marked for drawing.
void WM_CONFIRM::begin(bool is_visible) {
    invalidate();
    visible = is_visible ? 1 : 0;
    needs_draw = visible;
}

void WM_CONFIRM::recentre(INT_S16 given_x, INT_S16 given_y) {
    // Only the axes given as -1 are passed to move_to as -1; the other keeps its current position,
    // and with neither -1 nothing moves.
    if (given_x == -1 || given_y == -1) move_to(given_x == -1 ? -1 : x, given_y == -1 ? -1 : y);
}

// For example, top and bottom gaps of 2 and a font height of 10 give a button 14 high.
INT_S16 WM_CONFIRM::button_height() {
    return narrow16(style_gap(button_style, button_style.border_top_gap) +
                    style_gap(button_style, button_style.border_bottom_gap) + style_font_height(button_style));
}

// Only ever widens: resizes to the larger of the two title measures and the current width, but
// only when the given width is below that.
void WM_CONFIRM::fit_title(const char* title_text, INT_S16 given_width, INT_S16 given_height, INT_S16 given_x,
                           INT_S16 given_y) {
    const INT_S16 tL = style_gap(title_style, title_style.border_left_gap);
    const INT_S16 tR = style_gap(title_style, title_style.border_right_gap);
    INT_S32 needed = std::max<INT_S32>(tL + tR + style_text_width(title_style, title_text),
                                       tL + tR + style_text_width(title_style, get_title()) +
                                           background_style.border_left_gap + background_style.border_right_gap);
    needed = std::max<INT_S32>(needed, width);
    if (given_width < needed) {
        // The given height is passed through, and recentring follows because the size changed.
        resize(narrow16(needed), given_height, true);
        recentre(given_x, given_y);
    }
}

void WM_CONFIRM::add_text_win(INT_S16 line_capacity, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user) {
    const INT_S16 hb = button_height();
    const INT_S16 row_y = narrow16(dialog_content_height(this) - hb);
    // The window is inset 10 from the content's left and top and stops 10 above the button row.
    text_win = new WM_TEXT_WIN(10, 10, narrow16(dialog_content_width(this) - 10), narrow16(row_y - 10), 2,
                               line_capacity, 15, &background_style.bg_colour, &button_style.fg_colour,
                               &button_style.fg_colour, false, true, callback, id, user);
    text_win->keep_top = 1;
    text_win->style = TEXT_WIN_LEFT | TEXT_WIN_TOP;
    add_child(text_win, true);
}

// Every button in the row has the same width w: the widest measured caption plus both border gaps
// and both cell gaps.
void WM_CONFIRM::add_buttons(INT_S16 count, const BUTTON_SPEC* specs, INT_S16 row_y) {
    const INT_S16 L = style_gap(button_style, button_style.border_left_gap);
    const INT_S16 R = style_gap(button_style, button_style.border_right_gap);
    const INT_S16 hb = button_height();
    const INT_S16 cells =
        narrow16(cell_gap_or_one(button_style.cell_left_gap) + cell_gap_or_one(button_style.cell_right_gap));
    // Never narrower than "Close"; a count past 3 shows one button that
    // still fits every caption it covers.
    INT_S32 w = L + R + style_text_width(button_style, CLOSE_CAPTION);
    // With a count below 1 only the first caption is measured; with a count past 3, only the first
    // three.
    const INT_S16 measured = count < 1 ? 1 : std::min<INT_S16>(count, 3);
    for (INT_S16 i = 0; i < measured; ++i)
        w = std::max<INT_S32>(w, L + R + style_text_width(button_style, specs[i].caption) + cells);
    // Slots that this count does not fill stay null.
    first_button = second_button = third_button = nullptr;
    WM_BUTTON** slots[3] = {&first_button, &second_button, &third_button};
    const INT_S32 wc = dialog_content_width(this);
    INT_S32 left[3] = {0, 0, 0};
    if (count == 2) {
        // Splits the spare width into thirds; for example, wc 140 and w 40 leave 60, so the
        // buttons start at 20 and 80 with 20 to spare on each side and between.
        const INT_S32 g = (wc - 2 * w) / 3;
        const INT_S32 g2 = (2 * (wc - 2 * w)) / 3;
        left[0] = g;
        left[1] = w + g2;
    } else if (count == 3) {
        // The third button sits at the left; the second ends 11 before the right edge, and the
        // first ends L + R before the second starts.
        left[2] = 10;
        left[0] = wc - 11 - (L + R) - 2 * w;
        left[1] = wc - 11 - w;
    } else {
        // Any count other than 2 or 3 becomes a single centred button using the first spec.
        count = 1;
        left[0] = (wc - w) / 2;
    }
    for (INT_S16 i = 0; i < count; ++i) {
        // The rectangle is given by both corners, and a null caption shows as empty.
        WM_BUTTON* button = new WM_BUTTON(narrow16(left[i]), row_y, narrow16(left[i] + w), narrow16(row_y + hb),
                                          &button_style, specs[i].caption ? specs[i].caption : "", nullptr,
                                          specs[i].callback, specs[i].id, specs[i].user, WM_BUTTON_NOTIFY_RELEASE);
        add_child(button, true);
        *slots[i] = button;
    }
}

// Runs after building in every form.
void WM_CONFIRM::finish() { set_kind(WM_KIND_CONFIRM); }

bool WM_CONFIRM::load_text(const FOLDER* folder, const char* name) {
    // Always false in the list form, which has no message window.
    if (!text_win) return false;
    return text_win->load_file(folder, name, &background_style.fg_colour);
}
