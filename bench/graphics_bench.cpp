// Fills, blits and scaling on screen-sized images. Each benchmark reports
// megapixels per second and its time against a memcpy of the same number
// of bytes, measured in the same run. Bilinear scaling is also timed against
// pixman's bilinear filter on the same scale, in the same run (x_pixman).
#include "graphics/image.h"
#include "graphics/image_cache.h"

#include <benchmark/benchmark.h>
#include <pixman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

typedef std::chrono::steady_clock CLOCK;

const INT_S16 SCREEN_W = 1024, SCREEN_H = 768;
const INT_S16 LARGE_W = 1600, LARGE_H = 1200;

double seconds_since(CLOCK::time_point start) {
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// Seconds for one memcpy of bytes, averaged over a few warm copies.
double memcpy_seconds(size_t bytes) {
    std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
    memcpy(to.data(), from.data(), bytes);
    const int reps = 20;
    CLOCK::time_point start = CLOCK::now();
    for (int i = 0; i < reps; i++) {
        memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(to.data());
    return seconds_since(start) / reps;
}

void report(benchmark::State& state, double op_seconds, double pixels_per_op, size_t bytes_per_op) {
    double iterations = static_cast<double>(state.iterations());
    state.counters["Mpix/s"] = pixels_per_op * iterations / op_seconds / 1e6;
    state.counters["x_memcpy"] = (op_seconds / iterations) / memcpy_seconds(bytes_per_op);
}

// A picture with varied colours; alpha as asked (0 = a mix of transparent,
// translucent and opaque pixels).
void make_picture(IMAGE& image, INT_S16 w, INT_S16 h, INT_U32 alpha) {
    image.set_size(w, h);
    for (INT_S32 r = 0; r < h; r++)
        for (INT_S32 c = 0; c < w; c++) {
            INT_U32 a = alpha ? alpha : ((c / 64) % 3 == 0 ? 0 : (c / 64) % 3 == 1 ? 128 : 255);
            image.pixels[r * image.stride + c] =
                (a << 24) | (static_cast<INT_U32>(c * 7) & 0xFF) << 16 | (static_cast<INT_U32>(r * 3) & 0xFF) << 8 | 0x40;
        }
}

void run_timed(benchmark::State& state, double pixels, size_t bytes, void (*op)(IMAGE&, IMAGE&), IMAGE& target,
               IMAGE& source) {
    double total = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        op(target, source);
        double s = seconds_since(start);
        total += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(target.pixels);
    }
    report(state, total, pixels, bytes);
}

const double SCREEN_PIXELS = static_cast<double>(SCREEN_W) * SCREEN_H;
const size_t SCREEN_BYTES = static_cast<size_t>(SCREEN_W) * SCREEN_H * 4;

void BM_FillOpaque(benchmark::State& state) {
    IMAGE target, unused;
    make_picture(target, SCREEN_W, SCREEN_H, 255);
    run_timed(state, SCREEN_PIXELS, SCREEN_BYTES,
              [](IMAGE& t, IMAGE&) {
                  COLOUR c = 0xFF336699;
                  t.fill_rect(0, 0, SCREEN_W - 1, SCREEN_H - 1, &c, false);
              },
              target, unused);
}

void BM_FillBlended(benchmark::State& state) {
    IMAGE target, unused;
    make_picture(target, SCREEN_W, SCREEN_H, 255);
    run_timed(state, SCREEN_PIXELS, SCREEN_BYTES,
              [](IMAGE& t, IMAGE&) {
                  COLOUR c = 0x80336699;
                  t.fill_rect(0, 0, SCREEN_W - 1, SCREEN_H - 1, &c, true);
              },
              target, unused);
}

// Arg 0: the blit mode; arg 1: the source alpha (0 = a mix).
void BM_Blit(benchmark::State& state) {
    IMAGE target, source;
    make_picture(target, SCREEN_W, SCREEN_H, 255);
    make_picture(source, SCREEN_W, SCREEN_H, static_cast<INT_U32>(state.range(1)));
    static INT_U8 mode;
    mode = static_cast<INT_U8>(state.range(0));
    run_timed(state, SCREEN_PIXELS, SCREEN_BYTES,
              [](IMAGE& t, IMAGE& s) { t.blit(&s, 0, 0, 0, 0, SCREEN_W, SCREEN_H, mode); }, target, source);
}

// pixman's bilinear scale of a whole picture (a8r8g8b8, source operator)
// into a target of another size: the reference a renderer is held to.
struct PIXMAN_SCALE {
    pixman_image_t* source;
    pixman_image_t* target;

    PIXMAN_SCALE(IMAGE& from, IMAGE& to) {
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, from.width, from.height, from.pixels, from.stride * 4);
        target = pixman_image_create_bits(PIXMAN_a8r8g8b8, to.width, to.height, to.pixels, to.stride * 4);
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(from.width) / to.width),
                                    pixman_double_to_fixed(static_cast<double>(from.height) / to.height));
        pixman_image_set_transform(source, &transform);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    ~PIXMAN_SCALE() {
        pixman_image_unref(source);
        pixman_image_unref(target);
    }
    void run() {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0,
                                 static_cast<uint16_t>(pixman_image_get_width(target)),
                                 static_cast<uint16_t>(pixman_image_get_height(target)));
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Ours and pixman's in turn on every iteration, so both see the same
// machine; x_pixman is our median time over pixman's.
void BM_ScaleBilinear(benchmark::State& state) {
    IMAGE source, target, reference;
    make_picture(source, SCREEN_W, SCREEN_H, 255);
    target.set_size(LARGE_W, LARGE_H);
    reference.set_size(LARGE_W, LARGE_H);
    PIXMAN_SCALE pixman(source, reference);
    std::vector<double> ours, theirs;
    double total = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        TWO_PASS_SCALER scaler;
        scaler.scale(source.pixels, source.width, source.stride, source.height, target.pixels, target.width,
                     target.stride, target.height);
        double s = seconds_since(start);
        benchmark::DoNotOptimize(target.pixels);
        start = CLOCK::now();
        pixman.run();
        theirs.push_back(seconds_since(start));
        benchmark::DoNotOptimize(reference.pixels);
        ours.push_back(s);
        total += s;
        state.SetIterationTime(s);
    }
    report(state, total, static_cast<double>(LARGE_W) * LARGE_H, static_cast<size_t>(LARGE_W) * LARGE_H * 4);
    state.counters["pixman_ms"] = median(theirs) * 1e3;
    state.counters["x_pixman"] = median(ours) / median(theirs);
}

