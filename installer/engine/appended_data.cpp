/*
 * Finds where the program's ELF image ends and treats any bytes after it as an appended installer
 * package, which it unpacks into "$TEMP/installer.pkg" and makes the database load from. elf_end
 * takes the furthest byte covered by the ELF header, the program and section header tables and
 * their file-backed contents; appended_data_info turns that end into a data-file offset and a
 * presence flag. unpack_appended_package then reads a splash flag (and splash), the package's
 * int32 size and a compressed flag, then int32-length chunks up to the end of the file. Each chunk
 * is inflated or copied through PACKAGE_OUT into a whole file, which is committed only when every
 * chunk fits. write_appended_data writes this same layout, always without a splash, and the
 * display callbacks frame the unpacking with begin, progress and end.
 */
#include "engine/appended_data.h"

#include "engine/database.h"
#include "foundation/data_file.h"
#include "foundation/debug_stream.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"
#include "graphics/image_cache.h"
#include "host/host.h"
#include "platform/os_services.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// The callbacks unpack_appended_data passes on; every use checks each pointer, so leaving them all
// null shows nothing.
APPENDED_DATA_DISPLAY appended_data_display = {nullptr, nullptr, nullptr};
// Cleared when an unpack starts and set by UNPACK::refuse. It stays empty when the input is simply
// not usable (no ELF image, no appended bytes) or when an interrupt stops the run.
std::string appended_data_refusal;

namespace {

// ---- ELF image end -----------------------------------------------------------

struct ELF_READER {
    int fd = -1;
    INT_U64 size = 0;
    bool big_endian = false;

