/*
 * Checks the raw image record, which is a ten-byte magic, a version byte, 16-bit width and height,
 * and 32-bit pixels with no row padding. The record is written byte for byte, read back across
 * strides and byte swapping, and refused without changing the image when malformed. The same file
 * tests the PCX writer against a small decoder, and the PNG and JPEG writers by reading their
 * output with libpng and libjpeg. It also tests the C-array writer and image_load_from_array, and
 * keeps the committed fuzz seeds equal to what raw_record builds.
 */
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/text_file.h"
#include "graphics/image.h"
#include "graphics/raw_image.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

typedef std::vector<unsigned char> BYTES;

// The big flag lets the same helper build what a little-endian writer or a byte-swapping writer
// produces. With big set, put32 likewise emits the most significant byte first.
void put16(BYTES& b, INT_U16 v, bool big) {
    if (big) {
        b.push_back(static_cast<unsigned char>(v >> 8));
        b.push_back(static_cast<unsigned char>(v));
    } else {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    }
}

void put32(BYTES& b, INT_U32 v, bool big) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (big ? 24 - 8 * i : 8 * i)));
}

// Takes the first ten characters of magic, so magic needs at least ten. A 3 by 2 record is 15
// header bytes plus 24 pixel bytes.
BYTES raw_record(INT_U16 w, INT_U16 h, const std::vector<INT_U32>& pixels, bool big = false,
                 const char* magic = "vexorawimg", INT_U8 version = 1) {
    BYTES b(magic, magic + 10);
    b.push_back(version);
    put16(b, w, big);
    put16(b, h, big);
    for (INT_U32 p : pixels) put32(b, p, big);
    return b;
}

// pixels are given row after row with no padding and are copied into the image's stride-spaced
// rows. pixels needs w * h entries.
void fill(IMAGE& image, INT_S16 w, INT_S16 h, const std::vector<INT_U32>& pixels) {
    image.set_size(w, h);
    for (INT_S32 r = 0; r < h; ++r)
        for (INT_S32 c = 0; c < w; ++c) image.pixels[r * image.stride + c] = pixels[static_cast<size_t>(r * w + c)];
}

// Returns the visible pixels row by row and drops any stride padding, so images with different
// strides compare equal.
std::vector<INT_U32> contents(const IMAGE& image) {
    std::vector<INT_U32> out;
    for (INT_S32 r = 0; r < image.height; ++r)
        for (INT_S32 c = 0; c < image.width; ++c) out.push_back(image.pixels[r * image.stride + c]);
    return out;
}

// Alphas FF, 80, 00 and 01 and mixed channel bytes make a lost alpha or a swapped byte show.
const std::vector<INT_U32> PIXELS_3X2 = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF, 0x01020304, 0x7F00FF00};

} // namespace

TEST(RawImage, RecordIsWrittenByteForByteAndReadsBack) {
    IMAGE image;
    image.row_alignment = 4; // stride 4: the record holds only the width
    fill(image, 3, 2, PIXELS_3X2);
    ASSERT_EQ(image.stride, 4);
    MEMORY_DEVICE out;
    ASSERT_TRUE(image.put_to_data_device(out));
    EXPECT_EQ(out.bytes, raw_record(3, 2, PIXELS_3X2));

    MEMORY_DEVICE in(out.bytes);
    IMAGE back;
    // A different alignment on the reading side shows that the record does not depend on the
    // writer's stride.
    back.row_alignment = 8;
    ASSERT_TRUE(back.get_from_data_device(in));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(contents(back), PIXELS_3X2);
    // The reader consumes exactly the record, no more.
    EXPECT_EQ(in.position, in.bytes.size());

    MEMORY_DEVICE again;
    ASSERT_TRUE(back.put_to_data_device(again));
    EXPECT_EQ(again.bytes, out.bytes);
}

