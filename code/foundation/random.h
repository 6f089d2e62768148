// The framework's random numbers: MT19937 generators with a seeding rule of
// their own. The seed's low 10 bits choose the state word to start from;
// words are used downwards, and a used-up state is not twisted again but
// rebuilt from a seed taken out of the old state (word 397).
//
// Not for secrets: the generator is predictable from a few outputs and the
// shared one is seeded from the clock. Nothing drawn here (random texts,
// UUIDs, scramble keys) may serve as a password, key or token.
#ifndef VEXO_RANDOM_H
#define VEXO_RANDOM_H

#include "common/vexo_types.h"

struct RANDOM_GENERATOR {
    // Next state word to use; counts down; below 0 the state is used up.
    INT_S32 index;
    // The seed with its low 10 bits cleared.
    INT_U32 seed_high;
    INT_U32 state[624];
};

// The process-wide generator, seeded from the clock before start-up.
extern RANDOM_GENERATOR global_random;

void random_seed(RANDOM_GENERATOR* generator, INT_U32 seed);
// The calendar time in seconds shifted left by 10 bits (start index 0).
void random_seed_from_time(RANDOM_GENERATOR* generator);
// seed_high | index: seeding another generator with it (while index >= 0)
// continues exactly where this one stands.
INT_U32 random_get_seed(const RANDOM_GENERATOR* generator);
// [low, high); low when low >= high (nothing drawn). The span must fit in
// 32 signed bits.
INT_S32 random_range(RANDOM_GENERATOR* generator, INT_S32 low, INT_S32 high);
// [0, scale).
FLOAT_64 random_double(RANDOM_GENERATOR* generator, FLOAT_64 scale);
// [low, high), clustered around mode; low when low >= high, mode < low or
// high < mode.
INT_S32 random_triangular(RANDOM_GENERATOR* generator, INT_S32 low, INT_S32 mode, INT_S32 high);
// One 31-bit number (rebuilding a used-up state first).
INT_U32 random_draw(RANDOM_GENERATOR* generator);

void global_random_seed(INT_U32 seed);
INT_U32 global_random_get_seed();
INT_S32 global_random_range(INT_S32 low, INT_S32 high);
// [0, n); 0 when n <= 0 (nothing drawn).
INT_S32 global_random_below(INT_S32 n);
FLOAT_64 global_random_between(FLOAT_64 low, FLOAT_64 high);
FLOAT_64 global_random_double(FLOAT_64 scale);
INT_S32 global_random_triangular(INT_S32 low, INT_S32 mode, INT_S32 high);

// Writes a header file holding max_num x repeats numbers (repeats runs of
// 0 .. max_num-1) exchanged shuffles times with the C library's rand.
// False when nothing could be written.
bool create_random_table(INT_S32 max_num, INT_S32 repeats, INT_S32 shuffles, const char* file);
// Appends a distribution report of 1966050 draws of global_random_below
// (count) to the file. A count below 1 writes nothing.
bool random_report(INT_S32 count, const char* file);

#endif
