// Greedy line breaking by measured width.
#include "server/log_wrap.hpp"

namespace {

// The byte length of the UTF-8 character starting at text[at] (1 for a stray byte).
size_t charLength(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < n; ++i) {
    if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

std::vector<std::string> wrapToWidth(const std::string& text, int width,
                                     const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> pieces;
  std::string current;
  size_t at = 0;
  while (at < text.size()) {
    const size_t n = charLength(text, at);
    const std::string next = text.substr(at, n);
    if (current.empty() || measure(current + next) <= width) {
      // Blanks at the start of a piece would only push it right.
      if (!(current.empty() && next == " " && !pieces.empty())) current += next;
      at += n;
      continue;
    }
    // The character waits for the next round: the rest after the break may still be too wide.
    const size_t blank = current.rfind(' ');
    if (blank != std::string::npos && blank > 0) {
      pieces.push_back(current.substr(0, blank));
      current = current.substr(blank + 1);
    } else {
      pieces.push_back(current);
      current.clear();
    }
  }
  pieces.push_back(current);
  return pieces;
}
