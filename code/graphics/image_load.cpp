/*
 * Decodes PNG, JPEG, PCX and raw image files, and JPEG data held in memory, into an IMAGE's
 * pixels. IMAGE::load picks the decoder: first the one its suffix names, then the name with each
 * suffix added, then the bare name through every decoder; it then scales the result to the
 * requested size. decode_file opens the file and hands its DATA_DEVICE to one reader, and each
 * reader sizes the image through the limit checks and prepare before writing a row. libpng and
 * libjpeg report failures by longjmp back into png_decode or jpeg_decode, which release what they
 * hold and return false.
 */
#include "graphics/image_file.h"

#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "graphics/raw_image.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace {

enum DECODER : INT_U8 { DECODE_PNG, DECODE_JPEG, DECODE_PCX, DECODE_RAW };

// The size every reader allocates, refused unless it is usable. A fixed
// buffer of another size would take rows it cannot hold.
bool prepare(IMAGE* image, INT_S64 w, INT_S64 h) {
    // Passing image_file_size_ok first keeps w and h within 1..32767, so the casts to INT_S16
    // cannot wrap.
    if (!image_file_size_ok(w, h)) return false;
    image->set_size(static_cast<INT_S16>(w), static_cast<INT_S16>(h));
    return image->pixels && image->width == w && image->height == h;
}

bool decode_file(IMAGE* image, FOLDER* folder, const char* name, DECODER decoder, INT_S16 w, INT_S16 h) {
    // Raw files are opened by load_raw itself with its byte-order flag. The other formats share
    // one read-only DATA_FILE, which is closed on every path once the reader returns.
    if (decoder == DECODE_RAW) return image->load_raw(folder, name);
    DATA_FILE* file = data_file_open(folder, name, DATA_FILE_READ, 0, false);
    if (!file) return false;
    bool ok = false;
    switch (decoder) {
    case DECODE_PNG: ok = image->read_png(file); break;
    case DECODE_JPEG: ok = image->read_jpeg(file, w, h); break;
    // Any other decoder value reaches the PCX reader.
    default: ok = image->read_pcx(file); break;
    }
    data_file_close(&file);
    return ok;
}

// --- PNG ---

void png_read_device(png_structp png, png_bytep data, png_size_t length) {
    DATA_DEVICE* device = static_cast<DATA_DEVICE*>(png_get_io_ptr(png));
    // A length above INT32 max is refused before the cast, and a short read counts as a libpng
    // error; png_quiet_error turns that error into a jump back to png_decode's setjmp.
    if (length > 0x7FFFFFFF || device->read(data, static_cast<INT_S32>(length)) != static_cast<INT_S32>(length))
        png_error(png, "file ends early");
}

