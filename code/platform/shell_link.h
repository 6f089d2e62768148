// Shell links (".lnk" files) in the documented Shell Link binary format,
// written and read with our own code.
//
// What the writer produces, all integers little-endian:
//   ShellLinkHeader, 76 bytes: HeaderSize 0x4C, LinkCLSID
//     00021401-0000-0000-C000-000000000046, LinkFlags, FileAttributes,
//     CreationTime, AccessTime, WriteTime (FILETIME), FileSize, IconIndex,
//     ShowCommand, HotKey 0 and the three reserved fields 0.
//   LinkInfo: header size 0x24, flags VolumeIDAndLocalBasePath; a VolumeID
//     for a fixed drive (type 3, serial 0, empty label); LocalBasePath with
//     the target path in 8-bit text (characters above 0xFF as '?'); an
//     empty CommonPathSuffix; then the same two in UTF-16, so no character
//     is lost.
//   StringData (IsUnicode: UTF-16, a u16 character count, no terminator):
//     COMMAND_LINE_ARGUMENTS when the link has arguments, ICON_LOCATION when
//     it has an icon.
//   ExtraData: only the terminal block (four zero bytes).
// LinkFlags written: HasLinkInfo | IsUnicode, plus HasArguments and
// HasIconLocation when present. No target ID list is written.
//
// Texts in the record are the system's 8-bit text, with characters from
// 0x100 up as wide-character escape runs.
#ifndef VEXO_SHELL_LINK_H
#define VEXO_SHELL_LINK_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"

const INT_U32 SHELL_LINK_HEADER_SIZE = 0x4C;

// LinkFlags bits.
const INT_U32 SHELL_LINK_HAS_TARGET_ID_LIST = 0x00000001;
const INT_U32 SHELL_LINK_HAS_LINK_INFO = 0x00000002;
const INT_U32 SHELL_LINK_HAS_NAME = 0x00000004;
const INT_U32 SHELL_LINK_HAS_RELATIVE_PATH = 0x00000008;
const INT_U32 SHELL_LINK_HAS_WORKING_DIR = 0x00000010;
const INT_U32 SHELL_LINK_HAS_ARGUMENTS = 0x00000020;
const INT_U32 SHELL_LINK_HAS_ICON_LOCATION = 0x00000040;
const INT_U32 SHELL_LINK_IS_UNICODE = 0x00000080;

// FileAttributes bits.
const INT_U32 SHELL_LINK_ATTRIBUTE_READONLY = 0x01;
const INT_U32 SHELL_LINK_ATTRIBUTE_DIRECTORY = 0x10;
const INT_U32 SHELL_LINK_ATTRIBUTE_ARCHIVE = 0x20;

const INT_U32 SHELL_LINK_SHOW_NORMAL = 1;

// Text fields hold at most this many bytes with the terminator; longer text
// is refused by the writer and cut by the reader.
const INT_S32 SHELL_LINK_TEXT_SIZE = 4096;

struct SHELL_LINK {
    char target_path[SHELL_LINK_TEXT_SIZE];
    char arguments[SHELL_LINK_TEXT_SIZE];
    char icon_location[SHELL_LINK_TEXT_SIZE];
    INT_U8 has_arguments;
    INT_U8 has_icon_location;
    INT_S32 icon_index;
    INT_U32 show_command;
    // What is known of the target; all 0 when it is not known.
    INT_U32 file_attributes;
    INT_U64 creation_time; // FILETIME: 100 ns units since 1601-01-01 UTC
    INT_U64 access_time;
    INT_U64 write_time;
    INT_U32 file_size;
};

// An empty link: no texts, icon index 0, ShowCommand 1.
void shell_link_clear(SHELL_LINK* link);
// Seconds since 1970 (and nanoseconds) as a FILETIME.
INT_U64 shell_link_filetime(INT_S64 seconds, INT_S64 nanoseconds);

bool shell_link_write(const SHELL_LINK* link, DATA_DEVICE& device);
// Accepts any link whose header, LinkInfo and StringData are well formed:
// a target ID list and the name, relative path and working folder strings
// are skipped, 8-bit strings are read as well as UTF-16. The target is
// LocalBasePath followed by CommonPathSuffix, the UTF-16 forms preferred.
bool shell_link_read(SHELL_LINK* link, DATA_DEVICE& device);

// Writes the file at native_path through a new temporary file in the same
// folder, then renames it into place: whatever was at the path (a symbolic
// link included) is replaced, never written through. On failure nothing is
// left behind and the old file stays.
bool shell_link_save(const SHELL_LINK* link, const char* native_path);
bool shell_link_load(SHELL_LINK* link, const char* native_path);

#endif