TEST(RawImage, BigEndianWriterReadsWithSwapAndWritesWithSwap) {
    BYTES big = raw_record(3, 2, PIXELS_3X2, true);
    MEMORY_DEVICE in(big);
    // A swapping device turns the big-endian fields back into the same pixels. Writing through a
    // swapping device reproduces the big-endian bytes.
    in.swap_bytes = 1;
    IMAGE image;
    ASSERT_TRUE(image.get_from_data_device(in));
    EXPECT_EQ(contents(image), PIXELS_3X2);

    MEMORY_DEVICE out;
    out.swap_bytes = 1;
    ASSERT_TRUE(image.put_to_data_device(out));
    EXPECT_EQ(out.bytes, big);
}

TEST(RawImage, EmptyRecordsReadAsEmptyImages) {
    for (INT_U16 w : {0, 5}) {
        // One pass uses width 0 and height 4, the other width 5 and height 0. Either zero size
        // empties an image that was 2 by 2 and frees its pixels, and the read still succeeds.
        INT_U16 h = w == 0 ? 4 : 0;
        MEMORY_DEVICE in(raw_record(w, h, {}));
        IMAGE image;
        image.set_size(2, 2);
        ASSERT_TRUE(image.get_from_data_device(in)) << w;
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.pixels, nullptr);
    }
    IMAGE empty;
    MEMORY_DEVICE out;
    ASSERT_TRUE(empty.put_to_data_device(out));
    // An empty image still writes a whole header, with both sizes 0.
    EXPECT_EQ(out.bytes, raw_record(0, 0, {}));
}

TEST(RawImage, BadRecordsAreRefusedAndLeaveTheImageAlone) {
    BYTES cut = raw_record(3, 2, PIXELS_3X2);
    cut.resize(cut.size() - 1);
    // 30000 by 30000 pixels would need 3.6 billion bytes, but only 12 follow the header.
    BYTES huge_claim = raw_record(30000, 30000, {1, 2, 3}); // far more than the bytes left
    struct CASE {
        const char* what;
        BYTES bytes;
    } cases[] = {
        {"magic", raw_record(3, 2, PIXELS_3X2, false, "vexorawimh")},
        {"version 2", raw_record(3, 2, PIXELS_3X2, false, "vexorawimg", 2)},
        {"version 0", raw_record(3, 2, PIXELS_3X2, false, "vexorawimg", 0)},
        {"width above 32767", raw_record(0x8000, 1, {})},
        {"height 65535", raw_record(1, 0xFFFF, {})},
        {"pixels cut short", cut},
        {"sizes beyond the bytes left", huge_claim},
        {"header cut short", BYTES(cut.begin(), cut.begin() + 12)},
        {"nothing", BYTES()},
    };
    // Each refusal must set the device error and leave the 2 by 1 image's size and pixels as they
    // were, so a failed read never half-loads an image.
    for (const CASE& c : cases) {
        MEMORY_DEVICE in(c.bytes);
        IMAGE image;
        fill(image, 2, 1, {0xFFABCDEF, 0x12345678});
        EXPECT_FALSE(image.get_from_data_device(in)) << c.what;
        EXPECT_TRUE(in.error) << c.what;
        EXPECT_EQ(image.width, 2) << c.what;
        EXPECT_EQ(contents(image), (std::vector<INT_U32>{0xFFABCDEF, 0x12345678})) << c.what;
    }
}

TEST(RawImage, FixedBufferOfAnotherSizeIsNotLoadedInto) {
    IMAGE image;
    image.set_size(1, 1);
    // A fixed buffer keeps its size, so a 3 by 2 record cannot go into a 1 by 1 image.
    image.fixed_buffer = 1;
    MEMORY_DEVICE in(raw_record(3, 2, PIXELS_3X2));
    EXPECT_FALSE(image.get_from_data_device(in));
    EXPECT_EQ(image.width, 1);
}

TEST(RawImage, WriteFailureIsReported) {
    IMAGE image;
    fill(image, 3, 2, PIXELS_3X2);
    // The whole record is 39 bytes. The limits stop the write before any byte (0), inside the
    // magic (5), inside the width (12) and among the pixels (20).
    for (long limit : {0L, 5L, 12L, 20L}) {
        MEMORY_DEVICE out;
        out.limit = limit;
        EXPECT_FALSE(image.put_to_data_device(out)) << limit;
        EXPECT_TRUE(out.error) << limit;
    }
}

