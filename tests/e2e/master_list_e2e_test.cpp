// The list of public servers with the real programs on loopback: registration, checks,
// departures, a restarted list, a flood of ports, idle connections and nginx serving the file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "master_process.hpp"
#include "protocol/master_messages.hpp"
#include "server_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The settings file is Shift-JIS on disk, as the server writes it.
std::string serverConfig(int port, const std::string& name, int difficult, int maxplayer) {
  return utf8ToSjis("[Version]\nsaved=1210\n\n[Configs]\nport=" + std::to_string(port) + "\ndifficult=" +
                    std::to_string(difficult) + "\nmaxplayer=" + std::to_string(maxplayer) + "\nname=" + name + "\n\n");
}

nlohmann::json listOf(int masterPort) {
  const e2e::HttpAnswer a = e2e::httpGet(masterPort, "/servers.json");
  if (a.status != 200) return nlohmann::json::array();
  return nlohmann::json::parse(a.body, nullptr, false).value("servers", nlohmann::json::array());
}

// The entry for address, or null.
nlohmann::json entryFor(const nlohmann::json& servers, const std::string& address) {
  for (const auto& s : servers)
    if (s.value("address", "") == address) return s;
  return nullptr;
}

// Waits until pred(list) holds; the milliseconds it took, or −1 when timeoutMs passed first.
template <typename Pred>
int waitForList(int masterPort, Pred pred, int timeoutMs) {
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
    if (pred(listOf(masterPort)))
      return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

std::vector<std::string> serverWords(int port, int masterPort, int periodMs) {
  return {"port=" + std::to_string(port), "master=127.0.0.1:" + std::to_string(masterPort), "--master-period-ms",
          std::to_string(periodMs)};
}

e2e::ByteVec heartbeatBytes(const std::string& name) {
  Packet p;
  encode(MasterHeartbeat{name}, p);
  return e2e::ByteVec(p.bytes.begin(), p.bytes.begin() + p.size);
}

TEST(MasterE2e, ServersRegisterLeaveAndComeBackAfterTheListRestarts) {
  const int masterPort = e2e::freeMasterPort();
  // The three-second round given to the master matches the three-second heartbeat period of both
  // servers, which bounds how long the test's waits at 352 and 395 need to be.
  constexpr int kPeriodMs = 3000;
  e2e::MasterProcess master(masterPort, {"--allow-private", "--round-ms", "3000"});
  ASSERT_TRUE(master.waitForOutput("started"));
  const int portA = e2e::freeUdpPort(), portB = e2e::freeUdpPort();
  // Server A is held through a pointer so that it can be destroyed halfway through the test (at
  // 384) while server B keeps running to the end.
  auto a = std::make_unique<e2e::ServerProcess>(serverWords(portA, masterPort, kPeriodMs),
                                                serverConfig(portA, "Alpha Mine", 3, 6));
  e2e::ServerProcess b(serverWords(portB, masterPort, kPeriodMs), serverConfig(portB, "深い鉱山", 1, 3));
  ASSERT_TRUE(a->waitForOutput("Port = ", 20000));
  ASSERT_TRUE(b.waitForOutput("Port = ", 20000));
  const std::string addressA = "127.0.0.1:" + std::to_string(portA), addressB = "127.0.0.1:" + std::to_string(portB);
  // Both servers have to be listed within 3000 ms of reporting their ports. Any result of zero or
  // more passes the check at 356, including 0 when the first poll already sees both entries.
  const int took = waitForList(
      masterPort,
      [&](const nlohmann::json& s) { return !entryFor(s, addressA).is_null() && !entryFor(s, addressB).is_null(); },
      3000);
  ASSERT_GE(took, 0) << master.output();
  const nlohmann::json servers = listOf(masterPort);
  const nlohmann::json ea = entryFor(servers, addressA), eb = entryFor(servers, addressB);
  EXPECT_EQ(ea.value("name", ""), "Alpha Mine");
  EXPECT_EQ(eb.value("name", ""), "深い鉱山");
  EXPECT_EQ(ea.value("max_players", 0), 6);
  EXPECT_EQ(eb.value("max_players", 0), 3);
  // The list shows the configured difficulty minus one: difficult=3 is listed as 2, and
  // difficult=1 as 0.
  EXPECT_EQ(ea.value("difficulty", -1), 2);
  EXPECT_EQ(eb.value("difficulty", -1), 0);
  EXPECT_EQ(ea.value("version", 0), 1210);
  // A server that has just started reports no players and a deepest row of −1.
  EXPECT_EQ(ea.value("players", -1), 0);
  EXPECT_EQ(ea.value("deepest_row", 0), -1);
  EXPECT_EQ(ea.value("token_only", true), false);
  EXPECT_TRUE(a->waitForOutput("マスターの確認を受けた"));

  // A heartbeat from a port where no game server answers is never listed.
  UdpTransport ghost;
  // The ghost socket never reads what the master sends back, so the master never gets an answer to
  // its check. Four heartbeats a second apart give the master time to try.
  ASSERT_TRUE(ghost.open(0));
  const NetAddress masterAddress{{127, 0, 0, 1}, static_cast<uint16_t>(masterPort)};
  for (int i = 0; i < 4; ++i) {
    ghost.send(masterAddress, heartbeatBytes("Ghost"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  // Only the ghost's own port identifies it in the list, since every entry here shares 127.0.0.1.
  const std::string ghostAddress = "127.0.0.1:" + std::to_string(ghost.localPort());
  EXPECT_TRUE(entryFor(listOf(masterPort), ghostAddress).is_null());

  // A stopped server leaves within 50 s; the other stays.
  EXPECT_EQ(a->stop(), 0);
  a.reset();
  // Waits up to 50 s, polling every 50 ms.
  const int left = waitForList(
      masterPort, [&](const nlohmann::json& s) { return entryFor(s, addressA).is_null(); }, 50000);
  EXPECT_GE(left, 0);
  EXPECT_FALSE(entryFor(listOf(masterPort), addressB).is_null());

  // A restarted list has the running server again within one heartbeat period (and the check).
  EXPECT_EQ(master.stop(), 0);
  // The master's output from its first run is still available here, because only start() clears
  // it.
  EXPECT_NE(master.output().find("closed"), std::string::npos);
  // The master restarts on the same port, so server B's next heartbeat reaches it without any
  // change on the server's side.
  master.start(masterPort, {"--allow-private", "--round-ms", "3000"});
  ASSERT_TRUE(master.waitForOutput("started"));
  // Server B has to be back within kPeriodMs + 2000 = 5000 ms, which is one heartbeat period plus
  // time for the check.
  const int back = waitForList(
      masterPort, [&](const nlohmann::json& s) { return !entryFor(s, addressB).is_null(); }, kPeriodMs + 2000);
  EXPECT_GE(back, 0) << master.output();
}

TEST(MasterE2e, TwoThousandPortsOfOneAddressGetAtMostEightEntriesAndNoMoreBytesThanTheySent) {
  const int masterPort = e2e::freeMasterPort();
  e2e::MasterProcess master(masterPort, {"--allow-private"});
  ASSERT_TRUE(master.waitForOutput("started"));
  const NetAddress masterAddress{{127, 0, 0, 1}, static_cast<uint16_t>(masterPort)};
  std::vector<std::unique_ptr<UdpTransport>> ports;
  // All 2000 sockets are bound to the same loopback address, each on its own ephemeral port.
  for (int i = 0; i < 2000; ++i) {
    ports.push_back(std::make_unique<UdpTransport>());
    ASSERT_TRUE(ports.back()->open(0));
  }
  uint64_t sent = 0, received = 0;
  const e2e::ByteVec beat = heartbeatBytes("flood");
  Packet reply;
  // The same InfoReply answers every datagram the master sends to any of the ports, so each port
  // looks like a live server that has one player out of eight.
  encode(InfoReply{.maxPlayers = 8, .playersInGame = 1}, reply);
  ReceivedDatagram d;
  // Four rounds, each one heartbeat from every port followed by ten 100 ms ticks, take at least 4
  // s in all.
  for (int round = 0; round < 4; ++round) {
    for (auto& p : ports) {
      p->send(masterAddress, beat);
      // The 28 bytes added to every count are the 20-byte IPv4 header plus the 8-byte UDP header.
      // The same allowance is used for received bytes.
      sent += beat.size() + 28;
    }
    for (int tick = 0; tick < 10; ++tick) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (auto& p : ports)
        while (p->receive(d)) {
          received += d.packet.size + 28;
          p->send(d.from, reply.view());
          sent += reply.size + 28;
        }
    }
  }
  // Everything the master sent to these ports, headers included, must not exceed what the ports
  // sent to it.
  EXPECT_LE(received, sent);
  size_t listed = 0;
  // Only entries named "flood" are counted.
  for (const auto& s : listOf(masterPort)) listed += s.value("name", "") == "flood" ? 1 : 0;
  EXPECT_GT(listed, 0u);
  EXPECT_LE(listed, 8u);
  master.typeLine("status");
  ASSERT_TRUE(master.waitForOutput("bytes out"));
  const std::string& out = master.output();
  // The byte counts are parsed from the master's status text. For example, in "bytes in 1234", the
  // number starts 9 characters after the match, and after "bytes out " it starts 10 characters
  // after. std::stoull stops at the first character that is not a digit.
  const size_t in = out.find("bytes in "), outAt = out.find("bytes out ");
  EXPECT_LE(std::stoull(out.substr(outAt + 10)), std::stoull(out.substr(in + 9)));
}

TEST(MasterE2e, IdleAndSlowConnectionsDoNotStarveTheList) {
  const int masterPort = e2e::freeMasterPort();
  e2e::MasterProcess master(masterPort, {});
  ASSERT_TRUE(master.waitForOutput("started"));
  std::vector<int> idle;
  // 200 connections are opened that never send anything.
  for (int i = 0; i < 200; ++i) idle.push_back(e2e::connectLoopback(masterPort));
  for (int i = 0; i < 20; ++i) {
    const int fd = e2e::connectLoopback(masterPort);
    // Nine bytes of a request line are sent with no line end.
    send(fd, "GET /serv", 9, MSG_NOSIGNAL);  // and never the rest
    idle.push_back(fd);
  }
  const auto start = Clock::now();
  // With 220 connections open and stalled, a full request must still be answered within a second,
  // with the empty list.
  const e2e::HttpAnswer a = e2e::httpGet(masterPort, "/servers.json", "GET", "", 1000);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, R"({"servers":[]})");

  struct Case {
    std::string method, path, headers;
    int status;
    bool body;
  };
  const size_t tag = a.head.find("ETag: ");
  ASSERT_NE(tag, std::string::npos);
  // The ETag value runs from just after "ETag: " to the end of its line. For a header line `ETag:
  // "x"`, this gives `"x"` including the quotes, as If-None-Match expects.
  const std::string etag = a.head.substr(tag + 6, a.head.find("\r\n", tag) - tag - 6);
  const Case cases[] = {
      {"HEAD", "/servers.json", "", 200, false},
      {"GET", "/servers.json", "If-None-Match: " + etag + "\r\n", 304, false},
      {"GET", "/", "", 404, false},
      {"GET", "/servers.json/../etc/passwd", "", 404, false},
      {"POST", "/servers.json", "Content-Length: 0\r\n", 404, false},
      {"GET", "/servers.json", "X-Big: " + std::string(9000, 'a') + "\r\n", 0, false},  // closed unanswered
  };
  for (const Case& c : cases) {
    const e2e::HttpAnswer r = e2e::httpGet(masterPort, c.path, c.method, c.headers, 2000);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    // No case here expects a body, not even HEAD with its 200.
    EXPECT_EQ(!r.body.empty(), c.body) << c.method << " " << c.path;
    if (c.status == 200) {
      EXPECT_NE(r.head.find("Cache-Control: "), std::string::npos);
    }
  }
  for (int fd : idle) close(fd);
}

TEST(MasterE2e, TheWrittenListIsServedByNginx) {
  // This test writes its own nginx configuration rather than using the Nginx class from the client
  // test.
  const char* nginx = "/usr/sbin/nginx";
  if (access(nginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
  const int masterPort = e2e::freeMasterPort();
  // freeMasterPort is used here only for a TCP port that nginx can listen on.
  const int webPort = e2e::freeMasterPort();
  const std::filesystem::path web =
      std::filesystem::temp_directory_path() / ("dolvek_e2e_nginx_" + std::to_string(getpid()));
  std::filesystem::remove_all(web);
  std::filesystem::create_directories(web / "www");
  std::filesystem::create_directories(web / "logs");
  // --out makes the master also write its list to a file, which becomes the document root nginx
  // serves.
  e2e::MasterProcess master(masterPort, {"--allow-private", "--out", (web / "www" / "servers.json").string()});
  ASSERT_TRUE(master.waitForOutput("started"));
  const int port = e2e::freeUdpPort();
  // A 2000 ms heartbeat period.
  e2e::ServerProcess server(serverWords(port, masterPort, 2000), serverConfig(port, "Served", 2, 8));
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ASSERT_GE(waitForList(
                masterPort, [&](const nlohmann::json& s) { return !entryFor(s, address).is_null(); }, 20000),
            0);
  // The same lines as the README's, on a port of our own, in the foreground.
  std::ofstream(web / "nginx.conf") << "daemon off;\nmaster_process off;\npid " << (web / "nginx.pid").string()
                                    << ";\nerror_log " << (web / "logs" / "error.log").string()
                                    << ";\nevents {}\nhttp {\n  access_log off;\n"
                                    << "  client_body_temp_path " << (web / "logs").string() << ";\n"
                                    << "  server {\n    listen 127.0.0.1:" << webPort << ";\n    root "
                                    << (web / "www").string() << ";\n"
                                    << "    location = /servers.json {\n      default_type application/json;\n"
                                    << "      add_header Cache-Control \"public, max-age=5\";\n    }\n  }\n}\n";
  const pid_t pid = fork();
  if (pid == 0) {
    // If exec fails, the child exits at once with 127 instead of running on as a copy of the test.
    execl(nginx, nginx, "-p", web.c_str(), "-c", (web / "nginx.conf").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  e2e::HttpAnswer viaNginx;
  // nginx gets up to 100 tries, 50 ms apart (about 5 s), to start serving the file.
  for (int i = 0; i < 100 && viaNginx.status != 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    viaNginx = e2e::httpGet(webPort, "/servers.json");
  }
  // nginx is stopped and the folder removed before the assertion, so a failed ASSERT_EQ still
  // leaves no process or files behind.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(web);
  ASSERT_EQ(viaNginx.status, 200);
  const nlohmann::json servers =
      nlohmann::json::parse(viaNginx.body, nullptr, false).value("servers", nlohmann::json::array());
  EXPECT_EQ(entryFor(servers, address).value("name", ""), "Served");
}

}  // namespace
