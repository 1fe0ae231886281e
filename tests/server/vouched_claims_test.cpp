// Claims the server vouches for before they change the shared game: positions, depth and the
// game's end, digs and blasts; and honest miners under loss are never taken for cheats, while a
// refused claim's cells are sent back to the claimant.
#include "server_fixture.hpp"
#include "world/blast.hpp"

namespace {

class VouchedClaimsTest : public ServerFixture {
 protected:
  static Packet state(int slot, double x, double y, double vy = 0.0, int row = -1, int hp16 = 1600) {
    PlayerState s{.slot = static_cast<uint8_t>(slot),
                  .x = encodePosition(x),
                  .y = encodePosition(y),
                  .vy = encodeVelocity(vy),
                  .maxDepthRow = static_cast<int16_t>(row < 0 ? std::max(0, CMap::pixelToCell(y)) : row),
                  .hp = static_cast<int16_t>(hp16)};
    Packet p;
    encode(s, p);
    return p;
  }
  static Packet dig(int slot, int column, int row) {
    Packet p;
    encode(BlockBroken{static_cast<uint8_t>(slot), static_cast<int16_t>(column), static_cast<int16_t>(row)}, p);
    return p;
  }
  static Packet blast(int slot, int column, int row, int tier = 0, int amount = 1) {
    BombBlast m;
    m.slot = static_cast<uint8_t>(slot);
    m.column = static_cast<int16_t>(column);
    m.row = static_cast<int16_t>(row);
    m.pickTier = static_cast<uint8_t>(tier);
    m.digAmount = static_cast<int16_t>(amount);
    Packet p;
    encode(m, p);
    return p;
  }
  static double centre(int cell) { return cell * 32 + 16.0; }

