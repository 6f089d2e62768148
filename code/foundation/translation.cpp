/*
 * Keeps a table of translated texts sorted by a 64-bit key computed from the English text, and
 * reads and writes that table as an XML language file. translate computes the key with
 * translation_key and binary-searches the table, and add_translation_entry keeps the sort order on
 * insert. TRANSLATION_PARSER receives element and text callbacks from XML_PARSER, builds one entry
 * in current per TRANSLATION element, and hands it to the table when the element closes. Any error
 * sets failed and stops the parse, after which load_translation_table empties the table. Given
 * name_out, the same parser reads only the LANGUAGE name.
 */
#include "foundation/translation.h"

#include "foundation/debug_stream.h"
#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "foundation/text_file.h"
#include "foundation/vexo_string.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

TRANSLATION_TABLE translation_table;

namespace {


// HTML-unescapes an owned text in place.
void unescape(char** text) {
    // The text is decoded through VEXO_STRING and copied back into the same allocation, so the
    // pointer stays the same.
    if (!*text) return;
    VEXO_STRING s(*text);
    s.html_unescape();
    strcpy(*text, s.c_str());  // never longer than before
}

std::string escaped(const char* text) {
    VEXO_STRING s(text ? text : "");
    s.html_escape(false);
    return s.c_str();
}

// Element and attribute names match ignoring ASCII case.
bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// attributes is a null-terminated list of name and value pairs, so the step is 2. The first
// matching name wins, and a missing name gives null.
const char* attribute(const char** attributes, const char* name) {
    for (INT_S32 i = 0; attributes && attributes[i]; i += 2)
        if (same(attributes[i], name)) return attributes[i + 1];
    return nullptr;
}

// Installed as the entries' item_free_callback, so clearing the array deletes each entry.
void free_entry(void* item) { delete static_cast<TRANSLATION_ENTRY*>(item); }

// Frees only the strings; the struct stays allocated, so make_translation_notes can reuse it.
void free_notes(TRANSLATION_NOTES* notes) {
    if (!notes) return;
    text_free(notes->comment);
    text_free(notes->key_string);
    text_free(notes->key_file);
    notes->comment = notes->key_string = notes->key_file = nullptr;
    notes->key_line = 0;
}

// Index of the first entry whose key is not below key (unsigned order).
INT_S32 lower_bound(const TRANSLATION_TABLE* table, INT_U64 key) {
    // Keys are compared as unsigned, so a key with bit 63 set sorts after all others. With keys 3,
    // 7 and 9, key 7 gives index 1, key 8 gives 2, and key 10 gives 3, the count.
    INT_S32 low = 0, high = table->entries.count;
    while (low < high) {
        INT_S32 mid = low + (high - low) / 2;
        INT_U64 k = static_cast<INT_U64>(static_cast<TRANSLATION_ENTRY*>(table->entries.items[mid])->key);
        if (k < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace

TRANSLATION_ENTRY::TRANSLATION_ENTRY() : key(0), text(nullptr), notes(nullptr) {}

// The entry owns both its text and its notes, so both are released here.
TRANSLATION_ENTRY::~TRANSLATION_ENTRY() {
    text_free(text);
    free_notes(notes);
    delete notes;
}

// Installing the callback is what lets entries.clear delete the entries.
TRANSLATION_TABLE::TRANSLATION_TABLE() : language_name(nullptr), author(nullptr), comment(nullptr) {
    entries.item_free_callback = free_entry;
}

TRANSLATION_TABLE::~TRANSLATION_TABLE() { free_translation_table(this); }

// Leaves the table empty but reusable. The pointers are reset so that a later free or load does
// not free them twice.
void free_translation_table(TRANSLATION_TABLE* table) {
    if (!table) return;
    table->entries.clear();
    text_free(table->language_name);
    text_free(table->author);
    text_free(table->comment);
    table->language_name = table->author = table->comment = nullptr;
}

void clear_translation_table() { free_translation_table(&translation_table); }

TRANSLATION_NOTES* make_translation_notes(TRANSLATION_NOTES** notes) {
    if (!notes) return nullptr;
    if (*notes) {
        free_notes(*notes);
        return *notes;
    }
    *notes = new (std::nothrow) TRANSLATION_NOTES{nullptr, nullptr, nullptr, 0};
    return *notes;
}

// Accumulates in 32-bit unsigned arithmetic and keeps only the low bits each field has room for.
// For "Ok" (79, 107): weighted is 79 + 214 = 0x125, the length is 2, blanks is 0, odd is 0x6B, the
// first byte is 0x4F and the last 0x6B, giving 0x6B4F006B00020125.
INT_S64 translation_key(const char* text) {
    if (!text || !*text) return 0;
    INT_U32 weighted = 0, odd = 0, blanks = 0;
    size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i) {
        // Bytes are read as signed, so 0xE9 counts as -23 in both sums. The product is formed in
        // 64 bits and then wrapped to 32.
        INT_S32 s = static_cast<INT_S8>(text[i]);
        weighted += static_cast<INT_U32>(s * static_cast<INT_S64>(i + 1));
        if (i & 1) odd += static_cast<INT_U32>(s);
        // Bytes from 0x80 up count as neither (the C locale's view).
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 && (isspace(c) || ispunct(c))) blanks++;
    }
    INT_U64 key = (weighted & 0xFFFFu) | static_cast<INT_U64>(length & 0xFF) << 16 |
                  static_cast<INT_U64>(blanks & 0xFF) << 24 | static_cast<INT_U64>(odd & 0xFFFFu) << 32 |
                  static_cast<INT_U64>(static_cast<unsigned char>(text[0])) << 48 |
                  static_cast<INT_U64>(static_cast<unsigned char>(text[length - 1])) << 56;
    return static_cast<INT_S64>(key);
}

// A lower-bound search: the entry at that index is the match only when its key is equal, while an
// index past the end or a larger key means absent.
TRANSLATION_ENTRY* find_translation(const TRANSLATION_TABLE* table, INT_S64 key) {
    if (!table) return nullptr;
    INT_S32 at = lower_bound(table, static_cast<INT_U64>(key));
    if (at >= table->entries.count) return nullptr;
    TRANSLATION_ENTRY* e = static_cast<TRANSLATION_ENTRY*>(table->entries.items[at]);
    return e->key == key ? e : nullptr;
}

// Appends to grow the array by one, then shifts the tail up a slot and stores the entry at its
// sorted index. With keys 3 and 9 plus 7, lower_bound gives 1, append makes [3, 9, 7], and the
// shift and store give [3, 7, 9]. On false, the caller still owns the entry.
bool add_translation_entry(TRANSLATION_TABLE* table, TRANSLATION_ENTRY* entry) {
    if (!table || !entry || find_translation(table, entry->key)) return false;
    INT_S32 at = lower_bound(table, static_cast<INT_U64>(entry->key));
    PTRARRAY& a = table->entries;
    if (!a.append(entry)) return false;
    memmove(&a.items[at + 1], &a.items[at], static_cast<size_t>(a.count - 1 - at) * sizeof(void*));
    a.items[at] = entry;
    return true;
}

// An entry without text counts as not found, so the original text comes back.
const char* translate_in(const TRANSLATION_TABLE* table, const char* text, bool* found) {
    if (found) *found = false;
    if (!text) return "";
    TRANSLATION_ENTRY* e = find_translation(table, translation_key(text));
    if (!e || !e->text) return text;
    if (found) *found = true;
    return e->text;
}

const char* translate(const char* text, bool* found) { return translate_in(&translation_table, text, found); }

// ---- reading ----------------------------------------------------------------

TRANSLATION_PARSER::TRANSLATION_PARSER(TRANSLATION_TABLE* into, char* language_name_out)
    : failed(0), flags(0), table(into), current(nullptr), name_out(language_name_out), language_seen(0), open_field(nullptr) {}

TRANSLATION_PARSER::~TRANSLATION_PARSER() { delete current; }

// With failed set, every later callback returns at once, and stop halts the XML parse.
// load_translation_table then checks failed.
void TRANSLATION_PARSER::error(const char* message, const char* context, INT_S32 line) {
    failed = 1;
    stop();
    XML_PARSER::error(message, context, line);
}

bool TRANSLATION_PARSER::fail(const char* message, const char* context) {
    error(message, context, current_line());
    return false;
}

// Enforces the file's structure. There is one LANGUAGE, first. TRANSLATION elements do not nest.
// COMMENT, KEY_STRING and STRING appear only inside a TRANSLATION, with no other text element
// open, and each at most once per entry. KEY_LOCATION carries its data in attributes only.
void TRANSLATION_PARSER::start_element(const char* tag, const char** attributes) {
    if (failed) return;
    const INT_U16 text_open = TRANSLATION_IN_COMMENT | TRANSLATION_IN_KEY_STRING | TRANSLATION_IN_STRING;
    if (same(tag, "LANGUAGE")) {
        if (language_seen) {
            fail("Two language tags found", tag);
            return;
        }
        language_seen = 1;
        flags |= TRANSLATION_IN_LANGUAGE;
        const char* name = attribute(attributes, "name");
        if (name_out) {
            // The name is all that is wanted: the rest of the file is not read.
            snprintf(name_out, 512, "%s", name ? name : "");
            stop();
            return;
        }
        // Freeing first keeps any earlier strings from leaking when they are replaced.
        text_free(table->language_name);
        text_free(table->author);
        text_free(table->comment);
        const char* author = attribute(attributes, "author");
        const char* comment = attribute(attributes, "comment");
        table->language_name = text_copy(name ? name : "");
        table->author = text_copy(author ? author : "");
        table->comment = text_copy(comment ? comment : "");
        // The strings are stored before the check, so a failed load still frees them through
        // free_translation_table.
        if (!name || !*name) fail("Language has no name", tag);
        return;
    }
    if (name_out) return;
    if (!(flags & TRANSLATION_IN_LANGUAGE)) {
        fail("Language tag not found", tag);
        return;
    }
    if (same(tag, "TRANSLATION")) {
        if (current) {
            fail("Translation tag found inside another translation tag", tag);
            return;
        }
        // current is the entry being built. The parser owns it until end_translation hands it to
        // the table, and the destructor deletes it if the parse ends first.
        current = new (std::nothrow) TRANSLATION_ENTRY;
        if (!current) {
            fail("Unable to allocate memory for string", tag);
            return;
        }
        if (const char* id = attribute(attributes, "key_id")) {
            // Decimal and possibly negative, as write_translation_table writes it; text that is
            // not a number gives 0.
            current->key = strtoll(id, nullptr, 10);
            flags |= TRANSLATION_HAS_KEY_ID;
        }
        return;
    }
    bool comment = same(tag, "COMMENT");
    if (comment || same(tag, "KEY_STRING")) {
        if (!current) {
            fail(comment ? "Comment tag found outside a translation tag" : "key_string tag found outside a translation tag",
                 tag);
            return;
        }
        if (flags & text_open) {
            fail("Main tag already open", tag);
            return;
        }
        if (!current->notes && !make_translation_notes(&current->notes)) {
            fail("Unable to create optional data", tag);
            return;
        }
        // A null slot means the field has not been seen yet, so a second COMMENT or KEY_STRING in
        // one entry fails.
        char** slot = comment ? &current->notes->comment : &current->notes->key_string;
        if (*slot) {
            fail(comment ? "Comment already found for this translation" : "key_string already found for this translation",
                 tag);
            return;
        }
        *slot = text_copy("");
        start_open_text(slot);
        flags |= comment ? TRANSLATION_IN_COMMENT : TRANSLATION_IN_KEY_STRING;
        return;
    }
    if (same(tag, "KEY_LOCATION")) {
        if (!current) {
            fail("key_lcoation tag found outside a translation tag", tag);
            return;
        }
        if (flags & text_open) {
            fail("Main tag already open", tag);
            return;
        }
        if (!current->notes && !make_translation_notes(&current->notes)) {
            fail("Unable to create optional data", tag);
            return;
        }
        if (current->notes->key_file) {
            fail("key_location already found for this translation", tag);
            return;
        }
        const char* file = attribute(attributes, "file");
        current->notes->key_file = text_copy(file ? file : "");
        const char* line = attribute(attributes, "line");
        // A missing line attribute gives 0.
        current->notes->key_line = line ? static_cast<INT_S32>(strtol(line, nullptr, 10)) : 0;
        return;
    }
    if (same(tag, "STRING")) {
        if (!current) {
            fail("string tag found outside a translation tag", tag);
            return;
        }
        if (flags & text_open) {
            fail("Main tag already open", tag);
            return;
        }
        if (current->text) {
            fail("string already found for this translation", tag);
            return;
        }
        // An empty STRING element still gives the entry a text, so the check in end_translation
        // passes.
        current->text = text_copy("");
        start_open_text(&current->text);
        flags |= TRANSLATION_IN_STRING;
        return;
    }
    fail("Unknown tag found", tag);
}

// The text element just opened starts empty; its pieces gather in open_text
// and land in the field when the element closes.
void TRANSLATION_PARSER::start_open_text(char** field) {
    open_field = field;
    open_text.clear();
}

// The gathered text lands in the field through text_replace in one step. open_field is cleared
// first, so a second call does nothing.
void TRANSLATION_PARSER::end_open_text(const char* what) {
    if (!open_field) return;
    char** field = open_field;
    open_field = nullptr;
    if (!text_replace(field, open_text.c_str())) fail("Unable to allocate memory for string", what);
    open_text.clear();
}

// One element's text may arrive in several pieces, which are appended until the element closes.
// Text outside an open text element, such as whitespace between tags, is dropped.
void TRANSLATION_PARSER::character_data(const char* text, INT_S32 length) {
    if (failed || name_out || !current) return;
    if (!open_field || !(flags & (TRANSLATION_IN_COMMENT | TRANSLATION_IN_KEY_STRING | TRANSLATION_IN_STRING))) return;
    open_text.append(text, static_cast<size_t>(length));
}

// Closing a text element moves its gathered text into the field and clears its flag. End tags not
// named here, such as KEY_LOCATION's, change nothing.
void TRANSLATION_PARSER::end_element(const char* tag) {
    if (failed || name_out) return;
    if (same(tag, "COMMENT")) {
        if (flags & TRANSLATION_IN_COMMENT) end_open_text("Comment String");
        flags &= static_cast<INT_U16>(~TRANSLATION_IN_COMMENT);
    } else if (same(tag, "KEY_STRING")) {
        if (flags & TRANSLATION_IN_KEY_STRING) end_open_text("Key String");
        flags &= static_cast<INT_U16>(~TRANSLATION_IN_KEY_STRING);
    } else if (same(tag, "STRING")) {
        if (flags & TRANSLATION_IN_STRING) end_open_text("String");
        flags &= static_cast<INT_U16>(~TRANSLATION_IN_STRING);
    } else if (same(tag, "LANGUAGE")) {
        // LANGUAGE may close only when no TRANSLATION or text element is still open.
        if (current || (flags & (TRANSLATION_IN_COMMENT | TRANSLATION_IN_KEY_STRING | TRANSLATION_IN_STRING))) {
            fail("Closing language tag whilst another tag is still open", tag);
            return;
        }
        flags &= static_cast<INT_U16>(~TRANSLATION_IN_LANGUAGE);
    } else if (same(tag, "TRANSLATION")) {
        end_translation(tag);
    }
}

// With a key_id, a key string, when present, must hash to that id. Without one, the key is
// computed from the unescaped key string. The text must then exist; it is unescaped, and the entry
// moves into the table, which owns it from then on.
void TRANSLATION_PARSER::end_translation(const char* tag) {
    if (!current) return;
    const char* key_string = current->notes ? current->notes->key_string : nullptr;
    if (flags & TRANSLATION_HAS_KEY_ID) {
        if (key_string && *key_string && translation_key(key_string) != current->key) {
            fail("Key ID does not match key string", tag);
            return;
        }
    } else {
        if (!key_string || !*key_string) {
            fail("No key string or key id found", tag);
            return;
        }
        // Unescaped before hashing, so the key comes from the decoded text.
        unescape(&current->notes->key_string);
        current->key = translation_key(current->notes->key_string);
        if (debug_translation.flags)
            debug_stream_printf(&debug_translation, "New key: %lld made from: \"%s\"\n",
                                static_cast<long long>(current->key), current->notes->key_string);
    }
    if (!current->text) {
        fail("Translation entry without a string", tag);
        return;
    }
    unescape(&current->text);
    // A duplicate key fails the whole load instead of replacing the earlier entry.
    if (find_translation(table, current->key)) {
        fail("translation key id already in use", tag);
        return;
    }
    if (!add_translation_entry(table, current)) {
        fail("Unable to allocate memory for string", tag);
        return;
    }
    // The table owns the entry now. Clearing current keeps the destructor from deleting it, and
    // clearing the key_id flag keeps the next entry from inheriting it.
    current = nullptr;
    flags &= static_cast<INT_U16>(~TRANSLATION_HAS_KEY_ID);
}

bool load_translation_table(TRANSLATION_TABLE* table, const FOLDER* folder, const char* name) {
    if (!table) return false;
    // The table is emptied first, so entries from a previous load never mix with the new file.
    free_translation_table(table);
    TRANSLATION_PARSER parser(table, nullptr);
    // Both parse_file's result and failed are checked, so an error from either the reader or the
    // callbacks rejects the file.
    if (parser.parse_file(folder, name) && !parser.failed) return true;
    // A language file loads whole or not at all.
    free_translation_table(table);
    return false;
}

bool load_translation(const FOLDER* folder, const char* name) {
    return load_translation_table(&translation_table, folder, name);
}

// Parses with name_out set and a throwaway table, so only the LANGUAGE name is read. The static
// buffer is overwritten by the next call, and stays "" when the file has no LANGUAGE element or
// cannot be read.
const char* get_language_name(const FOLDER* folder, const char* name) {
    static char language_name[512];
    language_name[0] = 0;
    TRANSLATION_TABLE unused;
    TRANSLATION_PARSER parser(&unused, language_name);
    parser.parse_file(folder, name);  // stops once the name is read
    return language_name;
}

const char* get_table_language_name(const TRANSLATION_TABLE*, const FOLDER* folder, const char* name) {
    return get_language_name(folder, name);
}

// ---- writing ----------------------------------------------------------------

bool write_translation_table(const TRANSLATION_TABLE* table, const FOLDER* folder, const char* name) {
    // Writes entries in table order, always with their key_id, so reading back needs no key
    // string; optional elements appear only when not empty. Once ok is false, no further lines are
    // written, but the file is still closed.
    if (!table) return false;
    TEXT_FILE* file = text_file_open(folder, name, TEXT_FILE_WRITE, false);
    if (!file) return false;
    // Lines are composed whole: a long text is never cut to a buffer.
    auto line = [&](const std::string& text) { return file->write_string(text.c_str()); };
    bool ok = line("<LANGUAGE name=\"" + escaped(table->language_name) + "\" author=\"" + escaped(table->author) +
                   "\" comment=\"" + escaped(table->comment) + "\">\n\n");
    for (INT_S32 i = 0; ok && i < table->entries.count; ++i) {
        const TRANSLATION_ENTRY* e = static_cast<const TRANSLATION_ENTRY*>(table->entries.items[i]);
        const TRANSLATION_NOTES* n = e->notes;
        // The key is written as signed decimal, which strtoll reads back unchanged.
        ok = line("\t<TRANSLATION key_id=\"" + std::to_string(static_cast<long long>(e->key)) + "\">\n");
        if (ok && n && n->comment && *n->comment) ok = line("\t\t<COMMENT>" + escaped(n->comment) + "</COMMENT>\n");
        if (ok && n && n->key_file && *n->key_file)
            ok = line("\t\t<KEY_LOCATION file=\"" + escaped(n->key_file) + "\" line=\"" + std::to_string(n->key_line) +
                      "\"/>\n");
        if (ok && n && n->key_string && *n->key_string)
            ok = line("\t\t<KEY_STRING>" + escaped(n->key_string) + "</KEY_STRING>\n");
        if (ok) ok = line("\t\t<STRING>" + escaped(e->text) + "</STRING>\n\t</TRANSLATION>\n\n");
    }
    if (ok) ok = line("</LANGUAGE>\n");
    if (!file->close()) ok = false;
    text_file_close(&file);
    return ok;
}
