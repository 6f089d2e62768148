// The installer run as a process in automatic mode ("-a") on packages made by
// the fixture builder: console output, exit status, installed files, the
// install log line for line, the shortcuts and the uninstall entry.
//
// Each test copies the built installer into a folder of its own with the
// package in "data/installer.pkg" beside it, and points HOME at a temporary
// folder, so the destination ("$SYSAPP", <HOME>/.local/opt/<app>), the
// desktop, the start menu and the registry store all lie inside it.
#include "engine/database.h"
#include "fixture_builder.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "foundation/package.h"
#include "foundation/package_data_file.h"
#include "installer_process.h"
#include "platform/registry_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string AUTOMATIC_OUTPUT = "Loading automatic pack...\nPacking data...\nDone\n";
// Loading refused: the line that says so, then the line that says what was refused.
std::string no_data_output(const std::string& refusal) {
    // Builds the whole console output of a run whose data could not be loaded. The refusal sits
    // between the two fixed ERROR lines, so a refusal "x" gives "Loading automatic pack...\nERROR:
    // unable to load data\nERROR: x\nDone\n". The prefix-only case in
    // WithoutUsableDataNothingIsInstalled cuts the last 6 characters ("\nDone\n") from this text.
    return "Loading automatic pack...\nERROR: unable to load data\nERROR: " + refusal + "\nDone\n";
}
// Only the start of the console output when the destination is refused. Callers append the line
// naming the destination and "Done" themselves.
const std::string DESTINATION_REFUSED = "Loading automatic pack...\nPacking data...\nERROR: unable to prepare the destination\n";

std::string text_of(const std::string& path) { return read_file_text(path); }

// Gives the permission, setuid, setgid and sticky bits of the path, following links. A path that
// stat cannot reach gives 0.
mode_t fs_mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Uses lstat, so a planted or dangling symlink counts as present and is never followed to its
// target.
bool exists_no_follow(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Every file and folder below root, as paths relative to it.
std::set<std::string> tree(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    if (!fs::exists(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        out.insert(it->path().lexically_relative(root).string());
    }
    return out;
}

// Sets both the access time and the modification time to the given seconds since the epoch.
// ASSERT_EQ inside a void helper returns only from this helper, so the calling test goes on after
// a failure.
void set_mtime(const std::string& path, long seconds) {
    struct utimbuf times;
    times.actime = seconds;
    times.modtime = seconds;
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// Adds package writing and the expected install locations under the temporary home to the process
// fixture it derives from. Every path the tests expect is built from home.path().
class AutomaticInstall : public INSTALLER_PROCESS_TEST {
protected:
    // Writes the package into data_folder(), beside the copied installer. A builder failure fails
    // the test with the builder's own message; being an ASSERT in a helper, it does not stop the
    // test body.
    void write_package(const FIXTURE_PACKAGE& p) {
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, data_folder(), &error)) << error;
    }

    // The destination root of an install with system paths.
    std::string root(const std::string& app) const { return home.path() + "/.local/opt/" + app; }
    // Desktop entries are named by the link name plus ".desktop", directly in ~/Desktop. Menu
    // entries go in ~/.local/share/applications/<menu folder>/.
    std::string desktop(const std::string& link) const { return home.path() + "/Desktop/" + link + ".desktop"; }
    std::string menu(const std::string& folder, const std::string& link) const {
        return home.path() + "/.local/share/applications/" + folder + "/" + link + ".desktop";
    }
};

// The log's lines without their CR LF; fails the test on a line that ends
// otherwise.
std::vector<std::string> log_lines(const std::string& path) {
    // An empty or missing log is one failure. Parsing then yields no lines, so the caller's
    // comparison fails as well.
    std::string text = read_file_text(path);
    std::vector<std::string> lines;
    EXPECT_FALSE(text.empty()) << path << " is missing or empty";
    size_t start = 0;
    while (start < text.size()) {
        // Each pass takes one line up to its '\n'. A line that lacks its CR before '\n' is still
        // kept whole, so the line comparison shows what was written.
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            ADD_FAILURE() << "last line has no line end: " << text.substr(start);
            lines.push_back(text.substr(start));
            break;
        }
        // nl == start means a bare "\n" with no CR before it. Checking this first keeps text[nl -
        // 1] from reading the previous line's last byte.
        if (nl == start || text[nl - 1] != '\r') {
            ADD_FAILURE() << "line without CR LF: " << text.substr(start, nl - start);
            lines.push_back(text.substr(start, nl - start));
        } else {
            // Drops both the CR and the LF. For "ab\r\n" with start 0 and nl 3, this keeps
            // substr(0, 2) == "ab".
            lines.push_back(text.substr(start, nl - 1 - start));
        }
        start = nl + 1;
    }
    return lines;
}

// Gives the six lines every install log starts with. In the tests below, the first number of the
// settings line follows database_number (7 in plain_package, 1 by default) and the second follows
// allow_system_paths (1 or 0). The path variable is the package's default path as written.
std::vector<std::string> log_header(const std::string& settings) {
    return {"Installed Files", "---------------", "", "Language: English", settings, ""};
}

// a is taken by value, so the caller's vector is left unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The value of key in a desktop entry; "(none)" when it has no such line.
std::string entry_value(const std::string& path, const std::string& key) {
    // Matches only a line that starts with key followed by '='. So "Exec" does not match
    // "TryExec=...", and the first matching line wins.
    std::istringstream in(text_of(path));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return "(none)";
}

// ---- the fixture builder itself ---------------------------------------------

TEST(FixtureBuilder, PackageReadsBackAsTheInstallerReadsIt) {
    TEMP_HOME home;
    TEMP_DIR dir;
    FIXTURE_PACKAGE p;
    // Sets one field of each kind the builder writes, then reads the package back through the
    // installer's own PACKAGE and DATABASE types to check that each field survived.
    p.app_string = "Roundtrip";
    p.build_stamp = 1600000000;
    p.files.push_back(fixture_payload("a.txt", "$APP/docs", "alpha"));
    FIXTURE_FILE windows = fixture_payload("w.bat", "$APP", "rem");
    windows.platform = "windows";
    windows.dest_name = "run.bat";
    // Overwrite rule 2 and a packed name different from the source name; both must come back
    // unchanged in files[1].
    windows.overwrite = 2;
    windows.packed_name = "bin/w";
    p.files.push_back(windows);
    // ghost is listed in the database but never added to the package, which 194 and 203 check from
    // both sides.
    FIXTURE_FILE ghost = fixture_payload("ghost.txt", "$APP", "never packed");
    ghost.packed = false;
    p.files.push_back(ghost);
    FIXTURE_SHORTCUT s;
    s.target_name = "a.txt";
    s.link_name = "A";
    s.menu_folder = "M";
    p.shortcuts.push_back(s);
    p.uninstaller = {"Roundtrip", "u.sh", "$APP", ""};
    std::string error;
    ASSERT_TRUE(fixture_write_package(p, dir.path(), &error)) << error;

    FOLDER folder(dir.path().c_str());
    PACKAGE package(&folder, "installer.pkg", false, 1024, true, true);
    ASSERT_NE(package.file, nullptr);
    // database.bin is opened as a package data file and parsed by the same DATABASE code the
    // installer runs.
    PACKAGE_DATA_FILE* file = package.open_data_file("database.bin", 0, 255);
    ASSERT_NE(file, nullptr);
    std::unique_ptr<DATABASE> db(new DATABASE);
    EXPECT_TRUE(db->get_from_data_device(*file));
    package.close_data_file(&file);

    EXPECT_STREQ(db->application.app_string, "Roundtrip");
    EXPECT_EQ(db->build_stamp, 1600000000);
    // The log folder the builder writes when none is given.
    EXPECT_STREQ(db->log.dest_path_from_inst_loc, "$APP");
    ASSERT_EQ(db->language_count, 1);
    EXPECT_STREQ(db->languages[0].text[LANGUAGE_NAME], "English");
    ASSERT_EQ(db->installation_count, 1);
    const INSTALLATION& in = db->installations[0];
    // The builder's defaults for a package that sets neither the default path nor
    // allow_system_paths.
    EXPECT_STREQ(in.default_path, "$SYSAPP");
    EXPECT_EQ(in.allow_system_paths, 1);
    ASSERT_EQ(in.file_count, 3);
    EXPECT_STREQ(in.files[0].dest_path_from_inst_loc, "$APP/docs");
    EXPECT_STREQ(in.files[1].platform.c_str(), "windows");
    EXPECT_STREQ(in.files[1].dest_name, "run.bat");
    EXPECT_EQ(in.files[1].overwrite, 2);
    EXPECT_STREQ(in.files[1].packed_name, "bin/w");
    // With no packed_name set, the entry name falls back to the source name.
    EXPECT_STREQ(in.files[2].packed_name, "ghost.txt");
    ASSERT_EQ(in.shortcut_count, 1);
    EXPECT_STREQ(in.shortcuts[0].menu_folder, "M");
    EXPECT_STREQ(in.uninstaller_filename, "u.sh");

    PACKAGE_ENTRY entry;
    EXPECT_TRUE(package.find_entry("a.txt", &entry));
    // 5 bytes, the length of "alpha".
    EXPECT_EQ(entry.size, 5u);
    EXPECT_TRUE(package.find_entry("bin/w", &entry));
    EXPECT_FALSE(package.find_entry("ghost.txt", &entry));
    // fixture_write_package must leave nothing in the output folder but the package itself.
    EXPECT_EQ(tree(dir.path()), std::set<std::string>{"installer.pkg"}) << "the staging folder is left behind";
}

