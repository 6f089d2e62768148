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

class IMAGE;
class WM_BUTTON;
class WM_GRID;
class WM_PROGRESS_BAR;
class WM_SCRIPT;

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
};

// Opens and closes without effects, opaque while dragged.
extern const DIALOG_EFFECT install_dialog_effect;
// The choice grid of the language, installation-type or options page built
// last; the event handler finds the check boxes through it.
extern WM_GRID* install_option_grid;
// The destination and "..." buttons of the options page built last.
extern WM_BUTTON* install_location_button;
extern WM_BUTTON* install_browse_button;
// Relative column widths of the options grid: labels, wide controls, "...", margin.
extern const INT_S16 options_column_widths[4];

// The widgets' event callback (install dialog events).
int install_dialog_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* index);

#endif
