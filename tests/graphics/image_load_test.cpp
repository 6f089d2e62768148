/*
 * Checks that IMAGE decodes PNG, JPEG and PCX bytes into 32-bit ARGB pixels, refuses malformed
 * files, and that load picks a decoder from the name and the contents. Fixture files are built in
 * memory with libpng, libjpeg and a hand-written PCX header. Each is then fed through a
 * MEMORY_DEVICE or written into the temporary folder that the ImageLoad fixture creates for each
 * test. same_pixels compares exact pixel lists, while near allows a per-channel tolerance for
 * lossy JPEG. Later tests cover raw files, scaling on load, overlong names, strips and the image
 * cache, all built on the same loader.
 */
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "graphics/image.h"
#include "graphics/image_cache.h"
#include "graphics/image_file.h"
#include "graphics/raw_image.h"
#include "pixel_grid.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace {

typedef std::vector<unsigned char> BYTES;

// --- fixtures made with the libraries themselves ---

void png_append(png_structp png, png_bytep data, png_size_t n) {
    // libpng write callback: appends each piece of encoded output to the vector that make_png
    // registers as the io pointer.
    BYTES* out = static_cast<BYTES*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Nothing to flush, since the output already lives in memory.
void png_no_flush(png_structp) {}

// A PNG of any colour type from raw rows (bytes as the type stores them).
BYTES make_png(INT_U32 w, INT_U32 h, int colour_type, int depth, const std::vector<BYTES>& rows,
               const std::vector<png_color>& palette = {}, const BYTES& trns = {}) {
    BYTES out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On any libpng error, libpng longjmps back here, the structs are destroyed and an empty
    // vector is returned. Callers assert that the result is non-empty before decoding it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, png_append, png_no_flush);
    // Rows must already be packed at the given depth. For example, a 4-bit palette row of three
    // pixels is two bytes, high nibble first.
    png_set_IHDR(png, info, w, h, depth, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS are written only when given. tRNS here carries one alpha value per palette
    // index.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    for (const BYTES& r : rows) png_write_row(png, r.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// mgr must stay the first member, because jpeg_fail casts the error manager pointer that libjpeg
// hands back to the whole JPEG_FAIL.
struct JPEG_FAIL {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// Replaces libjpeg's default error_exit, which would end the process, with a jump back to the
// caller's setjmp.
void jpeg_fail(j_common_ptr c) { longjmp(reinterpret_cast<JPEG_FAIL*>(c->err)->jump, 1); }

// A JPEG of 1 (grey), 3 (RGB) or 4 (CMYK, Adobe-inverted) components;
// sample(x, y, k) gives component k; the first component is sampled
// h_samp x v_samp times as densely as the others.
template <typename F>
BYTES make_jpeg(INT_U32 w, INT_U32 h, int components, F sample, int quality = 100, int h_samp = 2, int v_samp = 2) {
    jpeg_compress_struct c;
    JPEG_FAIL err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    // jpeg_mem_dest allocates the output buffer with malloc and fills in mem and size, so it is
    // released with free on both the success and the error path.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        free(mem);
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    // Any component count other than 1 or 3 is treated as CMYK.
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // For RGB input jpeg_set_defaults picks YCbCr, so component 0 is luma and its factors set the
    // chroma sampling: (2,2) is 4:2:0, (2,1) is 4:2:2, (1,1) is 4:4:4 and (1,2) is 4:4:0.
    if (components == 3) {
        c.comp_info[0].h_samp_factor = h_samp;
        c.comp_info[0].v_samp_factor = v_samp;
    }
    jpeg_start_compress(&c, TRUE);
    BYTES row(static_cast<size_t>(w) * components);
    // next_scanline advances with each written row, so sample is called with the index of the row
    // being written.
    while (c.next_scanline < h) {
        for (INT_U32 x = 0; x < w; ++x)
            for (int k = 0; k < components; ++k) row[x * components + k] = sample(x, c.next_scanline, k);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    BYTES out(mem, mem + size);
    free(mem);
    return out;
}

// Little-endian 16-bit field, the byte order of the PCX header.
void put16(BYTES& b, INT_U16 v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// A PCX file: the header with the given fields, the data bytes, the
// marker and the palette (entry i = i, i, i unless given).
BYTES make_pcx(INT_U16 xmax, INT_U16 ymax, INT_U16 bytes_per_line, const BYTES& data,
               const std::vector<std::pair<int, COLOUR>>& colours = {}, INT_U8 manufacturer = 10,
               INT_U8 marker = 12) {
    // Manufacturer, version 5, run-length encoding 1 and 8 bits per pixel, then xmin and ymin of
    // 0, xmax, ymax and 72 dpi both ways. The picture is xmax + 1 by ymax + 1 pixels, so
    // make_pcx(2, 1, ...) gives 3 x 2.
    BYTES b = {manufacturer, 5, 1, 8};
    put16(b, 0);
    put16(b, 0);
    put16(b, xmax);
    put16(b, ymax);
    put16(b, 72);
    put16(b, 72);
    // The 48-byte 16-colour header palette, followed by a reserved 0 and a single colour plane.
    b.resize(b.size() + 48);
    b.push_back(0);
    b.push_back(1);
    put16(b, bytes_per_line);
    // Palette info 1, then zero padding up to the fixed 128-byte header.
    put16(b, 1);
    b.resize(128);
    b.insert(b.end(), data.begin(), data.end());
    // The 768-byte palette follows the data behind this marker byte. BadPcxFilesFail passes 11 to
    // exercise the marker check.
    b.push_back(marker);
    BYTES pal(768);
    // Default grey ramp: an index i without an override decodes as 0xFFiiiiii, so index 9 gives
    // 0xFF090909.
    for (int i = 0; i < 256; ++i) pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = static_cast<unsigned char>(i);
    for (auto& c : colours) {
        pal[c.first * 3] = static_cast<unsigned char>(c.second >> 16);
        pal[c.first * 3 + 1] = static_cast<unsigned char>(c.second >> 8);
        pal[c.first * 3 + 2] = static_cast<unsigned char>(c.second);
    }
    b.insert(b.end(), pal.begin(), pal.end());
    return b;
}

// Within tol on each colour channel, alpha exact.
::testing::AssertionResult near(COLOUR got, COLOUR want, int tol) {
    // Shifts 0, 8 and 16 pick blue, green and red from the ARGB word. The difference is signed, so
    // a deviation in either direction counts.
    for (int s : {0, 8, 16}) {
        int d = static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF);
        if (d < -tol || d > tol) return ::testing::AssertionFailure() << std::hex << got << " vs " << want;
    }
    if ((got >> 24) != (want >> 24)) return ::testing::AssertionFailure() << std::hex << got << " alpha vs " << want;
    return ::testing::AssertionSuccess();
}

class ImageLoad : public ::testing::Test {
protected:
    // dir must be declared before folder. Members are constructed in declaration order, and folder
    // is built from dir's path.
    TEMP_DIR dir;
    FOLDER folder{dir.path().c_str()};

    // ASSERT_TRUE only compiles in a void function, which is why put returns nothing. A failed
    // write returns from this helper only, not from the calling test.
    void put(const std::string& name, const BYTES& bytes) { ASSERT_TRUE(write_file_bytes(dir.file(name), bytes)); }
};

// The ARGB values of rgba_png_2x2 in row order: the RGBA bytes 10 20 30 FF become 0xFF102030. P2
// keeps its white colour channels at alpha 0, so the colours are expected without
// premultiplication.
const COLOUR P0 = 0xFF102030, P1 = 0x80405060, P2 = 0x00FFFFFF, P3 = 0xFFFFFFFF;

BYTES rgba_png_2x2() {
    return make_png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                    {{0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80}, {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}});
}

} // namespace

// Every PNG colour type ends up 4 bytes a pixel in ARGB.
TEST_F(ImageLoad, PngColourTypesConvertToArgb) {
    // Worked cases: 16-bit samples keep the high byte (0x1200 gives 0x12). The 4-bit palette row
    // 0x10 0x20 holds indices 1, 0, 2. The 1-bit grey row 0xA0 reads 1, 0, 1, which is white,
    // black, white. Grey with alpha bytes 0x40 0x90 gives 0x90404040.
    struct CASE {
        const char* what;
        BYTES file;
        std::vector<COLOUR> expected;
    } cases[] = {
        {"rgba", rgba_png_2x2(), {P0, P1, P2, P3}},
        {"rgb", make_png(2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 250, 251, 252}}), {0xFF010203, 0xFFFAFBFC}},
        {"rgb 16-bit", make_png(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x00, 0x34, 0x00, 0x56, 0x00}}), {0xFF123456}},
        {"palette", make_png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{2, 0, 1}}, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}),
         {0xFF46505A, 0xFF0A141E, 0xFF28323C}},
        {"palette with transparency",
         make_png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {{10, 20, 30}, {40, 50, 60}}, {0x00, 0x80}),
         {0x000A141E, 0x8028323C}},
        {"palette 4-bit", make_png(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x10, 0x20}}, {{0, 0, 0}, {9, 9, 9}, {7, 7, 7}}),
         {0xFF090909, 0xFF000000, 0xFF070707}},
        {"grey", make_png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x00, 0x7F}}), {0xFF000000, 0xFF7F7F7F}},
        {"grey 1-bit", make_png(3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"grey with alpha", make_png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x40, 0x90}}), {0x90404040}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty file means make_png hit a libpng error, which would otherwise show up as a
        // misleading decode failure.
        ASSERT_FALSE(c.file.empty());
        MEMORY_DEVICE device(c.file);
        IMAGE image;
        ASSERT_TRUE(image.read_png(&device));
        EXPECT_TRUE(same_pixels(image, c.expected));
    }
}

