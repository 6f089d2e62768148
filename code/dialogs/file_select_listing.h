// What the file and folder chooser shows, apart from its widgets: the places
// at the top level (the one drive "/" and the user's special folders), the
// chain of folders from the shown one up to the root, the entries of a
// folder (folders first, then the files that end with the required
// extension, each group sorted by name), the rule that a typed name is one
// plain component, and the selection written into a buffer of known size.
#ifndef VEXO_FILE_SELECT_LISTING_H
#define VEXO_FILE_SELECT_LISTING_H

#include "common/vexo_types.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"

#include <string>
#include <vector>

// Chooser modes.
enum FILE_SELECT_MODE : INT_U8 {
    FILE_SELECT_NONE = 0,
    FILE_SELECT_EXISTING_FILE = 1,
    FILE_SELECT_NEW_FILE = 2,
    FILE_SELECT_FOLDER = 3,
};

// The longest name the name field and the new-folder dialog take.
const INT_S16 FILE_SELECT_NAME_LENGTH = 256;

// One row of the top level: the drive "/" first, then the special folders
// that exist (home, documents, desktop).
struct FILE_SELECT_PLACE {
    std::string caption;   // "/" for the drive, else the folder's label
    FOLDER folder;
    INT_S32 drive_kind;    // index of the drive pictures (0 = disk)
};
void file_select_places(std::vector<FILE_SELECT_PLACE>* places);

// The shown folder's name, its parent's, and so on up to the drive's root
// ("/"): the location menu's items above "My Computer".
void file_select_location_chain(const FOLDER& folder, std::vector<std::string>* names);

struct FILE_SELECT_ENTRY {
    std::string name;
    FILE_INFO info;
};

// The file rule: with an extension, only names that end with it
// (case-sensitive); an empty or null extension takes every name.
bool file_select_name_has_extension(const char* name, const char* extension);

// The folder's entries: folders, then (unless mode is FILE_SELECT_FOLDER)
// the files that pass the extension rule; each group sorted by name without
// regard to case, ties by bytes. Hidden entries only with show_hidden.
// False, and nothing listed, when the folder cannot be read.
bool file_select_list(const FOLDER& folder, INT_U8 mode, const char* extension, bool show_hidden,
                      std::vector<FILE_SELECT_ENTRY>* folders, std::vector<FILE_SELECT_ENTRY>* files);

// A name typed for a folder or a file names one entry of the shown folder:
// not empty, not "." or "..", no '/' or '\\'.
bool file_select_name_is_component(const char* name);
// The text the chooser shows when it refuses a name.
extern const char* const FILE_SELECT_BAD_NAME_TEXT;

// The name with the extension appended when it does not already end with it
// (mode FILE_SELECT_NEW_FILE). False, and out emptied, when the result does
// not fit in out_size bytes with its terminator.
bool file_select_name_with_extension(const char* name, const char* extension, char* out, size_t out_size);

#endif
