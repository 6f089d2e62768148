/*
 * Implements a design's pages and areas and their stored forms. An area owns a new[] array of
 * pages, and a page owns a new[] array of object records. reset empties each array through its
 * count setter and frees the owned name. Both readers reset first, then read fields in stored
 * order, branching on ptm_version for older files. The page array is sized from the stored count
 * only after ptm_count_fits accepts it. A page's background is stored as a position in the
 * registered design's image list, so that list must already be read when pages are read.
 */
#include "page_tool/area_info.h"

#include "foundation/owned_text.h"
#include "foundation/utilities.h"
#include "page_tool/app_info.h"
#include "page_tool/design_io.h"
#include "page_tool/value_array.h"

#include <cstdio>

// --- page ---

WM_PTM_PAGE_INFO::WM_PTM_PAGE_INFO()
    : page_id(0), name(nullptr), background_image(nullptr), page_setting(0), objects(nullptr), object_count(0) {
    // The initialiser list nulls what reset frees, so reset on a new page frees nothing.
    reset();
}

WM_PTM_PAGE_INFO::~WM_PTM_PAGE_INFO() { reset(); }

// background_image is only dropped, never deleted, because the design's image list owns the entry.
void WM_PTM_PAGE_INFO::reset() {
    set_object_count(0);
    text_free(name);
    name = nullptr;
    background_image = nullptr;
    page_setting = 0;
}

void WM_PTM_PAGE_INFO::set_name(const char* text) { ptm_replace_text(&name, text); }
bool WM_PTM_PAGE_INFO::add_object(PTM_OBJECT_TYPE type) { return ptm_add_object(&objects, &object_count, type); }
bool WM_PTM_PAGE_INFO::remove_object(INT_S32 index) { return ptm_remove_object(&objects, &object_count, index); }
void WM_PTM_PAGE_INFO::set_object_count(INT_S32 n) { ptm_set_object_count(&objects, &object_count, n); }

void WM_PTM_PAGE_INFO::copy_objects(const WM_PTM_PAGE_INFO& other) {
    // Copying onto itself returns early; otherwise the array is resized to the source's count and
    // filled record by record.
    if (&other == this) return;
    set_object_count(other.object_count);
    for (INT_S32 i = 0; i < object_count; ++i) objects[i].copy_from(other.objects[i]);
}

void WM_PTM_PAGE_INFO::move_from(WM_PTM_PAGE_INFO& other) {
    if (&other == this) return;
    // reset frees this page's own objects and name before other's pointers overwrite them.
    reset();
    page_id = other.page_id;
    name = other.name;
    background_image = other.background_image;
    page_setting = other.page_setting;
    // The title is copied as text rather than taken over; other keeps its title, page_id and
    // background pointer.
    title.set(other.title.text);
    objects = other.objects;
    object_count = other.object_count;
    other.name = nullptr;
    other.objects = nullptr;
    other.object_count = 0;
}

void WM_PTM_PAGE_INFO::set_background_image_file(const char* file_name) {
    // Cleared first, so every early return leaves the page without a background.
    background_image = nullptr;
    WM_PTM_APP_INFO* app = ptm_app_info;
    // This needs a registered design. A null or empty name, or a failed add, leaves no background.
    if (!file_name || !*file_name || !app || !app->add_image()) return;
    // add_image appends, so the new entry is in the last slot.
    WM_PTM_IMAGE_INFO* entry = app->images[app->image_count - 1];
    char entry_name[32];
    // The id is written in hex: page_id 255 gives "Page ff". The buffer holds "Page " plus eight
    // hex digits.
    snprintf(entry_name, sizeof entry_name, "Page %x", page_id);
    entry->set_name(entry_name);
    entry->set_file_name(file_name);
    background_image = entry;
}

bool WM_PTM_PAGE_INFO::put_to_data_device(DATA_DEVICE& device) {
    // A background that is not in the design's images, or a missing design, is stored as -1.
    INT_S32 position = -1;
    WM_PTM_APP_INFO* app = ptm_app_info;
    if (app && background_image) {
        for (INT_S32 i = 0; i < app->image_count; ++i) {
            if (app->images[i] == background_image) {
                position = i;
                break;
            }
        }
    }
    bool ok = device.write_uint32(page_id) && ptm_write_string(device, name) && device.write_int32(position) &&
              device.write_uint32(page_setting) && title.put_to_data_device(device) &&
              device.write_int32(object_count);
    // The loop stops at the first failed write, and the result reports it.
    for (INT_S32 i = 0; ok && i < object_count; ++i) ok = objects[i].write_record(device, 0);
    return ok;
}