TEST_F(ImageLoad, BadPngsFailBeforeAllocating) {
    BYTES good = rgba_png_2x2();
    // A header whose size is past the budget: refused before any pixel
    // is allocated (32767 x 32767 would take 4 GiB).
    auto with_size = [&](INT_U32 w, INT_U32 h) {
        // Rebuilds the signature and the IHDR chunk with the given size, and keeps everything
        // after the original IHDR. Offset 33 is the 8-byte signature plus the chunk's length 4,
        // type 4, 13 data bytes and CRC 4.
        BYTES b(good.begin(), good.begin() + 8);
        BYTES chunk = {'I', 'H', 'D', 'R'};
        for (INT_U32 v : {w, h})
            for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<unsigned char>(v >> s));
        // Depth 8 and colour type 6 (RGBA), then compression, filter and interlace 0, all matching
        // rgba_png_2x2.
        chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
        // Chunk length 13, big-endian like every PNG integer.
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(13 >> s));
        b.insert(b.end(), chunk.begin(), chunk.end());
        // The CRC covers the type and the data but not the length. A wrong CRC would make the file
        // fail for the wrong reason.
        uLong crc = crc32(0, chunk.data(), static_cast<uInt>(chunk.size()));
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(crc >> s));
        b.insert(b.end(), good.begin() + 33, good.end());
        return b;
    };
    // 40000 is too wide even with a height of 1, while 32767 x 32767 fits on each side but not in
    // the pixel budget. Cutting 30 bytes removes the 12-byte IEND chunk and the 18 bytes before
    // it. Dropping the first byte breaks the signature.
    struct CASE {
        const char* what;
        BYTES file;
    } cases[] = {
        {"too wide", with_size(40000, 1)},
        {"over the pixel budget", with_size(32767, 32767)},
        {"cut short", BYTES(good.begin(), good.end() - 30)},
        {"no signature", BYTES(good.begin() + 1, good.end())},
        {"empty", {}},
    };
    // Rebuilding at 2 x 2 gives the original file, so in the size cases only the size differs.
    EXPECT_EQ(with_size(2, 2), good) << "the header builder must reproduce the real header";
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        MEMORY_DEVICE device(c.file);
        IMAGE image;
        EXPECT_FALSE(image.read_png(&device));
    }
}

