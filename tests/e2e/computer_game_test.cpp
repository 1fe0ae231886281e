// The headless client's game of computer miners: started from the command line without menus,
// left at --frames with its line of figures, and nothing of it in the rankings.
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

// Returns "(missing)" when the file cannot be opened, so a failure message still shows something
// and a missing ranking file never equals the empty string the test expects.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "(missing)";
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ComputerGameRun, StartsAtOnceAndReportsTheGame) {
  // The process id in the folder name keeps concurrent runs apart.
  const fs::path dir = fs::path(testing::TempDir()) / ("dolvek_computer_run_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_directory_symlink(fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  const std::string cmd = "cd '" + dir.string() +
                          "' && '" DOLVEK_GAME_DIR
                          "/Dolvek' --headless --fast --seed 3 --computer-miners 2 --difficulty 0 --stats --frames 900"
                          " >out.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readAll(dir / "out.txt");
  const std::string out = readAll(dir / "out.txt");
  std::smatch m;
  // Captures the deepest depth reached and the frame count from the game's summary line.
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(game: result=running deepest_m=(\d+) frames=(\d+)\n)"))) << out;
  EXPECT_GT(std::stoi(m[1]), 3) << "the miners were digging from the first frames";
  EXPECT_GT(std::stoi(m[2]), 600) << "the game began at once";
  // Each of the four difficulties' ranking files must exist and be empty: a missing one reads as
  // "(missing)" and fails.
  for (int d = 0; d < 4; ++d) EXPECT_EQ(readAll(dir / "save" / ("ranking_121_" + std::to_string(d) + ".dat")), "") << d;

  // A miner count past the range must make the program exit non-zero and name the allowed range.
  const std::string bad =
      "cd '" + dir.string() + "' && '" DOLVEK_GAME_DIR "/Dolvek' --headless --computer-miners 5 >bad.txt 2>&1";
  EXPECT_NE(std::system(bad.c_str()), 0);
  EXPECT_NE(readAll(dir / "bad.txt").find("--computer-miners wants 1 to 4"), std::string::npos);
  // The folder is kept after a failure so its output can be read.
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
