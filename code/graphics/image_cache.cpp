/*
 * Keeps a process-wide list of pictures keyed by folder text, name and requested size, so repeated
 * requests share one IMAGE and count references to it. get turns a folder into text, and get_keyed
 * looks for a matching entry newest-first. Failing a match, it copies or scales a native-size
 * entry already in memory, or loads through image_cache_loader. Each entry's image points back to
 * it through cache_entry, which append sets and freeing clears. resize and make_private move the
 * caller to an entry of its own before pixels change whenever the entry is shared or is the native
 * copy. The list can be written to and read back from a DATA_DEVICE, leaving out modified and
 * purged entries.
 */
#include "graphics/image_cache.h"

#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "graphics/image_file.h"
#include "graphics/raw_image.h"

#include <cstring>
#include <new>
#include <string>

// load_picture goes through this pointer and treats a null loader as a failed load.
IMAGE_CACHE_LOADER image_cache_loader = image_file_load;
// Built before, and so destroyed after, every other global: global style
// sets give their pictures back to it when they are destroyed at exit.
IMAGE_CACHE global_image_cache __attribute__((init_priority(101)));

namespace {

// Each node stores the entry pointer that append inserted.
IMAGE_CACHE_ENTRY* entry_at(const LLIST_NODE* node) { return static_cast<IMAGE_CACHE_ENTRY*>(stored_pointer(node)); }

// Text and the zeros after it; false when it does not fit.
bool store_folder_text(char* field, const char* text) {
    // A null text counts as empty and gives an all-zero field. On false the field is left
    // untouched, and a text of IMAGE_CACHE_FOLDER_SIZE-1 characters still fits with its
    // terminator.
    size_t n = text ? strlen(text) : 0;
    if (n >= static_cast<size_t>(IMAGE_CACHE_FOLDER_SIZE)) return false;
    memset(field, 0, IMAGE_CACHE_FOLDER_SIZE);
    if (n > 0) memcpy(field, text, n);
    return true;
}

bool same_picture(const IMAGE_CACHE_ENTRY* entry, const char* folder_text, const char* name) {
    // Entries or requests without a name never match; folders match only as equal text.
    return entry->name && name && strcmp(entry->name, name) == 0 && strcmp(entry->folder, folder_text) == 0;
}

void copy_pixels(IMAGE& target, const IMAGE& source) {
    // The target takes the source's size even when the source is empty or failed. Pixels are
    // copied only when both buffers exist.
    target.set_size(source.width, source.height);
    if (source.pixels && target.pixels)
        target.blit(&source, 0, 0, 0, 0, source.width, source.height, BLIT_COPY);
}

bool load_picture(IMAGE* image, FOLDER* folder, const char* name, INT_S16 width, INT_S16 height) {
    return image_cache_loader && name && image_cache_loader(image, folder, name, width, height);
}

// Scaling filters unless no_filter is nonzero.
bool scale_filter() { return no_filter == 0; }

// A new entry of the same picture, held once, without its pixels.
IMAGE_CACHE_ENTRY* entry_like(const IMAGE_CACHE_ENTRY* source) {
    IMAGE_CACHE_ENTRY* entry = new (std::nothrow) IMAGE_CACHE_ENTRY;
    if (!entry) return nullptr;
    memcpy(entry->folder, source->folder, sizeof entry->folder);
    if (source->name) {
        entry->name = text_copy(source->name);
        if (!entry->name) {
            delete entry;
            return nullptr;
        }
    }
    entry->requested_width = source->requested_width;
    entry->requested_height = source->requested_height;
    entry->native_width = source->native_width;
    entry->native_height = source->native_height;
    // Modified and purge flags carry over, so the copy is treated like its source by lookups and
    // by saving.
    entry->modified = source->modified;
    entry->delete_when_unreferenced = source->delete_when_unreferenced;
    entry->reference_count = 1;
    return entry;
}

// copy_pixels then scale, without the full-size copy in between. An empty
// picture stays empty rather than becoming a blank one.
void copy_scaled(IMAGE& target, const IMAGE& source, INT_S16 width, INT_S16 height) {
    if (source.width > 0 && source.height > 0)
        target.scale_from(source, width, height, scale_filter());
    else
        copy_pixels(target, source);
}

} // namespace

