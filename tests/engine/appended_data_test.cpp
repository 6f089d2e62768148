// Package data appended to the program file: the stored form byte for byte,
// where an ELF image ends, the unpacking into "$TEMP" with what it shows,
// and every damaged form refused with nothing left behind.
#include "engine/appended_data.h"
#include "engine/database.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "graphics/image_cache.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using BYTES = std::vector<unsigned char>;

// Writes the low 32 bits most significant byte first, so 1024 gives 00 00 04 00. A negative value
// goes through its unsigned form, so -5 gives FF FF FF FB, which is how the negative chunk length
// below is written.
BYTES be32(INT_S32 v) {
    INT_U32 u = static_cast<INT_U32>(v);
    return {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
}

// Appends in place so expected layouts can be built field by field; a brace list such as {0} on
// the right becomes a one-byte BYTES.
BYTES& operator+=(BYTES& a, const BYTES& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Byte i is (7*i + i/251) mod 256. The i/251 term keeps the sequence from repeating every 256
// bytes, as 7*i alone would, so bytes copied from the wrong place in the package show up as a
// mismatch.
BYTES pattern(size_t n) {
    BYTES b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    return b;
}

// Compresses into a buffer of compressBound's worst-case size, then shrinks it to the length
// compress reports back in n.
BYTES zlib(const BYTES& in) {
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    BYTES out(n);
    EXPECT_EQ(compress(out.data(), &n, in.data(), static_cast<uLong>(in.size())), Z_OK);
    out.resize(n);
    return out;
}

// The stored form as the program file carries it: reversed from this
// machine's order, as the ELF magic byte makes the reader expect.
BYTES stored(const BYTES& package, bool compressed, INT_S32 chunk) {
    // The layout, as the first test spells out: a splash flag byte, the unpacked size, a
    // compressed flag byte, then each chunk as a length field followed by its bytes.
    MEMORY_DATA_DEVICE device;
    device.swap_bytes = 1;
    EXPECT_TRUE(write_appended_data(device, package, compressed, chunk));
    return device.bytes;
}

// What the display was asked to show.
struct SHOWN {
    // Counts begin calls, so a test can tell whether the display was started at all.
    int begins = 0;
    bool had_splash = false;
    // Bar position and size in the order x, y, width, height.
    INT_S16 bar[4] = {0, 0, 0, 0};
    std::string title;
    INT_S16 picture_width = 0;
    std::vector<INT_S32> percents;
    std::vector<bool> ends;
};
// Global because the recorder's callbacks are lambdas without captures; each test and each loop
// pass resets it before unpacking.
SHOWN shown;

// Three callbacks in order: begin with the splash, one progress call per chunk, and end with the
// outcome.
const APPENDED_DATA_DISPLAY RECORDER = {
    [](const APPENDED_SPLASH* s, bool* open) {
        ++shown.begins;
        shown.had_splash = s->has_splash;
        shown.bar[0] = s->bar_x;
        shown.bar[1] = s->bar_y;
        shown.bar[2] = s->bar_width;
        shown.bar[3] = s->bar_height;
        // Guards against a null c_str so an absent title records as empty.
        shown.title = s->title.c_str() ? s->title.c_str() : "";
        shown.picture_width = s->picture.width;
        // Opens the caller's splash flag only when there is a title, so a failing unpack must
        // reach the end callback to close it again.
        if (open && !shown.title.empty()) *open = true;
    },
    [](INT_S32 percent) { shown.percents.push_back(percent); },
    [](bool unpacked, bool* open) {
        shown.ends.push_back(unpacked);
        if (!unpacked && open) *open = false;
    },
};

class AppendedData : public ::testing::Test {
protected:
    TEMP_DIR dir;
    FOLDER program_folder;
    DATABASE db;
    std::string temp_path;
    // Bytes before the appended data: an ELF-like first byte and some image.
    const BYTES image = {0x7F, 'E', 'L', 'F', 1, 2, 3, 4, 5, 6, 7, 8};

    // Resets the global record, since an earlier test leaves its calls in it.
    void SetUp() override {
        shown = SHOWN();
        ASSERT_TRUE(program_folder.set_native(dir.path().c_str()));
        // Resolves "$TEMP" through FOLDER to a real path, which is where the unpacked package is
        // expected.
        FOLDER temp("");
        ASSERT_TRUE(temp.set("$TEMP"));
        temp_path = temp.path;
        // "$TEMP" is the process's own: what an earlier test left goes.
        for (const std::string& name : names_in(temp_path)) std::filesystem::remove_all(temp_path + "/" + name);
        // Unpacking sets this size to the package length, as the unpack test checks with 70000, so
        // each test starts from the same 1048576.
        data_file_default_buffer_size = 1048576;
    }

    // The program with the data appended; the offset the reader is given.
    INT_S32 write_program(const BYTES& appended) {
        BYTES all = image;
        all += appended;
        EXPECT_TRUE(write_file_bytes(dir.file("program"), all));
        // For the 12 image bytes this returns 11. The reader is given the index of the image's
        // last byte, the same end - 1 that appended_data_info reports in the ELF test.
        return static_cast<INT_S32>(image.size()) - 1;
    }
    bool unpack(const BYTES& appended, bool* splash_open = nullptr) {
        INT_S32 offset = write_program(appended);
        // Unpacks into the fixture's database with the recording display; splash_open is passed on
        // as given.
        return unpack_appended_package(&program_folder, "program", offset, &db, &RECORDER, splash_open);
    }
    std::vector<std::string> temp_names() const { return names_in(temp_path); }
};

TEST_F(AppendedData, StoredFormIsReversedOrderHeaderThenLengthPrefixedChunks) {
    const BYTES package = pattern(2500);
    // Splash flag 0, then the size, then compressed flag 0.
    BYTES expected = {0};
    expected += be32(2500);
    expected += {0};
    expected += {0x00, 0x00, 0x04, 0x00};  // 1024
    expected.insert(expected.end(), package.begin(), package.begin() + 1024);
    expected += be32(1024);
    expected.insert(expected.end(), package.begin() + 1024, package.begin() + 2048);
    // Chunks of 1024 split 2500 as 1024 + 1024 + 452.
    expected += be32(452);
    expected.insert(expected.end(), package.begin() + 2048, package.end());
    EXPECT_EQ(stored(package, false, 1024), expected);

    // Compressed: each chunk is its own zlib stream.
    const BYTES zeros(3000, 0);
    // Each chunk is compressed on its own: the first holds 2000 of the zeros, the second the
    // remaining 1000.
    BYTES first = zlib(BYTES(zeros.begin(), zeros.begin() + 2000)), second = zlib(BYTES(1000, 0));
    expected = {0};
    expected += be32(3000);
    expected += {1};
    expected += be32(static_cast<INT_S32>(first.size()));
    MEMORY_DATA_DEVICE device;
    device.swap_bytes = 1;
    ASSERT_TRUE(write_appended_data(device, zeros, true, 2000));
    ASSERT_GT(device.bytes.size(), expected.size());
    // Only the header and the first length field are compared; the compressed streams themselves
    // are not checked byte for byte.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), device.bytes.begin()));

    // A package too small to shrink is stored as it is: no chunk may be
    // longer than the package.
    BYTES tiny = stored(pattern(10), true, 1024);
    // Byte 5 is the compressed flag after the 1 + 4 header bytes; 0 means stored. The size is 6
    // header bytes, 4 length bytes and the 10 package bytes.
    EXPECT_EQ(tiny[5], 0);
    EXPECT_EQ(tiny.size(), 6u + 4u + 10u);
}

TEST_F(AppendedData, UnpacksStoredAndCompressedChunksIntoTempAndSwitchesTheDataFolder) {
    const BYTES package = pattern(70000);
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        // Each pass starts from a fresh record and a fresh database so the two forms are checked
        // independently.
        shown = SHOWN();
        DATABASE fresh;
        FOLDER before = fresh.data_folder;
        bool open = false;
        // 70000 in chunks of 16384 is 4 * 16384 + 4464, which is five chunks.
        INT_S32 offset = write_program(stored(package, compressed, 16384));
        ASSERT_TRUE(unpack_appended_package(&program_folder, "program", offset, &fresh, &RECORDER, &open));
        EXPECT_EQ(read_file_bytes(temp_path + "/installer.pkg"), package);
        EXPECT_STREQ(fresh.data_folder.path, temp_path.c_str());
        // Confirms that the data folder really moved rather than already pointing at "$TEMP".
        EXPECT_NE(std::string(before.path), temp_path);
        EXPECT_EQ(fresh.temp_package, 1);
        EXPECT_EQ(fresh.file_cache_sz, 70000);
        EXPECT_EQ(data_file_default_buffer_size, 70000);
        // Five chunks: one bar update each, rising, never reaching 100 since
        // the length fields count in the whole but not in the bytes read.
        EXPECT_EQ(shown.begins, 1);
        EXPECT_FALSE(shown.had_splash);
        ASSERT_EQ(shown.percents.size(), 5u);
        for (size_t i = 1; i < shown.percents.size(); ++i) EXPECT_GE(shown.percents[i], shown.percents[i - 1]);
        EXPECT_LT(shown.percents.back(), 100);
        // Stored form: 70000 bytes read out of 70000 + 5 * 4 gives 99.97, which truncates to 99.
        EXPECT_GE(shown.percents.back(), compressed ? 0 : 99);
        EXPECT_EQ(shown.ends, std::vector<bool>{true});
        EXPECT_FALSE(open);
        // Restores the size the unpack just set to 70000, so the next pass starts from the
        // default.
        data_file_default_buffer_size = 1048576;
    }
    // Only the package is left in "$TEMP".
    EXPECT_EQ(temp_names(), std::vector<std::string>{"installer.pkg"});
}

TEST_F(AppendedData, EmptyAndNegativeChunksAddNoBytesButMoveTheBar) {
    BYTES appended = {0};
    appended += be32(6);
    appended += {0};
    appended += be32(3);
    appended += {'a', 'b', 'c'};
    appended += be32(0);
    // The zero and the -5 length fields both add nothing to the output, yet each still produces a
    // bar update.
    appended += be32(-5);
    appended += be32(3);
    appended += {'d', 'e', 'f'};
    ASSERT_TRUE(unpack(appended));
    EXPECT_EQ(read_file_text(temp_path + "/installer.pkg"), "abcdef");
    // Remaining length 22 bytes: 3, 3, 3 and 6 of them read.
    EXPECT_EQ(shown.percents, (std::vector<INT_S32>{13, 13, 13, 27}));
}

TEST_F(AppendedData, ASplashIsReadWholeAndHandedToTheDisplay) {
    MEMORY_DATA_DEVICE device;
    device.swap_bytes = 1;
    // The splash is written by hand in the order the reader takes it: flag, image cache, picture,
    // four bar values, title, style set.
    device.write_uint8(1);
    IMAGE_CACHE cache;
    ASSERT_TRUE(cache.put_to_data_device(device));
    IMAGE picture;
    picture.init(20, 10);
    COLOUR red = 0xFFFF0000;
    picture.clear(&red, true);
    ASSERT_TRUE(picture.put_to_data_device(device));
    // The negative height -3 is expected to reach the display unchanged.
    for (INT_S16 v : {INT_S16(2), INT_S16(7), INT_S16(16), INT_S16(-3)}) device.write_int16(v);
    device.write_string("Setup");
    WM_STYLE_SET style;
    ASSERT_TRUE(style.put_to_data_device(device));
    BYTES appended = device.bytes;
    BYTES body = stored(pattern(100), false, 64);
    appended.insert(appended.end(), body.begin() + 1, body.end());  // its own has_splash left out

    bool open = false;
    ASSERT_TRUE(unpack(appended, &open));
    EXPECT_EQ(read_file_bytes(temp_path + "/installer.pkg"), pattern(100));
    EXPECT_TRUE(shown.had_splash);
    EXPECT_EQ(shown.picture_width, 20);
    EXPECT_EQ(std::vector<INT_S16>(shown.bar, shown.bar + 4), (std::vector<INT_S16>{2, 7, 16, -3}));
    EXPECT_EQ(shown.title, "Setup");
    // Set by the recorder's begin callback because the title "Setup" is not empty.
    EXPECT_TRUE(open);
}

// Every damage refuses the whole: nothing in "$TEMP", the database and the
// buffer size as before, a splash window of its own closed again.
TEST_F(AppendedData, DamagedDataIsRefusedAndLeavesNothingBehind) {
    const BYTES package = pattern(5000);
    // Five thousand bytes in chunks of 2048 split as 2048 + 2048 + 904.
    const BYTES good_stored = stored(package, false, 2048);
    const BYTES good_packed = stored(pattern(5000), true, 2048);
    struct CASE {
        const char* name;
        BYTES appended;
    };
    std::vector<CASE> cases;
    // Returns a copy of b with the given bytes written over it at position at.
    auto with = [](BYTES b, size_t at, const BYTES& bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Position 6 is the first chunk's length field, just after the 6-byte header.
    cases.push_back({"a chunk longer than the package", with(good_stored, 6, be32(5001))});
    {
        BYTES b = {0};
        b += be32(5000);
        b += {0};
        b += be32(4000);
        b += pattern(3000);
        // The length field promises 4000 bytes, but only 3000 follow before the file ends.
        cases.push_back({"a chunk past the end of the file", b});
    }
    // The last chunk is 4 + 904 bytes.
    cases.push_back({"a length field cut by the end", BYTES(good_stored.begin(), good_stored.end() - 906)});
    // Removing all 908 bytes leaves whole chunks totalling 4096 of the 5000 stated.
    cases.push_back({"a chunk missing: the package comes out short",
                     BYTES(good_stored.begin(), good_stored.end() - 908)});
    // Position 1 is the header's unpacked size; the chunks still hold 5000 bytes.
    cases.push_back({"more bytes than the stored size", with(good_stored, 1, be32(4999))});
    cases.push_back({"unpacked size 0", with(good_stored, 1, be32(0))});
    cases.push_back({"unpacked size negative", with(good_stored, 1, be32(-1))});
    {
        BYTES b = good_packed;
        // 6 header bytes plus 4 length bytes put the first stream at 10; 8 bytes further in is
        // inside its data.
        b[6 + 4 + 8] ^= 0x55;  // inside the first stream's deflate data
        cases.push_back({"a chunk that does not inflate", b});
    }
    {
        // 4000 zeros in one stream where 3000 were stated.
        BYTES z = zlib(BYTES(4000, 0));
        BYTES b = {0};
        b += be32(3000);
        b += {1};
        b += be32(static_cast<INT_S32>(z.size()));
        b += z;
        cases.push_back({"a chunk that inflates past the package", b});
    }
    {
        BYTES z = zlib(pattern(3000));
        BYTES b = {0};
        b += be32(3000);
        b += {1};
        // The length field matches the shortened bytes, so the cut falls inside the stream rather
        // than past the end of the file.
        b += be32(static_cast<INT_S32>(z.size()) - 10);
        b += BYTES(z.begin(), z.end() - 10);
        cases.push_back({"a stream cut inside its chunk", b});
    }
    // A splash flag of 1 followed by six zero bytes that do not read as a splash.
    cases.push_back({"a splash that is not one", {1, 0, 0, 0, 0, 0, 0}});
    // Three bytes, fewer than the 6-byte header.
    cases.push_back({"the header cut", {0, 0, 0}});

    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        shown = SHOWN();
        DATABASE fresh;
        const std::string folder_before = fresh.data_folder.path;
        // Starts open so that a display that began must close it through the end callback.
        bool open = true;
        INT_S32 offset = write_program(c.appended);
        EXPECT_FALSE(unpack_appended_package(&program_folder, "program", offset, &fresh, &RECORDER, &open));
        EXPECT_TRUE(temp_names().empty()) << ::testing::PrintToString(temp_names());
        EXPECT_EQ(fresh.data_folder.path, folder_before);
        EXPECT_EQ(fresh.temp_package, 0);
        EXPECT_EQ(data_file_default_buffer_size, 1048576);
        // A display that began is told so and closes what it opened.
        if (shown.begins) {
            EXPECT_EQ(shown.ends, std::vector<bool>{false});
            EXPECT_FALSE(open);
        }
    }
    // The untouched forms unpack.
    EXPECT_TRUE(unpack(good_stored));
    EXPECT_TRUE(unpack(good_packed));
}

TEST_F(AppendedData, AMissingProgramFileShowsNothing) {
    // With no program file, the display is never begun or ended.
    EXPECT_FALSE(unpack_appended_package(&program_folder, "absent", 0, &db, &RECORDER, nullptr));
    EXPECT_EQ(shown.begins, 0);
    EXPECT_TRUE(shown.ends.empty());
}

// ---- where an ELF image ends ---------------------------------------------------

// A small ELF file: header, one program header, three sections (null, one
// with bytes, one without), the section table last; big or little endian,
// 32 or 64 bits.
struct ELF_FIXTURE {
    // wide selects 64-bit fields, big selects big-endian order.
    bool wide = true;
    bool big = false;
    INT_U64 segment_offset = 0, segment_size = 0;
    INT_U64 section_offset = 0, section_size = 0;
    INT_U64 shoff = 0;
    INT_U16 shnum = 3;

    // Writes the low width bytes of v in the chosen byte order, growing b if needed.
    void put(BYTES& b, size_t at, INT_U64 v, int width) const {
        if (b.size() < at + static_cast<size_t>(width)) b.resize(at + static_cast<size_t>(width));
        for (int i = 0; i < width; ++i)
            b[at + static_cast<size_t>(big ? width - 1 - i : i)] = static_cast<unsigned char>(v >> (8 * i));
    }
    BYTES bytes(size_t total) const {
        // Filler 0xEE makes bytes that were never written non-zero.
        BYTES b(total, 0xEE);
        const int a = wide ? 8 : 4;
        // ELF header, program header and section header sizes for 64 and 32 bits.
        const size_t eh = wide ? 64 : 52, ph = wide ? 56 : 32, sh = wide ? 64 : 40;
        std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(eh), 0);
        b[0] = 0x7F;
        b[1] = 'E';
        b[2] = 'L';
        b[3] = 'F';
        b[4] = wide ? 2 : 1;
        b[5] = big ? 2 : 1;
        // The single program header sits right after the ELF header.
        put(b, wide ? 32 : 28, eh, a);  // e_phoff
        put(b, wide ? 40 : 32, shoff, a);
        // Offset of e_ehsize; the five 2-byte fields from there are header size, program header
        // size, program header count, section header size and section count.
        size_t c = wide ? 52 : 40;
        put(b, c, eh, 2);
        put(b, c + 2, ph, 2);
        put(b, c + 4, 1, 2);
        put(b, c + 6, sh, 2);
        put(b, c + 8, shnum, 2);
        // The segment's file offset and file size fields.
        put(b, eh + (wide ? 8 : 4), segment_offset, a);
        put(b, eh + (wide ? 32 : 16), segment_size, a);
        for (INT_U16 i = 0; i < shnum && shoff; ++i) {
            size_t at = static_cast<size_t>(shoff) + i * sh;
            std::fill(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + sh), 0);
            if (i == 0) continue;
            // Section 1 holds bytes; section 2 takes no file space yet claims offset and size
            // 0x100000. The expected ends stay within the file, so the reader must pass over it.
            put(b, at + 4, i == 1 ? 1 : 8, 4);  // PROGBITS, then NOBITS
            put(b, at + (wide ? 24 : 16), i == 1 ? section_offset : 0x100000, a);
            put(b, at + (wide ? 32 : 20), i == 1 ? section_size : 0x100000, a);
        }
        return b;
    }
};

