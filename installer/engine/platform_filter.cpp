/*
 * Decides whether a platform text such as "linux", "windows:xp,7", "lsb" or "msb" applies to a
 * system, and converts between platform codes and their names. Both matchers first split the text
 * at its colon into a system word and an optional version list, rewriting "linux_i86" to "linux"
 * and "win32" to "windows" so the word compares with platform_code_name's output. platform_matches
 * tests the running system's byte order, type and version; platform_matches_target tests the word
 * against a given code. The DATABASE overloads forward with the database's own information and
 * code.
 */
#include "engine/platform_filter.h"

#include "engine/database.h"

#include <cstring>
#include <strings.h>

namespace {

// One entry of the table set_platform_code searches in order.
struct PLATFORM_NAME {
    const char* name;
    INT_U8 code;
};

// In the order names are looked up; the first name of a code is not always
// the one written.
const PLATFORM_NAME platform_names[] = {
    {"linux_i86", PLATFORM_LINUX}, {"linux", PLATFORM_LINUX}, {"macosx", PLATFORM_MACOSX},
    {"win32", PLATFORM_WINDOWS},   {"windows", PLATFORM_WINDOWS}, {"gp2x", PLATFORM_GP2X},
    {"winmob_arm", PLATFORM_WINMOB_ARM}, {"psp", PLATFORM_PSP}, {"nds", PLATFORM_NDS},
};

struct VERSION_NAME {
    const char* name;
    INT_U32 code;
};

// Matched by prefix, so an item "xp" accepts both "xp" and "xp_64", each only where os_version
// equals that entry's code; the three "unknown" entries let "unknown" match any of their three
// codes.
const VERSION_NAME version_names[] = {
    {"NT3.5", 0x2100},       {"Nt4", 0x2101},        {"95", 0x2102},           {"98", 0x2103},
    {"me", 0x2104},          {"2000", 0x2105},       {"xp", 0x2106},           {"server2003", 0x2107},
    {"vista", 0x2108},       {"server2008", 0x2109}, {"7", 0x2110},            {"2000_64", 0x2501},
    {"xp_64", 0x2502},       {"server2003_64", 0x2503}, {"vista_64", 0x2504},  {"server2008_64", 0x2505},
    {"7_64", 0x2506},        {"unknown", OS_VERSION_UNKNOWN_MACOSX}, {"unknown", 0},
    {"unknown", OS_VERSION_UNKNOWN_WINDOWS},
};

// The targets "lsb" accepts: the values of the header's seven platform codes, and 133.
const INT_U8 lsb_codes[] = {1, 17, 33, 129, 130, 131, 132, 133};

// The item matches a name when it is the start of that name (ignoring case;
// an empty item starts every name) and the system's version is that name's.
bool version_item_matches(const char* item, size_t length, INT_U32 os_version) {
    for (const VERSION_NAME& v : version_names) {
        // Example: item "7" (length 1) compares one letter of "7_64", so it matches when
        // os_version is 0x2506; an item longer than a name never matches that name.
        if (strlen(v.name) >= length && strncasecmp(item, v.name, length) == 0 && os_version == v.code) return true;
    }
    return false;
}

// Steps shared by both matchers: the system word (with its old spellings
// made current) and the version list, when there is one.
struct PLATFORM_TEXT {
    VEXO_STRING system;
    VEXO_STRING versions;
    bool has_versions = false;
};

void split_platform_text(const VEXO_STRING* platform, PLATFORM_TEXT* out) {
    // A colon at position 0 is not a separator, so ":xp" stays whole as the system word.
    INT_S32 colon = platform->find(":", 0, true);
    if (colon > 0) {
        out->system = platform->substring(0, colon - 1);
        out->versions.set(platform->c_str() + colon + 1);
        out->has_versions = true;
    } else {
        out->system.set(platform->c_str());
    }
    INT_S32 offset = 0;
    out->system.replace("linux_i86", "linux", &offset);
    // Reset so the second search starts at the beginning of the word.
    offset = 0;
    out->system.replace("win32", "windows", &offset);
}

} // namespace

