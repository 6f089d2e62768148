/*
 * Builds the installer's wizard dialog for whichever page the database's settings name. The
 * constructor creates the quit, forward and previous buttons, works out the room left above them,
 * runs that page's builder, then places forward and previous at the bottom right. Builders read
 * the shared installer_database for current-language text, icons and styles, set the title, enable
 * or relabel the frame buttons, store each button's target page in its user data, and add a
 * progress block, a window of package text or a centred grid of choices. Each button and check box
 * reports to install_dialog_event with an INSTALL_EVENT id.
 */
#include "wizard/install_dialog.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/progress_bar.h"
#include "controls/script.h"

const DIALOG_EFFECT install_dialog_effect = {0, 0, 0, 255};
// The grid most recently made by add_option_grid, whichever page built it.
WM_GRID* install_option_grid = nullptr;
// Both location buttons are set only when the options page is built; null until then.
WM_BUTTON* install_location_button = nullptr;
WM_BUTTON* install_browse_button = nullptr;
// Column widths of the options grid: all four in the location rows, the first three in the
// shortcut rows.
const INT_S16 options_column_widths[4] = {2, 11, 1, 2};

#include "controls/check_box.h"
#include "controls/text_win.h"
#include "dialogs/confirm.h"
#include "engine/install_worker.h"
#include "engine/page_flow.h"
#include "foundation/folder.h"
#include "graphics/geometry.h"
#include "window/main_window.h"
#include "wizard/package_text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The error log of the package, beside it in the data folder.
const char* const ERROR_LOG_FORMAT = "%s.errlog";
// With ERROR_LOG_FORMAT this gives "installer.pkg.errlog", the file the error-log page loads.
const char* const PACKAGE_FILE_NAME = "installer.pkg";

// Page numbers and item indexes travel in the controls' pointer-sized user fields through this
// cast.
void* as_user(PTR_INT_CAST value) { return reinterpret_cast<void*>(value); }

DATABASE& db() { return installer_database; }

// The current language's text; "" without languages.
const char* text(LANGUAGE_SLOT slot) {
    DATABASE& d = db();
    // No table, or an index outside it, gives "" instead of reading past the table.
    if (!d.languages || d.settings.language < 0 || d.settings.language >= d.language_count) return "";
    return d.languages[d.settings.language].text[slot];
}

INSTALL_LANGUAGE* current_language() {
    DATABASE& d = db();
    if (!d.languages || d.settings.language < 0 || d.settings.language >= d.language_count) return nullptr;
    return &d.languages[d.settings.language];
}

INSTALLATION* current_installation() {
    DATABASE& d = db();
    if (!d.installations || d.settings.installation < 0 || d.settings.installation >= d.installation_count)
        return nullptr;
    return &d.installations[d.settings.installation];
}

WM_SCREEN_OBJECT* root_screen() {
    if (!wm_system || !wm_system->screens) return nullptr;
    // The first screen receives popups such as the desktop-size warning.
    return wm_system->screens[0];
}

} // namespace

std::string install_location_caption(DATABASE* database) {
    // With system paths the caption is the language's text for that choice; otherwise the planned
    // root's path, or the database's install_path when no root can be planned.
    if (install_uses_system_paths(database)) return text(SELECT_OPTIONS_SYSPATHS_SELECTED);
    FOLDER root("");
    return install_root_planned(database, &root) ? root.path : database->install_path;
}

// Building blocks.

void install_copy_icon(WM_BUTTON* button, const IMAGE& icon) {
    // A zero-width icon leaves the button's icon as it was; only a visible button is redrawn.
    if (!button || icon.width == 0) return;
    button->icon.set_size(icon.width, icon.height);
    button->icon.blit(&icon, 0, 0, 0, 0, icon.width, icon.height, 1);
    if (button->visible) button->refresh();
}

