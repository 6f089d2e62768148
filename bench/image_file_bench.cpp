// Loading a 1024 x 768 PNG and JPEG through IMAGE::load against a plain
// libpng / libjpeg decode of the same file into a buffer, measured in the
// same run; x_plain is the ratio (the aim is 1.2 or less).
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "graphics/image.h"
#include "graphics/raw_image.h"

#include <benchmark/benchmark.h>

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

void plain_jpeg(const std::string& path, std::vector<INT_U32>& out) {
    FILE* fp = fopen(path.c_str(), "rb");
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, fp);
    jpeg_read_header(&c, TRUE);
    jpeg_start_decompress(&c);
    std::vector<JSAMPLE> row(W * 3);
    while (c.output_scanline < c.output_height) {
        JSAMPROW p = row.data();
        INT_U32* o = out.data() + c.output_scanline * W;
        jpeg_read_scanlines(&c, &p, 1);
        for (INT_S32 i = 0; i < W; ++i) o[i] = 0xFF000000u | row[i * 3] << 16 | row[i * 3 + 1] << 8 | row[i * 3 + 2];
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    fclose(fp);
}

double plain_seconds(void (*decode)(const std::string&, std::vector<INT_U32>&), const std::string& path) {
    std::vector<INT_U32> out(static_cast<size_t>(W) * H);
    decode(path, out);
    const int reps = 5;
    CLOCK::time_point start = CLOCK::now();
    for (int i = 0; i < reps; ++i) decode(path, out);
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(CLOCK::now() - start).count() / reps;
}

void load_file(benchmark::State& state, const char* name, void (*decode)(const std::string&, std::vector<INT_U32>&)) {
    FILES& f = files();
    IMAGE image;
    double total = 0;
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        if (!image.load(&f.folder, name, -1, -1)) state.SkipWithError("load failed");
        total += std::chrono::duration<double>(CLOCK::now() - start).count();
        benchmark::DoNotOptimize(image.pixels);
    }
    state.counters["x_plain"] = (total / static_cast<double>(state.iterations())) / plain_seconds(decode, f.path(name));
}

void BM_LoadPng(benchmark::State& state) { load_file(state, "page.png", plain_png); }
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);

void BM_LoadJpeg(benchmark::State& state) { load_file(state, "page.jpg", plain_jpeg); }
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);

} // namespace
