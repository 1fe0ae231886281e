// The texts of the status window, worked out apart from the drawing so they can be checked.
#pragma once
#include <string>
#include <vector>

#include "common/locale_language.hpp"

class Server;

struct StatusLine {
  int y;
  std::string text;
};

// The right-aligned lines: the player count at the top, one line per shown slot, and the
// traffic and frame-rate figures at the bottom.
std::vector<StatusLine> statusRightLines(const Server& server, double fps, Language language = Language::Japanese);
// "12.34": two decimals.
std::string twoDecimals(double value);
