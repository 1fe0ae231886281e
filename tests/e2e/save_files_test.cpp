// The save files of both real programs under a careless disk: killed right after a game ends,
// the client leaves its ranking whole (old or new, never torn), and a run in which the files
// cannot be read ends with every one of them exactly as it was before the run.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server_process.hpp"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// From the title into a Hard game whose one miner digs straight down until the drain wins,
// then Jump presses through the end screens (the same walk as the local game test).
std::string oneGameScript() {
  std::string s =
      "10 tap Z\n"
      "30 tap Right Arrow\n"
      "60 tap Z\n"
      "70 down Down Arrow\n"
      "70 down Z\n"
      "3200 up Z\n"
      "3200 up Down Arrow\n";
  for (int f = 3240; f <= 4440; f += 40) s += std::to_string(f) + " tap X\n";
  return s;
}

bool isRankingFile(const std::string& text) {
  static const std::regex line(R"((-?\d+<>){5}\n)");
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (!std::regex_match(l + "\n", line)) return false;
  return text.empty() || text.back() == '\n';
}

class SaveFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("dolvek_saves_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    cleanUp();
    fs::create_directories(dir / "save");
    fs::create_directory_symlink(fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  }
  void TearDown() override {
    if (!HasFailure()) cleanUp();
  }
  void cleanUp() {
    if (!fs::exists(dir)) return;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }

  fs::path dir;
};

// The ranking of a finished game is written through a temporary file renamed over the old one.
// The client is killed the moment that write shows (the temporary file appears or the ranking
// changes): whatever the moment, the file is the old ranking or the new one, whole.
TEST_F(SaveFilesTest, KillingTheClientAsAGameEndsLeavesTheRankingOldOrNew) {
  std::string old;
  for (int i = 0; i < 400; ++i) old += "1<>" + std::to_string(5000 - i) + "<>3<>2<>" + std::to_string(9000 + i) + "<>\n";
  const fs::path ranking = dir / "save" / "ranking_121_2.dat";
  const fs::path temporary = ranking.string() + ".tmp";
  writeBytes(ranking, old);
  writeBytes(dir / "script.txt", oneGameScript());

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !freopen("client.out", "w", stdout) || !freopen("client.err", "w", stderr)) _exit(127);
    execl(DOLVEK_GAME_DIR "/Dolvek", "Dolvek", "--headless", "--fast", "--seed", "7", "--frames", "100000", "--input",
          "script.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  bool sawTemporary = false, sawChange = false;
  // Generous: the game takes a few thousand frames, and a loaded test machine is slow.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  struct stat before;
  ASSERT_EQ(::stat(ranking.c_str(), &before), 0);
  while (std::chrono::steady_clock::now() < until) {
    struct stat now;
    if (::lstat(temporary.c_str(), &now) == 0) {
      sawTemporary = true;
      break;
    }
    if (::stat(ranking.c_str(), &now) == 0 && (now.st_ino != before.st_ino || now.st_size != before.st_size)) {
      sawChange = true;
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      break;
    }
    // Short enough to catch the write in the act most of the time, long enough to leave the
    // client its processor.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_GT(pid, 0) << "the client ended before its game did";
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(sawTemporary || sawChange) << "the game did not end in time";

  const std::string after = bytesOf(ranking);
  EXPECT_TRUE(isRankingFile(after)) << after;
  if (after != old) {
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 401) << "the old ranking plus the new game";
    std::istringstream in(old);
    for (std::string l; std::getline(in, l);) EXPECT_NE(after.find(l + "\n"), std::string::npos) << l;
  }
  RecordProperty("killed_while_temporary_existed", sawTemporary ? 1 : 0);
  RecordProperty("ranking_was_new", after != old ? 1 : 0);
}

// What each program keeps in ./save, with contents that differ from what it would write.
const std::map<std::string, std::string>& clientSaves() {
  static const std::map<std::string, std::string> files = {
      {"ranking_121_0.dat", "1<>10<>0<>0<>600<>\n"},
      {"ranking_121_1.dat", "2<>20<>1<>1<>700<>\n"},
      {"ranking_121_2.dat", "3<>30<>2<>2<>800<>\n"},
      {"ranking_121_3.dat", "4<>40<>3<>3<>900<>\n"},
      {"keyconf.ini", "[Version]\nsaved=1210\n\n[Global]\ninfo=62\n\n[Keyboard]\n0=17,31,30,32,57,28,54,15,\n"},
      {"online.ini", "[LastSession]\nname=Miner\nconnect=192.0.2.5\n\n[ServerList]\n\n"},
      {"options.ini", "# mine\nmusic_volume=10\n"},
  };
  return files;
}
const char* const kServerConfig = "[Version]\nsaved=1210\n\n[Configs]\nport=5000\ndifficult=4\nmaxplayer=3\n\n";

