/*
 * Reads and writes the design file's field forms: length-prefixed strings, eight-byte integers and
 * fixed-size folder fields. Each length or count read is checked against the bytes the device
 * still holds. A PTM_READ_SCOPE records the device's end once in the file-scope globals. Each
 * PTM_PENDING_RECORDS adds the minimum bytes of records counted but not yet begun to a held total
 * that bytes_left subtracts. Destructors restore or release these values, so scopes and lists must
 * end in the reverse order they began. Readers set device.error on failure and clear it on
 * success.
 */
#include "page_tool/design_io.h"

#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "foundation/parameter.h"
#include "foundation/vexo_string.h"
#include "graphics/raw_image.h"
#include "page_tool/app_info.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The device of the innermost read scope, its end position, and the bytes
// held for records that lists have counted but not yet begun.
DATA_DEVICE* scope_device = nullptr;
// -1 means no scope end is known, so bytes_left asks the device itself.
INT_S64 scope_end = -1;
INT_U64 scope_held = 0;

// Negative means unknown, which ptm_room treats as enough room.
INT_S64 bytes_left(DATA_DEVICE& device) {
    if (&device == scope_device && scope_end >= 0) {
        INT_S32 at = device.tell();
        if (at < 0) return -1;
        // For example, an end of 100, a position of 60 and 30 held bytes leave 10; a result below
        // zero is clamped to 0.
        INT_S64 left = scope_end - at - static_cast<INT_S64>(scope_held);
        return left < 0 ? 0 : left;
    }
    return data_device_bytes_left(device);
}

// Returns false so that callers can write "return fail(device)".
bool fail(DATA_DEVICE& device) {
    device.error = 1;
    return false;
}

void reverse(unsigned char* b, int n) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

} // namespace

INT_S16 ptm_version() { return static_cast<INT_S16>(ptm_design_version); }

bool ptm_room(DATA_DEVICE& device, INT_U64 bytes) {
    INT_S64 left = bytes_left(device);
    // An unknown amount left never refuses a request.
    return left < 0 || bytes <= static_cast<INT_U64>(left);
}

bool ptm_count_fits(DATA_DEVICE& device, INT_S32 count, INT_U32 min_bytes) {
    if (count < 0) return fail(device);
    // This cannot overflow: at most 2^31 records times a 32-bit minimum stays below 2^63.
    if (!ptm_room(device, static_cast<INT_U64>(count) * min_bytes)) return fail(device);
    return true;
}

PTM_READ_SCOPE::PTM_READ_SCOPE(DATA_DEVICE& device)
    : saved_device(scope_device), saved_end(scope_end), saved_held(scope_held) {
    // If the device is already the live scope's device, the outer end and held total stay as they
    // are; the destructor writes back the same values.
    if (&device == scope_device) return;
    INT_S64 left = data_device_bytes_left(device);
    INT_S32 at = device.tell();
    scope_device = &device;
    scope_end = (left < 0 || at < 0) ? -1 : at + left;
    scope_held = 0;
}

PTM_READ_SCOPE::~PTM_READ_SCOPE() {
    scope_device = saved_device;
    scope_end = saved_end;
    scope_held = saved_held;
}

PTM_PENDING_RECORDS::PTM_PENDING_RECORDS(DATA_DEVICE& device, INT_S32 count, INT_U32 min_bytes)
    : active(&device == scope_device && count > 0), waiting(count > 0 ? count : 0), share(min_bytes) {
    if (active) scope_held += static_cast<INT_U64>(waiting) * share;
}

PTM_PENDING_RECORDS::~PTM_PENDING_RECORDS() {
    // Releases the shares of records never begun, for example when reading stops on an error, so
    // the enclosing count stays correct.
    if (active) scope_held -= static_cast<INT_U64>(waiting) * share;
}

void PTM_PENDING_RECORDS::begin_next() {
    // Calls made after every record has begun change nothing.
    if (waiting <= 0) return;
    --waiting;
    if (active) scope_held -= share;
}

bool ptm_read_string(DATA_DEVICE& device, char** field) {
    // The old text is freed first, so any failure leaves the field null.
    text_free(*field);
    *field = nullptr;
    INT_U32 n = 0;
    if (!device.read_uint32(n)) return false;
    if (n == 0) return true;
    // Lengths of 2^31 and above are refused, as is any length larger than what is left.
    if (n >= 0x80000000u || !ptm_room(device, n)) return fail(device);
    std::vector<char> bytes;
    if (!read_growing(device, n, &bytes)) return fail(device);
    *field = text_copy_n(bytes.data(), n);
    if (!*field) return fail(device);
    device.error = 0;
    return true;
}

