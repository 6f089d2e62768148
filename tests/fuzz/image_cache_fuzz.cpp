// Fuzz target: a saved image cache list from the input. The first byte
// chooses the reader's byte order (bit 0 set: swap); the list follows it.
// Whatever was read is looked up, copied on write, saved and cleared.
#include "image_cache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class BYTES_DEVICE : public DATA_DEVICE {
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;

    INT_S32 tell() override { return static_cast<INT_S32>(position); }
    void seek(INT_U32 offset, bool from_end) override {
        position = from_end ? static_cast<size_t>(static_cast<INT_U32>(bytes.size()) + offset) : offset;
    }
    INT_S32 read(void* buffer, INT_S32 length) override {
        if (length <= 0 || position >= bytes.size()) return 0;
        size_t n = bytes.size() - position;
        if (n > static_cast<size_t>(length)) n = static_cast<size_t>(length);
        memcpy(buffer, bytes.data() + position, n);
        position += n;
        return static_cast<INT_S32>(n);
    }
    INT_S32 write(const void* buffer, INT_S32 length) override {
        if (length <= 0) return 0;
        if (position + static_cast<size_t>(length) > bytes.size()) bytes.resize(position + static_cast<size_t>(length));
        memcpy(bytes.data() + position, buffer, static_cast<size_t>(length));
        position += static_cast<size_t>(length);
        return length;
    }
};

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
    BYTES_DEVICE in;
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

    BYTES_DEVICE out;
    out.swap_bytes = in.swap_bytes;
    cache.put_to_data_device(out);
    out.position = 0;
    IMAGE_CACHE again;
    again.get_from_data_device(out);
    cache.clear();
    return 0;
}