  // A protocol-exact client's copy of the world: the bands it is sent, written whole.
  struct ClientWorld {
    CMap map;
    void take(TestClient& c) {
      for (const ByteVec& b : c.drainKind(MessageKind::MapRows)) {
        MapRows m;
        if (decode(Bytes(b), m))
          map.applyRect(m.firstColumn, m.firstRow, m.columns, m.rows, m.ids.data(), m.ids.size());
      }
    }
  };
  int differingCells(const CMap& client, int firstRow, int rows) {
    int differ = 0;
    for (int y = firstRow; y < firstRow + rows; ++y)
      for (int x = 0; x < server_->map().width; ++x) differ += client.getBlock(x, y) != server_->map().getBlock(x, y);
    return differ;
  }
};

// States that run ahead of any fall the rules allow, sent as fast as a socket goes or at a
// client's pace, through rock or down a shaft open to the end: the game is neither deepened
// nor cleared, and the others never see those positions.
TEST_F(VouchedClaimsTest, FastStatesNeitherDeepenNorClearTheGame) {
  struct Case {
    const char* what;
    int framesApart;
    bool openShaft;
  };
  for (const Case& c :
       {Case{"back to back through rock", 0, false}, Case{"at a client's pace", 9, false},
        Case{"back to back down an open shaft", 0, true}, Case{"at a client's pace down an open shaft", 9, true}}) {
    SCOPED_TRACE(c.what);
    start();
    TestClient& a = joinedClient("Cheat");
    TestClient& b = joinedClient("Honest");
    if (c.openShaft)
      for (int y = 0; y < server_->map().height; ++y) server_->map().setBlock(12, y, kBlockAir);
    int deepestSeenByB = -1;
    for (int row = 18; row <= 2017; row += 18) {
      a.send(state(a.slot, centre(12), centre(row), 48.0, std::min(row, 1999)));
      frames(c.framesApart == 0 ? (row % 180 == 0 ? 1 : 0) : c.framesApart);
      for (const ByteVec& d : b.drainKind(MessageKind::PlayerState)) {
        PlayerState m;
        if (decode(Bytes(d), m) && m.slot == a.slot)
          deepestSeenByB = std::max(deepestSeenByB, CMap::pixelToCell(decodePosition(m.y)));
      }
      b.send(state(b.slot, centre(13), -16));
    }
    frames(120);
    EXPECT_EQ(server_->state(), GameState::Playing);
    EXPECT_FALSE(server_->slot(a.slot).reachedBottom);
    EXPECT_LT(server_->map().deepestRow, 120);
    EXPECT_LT(deepestSeenByB, 120);
  }
}

// A claimed fall speed, a second of silence, then a dig and a blast far below: refused, and the
// claimant is sent the bands it changed on its own copy.
TEST_F(VouchedClaimsTest, AClaimedFallSpeedReachesNoFartherThanSeenMotion) {
  TestClient& a = joinedClient("Cheat");
  TestClient& b = joinedClient("Honest");
  creditBreak(a, 13, 0, kBlockGunpowder);
  a.send(state(a.slot, centre(13), -16, 48.0));
  frames(60);
  drainAll();
  for (const Packet& claim : {dig(a.slot, 13, 100), blast(a.slot, 13, 100)}) a.send(claim);
  frames(1);
  EXPECT_TRUE(b.drainKind(MessageKind::BlockBroken).empty());
  EXPECT_TRUE(b.drainKind(MessageKind::BombBlast).empty());
  EXPECT_EQ(server_->slot(a.slot).refusedClaims, 2);
  std::vector<int> resent;
  for (const ByteVec& d : a.drainKind(MessageKind::MapRows)) resent.push_back(int16_t(d[3] | d[4] << 8) / ROW_BAND);
  EXPECT_EQ(resent, (std::vector<int>{5, 4, 5}));  // the dig's band, then the blast's two
}

// A blast is as strong as the pickaxe its miner can have from the ore credited to it, whatever
// tier and strength its message names.
TEST_F(VouchedClaimsTest, ForgedBlastStrengthBreaksNoMoreThanTheCreditedPickaxe) {
  struct Case {
    const char* what;
    std::vector<uint8_t> ores;  // broken by the bomber first
    int tier, amount;           // what its message claims
    int creditedTier;
  };
  const Case cases[] = {
      {"no ore: a wooden pick", {}, 255, 32767, 0},
      {"two copper: tier 2 at most", {kBlockCopper, kBlockCopper}, 255, 32767, 2},
      {"an honest claim below what was credited", {kBlockCopper, kBlockCopper}, 1, 2, 1},
  };
  const uint8_t fill[] = {kBlockObsidian, kBlockAdamantite, kBlockLava, kBlockHardRock, kBlockMarble};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    TestClient& a = joinedClient("Bomber");
    placeMiner(a, 12, 30);
    for (uint8_t ore : c.ores) creditBreak(a, 13, 30, ore);
    creditBreak(a, 13, 30, kBlockGunpowder);
    CMap& map = server_->map();
    int expected = 0, i = 0;
    forEachBlastCell([&](int dx, int dy) {
      const uint8_t id = fill[i++ % std::size(fill)];
      map.setBlock(12 + dx, 30 + dy, id);
      map.setDamage(12 + dx, 30 + dy, 0);
      const BlockType& t = map.blockType(id);
      const int amount = blastAmount(dx * dx + dy * dy, kPickDigAmount[static_cast<size_t>(c.creditedTier)]);
      if (12 + dx > 0 && 12 + dx < 24 && blastPower(c.creditedTier, false) >= t.minPower && amount >= t.durability)
        ++expected;
    });
    a.send(blast(a.slot, 12, 30, c.tier, c.amount));
    frames(1);
    auto echoes = a.drainKind(MessageKind::BombBlast);
    ASSERT_EQ(echoes.size(), 1u);
    BombBlast m;
    ASSERT_TRUE(decode(Bytes(echoes[0]), m));
    EXPECT_EQ(static_cast<int>(m.removedIds.size()), expected);
    for (uint8_t id : m.removedIds) EXPECT_NE(id, kBlockObsidian);
  }
}

