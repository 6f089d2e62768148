// The wizard's document texts (licence, release notes, readme) are read from
// the open package straight into memory: nothing is written to a shared
// folder under a name that comes from the package.
#ifndef VEXO_PACKAGE_TEXT_H
#define VEXO_PACKAGE_TEXT_H

#include "common/vexo_types.h"

#include <string>
#include <vector>

class PACKAGE;

// Larger entries are not shown: no document window holds that many lines.
const INT_U32 PACKAGE_TEXT_LIMIT = 8u << 20;
// Each line is cut to this many bytes less one, as the text file reader does.
const size_t PACKAGE_TEXT_LINE_SIZE = 1024;

// The entry's lines in internal text: a UTF-16 byte-order mark (either
// order) selects UTF-16, an optional UTF-8 mark is skipped, anything else
// reads as UTF-8; lines end at CR LF, LF or CR. False (no lines) when the
// entry is missing, damaged or larger than the limit.
bool read_package_text_lines(PACKAGE* package, const char* entry_name, std::vector<std::string>& lines);
// The same split for bytes already in memory.
void split_text_lines(const std::string& bytes, std::vector<std::string>& lines);

#endif
