/*
 * Implements a Mersenne Twister whose state is used from a chosen word downward and, once used up,
 * is rebuilt by reseeding instead of being twisted again. random_seed fills and twists the 624
 * words and takes the starting word from the seed's low 10 bits. random_draw tempers one word per
 * call, and the range, double and triangular helpers scale these 31-bit draws with a 64-bit
 * multiply and a shift. The global_ functions route to one shared generator seeded from the clock
 * during static initialisation. Two tools write a shuffled lookup table as a header and append a
 * distribution report to a file.
 */
#include "foundation/random.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

RANDOM_GENERATOR global_random;

namespace {

const INT_S32 STATE_WORDS = 624;
const INT_S32 TWIST_DISTANCE = 397;

void twist(INT_U32* mt) {
    for (INT_S32 i = 0; i < STATE_WORDS; ++i) {
        // Joins the top bit of word i with the low 31 bits of the next word, wrapping at the end.
        // It then mixes in the word 397 ahead, plus the constant matrix when the low bit is set.
        INT_U32 y = (mt[i] & 0x80000000u) | (mt[(i + 1) % STATE_WORDS] & 0x7FFFFFFFu);
        mt[i] = mt[(i + TWIST_DISTANCE) % STATE_WORDS] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
}

// The shared generator is ready before any application code runs.
struct GLOBAL_RANDOM_SEEDER {
    // Runs during static initialisation of this file and seeds the shared generator from the
    // clock.
    GLOBAL_RANDOM_SEEDER() { random_seed_from_time(&global_random); }
} global_random_seeder;

// Products of a span and a draw are 64-bit; shifts of signed values are
// arithmetic.
INT_S64 scaled(INT_S64 span, INT_U32 r) { return (span * static_cast<INT_S64>(r)) >> 31; }

// Maps a draw in 0..2^31-1 onto 0..2^31-2, so dividing by 2147483647.0 in the double helpers never
// reaches 1.
INT_S32 draw_index(RANDOM_GENERATOR* g) { return static_cast<INT_S32>((static_cast<INT_S64>(random_draw(g)) * 2147483647) >> 31); }

} // namespace

void random_seed(RANDOM_GENERATOR* g, INT_U32 seed) {
    // A seed of 0x1234 keeps 0x1000 as seed_high and starts at word 0x234 (564). A low part of
    // 624..1023 starts at word 623.
    g->seed_high = seed & ~0x3FFu;
    INT_U32 start = seed & 0x3FFu;
    g->index = start >= STATE_WORDS ? STATE_WORDS - 1 : static_cast<INT_S32>(start);
    g->state[0] = g->seed_high;
    for (INT_S32 i = 1; i < STATE_WORDS; ++i)
        g->state[i] = 1812433253u * (g->state[i - 1] ^ (g->state[i - 1] >> 30)) + static_cast<INT_U32>(i);
    twist(g->state);
}

void random_seed_from_time(RANDOM_GENERATOR* g) { random_seed(g, static_cast<INT_U32>(time(nullptr)) << 10); }

INT_U32 random_get_seed(const RANDOM_GENERATOR* g) { return g->seed_high | static_cast<INT_U32>(g->index); }

INT_U32 random_draw(RANDOM_GENERATOR* g) {
    // A used-up state is rebuilt from word 397 with all low 10 bits set. The reseeded generator
    // therefore restarts at word 623 and runs through all 624 words again.
    if (g->index < 0) random_seed(g, g->state[TWIST_DISTANCE] | 0x3FFu);
    INT_U32 y = g->state[g->index];
    g->index -= 1;
    // Tempering. The final mask drops the top bit, so every draw is 31 bits.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & 0x7FFFFFFFu;
}

INT_S32 random_range(RANDOM_GENERATOR* g, INT_S32 low, INT_S32 high) {
    if (low >= high) return low;
    // The span as a signed 32-bit value, as callers are promised.
    INT_S32 span = static_cast<INT_S32>(static_cast<INT_U32>(high) - static_cast<INT_U32>(low));
    // scaled gives span * r >> 31, which lies in 0..span-1. For example, span 10 with the largest
    // draw 2^31-1 yields 9.
    return static_cast<INT_S32>(low + scaled(span, random_draw(g)));
}

FLOAT_64 random_double(RANDOM_GENERATOR* g, FLOAT_64 scale) { return scale * draw_index(g) / 2147483647.0; }

INT_S32 random_triangular(RANDOM_GENERATOR* g, INT_S32 low, INT_S32 mode, INT_S32 high) {
    if (low >= high || mode < low || high < mode) return low;
    INT_S64 below = static_cast<INT_S64>(mode) - low;
    INT_S64 above = static_cast<INT_S64>(high) - mode;
    // e lies in [0, below) and f in [0, above). The result is then spread over [mode - e, mode +
    // f), so both ends of this window lean toward mode.
    INT_S64 e = below > 0 ? scaled(below, random_draw(g)) : 0;
    INT_S64 f = above > 0 ? scaled(above, random_draw(g)) : 0;
    // Both sides are empty or both draws were zero, so a third draw would add nothing.
    if (e + f == 0) return mode;
    return static_cast<INT_S32>(mode - e + scaled(e + f, random_draw(g)));
}

void global_random_seed(INT_U32 seed) { random_seed(&global_random, seed); }
INT_U32 global_random_get_seed() { return random_get_seed(&global_random); }
INT_S32 global_random_range(INT_S32 low, INT_S32 high) { return random_range(&global_random, low, high); }

INT_S32 global_random_below(INT_S32 n) {
    if (n <= 0) return 0;
    // n is positive here, so the result lies in 0..n-1.
    return static_cast<INT_S32>(scaled(n, random_draw(&global_random)));
}

FLOAT_64 global_random_between(FLOAT_64 low, FLOAT_64 high) {
    return low + (high - low) * draw_index(&global_random) / 2147483647.0;
}

FLOAT_64 global_random_double(FLOAT_64 scale) { return random_double(&global_random, scale); }

INT_S32 global_random_triangular(INT_S32 low, INT_S32 mode, INT_S32 high) {
    return random_triangular(&global_random, low, mode, high);
}

// ---- tools ------------------------------------------------------------------

namespace {

// One banner line: 75 characters, framed by "//".
std::string banner_line(const char* text) {
    // Four characters of frame, then the text cut at 71 and padded to 73, then "//" and a newline:
    // 75 characters before the newline.
    std::string line = "//  ";
    line += text;
    if (line.size() > 71) line.resize(71);
    line.append(73 - line.size(), ' ');
    return line + "//\n";
}

} // namespace

bool create_random_table(INT_S32 max_num, INT_S32 repeats, INT_S32 shuffles, const char* file) {
    if (!file || max_num <= 0 || repeats <= 0) return false;
    // Computed in 64 bits so the product of max_num and repeats is checked against INT32_MAX
    // before it is used.
    INT_S64 size = static_cast<INT_S64>(max_num) * repeats;
    if (size > INT32_MAX) return false;
    INT_S32* table = static_cast<INT_S32*>(malloc(static_cast<size_t>(size) * sizeof(INT_S32)));
    if (!table) return false;
    // Builds repeats runs of 0..max_num-1. For example, max_num 3 and repeats 2 give 0 1 2 0 1 2
    // before shuffling.
    for (INT_S64 i = 0; i < size; ++i) table[i] = static_cast<INT_S32>(i % max_num);
    for (INT_S32 s = 0; s < shuffles; ++s) {
        INT_U64 positions[2];
        for (INT_U64& p : positions) {
            INT_U64 a = static_cast<INT_U64>(rand());
            INT_U64 b = static_cast<INT_U64>(rand());
            // Two rand values are multiplied so a position can reach beyond RAND_MAX. A product at
            // or above size is reduced modulo size.
            p = a * b;
            if (p >= static_cast<INT_U64>(size)) p %= static_cast<INT_U64>(size);
        }
        INT_S32 t = table[positions[0]];
        table[positions[0]] = table[positions[1]];
        table[positions[1]] = t;
    }
    FILE* out = fopen(file, "w");
    if (!out) {
        free(table);
        return false;
    }
    char date[64];
    time_t now = time(nullptr);
    struct tm parts;
    // Falls back to a bare "Date:" when either the local time or the formatting fails.
    if (!localtime_r(&now, &parts) || !strftime(date, sizeof date, "Date: %d %b %Y", &parts)) strcpy(date, "Date:");
    const std::string rule = "//" + std::string(71, '/') + "//\n";
    std::string banner = rule;
    const char* lines[] = {"",
                           "PLATFORM",
                           "",
                           "File Name: random_table.h",
                           "Author: create_random_table",
                           date,
                           "Description: Random lookup table",
                           "",
                           "Generated file: included only by the random-number source file.",
                           "",
                           "Amendments:",
                           "",
                           "",
                           ""};
    for (const char* line : lines) banner += banner_line(line);
    banner += rule;
    // The digit count of max_num, used as a field width so the numbers line up in columns.
    int width = snprintf(nullptr, 0, "%d", max_num);
    bool ok = fputs(banner.c_str(), out) >= 0;
    fprintf(out, "#ifdef RANDOM_CPP\n\n");
    fprintf(out, "// table generated by create_random_table( %d /*max_num*/, %d /*repeats*/, %d /*shuffles*/, %s /*file*/ );\n",
            max_num, repeats, shuffles, file);
    fprintf(out, "static INT_S32 random_max_value\t= %d;\n", max_num);
    fprintf(out, "static INT_S32 random_table_sz\t= %d;\n", static_cast<INT_S32>(size));
    fprintf(out, "static INT_S32 random_table[]\t\t=\n{\n\t");
    for (INT_S64 i = 0; i < size; ++i)
        fprintf(out, "%*d%c%s", width, table[i], i + 1 < size ? ',' : ' ', i % 10 == 9 ? "\n\t" : " ");
    fprintf(out, "\n};\n\n#endif");
    free(table);
    // ok starts from the banner write alone. The later fprintf calls are checked only through
    // ferror.
    if (ferror(out)) ok = false;
    if (fclose(out) != 0) ok = false;
    return ok;
}

bool random_report(INT_S32 count, const char* file) {
    // The average divides by count and the counters need one slot at least.
    if (count < 1 || !file) return false;
    const INT_S32 draws = 30 * 65535;
    INT_S32* counters = static_cast<INT_S32*>(calloc(static_cast<size_t>(count), sizeof(INT_S32)));
    if (!counters) return false;
    for (INT_S32 i = 0; i < draws; ++i) counters[global_random_below(count)]++;
    // min_count starts at draws, an upper bound, and skips values never drawn. Ties for the
    // maximum go to the later value because the test is >=.
    INT_S32 min_count = draws, min_value = 0, max_count = 0, max_value = 0, never = 0;
    // sum ends equal to draws, so the reported average is draws / count rounded down.
    INT_S64 sum = 0;
    for (INT_S32 v = 0; v < count; ++v) {
        INT_S32 c = counters[v];
        if (c != 0 && c < min_count) {
            min_count = c;
            min_value = v;
        }
        if (c >= max_count) {
            max_count = c;
            max_value = v;
        }
        if (c == 0) never++;
        sum += c;
    }
    free(counters);
    FILE* out = fopen(file, "a");
    if (!out) return false;
    fprintf(out,
            "\nRandom report for %d (%d numbers)\nMIN - %d was retured %d times\nMAX - %d was retured %d times\n"
            "Average times each number retuned %d\nUnreturned values %d\n",
            count, draws, min_value, min_count, max_value, max_count, static_cast<INT_S32>(sum / count), never);
    bool ok = !ferror(out);
    return fclose(out) == 0 && ok;
}
