// Sequential data-file transfers against plain read()/write() of the same
// bytes in the same run. Each benchmark reports the data file's time and, as
// the counter "ratio", the best data-file time / the best plain time (1.0 =
// as fast as plain).
// The size is 256 MiB; VEXO_BENCH_MB changes it.
#include "foundation/data_file.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using CLOCK = std::chrono::steady_clock;

// Reads a count of MiB from VEXO_BENCH_MB. Unset gives 256, and anything atol reads as below 1,
// text included, gives 1. The shift by 20 turns MiB into bytes, so 8 gives 8388608.
size_t total_bytes() {
    const char* mb = getenv("VEXO_BENCH_MB");
    long n = mb ? atol(mb) : 256;
    if (n < 1) n = 1;
    return static_cast<size_t>(n) << 20;
}

// Every name a benchmark here creates, so the destructor can unlink each one before rmdir, which
// fails on a folder that still holds files.
const char* const BENCH_FILES[] = {"df_w", "plain_w", "src", "df_sw", "plain_sw"};

// A private folder for the files, removed at exit.
struct BENCH_DIR {
    std::string path;
    BENCH_DIR() {
        const char* base = getenv("TMPDIR");
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
        // zero-terminated buffer. Failing to make the folder aborts the run.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexo-bench-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        if (!mkdtemp(buf.data())) abort();
        path = buf.data();
    }
    ~BENCH_DIR() {
        for (const char* name : BENCH_FILES) unlink((path + "/" + name).c_str());
        rmdir(path.c_str());
    }
};

// Static, so the folder is made on first use and removed by the destructor at normal exit.
const std::string& bench_dir() {
    static BENCH_DIR dir;
    return dir.path;
}

std::string bench_path(const char* name) { return bench_dir() + "/" + name; }

std::vector<unsigned char>& payload() {
    // 4 MiB of fixed pseudo-random bytes from a linear congruential step, the same on every run.
    // Writers cycle through it at offset done % 4 MiB.
    static std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(4 << 20);
        unsigned x = 12345;
        for (auto& c : d) {
            x = x * 1103515245u + 12345u;
            c = static_cast<unsigned char>(x >> 16);
        }
        return d;
    }();
    return data;
}

