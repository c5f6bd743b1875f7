#pragma once
// The framework's random source: one global Mersenne Twister (std::mt19937) and the draws
// built on it. The person generator and the game rules share its sequence. Nothing seeds it, so
// every run starts from the default seed 5489 and repeats itself. Ranges come from a plain
// modulo of the 32-bit output, so a given seed always gives the same results.
// It is separate from the platform's Rand().

#include <cstdint>

// The last seed given to SeedRand (0 until then).
extern int32_t MersenneSeed;

// Generator core.
void mt_SeedRand(uint32_t seed);
// The next output; an unseeded generator first seeds itself with 5489.
uint32_t mt_Rand32();
// Output modulo n; n = 0 gives 0 (the output is still consumed).
uint32_t mt_RandMax(uint32_t n);
// lo + output modulo (hi - lo + 1) in unsigned 32-bit arithmetic; the whole 32-bit span
// (where hi - lo + 1 wraps to 0) gives lo + output.
uint32_t mt_RandRange(uint32_t lo, uint32_t hi);

// Throws for a negative seed.
void SeedRand(int32_t seed);
int32_t Rand32();
// 0 .. n - 1; throws for a negative n; n = 0 gives 0.
int32_t RandMax(int32_t n);
// lo .. hi, both included, bounds in either order.
int32_t RandRange(int32_t lo, int32_t hi);
// lo .. hi; a bias above 1 favours values near hi, below 1 values near lo.
int32_t BiasedRandRange(int32_t lo, int32_t hi, double bias);
// Normally distributed around mean (Box-Muller).
double GaussRand(float mean, float deviation);
// lo + |1 + z * deviation| * ((hi - lo) * center) for a standard normal z; not clamped.
double GaussRandRange(double lo, double hi, float center, float deviation);
// lo .. hi leaning towards hi for weight above 0.5 and towards lo below it.
int32_t WeightedRandRange(int32_t lo, int32_t hi, float weight, float strength);

// Back to the unseeded state of a fresh process (for tests).
void ResetMersenneTwister();
