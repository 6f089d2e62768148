#include "graphics/text.h"

#include "foundation/error_report.h"
#include "graphics/clip_scope.h"
#include "graphics/font.h"
#include "graphics/image.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const COLOUR SHADOW_COLOUR = 0x32000000;     // alpha 50, black
const COLOUR INSET_DARK = 0x64000000;        // alpha 100, black
const COLOUR INSET_LIGHT = 0x64FFFFFF;       // alpha 100, white
const double CHISEL_OFFSET_SHIFT = 0.15;
const double CHISEL_MAIN_SHIFT = -0.1;
const double INSET_LIGHTNESS_THRESHOLD = 0.5;

COLOUR value_of(const COLOUR* c) { return c ? *c : COLOUR_INVISIBLE; }

// Drawing positions saturate where 16 bits end, so a text far off the image
// stays off it.
INT_S16 clamp16(INT_S32 v) {
    if (v < -32768) return -32768;
    if (v > 32767) return 32767;
    return static_cast<INT_S16>(v);
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

INT_U32 hex_value(char c) {
    if (c <= '9') return static_cast<INT_U32>(c - '0');
    if (c >= 'a') return static_cast<INT_U32>(c - 'a' + 10);
    return static_cast<INT_U32>(c - 'A' + 10);
}

// "a,r,g,b" between the code bytes; numbers wrap as 16-bit values and are
// then taken modulo 256, missing ones are 0.
COLOUR parse_code_colour(const char* p, const char* end) {
    INT_U8 channel[4] = {0, 0, 0, 0};
    for (int n = 0; n < 4 && p < end; ++n) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
        if (p >= end || *p < '0' || *p > '9') break;
        INT_U16 v = 0;
        while (p < end && *p >= '0' && *p <= '9') v = static_cast<INT_U16>(v * 10 + (*p++ - '0'));
        if (negative) v = static_cast<INT_U16>(-v);
        channel[n] = static_cast<INT_U8>(v);
        if (p >= end || *p != ',') break;
        ++p;
    }
    return static_cast<COLOUR>(channel[0]) << 24 | static_cast<COLOUR>(channel[1]) << 16 |
           static_cast<COLOUR>(channel[2]) << 8 | channel[3];
}

enum PARSE_STEP : INT_U8 { STEP_END, STEP_CHARACTER, STEP_NOTHING };

// The one parse of drawn, measured and laid-out text. Codes change the
// colours as they are met; every other step is the end, a toggle or a
// dropped hex group (nothing), or one character.
struct TEXT_PARSER {
    const char* text;
    INT_S32 at = 0;
    bool hex;
    COLOUR colour, start_colour;
    COLOUR background, start_background;

    TEXT_PARSER(const char* t, bool hex_mode, COLOUR c, COLOUR bg)
        : text(t), hex(hex_mode), colour(c), start_colour(c), background(bg), start_background(bg) {}

    // A code of kind at the position: applied, true.
    bool take_code(char kind, COLOUR& value, COLOUR start) {
        if (text[at] != kind) return false;
        if (text[at + 1] == kind) {
            value = start;
            at += 2;
            return true;
        }
        const char* open = text + at + 1;
        const char* close = strchr(open, kind);
        // A code that never closes takes the rest of the text.
        const char* end = close ? close : open + strlen(open);
        value = parse_code_colour(open, end);
        at = static_cast<INT_S32>(end - text) + (close ? 1 : 0);
        return true;
    }

    // unit_start: where the character's bytes begin.
    PARSE_STEP next(INT_U32& code, INT_S32& unit_start) {
        take_code(TEXT_CODE_COLOUR, colour, start_colour);
        take_code(TEXT_CODE_BACKGROUND, background, start_background);
        char c = text[at];
        if (c == 0) return STEP_END;
        if (c == TEXT_CODE_HEX) {
            hex = !hex;
            ++at;
            if (text[at] == ',') ++at;
            return STEP_NOTHING;
        }
        unit_start = at;
        if (!hex) {
            code = static_cast<INT_U8>(c);
            ++at;
            return STEP_CHARACTER;
        }
        INT_U32 v = 0;
        for (int k = 0; k < 4; ++k) {
            char d = text[at + k];
            if (d == 0) {
                at += k;
                return STEP_END;
            }
            if (!is_hex_digit(d)) {
                // The broken group goes, the breaking byte with it.
                at += k + 1;
                return STEP_NOTHING;
            }
            v = v << 4 | hex_value(d);
        }
        at += 4;
        if (text[at] == ',') ++at;
        code = v;
        return STEP_CHARACTER;
    }
};

