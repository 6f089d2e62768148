/*
 * Exercises the translation tables: hashing English texts into 64-bit keys, keeping entries sorted
 * by unsigned key with duplicates refused, looking texts up with the English text as the fallback,
 * parsing LANGUAGE/TRANSLATION documents, and writing tables out and loading them back. A
 * recording parser subclass keeps the first parse error, so the many malformed documents can be
 * checked by their exact message. load_translation is checked through the shared translation_table
 * and the headless message boxes. Documents are either built in memory and handed to parse_text,
 * or written to a temporary folder and loaded by folder and name.
 */
#include "foundation/translation.h"

#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "host/host.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the first error instead of ending the process.
class RECORDING_PARSER : public TRANSLATION_PARSER {
public:
    // Only the first error reported is kept; later errors during the same parse only set failed
    // again.
    std::string message, context;
    explicit RECORDING_PARSER(TRANSLATION_TABLE* table) : TRANSLATION_PARSER(table, nullptr) {}
    // Replaces the base error handling: it records the text and context, sets failed and calls
    // stop(), so parsing ends at the first fault and parse_text returns false.
    void error(const char* m, const char* c, INT_S32) override {
        if (message.empty()) {
            message = m;
            context = c;
        }
        failed = 1;
        stop();
    }
};

// Parses body with a fresh recording parser and returns its first error message, or an empty
// string when the document parses. Without a table it fills a local one that is dropped on return,
// so each call starts from an empty table.
std::string first_error(const std::string& body, TRANSLATION_TABLE* table = nullptr) {
    TRANSLATION_TABLE own;
    RECORDING_PARSER p(table ? table : &own);
    // The body is copied so parse_text gets a writable char buffer from a local string.
    std::string doc = body;
    p.parse_text(doc.data(), static_cast<INT_S32>(doc.size()));
    return p.message;
}

// Wraps inner in a named LANGUAGE element, so a case gets past the language-level checks and
// reaches the translation-level ones.
std::string in_language(const std::string& inner) { return "<LANGUAGE name=\"Test\">" + inner + "</LANGUAGE>"; }

// CPU time of the calling thread in seconds; unlike wall time it does not grow while the thread
// waits for other work.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Decimal text of a key, as key_id attributes hold it; the key is cast as signed.
std::string key_text(INT_S64 key) { return std::to_string(static_cast<long long>(key)); }

} // namespace

TEST(Translation, Keys) {
    // The written file below stores these keys as key_id, so a change to the hashing changes every
    // key_id already in translation files.
    EXPECT_EQ(translation_key("abc"), static_cast<INT_S64>(0x636100620003024Eull));
    EXPECT_EQ(translation_key(""), 0);
    EXPECT_EQ(translation_key(nullptr), 0);
    // "a, b": sum 97 + 44*2 + 32*3 + 98*4 = 673; odd positions 44 + 98 = 142;
    // two blanks or punctuation.
    EXPECT_EQ(translation_key("a, b"), static_cast<INT_S64>(0x6261008E020402A1ull));
    // Bytes from 0x80 up are signed in the sums and count as neither.
    EXPECT_EQ(translation_key("\xe9z"), static_cast<INT_S64>(0x7AE9007A000200DDull));
}

TEST(Translation, LookupReturnsTheTextItselfWhenMissing) {
    // Empties the shared table so the first lookups miss whatever earlier tests loaded.
    clear_translation_table();
    const char* text = "Not translated";
    bool found = true;
    // A miss returns the very pointer passed in, not a copy, and sets found to false.
    EXPECT_EQ(translate(text, &found), text);
    EXPECT_FALSE(found);
    // A null text gives an empty string rather than null.
    EXPECT_STREQ(translate(nullptr, &found), "");

    TRANSLATION_TABLE table;
    for (const char* english : {"zeta", "Alpha", "mid", "\xff\xff"}) {
        TRANSLATION_ENTRY* e = new TRANSLATION_ENTRY;
        e->key = translation_key(english);
        e->text = text_copy((std::string("T:") + english).c_str());
        // Each entry is heap-allocated and handed to the table; add_translation_entry returns true
        // when its key is new.
        ASSERT_TRUE(add_translation_entry(&table, e));
    }
    // A stack entry with a key already present; it is refused, so the table never holds this
    // object.
    TRANSLATION_ENTRY dup;
    dup.key = translation_key("mid");
    EXPECT_FALSE(add_translation_entry(&table, &dup));
    // Sorted as unsigned numbers (the 0xFF text has the highest key).
    for (INT_S32 i = 1; i < table.entries.count; ++i)
        EXPECT_LT(static_cast<INT_U64>(static_cast<TRANSLATION_ENTRY*>(table.entries.items[i - 1])->key),
                  static_cast<INT_U64>(static_cast<TRANSLATION_ENTRY*>(table.entries.items[i])->key));
    // translate_in searches the given table instead of the shared one; a hit returns the stored
    // text and sets found.
    EXPECT_STREQ(translate_in(&table, "Alpha", &found), "T:Alpha");
    EXPECT_TRUE(found);
    // The entry with the highest unsigned key is still found, so the search follows the same
    // unsigned order as the sorting.
    EXPECT_STREQ(translate_in(&table, "\xff\xff", &found), "T:\xff\xff");
    // A miss in a private table also falls back to the English text itself.
    EXPECT_STREQ(translate_in(&table, "beta", &found), "beta");
    EXPECT_FALSE(found);
}

