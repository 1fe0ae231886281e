// The rules both programs apply to a world: the bomb's disc with its power and strength, and
// the foothold under a miner who is set down.
#include "world/miner_rules.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "world/blast.hpp"
#include "world/map.hpp"

namespace {

// An empty shaft (all air, no walls) with the table set up.
class WorldRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map = std::make_unique<CMap>();
    map->setupTable();
    map->clearWorld();
  }
  void fill(uint8_t id) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < map->width; ++x) map->setBlock(x, y, id);
  }
  std::unique_ptr<CMap> map;
};

}  // namespace

TEST(BlastRules, PowerAndStrengthOverTheDisc) {
  EXPECT_EQ(blastPower(0, false), 3);
  EXPECT_EQ(blastPower(4, false), 7);
  EXPECT_EQ(blastPower(4, true), 10);
  struct Case {
    int dx, dy, digAmount, amount;  // amount −1: outside the disc
  };
  const Case cases[] = {
      {0, 0, 1, 11}, {1, 0, 1, 10}, {1, 1, 1, 9},   {0, -2, 1, 9}, {3, 4, 1, 6},   {-5, 0, 1, 6},
      {5, 1, 1, 5},  {4, -3, 1, 6}, {-5, -1, 1, 5}, {5, 2, 1, -1}, {4, 4, 1, -1},  {0, 6, 1, -1},
      {1, 1, 3, 28}, {5, 1, 3, 17}, {0, 0, 0, 0},   {3, 3, 7, 47}, {-2, 4, 2, 13},
  };
  for (const Case& c : cases) {
    const int d2 = c.dx * c.dx + c.dy * c.dy;
    bool inside = false;
    forEachBlastCell([&](int dx, int dy) { inside = inside || (dx == c.dx && dy == c.dy); });
    EXPECT_EQ(inside, c.amount >= 0) << c.dx << "," << c.dy;
    if (inside) {
      EXPECT_EQ(blastAmount(d2, c.digAmount), c.amount) << c.dx << "," << c.dy << " ×" << c.digAmount;
    }
  }
}

TEST(BlastRules, The89CellsGoColumnByColumnFromTheLeft) {
  std::vector<std::pair<int, int>> cells;
  forEachBlastCell([&](int dx, int dy) { cells.emplace_back(dx, dy); });
  ASSERT_EQ(cells.size(), 89u);
  EXPECT_EQ(cells.front(), std::make_pair(-5, -1));
  EXPECT_EQ(cells[1], std::make_pair(-5, 0));
  EXPECT_EQ(cells[3], std::make_pair(-4, -3));
  EXPECT_EQ(cells.back(), std::make_pair(5, 1));
}

TEST_F(WorldRulesTest, ADiscDigsFluidsAndReportsEachBreakAsItHappens) {
  fill(kBlockDirt);  // durability 2: the rim (amount 5 at digAmount 1) breaks too
  map->setBlock(12, 10, kBlockWater);
  map->setBlock(12, 12, kBlockAdamantite);  // needs power 11
  std::vector<uint8_t> broken;
  std::vector<PixelPoint> centres;
  digBlastDisc(*map, 12, 12, blastPower(0, false), 1, [&](PixelPoint c) {
    broken.push_back(map->lastBrokenId);
    centres.push_back(c);
  });
  ASSERT_EQ(broken.size(), 88u);
  EXPECT_EQ(centres.front().x, 7 * 32 + 16);
  EXPECT_EQ(centres.front().y, 11 * 32 + 16);
  EXPECT_EQ(map->getBlock(12, 10), kBlockAir) << "a blast takes fluids";
  EXPECT_EQ(map->getBlock(12, 12), kBlockAdamantite);
  EXPECT_EQ(map->getDamage(12, 12), 0) << "too little power";
  EXPECT_EQ(map->getBlock(12, 18), kBlockDirt) << "outside the disc";
  EXPECT_EQ(map->getBlock(17, 14), kBlockDirt);
  EXPECT_EQ(map->getBlock(17, 13), kBlockAir);
}

TEST_F(WorldRulesTest, AFootholdGoesUnderAMinerSetDownOverNothing) {
  struct Case {
    int cx, cy;
    uint8_t below, expected;  // what the cell (cx, cy + 1) holds before and after
  };
  const Case cases[] = {
      {5, 10, kBlockAir, footholdId},  {5, 10, kBlockWater, footholdId},    {5, 10, kBlockLava, footholdId},
      {5, 10, kBlockDirt, kBlockDirt}, {5, 10, kBlockRevive, kBlockRevive}, {5, 10, kBlockBedrock, kBlockBedrock},
      {5, -1, kBlockAir, footholdId},
  };
  for (const Case& c : cases) {
    map->clearWorld();
    map->setBlock(c.cx, c.cy + 1, c.below);
    placeFoothold(*map, c.cx, c.cy);
    EXPECT_EQ(map->getBlock(c.cx, c.cy + 1), c.expected) << int(c.below) << " at " << c.cx << "," << c.cy;
  }
  // Above the sky and beside the shaft nothing is written, though the edge column reads as air.
  map->clearWorld();
  placeFoothold(*map, 5, -2);
  placeFoothold(*map, -1, 10);
  placeFoothold(*map, map->width, 10);
  for (int x : {0, 5, map->width - 1}) {
    EXPECT_EQ(map->getBlock(x, 0), kBlockAir) << x;
    EXPECT_EQ(map->getBlock(x, 11), kBlockAir) << x;
  }
}
