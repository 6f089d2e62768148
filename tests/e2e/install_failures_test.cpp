// Installs that go wrong, run as a process in automatic mode: each failure
// is told on the console with its reason and where the log is, the log
// records it, and the exit status says so. Also the uninstall entry's name
// as the package writes it (internal text with wide-character escapes) and
// the application name that becomes a folder.
//
// A read-only or full destination is made with a mount of its own in a
// private mount namespace (unshare), which needs root or user namespaces;
// without either the test says it was skipped. Without root, read-only is
// a folder of mode 0555 instead.
#include "fixture_builder.h"
#include "installer_process.h"
#include "platform/registry_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string PACKING = "Loading automatic pack...\nPacking data...\n";

std::set<std::string> tree(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    if (!fs::exists(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        out.insert(it->path().lexically_relative(root).string());
    return out;
}

// The log's lines without their CR LF.
std::vector<std::string> log_lines(const std::string& path) {
    std::string text = read_file_text(path);
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class InstallFailures : public INSTALLER_PROCESS_TEST {
protected:
    void write_package(const FIXTURE_PACKAGE& p) {
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, data_folder(), &error)) << error;
    }
    std::string root(const std::string& app) const { return home.path() + "/.local/opt/" + app; }

    // The unshare options that give the installer a mount of its own, or ""
    // when the machine allows none.
    std::string mount_namespace_options() const {
        const char* options = geteuid() == 0 ? "-m" : "-rm";
        const std::string probe = program.file("probe");
        fs::create_directories(probe);
        std::string out, err;
        int status = run_process({"/usr/bin/unshare", options, "/bin/sh", "-c",
                                  "mount -t tmpfs -o size=16k vexo-probe \"$1\"", "sh", probe},
                                 {}, &out, &err);
        fs::remove(probe);
        return status == 0 ? options : "";
    }

    // Runs "-a" after the shell text prepare has run in a mount namespace of
    // the installer's own; the destination's entries as the installer left
    // them are listed into *left (the mount is gone afterwards).
    RUN run_in_namespace(const std::string& options, const std::string& prepare, const std::string& destination,
                         std::set<std::string>* left) {
        const std::string listing = program.file("listing");
        const std::string script = "set -e; " + prepare +
                                   "; set +e; \"$2\" -a; rc=$?; ls -A \"$1\" > \"$3\"; exit $rc";
        RUN r;
        r.status = run_process({"/usr/bin/unshare", options, "/bin/sh", "-c", script, "sh", destination, exe, listing},
                               {"HOME=" + home.path(), "VEXO_HEADLESS=1"}, &r.out, &r.err);
        for (const char* report : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;
        left->clear();
        std::string names = read_file_text(listing);
        for (size_t start = 0; start < names.size();) {
            size_t end = names.find('\n', start);
            if (end == std::string::npos) end = names.size();
            if (end > start) left->insert(names.substr(start, end - start));
            start = end + 1;
        }
        return r;
    }
};

TEST_F(InstallFailures, TheUninstallEntryIsNamedInUtf8AndARefusedNameIsAnError) {
    // "Café €" as a package stores it: Latin-1 é, € as an escape run.
    const std::string escaped = "Caf\xE9 \x01,20AC\x01";
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC";
    FIXTURE_PACKAGE p;
    p.app_string = "Cafe";
    p.files.push_back(fixture_payload("uninstall.sh", "$APP", "#!/bin/sh\n"));
    p.uninstaller = {escaped, "uninstall.sh", "$APP", ""};
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, PACKING + "Done\n");
    const std::string R = root("Cafe");
    std::vector<std::string> lines = log_lines(R + "/install_log.txt");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "RegKey \"" + utf8 + "\"");
    EXPECT_EQ(lines.back(), "Installation completed without any errors.");
    // The store holds the name in UTF-8, converted once; through the store
    // it reads as the package's own text again.
    const std::string store = home.path() + "/.config/vexo/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/"
                                            "CurrentVersion/Uninstall/";
    EXPECT_EQ(read_file_text(store + utf8 + "/values.txt"),
              "DisplayName=sz:" + utf8 + "\nUninstallString=sz:" + R + "/uninstall.sh\n");
    REGISTRY_KEY* key = registry_open_key(REGISTRY_LOCAL_MACHINE, (std::string(UNINSTALL_KEY) + "\\" + escaped).c_str());
    ASSERT_NE(key, nullptr) << "no uninstall entry named in UTF-8";
    char value[4096];
    EXPECT_TRUE(registry_query_string(key, "DisplayName", value, sizeof value));
    EXPECT_EQ(std::string(value), escaped);
    EXPECT_TRUE(registry_query_string(key, "UninstallString", value, sizeof value));
    EXPECT_EQ(std::string(value), R + "/uninstall.sh");
    registry_close_key(key);

    // Names that cannot be a key, even decoded: each is an error of the
    // install, logged and counted.
    struct CASE {
        std::string name, shown, problem;
    };
    const std::vector<CASE> cases = {
        {"Bad\x01,000A\x01Name", "Bad?Name", "holds a control character"},
        {"Nul\x01,0000\x01Name", "Nul?Name", "holds the character U+0000"},
        {"Up/Down", "Up/Down", "holds a path separator"},
        {"..", "..", "is \".\" or \"..\""},
        {std::string(300, 'k'), std::string(300, 'k'), "is 300 bytes long, more than the 255 a name may hold"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 20));
        p.uninstaller.name = c.name;
        write_package(p);
        r = run({"-a"});
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        const std::string reason = "the name " + c.problem;
        EXPECT_EQ(r.out, PACKING + "ERROR: the uninstall entry \"" + c.shown + "\" was not written: " + reason +
                             "\nThe install log is " + R + "/install_log.txt\nDone\n");
        lines = log_lines(R + "/install_log.txt");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "RegKey \"" + c.shown + "\" failed (" + reason + ")");
        EXPECT_EQ(lines.back(), "Installation completed with 1 errors.");
    }
}

