/*
 * One MT19937 behind a function-local static, so it exists at first use; until it is seeded it
 * starts from 5489, the engine's standard default seed.
 */
#include "common/random.hpp"

#include <chrono>
#include <random>

namespace {
std::mt19937& generator() {
  static std::mt19937 gen(5489u);
  return gen;
}
}  // namespace

void seedRandomFromClock() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  seedRandom(static_cast<uint32_t>(ms));
}

void seedRandom(uint32_t seed) { generator().seed(seed); }

int randomInt(int n) {
  // The draw comes before the n < 0 check, so every call advances the generator.
  uint64_t out = generator()();
  if (n < 0) return 0;
  // Multiplying the 32-bit draw by n + 1 and keeping the top 32 bits maps it onto 0…n: with n = 2,
  // 0x80000000 maps to 1.
  return static_cast<int>((out * (static_cast<uint64_t>(n) + 1)) >> 32);
}

double randomReal(double lo, double hi) {
  constexpr int kSteps = 268435455;
  return lo + static_cast<double>(randomInt(kSteps)) / kSteps * (hi - lo);
}
