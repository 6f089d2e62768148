/*
 * Writes an IMAGE of 32-bit pixels, with red in bits 16–23, green in 8–15, blue in 0–7 and alpha
 * in 24–31, as PCX, JPEG, PNG or a C source array. PCX goes through a DATA_DEVICE one value at a
 * time and builds an 8-bit palette as it encodes. JPEG and PNG take the raw FILE* of an
 * uncompressed DATA_FILE from hand_out_stream and let libjpeg or libpng write to it, catching each
 * library's fatal errors with setjmp. The C array is printed as text through a TEXT_FILE. Each
 * writer returns false on failure; PCX copies its result into device->error, and JPEG and PNG set
 * file->error when the library step fails.
 */
#include "graphics/raw_image.h"

#include "foundation/data_file.h"
#include "foundation/text_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// Text for the PNG Author and Website chunks; either may be set to null, and an empty text is then
// written.
const char* png_text_author = "Made with the V.E.X.O. Development Libraries";
const char* png_text_website = "https://www.example.org/vexo/";

namespace {

// --- PCX ---

const INT_S32 PCX_PALETTE_LIMIT = 255;

// Finds or adds the colour; palette full: index 0.
INT_U8 pcx_index(INT_U32 rgb, INT_U32* palette, INT_S32& used) {
    // Linear search, so each pixel costs up to used comparisons.
    for (INT_S32 i = 0; i < used; ++i)
        if (palette[i] == rgb) return static_cast<INT_U8>(i);
    // The limit is 255, not 256, so slot 255 is never filled and is written as zeros in the
    // trailing palette.
    if (used < PCX_PALETTE_LIMIT) {
        palette[used] = rgb;
        return static_cast<INT_U8>(used++);
    }
    return 0;
}

// --- JPEG ---

// libjpeg's fatal errors come back here instead of ending the process. The
// jump target lives with each compressor, so writers never share one.
struct JPEG_ERROR_TRAP {
    // Must stay the first member, because jpeg_trap_exit turns libjpeg's err pointer back into the
    // whole trap.
    jpeg_error_mgr manager;
    jmp_buf target;
};

// Installed as error_exit, which libjpeg expects never to return; it jumps back to the setjmp in
// jpeg_compress_image, which destroys the compressor and returns false.
void jpeg_trap_exit(j_common_ptr info) {
    JPEG_ERROR_TRAP* trap = reinterpret_cast<JPEG_ERROR_TRAP*>(info->err);
    longjmp(trap->target, 1);
}

// Kept apart from any C++ object with a destructor: a longjmp out of
// libjpeg must not skip one.
bool jpeg_compress_image(const IMAGE& image, FILE* stream, INT_U8 quality, bool progressive) {
    jpeg_compress_struct info;
    JPEG_ERROR_TRAP trap;
    // Zeroed so that the failure path's jpeg_destroy_compress works on a known struct even when
    // the error comes early.
    memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpeg_trap_exit;
    // setjmp returns 0 on the first pass and 1 when jpeg_trap_exit jumps back.
    if (setjmp(trap.target)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, stream);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);

