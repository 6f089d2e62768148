/*
 * Keeps one typed value with a minimum and a maximum in three slots of the same type. Every setter
 * converts its input into the current type and then clamps the value between the bounds. Every
 * getter converts out of the current type. Only STRING_TYPE slots own heap texts (text_copy /
 * text_free); they are released before a type change, an assignment or a read, and copied afresh
 * on copy. The stored form is one type byte, then value, minimum and maximum: numbers at fixed
 * widths, byte-swapped when the device asks, and texts through the device's string calls.
 */
#include "foundation/parameter.h"

#include "foundation/owned_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// The valid types form one contiguous range; a type outside it has no slots written or read and is
// ignored by every conversion.
bool valid_type(INT_S32 t) { return t >= INT_S8_TYPE && t <= POINTER_TYPE; }
// Only types up to FLOAT_64_TYPE are clamped; STRING_TYPE and POINTER_TYPE are never compared
// against their bounds.
bool numeric_type(INT_S32 t) { return t >= INT_S8_TYPE && t <= FLOAT_64_TYPE; }

// Truncation toward zero that is defined for every double: NaN gives 0 and
// numbers beyond 64 bits saturate, so the narrower conversions below take
// their low bits from a value the machine can hold.
INT_S64 truncate_double(FLOAT_64 v) {
    if (std::isnan(v)) return 0;
    // The literal rounds to 2^63 as a double, so >= catches exactly the values that cannot be
    // held, without undefined behaviour.
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<INT_S64>(v);
}

// Saturates to 32 bits after the 64-bit truncation: 3e9 gives INT32_MAX, -2.7 gives -2.
INT_S32 truncate_to_int(FLOAT_64 v) {
    INT_S64 t = truncate_double(v);
    if (t > INT32_MAX) return INT32_MAX;
    if (t < INT32_MIN) return INT32_MIN;
    return static_cast<INT_S32>(t);
}

FLOAT_32 to_float(FLOAT_64 v) {
    // Out of float's range the conversion is undefined; infinity is what the
    // hardware gives.
    if (v > 3.4028234663852886e38) return HUGE_VALF;
    // NaN fails both comparisons and passes through as a float NaN.
    if (v < -3.4028234663852886e38) return -HUGE_VALF;
    return static_cast<FLOAT_32>(v);
}