// Bombs go off one a cooldown at most, and only as many as the gunpowder credited.
TEST_F(VouchedClaimsTest, BlastsFollowTheCooldownAndTheBombsFound) {
  TestClient& a = joinedClient("Bomber");
  TestClient& b = joinedClient("Honest");
  placeMiner(a, 12, 20);
  auto blastsSeen = [&](int perFrame, int frameCount) {
    for (int f = 0; f < frameCount; ++f) {
      for (int i = 0; i < perFrame; ++i) a.send(blast(a.slot, 12, 20));
      frames(1);
    }
    return b.drainKind(MessageKind::BombBlast).size();
  };
  EXPECT_EQ(blastsSeen(1, 60), 0u);  // no gunpowder yet
  for (int i = 0; i < 3; ++i) creditBreak(a, 13, 20, kBlockGunpowder);
  forEachBlastCell([&](int dx, int dy) { server_->map().setBlock(12 + dx, 20 + dy, kBlockStone); });
  EXPECT_EQ(blastsSeen(2, 30), 1u);  // sixty in half a second: one goes off
  frames(30);
  EXPECT_EQ(blastsSeen(1, 1), 1u);  // a second after it, the next
  frames(60);
  EXPECT_EQ(blastsSeen(1, 1), 1u);
  frames(60);
  EXPECT_EQ(blastsSeen(1, 60), 0u);  // three found, three gone
}

// A living miner that jumps to another is not placed there: its states stay unseen and its
// digs and blasts there are refused. A defeated one revived beside the other is.
TEST_F(VouchedClaimsTest, OnlyADefeatedMinerIsPlacedBesideAnother) {
  for (const bool defeated : {false, true}) {
    SCOPED_TRACE(defeated ? "revived" : "jumping");
    start();
    TestClient& a = joinedClient("A");
    TestClient& b = joinedClient("B");
    // A has been down in its own column (a newcomer at the surface may join beside others).
    placeMiner(a, 3, 10);
    creditBreak(a, 4, 10, kBlockGunpowder);
    placeMiner(b, 12, 60);
    if (defeated) a.send(state(a.slot, centre(3), centre(10), 0.0, -1, 0));
    frames(9);
    b.send(state(b.slot, centre(12), centre(60)));
    frames(9);
    b.drain();
    server_->map().setBlock(13, 60, kBlockAir);
    a.send(state(a.slot, centre(13), centre(60)));
    frames(1);
    EXPECT_EQ(b.drainKind(MessageKind::PlayerState).size(), defeated ? 1u : 0u);
    a.send(blast(a.slot, 13, 60));
    a.send(dig(a.slot, 14, 60));
    frames(1);
    EXPECT_EQ(b.drainKind(MessageKind::BombBlast).size(), defeated ? 1u : 0u);
    EXPECT_EQ(server_->slot(a.slot).refusedClaims, defeated ? 0 : 2);
  }
}

// Honest miners whose states are lost: a set-down after walking off a ledge, and a revival over
// a cave the revived miner then drops into. Nothing is refused, the foothold is placed and
// passed on, and the digs that follow count.
TEST_F(VouchedClaimsTest, PlacementsAfterLostStatesAreAccepted) {
  struct Case {
    const char* what;
    bool revive;
  };
  for (const Case& c : {Case{"set down after walking off a ledge, five states lost", false},
                        Case{"revived over a cave, four states lost", true}}) {
    SCOPED_TRACE(c.what);
    start();
    TestClient& a = joinedClient("A");
    TestClient& b = joinedClient("B");
    CMap& map = server_->map();
    placeMiner(b, 20, 30);
    placeMiner(a, 5, 30);
    // A ledge at row 31 up to column 8, a pit of ten rows beside it; the row the miner walks open.
    for (int x = 1; x < 24; ++x) {
      map.setBlock(x, 30, kBlockAir);
      for (int y = 31; y <= 40; ++y) map.setBlock(x, y, x <= 8 ? kBlockStone : kBlockAir);
      map.setBlock(x, 41, kBlockStone);
    }
    PixelPoint placedAt{};
    if (!c.revive) {
      // Walking right at four pixels a frame, a state every nine frames: those from the ledge's
      // end to the fall are lost; one during the fall arrives, then the set-down at the ledge.
      double x = centre(5), y = centre(30), vy = 0;
      for (int f = 1; f <= 90; ++f) {
        x += 4;
        if (x > centre(8) + 16) y += (vy += kGravity);
        if (f % 9 == 0 && (f < 18 || f > 63)) a.send(state(a.slot, x, y, vy));
        frames(1);
      }
      placedAt = PixelPoint{centre(9), centre(30)};
      Packet p;
      encode(PlayerRespawn{static_cast<uint8_t>(a.slot), encodePosition(placedAt.x), encodePosition(placedAt.y)}, p);
      a.send(p);
      frames(1);
      EXPECT_EQ(map.getBlock(9, 31), footholdId);
      EXPECT_EQ(b.drainKind(MessageKind::PlayerRespawn).size(), 1u);
    } else {
      // A falls at its column and dies there; B, at the cave's edge, breaks a revive item.
      a.send(state(a.slot, centre(5), centre(30), 0.0, -1, 0));
      frames(60);
      placeMiner(b, 12, 30);
      b.send(state(b.slot, centre(12), centre(30)));
      frames(9);
      // Revived at the item's cell, A drops eight rows into the cave; four states are lost.
      placedAt = PixelPoint{centre(13), centre(38)};
      frames(36);
      a.send(state(a.slot, placedAt.x, placedAt.y, 3.0));
      frames(1);
    }
    b.drain();
    a.send(state(a.slot, placedAt.x, placedAt.y));
    frames(1);
    EXPECT_EQ(b.drainKind(MessageKind::PlayerState).size(), 1u);
    // Six digs around where it stands now.
    const int column = CMap::pixelToCell(placedAt.x), row = CMap::pixelToCell(placedAt.y);
    for (int i = 0; i < 6; ++i) {
      map.setBlock(column + (i % 2 ? 1 : -1), row + i / 2 - 1, kBlockDirt);
      a.send(dig(a.slot, column + (i % 2 ? 1 : -1), row + i / 2 - 1));
      frames(9);
      a.send(state(a.slot, placedAt.x, placedAt.y));
    }
    frames(1);
    EXPECT_EQ(b.drainKind(MessageKind::BlockBroken).size(), 6u);
    EXPECT_EQ(server_->slot(a.slot).refusedClaims, 0);
  }
}

