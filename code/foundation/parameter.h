// A typed, bounded value: a number of one of eight types, a text or a
// pointer, with a minimum and a maximum. Number widgets bind to one; every
// change clamps the value into the bounds at once.
//
// Stored form: the type as one byte, then the value, the minimum and the
// maximum in the type's form:
//   types 0-1  1 byte        types 2-3  2 bytes      types 4-6  4 bytes
//   type 7     8 bytes       type 8     u32 length + bytes, no terminator
//   type 9     8 bytes (signed 64-bit; read back as null, never as a pointer)
// Multi-byte values are in the writer's order, reversed whole when the
// device swaps. An unknown type stores its type byte only.
#ifndef VEXO_PARAMETER_H
#define VEXO_PARAMETER_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"

enum PARAMETER_TYPE : INT_S32 {
    INT_S8_TYPE = 0,
    INT_U8_TYPE = 1,
    INT_S16_TYPE = 2,
    INT_U16_TYPE = 3,
    INT_S32_TYPE = 4,
    INT_U32_TYPE = 5,
    FLOAT_32_TYPE = 6,
    FLOAT_64_TYPE = 7,
    STRING_TYPE = 8,
    POINTER_TYPE = 9,
    INT_TYPE = INT_S32_TYPE,
};

enum PARAMETER_SLOT : INT_S32 {
    PARAMETER_VALUE = 0,
    PARAMETER_MINIMUM = 1,
    PARAMETER_MAXIMUM = 2,
};

// One value of the parameter's type.
union PARAMETER_SLOT_DATA {
    INT_S8 s8;
    INT_U8 u8;
    INT_S16 s16;
    INT_U16 u16;
    INT_S32 s32;
    INT_U32 u32;
    FLOAT_32 f32;
    FLOAT_64 f64;
    char* text;            // owned (new[]); null = no text
    PTR_INT_CAST pointer;
};

class PARAMETER : public DATA_DEVICE_CLIENT {
public:
    // PARAMETER_TYPE; codes above 9 convert to 0, format nothing, never clamp
    // and store no slots.
    INT_S32 type;
    PARAMETER_SLOT_DATA value;
    PARAMETER_SLOT_DATA minimum;
    PARAMETER_SLOT_DATA maximum;

    // A text parameter holding a copy of text (null = the empty text);
    // minimum and maximum hold no text.
    explicit PARAMETER(const char* text);
    // Minimum and maximum stored as they are, then the value set through
    // set_int, so it is clamped at once.
    PARAMETER(INT_S32 parameter_type = INT_S32_TYPE, INT_S32 initial = 0, INT_S32 low = 0, INT_S32 high = 0);
    PARAMETER(const PARAMETER& other);
    PARAMETER& operator=(const PARAMETER& other);
    ~PARAMETER() override;

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    INT_S32 get_int(INT_S32 slot) const;
    INT_U32 get_unsigned(INT_S32 slot) const;
    PTR_INT_CAST get_pointer(INT_S32 slot) const;
    FLOAT_64 get_double(INT_S32 slot) const;
    // The slot as text, always bounded by size and terminated (numbers are
    // cut like texts when the buffer is too small).
    void format(INT_S32 slot, char* buffer, INT_S32 size) const;
    // Length of the value's text; 0 for every other type.
    INT_S32 text_length() const;
    INT_S32 get_value() const { return get_int(PARAMETER_VALUE); }
    INT_S32 get_minimum() const { return get_int(PARAMETER_MINIMUM); }
    INT_S32 get_maximum() const { return get_int(PARAMETER_MAXIMUM); }

    // Each setter ends with clamp.
    void set_int(INT_S32 slot, INT_S32 v);
    void set_unsigned(INT_S32 slot, INT_U32 v);
    void set_pointer(INT_S32 slot, PTR_INT_CAST v);
    void set_double(INT_S32 slot, FLOAT_64 v);
    // Parses by the type's format. Types 0-1 give 0 for a text that does not
    // parse, types 2-7 keep the slot. A pointer parameter keeps the address
    // of the text itself.
    void set_text(INT_S32 slot, const char* text);
    void set_value(INT_S32 v) { set_int(PARAMETER_VALUE, v); }
    void zero_slot(INT_S32 slot);
    void set_empty(INT_S32 slot);
    void set_type(INT_S32 new_type);
    // Types 0-7: the value is raised to the minimum, then lowered to the
    // maximum (so it ends at the maximum when the bounds are crossed).
    void clamp();

private:
    PARAMETER_SLOT_DATA* slot_data(INT_S32 slot);
    const PARAMETER_SLOT_DATA* slot_data(INT_S32 slot) const;
    // Replaces a text slot's text by a copy; false when it cannot be made
    // (the slot then holds no text).
    bool replace_text(PARAMETER_SLOT_DATA* s, const char* text);
    void release_texts();
    void copy_from(const PARAMETER& other);
    bool put_slot(DATA_DEVICE& device, const PARAMETER_SLOT_DATA& s);
    bool get_slot(DATA_DEVICE& device, PARAMETER_SLOT_DATA& s);
};

#endif
