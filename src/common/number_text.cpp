/*
 * Formats decimal integers with zero padding and parses them with clamping to the int range.
 */
#include "common/number_text.hpp"

#include <climits>
#include <cstdio>

std::string formatInt(int value, int width) {
  // The cap of 15 keeps d + 1 from overflowing on a huge width. For formatInt(-5, 2), d becomes 3
  // and "%03d" gives "-05".
  int d = width > 15 ? 15 : width;
  if (value < 0) d += 1;
  char buf[32];
  if (d >= 1 && d <= 7) {
    std::snprintf(buf, sizeof buf, "%0*d", d, value);
  } else {
    std::snprintf(buf, sizeof buf, "%d", value);
  }
  return buf;
}

int parseInt(std::string_view text) {
  size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long v = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (!overflow) {
      v = v * 10 + (text[i] - '0');
      // Accumulation stops once past INT_MAX + 1, which keeps v bounded however many digits
      // follow; INT_MAX + 1 itself is allowed, so "-2147483648" negates to INT_MIN.
      if (v > static_cast<long long>(INT_MAX) + 1) overflow = true;
    }
  }
  if (negative) v = -v;
  // Overflow clamps by sign: "99999999999" gives INT_MAX.
  if (overflow || v > INT_MAX) return negative ? INT_MIN : INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
