// What the installation chooser remembers between runs: "settings.cfg" in
// "$USERPREFS" with "last_path" (the portable text of the folder last
// chosen) and "last_filename" (the description file chosen there).
#ifndef VEXO_XML_CHOOSER_SETTINGS_H
#define VEXO_XML_CHOOSER_SETTINGS_H

#include "foundation/folder.h"

#include <cstddef>

extern const char* const XML_CHOOSER_SETTINGS_NAME; // "settings.cfg"

// start becomes "$APPDATA", or the stored folder when it still exists; name
// (name_size bytes) the stored file name when it is one plain name that
// fits, else empty. True when a name was stored.
bool xml_chooser_read_settings(FOLDER* start, char* name, size_t name_size);
// Stores the folder's portable text and the name; false when the file could
// not be written.
bool xml_chooser_write_settings(const FOLDER& folder, const char* name);

#endif
