// The system record from uname, sysconf, /proc, statvfs and the socket
// layer's host name.
#include "platform/system_info.h"

#include "foundation/owned_text.h"
#include "platform/os_services.h"
#include "platform/tcpip.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// When this is set, get_sys_info copies this record instead of probing the system; set_sys_info
// owns, replaces and frees it.
SYS_INFO* forced_info = nullptr;
// When this is null, fill_capabilities reports 3 mouse buttons.
MOUSE_BUTTON_COUNT_SOURCE mouse_button_source = nullptr;

// Space a 64-bit Linux process can address (47 bits) when no limit is set.
const INT_U64 USER_ADDRESS_SPACE_64 = INT_U64(1) << 47;
const INT_U64 USER_ADDRESS_SPACE_32 = INT_U64(3) << 30;

INT_U32 bytes_to_mb(INT_U64 bytes) {
    // Shifting by 20 divides by 1048576 and rounds down: 1 << 47 bytes gives 134217728. Larger
    // counts saturate at 0xFFFFFFFF.
    INT_U64 mb = bytes >> 20;
    return mb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<INT_U32>(mb);
}

// Reads a whole small file such as those under /proc (their size reads 0).
char* read_proc_file(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    // The buffer starts at 8192 bytes and doubles each time it fills; the extra byte keeps room
    // for the terminator.
    size_t capacity = 8192, length = 0;
    char* text = static_cast<char*>(malloc(capacity + 1));
    while (text) {
        size_t got = fread(text + length, 1, capacity - length, f);
        length += got;
        // A short read means end of file or an error, and either ends the read with what was got.
        if (length < capacity) break;
        capacity *= 2;
        char* grown = static_cast<char*>(realloc(text, capacity + 1));
        // If realloc fails, the whole text is dropped and null is returned; the caller frees a
        // non-null result.
        if (!grown) {
            free(text);
            text = nullptr;
            break;
        }
        text = grown;
    }
    fclose(f);
    if (text) text[length] = 0;
    return text;
}

// A "Name:   123 kB" line of /proc/meminfo or /proc/self/status, in bytes.
bool proc_kb_value(const char* text, const char* name, INT_U64* bytes) {
    size_t n = strlen(name);
    for (const char* line = text; line && *line; line = strchr(line, '\n'), line = line ? line + 1 : nullptr) {
        // The name must be followed directly by ':', so a longer key that starts with it does not
        // match, and the first matching line wins. strtoull skips the spaces and stops at " kB",
        // so "MemAvailable:   2048 kB" gives 2097152 bytes.
        if (strncmp(line, name, n) == 0 && line[n] == ':') {
            *bytes = strtoull(line + n + 1, nullptr, 10) * 1024u;
            return true;
        }
    }
    return false;
}

void copy_text(char* out, size_t size, const char* text) {
    size_t n = strlen(text);
    // Truncates to size - 1 characters so the terminator always fits; size must be at least 1.
    if (n > size - 1) n = size - 1;
    memcpy(out, text, n);
    out[n] = 0;
}

void fill_versions(SYS_INFO* info, const utsname* u, bool have_uname) {
    info->os_type = OS_TYPE_LINUX;
    // The version is wide when the build has 8-byte pointers or when uname's machine name contains
    // "64", so a 32-bit build on such a machine also reports the 64-bit version.
    bool wide = sizeof(void*) == 8 || (have_uname && strstr(u->machine, "64"));
    info->os_version = wide ? OS_VERSION_LINUX_64 : OS_VERSION_LINUX_32;
    info->os_build = have_uname ? text_copy(u->release) : nullptr;
    info->desktop_icons = 1;
    info->desktop_menu = 1;
}

void fill_names(SYS_INFO* info) {
    char host[257];
    // One byte is kept back and set to 0, because a truncated name need not be terminated.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    host[sizeof host - 1] = 0;
    computer_name_from_host(host, info->computer_name, static_cast<INT_S32>(sizeof info->computer_name));

    // The socket layer's names: its host name and that name's address.
    copy_text(info->host_name, sizeof info->host_name, local_host_name());
    info->ip[0] = 0;
    if (info->host_name[0] != 0) copy_text(info->ip, sizeof info->ip, resolve_host(info->host_name));
}

