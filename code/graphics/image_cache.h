// Shared pictures keyed by folder (as portable text), file name and
// requested size, with reference counts. Another size of a picture is scaled
// from the copy already loaded; a user that recolours a shared picture takes
// a private copy first. The cache saves itself as a list of entries and
// reads that list back.
//
// Saved list, multi-byte values in the writer's byte order:
//   u8 version (2); i32 count; per entry: 2048-byte folder text (zero-filled
//   after its terminator), i32 name length, the name's bytes, i16 requested
//   width, requested height, native width, native height, a raw image record.
//   Versions 0 and 1 store a folder record in place of the folder text.
#ifndef VEXO_IMAGE_CACHE_H
#define VEXO_IMAGE_CACHE_H

#include "common/vexo_types.h"
#include "foundation/colour.h"
#include "foundation/data_device.h"
#include "foundation/folder.h"
#include "foundation/llist.h"
#include "graphics/image.h"

class FOLDER;

const INT_S32 IMAGE_CACHE_FOLDER_SIZE = 2048;
const INT_U8 IMAGE_CACHE_LIST_VERSION = 2;
// Longer names in a saved list are refused.
const INT_S32 IMAGE_CACHE_MAX_NAME = 32767;

enum IMAGE_CACHE_GET_FLAGS : INT_U8 {
    IMAGE_CACHE_NULL_ON_FAILURE = 1, // no empty image is cached for a picture that fails
    IMAGE_CACHE_RELOAD = 2,          // a hit is read from its file again
    IMAGE_CACHE_NATIVE_SIZE = 4,     // the picture's native-size entry itself is returned
    IMAGE_CACHE_LOOK_UP_ONLY = 8,    // never load
};

class IMAGE_CACHE_ENTRY {
public:
    // Portable text, compared byte for byte; zero-filled after the text.
    char folder[IMAGE_CACHE_FOLDER_SIZE];
    // Own copy; null only in entries read from a list.
    char* name = nullptr;
    // -1 = the file's own size in that dimension.
    INT_S16 requested_width = -1;
    INT_S16 requested_height = -1;
    // The picture file's size.
    INT_S16 native_width = 0;
    INT_S16 native_height = 0;
    IMAGE image;
    INT_S16 reference_count = 0;
    // A private copy that its user recolours: never found, never saved.
    INT_U8 modified = 0;
    // Purged while in use: freed at its last release, never found or saved.
    INT_U8 delete_when_unreferenced = 0;

    IMAGE_CACHE_ENTRY();
    ~IMAGE_CACHE_ENTRY();
    IMAGE_CACHE_ENTRY(const IMAGE_CACHE_ENTRY&) = delete;
    IMAGE_CACHE_ENTRY& operator=(const IMAGE_CACHE_ENTRY&) = delete;

    // Requested size equal to the native size.
    bool is_native_size() const;
};

// Loads a picture into image at the requested size (-1 keeps a dimension).
typedef bool (*IMAGE_CACHE_LOADER)(IMAGE* image, FOLDER* folder, const char* name, INT_S16 width,
                                   INT_S16 height);
// The picture loader of every cache, IMAGE::load unless replaced; null
// loads nothing.
extern IMAGE_CACHE_LOADER image_cache_loader;

// The folder a picture's folder text names, worked out at the first picture
// that needs reading and kept: several pictures read from one folder text
// within one load resolve it once.
struct PICTURE_FOLDER {
    FOLDER folder;
    INT_S8 state = 0; // 0: not yet worked out, 1: found, -1: none
    PICTURE_FOLDER() : folder("") {}
};

class IMAGE_CACHE : public DATA_DEVICE_CLIENT {
public:
    // IMAGE_CACHE_ENTRY pointers, oldest first.
    PTRLLIST entries;
    // An entry is freed as soon as nobody holds it, and failed pictures are
    // not remembered.
    INT_U8 free_when_unreferenced = 0;

    IMAGE_CACHE();
    ~IMAGE_CACHE() override;
    IMAGE_CACHE(const IMAGE_CACHE&) = delete;
    IMAGE_CACHE& operator=(const IMAGE_CACHE&) = delete;

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // The shared picture with one more reference, or null (not loadable,
    // empty, or not cached with look-up only). A null folder is "$APP".
    IMAGE* get(FOLDER* folder, const char* name, INT_S16 width, INT_S16 height, INT_U8 flags);
    // The same with the folder given as portable text.
    IMAGE* get(const char* folder_text, const char* name, INT_S16 width, INT_S16 height, INT_U8 flags);
    // The same, the folder the text names kept in resolved for the next
    // calls that share it.
    IMAGE* get(const char* folder_text, PICTURE_FOLDER* resolved, const char* name, INT_S16 width, INT_S16 height,
               INT_U8 flags);

    IMAGE* add_reference(IMAGE* image);
    IMAGE_CACHE_ENTRY* entry_of(IMAGE* image);
    void release(IMAGE_CACHE_ENTRY* entry);
    INT_S16 original_width(IMAGE* image);
    INT_S16 original_height(IMAGE* image);

    // Replaces *image by the same picture at another size.
    void resize(IMAGE** image, INT_S16 width, INT_S16 height, bool force_copy);
    // Copy on write: afterwards *image belongs to its user alone.
    void make_private(IMAGE** image);
    void replace_colour_private(IMAGE** image, const COLOUR* from, const COLOUR* to);
    void recolour_channels_private(IMAGE** image, const COLOUR* red, const COLOUR* green, const COLOUR* blue);
    void tint_private(IMAGE** image, const COLOUR* colour);
    void greyscale_private(IMAGE** image);

    // Frees unreferenced entries, marks the others to go at their release.
    void purge();
    // Frees every entry whoever holds it.
    void clear();

    void reload_all();
    bool reload(IMAGE* image);

private:
    IMAGE* get_keyed(const char* folder_text, FOLDER* folder, const char* name, INT_S16 width, INT_S16 height,
                     INT_U8 flags, PICTURE_FOLDER* memo = nullptr);
    void free_entry(IMAGE_CACHE_ENTRY* entry);
    // Links the image to the entry and adds it last; false (the entry
    // deleted) without memory.
    bool append(IMAGE_CACHE_ENTRY* entry);
    // A new entry like source holding a copy of its image, not yet in the
    // list; null without memory.
    IMAGE_CACHE_ENTRY* copy_entry(IMAGE_CACHE_ENTRY* source);
};

// Built before and destroyed after every other global, so the global style
// sets can give their pictures back to it at exit.
extern IMAGE_CACHE global_image_cache;

#endif