    // The bytes at offset, only when they lie inside the file.
    bool read(INT_U64 offset, void* out, INT_U64 length) const {
        // Written as length > size - offset so that offset + length cannot overflow. For example,
        // size 100, offset 90 and length 20 fails because 20 > 10. The pread loop takes short
        // reads, and a zero or negative result fails, as when the file ends early.
        if (offset > size || length > size - offset) return false;
        unsigned char* p = static_cast<unsigned char*>(out);
        while (length > 0) {
            ssize_t n = pread(fd, p, static_cast<size_t>(length), static_cast<off_t>(offset));
            if (n <= 0) return false;
            p += n;
            offset += static_cast<INT_U64>(n);
            length -= static_cast<INT_U64>(n);
        }
        return true;
    }
    // Assembles width bytes with the first one least significant, or the last one when big_endian.
    // Bytes 01 02 give 0x0201 little-endian and 0x0102 big-endian.
    INT_U64 field(const unsigned char* bytes, int width) const {
        INT_U64 v = 0;
        for (int i = 0; i < width; ++i) v |= static_cast<INT_U64>(bytes[big_endian ? width - 1 - i : i]) << (8 * i);
        return v;
    }
};

// offset + length, false when it lies past the file.
bool extend(INT_U64* end, INT_U64 offset, INT_U64 length, INT_U64 size) {
    // This is the same overflow-safe bound as read. It only ever raises *end, so the order of the
    // calls does not matter.
    if (offset > size || length > size - offset) return false;
    *end = std::max(*end, offset + length);
    return true;
}

// The image end is the largest offset + length of the header, the two header tables, each
// segment's file bytes and each section that occupies file bytes. Gaps between them are not
// checked.
bool elf_end(const ELF_READER& r, INT_U64* end) {
    unsigned char h[64];
    if (!r.read(0, h, 16) || memcmp(h, "\x7F" "ELF", 4) != 0) return false;
    // EI_CLASS (1 = 32-bit, 2 = 64-bit) and EI_DATA (1 = little-endian, 2 = big-endian). Any other
    // value rejects the file.
    bool wide = h[4] == 2;
    if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return false;
    // A copy because r is const: only the copy learns the byte order.
    ELF_READER rr = r;
    rr.big_endian = h[5] == 2;
    INT_U64 header_size = wide ? 64 : 52;
    if (!rr.read(0, h, header_size)) return false;
    // Offsets of e_phoff, e_shoff and e_ehsize; the counts follow e_ehsize.
    int addr = wide ? 8 : 4;
    INT_U64 phoff = rr.field(h + (wide ? 32 : 28), addr);
    INT_U64 shoff = rr.field(h + (wide ? 40 : 32), addr);
    const unsigned char* counts = h + (wide ? 52 : 40);
    INT_U64 ehsize = rr.field(counts, 2);
    INT_U64 phentsize = rr.field(counts + 2, 2);
    INT_U64 phnum = rr.field(counts + 4, 2);
    INT_U64 shentsize = rr.field(counts + 6, 2);
    INT_U64 shnum = rr.field(counts + 8, 2);
    // The image covers at least the fixed header size, or e_ehsize when that claims more.
    INT_U64 result = std::max(header_size, ehsize);
    if (result > r.size) return false;

    const INT_U64 ph_min = wide ? 56 : 32;
    const INT_U64 sh_min = wide ? 64 : 40;
    unsigned char e[64];
    // Counts too large for the header live in section 0.
    if (shoff != 0 && (shnum == 0 || phnum == 0xFFFF)) {
        if (shentsize < sh_min || !rr.read(shoff, e, sh_min)) return false;
        if (shnum == 0) shnum = rr.field(e + (wide ? 32 : 20), addr);
        if (phnum == 0xFFFF) phnum = rr.field(e + (wide ? 44 : 28), 4);
    }
    if (phnum > 0) {
        // Bounding phnum by size / phentsize keeps phnum * phentsize from overflowing. Requiring
        // ph_min keeps each entry's read inside its slot.
        if (phentsize < ph_min || phnum > r.size / phentsize) return false;
        if (!extend(&result, phoff, phnum * phentsize, r.size)) return false;
        for (INT_U64 i = 0; i < phnum; ++i) {
            if (!rr.read(phoff + i * phentsize, e, ph_min)) return false;
            // p_offset and p_filesz; a segment with no file bytes adds nothing.
            INT_U64 offset = rr.field(e + (wide ? 8 : 4), addr);
            INT_U64 filesz = rr.field(e + (wide ? 32 : 16), addr);
            if (filesz && !extend(&result, offset, filesz, r.size)) return false;
        }
    }
    if (shoff != 0 && shnum > 0) {
        if (shentsize < sh_min || shnum > r.size / shentsize) return false;
        if (!extend(&result, shoff, shnum * shentsize, r.size)) return false;
        const INT_U64 SHT_NOBITS = 8;
        // Starts at 1 because section 0 is the null entry. SHT_NULL, SHT_NOBITS (such as .bss) and
        // empty sections take no file bytes.
        for (INT_U64 i = 1; i < shnum; ++i) {
            if (!rr.read(shoff + i * shentsize, e, sh_min)) return false;
            INT_U64 type = rr.field(e + 4, 4);
            INT_U64 offset = rr.field(e + (wide ? 24 : 16), addr);
            INT_U64 length = rr.field(e + (wide ? 32 : 20), addr);
            if (type == 0 || type == SHT_NOBITS || length == 0) continue;
            if (!extend(&result, offset, length, r.size)) return false;
        }
    }
    *end = result;
    return true;
}

// ---- unpacking ---------------------------------------------------------------

const size_t INFLATE_PIECE = 65536;

// Sends bytes to the package, never past its stored size.
struct PACKAGE_OUT {
    WHOLE_FILE file;
    INT_U64 written = 0;
    INT_U64 limit = 0;
    // Why the last put failed.
    std::string why;

    bool put(const unsigned char* bytes, size_t length) {
        // The run is ending: the package is given up between two pieces.
        if (host_interrupt_signal()) return false;
        // Cannot underflow: written grows only after this check passes, so it never exceeds limit.
        if (length > limit - written) {
            why = format_text("its chunks hold more than the package's %llu bytes",
                              static_cast<unsigned long long>(limit));
            return false;
        }
        written += length;
        if (whole_file_write(&file, bytes, length)) return true;
        why = std::string("the unpacked package could not be written: ") + strerror(errno);
        return false;
    }
};

// One zlib stream inflated in pieces: a damaged size can neither make us
// allocate it nor write past the package. As a one-shot uncompress, the
// stream must end inside the chunk; bytes after its end are ignored.
bool inflate_chunk(const unsigned char* in, size_t length, PACKAGE_OUT* out) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return false;
    std::vector<unsigned char> piece(INFLATE_PIECE);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    bool ok = true;
    // Each round empties a fresh piece into the package. Z_BUF_ERROR with output space free means
    // the input ran out before the stream ended. Any input left after Z_STREAM_END is never looked
    // at.
    while (ok && status != Z_STREAM_END) {
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            ok = false;
            out->why = std::string("a chunk does not inflate (") +
                       (z.msg ? z.msg : status == Z_BUF_ERROR ? "its stream is cut short" : "damaged") + ")";
        }
        size_t produced = piece.size() - z.avail_out;
        if (produced && !out->put(piece.data(), produced)) ok = false;
    }
    inflateEnd(&z);
    return ok;
}

