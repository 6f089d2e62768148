// The patch description: two installation packages, an older and a newer
// one, compared entry by entry, and "patch.xml" written next to the first:
// an installer description that keeps the first package's settings and
// texts and lists, per installation, only the files whose content changed
// and those the second package added. Every step is reported on the console.
#ifndef VEXO_PATCH_WRITER_H
#define VEXO_PATCH_WRITER_H

#include "common/vexo_types.h"

class DATABASE;

// The "-d" job. value is "first=second", two package names; a name that
// begins with '@' reads it as '$' (so shells need not quote path variables),
// and a name without a variable is taken relative to the data folder of
// database ("$APPDATA" when database is null). Both databases are local:
// nothing of database itself changes.
// "patch.xml" is written under a temporary name in the first package's
// folder and takes its place only when complete. Returns 0 when it was
// written, non-zero when it was not (the console says why).
INT_S32 write_patch_description(DATABASE* database, const char* value);

// The text as an XML attribute value: &, <, > and " as entities, newlines,
// carriage returns and tabs as character references ("&#xA;"), wide
// characters as character references, and characters XML cannot hold left
// out. In a comment a '-' that follows another is written "&#x2D;". The
// result lives in a shared buffer that the next call reuses.
const char* escape_newlines(const char* text, bool in_comment = false);

#endif