// Inside the registry store nothing is reached through a link: a link (or
// a file) where its "registry" folder, the entry's key folder or its values
// file belongs is refused, the reason names it, and where the link leads is
// left as it was.
TEST_F(InstallFailures, ALinkInsideTheRegistryStoreIsRefusedByName) {
    FIXTURE_PACKAGE p;
    p.app_string = "Linked";
    p.files.push_back(fixture_payload("uninstall.sh", "$APP", "#!/bin/sh\n"));
    p.uninstaller = {"Linked", "uninstall.sh", "$APP", ""};
    write_package(p);
    const std::string elsewhere = program.file("elsewhere");
    const std::string store = home.path() + "/.config/vexo";
    const std::string key = store + "/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/"
                                    "Uninstall/Linked";
    const std::string link = " is a link, which the registry store does not follow";
    enum KIND { FOLDER_LINK, FILE_LINK, A_FILE };
    struct CASE {
        std::string at;
        KIND kind;
        std::string reason;
    };
    const std::vector<CASE> cases = {
        {store + "/registry", FOLDER_LINK, link},
        {key, FOLDER_LINK, link},
        {key + "/values.txt", FILE_LINK, link},
        {key, A_FILE, " is not a folder"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.at + c.reason);
        fs::remove_all(home.path() + "/.config");
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        ASSERT_TRUE(write_file_bytes(elsewhere + "/mine.txt", {'m', 'i', 'n', 'e'}));
        fs::create_directories(fs::path(c.at).parent_path());
        if (c.kind == FOLDER_LINK) fs::create_directory_symlink(elsewhere, c.at);
        if (c.kind == FILE_LINK) fs::create_symlink(elsewhere + "/mine.txt", c.at);
        if (c.kind == A_FILE) {
            ASSERT_TRUE(write_file_bytes(c.at, {'x'}));
        }

        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_EQ(r.out, PACKING + "ERROR: the uninstall entry \"Linked\" was not written: \"" + c.at + "\"" +
                             c.reason + "\nThe install log is " + root("Linked") + "/install_log.txt\nDone\n");
        EXPECT_EQ(tree(elsewhere), std::set<std::string>{"mine.txt"});
        EXPECT_EQ(read_file_text(elsewhere + "/mine.txt"), "mine");
    }
}

TEST_F(InstallFailures, AnApplicationNameThatCannotBeAFolderIsRefusedWhole) {
    struct CASE {
        std::string name, shown, problem;
    };
    const std::vector<CASE> cases = {
        {"Line\nEnd", "Line?End", "holds a control character"},
        {"Esc\x01,0009\x01" "aped", "Esc?aped", "holds a control character"},
        {"Two/Levels", "Two/Levels", "holds a path separator"},
        {"Back\\slash", "Back\\slash", "holds a path separator"},
        {"..", "..", "is \".\" or \"..\""},
        {"\x01,002E,002E\x01", "..", "is \".\" or \"..\""},
        // An escaped U+0000 would end the name where it stands: "x".
        {"x\x01,0000\x01y", "x?y", "holds the character U+0000"},
        {"\x01,0000\x01", "?", "holds the character U+0000"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 20));
        FIXTURE_PACKAGE p;
        p.app_string = c.name;
        p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
        write_package(p);
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(r.out, PACKING + "ERROR: unable to prepare the destination\nERROR: the application name \"" +
                             c.shown + "\" cannot name a folder: it " + c.problem + "\nDone\n");
        EXPECT_TRUE(tree(home.path() + "/.local/opt").empty()) << "a folder was made";
        EXPECT_FALSE(fs::exists(home.path() + "/.local/share/" + c.name.substr(0, 255)));
        EXPECT_FALSE(fs::exists(home.path() + "/.local/share/x"));
    }
    // A name with wide characters is one folder, named in UTF-8.
    FIXTURE_PACKAGE p;
    p.app_string = "Caf\xE9 \x01,20AC\x01";
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file_text(root("Caf\xC3\xA9 \xE2\x82\xAC") + "/a.txt"), "a");
}