struct FONT_CHOICE {
    INT_S16 slot, width, height;
};

// Slots are signed 8-bit: a font id of 255 kept in a byte is -1 as well.
FONT_CHOICE resolve_font(const IMAGE& image, INT_S16 slot, INT_S16 w, INT_S16 h) {
    bool own = slot == -1 || slot == 255;
    return {own ? static_cast<INT_S16>(image.font_index) : slot, w == -1 ? image.font_width : w,
            h == -1 ? image.font_height : h};
}

FONT_ENTRY* usable_font(const FONT_CHOICE& f) {
    if (f.width <= 0 || f.height <= 0 || f.slot < 0 || f.slot > FONT_MAX_SLOT) return nullptr;
    return font_entry_for_text(static_cast<INT_S8>(f.slot));
}

bool clip_open(const IMAGE& image) {
    return image.clip_enabled && image.clip_x0 != -1 && image.clip_x1 != -1 && image.clip_y0 != -1 &&
           image.clip_y1 != -1;
}

// The glyph of code rendered at the font's size: the cached entry for codes
// up to 255, else temp (whose bitmap the caller frees).
GLYPH_ENTRY* glyph_for(FONT_ENTRY* font, const FONT_CHOICE& f, INT_U32 code, GLYPH_ENTRY* temp) {
    GLYPH_ENTRY* g = temp;
    if (code < static_cast<INT_U32>(FONT_GLYPH_CACHE)) {
        if (!font->glyphs[code]) {
            font->glyphs[code] = static_cast<GLYPH_ENTRY*>(calloc(1, sizeof(GLYPH_ENTRY)));
            if (!font->glyphs[code]) fatal_error(FATAL_FONT_NO_MEMORY, nullptr);
        }
        g = font->glyphs[code];
    } else {
        memset(temp, 0, sizeof *temp);
    }
    render_glyph(g, code, static_cast<INT_S8>(f.slot), static_cast<INT_S16>(f.width - 1),
                 static_cast<INT_S16>(f.height - 1));
    return g;
}

void release_temp(GLYPH_ENTRY* g, GLYPH_ENTRY* temp) {
    if (g != temp) return;
    free(temp->bitmap);
    temp->bitmap = nullptr;
}

// The characters of a text in order, each with its glyph rendered at the
// font's size and the pen position it goes to: the one walk that drawing,
// measuring and the watcher share, so they place every glyph alike. Codes
// change the colours as they are met; the count ends the walk after the
// character that makes it 0 (-1: no count).
class GLYPH_WALK {
public:
    GLYPH_WALK(FONT_ENTRY* font, const FONT_CHOICE& f, const char* text, INT_S32 count, bool hex, INT_S32 x,
               COLOUR colour = 0, COLOUR background = 0)
        : font(font), f(f), parser(text, hex, colour, background), count(count), pen(x) {
        memset(&temp, 0, sizeof temp);
    }
    ~GLYPH_WALK() { release(); }
    GLYPH_WALK(const GLYPH_WALK&) = delete;
    GLYPH_WALK& operator=(const GLYPH_WALK&) = delete;

    // Moves to the next character; false at the end of the text or the count.
    bool next() {
        release();
        for (;;) {
            if (count == 0) return false;
            INT_U32 code = 0;
            INT_S32 unit = 0;
            PARSE_STEP step = parser.next(code, unit);
            if (step == STEP_END) return false;
            if (step == STEP_NOTHING) continue;
            if (count != -1) --count;
            current = glyph_for(font, f, code, &temp);
            if (!have_baseline) {
                // A face without a height has no baseline to place.
                b = current->face_height != 0 ? f.height * current->face_descender / current->face_height : 0;
                have_baseline = true;
            }
            return true;
        }
    }

