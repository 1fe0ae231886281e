// The server list and the reconnect against real servers on loopback ports: the list's rows
// filled from two servers of different difficulties, a headless client joining the second one
// from its list, the LAN search over real sockets, and a client that reconnects by itself to a
// server that was killed under it and started again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "client/online/server_query.hpp"
#include "common/clock.hpp"
#include "platform/net.hpp"
#include "server_process.hpp"

namespace {

using e2e::fs::path;

std::string serverConfig(int port, int difficultyWord, int maxPlayers) {
  return "[Version]\nsaved=1210\n\n[Configs]\nport=" + std::to_string(port) +
         "\ndifficult=" + std::to_string(difficultyWord) + "\nmaxplayer=" + std::to_string(maxPlayers) + "\n\n";
}

path clientFolder(const path& root, const std::string& onlineIni) {
  e2e::fs::remove_all(root);
  e2e::fs::create_directories(root / "save");
  e2e::fs::create_directory_symlink(path(DOLVEK_GAME_DIR) / "res", root / "res");
  writeWholeFile((root / "save" / "online.ini").string(), onlineIni);
  return root;
}

std::string folderText(const path& dir) {
  std::string all;
  if (!e2e::fs::exists(dir)) return all;
  for (auto& e : e2e::fs::directory_iterator(dir)) all += sjisToUtf8(readWholeFile(e.path().string()).value_or(""));
  return all;
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The headless client in its folder, started in the background so a test can act meanwhile.
class ClientProcess {
 public:
  ClientProcess(const path& dir, const std::string& script, int frames, const std::string& shotArgs) {
    std::ofstream(dir / "script.txt") << script;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      const int out = open("client.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<std::string> args{DOLVEK_GAME_DIR "/Dolvek", "--headless", "--frames",
                                    std::to_string(frames),    "--input",    "script.txt"};
      for (size_t at = 0; at < shotArgs.size();) {
        size_t end = shotArgs.find(' ', at);
        if (end == std::string::npos) end = shotArgs.size();
        if (end > at) args.push_back(shotArgs.substr(at, end - at));
        at = end + 1;
      }
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ClientProcess() { stop(); }

  // Waits for the exit; the exit code, or −1.
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::unique_ptr<Transport> searchSocket() {
  auto t = std::make_unique<UdpTransport>();
  if (!t->open(0)) return nullptr;
  t->enableBroadcast();
  return t;
}

// Steps a query over real sockets until every listed row has its answer (or 10 s pass).
void runUntilAnswered(ServerQuery& query, size_t rowsWanted) {
  for (int i = 0; i < 1000; ++i) {
    query.step();
    size_t answered = 0;
    for (const ServerRow& r : query.rows())
      if (r.status == ServerStatus::Online) ++answered;
    if (answered >= rowsWanted) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

TEST(ServerListE2e, TwoServersShowTheirFiguresAndTheSecondIsJoinedFromTheList) {
  const int easyPort = e2e::freeUdpPort();
  const int expertPort = e2e::freeUdpPort();
  e2e::ServerProcess easy({"port=" + std::to_string(easyPort)}, serverConfig(easyPort, 1, 4));
  e2e::ServerProcess expert({"port=" + std::to_string(expertPort)}, serverConfig(expertPort, 4, 8));
  ASSERT_TRUE(easy.waitForOutput("Port = " + std::to_string(easyPort)));
  ASSERT_TRUE(expert.waitForOutput("Port = " + std::to_string(expertPort)));

  // The list's own requests over real sockets: each server's figures and a round trip.
  SystemClock clock;
  ServerQuery query(clock, searchSocket, nullptr, nullptr);
  query.setServers({"127.0.0.1:" + std::to_string(easyPort), "localhost:" + std::to_string(expertPort)});
  query.start();
  runUntilAnswered(query, 2);
  ASSERT_EQ(query.rows().size(), 2u);
  const ServerRow& a = query.rows()[0];
  const ServerRow& b = query.rows()[1];
  EXPECT_EQ(a.status, ServerStatus::Online);
  EXPECT_EQ(b.status, ServerStatus::Online);
  EXPECT_EQ(a.info.difficulty, 0);
  EXPECT_EQ(b.info.difficulty, 3);
  EXPECT_EQ(a.info.maxPlayers, 4);
  EXPECT_EQ(b.info.maxPlayers, 8);
  EXPECT_EQ(a.info.playersInGame, 0);
  EXPECT_EQ(a.info.version, PROTOCOL_VERSION);
  EXPECT_GE(a.pingMs, 0);
  EXPECT_GE(b.pingMs, 0);
  query.stop();

  // A headless client: online menu, Q opens the list, Down to the second row, Z joins it.
  const path dir =
      clientFolder(easy.dir() / "client",
                   "[LastSession]\nname=Carol\nconnect=localhost\n\n[ServerList]\n"
                   "server=127.0.0.1:" +
                       std::to_string(easyPort) + "\nserver=localhost:" + std::to_string(expertPort) + "\n\n");
  const std::string script =
      "10 tap Down Arrow\n20 tap Z\n"  // main menu: to "オンライン"
      "40 tap Q\n"                     // the online menu's key for the list
      "150 tap Down Arrow\n"
      "200 tap Z\n"
      "260 tap Z\n";  // the miner takes part
  ClientProcess client(dir, script, 330, "--shot 140:list.png --shot 320:joined.png");
  EXPECT_EQ(client.wait(), 0);
  ASSERT_TRUE(expert.waitForOutput("1P : Carol が入室", 10000)) << expert.output();
  EXPECT_EQ(easy.output().find("Carol"), std::string::npos) << "the first server was only asked";
  EXPECT_TRUE(easy.waitForOutput("サーバー情報を送信  IP:127.0.0.1")) << easy.output();

  // The list is kept as it was; the last session names the server joined from it.
  EXPECT_EQ(sjisToUtf8(readWholeFile((dir / "save" / "online.ini").string()).value_or("")),
            "[LastSession]\nname=Carol\nconnect=localhost:" + std::to_string(expertPort) +
                "\n\n[ServerList]\nserver=127.0.0.1:" + std::to_string(easyPort) +
                "\nserver=localhost:" + std::to_string(expertPort) + "\n\n");
  EXPECT_TRUE(e2e::fs::exists(dir / "list.png"));
  if (const char* keep = std::getenv("DOLVEK_KEEP_SHOTS")) {
    for (const char* shot : {"list.png", "joined.png"})
      e2e::fs::copy_file(dir / shot, path(keep) / ("serverlist_" + std::string(shot)),
                         e2e::fs::copy_options::overwrite_existing);
  }
}

TEST(ServerListE2e, TheLanSearchFindsAServerOverRealSockets) {
  // A machine's interfaces differ; loopback has no broadcast address, so the search's target
  // is given here as 127.0.0.1, and everything after that is the real path: the broadcast
  // socket, the search and listed ports, the answer becoming a LAN row. Instead of the
  // default port, where a player's own server may be running on this machine, the search goes
  // to a port this test holds and leaves silent.
  for (const plat::Ipv4& ip : plat::broadcastAddresses()) EXPECT_NE(ip[0], 127) << "loopback cannot broadcast";

  UdpTransport silent;
  ASSERT_TRUE(silent.open(0));
  const int port = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(port)}, serverConfig(port, 3, 6));
  ASSERT_TRUE(server.waitForOutput("Port = " + std::to_string(port)));
  SystemClock clock;
  ServerQuery query(clock, searchSocket, nullptr, [] { return std::vector<std::array<uint8_t, 4>>{{127, 0, 0, 1}}; });
  query.setSearchPort(static_cast<uint16_t>(silent.localPort()));
  // A listed server somewhere unreachable only lends the search its port.
  query.setServers({"198.51.100.1:" + std::to_string(port)});
  query.start();
  runUntilAnswered(query, 1);
  ASSERT_EQ(query.rows().size(), 2u);
  const ServerRow& lan = query.rows()[1];
  EXPECT_TRUE(lan.lan);
  EXPECT_EQ(lan.address, "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(lan.status, ServerStatus::Online);
  EXPECT_EQ(lan.info.difficulty, 2);
  EXPECT_EQ(lan.info.maxPlayers, 6);
  EXPECT_FALSE(query.rows()[0].lan);
  EXPECT_NE(query.rows()[0].status, ServerStatus::Online);
}

TEST(ServerListE2e, AClientReconnectsByItselfToAServerKilledAndStartedAgain) {
  const int port = e2e::freeUdpPort();
  auto first = std::make_unique<e2e::ServerProcess>(std::vector<std::string>{"port=" + std::to_string(port)});
  ASSERT_TRUE(first->waitForOutput("Port = " + std::to_string(port)));
  const path dir =
      clientFolder(first->dir().parent_path() / ("dolvek_e2e_reconnect_" + std::to_string(getpid())),
                   "[LastSession]\nname=Dave\nconnect=127.0.0.1:" + std::to_string(port) + "\n\n[ServerList]\n\n");

  // Connect from the menu, take part, then Z every 20 frames: digging while the game runs, and
  // the choice of reconnect once the cut screen offers it. The client is stopped by the test.
  std::string script = "10 tap Down Arrow\n20 tap Z\n60 tap Down Arrow\n65 tap Down Arrow\n80 tap Z\n150 tap Z\n";
  for (int frame = 300; frame < 30000; frame += 20) script += std::to_string(frame) + " tap Z\n";
  ClientProcess client(dir, script, 30000, "");
  ASSERT_TRUE(first->waitForOutput("1P : Dave が入室", 30000)) << first->output();

  // Killed: no Leave, the client only hears silence (a minute of it).
  first->stop(SIGKILL);
  first.reset();
  // While it is down the port answers nothing. An attempt asks again a few times, a second and
  // more apart, each time from a socket of its own (so a server that took an earlier request
  // for a player of its own can free exactly that one), within its first eight seconds; the
  // next attempt comes once the first has run its ten seconds out.
  struct Asked {
    std::chrono::steady_clock::time_point at;
    uint16_t port;
  };
  std::vector<Asked> asked;
  auto ms = [](auto from, auto to) { return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count(); };
  auto attempts = [&] {
    std::vector<Asked> firsts;
    for (const Asked& a : asked)
      if (firsts.empty() || ms(firsts.back().at, a.at) > 8500) firsts.push_back(a);
    return firsts;
  };
  {
    UdpTransport deadPort;
    ASSERT_TRUE(deadPort.open(port));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    ReceivedDatagram d;
    while (attempts().size() < 2 && std::chrono::steady_clock::now() < until) {
      while (deadPort.receive(d)) {
        if (d.packet.size == 4 && d.packet.bytes[0] == 0 && d.packet.bytes[1] == 1)
          asked.push_back(Asked{std::chrono::steady_clock::now(), d.from.port});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  const std::vector<Asked> firsts = attempts();
  ASSERT_EQ(firsts.size(), 2u) << "the client chose reconnect and tried again";
  EXPECT_GE(ms(firsts[0].at, firsts[1].at), 9500);
  ASSERT_GE(asked.size(), 3u) << "the first attempt asked again";
  EXPECT_NE(asked[1].port, asked[0].port) << "each repeat from a socket of its own";
  EXPECT_GE(ms(asked[0].at, asked[1].at), 900);

  // Started again on the same port: the next attempt gets in, as a new player of a new world.
  e2e::ServerProcess second({"port=" + std::to_string(port)});
  ASSERT_TRUE(second.waitForOutput("Port = " + std::to_string(port)));
  EXPECT_TRUE(second.waitForOutput("1P : Dave が入室", 30000)) << second.output();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  client.stop();
  const std::string chat = folderText(dir / "log");
  EXPECT_EQ(countOf(chat, "] Dave としてゲームに参加！\n"), 2u) << chat;
  e2e::fs::remove_all(dir);
}
