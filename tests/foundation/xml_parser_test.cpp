/*
 * Tests the XML parser through a subclass that records element starts and ends, attributes and
 * text as strings, and keeps error reports instead of ending the run. Text and attribute values
 * arrive in an internal form that the tests spell out byte by byte, and attribute values are cut
 * to a size limit. Malformed, cut or empty input fails the parse. A parser takes one document,
 * given whole or in pieces whose last one is marked final, and stays failed after an error or a
 * stop. Files are read from a folder in pieces that stay few even for one huge token.
 */
#include "foundation/xml_parser.h"

#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "host/host.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every event as a line; errors are kept instead of ending the run.
class RECORDER : public XML_PARSER {
public:
    // "<tag" for each start and "/tag" for each end, in the order the parser reports them.
    std::vector<std::string> events;
    std::string text;
    // One list per start element, in order, holding names and values in turn.
    std::vector<std::vector<std::string>> attributes;
    std::string error_message, error_context;
    // Stays -1 until an error is reported.
    INT_S32 error_line = -1;
    int errors = 0;

    void start_element(const char* tag, const char** atts) override {
        events.push_back(std::string("<") + tag);
        std::vector<std::string> list;
        // The attribute array ends with a null name, and each name is followed by its value, so i
        // steps by two.
        for (INT_S32 i = 0; atts[i]; i += 2) {
            list.push_back(atts[i]);
            list.push_back(atts[i + 1]);
        }
        attributes.push_back(list);
    }
    void end_element(const char* tag) override { events.push_back(std::string("/") + tag); }
    // The text is bounded by length, not by a NUL, so pieces from several calls are joined into
    // one string.
    void character_data(const char* t, INT_S32 length) override { text.append(t, static_cast<size_t>(length)); }
    // The base version shows a box and fails the parse, as a later test checks; this one counts
    // the reports and keeps only the last one.
    void error(const char* message, const char* context, INT_S32 line) override {
        errors++;
        error_message = message;
        error_context = context;
        error_line = line;
    }
    bool parse(const std::string& document) {
        return parse_text(document.data(), static_cast<INT_S32>(document.size()));
    }
};

// Encodes one code point as UTF-8 in one to four bytes, chosen by its range; for example 0xE9
// gives C3 A9. Surrogates and values above 0x10FFFF are not checked.
std::string utf8_of(unsigned code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace

TEST(XmlParser, TextArrivesInTheInternalForm) {
    RECORDER r;
    ASSERT_TRUE(r.parse("<a>A" + utf8_of(0xE9) + utf8_of(0x4E2D) + "</a>"));
    // The expected string shows what each character becomes: 'A' and U+00E9 stay single bytes, and
    // U+4E2D becomes a ",4E2D" group inside a run opened and closed by \x01.
    EXPECT_EQ(r.text, "\x41\xE9\x01,4E2D\x01");
    EXPECT_EQ(r.events, (std::vector<std::string>{"<a", "/a"}));

    RECORDER more;
    ASSERT_TRUE(more.parse("<a x='" + utf8_of(0x20AC) + utf8_of(0x1F600) + "b'>&lt;&#233;&#x4E2D;</a>"));
    // U+20AC and U+1F600 share one run, with U+1F600 written as two surrogate groups, and the run
    // closes before the plain 'b'.
    EXPECT_EQ(more.attributes[0][1], "\x01,20AC,D83D,DE00\x01" "b");
    // Entity and character references are turned into the same form as raw characters.
    EXPECT_EQ(more.text, "<\xE9\x01,4E2D\x01");

    VEXO_STRING out;
    // A length of -1 reads up to the NUL.
    utf8_to_internal("x\xC3\xA9y", -1, &out);
    EXPECT_STREQ(out.c_str(), "x\xE9y");
    // Only the first three bytes are read, so only the first of the two euro signs is converted.
    utf8_to_internal("\xE2\x82\xAC\xE2\x82\xAC", 3, &out);
    EXPECT_STREQ(out.c_str(), "\x01,20AC\x01");
}

TEST(XmlParser, AttributeValuesAreConvertedAndCut) {
    std::string doc = "<e";
    for (int i = 0; i < 25; ++i) doc += " a" + std::to_string(i) + "='" + utf8_of(0xE9) + std::to_string(i) + "'";
    doc += "/>";
    RECORDER r;
    ASSERT_TRUE(r.parse(doc));
    ASSERT_EQ(r.attributes.size(), 1u);
    const std::vector<std::string>& a = r.attributes[0];
    ASSERT_EQ(a.size(), 50u);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(a[static_cast<size_t>(2 * i)], "a" + std::to_string(i));
        // From the twentieth attribute on, values keep their UTF-8 bytes, so U+00E9 stays C3 A9.
        std::string expected = (i < 19 ? std::string("\xE9") : utf8_of(0xE9)) + std::to_string(i);
        EXPECT_EQ(a[static_cast<size_t>(2 * i + 1)], expected) << i;
    }

    RECORDER cut;
    ASSERT_TRUE(cut.parse("<e v='" + std::string(600, 'v') + "'/>"));
    // A 600-byte value is cut to 511 bytes.
    EXPECT_EQ(cut.attributes[0][1], std::string(511, 'v'));
    // A cut inside an escape run keeps whole groups and closes the run.
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += utf8_of(0x4E2D);
    RECORDER run;
    ASSERT_TRUE(run.parse("<e v='" + std::string(300, 'v') + wide + "'/>"));
    const std::string& v = run.attributes[0][1];
    EXPECT_LE(v.size(), 511u);
    // The plain part is kept whole and followed by the byte that opens the run.
    EXPECT_EQ(v.substr(0, 301), std::string(300, 'v') + "\x01");
    EXPECT_EQ(v.back(), '\x01');
    // 302 counts the 300 plain bytes and the two \x01 bytes; each whole ",4E2D" group adds 5.
    EXPECT_EQ((v.size() - 302) % 5, 0u);
    // With at most 511 bytes, 302 + 5 × 41 = 507 is the most that fits, so no group is dropped
    // that could have been kept.
    EXPECT_GE(v.size(), 507u);
}

