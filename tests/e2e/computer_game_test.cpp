// A whole game played by four computer miners on Easy in the real headless client, from the
// lobby to its end screen: the game ends by itself, and no ranking holds it.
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

// Seed and bound: the game this seed makes ends well within the bound (measured below).
constexpr int kSeed = 3;
constexpr int kFrameBound = 60000;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "(missing)";
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ComputerGame, FourComputerMinersOnEasyPlayToTheEndAndAreNotRanked) {
  const fs::path dir = fs::path(testing::TempDir()) / ("dolvek_computer_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_directory_symlink(fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  const std::string cmd = "cd '" + dir.string() + "' && '" DOLVEK_GAME_DIR "/Dolvek' --headless --fast --seed " +
                          std::to_string(kSeed) + " --computer-miners 4 --difficulty 0 --stats --frames " +
                          std::to_string(kFrameBound) + " >out.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readAll(dir / "out.txt");

  const std::string out = readAll(dir / "out.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(game: result=(\w+) deepest_m=(\d+) frames=(\d+))"))) << out;
  EXPECT_NE(m[1], "running") << "the game ended by itself, and the run left on its end screen";
  EXPECT_GT(std::stoi(m[2]), 100) << "the miners dug";
  const std::regex stats(R"(stats: frames=(\d+))");
  ASSERT_TRUE(std::regex_search(out, m, stats));
  EXPECT_LT(std::stoi(m[1]), kFrameBound);

  // Exit writes every ranking file; none holds a game of computer miners.
  for (int d = 0; d < 4; ++d) EXPECT_EQ(readAll(dir / "save" / ("ranking_121_" + std::to_string(d) + ".dat")), "") << d;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
