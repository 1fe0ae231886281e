// Bombs: the 89-cell disc, its strength from centre to rim, what a wooden-pick blast removes,
// the bomb button's rules.
#include <gtest/gtest.h>

#include "client/game/objects/dup_anim.hpp"
#include "client/game/objects/player.hpp"
#include "objects_fixture.hpp"

namespace {

class BombsTest : public ObjectsTest {
 protected:
  // The bomber's cell. The filled block 1…23 × 5…25 reaches 11 cells past it in x and 10 in y, so
  // the whole disc lands on filled cells.
  static constexpr int kCx = 12, kCy = 15;

  CPlayer& bomberAtCentre() {
    CPlayer& p = game.player(0);
    p.joined = true;
    p.invulnerable = 0;
    // Pixel centre of the cell, with 32-pixel cells: 12 × 32 + 16 = 400 and 15 × 32 + 16 = 496.
    p.x = kCx * 32 + 16;
    p.y = kCy * 32 + 16;
    p.bombs = 1;
    return p;
  }
};

}  // namespace

TEST_F(BombsTest, DiscOf89CellsAroundTheBomber) {
  fill(1, 5, 23, 25, kBlockDirt);
  CPlayer& p = bomberAtCentre();
  p.blast();
  int removed = 0;
  for (int y = 5; y <= 25; ++y)
    for (int x = 1; x <= 23; ++x) removed += map->getBlock(x, y) == kBlockAir;
  // The 89 cells are exactly those with dx² + dy² ≤ 26: 81 lie within 25, and (±1, ±5) and (±5,
  // ±1) add 8. The next test shows (5, 1) at 26 is hit while (5, 2) at 29 is not.
  EXPECT_EQ(removed, 89);
  EXPECT_EQ(p.bombs, 0);
  EXPECT_GE(map->getLight(kCx, kCy), 14);
  EXPECT_DOUBLE_EQ(p.hp, 100.0) << "bombs hurt nobody";
  ASSERT_FALSE(game.particles.pending().empty());
  // The blast's first pending particle must be the explosion animation, enlarged and tied to no
  // object.
  auto* anim = dynamic_cast<CDupAnim*>(game.particles.pending().front());
  ASSERT_NE(anim, nullptr);
  EXPECT_DOUBLE_EQ(anim->scale, 1.25);
  EXPECT_EQ(anim->follow, nullptr);
}

TEST_F(BombsTest, StrengthFallsFromCentreToRim) {
  fill(1, 5, 23, 25, kBlockPlatinum);  // durability 35: nothing breaks, damage shows the amount
  bomberAtCentre().blast();
  struct Case {
    int dx, dy, damage;
  };
  // The damage steps down with squared distance. (3, 4), (-5, 0) and (4, -3), all at 25, take 6,
  // while (5, 1) at 26 takes 5.
  const Case cases[] = {{0, 0, 11}, {1, 0, 10}, {1, 1, 9},  {0, -2, 9}, {3, 4, 6},
                        {-5, 0, 6}, {5, 1, 5},  {4, -3, 6}, {5, 2, 0},  {4, 4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(map->getDamage(kCx + c.dx, kCy + c.dy), c.damage) << c.dx << "," << c.dy;
  }
}

TEST_F(BombsTest, WoodenPickBlastRemovesByMaterial) {
  struct Case {
    int dx, dy;
    uint8_t id;
    bool removed;
  };
  // Hard rock goes only where the strength is 11 or 10, at (0, 0) and (1, 0). Where it is 9 it
  // stays. Fluids, dirt and stone go even at the rim.
  const Case cases[] = {
      {0, 0, kBlockHardRock, true},   {1, 0, kBlockHardRock, true},  {1, 1, kBlockHardRock, false},
      {0, -2, kBlockHardRock, false}, {0, 1, kBlockObsidian, false}, {-1, 0, kBlockBedrock, false},
      {5, 0, kBlockWater, true},      {0, 5, kBlockLava, true},      {-5, 1, kBlockAcid, true},
      {-3, -4, kBlockDirt, true},     {4, 3, kBlockStone, true},     {-4, 2, kBlockPlutonic, false},
  };
  fill(1, 5, 23, 25, kBlockStone);
  // Set after the stone fill so each case cell overrides it.
  for (const Case& c : cases) map->setBlock(kCx + c.dx, kCy + c.dy, c.id);
  bomberAtCentre().blast();
  for (const Case& c : cases) {
    EXPECT_EQ(map->getBlock(kCx + c.dx, kCy + c.dy) == kBlockAir, c.removed)
        << int(c.id) << " at " << c.dx << "," << c.dy;
  }
  EXPECT_EQ(map->getDamage(kCx, kCy + 1), 0) << "obsidian is not even scratched";
}

TEST_F(BombsTest, FrenzyBlastsWithPowerSix) {
  // Here the centre takes 11, the same as in platinum, so the frenzy blast clears plutonic's
  // minimum.
  fill(1, 5, 23, 25, kBlockPlutonic);  // minPower 5
  CPlayer& p = bomberAtCentre();
  p.frenzy = 100;
  p.blast();
  EXPECT_EQ(map->getDamage(kCx, kCy), 11);
}

TEST_F(BombsTest, ButtonNeedsABombAPressAndSixtyFramesBetween) {
  fill(1, 5, 23, 25, kBlockPlatinum);
  fill(kCx, kCy, kCx, kCy, kBlockAir);  // room to stand in
  CPlayer& p = bomberAtCentre();
  p.bombs = 0;
  // A frenzy keeps the health drain off, as the damage tests show.
  p.frenzy = 10000;
  map->scrollLine = 1000;
  hold(kActionBomb);
  step();
  EXPECT_EQ(map->getDamage(kCx, kCy), 0) << "no bomb, no blast";
  EXPECT_TRUE(game.particles.pending().empty());
  release(kActionBomb);

  p.bombs = 2;
  hold(kActionBomb);
  step();
  EXPECT_EQ(p.bombs, 1);
  step(5);  // holding does not set off another
  release(kActionBomb);
  // The first press came on frame 1. After 1 + 5 + 24 frames, the second press lands on frame 31.
  step(24);
  hold(kActionBomb);  // 30 frames after the first
  step();
  EXPECT_EQ(p.bombs, 1) << "the cooldown is still running";
  release(kActionBomb);
  step(30);
  hold(kActionBomb);
  // This press lands on frame 62, 61 frames after the first, and spends the second bomb.
  step();
  EXPECT_EQ(p.bombs, 0);
}
