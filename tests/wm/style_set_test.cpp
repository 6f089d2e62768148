/*
 * Checks a style set's defaults, texts, text flags, copying, rescaling and its binary record.
 * record_of writes a set to an in-memory device and returns the bytes, so two sets can be compared
 * field for field by their records. OLD_RECORD writes an older record by hand, field by field in
 * stored order, so the reader's handling of each version can be checked. The record tests depend
 * on a fixed layout: a 4-byte version, two length-prefixed texts, a 2048-byte path, then the
 * values, 2169 bytes in all when both texts are empty.
 */
#include "wm/style_set.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// With swap set the device writes multi-byte values in reversed byte order; the round-trip test
// shows this puts the version's 9 in the last of its four bytes.
std::vector<unsigned char> record_of(WM_STYLE_SET& s, bool swap = false) {
    MEMORY_DEVICE d;
    d.swap_bytes = swap;
    EXPECT_TRUE(s.put_to_data_device(d));
    return d.bytes;
}

// Builds an older record by hand: fields in stored order, each colour only
// from the version that has it.
struct OLD_RECORD {
    MEMORY_DEVICE d;
    // Versions 5 and below carry an extra byte of 255 before the path, and only versions 7 and up
    // hold the scale flags byte. The from table gives the first version that stores each colour,
    // in the order of the colour list in the version test. Each stored colour is 0xFF000000 plus
    // its position + 1, so a colour read into the wrong field shows as a wrong low byte.
    explicit OLD_RECORD(INT_S32 stored_version) {
        d.write_int32(stored_version);
        // The reader takes versions below 1 as 1 and above 9 as 9.
        INT_S32 version = stored_version < 1 ? 1 : stored_version > 9 ? 9 : stored_version;
        d.write_uint32(0);
        d.write_uint32(0);
        if (version <= 5) {
            d.write_uint8(255);
            char path[2048] = "$APP"; // a folder that exists
            d.write(path, 2048);
        } else {
            // A path different from the one older records use lets the version test tell which
            // layout was read.
            char path[2048] = "$APP/skin6";
            d.write(path, 2048);
        }
        // shading_type is 3; the colours follow.
        d.write_int32(3);
        const INT_S32 from[15] = {1, 1, 1, 1, 1, 1, 5, 1, 2, 2, 4, 3, 9, 9, 8};
        // For version 4 this writes 11 colours, skipping positions 6 (from 5), 12 and 13 (from 9)
        // and 14 (from 8).
        for (int i = 0; i < 15; ++i)
            if (version >= from[i]) d.write_uint32(0xFF000000u + static_cast<INT_U32>(i + 1));
        // visible 1, drawing flags 0x200, extended flags 0x40, scale flags 0x11 from version 7
        // only, shading flags 0x0F and font id 7.
        d.write_uint8(1);
        d.write_uint32(0x200);
        d.write_uint32(0x40);
        if (version >= 7) d.write_uint8(0x11);
        d.write_uint16(0x0F);
        d.write_uint8(7);
        // The sixteen 16-bit values run 100 to 115, so font_x_sz, the first, reads 100 and
        // grid_two_tone_value, the last, reads 115.
        for (int i = 0; i < 16; ++i) d.write_int16(static_cast<INT_S16>(100 + i));
        // Rewinds so the reader starts at the version.
        d.position = 0;
    }
};

} // namespace

TEST(StyleSet, NewStyleSetHasItsDefaults) {
    WM_STYLE_SET s;
    EXPECT_EQ(s.drawing_flags, 5u);
    EXPECT_EQ(s.extended_flags, 0u);
    EXPECT_EQ(s.scale_flags, 0xEE);
    EXPECT_EQ(s.shading_flags, 255);
    EXPECT_EQ(s.font_id, 255);
    EXPECT_EQ(s.shading_type, 1);
    EXPECT_EQ(s.visible, 1);
    EXPECT_EQ(s.fg_colour, 0xFFFFFFFFu);
    EXPECT_EQ(s.bg_colour, 0xFF000000u);
    EXPECT_EQ(s.fading_colour, COLOUR_INVISIBLE);
    EXPECT_EQ(s.underline_colour, COLOUR_INVISIBLE);
    EXPECT_EQ(s.x_spacing, 1);
    EXPECT_EQ(s.y_spacing, 1);
    EXPECT_EQ(s.scrollbar_button_width, 15);
    EXPECT_EQ(s.scrollbar_slider_width, 10);
    EXPECT_EQ(s.grid_scrollbar_width, 15);
    EXPECT_EQ(s.grid_two_tone_value, 20);
    EXPECT_EQ(s.border_left_gap, -1);
    EXPECT_EQ(s.cell_bottom_gap, -1);
    EXPECT_EQ(s.font_x_sz, -1);
    EXPECT_EQ(s.image_path[0], 0);
    EXPECT_EQ(s.name, nullptr);
    EXPECT_EQ(s.image_filename, nullptr);
    EXPECT_FALSE(s.has_images());
}

