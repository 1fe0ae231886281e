// Short-lived effects: pop-up merging and looks, animation length and fading, mine dust bursts.
#include <gtest/gtest.h>

#include <cmath>

#include "client/game/objects/dup_anim.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/pop_damage.hpp"
#include "client/game/world/mine_dust.hpp"
#include "objects_fixture.hpp"
#include "platform/draw.hpp"

namespace {

using EffectsTest = ObjectsTest;

// Keeps only the mine dust among pending particles. The dynamic_cast skips anything else, such as
// animations.
std::vector<CMineDust*> pendingDust(const Game& game) {
  std::vector<CMineDust*> out;
  for (CObject* o : game.particles.pending()) {
    if (auto* d = dynamic_cast<CMineDust*>(o)) out.push_back(d);
  }
  return out;
}

}  // namespace

TEST_F(EffectsTest, HitsWithinFifteenFramesGrowOneNumber) {
  CPlayer& p = game.player(0);
  p.x = 100;
  p.y = 200;
  spawnPopup(&p, 5, kPopDamage);
  game.updateObjects();
  CPopDamage* first = game.popups.front();
  step(4);
  p.x = 140;
  // Four frames after the first hit, this hit merges into the same pop-up. It moves the pop-up to
  // the player's new x and restarts its age.
  spawnPopup(&p, 5, kPopDamage);
  EXPECT_DOUBLE_EQ(first->x, 140) << "the number restarts from the player";
  EXPECT_EQ(first->age, 0);
  step(15);
  // Fifteen frames after the last hit it still merges, so the one number reads 5 + 5 + 5 = 15, in
  // red.
  spawnPopup(&p, 5, kPopDamage);
  ASSERT_EQ(game.popups.size(), 1u);
  EXPECT_EQ(first->text(), "15");
  CPopDamage::Look look = first->look();
  EXPECT_EQ(look.r, 250);
  EXPECT_EQ(look.g, 10);

  // The pop-up only starts dying on its 62nd update after the last hit. Three more updates take it
  // out of the registry.
  step(61);
  EXPECT_EQ(first->dying, 0) << "drifts for 61 updates after the last hit";
  step();
  EXPECT_NE(first->dying, 0);
  step(3);
  EXPECT_TRUE(game.popups.empty()) << "a deleted pop-up has left the registry";

  // Sixteen frames apart the numbers stay separate.
  spawnPopup(&p, 5, kPopDamage);
  step(17);
  // This hit comes 17 updates after the previous one, too late to merge, so a second pop-up
  // appears.
  spawnPopup(&p, 5, kPopDamage);
  EXPECT_EQ(game.popups.size(), 2u);
}

TEST_F(EffectsTest, HealAndHitShareOneGreenNumber) {
  CPlayer& p = game.player(0);
  spawnPopup(&p, -50, kPopDamage);
  // The heal of −50 and the hit of 20 sum to −30. The pop-up shows it as "30" and turns green
  // because the total is a heal.
  spawnPopup(&p, 20, kPopDamage);
  spawnPopup(&p, 7, kPopExp);  // another kind keeps its own
  ASSERT_EQ(game.popups.size(), 2u);
  CPopDamage* heal = game.popups.front();
  EXPECT_EQ(heal->text(), "30");
  EXPECT_EQ(heal->look().g, 250);
  EXPECT_EQ(heal->look().r, 10);
  EXPECT_EQ(game.popups.back()->text(), "+ 7");
}

TEST_F(EffectsTest, PopupTextsAndScales) {
  CPlayer& p = game.player(0);
  struct Case {
    int kind;
    double value;
    const char* text;
    double scale;
  };
  // Damage scale is 1 + value × 7 / 500, so 100 gives 2.4, and it stops at 8.0 from 500 up. A
  // value of 3.7 shows as "3", truncated.
  const Case cases[] = {
      {kPopDamage, 100, "100", 2.4},      {kPopDamage, 500, "500", 8.0},
      {kPopDamage, 2000, "2000", 8.0},    {kPopDamage, 3.7, "3", 1 + 3.7 * 7 / 500},
      {kPopBomb, 1, "Bomb Ready", 1.5},   {kPopBomb, 3, "Bomb + 3", 1.5},
      {kPopDiamond, 0, "DIAMOND!!", 1.5}, {kPopExp, 12, "+ 12", 1.0},
  };
  for (const Case& c : cases) {
    CPopDamage pop(game, c.value, &p, c.kind);
    EXPECT_EQ(pop.text(), c.text);
    EXPECT_NEAR(pop.look().scale, c.scale, 1e-12) << c.text;
  }
}

