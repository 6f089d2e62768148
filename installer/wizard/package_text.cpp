/*
 * Reads a package entry into memory through a chunk callback that caps its size. It then decodes
 * the bytes by their byte-order mark into internal text and splits that text into lines.
 * read_package_text_lines clears the output first, so on failure the caller always finds no lines.
 */
#include "wizard/package_text.h"

#include "foundation/package.h"
#include "foundation/text_utils.h"

namespace {

bool collect(void* context, const INT_U8* bytes, INT_U32 length) {
    std::string* out = static_cast<std::string*>(context);
    // Returning false refuses a chunk that would grow the text past the limit, so nothing beyond
    // it is kept.
    if (out->size() + length > PACKAGE_TEXT_LIMIT) return false;
    out->append(reinterpret_cast<const char*>(bytes), length);
    return true;
}

std::string decode(const std::string& bytes) {
    const size_t n = bytes.size();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool little = b[0] == 0xFF;
        std::vector<INT_U16> units;
        units.reserve(n / 2);
        // A trailing odd byte is ignored: seven bytes give the mark and two units, and the last
        // byte is dropped.
        for (size_t i = 2; i + 1 < n; i += 2) {
            INT_U16 unit = little ? static_cast<INT_U16>(b[i] | (b[i + 1] << 8))
                                  : static_cast<INT_U16>((b[i] << 8) | b[i + 1]);
            // A zero unit would end the text; it stands for nothing here.
            if (unit != 0) units.push_back(unit);
        }
        return utf16_to_internal(units.data(), units.size());
    }
    // The UTF-8 mark is skipped only when all three of its bytes are present.
    size_t start = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    // Internal text ends at a zero byte; drop them rather than lose the rest.
    std::string plain;
    plain.reserve(n - start);
    for (size_t i = start; i < n; ++i)
        if (bytes[i] != '\0') plain.push_back(bytes[i]);
    return utf8_to_internal(plain.c_str());
}

} // namespace

void split_text_lines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    std::string line;
    bool pending = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break, so "a\r\nb" gives two lines, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(line);
            line.clear();
            pending = false;
            continue;
        }
        // Characters past 1023 are dropped until the next break, so a long line is cut rather than
        // split.
        if (line.size() < PACKAGE_TEXT_LINE_SIZE - 1) line.push_back(c);
        pending = true;
    }
    // A final line without a break is still kept, while text that ends in a break adds no empty
    // line.
    if (pending) lines.push_back(line);
}

bool read_package_text_lines(PACKAGE* package, const char* entry_name, std::vector<std::string>& lines) {
    lines.clear();
    if (!package || !entry_name) return false;
    std::string bytes;
    if (!package->extract_to(entry_name, collect, &bytes, nullptr, 0)) return false;
    split_text_lines(decode(bytes), lines);
    return true;
}