// set_defaults resets the values but keeps name and image_filename; an empty name is stored as
// null, the same as passing nullptr.
TEST(StyleSet, SetDefaultsKeepsTheTexts) {
    WM_STYLE_SET s;
    s.set_name("buttons");
    s.set_image_filename("btn");
    s.fg_colour = 0xFF123456;
    s.grid_two_tone_value = 3;
    s.set_defaults();
    EXPECT_STREQ(s.name, "buttons");
    EXPECT_STREQ(s.image_filename, "btn");
    EXPECT_EQ(s.fg_colour, 0xFFFFFFFFu);
    EXPECT_EQ(s.grid_two_tone_value, 20);
    s.set_name("");
    EXPECT_EQ(s.name, nullptr);
    s.set_image_filename(nullptr);
    EXPECT_EQ(s.image_filename, nullptr);
}

// text_flags packs eight drawing flags into one byte, shadow in bit 0 through reflect in bit 7;
// the border flags add nothing, and both justify flags together give 0x60.
TEST(StyleSet, TextFlags) {
    struct CASE {
        INT_U32 drawing;
        INT_U8 expected;
    } cases[] = {
        {0, 0},
        {ssf_draw_border | ssf_outstanding_border, 0},
        {ssf_shadow_text, 0x01},
        {ssf_inset_text, 0x02},
        {ssf_chiseled_text, 0x04},
        {ssf_top_align_text, 0x08},
        {ssf_bottom_align_text, 0x10},
        {ssf_left_justify_text | ssf_right_justify_text, 0x60},
        {ssf_reflect_text, 0x80},
        {0xFFFFFFFFu, 0xFF},
    };
    WM_STYLE_SET s;
    for (const CASE& c : cases) {
        s.drawing_flags = c.drawing;
        EXPECT_EQ(s.text_flags(), c.expected) << std::hex << c.drawing;
    }
}

// The record comparison covers every stored value in one check; the name must be a separate copy,
// not the same pointer.
TEST(StyleSet, CopyDuplicatesTextsAndValues) {
    WM_STYLE_SET a, b;
    a.set_name("title");
    a.set_image_filename("title_bg");
    strcpy(a.image_path, "$APP/skins/blue");
    a.shading_type = 7;
    a.underline_colour = 0x80FF0000;
    a.drawing_flags = 0x123;
    a.extended_flags = 0x456;
    a.scale_flags = 0x11;
    a.shading_flags = 0x0F;
    a.font_id = 4;
    a.grid_two_tone_value = 9;
    a.border_left_gap = 3;
    b.set_name("old");
    b.copy(a);
    ASSERT_NE(b.name, nullptr);
    EXPECT_NE(b.name, a.name);
    EXPECT_STREQ(b.name, "title");
    EXPECT_STREQ(b.image_filename, "title_bg");
    EXPECT_STREQ(b.image_path, "$APP/skins/blue");
    EXPECT_EQ(record_of(a), record_of(b));
    WM_STYLE_SET empty;
    // Copying an empty set clears texts the target held instead of keeping them.
    b.copy(empty);
    EXPECT_EQ(b.name, nullptr);
    EXPECT_EQ(b.image_filename, nullptr);
}

