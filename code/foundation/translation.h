// Translation tables: user-interface texts are looked up by a 64-bit key
// made from the English text, and the text itself comes back when there is
// no entry. Tables are read from and written to language files:
//
//   <LANGUAGE name="%s" author="%s" comment="%s">
//
//   	<TRANSLATION key_id="%lld">
//   		<COMMENT>%s</COMMENT>                      (only when not empty)
//   		<KEY_LOCATION file="%s" line="%ld"/>       (only with a file)
//   		<KEY_STRING>%s</KEY_STRING>                (only when not empty)
//   		<STRING>%s</STRING>
//   	</TRANSLATION>
//
//   </LANGUAGE>
//
// UTF-8; element and attribute names match ignoring case; texts and values
// are HTML-escaped when written, and key strings read without a key_id and
// translation texts are unescaped once more after reading.
#ifndef VEXO_TRANSLATION_H
#define VEXO_TRANSLATION_H

#include "common/vexo_types.h"

#include <cstddef>
#include <string>
#include "foundation/ptrarray.h"
#include "foundation/xml_parser.h"

class FOLDER;

// Notes for translators; strings owned (malloc), null when absent.
struct TRANSLATION_NOTES {
    char* comment;
    char* key_string;
    char* key_file;
    INT_S32 key_line;
};

struct TRANSLATION_ENTRY {
    INT_S64 key;
    // The translation in the internal form; owned.
    char* text;
    TRANSLATION_NOTES* notes;

    TRANSLATION_ENTRY();
    ~TRANSLATION_ENTRY();
    TRANSLATION_ENTRY(const TRANSLATION_ENTRY&) = delete;
    TRANSLATION_ENTRY& operator=(const TRANSLATION_ENTRY&) = delete;
};

struct TRANSLATION_TABLE {
    // Owned entries sorted by key as an unsigned 64-bit number, keys unique.
    PTRARRAY entries;
    char* language_name;
    char* author;
    char* comment;

    TRANSLATION_TABLE();
    ~TRANSLATION_TABLE();
    TRANSLATION_TABLE(const TRANSLATION_TABLE&) = delete;
    TRANSLATION_TABLE& operator=(const TRANSLATION_TABLE&) = delete;
};

// The table translate uses; empty until load_translation.
extern TRANSLATION_TABLE translation_table;

// TRANSLATION_PARSER::flags
enum TRANSLATION_PARSER_FLAGS : INT_U16 {
    TRANSLATION_IN_LANGUAGE = 0x01,
    TRANSLATION_HAS_KEY_ID = 0x02,
    TRANSLATION_IN_COMMENT = 0x04,
    TRANSLATION_IN_KEY_STRING = 0x08,
    TRANSLATION_IN_STRING = 0x10,
};

class TRANSLATION_PARSER : public XML_PARSER {
public:
    INT_U8 failed;
    INT_U16 flags;
    TRANSLATION_TABLE* table;
    TRANSLATION_ENTRY* current;
    // When set, only the language's name is copied here (at least 512
    // bytes) and everything else is ignored.
    char* name_out;

    TRANSLATION_PARSER(TRANSLATION_TABLE* into, char* language_name_out);
    ~TRANSLATION_PARSER() override;

    void start_element(const char* tag, const char** attributes) override;
    void end_element(const char* tag) override;
    void character_data(const char* text, INT_S32 length) override;
    // Sets failed, stops the parse and reports through XML_PARSER::error.
    void error(const char* message, const char* context, INT_S32 line) override;

private:
    INT_U8 language_seen;
    // The open COMMENT, KEY_STRING or STRING field and the text gathered
    // for it so far.
    char** open_field;
    std::string open_text;
    void start_open_text(char** field);
    void end_open_text(const char* what);
    bool fail(const char* message, const char* context);
    void end_translation(const char* tag);
};

// The translation of text from translation_table, or text itself; a null
// text gives "". found (when given) tells whether an entry was found.
const char* translate(const char* text, bool* found = nullptr);
const char* translate_in(const TRANSLATION_TABLE* table, const char* text, bool* found = nullptr);
// Bits 0-15 the sum of s[i] x (i + 1), 16-23 the length, 24-31 the count of
// blanks and punctuation, 32-47 the sum of s[i] at odd i, 48-55 the first
// byte, 56-63 the last (s[i] signed bytes); 0 for null or "".
INT_S64 translation_key(const char* text);
// The entry with the key, or null.
TRANSLATION_ENTRY* find_translation(const TRANSLATION_TABLE* table, INT_S64 key);

// Empties the table and reads the language file into it; false, with the
// table left empty, when the file cannot be opened or is not a whole and
// valid language file.
bool load_translation(const FOLDER* folder, const char* name);
bool load_translation_table(TRANSLATION_TABLE* table, const FOLDER* folder, const char* name);
// The LANGUAGE element's name attribute (static buffer; "" when none).
const char* get_language_name(const FOLDER* folder, const char* name);
const char* get_table_language_name(const TRANSLATION_TABLE* table, const FOLDER* folder, const char* name);
// False when the file cannot be created or written.
bool write_translation_table(const TRANSLATION_TABLE* table, const FOLDER* folder, const char* name);
void clear_translation_table();
void free_translation_table(TRANSLATION_TABLE* table);
// New empty notes when *notes is null, otherwise its strings freed.
TRANSLATION_NOTES* make_translation_notes(TRANSLATION_NOTES** notes);
// Adds an entry (owned from then on) at its place; false when its key is
// taken.
bool add_translation_entry(TRANSLATION_TABLE* table, TRANSLATION_ENTRY* entry);

#endif