// --- entries ---

IMAGE_CACHE_ENTRY::IMAGE_CACHE_ENTRY() { memset(folder, 0, sizeof folder); }

// The back link is cleared because the image no longer belongs to any entry.
IMAGE_CACHE_ENTRY::~IMAGE_CACHE_ENTRY() {
    text_free(name);
    image.cache_entry = nullptr;
}

bool IMAGE_CACHE_ENTRY::is_native_size() const {
    // An entry requested at -1×-1 counts as native here only if its native size is also -1×-1.
    return requested_width == native_width && requested_height == native_height;
}

// --- the cache ---

IMAGE_CACHE::IMAGE_CACHE() = default;

// Frees every entry whatever its reference count.
IMAGE_CACHE::~IMAGE_CACHE() { clear(); }

bool IMAGE_CACHE::append(IMAGE_CACHE_ENTRY* entry) {
    // A cursor left by a walk would put the entry in the middle.
    entries.cursor = nullptr;
    entry->image.cache_entry = entry;
    // On false the entry has already been deleted, so callers return without touching it.
    if (entries.insert(entry)) return true;
    // No node for it: a fresh entry that nobody refers to yet is dropped.
    delete entry;
    return false;
}

void IMAGE_CACHE::free_entry(IMAGE_CACHE_ENTRY* entry) {
    // Pointers not found in the list are ignored rather than deleted.
    if (!entry || !entries.remove(entry)) return;
    entry->image.cache_entry = nullptr;
    delete entry;
}

IMAGE_CACHE_ENTRY* IMAGE_CACHE::copy_entry(IMAGE_CACHE_ENTRY* source) {
    IMAGE_CACHE_ENTRY* entry = entry_like(source);
    // Full-size copy of the pixels into an entry from entry_like, held once by the caller.
    if (entry) copy_pixels(entry->image, source->image);
    return entry;
}

IMAGE* IMAGE_CACHE::get(FOLDER* folder, const char* name, INT_S16 width, INT_S16 height, INT_U8 flags) {
    char text[FOLDER_PATH_SIZE];
    memset(text, 0, sizeof text);
    // The folder's portable path, forced to end in a zero, is the key. A null folder is keyed as
    // "$APP". The FOLDER itself is passed on so a load needs no resolving from text.
    if (folder) {
        folder->get_portable_path(text);
        text[sizeof text - 1] = 0;
    } else {
        strcpy(text, "$APP");
    }
    return get_keyed(text, folder, name, width, height, flags);
}

IMAGE* IMAGE_CACHE::get(const char* folder_text, const char* name, INT_S16 width, INT_S16 height, INT_U8 flags) {
    // A null folder text is keyed as empty. The folder is resolved from the text only if a load is
    // needed.
    return get_keyed(folder_text ? folder_text : "", nullptr, name, width, height, flags);
}

IMAGE* IMAGE_CACHE::get(const char* folder_text, PICTURE_FOLDER* resolved, const char* name, INT_S16 width,
                         INT_S16 height, INT_U8 flags) {
    // resolved carries a remembered resolution of folder_text across calls, so the text is parsed
    // at most once per PICTURE_FOLDER.
    return get_keyed(folder_text ? folder_text : "", nullptr, name, width, height, flags, resolved);
}

