// The world under loss: datagrams lost or doubled on this client's socket, and the client's copy
// of the bands still ends equal to the server's; its own digs survive until the server speaks.
// Remote values at their extremes, through the real dispatcher, stay in range.
#include "client/online/world_sync.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>

#include "client/app/client_app.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/online/remote_ranges.hpp"
#include "online_fixture.hpp"

namespace {

// What the test does to this client's datagrams.
struct Faults {
  // A null predicate means no fault of that kind. dropIn and twiceIn see each incoming datagram's
  // bytes. onIn watches every incoming datagram that was not dropped.
  std::function<bool(Bytes)> dropIn, dropOut, twiceIn;
  std::function<void(Bytes)> onIn;
  // Copies queued by twiceIn. receive hands them out only once the real socket has nothing left,
  // so each copy arrives after its original.
  std::deque<ReceivedDatagram> again;
  // Every outgoing datagram is recorded here before the drop decision, so sentOf counts what the
  // client tried to send, including reports that were lost.
  std::vector<ByteVec> sent;
  int droppedIn = 0, droppedOut = 0;

  // Counts recorded datagrams by their first byte, the message kind, as isKind does.
  int sentOf(MessageKind kind) const {
    int n = 0;
    for (const ByteVec& b : sent) n += b[0] == static_cast<uint8_t>(kind);
    return n;
  }
};

// This client's socket with the holes a test makes in it.
class FaultyTransport final : public Transport {
 public:
  // Wraps an ordinary loopback socket at the same address. faults is held by reference, so the
  // Faults it points at must outlive the transport; here it is a member of the fixture.
  FaultyTransport(LoopbackNetwork& net, NetAddress self, Faults& faults) : inner_(net, self), faults_(faults) {}

  bool receive(ReceivedDatagram& out) override {
    // A dropped datagram skips straight to the next one without returning, so the client never
    // sees it. A doubled one is returned now, and its copy waits in again.
    while (inner_.receive(out)) {
      Bytes b = out.packet.view();
      if (faults_.dropIn && faults_.dropIn(b)) {
        faults_.droppedIn += 1;
        continue;
      }
      if (faults_.twiceIn && faults_.twiceIn(b)) faults_.again.push_back(out);
      if (faults_.onIn) faults_.onIn(b);
      return true;
    }
    if (faults_.again.empty()) return false;
    // Queued copies bypass dropIn, twiceIn and onIn, so a doubled datagram is counted by onIn once
    // and is never doubled a second time.
    out = faults_.again.front();
    faults_.again.pop_front();
    return true;
  }

  int send(const NetAddress& to, std::span<const uint8_t> bytes) override {
    faults_.sent.emplace_back(bytes.begin(), bytes.end());
    // A dropped send still reports the full length as sent, so the client cannot tell its datagram
    // was lost.
    if (faults_.dropOut && faults_.dropOut(bytes)) {
      faults_.droppedOut += 1;
      return static_cast<int>(bytes.size());
    }
    return inner_.send(to, bytes);
  }

