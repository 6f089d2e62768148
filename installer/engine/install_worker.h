// The install worker: one small step per call, so that the wizard's window
// stays alive while files are unpacked. Step 0 prepares the destination and
// starts "install_log.txt"; steps 1 .. n unpack one file each; step n + 1
// makes the shortcuts; step n + 2 registers the uninstaller and closes the
// log with the completion line. The log is read back by
// read_previous_install_settings to recognise an earlier installation.
//
// Everything a package names stays inside the destination root or inside
// this application's own per-user and system folders. The root is opened
// once and locked for the run (a second installer into it is turned away);
// every folder below it is entered by descriptor without following a link;
// folder texts must begin with a path variable and hold no ".." component
// or control character, file and link names must be one plain name, and
// each file is written whole and renamed into place. The log is opened once
// and each line is written as its step ends.
#ifndef VEXO_INSTALL_WORKER_H
#define VEXO_INSTALL_WORKER_H

#include "common/vexo_types.h"
#include "foundation/folder.h"

#include <cstddef>
#include <string>
#include <vector>

class DATABASE;
class INSTALL_DIALOG;

// The step to run next: 0 start, 1 .. n files, n + 1 shortcuts, n + 2
// registration and completion, beyond that nothing. Back to 0 whenever the
// worker is called while the page is not the installing page.
extern INT_S32 install_step_counter;
// The chosen installation's file count + 1; set by step 0.
extern INT_S32 install_step_limit;
// Files that failed in this install; cleared by step 0.
extern INT_S32 install_error_count;
// Set when the destination or the log folder could not be prepared: nothing
// more is done until the page changes.
extern INT_U8 install_stopped;
// Set when "install_log.txt" could not be created or a line of it could not
// be written in this install.
extern INT_U8 install_log_failed;
// Set when another installer holds the destination: nothing was written.
extern INT_U8 install_destination_busy;
// Why step 0 stopped (the destination, its log folder or the application
// name refused); empty when it did not.
extern std::string install_stop_reason;
// The log's folder; made on the first call, released at exit.
extern FOLDER* install_log_folder;

// What the worker asks of the wizard's install dialog. Each is called only
// with a dialog and only when set; without them (automatic mode) no question
// is asked: a copy error goes on as the "yes" answer, a path error stops.
struct INSTALL_DIALOG_HOOKS {
    // The topmost visible popup is a question: installing pauses.
    bool (*question_open)(INSTALL_DIALOG* dialog);
    void (*progress)(INSTALL_DIALOG* dialog, INT_S32 percent, const char* text);
    void (*finished)(INSTALL_DIALOG* dialog);
    // The copy-error question with its text already made.
    void (*copy_error)(INSTALL_DIALOG* dialog, DATABASE* database, const char* text);
    // The path-error box.
    void (*path_error)(INSTALL_DIALOG* dialog, DATABASE* database);
};
extern INSTALL_DIALOG_HOOKS install_dialog_hooks;

// Runs at most one step.
void install_step(DATABASE* database, INSTALL_DIALOG* dialog);
// What went wrong in this install, for the console: one "ERROR: ..." line
// per kind of file failure with the system's reason, one per shortcut not
// made, then where the log is or why there is none. Empty after an install
// without errors.
std::vector<std::string> install_failure_report();
// True once the step after the uninstall registration has been passed.
bool install_step_done();
// Whether an install started now uses the system folders: the user's
// choice, when the system and the chosen installation allow it.
bool install_uses_system_paths(DATABASE* database);
// The folder an install started now would write into, worked out as the
// install start works it out but making nothing; false when the start would
// refuse the destination or could not name it.
bool install_root_planned(DATABASE* database, FOLDER* out);
// True when the log of an earlier installation, where the database's PATCH
// group says, matches the current choice. Creates nothing.
bool read_previous_install_settings(DATABASE* database);
void destroy_install_log_folder();
// "application" 1, "weblink" 2, "textfile" 3 (any case); anything else 0.
INT_U8 shortcut_type_from_name(DATABASE* database, const char* name);

// --- pieces of the steps ---

// One plain name as it will be used (decoded): not empty, not "." or "..",
// no '/' or '\\', no U+0000. Names with control characters are refused where
// they are used.
bool is_plain_name(const char* name);
// The file's text for the progress line: path text, '/' unless it ends in
// one, name; a text that begins with a variable loses it up to its first
// '/'. Cut to size - 1 characters.
void install_display_text(char* out, size_t size, const char* path_text, const char* name);
// The copy-error message with the first "%s" replaced by the path; nothing
// else in it is interpreted. Cut to size - 1 characters.
void format_copy_error(char* out, size_t size, const char* message, const char* path);

#endif