// The application's name is measured as the folder name it becomes, in
// UTF-8, and a longer one is cut after its last whole character that fits.
TEST_F(InstallFailures, AnApplicationNameIsMeasuredAndCutAsItsFolderName) {
    std::string euros, euros_utf8;
    for (int i = 0; i < 86; ++i) {
        // Each character in an escape run of its own, as some writers store it.
        euros += "\x01,20AC\x01";
        euros_utf8 += "\xE2\x82\xAC";
    }
    struct CASE {
        std::string name, folder;
    };
    const std::vector<CASE> cases = {
        // 120 bytes of UTF-8 in 280 of escapes: whole.
        {euros.substr(0, 40 * 7), euros_utf8.substr(0, 40 * 3)},
        {std::string(300, 'n'), std::string(255, 'n')},
        // 258 bytes: the 86th character does not fit.
        {euros, euros_utf8.substr(0, 85 * 3)},
        // 256 bytes: cut before the character that would cross the limit.
        {"a" + euros.substr(0, 85 * 7), "a" + euros_utf8.substr(0, 84 * 3)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.folder.size());
        FIXTURE_PACKAGE p;
        p.app_string = c.name;
        p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
        write_package(p);
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, PACKING + "Done\n");
        EXPECT_EQ(read_file_text(root(c.folder) + "/a.txt"), "a");
        EXPECT_EQ(tree(home.path() + "/.local/opt"), (std::set<std::string>{c.folder, c.folder + "/a.txt",
                                                                           c.folder + "/install_log.txt"}));
        std::error_code ec;
        fs::remove_all(home.path() + "/.local/opt", ec);
    }
}

// Without an application name the per-user and system folders fall back:
// "$USERAPP" is the program's folder.
TEST_F(InstallFailures, WithoutAnApplicationNameUserAppIsTheProgramsFolder) {
    FIXTURE_PACKAGE p;
    p.app_string = "";
    p.allow_system_paths = false;
    p.default_path = "$USERAPP/sub";
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    write_package(p);
    RUN r = run({"-a"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, PACKING + "Done\n");
    EXPECT_EQ(read_file_text(program.file("sub/a.txt")), "a");
}

TEST_F(InstallFailures, AReadOnlyDestinationSaysWhyAndLeavesNoLog) {
    FIXTURE_PACKAGE p;
    p.app_string = "ReadOnly";
    p.files.push_back(fixture_payload("a.txt", "$APP", "a"));
    p.files.push_back(fixture_payload("b.txt", "$APP", "b"));
    write_package(p);
    const std::string R = root("ReadOnly");
    fs::create_directories(R);
    RUN r;
    std::set<std::string> left;
    std::string reason;
    if (geteuid() != 0) {
        // Without root a folder's mode is obeyed.
        fs::permissions(R, fs::perms(0555));
        r = run({"-a"});
        fs::permissions(R, fs::perms(0755));
        left = tree(R);
        reason = strerror(EACCES);
    } else {
        // Root writes through any mode: the folder is mounted read-only.
        std::string options = mount_namespace_options();
        if (options.empty()) GTEST_SKIP() << "no mount namespace for a read-only destination";
        r = run_in_namespace(options, "mount --bind \"$1\" \"$1\"; mount -o remount,bind,ro \"$1\"", R, &left);
        reason = strerror(EROFS);
    }
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out, PACKING + "ERROR: 2 files could not be written: " + reason +
                         "\nERROR: no install log was written: " + reason + "\nDone\n");
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

TEST_F(InstallFailures, AFullDestinationSaysWhyAndLeavesNoEmptyLog) {
    std::string options = mount_namespace_options();
    if (options.empty()) GTEST_SKIP() << "no mount namespace for a small file system";
    FIXTURE_PACKAGE p;
    p.app_string = "Full";
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) p.files.push_back(fixture_payload(name, "$APP", name));
    write_package(p);
    const std::string R = root("Full");
    fs::create_directories(R);
    std::set<std::string> left;
    // A small file system filled to the last block before the install.
    RUN r = run_in_namespace(options,
                             "mount -t tmpfs -o size=64k vexo-full \"$1\"; "
                             "head -c 1048576 /dev/zero > \"$1/filler\" 2>/dev/null || true",
                             R, &left);
    const std::string reason = strerror(ENOSPC);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out, PACKING + "ERROR: 3 files could not be written: " + reason +
                         "\nERROR: no install log was written: " + reason + "\nDone\n");
    EXPECT_EQ(left, std::set<std::string>{"filler"}) << "an empty log or a part of a file stayed";
}

} // namespace
