/*
 * Tests the byte-level encoding of a memory-backed data device: fixed-width integers written and
 * read back with the swap flag off and on, length-prefixed strings, and how short, cut or damaged
 * input makes a call return false and sets the error field. Each test builds a MEMORY_DEVICE,
 * writes bytes or preloads them, sets position back to 0 and reads them back. It then checks the
 * bytes vector, the error field and, where a transfer fails, that the destination keeps its
 * earlier value. A limit makes writes fail, and largest_read is checked against a bound.
 */
#include "foundation/data_device.h"
#include "foundation/owned_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

// The two cases give opposite byte orders. Unswapped, 258 (0x0102) comes out as 02 01 and -2 as FE
// FF FF FF. Swapped, they come out as 01 02 and FF FF FF FE.
TEST(DataDevice, IntegersFollowTheSwapFlag) {
    struct CASE {
        bool swap;
        Bytes expected;
    };
    const CASE cases[] = {
        {false, {0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}},
        {true, {0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const CASE& c : cases) {
        MEMORY_DEVICE d;
        d.swap_bytes = c.swap;
        EXPECT_TRUE(d.write_int16(258));
        EXPECT_TRUE(d.write_uint32(0x01020304));
        EXPECT_TRUE(d.write_int32(-2));
        EXPECT_EQ(d.bytes, c.expected) << "swap " << c.swap;

        // Setting position back to 0 is all a read-back needs, because one bytes vector serves
        // both directions.
        d.position = 0;
        INT_S16 a = 0;
        INT_U32 b = 0;
        INT_S32 e = 0;
        EXPECT_TRUE(d.read_int16(a));
        EXPECT_TRUE(d.read_uint32(b));
        // read_long reads back the four bytes that write_int32 wrote.
        EXPECT_TRUE(d.read_long(e));
        EXPECT_EQ(a, 258);
        EXPECT_EQ(b, 0x01020304u);
        EXPECT_EQ(e, -2);
        EXPECT_EQ(d.error, 0);
    }
}

// The preloaded bytes 01 00 read unswapped as 1. The second read finds nothing, fails and sets
// error to 1, and the next successful write puts error back to 0.
TEST(DataDevice, ReadAtEndSetsErrorAndNextTransferClearsIt) {
    MEMORY_DEVICE d(Bytes{1, 0});
    INT_U16 v = 0;
    EXPECT_TRUE(d.read_uint16(v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(d.read_uint16(v));
    EXPECT_EQ(d.error, 1);
    EXPECT_TRUE(d.write_uint16(7));
    EXPECT_EQ(d.error, 0);
}

// A four-byte read from three bytes, and a two-byte read from one byte, must both fail without
// storing any partial value, so v and g keep -1.
TEST(DataDevice, FixedWidthValueMovedOnlyInPartFails) {
    // The field keeps its value whether or not bytes are swapped.
    for (INT_U8 swap : {0, 1}) {
        MEMORY_DEVICE d(Bytes{1, 2, 3});
        d.swap_bytes = swap;
        INT_S32 v = -1;
        EXPECT_FALSE(d.read_int32(v));
        EXPECT_EQ(d.error, 1);
        EXPECT_EQ(v, -1) << "swap " << int(swap);

        MEMORY_DEVICE h(Bytes{0x12});
        h.swap_bytes = swap;
        INT_S16 g = -1;
        EXPECT_FALSE(h.read_int16(g));
        EXPECT_EQ(g, -1) << "swap " << int(swap);
    }

    // With a limit of 3, no four-byte value gets through, so the whole write fails.
    MEMORY_DEVICE w;
    w.limit = 3;
    EXPECT_FALSE(w.write_uint32(5));
    EXPECT_EQ(w.error, 1);
}

// Both nullptr and "" are written as a bare zero length, so two writes give eight zero bytes. s
// starts as a non-null sentinel so the assignment of nullptr is visible, and read_string writes an
// empty string over buf's old text.
TEST(DataDevice, EmptyAndNullStringsAreFourZeroBytes) {
    MEMORY_DEVICE d;
    EXPECT_TRUE(d.write_string(nullptr));
    EXPECT_TRUE(d.write_string(""));
    EXPECT_EQ(d.bytes, Bytes(8, 0));
    d.position = 0;
    char* s = reinterpret_cast<char*>(1);
    EXPECT_TRUE(d.read_new_string(&s));
    EXPECT_EQ(s, nullptr);
    char buf[4] = "xyz";
    EXPECT_TRUE(d.read_string(buf, sizeof buf));
    EXPECT_STREQ(buf, "");
}

// The prefix is a 32-bit count with no terminator after the characters. With swap on it comes out
// as 00 00 00 02 before 'h' 'i'. read_new_string allocates the result, and the caller releases it
// with text_free.
TEST(DataDevice, StringsAreLengthAndBytes) {
    MEMORY_DEVICE d;
    d.swap_bytes = 1;
    EXPECT_TRUE(d.write_string("hi"));
    EXPECT_EQ(d.bytes, (Bytes{0, 0, 0, 2, 'h', 'i'}));
    d.position = 0;
    char* s = nullptr;
    EXPECT_TRUE(d.read_new_string(&s));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "hi");
    text_free(s);
}

// A five-byte buffer keeps four characters plus the terminator, yet the read moves past all ten,
// so the 0xBEEF that follows is still found. A one-byte buffer gets only the terminator while all
// of "abc" is consumed, which leaves position at the end.
TEST(DataDevice, ShortBufferKeepsPrefixAndConsumesWholeString) {
    MEMORY_DEVICE d;
    d.write_string("0123456789");
    d.write_uint16(0xBEEF);
    d.write_string("abc");
    d.position = 0;
    char small[5];
    EXPECT_TRUE(d.read_string(small, sizeof small));
    EXPECT_STREQ(small, "0123");
    INT_U16 mark = 0;
    EXPECT_TRUE(d.read_uint16(mark));
    EXPECT_EQ(mark, 0xBEEF);
    char one[1];
    EXPECT_TRUE(d.read_string(one, 1));
    EXPECT_STREQ(one, "");
    EXPECT_EQ(d.position, d.bytes.size());
}

// Read unswapped, 00 00 00 80 is a length of 0x80000000. Both readers refuse it after the four
// length bytes, so the 'a' is never read and s stays null.
TEST(DataDevice, HugeStoredLengthIsRefused) {
    MEMORY_DEVICE d(Bytes{0, 0, 0, 0x80, 'a'});
    char* s = nullptr;
    EXPECT_FALSE(d.read_new_string(&s));
    EXPECT_EQ(d.error, 1);
    EXPECT_EQ(s, nullptr);
    d.position = 0;
    char buf[8] = "keep";
    EXPECT_FALSE(d.read_string(buf, sizeof buf));
    EXPECT_EQ(d.position, 4u) << "nothing past the length is read";
}

// A damaged length far beyond the data: no read (and so no buffer) is sized
// from it, and a long string that is all there still reads whole.
TEST(DataDevice, StoredLengthBeyondTheDataFailsCheaply) {
    // Unswapped, this length is 0x7FFFFFF0, against only 33 bytes of data. The failed read must
    // have asked for no more than 1 << 20 bytes at a time.
    Bytes damaged{0xF0, 0xFF, 0xFF, 0x7F};
    damaged.resize(damaged.size() + 33, 'x');
    MEMORY_DEVICE d(damaged);
    char* s = nullptr;
    EXPECT_FALSE(d.read_new_string(&s));
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(d.error, 1);
    EXPECT_LE(d.largest_read, 1 << 20);

    // A distinct last byte shows that a 300000-byte string, backed by real data, comes back whole
    // and not cut.
    std::string big(300000, 'q');
    big[299999] = 'e';
    MEMORY_DEVICE w;
    ASSERT_TRUE(w.write_string(big.c_str()));
    w.position = 0;
    ASSERT_TRUE(w.read_new_string(&s));
    EXPECT_EQ(std::string(s), big);
    text_free(s);
}

// A length of 5 with no bytes after it fails and yields no string.
TEST(DataDevice, TruncatedStringBytesFail) {
    MEMORY_DEVICE d(Bytes{5, 0, 0, 0});
    char* s = nullptr;
    EXPECT_FALSE(d.read_new_string(&s));
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(d.error, 1);
}

// The bytes of a string must arrive whole: a cut string is no success, and
// nothing the device never delivered may show up in the result.
TEST(DataDevice, StringBytesMovedOnlyInPartFail) {
    // The length claims five bytes, but only 'a', 'b' and 'c' follow.
    const Bytes cut{5, 0, 0, 0, 'a', 'b', 'c'};
    MEMORY_DEVICE r(cut);
    char buf[16];
    memset(buf, '#', sizeof buf);
    EXPECT_FALSE(r.read_string(buf, sizeof buf));
    EXPECT_EQ(r.error, 1);
    // The read fails, yet the three delivered bytes are terminated and none of the '#' filler
    // shows through.
    EXPECT_STREQ(buf, "abc");

    MEMORY_DEVICE rn(cut);
    char* s = nullptr;
    EXPECT_FALSE(rn.read_new_string(&s));
    EXPECT_EQ(rn.error, 1);
    EXPECT_EQ(s, nullptr);

    // Cut inside the part that is kept after a short buffer's prefix.
    MEMORY_DEVICE tail(cut);
    char small[3];
    EXPECT_FALSE(tail.read_string(small, sizeof small));
    EXPECT_EQ(tail.error, 1);

    // A limit of 6 is less than the nine bytes the string needs (four for the length, five for the
    // characters), so the write fails as a whole.
    MEMORY_DEVICE w;
    w.limit = 6;
    EXPECT_FALSE(w.write_string("hello"));
    EXPECT_EQ(w.error, 1);
}

} // namespace
