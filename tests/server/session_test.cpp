// Joins, the slot table, relays, chat, pings and time-outs.
#include <random>

#include "protocol/join_token.hpp"
#include "server_fixture.hpp"

namespace {

using SessionTest = ServerFixture;

TEST_F(SessionTest, JoinRefusalsAndGrants) {
  TestClient& a = addClient();
  // This request differs from the accepted one only in its third byte; the refusal reply carries
  // the accepted 0xBA 0x04 pair, and the log records the refusal.
  a.send(ByteVec{0, 1, 0xB9, 0x04});
  frames(1);
  EXPECT_EQ(a.drain(), (std::vector<ByteVec>{{0x02, 0xFB, 0xBA, 0x04}}));
  EXPECT_NE(logText().find("バージョン違いだからキック"), std::string::npos);

  // The same endpoint asking twice (a duplicated datagram) is told its one slot twice; the
  // request waits apart from the slots until its sender speaks. The grant's five bytes are
  // followed by the join token.
  a.send(ByteVec{0, 1, 0xBA, 0x04});
  a.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  auto replies = a.drainKind(MessageKind::JoinReply);
  ASSERT_EQ(replies.size(), 2u);
  // The grant's second byte is the slot, here 0, and both replies match byte for byte, token
  // included.
  EXPECT_EQ(ByteVec(replies[0].begin(), replies[0].begin() + 5), (ByteVec{0x02, 0x00, 0xFF, 0xFF, 0x01}));
  EXPECT_EQ(replies[0].size(), kGrantSize + JoinToken{}.size());
  EXPECT_EQ(replies[1], replies[0]);
  // One pending entry, not two, and the slot table is untouched until the client speaks.
  EXPECT_EQ(server_->pendingJoins().size(), 1u);
  EXPECT_EQ(server_->slot(0).state, SlotState::Free);
  a.send(ByteVec{19});  // it speaks: the slot it was told is its own
  frames(1);
  // Speaking turns the pending join into a Connecting slot; it only counts as in game once it
  // announces a name.
  EXPECT_EQ(server_->slot(0).state, SlotState::Connecting);
  EXPECT_EQ(server_->slot(1).state, SlotState::Free);
  EXPECT_EQ(server_->pendingJoins().size(), 0u);
  EXPECT_EQ(server_->playersInGame(), 0);

  // An InfoRequest is answered from any source.
  TestClient& b = addClient();
  // The address sending {0, 0} never joined, and the answer needs no slot.
  b.send(ByteVec{0, 0});
  frames(1);
  EXPECT_EQ(b.drain(), (std::vector<ByteVec>{{0x01, 0xBA, 0x04, 8, 0xFF, 0xFF, 1, 0}}));
}

TEST_F(SessionTest, ARepeatedJoinOfAPlayerInGameKeepsItsOneSlot) {
  TestClient& a = joinedClient("Ann");
  TestClient& b = joinedClient("Ben");
  // A join request from a player already in game is answered with its existing slot 0, and no
  // other slot is taken.
  a.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  const auto replies = a.drainKind(MessageKind::JoinReply);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(ByteVec(replies[0].begin(), replies[0].begin() + 5), (ByteVec{0x02, 0x00, 0xFF, 0xFF, 0x01}));
  for (int i = 2; i < MAX_SLOTS; ++i) EXPECT_FALSE(server_->slot(i).occupied()) << i;
  EXPECT_EQ(server_->playersInGame(), 2);
  // Well past the connecting time-out, with both still talking, nobody is sent away.
  for (int second = 0; second < 15; ++second) {
    a.send(stateOf(a.slot));
    b.send(stateOf(b.slot));
    frames(60);
  }
  EXPECT_TRUE(a.drainKind(MessageKind::Leave).empty());
  EXPECT_TRUE(server_->slot(0).inGame());
  EXPECT_EQ(server_->playersInGame(), 2);
  EXPECT_EQ(logText().find("が退室"), std::string::npos);
}

TEST_F(SessionTest, FullServerCountsOnlyPlayersInGame) {
  // With room for two, the third joiner gets a reply whose slot byte is 0xFF, and the log records
  // the refusal.
  server_->executeCommand("maxjoin 2", kNoSender);
  joinedClient("A");
  joinedClient("B");
  TestClient& c = addClient();
  c.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  EXPECT_EQ(c.drain(), (std::vector<ByteVec>{{0x02, 0xFF, 0xFF, 0xFF, 0x01}}));
  EXPECT_NE(logText().find("満員だからやむなくキック"), std::string::npos);

  // Two joiners still connecting do not count against the limit of one.
  start();
  // start() rebuilds the server, so the limit must be set again.
  server_->executeCommand("maxjoin 1", kNoSender);
  frames(1);
  TestClient& d = addClient();
  TestClient& e = addClient();
  d.send(ByteVec{0, 1, 0xBA, 0x04});
  e.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  // d and e are granted slots 0 and 1 although the limit is one, because neither is in game yet.
  EXPECT_EQ(d.drainKind(MessageKind::JoinReply)[0][1], 0);
  EXPECT_EQ(e.drainKind(MessageKind::JoinReply)[0][1], 1);
}

TEST_F(SessionTest, NameAnnounceIsLoggedAndNoticedToOthers) {
  TestClient& a = joinedClient("Alice");
  TestClient& b = addClient();
  b.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  b.drain();
  // b announces with raw bytes: kind 2, its slot 1, then 4 counting 'Bob' and its terminating
  // zero.
  b.send(ByteVec{2, 1, 4, 'B', 'o', 'b', 0});
  frames(1);
  // The notice reaches the players already in game as kind 21 with the rest unchanged, and it does
  // not go back to the announcer.
  EXPECT_EQ(a.drainKind(MessageKind::JoinNotice), (std::vector<ByteVec>{{21, 1, 4, 'B', 'o', 'b', 0}}));
  EXPECT_TRUE(b.drainKind(MessageKind::JoinNotice).empty());
  EXPECT_EQ(server_->slot(1).state, SlotState::InGame);
  EXPECT_NE(logText().find("2P : Bob が入室"), std::string::npos);
  // An announce naming another slot is ignored.
  b.send(ByteVec{2, 0, 2, 'X', 0});
  frames(1);
  EXPECT_EQ(server_->slot(0).name, "Alice");
}

TEST_F(SessionTest, PlayerStateRelayedOnlyInTheSendersOwnName) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  // This state, with hp 0 and A's slot, is neither relayed nor applied: A is not marked defeated
  // and B is not marked present.
  b.send(stateOf(a.slot, 0));  // claims to be A, and defeated
  frames(1);
  EXPECT_TRUE(a.drainKind(MessageKind::PlayerState).empty());
  EXPECT_FALSE(server_->slot(a.slot).defeated);
  EXPECT_FALSE(server_->slot(b.slot).present);