// A refused claim leaves the claimant's own copy changed; the bands sent back to it make a
// protocol-exact client's copy the server's again, and each is counted.
TEST_F(VouchedClaimsTest, ARefusedClaimBringsTheClaimantsWorldBack) {
  TestClient& a = joinedClient("A");
  ClientWorld world;
  for (int band = 0; band < 6; ++band) a.send(ByteVec{34, static_cast<uint8_t>(band)});
  frames(1);
  world.take(a);
  a.send(state(a.slot, centre(12), -16));
  frames(9);
  // The client opened a cell far from where the server saw its miner, and set itself down
  // somewhere it never was, with a foothold under it.
  world.map.setBlock(12, 90, kBlockAir);
  a.send(dig(a.slot, 12, 90));
  world.map.setBlock(3, 61, footholdId);
  Packet p;
  encode(PlayerRespawn{static_cast<uint8_t>(a.slot), encodePosition(centre(3)), encodePosition(centre(60))}, p);
  a.send(p);
  frames(1);
  world.take(a);
  EXPECT_EQ(differingCells(world.map, 0, 6 * ROW_BAND), 0);
  EXPECT_EQ(server_->slot(a.slot).refusedClaims, 2);
  EXPECT_EQ(server_->slot(a.slot).resentBands, 2);
}

// Honest play that looks odd is no claim against anyone: a miner past the end falls through
// the rock for as long as the game clear lasts, and one state arrives late, after newer ones.
TEST_F(VouchedClaimsTest, HonestOddStatesAreNeverCountedAsClaims) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  placeMiner(b, 20, 10);
  // A late state: the newer ones went first.
  placeMiner(a, 5, 20);
  for (int row : {22, 24, 21}) {
    server_->map().setBlock(5, row, kBlockAir);
    a.send(state(a.slot, centre(5), centre(row)));
    frames(9);
  }
  // To the end of the world, then falling through the rock beyond it.
  placeMiner(a, 5, 2000);
  double y = centre(2000), vy = 0;
  for (int f = 0; f < 480 && server_->state() != GameState::ResetPending; ++f) {
    y += (vy += kGravity);
    if (f % 9 == 0) a.send(state(a.slot, centre(5), y, vy, 1999));
    frames(1);
  }
  EXPECT_EQ(server_->slot(a.slot).refusedClaims, 0);
  EXPECT_EQ(logText().find("ありえない報告"), std::string::npos);
  EXPECT_NE(logText().find("ゲームクリア"), std::string::npos) << logText();
}

}  // namespace