void fill_processors(SYS_INFO* info, const utsname* u, bool have_uname) {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    info->cpu_count = online > 0 ? static_cast<INT_S32>(online) : 1;
    info->cpu_type = have_uname ? cpu_type_from_machine(u->machine) : CPU_TYPE_UNKNOWN;
    // The array is zeroed, so a processor that /proc/cpuinfo does not mention reads 0. If
    // allocation fails, cpu_mhz stays null while cpu_count keeps its value.
    info->cpu_mhz = static_cast<INT_S32*>(calloc(static_cast<size_t>(info->cpu_count), sizeof(INT_S32)));
    if (!info->cpu_mhz) return;
    char* cpuinfo = read_proc_file("/proc/cpuinfo");
    if (cpuinfo) {
        parse_cpuinfo_mhz(cpuinfo, info->cpu_mhz, info->cpu_count);
        free(cpuinfo);
    }
}

void fill_memory(SYS_INFO* info) {
    const INT_U16 probe = 1;
    // The first byte in memory of the 16-bit value 1 is 1 only when the low byte comes first.
    info->byte_order = *reinterpret_cast<const INT_U8*>(&probe) == 1 ? BYTE_ORDER_LSB_FIRST : BYTE_ORDER_MSB_FIRST;
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) info->phys_mb = bytes_to_mb(INT_U64(pages) * INT_U64(page_size));

    INT_U64 available = 0;
    char* meminfo = read_proc_file("/proc/meminfo");
    // MemAvailable is preferred. When the file cannot be read or lacks that line, the free page
    // count from sysconf is used instead.
    if (meminfo && proc_kb_value(meminfo, "MemAvailable", &available)) {
        info->free_phys_mb = bytes_to_mb(available);
    } else {
        long free_pages = sysconf(_SC_AVPHYS_PAGES);
        if (free_pages > 0 && page_size > 0) info->free_phys_mb = bytes_to_mb(INT_U64(free_pages) * INT_U64(page_size));
    }
    free(meminfo);

    // The process's address space: its limit when one is set, else what the
    // architecture gives a user process; the free part is what is not mapped.
    INT_U64 total = sizeof(void*) == 8 ? USER_ADDRESS_SPACE_64 : USER_ADDRESS_SPACE_32;
    rlimit limit;
    // The resource limit replaces the architecture's space only when a limit is set and is
    // smaller.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < total) {
        total = limit.rlim_cur;
    }
    INT_U64 used = 0;
    char* status = read_proc_file("/proc/self/status");
    // Without a VmSize line, used stays 0 and the whole space counts as free.
    if (status) proc_kb_value(status, "VmSize", &used);
    free(status);
    info->virt_mb = bytes_to_mb(total);
    // A mapped size at or above the total gives 0 free.
    info->free_virt_mb = bytes_to_mb(used < total ? total - used : 0);
    info->system_folders = 1;
}

// One drive, "/".
void fill_disks(SYS_INFO* info) {
    info->disk_count = 1;
    info->disk_free_mb = static_cast<INT_S32*>(calloc(1, sizeof(INT_S32)));
    if (!info->disk_free_mb) {
        info->disk_count = 0;
        return;
    }
    struct statvfs fs;
    if (statvfs("/", &fs) == 0) {
        // Multiplies the blocks available to unprivileged users by the fragment size, in whole MB,
        // clipped to the INT_S32 maximum; if statvfs fails, the entry stays 0 from calloc.
        INT_U64 mb = (INT_U64(fs.f_bavail) * INT_U64(fs.f_frsize)) / 1048576u;
        info->disk_free_mb[0] = mb > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT_S32>(mb);
    }
}

void fill_capabilities(SYS_INFO* info) {
    info->fullscreen = info->windowed = info->window_borders = info->window_positioning = 1;
    info->hardware_keyboard = info->mouse = 1;
    info->mouse_buttons = mouse_button_source ? mouse_button_source() : 3;
    info->joystick = 1;
    // This is on when either of the first two joystick device nodes exists.
    info->joystick_on = (access("/dev/input/js0", F_OK) == 0 || access("/dev/input/js1", F_OK) == 0) ? 1 : 0;
    info->multiple_windows = info->speaking_text = 0;
    // Set only when both shutdown-block function names are non-null.
    info->disable_logout = (shutdown_block_reason_create && shutdown_block_reason_destroy) ? 1 : 0;
}

} // namespace

// Frees only the three heap members and nulls them, so a second call does nothing. The record must
// hold null or owned pointers, since get_sys_info calls this first.
void free_sys_info(SYS_INFO* info) {
    if (!info) return;
    text_free(info->os_build);
    free(info->cpu_mhz);
    free(info->disk_free_mb);
    info->os_build = nullptr;
    info->cpu_mhz = nullptr;
    info->disk_free_mb = nullptr;
}