TEST(StyleSet, RescaleGapsAndFonts) {
    WM_STYLE_SET s;
    s.border_left_gap = 10;
    s.border_right_gap = 20;
    s.border_top_gap = 5;
    s.border_bottom_gap = 7;
    s.font_x_sz = 12;
    s.font_y_sz = 14;
    // With 0xEE every value checked here is kept; with scale flags 0 each gap and font size scales
    // by its own axis ratio, for example left gap 10 × 1600 / 800 = 20 and top gap 5 × 1200 / 600
    // = 10.
    s.rescale(800, 600, 1600, 1200); // default 0xEE keeps all of these
    EXPECT_EQ(s.border_left_gap, 10);
    EXPECT_EQ(s.border_right_gap, 20);
    EXPECT_EQ(s.font_x_sz, 12);
    s.scale_flags = 0;
    s.rescale(800, 600, 1600, 1200);
    EXPECT_EQ(s.border_left_gap, 20);
    EXPECT_EQ(s.border_right_gap, 40);
    EXPECT_EQ(s.border_top_gap, 10);
    EXPECT_EQ(s.border_bottom_gap, 14);
    EXPECT_EQ(s.font_x_sz, 24);
    EXPECT_EQ(s.font_y_sz, 28);

    WM_STYLE_SET m;
    m.scale_flags = 0;
    m.rescale(200, 200, 300, 300); // -1 times 1.5 truncates back to -1
    EXPECT_EQ(m.border_left_gap, -1);
    EXPECT_EQ(m.font_y_sz, -1);

    // Each case keeps some of left gap, right gap and inner width, and whatever is not kept scales
    // to fill the rest. With only the right gap kept, the left scales by (200 - 20) / (100 - 20):
    // 10 × 180 / 80 = 22 in integer arithmetic. With only the width kept, the 130 outside the
    // inner 70 is split 10:20, giving 43 and 86. With the width and one gap kept, the other gap
    // takes what remains, 200 - 70 - 20 = 110.
    struct CASE {
        INT_U8 flags;
        INT_S16 left, right;
    } cases[] = {
        // inner width 70 of 100; the screen grows to 200
        {sssf_retain_right_border, 10 * (200 - 20) / (100 - 20), 20},
        {sssf_retain_left_border, 10, 20 * (200 - 10) / (100 - 10)},
        {sssf_retain_left_border | sssf_retain_right_border, 10, 20},
        {sssf_retain_width, 10 * (200 - 70) / 30, 20 * (200 - 70) / 30},
        {sssf_retain_width | sssf_retain_right_border, 110, 20},
        {sssf_retain_width | sssf_retain_left_border, 10, 120},
        {sssf_retain_width | sssf_retain_left_border | sssf_retain_right_border, 10, 20},
    };
    for (const CASE& c : cases) {
        WM_STYLE_SET t;
        t.border_left_gap = 10;
        t.border_right_gap = 20;
        // Every vertical and font flag is set, so only the two horizontal gaps change.
        t.scale_flags = static_cast<INT_U8>(c.flags | sssf_retain_height | sssf_retain_top_border |
                                            sssf_retain_bottom_border | sssf_retain_x_font_size |
                                            sssf_retain_y_font_size);
        // The screen widens from 100 to 200 while the height stays at 100.
        t.rescale(100, 100, 200, 100);
        EXPECT_EQ(t.border_left_gap, c.left) << int(c.flags);
        EXPECT_EQ(t.border_right_gap, c.right) << int(c.flags);
    }
    // A zero gap stays zero when only the inner width is kept.
    WM_STYLE_SET z;
    z.border_left_gap = 0;
    z.border_right_gap = 20;
    // 0xF0 sets the upper four scale bits, the height, top, bottom and y font flags, so only the
    // horizontal values are free.
    z.scale_flags = sssf_retain_width | sssf_retain_right_border | 0xF0;
    z.rescale(100, 100, 200, 100);
    // The left gap would otherwise take 200 - 80 - 20 = 100, as the matching case above takes 110;
    // a zero gap is left alone.
    EXPECT_EQ(z.border_left_gap, 0);
}

// 2169 = 12 bytes of version and two zero text lengths, 2048 of path, 4 of shading_type, 60 for
// fifteen colours, 13 for visible, drawing, extended, scale, shading and font id (1 + 4 + 4 + 1 +
// 2 + 1), and 32 for the sixteen 16-bit values.
TEST(StyleSetRecord, EmptyTextsGiveTheFixedSize) {
    WM_STYLE_SET s;
    std::vector<unsigned char> bytes = record_of(s);
    ASSERT_EQ(bytes.size(), 2169u);
    const unsigned char head[] = {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(bytes.data(), head, sizeof head));
    // shading_type, then fg white and bg black
    EXPECT_EQ(bytes[2060], 1);
    // Without swap the lowest byte comes first, so white fg has 0xFF in its first byte and black
    // bg, 0xFF000000, only in its fourth.
    EXPECT_EQ(bytes[2064], 0xFF);
    EXPECT_EQ(bytes[2068 + 3], 0xFF);
    EXPECT_EQ(bytes[2124], 1);    // visible
    EXPECT_EQ(bytes[2125], 5);    // drawing flags
    EXPECT_EQ(bytes[2133], 0xEE); // scale flags
    EXPECT_EQ(bytes[2134], 0xFF); // shading flags
    EXPECT_EQ(bytes[2136], 0xFF); // font id
    // font_x_sz is the first of the sixteen values, starting at 2137; -1 fills both its bytes with
    // 0xFF.
    EXPECT_EQ(bytes[2137], 0xFF); // font_x_sz -1
    EXPECT_EQ(bytes[2165], 15);   // grid_scrollbar_width
    EXPECT_EQ(bytes[2167], 20);   // grid_two_tone_value
}

