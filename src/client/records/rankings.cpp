// Ranking tables: ordering, the text file of each difficulty, and recording a finished game.
#include "client/records/rankings.hpp"

#include <algorithm>

#include "client/core/scene.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/player.hpp"
#include "client/world/map_draw.hpp"
#include "common/file_io.hpp"
#include "common/number_text.hpp"

namespace {

// Ends every field in a saved line; parseRankingLine skips past it by its length of 2.
const char* const kSeparator = "<>";

// The one set of ranking tables for the client; rankings() hands out references to it, and
// resetRankings replaces it whole.
RankingState state;

}  // namespace

RankingState& rankings() { return state; }

void resetRankings() { state = RankingState{}; }

// Order is deeper first, then less time, then the better pickaxe, then the better armour. Two
// entries equal in all four compare as neither before the other.
bool ranksBefore(const RankingEntry& a, const RankingEntry& b) {
  if (a.depth != b.depth) return a.depth > b.depth;
  if (a.time != b.time) return a.time < b.time;
  if (a.pickaxe != b.pickaxe) return a.pickaxe > b.pickaxe;
  return a.armour > b.armour;
}

// stable_sort keeps tied entries in their current order, so a newly appended entry that ties goes
// below the older ones.
void sortRanking(RankingTable& table) { std::stable_sort(table.entries.begin(), table.entries.end(), ranksBefore); }

std::string rankingFilePath(const RankingTable& table) {
  // One file per table, named ranking_<tag>_<difficulty>.dat inside the rankings folder.
  return state.folder + "/ranking_" + std::to_string(table.tag) + "_" + std::to_string(table.difficulty) + ".dat";
}

// Writes players, depth, pickaxe, armour and time, each followed by the separator: e.g.
// "2<>150<>3<>1<>9000<>". The serial is not saved.
std::string formatRankingLine(const RankingEntry& e) {
  std::string line;
  for (int32_t v : {e.players, e.depth, e.pickaxe, e.armour, e.time}) {
    line += std::to_string(v);
    line += kSeparator;
  }
  return line;
}

// Fills fields in the order formatRankingLine writes them; when the separators run out, the rest
// keep their RankingEntry defaults. The trailing separator leaves an empty last piece, which ends
// the loop.
RankingEntry parseRankingLine(std::string_view line) {
  RankingEntry e;
  int32_t* fields[] = {&e.players, &e.depth, &e.pickaxe, &e.armour, &e.time};
  size_t start = 0;
  for (int32_t* field : fields) {
    size_t end = line.find(kSeparator, start);
    std::string_view piece = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    *field = parseInt(piece);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return e;
}

// Scrolls so the entry at index sits 4 rows below the top, held between 0 and the last full page.
// E.g. index 2 gives 0; with fewer entries than kRankingRowsShown the min is negative and the max
// makes it 0.
int firstShownFor(int entryCount, int index) {
  return std::max(0, std::min(entryCount - kRankingRowsShown, index - 4));
}

// Entries are cleared first, so a missing or unreadable file leaves the table empty. Lines are
// taken in file order without sorting; a final line without a newline is still read, and blank
// lines are skipped.
void loadRanking(RankingTable& table) {
  ensureDirectory(state.folder);
  table.entries.clear();
  std::optional<std::string> data = readWholeFile(rankingFilePath(table));
  if (!data) return;
  std::string_view text = *data;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // Files written on Windows end their lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    table.entries.push_back(parseRankingLine(line));
  }
}

bool saveRanking(const RankingTable& table) {
  std::string data;
  for (const RankingEntry& e : table.entries) {
    data += formatRankingLine(e);
    data += '\n';
  }
  return writeWholeFile(rankingFilePath(table), data);
}

void loadRankings() {
  for (RankingTable& t : state.tables) loadRanking(t);
}

void saveRankings() {
  for (const RankingTable& t : state.tables) saveRanking(t);
}

// Records at most one game until clearRecordGuard, and only for difficulties 0 to 3; in either
// failing case it returns false with no state touched. Negative tiers are stored as 0.
bool recordFinishedGame(const FinishedGame& game) {
  if (state.recordedThisGame || game.difficulty < 0 || game.difficulty > 3) return false;
  state.shownDifficulty = game.difficulty;
  state.lastRecordedDifficulty = game.difficulty;
  state.recordedThisGame = true;
  // A fresh serial per recorded game lets the new entry be found again after sorting moves it.
  state.serialCounter += 1;

  RankingEntry entry;
  entry.players = game.players;
  entry.depth = game.depth;
  entry.pickaxe = std::max(0, game.pickaxe);
  entry.armour = std::max(0, game.armour);
  entry.time = game.time;
  entry.serial = state.serialCounter;

  RankingTable& table = state.tables[game.difficulty];
  table.newestSerial = entry.serial;
  table.entries.push_back(entry);
  sortRanking(table);

  // newestIndex stays −1 and firstShown is left alone if no entry carries the serial.
  table.newestIndex = -1;
  for (size_t i = 0; i < table.entries.size(); ++i) {
    if (table.entries[i].serial == table.newestSerial) {
      table.newestIndex = static_cast<int32_t>(i);
      break;
    }
  }
  if (table.newestIndex >= 0) {
    table.firstShown = firstShownFor(static_cast<int>(table.entries.size()), table.newestIndex);
  }
  // Only the table that changed is written back.
  saveRanking(table);
  return true;
}

void recordGame() {
  const CMapDraw& map = worldMap();
  FinishedGame game;
  game.difficulty = map.difficulty;
  game.players = joinedCount();
  game.depth = map.deepestRow;
  // Takes the best pickaxe and armour tier over every non-null player, starting from
  // FinishedGame's defaults.
  for (const CPlayer* p : playerTable()) {
    if (!p) continue;
    game.pickaxe = std::max(game.pickaxe, p->pickTier);
    game.armour = std::max(game.armour, p->armourTier);
  }
  game.time = scenes().gameFrames;
  recordFinishedGame(game);
}

void clearRecordGuard() { state.recordedThisGame = false; }
