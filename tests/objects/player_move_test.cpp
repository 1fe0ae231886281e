// The miner's movement: standing, jumping, landing, the grid collision, swimming, falling out.
#include <gtest/gtest.h>

#include <cmath>

#include "client/game/objects/player.hpp"
#include "objects_fixture.hpp"

namespace {
using PlayerMoveTest = ObjectsTest;
}

TEST_F(PlayerMoveTest, StandingStillKeepsOnGroundEveryFrame) {
  fill(1, 5, 23, 8, kBlockStone);
  CPlayer& p = standingMiner();
  p.frenzy = 1000;  // no drain
  for (int i = 0; i < 30; ++i) {
    step();
    ASSERT_TRUE(p.onGround) << "frame " << i;
    ASSERT_DOUBLE_EQ(p.y, 146.0);
    ASSERT_DOUBLE_EQ(p.vy, 0.0);
  }
}

TEST_F(PlayerMoveTest, JumpNeedsAFreshPress) {
  fill(1, 5, 23, 8, kBlockStone);
  CPlayer& p = standingMiner();
  step();  // on the ground
  hold(kActionJump);
  step();
  EXPECT_DOUBLE_EQ(p.vy, -6.2) << "the jump replaces the gravity of this frame";
  EXPECT_NEAR(p.y, 146.0 - 6.2, 1e-9);
  int jumps = 0;
  for (int i = 0; i < 120; ++i) {
    step();
    if (p.vy == -6.2) ++jumps;
  }
  EXPECT_EQ(jumps, 0) << "holding jump does not jump again";
  EXPECT_TRUE(p.onGround);
  release(kActionJump);
  step();
  hold(kActionJump);
  step();
  EXPECT_DOUBLE_EQ(p.vy, -6.2);
}

TEST_F(PlayerMoveTest, LandingDamageBySpeedAndDifficulty) {
  struct Case {
    double vyBefore;
    int difficulty;
    double lost;
  };
  const Case cases[] = {
      {11.9, 1, 0.0},           {12.0, 1, 5.5 - 2},  // (12 − 11)² × 5.5, less the defense of 2
      {12.5, 1, 12.375 - 2},    {13.0, 1, 22.0 - 2}, {12.0, 2, 5.5 * 1.5 - 2},  // Hard
      {12.0, 0, 5.5 * 0.7 - 2},                                                 // Easy
  };
  for (const Case& c : cases) {
    fill(1, 5, 23, 8, kBlockStone);
    map->difficulty = c.difficulty;
    CPlayer& p = standingMiner();
    p.frenzy = 1000;  // no drain
    p.hp = 100;
    p.y = 146.0 - c.vyBefore;  // lands in this update
    p.vy = c.vyBefore;
    p.onGround = false;
    step();
    EXPECT_TRUE(p.onGround);
    EXPECT_NEAR(100 - p.hp, c.lost, 1e-9) << c.vyBefore << " on " << c.difficulty;
    if (c.lost > 0) EXPECT_DOUBLE_EQ(p.vy, 0.0) << "a hard landing stops the fall";
  }
}

TEST_F(PlayerMoveTest, DiagonalMoveIntoACornerStopsBothAxes) {
  struct Case {
    double vx, vy;
    bool ground, ceiling, left, right;
  };
  // Floor on row 5 and walls at columns 4 and 10 over rows 2…5, a ceiling on row 1.
  const Case cases[] = {
      {3.0, 3.0, true, false, false, true},
      {-3.0, -3.0, false, true, true, false},
  };
  fill(1, 5, 23, 5, kBlockStone);
  fill(4, 1, 4, 5, kBlockStone);
  fill(10, 1, 10, 5, kBlockStone);
  fill(5, 1, 9, 1, kBlockStone);
  for (const Case& c : cases) {
    CPlayer& p = game.player(0);
    p.x = c.vx > 0 ? 320 - 11 - 1 : 160 + 11 + 1;
    p.y = c.vy > 0 ? 160 - 14 - 1 : 64 + 14 + 1;
    p.vx = c.vx;
    p.vy = c.vy;
    double rx, ry;
    p.collideWithGrid(rx, ry);
    EXPECT_DOUBLE_EQ(rx, c.vx > 0 ? 1.0 : -1.0);
    EXPECT_DOUBLE_EQ(ry, c.vy > 0 ? 1.0 : -1.0);
    EXPECT_EQ(p.onGround, c.ground);
    EXPECT_EQ(p.hitCeiling, c.ceiling);
    EXPECT_EQ(p.hitLeft, c.left);
    EXPECT_EQ(p.hitRight, c.right);
  }
}

