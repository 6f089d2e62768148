/*
 * Reads, writes and resets the design's named resource entries. Each entry reads and writes
 * through a `DATA_DEVICE`, and what it reads depends on `ptm_version()`. Every reader first calls
 * `reset`, so a failed read leaves only the fields read so far. A version below 8 yields the reset
 * entry with nothing read, except for dialogs, which do not check the version. Font entries load
 * their font as soon as they are read, and picture entries fetch their image from
 * `global_image_cache`; `reset` gives both back. The `ptm_min_entry_bytes_*` functions give each
 * kind's smallest stored size for the version being read.
 */
#include "page_tool/resource_info.h"

#include "foundation/owned_text.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "page_tool/design_io.h"

#include <cstring>

const char PTM_FONT_FOLDER[] = "$DATA/fonts";
const char PTM_IMAGE_FOLDER[] = "$DATA/images";

namespace {

const INT_U8 FONT_NOT_LOADED = 255;

// The folder field of a font or picture entry as the version stores it.
bool read_folder(DATA_DEVICE& device, char* folder, INT_S32 v) {
    // Version 16 and later store a fixed field, versions 10 to 15 store a folder record, and older
    // versions store nothing, which leaves the default folder that `reset` put in.
    if (v >= 16) return ptm_read_folder_field(device, folder);
    if (v >= 10) return ptm_read_folder_record(device, folder);
    return true;
}

// Bytes of the folder field in the version being read.
INT_U32 folder_bytes(INT_S32 v) { return v >= 16 ? FOLDER_PATH_SIZE : v >= 10 ? FOLDER_PATH_SIZE + 1 : 0; }

} // namespace

INT_U32 ptm_min_entry_bytes_colour() { return 8; }
// The 8 bytes are the u32 length prefixes of `name` and `file_name` with both strings empty; the
// folder adds its bytes for the version. The `font_id` byte of version 14 and later is not
// counted.
INT_U32 ptm_min_entry_bytes_font() { return 8 + folder_bytes(ptm_version()); }
INT_U32 ptm_min_entry_bytes_image() { return 8 + folder_bytes(ptm_version()); }
INT_U32 ptm_min_entry_bytes_constant() { return 5; }
// Two u32 string lengths (8), four i16 fields (8) and the u32 object count (4) make 20.
INT_U32 ptm_min_entry_bytes_dialog() { return 20; }

WM_PTM_NAMED_INFO::~WM_PTM_NAMED_INFO() { text_free(name); }

void WM_PTM_NAMED_INFO::set_name(const char* text) { ptm_replace_text(&name, text); }

// --- colour ---

WM_PTM_COLOUR_INFO::WM_PTM_COLOUR_INFO() { reset(); }
WM_PTM_COLOUR_INFO::~WM_PTM_COLOUR_INFO() { reset(); }

void WM_PTM_COLOUR_INFO::reset() {
    text_free(name);
    name = nullptr;
    colour = 0xFF000000;
}

bool WM_PTM_COLOUR_INFO::get_from_data_device(DATA_DEVICE& device) {
    reset();
    // Entries before version 8 carry no fields, so the reset entry counts as read.
    if (ptm_version() < 8) return true;
    return ptm_read_string(device, &name) && device.read_uint32(colour);
}

bool WM_PTM_COLOUR_INFO::put_to_data_device(DATA_DEVICE& device) {
    return ptm_write_string(device, name) && device.write_uint32(colour);
}

// --- font ---

WM_PTM_FONT_INFO::WM_PTM_FONT_INFO() : font_id(FONT_NOT_LOADED), file_name(nullptr) { reset(); }
WM_PTM_FONT_INFO::~WM_PTM_FONT_INFO() { reset(); }

void WM_PTM_FONT_INFO::reset() {
    text_free(name);
    name = nullptr;
    text_free(file_name);
    file_name = nullptr;
    // Only a loaded font is unloaded. The constructor sets `font_id` before calling `reset` so
    // that this test never reads an uninitialised value.
    if (font_id != FONT_NOT_LOADED) {
        font_unload(static_cast<INT_S8>(font_id));
        font_id = FONT_NOT_LOADED;
    }
    ptm_set_folder_field(folder, PTM_FONT_FOLDER);
}

