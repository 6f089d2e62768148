// Fuzz target: the input is a "database.bin" entry (byte-order byte first).
// It is packed into a package in a private temporary folder and read the way
// package loading reads it; a database that reads is written back and read
// again.
#include "engine/database.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "foundation/package.h"
#include "foundation/package_data_file.h"
#include "graphics/image_cache.h"
#include "fuzz_app_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool write_bytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void read_entry(FOLDER& folder) {
    PACKAGE package(&folder, "installer.pkg", true, 4096, true, false);
    if (!package.file || !package.pack(&folder, "database.bin", nullptr, false, nullptr, 0)) return;
    PACKAGE_DATA_FILE* file = package.open_data_file("database.bin", 0, 255);
    if (!file) return;
    DATABASE db;
    bool ok = db.get_from_data_device(*file);
    package.close_data_file(&file);
    if (!ok) return;

    MEMORY_DATA_DEVICE out;
    if (!db.put_to_data_device(out)) return;
    out.position = 0;
    DATABASE again;
    again.get_from_data_device(out);
}

} // namespace

// Data files map their buffer at every open: the smallest buffer keeps each
// input cheap, so a run covers hundreds of thousands of inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    data_file_default_buffer_size = DATA_FILE_MIN_BUFFER;
    fuzz_app_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    std::error_code error;
    std::string base = (std::filesystem::temp_directory_path(error) / "database_fuzz_XXXXXX").string();
    if (error || !mkdtemp(base.data())) return 0;
    FOLDER folder;
    if (folder.set_native(base.c_str()) && write_bytes(base + "/database.bin", data, size)) read_entry(folder);
    global_image_cache.clear();
    std::filesystem::remove_all(base, error);
    return 0;
}
