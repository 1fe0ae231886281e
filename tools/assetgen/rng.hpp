// Deterministic random numbers and lattice hashing for the generators: the same seed gives the
// same picture and sound on every run and every machine, unlike the standard distributions.
#pragma once
#include <cstdint>
#include <string>

inline uint64_t mix64(uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

inline uint64_t hashName(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return mix64(h);
}

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(mix64(seed)) {}
  uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ull;
    return mix64(state_);
  }
  // Uniform in [0, 1).
  double real() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double real(double lo, double hi) { return lo + (hi - lo) * real(); }
  // Uniform integer in lo … hi inclusive.
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }

 private:
  uint64_t state_;
};

// A value in [0, 1) fixed by three integers and a seed.
inline double latticeValue(int x, int y, uint64_t seed) {
  uint64_t h = mix64(seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 |
                             static_cast<uint32_t>(y)));
  return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}