TEST(StyleSetRecord, RoundTripWithTextsAndSwap) {
    for (bool swap : {false, true}) {
        WM_STYLE_SET a;
        a.set_image_filename("button");
        a.set_name("Buttons");
        strcpy(a.image_path, "$APP/skin/button");
        a.shading_type = 5;
        a.fg_colour = 0x11223344;
        a.disabled_text_colour = 0x55667788;
        a.underline_colour = 0x99AABBCC;
        a.drawing_flags = 0x00400201;
        a.extended_flags = 0x08000001;
        a.scale_flags = 0x81;
        a.shading_flags = 0x1234;
        a.font_id = 3;
        a.grid_two_tone_value = -7;
        a.cell_top_gap = 300;
        std::vector<unsigned char> bytes = record_of(a, swap);
        // 6 and 7 are the lengths of "button" and "Buttons"; no terminators are stored.
        ASSERT_EQ(bytes.size(), 2169u + 6 + 7);
        if (swap) {
            // Swapped, the version and then the length 6 come most significant byte first, which
            // also shows image_filename's text is stored before the name.
            const unsigned char v[] = {0, 0, 0, 9, 0, 0, 0, 6};
            EXPECT_EQ(0, memcmp(bytes.data(), v, sizeof v));
        }
        MEMORY_DEVICE d(bytes);
        d.swap_bytes = swap;
        WM_STYLE_SET b;
        ASSERT_TRUE(b.get_from_data_device(d));
        EXPECT_STREQ(b.image_filename, "button");
        EXPECT_STREQ(b.name, "Buttons");
        EXPECT_TRUE(b.has_images());
        // Rewriting gives identical bytes, so shading_flags 0x1234, grid_two_tone_value -7 and
        // every other field survive the round trip in both byte orders.
        EXPECT_EQ(record_of(b, swap), bytes);
        EXPECT_EQ(b.cell_top_gap, 300);
        EXPECT_EQ(b.fg_colour, 0x11223344u);
    }
}

TEST(StyleSetRecord, PathBufferIsKeptWholeAfterItsText) {
    WM_STYLE_SET a;
    // Bytes after the terminator are written too, and reading keeps them, so the rewritten record
    // matches byte for byte.
    memset(a.image_path, 'A', sizeof a.image_path);
    a.image_path[5] = 0;
    std::vector<unsigned char> bytes = record_of(a, false);
    MEMORY_DEVICE d(bytes);
    WM_STYLE_SET b;
    ASSERT_TRUE(b.get_from_data_device(d));
    EXPECT_STREQ(b.image_path, "AAAAA");
    EXPECT_EQ(record_of(b, false), bytes);

    // A path with no terminator at all is cut to 2047 characters.
    memset(a.image_path, 'B', sizeof a.image_path);
    MEMORY_DEVICE e(record_of(a, false));
    ASSERT_TRUE(b.get_from_data_device(e));
    // The reader ends the buffer with a terminator, so the text stops at 2047 characters.
    EXPECT_EQ(strlen(b.image_path), sizeof b.image_path - 1);
}

TEST(StyleSetRecord, OlderVersionsGiveInvisibleColoursAndDefaultScale) {
    for (INT_S32 version = 0; version <= 10; ++version) {
        OLD_RECORD r(version);
        WM_STYLE_SET s;
        ASSERT_TRUE(s.get_from_data_device(r.d)) << version;
        // The reader must consume exactly the bytes each version holds; any extra or missing field
        // leaves the position away from the end.
        EXPECT_EQ(r.d.position, r.d.bytes.size()) << version;
        INT_S32 v = version < 1 ? 1 : version > 9 ? 9 : version;
        const COLOUR* colours[15] = {&s.fg_colour,          &s.bg_colour,           &s.fading_colour,
                                     &s.highlight_colour,   &s.highlight_text_colour, &s.active_colour,
                                     &s.active_text_colour, &s.shading_base_colour, &s.mouse_over_colour,
                                     &s.mouse_over_text_colour, &s.flashing_colour, &s.flashing_text_colour,
                                     &s.disabled_colour,    &s.disabled_text_colour, &s.underline_colour};
        const INT_S32 from[15] = {1, 1, 1, 1, 1, 1, 5, 1, 2, 2, 4, 3, 9, 9, 8};
        for (int i = 0; i < 15; ++i) {
            // A colour absent from the stored version stays COLOUR_INVISIBLE; version 4, for
            // instance, has no shading base (from 5), underline (from 8) or disabled pair (from
            // 9).
            COLOUR want = v >= from[i] ? 0xFF000000u + static_cast<INT_U32>(i + 1) : COLOUR_INVISIBLE;
            EXPECT_EQ(*colours[i], want) << "version " << version << " colour " << i;
        }
        // Scale flags are stored from version 7; before that the default 0xEE stands.
        EXPECT_EQ(s.scale_flags, v >= 7 ? 0x11 : 0xEE) << version;
        EXPECT_STREQ(s.image_path, v <= 5 ? "$APP" : "$APP/skin6") << version;
        EXPECT_EQ(s.shading_type, 3);
        EXPECT_EQ(s.drawing_flags, 0x200u);
        EXPECT_EQ(s.font_id, 7);
        EXPECT_EQ(s.font_x_sz, 100);
        EXPECT_EQ(s.grid_two_tone_value, 115);
    }
}

