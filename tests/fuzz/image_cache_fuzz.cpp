// Fuzz target: a saved image cache list from the input. The first byte
// chooses the reader's byte order (bit 0 set: swap); the list follows it.
// Whatever was read is looked up, copied on write, saved and cleared.
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string home_dir;

void remove_home() {
    std::error_code ignored;
    std::filesystem::remove_all(home_dir, ignored);
}

// Old lists carry folder records, whose reading resolves the per-user
// folders: those must lie in a private home, not the real one.
bool private_home() {
    static bool done = [] {
        const char* tmp = getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/image_cache_fuzz_XXXXXX";
        if (!mkdtemp(dir.data())) return false;
        home_dir = dir;
        atexit(remove_home);
        setenv("HOME", dir.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
        return true;
    }();
    return done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24) || !private_home()) return 0;
    MEMORY_DATA_DEVICE in;
    in.swap_bytes = data[0] & 1;
    in.bytes.assign(data + 1, data + size);

    IMAGE_CACHE cache;
    cache.get_from_data_device(in);

    // Every entry read is looked up (never loaded) and made private once.
    for (LLIST_NODE* node = cache.entries.first; node; node = node->next) {
        IMAGE_CACHE_ENTRY* entry = nullptr;
        memcpy(&entry, node->data, sizeof entry);
        if (!entry->name || entry->modified) continue;
        IMAGE* image = cache.get(entry->folder, entry->name, entry->requested_width, entry->requested_height,
                                 IMAGE_CACHE_LOOK_UP_ONLY);
        if (image) {
            cache.make_private(&image);
            cache.release(cache.entry_of(image));
        }
    }

    MEMORY_DATA_DEVICE out;
    out.swap_bytes = in.swap_bytes;
    cache.put_to_data_device(out);
    out.position = 0;
    IMAGE_CACHE again;
    again.get_from_data_device(out);
    cache.clear();
    return 0;
}
