// Fuzz target: the input is a skin file (byte-order byte first), read as the
// skin reader reads it; a skin that reads is written back and read again.
#include "controls/button.h"
#include "controls/dialog.h"
#include "engine/database.h"
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"
#include "wizard/skin.h"
#include "fuzz_app_folder.h"

#include <cstdint>
#include <vector>

namespace {

// The globals a skin sets let go of their cached pictures before the cache
// is emptied for the next input.
void release_globals() {
    for (WM_STYLE_SET* s : {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style})
        s->set_defaults();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 22)) return 0;
    fuzz_app_folder();
    {
        DATABASE db;
        MEMORY_DATA_DEVICE in(std::vector<unsigned char>(data + 1, data + size));
        in.swap_bytes = data[0] != 0;
        if (read_skin(&db, &in)) {
            MEMORY_DATA_DEVICE out;
            out.swap_bytes = in.swap_bytes;
            if (write_skin(&db, &out)) {
                out.position = 0;
                DATABASE again;
                read_skin(&again, &out);
            }
        }
    }
    release_globals();
    global_image_cache.clear();
    return 0;
}