TEST_F(EffectsTest, ExplosionLastsTwentyEightUpdatesAndFadesOverTheSecondHalf) {
  auto* anim = new CDupAnim(game, "explosion01", 50, 60);
  game.particles.add(anim);
  int updates = 0;
  // The 100-update cap only ends the loop if the animation never dies.
  while (anim->dying == 0 && updates < 100) {
    game.updateObjects();
    if (anim->dying == 0) ++updates;
    if (updates == 14) EXPECT_EQ(anim->strength(), 255);
    // At update 21, seven of the fourteen fading updates have passed. The strength is about half,
    // 127.
    if (updates == 21) EXPECT_EQ(anim->strength(), 127);
  }
  EXPECT_EQ(updates, 28);
}

TEST_F(EffectsTest, FollowingAnimationLetsGoOfARetiredOwner) {
  auto* owner = new CParticle(game);
  owner->x = 10;
  game.particles.add(owner);
  game.updateObjects();
  CDupAnim* anim = spawnFollowingAnim(owner, "heal01", 10, 1, 4, 0.5, -32);
  owner->x = 30;
  retire(*owner);
  game.updateObjects();
  EXPECT_EQ(anim->follow, nullptr);
  // Once the owner is retired, the animation keeps the owner's last x, 30, and its own vertical
  // offset.
  EXPECT_DOUBLE_EQ(anim->x, 30);
  EXPECT_DOUBLE_EQ(anim->offsetY, -32);
}

TEST_F(EffectsTest, DustBurstsByDigResult) {
  struct Case {
    uint8_t id;
    int result;
    size_t count;
    int minSize, maxSize;
  };
  // A break (result 2) throws ten larger specks. Result 1 throws four, and a splash throws five.
  // Only a break may send them downwards.
  const Case cases[] = {
      {kBlockDirt, 2, 10, 8, 13},
      {kBlockStone, 1, 4, 6, 9},
      {kBlockWater, kDustSplash, 5, 6, 9},
  };
  for (const Case& c : cases) {
    game.particles.deleteAll();
    // Twenty rounds give the random sizes room to hit both ends of the range.
    for (int round = 0; round < 20; ++round) spawnMineDust(game, *map, 100, 100, c.id, c.result);
    std::vector<CMineDust*> specks = pendingDust(game);
    ASSERT_EQ(specks.size(), c.count * 20);
    const BlockColour& colour = map->blockType(c.id).colour;
    for (CMineDust* d : specks) {
      EXPECT_GE(d->size, c.minSize);
      EXPECT_LE(d->size, c.maxSize);
      EXPECT_EQ(d->red, colour.r);
      EXPECT_EQ(d->green, colour.g);
      EXPECT_EQ(d->blue, colour.b);
      EXPECT_DOUBLE_EQ(d->accelY, 0.2);
      EXPECT_EQ(d->lifetime, 60);
      if (c.result != 2) EXPECT_LE(d->vy, 0.0);
    }
  }

  game.particles.deleteAll();
  const int cells = 900;
  for (int i = 0; i < cells; ++i) spawnMineDust(game, *map, 100, 100, kBlockStone, 2, DigMode::Explosion);
  // In explosion mode each cell throws at most one speck, with about a one-in-three chance, so 900
  // cells give roughly 300, give or take 60.
  EXPECT_NEAR(static_cast<double>(pendingDust(game).size()), cells / 3.0, 60.0)
      << "a third, one speck at most per cell";
}

TEST_F(EffectsTest, DustShrinksAndFadesOverItsLife) {
  auto* d = new CMineDust(game, plat::rgb(144, 70, 21), 10, 0, 0);
  d->age = 30;
  // If the speck's size is the 10 passed in, 0.3125 means remaining() is 0.5 at age 30, half of
  // its 60-frame life. 0.5 × 255 floors to 127.
  EXPECT_DOUBLE_EQ(d->size * d->remaining() / 16, 0.3125);
  EXPECT_EQ(static_cast<int>(std::floor(d->remaining() * 255)), 127);
  d->age = 0;
  game.particles.add(d);
  // After 61 updates it is still alive. The 62nd marks it dying.
  step(61);
  EXPECT_EQ(d->dying, 0);
  step();
  EXPECT_NE(d->dying, 0) << "retires once its age passes 60";
}