TEST_F(ImageLoad, JpegColourSpacesLoadOpaque) {
    // The flat 200, 100, 50 samples expect 0xFFC86432. The grey samples switch from 30 to 220 at x
    // = 8, so pixels 2 and 13 on row 4 fall on either side of the edge.
    auto rgb = [](INT_U32, INT_U32, int k) { return static_cast<unsigned char>(k == 0 ? 200 : k == 1 ? 100 : 50); };
    auto grey = [](INT_U32 x, INT_U32, int) { return static_cast<unsigned char>(x < 8 ? 30 : 220); };
    // Adobe CMYK as libjpeg writes it (inverted): C=M=Y=255-0, K=255 is
    // white, full ink of cyan alone gives (0, 255, 255).
    auto cmyk = [](INT_U32, INT_U32, int k) { return static_cast<unsigned char>(k == 0 ? 0 : 255); };
    struct CASE {
        const char* what;
        BYTES file;
        COLOUR left, right;
    } cases[] = {
        {"rgb", make_jpeg(16, 8, 3, rgb), 0xFFC86432, 0xFFC86432},
        {"grey", make_jpeg(16, 8, 1, grey), 0xFF1E1E1E, 0xFFDCDCDC},
        {"cmyk", make_jpeg(16, 8, 4, cmyk), 0xFF00FFFF, 0xFF00FFFF},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        MEMORY_DEVICE device(c.file);
        IMAGE image;
        // With -1, -1 the picture keeps its own 16 x 8 size, as the next checks show.
        ASSERT_TRUE(image.read_jpeg(&device, -1, -1));
        ASSERT_EQ(image.width, 16);
        ASSERT_EQ(image.height, 8);
        // The tolerance of 3 absorbs the rounding of lossy compression even at quality 100.
        EXPECT_TRUE(near(pixel(image, 2, 4), c.left, 3));
        EXPECT_TRUE(near(pixel(image, 13, 4), c.right, 3));
        // The same bytes through the memory source give the same picture.
        IMAGE from_memory;
        ASSERT_TRUE(from_memory.load_jpeg_memory(c.file.data(), static_cast<INT_S32>(c.file.size()), -1, -1));
        EXPECT_EQ(all_pixels(from_memory), all_pixels(image));
    }
}

