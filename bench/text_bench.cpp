// Text: a page of about 2000 characters at 16 px drawn into a 1024 x 768
// image with the glyph cache warm and cold (the slot reloaded before each
// page, so every glyph is rendered again), and text_width over the same
// text. Each reports characters per second.
#include "graphics/font.h"
#include "graphics/image.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// SIZE is passed as both size arguments of draw_text and text_width. It also sets the line pitch
// in draw_page: SIZE + 4 gives 20 px per line.
const INT_S16 SIZE = 16;
// The one font slot that every benchmark here draws and measures with. BM_DrawPageCold unloads and
// reloads exactly this slot.
const INT_S16 SLOT = 10;

// Ties font_system_start and font_system_stop to an object's lifetime. Each benchmark keeps its
// own function-local static instance, so it is built when that benchmark first runs and destroyed
// at program exit.
struct FONTS {
    FONTS() { font_system_start(); }
    ~FONTS() { font_system_stop(); }
};

// The lines are built on the first call and kept in a function-local static. There are 25 lines of
// exactly 80 characters each, so page_characters gives 25 * 80 = 2000.
const std::vector<std::string>& page() {
    static std::vector<std::string> lines;
    if (lines.empty()) {
        const std::string words = "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN jugs 0123456789. ";
        for (int i = 0; i < 25; ++i) {
            std::string line;
            for (size_t k = static_cast<size_t>(i) * 7; line.size() < 80; ++k) line += words[k % words.size()];
            lines.push_back(line);
        }
    }
    return lines;
}

// Multiplied by the iteration count and marked kIsRate, so each chars/s counter becomes characters
// drawn or measured per second.
size_t page_characters() {
    size_t n = 0;
    for (const std::string& l : page()) n += l.size();
    return n;
}

// Lines start at y = 4 and step down 20 px each. The last of the 25 lines starts at 4 + 24 * 20 =
// 484, well inside the 768-pixel-high image.
void draw_page(IMAGE& image) {
    COLOUR white = 0xFFFFFFFF, none = 0;
    INT_S16 y = 4;
    for (const std::string& l : page()) {
        image.draw_text(4, y, &white, &none, &none, SLOT, SIZE, SIZE, l.c_str(), 0, -1, false);
        y = static_cast<INT_S16>(y + SIZE + 4);
    }
}

// Unloading and loading the slot again is what gives every page freshly rendered glyphs.
void reload_slot() {
    font_unload(SLOT);
    font_load_builtin(builtin_font_file_name(SLOT), builtin_font_display_name(SLOT), SLOT);
}

void BM_DrawPageWarm(benchmark::State& state) {
    static FONTS fonts;
    IMAGE image;
    image.set_size(1024, 768);
    // One untimed page first, so the glyph cache is already warm when timing starts.
    draw_page(image);
    for (auto _ : state) {
        draw_page(image);
        benchmark::DoNotOptimize(image.pixels);
    }
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(page_characters() * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawPageWarm);

void BM_DrawPageCold(benchmark::State& state) {
    static FONTS fonts;
    IMAGE image;
    image.set_size(1024, 768);
    for (auto _ : state) {
        // The reload runs with timing paused, so only the drawing with new glyphs is counted.
        state.PauseTiming();
        reload_slot();
        state.ResumeTiming();
        draw_page(image);
        benchmark::DoNotOptimize(image.pixels);
    }
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(page_characters() * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawPageCold);

void BM_TextWidthPage(benchmark::State& state) {
    static FONTS fonts;
    // No size is set, since this image is only used for text_width.
    IMAGE image;
    for (auto _ : state) {
        INT_S32 total = 0;
        for (const std::string& l : page()) total += image.text_width(SLOT, SIZE, SIZE, l.c_str(), -1, false);
        benchmark::DoNotOptimize(total);
    }
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(page_characters() * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextWidthPage);

} // namespace