IMAGE* IMAGE_CACHE::get_keyed(const char* folder_text, FOLDER* folder, const char* name, INT_S16 width,
                              INT_S16 height, INT_U8 flags, PICTURE_FOLDER* memo) {
    if (!name) return nullptr;
    // A folder text that does not fit an entry's folder field is refused.
    if (strlen(folder_text) >= static_cast<size_t>(IMAGE_CACHE_FOLDER_SIZE)) return nullptr;

    // 1-3: newest first; a hit ends the walk, native-size entries of the
    // picture are copy sources, the oldest of them winning.
    IMAGE_CACHE_ENTRY* hit = nullptr;
    IMAGE_CACHE_ENTRY* source = nullptr;
    for (LLIST_NODE* node = entries.last; node; node = node->prev) {
        IMAGE_CACHE_ENTRY* e = entry_at(node);
        // Modified and purged entries are never shared with a new caller.
        if (e->modified || e->delete_when_unreferenced || !same_picture(e, folder_text, name)) continue;
        // -1 in a request matches any size, so a 64×-1 request matches an entry requested at
        // 64×32.
        bool matches = (width == -1 || e->requested_width == width) && (height == -1 || e->requested_height == height);
        if (matches) {
            hit = e;
            break;
        }
        bool native = e->is_native_size() || (e->requested_width == -1 && e->requested_height == -1);
        if (!native) continue;
        // With IMAGE_CACHE_NATIVE_SIZE, the first native entry met in the newest-first walk is
        // taken as is, unless a full match came first.
        if (flags & IMAGE_CACHE_NATIVE_SIZE) {
            e->reference_count++;
            return e->image.width > 0 ? &e->image : nullptr;
        }
        source = e;
    }

    FOLDER resolved;
    // Resolves the folder only when a load is needed. memo->state is 0 while unresolved, 1 after
    // success and -1 after failure, so a bad text is not tried again. The returned pointer to
    // resolved is valid only until get_keyed returns.
    auto picture_folder = [&]() -> FOLDER* {
        if (folder) return folder;
        if (!memo) return folder_set_checked(&resolved, folder_text, nullptr) ? &resolved : nullptr;
        if (memo->state == 0) memo->state = folder_set_checked(&memo->folder, folder_text, nullptr) ? 1 : -1;
        if (memo->state < 0) return nullptr;
        // A copy, so that nothing done with it changes the kept one.
        resolved = memo->folder;
        return &resolved;
    };

    // 4: a hit, read again on request.
    if (hit) {
        if (flags & IMAGE_CACHE_RELOAD) {
            if (FOLDER* f = picture_folder()) {
                // A failed reload leaves the image at -1×-1, so the caller gets null while still
                // holding a reference.
                if (!load_picture(&hit->image, f, name, width, height)) hit->image.set_size(-1, -1);
                // The back link is set again after every load into an entry's image.
                hit->image.cache_entry = hit;
            }
        }
        hit->reference_count++;
        return hit->image.width > 0 ? &hit->image : nullptr;
    }

    // Without a hit, this flag means no new entry and no load.
    if (flags & IMAGE_CACHE_LOOK_UP_ONLY) return nullptr;

    IMAGE_CACHE_ENTRY* entry = new (std::nothrow) IMAGE_CACHE_ENTRY;
    if (!entry) return nullptr;
    // Cannot fail here, since the length was checked on entry.
    store_folder_text(entry->folder, folder_text);
    entry->name = text_copy(name);
    if (!entry->name) {
        delete entry;
        return nullptr;
    }
    entry->requested_width = entry->native_width = width;
    entry->requested_height = entry->native_height = height;
    entry->reference_count = 1;

    if (source) {
        // 7: from the copy already in memory.
        const IMAGE& from = source->image;
        // Scales only when a size was given and differs. A 100×50 source asked for 50×25 is
        // scaled; a -1×-1 request is a plain copy.
        if ((width != -1 || height != -1) && (from.width != width || from.height != height))
            copy_scaled(entry->image, from, width, height);
        else
            copy_pixels(entry->image, from);
        // For a native source, its requested size is its native size, or -1×-1.
        entry->native_width = source->requested_width;
        entry->native_height = source->requested_height;
    } else {
        // 8: from the file at its own size, then at the size asked for.
        FOLDER* f = picture_folder();
        // First loaded at its own size so the native size is known before any scaling.
        bool loaded = f && load_picture(&entry->image, f, name, -1, -1);
        if (loaded) {
            entry->native_width = entry->image.width;
            entry->native_height = entry->image.height;
            // Any -1 dimension, or the flag, turns the request into the native size. A 64×-1
            // request for a 128×96 picture gives a 128×96 entry and no second load.
            if ((flags & IMAGE_CACHE_NATIVE_SIZE) || width == -1 || height == -1) {
                entry->requested_width = entry->native_width;
                entry->requested_height = entry->native_height;
            }
            // A second load at the requested size. If it fails, the entry is kept but marked with
            // size -1.
            if (!(width == -1 && height == -1) && (entry->requested_width != entry->image.width ||
                                                   entry->requested_height != entry->image.height)) {
                if (!load_picture(&entry->image, f, name, entry->requested_width, entry->requested_height))
                    entry->image.set_size(-1, -1);
            }
        } else {
            // No failure entry is kept when unreferenced entries are freed or the caller wants
            // null.
            if (free_when_unreferenced || (flags & IMAGE_CACHE_NULL_ON_FAILURE)) {
                delete entry;
                return nullptr;
            }
            // Remembered as failed, so the disk is not asked again.
            entry->image.set_size(-1, -1);
        }
    }

    // append deletes the entry when it cannot be inserted.
    if (!append(entry)) return nullptr;
    return entry->image.width > 0 ? &entry->image : nullptr;
}