  // B's own state with hp 0 reaches A byte for byte, is not echoed to B, and marks B defeated.
  Packet own = stateOf(b.slot, 0);
  b.send(own);
  frames(1);
  auto relayed = a.drainKind(MessageKind::PlayerState);
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(relayed[0], ByteVec(own.bytes.begin(), own.bytes.begin() + own.size));
  EXPECT_TRUE(b.drainKind(MessageKind::PlayerState).empty());
  EXPECT_TRUE(server_->slot(b.slot).defeated);
}

// Every message that carries a slot must carry the sender's own, or it is dropped.
TEST_F(SessionTest, MessagesInAnotherPlayersNameAreDropped) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  const uint8_t other = static_cast<uint8_t>(a.slot);
  const std::vector<ByteVec> forged = {
      {35, other, 5, 0, 2, 0},                   // BlockBroken
      {36, other, 5, 0, 2, 0, 0, 1, 0},          // BombBlast
      {40, other, 5, 0, 2, 0},                   // DigHit
      {41, other, 0, 1, 0, 0},                   // PlayerDamage
      {42, other, 0, 0, 0, 0, 0, 0, 0, 0},       // PlayerRespawn
      {38, other},                               // Defeated
      {39, other},                               // DefeatCleared
      {18, other, 0, 0, 0, 0, 0, 0, 2, 'X', 0},  // PlayerLook
  };
  // Three of the forgeries name column 5, row 2 as little-endian pairs; the map must still hold
  // the block it held.
  const uint8_t before = server_->map().getBlock(5, 2);
  for (const ByteVec& m : forged) {
    SCOPED_TRACE(int(m[0]));
    b.send(m);
    frames(1);
    // Neither player gets the forged kind back, so nothing was relayed.
    EXPECT_TRUE(a.drainKind(MessageKind(m[0])).empty());
    EXPECT_TRUE(b.drainKind(MessageKind(m[0])).empty());
  }
  EXPECT_EQ(server_->map().getBlock(5, 2), before);
  EXPECT_EQ(server_->slot(a.slot).name, "A");

  // The sender's own DigHit reaches everyone but the digger.
  placeMiner(b, 5, 1);
  a.drain();
  b.send(ByteVec{40, uint8_t(b.slot), 5, 0, 2, 0});
  frames(1);
  EXPECT_EQ(a.drainKind(MessageKind::DigHit), (std::vector<ByteVec>{{40, uint8_t(b.slot), 5, 0, 2, 0}}));
  EXPECT_TRUE(b.drainKind(MessageKind::DigHit).empty());
}