double seconds_since(CLOCK::time_point start) {
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// The plain baselines.
double plain_write(const char* name, size_t chunk) {
    // The old file is removed before the clock starts, so only the open, the writes and the close
    // are timed.
    unlink(bench_path(name).c_str());
    const auto& src = payload();
    auto start = CLOCK::now();
    int fd = open(bench_path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) abort();
    // Writes whole chunks until done reaches the total, so chunk must divide 4 MiB for each write
    // to stay inside the payload. The sizes used here, 4096, 65536, 1 MiB and 4 MiB, all do.
    for (size_t done = 0; done < total_bytes(); done += chunk) {
        if (write(fd, src.data() + done % src.size(), chunk) != static_cast<ssize_t>(chunk)) abort();
    }
    close(fd);
    return seconds_since(start);
}

double plain_read(const char* name, size_t chunk) {
    std::vector<unsigned char> dst(chunk);
    auto start = CLOCK::now();
    int fd = open(bench_path(name).c_str(), O_RDONLY);
    if (fd < 0) abort();
    size_t done = 0;
    ssize_t n;
    while ((n = read(fd, dst.data(), chunk)) > 0) done += static_cast<size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(dst.data());
    // A short read aborts, so the source must have been written with the same total_bytes.
    if (done != total_bytes()) abort();
    return seconds_since(start);
}

void make_source(const char* name) {
    // Names already written in this process. A repeated request returns at once, so BM_PlainRead
    // and BM_SwapReadInt32 share one src file, written once in 1 MiB chunks.
    static std::vector<std::string> made;
    for (auto& m : made)
        if (m == name) return;
    plain_write(name, 1 << 20);
    made.emplace_back(name);
}

// Runs the data-file side and the plain side alternately; the data-file time
// is the benchmark's time. The ratio compares the best run of each side,
// which the page cache's background writeback disturbs least.
template <typename DATA_SIDE, typename PLAIN_SIDE>
void compare(benchmark::State& state, DATA_SIDE data_side, PLAIN_SIDE plain_side) {
    double data_best = 0;
    double plain_best = 0;
    for (auto _ : state) {
        // The plain side runs first in each iteration, then the data side. Only the data side's
        // time becomes the iteration time under UseManualTime.
        double p = plain_side();
        double d = data_side();
        state.SetIterationTime(d);
        // Zero marks "no value yet", and each best is a minimum. For example, data times of 0.30
        // and 0.25 s with plain times of 0.20 and 0.22 s give a ratio of 0.25 / 0.20 = 1.25.
        if (data_best == 0 || d < data_best) data_best = d;
        if (plain_best == 0 || p < plain_best) plain_best = p;
    }
    // Each iteration counts the full total, so the reported rate is total_bytes over the data
    // side's manual time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total_bytes()));
    state.counters["ratio"] = plain_best > 0 ? data_best / plain_best : 0;
}

FOLDER& bench_folder() {
    static FOLDER folder(bench_dir().c_str());
    return folder;
}

void BM_PlainWrite(benchmark::State& state) {
    size_t chunk = static_cast<size_t>(state.range(0));
    compare(
        state,
        [chunk] {
            unlink(bench_path("df_w").c_str());
            const auto& src = payload();
            auto start = CLOCK::now();
            // The open and the close are inside the timed span, as they are for the plain side.
            // Either one failing aborts the run.
            DATA_FILE* f = data_file_open(&bench_folder(), "df_w", DATA_FILE_WRITE, 0, false);
            if (!f) abort();
            for (size_t done = 0; done < total_bytes(); done += chunk) {
                if (f->write(src.data() + done % src.size(), static_cast<INT_S32>(chunk)) !=
                    static_cast<INT_S32>(chunk))
                    abort();
            }
            if (!data_file_close(&f)) abort();
            return seconds_since(start);
        },
        [chunk] { return plain_write("plain_w", chunk); });
}

void BM_PlainRead(benchmark::State& state) {
    size_t chunk = static_cast<size_t>(state.range(0));
    make_source("src");
    compare(
        state,
        [chunk] {
            std::vector<unsigned char> dst(chunk);
            auto start = CLOCK::now();
            DATA_FILE* f = data_file_open(&bench_folder(), "src", DATA_FILE_READ, 0, false);
            if (!f) abort();
            size_t done = 0;
            INT_S32 n;
            while ((n = f->read(dst.data(), static_cast<INT_S32>(chunk))) > 0) done += static_cast<size_t>(n);
            data_file_close(&f);
            benchmark::DoNotOptimize(dst.data());
            if (done != total_bytes()) abort();
            return seconds_since(start);
        },
        [chunk] { return plain_read("src", chunk); });
}

// 4-byte integers one at a time on a device that swaps them.
void BM_SwapWriteInt32(benchmark::State& state) {
    compare(
        state,
        [] {
            unlink(bench_path("df_sw").c_str());
            auto start = CLOCK::now();
            DATA_FILE* f = data_file_open(&bench_folder(), "df_sw", DATA_FILE_WRITE, 1, false);
            if (!f) abort();
            // One write_int32 per 4 bytes, so the byte count matches the plain side. With 256 MiB
            // this makes 67108864 calls.
            size_t count = total_bytes() / 4;
            for (size_t i = 0; i < count; i++) {
                if (!f->write_int32(static_cast<INT_S32>(i))) abort();
            }
            if (!data_file_close(&f)) abort();
            return seconds_since(start);
        },
        [] { return plain_write("plain_sw", 1 << 16); });
}

void BM_SwapReadInt32(benchmark::State& state) {
    make_source("src");
    compare(
        state,
        [] {
            auto start = CLOCK::now();
            DATA_FILE* f = data_file_open(&bench_folder(), "src", DATA_FILE_READ, 1, false);
            if (!f) abort();
            // Reads the src bytes as total_bytes / 4 four-byte values. Every call must succeed or
            // the run aborts.
            size_t count = total_bytes() / 4;
            INT_S32 sum = 0;
            for (size_t i = 0; i < count; i++) {
                INT_S32 v;
                if (!f->read_int32(v)) abort();
                sum += v;
            }
            data_file_close(&f);
            // The sum goes to DoNotOptimize so the reads are kept.
            benchmark::DoNotOptimize(sum);
            return seconds_since(start);
        },
        [] { return plain_read("src", 1 << 16); });
}

} // namespace

// Five fixed iterations per chunk size, 4 KiB, 64 KiB and 4 MiB, each timed by the data side's
// manual times.
BENCHMARK(BM_PlainWrite)->Arg(4096)->Arg(65536)->Arg(4 << 20)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Arg(4096)->Arg(65536)->Arg(4 << 20)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapWriteInt32)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapReadInt32)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
