#include "quorm/base.util.random.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/platform.numeric.h"

int32_t MersenneSeed = 0;

namespace {

// Made at the first draw or seeding, with std::mt19937's default seed 5489, so a generator
// nobody seeded gives the reference sequence, whichever unit draws first as the program starts.
std::mt19937& Engine() {
  static std::mt19937 engine;
  return engine;
}

std::string Quoted(int32_t value) {
  return "\"" + std::to_string(value) + "\"";
}

// A uniform draw over lo .. hi where hi - lo may need all 32 bits.
int32_t RandSpan(int32_t lo, int32_t hi) {
  const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + mt_RandRange(0, span));
}

}  // namespace

void mt_SeedRand(uint32_t seed) {
  Engine().seed(seed);
}

uint32_t mt_Rand32() {
  return static_cast<uint32_t>(Engine()());
}

uint32_t mt_RandMax(uint32_t n) {
  const uint32_t output = mt_Rand32();
  return n == 0 ? 0 : output % n;
}

uint32_t mt_RandRange(uint32_t lo, uint32_t hi) {
  const uint32_t count = hi - lo + 1;
  const uint32_t output = mt_Rand32();
  return lo + (count == 0 ? output : output % count);
}

void SeedRand(int32_t seed) {
  if (seed < 0) {
    throw std::invalid_argument("SeedRand got passed a negative seed " + Quoted(seed) +
                                ". not allowed.");
  }
  MersenneSeed = seed;
  mt_SeedRand(static_cast<uint32_t>(seed));
}

int32_t Rand32() {
  return static_cast<int32_t>(mt_Rand32());
}

int32_t RandMax(int32_t n) {
  if (n < 0) {
    throw std::invalid_argument("RandMax got passed a negative limit " + Quoted(n) +
                                ". not allowed.");
  }
  return static_cast<int32_t>(mt_RandMax(static_cast<uint32_t>(n)));
}

int32_t RandRange(int32_t lo, int32_t hi) {
  if (hi < lo) {
    std::swap(lo, hi);
  }
  // Negative and non-negative bounds both come down to lo + output modulo the count.
  return RandSpan(lo, hi);
}

int32_t BiasedRandRange(int32_t lo, int32_t hi, double bias) {
  const double r = mt_RandRange(0, 1000000);
  const double p = std::pow(r / 1000000.0, bias);
  return SaturateToInt(hi - p * (static_cast<double>(hi) - lo));
}

double GaussRand(float mean, float deviation) {
  const float u1 = static_cast<float>(mt_RandMax(999998) + 1) / 1000000.0f;
  const float u2 = static_cast<float>(mt_RandMax(999998) + 1) / 1000000.0f;
  return mean + deviation * std::sqrt(-2 * std::log(static_cast<double>(u1))) *
                    std::cos(2 * std::numbers::pi * u2);
}

double GaussRandRange(double lo, double hi, float center, float deviation) {
  float u1 = static_cast<float>(mt_RandRange(0, 1000000)) / 1000000.0f;
  const float u2 = static_cast<float>(mt_RandRange(0, 1000000)) / 1000000.0f;
  // ln 0 has no value; the smallest step of the draw stands in for 0.
  if (u1 == 0) {
    u1 = 1 / 1000000.0f;
  }
  const double z =
      std::sqrt(-2 * std::log(static_cast<double>(u1))) * std::cos(2 * std::numbers::pi * u2);
  return lo + std::fabs(1 + z * deviation) * ((hi - lo) * center);
}

// With probability 2 * |0.5 - weight| the draw is uniform over a narrower window that shares
// the favoured bound and is centred nearer to it; otherwise over the whole range. Negative
// ranges are shifted to start at 0 and shifted back at the end. The work runs in 64 bits so
// that the shift cannot overflow.
int32_t WeightedRandRange(int32_t lo, int32_t hi, float weight, float strength) {
  if (hi < lo) {
    std::swap(lo, hi);
  }
  int64_t offset = 0;
  int64_t low = lo;
  int64_t high = hi;
  if (low < 0) {
    offset = -low;
    low = 0;
    high += offset;
  }
  const auto result = [offset](int64_t value) { return static_cast<int32_t>(value - offset); };
  const auto draw = [](int64_t from, int64_t to) {
    if (to < from) {
      std::swap(from, to);
    }
    return from + mt_RandRange(0, static_cast<uint32_t>(to - from));
  };

  if (weight == 0.5f) {
    return result(draw(low, high));
  }
  if (weight <= 0) {
    return result(low);
  }
  if (weight >= 1) {
    return result(high);
  }

  const float chance = 2 * std::fabs(0.5f - weight);
  const double r = mt_RandMax(100000) / 100000.0;
  if (r < chance) {
    float center = 0.5f * static_cast<float>(low + high);
    const int64_t half = SaturateToLong(0.5 * static_cast<double>(high - low));
    const auto shift = static_cast<float>(
        std::pow(std::fabs(1 - 2 * static_cast<double>(weight)), static_cast<double>(strength)) *
        static_cast<double>(half));
    int64_t w = 0;
    if (weight > 0.5f) {
      center += shift;
      w = SaturateToLong(static_cast<float>(high) - center);
    } else {
      center -= shift;
      w = SaturateToLong(center - static_cast<float>(low));
    }
    high = SaturateToLong(center + static_cast<float>(w));
    low = SaturateToLong(center - static_cast<float>(w));
  }
  return result(draw(low, high));
}

void ResetMersenneTwister() {
  Engine().seed(std::mt19937::default_seed);
  MersenneSeed = 0;
}
