// The process-wide font table: signed 8-bit slots, 0 to 22 for the built-in
// fonts that start-up loads from "$FONTDATA", further fonts in free slots
// from 23 up. Characters are rendered through FreeType into 8-bit coverage
// bitmaps that are cached per slot and character code (codes up to 255), at
// the size they were last rendered at; earlier renderings are kept aside by
// slot, character and size, so a size drawn before is not rendered again.
#ifndef VEXO_FONT_H
#define VEXO_FONT_H

#include "common/vexo_types.h"

class FOLDER;

const INT_S32 BUILTIN_FONT_COUNT = 23;
const INT_S32 FONT_NAME_SIZE = 128;
const INT_S32 FONT_GLYPH_CACHE = 256;
// Earlier renderings kept by slot, character and size, at most.
const INT_S32 FONT_RENDERING_CACHE = 4096;
// Slot numbers are signed 8-bit: no slot above this.
const INT_S32 FONT_MAX_SLOT = 127;
// The slot of every image's own font.
const INT_S32 FONT_DEFAULT_SLOT = 10;

const INT_S32 FATAL_FONT_START = 0x21;
const INT_S32 FATAL_FONT_LOAD = 0x22;
const INT_S32 FATAL_FONT_NO_MEMORY = 0x23;
const INT_S32 FATAL_FONT_SIZE = 0x24;
const INT_S32 FATAL_FONT_RENDER = 0x25;

// One cached rendering of one character of one slot.
struct GLYPH_ENTRY {
    // The size last asked of FreeType for it; 0, 0 while never rendered.
    INT_S16 rendered_width;
    INT_S16 rendered_height;
    INT_S16 advance;        // whole pixels
    INT_S16 bitmap_left;
    INT_S16 bitmap_top;
    INT_S16 bitmap_width;
    INT_S16 bitmap_rows;
    INT_S16 pitch;          // bytes per bitmap row, never negative
    INT_U8* bitmap;         // rows x pitch coverage bytes (at least one byte), owned
    // In font units; the descender is negative below the baseline.
    INT_S16 face_height;
    INT_S16 face_descender;
};

struct FONT_ENTRY {
    char name[FONT_NAME_SIZE];
    // The FreeType face; null marks a free slot.
    void* face;
    // Coverage is scaled against it (255 for every loaded font).
    INT_U8 grey_max;
    GLYPH_ENTRY* glyphs[FONT_GLYPH_CACHE];
};

struct BUILTIN_FONT {
    const char* file_name;
    const char* display_name;
};
extern const BUILTIN_FONT builtin_fonts[BUILTIN_FONT_COUNT];

extern FONT_ENTRY* font_table;
extern INT_S16 font_count;
// While set, start-up loads the built-in fonts.
extern INT_U8 load_builtin_fonts;
// While set, a load into any free slot always appends a row.
extern INT_U8 font_slot_reuse_off;

// Starts FreeType (fatal error 33 when it cannot) and loads the built-in
// fonts that "$FONTDATA" holds; once.
void font_system_start();
bool font_system_started();
// Unloads every slot, frees the table and stops FreeType; only when started.
void font_system_stop();

// Loads a font file from folder ("$FONTDATA" when null) into slot (-1: the
// first free slot from 23, else a new row; 0..22 only with that slot's
// built-in file name, which also replaces a system stand-in there). The
// slot, or -1 with nothing changed when the file is missing, the slot is
// taken or the name does not belong to it. A file FreeType cannot read is
// fatal error 34.
INT_S8 font_load(const char* file_name, const char* display_name, INT_S8 slot, FOLDER* folder);
INT_S8 font_load_builtin(const char* file_name, const char* display_name, INT_S8 slot);
// Frees one slot, or every slot for -1; the name stays.
void font_unload(INT_S8 slot);
bool font_slot_loaded(INT_S8 slot);
FONT_ENTRY* font_slot_entry(INT_S8 slot);
// The row that text is drawn and measured with. A built-in slot left free
// (its file missing) gets the system's nearest font on its first use, so
// no text goes undrawn for want of a font; a later load of the slot's own
// file replaces that stand-in. Null when the system has no font at all.
FONT_ENTRY* font_entry_for_text(INT_S8 slot);
// The slot holds the system's stand-in for its missing built-in file.
bool font_slot_substituted(INT_S8 slot);
// Null above 22.
const char* builtin_font_file_name(INT_U8 index);
const char* builtin_font_display_name(INT_U8 index);
void font_allow_slot_reuse();
// Only effective before font_system_start.
void font_skip_builtin_fonts();

// Makes entry hold the rendering of code at width x height pixels; a hit
// when it already does, a copy when the slot rendered that character at that
// size before (up to FONT_RENDERING_CACHE renderings are kept, until the
// slot is unloaded). FreeType failures are fatal errors 36 and 37.
void render_glyph(GLYPH_ENTRY* entry, INT_U32 code, INT_S8 slot, INT_S16 width, INT_S16 height);
// The renderings FreeType has made so far.
INT_U64 font_render_count();

#endif
