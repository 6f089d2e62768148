// The one-file installer: append_package puts a package behind a copy of the
// built installer, which then installs it with no data folder beside it;
// damaged appended data falls back to the data folder. The package is small
// (a few chunks of the sizes used) so that the suite stays quick under the
// sanitizers; the demo package is appended by scripts/demo.
#include "fixture_builder.h"
#include "installer_process.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string AUTOMATIC_OUTPUT = "Loading automatic pack...\nPacking data...\nDone\n";

// Signals sent one after the other, each once the one before it reached the
// program: the run ends by the first, its cleanup done whatever came next.
using SIGNALS = std::vector<int>;
// Ctrl-C and a closed terminal, once, and with a second Ctrl-C or a kill
// right behind them (while the window is open, that kill is the session's
// end: WithoutAutomaticModeThePackageIsUnpackedAndLoadedForTheWizard).
const SIGNALS INTERRUPTS[] = {{SIGINT}, {SIGHUP}, {SIGINT, SIGINT}, {SIGINT, SIGTERM}};
// With no window open a kill ends the run as they do, and so does a write
// into a pipe that closed.
const SIGNALS AUTOMATIC_INTERRUPTS[] = {{SIGINT}, {SIGHUP}, {SIGTERM},
                                       {SIGINT, SIGINT}, {SIGHUP, SIGINT}, {SIGINT, SIGPIPE}};

std::string signal_names(const SIGNALS& signals) {
    std::string names;
    for (int sig : signals) names += std::string(names.empty() ? "" : ", ") + strsignal(sig);
    return names;
}