    const GLYPH_ENTRY& glyph() const { return *current; }
    // Where the current glyph's cell starts.
    INT_S32 x() const { return pen; }
    // Where the next one starts.
    INT_S32 next_x() const { return pen + current->advance; }
    // Baseline offset, fixed by the first character (normally negative).
    INT_S32 baseline() const { return b; }
    COLOUR colour() const { return parser.colour; }
    COLOUR background() const { return parser.background; }

private:
    // The pen moves past the glyph left behind; a temporary one is freed.
    void release() {
        if (!current) return;
        pen += current->advance;
        release_temp(current, &temp);
        current = nullptr;
    }

    FONT_ENTRY* font;
    FONT_CHOICE f;
    TEXT_PARSER parser;
    INT_S32 count;
    INT_S32 pen;
    GLYPH_ENTRY temp;
    GLYPH_ENTRY* current = nullptr;
    bool have_baseline = false;
    INT_S32 b = 0;
};

INT_S32 text_width_of(FONT_ENTRY* font, const FONT_CHOICE& f, const char* text, INT_S32 count, bool hex) {
    if (!text || !text[0] || count == 0) return 0;
    GLYPH_WALK walk(font, f, text, count, hex, 0);
    INT_S32 total = 0;
    while (walk.next()) total += walk.glyph().advance;
    return total;
}