 private:
  LoopbackTransport inner_;
  Faults& faults_;
};

bool isKind(Bytes b, MessageKind kind) { return !b.empty() && b[0] == static_cast<uint8_t>(kind); }

class WorldSyncTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Every socket the link opens from now on is a FaultyTransport at kClientAt sharing this
    // fixture's faults. It is installed after the base SetUp, before any join.
    link().setTransportFactory([this] { return std::make_unique<FaultyTransport>(net, kClientAt, faults); });
  }

  // Alice in the game with Bob beside her, the top of the world loaded.
  Peer& startTwo() {
    joinDirectly("Alice");
    pressStart();
    Peer& bob = addPeer("Bob");
    frames(60);
    // Bands 0 to 4 cover rows 0 to 99, the ones expectBandAsOnServer and the tests below compare.
    for (int band = 0; band < 5; ++band) EXPECT_TRUE(client->game().map.bandLoaded(band)) << band;
    return bob;
  }

  // Breaks a cell with Alice's own pickaxe; the id it held.
  uint8_t aliceBreaks(int column, int row) {
    const PixelPoint c = CMap::cellCentre(column, row);
    int broken = 0;
    // A pickaxe needs several hits. dig is called up to 500 times until it returns non-zero, and
    // that value is the broken block's id. A return of 0 means the cell never broke.
    for (int i = 0; i < 500 && !broken; ++i) broken = me().dig(c.x, c.y);
    return static_cast<uint8_t>(broken);
  }

  // Frames until the cell on this client's map holds id (at most limit); how many it took.
  int framesUntil(int column, int row, uint8_t id, int limit) {
    int n = 0;
    // Returns limit when the cell never reaches id, which makes the callers' upper bounds fail.
    while (client->game().map.getBlock(column, row) != id && n < limit) {
      frames(1);
      n += 1;
    }
    return n;
  }

  void expectBandAsOnServer(int band) {
    // Band b holds rows b*20 to b*20+19 over columns 0 to 24; band 0 is rows 0 to 19. The ASSERT
    // stops at the first cell that differs.
    for (int row = band * 20; row < band * 20 + 20; ++row)
      for (int column = 0; column < 25; ++column)
        ASSERT_EQ(client->game().map.getBlock(column, row), server->map().getBlock(column, row))
            << column << "," << row;
  }

  Faults faults;
};

TEST_F(WorldSyncTest, ABreakWhoseRelayWasLostArrivesWithTheNextRefresh) {
  Peer& bob = startTwo();
  CMapDraw& map = client->game().map;
  const int column = 8, row = 6;
  ASSERT_NE(map.getBlock(column, row), kBlockAir);

  // Only the server's relay of Bob's break is lost; every other message still arrives.
  faults.dropIn = [](Bytes b) { return isKind(b, MessageKind::BlockBroken); };
  bob.send(BlockBroken{1, column, row});
  frames(2);
  ASSERT_EQ(server->map().getBlock(column, row), kBlockAir);
  ASSERT_EQ(faults.droppedIn, 1);
  EXPECT_NE(map.getBlock(column, row), kBlockAir) << "the relay was lost";

  faults.dropIn = nullptr;
  // Cell (8,6) is in band 0, on screen, so a later refresh of that band must bring the hole
  // without any resend.
  const int took = framesUntil(column, row, kBlockAir, 600);
  EXPECT_LE(took, 2 * WorldSync::kRefreshEvery) << "the band on screen is asked for again within seconds";
  expectBandAsOnServer(0);
}

TEST_F(WorldSyncTest, TheRefreshCostsOneBandASecond) {
  startTwo();
  // Cleared so that only the steady-state requests of the next 600 frames are counted.
  faults.sent.clear();
  frames(600);
  // Everything around is loaded: only the refresh asks, one band a second (2 bytes out and a
  // 507-byte answer in, 565 bytes a second with the 28 bytes of each datagram's headers).
  const int asked = faults.sentOf(MessageKind::MapRequest);
  // At one band a second, 600 frames give about ten requests. The range 9 to 11 allows for where
  // the refresh cycle happens to begin.
  EXPECT_GE(asked, 9);
  EXPECT_LE(asked, 11);
  const std::vector<int> bands = online().session().bandsToRefresh();
  ASSERT_FALSE(bands.empty());
  EXPECT_EQ(bands.front(), 0) << "the band on screen and under the miners";
}

