// Adding, removing, sizing, emptying, sorting and searching the lists of a
// design.
#include "page_tool/app_info.h"
#include "page_tool/value_array.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// These overloads let the templated sort and search read the name of either entry kind.
const char* name_of(const WM_PTM_NAMED_INFO* entry) { return entry->name; }
const char* name_of(const WM_STYLE_SET* entry) { return entry->name; }

// A null name compares as the empty text, so unnamed entries sort first and a null search name
// matches an empty name.
int compare_names(const char* a, const char* b) {
    return strcmp(a ? a : "", b ? b : "");  // strcmp compares as unsigned char
}

// Deletes every entry, frees the array, then leaves a null list and a count of 0.
template <typename T>
void delete_entries(T*** list, INT_S32* count) {
    for (INT_S32 i = 0; i < *count; ++i) delete (*list)[i];
    free(*list);
    *list = nullptr;
    *count = 0;
}

// Appends a default entry named from format and the new count.
template <typename T>
bool add_entry(T*** list, INT_S32* count, const char* format) {
    // Grows the array by one slot. If this fails, the old array and count stand. If creating the
    // entry fails instead, the array keeps its extra slot but the count does not grow.
    T** grown = static_cast<T**>(realloc(*list, sizeof(T*) * (static_cast<size_t>(*count) + 1)));
    if (!grown) return false;
    *list = grown;
    T* entry = new (std::nothrow) T();
    if (!entry) return false;
    grown[*count] = entry;
    // A default name is given only when the new entry has none. For example, with two fonts and
    // "Font %d", the name is "Font 3".
    if (!entry->name) {
        // Default names are at most 19 characters.
        char text[32];
        snprintf(text, sizeof text, format, *count + 1);
        // Cuts the name to 19 characters, whatever the format produced.
        text[19] = 0;
        entry->set_name(text);
    }
    ++*count;
    return true;
}

template <typename T>
bool remove_entry(T** list, INT_S32* count, INT_S32 index) {
    // An index out of range changes nothing.
    if (index < 0 || index >= *count) return false;
    delete list[index];
    // Later entries move down one place to keep their order, and the freed last slot is cleared.
    for (INT_S32 i = index; i + 1 < *count; ++i) list[i] = list[i + 1];
    list[*count - 1] = nullptr;
    --*count;
    return true;
}

// n default entries without names; fewer (the count tells) without memory.
template <typename T>
void set_entry_count(T*** list, INT_S32* count, INT_S32 n) {
    // Old entries go first. If calloc or new fails, the count holds the number of entries actually
    // made.
    delete_entries(list, count);
    if (n <= 0) return;
    *list = static_cast<T**>(calloc(static_cast<size_t>(n), sizeof(T*)));
    if (!*list) return;
    for (INT_S32 i = 0; i < n; ++i) {
        T* entry = new (std::nothrow) T();
        if (!entry) return;
        (*list)[i] = entry;
        ++*count;
    }
}

template <typename T>
void sort_entries(T** list, INT_S32 count) {
    // Sorts by compare_names, the same order find_entry's binary search relies on.
    if (count > 1)
        std::sort(list, list + count,
                  [](const T* a, const T* b) { return compare_names(name_of(a), name_of(b)) < 0; });
}

template <typename T>
T* find_entry(T** list, INT_S32 count, const char* name, INT_S32* position) {
    // Binary search that assumes the list is sorted by compare_names. If names repeat, any one of
    // them may be found. position receives the index, or -1 when nothing is found.
    INT_S32 low = 0, high = count - 1;
    while (low <= high) {
        // Computing the midpoint this way keeps low + high from overflowing.
        INT_S32 mid = low + (high - low) / 2;
        int c = compare_names(name, name_of(list[mid]));
        if (c == 0) {
            if (position) *position = mid;
            return list[mid];
        }
        if (c < 0) high = mid - 1;
        else low = mid + 1;
    }
    if (position) *position = -1;
    return nullptr;
}

} // namespace

int ptm_compare_entry_names(const WM_PTM_NAMED_INFO* a, const WM_PTM_NAMED_INFO* b) {
    return compare_names(a->name, b->name);
}

