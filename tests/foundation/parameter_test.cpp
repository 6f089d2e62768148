/*
 * Tests for PARAMETER, a typed value that carries three slots: value, minimum and maximum. The
 * slots hold signed or unsigned integers, floats, text or a pointer. The tests show how setters
 * clamp a new value into the bounds after converting it to the type, how getters and `format`
 * convert between types, and how `set_type`, `zero_slot` and `set_empty` reset slots. They also
 * cover copying, and the byte form that `put_to_data_device` writes and `get_from_data_device`
 * reads back through a MEMORY_DEVICE, with and without byte swapping. The two helpers wrap
 * formatting and storing so each test can compare plain strings and byte vectors.
 */
#include "foundation/parameter.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The buffer is prefilled with '#', so the returned string ends only where `format` writes its
// terminator. The "hel" result for a size of 4 shows that `format` keeps at most size-1 characters
// and the terminator.
std::string formatted(const PARAMETER& p, INT_S32 slot = PARAMETER_VALUE, INT_S32 size = 64) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
    p.format(slot, buffer.data(), size);
    return buffer.data();
}

// A failed write is reported as a test failure, but whatever bytes the device holds are still
// returned for comparison.
std::vector<unsigned char> stored(PARAMETER& p, bool swap = false) {
    MEMORY_DEVICE device;
    device.swap_bytes = swap;
    EXPECT_TRUE(p.put_to_data_device(device));
    return device.bytes;
}

} // namespace

// Conversion to the type happens before the clamp. For example, 300 into a U8 keeps its low byte,
// 300-256=44, and that 44 is then checked against the bounds.
TEST(Parameter, SettersClampIntoTheBounds) {
    PARAMETER s16(INT_S16_TYPE, 3, 1, 5);
    s16.set_int(PARAMETER_VALUE, 9);
    EXPECT_EQ(s16.get_value(), 5);
    s16.set_int(PARAMETER_VALUE, -3);
    EXPECT_EQ(s16.get_value(), 1);
    s16.set_int(PARAMETER_VALUE, 4);
    s16.set_text(PARAMETER_VALUE, "no digits");
    EXPECT_EQ(s16.get_value(), 4);  // kept

    PARAMETER u8(INT_U8_TYPE, 7, 0, 255);
    u8.set_text(PARAMETER_VALUE, "none");
    EXPECT_EQ(u8.get_value(), 0);
    u8.set_int(PARAMETER_VALUE, 300);
    EXPECT_EQ(u8.get_value(), 44);  // low byte
    PARAMETER u8_low(INT_U8_TYPE, 0, 50, 255);
    u8_low.set_int(PARAMETER_VALUE, 300);
    EXPECT_EQ(u8_low.get_value(), 50);  // 44, then raised

    // A maximum of -1 becomes 4294967295 as a U32, so every unsigned value fits without clamping.
    PARAMETER u32(INT_U32_TYPE, 0, 0, -1);
    u32.set_unsigned(PARAMETER_VALUE, 4000000000u);
    EXPECT_EQ(u32.get_unsigned(PARAMETER_VALUE), 4000000000u);

    PARAMETER s32(INT_S32_TYPE, 0, -10, 10);
    // A double is truncated toward zero, so -7.9 becomes -7, which is inside -10..10.
    s32.set_double(PARAMETER_VALUE, -7.9);
    EXPECT_EQ(s32.get_value(), -7);
    // Crossed bounds: raised to the minimum, then lowered to the maximum.
    PARAMETER crossed(INT_S32_TYPE, 0, 10, 5);
    EXPECT_EQ(crossed.get_value(), 5);

    PARAMETER f64(FLOAT_64_TYPE, 0, 0, 1);
    f64.set_double(PARAMETER_VALUE, NAN);
    EXPECT_TRUE(std::isnan(f64.value.f64));  // a NaN stays
    // 1e300 is above the maximum of 1, so it is lowered to 1.0.
    f64.set_double(PARAMETER_VALUE, 1e300);
    EXPECT_EQ(f64.get_double(PARAMETER_VALUE), 1.0);
}