TEST_F(SessionTest, ChatRelaysWithNameAndRunsCommands) {
  TestClient& a = joinedClient("Al");
  TestClient& b = joinedClient("Bo");
  Packet p;
  encode(Chat{.text = "hi"}, p);
  a.send(p);
  frames(1);
  // Kind 48, a two-byte length of 3 counting "hi" and its zero, then the text and the sender's
  // name appended; the sender gets it too.
  const ByteVec expected{48, 3, 0, 'h', 'i', 0, 'A', 'l', 0};
  EXPECT_EQ(a.drainKind(MessageKind::Chat), (std::vector<ByteVec>{expected}));
  EXPECT_EQ(b.drainKind(MessageKind::Chat), (std::vector<ByteVec>{expected}));
  EXPECT_NE(logText().find("# Al > hi"), std::string::npos);

  encode(Chat{.text = "/diff 1"}, p);  // not shown, starts a vote for Easy
  a.send(p);
  frames(1);
  // A line starting with '/' is not relayed; the argument 1 gives a vote target of 0.
  EXPECT_TRUE(b.drainKind(MessageKind::Chat).empty());
  EXPECT_EQ(server_->vote().kind, kVoteDifficulty);
  EXPECT_EQ(server_->vote().target, 0);

  start();
  TestClient& c = joinedClient("C");
  encode(Chat{.text = "!kick 1"}, p);  // shown and starts a kick vote
  c.send(p);
  encode(Chat{.text = "/say nope"}, p);  // a player cannot announce
  c.send(p);
  frames(1);
  // Only the '!' line comes back as chat, and the '/say' line does not appear in the log as a
  // server announcement.
  EXPECT_EQ(c.drainKind(MessageKind::Chat).size(), 1u);
  EXPECT_EQ(server_->vote().kind, kVoteKick);
  EXPECT_EQ(logText().find("! Server > nope"), std::string::npos);
}

TEST_F(SessionTest, OverlongChatIsCutToFitTheBuffer) {
  TestClient& a = joinedClient(std::string(64, 'N'));
  ByteVec m{48, 0, 0};
  const size_t textLength = 1016;
  m.insert(m.end(), textLength, 'x');
  m.push_back(0);
  // The length field is little-endian: 1017 is 0x3F9, written as 0xF9 then 0x03.
  m[1] = uint8_t((textLength + 1) & 0xff);
  m[2] = uint8_t((textLength + 1) >> 8);
  a.send(m);
  frames(1);
  auto relayed = a.drainKind(MessageKind::Chat);
  ASSERT_EQ(relayed.size(), 1u);
  // The text plus its zero already fills the datagram before the name is added, so the relay is
  // cut to exactly kDatagramCapacity.
  EXPECT_EQ(relayed[0].size(), kDatagramCapacity);
  Chat c;
  ASSERT_TRUE(decode(relayed[0], c));
  EXPECT_EQ(c.name, std::string(64, 'N'));
  // Capacity less the kind byte and two length bytes, the text's zero, and the 64-character name
  // with its own zero: 3 + 1 + 65.
  EXPECT_EQ(c.text.size(), kDatagramCapacity - 3 - 1 - 65);
}