int ptm_compare_style_set_names(const WM_STYLE_SET* a, const WM_STYLE_SET* b) {
    return compare_names(a->name, b->name);
}

// Linear scan that returns the first font with the id. A null app, or no match, gives null.
const char* ptm_font_file_by_id(INT_U8 font_id, WM_PTM_APP_INFO* app) {
    if (!app) return nullptr;
    for (INT_S32 i = 0; i < app->font_count; ++i)
        if (app->fonts[i]->font_id == font_id) return app->fonts[i]->file_name;
    return nullptr;
}

// --- references into the lists ---

void WM_PTM_APP_INFO::forget_style_set(const WM_STYLE_SET* set, bool all) {
    // Passes set and all to each object on every page of every area, then to each object of every
    // dialog.
    for (INT_S32 a = 0; a < area_count; ++a)
        for (INT_S32 p = 0; p < areas[a].page_count; ++p) {
            WM_PTM_PAGE_INFO& page = areas[a].pages[p];
            for (INT_S32 o = 0; o < page.object_count; ++o) page.objects[o].forget_style_set(set, all);
        }
    for (INT_S32 d = 0; d < dialog_count; ++d)
        for (INT_S32 o = 0; o < dialogs[d]->object_count; ++o) dialogs[d]->objects[o].forget_style_set(set, all);
}

void WM_PTM_APP_INFO::forget_image(const WM_PTM_IMAGE_INFO* image, bool all) {
    for (INT_S32 a = 0; a < area_count; ++a)
        for (INT_S32 p = 0; p < areas[a].page_count; ++p) {
            WM_PTM_PAGE_INFO& page = areas[a].pages[p];
            // A page background is cleared when all is set or when it points at image.
            if (page.background_image && (all || page.background_image == image)) page.background_image = nullptr;
            for (INT_S32 o = 0; o < page.object_count; ++o) page.objects[o].forget_image(image, all);
        }
    for (INT_S32 d = 0; d < dialog_count; ++d)
        for (INT_S32 o = 0; o < dialogs[d]->object_count; ++o) dialogs[d]->objects[o].forget_image(image, all);
}

// --- areas ---

bool WM_PTM_APP_INFO::add_area() {
    // Areas are held by value in a growable array. The default name uses the new count, so the
    // third area becomes "Area 3".
    if (!ptm_array_add(&areas, &area_count)) return false;
    WM_PTM_AREA_INFO& area = areas[area_count - 1];
    if (!area.name) {
        char text[32];
        snprintf(text, sizeof text, "Area %d", area_count);
        area.set_name(text);
    }
    return true;
}

bool WM_PTM_APP_INFO::remove_area(INT_S32 index) { return ptm_array_remove(&areas, &area_count, index); }
void WM_PTM_APP_INFO::set_area_count(INT_S32 n) { ptm_array_set_count(&areas, &area_count, n); }
// Emptying means setting the count to zero.
void WM_PTM_APP_INFO::clear_areas() { ptm_array_set_count(&areas, &area_count, 0); }

// --- the pointer lists ---

bool WM_PTM_APP_INFO::add_style_set() { return add_entry(&style_sets, &style_set_count, "Style Set %d"); }
// Each list gets its own default-name format for add_entry.
bool WM_PTM_APP_INFO::add_font() { return add_entry(&fonts, &font_count, "Font %d"); }
bool WM_PTM_APP_INFO::add_colour() { return add_entry(&colours, &colour_count, "Colour %d"); }
bool WM_PTM_APP_INFO::add_image() { return add_entry(&images, &image_count, "Image %d"); }
bool WM_PTM_APP_INFO::add_constant() { return add_entry(&constants, &constant_count, "Constant %d"); }
bool WM_PTM_APP_INFO::add_dialog() { return add_entry(&dialogs, &dialog_count, "Dialog %d"); }

// The range is checked here because forget_style_set runs before remove_entry can refuse.
// References are cleared before the entry is deleted.
bool WM_PTM_APP_INFO::remove_style_set(INT_S32 index) {
    if (index < 0 || index >= style_set_count) return false;
    forget_style_set(style_sets[index], false);
    return remove_entry(style_sets, &style_set_count, index);
}