TEST(Parameter, ConversionsOfEachType) {
    PARAMETER s8(INT_S8_TYPE, -5, -100, 100);
    EXPECT_EQ(s8.get_int(PARAMETER_VALUE), -5);
    // The unsigned view of a negative S8 is its two's complement bit pattern.
    EXPECT_EQ(s8.get_unsigned(PARAMETER_VALUE), static_cast<INT_U32>(-5));
    EXPECT_EQ(s8.get_double(PARAMETER_MINIMUM), -100.0);

    PARAMETER u16(INT_U16_TYPE, 65535, 0, 65535);
    EXPECT_EQ(u16.get_int(PARAMETER_VALUE), 65535);
    // 70000.9 truncates to 70000, and the U16 keeps 70000-65536=4464. That is below the maximum of
    // 65535, so no clamp changes it.
    u16.set_double(PARAMETER_VALUE, 70000.9);
    EXPECT_EQ(u16.get_int(PARAMETER_VALUE), 70000 & 0xFFFF);

    PARAMETER u32(INT_U32_TYPE, 0, 0, -1);
    u32.set_unsigned(PARAMETER_VALUE, 3000000000u);
    EXPECT_EQ(u32.get_double(PARAMETER_VALUE), 3000000000.0);

    PARAMETER f32(FLOAT_32_TYPE, 0, -10, 10);
    f32.set_double(PARAMETER_VALUE, -2.75);
    // Reading a float as an integer truncates toward zero: -2.75 gives -2.
    EXPECT_EQ(f32.get_int(PARAMETER_VALUE), -2);
    f32.set_text(PARAMETER_VALUE, "3.5");
    EXPECT_EQ(f32.get_double(PARAMETER_VALUE), 3.5);
    // Doubles beyond every integer saturate instead of being undefined.
    PARAMETER huge(FLOAT_64_TYPE, 0, 0, 0);
    huge.set_type(FLOAT_64_TYPE);
    // The maximum is raised first. Otherwise the value would be clamped to the constructor's
    // maximum of 0.
    huge.set_double(PARAMETER_MAXIMUM, 1e300);
    huge.set_double(PARAMETER_VALUE, 1e300);
    EXPECT_EQ(huge.get_int(PARAMETER_VALUE), INT32_MAX);

    // A text reads as a number from its leading digits only, while `text_length` counts every
    // character.
    PARAMETER text("42abc");
    EXPECT_EQ(text.get_int(PARAMETER_VALUE), 42);
    EXPECT_EQ(text.get_double(PARAMETER_VALUE), 42.0);
    EXPECT_EQ(text.text_length(), 5);
    text.set_text(PARAMETER_VALUE, "");
    EXPECT_EQ(text.get_int(PARAMETER_VALUE), 0);
    EXPECT_EQ(text.get_int(PARAMETER_MINIMUM), 0);  // no text
    // Numbers written into a text slot become decimal text, with doubles always given two
    // decimals.
    text.set_int(PARAMETER_VALUE, -12);
    EXPECT_STREQ(text.value.text, "-12");
    text.set_double(PARAMETER_VALUE, 2.5);
    EXPECT_STREQ(text.value.text, "2.50");
    PARAMETER null_text(nullptr);
    EXPECT_STREQ(null_text.value.text, "");

    PARAMETER pointer(POINTER_TYPE, 0, 0, 0);
    const char* target = "target";
    // On a pointer parameter, `set_text` stores the address of the given characters.
    pointer.set_text(PARAMETER_VALUE, target);
    EXPECT_EQ(pointer.get_pointer(PARAMETER_VALUE), reinterpret_cast<PTR_INT_CAST>(target));
    pointer.set_pointer(PARAMETER_VALUE, 0x123456789ull);
    EXPECT_EQ(pointer.get_int(PARAMETER_VALUE), 0x23456789);  // the low 32 bits

    // Type 12 names no known type, so it converts to 0 and formats as an empty string.
    PARAMETER invalid(12, 5, 0, 10);
    EXPECT_EQ(invalid.get_int(PARAMETER_VALUE), 0);
    EXPECT_EQ(formatted(invalid), "");
}

TEST(Parameter, FormatsAreBounded) {
    PARAMETER f32(FLOAT_32_TYPE, 0, 0, 10);
    f32.set_double(PARAMETER_VALUE, 2.5);
    PARAMETER f64(FLOAT_64_TYPE, 0, 0, 1);
    f64.set_double(PARAMETER_VALUE, 1.0 / 3);
    EXPECT_EQ(formatted(f32), "2.50");
    EXPECT_EQ(formatted(f64), "0.33");
    EXPECT_EQ(formatted(PARAMETER(INT_S8_TYPE, -128, -128, 0)), "-128");
    // The minimum and maximum of -1 are read back as the U32 maximum, so the value -1 prints
    // unsigned.
    EXPECT_EQ(formatted(PARAMETER(INT_U32_TYPE, -1, 0, -1)), "4294967295");
    EXPECT_EQ(formatted(PARAMETER("hello"), PARAMETER_VALUE, 4), "hel");
    EXPECT_EQ(formatted(PARAMETER("hello"), PARAMETER_MINIMUM), "");

    // A double of 300 digits into a small buffer: cut, never overflowed.
    PARAMETER big(FLOAT_64_TYPE, 0, 0, 0);
    big.set_double(PARAMETER_MAXIMUM, 1e300);
    big.set_double(PARAMETER_VALUE, 1e300);
    // A size of 8 leaves room for seven characters and the terminator.
    std::string cut = formatted(big, PARAMETER_VALUE, 8);
    EXPECT_EQ(cut, "1000000");
    // And as a text parameter's number (its own 50-byte buffer).
    PARAMETER as_text("");
    as_text.set_double(PARAMETER_VALUE, 1e300);
    // 49 characters is the 50-byte buffer less its terminator.
    EXPECT_EQ(as_text.text_length(), 49);
}