TEST_F(SessionTest, PingsAndTimeOuts) {
  TestClient& a = joinedClient("A");
  TestClient& quiet = joinedClient("Q");
  TestClient& connecting = addClient();
  connecting.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  drainAll();
  frames(180);  // the next heartbeat
  a.drain();
  // 42 ms pass before a answers, so the ping in the report's third byte is at least 42.
  clock_.advance(42);
  a.send(ByteVec{19});
  frames(1);
  auto pings = a.drainKind(MessageKind::PingReport);
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_EQ(pings[0][1], a.slot);
  EXPECT_GE(pings[0][2], 42);

  // Connecting slots go after 10 s, silent players after 60 s; answering heartbeats is enough.
  for (int second = 0; second < 70; ++second) {
    for (int f = 0; f < 60; ++f) {
      // a answers every heartbeat in the frame it arrives; quiet never answers, and connecting
      // sends nothing after its request.
      for (const ByteVec& hb : a.drainKind(MessageKind::Heartbeat)) {
        (void)hb;
        a.send(ByteVec{19});
      }
      frames(1);
    }
    // By second 16 the connecting slot 2 has gone past its 10 s and is free, while quiet, silent
    // for under 60 s, stays.
    if (second == 16) {
      EXPECT_EQ(server_->slot(2).state, SlotState::Free);
      EXPECT_EQ(server_->slot(quiet.slot).state, SlotState::InGame);
    }
  }
  EXPECT_EQ(server_->slot(quiet.slot).state, SlotState::Free);
  EXPECT_EQ(server_->slot(a.slot).state, SlotState::InGame);
  // quiet receives one Leave, and the log records 2P leaving.
  EXPECT_EQ(quiet.drainKind(MessageKind::Leave).size(), 1u);
  EXPECT_NE(logText().find("2P : Q が退室"), std::string::npos);
}

// Random bytes from known and unknown sources must never crash the handler.
TEST_F(SessionTest, FuzzedDatagramsAreSurvived) {
  joinedClient("A");
  TestClient& b = joinedClient("B");
  std::mt19937 rng(1234);
  const NetAddress stranger{{10, 9, 9, 9}, 9};
  // Datagrams go straight to handleDatagram: every fifth from an unknown address, every second
  // with a listed kind forced in, every third naming b's slot, every fiftieth 1000 bytes longer.
  for (int i = 0; i < 20000; ++i) {
    ByteVec m(rng() % 40 + (i % 50 == 0 ? 1000 : 0));
    for (auto& x : m) x = static_cast<uint8_t>(rng());
    static const uint8_t kinds[] = {0, 2, 16, 18, 19, 34, 35, 36, 38, 39, 40, 41, 42, 48, 67, 255};
    if (!m.empty() && i % 2 == 0) m[0] = kinds[rng() % std::size(kinds)];
    if (m.size() > 1 && i % 3 == 0) m[1] = static_cast<uint8_t>(b.slot);
    if (m.empty()) m.push_back(0);
    if (m[0] == 255 || (m[0] == 0 && m.size() > 1 && m[1] == 1)) continue;  // keep the session alive
    server_->handleDatagram(i % 5 == 0 ? stranger : b.transport.address(), m);
    // A frame every hundred datagrams lets the relays and time-outs run between the bursts.
    if (i % 100 == 0) frames(1);
  }
  EXPECT_EQ(server_->slot(b.slot).state, SlotState::InGame);
}

}  // namespace

namespace {

TEST_F(SessionTest, FixedSizeMessagesAreRelayedAtTheirOwnLength) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  Packet p = stateOf(a.slot);
  // A state padded to 1000 bytes and a look padded to 300 must reach b cut to their own lengths,
  // in the order sent.
  ByteVec padded(p.bytes.begin(), p.bytes.begin() + p.size);
  const ByteVec exact = padded;
  padded.resize(1000, 0xEE);
  a.send(padded);
  ByteVec look{18, uint8_t(a.slot), 1, 2, 3, 0, 4, 0, 2, 'A', 0};
  const ByteVec lookExact = look;
  look.resize(300, 0xEE);
  a.send(look);
  frames(1);
  EXPECT_EQ(b.drain(), (std::vector<ByteVec>{exact, lookExact}));
}

