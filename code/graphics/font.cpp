/*
 * Keeps FreeType faces in a growable table of font slots and renders glyphs from them. Slots below
 * BUILTIN_FONT_COUNT are tied to the built-in file names and are filled by font_system_start. If
 * such a file is missing, font_entry_for_text may put the system's nearest font in the slot, and a
 * later load of the real file replaces it. render_glyph fills a GLYPH_ENTRY for one character and
 * size, trying an LRU cache of earlier renderings before FreeType, and unloading a slot drops its
 * glyphs and cached renderings.
 */
#include "graphics/font.h"

#include "foundation/debug_stream.h"
#include "foundation/error_report.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "graphics/system_font.h"

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// A row's index is the slot its font loads into, and font_load accepts that slot only with this
// file name.
const BUILTIN_FONT builtin_fonts[BUILTIN_FONT_COUNT] = {
    {"Achafexp.ttf", "Charming Font Expanded"},
    {"Achafita.ttf", "Charming Font Italic"},
    {"Achaflft.ttf", "Charming Font Left Leaning"},
    {"Achafont.ttf", "Charming Font"},
    {"Achafout.ttf", "Charming Font Outline"},
    {"Achafsex.ttf", "Charming Font Super Extended"},
    {"AdineKirnberg-Script.ttf", "Adine Kirnberg Script"},
    {"BabelSans-BoldOblique.ttf", "Babel Sans Bold Italic"},
    {"BabelSans-Bold.ttf", "Babel Sans Bold"},
    {"BabelSans-Oblique.ttf", "Babel Sans Italic"},
    {"BabelSans.ttf", "Babel Sans"},
    {"Impressed Metal.ttf", "Impressed Metal"},
    {"WeekdaysRomanSlant.ttf", "Weekdays Roman Slant"},
    {"whipsnap.ttf", "Shipper Snapper BRK"},
    {"ZendaEmbossed.ttf", "Zenda Embossed"},
    {"zenda.ttf", "Zenda"},
    {"ZenFraxFreestyleCondensed.ttf", "Zen Frax Freestyle Condensed"},
    {"ZenFrax.ttf", "Zen Frax"},
    {"zxspectr.ttf", "ZX Spectrum"},
    {"LinLibertine_Bd-4.1.0.ttf", "Libertine Bold"},
    {"LinLibertine_BI-4.0.5.ttf", "Libertine Bold Italic"},
    {"LinLibertine_It-4.0.6.ttf", "Libertine Italic"},
    {"LinLibertine_Re-4.4.1.ttf", "Libertine Regular"},
};

// The rows are grown with realloc and can move, so a row pointer held across a load can go stale.
FONT_ENTRY* font_table = nullptr;
INT_S16 font_count = 0;
// Cleared by font_skip_builtin_fonts before start-up to leave every built-in slot empty.
INT_U8 load_builtin_fonts = 1;
INT_U8 font_slot_reuse_off = 0;

namespace {

FT_Library font_library = nullptr;
INT_U8 started = 0;
// Built-in slots whose file was missing and that hold the system's nearest
// font instead: a load of the slot's own file replaces it.
INT_U8 substitute[BUILTIN_FONT_COUNT];
// The system was asked once for the slot since it was last loaded or freed.
INT_U8 substitute_tried[BUILTIN_FONT_COUNT];

// Assumes the slot holds a face; render_glyph checks font_slot_loaded before calling it.
FT_Face face_of(INT_S32 slot) { return static_cast<FT_Face>(font_table[slot].face); }

// Earlier renderings of each slot by character and size. A glyph entry holds
// one size only, and pages draw the same characters at several sizes; going
// back to a size copies it from here instead of asking FreeType again, which
// gives the very bytes FreeType gave. Least recently used go first.
const size_t RENDERING_CACHE_BYTES = 8u << 20;

struct RENDERING_KEY {
    INT_U32 code;
    INT_S16 width, height;
    INT_S8 slot;
    bool operator==(const RENDERING_KEY& o) const {
        return code == o.code && width == o.width && height == o.height && slot == o.slot;
    }
};

struct RENDERING_KEY_HASH {
    size_t operator()(const RENDERING_KEY& k) const {
        // Folds the fields into one 64-bit word, multiplies it by a fixed constant and keeps the
        // upper bits. Fields overlap in the word, and operator== settles any collision.
        INT_U64 v = static_cast<INT_U64>(k.code) << 32 ^ static_cast<INT_U64>(static_cast<INT_U16>(k.width)) << 16 ^
                    static_cast<INT_U16>(k.height) ^ static_cast<INT_U64>(static_cast<INT_U8>(k.slot)) << 56;
        return static_cast<size_t>((v * 0x9E3779B97F4A7C15ull) >> 17);
    }
};

struct RENDERING {
    RENDERING_KEY key;
    GLYPH_ENTRY glyph;          // its bitmap pointer unused
    std::vector<INT_U8> bitmap; // rows x pitch
};

class RENDERING_CACHE {
public:
    const RENDERING* find(const RENDERING_KEY& key) {
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        // A hit moves to the front, so the least recently used entries gather at the back, where
        // store evicts.
        order.splice(order.begin(), order, it->second);
        return &*it->second;
    }

