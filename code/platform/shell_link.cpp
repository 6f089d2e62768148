// Shell Link (.lnk) writer and reader over data devices.
#include "platform/shell_link.h"

#include "foundation/text_utils.h"
#include "foundation/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The sixteen LinkCLSID bytes that follow HeaderSize. shell_link_read requires them byte for byte,
// and any difference makes the read fail.
const INT_U8 LINK_CLSID[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Nine u32 fields of 4 bytes each make 36 = 0x24. This is also the header size from which
// read_link_info looks for the UTF-16 offsets at bytes 28 and 32.
const INT_U32 LINK_INFO_HEADER_SIZE = 0x24;
const INT_U32 LINK_INFO_VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1;
const INT_U32 VOLUME_ID_SIZE = 0x11; // four u32 fields and the empty label
const INT_U32 DRIVE_FIXED = 3;

// Anything larger than this is not a link we wrote or want to read.
const INT_U32 LINK_INFO_MAX = 1u << 20;
// shell_link_load refuses any regular file larger than 4 MiB before reading it.
const long LINK_FILE_MAX = 4L << 20;

std::vector<INT_U16> to_utf16(const char* text) { return internal_to_utf16(text); }

// UTF-16 units back to internal text, cut at a whole character so that the
// result and its terminator fit into size bytes. A zero unit ends the text.
void from_utf16(const std::vector<INT_U16>& units, char* out, size_t size) {
    // The whole text is converted first and then re-encoded one character at a time, so any cut
    // falls between characters.
    std::string whole = utf16_to_internal(units.data(), units.size());
    INTERNAL_TEXT_WRITER w;
    for (INT_U32 c : internal_text_characters(whole.c_str())) {
        // Room for the character, a closing marker after a wide one and the
        // terminator.
        bool wide = c >= 0x100 || c == static_cast<INT_U32>(WIDE_CHAR_MARKER);
        // The loop stops at the first character that does not fit, so no later, shorter character
        // is squeezed in after a gap.
        if (w.text.size() + w.size_of(c) + (wide ? 1 : 0) + 1 > size) break;
        w.put(c);
    }
    w.finish();
    // Copies the terminator too; out must hold at least size bytes.
    memcpy(out, w.text.c_str(), w.text.size() + 1);
}

// 8-bit bytes of a legacy string (each byte one character).
std::vector<INT_U16> widen_bytes(const std::vector<INT_U8>& bytes) {
    std::vector<INT_U16> units;
    for (INT_U8 b : bytes) {
        // A zero byte ends the string early, so the result can be shorter than the count that was
        // read.
        if (b == 0) break;
        // Each byte becomes the unit of the same value, so bytes 0x80 to 0xFF map to U+0080 to
        // U+00FF.
        units.push_back(b);
    }
    return units;
}

// True when a NUL lies within the first SHELL_LINK_TEXT_SIZE bytes. shell_link_write refuses any
// text field without one.
bool terminated(const char* text) { return memchr(text, 0, SHELL_LINK_TEXT_SIZE) != nullptr; }

// ---- little-endian fields -------------------------------------------------------

bool put_bytes(DATA_DEVICE& d, const void* bytes, INT_S32 n) { return n == 0 || d.write(bytes, n) == n; }

bool put_u16(DATA_DEVICE& d, INT_U16 v) {
    INT_U8 b[2] = {static_cast<INT_U8>(v), static_cast<INT_U8>(v >> 8)};
    return put_bytes(d, b, 2);
}

bool put_u32(DATA_DEVICE& d, INT_U32 v) {
    INT_U8 b[4];
    // Byte i holds bits 8i to 8i+7, so 0x4C goes out as 4C 00 00 00.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<INT_U8>(v >> (8 * i));
    return put_bytes(d, b, 4);
}

bool put_u64(DATA_DEVICE& d, INT_U64 v) {
    // The low half goes first, as little-endian order requires.
    return put_u32(d, static_cast<INT_U32>(v)) && put_u32(d, static_cast<INT_U32>(v >> 32));
}

// A zero-length request succeeds without touching the device, so an empty string or an empty ID
// list reads cleanly.
bool get_bytes(DATA_DEVICE& d, void* bytes, INT_S32 n) { return n == 0 || d.read(bytes, n) == n; }

bool get_u16(DATA_DEVICE& d, INT_U16* v) {
    INT_U8 b[2];
    if (!get_bytes(d, b, 2)) return false;
    *v = static_cast<INT_U16>(b[0] | (b[1] << 8));
    return true;
}

// Needs four readable bytes at b; the lowest address holds the lowest byte.
INT_U32 le32(const INT_U8* b) {
    return static_cast<INT_U32>(b[0]) | (static_cast<INT_U32>(b[1]) << 8) | (static_cast<INT_U32>(b[2]) << 16) |
           (static_cast<INT_U32>(b[3]) << 24);
}

bool get_u32(DATA_DEVICE& d, INT_U32* v) {
    INT_U8 b[4];
    if (!get_bytes(d, b, 4)) return false;
    *v = le32(b);
    return true;
}

bool get_u64(DATA_DEVICE& d, INT_U64* v) {
    INT_U32 lo, hi;
    if (!get_u32(d, &lo) || !get_u32(d, &hi)) return false;
    *v = (static_cast<INT_U64>(hi) << 32) | lo;
    return true;
}

bool put_counted_string(DATA_DEVICE& d, const std::vector<INT_U16>& units) {
    // The count field is a u16, so longer texts are refused. No terminator is written after the
    // units.
    if (units.size() > 0xFFFF || !put_u16(d, static_cast<INT_U16>(units.size()))) return false;
    for (INT_U16 u : units)
        if (!put_u16(d, u)) return false;
    return true;
}

// A StringData entry; count characters of one or two bytes each.
bool get_counted_string(DATA_DEVICE& d, bool unicode, std::vector<INT_U16>* units) {
    INT_U16 count;
    if (!get_u16(d, &count)) return false;
    units->clear();
    if (unicode) {
        for (INT_U16 i = 0; i < count; ++i) {
            INT_U16 u;
            if (!get_u16(d, &u)) return false;
            units->push_back(u);
        }
        return true;
    }
    // Without IsUnicode the count is in bytes, and they are read all at once.
    std::vector<INT_U8> bytes(count);
    if (!get_bytes(d, bytes.data(), count)) return false;
    *units = widen_bytes(bytes);
    return true;
}

// ---- a device over bytes in memory ----------------------------------------------

class BYTE_DEVICE : public DATA_DEVICE {
public:
    std::vector<INT_U8> bytes;
    size_t position = 0;

    INT_S32 tell() override { return static_cast<INT_S32>(position); }
    void seek(INT_U32 offset, bool from_end) override {
        // Seeking from the end reads offset as signed. With 10 bytes, offset 0xFFFFFFFC is -4,
        // which gives position 6.
        position = from_end ? bytes.size() + static_cast<INT_S32>(offset) : offset;
    }
    INT_S32 read(void* buffer, INT_S32 length) override {
        // A position past the end, left by a seek, reads as nothing left.
        size_t left = position < bytes.size() ? bytes.size() - position : 0;
        size_t n = length > 0 ? static_cast<size_t>(length) : 0;
        if (n > left) n = left;
        if (n) memcpy(buffer, bytes.data() + position, n);
        position += n;
        // error is set whenever no byte was read, including at the end of data and for a
        // zero-length request.
        error = n == 0 ? 1 : 0;
        return static_cast<INT_S32>(n);
    }
    INT_S32 write(const void* buffer, INT_S32 length) override {
        if (length <= 0) {
            error = 1;
            return 0;
        }
        const INT_U8* b = static_cast<const INT_U8*>(buffer);
        // Writing after a seek past the end first fills the gap with zero bytes.
        if (position > bytes.size()) bytes.resize(position);
        size_t n = static_cast<size_t>(length);
        if (position + n > bytes.size()) bytes.resize(position + n);
        memcpy(bytes.data() + position, b, n);
        position += n;
        error = 0;
        return length;
    }
};

// ---- LinkInfo -------------------------------------------------------------------

bool write_link_info(DATA_DEVICE& d, const char* target) {
    std::vector<INT_U16> wide = to_utf16(target);
    std::vector<INT_U8> narrow;
    // Any unit above 0xFF becomes '?', so a surrogate pair becomes two '?'.
    for (INT_U16 u : wide) narrow.push_back(u < 0x100 ? static_cast<INT_U8>(u) : '?');
    // With n at most 2^18 units, size = 3n + 58 stays below LINK_INFO_MAX, which read_link_info
    // accepts.
    if (wide.size() > LINK_INFO_MAX / 4) return false;

    // For the target "C:\a" (4 units): the VolumeID is at 36, the base at 53, the suffix at 58,
    // the Unicode base at 59, the Unicode suffix at 69, and the size is 71. Each offset counts
    // from the first byte of LinkInfo.
    INT_U32 volume_id_offset = LINK_INFO_HEADER_SIZE;
    INT_U32 base_offset = volume_id_offset + VOLUME_ID_SIZE;
    INT_U32 suffix_offset = base_offset + static_cast<INT_U32>(narrow.size()) + 1;
    INT_U32 base_unicode_offset = suffix_offset + 1;
    INT_U32 suffix_unicode_offset = base_unicode_offset + 2 * (static_cast<INT_U32>(wide.size()) + 1);
    INT_U32 size = suffix_unicode_offset + 2;

    // The sixth field, zero, is the unused offset between the base and suffix offsets; only the
    // VolumeIDAndLocalBasePath flag is set.
    bool ok = put_u32(d, size) && put_u32(d, LINK_INFO_HEADER_SIZE) &&
              put_u32(d, LINK_INFO_VOLUME_ID_AND_LOCAL_BASE_PATH) && put_u32(d, volume_id_offset) &&
              put_u32(d, base_offset) && put_u32(d, 0) && put_u32(d, suffix_offset) &&
              put_u32(d, base_unicode_offset) && put_u32(d, suffix_unicode_offset);
    // VolumeID: size, drive type, serial number, label offset, empty label.
    ok = ok && put_u32(d, VOLUME_ID_SIZE) && put_u32(d, DRIVE_FIXED) && put_u32(d, 0) && put_u32(d, 0x10) &&
         put_bytes(d, "", 1);
    // The 8-bit base path and its terminator.
    ok = ok && put_bytes(d, narrow.data(), static_cast<INT_S32>(narrow.size())) && put_bytes(d, "", 1);
    // The empty CommonPathSuffix is a single NUL at suffix_offset.
    ok = ok && put_bytes(d, "", 1);
    for (INT_U16 u : wide) ok = ok && put_u16(d, u);
    // The terminator of the UTF-16 base path, then the empty UTF-16 suffix.
    ok = ok && put_u16(d, 0) && put_u16(d, 0);
    return ok;
}

// A NUL-terminated string inside the block; false when it runs off the end.
bool block_string(const std::vector<INT_U8>& block, INT_U32 offset, bool unicode, std::vector<INT_U16>* units) {
    units->clear();
    size_t width = unicode ? 2 : 1;
    // An offset at or past the end, or an odd last byte in UTF-16, exits the loop without a
    // terminator, giving false.
    for (size_t at = offset; at + width <= block.size(); at += width) {
        INT_U16 u = unicode ? static_cast<INT_U16>(block[at] | (block[at + 1] << 8)) : block[at];
        if (u == 0) return true;
        units->push_back(u);
    }
    return false;
}

bool read_link_info(DATA_DEVICE& d, SHELL_LINK* link) {
    INT_U32 size;
    // The size counts its own four bytes. 0x1C is the smallest header of seven u32 fields, and the
    // upper bound keeps a corrupt size from forcing a huge allocation.
    if (!get_u32(d, &size) || size < 0x1C || size > LINK_INFO_MAX) return false;
    std::vector<INT_U8> block(size);
    // The size bytes are put back into the block, so offsets stored in the file index the block
    // directly.
    for (int i = 0; i < 4; ++i) block[i] = static_cast<INT_U8>(size >> (8 * i));
    if (!get_bytes(d, block.data() + 4, static_cast<INT_S32>(size - 4))) return false;

    INT_U32 header_size = le32(&block[4]);
    INT_U32 flags = le32(&block[8]);
    // The header must lie inside the block, or its fields cannot be trusted.
    if (header_size < 0x1C || header_size > size) return false;
    // Returns success with target_path left empty, as shell_link_clear set it.
    if (!(flags & LINK_INFO_VOLUME_ID_AND_LOCAL_BASE_PATH)) return true; // a network link: no local target

    // The UTF-16 offsets are used only when the header is long enough to hold them and the Unicode
    // base offset is non-zero. Otherwise the 8-bit offsets at bytes 16 and 24 are used.
    bool unicode = header_size >= 0x24 && le32(&block[28]) != 0;
    INT_U32 base_offset = unicode ? le32(&block[28]) : le32(&block[16]);
    INT_U32 suffix_offset = unicode ? le32(&block[32]) : le32(&block[24]);
    std::vector<INT_U16> base, suffix;
    if (!block_string(block, base_offset, unicode, &base)) return false;
    // A suffix offset of zero means there is no suffix.
    if (suffix_offset != 0 && !block_string(block, suffix_offset, unicode, &suffix)) return false;
    base.insert(base.end(), suffix.begin(), suffix.end());
    from_utf16(base, link->target_path, sizeof link->target_path);
    return true;
}

} // namespace