TEST_F(AppendedData, ElfImageEndsAtItsFarthestHeaderSegmentOrSection) {
    struct CASE {
        const char* name;
        bool wide, big;
        INT_U64 seg_off, seg_size, sec_off, sec_size, shoff;
        size_t file_size;
        INT_U64 end;  // 0: refused
    };
    const CASE cases[] = {
        {"64-bit little, table last", true, false, 0, 300, 300, 100, 400, 600, 400 + 3 * 64},
        {"32-bit big, table last", false, true, 0, 200, 200, 50, 260, 500, 260 + 3 * 40},
        {"a section past the table", true, false, 0, 200, 700, 80, 400, 900, 780},
        {"a segment past everything", false, false, 0, 880, 100, 20, 300, 900, 880},
        {"no section table", true, false, 0, 333, 0, 0, 0, 400, 333},
        {"a segment past the file", true, false, 0, 5000, 300, 100, 400, 600, 0},
        {"a section past the file", true, false, 0, 300, 500, 200, 300, 600, 0},
        {"the table past the file", false, true, 0, 100, 100, 10, 590, 600, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ELF_FIXTURE f;
        f.wide = c.wide;
        f.big = c.big;
        f.segment_offset = c.seg_off;
        f.segment_size = c.seg_size;
        f.section_offset = c.sec_off;
        f.section_size = c.sec_size;
        f.shoff = c.shoff;
        f.shnum = c.shoff ? 3 : 0;
        // A table that lies past the file is written up to where it is cut.
        BYTES b = f.bytes(std::max<size_t>(c.file_size, c.shoff ? c.shoff + 3 * (c.wide ? 64 : 40) : 0));
        b.resize(c.file_size);
        ASSERT_TRUE(write_file_bytes(dir.file("elf"), b));
        INT_U64 end = 0;
        INT_U8 flags = 0xFF;
        INT_S32 offset = -1;
        // Both functions must agree on refusal; the refused cases set the flags to 0.
        EXPECT_EQ(elf_image_end(dir.file("elf").c_str(), &end), c.end != 0);
        EXPECT_EQ(appended_data_info(dir.file("elf").c_str(), &flags, &offset), c.end != 0);
        if (!c.end) {
            EXPECT_EQ(flags, 0);
            continue;
        }
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(offset, static_cast<INT_S32>(c.end - 1));
        // Every accepted case ends before its file does, so the present flag is expected in each.
        EXPECT_EQ(flags, c.end < c.file_size ? APPENDED_DATA_PRESENT : 0);
    }
    // Not ELF at all.
    for (const BYTES& b : {BYTES{}, BYTES{'M', 'Z', 0, 0}, BYTES{0x7F, 'E', 'L', 'F', 3, 1}}) {
        ASSERT_TRUE(write_file_bytes(dir.file("other"), b));
        INT_U8 flags = 0xFF;
        INT_S32 offset = 0;
        EXPECT_FALSE(appended_data_info(dir.file("other").c_str(), &flags, &offset));
        EXPECT_EQ(flags, 0);
    }
}

// The built installer is a whole ELF image; whatever follows it is appended.
TEST_F(AppendedData, TheBuiltInstallerEndsWhereItsFileEndsUntilSomethingIsAppended) {
    const std::string copy = dir.file("installer");
    std::filesystem::copy_file(VEXO_INSTALLER_EXE, copy);
    const auto size = static_cast<INT_S64>(std::filesystem::file_size(copy));
    INT_U8 flags = 0xFF;
    INT_S32 offset = 0;
    ASSERT_TRUE(appended_data_info(copy.c_str(), &flags, &offset));
    EXPECT_EQ(flags, 0);
    // With nothing appended, the image covers the whole file, so the offset is the last byte.
    EXPECT_EQ(offset, size - 1);

    BYTES all = read_file_bytes(copy);
    all += stored(pattern(300), true, 128);
    ASSERT_TRUE(write_file_bytes(copy, all));
    ASSERT_TRUE(appended_data_info(copy.c_str(), &flags, &offset));
    EXPECT_EQ(flags, APPENDED_DATA_PRESENT);
    // Appending leaves the offset at the image's end; only the flag changes.
    EXPECT_EQ(offset, size - 1);
    // A null display and a null splash flag are accepted.
    ASSERT_TRUE(unpack_appended_package(&program_folder, "installer", offset, &db, nullptr, nullptr));
    EXPECT_EQ(read_file_bytes(temp_path + "/installer.pkg"), pattern(300));
}

} // namespace