// These lists are removed from without any reference walk.
bool WM_PTM_APP_INFO::remove_font(INT_S32 index) { return remove_entry(fonts, &font_count, index); }
bool WM_PTM_APP_INFO::remove_colour(INT_S32 index) { return remove_entry(colours, &colour_count, index); }

// As with style sets, references to the image are cleared before it is deleted.
bool WM_PTM_APP_INFO::remove_image(INT_S32 index) {
    if (index < 0 || index >= image_count) return false;
    forget_image(images[index], false);
    return remove_entry(images, &image_count, index);
}

bool WM_PTM_APP_INFO::remove_constant(INT_S32 index) { return remove_entry(constants, &constant_count, index); }
bool WM_PTM_APP_INFO::remove_dialog(INT_S32 index) { return remove_entry(dialogs, &dialog_count, index); }

// References to every current set are cleared before any of them is deleted.
void WM_PTM_APP_INFO::set_style_set_count(INT_S32 n) {
    for (INT_S32 i = 0; i < style_set_count; ++i) forget_style_set(style_sets[i], false);
    set_entry_count(&style_sets, &style_set_count, n);
}

void WM_PTM_APP_INFO::set_font_count(INT_S32 n) { set_entry_count(&fonts, &font_count, n); }
void WM_PTM_APP_INFO::set_colour_count(INT_S32 n) { set_entry_count(&colours, &colour_count, n); }

// References to every current image are cleared before the list is rebuilt.
void WM_PTM_APP_INFO::set_image_count(INT_S32 n) {
    for (INT_S32 i = 0; i < image_count; ++i) forget_image(images[i], false);
    set_entry_count(&images, &image_count, n);
}

void WM_PTM_APP_INFO::set_constant_count(INT_S32 n) { set_entry_count(&constants, &constant_count, n); }
void WM_PTM_APP_INFO::set_dialog_count(INT_S32 n) { set_entry_count(&dialogs, &dialog_count, n); }

void WM_PTM_APP_INFO::clear_style_sets() { set_style_set_count(0); }
// Fonts, colours, constants and dialogs are deleted directly. Style sets and images go through
// their count setters, which clear references first.
void WM_PTM_APP_INFO::clear_fonts() { delete_entries(&fonts, &font_count); }
void WM_PTM_APP_INFO::clear_colours() { delete_entries(&colours, &colour_count); }
void WM_PTM_APP_INFO::clear_images() { set_image_count(0); }
void WM_PTM_APP_INFO::clear_constants() { delete_entries(&constants, &constant_count); }
void WM_PTM_APP_INFO::clear_dialogs() { delete_entries(&dialogs, &dialog_count); }

// Sorting keeps find_* usable. Dialogs have no sort or find here.
void WM_PTM_APP_INFO::sort_style_sets() { sort_entries(style_sets, style_set_count); }
void WM_PTM_APP_INFO::sort_fonts() { sort_entries(fonts, font_count); }
void WM_PTM_APP_INFO::sort_colours() { sort_entries(colours, colour_count); }
void WM_PTM_APP_INFO::sort_images() { sort_entries(images, image_count); }
void WM_PTM_APP_INFO::sort_constants() { sort_entries(constants, constant_count); }

// Valid only after sort_style_sets; ptm_font_id_by_name, for example, sorts fonts right before
// find_font.
WM_STYLE_SET* WM_PTM_APP_INFO::find_style_set(const char* name, INT_S32* position) {
    return find_entry(style_sets, style_set_count, name, position);
}
WM_PTM_FONT_INFO* WM_PTM_APP_INFO::find_font(const char* name, INT_S32* position) {
    return find_entry(fonts, font_count, name, position);
}
WM_PTM_COLOUR_INFO* WM_PTM_APP_INFO::find_colour(const char* name, INT_S32* position) {
    return find_entry(colours, colour_count, name, position);
}
WM_PTM_IMAGE_INFO* WM_PTM_APP_INFO::find_image(const char* name, INT_S32* position) {
    return find_entry(images, image_count, name, position);
}
WM_PTM_CONSTANT_INFO* WM_PTM_APP_INFO::find_constant(const char* name, INT_S32* position) {
    return find_entry(constants, constant_count, name, position);
}