long page_faults() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// IMAGE::scale as the image cache calls it: the picture's block is replaced
// by a new one of the larger size. The first call of the process is
// reported apart (first_ms, first_faults), since only it may meet memory
// the process has never touched; x_pixman compares the warm median.
void BM_ImageScaleBilinear(benchmark::State& state) {
    static double first_ms = -1;
    static long first_faults = 0;
    IMAGE source, target, reference;
    make_picture(source, SCREEN_W, SCREEN_H, 0);
    reference.set_size(LARGE_W, LARGE_H);
    PIXMAN_SCALE pixman(source, reference);
    std::vector<double> ours, theirs;
    long faults = 0;
    double total = 0;
    for (auto _ : state) {
        target = source; // the untimed reset to the small picture
        long faults_before = page_faults();
        CLOCK::time_point start = CLOCK::now();
        target.scale(LARGE_W, LARGE_H, true);
        double s = seconds_since(start);
        long f = page_faults() - faults_before;
        benchmark::DoNotOptimize(target.pixels);
        if (first_ms < 0) {
            first_ms = s * 1e3;
            first_faults = f;
        }
        start = CLOCK::now();
        pixman.run();
        theirs.push_back(seconds_since(start));
        ours.push_back(s);
        faults += f;
        total += s;
        state.SetIterationTime(s);
    }
    report(state, total, static_cast<double>(LARGE_W) * LARGE_H, static_cast<size_t>(LARGE_W) * LARGE_H * 4);
    state.counters["first_ms"] = first_ms;
    state.counters["first_faults"] = static_cast<double>(first_faults);
    state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    state.counters["pixman_ms"] = median(theirs) * 1e3;
    state.counters["x_pixman"] = median(ours) / median(theirs);
}

void BM_ScaleNearest(benchmark::State& state) {
    IMAGE source, target;
    make_picture(source, SCREEN_W, SCREEN_H, 255);
    double total = 0;
    for (auto _ : state) {
        target = source; // the untimed reset to the small picture
        CLOCK::time_point start = CLOCK::now();
        target.scale(LARGE_W, LARGE_H, false);
        double s = seconds_since(start);
        total += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(target.pixels);
    }
    report(state, total, static_cast<double>(LARGE_W) * LARGE_H, static_cast<size_t>(LARGE_W) * LARGE_H * 4);
}

} // namespace

BENCHMARK(BM_FillOpaque)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillBlended)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blit)
    ->ArgNames({"mode", "alpha"})
    ->Args({0, 255})
    ->Args({0, 0})
    ->Args({0, 128})
    ->Args({1, 255})
    ->Args({2, 0})
    ->Args({3, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleBilinear)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageScaleBilinear)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleNearest)->UseManualTime()->Unit(benchmark::kMillisecond);

