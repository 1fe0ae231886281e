// Fixed-point conversions of the wire's numeric fields.
#include "protocol/constants.hpp"

#include <cmath>
#include <limits>

namespace {
// Truncation toward zero that saturates instead of overflowing on absurd values.
int32_t truncSaturated(double v) {
  // NaN has no integer value and casting it is undefined, so it maps to 0 before the range checks.
  if (std::isnan(v)) return 0;
  // These bounds also catch the infinities, which would otherwise overflow the cast.
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
}  // namespace

// There are 128 steps per pixel, so 1.5 pixels encodes as 192, and -0.01 truncates to 0 rather
// than -1.
int32_t encodePosition(double pixels) { return truncSaturated(pixels * 128.0); }
double decodePosition(int32_t value) { return value / 128.0; }
int32_t encodeVelocity(double perFrame) { return truncSaturated(perFrame * 2048.0); }
double decodeVelocity(int32_t value) { return value / 2048.0; }

int16_t encodeHitPoints(double hp) {
  if (std::isnan(hp)) return 0;
  // Rounding up keeps any health above zero on the wire: 0.01 hp gives ceil(0.16) = 1, not 0.
  double v = std::ceil(hp * 16.0);
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return static_cast<int16_t>(v);
}

// Integer division truncates toward zero, so 31 decodes to 1 and -17 to -1.
int decodeHitPoints(int16_t value) { return value / 16; }
int32_t encodeDamage(double amount) { return truncSaturated(amount * 128.0); }
int decodeDamage(int32_t value) { return value / 128; }