bool ptm_write_string(DATA_DEVICE& device, const char* text) { return device.write_string(text); }

bool ptm_read_text(DATA_DEVICE& device, VEXO_STRING& text) {
    text.clear();
    INT_S32 n = 0;
    if (!device.read_int32(n)) return false;
    if (n == 0) return true;
    if (n < 0 || !ptm_room(device, static_cast<INT_U64>(n))) return fail(device);
    std::vector<char> bytes;
    if (!read_growing(device, static_cast<INT_U32>(n), &bytes)) return fail(device);
    // The stored form has no terminator, so one is added before set.
    bytes.push_back(0);
    text.set(bytes.data());
    device.error = 0;
    return true;
}

bool ptm_read_u64(DATA_DEVICE& device, INT_U64& value) {
    unsigned char b[8];
    if (device.read(b, 8) != 8) return fail(device);
    // Reversing gives the value in native order whichever order the file uses.
    if (device.swap_bytes) reverse(b, 8);
    memcpy(&value, b, 8);
    device.error = 0;
    return true;
}

bool ptm_write_u64(DATA_DEVICE& device, INT_U64 value) {
    unsigned char b[8];
    memcpy(b, &value, 8);
    if (device.swap_bytes) reverse(b, 8);
    device.error = device.write(b, 8) != 8;
    return !device.error;
}

bool ptm_read_folder_field(DATA_DEVICE& device, char* field) {
    char bytes[FOLDER_PATH_SIZE];
    if (device.read(bytes, FOLDER_PATH_SIZE) != FOLDER_PATH_SIZE) return fail(device);
    // Forces a terminator, so text without one stays inside the buffer.
    bytes[FOLDER_PATH_SIZE - 1] = 0;
    ptm_set_folder_field(field, bytes);
    device.error = 0;
    return true;
}

bool ptm_write_folder_field(DATA_DEVICE& device, const char* field) {
    char bytes[FOLDER_PATH_SIZE];
    ptm_set_folder_field(bytes, field);
    device.error = device.write(bytes, FOLDER_PATH_SIZE) != FOLDER_PATH_SIZE;
    return !device.error;
}

void ptm_set_folder_field(char* field, const char* text) {
    // At most 2047 bytes are copied, so at least one zero always follows. Null text gives an
    // all-zero field. memmove allows field and text to overlap.
    size_t n = text ? strnlen(text, FOLDER_PATH_SIZE - 1) : 0;
    if (n) memmove(field, text, n);
    memset(field + n, 0, FOLDER_PATH_SIZE - n);
}

bool ptm_read_folder_record(DATA_DEVICE& device, char* field) {
    FOLDER folder;
    if (!folder.get_from_data_device(device)) return false;
    char text[FOLDER_PATH_SIZE];
    // Forces the last byte to zero in case the path fills the buffer.
    folder.get_portable_path(text, nullptr);
    text[FOLDER_PATH_SIZE - 1] = 0;
    ptm_set_folder_field(field, text);
    return true;
}

bool ptm_parameter_fits(DATA_DEVICE& device) {
    INT_S32 at = device.tell();
    // Without a position the code cannot rewind, so nothing is checked.
    if (at < 0) return true;
    INT_U8 type = 0;
    bool ok = true;
    // Only the string type is checked; any other type passes after reading just its type byte.
    if (device.read_uint8(type) && type == STRING_TYPE) {
        // Three texts: each length must fit in what follows it.
        INT_S64 offset = at + 1;
        for (int slot = 0; slot < 3 && ok; ++slot) {
            INT_U32 n = 0;
            if (!device.read_uint32(n)) break;
            offset += 4;
            ok = n < 0x80000000u && ptm_room(device, n);
            offset += n;
            // Skips over this text to the next length. After a failed check there is no seek,
            // because the loop ends.
            if (ok) device.seek(static_cast<INT_U32>(offset), false);
        }
    }
    // Always returns to the start, so the caller reads the parameter from its first byte.
    device.seek(static_cast<INT_U32>(at), false);
    device.error = !ok;
    return ok;
}

void ptm_replace_text(char** field, const char* text) {
    if (*field && text && strcmp(*field, text) == 0) return;
    text_replace(field, text);
}

bool ptm_plain_file_name(const char* name) {
    if (!name || !*name) return false;
    // For example, "a/../b" and "\x" are refused, while "..a" and "./a" pass.
    if (name[0] == '/' || name[0] == '\\') return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == 0) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == 0) break;
            part = p + 1;
        }
    }
    return true;
}
