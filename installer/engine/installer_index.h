// The compact index of a database: "installer.idx" in the database's data
// folder, a data file with a byte-order byte followed by exactly what the
// database writes as "database.bin".
#ifndef VEXO_INSTALLER_INDEX_H
#define VEXO_INSTALLER_INDEX_H

class DATABASE;

extern const char* const INSTALLER_INDEX_NAME; // "installer.idx"

// False when the file does not open or does not read whole; the database
// may then hold a partly read state (its reader starts with a reset).
bool load_installer_index(DATABASE* database);
// False when the file cannot be created or not every byte was written; a
// failed write leaves no index behind.
bool save_installer_index(DATABASE* database);

#endif
