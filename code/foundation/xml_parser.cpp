/*
 * Bridges expat's callbacks to the virtual event methods of XML_PARSER. The constructor registers
 * three free trampolines with the object as user data. Each trampoline drops events once stopped
 * is set, converts text with native_to_internal, and passes it on. Character data goes through the
 * one shared xml_text string, and the first attribute values go into the object's fixed
 * attribute_values rows, so the next event overwrites both. Input reaches expat only through feed,
 * which parse_text, parse_data_file and parse_file call, and an expat failure not caused by stop
 * is reported once through error.
 */
#include "foundation/xml_parser.h"

#include "foundation/data_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/text_file.h"
#include "host/host.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Reused for every character-data event of every parser, so its contents hold only until the next
// such event.
VEXO_STRING xml_text;

void xml_text_destroy() { xml_text.clear(); }

void utf8_to_internal(const char* utf8, INT_S32 length, VEXO_STRING* out) {
    if (!out) return;
    if (!utf8) {
        out->set("");
        return;
    }
    // A negative length reads up to the terminator; otherwise exactly length bytes are copied,
    // because expat's character-data pieces are not terminated.
    std::string piece = length < 0 ? std::string(utf8) : std::string(utf8, static_cast<size_t>(length));
    out->set(native_to_internal(piece.c_str()).c_str());
}

void utf8_to_xml_text(const char* utf8, INT_S32 length) { utf8_to_internal(utf8, length, &xml_text); }

namespace {

// Cuts converted text to max characters without leaving an escape run open
// or a group split.
void cut_converted(std::string* text, size_t max) {
    if (text->size() <= max) return;
    text->resize(max);
    // Each WIDE_CHAR_ESCAPE toggles between inside and outside a run, so open ends as the position
    // of a marker left unclosed by the cut, or npos when every run is closed.
    size_t open = std::string::npos;
    for (size_t i = 0; i < text->size(); ++i)
        if ((*text)[i] == WIDE_CHAR_ESCAPE) open = open == std::string::npos ? i : std::string::npos;
    if (open == std::string::npos) return;
    // Whole groups of five after the opening marker, leaving room to close.
    size_t groups = (text->size() - open - 1) / 5;
    while (groups > 0 && open + 1 + groups * 5 + 1 > max) groups--;
    if (groups == 0) {
        text->resize(open);
        return;
    }
    text->resize(open + 1 + groups * 5);
    *text += WIDE_CHAR_ESCAPE;
}

} // namespace

void xml_start_element_handler(void* user, const XML_Char* tag, const XML_Char** attributes) {
    XML_PARSER* p = static_cast<XML_PARSER*>(user);
    if (!p || p->stopped) return;
    std::vector<const char*> list;
    INT_S32 converted = 0;
    for (INT_S32 i = 0; attributes && attributes[i]; i += 2) {
        list.push_back(attributes[i]);
        const char* value = attributes[i + 1];
        // Only as many values as attribute_values has rows are converted; later values pass
        // through as expat's UTF-8.
        if (converted < XML_CONVERTED_ATTRIBUTES) {
            std::string text = native_to_internal(value);
            cut_converted(&text, XML_ATTRIBUTE_MAX);
            char* slot = p->attribute_values[converted++];
            // cut_converted leaves at most XML_ATTRIBUTE_MAX characters, so the text and its
            // terminator fit a row of XML_ATTRIBUTE_MAX + 1 bytes.
            memcpy(slot, text.c_str(), text.size() + 1);
            value = slot;
        }
        list.push_back(value);
    }
    list.push_back(nullptr);
    p->start_element(tag, list.data());
}

void xml_end_element_handler(void* user, const XML_Char* tag) {
    XML_PARSER* p = static_cast<XML_PARSER*>(user);
    if (!p || p->stopped) return;
    p->end_element(tag);
}

void xml_character_data_handler(void* user, const XML_Char* text, int length) {
    XML_PARSER* p = static_cast<XML_PARSER*>(user);
    if (!p || p->stopped) return;
    utf8_to_xml_text(text, length);
    p->character_data(xml_text.c_str(), xml_text.length());
}