TEST_F(WorldSyncTest, AnOwnBreakWhoseConfirmationWasLostSettlesWithoutAnotherReport) {
  startTwo();
  CMapDraw& map = client->game().map;
  const int column = 5, row = 3;
  // Only BlockBroken datagrams whose second byte is 0 are dropped, so the confirmation of this
  // client's own break is lost.
  faults.dropIn = [](Bytes b) { return isKind(b, MessageKind::BlockBroken) && b[1] == 0; };
  ASSERT_NE(aliceBreaks(column, row), 0);
  frames(2);
  EXPECT_EQ(server->map().getBlock(column, row), kBlockAir);
  EXPECT_EQ(faults.droppedIn, 1);
  EXPECT_EQ(map.getBlock(column, row), kBlockAir);
  // The dig is shown at once and held as one pending break until the server's band confirms it.
  EXPECT_EQ(online().session().worldSync().pendingCount(), 1u);

  faults.dropIn = nullptr;
  int waited = 0;
  while (online().session().worldSync().pendingCount() > 0 && waited < 600) {
    frames(1);
    waited += 1;
  }
  // The pending break must be settled by a band refresh showing air, not by running out the
  // kPendingFrames time-out.
  EXPECT_LT(waited, WorldSync::kPendingFrames) << "the server's band showed the hole before the time-out";
  EXPECT_EQ(faults.sentOf(MessageKind::BlockBroken), 1) << "the server has it: no second report";
  expectBandAsOnServer(0);
}

TEST_F(WorldSyncTest, AnOwnBreakWhoseReportWasLostIsKeptAndReportedAgain) {
  startTwo();
  CMapDraw& map = client->game().map;
  const int column = 5, row = 3;
  const uint8_t id = map.getBlock(column, row);
  // droppedOut becomes 1 at the first drop, so only the first report is lost and the re-report
  // goes through.
  faults.dropOut = [this](Bytes b) {
    return isKind(b, MessageKind::BlockBroken) && faults.droppedOut == 0;  // the first report only
  };
  bool refreshSawTheBlock = false;
  faults.onIn = [&](Bytes b) {
    // Bytes 3 and 4 at zero pick the answer for band 0, with ids from byte 7, 25 per row. For cell
    // (5,3) that is byte 7 + 3*25 + 5 = 82. The 507-byte answer is 7 + 20*25.
    if (isKind(b, MessageKind::MapRows) && b[3] == 0 && b[4] == 0 && b[7 + row * 25 + column] == id)
      refreshSawTheBlock = true;
  };
  ASSERT_EQ(aliceBreaks(column, row), id);
  frames(2);
  ASSERT_EQ(faults.droppedOut, 1);
  EXPECT_EQ(server->map().getBlock(column, row), id) << "the server never heard of it";

  // The server's band still shows the block; the hole stays and the break goes out again.
  int waited = 0;
  while (faults.sentOf(MessageKind::BlockBroken) < 2 && waited < 600) {
    frames(1);
    waited += 1;
  }
  // The refresh really showed the block still in place, yet the own dig was not overwritten.
  ASSERT_TRUE(refreshSawTheBlock);
  EXPECT_LE(waited, 2 * WorldSync::kRefreshEvery);
  EXPECT_EQ(map.getBlock(column, row), kBlockAir) << "an unconfirmed own dig is kept";
  EXPECT_EQ(faults.sentOf(MessageKind::BlockBroken), 2);
  // Three frames let the second report reach the server and its confirmation come back.
  frames(3);
  EXPECT_EQ(server->map().getBlock(column, row), kBlockAir);
  EXPECT_EQ(online().session().worldSync().pendingCount(), 0u) << "confirmed";
  expectBandAsOnServer(0);
}

TEST_F(WorldSyncTest, AnOwnBreakTheServerNeverHearsOfIsKeptUntilItsTimeOut) {
  startTwo();
  CMapDraw& map = client->game().map;
  const int column = 5, row = 3;
  const uint8_t id = map.getBlock(column, row);
  // Every report is lost, so only the time-out can end the pending dig.
  faults.dropOut = [](Bytes b) { return isKind(b, MessageKind::BlockBroken); };
  int bandAnswers = 0;
  faults.onIn = [&](Bytes b) { bandAnswers += isKind(b, MessageKind::MapRows) && b[3] == 0 && b[4] == 0; };
  ASSERT_EQ(aliceBreaks(column, row), id);

  // Stops 10 frames short of the time-out, so the hole must still be there.
  frames(WorldSync::kPendingFrames - 10);
  EXPECT_GE(bandAnswers, 2) << "the server's band came back more than once meanwhile";
  EXPECT_EQ(map.getBlock(column, row), kBlockAir) << "kept until the time-out";
  EXPECT_EQ(faults.sentOf(MessageKind::BlockBroken), 2) << "one report and one more, no flood";

  const int took = framesUntil(column, row, id, 600);
  // Up to 10 frames to the time-out, then up to two refresh periods for the band with the block to
  // come back.
  EXPECT_LE(took, 10 + 2 * WorldSync::kRefreshEvery) << "after the time-out the server's copy wins";
  EXPECT_EQ(online().session().worldSync().pendingCount(), 0u);
  expectBandAsOnServer(0);
}