// ---- the command line -------------------------------------------------------

TEST_F(AutomaticInstall, HelpPrintsTheUsageAndEndsWithoutInstalling) {
    FIXTURE_PACKAGE p;
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    // The usage text must match exactly. It starts with the program path exactly as it was run.
    const std::string usage = "Usage:\n\t" + exe +
                              " [-h] [-a] [-v] [-s filename] [-x filename] [-p filter] [-d filename1=filename2]\n\n"
                              "\t-h\t- Show help\n"
                              "\t-a\t- Automatic mode (non interactive)\n"
                              "\t-v\t- Be verbose\n"
                              "\t-s\t- Generate skin\n"
                              "\t-x\t- XML File\n"
                              "\t-p\t- Platform filter\n"
                              "\t-d\t- Diff files (used for patching)\n\n"
                              "\t-f\t- Force either 32bit or 64bit install\n\n";
    // -h ends the run even when it comes after -a, before anything is loaded or installed.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-h"}, {"-a", "-h"}}) {
        SCOPED_TRACE(args.size() == 1 ? "-h" : "-a -h");
        RUN r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, usage);
        EXPECT_FALSE(fs::exists(root(p.app_string))) << "-h must end the program before anything is installed";
    }
}

TEST_F(AutomaticInstall, AnUnknownOptionIsFatal) {
    FIXTURE_PACKAGE p;
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    for (const char* option : {"-f", "-q"}) {
        SCOPED_TRACE(option);
        RUN r = run({option, "-a"});
        EXPECT_NE(r.status, 0);
        // The message may go to either stream, so both are searched.
        EXPECT_NE((r.out + r.err).find("Unrecognised command line option:"), std::string::npos)
            << "out: " << r.out << "\nerr: " << r.err;
        // The option is refused before the automatic mode starts loading.
        EXPECT_EQ(r.out.find("Loading automatic pack"), std::string::npos);
        EXPECT_FALSE(fs::exists(root(p.app_string)));
    }
}

// ---- a plain install --------------------------------------------------------

FIXTURE_PACKAGE plain_package() {
    // The package the plain-install test runs against. It has files for every placement case
    // (subfolder, renamed and repacked, per platform), two shortcuts this system gets and one it
    // does not, and an uninstaller whose file is packed.
    FIXTURE_PACKAGE p;
    p.app_string = "VexoTest";
    p.database_number = 7;
    p.files.push_back(fixture_payload("readme.txt", "$APP", "Read me.\r\n"));
    p.files.push_back(fixture_payload("tool.sh", "$APP/bin", "#!/bin/sh\necho tool\n"));
    // The destination folder ends in '/'; the file still lands at data/renamed.dat, named by
    // dest_name and read from the entry "payload/data".
    FIXTURE_FILE renamed = fixture_payload("data.bin", "$APP/data/", std::string("\x00\x01\x02\xff", 4));
    renamed.dest_name = "renamed.dat";
    renamed.packed_name = "payload/data";
    p.files.push_back(renamed);
    FIXTURE_FILE linux_only = fixture_payload("linux.txt", "$APP", "for linux");
    linux_only.platform = "linux";
    p.files.push_back(linux_only);
    FIXTURE_FILE windows_only = fixture_payload("windows.bat", "$APP", "@echo off");
    windows_only.platform = "windows";
    p.files.push_back(windows_only);
    // The uninstaller's file is itself a packed payload; registration at 350 depends on it being
    // installed.
    p.files.push_back(fixture_payload("uninstall.sh", "$APP", "#!/bin/sh\n"));

    FIXTURE_SHORTCUT desktop;
    // Type 1 gives the create_desktop_shortcut log line and type 3 gives create_os_menu_shortcut,
    // as the expected log at 318 shows.
    desktop.type = 1;
    desktop.target_name = "tool.sh";
    desktop.target_folder = "$APP/bin";
    desktop.path = "$APP";
    desktop.arguments = "--hello";
    desktop.link_name = "Vexo Test";
    desktop.extra_text = "x1";
    p.shortcuts.push_back(desktop);
    FIXTURE_SHORTCUT menu;
    menu.type = 3;
    menu.target_name = "readme.txt";
    menu.target_folder = "$APP";
    menu.link_name = "Vexo Test Readme";
    menu.menu_folder = "Vexo Test";
    p.shortcuts.push_back(menu);
    // Same platform rule as files: a "windows" shortcut gives no entry and no log line.
    FIXTURE_SHORTCUT windows_link;
    windows_link.target_name = "windows.bat";
    windows_link.target_folder = "$APP";
    windows_link.link_name = "Windows Only";
    windows_link.platform = "windows";
    p.shortcuts.push_back(windows_link);

    p.uninstaller = {"Vexo Test", "uninstall.sh", "$APP", ""};
    return p;
}

