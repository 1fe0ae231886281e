// Ranking tables: ordering, the text file of each difficulty, and recording a finished game.
#include "client/base/records/rankings.hpp"

#include <algorithm>

#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/number_text.hpp"
#include "platform/system.hpp"

namespace {

constexpr char kSeparator[] = "<>";

}  // namespace

bool ranksBefore(const RankingEntry& a, const RankingEntry& b) {
  if (a.depth != b.depth) return a.depth > b.depth;
  if (a.time != b.time) return a.time < b.time;
  if (a.pickaxe != b.pickaxe) return a.pickaxe > b.pickaxe;
  return a.armour > b.armour;
}

void sortRanking(RankingTable& table) { std::stable_sort(table.entries.begin(), table.entries.end(), ranksBefore); }

std::string RankingState::rankingFilePath(const RankingTable& table) const {
  return folder + "/ranking_" + std::to_string(table.tag) + "_" + std::to_string(table.difficulty) + ".dat";
}

std::string formatRankingLine(const RankingEntry& e) {
  std::string line;
  for (int32_t v : {e.players, e.depth, e.pickaxe, e.armour, e.time}) {
    line += std::to_string(v);
    line += kSeparator;
  }
  return line;
}

namespace {

// The pieces of a line: the texts each ended by a separator, at most five.
std::vector<std::string_view> rankingPieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (pieces.size() < 5) {
    size_t end = line.find(kSeparator, start);
    // What follows the last separator is not a piece: a cut line must not rank with a partial number.
    if (end == std::string_view::npos) break;
    pieces.push_back(line.substr(start, end - start));
    start = end + 2;
  }
  return pieces;
}

RankingEntry entryFromPieces(const std::vector<std::string_view>& pieces) {
  RankingEntry e;
  int32_t* fields[] = {&e.players, &e.depth, &e.pickaxe, &e.armour, &e.time};
  for (size_t i = 0; i < pieces.size(); ++i) *fields[i] = parseInt(pieces[i]);
  return e;
}

}  // namespace

RankingEntry parseRankingLine(std::string_view line) { return entryFromPieces(rankingPieces(line)); }

std::optional<RankingEntry> readRankingLine(std::string_view line) {
  auto pieces = rankingPieces(line);
  if (pieces.empty()) return std::nullopt;
  for (std::string_view piece : pieces) {
    if (!startsWithNumber(piece)) return std::nullopt;
  }
  return entryFromPieces(pieces);
}

void trimRanking(RankingTable& table) {
  if (table.entries.size() <= kMaxRankingEntries) return;
  sortRanking(table);
  table.entries.resize(kMaxRankingEntries);
}

int firstShownFor(int entryCount, int index) {
  return std::max(0, std::min(entryCount - kRankingRowsShown, index - 4));
}

void RankingState::loadRanking(RankingTable& table) const {
  ensureDirectory(folder);
  table.entries.clear();
  const std::string path = rankingFilePath(table);
  FileRead file = readFileBounded(path);
  // A file we cannot use may still be somebody's records (written by hand, or by another
  // program): it is never written over, only left out for this run.
  constexpr std::string_view kLeftAlone = "this ranking starts empty and the file is left as it is";
  table.mayWrite = file.outcome == ReadOutcome::Read || file.outcome == ReadOutcome::Missing;
  if (file.outcome == ReadOutcome::Unreadable || file.outcome == ReadOutcome::TooLarge)
    plat::diagLog(fileReadNotice(path, file, kLeftAlone));
  if (file.outcome != ReadOutcome::Read) return;
  bool anyText = false;
  std::string_view text = file.bytes;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // Files written on Windows end their lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    anyText = true;
    if (auto entry = readRankingLine(line)) table.entries.push_back(*entry);
  }
  if (anyText && table.entries.empty()) {
    table.mayWrite = false;
    file.reason = "not one line is a ranking line";
    plat::diagLog(fileReadNotice(path, file, kLeftAlone));
    return;
  }
  // File order stays as written unless the file holds more than a table keeps.
  trimRanking(table);
}

bool RankingState::saveRanking(const RankingTable& table) const {
  if (!table.mayWrite) return false;
  std::string data;
  for (const RankingEntry& e : table.entries) {
    data += formatRankingLine(e);
    data += '\n';
  }
  return writeWholeFile(rankingFilePath(table), data);
}

void RankingState::loadRankings() {
  for (RankingTable& t : tables) loadRanking(t);
}

void RankingState::saveRankings() const {
  for (const RankingTable& t : tables) saveRanking(t);
}

bool RankingState::recordFinishedGame(const FinishedGame& game) {
  if (recordedThisGame || game.difficulty < 0 || game.difficulty > 3) return false;
  shownDifficulty = game.difficulty;
  lastRecordedDifficulty = game.difficulty;
  recordedThisGame = true;
  serialCounter += 1;

  RankingEntry entry;
  entry.players = game.players;
  entry.depth = game.depth;
  entry.pickaxe = std::max(0, game.pickaxe);
  entry.armour = std::max(0, game.armour);
  entry.time = game.time;
  entry.serial = serialCounter;

  RankingTable& table = tables[game.difficulty];
  table.newestSerial = entry.serial;
  table.entries.push_back(entry);
  sortRanking(table);
  trimRanking(table);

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
  saveRanking(table);
  return true;
}
