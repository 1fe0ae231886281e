// The leaderboard screen: paging and scrolling, and the rows of the shown ranking.
#include "client/records/records_screen.hpp"

#include "client/input/input.hpp"
#include "client/records/rankings.hpp"

namespace {

// True only on the first frame an action is held, so holding it moves one step.
bool pressed(int action) { return menuActionCount(action) == 1; }

// A held direction moves on its first frame and then every fourth.
bool repeating(int action) { return menuActionCount(action) % 4 == 1; }

}  // namespace

// The tens digit decides first: 11, 12 and 13 (and 111, 112, …) take "th", while 21 gives "21st",
// 22 "22nd" and 103 "103rd".
std::string ordinalText(int n) {
  const char* suffix = "th";
  if ((n / 10) % 10 != 1) {
    switch (n % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
    }
  }
  return std::to_string(n) + suffix;
}

// Short of endRow it shows the depth, 1-based, in metres; otherwise the time, counted in sixtieths
// of a second. E.g. 7384 gives 2 minutes and 3 seconds. Anything past 999 minutes shows as 999
// minutes 59 seconds.
std::string recordDepthOrTimeText(const RankingEntry& entry, int endRow) {
  if (entry.depth + 1 < endRow) return std::to_string(entry.depth + 1) + " m";
  int minutes = entry.time / 3600;
  int seconds = (entry.time / 60) % 60;
  if (minutes > 999) {
    minutes = 999;
    seconds = 59;
  }
  return std::to_string(minutes) + "分" + std::to_string(seconds) + "秒";
}

void updateRecordsScreen() {
  RankingState& r = rankings();
  // The difficulty shown stays within 0 to 3; a press at either end does nothing.
  if (pressed(kActionLeft) && r.shownDifficulty > 0) r.shownDifficulty -= 1;
  if (pressed(kActionRight) && r.shownDifficulty < 3) r.shownDifficulty += 1;
  if (r.shownDifficulty < 0 || r.shownDifficulty > 3) return;

  RankingTable& table = r.tables[r.shownDifficulty];
  int count = static_cast<int>(table.entries.size());
  // Scrolling is held between 0 and count − kRankingRowsShown, so a table shorter than one page
  // never scrolls down.
  if (repeating(kActionUp) && table.firstShown > 0) table.firstShown -= 1;
  if (repeating(kActionDown) && table.firstShown < count - kRankingRowsShown) table.firstShown += 1;
}

void drawRecordsScreen() {}
