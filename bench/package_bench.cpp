// Packing and extracting one large entry against a plain copy of the same
// bytes (a read/write loop with the data-file buffer size), timed in the same
// run. The counters pack_ratio and extract_ratio are the package times over
// the copy time, each the best of the iterations so that a busy machine
// disturbs the ratios less. VEXO_BENCH_MIB sets the size (default 256).
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/package.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds a scratch folder with one source file, then on each iteration times a plain buffered
// copy, a pack of that file into a package and an extract back out, in that order. Each iteration
// checks the extracted size against the source, keeps the best time of each phase, and reports the
// sum of all three as the manual iteration time. The scratch folder is removed on every exit path.
typedef std::chrono::steady_clock CLOCK;

double seconds_since(CLOCK::time_point start) {
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// An unset, zero, negative or non-numeric value falls back to 256; the shift by 20 turns MiB into
// bytes, so 256 gives 268435456.
size_t bench_bytes() {
    const char* mib = getenv("VEXO_BENCH_MIB");
    long n = mib ? atol(mib) : 256;
    return static_cast<size_t>(n > 0 ? n : 256) << 20;
}

// Writes in 1 MiB chunks with a shorter last one: 3.5 MiB is three full writes and one of 512 KiB.
// A short write stops the loop, and a failed close also gives false.
bool make_source(const std::string& path, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<unsigned char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
    bool ok = true;
    for (size_t done = 0; done < size && ok; done += chunk.size()) {
        size_t n = std::min(chunk.size(), size - done);
        ok = fwrite(chunk.data(), 1, n, f) == n;
    }
    return fclose(f) == 0 && ok;
}

// A read of 0 ends with success and a negative read with failure; a short write counts as failure,
// with no retry.
bool plain_copy(const std::string& from, const std::string& to, size_t buffer_size) {
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(buffer_size);
    while (ok) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write(out, buffer.data(), static_cast<size_t>(n)) == n;
    }
    if (in >= 0) close(in);
    if (out >= 0 && close(out) != 0) ok = false;
    return ok;
}

void BM_package_against_copy(benchmark::State& state) {
    std::error_code error;
    std::string base = (std::filesystem::temp_directory_path(error) / "package_bench_XXXXXX").string();
    if (error || !mkdtemp(base.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    FOLDER folder;
    size_t size = bench_bytes();
    if (!folder.set_native(base.c_str()) || !make_source(base + "/source.bin", size)) {
        state.SkipWithError("cannot write the source file");
        std::filesystem::remove_all(base, error);
        return;
    }

    // 1e30 marks that no iteration has finished yet.
    double copy_best = 1e30, pack_best = 1e30, extract_best = 1e30;
    for (auto _ : state) {
        // Removes the previous iteration's outputs so each phase writes new files; a missing file
        // on the first pass only sets error.
        std::filesystem::remove(base + "/copy.bin", error);
        std::filesystem::remove(base + "/bench.pkg", error);
        std::filesystem::remove(base + "/extracted.bin", error);

        CLOCK::time_point start = CLOCK::now();
        bool ok = plain_copy(base + "/source.bin", base + "/copy.bin", static_cast<size_t>(data_file_default_buffer_size));
        double copy = seconds_since(start);

        start = CLOCK::now();
        {
            PACKAGE package(&folder, "bench.pkg", true, -1, false, false);
            // Putting ok last keeps a copy failure and still runs the pack.
            ok = package.pack(&folder, "source.bin", "entry", false, nullptr, 0) && ok;
        }
        double pack = seconds_since(start);

        start = CLOCK::now();
        {
            PACKAGE package(&folder, "bench.pkg", false, 0, true, true);
            ok = package.extract(&folder, "extracted.bin", "entry", nullptr, 0) && ok;
        }
        double extract = seconds_since(start);

        // The size check catches an extract that reports success but writes too little.
        if (!ok || std::filesystem::file_size(base + "/extracted.bin", error) != size) {
            state.SkipWithError("copy, pack or extract failed");
            break;
        }
        copy_best = std::min(copy_best, copy);
        pack_best = std::min(pack_best, pack);
        extract_best = std::min(extract_best, extract);
        state.SetIterationTime(copy + pack + extract);
    }

    // With no finished iteration the counters stay unset.
    if (copy_best > 0 && copy_best < 1e30) {
        state.counters["copy_ms"] = copy_best * 1000;
        state.counters["pack_ms"] = pack_best * 1000;
        state.counters["extract_ms"] = extract_best * 1000;
        state.counters["pack_ratio"] = pack_best / copy_best;
        state.counters["extract_ratio"] = extract_best / copy_best;
        state.counters["MiB"] = static_cast<double>(size >> 20);
    }
    std::filesystem::remove_all(base, error);
}

BENCHMARK(BM_package_against_copy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