// Reverses width bytes in place, turning one byte order into the other; a width of 0 or 1 leaves
// them unchanged.
void reverse(void* p, INT_S32 width) {
    unsigned char* b = static_cast<unsigned char*>(p);
    for (INT_S32 i = 0, j = width - 1; i < j; ++i, --j) {
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

// Width of a numeric slot in the stored form; 0 for texts and unknown types.
INT_S32 stored_width(INT_S32 t) {
    switch (t) {
    case INT_S8_TYPE:
    case INT_U8_TYPE: return 1;
    case INT_S16_TYPE:
    case INT_U16_TYPE: return 2;
    case INT_S32_TYPE:
    case INT_U32_TYPE:
    case FLOAT_32_TYPE: return 4;
    case FLOAT_64_TYPE:
    // Pointers are stored as 8 bytes on every platform, so the stored form does not depend on
    // pointer width.
    case POINTER_TYPE: return 8;
    default: return 0;
    }
}

} // namespace

PARAMETER::PARAMETER(const char* text) : type(STRING_TYPE) {
    // Zeroing the slots first means the minimum and maximum of a text parameter own no copy, and
    // release_texts frees only what was copied.
    value.pointer = minimum.pointer = maximum.pointer = 0;
    value.text = text_copy(text ? text : "");
}

// Bounds are narrowed by plain casts, so an INT_U8 with high 300 gets a maximum of 44. The initial
// value then goes through set_int, which clamps it.
PARAMETER::PARAMETER(INT_S32 parameter_type, INT_S32 initial, INT_S32 low, INT_S32 high) : type(parameter_type) {
    value.pointer = minimum.pointer = maximum.pointer = 0;
    switch (type) {
    case INT_S8_TYPE: minimum.s8 = static_cast<INT_S8>(low); maximum.s8 = static_cast<INT_S8>(high); break;
    case INT_U8_TYPE: minimum.u8 = static_cast<INT_U8>(low); maximum.u8 = static_cast<INT_U8>(high); break;
    case INT_S16_TYPE: minimum.s16 = static_cast<INT_S16>(low); maximum.s16 = static_cast<INT_S16>(high); break;
    case INT_U16_TYPE: minimum.u16 = static_cast<INT_U16>(low); maximum.u16 = static_cast<INT_U16>(high); break;
    case INT_S32_TYPE: minimum.s32 = low; maximum.s32 = high; break;
    case INT_U32_TYPE: minimum.u32 = static_cast<INT_U32>(low); maximum.u32 = static_cast<INT_U32>(high); break;
    case FLOAT_32_TYPE: minimum.f32 = static_cast<FLOAT_32>(low); maximum.f32 = static_cast<FLOAT_32>(high); break;
    case FLOAT_64_TYPE: minimum.f64 = low; maximum.f64 = high; break;
    case POINTER_TYPE:
        // Going through INT_U32 zero-extends, so a bound of -1 becomes 0xFFFFFFFF, not all ones on
        // a 64-bit pointer.
        minimum.pointer = static_cast<PTR_INT_CAST>(static_cast<INT_U32>(low));
        maximum.pointer = static_cast<PTR_INT_CAST>(static_cast<INT_U32>(high));
        break;
    default: break;  // texts keep no bounds; unknown types keep zeros
    }
    set_int(PARAMETER_VALUE, initial);
}

// Starts as INT_S32_TYPE so that copy_from overwrites slots that own nothing.
PARAMETER::PARAMETER(const PARAMETER& other) : DATA_DEVICE_CLIENT(other), type(INT_S32_TYPE) {
    value.pointer = minimum.pointer = maximum.pointer = 0;
    copy_from(other);
}

// The self check matters: releasing first and then copying from itself would copy freed texts.
PARAMETER& PARAMETER::operator=(const PARAMETER& other) {
    if (this != &other) {
        release_texts();
        copy_from(other);
    }
    return *this;
}

PARAMETER::~PARAMETER() { release_texts(); }

// A plain copy of every slot, then fresh text copies for STRING_TYPE, so the two parameters never
// share or free each other's texts.
void PARAMETER::copy_from(const PARAMETER& other) {
    type = other.type;
    value = other.value;
    minimum = other.minimum;
    maximum = other.maximum;
    if (type != STRING_TYPE) return;
    PARAMETER_SLOT_DATA* mine[3] = {&value, &minimum, &maximum};
    const PARAMETER_SLOT_DATA* theirs[3] = {&other.value, &other.minimum, &other.maximum};
    for (int i = 0; i < 3; ++i) mine[i]->text = text_copy(theirs[i]->text);
}

// Nulling each text after freeing it lets a later release or text_free run again harmlessly.
void PARAMETER::release_texts() {
    if (type != STRING_TYPE) return;
    for (PARAMETER_SLOT_DATA* s : {&value, &minimum, &maximum}) {
        text_free(s->text);
        s->text = nullptr;
    }
}

// Any slot number other than the three gives null, and every getter and setter then returns 0 or
// does nothing.
PARAMETER_SLOT_DATA* PARAMETER::slot_data(INT_S32 slot) {
    switch (slot) {
    case PARAMETER_VALUE: return &value;
    case PARAMETER_MINIMUM: return &minimum;
    case PARAMETER_MAXIMUM: return &maximum;
    default: return nullptr;
    }
}

const PARAMETER_SLOT_DATA* PARAMETER::slot_data(INT_S32 slot) const {
    return const_cast<PARAMETER*>(this)->slot_data(slot);
}

// Returns false when the copy fails; the slot is then left null, and callers skip the clamp.
bool PARAMETER::replace_text(PARAMETER_SLOT_DATA* s, const char* text) {
    text_free(s->text);
    s->text = text_copy(text ? text : "");
    return s->text != nullptr;
}

// ---- reading ----------------------------------------------------------------

INT_S32 PARAMETER::get_int(INT_S32 slot) const {
    // A text reads as its leading decimal number: "12abc" gives 12, and "abc" or a null text gives
    // 0.
    const PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return 0;
    switch (type) {
    case INT_S8_TYPE: return s->s8;
    case INT_U8_TYPE: return s->u8;
    case INT_S16_TYPE: return s->s16;
    case INT_U16_TYPE: return s->u16;
    case INT_S32_TYPE: return s->s32;
    // Reinterpreted, not saturated: 4000000000 reads as -294967296.
    case INT_U32_TYPE: return static_cast<INT_S32>(s->u32);
    case FLOAT_32_TYPE: return truncate_to_int(s->f32);
    case FLOAT_64_TYPE: return truncate_to_int(s->f64);
    case STRING_TYPE: {
        int v = 0;
        if (s->text) sscanf(s->text, "%d", &v);
        return v;
    }
    // Only the low 32 bits of the pointer are returned.
    case POINTER_TYPE: return static_cast<INT_S32>(static_cast<INT_U32>(s->pointer));
    default: return 0;
    }
}

// Floats go through the 64-bit truncation and keep the low 32 bits, so -1.5 reads as 4294967295.
// Other numeric types reuse get_int's bits.
INT_U32 PARAMETER::get_unsigned(INT_S32 slot) const {
    const PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return 0;
    switch (type) {
    case STRING_TYPE: {
        unsigned v = 0;
        if (s->text) sscanf(s->text, "%u", &v);
        return v;
    }
    case FLOAT_32_TYPE: return static_cast<INT_U32>(truncate_double(s->f32));
    case FLOAT_64_TYPE: return static_cast<INT_U32>(truncate_double(s->f64));
    default: return static_cast<INT_U32>(get_int(slot));
    }
}

PTR_INT_CAST PARAMETER::get_pointer(INT_S32 slot) const {
    const PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return 0;
    switch (type) {
    case STRING_TYPE: {
        void* v = nullptr;
        if (s->text) sscanf(s->text, "%p", &v);
        return reinterpret_cast<PTR_INT_CAST>(v);
    }
    case POINTER_TYPE: return s->pointer;
    case FLOAT_32_TYPE: return static_cast<PTR_INT_CAST>(truncate_double(s->f32));
    case FLOAT_64_TYPE: return static_cast<PTR_INT_CAST>(truncate_double(s->f64));
    // INT_U32 is zero-extended here while the other integers are sign-extended through get_int: an
    // INT_S32 of -1 gives all ones.
    case INT_U32_TYPE: return s->u32;
    default: return static_cast<PTR_INT_CAST>(static_cast<intptr_t>(get_int(slot)));
    }
}

FLOAT_64 PARAMETER::get_double(INT_S32 slot) const {
    const PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return 0;
    switch (type) {
    // INT_U32 is read directly, so 4000000000 stays positive here, unlike through get_int.
    case INT_U32_TYPE: return s->u32;
    case FLOAT_32_TYPE: return s->f32;
    case FLOAT_64_TYPE: return s->f64;
    case STRING_TYPE: {
        double v = 0;
        if (s->text) sscanf(s->text, "%lf", &v);
        return v;
    }
    default: return get_int(slot);
    }
}

// Output is cut to size by snprintf. Floats show two decimals, and an unknown slot or type leaves
// an empty string.
void PARAMETER::format(INT_S32 slot, char* buffer, INT_S32 size) const {
    if (!buffer || size < 1) return;
    buffer[0] = 0;
    const PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return;
    size_t n = static_cast<size_t>(size);
    switch (type) {
    case INT_S8_TYPE: snprintf(buffer, n, "%hd", static_cast<short>(s->s8)); break;
    case INT_U8_TYPE: snprintf(buffer, n, "%hu", static_cast<unsigned short>(s->u8)); break;
    case INT_S16_TYPE: snprintf(buffer, n, "%hd", s->s16); break;
    case INT_U16_TYPE: snprintf(buffer, n, "%hu", s->u16); break;
    case INT_S32_TYPE: snprintf(buffer, n, "%d", s->s32); break;
    case INT_U32_TYPE: snprintf(buffer, n, "%u", s->u32); break;
    case FLOAT_32_TYPE: snprintf(buffer, n, "%.2f", static_cast<double>(s->f32)); break;
    case FLOAT_64_TYPE: snprintf(buffer, n, "%.2lf", s->f64); break;
    case STRING_TYPE: snprintf(buffer, n, "%s", s->text ? s->text : ""); break;
    case POINTER_TYPE: snprintf(buffer, n, "%p", reinterpret_cast<void*>(s->pointer)); break;
    default: break;
    }
}

// Only the value slot is measured, and 0 covers both an empty text and any non-text type.
INT_S32 PARAMETER::text_length() const {
    if (type != STRING_TYPE || !value.text) return 0;
    return static_cast<INT_S32>(strlen(value.text));
}

// ---- setting ----------------------------------------------------------------

void PARAMETER::set_int(INT_S32 slot, INT_S32 v) {
    // Narrowing keeps the low bits: 300 into INT_U8 stores 44, which clamp then bounds.
    PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return;
    switch (type) {
    case INT_S8_TYPE: s->s8 = static_cast<INT_S8>(v); break;
    case INT_U8_TYPE: s->u8 = static_cast<INT_U8>(v); break;
    case INT_S16_TYPE: s->s16 = static_cast<INT_S16>(v); break;
    case INT_U16_TYPE: s->u16 = static_cast<INT_U16>(v); break;
    case INT_S32_TYPE: s->s32 = v; break;
    case INT_U32_TYPE: s->u32 = static_cast<INT_U32>(v); break;
    case FLOAT_32_TYPE: s->f32 = static_cast<FLOAT_32>(v); break;
    case FLOAT_64_TYPE: s->f64 = v; break;
    // Zero-extended from 32 bits, matching the POINTER_TYPE bounds set in the constructor.
    case POINTER_TYPE: s->pointer = static_cast<INT_U32>(v); break;
    case STRING_TYPE: {
        char text[50];
        snprintf(text, sizeof text, "%d", v);
        if (!replace_text(s, text)) return;
        break;
    }
    default: break;
    }
    // Clamping always acts on the value slot, so raising the minimum above the value also pulls
    // the value up.
    clamp();
}

// Only float and text types read v as unsigned. Every other type goes through set_int, so
// 4000000000 into INT_S32 becomes -294967296.
void PARAMETER::set_unsigned(INT_S32 slot, INT_U32 v) {
    PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return;
    switch (type) {
    case FLOAT_32_TYPE: s->f32 = static_cast<FLOAT_32>(v); break;
    case FLOAT_64_TYPE: s->f64 = v; break;
    case STRING_TYPE: {
        char text[50];
        snprintf(text, sizeof text, "%u", v);
        if (!replace_text(s, text)) return;
        clamp();
        return;
    }
    default: set_int(slot, static_cast<INT_S32>(v)); return;
    }
    clamp();
}

void PARAMETER::set_pointer(INT_S32 slot, PTR_INT_CAST v) {
    PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return;
    switch (type) {
    case FLOAT_32_TYPE: s->f32 = static_cast<FLOAT_32>(v); break;
    case FLOAT_64_TYPE: s->f64 = static_cast<FLOAT_64>(v); break;
    case POINTER_TYPE: s->pointer = v; break;
    case STRING_TYPE: {
        char text[50];
        snprintf(text, sizeof text, "%p", reinterpret_cast<void*>(v));
        if (!replace_text(s, text)) return;
        break;
    }
    // Integer types keep only the low 32 bits of the pointer.
    default: set_int(slot, static_cast<INT_S32>(static_cast<INT_U32>(v))); return;
    }
    clamp();
}

// Truncated once for every integer type: 2.9 gives 2, and 300.7 into INT_U8 gives 300, then 44.
void PARAMETER::set_double(INT_S32 slot, FLOAT_64 v) {
    PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return;
    INT_S64 t = truncate_double(v);
    switch (type) {
    case INT_S8_TYPE: s->s8 = static_cast<INT_S8>(t); break;
    case INT_U8_TYPE: s->u8 = static_cast<INT_U8>(t); break;
    case INT_S16_TYPE: s->s16 = static_cast<INT_S16>(t); break;
    case INT_U16_TYPE: s->u16 = static_cast<INT_U16>(t); break;
    case INT_S32_TYPE: s->s32 = static_cast<INT_S32>(t); break;
    case INT_U32_TYPE: s->u32 = static_cast<INT_U32>(t); break;
    case FLOAT_32_TYPE: s->f32 = to_float(v); break;
    case FLOAT_64_TYPE: s->f64 = v; break;
    case POINTER_TYPE: s->pointer = static_cast<INT_U32>(static_cast<INT_S32>(t)); break;
    case STRING_TYPE: {
        // Bounded: a large double prints hundreds of digits.
        char text[50];
        snprintf(text, sizeof text, "%.2lf", v);
        if (!replace_text(s, text)) return;
        break;
    }
    default: break;
    }
    clamp();
}

// For numeric types a null or unparsable text leaves the slot as it was, but the clamp still runs.
void PARAMETER::set_text(INT_S32 slot, const char* text) {
    PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return;
    switch (type) {
    case INT_S8_TYPE:
    case INT_U8_TYPE: {
        // Parsed into 16 bits that start at 0; the low byte is kept.
        short sv = 0;
        unsigned short uv = 0;
        if (text && type == INT_S8_TYPE) sscanf(text, "%hd", &sv);
        if (text && type == INT_U8_TYPE) sscanf(text, "%hu", &uv);
        // "300" into INT_U8 parses to 300 and keeps its low byte, 44.
        s->u8 = static_cast<INT_U8>(type == INT_S8_TYPE ? static_cast<unsigned short>(sv) : uv);
        break;
    }
    case INT_S16_TYPE: if (text) sscanf(text, "%hd", &s->s16); break;
    case INT_U16_TYPE: if (text) sscanf(text, "%hu", &s->u16); break;
    case INT_S32_TYPE: if (text) sscanf(text, "%d", &s->s32); break;
    case INT_U32_TYPE: if (text) sscanf(text, "%u", &s->u32); break;
    case FLOAT_32_TYPE: if (text) sscanf(text, "%f", &s->f32); break;
    case FLOAT_64_TYPE: if (text) sscanf(text, "%lf", &s->f64); break;
    case STRING_TYPE:
        if (!replace_text(s, text)) return;
        break;
    // No parsing: the slot takes the address of the text itself.
    case POINTER_TYPE: s->pointer = reinterpret_cast<PTR_INT_CAST>(text); break;
    default: break;
    }
    clamp();
}

// A text slot becomes "0"; an unknown type is left untouched.
void PARAMETER::zero_slot(INT_S32 slot) {
    PARAMETER_SLOT_DATA* s = slot_data(slot);
    if (!s) return;
    switch (type) {
    case FLOAT_32_TYPE: s->f32 = 0.0f; break;
    case FLOAT_64_TYPE: s->f64 = 0.0; break;
    case STRING_TYPE: replace_text(s, "0"); break;
    default:
        if (valid_type(type)) s->pointer = 0;
        break;
    }
}

// Texts become empty; INT_S8 and INT_U8 become 0 because their parse starts at 0, while wider
// numeric slots keep their value.
void PARAMETER::set_empty(INT_S32 slot) { set_text(slot, ""); }

// The old texts are freed under the old type before the new type decides how the slots are read.
// An unknown new type keeps the old bytes.
void PARAMETER::set_type(INT_S32 new_type) {
    release_texts();
    type = new_type;
    if (type == STRING_TYPE) {
        // Whatever number a slot held is dropped, never taken for a text.
        for (PARAMETER_SLOT_DATA* s : {&minimum, &maximum, &value}) {
            s->text = nullptr;
            s->text = text_copy("");
        }
    } else if (valid_type(type)) {
        zero_slot(PARAMETER_MINIMUM);
        zero_slot(PARAMETER_MAXIMUM);
        zero_slot(PARAMETER_VALUE);
    }
}

// The minimum is applied before the maximum, so with inverted bounds the maximum wins: min 10, max
// 5 and value 7 give 10, then 5. A NaN value fails both comparisons and stays.
void PARAMETER::clamp() {
    if (!numeric_type(type)) return;
    switch (type) {
    case INT_S8_TYPE:
        if (minimum.s8 > value.s8) value.s8 = minimum.s8;
        if (value.s8 > maximum.s8) value.s8 = maximum.s8;
        break;
    case INT_U8_TYPE:
        if (minimum.u8 > value.u8) value.u8 = minimum.u8;
        if (value.u8 > maximum.u8) value.u8 = maximum.u8;
        break;
    case INT_S16_TYPE:
        if (minimum.s16 > value.s16) value.s16 = minimum.s16;
        if (value.s16 > maximum.s16) value.s16 = maximum.s16;
        break;
    case INT_U16_TYPE:
        if (minimum.u16 > value.u16) value.u16 = minimum.u16;
        if (value.u16 > maximum.u16) value.u16 = maximum.u16;
        break;
    case INT_S32_TYPE:
        if (minimum.s32 > value.s32) value.s32 = minimum.s32;
        if (value.s32 > maximum.s32) value.s32 = maximum.s32;
        break;
    case INT_U32_TYPE:
        if (minimum.u32 > value.u32) value.u32 = minimum.u32;
        if (value.u32 > maximum.u32) value.u32 = maximum.u32;
        break;
    case FLOAT_32_TYPE:
        if (minimum.f32 > value.f32) value.f32 = minimum.f32;
        if (value.f32 > maximum.f32) value.f32 = maximum.f32;
        break;
    case FLOAT_64_TYPE:
        if (minimum.f64 > value.f64) value.f64 = minimum.f64;
        if (value.f64 > maximum.f64) value.f64 = maximum.f64;
        break;
    default: break;
    }
}

// ---- stored form --------------------------------------------------------------

bool PARAMETER::put_slot(DATA_DEVICE& device, const PARAMETER_SLOT_DATA& s) {
    if (type == STRING_TYPE) return device.write_string(s.text);
    INT_S32 width = stored_width(type);
    unsigned char bytes[8];
    // Widened to signed 64 bits so that every platform writes the same 8 bytes.
    if (type == POINTER_TYPE) {
        INT_S64 v = static_cast<INT_S64>(s.pointer);
        memcpy(bytes, &v, 8);
    } else {
        // Copies the slot's first width bytes, the storage of the type's narrow member.
        memcpy(bytes, &s, static_cast<size_t>(width));
    }
    if (device.swap_bytes) reverse(bytes, width);
    // The result is also kept in device.error for later calls to see.
    device.error = device.write(bytes, width) != width;
    return !device.error;
}

// The old text is replaced even when the read fails, so the slot then holds whatever the device
// returned.
bool PARAMETER::get_slot(DATA_DEVICE& device, PARAMETER_SLOT_DATA& s) {
    if (type == STRING_TYPE) {
        char* text = nullptr;
        bool ok = device.read_new_string(&text);
        text_free(s.text);
        s.text = text;
        return ok;
    }
    INT_S32 width = stored_width(type);
    unsigned char bytes[8];
    // A short read sets device.error and leaves the slot unchanged.
    device.error = device.read(bytes, width) != width;
    if (device.error) return false;
    if (device.swap_bytes) reverse(bytes, width);
    if (type == POINTER_TYPE) {
        // An address from a file means nothing in this process: it reads as
        // null, never as a pointer to follow.
        s.pointer = 0;
    } else {
        memcpy(&s, bytes, static_cast<size_t>(width));
    }
    return true;
}

bool PARAMETER::put_to_data_device(DATA_DEVICE& device) {
    // The type is stored as one byte. An unknown type writes only that byte and still succeeds.
    if (!device.write_uint8(static_cast<INT_U8>(type))) return false;
    if (!valid_type(type)) return true;
    return put_slot(device, value) && put_slot(device, minimum) && put_slot(device, maximum);
}

bool PARAMETER::get_from_data_device(DATA_DEVICE& device) {
    // Slots that hold texts are released and emptied first, so that a read
    // that fails half-way never leaves a number to be taken for a text.
    bool was_text = type == STRING_TYPE;
    release_texts();
    INT_U8 stored_type = 0;
    if (!device.read_uint8(stored_type)) return false;
    type = stored_type;
    // Slots that held numbers are zeroed before get_slot frees their text.
    if (type == STRING_TYPE && !was_text) value.pointer = minimum.pointer = maximum.pointer = 0;
    // An unknown stored type succeeds with no slots read, and the slots keep their old bytes.
    if (!valid_type(type)) return true;
    // On failure the new type stays set and any slots already read keep their new contents.
    if (!get_slot(device, value) || !get_slot(device, minimum) || !get_slot(device, maximum)) return false;
    // Stored bounds are applied to the value, so a stored value outside them is moved inside on
    // reading.
    clamp();
    return true;
}