// Translucent blends against pixman's OVER on the same picture and a memcpy
// of the same bytes, all three in turn on every iteration so they see the
// same machine; x_pixman and x_memcpy are medians of the paired ratios.
namespace {

enum BLEND_KIND { BLEND_CONSTANT = 0, BLEND_PER_PIXEL = 1, BLEND_MULTIPLY = 2 };

void BM_BlendAgainstPixman(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    IMAGE target, source, reference;
    make_picture(target, SCREEN_W, SCREEN_H, 255);
    make_picture(reference, SCREEN_W, SCREEN_H, 255);
    make_picture(source, SCREEN_W, SCREEN_H, 128);
    // pixman's source premultiplied, as its format asks.
    std::vector<INT_U32> premultiplied(static_cast<size_t>(source.stride) * SCREEN_H);
    for (size_t i = 0; i < premultiplied.size(); i++) {
        INT_U32 p = source.pixels[i], a = p >> 24;
        premultiplied[i] = (a << 24) | (((p >> 16) & 0xFF) * a / 255) << 16 | (((p >> 8) & 0xFF) * a / 255) << 8 |
                           (p & 0xFF) * a / 255;
    }
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, SCREEN_W, SCREEN_H, reference.pixels, reference.stride * 4);
    pixman_color_t half = {0x1515, 0x2020, 0x3030, 0x8080};
    pixman_image_t* src =
        kind == BLEND_CONSTANT
            ? pixman_image_create_solid_fill(&half)
            : pixman_image_create_bits(PIXMAN_a8r8g8b8, SCREEN_W, SCREEN_H, premultiplied.data(), source.stride * 4);
    std::vector<unsigned char> copy_from(SCREEN_BYTES, 1), copy_to(SCREEN_BYTES, 0);
    std::vector<double> ours, theirs, copies;
    double total = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        if (kind == BLEND_CONSTANT) {
            COLOUR c = 0x80336699;
            target.fill_rect(0, 0, SCREEN_W - 1, SCREEN_H - 1, &c, true);
        } else {
            target.blit(&source, 0, 0, 0, 0, SCREEN_W, SCREEN_H, kind == BLEND_PER_PIXEL ? BLIT_BLEND : BLIT_ALPHA_MULTIPLY);
        }
        double s = seconds_since(start);
        benchmark::DoNotOptimize(target.pixels);
        start = CLOCK::now();
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        double p = seconds_since(start);
        benchmark::DoNotOptimize(reference.pixels);
        start = CLOCK::now();
        memcpy(copy_to.data(), copy_from.data(), SCREEN_BYTES);
        benchmark::ClobberMemory();
        double m = seconds_since(start);
        ours.push_back(s);
        theirs.push_back(s / p);
        copies.push_back(s / m);
        total += s;
        state.SetIterationTime(s);
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.counters["Mpix/s"] = SCREEN_PIXELS * static_cast<double>(state.iterations()) / total / 1e6;
    state.counters["x_pixman"] = median(theirs);
    state.counters["x_memcpy"] = median(copies);
}

} // namespace

BENCHMARK(BM_BlendAgainstPixman)
    ->ArgName("kind")
    ->Arg(BLEND_CONSTANT)
    ->Arg(BLEND_PER_PIXEL)
    ->Arg(BLEND_MULTIPLY)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A rounded 520 x 300 box of each shading type (the size of a wizard's text
// window background), timed against a memcpy of its pixels in the same
// iteration; x_memcpy is the median of the paired ratios.
namespace {

void BM_ShadedBox(benchmark::State& state) {
    const INT_U8 type = static_cast<INT_U8>(state.range(0));
    const INT_S16 BOX_W = 520, BOX_H = 300;
    const size_t box_bytes = static_cast<size_t>(BOX_W) * BOX_H * 4;
    IMAGE target;
    make_picture(target, SCREEN_W, SCREEN_H, 255);
    COLOUR c1 = type == SHADING_FLAT ? 0x80336699 : 0xFF203040, c2 = 0xFFE0C0A0;
    std::vector<unsigned char> copy_from(box_bytes, 1), copy_to(box_bytes, 0);
    std::vector<double> copies;
    double total = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        target.draw_shaded_box(100, 80, 100 + BOX_W - 1, 80 + BOX_H - 1, -1, CORNER_ALL, &c1, &c2, 50, type);
        double s = seconds_since(start);
        benchmark::DoNotOptimize(target.pixels);
        start = CLOCK::now();
        memcpy(copy_to.data(), copy_from.data(), box_bytes);
        benchmark::ClobberMemory();
        double m = seconds_since(start);
        copies.push_back(s / m);
        total += s;
        state.SetIterationTime(s);
    }
    state.counters["Mpix/s"] = static_cast<double>(BOX_W) * BOX_H * static_cast<double>(state.iterations()) / total / 1e6;
    state.counters["x_memcpy"] = median(copies);
}

} // namespace