// If expat cannot make a parser, the member stays null and every parse method checks for it.
XML_PARSER::XML_PARSER() : parser(XML_ParserCreate("utf-8")), stopped(0) {
    memset(attribute_values, 0, sizeof attribute_values);
    if (xml_text.minimum_allocation < 1024) xml_text.minimum_allocation = 1024;
    if (!parser) return;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, xml_start_element_handler, xml_end_element_handler);
    XML_SetCharacterDataHandler(parser, xml_character_data_handler);
}

XML_PARSER::~XML_PARSER() {
    if (parser) XML_ParserFree(parser);
}

void XML_PARSER::start_element(const char*, const char**) {}
void XML_PARSER::end_element(const char*) {}
void XML_PARSER::character_data(const char*, INT_S32) {}

void XML_PARSER::error(const char* message, const char* context, INT_S32 line) {
    char text[1024];
    snprintf(text, sizeof text, "%s at line %d \n\n%s", message ? message : "", line, context ? context : "");
    host_backend()->message_box("XML parsing error", text, HOST_BOX_OK);
    // The parse then fails; a bad document is the caller's to handle, not a
    // reason to end the program.
}

INT_S32 XML_PARSER::current_line() const {
    return parser ? static_cast<INT_S32>(XML_GetCurrentLineNumber(parser)) : 0;
}

// A stop that cannot be resumed makes the running XML_Parse fail with XML_ERROR_ABORTED, which
// report_failure passes over.
void XML_PARSER::stop() {
    stopped = 1;
    if (parser) XML_StopParser(parser, XML_FALSE);
}

void XML_PARSER::report_failure() {
    enum XML_Error code = XML_GetErrorCode(parser);
    // A stop from inside an event was reported by whoever stopped it.
    if (code == XML_ERROR_ABORTED || stopped) return;
    stopped = 1;
    int offset = 0, size = 0;
    const char* buffer = XML_GetInputContext(parser, &offset, &size);
    std::string context;
    // Only the buffered input from the error offset onward is shown, and nothing when the offset
    // lies outside the buffer.
    if (buffer && offset >= 0 && offset < size) context.assign(buffer + offset, static_cast<size_t>(size - offset));
    error(XML_ErrorString(code), context.c_str(), current_line());
}

bool XML_PARSER::feed(const char* text, INT_S32 length, bool last) {
    if (!parser || stopped) return false;
    // This returns false even after expat succeeded if stopped was set while the piece was parsed.
    if (XML_Parse(parser, text, length, last ? 1 : 0) == XML_STATUS_OK) return !stopped;
    report_failure();
    return false;
}

bool XML_PARSER::parse_text(const char* text, INT_S32 length, bool last) {
    if (!text || length < 0) return false;
    return feed(text, length, last);
}

bool XML_PARSER::parse_data_file(DATA_FILE* file) {
    if (!file || !parser) return false;
    // The parser scans an unfinished token again with every piece, so each
    // piece is as large as all before it: a huge token costs linear time.
    std::vector<char> chunk;
    INT_S64 fed = 0;
    for (;;) {
        // With full reads the pieces run 32768, 32768, 65536, 131072 and so on, each the size of
        // the total so far, until XML_LARGEST_CHUNK caps them.
        INT_S64 size = fed < XML_CHUNK_SIZE ? XML_CHUNK_SIZE : fed;
        if (size > XML_LARGEST_CHUNK) size = XML_LARGEST_CHUNK;
        if (chunk.size() < static_cast<size_t>(size)) chunk.resize(static_cast<size_t>(size));
        INT_S32 got = file->read(chunk.data(), static_cast<INT_S32>(size));
        // A zero or negative count ends the input, whether the file ended or the read failed.
        if (got < 1) break;
        if (!feed(chunk.data(), got, false)) return false;
        fed += got;
    }
    // The empty final piece tells expat the document ends here, so an unclosed element in a
    // truncated file fails at this point.
    return feed("", 0, true);
}

bool XML_PARSER::parse_file(const FOLDER* folder, const char* name) {
    if (!parser || !name) return false;
    FOLDER where = folder ? *folder : FOLDER();
    DATA_FILE* file = data_file_open(&where, name, DATA_FILE_READ, 0, false);
    if (!file) return false;
    bool ok = parse_data_file(file);
    data_file_close(&file);
    return ok;
}
