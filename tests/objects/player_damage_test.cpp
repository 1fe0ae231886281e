// Damage and the survival rules: the minimum hit, difficulty, lava and acid rhythm, what
// invulnerability and a frenzy stop.
#include <gtest/gtest.h>

#include <vector>

#include "client/game/objects/player.hpp"
#include "client/game/objects/pop_damage.hpp"
#include "objects_fixture.hpp"

namespace {

class PlayerDamageTest : public ObjectsTest {
 protected:
  // A miner standing in a pool of the given fluid, with health to spare.
  CPlayer& bather(uint8_t fluid) {
    fill(1, 5, 23, 8, kBlockStone);
    fill(1, 3, 23, 4, fluid);
    map->scrollLine = 1000;
    CPlayer& p = standingMiner(5);
    p.hp = p.maxHp = 1000;
    return p;
  }
  // Frames (1-based) in which the miner lost health, over n frames.
  std::vector<int> hurtFrames(CPlayer& p, int n) {
    std::vector<int> frames;
    for (int f = 1; f <= n; ++f) {
      double before = p.hp;
      step();
      if (p.hp < before) frames.push_back(f);
    }
    return frames;
  }
};

}  // namespace

TEST_F(PlayerDamageTest, EveryHitCostsAtLeastOne) {
  CPlayer& p = standingMiner();
  p.defense = 5;
  EXPECT_DOUBLE_EQ(p.takeDamage(3, 0, 0, ""), 1.0);
  EXPECT_DOUBLE_EQ(p.hp, 99.0);
  ASSERT_EQ(game.popups.size(), 1u);
  EXPECT_EQ(game.popups.front()->text(), "1");
}

TEST_F(PlayerDamageTest, EasyLavaAndAcidRhythm) {
  struct Case {
    uint8_t fluid;
    double hit;
    std::vector<int> frames;
  };
  const Case cases[] = {
      {kBlockLava, 110 * 0.7 - 2, {1, 11, 21, 31}},
      {kBlockAcid, 38 * 0.7 - 2, {1, 31}},
  };
  for (const Case& c : cases) {
    map->difficulty = 0;
    CPlayer& p = bather(c.fluid);
    p.frenzy = 1000;  // no drain: only the fluid hurts
    p.hazardCooldown = 0;
    EXPECT_EQ(hurtFrames(p, 35), c.frames) << int(c.fluid);
    EXPECT_NEAR(1000 - p.hp, c.hit * static_cast<double>(c.frames.size()), 1e-9);
  }
}

TEST_F(PlayerDamageTest, InvulnerabilityStopsDamageDrainAndHazards) {
  CPlayer& p = bather(kBlockLava);
  p.invulnerable = 120;
  camY = 2000;  // far below the miner: the scroll rule would bite
  EXPECT_TRUE(hurtFrames(p, 100).empty());
  EXPECT_DOUBLE_EQ(p.takeDamage(50, 0, 0, ""), 0.0);
}

TEST_F(PlayerDamageTest, FrenzyStopsDrainAndScrollRuleButNotHazards) {
  fill(1, 5, 23, 8, kBlockStone);
  map->scrollLine = 1000;
  CPlayer& p = standingMiner(5);
  camY = 2000;
  p.frenzy = 100;
  EXPECT_TRUE(hurtFrames(p, 50).empty());

  p.frenzy = 0;
  camY = -480;
  const double before = p.hp;
  step();
  EXPECT_NEAR(before - p.hp, 1.0 * (1 + (p.y / 32) / 200) / 60, 1e-12) << "the drain of one frame";

  camY = p.y + 96;  // 96 px above the view's top: 96 × 5 / 1920 more
  const double before2 = p.hp;
  step();
  EXPECT_NEAR(before2 - p.hp, 1.0 * (1 + (p.y / 32) / 200) / 60 + 96.0 * 5 / 1920, 1e-12);

  CPlayer& swimmer = bather(kBlockLava);
  swimmer.frenzy = 100;
  EXPECT_FALSE(hurtFrames(swimmer, 2).empty());
}

// A miner defeated mid-swing keeps its timers while its body lies there (the body update does
// not count them down); the reset of the next game must not carry the frozen swing over.
TEST_F(PlayerDamageTest, DefeatedMidSwingShowsNoSwingAfterReset) {
  fill(1, 5, 23, 12, kBlockStone);
  CPlayer& p = standingMiner();
  p.invulnerable = 100000;
  hold(kActionDig);
  step(3);
  release(kActionDig);
  p.invulnerable = 0;
  p.hp = 0.5;
  p.takeDamage(10, 0, 0, "x");
  step();
  ASSERT_TRUE(p.defeated);
  const double swing = p.timers[kSwingTimer];
  ASSERT_GT(swing, 0.0);
  step(30);
  EXPECT_EQ(p.timers[kSwingTimer], swing) << "the body's swing is frozen";

  p.reset();
  for (int t : {kDigCooldown, kBombCooldown, kSwingTimer, kSwingLength}) EXPECT_EQ(p.timers[t], 0.0) << t;
}
