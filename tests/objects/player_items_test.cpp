// Ore credit and sharing, tier climbs, items, joining, revival and the end of a game.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/pop_damage.hpp"
#include "objects_fixture.hpp"

namespace {
using PlayerItemsTest = ObjectsTest;
}

TEST_F(PlayerItemsTest, BauxiteGivesThreePerOreAndTierOneAfterTheThird) {
  CPlayer& p = standingMiner();
  struct Step {
    int exp, tier;
  };
  for (Step s : {Step{3, 0}, Step{6, 0}, Step{0, 1}}) {
    p.creditOre(1, false);
    EXPECT_EQ(p.pickExp, s.exp);
    EXPECT_EQ(p.pickTier, s.tier);
  }
  EXPECT_EQ(p.armourExp, 0) << "nothing was left over for the armour";
}

TEST_F(PlayerItemsTest, PickaxeCreditByOreAndDifficulty) {
  struct Case {
    int difficulty, ore, pickTier;
    int exp, tier;  // after one credit
  };
  const Case cases[] = {
      {1, 2, 0, 15, 1},  // 6 + 2·3·(3 − 0) = 24: tier 1 with 15 left
      {0, 2, 0, 21, 1},  // Easy: 24 × 1.25 = 30
      {3, 2, 0, 10, 1},  // Expert: 24 × 0.8 = 19.2, whole points only
      {1, 4, 1, 12, 2},  // 12 + 2·3·(6 − 1) = 42: tier 2 with 12 left
  };
  for (const Case& c : cases) {
    CPlayer& p = game.player(0);
    p.reset();
    p.joined = true;
    map->difficulty = c.difficulty;
    p.pickTier = c.pickTier;
    p.creditOre(c.ore, false);
    EXPECT_EQ(p.pickTier, c.tier) << c.difficulty << "/" << c.ore;
    EXPECT_EQ(p.pickExp, c.exp) << c.difficulty << "/" << c.ore;
  }
}

TEST_F(PlayerItemsTest, PickaxeOreIsNotSharedButArmourOreAndHealingAre) {
  CPlayer& digger = standingMiner();
  CPlayer& other = game.player(1);  // waiting, not joined: half rate
  digger.creditOre(2, false);
  EXPECT_EQ(other.pickExp, 0);

  // The pickaxe has caught up with copper: it goes to the armour, 8 + 3·(2 − 0) = 14.
  digger.pickTier = 2;
  digger.hp = 60;
  digger.creditOre(2, false);
  EXPECT_EQ(digger.armourTier, 1);
  EXPECT_EQ(digger.armourExp, 5);
  EXPECT_DOUBLE_EQ(digger.maxHp, 110);
  EXPECT_DOUBLE_EQ(digger.defense, 5);
  EXPECT_DOUBLE_EQ(digger.hp, 80) << "the armour adds twice its extra health";
  // Shared: 2·2 + 2·2·(3 − 0) = 16, halved for a player who has not joined.
  EXPECT_EQ(other.pickExp, 8);
  EXPECT_EQ(other.pickTier, 0);

  // Both tiers ahead of the ore: it heals by 1.2 per level and still shares.
  digger.armourTier = 2;
  digger.hp = 50;
  digger.creditOre(2, false);
  EXPECT_DOUBLE_EQ(digger.hp, 52.4);
  EXPECT_EQ(other.pickTier, 1) << "8 + 8 passed the 9 of tier 1";
  EXPECT_EQ(other.pickExp, 7);
}

TEST_F(PlayerItemsTest, ItemsGiveBombsAFrenzyAndRevival) {
  CPlayer& p = standingMiner();
  p.onItem(kItemGunpowder, p.x, p.y);
  p.onItem(kItemGunpowder, p.x, p.y);
  EXPECT_EQ(p.bombs, 2);
  ASSERT_EQ(game.popups.size(), 1u) << "the second label merges into the first";
  EXPECT_EQ(game.popups.front()->text(), "Bomb + 2");

  map->difficulty = 0;
  p.onItem(kItemDiamond, p.x, p.y);
  EXPECT_EQ(p.frenzy, 1080);
  EXPECT_EQ(p.frenzyLength, 1080);
  EXPECT_EQ(p.digPower(), 3);
}

TEST_F(PlayerItemsTest, DestroyedBodyBurstsAndRisesAtTheReviveCell) {
  fill(1, 5, 23, 8, kBlockStone);
  CPlayer& fallen = standingMiner(5, 0);
  CPlayer& rescuer = standingMiner(5, 1);
  rescuer.x += 64;
  fallen.hp = -10;
  fallen.defeated = true;
  EXPECT_DOUBLE_EQ(fallen.takeDamage(200, 0, 0, ""), 198);
  rescuer.frenzy = fallen.frenzy = 1000;
  step();
  EXPECT_TRUE(fallen.spattered);
  int gore = 0;
  // Particles a character spawns join the particle list's walk of the same frame.
  for (CObject* o : game.particles.live()) {
    if (auto* d = dynamic_cast<CMineDust*>(o); d && d->red == 180 && d->lifetime == 120) ++gore;
  }
  EXPECT_EQ(gore, 50);
  EXPECT_DOUBLE_EQ(fallen.takeDamage(50, 0, 0, ""), 0.0) << "a destroyed body is not hurt";

  // The rescuer digs a revive block two cells to the right of it.
  map->setBlock(10, 4, kBlockRevive);
  map->setDamage(10, 4, 4);
  rescuer.hp = 70;
  rescuer.aim = kAimRight;
  EXPECT_EQ(rescuer.dig(10 * 32 + 16, 4 * 32 + 16), kBlockRevive);
  EXPECT_FALSE(fallen.defeated);
  EXPECT_FALSE(fallen.spattered);
  EXPECT_DOUBLE_EQ(fallen.x, 10 * 32 + 16);
  EXPECT_DOUBLE_EQ(fallen.y, 4 * 32 + 16);
  EXPECT_DOUBLE_EQ(fallen.hp, 50);
  EXPECT_EQ(fallen.invulnerable, 180);
  EXPECT_DOUBLE_EQ(rescuer.hp, 100) << "the living are healed by half, up to their maximum";
  EXPECT_EQ(rescuer.invulnerable, 60);
}