TEST(Translation, ReadsKeysFromIdsAndKeyStrings) {
    TRANSLATION_TABLE table;
    // Tag and attribute names come in mixed case and are all accepted. The first entry has only
    // key_id, the second key_id and a KEY_STRING that agree, the third only KEY_STRING plus a
    // comment and a location.
    std::string doc = "<language NAME=\"Fran&#231;ais\" author=\"A &amp; B\" comment=\"c\">"
                      "<translation key_id=\"" + key_text(translation_key("Yes")) + "\"><string>Oui</string></translation>"
                      "<TRANSLATION key_id=\"" + key_text(translation_key("No")) + "\">"
                      "<KEY_STRING>No</KEY_STRING><STRING>Non</STRING></TRANSLATION>"
                      "<TRANSLATION><COMMENT>a &lt;note&gt;</COMMENT><KEY_LOCATION file=\"main.cpp\" line=\"42\"/>"
                      "<KEY_STRING>Fish &amp;amp; chips</KEY_STRING><STRING>Poisson &amp;amp; frites &#8364;</STRING></TRANSLATION>"
                      "</language>";
    RECORDING_PARSER p(&table);
    // When parsing fails, the streamed message shows the recorded error.
    ASSERT_TRUE(p.parse_text(doc.data(), static_cast<INT_S32>(doc.size()))) << p.message;
    // &#231; becomes the single byte 0xE7 (231); in the third entry &#8364; does not fit a byte
    // and is kept as \x01,20AC\x01, 20AC being 8364 in hex.
    EXPECT_STREQ(table.language_name, "Fran\xe7" "ais");
    EXPECT_STREQ(table.author, "A & B");
    // Three entries: a KEY_STRING next to a key_id does not add a second one.
    ASSERT_EQ(table.entries.count, 3);
    EXPECT_STREQ(translate_in(&table, "Yes"), "Oui");
    EXPECT_STREQ(translate_in(&table, "No"), "Non");
    // Key string and text are unescaped once more after the XML layer.
    EXPECT_STREQ(translate_in(&table, "Fish & chips"), "Poisson & frites \x01,20AC\x01");
    // The key is the hash of the fully unescaped English text, so that text finds the entry; its
    // notes hold what the COMMENT, KEY_LOCATION and KEY_STRING tags gave.
    TRANSLATION_ENTRY* e = find_translation(&table, translation_key("Fish & chips"));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->notes, nullptr);
    EXPECT_STREQ(e->notes->comment, "a <note>");
    EXPECT_STREQ(e->notes->key_file, "main.cpp");
    // The line attribute is read as a number.
    EXPECT_EQ(e->notes->key_line, 42);
    EXPECT_STREQ(e->notes->key_string, "Fish & chips");
}

