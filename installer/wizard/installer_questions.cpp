// The interactive installer's question boxes and its about box.
#include "wizard/installer_window.h"

#include "controls/button.h"
#include "controls/text_win.h"
#include "dialogs/about.h"
#include "dialogs/confirm.h"
#include "engine/database.h"
#include "engine/page_flow.h"
#include "wizard/install_dialog.h"
#include "wm/wm_system.h"

#include <algorithm>

// The quit question on screen, or null; show_quit_confirm removes an open one before making
// another.
WM_CONFIRM* quit_dialog = nullptr;

namespace {

// Line capacity of each question's message window.
const INT_S16 QUESTION_LINES = 100;

const char* language_text(DATABASE* db, INT_S32 slot) {
    INT_S16 i = db->settings.language;
    if (!db->languages || i < 0 || i >= db->language_count) return "";
    return db->languages[i].text[slot];
}

void set_message(WM_CONFIRM* box, const char* text) {
    // A box without a text window gets no message; with one, the text is written in the box's
    // foreground colour.
    if (!box->text_win) return;
    COLOUR ink = box->background_style.fg_colour;
    box->text_win->add_text(text, nullptr, &ink, box->visible != 0, true);
}

WM_SCREEN_OBJECT* popup_owner() { return wm_system ? wm_system->current_screen : nullptr; }

// Room a button needs for its caption with its icon beside it.
INT_S32 needed_width(WM_BUTTON* b) {
    IMAGE* screen = wm_screen();
    // A button without an icon needs no extra room (0), so it never drives the widening.
    if (!b || !screen || b->icon.width == 0) return 0;
    const INT_S32 text = screen->text_width(b->font_id, b->glyph_width, b->glyph_height, b->caption, -1, false);
    // Caption width plus both gaps, the icon's width and the spacing between icon and caption.
    return b->left_gap + b->right_gap + text + b->icon.width + b->x_spacing;
}

// The box sized its buttons to their captions before they got their icons:
// where a caption no longer fits beside its icon, the buttons grow to fit it,
// all alike, and the row is placed again by the box's rule (equal
// gaps for two buttons, one button centred).
void fit_buttons_to_icons(WM_CONFIRM* box) {
    WM_BUTTON* first = box->first_button;
    WM_BUTTON* second = box->second_button;
    if (!first || !box->content) return;
    // Both buttons take the widest need but never shrink below the first button's width; e.g.
    // first 80 wide with needs 96 and 104 gives 104 for both.
    const INT_S32 w = std::max<INT_S32>(first->width, std::max(needed_width(first), needed_width(second)));
    // Nothing moves when the first button already has the width needed.
    if (w == first->width) return;
    for (WM_BUTTON* b : {first, second})
        if (b) b->resize(static_cast<INT_S16>(w), b->height, true);
    // Room is the content width the buttons leave. With two buttons it splits into thirds: content
    // at x 0 and 400 wide with w 104 gives room 192, first at 64 and second at 232, so 64 is left
    // on each side and between them.
    const INT_S32 left = box->content->x, room = box->content->width - (second ? 2 * w : w);
    if (second) {
        first->move_to(static_cast<INT_S16>(left + room / 3), first->y);
        second->move_to(static_cast<INT_S16>(left + w + 2 * room / 3), second->y);
    } else {
        first->move_to(static_cast<INT_S16>(left + room / 2), first->y);
    }
    box->invalidate();
}

// The copy and path error boxes: the database's error box, a message window.
WM_CONFIRM_SETTINGS error_box(DATABASE* db, LANGUAGE_SLOT title) {
    WM_CONFIRM_SETTINGS s;
    s.width = db->error.width;
    s.height = db->error.height;
    s.title = language_text(db, title);
    s.x = db->error.x;
    s.y = db->error.y;
    s.line_capacity = QUESTION_LINES;
    return s;
}

} // namespace

