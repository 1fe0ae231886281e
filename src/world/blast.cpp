// The strength of a bomb's blast over its disc.
#include "world/blast.hpp"

#include <cmath>

int blastAmount(int d2, int digAmount) {
  return static_cast<int>(std::floor((11.0 - std::sqrt(static_cast<double>(d2))) * digAmount));
}