TEST(Translation, StructuralErrors) {
    // Decimal key of "Yes", for key_id cases that must mismatch or clash with a KEY_STRING.
    std::string yes = key_text(translation_key("Yes"));
    // Each document with the exact first message the parser reports for it; the texts must match
    // byte for byte.
    struct {
        std::string doc;
        const char* message;
    } cases[] = {
        {"<LANGUAGE name=\"a\"><LANGUAGE name=\"b\"/></LANGUAGE>", "Two language tags found"},
        {"<LANGUAGE name=\"\"></LANGUAGE>", "Language has no name"},
        {"<LANGUAGE></LANGUAGE>", "Language has no name"},
        {"<TRANSLATION/>", "Language tag not found"},
        {in_language("<TRANSLATION><TRANSLATION/></TRANSLATION>"),
         "Translation tag found inside another translation tag"},
        {in_language("<COMMENT/>"), "Comment tag found outside a translation tag"},
        {in_language("<KEY_STRING/>"), "key_string tag found outside a translation tag"},
        {in_language("<KEY_LOCATION/>"), "key_lcoation tag found outside a translation tag"},
        {in_language("<STRING/>"), "string tag found outside a translation tag"},
        {in_language("<TRANSLATION><STRING><COMMENT/></STRING></TRANSLATION>"), "Main tag already open"},
        {in_language("<TRANSLATION><COMMENT><KEY_LOCATION/></COMMENT></TRANSLATION>"), "Main tag already open"},
        {in_language("<TRANSLATION><COMMENT/><COMMENT/></TRANSLATION>"), "Comment already found for this translation"},
        {in_language("<TRANSLATION><KEY_STRING/><KEY_STRING/></TRANSLATION>"),
         "key_string already found for this translation"},
        {in_language("<TRANSLATION><KEY_LOCATION/><KEY_LOCATION/></TRANSLATION>"),
         "key_location already found for this translation"},
        {in_language("<TRANSLATION><STRING/><STRING/></TRANSLATION>"), "string already found for this translation"},
        {in_language("<TRANSLATION><BOLD/></TRANSLATION>"), "Unknown tag found"},
        {in_language("<TRANSLATION key_id=\"" + yes + "\"><KEY_STRING>No</KEY_STRING><STRING>x</STRING></TRANSLATION>"),
         "Key ID does not match key string"},
        {in_language("<TRANSLATION><STRING>x</STRING></TRANSLATION>"), "No key string or key id found"},
        {in_language("<TRANSLATION key_id=\"5\"></TRANSLATION>"), "Translation entry without a string"},
        {in_language("<TRANSLATION><KEY_STRING>Yes</KEY_STRING><STRING>1</STRING></TRANSLATION>"
                     "<TRANSLATION key_id=\"" + yes + "\"><STRING>2</STRING></TRANSLATION>"),
         "translation key id already in use"},
    };
    // Each case goes through first_error with its own local table, so earlier cases leave no
    // entries behind.
    for (const auto& c : cases) EXPECT_EQ(first_error(c.doc), c.message) << c.doc;

    TRANSLATION_TABLE table;
    RECORDING_PARSER p(&table);
    // Unknown is not a known tag; the context reported is the tag's name as written in the
    // document.
    std::string doc = in_language("<TRANSLATION><Unknown/></TRANSLATION>");
    // parse_text returns false once the error has stopped it.
    EXPECT_FALSE(p.parse_text(doc.data(), static_cast<INT_S32>(doc.size())));
    EXPECT_EQ(p.context, "Unknown");
    EXPECT_TRUE(p.failed);
    // A cut document is an error too.
    EXPECT_EQ(first_error("<LANGUAGE name=\"x\"><TRANSLATION key_id=\"1\"><STRING>a</STRING>"), "no element found");
}

