#include "engine/installer_index.h"

#include "engine/database.h"
#include "foundation/data_file.h"

const char* const INSTALLER_INDEX_NAME = "installer.idx";

bool load_installer_index(DATABASE* database) {
    if (!database) return false;
    DATA_FILE* file = data_file_open(&database->data_folder, INSTALLER_INDEX_NAME, DATA_FILE_READ,
                                     DATA_FILE_ORDER_BYTE, false);
    if (!file) return false;
    bool ok = database->get_from_data_device(*file);
    file->error = ok ? 0 : 1;
    data_file_close(&file);
    return ok;
}

bool save_installer_index(DATABASE* database) {
    if (!database) return false;
    DATA_FILE* file = data_file_open(&database->data_folder, INSTALLER_INDEX_NAME, DATA_FILE_WRITE,
                                     DATA_FILE_ORDER_BYTE, false);
    if (!file) return false;
    bool ok = database->put_to_data_device(*file);
    file->error = ok ? 0 : 1;
    // A short write (a full disk) shows only when the buffer goes out.
    if (!data_file_close(&file)) ok = false;
    // A half-written index would read as a damaged database later.
    if (!ok) database->data_folder.delete_file(INSTALLER_INDEX_NAME);
    return ok;
}
