// The four ranking tables, one per difficulty, and their files in ./save: every finished local
// game is added to the table of its difficulty, ordered by depth, then speed, then equipment.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RankingEntry {
  int32_t players = 0;
  int32_t depth = 0;  // deepest row reached; shown as depth + 1 metres
  int32_t pickaxe = 0;
  int32_t armour = 0;
  int32_t time = INT32_MAX;  // frames; a line without it ranks last among its depth
  int32_t serial = 0;        // identifies the entry just recorded; never written
};

struct RankingTable {
  int32_t tag = 121;
  int32_t difficulty = 0;
  std::vector<RankingEntry> entries;
  int32_t newestIndex = -1;
  int32_t newestSerial = 1;
  int32_t firstShown = 0;  // top row of the records screen
  // False when the file exists but could not be read: this run never writes over it.
  bool mayWrite = true;
};

inline constexpr int kRankingRowsShown = 10;
// A table keeps this many of its best entries; a longer file is not one a player built.
inline constexpr size_t kMaxRankingEntries = 1000;

// What a finished game contributes to its ranking.
struct FinishedGame {
  int difficulty = 1;
  int players = 0;
  int depth = -1;
  int pickaxe = 0;
  int armour = 0;
  int time = 0;
};

// The four tables in difficulty order and the counters of a run, with the folder of their files.
struct RankingState {
  RankingState() {
    for (int d = 0; d < 4; ++d) tables[d].difficulty = d;
  }

  std::array<RankingTable, 4> tables;
  int serialCounter = 0;
  bool recordedThisGame = false;  // the once-per-game guard
  int shownDifficulty = 1;        // the table the records screen shows
  int lastRecordedDifficulty = -1;
  std::string folder = "./save";  // tests point this elsewhere

  std::string rankingFilePath(const RankingTable& table) const;
  // A file that exists but cannot be read leaves the table empty and marks it not to be
  // written; one that is too large reads as absent. Either is said once in the diagnostic log.
  void loadRanking(RankingTable& table) const;
  // False when the file could not (or must not) be written; the old file then stays as it was.
  bool saveRanking(const RankingTable& table) const;
  void loadRankings();
  void saveRankings() const;

  // Adds a finished game to its table once per game, marks it as the newest and saves the
  // table. False when nothing was recorded (already recorded, or a difficulty outside 0–3).
  bool recordFinishedGame(const FinishedGame& game);
  void clearRecordGuard() { recordedThisGame = false; }
};

// a ranks before b: deeper, then faster, then the better pickaxe, then the better armour.
bool ranksBefore(const RankingEntry& a, const RankingEntry& b);
void sortRanking(RankingTable& table);

// One file line, separator included at the end: "1<>523<>4<>3<>7210<>".
std::string formatRankingLine(const RankingEntry& entry);
// A piece is the text before each "<>"; text after the last one is not a piece. Missing pieces
// keep their defaults; malformed numbers read as parseInt reads them.
RankingEntry parseRankingLine(std::string_view line);
// The entry of a file line, or nothing when the line holds no piece or a piece that is not a
// number: such a line was not written by the game and is dropped rather than ranked.
std::optional<RankingEntry> readRankingLine(std::string_view line);
// Keeps the best kMaxRankingEntries of a table (sorting it only when it is longer than that).
void trimRanking(RankingTable& table);

// The top row that shows the entry at index fifth from the top where the table allows.
int firstShownFor(int entryCount, int index);