// Text blend of one coverage value: 0 leaves the pixel, alpha_threshold and
// above store the colour, anything between mixes red, green and blue (red
// and blue in one multiply) and keeps the pixel's alpha.
inline void paint_pixel(INT_U32* p, COLOUR colour, INT_U32 c) {
    if (c == 0) return;
    if (c >= 250) {
        *p = colour;
        return;
    }
    INT_U32 pix = *p, inv = 255 - c;
    INT_U32 rb = (((colour & 0x00FF00FFu) * c + (pix & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu;
    INT_U32 g = (((colour & 0x0000FF00u) * c + (pix & 0x0000FF00u) * inv) >> 8) & 0x0000FF00u;
    *p = (pix & 0xFF000000u) | rb | g;
}

// Shifts already made, by pixel and shift: a redraw shifts the same pixels
// of the same background by the same amounts again, and the trip through
// the colour model is dear.
struct LIGHTNESS_SHIFT {
    INT_U64 shift_bits;
    COLOUR in, out;
    bool made;
};
const INT_U32 LIGHTNESS_SHIFTS = 4096;
LIGHTNESS_SHIFT lightness_shifts[LIGHTNESS_SHIFTS];

inline void shift_lightness(INT_U32* p, double d) {
    INT_U64 bits;
    memcpy(&bits, &d, sizeof bits);
    INT_U64 mixed = (static_cast<INT_U64>(*p) ^ bits ^ bits >> 29) * 0x9E3779B97F4A7C15ull;
    LIGHTNESS_SHIFT& known = lightness_shifts[mixed >> 52 & (LIGHTNESS_SHIFTS - 1)];
    if (known.made && known.in == *p && known.shift_bits == bits) {
        *p = known.out;
        return;
    }
    known.in = *p;
    known.shift_bits = bits;
    double a, h, s, l;
    colour_to_ahsl(p, a, h, s, l);
    l += d;
    if (l < 0) l = 0;
    if (l > 1) l = 1;
    colour_from_ahsl(p, a, h, s, l);
    known.out = *p;
    known.made = true;
}

// The part of image a text could draw into: its clip within its pixels.
bool text_area(const IMAGE& image, TEXT_DRAWN& d) {
    if (!clip_open(image)) return false;
    const RECT area = image_clip(image).intersected(RECT::from_size(image.x, image.y, image.width, image.height));
    d.area_x0 = area.x0;
    d.area_y0 = area.y0;
    d.area_x1 = area.x1;
    d.area_y1 = area.y1;
    return !area.empty();
}

// Tells the watcher where the text's ink lies and whether all of it shows;
// the glyphs are placed by the walk draw_glyphs places them by.
void watch_text(const IMAGE& image, INT_S32 x, INT_S32 y, FONT_ENTRY* font, const FONT_CHOICE& f, const char* text,
                INT_S32 count, bool hex) {
    TEXT_DRAWN d = {&image, text, count, hex, false, 0, 0, -1, -1, 0, 0, -1, -1};
    if (!text_area(image, d)) return;
    RECT ink;
    GLYPH_WALK walk(font, f, text, count, hex, x);
    while (walk.next()) {
        const GLYPH_ENTRY& g = walk.glyph();
        if (g.bitmap_width <= 0 || g.bitmap_rows <= 0) continue;
        ink = ink.united(RECT::from_size(walk.x() + g.bitmap_left, y + f.height + walk.baseline() - 1 - g.bitmap_top,
                                         g.bitmap_width, g.bitmap_rows));
    }
    if (ink.empty()) return;
    d.ink_x0 = ink.x0;
    d.ink_y0 = ink.y0;
    d.ink_x1 = ink.x1;
    d.ink_y1 = ink.y1;
    d.cut = d.ink_x0 < d.area_x0 || d.ink_x1 > d.area_x1 || d.ink_y0 < d.area_y0 || d.ink_y1 > d.area_y1;
    text_watcher(d, text_watcher_user);
}

// A text a box had to shorten or drop lines of.
void watch_shortened(const IMAGE& image, const char* text) {
    TEXT_DRAWN d = {&image, text, -1, false, true, 0, 0, -1, -1, 0, 0, -1, -1};
    text_area(image, d);
    text_watcher(d, text_watcher_user);
}

} // namespace

TEXT_WATCHER text_watcher = nullptr;
void* text_watcher_user = nullptr;

void IMAGE::draw_glyphs(INT_S16 x0, INT_S16 y0, COLOUR colour, COLOUR background, COLOUR underline,
                        double lightness, INT_S16 slot_arg, INT_S16 glyph_width, INT_S16 glyph_height,
                        const char* text, INT_S32 count, bool hex_mode, INT_S8 reflection) {
    if (!clip_open(*this)) return;
    FONT_CHOICE f = resolve_font(*this, slot_arg, glyph_width, glyph_height);
    FONT_ENTRY* font = usable_font(f);
    if (!font || count == 0 || !text || !text[0]) return;
    require_pixels();
    INT_S32 cx0, cy0, cx1, cy1;
    if (!drawable_area(cx0, cy0, cx1, cy1)) return;

    const INT_U32 a0 = colour >> 24;
    const INT_U32 grey = font->grey_max ? font->grey_max : 255;
    const bool underline_on = (underline >> 24) != 0;
    const bool paint = lightness == 0;
    const INT_S32 gh = f.height;
    const INT_S32 y = y0;
    GLYPH_WALK walk(font, f, text, count, hex_mode, x0, colour, background);

    // Coverage bytes line[first..last] put at (left + col, py) each: painted,
    // or the pixel's lightness shifted by up to lightness. fade scales the
    // coverage (and shift) by fade_num / fade_den / 3 for the reflection.
    auto put_row = [&](const INT_U8* line, INT_S32 left, INT_S32 py, INT_S32 first, INT_S32 last, INT_S32 fade_num,
                       INT_S32 fade_den) {
        if (first > last) return;
        INT_U32* q = pixel_at(left + first, py);
        if (paint) {
            const COLOUR pc = walk.colour();
            for (INT_S32 col = first; col <= last; ++col, ++q) {
                INT_U32 c = line[col];
                if (c == 0) continue;
                if (grey != a0) c = c * a0 / grey;
                c &= 0xFF;
                if (fade_den) c = static_cast<INT_U32>((static_cast<INT_S32>(c) * fade_num) / fade_den) / 3;
                paint_pixel(q, pc, c);
            }
            return;
        }
        for (INT_S32 col = first; col <= last; ++col, ++q) {
            INT_U32 c = line[col];
            if (c == 0) continue;
            double d = c == grey ? lightness : c * lightness / grey;
            if (fade_den) d = (fade_num * (c == grey ? lightness : c * lightness / grey) / fade_den) / 3;
            shift_lightness(q, d);
        }
    };

    while (walk.next()) {
        const GLYPH_ENTRY* g = &walk.glyph();
        const INT_S32 x = walk.x(), b = walk.baseline();
        INT_S32 advance = g->advance;
        COLOUR cell = walk.background();
        if ((cell >> 24) != 0) fill_rect(clamp16(x), clamp16(y), clamp16(x + advance), clamp16(y + gh), &cell, true);
        if (underline_on)
            draw_line(clamp16(x), clamp16(y + gh + b), clamp16(x + advance - 1), clamp16(y + gh + b), &underline, 1,
                      true);

        INT_S32 left = x + g->bitmap_left;
        INT_S32 top = y + gh + b - 1 - g->bitmap_top;
        INT_S32 cols = g->bitmap_width < width - left - 1 ? g->bitmap_width : width - left - 1;
        INT_S32 rows = g->bitmap_rows < height - top - 1 ? g->bitmap_rows : height - top - 1;
        if (top <= clip_y1 && left <= clip_x1 && left + cols > clip_x0 && top + rows > clip_y0) {
            mark_dirty(x, y, x + advance, y + gh);
            INT_S32 c_first = left < cx0 ? cx0 - left : 0;
            INT_S32 c_last = left + cols - 1 > cx1 ? cx1 - left : cols - 1;
            for (INT_S32 r = 0; r < rows; ++r) {
                INT_S32 py = top + r;
                if (py < cy0 || py > cy1) continue;
                const INT_U8* line = g->bitmap + static_cast<INT_S64>(r) * g->pitch;
                put_row(line, left, py, c_first, c_last, 0, 0);
            }
            if (reflection == 1 && rows > 0) {
                INT_S32 gap = 1;
                if (g->bitmap_rows - g->bitmap_top < -b) gap = 1 - 2 * b;
                mark_dirty(x, y + gh, x + advance, y + 2 * gh);
                for (INT_S32 k = 0; k < rows; ++k) {
                    INT_S32 py = top + rows + gap + k;
                    if (py < cy0 || py > cy1) continue;
                    const INT_U8* line = g->bitmap + static_cast<INT_S64>(rows - 1 - k) * g->pitch;
                    put_row(line, left, py, c_first, c_last, rows - k, rows);
                }
            }
        }
        // Drawing stops at the image's right edge.
        if (walk.next_x() >= width) break;
    }
}

void IMAGE::draw_text_effects(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background,
                              const COLOUR* underline, INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height,
                              const char* text, INT_U8 effects, INT_S32 count, bool hex_mode) {
    FONT_CHOICE f = resolve_font(*this, slot, glyph_width, glyph_height);
    if (!usable_font(f)) return;
    COLOUR c = value_of(colour), bg = value_of(background), ul = value_of(underline);
    INT_S8 reflect = (effects & TEXT_EFFECT_REFLECTION) ? 1 : -1;
    auto pass = [&](INT_S32 px, INT_S32 py, COLOUR pc, COLOUR pbg, COLOUR pul, double shift) {
        draw_glyphs(clamp16(px), clamp16(py), pc, pbg, pul, shift, f.slot, f.width, f.height, text, count, hex_mode,
                    reflect);
    };
    if (effects & TEXT_EFFECT_SHADOW) {
        pass(x + 2, y + 2, SHADOW_COLOUR, bg, ul, 0);
        pass(x, y, c, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 0);
    } else if (effects & TEXT_EFFECT_INSET) {
        double a, h, s, l;
        colour_to_ahsl(&c, a, h, s, l);
        if (l > INSET_LIGHTNESS_THRESHOLD)
            pass(x - 1, y - 1, INSET_DARK, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 0);
        else
            pass(x + 1, y + 1, INSET_LIGHT, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 0);
        pass(x, y, c, COLOUR_INVISIBLE, ul, 0);
    } else if (effects & TEXT_EFFECT_CHISELED) {
        pass(x + 1, y + 1, c, COLOUR_INVISIBLE, COLOUR_INVISIBLE, CHISEL_OFFSET_SHIFT);
        pass(x, y, c, COLOUR_INVISIBLE, ul, CHISEL_MAIN_SHIFT);
    } else {
        pass(x, y, c, bg, ul, 0);
    }
}

void IMAGE::draw_text(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background, const COLOUR* underline,
                      INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height, const char* text, INT_U8 effects,
                      INT_S32 count, bool hex_mode) {
    if (!clip_open(*this)) return;
    if (text_watcher && text) {
        FONT_CHOICE f = resolve_font(*this, slot, glyph_width, glyph_height);
        if (FONT_ENTRY* font = usable_font(f)) watch_text(*this, x, y, font, f, text, count, hex_mode);
    }
    draw_text_effects(x, y, colour, background, underline, slot, glyph_width, glyph_height, text, effects, count,
                      hex_mode);
}

void IMAGE::draw_char(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background, const COLOUR* underline,
                      INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height, char character, INT_U8 effects) {
    char text[2] = {character, 0};
    draw_text(x, y, colour, background, underline, slot, glyph_width, glyph_height, text, effects, -1, false);
}

void IMAGE::draw_text_printf(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background,
                             const COLOUR* underline, INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height,
                             const char* format, ...) {
    if (!format) return;
    char text[TEXT_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    draw_text(x, y, colour, background, underline, slot, glyph_width, glyph_height, text, 0, -1, false);
}

void IMAGE::draw_text_format(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background, INT_S16 slot,
                             INT_S16 glyph_width, INT_S16 glyph_height, const char* format, ...) {
    if (!format) return;
    char text[TEXT_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    COLOUR none = COLOUR_INVISIBLE;
    draw_text(x, y, colour, background, &none, slot, glyph_width, glyph_height, text, 0, -1, false);
}

void IMAGE::draw_text_format_own_font(INT_S16 x, INT_S16 y, const COLOUR* colour, const COLOUR* background,
                                      const char* format, ...) {
    if (!format) return;
    char text[TEXT_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    COLOUR none = COLOUR_INVISIBLE;
    draw_text(x, y, colour, background, &none, font_index, font_width, font_height, text, 0, -1, false);
}

INT_S16 IMAGE::text_width(INT_S16 slot, INT_S16 glyph_width, INT_S16 glyph_height, const char* text, INT_S32 count,
                          bool hex_mode) {
    if (!text) return 0;
    FONT_CHOICE f = resolve_font(*this, slot, glyph_width, glyph_height);
    FONT_ENTRY* font = usable_font(f);
    if (!font) {
        size_t n = strlen(text);
        return static_cast<INT_S16>(n > 32767 ? 32767 : n);
    }
    return clamp16(text_width_of(font, f, text, count, hex_mode));
}

namespace {

struct TEXT_LINE {
    INT_S32 start;
    INT_S32 count;   // -1: to the end of the text
    INT_S32 width;
    INT_U8 flags;
};

const INT_U8 LINE_HEX = 0x01;
const INT_U8 LINE_HYPHEN = 0x02;
const INT_U8 LINE_DOTS = 0x04;
// Lines after this one did not fit the box (only told to a watcher).
const INT_U8 LINE_DROPPED = 0x08;

bool blank_from(const char* text) {
    for (; *text; ++text)
        if (static_cast<INT_U8>(*text) > ' ') return false;
    return true;
}

// One laid-out character: where it begins, the hex mode it was read in, its
// code and width.
struct TEXT_UNIT {
    INT_S32 start;
    INT_S32 end;
    bool hex;
    INT_U32 code;
    INT_S32 width;
};

bool is_blank(INT_U32 code) { return code == 32 || code == 9; }

// Lays out a text into the lines of a box: each character joins the current
// line, or the line breaks at a newline, at the last blank or hyphen, or
// inside a word with a "-"; the last line ends with "..." when the rest does
// not fit.
class TEXT_BOX_LAYOUT {
public:
    TEXT_BOX_LAYOUT(FONT_ENTRY* font, const FONT_CHOICE& f, const char* text, INT_S32 box_width, INT_S32 max_lines,
                    INT_S32 dots, INT_S32 hyphen, TEXT_LINE* lines)
        : font(font), f(f), text(text), box_width(box_width), max_lines(max_lines), dots(dots), hyphen(hyphen),
          lines(lines), p(text, false, 0, 0) {
        memset(&temp, 0, sizeof temp);
    }

    // The number of lines.
    INT_S32 run() {
        lines[0] = {0, 0, 0, 0};
        for (;;) {
            TEXT_UNIT unit = {};
            PARSE_STEP step = read_unit(unit);
            if (step == STEP_END) break;
            if (step == STEP_NOTHING) continue;
            INT_S32 ended = place(unit);
            if (ended != GOES_ON) return ended;
        }
        return lines[L].count != 0 ? L + 1 : L;
    }

private:
    static const INT_S32 GOES_ON = -1;

    // The next step of the parse; a character comes with its offsets, hex
    // mode, code and width.
    PARSE_STEP read_unit(TEXT_UNIT& unit) {
        INT_U32 code = 0;
        INT_S32 start = 0;
        bool hex_at = p.hex;
        PARSE_STEP step = p.next(code, start);
        if (step != STEP_CHARACTER) return step;
        GLYPH_ENTRY* g = glyph_for(font, f, code, &temp);
        INT_S32 w = g->advance;
        release_temp(g, &temp);
        unit = {start, p.at, hex_at, code, w};
        return step;
    }

    // Starts line L + 1 at offset with the hex mode; the parse resumes there.
    void new_line(INT_S32 offset, bool hex) {
        ++L;
        lines[L] = {offset, 0, 0, static_cast<INT_U8>(hex ? LINE_HEX : 0)};
        p.at = offset;
        p.hex = hex;
        while (!units.empty() && units.back().start >= offset) units.pop_back();
    }

    // The unit joins the line, breaks it or ends the layout (then the number
    // of lines, else GOES_ON).
    INT_S32 place(const TEXT_UNIT& unit) {
        TEXT_LINE& line = lines[L];
        if (unit.code == 10) {
            if (L + 1 >= max_lines) {
                if (!blank_from(text + unit.end)) line.flags |= LINE_DROPPED;
                return max_lines;
            }
            new_line(unit.end, p.hex);
            return GOES_ON;
        }
        if (is_blank(unit.code) && line.count == 0) {
            // Leading blanks are dropped.
            line.start = unit.end;
            line.flags = static_cast<INT_U8>(p.hex ? LINE_HEX : 0);
            return GOES_ON;
        }
        if (L == max_lines - 1 && line.width + unit.width + dots > box_width) return end_last_line(unit);
        if (line.width + unit.width < box_width) {
            ++line.count;
            line.width += unit.width;
            units.push_back(unit);
            return GOES_ON;
        }
        if (L == max_lines - 1) {
            // No line is left to wrap onto.
            line.flags |= LINE_DOTS;
            return L + 1;
        }
        // A line that holds no more than the unit before has nothing to
        // break at: the next line starts with the unit, which the parse reads
        // again, so it is laid out there once.
        if (unit.start - 1 <= line.start)
            new_line(unit.start, unit.hex);
        else
            wrap(unit);
        return GOES_ON;
    }

    // The last line takes the rest of the text whole when it fits, else it
    // ends with "...".
    INT_S32 end_last_line(const TEXT_UNIT& unit) {
        TEXT_LINE& line = lines[L];
        INT_S32 rest = text_width_of(font, f, text + unit.start, -1, unit.hex);
        if (line.width + rest > box_width) {
            line.flags |= LINE_DOTS;
        } else {
            line.count = -1;
            line.width += rest;
        }
        return L + 1;
    }

    // The unit overflows a line that holds more than it: the line breaks
    // after the last hyphen or before the last blank; without either, the
    // word is split where the part and a "-" still fit, else before the unit.
    void wrap(const TEXT_UNIT& unit) {
        TEXT_LINE& line = lines[L];
        INT_S32 work_count = line.count, work_width = line.width;
        INT_S32 break_start = unit.start;
        bool break_hex = unit.hex;
        bool remembered = false;
        INT_S32 point_count = 0, point_width = 0, point_offset = 0;
        bool point_hex = false;
        for (size_t k = units.size(); k-- > 0 && units[k].start > line.start;) {
            const TEXT_UNIT& u = units[k];
            if (u.code == '-') {
                line.count = work_count;
                line.width = work_width;
                new_line(break_start, break_hex);
                return;
            }
            --work_count;
            work_width -= u.width;
            if (!remembered && work_width + hyphen < box_width) {
                remembered = true;
                point_count = work_count;
                point_width = work_width;
                point_offset = u.start;
                point_hex = u.hex;
            }
            if (is_blank(u.code)) {
                line.count = work_count;
                line.width = work_width;
                new_line(u.start, u.hex);
                return;
            }
            break_start = u.start;
            break_hex = u.hex;
        }
        if (remembered) {
            line.count = point_count;
            line.width = point_width;
            line.flags |= LINE_HYPHEN;
            new_line(point_offset, point_hex);
        } else {
            new_line(unit.start, unit.hex);
        }
    }

    FONT_ENTRY* font;
    FONT_CHOICE f;
    const char* text;
    INT_S32 box_width, max_lines, dots, hyphen;
    TEXT_LINE* lines;
    // The current line.
    INT_S32 L = 0;
    // The characters laid out so far, for the walk back of a wrap.
    std::vector<TEXT_UNIT> units;
    TEXT_PARSER p;
    GLYPH_ENTRY temp;
};

} // namespace

void IMAGE::draw_text_box(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, const COLOUR* colour,
                          const COLOUR* background, const COLOUR* underline, INT_S16 slot, INT_S16 glyph_width,
                          INT_S16 glyph_height, const char* text, INT_U8 effects) {
    if (!text || !text[0]) return;
    FONT_CHOICE f = resolve_font(*this, slot, glyph_width, glyph_height);
    FONT_ENTRY* font = usable_font(f);
    if (!font) return;
    add_dirty(x0, y0, x1, y1);
    INT_S32 box_width = x1 - x0 + 1, box_height = y1 - y0 + 1;
    INT_S32 gh = f.height;
    INT_S32 max_lines = box_height / gh;
    if (max_lines < 1) max_lines = 1;
    if (max_lines > TEXT_BOX_MAX_LINES) max_lines = TEXT_BOX_MAX_LINES;
    INT_S32 dots = text_width_of(font, f, "...", -1, false);
    INT_S32 hyphen = text_width_of(font, f, "-", -1, false);

    TEXT_LINE lines[TEXT_BOX_MAX_LINES];
    INT_S32 n = TEXT_BOX_LAYOUT(font, f, text, box_width, max_lines, dots, hyphen, lines).run();

    if (text_watcher && n > 0 && (lines[n - 1].flags & (LINE_DOTS | LINE_DROPPED))) watch_shortened(*this, text);

    for (INT_S32 k = 0; k < n; ++k) {
        const TEXT_LINE& line = lines[k];
        INT_S32 x;
        if (effects & TEXT_EFFECT_LEFT)
            x = x0;
        else if (effects & TEXT_EFFECT_RIGHT)
            x = x1 - line.width - ((line.flags & LINE_DOTS) ? dots : (line.flags & LINE_HYPHEN) ? hyphen : 0);
        else
            x = x0 + (box_width - line.width) / 2 -
                ((line.flags & LINE_DOTS) ? dots / 2 : (line.flags & LINE_HYPHEN) ? hyphen / 2 : 0);
        INT_S32 y;
        if (effects & TEXT_EFFECT_TOP)
            y = y0 + k * gh;
        else if (effects & TEXT_EFFECT_BOTTOM)
            y = y1 + (k - n) * gh;
        else
            y = y0 + (box_height - n * gh) / 2 + k * gh;
        // Every line starts in the caller's colours.
        COLOUR c = value_of(colour), bg = value_of(background), ul = value_of(underline);
        draw_text(clamp16(x), clamp16(y), &c, &bg, &ul, f.slot, f.width, f.height, text + line.start, effects,
                  line.count, (line.flags & LINE_HEX) != 0);
        const char* tail = (line.flags & LINE_DOTS) ? "..." : (line.flags & LINE_HYPHEN) ? "-" : nullptr;
        if (tail) {
            c = value_of(colour);
            bg = value_of(background);
            ul = value_of(underline);
            draw_text(clamp16(x + line.width), clamp16(y), &c, &bg, &ul, f.slot, f.width, f.height, tail, effects, -1,
                      false);
        }
    }
}
