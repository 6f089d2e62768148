// Desktop and start-menu shortcuts: shell links (see shell_link.h) in the
// user's desktop folder (~/Desktop) and in a menu folder of the user's start
// menu (<application data>/Start Menu/Programs).
//
// The link stores the target path with every '/' turned into '\\'. Its icon
// is the target's own first icon when the target ends in ".exe" (any case);
// otherwise the system shell library, "<system folder>\\shell32.dll", where
// the system folder is the root that holds the program-files and all-users
// folders (set_system_folder_root, default ~/.local), written with '\\' like
// the target. Index 13 for type 2 (a web address), 1 for type 3 (a text
// document), 2 for anything else.
//
// A link name must be one plain name: an empty name, "." or "..", or one
// holding '/' or '\\', writes and removes nothing. A menu folder may nest
// ("Vendor/Product", '\\' separates too), but each of its parts must be such
// a plain name.
#ifndef VEXO_SHORTCUTS_H
#define VEXO_SHORTCUTS_H

#include "common/vexo_types.h"
#include "foundation/folder.h"

const INT_U8 SHORTCUT_TYPE_WEB_LINK = 2;
const INT_U8 SHORTCUT_TYPE_TEXT_FILE = 3;

// The working folder and the extra text are accepted and not used. A
// failing step ends the operation quietly; a failed first save leaves no
// link, and the icon is added only by a second save after the first one
// succeeded. True when the link was saved.
bool create_desktop_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const FOLDER* working_folder, const char* extra_text, const FOLDER* target_folder);
bool create_os_menu_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const char* menu_folder, const FOLDER* working_folder, const char* extra_text,
                             const FOLDER* target_folder);

// 0 when the link file was deleted, -1 otherwise.
INT_S32 remove_desktop_shortcut(const char* link_name);
// Deletes the link, then removes the menu folder and the folders above it
// that it leaves empty, never the start-menu folder itself. The result is
// the number of entries in the last folder looked at (0 when every folder up
// to the start menu was removed); -1 when the names are refused or the start
// menu cannot be found.
INT_S32 remove_os_menu_shortcut(const char* link_name, const char* menu_folder);

// True for a menu folder name that the creators and removers accept.
bool is_menu_folder_name(const char* name);

// The icon rule above, as (location, index); the location is written into
// a buffer of FOLDER_PATH_SIZE characters. False when the system folder
// cannot be found.
bool shortcut_icon_for(INT_U8 type, const char* target_path, char* location, INT_S32* index);

#endif