void shell_link_clear(SHELL_LINK* link) {
    // Zeroes all three texts, both has_ flags, the times, sizes and the icon index.
    memset(link, 0, sizeof *link);
    link->show_command = SHELL_LINK_SHOW_NORMAL;
}

INT_U64 shell_link_filetime(INT_S64 seconds, INT_S64 nanoseconds) {
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    INT_S64 ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
    // A time before 1601 clamps to 0. Seconds 0 give 116444736000000000.
    return ticks < 0 ? 0 : static_cast<INT_U64>(ticks);
}

bool shell_link_write(const SHELL_LINK* link, DATA_DEVICE& device) {
    // Each text must end within its field, or the conversions below could run past it.
    if (!link || !terminated(link->target_path) || !terminated(link->arguments) ||
        !terminated(link->icon_location))
        return false;
    std::vector<INT_U16> arguments = to_utf16(link->arguments), icon = to_utf16(link->icon_location);
    // Checked even when has_arguments or has_icon_location is zero.
    if (arguments.size() > 0xFFFF || icon.size() > 0xFFFF) return false;

    // IsUnicode is always set, so a reader takes the StringData as UTF-16.
    INT_U32 flags = SHELL_LINK_HAS_LINK_INFO | SHELL_LINK_IS_UNICODE;
    if (link->has_arguments) flags |= SHELL_LINK_HAS_ARGUMENTS;
    if (link->has_icon_location) flags |= SHELL_LINK_HAS_ICON_LOCATION;

    // The header fields in their fixed order. icon_index keeps its bit pattern, and the hot key
    // and the three reserved fields are zero.
    bool ok = put_u32(device, SHELL_LINK_HEADER_SIZE) && put_bytes(device, LINK_CLSID, 16) &&
              put_u32(device, flags) && put_u32(device, link->file_attributes) &&
              put_u64(device, link->creation_time) && put_u64(device, link->access_time) &&
              put_u64(device, link->write_time) && put_u32(device, link->file_size) &&
              put_u32(device, static_cast<INT_U32>(link->icon_index)) && put_u32(device, link->show_command) &&
              put_u16(device, 0) && put_u16(device, 0) && put_u32(device, 0) && put_u32(device, 0);
    // No target ID list is written, so LinkInfo follows the 76-byte header directly.
    ok = ok && write_link_info(device, link->target_path);
    if (link->has_arguments) ok = ok && put_counted_string(device, arguments);
    if (link->has_icon_location) ok = ok && put_counted_string(device, icon);
    // Four zero bytes: the terminal ExtraData block.
    return ok && put_u32(device, 0);
}