// Failures are results: nothing is printed, the jump returns to the reader.
void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet_warning(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors: libpng's errors longjmp here.
bool png_decode(IMAGE* image, DATA_DEVICE* device) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // It is volatile so the value set after setjmp is still valid in the error branch, and free of
    // null does nothing when the error comes before the allocation.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, device, png_read_device);
    // read_png has already read and checked the first 4 signature bytes, so libpng is told not to
    // expect them.
    png_set_sig_bytes(png, 4);
    // libpng refuses larger sides on its own; the check below adds the pixel budget.
    png_set_user_limits(png, IMAGE_FILE_MAX_SIDE, IMAGE_FILE_MAX_SIDE);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour_type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour_type, nullptr, nullptr, nullptr);
    if (!image_file_size_ok(w, h)) png_error(png, "size");

    // 16-bit samples are cut to 8 bits, and samples packed below a byte are spread to one byte
    // each.
    png_set_strip_16(png);
    png_set_packing(png);
    // Palette and grey pictures become RGB, so every row ends up 4 bytes a
    // pixel whatever the file holds.
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (!(colour_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    // The gamma defaults to 0.45455, and a stored gAMA value replaces it only when the file has no
    // sRGB chunk; the screen gamma is 2.2.
    double file_gamma = 0.45455;
    int intent = 0;
    double stored_gamma = 0;
    if (!png_get_sRGB(png, info, &intent) && png_get_gAMA(png, info, &stored_gamma) && stored_gamma > 0)
        file_gamma = stored_gamma;
    png_set_gamma(png, 2.2, file_gamma);
    // Bytes come out as B, G, R with a 0xFF filler after them for pictures that have no alpha, so
    // such pixels are opaque and match the stored pixel order on a little-endian machine.
    png_set_swap(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // Any mix of transforms that does not end at 4 bytes per pixel is refused, since rows are read
    // straight into the image.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "row size");

    // From prepare on, the image has its new size, so a later failure leaves its rows only partly
    // read.
    if (!prepare(image, w, h)) png_error(png, "size");
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * h));
    if (!rows) png_error(png, "memory");
    // Each row pointer is the start of an image row, stride pixels after the one before.
    for (png_uint_32 r = 0; r < h; ++r)
        rows[r] = reinterpret_cast<png_bytep>(image->pixels + static_cast<INT_S64>(r) * image->stride);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// --- JPEG ---

// libjpeg's fatal errors come back to the decoder that met them; each
// decompressor has its own jump target, so decoders never share one.
struct JPEG_TRAP {
    // The manager must stay the first member, because jpeg_trap_exit casts info->err back to the
    // whole JPEG_TRAP.
    jpeg_error_mgr manager;
    jmp_buf target;
};

// Replaces libjpeg's default error exit, which ends the program, so that a fatal error becomes a
// false return from jpeg_decode.
void jpeg_trap_exit(j_common_ptr info) { longjmp(reinterpret_cast<JPEG_TRAP*>(info->err)->target, 1); }

const INT_S32 JPEG_SOURCE_CHUNK = 65536;

struct DEVICE_SOURCE {
    // pub is the first member so that info->src can be cast back to DEVICE_SOURCE.
    jpeg_source_mgr pub;
    DATA_DEVICE* device;
    JOCTET* buffer;
};

// Two bytes that read as end of image, fed in wherever the data runs out.
const JOCTET jpeg_end_marker[2] = {0xFF, JPEG_EOI};

void source_init(j_decompress_ptr) {}
void source_term(j_decompress_ptr) {}

boolean device_source_fill(j_decompress_ptr info) {
    DEVICE_SOURCE* src = reinterpret_cast<DEVICE_SOURCE*>(info->src);
    // Reads up to 64 KiB per refill. It never suspends: it always returns TRUE with at least two
    // bytes ready.
    INT_S32 n = src->device->read(src->buffer, JPEG_SOURCE_CHUNK);
    if (n <= 0) {
        // A file that ends early ends the picture there.
        WARNMS(info, JWRN_JPEG_EOF);
        src->buffer[0] = jpeg_end_marker[0];
        src->buffer[1] = jpeg_end_marker[1];
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

void device_source_skip(j_decompress_ptr info, long count) {
    jpeg_source_mgr* src = info->src;
    if (count <= 0) return;
    // Skips across as many refills as needed. Each refill yields at least two bytes, so the loop
    // ends even on a device that has run dry.
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        src->fill_input_buffer(info);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void install_device_source(j_decompress_ptr info, void* device) {
    // The manager and its buffer both come from the permanent pool, so jpeg_destroy_decompress
    // frees them and they need no release of their own.
    DEVICE_SOURCE* src = static_cast<DEVICE_SOURCE*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(DEVICE_SOURCE)));
    src->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info),
                                                                  JPOOL_PERMANENT, JPEG_SOURCE_CHUNK));
    src->device = static_cast<DATA_DEVICE*>(device);
    src->pub.init_source = source_init;
    src->pub.fill_input_buffer = device_source_fill;
    src->pub.skip_input_data = device_source_skip;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = source_term;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    info->src = &src->pub;
}

