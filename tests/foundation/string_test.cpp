/*
 * Covers VEXO_STRING, a growable C string whose public fields text, capacity and
 * minimum_allocation the checks read directly, through its allocation rules, editing, searching,
 * copying and moving, its length-prefixed form on a data device, and the clipboard. Device cases
 * use MEMORY_DEVICE, whose limit, error, swap_bytes and largest_read fields stand for a device
 * that fills up, a byte order, and the size of each read. Some methods pass their result through
 * the globals number_text_buffer and scratch_string, so a few checks look at those after a call.
 * The clipboard case sets VEXO_HEADLESS before copying.
 */
#include "foundation/vexo_string.h"

#include "foundation/text_utils.h"
#include "host/host.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds the exact bytes a device is expected to hold or to give back.
typedef std::vector<unsigned char> BYTES;

// Builds the string through set, so the default minimum allocation of 50 applies, just as in code
// that builds strings this way.
VEXO_STRING make(const char* text) {
    VEXO_STRING s;
    s.set(text);
    return s;
}

} // namespace

// A buffer is at least minimum_allocation bytes, and otherwise length plus one. For example, 3
// plus 60 characters need 64 bytes, which is more than 50, so the capacity becomes exactly 64.
TEST(VexoString, AllocationRuleAndMinimum) {
    VEXO_STRING s;
    EXPECT_EQ(s.text, nullptr);
    EXPECT_EQ(s.capacity, 0);
    EXPECT_EQ(s.minimum_allocation, 50);
    EXPECT_EQ(s.length(), 0);
    EXPECT_STREQ(s.c_str(), "");

    s.set("abc");
    EXPECT_EQ(s.capacity, 50);
    s.append(std::string(60, 'x').c_str());
    EXPECT_EQ(s.length(), 63);
    EXPECT_EQ(s.capacity, 64);
    // Buffers never shrink.
    s.set("a");
    EXPECT_EQ(s.capacity, 64);

    // Emptying keeps the buffer unless the minimum allocation is 0.
    s.set(nullptr);
    ASSERT_NE(s.text, nullptr);
    EXPECT_STREQ(s.text, "");
    EXPECT_EQ(s.capacity, 64);

    // With a minimum of 0, "abc" gets exactly 4 bytes, and setting null frees the buffer instead
    // of keeping an empty one.
    VEXO_STRING z;
    z.minimum_allocation = 0;
    z.set("abc");
    EXPECT_EQ(z.capacity, 4);
    z.set(nullptr);
    EXPECT_EQ(z.text, nullptr);
    EXPECT_EQ(z.capacity, 0);

    // clear frees the buffer whatever the minimum is, unlike set(nullptr).
    z.clear();
    s.clear();
    EXPECT_EQ(s.text, nullptr);
    EXPECT_EQ(s.capacity, 0);

    // Appending to a null text is a set; appending null changes nothing.
    VEXO_STRING a;
    a.append("hi");
    EXPECT_STREQ(a.text, "hi");
    a.append(nullptr);
    EXPECT_STREQ(a.text, "hi");
}

TEST(VexoString, SetAndAppendFromOwnText) {
    VEXO_STRING s;
    s.minimum_allocation = 0;
    s.set("abcdef");
    // The source lies inside the string's own buffer, so set must read it before or without
    // overwriting it.
    s.set(s.text + 2);
    EXPECT_STREQ(s.text, "cdef");
    // Appending the string to itself needs a larger buffer, which may move.
    s.append(s.text);
    EXPECT_STREQ(s.text, "cdefcdef");
    // From "cdefcdef", text+6 is "ef". That source also lies inside the buffer, which may move
    // while it grows.
    s.append(s.text + 6);
    EXPECT_STREQ(s.text, "cdefcdefef");
}

