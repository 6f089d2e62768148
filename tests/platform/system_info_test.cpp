/*
 * Tests system information: the name tables for the various codes, the parsers that build fields
 * from a machine name, a host name and cpuinfo text, and the full SYS_INFO record read from this
 * Linux machine. get_sys_info fills a record owned by the caller, and free_sys_info releases its
 * arrays; HELD_INFO pairs the two calls. Global hooks (the shutdown block functions, the mouse
 * button source and a set record) override what a fill reports. Each test that sets one of them
 * clears it again before it ends.
 */
#include "platform/os_services.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct HELD_INFO {
    SYS_INFO info;
    // The record is zeroed so that its pointers start out null before the first fill.
    HELD_INFO() { memset(&info, 0, sizeof info); }
    ~HELD_INFO() { free_sys_info(&info); }
};

TEST(SystemInfo, CodeNames) {
    struct {
        INT_S32 code;
        const char* name;
    } versions[] = {
        {0x100, "32 Bit Linux"},       {0x101, "64 Bit Linux"},   {0x1100, "Mac OS X 10.0 (Cheetah)"},
        {0x1106, "Unknown Mac OS X"},  {0x2100, "Windows NT3.5"}, {0x2106, "Windows XP"},
        {0x2109, "Windows Server2008"}, {0x2110, "Windows 7"},    {0x2999, "Unknown Windows"},
        {0x2506, "Unknown OS version"}, {0x210A, "Unknown OS version"}, {0x8101, "F200"},
        {0x8400, "Generic"},           {0x8501, "iPhone Simulator"}, {0x850E, "iPhone Simulator"},
        {0x8502, "1st Gen iPod"},      {0x850D, "iPad 3G"},       {0x8510, "iPad 2"},
        {0x8700, "Andriod"},           {-1, "Unknown OS version"},
    };
    // Unlisted codes fall back to an unknown name, either one for their family or the generic one,
    // exactly as each row expects.
    for (const auto& v : versions) EXPECT_STREQ(os_version_name(v.code), v.name) << std::hex << v.code;

    EXPECT_STREQ(os_type_name(0x01), "Intel Linux");
    EXPECT_STREQ(os_type_name(0x21), "Microsoft Windows");
    EXPECT_STREQ(os_type_name(0x87), "Android");
    EXPECT_STREQ(os_type_name(0x02), "Unknown OS type");
    EXPECT_STREQ(cpu_type_name(2), "Intel");
    EXPECT_STREQ(cpu_type_name(5), "ARMv7");
    EXPECT_STREQ(cpu_type_name(0), "Unknown CPU type");
    EXPECT_STREQ(byte_order_name(0), "Least significant byte first");
    EXPECT_STREQ(byte_order_name(1), "Most significant byte first");
    EXPECT_STREQ(byte_order_name(2), "Unknown byte order");
}

TEST(SystemInfo, ProcessorCodeFromMachineAlone) {
    EXPECT_EQ(cpu_type_from_machine("x86_64"), 2);
    EXPECT_EQ(cpu_type_from_machine("i686"), 2);
    EXPECT_EQ(cpu_type_from_machine("i386"), 2);
    EXPECT_EQ(cpu_type_from_machine("ppc64le"), 3);
    EXPECT_EQ(cpu_type_from_machine("aarch64"), 0);
    // Only the listed machine names are recognized; i86 and aarch64 both give 0, the unknown code.
    EXPECT_EQ(cpu_type_from_machine("i86"), 0);
}

TEST(SystemInfo, ComputerNameStopsAtTheFirstDot) {
    char out[258];
    // The computer name is the host name up to its first dot.
    computer_name_from_host("build.example.com", out, sizeof out);
    EXPECT_STREQ(out, "build");
    computer_name_from_host("plain", out, sizeof out);
    EXPECT_STREQ(out, "plain");
    char small[4];
    computer_name_from_host("abcdef", small, sizeof small);
    // The name is truncated to fit the buffer, so a 4-byte buffer holds three characters plus the
    // terminator.
    EXPECT_STREQ(small, "abc");
    std::string long_name(300, 'h');
    computer_name_from_host(long_name.c_str(), out, sizeof out);
    // Even with room for 257 characters, the result stops at 255.
    EXPECT_EQ(strlen(out), 255u);
}

TEST(SystemInfo, ClockRatesPerProcessorFromCpuinfo) {
    const char* text =
        "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 2899.998\n\n"
        "processor\t: 1\nvendor_id\t: GenuineIntel\n\n"
        "processor\t: 2\ncpu MHz\t\t: 1200.400\n\n"
        "processor\t: 7\ncpu MHz\t\t: 3000.000\n";
    INT_S32 mhz[3] = {-1, -1, -1};
    // Each processor block's MHz value is rounded, so 2899.998 becomes 2900. Processor 1 has no
    // MHz line and gets 0, and processor 7 lies past the three slots and is ignored.
    parse_cpuinfo_mhz(text, mhz, 3);
    EXPECT_EQ(mhz[0], 2900);
    EXPECT_EQ(mhz[1], 0);
    EXPECT_EQ(mhz[2], 1200);
    // Empty text yields no rate, so slot 0 becomes 0.
    parse_cpuinfo_mhz("", mhz, 3);
    EXPECT_EQ(mhz[0], 0);
}

