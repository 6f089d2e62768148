// Desktop and start-menu shortcuts, written as freedesktop.org desktop
// entries: "<link name>.desktop" in the user's desktop folder
// ($XDG_DESKTOP_DIR, else ~/Desktop) and in a menu folder below the user's
// applications folder ($XDG_DATA_HOME/applications/<menu folder>).
//
// What an entry starts:
// - type 2 (a web address): a link entry (Type=Link) to the target; a target
//   that is a local path becomes a file:// address;
// - type 3 (a text document), or any target that is not an executable
//   regular file: the document opened with "xdg-open";
// - anything else: the target run as a program with the arguments, which
//   are split as a command line is (spaces separate, double quotes group).
// Every argument is quoted by the format's rules, so nothing in a name or an
// argument is read as a field code or by a shell.
//
// The icon is a theme icon per type: "text-html" for type 2,
// "text-x-generic" for type 3, "application-x-executable" for anything else;
// a program that has its own icon beside it ("<name>.png", ".svg" or ".xpm"
// with the program's name less its extension) uses that file instead.
//
// Entries are written whole; the desktop one is executable (0777 less the
// umask), which desktops ask of a launcher they are to trust.
//
// Names are judged as the file system will see them, decoded from their
// wide-character runs first. A link name must be one plain name. A menu
// folder is empty (the entry goes straight into the applications folder) or
// nests ("Vendor/Product", '\\' separates too) with a plain name for each
// part; it is entered below the applications folder's real path without
// following any link, so the entry always lies inside that folder. A target
// must be an absolute path once joined to its folder (a link entry may name
// a web address instead): a relative one would be looked for wherever the
// desktop starts it. An entry whose path (folder and file name together)
// would reach 2048 bytes is refused before any folder is made. Anything
// else writes and removes nothing.
#ifndef VEXO_SHORTCUTS_H
#define VEXO_SHORTCUTS_H

#include "common/vexo_types.h"
#include "foundation/folder.h"

#include <string>

const INT_U8 SHORTCUT_TYPE_WEB_LINK = 2;
const INT_U8 SHORTCUT_TYPE_TEXT_FILE = 3;

// The working folder and the extra text are accepted and not used. A
// failing step ends the operation quietly and leaves no entry. True when the
// entry was written.
bool create_desktop_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const FOLDER* working_folder, const char* extra_text, const FOLDER* target_folder);
bool create_os_menu_shortcut(INT_U8 type, const char* target_name, const char* arguments, const char* link_name,
                             const char* menu_folder, const FOLDER* working_folder, const char* extra_text,
                             const FOLDER* target_folder);

// 0 when the entry was deleted, -1 otherwise.
INT_S32 remove_desktop_shortcut(const char* link_name);
// Deletes the entry, then removes the menu folder and the folders above it
// that it leaves empty, never the applications folder itself. The result is
// the number of entries in the last folder looked at (0 when every folder up
// to the applications folder was removed); -1 when the names are refused or
// the applications folder cannot be found.
INT_S32 remove_os_menu_shortcut(const char* link_name, const char* menu_folder);

// True for a menu folder name that the creators and removers accept (empty
// or null among them).
bool is_menu_folder_name(const char* name);

// Why the creators refuse a shortcut, in words that follow "refused: "
// ("its link name holds a path separator"); empty when they do not.
// menu_folder null: a desktop shortcut.
std::string shortcut_refusal(INT_U8 type, const char* target_name, const char* link_name, const char* menu_folder,
                             const FOLDER* target_folder, const char* arguments = nullptr);

// The text of the entry named link_name for a target (a path, or a web
// address for type 2); all three texts are the system's internal text.
// False when a text holds a character the format cannot carry or the
// target is relative: a target's tab, newline and carriage return go in the
// format's escapes, any other control character is refused, as is any in
// the name or the arguments.
bool shortcut_entry_text(INT_U8 type, const char* target, const char* arguments, const char* link_name,
                         std::string* out);

#endif