// The state letter of a running process ('S' while it sleeps in a wait,
// 'Z' once it ended); 0 when there is none.
char process_state(pid_t pid) {
    const std::string stat = read_file_text("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : 0;
}

// Whether sig waits to be delivered to the process (or its thread).
bool signal_pending(pid_t pid, int sig) {
    const std::string status = read_file_text("/proc/" + std::to_string(pid) + "/status");
    for (const char* field : {"\nShdPnd:", "\nSigPnd:"}) {
        const size_t at = status.find(field);
        if (at != std::string::npos && (strtoull(status.c_str() + at + strlen(field), nullptr, 16) >> (sig - 1)) & 1)
            return true;
    }
    return false;
}

// Every folder and file below root, relative to it, sorted.
std::vector<std::string> everything_below(const std::string& root) {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        found.push_back(fs::relative(e.path(), root).string());
    std::sort(found.begin(), found.end());
    return found;
}

class AppendedPackage : public INSTALLER_PROCESS_TEST {
protected:
    TEMP_DIR staging;

    void SetUp() override {
        INSTALLER_PROCESS_TEST::SetUp();
        fs::remove_all(data_folder());
        FIXTURE_PACKAGE p;
        p.app_string = "OneFile";
        p.files.push_back(fixture_payload("readme.txt", "$APP", "One file\r\n"));
        p.files.push_back(fixture_payload("hello.sh", "$APP/bin", "#!/bin/sh\necho hello\n"));
        FIXTURE_FILE image = fixture_payload("logo.ppm", "$APP/images", "");
        for (int i = 0; i < 6000; ++i) image.contents.push_back(static_cast<unsigned char>(i * 7 + i / 13));
        p.files.push_back(image);
        std::string error;
        ASSERT_TRUE(fixture_write_package(p, staging.path(), &error)) << error;
    }
    RUN append(const std::vector<std::string>& options, const std::string& input, const std::string& package,
               const std::string& output) {
        std::vector<std::string> argv{VEXO_APPEND_PACKAGE_EXE};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {input, package, output});
        RUN r;
        r.status = run_process(argv, {}, &r.out, &r.err);
        return r;
    }
    std::string app_root() const { return home.path() + "/.local/opt/OneFile"; }
    // The per-user "$TEMP" of the copy, with the unpacked package in it.
    std::string user_temp() const { return home.path() + "/.cache/installer"; }
    // Starts the copy as run() runs it, its output into the staging folder.
    pid_t start(const std::vector<std::string>& args) {
        std::vector<std::string> argv{exe};
        argv.insert(argv.end(), args.begin(), args.end());
        return start_process(argv, {"HOME=" + home.path(), "VEXO_HEADLESS=1"}, staging.file("out"),
                             staging.file("err"));
    }
    // Waits until done() says so, the copy ended or 30 s passed.
    template <typename DONE>
    static void wait_for(pid_t pid, DONE done) {
        for (int i = 0; i < 30000 && !done(); ++i) {
            const char state = process_state(pid);
            if (state == 'Z' || state == 0) break;
            usleep(1000);
        }
    }
    // Ends the started copy with the signals once ready says so, each one
    // as soon as the one before it was delivered; its wait status.
    template <typename READY>
    int interrupt_when(pid_t pid, const SIGNALS& signals, READY ready) {
        wait_for(pid, ready);
        for (size_t i = 0; i < signals.size(); ++i) {
            if (i > 0) wait_for(pid, [&] { return !signal_pending(pid, signals[i - 1]); });
            kill(pid, signals[i]);
        }
        const int status = wait_process(pid);
        const std::string err = read_file_text(staging.file("err"));
        for (const char* report : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(err.find(report), std::string::npos) << err;
        return status;
    }
    // Ends the started wizard with the signals once it waits for a user on
    // its first page, the package unpacked: loading never sleeps, the frame
    // loop's idle wait does. Its wait status.
    int interrupt_on_first_page(pid_t pid, const SIGNALS& signals) {
        int asleep = 0;
        const int status = interrupt_when(pid, signals, [&] {
            const bool waiting = process_state(pid) == 'S' && fs::exists(user_temp() + "/temp/installer.pkg");
            asleep = waiting ? asleep + 1 : 0;
            return asleep >= 20;
        });
        EXPECT_GE(asleep, 20) << "the wizard never waited on its first page";
        return status;
    }
    void expect_installed() {
        EXPECT_EQ(read_file_text(app_root() + "/readme.txt"), "One file\r\n");
        EXPECT_EQ(read_file_text(app_root() + "/bin/hello.sh"), "#!/bin/sh\necho hello\n");
        EXPECT_EQ(fs::file_size(app_root() + "/images/logo.ppm"), 6000u);
        EXPECT_NE(read_file_text(app_root() + "/install_log.txt").find("Installation completed without any errors."),
                  std::string::npos);
    }
};

TEST_F(AppendedPackage, AOneFileInstallerInstallsItsPackageWithoutADataFolder) {
    const std::vector<std::vector<std::string>> forms = {{}, {"-s", "-c", "1000"}, {"-c", "777"}};
    for (const std::vector<std::string>& options : forms) {
        SCOPED_TRACE(::testing::PrintToString(options));
        fs::remove_all(app_root());
        // The copy replaces itself; what it carried before is dropped.
        RUN tool = append(options, exe, staging.file("installer.pkg"), exe);
        ASSERT_EQ(tool.status, 0) << tool.err;
        EXPECT_GT(fs::file_size(exe), fs::file_size(VEXO_INSTALLER_EXE));
        // The line names the package's size and what the program grew by,
        // which differ as the package is packed on its way.
        ASSERT_EQ(tool.out.rfind(exe + ": ", 0), 0u) << tool.out;
        unsigned long long package_bytes = 0, appended_bytes = 0;
        int end = 0;
        sscanf(tool.out.c_str() + exe.size() + 2, "%llu bytes of package appended as %llu bytes after byte %n",
               &package_bytes, &appended_bytes, &end);
        EXPECT_GT(end, 0) << tool.out;
        EXPECT_EQ(package_bytes, fs::file_size(staging.file("installer.pkg")));
        EXPECT_EQ(appended_bytes, fs::file_size(exe) - fs::file_size(VEXO_INSTALLER_EXE));
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
        expect_installed();
        EXPECT_FALSE(fs::exists(data_folder()));
        EXPECT_FALSE(fs::exists(user_temp())) << "the unpacked package stayed";
    }
    // Appending again replaces the data: the copy keeps its size.
    auto size = fs::file_size(exe);
    ASSERT_EQ(append({"-c", "777"}, exe, staging.file("installer.pkg"), exe).status, 0);
    EXPECT_EQ(fs::file_size(exe), size);
}

TEST_F(AppendedPackage, WithoutAutomaticModeThePackageIsUnpackedAndLoadedForTheWizard) {
    ASSERT_EQ(append({}, exe, staging.file("installer.pkg"), exe).status, 0);
    // The wizard waits for a user; the end of the session (SIGTERM) closes
    // it. Had the package not loaded, the installer would have ended at once
    // with "No installation data found!" and a failure.
    pid_t pid = start({});
    ASSERT_GT(pid, 0);
    const int status = interrupt_on_first_page(pid, {SIGTERM});
    const std::string out = read_file_text(staging.file("out")), err = read_file_text(staging.file("err"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << out << err;
    EXPECT_EQ((out + err).find("No installation data found!"), std::string::npos);
    EXPECT_FALSE(fs::exists(user_temp()));
}

TEST_F(AppendedPackage, AnInterruptOnTheWizardsFirstPageTakesTheUnpackedPackageAway) {
    ASSERT_EQ(append({}, exe, staging.file("installer.pkg"), exe).status, 0);
    for (const SIGNALS& signals : INTERRUPTS) {
        SCOPED_TRACE(signal_names(signals));
        pid_t pid = start({});
        ASSERT_GT(pid, 0);
        const int status = interrupt_on_first_page(pid, signals);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signals[0]) << "wait status " << status;
        EXPECT_EQ(everything_below(home.path()), std::vector<std::string>()) << "left in HOME";
    }
}

TEST_F(AppendedPackage, AnInterruptedAutomaticInstallLeavesNoTemporaryFolderNorHalfAFile) {
    FIXTURE_PACKAGE p;
    p.app_string = "OneFile";
    p.files.push_back(fixture_payload("first.txt", "$APP", "First\r\n"));
    // In hand long enough for the signal to come while it is unpacked: a
    // few megabytes in very small blocks, so that the package stays small.
    FIXTURE_FILE large = fixture_payload("large.bin", "$APP", "");
    large.contents.resize(4u << 20);
    for (size_t i = 0; i < large.contents.size(); ++i) large.contents[i] = static_cast<unsigned char>(i % 251);
    p.files.push_back(large);
    p.files.push_back(fixture_payload("last.txt", "$APP", "Last\r\n"));
    p.block_size = 32;
    TEMP_DIR package;
    std::string error;
    ASSERT_TRUE(fixture_write_package(p, package.path(), &error)) << error;
    ASSERT_EQ(append({"-s"}, exe, package.file("installer.pkg"), exe).status, 0);

    const std::string log = app_root() + "/install_log.txt";
    const std::string first_line = "Installed \"" + app_root() + "/first.txt\"\r\n";
    for (const SIGNALS& signals : AUTOMATIC_INTERRUPTS) {
        SCOPED_TRACE(signal_names(signals));
        int status = 0;
        std::string text;
        // The signal comes as the large file is begun. A run that got past
        // it first (a busy machine) is tried again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            fs::remove_all(home.path() + "/.local");
            pid_t pid = start({"-a"});
            ASSERT_GT(pid, 0);
            status = interrupt_when(pid, signals,
                                    [&] { return read_file_text(log).find(first_line) != std::string::npos; });
            text = read_file_text(log);
            if (text.find("large.bin") == std::string::npos) break;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signals[0]) << "wait status " << status;
        // What was installed stays; the file in hand was dropped between
        // two blocks, not finished; each line of the log is whole and none
        // says that a file failed.
        EXPECT_EQ(read_file_text(app_root() + "/first.txt"), "First\r\n");
        ASSERT_GE(text.size(), first_line.size());
        EXPECT_EQ(text.substr(text.size() - first_line.size()), first_line) << text;
        // Nothing else: no temporary folder, no unfinished file.
        const std::vector<std::string> left = {".local",
                                               ".local/opt",
                                               ".local/opt/OneFile",
                                               ".local/opt/OneFile/first.txt",
                                               ".local/opt/OneFile/install_log.txt"};
        EXPECT_EQ(everything_below(home.path()), left);
    }
}

TEST_F(AppendedPackage, AnOutputPipeThatClosedEndsTheRunByItsSignalAndTakesTheUnpackedPackageAway) {
    ASSERT_EQ(append({}, exe, staging.file("installer.pkg"), exe).status, 0);
    // "installer -a | head -0": the reader is gone before the first line.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    const pid_t pid =
        start_process({exe, "-a"}, {"HOME=" + home.path(), "VEXO_HEADLESS=1"}, ends[1], staging.file("err"));
    close(ends[1]);
    ASSERT_GT(pid, 0);
    const int status = wait_process(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status;
    // It ended before installing anything, and took its package with it.
    EXPECT_EQ(everything_below(home.path()), std::vector<std::string>()) << "left in HOME";
    const std::string err = read_file_text(staging.file("err"));
    for (const char* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(err.find(report), std::string::npos) << err;
}

TEST_F(AppendedPackage, WithoutAnyFontTheWizardIsNotOpened) {
    ASSERT_EQ(append({}, exe, staging.file("installer.pkg"), exe).status, 0);
    // A system without fonts: a configuration that names no font folder.
    const std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ASSERT_TRUE(write_file_bytes(staging.file("fonts.conf"), fixture_bytes(conf)));
    const std::vector<std::string> env = {"HOME=" + home.path(), "VEXO_HEADLESS=1",
                                          "FONTCONFIG_FILE=" + staging.file("fonts.conf")};
    // An opened wizard would wait for a user until the timeout ends it.
    RUN r;
    r.status = run_process({"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "20", exe}, env, &r.out, &r.err);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string line = "ERROR: no font for the installer's window: none for \"Babel Sans\" (BabelSans.ttf) "
                             "beside the program, in its package or among the system's fonts; install fonts (such as "
                             "DejaVu Sans), or use -a to install without a window\n";
    EXPECT_EQ(r.out, line);
    EXPECT_FALSE(fs::exists(home.path() + "/.cache"));

    // Installing without a window needs no font.
    r.status = run_process({exe, "-a"}, env, &r.out, &r.err);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
    expect_installed();
}

TEST_F(AppendedPackage, DamagedAppendedDataFallsBackToTheDataFolder) {
    ASSERT_EQ(append({"-c", "4096"}, exe, staging.file("installer.pkg"), exe).status, 0);
    const std::vector<unsigned char> good = read_file_bytes(exe);
    const size_t image = fs::file_size(VEXO_INSTALLER_EXE);
    struct CASE {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string why;
    };
    std::vector<CASE> cases;
    std::vector<unsigned char> b = good;
    b.back() ^= 0xFF;  // the last stream's check value
    cases.push_back({"a chunk that does not inflate", b, "a chunk does not inflate (incorrect data check)"});
    cases.push_back({"cut short", std::vector<unsigned char>(good.begin(), good.end() - 10), "it is cut short: a chunk of"});
    b = good;
    b[image + 1 + 3] ^= 0x40;  // the unpacked size
    cases.push_back({"a wrong size", b, "its chunks hold "});
    b = good;
    b[image + 6] = 0x7F;  // the first chunk's length far past the file
    cases.push_back({"a chunk length past the end", b, "is longer than the package's"});
    b = good;
    b.resize(image + 3);  // the package's size cut
    cases.push_back({"cut in its header", b, "it is cut short before its package"});

    // Another package in the data folder beside the program.
    FIXTURE_PACKAGE other;
    other.app_string = "FromData";
    FIXTURE_FILE f;
    f.src_name = "data.txt";
    f.contents = fixture_bytes("from the data folder");
    other.files.push_back(f);

    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_file_bytes(exe, c.bytes));
        fs::remove_all(data_folder());
        RUN r = run({"-a"});
        EXPECT_EQ(r.status, 1);
        // The refusal names the program and why; nothing else was found
        // beside the program, so no other package is named.
        const std::string refused = "ERROR: the package appended to " + exe + " was refused: ";
        const std::string head = "Loading automatic pack...\nERROR: unable to load data\n" + refused;
        ASSERT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
        const std::string why = r.out.substr(head.size(), r.out.find('\n', head.size()) - head.size());
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(r.out, head + why + "\nDone\n");
        EXPECT_FALSE(fs::exists(app_root()));
        EXPECT_FALSE(fs::exists(user_temp()));

        // What follows the refusal is the same for every form of damage:
        // the data folder's package is used, by "-a" and by the wizard's
        // path alike. Once is enough to see it.
        if (&c != &cases.front()) continue;
        std::string error;
        fs::create_directories(data_folder());
        ASSERT_TRUE(fixture_write_package(other, data_folder(), &error)) << error;
        r = run({"-a"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, AUTOMATIC_OUTPUT);
        EXPECT_EQ(read_file_text(home.path() + "/.local/opt/FromData/data.txt"), "from the data folder");
        EXPECT_FALSE(fs::exists(app_root()));

        fs::remove_all(data_folder());
        r = run({});
        EXPECT_NE((r.out + r.err).find("No installation data found!"), std::string::npos) << r.out << r.err;
        EXPECT_NE(r.out.find(refused + why + "\n"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(home.path() + "/.cache")) << "the start picture's window kept $TEMP";

        // A package beside the program that is refused too is named after it.
        fs::create_directories(data_folder());
        ASSERT_TRUE(write_file_bytes(data_folder() + "/installer.pkg", fixture_bytes("not a package")));
        r = run({"-a"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, head + why + "\nERROR: " + data_folder() +
                             "/installer.pkg is not an installation package\nDone\n");
    }
}

// Every file and folder below root, as paths relative to it.
std::set<std::string> tree(const std::string& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out.insert(entry.path().lexically_relative(root).string());
    return out;
}

// Both installers kept in a folder whose name would be read as the folder
// beside it, which holds another package: every job but "-h" ends at start
// naming the program's path, and neither package is read nor anything made.
TEST_F(AppendedPackage, AProgramFolderWhoseNameDoesNotLeadBackIsRefused) {
    FIXTURE_PACKAGE other;
    other.app_string = "Twin";
    other.files.push_back(fixture_payload("twin.txt", "$APP", "the twin's\r\n"));
    TEMP_DIR other_staging;
    std::string error;
    ASSERT_TRUE(fixture_write_package(other, other_staging.path(), &error)) << error;
    // The path on the console: a byte that is not UTF-8 and a C1 control
    // (U+009B, CSI to many terminals) as '?'.
    struct CASE {
        const char* folder;
        const char* twin;
        const char* shown;
        const char* why;
    };
    const CASE cases[] = {
        {"caf\xE9", "caf\xC3\xA9", "caf?", "is not valid UTF-8, so it would be read as another path"},
        {"p\\q", "p/q", "p\\q", "holds a backslash, which is read as a folder separator"},
        {"p\\\xC2\x9B" "2J", "p/\xC2\x9B" "2J", "p\\?2J", "holds a backslash, which is read as a folder separator"},
    };
    const std::vector<std::vector<std::string>> jobs = {
        {"-a"}, {}, {"-d", "installer.pkg=installer.pkg"}, {"-s", "skin.bin"}};
    for (const CASE& c : cases) {
        TEMP_DIR base;
        const std::string folder = base.file(c.folder), twin = base.file(c.twin);
        fs::create_directories(twin + "/data");
        fs::copy_file(VEXO_INSTALLER_EXE, twin + "/installer");
        fs::copy_file(other_staging.file("installer.pkg"), twin + "/data/installer.pkg");
        for (bool one_file : {false, true}) {
            SCOPED_TRACE(std::string(c.folder) + (one_file ? ", one-file installer" : ", data folder"));
            fs::remove_all(folder);
            fs::create_directories(folder);
            const std::string program = folder + "/installer";
            if (one_file) {
                ASSERT_EQ(append({}, VEXO_INSTALLER_EXE, staging.file("installer.pkg"), program).status, 0);
            } else {
                fs::copy_file(VEXO_INSTALLER_EXE, program);
                fs::create_directories(folder + "/data");
                fs::copy_file(staging.file("installer.pkg"), folder + "/data/installer.pkg");
            }
            const std::set<std::string> before = tree(base.path()), home_before = tree(home.path());
            // The jobs that read no package are refused alike: once is enough.
            const bool every_job = &c == &cases[0] && !one_file;
            for (const std::vector<std::string>& job : jobs) {
                if (!every_job && job.size() > 1) continue;
                SCOPED_TRACE(::testing::PrintToString(job));
                // An opened wizard would wait for a user until the timeout.
                std::vector<std::string> argv = {"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "5", program};
                argv.insert(argv.end(), job.begin(), job.end());
                RUN r;
                r.status = run_process(argv, {"HOME=" + home.path(), "VEXO_HEADLESS=1"}, &r.out, &r.err);
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.out, "ERROR: the program's path \"" + base.file(c.shown) + "/installer\" " + c.why + "\n");
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(tree(base.path()), before);
                EXPECT_EQ(tree(home.path()), home_before);
            }
            if (!every_job) continue;
            RUN r;
            r.status = run_process({program, "-h"}, {"HOME=" + home.path(), "VEXO_HEADLESS=1"}, &r.out, &r.err);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out.rfind("Usage:\n", 0), 0u) << r.out;
        }
    }
}

TEST_F(AppendedPackage, TheToolRefusesWhatTheInstallerCouldNotUse) {
    ASSERT_TRUE(write_file_bytes(staging.file("not_a_package"), fixture_bytes("just text")));
    ASSERT_TRUE(write_file_bytes(staging.file("not_a_program"), fixture_bytes("MZ not ELF")));
    const std::string out = staging.file("out");
    struct CASE {
        const char* name;
        std::vector<std::string> options;
        std::string input, package;
    };
    const CASE cases[] = {
        {"not a package", {}, exe, staging.file("not_a_package")},
        {"no package", {}, exe, staging.file("missing.pkg")},
        {"not an ELF program", {}, staging.file("not_a_program"), staging.file("installer.pkg")},
        {"a chunk size of 0", {"-c", "0"}, exe, staging.file("installer.pkg")},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        RUN r = append(c.options, c.input, c.package, out);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
