// The installer's automatic mode ("-a") run as a process on two packages, one
// of many small files and one of a few large ones, against copying the same
// payload with cp. The counter ratio_to_cp is the install's wall time over
// the copy's.
//
// Sizes: VEXO_INSTALL_BENCH_FILES small files (default 1000, 1 KiB each) and
// VEXO_INSTALL_BENCH_MIB MiB in four large files (default 200).
#include "fixture_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// One payload: its files in a folder of their own (the copy's source) and
// the installer beside a package of them, with a home of its own.
class SETUP {
public:
    std::string base, payload, program, home, destination, copy_target;
    // The last payload file, which a complete install leaves in the destination.
    std::string last_file;
    bool ok = false;

    SETUP(const char* name, long files, long bytes_each) {
        std::error_code ec;
        std::string t = (fs::temp_directory_path(ec) / "vexo_install_bench_XXXXXX").string();
        if (ec || !mkdtemp(t.data())) return;
        base = t;
        payload = base + "/payload";
        program = base + "/program";
        home = base + "/home";
        destination = home + "/.local/opt/" + name;
        copy_target = base + "/copy";
        fs::create_directories(payload, ec);
        fs::create_directories(program + "/data", ec);
        fs::create_directories(home, ec);
        fs::copy_file(VEXO_INSTALLER_EXE, program + "/installer", ec);
        if (ec) return;

        FIXTURE_PACKAGE p;
        p.app_string = name;
        p.block_size = bytes_each > 65536 ? 1048576 : 4096;
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + i / 4096);
        for (long i = 0; i < files; ++i) {
            std::string file_name = "file" + std::to_string(i) + ".dat";
            std::string path = payload + "/" + file_name;
            FILE* f = fopen(path.c_str(), "wb");
            if (!f) return;
            for (long left = bytes_each; left > 0;) {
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
            entry.dest_path = "$APP";
            entry.source_path = path;
            p.files.push_back(entry);
            last_file = file_name;
        }
        std::string error;
        if (!fixture_write_package(p, program + "/data", &error)) {
            fprintf(stderr, "install_bench: %s\n", error.c_str());
            return;
        }
        ok = true;
    }
    ~SETUP() {
        std::error_code ec;
        if (!base.empty()) fs::remove_all(base, ec);
    }

    void clean() {
        std::error_code ec;
        fs::remove_all(destination, ec);
        fs::remove_all(copy_target, ec);
    }
    int install() { return run({program + "/installer", "-a"}, {"HOME=" + home, "VEXO_HEADLESS=1"}); }
    int copy() { return run({"cp", "-R", payload, copy_target}, {}); }
};

void install_against_copy(benchmark::State& state, SETUP& setup) {
    if (!setup.ok) {
        state.SkipWithError("the package could not be built");
        return;
    }
    double install_seconds = 0, copy_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.clean();
        auto start = std::chrono::steady_clock::now();
        int copied = setup.copy();
        copy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        setup.clean();
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        int installed = setup.install();
        install_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (copied != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        if (installed != 0 || !fs::exists(setup.destination + "/" + setup.last_file)) {
            state.SkipWithError("the installer did not complete without errors");
            break;
        }
    }
    if (copy_seconds > 0) state.counters["ratio_to_cp"] = install_seconds / copy_seconds;
}

void BM_install_small_files(benchmark::State& state) {
    static SETUP setup("BenchSmall", env_number("VEXO_INSTALL_BENCH_FILES", 1000), 1024);
    install_against_copy(state, setup);
}

void BM_install_large_files(benchmark::State& state) {
    static SETUP setup("BenchLarge", 4, env_number("VEXO_INSTALL_BENCH_MIB", 200) * 1048576 / 4);
    install_against_copy(state, setup);
}

} // namespace

BENCHMARK(BM_install_small_files)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_install_large_files)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
