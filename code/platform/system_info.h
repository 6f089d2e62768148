// The machine and the operating system in one record, with the framework's
// cross-target codes, and the names of those codes.
#ifndef VEXO_SYSTEM_INFO_H
#define VEXO_SYSTEM_INFO_H

#include "common/vexo_types.h"

// OS family codes (os_type).
const INT_U8 OS_TYPE_LINUX = 0x01;
const INT_U8 OS_TYPE_MACOSX = 0x11;
const INT_U8 OS_TYPE_WINDOWS = 0x21;

// OS version codes used by this back end and the platform filter.
const INT_U32 OS_VERSION_LINUX_32 = 0x100;
const INT_U32 OS_VERSION_LINUX_64 = 0x101;
const INT_U32 OS_VERSION_UNKNOWN_MACOSX = 0x1106;
const INT_U32 OS_VERSION_UNKNOWN_WINDOWS = 0x2999;

// Processor codes (cpu_type) and byte orders.
const INT_S32 CPU_TYPE_UNKNOWN = 0;
const INT_S32 CPU_TYPE_INTEL = 2;
const INT_S32 CPU_TYPE_POWERPC = 3;
const INT_U8 BYTE_ORDER_LSB_FIRST = 0;
const INT_U8 BYTE_ORDER_MSB_FIRST = 1;

struct SYS_INFO {
    INT_U8 os_type;
    INT_U32 os_version;
    char* os_build;            // owned (text_copy), may be null
    INT_U8 desktop_icons;
    INT_U8 desktop_menu;
    char computer_name[258];
    INT_S32 cpu_count;
    INT_S32 cpu_type;
    INT_S32* cpu_mhz;          // owned (malloc), cpu_count entries
    INT_U8 byte_order;
    INT_U32 phys_mb;
    INT_U32 virt_mb;
    INT_U32 free_phys_mb;
    INT_U32 free_virt_mb;
    INT_U8 system_folders;
    INT_S16 disk_count;
    INT_S32* disk_free_mb;     // owned (malloc), disk_count entries
    INT_U8 fullscreen;
    INT_U8 windowed;
    INT_U8 window_borders;
    INT_U8 window_positioning;
    char host_name[100];
    char ip[20];
    INT_U8 hardware_keyboard;
    INT_U8 mouse;
    INT_S16 mouse_buttons;
    INT_U8 joystick;
    INT_U8 joystick_on;
    INT_U8 multiple_windows;
    INT_U8 speaking_text;
    INT_U8 disable_logout;
};

// Fills the record. It frees the record's owned arrays first, so the record
// must start zeroed; whoever holds one releases it with free_sys_info.
void get_sys_info(SYS_INFO* info);
// Frees the three owned arrays and clears their pointers.
void free_sys_info(SYS_INFO* info);
// Copies every field, with copies of the owned arrays (dest is overwritten,
// not freed first).
bool copy_sys_info(SYS_INFO* dest, const SYS_INFO* source);

// From now on get_sys_info gives a copy of this record instead of asking the
// system (tests describe other machines with it); null asks the system again.
void set_sys_info(const SYS_INFO* info);

// Where the mouse's button count comes from; the input layer sets it. Null
// gives the default of 3.
typedef INT_S16 (*MOUSE_BUTTON_COUNT_SOURCE)();
void set_mouse_button_count_source(MOUSE_BUTTON_COUNT_SOURCE source);

const char* os_type_name(INT_U8 code);
const char* os_version_name(INT_S32 code);
const char* cpu_type_name(INT_U32 code);
const char* byte_order_name(INT_U8 code);

// Pieces of the record that are read from text the system gives, exposed
// so that they can be checked on made-up input.
// The clock rate of each processor from /proc/cpuinfo text ("processor" and
// "cpu MHz" lines), rounded to whole MHz; 0 where the text has none.
void parse_cpuinfo_mhz(const char* text, INT_S32* mhz, INT_S32 cpu_count);
// The host name up to its first dot, cut to fit size - 1 characters.
void computer_name_from_host(const char* host, char* out, INT_S32 size);
// Processor code of a machine name as uname gives it.
INT_S32 cpu_type_from_machine(const char* machine);

#endif
