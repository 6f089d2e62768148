// The event-driven XML reader over expat. Derived classes receive element
// starts and ends, character data and errors, with text already turned from
// UTF-8 into the system's 8-bit form (characters from 0x100 up as
// WIDE_CHAR_ESCAPE runs, text_file.h).
//
// The parser is told where the document ends: a document cut short or
// malformed is an error, never a partial success. One parser reads one
// document.
#ifndef VEXO_XML_PARSER_H
#define VEXO_XML_PARSER_H

#include "common/vexo_types.h"
#include "foundation/vexo_string.h"

#include <expat.h>

class DATA_FILE;
class FOLDER;

// Attribute values converted for start_element: the first this many, each
// cut to XML_ATTRIBUTE_MAX characters.
const INT_S32 XML_CONVERTED_ATTRIBUTES = 19;
const INT_S32 XML_ATTRIBUTE_MAX = 511;
const INT_S32 XML_CHUNK_SIZE = 32768;
// Pieces of a file grow from XML_CHUNK_SIZE with what was fed, up to this.
const INT_S32 XML_LARGEST_CHUNK = 256 * 1024 * 1024;

class XML_PARSER {
public:
    // Null when it could not be made; every parse then fails.
    XML_Parser parser;
    // Set once the parse has been stopped (an error); later events are
    // dropped.
    INT_U8 stopped;

    XML_PARSER();
    virtual ~XML_PARSER();
    XML_PARSER(const XML_PARSER&) = delete;
    XML_PARSER& operator=(const XML_PARSER&) = delete;

    // attributes: name, value, ..., null. Tag and names are UTF-8 as
    // delivered; values as described above. Empty here.
    virtual void start_element(const char* tag, const char** attributes);
    virtual void end_element(const char* tag);
    // The text is valid only until the next event.
    virtual void character_data(const char* text, INT_S32 length);
    // Shows "%s at line %d \n\n" and the context in a box titled "XML
    // parsing error"; the parse then returns false. Derived classes may
    // record the failure instead.
    virtual void error(const char* message, const char* context, INT_S32 line);

    // Feeds text; last says that the document ends with it.
    bool parse_text(const char* text, INT_S32 length, bool last = true);
    // Feeds the file in chunks until a read returns nothing, then ends the
    // document.
    bool parse_data_file(DATA_FILE* file);
    // False when the file cannot be opened (nothing reported).
    bool parse_file(const FOLDER* folder, const char* name);
    INT_S32 current_line() const;
    // Stops the parse from inside an event; the running parse returns false.
    void stop();

private:
    bool feed(const char* text, INT_S32 length, bool last);
    void report_failure();

    friend void xml_start_element_handler(void* user, const XML_Char* tag, const XML_Char** attributes);
    char attribute_values[XML_CONVERTED_ATTRIBUTES][XML_ATTRIBUTE_MAX + 1];
};

// The converted text of the current event, shared by all parsers.
extern VEXO_STRING xml_text;
void xml_text_destroy();

// UTF-8 to the internal form (length -1: up to the terminator). Every
// converted piece closes its own escape run, so pieces can be appended.
void utf8_to_internal(const char* utf8, INT_S32 length, VEXO_STRING* out);
void utf8_to_xml_text(const char* utf8, INT_S32 length);

// The trampolines registered with expat; a null user does nothing.
void xml_start_element_handler(void* user, const XML_Char* tag, const XML_Char** attributes);
void xml_end_element_handler(void* user, const XML_Char* tag);
void xml_character_data_handler(void* user, const XML_Char* text, int length);

#endif
