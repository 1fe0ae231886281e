// The real client run headless: frames, screenshots, the stats line, and scripted input.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the command through the shell and returns all it wrote to stdout, read in 4096-byte chunks.
// status receives pclose's wait status, so a clean exit reads 0; it is left untouched if popen
// fails.
std::string runCapture(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  *status = pclose(p);
  return out;
}

std::string clientCommand(const std::string& args) {
  // DOLVEK_GAME_DIR is a string literal joined at compile time. Discarding stderr leaves only
  // stdout in the captured text.
  return "cd " DOLVEK_GAME_DIR " && ./Dolvek --headless " + args + " 2>/dev/null";
}

}  // namespace

TEST(ClientHeadless, RunsFramesWritesShotAndStats) {
  std::string shot = testing::TempDir() + "dolvek_e2e_shot.png";
  fs::remove(shot);
  int status = -1;
  std::string out = runCapture(clientCommand("--fast --frames 120 --shot 60:" + shot + " --stats"), &status);
  EXPECT_EQ(status, 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m,
                                std::regex(R"(stats: frames=(\d+) drawn=(\d+) skipped=(\d+) median_ms=[0-9.]+ )"
                                           R"(p99_ms=[0-9.]+ max_ms=[0-9.]+)")))
      << out;
  EXPECT_EQ(m[1], "120");
  // Every one of the 120 frames must be counted as drawn.
  EXPECT_EQ(m[2], "120");
  // The video line must follow the stats line directly and name the software renderer.
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(max_ms=[0-9.]+\nvideo: renderer=software\n)"))) << out;
  ASSERT_TRUE(fs::exists(shot));
  std::ifstream png(shot, std::ios::binary);
  unsigned char head[24] = {};
  png.read(reinterpret_cast<char*>(head), sizeof head);
  // A PNG starts with an eight-byte signature whose second byte is 'P', followed by the IHDR
  // chunk's length and type. Bytes 16 to 19 and 20 to 23 therefore hold width and height as
  // big-endian 32-bit integers.
  EXPECT_EQ(head[1], 'P');
  int w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
  int h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST(ClientHeadless, RejectsABrokenInputScript) {
  std::string script = testing::TempDir() + "dolvek_bad_script.txt";
  // Only a nonzero exit is checked, not which line the client refused; the last line's frame is
  // not a number.
  std::ofstream(script) << "# comment\n\n5 tap Z\nten down Q\n";
  int status = -1;
  runCapture(clientCommand("--fast --frames 10 --input " + script), &status);
  EXPECT_NE(status, 0);
}

TEST(ClientHeadless, ExhibitionModeEndsOnOnePressOfTheExitKey) {
  std::string script = testing::TempDir() + "dolvek_exhibition_script.txt";
  std::ofstream(script) << "5 tap Escape\n";
  struct Case { const char* halvic; const char* frames; };
  // Only the single character "1" turns the mode on; then the press at frame 5 ends the run.
  const Case cases[] = {{"1", "frames=6 "}, {"0", "frames=40 "}, {"10", "frames=40 "}};
  for (const auto& c : cases) {
    int status = -1;
    std::string out = runCapture(std::string("cd " DOLVEK_GAME_DIR " && HALVIC=") + c.halvic +
                                     " ./Dolvek --headless --fast --frames 40 --stats --input " + script +
                                     " 2>/dev/null",
                                 &status);
    EXPECT_EQ(status, 0);
    // The trailing space in each expected text keeps frames=6 from matching a longer count such as
    // frames=60.
    EXPECT_NE(out.find(c.frames), std::string::npos) << "HALVIC=" << c.halvic << ": " << out;
  }
}

TEST(ClientHeadless, ATerminatedClientSavesLikeAClosedWindow) {
  fs::path dir = fs::path(testing::TempDir()) / "dolvek_term_run";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The run happens in a fresh folder, so the save files checked below can only come from this
  // run. res is linked in so the client still has its resources.
  fs::create_directory_symlink(fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  int status = -1;
  // timeout sends SIGTERM after four seconds. The exit status is not checked, only that the save
  // files exist.
  runCapture("cd " + dir.string() + " && timeout -s TERM 4 " DOLVEK_GAME_DIR "/Dolvek --headless 2>/dev/null", &status);
  for (const char* file : {"keyconf.ini", "online.ini", "ranking_121_0.dat", "ranking_121_3.dat"})
    EXPECT_TRUE(fs::exists(dir / "save" / file)) << file;
  std::ifstream conf(dir / "save" / "keyconf.ini");
  std::string first;
  std::getline(conf, first);
  EXPECT_EQ(first, "[Version]");
  // A first run keeps the start values: no name, the loopback server.
  std::ifstream online(dir / "save" / "online.ini", std::ios::binary);
  // Reading in binary compares the exact bytes, line endings included.
  std::string text((std::istreambuf_iterator<char>(online)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[LastSession]\nname=\nconnect=localhost\n\n[ServerList]\n\n");
}