bool show_quit_confirm() {
    DATABASE* db = &installer_database;
    WM_SCREEN_OBJECT* owner = popup_owner();
    if (!owner) return false;
    // An open quit box is removed first, so repeated QUIT clicks leave a single box.
    if (quit_dialog) {
        owner->remove_popup(quit_dialog, true, false);
        quit_dialog = nullptr;
    }
    // Both buttons report through quit_confirm_event with id 1.
    quit_dialog = new WM_CONFIRM(db->exit.width, db->exit.height, language_text(db, QUIT_TITLE), true,
                                 quit_confirm_event, 1, db->exit.x, db->exit.y, false, QUESTION_LINES, nullptr, nullptr,
                                 0, nullptr);
    set_message(quit_dialog, language_text(db, QUIT_MSG));
    quit_dialog->draggable = db->exit.can_drag;
    if (quit_dialog->first_button) quit_dialog->first_button->set_caption(language_text(db, QUIT_YES), false);
    if (quit_dialog->second_button) quit_dialog->second_button->set_caption(language_text(db, QUIT_NO), false);
    install_copy_icon(quit_dialog->first_button, db->icons[ICON_YES]);
    install_copy_icon(quit_dialog->second_button, db->icons[ICON_NO]);
    owner->add_popup(quit_dialog, false);
    fit_buttons_to_icons(quit_dialog);
    return false;
}

int quit_confirm_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user) {
    // Only a completed click answers.
    if (!object || !(object->kind_mask & WM_KIND_BUTTON) || !static_cast<WM_BUTTON*>(object)->releasing || id != 1)
        return WM_RESULT_NONE;
    // A nonzero user value quits the program; zero closes the box and forgets it.
    if (user) return WM_RESULT_QUIT;
    if (quit_dialog) quit_dialog->close(true);
    quit_dialog = nullptr;
    return WM_RESULT_NONE;
}

// Yes only closes the question (event 101). No goes to the page before the current one (event 100
// with that page as index).
void show_copy_error_question(INSTALL_DIALOG*, DATABASE* db, const char* text) {
    WM_SCREEN_OBJECT* owner = popup_owner();
    if (!owner) return;
    // The previous page travels in the pointer-sized user value, which install_dialog_event reads
    // back as the target page.
    void* back = reinterpret_cast<void*>(static_cast<PTR_INT_CAST>(previous_page(db)));
    WM_CONFIRM_SETTINGS question = error_box(db, COPY_ERROR_TITLE);
    question.first_caption = language_text(db, COPY_ERROR_YES);
    question.first_callback = install_dialog_event;
    question.first_id = INSTALL_EVENT_CLOSE_QUESTION;
    question.second_caption = language_text(db, COPY_ERROR_NO);
    question.second_callback = install_dialog_event;
    question.second_id = INSTALL_EVENT_GO_TO_PAGE;
    question.second_user = back;
    WM_CONFIRM* box = new WM_CONFIRM(question);
    set_message(box, text);
    box->draggable = db->error.can_drag;
    install_copy_icon(box->first_button, db->icons[ICON_YES]);
    install_copy_icon(box->second_button, db->icons[ICON_NO]);
    owner->add_popup(box, false);
    fit_buttons_to_icons(box);
}

// A single-button notice whose button leads back to the previous page.
void show_path_error_box(INSTALL_DIALOG*, DATABASE* db) {
    WM_SCREEN_OBJECT* owner = popup_owner();
    if (!owner) return;
    void* back = reinterpret_cast<void*>(static_cast<PTR_INT_CAST>(previous_page(db)));
    WM_CONFIRM_SETTINGS notice = error_box(db, PATH_ERROR_TITLE);
    notice.first_caption = language_text(db, PATH_ERROR_BUTTON);
    notice.first_callback = install_dialog_event;
    notice.first_id = INSTALL_EVENT_GO_TO_PAGE;
    notice.first_user = back;
    notice.single_button = true;
    WM_CONFIRM* box = new WM_CONFIRM(notice);
    set_message(box, language_text(db, PATH_ERROR_MSG));
    box->draggable = db->error.can_drag;
    install_copy_icon(box->first_button, db->icons[ICON_NO]);
    owner->add_popup(box, false);
    fit_buttons_to_icons(box);
}

void open_install_about_box(DATABASE* db) {
    WM_SCREEN_OBJECT* owner = popup_owner();
    if (!owner) return;
    WM_ABOUT* about = new WM_ABOUT(db->about.x, db->about.y, db->about.width, db->about.height);
    owner->add_popup(about, false);
    // The title and close caption are replaced only by non-empty texts, so a language without them
    // keeps the about box's own.
    if (language_text(db, ABOUT)[0]) about->set_title(language_text(db, ABOUT));
    if (about->close_button) {
        if (language_text(db, OK_BUTTON)[0]) about->close_button->set_caption(language_text(db, OK_BUTTON), false);
        install_copy_icon(about->close_button, db->icons[ICON_YES]);
    }
    about->draggable = db->about.can_drag;
}
