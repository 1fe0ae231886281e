// Digging with its damage accounting and flags, and the light flood.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/random.hpp"
#include "world/map.hpp"

namespace {

// An empty shaft (all air, no walls) with the table set up; tests place what they dig.
class MapDigTest : public ::testing::Test {
 protected:
  // The table is installed before clearWorld, and each test starts from this empty shaft because
  // every dig result depends on the table's durability and minPower.
  void SetUp() override {
    map = std::make_unique<CMap>();
    map->setupTable();
    map->clearWorld();
  }
  std::unique_ptr<CMap> map;
};

// Records what the feedback slots are told, the way the client's map uses them.
class RecordingMap : public CMap {
 public:
  // Counts the call, then defers to CMap, so the returned result is unchanged.
  int digAt(double px, double py, int power, int amount, DigMode mode = DigMode::Normal) override {
    ++digAtCalls;
    return CMap::digAt(px, py, power, amount, mode);
  }
  // Records the cell and mode of every dig, including one reached through digAt. The value -99
  // shows that no dig has arrived yet.
  int dig(int x, int y, int power, int amount, DigMode mode = DigMode::Normal) override {
    lastX = x;
    lastY = y;
    lastMode = mode;
    return CMap::dig(x, y, power, amount, mode);
  }
  int digAtCalls = 0;
  int lastX = -99;
  int lastY = -99;
  DigMode lastMode = DigMode::Normal;
};

}  // namespace

// Return codes seen here: 0 means nothing to dig, 1 a hit that kept the block, 2 a break. Stone
// takes damage 1, 2, 3; the fourth hit reaches its durability, turns the cell to air, resets the
// damage and sets lastBrokenId.
TEST_F(MapDigTest, StoneBreaksOnTheFourthHit) {
  map->setBlock(5, 50, kBlockStone);
  EXPECT_EQ(map->dig(5, 50, 0, 1), 1);
  EXPECT_EQ(map->dig(5, 50, 0, 1), 1);
  EXPECT_EQ(map->dig(5, 50, 0, 1), 1);
  EXPECT_EQ(map->getDamage(5, 50), 3);
  EXPECT_EQ(map->dig(5, 50, 0, 1), 2);
  EXPECT_EQ(map->getBlock(5, 50), kBlockAir);
  EXPECT_EQ(map->getDamage(5, 50), 0);
  EXPECT_EQ(map->lastBrokenId, kBlockStone);
  EXPECT_EQ(map->dig(5, 50, 0, 1), 0);  // air is never dug
}

// At power 8, obsidian gains nothing whatever the amount, yet each call still returns 1. At power
// 9, 150 lifts damage from 7 to 157 and 3 more breaks it, so its durability lies between 158 and
// 160.
TEST_F(MapDigTest, TooLittlePowerMakesNoProgress) {
  map->setBlock(5, 50, kBlockObsidian);
  map->setDamage(5, 50, 7);
  for (int amount : {1, 159, 100000}) {
    EXPECT_EQ(map->dig(5, 50, 8, amount), 1) << amount;
    EXPECT_EQ(map->getDamage(5, 50), 7) << amount;
  }
  EXPECT_EQ(map->dig(5, 50, 9, 150), 1);
  EXPECT_EQ(map->getDamage(5, 50), 157);
  EXPECT_EQ(map->dig(5, 50, 9, 3), 2);
  EXPECT_EQ(map->lastBrokenId, kBlockObsidian);
}

// Normal and NoBreak digs return 0 and leave fluids untouched even at power 99. Only an Explosion
// with amount 4, their durability, clears them.
TEST_F(MapDigTest, FluidsGoOnlyInABlast) {
  for (uint8_t fluid : {kBlockLava, kBlockWater, kBlockAcid}) {
    map->setBlock(6, 60, fluid);
    EXPECT_EQ(map->dig(6, 60, 99, 999999), 0) << int(fluid);
    EXPECT_EQ(map->dig(6, 60, 99, 999999, DigMode::NoBreak), 0) << int(fluid);
    EXPECT_EQ(map->getBlock(6, 60), fluid);
    EXPECT_EQ(map->getDamage(6, 60), 0);
    EXPECT_EQ(map->dig(6, 60, 0, 4, DigMode::Explosion), 2) << int(fluid);
    EXPECT_EQ(map->getBlock(6, 60), kBlockAir);
    EXPECT_EQ(map->lastBrokenId, fluid);
  }
}