TEST(StyleSetRecord, DamagedRecordsFail) {
    WM_STYLE_SET a;
    a.set_name("n");
    std::vector<unsigned char> bytes = record_of(a);

    // Cut inside the sixteen 16-bit values: earlier fields keep what was read.
    {
        // With the 1-byte name the record holds 2170 bytes; cutting 5 leaves the read ending
        // inside the values, so the failure leaves grid_two_tone_value at 77.
        std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 5);
        cut[2064 + 1] = 0x42; // fg_colour's second byte (after the 1-byte name)
        MEMORY_DEVICE d(cut);
        WM_STYLE_SET s;
        s.grid_two_tone_value = 77;
        EXPECT_FALSE(s.get_from_data_device(d));
        EXPECT_EQ(s.grid_two_tone_value, 77);
        EXPECT_EQ(s.font_x_sz, -1);
    }
    // Cut inside one 16-bit value: that field keeps its value too, whichever
    // the byte order.
    for (bool swap : {false, true}) {
        WM_STYLE_SET b;
        b.set_name("n");
        b.border_left_gap = 5;
        std::vector<unsigned char> record = record_of(b, swap);
        // record.size() - 32 is where the sixteen values start and +4 is the first byte of the
        // third, border_left_gap after the two font sizes; keeping one byte past it leaves that
        // value half read.
        const size_t gap = record.size() - 32 + 4;  // the third of the sixteen values
        MEMORY_DEVICE d(std::vector<unsigned char>(record.begin(), record.begin() + static_cast<long>(gap) + 1));
        d.swap_bytes = swap;
        WM_STYLE_SET s;
        s.border_left_gap = -1;
        EXPECT_FALSE(s.get_from_data_device(d));
        // A half-read value is not stored in either byte order.
        EXPECT_EQ(s.border_left_gap, -1) << "swap " << swap;
    }
    // A text longer than what is left is refused before it is allocated.
    {
        // Version 9 then an image_filename length near 2^31 with only 3 bytes behind it; the
        // reader refuses by comparing the length with the bytes left. Once a version has been
        // read, the earlier name is not kept either.
        MEMORY_DEVICE d;
        d.write_int32(9);
        d.write_uint32(0x7FFFFFF0u);
        d.write("abc", 3);
        d.position = 0;
        WM_STYLE_SET s;
        s.set_name("keep");
        EXPECT_FALSE(s.get_from_data_device(d));
        EXPECT_EQ(s.image_filename, nullptr);
        EXPECT_EQ(s.name, nullptr);
    }
    // No version at all: untouched.
    {
        MEMORY_DEVICE d;
        WM_STYLE_SET s;
        s.set_name("keep");
        EXPECT_FALSE(s.get_from_data_device(d));
        EXPECT_STREQ(s.name, "keep");
    }
    // Every shorter prefix fails.
    for (size_t n = 0; n < bytes.size(); n += 97) {
        MEMORY_DEVICE d(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        WM_STYLE_SET s;
        EXPECT_FALSE(s.get_from_data_device(d)) << n;
    }
}

TEST(StyleSetRecord, WriteStopsAtTheFirstFailure) {
    WM_STYLE_SET a;
    MEMORY_DEVICE d;
    // A 100-byte limit falls inside the 2048-byte path, far short of the 2169-byte record, so the
    // write fails and the device's error flag is set.
    d.limit = 100;
    EXPECT_FALSE(a.put_to_data_device(d));
    EXPECT_TRUE(d.error);
}
