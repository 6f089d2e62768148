// The registry: a small store of keys and values kept in the user's
// configuration folder.
//
// A key "A\\B\\C" under a root is the folder
//   $XDG_CONFIG_HOME/vexo/registry/<root name>/A/B/C   ($XDG_CONFIG_HOME
// defaults to ~/.config), with root names "HKEY_LOCAL_MACHINE" and
// "HKEY_CURRENT_USER". '\\' separates key components; each one, decoded
// from its wide-character runs, must be a single path component: not
// empty, not "." or "..", no '/' or '\\'. Key and value
// names compare without regard to ASCII case and keep the case they were
// created with.
//
// The configuration folder, its "vexo" folder and the folders above are
// the user's and are taken as they resolve, links included (a HOME, a
// ~/.config or a ~/.config/vexo that is one). From "registry" down, each
// folder is opened from its parent's open folder without following a link,
// and an open key holds its folder: its values are read and written there,
// whatever has been put at its path since.
//
// A key's values live in "values.txt" in its folder, one line each:
//   name=type:data
// with type "sz" (text) or "dword" (a decimal 32-bit number). In names and
// data "\\" stands for '\\', "\\n" for a line feed, "\\r" for a carriage
// return and "\\=" for '='. The file is replaced as a whole through a
// temporary file and a rename, so a reader never sees half of it.
// Key names, value names and texts are given and read back as internal
// text; folders and the file hold them as UTF-8, converted here and only
// here, so a caller never hands in text it has already converted.
#ifndef VEXO_REGISTRY_STORE_H
#define VEXO_REGISTRY_STORE_H

#include "common/vexo_types.h"

#include <cstddef>

enum REGISTRY_ROOT : INT_S32 {
    REGISTRY_LOCAL_MACHINE = 0,
    REGISTRY_CURRENT_USER = 1,
};

// An open key; closed with registry_close_key.
struct REGISTRY_KEY;

// Opens an existing key; "" opens the root itself. Null when a component is
// refused or the key does not exist.
REGISTRY_KEY* registry_open_key(REGISTRY_ROOT root, const char* path);
// Opens the key, creating it and any missing keys above it.
REGISTRY_KEY* registry_create_key(REGISTRY_ROOT root, const char* path);
// The same below an open key.
REGISTRY_KEY* registry_open_sub_key(const REGISTRY_KEY* key, const char* path);
REGISTRY_KEY* registry_create_sub_key(const REGISTRY_KEY* key, const char* path);
void registry_close_key(REGISTRY_KEY* key);

bool registry_set_string(REGISTRY_KEY* key, const char* name, const char* value);
bool registry_set_dword(REGISTRY_KEY* key, const char* name, INT_U32 value);
// False when the value is missing or of the other type. The text is cut to
// size - 1 characters; *length (when given) receives its full length.
bool registry_query_string(const REGISTRY_KEY* key, const char* name, char* buffer, size_t size,
                           size_t* length = nullptr);
bool registry_query_dword(const REGISTRY_KEY* key, const char* name, INT_U32* value);
// False when there was no such value.
bool registry_delete_value(REGISTRY_KEY* key, const char* name);

// Why the last call above failed when the store itself refused it: a link,
// or an entry of another kind, where it keeps a folder or a file of its own
// ("\"<path>\" is a link, which the registry store does not follow", or
// "... is not a folder"). Empty after a success, and after a failure of the
// system's, which errno names.
const char* registry_refusal();

// Deletes a key with its values; a key that still has sub-keys, or the root
// itself, is not deleted.
bool registry_delete_key(REGISTRY_ROOT root, const char* path);
bool registry_delete_sub_key(const REGISTRY_KEY* key, const char* path);

#endif