    void store(const RENDERING_KEY& key, const GLYPH_ENTRY& g) {
        size_t size = static_cast<size_t>(g.bitmap_rows) * static_cast<size_t>(g.pitch);
        // A bitmap over a quarter of the budget, 2 MiB, is not kept at all.
        if (size > RENDERING_CACHE_BYTES / 4) return;
        order.push_front(RENDERING{key, g, std::vector<INT_U8>(g.bitmap, g.bitmap + size)});
        // The copy owns its bytes in bitmap; the pointer into the caller's malloc block is cleared
        // so nothing reads it after that block is freed.
        order.front().glyph.bitmap = nullptr;
        // render_glyph stores only after find missed, so the key is new to the index here.
        index[key] = order.begin();
        bytes += size;
        ++per_slot[static_cast<INT_U8>(key.slot)];
        // Evicts from the back until both the entry limit FONT_RENDERING_CACHE and the byte budget
        // hold.
        while (order.size() > static_cast<size_t>(FONT_RENDERING_CACHE) || bytes > RENDERING_CACHE_BYTES)
            drop(std::prev(order.end()));
    }

    void forget_slot(INT_S8 slot) {
        // Stops as soon as the slot's count reaches zero, so a slot with few entries rarely needs
        // a walk of the whole list.
        for (auto it = order.begin(); per_slot[static_cast<INT_U8>(slot)] != 0 && it != order.end();)
            it = it->key.slot == slot ? drop(it) : std::next(it);
    }

private:
    // Keeps bytes, per_slot and index in step with the list, and returns the next position so that
    // callers can keep walking.
    std::list<RENDERING>::iterator drop(std::list<RENDERING>::iterator it) {
        bytes -= it->bitmap.size();
        --per_slot[static_cast<INT_U8>(it->key.slot)];
        index.erase(it->key);
        return order.erase(it);
    }

    std::list<RENDERING> order; // most recent first
    std::unordered_map<RENDERING_KEY, std::list<RENDERING>::iterator, RENDERING_KEY_HASH> index;
    size_t bytes = 0;
    INT_U32 per_slot[FONT_MAX_SLOT + 1] = {};
};

// Made on the first rendering, gone when the font system stops.
RENDERING_CACHE* renderings = nullptr;
// Counts only renderings FreeType performed, not cache hits; font_render_count reads it.
INT_U64 freetype_renderings = 0;

void free_glyphs(FONT_ENTRY& row) {
    // The bitmap and the entry are separate malloc blocks. Nulling the pointer makes a second pass
    // over the row do nothing.
    for (GLYPH_ENTRY*& g : row.glyphs) {
        if (!g) continue;
        free(g->bitmap);
        free(g);
        g = nullptr;
    }
}

// Grows the table to rows (the new ones zeroed).
void grow_table(INT_S32 rows) {
    // Callers pass more rows than font_count; only the rows past the old count are zeroed.
    FONT_ENTRY* grown = static_cast<FONT_ENTRY*>(realloc(font_table, sizeof(FONT_ENTRY) * static_cast<size_t>(rows)));
    // Running out of memory is fatal, so callers never see a failed growth.
    if (!grown) fatal_error(FATAL_FONT_NO_MEMORY, nullptr);
    memset(grown + font_count, 0, sizeof(FONT_ENTRY) * static_cast<size_t>(rows - font_count));
    font_table = grown;
    font_count = static_cast<INT_S16>(rows);
}

// The system's nearest font into a free built-in slot.
void load_substitute(INT_S32 slot) {
    // Marked first, so a slot with no system font is not searched again until it is loaded or
    // freed.
    substitute_tried[slot] = 1;
    // Files are tried in order, and the first one FreeType opens is used.
    for (const SYSTEM_FONT_FILE& file : system_fonts_for_builtin(slot)) {
        FT_Face face = nullptr;
        if (FT_New_Face(font_library, file.path.c_str(), file.face_index, &face) != 0) continue;
        // The table can be shorter than the slot, for example when the built-in fonts were
        // skipped.
        if (slot >= font_count) grow_table(slot + 1);
        FONT_ENTRY& row = font_table[slot];
        row.face = face;
        row.grey_max = 255;
        snprintf(row.name, sizeof row.name, "%s", builtin_fonts[slot].display_name);
        substitute[slot] = 1;
        return;
    }
    debug_stream_printf(&debug_image_class, "  no font for \"%s\": %s is missing and the system has none\n",
                        builtin_fonts[slot].display_name, builtin_fonts[slot].file_name);
}

} // namespace

