// The program-wide random generator: one MT19937, seeded once, shared by world generation
// and every game rule that rolls a die.
#pragma once
#include <cstdint>

// Seeds the generator from the millisecond clock (the normal start) or from a fixed value.
void seedRandomFromClock();
void seedRandom(uint32_t seed);

// An integer 0 … n: (32-bit output × (n + 1)) >> 32. n < 0 yields 0.
int randomInt(int n);

// A real in [lo, hi]: lo + randomInt(268435455) / 268435455 × (hi − lo).
double randomReal(double lo, double hi);
