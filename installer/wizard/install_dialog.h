// The install wizard's one dialog. It is built anew for every page: the
// common frame (a dialog of the database's size with the quit, previous and
// forward buttons along its bottom edge) and then the current page's content.
// Everything it shows comes from the installation database: geometry, the
// skin's style sets and icons, and the current language's texts. Every
// widget reports to install_dialog_event.
#ifndef VEXO_INSTALL_DIALOG_H
#define VEXO_INSTALL_DIALOG_H

#include "controls/dialog.h"
#include "engine/database.h"

#include <string>

class IMAGE;
class WM_BUTTON;
class WM_GRID;
class WM_PROGRESS_BAR;
class WM_SCRIPT;
class WM_TEXT_WIN;

// The event ids of the wizard's widgets.
enum INSTALL_EVENT : INT_U32 {
    INSTALL_EVENT_QUIT = 1,
    INSTALL_EVENT_INSTALL_TYPE = 2,
    INSTALL_EVENT_LANGUAGE = 3,
    INSTALL_EVENT_SYSTEM_PATHS = 4,
    INSTALL_EVENT_DESTINATION = 5,
    INSTALL_EVENT_DESKTOP_SHORTCUT = 6,
    INSTALL_EVENT_MENU_SHORTCUT = 7,
    INSTALL_EVENT_ABOUT = 8,
    INSTALL_EVENT_DESKTOP_SIZE = 9,
    // The index is the target page.
    INSTALL_EVENT_GO_TO_PAGE = 100,
    INSTALL_EVENT_CLOSE_QUESTION = 101,
};

class INSTALL_DIALOG : public WM_DIALOG {
public:
    // Bottom left: QUIT, or ABOUT on some pages.
    WM_BUTTON* quit_button = nullptr;
    // Left of the forward button: PREVIOUS, or DISAGREE.
    WM_BUTTON* previous_button = nullptr;
    // Bottom right: FORWARD, AGREE, INSTALL or FINISH.
    WM_BUTTON* forward_button = nullptr;
    // Initialising and installing pages only.
    WM_PROGRESS_BAR* progress_bar = nullptr;
    // The line above the progress bar.
    WM_SCRIPT* text_line = nullptr;

    // Built for the current page of installer_database.
    INSTALL_DIALOG(INT_S16 x, INT_S16 y);
    ~INSTALL_DIALOG() override;

    // Building blocks the event handler uses as well.
    // The title becomes the current language's text.
    void set_page_title(LANGUAGE_SLOT slot);
    // New caption (the button as wide as it), hint and icon.
    void relabel(WM_BUTTON* button, LANGUAGE_SLOT caption, LANGUAGE_SLOT hint, INT_S32 icon);
    // The page a navigation button leads to, kept in its user data.
    static void set_target(WM_BUTTON* button, INT_S32 page);

private:
    // Content area size; the height above the buttons.
    INT_S16 content_width = 0;
    INT_S16 content_height = 0;
    INT_S16 available_height = 0;

    INT_S16 content_x() const;
    INT_S16 content_y() const;
    WM_BUTTON* frame_button(LANGUAGE_SLOT caption, LANGUAGE_SLOT hint, PTR_INT_CAST id, INT_S32 icon);
    void add_progress_block();
    WM_TEXT_WIN* add_document_window(INT_S16 line_capacity);
    // A document window over the package entry named by the format and the
    // current language's index.
    void add_package_document(INT_S16 line_capacity, const char* entry_format);
    WM_GRID* add_option_grid(INT_S16 fit_rows);
    // A one-column grid of count items, centred above the buttons.
    void add_choice_grid(INT_S16 count, WM_SCREEN_OBJECT* (*make_item)(INT_S16 i, void* user), void* user);
    void check_desktop_size();

    void build_initializing();
    void build_error_log();
    void build_select_language();
    void build_licence();
    void build_release_notes();
    void build_install_type();
    void build_select_options();
    void build_installing();
    void build_readme();
};

// Copies the icon into the button (copy mode); an icon of width 0 changes nothing.
void install_copy_icon(WM_BUTTON* button, const IMAGE& icon);
// Widens a button sized to its caption by its icon and the spacing beside it.
void install_widen_for_icon(WM_BUTTON* button);

// Opens and closes without effects, opaque while dragged.
extern const DIALOG_EFFECT install_dialog_effect;
// The choice grid of the language, installation-type or options page built
// last; the event handler finds the check boxes through it.
extern WM_GRID* install_option_grid;
// The destination and "..." buttons of the options page built last.
extern WM_BUTTON* install_location_button;
extern WM_BUTTON* install_browse_button;
// The destination button's caption: the system-folders text while those
// are used, else the folder the install will write into (worked out as the
// install works it out), or the destination text as written when the install
// would refuse it.
std::string install_location_caption(DATABASE* database);
// Relative column widths of the options grid: labels, wide controls, "...", margin.
extern const INT_S16 options_column_widths[4];

// The widgets' event callback (install dialog events).
int install_dialog_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* index);

#endif
