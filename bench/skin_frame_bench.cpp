// A 640 x 480 nine-piece skin frame drawn per frame from its kept composite,
// with the composite rebuilt, and straight to the target; and a pulse image
// animated and drawn per frame. Each reports its time per frame and the
// ratio to a copy blit of the same area measured in the same run
// (x_copy_blit; the kept composite should stay within 1.5).
#include "graphics/image_cache.h"
#include "graphics/pulse_image.h"
#include "graphics/skin_frame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

typedef std::chrono::steady_clock CLOCK;

const INT_S16 W = 640, H = 480;

double seconds_since(CLOCK::time_point start) { return std::chrono::duration<double>(CLOCK::now() - start).count(); }

// The nine parts of a rounded, shaded 33 x 33 button, made once in memory,
// and a 1280 x 960 gradient for the pulse image.
std::map<std::string, IMAGE*> pictures;

void make_pictures() {
    if (!pictures.empty()) return;
    IMAGE button;
    button.set_size(33, 33);
    COLOUR none = COLOUR_INVISIBLE, edge = 0xFF102040, top = 0xFF90B0F0, bottom = 0xFF3060C0;
    button.clear(&none, true);
    button.draw_shaded_box(0, 0, 32, 32, 8, CORNER_ALL, &edge, &edge, 0, SHADING_FLAT);
    button.draw_shaded_box(2, 2, 30, 30, 6, CORNER_ALL, &top, &bottom, 0, SHADING_VERTICAL_GRADIENT);
    button.split_nine(0, "frame", [](IMAGE* part, int, const char* file_name) {
        std::string name = file_name;
        IMAGE* copy = new IMAGE;
        *copy = *part;
        pictures[name.substr(0, name.size() - 4)] = copy;
    });
    IMAGE* sweep = new IMAGE;
    sweep->set_size(2 * W, 2 * H);
    COLOUR left = 0xFF204080, right = 0xFFE0A040;
    sweep->fill_horizontal_gradient(0, 0, 2 * W - 1, 2 * H - 1, &left, &right, false);
    pictures["sweep"] = sweep;
}

bool memory_loader(IMAGE* image, FOLDER*, const char* name, INT_S16 width, INT_S16 height) {
    auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    *image = *it->second;
    if (width != -1 || height != -1) image->scale(width, height, false);
    return true;
}

// Seconds for one copy blit of a W x H picture, averaged over warm runs.
double copy_blit_seconds() {
    IMAGE source, target;
    COLOUR c = 0xFF336699;
    source.set_size(W, H);
    source.clear(&c, true);
    target.set_size(W, H);
    target.blit(&source, 0, 0, 0, 0, W, H, BLIT_COPY);
    const int reps = 50;
    CLOCK::time_point start = CLOCK::now();
    for (int i = 0; i < reps; i++) {
        target.blit(&source, 0, 0, 0, 0, W, H, BLIT_COPY);
        benchmark::DoNotOptimize(target.pixels);
        benchmark::ClobberMemory();
    }
    return seconds_since(start) / reps;
}

void report(benchmark::State& state, double total) {
    double per_frame = total / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = per_frame * 1e3;
    state.counters["x_copy_blit"] = per_frame / copy_blit_seconds();
}

// Arg: 0 the kept composite, 1 the composite rebuilt every frame, 2 no
// composite (pieces straight to the target).
void BM_NinePieceFrame(benchmark::State& state) {
    make_pictures();
    image_cache_loader = memory_loader;
    IMAGE_CACHE cache;
    SKIN_FRAME frame(&cache);
    frame.load("$APP", "frame", 0);
    IMAGE target;
    target.set_size(W, H);
    bool no_composite = state.range(0) == 2;
    frame.draw(0, 0, W - 1, H - 1, true, &target, BLIT_BLEND, no_composite);
    double total = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) frame.stale = 1;
        CLOCK::time_point start = CLOCK::now();
        frame.draw(0, 0, W - 1, H - 1, true, &target, BLIT_BLEND, no_composite);
        double s = seconds_since(start);
        total += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(target.pixels);
    }
    report(state, total);
    frame.release();
    image_cache_loader = nullptr;
}

// A 640 x 480 view sweeping over a picture twice its size.
void BM_PulseImage(benchmark::State& state) {
    make_pictures();
    image_cache_loader = memory_loader;
    IMAGE_CACHE cache;
    PULSE_IMAGE pulse;
    pulse.init_cached(0, 0, &cache, "$APP", "sweep", W, H, 2000, 0, 0);
    IMAGE target;
    target.set_size(W, H);
    double total = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        pulse.animate();
        pulse.draw(&target);
        double s = seconds_since(start);
        total += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(target.pixels);
    }
    report(state, total);
    pulse.release();
    image_cache_loader = nullptr;
}

} // namespace

BENCHMARK(BM_NinePieceFrame)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PulseImage)->UseManualTime()->Unit(benchmark::kMicrosecond);