// A navigation button sized to its caption alone would let its icon cover
// the first letters: it is widened by the icon and the spacing beside it.
void install_widen_for_icon(WM_BUTTON* button) {
    // Buttons marked fixed_size and buttons without an icon keep their width.
    if (!button || button->icon.width == 0 || button->fixed_size) return;
    button->resize(narrow16(button->width + button->icon.width + button->x_spacing), button->height, true);
}

void INSTALL_DIALOG::set_page_title(LANGUAGE_SLOT slot) {
    if (title) title->set_text(text(slot), false);
}

void INSTALL_DIALOG::relabel(WM_BUTTON* button, LANGUAGE_SLOT caption, LANGUAGE_SLOT hint, INT_S32 icon) {
    const char* c = text(caption);
    button->set_caption(c, false);
    // The width is rebuilt from the new caption (left gap, right gap, text width) before the icon
    // is added, so relabelling twice does not widen the button twice.
    button->resize(narrow16(style_gap(button_style, button_style.border_left_gap) +
                       style_gap(button_style, button_style.border_right_gap) + style_text_width(button_style, c)),
                   button->height, true);
    button->set_hint(text(hint));
    install_copy_icon(button, db().icons[icon]);
    install_widen_for_icon(button);
}

void INSTALL_DIALOG::set_target(WM_BUTTON* button, INT_S32 page) {
    // The page the button leads to is kept as its user data.
    button->user_data = as_user(static_cast<PTR_INT_CAST>(page));
}