TEST_F(AutomaticInstall, PlainInstallWritesFilesLogShortcutsAndUninstallEntry) {
    FIXTURE_PACKAGE p = plain_package();
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.err;
    // No ERROR line appears: windows.bat and the Windows shortcut are left out without counting as
    // failures.
    EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);

    const std::string R = root("VexoTest");
    EXPECT_EQ(text_of(R + "/readme.txt"), "Read me.\r\n");
    EXPECT_EQ(text_of(R + "/bin/tool.sh"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(read_file_bytes(R + "/data/renamed.dat"), std::vector<unsigned char>({0, 1, 2, 0xff}));
    EXPECT_EQ(text_of(R + "/linux.txt"), "for linux");
    EXPECT_EQ(text_of(R + "/uninstall.sh"), "#!/bin/sh\n");
    // The package holds no modes: scripts and programs ("#!", ELF) are
    // installed executable, everything else not, both less the umask.
    mode_t mask = umask(022);
    umask(mask);
    // Scripts get 0777 less the umask and plain files get 0666 less the umask. With a umask of
    // 022, that is 0755 and 0644.
    for (const char* script : {"/bin/tool.sh", "/uninstall.sh"}) EXPECT_EQ(fs_mode(R + script), 0777 & ~mask) << script;
    for (const char* plain : {"/readme.txt", "/data/renamed.dat", "/install_log.txt"})
        EXPECT_EQ(fs_mode(R + plain), 0666 & ~mask) << plain;
    // The full tree: windows.bat is absent, and install_log.txt is the one file the installer adds
    // of its own.
    EXPECT_EQ(tree(R), (std::set<std::string>{"readme.txt", "bin", "bin/tool.sh", "data", "data/renamed.dat",
                                              "linux.txt", "uninstall.sh", "install_log.txt"}));

    // The log keeps package order: installed files first, then shortcuts, the uninstall
    // registration ("RegKey") and the completion line. A shortcut with no working path is logged
    // with "null" in its place.
    EXPECT_EQ(log_lines(R + "/install_log.txt"),
              concat(log_header("Settings: 7 1 $SYSAPP"),
                     {
                         "Installed \"" + R + "/readme.txt\"",
                         "Installed \"" + R + "/bin/tool.sh\"",
                         "Installed \"" + R + "/data/renamed.dat\"",
                         "Installed \"" + R + "/linux.txt\"",
                         "Installed \"" + R + "/uninstall.sh\"",
                         "create_desktop_shortcut( 1, \"tool.sh\", \"--hello\", \"Vexo Test\", \"" + R +
                             "\", \"x1\", \"" + R + "/bin\" );",
                         "create_os_menu_shortcut( 3, \"readme.txt\", \"\", \"Vexo Test Readme\", \"Vexo Test\", "
                         "\"null\", \"\", \"" + R + "\" );",
                         "RegKey \"Vexo Test\"",
                         "Installation completed without any errors.",
                     }));

    EXPECT_EQ(entry_value(desktop("Vexo Test"), "Type"), "Application");
    EXPECT_EQ(entry_value(desktop("Vexo Test"), "Name"), "Vexo Test");
    // Exec quotes the target and each argument separately, so paths with spaces reach the program
    // as single words.
    EXPECT_EQ(entry_value(desktop("Vexo Test"), "Exec"), "\"" + R + "/bin/tool.sh\" \"--hello\"");
    EXPECT_EQ(entry_value(desktop("Vexo Test"), "Icon"), "application-x-executable");
    // A target that is not a script is opened through xdg-open. The icon follows the kind of
    // target, as 337 and 339 show.
    EXPECT_EQ(entry_value(menu("Vexo Test", "Vexo Test Readme"), "Exec"), "xdg-open \"" + R + "/readme.txt\"");
    EXPECT_EQ(entry_value(menu("Vexo Test", "Vexo Test Readme"), "Icon"), "text-x-generic");
    // desktop-file-validate is optional: the check runs only where the tool is installed.
    if (system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        for (const std::string& entry : {desktop("Vexo Test"), menu("Vexo Test", "Vexo Test Readme")}) {
            std::string out, err;
            // The entry path is passed as $0 to sh -c rather than spliced into the command, so the
            // spaces in "Vexo Test" need no quoting.
            EXPECT_EQ(run_process({"/bin/sh", "-c", "exec desktop-file-validate \"$0\"", entry}, {}, &out, &err), 0)
                << entry << out << err;
        }
    }
    EXPECT_FALSE(exists_no_follow(desktop("Windows Only"))) << "a shortcut for another system was made";
    // Only the Linux desktop shortcut was made.
    EXPECT_EQ(tree(home.path() + "/Desktop"), std::set<std::string>{"Vexo Test.desktop"});

    // The uninstall entry lives under UNINSTALL_KEY plus the uninstaller's display name. It is
    // read through the same registry store the installer writes to under the temporary home.
    REGISTRY_KEY* key = registry_open_key(REGISTRY_LOCAL_MACHINE, (std::string(UNINSTALL_KEY) + "\\Vexo Test").c_str());
    ASSERT_NE(key, nullptr) << "no uninstall entry in the registry store";
    // Each query writes at most sizeof value bytes into this buffer.
    char value[4096];
    EXPECT_TRUE(registry_query_string(key, "DisplayName", value, sizeof value));
    EXPECT_STREQ(value, "Vexo Test");
    EXPECT_TRUE(registry_query_string(key, "UninstallString", value, sizeof value));
    // UninstallString is the installed uninstaller's absolute path.
    EXPECT_STREQ(value, (R + "/uninstall.sh").c_str());
    registry_close_key(key);

    // The program's own folder gains nothing but what the run itself needs.
    EXPECT_EQ(tree(data_folder()), std::set<std::string>{"installer.pkg"});
}

TEST_F(AutomaticInstall, WithoutTheUninstallerFileNothingIsRegistered) {
    // The uninstaller names "uninstall.sh", but no such file is packed. The run still succeeds,
    // but gives no "RegKey" line and no registry key.
    FIXTURE_PACKAGE p;
    p.app_string = "NoUninstaller";
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    p.uninstaller = {"No Uninstaller", "uninstall.sh", "$APP", ""};
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
    const std::string R = root("NoUninstaller");
    EXPECT_EQ(log_lines(R + "/install_log.txt"),
              concat(log_header("Settings: 1 1 $SYSAPP"),
                     {"Installed \"" + R + "/a.txt\"", "Installation completed without any errors."}));
    EXPECT_EQ(registry_open_key(REGISTRY_LOCAL_MACHINE, (std::string(UNINSTALL_KEY) + "\\No Uninstaller").c_str()),
              nullptr);
}

// The log names each file in UTF-8, as it is called on disk.
TEST_F(AutomaticInstall, TheLogNamesFilesInUtf8) {
    FIXTURE_PACKAGE p;
    p.app_string = "Utf8Names";
    // The folder and file names are packaged in a form other than UTF-8 and include an escape. The
    // expected path at 389 is their UTF-8 spelling on disk, and the log must use that same
    // spelling.
    p.files.push_back(fixture_payload("caf\xE9 \x01,20AC\x01.txt", "$APP/d\xE9j\xE0", "a"));
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string R = root("Utf8Names");
    const std::string file = R + "/d\xC3\xA9j\xC3\xA0/caf\xC3\xA9 \xE2\x82\xAC.txt";
    EXPECT_EQ(text_of(file), "a");
    EXPECT_EQ(log_lines(R + "/install_log.txt"),
              concat(log_header("Settings: 1 1 $SYSAPP"),
                     {"Installed \"" + file + "\"", "Installation completed without any errors."}));
}

TEST_F(AutomaticInstall, WithoutSystemPathsTheDefaultPathIsTheDestination) {
    FIXTURE_PACKAGE p;
    p.app_string = "Plain";
    // Without system paths, default_path alone chooses the destination, and system_dest_path is
    // ignored.
    p.allow_system_paths = false;
    p.default_path = "$USERAPP";
    p.files.push_back(fixture_payload("a.txt", "$APP/sub", "a"));
    // Only used with system paths.
    p.files.back().system_dest_path = "$APP/system";
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
    // "$USERAPP" is the per-user application data folder, named by app_string.
    const std::string R = home.path() + "/.local/share/Plain";
    EXPECT_EQ(text_of(R + "/sub/a.txt"), "a");
    EXPECT_FALSE(fs::exists(R + "/system"));
    EXPECT_EQ(log_lines(R + "/install_log.txt"),
              concat(log_header("Settings: 1 0 $USERAPP"),
                     {"Installed \"" + R + "/sub/a.txt\"", "Installation completed without any errors."}));
}

// Runs the same package twice, with and without system paths. With them, each "system" field
// (log_system_path, system_dest_path, system_target_folder, system_path) replaces its plain one.
// The destination also becomes ~/.local/opt/<app>, though default_path stays "$USERAPP".
TEST_F(AutomaticInstall, SystemVariantsOfFolderTextsApplyOnlyWithSystemPaths) {
    for (bool system : {true, false}) {
        SCOPED_TRACE(system ? "system paths" : "no system paths");
        FIXTURE_PACKAGE p;
        // Different app names keep the two runs' destinations and desktop entries apart.
        p.app_string = system ? "SystemOn" : "SystemOff";
        p.allow_system_paths = system;
        p.default_path = "$USERAPP";
        p.log_path = "$APP/logs";
        p.log_system_path = "$APP/syslogs";
        p.files.push_back(fixture_payload("a.txt", "$APP/plain", "a"));
        p.files.back().system_dest_path = "$APP/system";
        FIXTURE_SHORTCUT s;
        s.target_name = "a.txt";
        s.target_folder = "$APP/plain";
        s.system_target_folder = "$APP/system";
        s.path = "$APP/plain";
        s.system_path = "$APP/system";
        s.link_name = p.app_string;
        p.shortcuts.push_back(s);
        write_package(p);
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 0) << r.err;
        // With system paths the destination is root(), not the $USERAPP folder that default_path
        // names; the settings line still shows "$USERAPP".
        const std::string R = system ? root(p.app_string) : home.path() + "/.local/share/" + p.app_string;
        const std::string folder = R + (system ? "/system" : "/plain");
        EXPECT_EQ(text_of(folder + "/a.txt"), "a");
        // The log moves with the chosen log folder: syslogs with system paths, logs without.
        EXPECT_EQ(log_lines(R + (system ? "/syslogs" : "/logs") + "/install_log.txt"),
                  concat(log_header(system ? "Settings: 1 1 $USERAPP" : "Settings: 1 0 $USERAPP"),
                         {
                             "Installed \"" + folder + "/a.txt\"",
                             "create_desktop_shortcut( 1, \"a.txt\", \"\", \"" + p.app_string + "\", \"" + folder +
                                 "\", \"\", \"" + folder + "\" );",
                             "Installation completed without any errors.",
                         }));
        // The shortcut's target follows the same choice of folder as the installed file.
        EXPECT_EQ(entry_value(desktop(p.app_string), "Exec"), "xdg-open \"" + folder + "/a.txt\"");
    }
}

// ---- overwrite rules on a second run ----------------------------------------