// Owns the program file, which the destructor closes on every return path. began makes sure
// display->end runs only after display->begin had its turn.
struct UNPACK {
    DATA_FILE* in = nullptr;
    const APPENDED_DATA_DISPLAY* display = nullptr;
    bool* splash_window_open = nullptr;
    bool began = false;

    ~UNPACK() { data_file_close(&in); }
    // Percent of chunk bytes read so far against the bytes after the package header. For example,
    // 3 MB of 12 MB reports 25; values outside 0-100 are dropped.
    void progress(INT_S64 byte_count, INT_S64 remaining) {
        if (!display || !display->progress || remaining <= 0) return;
        double percent = static_cast<double>(byte_count) / static_cast<double>(remaining) * 100.0;
        if (percent >= 0 && percent <= 100) display->progress(static_cast<INT_S32>(percent));
    }
    // Returns its argument, so callers can write return u.end(x).
    bool end(bool unpacked) {
        if (began && display && display->end) display->end(unpacked, splash_window_open);
        return unpacked;
    }
    // The data is refused, and why.
    bool refuse(const std::string& why) {
        appended_data_refusal = why;
        debug_stream_printf(&debug_installer, "Appended package data refused: %s\n", why.c_str());
        return end(false);
    }
};

// The error flag tells of the last transfer only: every field is checked.
bool read_splash(DATA_DEVICE& in, APPENDED_SPLASH* splash) {
    // && stops at the first field that fails. The global image cache's data comes before the
    // splash picture in the stream.
    return global_image_cache.get_from_data_device(in) && splash->picture.get_from_data_device(in) &&
           in.read_int16(splash->bar_x) && in.read_int16(splash->bar_y) && in.read_int16(splash->bar_width) &&
           in.read_int16(splash->bar_height) && splash->title.get_from_data_device(in) &&
           splash->bar_style.get_from_data_device(in);
}

// The chunks from the current position to the end of the input, into out;
// when one does not fit, out->why says why.
bool copy_chunks(UNPACK* u, bool compressed, INT_S32 unpacked_size, PACKAGE_OUT* out) {
    DATA_FILE* in = u->in;
    const INT_S64 total = in->length();
    const INT_S64 start = static_cast<INT_S64>(in->tell64());
    const INT_S64 remaining = total - start;
    INT_S64 byte_count = 0;
    std::vector<unsigned char> buffer;
    for (;;) {
        INT_S64 here = static_cast<INT_S64>(in->tell64());
        if (here >= total) break;
        INT_S32 length = 0;
        // A length field cut by the end of the file is damage too.
        if (total - here < 4 || !in->read_int32(length)) {
            out->why = "it is cut short in a chunk's length";
            return false;
        }
        if (length > 0) {
            // Checked before the buffer grows, so a damaged length can allocate no more than the
            // package's size. Compressed chunks are held to this bound too.
            if (length > unpacked_size) {
                out->why = format_text("a chunk of %d bytes is longer than the package's %d bytes", length,
                                       unpacked_size);
                return false;
            }
            if (length > total - here - 4) {
                out->why = format_text("it is cut short: a chunk of %d bytes has only %lld", length,
                                       static_cast<long long>(total - here - 4));
                return false;
            }
            byte_count += length;
            // The buffer only grows and is reused for every later chunk.
            if (buffer.size() < static_cast<size_t>(length)) buffer.resize(static_cast<size_t>(length));
            if (in->read(buffer.data(), length) != length || in->error) {
                out->why = "the program file could not be read";
                return false;
            }
            bool ok = compressed ? inflate_chunk(buffer.data(), static_cast<size_t>(length), out)
                                 : out->put(buffer.data(), static_cast<size_t>(length));
            if (!ok) return false;
        }
        // Runs after every chunk, including empty ones.
        u->progress(byte_count, remaining);
    }
    // The chunks must add up to exactly the stated size; fewer bytes are refused here, and more
    // were refused by put.
    if (out->written == static_cast<INT_U64>(unpacked_size)) return true;
    out->why = format_text("its chunks hold %llu bytes, not the package's %d",
                           static_cast<unsigned long long>(out->written), unpacked_size);
    return false;
}

} // namespace