WM_BUTTON* INSTALL_DIALOG::frame_button(LANGUAGE_SLOT caption, LANGUAGE_SLOT hint, PTR_INT_CAST id, INT_S32 icon) {
    WM_BUTTON* button = new WM_BUTTON(0, 0, -1, -1, &button_style, text(caption), text(hint), install_dialog_event,
                                      id, nullptr, WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    // Buttons start at the left of the content's bottom edge; the constructor moves forward and
    // previous once the page is built.
    button->move_to(0, narrow16(content_height - button->height));
    install_copy_icon(button, db().icons[icon]);
    install_widen_for_icon(button);
    add_child(button, true);
    return button;
}

void INSTALL_DIALOG::add_progress_block() {
    DATABASE& d = db();
    WM_STYLE_SET& bar_style = d.progress_bar_style;
    // Border gaps top and bottom, vertical spacing and one line of the style's font.
    const INT_S16 bar_height =
        narrow16(style_gap(bar_style, bar_style.border_top_gap) + bar_style.y_spacing +
            style_gap(bar_style, bar_style.border_bottom_gap) + style_font_height(bar_style));
    // The bar's top is half way down the available height, and the text line is moved to end
    // exactly where the bar begins.
    progress_bar = new WM_PROGRESS_BAR(0, narrow16(available_height / 2), content_width, bar_height, "", 100, &bar_style);
    progress_bar->animation_x_rate = d.progress_bar_animation_x_rate;
    progress_bar->animation_y_rate = d.progress_bar_animation_y_rate;
    progress_bar->animation_update_rate = d.progress_bar_animation_update_rate;
    add_child(progress_bar, true);
    text_line = new WM_SCRIPT(0, 0, narrow16(content_width - 1), -1, &d.progress_bar_script_style, "");
    text_line->move_to(0, narrow16(available_height / 2 - text_line->height));
    add_child(text_line, true);
}

WM_TEXT_WIN* INSTALL_DIALOG::add_document_window(INT_S16 line_capacity) {
    DATABASE& d = db();
    WM_TEXT_WIN* window = new WM_TEXT_WIN(0, 0, narrow16(content_width - 1), available_height, &d.text_win_text_style,
                                          &d.scrollbar_style, line_capacity, false, nullptr, 0, nullptr);
    add_child(window, true);
    window->keep_top = 1;
    return window;
}

void INSTALL_DIALOG::add_package_document(INT_S16 line_capacity, const char* entry_format) {
    DATABASE& d = db();
    char entry[256];
    // Example: "licence-%d" with language 2 names the entry "licence-2".
    snprintf(entry, sizeof entry, entry_format, static_cast<int>(d.settings.language));
    // Read in memory: nothing is written under a name the package chose.
    std::vector<std::string> lines;
    bool have_text = read_package_text_lines(d.package, entry, lines);
    // The window holds the whole text: a licence whose first lines scrolled
    // out of a smaller window would be agreed to unseen.
    INT_S32 capacity = std::max<INT_S32>(line_capacity, static_cast<INT_S32>(lines.size()));
    // Capped at 32767 to fit INT_S16; asking 250 with 400 lines read gives 400.
    WM_TEXT_WIN* window = add_document_window(narrow16(std::min<INT_S32>(capacity, 32767)));
    // A missing entry still leaves an empty window on the page.
    if (!have_text) return;
    for (const std::string& line : lines)
        window->add_text(line.c_str(), "", &d.text_win_text_style.fg_colour, window->visible != 0, true);
}

WM_GRID* INSTALL_DIALOG::add_option_grid(INT_S16 fit_rows) {
    DATABASE& d = db();
    WM_GRID* grid = new WM_GRID(d.options_style.visible != 0);
    grid->setup(0, 0, narrow16(content_width - 1), available_height, 1, nullptr, &d.options_style, &d.list_row_style);
    // Laid out once for the fitted rows: the grid's own rule.
    grid->rows_per_view = fit_rows;
    // Example: height 200, top and bottom gaps 4 each, spacing 2, eight rows: (200 - 8 + 2) / 8 -
    // 2 = 22 pixels a row, clamped to at least 1; a count of 0 leaves the grid's own height.
    if (fit_rows > 0) {
        const INT_S32 ys = grid->cell_style.y_spacing;
        const INT_S32 h = (grid->height - grid->cell_style.border_top_gap - grid->cell_style.border_bottom_gap + ys) /
                              fit_rows - ys;
        grid->row_height = narrow16(h < 1 ? 1 : h);
    }
    // The grid is not added as a child here; each caller adds it.
    install_option_grid = grid;
    return grid;
}

void INSTALL_DIALOG::add_choice_grid(INT_S16 count, WM_SCREEN_OBJECT* (*make_item)(INT_S16 i, void* user),
                                     void* user) {
    DATABASE& d = db();
    WM_GRID* grid = add_option_grid(count);
    const INT_S16 ys = d.options_style.y_spacing;
    INT_S32 widest = 0;
    INT_S32 total = 0;
    for (INT_S16 i = 0; i < count; ++i) {
        WM_SCREEN_OBJECT* item = make_item(i, user);
        widest = std::max<INT_S32>(widest, item->width);
        // Each row is its item's height plus the style's vertical spacing, replacing the fitted
        // height.
        grid->set_row_height(narrow16(item->height + ys));
        grid->set_cell(0, i, item);
        total += item->height + ys;
    }
    // The grid shrinks to the widest item and the rows' total plus borders, then is centred in the
    // content width and available height; with no items it is borders alone.
    const INT_S16 w = narrow16(widest + style_set_border_width(&d.options_style) + style_set_cell_gap_width(&d.options_style));
    const INT_S16 h = narrow16(total + style_set_border_height(&d.options_style));
    grid->resize(w, h, true);
    grid->move_to(narrow16((content_width - w) / 2), narrow16((available_height + 1 - h) / 2));
    add_child(grid, true);
}

// The common frame, then the page.
INSTALL_DIALOG::INSTALL_DIALOG(INT_S16 at_x, INT_S16 at_y)
    : WM_DIALOG(at_x, at_y, installer_database.dialog.width, installer_database.dialog.height, "", nullptr, nullptr,
                nullptr, &install_dialog_effect) {
    DATABASE& d = db();
    invalidate();
    visible = 1;
    needs_draw = 1;
    progress_bar = nullptr;
    text_line = nullptr;
    draggable = d.dialog.can_drag;
    content_width = dialog_content_width(this);
    content_height = dialog_content_height(this);
    // 2-4.
    quit_button = frame_button(QUIT, QUIT_HINT, INSTALL_EVENT_QUIT, ICON_QUIT);
    forward_button = frame_button(FORWARD, FORWARD_HINT, INSTALL_EVENT_GO_TO_PAGE, ICON_FORW);
    previous_button = frame_button(PREVIOUS, PREVIOUS_HINT, INSTALL_EVENT_GO_TO_PAGE, ICON_PREV);
    // Needs the forward button to exist: the page area is what lies above the buttons and their
    // gap, and each page's content below is sized by it.
    available_height = narrow16(content_height - forward_button->height - d.dialog.button_gap);
    // An unknown page gets the frame alone.
    switch (d.settings.page) {
    case PAGE_INITIALIZING: build_initializing(); break;
    case PAGE_ERROR_LOG: build_error_log(); break;
    case PAGE_SELECT_LANGUAGE: build_select_language(); break;
    case PAGE_LICENCE: build_licence(); break;
    case PAGE_RELEASE_NOTES: build_release_notes(); break;
    case PAGE_INSTALL_TYPE: build_install_type(); break;
    case PAGE_SELECT_OPTIONS: build_select_options(); break;
    case PAGE_INSTALLING: build_installing(); break;
    case PAGE_README: build_readme(); break;
    default: break;
    }
    // Placed after the builder because relabel may change widths: forward is right-aligned and
    // previous sits button_gap to its left, both at a y taken from the quit button's height.
    const INT_S16 qh = quit_button->height;
    forward_button->move_to(narrow16(content_x() + content_width - forward_button->width),
                            narrow16(content_y() + content_height - qh));
    previous_button->move_to(
        narrow16(content_x() + content_width - d.dialog.button_gap - previous_button->width - forward_button->width),
        narrow16(content_y() + content_height - qh));
}

INSTALL_DIALOG::~INSTALL_DIALOG() = default;

// Positions of the content child when the dialog has one, else the dialog's own.
INT_S16 INSTALL_DIALOG::content_x() const { return content ? content->x : x; }
INT_S16 INSTALL_DIALOG::content_y() const { return content ? content->y : y; }

// Page 0.
void INSTALL_DIALOG::build_initializing() {
    set_page_title(PACK_DATA_TITLE);
    previous_button->set_enabled(false);
    // Both frame buttons start disabled; forward's target is set ahead for when it is enabled.
    forward_button->set_enabled(false);
    set_target(forward_button, next_page(&db()));
    add_progress_block();
}

// Page 1.
void INSTALL_DIALOG::build_error_log() {
    DATABASE& d = db();
    set_page_title(PACK_LOG_TITLE);
    previous_button->set_enabled(false);
    relabel(forward_button, FINISH, FINISH_HINT, ICON_FINISH);
    set_target(forward_button, next_page(&d));
    // The quit button becomes About: new caption, hint and icon, and a changed event id.
    relabel(quit_button, ABOUT, ABOUT_HINT, ICON_ABOUT);
    quit_button->event_id = INSTALL_EVENT_ABOUT;
    // Two lines per file, at least 250: 100 files give 250, 1000 give 2000, and 16383 or more give
    // 32766, which fits INT_S16.
    const INT_S32 capacity = std::max<INT_S32>(250, 2 * std::min<INT_S32>(d.total_files, 16383));
    WM_TEXT_WIN* window = add_document_window(narrow16(capacity));
    char name[256];
    snprintf(name, sizeof name, ERROR_LOG_FORMAT, PACKAGE_FILE_NAME);
    window->load_file(&d.data_folder, name, &d.text_win_text_style.fg_colour);
}

namespace {

// Shared by every language button: the dialog for its style and the single target page.
struct LANGUAGE_ITEMS {
    INSTALL_DIALOG* dialog;
    INT_S32 target;
};

WM_SCREEN_OBJECT* make_language_button(INT_S16 i, void* user) {
    LANGUAGE_ITEMS* items = static_cast<LANGUAGE_ITEMS*>(user);
    WM_BUTTON* button = new WM_BUTTON(0, 0, -1, -1, &items->dialog->button_style,
                                      installer_database.languages[i].text[LANGUAGE_TITLE], nullptr,
                                      install_dialog_event, INSTALL_EVENT_LANGUAGE,
                                      as_user(static_cast<PTR_INT_CAST>(items->target)), WM_BUTTON_NOTIFY_RELEASE);
    // The button's user data is the target page; click_arg1 carries the language index.
    button->click_arg1 = as_user(static_cast<PTR_INT_CAST>(i));
    return button;
}

WM_SCREEN_OBJECT* make_installation_box(INT_S16 i, void*) {
    DATABASE& d = installer_database;
    INSTALL_LANGUAGE* language = current_language();
    // The current language's name for the installation when it has a list, else the installation's
    // own name.
    const char* label = language && language->installation_names ? language->installation_names[i]
                                                                 : d.installations[i].name.c_str();
    WM_CHECK_BOX* box = new WM_CHECK_BOX(0, 0, &d.check_box_style, label, install_dialog_event,
                                         INSTALL_EVENT_INSTALL_TYPE, as_user(static_cast<PTR_INT_CAST>(i)));
    // Only the current installation starts checked.
    if (i == d.settings.installation) box->set_checked(true);
    return box;
}

} // namespace

// Page 3.
void INSTALL_DIALOG::build_select_language() {
    DATABASE& d = db();
    set_page_title(SELECT_LANGUAGE);
    previous_button->set_enabled(false);
    forward_button->set_enabled(false);
    // Every button's target is computed while the old language is current.
    LANGUAGE_ITEMS items = {this, next_page(&d)};
    // With no language table the grid is empty.
    add_choice_grid(d.languages ? d.language_count : 0, make_language_button, &items);
}

// Page 4.
void INSTALL_DIALOG::build_licence() {
    add_package_document(250, "licence-%d");
    set_page_title(LICENCE_TITLE);
    // Disagreeing leads to PAGE_COMPLETE; agreeing leads on to the next page.
    set_target(previous_button, PAGE_COMPLETE);
    relabel(previous_button, DISAGREE, DISAGREE_HINT, ICON_DISAGREE);
    set_target(forward_button, next_page(&db()));
    relabel(forward_button, AGREE, AGREE_HINT, ICON_AGREE);
}

// Page 5.
void INSTALL_DIALOG::build_release_notes() {
    set_page_title(RELEASE_NOTES_TITLE);
    previous_button->set_enabled(false);
    set_target(forward_button, next_page(&db()));
    INSTALL_LANGUAGE* language = current_language();
    // Without a current language the window is sized by the text alone.
    add_package_document(language ? language->release_notes.lines : 0, "release_notes-%d");
}

// Page 6.
void INSTALL_DIALOG::build_install_type() {
    DATABASE& d = db();
    set_page_title(INSTALL_TYPE_TITLE);
    const INT_S32 back = previous_page(&d);
    // Back is offered only when the previous page is the release notes.
    previous_button->set_enabled(back == PAGE_RELEASE_NOTES);
    set_target(previous_button, back);
    set_target(forward_button, next_page(&d));
    add_choice_grid(d.installations ? d.installation_count : 0, make_installation_box, nullptr);
}

// Page 7.
void INSTALL_DIALOG::build_select_options() {
    DATABASE& d = db();
    set_page_title(SELECT_OPTIONS_TITLE);
    const INT_S32 back = previous_page(&d);
    set_target(previous_button, back);
    // Back is offered only toward the install-type or release-notes page.
    previous_button->set_enabled(back == PAGE_INSTALL_TYPE || back == PAGE_RELEASE_NOTES);
    set_target(forward_button, next_page(&d));
    relabel(forward_button, INSTALL, INSTALL_HINT, ICON_INSTALL);
    // With a patch check, Install stays disabled unless a previous installation's settings were
    // read.
    if (d.patch.do_check) forward_button->set_enabled(read_previous_install_settings(&d));

    WM_GRID* grid = add_option_grid(8);
    // Added at once, unlike add_choice_grid's grid, and filled afterwards.
    add_child(grid, true);
    const INT_S16 rh = grid->row_height;
    const INT_S16 spacer_height = narrow16(rh / 3);
    // Example: row height 22 gives spacers of 7 and control rows of 22 + (15 * 3) / 5 = 31.
    const INT_S16 control_height = narrow16(rh + ((rh - spacer_height) * 3) / 5);
    auto label = [&](INT_S16 row, LANGUAGE_SLOT slot) { grid->add_label(0, row, text(slot), &d.text_win_title_style); };
    // Sets the spacer height around the empty label and restores control height for the rows added
    // next.
    auto spacer = [&](INT_S16 row) {
        grid->set_row_height(spacer_height);
        grid->add_label(0, row, "", &d.text_win_title_style);
        grid->set_row_height(control_height);
    };
    INSTALLATION* installation = current_installation();
    // The system-paths box needs both the system's folders and the installation's permission.
    const bool system_choice = d.sys_info.system_folders && installation && installation->allow_system_paths;
    // 1-2.
    label(0, SELECT_OPTIONS_LOCATION_QUESTION);
    grid->set_column_widths(4, options_column_widths);
    spacer(1);
    INT_S16 location_row = 2;
    if (system_choice) {
        WM_CHECK_BOX* box = new WM_CHECK_BOX(0, 0, &d.check_box_style, text(SELECT_OPTIONS_USE_SYSTEM_PATHS),
                                             install_dialog_event, INSTALL_EVENT_SYSTEM_PATHS, this);
        box->set_checked(d.use_system_paths != 0);
        grid->set_cell(1, 2, box);
        // The box takes row 2, pushing the location button and its "..." to row 3.
        location_row = 3;
    }
    install_location_button = grid->add_button(1, location_row, install_location_caption(&d).c_str(),
                                               &d.text_win_text_style, install_dialog_event,
                                               INSTALL_EVENT_DESTINATION, this,
                                               WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    install_browse_button = grid->add_button(2, location_row, "...", &button_style, install_dialog_event,
                                             INSTALL_EVENT_DESTINATION, this,
                                             WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
    if (system_choice) {
        // While system paths are chosen, the location and browse buttons are disabled.
        if (install_location_button) install_location_button->set_enabled(!d.use_system_paths);
        if (install_browse_button) install_browse_button->set_enabled(!d.use_system_paths);
    }
    spacer(narrow16(location_row + 1));
    // Example: location row 3 puts a spacer at 4 and the next section at 5; a patch message there,
    // with its spacer at 6, moves the shortcut question to 7.
    INT_S16 row = narrow16(location_row + 2);
    if (d.patch.do_check) {
        // Switches to a single column before the message row.
        grid->set_column_widths(1, nullptr);
        label(row, PATCH_MSG);
        spacer(narrow16(row + 1));
        row = narrow16(location_row + 4);
    }
    // Each shortcut box needs both the system's support and the installation's shortcut.
    const bool desktop = d.sys_info.desktop_icons && installation && installation->has_desktop_shortcut;
    const bool menu = d.sys_info.desktop_menu && installation && installation->has_menu_shortcut;
    if (desktop || menu) {
        grid->set_column_widths(1, nullptr);
        label(row, SELECT_OPTIONS_SHORTCUT_QUESTION);
        // Back to the first three options widths for the check-box rows.
        grid->set_column_widths(3, options_column_widths);
        spacer(narrow16(row + 1));
        INT_S16 next = narrow16(row + 2);
        if (desktop) {
            WM_CHECK_BOX* box = new WM_CHECK_BOX(0, 0, &d.check_box_style, text(SELECT_OPTIONS_DESKTOP_SHORTCUT),
                                                 install_dialog_event, INSTALL_EVENT_DESKTOP_SHORTCUT, nullptr);
            box->set_checked(d.desktop_shortcut != 0);
            grid->set_cell(1, next++, box);
        }
        if (menu) {
            WM_CHECK_BOX* box = new WM_CHECK_BOX(0, 0, &d.check_box_style, text(SELECT_OPTIONS_MENU_SHORTCUT),
                                                 install_dialog_event, INSTALL_EVENT_MENU_SHORTCUT, nullptr);
            box->set_checked(d.menu_shortcut != 0);
            // Row row + 3 after a desktop box, row + 2 without one.
            grid->set_cell(1, next, box);
        }
    }
    check_desktop_size();
}

// Once per run: a desktop smaller than the database asks for gets a warning.
void INSTALL_DIALOG::check_desktop_size() {
    DATABASE& d = db();
    if (d.desktop_size_warned) return;
    // Marked before any test, so a run that shows no warning never checks again either.
    d.desktop_size_warned = 1;
    const INT_S32 need_w = d.check_desktop_size.width;
    const INT_S32 need_h = d.check_desktop_size.height;
    // -1 in either dimension turns the check off.
    if (need_w == -1 || need_h == -1) return;
    const INT_S32 have_w = get_desktop_width();
    const INT_S32 have_h = get_desktop_height();
    // Example: asking 800x600 on a 1024x480 desktop warns, since the height falls short.
    if (have_w >= need_w && have_h >= need_h) return;
    // The install log records it too.
    snprintf(d.desktop_check_message, sizeof d.desktop_check_message,
             "ERROR: screen %dx%d does not meet minimum requirement of %dx%d\n", static_cast<int>(have_w),
             static_cast<int>(have_h), static_cast<int>(need_w), static_cast<int>(need_h));
    // The popup takes the exit dialog's size, position and dragging, with the Yes and No captions
    // and icons.
    WM_CONFIRM* warning = new WM_CONFIRM(d.exit.width, d.exit.height, text(CHECK_DESKTOP_FAILED_TITLE), true,
                                         install_dialog_event, INSTALL_EVENT_DESKTOP_SIZE, d.exit.x, d.exit.y, false,
                                         100, nullptr, nullptr, 0, nullptr);
    warning->text_win->add_text(text(CHECK_DESKTOP_FAILED), "", &warning->background_style.fg_colour,
                                warning->visible != 0, true);
    warning->text_win->style = 0;
    warning->draggable = d.exit.can_drag;
    warning->first_button->set_caption(text(QUIT_YES), false);
    install_copy_icon(warning->first_button, d.icons[ICON_YES]);
    warning->second_button->set_caption(text(QUIT_NO), false);
    install_copy_icon(warning->second_button, d.icons[ICON_NO]);
    WM_SCREEN_OBJECT* root = root_screen();
    // Without a screen to hold it, the popup is deleted unshown.
    if (root)
        root->add_popup(warning, false);
    else
        delete warning;
}

// Page 8.
void INSTALL_DIALOG::build_installing() {
    DATABASE& d = db();
    set_page_title(INSTALLING_TITLE);
    previous_button->set_enabled(false);
    forward_button->set_enabled(false);
    const INT_S32 next = next_page(&d);
    // Finish only when installing ends the wizard.
    if (next == PAGE_COMPLETE) relabel(forward_button, FINISH, FINISH_HINT, ICON_FINISH);
    set_target(forward_button, next);
    add_progress_block();
}

// Page 9.
void INSTALL_DIALOG::build_readme() {
    set_page_title(README_TITLE);
    previous_button->set_enabled(false);
    set_target(forward_button, next_page(&db()));
    relabel(forward_button, FINISH, FINISH_HINT, ICON_FINISH);
    // As on the error-log page, quit becomes About.
    relabel(quit_button, ABOUT, ABOUT_HINT, ICON_ABOUT);
    quit_button->event_id = INSTALL_EVENT_ABOUT;
    INSTALL_LANGUAGE* language = current_language();
    // The language's readme line count sizes the window unless the text is longer.
    add_package_document(language ? language->readme.lines : 0, "readme-%d");
}
