// The installed game: `cmake --install` into a staging tree (DESTDIR), then both programs
// started from that tree in empty folders, finding their resources through their own location
// and keeping their files in the player's data folder and the service's state folder. The
// installed desktop entry, metadata and service unit are checked by their validators.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/udp_transport.hpp"

namespace fs = std::filesystem;

namespace {

// Merges stderr into the output, reads it all in 4096-byte blocks and sets status to the exit
// code, or to -1 when the process did not exit normally; if popen fails, the output is empty and
// status is left as the caller set it.
std::string run(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int raw = pclose(p);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// Asks the shell's command -v, which succeeds only when the tool is on the PATH.
bool haveTool(const std::string& name) {
  int status = -1;
  run("command -v " + name, &status);
  return status == 0;
}

// A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One staging tree for the whole suite: installing takes a few seconds.
class InstallTest : public testing::Test {
 protected:
  // Installs once for the suite with DESTDIR, so the files land under root_/stage/opt/dolvek-test
  // while naming /opt/dolvek-test inside them; a failed install is only recorded here and reported
  // by SetUp.
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("dolvek_install_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    const fs::path build = fs::path(DOLVEK_GAME_DIR).parent_path();
    int status = -1;
    installLog_ = run("DESTDIR=" + (root_ / "stage").string() + " cmake --install " + build.string() +
                          " --prefix /opt/dolvek-test",
                      &status);
    installStatus_ = status;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Every test stops at once with the install log when the install failed.
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installLog_; }

  // The staged copy of the --prefix path given to cmake --install.
  static fs::path prefix() { return root_ / "stage" / "opt" / "dolvek-test"; }
  // Each call empties and recreates the folder, so a test never sees files left from a previous
  // use of the same name.
  static fs::path fresh(const std::string& name) {
    fs::path p = root_ / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }

  static inline fs::path root_;
  static inline int installStatus_ = -1;
  static inline std::string installLog_;
};

TEST_F(InstallTest, PutsEveryFileInItsPlace) {
  for (const char* f : {"bin/Dolvek", "bin/Dolvek_Server", "share/dolvek/res/font/pelora-P.ttf",
                        "share/dolvek/res/gui/hito01.png", "share/applications/org.dolvek.Dolvek.desktop",
                        "share/metainfo/org.dolvek.Dolvek.metainfo.xml", "share/man/man6/Dolvek.6",
                        "share/man/man6/Dolvek_Server.6", "share/doc/dolvek/dolvek-server.service",
                        "bin/Dolvek_Master", "share/man/man6/Dolvek_Master.6", "share/doc/dolvek/dolvek-master.service"})
    EXPECT_TRUE(fs::exists(prefix() / f)) << f;
  // A PNG starts with an eight-byte signature whose bytes 1 to 3 spell PNG, then the IHDR chunk
  // with the width in bytes 16 to 19 and the height in 20 to 23, big-endian; the low two bytes
  // suffice for these sizes, e.g. 256 is byte 18 = 1, byte 19 = 0.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    std::string s = std::to_string(size);
    fs::path icon = prefix() / "share/icons/hicolor" / (s + "x" + s) / "apps/org.dolvek.Dolvek.png";
    ASSERT_TRUE(fs::exists(icon)) << icon;
    std::string png = readFile(icon);
    // Byte 23 is the last one read, so 24 bytes are needed.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(png[i])); };
    EXPECT_EQ((byte(18) << 8) | byte(19), size);  // the width in the IHDR chunk
    // The height in the IHDR chunk.
    EXPECT_EQ((byte(22) << 8) | byte(23), size);
  }
  // The unit starts the installed server.
  EXPECT_NE(readFile(prefix() / "share/doc/dolvek/dolvek-server.service").find("ExecStart=/opt/dolvek-test/bin/Dolvek_Server --headless"),
            std::string::npos);
}

TEST_F(InstallTest, DesktopEntryAndMetadataValidate) {
  int status = -1;
  if (!haveTool("desktop-file-validate") || !haveTool("appstreamcli"))
    GTEST_SKIP() << "desktop-file-utils or appstream missing (scripts/install-deps installs them)";
  std::string out = run("desktop-file-validate " + (prefix() / "share/applications/org.dolvek.Dolvek.desktop").string(), &status);
  EXPECT_EQ(status, 0) << out;
  // --no-net keeps the validator from going to the network.
  out = run("appstreamcli validate --no-net " + (prefix() / "share/metainfo/org.dolvek.Dolvek.metainfo.xml").string(),
            &status);
  EXPECT_EQ(status, 0) << out;
}

TEST_F(InstallTest, ServiceUnitVerifies) {
  if (!haveTool("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  // The unit names the final path; verify a copy that points into the staging tree, with the
  // staged man pages for its Documentation= line.
  std::string unit = readFile(prefix() / "share/doc/dolvek/dolvek-server.service");
  // The first installed bin path in the unit is swapped for the staged one, so the verifier finds
  // an existing executable.
  const std::string from = "/opt/dolvek-test/bin/", to = (prefix() / "bin").string() + "/";
  unit.replace(unit.find(from), from.size(), to);
  fs::path copy = fresh("unit") / "dolvek-server.service";
  std::ofstream(copy) << unit;
  int status = -1;
  // MANPATH points at the staged man pages so the unit's documentation references resolve.
  std::string out = run("MANPATH=" + (prefix() / "share/man").string() + " systemd-analyze verify " + copy.string(), &status);
  EXPECT_EQ(status, 0) << out;
}

// The empty working folder and XDG_DATA_HOME show where the client writes: its files must go to
// data/dolvek, none to the folder it was started in.
TEST_F(InstallTest, ClientStartedElsewhereDrawsTheTitleAndSavesInTheDataFolder) {
  fs::path work = fresh("client_cwd");
  fs::path data = fresh("xdg");
  fs::path shot = root_ / "title.png";
  int status = -1;
  std::string out = run("cd " + work.string() + " && XDG_DATA_HOME=" + data.string() + " " +
                            (prefix() / "bin/Dolvek").string() + " --headless --fast --frames 60 --shot 50:" +
                            shot.string(),
                        &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::is_empty(work)) << "nothing is written where the game was started";
  for (const char* f : {"save/keyconf.ini", "save/online.ini", "save/ranking_121_1.dat"})
    EXPECT_TRUE(fs::exists(data / "dolvek" / f)) << f;
  EXPECT_TRUE(fs::is_directory(data / "dolvek/log"));

  // The title was drawn from the installed resources: the sky at the top, the logo's white
  // letters, the grass line — not the black of a game without its images.
  ASSERT_TRUE(fs::exists(shot));
  std::string rgb = root_ / "title.rgb";
  // Converts the screenshot to raw 8-bit RGB, three bytes per pixel; without ImageMagick the pixel
  // checks are skipped.
  run("convert " + shot.string() + " -depth 8 rgb:" + rgb, &status);
  if (status != 0) GTEST_SKIP() << "imagemagick missing: the PNG exists, its pixels are not checked";
  std::string px = readFile(rgb);
  // The screenshot is 800 by 600.
  ASSERT_EQ(px.size(), 800u * 600u * 3u);
  auto at = [&](int x, int y) {
    // Row-major offset, e.g. (20, 20) gives (20 × 800 + 20) × 3 = 48060.
    size_t i = (static_cast<size_t>(y) * 800 + x) * 3;
    return std::array<int, 3>{static_cast<unsigned char>(px[i]), static_cast<unsigned char>(px[i + 1]),
                              static_cast<unsigned char>(px[i + 2])};
  };
  auto sky = at(20, 20);
  EXPECT_GT(sky[2], 150) << "blue sky";
  // Blue must exceed red by more than 50 so a grey or white pixel does not pass.
  EXPECT_GT(sky[2], sky[0] + 50);
  int bright = 0;
  // Counts near-white pixels in a 240 by 80 box (19200 pixels); more than 500 are needed.
  for (int x = 280; x < 520; ++x)
    for (int y = 110; y < 190; ++y) bright += at(x, y)[0] > 230 && at(x, y)[1] > 230 && at(x, y)[2] > 230;
  EXPECT_GT(bright, 500) << "the white title letters";
}

TEST_F(InstallTest, ServerKeepsItsFilesInTheStateFolderAndStopsOnSigterm) {
  fs::path work = fresh("server_cwd");
  fs::path state = fresh("state");
  // Opens on port 0 to be given a free port, reads it back and closes, so the server can bind it.
  UdpTransport probe;
  probe.open(0);
  const int port = probe.localPort();
  probe.close();

  // The child sets its folder, state directory and standard streams before exec; _exit(127) on
  // failure keeps the forked copy from running the test's code or its exit handlers.
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) _exit(127);
    setenv("STATE_DIRECTORY", state.c_str(), 1);
    freopen("/dev/null", "r", stdin);
    freopen((root_ / "server.out").c_str(), "w", stdout);
    std::string exe = (prefix() / "bin/Dolvek_Server").string();
    std::string portWord = "port=" + std::to_string(port);
    execl(exe.c_str(), exe.c_str(), "--headless", portWord.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Wait for the log's opening lines, then stop it the way systemd does.
  for (int i = 0; i < 500 && readFile(root_ / "server.out").find("Port = ") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Sent after the port line appears or after at most 500 × 10 ms = 5 seconds.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // The server must end by exiting with 0, not by the signal itself.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_TRUE(fs::is_empty(work));
  std::string config = readFile(state / "save/server_config.ini");
  EXPECT_NE(config.find("port="), std::string::npos) << config;
  bool logged = false;
  // Logged when any file in the log folder begins with "server_".
  for (const auto& e : fs::directory_iterator(state / "log"))
    logged |= e.path().filename().string().rfind("server_", 0) == 0;
  EXPECT_TRUE(logged);
  std::string out = readFile(root_ / "server.out");
  EXPECT_NE(out.find("Port = " + std::to_string(port)), std::string::npos) << out;
  // The server's closing line shows it shut down through its own exit path.
  EXPECT_NE(out.find("サーバーを閉じた"), std::string::npos) << out;
}

TEST_F(InstallTest, VersionAndHelpFromTheInstalledPrograms) {
  // Each case gives the program, its arguments, the expected exit status (2 for an unknown option)
  // and the text the output must begin with.
  struct Case {
    const char* program;
    const char* args;
    int status;
    const char* text;
  } cases[] = {
      {"Dolvek", "--version", 0, "Dolvek 1.2.1.0\n"},
      {"Dolvek", "--help", 0, "Usage: Dolvek [OPTION]..."},
      {"Dolvek", "--frobnicate", 2, "unknown option: --frobnicate\nUsage: Dolvek"},
      {"Dolvek_Server", "--version", 0, "Dolvek_Server 1.2.1.0\n"},
      {"Dolvek_Server", "--help", 0, "Usage: Dolvek_Server"},
      {"Dolvek_Master", "--version", 0, "Dolvek_Master 1.2.1.0\n"},
      {"Dolvek_Master", "--help", 0, "Usage: Dolvek_Master"},
      {"Dolvek_Master", "--frobnicate", 2, "unknown option: --frobnicate\nUsage: Dolvek_Master"},
  };
  for (const Case& c : cases) {
    int status = -1;
    std::string out = run((prefix() / "bin" / c.program).string() + " " + c.args, &status);
    EXPECT_EQ(status, c.status) << c.program << " " << c.args;
    // rfind at position 0 returns 0 only when the output starts with the text.
    EXPECT_EQ(out.rfind(c.text, 0), 0u) << c.program << " " << c.args << ": " << out;
  }
}

TEST_F(InstallTest, WithoutADisplayTheClientSaysSoAndStops) {
  int status = -1;
  // With every display variable unset the client must exit with 1 and print exactly this one line.
  std::string out = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + (prefix() / "bin/Dolvek").string(),
                        &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "no display: set DISPLAY or use --headless\n");
}

}  // namespace
