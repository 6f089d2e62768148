// Which systems a file or shortcut belongs to: a platform text ("linux",
// "windows:xp,7", "lsb") against the running system's information, and the
// framework's platform codes with their names.
#ifndef VEXO_PLATFORM_FILTER_H
#define VEXO_PLATFORM_FILTER_H

#include "common/vexo_types.h"
#include "foundation/vexo_string.h"
#include "platform/system_info.h"

// Platform codes; they equal the os_type of the system information.
const INT_U8 PLATFORM_LINUX = 0x01;
const INT_U8 PLATFORM_MACOSX = 0x11;
const INT_U8 PLATFORM_WINDOWS = 0x21;
const INT_U8 PLATFORM_GP2X = 0x81;
const INT_U8 PLATFORM_WINMOB_ARM = 0x82;
const INT_U8 PLATFORM_PSP = 0x83;
const INT_U8 PLATFORM_NDS = 0x84;

// Whether the text matches the system the information describes. An empty
// or missing text matches everything; the system word must be that system's
// own name ("linux_i86" reads as "linux", "win32" as "windows"), "lsb" or
// "msb"; a version list after ':' is checked against os_version.
bool platform_matches(const SYS_INFO* info, const VEXO_STRING* platform);
// With a target code, whether the text matches that platform (versions are
// not examined); with null, as platform_matches.
bool platform_matches_target(const SYS_INFO* info, const VEXO_STRING* platform, const INT_U8* target_code);

// Stores the code of name (ignoring case) and returns 0; a name outside the
// table leaves the code alone and returns non-zero.
INT_S32 set_platform_code(INT_U8* platform_code, const char* name);
// The name written for a code; "" for codes outside the table.
const char* platform_code_name(INT_U8 code);

// The same against the installation database's own system information and
// platform code, as the install worker and the database reader call them.
class DATABASE;
bool platform_matches(DATABASE* database, VEXO_STRING* platform);
bool platform_matches_target(DATABASE* database, VEXO_STRING* platform, INT_U8* target_code);
INT_S32 set_platform_code(DATABASE* database, const char* name);
const char* platform_code_name(DATABASE* database, INT_U8 code);

#endif
