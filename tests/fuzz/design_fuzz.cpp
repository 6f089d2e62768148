// Fuzz target: the input is a design file (byte-order byte first). It is
// loaded from a private temporary folder; a design that loads is written
// back and its record read again. Pictures are not loaded from disk and no
// font system runs, so a design's file names touch nothing.
#include "foundation/folder.h"
#include "fuzz_app_folder.h"
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"
#include "page_tool/app_info.h"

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

void read_design(FOLDER& folder) {
    WM_PTM_APP_INFO app;
    INT_U8 flag = 0;
    if (!app.load(&folder, "design.bin", &flag)) return;
    MEMORY_DATA_DEVICE out;
    if (!app.put_to_data_device(out)) return;
    out.position = 0;
    ptm_design_version = PTM_DESIGN_VERSION;
    app.get_from_data_device(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_folder();
    if (size > (1u << 22)) return 0;
    image_cache_loader = nullptr;
    std::error_code error;
    std::string base = (std::filesystem::temp_directory_path(error) / "design_fuzz_XXXXXX").string();
    if (error || !mkdtemp(base.data())) return 0;
    FOLDER folder;
    if (folder.set_native(base.c_str()) && write_bytes(base + "/design.bin", data, size)) read_design(folder);
    global_image_cache.clear();
    std::filesystem::remove_all(base, error);
    return 0;
}
