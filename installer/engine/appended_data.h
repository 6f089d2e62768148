// Package data appended to the program file: a one-file installer.
//
// The program file is read as a data file with a byte-order byte, so its
// first byte decides the byte order. An ELF file begins with 0x7F, never 0,
// so every multi-byte value below is stored in the order opposite to the
// host's (most significant byte first on a little-endian machine).
// Positions count after that first byte: the data begins at data-file
// position offset, which is file byte offset + 1.
//
//   u8      has_splash         non-zero: the next five fields follow
//   IMAGE_CACHE_LIST           the pictures of the splash's style set
//   raw image                  the splash picture
//   i16 x4                     the progress bar's x, y, width, height
//   string                     the splash window's title (u32 length, bytes);
//                              empty: no window of its own
//   WM_STYLE_SET               the bar's look, binary form
//   i32     unpacked size      bytes of the package
//   u8      compressed         non-zero: each chunk is a zlib stream
//   chunks, to the end of the file: i32 length, then that many bytes
//                              (none for a length of 0 or less)
//
// The chunks, each inflated when compressed is set, make "installer.pkg".
#ifndef VEXO_APPENDED_DATA_H
#define VEXO_APPENDED_DATA_H

#include "common/vexo_types.h"
#include "foundation/vexo_string.h"
#include "graphics/image.h"
#include "wm/style_set.h"

#include <string>
#include <vector>

class DATA_DEVICE;
class DATABASE;
class FOLDER;

// Bits of the appended-data flags byte.
const INT_U8 APPENDED_DATA_PRESENT = 0x10;
// The skin is read from the file the database names; nothing here acts on it.
const INT_U8 APPENDED_SKIN_FILE = 0x20;

// Where an ELF file's image ends: past its headers, every program
// segment's file bytes, the section header table and every section that
// holds file bytes. False when the file is not a whole ELF file (too short,
// a bad header, a table or a piece that lies past its end).
bool elf_image_end(const char* native_path, INT_U64* end);

// The flags byte and the offset of the data appended to the program file:
// APPENDED_DATA_PRESENT when the file goes on past its image; offset is the
// data-file position (image end - 1, the order byte not counted). False,
// with flags 0, when the file cannot be read as ELF or its image ends past
// what the 32-bit offset holds.
bool appended_data_info(const char* native_path, INT_U8* flags, INT_S32* offset);

// The splash fields, read before the package.
struct APPENDED_SPLASH {
    bool has_splash = false;
    IMAGE picture;
    INT_S16 bar_x = 0;
    INT_S16 bar_y = 0;
    INT_S16 bar_width = 0;
    INT_S16 bar_height = 0;
    VEXO_STRING title;
    WM_STYLE_SET bar_style;
};

// What the unpacking shows. A null entry shows nothing; all are null until
// the interactive installer fills them, so a run without a window shows
// nothing.
struct APPENDED_DATA_DISPLAY {
    // Before the first chunk: the splash (its window when it has a title,
    // else the "Please Wait" window with its picture; without a splash the
    // start picture) and the bar at 0. Sets *splash_window_open when it
    // opened a window of the splash's own.
    void (*begin)(const APPENDED_SPLASH* splash, bool* splash_window_open);
    // After every chunk, also an empty one: the bar's value, 0..100.
    void (*progress)(INT_S32 percent);
    // After the last chunk or a refusal. The bar is gone afterwards; when
    // the unpacking failed, a splash window of its own is closed and
    // *splash_window_open cleared.
    void (*end)(bool unpacked, bool* splash_window_open);
};
extern APPENDED_DATA_DISPLAY appended_data_display;

// Unpacks the data at offset of the program file into "$TEMP/installer.pkg",
// written whole. Any chunk whose length does not fit (past the unpacked
// size or the end of the file), that does not inflate or inflates past the
// unpacked size, a cut length field or a package of another size than
// stored refuses the data: nothing is left in "$TEMP" and the database is
// as before. Only a package written whole moves the database's data folder
// to "$TEMP" and sets temp_package, file_cache_sz and the default
// data-file buffer size. A null display shows nothing. True when unpacked.
bool unpack_appended_package(FOLDER* program_folder, const char* program_name, INT_S32 offset, DATABASE* database,
                             const APPENDED_DATA_DISPLAY* display, bool* splash_window_open);

// The running program's own appended data (appended_data_info of its file),
// unpacked as above. False when nothing is appended or it was refused.
bool unpack_program_appended_data(DATABASE* database, const APPENDED_DATA_DISPLAY* display,
                                  bool* splash_window_open);

// Why the last unpacking refused the data it found appended, for the user;
// empty when it did not refuse any (nothing appended, or unpacked).
extern std::string appended_data_refusal;

// The main hook's unpack_appended_data: the above with appended_data_display.
bool unpack_appended_data(DATABASE* database, bool* splash_window_open);

// The stored form without a splash, for the tool that makes one-file
// installers and for tests: has_splash 0, the package's size, compressed,
// then the package in chunks of chunk_size bytes (each compressed on its
// own when asked), written through device (whose swap flag must be set as
// the reader will find it).
bool write_appended_data(DATA_DEVICE& device, const std::vector<unsigned char>& package, bool compressed,
                         INT_S32 chunk_size);

#endif