TEST(VexoString, ReserveAndNumbers) {
    VEXO_STRING s;
    // reserve rounds up to the minimum of 50 and leaves a valid empty text. A request above the
    // minimum is met exactly.
    EXPECT_TRUE(s.reserve(10));
    EXPECT_EQ(s.capacity, 50);
    ASSERT_NE(s.text, nullptr);
    EXPECT_STREQ(s.text, "");
    EXPECT_TRUE(s.reserve(200));
    EXPECT_EQ(s.capacity, 200);

    s.set_int16(-32768);
    EXPECT_STREQ(s.text, "-32768");
    // INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    s.set_int(-2147483647 - 1);
    EXPECT_STREQ(s.text, "-2147483648");

    VEXO_STRING small;
    small.minimum_allocation = 0;
    small.set_int(42);
    EXPECT_STREQ(small.text, "42");
    // Even with a minimum of 0, the capacity is 15 rather than the 3 that "42" needs. Setting a
    // number reserves a fixed size, not one that depends on its digit count.
    EXPECT_EQ(small.capacity, 15);

    VEXO_STRING x = make("x");
    x.append_int(-7);
    EXPECT_STREQ(x.text, "x-7");
    // append_int formats into the shared number_text_buffer first, which keeps that text until the
    // next number call.
    EXPECT_STREQ(number_text_buffer, "-7");
    x.append_int16(32767);
    EXPECT_STREQ(x.text, "x-732767");

    // The free operator+ takes a C string on the left. An empty right-hand side yields just the
    // left text.
    VEXO_STRING sum = "pre-" + make("fix");
    EXPECT_STREQ(sum.text, "pre-fix");
    VEXO_STRING only = "alone" + VEXO_STRING();
    EXPECT_STREQ(only.text, "alone");
}

TEST(VexoString, InsertAndErase) {
    struct {
        const char* start;
        const char* other;
        INT_S32 position;
        const char* result;
    } inserts[] = {
        {"abcde", "XY", 5, "abcdeXY"}, {"abcde", "XY", 6, "abcde"}, {"abcde", "XY", -1, "abcde"},
        {"abcde", "XY", 0, "XYabcde"}, {"abcde", "XY", 2, "abXYcde"}, {"abcde", "", 2, "abcde"},
        {"", "XY", 3, "XY"},
    };
    // Position 0 inserts at the front, and a position equal to the length appends. A position past
    // the end or a negative one changes nothing, and so does an empty insert. An empty start takes
    // the text whatever the position.
    for (const auto& c : inserts) {
        VEXO_STRING s = make(c.start);
        s.insert(make(c.other), c.position);
        EXPECT_STREQ(s.c_str(), c.result) << c.start << " + " << c.other << " at " << c.position;
    }
    VEXO_STRING self = make("ab");
    // Inserting a string into itself uses the old text: "a" + "ab" + "b".
    self.insert(self, 1);
    EXPECT_STREQ(self.text, "aabb");

    struct {
        INT_S32 first, last;
        bool ok;
        const char* result;
    } erases[] = {
        {1, 2, true, "ade"}, {3, -1, true, "abc"}, {4, 2, false, "abcde"}, {0, 4, true, ""},
        {-1, 2, false, "abcde"}, {2, 5, false, "abcde"}, {4, 4, true, "abcd"},
    };
    // Both bounds are inclusive and -1 means the end. A reversed range, a negative first, or a
    // last past the end (5 on a length of 5) returns false and leaves the text. {4,4} removes one
    // character.
    for (const auto& c : erases) {
        VEXO_STRING s = make("abcde");
        EXPECT_EQ(s.erase(c.first, c.last), c.ok) << c.first << "," << c.last;
        EXPECT_STREQ(s.text, c.result) << c.first << "," << c.last;
    }
    VEXO_STRING none;
    EXPECT_FALSE(none.erase(0, -1));
}

