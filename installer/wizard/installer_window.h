// The interactive installer around the wizard: the window the main hook
// opens at the database's size, the pictures shown while it starts and
// closes, one frame of the window manager with its presentation, the
// question boxes (quit, path and copy errors) and the about box. The
// engine reaches all of it through its hook tables; install_wizard_hooks
// fills them.
#ifndef VEXO_INSTALLER_WINDOW_H
#define VEXO_INSTALLER_WINDOW_H

#include "common/vexo_types.h"
#include "wm/screen_object.h"

class DATABASE;
class INSTALL_DIALOG;
class IMAGE;
class WM_BUTTON;
class WM_CONFIRM;
class WM_SYSTEM;

// The window manager of the interactive installer, made when the wizard's
// window opens (a window manager that exists already, such as a test
// harness's, is used instead).
extern WM_SYSTEM* installer_wm_system;
// The open quit question; null when none.
extern WM_CONFIRM* quit_dialog;

// Fills the engine's window, dialog and loading hooks with the wizard's.
void install_wizard_hooks();

// Opens the main window at the database's size (unless the splash window
// already has that size), gives the screen to the wizard's page and makes
// closing the window ask first.
void open_wizard_window(DATABASE* database, bool splash_window_open);
// The close-request handler and the quit button: asks whether to quit,
// replacing a question already open. Always false: nothing quits at once.
bool show_quit_confirm();
// The quit question's answer: yes quits, no closes the question.
int quit_confirm_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user);
// The about box at the database's ABOUT place, titled in the current
// language, its close button reading OK.
void open_install_about_box(DATABASE* database);

// The install worker's questions: a file or the log could not be written
// (yes goes on, no goes back to the options page), and the destination
// could not be prepared (one button, back to the options page).
void show_copy_error_question(INSTALL_DIALOG* dialog, DATABASE* database, const char* text);
void show_path_error_box(INSTALL_DIALOG* dialog, DATABASE* database);
// The destination chooser (event 5): opened from the destination or "..."
// button, answered by the chooser itself; an accepted folder becomes the
// install path the user chose.
void open_folder_chooser(DATABASE* database, WM_SCREEN_OBJECT* reporter);
void take_folder_choice(DATABASE* database, WM_SCREEN_OBJECT* chooser, bool accepted);

// The 353 x 143 pictures shown in a small window while the installer starts
// and while it closes.
void make_start_picture(IMAGE* image, const char* text);

#endif