TEST(Parameter, SetTypeAndZeroSlots) {
    PARAMETER p(INT_S32_TYPE, 5, 0, 10);
    // Changing to STRING_TYPE leaves all three slots as empty texts, not as the old numbers.
    p.set_type(STRING_TYPE);
    EXPECT_STREQ(p.value.text, "");
    EXPECT_STREQ(p.minimum.text, "");
    EXPECT_STREQ(p.maximum.text, "");
    // On a text slot, `zero_slot` writes the text "0".
    p.zero_slot(PARAMETER_VALUE);
    EXPECT_STREQ(p.value.text, "0");
    p.set_type(INT_S32_TYPE);
    EXPECT_EQ(p.get_value(), 0);
    EXPECT_EQ(p.get_maximum(), 0);

    PARAMETER q(INT_S16_TYPE, 3, 0, 10);
    q.set_empty(PARAMETER_VALUE);
    EXPECT_EQ(q.get_value(), 3);  // types 2-7 keep their value
    PARAMETER r(INT_U8_TYPE, 3, 0, 10);
    r.set_empty(PARAMETER_VALUE);
    EXPECT_EQ(r.get_value(), 0);

    // Deep copies.
    PARAMETER a("one");
    // The copy constructor and assignment give each parameter its own text buffer. `EXPECT_NE`
    // compares the pointers, not the strings.
    PARAMETER b(a);
    a.set_text(PARAMETER_VALUE, "two");
    EXPECT_STREQ(b.value.text, "one");
    b = a;
    EXPECT_STREQ(b.value.text, "two");
    EXPECT_NE(b.value.text, a.value.text);
}

TEST(Parameter, StoredFormByteForByte) {
    PARAMETER f(FLOAT_32_TYPE, 0, 0, 10);
    f.set_double(PARAMETER_VALUE, 1.5);
    // The type byte always comes first. Swapping reverses the bytes within each slot but not the
    // type byte.
    EXPECT_EQ(stored(f), (std::vector<unsigned char>{6, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0x20, 0x41}));
    EXPECT_EQ(stored(f, true), (std::vector<unsigned char>{6, 0x3F, 0xC0, 0, 0, 0, 0, 0, 0, 0x41, 0x20, 0, 0}));

    PARAMETER s16(INT_S16_TYPE, 2, -1, 0x0102);
    // Each S16 slot takes two bytes: 2, then -1 as 0xFF 0xFF, then 0x0102 low byte first.
    EXPECT_EQ(stored(s16), (std::vector<unsigned char>{2, 2, 0, 0xFF, 0xFF, 2, 1}));

    PARAMETER text("ab");
    // Each text slot is a four-byte length followed by its characters. The empty minimum and
    // maximum take only their zero length, which gives 1+6+4+4=15 bytes.
    EXPECT_EQ(stored(text), (std::vector<unsigned char>{8, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0}));

    PARAMETER pointer(POINTER_TYPE, 0, 0, 0);
    pointer.set_pointer(PARAMETER_VALUE, 0x0102030405060708ull);
    // A pointer slot takes eight bytes, so three slots after the type byte make 25 bytes.
    EXPECT_EQ(stored(pointer), (std::vector<unsigned char>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0}));

    PARAMETER invalid(12, 0, 0, 0);
    // An unknown type stores its type byte and no slots.
    EXPECT_EQ(stored(invalid), (std::vector<unsigned char>{12}));
}