// Copies every field, then gives dest its own copies of the build text and the two arrays. The
// pointers are nulled first so dest never shares the source's memory. On any failure, whatever was
// copied is freed and false is returned. An array is copied only when its count is positive.
bool copy_sys_info(SYS_INFO* dest, const SYS_INFO* source) {
    if (!dest || !source) return false;
    *dest = *source;
    dest->os_build = nullptr;
    dest->cpu_mhz = nullptr;
    dest->disk_free_mb = nullptr;
    bool ok = true;
    if (source->os_build) ok = (dest->os_build = text_copy(source->os_build)) != nullptr;
    if (source->cpu_mhz && source->cpu_count > 0) {
        size_t n = static_cast<size_t>(source->cpu_count) * sizeof(INT_S32);
        dest->cpu_mhz = static_cast<INT_S32*>(malloc(n));
        if (dest->cpu_mhz) memcpy(dest->cpu_mhz, source->cpu_mhz, n);
        else ok = false;
    }
    if (source->disk_free_mb && source->disk_count > 0) {
        size_t n = static_cast<size_t>(source->disk_count) * sizeof(INT_S32);
        dest->disk_free_mb = static_cast<INT_S32*>(malloc(n));
        if (dest->disk_free_mb) memcpy(dest->disk_free_mb, source->disk_free_mb, n);
        else ok = false;
    }
    if (!ok) {
        free_sys_info(dest);
        return false;
    }
    return true;
}

void set_sys_info(const SYS_INFO* info) {
    // Any earlier override is freed first; a null info only clears it, so get_sys_info probes
    // again.
    if (forced_info) {
        free_sys_info(forced_info);
        delete forced_info;
        forced_info = nullptr;
    }
    if (!info) return;
    forced_info = new SYS_INFO();
    // copy_sys_info has already freed its partial copies, so only the record itself is deleted.
    if (!copy_sys_info(forced_info, info)) {
        delete forced_info;
        forced_info = nullptr;
    }
}

void set_mouse_button_count_source(MOUSE_BUTTON_COUNT_SOURCE source) { mouse_button_source = source; }

void get_sys_info(SYS_INFO* info) {
    if (!info) return;
    free_sys_info(info);
    if (forced_info) {
        if (!copy_sys_info(info, forced_info)) memset(info, 0, sizeof *info);
        return;
    }
    memset(info, 0, sizeof *info);
    // Keeps the socket library started while the names are looked up.
    TCPIP sockets(1, 1, 1, 2048);
    utsname u;
    // If uname fails, the version still follows the pointer width, the build is null and the CPU
    // type is unknown.
    bool have_uname = uname(&u) == 0;
    fill_versions(info, &u, have_uname);
    fill_names(info);
    fill_processors(info, &u, have_uname);
    fill_memory(info);
    fill_disks(info);
    fill_capabilities(info);
}

// Each "processor" line selects the index that the following "cpu MHz" lines write to, and keys
// are compared after trailing spaces and tabs are cut. For example, "processor\t: 1" then "cpu
// MHz\t\t: 2394.6" set mhz[1] to 2395. Indices outside 0 to cpu_count - 1, values of 0 or below,
// and lines before any processor line are ignored.
void parse_cpuinfo_mhz(const char* text, INT_S32* mhz, INT_S32 cpu_count) {
    if (!mhz) return;
    for (INT_S32 i = 0; i < cpu_count; ++i) mhz[i] = 0;
    if (!text) return;
    long processor = -1;
    for (const char* line = text; line && *line;) {
        const char* next = strchr(line, '\n');
        size_t length = next ? static_cast<size_t>(next - line) : strlen(line);
        const char* colon = static_cast<const char*>(memchr(line, ':', length));
        if (colon) {
            size_t key = static_cast<size_t>(colon - line);
            while (key > 0 && (line[key - 1] == ' ' || line[key - 1] == '\t')) --key;
            if (key == 9 && strncmp(line, "processor", 9) == 0) {
                processor = strtol(colon + 1, nullptr, 10);
            } else if (key == 7 && strncmp(line, "cpu MHz", 7) == 0 && processor >= 0 && processor < cpu_count) {
                double value = strtod(colon + 1, nullptr);
                if (value > 0 && value < 2147483647.0) mhz[processor] = static_cast<INT_S32>(lround(value));
            }
        }
        line = next ? next + 1 : nullptr;
    }
}