TEST(Translation, WrittenFilesReadBack) {
    TEMP_DIR dir;
    FOLDER folder;
    ASSERT_TRUE(folder.set_native(dir.path().c_str()));

    TRANSLATION_TABLE table;
    // Quotes and angle brackets in the attributes must be escaped on write and restored on read.
    table.language_name = text_copy("Deutsch \"DE\"");
    table.author = text_copy("Anna <a@b>");
    table.comment = text_copy("");
    // Rows cover an entry without notes, notes whose texts need escaping, notes with an empty
    // comment and file, and a null text that is replaced by a 3000-character one.
    struct {
        const char* english;
        const char* text;
        const char* comment;
        const char* file;
        INT_S32 line;
    } rows[] = {{"Cancel", "Abbrechen", nullptr, nullptr, 0},
                {"a < b", "a < b & \"c\" 'd' 100%", "compare", "cmp.cpp", 7},
                {"Size", "Gr\xf6\xdf" "e \x01,4E2D\x01", "", "", 0},
                {"Long", nullptr, nullptr, nullptr, 0}};
    // Used for the row whose text is null, so a text of 3000 characters must survive the round
    // trip.
    std::string long_text(3000, 'L');
    for (const auto& r : rows) {
        TRANSLATION_ENTRY* e = new TRANSLATION_ENTRY;
        e->key = translation_key(r.english);
        e->text = text_copy(r.text ? r.text : long_text.c_str());
        // Only rows with a comment get notes; the key string, file and line are stored with them.
        if (r.comment) {
            make_translation_notes(&e->notes);
            e->notes->comment = text_copy(r.comment);
            e->notes->key_string = text_copy(r.english);
            e->notes->key_file = text_copy(r.file);
            e->notes->key_line = r.line;
        }
        ASSERT_TRUE(add_translation_entry(&table, e));
    }
    ASSERT_TRUE(write_translation_table(&table, &folder, "de.xml"));

    TRANSLATION_TABLE back;
    // Loads into a fresh table, so every entry compared below came from the file.
    ASSERT_TRUE(load_translation_table(&back, &folder, "de.xml"));
    EXPECT_STREQ(back.language_name, "Deutsch \"DE\"");
    EXPECT_STREQ(back.author, "Anna <a@b>");
    ASSERT_EQ(back.entries.count, table.entries.count);
    // Both tables are sorted by key, so entries at the same index should match.
    for (INT_S32 i = 0; i < table.entries.count; ++i) {
        auto* a = static_cast<TRANSLATION_ENTRY*>(table.entries.items[i]);
        auto* b = static_cast<TRANSLATION_ENTRY*>(back.entries.items[i]);
        EXPECT_EQ(a->key, b->key);
        EXPECT_STREQ(a->text, b->text);
        // An entry written without notes must come back without them, and an entry with notes must
        // keep them.
        ASSERT_EQ(a->notes == nullptr, b->notes == nullptr);
        if (!a->notes) continue;
        EXPECT_STREQ(a->notes->key_string, b->notes->key_string);
        // The comment, file and line are compared only when non-empty, so an empty comment or
        // location may be left out on write.
        if (*a->notes->comment) {
            EXPECT_STREQ(a->notes->comment, b->notes->comment);
        }
        if (*a->notes->key_file) {
            EXPECT_STREQ(a->notes->key_file, b->notes->key_file);
            EXPECT_EQ(a->notes->key_line, b->notes->key_line);
        }
    }
    // get_language_name reads the name from a file without filling a table.
    EXPECT_STREQ(get_language_name(&folder, "de.xml"), "Deutsch \"DE\"");
    // With no table given and no such file, the name is an empty string rather than null.
    EXPECT_STREQ(get_table_language_name(nullptr, &folder, "missing.xml"), "");
    // Only the head is read for the name: a file cut short after it still
    // gives the name.
    std::string head = "<LANGUAGE name=\"Cut\"><TRANSLATION key_id=\"1\"><STRING>a";
    ASSERT_TRUE(write_file_bytes(dir.file("cut.xml"), std::vector<unsigned char>(head.begin(), head.end())));
    EXPECT_STREQ(get_language_name(&folder, "cut.xml"), "Cut");
    // A folder whose path does not exist: writing into it must fail.
    FOLDER missing(dir.file("no/such/folder").c_str());
    EXPECT_FALSE(write_translation_table(&table, &missing, "x.xml"));

    // The file byte for byte for one small entry.
    TRANSLATION_TABLE small;
    // The expected bytes fix the layout: CRLF line ends, tab indents, empty author and comment
    // attributes, the key in signed decimal, and the order COMMENT, KEY_LOCATION, KEY_STRING,
    // STRING with the text escaped.
    small.language_name = text_copy("X");
    TRANSLATION_ENTRY* e = new TRANSLATION_ENTRY;
    e->key = translation_key("abc");
    e->text = text_copy("<x>");
    make_translation_notes(&e->notes);
    e->notes->comment = text_copy("c");
    e->notes->key_string = text_copy("abc");
    e->notes->key_file = text_copy("f.cpp");
    e->notes->key_line = 3;
    add_translation_entry(&small, e);
    ASSERT_TRUE(write_translation_table(&small, &folder, "small.xml"));
    // 7161005303402791502 is translation_key("abc") in decimal, the 0x636100620003024E checked in
    // the Keys test.
    EXPECT_EQ(read_file_text(dir.file("small.xml")),
              "<LANGUAGE name=\"X\" author=\"\" comment=\"\">\r\n\r\n"
              "\t<TRANSLATION key_id=\"7161005303402791502\">\r\n"
              "\t\t<COMMENT>c</COMMENT>\r\n"
              "\t\t<KEY_LOCATION file=\"f.cpp\" line=\"3\"/>\r\n"
              "\t\t<KEY_STRING>abc</KEY_STRING>\r\n"
              "\t\t<STRING>&lt;x&gt;</STRING>\r\n"
              "\t</TRANSLATION>\r\n\r\n"
              "</LANGUAGE>\r\n");
}