bool platform_matches(const SYS_INFO* info, const VEXO_STRING* platform) {
    if (!platform || platform->length() == 0) return true;
    PLATFORM_TEXT text;
    split_platform_text(platform, &text);
    const char* system = text.system.c_str();

    // Without information the system counts as LSB-first, but running below is "", so named
    // systems then never match.
    INT_U8 byte_order = info ? info->byte_order : BYTE_ORDER_LSB_FIRST;
    if (strcasecmp(system, "lsb") == 0) return byte_order == BYTE_ORDER_LSB_FIRST;
    if (strcasecmp(system, "msb") == 0) return byte_order == BYTE_ORDER_MSB_FIRST;

    const char* running = info ? platform_code_name(info->os_type) : "";
    // Case matters here, unlike for "lsb" and "msb": "Windows" does not match "windows".
    if (running[0] == 0 || strcmp(system, running) != 0) return false;
    if (!text.has_versions) return true;

    // Versions name Windows releases; no other system has any.
    const char* list = text.versions.c_str();
    // An empty list ("windows:") matches nothing; info is non-null here, since a null info already
    // returned false at the name check.
    if (list[0] == 0 || info->os_type != PLATFORM_WINDOWS) return false;
    for (const char* item = list;;) {
        // Example: "xp,7" gives "xp" (length 2), then "7"; an empty item, as in "xp,,7" or after a
        // trailing comma, matches whenever os_version is any code in the table.
        size_t length = strcspn(item, ",");
        if (version_item_matches(item, length, info->os_version)) return true;
        if (item[length] == 0) return false;
        item += length + 1;
    }
}

bool platform_matches_target(const SYS_INFO* info, const VEXO_STRING* platform, const INT_U8* target_code) {
    if (!target_code) return platform_matches(info, platform);
    if (!platform || platform->length() == 0) return true;
    PLATFORM_TEXT text;
    split_platform_text(platform, &text);
    const char* system = text.system.c_str();
    // Any versions after the colon are ignored.
    if (strcasecmp(system, "lsb") == 0) {
        for (INT_U8 code : lsb_codes) {
            if (code == *target_code) return true;
        }
        return false;
    }
    if (strcasecmp(system, "msb") == 0) return *target_code == PLATFORM_MACOSX;
    const char* name = platform_code_name(*target_code);
    // An unknown target code names "" and matches nothing.
    return name[0] != 0 && strcmp(system, name) == 0;
}

INT_S32 set_platform_code(INT_U8* platform_code, const char* name) {
    if (!name) return -1;
    // The first match wins; aliases such as "win32" store the same code as "windows".
    for (const PLATFORM_NAME& p : platform_names) {
        if (strcasecmp(name, p.name) == 0) {
            // A null platform_code only checks that the name is known.
            if (platform_code) *platform_code = p.code;
            return 0;
        }
    }
    return -1;
}

const char* platform_code_name(INT_U8 code) {
    switch (code) {
    case PLATFORM_LINUX: return "linux";
    case PLATFORM_MACOSX: return "macosx";
    case PLATFORM_WINDOWS: return "windows";
    case PLATFORM_GP2X: return "gp2x";
    case PLATFORM_WINMOB_ARM: return "winmob_arm";
    case PLATFORM_PSP: return "psp";
    case PLATFORM_NDS: return "nds";
    default: return "";
    }
}

bool platform_matches(DATABASE* database, VEXO_STRING* platform) {
    // A null database matches nothing, unlike an empty platform text.
    return database && platform_matches(&database->sys_info, platform);
}

bool platform_matches_target(DATABASE* database, VEXO_STRING* platform, INT_U8* target_code) {
    return database && platform_matches_target(&database->sys_info, platform, target_code);
}

INT_S32 set_platform_code(DATABASE* database, const char* name) {
    if (!database) return -1;
    return set_platform_code(&database->platform_code, name);
}

// The database is not consulted.
const char* platform_code_name(DATABASE*, INT_U8 code) { return platform_code_name(code); }