TEST(RawImage, RawFileHasTheOrderByteFirst) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    IMAGE image;
    fill(image, 3, 2, PIXELS_3X2);
    // DATA_FILE_ORDER_BYTE puts one byte, here 0, ahead of the record. Reading in the same mode
    // consumes that byte before the record.
    DATA_FILE* file = data_file_open(&folder, "pic.raw", DATA_FILE_WRITE, DATA_FILE_ORDER_BYTE, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(image.put_to_data_device(*file));
    ASSERT_TRUE(data_file_close(&file));
    BYTES expected = raw_record(3, 2, PIXELS_3X2);
    expected.insert(expected.begin(), 0);
    EXPECT_EQ(read_file_bytes(dir.file("pic.raw")), expected);

    file = data_file_open(&folder, "pic.raw", DATA_FILE_READ, DATA_FILE_ORDER_BYTE, false);
    ASSERT_NE(file, nullptr);
    IMAGE back;
    EXPECT_TRUE(back.get_from_data_device(*file));
    data_file_close(&file);
    EXPECT_EQ(contents(back), PIXELS_3X2);
}

// --- PCX ---

namespace {

// A plain reader of what the writer produces: header, runs, palette.
bool decode_pcx(const BYTES& b, std::vector<INT_U32>& rgb, int& w, int& h) {
    // A stream needs at least the 128-byte header and the 769-byte tail, which is marker 12 plus
    // 768 palette bytes. It must also start with byte 10.
    if (b.size() < 128 + 769 || b[0] != 10 || b[b.size() - 769] != 12) return false;
    // Window edges are 16-bit little-endian and inclusive, so edges 0 and 1 give a width of 2.
    w = (b[8] | b[9] << 8) - (b[4] | b[5] << 8) + 1;
    h = (b[10] | b[11] << 8) - (b[6] | b[7] << 8) + 1;
    // Bytes per line may exceed the width; the pixels past the width are dropped below.
    int per_line = b[66] | b[67] << 8;
    const unsigned char* pal = &b[b.size() - 768];
    size_t at = 128;
    rgb.clear();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < per_line;) {
            int count = 1, value = b[at++];
            // A byte with both top bits set is a count in its low six bits, followed by the index.
            // Any other byte is a single pixel. For example, C1 40 is one pixel of index 64.
            if ((value & 0xC0) == 0xC0) {
                count = value & 0x3F;
                value = b[at++];
            }
            for (; count > 0; --count, ++x)
                if (x < w) rgb.push_back(static_cast<INT_U32>(pal[value * 3] << 16 | pal[value * 3 + 1] << 8 | pal[value * 3 + 2]));
        }
    }
    // The runs must end exactly at the palette marker, so extra or missing run bytes fail.
    return at == b.size() - 769;
}

} // namespace

TEST(PcxWriter, HeaderDataAndPaletteByteForByte) {
    IMAGE image;
    fill(image, 2, 1, {0x80112233, 0xFF445566});
    MEMORY_DEVICE out;
    ASSERT_TRUE(image_write_pcx(image, &out));
    // Bytes 4 to 11 hold the window from 0,0 to 1,0. Bytes 12 to 15 hold the values 2 and 1, which
    // a swapping device writes high byte first.
    BYTES expected = {10, 5, 1, 8, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0};
    expected.resize(64, 0);
    // Bytes 66 and 67 give 2 bytes per line, as decode_pcx reads them.
    BYTES rest = {0, 1, 2, 0, 1, 0};
    expected.insert(expected.end(), rest.begin(), rest.end());
    expected.resize(128, 0);
    // The data is indexes 0 and 1, both below C0 and so written as single bytes, then the 12 that
    // opens the palette.
    expected.push_back(0);
    expected.push_back(1);
    expected.push_back(12);
    BYTES palette(768, 0);
    // Palette entries follow the order of first appearance and keep only red, green and blue, so
    // the alphas 80 and FF are gone.
    palette[0] = 0x11, palette[1] = 0x22, palette[2] = 0x33, palette[3] = 0x44, palette[4] = 0x55, palette[5] = 0x66;
    expected.insert(expected.end(), palette.begin(), palette.end());
    EXPECT_EQ(out.bytes, expected);

    MEMORY_DEVICE swapped;
    swapped.swap_bytes = 1;
    ASSERT_TRUE(image_write_pcx(image, &swapped));
    EXPECT_EQ(swapped.bytes[9], 1); // xmax 1, big-endian
    EXPECT_EQ(swapped.bytes[13], 2);
}