TEST_F(PlayerItemsTest, JoiningFromTheLobbyAndLateJoins) {
  client->scenes().scene = Lobby;
  client->scenes().sceneFrame = 50;
  CPlayer& first = game.player(0);
  game.input.keyCounts[static_cast<size_t>(keyOf(kActionDig))] = 1;
  game.updateObjects();
  EXPECT_TRUE(first.joined);
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_EQ(client->scenes().sceneFrame, 0);
  EXPECT_DOUBLE_EQ(first.hp, first.maxHp);

  // Later in the game: the newcomer is put beside the deepest miner.
  camY = 3000;
  first.maxDepthRow = 120;
  first.safeX = 300;
  first.safeY = 120 * 32 + 10;
  CPlayer& second = game.player(1);
  second.join();
  EXPECT_TRUE(second.joined);
  EXPECT_FALSE(second.defeated);
  EXPECT_DOUBLE_EQ(second.x, 9 * 32 + 16);
  EXPECT_DOUBLE_EQ(second.y, 120 * 32 + 16);
  EXPECT_DOUBLE_EQ(second.hp, second.maxHp);

  // With every miner down, a late join fails silently.
  first.defeated = second.defeated = true;
  CPlayer& third = game.player(2);
  third.join();
  EXPECT_FALSE(third.joined);
}

TEST_F(PlayerItemsTest, GameEndsInSlotOrder) {
  struct Slot {
    bool joined, defeated, reachedEnd;
  };
  struct Case {
    Slot s0, s1;
    int result;
  };
  const Case cases[] = {
      {{true, false, true}, {true, false, false}, 2},  // slot 0 finished, slot 1 still plays
      {{true, false, false}, {true, false, true}, 0},  // slot 0 plays: the game goes on
      {{true, true, false}, {true, true, false}, 1},   // everybody down
      {{true, true, false}, {true, false, true}, 2},  {{false, false, false}, {false, false, false}, 1},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 2; ++i) {
      const Slot& s = i == 0 ? c.s0 : c.s1;
      game.player(i).joined = s.joined;
      game.player(i).defeated = s.defeated;
      game.player(i).reachedEnd = s.reachedEnd;
    }
    EXPECT_EQ(checkGameEnd(game), c.result);
  }
  EXPECT_EQ(joinedCount(game), 0);
}

TEST_F(PlayerItemsTest, DefeatEndsTheLocalGame) {
  CPlayer& p = standingMiner();
  fill(1, 5, 23, 8, kBlockStone);
  p.hp = 0.001;
  map->scrollLine = 1000;
  step();
  EXPECT_TRUE(p.defeated);
  EXPECT_FALSE(p.spattered);
  EXPECT_EQ(client->scenes().scene, Defeat);
}

// The miners reach the screens only through their game's host: a game with a host of its own
// joins and ends without the scene machine hearing of it.
TEST_F(PlayerItemsTest, JoinAndEndGoToTheGamesHost) {
  struct Host : GameHost {
    GameStage stage() const override { return shown; }
    bool online() const override { return false; }
    void joined() override {
      joins += 1;
      shown = GameStage::Playing;
    }
    void ended(int result) override { results.push_back(result); }
    GameStage shown = GameStage::Lobby;
    int joins = 0;
    std::vector<int> results;
  };
  Game own{game.input, game.menuMouse, game.app, hud};
  auto owned = std::make_unique<Host>();
  Host& host = *owned;
  own.setHost(std::move(owned));
  client->scenes().scene = Lobby;
  own.input.assignDevices(0, false);
  own.input.applyKeyboardLayouts();
  own.createPlayers(map.get(), &camX, &camY);

  own.input.keyCounts[static_cast<size_t>(keyOf(kActionDig))] = 1;
  own.updateObjects();
  EXPECT_TRUE(own.player(0).joined);
  EXPECT_EQ(host.joins, 1);
  EXPECT_EQ(client->scenes().scene, Lobby) << "the scene machine was not asked";

  fill(1, 5, 23, 8, kBlockStone);
  CPlayer& p = own.player(0);
  p.invulnerable = 0;
  p.x = 6 * 32 + 16;
  p.y = 5 * 32 - 14;
  p.hp = 0.001;
  map->scrollLine = 1000;
  own.updateObjects();
  EXPECT_TRUE(p.defeated);
  EXPECT_EQ(host.results, std::vector<int>{1});
  EXPECT_EQ(client->scenes().scene, Lobby);
}