bool shell_link_read(SHELL_LINK* link, DATA_DEVICE& device) {
    if (!link) return false;
    // Cleared first, so fields the file lacks keep their cleared values. After a failure, whatever
    // was read up to that point stays in link.
    shell_link_clear(link);
    INT_U32 header_size, flags, icon_index;
    INT_U8 clsid[16];
    INT_U16 hot_key, reserved1;
    INT_U32 reserved2, reserved3;
    // Only this exact header size and CLSID are accepted.
    if (!get_u32(device, &header_size) || header_size != SHELL_LINK_HEADER_SIZE || !get_bytes(device, clsid, 16) ||
        memcmp(clsid, LINK_CLSID, 16) != 0)
        return false;
    if (!get_u32(device, &flags) || !get_u32(device, &link->file_attributes) ||
        !get_u64(device, &link->creation_time) || !get_u64(device, &link->access_time) ||
        !get_u64(device, &link->write_time) || !get_u32(device, &link->file_size) ||
        !get_u32(device, &icon_index) || !get_u32(device, &link->show_command) || !get_u16(device, &hot_key) ||
        !get_u16(device, &reserved1) || !get_u32(device, &reserved2) || !get_u32(device, &reserved3))
        return false;
    link->icon_index = static_cast<INT_S32>(icon_index);

    // The ID list is a u16 size followed by that many bytes, read and dropped.
    if (flags & SHELL_LINK_HAS_TARGET_ID_LIST) {
        INT_U16 id_list_size;
        if (!get_u16(device, &id_list_size)) return false;
        std::vector<INT_U8> skipped(id_list_size);
        if (!get_bytes(device, skipped.data(), id_list_size)) return false;
    }
    if ((flags & SHELL_LINK_HAS_LINK_INFO) && !read_link_info(device, link)) return false;

    bool unicode = (flags & SHELL_LINK_IS_UNICODE) != 0;
    // The StringData entries come in this fixed order. Every present entry is read, even one that
    // is dropped, so the next one starts at the right byte.
    const INT_U32 order[] = {SHELL_LINK_HAS_NAME, SHELL_LINK_HAS_RELATIVE_PATH, SHELL_LINK_HAS_WORKING_DIR,
                             SHELL_LINK_HAS_ARGUMENTS, SHELL_LINK_HAS_ICON_LOCATION};
    for (INT_U32 bit : order) {
        if (!(flags & bit)) continue;
        std::vector<INT_U16> units;
        if (!get_counted_string(device, unicode, &units)) return false;
        if (bit == SHELL_LINK_HAS_ARGUMENTS) {
            from_utf16(units, link->arguments, sizeof link->arguments);
            link->has_arguments = 1;
        } else if (bit == SHELL_LINK_HAS_ICON_LOCATION) {
            from_utf16(units, link->icon_location, sizeof link->icon_location);
            link->has_icon_location = 1;
        }
    }
    return true;
}