TEST(VexoString, Substring) {
    struct {
        INT_S32 first, last;
        const char* result;
    } cases[] = {
        {1, 3, "bcd"}, {2, 2, "c"}, {5, -1, ""}, {0, -1, "abcde"}, {3, 1, ""}, {-1, 2, ""}, {1, 5, ""},
    };
    VEXO_STRING s = make("abcde");
    // Invalid ranges give an empty but non-null text, and every result keeps at least the default
    // minimum capacity of 50.
    for (const auto& c : cases) {
        VEXO_STRING sub = s.substring(c.first, c.last);
        ASSERT_NE(sub.text, nullptr);
        EXPECT_STREQ(sub.text, c.result) << c.first << "," << c.last;
        EXPECT_GE(sub.capacity, 50);
    }
    // The one-character result passes through the shared number buffer.
    s.substring(4, 4);
    EXPECT_STREQ(number_text_buffer, "e");
    EXPECT_STREQ(VEXO_STRING().substring(0, -1).text, "");

    VEXO_STRING longer;
    longer.set(std::string(80, 'q').c_str());
    // 80 minus 10 leaves 70 characters. 71 bytes is above the minimum, so the tail's capacity is
    // exactly length plus one.
    VEXO_STRING tail = longer.substring(10, -1);
    EXPECT_EQ(tail.length(), 70);
    EXPECT_EQ(tail.capacity, 71);
}

TEST(VexoString, FindAndFindLast) {
    VEXO_STRING abc = make("ABC");
    // The third argument true means case must match. A start at the length or a negative start, an
    // empty needle, and a null needle all return -1.
    EXPECT_EQ(abc.find("b", 0, false), 1);
    EXPECT_EQ(abc.find("b", 0, true), -1);
    EXPECT_EQ(abc.find("b", 3, false), -1);
    EXPECT_EQ(abc.find("b", -1, false), -1);
    EXPECT_EQ(abc.find("", 0, false), -1);
    EXPECT_EQ(abc.find(nullptr, 0, false), -1);
    EXPECT_EQ(VEXO_STRING().find("a", 0, true), -1);

    VEXO_STRING s = make("abxab");
    EXPECT_EQ(s.find("ab", 1, true), 3);
    // find_last's start is the last position where a match may begin. 2 finds the match at 0, and
    // 99 is clamped so the match at 3 is found. A needle longer than the text finds nothing.
    EXPECT_EQ(s.find_last("ab", -1, true), 3);
    EXPECT_EQ(s.find_last("ab", 2, true), 0);
    EXPECT_EQ(s.find_last("ab", 99, true), 3);
    EXPECT_EQ(s.find_last("AB", -1, true), -1);
    EXPECT_EQ(s.find_last("AB", -1, false), 3);
    EXPECT_EQ(s.find_last("abxabx", -1, true), -1);
    EXPECT_EQ(s.find_last("", -1, true), -1);
    EXPECT_EQ(VEXO_STRING().find_last("a", -1, true), -1);
}

TEST(VexoString, FindNocase) {
    const char* aab = "aab";
    // The result is a pointer into the searched text, not a copy. Only ASCII letters are folded,
    // so 0xC9 and 0xE9 do not match each other.
    EXPECT_EQ(find_nocase(aab, "ab"), aab + 1);
    const char* xab = "xab";
    EXPECT_EQ(find_nocase(xab, "AB"), xab + 1);
    EXPECT_EQ(find_nocase(xab, ""), nullptr);
    EXPECT_EQ(find_nocase(xab, "abc"), nullptr);
    EXPECT_EQ(find_nocase(nullptr, "a"), nullptr);
    // Bytes from 0x80 up only match themselves.
    const char* accented = "x\xC9t\xE9t";
    EXPECT_EQ(find_nocase(accented, "\xE9T"), accented + 3);
    EXPECT_EQ(find_nocase("\xC9t", "\xE9t"), nullptr);
}

