// The pickaxe: hit rhythm by tier and frenzy, power against minPower, the drop into a short shaft.
#include <gtest/gtest.h>

#include <vector>

#include "client/app/client_app.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/game/objects/player.hpp"
#include "objects_fixture.hpp"
#include "world/miner_rules.hpp"

namespace {

class PlayerDigTest : public ObjectsTest {
 protected:
  // Frames (1-based) in which the miner's pickaxe hit something, over n frames of held Dig.
  std::vector<int> hitFrames(CPlayer& p, int n) {
    std::vector<int> frames;
    hold(kActionDig);
    for (int f = 1; f <= n; ++f) {
      double before = p.timers[kDigCooldown];
      step();
      if (p.timers[kDigCooldown] > before) frames.push_back(f);
    }
    return frames;
  }
};

}  // namespace

TEST_F(PlayerDigTest, TierTableRows) {
  EXPECT_STREQ(tierRow(0).name, "木");
  EXPECT_EQ(tierRow(12).expToReach, 1440);
  EXPECT_DOUBLE_EQ(tierRow(9).digDelay, 4.5);
  EXPECT_EQ(tierRow(13).expToReach, kUnreachableExp);
  EXPECT_EQ(tierRow(19).maxHp, 99990);
  EXPECT_EQ(&tierRow(25), &tierRow(19)) << "a tier beyond the table reads as its last row";
  EXPECT_EQ(&tierRow(-3), &tierRow(0));
  // The server bounds a blast by the same pickaxe rows.
  for (int t = 0; t <= kTopPickTier; ++t) {
    EXPECT_EQ(kPickDigAmount[static_cast<size_t>(t)], tierRow(t).digAmount) << t;
    if (t > 0) {
      EXPECT_EQ(kPickExpToReach[static_cast<size_t>(t)], tierRow(t).expToReach) << t;
    }
  }
  EXPECT_GE(tierRow(kTopPickTier + 1).expToReach, kUnreachableExp);
}

TEST_F(PlayerDigTest, WoodenPickBreaksStoneOnTheFourthHitFortyTwoFramesLater) {
  fill(1, 5, 23, 12, kBlockStone);
  CPlayer& p = standingMiner();
  p.frenzy = 0;
  p.invulnerable = 100000;  // no drain in the way
  std::vector<int> hits = hitFrames(p, 43);
  EXPECT_EQ(hits, std::vector<int>({1, 15, 29, 43}));
  EXPECT_EQ(map->getBlock(6, 5), kBlockAir);
  EXPECT_GT(p.vy, 4.0) << "solid ground under the new hole: the miner drops into it";
}

TEST_F(PlayerDigTest, FrenzyAddsPowerAndHitsEveryTenFrames) {
  fill(1, 5, 23, 12, kBlockHardRock);
  CPlayer& p = standingMiner();
  p.invulnerable = 100000;
  p.frenzy = 1000;
  EXPECT_EQ(p.digPower(), 3);
  std::vector<int> hits = hitFrames(p, 31);
  EXPECT_EQ(hits, std::vector<int>({1, 11, 21, 31}));
  EXPECT_EQ(map->getDamage(6, 5), 4) << "power 3 reaches hard rock's minPower";
  EXPECT_NEAR(p.timers[kSwingLength], 14 / 1.5, 1e-9);
}

TEST_F(PlayerDigTest, TooWeakPickStillCostsTheDelayButMakesNoProgress) {
  fill(1, 5, 23, 12, kBlockHardRock);
  CPlayer& p = standingMiner();
  p.invulnerable = 100000;
  std::vector<int> hits = hitFrames(p, 29);
  EXPECT_EQ(hits, std::vector<int>({1, 15, 29}));
  EXPECT_EQ(map->getDamage(6, 5), 0);
}

TEST_F(PlayerDigTest, AimingAtAirSwingsWithoutCooldown) {
  fill(1, 5, 23, 12, kBlockStone);
  CPlayer& p = standingMiner();
  p.invulnerable = 100000;
  hold(kActionUp);
  std::vector<int> hits = hitFrames(p, 20);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(p.aim, kAimUp);
  EXPECT_GT(p.timers[kSwingTimer], 0.0) << "the swing animates anyway";
}

