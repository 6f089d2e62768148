// The buffered disk file: the framework's concrete data device. Opened in a
// folder by name for reading (0), writing (1) or update (2, positioned at the
// end); every transfer passes through one buffer. A file may start with a
// byte-order byte (always written 0) whose nonzero value on reading makes the
// device swap every multi-byte integer, and its bytes may be gzip-compressed.
#ifndef VEXO_DATA_FILE_H
#define VEXO_DATA_FILE_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"
#include "foundation/folder.h"
#include "foundation/gzip_stream.h"
#include "foundation/vexo_string.h"

#include <cstdio>
#include <cstring>

enum DATA_FILE_MODE : INT_S32 {
    DATA_FILE_READ = 0,
    DATA_FILE_WRITE = 1,
    DATA_FILE_UPDATE = 2,
};

// The order argument that asks for a byte-order byte (callers pass -1).
const INT_U8 DATA_FILE_ORDER_BYTE = 255;

const INT_S32 DATA_FILE_MIN_BUFFER = 1024;
const INT_S32 DATA_FILE_MAX_BUFFER = 0x3200000;

// Buffer size of a data file constructed with -1, and the default block size
// of new packages.
extern INT_S32 data_file_default_buffer_size;

class DATA_FILE : public DATA_DEVICE {
public:
    INT_U8* buffer = nullptr;
    INT_S32 position = 0;     // next byte in the buffer
    INT_S32 fill = 0;         // valid bytes in the buffer
    INT_S32 buffer_size = 0;
    INT_U32 mode = 0;
    FILE* file = nullptr;     // null when not open
    INT_U8 has_order_byte = 0;
    INT_U8 dirty = 0;         // the buffer holds bytes not yet in the file
    GZIP_STREAM* gzip = nullptr;
    // Set by a caller that passes file to an outside library (after flush);
    // positions then take no account of what the library moved.
    INT_U8 handed_out = 0;
    FOLDER folder;
    VEXO_STRING name;
    // Positions are 64-bit: a file may pass 2 and 4 GiB.
    INT_U64 known_length = 0;   // physical length, order byte included
    INT_U64 buffer_offset = 0;  // physical offset of buffer byte 0
    INT_S16 pool_slot = -1;     // -1: the buffer is the file's own

    // -1 takes data_file_default_buffer_size; clamped to 1024..50 MiB.
    explicit DATA_FILE(INT_S32 size = -1);
    // Releases the buffer only: closing is data_file_close's work.
    ~DATA_FILE() override;
    DATA_FILE(const DATA_FILE&) = delete;
    DATA_FILE& operator=(const DATA_FILE&) = delete;

    INT_S32 tell() override;
    void seek(INT_U32 offset, bool from_end) override;
    INT_S32 read(void* destination, INT_S32 length) override;
    INT_S32 write(const void* source, INT_S32 length) override;

    // The device's fixed-width transfers, taken straight from or to the
    // buffer when the value fits there; otherwise (and through a
    // DATA_DEVICE reference) they are the device's own.
    bool read_int32(INT_S32& value) { return take(value) || DATA_DEVICE::read_int32(value); }
    bool read_uint32(INT_U32& value) { return take(value) || DATA_DEVICE::read_uint32(value); }
    bool read_long(INT_S32& value) { return take(value) || DATA_DEVICE::read_long(value); }
    bool read_int16(INT_S16& value) { return take(value) || DATA_DEVICE::read_int16(value); }
    bool read_uint16(INT_U16& value) { return take(value) || DATA_DEVICE::read_uint16(value); }
    bool read_uint8(INT_U8& value) { return take(value) || DATA_DEVICE::read_uint8(value); }
    bool write_int32(INT_S32 value) { return put(value) || DATA_DEVICE::write_int32(value); }
    bool write_uint32(INT_U32 value) { return put(value) || DATA_DEVICE::write_uint32(value); }
    bool write_uint32_ref(const INT_U32& value) { return put(value) || DATA_DEVICE::write_uint32_ref(value); }
    bool write_int16(INT_S16 value) { return put(value) || DATA_DEVICE::write_int16(value); }
    bool write_uint16(INT_U16 value) { return put(value) || DATA_DEVICE::write_uint16(value); }
    bool write_uint8(INT_U8 value) { return put(value) || DATA_DEVICE::write_uint8(value); }

