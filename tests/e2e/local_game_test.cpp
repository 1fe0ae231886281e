// Whole local games played by the real client headless from a script: from the title through a
// game, its defeat and the leaderboard back to a fresh lobby, and what the ranking files hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A game folder of its own: the generated res/ linked in, save/ written fresh by the run.
class LocalGameTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(testing::TempDir()) / ("dolvek_local_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  int run(const std::string& script, int frames, const std::string& more = "") {
    fs::path scriptPath = dir / "script.txt";
    std::ofstream(scriptPath) << script;
    std::string cmd = "cd '" + dir.string() + "' && '" DOLVEK_GAME_DIR "/Dolvek' --headless --fast --seed 7 --frames " +
                      std::to_string(frames) + " --input script.txt" + more + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }

  std::string ranking(int difficulty) {
    std::ifstream in(dir / "save" / ("ranking_121_" + std::to_string(difficulty) + ".dat"), std::ios::binary);
    if (!in) return "(missing)";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir;
};

// Jump presses every 40 frames carry a finished game through Defeat (presses before its 91st
// frame are ignored), Leaderboard (before its 31st) and Restart into Lobby, where Jump goes back
// to MainMenu and from then on does nothing; a last Dig press opens the fresh Lobby. So the
// script does not need to know the frame the miners fall.
std::string jumpThroughTheEnd(int from, int to) {
  std::string s;
  for (int f = from; f <= to; f += 40) s += std::to_string(f) + " tap X\n";
  s += std::to_string(to + 40) + " tap Z\n";
  return s;
}

// With seed 7 on Expert: game 1's miner, joined at frame 60 and standing still, falls about
// 3250 frames later; a miner that digs for 200 (or 600) frames after joining and then stands
// falls within the given number of frames of its join (measured: about 3330 and 3070).
constexpr int kGame1Ends = 3300;
constexpr int kGame2Lasts = 3600;
constexpr int kGame3Lasts = 3500;

}  // namespace

TEST_F(LocalGameTest, OneMinerFromTheTitleToAFreshLobby) {
  std::string script =
      "10 tap Z\n"            // MainMenu: はじめる
      "30 tap Right Arrow\n"  // Lobby: Normal to Hard
      "60 tap Z\n"            // the first layout's miner joins
      "70 down Down Arrow\n"  // and digs straight down until the drain wins
      "70 down Z\n"
      "3200 up Z\n"
      "3200 up Down Arrow\n" +
      jumpThroughTheEnd(3240, 4440);
  ASSERT_EQ(run(script, 4560), 0);

  std::smatch m;
  std::string hard = ranking(2);
  ASSERT_TRUE(std::regex_match(hard, m, std::regex(R"(1<>(\d+)<>(\d+)<>(\d+)<>(\d+)<>\n)"))) << hard;
  EXPECT_GT(std::stoi(m[1]), 10) << "the miner dug down";
  EXPECT_GT(std::stoi(m[4]), 600) << "play time in frames";
  for (int d : {0, 1, 3}) EXPECT_EQ(ranking(d), "") << d;
}

TEST_F(LocalGameTest, TwoKeyboardPlayersShareOneGame) {
  std::string script =
      "10 tap Z\n"
      "30 tap Right Arrow\n"
      "34 tap Right Arrow\n"  // Expert
      "60 tap Z\n"            // first layout joins and the game starts
      "80 tap Num +\n"        // second layout joins the same game
      "90 down Down Arrow\n"
      "90 down Z\n"
      "2200 up Z\n"
      "2200 up Down Arrow\n" +
      jumpThroughTheEnd(2240, 3640);
  ASSERT_EQ(run(script, 3760), 0);

  std::string expert = ranking(3);
  EXPECT_TRUE(std::regex_match(expert, std::regex(R"(2<>\d+<>\d+<>\d+<>\d+<>\n)"))) << expert;
  for (int d : {0, 1, 2}) EXPECT_EQ(ranking(d), "") << d;
}

