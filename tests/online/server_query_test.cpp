// Asking servers for their status through the in-process network with a hand-driven clock: the
// rows their answers fill in, the ping, silence, another version, the LAN search, and never more
// than one request a second to the same server.
#include "client/online/server_query.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "common/clock.hpp"
#include "common/frame_pacer.hpp"
#include "protocol/loopback_transport.hpp"

namespace {

using Ip = std::array<uint8_t, 4>;
constexpr NetAddress kQueryAt{{10, 0, 1, 100}, 40100};

// A server that answers InfoRequest after its delay with the reply it was given, and notes
// when each request arrived.
struct FakeInfoServer {
  FakeInfoServer(LoopbackNetwork& net, NetAddress at, InfoReply reply, int delayMs)
      : transport(net, at), reply(reply), delayMs(delayMs) {}

  void pump(int32_t now) {
    ReceivedDatagram d;
    while (transport.receive(d)) {
      JoinRequest m;
      if (!decode(d.packet.view(), m) || m.subCode != kJoinSubInfo) continue;
      asked.push_back(now);
      if (!silent) pending.push_back({now + delayMs, d.from});
    }
    while (!pending.empty() && pending.front().first <= now) {
      Packet p;
      encode(reply, p);
      transport.send(pending.front().second, p.view());
      pending.erase(pending.begin());
    }
  }

  LoopbackTransport transport;
  InfoReply reply;
  int delayMs;
  bool silent = false;
  std::vector<int32_t> asked;
  std::vector<std::pair<int32_t, NetAddress>> pending;
};

class ServerQueryTest : public testing::Test {
 protected:
  ServerQueryTest()
      : query(
            clock, [this] { return std::make_unique<LoopbackTransport>(net, kQueryAt); },
            [this](const std::string& host, Ip* out) {
              if (host != "dig.example") return false;
              *out = {10, 0, 1, 4};
              return true;
            },
            [this] { return targets; }) {}

  FakeInfoServer& serve(NetAddress at, InfoReply reply, int delayMs = 0) {
    servers.push_back(std::make_unique<FakeInfoServer>(net, at, reply, delayMs));
    return *servers.back();
  }

  // Name look-ups run on threads of their own; here each answers before the next step, as a
  // fast resolver would.
  void settleLookUps() {
    for (int i = 0; i < 5000; ++i) {
      bool pending = false;
      for (const ServerRow& r : query.rows()) pending = pending || r.lookup.pending();
      if (!pending) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Time passes in steps of 10 ms: the query takes answers and asks, the servers answer.
  void run(int ms, bool refreshEveryStep = false) {
    for (int t = 0; t < ms; t += 10) {
      if (settle) settleLookUps();
      if (refreshEveryStep) query.refresh();
      query.step();
      clock.advance(10);
      for (auto& s : servers) s->pump(clock.millis());
    }
  }

  const ServerRow* row(const std::string& address) const {
    for (const ServerRow& r : query.rows())
      if (r.address == address) return &r;
    return nullptr;
  }

  ManualClock clock{100000};
  bool settle = true;
  LoopbackNetwork net;
  std::vector<Ip> targets;
  std::vector<std::unique_ptr<FakeInfoServer>> servers;
  ServerQuery query;
};

}  // namespace

TEST_F(ServerQueryTest, AnswersFillTheRowsWithFiguresAndPing) {
  serve({{10, 0, 1, 1}, 51200}, {.maxPlayers = 8, .deepestRow = 41, .difficulty = 2, .playersInGame = 3}, 40);
  serve({{10, 0, 1, 2}, 7000}, {.version = 1209, .maxPlayers = 4});
  serve({{10, 0, 1, 4}, 7001}, {.maxPlayers = 2, .deepestRow = -1, .difficulty = 0, .playersInGame = 0}, 120);
  query.setServers({"10.0.1.1:51200", "10.0.1.2:7000", "10.0.1.3:51200", "dig.example:7001", "nowhere.example:1"});
  query.start();
  run(300);

  const ServerRow* a = row("10.0.1.1:51200");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->status, ServerStatus::Online);
  EXPECT_EQ(a->info.playersInGame, 3);
  EXPECT_EQ(a->info.maxPlayers, 8);
  EXPECT_EQ(a->info.difficulty, 2);
  EXPECT_EQ(a->info.deepestRow, 41);
  // The answer left 40 ms after the request arrived; the query notices it at its next step.
  EXPECT_GE(a->pingMs, 40);
  EXPECT_LE(a->pingMs, 60);
  const ServerRow* named = row("dig.example:7001");
  EXPECT_EQ(named->status, ServerStatus::Online) << "a host name is looked up and asked";
  EXPECT_GE(named->pingMs, 120);
  EXPECT_LE(named->pingMs, 140);

