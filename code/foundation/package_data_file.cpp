// Package entries as data files, through a temporary copy in "$TEMP".
#include "foundation/package_data_file.h"

#include "foundation/last_error.h"

#include <cstring>
#include <new>

PACKAGE_DATA_FILE::PACKAGE_DATA_FILE(PACKAGE* package, const char* name, bool ro)
    : DATA_FILE(-1), owner(package), read_only(ro ? 1 : 0) {
    temp_folder.set("$TEMP");
    temp_name[0] = 0;
    entry_name[0] = 0;
    if (name) {
        strncpy(entry_name, name, sizeof entry_name - 1);
        entry_name[sizeof entry_name - 1] = 0;
    }
}

PACKAGE_DATA_FILE::~PACKAGE_DATA_FILE() {
    if (owner && !read_only) owner->pack(&temp_folder, temp_name, entry_name, true, nullptr, 0);
    if (temp_name[0]) temp_folder.delete_file(temp_name);
}

PACKAGE_DATA_FILE* PACKAGE::open_data_file(const char* entry_name, INT_S32 mode, INT_U8 order) {
    // Writes to a read-only package could never be packed back at close, so
    // a writable entry of one is refused here rather than lost later.
    if (read_only && mode != 0) {
        set_last_error(ERROR_PACKAGE_OPEN_APPEND, file_name.c_str());
        report_last_error("code/package", 172);
        return nullptr;
    }
    PACKAGE_DATA_FILE* data = new (std::nothrow) PACKAGE_DATA_FILE(this, entry_name, mode == 0);
    if (!data) return nullptr;
    if (!data->temp_folder.make_unique_name(data->temp_name, sizeof data->temp_name, ".tmp")) {
        data->owner = nullptr;
        delete data;
        return nullptr;
    }

    PACKAGE_ENTRY entry;
    bool found = file && root.first_entry != 0 && find_entry(data->entry_name, &entry);
    bool extracted = found && extract(&data->temp_folder, data->temp_name, data->entry_name, nullptr, 0);
    // The unique name is reserved by an empty file; a missing entry must not
    // open for reading as an empty one, and an entry that exists but cannot
    // be copied out must not be updated from a partial copy.
    bool usable = extracted || mode == 1 || (mode == 2 && !found);
    bool opened = usable && data_file_open_into(&data->temp_folder, data->temp_name, mode, order, data, false);
    if (!opened) {
        if (found && !extracted) data->owner = nullptr;
        data->temp_folder.delete_file(data->temp_name);
        delete data;
        return nullptr;
    }
    return data;
}

void PACKAGE::close_data_file(PACKAGE_DATA_FILE** data) {
    if (!data || !*data) return;
    DATA_FILE* file_part = *data;
    data_file_close(&file_part);
    *data = nullptr;
}
