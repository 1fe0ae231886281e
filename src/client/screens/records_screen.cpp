// The leaderboard screen: paging and scrolling, and the rows of the shown ranking.
#include "client/screens/records_screen.hpp"

#include <algorithm>

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/game_flow.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/title_scene.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kLabelGrey = plat::rgb(200, 200, 200);
constexpr plat::Color kNewYellow = plat::rgb(255, 255, 0);

constexpr int kNewMarkRight = 794;

// English needs a space between "Iron" and "Pickaxe"; Japanese runs the words together.
int labelGap() { return currentLanguage() == Language::English ? 5 : 0; }

}  // namespace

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

std::string recordDepthOrTimeText(const RankingEntry& entry, int endRow) {
  if (entry.depth + 1 < endRow) return std::to_string(entry.depth + 1) + " m";
  int minutes = entry.time / 3600;
  int seconds = (entry.time / 60) % 60;
  if (minutes > 999) {
    minutes = 999;
    seconds = 59;
  }
  return tr(TextId::RecordsTime, {std::to_string(minutes), std::to_string(seconds)});
}

void updateRecordsScreen(ClientParts& client) {
  RankingState& r = client.rankings();
  // Difficulty by presses; a held Up or Down scrolls on its first frame and then every fourth.
  if (client.input().menuPressed(kActionLeft, client.app().textInputActive) && r.shownDifficulty > 0)
    r.shownDifficulty -= 1;
  if (client.input().menuPressed(kActionRight, client.app().textInputActive) && r.shownDifficulty < 3)
    r.shownDifficulty += 1;
  if (r.shownDifficulty < 0 || r.shownDifficulty > 3) return;

  RankingTable& table = r.tables[r.shownDifficulty];
  int count = static_cast<int>(table.entries.size());
  if (client.input().menuRepeating(kActionUp, 4, client.app().textInputActive) && table.firstShown > 0)
    table.firstShown -= 1;
  if (client.input().menuRepeating(kActionDown, 4, client.app().textInputActive) &&
      table.firstShown < count - kRankingRowsShown)
    table.firstShown += 1;
  // The wheel scrolls a row a step, within the same bounds.
  const int wheel = client.menuMouse().mouse.wheel;
  if (wheel != 0 && count > kRankingRowsShown)
    table.firstShown = std::clamp(table.firstShown - wheel, 0, count - kRankingRowsShown);
}

void drawRecordsScreen(ClientParts& client) {
  const RankingState& r = client.rankings();
  if (r.shownDifficulty < 0 || r.shownDifficulty > 3) return;
  const RankingTable& table = r.tables[r.shownDifficulty];
  // The board stands on a dark backing: the game under it (a defeated miner, its HUD) stays
  // visible but out of the way.
  plat::setBlend(plat::Blend::Alpha, 190);
  plat::fillRect(0, 0, 800, 600, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  drawText(400, 40, kWhite, fontHandle(2), 0, 1.0, 1.0, tr(TextId::RecordsTitle, {difficultyName(r.shownDifficulty)}));

  int endRow = client.game().map.endRow;
  bool markNewest = r.shownDifficulty == r.lastRecordedDifficulty;
  int first = std::max(0, table.firstShown);
  int count = static_cast<int>(table.entries.size());
  for (int i = first, k = 0; i < count && k < kRankingRowsShown; ++i, ++k) {
    const RankingEntry& e = table.entries[i];
    int y = 100 + 38 * k;
    drawText(160, y, kWhite, fontHandle(1), 1, 1.0, 1.0, ordinalText(i + 1));
    // "999 min 59 s" is wider than its column: the English time is drawn smaller.
    const double depthOrTimeScale = e.depth + 1 < endRow ? 1.0 : trScale(TextId::RecordsTime);
    drawText(330, y, kWhite, fontHandle(1), 1, depthOrTimeScale, depthOrTimeScale, recordDepthOrTimeText(e, endRow));
    const double playersScale = trScale(TextId::RecordsPlayers);
    drawText(380, y + 4, kWhite, fontHandle(4), 1, playersScale, playersScale,
             tr(TextId::RecordsPlayers, {std::to_string(e.players)}));
    const double pickScale = tierNameScale(e.pickaxe), armourScale = tierNameScale(e.armour);
    drawText(480, y + 4, kWhite, fontHandle(4), 1, pickScale, pickScale, tierName(e.pickaxe));
    drawText(480 + labelGap(), y + 6, kLabelGrey, fontHandle(0), -1, 1.0, 1.0, tr(TextId::LabelPickaxe));
    drawText(640, y + 4, kWhite, fontHandle(4), 1, armourScale, armourScale, tierName(e.armour));
    drawText(640 + labelGap(), y + 6, kLabelGrey, fontHandle(0), -1, 1.0, 1.0, tr(TextId::LabelArmour));
    if (markNewest && i == table.newestIndex) {
      // At the right edge: at 760 it ran into the armour label.
      drawText(kNewMarkRight, y, kNewYellow, fontHandle(4), 1, 1.0, 1.0, "!NEW!");
      drawText(40, y, kNewYellow, fontHandle(4), -1, 1.0, 1.0, "!NEW!");
    }
  }
  if (count == 0) drawText(400, 250, kLabelGrey, fontHandle(1), 0, 0.7, 0.7, tr(TextId::RecordsEmpty));
  // Opened from the title there is nothing to play again: the screen only goes back.
  const bool afterGame = gamePlayedInWorld(client.scenes(), joinedCount(client.game()));
  if (afterGame) drawText(400, 540, kWhite, fontHandle(0), 0, 0.9, 0.9, tr(TextId::RecordsRestart));
  const InputState& input = client.input();
  if (afterGame && !client.app().exhibitionMode) {
    drawKeyHints({tr(TextId::HintDifficulty, {leftRightKeys(input)}), tr(TextId::HintScroll, {upDownKeys(input)}),
                  tr(TextId::HintPlayAgain, {startKeys(input, joinedSources(client.game()))}),
                  tr(TextId::HintTitle, {shortKeyName(kKeyEscape)})});
  } else {
    drawKeyHints(
        {tr(TextId::HintDifficulty, {leftRightKeys(input)}), tr(TextId::HintScroll, {upDownKeys(input)}),
         afterGame ? tr(TextId::HintPlayAgain, {startKeys(input, joinedSources(client.game()))}) : okBackHint(input)});
  }
}
