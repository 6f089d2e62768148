// The installer's automatic mode ("-a") run as a process on three trees,
// against unpacking the same payload with tar -xf and copying it with
// cp -r, in paired runs (each iteration runs all three one after another on
// the same file system). The counters ratio_to_tar and ratio_to_cp are the
// install's wall time over each of the others'. A fourth benchmark times
// "installer -h" against "tar --version": the cost of starting up.
//
// Trees: 1000 files of 1-8 KiB; 3000 files in 250 folders, 100 MiB in all;
// 5 files, 200 MiB in all. VEXO_INSTALL_BENCH_SCALE (percent, default 100)
// scales the file counts and sizes. TMPDIR chooses the file system.
#include "fixture_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

long env_number(const char* name, long fallback) {
    const char* v = getenv(name);
    long n = v ? strtol(v, nullptr, 10) : 0;
    return n > 0 ? n : fallback;
}

// Runs argv with extra environment entries, output to /dev/null; the exit status.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : extra_env)
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) env_text.push_back(entry);
    }
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One payload: its files in a folder of their own (the copy's source), the
// same tree as a tar archive, and the installer beside a package of it, with
// a home of its own.
class SETUP {
public:
    std::string base, payload, archive, program, home, destination, target;
    // The last payload file, which a complete install leaves in the destination.
    std::string last_file;
    bool ok = false;

    // files files of min_bytes .. max_bytes (spread evenly) in folders folders.
    SETUP(const char* name, long files, long folders, long min_bytes, long max_bytes) {
        std::error_code ec;
        std::string t = (fs::temp_directory_path(ec) / "vexo_install_bench_XXXXXX").string();
        if (ec || !mkdtemp(t.data())) return;
        base = t;
        payload = base + "/payload";
        archive = base + "/payload.tar";
        program = base + "/program";
        home = base + "/home";
        destination = home + "/.local/opt/" + name;
        target = base + "/target";
        fs::create_directories(payload, ec);
        fs::create_directories(program + "/data", ec);
        fs::create_directories(home, ec);
        fs::copy_file(VEXO_INSTALLER_EXE, program + "/installer", ec);
        if (ec) return;

        FIXTURE_PACKAGE p;
        p.app_string = name;
        // Blocks near the typical file size, as a package maker would choose.
        p.block_size = min_bytes >= 1048576 ? 1048576 : (max_bytes > 65536 ? 16384 : 4096);
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + i / 4096);
        for (long i = 0; i < files; ++i) {
            std::string folder = folders > 1 ? "d" + std::to_string(i % folders) : std::string();
            std::string file_name = "file" + std::to_string(i) + ".dat";
            std::string relative = folder.empty() ? file_name : folder + "/" + file_name;
            fs::create_directories(payload + "/" + folder, ec);
            std::string path = payload + "/" + relative;
            long bytes = files > 1 ? min_bytes + (max_bytes - min_bytes) * i / (files - 1) : max_bytes;
            FILE* f = fopen(path.c_str(), "wb");
            if (!f) return;
            for (long left = bytes; left > 0;) {
                size_t n = static_cast<size_t>(left < static_cast<long>(chunk.size()) ? left : chunk.size());
                chunk[0] = static_cast<char>(i);
                if (fwrite(chunk.data(), 1, n, f) != n) {
                    fclose(f);
                    return;
                }
                left -= static_cast<long>(n);
            }
            if (fclose(f) != 0) return;
            FIXTURE_FILE entry;
            entry.src_name = file_name;
            entry.dest_path = folder.empty() ? "$APP" : "$APP/" + folder;
            entry.packed_name = relative;
            entry.source_path = path;
            p.files.push_back(entry);
            last_file = relative;
        }
        std::string error;
        if (!fixture_write_package(p, program + "/data", &error)) {
            fprintf(stderr, "install_bench: %s\n", error.c_str());
            return;
        }
        ok = run({"tar", "-cf", archive, "-C", payload, "."}, {}) == 0;
    }
    ~SETUP() {
        std::error_code ec;
        if (!base.empty() && !getenv("VEXO_INSTALL_BENCH_KEEP")) fs::remove_all(base, ec);
    }

    void clean() {
        std::error_code ec;
        fs::remove_all(destination, ec);
        fs::remove_all(target, ec);
    }
    int install() { return run({program + "/installer", "-a"}, {"HOME=" + home, "VEXO_HEADLESS=1"}); }
    int untar() {
        std::error_code ec;
        fs::create_directories(target, ec);
        return run({"tar", "-xf", archive, "-C", target}, {});
    }
    int copy() { return run({"cp", "-r", payload, target}, {}); }
};

double seconds_of(const std::function<int()>& job, int* status) {
    auto start = std::chrono::steady_clock::now();
    *status = job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void install_against_tar_and_cp(benchmark::State& state, SETUP& setup) {
    if (!setup.ok) {
        state.SkipWithError("the package could not be built");
        return;
    }
    double install_seconds = 0, tar_seconds = 0, copy_seconds = 0;
    for (auto _ : state) {
        int status = 0;
        state.PauseTiming();
        setup.clean();
        sync();
        tar_seconds += seconds_of([&] { return setup.untar(); }, &status);
        if (status != 0) {
            state.SkipWithError("tar failed");
            break;
        }
        setup.clean();
        sync();
        copy_seconds += seconds_of([&] { return setup.copy(); }, &status);
        if (status != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        setup.clean();
        sync();
        state.ResumeTiming();

        install_seconds += seconds_of([&] { return setup.install(); }, &status);
        if (status != 0 || !fs::exists(setup.destination + "/" + setup.last_file)) {
            state.SkipWithError("the installer did not complete without errors");
            break;
        }
    }
    if (tar_seconds > 0) state.counters["ratio_to_tar"] = install_seconds / tar_seconds;
    if (copy_seconds > 0) state.counters["ratio_to_cp"] = install_seconds / copy_seconds;
}

long scaled(long n) { return n * env_number("VEXO_INSTALL_BENCH_SCALE", 100) / 100; }

void BM_install_small_files(benchmark::State& state) {
    static SETUP setup("BenchSmall", scaled(1000), 1, 1024, 8192);
    install_against_tar_and_cp(state, setup);
}

void BM_install_mixed_tree(benchmark::State& state) {
    // 3000 files averaging 1/3000 of 100 MiB, from 1 KiB up.
    static SETUP setup("BenchMixed", scaled(3000), 250, 1024, 2 * 104857600 / 3000 - 1024);
    install_against_tar_and_cp(state, setup);
}

void BM_install_large_files(benchmark::State& state) {
    static SETUP setup("BenchLarge", 5, 1, scaled(40) * 1048576, scaled(40) * 1048576);
    install_against_tar_and_cp(state, setup);
}

// Start-up: the whole program for its usage text against tar's version text.
void BM_start_up(benchmark::State& state) {
    static SETUP setup("BenchStart", 1, 1, 16, 16);
    if (!setup.ok) {
        state.SkipWithError("the package could not be built");
        return;
    }
    double ours = 0, tar = 0;
    for (auto _ : state) {
        int status = 0;
        state.PauseTiming();
        tar += seconds_of([] { return run({"tar", "--version"}, {}); }, &status);
        state.ResumeTiming();
        ours += seconds_of([&] { return run({setup.program + "/installer", "-h"}, {"HOME=" + setup.home}); }, &status);
    }
    if (tar > 0) state.counters["ratio_to_tar"] = ours / tar;
}

} // namespace

BENCHMARK(BM_install_small_files)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_install_mixed_tree)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_install_large_files)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_start_up)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