// NoBreak caps damage one below durability. Dirt at amount 5 stops at 1, so a single normal hit
// breaks it later. Adamantite stops at 249, and lastBrokenId is left as it was.
TEST_F(MapDigTest, NoBreakModeCracksButKeepsTheBlock) {
  map->setBlock(7, 70, kBlockDirt);
  EXPECT_EQ(map->dig(7, 70, 0, 5, DigMode::NoBreak), 1);
  EXPECT_EQ(map->getBlock(7, 70), kBlockDirt);
  EXPECT_EQ(map->getDamage(7, 70), 1);
  map->lastBrokenId = 0;
  map->setBlock(8, 70, kBlockAdamantite);
  EXPECT_EQ(map->dig(8, 70, 99, 999999, DigMode::NoBreak), 1);
  EXPECT_EQ(map->getDamage(8, 70), 249);
  EXPECT_EQ(map->lastBrokenId, 0);
  EXPECT_EQ(map->dig(7, 70, 0, 1), 2);
}

// newWorld walls columns 0 and 24 with bedrock. A forced dig there returns 1 but adds no damage
// and records nothing, even at power 1000. Every id from 1 to 25 whose kind is above zero, other
// than bedrock, breaks.
TEST_F(MapDigTest, ForcedBreakRemovesAllButBedrock) {
  map->newWorld();
  const uint8_t before = map->getBlock(0, 33);
  ASSERT_EQ(before, bedrockId);
  EXPECT_EQ(map->dig(0, 33, 99, 999999), 1);
  EXPECT_EQ(map->getBlock(0, 33), bedrockId);
  EXPECT_EQ(map->getDamage(0, 33), 0);
  // Even a power no tool reaches neither cracks bedrock nor reports it broken.
  map->lastBrokenId = 0;
  EXPECT_EQ(map->dig(24, 33, 1000, 999999), 1);
  EXPECT_EQ(map->getBlock(24, 33), bedrockId);
  EXPECT_EQ(map->getDamage(24, 33), 0);
  EXPECT_EQ(map->lastBrokenId, 0);
  for (int id = 1; id <= 25; ++id) {
    if (id == bedrockId || map->blockType(id).kind <= 0) continue;
    map->setBlock(5, 33, static_cast<uint8_t>(id));
    EXPECT_EQ(map->dig(5, 33, 99, 999999), 2) << id;
    EXPECT_EQ(map->lastBrokenId, id);
  }
}

// Row -1 and columns -1 and 25 lie outside and return 0 without touching the wall cells at columns
// 0 and 24. A negative amount still counts as a hit but leaves damage at 0.
TEST_F(MapDigTest, OutsideTheShaftNothingHappens) {
  map->setBlock(3, 0, kBlockStone);
  map->setBlock(24, 10, kBlockStone);
  map->setBlock(0, 10, kBlockStone);
  EXPECT_EQ(map->dig(3, -1, 99, 999999), 0);
  EXPECT_EQ(map->dig(25, 10, 99, 999999), 0);
  EXPECT_EQ(map->dig(-1, 10, 99, 999999), 0);
  EXPECT_EQ(map->getBlock(24, 10), kBlockStone);
  EXPECT_EQ(map->getBlock(0, 10), kBlockStone);
  // Negative amounts never make damage wrap around.
  map->setBlock(4, 10, kBlockStone);
  EXPECT_EQ(map->dig(4, 10, 0, -3), 1);
  EXPECT_EQ(map->getDamage(4, 10), 0);
}

// Pixels map to cells by floor division by 32. 64.0 gives column 2, while -0.1 gives row -1 rather
// than 0, so that dig is outside and returns 0. The centre then breaks the dirt already hit once.
TEST(MapDigAtTest, DigAtGoesThroughTheDigSlotByFloorDivision) {
  auto map = std::make_unique<RecordingMap>();
  map->setupTable();
  map->clearWorld();
  map->setBlock(2, 0, kBlockDirt);
  EXPECT_EQ(map->digAt(64.0, 0.0, 0, 1), 1);
  EXPECT_EQ(map->lastX, 2);
  EXPECT_EQ(map->lastY, 0);
  EXPECT_EQ(map->digAt(95.9, -0.1, 0, 1), 0);
  EXPECT_EQ(map->lastY, -1);
  const PixelPoint c = CMap::cellCentre(2, 0);
  EXPECT_EQ(map->digAt(c.x, c.y, 0, 1), 2);
  EXPECT_EQ(map->lastMode, DigMode::Normal);
  map->setBlock(3, 0, kBlockWater);
  EXPECT_EQ(map->digAt(3 * 32.0, 0.0, 0, 4, DigMode::Explosion), 2) << "the mode reaches the dig";
  EXPECT_EQ(map->lastMode, DigMode::Explosion);
}

