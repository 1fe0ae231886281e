// A server on a public address: forged sources, squatters, floods and claims a miner could not
// have made.
#include "server_fixture.hpp"

namespace {

class PublicSafetyTest : public ServerFixture {
 protected:
  // Bytes on the wire, both ways, of one client: what it sent and what reached it.
  struct Traffic {
    size_t in = 0, out = 0;
  };

  static size_t wire(size_t payload) { return payload + kDatagramOverhead; }

  void sendCounted(TestClient& c, const ByteVec& bytes, Traffic& t) {
    c.send(bytes);
    t.in += wire(bytes.size());
  }
  void drainCounted(TestClient& c, Traffic& t) {
    for (const ByteVec& b : c.drain()) t.out += wire(b.size());
  }

  // A client that has joined but never spoke: its slot waits, connecting.
  TestClient& bareJoin(NetAddress from) {
    clients_.push_back(std::make_unique<TestClient>(net_, from, kServerAddress));
    TestClient& c = *clients_.back();
    c.send(ByteVec{0, 1, 0xBA, 0x04});
    return c;
  }

  static Packet stateAt(int slot, double x, double y, int row = -1) {
    PlayerState s{.slot = static_cast<uint8_t>(slot),
                  .x = encodePosition(x),
                  .y = encodePosition(y),
                  .maxDepthRow = static_cast<int16_t>(row < 0 ? CMap::pixelToCell(y) : row),
                  .hp = 1600};
    Packet p;
    encode(s, p);
    return p;
  }

  // Two players who walk, dig, chat and ask for bands, as clients do, for the given frames.
  void playAlongside(TestClient& a, TestClient& b, int frameCount) {
    for (int f = 0; f < frameCount; ++f) {
      if (f % 9 == 0) {
        a.send(stateAt(a.slot, 416, -16));
        b.send(stateAt(b.slot, 448, -16));
      }
      if (f % 11 == 0) {
        Packet p;
        encode(MapRequest{0}, p);
        a.send(p);
      }
      if (f % 60 == 0) {
        Packet p;
        encode(DigHit{static_cast<uint8_t>(a.slot), 13, 0}, p);
        a.send(p);
      }
      frames(1);
      a.drain();
      b.drain();
    }
  }