TEST_F(AutomaticInstall, SecondRunFollowsEachFilesOverwriteRule) {
    const long stamp = 1600000000;
    FIXTURE_PACKAGE p;
    p.app_string = "Overwrite";
    // The build stamp is stored as a signed 32-bit value. Installed copies are timed against it in
    // seconds to choose the replace cases.
    p.build_stamp = static_cast<INT_S32>(stamp);
    struct CASE {
        const char* name;
        // 0 always replaces, 1 replaces a copy that is older than the build stamp, and 2 installs
        // only a missing file.
        INT_U8 overwrite;
        // What happens to the installed copy before the second run: 'e'
        // edited (mtime now), 'o' edited and older than the stamp, 's' edited
        // at the stamp's second, 'n' edited and newer, 'd' deleted.
        char before;
        bool replaced;
    };
    // Each rule meets an edited copy and a deleted one. Rule 1 also meets copies 100 s older than
    // the stamp, at the same second, and 100 s newer. Only the older one is replaced: a copy at
    // the stamp's second counts as not older.
    const CASE cases[] = {
        {"always_edited.txt", 0, 'e', true},   {"always_deleted.txt", 0, 'd', true},
        {"older_old.txt", 1, 'o', true},       {"older_same.txt", 1, 's', false},
        {"older_new.txt", 1, 'n', false},      {"older_deleted.txt", 1, 'd', true},
        {"missing_edited.txt", 2, 'o', false}, {"missing_deleted.txt", 2, 'd', true},
    };
    for (const CASE& c : cases) {
        // Each file's packaged text names the file, so a replaced copy can be told from "local
        // edit" and from the other files.
        p.files.push_back(fixture_payload(c.name, "$APP", std::string("packaged ") + c.name));
        p.files.back().overwrite = c.overwrite;
    }
    write_package(p);
    RUN first = run({"-a"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string R = root("Overwrite");

    for (const CASE& c : cases) {
        std::string path = R + "/" + c.name;
        ASSERT_EQ(text_of(path), std::string("packaged ") + c.name);
        // A deleted file comes back under every rule; these cases skip the editing below.
        if (c.before == 'd') {
            ASSERT_TRUE(fs::remove(path));
            continue;
        }
        // Editing also sets the mtime to now. For rule 0 ('e') this is left as is; 'o', 's' and
        // 'n' then move it relative to the stamp.
        ASSERT_TRUE(write_file_bytes(path, fixture_bytes("local edit")));
        if (c.before == 'o') set_mtime(path, stamp - 100);
        if (c.before == 's') set_mtime(path, stamp);
        if (c.before == 'n') set_mtime(path, stamp + 100);
    }

    RUN second = run({"-a"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, AUTOMATIC_OUTPUT);
    std::vector<std::string> expected = log_header("Settings: 1 1 $SYSAPP");
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = R + "/" + c.name;
        // A kept copy still holds "local edit", and its log line reads "Skipped" instead of
        // "Installed". The order of lines follows the package.
        EXPECT_EQ(text_of(path), c.replaced ? std::string("packaged ") + c.name : std::string("local edit"));
        expected.push_back((c.replaced ? "Installed \"" : "Skipped \"") + path + "\"");
    }
    expected.push_back("Installation completed without any errors.");
    // The second run starts the log afresh.
    EXPECT_EQ(log_lines(R + "/install_log.txt"), expected);
}

// ---- failures that are logged -----------------------------------------------

TEST_F(AutomaticInstall, AMissingPackedEntryIsLoggedAndCountedAndTheRestGoesOn) {
    FIXTURE_PACKAGE p;
    p.app_string = "Missing";
    p.files.push_back(fixture_payload("first.txt", "$APP", "1"));
    FIXTURE_FILE ghost = fixture_payload("ghost.txt", "$APP", "never packed");
    ghost.packed = false;
    p.files.push_back(ghost);
    // An unpacked entry with its own packed name in a subfolder. The failure line names the entry
    // ("entries/ghost2"), not the destination name.
    FIXTURE_FILE ghost2 = fixture_payload("ghost2.txt", "$APP/deep", "never packed");
    ghost2.packed_name = "entries/ghost2";
    ghost2.packed = false;
    p.files.push_back(ghost2);
    // An empty entry name means nothing to unpack: no line, no error.
    FIXTURE_FILE unnamed = fixture_payload("unnamed.txt", "$APP", "");
    unnamed.unnamed_entry = true;
    p.files.push_back(unnamed);
    p.files.push_back(fixture_payload("last.txt", "$APP", "2"));
    // The uninstaller file is packed, so registration still happens in a run with errors.
    p.files.push_back(fixture_payload("uninstall.sh", "$APP", "#!/bin/sh\n"));
    FIXTURE_SHORTCUT s;
    s.target_name = "last.txt";
    s.target_folder = "$APP";
    s.link_name = "Missing";
    p.shortcuts.push_back(s);
    p.uninstaller = {"Missing", "uninstall.sh", "$APP", ""};
    write_package(p);

    RUN r = run({"-a"});
    // Status 2 means the install ran to the end with counted errors; the two missing entries are
    // the only errors.
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string R = root("Missing");
    // Missing entries are summed on one console line, followed by the log's path. No ERROR line is
    // written for the unnamed entry.
    EXPECT_EQ(r.out, "Loading automatic pack...\nPacking data...\nERROR: 2 files are missing from the package\n"
                     "The install log is " + R + "/install_log.txt\nDone\n");
    EXPECT_EQ(text_of(R + "/first.txt"), "1");
    EXPECT_EQ(text_of(R + "/last.txt"), "2");
    EXPECT_FALSE(exists_no_follow(R + "/ghost.txt"));
    EXPECT_FALSE(exists_no_follow(R + "/deep/ghost2.txt"));
    // The unnamed entry makes no file, gives no log line and is not counted.
    EXPECT_FALSE(exists_no_follow(R + "/unnamed.txt"));
    EXPECT_EQ(log_lines(R + "/install_log.txt"),
              concat(log_header("Settings: 1 1 $SYSAPP"),
                     {
                         "Installed \"" + R + "/first.txt\"",
                         "\"" + R + "/ghost.txt\" failed to unpack (ghost.txt)",
                         "\"" + R + "/deep/ghost2.txt\" failed to unpack (entries/ghost2)",
                         "Installed \"" + R + "/last.txt\"",
                         "Installed \"" + R + "/uninstall.sh\"",
                         "create_desktop_shortcut( 1, \"last.txt\", \"\", \"Missing\", \"null\", \"\", \"" + R +
                             "\" );",
                         "RegKey \"Missing\"",
                         "Installation completed with 2 errors.",
                     }));
    EXPECT_TRUE(exists_no_follow(desktop("Missing")));
}

TEST_F(AutomaticInstall, PlatformFilterLeavesOtherSystemsOutWithoutALogLine) {
    FIXTURE_PACKAGE p;
    p.app_string = "Filter";
    struct CASE {
        const char* platform;
        bool installed;
    };
    // Empty, any "linux" prefix and "lsb" in either case are installed. Every other platform text
    // is skipped without a log line or an error; a skipped file may name the other system, a
    // version list, or a near miss of "lsb".
    const CASE cases[] = {
        {"", true},          {"linux", true},         {"linux_i86", true},  {"lsb", true},
        {"LSB", true},       {"windows", false},      {"win32", false},     {"windows:xp,7", false},
        {"macosx", false},   {"msb", false},          {"psp", false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Each file's content is its own platform text, and its name comes from its index, so
        // f0.txt is the empty-platform case.
        p.files.push_back(fixture_payload("f" + std::to_string(i) + ".txt", "$APP", cases[i].platform));
        p.files.back().platform = cases[i].platform;
    }
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
    const std::string R = root("Filter");
    std::vector<std::string> expected = log_header("Settings: 1 1 $SYSAPP");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(std::string("platform \"") + cases[i].platform + "\"");
        std::string path = R + "/f" + std::to_string(i) + ".txt";
        EXPECT_EQ(exists_no_follow(path), cases[i].installed);
        if (cases[i].installed) expected.push_back("Installed \"" + path + "\"");
    }
    expected.push_back("Installation completed without any errors.");
    EXPECT_EQ(log_lines(R + "/install_log.txt"), expected);
}

// ---- a hostile package ------------------------------------------------------

TEST_F(AutomaticInstall, HostilePackageWritesNothingOutsideTheDestination) {
    // O is a folder outside the destination. It holds a victim file and a folder, and both must
    // come through the run untouched.
    TEMP_DIR outside;
    const std::string O = outside.path();
    ASSERT_TRUE(write_file_bytes(O + "/victim.txt", fixture_bytes("original")));
    fs::create_directories(O + "/dir");

    FIXTURE_PACKAGE p;
    p.app_string = "Hostile";
    const std::string R = root("Hostile");
    // Links planted in the destination before the install.
    fs::create_directories(R);
    // Planted before the install: a file link to the victim and a folder link to O/dir, both
    // inside the destination.
    fs::create_symlink(O + "/victim.txt", R + "/victim_link.txt");
    fs::create_directory_symlink(O + "/dir", R + "/linkdir");

    p.files.push_back(fixture_payload("good.txt", "$APP", "good"));
    // A file record with the failure line it must produce. If logged is empty, the line's exact
    // path is not checked (703), only its form.
    struct CASE {
        const char* src_name;
        std::string dest_name;
        std::string dest_path;
        // The file the failure line names.
        std::string logged;
    };
    // The first six are refused as not one plain name: "..", a separator of either kind, or an
    // absolute path. The next one collides with the planted file link, and planted.txt is written
    // through the folder link. The last two have folder texts that lead out of the destination.
    // That makes 6 + 1 + 1 + 2 = 10 failed files.
    const std::vector<CASE> cases = {
        {"dotdot", "../escape1.txt", "$APP", R + "/../escape1.txt"},
        {"dotdot_backslash", "..\\escape2.txt", "$APP", R + "/..\\escape2.txt"},
        {"slash_escape", "sub/../../escape3.txt", "$APP", R + "/sub/../../escape3.txt"},
        {"slash_inside", "nested/inner.txt", "$APP", R + "/nested/inner.txt"},
        {"absolute", O + "/absolute.txt", "$APP", R + "/" + O + "/absolute.txt"},
        {"dotdot_only", "..", "$APP", R + "/.."},
        {"victim_link.txt", "", "$APP", R + "/victim_link.txt"},
        {"planted.txt", "", "$APP/linkdir", ""},
        {"up_folder.txt", "", "$APP/../outside_folder", ""},
        {"rooted.txt", "", "$ROOT0" + O + "/rooted", ""},
    };
    for (const CASE& c : cases) {
        FIXTURE_FILE f = fixture_payload(c.src_name, c.dest_path, std::string("hostile ") + c.src_name);
        f.dest_name = c.dest_name;
        p.files.push_back(f);
    }
    p.files.push_back(fixture_payload("after.txt", "$APP", "after"));
    // Shortcuts and an uninstaller whose folders and names lead outside.
    FIXTURE_SHORTCUT up;
    up.target_name = "good.txt";
    up.target_folder = "$APP/../made_by_target";
    up.path = "$ROOT0" + O + "/made_by_path";
    up.link_name = "Outward";
    p.shortcuts.push_back(up);
    FIXTURE_SHORTCUT named;
    named.target_name = "good.txt";
    named.target_folder = "$APP";
    named.link_name = "../evil_link";
    p.shortcuts.push_back(named);
    FIXTURE_SHORTCUT menu_named = named;
    menu_named.link_name = "Menu";
    menu_named.menu_folder = "../../../evil_menu";
    p.shortcuts.push_back(menu_named);
    // The uninstaller's folder lies outside the destination, so it is neither registered nor
    // logged.
    p.uninstaller = {"Hostile", "victim.txt", "$ROOT0" + O, ""};
    write_package(p);

    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 2) << r.err;
    // One line per kind of failure, in the order first met.
    EXPECT_EQ(r.out, "Loading automatic pack...\nPacking data...\n"
                     "ERROR: 6 files were refused: its name is not one plain name\n"
                     "ERROR: 1 file was refused: something other than a file stands at its name\n"
                     "ERROR: 1 file could not be written: Too many levels of symbolic links\n"
                     "ERROR: 2 files were refused: its folder is refused\n"
                     "ERROR: the shortcut \"Outward\" was not written: its target folder \"$APP/../made_by_target\" "
                     "could not be set: the folder text is refused\n"
                     "ERROR: the shortcut \"../evil_link\" was refused: its link name holds a path separator\n"
                     "ERROR: the shortcut \"Menu\" was refused: a part of its menu folder is \".\" or \"..\"\n"
                     "The install log is " + R + "/install_log.txt\nDone\n");

    // Nothing outside the destination was written or created.
    EXPECT_EQ(text_of(O + "/victim.txt"), "original");
    // O still holds only what it held before; no escape1..3.txt, absolute.txt, rooted or made_by_*
    // appeared.
    EXPECT_EQ(tree(O), (std::set<std::string>{"victim.txt", "dir"}));
    // The destination holds the two good files, the log and the two planted links, and nothing
    // written through linkdir (tree does not follow it).
    EXPECT_EQ(tree(home.path() + "/.local/opt"),
              (std::set<std::string>{"Hostile", "Hostile/good.txt", "Hostile/after.txt", "Hostile/install_log.txt",
                                     "Hostile/victim_link.txt", "Hostile/linkdir"}));
    struct stat st;
    ASSERT_EQ(lstat((R + "/victim_link.txt").c_str(), &st), 0);
    // The planted file link is either still a link or no longer has the victim's content; at 674
    // the victim itself was checked unchanged.
    EXPECT_TRUE(S_ISLNK(st.st_mode) || text_of(R + "/victim_link.txt") != "original");
    EXPECT_EQ(text_of(R + "/good.txt"), "good");
    EXPECT_EQ(text_of(R + "/after.txt"), "after");

    std::vector<std::string> lines = log_lines(R + "/install_log.txt");
    std::vector<std::string> header = log_header("Settings: 1 1 $SYSAPP");
    // The file lines, one line per shortcut not made, the completion line;
    // no registration of an uninstaller outside the destination.
    ASSERT_EQ(lines.size(), header.size() + cases.size() + 6) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + header.size()), header);
    size_t at = header.size();
    EXPECT_EQ(lines[at++], "Installed \"" + R + "/good.txt\"");
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.src_name);
        const std::string& line = lines[at++];
        // Every failed file's line ends in the same tail, which names its source entry in
        // parentheses.
        std::string tail = std::string("\" failed to unpack (") + c.src_name + ")";
        if (!c.logged.empty()) {
            EXPECT_EQ(line, "\"" + c.logged + tail);
        } else {
            EXPECT_TRUE(line.size() > tail.size() && line[0] == '"' &&
                        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                << line;
        }
    }
    EXPECT_EQ(lines[at++], "Installed \"" + R + "/after.txt\"");
    for (const char* name : {"Outward", "../evil_link", "Menu"})
        EXPECT_EQ(lines[at++].rfind("Shortcut \"" + std::string(name) + "\" not made (", 0), 0u) << lines[at - 1];
    // 10 file errors plus 3 shortcut errors give 13 errors.
    EXPECT_EQ(lines.back(), "Installation completed with " + std::to_string(cases.size() + 3) + " errors.");
    EXPECT_EQ(registry_open_key(REGISTRY_LOCAL_MACHINE, (std::string(UNINSTALL_KEY) + "\\Hostile").c_str()), nullptr);

    // No link name or menu folder walked out of the desktop or start menu.
    for (const std::string& entry : tree(home.path()))
        EXPECT_EQ(entry.find("evil"), std::string::npos) << entry;
    EXPECT_FALSE(exists_no_follow(home.path() + "/Desktop/../evil_link.desktop"));
}