TEST(PcxWriter, ManyColoursMapToIndexZeroAndHighIndexesGetARunByte) {
    IMAGE image;
    std::vector<INT_U32> pixels;
    // Three hundred colours, more than the 255 palette entries the writer fills.
    for (INT_U32 i = 0; i < 300; ++i) pixels.push_back(0xFF000000u | (i * 0x010203u + 7));
    fill(image, 300, 1, pixels);
    MEMORY_DEVICE out;
    ASSERT_TRUE(image_write_pcx(image, &out));
    const BYTES& b = out.bytes;
    // 64 single bytes, then 191 pairs, then 45 pixels of index 0.
    ASSERT_EQ(b.size(), 128u + 64 + 191 * 2 + 45 + 769);
    EXPECT_EQ(b[128 + 63], 63);
    EXPECT_EQ(b[128 + 64], 0xC1);
    EXPECT_EQ(b[128 + 65], 0x40);
    // The last of the 191 pairs holds index 254.
    EXPECT_EQ(b[128 + 64 + 190 * 2 + 1], 254);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(b[128 + 64 + 382 + i], 0);
    // Entry 255 stays black.
    size_t pal = b.size() - 768;
    EXPECT_EQ(b[pal + 255 * 3] | b[pal + 255 * 3 + 1] | b[pal + 255 * 3 + 2], 0);

    std::vector<INT_U32> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(decode_pcx(b, rgb, w, h));
    for (int i = 0; i < 255; ++i) EXPECT_EQ(rgb[static_cast<size_t>(i)], pixels[static_cast<size_t>(i)] & 0xFFFFFF);
    // Pixel 299 is past the palette, so it reads back as index 0, which is pixel 0's colour.
    EXPECT_EQ(rgb[299], pixels[0] & 0xFFFFFF);
}

TEST(PcxWriter, PicturesReadBackExactly) {
    IMAGE image;
    image.set_size(7, 5);
    // Every channel follows the pixel's position, so a misplaced pixel or a padding byte read as a
    // pixel shows.
    for (INT_S32 y = 0; y < 5; ++y)
        for (INT_S32 x = 0; x < 7; ++x)
            image.pixels[y * image.stride + x] = 0xFF000000u | static_cast<INT_U32>((x * 37) << 16 | (y * 51) << 8 | (x * y));
    MEMORY_DEVICE out;
    ASSERT_TRUE(image_write_pcx(image, &out));
    std::vector<INT_U32> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(decode_pcx(out.bytes, rgb, w, h));
    ASSERT_EQ(w, 7);
    ASSERT_EQ(h, 5);
    std::vector<INT_U32> expected;
    for (INT_U32 p : contents(image)) expected.push_back(p & 0xFFFFFF);
    EXPECT_EQ(rgb, expected);

    MEMORY_DEVICE full;
    // Any PCX is at least 897 bytes, so a 100-byte limit must fail the write and flag the device.
    full.limit = 100;
    EXPECT_FALSE(image_write_pcx(image, &full));
    EXPECT_TRUE(full.error);
}

// --- PNG and JPEG ---

namespace {

DATA_FILE* open_write(FOLDER& folder, const char* name) {
    return data_file_open(&folder, name, DATA_FILE_WRITE, 0, false);
}

} // namespace