  std::string chatLine(const std::string& text) {
    Packet p;
    Writer w(p);
    w.u8(static_cast<uint8_t>(MessageKind::Chat));
    w.u16(static_cast<uint32_t>(text.size() + 1));
    w.text(text);
    return std::string(p.bytes.begin(), p.bytes.begin() + static_cast<std::ptrdiff_t>(p.size));
  }
  void sendChat(TestClient& c, const std::string& text) {
    const std::string bytes = chatLine(text);
    c.send(ByteVec(bytes.begin(), bytes.end()));
  }
};

TEST_F(PublicSafetyTest, AForgedSourceThatNeverNamesItselfGetsNoMoreThanItSends) {
  TestClient& a = joinedClient("Ann");
  TestClient& b = joinedClient("Ben");
  Traffic forged;
  TestClient& f = bareJoin(NetAddress{{198, 51, 100, 7}, 4000});
  forged.in += wire(4);
  // Eight seconds of a game beside it, and a flood of band requests from it.
  for (int second = 0; second < 8; ++second) {
    for (int i = 0; i < 100; ++i) sendCounted(f, ByteVec{34, 0}, forged);
    sendCounted(f, ByteVec{19}, forged);  // a blind heartbeat reply
    playAlongside(a, b, 60);
    drainCounted(f, forged);
  }
  EXPECT_GT(forged.out, 0u);  // its JoinReply and a few heartbeats
  EXPECT_LE(forged.out, forged.in / 10);
  EXPECT_EQ(server_->slot(2).state, SlotState::Connecting);
}

TEST_F(PublicSafetyTest, BandAnswersAreRationedToWhatAClientNeeds) {
  TestClient& a = joinedClient("Ann");
  // A client asks for at most two bands every 11 frames: every one of those is answered.
  int asked = 0;
  for (int f = 0; f < 600; ++f) {
    if (f % 11 == 0) {
      a.send(ByteVec{34, 0});
      a.send(ByteVec{34, 1});
      asked += 2;
    }
    if (f % 9 == 0) a.send(stateAt(a.slot, 416, -16));
    frames(1);
  }
  EXPECT_EQ(a.drainKind(MessageKind::MapRows).size(), static_cast<size_t>(asked));
  // A flood gets a small burst, then the steady rate, and the rest is dropped silently.
  for (int i = 0; i < 5000; ++i) a.send(ByteVec{34, 0});
  frames(60);
  const size_t answered = a.drainKind(MessageKind::MapRows).size();
  EXPECT_GE(answered, static_cast<size_t>(Server::kMapBurst));
  EXPECT_LE(answered, static_cast<size_t>(Server::kMapBurst + Server::kMapPerSecond + 1));
  EXPECT_EQ(server_->slot(a.slot).droppedMaps, 5000 - static_cast<int>(answered));
}

TEST_F(PublicSafetyTest, SquattersYieldToARealPlayerAndRepeatsDoNotKeepThemIn) {
  std::vector<TestClient*> squatters;
  for (uint8_t i = 0; i < MAX_SLOTS; ++i) squatters.push_back(&bareJoin(NetAddress{{203, 0, 113, i}, 5000}));
  frames(1);
  // Requests whose senders never speak wait apart and hold no slot.
  for (int i = 0; i < MAX_SLOTS; ++i) EXPECT_FALSE(server_->slot(i).occupied()) << i;
  EXPECT_EQ(server_->pendingJoins().size(), size_t(MAX_SLOTS));

  // Every second each squatter asks again; three seconds in, a real player comes.
  auto repeat = [&](int seconds) {
    for (int s = 0; s < seconds; ++s) {
      for (TestClient* q : squatters) q->send(ByteVec{0, 1, 0xBA, 0x04});
      frames(60);
    }
  };
  repeat(3);
  TestClient& real = joinedClient("Real");
  ASSERT_GE(real.slot, 0);
  ASSERT_LT(real.slot, MAX_SLOTS);
  EXPECT_TRUE(server_->slot(real.slot).inGame());

  // The squatters' repeats do not put off their time-out: after the connecting time-out and
  // one time-out test, no slot is held from a request longer ago than that.
  repeat(16);
  for (int i = 0; i < MAX_SLOTS; ++i) {
    const PlayerSlot& s = server_->slot(i);
    if (s.state == SlotState::Connecting) EXPECT_LT(elapsedMillis(clock_.millis(), s.joinedAt), 15500) << i;
  }
  EXPECT_TRUE(server_->slot(real.slot).occupied());
}

TEST_F(PublicSafetyTest, PlayersBehindOneRouterAllJoin) {
  for (uint16_t port = 7000; port < 7000 + MAX_SLOTS; ++port) {
    clients_.push_back(std::make_unique<TestClient>(net_, NetAddress{{192, 0, 2, 1}, port}, kServerAddress));
    TestClient& c = *clients_.back();
    c.send(ByteVec{0, 1, 0xBA, 0x04});
    frames(1);
    auto replies = c.drainKind(MessageKind::JoinReply);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_LT(replies[0][1], MAX_SLOTS);
    Packet p;
    encode(NameAnnounce{replies[0][1], "P" + std::to_string(port)}, p);
    c.send(p);
    frames(1);
  }
  EXPECT_EQ(server_->playersInGame(), MAX_SLOTS);
}

TEST_F(PublicSafetyTest, JoinFloodsAreFoldedInTheLogAndPlayersStayServed) {
  TestClient& a = joinedClient("Ann");
  TestClient& b = joinedClient("Ben");
  const size_t before = logText().size();
  TestClient& flooder = bareJoin(NetAddress{{198, 51, 100, 9}, 6000});
  TestClient& oldVersion = bareJoin(NetAddress{{198, 51, 100, 10}, 6000});
  for (int second = 0; second < 3; ++second) {
    for (int f = 0; f < 60; ++f) {
      for (int i = 0; i < 200; ++i) {
        flooder.send(ByteVec{0, 1, 0xBA, 0x04});
        oldVersion.send(ByteVec{0, 1, 0xB9, 0x04});
      }
      playAlongside(a, b, 1);
    }
  }
  frames(120);
  const std::string log = logText().substr(before);
  EXPECT_LT(log.size(), 4096u) << log;
  EXPECT_NE(log.find("参加者が接続してきた  IP:198.51.100.9 ×"), std::string::npos) << log;
  EXPECT_NE(log.find("バージョン違いだからキック  IP:198.51.100.10 ×"), std::string::npos) << log;
  EXPECT_GT(server_->droppedJoins(), 0);
  EXPECT_TRUE(server_->slot(a.slot).inGame());
  EXPECT_TRUE(server_->slot(b.slot).inGame());
}

TEST_F(PublicSafetyTest, AChatFloodMutesItsSenderWithOneNotice) {
  TestClient& a = joinedClient("Ann");
  TestClient& b = joinedClient("Ben");
  const size_t before = logText().size();
  for (int i = 0; i < 200; ++i) sendChat(a, "spam " + std::to_string(i));
  frames(60);
  EXPECT_EQ(b.drainKind(MessageKind::Chat).size(), static_cast<size_t>(Server::kChatLines));
  EXPECT_EQ(a.drainKind(MessageKind::ServerMessage).size(), 1u);
  EXPECT_TRUE(server_->slot(a.slot).muted);
  const std::string log = logText().substr(before);
  EXPECT_LT(log.size(), 1024u) << log;
  EXPECT_NE(log.find("を発言過多でミュート"), std::string::npos);

  // The operator is never limited; the muted player speaks again after the mute.
  for (int i = 0; i < 20; ++i) server_->executeCommand("say notice " + std::to_string(i), kNoSender);
  EXPECT_EQ(b.drainKind(MessageKind::ServerMessage).size(), 20u);
  for (int second = 0; second * 1000 < Server::kMuteMillis; ++second) {
    a.send(stateAt(a.slot, 416, -16));
    b.send(stateAt(b.slot, 448, -16));
    frames(60);
  }
  sendChat(a, "sorry");
  frames(1);
  EXPECT_EQ(b.drainKind(MessageKind::Chat).size(), 1u);
  EXPECT_FALSE(server_->slot(a.slot).muted);
  EXPECT_NE(logText().find("のミュートを解除"), std::string::npos);
}

TEST_F(PublicSafetyTest, ClaimsAreCheckedAgainstWhereTheMinerWasSeen) {
  TestClient& a = joinedClient("Ann");
  TestClient& b = joinedClient("Ben");
  a.send(stateAt(a.slot, 400, -16));
  frames(1);
  creditBreak(a, 12, 0, kBlockGunpowder);  // one bomb to set off
  auto blockBroken = [&](int column, int row) {
    Packet p;
    encode(BlockBroken{static_cast<uint8_t>(a.slot), static_cast<int16_t>(column), static_cast<int16_t>(row)}, p);
    return p;
  };
  auto digHit = [&](int column, int row) {
    Packet p;
    encode(DigHit{static_cast<uint8_t>(a.slot), static_cast<int16_t>(column), static_cast<int16_t>(row)}, p);
    return p;
  };
  auto blast = [&](int column, int row) {
    Packet p;
    encode(BombBlast{static_cast<uint8_t>(a.slot), static_cast<int16_t>(column), static_cast<int16_t>(row), 0, 1}, p);
    return p;
  };
  auto respawn = [&](double x, double y) {
    Packet p;
    encode(PlayerRespawn{static_cast<uint8_t>(a.slot), encodePosition(x), encodePosition(y)}, p);
    return p;
  };
  struct Case {
    const char* what;
    Packet claim;
    MessageKind echo;  // what the other player sees when it is accepted
    bool accepted;
  };
  const Case cases[] = {
      {"dig beside", blockBroken(12, 0), MessageKind::BlockBroken, true},
      {"dig far down", blockBroken(12, 900), MessageKind::BlockBroken, false},
      {"dig two cells off", blockBroken(14, 1), MessageKind::BlockBroken, true},  // reach and a little motion
      {"dig across the shaft", blockBroken(24, 0), MessageKind::BlockBroken, false},
      {"hit beside", digHit(12, 0), MessageKind::DigHit, true},
      {"hit far down", digHit(3, 300), MessageKind::DigHit, false},
      {"blast here", blast(12, 0), MessageKind::BombBlast, true},
      {"blast far down", blast(12, 1500), MessageKind::BombBlast, false},
      {"set down where it stood", respawn(400, -16), MessageKind::PlayerRespawn, true},
      {"set down far down", respawn(400, 40000), MessageKind::PlayerRespawn, false},
  };
  int refused = 0;
  for (const Case& c : cases) {
    a.send(stateAt(a.slot, 400, -16));
    frames(1);
    b.drain();
    a.send(c.claim);
    frames(1);
    EXPECT_EQ(b.drainKind(c.echo).size(), c.accepted ? 1u : 0u) << c.what;
    refused += c.accepted ? 0 : 1;
    EXPECT_EQ(server_->slot(a.slot).refusedClaims, refused) << c.what;
  }
  // The refusals are logged once in the minute, whatever their number.
  const std::string log = logText();
  size_t lines = 0;
  for (size_t at = log.find("のありえない報告を無視"); at != std::string::npos;
       at = log.find("のありえない報告を無視", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u);

  // A miner that claims the bottom row from the surface does not end the game.
  a.send(stateAt(a.slot, 400, -16, 1999));
  b.send(stateAt(b.slot, 448, -16));
  frames(120);
  EXPECT_FALSE(server_->slot(a.slot).reachedBottom);
  EXPECT_EQ(server_->state(), GameState::Playing);
}

TEST_F(PublicSafetyTest, AMinerThatDescendsAsMinersDoDigsEveryCell) {
  TestClient& a = joinedClient("Ann");
  // Down a shaft a row every six frames, digging the cells below before every state: nothing
  // refused.
  double y = -16;
  int dugTo = -1;
  for (int f = 0; f < 1200; ++f) {
    y += 32.0 / 6;
    if (f % 9 == 0) {
      for (; dugTo < CMap::pixelToCell(y) + 1; ++dugTo) {
        Packet p;
        encode(BlockBroken{static_cast<uint8_t>(a.slot), 12, static_cast<int16_t>(dugTo + 1)}, p);
        a.send(p);
      }
      a.send(stateAt(a.slot, 400, y));
    }
    frames(1);
  }
  EXPECT_EQ(server_->slot(a.slot).refusedClaims, 0);
  EXPECT_GE(server_->map().deepestRow, 190);
  // Set down where it stood a few seconds ago, its set-down lost on the way: still nothing refused.
  a.send(stateAt(a.slot, 400, y - 32 * 20));
  frames(10);
  EXPECT_EQ(server_->slot(a.slot).refusedClaims, 0);
}

TEST_F(PublicSafetyTest, BannedAddressesAreRefusedAtTheDoorAndKeptInTheSettings) {
  TestClient& a = joinedClient("Ann");
  server_->executeCommand("ban 10.0.0.2", kNoSender);
  frames(1);
  EXPECT_FALSE(server_->slot(a.slot).occupied());
  a.drain();
  a.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  auto replies = a.drainKind(MessageKind::JoinReply);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][1], kJoinBanned);
  EXPECT_NE(configText().find("[Bans]\nban=10.0.0.2\n"), std::string::npos) << configText();

