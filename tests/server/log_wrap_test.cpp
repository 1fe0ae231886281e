// Breaking long log lines to the status window's log column.
#include "server/log_wrap.hpp"

#include <gtest/gtest.h>

namespace {

// One pixel per UTF-8 character, so widths are easy to count.
int characters(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace

TEST(LogWrap, PiecesFitTheWidthAndBreakAtBlanksOrBetweenCharacters) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"kick N: sends player N away", 12, {"kick N:", "sends", "player N", "away"}},
      {"abcdefghijklmnop", 6, {"abcdef", "ghijkl", "mnop"}},
      {"ポート(UDP)を入力", 5, {"ポート(U", "DP)を入", "力"}},
      {"a   b", 2, {"a", "b"}},
      {"x", 0, {"x"}},  // a single character too wide still shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> pieces = wrapToWidth(c.text, c.width, characters);
    EXPECT_EQ(pieces, c.pieces);
  }
}
