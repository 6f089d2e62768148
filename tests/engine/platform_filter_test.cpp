/*
 * Tests of platform filter texts against a described system or a target platform code. A filter is
 * a platform name, optionally followed by ':' and a comma-separated version list. The helpers
 * build a zeroed SYS_INFO and pass the text to platform_matches. Further tests cover the
 * process-wide system set through set_sys_info, conversion between names and codes, and the
 * DATABASE overloads, which read the system and code held in the database.
 */
#include "engine/platform_filter.h"

#include "engine/database.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The whole struct is zeroed first, so any field other than the type and version is 0 and cannot
// affect a match.
SYS_INFO system_of(INT_U8 os_type, INT_U32 os_version) {
    SYS_INFO info;
    memset(&info, 0, sizeof info);
    info.os_type = os_type;
    info.os_version = os_version;
    return info;
}

bool matches(const SYS_INFO& info, const char* text) {
    VEXO_STRING s(text);
    return platform_matches(&info, &s);
}

TEST(PlatformFilter, OnLinux) {
    SYS_INFO on_linux = system_of(0x01, 0x101);
    // Names compare case-sensitively ("Linux" fails), yet "LSB" passes as well as "lsb". A colon
    // with no list after it fails, and so does a leading colon.
    struct {
        const char* text;
        bool match;
    } cases[] = {
        {"", true},          {"linux", true},    {"linux_i86", true}, {"Linux", false},
        {"lsb", true},       {"LSB", true},      {"msb", false},      {"windows", false},
        {"win32", false},    {"macosx", false},  {"linux:", false},   {"linux:xp", false},
        {":linux", false},   {"windows:,vista", false},
    };
    for (const auto& c : cases) EXPECT_EQ(matches(on_linux, c.text), c.match) << c.text;
    // A null filter text matches any system, just as an empty one does.
    EXPECT_TRUE(platform_matches(&on_linux, nullptr));
}

TEST(PlatformFilter, OnWindows) {
    // The version list is matched against os_version. Version names ignore case ("XP"). An empty
    // first entry (",vista") is allowed. "unknown" matches versions, including 0, that the named
    // versions do not.
    struct {
        const char* text;
        INT_U32 version;
        bool match;
    } cases[] = {
        {"windows", 0x2106, true},        {"Windows", 0x2106, false},      {"win32", 0x2106, true},
        {"linux", 0x2106, false},         {"macosx", 0x2106, false},       {"lsb", 0x2106, true},
        {"msb", 0x2106, false},           {"windows:", 0x2106, false},     {"windows:xp,7", 0x2106, true},
        {"windows:xp,7", 0x2110, true},   {"windows:xp,7", 0x2502, true},  {"windows:xp,7", 0x2506, true},
        {"windows:xp,7", 0x2108, false},  {"windows:xp_64", 0x2502, true}, {"windows:xp_64", 0x2106, false},
        {"windows:XP", 0x2106, true},     {"windows:,vista", 0x2105, true}, {"windows:,vista", 0x2999, true},
        {"windows:,vista", 0x2200, false}, {"windows:unknown", 0x2999, true}, {"windows:unknown", 0, true},
        {"windows:unknown", 0x2106, false}, {":windows", 0x2106, false},   {"windows:xp_64_x", 0x2502, false},
        {"win32:vista", 0x2108, true},
    };
    for (const auto& c : cases) {
        // The version changes from case to case, so a fresh system is built for each one.
        SYS_INFO windows = system_of(0x21, c.version);
        EXPECT_EQ(matches(windows, c.text), c.match) << c.text << " on " << std::hex << c.version;
    }
}

TEST(PlatformFilter, SystemSetForTheProcessIsTheOneMatched) {
    SYS_INFO xp = system_of(0x21, 0x2106);
    // set_sys_info replaces the system that get_sys_info reports for the process. Passing nullptr
    // goes back to the detected host, which these expectations take to be Linux.
    set_sys_info(&xp);
    SYS_INFO running;
    memset(&running, 0, sizeof running);
    get_sys_info(&running);
    EXPECT_TRUE(matches(running, "windows:xp"));
    EXPECT_FALSE(matches(running, "linux"));
    set_sys_info(nullptr);
    get_sys_info(&running);
    EXPECT_TRUE(matches(running, "linux"));
    EXPECT_FALSE(matches(running, "windows"));
    // get_sys_info filled running, so free_sys_info releases it once it is no longer needed.
    free_sys_info(&running);
}

TEST(PlatformFilter, AgainstATargetCode) {
    // The filter is judged against the code given, not against the Linux system passed in.
    // "windows" therefore fails below when no code is given, even though "lsb" or "linux" would
    // pass on the system itself.
    SYS_INFO on_linux = system_of(0x01, 0x101);
    struct {
        const char* text;
        INT_U8 code;
        bool match;
    } cases[] = {
        {"lsb", 133, true},         {"LSB", 0x21, true},      {"lsb", 0x22, false},  {"msb", 0x11, true},
        {"msb", 0x01, false},       {"windows:xp", 0x21, true}, {"win32", 0x21, true}, {"psp", 0x83, true},
        {"PSP", 0x83, false},       {"linux_i86", 0x01, true}, {"", 0x84, true},     {"nds", 0x85, false},
    };
    for (const auto& c : cases) {
        VEXO_STRING s(c.text);
        EXPECT_EQ(platform_matches_target(&on_linux, &s, &c.code), c.match) << c.text << " " << int(c.code);
    }
    VEXO_STRING windows("windows");
    EXPECT_FALSE(platform_matches_target(&on_linux, &windows, nullptr));
}

TEST(PlatformFilter, CodesAndNames) {
    INT_U8 code = 0;
    // Name lookup ignores case ("PSP", "Win32"). An unknown or null name returns nonzero and
    // leaves code as it was, which is why it is still 33 after "beos".
    EXPECT_EQ(set_platform_code(&code, "PSP"), 0);
    EXPECT_EQ(code, 131);
    EXPECT_EQ(set_platform_code(&code, "linux_i86"), 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(set_platform_code(&code, "Win32"), 0);
    EXPECT_EQ(code, 33);
    EXPECT_NE(set_platform_code(&code, "beos"), 0);
    EXPECT_EQ(code, 33);
    EXPECT_NE(set_platform_code(&code, nullptr), 0);
    EXPECT_STREQ(platform_code_name(1), "linux");
    EXPECT_STREQ(platform_code_name(33), "windows");
    EXPECT_STREQ(platform_code_name(130), "winmob_arm");
    // 133 has no name here, even though the filter "lsb" matches code 133 in the previous test.
    EXPECT_STREQ(platform_code_name(133), "");
}

} // namespace

namespace {

TEST(PlatformFilter, ThroughTheDatabase) {
    DATABASE db;
    db.sys_info.os_type = 0x21;
    db.sys_info.os_version = 0;
    VEXO_STRING windows("windows"), linux_text("linux");
    EXPECT_TRUE(platform_matches(&db, &windows));
    EXPECT_FALSE(platform_matches(&db, &linux_text));
    // A null database matches nothing.
    EXPECT_FALSE(platform_matches(nullptr, &windows));
    EXPECT_EQ(set_platform_code(&db, "linux"), 0);
    EXPECT_EQ(db.platform_code, 0x01);
    EXPECT_NE(set_platform_code(&db, "amiga"), 0);
    EXPECT_EQ(db.platform_code, 0x01);
    EXPECT_STREQ(platform_code_name(&db, 0x21), platform_code_name(0x21));
}

} // namespace