// The decoder's own RGB output of a whole file, packed as stored pixels.
std::vector<COLOUR> reference_decode(const BYTES& file, INT_U32& w, INT_U32& h) {
    // Decodes with libjpeg directly: grey files stay one component and colour files are asked for
    // RGB output, with grey repeated into all three channels. On a libjpeg error the jump returns
    // an empty vector. Otherwise w and h receive the output size.
    jpeg_decompress_struct c;
    JPEG_FAIL err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&c);
        return {};
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&c, TRUE);
    c.out_color_space = c.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&c);
    w = c.output_width;
    h = c.output_height;
    std::vector<COLOUR> out;
    BYTES row(static_cast<size_t>(w) * c.output_components);
    while (c.output_scanline < h) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&c, &p, 1);
        for (INT_U32 x = 0; x < w; ++x) {
            const unsigned char* q = row.data() + x * c.output_components;
            out.push_back(c.output_components == 1 ? argb(255, q[0], q[0], q[0]) : argb(255, q[0], q[1], q[2]));
        }
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return out;
}

// Noisy pictures at odd sizes and every chroma sampling load as exactly the
// decoder's own RGB output, opaque, from a device and from memory alike.
TEST_F(ImageLoad, JpegPixelsAreTheDecodersExactly) {
    // Deterministic noise: the top byte of the wrapped 32-bit product is the sample, so
    // neighbouring pixels and components differ widely.
    auto noise = [](INT_U32 x, INT_U32 y, int k) {
        return static_cast<unsigned char>((x * 37 + y * 101 + static_cast<INT_U32>(k) * 59 + x * y) * 2654435761u >> 24);
    };
    // The odd sizes leave partial blocks at the right and bottom edges. The trailing pairs are the
    // luma sampling factors, with the default (2, 2) giving 4:2:0. The width of 1031 makes for
    // long rows.
    struct CASE {
        const char* what;
        BYTES file;
    } cases[] = {
        {"4:2:0", make_jpeg(37, 21, 3, noise, 75)},   {"4:2:2", make_jpeg(33, 17, 3, noise, 90, 2, 1)},
        {"4:4:4", make_jpeg(19, 7, 3, noise, 85, 1, 1)}, {"4:4:0", make_jpeg(9, 13, 3, noise, 80, 1, 2)},
        {"1 x 1", make_jpeg(1, 1, 3, noise, 75)},       {"grey", make_jpeg(35, 9, 1, noise, 75)},
        {"wide", make_jpeg(1031, 3, 3, noise, 60)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        INT_U32 w = 0, h = 0;
        std::vector<COLOUR> expected = reference_decode(c.file, w, h);
        ASSERT_FALSE(expected.empty());
        MEMORY_DEVICE device(c.file);
        IMAGE image, from_memory;
        ASSERT_TRUE(image.read_jpeg(&device, -1, -1));
        ASSERT_EQ(image.width, static_cast<INT_S16>(w));
        ASSERT_EQ(image.height, static_cast<INT_S16>(h));
        EXPECT_EQ(all_pixels(image), expected);
        ASSERT_TRUE(from_memory.load_jpeg_memory(c.file.data(), static_cast<INT_S32>(c.file.size()), -1, -1));
        EXPECT_EQ(all_pixels(from_memory), expected);
    }
}

// Rows and columns are resampled while decoding: enlarging repeats the
// row above and the pixel to the left, reducing keeps the first source.
TEST_F(ImageLoad, JpegResamplesWhileDecoding) {
    // 8 x 8 blocks of flat colour survive the compression almost exactly.
    auto blocks = [](INT_U32 x, INT_U32 y, int k) {
        // A checkerboard of 8 x 8 blocks, 20 or 230 plus the component index.
        return static_cast<unsigned char>(((x / 8 + y / 8) % 2 ? 230 : 20) + k);
    };
    BYTES file = make_jpeg(96, 48, 3, blocks);
    MEMORY_DEVICE d1(file), d2(file), d3(file);
    IMAGE native, big, small;
    ASSERT_TRUE(native.read_jpeg(&d1, 0, 0));
    ASSERT_TRUE(big.read_jpeg(&d2, 191, 95));
    ASSERT_TRUE(small.read_jpeg(&d3, 12, 6));
    ASSERT_EQ(big.width, 191);
    ASSERT_EQ(big.height, 95);
    // Source k lands on 2k (95 * 2 / 95 ... exactly 2k here); 2k + 1 repeats it.
    for (INT_S32 y : {0, 10, 47})
        for (INT_S32 x : {0, 33, 95}) {
            EXPECT_EQ(pixel(big, 2 * x, 2 * y), pixel(native, x, y));
            // Source column 95 lands on 190, the last of the 191 target columns, so it has no
            // repeat to check. Likewise row 47 lands on 94.
            if (x < 95) {
                EXPECT_EQ(pixel(big, 2 * x + 1, 2 * y), pixel(native, x, y));
            }
            if (y < 47) {
                EXPECT_EQ(pixel(big, 2 * x, 2 * y + 1), pixel(native, x, y));
            }
        }
    // Reducing 96 -> 12: target j takes source ceil(j * 95 / 11).
    for (INT_S32 j : {0, 5, 11}) {
        // Integer ceiling: j = 5 gives (475 + 10) / 11 = 44, and j = 11 gives 95, the last source
        // column.
        INT_S32 k = (j * 95 + 10) / 11;
        EXPECT_EQ(pixel(small, j, 0), pixel(native, k, 0)) << j;
    }
}

TEST_F(ImageLoad, TruncatedJpegInMemoryEndsEarlyButLoads) {
    BYTES file = make_jpeg(64, 64, 3, [](INT_U32 x, INT_U32 y, int) { return static_cast<unsigned char>(x ^ y); });
    IMAGE image;
    // Two thirds of the file keeps the header and the early scanlines. The load still succeeds and
    // reports the full 64-pixel width.
    INT_S32 cut = static_cast<INT_S32>(file.size() * 2 / 3);
    EXPECT_TRUE(image.load_jpeg_memory(file.data(), cut, -1, -1));
    EXPECT_EQ(image.width, 64);
    // A null buffer and a zero length are both refused.
    EXPECT_FALSE(image.load_jpeg_memory(nullptr, 10, -1, -1));
    EXPECT_FALSE(image.load_jpeg_memory(file.data(), 0, -1, -1));
    // Cut inside the header: no picture at all.
    EXPECT_FALSE(image.load_jpeg_memory(file.data(), 100, -1, -1));
    // Bytes without a JPEG header fail through the device path as well.
    BYTES garbage(200, 0x41);
    MEMORY_DEVICE device(garbage);
    EXPECT_FALSE(image.read_jpeg(&device, -1, -1));
}

TEST_F(ImageLoad, PcxRunsPaletteAndTransparentKey) {
    // 3 x 2, 4 bytes per line: a run of 5 of index 7 crosses from row 0
    // (positions 0..3, the 4th consumed unstored) into row 1; then 9, the
    // key colour through a run of one (0xC1 0xC8), and index 1 in the
    // unstored fourth position.
    BYTES data = {0xC5, 7, 9, 0xC1, 200, 1};
    // The width is xmax + 1 = 3 and the height is 2. Rows are padded to 4 bytes, so the decoder
    // must keep counting a run across the end of a row. Index 200 is overridden to 0x8B9A25 and
    // comes out with alpha 0, while index 7 and the default grey 9 stay opaque.
    BYTES file = make_pcx(2, 1, 4, data, {{200, 0x8B9A25}, {7, 0x123456}});
    MEMORY_DEVICE device(file);
    IMAGE image;
    ASSERT_TRUE(image.read_pcx(&device));
    EXPECT_TRUE(same_pixels(image, {0xFF123456, 0xFF123456, 0xFF123456, 0xFF123456, 0xFF090909, 0x008B9A25}));
}

TEST_F(ImageLoad, BadPcxFilesFail) {
    BYTES data = {1, 2, 3, 4, 5, 6};
    // With width 3, height 2 and 3 bytes per line, the 6 data bytes are exactly enough, so 4 bytes
    // run out. A trailing 0xC2 starts a run of 2 with no value byte in the data. A width of 3
    // needs more than 2 bytes per line. xmax 40000 makes the width 40001. 8001 x 8000 pixels
    // cannot come from 100 bytes. 500 bytes is less than the 128-byte header plus the marker and
    // the 768-byte palette.
    struct CASE {
        const char* what;
        BYTES file;
    } cases[] = {
        {"palette marker not 12", make_pcx(2, 1, 3, data, {}, 10, 11)},
        {"manufacturer not 10", make_pcx(2, 1, 3, data, {}, 9)},
        {"data ends early", make_pcx(2, 1, 3, BYTES{1, 2, 3, 4})},
        {"run value missing", make_pcx(2, 1, 3, BYTES{1, 2, 3, 4, 5, 0xC2})},
        {"rows shorter than the width", make_pcx(2, 1, 2, data)},
        {"too wide", make_pcx(40000, 0, 40000, data)},
        {"more pixels than the data can hold", make_pcx(8000, 7999, 8001, BYTES(100, 0xFF))},
        {"shorter than header and palette", BYTES(500, 10)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        MEMORY_DEVICE device(c.file);
        IMAGE image;
        EXPECT_FALSE(image.read_pcx(&device));
    }
}

TEST_F(ImageLoad, PcxWrittenByTheWriterReadsBack) {
    IMAGE source;
    // make_position_image gives each pixel a colour from its coordinates, so any misplaced pixel
    // shows up after the round trip.
    make_position_image(source, 5, 3);
    MEMORY_DEVICE out;
    ASSERT_TRUE(image_write_pcx(source, &out));
    MEMORY_DEVICE in(out.bytes);
    IMAGE image;
    ASSERT_TRUE(image.read_pcx(&in));
    EXPECT_EQ(all_pixels(image), all_pixels(source));
}

// The decoder is picked by the suffix, then by the suffix trials, then by
// trying every decoder on the bare name.
TEST_F(ImageLoad, LoadFindsTheDecoderByNameSuffixAndContent) {
    // Logo.PNG and logo.png differ only in case. Asking for "logo" must return the 0x11 picture
    // from logo.png.
    put("Logo.PNG", rgba_png_2x2());
    put("pic.jpg", rgba_png_2x2());        // a PNG under a JPEG name
    put("logo.png", make_png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x11}}));
    put("photo.jpg", make_jpeg(4, 4, 1, [](INT_U32, INT_U32, int) { return static_cast<unsigned char>(0x80); }));
    put("noext", make_png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x22}}));
    // Lets "x.jpg" be found only by appending a suffix to a name that already ends in one.
    put("x.jpg.png", make_png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x33}}));
    IMAGE pcx_source;
    make_image(pcx_source, 2, 1, 0xFF0A0B0C);
    MEMORY_DEVICE pcx;
    image_write_pcx(pcx_source, &pcx);
    put("paint.pcx", pcx.bytes);

    IMAGE image;
    ASSERT_TRUE(image.load(&folder, "Logo.PNG", -1, -1));
    EXPECT_TRUE(same_pixels(image, {P0, P1, P2, P3}));
    // Decoded as PNG although the name ends in .jpg, so the file's contents decide when the
    // suffix's decoder fails.
    ASSERT_TRUE(image.load(&folder, "pic.jpg", -1, -1));
    EXPECT_TRUE(same_pixels(image, {P0, P1, P2, P3}));
    ASSERT_TRUE(image.load(&folder, "logo", -1, -1));
    EXPECT_TRUE(same_pixels(image, {0xFF111111}));
    // photo.jpg is flat 0x80 grey, and a tolerance of 2 covers the JPEG rounding.
    ASSERT_TRUE(image.load(&folder, "photo", -1, -1));
    EXPECT_TRUE(near(pixel(image, 1, 1), 0xFF808080, 2));
    ASSERT_TRUE(image.load(&folder, "noext", -1, -1));
    EXPECT_TRUE(same_pixels(image, {0xFF222222}));
    ASSERT_TRUE(image.load(&folder, "paint", -1, -1));
    EXPECT_TRUE(same_pixels(image, {0xFF0A0B0C, 0xFF0A0B0C}));
    // A missing x.jpg is tried as x.jpg.png.
    ASSERT_TRUE(image.load(&folder, "x.jpg", -1, -1));
    EXPECT_TRUE(same_pixels(image, {0xFF333333}));

    EXPECT_FALSE(image.load(&folder, "missing", -1, -1));
    EXPECT_FALSE(image.load(&folder, "", -1, -1));
    EXPECT_FALSE(image.load(&folder, nullptr, -1, -1));
    // Bytes that no decoder accepts still fail, even under a matching suffix.
    put("junk.png", BYTES(100, 7));
    EXPECT_FALSE(image.load(&folder, "junk.png", -1, -1));
}

