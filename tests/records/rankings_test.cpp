// Ranking tables: ordering, file lines, loading defaults, recording once per game, safe saving.
#include "client/base/records/rankings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/file_io.hpp"

namespace fs = std::filesystem;

namespace {

// Each test gets its own directory under the test temp dir, named with the process id and emptied
// first so files from an earlier run cannot leak in; TearDown removes it again.
class RankingsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("dolvek_rankings_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The save folder is a subfolder that does not exist yet, so a test can check that loading
    // creates it.
    rankings.folder = (dir / "save").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string fileText(int difficulty) {
    // Read in binary so CR bytes and exact line ends reach the comparison unchanged.
    std::ifstream in(rankings.rankingFilePath(rankings.tables[difficulty]), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void writeFile(int difficulty, const std::string& text) {
    // Creates the folder itself because a test may write a file before anything has loaded.
    fs::create_directories(rankings.folder);
    std::ofstream(rankings.rankingFilePath(rankings.tables[difficulty]), std::ios::binary) << text;
  }

  RankingState rankings;
  fs::path dir;
};

RankingEntry entry(int depth, int time, int pickaxe, int armour) {
  RankingEntry e;
  e.players = 1;
  e.depth = depth;
  e.time = time;
  e.pickaxe = pickaxe;
  e.armour = armour;
  return e;
}

// Only difficulty, players, depth and time are set; pickaxe and armour keep FinishedGame's
// defaults, which the failed-write test's saved line shows as 0.
FinishedGame game(int difficulty, int depth, int time) {
  FinishedGame g;
  g.difficulty = difficulty;
  g.players = 1;
  g.depth = depth;
  g.time = time;
  return g;
}

}  // namespace

// Rules apply in order: deeper first, then lower time, then higher pickaxe, then higher armour.
// The reverse check proves the order is strict, and equal entries rank before neither way, as a
// sort comparator requires.
TEST(RankingOrder, FirstDifferingRuleDecides) {
  struct Case {
    RankingEntry a, b;
    bool aFirst;
    const char* why;
  };
  const Case cases[] = {
      {entry(200, 9000, 0, 0), entry(100, 10, 12, 12), true, "deeper wins over everything"},
      {entry(100, 500, 0, 0), entry(100, 600, 9, 9), true, "same depth: faster first"},
      {entry(100, 500, 3, 0), entry(100, 500, 2, 9), true, "same time: better pickaxe"},
      {entry(100, 500, 3, 4), entry(100, 500, 3, 2), true, "same pickaxe: better armour"},
      {entry(100, 500, 3, 2), entry(100, 500, 3, 2), false, "equal entries do not rank before"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ranksBefore(c.a, c.b), c.aFirst) << c.why;
    if (c.aFirst) {
      EXPECT_FALSE(ranksBefore(c.b, c.a)) << c.why;
    }
  }
}

TEST(RankingLines, FormatAndParse) {
  // Aggregate order is players, depth, pickaxe, armour, time, serial; serial 9 is not written, and
  // reading the line back gives serial 0.
  RankingEntry e{1, 523, 4, 3, 7210, 9};
  EXPECT_EQ(formatRankingLine(e), "1<>523<>4<>3<>7210<>");
  EXPECT_EQ(formatRankingLine(RankingEntry{-1, -1, 0, 0, 0, 0}), "-1<>-1<>0<>0<>0<>");

  RankingEntry back = parseRankingLine("1<>523<>4<>3<>7210<>");
  EXPECT_EQ(back.players, 1);
  EXPECT_EQ(back.depth, 523);
  EXPECT_EQ(back.pickaxe, 4);
  EXPECT_EQ(back.armour, 3);
  EXPECT_EQ(back.time, 7210);
  EXPECT_EQ(back.serial, 0);

  // Missing pieces read as pickaxe and armour 0 and time INT32_MAX, so such a line loses every
  // time tie at its depth.
  RankingEntry part = parseRankingLine("2<>100<>");
  EXPECT_EQ(part.players, 2);
  EXPECT_EQ(part.depth, 100);
  EXPECT_EQ(part.pickaxe, 0);
  EXPECT_EQ(part.armour, 0);
  EXPECT_EQ(part.time, INT32_MAX);

  // "x" reads as 0, "7abc" keeps its leading 7, and 99999999999 is beyond int32 and becomes
  // INT32_MAX; parseRankingLine keeps such lines, while readRankingLine drops one whose first
  // piece is not a number.
  RankingEntry junk = parseRankingLine("x<>7abc<>99999999999<>");
  EXPECT_EQ(junk.players, 0);
  EXPECT_EQ(junk.depth, 7);
  EXPECT_EQ(junk.pickaxe, INT32_MAX);
}

TEST(RankingShown, FirstShownPutsTheEntryFifth) {
  // The chosen row sits fifth: 20 - 4 = 16. The start clamps to 0 when index - 4 is negative and
  // never passes size - 10, so index 29 of 30 stops at 20.
  EXPECT_EQ(firstShownFor(30, 20), 16);
  EXPECT_EQ(firstShownFor(3, 2), 0);
  EXPECT_EQ(firstShownFor(30, 29), 20) << "the last page stays full";
  EXPECT_EQ(firstShownFor(30, 1), 0);
}

TEST_F(RankingsTest, LoadKeepsFileOrderSkipsEmptyLinesAndCreatesTheFolder) {
  rankings.loadRankings();
  EXPECT_TRUE(fs::is_directory(rankings.folder));
  for (const auto& t : rankings.tables) EXPECT_TRUE(t.entries.empty());
  // Table index 2 maps to the file ranking_121_2.dat in the save folder.
  EXPECT_EQ(fs::path(rankings.rankingFilePath(rankings.tables[2])).filename(), "ranking_121_2.dat");

  // A CRLF line end, an empty line, a line of only two pieces and a last line without a newline.
  writeFile(1, "1<>50<>0<>0<>900<>\r\n\n2<>100<>\n1<>100<>1<>1<>4000<>");
  rankings.loadRanking(rankings.tables[1]);
  const auto& es = rankings.tables[1].entries;
  ASSERT_EQ(es.size(), 3u);
  EXPECT_EQ(es[0].depth, 50) << "not sorted on loading";
  EXPECT_EQ(es[0].time, 900) << "a CR before the line end is not part of the number";
  EXPECT_EQ(es[1].time, INT32_MAX);

  // Sorting a copy keeps the loaded order intact; depth 100 with time 4000 beats depth 100 with no
  // time, and depth 50 goes last.
  RankingTable t = rankings.tables[1];
  sortRanking(t);
  EXPECT_EQ(t.entries[0].time, 4000);
  EXPECT_EQ(t.entries[1].players, 2) << "the line without a time ranks last among depth 100";
  EXPECT_EQ(t.entries[2].depth, 50);
}

TEST_F(RankingsTest, RecordSortsMarksScrollsAndSavesOnlyItsTable) {
  rankings.loadRankings();
  RankingTable& t = rankings.tables[2];
  // Depths 1000, 990, … 720 sit at index i = 1000 - 10 × i, all with time 100, so 810 is at 19 and
  // 800 at 20.
  for (int i = 0; i < 29; ++i) t.entries.push_back(entry(1000 - i * 10, 100, 0, 0));

  FinishedGame g = game(2, 805, 7210);  // between depths 810 (index 19) and 800 (index 20)
  g.players = 2;
  g.pickaxe = 4;
  g.armour = 3;
  // Recording inserts in sorted place, marks the row by giving it newestSerial, scrolls with
  // firstShownFor(30, 20) = 16 and switches the shown table to the game's difficulty.
  ASSERT_TRUE(rankings.recordFinishedGame(g));
  EXPECT_EQ(t.entries.size(), 30u);
  EXPECT_EQ(t.newestIndex, 20);
  EXPECT_EQ(t.firstShown, 16);
  EXPECT_EQ(t.entries[20].serial, t.newestSerial);
  EXPECT_EQ(rankings.shownDifficulty, 2);
  EXPECT_EQ(rankings.lastRecordedDifficulty, 2);

  std::string text = fileText(2);
  // The new line has a newline on both sides because it is neither first nor last, and 30 newlines
  // for 30 lines mean the last line ends with one too.
  EXPECT_NE(text.find("\n2<>805<>4<>3<>7210<>\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 30);
  for (int d : {0, 1, 3}) EXPECT_FALSE(fs::exists(rankings.rankingFilePath(rankings.tables[d]))) << d;

  // The guard refuses a second record of the same game, leaving the table unchanged, until
  // clearRecordGuard; after clearing, a difficulty outside 0 to 3 is still refused.
  EXPECT_FALSE(rankings.recordFinishedGame(game(2, 1, 1))) << "once per game";
  EXPECT_EQ(t.entries.size(), 30u);
  rankings.clearRecordGuard();
  EXPECT_FALSE(rankings.recordFinishedGame(game(4, 1, 1))) << "difficulty outside 0–3";
  EXPECT_FALSE(rankings.recordFinishedGame(game(-1, 1, 1)));

  rankings.saveRankings();
  for (int d : {0, 1, 3}) EXPECT_EQ(fileText(d), "") << "exit writes every table, empty ones too";

  // After a restart of the program no entry is new.
  rankings = RankingState{};
  // The folder is set again on the replaced state before loading; loading leaves every serial at 0
  // and newestIndex at -1.
  rankings.folder = (dir / "save").string();
  rankings.loadRankings();
  EXPECT_EQ(rankings.tables[2].entries.size(), 30u);
  for (const auto& e : rankings.tables[2].entries) EXPECT_EQ(e.serial, 0);
  EXPECT_EQ(rankings.tables[2].newestIndex, -1);
}

TEST_F(RankingsTest, SmallTableAndRecordedTimeRanksAmongEqualDepths) {
  rankings.loadRankings();
  RankingTable& t = rankings.tables[0];
  t.entries = {entry(10, 100, 0, 0), entry(5, 100, 0, 0)};
  // Depth 5 in time 50 beats the depth-5 entry with time 100, so it lands at index 1; depth 1 then
  // goes last, index 3 of four. Both keep firstShown 0 since index - 4 is negative.
  ASSERT_TRUE(rankings.recordFinishedGame(game(0, 5, 50)));
  EXPECT_EQ(t.newestIndex, 1);
  EXPECT_EQ(t.firstShown, 0);

  rankings.clearRecordGuard();
  ASSERT_TRUE(rankings.recordFinishedGame(game(0, 1, 50)));
  EXPECT_EQ(t.newestIndex, 3);
  EXPECT_EQ(t.firstShown, 0);
}

TEST_F(RankingsTest, FailedWriteLeavesTheOldFileIntact) {
  const std::string old = "1<>300<>2<>2<>5000<>\n";
  writeFile(1, old);
  rankings.loadRankings();
  // A folder where the temporary file should go makes every write attempt fail.
  fs::create_directories(rankings.rankingFilePath(rankings.tables[1]) + ".tmp");
  // Recording returns true even though the save it makes cannot succeed.
  ASSERT_TRUE(rankings.recordFinishedGame(game(1, 400, 6000)));
  EXPECT_EQ(rankings.tables[1].entries.size(), 2u) << "the table in memory still has the game";
  EXPECT_FALSE(rankings.saveRanking(rankings.tables[1]));
  EXPECT_EQ(fileText(1), old);

  fs::remove_all(rankings.rankingFilePath(rankings.tables[1]) + ".tmp");
  EXPECT_TRUE(rankings.saveRanking(rankings.tables[1]));
  // Once the directory is gone the same table saves, depth 400 first with pickaxe and armour 0
  // from game().
  EXPECT_EQ(fileText(1), "1<>400<>0<>0<>6000<>\n1<>300<>2<>2<>5000<>\n");
}

// Only text ended by "<>" is a piece, so a cut or malformed last piece can never rank a line
// first; a line whose pieces are not numbers was not written by the game and is dropped.
TEST(RankingLines, PiecesAreTheTextsEndedBySeparators) {
  // The time a line gets when no fifth piece ended by "<>" is present.
  constexpr int32_t kNone = INT32_MAX;
  struct Case {
    const char* line;
    bool kept;
    int32_t players, depth, pickaxe, armour, time;
  };
  // A cut last piece such as "72" or "5" gives no time; a leading space and letters after digits
  // are accepted; a sixth piece is ignored; an empty or non-numeric piece among the first two
  // drops the line.
  const Case cases[] = {
      {"1<>523<>4<>3<>7210<>", true, 1, 523, 4, 3, 7210},
      {"1<>2<>3<>4<>", true, 1, 2, 3, 4, kNone},
      {"1<>2<>3<>4<>5", true, 1, 2, 3, 4, kNone},
      {"1<>523<>4<>3<>72", true, 1, 523, 4, 3, kNone},
      {"2<>100<>", true, 2, 100, 0, 0, kNone},
      {"1<>2<>3<>4<>5<>6<>", true, 1, 2, 3, 4, 5},
      {" 7<>-1<>", true, 7, -1, 0, 0, kNone},
      {"1<>2x<>3<>4<>5<>", true, 1, 2, 3, 4, 5},
      {"x<>7<>", false},
      {"1<>abc<>3<>4<>5<>", false},
      {"1<><>", false},
      {"<>", false},
      {"12345", false},
      {"\x89\xff\x01 noise", false},
  };
  for (const Case& c : cases) {
    std::optional<RankingEntry> e = readRankingLine(c.line);
    ASSERT_EQ(e.has_value(), c.kept) << c.line;
    if (!e) continue;
    EXPECT_EQ(e->players, c.players) << c.line;
    EXPECT_EQ(e->depth, c.depth) << c.line;
    EXPECT_EQ(e->pickaxe, c.pickaxe) << c.line;
    EXPECT_EQ(e->armour, c.armour) << c.line;
    EXPECT_EQ(e->time, c.time) << c.line;
    // parseRankingLine gives the same time as readRankingLine for every kept line.
    EXPECT_EQ(parseRankingLine(c.line).time, c.time) << c.line;
  }
}

TEST_F(RankingsTest, AMalformedLineRanksLastAmongItsDepthAndJunkIsDropped) {
  // Of five lines, the plain text and the control-byte line are dropped, leaving three.
  writeFile(1, "1<>2<>3<>4<>\nnot a ranking line\n1<>2<>0<>0<>500<>\n\x01\x02<>\x03<>\n1<>1<>0<>0<>1<>\n");
  rankings.loadRanking(rankings.tables[1]);
  RankingTable& t = rankings.tables[1];
  ASSERT_EQ(t.entries.size(), 3u);
  sortRanking(t);
  // Both depth-2 lines precede depth 1, and among them time 500 wins over no time; saving writes
  // the missing time as 2147483647, INT32_MAX in digits.
  EXPECT_EQ(t.entries[0].time, 500) << "the played game ranks first";
  EXPECT_EQ(t.entries[1].pickaxe, 3);
  EXPECT_EQ(t.entries[1].time, INT32_MAX);
  rankings.saveRanking(t);
  EXPECT_EQ(fileText(1), "1<>2<>0<>0<>500<>\n1<>2<>3<>4<>2147483647<>\n1<>1<>0<>0<>1<>\n");
}

TEST_F(RankingsTest, ATableKeepsItsThousandBest) {
  std::string text;
  // 1500 lines with depths 0 to 1499, ascending in the file.
  for (int i = 0; i < 1500; ++i) text += "1<>" + std::to_string(i) + "<>0<>0<>100<>\n";
  writeFile(0, text);
  rankings.loadRanking(rankings.tables[0]);
  RankingTable& t = rankings.tables[0];
  ASSERT_EQ(t.entries.size(), kMaxRankingEntries);
  // The front being 1499 although the file starts at 0 shows that a table cut to
  // kMaxRankingEntries is sorted first, keeping depths 1499 down to 500.
  EXPECT_EQ(t.entries.front().depth, 1499);
  EXPECT_EQ(t.entries.back().depth, 500);

  // Depth 700 enters, and the size stays at the limit because depth 500, the worst, is dropped.
  ASSERT_TRUE(rankings.recordFinishedGame(game(0, 700, 50)));
  EXPECT_EQ(t.entries.size(), kMaxRankingEntries);
  EXPECT_EQ(t.entries[t.newestIndex].depth, 700);
  EXPECT_EQ(t.entries.back().depth, 501) << "the worst entry made room";

  rankings.clearRecordGuard();
  // Depth 3 is below the last kept depth 501, so recording still returns true but adds nothing,
  // and the file keeps 1000 lines.
  ASSERT_TRUE(rankings.recordFinishedGame(game(0, 3, 50)));
  EXPECT_EQ(t.entries.size(), kMaxRankingEntries);
  EXPECT_EQ(t.newestIndex, -1) << "a game below the thousandth is not kept";
  std::string saved = fileText(0);
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1000);
}

// A ranking that exists but cannot be read is left as it was for the whole run, told once, and
// only that table is held back: the others are saved as usual.
TEST_F(RankingsTest, AnUnreadableTableIsNeverWrittenOver) {
  writeFile(1, "1<>300<>2<>2<>5000<>\n");
  // A directory in place of table 2's file makes reading it fail even though something exists at
  // that path.
  fs::create_directories(rankings.rankingFilePath(rankings.tables[2]));  // a folder in the file's place
  testing::internal::CaptureStderr();
  rankings.loadRankings();
  ASSERT_TRUE(rankings.recordFinishedGame(game(2, 400, 6000)));
  EXPECT_EQ(rankings.tables[2].entries.size(), 1u) << "the game still shows on the leaderboard";
  rankings.saveRankings();
  std::string said = testing::internal::GetCapturedStderr();

  // The directory is untouched and no temporary file was left; table 1 keeps its text and table 0
  // is written as usual.
  EXPECT_TRUE(fs::is_directory(rankings.rankingFilePath(rankings.tables[2])));
  EXPECT_FALSE(fs::exists(rankings.rankingFilePath(rankings.tables[2]) + ".tmp"));
  EXPECT_EQ(fileText(1), "1<>300<>2<>2<>5000<>\n");
  EXPECT_TRUE(fs::exists(rankings.rankingFilePath(rankings.tables[0])));
  const std::string name = "ranking_121_2.dat: cannot be read";
  size_t at = said.find(name);
  ASSERT_NE(at, std::string::npos) << said;
  // A second search starting past the first match proves the message appears once, though table 2
  // was loaded, recorded into and saved.
  EXPECT_EQ(said.find(name, at + 1), std::string::npos) << "said once: " << said;
}

// A ranking file with text in it but not one ranking line, or one too large to be ours, may
// still be somebody's records: it is left byte for byte as it was, and said once.
TEST_F(RankingsTest, AFileThatIsNotARankingIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"numbers in another format", "1, 900, 3, 2, 60000, \n2, 450, 1, 1, 30000, \n"},
      {"only junk", "\x01\x02\x03\nnot a ranking line\n"},
      {"larger than a mebibyte", std::string(kSettingsFileLimit, '7') + "<>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh state with only the folder set, so nothing from an earlier
    // case carries over.
    rankings = RankingState{};
    rankings.folder = (dir / "save").string();
    writeFile(1, c.text);
    testing::internal::CaptureStderr();
    rankings.loadRankings();
    ASSERT_TRUE(rankings.recordFinishedGame(game(1, 400, 6000)));
    EXPECT_EQ(rankings.tables[1].entries.size(), 1u) << "the game still shows on the leaderboard";
    rankings.saveRankings();
    const std::string said = testing::internal::GetCapturedStderr();
    // The file must match byte for byte after a load, a recorded game and a full save.
    EXPECT_TRUE(fileText(1) == c.text) << "the file was written over";
    const std::string name = "ranking_121_1.dat: ";
    const size_t at = said.find(name);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(name, at + 1), std::string::npos) << "said once: " << said;
  }
}