TEST_F(PlayerMoveTest, SwimmingSettlesAndLeapsOutAtTheSurface) {
  fill(1, 3, 23, 30, kBlockWater);
  fill(1, 31, 23, 33, kBlockStone);
  CPlayer& p = standingMiner(31);
  p.frenzy = 10000;
  map->scrollLine = 1000;  // keep the view below the pool
  hold(kActionJump);
  step(120);
  EXPECT_GT(p.fluidFrames, 100);
  EXPECT_NEAR(p.vy, -1.967, 0.01) << "rising speed with a held jump";

  bool leapt = false;
  for (int i = 0; i < 600 && !leapt; ++i) {
    bool inWater = p.fluidFrames > 0;
    step();
    if (inWater && p.vy == -5.2) leapt = true;
  }
  EXPECT_TRUE(leapt);
  EXPECT_LT(p.y, 3 * 32 + 8);
}

TEST_F(PlayerMoveTest, SlowSplashIsSilentAndDustless) {
  fill(1, 5, 23, 8, kBlockWater);
  CPlayer& p = standingMiner(9);
  p.fluidId = kBlockWater;
  p.vx = 2.0;
  p.vy = 2.0;  // speed 2.83: no splash
  p.splash();
  EXPECT_TRUE(game.particles.pending().empty());
  p.vy = 5.0;  // speed 5.39: a splash of 5 specks
  p.splash();
  EXPECT_EQ(game.particles.pending().size(), 5u);
}

TEST_F(PlayerMoveTest, FallOutCostsDepthDamageThenSetsDownOnAFoothold) {
  // A shaft with no floor; the safe point hangs over air at column 6, row 4.
  CPlayer& p = standingMiner(5);
  p.frenzy = 10000;
  p.safeX = 6 * 32 + 16;
  p.safeY = 4 * 32 + 16;
  p.y = 240;  // falls out once below the scroll line (−480) + 712 = 232
  p.vy = 4;
  map->scrollLine = -480;
  step();
  const double expected = 40 + p.safeY / 1280 - 2;
  EXPECT_NEAR(100 - p.hp, expected, 1e-9);
  ASSERT_EQ(p.fallFrames, 1);

  step(59);
  EXPECT_EQ(p.fallFrames, 60) << "still dropping";
  step();
  EXPECT_EQ(p.fallFrames, 0);
  EXPECT_DOUBLE_EQ(p.x, 6 * 32 + 16);
  EXPECT_DOUBLE_EQ(p.y, 4 * 32 + 16);
  EXPECT_DOUBLE_EQ(p.vy, 0.0);
  EXPECT_EQ(p.nameBounce, 180);
  EXPECT_EQ(map->getBlock(6, 5), footholdId);
}

TEST_F(PlayerMoveTest, SetDownOverSolidGroundPlacesNoFoothold) {
  fill(1, 5, 23, 5, kBlockDirt);
  CPlayer& p = game.player(0);
  p.setDown(100, 140, false);
  EXPECT_DOUBLE_EQ(p.x, 3 * 32 + 16);
  EXPECT_DOUBLE_EQ(p.y, 4 * 32 + 16);
  EXPECT_EQ(map->getBlock(3, 5), kBlockDirt);
}

// Above the first row the sky is open at the sides, so only the shaft's own width holds a miner
// walking on the grass.
TEST_F(PlayerMoveTest, AMinerOnTheSurfaceStaysInsideTheShaft) {
  fill(0, 0, 24, 3, kBlockDirt);
  for (int direction : {kActionLeft, kActionRight}) {
    CPlayer& p = standingMiner(0);
    p.x = direction == kActionLeft ? 40 : 760;
    hold(direction);
    step(120);
    EXPECT_GE(p.x, 11.0);
    EXPECT_LE(p.x, 25 * 32 - 11.0);
    EXPECT_TRUE(p.onGround);
    EXPECT_EQ(p.vx, 0.0) << "stopped at the side like at a wall";
    release(direction);
  }
}