IMAGE* IMAGE_CACHE::add_reference(IMAGE* image) {
    // Only images that belong to an entry gain a reference; others give null.
    if (!image || !image->cache_entry) return nullptr;
    image->cache_entry->reference_count++;
    return image;
}

IMAGE_CACHE_ENTRY* IMAGE_CACHE::entry_of(IMAGE* image) {
    // An empty list gives null even if the image still has a back link.
    if (!image || entries.count == 0) return nullptr;
    return image->cache_entry;
}

void IMAGE_CACHE::release(IMAGE_CACHE_ENTRY* entry) {
    // An entry nobody holds has no reference to give back.
    if (!entry || entry->reference_count <= 0) return;
    entry->reference_count--;
    // At zero, ordinary entries stay cached for reuse; only these two flags free them at once.
    if (entry->reference_count == 0 && (free_when_unreferenced || entry->delete_when_unreferenced))
        free_entry(entry);
}

INT_S16 IMAGE_CACHE::original_width(IMAGE* image) {
    if (!image) return 0;
    // Cached images report the native size of their entry; others report their own size.
    return image->cache_entry ? image->cache_entry->native_width : image->width;
}

INT_S16 IMAGE_CACHE::original_height(IMAGE* image) {
    if (!image) return 0;
    return image->cache_entry ? image->cache_entry->native_height : image->height;
}

void IMAGE_CACHE::resize(IMAGE** image, INT_S16 width, INT_S16 height, bool force_copy) {
    // Both sizes must be zero or more, since -1 is not accepted here.
    if (width < 0 || height < 0 || !image || !*image || entries.count == 0) return;
    IMAGE_CACHE_ENTRY* entry = (*image)->cache_entry;
    if (!entry) return;
    if (entry->requested_width == width && entry->requested_height == height) return;

    // 2: another user's entry of that size.
    if (!entry->modified) {
        for (LLIST_NODE* node = entries.first; node; node = node->next) {
            IMAGE_CACHE_ENTRY* e = entry_at(node);
            if (e->requested_width != width || e->requested_height != height || e->modified ||
                e->delete_when_unreferenced || !same_picture(e, entry->folder, entry->name))
                continue;
            // The caller moves to that entry: one more reference there, one less on the old one.
            e->reference_count++;
            *image = &e->image;
            release(entry);
            return;
        }
    }

    // 3: never scale a picture someone else holds, or the native copy; the
    // new entry is made at the new size from it.
    if (force_copy || entry->reference_count > 1 || entry->is_native_size()) {
        IMAGE_CACHE_ENTRY* copy = entry_like(entry);
        if (!copy) return;
        // Scaled straight from the old pixels to the new size. If append fails, the caller keeps
        // the old entry unchanged.
        copy_scaled(copy->image, entry->image, width, height);
        if (!append(copy)) return;
        release(entry);
        entry = copy;
        *image = &copy->image;
    } else if ((*image)->pixels) {
        (*image)->scale(width, height, scale_filter());
    }
    // Updates whichever entry the caller now holds.
    entry->requested_width = width;
    entry->requested_height = height;
}