TEST(VexoString, Replace) {
    VEXO_STRING s = make("aaa");
    INT_S32 offset = 0;
    // After a replacement, offset points past the inserted text. The second call searches from 2
    // and finds the 'a' at 2, so the offset moves to 4, and the new "xy" is never searched again.
    EXPECT_TRUE(s.replace("a", "xy", &offset));
    EXPECT_STREQ(s.text, "xyaa");
    EXPECT_EQ(offset, 2);
    EXPECT_TRUE(s.replace("a", "xy", &offset));
    EXPECT_STREQ(s.text, "xyxya");
    EXPECT_EQ(offset, 4);

    // A null replacement deletes; a loop ends when nothing is left to find.
    VEXO_STRING d = make("a-b-c");
    offset = 0;
    int rounds = 0;
    while (d.replace("-", nullptr, &offset)) ++rounds;
    // A null replacement deletes the match and leaves the offset at that position. The loop
    // therefore ends after the two dashes, with "abc".
    EXPECT_EQ(rounds, 2);
    EXPECT_STREQ(d.text, "abc");

    VEXO_STRING r = make("abc");
    offset = 3;
    // Failed calls, whether from an offset at or past the end, a negative offset, an empty needle,
    // no match, or a null text, leave both the text and the offset as they were.
    EXPECT_FALSE(r.replace("c", "z", &offset));
    offset = -1;
    EXPECT_FALSE(r.replace("c", "z", &offset));
    offset = 0;
    EXPECT_FALSE(r.replace("", "z", &offset));
    EXPECT_FALSE(r.replace("q", "z", &offset));
    EXPECT_FALSE(VEXO_STRING().replace("a", "b", &offset));
    EXPECT_STREQ(r.text, "abc");
    EXPECT_EQ(offset, 0);
}

TEST(VexoString, Trim) {
    struct {
        const char* text;
        const char* left;
        const char* right;
    } cases[] = {
        {"  ab ", "ab ", "  ab"},
        {" \t\r\n", "", ""},
        {"ab", "ab", "ab"},
        {" \xA0x\xA0 ", "\xA0x\xA0 ", " \xA0x\xA0"},
    };
    // Only space, tab, CR and LF are trimmed. The byte 0xA0 counts as text and stops trimming on
    // both sides.
    for (const auto& c : cases) {
        VEXO_STRING l = make(c.text);
        l.trim_left();
        EXPECT_STREQ(l.text, c.left);
        VEXO_STRING r = make(c.text);
        r.trim_right();
        EXPECT_STREQ(r.text, c.right);
    }
    VEXO_STRING none;
    none.trim_left();
    none.trim_right();
    EXPECT_EQ(none.text, nullptr);
}

TEST(VexoString, CopyAndMove) {
    VEXO_STRING a;
    a.minimum_allocation = 8;
    a.set("hello");
    // A copy gets its own buffer and the source's minimum_allocation. Capacity 8 comes from that
    // minimum, since "hello" needs only 6.
    VEXO_STRING b(a);
    EXPECT_NE(b.text, a.text);
    EXPECT_STREQ(b.text, "hello");
    EXPECT_EQ(b.minimum_allocation, 8);
    EXPECT_EQ(b.capacity, 8);

    VEXO_STRING c = make("other");
    c = a;
    EXPECT_STREQ(c.text, "hello");
    EXPECT_EQ(c.minimum_allocation, 8);
    VEXO_STRING& same = c;
    // Assigning a string to itself must keep the text rather than free it before copying.
    c = same;
    EXPECT_STREQ(c.text, "hello");

    VEXO_STRING d(std::move(b));
    EXPECT_STREQ(d.text, "hello");
    // A moved-from string is left null with capacity 0 and can still be set again.
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(b.capacity, 0);
    c = std::move(d);
    EXPECT_STREQ(c.text, "hello");
    EXPECT_EQ(d.text, nullptr);
    b.set("reusable");
    EXPECT_STREQ(b.text, "reusable");
}

TEST(VexoString, Globals) {
    EXPECT_EQ(string_minimum_allocation, 50);
    // number_text_buffer is 16 bytes, room for "-2147483648" and its NUL.
    EXPECT_EQ(sizeof number_text_buffer, 16u);
    EXPECT_EQ(scratch_string.minimum_allocation, 50);
    scratch_string.set("work");
    EXPECT_STREQ(scratch_string.text, "work");
    // scratch_string is shared process-wide, so it is emptied again after use.
    scratch_string.set("");
}