bool WM_PTM_PAGE_INFO::get_from_data_device(DATA_DEVICE& device) {
    PTM_READ_SCOPE scope(device);
    const INT_S32 v = ptm_version();
    reset();
    if (!device.read_uint32(page_id) || !ptm_read_string(device, &name)) return false;
    // Files up to version 16 store a file name and no page_setting. The name becomes a new picture
    // entry in the registered design.
    if (v <= 16) {
        char* file_name = nullptr;
        if (!ptm_read_string(device, &file_name)) return false;
        set_background_image_file(file_name);
        text_free(file_name);
    } else {
        INT_S32 position = -1;
        if (!device.read_int32(position) || !device.read_uint32(page_setting)) return false;
        WM_PTM_APP_INFO* app = ptm_app_info;
        // A position outside the current image list leaves the background null without failing the
        // read.
        if (app && position >= 0 && position < app->image_count) background_image = app->images[position];
        // Versions 17 to 25 store no title, so it keeps its earlier text.
        if (v >= 26 && !ptm_read_text(device, title)) return false;
    }
    INT_S32 n = 0;
    if (!device.read_int32(n)) return false;
    return ptm_read_objects(device, &objects, &object_count, n, 0);
}

// --- area ---

WM_PTM_AREA_INFO::WM_PTM_AREA_INFO() : name(nullptr), pages(nullptr), page_count(0) { reset(); }

WM_PTM_AREA_INFO::~WM_PTM_AREA_INFO() { reset(); }

// The defaults are an 800x600 area at the origin with user_value -1.
void WM_PTM_AREA_INFO::reset() {
    set_page_count(0);
    text_free(name);
    name = nullptr;
    x = y = 0;
    width = 800;
    height = 600;
    user_value = -1;
}

void WM_PTM_AREA_INFO::set_name(const char* text) { ptm_replace_text(&name, text); }

void WM_PTM_AREA_INFO::set_page_count(INT_S32 n) { ptm_array_set_count(&pages, &page_count, n); }

bool WM_PTM_AREA_INFO::add_page() {
    if (!ptm_array_add(&pages, &page_count)) return false;
    WM_PTM_PAGE_INFO& page = pages[page_count - 1];
    char text[32];
    // The page is named by its 1-based position after the add, so an area's third page is "Page
    // 3". After a removal, an add can repeat an existing name: with three pages, removing one and
    // adding one gives a second "Page 3".
    snprintf(text, sizeof text, "Page %d", page_count);
    page.set_name(text);
    page.page_id = unique_time_value();
    return true;
}

bool WM_PTM_AREA_INFO::remove_page(INT_S32 index) { return ptm_array_remove(&pages, &page_count, index); }

void WM_PTM_AREA_INFO::move_from(WM_PTM_AREA_INFO& other) {
    if (&other == this) return;
    // reset frees this area's pages before other's array replaces them.
    reset();
    name = other.name;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    user_value = other.user_value;
    pages = other.pages;
    page_count = other.page_count;
    other.name = nullptr;
    other.pages = nullptr;
    other.page_count = 0;
}

bool WM_PTM_AREA_INFO::put_to_data_device(DATA_DEVICE& device) {
    bool ok = ptm_write_string(device, name) && device.write_int16(x) && device.write_int16(y) &&
              device.write_int16(width) && device.write_int16(height) && device.write_int32(user_value) &&
              device.write_int32(page_count);
    for (INT_S32 i = 0; ok && i < page_count; ++i) ok = pages[i].put_to_data_device(device);
    return ok;
}

bool WM_PTM_AREA_INFO::get_from_data_device(DATA_DEVICE& device) {
    PTM_READ_SCOPE scope(device);
    const INT_S32 v = ptm_version();
    reset();
    INT_S32 n = 0;
    if (!ptm_read_string(device, &name) || !device.read_int16(x) || !device.read_int16(y) ||
        !device.read_int16(width) || !device.read_int16(height) || !device.read_int32(user_value) ||
        !device.read_int32(n))
        return false;
    // The count is checked against the minimum bytes per page before any array is allocated.
    if (!ptm_count_fits(device, n, PTM_PAGE_MIN_BYTES)) return false;
    set_page_count(n);
    // If the setter could not grow the array to n, that is reported as a device error.
    if (page_count != n) {
        device.error = 1;
        return false;
    }
    PTM_PENDING_RECORDS pending(device, n, PTM_PAGE_MIN_BYTES);
    for (INT_S32 i = 0; i < n; ++i) {
        pending.begin_next();
        if (!pages[i].get_from_data_device(device)) return false;
    }
    // Versions 8 through 17 end each area with two bytes that are read and dropped.
    if (v >= 8 && v <= 17) {
        INT_U8 ignored = 0;
        if (!device.read_uint8(ignored) || !device.read_uint8(ignored)) return false;
    }
    return true;
}
