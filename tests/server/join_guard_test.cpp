// Joins that forged sources cannot block, the join token, and floods kept out of the chat and
// the log: each attack driven against the server in process, with its own clock.
#include "protocol/join_token.hpp"
#include "exact_client.hpp"

namespace {

constexpr size_t kLogBytesPerMinute = 16 * 1024;

// A forged source: a new address for every n, spread over many networks.
NetAddress forged(int n) { return NetAddress{{uint8_t(100 + n % 50), uint8_t(n >> 8), uint8_t(n), 7}, 5000}; }

class JoinGuardTest : public ServerFixture {
 protected:
  // A JoinRequest answered; the grant's slot and token (empty when the reply carried none).
  struct Grant {
    int slot = -1;
    std::optional<JoinToken> token;
  };
  Grant requestJoin(TestClient& c) {
    c.send(ByteVec{0, 1, 0xBA, 0x04});
    frames(1);
    Grant g;
    for (const ByteVec& r : c.drainKind(MessageKind::JoinReply)) {
      if (r.size() < 2 || r[1] >= MAX_SLOTS) continue;
      g.slot = r[1];
      g.token = grantToken(r);
    }
    return g;
  }
  void announce(TestClient& c, int slot, const std::string& name, const std::optional<JoinToken>& token) {
    Packet p;
    encode(NameAnnounce{static_cast<uint8_t>(slot), name}, p);
    if (token) appendToken(*token, p);
    c.send(p);
  }
  // Our client's join: the grant's token echoed after the name.
  Grant tokenJoin(TestClient& c, const std::string& name) {
    Grant g = requestJoin(c);
    if (g.slot >= 0) announce(c, g.slot, name, g.token);
    c.slot = g.slot;
    frames(1);
    return g;
  }
  void forgeFrom(const NetAddress& from, const ByteVec& bytes) { net_.deliver(from, kServerAddress, bytes); }
  size_t logSize() const { return logText().size(); }
};

// Forged sources by the thousand, each kind of flood for a minute, while real players join and
// an honest server list asks: every real join gets in, the honest query is answered, and the
// log grows by no more than a few KB.
TEST_F(JoinGuardTest, FloodsFromNewAddressesBlockNoRealJoinAndStayOutOfTheLog) {
  enum Flood { Joins, Infos, Mixed };
  const std::pair<Flood, const char*> floods[] = {{Joins, "joins"}, {Infos, "infos"}, {Mixed, "mixed"}};
  for (const auto& [flood, what] : floods) {
    SCOPED_TRACE(what);
    start();
    const size_t before = logSize();
    int n = 0, joined = 0, asked = 0, answered = 0;
    for (int second = 0; second < 60; ++second) {
      for (int f = 0; f < 60; ++f) {
        // 200 datagrams a second (a little over 3 a frame), each from an address never seen.
        for (int i = 0; i < (f % 3 == 0 ? 4 : 3); ++i, ++n) {
          const bool join = flood == Joins || (flood == Mixed && n % 3 != 0);
          forgeFrom(forged(n), join ? ByteVec{0, 1, 0xBA, 0x04} : ByteVec{0, 0});
          if (flood == Mixed && n % 7 == 0) forgeFrom(forged(n - 1), ByteVec{255});
        }
        frames(1);
      }
      if (second % 6 == 3) {
        TestClient& real = addClient();
        joined += tokenJoin(real, "Real" + std::to_string(second)).slot >= 0 && server_->slot(real.slot).inGame();
        TestClient& list = addClient();
        list.send(ByteVec{0, 0});
        frames(1);
        ++asked;
        answered += list.drainKind(MessageKind::InfoReply).size() == 1;
        real.send(stateOf(real.slot));
      }
    }
    frames(120);
    EXPECT_EQ(joined, 10);
    EXPECT_EQ(answered, asked);
    EXPECT_LE(logSize() - before, kLogBytesPerMinute) << logText().substr(before);
  }
}

// A spammer who leaves and comes back from a new port every few lines stays muted: its chat
// rate and mute follow its address, and its comings and goings fold into a line or two.
TEST_F(JoinGuardTest, AMutedSpammerRejoiningFromNewPortsStaysMuted) {
  TestClient& other = joinedClient("Other");
  const size_t before = logSize();
  uint16_t port = 30000;
  int relayed = 0, notices = 0;
  for (int round = 0; round < 40; ++round) {
    clients_.push_back(std::make_unique<TestClient>(net_, NetAddress{{192, 0, 2, 66}, port++}, kServerAddress));
    TestClient& spammer = *clients_.back();
    const Grant g = tokenJoin(spammer, "Spam");
    for (int line = 0; line < 5; ++line) {
      Packet p;
      encode(Chat{.text = "spam " + std::to_string(round * 5 + line)}, p);
      spammer.send(p);
      frames(6);
    }
    Packet leave;
    encodeLeave(leave);
    if (g.token) appendToken(*g.token, leave);
    spammer.send(leave);
    frames(1);
    relayed += static_cast<int>(other.drainKind(MessageKind::Chat).size());
    notices += static_cast<int>(other.drain().size() > 0);
  }
  EXPECT_LE(relayed, Server::kChatLines);
  const std::string log = logText().substr(before);
  size_t entries = 0;
  for (size_t at = 0; (at = log.find("が入室", at)) != std::string::npos; ++at) ++entries;
  EXPECT_LE(entries, 3u) << log;
  EXPECT_LE(log.size(), 4096u) << log;
}

// A forged NameAnnounce or Leave in a token client's name changes nothing; the same with the
// token does what it says. A client that echoes no token is taken as the protocol has it.
TEST_F(JoinGuardTest, ForgedNamesAndLeavesDoNothingToATokenClient) {
  TestClient& victim = addClient();
  const Grant g = tokenJoin(victim, "Victim");
  ASSERT_TRUE(g.token.has_value());
  ASSERT_TRUE(server_->slot(g.slot).tokenClient);
  TestClient& other = joinedClient("Other");
  const NetAddress at = victim.transport.address();
  forgeFrom(at, ByteVec{2, uint8_t(g.slot), 6, 'E', 'v', 'i', 'l', 0});
  // A Leave swept over the victim's ports, its own among them.
  for (uint16_t p = at.port - 50; p != uint16_t(at.port + 50); ++p) forgeFrom({at.ip, p}, ByteVec{255});
  frames(2);
  EXPECT_TRUE(server_->slot(g.slot).inGame());
  EXPECT_EQ(server_->slot(g.slot).name, "Victim");
  EXPECT_TRUE(victim.drainKind(MessageKind::Leave).empty());

  Packet leave;
  encodeLeave(leave);
  appendToken(*g.token, leave);
  victim.send(leave);
  frames(1);
  EXPECT_FALSE(server_->slot(g.slot).occupied());

  // A protocol-exact client (no token) still leaves with its one byte.
  other.send(ByteVec{255});
  frames(1);
  EXPECT_FALSE(server_->slot(other.slot).occupied());
}

// token_only=1: only a NameAnnounce with the token admits; the server list can tell.
TEST_F(JoinGuardTest, TokenOnlyAdmitsOnlyClientsThatEchoTheToken) {
  start("[Configs]\ntoken_only=1\n");
  TestClient& list = addClient();
  list.send(ByteVec{0, 0});
  frames(1);
  const auto info = list.drainKind(MessageKind::InfoReply);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(infoFlags(info[0]), kInfoTokenOnly);

  TestClient& exact = addClient();
  const Grant plain = requestJoin(exact);
  ASSERT_GE(plain.slot, 0);
  announce(exact, plain.slot, "Exact", std::nullopt);
  exact.send(stateOf(plain.slot));
  exact.send(ByteVec{19});
  frames(2);
  EXPECT_FALSE(server_->slot(plain.slot).occupied());

  // Forged request and name, one byte now and then, from a source that never sees a reply.
  const NetAddress ghost{{198, 51, 100, 77}, 6000};
  for (int i = 0; i < 5; ++i) {
    forgeFrom(ghost, ByteVec{0, 1, 0xBA, 0x04});
    forgeFrom(ghost, ByteVec{2, 0, 6, 'G', 'h', 'o', 's', 't', 0});
    frames(600);
    forgeFrom(ghost, ByteVec{19});
  }
  for (int i = 0; i < MAX_SLOTS; ++i) EXPECT_FALSE(server_->slot(i).occupied()) << i;

  TestClient& ours = addClient();
  const Grant g = tokenJoin(ours, "Ours");
  ASSERT_GE(g.slot, 0);
  EXPECT_TRUE(server_->slot(g.slot).inGame());
}

// Eight who name themselves and answer heartbeats but never play hold a full server only until
// they have been silent a while: then each newcomer takes the slot of the one silent longest.
TEST_F(JoinGuardTest, SquattersInGameYieldToRealPlayersOnceSilent) {
  std::vector<TestClient*> squatters;
  for (int i = 0; i < MAX_SLOTS; ++i) squatters.push_back(&joinedClient("Squat" + std::to_string(i)));
  int real = 0;
  for (int second = 0; second < 72; ++second) {
    for (TestClient* q : squatters) q->send(ByteVec{19});
    if (second % 18 == 17) {
      TestClient& c = addClient();
      const Grant g = tokenJoin(c, "Real");
      if (g.slot >= 0 && server_->slot(g.slot).inGame() && server_->slot(g.slot).endpoint == c.transport.address()) {
        ++real;
        squatters.erase(
            std::remove_if(squatters.begin(), squatters.end(), [&](TestClient* q) { return q->slot == g.slot; }),
            squatters.end());
      }
      c.send(stateOf(c.slot));
    }
    frames(60);
  }
  EXPECT_EQ(real, 4);
  EXPECT_EQ(server_->playersInGame(), MAX_SLOTS);
}

using PendingTest = ExactClientTest;

// A protocol-exact client that rejoins paused and whose NameAnnounce is lost sends nothing but
// heartbeat replies: the one Heartbeat after its grant lets it prove itself and stay.
TEST_F(PendingTest, APausedRejoinerWhoseNameWasLostStays) {
  ExactClient a(addClient());
  a.loseName = true;
  a.paused = true;
  models = {&a};
  a.join();
  run(20 * 60);
  ASSERT_GE(a.slot, 0);
  EXPECT_TRUE(server_->slot(a.slot).occupied());
  EXPECT_TRUE(a.wire.drainKind(MessageKind::Leave).empty());
}

// One HeartbeatReply of the new game lost: the new game's Heartbeat goes again soon, so a dig
// 1.2 s into the game counts; nothing the client sends is held back for long.
TEST_F(PendingTest, AnEventAfterALostNewGameReplyStillCounts) {
  ExactClient a(addClient());
  TestClient& b = joinedClient("B");
  models = {&a};
  a.join();
  run(30);
  server_->executeCommand("reset", kNoSender);
  while (server_->state() != GameState::Playing || server_->framesInState() > 1) {
    b.send(ByteVec{19});
    run(1);
  }
  a.loseRepliesOf = kHeartbeatPlaying;
  a.lostReplies = 1;
  run(72);
  server_->map().setBlock(13, 0, kBlockStone);
  b.drain();
  Packet p;
  encode(BlockBroken{.slot = static_cast<uint8_t>(a.slot), .column = 13, .row = 0}, p);
  a.wire.send(p);
  run(2);
  EXPECT_EQ(server_->map().getBlock(13, 0), kBlockAir);
  EXPECT_EQ(b.drainKind(MessageKind::BlockBroken).size(), 1u);
}

// A late client frame reads the reset code and the new game's together and would skip its fresh
// start: the new game waits until the reset code has been answered.
TEST_F(PendingTest, TheResetIsAnsweredBeforeTheNextGameBegins) {
  // Either way the client's frames fall against the server's, the reset is not skipped.
  for (int phase : {0, 1}) {
    SCOPED_TRACE(phase);
    start();
    ExactClient a(addClient());
    a.readEvery = 2;
    a.loseEndReplies = true;
    models = {&a};
    a.join();
    run(30 + phase);
    a.deepestRow = 10;
    run(20);
    server_->executeCommand("reset", kNoSender);
    run(500);
    EXPECT_EQ(a.restarts, 1);
    EXPECT_EQ(a.scene, ExactClient::Playing);
    EXPECT_EQ(a.deepestRow, -1);
  }
}

// Two protocol-exact clients play a whole game against our server: they join, dig, one dies,
// the other too, the game ends, and both start the next one afresh and play on.
TEST_F(PendingTest, ProtocolExactClientsPlayAWholeGame) {
  ExactClient a(addClient()), b(addClient());
  b.name = "Other";
  models = {&a, &b};
  a.join();
  b.join();
  run(30);
  ASSERT_EQ(server_->playersInGame(), 2);
  ASSERT_EQ(server_->state(), GameState::Playing);
  a.deepestRow = b.deepestRow = 0;
  server_->map().setBlock(13, 0, kBlockStone);
  Packet p;
  encode(BlockBroken{.slot = static_cast<uint8_t>(a.slot), .column = 13, .row = 0}, p);
  a.wire.send(p);
  run(60);
  EXPECT_EQ(server_->map().getBlock(13, 0), kBlockAir);
  a.hp16 = 0;
  run(120);
  EXPECT_EQ(server_->state(), GameState::Playing);
  b.hp16 = 0;
  run(120);
  EXPECT_EQ(server_->state(), GameState::GameOver);
  EXPECT_EQ(a.scene, ExactClient::Defeat);
  run(600);
  EXPECT_EQ(server_->state(), GameState::Playing);
  EXPECT_EQ(a.restarts, 1);
  EXPECT_EQ(b.restarts, 1);
  run(300);
  EXPECT_EQ(server_->state(), GameState::Playing);
  EXPECT_EQ(server_->playersInGame(), 2);
  EXPECT_FALSE(server_->slot(a.slot).defeated);
  EXPECT_EQ(server_->heldBackEvents(), 0);
}

}  // namespace