void WM_PTM_FONT_INFO::set_file_name(const char* text) { ptm_replace_text(&file_name, text); }
void WM_PTM_FONT_INFO::set_folder(const char* text) { ptm_set_folder_field(folder, text); }

void WM_PTM_FONT_INFO::load() {
    // The requested slot is kept, and `font_id` is marked not loaded until a load succeeds. A name
    // that is not plain therefore leaves 255.
    const INT_U8 requested = font_id;
    font_id = FONT_NOT_LOADED;
    // A name from a design never reaches outside its folder.
    if (!ptm_plain_file_name(file_name)) return;
    // An unknown variable leaves the folder at "$APP" instead of ending the
    // program.
    FOLDER where;
    // An unknown folder text leaves `where` at its default instead of being set.
    if (folder_text_known(folder)) where.set(folder);
    font_id = static_cast<INT_U8>(font_load(file_name, name, static_cast<INT_S8>(requested), &where));
    // A refused requested slot is retried with -1, meaning any slot. A request of 255 becomes -1
    // through the `INT_S8` cast, so it already asks for any slot and is not retried.
    if (requested != FONT_NOT_LOADED && font_id == FONT_NOT_LOADED)
        font_id = static_cast<INT_U8>(font_load(file_name, name, -1, &where));
}

bool WM_PTM_FONT_INFO::get_from_data_device(DATA_DEVICE& device) {
    reset();
    const INT_S32 v = ptm_version();
    if (v < 8) return true;
    if (!ptm_read_string(device, &name) || !ptm_read_string(device, &file_name) || !read_folder(device, folder, v))
        return false;
    INT_U8 requested = FONT_NOT_LOADED;
    // Files before version 14 hold no slot byte and keep 255, which loads into any slot.
    if (v >= 14 && !device.read_uint8(requested)) return false;
    font_id = requested;
    load();
    return true;
}

bool WM_PTM_FONT_INFO::put_to_data_device(DATA_DEVICE& device) {
    return ptm_write_string(device, name) && ptm_write_string(device, file_name) &&
           ptm_write_folder_field(device, folder) && device.write_uint8(font_id);
}

// --- image ---

WM_PTM_IMAGE_INFO::WM_PTM_IMAGE_INFO() : image(nullptr), file_name(nullptr) { reset(); }
WM_PTM_IMAGE_INFO::~WM_PTM_IMAGE_INFO() { reset(); }

namespace {

void give_back(IMAGE** image) {
    // Releases this entry's reference in the cache before the pointer is cleared. The constructor
    // nulls `image` first so that its `reset` releases nothing.
    if (*image) global_image_cache.release(global_image_cache.entry_of(*image));
    *image = nullptr;
}

} // namespace

void WM_PTM_IMAGE_INFO::reset() {
    text_free(name);
    name = nullptr;
    text_free(file_name);
    file_name = nullptr;
    give_back(&image);
    ptm_set_folder_field(folder, PTM_IMAGE_FOLDER);
}

void WM_PTM_IMAGE_INFO::set_file_name(const char* text) { ptm_replace_text(&file_name, text); }
void WM_PTM_IMAGE_INFO::set_folder(const char* text) { ptm_set_folder_field(folder, text); }

void WM_PTM_IMAGE_INFO::fetch() {
    give_back(&image);
    // A name that is not plain, or an unknown folder, leaves the entry with no picture.
    if (!ptm_plain_file_name(file_name) || !folder_text_known(folder)) return;
    image = global_image_cache.get(folder, file_name, -1, -1, 0);
}

bool WM_PTM_IMAGE_INFO::get_from_data_device(DATA_DEVICE& device) {
    reset();
    const INT_S32 v = ptm_version();
    if (v < 8) return true;
    if (!ptm_read_string(device, &name) || !ptm_read_string(device, &file_name) || !read_folder(device, folder, v))
        return false;
    // Only entries that name a file fetch a picture.
    if (file_name) fetch();
    return true;
}