bool elf_image_end(const char* native_path, INT_U64* end) {
    if (!native_path || !end) return false;
    ELF_READER r;
    r.fd = open_regular_file_at(AT_FDCWD, native_path, O_RDONLY | O_CLOEXEC);
    if (r.fd < 0) return false;
    struct stat st;
    // A negative st_size fails rather than wrapping when converted to INT_U64.
    bool ok = fstat(r.fd, &st) == 0 && st.st_size >= 0;
    if (ok) {
        r.size = static_cast<INT_U64>(st.st_size);
        ok = elf_end(r, end);
    }
    close_descriptor(r.fd);
    return ok;
}

// Returns true for any readable ELF file; the flag is set only when the file is longer than its
// image. Any failure leaves both outputs 0.
bool appended_data_info(const char* native_path, INT_U8* flags, INT_S32* offset) {
    if (flags) *flags = 0;
    if (offset) *offset = 0;
    INT_U64 end = 0;
    if (!elf_image_end(native_path, &end)) return false;
    // The data-file position of the first appended byte must fit the offset.
    if (end - 1 > static_cast<INT_U64>(INT32_MAX)) return false;
    struct stat st;
    if (stat(native_path, &st) != 0) return false;
    if (offset) *offset = static_cast<INT_S32>(end - 1);
    if (flags && static_cast<INT_U64>(st.st_size) > end) *flags = APPENDED_DATA_PRESENT;
    return true;
}

bool unpack_appended_package(FOLDER* program_folder, const char* program_name, INT_S32 offset, DATABASE* database,
                             const APPENDED_DATA_DISPLAY* display, bool* splash_window_open) {
    appended_data_refusal.clear();
    if (!program_folder || !program_name || !database || offset < 0) return false;
    UNPACK u;
    u.display = display;
    u.splash_window_open = splash_window_open;
    // The program file, its first byte deciding the byte order.
    u.in = data_file_open(program_folder, program_name, DATA_FILE_READ, DATA_FILE_ORDER_BYTE, false);
    if (!u.in) return false;

    // 2-4. The splash, then what shows it.
    u.in->seek(static_cast<INT_U32>(offset), false);
    APPENDED_SPLASH splash;
    INT_U8 has_splash = 0;
    // Any nonzero value of the flag means a splash follows.
    if (!u.in->read_uint8(has_splash)) return u.refuse("it is empty");
    splash.has_splash = has_splash != 0;
    if (splash.has_splash && !read_splash(*u.in, &splash)) return u.refuse("its splash screen is cut short or damaged");
    if (display && display->begin) display->begin(&splash, splash_window_open);
    // Set even when display has no begin, so display->end is still called once the splash has been
    // read.
    u.began = true;

    // The package's size and form.
    INT_S32 unpacked_size = 0;
    INT_U8 compressed = 0;
    if (!u.in->read_int32(unpacked_size) || !u.in->read_uint8(compressed))
        return u.refuse("it is cut short before its package");
    // A positive size is required because it bounds every chunk and the output written.
    if (unpacked_size <= 0) return u.refuse(format_text("it gives its package a size of %d bytes", unpacked_size));

    // The package goes whole into "$TEMP", a folder of this user's own.
    FOLDER temp("");
    // errno is cleared so a failing set reports its own error rather than an old one.
    errno = 0;
    if (!temp.set("$TEMP")) return u.refuse(std::string("the temporary folder could not be made: ") + strerror(errno));
    const std::string temp_path = internal_to_native(temp.path);
    int dirfd = folder_descriptor_open(temp_path.c_str(), false);
    if (dirfd < 0) return u.refuse(temp_path + " could not be opened: " + strerror(errno));
    PACKAGE_OUT out;
    out.limit = static_cast<INT_U64>(unpacked_size);
    // The file is created inside dirfd. The commit, with mode 0600, runs only after every chunk
    // has been copied, and any failure aborts the file instead.
    bool ok = whole_file_begin(&out.file, dirfd, "installer.pkg");
    if (!ok) out.why = temp_path + "/installer.pkg could not be created: " + strerror(errno);
    // The chunks; any that does not fit refuses the whole.
    ok = ok && copy_chunks(&u, compressed != 0, unpacked_size, &out);
    if (ok && !whole_file_commit(&out.file, 0600)) {
        ok = false;
        out.why = temp_path + "/installer.pkg could not be written: " + strerror(errno);
    }
    if (!ok) whole_file_abort(&out.file);
    close_descriptor(dirfd);
    // An interrupted unpacking refuses nothing: the caller ends the run.
    if (!ok && host_interrupt_signal()) return u.end(false);
    if (!ok) return u.refuse(out.why);

    // Only now does loading look in "$TEMP".
    database->data_folder = temp;
    database->temp_package = 1;
    database->file_cache_sz = unpacked_size;
    data_file_default_buffer_size = unpacked_size;
    return u.end(true);
}