namespace {

// The flood as a plain recursion, to hold the iterative one to the same result.
void referenceSpread(CMap& map, int x, int y, int level) {
  // Any non-air cell costs one extra level to enter.
  auto s = [&](int cx, int cy) { return map.getBlock(cx, cy) != 0 ? 1 : 0; };
  // The loop replaces the upward recursion. Each pass lights the cell, recurses right, left and
  // down, then moves up with the reduced level. It stops at level 0, above row 0, outside the
  // columns, or at a cell already as bright, so light never lowers.
  while (level > 0 && y >= 0 && x >= 0 && x <= map.width - 1 && map.getLight(x, y) < level) {
    map.setLight(x, y, static_cast<uint8_t>(level));
    referenceSpread(map, x + 1, y, level - 1 - s(x + 1, y));
    referenceSpread(map, x - 1, y, level - 1 - s(x - 1, y));
    referenceSpread(map, x, y + 1, level - 1 - s(x, y + 1));
    level = level - 1 - s(x, y - 1);
    y = y - 1;
  }
}

}  // namespace

// Level 3 in air: 3 at the source, 2 one step away, 1 two steps away in any mix of directions, 0
// beyond.
TEST_F(MapDigTest, LightInOpenAir) {
  map->spreadLight(5, 100, 3);
  EXPECT_EQ(map->getLight(5, 100), 3);
  for (auto [x, y] : {std::pair{4, 100}, {6, 100}, {5, 99}, {5, 101}})
    EXPECT_EQ(map->getLight(x, y), 2);
  for (auto [x, y] : {std::pair{3, 100}, {7, 100}, {5, 98}, {5, 102}, {4, 99}, {6, 101}})
    EXPECT_EQ(map->getLight(x, y), 1);
  EXPECT_EQ(map->getLight(2, 100), 0);
  EXPECT_EQ(map->getLight(5, 103), 0);
  EXPECT_EQ(map->getLight(4, 98), 0);
}

// Entering stone from level 3 costs 1 + 1, leaving it at 1 and its far neighbour at 0. The cell
// below the stone gets 1 by way of (5,101).
TEST_F(MapDigTest, LightThroughASolidNeighbour) {
  map->setBlock(6, 100, kBlockStone);
  map->spreadLight(5, 100, 3);
  EXPECT_EQ(map->getLight(6, 100), 1);
  EXPECT_EQ(map->getLight(7, 100), 0);
  EXPECT_EQ(map->getLight(6, 101), 1);  // reached around it through air
  EXPECT_EQ(map->getLight(4, 100), 2);
}

// A flood of 8 at (6,100) meets the 9 already there, so nothing changes. At the surface, row -1
// reads 127, a level-0 flood does nothing, and a flood from column 30 leaves column 24 dark.
TEST_F(MapDigTest, LightNeverLowersAndStopsAtTheShaft) {
  map->spreadLight(5, 100, 10);
  std::vector<uint8_t> before;
  for (int y = 85; y <= 115; ++y)
    for (int x = 0; x < 25; ++x) before.push_back(map->getLight(x, y));
  map->spreadLight(5, 100, 4);
  map->spreadLight(6, 100, 8);
  size_t i = 0;
  for (int y = 85; y <= 115; ++y)
    for (int x = 0; x < 25; ++x) EXPECT_EQ(map->getLight(x, y), before[i++]) << x << "," << y;
  // Near the surface the flood stops at row 0 and at the columns.
  map->spreadLight(0, 0, 5);
  EXPECT_EQ(map->getLight(0, 0), 5);
  EXPECT_EQ(map->getLight(0, -1), 127);
  map->spreadLight(0, 0, 0);
  map->spreadLight(30, 5, 9);
  EXPECT_EQ(map->getLight(24, 5), 0);
}

// The fixed seed makes the half-stone rock and the forty floods the same on every run. Both maps
// start identical and must end identical cell by cell.
TEST(MapLightTest, MatchesTheRecursiveFloodOnRandomRock) {
  auto map = std::make_unique<CMap>();
  auto reference = std::make_unique<CMap>();
  for (auto* m : {map.get(), reference.get()}) {
    m->setupTable();
    m->clearWorld();
  }
  seedRandom(99);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 25; ++x) {
      const uint8_t id = randomInt(2) == 0 ? kBlockStone : kBlockAir;
      map->setBlock(x, y, id);
      reference->setBlock(x, y, id);
    }
  }
  for (int flood = 0; flood < 40; ++flood) {
    const int x = randomInt(24);
    const int y = randomInt(59);
    const int level = randomInt(16);
    map->spreadLight(x, y, level);
    referenceSpread(*reference, x, y, level);
  }
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 25; ++x)
      ASSERT_EQ(map->getLight(x, y), reference->getLight(x, y)) << x << "," << y;
}

// A huge level is clamped to 255 and falls by one per row of air, leaving 15 at 240 rows below.
// 127 from row 5 reaches row 0 with 122.
TEST_F(MapDigTest, TheBrightestFloodDoesNotOverflowAnything) {
  map->spreadLight(12, 500, 100000);
  EXPECT_EQ(map->getLight(12, 500), 255);
  EXPECT_EQ(map->getLight(12, 500 + 240), 255 - 240);
  map->spreadLight(12, 5, 127);  // reaches the surface and stops there
  EXPECT_EQ(map->getLight(12, 0), 127 - 5);
}