TEST(VexoStringStored, BytesOnDevice) {
    struct {
        const char* text;
        bool swap;
        BYTES bytes;
    } cases[] = {
        {"hi", false, {0x02, 0x00, 0x00, 0x00, 0x68, 0x69}},
        {"hi", true, {0x00, 0x00, 0x00, 0x02, 0x68, 0x69}},
        {"", false, {0, 0, 0, 0}},
        {nullptr, true, {0, 0, 0, 0}},
    };
    // The stored form is a 4-byte length, low byte first, or high byte first when swap_bytes is
    // set. The bytes follow without a NUL, and empty and null strings both store a zero length.
    // Reading replaces the old text and consumes exactly the stored bytes.
    for (const auto& c : cases) {
        MEMORY_DEVICE out;
        out.swap_bytes = c.swap;
        VEXO_STRING s;
        s.set(c.text);
        EXPECT_TRUE(s.put_to_data_device(out));
        EXPECT_EQ(out.error, 0);
        EXPECT_EQ(out.bytes, c.bytes);

        MEMORY_DEVICE in(c.bytes);
        in.swap_bytes = c.swap;
        VEXO_STRING back = make("previous");
        EXPECT_TRUE(back.get_from_data_device(in));
        EXPECT_STREQ(back.c_str(), c.text ? c.text : "");
        EXPECT_EQ(in.tell(), static_cast<INT_S32>(c.bytes.size()));
    }
}

TEST(VexoStringStored, RoundTripOfLongTextAndNeighbours) {
    std::string big(300, 'z');
    // A 0xFF byte inside the text checks that bytes are stored and read back unchanged.
    big[7] = '\xFF';
    MEMORY_DEVICE dev;
    VEXO_STRING a = make(big.c_str());
    VEXO_STRING b = make("next");
    ASSERT_TRUE(a.put_to_data_device(dev));
    ASSERT_TRUE(b.put_to_data_device(dev));
    // Reading the first string must stop at its own length, or the second would start in the wrong
    // place. Capacity 301 is the 300 bytes plus the NUL.
    dev.seek(0, false);
    VEXO_STRING ra, rb;
    ASSERT_TRUE(ra.get_from_data_device(dev));
    ASSERT_TRUE(rb.get_from_data_device(dev));
    EXPECT_EQ(std::string(ra.text), big);
    EXPECT_EQ(ra.capacity, 301);
    EXPECT_STREQ(rb.text, "next");
}

TEST(VexoStringStored, WriteFailures) {
    VEXO_STRING s = make("hello");
    MEMORY_DEVICE none;
    // limit caps how many bytes the device takes. At 2, even the 4-byte length fails and error
    // becomes 1. At 4 and 6 the length fits but the 5 text bytes do not, and error stays 0.
    none.limit = 2;
    EXPECT_FALSE(s.put_to_data_device(none));
    EXPECT_EQ(none.error, 1);

    // The length goes out but the text is cut short: a failure, and the error
    // flag stays as the length transfer left it.
    MEMORY_DEVICE part;
    part.limit = 6;
    EXPECT_FALSE(s.put_to_data_device(part));
    EXPECT_EQ(part.error, 0);

    MEMORY_DEVICE no_text;
    no_text.limit = 4;
    EXPECT_FALSE(s.put_to_data_device(no_text));
    EXPECT_EQ(no_text.error, 0);

    VEXO_STRING empty;
    MEMORY_DEVICE exact;
    exact.limit = 4;
    // An empty string needs only its 4 length bytes, so a limit of 4 is enough.
    EXPECT_TRUE(empty.put_to_data_device(exact));
}