void font_system_start() {
    if (started) return;
    // The built-ins load in slot order, each into its own index; a missing file leaves that slot
    // empty.
    if (FT_Init_FreeType(&font_library) != 0) fatal_error(FATAL_FONT_START, nullptr);
    for (INT_S32 i = 0; i < BUILTIN_FONT_COUNT && load_builtin_fonts; ++i)
        font_load_builtin(builtin_fonts[i].file_name, builtin_fonts[i].display_name, static_cast<INT_S8>(i));
    // Set only after the built-ins are loaded, so font_entry_for_text does not fall back to system
    // fonts during start-up.
    started = 1;
}

bool font_system_started() { return started != 0; }

void font_system_stop() {
    if (!started) return;
    // Faces are closed while the table and the library still exist.
    font_unload(-1);
    free(font_table);
    font_table = nullptr;
    font_count = 0;
    FT_Done_FreeType(font_library);
    font_library = nullptr;
    memset(substitute, 0, sizeof substitute);
    memset(substitute_tried, 0, sizeof substitute_tried);
    system_fonts_release();
    // The cache goes with the library, so a restarted font system begins with an empty cache.
    delete renderings;
    renderings = nullptr;
    started = 0;
}

INT_S8 font_load(const char* file_name, const char* display_name, INT_S8 slot, FOLDER* folder) {
    // Without FreeType there is nothing to load with (start-up loads the
    // built-in fonts after FreeType is up).
    if (!file_name || !font_library || slot < -1) return -1;
    // Stays unused unless no folder is given, in which case fonts are read from $FONTDATA.
    FOLDER font_data("");
    if (!folder) {
        font_data.set("$FONTDATA");
        folder = &font_data;
    }

    INT_S32 target = slot;
    if (slot == -1) {
        // Without a slot the search starts past the built-ins. A font_count of 30 above
        // BUILTIN_FONT_COUNT gives target 30 unless an emptied slot is reused below.
        target = font_count > BUILTIN_FONT_COUNT ? font_count : BUILTIN_FONT_COUNT;
    } else if (slot < BUILTIN_FONT_COUNT && strcmp(file_name, builtin_fonts[slot].file_name) != 0) {
        return -1;
    }

    // FreeType's own open is the probe, so each file is opened once. Only a
    // file that is not there means "no font"; one FreeType cannot read is
    // fatal below, once the slot is known to be free.
    std::string path = internal_to_native(folder->get_path(file_name));
    FT_Face face = nullptr;
    FT_Error opened = FT_New_Face(font_library, path.c_str(), 0, &face);
    if (opened == FT_Err_Cannot_Open_Resource) return -1;
    auto refuse = [&face]() -> INT_S8 {
        if (face) FT_Done_Face(face);
        return -1;
    };

    if (target < font_count) {
        // An occupied slot is refused unless it holds a system substitute, which the real file may
        // replace.
        if (font_table[target].face && !(target < BUILTIN_FONT_COUNT && substitute[target])) return refuse();
    } else {
        bool reused = false;
        // Reuse takes the lowest empty non-built-in slot, so slots emptied by font_unload are
        // filled before the table grows.
        if (slot == -1 && font_count > BUILTIN_FONT_COUNT && !font_slot_reuse_off) {
            for (INT_S32 i = BUILTIN_FONT_COUNT; i < font_count; ++i) {
                if (!font_table[i].face) {
                    target = i;
                    reused = true;
                    break;
                }
            }
        }
        if (!reused) {
            // A target past FONT_MAX_SLOT is refused. Otherwise rows between the old count and the
            // target are made empty.
            if (target > FONT_MAX_SLOT) return refuse();
            grow_table(target + 1);
        }
    }

    if (opened != 0) fatal_error(FATAL_FONT_LOAD, nullptr);
    // The slot's own file takes over from the system's stand-in.
    if (target < BUILTIN_FONT_COUNT && substitute[target]) font_unload(static_cast<INT_S8>(target));
    FONT_ENTRY& row = font_table[target];
    row.face = face;
    row.grey_max = 255;
    // The name is cut to fit the row's buffer; without a display name the file name is used.
    snprintf(row.name, sizeof row.name, "%s", display_name ? display_name : file_name);
    return static_cast<INT_S8>(target);
}