BENCHMARK(BM_ShadedBox)
    ->ArgName("type")
    ->Arg(SHADING_FLAT)
    ->Arg(SHADING_HORIZONTAL_GRADIENT)
    ->Arg(SHADING_VERTICAL_GRADIENT)
    ->Arg(SHADING_DARKEN)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Skin pictures blended onto the screen and the alpha-channel operations,
// each paired on every iteration with a memcpy of the same bytes; x_memcpy
// is the median of the paired ratios.
namespace {

enum ALPHA_ROWS_KIND { SKIN_BLEND = 0, SKIN_MASK = 1, SET_ALPHA = 2, SCALE_ALPHA = 3, VISIBLE_ALPHA = 4 };

// Buttons as a skin draws them: 100 x 40 tiles, each an opaque body with an
// antialiased rim two pixels wide inside a transparent margin of four.
void make_skin_picture(IMAGE& image, INT_S16 w, INT_S16 h) {
    make_picture(image, w, h, 255);
    for (INT_S32 r = 0; r < h; r++)
        for (INT_S32 c = 0; c < w; c++) {
            INT_S32 x = c % 100, y = r % 40;
            INT_S32 edge = std::min(std::min(x, 99 - x), std::min(y, 39 - y));
            INT_U32 a = edge < 4 ? 0 : edge == 4 ? 90 : edge == 5 ? 200 : 255;
            INT_U32& p = image.pixels[r * image.stride + c];
            p = (p & 0x00FFFFFF) | a << 24;
        }
}

void BM_AlphaRowsAgainstMemcpy(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    IMAGE target, source;
    make_picture(target, SCREEN_W, SCREEN_H, kind == SKIN_BLEND ? 255 : 0);
    make_skin_picture(source, SCREEN_W, SCREEN_H);
    std::vector<unsigned char> copy_from(SCREEN_BYTES, 1), copy_to(SCREEN_BYTES, 0);
    std::vector<double> copies;
    double total = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        switch (kind) {
        case SKIN_BLEND: target.blit(&source, 0, 0, 0, 0, SCREEN_W, SCREEN_H, BLIT_BLEND); break;
        case SKIN_MASK: target.blit(&source, 0, 0, 0, 0, SCREEN_W, SCREEN_H, BLIT_ALPHA_MASK); break;
        case SET_ALPHA: target.set_alpha(200, false, false); break;
        case SCALE_ALPHA: target.set_alpha(254, true, false); break;
        default: target.set_alpha(128, false, true); break;
        }
        double s = seconds_since(start);
        benchmark::DoNotOptimize(target.pixels);
        start = CLOCK::now();
        memcpy(copy_to.data(), copy_from.data(), SCREEN_BYTES);
        benchmark::ClobberMemory();
        copies.push_back(s / seconds_since(start));
        total += s;
        state.SetIterationTime(s);
    }
    state.counters["Mpix/s"] = SCREEN_PIXELS * static_cast<double>(state.iterations()) / total / 1e6;
    state.counters["x_memcpy"] = median(copies);
}

} // namespace

BENCHMARK(BM_AlphaRowsAgainstMemcpy)
    ->ArgName("kind")
    ->DenseRange(SKIN_BLEND, VISIBLE_ALPHA)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// First calls as a fresh picture meets them: every iteration scales a new
// copy of the source into a target made for it, ours by IMAGE::scale and
// pixman's into an image it allocates itself (null bits), and both are
// freed before the next. Run alone in a fresh process, first_ms and
// first_faults are the process's very first scale of each side; x_pixman
// is the median of ours over the median of pixman's.
namespace {

// The process's first call of each side, kept across the runs the library
// makes of one benchmark.
struct FIRST_CALL {
    double ms = -1, pixman_ms = -1;
    long faults = 0, pixman_faults = 0;
};

struct PAIRED_TIMES {
    FIRST_CALL& first;
    std::vector<double> ours, theirs;
    long faults = 0, pixman_faults = 0;