    // The next count bytes where they lie in the buffer, the position moved
    // past them; null, with nothing moved, when not all of them are there
    // (or the file is not open for reading). Valid until the next transfer.
    const INT_U8* buffered(INT_S32 count) {
        if (file == nullptr || mode == DATA_FILE_WRITE || count < 0 || fill - position < count) return nullptr;
        const INT_U8* at = buffer + position;
        position += count;
        return at;
    }

    bool eof();
    INT_S64 length();
    // The logical position in 64 bits (tell() is the device's 32-bit form).
    INT_U64 tell64();
    // Moves to a 64-bit logical position.
    void seek64(INT_U64 offset);
    // Writes a dirty buffer and empties it so that the FILE stands at the
    // logical position. False when bytes could not be written.
    bool flush();
    // Flushes, then gives the file a buffer of size bytes (-1 and the limits
    // as for the constructor). False, with the old buffer kept, when the
    // flush or the allocation fails.
    bool resize_buffer(INT_S32 size);

private:
    // The value from the buffer when all of it is there: false, with
    // nothing done, when it is not (or the file is not open for reading).
    template <typename T>
    bool take(T& value) {
        if (file == nullptr || mode == DATA_FILE_WRITE || fill - position < static_cast<INT_S32>(sizeof value))
            return false;
        memcpy(&value, buffer + position, sizeof value);
        position += static_cast<INT_S32>(sizeof value);
        if (swap_bytes) value = swapped(value);
        error = 0;
        return true;
    }
    // The value into the buffer when it has room, as write() would put it.
    template <typename T>
    bool put(T value) {
        if (file == nullptr || mode == DATA_FILE_READ || buffer_size - position <= static_cast<INT_S32>(sizeof value))
            return false;
        if (swap_bytes) value = swapped(value);
        memcpy(buffer + position, &value, sizeof value);
        position += static_cast<INT_S32>(sizeof value);
        if (position > fill) fill = position;
        dirty = 1;
        error = 0;
        return true;
    }
    template <typename T>
    static T swapped(T value) {
        if constexpr (sizeof value == 4) {
            return static_cast<T>(__builtin_bswap32(static_cast<INT_U32>(value)));
        } else if constexpr (sizeof value == 2) {
            return static_cast<T>(__builtin_bswap16(static_cast<INT_U16>(value)));
        } else {
            return value;
        }
    }

    friend void data_file_buffer_pool(INT_S16 count);
    friend bool data_file_open_into(FOLDER* in_folder, const char* file_name, INT_S32 open_mode, INT_U8 order,
                                    DATA_FILE* f, bool use_gzip);

    enum LAST_TRANSFER : INT_U8 { TRANSFER_NONE, TRANSFER_READ, TRANSFER_WRITE };
    // stdio needs a seek between reading and writing on one stream.
    INT_U8 last_transfer = TRANSFER_NONE;

    bool flush_buffer(bool reposition);
    void before_transfer(LAST_TRANSFER kind);
    bool seek_file(INT_U64 physical);
    INT_S32 read_file(void* destination, INT_S32 length);
    INT_S32 write_file(const void* source, INT_S32 length);
    INT_S32 read_slow(INT_U8* destination, INT_S32 length);
};

// Opens name in folder; null on failure. order 255 (-1) asks for a byte-order
// byte; any other value is the swap flag itself.
DATA_FILE* data_file_open(FOLDER* folder, const char* name, INT_S32 mode, INT_U8 order, bool gzip);
// Opens into an existing object that is not open yet.
bool data_file_open_into(FOLDER* folder, const char* name, INT_S32 mode, INT_U8 order, DATA_FILE* file, bool gzip);
// Flushes, finishes the gzip layer, closes the FILE, deletes the object and
// clears the pointer. False when something could not be written or closed.
bool data_file_close(DATA_FILE** file);

// Replaces the shared buffer pool by count empty slots; count <= 0 only frees
// it. A file still holding a pool buffer keeps it as its own.
void data_file_buffer_pool(INT_S16 count);

#endif