  EXPECT_EQ(row("10.0.1.2:7000")->status, ServerStatus::OtherVersion);
  EXPECT_EQ(versionNumberText(row("10.0.1.2:7000")->info.version), "1.2.0.9");
  EXPECT_EQ(row("nowhere.example:1")->status, ServerStatus::NotFound);
  EXPECT_EQ(row("10.0.1.3:51200")->status, ServerStatus::Asking) << "not offline before a silence";
  run(ServerQuery::kOfflineAfterMs);
  EXPECT_EQ(row("10.0.1.3:51200")->status, ServerStatus::Offline);
  EXPECT_EQ(query.rows().size(), 5u) << "no LAN rows without a LAN";

  // A server that stops answering is offline once its oldest unanswered request is 5 s old.
  servers[0]->silent = true;
  int32_t wentSilent = clock.millis();
  while (row("10.0.1.1:51200")->status == ServerStatus::Online && clock.millis() - wentSilent < 20000) run(10);
  EXPECT_EQ(row("10.0.1.1:51200")->status, ServerStatus::Offline);
  EXPECT_GE(clock.millis() - wentSilent, ServerQuery::kOfflineAfterMs);
  EXPECT_LE(clock.millis() - wentSilent, ServerQuery::kOfflineAfterMs + ServerQuery::kRefreshEveryMs + 20);
  // It answers again: online again with fresh figures.
  servers[0]->silent = false;
  servers[0]->reply.playersInGame = 4;
  run(ServerQuery::kRefreshEveryMs + 100);
  EXPECT_EQ(row("10.0.1.1:51200")->status, ServerStatus::Online);
  EXPECT_EQ(row("10.0.1.1:51200")->info.playersInGame, 4);
}

TEST_F(ServerQueryTest, TheBroadcastFindsLanServersOnTheDefaultAndTheListedPorts) {
  // The in-process network has no broadcast: the addresses the search goes to stand in for the
  // interfaces' broadcast addresses.
  targets = {{10, 0, 2, 5}, {10, 0, 2, 6}};
  serve({{10, 0, 2, 5}, 51200}, {.maxPlayers = 8, .difficulty = 1, .playersInGame = 1});
  serve({{10, 0, 2, 6}, 7000}, {.maxPlayers = 6, .difficulty = 3});
  FakeInfoServer& otherPort = serve({{10, 0, 2, 6}, 7777}, {.maxPlayers = 5});
  FakeInfoServer& listed = serve({{10, 0, 2, 5}, 7000}, {.maxPlayers = 7});
  query.setServers({"10.0.2.5:7000"});
  EXPECT_EQ(query.broadcastPorts(), (std::vector<uint16_t>{51200, 7000}));
  query.start();
  run(2000);

  ASSERT_EQ(query.rows().size(), 3u);
  EXPECT_FALSE(query.rows()[0].lan);
  EXPECT_EQ(query.rows()[0].address, "10.0.2.5:7000");
  EXPECT_EQ(query.rows()[0].info.maxPlayers, 7) << "a listed server found by the broadcast stays one row";
  const ServerRow* a = row("10.0.2.5:51200");
  const ServerRow* b = row("10.0.2.6:7000");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->lan);
  EXPECT_TRUE(b->lan);
  EXPECT_EQ(a->status, ServerStatus::Online);
  EXPECT_EQ(a->info.playersInGame, 1);
  EXPECT_EQ(b->info.difficulty, 3);
  EXPECT_GE(a->pingMs, 0);
  EXPECT_TRUE(otherPort.asked.empty()) << "only the default port and the listed ports are searched";
  EXPECT_EQ(listed.asked.size(), 2u) << "asked directly, then reached by the broadcast";

