// The installer run from program folders and HOMEs named beyond ASCII, as a
// user's download folder is ("Téléchargements", "下载"): the data-folder and
// the one-file installer, "-a", the wizard, "-s" and "-d" work there as from
// a plain folder. And a program folder that would be read as the folder
// beside it reads nothing of that twin before it refuses.
#include "fixture_builder.h"
#include "installer_process.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string AUTOMATIC_OUTPUT = "Loading automatic pack...\nPacking data...\nDone\n";

// Every folder and file below root, relative to it, but those below skip.
std::set<std::string> tree(const std::string& root, const std::string& skip = "") {
    std::set<std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        if (skip.empty() || (name != skip && name.rfind(skip + "/", 0) != 0)) out.insert(name);
    }
    return out;
}

// The state letter of a running process ('S' while it sleeps in a wait).
char process_state(pid_t pid) {
    const std::string stat = read_file_text("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : 0;
}

class ProgramFolders : public ::testing::Test {
protected:
    // No XDG folder of the caller's: each run's HOME names them all.
    TEMP_HOME unset_xdg;
    TEMP_DIR root;
    TEMP_DIR staging;

    void SetUp() override {
        FIXTURE_PACKAGE p;
        p.app_string = "Folders";
        p.files.push_back(fixture_payload("readme.txt", "$APP", "Read me\r\n"));
        p.files.push_back(fixture_payload("tool.sh", "$APP/bin", "#!/bin/sh\necho tool\n"));
        p.files.push_back(fixture_payload("uninstall.sh", "$APP", "#!/bin/sh\n"));
        FIXTURE_SHORTCUT desktop;
        desktop.target_name = "tool.sh";
        desktop.target_folder = "$APP/bin";
        desktop.link_name = "Folders Tool";
        p.shortcuts.push_back(desktop);
        p.uninstaller.name = "Folders";
        p.uninstaller.filename = "uninstall.sh";
        p.uninstaller.path = "$APP";
        // The package is made and appended in a folder named beyond ASCII
        // too.
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, package_folder(), &error)) << error;
        RUN tool;
        tool.status = run_process({VEXO_APPEND_PACKAGE_EXE, VEXO_INSTALLER_EXE, package(), staging.file("setup")}, {},
                                  &tool.out, &tool.err);
        ASSERT_EQ(tool.status, 0) << tool.err;
    }
    std::string package_folder() const { return staging.file("paquet \xC3\xA9t\xC3\xA9 \xE4\xB8\x8B"); }
    std::string package() const { return package_folder() + "/installer.pkg"; }

    // The data-folder installer, or the one-file installer alone in its
    // folder.
    void lay_out(const std::string& folder, bool one_file) {
        fs::create_directories(folder);
        if (one_file) {
            fs::copy_file(staging.file("setup"), folder + "/installer");
        } else {
            fs::copy_file(VEXO_INSTALLER_EXE, folder + "/installer");
            for (const char* data : {"data", "data/old", "data/new"}) {
                fs::create_directories(folder + "/" + data);
                fs::copy_file(package(), folder + "/" + data + "/installer.pkg");
            }
        }
        fs::permissions(folder + "/installer", fs::perms::owner_all, fs::perm_options::add);
    }

    static RUN run(const std::string& program, const std::string& home, const std::vector<std::string>& args) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        RUN r;
        r.status = run_process(argv, {"HOME=" + home, "VEXO_HEADLESS=1"}, &r.out, &r.err);
        for (const char* report : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;
        return r;
    }

    // Opens the wizard, waits until it waits for a user on its first page,
    // then ends the session as a logout does; its output.
    RUN wizard(const std::string& program, const std::string& home) {
        RUN r;
        pid_t pid = start_process({program}, {"HOME=" + home, "VEXO_HEADLESS=1"}, staging.file("out"),
                                  staging.file("err"));
        EXPECT_GT(pid, 0);
        if (pid <= 0) return r;
        // Loading never sleeps; the frame loop's idle wait does.
        int asleep = 0;
        for (int i = 0; i < 30000 && asleep < 20; ++i) {
            const char state = process_state(pid);
            if (state == 'Z' || state == 0) break;
            asleep = state == 'S' ? asleep + 1 : 0;
            usleep(1000);
        }
        EXPECT_GE(asleep, 20) << "the wizard never waited on its first page";
        kill(pid, SIGTERM);
        const int status = wait_process(pid);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file_text(staging.file("out"));
        r.err = read_file_text(staging.file("err"));
        return r;
    }
};