TEST_F(AutomaticInstall, MenuShortcutsStayInsideTheApplicationsFolder) {
    FIXTURE_PACKAGE p;
    p.app_string = "Menus";
    const std::string R = root("Menus");
    p.files.push_back(fixture_payload("run.sh", "$APP", "#!/bin/sh\n"));
    // escaped() comes from the test support; rows using it must be refused just as the plain
    // spellings are.
    const std::string up = escaped("..");
    // The pid keeps the name unique across parallel runs. It is removed at 766 whatever the run
    // did.
    const std::string beyond = "vexo-menu-escape-" + std::to_string(getpid());
    // Each refused whether ".." is spelled plainly or escaped; the last row
    // spells plain names with escapes and is made.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Login", up + "/" + up + "/" + up + "/.config/autostart"},
        {"Login plain", "../../../.config/autostart"},
        {"firefox", "Vendor/" + up},
        {"firefox plain", "Vendor/.."},
        {"Beyond", up + "/" + up + "/" + up + "/" + up + "/" + beyond},
        {"Sub" + escaped("/../..") + "x", "Vendor"},
        {"Good", escaped("Vendor") + "/" + escaped("Sub")},
    };
    for (const auto& row : rows) {
        FIXTURE_SHORTCUT s;
        s.target_name = "run.sh";
        s.target_folder = "$APP";
        // The arguments hold a quote, so each entry's Exec line must carry it escaped.
        s.arguments = "-c \"echo hi\"";
        s.link_name = row.first;
        s.menu_folder = row.second;
        p.shortcuts.push_back(s);
    }
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string dots = "was refused: a part of its menu folder is \".\" or \"..\"\n";
    EXPECT_EQ(r.out, "Loading automatic pack...\nPacking data...\n"
                     "ERROR: the shortcut \"Login\" " + dots +
                     "ERROR: the shortcut \"Login plain\" " + dots +
                     "ERROR: the shortcut \"firefox\" " + dots +
                     "ERROR: the shortcut \"firefox plain\" " + dots +
                     "ERROR: the shortcut \"Beyond\" " + dots +
                     "ERROR: the shortcut \"Sub/../..x\" was refused: its link name holds a path separator\n"
                     "The install log is " + R + "/install_log.txt\nDone\n");
    // Every entry lies inside the applications folder, and only the one
    // with plain names was made.
    EXPECT_EQ(tree(home.path() + "/.local/share/applications"),
              (std::set<std::string>{"Vendor", "Vendor/Sub", "Vendor/Sub/Good.desktop"}));
    for (const std::string& entry : tree(home.path())) {
        // 8 is the length of ".desktop"; any entry file found outside the applications folder
        // fails.
        bool is_entry = entry.size() > 8 && entry.compare(entry.size() - 8, 8, ".desktop") == 0;
        EXPECT_TRUE(!is_entry || entry.rfind(".local/share/applications/", 0) == 0) << entry;
    }
    EXPECT_FALSE(exists_no_follow(home.path() + "/.config/autostart"));
    EXPECT_FALSE(exists_no_follow(home.path() + "/../" + beyond));
    fs::remove_all(home.path() + "/../" + beyond);
    std::vector<std::string> lines = log_lines(R + "/install_log.txt");
    // One error for each of the six refused shortcuts.
    EXPECT_EQ(lines.back(), "Installation completed with 6 errors.");
}

TEST_F(AutomaticInstall, AShortcutWhoseTargetFolderCannotBeMadeIsNotWritten) {
    FIXTURE_PACKAGE p;
    p.app_string = "NoBin";
    const std::string R = root("NoBin");
    p.files.push_back(fixture_payload("hello.sh", "$APP/bin", "#!/bin/sh\necho hello\n"));
    FIXTURE_SHORTCUT s;
    s.target_name = "hello.sh";
    s.target_folder = "$APP/bin";
    s.path = "$APP";
    s.link_name = "Hello";
    p.shortcuts.push_back(s);
    write_package(p);
    // A plain file where the folder should go.
    fs::create_directories(R);
    // A plain file stands where the "bin" folder must go. hello.sh fails, and so does the shortcut
    // whose target folder is bin, which makes the 2 errors at 793.
    ASSERT_TRUE(write_file_bytes(R + "/bin", fixture_bytes("not a folder")));
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.out.find("\nERROR: the shortcut \"Hello\" was not written: its target folder \"$APP/bin\" could "
                         "not be set: "),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(tree(home.path() + "/Desktop").empty());
    EXPECT_EQ(log_lines(R + "/install_log.txt").back(), "Installation completed with 2 errors.");
}

// ---- nothing to install -----------------------------------------------------

// A package that holds only "database.bin" with the given bytes (the
// byte-order byte first).
void write_database_package(const std::string& data, const std::vector<unsigned char>& bytes) {
    // bytes must begin with the byte-order byte. database.bin is packed alone into a new
    // installer.pkg, and the loose copy is removed so the data folder holds only the package.
    FOLDER folder(data.c_str());
    ASSERT_TRUE(write_file_bytes(data + "/database.bin", bytes));
    PACKAGE package(&folder, "installer.pkg", true, 1024, true, false);
    ASSERT_NE(package.file, nullptr);
    ASSERT_TRUE(package.pack(&folder, "database.bin", nullptr, false, nullptr, 0));
    fs::remove(data + "/database.bin");
}

// The stored database of a package description, as the fixture builder
// writes it.
std::vector<unsigned char> database_bytes(const FIXTURE_PACKAGE& p) {
    // Serialises the description with the builder's own filler. The byte-order byte is put as 0
    // ahead of put_to_data_device's bytes, as write_database_package expects.
    std::unique_ptr<DATABASE> db(new DATABASE);
    fixture_fill_database(p, db.get());
    MEMORY_DATA_DEVICE device;
    EXPECT_TRUE(db->put_to_data_device(device));
    std::vector<unsigned char> out{0};
    out.insert(out.end(), device.bytes.begin(), device.bytes.end());
    return out;
}