bool WM_PTM_IMAGE_INFO::put_to_data_device(DATA_DEVICE& device) {
    return ptm_write_string(device, name) && ptm_write_string(device, file_name) &&
           ptm_write_folder_field(device, folder);
}

// --- constant ---

WM_PTM_CONSTANT_INFO::WM_PTM_CONSTANT_INFO() : value("") { reset(); }
WM_PTM_CONSTANT_INFO::~WM_PTM_CONSTANT_INFO() { reset(); }

void WM_PTM_CONSTANT_INFO::reset() {
    text_free(name);
    name = nullptr;
    value.set_text(PARAMETER_VALUE, "");
}

bool WM_PTM_CONSTANT_INFO::get_from_data_device(DATA_DEVICE& device) {
    reset();
    const INT_S32 v = ptm_version();
    if (v < 8) return true;
    if (!ptm_read_string(device, &name)) return false;
    // From version 17 on the value has the `PARAMETER`'s own stored form, read only after
    // `ptm_parameter_fits` accepts what is left on the device.
    if (v >= 17) return ptm_parameter_fits(device) && value.get_from_data_device(device);
    INT_U32 number = 0;
    if (!device.read_uint32(number)) return false;
    // Older files store a u32 that is taken as signed, so 0xFFFFFFFF becomes -1.
    value.set_int(PARAMETER_VALUE, static_cast<INT_S32>(number));
    return true;
}

bool WM_PTM_CONSTANT_INFO::put_to_data_device(DATA_DEVICE& device) {
    return ptm_write_string(device, name) && value.put_to_data_device(device);
}

// --- dialog ---

WM_PTM_DIALOG_INFO::WM_PTM_DIALOG_INFO() : title(nullptr), objects(nullptr), object_count(0) { reset(); }
WM_PTM_DIALOG_INFO::~WM_PTM_DIALOG_INFO() { reset(); }

void WM_PTM_DIALOG_INFO::reset() {
    // Frees the objects first; the constructor sets `objects` null and `object_count` to 0 so that
    // this first call has nothing to free.
    set_object_count(0);
    text_free(name);
    name = nullptr;
    text_free(title);
    title = nullptr;
    // An x and y of -1 mean centred; a reset dialog is 200 by 200.
    x = y = -1;
    width = height = 200;
}

void WM_PTM_DIALOG_INFO::set_title(const char* text) { ptm_replace_text(&title, text); }
void WM_PTM_DIALOG_INFO::set_object_count(INT_S32 n) { ptm_set_object_count(&objects, &object_count, n); }
bool WM_PTM_DIALOG_INFO::add_object(PTM_OBJECT_TYPE type) { return ptm_add_object(&objects, &object_count, type); }
bool WM_PTM_DIALOG_INFO::remove_object(INT_S32 index) { return ptm_remove_object(&objects, &object_count, index); }

bool WM_PTM_DIALOG_INFO::get_from_data_device(DATA_DEVICE& device) {
    // The scope object lives for the whole read, including the early returns.
    PTM_READ_SCOPE scope(device);
    reset();
    INT_U32 n = 0;
    if (!ptm_read_string(device, &name) || !ptm_read_string(device, &title) || !device.read_int16(x) ||
        !device.read_int16(y) || !device.read_int16(width) || !device.read_int16(height) ||
        !device.read_uint32(n))
        return false;
    // The u32 count is cast to signed before `ptm_read_objects` takes it.
    return ptm_read_objects(device, &objects, &object_count, static_cast<INT_S32>(n), 0);
}

bool WM_PTM_DIALOG_INFO::put_to_data_device(DATA_DEVICE& device) {
    bool ok = ptm_write_string(device, name) && ptm_write_string(device, title) && device.write_int16(x) &&
              device.write_int16(y) && device.write_int16(width) && device.write_int16(height) &&
              device.write_uint32(static_cast<INT_U32>(object_count));
    // Writing stops at the first object record that fails, and the result is false.
    for (INT_S32 i = 0; ok && i < object_count; ++i) ok = objects[i].write_record(device, 0);
    return ok;
}