TEST_F(ImageLoad, LoadScalesAndReadsRawFiles) {
    IMAGE source;
    make_image(source, 3, 2, 0xFF00FF00);
    // put_to_data_device writes the pixels in the raw form that load reads back for a .raw name.
    DATA_FILE* f = data_file_open(&folder, "green.raw", DATA_FILE_WRITE, DATA_FILE_ORDER_BYTE, false);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(source.put_to_data_device(*f));
    data_file_close(&f);

    IMAGE image;
    ASSERT_TRUE(image.load(&folder, "green.raw", -1, -1));
    EXPECT_TRUE(same_pixels(image, std::vector<COLOUR>(6, 0xFF00FF00)));
    // The same file is found without its suffix and scaled from 3 x 2 to 6 x 4. Flat green stays
    // green under any filter.
    ASSERT_TRUE(image.load(&folder, "green", 6, 4));
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(pixel(image, 5, 3), 0xFF00FF00u);
}

// Names whose suffixed form does not fit the 256-byte name buffer are
// refused instead of overflowing it.
TEST_F(ImageLoad, OverlongNamesAreNotSuffixed) {
    // IMAGE_FILE_NAME_SIZE - 5 characters plus ".png" is one byte short of the buffer, which
    // leaves room for the terminator. At SIZE - 4 characters the terminator no longer fits.
    std::string longest(IMAGE_FILE_NAME_SIZE - 5, 'n');
    put(longest + ".png", rgba_png_2x2());
    IMAGE image;
    EXPECT_TRUE(image.load(&folder, longest.c_str(), -1, -1));
    for (size_t n : {static_cast<size_t>(IMAGE_FILE_NAME_SIZE - 4), static_cast<size_t>(4000)}) {
        std::string name(n, 'n');
        EXPECT_FALSE(image.load(&folder, name.c_str(), -1, -1)) << n;
    }
    // The format is longer than the buffer before any number is printed, so the strip loads
    // nothing and the width stays 0.
    std::string format(IMAGE_FILE_NAME_SIZE, 'f');
    format += "%d";
    image_load_strip(&image, &folder, format.c_str(), 1, 3);
    EXPECT_EQ(image.width, 0);
}