INT_S8 font_load_builtin(const char* file_name, const char* display_name, INT_S8 slot) {
    return font_load(file_name, display_name, slot, nullptr);
}

void font_unload(INT_S8 slot) {
    if (!font_table) return;
    if (slot == -1) {
        // Each row is unloaded in turn; empty rows only have their glyphs freed and flags cleared.
        for (INT_S32 i = 0; i < font_count; ++i) font_unload(static_cast<INT_S8>(i));
        return;
    }
    if (slot < 0 || slot >= font_count) return;
    FONT_ENTRY& row = font_table[slot];
    if (row.face) FT_Done_Face(static_cast<FT_Face>(row.face));
    row.face = nullptr;
    // The glyph bitmaps were rendered from this face, so they are freed with it.
    free_glyphs(row);
    // Whatever font the slot holds next must not get this one's glyphs.
    if (renderings) renderings->forget_slot(slot);
    // Clearing substitute_tried lets font_entry_for_text ask the system again once the slot is
    // empty.
    if (slot < BUILTIN_FONT_COUNT) substitute[slot] = substitute_tried[slot] = 0;
}

bool font_slot_loaded(INT_S8 slot) { return font_slot_entry(slot) != nullptr; }

FONT_ENTRY* font_slot_entry(INT_S8 slot) {
    // Unloading keeps the row but clears its face, so the face is what marks a slot as loaded.
    if (!font_table || slot < 0 || slot >= font_count || !font_table[slot].face) return nullptr;
    return &font_table[slot];
}

FONT_ENTRY* font_entry_for_text(INT_S8 slot) {
    FONT_ENTRY* row = font_slot_entry(slot);
    // Falls back only for built-in slots, only after start-up, and only once per load or unload of
    // the slot.
    if (row || !started || slot < 0 || slot >= BUILTIN_FONT_COUNT || substitute_tried[slot]) return row;
    load_substitute(slot);
    return font_slot_entry(slot);
}

bool font_slot_substituted(INT_S8 slot) { return slot >= 0 && slot < BUILTIN_FONT_COUNT && substitute[slot]; }

const char* builtin_font_file_name(INT_U8 index) {
    return index < BUILTIN_FONT_COUNT ? builtin_fonts[index].file_name : nullptr;
}

const char* builtin_font_display_name(INT_U8 index) {
    return index < BUILTIN_FONT_COUNT ? builtin_fonts[index].display_name : nullptr;
}

void font_allow_slot_reuse() { font_slot_reuse_off = 0; }

void font_skip_builtin_fonts() { load_builtin_fonts = 0; }

