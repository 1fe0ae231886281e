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

  int run(const std::string& script, int frames) {
    fs::path scriptPath = dir / "script.txt";
    std::ofstream(scriptPath) << script;
    std::string cmd = "cd '" + dir.string() + "' && '" DOLVEK_GAME_DIR "/Dolvek' --headless --fast --seed 7 --frames " +
                      std::to_string(frames) + " --input script.txt >/dev/null 2>&1";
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