TEST_F(PlayerDigTest, BreakOverADeepShaftDoesNotDrop) {
  fill(1, 5, 23, 5, kBlockDirt);  // one layer of dirt over a deep void
  CPlayer& p = standingMiner();
  p.onGround = true;
  p.timers = {};
  map->setDamage(6, 5, 1);
  EXPECT_EQ(p.dig(p.x, p.y + 32), kBlockDirt);
  EXPECT_DOUBLE_EQ(p.vy, 0.0);
  EXPECT_DOUBLE_EQ(p.timers[kDigCooldown], 14.0);
  EXPECT_EQ(p.maxDepthRow, 4) << "a break records the miner's own depth";
}

TEST_F(PlayerDigTest, DigTargetFollowsTheAim) {
  CPlayer& p = game.player(0);
  p.x = 100;
  p.y = 200;
  struct Case {
    int aim;
    double x, y;
  };
  for (const Case& c :
       {Case{kAimRight, 132, 200}, Case{kAimUp, 100, 168}, Case{kAimLeft, 68, 200}, Case{kAimDown, 100, 232}}) {
    p.aim = c.aim;
    EXPECT_DOUBLE_EQ(p.digTarget().x, c.x);
    EXPECT_DOUBLE_EQ(p.digTarget().y, c.y);
  }
}

// Walk to a wall, dig it out sideways while still pressing on, let go: the miner comes to rest a
// few pixels into the opened cell, straddling two columns. Digging down then opens the cell under
// its centre while it still stands on the neighbour's edge; it must slide over the hole and keep
// going down instead of swinging at air.
TEST_F(PlayerDigTest, DiggingDownFromTheNeighboursEdgeSlidesOverTheHole) {
  fill(1, 5, 23, 12, kBlockDirt);
  map->setBlock(9, 4, kBlockDirt);  // a wall at the miner's height
  CPlayer& p = standingMiner();
  p.invulnerable = 100000;
  step(2);

  hold(kActionRight);
  hold(kActionDig);
  int frames = 0;
  while (map->getBlock(9, 4) != kBlockAir && frames++ < 400) step();
  ASSERT_EQ(map->getBlock(9, 4), kBlockAir) << "the side dig opened the wall";
  release(kActionDig);
  release(kActionRight);
  step(30);
  ASSERT_NE(CMap::pixelToCell(p.x - 10), CMap::pixelToCell(p.x + 10)) << "the miner straddles two columns: x " << p.x;
  ASSERT_TRUE(p.onGround);
  const int startRow = CMap::pixelToCell(p.y);
  const int holeColumn = CMap::pixelToCell(p.x);

  hold(kActionDown);
  hold(kActionDig);
  step(300);
  EXPECT_GE(CMap::pixelToCell(p.y), startRow + 3) << "the miner keeps digging down";
  EXPECT_EQ(CMap::pixelToCell(p.x), holeColumn) << "it went down the hole it dug";
  EXPECT_EQ(map->getBlock(holeColumn + 1, 5), kBlockDirt) << "the neighbour's edge was never dug";
}

TEST_F(PlayerDigTest, TheSlideOnlyHelpsADigDownFromTheEdge) {
  struct Case {
    const char* what;
    double offset;  // from the column's centre
    bool sideways;  // Right held as well
    bool slides;
  } cases[] = {
      {"standing on the edge", 9, false, true},           {"standing on the left edge", -9, false, true},
      {"walking while digging down", 9, true, false},     {"centred over the hole", 0, false, false},
      {"box already inside the column", 5, false, false},
  };
  for (const Case& c : cases) {
    fill(1, 5, 23, 12, kBlockDirt);
    CPlayer& p = standingMiner();
    p.invulnerable = 100000;
    p.x = 6 * 32 + 16 + c.offset;
    p.vx = 0;
    map->setBlock(6, 5, kBlockAir);  // the hole under the centre is already open
    step();
    ASSERT_TRUE(p.onGround || c.offset == 0 || c.offset == 5) << c.what;
    held.clear();
    client->input().keyCounts.fill(0);
    hold(kActionDown);
    hold(kActionDig);
    if (c.sideways) hold(kActionRight);
    const double before = p.x;
    step();
    const double slid = std::abs(p.x - before - p.vx);
    EXPECT_EQ(slid > 0.5, c.slides) << c.what << ": moved " << p.x - before;
    held.clear();
    client->input().keyCounts.fill(0);
  }
}