    // One scanline of width * 3 samples from libjpeg's image pool, refilled for each row and
    // released by jpeg_destroy_compress.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(image.width) * 3, 1);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // stride counts pixels, not bytes; the 64-bit product keeps row * stride from overflowing
        // 32 bits.
        const INT_U32* p = image.pixels + static_cast<INT_S64>(info.next_scanline) * image.stride;
        JSAMPLE* out = row[0];
        for (INT_S32 i = 0; i < image.width; ++i) {
            // Alpha is dropped, so 0x80FF8040 becomes the samples FF, 80, 40 for red, green and
            // blue.
            INT_U32 v = p[i];
            *out++ = static_cast<JSAMPLE>(v >> 16);
            *out++ = static_cast<JSAMPLE>(v >> 8);
            *out++ = static_cast<JSAMPLE>(v);
        }
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// --- PNG ---

bool png_write_rows(const IMAGE& image, FILE* stream, png_bytep* rows) {
    // The caller allocates rows, at least image.height entries, so a longjmp out of libpng cannot
    // leak it; any failure destroys libpng's structs here and returns false.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng jumps here on an error in any of the calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    // 8 bits per channel, RGBA, no interlacing.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_8 bits;
    bits.red = bits.green = bits.blue = bits.alpha = 8;
    bits.gray = 0;
    png_set_sBIT(png, info, &bits);
    png_text text[2];
    memset(text, 0, sizeof text);
    text[0].compression = PNG_TEXT_COMPRESSION_NONE;
    text[0].key = const_cast<char*>("Author");
    text[0].text = const_cast<char*>(png_text_author ? png_text_author : "");
    text[1].compression = PNG_TEXT_COMPRESSION_NONE;
    text[1].key = const_cast<char*>("Website");
    text[1].text = const_cast<char*>(png_text_website ? png_text_website : "");
    png_set_text(png, info, text, 2);
    png_write_info(png, info);
    // Pixels lie in memory as B, G, R, A.
    png_set_bgr(png);
    // Rows point straight into the image memory, so nothing is copied.
    for (INT_S32 r = 0; r < image.height; ++r)
        rows[r] = reinterpret_cast<png_bytep>(image.pixels + static_cast<INT_S64>(r) * image.stride);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The stream of an open data file, positioned where the file's logical
// position is, for a library that writes to it directly.
FILE* hand_out_stream(DATA_FILE* file) {
    // Compressed files are refused because the libraries write raw bytes to the FILE*.
    if (!file || !file->file || file->gzip) return nullptr;
    // Buffered bytes must reach the stream first, or the library's output would land before them.
    if (!file->flush()) return nullptr;
    file->handed_out = 1;
    return file->file;
}

} // namespace

// Every write is attempted even after one fails, and failures are collected in ok. The output is a
// 128-byte header, run-length rows with one palette index per pixel, then the palette.
bool image_write_pcx(const IMAGE& image, DATA_DEVICE* device) {
    if (!device) return false;
    bool ok = true;
    auto put8 = [&](INT_U8 v) { ok = device->write_uint8(v) && ok; };
    auto put16 = [&](INT_U16 v) { ok = device->write_uint16(v) && ok; };
    auto zeros = [&](INT_S32 n) {
        INT_U8 z[58] = {0};
        ok = device->write(z, n) == n && ok;
    };
    // Negative sizes become 0; with a null pixel pointer no rows are written, but the header and
    // palette still are.
    INT_S16 w = image.width > 0 ? image.width : 0;
    INT_S16 h = image.height > 0 ? image.height : 0;

    // The header adds up to 128 bytes: four single bytes, six 16-bit values, a 48-byte zero
    // palette, two bytes, two more 16-bit values and 58 bytes of padding.
    put8(10);
    put8(5);
    put8(1);
    put8(8);
    put16(0);
    put16(0);
    put16(static_cast<INT_U16>(w - 1));
    put16(static_cast<INT_U16>(h - 1));
    put16(static_cast<INT_U16>(w));
    put16(static_cast<INT_U16>(h));
    zeros(48);
    put8(0);
    put8(1);
    put16(static_cast<INT_U16>(w));
    put16(1);
    zeros(58);

    INT_U32 palette[256] = {0};
    INT_S32 used = 0;
    // Each pixel takes at most two bytes, an escape and an index.
    std::vector<INT_U8> line(static_cast<size_t>(w) * 2 + 1);
    for (INT_S32 row = 0; row < h && image.pixels; ++row) {
        const INT_U32* p = image.pixels + static_cast<INT_S64>(row) * image.stride;
        size_t n = 0;
        for (INT_S32 i = 0; i < w; ++i) {
            // Alpha is masked off, so colours that differ only in alpha share an entry.
            INT_U8 index = pcx_index(p[i] & 0x00FFFFFFu, palette, used);
            // A byte with both top bits set would read as a run count.
            if (index >= 64) line[n++] = 0xC1;
            line[n++] = index;
        }
        if (n > 0) ok = device->write(line.data(), static_cast<INT_S32>(n)) == static_cast<INT_S32>(n) && ok;
    }

    // Marker 12, then 256 red, green, blue triples, 769 bytes in all; unused entries stay zero.
    INT_U8 tail[1 + 256 * 3];
    tail[0] = 12;
    for (INT_S32 i = 0; i < 256; ++i) {
        tail[1 + i * 3] = static_cast<INT_U8>(palette[i] >> 16);
        tail[2 + i * 3] = static_cast<INT_U8>(palette[i] >> 8);
        tail[3 + i * 3] = static_cast<INT_U8>(palette[i]);
    }
    ok = device->write(tail, sizeof tail) == static_cast<INT_S32>(sizeof tail) && ok;
    device->error = !ok;
    return ok;
}

// Quality above 100 and empty images are refused before the file is touched; a null or unusable
// file also gives false.
bool image_write_jpeg(const IMAGE& image, DATA_FILE* file, INT_U8 quality, bool progressive) {
    if (quality > 100) return false;
    if (image.width <= 0 || image.height <= 0 || !image.pixels) return false;
    FILE* stream = hand_out_stream(file);
    if (!stream) return false;
    bool ok = jpeg_compress_image(image, stream, quality, progressive);
    if (!ok) file->error = 1;
    return ok;
}

bool image_write_png(const IMAGE& image, DATA_FILE* file) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels) return false;
    // nothrow new turns an allocation failure into a false return; the array is freed below
    // whether or not libpng succeeded.
    png_bytep* rows = new (std::nothrow) png_bytep[static_cast<size_t>(image.height)];
    if (!rows) return false;
    FILE* stream = hand_out_stream(file);
    // A null stream short-circuits, so a missing, gzip or unflushable file gives false without
    // calling libpng.
    bool ok = stream && png_write_rows(image, stream, rows);
    delete[] rows;
    if (!ok && file) file->error = 1;
    return ok;
}