TEST(VexoStringStored, ReadFailures) {
    // Nothing to read.
    MEMORY_DEVICE end;
    VEXO_STRING s = make("old");
    // Every failed read empties the string instead of keeping its old text.
    EXPECT_FALSE(s.get_from_data_device(end));
    EXPECT_EQ(end.error, 1);
    EXPECT_STREQ(s.c_str(), "");

    // A length with the top bit set is refused.
    MEMORY_DEVICE huge(BYTES{0x00, 0x00, 0x00, 0x80, 'a'});
    // The bytes 00 00 00 80, read low byte first, give 0x80000000, so the top bit is set.
    s.set("old");
    EXPECT_FALSE(s.get_from_data_device(huge));
    EXPECT_STREQ(s.c_str(), "");

    // The text is shorter than its length says.
    MEMORY_DEVICE cut(BYTES{0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c'});
    // The length claims 5 bytes but only 3 follow.
    s.set("old");
    EXPECT_FALSE(s.get_from_data_device(cut));
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(cut.error, 0);

    // The device gives out after the length.
    MEMORY_DEVICE limited(BYTES{0x02, 0x00, 0x00, 0x00, 'h', 'i'});
    // With a minimum of 0, the failed read frees the buffer and leaves a null text.
    limited.limit = 4;
    VEXO_STRING z;
    z.minimum_allocation = 0;
    z.set("old");
    EXPECT_FALSE(z.get_from_data_device(limited));
    EXPECT_EQ(z.text, nullptr);

    // A damaged length of nearly 2 GB before a few bytes: the buffer grows
    // only with what arrives, so no huge block is taken or asked for.
    BYTES tail(33, 'x');
    // Read low byte first, this is 0x7FFFFFF0, just under 2^31 with the top bit clear, so only the
    // short data can reject it. The capacity and the largest single read both stay under 1 MiB.
    BYTES damaged{0xF0, 0xFF, 0xFF, 0x7F};
    damaged.insert(damaged.end(), tail.begin(), tail.end());
    MEMORY_DEVICE lying(damaged);
    s.set("old");
    EXPECT_FALSE(s.get_from_data_device(lying));
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_LE(s.capacity, 1 << 20);
    EXPECT_LE(lying.largest_read, 1 << 20);

    // A swapped length read without swapping is far too long.
    MEMORY_DEVICE wrong_order(BYTES{0x00, 0x00, 0x00, 0x02, 'h', 'i'});
    // 00 00 00 02 read low byte first is 0x02000000, far more than the 2 bytes present. Read high
    // byte first after seeking back, it is 2.
    EXPECT_FALSE(s.get_from_data_device(wrong_order));
    wrong_order.seek(0, false);
    wrong_order.swap_bytes = 1;
    EXPECT_TRUE(s.get_from_data_device(wrong_order));
    EXPECT_STREQ(s.text, "hi");
}

TEST(VexoStringClipboard, CopyAndPaste) {
    // The string keeps 8-bit text while the host clipboard holds UTF-8, so copying turns 0xE9 into
    // C3 A9 and pasting turns C3 AF back into 0xEF. The internal copy held by
    // clipboard_get_internal keeps the 8-bit form. The caller frees the host's returned text.
    setenv("VEXO_HEADLESS", "1", 1);
    VEXO_STRING s = make("clip text");
    EXPECT_TRUE(s.copy_to_clipboard());
    std::string held;
    ASSERT_TRUE(clipboard_get_internal(&held));
    EXPECT_EQ(held, "clip text");

    VEXO_STRING p = make("before");
    EXPECT_TRUE(p.paste_from_clipboard());
    EXPECT_STREQ(p.text, "clip text");

    // The clipboard holds UTF-8; our text is 8-bit.
    VEXO_STRING accented = make("caf\xE9");
    ASSERT_TRUE(accented.copy_to_clipboard());
    char* outside = host_backend()->clipboard_get();
    ASSERT_NE(outside, nullptr);
    EXPECT_STREQ(outside, "caf\xC3\xA9");
    free(outside);
    ASSERT_TRUE(host_backend()->clipboard_set("na\xC3\xAFve"));
    EXPECT_TRUE(p.paste_from_clipboard());
    EXPECT_STREQ(p.text, "na\xEFve");
    ASSERT_TRUE(clipboard_get_internal(&held));
    EXPECT_EQ(held, "na\xEFve");

    // An empty clipboard leaves the string as it was.
    ASSERT_TRUE(VEXO_STRING().copy_to_clipboard());
    // Copying an empty string succeeds, but pasting from an empty clipboard returns false and
    // leaves the text as it was.
    VEXO_STRING kept = make("kept");
    EXPECT_FALSE(kept.paste_from_clipboard());
    EXPECT_STREQ(kept.text, "kept");
}