void IMAGE_CACHE::make_private(IMAGE** image) {
    if (!image || !*image || entries.count == 0) return;
    IMAGE_CACHE_ENTRY* entry = (*image)->cache_entry;
    if (!entry) return;
    // Shared or native entries are copied first, and the caller moves to the copy.
    if (entry->reference_count > 1 || entry->is_native_size()) {
        IMAGE_CACHE_ENTRY* copy = copy_entry(entry);
        if (!copy || !append(copy)) return;
        release(entry);
        entry = copy;
        *image = &copy->image;
    }
    // Modified entries are skipped by lookups, by resize's search and by saving.
    entry->modified = 1;
}

void IMAGE_CACHE::replace_colour_private(IMAGE** image, const COLOUR* from, const COLOUR* to) {
    // The change below runs on whatever image make_private left in *image.
    make_private(image);
    if (image && *image) (*image)->replace_colour(from, to, false);
}

void IMAGE_CACHE::recolour_channels_private(IMAGE** image, const COLOUR* red, const COLOUR* green,
                                            const COLOUR* blue) {
    make_private(image);
    if (image && *image) (*image)->recolour_channels(red, green, blue, false);
}

void IMAGE_CACHE::tint_private(IMAGE** image, const COLOUR* colour) {
    make_private(image);
    if (image && *image) (*image)->tint(colour);
}

void IMAGE_CACHE::greyscale_private(IMAGE** image) {
    make_private(image);
    if (image && *image) (*image)->greyscale();
}

void IMAGE_CACHE::purge() {
    LLIST_NODE* node = entries.first;
    while (node) {
        // next is read first because free_entry unlinks and frees this node.
        LLIST_NODE* next = node->next;
        IMAGE_CACHE_ENTRY* e = entry_at(node);
        if (e->reference_count == 0)
            free_entry(e);
        else
            e->delete_when_unreferenced = 1;
        node = next;
    }
}

void IMAGE_CACHE::clear() {
    // Only entries are deleted during the walk; nodes live until entries.clear, so node->next
    // stays readable.
    for (LLIST_NODE* node = entries.first; node; node = node->next) {
        IMAGE_CACHE_ENTRY* e = entry_at(node);
        e->image.cache_entry = nullptr;
        delete e;
    }
    entries.clear();
}

void IMAGE_CACHE::reload_all() {
    for (LLIST_NODE* node = entries.first; node; node = node->next) {
        IMAGE_CACHE_ENTRY* e = entry_at(node);
        if (e->delete_when_unreferenced) continue;
        FOLDER folder;
        // Each entry's folder is resolved from its stored text and reloaded at its requested size.
        // A failed load leaves the image as the loader left it.
        if (folder_set_checked(&folder, e->folder, nullptr)) load_picture(&e->image, &folder, e->name, e->requested_width, e->requested_height);
        e->image.cache_entry = e;
    }
}

bool IMAGE_CACHE::reload(IMAGE* image) {
    // Images outside the cache count as reloaded.
    if (!image || !image->cache_entry) return true;
    IMAGE_CACHE_ENTRY* e = image->cache_entry;
    FOLDER folder;
    bool ok = folder_set_checked(&folder, e->folder, nullptr) &&
              load_picture(&e->image, &folder, e->name, e->requested_width, e->requested_height);
    e->image.cache_entry = e;
    return ok;
}

// --- the saved list ---

