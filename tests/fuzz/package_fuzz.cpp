// Fuzz target: a package file from the input is opened every way a reader
// and a writer open it, every entry is extracted, and one entry is replaced.
// Everything happens inside a private temporary folder that is removed after.
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "fuzz_app_folder.h"
#include "foundation/package.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool write_bytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void extract_all(PACKAGE& package, const FOLDER* out) {
    for (INT_S32 i = 0; i < package.entries.count; ++i) {
        const PACKAGE_ENTRY* e = static_cast<const PACKAGE_ENTRY*>(package.entries.items[i]);
        if (!e->name) continue;
        // Entry names are never used as paths here: the destination is ours.
        std::string dest = "entry" + std::to_string(i);
        package.extract(out, dest.c_str(), e->name, nullptr, 0);
    }
}

}  // namespace

// Data files map their buffer at every open: the smallest buffer keeps each
// input cheap, so a run covers hundreds of thousands of inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    data_file_default_buffer_size = DATA_FILE_MIN_BUFFER;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_folder();
    std::error_code error;
    std::string base = (std::filesystem::temp_directory_path(error) / "package_fuzz_XXXXXX").string();
    if (error || !mkdtemp(base.data())) return 0;
    std::string out_path = base + "/out";
    std::filesystem::create_directory(out_path, error);

    FOLDER folder, out;
    if (!error && folder.set_native(base.c_str()) && out.set_native(out_path.c_str()) &&
        write_bytes(base + "/input.pkg", data, size)) {
        // The installer's way: read-only with the directory cached.
        {
            PACKAGE package(&folder, "input.pkg", false, 0, true, true);
            extract_all(package, &out);
        }
        // Lookups on disk, as the install worker does.
        {
            PACKAGE package(&folder, "input.pkg", false, 0, false, true);
            PACKAGE_ENTRY entry;
            package.find_entry("database.bin", &entry);
            package.extract(&out, "plain", "database.bin", nullptr, 0);
        }
        // A writer replacing the first entry and adding one, with and without
        // cache. Huge blocks are skipped only to keep runs fast.
        if (write_bytes(base + "/small.bin", reinterpret_cast<const uint8_t*>("0123456789"), 10)) {
            for (bool cached : {false, true}) {
                PACKAGE package(&folder, "input.pkg", false, 0, cached, false);
                if (!package.file || package.block_size > 65536) continue;
                if (package.root.head && package.root.head->name) {
                    package.pack(&folder, "small.bin", package.root.head->name, true, nullptr, 0);
                }
                package.pack(&folder, "small.bin", "added", true, nullptr, 0);
                package.extract(&out, "added", "added", nullptr, 0);
            }
            PACKAGE package(&folder, "input.pkg", false, 0, true, true);
            extract_all(package, &out);
        }
    }
    std::filesystem::remove_all(base, error);
    return 0;
}