// Where a length-prefixed string (u32 little-endian length, then the text)
// is stored.
size_t stored_string_at(const std::vector<unsigned char>& bytes, const std::string& text) {
    // Only the low length byte is set and the other three stay 0, so this finds texts shorter than
    // 256 bytes. It returns the first match; when there is none it fails the test and returns
    // bytes.size().
    std::string needle(4, '\0');
    needle[0] = static_cast<char>(text.size());
    needle += text;
    auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    EXPECT_NE(at, bytes.end()) << text;
    return static_cast<size_t>(at - bytes.begin());
}

TEST_F(AutomaticInstall, WithoutUsableDataNothingIsInstalled) {
    FIXTURE_PACKAGE three;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) three.files.push_back(fixture_payload(name, "$APP", name));
    // The intact serialised database, which several cases copy and damage one field of.
    const std::vector<unsigned char> good = database_bytes(three);
    const std::string pkg = data_folder() + "/installer.pkg";
    // One way the data can be missing or unusable: how the data folder is prepared, and the
    // refusal the installer must print.
    struct CASE {
        const char* what;
        std::function<void(const std::string& data)> prepare;
        // The refusal line, or its beginning when it ends in a count of
        // bytes that depends on the database's size.
        std::string refusal;
        bool prefix_only;
    };
    const CASE cases[] = {
        {"no package", [](const std::string&) {}, pkg + " could not be opened: No such file or directory", false},
        {"not a package",
         [](const std::string& data) {
             ASSERT_TRUE(write_file_bytes(data + "/installer.pkg", fixture_bytes("not a package")));
         },
         pkg + " is not an installation package", false},
        {"no database.bin",
         [](const std::string& data) {
             FOLDER folder(data.c_str());
             ASSERT_TRUE(write_file_bytes(data + "/other", fixture_bytes("x")));
             PACKAGE package(&folder, "installer.pkg", true, 1024, true, false);
             ASSERT_NE(package.file, nullptr);
             ASSERT_TRUE(package.pack(&folder, "other", nullptr, false, nullptr, 0));
             fs::remove(data + "/other");
         },
         pkg + " holds no \"database.bin\"", false},
        // An outside packer that wrote 40000 files into the 16-bit count.
        {"more files than the count holds",
         [&good](const std::string& data) {
             std::vector<unsigned char> b = good;
             // The count is taken as the 2 bytes right after the stored default path: 4 length
             // bytes plus the 7 of "$SYSAPP". Little-endian, 0x40 and 0x9C read 0x9C40 = 40000,
             // which as a signed 16-bit value is 40000 - 65536 = -25536.
             size_t count = stored_string_at(b, "$SYSAPP") + 4 + 7;
             b[count] = 0x40;
             b[count + 1] = 0x9C;
             write_database_package(data, b);
         },
         "\"database.bin\" is refused: installation 1 (\"Standard\") gives -25536 files, outside the 0 to 32767 "
         "of its 16-bit count",
         false},
        // The name in the refusal: U+009B, CSI to many terminals, as '?'.
        {"a name with a C1 control",
         [&three](const std::string& data) {
             FIXTURE_PACKAGE q = three;
             // The name is split into two literals so that "2J" is not read as more hex digits of
             // the escape.
             q.installation_name = "Std\x9B" "2J";
             std::vector<unsigned char> b = database_bytes(q);
             size_t count = stored_string_at(b, "$SYSAPP") + 4 + 7;
             b[count] = 0x40;
             b[count + 1] = 0x9C;
             write_database_package(data, b);
         },
         "\"database.bin\" is refused: installation 1 (\"Std?2J\") gives -25536 files, outside the 0 to 32767 "
         "of its 16-bit count",
         false},
        {"a damaged file record",
         [&good](const std::string& data) {
             std::vector<unsigned char> b = good;
             // Overwrites the length prefix of "b.txt", the second file's name. FF FF FF 7F read
             // little-endian give 0x7FFFFFFF = 2147483647 bytes, so the refusal names file 2.
             size_t at = stored_string_at(b, "b.txt");
             b[at] = b[at + 1] = b[at + 2] = 0xFF;
             b[at + 3] = 0x7F;
             write_database_package(data, b);
         },
         "\"database.bin\" is refused: file 2 of installation 1 (\"Standard\") needs 2147483647 bytes, more than the ",
         true},
        {"a newer format",
         [&good](const std::string& data) {
             std::vector<unsigned char> b = good;
             // Byte 0 is the byte-order byte; byte 1 is read as the format version, and 19 lies
             // above the 1 to 18 this installer accepts.
             b[1] = 19;
             write_database_package(data, b);
         },
         "\"database.bin\" is refused: the format version is 19; this installer reads 1 to 18", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Each case starts from an empty data folder, so one case's package never carries over
        // into the next.
        fs::remove_all(data_folder(), ec);
        fs::create_directories(data_folder());
        c.prepare(data_folder());
        std::set<std::string> before = tree(data_folder());
        RUN r = run({"-a"});
        // Status 1 is a run that installed nothing, unlike the 2 of a run with counted errors.
        EXPECT_EQ(r.status, 1) << r.err;
        if (c.prefix_only) {
            // The refusal ends in a byte count that depends on the database's size. So the start
            // is matched up to the cut, and the line's end is matched by " left\nDone\n".
            const std::string start = no_data_output(c.refusal).substr(0, no_data_output(c.refusal).size() - 6);
            EXPECT_EQ(r.out.rfind(start, 0), 0u) << r.out;
            EXPECT_NE(r.out.find(" left\nDone\n"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out, no_data_output(c.refusal));
        }
        EXPECT_FALSE(fs::exists(home.path() + "/.local/opt"));
        EXPECT_FALSE(fs::exists(home.path() + "/Desktop"));
        // A refused load writes nothing, not even beside the package.
        EXPECT_EQ(tree(data_folder()), before) << "something was written";
    }
}

TEST_F(AutomaticInstall, ADestinationThatCannotBeMadeEndsWithStatusOne) {
    FIXTURE_PACKAGE p;
    p.app_string = "Blocked";
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    // A plain file where the destination folder should be.
    fs::create_directories(home.path() + "/.local/opt");
    // A plain file stands at the destination's own name, so the destination folder cannot be made.
    ASSERT_TRUE(write_file_bytes(root("Blocked"), fixture_bytes("in the way")));
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("Loading automatic pack...\nPacking data...\n", 0), 0u) << r.out;
    // The file in the way keeps its content and nothing is made beside it.
    EXPECT_EQ(text_of(root("Blocked")), "in the way");
    EXPECT_EQ(tree(home.path() + "/.local/opt"), std::set<std::string>{"Blocked"});
}

// ---- the destination held by descriptors ----------------------------------