TEST_F(SessionTest, OnlyTheFirstReplyToAHeartbeatIsReported) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  // One frame past the 180 frames to the heartbeat, so the heartbeat has been sent.
  frames(181);  // the next heartbeat has gone out
  drainAll();
  // Five replies from a to one heartbeat yield one report, and b's single reply yields the second;
  // every player receives both.
  for (int i = 0; i < 5; ++i) a.send(ByteVec{19});
  b.send(ByteVec{19});
  frames(1);
  auto reports = b.drainKind(MessageKind::PingReport);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0][1], a.slot);
  EXPECT_EQ(reports[1][1], b.slot);
  a.send(ByteVec{19});  // still the same heartbeat: nothing
  frames(1);
  EXPECT_TRUE(b.drainKind(MessageKind::PingReport).empty());
}

// What others see of a name: the relayed notice and look, the chat line and the log.
TEST_F(SessionTest, NamesAreUniqueAmongThePresentPlayers) {
  struct Case {
    std::vector<std::string> asked;  // in the order the players join
    std::vector<std::string> given;
  };
  // A repeated name gets " (n)" with the smallest n not in use; an asked "Ann (2)" is held as it
  // is, so the third Ann gets (3), and a 64-character name is cut to 60 to leave room for the
  // suffix.
  const Case cases[] = {
      {{"Ann", "Bob"}, {"Ann", "Bob"}},
      {{"Ann", "Ann", "Ann"}, {"Ann", "Ann (2)", "Ann (3)"}},
      {{"Ann (2)", "Ann", "Ann"}, {"Ann (2)", "Ann", "Ann (3)"}},
      {{std::string(64, 'x'), std::string(64, 'x')}, {std::string(64, 'x'), std::string(60, 'x') + " (2)"}},
  };
  for (const Case& c : cases) {
    start();
    std::vector<TestClient*> players;
    for (const std::string& name : c.asked) players.push_back(&joinedClient(name));
    TestClient& watcher = joinedClient("W");
    for (size_t i = 0; i < players.size(); ++i) {
      EXPECT_EQ(server_->slot(players[i]->slot).name, c.given[i]);
      EXPECT_NE(logText().find(std::to_string(players[i]->slot + 1) + "P : " + c.given[i] + " が入室"),
                std::string::npos);
      Packet p;
      // Each player sends its asked name again in a look; the watcher must see the given name in
      // both the relayed look and the chat line.
      encode(PlayerLook{.slot = uint8_t(players[i]->slot), .hasName = true, .name = c.asked[i]}, p);
      players[i]->send(p);
      encode(Chat{.text = "hi"}, p);
      players[i]->send(p);
      frames(1);
      auto got = watcher.drain();
      ASSERT_EQ(got.size(), 2u);
      PlayerLook look;
      ASSERT_TRUE(decode(got[0], look));
      EXPECT_EQ(look.name, c.given[i]);
      Chat chat;
      ASSERT_TRUE(decode(got[1], chat));
      EXPECT_EQ(chat.name, c.given[i]);
    }
  }
}

TEST_F(SessionTest, ANameIsFreeAgainOnceItsPlayerLeftAndATakenOneCannotBeLookedInto) {
  TestClient& a = joinedClient("Ann");
  TestClient& b = joinedClient("Bob");
  TestClient& watcher = joinedClient("W");
  Packet p;
  // Bob's look asking for the taken "Ann" renames him to "Ann (2)", and the relayed look carries
  // that name.
  encode(PlayerLook{.slot = uint8_t(b.slot), .hasName = true, .name = "Ann"}, p);
  b.send(p);
  frames(1);
  EXPECT_EQ(server_->slot(b.slot).name, "Ann (2)");
  PlayerLook look;
  ASSERT_TRUE(decode(watcher.drainKind(MessageKind::PlayerLook).at(0), look));
  EXPECT_EQ(look.name, "Ann (2)");
  // Once Ann has left, a newcomer asking for "Ann" gets it unchanged.
  a.send(ByteVec{255});
  frames(1);
  TestClient& c = joinedClient("Ann");
  EXPECT_EQ(server_->slot(c.slot).name, "Ann");
  EXPECT_EQ(server_->slot(b.slot).name, "Ann (2)");  // a given name stays while its player does
}

}  // namespace
