// Parses arbitrary bytes as one XML document, whole and in two parts, with a
// parser that keeps errors instead of ending the process.
#include "foundation/xml_parser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class CHECKING_PARSER : public XML_PARSER {
public:
    size_t seen = 0;
    void start_element(const char* tag, const char** attributes) override {
        seen += strlen(tag);
        for (int i = 0; attributes[i]; i += 2) {
            // Converted values are cut and end with a closed escape run.
            size_t n = strlen(attributes[i + 1]);
            if (i < 2 * XML_CONVERTED_ATTRIBUTES && n > static_cast<size_t>(XML_ATTRIBUTE_MAX)) abort();
            seen += n;
        }
    }
    void end_element(const char* tag) override { seen += strlen(tag); }
    void character_data(const char* text, INT_S32 length) override {
        if (length < 0 || static_cast<size_t>(length) != strlen(text)) abort();
        seen += static_cast<size_t>(length);
    }
    void error(const char*, const char*, INT_S32) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    CHECKING_PARSER whole;
    whole.parse_text(text, static_cast<INT_S32>(size));
    CHECKING_PARSER parts;
    size_t half = size / 2;
    if (parts.parse_text(text, static_cast<INT_S32>(half), false))
        parts.parse_text(text + half, static_cast<INT_S32>(size - half), true);
    VEXO_STRING converted;
    utf8_to_internal(text, static_cast<INT_S32>(strnlen(text, size)), &converted);
    return 0;
}