TEST(Translation, LoadingTheSharedTable) {
    TEMP_DIR dir;
    FOLDER folder;
    ASSERT_TRUE(folder.set_native(dir.path().c_str()));
    std::string doc = in_language("<TRANSLATION><KEY_STRING>Open</KEY_STRING><STRING>Ouvrir</STRING></TRANSLATION>");
    ASSERT_TRUE(write_file_bytes(dir.file("fr.xml"), std::vector<unsigned char>(doc.begin(), doc.end())));
    // load_translation fills the shared translation_table that translate() reads.
    ASSERT_TRUE(load_translation(&folder, "fr.xml"));
    bool found = false;
    EXPECT_STREQ(translate("Open", &found), "Ouvrir");
    EXPECT_TRUE(found);
    // A file that cannot be opened leaves the table empty.
    EXPECT_FALSE(load_translation(&folder, "none.xml"));
    EXPECT_EQ(translation_table.entries.count, 0);
    EXPECT_STREQ(translate("Open"), "Open");

    // A broken file shows the parsing box and fails; nothing of it stays,
    // not even the entries before the fault.
    ASSERT_TRUE(load_translation(&folder, "fr.xml"));
    std::string bad = in_language("<TRANSLATION><KEY_STRING>Open</KEY_STRING><STRING>Ouvrir</STRING></TRANSLATION>"
                                  "<TRANSLATION><STRING>x</STRING></TRANSLATION>");
    ASSERT_TRUE(write_file_bytes(dir.file("bad.xml"), std::vector<unsigned char>(bad.begin(), bad.end())));
    // Clears recorded boxes so the count below sees only the box of this load.
    headless_clear_boxes();
    // The failure also writes to stderr; capturing keeps it out of the test output, and the
    // captured text is thrown away.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_translation(&folder, "bad.xml"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(translation_table.entries.count, 0);
    ASSERT_EQ(headless_box_count(), 1);
    // The box text is the title, a bar, then the error with its line and, after a blank line, the
    // tag name the parser gave as context.
    EXPECT_STREQ(headless_box(0), "XML parsing error|No key string or key id found at line 1 \n\nTRANSLATION");
    headless_clear_boxes();
}

// Entities that expand to megabytes of one text: each piece is appended at
// the kept end of the text, so the file reads in moments, not minutes.
TEST(Translation, AManyPieceTextIsAppendedInLinearTime) {
    // Entity a is 16 bytes; each of b to f is twelve references to the entity before it.
    std::string doc = "<!DOCTYPE LANGUAGE [<!ENTITY a \"0123456789abcdef\">";
    const char* names = "abcdef";
    for (int i = 1; i < 6; ++i) {
        std::string ref = std::string("&") + names[i - 1] + ";";
        std::string value;
        for (int k = 0; k < 12; ++k) value += ref;
        doc += std::string("<!ENTITY ") + names[i] + " \"" + value + "\">";
    }
    // f expands to 16 * 12^5 bytes, about 4 MB, in pieces of 16 bytes.
    doc += "]>" + in_language("<TRANSLATION><KEY_STRING>Big</KEY_STRING><STRING>&f;</STRING></TRANSLATION>");
    // The document stays under 1000 bytes although it expands to about 4 MB.
    ASSERT_LT(doc.size(), 1000u);
    TEMP_DIR dir;
    FOLDER folder;
    ASSERT_TRUE(folder.set_native(dir.path().c_str()));
    ASSERT_TRUE(write_file_bytes(dir.file("big.xml"), std::vector<unsigned char>(doc.begin(), doc.end())));
    TRANSLATION_TABLE table;
    // Processor time: a busy machine must not fail the test, and re-measuring
    // the text at every piece takes far longer than this.
    double begin = thread_seconds();
    bool loaded = load_translation_table(&table, &folder, "big.xml");
    // The time is checked before the result, so a slow load is reported even when it also fails.
    EXPECT_LT(thread_seconds() - begin, 6.0);
    ASSERT_TRUE(loaded);
    bool found = false;
    const char* text = translate_in(&table, "Big", &found);
    ASSERT_TRUE(found);
    // 16 × 12^5 = 3,981,312 bytes, all from the expansion of f.
    EXPECT_EQ(strlen(text), 16u * 12 * 12 * 12 * 12 * 12);
    EXPECT_EQ(std::string(text, 20), "0123456789abcdef0123");
    free_translation_table(&table);
}