TEST_F(WorldSyncTest, ABlastDeliveredTwiceDigsOnce) {
  Peer& bob = startTwo();
  CMapDraw& map = client->game().map;
  // Each BombBlast is delivered again after the original, through the copy queue.
  faults.twiceIn = [](Bytes b) { return isKind(b, MessageKind::BombBlast); };
  BombBlast blast;
  blast.slot = 1;
  blast.column = 12;
  blast.row = 12;
  blast.pickTier = 0;
  blast.digAmount = static_cast<int16_t>(tierRow(0).digAmount);
  bob.send(blast);
  frames(3);
  // An empty queue proves the copy reached the client, so equality below shows it was filtered.
  ASSERT_TRUE(faults.again.empty()) << "the copy was delivered";
  // A second blast would have opened more cells or cracked the survivors further; a refresh
  // mends blocks but never damage.
  for (int dy = -5; dy <= 5; ++dy)
    for (int dx = -5; dx <= 5; ++dx) {
      // An 11 by 11 square around the blast at (12,12) is compared in both block ids and damage.
      EXPECT_EQ(map.getBlock(12 + dx, 12 + dy), server->map().getBlock(12 + dx, 12 + dy)) << dx << "," << dy;
      EXPECT_EQ(map.getDamage(12 + dx, 12 + dy), server->map().getDamage(12 + dx, 12 + dy)) << dx << "," << dy;
    }
}

TEST(WorldSyncUnit, RefreshTakesTheWantedBandsInTurnAndOverdueDigsFirst) {
  WorldSync sync;
  std::vector<int> asked;
  for (int f = 0; f < 4 * WorldSync::kRefreshEvery; ++f) {
    sync.tick();
    // The wanted list {7,3,5,3} holds a duplicate 3. Over four refresh periods the bands come back
    // as 3, 5, 7, 3: in ascending order, each once, wrapping round. A negative result means no
    // band this frame.
    const int band = sync.nextBand({7, 3, 5, 3});
    if (band >= 0) asked.push_back(band);
  }
  EXPECT_EQ(asked, (std::vector<int>{3, 5, 7, 3}));

  // A dig left unconfirmed is looked at out of turn, once.
  sync.ownBreak(Cell{4, 61}, true);
  asked.clear();
  for (int f = 0; f < WorldSync::kOverdueFrames + 1; ++f) {
    sync.tick();
    const int band = sync.nextBand({3, 5});
    if (band >= 0) asked.push_back(band);
  }
  // Band 5 came in turn. Once kOverdueFrames passed, the dig's band 3 was asked for out of turn.
  EXPECT_EQ(asked, (std::vector<int>{5, 3})) << "band 5 in turn, then the dig's band at once";
  for (int f = 0; f < WorldSync::kRefreshEvery; ++f) {
    sync.tick();
    const int band = sync.nextBand({3, 5});
    if (band >= 0) asked.push_back(band);
  }
  // The next period brings only band 3 in turn, so the overdue look happened once and was not
  // repeated.
  EXPECT_EQ(asked, (std::vector<int>{5, 3, 3}));
  EXPECT_TRUE(sync.isPending(Cell{4, 61}));
  // After kPendingFrames more ticks with no confirmation, the dig is dropped.
  for (int f = 0; f < WorldSync::kPendingFrames; ++f) sync.tick();
  EXPECT_FALSE(sync.isPending(Cell{4, 61})) << "timed out";
  EXPECT_TRUE(WorldSync::nearView(5, 110));
  EXPECT_FALSE(WorldSync::nearView(50, 110));
  EXPECT_FALSE(WorldSync::nearView(-1, 0));
}

