// Loading a 1024 x 768 PNG and JPEG through IMAGE::load against a plain
// libpng / libjpeg-turbo decode of the same file into a buffer of the stored
// pixel order, paired in the same run; x_plain is the ratio (the aim is 1.2
// or less for PNG, 1.1 or less for JPEG).
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "graphics/image.h"
#include "graphics/raw_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

typedef std::chrono::steady_clock CLOCK;
const INT_S16 W = 1024, H = 768;

// The two files, written once into a temporary folder.
struct FILES {
    std::string dir;
    FOLDER folder;
    FILES() : folder("") {
        char pattern[] = "/tmp/vexo_image_bench_XXXXXX";
        dir = mkdtemp(pattern);
        folder = FOLDER(dir.c_str());
        IMAGE picture;
        picture.set_size(W, H);
        for (INT_S32 r = 0; r < H; ++r)
            for (INT_S32 c = 0; c < W; ++c)
                picture.pixels[r * picture.stride + c] = 0xFF000000u | static_cast<INT_U32>((c * 3) & 0xFF) << 16 |
                                                         static_cast<INT_U32>((r + c / 4) & 0xFF) << 8 |
                                                         static_cast<INT_U32>((r * c / 64) & 0xFF);
        DATA_FILE* f = data_file_open(&folder, "page.png", DATA_FILE_WRITE, 0, false);
        image_write_png(picture, f);
        data_file_close(&f);
        f = data_file_open(&folder, "page.jpg", DATA_FILE_WRITE, 0, false);
        image_write_jpeg(picture, f, 85, false);
        data_file_close(&f);
    }
    ~FILES() {
        remove((dir + "/page.png").c_str());
        remove((dir + "/page.jpg").c_str());
        remove(dir.c_str());
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

FILES& files() {
    static FILES f;
    return f;
}

void plain_png(const std::string& path, std::vector<INT_U32>& out) {
    FILE* fp = fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, fp);
    png_read_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    std::vector<png_bytep> rows(H);
    for (INT_S32 r = 0; r < H; ++r) rows[r] = reinterpret_cast<png_bytep>(out.data() + r * W);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(fp);
}

// The library's own decode straight into rows of the stored order.
void plain_jpeg(const std::string& path, std::vector<INT_U32>& out) {
    FILE* fp = fopen(path.c_str(), "rb");
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, fp);
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
        JSAMPROW p = reinterpret_cast<JSAMPROW>(out.data() + c.output_scanline * W);
        jpeg_read_scanlines(&c, &p, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    fclose(fp);
}

double seconds_since(CLOCK::time_point start) {
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// Ours and the plain decode in turn on every iteration, so both see the
// same machine; x_plain is the median of the paired ratios.
void load_file(benchmark::State& state, const char* name, void (*decode)(const std::string&, std::vector<INT_U32>&)) {
    FILES& f = files();
    const std::string path = f.path(name);
    IMAGE image;
    std::vector<INT_U32> out(static_cast<size_t>(W) * H);
    std::vector<double> ratios;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        if (!image.load(&f.folder, name, -1, -1)) state.SkipWithError("load failed");
        double ours = seconds_since(start);
        benchmark::DoNotOptimize(image.pixels);
        start = CLOCK::now();
        decode(path, out);
        double plain = seconds_since(start);
        benchmark::DoNotOptimize(out.data());
        ratios.push_back(ours / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_plain"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

void BM_LoadPng(benchmark::State& state) { load_file(state, "page.png", plain_png); }
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);

void BM_LoadJpeg(benchmark::State& state) { load_file(state, "page.jpg", plain_jpeg); }
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);

} // namespace