// Returns false with no refusal when the running program cannot be read as ELF or has nothing
// appended.
bool unpack_program_appended_data(DATABASE* database, const APPENDED_DATA_DISPLAY* display,
                                  bool* splash_window_open) {
    appended_data_refusal.clear();
    FOLDER folder;
    char name[FOLDER_PATH_SIZE];
    get_program_location(&folder, name, sizeof name);
    INT_U8 flags = 0;
    INT_S32 offset = 0;
    if (!appended_data_info(internal_to_native(folder.get_path(name)).c_str(), &flags, &offset)) return false;
    if (!(flags & APPENDED_DATA_PRESENT)) return false;
    return unpack_appended_package(&folder, name, offset, database, display, splash_window_open);
}

bool unpack_appended_data(DATABASE* database, bool* splash_window_open) {
    return unpack_program_appended_data(database, &appended_data_display, splash_window_open);
}

// Writes a zero splash byte, the package size, the compressed flag, then each chunk as an int32
// length and its bytes. Empty, over-large or nonpositive-chunk input writes nothing.
bool write_appended_data(DATA_DEVICE& device, const std::vector<unsigned char>& package, bool compressed,
                         INT_S32 chunk_size) {
    if (package.empty() || package.size() > static_cast<size_t>(INT32_MAX) || chunk_size <= 0) return false;
    std::vector<std::vector<unsigned char>> chunks;
    // For example, a 10-byte package with chunk_size 4 gives chunks of 4, 4 and 2 bytes.
    for (size_t at = 0; at < package.size(); at += static_cast<size_t>(chunk_size)) {
        size_t length = std::min(static_cast<size_t>(chunk_size), package.size() - at);
        chunks.emplace_back(package.begin() + static_cast<std::ptrdiff_t>(at),
                            package.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    if (compressed) {
        std::vector<std::vector<unsigned char>> packed(chunks.size());
        for (size_t i = 0; i < chunks.size(); ++i) {
            uLongf length = compressBound(static_cast<uLong>(chunks[i].size()));
            packed[i].resize(length);
            if (compress2(packed[i].data(), &length, chunks[i].data(), static_cast<uLong>(chunks[i].size()),
                          Z_BEST_COMPRESSION) != Z_OK)
                return false;
            packed[i].resize(length);
            // The reader holds no chunk longer than the package: a tiny
            // package that compression makes longer is stored as it is.
            if (length > package.size()) compressed = false;
        }
        if (compressed) chunks.swap(packed);
    }
    bool ok = device.write_uint8(0) && device.write_int32(static_cast<INT_S32>(package.size())) &&
              device.write_uint8(compressed ? 1 : 0);
    for (size_t i = 0; ok && i < chunks.size(); ++i) {
        INT_S32 length = static_cast<INT_S32>(chunks[i].size());
        ok = device.write_int32(length) && device.write(chunks[i].data(), length) == length;
    }
    // device.error is checked again because the individual writes may have returned success.
    return ok && !device.error;
}