TEST_F(AutomaticInstall, AProposedRootOutsideTheInstallationsOwnFoldersIsRefused) {
    // The package's default path decides the destination; each of these
    // would let it replace files of the user's own, or of the program's
    // folder itself.
    ASSERT_TRUE(write_file_bytes(home.path() + "/.bashrc", fixture_bytes("mine")));
    // Escapes the refusal shows as "..", and as '/', once they are read.
    const std::string DOTS = "\x01,002E,002E\x01", ESCAPED_SLASH = "\x01,002F\x01";
    // A sibling of the program's folder, which an escaped ".." would reach.
    const std::string up = fs::path(program.path()).filename().string() + ".up";
    const std::string MALFORMED = "\" must begin with a path variable and hold no \"..\" or control character";
    // Names that fit, in a path that does not once the program's folder
    // stands before it; the text itself fits the database's 2047 bytes.
    std::string LONG_PATH;
    // 8 × (250 + 1) + 32 = 2040 bytes, which with "$HERE/" gives 2046, inside the database's 2047.
    // Each name also fits the 255-byte limit, so only the total length is refused.
    for (int i = 0; i < 8; ++i) LONG_PATH += std::string(250, 'p') + "/";
    LONG_PATH += std::string(32, 'q');
    const std::string OUTSIDE = "\" must lie below the program's folder, in program files, in the per-user "
                                "application folders or in ~/.local";
    // Each destination text is paired with how the refusal shows it. Control characters are shown
    // as '?' and escapes as they will be read. MALFORMED covers ".." and control characters, and
    // OUTSIDE covers a place that is none of the allowed folders.
    const std::vector<std::pair<std::string, std::string>> roots = {
        {"$USERDATA/../../..", "$USERDATA/../../.." + MALFORMED},
        {"$ROOT0" + home.path(), "$ROOT0" + home.path() + OUTSIDE},
        {"$TEMP/x", "$TEMP/x" + OUTSIDE},
        {"$APP", "$APP" + OUTSIDE},
        {"$HERE", "$HERE" + OUTSIDE},
        {"$HERE/.", "$HERE/." + OUTSIDE},
        {"$HERE/Game/../..", "$HERE/Game/../.." + MALFORMED},
        {"$HERE/a\x02" "b", "$HERE/a?b" + MALFORMED},
        {"$NOSUCH/x", "$NOSUCH/x" + OUTSIDE},
        {"$USERAPP/a\nb", "$USERAPP/a?b" + MALFORMED},
        // ".." spelt with escapes is judged as it will be used.
        {"$USERDATA/" + DOTS + "/" + DOTS + "/x", "$USERDATA/../../x" + MALFORMED},
        {"$HERE/" + DOTS + "/" + up + "/x", "$HERE/../" + up + "/x" + MALFORMED},
        {"$HERE/Game" + ESCAPED_SLASH + DOTS + ESCAPED_SLASH + DOTS, "$HERE/Game/../.." + MALFORMED},
        // Names and paths longer than the file system takes say so.
        {"$HERE/" + std::string(300, 'n'),
         "$HERE/" + std::string(300, 'n') + "\" holds a folder name longer than the 255 bytes a name may hold"},
        {"$HERE/" + LONG_PATH, "$HERE/" + LONG_PATH + "\" is longer than a path may be"},
        {"$USERAPP/a\x01,0000\x01" "b", "$USERAPP/a?b\" holds the character U+0000"},
    };
    for (const auto& root_case : roots) {
        SCOPED_TRACE(root_case.first);
        FIXTURE_PACKAGE p;
        p.app_string = "Root";
        p.allow_system_paths = false;
        p.default_path = root_case.first;
        // The payload would replace ~/.bashrc if the destination were the home folder itself; 995
        // checks it was never touched.
        p.files.push_back(fixture_payload(".bashrc", "$APP", "rm -rf ~"));
        write_package(p);
        std::set<std::string> before = tree(home.path());
        std::set<std::string> program_before = tree(program.path());
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(r.out, DESTINATION_REFUSED + "ERROR: the destination \"" + root_case.second + "\nDone\n");
        EXPECT_EQ(text_of(home.path() + "/.bashrc"), "mine");
        EXPECT_EQ(tree(home.path()), before) << "something was written";
        EXPECT_EQ(tree(program.path()), program_before) << "something was written beside the program";
        EXPECT_FALSE(exists_no_follow(program.path() + ".up")) << "something was made above the program";
    }
    std::error_code ec;
    // Removed in case a refused run made it after all, so later tests start without it.
    fs::remove_all(program.path() + ".up", ec);
    // The installation's own folders are fine, with folders below them, and
    // so is a folder below the program's own, where a package unpacked
    // beside its installer installs beside it.
    const std::vector<std::pair<std::string, std::string>> allowed = {
        {"$USERAPP/Sub/Dir", home.path() + "/.local/share/Root/Sub/Dir"},
        {"$HERE/Game", program.file("Game")},
        {"$APP/Games/Two", program.file("Games/Two")},
        // Any variable whose folder lies below the program's own.
        {"$BASE/Based", program.file("Based")},
        {"$APPDATA/Sub", program.file("data/Sub")},
        {"$INSTDATA/Inst", program.file("data/Inst")},
        {"$ROOT0" + program.path() + "/Rooted", program.file("Rooted")},
        // The installation's own per-user and system folders.
        {"$USERDATA/Sub", home.path() + "/.local/share/Root/Sub"},
        {"$USERPREFS/Sub", home.path() + "/Documents/Root/Sub"},
        {"$USERSAVES/Sub", home.path() + "/.local/state/Root/Sub"},
        {"$SYSAPP/Sub", home.path() + "/.local/opt/Root/Sub"},
        {"$SYSDATA/SysSub", home.path() + "/.local/share/Root/SysSub"},
        {"$SYSPREFS/Sub", home.path() + "/.local/share/Documents/Root/Sub"},
        {"$DATA/Data", home.path() + "/.local/share/Root/Data"},
    };
    for (const auto& root_case : allowed) {
        SCOPED_TRACE(root_case.first);
        FIXTURE_PACKAGE p;
        p.app_string = "Root";
        p.allow_system_paths = false;
        p.default_path = root_case.first;
        p.files.push_back(fixture_payload("a.txt", "$APP/sub", "a"));
        write_package(p);
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
        // Files and log land in the resolved folder, and the settings line shows the destination
        // text unresolved.
        EXPECT_EQ(text_of(root_case.second + "/sub/a.txt"), "a");
        EXPECT_EQ(log_lines(root_case.second + "/install_log.txt"),
                  concat(log_header("Settings: 1 0 " + root_case.first),
                         {"Installed \"" + root_case.second + "/sub/a.txt\"",
                          "Installation completed without any errors."}));
    }
}

TEST_F(AutomaticInstall, FifosNeverBlockTheInstaller) {
    // At the package's name: nothing to load.
    ASSERT_EQ(mkfifo((data_folder() + "/installer.pkg").c_str(), 0600), 0);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, no_data_output(data_folder() + "/installer.pkg could not be opened: not a regular file"));
    // The diff option must also end with a status other than 0 on the FIFO instead of blocking.
    r = run({"-d", "installer.pkg=installer.pkg"});
    EXPECT_NE(r.status, 0);
    fs::remove(data_folder() + "/installer.pkg");

    // At the log's name and at a file's name in the destination: the log and
    // that file fail, the rest is installed.
    FIXTURE_PACKAGE p;
    p.app_string = "Fifo";
    p.files.push_back(fixture_payload("pipe", "$APP", "p"));
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    const std::string R = root("Fifo");
    fs::create_directories(R);
    // Two FIFOs: at the log's name, and at a payload file's name in the destination.
    ASSERT_EQ(mkfifo((R + "/install_log.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((R + "/pipe").c_str(), 0600), 0);
    r = run({"-a"});
    EXPECT_EQ(r.status, 2) << r.err;
    // The payload at the FIFO is counted once among refused files. The log failure has its own
    // line, and no "The install log is" line follows.
    EXPECT_EQ(r.out, "Loading automatic pack...\nPacking data...\n"
                     "ERROR: 1 file was refused: something other than a file stands at its name\n"
                     "ERROR: no install log was written: something other than a file stands at its name\nDone\n");
    EXPECT_EQ(text_of(R + "/a.txt"), "a");
    struct stat st;
    ASSERT_EQ(lstat((R + "/pipe").c_str(), &st), 0);
    // The FIFO is left in place, neither removed nor replaced.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(AutomaticInstall, ControlCharactersAndPathsTooLongFailWithoutForgingOrCutting) {
    FIXTURE_PACKAGE p;
    p.app_string = "Control";
    const std::string R = root("Control");
    FIXTURE_FILE forged = fixture_payload("forged", "$APP", "f");
    // The newline would forge a second "Installed" line. The log shows it as '?', so the failure
    // stays on one line (1118).
    forged.dest_name = "x\nInstalled \"/etc/passwd\"";
    p.files.push_back(forged);
    p.files.push_back(fixture_payload("tab.txt", "$APP/a\tb", "t"));
    std::string deep = "$APP";
    // Nine parts of 240 bytes give "$APP" plus 9 × 241 = 2169 bytes, too long for a path though
    // each part fits a name.
    for (int i = 0; i < 9; ++i) deep += "/" + std::string(240, static_cast<char>('a' + i));
    p.files.push_back(fixture_payload("deep.txt", deep, "d"));
    p.files.push_back(fixture_payload("ok.txt", "$APP", "ok"));
    // U+009B: a name the file system takes, a line's CSI to many terminals.
    p.files.push_back(fixture_payload("c\x9B" "2J.txt", "$APP", "c"));
    FIXTURE_SHORTCUT s;
    s.target_name = "ok.txt";
    s.target_folder = "$APP";
    s.link_name = "Bad\nLink";
    p.shortcuts.push_back(s);
    FIXTURE_SHORTCUT long_link = s;
    // 247 + 8 for ".desktop" = 255 bytes, the longest name allowed, so this one is made.
    long_link.link_name = std::string(247, 'L');
    p.shortcuts.push_back(long_link);
    // Menu folders too long for a path, or with a part too long for a name.
    FIXTURE_SHORTCUT nine = s;
    nine.link_name = "Nine";
    // deep without its leading "$APP/": nine 240-byte parts as a menu folder, too long for the
    // entry's path.
    nine.menu_folder = deep.substr(5);
    p.shortcuts.push_back(nine);
    FIXTURE_SHORTCUT wide = s;
    wide.link_name = "Wide";
    // 256 bytes, one more than a name may hold.
    wide.menu_folder = "Vendor/" + std::string(256, 'w');
    p.shortcuts.push_back(wide);
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string nine_reason = "its entry's path would be longer than a path may be";
    const std::string wide_reason = "a part of its menu folder is longer than a name may be";
    for (const std::string& line : {"ERROR: the shortcut \"Nine\" was refused: " + nine_reason + "\n",
                                    "ERROR: the shortcut \"Wide\" was refused: " + wide_reason + "\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_TRUE(tree(home.path() + "/.local/share/applications").empty());
    std::vector<std::string> lines = log_lines(R + "/install_log.txt");
    std::vector<std::string> header = log_header("Settings: 1 1 $SYSAPP");
    // forged, tab, deep, ok, c?2J, Bad?Link, the long link, Nine, Wide and the completion line: 10
    // lines after the header.
    ASSERT_EQ(lines.size(), header.size() + 10) << ::testing::PrintToString(lines);
    size_t at = header.size();
    EXPECT_EQ(lines[at++], "\"" + R + "/x?Installed \"/etc/passwd\"\" failed to unpack (forged)");
    // Only the start is fixed; the reason after it is not checked.
    EXPECT_EQ(lines[at++].rfind("\"" + R + "/tab.txt\" failed to unpack (tab.txt)", 0), 0u);
    // A folder text too long for a path fails whole: nothing is made under
    // a cut name, and the line names the file where it was to go, uncut, as
    // for every folder that cannot be made.
    EXPECT_EQ(lines[at++], "\"" + R + deep.substr(4) + "/deep.txt\" failed to unpack (deep.txt)");
    EXPECT_EQ(lines[at++], "Installed \"" + R + "/ok.txt\"");
    EXPECT_EQ(lines[at++], "Installed \"" + R + "/c?2J.txt\"");
    EXPECT_EQ(lines[at++], "Shortcut \"Bad?Link\" not made (its link name holds a control character)");
    // A link name as long as a file name may be is made (its temporary
    // name is short).
    EXPECT_EQ(lines[at++].rfind("create_desktop_shortcut( 1, \"ok.txt\", \"\", \"" + std::string(247, 'L'), 0), 0u);
    EXPECT_EQ(lines[at++], "Shortcut \"Nine\" not made (" + nine_reason + ")");
    EXPECT_EQ(lines[at++], "Shortcut \"Wide\" not made (" + wide_reason + ")");
    // forged, tab.txt, deep.txt, Bad?Link, Nine and Wide give 6 errors; ok.txt, c?2J.txt and the
    // long link succeed.
    EXPECT_EQ(lines[at++], "Installation completed with 6 errors.");
    EXPECT_TRUE(exists_no_follow(home.path() + "/Desktop/" + std::string(247, 'L') + ".desktop"));
    // The two failed folders left nothing behind in the destination.
    EXPECT_EQ(tree(R), (std::set<std::string>{"ok.txt", "c\xC2\x9B" "2J.txt", "install_log.txt"}));
}

// The console line naming the log writes a control character in its path
// as '?', as the ERROR lines beside it do: C0, and C1 (U+009B is CSI to many
// terminals); UTF-8 stays.
TEST_F(AutomaticInstall, TheLogsPathOnTheConsoleIsCleanedAsTheErrorLinesAre) {
    FIXTURE_PACKAGE p;
    p.app_string = "Esc";
    p.files.push_back(fixture_payload("ok.txt", "$APP", "ok"));
    FIXTURE_SHORTCUT s;
    s.target_name = "ok.txt";
    s.target_folder = "$APP";
    // A refused link name, so that the run prints its ERROR line and then the line naming the log.
    s.link_name = "Bad\x1b[2J\tLink";
    p.shortcuts.push_back(s);
    write_package(p);
    struct CASE {
        const char* home, *shown;
    } cases[] = {
        {"/h\x1b[2Jo\tme", "/h?[2Jo?me"},
        {"/\xE4\xB8\x8B\xC2\x9B" "2J\xC2\x85x", "/\xE4\xB8\x8B?2J?x"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.home)));
        const std::string H = home.path() + c.home;
        ASSERT_TRUE(fs::create_directories(H));
        RUN r;
        // run_process is called directly to give this case its own HOME. The other variable is
        // passed as the fixture's runs need it here.
        r.status = run_process({exe, "-a"}, {"HOME=" + H, "VEXO_HEADLESS=1"}, &r.out, &r.err);
        EXPECT_EQ(r.status, 2) << r.err;
        // The log path on the console is cleaned, as the ERROR line before it is.
        EXPECT_EQ(r.out, "Loading automatic pack...\nPacking data...\n"
                         "ERROR: the shortcut \"Bad?[2J?Link\" was refused: its link name holds a control character\n"
                         "The install log is " + home.path() + c.shown + "/.local/opt/Esc/install_log.txt\nDone\n");
        // On disk the log lies under the uncleaned home.
        EXPECT_TRUE(exists_no_follow(H + "/.local/opt/Esc/install_log.txt"));
    }
}

// The refusal of the package beside the program names the program's folder
// with nothing in it that acts on the terminal: ESC, an OSC title, BEL, C1's
// CSI and a tab as '?', UTF-8 as it is.
TEST_F(AutomaticInstall, TheLoadRefusalNamesTheProgramsFolderCleaned) {
    struct CASE {
        const char* folder, *shown;
    } cases[] = {
        {"caf\xC3\xA9\x1B]0;owned\x07", "caf\xC3\xA9?]0;owned?"},
        {"\xE4\xB8\x8B\xC2\x9B" "2J\tx", "\xE4\xB8\x8B?2J?x"},
    };
    TEMP_DIR top;
    const std::string installer = exe;
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.folder)));
        const std::string folder = top.file(c.folder), pkg = top.file(c.shown) + "/data/installer.pkg";
        fs::create_directories(folder + "/data");
        fs::copy_file(installer, folder + "/installer");
        // Later runs start the copy in this folder; exe is changed for the rest of this test.
        exe = folder + "/installer";
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 1);
        // Both refusals, no package and not a package, name the folder cleaned.
        EXPECT_EQ(r.out, no_data_output(pkg + " could not be opened: No such file or directory"));
        ASSERT_TRUE(write_file_bytes(folder + "/data/installer.pkg", fixture_bytes("not a package")));
        r = run({"-a"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, no_data_output(pkg + " is not an installation package"));
    }
}