TEST(XmlParser, CutOrMalformedDocumentsAreErrors) {
    RECORDER unclosed;
    EXPECT_FALSE(unclosed.parse("<root><item>x</item>"));
    EXPECT_EQ(unclosed.errors, 1);
    EXPECT_EQ(unclosed.error_message, "no element found");
    // Events before the failure are still delivered.
    EXPECT_EQ(unclosed.events, (std::vector<std::string>{"<root", "<item", "/item"}));

    RECORDER syntax;
    EXPECT_FALSE(syntax.parse("<a>\n<b/>\n<c x=1/>\n</a>"));
    EXPECT_EQ(syntax.errors, 1);
    // Lines count from 1, and the bad "x=1" is on the third line; the context starts at the bad
    // value.
    EXPECT_EQ(syntax.error_line, 3);
    EXPECT_EQ(syntax.error_message, "not well-formed (invalid token)");
    EXPECT_EQ(syntax.error_context.substr(0, 4), "1/>\n");

    RECORDER empty;
    // An empty document fails and is reported once.
    EXPECT_FALSE(empty.parse(""));
    EXPECT_EQ(empty.errors, 1);

    // Parts: the document ends only with the last one.
    RECORDER parts;
    // With the final flag false, the missing end of the document is not yet an error.
    EXPECT_TRUE(parts.parse_text("<a>he", 5, false));
    EXPECT_TRUE(parts.parse_text("llo</a>", 7, true));
    EXPECT_EQ(parts.text, "hello");
    EXPECT_EQ(parts.errors, 0);
    // One parser, one document.
    EXPECT_FALSE(parts.parse("<b/>"));

    // An error inside an event stops the parse; nothing more arrives.
    struct STOPPER : RECORDER {
        void start_element(const char* tag, const char** atts) override {
            RECORDER::start_element(tag, atts);
            // stop() from inside a handler ends the parse, so the rest of the document is never
            // reported.
            if (std::string(tag) == "stop") stop();
        }
    } stopper;
    EXPECT_FALSE(stopper.parse("<a><stop/><after/></a>"));
    EXPECT_EQ(stopper.events, (std::vector<std::string>{"<a", "<stop"}));
    // A stop fails the parse without an error report.
    EXPECT_EQ(stopper.errors, 0);
}