  // Repeated while open; a LAN server that goes away is dropped, the list keeps its own rows.
  servers[0]->silent = true;
  run(ServerQuery::kForgetLanAfterMs + ServerQuery::kRefreshEveryMs);
  EXPECT_EQ(row("10.0.2.5:51200"), nullptr);
  EXPECT_NE(row("10.0.2.6:7000"), nullptr);
  EXPECT_GE(servers[1]->asked.size(), 4u);
  query.stop();
  EXPECT_EQ(query.rows().size(), 1u) << "LAN rows belong to one opening of the list";
}

TEST_F(ServerQueryTest, NoServerIsAskedMoreThanOnceASecond) {
  // Asked directly and reached by the broadcast too; and listed twice under two names.
  targets = {{10, 0, 3, 1}};
  FakeInfoServer& both = serve({{10, 0, 3, 1}, 51200}, {.maxPlayers = 8});
  FakeInfoServer& lan = serve({{10, 0, 3, 1}, 7000}, {.maxPlayers = 8});
  FakeInfoServer& twice = serve({{127, 0, 0, 1}, 7000}, {.maxPlayers = 8});
  FakeInfoServer& silent = serve({{10, 0, 3, 9}, 51200}, {});
  silent.silent = true;
  query.setServers({"10.0.3.1:51200", "localhost:7000", "127.0.0.1:7000", "10.0.3.9:51200"});
  query.start();
  // Refresh pressed in every step for 20 s.
  run(20000, true);
  for (FakeInfoServer* s : {&both, &lan, &twice, &silent}) {
    ASSERT_GE(s->asked.size(), 8u) << s->transport.address().ipText();
    for (size_t i = 1; i < s->asked.size(); ++i)
      EXPECT_GE(s->asked[i] - s->asked[i - 1], 1000) << s->transport.address().ipText() << " request " << i;
  }
  // Left alone, a round every three seconds.
  const size_t before = silent.asked.size();
  run(30000);
  EXPECT_NEAR(static_cast<double>(silent.asked.size() - before), 10.0, 1.0);
}

