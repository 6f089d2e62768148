// Named text values in a small hand-editable text file: each entry is a name
// line followed by an indented value line; empty lines and lines beginning
// with '#' are comments. Cached mode reads the file once into a table sorted
// by name and rewrites the whole file on every change (comments are lost);
// uncached mode scans the file for every lookup and copies it for every
// change (comments are kept). A rewrite is written whole (whole_file.h):
// the file is replaced only once complete.
//
// Failures return false and leave the last error (last_error.h): 256 entry
// not found, 257 file ends after a name line, 4097 blank name, 4098 file
// cannot be opened, 4099 no callback, 4100 out of memory.
#ifndef VEXO_CONFIG_FILE_H
#define VEXO_CONFIG_FILE_H

#include "common/vexo_types.h"
#include "foundation/folder.h"
#include "foundation/ptrarray.h"

#include <string>

class TEXT_FILE;

const INT_S32 CONFIG_NAME_SIZE = 80;
const INT_S32 CONFIG_VALUE_SIZE = 1024;

// Name and value are held by their length, cut to CONFIG_NAME_SIZE - 1 and
// CONFIG_VALUE_SIZE - 1 characters, so a table costs about what its file
// holds.
struct CONFIG_ENTRY {
    // Position in the file when loaded; new entries get the count when added.
    // 32 bits, so that a file of more than 65,535 entries keeps its order.
    INT_U32 index = 0;
    std::string name;
    std::string value;
};

typedef void (*CONFIG_ENTRY_FN)(const char* name, const char* value, PTR_INT_CAST user);

class CONFIG_FILE {
public:
    // Used by get and set; the other operations take a folder argument.
    FOLDER folder;
    // Default "settings" (no extension).
    char file_name[256];
    // Cached table of CONFIG_ENTRY, owned; sorted by name except while saving.
    PTRARRAY entries;
    INT_U8 cached;
    INT_U8 saving_held = 0;
    INT_U8 unsaved = 0;
    // 1 after start_empty; 2 once a store has failed since.
    INT_U8 fresh = 0;

    explicit CONFIG_FILE(const char* name = nullptr, bool cache = false);
    CONFIG_FILE(const CONFIG_FILE&) = delete;
    CONFIG_FILE& operator=(const CONFIG_FILE&) = delete;

    // name null = "settings"; empties the table and sets the mode.
    void init(const char* name, bool cache);
    // The file opens for reading in the folder.
    bool exists(const FOLDER* in_folder);

    // value_out holds CONFIG_VALUE_SIZE bytes.
    bool get_string(const FOLDER* in_folder, const char* name, char* value_out);
    // True whenever the entry exists; out is unchanged when the value does
    // not parse ("%d", or "%X" with hex).
    bool get_int(const FOLDER* in_folder, const char* name, INT_S32* out, bool hex);
    bool get_double(const FOLDER* in_folder, const char* name, double* out);
    // value null = empty; a value keeps only its first line. A name with a
    // line end or a leading '#' is refused (4097).
    bool set_string(const FOLDER* in_folder, const char* name, const char* value);
    // "%d", or "%X" (upper case, no prefix) with hex.
    bool set_int(const FOLDER* in_folder, const char* name, INT_S32 value, bool hex);
    // "%.*f".
    bool set_double(const FOLDER* in_folder, const char* name, double value, INT_S16 precision);
    // Cached: every entry in name order; uncached: in file order.
    bool for_each(const FOLDER* in_folder, CONFIG_ENTRY_FN fn, PTR_INT_CAST user);

    // While held, cached stores change only the table; releasing writes the
    // file once if anything changed, so a writer of many entries rewrites
    // the file once, not once per entry. Uncached stores are not held.
    void hold_saving();
    bool release_saving(const FOLDER* in_folder);
    // Cached: the table starts empty and the file is not read, so the next
    // save replaces the file with only what is stored from now on. A store
    // that fails spoils that save: the old file stays rather than a part of
    // the new one.
    void start_empty();

    // get_string and set_string in the config's own folder.
    bool get(const char* name, char* value_out);
    bool set(const char* name, const char* value);
    // A decimal value's low 8 or 16 bits into the field; false, and the
    // field untouched, when the entry is missing.
    bool get(const FOLDER* in_folder, const char* name, INT_U8* field);
    bool get(const FOLDER* in_folder, const char* name, INT_U16* field);
    bool get(const FOLDER* in_folder, const char* name, INT_S16* field);
    bool get(const char* name, INT_U8* field);
    bool get(const char* name, INT_U16* field);
    bool get(const char* name, INT_S16* field);
    // "%d" in the config's own folder.
    bool set(const char* name, INT_S32 value);

    // One entry from an open file; passed comment lines are copied to copy
    // (each followed by "\n") when it is given. False at the end of the file.
    bool read_entry(TEXT_FILE* file, CONFIG_ENTRY* entry, TEXT_FILE* copy);
    // The whole file into the table, sorted by name.
    bool load(const FOLDER* in_folder, bool missing_is_error);
    // The entry of that name (cached: the table's; uncached: the first in
    // the file) copied into found.
    bool lookup(const FOLDER* in_folder, const char* name, CONFIG_ENTRY* found);
    bool store(const FOLDER* in_folder, const char* name, const char* value);
    // The table back to the file, in file order.
    bool save(const FOLDER* in_folder);
};

#endif