// ---- remote values at their extremes ----

struct Extreme {
  const char* what;
  std::function<void(Packet&)> build;
};

// A valid joined miner in slot 1 at x 400, y −16. change runs last, so each case overrides one or
// more of these defaults.
PlayerState stateWith(std::function<void(PlayerState&)> change) {
  PlayerState s;
  s.slot = 1;
  s.presence = kPresenceJoined;
  s.x = encodePosition(400);
  s.y = encodePosition(-16);
  s.hp = 100 * 16;
  change(s);
  return s;
}

TEST_F(WorldSyncTest, RemoteValuesAtTheirExtremesStayInRange) {
  startTwo();
  const CMapDraw& map = client->game().map;
  const Extreme cases[] = {
      {"x −2³¹", [](Packet& p) { encode(stateWith([](PlayerState& s) { s.x = INT32_MIN; }), p); }},
      {"x 2³¹−1", [](Packet& p) { encode(stateWith([](PlayerState& s) { s.x = INT32_MAX; }), p); }},
      {"y −2³¹", [](Packet& p) { encode(stateWith([](PlayerState& s) { s.y = INT32_MIN; }), p); }},
      {"y 2³¹−1", [](Packet& p) { encode(stateWith([](PlayerState& s) { s.y = INT32_MAX; }), p); }},
      {"speeds", [](Packet& p) { encode(stateWith([](PlayerState& s) { s.vx = INT32_MIN, s.vy = INT32_MAX; }), p); }},
      {"hit points low, then dead",
       [](Packet& p) { encode(stateWith([](PlayerState& s) { s.hp = INT16_MIN, s.x = INT32_MIN; }), p); }},
      {"hit points high", [](Packet& p) { encode(stateWith([](PlayerState& s) { s.hp = INT16_MAX; }), p); }},
      {"depth, frenzy, aim, buttons, presence",
       [](Packet& p) {
         encode(stateWith([](PlayerState& s) {
                  s.maxDepthRow = INT16_MAX, s.frenzy = INT16_MIN, s.aim = 255, s.buttons = 255, s.presence = 255;
                  s.bombs = 255;
                }),
                p);
       }},
      {"frenzy high", [](Packet& p) { encode(stateWith([](PlayerState& s) { s.frenzy = INT16_MAX; }), p); }},
      {"look",
       [](Packet& p) {
         encode(PlayerLook{1, 255, 255, INT16_MIN, INT16_MIN, true, "Bob"}, p);
       }},
      {"damage high",
       [](Packet& p) {
         encode(PlayerDamage{1, INT32_MAX}, p);
       }},
      {"damage negative",
       [](Packet& p) {
         encode(PlayerDamage{1, INT32_MIN}, p);
       }},
      {"respawn far left above",
       [](Packet& p) {
         encode(PlayerRespawn{1, INT32_MIN, INT32_MIN}, p);
       }},
      {"respawn far right below",
       [](Packet& p) {
         encode(PlayerRespawn{1, INT32_MAX, INT32_MAX}, p);
       }},
      {"break far below",
       [](Packet& p) {
         encode(BlockBroken{1, 5, INT16_MAX, true, 21}, p);
       }},
      {"break far off",
       [](Packet& p) {
         encode(BlockBroken{1, INT16_MIN, INT16_MIN, true, 25}, p);
       }},
      {"hit far below",
       [](Packet& p) {
         encode(DigHit{1, INT16_MAX, INT16_MAX}, p);
       }},
      {"blast far off",
       [](Packet& p) {
         BombBlast b;
         b.slot = 1, b.column = INT16_MAX, b.row = INT16_MIN, b.pickTier = 255, b.digAmount = INT16_MAX;
         b.fromServer = true;
         b.removedIds = {21, 22, 25, 255};
         encode(b, p);
       }},
      {"ping",
       [](Packet& p) {
         encode(PingReport{1, INT16_MIN}, p);
       }},
      {"rows far off",
       [](Packet& p) {
         MapRows m;
         m.firstColumn = INT16_MIN, m.firstRow = INT16_MIN, m.columns = 255, m.rows = 2;
         // 510 ids fill the 255 columns by 2 rows claimed in the header.
         m.ids.assign(510, 255);
         encode(m, p);
       }},
      {"heartbeat",
       [](Packet& p) {
         encode(Heartbeat{255, 255}, p);
       }},
  };
  // Read before any extreme packet arrives, so the bounds below use the map's real end.
  const int endRow = map.endRow;
  for (const Extreme& c : cases) {
    Packet p;
    c.build(p);
    // The forged packet looks as if it came from the server and goes through the client's real
    // dispatcher. The server itself never sees it.
    net.deliver(kServerAt, kClientAt, p.view());
    frames(3);
    // No extreme value may drop the link.
    ASSERT_TRUE(link().joined()) << c.what;
    const CPlayer& bob = miner(1);
    // Three frames of motion at the highest speed beyond the edges at most.
    const double moved = 3 * remote_range::kMaxSpeed + 64;
    EXPECT_GE(bob.x, -remote_range::kSideMarginPx - moved) << c.what;
    // The world is 25 columns of 32 px, 800 px wide.
    EXPECT_LE(bob.x, 25 * 32 + remote_range::kSideMarginPx + moved) << c.what;
    EXPECT_GE(bob.y, -remote_range::kSkyMarginPx - moved) << c.what;
    // The lowest allowed position is kRowsBelowEnd rows beyond the map's end row, at 32 px per
    // row.
    EXPECT_LE(bob.y, (endRow + remote_range::kRowsBelowEnd) * 32.0 + moved) << c.what;
    EXPECT_LE(std::abs(bob.vx), remote_range::kMaxSpeed) << c.what;
    EXPECT_LE(std::abs(bob.vy), remote_range::kMaxSpeed + 1) << c.what;
    EXPECT_GE(bob.frenzy, 0) << c.what;
    EXPECT_LE(bob.frenzy, remote_range::kMaxFrenzy) << c.what;
    EXPECT_GE(bob.aim, 0) << c.what;
    EXPECT_LE(bob.aim, 3) << c.what;
    EXPECT_LE(bob.remoteButtons, 63) << c.what;
    EXPECT_GE(bob.maxDepthRow, -1) << c.what;
    EXPECT_LT(bob.maxDepthRow, endRow) << c.what;
    EXPECT_GE(bob.pickExp, 0) << c.what;
    EXPECT_GE(bob.armourExp, 0) << c.what;
    EXPECT_GE(bob.ping, 0) << c.what;
    EXPECT_GE(bob.hp, -2 * remote_range::kMaxDamage) << c.what;
    EXPECT_EQ(map.deepestRow < endRow, true) << c.what;
  }
  // The world around the miners is still the server's.
  for (int band = 0; band < 5; ++band) expectBandAsOnServer(band);
}

}  // namespace

// A copy of a world event delivered by the network comes within moments; the same event sent
// again by its player (a second bomb from the same cell) comes a second later at the soonest.
TEST(EchoFilter, DropsCopiesWithinHalfASecondAndNothingLater) {
  struct Case {
    int gapFrames;
    bool fresh;
  };
  // 30 frames is the boundary: a gap of 29 frames is still taken as a copy, 30 is fresh.
  const Case cases[] = {{0, false}, {1, false}, {29, false}, {30, true}, {60, true}, {61, true}};
  const ByteVec blast{36, 1, 12, 0, 40, 0, 3, 10, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gapFrames);
    // A new filter per case keeps earlier cases from affecting this one. The first call records
    // the event at frame 1000.
    EchoFilter filter;
    ASSERT_TRUE(filter.fresh(blast, 1000));
    EXPECT_EQ(filter.fresh(blast, 1000 + c.gapFrames), c.fresh);
  }
}
