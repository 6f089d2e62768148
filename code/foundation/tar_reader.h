// Unpacks a tar archive (POSIX ustar and the older form without the
// "ustar" magic), plain or gzip-compressed, into a destination folder.
//
// A header block is 512 bytes; the fields used (offset, length):
//   0 100 name        NUL-terminated or filling the field
//   100 8 mode        octal; 0 when it does not parse
//   124 12 size       octal; data bytes that follow in whole blocks
//   148 8 checksum    octal; tested only when its first byte is not NUL
//                     (sum of the block's bytes, the checksum counted as
//                     eight blanks)
//   156 1 type flag   '0' or NUL file, '5' directory, anything else skipped;
//                     a file whose name ends in '/' is a directory, its
//                     data skipped
//   257 5 magic       "ustar"
//   345 155 prefix    ustar only: joined to the name with '/'
// An empty name (an all-zero block) or the end of the data ends the archive.
// Each part of a name between its separators that is valid UTF-8 keeps its
// bytes; any other is read a byte a character. The listing shows names in
// UTF-8.
//
// Entries stay inside the destination: a name that, decoded from its
// wide-character runs, is absolute, starts with a drive, has a ".."
// component ('\\' counts as a separator) or a component no file name can be
// is skipped and reported, and the extraction then ends in failure once the
// rest of the archive is read. Every folder is entered without following
// symbolic links, and each file is written under a private name and renamed
// into place, so nothing is ever written through a link found in the
// destination. Links, devices and FIFOs in the archive are skipped, never
// created.
//
// Errors and the listing go to the "VEXO Platform" debug stream.
#ifndef VEXO_TAR_READER_H
#define VEXO_TAR_READER_H

#include "common/vexo_types.h"
#include "foundation/folder.h"

// Called with (null, 0) first, with the entry's name and the percentage
// after each directory or file made, with null after each skipped entry and
// with (null, 100) at the end of a successful run.
typedef void (*TAR_PROGRESS_CALLBACK)(const char* entry_name, INT_S32 percent, PTR_INT_CAST user);

// Extracts the archive name in folder into destination; true when the end of
// the archive was reached without error and no entry was refused. Nothing made before an error is
// undone. verbose lists every entry.
bool tar_extract(FOLDER* folder, const char* name, FOLDER* destination, bool gzip, TAR_PROGRESS_CALLBACK progress,
                 PTR_INT_CAST user, bool verbose);

// The listing's text for a type flag: the flag, " - " and its description.
const char* tar_kind_text(char type_flag);

#endif
