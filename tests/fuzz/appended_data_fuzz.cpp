// Fuzz target: the input is the data appended to a program file. It is read
// and unpacked as the installer does (splash fields, chunks, inflation) into
// "$TEMP", and the input read as a program file of its own gives the ELF
// image end. The unpacked package is removed after each run.
#include "engine/appended_data.h"
#include "engine/database.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "fuzz_app_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

bool write_bytes(const std::string& path, const uint8_t* head, size_t head_size, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = (head_size == 0 || std::fwrite(head, 1, head_size, f) == head_size) &&
              (size == 0 || std::fwrite(data, 1, size, f) == size);
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    data_file_default_buffer_size = DATA_FILE_MIN_BUFFER;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_folder();
    std::error_code error;
    std::string base = (std::filesystem::temp_directory_path(error) / "appended_data_fuzz_XXXXXX").string();
    if (error || !mkdtemp(base.data())) return 0;

    // The ELF magic first, so the values are read in the reversed order.
    static const uint8_t image[] = {0x7F, 'E', 'L', 'F'};
    FOLDER folder;
    if (folder.set_native(base.c_str()) && write_bytes(base + "/program", image, sizeof image, data, size)) {
        std::unique_ptr<DATABASE> db(new DATABASE);
        if (unpack_appended_package(&folder, "program", sizeof image - 1, db.get(), nullptr, nullptr))
            db->data_folder.delete_file("installer.pkg");
        data_file_default_buffer_size = DATA_FILE_MIN_BUFFER;
    }
    if (write_bytes(base + "/elf", nullptr, 0, data, size)) {
        INT_U8 flags = 0;
        INT_S32 offset = 0;
        appended_data_info((base + "/elf").c_str(), &flags, &offset);
    }
    std::filesystem::remove_all(base, error);
    return 0;
}