// A null or empty path is refused before anything is written.
bool shell_link_save(const SHELL_LINK* link, const char* native_path) {
    if (!link || !native_path || !native_path[0]) return false;
    BYTE_DEVICE out;
    if (!shell_link_write(link, out)) return false;

    std::string path = native_path;
    size_t slash = path.rfind('/');
    // "/x.lnk" gives dir "/" and base "x.lnk", "a/b.lnk" gives "a" and "b.lnk", and "x.lnk" gives
    // ".".
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in '/' has no file name and is refused.
    if (base.empty()) return false;

    // Written whole or not at all, beside the link, under a short temporary
    // name, so a long link name still fits.
    return write_native_file_whole(dir.c_str(), base.c_str(), out.bytes.data(), out.bytes.size(),
                                   static_cast<int>(0666 & ~current_umask()));
}

bool shell_link_load(SHELL_LINK* link, const char* native_path) {
    if (!link || !native_path) return false;
    // Opened read-only; a symbolic link at the path is followed.
    int fd = open(native_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    BYTE_DEVICE in;
    struct stat st;
    // Only a regular file up to LINK_FILE_MAX is read.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= LINK_FILE_MAX;
    if (ok) {
        in.bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        // Retries after EINTR and stops at end of file or on an error.
        while (done < in.bytes.size()) {
            ssize_t n = read(fd, in.bytes.data() + done, in.bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // The buffer is trimmed to the bytes actually read, so a short read is parsed as a
        // truncated link and fails there.
        in.bytes.resize(done);
    }
    // The descriptor is closed before parsing, which works only on the bytes in memory.
    close(fd);
    return ok && shell_link_read(link, in);
}