// The memory source: the bytes in place, then an end-of-image marker.
boolean memory_source_fill(j_decompress_ptr info) {
    // Reached only when all the in-memory bytes are used up without an end marker: it warns, then
    // supplies the marker, so decoding finishes with what it has.
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = jpeg_end_marker;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void memory_source_skip(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    // Skipping to or past the end lands on the end marker instead.
    if (count < static_cast<long>(info->src->bytes_in_buffer)) {
        info->src->next_input_byte += count;
        info->src->bytes_in_buffer -= static_cast<size_t>(count);
    } else {
        memory_source_fill(info);
    }
}

struct MEMORY_SOURCE_ARGS {
    const INT_U8* buffer;
    INT_S32 length;
};

void install_memory_source(j_decompress_ptr info, void* args) {
    MEMORY_SOURCE_ARGS* a = static_cast<MEMORY_SOURCE_ARGS*>(args);
    // The caller's buffer is read in place, not copied, so it must outlive the decode.
    if (!info->src)
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    info->client_data = nullptr;
    info->src->init_source = source_init;
    info->src->fill_input_buffer = memory_source_fill;
    info->src->skip_input_data = memory_source_skip;
    info->src->resync_to_restart = jpeg_resync_to_restart;
    info->src->term_source = source_term;
    info->src->next_input_byte = a->buffer;
    info->src->bytes_in_buffer = static_cast<size_t>(a->length);
}

// Target index of source index k when S source lines spread over T.
inline INT_S32 resample_target(INT_S32 k, INT_S32 s, INT_S32 t) {
    // Maps index 0 to 0 and s - 1 to t - 1, in 64-bit arithmetic. Worked for s 5 and t 3: k 0..4
    // give 0, 0, 1, 1, 2; for s 3 and t 5: 0, 2, 4. A single source line maps to 0.
    if (s <= 1) return 0;
    return static_cast<INT_S32>(static_cast<INT_U64>(k) * static_cast<INT_U64>(t - 1) / static_cast<INT_U64>(s - 1));
}

// One decoded sample row into a target row through the column map.
void convert_row(INT_U32* out, const JSAMPLE* in, INT_S32 components, bool inverted_cmyk, const INT_S32* columns,
                 INT_S32 target_width) {
    for (INT_S32 j = 0; j < target_width; ++j) {
        // columns[j] is the source column for target column j. components is 3, 4 or 1, following
        // the output colour space that jpeg_decode chose.
        const JSAMPLE* p = in + static_cast<INT_S64>(columns[j]) * components;
        INT_U32 r, g, b;
        if (components == 3) {
            r = p[0];
            g = p[1];
            b = p[2];
        } else if (components == 4) {
            // CMYK; Adobe's files store the inks inverted.
            INT_U32 c = p[0], m = p[1], yy = p[2], k = p[3];
            if (!inverted_cmyk) {
                c = 255 - c;
                m = 255 - m;
                yy = 255 - yy;
                k = 255 - k;
            }
            // Worked: with c at 255 after any inversion and k at 255, r is 255 * 255 / 255 = 255;
            // a k of 0 makes every channel 0.
            r = c * k / 255;
            g = m * k / 255;
            b = yy * k / 255;
        } else {
            r = g = b = p[0];
        }
        // Opaque alpha in the top byte with R, G, B below it, the same word the direct path
        // writes.
        out[j] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

// The stored pixel order as the library names it: bytes B, G, R, A in
// memory on a little-endian machine.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
const J_COLOR_SPACE stored_order = JCS_EXT_ARGB;
#else
const J_COLOR_SPACE stored_order = JCS_EXT_BGRA;
#endif

// At the file's own size the library writes opaque pixels of the stored
// order straight into the image's rows: the same colour conversion as RGB
// output, without a row copy. Called after a successful prepare; errors
// still longjmp to jpeg_decode's target.
bool jpeg_decode_direct(j_decompress_ptr info, IMAGE* image) {
    // This replaces the output colour space chosen in jpeg_decode, so each scanline comes out as
    // finished pixels.
    info->out_color_space = stored_order;
    jpeg_start_decompress(info);
    const INT_S64 stride = image->stride;
    const JDIMENSION height = info->output_height;
    JSAMPROW rows[16];
    while (info->output_scanline < height) {
        // Up to 16 rows per call, each pointer the start of an image row.
        JDIMENSION first = info->output_scanline, n = height - first < 16 ? height - first : 16;
        for (JDIMENSION r = 0; r < n; ++r) rows[r] = reinterpret_cast<JSAMPROW>(image->pixels + (first + r) * stride);
        // A call that reads no rows ends the loop rather than repeating.
        if (jpeg_read_scanlines(info, rows, n) == 0) break;
    }
    jpeg_finish_decompress(info);
    // The decompressor is destroyed here, so jpeg_decode returns as soon as this does.
    jpeg_destroy_decompress(info);
    return true;
}

// Kept free of C++ objects with destructors: libjpeg's errors longjmp here.
bool jpeg_decode(IMAGE* image, INT_S16 want_width, INT_S16 want_height, void (*install)(j_decompress_ptr, void*),
                 void* source) {
    jpeg_decompress_struct info;
    JPEG_TRAP trap;
    // Zeroed so that the trap branch can call jpeg_destroy_decompress even when an error comes
    // before jpeg_create_decompress completes.
    memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpeg_trap_exit;
    if (setjmp(trap.target)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    install(&info, source);
    jpeg_read_header(&info, TRUE);
    // Grey stays grey, and both CMYK and YCCK files decode to CMYK, which convert_row turns into
    // RGB; everything else is asked for as RGB.
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: info.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: info.out_color_space = JCS_CMYK; break;
    default: info.out_color_space = JCS_RGB; break;
    }
    jpeg_calc_output_dimensions(&info);
    INT_S32 sw = static_cast<INT_S32>(info.output_width), sh = static_cast<INT_S32>(info.output_height);
    // A requested side of 0 or less means the source's own side, so -1 keeps that dimension.
    INT_S32 tw = want_width > 0 ? want_width : sw, th = want_height > 0 ? want_height : sh;
    // Both the decoded size and the target size must pass the limits before any pixel is read.
    if (sw <= 0 || sh <= 0 || !image_file_size_ok(sw, sh) || !prepare(image, tw, th)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // CMYK output always takes the row-by-row path, because its conversion to RGB happens in
    // convert_row.
    if (tw == sw && th == sh && info.out_color_space != JCS_CMYK) return jpeg_decode_direct(&info, image);
    INT_S32 components = info.output_components;
    // saw_Adobe_marker selects the inverted CMYK reading in convert_row.
    bool inverted = info.saw_Adobe_marker != 0;
    j_common_ptr common = reinterpret_cast<j_common_ptr>(&info);
    // The row buffer and the column map come from the image pool and are freed with the
    // decompressor.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(common, JPOOL_IMAGE, static_cast<JDIMENSION>(sw * components), 1);
    INT_S32* columns = static_cast<INT_S32*>(
        (*info.mem->alloc_large)(common, JPOOL_IMAGE, sizeof(INT_S32) * static_cast<size_t>(tw)));
    // Each target column takes the first source column that maps to it;
    // columns that none maps to (enlarging) repeat their left neighbour.
    INT_S32 last = -1;
    // Worked for sw 3 and tw 5: the targets are 0, 2, 4, giving columns 0, 0, 1, 1, 2; for sw 5
    // and tw 3 the columns are 0, 2, 4.
    for (INT_S32 k = 0; k < sw; ++k) {
        INT_S32 t = resample_target(k, sw, tw);
        if (t <= last) continue;
        for (INT_S32 j = last + 1; j < t; ++j) columns[j] = columns[last];
        columns[t] = k;
        last = t;
    }
    // Only a one-column source leaves target columns after last: with sw 1, every column repeats
    // column 0.
    for (INT_S32 j = last + 1; j < tw; ++j) columns[j] = columns[last];

    jpeg_start_decompress(&info);
    const INT_S64 stride = image->stride;
    INT_U32* pixels = image->pixels;
    last = -1;
    // Every source row has to be read in order, even those dropped when shrinking. A target row
    // takes the first source row mapped to it, and skipped target rows copy the row above.
    for (INT_S32 k = 0; k < sh && info.output_scanline < info.output_height; ++k) {
        jpeg_read_scanlines(&info, row, 1);
        INT_S32 t = resample_target(k, sh, th);
        if (t <= last) continue;
        for (INT_S32 r = last + 1; r < t; ++r)
            memcpy(pixels + r * stride, pixels + last * stride, sizeof(INT_U32) * static_cast<size_t>(tw));
        convert_row(pixels + t * stride, row[0], components, inverted, columns, tw);
        last = t;
    }
    // As with the columns, only a one-row source leaves rows to copy here; last >= 0 guards
    // against a decode that produced no row.
    for (INT_S32 r = last + 1; r < th && last >= 0; ++r)
        memcpy(pixels + r * stride, pixels + last * stride, sizeof(INT_U32) * static_cast<size_t>(tw));
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// --- PCX ---

// Buffered bytes of the picture data, which ends where the palette begins.
struct PCX_READER {
    DATA_DEVICE* device;
    // left counts the picture-data bytes not yet fetched, so reading stops where the palette
    // begins.
    INT_S64 left;
    INT_U8 buffer[65536];
    INT_S32 at = 0;
    INT_S32 fill = 0;

    // Returns false at the end of the picture data or when the device delivers nothing.
    bool next(INT_U8& value) {
        if (at == fill) {
            if (left <= 0) return false;
            INT_S32 want = left < static_cast<INT_S64>(sizeof buffer) ? static_cast<INT_S32>(left)
                                                                       : static_cast<INT_S32>(sizeof buffer);
            fill = device->read(buffer, want);
            at = 0;
            if (fill <= 0) {
                fill = 0;
                return false;
            }
            left -= fill;
        }
        value = buffer[at++];
        return true;
    }
};

} // namespace

bool image_file_size_ok(INT_S64 w, INT_S64 h) {
    // The product is taken in 64 bits. Worked: 8192 x 8192 = 67,108,864 pixels is exactly the
    // budget and passes; 32767 x 32767 passes the side checks but fails the budget.
    return w >= 1 && h >= 1 && w <= IMAGE_FILE_MAX_SIDE && h <= IMAGE_FILE_MAX_SIDE &&
           w * h <= IMAGE_FILE_PIXEL_BUDGET;
}

bool image_file_load(IMAGE* image, FOLDER* folder, const char* name, INT_S16 width, INT_S16 height) {
    return image && image->load(folder, name, width, height);
}

bool IMAGE::load(FOLDER* folder, const char* name, INT_S16 want_width, INT_S16 want_height) {
    // A null or empty name fails at once; a null folder is replaced by a default-constructed
    // FOLDER.
    if (!name || !name[0]) return false;
    FOLDER app;
    if (!folder) folder = &app;
    size_t n = strlen(name);
    bool loaded = false;

    // The decoder that the suffix names.
    if (n > 4 && name[n - 4] == '.') {
        static const struct {
            const char* suffix;
            DECODER decoder;
        } typed[] = {{"png", DECODE_PNG}, {"pcx", DECODE_PCX}, {"jpg", DECODE_JPEG}, {"raw", DECODE_RAW}};
        for (const auto& t : typed) {
            if (strcasecmp(name + n - 3, t.suffix) != 0) continue;
            if (folder->file_exists(name))
                loaded = decode_file(this, folder, name, t.decoder, want_width, want_height);
            break;
        }
    }

    // The whole name with each suffix appended.
    if (!loaded) {
        static const struct {
            const char* suffix;
            DECODER decoder;
        } trials[] = {{".png", DECODE_PNG}, {".jpg", DECODE_JPEG}, {".pcx", DECODE_PCX}, {".raw", DECODE_RAW}};
        char candidate[IMAGE_FILE_NAME_SIZE];
        for (const auto& t : trials) {
            // Every suffix has four characters, so when one does not fit none does: names of 252
            // characters or more skip this step.
            if (n + strlen(t.suffix) >= sizeof candidate) break;
            snprintf(candidate, sizeof candidate, "%s%s", name, t.suffix);
            if (folder->file_exists(candidate) &&
                decode_file(this, folder, candidate, t.decoder, want_width, want_height)) {
                loaded = true;
                break;
            }
        }
    }

    // The bare name through every decoder.
    if (!loaded) {
        // The readers are tried in order and the first that succeeds wins; read_png and read_pcx
        // reject files whose signature or manufacturer byte does not match.
        if (!folder->file_exists(name)) return false;
        const DECODER order[] = {DECODE_PNG, DECODE_JPEG, DECODE_PCX, DECODE_RAW};
        for (DECODER d : order) {
            if (decode_file(this, folder, name, d, want_width, want_height)) {
                loaded = true;
                break;
            }
        }
        if (!loaded) return false;
    }

    // Scaling runs after every reader, even after a JPEG already decoded at the requested size;
    // filtering is on unless no_filter is set.
    scale(want_width, want_height, no_filter == 0);
    return true;
}

bool IMAGE::load_png(FOLDER* folder, const char* name) {
    // Unlike load, these single-format loaders neither search suffixes nor scale; only the JPEG
    // one honours a requested size, and it does so while decoding.
    return name && decode_file(this, folder, name, DECODE_PNG, -1, -1);
}

bool IMAGE::load_pcx(FOLDER* folder, const char* name) {
    return name && decode_file(this, folder, name, DECODE_PCX, -1, -1);
}

bool IMAGE::load_jpeg(FOLDER* folder, const char* name, INT_S16 want_width, INT_S16 want_height) {
    return name && decode_file(this, folder, name, DECODE_JPEG, want_width, want_height);
}

bool IMAGE::load_raw(FOLDER* folder, const char* name) {
    if (!name) return false;
    DATA_FILE* file = data_file_open(folder, name, DATA_FILE_READ, DATA_FILE_ORDER_BYTE, false);
    if (!file) return false;
    bool ok = get_from_data_device(*file);
    // A failed read sets the file's error flag before the file is closed.
    if (!ok) file->error = 1;
    data_file_close(&file);
    return ok;
}

bool IMAGE::read_png(DATA_DEVICE* device) {
    if (!device) return false;
    png_byte signature[4];
    // The 4 bytes read here are the ones png_decode tells libpng to skip.
    if (device->read(signature, 4) != 4 || png_sig_cmp(signature, 0, 4) != 0) return false;
    return png_decode(this, device);
}

bool IMAGE::read_jpeg(DATA_DEVICE* device, INT_S16 want_width, INT_S16 want_height) {
    if (!device) return false;
    return jpeg_decode(this, want_width, want_height, install_device_source, device);
}

bool IMAGE::load_jpeg_memory(const INT_U8* buffer, INT_S32 length, INT_S16 want_width, INT_S16 want_height) {
    if (!buffer || length <= 0) return false;
    MEMORY_SOURCE_ARGS args = {buffer, length};
    // The bytes are read in place by the memory source.
    return jpeg_decode(this, want_width, want_height, install_memory_source, &args);
}

bool IMAGE::read_pcx(DATA_DEVICE* device) {
    if (!device) return false;
    INT_S32 start = device->tell();
    INT_S64 length = data_device_bytes_left(*device);
    const INT_S32 header_size = 128, palette_size = 769;
    // The smallest acceptable file holds a 128-byte header and the 769-byte palette block, 897
    // bytes in all; the palette block is the last 769 of the bytes that remain on the device.
    if (start < 0 || length < header_size + palette_size) return false;

    INT_U8 palette[palette_size];
    device->seek(static_cast<INT_U32>(start + length - palette_size), false);
    // The palette block must begin with the byte 12. The reader then returns to the header.
    if (device->read(palette, palette_size) != palette_size || palette[0] != 12) return false;

    device->seek(static_cast<INT_U32>(start), false);
    INT_U8 manufacturer = 0, version = 0, encoding = 0, bits = 0, reserved = 0, planes = 0;
    INT_U16 xmin = 0, ymin = 0, xmax = 0, ymax = 0, hres = 0, vres = 0, bytes_per_line = 0, palette_info = 0;
    INT_U8 colour_map[48], filler[58];
    bool ok = device->read_uint8(manufacturer) && device->read_uint8(version) && device->read_uint8(encoding) &&
              device->read_uint8(bits) && device->read_uint16(xmin) && device->read_uint16(ymin) &&
              device->read_uint16(xmax) && device->read_uint16(ymax) && device->read_uint16(hres) &&
              device->read_uint16(vres) && device->read(colour_map, 48) == 48 && device->read_uint8(reserved) &&
              device->read_uint8(planes) && device->read_uint16(bytes_per_line) &&
              device->read_uint16(palette_info) && device->read(filler, 58) == 58;
    // Of the header fields, only the manufacturer byte is checked.
    if (!ok || manufacturer != 10) return false;

    // xmax and ymax are inclusive: xmin 0 and xmax 639 give a width of 640.
    INT_S32 w = static_cast<INT_S32>(xmax) - xmin + 1, h = static_cast<INT_S32>(ymax) - ymin + 1;
    if (w <= 0 || h <= 0) {
        // An empty picture counts as a success and leaves an empty image.
        set_size(0, 0);
        return true;
    }
    // Each row must hold its pixels, and the data must be able to: a run
    // of at most 63 positions takes two bytes.
    INT_S64 data_length = length - header_size - palette_size;
    // Worked: 100 data bytes allow at most 63 * 51 = 3213 positions, so a 100 x 40 picture with
    // 100 bytes per line (4000 positions) is refused before allocation.
    if (bytes_per_line < w || static_cast<INT_S64>(h) * bytes_per_line > 63 * (data_length / 2 + 1) ||
        !prepare(this, w, h))
        return false;

    COLOUR colours[256];
    for (INT_S32 i = 0; i < 256; ++i) {
        COLOUR c = static_cast<COLOUR>(palette[1 + i * 3]) << 16 | static_cast<COLOUR>(palette[2 + i * 3]) << 8 |
                   palette[3 + i * 3];
        // The key colour keeps a zero top byte and so stays transparent; every other colour is
        // made opaque.
        colours[i] = c == pcx_transparent_key ? c : (0xFF000000u | c);
    }

    PCX_READER* reader = new PCX_READER;
    reader->device = device;
    reader->left = data_length;
    // run and value persist across rows, so a run can carry over the end of a row.
    INT_S32 run = 0;
    INT_U8 value = 0;
    for (INT_S32 row = 0; row < h && ok; ++row) {
        INT_U32* out = pixels + static_cast<INT_S64>(row) * stride;
        for (INT_S32 i = 0; i < bytes_per_line; ++i) {
            if (run > 0) {
                --run;
            } else {
                INT_U8 byte = 0;
                if (!reader->next(byte)) {
                    ok = false;
                    break;
                }
                // A byte with both top bits set is a count. Its low 6 bits give the number of
                // positions, the current one included, which is why run is one less.
                if ((byte & 0xC0) == 0xC0) {
                    // A run of 0 is taken as a run of one.
                    run = (byte & 0x3F) - 1;
                    if (run < 0) run = 0;
                    if (!reader->next(value)) {
                        ok = false;
                        break;
                    }
                } else {
                    value = byte;
                }
            }
            // Positions past the width, up to bytes_per_line, are padding: they are decoded but
            // not stored.
            if (i < w) out[i] = colours[value];
        }
    }
    delete reader;
    // On failure, the rows already decoded stay in the image.
    return ok;
}

void image_load_strip(IMAGE* target, FOLDER* folder, const char* format, INT_S32 first, INT_S32 last) {
    if (!target || !format) return;
    // A fixed last below first loads nothing and leaves the target as it was.
    if (last != -1 && last < first) return;
    FOLDER app;
    if (!folder) folder = &app;

    struct STRIP_PICTURE {
        IMAGE* image;
        STRIP_PICTURE* next;
    };
    STRIP_PICTURE* newest = nullptr;
    INT_S64 total_width = 0;
    INT_S32 tallest = 0;
    for (INT_S32 n = first;; ++n) {
        char name[IMAGE_FILE_NAME_SIZE];
        int written = snprintf(name, sizeof name, format, n);
        // A name that snprintf fails on or truncates counts as a failure, just like a missing
        // file.
        bool ok = written > 0 && written < static_cast<int>(sizeof name);
        IMAGE* picture = new IMAGE;
        if (ok) ok = picture->load(folder, name, -1, -1);
        // A picture is kept only if it loaded, is not empty and keeps the total width within
        // 32767, the most the INT_S16 size below can hold.
        if (ok && picture->width > 0 && total_width + picture->width <= IMAGE_FILE_MAX_SIDE) {
            newest = new STRIP_PICTURE{picture, newest};
            total_width += picture->width;
            if (picture->height > tallest) tallest = picture->height;
        } else {
            delete picture;
            // With last set to -1, the first failure ends the strip; with a fixed last, failures
            // are skipped and numbering goes on up to last.
            if (last == -1) break;
        }
        // Stopping at INT32 max keeps ++n from overflowing.
        if (n == last || n == 0x7FFFFFFF) break;
    }

    if (!newest) {
        target->set_size(0, 0);
        return;
    }
    target->set_size(static_cast<INT_S16>(total_width), static_cast<INT_S16>(tallest));
    COLOUR clear = COLOUR_INVISIBLE;
    // The clear goes through clear_clip_area, so the target's current clip decides what is made
    // transparent; pictures shorter than the tallest leave the cleared colour below them.
    target->clear_clip_area(&clear);
    // Newest first: the last picture goes rightmost.
    INT_S32 right = static_cast<INT_S32>(total_width);
    // Worked: widths 10, 20 and 30 make a target 60 wide; the 30-wide picture goes at x 30, the 20
    // at x 10 and the 10 at x 0.
    while (newest) {
        STRIP_PICTURE* p = newest;
        right -= p->image->width;
        target->blit(p->image, 0, 0, static_cast<INT_S16>(right), 0, p->image->width, p->image->height, BLIT_COPY);
        newest = p->next;
        // Each picture and its list node are freed as soon as the picture has been blitted.
        delete p->image;
        delete p;
    }
}