// Five header bytes, 1 and then width and height as big-endian 16-bit values, followed by each
// pixel's four bytes from the low byte up. The declared size is w * h * 4 + 5; a 2 by 3 image
// gives 29. file->error is not touched.
bool image_write_c_array(const IMAGE& image, TEXT_FILE* file, const char* array_name) {
    if (!file) return false;
    INT_S16 w = image.width > 0 ? image.width : 0;
    // A null pixel pointer is written as height 0, which leaves only the header.
    INT_S16 h = image.height > 0 && image.pixels ? image.height : 0;
    long size = static_cast<long>(w) * h * 4 + 5;
    bool ok = file->printf("static INT_U8 %s[%ld] =\n", array_name ? array_name : "image", size);
    ok = file->write_string("{\n") && ok;
    char item[32];
    std::string text = "\t";
    INT_U8 header[5] = {1, static_cast<INT_U8>(static_cast<INT_U16>(w) >> 8), static_cast<INT_U8>(w),
                        static_cast<INT_U8>(static_cast<INT_U16>(h) >> 8), static_cast<INT_U8>(h)};
    for (INT_S32 i = 0; i < 5; ++i) {
        snprintf(item, sizeof item, "0x%02X", header[i]);
        text += item;
        // The last header byte gets no comma when no pixel rows follow.
        if (i < 4 || h > 0) text += ",";
    }
    text += "\n";
    ok = file->write_string(text.c_str()) && ok;
    for (INT_S32 row = 0; row < h; ++row) {
        const INT_U32* p = image.pixels + static_cast<INT_S64>(row) * image.stride;
        text = "\t";
        for (INT_S32 i = 0; i < w; ++i) {
            INT_U32 v = p[i];
            snprintf(item, sizeof item, "0x%02X,0x%02X,0x%02X,0x%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF,
                     v >> 24);
            text += item;
            // Every pixel but the last one of the last row is followed by a comma.
            if (i < w - 1 || row < h - 1) text += ",";
        }
        text += "\n";
        ok = file->write_string(text.c_str()) && ok;
    }
    ok = file->write_string("};\n") && ok;
    return ok;
}