TEST_F(ImageLoad, StripLaysPicturesSideBySideFromTheRight) {
    put("s1.png", make_png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x01}}));
    put("s2.png", make_png(2, 2, PNG_COLOR_TYPE_GRAY, 8, {{0x02, 0x02}, {0x02, 0x02}}));
    put("s3.png", make_png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x03}}));
    // _ is the 0 left where a shorter picture does not reach. Pictures line up on the top row.
    const COLOUR a = 0xFF010101, b = 0xFF020202, c = 0xFF030303, _ = 0;
    IMAGE strip;
    // The open series from 1 (end -1) reads s1 to s3 and stops at the missing s4. The strip is 1 +
    // 2 + 1 = 4 wide and as tall as the tallest picture, 2.
    image_load_strip(&strip, &folder, "s%d.png", 1, -1);
    EXPECT_TRUE(same_pixels(strip, {a, b, b, c, _, b, b, _}));
    // A closed series passes over a gap; an open one stops at it.
    image_load_strip(&strip, &folder, "s%d.png", 2, 5);
    EXPECT_TRUE(same_pixels(strip, {b, b, c, b, b, _}));
    // An open series whose first file is missing loads nothing, and so does a range whose end
    // comes before its start.
    image_load_strip(&strip, &folder, "s%d.png", 0, -1);
    EXPECT_EQ(strip.width, 0);
    image_load_strip(&strip, &folder, "s%d.png", 3, 2);
    EXPECT_EQ(strip.width, 0);
}

TEST_F(ImageLoad, ImageCacheLoadsThroughTheFileLoader) {
    put("cached.png", rgba_png_2x2());
    IMAGE_CACHE cache;
    IMAGE* image = cache.get(&folder, "cached.png", -1, -1, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(same_pixels(*image, {P0, P1, P2, P3}));
    // A second request at 4 x 4 returns a scaled entry, while original_width still reports the
    // file's 2 pixels.
    IMAGE* big = cache.get(&folder, "cached.png", 4, 4, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->width, 4);
    EXPECT_EQ(cache.original_width(big), 2);
}
