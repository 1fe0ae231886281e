// Turning numbers into text and back, the same way on every screen, file and wire text.
#pragma once
#include <string>
#include <string_view>

// value padded with zeros to width characters (the sign counts); width outside 1…7 after
// adding the sign means plain decimal. formatInt(5, 3) == "005", formatInt(-5, 2) == "-05".
std::string formatInt(int value, int width);

// An optionally signed decimal after leading white space, stopping at the first character
// that cannot continue it; 0 when nothing can be read; clamped to the 32-bit range.
int parseInt(std::string_view text);