  // Kept across a restart, and lifted by unban; without bans the file is its eight lines again.
  start();
  EXPECT_TRUE(server_->banned(NetAddress{{10, 0, 0, 2}, 1}));
  server_->executeCommand("unban 10.0.0.2", kNoSender);
  EXPECT_FALSE(server_->banned(NetAddress{{10, 0, 0, 2}, 1}));
  EXPECT_EQ(configText(), "[Version]\nsaved=1210\n\n[Configs]\nport=51200\ndifficult=2\nmaxplayer=8\n\n");
  server_->executeCommand("ban nonsense", kNoSender);
  frames(1);
  EXPECT_NE(logText().find("BAN できないアドレス : nonsense"), std::string::npos);
}

TEST_F(PublicSafetyTest, StatusListsEverySlotAndHelpEveryCommand) {
  TestClient& a = joinedClient("Ann");
  bareJoin(NetAddress{{198, 51, 100, 7}, 4000});
  frames(1);
  server_->executeCommand("status", kNoSender);
  frames(1);
  const std::string log = logText();
  EXPECT_NE(log.find("1P : Ann  IP:10.0.0.2:40002  参加中  ping:"), std::string::npos) << log;
  // A request whose sender has not spoken holds no slot; it is counted apart.
  EXPECT_EQ(log.find("IP:198.51.100.7:4000"), std::string::npos) << log;
  EXPECT_NE(log.find("参加者 1 / 8 人  (枠 1 / 8)"), std::string::npos) << log;
  EXPECT_NE(log.find("応答待ちの参加要求:1  "), std::string::npos) << log;
  (void)a;

  server_->executeCommand("help", kNoSender);
  frames(1);
  for (const char* command : {"kick N :", "say 文 :", "ban IP :", "unban IP :", "status :", "help :"})
    EXPECT_NE(logText().find(command), std::string::npos) << command;
}

}  // namespace
