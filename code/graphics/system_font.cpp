#include "graphics/system_font.h"

#include "graphics/font.h"

#include <fontconfig/fontconfig.h>

namespace {

struct FAMILY_STYLE {
    const char* family;
    const char* style;
};

// The same free fonts that builtin_fonts.cmake copies into the fonts folder,
// named as fontconfig knows them, so a program without that folder draws
// with the very same faces wherever the Debian font packages are installed.
const FAMILY_STYLE builtin_families[BUILTIN_FONT_COUNT] = {
    {"DejaVu Serif", "Book"},
    {"DejaVu Serif", "Italic"},
    {"FreeSerif", "Italic"},
    {"FreeSerif", "Regular"},
    {"DejaVu Serif", "Bold"},
    {"DejaVu Serif", "Condensed Bold"},
    {"Dancing Script", "Regular"},
    {"DejaVu Sans", "Bold Oblique"},
    {"DejaVu Sans", "Bold"},
    {"DejaVu Sans", "Oblique"},
    {"DejaVu Sans", "Book"},
    {"Liberation Sans", "Bold"},
    {"Liberation Serif", "Italic"},
    {"Liberation Sans Narrow", "Bold"},
    {"FreeSerif", "Bold"},
    {"Liberation Serif", "Regular"},
    {"Liberation Sans Narrow", "Regular"},
    {"FreeSans", "Regular"},
    {"DejaVu Sans Mono", "Bold"},
    {"Linux Libertine O", "Bold"},
    {"Linux Libertine O", "Bold Italic"},
    {"Linux Libertine O", "Italic"},
    {"Linux Libertine O", "Regular"},
};

FcConfig* config = nullptr;

FcConfig* configuration() {
    if (!config) config = FcInitLoadConfigAndFonts();
    return config;
}

} // namespace

const char* builtin_font_family(INT_S32 slot) {
    return slot >= 0 && slot < BUILTIN_FONT_COUNT ? builtin_families[slot].family : nullptr;
}

const char* builtin_font_style(INT_S32 slot) {
    return slot >= 0 && slot < BUILTIN_FONT_COUNT ? builtin_families[slot].style : nullptr;
}

std::vector<SYSTEM_FONT_FILE> system_fonts_for_builtin(INT_S32 slot) {
    std::vector<SYSTEM_FONT_FILE> files;
    if (slot < 0 || slot >= BUILTIN_FONT_COUNT) return files;
    FcConfig* fc = configuration();
    if (!fc) return files;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return files;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(builtin_families[slot].family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(builtin_families[slot].style));
    // Outline fonts draw at every size the skins ask for.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Sorted, not trimmed: every font the system has, nearest first, so that
    // one FreeType cannot read is passed over for the next.
    FcFontSet* sorted = FcFontSort(fc, pattern, FcFalse, nullptr, &result);
    if (sorted) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            int index = 0;
            if (FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            files.push_back({reinterpret_cast<const char*>(file), index});
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return files;
}

void system_fonts_release() {
    if (!config) return;
    FcConfigDestroy(config);
    config = nullptr;
}
