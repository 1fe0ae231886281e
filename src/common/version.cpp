#include "common/version.hpp"

std::string versionText() {
  const int parts[4] = {1, 2, 1, 0};
  std::string s;
  for (int i = 0; i < 4; ++i) {
    if (i) s += '.';
    s += std::to_string(parts[i]);
  }
  return s;
}
