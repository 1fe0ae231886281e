// Bands of rows, forced breaks, blasts and footholds on the server's world.
#include <cmath>

#include "server_fixture.hpp"

namespace {

using WorldEventsTest = ServerFixture;

TEST_F(WorldEventsTest, MapRequestBeyondTheRingFoldsRowsButNotTheFirstRowField) {
  TestClient& a = joinedClient("A");
  a.send(ByteVec{34, 60});
  frames(1);
  auto rows = a.drainKind(MessageKind::MapRows);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 507u);
  MapRows m;
  ASSERT_TRUE(decode(rows[0], m));
  EXPECT_EQ(m.firstColumn, 0);
  EXPECT_EQ(m.firstRow, 1200);
  EXPECT_EQ(m.columns, 25);
  EXPECT_EQ(m.rows, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 25; ++x) ASSERT_EQ(m.ids[y * 25 + x], server_->map().getBlock(x, 200 + y)) << x << "," << y;
}

TEST_F(WorldEventsTest, BlockBrokenIsEchoedWithTheRemovedIdOnlyWhenItBroke) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  CMap& map = server_->map();
  map.setBlock(5, 3, kBlockGold);
  placeMiner(a, 5, 2);
  a.send(ByteVec{35, uint8_t(a.slot), 5, 0, 3, 0});
  frames(1);
  const ByteVec echo{35, uint8_t(a.slot), 5, 0, 3, 0, kBlockGold};
  EXPECT_EQ(a.drainKind(MessageKind::BlockBroken), (std::vector<ByteVec>{echo}));
  EXPECT_EQ(b.drainKind(MessageKind::BlockBroken), (std::vector<ByteVec>{echo}));
  EXPECT_EQ(map.getBlock(5, 3), kBlockAir);

  // Air and the bedrock wall do not break: nothing is sent.
  a.send(ByteVec{35, uint8_t(a.slot), 5, 0, 3, 0});
  a.send(ByteVec{35, uint8_t(a.slot), 0, 0, 3, 0});
  frames(1);
  EXPECT_TRUE(a.drainKind(MessageKind::BlockBroken).empty());
  EXPECT_TRUE(b.drainKind(MessageKind::BlockBroken).empty());
}

TEST_F(WorldEventsTest, BlastAtTheEdgeDigsOnlyCellsInsideTheShaft) {
  TestClient& a = joinedClient("A");
  CMap& map = server_->map();
  // Dirt everywhere inside, so every inner cell of the disc breaks.
  for (int y = 0; y < 12; ++y)
    for (int x = 1; x < 24; ++x) map.setBlock(x, y, kBlockDirt);
  placeMiner(a, 1, 2);
  creditBreak(a, 2, 2, kBlockGunpowder);
  a.send(ByteVec{36, uint8_t(a.slot), 1, 0, 2, 0, /*tier*/ 0, /*digAmount*/ 1, 0});
  frames(1);
  auto blasts = a.drainKind(MessageKind::BombBlast);
  ASSERT_EQ(blasts.size(), 1u);
  BombBlast m;
  ASSERT_TRUE(decode(blasts[0], m));
  // Disc cells with column ≥ 1 (column 0 is bedrock) and row ≥ 0.
  int inside = 0;
  for (int dx = -5; dx <= 5; ++dx)
    for (int dy = -5; dy <= 5; ++dy)
      if (dx * dx + dy * dy <= 28 && 1 + dx >= 1 && 2 + dy >= 0) ++inside;
  EXPECT_EQ(m.removedIds.size(), static_cast<size_t>(inside));
  EXPECT_EQ(blasts[0].size(), 10u + inside);
  for (uint8_t id : m.removedIds) EXPECT_EQ(id, kBlockDirt);
  for (int y = 0; y < 12; ++y) EXPECT_EQ(map.getBlock(0, y), bedrockId);
}

// A frenzy raises a blast's power by three more, when the server credited the miner a diamond.
TEST_F(WorldEventsTest, FrenzyRaisesBlastPowerOnlyAfterADiamond) {
  TestClient& a = joinedClient("A");
  CMap& map = server_->map();
  placeMiner(a, 10, 19);
  for (int i = 0; i < 3; ++i) creditBreak(a, 11, 19, kBlockGunpowder);
  // Plutonic rock needs power 5: a wooden pick's bomb has 3, or 6 in a frenzy.
  auto blastDamages = [&](int frenzy) {
    map.setBlock(10, 20, kBlockPlutonic);
    map.setDamage(10, 20, 0);
    placeMiner(a, 10, 19, 1600, frenzy);
    a.send(ByteVec{36, uint8_t(a.slot), 10, 0, 20, 0, /*tier*/ 0, /*digAmount*/ 1, 0});
    frames(1);
    return map.getDamage(10, 20) > 0;
  };
  EXPECT_FALSE(blastDamages(0));
  EXPECT_FALSE(blastDamages(300));  // a frenzy no diamond started
  creditBreak(a, 11, 19, kBlockDiamond);
  EXPECT_TRUE(blastDamages(300));
}

TEST_F(WorldEventsTest, RespawnPutsAFootholdUnderNonSolidCells) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  placeMiner(a, 7, 10);  // the depth it reached is generated first
  b.drain();
  CMap& map = server_->map();
  map.setBlock(6, 11, kBlockWater);
  map.setBlock(8, 11, kBlockStone);
  auto respawn = [&](int cx, int cy) {
    PlayerRespawn m{uint8_t(a.slot), encodePosition(cx * 32 + 5.5), encodePosition(cy * 32 + 30.0)};
    Packet p;
    encode(m, p);
    a.send(p);
    frames(1);
  };
  respawn(6, 10);
  EXPECT_EQ(map.getBlock(6, 11), footholdId);
  respawn(8, 10);
  EXPECT_EQ(map.getBlock(8, 11), kBlockStone);
  EXPECT_EQ(b.drainKind(MessageKind::PlayerRespawn).size(), 2u);
  EXPECT_TRUE(a.drainKind(MessageKind::PlayerRespawn).empty());
}

}  // namespace