TEST(PngWriter, PixelsAndTextsReadBackThroughLibpng) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    IMAGE image;
    // Alignment 4 pads the 3-pixel rows, and that padding must not reach the PNG.
    image.row_alignment = 4;
    fill(image, 3, 2, PIXELS_3X2);
    DATA_FILE* file = open_write(folder, "out.png");
    ASSERT_NE(file, nullptr);
    // Bytes already buffered in the data file come first.
    ASSERT_TRUE(image_write_png(image, file));
    ASSERT_TRUE(data_file_close(&file));

    std::string path = dir.file("out.png");
    png_image read;
    memset(&read, 0, sizeof read);
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str()));
    EXPECT_EQ(read.width, 3u);
    EXPECT_EQ(read.height, 2u);
    // On a little-endian host, BGRA bytes read as one 32-bit word match the 0xAARRGGBB values of
    // PIXELS_3X2, alpha included.
    read.format = PNG_FORMAT_BGRA;
    std::vector<INT_U32> got(6);
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, got.data(), 0, nullptr));
    EXPECT_EQ(got, PIXELS_3X2);

    std::string text = read_file_text(path);
    // A PNG text chunk stores the keyword, a zero byte and then the text, so the raw file must
    // hold each pair in that form.
    EXPECT_NE(text.find(std::string("Author") + '\0' + png_text_author), std::string::npos);
    EXPECT_NE(text.find(std::string("Website") + '\0' + png_text_website), std::string::npos);
}

TEST(JpegWriter, PixelsReadBackThroughLibjpegOpaque) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    IMAGE image;
    // Each colour fills whole 16 x 16 blocks, so subsampling cannot mix them.
    image.set_size(32, 16);
    for (INT_S32 y = 0; y < 16; ++y)
        for (INT_S32 x = 0; x < 32; ++x) image.pixels[y * image.stride + x] = x < 16 ? 0x00C08040 : 0x80204060;

    for (bool progressive : {false, true}) {
        DATA_FILE* file = open_write(folder, "out.jpg");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(image_write_jpeg(image, file, 100, progressive));
        ASSERT_TRUE(data_file_close(&file));

        BYTES bytes = read_file_bytes(dir.file("out.jpg"));
        jpeg_decompress_struct info;
        jpeg_error_mgr err;
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
        // Progressive output must have several scans, and baseline output only one.
        EXPECT_EQ(jpeg_has_multiple_scans(&info) != 0, progressive);
        info.out_color_space = JCS_RGB;
        info.do_fancy_upsampling = FALSE; // no chroma smoothing across blocks
        jpeg_start_decompress(&info);
        ASSERT_EQ(info.output_width, 32u);
        ASSERT_EQ(info.output_height, 16u);
        std::vector<unsigned char> row(32 * 3);
        for (int y = 0; y < 16; ++y) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&info, &r, 1);
            for (int x = 0; x < 32; ++x) {
                INT_U32 want = x < 16 ? 0xC08040 : 0x204060;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(row[static_cast<size_t>(x * 3 + c)], (want >> (16 - 8 * c)) & 0xFF, 4) << x << "," << y;
            }
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    }
}

TEST(JpegWriter, QualityAbove100FailsWithoutTouchingTheFile) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    IMAGE image;
    image.set_size(4, 4);
    DATA_FILE* file = open_write(folder, "q.jpg");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(image_write_jpeg(image, file, 101, false));
    ASSERT_TRUE(data_file_close(&file));
    // A refused quality writes nothing at all into the file.
    EXPECT_TRUE(read_file_bytes(dir.file("q.jpg")).empty());
}

// --- C arrays ---

namespace {

std::vector<unsigned> c_array_items(const std::string& text) {
    std::vector<unsigned> items;
    size_t at = text.find('{');
    // Each item is read as 0x plus exactly two hex digits. The search starts at the opening brace,
    // so nothing in the declaration counts.
    while ((at = text.find("0x", at)) != std::string::npos) {
        items.push_back(static_cast<unsigned>(strtoul(text.substr(at + 2, 2).c_str(), nullptr, 16)));
        at += 4;
    }
    return items;
}

} // namespace

