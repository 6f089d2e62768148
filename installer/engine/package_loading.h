// Loading the installation package and its database, and the installer's
// frame and shutdown hooks.
//
// The window, the wizard, the fonts and the file chooser plug in through the
// hook tables below; a step whose hook is null is skipped.
#ifndef VEXO_PACKAGE_LOADING_H
#define VEXO_PACKAGE_LOADING_H

#include "common/vexo_types.h"

#include <string>

class DATABASE;
class PACKAGE;

// Opens package_name in the database's data folder, reads "database.bin"
// from it and derives what the wizard needs (total_files, the shortcut
// boxes, install_path). True only when the database was read whole and has
// at least one installation and one language; the database's package then
// stays open. A database that could not be read whole is reset.
bool load_installation_package(DATABASE* database, const char* package_name);

// What the loader asks of the modules that are not part of the engine.
struct PACKAGE_LOAD_HOOKS {
    // Fills the free built-in font slots from the fonts the package carries.
    void (*load_fonts)(PACKAGE* package);
    // Copies the database's drive, parent, file and folder icons into the
    // file chooser.
    void (*copy_file_select_icons)(DATABASE* database);
};
extern PACKAGE_LOAD_HOOKS package_load_hooks;

// The load_fonts of the installer: each built-in font file the package
// carries goes through "$TEMP" into its slot, which takes it only while
// start-up left that slot free; the temporary copy is deleted.
void load_package_fonts(PACKAGE* package);

// The window and the wizard: what the main, frame and shutdown hooks ask of
// them.
struct INSTALLER_WINDOW_HOOKS {
    // Unpacks package data appended to the program file, when there is any;
    // sets *splash_window_open when it opened a window of its own. False
    // when nothing is appended, the program file cannot be read or the data
    // was refused as damaged (its window closed again): the start picture
    // is shown then, and only then, since the unpacker shows its own splash.
    bool (*unpack_appended_data)(DATABASE* database, bool* splash_window_open);
    // The "installer is starting" picture in a small window.
    void (*show_start_picture)();
    void (*close_graphics)();
    // Opens the main window at the database's size and hands the screen to
    // the wizard's page.
    void (*open_wizard)(DATABASE* database, bool splash_window_open);
    // One frame of the window manager; false when it asked to quit.
    bool (*update_frame)();
    void (*draw_frame_rate)();
    void (*open_about_box)(DATABASE* database);
    // Presents the screen image.
    void (*present)();
    // The "installer is closing" picture.
    void (*show_closing_picture)();
    // The fonts the wizard draws its text with that nothing supplies (not
    // the fonts folder, the package nor the system), for the user: what is
    // missing and what would do. Empty when every one is there.
    std::string (*missing_fonts)(DATABASE* database);
};
extern INSTALLER_WINDOW_HOOKS installer_window_hooks;

// Set to open the about box at the next frame.
extern INT_U8 about_requested;

// The frame hook: false ends the frame loop (also when there is no window).
bool app_frame();
// The shutdown hook: releases the database and the package and deletes a
// package that was unpacked into the temporary folder.
void app_shutdown();
// Returns 0.
INT_S32 installer_reserved_hook();

#endif