// Three games in a row on Expert, 1P joining each time: one lost by standing on the grass (not
// ranked: nobody left the surface), one dug into and left by holding Escape on "Ｄｅｆｅａｔｅｄ",
// one dug into and played through to the leaderboard. Both dug games are ranked; the leaderboard
// after the third shows them with the third marked new. The miners of the two dug games dig a
// few rows and then stand, so each game lasts the drain's 50 seconds or so.
TEST_F(LocalGameTest, ThreeGamesInARowOnOneDifficulty) {
  std::string script =
      "10 tap Z\n"  // MainMenu: はじめる
      "30 tap Right Arrow\n"
      "34 tap Right Arrow\n"
      "38 tap Right Arrow\n"                                  // Expert
      "60 tap Z\n";                                           // game 1: 1P joins and stands still on the grass
  script += jumpThroughTheEnd(kGame1Ends, kGame1Ends + 400);  // … back to MainMenu, then Lobby
  const int join2 = kGame1Ends + 460;
  script += std::to_string(join2) + " tap Z\n" +  // game 2: 1P joins again and digs a little
            std::to_string(join2 + 10) + " down Down Arrow\n" + std::to_string(join2 + 10) + " down Z\n" +
            std::to_string(join2 + 210) + " up Z\n" + std::to_string(join2 + 210) + " up Down Arrow\n";
  const int escape = join2 + kGame2Lasts;  // held on the end screen until the title
  script += std::to_string(escape) + " down Escape\n" + std::to_string(escape + 100) + " up Escape\n";
  const int join3 = escape + 140;
  script += std::to_string(join3 - 20) + " tap Z\n" +  // MainMenu: はじめる
            std::to_string(join3) + " tap Z\n" +       // game 3
            std::to_string(join3 + 10) + " down Down Arrow\n" + std::to_string(join3 + 10) + " down Z\n" +
            std::to_string(join3 + 610) + " up Z\n" + std::to_string(join3 + 610) + " up Down Arrow\n";
  // Game 3 is over: Jump opens the leaderboard, which stays for 200 frames, then Restart, the
  // lobby (Jump there goes back to the title) and a last Dig for a fresh lobby.
  const int ends3 = join3 + kGame3Lasts;
  script += std::to_string(ends3) + " tap X\n" + std::to_string(ends3 + 200) + " tap X\n" +
            std::to_string(ends3 + 240) + " tap X\n" + std::to_string(ends3 + 280) + " tap Z\n";
  const int frames = ends3 + 300;

  std::string shots;
  const int leaderboard3 = ends3 + 100;
  for (int f : {kGame1Ends - 200, kGame1Ends + 100, kGame1Ends + 150, escape - 20, escape + 95, join3 + 100,
                leaderboard3, frames - 5})
    shots += " --shot " + std::to_string(f) + ":" + (dir / ("shot_" + std::to_string(f) + ".png")).string();
  ASSERT_EQ(run(script, frames, shots), 0);

  // Games 2 and 3, one player each, dug below the surface; game 1 is not there.
  std::smatch m;
  std::string expert = ranking(3);
  ASSERT_TRUE(std::regex_match(expert, m, std::regex(R"(1<>(\d+)<>\d+<>\d+<>(\d+)<>\n1<>(\d+)<>\d+<>\d+<>(\d+)<>\n)")))
      << expert;
  for (int depth : {std::stoi(m[1]), std::stoi(m[3])}) EXPECT_GE(depth, 1);
  for (int d : {0, 1, 2}) EXPECT_EQ(ranking(d), "") << d;
  // DOLVEK_KEEP_SHOTS=folder keeps the pictures for a person to look at.
  const char* keep = std::getenv("DOLVEK_KEEP_SHOTS");
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    EXPECT_GT(fs::file_size(entry.path()), 1000u) << entry.path();
    if (keep)
      fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
}

// A player who knows none of the game's keys: Enter on the title, the arrows to choose Expert,
// Space to join and, held with Down, to dig. Nothing else is pressed; the ranking shows the game
// went below the surface, so the first dig happened.
TEST_F(LocalGameTest, ANewcomerDigsWithOnlyEnterArrowsAndSpace) {
  std::string script =
      "10 tap Enter(Return)\n"  // MainMenu: はじめる
      "30 tap Right Arrow\n"
      "34 tap Right Arrow\n"  // Expert
      "60 tap Space\n"        // the first layout's miner joins
      "80 down Down Arrow\n"
      "80 down Space\n"
      "280 up Space\n"
      "280 up Down Arrow\n";
  ASSERT_EQ(run(script, 60 + kGame2Lasts + 100), 0);

  std::smatch m;
  std::string expert = ranking(3);
  ASSERT_TRUE(std::regex_match(expert, m, std::regex(R"(1<>(\d+)<>\d+<>\d+<>\d+<>\n)"))) << expert;
  EXPECT_GE(std::stoi(m[1]), 2) << "the miner dug down";
}