// A bad document is a failed parse, never the end of the program.
TEST(XmlParser, BaseErrorShowsABoxAndFailsTheParse) {
    headless_clear_boxes();
    testing::internal::CaptureStderr();
    XML_PARSER p;
    // 16 is the full length of the string, so the document is given whole and fails on its third
    // line.
    EXPECT_FALSE(p.parse_text("<a>\n<b>\n<c x=1/>", 16));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(headless_box_count(), 1);
    // The box text is a title and the message, then the line number and the context after a blank
    // line.
    EXPECT_STREQ(headless_box(0), "XML parsing error|not well-formed (invalid token) at line 3 \n\n1/>");
    // A parser that has failed rejects even a well-formed document.
    EXPECT_FALSE(p.parse_text("<d/>", 4)) << "a parser that failed stays failed";
    headless_clear_boxes();
}

// Counts the pieces the parser asks of the file.
class COUNTING_FILE : public DATA_FILE {
public:
    int reads = 0;
    INT_S32 read(void* destination, INT_S32 length) override {
        reads++;
        return DATA_FILE::read(destination, length);
    }
};

// The parser scans an unfinished token again with every piece it is given,
// so a token far larger than the first piece must arrive in few pieces (each
// as large as all before it), never in thousands of small ones.
TEST(XmlParser, AHugeAttributeInAFileArrivesInGrowingPieces) {
    TEMP_DIR dir;
    // An 8 MiB attribute value, far larger than one piece.
    const size_t size = 8u << 20;
    std::string doc = "<a v=\"" + std::string(size, 'v') + "\"/>";
    ASSERT_TRUE(write_file_bytes(dir.file("huge.xml"), std::vector<unsigned char>(doc.begin(), doc.end())));
    doc.clear();
    FOLDER folder;
    ASSERT_TRUE(folder.set_native(dir.path().c_str()));
    COUNTING_FILE* counting = new COUNTING_FILE;
    DATA_FILE* file = counting;
    ASSERT_TRUE(data_file_open_into(&folder, "huge.xml", DATA_FILE_READ, 0, file, false));
    RECORDER r;
    EXPECT_TRUE(r.parse_data_file(file));
    // The count is read before data_file_close, and counting is not used after it.
    int reads = counting->reads;
    data_file_close(&file);
    // The message shows how many reads pieces of a fixed size would need.
    EXPECT_LE(reads, 16) << "pieces of " << XML_CHUNK_SIZE << " bytes would take " << size / XML_CHUNK_SIZE;
    ASSERT_EQ(r.attributes.size(), 1u);
    // The huge value reaches the handler cut to XML_ATTRIBUTE_MAX bytes.
    EXPECT_EQ(r.attributes[0][1], std::string(XML_ATTRIBUTE_MAX, 'v'));
}

TEST(XmlParser, FilesAreReadInChunks) {
    TEMP_DIR dir;
    std::string doc = "<list>\n";
    for (int i = 0; i < 3000; ++i) doc += "  <item n=\"" + std::to_string(i) + "\">" + utf8_of(0xE9) + "</item>\n";
    doc += "</list>\n";
    // More than two chunks, so the parse spans several reads.
    ASSERT_GT(doc.size(), 2u * XML_CHUNK_SIZE);
    ASSERT_TRUE(write_file_bytes(dir.file("big.xml"), std::vector<unsigned char>(doc.begin(), doc.end())));
    FOLDER folder;
    ASSERT_TRUE(folder.set_native(dir.path().c_str()));
    RECORDER r;
    ASSERT_TRUE(r.parse_file(&folder, "big.xml"));
    EXPECT_EQ(r.attributes.size(), 3001u);
    // Index 0 holds the empty list of "list", so index 3000 is the last item, numbered 2999.
    EXPECT_EQ(r.attributes[3000][1], "2999");
    EXPECT_EQ(r.errors, 0);

    RECORDER missing;
    EXPECT_FALSE(missing.parse_file(&folder, "none.xml"));
    // A file that cannot be opened fails the parse without an error report.
    EXPECT_EQ(missing.errors, 0);

    // A file cut short is an error at its end.
    std::string cut = doc.substr(0, doc.size() - 20);
    ASSERT_TRUE(write_file_bytes(dir.file("cut.xml"), std::vector<unsigned char>(cut.begin(), cut.end())));
    RECORDER c;
    EXPECT_FALSE(c.parse_file(&folder, "cut.xml"));
    EXPECT_EQ(c.errors, 1);
}
