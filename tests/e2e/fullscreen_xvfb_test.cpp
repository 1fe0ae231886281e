// Full screen on a real X display (Xvfb with a window manager): F11 and Alt+Enter make the
// window the screen's size and back, and the last state is remembered in save/options.ini.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(FullScreenOnX, KeysSwitchTheWindowToTheScreenAndBack) {
  for (const char* tool : {"xvfb-run", "xdotool", "openbox"}) {
    if (std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) != 0)
      GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
  }
  fs::path work = fs::temp_directory_path() / ("dolvek_fullscreen_" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::create_directory_symlink(fs::path(DOLVEK_GAME_DIR) / "res", work / "res");
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1280x1024x24' " DOLVEK_SOURCE_DIR
                    "/tests/e2e/fullscreen_xvfb.sh " DOLVEK_GAME_DIR " " +
                    work.string() + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  EXPECT_EQ(status, 0) << out;
  fs::remove_all(work);
}