TEST(Parameter, RoundTripsWithAndWithoutSwapping) {
    std::vector<PARAMETER> originals;
    originals.emplace_back(INT_S8_TYPE, -3, -5, 5);
    originals.emplace_back(INT_U8_TYPE, 200, 1, 250);
    originals.emplace_back(INT_S16_TYPE, -300, -1000, 1000);
    originals.emplace_back(INT_U16_TYPE, 60000, 2, 65000);
    originals.emplace_back(INT_S32_TYPE, -70000, -100000, 100000);
    originals.emplace_back(INT_U32_TYPE, -2, 0, -1);
    originals.emplace_back(FLOAT_64_TYPE, 0, -1, 1);
    originals.back().set_double(PARAMETER_VALUE, 1.0 / 3);
    originals.emplace_back(FLOAT_32_TYPE, 0, -1, 1);
    originals.back().set_double(PARAMETER_VALUE, 0.1);
    originals.emplace_back("text value");
    originals.back().set_text(PARAMETER_MAXIMUM, "max");
    for (bool swap : {false, true}) {
        for (PARAMETER& original : originals) {
            MEMORY_DEVICE device;
            device.swap_bytes = swap;
            ASSERT_TRUE(original.put_to_data_device(device));
            device.position = 0;
            // The target starts as a different type with its own value, so the reader must replace
            // the type as well as the slots.
            PARAMETER back(INT_S32_TYPE, 99, 0, 100);
            ASSERT_TRUE(back.get_from_data_device(device)) << original.type;
            EXPECT_EQ(back.type, original.type);
            // The reader consumes exactly the bytes the writer produced, in both byte orders.
            EXPECT_EQ(device.position, device.bytes.size());
            for (INT_S32 slot : {PARAMETER_VALUE, PARAMETER_MINIMUM, PARAMETER_MAXIMUM}) {
                if (original.type == STRING_TYPE) {
                    EXPECT_EQ(formatted(back, slot), formatted(original, slot));
                } else {
                    PARAMETER_SLOT_DATA a = slot == 0 ? original.value : slot == 1 ? original.minimum : original.maximum;
                    PARAMETER_SLOT_DATA b = slot == 0 ? back.value : slot == 1 ? back.minimum : back.maximum;
                    // Only the type's width is compared, because the stored form carries just
                    // those bytes of each slot. The array is indexed by type number.
                    const size_t widths[] = {1, 1, 2, 2, 4, 4, 4, 8};
                    EXPECT_EQ(memcmp(&a, &b, widths[original.type]), 0) << original.type;
                }
            }
            if (original.type == STRING_TYPE) {
                EXPECT_EQ(back.minimum.text, nullptr);  // length 0: no text
            }
        }
    }
}

TEST(Parameter, ReadingHostileOrShortData) {
    // A stored pointer reads as null.
    PARAMETER pointer(POINTER_TYPE, 0, 0, 0);
    pointer.set_pointer(PARAMETER_VALUE, 0xDEADBEEFull);
    MEMORY_DEVICE device;
    ASSERT_TRUE(pointer.put_to_data_device(device));
    device.position = 0;
    PARAMETER back("old");
    ASSERT_TRUE(back.get_from_data_device(device));
    EXPECT_EQ(back.type, POINTER_TYPE);
    // A pointer read from a device always comes back as 0, whatever address was stored.
    EXPECT_EQ(back.get_pointer(PARAMETER_VALUE), 0u);

    // An unknown type byte: taken, no slots read, success.
    MEMORY_DEVICE twelve({12, 1, 2, 3});
    PARAMETER p(INT_S32_TYPE, 5, 0, 10);
    ASSERT_TRUE(p.get_from_data_device(twelve));
    EXPECT_EQ(p.type, 12);
    // Only the type byte is consumed, and the three bytes after it stay unread.
    EXPECT_EQ(twelve.position, 1u);

    // A number parameter read as a text that stops short: no slot keeps a
    // number that could be taken for a text, and nothing leaks.
    MEMORY_DEVICE cut({8, 3, 0, 0, 0, 'a', 'b', 'c', 9, 0, 0, 0, 'x'});
    PARAMETER number(INT_S32_TYPE, 77, 0, 100);
    EXPECT_FALSE(number.get_from_data_device(cut));
    EXPECT_TRUE(cut.error);
    EXPECT_EQ(number.type, STRING_TYPE);
    EXPECT_STREQ(number.value.text, "abc");
    EXPECT_EQ(number.minimum.text, nullptr);
    EXPECT_EQ(number.maximum.text, nullptr);

    // Short numeric data fails with the error flag set; no clamp runs.
    MEMORY_DEVICE short_numbers({4, 50, 0, 0, 0, 1, 0});
    PARAMETER s(INT_S32_TYPE, 5, 0, 10);
    EXPECT_FALSE(s.get_from_data_device(short_numbers));
    EXPECT_TRUE(short_numbers.error);
    // The value 50 was read before the minimum ran short. It stays above the old maximum of 10,
    // because no clamp runs on failure.
    EXPECT_EQ(s.get_value(), 50);
    EXPECT_EQ(s.get_minimum(), 0);
}
