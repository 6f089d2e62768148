// A package entry opened as an ordinary data file: opening extracts the entry
// into a uniquely named copy in "$TEMP" and opens that; closing packs the copy
// back into the package (unless it was opened for reading) and deletes it.
#ifndef VEXO_PACKAGE_DATA_FILE_H
#define VEXO_PACKAGE_DATA_FILE_H

#include "common/vexo_types.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/package.h"

// Made by PACKAGE::open_data_file and closed only by PACKAGE::close_data_file
// (data_file_close), which flushes and closes the copy before the destructor
// packs it. The package must outlive the object.
class PACKAGE_DATA_FILE : public DATA_FILE {
public:
    PACKAGE* owner;
    FOLDER temp_folder;
    // The unique name of the temporary copy.
    char temp_name[256];
    // At most 255 characters.
    char entry_name[256];
    // Opened in mode 0: nothing is packed back.
    INT_U8 read_only;

    PACKAGE_DATA_FILE(PACKAGE* owner, const char* entry_name, bool read_only);
    // Packs the copy back unless read-only, then deletes it.
    ~PACKAGE_DATA_FILE() override;

    PACKAGE_DATA_FILE(const PACKAGE_DATA_FILE&) = delete;
    PACKAGE_DATA_FILE& operator=(const PACKAGE_DATA_FILE&) = delete;
};

#endif