bool IMAGE_CACHE::put_to_data_device(DATA_DEVICE& device) {
    // Layout: a version byte and an entry count. Then, per entry, the fixed-size folder field, an
    // int32 name length and the name bytes, four int16 sizes, and the image.
    if (!device.write_uint8(IMAGE_CACHE_LIST_VERSION)) return false;
    INT_S32 count = 0;
    for (LLIST_NODE* node = entries.first; node; node = node->next) {
        const IMAGE_CACHE_ENTRY* e = entry_at(node);
        // Uses the same filter as the writing loop, so the count matches the entries written.
        if (!e->modified && !e->delete_when_unreferenced) count++;
    }
    if (!device.write_int32(count)) return false;

    char folder[IMAGE_CACHE_FOLDER_SIZE];
    for (LLIST_NODE* node = entries.first; node; node = node->next) {
        IMAGE_CACHE_ENTRY* e = entry_at(node);
        if (e->modified || e->delete_when_unreferenced) continue;
        // Only the text goes out: nothing of the memory behind its terminator.
        char text[IMAGE_CACHE_FOLDER_SIZE];
        memcpy(text, e->folder, sizeof text);
        text[sizeof text - 1] = 0;
        store_folder_text(folder, text);
        device.error = device.write(folder, IMAGE_CACHE_FOLDER_SIZE) != IMAGE_CACHE_FOLDER_SIZE;
        if (device.error) return false;
        size_t length = e->name ? strlen(e->name) : 0;
        // Longer names are refused, matching the limit the reader enforces.
        if (length > static_cast<size_t>(IMAGE_CACHE_MAX_NAME)) {
            device.error = 1;
            return false;
        }
        if (!device.write_int32(static_cast<INT_S32>(length))) return false;
        if (length > 0) {
            device.error = device.write(e->name, static_cast<INT_S32>(length)) != static_cast<INT_S32>(length);
            if (device.error) return false;
        }
        if (!device.write_int16(e->requested_width) || !device.write_int16(e->requested_height) ||
            !device.write_int16(e->native_width) || !device.write_int16(e->native_height))
            return false;
        if (!e->image.put_to_data_device(device)) return false;
    }
    return true;
}

bool IMAGE_CACHE::get_from_data_device(DATA_DEVICE& device) {
    // Unheld entries are freed and held ones hidden, so entries read here take their place in
    // lookups.
    purge();
    INT_U8 version = 0;
    INT_S32 count = 0;
    if (!device.read_uint8(version) || !device.read_int32(count)) return false;

    for (INT_S32 i = 0; i < count; ++i) {
        IMAGE_CACHE_ENTRY* e = new (std::nothrow) IMAGE_CACHE_ENTRY;
        if (!e) {
            device.error = 1;
            return false;
        }
        bool ok = true;
        // Version 2 and later store the fixed folder field. Older lists store a FOLDER, which is
        // turned into its portable path text.
        if (version >= 2) {
            char text[IMAGE_CACHE_FOLDER_SIZE];
            ok = device.read(text, IMAGE_CACHE_FOLDER_SIZE) == IMAGE_CACHE_FOLDER_SIZE;
            if (ok) {
                text[sizeof text - 1] = 0;
                store_folder_text(e->folder, text);
            }
        } else {
            FOLDER folder;
            ok = folder.get_from_data_device(device);
            if (ok) {
                char text[FOLDER_PATH_SIZE];
                memset(text, 0, sizeof text);
                folder.get_portable_path(text);
                text[sizeof text - 1] = 0;
                store_folder_text(e->folder, text);
            }
        }

        INT_S32 length = 0;
        ok = ok && device.read_int32(length);
        if (ok && length != 0) {
            // Checked before anything is allocated for it.
            INT_S64 left = data_device_bytes_left(device);
            // A negative bytes-left count means unknown, and then only IMAGE_CACHE_MAX_NAME limits
            // the length. With 4 bytes left, a length of 10 is refused.
            ok = length > 0 && length <= IMAGE_CACHE_MAX_NAME && (left < 0 || length <= left);
            if (ok) {
                std::string bytes(static_cast<size_t>(length), '\0');
                ok = device.read(&bytes[0], length) == length;
                if (ok) e->name = text_copy_n(bytes.data(), bytes.size());
                // A length of 0 leaves name null, and such an entry never matches a lookup.
                ok = ok && e->name;
            }
        }
        ok = ok && device.read_int16(e->requested_width) && device.read_int16(e->requested_height) &&
             device.read_int16(e->native_width) && device.read_int16(e->native_height);
        ok = ok && e->image.get_from_data_device(device);
        // Only the failing entry is deleted; entries read before it stay in the list.
        if (!ok) {
            device.error = 1;
            delete e;
            return false;
        }
        // Entries read here start unreferenced, so the next purge frees any that no one has asked
        // for.
        e->reference_count = 0;
        if (!append(e)) {
            device.error = 1;
            return false;
        }
    }
    return true;
}