void render_glyph(GLYPH_ENTRY* entry, INT_U32 code, INT_S8 slot, INT_S16 width, INT_S16 height) {
    if (!entry) return;
    // An entry already rendered at this size is kept as it is.
    if (entry->rendered_width == width && entry->rendered_height == height && entry->bitmap) return;
    // For an unloaded slot the entry stays untouched, old bitmap included.
    if (!font_slot_loaded(slot)) return;
    free(entry->bitmap);
    entry->bitmap = nullptr;

    FT_Face face = face_of(slot);
    const RENDERING_KEY key = {code, width, height, slot};
    if (!renderings) renderings = new RENDERING_CACHE;
    // A cache hit gives the entry its own malloc copy of the bitmap, since free_glyphs frees the
    // entry's bitmap later.
    if (const RENDERING* earlier = renderings->find(key)) {
        size_t bytes = earlier->bitmap.size();
        INT_U8* bitmap = static_cast<INT_U8*>(malloc(bytes > 0 ? bytes : 1));
        if (!bitmap) fatal_error(FATAL_FONT_NO_MEMORY, nullptr);
        if (bytes > 0) memcpy(bitmap, earlier->bitmap.data(), bytes);
        *entry = earlier->glyph;
        entry->bitmap = bitmap;
        // Read from the face as a rendering reads them.
        entry->face_height = static_cast<INT_S16>(face->height);
        entry->face_descender = static_cast<INT_S16>(face->descender);
        return;
    }

    ++freetype_renderings;
    // Negative sizes are passed as 0; a FreeType failure here is fatal.
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(width > 0 ? width : 0),
                           static_cast<FT_UInt>(height > 0 ? height : 0)) != 0)
        fatal_error(FATAL_FONT_SIZE, nullptr);
    FT_Error error = FT_Load_Char(face, code, FT_LOAD_RENDER);
    if (error != 0) {
        debug_stream_printf(&debug_image_class, "  render for '%c' failed with code 0x%2X\n", static_cast<int>(code),
                            static_cast<unsigned>(error));
        fatal_error(FATAL_FONT_RENDER, nullptr);
    }

    FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bm = glyph->bitmap;
    entry->rendered_width = width;
    entry->rendered_height = height;
    // The advance is in 26.6 fixed point, and the shift keeps whole pixels, so 640 becomes 10.
    entry->advance = static_cast<INT_S16>(glyph->advance.x >> 6);
    entry->bitmap_left = static_cast<INT_S16>(glyph->bitmap_left);
    entry->bitmap_top = static_cast<INT_S16>(glyph->bitmap_top);
    entry->bitmap_width = static_cast<INT_S16>(bm.width);
    entry->bitmap_rows = static_cast<INT_S16>(bm.rows);
    // FreeType stores rows bottom-up when the pitch is negative; only the pitch's size is used
    // here, and rows are copied in the order the buffer holds them.
    INT_S32 source_pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    // A one-bit strike is widened to one coverage byte a pixel, which is
    // what the text code reads.
    bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    INT_S32 pitch = mono ? static_cast<INT_S32>(bm.width) : source_pitch;
    entry->pitch = static_cast<INT_S16>(pitch);

    size_t bytes = static_cast<size_t>(bm.rows) * static_cast<size_t>(pitch);
    // At least one byte, so a glyph with no pixels, such as a space, still has a bitmap and passes
    // the same-size check above.
    entry->bitmap = static_cast<INT_U8*>(malloc(bytes > 0 ? bytes : 1));
    if (!entry->bitmap) fatal_error(FATAL_FONT_NO_MEMORY, nullptr);
    if (bytes > 0 && bm.buffer) {
        for (unsigned r = 0; r < bm.rows; ++r) {
            const unsigned char* in = bm.buffer + static_cast<size_t>(r) * static_cast<size_t>(source_pitch);
            INT_U8* out = entry->bitmap + static_cast<size_t>(r) * static_cast<size_t>(pitch);
            if (mono) {
                // Bits are read from the high bit of each byte downward: column 10 is in byte 1
                // under mask 0x20.
                for (unsigned c = 0; c < bm.width; ++c) out[c] = (in[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            } else {
                // The pitch equals the source pitch here, so each row is copied whole, padding
                // included.
                memcpy(out, in, static_cast<size_t>(pitch));
            }
        }
    } else if (bytes > 0) {
        // A bitmap with a size but no buffer gets blank coverage.
        memset(entry->bitmap, 0, bytes);
    }
    entry->face_height = static_cast<INT_S16>(face->height);
    entry->face_descender = static_cast<INT_S16>(face->descender);
    // The cache copies the bitmap, so the entry's block stays the entry's own to free.
    renderings->store(key, *entry);
}

INT_U64 font_render_count() { return freetype_renderings; }