TEST(CArrayWriter, TwoByOneImageGivesThirteenItemsThatLoadBack) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    IMAGE image;
    fill(image, 2, 1, {0x80112233, 0xFF445566});
    TEXT_FILE* file = text_file_open(&folder, "pic.c", TEXT_FILE_WRITE, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(image_write_c_array(image, file, "picture"));
    text_file_close(&file);

    std::string text = read_file_text(dir.file("pic.c"));
    // The declaration opens the text and sizes the array at 5 header bytes plus 4 for each of the
    // 2 pixels.
    EXPECT_EQ(text.rfind("static INT_U8 picture[13] =", 0), 0u) << text;
    // Pixel bytes go low byte first, so 0x80112233 is written 33, 22, 11, 80.
    EXPECT_NE(text.find("\n\t0x33,0x22,0x11,0x80,0x66,0x55,0x44,0xFF"), std::string::npos) << text;
    EXPECT_NE(text.find("};"), std::string::npos);
    std::vector<unsigned> items = c_array_items(text);
    EXPECT_EQ(items, (std::vector<unsigned>{1, 0, 2, 0, 1, 0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}));

    std::vector<INT_U8> bytes(items.begin(), items.end());
    IMAGE back;
    // Turning the parsed items back into bytes must give the same image, which ties the writer to
    // image_load_from_array.
    ASSERT_TRUE(image_load_from_array(back, bytes.data()));
    EXPECT_EQ(contents(back), contents(image));
}

TEST(EmbeddedArray, HeaderAndEmptyForms) {
    const INT_U8 two_by_two[] = {1, 0, 2, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    IMAGE image;
    image.row_alignment = 4;
    ASSERT_TRUE(image_load_from_array(image, two_by_two));
    // With pixel bytes 1 to 16, each pixel takes its four bytes low first, so the first pixel is
    // 0x04030201.
    EXPECT_EQ(contents(image), (std::vector<INT_U32>{0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}));

    const INT_U8 tall[] = {1, 0, 2, 0x80, 0};
    const INT_U8 flat[] = {1, 0, 2, 0, 0};
    // Both headers load as an empty image. The load succeeds, drops the 3 by 3 pixels and leaves
    // width 0. A null array fails.
    for (const INT_U8* bytes : {tall, flat}) {
        IMAGE e;
        e.set_size(3, 3);
        EXPECT_TRUE(image_load_from_array(e, bytes));
        EXPECT_EQ(e.width, 0);
        EXPECT_EQ(e.pixels, nullptr);
    }
    EXPECT_FALSE(image_load_from_array(image, nullptr));
}

// The committed seeds of the raw-record fuzz target are made here: each is a
// byte-order byte for the reader and a record.
TEST(RawImageSeeds, CommittedSeedsMatchTheWriter) {
    struct SEED {
        const char* name;
        BYTES bytes;
    } seeds[] = {
        {"pixels_3x2.bin", raw_record(3, 2, PIXELS_3X2)},
        {"big_endian_3x2.bin", raw_record(3, 2, PIXELS_3X2, true)},
        {"empty.bin", raw_record(0, 0, {})},
        {"cut_short.bin", raw_record(4, 4, {1, 2, 3})},
    };
    // The order byte ahead of each record is 1 for the big-endian seed and 0 for the others.
    seeds[1].bytes.insert(seeds[1].bytes.begin(), 1);
    for (int i : {0, 2, 3}) seeds[i].bytes.insert(seeds[i].bytes.begin(), 0);
    std::string dir = std::string(VEXO_FUZZ_CORPUS) + "/raw_image/";
    // With VEXO_UPDATE_SEEDS set, the files are written first. Either way each committed file must
    // equal its bytes, so a change to raw_record fails here until the seeds are written again.
    bool update = getenv("VEXO_UPDATE_SEEDS") != nullptr;
    for (const SEED& s : seeds) {
        if (update) {
            ASSERT_TRUE(write_file_bytes(dir + s.name, s.bytes));
        }
        EXPECT_EQ(read_file_bytes(dir + s.name), s.bytes) << s.name;
    }
}
