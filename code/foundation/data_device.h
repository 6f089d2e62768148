// Abstract byte stream with an error flag and a byte-swap flag, and the
// transfer functions that every stored format is written with.
#ifndef VEXO_DATA_DEVICE_H
#define VEXO_DATA_DEVICE_H

#include "common/vexo_types.h"

#include <vector>

class DATA_DEVICE {
public:
    // Set by every transfer: true when the transfer failed.
    INT_U8 error = 0;
    // Nonzero: multi-byte integers are byte-reversed on reading and writing.
    INT_U8 swap_bytes = 0;

    DATA_DEVICE() = default;
    virtual ~DATA_DEVICE() = default;

    virtual INT_S32 tell() = 0;
    // With from_end the offset is added to the stream's length (two's
    // complement for a negative offset).
    virtual void seek(INT_U32 offset, bool from_end) = 0;
    virtual INT_S32 read(void* buffer, INT_S32 length) = 0;
    virtual INT_S32 write(const void* buffer, INT_S32 length) = 0;

    bool write_int32(INT_S32 value);
    bool write_uint32(INT_U32 value);
    bool write_uint32_ref(const INT_U32& value);
    bool write_int16(INT_S16 value);
    bool write_uint16(INT_U16 value);
    bool write_uint8(INT_U8 value);
    bool read_int32(INT_S32& value);
    bool read_uint32(INT_U32& value);
    bool read_long(INT_S32& value);
    bool read_int16(INT_S16& value);
    bool read_uint16(INT_U16& value);
    bool read_uint8(INT_U8& value);

    // A u32 length followed by the bytes, no terminator; null is empty.
    bool write_string(const char* text);
    // Keeps at most size - 1 characters and consumes the whole stored string.
    bool read_string(char* buffer, INT_S32 size);
    // The result is an owned text (free it with text_free); null for the
    // empty string.
    bool read_new_string(char** result);

private:
    bool write_fixed(const void* value, INT_S32 width);
    bool read_fixed(void* value, INT_S32 width);
};

// Bytes read at first for a stored length; each later read is at most as
// large as what has arrived so far.
const INT_U32 DATA_DEVICE_READ_STEP = 64 * 1024;

// Reads exactly length bytes into out, growing it only as the bytes arrive,
// so a damaged length costs no more memory than the data holds.
bool read_growing(DATA_DEVICE& device, INT_U32 length, std::vector<char>* out);

// Every object that loads itself from a device and saves itself to one.
class DATA_DEVICE_CLIENT {
public:
    virtual ~DATA_DEVICE_CLIENT() = default;
    virtual bool get_from_data_device(DATA_DEVICE& device) = 0;
    virtual bool put_to_data_device(DATA_DEVICE& device) = 0;
};

#endif