TEST_F(ServerQueryTest, ASlowNameHoldsUpNeitherTheStepNorTheOtherRows) {
  // The look-up answers only when the test opens the gate; until then the steps go on.
  struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> calls{0};
  };
  auto gate = std::make_shared<Gate>();
  query.setResolver([gate](const std::string& host, Ip* out) {
    gate->calls += 1;
    while (!gate->open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *out = {10, 0, 1, 4};
    return host == "slow.example";
  });
  settle = false;
  serve({{10, 0, 1, 1}, 51200}, {.maxPlayers = 8, .playersInGame = 2});
  serve({{10, 0, 1, 4}, 51200}, {.maxPlayers = 4, .playersInGame = 1});
  query.setServers({"slow.example:51200", "10.0.1.1:51200", "gone.example:51200"});
  query.start();
  run(ServerQuery::kRefreshEveryMs * 3);
  EXPECT_EQ(row("slow.example:51200")->status, ServerStatus::LookingUp);
  EXPECT_EQ(row("gone.example:51200")->status, ServerStatus::LookingUp);
  EXPECT_EQ(row("10.0.1.1:51200")->status, ServerStatus::Online) << "the others are asked meanwhile";
  for (int i = 0; i < 5000 && gate->calls < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(gate->calls, 2) << "a name being looked up is not looked up again by the next rounds";

  gate->open = true;
  settle = true;
  run(200);
  EXPECT_EQ(row("slow.example:51200")->status, ServerStatus::Online);
  EXPECT_EQ(row("slow.example:51200")->info.playersInGame, 1);
  EXPECT_EQ(row("gone.example:51200")->status, ServerStatus::NotFound);

  // A name not found is looked up again every half minute, or at once when the player refreshes.
  const int before = gate->calls;
  run(ServerQuery::kLookUpAgainMs - 1000);
  EXPECT_EQ(gate->calls, before);
  run(ServerQuery::kRefreshEveryMs + 1000);
  EXPECT_EQ(gate->calls, before + 1);
  query.refresh();
  run(20);
  EXPECT_EQ(gate->calls, before + 2);
}

TEST_F(ServerQueryTest, AServerOnThisMachineIsOneRowWhicheverAddressAnswers) {
  // This machine has two networks; its server answers the broadcast on each from that network's
  // address, and is listed by the player as localhost.
  const InfoReply reply{.maxPlayers = 8, .playersInGame = 1};
  query.setLocalAddresses([] { return std::vector<Ip>{{127, 0, 0, 1}, {10, 0, 5, 1}, {172, 17, 0, 1}}; });
  targets = {{10, 0, 5, 1}, {172, 17, 0, 1}, {10, 0, 5, 7}};
  serve({{10, 0, 5, 1}, 51200}, reply);
  serve({{172, 17, 0, 1}, 51200}, reply);
  serve({{127, 0, 0, 1}, 51200}, reply);
  serve({{10, 0, 5, 7}, 51200}, {.maxPlayers = 4});  // another machine's server
  query.start();
  run(2000);
  ASSERT_EQ(query.rows().size(), 2u) << "one row for this machine's server, one for the other";
  EXPECT_TRUE(query.rows()[0].lan && query.rows()[1].lan);

  // Listed as localhost: the LAN row gives way to the player's own.
  query.setServers({"localhost:51200"});
  run(2000);
  ASSERT_EQ(query.rows().size(), 2u);
  EXPECT_EQ(query.rows()[0].address, "localhost:51200");
  EXPECT_EQ(query.rows()[0].status, ServerStatus::Online);
  EXPECT_EQ(query.rows()[1].address, "10.0.5.7:51200");
}

namespace {

// The in-process network with what a kernel stamp would tell: each datagram waited this long.
class WaitingTransport final : public Transport {
 public:
  WaitingTransport(LoopbackNetwork& net, NetAddress at, int waitedMicros) : inner_(net, at), waited_(waitedMicros) {}
  bool receive(ReceivedDatagram& out) override {
    if (!inner_.receive(out)) return false;
    out.waitedMicros = waited_;
    return true;
  }
  int send(const NetAddress& to, std::span<const uint8_t> bytes) override { return inner_.send(to, bytes); }

 private:
  LoopbackTransport inner_;
  int waited_;
};

}  // namespace

TEST_F(ServerQueryTest, ThePingIsTheTimeTheAnswerArrivedNotTheStepThatReadIt) {
  query.setTransportFactory([this] { return std::make_unique<WaitingTransport>(net, kQueryAt, 7600); });
  serve({{10, 0, 1, 1}, 51200}, {.maxPlayers = 8});
  query.setServers({"10.0.1.1:51200"});
  query.start();
  run(100);
  // Asked at a step, answered at once, read 10 ms later, where it had waited 8 ms (rounded).
  EXPECT_EQ(row("10.0.1.1:51200")->pingMs, 2);
}

// The millisecond clock returns to 0 after 2^31 − 1; the list keeps asking across that moment,
// with the usual rhythm, and keeps what it found.
TEST_F(ServerQueryTest, TheListKeepsAskingAcrossTheClockWrap) {
  for (int beforeWrapMs : {0, 500, 2000, 2990, 6000}) {
    SCOPED_TRACE(beforeWrapMs);
    ServerQuery q(
        clock, [this] { return std::make_unique<LoopbackTransport>(net, kQueryAt); }, nullptr,
        [] {
          return std::vector<Ip>{{10, 0, 3, 5}};
        });
    clock.advance(clockDiff(0x7fffffff - beforeWrapMs, clock.millis()) & 0x7fffffff);
    servers.clear();
    FakeInfoServer& listed = serve({{10, 0, 3, 1}, 51200}, {.maxPlayers = 8});
    FakeInfoServer& lan = serve({{10, 0, 3, 5}, 51200}, {.maxPlayers = 4});
    q.setServers({"10.0.3.1:51200"});
    q.start();
    for (int t = 0; t < 20000; t += 10) {
      q.step();
      clock.advance(10);
      for (auto& s : servers) s->pump(clock.millis());
    }
    ASSERT_GE(listed.asked.size(), 6u);
    for (size_t i = 1; i < listed.asked.size(); ++i)
      EXPECT_LE(clockDiff(listed.asked[i], listed.asked[i - 1]), ServerQuery::kRefreshEveryMs + 20) << i;
    EXPECT_GE(lan.asked.size(), 6u);
    ASSERT_EQ(q.rows().size(), 2u);
    for (const ServerRow& r : q.rows()) EXPECT_EQ(r.status, ServerStatus::Online) << r.address;
    q.stop();
  }
}