TEST_F(ProgramFolders, BothInstallersRunFromFoldersAndHomesNamedBeyondAscii) {
    struct ROW {
        const char* folder;  // the program's folder, below the row's own
        const char* home;
    };
    const ROW rows[] = {
        {"plain", "home"},
        {"a b", "home"},
        {"T\xC3\xA9l\xC3\xA9" "chargements", "home"},
        {"\xE4\xB8\x8B\xE8\xBD\xBD", "home"},
        {"jos\xC3\xA9/Downloads", "jos\xC3\xA9"},
    };
    std::set<std::string> plain_tree;
    int index = 0;
    for (const ROW& row : rows) {
        for (bool one_file : {false, true}) {
            SCOPED_TRACE(std::string(row.folder) + ", HOME " + row.home + (one_file ? ", one file" : ", data folder"));
            const std::string base = root.file(std::to_string(index++));
            const std::string folder = base + "/" + row.folder, home = base + "/" + row.home;
            const std::string program = folder + "/installer";
            // A program folder in HOME is left out of what is compared.
            const std::string in_home = fs::path(folder).lexically_relative(home).string();
            const std::string skip = in_home.rfind("..", 0) == 0 ? "" : in_home;
            fs::create_directories(home);
            lay_out(folder, one_file);

            RUN r = run(program, home, {"-a"});
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
            const std::string app = home + "/.local/opt/Folders";
            EXPECT_EQ(read_file_text(app + "/readme.txt"), "Read me\r\n");
            EXPECT_EQ(read_file_text(app + "/bin/tool.sh"), "#!/bin/sh\necho tool\n");
            const std::set<std::string> installed = tree(home, skip);
            if (plain_tree.empty()) plain_tree = installed;
            EXPECT_EQ(installed, plain_tree);
            EXPECT_NE(installed.count("Desktop/Folders Tool.desktop"), 0u);

            r = wizard(program, home);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ((r.out + r.err).find("No installation data found!"), std::string::npos) << r.out << r.err;
            EXPECT_EQ(tree(home, skip), installed) << "the wizard left something in HOME";

            r = run(program, home, {"-s", "out.skin"});
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(r.out, "WARNING: no skin folder at " + folder + "/data/skin; wrote an empty skin to " + folder +
                                 "/out.skin\n");
            EXPECT_TRUE(fs::is_regular_file(folder + "/out.skin"));

            if (one_file) continue;
            r = run(program, home, {"-d", "old/installer.pkg=new/installer.pkg"});
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_TRUE(fs::is_regular_file(folder + "/data/old/patch.xml"));
        }
    }
}

// "-v" traces the path variables on the console in UTF-8, as the folders
// are named.
TEST_F(ProgramFolders, TheVerbosePathTraceNamesFoldersInUtf8) {
    const std::string folder = root.file("\xE4\xB8\x8B\xE8\xBD\xBD caf\xC3\xA9"), home = root.file("jos\xC3\xA9");
    fs::create_directories(home);
    lay_out(folder, false);
    RUN r = run(folder + "/installer", home, {"-v", "-a"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("$APP => " + folder + " (" + folder + ")\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("$TEMP => " + home + "/.cache/installer/temp ("), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x01'), std::string::npos) << r.out;
}

// An installer in a Latin-1 "caf\xE9" beside a UTF-8 "café" whose
// vexo_args.txt asks for the usage, the version or a verbose run: the
// refusal comes first, and nothing is made in the twin or in HOME.
TEST_F(ProgramFolders, ARefusedProgramFolderReadsNothingOfItsTwinFirst) {
    const std::string folder = root.file("caf\xE9"), twin = root.file("caf\xC3\xA9"), home = root.file("home");
    fs::create_directories(home);
    lay_out(folder, false);
    fs::create_directories(twin + "/data");
    fs::copy_file(package(), twin + "/data/installer.pkg");
    const std::string program = folder + "/installer";
    for (const char* arguments : {"-h\n", "--vexo-version\n", "-v\n"}) {
        SCOPED_TRACE(arguments);
        ASSERT_TRUE(write_file_bytes(twin + "/vexo_args.txt", fixture_bytes(arguments)));
        const std::set<std::string> before = tree(root.path());
        for (const char* job : {"-a", "-s"}) {
            RUN r = run(program, home, {job, "x"});
            EXPECT_EQ(r.status, 1) << r.out << r.err;
            EXPECT_EQ(r.out.rfind("ERROR: the program's path \"", 0), 0u) << r.out;
            EXPECT_NE(r.out.find("\" is not valid UTF-8, so it would be read as another path\n"), std::string::npos)
                << r.out;
            EXPECT_EQ(r.out.find("Usage"), std::string::npos) << r.out;
            EXPECT_EQ(tree(root.path()), before);
        }
    }
    // Typed on the command line, "-h" and "--help" still give the usage.
    for (const std::vector<std::string>& help :
         std::vector<std::vector<std::string>>{{"-h"}, {"-a", "-h"}, {"-a", "--help"}}) {
        RUN r = run(program, home, help);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage:\n", 0), 0u) << r.out;
    }
}

} // namespace