    explicit PAIRED_TIMES(FIRST_CALL& first_call) : first(first_call) {}
    void add(double s, long f, double p, long pf) {
        if (first.ms < 0) first = {s * 1e3, p * 1e3, f, pf};
        ours.push_back(s);
        theirs.push_back(p);
        faults += f;
        pixman_faults += pf;
    }
    void report_to(benchmark::State& state) const {
        double n = static_cast<double>(state.iterations());
        state.counters["first_ms"] = first.ms;
        state.counters["first_faults"] = static_cast<double>(first.faults);
        state.counters["pixman_first_ms"] = first.pixman_ms;
        state.counters["pixman_first_faults"] = static_cast<double>(first.pixman_faults);
        state.counters["faults"] = static_cast<double>(faults) / n;
        state.counters["pixman_faults"] = static_cast<double>(pixman_faults) / n;
        state.counters["pixman_ms"] = median(theirs) * 1e3;
        state.counters["x_pixman"] = median(ours) / median(theirs);
    }
};

// pixman's side of a first call: the source's pixels copied afresh, then
// timed: a target pixman allocates and the scale into it.
double pixman_fresh_scale(const IMAGE& from, INT_S16 w, INT_S16 h, bool filter, long& faults) {
    size_t bytes = static_cast<size_t>(from.stride) * static_cast<size_t>(from.height) * 4;
    INT_U32* copy = static_cast<INT_U32*>(malloc(bytes));
    memcpy(copy, from.pixels, bytes);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, from.width, from.height, copy, from.stride * 4);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(from.width) / w),
                                pixman_double_to_fixed(static_cast<double>(from.height) / h));
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, filter ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    long faults_before = page_faults();
    CLOCK::time_point start = CLOCK::now();
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, static_cast<uint16_t>(w),
                             static_cast<uint16_t>(h));
    double s = seconds_since(start);
    faults = page_faults() - faults_before;
    benchmark::DoNotOptimize(pixman_image_get_data(target));
    pixman_image_unref(target);
    pixman_image_unref(source);
    free(copy);
    return s;
}

void BM_ImageScaleFirstCall(benchmark::State& state) {
    IMAGE source;
    make_picture(source, SCREEN_W, SCREEN_H, 0);
    static FIRST_CALL first;
    PAIRED_TIMES times(first);
    for (auto _ : state) {
        IMAGE* target = new IMAGE(source);
        long faults_before = page_faults();
        CLOCK::time_point start = CLOCK::now();
        target->scale(LARGE_W, LARGE_H, true);
        double s = seconds_since(start);
        long f = page_faults() - faults_before;
        benchmark::DoNotOptimize(target->pixels);
        delete target;
        long pf = 0;
        double p = pixman_fresh_scale(source, LARGE_W, LARGE_H, true, pf);
        times.add(s, f, p, pf);
        state.SetIterationTime(s);
    }
    times.report_to(state);
}

IMAGE* bench_picture_source = nullptr;

bool bench_picture_load(IMAGE* image, FOLDER*, const char*, INT_S16, INT_S16) {
    *image = *bench_picture_source;
    return true;
}

// The image cache asked for another size of a picture someone else holds:
// the shared entry stays, a new entry of the new size is made from it. The
// new entry is given back untimed, so every iteration makes it again.
// Without the filter pixman's side is its nearest filter.
void BM_ImageCacheResizeShared(benchmark::State& state) {
    const bool filter = state.range(0) != 0;
    IMAGE source;
    make_picture(source, SCREEN_W, SCREEN_H, 0);
    bench_picture_source = &source;
    IMAGE_CACHE_LOADER saved_loader = image_cache_loader;
    INT_U8 saved_no_filter = no_filter;
    image_cache_loader = bench_picture_load;
    no_filter = filter ? 0 : 1;
    {
        IMAGE_CACHE cache;
        cache.free_when_unreferenced = 1;
        IMAGE* held = cache.get("$APP", "picture", -1, -1, 0);
        static FIRST_CALL first[2];
        PAIRED_TIMES times(first[filter]);
        for (auto _ : state) {
            IMAGE* image = cache.get("$APP", "picture", -1, -1, 0);
            long faults_before = page_faults();
            CLOCK::time_point start = CLOCK::now();
            cache.resize(&image, LARGE_W, LARGE_H, false);
            double s = seconds_since(start);
            long f = page_faults() - faults_before;
            benchmark::DoNotOptimize(image->pixels);
            cache.release(cache.entry_of(image));
            long pf = 0;
            double p = pixman_fresh_scale(*held, LARGE_W, LARGE_H, filter, pf);
            times.add(s, f, p, pf);
            state.SetIterationTime(s);
        }
        times.report_to(state);
        cache.release(cache.entry_of(held));
    }
    image_cache_loader = saved_loader;
    no_filter = saved_no_filter;
}

} // namespace

BENCHMARK(BM_ImageScaleFirstCall)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCacheResizeShared)->ArgName("filter")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