// Copies up to the first dot, at most 255 characters and at most size - 1: "alpha.lan" gives
// "alpha". A null host gives an empty name.
void computer_name_from_host(const char* host, char* out, INT_S32 size) {
    if (!out || size < 1) return;
    out[0] = 0;
    if (!host) return;
    size_t n = strcspn(host, ".");
    if (n > 255) n = 255;
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    memcpy(out, host, n);
    out[n] = 0;
}

INT_S32 cpu_type_from_machine(const char* machine) {
    if (!machine) return CPU_TYPE_UNKNOWN;
    if (strcmp(machine, "x86_64") == 0 || strcmp(machine, "amd64") == 0) return CPU_TYPE_INTEL;
    // Matches i386 to i686: 'i', a digit from 3 to 6, then exactly "86". So "i786" and "i686-x"
    // are unknown.
    if (machine[0] == 'i' && machine[1] >= '3' && machine[1] <= '6' && strcmp(machine + 2, "86") == 0) {
        return CPU_TYPE_INTEL;
    }
    if (strncmp(machine, "ppc", 3) == 0 || strncmp(machine, "powerpc", 7) == 0) return CPU_TYPE_POWERPC;
    return CPU_TYPE_UNKNOWN;
}

// A fixed table; every code not listed gives the unknown text.
const char* os_type_name(INT_U8 code) {
    switch (code) {
    case 0x01: return "Intel Linux";
    case 0x11: return "Mac OS X";
    case 0x21: return "Microsoft Windows";
    case 0x81: return "GP2X Linux";
    case 0x82: return "ARM Windows Mobile";
    case 0x83: return "PSP OS";
    case 0x84: return "NintendoDS OS";
    case 0x85: return "iPhone OS";
    case 0x86: return "Pandora Linux";
    case 0x87: return "Android";
    default: return "Unknown OS type";
    }
}

const char* os_version_name(INT_S32 code) {
    static const char* const mac[] = {"Mac OS X 10.0 (Cheetah)", "Mac OS X 10.1 (Puma)",     "Mac OS X 10.2 (Jaguar)",
                                      "Mac OS X 10.3 (Panther)", "Mac OS X 10.4 (Tiger)",    "Mac OS X 10.5 (Leopard)",
                                      "Unknown Mac OS X"};
    static const char* const windows[] = {"Windows NT3.5", "Windows NT4",        "Windows 95",    "Windows 98",
                                          "Windows ME",    "Windows 2000",       "Windows XP",    "Windows Server2003",
                                          "Windows Vista", "Windows Server2008"};
    static const char* const iphone[] = {"1st Gen iPod", "2nd Gen iPod",  "Original iPhone",   "3G iPhone",
                                         "3GS iPhone",   "3rd Gen iPod",  "iPhone 4",          "iPad",
                                         "4th Gen iPod", "Verizon iPhone 4", "iPhone 4S",      "iPad 3G"};
    // Each of the three ranges indexes its table by the code minus the range's first code, so
    // 0x1103 gives mac[3]. Each range has exactly as many codes as its table has entries.
    if (code >= 0x1100 && code <= 0x1106) return mac[code - 0x1100];
    if (code >= 0x2100 && code <= 0x2109) return windows[code - 0x2100];
    if (code >= 0x8502 && code <= 0x850D) return iphone[code - 0x8502];
    switch (code) {
    case 0x100: return "32 Bit Linux";
    case 0x101: return "64 Bit Linux";
    case 0x2110: return "Windows 7";
    case 0x2999: return "Unknown Windows";
    case 0x8100: return "F100";
    case 0x8101: return "F200";
    case 0x8200: return "Windows Mob";
    case 0x8300:
    case 0x8400: return "Generic";
    case 0x8500: return "Unknown iPhone";
    case 0x8501:
    case 0x850E: return "iPhone Simulator";
    case 0x8510: return "iPad 2";
    case 0x8600: return "Pandora Rev1 Zaxxon";
    case 0x8700: return "Andriod";
    default: return "Unknown OS version";
    }
}

// Codes other than 1 to 5 give the unknown text.
const char* cpu_type_name(INT_U32 code) {
    switch (code) {
    case 1: return "AMD";
    case 2: return "Intel";
    case 3: return "PowerPC";
    case 4: return "ARM";
    case 5: return "ARMv7";
    default: return "Unknown CPU type";
    }
}

const char* byte_order_name(INT_U8 code) {
    switch (code) {
    case 0: return "Least significant byte first";
    case 1: return "Most significant byte first";
    default: return "Unknown byte order";
    }
}