// One run of each program over a save folder: the client runs a few hundred frames and exits
// normally (saving rankings, online settings and keys); the server changes its player limit
// (which saves) and is stopped like a closed window (which saves again). Recording a game into
// an unreadable ranking is covered by the rankings' own tests.
struct Runs {
  int clientStatus = -1, serverStatus = -1;
  std::string clientErr, serverOut;
};

// Runs argv (after the words of prefix) in dir with its output in a file; returns the pid and
// the write end of its standard input.
pid_t spawn(const fs::path& dir, const std::vector<std::string>& prefix, std::vector<std::string> args, int* input) {
  int in[2];
  if (pipe(in) != 0) return -1;
  args.insert(args.begin(), prefix.begin(), prefix.end());
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[1]);
    if (chdir(dir.c_str()) != 0 || !freopen("server.out", "w", stdout) || !freopen("server.err", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  *input = in[1];
  return pid;
}

Runs runBoth(const fs::path& dir, const std::vector<std::string>& prefix) {
  Runs r;
  writeBytes(dir / "script.txt", "10 tap Z\n30 tap Right Arrow\n60 tap Z\n");
  std::string words;
  for (const auto& w : prefix) words += w + " ";
  const std::string client = "cd '" + dir.string() + "' && " + words + "'" DOLVEK_GAME_DIR
                             "/Dolvek' --headless --fast --seed 7 --frames 300 --input script.txt >client.out 2>client.err";
  r.clientStatus = std::system(client.c_str());
  r.clientErr = bytesOf(dir / "client.err");

  int input = -1;
  pid_t server = spawn(dir, prefix,
                       {DOLVEK_GAME_DIR "/Dolvek_Server", "--headless", "port=" + std::to_string(e2e::freeUdpPort())},
                       &input);
  if (server <= 0) return r;
  const std::string line = "maxjoin 2\n";
  [[maybe_unused]] ssize_t n = write(input, line.data(), line.size());
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (bytesOf(dir / "server.out").find("最大参加人数を変更") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(server, SIGTERM);  // stops like a closed window: the configuration is saved
  int status = 0;
  waitpid(server, &status, 0);
  close(input);
  r.serverStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.serverOut = bytesOf(dir / "server.out") + bytesOf(dir / "server.err");
  return r;
}

// Stand-ins for an unreadable file that stop root as well: a folder in the file's place.
TEST_F(SaveFilesTest, FoldersInPlaceOfEverySaveFileAreLeftAlone) {
  for (const auto& [name, bytes] : clientSaves()) fs::create_directory(dir / "save" / name);
  fs::create_directory(dir / "save" / "server_config.ini");
  Runs r = runBoth(dir, {});
  EXPECT_EQ(r.clientStatus, 0) << r.clientErr;
  EXPECT_EQ(r.serverStatus, 0) << r.serverOut;
  for (const auto& [name, bytes] : clientSaves()) {
    EXPECT_TRUE(fs::is_directory(dir / "save" / name)) << name;
    EXPECT_NE(r.clientErr.find(name + ": cannot be read"), std::string::npos) << name << "\n" << r.clientErr;
  }
  EXPECT_TRUE(fs::is_directory(dir / "save" / "server_config.ini"));
  EXPECT_NE(r.serverOut.find("server_config.ini: cannot be read"), std::string::npos) << r.serverOut;
  for (auto& e : fs::directory_iterator(dir / "save")) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// Every save file of both programs holds bytes nobody running the programs may read. Root reads
// anything, so as root the programs run as the user nobody (setpriv); otherwise as ourselves.
TEST_F(SaveFilesTest, UnreadableSaveFilesKeepTheirOldBytes) {
  std::vector<std::string> prefix;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user to drop to";
    prefix = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
              "--clear-groups"};
    // The folders are the run's own, so only the files' permissions stand in its way.
    for (const fs::path& p : {dir, dir / "save"}) ASSERT_EQ(::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  std::map<std::string, std::string> all = clientSaves();
  all["server_config.ini"] = kServerConfig;
  for (const auto& [name, bytes] : all) {
    writeBytes(dir / "save" / name, bytes);
    fs::permissions(dir / "save" / name, fs::perms::none);
  }
  Runs r = runBoth(dir, prefix);
  EXPECT_EQ(r.clientStatus, 0) << r.clientErr;
  EXPECT_EQ(r.serverStatus, 0) << r.serverOut;
  for (const auto& [name, bytes] : all) {
    fs::permissions(dir / "save" / name, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(bytesOf(dir / "save" / name), bytes) << name;
  }
  for (const auto& [name, bytes] : clientSaves())
    EXPECT_NE(r.clientErr.find(name + ": cannot be read"), std::string::npos) << name << "\n" << r.clientErr;
  EXPECT_NE(r.serverOut.find("server_config.ini: cannot be read"), std::string::npos) << r.serverOut;
  EXPECT_NE(r.serverOut.find("最大参加人数を変更 : 2 人"), std::string::npos) << "the server ran: " << r.serverOut;
  EXPECT_NE(r.serverOut.find("サーバーを閉じた"), std::string::npos) << "and stopped normally: " << r.serverOut;
}

}  // namespace