TEST(SystemInfo, ThisMachineIsLinux) {
    HELD_INFO h;
    get_sys_info(&h.info);
    const SYS_INFO& i = h.info;
    EXPECT_EQ(i.os_type, 0x01);
    // The version code follows the pointer width: 0x101 for 64-bit and 0x100 for 32-bit.
    EXPECT_EQ(i.os_version, sizeof(void*) == 8 ? 0x101u : 0x100u);
    EXPECT_NE(i.os_build, nullptr);
    EXPECT_EQ(i.cpu_count, static_cast<INT_S32>(sysconf(_SC_NPROCESSORS_ONLN)));
    ASSERT_NE(i.cpu_mhz, nullptr);
    for (INT_S32 k = 0; k < i.cpu_count; ++k) EXPECT_GE(i.cpu_mhz[k], 0);
    EXPECT_EQ(i.byte_order, 0);
    EXPECT_GT(i.phys_mb, 0u);
    EXPECT_LE(i.free_phys_mb, i.phys_mb);
    EXPECT_GT(i.virt_mb, 0u);
    EXPECT_LE(i.free_virt_mb, i.virt_mb);
    ASSERT_EQ(i.disk_count, 1);
    ASSERT_NE(i.disk_free_mb, nullptr);
    EXPECT_GE(i.disk_free_mb[0], 0);

    char host[257] = {};
    ASSERT_EQ(gethostname(host, 256), 0);
    // computer_name is the host name before its first dot, and host_name keeps at most its first
    // 99 characters.
    EXPECT_EQ(std::string(i.computer_name), std::string(host).substr(0, strcspn(host, ".")));
    EXPECT_EQ(strchr(i.computer_name, '.'), nullptr);
    EXPECT_EQ(std::string(i.host_name), std::string(host).substr(0, 99));

    // The sums check a whole group of flags at once: these groups report present, while multiple
    // windows and speaking text do not.
    EXPECT_EQ(i.desktop_icons + i.desktop_menu + i.system_folders, 3);
    EXPECT_EQ(i.fullscreen + i.windowed + i.window_borders + i.window_positioning, 4);
    EXPECT_EQ(i.hardware_keyboard + i.mouse + i.joystick, 3);
    EXPECT_EQ(i.mouse_buttons, 3);
    EXPECT_EQ(i.multiple_windows + i.speaking_text, 0);
    EXPECT_EQ(i.disable_logout, 0);

    // A second fill releases the first one's arrays (the sanitizer build
    // would report them otherwise).
    get_sys_info(&h.info);
    EXPECT_EQ(h.info.disk_count, 1);
}

bool fake_create(const char*) { return true; }
bool fake_destroy() { return true; }
INT_S16 five_buttons() { return 5; }

TEST(SystemInfo, LogoutBlockAndMouseButtonsFollowTheirSources) {
    HELD_INFO h;
    // With only the create hook set, disable_logout stays 0; it becomes 1 only once both hooks are
    // set.
    shutdown_block_reason_create = fake_create;
    get_sys_info(&h.info);
    EXPECT_EQ(h.info.disable_logout, 0);
    shutdown_block_reason_destroy = fake_destroy;
    set_mouse_button_count_source(five_buttons);
    get_sys_info(&h.info);
    EXPECT_EQ(h.info.disable_logout, 1);
    EXPECT_EQ(h.info.mouse_buttons, 5);
    // These hooks are globals that outlive the test, so they are cleared here.
    shutdown_block_reason_create = nullptr;
    shutdown_block_reason_destroy = nullptr;
    set_mouse_button_count_source(nullptr);
}

TEST(SystemInfo, SetRecordIsGivenAsADeepCopy) {
    SYS_INFO windows;
    memset(&windows, 0, sizeof windows);
    windows.os_type = 0x21;
    windows.os_version = 0x2110;
    windows.cpu_count = 2;
    INT_S32 mhz[2] = {1000, 2000};
    windows.cpu_mhz = mhz;
    windows.disk_count = 1;
    INT_S32 disk[1] = {77};
    windows.disk_free_mb = disk;
    char build[] = "7601";
    windows.os_build = build;
    strcpy(windows.computer_name, "desk");
    // set_sys_info copies the record together with its arrays and strings. Changing mhz afterwards
    // must not show up in what get_sys_info returns.
    set_sys_info(&windows);
    mhz[1] = 0;

    HELD_INFO h;
    get_sys_info(&h.info);
    EXPECT_EQ(h.info.os_type, 0x21);
    EXPECT_EQ(h.info.os_version, 0x2110u);
    EXPECT_STREQ(h.info.os_build, "7601");
    // The string has the same text but a different pointer, which shows it was copied.
    EXPECT_NE(h.info.os_build, build);
    ASSERT_NE(h.info.cpu_mhz, nullptr);
    EXPECT_EQ(h.info.cpu_mhz[1], 2000);
    EXPECT_EQ(h.info.disk_free_mb[0], 77);
    EXPECT_STREQ(h.info.computer_name, "desk");

    // Clearing the set record brings back the values read from this machine.
    set_sys_info(nullptr);
    get_sys_info(&h.info);
    EXPECT_EQ(h.info.os_type, 0x01);
}

} // namespace