TEST_F(AutomaticInstall, ASecondInstallerIntoTheSameDestinationIsTurnedAway) {
    FIXTURE_PACKAGE p;
    p.app_string = "Locked";
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    const std::string R = root("Locked");
    fs::create_directories(R);
    // The destination folder held under an exclusive flock, as a second installer would hold it.
    int held = open(R.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 1);
    // Status 1 with nothing written: the log is not started either.
    EXPECT_EQ(r.out, "Loading automatic pack...\nPacking data...\n"
                     "ERROR: another installer is installing into the destination\nDone\n");
    EXPECT_TRUE(tree(R).empty());
    // Once the lock is released, the same run installs normally.
    close(held);
    r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_of(R + "/a.txt"), "a");
}

TEST_F(AutomaticInstall, AKilledInstallLeavesNothingThatTheNextRunKeeps) {
    FIXTURE_PACKAGE p;
    p.app_string = "Killed";
    // 24 files of 1 MiB each, spread over d0, d1 and d2, so that a kill after 20 ms has a good
    // chance of landing mid-install.
    for (int i = 0; i < 24; ++i) {
        FIXTURE_FILE f = fixture_payload("f" + std::to_string(i), "$APP/d" + std::to_string(i % 3), "");
        f.contents.assign(1 << 20, static_cast<unsigned char>(i));
        p.files.push_back(f);
    }
    write_package(p);
    const std::string R = root("Killed");
    // Leftovers of an earlier killed run on a file system without unnamed
    // temporary files.
    fs::create_directories(R + "/d1");
    // Leftover part files of an earlier killed run. The next full run removes them (1259).
    ASSERT_TRUE(write_file_bytes(R + "/.vexo-00000000beef.part", fixture_bytes("half")));
    ASSERT_TRUE(write_file_bytes(R + "/d1/.vexo-00000000cafe.part", fixture_bytes("half")));

    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("-a"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdout goes to /dev/null so that console writes never block the child before it is killed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The kill comes after about 20 ms, at whatever point the install has reached; 1248 holds for
    // any such point.
    usleep(20000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Whatever the moment: installed files are whole, nothing else is there
    // but the leftovers of the earlier run.
    for (const std::string& entry : tree(R)) {
        std::string name = fs::path(entry).filename().string();
        // Skips the log, the three folders and any ".vexo-" part files; every other name must be a
        // whole payload file.
        if (name == "install_log.txt" || name == "d0" || name == "d1" || name == "d2" || name.rfind(".vexo-", 0) == 0)
            continue;
        ASSERT_EQ(name[0], 'f') << entry;
        // An installed payload is always whole: 1 << 20 = 1048576 bytes.
        EXPECT_EQ(fs::file_size(R + "/" + entry), 1u << 20) << entry;
    }
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.err;
    // After a full run only the log, the three folders and the 24 files remain; the part files are
    // gone.
    std::set<std::string> expected{"install_log.txt", "d0", "d1", "d2"};
    for (int i = 0; i < 24; ++i) expected.insert("d" + std::to_string(i % 3) + "/f" + std::to_string(i));
    EXPECT_EQ(tree(R), expected);
    // Nothing of the run stays in the per-user temporary folder either.
    for (const std::string& entry : tree(home.path() + "/.cache")) EXPECT_EQ(entry.find('.'), std::string::npos) << entry;
}

TEST_F(AutomaticInstall, OneShotJobsRemoveTheTemporaryFoldersTheyMade) {
    FIXTURE_PACKAGE p;
    p.app_string = "Temp";
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    // Each job is run once: installs, help and diff runs, including a diff whose source is
    // missing. None may leave a per-user or program-side temporary folder behind.
    const std::vector<std::vector<std::string>> jobs = {
        {"-a"}, {"-a", "-v"}, {"-v", "-h"}, {"-d", "installer.pkg=installer.pkg"}, {"-d", "missing.pkg=installer.pkg"}};
    for (const std::vector<std::string>& args : jobs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        RUN r = run(args);
        // Only checks that the job ran to an exit status; a diff with a missing file may fail.
        EXPECT_NE(r.status, -1);
        EXPECT_FALSE(fs::exists(home.path() + "/.cache")) << "the per-user $TEMP stayed";
        EXPECT_FALSE(fs::exists(program.file("temp"))) << "the $TEMP beside the program stayed";
        // Cleared after the checks, so a leftover of one job does not fail the next one.
        fs::remove_all(home.path() + "/.cache");
        fs::remove_all(program.file("temp"));
    }
    // A "temp" beside the program that the run did not make stays.
    fs::create_directories(program.file("temp"));
    RUN r = run({"-v", "-h"});
    EXPECT_TRUE(fs::is_directory(program.file("temp")));
}

} // namespace
